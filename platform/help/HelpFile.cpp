// Reading and writing the help topic file.
#include <cstring>

#include "platform/help/Help.h"
#include "platform/kernel/System.h"

namespace plat::help {

namespace {
// Each byte is widened before its shift, so the sum is the same on any host: 01 02 00 00 reads as
// 0x0201.
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Put32At(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// A text from the offset to its NUL, or to the end of the file when it lacks one.
std::string TextAt(const uint8_t* data, size_t size, uint32_t offset) {
  // The offset must lie below size, which ParseTopics checks first; otherwise size - offset would
  // wrap.
  const auto* start = reinterpret_cast<const char*>(data + offset);
  return std::string(start, strnlen(start, size - offset));
}
}  // namespace

bool ParseTopics(const uint8_t* data, size_t size, std::vector<Topic>* topics) {
  topics->clear();
  if (!data || size < 4) {
    DebugPrintf("Help file too short (%zu bytes)\n", size);
    return false;
  }
  uint64_t count = Get32(data);
  // The count is held in 64 bits so the product cannot wrap: 0x40000000 records times 12 would be
  // 0 in 32 bits and pass.
  if (4 + 12 * count > size) {
    DebugPrintf("Help file: %llu topics do not fit in %zu bytes\n",
                static_cast<unsigned long long>(count), size);
    return false;
  }
  // Topics gather in a local list, so a bad record halfway leaves the caller's list empty, not
  // half filled.
  std::vector<Topic> read;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* r = data + 4 + 12 * i;
    uint32_t title = Get32(r + 4), text = Get32(r + 8);
    if (title >= size || text >= size) {
      DebugPrintf("Help file: topic %u points past the end\n", Get32(r));
      return false;
    }
    read.push_back(Topic{Get32(r), TextAt(data, size, title), TextAt(data, size, text)});
  }
  *topics = std::move(read);
  return true;
}

std::vector<uint8_t> WriteTopics(const std::vector<Topic>& topics) {
  // The records are reserved as zeros and patched while the texts are appended, since each offset
  // is the file's length at that moment. One topic titled "A" has its title at 16 and its text at
  // 18.
  std::vector<uint8_t> out(4 + 12 * topics.size(), 0);
  Put32At(&out, 0, static_cast<uint32_t>(topics.size()));
  for (size_t i = 0; i < topics.size(); ++i) {
    size_t at = 4 + 12 * i;
    Put32At(&out, at, topics[i].number);
    Put32At(&out, at + 4, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), topics[i].title.begin(), topics[i].title.end());
    out.push_back(0);
    Put32At(&out, at + 8, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), topics[i].text.begin(), topics[i].text.end());
    out.push_back(0);
  }
  return out;
}

}  // namespace plat::help
