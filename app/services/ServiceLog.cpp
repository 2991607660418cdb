/*
 * Formats each noted call or step into text, appends it to one process-wide list and prints it as
 * a debug line. NoteCall and NoteStep share Note and differ in the debug prefix alone, which the
 * list does not hold, so WasCalled matches the bare text.
 */
#include "app/services/ServiceLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/kernel/System.h"

namespace svc {

namespace {
// The log outlives every static: the world's destructor, run at exit, still notes its steps.
std::vector<std::string>& Calls() {
  static auto* calls = new std::vector<std::string>;
  return *calls;
}
constexpr size_t kMaxNotes = 4096;

__attribute__((format(printf, 2, 0))) void Note(const char* debugPrefix, const char* format,
                                                va_list args) {
  char text[256];
  // Cuts the text at 255 characters and the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  std::vector<std::string>& calls = Calls();
  // At 4096 notes the oldest goes first, so the list holds the latest ones.
  if (calls.size() >= kMaxNotes) calls.erase(calls.begin());
  calls.emplace_back(text);
  plat::DebugPrintf("%s%s\n", debugPrefix, text);
}

}  // namespace

void NoteCall(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Note("(not in this build) ", format, args);
  va_end(args);
}

void NoteStep(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Note("", format, args);
  va_end(args);
}

// This is the live list, not a copy: a later note can invalidate iterators into it.
const std::vector<std::string>& NotedCalls() { return Calls(); }

void ClearNotedCalls() { Calls().clear(); }

bool WasCalled(const std::string& prefix) {
  for (const std::string& call : Calls()) {
    if (call.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace svc
