// GDI on memory DCs and DIB sections: fills, raster operations, monochrome conversion,
// stretching, shapes, palettes, bitmaps from BMP data and object lifetimes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/base/Metrics.h"

namespace plat {
namespace {

// A memory DC over a top-down DIB section of the given depth.
struct Canvas {
  Hdc dc = nullptr;
  Hbitmap bitmap = nullptr;
  Hgdiobj old = nullptr;
  // Points into the memory of the DIB section, so it is valid only while the bitmap exists. Tests
  // read it, and some write it, without going through a DC.
  uint8_t* bits = nullptr;
  int width = 0, height = 0, bpp = 0, stride = 0;

  // Each entry of colors is a ColorRef that fills the colour table from index 0, and there may be
  // at most 256 of them. Colours and rgb565 share the same storage after the header, so a caller
  // passes one or the other.
  Canvas(int w, int h, int depth, const std::vector<uint32_t>& colors = {}, bool rgb565 = false) {
    width = w;
    height = h;
    bpp = depth;
    // Header and colour slots lie back to back, so the block can be passed as a BitmapInfo with
    // room for a full 8-bit colour table.
    struct {
      BitmapInfoHeader header;
      RgbQuad colors[256];
    } info{};
    info.header.biSize = 40;
    info.header.biWidth = w;
    // A negative height makes the DIB top-down. The Pixel helpers depend on it: row y starts at y
    // * stride with no flipping.
    info.header.biHeight = -h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<uint16_t>(depth);
    info.header.biCompression = rgb565 ? kBiBitfields : kBiRgb;
    if (rgb565) {
      // With kBiBitfields three 32-bit masks stand where the colour table would begin: five bits
      // of red on top, six of green, five of blue.
      uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(info.colors, masks, sizeof masks);
    }
    for (size_t i = 0; i < colors.size(); ++i) {
      // A ColorRef keeps red in its low byte while an RgbQuad stores blue first, so Rgb(12, 34,
      // 56) goes in as 56, 34, 12, 0.
      info.colors[i] = RgbQuad{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
    }
    info.header.biClrUsed = static_cast<uint32_t>(colors.size());
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BitmapInfo*>(&info), kDibRgbColors, &p,
                              nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    // From here on, drawing on dc lands in bits. The bitmap that was selected before is kept
    // because the destructor has to put it back.
    old = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
    // DIB rows are padded to whole 32-bit units. Three pixels at 8 bits are 24 bits, (24 + 31) /
    // 32 = 1 unit, so the stride is 4 bytes and not 3.
    stride = ((w * depth + 31) / 32) * 4;
  }
  // The bitmap has to leave the DC before it is deleted, because an object deleted while selected
  // lives on until it is released.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(HandleCast<Hgdiobj>(bitmap));
  }
  // Returns 0xRRGGBB, the reverse byte order of a ColorRef: a pixel set with Rgb(255, 0, 0) reads
  // as 0xFF0000 here. The top byte of a 32-bit pixel carries no colour and is masked off.
  // Coordinates are not checked, so they must lie inside the canvas.
  uint32_t Pixel32(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, bits + y * stride + x * 4, 4);
    return v & 0xFFFFFF;
  }
  // Gives the stored index, not the colour it stands for, which lets a test tell copied indices
  // from converted colours.
  uint8_t Pixel8(int x, int y) const { return bits[y * stride + x]; }
  uint16_t Pixel16(int x, int y) const {
    uint16_t v;
    std::memcpy(&v, bits + y * stride + x * 2, 2);
    return v;
  }
};

TEST(Gdi, FillRectClipsToTheBitmapAndUsesSystemColourBrushes) {
  Canvas c(8, 8, 32);
  // The checks below read straight through bits, so the test stops here if the section was not
  // created.
  ASSERT_NE(c.bits, nullptr);
  // Reaches past all four sides of the 8 x 8 bitmap, so both the negative start and the far end
  // have to be clipped.
  Rect all{-5, -5, 50, 50};
  Hbrush red = CreateSolidBrush(Rgb(255, 0, 0));
  EXPECT_EQ(FillRect(c.dc, &all, red), 1);
  EXPECT_EQ(c.Pixel32(0, 0), 0xFF0000u);
  EXPECT_EQ(c.Pixel32(7, 7), 0xFF0000u);
  // Right and bottom are exclusive: this covers pixels 2 and 3 each way, which is why (4, 4) must
  // still be red.
  Rect part{2, 2, 4, 4};
  // A system colour index + 1 stands for that colour's brush.
  FillRect(c.dc, &part, HandleFromValue<Hbrush>(kColorWindow + 1));
  EXPECT_EQ(c.Pixel32(2, 2), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel32(3, 3), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel32(4, 4), 0xFF0000u);
  DeleteObject(HandleCast<Hgdiobj>(red));
}

TEST(Gdi, RasterOperationsCombinePixelValues) {
  Canvas src(2, 1, 32), dst(2, 1, 32);
  SetPixel(src.dc, 0, 0, Rgb(0xF0, 0x0F, 0x33));
  SetPixel(src.dc, 1, 0, Rgb(0x00, 0xFF, 0x00));
  struct Case {
    uint32_t rop;
    uint32_t expect0;
  } cases[] = {
      {kSrcCopy, 0xF00F33},
      {kSrcAnd, 0xF00F33 & 0x5555AA},
      {kSrcPaint, 0xF00F33 | 0x5555AA},
      {kSrcInvert, 0xF00F33 ^ 0x5555AA},
      {kNotSrcCopy, ~0xF00F33u & 0xFFFFFF},
      {kDstInvert, ~0x5555AAu & 0xFFFFFF},
      {kBlackness, 0},
      {kWhiteness, 0xFFFFFF},
  };
  // Source pixel 0 reads as 0xF00F33 and the destination as 0x5555AA. Worked for kSrcInvert: F0 ^
  // 55 = A5, 0F ^ 55 = 5A, 33 ^ AA = 99, giving 0xA55A99.
  for (const Case& k : cases) {
    // Set again on each pass, since the previous operation overwrote the pixel and several of the
    // operations read it.
    SetPixel(dst.dc, 0, 0, Rgb(0x55, 0x55, 0xAA));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, k.rop)) << std::hex << k.rop;
    EXPECT_EQ(dst.Pixel32(0, 0), k.expect0) << std::hex << k.rop;
  }
}

TEST(Gdi, MonochromeConversionFollowsTheBackgroundAndTextColours) {
  Canvas colour(3, 1, 32);
  SetPixel(colour.dc, 0, 0, Rgb(255, 0, 255));
  SetPixel(colour.dc, 1, 0, Rgb(1, 2, 3));
  SetPixel(colour.dc, 2, 0, Rgb(255, 0, 255));
  Hdc monoDc = CreateCompatibleDC(nullptr);
  Hbitmap mono = CreateBitmap(3, 1, 1, 1, nullptr);
  Hgdiobj old = SelectObject(monoDc, HandleCast<Hgdiobj>(mono));
  // Colour to mono: the source's background colour becomes 1, everything else 0.
  SetBkColor(colour.dc, Rgb(255, 0, 255));
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 3, 1, colour.dc, 0, 0, kSrcCopy));
  // A mono DC reads back a 1 bit as white and a 0 bit as black.
  EXPECT_EQ(GetPixel(monoDc, 0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(GetPixel(monoDc, 1, 0), Rgb(0, 0, 0));
  // Mono to colour: 0 takes the destination's text colour, 1 its background colour.
  Canvas out(3, 1, 32);
  // Neither colour is black or white, so a copy that merely widened the bits to black and white
  // would fail. Bit 1 must become Rgb(200, 100, 50), which is 0xC86432, and bit 0 must become
  // 0x0A141E.
  SetTextColor(out.dc, Rgb(10, 20, 30));
  SetBkColor(out.dc, Rgb(200, 100, 50));
  ASSERT_TRUE(BitBlt(out.dc, 0, 0, 3, 1, monoDc, 0, 0, kSrcCopy));
  EXPECT_EQ(out.Pixel32(0, 0), 0xC86432u);
  EXPECT_EQ(out.Pixel32(1, 0), 0x0A141Eu);
  SelectObject(monoDc, old);
  DeleteObject(HandleCast<Hgdiobj>(mono));
  DeleteDC(monoDc);
}

// The mask-and-merge sequence the skinning library uses for its transparent copies.
TEST(Gdi, TransparentBlitThroughMasksKeepsTheBackground) {
  const ColorRef key = Rgb(255, 0, 255);
  Canvas image(4, 1, 32), dest(4, 1, 32);
  SetPixel(image.dc, 0, 0, key);
  SetPixel(image.dc, 1, 0, Rgb(10, 200, 30));
  SetPixel(image.dc, 2, 0, key);
  // An opaque black pixel: it must come out black and not blue, which shows that the mask is built
  // from the key colour and not from darkness.
  SetPixel(image.dc, 3, 0, Rgb(0, 0, 0));
  Rect all{0, 0, 4, 1};
  Hbrush blue = CreateSolidBrush(Rgb(0, 0, 255));
  FillRect(dest.dc, &all, blue);
  Hdc maskDc = CreateCompatibleDC(nullptr);
  Hbitmap mask = CreateBitmap(4, 1, 1, 1, nullptr);
  Hgdiobj oldMask = SelectObject(maskDc, HandleCast<Hgdiobj>(mask));
  // The background colour decides which source pixels become 1, so it must be set before the copy
  // into the mask. The mask is then 1 0 1 0.
  SetBkColor(image.dc, key);
  BitBlt(maskDc, 0, 0, 4, 1, image.dc, 0, 0, kSrcCopy);  // key -> 1
  // Destination AND mask (keeps the background where the key was).
  SetBkColor(dest.dc, Rgb(255, 255, 255));
  SetTextColor(dest.dc, Rgb(0, 0, 0));
  // The mask widens to white, black, white, black, so the AND leaves the destination as blue, 0,
  // blue, 0.
  BitBlt(dest.dc, 0, 0, 4, 1, maskDc, 0, 0, kSrcAnd);
  // Image AND inverted mask (black where the key was), then OR into the destination.
  SetBkColor(image.dc, Rgb(0, 0, 0));
  SetTextColor(image.dc, Rgb(255, 255, 255));
  // Swapping the two colours widens the same mask inverted, so no second mask is needed. The image
  // becomes 0, 0x0AC81E, 0, 0; this overwrites the source image.
  BitBlt(image.dc, 0, 0, 4, 1, maskDc, 0, 0, kSrcAnd);
  // At each pixel at least one side is now zero, so the OR simply picks the other side.
  BitBlt(dest.dc, 0, 0, 4, 1, image.dc, 0, 0, kSrcPaint);
  EXPECT_EQ(dest.Pixel32(0, 0), 0x0000FFu);
  EXPECT_EQ(dest.Pixel32(1, 0), 0x0AC81Eu);
  EXPECT_EQ(dest.Pixel32(2, 0), 0x0000FFu);
  EXPECT_EQ(dest.Pixel32(3, 0), 0x000000u);
  SelectObject(maskDc, oldMask);
  DeleteObject(HandleCast<Hgdiobj>(mask));
  DeleteDC(maskDc);
  DeleteObject(HandleCast<Hgdiobj>(blue));
}

TEST(Gdi, EightBitSourcesConvertThroughTheirColourTable) {
  Canvas src(2, 1, 8, {Rgb(0, 0, 0), Rgb(12, 34, 56), Rgb(255, 255, 255)});
  // Indices are written directly: pixel 0 shows table entry 1, Rgb(12, 34, 56) or 0x0C2238, and
  // pixel 1 shows entry 2, white.
  src.bits[0] = 1;
  src.bits[1] = 2;
  Canvas dst(2, 1, 32);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, kSrcCopy));
  EXPECT_EQ(dst.Pixel32(0, 0), 0x0C2238u);
  EXPECT_EQ(dst.Pixel32(1, 0), 0xFFFFFFu);
  // Changing the colour table changes what the same indices show.
  RgbQuad blue{255, 0, 0, 0};
  // Works on the DIB selected into the DC and returns the number of entries set. Only entry 1
  // changes; the pixel bytes stay 1 and 2.
  EXPECT_EQ(SetDIBColorTable(src.dc, 1, 1, &blue), 1u);
  BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(dst.Pixel32(0, 0), 0x0000FFu);
  // Between two 8-bit DIBs with one colour table the indices are copied as they are.
  Canvas same(2, 1, 8, {Rgb(0, 0, 0), Rgb(0, 0, 255), Rgb(255, 255, 255)});
  // After the change above, the source table is black, blue, white, the same as the table given to
  // this canvas.
  BitBlt(same.dc, 0, 0, 2, 1, src.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(same.Pixel8(0, 0), 1);
  EXPECT_EQ(same.Pixel8(1, 0), 2);
}

TEST(Gdi, SixteenBitSurfacesPackFiveSixFive) {
  Canvas c(2, 1, 16, {}, true);
  SetPixel(c.dc, 0, 0, Rgb(255, 0, 0));
  SetPixel(c.dc, 1, 0, Rgb(0, 255, 0));
  EXPECT_EQ(c.Pixel16(0, 0), 0xF800);
  EXPECT_EQ(c.Pixel16(1, 0), 0x07E0);
  // Full green is stored as 63 in six bits and must widen back to 255. A plain shift left by two
  // would give 252.
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Rgb(0, 255, 0));
}

TEST(Gdi, StretchBltPicksNearestPixelsAndMirrors) {
  Canvas src(2, 1, 32), dst(4, 2, 32);
  SetPixel(src.dc, 0, 0, Rgb(255, 0, 0));
  SetPixel(src.dc, 1, 0, Rgb(0, 0, 255));
  // This mode repeats or drops whole pixels instead of blending, so the exact colours can be
  // checked. Going from 2 to 4 wide, columns 0 and 1 come from source pixel 0, and columns 2 and 3
  // from source pixel 1.
  SetStretchBltMode(dst.dc, kColorOnColor);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, kSrcCopy));
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(dst.Pixel32(0, y), 0xFF0000u);
    EXPECT_EQ(dst.Pixel32(1, y), 0xFF0000u);
    EXPECT_EQ(dst.Pixel32(2, y), 0x0000FFu);
    EXPECT_EQ(dst.Pixel32(3, y), 0x0000FFu);
  }
  // A negative width runs leftwards from x = 3 and covers columns 3 down to 0, so source pixel 0
  // ends up on the right.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, kSrcCopy));
  EXPECT_EQ(dst.Pixel32(0, 0), 0x0000FFu);
  EXPECT_EQ(dst.Pixel32(3, 0), 0xFF0000u);
}

TEST(Gdi, LinesLeaveOutTheirLastPixelAndShapesUsePenAndBrush) {
  Canvas c(10, 10, 32);
  Rect all{0, 0, 10, 10};
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  SelectObject(c.dc, GetStockObject(kBlackPen));
  MoveToEx(c.dc, 0, 0, nullptr);
  // Draws pixels 0 to 4. The current position still moves to (5, 0), so a following line would
  // start with the pixel left out here.
  LineTo(c.dc, 5, 0);
  EXPECT_EQ(c.Pixel32(4, 0), 0u);
  EXPECT_EQ(c.Pixel32(5, 0), 0xFFFFFFu);
  Point pos;
  GetCurrentPositionEx(c.dc, &pos);
  EXPECT_EQ(pos, (Point{5, 0}));
  Hbrush green = CreateSolidBrush(Rgb(0, 255, 0));
  Hgdiobj oldBrush = SelectObject(c.dc, HandleCast<Hgdiobj>(green));
  // Right and bottom are exclusive: the outline runs along 2 and 6, and the brush fills 3 to 5.
  Rectangle(c.dc, 2, 2, 7, 7);
  EXPECT_EQ(c.Pixel32(2, 2), 0u);         // outline
  EXPECT_EQ(c.Pixel32(6, 6), 0u);         // outline at right - 1
  EXPECT_EQ(c.Pixel32(4, 4), 0x00FF00u);  // fill
  EXPECT_EQ(c.Pixel32(7, 7), 0xFFFFFFu);  // outside
  // A hollow brush leaves the inside alone.
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  SelectObject(c.dc, GetStockObject(kNullBrush));
  // The box ends at 9 exclusive, so the outline touches 0 and 8 on both axes and its centre is (4,
  // 4).
  Ellipse(c.dc, 0, 0, 9, 9);
  EXPECT_EQ(c.Pixel32(4, 4), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel32(0, 4), 0u);
  EXPECT_EQ(c.Pixel32(8, 4), 0u);
  EXPECT_EQ(c.Pixel32(4, 0), 0u);
  EXPECT_EQ(c.Pixel32(4, 8), 0u);
  SelectObject(c.dc, oldBrush);
  DeleteObject(HandleCast<Hgdiobj>(green));
}

TEST(Gdi, PolygonsFillInsideAndWidePensDrawRound) {
  Canvas c(20, 20, 32);
  Rect all{0, 0, 20, 20};
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  Hbrush blue = CreateSolidBrush(Rgb(0, 0, 255));
  Hgdiobj oldBrush = SelectObject(c.dc, HandleCast<Hgdiobj>(blue));
  // Without a pen there is no outline, so the pixels checked below come from the brush alone.
  Hgdiobj oldPen = SelectObject(c.dc, GetStockObject(kNullPen));
  Point triangle[3] = {{2, 2}, {18, 2}, {2, 18}};
  Polygon(c.dc, triangle, 3);
  EXPECT_EQ(c.Pixel32(4, 4), 0x0000FFu);
  // The long edge follows x + y = 20. Here the sum is 32, outside, while (4, 4) gives 8, inside.
  EXPECT_EQ(c.Pixel32(16, 16), 0xFFFFFFu);  // beyond the long edge
  EXPECT_EQ(c.Pixel32(18, 3), 0xFFFFFFu);   // the right edge is left out
  // A three-pixel pen covers three pixels across a horizontal line.
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  Hpen wide = CreatePen(kPsSolid, 3, Rgb(255, 0, 0));
  SelectObject(c.dc, HandleCast<Hgdiobj>(wide));
  MoveToEx(c.dc, 5, 10, nullptr);
  LineTo(c.dc, 15, 10);
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(c.Pixel32(10, y), 0xFF0000u) << y;
  EXPECT_EQ(c.Pixel32(10, 8), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel32(10, 12), 0xFFFFFFu);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(HandleCast<Hgdiobj>(wide));
  DeleteObject(HandleCast<Hgdiobj>(blue));
}

TEST(Gdi, FocusRectangleDrawnTwiceLeavesNoTrace) {
  Canvas c(6, 6, 32);
  Rect all{0, 0, 6, 6};
  Hbrush grey = CreateSolidBrush(Rgb(120, 130, 140));
  FillRect(c.dc, &all, grey);
  Rect focus{1, 1, 5, 5};
  DrawFocusRect(c.dc, &focus);
  bool changed = false;
  // The focus rectangle is dotted, so only some pixels of its top edge need to differ from the
  // grey.
  for (int x = 1; x < 5; ++x) changed |= c.Pixel32(x, 1) != 0x78828Cu;
  EXPECT_TRUE(changed);
  // The rectangle is drawn by XOR, so the same call again restores the old pixels. The loop covers
  // the whole canvas to catch stray marks outside the rectangle too.
  DrawFocusRect(c.dc, &focus);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c.Pixel32(x, y), 0x78828Cu);
  }
  DeleteObject(HandleCast<Hgdiobj>(grey));
}

TEST(Gdi, PaletteIndicesResolveThroughTheSelectedPalette) {
  // The entries follow the LogPalette header in the same block, so the size is counted from the
  // offset of the entry array plus room for four.
  std::vector<uint8_t> buffer(offsetof(LogPalette, palPalEntry) + 4 * sizeof(PaletteEntry));
  LogPalette* lp = reinterpret_cast<LogPalette*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  PaletteEntry* e =
      reinterpret_cast<PaletteEntry*>(buffer.data() + offsetof(LogPalette, palPalEntry));
  e[0] = {0, 0, 0, 0};
  e[1] = {200, 10, 10, 0};
  e[2] = {10, 200, 10, 0};
  e[3] = {10, 10, 200, 0};
  Hpalette palette = CreatePalette(lp);
  ASSERT_NE(palette, nullptr);
  // By squared distance, entry 2 is 10² + 20² + 10² = 600 away, while black is 180² = 32400 away.
  EXPECT_EQ(GetNearestPaletteIndex(palette, Rgb(0, 180, 0)), 2u);
  EXPECT_EQ(GetNearestPaletteIndex(palette, Rgb(250, 0, 0)), 1u);
  Canvas c(1, 1, 32);
  SelectPalette(c.dc, palette, false);
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  // The value names a palette entry instead of a colour, and the DC's palette turns it into
  // Rgb(10, 10, 200) at the time of drawing.
  SetPixel(c.dc, 0, 0, PaletteIndex(3));
  EXPECT_EQ(c.Pixel32(0, 0), 0x0A0AC8u);
  PaletteEntry changed{1, 2, 3, 0};
  SetPaletteEntries(palette, 3, 1, &changed);
  // Drawn again because a 32-bit canvas stores the resolved colour: a palette change does not
  // touch pixels already there.
  SetPixel(c.dc, 0, 0, PaletteIndex(3));
  EXPECT_EQ(c.Pixel32(0, 0), 0x010203u);
  // The display has no palette hardware.
  EXPECT_EQ(GetDeviceCaps(nullptr, kRasterCaps) & kRcPalette, 0);
  EXPECT_NE(GetDeviceCaps(nullptr, kSizePalette), 256);
  EXPECT_EQ(GetDeviceCaps(nullptr, kBitsPixel), 32);
  EXPECT_EQ(GetDeviceCaps(nullptr, kLogPixelsY), 96);
  PaletteEntry system[256];
  // All 256 entries are reported even without palette hardware. The checks look at two entries
  // near the end, where fixed colours sit, and at one in the middle, which is black.
  EXPECT_EQ(GetSystemPaletteEntries(nullptr, 0, 256, system), 256u);
  EXPECT_EQ(system[249].peRed, 255);
  EXPECT_EQ(system[255].peBlue, 255);
  EXPECT_EQ(system[100].peRed, 0);
  // The palette is swapped out first so that the delete does not hit one still selected.
  SelectPalette(c.dc, HandleCast<Hpalette>(GetStockObject(kDefaultPalette)), false);
  DeleteObject(HandleCast<Hgdiobj>(palette));
}

TEST(Gdi, ObjectsDeletedWhileSelectedLiveUntilReleased) {
  Canvas c(1, 1, 32);
  Hbrush brush = CreateSolidBrush(Rgb(1, 2, 3));
  Hgdiobj old = SelectObject(c.dc, HandleCast<Hgdiobj>(brush));
  // Succeeds, but the brush is still selected in the DC, so its removal is put off until the DC
  // lets go of it.
  EXPECT_TRUE(DeleteObject(HandleCast<Hgdiobj>(brush)));
  EXPECT_EQ(GetObjectType(brush), kObjBrush);  // still selected, still usable
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 1, 1, kPatCopy));
  EXPECT_EQ(c.Pixel32(0, 0), 0x010203u);
  SelectObject(c.dc, old);
  EXPECT_EQ(GetObjectType(brush), 0u);  // gone now, and the handle stays dead
  // Each use of the dead handle must fail in its own way: null from selecting, false from
  // deleting, zero bytes from GetObject.
  EXPECT_EQ(SelectObject(c.dc, HandleCast<Hgdiobj>(brush)), nullptr);
  EXPECT_FALSE(DeleteObject(HandleCast<Hgdiobj>(brush)));
  LogBrush lb;
  EXPECT_EQ(GetObject(HandleCast<Hgdiobj>(brush), sizeof lb, &lb), 0);
  // Stock objects survive a delete.
  EXPECT_TRUE(DeleteObject(GetStockObject(kBlackPen)));
  EXPECT_EQ(GetObjectType(GetStockObject(kBlackPen)), kObjPen);
  // A bitmap lives in one memory DC at a time.
  Hdc other = CreateCompatibleDC(nullptr);
  // The Canvas constructor already selected this bitmap into c.dc, so a second DC must be refused.
  EXPECT_EQ(SelectObject(other, HandleCast<Hgdiobj>(c.bitmap)), nullptr);
  DeleteDC(other);
  EXPECT_FALSE(DeleteDC(other));
}

TEST(Gdi, SaveAndRestoreBringBackAttributesAndObjects) {
  Canvas c(1, 1, 32);
  SetTextColor(c.dc, Rgb(1, 1, 1));
  int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  SetTextColor(c.dc, Rgb(2, 2, 2));
  Hpen pen = CreatePen(kPsSolid, 1, Rgb(9, 9, 9));
  SelectObject(c.dc, HandleCast<Hgdiobj>(pen));
  // An empty rectangle leaves nothing to draw on, so the pixel write after the restore succeeds
  // only if the clip is restored as well.
  IntersectClipRect(c.dc, 0, 0, 0, 0);
  // A level of -1 means the most recent save, and restoring uses it up; that is why the second
  // call below fails.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), Rgb(1, 1, 1));
  EXPECT_EQ(GetCurrentObject(c.dc, kObjPen), GetStockObject(kBlackPen));
  EXPECT_TRUE(SetPixelV(c.dc, 0, 0, Rgb(5, 5, 5)));  // the empty clip went with the state
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  // The restore already put the black pen back, so this pen is no longer selected when it is
  // deleted.
  DeleteObject(HandleCast<Hgdiobj>(pen));
}

TEST(Gdi, ClipRectanglesLimitDrawing) {
  Canvas c(4, 1, 32);
  IntersectClipRect(c.dc, 1, 0, 3, 1);
  // The first clip leaves columns 1 and 2. Taking out column 2 leaves one rectangle, which is why
  // the clip box below is a simple region of {1, 0, 2, 1}.
  ExcludeClipRect(c.dc, 2, 0, 3, 1);
  Rect all{0, 0, 4, 1};
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  EXPECT_EQ(c.Pixel32(0, 0), 0u);
  EXPECT_EQ(c.Pixel32(1, 0), 0xFFFFFFu);
  EXPECT_EQ(c.Pixel32(2, 0), 0u);
  Rect box;
  EXPECT_EQ(GetClipBox(c.dc, &box), kSimpleRegion);
  EXPECT_EQ(box, (Rect{1, 0, 2, 1}));
  // A null region removes the clip altogether, so column 0 can be drawn again.
  SelectClipRgn(c.dc, nullptr);
  FillRect(c.dc, &all, HandleCast<Hbrush>(GetStockObject(kWhiteBrush)));
  EXPECT_EQ(c.Pixel32(0, 0), 0xFFFFFFu);
}

// A small 8-bit BMP file image: 3 x 2 pixels, bottom-up, three colours.
std::vector<uint8_t> SmallBmp() {
  // File header 14, info header 40, three colours of 4 bytes and two rows of 3 pixels padded to 4:
  // 74 bytes in all.
  std::vector<uint8_t> d(14 + 40 + 3 * 4 + 2 * 4, 0);
  // Writes the low byte first, as BMP files require, whatever the byte order of the machine.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, static_cast<uint32_t>(d.size()));
  // Pixels start at byte 66, right after the colour table. The loader tests damage this field and
  // others by their byte offset, so the layout must not shift.
  put32(10, 14 + 40 + 12);
  put32(14, 40);
  put32(18, 3);
  // A positive height marks the rows as bottom-up.
  put32(22, 2);
  d[26] = 1;
  d[28] = 8;
  put32(46, 3);
  // Colours as blue, green, red, 0: red, green, blue.
  uint8_t colors[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  std::memcpy(d.data() + 54, colors, 12);
  // Bottom row first: 2 1 0, then the top row 0 1 2.
  uint8_t rows[8] = {2, 1, 0, 0, 0, 1, 2, 0};
  std::memcpy(d.data() + 66, rows, 8);
  return d;
}

TEST(Gdi, BitmapsLoadFromBmpDataAndRejectDamage) {
  std::vector<uint8_t> bmp = SmallBmp();
  Hbitmap bitmap = LoadBitmapFromMemory(bmp.data(), static_cast<uint32_t>(bmp.size()), true);
  ASSERT_NE(bitmap, nullptr);
  DibSection ds{};
  // A return of the full DibSection size shows that the bitmap is a DIB section; a plain bitmap
  // fills only the smaller bitmap structure.
  ASSERT_EQ(GetObject(HandleCast<Hgdiobj>(bitmap), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 3);
  EXPECT_EQ(ds.dsBm.bmHeight, 2);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 8);
  Hdc dc = CreateCompatibleDC(nullptr);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
  // The top row is the second one stored, 0 1 2, so its first pixel is red. The bottom row is
  // stored first and starts with index 2, blue.
  EXPECT_EQ(GetPixel(dc, 0, 0), Rgb(255, 0, 0));  // top-left
  EXPECT_EQ(GetPixel(dc, 2, 0), Rgb(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 0, 1), Rgb(0, 0, 255));  // bottom-left
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(HandleCast<Hgdiobj>(bitmap));

  // Damaged files: cut short, a pixel offset past the end, a colour table too long.
  std::vector<uint8_t> shortData(bmp.begin(), bmp.begin() + 70);
  EXPECT_EQ(LoadBitmapFromMemory(shortData.data(), static_cast<uint32_t>(shortData.size()), false),
            nullptr);
  std::vector<uint8_t> badOffset = bmp;
  // The two low bytes turn the pixel offset 66 into 65535, far past the 74 bytes of the file.
  badOffset[10] = 0xFF;
  badOffset[11] = 0xFF;
  EXPECT_EQ(LoadBitmapFromMemory(badOffset.data(), static_cast<uint32_t>(badOffset.size()), false),
            nullptr);
  std::vector<uint8_t> badColors = bmp;
  // 200 colours would need 800 bytes, more than the whole file.
  badColors[46] = 200;
  EXPECT_EQ(LoadBitmapFromMemory(badColors.data(), static_cast<uint32_t>(badColors.size()), false),
            nullptr);
  std::vector<uint8_t> hugeWidth = bmp;
  // Byte 21 is the top byte of the width, which becomes 0x7F000003. Its row size in bits no longer
  // fits in 32 bits.
  hugeWidth[21] = 0x7F;
  EXPECT_EQ(LoadBitmapFromMemory(hugeWidth.data(), static_cast<uint32_t>(hugeWidth.size()), false),
            nullptr);
  // The data is intact, but the given size is shorter than the 14-byte file header, so the loader
  // has to go by the size.
  EXPECT_EQ(LoadBitmapFromMemory(bmp.data(), 10, false), nullptr);
}

TEST(Gdi, DibsToTheDeviceHonourBottomUpRows) {
  // A bottom-up 2 x 2 32-bit DIB: bottom row red green, top row blue white.
  uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  BitmapInfo info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = 2;
  // Positive, so pixels[0] and pixels[1] form the bottom row, and the top-left pixel is pixels[2],
  // blue.
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  Canvas c(2, 2, 32);
  // The result is the number of rows copied, not a plain success flag.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, pixels, &info, kDibRgbColors, kSrcCopy), 2);
  EXPECT_EQ(c.Pixel32(0, 0), 0x0000FFu);
  EXPECT_EQ(c.Pixel32(1, 1), 0x00FF00u);
  Canvas d(2, 2, 32);
  // The 0 and 2 before the pixel pointer are the first scan line and the number of lines supplied;
  // the result counts the lines set.
  EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 2, 2, 0, 0, 0, 2, pixels, &info, kDibRgbColors), 2);
  EXPECT_EQ(d.Pixel32(0, 0), 0x0000FFu);
  EXPECT_EQ(d.Pixel32(0, 1), 0xFF0000u);
}

}  // namespace
}  // namespace plat
