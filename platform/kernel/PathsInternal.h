// Internal path machinery shared by the kernel's files, search and profile code. Names
// here are host paths ("/"-separated, absolute) unless said otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/HostErrors.h"

namespace plat::detail {

// A system name made absolute against the logical current directory, in host form with
// "." and ".." folded; a drive letter is dropped. "/" for the root.
std::string LogicalPath(const char* name);

// Where a logical path stands relative to the program folder.
struct NameLocation {
  std::string logical;
  bool underProgram = false;
  std::string relative;  // below the program folder, "/"-separated; empty for the folder itself
};
NameLocation Locate(const char* name);

// Outcome of a case-insensitive, component-by-component resolution below a base folder.
struct Resolved {
  std::string path;           // the real spelling as far as it exists, the rest as written
  bool exists = false;        // the whole name exists
  bool parentExists = false;  // the folder that would hold the last component exists
};
Resolved ResolveUnder(const std::string& base, std::string_view relative);

// Read-side resolution: the user folder first, then the program folder, for names under
// the program folder; the name itself (case-insensitively) otherwise.
struct ReadResolution {
  Resolved found;
  bool underProgram = false;
  bool inUserFolder = false;     // found is the user-side copy
  bool inProgramFolder = false;  // found is the program-side copy (no user-side copy exists)
  std::string relative;
};
ReadResolution ResolveForRead(const char* name);

// Write-side resolution (see Paths.h); creates the user folder and the user-side folders
// that exist on the program side.
std::string ResolveForWrite(const char* name, bool* underProgram = nullptr);

// Splits "a/b/c" into its non-empty components.
std::vector<std::string> SplitComponents(std::string_view path);
std::string JoinPath(const std::string& base, std::string_view name);
// "/a/b" to "\a\b".
std::string ToSystemForm(const std::string& hostPath);

// For a name that could not be found: 2 when its folder exists, else 3.
uint32_t MissingNameError(const Resolved& resolved);

// The folders InitPlatform starts with: beside /proc/self/exe, and $XDG_DATA_HOME/kestro
// (else ~/.local/share/kestro); the current directory back at the program folder.
void ResetFoldersToDefaults();

// Creates every missing folder of a host path.
bool MakeFolders(const std::string& path);

}  // namespace plat::detail
