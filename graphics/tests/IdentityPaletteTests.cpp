// The GDI identity palette: statics and no-collapse marks, the snapshot taken before the
// display changes, and the GDI palette created once and then refreshed in place.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXPalette.h"

namespace {

void Fill(GFXPalette& p, u8 r, u8 g, u8 b, u8 flags = 0) {
  for (auto& e : p.entries) e = GFXPaletteEntry{r, g, b, flags};
}

bool SameRgb(const GFXPaletteEntry& e, u8 r, u8 g, u8 b) {
  return e.red == r && e.green == g && e.blue == b;
}

// A system palette as exclusive mode leaves it: everything black.
u32 BlackSystemPalette(plat::Hdc, u32 start, u32 count, plat::PaletteEntry* entries) {
  for (u32 i = 0; i < count; ++i) entries[i] = plat::PaletteEntry{0, 0, 0, 0};
  (void)start;
  return count;
}

// Entries 8, 9 and 246 are the display's own; this one makes them recognisable.
u32 MarkedSystemPalette(plat::Hdc dc, u32 start, u32 count, plat::PaletteEntry* entries) {
  u32 n = plat::GetSystemPaletteEntries(dc, start, count, entries);
  entries[8] = plat::PaletteEntry{11, 22, 33, 0};
  entries[9] = plat::PaletteEntry{44, 55, 66, 0};
  entries[246] = plat::PaletteEntry{77, 88, 99, 0};
  return n;
}

class IdentityPaletteTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GFXIdentityPalette::SetSystemPaletteReader(nullptr);
    identity.Release(nullptr);
  }
  GFXIdentityPalette identity;
};

TEST_F(IdentityPaletteTest, BuildWritesStaticsMarksTheMiddleAndMovesColoursOffHighStatics) {
  GFXPalette p;
  Fill(p, 10, 20, 30, 0xFF);
  p.entries[100] = GFXPaletteEntry{255, 255, 255, 0};  // equals static 255
  p.entries[101] = GFXPaletteEntry{0, 0, 128, 0};      // equals only low static 4
  p.entries[102] = GFXPaletteEntry{0, 0, 255, 0};      // equals static 252: red and green are 0
  p.entries[103] = GFXPaletteEntry{0, 0, 0, 0};        // black equals no high static
  identity.Build(&p);
  EXPECT_TRUE(SameRgb(p.entries[100], 254, 255, 255));
  EXPECT_TRUE(SameRgb(p.entries[101], 0, 0, 128));
  EXPECT_TRUE(SameRgb(p.entries[102], 0, 0, 254));
  EXPECT_TRUE(SameRgb(p.entries[103], 0, 0, 0));
  for (int i = 0; i < 256; ++i) {
    const bool statics = i < 10 || i >= 246;
    EXPECT_EQ(p.entries[i].flags, statics ? 0 : kPaletteNoCollapse) << i;
  }
  EXPECT_TRUE(SameRgb(p.entries[1], 128, 0, 0));
  EXPECT_TRUE(SameRgb(p.entries[7], 192, 192, 192));
  EXPECT_TRUE(SameRgb(p.entries[247], 160, 160, 164));
  EXPECT_TRUE(SameRgb(p.entries[255], 255, 255, 255));
  identity.Build(nullptr);  // nothing to do, and no crash
}

TEST_F(IdentityPaletteTest, MiddleStaticsComeFromTheSystemPaletteOrTheSnapshot) {
  GFXIdentityPalette::SetSystemPaletteReader(MarkedSystemPalette);
  identity.SnapshotSystemPalette();
  EXPECT_EQ(identity.snapshotValid, 1u);
  GFXPalette p;
  Fill(p, 1, 2, 3);
  identity.Build(&p);
  EXPECT_TRUE(SameRgb(p.entries[8], 11, 22, 33));
  EXPECT_TRUE(SameRgb(p.entries[246], 77, 88, 99));

  // In exclusive mode the live system palette reads black: the snapshot is used instead.
  GFXIdentityPalette::SetSystemPaletteReader(BlackSystemPalette);
  Fill(p, 1, 2, 3);
  identity.Build(&p);
  EXPECT_TRUE(SameRgb(p.entries[9], 44, 55, 66));
  EXPECT_TRUE(SameRgb(p.entries[246], 77, 88, 99));
  EXPECT_TRUE(SameRgb(p.entries[1], 128, 0, 0));  // the standard statics still win

  identity.InvalidateSnapshot();
  Fill(p, 1, 2, 3);
  identity.Build(&p);
  EXPECT_TRUE(SameRgb(p.entries[9], 0, 0, 0));
}

TEST_F(IdentityPaletteTest, SnapshotOfABlackSystemPaletteFallsBackToTheStockStatics) {
  GFXIdentityPalette::SetSystemPaletteReader(BlackSystemPalette);
  identity.SnapshotSystemPalette();
  const GFXPaletteEntry* s = identity.GetSnapshotEntries();
  // The stock palette's 20 entries land at 0 to 19; its high ten are put at 246 to 255.
  EXPECT_TRUE(SameRgb(s[1], 128, 0, 0));
  EXPECT_TRUE(SameRgb(s[10], 255, 251, 240));  // stock entry 10 is the first high static
  EXPECT_TRUE(SameRgb(s[246], 255, 251, 240));
  EXPECT_TRUE(SameRgb(s[255], 255, 255, 255));
  EXPECT_TRUE(SameRgb(s[247], 160, 160, 164));
}

TEST_F(IdentityPaletteTest, RealizeCreatesTheGdiPaletteOnceAndKeepsTheCopyCurrent) {
  identity.Realize(nullptr, nullptr);  // nothing realised yet: nothing happens
  EXPECT_EQ(identity.gdiPalette, nullptr);
  GFXPalette none;
  identity.SetEntries(nullptr, 0, 256, &none);  // before any realisation with data: nothing
  EXPECT_EQ(identity.paletteCopy, nullptr);

  plat::Hdc dc = plat::CreateCompatibleDC(nullptr);
  GFXPalette first;
  Fill(first, 50, 60, 70);
  identity.Realize(dc, &first);
  ASSERT_NE(identity.gdiPalette, nullptr);
  EXPECT_EQ(gCurrentGdiPalette, identity.gdiPalette);
  const plat::Hpalette created = identity.gdiPalette;
  ASSERT_NE(identity.paletteCopy, nullptr);
  EXPECT_EQ(identity.paletteCopy->shadeTable, nullptr);

  // A second palette updates the same GDI palette, and the copy follows it: a later range
  // update starts from this palette, not the first one.
  GFXPalette second;
  Fill(second, 90, 91, 92);
  identity.Realize(dc, &second);
  EXPECT_EQ(identity.gdiPalette, created);
  second.entries[40] = GFXPaletteEntry{1, 2, 3, 0};
  identity.SetEntries(dc, 40, 1, &second);
  plat::PaletteEntry read[256];
  ASSERT_EQ(plat::GetPaletteEntries(identity.gdiPalette, 0, 256, read), 256u);
  EXPECT_EQ(read[40].peRed, 1);
  EXPECT_EQ(read[41].peRed, 90);  // not the first palette's 50
  EXPECT_EQ(read[41].peFlags, kPaletteNoCollapse);

  identity.Release(dc);
  EXPECT_EQ(identity.gdiPalette, nullptr);
  EXPECT_EQ(identity.previousPalette, nullptr);
  EXPECT_EQ(plat::GetObjectType(plat::HandleCast<plat::Handle>(created)), 0u);  // deleted
  plat::DeleteDC(dc);
}

TEST_F(IdentityPaletteTest, TheCopyNeverSharesThePalettesTables) {
  GFXPalette source;
  Fill(source, 5, 6, 7);
  u8 table[256 * 2] = {};
  ASSERT_TRUE(source.SetShadeTable(1, 0, table));
  identity.Realize(nullptr, &source);
  ASSERT_NE(identity.paletteCopy, nullptr);
  EXPECT_FALSE(identity.paletteCopy->HasShadeTable());
  EXPECT_EQ(identity.paletteCopy->entries[100].red, 5);
}

}  // namespace
