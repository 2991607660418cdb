// Windows bitmaps made by independent programs load with the same pixels and colours, and the
// ones we write open in them the same. Skipped when a program is not installed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/tests/GfxTestUtil.h"

using gfxtest::kConvert;
using gfxtest::kPython;
using gfxtest::ReadFileBytes;
using gfxtest::ReadStream;
using gfxtest::RunCommand;
using gfxtest::TempFolder;
using gfxtest::WriteFileBytes;
using gfxtest::WriteToBytes;

namespace {

// An odd width makes the row padding count: 8-bit bitmap rows are padded to a multiple of four
// bytes, so 37 pixels take 40. Width and height differ, so swapping them shows as well.
constexpr i32 kW = 37;
constexpr i32 kH = 23;

// Bitmaps are released through GFXBitmap::Delete and not by a plain delete. unique_ptr does not
// call this for a null pointer, so a failed load needs no special care.
struct BitmapDeleter {
  void operator()(GFXBitmap* b) const { GFXBitmap::Delete(b, true); }
};
using BitmapPtr = std::unique_ptr<GFXBitmap, BitmapDeleter>;

// The Python scripts below repeat this formula and Channel's as text, so all copies must change
// together. Pixel (36, 22) is 252 + 286 = 538, which wraps to 26.
u8 PixelAt(i32 x, i32 y) { return static_cast<u8>((x * 7 + y * 13) % 256); }
// Channel k of entry i, with k 0, 1 and 2 for red, green and blue. Entry 2's green is 2 * 4 * 37 +
// 11 = 307, which wraps to 51.
u8 Channel(u32 i, u32 k) { return static_cast<u8>((i * (k + 3) * 37 + k * 11) & 0xFF); }

// The result is null when the loader returns null, so callers check it before use. The palette is
// asked for because the tests compare colours.
BitmapPtr LoadBytes(const std::vector<u8>& bytes) {
  ReadStream rs(bytes);
  return BitmapPtr(GFXBitmap::LoadStream(rs.stream, kBitmapLoadPalette, 0));
}

BitmapPtr MakeOurs() {
  BitmapPtr b(GFXBitmap::Create(kW, kH, 8));
  for (i32 y = 0; y < kH; ++y)
    for (i32 x = 0; x < kW; ++x) *b->GetAddress(x, y) = PixelAt(x, y);
  b->palette = new GFXPalette;
  // All 256 entries are filled, because the PIL check compares the whole palette of 768 values.
  for (u32 i = 0; i < 256; ++i)
    b->palette->entries[i] = {Channel(i, 0), Channel(i, 1), Channel(i, 2), 0};
  return b;
}

}  // namespace

TEST(ExternalImages, PilBitmapLoadsWithItsPixelsAndPalette) {
  if (!gfxtest::HavePil()) GTEST_SKIP() << "no PIL for " << kPython;
  TempFolder dir;
  const std::string script = dir.File("make.py"), out = dir.File("pil.bmp");
  // The data is listed row by row from the top, and the palette as red, green, blue for each entry
  // in turn. These are the orders putdata and putpalette take.
  std::string py =
      "import PIL.Image as I\n"
      "im = I.new('P', (" +
      std::to_string(kW) + ", " + std::to_string(kH) +
      "))\n"
      "im.putpalette([((i * (k + 3) * 37 + k * 11) & 255) for i in range(256) for k in range(3)])\n"
      "im.putdata([(x * 7 + y * 13) % 256 for y in range(" +
      std::to_string(kH) + ") for x in range(" + std::to_string(kW) +
      ")])\n"
      "im.save('" +
      out + "')\n";
  WriteFileBytes(script, std::vector<u8>(py.begin(), py.end()));
  ASSERT_TRUE(RunCommand(std::string(kPython) + " " + script));
  BitmapPtr b = LoadBytes(ReadFileBytes(out));
  ASSERT_TRUE(b);
  ASSERT_EQ(b->width, kW);
  ASSERT_EQ(b->height, kH);
  ASSERT_EQ(b->depth, 8);
  // ASSERT stops at the first wrong pixel and so avoids hundreds of messages when a whole row is
  // off.
  for (i32 y = 0; y < kH; ++y)
    for (i32 x = 0; x < kW; ++x) ASSERT_EQ(*b->GetAddress(x, y), PixelAt(x, y)) << x << "," << y;
  ASSERT_TRUE(b->palette);
  for (u32 i = 0; i < 256; ++i) {
    EXPECT_EQ(b->palette->entries[i].red, Channel(i, 0));
    EXPECT_EQ(b->palette->entries[i].green, Channel(i, 1));
    EXPECT_EQ(b->palette->entries[i].blue, Channel(i, 2));
  }
}

TEST(ExternalImages, OurBitmapOpensInPil) {
  if (!gfxtest::HavePil()) GTEST_SKIP() << "no PIL for " << kPython;
  TempFolder dir;
  BitmapPtr b = MakeOurs();
  const std::string file = dir.File("ours.bmp"), script = dir.File("check.py");
  // The file must be complete before the script runs, since Python opens it by name.
  WriteFileBytes(file, WriteToBytes([&](StreamIO& s) {
                   return GFXBitmap::SaveStream(b.get(), s, kBitmapSaveWindows);
                 }));
  // The checks are made in Python: a failed assert ends the script with a non-zero exit status, so
  // the command's result is the verdict.
  std::string py =
      "import PIL.Image as I, sys\n"
      "im = I.open('" +
      file +
      "')\n"
      "assert im.mode == 'P' and im.size == (" +
      std::to_string(kW) + ", " + std::to_string(kH) +
      "), (im.mode, im.size)\n"
      "px = list(im.getdata())\n"
      "want = [(x * 7 + y * 13) % 256 for y in range(" +
      std::to_string(kH) + ") for x in range(" + std::to_string(kW) +
      ")]\n"
      "assert px == want, 'pixels differ'\n"
      "pal = im.getpalette()[:768]\n"
      "assert pal == [((i * (k + 3) * 37 + k * 11) & 255) for i in range(256) for k in range(3)], "
      "'palette differs'\n";
  WriteFileBytes(script, std::vector<u8>(py.begin(), py.end()));
  EXPECT_TRUE(RunCommand(std::string(kPython) + " " + script));
}

// ImageMagick picks its own colour order, so the check is by colour: every pixel's palette
// colour must be the colour of the source image at that place.
TEST(ExternalImages, ImageMagickBitmapLoadsWithTheSameColours) {
  if (!gfxtest::HaveProgram(kConvert)) GTEST_SKIP() << "no " << kConvert;
  TempFolder dir;
  // The header is kept as its own string because its length is needed later to find the first
  // pixel in the source bytes.
  std::string ppm = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
  std::vector<u8> source(ppm.begin(), ppm.end());
  // The remainder by 200 keeps the image to at most 200 colours, so a 256-entry palette can hold
  // them all exactly and the comparison needs no tolerance. Pixel (36, 0) has value 252 and so
  // takes colour 52.
  for (i32 y = 0; y < kH; ++y)
    for (i32 x = 0; x < kW; ++x)
      for (u32 k = 0; k < 3; ++k) source.push_back(Channel(PixelAt(x, y) % 200, k));
  WriteFileBytes(dir.File("in.ppm"), source);
  // Its default codes the rows run-length; both forms must load.
  for (const char* compress : {"", " -compress None"}) {
    // Names the compression option in any failure, as both passes run the same checks and write
    // the same output file.
    SCOPED_TRACE(compress);
    // The BMP3 prefix asks for the version 3 Windows bitmap, and the Palette type for indexed
    // pixels.
    ASSERT_TRUE(RunCommand(std::string(kConvert) + " " + dir.File("in.ppm") + " -type Palette" +
                           compress + " BMP3:" + dir.File("im.bmp")));
    BitmapPtr b = LoadBytes(ReadFileBytes(dir.File("im.bmp")));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->width, kW);
    ASSERT_EQ(b->height, kH);
    ASSERT_TRUE(b->palette);
    const size_t header = ppm.size();
    for (i32 y = 0; y < kH; ++y) {
      for (i32 x = 0; x < kW; ++x) {
        const GFXPaletteEntry& e = b->palette->entries[*b->GetAddress(x, y)];
        // Three bytes per pixel follow the header. Its 13 bytes and pixel (2, 1), number 1 * 37 +
        // 2 = 39, give offset 13 + 117 = 130.
        const u8* want = &source[header + (y * kW + x) * 3];
        ASSERT_EQ(e.red, want[0]) << x << "," << y;
        ASSERT_EQ(e.green, want[1]) << x << "," << y;
        ASSERT_EQ(e.blue, want[2]) << x << "," << y;
      }
    }
  }
}

TEST(ExternalImages, OurBitmapOpensInImageMagick) {
  if (!gfxtest::HaveProgram(kConvert)) GTEST_SKIP() << "no " << kConvert;
  TempFolder dir;
  BitmapPtr b = MakeOurs();
  WriteFileBytes(dir.File("ours.bmp"), WriteToBytes([&](StreamIO& s) {
                   return GFXBitmap::SaveStream(b.get(), s, kBitmapSaveWindows);
                 }));
  // The rgb output is raw samples with no header, and a depth of 8 makes each sample one byte.
  ASSERT_TRUE(RunCommand(std::string(kConvert) + " " + dir.File("ours.bmp") +
                         " -depth 8 rgb:" + dir.File("out.rgb")));
  const auto rgb = ReadFileBytes(dir.File("out.rgb"));
  // 37 * 23 * 3 = 2553 bytes. The loop below indexes by position, so a short file must stop the
  // test here.
  ASSERT_EQ(rgb.size(), static_cast<size_t>(kW * kH * 3));
  for (i32 y = 0; y < kH; ++y) {
    for (i32 x = 0; x < kW; ++x) {
      // The expected colour is looked up from the pixel formula and not from the stored pixels, so
      // a bitmap that was filled wrongly would fail too.
      const GFXPaletteEntry& e = b->palette->entries[PixelAt(x, y)];
      const u8* got = &rgb[(y * kW + x) * 3];
      ASSERT_EQ(got[0], e.red) << x << "," << y;
      ASSERT_EQ(got[1], e.green) << x << "," << y;
      ASSERT_EQ(got[2], e.blue) << x << "," << y;
    }
  }
}
