// The assertion log: messages, warnings and fatal reports appended to "assert.log" in the
// directory that was current at start-up, with a summary box at exit when anything worse
// than a message was logged.
//
// There is no window system under the foundation, so its message boxes go through a
// replaceable handler. The default writes the box as a debug line and answers as a user
// who is not there would: OK, and Cancel for a fatal report (log it and end).
#pragma once

#include <atomic>
#include <mutex>

#include "foundation/Types.h"
#include "platform/window/Messages.h"  // the message-box styles and answers

using AssertMessageBoxFn = i32 (*)(const char* text, const char* caption, u32 style);
using AssertBreakFn = void (*)();
using AssertCallbackFn = void (*)(const char* header, const char* message);

// Report kinds; every other value is fatal.
constexpr u32 kAssertMessage = 1;
constexpr u32 kAssertWarning = 2;
constexpr u32 kAssertFatal = 3;

// Flag bits.
constexpr u32 kAssertNoLogFile = 0x1u;  // no file, and messages and warnings are dropped
constexpr u32 kAssertNoFatalBox = 0x2u;
constexpr u32 kAssertDropWarnings = 0x4u;
constexpr u32 kAssertDropMessages = 0x8u;

// Thrown for a fatal report instead of ending the process when throwOnFatal is set.
struct AssertException {
  char file[200];
  u32 line;
  char message[200];
};

class AssertLog {
 public:
  static constexpr u32 kPathSize = 255;
  // The directory must leave room for the file name, as the system's buffer did.
  static constexpr u32 kDirectoryRoom = 241;

  AssertLog();
  ~AssertLog();
  AssertLog(const AssertLog&) = delete;
  AssertLog& operator=(const AssertLog&) = delete;

  void SetFlags(u32 value) { flags = value; }
  void SetCallback(AssertCallbackFn fn) { callback = fn; }
  void SetThrowOnFatal(bool on) { throwOnFatal = on ? 1 : 0; }

  void Report(u32 kind, const char* file, i32 line, const char* message);
  // Appends one entry (header may be null) to the log file unless kAssertNoLogFile is set.
  void Append(const char* header, const char* message);
  // The "Assertions Logged" box, when any warning or fatal report was counted.
  void ShowSummary();

  const char* GetPath() const { return path; }
  u32 GetMessages() const { return messages.load(); }
  u32 GetWarnings() const { return warnings.load(); }
  u32 GetFatals() const { return fatals.load(); }

  // Null restores the default handler.
  static void SetMessageBoxHandler(AssertMessageBoxFn fn);
  static i32 ShowMessageBox(const char* text, const char* caption, u32 style);
  // What Retry of a fatal box does; the default stops in the debugger.
  static void SetBreakHandler(AssertBreakFn fn);

  const char* const separator =
      "========================================================================\r\n";

 private:
  AssertCallbackFn callback = nullptr;
  u32 flags = 0;
  u8 firstWrite = 1;
  char path[kPathSize] = {};
  u32 separatorLength;
  std::atomic<u32> messages{0};
  std::atomic<u32> warnings{0};
  std::atomic<u32> fatals{0};
  u8 throwOnFatal = 0;
  bool ending = false;
  std::mutex fileLock;
};

// The program's one log, constructed before the entry point.
extern AssertLog gAssertLog;
