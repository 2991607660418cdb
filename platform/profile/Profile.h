// INI files with the semantics of the Windows profile functions: section and key names
// compare without regard to case, values are trimmed of surrounding blanks (and of one pair
// of enclosing quotes), a missing file reads as empty, writing creates the file and the
// section, and a key written twice keeps one entry. Files are written with CRLF line ends
// through a temporary name and a rename, so a crash never leaves half a file. Names are
// resolved through the kernel's paths (user folder first, writes to the user folder); a
// bare name is relative to the current directory, as there is no system folder here.
// Lines starting with ";" are comments; comments and lines that are neither sections nor
// keys are kept when the file is rewritten. Readers accept LF line ends too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Value of [section] key, or defaultValue when the file, the section or the key is missing.
std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const char* fileName);
// The Win32 buffer form: copies at most size - 1 characters and a NUL, returns the count
// copied. A null section lists the section names, a null key the keys of the section, each
// NUL-terminated with a final extra NUL.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* buffer, uint32_t size, const char* fileName);
// Leading optional sign and decimal digits of the value (or "0x" hex); junk after the digits
// is ignored; a value without digits gives 0; an empty value or a missing key gives
// defaultValue (as the system's own profile functions do).
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* fileName);
// Writes [section] key=value. A null value deletes the key; a null key deletes the section.
// A value is cut at its first line break, so that it stays one entry. False, with the
// last error set, when the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// Whole sections as "key=value" lines (comment and blank lines left out).
std::vector<std::string> GetPrivateProfileSection(const char* section, const char* fileName);
// Replaces the section's lines; the section is created when missing.
bool WritePrivateProfileSection(const char* section, const std::vector<std::string>& lines,
                                const char* fileName);
std::vector<std::string> GetPrivateProfileSectionNames(const char* fileName);

// Called after a rewrite is complete under its temporary name and before it is renamed
// over the file; returning false abandons the rewrite there, as a crash at that moment
// would. For tests; null removes the hook.
using ProfileCommitHook = bool (*)(const char* temporaryPath, const char* finalPath);
void SetProfileCommitHook(ProfileCommitHook hook);

}  // namespace plat
