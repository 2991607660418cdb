/*
 * Lays out the 256 daylight colours, derives the lookup tables that shade, haze and blend them as
 * palette indices, and saves the result as two files. MakeColours fills the blocks, and
 * WorldColours caches them with their flags for every later caller. BuildWorldTables reads the
 * colours a palette holds at that moment, so time-of-day palettes use it too, but their colours
 * must be final before the call. All table results that need a colour search go through
 * NearestWorldColour, which keeps them inside the world block and off the keyed colours.
 * CheckChromaColours then runs before anything is saved.
 */
#include "tools/datagen/WorldPalette.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/MemStream.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen::palette {

namespace {

struct Rgb {
  u8 r, g, b;
};

// The first ten go to entries 0 to 9 and the last ten to 246 to 255, so element 18, cyan, lands on
// entry 254.
constexpr Rgb kStatics[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// The full-daylight panel block, entries 10 to 73.
constexpr Rgb kPanel[kPanelCount] = {
    {12, 12, 12},    {208, 208, 255}, {56, 56, 48},    {40, 40, 40},    {64, 64, 64},     // 10-14
    {88, 88, 88},    {112, 112, 112}, {136, 136, 136}, {72, 40, 24},    {160, 160, 160},  // 15-19
    {255, 128, 0},   {184, 184, 184}, {208, 208, 208}, {232, 232, 232}, {248, 248, 248},  // 20-24
    {48, 52, 60},    {72, 78, 88},    {0, 200, 0},     {96, 104, 116},  {255, 176, 48},   // 25-29
    {120, 128, 140}, {144, 152, 164}, {168, 176, 188}, {80, 255, 80},   {200, 0, 0},      // 30-34
    {0, 220, 0},     {0, 220, 0},     {255, 255, 0},   {255, 220, 0},   {240, 240, 240},  // 35-39
    {160, 160, 160}, {0, 160, 0},     {255, 64, 64},   {200, 40, 40},   {236, 236, 236},  // 40-44
    {0, 180, 0},     {176, 0, 0},     {0, 200, 0},     {28, 30, 34},    {36, 38, 44},     // 45-49
    {20, 20, 24},    {255, 255, 255}, {92, 64, 40},    {120, 88, 56},   {148, 112, 72},   // 50-54
    {60, 40, 28},    {176, 136, 96},  {200, 168, 128}, {224, 200, 160}, {24, 56, 24},     // 55-59
    {0, 160, 0},     {255, 240, 200}, {255, 200, 0},   {100, 100, 100}, {140, 140, 140},  // 60-64
    {24, 24, 28},    {32, 36, 44},    {44, 48, 56},    {20, 64, 120},   {36, 96, 168},    // 65-69
    {48, 112, 192},  {56, 128, 208},  {255, 255, 255}, {96, 60, 28},                      // 70-73
};

// A ramp of n colours from dark to light.
void Ramp(std::array<Rgb, 256>& c, int first, int n, Rgb dark, Rgb light) {
  for (int i = 0; i < n; ++i) {
    // A ramp of one takes the light colour, which also avoids dividing by zero. With four steps
    // from 60 to 230, t is 0, 1/3, 2/3 and 1, giving 60, 117, 173 and 230.
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
    auto mix = [t](u8 a, u8 b) { return static_cast<u8>(a + (b - a) * t + 0.5f); };
    c[first + i] = {mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)};
  }
}

std::array<Rgb, 256> MakeColours() {
  // Entries start black, so an index that no line below fills stays black without any error.
  std::array<Rgb, 256> c{};
  for (int i = 0; i < 10; ++i) c[i] = kStatics[i];
  for (int i = 0; i < 10; ++i) c[246 + i] = kStatics[10 + i];
  for (int i = 0; i < kPanelCount; ++i) c[kPanelFirst + i] = kPanel[i];

  Ramp(c, kWorldBlack, 5, {0, 0, 0}, {64, 64, 62});  // 74-78
  c[kShadowChroma] = {248, 0, 160};
  c[80] = {80, 80, 78};
  c[kRunwayChroma] = {0, 248, 160};
  c[kRunwayPaintWhite] = {236, 236, 228};
  c[kRunwayPaintYellow] = {224, 184, 32};
  c[kAsphaltDark] = {58, 58, 60};
  c[kAsphalt] = {84, 84, 88};
  c[kRunwayChromaPaved] = {160, 0, 248};
  c[kHaze] = {178, 190, 206};
  c[kFog] = {156, 160, 166};
  // Sixteen steps from 89 end on 104, so the light end of this ramp is also kWorldWhite. A
  // different length would move the two apart.
  Ramp(c, kGreyFirst, 16, {96, 96, 96}, {250, 250, 250});
  Ramp(c, kGrassFirst, 16, {8, 20, 4}, {150, 200, 90});
  Ramp(c, kForestFirst, 16, {4, 12, 6}, {80, 130, 60});
  Ramp(c, kEarthFirst, 16, {16, 10, 4}, {190, 150, 100});
  Ramp(c, kSandFirst, 16, {24, 20, 10}, {240, 220, 170});
  Ramp(c, kWaterFirst, 16, {2, 8, 24}, {110, 160, 220});
  Ramp(c, kSkyFirst, 8, {40, 70, 130}, {170, 205, 240});
  c[kShadow] = {34, 38, 30};
  Ramp(c, kRedFirst, 4, {60, 0, 0}, {230, 40, 30});
  Ramp(c, kYellowFirst, 3, {120, 100, 10}, {250, 220, 40});
  Ramp(c, kBlueFirst, 3, {10, 20, 80}, {40, 90, 220});
  Ramp(c, kOrangeFirst, 2, {160, 80, 10}, {240, 130, 20});
  Ramp(c, kBrickFirst, 2, {110, 50, 30}, {160, 80, 50});
  const Rgb translucent[kTranslucentCount] = {
      {0, 0, 0},       {255, 255, 255}, {255, 40, 20},   {128, 128, 128},
      {240, 240, 244}, {180, 182, 190}, {120, 170, 220}, {255, 230, 90},
      {80, 220, 80},   {255, 150, 40},  {40, 40, 40},    {40, 255, 60},
      {255, 200, 0},   {255, 32, 24},   {255, 255, 224}, {208, 208, 255},
  };
  // The position in the list decides the index: element 2 becomes kTranslucentRed (210) and
  // element 11 kLightGreen (219). Reordering the list recolours those constants.
  for (int i = 0; i < kTranslucentCount; ++i) c[kTranslucentFirst + i] = translucent[i];
  Ramp(c, kCloudFirst, kCloudShades, {140, 142, 150}, {250, 250, 252});
  c[kStar] = {255, 255, 236};
  c[kSun] = {255, 240, 180};
  c[kNightLight] = {255, 210, 120};
  c[kMoonLight] = {220, 220, 210};
  c[kMoonDark] = {150, 150, 145};
  c[kMoonChroma] = {0, 160, 248};
  Ramp(c, kNightSkyFirst, 8, {4, 6, 16}, {46, 70, 130});
  c[kClearSky] = {92, 148, 220};
  c[kCloudySky] = {150, 160, 176};
  return c;
}

// CheckChromaColours lists the same five indices itself, so a new key has to be added in both
// places.
bool IsChroma(u32 i) {
  return i == kShadowChroma || i == kRunwayChroma || i == kRunwayChromaPaved || i == kMoonChroma ||
         i == kCloudySky;
}

// The squared distance is enough for comparing and needs no root. With channels of 0 to 255 it is
// at most 195075, far below the starting value of the search.
u32 Dist(const GFXPaletteEntry& e, i32 r, i32 g, i32 b) {
  const i32 dr = e.red - r, dg = e.green - g, db = e.blue - b;
  return static_cast<u32>(dr * dr + dg * dg + db * db);
}

// Light level s of 0 .. 15 as a brightness; the darkest level keeps a little ambient light so
// that a face the sun does not reach is dark, not black.
float Brightness(u32 s) {
  // Level 15 gives exactly 1, level 5 gives 0.5 and level 0 gives 0.25.
  return 0.25f + 0.75f * static_cast<float>(s) / static_cast<float>((1u << kShadeShift) - 1);
}

}  // namespace

const GFXPaletteEntry* WorldColours() {
  // Built on the first call and kept for the life of the program, so callers may hold the pointer
  // and must not free it.
  static const std::array<GFXPaletteEntry, 256> entries = [] {
    std::array<GFXPaletteEntry, 256> e{};
    const auto c = MakeColours();
    for (u32 i = 0; i < 256; ++i) {
      const bool isStatic = i < 10 || i > 245;
      e[i] = {c[i].r, c[i].g, c[i].b, static_cast<u8>(isStatic ? 0 : kPaletteNoCollapse)};
    }
    return e;
  }();
  return entries.data();
}

bool IsMatchable(u32 index) {
  if (index == 0 || index > 255) return false;
  if (index < 10 || index > 245) return true;
  if (index < kWorldFirst) return false;
  return !IsChroma(index) && index != kTranslucentClear;
}

// Narrower than IsMatchable: the static colours 1 to 9 and 246 to 255 may be matched, but no
// shade, haze or blend search ends on them.
bool IsWorldShadeTarget(u32 index) {
  return index >= kWorldFirst && index <= kWorldLast && !IsChroma(index) &&
         index != kTranslucentClear;
}

u8 NearestWorldColour(const GFXPalette& palette, u32 red, u32 green, u32 blue) {
  u32 best = ~0u;
  u8 result = kWorldBlack;
  for (u32 i = kWorldFirst; i <= kWorldLast; ++i) {
    if (!IsWorldShadeTarget(i)) continue;
    const u32 d = Dist(palette.entries[i], static_cast<i32>(red), static_cast<i32>(green),
                       static_cast<i32>(blue));
    // The strict comparison lets the lowest index win a tie, which keeps the tables the same from
    // run to run.
    if (d < best) {
      best = d;
      result = static_cast<u8>(i);
    }
  }
  return result;
}

// A false return can leave the palette with only some of its tables, so callers discard it.
bool BuildWorldTables(GFXPalette& palette) {
  // Shade and haze: at full light and no haze every colour is itself; the last haze level is
  // the haze colour whatever the colour, so that hazeColor comes out as kHaze.
  const u32 shades = 1u << kShadeShift, hazes = 1u << kHazeShift;
  std::vector<u8> table(static_cast<size_t>(shades) * hazes * 256);
  const GFXPaletteEntry haze = palette.entries[kHaze];
  for (u32 h = 0; h < hazes; ++h) {
    const float mix = static_cast<float>(h) / static_cast<float>(hazes - 1);
    for (u32 s = 0; s < shades; ++s) {
      const float light = Brightness(s);
      // One row of 256 for each pair of haze and light level. Haze 2, light 5 and colour 89 sit at
      // 2 * 4096 + 5 * 256 + 89 = 9561.
      u8* row = table.data() + (static_cast<size_t>(h) << (kShadeShift + 8)) +
                (static_cast<size_t>(s) << 8);
      for (u32 c = 0; c < 256; ++c) {
        // The order of these tests matters: transparent comes first so that index 0 survives even
        // full haze.
        if (c == kTransparent) {
          row[c] = kTransparent;
        } else if (h == hazes - 1) {
          row[c] = kHaze;
        } else if (h == 0 && s == shades - 1) {
          // Copying the index keeps static, panel and chroma entries unchanged at full light; a
          // search would replace them with a world colour.
          row[c] = static_cast<u8>(c);
        } else {
          const GFXPaletteEntry& e = palette.entries[c];
          auto channel = [&](u8 v, u8 hv) {
            // Light is applied before haze, so the haze itself is not darkened. A red of 200 at
            // light 5 and haze 3 becomes 100, then moves a fifth of the way to 178, giving 116.
            const float lit = static_cast<float>(v) * light;
            return static_cast<u32>(lit + (static_cast<float>(hv) - lit) * mix + 0.5f);
          };
          row[c] = NearestWorldColour(palette, channel(e.red, haze.red),
                                      channel(e.green, haze.green), channel(e.blue, haze.blue));
        }
      }
    }
  }
  if (!palette.SetShadeTable(kShadeShift, kHazeShift, table.data())) return false;
  palette.UpdateHazeColor();

  // Translucency: level L of 1 .. levels - 2 lets (levels - 1 - L) / (levels - 1) of the
  // source through. The clear colour leaves the destination as it is.
  const u32 tables = kTranslucentLevels - 2;
  std::vector<u8> rows(static_cast<size_t>(tables) * kTranslucentCount * 256);
  for (u32 level = 1; level <= tables; ++level) {
    // Level 3 has opacity 2/3, so a source channel of 255 over 60 gives 170 + 20 = 190.
    const float opacity =
        1.0f - static_cast<float>(level) / static_cast<float>(kTranslucentLevels - 1);
    for (u32 k = 0; k < kTranslucentCount; ++k) {
      const u32 src = kTranslucentFirst + k;
      u8* row = rows.data() + (static_cast<size_t>(level - 1) * kTranslucentCount + k) * 256;
      const GFXPaletteEntry& s = palette.entries[src];
      for (u32 d = 0; d < 256; ++d) {
        // Copied by index, since blending would turn static, panel and chroma destinations into
        // nearby world colours.
        if (src == kTranslucentClear) {
          row[d] = static_cast<u8>(d);
          continue;
        }
        const GFXPaletteEntry& e = palette.entries[d];
        auto blend = [&](u8 sv, u8 dv) {
          return static_cast<u32>(static_cast<float>(sv) * opacity +
                                  static_cast<float>(dv) * (1.0f - opacity) + 0.5f);
        };
        row[d] = NearestWorldColour(palette, blend(s.red, e.red), blend(s.green, e.green),
                                    blend(s.blue, e.blue));
      }
    }
  }
  if (!palette.SetTranslucencyTable(kTranslucentFirst, kTranslucentCount, kTranslucentLevels,
                                    rows.data())) {
    return false;
  }

  u32 mask[8] = {};
  for (u32 i = 0; i < 256; ++i) {
    // One bit for each index, 32 to a word: index 87 is bit 23 of word 2.
    if (IsMatchable(i)) mask[i >> 5] |= 1u << (i & 31);
  }
  palette.SetAllowedMask(mask);
  return true;
}

// The caller owns the result. Null means that the palette or one of its tables could not be made;
// the chroma check is left to the caller.
GFXPalette* MakeWorldPalette() {
  std::unique_ptr<GFXPalette> palette(GFXPalette::CreateFromEntries(WorldColours()));
  if (!palette || !BuildWorldTables(*palette)) return nullptr;
  return palette.release();
}

// Chroma colours must stay unique once the Glide back-end reduces them to 5-6-5.
bool CheckChromaColours(const GFXPalette& palette) {
  // Red and blue lose three bits and green two, so {248, 0, 160} and {250, 2, 165} pack to the
  // same value and would be keyed out together.
  auto pack = [](const GFXPaletteEntry& e) {
    return (e.red >> 3) << 11 | (e.green >> 2) << 5 | (e.blue >> 3);
  };
  for (u32 key : {u32{kShadowChroma}, u32{kRunwayChroma}, u32{kRunwayChromaPaved}, u32{kMoonChroma},
                  u32{kCloudySky}}) {
    // Static and panel entries are compared as well. Time-of-day palettes need their own check,
    // because darkening moves other colours while the keys stay put.
    for (u32 i = 0; i < 256; ++i) {
      if (i != key && pack(palette.entries[i]) == pack(palette.entries[key])) {
        std::fprintf(stderr, "world palette: chroma colour %u equals entry %u\n", key, i);
        return false;
      }
    }
  }
  return true;
}

namespace {

bool EmitWorldPalette(Context& context) {
  std::unique_ptr<GFXPalette> palette(MakeWorldPalette());
  if (!palette || !CheckChromaColours(*palette)) return false;
  if (palette->GetHazeColor() != kHaze) {
    std::fprintf(stderr, "world palette: haze colour came out as %u\n", palette->GetHazeColor());
    return false;
  }
  // Both files hold the same palette and differ in the save flag. The second is not attempted when
  // the first fails.
  return SavePaletteFile(*palette, context.SetPath("Common", "world.ppl"), 0) &&
         SavePaletteFile(*palette, context.SetPath("Common", "world.pal"), kPaletteSaveRiff);
}

}  // namespace

}  // namespace datagen::palette

KESTRO_DATAGEN_EMITTER("world palette", 10, datagen::palette::EmitWorldPalette);
