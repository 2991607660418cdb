/*
 * Runs the image tool's commands inside the test process, with string streams standing in for the
 * console. Input files are made in a temporary folder, either through the graphics library's own
 * savers or byte by byte where a damaged file is wanted. The tests cover round trips between the
 * file forms, the text printed by info, exit codes, and the reason given for a refused bitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/tests/GfxTestUtil.h"
#include "tools/imagetool/ImageTool.h"

using gfxtest::ReadFileBytes;
using gfxtest::TempFolder;
using gfxtest::WriteFileBytes;
using gfxtest::WriteToBytes;

namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Each call gets fresh streams, so the result holds the output of that one command.
Result Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = imagetool::Run(args, out, err);
  return {code, out.str(), err.str()};
}

void MakeBitmapFile(const std::string& path, bool withPalette) {
  GFXBitmap* b = GFXBitmap::Create(6, 4, 8);
  for (u32 i = 0; i < b->imageSize; ++i) b->bits[i] = static_cast<u8>(i * 5);
  // levelCount has to be raised along with the added level, as the info test looks for "2 levels".
  // The 6 bytes are 3 x 2 pixels, half of 6 x 4 each way.
  b->levelCount = 2;
  b->levels[1] = new u8[6];
  std::memset(b->levels[1], 3, 6);
  if (withPalette) {
    b->palette = new GFXPalette;
    // Red equals the index, so an entry that has moved shows up: entry 77 must still have red 77
    // after the round trip.
    for (u32 i = 0; i < 256; ++i) b->palette->entries[i] = {static_cast<u8>(i), 1, 2, 0};
  }
  WriteFileBytes(path, WriteToBytes([&](StreamIO& s) {
                   return GFXBitmap::SaveStream(b, s, kBitmapSavePalette);
                 }));
  GFXBitmap::Delete(b, true);
}

std::unique_ptr<GFXBitmap, void (*)(GFXBitmap*)> LoadBitmapFile(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  // The palette is asked for on loading, so a null palette in the result means that the file holds
  // none.
  gfxtest::ReadStream rs(bytes);
  return {GFXBitmap::LoadStream(rs.stream, kBitmapLoadPalette, 0),
          [](GFXBitmap* b) { GFXBitmap::Delete(b, true); }};
}

}  // namespace

TEST(ImageTool, BitmapToWindowsBitmapAndBack) {
  TempFolder dir;
  const std::string pbm = dir.File("a.pbm"), bmp = dir.File("a.bmp"), back = dir.File("b.pbm");
  MakeBitmapFile(pbm, true);
  ASSERT_EQ(Tool({"tobmp", pbm, bmp}).code, 0);
  EXPECT_EQ(ReadFileBytes(bmp)[0], 'B');
  ASSERT_EQ(Tool({"frombmp", bmp, back, "--palette"}).code, 0);
  auto a = LoadBitmapFile(pbm), b = LoadBitmapFile(back);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(0, std::memcmp(a->bits, b->bits, a->imageSize));
  ASSERT_TRUE(b->palette);
  EXPECT_EQ(b->palette->entries[77].red, 77);
  // The same Windows bitmap is converted again over the earlier output, this time without the
  // option, and the palette must be gone.
  ASSERT_EQ(Tool({"frombmp", bmp, back}).code, 0);
  EXPECT_FALSE(LoadBitmapFile(back)->palette);
}

TEST(ImageTool, PaletteFormsAndInfo) {
  TempFolder dir;
  GFXPalette p;
  p.entries[5] = {50, 60, 70, 0};
  // These arguments are what info is later expected to report as 4 light levels and 2 haze levels.
  ASSERT_TRUE(p.SetShadeTable(2, 1, nullptr));
  const std::string ppl = dir.File("p.ppl"), riff = dir.File("p.pal"), again = dir.File("q.ppl");
  WriteFileBytes(ppl, WriteToBytes([&](StreamIO& s) { return GFXPalette::SaveStream(&p, s, 0); }));
  ASSERT_EQ(Tool({"toriff", ppl, riff}).code, 0);
  // 0x418 is 1048 bytes: 12 for the RIFF header, 8 for the chunk header, 4 for version and count,
  // and 256 entries of 4.
  EXPECT_EQ(ReadFileBytes(riff).size(), 0x418u);
  ASSERT_EQ(Tool({"fromriff", riff, again}).code, 0);
  const auto bytes = ReadFileBytes(again);
  gfxtest::ReadStream rs(bytes);
  std::unique_ptr<GFXPalette> q(GFXPalette::LoadStream(rs.stream, 0));
  ASSERT_TRUE(q);
  EXPECT_EQ(q->entries[5].green, 60);
  EXPECT_EQ(Tool({"toriff", riff, dir.File("x")}).code, 1);  // already RIFF

  Result info = Tool({"info", ppl});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("palette (PPAL)"), std::string::npos);
  EXPECT_NE(info.out.find("4 light levels, 2 haze levels"), std::string::npos);

  const std::string pbm = dir.File("a.pbm");
  MakeBitmapFile(pbm, false);
  info = Tool({"info", pbm});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("bitmap (PBMP): 6 x 4, 8 bits, stride 8"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("2 levels"), std::string::npos);

  GFXFont font;
  ASSERT_TRUE(font.Allocate(1, 4, true));
  // 'A' is 65, and being the only key it is both ends of the range "65 to 65" checked below.
  font.keys[0] = 'A';
  font.SetBitmap(0, GFXBitmap::Create(5, 9, 8));
  font.height = 9;
  const std::string pft = dir.File("f.pft");
  WriteFileBytes(pft, WriteToBytes([&](StreamIO& s) { return GFXFont::SaveStream(&font, s); }));
  info = Tool({"info", pft});
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("font: cell 9 high"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("keys 65 to 65"), std::string::npos) << info.out;
}

TEST(ImageTool, BadFilesAndCommandLines) {
  TempFolder dir;
  const std::string junk = dir.File("junk.bmp"), empty = dir.File("empty");
  // Fourteen bytes pass for a file header, 40 is the size of the information header, and the width
  // is 0x7FFFFFFF; the file ends there, before the height.
  WriteFileBytes(
      junk, {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  WriteFileBytes(empty, {});
  // The cases fail at different stages: missing files when opened, fromriff on the junk at the
  // check of the form, and toriff on the empty file only in the loader, as a zero tag is not RIFF.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"tobmp", junk, dir.File("o")},
           {"frombmp", junk, dir.File("o")},
           {"info", junk},
           {"info", empty},
           {"toriff", empty, dir.File("o")},
           {"fromriff", junk, dir.File("o")},
           {"info", dir.File("missing")},
           {"tobmp", dir.File("missing"), dir.File("o")},
       }) {
    const Result r = Tool(args);
    EXPECT_EQ(r.code, 1) << args[0] << " " << args[1];
    EXPECT_FALSE(r.err.empty());
  }
  // Code 2 stands for a command line that matches no command: nothing at all, too few paths, or an
  // unknown option.
  EXPECT_EQ(Tool({}).code, 2);
  EXPECT_EQ(Tool({"tobmp", junk}).code, 2);
  EXPECT_EQ(Tool({"frombmp", junk, "x", "--what"}).code, 2);
  const std::string pbm = dir.File("a.pbm");
  MakeBitmapFile(pbm, false);
  // The bitmap itself is good here, so only the writing into a folder that does not exist can
  // fail.
  EXPECT_EQ(Tool({"tobmp", pbm, dir.File("no/such/dir/o.bmp")}).code, 1);
}

namespace {

// A Windows bitmap header (file and information headers, then a full colour table for depths
// up to 8) followed by pixelBytes bytes of pixels.
std::vector<u8> WindowsBitmap(i32 width, i32 height, u16 bits, u32 compression, u32 pixelBytes) {
  // The table has 256 entries of 4 bytes even for a depth of 7, so pixels start at 54 + 1024 =
  // 1078, or at 54 for 24 bits.
  const u32 table = bits <= 8 ? 4 * 256 : 0;
  const u32 offset = 14 + 40 + table;
  std::vector<u8> b;
  // Appends the low n bytes of v, lowest first.
  auto put = [&b](u32 v, int n) {
    for (int k = 0; k < n; ++k) b.push_back(static_cast<u8>(v >> (8 * k)));
  };
  put('B' | 'M' << 8, 2);
  // The stated size matches the real length even when pixelBytes is too small for the image, so a
  // short file differs from a whole one only in its rows.
  put(offset + pixelBytes, 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(static_cast<u32>(width), 4);
  put(static_cast<u32>(height), 4);
  put(1, 2);
  put(bits, 2);
  put(compression, 4);
  put(pixelBytes, 4);
  for (int k = 0; k < 4; ++k) put(0, 4);  // resolution and colour counts
  // b holds the 54 header bytes at this point; the colour table and the pixels follow as zeros.
  b.resize(b.size() + table + pixelBytes, 0);
  return b;
}

}  // namespace

TEST(ImageTool, ARefusedWindowsBitmapSaysWhy) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::vector<u8> file;
    const char* reason;
  };
  // Each file has one thing wrong. A 4 x 4 image at 24 bits needs 4 rows of 12 bytes, so 48 is
  // right; at 8 bits it needs 16, and the last case has 5.
  const Case cases[] = {
      {"a compression it does not read", WindowsBitmap(4, 4, 24, 4, 48), "compression 4"},
      {"a depth it does not read", WindowsBitmap(4, 4, 7, 0, 16), "7 bits"},
      {"pixel rows cut short", WindowsBitmap(4, 4, 8, 0, 5), "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("refused.bmp");
    WriteFileBytes(path, c.file);
    const Result r = Tool({"frombmp", path, dir.File("o.pbm")});
    EXPECT_EQ(r.code, 1);
    // The colon after "bitmap" appears only when a debug line was caught; the general wording has
    // a bracket there instead.
    EXPECT_NE(r.err.find("not a readable Windows bitmap: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}
