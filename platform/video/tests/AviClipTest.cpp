/*
 * Proves the clip reader against clips made in memory: WriteClip turns a ClipWriterInput into file
 * bytes, and AviClip::FromBytes must give the same picture, palette and sound back, or refuse
 * bytes that have been damaged. SampleInput supplies the material for both tests, and Find and
 * Put32 aim the damage at a field by its chunk tag. The damage test first opens the untouched
 * bytes, so a refusal can be put down to the damage alone.
 */
#include "platform/video/AviClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace plat::video {
namespace {

// A small moving picture: a bar that moves across a still background, so run-length
// frames skip most of each row.
ClipWriterInput SampleInput(bool runLength, bool audio, bool index) {
  ClipWriterInput in;
  in.width = 37;  // not a multiple of four: rows of raw frames are padded
  in.height = 21;
  in.microSecondsPerFrame = 100000;
  in.runLength = runLength;
  for (int i = 0; i < 256; ++i) in.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  for (int f = 0; f < 6; ++f) {
    std::vector<uint8_t> px(static_cast<size_t>(in.width) * in.height);
    // The bar covers columns f * 5 to f * 5 + 3, so it ends at column 28 in frame 5, inside the
    // 37. The background peaks at 36 * 3 + 20 = 128 and so cannot be mistaken for the bar's 200.
    for (int y = 0; y < in.height; ++y)
      for (int x = 0; x < in.width; ++x)
        px[y * in.width + x] = (x >= f * 5 && x < f * 5 + 4) ? 200 : uint8_t(x * 3 + y);
    in.frames.push_back(px);
  }
  in.withIndex = index;
  if (audio) {
    in.withAudio = true;
    in.audioFormat = {kWaveFormatPcm, 1, 22050, 22050 * 2, 2, 16, 0};
    // 44100 bytes a second for six tenths of a second is 26460 bytes, as long as six frames of 100
    // ms.
    in.audio.resize(22050 * 2 * 6 / 10);
    for (size_t i = 0; i < in.audio.size(); ++i) in.audio[i] = uint8_t(i * 7);
  }
  return in;
}

TEST(AviClipTest, WrittenClipsReadBackExactly) {
  for (bool runLength : {true, false}) {
    for (bool audio : {true, false}) {
      for (bool index : {true, false}) {
        const ClipWriterInput in = SampleInput(runLength, audio, index);
        auto clip = AviClip::FromBytes(WriteClip(in));
        ASSERT_TRUE(clip) << runLength << audio << index;
        EXPECT_EQ(clip->Width(), in.width);
        EXPECT_EQ(clip->Height(), in.height);
        EXPECT_EQ(clip->FrameCount(), 6);
        EXPECT_EQ(clip->LengthMs(), 600u);
        EXPECT_EQ(clip->Palette()[17].red, 17);
        EXPECT_EQ(clip->Palette()[17].green, 238);
        EXPECT_EQ(clip->HasAudio(), audio);
        // Without sound in.audio is empty, so the clip must then answer an empty buffer.
        EXPECT_EQ(clip->Audio(), in.audio);
        // Out of order: an earlier frame decodes again from the first.
        for (int f : {5, 2, 3, 0, 4, 1}) {
          const uint8_t* px = clip->DecodeFrame(f);
          ASSERT_NE(px, nullptr);
          // The decoded rows are packed without padding: 37 * 21 = 777 bytes, top row first as in
          // the input.
          EXPECT_EQ(0, std::memcmp(px, in.frames[f].data(), in.frames[f].size())) << f;
        }
        EXPECT_EQ(clip->DecodeFrame(6), nullptr);
      }
    }
  }
}

// Scans byte by byte rather than by chunk, and the first match wins. A missing tag marks the test
// as failed but still answers 0, so the caller goes on.
uint32_t Find(const std::vector<uint8_t>& b, const char* tag, size_t from = 0) {
  for (size_t i = from; i + 4 <= b.size(); ++i)
    if (std::memcmp(&b[i], tag, 4) == 0) return static_cast<uint32_t>(i);
  ADD_FAILURE() << "no " << tag;
  return 0;
}
void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(AviClipTest, DamagedClipsFailToOpen) {
  const std::vector<uint8_t> good = WriteClip(SampleInput(true, true, true));
  ASSERT_TRUE(AviClip::FromBytes(good));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // A chunk's size stands 4 bytes after its tag and its body 8 bytes after, so "+ 8 + 16" means
  // byte 16 of the body.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"not RIFF", [](auto& b) { b[0] = 'X'; }},
      {"RIFF size past the end", [](auto& b) { Put32(b, 4, static_cast<uint32_t>(b.size())); }},
      {"chunk size past the end", [](auto& b) { Put32(b, Find(b, "strf") + 4, 0x7FFFFFF0u); }},
      {"truncated file", [](auto& b) { b.resize(b.size() / 2); }},
      {"frame count that lies", [](auto& b) { Put32(b, Find(b, "avih") + 8 + 16, 7); }},
      {"stream length that lies", [](auto& b) { Put32(b, Find(b, "strh") + 8 + 32, 5); }},
      {"index outside the file", [](auto& b) { Put32(b, Find(b, "idx1") + 8 + 8, 0x10000000u); }},
      {"index size mismatch", [](auto& b) { Put32(b, Find(b, "idx1") + 8 + 12, 0xFFFFu); }},
      {"70000 by 70000",
       [](auto& b) {
         // Both headers get the same size, so they still agree with each other. 70000 * 70000 is
         // 4,900,000,000, more than 32 bits can hold.
         Put32(b, Find(b, "avih") + 8 + 32, 70000);
         Put32(b, Find(b, "avih") + 8 + 36, 70000);
         Put32(b, Find(b, "strf") + 8 + 4, 70000);
         Put32(b, Find(b, "strf") + 8 + 8, 70000);
       }},
      {"unknown compression", [](auto& b) { Put32(b, Find(b, "strf") + 8 + 16, 0x34363248); }},
      {"not 8-bit", [](auto& b) { b[Find(b, "strf") + 8 + 14] = 24; }},
      {"no video stream", [](auto& b) { std::memcpy(&b[Find(b, "vids")], "txts", 4); }},
      {"sound not PCM", [](auto& b) { b[Find(b, "auds") + 56 + 8 + 0] = 2; }},
      {"sound rate", [](auto& b) { Put32(b, Find(b, "auds") + 56 + 8 + 4, 8000); }},
      {"truncated run",
       [](auto& b) {
         // The first frame's chunk loses its last byte, which becomes the chunk's padding:
         // its closing code is cut in half.
         const uint32_t chunk = Find(b, "00dc", Find(b, "movi"));
         // Reads the low two bytes of the size only, which is enough for a chunk below 65536
         // bytes.
         const uint32_t size = b[chunk + 4] | b[chunk + 5] << 8;
         Put32(b, chunk + 4, size - 1);
         // The index entry shrinks with the chunk, so the two do not contradict each other and the
         // cut data itself must be noticed.
         Put32(b, Find(b, "idx1") + 8 + 12, size - 1);
       }},
      {"run past the row",
       [](auto& b) {
         const uint32_t chunk = Find(b, "00dc", Find(b, "movi"));
         // The first byte of run-length data becomes a run of 200 pixels, in a row of 37.
         b[chunk + 8] = 200;
       }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one damage from hiding another.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_FALSE(AviClip::FromBytes(bytes)) << c.name;
  }
}

TEST(AviClipTest, MissingFileFailsToOpen) {
  EXPECT_FALSE(AviClip::Open("no such folder\\f01.avi"));
}

}  // namespace
}  // namespace plat::video
