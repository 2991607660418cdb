/*
 * Lets tests make writes and renames fail on demand, and saves files so that the old content
 * survives a failure. The fault plan and its counters sit behind one mutex; AdmitWrite and
 * AdmitRename consult them on behalf of the file layer. WriteFileWhole goes through that layer, so
 * an active plan reaches it too.
 */
#include "platform/kernel/FileFaults.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/kernel/Files.h"

namespace plat {

namespace {

std::mutex gFaultMutex;
bool gActive = false;
FileFaultPlan gPlan;
int64_t gWrites = 0;
int64_t gBytes = 0;

}  // namespace

void SetFileFaults(const FileFaultPlan& plan) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gPlan = plan;
  gActive = true;
  // Counting starts afresh, so the plan's numbers are relative to this call.
  gWrites = 0;
  gBytes = 0;
}

void ClearFileFaults() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gActive = false;
  gPlan = FileFaultPlan{};
}

bool FileFaultsActive() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gActive;
}

int64_t FileFaultBytesWritten() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  return gBytes;
}

namespace detail {

uint64_t AdmitWrite(uint64_t count, uint32_t* error) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  if (!gActive) return count;
  ++gWrites;
  // Equality makes just one write fail; a retry is call n + 1 and passes.
  if (gPlan.failWriteNumber > 0 && gWrites == gPlan.failWriteNumber) {
    *error = kErrorWriteFault;
    return 0;
  }
  uint64_t allowed = count;
  if (gPlan.diskFullAfter >= 0) {
    // With 100 bytes allowed and 80 used, a write of 50 gets 20 and the error; the next gets 0.
    const int64_t room = gPlan.diskFullAfter > gBytes ? gPlan.diskFullAfter - gBytes : 0;
    if (static_cast<uint64_t>(room) < allowed) {
      allowed = static_cast<uint64_t>(room);
      *error = kErrorDiskFull;
    }
  }
  gBytes += static_cast<int64_t>(allowed);
  return allowed;
}

bool AdmitRename(uint32_t* error) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  if (!gActive || !gPlan.failRename) return true;
  *error = kErrorAccessDenied;
  return false;
}

}  // namespace detail

bool WriteFileWhole(const char* name, const void* data, uint64_t size) {
  if (!name || !name[0] || (size > 0 && !data)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  const std::string temporary = std::string(name) + ".tmp";
  FileHandle file = CreateFile(temporary.c_str(), kGenericWrite, 0, kCreateAlways);
  if (file == kInvalidFileHandle) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  bool ok = true;
  uint64_t done = 0;
  while (ok && done < size) {
    const uint64_t left = size - done;
    const uint32_t chunk = static_cast<uint32_t>(left < (1u << 20) ? left : (1u << 20));
    uint32_t written = 0;
    ok = WriteFile(file, bytes + done, chunk, &written) && written == chunk;
    done += written;
  }
  ok = ok && FlushFileBuffers(file);
  // Taken before CloseHandle, which may replace the last error.
  const uint32_t error = ok ? kErrorSuccess : GetLastError();
  ok = CloseHandle(file) && ok;
  // The close must come first: the handle shares nothing, so the rename would be refused while it
  // is open.
  if (ok) ok = ReplaceFileByRename(temporary.c_str(), name);
  if (!ok) {
    const uint32_t reported = error != kErrorSuccess ? error : GetLastError();
    DeleteFile(temporary.c_str());
    SetLastError(reported);
  }
  return ok;
}

bool RunChildKilledAfter(const std::function<void()>& body, uint32_t microseconds) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    body();
    // Skips exit handlers and stream flushing inherited from the parent.
    _exit(0);
  }
  usleep(microseconds);
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == child) return false;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  // The child may have ended by itself just before the signal, so its status decides.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace plat
