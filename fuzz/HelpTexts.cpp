// Feeds one input to context help's text reader and looks every record's key up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/ContextHelp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ContextHelp help;
  if (!help.UseTexts(std::vector<uint8_t>(data, data + size))) return 0;
  uint32_t count = 0;
  std::memcpy(&count, data, 4);
  volatile size_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key = 0;
    std::memcpy(&key, data + 4 + 12 * i, 4);
    int32_t topic = 0;
    sum = sum + std::strlen(help.Lookup(key, &topic));
  }
  return 0;
}
