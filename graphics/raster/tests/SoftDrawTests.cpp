// The software draw table's entries other than polygons, on small memory surfaces with
// hand-checked images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/GFXFont.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

using rastertest::Canvas;
using rastertest::MakeBitmap;

// Colour 1 drawn translucently adds one to the destination: every pixel counts its writes.
std::unique_ptr<GFXPalette> CountingPalette() {
  // Only colour 1 is translucent here (base 1, one colour), and its single row maps destination d
  // to d + 1, wrapping from 255 to 0. Level 1 of the 3 is the one that blends: level 0 copies and
  // level 2 leaves the destination as it is.
  auto palette = std::make_unique<GFXPalette>();
  std::vector<u8> row(256);
  for (int d = 0; d < 256; ++d) row[d] = static_cast<u8>(d + 1);
  palette->SetTranslucencyTable(1, 1, 3, row.data());
  palette->SetTranslucentLevel(1);
  return palette;
}

TEST(SoftClear, FillsEveryPixelAndOnlyThePixelsOfEachRow) {
  Canvas c(5, 2);
  // Only the low byte, 0x09, is the colour of an 8-bit surface, so the picture reads as nines.
  ClearSurface(c.get(), 0x1209);
  EXPECT_IMAGE(c, "99999", "99999");

  // A view into a wider bitmap: rows are 3 pixels of an 8-byte stride.
  GFXBitmap* wide = GFXBitmap::Create(8, 3, 8);
  // Rectangles include their right and bottom edges, so 2 to 4 is three columns and 0 to 2 is
  // three rows. The sub-bitmap points into the pixels of `wide`, which is why the loop below can
  // look for the result there.
  GFXBitmap* part = GFXBitmap::CreateSubBitmap(wide, RectI(2, 0, 4, 2));
  GFXMemSurface* view = GFXMemSurface::CreateFromBitmap(part);
  view->AddLock();
  ClearSurface(view, 4);
  view->ReleaseLock();
  // Columns 0, 1 and 5 to 7 belong to the wider bitmap alone. A clear that ran over the whole
  // stride instead of the width would turn them from 0 to 4.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(wide->bits[y * 8 + x], (x >= 2 && x <= 4) ? 4 : 0) << x << "," << y;
  }
  // Taken down in the reverse order of creation: the surface refers to `part`, and `part` refers
  // to the pixels of `wide`.
  delete view;
  GFXBitmap::Delete(part, true);
  GFXBitmap::Delete(wide, true);
}

TEST(SoftClear, SixteenBitSurfacesFillThroughThePalettesColourTable) {
  Canvas c(3, 2, 16);
  ClearSurface(c.get(), 2);  // no palette: nothing
  EXPECT_EQ(c.At16(0, 0), 0);
  GFXPalette palette;
  // The format gives red 5 bits at bit 11, green 6 bits at bit 5 and blue 5 bits at bit 0. Full
  // red therefore becomes 31 << 11 = 0xF800 and full blue 0x001F. The 16-bit table is built from
  // the entries, so they are set first.
  palette.entries[2] = {255, 0, 0, 0};
  palette.entries[3] = {0, 0, 255, 0};
  palette.BuildColorTable16(GFXPixelFormat{5, 11, 6, 5, 5, 0, 0, 0});
  c->SetWholePalette(&palette, 0);
  ClearSurface(c.get(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(c.At16(x, y), 0xF800);
  }
  // The rectangle runs past the 3 by 2 surface and is cut to columns 1 and 2 of row 1. Pixels (0,
  // 1) and (1, 0) lie just outside it and must keep the red of the clear.
  const RectI r(1, 1, 5, 5);
  FillRectOnSurface(c.get(), &r, 3);
  EXPECT_EQ(c.At16(0, 1), 0xF800);
  EXPECT_EQ(c.At16(1, 1), 0x001F);
  EXPECT_EQ(c.At16(2, 1), 0x001F);
  EXPECT_EQ(c.At16(1, 0), 0xF800);
}

TEST(SoftDrawPoint, DrawsOnlyInsideTheClipAndTheSurface) {
  Canvas c(4, 3);
  // The clip holds columns 1 to 3 of rows 0 and 1. Of the five points only (2, 1) lies in it; (0,
  // 1) and (2, 2) are on the surface but outside the clip, so they tell the clip test from the
  // surface test.
  const RectI clip(1, 0, 3, 1);
  c->SetClipRect(&clip);
  for (Point2I p : {Point2I(2, 1), Point2I(0, 1), Point2I(2, 2), Point2I(-1, 0), Point2I(9, 9)}) {
    DrawPointOnSurface(c.get(), &p, 9);
  }
  c->ClearFlags(GFXSurface::RectClip);  // without RectClip the surface still bounds it
  // Point (0, 2) was outside the clip and now draws. (4, 0) and (0, 3) are one past the last
  // column and the last row, the nearest misses, and the others are negative or far away.
  for (Point2I p :
       {Point2I(0, 2), Point2I(4, 0), Point2I(0, 3), Point2I(-1, -1), Point2I(100000, 5)}) {
    DrawPointOnSurface(c.get(), &p, 8);
  }
  EXPECT_IMAGE(c, "....", "..9.", "8...");
}

TEST(SoftDrawLine, DrawsBothEndsAndClipsToTheRectangle) {
  Canvas c(8, 4);
  // Equal ends still make one pixel, because both ends belong to the line. The drawn box is
  // inclusive too, so a single pixel gives a box whose left equals its right.
  Point2I a(3, 2), b(3, 2);
  DrawLineOnSurface(c.get(), &a, &b, 5);
  EXPECT_IMAGE(c, "........", "........", "...5....", "........");
  EXPECT_EQ(c->drawnBounds, RectI(3, 2, 3, 2));

  Canvas d(8, 4);
  // Both ends lie off the surface. The line covers 16 columns in 8 rows, two pixels a row, and
  // three of those rows cross the surface before the line leaves at column 7. The drawn box covers
  // the visible pixels, not the ends passed in.
  Point2I from(-4, -2), to(11, 5);
  DrawLineOnSurface(d.get(), &from, &to, 3);
  EXPECT_IMAGE(d, "..33....", "....33..", "......33", "........");
  EXPECT_EQ(d->drawnBounds, RectI(2, 0, 7, 2));

  // Wholly outside: nothing, and the drawn box is left as it was.
  Point2I p(20, 0), q(30, 3);
  DrawLineOnSurface(d.get(), &p, &q, 4);
  EXPECT_EQ(d->drawnBounds, RectI(2, 0, 7, 2));
  // Six is the three rows of two pixels left by the line before, so the line in colour 4 added
  // nothing.
  EXPECT_EQ(d.CountNot(0), 6);
}

TEST(SoftDrawLine, WithoutRectClipTheSurfaceStillBoundsIt) {
  Canvas c(6, 3);
  c->ClearFlags(GFXSurface::RectClip);
  // The far ends show that the cut to the surface works over long distances: 200001 columns come
  // down to 6.
  Point2I a(-100000, 1), b(100000, 1);
  DrawLineOnSurface(c.get(), &a, &b, 2);
  // This line spans 110001 rows, far more than the 3000 given to the span list, and still draws:
  // what counts is the height left after clipping, here 3 rows. It is drawn second, so it owns the
  // crossing at (2, 1).
  Point2I top(2, -50000), bottom(2, 60000);
  DrawLineOnSurface(c.get(), &top, &bottom, 7);
  EXPECT_IMAGE(c, "..7...", "227222", "..7...");
}

TEST(SoftDrawLine, ALineTallerThanTheSpanListDrawsNothing) {
  // The surface is taller than the 3000 rows that InstallSoftware gives the span list, so clipping
  // to it cannot bring the line below the limit. The line is then dropped whole, not cut at row
  // 3000.
  Canvas c(2, 3200);
  Point2I a(0, 0), b(1, 3199);
  DrawLineOnSurface(c.get(), &a, &b, 1);
  EXPECT_EQ(c.CountNot(0), 0);
  // Rows 0 to 2000 are 2001 rows. A line this steep has one pixel in each, hence the count.
  Point2I shorter(1, 2000);
  DrawLineOnSurface(c.get(), &a, &shorter, 1);
  EXPECT_EQ(c.CountNot(0), 2001);
}

TEST(SoftDrawRect, DrawsFourLinesAndTheirCornersTwice) {
  Canvas c(8, 5);
  const RectI r(1, 1, 5, 3);
  DrawRectOnSurface(c.get(), &r, 4);
  EXPECT_IMAGE(c, "........", ".44444..", ".4...4..", ".44444..", "........");
  EXPECT_EQ(c->drawnBounds, RectI(1, 3, 5, 3));  // the bottom edge was drawn last

  // Opaque colours hide repeated writes, so the outline is drawn again with the counting palette.
  // A corner belongs to a horizontal and a vertical edge and is written twice; the other outline
  // pixels are written once.
  auto counting = CountingPalette();
  Canvas t(8, 5);
  t->SetWholePalette(counting.get(), 0);
  DrawRectOnSurface(t.get(), &r, 1);
  EXPECT_IMAGE(t, "........", ".21112..", ".1...1..", ".21112..", "........");

  Canvas flat(8, 3);
  // With top equal to bottom, both horizontal edges fall on the same row. An opaque colour gives
  // the same picture however often a pixel is written.
  const RectI line(1, 1, 6, 1);
  DrawRectOnSurface(flat.get(), &line, 6);
  EXPECT_IMAGE(flat, "........", ".666666.", "........");
}

TEST(SoftFillRect, FillsTheClippedRectangleOpaqueOrTranslucent) {
  Canvas c(6, 4);
  // Left equals right and top equals bottom, which is one pixel and not an empty rectangle.
  const RectI one(2, 1, 2, 1);
  FillRectOnSurface(c.get(), &one, 3);
  // Column 7 is already past the last column, 5, so nothing remains after clipping.
  const RectI outside(7, 0, 9, 2);
  FillRectOnSurface(c.get(), &outside, 4);
  EXPECT_IMAGE(c, "......", "..3...", "......", "......");

  // The clip rectangle applies whatever RectClip says, and the surface bounds it as well.
  Canvas d(6, 4);
  const RectI clip(1, 1, 20, 20);
  d->SetClipRect(&clip);
  d->ClearFlags(GFXSurface::RectClip);
  const RectI big(-5, -5, 50, 50);
  FillRectOnSurface(d.get(), &big, 5);
  EXPECT_IMAGE(d, "......", ".55555", ".55555", ".55555");

  auto counting = CountingPalette();
  Canvas t(6, 3);
  t->SetWholePalette(counting.get(), 0);
  // The two rectangles share columns 2 and 3 of row 1. Those pixels count 2 and the rest of either
  // rectangle counts 1, so a pixel written twice by one fill would show.
  const RectI a(0, 0, 3, 1), b(2, 1, 5, 2);
  FillRectOnSurface(t.get(), &a, 1);
  FillRectOnSurface(t.get(), &b, 1);
  EXPECT_IMAGE(t, "1111..", "112211", "..1111");
}

TEST(SoftEllipses, FilledAndOutlinedEllipsesKeepInsideTheClip) {
  Canvas c(8, 6);
  const RectI r(0, 0, 4, 4);
  DrawEllipseOnSurface(c.get(), &r, 6);
  EXPECT_IMAGE(c, "..666...", ".6...6..", ".6...6..", ".6...6..", "..666...", "........");
  EXPECT_EQ(c->drawnBounds, RectI(0, 0, 4, 4));

  Canvas f(8, 6);
  const RectI edge(-3, -2, 6, 7);  // 10 by 10, over the top-left corner
  // Rows -2 and -1 are cut away, so surface row 0 is the third row of the ellipse and surface row
  // 5 the eighth. These mirror each other, which is why both end at column 5 while the rows
  // between reach column 6.
  FillEllipseOnSurface(f.get(), &edge, 5);
  EXPECT_IMAGE(f, "555555..", "5555555.", "5555555.", "5555555.", "5555555.", "555555..");
  EXPECT_EQ(f->drawnBounds, RectI(0, 0, 6, 5));

  // The outline through the right and bottom edges of a clip rectangle.
  Canvas o(8, 6);
  const RectI clip(0, 0, 4, 3);
  o->SetClipRect(&clip);
  // The ring is 7 by 7, centred on (4, 4), so its centre lies below the clip. Only part of its
  // upper left arc may appear: (4, 1), (3, 2) and (2, 3).
  const RectI ring(1, 1, 7, 7);
  DrawEllipseOnSurface(o.get(), &ring, 2);
  EXPECT_IMAGE(o, "........", "....2...", "...2....", "..2.....", "........", "........");
}

TEST(SoftEllipses, EmptyTallAndInvertedRectanglesDrawNothing) {
  Canvas c(4, 4);
  // The first rectangle is inverted on both axes and the second has no rows. The third is 10001
  // rows tall and draws nothing although four of its rows cross the surface: unlike a line, an
  // ellipse is not cut to the surface before its height is judged.
  for (RectI r : {RectI(3, 3, 2, 2), RectI(0, 0, 3, -1), RectI(0, -5000, 3, 5000)}) {
    FillEllipseOnSurface(c.get(), &r, 1);
    DrawEllipseOnSurface(c.get(), &r, 1);
  }
  EXPECT_EQ(c.CountNot(0), 0);
  const RectI flat(-100000, 1, 100000, 2);  // far wider than 256 times its height
  FillEllipseOnSurface(c.get(), &flat, 1);
  EXPECT_IMAGE(c, "....", "1111", "1111", "....");
}

// ---- Bitmaps ----

TEST(SoftDrawBitmap, CopiesWithEveryFlip) {
  // Every texel differs, so the four flips give four different pictures. Bit 0 of the flags
  // mirrors left and right, bit 1 top and bottom, and 3 does both.
  GFXBitmap* b = MakeBitmap({"1234", "5678"});
  const char* expected[4][2] = {
      {"1234", "5678"}, {"4321", "8765"}, {"5678", "1234"}, {"8765", "4321"}};
  for (u32 flags = 0; flags < 4; ++flags) {
    Canvas c(8, 4);
    Point2I at(2, 1);
    DrawBitmapOnSurface(c.get(), b, &at, flags);
    EXPECT_IMAGE(c, "........", std::string("..") + expected[flags][0] + "..",
                 std::string("..") + expected[flags][1] + "..", "........");
    EXPECT_EQ(c->drawnBounds, RectI(2, 1, 5, 2));
  }
  GFXBitmap::Delete(b, true);
}

TEST(SoftDrawBitmap, ClipsSourceAndDestinationWithOrWithoutRectClip) {
  GFXBitmap* b = MakeBitmap({"1234", "5678"});
  Canvas c(3, 1);
  // One column and one row hang over the top left corner. The source start must move with the cut,
  // so the surface shows 6, 7, 8 from the second row and not 1, 2, 3.
  Point2I at(-1, -1);
  DrawBitmapOnSurface(c.get(), b, &at, 0);
  EXPECT_IMAGE(c, "678");
  EXPECT_EQ(c->drawnBounds, RectI(0, 0, 2, 0));

  Canvas d(8, 4);
  d->ClearFlags(GFXSurface::RectClip);
  Point2I corner(6, 3);
  // Flipped both ways the bitmap begins with 8, 7. Two columns and one row fit at (6, 3), so the
  // clip keeps the start of the flipped picture.
  DrawBitmapOnSurface(d.get(), b, &corner, 3);
  const RectI source(-5, -5, 20, 20);  // larger than the bitmap: cut to it
  // Cutting the source to the bitmap takes 5 columns and 5 rows off its top left. The destination
  // moves by the same amount, from (-5, -5) to (0, 0), and the bitmap lands whole in the corner.
  Point2I origin(-5, -5);
  DrawBitmapRectOnSurface(d.get(), b, &source, &origin, 0);
  EXPECT_IMAGE(d, "1234....", "5678....", "........", "......87");
  GFXBitmap::Delete(b, true);
}

TEST(SoftDrawBitmapRect, AHorizontalFlipAddressesTheMirroredBitmap) {
  std::vector<std::string> rows(1, std::string(100, '.'));
  GFXBitmap* b = MakeBitmap(rows);
  // The character form reaches only value 61, so the columns are numbered directly in the bits.
  for (int x = 0; x < 100; ++x) b->bits[x] = static_cast<u8>(x);
  Canvas c(10, 1);
  const RectI source(10, 0, 19, 0);
  Point2I at(0, 0);
  DrawBitmapRectOnSurface(c.get(), b, &source, &at, 1);
  // The source rectangle counts in the flipped bitmap, whose column x holds 99 - x: column 10
  // gives 89 and column 19 gives 80. Flipping only the cut-out piece would give 19 down to 10.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.At(x, 0), 89 - x);
  GFXBitmap::Delete(b, true);
}

TEST(SoftDrawBitmap, TransparentAndTranslucentModes) {
  GFXBitmap* keyed = MakeBitmap({"1.3."}, kBitmapTransparent);
  Canvas c(4, 1);
  c.Load({"9999"});
  Point2I at(0, 0);
  DrawBitmapOnSurface(c.get(), keyed, &at, 0);
  EXPECT_IMAGE(c, "1939");

  auto palette = rastertest::MakeShadePalette();
  rastertest::AddTranslucency(*palette);  // c over d = c + d for c in 1..8
  GFXBitmap* glass = MakeBitmap({"12.9"}, 4);
  Canvas t(4, 1);
  t->SetWholePalette(palette.get(), 0);
  t.Load({"5555"});
  // The level is read when a bitmap is drawn. Changing it on the palette is enough, and the
  // surface keeps the same palette through the draws below.
  palette->SetTranslucentLevel(1);
  DrawBitmapOnSurface(t.get(), glass, &at, 0);
  EXPECT_IMAGE(t, "6755");  // 9 is not a translucent colour: its table row leaves the destination
  palette->SetTranslucentLevel(0);
  DrawBitmapOnSurface(t.get(), glass, &at, 0);
  EXPECT_IMAGE(t, "1259");  // level 0: a transparent copy
  palette->SetTranslucentLevel(2);
  t.Load({"5555"});
  DrawBitmapOnSurface(t.get(), glass, &at, 0);
  EXPECT_IMAGE(t, "5555");  // the last level is invisible
  GFXBitmap::Delete(keyed, true);
  GFXBitmap::Delete(glass, true);
}

TEST(SoftDrawBitmap, EightBitBitmapsReachSixteenBitSurfacesThroughTheColourTable) {
  GFXPalette palette;
  palette.entries[1] = {255, 255, 255, 0};
  palette.entries[2] = {0, 255, 0, 0};
  palette.BuildColorTable16(GFXPixelFormat{5, 11, 6, 5, 5, 0, 0, 0});
  GFXBitmap* b = MakeBitmap({"12", ".1"}, kBitmapTransparent);
  Canvas c(3, 2, 16);
  c->SetWholePalette(&palette, 0);
  // At column 1 the two-column bitmap fills columns 1 and 2, and column 0 must stay untouched.
  // Texels are looked up as indices: 1 gives white, 0xFFFF, and 2 gives full green, 63 << 5 =
  // 0x07E0.
  Point2I at(1, 0);
  DrawBitmapOnSurface(c.get(), b, &at, 0);
  EXPECT_EQ(c.At16(0, 0), 0);
  EXPECT_EQ(c.At16(1, 0), 0xFFFF);
  EXPECT_EQ(c.At16(2, 0), 0x07E0);
  EXPECT_EQ(c.At16(1, 1), 0);
  EXPECT_EQ(c.At16(2, 1), 0xFFFF);
  GFXBitmap::Delete(b, true);
}

TEST(SoftStretchBitmap, ScalesUpDownAndMirrored) {
  GFXBitmap* b = MakeBitmap({"12", "34"});
  struct Case {
    u32 flags;
    std::vector<std::string> image;
  } cases[] = {{0, {"1122", "1122", "3344", "3344"}},
               {1, {"2211", "2211", "4433", "4433"}},
               {2, {"3344", "3344", "1122", "1122"}},
               {3, {"4433", "4433", "2211", "2211"}}};
  for (const Case& k : cases) {
    Canvas c(4, 4);
    Point2I at(0, 0), size(4, 4);
    StretchBitmapOnSurface(c.get(), b, &at, &size, k.flags);
    EXPECT_EQ(rastertest::Joined(c.Rows()), rastertest::Joined(k.image)) << k.flags;
  }
  GFXBitmap* row = MakeBitmap({"1234"});
  // Halving the width steps two texels per pixel and takes the first of each pair, 1 and 3, with
  // no averaging.
  Canvas d(2, 1);
  Point2I at(0, 0), half(2, 1);
  StretchBitmapOnSurface(d.get(), row, &at, &half, 0);
  EXPECT_IMAGE(d, "13");
  Point2I none(0, 5);
  StretchBitmapOnSurface(d.get(), row, &at, &none, 0);  // no size: nothing, and no division
  EXPECT_IMAGE(d, "13");
  GFXBitmap::Delete(b, true);
  GFXBitmap::Delete(row, true);
}

TEST(SoftStretchBitmap, AClippedStretchContinuesTheUnclippedOne) {
  // 5 by 3 texels over 13 by 7 pixels is no whole ratio, so texels cover differing numbers of
  // pixels. A clipped draw that restarted its stepping at the edge, rather than advancing it by
  // the hidden pixels, would change texel at other columns.
  GFXBitmap* b = MakeBitmap({"12345", "6789a", "bcdef"});
  for (u32 flags = 0; flags < 4; ++flags) {
    Canvas whole(13, 7), part(6, 4);
    Point2I origin(0, 0), shifted(-3, -2), size(13, 7);
    StretchBitmapOnSurface(whole.get(), b, &origin, &size, flags);
    StretchBitmapOnSurface(part.get(), b, &shifted, &size, flags);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(part.At(x, y), whole.At(x + 3, y + 2)) << flags << " " << x << "," << y;
    }
    // And from the other side.
    Canvas right(5, 4);
    // The shift by 8 and 3 shows columns 8 to 12 and rows 3 to 6 of the full stretch, so this view
    // holds its last column and row.
    Point2I left(-8, -3);
    StretchBitmapOnSurface(right.get(), b, &left, &size, flags);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(right.At(x, y), whole.At(x + 8, y + 3)) << flags << " " << x << "," << y;
    }
  }
  GFXBitmap::Delete(b, true);
}

// ---- Text ----

struct TestFont {
  GFXFont font;
  TestFont() {
    font.Allocate(128, 4, false);
    // The glyphs differ in width, height and colour, so a picture shows which one was placed
    // where. 'A' fills the font height of 3; 'B' has two rows and must sit one row lower to stand
    // on the baseline.
    font.SetBitmap('A', MakeBitmap({"77", "77", "77"}));
    font.SetBitmap('B', MakeBitmap({"888", "888"}));
    font.height = 3;
    font.baseline = 3;
    font.spacing = 1;
  }
};

TEST(SoftDrawText, PlacesEachGlyphOnTheBaselineAndReturnsItsRightEdge) {
  TestFont f;
  Canvas c(8, 5);
  Point2I at(1, 1);
  // 'A' takes columns 1 and 2, the spacing column 3 and 'B' columns 4 to 6. The result, 6, is the
  // last column drawn, not the next free one.
  EXPECT_EQ(DrawTextOnSurface(c.get(), &f.font, &at, "AB"), 6);
  EXPECT_IMAGE(c, "........", ".77.....", ".77.888.", ".77.888.", "........");
  EXPECT_EQ(c->drawnBounds, RectI(1, 1, 6, 3));

  // An empty text still resets the drawn box to its empty form, unlike a line clipped away, which
  // keeps the old one. The -1 returned matches the right edge of that box.
  EXPECT_EQ(DrawTextOnSurface(c.get(), &f.font, &at, ""), -1);
  EXPECT_EQ(c->drawnBounds, RectI(9999, 9999, -1, -1));

  // A character without a glyph is the missing-glyph box.
  Canvas m(8, 4);
  Point2I origin(0, 0);
  DrawTextOnSurface(m.get(), &f.font, &origin, "C");
  EXPECT_EQ(m.At(0, 0), 253);
  // The box is five columns wide, 0 to 4, and column 5 stays clear.
  EXPECT_EQ(m.At(4, 2), 253);
  EXPECT_EQ(m.At(5, 0), 0);
}

TEST(SoftDrawTextInRect, CentringANarrowRectangleStartsLeftOfIt) {
  TestFont f;
  f.font.justify = kFontJustifyCentre;
  Canvas c(8, 4);
  // The text is 2 + 1 + 3 = 6 columns wide and the rectangle 2, so it starts at 2 + (2 - 6) / 2 =
  // 0. The rectangle only places the text and does not clip it.
  const RectI r(2, 0, 3, 3);
  DrawTextInRectOnSurface(c.get(), &f.font, &r, "AB");
  EXPECT_IMAGE(c, "77......", "77.888..", "77.888..", "........");

  // Fitting an empty text, or into a font without height, draws nothing.
  f.font.justify = kFontJustifyScaleToFit;
  Canvas e(8, 4);
  EXPECT_EQ(DrawTextInRectOnSurface(e.get(), &f.font, &r, ""), -1);
  // Without spacing an empty text has no width at all, which would leave the fit nothing to divide
  // by. The scale must still be 1.0 (0x10000) afterwards.
  f.font.spacing = 0;
  EXPECT_EQ(DrawTextInRectOnSurface(e.get(), &f.font, &r, ""), -1);
  EXPECT_EQ(e.CountNot(0), 0);
  EXPECT_EQ(f.font.scale.x, 0x10000);
}

TEST(SoftDrawTextInRect, ScaleToFitStretchesTheTextOverTheRectangle) {
  TestFont f;
  f.font.justify = kFontJustifyScaleToFit;
  // No spacing, so that the text width is just the glyph's 2 columns and the factors are whole: 10
  // / 2 = 5 and 6 / 3 = 2. The 60 pixels counted are the full 10 by 6 surface.
  f.font.spacing = 0;
  Canvas c(10, 6);
  const RectI r(0, 0, 9, 5);  // "A" is 2 by 3: scaled by 5 and 2
  DrawTextInRectOnSurface(c.get(), &f.font, &r, "A");
  EXPECT_EQ(c.CountNot(0), 60);
  EXPECT_EQ(f.font.scale.x, 0x10000);  // restored afterwards
}

TEST(SoftVertexEntries, CopyTheVertexPositions) {
  Canvas c(4, 2);
  GFXPolyVertex a{1, 0, 0, 1}, b{3, 1, 0, 1};
  DrawVertexPointOnSurface(c.get(), &a, 2);
  DrawVertexLineOnSurface(c.get(), &b, &b, 3, 0, 0);
  EXPECT_IMAGE(c, ".2..", "...3");
}

TEST(SoftDrawTable, EveryEntryOfAnUnlockedSurfaceDrawsNothing) {
  Canvas c(4, 4);
  // Takes back the lock that the Canvas constructor added. The shapes below lie wholly or partly
  // on the surface in non-zero colours, so a draw that ignored the missing lock would be counted.
  c->ReleaseLock();
  GFXBitmap* b = MakeBitmap({"12"});
  Point2I p(1, 1), q(3, 3), size(2, 2);
  const RectI r(0, 0, 3, 3);
  ClearSurface(c.get(), 1);
  DrawPointOnSurface(c.get(), &p, 1);
  DrawLineOnSurface(c.get(), &p, &q, 1);
  DrawRectOnSurface(c.get(), &r, 1);
  FillRectOnSurface(c.get(), &r, 1);
  DrawEllipseOnSurface(c.get(), &r, 1);
  FillEllipseOnSurface(c.get(), &r, 1);
  DrawBitmapOnSurface(c.get(), b, &p, 0);
  StretchBitmapOnSurface(c.get(), b, &p, &size, 0);
  // Canvas releases one lock when it is destroyed, so the count has to be restored before the test
  // ends.
  c->AddLock();
  EXPECT_EQ(c.CountNot(0), 0);
  EXPECT_EQ(GetSoftwareDrawTable()->Unused16, nullptr);
  GFXBitmap::Delete(b, true);
}

TEST(SurfaceBlit, CopiesWithoutSpanClippingAndLeavesTheFlagSet) {
  Canvas source(3, 2), target(4, 3);
  source.Load({"123", "456"});
  target->AddFlags(GFXSurface::SpanClip);
  // Two columns by two rows, both edges included, read from column 1 of the source and written
  // from (2, 1), which just fits the lower right corner of the target.
  const RectI rect(1, 0, 2, 1);
  const Point2I at(2, 1);
  target->Blit(source.get(), &rect, &at);
  EXPECT_IMAGE(target, "....", "..23", "..56");
  EXPECT_TRUE(target->TestFlags(GFXSurface::SpanClip));
  EXPECT_EQ(source->lockCount, 1);  // the source's own lock is balanced again
}

TEST(SnapToSubpixel, RoundsToSixteenths) {
  // 10.03 x 16 = 160.48 rounds to 160, and -3.97 x 16 = -63.52 rounds to -64, away from zero.
  // Sixteenths are exact in a float, so plain equality is enough.
  f32 xy[2] = {10.03f, -3.97f};
  SnapToSubpixel(xy);
  EXPECT_EQ(xy[0], 10.0f);
  EXPECT_EQ(xy[1], -4.0f);
  f32 half[2] = {1.0f / 32.0f, 3.0f / 32.0f};  // ties go to the even sixteenth
  SnapToSubpixel(half);
  EXPECT_EQ(half[0], 0.0f);
  EXPECT_EQ(half[1], 2.0f / 16.0f);
}

}  // namespace
