// Feeds one input to the help viewer's topic reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/help/Help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<plat::help::Topic> topics;
  if (!plat::help::ParseTopics(data, size, &topics)) {
    // A refused input must leave the list empty, so that a caller cannot pick up topics read
    // before the reader met the bad part.
    if (!topics.empty()) __builtin_trap();
    return 0;
  }
  volatile size_t sum = 0;
  for (const plat::help::Topic& t : topics) sum = sum + t.title.size() + t.text.size();
  return 0;
}
