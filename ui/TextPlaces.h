// Language-pack texts with named places: "{base}" in a text becomes the value given for
// "base". Packs may put the places in any order or leave one out, and a translated text
// is never handed to a formatter as its format.
#pragma once

#include <string>
#include <vector>

struct NamedValue {
  const char* name;
  std::string value;
};

// A place with no value given, and every other character, stays as it stands.
std::string FillPlaces(const std::string& pattern, const std::vector<NamedValue>& values);
