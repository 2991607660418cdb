/*
 * Gives the program Windows-style file calls on top of POSIX ones. Names are resolved first: reads
 * take a file where it is found, while changes go to the write side, and a program-folder file is
 * copied to the user folder before its content is changed. Open handles sit in one shared list,
 * which is how share modes are enforced between opens and against deletes and renames. Failures
 * leave a code in a per-thread last error, so a caller must read it before its next call. Searches
 * are snapshots, and mappings outlive the file handle they came from.
 */
#include "platform/kernel/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/FileFaults.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/PathsInternal.h"

namespace plat {

namespace {

// Each kind of handle carries its own mark, checked on use and cleared on close, so one kind is
// not accepted as another.
constexpr uint32_t kFileMagic = 0x46494C45u;     // "FILE"
constexpr uint32_t kFindMagic = 0x46494E44u;     // "FIND"
constexpr uint32_t kMappingMagic = 0x4D415050u;  // "MAPP"

// One per thread, so a failure in one thread does not replace the code another is about to read.
thread_local uint32_t tLastError = 0;

uint32_t Fail(uint32_t code) {
  tLastError = code;
  return code;
}

}  // namespace

// An open file. The position is kept here and passed to pread and pwrite, so the descriptor's own
// offset plays no part in reading or writing. Device and inode identify the file itself, so two
// names for the same file still meet in the share checks.
struct FileObject {
  uint32_t magic = kFileMagic;
  int fd = -1;
  uint64_t position = 0;
  uint32_t access = 0;
  uint32_t share = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// The whole result of a search, gathered by FindFirstFile. Later changes in the folder do not show
// up in it.
struct FindObject {
  uint32_t magic = kFindMagic;
  std::vector<FindData> entries;
  size_t next = 0;
};

// Owns a duplicate descriptor, so the file handle it was made from may be closed first.
struct MappingObject {
  uint32_t magic = kMappingMagic;
  int fd = -1;
  uint64_t size = 0;
  uint32_t protect = 0;
};

namespace {

// Every open handle, so that opens can be checked against the share modes of the others
// as the system's own platform does.
std::mutex gOpenMutex;
// CreateFile and DuplicateFileHandle add to this list and CloseHandle removes from it. The list
// does not own the objects.
std::vector<FileObject*> gOpenFiles;

// Mapped views by base address, for UnmapViewOfFile.
std::mutex gViewMutex;
// munmap needs the length, but UnmapViewOfFile is given just the address.
std::map<const void*, size_t> gViews;

bool ValidFile(FileHandle handle) {
  return handle && handle->magic == kFileMagic && handle->fd >= 0;
}

// The test runs both ways: what the new open wants must be allowed by the earlier one, and what
// the earlier one holds must be allowed by the new. If a reader that shares only reading is open,
// a request to write fails at the second test.
bool ShareConflict(const FileObject& open, uint32_t access, uint32_t share) {
  if ((access & kGenericRead) && !(open.share & kFileShareRead)) return true;
  if ((access & kGenericWrite) && !(open.share & kFileShareWrite)) return true;
  if ((open.access & kGenericRead) && !(share & kFileShareRead)) return true;
  if ((open.access & kGenericWrite) && !(share & kFileShareWrite)) return true;
  return false;
}

// True when some open handle on the file does not let it be deleted or renamed.
bool HeldAgainstDelete(const std::string& path) {
  struct stat st;
  // A file that cannot be examined counts as not held; the delete or rename itself then reports
  // what is wrong.
  if (stat(path.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> lock(gOpenMutex);
  for (const FileObject* f : gOpenFiles) {
    if (f->device == st.st_dev && f->inode == st.st_ino && !(f->share & kFileShareDelete))
      return true;
  }
  return false;
}

bool IsDirectoryPath(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies a program-folder file to its user-folder place, so that it can be changed
// without touching the program folder. The copy appears under its name only when whole.
bool CopyToUserFolder(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  struct stat st;
  mode_t mode = 0644;
  // The copy keeps the permissions but its owner can always read and write it: 0444 becomes 0644.
  // Otherwise a read-only program file would give a copy that cannot be opened for writing.
  if (fstat(in, &st) == 0) mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
  // The temporary name is in the target's own folder, so the rename below stays within one file
  // system.
  std::string temp = to + ".kestro-copy";
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    Fail(detail::ErrorFromErrno(errno));
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(detail::ErrorFromErrno(errno));
      ok = false;
      break;
    }
    if (n == 0) break;
    ssize_t done = 0;
    while (done < n) {
      // write may take fewer bytes than asked, so the loop carries on from where it stopped.
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        Fail(w < 0 ? detail::ErrorFromErrno(errno) : kErrorDiskFull);
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  close(in);
  // Closing can report a write error that was held back until then. An earlier error keeps its
  // place as the last error.
  if (close(out) != 0 && ok) {
    Fail(detail::ErrorFromErrno(errno));
    ok = false;
  }
  if (ok && rename(temp.c_str(), to.c_str()) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

uint32_t GetLastError() { return tLastError; }
void SetLastError(uint32_t code) { tLastError = code; }

// Opens or creates a file in stages: check the arguments, see what exists, choose the read or
// write side, open, test the share modes, and only then empty the file. Each failure releases what
// was acquired so far and returns kInvalidFileHandle. A handle that is returned must go to
// CloseHandle.
FileHandle CreateFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                      uint32_t flagsAndAttributes) {
  (void)flagsAndAttributes;
  if (!name || !name[0]) {
    Fail(kErrorPathNotFound);
    return kInvalidFileHandle;
  }
  // The range test needs the disposition constants to run in order from kCreateNew to
  // kTruncateExisting.
  if (disposition < kCreateNew || disposition > kTruncateExisting ||
      (disposition == kTruncateExisting && !(access & kGenericWrite))) {
    Fail(kErrorInvalidParameter);
    return kInvalidFileHandle;
  }
  bool wantWrite = (access & kGenericWrite) != 0;
  bool wantRead = (access & kGenericRead) != 0;

  detail::ReadResolution found = detail::ResolveForRead(name);
  bool exists = found.found.exists;
  // Folders are refused here, before a disposition that truncates or a copy to the user folder can
  // act on one.
  if (exists && IsDirectoryPath(found.found.path)) {
    Fail(kErrorAccessDenied);
    return kInvalidFileHandle;
  }
  // MissingNameError picks the code from how the lookup failed.
  if (!exists && (disposition == kOpenExisting || disposition == kTruncateExisting)) {
    Fail(detail::MissingNameError(found.found));
    return kInvalidFileHandle;
  }
  if (exists && disposition == kCreateNew) {
    Fail(kErrorFileExists);
    return kInvalidFileHandle;
  }

  bool truncate = disposition == kCreateAlways || disposition == kTruncateExisting;
  bool mayCreate = disposition != kOpenExisting;
  // Anything that changes the file system lands on the write side; plain reads of an
  // existing file open it where it was found.
  std::string path;
  // Needs all three: a missing file has to be created on the write side, and kCreateAlways changes
  // the file even when the caller asks just for reading.
  if (exists && !wantWrite && !truncate) {
    path = found.found.path;
  } else {
    path = detail::ResolveForWrite(name);
    if (exists && found.inProgramFolder && path != found.found.path) {
      // A file about to be emptied needs no copy, because its old content would be thrown away at
      // once.
      if (!truncate && !CopyToUserFolder(found.found.path, path)) return kInvalidFileHandle;
      mayCreate = true;
    }
  }

  int flags = O_CLOEXEC;
  if (wantWrite || truncate) {
    // Truncation needs a writable descriptor even when the caller did not ask to write. WriteFile
    // still refuses such a handle, because it tests the access recorded in the object.
    flags |= (wantRead || truncate) ? O_RDWR : O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (mayCreate) flags |= O_CREAT;
  // Another process may create the file after the check above; O_EXCL makes the open fail then,
  // too.
  if (disposition == kCreateNew) flags |= O_EXCL;
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) {
      // ENOENT does not say whether the file or a folder on the way is missing, so the path is
      // looked up again to choose the code.
      detail::Resolved r = detail::ResolveUnder("/", path);
      Fail(detail::MissingNameError(r));
    } else {
      Fail(detail::ErrorFromErrno(error));
    }
    return kInvalidFileHandle;
  }
  struct stat st;
  // The path may have become a folder since the earlier test, so the descriptor itself is asked.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    Fail(kErrorAccessDenied);
    return kInvalidFileHandle;
  }

  auto* file = new FileObject;
  file->fd = fd;
  file->access = access;
  file->share = shareMode;
  file->device = st.st_dev;
  file->inode = st.st_ino;
  {
    // One lock covers the check and the insertion. With two, a pair of conflicting opens could
    // each find the list clear and both succeed.
    std::lock_guard<std::mutex> lock(gOpenMutex);
    for (const FileObject* other : gOpenFiles) {
      if (other->device == file->device && other->inode == file->inode &&
          ShareConflict(*other, access, shareMode)) {
        close(fd);
        delete file;
        Fail(kErrorSharingViolation);
        return kInvalidFileHandle;
      }
    }
    gOpenFiles.push_back(file);
  }
  // Emptying waits until the share check has passed, which is why O_TRUNC is not among the flags:
  // a refused open must not destroy a file someone else is using.
  if (truncate && ftruncate(fd, 0) != 0) {
    // Saved because CloseHandle may set a code of its own.
    uint32_t error = detail::ErrorFromErrno(errno);
    CloseHandle(file);
    Fail(error);
    return kInvalidFileHandle;
  }
  // As on the system's platform, an open that found the file says so.
  tLastError = (exists && (disposition == kCreateAlways || disposition == kOpenAlways))
                   ? kErrorAlreadyExists
                   : kErrorSuccess;
  return file;
}

// Opens a C stream by the same rules of place as CreateFile. The stream is closed with fclose and
// is not entered in the list of open handles, so share modes do not apply to it.
std::FILE* FileOpen(const char* name, const char* mode) {
  if (!name || !name[0] || !mode || !mode[0]) {
    Fail(!mode ? kErrorInvalidParameter : kErrorPathNotFound);
    return nullptr;
  }
  bool update = std::strchr(mode, '+') != nullptr;
  // "r+" counts as writing and so goes to the write side, though its first letter says read.
  bool writes = mode[0] == 'w' || mode[0] == 'a' || update;
  std::string path;
  detail::ReadResolution found = detail::ResolveForRead(name);
  if (!writes) {
    path = found.found.path;
  } else {
    path = detail::ResolveForWrite(name);
    // Modes starting with 'a' and 'r' build on the old content, so a program-folder file is copied
    // first; 'w' starts empty and needs no copy.
    bool keepsContent = mode[0] == 'a' || mode[0] == 'r';
    if (keepsContent && found.found.exists && found.inProgramFolder && path != found.found.path &&
        !CopyToUserFolder(found.found.path, path)) {
      return nullptr;
    }
  }
  if (IsDirectoryPath(path)) {
    Fail(kErrorAccessDenied);
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) {
    int error = errno;
    Fail(error == ENOENT ? detail::MissingNameError(detail::ResolveUnder("/", path))
                         : detail::ErrorFromErrno(error));
  }
  return file;
}

bool CloseHandle(FileHandle handle) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    // Must come before the object is deleted: other threads walk this list under the lock and read
    // the objects in it.
    auto it = std::find(gOpenFiles.begin(), gOpenFiles.end(), handle);
    if (it != gOpenFiles.end()) gOpenFiles.erase(it);
  }
  int result = close(handle->fd);
  handle->fd = -1;
  handle->magic = 0;
  delete handle;
  // On Linux the descriptor is gone even when close is interrupted, so EINTR counts as success and
  // close is not repeated; a second call could close a descriptor just given to another thread.
  if (result != 0 && errno != EINTR) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

FileHandle DuplicateFileHandle(FileHandle handle) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return kInvalidFileHandle;
  }
  int fd = fcntl(handle->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    Fail(detail::ErrorFromErrno(errno));
    return kInvalidFileHandle;
  }
  auto* file = new FileObject;
  file->fd = fd;
  file->access = handle->access;
  file->share = handle->share;
  file->device = handle->device;
  file->inode = handle->inode;
  std::lock_guard<std::mutex> lock(gOpenMutex);
  // No share check is made: the copy carries the access and share mode of a handle already
  // admitted. It is an entry of its own, so the file stays held until both handles are closed.
  gOpenFiles.push_back(file);
  return file;
}

// Reads until the count is met or the file ends. Reaching the end is success with fewer bytes, so
// a caller finds the end of the file by *bytesRead, which is 0 when the position is already there.
bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  if (!(handle->access & kGenericRead)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  if (count > 0 && !buffer) {
    Fail(kErrorInvalidParameter);
    return false;
  }
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = pread(handle->fd, static_cast<char*>(buffer) + done, count - done,
                      static_cast<off_t>(handle->position));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes read before the error are reported, and the position has already moved past them.
      if (bytesRead) *bytesRead = done;
      Fail(errno == EIO ? kErrorReadFault : detail::ErrorFromErrno(errno));
      return false;
    }
    if (n == 0) break;  // end of file: a short read that succeeds
    done += static_cast<uint32_t>(n);
    handle->position += static_cast<uint64_t>(n);
  }
  if (bytesRead) *bytesRead = done;
  return true;
}

bool WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* bytesWritten) {
  if (bytesWritten) *bytesWritten = 0;
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  if (!(handle->access & kGenericWrite)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  if (count > 0 && !buffer) {
    Fail(kErrorInvalidParameter);
    return false;
  }
  uint32_t faultError = kErrorSuccess;
  // Comes after the argument checks, so a call refused above is not counted as a write by the
  // fault plan. With no plan active the full count is admitted.
  const auto admitted = static_cast<uint32_t>(detail::AdmitWrite(count, &faultError));
  uint32_t done = 0;
  while (done < admitted) {
    ssize_t n = pwrite(handle->fd, static_cast<const char*>(buffer) + done, admitted - done,
                       static_cast<off_t>(handle->position));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing is treated as a full disk; looping on it would never end.
    if (n <= 0) {
      if (bytesWritten) *bytesWritten = done;
      Fail(n == 0         ? kErrorDiskFull
           : errno == EIO ? kErrorWriteFault
                          : detail::ErrorFromErrno(errno));
      return false;
    }
    done += static_cast<uint32_t>(n);
    handle->position += static_cast<uint64_t>(n);
  }
  if (bytesWritten) *bytesWritten = done;
  // The admitted part is really in the file, as on a disk that fills up midway: if 20 of 50 bytes
  // pass, the file gets 20, *bytesWritten says 20, the position moves by 20 and the call fails.
  if (admitted < count) {
    Fail(faultError);
    return false;
  }
  return true;
}

uint32_t SetFilePointer(FileHandle handle, int32_t distance, int32_t* highPart, uint32_t method) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return kInvalidSetFilePointer;
  }
  // With a high part the two halves form one signed 64-bit distance and the low half is taken as
  // unsigned: high 1 and low 0 move 4294967296 bytes, while -1 in both moves one byte back.
  // Without it the distance is a plain signed 32-bit number.
  int64_t move =
      highPart
          ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*highPart)) << 32) |
                                 static_cast<uint32_t>(distance))
          : static_cast<int64_t>(distance);
  int64_t base;
  switch (method) {
    case kFileBegin:
      base = 0;
      break;
    case kFileCurrent:
      base = static_cast<int64_t>(handle->position);
      break;
    case kFileEnd: {
      struct stat st;
      if (fstat(handle->fd, &st) != 0) {
        Fail(detail::ErrorFromErrno(errno));
        return kInvalidSetFilePointer;
      }
      base = st.st_size;
      break;
    }
    default:
      Fail(kErrorInvalidParameter);
      return kInvalidSetFilePointer;
  }
  int64_t target;
  // The sum is tested for overflow as well as for falling before the start. A target past the end
  // of the file is accepted.
  if (__builtin_add_overflow(base, move, &target) || target < 0) {
    Fail(kErrorNegativeSeek);
    return kInvalidSetFilePointer;
  }
  // The result could not be returned in 32 bits, so the caller has to supply a high part to go
  // beyond 4 GiB.
  if (!highPart && target > 0xFFFFFFFFll) {
    Fail(kErrorInvalidParameter);
    return kInvalidSetFilePointer;
  }
  // The position changes only after all checks have passed, so a failed seek leaves it where it
  // was.
  handle->position = static_cast<uint64_t>(target);
  if (highPart) *highPart = static_cast<int32_t>(static_cast<uint64_t>(target) >> 32);
  uint32_t low = static_cast<uint32_t>(target);
  // A position whose low half is all ones is told apart from failure by a cleared error.
  if (low == kInvalidSetFilePointer) tLastError = kErrorSuccess;
  return low;
}

uint32_t GetFileSize(FileHandle handle, uint32_t* highPart) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return 0xFFFFFFFFu;
  }
  struct stat st;
  if (fstat(handle->fd, &st) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    return 0xFFFFFFFFu;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (highPart) *highPart = static_cast<uint32_t>(size >> 32);
  uint32_t low = static_cast<uint32_t>(size);
  // A real size may have a low half of all ones, the same value failure returns. The cleared last
  // error tells the two apart.
  if (low == 0xFFFFFFFFu) tLastError = kErrorSuccess;
  return low;
}

bool SetEndOfFile(FileHandle handle) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  if (!(handle->access & kGenericWrite)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  // The current position becomes the file's length, so the caller seeks first. A position past the
  // end lengthens the file, and the new part reads as zeros.
  if (ftruncate(handle->fd, static_cast<off_t>(handle->position)) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

bool FlushFileBuffers(FileHandle handle) {
  if (!ValidFile(handle)) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  if (!(handle->access & kGenericWrite)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  // EINVAL and EROFS come from descriptors that do not support syncing, where there is nothing to
  // wait for, so they count as success.
  if (fsync(handle->fd) != 0 && errno != EINVAL && errno != EROFS) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

uint32_t GetFileAttributes(const char* name) {
  if (!name || !name[0]) {
    Fail(kErrorPathNotFound);
    return kInvalidFileAttributes;
  }
  detail::ReadResolution r = detail::ResolveForRead(name);
  struct stat st;
  if (!r.found.exists || stat(r.found.path.c_str(), &st) != 0) {
    Fail(detail::MissingNameError(r.found));
    return kInvalidFileAttributes;
  }
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kFileAttributeDirectory;
  // Read-only means that nobody has a write bit: 0444 is, 0644 is not. The caller's own rights are
  // not considered.
  if (!(st.st_mode & 0222)) attributes |= kFileAttributeReadonly;
  // kFileAttributeNormal stands for "no other attribute", so it is never combined with the others.
  return attributes ? attributes : kFileAttributeNormal;
}

bool DeleteFile(const char* name) {
  if (!name || !name[0]) {
    Fail(kErrorPathNotFound);
    return false;
  }
  detail::ReadResolution r = detail::ResolveForRead(name);
  if (!r.found.exists) {
    Fail(detail::MissingNameError(r.found));
    return false;
  }
  // The program folder is never changed; its files are read-only to the program.
  if (r.inProgramFolder || IsDirectoryPath(r.found.path)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  // unlink would succeed on an open file, so the Windows rule that an open handle can block a
  // delete has to be enforced here.
  if (HeldAgainstDelete(r.found.path)) {
    Fail(kErrorSharingViolation);
    return false;
  }
  if (unlink(r.found.path.c_str()) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

namespace {

// Does the work of MoveFile and ReplaceFileByRename, which differ in what happens when the target
// exists. The source must lie outside the program folder and be free of handles that forbid
// deletion; the target is always placed on the write side.
bool RenameImpl(const char* from, const char* to, bool replace) {
  if (!from || !from[0] || !to || !to[0]) {
    Fail(kErrorPathNotFound);
    return false;
  }
  detail::ReadResolution source = detail::ResolveForRead(from);
  if (!source.found.exists) {
    Fail(detail::MissingNameError(source.found));
    return false;
  }
  if (source.inProgramFolder) {
    Fail(kErrorAccessDenied);
    return false;
  }
  if (HeldAgainstDelete(source.found.path)) {
    Fail(kErrorSharingViolation);
    return false;
  }
  detail::ReadResolution existing = detail::ResolveForRead(to);
  std::string target = detail::ResolveForWrite(to);
  // A target that resolves to the source itself is not a clash.
  if (!replace && existing.found.exists && existing.found.path != source.found.path) {
    Fail(kErrorAlreadyExists);
    return false;
  }
  if (replace && existing.found.exists && IsDirectoryPath(existing.found.path)) {
    Fail(kErrorAccessDenied);
    return false;
  }
  uint32_t faultError = kErrorSuccess;
  // Asked only after the other checks, so their errors take precedence over a planned fault.
  if (!detail::AdmitRename(&faultError)) {
    Fail(faultError);
    return false;
  }
  int result;
  if (replace) {
    result = rename(source.found.path.c_str(), target.c_str());
  } else {
    // RENAME_NOREPLACE has the kernel refuse an existing target as part of the rename, so a file
    // that appears after the check above is not overwritten.
    result =
        renameat2(AT_FDCWD, source.found.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // The file system or the kernel may lack that flag; the target is then looked for by hand
    // before a plain rename. lstat is used so that even a link pointing nowhere counts as
    // existing.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      struct stat st;
      if (lstat(target.c_str(), &st) == 0) {
        Fail(kErrorAlreadyExists);
        return false;
      }
      result = rename(source.found.path.c_str(), target.c_str());
    }
  }
  if (result != 0) {
    Fail(errno == EEXIST ? kErrorAlreadyExists : detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace

bool MoveFile(const char* from, const char* to) { return RenameImpl(from, to, false); }

// rename swaps the name in one step, so a reader finds either the old file or the new one.
// WriteFileWhole depends on this.
bool ReplaceFileByRename(const char* from, const char* to) { return RenameImpl(from, to, true); }

bool CreateDirectory(const char* name) {
  if (!name || !name[0]) {
    Fail(kErrorPathNotFound);
    return false;
  }
  detail::ReadResolution r = detail::ResolveForRead(name);
  // A folder or file of that name found by the read lookup blocks the call, even if the new folder
  // would be made elsewhere.
  if (r.found.exists) {
    Fail(kErrorAlreadyExists);
    return false;
  }
  std::string path = detail::ResolveForWrite(name);
  if (mkdir(path.c_str(), 0777) != 0) {
    // For mkdir, ENOENT means that the parent is missing: one level is made per call.
    Fail(errno == ENOENT   ? kErrorPathNotFound
         : errno == EEXIST ? kErrorAlreadyExists
                           : detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

bool RemoveDirectory(const char* name) {
  if (!name || !name[0]) {
    Fail(kErrorPathNotFound);
    return false;
  }
  detail::ReadResolution r = detail::ResolveForRead(name);
  if (!r.found.exists) {
    Fail(detail::MissingNameError(r.found));
    return false;
  }
  if (!IsDirectoryPath(r.found.path)) {
    Fail(kErrorDirectory);
    return false;
  }
  if (r.inProgramFolder) {
    Fail(kErrorAccessDenied);
    return false;
  }
  // rmdir removes empty folders only; anything else comes back as an error.
  if (rmdir(r.found.path.c_str()) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    return false;
  }
  return true;
}

// ---- Directory search ----

namespace {

// Folds ASCII letters alone and ignores the locale, so the bytes of UTF-8 names pass through
// unchanged.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = FoldChar(c);
  return out;
}

// Describes one entry without following a linked directory.
bool DescribeEntry(const std::string& folder, const std::string& name, FindData* data) {
  std::string path = detail::JoinPath(folder, name);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  data->name = name;
  data->size = 0;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) != 0) return false;  // dangling link
    if (S_ISDIR(target.st_mode)) {
      // The reparse mark lets a caller that walks a tree recognise a linked folder and stay out of
      // it, which avoids endless loops.
      data->isDirectory = true;
      data->attributes = kFileAttributeDirectory | kFileAttributeReparsePoint;
      return true;
    }
    // A link to a file is described by its target, so the size is the file's and not the link's.
    st = target;
  }
  data->isDirectory = S_ISDIR(st.st_mode);
  if (data->isDirectory) {
    data->attributes = kFileAttributeDirectory;
  } else {
    data->size = static_cast<uint64_t>(st.st_size);
    data->attributes = (st.st_mode & 0222) ? kFileAttributeNormal : kFileAttributeReadonly;
  }
  return true;
}

void ListFolder(const std::string& folder, const std::string& pattern,
                std::map<std::string, FindData>* entries) {
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened adds nothing and sets no error; FindFirstFile judges by what
  // was gathered in total.
  if (!dir) return;
  while (struct dirent* entry = readdir(dir)) {
    std::string name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!WildcardMatch(pattern.c_str(), name.c_str())) continue;
    // The folded name is the key, so "Save.dat" in one folder hides "SAVE.DAT" in the other. The
    // map also puts the results in order of folded name.
    std::string key = Folded(name);
    if (entries->count(key)) continue;  // the user folder's entry wins
    FindData data;
    // An entry that cannot be described, such as one deleted meanwhile, is left out and does not
    // hide a later one of the same name.
    if (DescribeEntry(folder, name, &data)) (*entries)[key] = data;
  }
  closedir(dir);
}

}  // namespace

FindHandle FindFirstFile(const char* pattern, FindData* data) {
  if (!pattern || !pattern[0] || !data) {
    Fail(kErrorInvalidParameter);
    return kInvalidFindHandle;
  }
  std::string text(pattern);
  size_t cut = text.find_last_of("\\/");
  // The separator stays with the folder: "data\*.sav" splits into "data\" and "*.sav". A pattern
  // without one searches the current folder.
  std::string folderName = cut == std::string::npos ? std::string(".") : text.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
  // A drive with no separator is split after the colon: "C:*.txt" gives "C:" and "*.txt".
  if (text.size() >= 2 && text[1] == ':' && cut == std::string::npos) {
    folderName = text.substr(0, 2);
    last = text.substr(2);
  }
  if (last.empty()) {
    Fail(kErrorFileNotFound);
    return kInvalidFindHandle;
  }
  if (folderName.empty()) folderName.assign(1, '\\');
  detail::NameLocation location = detail::Locate(folderName.c_str());
  std::vector<std::string> folders;
  if (location.underProgram) {
    detail::Resolved u = detail::ResolveUnder(GetUserFolder(), location.relative);
    detail::Resolved p = detail::ResolveUnder(GetProgramFolder(), location.relative);
    // The user folder must go in first, because ListFolder keeps the first entry it meets under
    // each name. The test below it stops one folder being listed twice when both lookups give the
    // same path.
    if (u.exists && IsDirectoryPath(u.path)) folders.push_back(u.path);
    if (p.exists && IsDirectoryPath(p.path) && (folders.empty() || folders[0] != p.path)) {
      folders.push_back(p.path);
    }
  } else {
    detail::Resolved r = detail::ResolveUnder("/", location.logical);
    if (r.exists && IsDirectoryPath(r.path)) folders.push_back(r.path);
  }
  if (folders.empty()) {
    Fail(kErrorPathNotFound);
    return kInvalidFindHandle;
  }
  std::map<std::string, FindData> entries;
  for (const std::string& folder : folders) ListFolder(folder, last, &entries);

  auto* find = new FindObject;
  // The dot entries are made by hand because ListFolder skips them. They come first and must match
  // the pattern like other names; a root folder has none.
  if (location.logical != "/") {
    for (const char* dot : {".", ".."}) {
      if (WildcardMatch(last.c_str(), dot)) {
        FindData d;
        d.name = dot;
        d.isDirectory = true;
        d.attributes = kFileAttributeDirectory;
        find->entries.push_back(d);
      }
    }
  }
  for (auto& [key, entry] : entries) find->entries.push_back(entry);
  if (find->entries.empty()) {
    delete find;
    Fail(kErrorFileNotFound);
    return kInvalidFindHandle;
  }
  *data = find->entries[0];
  // Entry 0 has just been handed out, so FindNextFile starts at 1. The handle has to be released
  // with FindClose.
  find->next = 1;
  return find;
}

bool FindNextFile(FindHandle handle, FindData* data) {
  if (!handle || handle->magic != kFindMagic || !data) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  // This is how a search normally ends: callers tell the end from a real failure by
  // kErrorNoMoreFiles.
  if (handle->next >= handle->entries.size()) {
    Fail(kErrorNoMoreFiles);
    return false;
  }
  *data = handle->entries[handle->next++];
  return true;
}

bool FindClose(FindHandle handle) {
  if (!handle || handle->magic != kFindMagic) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  handle->magic = 0;
  delete handle;
  return true;
}

// ---- Memory mapping ----

MappingHandle CreateFileMapping(FileHandle file, uint32_t protect, uint64_t size) {
  if (!ValidFile(file)) {
    Fail(kErrorInvalidHandle);
    return nullptr;
  }
  bool writable;
  if (protect == kPageReadonly) {
    writable = false;
    if (!(file->access & kGenericRead)) {
      Fail(kErrorAccessDenied);
      return nullptr;
    }
  } else if (protect == kPageReadWrite) {
    writable = true;
    // Both bits are needed, because a writable view can be read as well.
    if ((file->access & (kGenericRead | kGenericWrite)) != (kGenericRead | kGenericWrite)) {
      Fail(kErrorAccessDenied);
      return nullptr;
    }
  } else {
    Fail(kErrorInvalidParameter);
    return nullptr;
  }
  struct stat st;
  if (fstat(file->fd, &st) != 0) {
    Fail(detail::ErrorFromErrno(errno));
    return nullptr;
  }
  uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  // Zero asks for the whole file at its present size. If that is zero too, the call fails, since
  // mmap cannot map an empty range.
  if (size == 0) size = fileSize;
  if (size == 0) {
    Fail(kErrorFileInvalid);
    return nullptr;
  }
  // Touching mapped pages beyond the end of a file raises SIGBUS, so the file is lengthened to the
  // full size first. A read-only mapping may not change the file and fails.
  if (size > fileSize) {
    if (!writable) {
      Fail(kErrorNotEnoughMemory);
      return nullptr;
    }
    if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) {
      Fail(detail::ErrorFromErrno(errno));
      return nullptr;
    }
  }
  int fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    Fail(detail::ErrorFromErrno(errno));
    return nullptr;
  }
  auto* mapping = new MappingObject;
  mapping->fd = fd;
  mapping->size = size;
  mapping->protect = protect;
  return mapping;
}

void* MapViewOfFile(MappingHandle mapping, uint32_t access) {
  if (!mapping || mapping->magic != kMappingMagic) {
    Fail(kErrorInvalidHandle);
    return nullptr;
  }
  // Asking to write is enough to get a view that can also be read.
  bool write = (access & kFileMapWrite) != 0;
  if (write && mapping->protect != kPageReadWrite) {
    Fail(kErrorAccessDenied);
    return nullptr;
  }
  if (!write && !(access & kFileMapRead)) {
    Fail(kErrorInvalidParameter);
    return nullptr;
  }
  size_t length = static_cast<size_t>(mapping->size);
  // Each view covers the whole mapping from offset 0. MAP_SHARED carries changes to the file and
  // to other views of it.
  void* view = mmap(nullptr, length, write ? (PROT_READ | PROT_WRITE) : PROT_READ, MAP_SHARED,
                    mapping->fd, 0);
  if (view == MAP_FAILED) {
    Fail(errno == ENOMEM ? kErrorNotEnoughMemory : detail::ErrorFromErrno(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(gViewMutex);
  gViews[view] = length;
  return view;
}

bool UnmapViewOfFile(const void* view) {
  size_t length = 0;
  {
    std::lock_guard<std::mutex> lock(gViewMutex);
    auto it = gViews.find(view);
    if (it == gViews.end()) {
      Fail(kErrorInvalidParameter);
      return false;
    }
    length = it->second;
    // The entry goes before munmap. After it, another thread could be given the same address, and
    // erasing then would drop the record of the new view.
    gViews.erase(it);
  }
  munmap(const_cast<void*>(view), length);
  return true;
}

bool CloseMapping(MappingHandle mapping) {
  if (!mapping || mapping->magic != kMappingMagic) {
    Fail(kErrorInvalidHandle);
    return false;
  }
  // Views already made stay usable, because a mapped range does not depend on its descriptor. Each
  // still needs UnmapViewOfFile.
  close(mapping->fd);
  mapping->magic = 0;
  delete mapping;
  return true;
}

uint64_t GetMappingSize(MappingHandle mapping) {
  if (!mapping || mapping->magic != kMappingMagic) {
    Fail(kErrorInvalidHandle);
    // Zero can only mean failure, since CreateFileMapping makes no mapping of size 0.
    return 0;
  }
  return mapping->size;
}

}  // namespace plat
