/*
 * Checks a 256-colour palette and the tables that hang off it: shading with haze, translucency,
 * the allowed-colour mask and the 16-bit conversions. Save and Load carry palettes through memory
 * streams in the PPAL chunk format or as a RIFF palette, and Bytes builds files by hand to try the
 * loader's limits. The table tests work on the palette directly and compare single cells, so they
 * fix the index layout that callers rely on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GFXPalette.h"
#include "graphics/tests/GfxTestUtil.h"

using gfxtest::Bytes;
using gfxtest::ReadStream;
using gfxtest::WriteToBytes;

namespace {

void FillRamp(GFXPalette& p) {
  // The red channel equals the index, so no two entries are alike and a misplaced one shows. Blue
  // wraps at 256: entry 200 has 1400 & 0xFF = 120.
  for (u32 i = 0; i < 256; ++i)
    p.entries[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
}

std::vector<u8> Save(const GFXPalette& p, u32 flags = 0) {
  bool ok = false;
  auto bytes = WriteToBytes([&](StreamIO& s) { return GFXPalette::SaveStream(&p, s, flags); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

// A refused file gives a null pointer. The bytes read are freed on return, so the palette must own
// its tables.
std::unique_ptr<GFXPalette> Load(const std::vector<u8>& bytes) {
  ReadStream rs(bytes);
  return std::unique_ptr<GFXPalette>(GFXPalette::LoadStream(rs.stream, 0));
}

// Red sits in the lowest byte, the order the colour searches take.
u32 Rgb(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16; }

}  // namespace

TEST(Palette, PpalRoundTripKeepsColoursAndEveryTable) {
  GFXPalette p;
  FillRamp(p);
  // The shifts give 2^4 light levels and 2^3 haze levels, each a row of 256 colours: 32768 bytes.
  std::vector<u8> shade(1u << (4 + 3 + 8));
  for (size_t i = 0; i < shade.size(); ++i) shade[i] = static_cast<u8>(i * 31 + 7);
  ASSERT_TRUE(p.SetShadeTable(4, 3, shade.data()));
  // Of the 6 levels only 4 have rows here: levels 1 to 4. The first and last are not part of the
  // data.
  std::vector<u8> rows(4 * 16 * 256);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<u8>(i ^ (i >> 8));
  ASSERT_TRUE(p.SetTranslucencyTable(208, 16, 6, rows.data()));
  // Clears bits 0 to 9 and, in the last word, bits 21 to 31, which leaves colours 10 to 244
  // allowed.
  u32 mask[8] = {0xFFFFFC00u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0x001FFFFFu};
  p.SetAllowedMask(mask);

  const auto bytes = Save(p);
  ASSERT_EQ(bytes.size(), p.GetStoredSize() + 8u);
  const u32 stored = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<u32>(bytes[7]) << 24;
  EXPECT_EQ(stored, p.GetStoredSize());
  // A chunk has 8 bytes of tag and length. So 1044 is a 4-byte head and 1024 of colours with two
  // such headers, 10 adds two shift bytes, 11 adds three translucency bytes, and 40 holds the
  // 32-byte mask.
  EXPECT_EQ(p.GetStoredSize(), 1044u + 10 + shade.size() + 11 + rows.size() + 40);

  auto q = Load(bytes);
  ASSERT_TRUE(q);
  EXPECT_EQ(0, std::memcmp(p.entries, q->entries, sizeof p.entries));
  ASSERT_TRUE(q->HasShadeTable());
  EXPECT_EQ(q->shadeShift, 4u);
  EXPECT_EQ(q->hazeShift, 3u);
  EXPECT_EQ(0, std::memcmp(q->shadeTable, shade.data(), shade.size()));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q->shadeTable) % 4096, 0u);
  EXPECT_EQ(q->translucentBase, 208u);
  EXPECT_EQ(q->translucentCount, 16u);
  EXPECT_EQ(q->translucentLevels, 6u);
  for (int level = 1; level <= 4; ++level) {
    const u8* table = q->GetTranslucencyRow(level);
    for (u32 src = 208; src < 224; ++src) {
      // The loaded table is indexed by the full colour number, while the source rows start at the
      // base. Level 2 with colour 210 compares against row 1 x 16 + 2 = 18.
      EXPECT_EQ(0, std::memcmp(table + (src << 8),
                               rows.data() + ((level - 1) * 16 + (src - 208)) * 256, 256));
    }
  }
  EXPECT_TRUE(q->IsAllowed(10));
  EXPECT_FALSE(q->IsAllowed(9));
  EXPECT_FALSE(q->IsAllowed(245));
  // The haze colour is what colour 10 turns into at light 0 and the highest haze level, 2^3 - 1 =
  // 7.
  EXPECT_EQ(q->GetHazeColor(), q->LookupShadeHaze(10, 0, 7));
  EXPECT_EQ(Save(*q), bytes);
}

TEST(Palette, RiffRoundTripAndShortRiff) {
  GFXPalette p;
  FillRamp(p);
  ASSERT_TRUE(p.SetShadeTable(2, 1, nullptr));
  const auto riff = Save(p, kPaletteSaveRiff);
  // The size is 8 for RIFF and its length, 4 for the form, 8 for the data header, 4 for version
  // and count, and 1024 of colours. The shade table is not carried along.
  ASSERT_EQ(riff.size(), 0x418u);
  auto q = Load(riff);
  ASSERT_TRUE(q);
  EXPECT_EQ(0, std::memcmp(p.entries, q->entries, sizeof p.entries));
  EXPECT_FALSE(q->HasShadeTable());
  EXPECT_EQ(q->GetHazeColor(), 0u);

  // 16 colours: those are replaced, the rest stay as they were.
  Bytes data;
  data.U16(0x300).U16(16);
  for (u32 i = 0; i < 16; ++i) data.U8(200).U8(i).U8(3).U8(0);
  Bytes file;
  file.Tag("RIFF").U32(4 + 8 + 0x44).Tag("PAL ").Chunk("data", data);
  ASSERT_EQ(data.Size(), 0x44u);
  GFXPalette r;
  FillRamp(r);
  ReadStream rs(file.data);
  ASSERT_TRUE(r.ReadRiff(rs.stream));
  EXPECT_EQ(r.entries[15].green, 15);
  EXPECT_EQ(r.entries[15].red, 200);
  EXPECT_EQ(r.entries[16].red, 16);
}

TEST(Palette, NearestColourSearches) {
  GFXPalette p;
  // Black stands at 0 and 10 to tell the searches apart: the non-static one must pass over index
  // 0, while the full one takes it. The static search finds 5 and 250, one in each end range.
  for (auto& e : p.entries) e = {255, 255, 255, 0};
  p.entries[0] = {0, 0, 0, 0};
  p.entries[10] = {0, 0, 0, 0};
  p.entries[5] = {10, 10, 10, 0};
  p.entries[250] = {9, 9, 9, 0};
  EXPECT_EQ(p.FindClosestNonStatic(0), 10u);
  EXPECT_EQ(p.FindClosest(0), 0u);
  EXPECT_EQ(p.FindClosestStatic(Rgb(10, 10, 10)), 5u);
  EXPECT_EQ(p.FindClosestStatic(Rgb(8, 8, 8)), 250u);

  u32 mask[8] = {};
  // Colour 200 is bit 8 of word 6. As the one allowed colour it must be returned even for black,
  // although its entry is white.
  mask[200 >> 5] = 1u << (200 & 31);
  p.SetAllowedMask(mask);
  EXPECT_EQ(p.FindClosestNonStatic(0), 200u);
  EXPECT_EQ(p.FindClosestNonStatic(Rgb(1, 2, 3)), 200u);
  EXPECT_EQ(p.FindClosest(0), 200u);
  EXPECT_EQ(p.FindClosestStatic(0), 250u);  // the static search ignores the mask

  GFXPalette c;
  for (u32 i = 0; i < 256; ++i) c.entries[i] = {static_cast<u8>(i), 0, 0, 0};
  EXPECT_EQ(c.FindClosestCached(Rgb(100, 0, 0), 0), 100u);
  EXPECT_EQ(c.FindClosestCached(Rgb(100, 0, 0), 0), 100u);  // from the cache
  // Good enough stops at the first index below the threshold.
  EXPECT_EQ(c.FindClosestCached(Rgb(120, 0, 0), 1000000), 10u);
  // Index 245 would be nearer to 250, so the expected 244 shows that the cached search ends there.
  EXPECT_EQ(c.FindClosestCached(Rgb(250, 0, 0), 0), 244u);
}

TEST(Palette, ShadeRowAddressingAndHaze) {
  GFXPalette p;
  ASSERT_TRUE(p.SetShadeTable(4, 3, nullptr));
  EXPECT_EQ(p.GetShadeTableSize(), 32768u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.shadeTable) % 4096, 0u);
  // SetHazeLevel returns the level it replaces, as the later call that expects 2 confirms.
  EXPECT_EQ(p.SetHazeLevel(2), 0u);
  // Light is 16.16 fixed point over the 15 steps above zero: 0.5 x 15 = 7.5 gives row 7. One haze
  // level spans 16 x 256 = 4096 bytes.
  EXPECT_EQ(p.GetShadeRow(0x8000), p.shadeTable + 2 * 4096 + 7 * 256);
  EXPECT_EQ(p.GetShadeRow(0x10000), p.shadeTable + 2 * 4096 + 15 * 256);
  // Out-of-range values stay inside the table.
  EXPECT_EQ(p.GetShadeRow(0x7FFFFFFF), p.shadeTable + 2 * 4096 + 15 * 256);
  EXPECT_EQ(p.GetShadeRow(-5), p.shadeTable + 2 * 4096);
  EXPECT_EQ(p.SetHazeLevel(99), 2u);
  EXPECT_EQ(p.GetHazeLevel(), 7u);
  p.SetHaze(0x8000);
  // Haze is scaled by the highest level and rounded down: 0.5 x 7 = 3.5 gives 3, and 65535 just
  // misses 7.
  EXPECT_EQ(p.GetHazeLevel(), 3u);
  p.SetHaze(65535);
  EXPECT_EQ(p.GetHazeLevel(), 6u);

  p.shadeTable[7 * 4096 + 0 * 256 + 10] = 87;
  // Writing to the table directly does not go through the palette, so the haze colour is worked
  // out again by hand.
  p.UpdateHazeColor();
  EXPECT_EQ(p.GetHazeColor(), 87u);
  EXPECT_EQ(p.LookupShadeHaze(10, 0, 7), 87);

  GFXPalette plain;
  const u8* row = plain.GetShadeRow(0x8000);
  // Without a shade table the row maps each colour to itself, so drawing code needs no special
  // case.
  for (u32 i = 0; i < 256; ++i) EXPECT_EQ(row[i], i);
}

TEST(Palette, TranslucencyOutsideTheRangeLeavesTheDestination) {
  GFXPalette p;
  // Four levels need two stored rows per colour, for levels 1 and 2. A cell is found by source
  // colour times 256 plus destination colour.
  std::vector<u8> rows(2 * 4 * 256, 77);
  ASSERT_TRUE(p.SetTranslucencyTable(100, 4, 4, rows.data()));
  const u8* level1 = p.GetTranslucencyRow(1);
  EXPECT_EQ(level1[(101 << 8) | 5], 77);
  EXPECT_EQ(level1[(7 << 8) | 5], 5);  // a texel outside the range
  EXPECT_EQ(level1[(255 << 8) | 200], 200);
  const u8* invisible = p.GetTranslucencyRow(3);
  // Level 3, the last of four, is fully see-through: the result is the destination, even for a
  // colour inside the range.
  EXPECT_EQ(invisible[(101 << 8) | 5], 5);
  EXPECT_EQ(p.SetTranslucentLevel(2), 0u);
  EXPECT_EQ(p.GetTranslucencyTable(), p.GetTranslucencyRow(2));
  GFXPalette none;
  EXPECT_EQ(none.GetTranslucencyRow(1)[(3 << 8) | 9], 9);
}

TEST(Palette, SixteenBitTables) {
  GFXPalette p;
  FillRamp(p);
  // Each pair is a channel's bit count and shift, in the order red, green, blue, alpha.
  const GFXPixelFormat f565 = {5, 11, 6, 5, 5, 0, 0, 0};
  EXPECT_EQ(PackColorRGB(f565, 255, 255, 255), 0xFFFFu);
  // Channels are cut down to their top bits: 0x80 >> 3 = 0x10, 0x40 >> 2 = 0x10 and 0x08 >> 3 = 1.
  EXPECT_EQ(PackColorRGB(f565, 0x80, 0x40, 0x08), (0x10u << 11) | (0x10u << 5) | 1u);
  p.BuildColorTable16(f565);
  ASSERT_TRUE(p.colorTable16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.colorTable16) % 1024, 0u);
  EXPECT_EQ(p.colorTable16[200], PackColorRGB(f565, 200, 55, (200 * 7) & 0xFF));
  p.entries[200] = {0, 0, 0, 0};
  p.SetEntries(p.entries);
  // The table already exists from the call above, so this shows that a second build picks up the
  // changed entry.
  p.BuildColorTable16(f565);
  EXPECT_EQ(p.colorTable16[200], 0u);

  p.BuildTextureTable16(false);
  EXPECT_EQ(p.textureTable16[0], 0u);
  EXPECT_EQ(p.textureTable16[255] & 0x8000, 0x8000u);
  // No translucent colours, or a count that is not a power of two: still a sound table.
  p.BuildTextureTable16(true);
  ASSERT_TRUE(p.SetTranslucencyTable(10, 3, 3, nullptr));
  p.BuildTextureTable16(true);
  ASSERT_TRUE(p.SetTranslucencyTable(16, 16, 3, nullptr));
  p.BuildTextureTable16(true);
  EXPECT_EQ(p.textureTable16[16], 0u);  // colour 16 = the base, transparent
  // In this mode the top four bits are alpha: colour 1, outside the translucent range, is fully
  // opaque, and 255 is fully transparent.
  EXPECT_EQ(p.textureTable16[1] >> 12, 15u);
  EXPECT_EQ(p.textureTable16[255] >> 12, 0u);

  EXPECT_TRUE(p.BuildColorConversion(f565));
  EXPECT_EQ(p.colorTo332[0xFFFF], 0xFF);
  // Two bits per channel is refused, so callers have to look at the result before using the table.
  EXPECT_FALSE(p.BuildColorConversion(GFXPixelFormat{2, 0, 2, 2, 2, 4, 0, 0}));
  EXPECT_TRUE(p.BuildComponentShade(f565, 2, 1, Rgb(255, 255, 255), nullptr));
  // The index is haze, then light, then colour. A light shift of 2 gives four levels, so 3 is full
  // light and one haze step is 4 x 256 = 1024.
  const size_t full = (0u << 10) + (3u << 8) + 255;  // no haze, full light
  // The red table keeps just the high byte of the 16-bit pixel, hence the shift by 8 before the
  // parts are joined.
  EXPECT_EQ((static_cast<u32>(p.componentRed[full]) << 8) | p.componentGreen[full] |
                p.componentBlue[full],
            PackColorRGB(f565, 255, 0, (255 * 7) & 0xFF));
  const size_t hazed = (1u << 10) + 0 + 0;
  EXPECT_EQ((static_cast<u32>(p.componentRed[hazed]) << 8) | p.componentGreen[hazed] |
                p.componentBlue[hazed],
            0xFFFFu);
}

// Every malformed palette is refused: the loader returns none, and under AddressSanitizer no
// read leaves the file's bytes.
TEST(Palette, MalformedFilesAreRefused) {
  auto ppal = [](const Bytes& body) {
    Bytes b;
    return b.Chunk("PPAL", body);
  };
  auto head = [](u32 chunks) {
    Bytes h;
    h.U32(chunks);
    return h;
  };
  Bytes colours;
  colours.Fill(1024, 1);
  struct Case {
    const char* name;
    Bytes file;
  };
  std::vector<Case> cases;
  {
    Bytes b;
    // The table has its full 2^(7 + 8) bytes, so the shift itself must cause the refusal.
    b.Chunk("head", head(2))
        .Chunk("data", colours)
        .Chunk("pspl", Bytes().U8(7).U8(0).Fill(1 << 15, 0));
    cases.push_back({"shade shift too large", ppal(b)});
  }
  {
    Bytes b;
    // 20 + 20 + 8 asks for a shift by 48, more than a 32-bit size can hold.
    b.Chunk("head", head(2)).Chunk("data", colours).Chunk("pspl", Bytes().U8(20).U8(20));
    cases.push_back({"shifts that overflow", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", head(2)).Chunk("data", colours).Chunk("pspl", Bytes().U8(4).U8(3).Fill(100, 0));
    cases.push_back({"shade table cut short", ppal(b)});
  }
  {
    Bytes b;
    // The second byte holds the count less one: 15 means 16 colours, and 250 + 16 runs past 256.
    b.Chunk("head", head(2))
        .Chunk("data", colours)
        .Chunk("ptpl", Bytes().U8(250).U8(15).U8(4).Fill(2 * 16 * 256, 0));
    cases.push_back({"translucent range past 255", ppal(b)});
  }
  {
    Bytes b;
    // Here 256 colours with two stored levels would need 131072 bytes.
    b.Chunk("head", head(2))
        .Chunk("data", colours)
        .Chunk("ptpl", Bytes().U8(0).U8(255).U8(4).Fill(4096, 0));
    cases.push_back({"translucency rows over 64 KB", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", head(2)).Chunk("data", colours).Chunk("ptpl", Bytes().U8(0).U8(3).U8(1));
    cases.push_back({"one translucency level", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", head(2))
        .Chunk("data", colours)
        .Chunk("ptpl", Bytes().U8(0).U8(3).U8(10).Fill(10, 0));
    cases.push_back({"translucency rows cut short", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", head(2)).Chunk("data", colours).Chunk("pcmt", Bytes().Fill(8, 0xFF));
    cases.push_back({"short colour mask", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", Bytes().U8(1));
    cases.push_back({"short head", ppal(b)});
  }
  {
    Bytes b;
    b.Chunk("head", head(1)).Tag("data").U32(1024).Fill(10, 0);
    cases.push_back({"data past the end of the file", b});
  }
  {
    Bytes inner;
    inner.Chunk("head", head(1)).Chunk("data", colours);
    Bytes b;
    // Of the 20 bytes declared, the head chunk takes 12 and the data header 8, so the colours lie
    // wholly outside the container.
    b.Tag("PPAL").U32(20).Append(inner.data);
    cases.push_back({"chunk past its container", b});
  }
  cases.push_back({"unknown first chunk", Bytes().Chunk("XXXX", Bytes().Fill(8, 0))});
  cases.push_back({"no head", ppal(Bytes().Chunk("data", colours))});
  cases.push_back({"empty container", ppal(Bytes())});
  cases.push_back({"empty file", Bytes()});
  cases.push_back({"riff data size below 4",
                   Bytes().Tag("RIFF").U32(12 + 2).Tag("PAL ").Tag("data").U32(2).U16(0x300)});
  cases.push_back({"riff data size past the riff",
                   Bytes().Tag("RIFF").U32(16).Tag("PAL ").Tag("data").U32(0x404).Fill(8, 0)});
  // The declared sizes agree with each other, 4 + 8 + 0x404 = 0x410, but only 40 bytes of the data
  // follow.
  cases.push_back({"riff data cut short",
                   Bytes().Tag("RIFF").U32(0x410).Tag("PAL ").Tag("data").U32(0x404).Fill(40, 0)});
  cases.push_back(
      {"riff of another form", Bytes().Tag("RIFF").U32(0x410).Tag("WAVE").Fill(0x40C, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.file.data));
  }
}

TEST(Palette, LongerChunksAreSkippedAndUnknownChunksIgnored) {
  Bytes b;
  Bytes headBody;
  headBody.U32(3).U32(0xDEADBEEF);
  Bytes colours;
  for (u32 i = 0; i < 256; ++i) colours.U8(i).U8(1).U8(2).U8(3);
  colours.Fill(16, 9);
  // The unknown chunk has an odd length and no padding after it, so the reader must step by the
  // exact size to find the colours.
  b.Chunk("head", headBody).Chunk("newc", Bytes().Fill(5, 1)).Chunk("data", colours);
  Bytes file;
  file.Chunk("PPAL", b).Fill(4, 0xEE);
  // The stream is kept here instead of calling Load because its final position is checked: it must
  // stop right after the container, before the four trailing bytes.
  ReadStream rs(file.data);
  std::unique_ptr<GFXPalette> p(GFXPalette::LoadStream(rs.stream, 0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->entries[200].red, 200);
  EXPECT_EQ(p->entries[200].flags, 3);
  EXPECT_EQ(rs.stream.GetPosition(), static_cast<i32>(file.Size() - 4));
}
