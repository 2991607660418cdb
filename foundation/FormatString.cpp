#include "foundation/FormatString.h"

#include <cstdio>

namespace {
// One buffer per thread: the volume reader's worker formats its own debug lines.
thread_local char tBuffer[kFormatStringSize];
}  // namespace

const char* FormatStringV(const char* format, va_list args) {
  if (!format) {
    tBuffer[0] = '\0';
    return tBuffer;
  }
  if (std::vsnprintf(tBuffer, sizeof tBuffer, format, args) < 0) tBuffer[0] = '\0';
  return tBuffer;
}

const char* FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* result = FormatStringV(format, args);
  va_end(args);
  return result;
}
