// Bitmap blitters, the byte fill and the software cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/CursorOverlay.h"
#include "graphics/raster/Blitters.h"
#include "graphics/raster/SpanList.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

using rastertest::Canvas;

// The last argument picks the direction. For a backward copy the source pointer is the last pixel
// of the row, here src + 2, while the destination still runs forwards.
TEST(BlitCopy8, CopiesForwardsOrWalksTheSourceBackwards) {
  const u8 src[3] = {'a', 'b', 'c'};
  u8 dst[3] = {};
  BlitCopy8(dst, src + 2, 3, 1, 0, 0, 1);
  EXPECT_EQ(std::string(dst, dst + 3), "cba");
  // Two rows with skips: a 2 by 2 window of a 4-wide source into a 3-wide destination.
  const u8 image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  u8 out[6] = {};
  // Each skip is added after a row's two pixels: the source goes from image + 3 to image + 5, the
  // value 6, and out[2] and out[5] keep their 0.
  BlitCopy8(out, image + 1, 2, 2, 4 - 2, 3 - 2, 0);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{2, 3, 0, 6, 7, 0}));
  // Backwards over two rows: the skip is stride + width.
  u8 back[6] = {};
  // Reading 3 and 2 leaves the source at image + 0, so a skip of 4 + 2 brings it to image + 6,
  // where the second row reads 7 and 6.
  BlitCopy8(back, image + 2, 2, 2, 4 + 2, 3 - 2, 1);
  EXPECT_EQ(std::vector<int>(back, back + 6), (std::vector<int>{3, 2, 0, 7, 6, 0}));
}

// Ten pixels make two groups of four and a rest of two, and zeros occur in all three parts. The
// destination starts one byte off its alignment, and the 9 at either end shows that nothing is
// written outside the row.
TEST(BlitTransparent8, KeepsTheDestinationUnderSourceZeroEvenInsideAGroupOfFour) {
  alignas(16) u8 dst[12];
  std::memset(dst, 9, sizeof dst);
  const u8 src[10] = {1, 0, 0, 4, 0, 6, 7, 0, 0, 1};
  BlitTransparent8(dst + 1, src, 10, 1, 0, 0, 0);
  EXPECT_EQ(std::vector<int>(dst, dst + 12),
            (std::vector<int>{9, 1, 9, 9, 4, 9, 6, 7, 9, 9, 1, 9}));
}

TEST(BlitTranslucent8, LooksEveryPixelUpWithTheDestination) {
  std::vector<u8> table(65536);
  // Subtraction depends on the order of the operands, so swapping source and destination in the
  // index would show: source 10 over 1 gives 9, the other way round 247.
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<u8>((i >> 8) - (i & 255));
  u8 dst[3] = {1, 2, 3};
  const u8 src[3] = {10, 20, 30};
  BlitTranslucent8(dst, src, 3, 1, 0, 0, 0, table.data());
  EXPECT_EQ(std::vector<int>(dst, dst + 3), (std::vector<int>{9, 18, 27}));
}

// Source 0 tells the two forms apart: the plain copy writes table[0], which is 0, while the
// transparent one keeps the 7 already there.
TEST(BlitCopy8To16, WritesTheLowHalfOfTheTableEntries) {
  u32 table[256] = {};
  table[1] = 0x11112222;
  table[2] = 0x33334444;
  const u8 src[4] = {1, 2, 0, 1};
  u16 dst[4] = {};
  BlitCopy8To16(reinterpret_cast<u8*>(dst), src, 4, 1, 0, 0, 0, table);
  EXPECT_EQ(std::vector<int>(dst, dst + 4), (std::vector<int>{0x2222, 0x4444, 0, 0x2222}));
  u16 keyed[4] = {7, 7, 7, 7};
  BlitTransparent8To16(reinterpret_cast<u8*>(keyed), src, 4, 1, 0, 0, 0, table);
  EXPECT_EQ(std::vector<int>(keyed, keyed + 4), (std::vector<int>{0x2222, 0x4444, 7, 0x2222}));
}

// Describes an unclipped stretch of a tightly packed source: columns and rows, the part to draw,
// equal the full size in dstW and dstH. The fields not set here stay zero, so a test that mirrors
// or clips sets them itself.
StretchBlit Stretch(const u8* src, i32 sw, i32 sh, u8* dst, i32 dw, i32 dh) {
  StretchBlit b{};
  b.src = src;
  b.srcRowStep = sw;
  b.srcW = sw;
  b.srcH = sh;
  b.dst = dst;
  b.dstSkip = 0;
  b.columns = dw;
  b.rows = dh;
  b.dstW = dw;
  b.dstH = dh;
  return b;
}

TEST(BlitStretch8, RepeatsOrSkipsSourcePixels) {
  const u8 src[4] = {1, 2, 3, 4};
  u8 dst[16] = {};
  // Both axes double, so each source pixel becomes a 2 by 2 block.
  BlitStretch8(Stretch(src, 2, 2, dst, 4, 4));
  EXPECT_EQ(std::vector<int>(dst, dst + 16),
            (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  u8 half[2] = {};
  // Four pixels into two is a step of 2, which takes source pixels 0 and 2.
  BlitStretch8(Stretch(src, 4, 1, half, 2, 1));
  EXPECT_EQ(std::vector<int>(half, half + 2), (std::vector<int>{1, 3}));
  // The same size is the straight copy.
  u8 same[4] = {};
  BlitStretch8(Stretch(src, 4, 1, same, 4, 1));
  EXPECT_EQ(std::vector<int>(same, same + 4), (std::vector<int>{1, 2, 3, 4}));
  // Mirrored: the destination is the rightmost pixel and each row goes right to left.
  u8 mirror[4] = {};
  StretchBlit m = Stretch(src, 4, 1, mirror + 3, 4, 1);
  m.mirrorX = true;
  BlitStretch8(m);
  EXPECT_EQ(std::vector<int>(mirror, mirror + 4), (std::vector<int>{4, 3, 2, 1}));
  // Transparent and translucent forms.
  const u8 keyed[2] = {0, 5};
  u8 over[4] = {9, 9, 9, 9};
  BlitStretchTransparent8(Stretch(keyed, 2, 1, over, 4, 1));
  EXPECT_EQ(std::vector<int>(over, over + 4), (std::vector<int>{9, 9, 5, 5}));
  std::vector<u8> table(65536);
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<u8>((i >> 8) + (i & 255));
  // Draws over the result of the transparent stretch: 0 + 9 leaves 9 and 5 + 5 gives 10. Source 0
  // is looked up here like any other value.
  BlitStretchTranslucent8(Stretch(keyed, 2, 1, over, 4, 1), table.data());
  EXPECT_EQ(std::vector<int>(over, over + 4), (std::vector<int>{9, 9, 10, 10}));
}

// 13 is no multiple of 5, so a clipped walk that started from a whole source pixel and lost the
// fraction would repeat pixels in other places than the full one. All skips that leave at least
// one column are compared with the tail of the full row.
TEST(BlitStretch8, ASkipStartsTheSteppingWhereTheUnclippedWalkWouldBe) {
  const u8 src[5] = {1, 2, 3, 4, 5};
  u8 whole[13] = {};
  BlitStretch8(Stretch(src, 5, 1, whole, 13, 1));
  for (i32 skip = 0; skip < 13; ++skip) {
    const StretchStart start = StretchStartOf(5, 13, skip);
    u8 part[13] = {};
    // The source pointer moves by the whole pixels of the skip and skipX passes on the skip
    // itself. The sizes stay 5 and 13, because they set the ratio.
    StretchBlit b = Stretch(src + start.whole, 5, 1, part, 13, 1);
    b.columns = 13 - skip;
    b.skipX = skip;
    BlitStretch8(b);
    for (i32 x = 0; x < 13 - skip; ++x) ASSERT_EQ(part[x], whole[x + skip]) << skip << " " << x;
  }
}

TEST(SpanListBlitters, CopyEveryRowOfARectangleFromItsSource) {
  SpanList list;
  ASSERT_TRUE(list.Init(8));
  const u8 source[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(BuildRectSpans(list, 2, 1, 2, 1, 0, 4), 2);
  list.top = 0;
  list.aStep = 1;
  alignas(16) u8 pixels[2 * 8] = {};
  SpanBlitCopy8(pixels, 8, list, source);
  EXPECT_EQ(std::vector<int>(pixels, pixels + 16),
            (std::vector<int>{0, 2, 3, 4, 0, 0, 0, 0, 0, 6, 7, 8, 0, 0, 0, 0}));
  // Backwards, from the end of each source row.
  list.aStep = -1;
  // Both records get a = 3, yet the second row begins with 8, the last byte of its own source row:
  // the offset counts within the row.
  for (i32 i = 0; i < 2; ++i) list.records[i].a = 3;
  u8 back[16] = {};
  SpanBlitCopy8(back, 8, list, source);
  EXPECT_EQ(back[1], 4);
  EXPECT_EQ(back[3], 2);
  EXPECT_EQ(back[9], 8);
  // Stretching: a 16.16 source offset stepped by half a pixel.
  list.aStep = 0x8000;
  // The step 0x8000 is one half in 16.16, so the offsets 0, 0.5 and 1 read source pixels 0, 0 and
  // 1.
  for (i32 i = 0; i < 2; ++i) list.records[i].a = 0;
  u8 wide[16] = {};
  SpanStretchCopy8(wide, 8, list, source);
  EXPECT_EQ(std::vector<int>(wide + 1, wide + 4), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(BuildRectSpans(list, 8, 0, 1, 0, 0, 4), 0);  // no room for the list
}

TEST(RemapBytes, ReplacesEveryByteThroughTheTable) {
  u8 table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<u8>(255 - i);
  u8 bytes[3] = {0, 1, 200};
  RemapBytes(bytes, 3, table);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 3), (std::vector<int>{255, 254, 55}));
}

// Just the low byte of the value is used, 0x34 of 0x1234. The start at area + 1 covers a row that
// is not aligned.
TEST(FillBytes, FillsRowsAndStepsByTheGap) {
  alignas(16) u8 area[32];
  std::memset(area, 0, sizeof area);
  FillBytes(area + 1, 1, 5, 0, 0x1234);
  EXPECT_EQ(std::vector<int>(area, area + 8),
            (std::vector<int>{0, 0x34, 0x34, 0x34, 0x34, 0x34, 0, 0}));
  std::memset(area, 0, sizeof area);
  FillBytes(area + 2, 3, 8, 2, 7);  // rows of 8 bytes starting every 10 bytes
  for (int i = 0; i < 32; ++i) {
    const int offset = i - 2;
    // The rows cover bytes 2 to 9, 12 to 19 and 22 to 29; the gaps and both ends of the buffer
    // have to stay 0.
    const bool inRow = offset >= 0 && offset < 30 && offset % 10 < 8;
    EXPECT_EQ(area[i], inRow ? 7 : 0) << i;
  }
  std::memset(area, 0, sizeof area);
  FillBytes(area, 4, 0, 3, 9);  // width 0 writes nothing
  for (u8 b : area) EXPECT_EQ(b, 0);
}

// ---- Cursor ----

TEST(CursorOverlay, DrawsAndRestoresOnlyThePixelsInsideTheSurface) {
  Canvas c(64, 48);
  for (int y = 0; y < 48; ++y) {
    // The background uses the values 1 to 7, so it can't be mistaken for the cursor's 35, and its
    // diagonal pattern would show a restore that is shifted.
    for (int x = 0; x < 64; ++x) c.Set(x, y, static_cast<u8>(1 + (x + y) % 7));
  }
  const std::vector<std::string> before = c.Rows();
  CursorOverlay::Restore(c.get());  // nothing drawn yet
  EXPECT_EQ(c.Rows(), before);

  GFXBitmap* arrow = rastertest::MakeBitmap(std::vector<std::string>(16, std::string(16, 'z')));
  const Point2I hot(0, 0), at(58, 42);
  CursorOverlay::SetImage(arrow, &hot);
  ASSERT_NE(CursorOverlay::GetSaveSurface(), nullptr);
  CursorOverlay::SetPosition(&at);
  // Cleared first, so that finding the flag set after the restore means something.
  c->ClearFlags(GFXSurface::RectClip);
  CursorOverlay::Draw(c.get());
  EXPECT_TRUE(CursorOverlay::IsDrawn());
  i32 covered = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The 16 by 16 image at (58, 42) reaches past the 64 by 48 surface, so a 6 by 6 corner is
      // left. Pixels outside it are checked as well.
      const bool under = x >= 58 && y >= 42;
      EXPECT_EQ(c.At(x, y) == 35, under) << x << "," << y;
      covered += under;
    }
  }
  EXPECT_EQ(covered, 6 * 6);
  CursorOverlay::Restore(c.get());
  EXPECT_EQ(c.Rows(), before);
  EXPECT_TRUE(c->TestFlags(GFXSurface::RectClip));  // the restore leaves RectClip set
  CursorOverlay::Restore(c.get());                  // may run again: the same pixels
  EXPECT_EQ(c.Rows(), before);

  // Without an image the overlay draws and restores nothing.
  CursorOverlay::SetImage(nullptr, nullptr);
  CursorOverlay::Draw(c.get());
  EXPECT_FALSE(CursorOverlay::IsDrawn());
  EXPECT_EQ(c.Rows(), before);
  // The overlay's state is not tied to an object and outlives the test, so the save surface is
  // destroyed here. The image was detached above, before its bitmap is deleted.
  CursorOverlay::DestroySaveSurface();
  GFXBitmap::Delete(arrow, true);
}

// With the hot spot (4, 4) at (10, 10) the 8 by 8 image covers (6, 6) to (13, 13), the two corners
// checked below.
TEST(CursorOverlay, ASaveSurfaceSmallerThanTheImageIsReplaced) {
  Canvas c(20, 20);
  const std::vector<std::string> before = c.Rows();
  CursorOverlay::CreateSaveSurface(2, 2);
  GFXBitmap* big = rastertest::MakeBitmap(std::vector<std::string>(8, std::string(8, '5')));
  const Point2I hot(4, 4), at(10, 10);
  CursorOverlay::SetImage(big, &hot);
  // Checked before any drawing: SetImage itself has to replace the 2 by 2 surface. A larger one
  // than needed is accepted.
  EXPECT_GE(CursorOverlay::GetSaveSurface()->GetWidth(), 8);
  CursorOverlay::SetPosition(&at);
  CursorOverlay::Draw(c.get());
  EXPECT_EQ(c.At(6, 6), 5);
  EXPECT_EQ(c.At(13, 13), 5);
  CursorOverlay::Restore(c.get());
  EXPECT_EQ(c.Rows(), before);  // no trail
  // A save surface that went away is made again at the next draw.
  CursorOverlay::DestroySaveSurface();
  CursorOverlay::Draw(c.get());
  CursorOverlay::Restore(c.get());
  EXPECT_EQ(c.Rows(), before);
  // Detach the image before its bitmap goes, and leave no overlay state to later tests.
  CursorOverlay::SetImage(nullptr, nullptr);
  CursorOverlay::DestroySaveSurface();
  GFXBitmap::Delete(big, true);
}

}  // namespace
