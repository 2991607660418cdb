/*
 * Settles a settings file's path at construction, then reads and writes values by section and key
 * through the platform's profile calls, passing that path each time. Integers travel as decimal
 * text through the string methods, so both kinds share the default section, the missing-key
 * handling and the failed-write notice.
 */
#include "app/SettingsFile.h"

#include <cstdio>
#include <vector>

#include "app/UserFileNotice.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/profile/Profile.h"

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The loop ends with the shorter string, so the last test is what rejects a text that is only a
// prefix of the sentinel, or longer than it.
bool IsSentinel(const char* text) {
  const char* s = SettingsFile::kMissingSentinel;
  for (; *s && *text; ++s, ++text) {
    if (FoldCase(*s) != FoldCase(*text)) return false;
  }
  return *s == '\0' && *text == '\0';
}

const char* SectionOrDefault(const char* section) {
  return section ? section : SettingsFile::kDefaultSection;
}

}  // namespace

int32_t SettingsAtoi(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' ||
         *text == '\f') {
    ++text;
  }
  bool negative = false;
  if (*text == '+' || *text == '-') {
    negative = *text == '-';
    ++text;
  }
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Capping after each digit keeps long input from overflowing 64 bits. The cap is one above
    // INT32_MAX so that -2147483648 can still be reached; "99999999999" ends as 2147483647.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

std::string SettingsFile::MainSettingsName(const std::string& moduleFileName) {
  // A dot in a folder name ("\opt\kestro.d\kestro") is not an extension.
  std::string name = moduleFileName;
  size_t nameStart = name.find_last_of('\\');
  nameStart = (nameStart == std::string::npos) ? 0 : nameStart + 1;
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot >= nameStart) name.resize(dot);
  return name + ".ini";
}

SettingsFile::SettingsFile(const char* name) {
  path = MainSettingsName(plat::GetModuleFileName());
  size_t nameStart = path.find_last_of('\\');
  nameStart = (nameStart == std::string::npos) ? 0 : nameStart + 1;

  if (name) {
    std::string given(name);
    // A name with a backslash is taken as a path; a bare name is placed in the module's folder.
    if (given.find('\\') != std::string::npos) {
      path = given;
    } else {
      path = path.substr(0, nameStart) + given;
    }
  }

  exists = 0;
  // The second try uses the name as given, so a bare one is looked up in the current directory. If
  // both fail, the path stays at the first choice and later writes go there.
  if (Exists(path.c_str())) {
    exists = 1;
  } else if (name && Exists(name)) {
    path = name;
    exists = 1;
  }
}

bool SettingsFile::Exists(const char* name) {
  if (!name || !name[0]) return false;
  std::FILE* file = plat::FileOpen(name, "rb");
  if (!file) return false;
  return std::fclose(file) == 0;
}

std::string SettingsFile::GetString(const char* section, const char* key,
                                    const char* defaultValue) const {
  if (key) {
    char buffer[kMaxValueLength + 1];
    // Passing the sentinel as the default tells a missing key from an empty value: the empty value
    // is returned as it is, and only a missing key gets the caller's default.
    plat::GetPrivateProfileString(SectionOrDefault(section), key, kMissingSentinel, buffer,
                                  sizeof buffer, path.c_str());
    if (!IsSentinel(buffer)) return std::string(buffer);
  }
  return defaultValue ? std::string(defaultValue) : std::string();
}

int32_t SettingsFile::GetInt(const char* section, const char* key, int32_t defaultValue) const {
  char text[16];
  // The default takes the same route as stored text. A stored value that does not start with a
  // number, such as "abc", gives 0 and not the default.
  std::snprintf(text, sizeof text, "%d", defaultValue);
  return SettingsAtoi(GetString(section, key, text).c_str());
}

bool SettingsFile::PutString(const char* section, const char* key, const char* value) const {
  // In the Windows call of this name a null key deletes the whole section, so it is refused here.
  if (!key) return false;
  if (plat::WritePrivateProfileString(SectionOrDefault(section), key, value, path.c_str()))
    return true;
  // Plans and saved flights have their own messages; this one is for the settings file.
  if (path == gSettings.GetPath()) TellUserFileNotWritten(UserFileKind::Settings, path);
  return false;
}

bool SettingsFile::PutInt(const char* section, const char* key, int32_t value) const {
  // The longest value, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return PutString(section, key, text);
}
