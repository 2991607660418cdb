/*
 * Keeps a RIFF wave as one byte image, header included, and searches it for the wanted chunk at
 * each request. LoadFromStream fills the image after checking the RIFF tag and size; the WAVE tag
 * is checked later, in FindChunk. The format and data getters rest on FindChunk and return 0 when
 * it finds nothing, as with an empty image.
 */
#include "app/resources/Wave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/Stream.h"

namespace {

// Tags are compared as little-endian words, so the first letter is the lowest byte: 0x57 is W.
constexpr u32 kTagWave = 0x45564157;  // "WAVE"
constexpr u32 kTagFmt = 0x20746D66;   // "fmt "
constexpr u32 kTagData = 0x61746164;  // "data"

u32 ReadLe32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void WriteLe32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

bool CWave::LoadFromStream(StreamIO* stream, u32 available) {
  // Done before the checks, so a failed load leaves the wave empty, not with its old sound.
  Free();
  if (!stream) return false;
  u32 tag = 0;
  if (!stream->ReadU32(&tag) || tag != kTagRiff) return false;
  u32 bodySize = 0;
  if (!stream->ReadU32(&bodySize)) return false;
  // The size word comes from the file: it must fit what the stream holds after it, and
  // a wave never needs more than the cap.
  u32 cap = kMaxImageSize - 8;
  if (available != kNoLimit) {
    if (available < 8) return false;
    cap = std::min(cap, available - 8);
  }
  if (bodySize > cap) return false;
  // The first 8 bytes, already taken from the stream, are written back so that file offsets hold
  // in the image.
  image_.resize(static_cast<size_t>(bodySize) + 8);
  WriteLe32(image_.data(), tag);
  WriteLe32(image_.data() + 4, bodySize);
  if (bodySize && !stream->Read(bodySize, image_.data() + 8)) {
    Free();
    return false;
  }
  return true;
}

std::string CWave::MakeFileName(const char* folder, u32 number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", number);
  return std::string(folder ? folder : "") + digits + ".wav";
}

// Writes offset and size only when the chunk is found.
bool CWave::FindChunk(u32 id, u32* offset, u32* size) const {
  if (image_.size() < 12 || ReadLe32(image_.data()) != kTagRiff) return false;
  if (ReadLe32(image_.data() + 8) != kTagWave) return false;
  const u64 end = std::min<u64>(image_.size(), 8ull + ReadLe32(image_.data() + 4));
  // 64 bits wide, so a huge chunk size cannot wrap the position back into the image.
  u64 at = 12;
  while (at + 8 <= end) {
    const u32 chunkId = ReadLe32(image_.data() + at);
    const u64 chunkSize = ReadLe32(image_.data() + at + 4);
    const u64 body = at + 8;
    if (chunkId == id) {
      *offset = static_cast<u32>(body);
      *size = static_cast<u32>(std::min<u64>(chunkSize, end - body));
      return true;
    }
    // Chunks start on even offsets: a size of 5 advances by 6.
    at = body + chunkSize + (chunkSize & 1);
  }
  return false;
}

int CWave::GetFormat(WaveFormat* out) const {
  u32 offset = 0, size = 0;
  if (!out || !FindChunk(kTagFmt, &offset, &size)) return 0;
  // A format chunk shorter than the structure leaves the remaining fields zero; a longer one is
  // cut.
  std::memset(out, 0, sizeof *out);
  std::memcpy(out, image_.data() + offset, std::min<u32>(size, sizeof *out));
  return 1;
}

u32 CWave::GetDataSize() const {
  u32 offset = 0, size = 0;
  return FindChunk(kTagData, &offset, &size) ? size : 0;
}

u32 CWave::GetData(void* buffer, u32 maximum) const {
  u32 offset = 0, size = 0;
  if (!buffer || !FindChunk(kTagData, &offset, &size)) return 0;
  const u32 count = std::min(size, maximum);
  std::memcpy(buffer, image_.data() + offset, count);
  return count;
}

u32 CWave::GetData(std::vector<u8>* out) const {
  u32 offset = 0, size = 0;
  if (!out || !FindChunk(kTagData, &offset, &size)) return 0;
  out->assign(image_.begin() + offset, image_.begin() + offset + size);
  return size;
}

// Returns the full data size, not the bytes copied. With 100 bytes and counts of 60 and 60, first
// gets 60 and second the remaining 40; a null first still skips its share.
u32 CWave::CopyDataInTwo(void* first, void* second, u32 firstCount, u32 secondCount) const {
  u32 offset = 0, size = 0;
  if (!FindChunk(kTagData, &offset, &size)) return 0;
  const u32 a = std::min(firstCount, size);
  if (first) std::memcpy(first, image_.data() + offset, a);
  const u32 b = std::min(secondCount, size - a);
  if (second) std::memcpy(second, image_.data() + offset + a, b);
  return size;
}

int CWave::Free() {
  if (image_.empty()) return 0;
  // Swapping with an empty vector gives up the memory, which clear() would keep.
  std::vector<u8>().swap(image_);
  return 1;
}
