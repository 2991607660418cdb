/*
 * Exercises a bitmap font in memory, through streams and through a file. MakeFont builds one
 * three-glyph font, and the expected numbers of most tests are worked out from its pixel pattern,
 * offsets and metrics, so a change there alters them too. Saving goes through WriteToBytes and
 * loading through Load, while damaged fonts are put together chunk by chunk with Bytes. Scales are
 * 16.16 fixed point, 0x10000 being 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/tests/GfxTestUtil.h"

using gfxtest::Bytes;
using gfxtest::ReadStream;
using gfxtest::WriteToBytes;

namespace {

// Glyphs for 'A' (10 wide), 'B' (10 wide) and 200 (an 8-bit character, 4 wide), drawn in
// foreground 255 on background 0, each with a vertical offset record.
std::unique_ptr<GFXFont> MakeFont(u32 recordSize = 4) {
  auto f = std::make_unique<GFXFont>();
  // EXPECT is used here because a gtest ASSERT returns void and so cannot stand in a function with
  // a result.
  EXPECT_TRUE(f->Allocate(3, recordSize, true));
  const i32 keys[3] = {'A', 'B', 200};
  const i32 widths[3] = {10, 10, 4};
  for (i32 i = 0; i < 3; ++i) {
    // Keys are given in ascending order; a glyph array whose keys are unsorted loads as an empty
    // one.
    f->keys[i] = keys[i];
    GFXBitmap* g = GFXBitmap::Create(widths[i], 12 + i, 8);
    // Every third byte is background: bits[0] is 0 and bits[1] is 255, the two pixels the
    // recolouring test watches.
    for (u32 k = 0; k < g->imageSize; ++k) g->bits[k] = (k % 3) ? 255 : 0;
    g->flags |= kBitmapTransparent;
    f->SetBitmap(i, g);
    // The offsets are -1, 0 and 1, so character 200 at index 2 gets 1. Records shorter than four
    // bytes have no room for one and are left unwritten.
    if (recordSize >= 4) {
      const i32 offset = i - 1;
      std::memcpy(f->userData + i * recordSize, &offset, 4);
    }
  }
  f->flags = kFontRecolourable;
  f->height = 14;
  f->width = 8;
  f->spacing = 2;
  f->baseline = 11;
  return f;
}

// The stream's bytes are freed on return, so the font must hold its own copies of what it read. A
// refused font comes back as null.
std::unique_ptr<GFXFont> Load(const std::vector<u8>& bytes) {
  ReadStream rs(bytes);
  return std::unique_ptr<GFXFont>(GFXFont::LoadStream(rs.stream));
}

}  // namespace

TEST(Font, RoundTripWithPalette) {
  auto f = MakeFont();
  f->justify = kFontJustifyCentre | kFontJustifyMiddle;
  f->scale = Point2I(0x8000, 0x18000);
  f->SetPalette(new GFXPalette);
  f->palette->entries[255] = {1, 2, 3, 0};
  bool ok = false;
  const auto bytes =
      WriteToBytes([&](StreamIO& s) { return GFXFont::SaveStream(f.get(), s); }, &ok);
  ASSERT_TRUE(ok);
  // The stored size leaves out the outer chunk's own tag and length, four bytes each.
  EXPECT_EQ(bytes.size(), f->GetStoredSize() + 8u);
  auto g = Load(bytes);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->flags, f->flags);
  EXPECT_EQ(g->justify, f->justify);
  EXPECT_EQ(g->height, 14);
  EXPECT_EQ(g->width, 8);
  EXPECT_EQ(g->baseline, 11);
  EXPECT_EQ(g->spacing, 2);
  EXPECT_EQ(g->scale, Point2I(0x8000, 0x18000));
  EXPECT_EQ(g->foreColor, 255u);
  ASSERT_TRUE(g->palette);
  EXPECT_EQ(g->palette->entries[255].green, 2);
  GFXBitmap* glyph = nullptr;
  const u8* record = nullptr;
  g->GetGlyph(200, &glyph, &record);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->width, 4);
  i32 offset = 0;
  std::memcpy(&offset, record, 4);
  EXPECT_EQ(offset, 1);
}

TEST(Font, SavingReportsAFailedStream) {
  auto f = MakeFont();
  // The pixels of 'A' alone take 10 x 12 = 120 bytes, so the font cannot fit in 64 and the save
  // must return false.
  std::vector<u8> small(64);
  MemRWStream s(static_cast<u32>(small.size()), small.data());
  EXPECT_FALSE(GFXFont::SaveStream(f.get(), s));
}

TEST(Font, Measuring) {
  auto f = MakeFont();
  EXPECT_EQ(f->GetStringWidth("AB"), 10 + 2 + 10);
  // Spacing counts once per character and is taken off once at the end, so empty text measures 0 -
  // 2.
  EXPECT_EQ(f->GetStringWidth(""), -2);
  // An 8-bit character is a key of its own, not a negative one.
  const char high[] = {static_cast<char>(200), 0};
  EXPECT_EQ(f->GetStringWidth(high), 4);
  // String height is that of the tallest glyph in the text, here 13 for 'B', while line height
  // comes from the font's height field.
  EXPECT_EQ(f->GetStringHeight("AB"), 13);
  EXPECT_EQ(f->GetStringHeight(""), 0);
  EXPECT_EQ(f->GetLineHeight(), 14);
  EXPECT_EQ(f->GetCharWidth('B'), 10);
  f->scale.x = 0x8000;
  EXPECT_EQ(f->GetStringWidth("AB"), 11);  // (24 - 2) x 0.5
  EXPECT_EQ(f->GetCharWidth('B'), 5);
  f->scale.y = 0x20000;
  EXPECT_EQ(f->GetLineHeight(), 28);
  EXPECT_EQ(f->GetCharHeight('A'), 24);
  f->scale = Point2I(0x10000, 0x10000);

  // A character without a glyph measures as the box: max(width / 2, 5) by height.
  EXPECT_EQ(f->GetStringWidth("Z"), 5);
  GFXBitmap* box = nullptr;
  const u8* record = nullptr;
  f->GetGlyph('Z', &box, &record);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->height, 14);
  EXPECT_EQ(box->bits[0], kMissingGlyphColour);
  EXPECT_EQ(record[0] | record[1] | record[2] | record[3], 0);
  f->width = 20;
  // The box follows the current width, max(20 / 2, 5) = 10, and a null record pointer is accepted.
  f->GetGlyph('Z', &box, nullptr);
  EXPECT_EQ(box->width, 10);

  f->flags |= kFontFixedWidth;
  // With fixed width each character takes the font's width, whether it has a glyph or not.
  EXPECT_EQ(f->GetStringWidth("AZ"), 2 * (20 + 2) - 2);

  // 16-bit characters read up to a 16-bit zero.
  f->flags = kFontWideCharacters;
  const u16 wide[] = {'A', 200, 'B', 0};
  EXPECT_EQ(f->GetStringWidth(wide), 10 + 2 + 4 + 2 + 10);
}

// Fields set in memory are not checked as a file's are, so the measure itself must hold.
TEST(Font, WidthsOfExtremeFieldsSaturateInsteadOfOverflowing) {
  auto f = MakeFont();
  f->flags = kFontFixedWidth;
  f->width = 0x7FFFFFFF;
  f->spacing = 0x7FFFFFFF;
  f->scale.x = 0x7FFFFFFF;
  // The unscaled sum is 4 x (width + spacing) - spacing, about 7 x 2^31, and the scale multiplies
  // it by nearly 32768.
  EXPECT_EQ(f->GetStringWidth("ABBA"), INT32_MAX);
  f->spacing = INT32_MIN;
  f->width = 0;
  // Now the sum is -3 x 2^31 before scaling, which must stop at the lower limit instead of
  // wrapping.
  EXPECT_EQ(f->GetStringWidth("ABBA"), INT32_MIN);
}

TEST(Font, ShortOrMissingRecordsReadAsZeroOffset) {
  // Two-byte records cannot hold an offset, yet callers copy four bytes, so GetGlyph must hand out
  // four readable zero bytes. Starting offset at -1 shows that the copy replaced it.
  auto f = MakeFont(2);
  GFXBitmap* glyph = nullptr;
  const u8* record = nullptr;
  f->GetGlyph('A', &glyph, &record);
  ASSERT_TRUE(glyph);
  i32 offset = -1;
  std::memcpy(&offset, record, 4);
  EXPECT_EQ(offset, 0);
  auto g = MakeFont(0);
  g->GetGlyph('B', &glyph, &record);
  std::memcpy(&offset, record, 4);
  EXPECT_EQ(offset, 0);
}

TEST(Font, Recolouring) {
  auto f = MakeFont();
  f->SetColor(40);
  EXPECT_EQ(f->foreColor, 40u);
  GFXBitmap* a = f->GetBitmap('A');
  EXPECT_EQ(a->bits[0], 0);
  EXPECT_EQ(a->bits[1], 40);
  f->SetBackColor(7);
  EXPECT_EQ(a->bits[0], 7);
  EXPECT_EQ(a->bits[1], 40);
  EXPECT_EQ(f->backColor, 7u);
  // Foreground and background on one index: it becomes the new colour.
  f->SetColor(7);
  EXPECT_EQ(a->bits[0], 7);
  EXPECT_EQ(a->bits[1], 7);
  // Once both colours share index 7 their pixels can't be told apart, so the next foreground
  // change takes them all.
  f->SetColor(99);
  EXPECT_EQ(a->bits[0], 99);
  EXPECT_EQ(a->bits[1], 99);

  u8 table[256];
  for (u32 i = 0; i < 256; ++i) table[i] = static_cast<u8>(255 - i);
  f->RemapColors(table);
  EXPECT_EQ(f->backColor, 0u);
  // The table maps 99 to 255 - 99 = 156.
  EXPECT_EQ(a->bits[0], 156);

  // Without the recolourable flag nothing changes, the colour word included.
  auto g = MakeFont();
  g->flags = 0;
  g->SetColor(40);
  EXPECT_EQ(g->foreColor, 255u);
  EXPECT_EQ(g->GetBitmap('A')->bits[1], 255);
  g->SetTransparentBackground(false);
  g->backColor = 5;
  // Turning the transparent background on resets the background word to 0, even without the
  // recolourable flag.
  g->SetTransparentBackground(true);
  EXPECT_EQ(g->backColor, 0u);

  // Colour words outside a palette are left out of the translation instead of indexing past it.
  auto h = MakeFont();
  h->backColor = 300;
  h->SetColor(12);
  EXPECT_EQ(h->GetBitmap('A')->bits[1], 12);
}

TEST(Font, BrokenGlyphsLeaveTheFontWithBoxesAndBadFontsAreRefused) {
  Bytes head;
  // The word order matters to headWith below: word 4 is the height, 5 the width, 9 and 10 the
  // scales and 11 the spacing.
  head.U32(1)
      .U32(kFontRecolourable)
      .U32(0)
      .U32(0)
      .U32(12)
      .U32(8)
      .U32(255)
      .U32(0)
      .U32(10)
      .U32(0x10000)
      .U32(0x10000)
      .U32(1);
  Bytes glyphs;
  glyphs.Chunk("head", Bytes().U32(1).U32(3))
      .Chunk("rmap", Bytes().U32(5).U32(2).U32(9));  // unsorted
  Bytes body;
  body.Chunk("head", head).Chunk("PBMA", glyphs);
  Bytes file;
  file.Chunk("PFNT", body);
  auto f = Load(file.data);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->count, 0);
  EXPECT_EQ(f->GetStringWidth("ab"), 5 + 1 + 5);

  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes negative;
  negative.U32(1)
      .U32(0)
      .U32(0)
      .U32(0)
      .U32(0xFFFFFFF0u)
      .U32(8)
      .U32(255)
      .U32(0)
      .U32(0)
      .U32(0x10000)
      .U32(0x10000)
      .U32(0);
  // The head above with one of its words replaced.
  auto headWith = [&head](size_t word, u32 value) {
    // Works on a copy, so the cases don't affect each other. The result is returned by value
    // because Chunk gives a reference to a temporary.
    Bytes changed = head;
    std::memcpy(changed.data.data() + word * 4, &value, 4);
    return Bytes().Chunk("PFNT", Bytes().Chunk("head", changed));
  };
  // In the last case 64 is right for the container: 56 bytes of head chunk plus the 8 of the PBMA
  // tag and length. The refusal must come from the 100 bytes that PBMA claims beyond it.
  std::vector<Case> cases = {
      {"short head", Bytes().Chunk("PFNT", Bytes().Chunk("head", Bytes().U32(1).U32(0)))},
      {"x scale past 256 times", headWith(9, (256u << 16) + 1)},
      {"zero y scale", headWith(10, 0)},
      {"negative x scale", headWith(9, 0x80000000u)},
      {"spacing wider than any glyph", headWith(11, 4097)},
      {"spacing far below zero", headWith(11, 0x80000000u)},
      {"negative height", Bytes().Chunk("PFNT", Bytes().Chunk("head", negative))},
      {"no head", Bytes().Chunk("PFNT", Bytes())},
      {"unknown first chunk", Bytes().Chunk("FONT", Bytes())},
      {"glyph chunk past the font",
       Bytes().Tag("PFNT").U32(64).Chunk("head", head).Tag("PBMA").U32(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.file.data));
  }
}

TEST(Font, FileRoundTrip) {
  gfxtest::TempFolder dir;
  auto f = MakeFont();
  const std::string name = dir.File("t.pft");
  ASSERT_TRUE(GFXFont::SaveFile(f.get(), name.c_str()));
  std::unique_ptr<GFXFont> g(GFXFont::LoadFile(name.c_str()));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetStringWidth("AB"), 22);
  EXPECT_FALSE(GFXFont::LoadFile(dir.File("none.pft").c_str()));
}
