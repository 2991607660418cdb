// Fixtures of the 3D library's tests: growable memory streams (with and without seeking),
// chunk builders, 8-bit images and a scratch data folder.
#pragma once

#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine3d/ClassItem.h"
#include "foundation/Stream.h"
#include "foundation/Types.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "platform/kernel/Paths.h"

namespace e3dtest {

// A read-write memory stream that grows as it is written; seeking can be switched off.
class ByteStream : public StreamIO {
 public:
  ByteStream() = default;
  explicit ByteStream(std::vector<u8> data) : bytes(std::move(data)) {}

  i32 GetPosition() override { return static_cast<i32>(cursor); }
  bool SetPosition(i32 pos) override {
    if (!seekable) return false;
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
    if (n == kStreamCapSeek) return seekable ? 1 : 0;
    return (n == kStreamCapRead || n == kStreamCapWrite) ? 1 : 0;
  }
  bool Write(u32 count, const void* buffer) override {
    if (status != kStreamOk) return false;
    if (cursor + count > bytes.size()) bytes.resize(cursor + count);
    if (count) std::memcpy(bytes.data() + cursor, buffer, count);
    cursor += count;
    return true;
  }
  bool Read(u32 count, void* buffer) override {
    if (status != kStreamOk) return false;
    const size_t room = bytes.size() - cursor;
    if (count > room) {
      if (room) std::memcpy(buffer, bytes.data() + cursor, room);
      cursor = bytes.size();
      status = kStreamEnd;
      return false;
    }
    if (count) std::memcpy(buffer, bytes.data() + cursor, count);
    cursor += count;
    return true;
  }
  void Rewind() {
    cursor = 0;
    status = kStreamOk;
  }

  std::vector<u8> bytes;
  size_t cursor = 0;
  bool seekable = true;
};

// Little-endian payload builder for hand-made chunks.
struct Bytes {
  std::vector<u8> data;
  Bytes& U32(u32 v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  Bytes& I32(i32 v) { return U32(static_cast<u32>(v)); }
  Bytes& F32(f32 v) {
    u32 u;
    std::memcpy(&u, &v, 4);
    return U32(u);
  }
  Bytes& Raw(const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
  Bytes& Str(const std::string& s) { return Raw(s.data(), s.size()); }
  Bytes& Append(const Bytes& other) { return Raw(other.data.data(), other.data.size()); }
  // A whole engine chunk around a payload: header, payload and pad.
  static Bytes Chunk(u32 tag, const Bytes& payload) {
    Bytes b;
    b.U32(tag).U32(static_cast<u32>(payload.data.size())).Append(payload);
    if (payload.data.size() & 1) b.data.push_back(0);
    return b;
  }
  // A chunk whose header claims size whatever the payload holds.
  static Bytes ChunkClaiming(u32 tag, u32 size, const Bytes& payload) {
    Bytes b;
    b.U32(tag).U32(size).Append(payload);
    return b;
  }
};

inline std::vector<u8> SaveToBytes(const ClassItem* object, u32 version = 0) {
  ByteStream s;
  EXPECT_TRUE(ClassItem::Save(object, s, version));
  return s.bytes;
}

inline std::unique_ptr<ClassItem> LoadFromBytes(const std::vector<u8>& bytes, u32 version = 0) {
  ByteStream s(bytes);
  return ClassItem::Load(s, version);
}

// A new 8-bit bitmap whose pixel at (x, y) is (x + 3 y) & 255.
inline GFXBitmap* MakePatternBitmap(i32 width, i32 height) {
  GFXBitmap* b = GFXBitmap::Create(width, height, 8);
  for (i32 y = 0; y < height; ++y) {
    for (i32 x = 0; x < width; ++x) *b->GetAddress(x, y) = static_cast<u8>((x + 3 * y) & 255);
  }
  return b;
}

// Bytes of a bitmap file in the given form (0: "PBMP", kBitmapSaveWindows: a Windows bitmap).
inline std::vector<u8> BitmapFileBytes(const GFXBitmap* bitmap, u32 flags) {
  ByteStream s;
  EXPECT_TRUE(GFXBitmap::SaveStream(bitmap, s, flags));
  return s.bytes;
}

struct VolumeFile {
  std::string name;
  std::vector<u8> bytes;
  u32 compression = kVolumeStored;
};

// Writes a volume archive holding the files.
inline bool WriteVolume(const std::string& path, const std::vector<VolumeFile>& files) {
  VolumeRWStream w;
  if (!w.Create(path.c_str(), static_cast<u32>(files.size() + 4), 4096)) return false;
  for (const VolumeFile& f : files) {
    if (!w.AddByName(f.name.c_str(), f.compression, static_cast<u32>(f.bytes.size()))) return false;
    if (!f.bytes.empty() && !w.Write(static_cast<u32>(f.bytes.size()), f.bytes.data()))
      return false;
    if (!w.CloseEntry()) return false;
  }
  return w.CloseVolume();
}

inline std::vector<u8> ToBytes(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// Everything a stream serves from its position to its end.
inline std::string ReadRest(StreamIO& stream) {
  std::string out;
  char c;
  while (stream.Read(1, &c)) out.push_back(c);
  return out;
}

// A scratch test whose current directory is its work folder, outside the program and user
// folders, so relative names there are used as they stand.
class DataFolderTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override { UseFolders("program", "user", "work"); }
};

}  // namespace e3dtest
