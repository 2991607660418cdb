// Where the program's names land. The system's code keeps its own relative names
// ("Common.Vol", "Flights\USA\startup.flt"); the kernel maps them here:
// - the program folder holds the executable and its data and is read-only when installed;
// - the user folder ($XDG_DATA_HOME/kestro, else ~/.local/share/kestro) receives every
//   write of a relative name, and reads look there first, then in the program folder;
// - the current directory is the platform's own notion and never changes the process's.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Folders, as native absolute paths without a trailing separator.
const std::string& GetProgramFolder();
const std::string& GetUserFolder();
// Tests and tools point the folders elsewhere; the user folder is created on first write.
void SetProgramFolder(const std::string& folder);
void SetUserFolder(const std::string& folder);

// The logical current directory, in the system's "\" form (drive letter free). It starts
// as the program folder. SetCurrentDirectory fails for a folder that does not exist.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const char* name);
// The host process's working directory at start-up, in "\" form: where a tool's
// command-line names are relative to (the logical current directory is not).
std::string GetLaunchDirectory();
// The executable's own path (/proc/self/exe), in the system's "\" form like every other
// name this module hands out ("\home\pilot\kestro\kestro"; it has no extension).
std::string GetModuleFileName();
// Absolute form of a name against the logical current directory, in the caller's
// separators normalised to "\"; "." and ".." are folded.
std::string GetFullPathName(const char* name);

// Names that begin with "\" or "/" (after an optional drive letter, which is ignored) are
// absolute host paths; others are relative to the logical current directory. A name
// below the program folder, however it was spelt, maps to the user and program folders.
//
// How a name maps to the host file system. ForRead gives the first existing candidate
// (user folder, then program folder, each resolved case-insensitively component by
// component), or the most likely path when none exists. ForWrite gives the user-folder
// path for names under the program folder (creating the user-side directories that exist
// on the program side), and the name itself otherwise.
std::string ResolvePathForRead(const char* name);
std::string ResolvePathForWrite(const char* name);

// The path search of the system's platform: name looked for in each folder of the
// ";"-separated list (null means the current directory), the first existing file wins.
// Gives its full name in "\" form, or empty with kErrorFileNotFound.
std::string SearchPath(const char* path, const char* name);
// The Win32 buffer form: the length written (without the NUL), the size needed (with it)
// when the buffer is too small, 0 when nothing was found.
uint32_t SearchPath(const char* path, const char* name, uint32_t bufferLength, char* buffer);

// Case-insensitive comparison of names as the system compares them (ASCII folding).
bool NamesEqual(const char* a, const char* b);
// Glob with "*" and "?" ignoring case; "*.*" matches names without a dot too.
bool WildcardMatch(const char* pattern, const char* name);

}  // namespace plat
