/*
 * Maps registry calls onto profile sections: a handle resolves to a full path such as
 * HKEY_CURRENT_USER\Software, and that path is the section name in the store. Paths of opened keys
 * sit in gOpen, and a handle is the slot number plus one, while the three roots are fixed numbers
 * that need no opening. Create and open put a path in the table, set and query turn the handle
 * back into it, and close frees the slot. Values live in the store, not in the table.
 */
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/Paths.h"
#include "platform/profile/Profile.h"

namespace plat {

namespace {

constexpr uintptr_t kClassesRoot = 0x80000000u, kCurrentUser = 0x80000001u,
                    kLocalMachine = 0x80000002u;
// The unnamed value's entry.
constexpr char kDefaultValue[] = "@";

std::string StorePath() { return GetProgramFolder() + "/registry.ini"; }

// Open keys by handle number - 1; an empty path is a closed slot.
std::vector<std::string> gOpen;

// Resolves any handle, not just a root: a root gives its fixed name, and handle 3 gives gOpen[2].
// Zero, a number past the table and a closed slot fail.
bool RootName(Hkey key, std::string* path) {
  switch (reinterpret_cast<uintptr_t>(key)) {
    case kClassesRoot:
      *path = "HKEY_CLASSES_ROOT";
      return true;
    case kCurrentUser:
      *path = "HKEY_CURRENT_USER";
      return true;
    case kLocalMachine:
      *path = "HKEY_LOCAL_MACHINE";
      return true;
  }
  const uintptr_t index = reinterpret_cast<uintptr_t>(key);
  if (index == 0 || index > gOpen.size() || gOpen[index - 1].empty()) return false;
  *path = gOpen[index - 1];
  return true;
}

// parent\sub with the separators folded: no empty parts, no leading or trailing "\".
bool Join(Hkey parent, const char* sub, std::string* path) {
  if (!RootName(parent, path)) return false;
  std::string part;
  for (const char* p = sub ? sub : "";; ++p) {
    // The ending zero counts as a separator, so the last part is appended before the loop stops.
    // "Software//App\" under the current user gives HKEY_CURRENT_USER\Software\App.
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (!part.empty()) *path += "\\" + part;
      part.clear();
      if (!*p) break;
    } else if (*p == '[' || *p == ']' || *p == '\r' || *p == '\n') {
      return false;  // no section name can hold them
    } else {
      part += *p;
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  for (const std::string& name : GetPrivateProfileSectionNames(StorePath().c_str()))
    if (NamesEqual(name.c_str(), path.c_str())) return true;
  return false;
}

Hkey Handle(const std::string& path) {
  // The first free slot is reused, so the number of a closed handle can later stand for another
  // key. The path must not be empty, or the slot would still look free; Join ensures this by
  // starting from the parent's path.
  auto free = std::find(gOpen.begin(), gOpen.end(), std::string());
  if (free == gOpen.end()) free = gOpen.insert(gOpen.end(), std::string());
  *free = path;
  return reinterpret_cast<Hkey>(static_cast<uintptr_t>(free - gOpen.begin() + 1));
}

const char* EntryName(const char* name) { return name && *name ? name : kDefaultValue; }

}  // namespace

const Hkey kHkeyClassesRoot = reinterpret_cast<Hkey>(kClassesRoot);
const Hkey kHkeyCurrentUser = reinterpret_cast<Hkey>(kCurrentUser);
const Hkey kHkeyLocalMachine = reinterpret_cast<Hkey>(kLocalMachine);

int32_t RegCreateKeyA(Hkey parent, const char* subKey, Hkey* key) {
  if (!key) return kRegInvalidParameter;
  *key = nullptr;
  std::string path;
  if (!Join(parent, subKey, &path)) return kRegInvalidHandle;
  const std::string store = StorePath();
  // Each key on the way down exists as a section of its own.
  for (size_t cut = path.find('\\'); cut != std::string::npos; cut = path.find('\\', cut + 1)) {
    const std::string above = path.substr(0, cut);
    // The bare root is skipped. The existence test matters because writing an empty section
    // replaces its lines and would wipe the values of a key already there.
    if (above.find('\\') != std::string::npos && !Exists(above) &&
        !WritePrivateProfileSection(above.c_str(), {}, store.c_str()))
      return kRegCannotWrite;
  }
  if (!Exists(path) && !WritePrivateProfileSection(path.c_str(), {}, store.c_str()))
    return kRegCannotWrite;
  *key = Handle(path);
  return kRegSuccess;
}

int32_t RegOpenKeyExA(Hkey parent, const char* subKey, uint32_t, uint32_t, Hkey* key) {
  if (!key) return kRegInvalidParameter;
  *key = nullptr;
  std::string path;
  if (!Join(parent, subKey, &path)) return kRegInvalidHandle;
  // A root counts as existing even without a section in the store.
  if (path.find('\\') != std::string::npos && !Exists(path)) return kRegFileNotFound;
  *key = Handle(path);
  return kRegSuccess;
}

int32_t RegSetValueExA(Hkey key, const char* name, uint32_t, uint32_t type, const uint8_t* data,
                       uint32_t size) {
  std::string path;
  if (!RootName(key, &path)) return kRegInvalidHandle;
  if (type != kRegSz || (size && !data)) return kRegInvalidParameter;
  // The text ends at its zero or at the size, whichever comes first; one line of the store.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));
  // The profile writer would cut the value at a line break, so such text is refused rather than
  // stored in part.
  if (text.find_first_of("\r\n") != std::string::npos) return kRegInvalidParameter;
  return WritePrivateProfileString(path.c_str(), EntryName(name), text.c_str(), StorePath().c_str())
             ? kRegSuccess
             : kRegCannotWrite;
}

int32_t RegQueryValueExA(Hkey key, const char* name, uint32_t*, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
  std::string path;
  if (!RootName(key, &path)) return kRegInvalidHandle;
  const std::string store = StorePath();
  // The entry is looked up first because the string read below gives "" both for an empty value
  // and for a missing one.
  bool found = false;
  const std::string entry = EntryName(name);
  for (const std::string& line : GetPrivateProfileSection(path.c_str(), store.c_str())) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && NamesEqual(line.substr(0, eq).c_str(), entry.c_str()))
      found = true;
  }
  if (!found) return kRegFileNotFound;
  const std::string value = GetPrivateProfileString(path.c_str(), entry.c_str(), "", store.c_str());
  if (type) *type = kRegSz;
  const uint32_t needed = static_cast<uint32_t>(value.size() + 1);
  if (!size) return data ? kRegInvalidParameter : kRegSuccess;
  // The caller's room is saved before *size is overwritten, so a kRegMoreData result still reports
  // the size needed: "abc" needs 4.
  const uint32_t room = *size;
  *size = needed;
  if (!data) return kRegSuccess;
  if (room < needed) return kRegMoreData;
  std::memcpy(data, value.c_str(), needed);
  return kRegSuccess;
}

int32_t RegCloseKey(Hkey key) {
  const uintptr_t index = reinterpret_cast<uintptr_t>(key);
  if (index >= kClassesRoot && index <= kLocalMachine) return kRegSuccess;
  if (index == 0 || index > gOpen.size() || gOpen[index - 1].empty()) return kRegInvalidHandle;
  // The slot is emptied, not erased, since erasing would shift the numbers of the other open
  // handles.
  gOpen[index - 1].clear();
  return kRegSuccess;
}

}  // namespace plat
