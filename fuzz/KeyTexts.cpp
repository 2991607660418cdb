// Feeds one input to the key-text parser as a key-map line would reach it, and checks that
// whatever code it gives is written back as a text that reads as the same code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/input/KeyNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const uint32_t code = ParseKeyName(text.c_str());
  const std::string written = FormatKeyName(code);
  if (ParseKeyName(written.c_str()) != code) __builtin_trap();
  IsKeyCodeForm(text.c_str());
  return 0;
}
