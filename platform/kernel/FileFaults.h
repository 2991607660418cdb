// A switch for tests that makes the file layer fail the way a real disk does: the n-th
// write refused, the disk full after so many bytes, a rename refused. Every writer of the
// user's files goes through WriteFile, the profile writer or the renames here, so one
// switch reaches them all. Off unless a test turns it on.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

struct FileFaultPlan {
  int64_t failWriteNumber = 0;  // the n-th write call from now fails whole (1-based); 0 none
  int64_t diskFullAfter = -1;   // bytes that still fit; the write that passes them fails
  bool failRename = false;      // every rename and replace fails
};

void SetFileFaults(const FileFaultPlan& plan);
void ClearFileFaults();
bool FileFaultsActive();
// The bytes written under the current plan so far (for tests that place a fault mid-file).
int64_t FileFaultBytesWritten();

// Writes the whole buffer under name + ".tmp", flushes it and renames it over the old file,
// so the file on disk is always either the old or the new content. On failure the
// temporary file is removed, the old file is untouched and the last error says why.
bool WriteFileWhole(const char* name, const void* data, uint64_t size);

// Runs body in a child process killed with SIGKILL after the given microseconds (or left to
// finish when it ends first). True when the child was killed before it ended. Tests use it
// to cut a save off at a random point.
bool RunChildKilledAfter(const std::function<void()>& body, uint32_t microseconds);

namespace detail {
// How many of count bytes the fault plan lets through (count when none), and the error
// to report when fewer pass. Counts the call as one write.
uint64_t AdmitWrite(uint64_t count, uint32_t* error);
// False (with the error to report) when the plan refuses renames.
bool AdmitRename(uint32_t* error);
}  // namespace detail

}  // namespace plat
