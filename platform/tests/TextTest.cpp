// Text on the built-in strikes: exact and repeatable measuring, DrawText layout, the
// registry's faces and enumeration, and text drawn onto an 8-bit surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace plat {
namespace {

// A memory DC with one bitmap and one font selected. Tests draw through dc and read the result
// straight from bits, which points into the bitmap's own memory and is valid only as long as the
// bitmap lives.
struct TextCanvas {
  Hdc dc = nullptr;
  Hbitmap bitmap = nullptr;
  Hgdiobj oldBitmap = nullptr;
  Hfont font = nullptr;
  Hgdiobj oldFont = nullptr;
  uint8_t* bits = nullptr;
  int width, height, bpp, stride;

  TextCanvas(int w, int h, const char* face, int fontHeight, int weight = kFwNormal, int depth = 32,
             const std::vector<ColorRef>& colors = {}) {
    width = w;
    height = h;
    bpp = depth;
    // The colour table must follow the header directly in memory, because the whole struct is
    // passed as a BitmapInfo. It has room for the 256 entries an 8-bit bitmap can use.
    struct {
      BitmapInfoHeader header;
      RgbQuad colors[256];
    } info{};
    // The negative height makes the bitmap top-down, so row 0 is the top one and row y starts at
    // bits + y * stride.
    info.header = BitmapInfoHeader{40,     w, -h, 1, static_cast<uint16_t>(depth),
                                   kBiRgb, 0, 0,  0, static_cast<uint32_t>(colors.size()),
                                   0};
    for (size_t i = 0; i < colors.size(); ++i) {
      // RgbQuad stores blue first while ColorRef keeps red in its low byte, so the channels are
      // taken apart and reordered one by one.
      info.colors[i] = RgbQuad{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
    }
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BitmapInfo*>(&info), kDibRgbColors, &p,
                              nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    // Rows are padded to whole 32-bit words. A width of 13 at 8 bits is 104 bits, (104 + 31) / 32
    // gives 4 words, and the stride is 16 bytes.
    stride = ((w * depth + 31) / 32) * 4;
    dc = CreateCompatibleDC(nullptr);
    oldBitmap = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
    font = CreateFont(fontHeight, 0, 0, 0, weight, 0, 0, 0, kAnsiCharset, 0, 0, 0, 0, face);
    oldFont = SelectObject(dc, HandleCast<Hgdiobj>(font));
  }
  ~TextCanvas() {
    // GDI objects should not be deleted while a DC still holds them, so the original font and
    // bitmap go back in before the deletions.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(HandleCast<Hgdiobj>(font));
    DeleteDC(dc);
    DeleteObject(HandleCast<Hgdiobj>(bitmap));
  }
  int Width(const std::string& s) {
    Size size{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  // At 8 bits the result is the colour table index. At 32 bits it is 0xRRGGBB with the unused top
  // byte masked off, so pure blue reads as 0x0000FF.
  uint32_t Pixel(int x, int y) const {
    if (bpp == 8) return bits[y * stride + x];
    uint32_t v;
    std::memcpy(&v, bits + y * stride + x * 4, 4);
    return v & 0xFFFFFF;
  }
  void Clear() {
    // Filling with 0xFF gives white at 32 bits. At 8 bits it gives index 255, which Ink would not
    // take for white, so Ink is meaningful on 32-bit canvases only.
    std::memset(bits, 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(height));
  }
  // Bounding box of pixels that are not white.
  Rect Ink() const {
    // The box starts inside out, so the first inked pixel sets all four sides. A blank canvas
    // keeps right and bottom at 0, which a caller can test for.
    Rect r{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (Pixel(x, y) != 0xFFFFFF) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          // Right and bottom are one past the last inked pixel, as usual for a Rect: a single
          // pixel at x = 4 gives left 4 and right 5.
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
      }
    }
    return r;
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> all;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) all.push_back(Pixel(x, y));
    }
    return all;
  }
};

// The samples include an ampersand, which plain measuring must count as a character, and bytes
// above 0x7F, which are negative where char is signed.
const char* const kSamples[] = {"The quick brown fox", "Velantro 07 Demo",      "&File",
                                "Sans Serif 123.45",   "\xB0 \xE9\xE8\xFC\xDF", "WWWWiiii"};

TEST(Text, ExtentsAreSumsOfWholeAdvancesAndRepeat) {
  for (const char* face : {"Arial", "Sans Serif", "V Sans Serif"}) {
    for (int height : {-8, -11, -13, -17, 12}) {
      TextCanvas a(8, 8, face, height), b(8, 8, face, height);
      for (const char* sample : kSamples) {
        int sum = 0;
        for (const char* p = sample; *p; ++p) {
          int w = 0;
          // Without the cast a byte such as 0xE9 could be sign-extended and ask for the width of a
          // huge character code instead of 233.
          uint8_t c = static_cast<uint8_t>(*p);
          ASSERT_TRUE(GetCharWidth32(a.dc, c, c, &w));
          sum += w;
        }
        // The width of a string must be the plain sum of its character widths, with no kerning and
        // no fractions rounded at the end.
        EXPECT_EQ(a.Width(sample), sum) << face << " " << height << " " << sample;
        EXPECT_EQ(b.Width(sample), sum);  // a second font object measures the same
        EXPECT_GT(sum, 0);
      }
    }
  }
}

TEST(Text, RegistryFacesHaveTheirOwnMetrics) {
  TextCanvas terminal(8, 8, "Terminal", 16);
  TextMetric tm{};
  ASSERT_TRUE(GetTextMetrics(terminal.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 6);
  EXPECT_EQ(tm.tmPitchAndFamily & kTmpfFixedPitch, 0);  // fixed pitch: the bit is clear
  EXPECT_EQ(terminal.Width("Hello, world"), 12 * 6);

  // Both faces get the same height request, so the differences checked below come from the faces
  // themselves.
  TextCanvas arial(8, 8, "Arial", -11), sans(8, 8, "Sans Serif", -11);
  TextMetric ta{}, ts{};
  ASSERT_TRUE(GetTextMetrics(arial.dc, &ta));
  ASSERT_TRUE(GetTextMetrics(sans.dc, &ts));
  EXPECT_NE(ta.tmPitchAndFamily & kTmpfTrueType, 0);
  EXPECT_EQ(ts.tmPitchAndFamily & kTmpfTrueType, 0);
  EXPECT_EQ(ta.tmHeight - ta.tmInternalLeading, 11);  // a negative height is the character height
  char face[32];
  GetTextFace(sans.dc, sizeof face, face);
  EXPECT_STREQ(face, "Sans Serif");

  // A positive height is the cell height.
  TextCanvas cell(8, 8, "Sans Serif", 12);
  TextMetric tc{};
  ASSERT_TRUE(GetTextMetrics(cell.dc, &tc));
  // The face may settle for a cell somewhat smaller than the 12 asked for, but not for a larger
  // one.
  EXPECT_LE(tc.tmHeight, 12);
  EXPECT_GE(tc.tmHeight, 10);

  TextCanvas bold(8, 8, "Arial", -11, kFwBold);
  EXPECT_GT(bold.Width("Bold text here"), arial.Width("Bold text here"));
  // Unknown faces land on a registry face.
  TextCanvas unknown(8, 8, "No Such Face", -11);
  EXPECT_EQ(unknown.Width("Same width"), arial.Width("Same width"));
}

TEST(Text, EnumerationReportsTrueTypeStylesByFullName) {
  struct Seen {
    std::vector<std::string> full, style;
    std::vector<uint32_t> types;
  } seen;
  // The lambda captures nothing, so it can be passed as a plain function pointer. It reaches the
  // results through lp, which carries the address of seen.
  auto collect = [](const EnumLogFontEx* elf, const NewTextMetricEx*, uint32_t type,
                    LParam lp) -> int {
    Seen* s = reinterpret_cast<Seen*>(lp);
    s->full.push_back(elf->elfFullName);
    s->style.push_back(elf->elfStyle);
    s->types.push_back(type);
    // A nonzero result asks for the next font; returning 0 would end the enumeration after the
    // first.
    return 1;
  };
  LogFont request;
  request.lfCharSet = kDefaultCharset;
  std::strcpy(request.lfFaceName, "Arial");
  EnumFontFamiliesEx(nullptr, &request, collect, reinterpret_cast<LParam>(&seen), 0);
  // This is an ASSERT because the lines below index entries 1 and 3. They also fix the order of
  // the styles: bold comes second and bold italic last.
  ASSERT_EQ(seen.full.size(), 4u);
  EXPECT_EQ(seen.full[1], "Arial Bold");
  EXPECT_EQ(seen.style[3], "Bold Italic");
  for (uint32_t t : seen.types) EXPECT_EQ(t, kTrueTypeFontType);

  seen = Seen{};
  std::strcpy(request.lfFaceName, "Sans Serif");
  EnumFontFamiliesEx(nullptr, &request, collect, reinterpret_cast<LParam>(&seen), 0);
  ASSERT_EQ(seen.full.size(), 1u);
  EXPECT_EQ(seen.types[0], kRasterFontType);

  seen = Seen{};
  // With no face name the enumeration lists families instead of the styles of one family.
  request.lfFaceName[0] = 0;
  EnumFontFamiliesEx(nullptr, &request, collect, reinterpret_cast<LParam>(&seen), 0);
  EXPECT_EQ(seen.full.size(), 4u);  // one entry per family
}

TEST(Text, DrawTextBreaksAtBlanksAndMeasuresExactly) {
  TextCanvas c(200, 100, "Sans Serif", -11);
  TextMetric tm{};
  GetTextMetrics(c.dc, &tm);
  int lineHeight = tm.tmHeight;
  std::string text = "alpha beta gamma";
  int twoWords = c.Width("alpha beta");
  // The rectangle is exactly as wide as "alpha beta" and has no height. Only "gamma" has to wrap,
  // and kDtCalcRect moves the bottom edge down to hold both lines.
  Rect r{10, 5, 10 + twoWords, 5};
  int h = DrawText(c.dc, text.c_str(), -1, &r, kDtCalcRect | kDtWordBreak);
  // The return value is the height of the text, not the bottom coordinate: the top of 5 is added
  // in r.bottom but not in h.
  EXPECT_EQ(h, 2 * lineHeight);
  EXPECT_EQ(r.bottom, 5 + 2 * lineHeight);
  EXPECT_EQ(r.right, 10 + twoWords);
  // One pixel less and "beta" no longer fits beside "alpha".
  r = Rect{10, 5, 10 + twoWords - 1, 5};
  EXPECT_EQ(DrawText(c.dc, text.c_str(), -1, &r, kDtCalcRect | kDtWordBreak), 3 * lineHeight);
  int widest = std::max({c.Width("alpha"), c.Width("beta"), c.Width("gamma")});
  EXPECT_EQ(r.right, 10 + widest);  // narrowed to the widest line
  // A word wider than the rectangle widens it.
  r = Rect{0, 0, 5, 0};
  DrawText(c.dc, "unbreakable", -1, &r, kDtCalcRect | kDtWordBreak);
  EXPECT_EQ(r.right, c.Width("unbreakable"));
  // A non-breaking space (0xA0 in the code page) joins its words: the line breaks before
  // them, where a plain blank would have let the second word go on alone.
  std::string joined =
      "flight of Velantro\xA0"
      "07";
  int upToName = c.Width("flight of Velantro");
  r = Rect{0, 0, upToName, 0};
  EXPECT_EQ(DrawText(c.dc, "flight of Velantro 07", -1, &r, kDtCalcRect | kDtWordBreak),
            2 * lineHeight);
  // The first line, "flight of Velantro", fills the width exactly, and "07" stands alone on the
  // second.
  EXPECT_EQ(r.right, upToName);
  r = Rect{0, 0, upToName, 0};
  EXPECT_EQ(DrawText(c.dc, joined.c_str(), -1, &r, kDtCalcRect | kDtWordBreak), 2 * lineHeight);
  // The literal is split in two because a hex escape takes all hex digits that follow, so "\xA007"
  // would be read as one oversized character. The lines here are "flight of" and the joined pair,
  // and the pair is the wider.
  EXPECT_EQ(r.right, c.Width("Velantro\xA0"
                             "07"));
  EXPECT_EQ(c.Width("Velantro\xA0"
                    "07"),
            c.Width("Velantro 07"));  // drawn as a blank
  // Line ends start new lines; without word breaking the widest line sets the width.
  r = Rect{0, 0, 0, 0};
  // The pair \r\n counts as one line end, so the text makes three lines and not four.
  EXPECT_EQ(DrawText(c.dc, "one\r\ntwo three\nfour", -1, &r, kDtCalcRect), 3 * lineHeight);
  EXPECT_EQ(r.right, c.Width("two three"));
  // Prefix markers take no room; a doubled one is one ampersand.
  r = Rect{0, 0, 0, 0};
  DrawText(c.dc, "&File && Edit", -1, &r, kDtCalcRect | kDtSingleLine);
  // Width measures ampersands literally, so the expected string is written the way it should
  // appear, with one ampersand left of the three.
  EXPECT_EQ(r.right, c.Width("File & Edit"));
  r = Rect{0, 0, 0, 0};
  DrawText(c.dc, "&File", -1, &r, kDtCalcRect | kDtSingleLine | kDtNoPrefix);
  EXPECT_EQ(r.right, c.Width("&File"));
}

TEST(Text, DrawTextAlignsClipsAndShortensWithEllipses) {
  TextCanvas c(120, 40, "Arial", -11);
  // With a transparent background only the strokes of the letters are painted, so Ink measures the
  // text and not its cells.
  SetBkMode(c.dc, kTransparent);
  c.Clear();
  Rect r{0, 0, 120, 40};
  DrawText(c.dc, "Mid", -1, &r, kDtCenter | kDtVCenter | kDtSingleLine);
  Rect centred = c.Ink();
  int w = c.Width("Mid");
  // The ink is not centred to the pixel, since letters leave uneven room around them inside their
  // cells. The tolerances allow for that.
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 60.0, 3.0);
  EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 20.0, 4.0);
  c.Clear();
  DrawText(c.dc, "Mid", -1, &r, kDtRight | kDtSingleLine);
  Rect right = c.Ink();
  EXPECT_LE(right.right, 120);
  EXPECT_GE(right.left, 120 - w);
  // Text that does not fit is clipped to the rectangle...
  c.Clear();
  Rect narrow{10, 0, 40, 20};
  DrawText(c.dc, "a long line of text", -1, &narrow, kDtSingleLine);
  Rect clipped = c.Ink();
  EXPECT_GE(clipped.left, 10);
  EXPECT_LE(clipped.right, 40);
  // ...or shortened with an ellipsis to exactly what fits.
  c.Clear();
  DrawText(c.dc, "a long line of text", -1, &narrow, kDtSingleLine | kDtEndEllipsis);
  std::vector<uint32_t> ellipsis = c.Pixels();
  // The expected text is rebuilt by hand: characters are dropped from the end until the rest and
  // three dots fit the 30 pixels between 10 and 40.
  std::string shortened = "a long line of text";
  while (!shortened.empty() && c.Width(shortened + "...") > 30) shortened.pop_back();
  c.Clear();
  // This copy is drawn without clipping, so equal pixels also show that the shortened text fits
  // and nothing was merely cut off.
  DrawText(c.dc, (shortened + "...").c_str(), -1, &narrow, kDtSingleLine | kDtNoClip);
  EXPECT_EQ(c.Pixels(), ellipsis);
  // A path keeps its file name.
  c.Clear();
  // The rectangle is exactly as wide as the expected short form, so the folders in the middle have
  // to give way while the drive and file name stay.
  Rect path{0, 0, c.Width("C:\\...\\file.txt"), 20};
  DrawText(c.dc, "C:\\some\\deep\\folder\\file.txt", -1, &path, kDtSingleLine | kDtPathEllipsis);
  std::vector<uint32_t> pathPixels = c.Pixels();
  c.Clear();
  DrawText(c.dc, "C:\\...\\file.txt", -1, &path, kDtSingleLine);
  EXPECT_EQ(c.Pixels(), pathPixels);
}

TEST(Text, SameTextDrawsTheSamePixels) {
  std::vector<uint32_t> first;
  // Each round builds a new canvas and a new font, so the match does not depend on reusing the
  // same objects.
  for (int round = 0; round < 2; ++round) {
    TextCanvas c(160, 20, "V Sans Serif", 8);
    c.Clear();
    SetTextColor(c.dc, Rgb(0, 0, 0));
    SetBkMode(c.dc, kTransparent);
    TextOut(c.dc, 2, 2, "KAXZ 113.90 ATIS", 16);
    if (round == 0) {
      first = c.Pixels();
      // Two blank canvases would compare equal too, so the first round must have drawn something.
      EXPECT_NE(c.Ink().right, 0);
    } else {
      EXPECT_EQ(c.Pixels(), first);
    }
  }
}

TEST(Text, OpaqueAndClippedTextStaysInItsRectangle) {
  TextCanvas c(60, 20, "Terminal", 16);
  c.Clear();
  SetBkColor(c.dc, Rgb(0, 0, 255));
  Rect box{5, 2, 25, 18};
  // Ten letters of 6 pixels starting at x = 0 cover the full 60 pixels of the canvas, so without
  // clipping they would spill out on both sides of the box.
  ExtTextOut(c.dc, 0, 0, kEtoOpaque | kEtoClipped, &box, "WWWWWWWWWW", 10, nullptr);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) {
      bool inside = x >= 5 && x < 25 && y >= 2 && y < 18;
      if (!inside) {
        EXPECT_EQ(c.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  // This is the last pixel inside the box, as its right and bottom edges are exclusive. Row 17
  // lies below the 16-pixel text cell, so its blue comes from the background fill.
  EXPECT_EQ(c.Pixel(24, 17), 0x0000FFu);
}

// The status lines and the chart draw through a DC onto an 8-bit picture: every colour
// becomes the nearest entry of that picture's own colour table.
TEST(Text, TextOnAnEightBitSurfaceTakesTheNearestIndex) {
  // Entries 1 and 4 are both reds, so the search has to compare distances. From pure red, entry 4
  // is off by 15 in one channel, while entry 1 is off by 45, 20 and 10.
  std::vector<ColorRef> table = {Rgb(0, 0, 0), Rgb(210, 20, 10), Rgb(0, 0, 250), Rgb(255, 255, 255),
                                 Rgb(240, 0, 0)};
  TextCanvas c(80, 20, "Terminal", 16, kFwNormal, 8, table);
  // Index 2 is nearest to neither the text colour nor the background colour, so it marks the
  // pixels that were not touched.
  std::memset(c.bits, 2, static_cast<size_t>(c.stride) * 20);
  SetTextColor(c.dc, Rgb(255, 0, 0));    // nearest: entry 4
  SetBkColor(c.dc, Rgb(250, 250, 250));  // nearest: entry 3
  SetBkMode(c.dc, kOpaque);
  TextOut(c.dc, 0, 0, "AB", 2);
  int ink = 0, back = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 12; ++x) {
      uint32_t v = c.Pixel(x, y);
      // Each pixel of the two 6 by 16 cells is either full ink or full background. A blended edge
      // would map to some other entry or miscolour the text.
      EXPECT_TRUE(v == 4 || v == 3) << v;
      ink += v == 4;
      back += v == 3;
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(back, 50);
  EXPECT_EQ(c.Pixel(12, 0), 2u);  // nothing beyond the two cells
  // A palette index picks that entry when its colour is the same.
  std::vector<uint8_t> buffer(offsetof(LogPalette, palPalEntry) + 5 * sizeof(PaletteEntry));
  LogPalette* lp = reinterpret_cast<LogPalette*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 5;
  PaletteEntry* entries =
      reinterpret_cast<PaletteEntry*>(buffer.data() + offsetof(LogPalette, palPalEntry));
  for (size_t i = 0; i < 5; ++i)
    entries[i] = PaletteEntry{GetRValue(table[i]), GetGValue(table[i]), GetBValue(table[i]), 0};
  Hpalette palette = CreatePalette(lp);
  SelectPalette(c.dc, palette, false);
  // Entry 1 of the palette has the same colour as entry 1 of the picture's table, so the ink must
  // come out as 1 and not as the other red, 4.
  SetTextColor(c.dc, PaletteIndex(1));
  SetBkMode(c.dc, kTransparent);
  std::memset(c.bits, 2, static_cast<size_t>(c.stride) * 20);
  TextOut(c.dc, 0, 0, "X", 1);
  bool sawOne = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 6; ++x) {
      uint32_t v = c.Pixel(x, y);
      EXPECT_TRUE(v == 1 || v == 2);
      sawOne |= v == 1;
    }
  }
  EXPECT_TRUE(sawOne);
  // The stock palette replaces the test's own before that is deleted. The canvas destructor puts
  // back only the font and the bitmap.
  SelectPalette(c.dc, HandleCast<Hpalette>(GetStockObject(kDefaultPalette)), false);
  DeleteObject(HandleCast<Hgdiobj>(palette));
}

}  // namespace
}  // namespace plat
