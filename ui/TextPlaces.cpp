/*
 * Replaces known places in one left-to-right pass, so an inserted value is never scanned for
 * places of its own.
 */
#include "ui/TextPlaces.h"

#include <algorithm>

std::string FillPlaces(const std::string& pattern, const std::vector<NamedValue>& values) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string_view name(pattern.data() + i + 1, close - i - 1);
        auto found = std::find_if(values.begin(), values.end(),
                                  [&](const NamedValue& v) { return name == v.name; });
        if (found != values.end()) {
          out += found->value;
          i = close + 1;
          continue;
        }
      }
    }
    // Only one character is copied here, so "{x{base}" still gets its inner place filled.
    out += pattern[i++];
  }
  return out;
}
