// A small registry: keys under the predefined roots, each with string values, kept in one
// settings-format file ("registry.ini") in the user folder, one section per key. Enough for
// what the system reads and writes; results are the system's error numbers.
#pragma once

#include <cstdint>

namespace plat {

struct HkeyTag;
using Hkey = HkeyTag*;

extern const Hkey kHkeyClassesRoot;
extern const Hkey kHkeyCurrentUser;
extern const Hkey kHkeyLocalMachine;

constexpr int32_t kRegSuccess = 0;
constexpr int32_t kRegFileNotFound = 2;
constexpr int32_t kRegInvalidHandle = 6;
constexpr int32_t kRegInvalidParameter = 87;
constexpr int32_t kRegMoreData = 234;
constexpr int32_t kRegCannotWrite = 1013;  // the store could not be written

constexpr uint32_t kRegSz = 1;

// Opens a key, creating it (and the keys above it) when missing.
int32_t RegCreateKeyA(Hkey parent, const char* subKey, Hkey* key);
// Opens an existing key.
int32_t RegOpenKeyExA(Hkey parent, const char* subKey, uint32_t options, uint32_t access,
                      Hkey* key);
// A string value (REG_SZ, its terminating zero included in size); a null or empty name is
// the key's unnamed value.
int32_t RegSetValueExA(Hkey key, const char* name, uint32_t reserved, uint32_t type,
                       const uint8_t* data, uint32_t size);
// Copies the value with its zero; size in, size needed out.
int32_t RegQueryValueExA(Hkey key, const char* name, uint32_t* reserved, uint32_t* type,
                         uint8_t* data, uint32_t* size);
int32_t RegCloseKey(Hkey key);

}  // namespace plat
