// Host-file plumbing of the data tools: the graphics writers write into a growing memory
// stream, which is then stored at a native path; files are read whole into memory and handed
// to the loaders through a memory stream.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/MemStream.h"
#include "foundation/Stream.h"
#include "graphics/GFXPalette.h"

namespace datagen {

// A write stream that grows as it is written.
class VectorWStream : public StreamIO {
 public:
  i32 GetPosition() override { return static_cast<i32>(cursor); }
  bool SetPosition(i32 pos) override {
    if (status == kStreamEnd) status = kStreamOk;
    if (status != kStreamOk) return false;
    if (pos < 0 || static_cast<size_t>(pos) > bytes.size()) {
      status = kStreamOsFailure;
      return false;
    }
    cursor = static_cast<size_t>(pos);
    return true;
  }
  u32 HasCapability(u32 n) override {
    if (n == kStreamCapKind) return kStreamKindMemRW;
    return (n == kStreamCapWrite || n == kStreamCapSeek) ? 1 : 0;
  }
  bool Write(u32 count, const void* buffer) override {
    if (status != kStreamOk) return false;
    if (cursor + count > bytes.size()) bytes.resize(cursor + count);
    if (count) std::memcpy(bytes.data() + cursor, buffer, count);
    cursor += count;
    return true;
  }
  bool Read(u32, void*) override {
    status = kStreamBadArgument;
    return false;
  }
  std::vector<u8> bytes;

 private:
  size_t cursor = 0;
};

inline bool WriteHostFile(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline bool ReadHostFile(const std::string& path, std::vector<u8>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && bytes->size() < 0x7FFFFFFF;
}

// Runs a graphics writer into memory and stores the result.
template <typename WriteFn>
bool SaveHostFile(const std::string& path, WriteFn&& write) {
  VectorWStream stream;
  return write(stream) && WriteHostFile(path, stream.bytes);
}

inline bool SavePaletteFile(const GFXPalette& palette, const std::string& path, u32 flags) {
  return SaveHostFile(path,
                      [&](StreamIO& s) { return GFXPalette::SaveStream(&palette, s, flags); });
}

}  // namespace datagen
