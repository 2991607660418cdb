// Helpers of the graphics tests: byte buffers written and read through memory streams.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/MemStream.h"
#include "foundation/Types.h"

namespace gfxtest {

// Runs a writer into a large scratch buffer and returns the bytes it wrote.
template <typename WriteFn>
std::vector<u8> WriteToBytes(WriteFn&& write, bool* ok = nullptr, u32 capacity = 4u << 20) {
  std::vector<u8> buffer(capacity);
  MemRWStream stream(capacity, buffer.data());
  const bool result = write(stream);
  if (ok) *ok = result;
  buffer.resize(static_cast<size_t>(stream.GetPosition()));
  return buffer;
}

// Little-endian byte builder for hand-made files.
struct Bytes {
  std::vector<u8> data;
  Bytes& U8(u32 v) {
    data.push_back(static_cast<u8>(v));
    return *this;
  }
  Bytes& U16(u32 v) { return U8(v).U8(v >> 8); }
  Bytes& U32(u32 v) { return U16(v).U16(v >> 16); }
  Bytes& Tag(const char* t) {
    for (int i = 0; i < 4; ++i) U8(static_cast<u8>(t[i]));
    return *this;
  }
  Bytes& Fill(size_t n, u8 v) {
    data.insert(data.end(), n, v);
    return *this;
  }
  Bytes& Append(const std::vector<u8>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& Chunk(const char* tag, const Bytes& body) { return Tag(tag).U32(static_cast<u32>(body.data.size())).Append(body.data); }
  size_t Size() const { return data.size(); }
};

// A read stream over a copy of the bytes; the copy has no slack, so an overrun shows in ASan.
struct ReadStream {
  explicit ReadStream(const std::vector<u8>& bytes) : copy(new u8[bytes.size() ? bytes.size() : 1]) {
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    stream.Attach(static_cast<u32>(bytes.size()), copy);
  }
  ~ReadStream() { delete[] copy; }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  u8* copy;
  MemRWStream stream;
};

}  // namespace gfxtest
