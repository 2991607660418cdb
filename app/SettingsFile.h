// The one reader and writer of the program's INI-format files: the main settings file
// beside the program, the key and joystick maps, saved flights and flight plans.
//
// Two conventions every caller relies on: a null section means the default section
// "Velantro", and a stored value of "vxirsnf" (in any case) reads as a missing key, so
// that a key present with an empty value can be told apart from one that is absent.
// Nothing is cached; every read and write goes to the file.
#pragma once

#include <cstdint>
#include <string>

class SettingsFile {
 public:
  static constexpr const char* kDefaultSection = "Velantro";
  static constexpr const char* kMissingSentinel = "vxirsnf";
  // Values are cut to this many characters on reading, as the system's result buffer was.
  static constexpr uint32_t kMaxValueLength = 511;

  // name null: the main settings file, the program's own name with the extension ".ini".
  // A name holding a backslash is a path used as it stands; a bare name lies beside the
  // program, or in the current directory when only a file there exists.
  explicit SettingsFile(const char* name = nullptr);

  // The value, or a copy of defaultValue (empty when null) when the key is missing, its
  // value is the sentinel, or key is null. Returned by value: two reads in one expression
  // do not overwrite each other.
  std::string GetString(const char* section, const char* key, const char* defaultValue) const;
  // The value converted as atoi converts it: a present key with an empty or non-numeric
  // value gives 0, not the default.
  int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;
  // False, with nothing written, when key is null or the file cannot be written.
  bool PutString(const char* section, const char* key, const char* value) const;
  bool PutInt(const char* section, const char* key, int32_t value) const;

  // True when a file of that name can be opened for reading.
  static bool Exists(const char* name);
  // The program's module name with its extension, if any, replaced by ".ini"; only a dot
  // in the file-name part is an extension.
  static std::string MainSettingsName(const std::string& moduleFileName);

  const std::string& GetPath() const { return path; }
  bool FileExisted() const { return exists != 0; }

 private:
  std::string path;
  uint8_t exists = 0;
};

// The main settings file, live from before the entry point until after it returns.
extern SettingsFile gSettings;

// atoi as the C library defines it, without its undefined overflow: leading white space,
// one sign, decimal digits up to the first other character; out-of-range values saturate.
int32_t SettingsAtoi(const char* text);
