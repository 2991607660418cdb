// The generated lesson clips, read by the program's clip reader and, independently, by
// ffprobe: the frame count, size, colours and sound agree, and frames are the drawn ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/video/AviClip.h"
#include "testsupport/ScratchFolder.h"
#include "tools/datagen/LessonFrames.h"

namespace datagen::lessons {
namespace {

// Nothing in these tests makes the clips, so they must already have been generated under
// KESTRO_BINARY_DIR.
std::string ClipPath(int video) {
  return std::string(KESTRO_BINARY_DIR) + "/data/train/" + ClipFileName(video);
}

std::unique_ptr<plat::video::AviClip> ReadClip(int video) {
  std::vector<uint8_t> bytes = testsupport::HostFiles::ReadHostBytes(ClipPath(video));
  return plat::video::AviClip::FromBytes(std::move(bytes));
}

// Runs the command through the shell and returns its standard output alone. The exit status is
// dropped, so callers notice a failed tool by comparing the text or its size.
std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  // Appending by count keeps zero bytes, which the raw picture from ffmpeg may contain.
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(LessonClipsTest, EveryLessonHasItsClipAndFfprobeReadsTheSame) {
  constexpr const char* kProbe = "/usr/bin/ffprobe";
  const bool probe = access(kProbe, X_OK) == 0;
  size_t total = 0;
  for (int video : kLessonVideos) {
    SCOPED_TRACE(ClipFileName(video));
    auto clip = ReadClip(video);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Width(), kWidth);
    EXPECT_EQ(clip->Height(), kHeight);
    EXPECT_EQ(clip->FrameCount(), kFrames);
    EXPECT_EQ(clip->Compression(), plat::video::kClipRle8);
    EXPECT_EQ(clip->LengthMs(), kSeconds * 1000u);
    // EXPECT_EQ takes its arguments by reference, and a reference cannot bind to a packed field.
    const uint32_t rate = clip->AudioFormat().nSamplesPerSec;  // a packed field: copied
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(clip->Audio(), LessonSound(video));
    total += testsupport::HostFiles::ReadHostBytes(ClipPath(video)).size();
    if (!probe) continue;
    // With -count_frames ffprobe decodes the streams and counts what it read, so the check doesn't
    // rest on the count in the file's header.
    const std::string seen =
        RunTool(std::string(kProbe) +
                " -v error -count_frames -show_entries "
                "stream=codec_type,codec_name,width,height,nb_read_frames,sample_rate,channels,"
                "pix_fmt:stream_tags= -of compact=p=0 '" +
                ClipPath(video) + "'");
    // The whole text is compared, so an extra stream fails as well. The fields come in ffprobe's
    // own order, not the order asked for.
    EXPECT_EQ(seen,
              "codec_name=msrle|codec_type=video|width=320|height=240|pix_fmt=pal8|"
              "nb_read_frames=60\n"
              "codec_name=pcm_u8|codec_type=audio|sample_rate=22050|channels=1|"
              "nb_read_frames=60\n");
  }
  if (!probe) GTEST_SKIP() << kProbe << " is not installed (Debian package ffmpeg)";
  EXPECT_LT(total, 8u << 20) << "the set stays a few megabytes";
}

TEST(LessonClipsTest, FramesDecodeToTheDrawnPicturesAndFfmpegAgrees) {
  const int video = 3;  // the first of the training sequence
  auto clip = ReadClip(video);
  ASSERT_TRUE(clip);
  // The list skips frames, so DecodeFrame must give the right picture for 35 straight after 10,
  // without being asked for those between.
  for (int frame : {0, 9, 10, 35, kFrames - 1}) {
    const std::vector<uint8_t> drawn = LessonFrame(video, frame);
    const uint8_t* decoded = clip->DecodeFrame(frame);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(0, std::memcmp(decoded, drawn.data(), drawn.size())) << frame;
  }
  // ffmpeg's own decoder gives the same colours for a frame in the middle of the turn.
  constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
  if (access(kFfmpeg, X_OK) != 0) GTEST_SKIP() << kFfmpeg << " is not installed";
  // The backslash stops ffmpeg from taking the comma as the end of the filter. Its n counts from
  // zero, as LessonFrame does here.
  const std::string raw =
      RunTool(std::string(kFfmpeg) + " -v error -i '" + ClipPath(video) +
              "' -vf \"select=eq(n\\,35)\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  // For 320 x 240 this is 230,400 bytes. The loop below indexes raw by pixel, so a short output
  // must stop the test here.
  ASSERT_EQ(raw.size(), size_t{kWidth} * kHeight * 3);
  const std::vector<uint8_t> drawn = LessonFrame(video, 35);
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const plat::video::ClipColor c = clip->Palette()[drawn[i]];
    // Where char is signed, a colour value of 200 would read as -56 and never match, hence the
    // casts.
    differing += static_cast<uint8_t>(raw[i * 3]) != c.red ||
                 static_cast<uint8_t>(raw[i * 3 + 1]) != c.green ||
                 static_cast<uint8_t>(raw[i * 3 + 2]) != c.blue;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace datagen::lessons
