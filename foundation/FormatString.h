// printf-style formatting into one buffer for debug lines and diagnostics. The result
// stays valid until the next call on the same thread; text past 255 characters is cut.
#pragma once

#include <cstdarg>

constexpr int kFormatStringSize = 256;

const char* FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* FormatStringV(const char* format, va_list args);
