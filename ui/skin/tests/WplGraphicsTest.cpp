// The library palette and its loaders, the font factory, the bitmap loader and the copies.
#include <cstring>

#include "ui/skin/tests/SkinTestSupport.h"

namespace skintest {
namespace {

using SkinGraphics = SkinTest;

// A RIFF "PAL " image of n entries, entry i being (i, 2i, 3i).
std::vector<uint8_t> RiffPalette(uint32_t n) {
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts only what follows the size field: 4 for the form type, 8 for the data
  // chunk's header, 4 for version and count, then 4 per entry. Twenty entries give 96, in a file
  // of 104 bytes.
  Put32(&out, 4 + 8 + 4 + n * 4);
  out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
  Put32(&out, 4 + n * 4);
  Put16(&out, 0x300);
  Put16(&out, static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    out.push_back(static_cast<uint8_t>(i));
    // The cast keeps the low byte, so in a large palette green and blue wrap: entry 246 gets green
    // 492 - 256 = 236.
    out.push_back(static_cast<uint8_t>(2 * i));
    out.push_back(static_cast<uint8_t>(3 * i));
    out.push_back(0);
  }
  return out;
}

// Reads the library palette afresh on each call, so a value kept from an earlier call serves as a
// snapshot to compare with.
PaletteEntry Entry(uint32_t i) {
  PaletteEntry e{};
  GetPaletteEntries(wplGetPalette(), i, 1, &e);
  return e;
}

TEST_F(SkinGraphics, PaletteRangesAndPaletteResourcesSetOnlyTheFreeEntries) {
  ASSERT_TRUE(wplInitPalette(0));
  EXPECT_EQ(Entry(100).peFlags, kPcNoCollapse);
  // Taken before the first change, so the later checks hold whatever colours the fixed entries
  // have.
  PaletteEntry low = Entry(5), high = Entry(246);
  uint32_t colours[20];
  // A ColorRef has red in its low byte, so the reds run 0x30, 0x31 and so on. Set from entry 240,
  // the 20 colours would run to 259, past both the last free entry, 245, and the end of the
  // palette.
  for (uint32_t i = 0; i < 20; ++i) colours[i] = 0x00102030 + i;
  wplSetPaletteRange(240, 20, colours);
  EXPECT_EQ(Entry(240).peRed, 0x30);
  EXPECT_EQ(Entry(245).peRed, 0x35);
  EXPECT_EQ(Entry(246).peRed, high.peRed);  // a static colour, untouched
  wplSetPaletteRange(5, 3, colours);
  wplSetPaletteRange(246, 3, colours);
  EXPECT_EQ(Entry(5).peRed, low.peRed);

  TestSkin skin;
  skin.palettes["Twenty"] = RiffPalette(20);
  skin.palettes["Ten"] = RiffPalette(10);
  skin.palettes["Short"] = std::vector<uint8_t>(12, 0xAB);  // shorter than the file header
  skin.palettes["Full"] = RiffPalette(256);
  Hinstance module = Install(skin);
  // Gives entry 10 a green of 0x20, or 32, so that the 20 expected below can only come from the
  // resource.
  wplSetPaletteRange(10, 1, colours);
  EXPECT_TRUE(wplLoadPalette(module, "Twenty", kPaletteResourceType));
  EXPECT_EQ(Entry(10).peGreen, 20);
  EXPECT_EQ(Entry(19).peBlue, 57);
  EXPECT_EQ(Entry(20).peRed, 0);  // past the resource's own entries
  // Ten entries cover only indices 0 to 9. None reaches entry 10, the first one set here, so the
  // load is expected to report failure.
  EXPECT_FALSE(wplLoadPalette(module, "Ten", kPaletteResourceType));
  EXPECT_FALSE(wplLoadPalette(module, "Short", kPaletteResourceType));
  EXPECT_FALSE(wplLoadPalette(module, "Absent", kPaletteResourceType));
  EXPECT_TRUE(wplLoadPalette(module, "Full", kPaletteResourceType));
  EXPECT_EQ(Entry(245).peRed, 245);
  EXPECT_EQ(Entry(246).peGreen, high.peGreen);
}

TEST_F(SkinGraphics, FontsAreMadeFromFaceStyleAndFlags) {
  // Positive sizes are points: at 96 dots to the inch, 10 gives 10 * 96 / 72 = 13.3, so -13, and 8
  // gives 10.7, so -11. A negative size is already a height and stays as it is. A named style
  // outranks the flags: "Regular" with the bold flag stays at normal weight.
  struct Case {
    const char* face;
    const char* style;
    int size;
    uint32_t flags;
    bool made;
    int height, weight, italic, underline;
  } cases[] = {
      {"Arial", nullptr, 10, kWplFontBold, true, -13, kFwBold, 0, 0},
      {"Arial", nullptr, 10, kWplFontItalic | kWplFontUnderline, true, -13, kFwNormal, 1, 1},
      {"Arial", nullptr, 8, kWplFontBold | kWplFontItalic, true, -11, kFwBold, 1, 0},
      {"Arial", "Bold", -20, 0, true, -20, kFwBold, 0, 0},
      {"Arial", "Regular", 12, kWplFontBold, true, -16, kFwNormal, 0, 0},
      {"Nonesuch", nullptr, 10, kWplFontMustExist, false, 0, 0, 0, 0},
      {"Nonesuch", nullptr, 10, kWplFontBold, true, -13, kFwBold, 0, 0},
      {nullptr, nullptr, 9, 0, true, -12, kFwNormal, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.face ? c.face : "-") << " " << c.flags);
    Hfont font = wplCreateFont(nullptr, c.face, c.style, c.size, c.flags, -1);
    // Only the row with the must-exist flag expects no font; the same unknown face without the
    // flag still yields a substitute in the weight asked for.
    ASSERT_EQ(font != nullptr, c.made);
    if (!font) continue;
    LogFont lf;
    ASSERT_NE(GetObject(HandleCast<Hgdiobj>(font), sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    DeleteObject(HandleCast<Hgdiobj>(font));
  }
  // The style names are the program's words for them.
  wplSetFontStyleNames("Gras", nullptr, nullptr, nullptr);
  // At 72 dots to the inch a point is a pixel, hence the height of -10.
  Hfont unknownBold = wplCreateFont(nullptr, "Arial", nullptr, 10, kWplFontBold, 72);
  LogFont lf;
  GetObject(HandleCast<Hgdiobj>(unknownBold), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -10);
  EXPECT_EQ(lf.lfWeight, kFwBold);  // the flags still ask for bold
  DeleteObject(HandleCast<Hgdiobj>(unknownBold));
  // The names are set for the whole library, not for one font, so they are put back for the tests
  // that run after this one.
  wplSetFontStyleNames("Bold", nullptr, nullptr, nullptr);
}

// The bitmap does not need the screen context once it is made, so that goes back at once; the
// caller deletes the bitmap.
Hbitmap ScreenBitmap(int w, int h) {
  Hdc screen = GetDC(nullptr);
  Hbitmap b = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  return b;
}

// A memory bitmap and its context, for reading back pixels.
struct Board {
  Hdc dc = CreateCompatibleDC(nullptr);
  Hbitmap bitmap;
  Hgdiobj old;
  // Compatible with the screen: a fresh memory context holds a one-bit bitmap.
  Board(int w, int h, ColorRef fill) : bitmap(ScreenBitmap(w, h)) {
    // The context's first bitmap is kept because it must go back in before the new one can be
    // deleted.
    old = SelectObject(dc, HandleCast<Hgdiobj>(bitmap));
    Hbrush b = CreateSolidBrush(fill);
    Rect r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(HandleCast<Hgdiobj>(b));
  }
  ~Board() {
    // The order matters: GDI does not delete a bitmap that is still selected into a context.
    SelectObject(dc, old);
    DeleteObject(HandleCast<Hgdiobj>(bitmap));
    DeleteDC(dc);
  }
  ColorRef At(int x, int y) const { return GetPixel(dc, x, y); }
};

// A 4 by 2 source: magenta, red, magenta, green / red, magenta, green, magenta.
Hbitmap KeyedSource() {
  // These are 0xRRGGBB, top row first, the reverse of the byte order of a ColorRef: 0xFF0000 reads
  // back as Rgb(255, 0, 0).
  std::vector<uint32_t> px = {0xFF00FF, 0xFF0000, 0xFF00FF, 0x00FF00,
                              0xFF0000, 0xFF00FF, 0x00FF00, 0xFF00FF};
  std::vector<uint8_t> dib = SolidDib(4, 2, 0, &px);
  BitmapInfoHeader header;
  std::memcpy(&header, dib.data(), sizeof header);
  // The pixels start 40 bytes in, right behind the header, as 32-bit images have no colour table
  // here. The caller deletes the bitmap.
  return CreateDIBitmap(nullptr, &header, kCbmInit, dib.data() + 40,
                        reinterpret_cast<const BitmapInfo*>(dib.data()), kDibRgbColors);
}

TEST_F(SkinGraphics, TheColourKeyedCopyLeavesOutTheKeyAndNeverTouchesTheSource) {
  Hbitmap source = KeyedSource();
  ASSERT_NE(source, nullptr);
  // The second key is the same magenta in palette-relative form, marked by 2 in the high byte; it
  // must match the same pixels.
  for (ColorRef key : {Rgb(255, 0, 255), ColorRef{0x02FF00FF}}) {
    Board dest(6, 4, Rgb(0, 0, 255));
    // The rectangle is exactly 4 by 2, so destination (x, y) shows source (x - 1, y - 1): (4, 1)
    // is the green at (3, 0).
    ASSERT_TRUE(wplTransparentBlit(dest.dc, source, Rect{1, 1, 5, 3}, Point{0, 0}, key));
    EXPECT_EQ(dest.At(1, 1), Rgb(0, 0, 255));  // the key shows the destination
    EXPECT_EQ(dest.At(2, 1), Rgb(255, 0, 0));
    EXPECT_EQ(dest.At(4, 1), Rgb(0, 255, 0));
    EXPECT_EQ(dest.At(1, 2), Rgb(255, 0, 0));
    EXPECT_EQ(dest.At(2, 2), Rgb(0, 0, 255));
    EXPECT_EQ(dest.At(0, 0), Rgb(0, 0, 255));  // nothing outside the rectangle
    EXPECT_EQ(dest.At(5, 3), Rgb(0, 0, 255));
  }
  // A failing copy (no destination) leaves the source as it was, key pixels included.
  EXPECT_FALSE(wplTransparentBlit(nullptr, source, Rect{0, 0, 4, 2}, Point{0, 0}, 0xFF00FF));
  Hdc dc = CreateCompatibleDC(nullptr);
  // A bitmap can be in only one context at a time, so reading it here also needs the failed copy
  // to have let go of it.
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(source));
  EXPECT_EQ(GetPixel(dc, 0, 0), Rgb(255, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), Rgb(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 1), Rgb(255, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(HandleCast<Hgdiobj>(source));
}

TEST_F(SkinGraphics, AlignmentAndTilingPlaceCopiesCutAtTheRectangle) {
  struct Align {
    uint32_t flags;
    Point at;
  } aligns[] = {{0, {0, 0}},
                {kWplAlignLeft | kWplAlignTop, {10, 20}},
                {kWplAlignRight | kWplAlignBottom, {96, 66}},
                {kWplAlignHCentre | kWplAlignVCentre, {53, 43}},
                {kWplAlignHCentre, {53, 0}}};
  // For the 4 by 4 size, right is 100 - 4 = 96, bottom 70 - 4 = 66, and the centre 10 + (90 - 4) /
  // 2 = 53 by 20 + (50 - 4) / 2 = 43. An axis without a flag gives 0, not the rectangle's edge.
  for (const Align& a : aligns) {
    Point p = wplAlignRect(Size{4, 4}, Rect{10, 20, 100, 70}, a.flags);
    EXPECT_EQ(p, a.at) << a.flags;
  }

  Hbitmap source = KeyedSource();  // 4 by 2
  struct Tile {
    int mode;
    uint32_t alignment;
    std::vector<Point> drawn, clear;
  } tiles[] = {
      // One copy at the top-left.
      {kWplTileOnce, kWplAlignLeft | kWplAlignTop, {{1, 1}, {4, 2}}, {{5, 1}, {1, 3}}},
      // Rows across, cut at the right edge (x 10 is the tile's third column).
      {kWplTileHorizontal,
       kWplAlignLeft | kWplAlignTop,
       {{5, 1}, {9, 1}, {10, 2}},
       {{1, 3}, {11, 1}}},
      // Columns down from a copy aligned to the bottom: the first row starts above the top.
      {kWplTileVertical, kWplAlignLeft | kWplAlignBottom, {{1, 1}, {1, 6}}, {{5, 1}, {1, 7}}},
      {kWplTileFill, kWplAlignLeft | kWplAlignTop, {{10, 6}, {5, 3}}, {{11, 6}, {10, 7}, {0, 0}}},
  };
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.mode);
    Board dest(12, 8, Rgb(0, 0, 255));
    // The rectangle is 10 by 6. From the top-left, copies start at x 1, 5 and 9, the last cut to
    // two columns, and at y 1, 3 and 5, so (10, 6) is the last pixel a fill may reach.
    wplTileBitmap(dest.dc, Rect{1, 1, 11, 7}, source, t.alignment, t.mode);
    // This copy has no key, so magenta counts as drawn too; blue occurs nowhere in the source.
    for (Point p : t.drawn) EXPECT_NE(dest.At(p.x, p.y), Rgb(0, 0, 255)) << p.x << "," << p.y;
    for (Point p : t.clear) EXPECT_EQ(dest.At(p.x, p.y), Rgb(0, 0, 255)) << p.x << "," << p.y;
  }
  DeleteObject(HandleCast<Hgdiobj>(source));
}

TEST_F(SkinGraphics, BitmapsComeFromTheModuleOrFirstFromAFile) {
  TestSkin skin;
  skin.strings[300] = program_ + "/fromstring.bmp";
  Hinstance module = Install(skin);
  // These three loads run before the library is initialised, so they rest on the module argument
  // alone.
  EXPECT_NE(wplLoadBitmap(module, 15000 + kWelClose), nullptr);
  EXPECT_EQ(wplLoadBitmap(module, 14999), nullptr);
  EXPECT_EQ(wplLoadBitmap(nullptr, 15000 + kWelClose), nullptr);

  // Files first: a name gets ".BMP", a number names its file through its string.
  auto file = [](int w, int h) {
    std::vector<uint8_t> dib = SolidDib(w, h, 0x123456);
    std::string bmp = "BM";
    // The offset is the 14-byte file header plus the 40-byte bitmap header. The three numbers are
    // written low byte first.
    uint32_t size = static_cast<uint32_t>(14 + dib.size()), offset = 54;
    for (uint32_t v : {size, 0u, offset})
      for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i));
    return bmp + std::string(dib.begin(), dib.end());
  };
  WriteHost(program_ + "/Logo.BMP", file(7, 3));
  WriteHost(program_ + "/fromstring.bmp", file(5, 2));
  ASSERT_TRUE(Init(module, 0x25 | kWplFilesFirst));
  std::string logo = program_ + "/Logo";
  // The widths tell the sources apart: 7 is the named file, 5 the file found through string 300,
  // and 48 the module's own bitmap.
  EXPECT_EQ(wplBitmapSize(wplLoadBitmap(module, reinterpret_cast<uintptr_t>(logo.c_str()))).cx, 7);
  EXPECT_EQ(wplBitmapSize(wplLoadBitmap(module, 300)).cx, 5);
  // No string, or no file: the module's own bitmap.
  EXPECT_EQ(wplBitmapSize(wplLoadBitmap(module, 15000 + kWelClose)).cx, 48);
}

}  // namespace
}  // namespace skintest

namespace skintest {
namespace {

TEST_F(SkinGraphics, RedrawingBelowRepaintsTheSiblingsAboveOrElseTheParent) {
  using plat::testing::Messages;
  plat::testing::RegisterTestClass("Plain");
  Hwnd parent = Popup("Plain", Rect{10, 10, 310, 210});
  // Children are linked at the bottom: the first made lies on top.
  Hwnd above = Child(parent, "Plain", 1, Rect{10, 10, 110, 60});
  // Overlaps the first child from (50, 30) to (110, 60), while the third child touches neither of
  // the others.
  Hwnd covered = Child(parent, "Plain", 2, Rect{50, 30, 150, 90});
  Hwnd alone = Child(parent, "Plain", 3, Rect{200, 120, 280, 180});
  // Lets the first paints of the new windows pass, or they would be counted below.
  headless::PumpUntilIdle();
  plat::testing::Log().clear();
  wplRedrawBelow(covered, nullptr);
  // No messages are pumped after the call, so the repainting has to happen inside it.
  EXPECT_EQ(Messages(above, {kWmPaint}).size(), 1u);
  EXPECT_TRUE(Messages(parent, {kWmPaint}).empty());
  plat::testing::Log().clear();
  wplRedrawBelow(alone, nullptr);
  EXPECT_EQ(Messages(parent, {kWmPaint}).size(), 1u);
  EXPECT_EQ(Messages(parent, {kWmEraseBkgnd}).size(), 1u);
  EXPECT_TRUE(Messages(above, {kWmPaint}).empty());
}

}  // namespace
}  // namespace skintest
