// One wave sound held whole in memory as its RIFF image, and the questions the sound code
// asks of it: the sample format, the size of the sample data and the samples themselves.
// The resource sets load one per sound or word clip; voices and the speech player read it.
//
// Every size in the image is checked against the image: the body size against what the
// stream holds, chunk sizes against the bytes that follow them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Types.h"

class StreamIO;

// The "fmt " chunk as the file stores it (18 bytes, little-endian).
#pragma pack(push, 1)
struct WaveFormat {
  u16 formatTag;
  u16 channels;
  u32 samplesPerSecond;
  u32 averageBytesPerSecond;
  u16 blockAlign;
  u16 bitsPerSample;
  u16 extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18, "the wave format record is 18 bytes");

class CWave {
 public:
  // No wave image is larger than this; a body size beyond it is a damaged file.
  static constexpr u32 kMaxImageSize = 64u << 20;
  static constexpr u32 kTagRiff = 0x46464952;  // "RIFF"
  static constexpr u32 kNoLimit = 0xFFFFFFFFu;

  CWave() = default;
  virtual ~CWave() { Free(); }
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;

  // Reads a RIFF image from the stream's position. available: the bytes the stream holds
  // from there, when known; a body size beyond it (or beyond the cap) is refused before
  // anything is allocated. False for a null stream, a first word that is not "RIFF", a
  // size that lies or a short read.
  bool LoadFromStream(StreamIO* stream, u32 available = kNoLimit);
  // The folder (nothing for null), the decimal number and ".wav".
  static std::string MakeFileName(const char* folder, u32 number);
  // 1 with the format copied; 0 when nothing is loaded or the image has no "fmt " chunk.
  // A chunk shorter than 18 bytes leaves the rest of the record zero.
  int GetFormat(WaveFormat* out) const;
  // Bytes of sample data: the "data" chunk's size, cut to the bytes present.
  u32 GetDataSize() const;
  // Copies at most maximum bytes of samples; the count copied.
  u32 GetData(void* buffer, u32 maximum) const;
  // The whole sample data into a new buffer; its size.
  u32 GetData(std::vector<u8>* out) const;
  // The first count of sample bytes into first and the following second count into
  // second (each only when non-null, both cut to the samples present); the data size.
  u32 CopyDataInTwo(void* first, void* second, u32 firstCount, u32 secondCount) const;
  // 1 when an image was released.
  int Free();
  bool IsLoaded() const { return !image_.empty(); }
  u32 GetImageSize() const { return static_cast<u32>(image_.size()); }

 private:
  // The body of the first chunk of that id inside the "WAVE" form; false when none.
  bool FindChunk(u32 id, u32* offset, u32* size) const;

  std::vector<u8> image_;
};
