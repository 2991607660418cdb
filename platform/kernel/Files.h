// Files with the semantics the system's code was written against: "\" and "/" both
// separate, names resolve case-insensitively when the exact name is missing, open-or-create
// never truncates, every handle has its own file position, and a failing call leaves a
// Windows-numbered error code for GetLastError. Relative names live in the user folder
// first and the program folder second (Paths.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

struct FileObject;
using FileHandle = FileObject*;
inline FileHandle const kInvalidFileHandle = nullptr;

// Access rights.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;

// Share modes: what other opens of the same file may do while this handle is open.
constexpr uint32_t kFileShareRead = 0x1u;
constexpr uint32_t kFileShareWrite = 0x2u;
constexpr uint32_t kFileShareDelete = 0x4u;

// Creation dispositions.
constexpr uint32_t kCreateNew = 1;         // fails with kErrorFileExists when present
constexpr uint32_t kCreateAlways = 2;      // creates or truncates
constexpr uint32_t kOpenExisting = 3;      // fails with kErrorFileNotFound when missing
constexpr uint32_t kOpenAlways = 4;        // opens as it is, or creates; never truncates
constexpr uint32_t kTruncateExisting = 5;  // truncates an existing file, fails when missing

// Flags and attributes (accepted and ignored where they only tune caching).
constexpr uint32_t kFileAttributeReadonly = 0x1u;
constexpr uint32_t kFileAttributeDirectory = 0x10u;
constexpr uint32_t kFileAttributeNormal = 0x80u;
constexpr uint32_t kFileAttributeReparsePoint = 0x400u;  // a linked entry (symbolic link)
constexpr uint32_t kFileFlagRandomAccess = 0x10000000u;
constexpr uint32_t kFileFlagSequentialScan = 0x08000000u;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

// Seek origins.
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFFu;

// Error codes, numbered as the system's status mappings expect them.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorInvalidAccess = 12;
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorHandleEof = 38;
constexpr uint32_t kErrorHandleDiskFull = 39;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorModNotFound = 126;
constexpr uint32_t kErrorProcNotFound = 127;
constexpr uint32_t kErrorNegativeSeek = 131;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorFilenameExcedRange = 206;
constexpr uint32_t kErrorDirectory = 267;
constexpr uint32_t kErrorFileInvalid = 1006;
constexpr uint32_t kErrorTimeout = 1460;
constexpr uint32_t kErrorCantResolveFilename = 1921;

// The calling thread's last error; every failing call of this module sets it.
uint32_t GetLastError();
void SetLastError(uint32_t code);

FileHandle CreateFile(const char* name, uint32_t access, uint32_t shareMode, uint32_t disposition,
                      uint32_t flagsAndAttributes = kFileAttributeNormal);
bool CloseHandle(FileHandle handle);
// A second handle on the same open file with its own position, as if opened again.
FileHandle DuplicateFileHandle(FileHandle handle);

// Reading 0 bytes at the end of the file succeeds with *bytesRead = 0.
bool ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* bytesRead);
// Writes everything or fails: a short write returns false with the bytes written in
// *bytesWritten and kErrorDiskFull (or the underlying error) as the last error.
bool WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* bytesWritten);
// Returns the new low 32 bits of the position, or kInvalidSetFilePointer with the last
// error set (kErrorNegativeSeek for a target before the start). highPart may be null.
uint32_t SetFilePointer(FileHandle handle, int32_t distance, int32_t* highPart, uint32_t method);
// Low 32 bits of the size; the high half goes to *highPart when given. 0xFFFFFFFF on failure.
uint32_t GetFileSize(FileHandle handle, uint32_t* highPart);
bool SetEndOfFile(FileHandle handle);
bool FlushFileBuffers(FileHandle handle);

// The C library's fopen with this module's names: "\" separators, case-insensitive
// resolution, the user folder first for reads and for every write ("w", "a", "r+"; a
// program-folder file opened to append or update is copied to the user folder first).
// Null with the last error set when the file cannot be opened.
std::FILE* FileOpen(const char* name, const char* mode);

uint32_t GetFileAttributes(const char* name);
bool DeleteFile(const char* name);
// Fails when the target exists (kErrorAlreadyExists), like MoveFile.
bool MoveFile(const char* from, const char* to);
// Replaces the target when it exists; the rename is atomic on one file system.
bool ReplaceFileByRename(const char* from, const char* to);
bool CreateDirectory(const char* name);
bool RemoveDirectory(const char* name);

// Directory search. The pattern's last component may hold "*" and "?" ("*.*" matches every
// name); matching ignores case. Linked directories are reported but never followed.
struct FindData {
  std::string name;  // the entry's own name, no directory
  bool isDirectory = false;
  uint64_t size = 0;
  uint32_t attributes = 0;
};
struct FindObject;
using FindHandle = FindObject*;
inline FindHandle const kInvalidFindHandle = nullptr;
FindHandle FindFirstFile(const char* pattern, FindData* data);
bool FindNextFile(FindHandle handle, FindData* data);  // false with kErrorNoMoreFiles at the end
bool FindClose(FindHandle handle);

// Memory mapping of a whole file. A mapping asked larger than the file extends the file
// first (writable mappings only). Views stay valid until unmapped, even after the file
// handle and the mapping handle are closed.
constexpr uint32_t kPageReadonly = 0x02u;
constexpr uint32_t kPageReadWrite = 0x04u;
constexpr uint32_t kFileMapWrite = 0x2u;
constexpr uint32_t kFileMapRead = 0x4u;
struct MappingObject;
using MappingHandle = MappingObject*;
// size 0 maps the file's current size.
MappingHandle CreateFileMapping(FileHandle file, uint32_t protect, uint64_t size);
void* MapViewOfFile(MappingHandle mapping, uint32_t access);
bool UnmapViewOfFile(const void* view);
bool CloseMapping(MappingHandle mapping);
uint64_t GetMappingSize(MappingHandle mapping);

}  // namespace plat
