// The video clips the program plays: one strict subset of RIFF AVI. One video stream of
// 8-bit palettised frames, uncompressed (rows bottom-up or top-down) or run-length coded
// (8-bit RLE, bottom-up, whose frames may skip over what the previous frame left), with its
// 256-colour table, at most 640 by 480;
// at most one PCM audio stream (8 or 16 bit, mono or stereo, 11025, 22050 or 44100 Hz).
// The index is used when present, else the movie list is walked. A clip outside the subset,
// or one whose sizes, counts or offsets do not fit the file, fails to open with a debug line.
// Opening decodes every frame once, so a clip that opens plays to its end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/DirectSound.h"

namespace plat::video {

constexpr int kMaxClipWidth = 640;
constexpr int kMaxClipHeight = 480;
constexpr uint32_t kClipRgb = 0;
constexpr uint32_t kClipRle8 = 1;
constexpr uint32_t kKeyFrameFlag = 0x10;

struct ClipColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};
using ClipPalette = std::array<ClipColor, 256>;

class AviClip {
 public:
  // Null when the file is missing or not a clip of the subset.
  static std::unique_ptr<AviClip> Open(const char* path);
  static std::unique_ptr<AviClip> FromBytes(std::vector<uint8_t> bytes);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  uint32_t MicroSecondsPerFrame() const { return microSecondsPerFrame_; }
  uint32_t Compression() const { return compression_; }
  const ClipPalette& Palette() const { return palette_; }
  bool HasAudio() const { return hasAudio_; }
  const WaveFormatEx& AudioFormat() const { return audioFormat_; }
  const std::vector<uint8_t>& Audio() const { return audio_; }
  // The whole clip's length in milliseconds.
  uint32_t LengthMs() const;

  // The frame's palette indices, top row first, Width() bytes a row. Frames are decoded in
  // order (a run-length frame builds on the one before), so asking for an earlier frame
  // starts again from the first.
  const uint8_t* DecodeFrame(int index);

 private:
  struct Span {
    uint32_t offset;
    uint32_t size;
  };
  AviClip() = default;
  bool Parse();
  bool ParseHeaders(uint32_t begin, uint32_t end);
  bool ParseStream(uint32_t begin, uint32_t end, int stream);
  bool ParseMovies(uint32_t begin, uint32_t end);
  bool ReadIndex(uint32_t begin, uint32_t end);
  bool Collect(uint32_t id, uint32_t offset, uint32_t size);
  bool DecodeInto(const Span& frame);
  bool DecodeRle(const uint8_t* data, uint32_t size);
  bool CheckAllFrames();

  std::vector<uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
  uint32_t microSecondsPerFrame_ = 0;
  uint32_t compression_ = 0;
  bool topDown_ = false;
  uint32_t declaredFrames_ = 0;
  int videoStream_ = -1;
  int audioStream_ = -1;
  int streams_ = 0;
  uint32_t moviesBegin_ = 0;
  uint32_t moviesEnd_ = 0;
  ClipPalette palette_{};
  bool hasAudio_ = false;
  WaveFormatEx audioFormat_{};
  std::vector<uint8_t> audio_;
  std::vector<Span> frames_;
  std::vector<uint8_t> picture_;
  int decoded_ = -1;
};

// Writes a clip of the subset: the generator's lesson clips and the tests' fixtures.
struct ClipWriterInput {
  int width = 0;
  int height = 0;
  uint32_t microSecondsPerFrame = 100000;
  bool runLength = true;
  ClipPalette palette{};
  // Each frame Width x Height indices, top row first.
  std::vector<std::vector<uint8_t>> frames;
  bool withAudio = false;
  WaveFormatEx audioFormat{};
  std::vector<uint8_t> audio;
  bool withIndex = true;
};
std::vector<uint8_t> WriteClip(const ClipWriterInput& input);

// 8-bit RLE of one frame against the one before (null: none, every pixel written).
std::vector<uint8_t> EncodeRle8(const uint8_t* frame, const uint8_t* previous, int width,
                                int height);

}  // namespace plat::video
