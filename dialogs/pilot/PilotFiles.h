// How the pilot's own files reach the disk. A pilot file or "CURRENT" is never rewritten in
// place: the whole new content goes to a temporary file in the same folder, is flushed and
// then renamed over the old one, so a failed or interrupted write leaves the old file as it
// was. Names are the system's relative names; the platform maps them into the user folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pilotfiles {

// The whole file, or at most limit bytes of it; false when it is missing or cannot be read.
bool ReadWhole(const std::string& name, std::vector<uint8_t>* bytes, size_t limit);
bool Exists(const std::string& name);
// True only when the new content is in place; on false the old file is untouched.
bool WriteWhole(const std::string& name, const std::vector<uint8_t>& bytes);
bool Remove(const std::string& name);
// Renames without replacing; false when the target exists or the rename fails.
bool RenameTo(const std::string& from, const std::string& to);
// The names (without folder) of the files in folder whose names match pattern.
std::vector<std::string> List(const std::string& folder, const char* pattern);

// Tests: every whole-file write fails after this many bytes of its temporary file (negative:
// no fault). The fault strikes the way a full disk would.
void SetWriteFaultAfter(int64_t bytes);

}  // namespace pilotfiles
