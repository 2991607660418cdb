/*
 * Counts and logs reports, and ends the process or throws on a fatal one. Report filters by flags,
 * raises a counter and hands the text to Append, which opens, extends and closes the log file
 * under fileLock for each entry. ShowSummary reads the same counters, from the destructor or just
 * before a fatal exit. The message box and the break action go through two replaceable function
 * pointers shared by the whole program.
 */
#include "foundation/AssertLog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"

namespace {

i32 DefaultMessageBox(const char* text, const char* caption, u32 style) {
  plat::DebugPrintf("%s: %s\n", caption ? caption : "", text ? text : "");
  return (style & plat::kMbTypeMask) == plat::kMbRetryCancel ? plat::kIdCancel : plat::kIdOk;
}

void DefaultBreak() {
#ifdef SIGTRAP
  std::raise(SIGTRAP);
#else
  std::abort();
#endif
}

// Atomic, so a handler can be exchanged while another thread is reporting.
std::atomic<AssertMessageBoxFn> gMessageBox{DefaultMessageBox};
std::atomic<AssertBreakFn> gBreak{DefaultBreak};

const char* OrEmpty(const char* s) { return s ? s : ""; }

void CopyTruncated(char* out, std::size_t size, const char* in) {
  std::snprintf(out, size, "%s", OrEmpty(in));
}

bool WriteAll(plat::FileHandle file, const char* text, u32 length) {
  u32 written = 0;
  return length == 0 || plat::WriteFile(file, text, length, &written);
}

}  // namespace

AssertLog gAssertLog;

AssertLog::AssertLog() : separatorLength(static_cast<u32>(std::strlen(separator))) {
  const std::string directory = plat::GetCurrentDirectory();
  // At most 240 characters of directory, 11 for the backslash and file name and the terminator
  // make 252, which fits path. A longer or empty directory leaves path empty.
  if (!directory.empty() && directory.size() < kDirectoryRoom) {
    std::snprintf(path, sizeof path, "%s\\assert.log", directory.c_str());
  }
}

AssertLog::~AssertLog() {
  // std::exit destroys gAssertLog, so a fatal exit that has shown its summary must not show it
  // again here.
  if (!ending) ShowSummary();
}

void AssertLog::SetMessageBoxHandler(AssertMessageBoxFn fn) {
  gMessageBox.store(fn ? fn : DefaultMessageBox);
}

i32 AssertLog::ShowMessageBox(const char* text, const char* caption, u32 style) {
  return gMessageBox.load()(text, caption, style);
}

void AssertLog::SetBreakHandler(AssertBreakFn fn) { gBreak.store(fn ? fn : DefaultBreak); }

void AssertLog::Append(const char* header, const char* message) {
  if (flags & kAssertNoLogFile) return;
  std::lock_guard<std::mutex> hold(fileLock);
  plat::FileHandle file =
      plat::CreateFile(path, plat::kGenericRead | plat::kGenericWrite, 0, plat::kOpenAlways);
  if (file == plat::kInvalidFileHandle) return;
  bool ok =
      plat::SetFilePointer(file, 0, nullptr, plat::kFileEnd) != plat::kInvalidSetFilePointer ||
      plat::GetLastError() == plat::kErrorSuccess;
  // firstWrite is cleared even when the write fails, so the separator is tried once per log
  // object, ahead of its first entry.
  if (ok && firstWrite) {
    ok = WriteAll(file, separator, separatorLength);
    firstWrite = 0;
  }
  if (ok && header) ok = WriteAll(file, header, static_cast<u32>(std::strlen(header)));
  const char* text = OrEmpty(message);
  if (ok) ok = WriteAll(file, text, static_cast<u32>(std::strlen(text)));
  if (ok) WriteAll(file, "\r\n", 2);
  plat::CloseHandle(file);
}

void AssertLog::Report(u32 kind, const char* file, i32 line, const char* message) {
  char header[512];
  if (kind == kAssertMessage) {
    // Dropped reports return before the counter, so the summary leaves them out as well.
    if (flags & (kAssertNoLogFile | kAssertDropMessages)) return;
    messages.fetch_add(1);
    Append(nullptr, message);
    return;
  }
  if (kind == kAssertWarning) {
    if (flags & (kAssertNoLogFile | kAssertDropWarnings)) return;
    warnings.fetch_add(1);
    std::snprintf(header, sizeof header, "WARNING: %s @ %d\r\n  ", OrEmpty(file), line);
    Append(header, message);
    return;
  }

  fatals.fetch_add(1);
  if (!throwOnFatal && !(flags & kAssertNoFatalBox)) {
    char text[512];
    std::snprintf(text, sizeof text, "FATAL:   %s @ %d\n\nRetry to Break", OrEmpty(file), line);
    const i32 answer = ShowMessageBox(
        text, OrEmpty(message), plat::kMbRetryCancel | plat::kMbIconStop | plat::kMbTaskModal);
    // Retry leaves before the callback and the log file are reached: the report is counted but not
    // written.
    if (answer == plat::kIdRetry) {
      gBreak.load()();
      return;
    }
  }
  std::snprintf(header, sizeof header, "FATAL:   %s @ %d\r\n", OrEmpty(file), line);
  if (callback) callback(header, OrEmpty(message));
  Append(header, message);
  if (!throwOnFatal) {
    ShowSummary();
    ending = true;
    std::exit(1);
  }
  AssertException error;
  // The exception carries its own copies, cut to 199 characters and a terminator, since file and
  // message may not outlive the unwinding.
  CopyTruncated(error.file, sizeof error.file, file);
  error.line = static_cast<u32>(line);
  CopyTruncated(error.message, sizeof error.message, message);
  throw error;
}

void AssertLog::ShowSummary() {
  const u32 m = messages.load();
  const u32 w = warnings.load();
  const u32 f = fatals.load();
  if (w == 0 && f == 0) return;
  char text[512];
  std::snprintf(text, sizeof text, "%u\tMessage%s\n%u\tWarning%s\n%u\tFatal\nLogged in %s", m,
                m == 1 ? "" : "s", w, w == 1 ? "" : "s", f, path);
  ShowMessageBox(
      text, "Assertions Logged",
      plat::kMbOk | plat::kMbIconInformation | plat::kMbTaskModal | plat::kMbSetForeground);
}
