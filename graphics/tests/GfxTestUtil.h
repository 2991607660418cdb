// Helpers of the graphics tests: byte buffers written and read through memory streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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
  Bytes& Chunk(const char* tag, const Bytes& body) {
    return Tag(tag).U32(static_cast<u32>(body.data.size())).Append(body.data);
  }
  size_t Size() const { return data.size(); }
};

// A read stream over a copy of the bytes; the copy has no slack, so an overrun shows in ASan.
struct ReadStream {
  explicit ReadStream(const std::vector<u8>& bytes)
      : copy(new u8[bytes.size() ? bytes.size() : 1]) {
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    stream.Attach(static_cast<u32>(bytes.size()), copy);
  }
  ~ReadStream() { delete[] copy; }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;
  u8* copy;
  MemRWStream stream;
};

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           (std::string("kestro_gfx_") + (info ? info->name() : "test") + "_" +
            std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::filesystem::path path;
};

inline std::vector<u8> ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& name, const std::vector<u8>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline bool HaveProgram(const char* path) { return std::filesystem::exists(path); }

// Runs a shell command; true when it exits with 0.
inline bool RunCommand(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The Debian Python with PIL, and ImageMagick's convert (by path: the first on PATH may be
// another).
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";

inline bool HavePil() {
  return HaveProgram(kPython) && RunCommand(std::string(kPython) + " -c 'import PIL.Image'");
}

}  // namespace gfxtest
