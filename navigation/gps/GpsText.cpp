/*
 * Caches strings by id, filling the map on first use and emptying it when the resource library
 * changes.
 */
#include "navigation/gps/GpsText.h"

#include <string>
#include <unordered_map>

#include "app/Application.h"
#include "platform/resources/Resources.h"

namespace gps {

const char* GpsText(uint32_t id) {
  static std::unordered_map<uint32_t, std::string> texts;
  static plat::Hinstance library = nullptr;
  if (library != gApplication.resourceLibrary) {
    texts.clear();
    library = gApplication.resourceLibrary;
  }
  auto it = texts.find(id);
  if (it == texts.end())
    it = texts.emplace(id, plat::LoadStringText(gApplication.resourceLibrary, id)).first;
  // Map nodes do not move, so the pointer outlives later lookups until a library change clears the
  // texts.
  return it->second.c_str();
}

}  // namespace gps
