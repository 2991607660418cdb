// The help viewer: the program's help topics in a window of their own over the program.
// Topics come from a help file of ours: a record count, then records of topic number,
// title offset and text offset (u32 each, little-endian, offsets from the file's start),
// then the NUL-terminated 8-bit texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace plat {

// The commands of WinHelp: a topic by number, close the viewer, an index or keyword search.
constexpr uint32_t kHelpContext = 0x0001;
constexpr uint32_t kHelpQuit = 0x0002;
constexpr uint32_t kHelpKey = 0x0101;

// Opens, changes or closes the viewer. HELP_CONTEXT shows the topic (the index when the
// file has no such topic), HELP_KEY the index (data is the keyword text; a keyword that
// starts a title shows that topic), HELP_QUIT closes. False when the file cannot be read.
bool WinHelp(Hwnd owner, const char* file, uint32_t command, uintptr_t data);

namespace help {

struct Topic {
  uint32_t number = 0;
  std::string title;
  std::string text;
};

// The topics of a help file's bytes; false with a debug line for a damaged file (a count
// whose records pass the end, an offset at or past it), and then nothing is kept.
bool ParseTopics(const uint8_t* data, size_t size, std::vector<Topic>* topics);
// The bytes of a help file written from topics, as the generator and the tests make them.
std::vector<uint8_t> WriteTopics(const std::vector<Topic>& topics);

// The open viewer, null when none; the topic it shows (-1 while the index is up).
Hwnd ViewerWindow();
int64_t ViewerTopic();

}  // namespace help
}  // namespace plat
