/*
 * Turns backslash or slash names into host paths, letting one name refer to a user folder laid
 * over a program folder. LogicalPath makes a name absolute as text, Locate decides whether it
 * falls under the program folder, and ResolveForRead or ResolveForWrite then walks the disk
 * component by component, ignoring case. The folders and the logical current directory sit in one
 * mutex-guarded state that LockFolders fills on first use. The mutex is not recursive and
 * LogicalPath locks it for relative names, so the resolvers copy the folders out and release the
 * lock before going on.
 */
#include "platform/kernel/Paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/Files.h"
#include "platform/kernel/PathsInternal.h"

namespace plat {

namespace {

// The mutex guards the other fields, which are reached through LockFolders so that the defaults
// are in place before a read or write.
struct FolderState {
  std::mutex mutex;
  bool initialised = false;
  std::string programFolder;
  std::string userFolder;
  std::string currentDirectory;  // logical, host form
};

// A function-local static is built on the first call, so other static initialisers can use it
// whatever order they run in.
FolderState& Folders() {
  static FolderState state;
  return state;
}

// Folds ASCII letters only, independent of the locale; bytes of accented UTF-8 letters must match
// exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

std::string ExecutablePath() {
  char buffer[4096];
  // readlink writes no terminator, hence the byte held back for it. A failure gives an empty
  // string, which DefaultProgramFolder answers with the working directory.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  buffer[n] = '\0';
  return std::string(buffer);
}

std::string DefaultProgramFolder() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/");
  }
  // "/opt/app/run" gives "/opt/app"; a binary directly in the root has its slash at 0, where
  // substr would give an empty string instead of "/".
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// Runs while LockFolders holds the mutex. The names passed to LogicalPath are checked to start
// with "/", because a relative one would make it lock the same mutex again and hang.
std::string DefaultUserFolder(const std::string& programFolder) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return detail::JoinPath(detail::LogicalPath(xdg), "kestro");
  const char* home = std::getenv("HOME");
  std::string homeFolder;
  if (home && home[0] == '/') {
    homeFolder = home;
  } else {
    struct passwd entry;
    struct passwd* result = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 even when the user has no entry and signals that with a null result, so
    // both are tested.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/') {
      homeFolder = result->pw_dir;
    }
  }
  // Without any home the program writes beside itself, as it would on its first platform.
  if (homeFolder.empty()) return programFolder;
  return detail::JoinPath(detail::JoinPath(detail::LogicalPath(homeFolder.c_str()), ".local/share"),
                          "kestro");
}

// Takes the lock and fills in the default folders on first use.
std::unique_lock<std::mutex> LockFolders() {
  FolderState& state = Folders();
  std::unique_lock<std::mutex> lock(state.mutex);
  if (!state.initialised) {
    state.initialised = true;
    state.programFolder = DefaultProgramFolder();
    state.userFolder = DefaultUserFolder(state.programFolder);
    state.currentDirectory = state.programFolder;
  }
  // The lock moves out to the caller and lasts as long as the caller's variable; a discarded
  // return value would unlock at once.
  return lock;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Normalises a folder given by a caller into an absolute host path without a trailing "/".
std::string NormaliseFolder(const std::string& folder) {
  std::string path = folder;
  std::replace(path.begin(), path.end(), '\\', '/');
  // A relative folder is taken from the process's working directory, not from the logical current
  // directory, so no lock is needed here.
  if (path.empty() || path[0] != '/') {
    char cwd[4096];
    std::string base = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string("/");
    path = base + "/" + path;
  }
  std::vector<std::string> parts;
  for (const std::string& c : detail::SplitComponents(path)) {
    if (c == ".") continue;
    if (c == "..") {
      // ".." is resolved as text, without looking at links, and stops at the root:
      // "/opt/app/../data/" becomes "/opt/data" and "/.." becomes "/".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(c);
  }
  std::string out;
  for (const std::string& c : parts) out += "/" + c;
  return out.empty() ? std::string("/") : out;
}

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool LexistsHost(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// stat follows links, so a link to a directory counts as a directory.
bool IsDirectoryHost(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder whose name equals component ignoring case; the exact spelling wins,
// otherwise the first match in byte order so that the choice does not depend on the
// order the file system lists entries in.
bool MatchInFolder(const std::string& folder, const std::string& component, std::string* match) {
  if (component == "." || component == "..") return false;
  std::string exact = detail::JoinPath(folder, component);
  // Trying the exact name first saves a directory scan in the common case and lets "readme" win
  // over "README" when both exist.
  if (LexistsHost(exact)) {
    *match = component;
    return true;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  std::string best;
  while (struct dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // Keeps the smallest matching name: for "readme", "README" beats "Readme" because "E" sorts
    // before "e" in bytes.
    if (FoldedEqual(name, component) && (!found || name < best)) {
      best = std::string(name);
      found = true;
    }
  }
  closedir(dir);
  if (found) *match = best;
  return found;
}

}  // namespace

// ---- detail ----

namespace detail {

// Runs of separators and those at either end yield no empty parts: "/a//b\c/" gives "a", "b", "c".
// An empty path or "/" gives an empty list.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    if (i > start) parts.emplace_back(path.substr(start, i - start));
  }
  return parts;
}

// An empty name returns base unchanged, and a base of "/" adds no second slash, so "/" and "x"
// give "/x".
std::string JoinPath(const std::string& base, std::string_view name) {
  if (name.empty()) return base;
  std::string out;
  out.reserve(base.size() + name.size() + 1);
  if (base != "/") out.append(base);
  out.push_back('/');
  out.append(name);
  return out;
}

// No drive letter is added, so "/opt/app" becomes "\opt\app", which LogicalPath reads back as the
// same path.
std::string ToSystemForm(const std::string& hostPath) {
  std::string out = hostPath;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Works on text alone and touches no file. With the current directory "/opt/app/data", "..\a.txt"
// gives "/opt/app/a.txt". A null or empty name gives the current directory itself, and "C:a.txt"
// is relative once the drive is cut. Must not be called with a relative name while the folder lock
// is held.
std::string LogicalPath(const char* name) {
  std::string text = name ? name : "";
  // A drive letter means nothing here: "C:\x" and "\x" are the same file.
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    text.erase(0, 2);
  }
  std::string base;
  if (text.empty() || !IsSeparator(text[0])) {
    auto lock = LockFolders();
    base = Folders().currentDirectory;
  }
  std::vector<std::string> parts = SplitComponents(base);
  for (const std::string& c : SplitComponents(text)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(c);
  }
  std::string out;
  for (const std::string& c : parts) out += "/" + c;
  return out.empty() ? std::string("/") : out;
}

// With the program folder "/opt/app", "\OPT\App\Data\x.txt" is under it and gets the relative part
// "Data/x.txt", as folders are compared ignoring case. The program folder itself gives an empty
// relative part.
NameLocation Locate(const char* name) {
  NameLocation location;
  location.logical = LogicalPath(name);
  std::string program, user;
  {
    auto lock = LockFolders();
    program = Folders().programFolder;
    user = Folders().userFolder;
  }
  std::vector<std::string> n = SplitComponents(location.logical);
  auto below = [&n](const std::vector<std::string>& folder) {
    // Whole components are compared, so "/opt/apple" is not taken to be below "/opt/app".
    if (n.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i) {
      if (!FoldedEqual(folder[i], n[i])) return false;
    }
    return true;
  };
  std::vector<std::string> p = SplitComponents(program);
  std::vector<std::string> u = SplitComponents(user);
  if (!below(p)) return location;
  // A user folder placed inside the program folder holds its own names.
  if (u.size() > p.size() && below(u)) return location;
  location.underProgram = true;
  for (size_t i = p.size(); i < n.size(); ++i) {
    if (!location.relative.empty()) location.relative += "/";
    location.relative += n[i];
  }
  return location;
}

// Walks down from base, replacing each component with the spelling found on disk. On a miss the
// rest is appended as given. If "Data" exists but "a" does not, "data/a/b.txt" yields
// "Data/a/b.txt" under base with exists and parentExists both false.
Resolved ResolveUnder(const std::string& base, std::string_view relative) {
  Resolved out;
  out.path = base;
  std::vector<std::string> parts = SplitComponents(relative);
  if (parts.empty()) {
    out.exists = LexistsHost(base);
    out.parentExists = true;
    return out;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string match;
    if (MatchInFolder(out.path, parts[i], &match)) {
      out.path = JoinPath(out.path, match);
      continue;
    }
    // Only a miss on the last component can have an existing parent, and what was reached must be
    // a directory, not a file.
    out.parentExists = (i + 1 == parts.size()) && IsDirectoryHost(out.path);
    for (size_t j = i; j < parts.size(); ++j) out.path = JoinPath(out.path, parts[j]);
    return out;
  }
  out.exists = true;
  out.parentExists = true;
  return out;
}

// A name outside the program folder is looked up from the root as it stands. One inside is tried
// in the user folder first, so a user's copy hides the program's file of the same name.
ReadResolution ResolveForRead(const char* name) {
  ReadResolution out;
  NameLocation location = Locate(name);
  out.underProgram = location.underProgram;
  out.relative = location.relative;
  if (!location.underProgram) {
    out.found = ResolveUnder("/", location.logical);
    return out;
  }
  std::string user, program;
  {
    auto lock = LockFolders();
    user = Folders().userFolder;
    program = Folders().programFolder;
  }
  Resolved u = ResolveUnder(user, location.relative);
  if (u.exists) {
    out.found = u;
    out.inUserFolder = true;
    return out;
  }
  Resolved p = ResolveUnder(program, location.relative);
  if (p.exists) {
    out.found = p;
    out.inProgramFolder = user != program;
    out.inUserFolder = user == program;
    return out;
  }
  // With the name missing on both sides, the side whose parent folder exists is reported, the
  // program side if both do. MissingNameError then says "file not found" if either side has the
  // parent.
  out.found = (p.parentExists || !u.parentExists) ? p : u;
  return out;
}

// Gives the path a write should go to and, for program names, creates folders on the way. If the
// program has "Data/Save" and the user folder is empty, "data\save\a.txt" makes "Data" and
// "Data/Save" in the user folder and returns the path of "a.txt" there. The file itself is not
// created or copied.
std::string ResolveForWrite(const char* name, bool* underProgram) {
  NameLocation location = Locate(name);
  if (underProgram) *underProgram = location.underProgram;
  if (!location.underProgram) return ResolveUnder("/", location.logical).path;
  std::string user, program;
  {
    auto lock = LockFolders();
    user = Folders().userFolder;
    program = Folders().programFolder;
  }
  MakeFolders(user);
  std::vector<std::string> parts = SplitComponents(location.relative);
  std::string userPath = user;
  std::string programPath = program;
  // Once a component is missing on the program side, programPath no longer follows the name, so
  // that side is not searched again.
  bool programValid = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string userMatch, programMatch;
    bool inProgram = programValid && MatchInFolder(programPath, parts[i], &programMatch);
    if (inProgram) {
      programPath = JoinPath(programPath, programMatch);
    } else {
      programValid = false;
    }
    // An entry already in the user folder keeps its own spelling, even if the program folder
    // spells it differently.
    if (MatchInFolder(userPath, parts[i], &userMatch)) {
      userPath = JoinPath(userPath, userMatch);
      continue;
    }
    // A new user entry takes the program's spelling, so both trees stay alike.
    const std::string& spelling = inProgram ? programMatch : parts[i];
    if (last) {
      userPath = JoinPath(userPath, spelling);
      break;
    }
    if (inProgram && IsDirectoryHost(programPath)) {
      userPath = JoinPath(userPath, spelling);
      mkdir(userPath.c_str(), 0777);
      continue;
    }
    // A folder missing on both sides: the open that follows reports the missing path.
    for (size_t j = i; j < parts.size(); ++j) userPath = JoinPath(userPath, parts[j]);
    break;
  }
  return userPath;
}

// ENOENT becomes "file not found" even if a folder is what is missing, since errno cannot tell
// them apart; MissingNameError makes that distinction from a Resolved.
uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccessDenied;
    case EBADF:
      return kErrorInvalidHandle;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EEXIST:
      return kErrorFileExists;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case ENAMETOOLONG:
      return kErrorFilenameExcedRange;
    case ENOTEMPTY:
      return kErrorDirNotEmpty;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case EXDEV:
      return kErrorNotSameDevice;
    case ELOOP:
      return kErrorCantResolveFilename;
    case EIO:
      return kErrorGenFailure;
    default:
      return kErrorGenFailure;
  }
}

uint32_t MissingNameError(const Resolved& resolved) {
  return resolved.parentExists ? kErrorFileNotFound : kErrorPathNotFound;
}

bool MakeFolders(const std::string& path) {
  std::string current;
  for (const std::string& c : SplitComponents(path)) {
    current += "/" + c;
    // EEXIST is accepted so that existing parents can be passed over. It is also raised for a
    // plain file, which is why the closing directory check decides the result.
    if (mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsDirectoryHost(path.empty() ? std::string("/") : path);
}

}  // namespace detail

// ---- public ----

const std::string& GetProgramFolder() {
  auto lock = LockFolders();
  return Folders().programFolder;
}

const std::string& GetUserFolder() {
  auto lock = LockFolders();
  return Folders().userFolder;
}

void SetProgramFolder(const std::string& folder) {
  // Normalising comes before the lock, as it needs no shared state. LockFolders fills in the
  // defaults first if this is the first use, so they cannot overwrite the new folder later.
  std::string normal = NormaliseFolder(folder);
  auto lock = LockFolders();
  Folders().programFolder = normal;
  // The current directory moves along with the program folder, so relative names resolve in the
  // new one and an earlier SetCurrentDirectory is dropped.
  Folders().currentDirectory = normal;
}

void SetUserFolder(const std::string& folder) {
  std::string normal = NormaliseFolder(folder);
  auto lock = LockFolders();
  Folders().userFolder = normal;
}

namespace detail {
// The user folder is worked out from the program folder when no home is found, so the program
// folder must be set first.
void ResetFoldersToDefaults() {
  auto lock = LockFolders();
  FolderState& state = Folders();
  state.programFolder = DefaultProgramFolder();
  state.userFolder = DefaultUserFolder(state.programFolder);
  state.currentDirectory = state.programFolder;
}
}  // namespace detail

std::string GetCurrentDirectory() {
  auto lock = LockFolders();
  return detail::ToSystemForm(Folders().currentDirectory);
}

bool SetCurrentDirectory(const char* name) {
  if (!name || !name[0]) {
    SetLastError(kErrorInvalidName);
    return false;
  }
  // Resolving takes the lock itself, so this runs before the lock below. Every failure returns
  // before the state is touched and leaves the old directory in place.
  detail::ReadResolution r = detail::ResolveForRead(name);
  if (!r.found.exists) {
    SetLastError(detail::MissingNameError(r.found));
    return false;
  }
  if (!IsDirectoryHost(r.found.path)) {
    SetLastError(kErrorDirectory);
    return false;
  }
  // The logical name is kept, not the host folder it resolved to, so that names below it
  // still map to both the user and the program folder.
  std::string logical = detail::LogicalPath(name);
  auto lock = LockFolders();
  Folders().currentDirectory = logical;
  return true;
}

// SetCurrentDirectory changes just the logical directory, so getcwd still gives the process's own
// one.
std::string GetLaunchDirectory() {
  char buffer[4096];
  return detail::ToSystemForm(getcwd(buffer, sizeof buffer) ? std::string(buffer)
                                                            : std::string("/"));
}

std::string GetModuleFileName() { return detail::ToSystemForm(ExecutablePath()); }

// Purely textual: the file need not exist, and the spelling is the caller's, not the one on disk.
std::string GetFullPathName(const char* name) {
  if (!name || !name[0]) {
    SetLastError(kErrorInvalidName);
    return std::string();
  }
  return detail::ToSystemForm(detail::LogicalPath(name));
}

std::string ResolvePathForRead(const char* name) { return detail::ResolveForRead(name).found.path; }

std::string ResolvePathForWrite(const char* name) { return detail::ResolveForWrite(name); }

// Returns the full logical name in system form, not the host path the file was found at.
// Directories of that name are passed over.
std::string SearchPath(const char* path, const char* name) {
  if (!name || !name[0]) {
    SetLastError(kErrorInvalidParameter);
    return std::string();
  }
  auto found = [](const std::string& candidate) {
    detail::ReadResolution r = detail::ResolveForRead(candidate.c_str());
    return r.found.exists && !IsDirectoryHost(r.found.path);
  };
  bool hasFolder = std::strchr(name, '\\') || std::strchr(name, '/') || (name[0] && name[1] == ':');
  // A rooted name or one with a drive is tried alone. A name such as "sub\a.txt" still goes
  // through the list, joined to each folder.
  if (hasFolder && (IsSeparator(name[0]) || name[1] == ':')) {
    if (found(name)) return GetFullPathName(name);
    SetLastError(kErrorFileNotFound);
    return std::string();
  }
  // A null list means the current directory. "a;b" tries "a\name" and then "b\name"; an empty
  // entry, as at the end of "a;", tries the bare name.
  std::string list = path ? path : ".";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    std::string candidate = folder.empty() ? std::string(name) : folder + "\\" + name;
    if (found(candidate)) return GetFullPathName(candidate.c_str());
    start = end + 1;
  }
  SetLastError(kErrorFileNotFound);
  return std::string();
}

uint32_t SearchPath(const char* path, const char* name, uint32_t bufferLength, char* buffer) {
  std::string full = SearchPath(path, name);
  if (full.empty()) return 0;
  uint32_t length = static_cast<uint32_t>(full.size());
  // The terminator needs room too: a name of 10 characters needs a buffer of 11. If it is smaller
  // or null, 11 is returned and nothing is written; on success the result is 10, without the
  // terminator.
  if (!buffer || bufferLength <= length) return length + 1;
  std::memcpy(buffer, full.c_str(), length + 1);
  return length;
}

// Two null names are equal; a null and a non-null one are not.
bool NamesEqual(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return FoldedEqual(a, b);
}

namespace {

bool MatchFrom(const char* p, const char* n) {
  // Iterative glob with one back-track point for the last "*".
  const char* star = nullptr;
  // The place in the name where the last "*" currently stops matching; each retry moves it one
  // character on.
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      // Lets the "*" take one more character and tries again. For "*ab" against "aab", "b" fails
      // on the second "a", the star takes the first "a", and "ab" then matches the rest.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The name is used up, so only trailing stars may remain in the pattern; a leftover "?" still
  // needs a character and fails.
  return *p == '\0';
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::string_view p(pattern);
  if (p == "*" || p == "*.*") return true;
  if (MatchFrom(pattern, name)) return true;
  // As on the system's own platform, "name.*" also matches "name" and "*." matches
  // names without an extension.
  bool nameHasDot = std::strchr(name, '.') != nullptr;
  // For a name without a dot, "save.*" is retried as "save" and matches "save", while "*." is
  // retried as "*" and matches "Makefile".
  if (!nameHasDot && p.size() >= 2) {
    if (p.substr(p.size() - 2) == ".*") {
      return MatchFrom(std::string(p.substr(0, p.size() - 2)).c_str(), name);
    }
    if (p.back() == '.') {
      return MatchFrom(std::string(p.substr(0, p.size() - 1)).c_str(), name);
    }
  }
  return false;
}

}  // namespace plat
