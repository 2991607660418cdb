// The runway paint and light images: the designator glyphs ("rwglyph.bmp", 4 x 4 cells of
// 64 x 64 texels: the digits 0 to 9 in cells 0 to 9, R in 10, C in 11, L in 15), the marking
// atlas ("rwmark.bmp", laid out by the texel ranges the runway builder maps its marks to), and
// the light bitmaps ("green.bmp", "amber.bmp", "red.bmp", "white.bmp" and the Glide point
// texture "light.bmp"). Unpainted texels are index 0, which textures leave out.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/RunwayAtlases.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"

namespace datagen {

namespace {

namespace wp = palette;

constexpr i32 kAtlasSize = 256;
constexpr i32 kCell = 64;
constexpr u32 kAtlasLevels = 4;

// Block letters of 5 x 7 dots, top row first, as runway designators are painted.
struct Glyph {
  int cell;
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {0, {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
    {1, {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {2, {"#####", "....#", "....#", "#####", "#....", "#....", "#####"}},
    {3, {"#####", "....#", "....#", ".####", "....#", "....#", "#####"}},
    {4, {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"}},
    {5, {"#####", "#....", "#....", "#####", "....#", "....#", "#####"}},
    {6, {"#####", "#....", "#....", "#####", "#...#", "#...#", "#####"}},
    {7, {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."}},
    {8, {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"}},
    {9, {"#####", "#...#", "#...#", "#####", "....#", "....#", "#####"}},
    {10, {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {11, {"#####", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {15, {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
};

void Paint(GFXBitmap* b, i32 x0, i32 y0, i32 x1, i32 y1) {
  for (i32 y = y0; y < y1 && y < kAtlasSize; ++y)
    for (i32 x = x0; x < x1 && x < kAtlasSize; ++x) b->GetAddress(x, y)[0] = wp::kRunwayPaintWhite;
}

// Each level keeps a texel painted where most of the four above it are: averaging indices
// would mix paint with the left-out index into a colour of neither.
void MakePaintLevels(GFXBitmap* bitmap) {
  for (u32 level = 1; level < kAtlasLevels; ++level) {
    const i32 side = kAtlasSize >> level, above = side * 2;
    const u8* up = bitmap->levels[level - 1];
    const i32 upStride = level == 1 ? bitmap->stride : above;
    u8* pixels = new u8[static_cast<size_t>(side) * static_cast<size_t>(side)];
    for (i32 y = 0; y < side; ++y)
      for (i32 x = 0; x < side; ++x) {
        const u8* p = up + static_cast<ptrdiff_t>(2 * y) * upStride + 2 * x;
        const int painted = (p[0] != 0) + (p[1] != 0) + (p[upStride] != 0) + (p[upStride + 1] != 0);
        pixels[y * side + x] = painted >= 2 ? wp::kRunwayPaintWhite : wp::kTransparent;
      }
    bitmap->levels[level] = pixels;
  }
  bitmap->levelCount = kAtlasLevels;
}

GFXBitmap* NewAtlas() {
  GFXBitmap* b = GFXBitmap::Create(kAtlasSize, kAtlasSize, 8);
  if (!b) return nullptr;
  for (i32 y = 0; y < kAtlasSize; ++y)
    for (i32 x = 0; x < kAtlasSize; ++x) b->GetAddress(x, y)[0] = wp::kTransparent;
  return b;
}

}  // namespace

GFXBitmap* MakeGlyphAtlas() {
  GFXBitmap* b = NewAtlas();
  if (!b) return nullptr;
  // The dots fill 50 x 56 texels of a cell, centred, with a margin so that filtering and
  // the half-texel insets never pull in a neighbour.
  constexpr i32 kDotW = 10, kDotH = 8, kLeft = 7, kTop = 4;
  for (const Glyph& g : kGlyphs) {
    const i32 cx = (g.cell & 3) * kCell + kLeft, cy = (g.cell / 4) * kCell + kTop;
    for (i32 row = 0; row < 7; ++row)
      for (i32 col = 0; col < 5; ++col)
        if (g.rows[row][col] == '#')
          Paint(b, cx + col * kDotW, cy + row * kDotH, cx + (col + 1) * kDotW,
                cy + (row + 1) * kDotH);
  }
  MakePaintLevels(b);
  return b;
}

GFXBitmap* MakeMarkingAtlas() {
  GFXBitmap* b = NewAtlas();
  if (!b) return nullptr;
  // 0 - 98: four threshold stripes with their gaps, the whole height.
  for (i32 i = 0; i < 4; ++i) Paint(b, 2 + i * 25, 0, 2 + i * 25 + 18, kAtlasSize);
  // 98 - 153: solid paint (threshold bar, the 1000 ft blocks).
  Paint(b, 98, 0, 154, kAtlasSize);
  // 154 - 198, rows 128 - 250: three touchdown bars; fewer are taken by narrowing s.
  for (i32 i = 0; i < 3; ++i) Paint(b, 154 + i * 16, 128, 154 + i * 16 + 12, 251);
  // 199 - 209: one centreline dash and its gap per repeat.
  Paint(b, 200, 0, 209, 153);
  // 209 - 255: an arrow, its head in rows 70 - 133 pointing toward row 70, its shaft the
  // rest, so that repeats along a displaced threshold give a chain of arrows.
  for (i32 y = 70; y < 134; ++y) {
    const i32 half = (y - 70) * 22 / 63 + 1;
    Paint(b, 232 - half, y, 232 + half, y + 1);
  }
  Paint(b, 227, 0, 238, 70);
  Paint(b, 227, 134, 238, kAtlasSize);
  MakePaintLevels(b);
  return b;
}

GFXBitmap* MakeLightBitmap(u8 index) {
  // A round spot of the light's colour; the loader stretches it to the light's size.
  constexpr i32 kSide = 16;
  GFXBitmap* b = GFXBitmap::Create(kSide, kSide, 8);
  if (!b) return nullptr;
  for (i32 y = 0; y < kSide; ++y)
    for (i32 x = 0; x < kSide; ++x) {
      const double dx = x - 7.5, dy = y - 7.5;
      b->GetAddress(x, y)[0] = dx * dx + dy * dy <= 7.5 * 7.5 ? index : wp::kTransparent;
    }
  return b;
}

GFXBitmap* MakeGlowBitmap() {
  // The Glide sprite's glow: its bytes are coverages, since the board reads the sprite as an
  // alpha texture under the light's own colour; full at the centre, nothing at the rim.
  constexpr i32 kSide = 16;
  GFXBitmap* b = GFXBitmap::Create(kSide, kSide, 8);
  if (!b) return nullptr;
  for (i32 y = 0; y < kSide; ++y)
    for (i32 x = 0; x < kSide; ++x) {
      const double r = std::sqrt((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5)) / 7.5;
      b->GetAddress(x, y)[0] =
          r >= 1.0 ? u8{0} : static_cast<u8>(std::lround(255.0 * (1.0 - r * r)));
    }
  return b;
}

namespace {

bool SaveImage(Context& context, GFXBitmap* bitmap, const GFXPalette* palette, const char* name,
               bool windowsBitmap) {
  const bool saved =
      palette && bitmap &&
      rkauthor::SaveTexture(bitmap, palette, context.SetPath("Common", name), windowsBitmap);
  GFXBitmap::Delete(bitmap, true);
  if (!saved) std::fprintf(stderr, "runway images: %s could not be written\n", name);
  return saved;
}

bool EmitRunwayImages(Context& context) {
  std::unique_ptr<GFXPalette> palette(wp::MakeWorldPalette());
  struct Light {
    const char* name;
    u8 index;
  };
  constexpr Light kLights[] = {{"green.bmp", wp::kLightGreen},
                               {"amber.bmp", wp::kLightAmber},
                               {"red.bmp", wp::kLightRed},
                               {"white.bmp", wp::kLightWhite}};
  bool ok = SaveImage(context, MakeGlyphAtlas(), palette.get(), kGlyphAtlasName, false) &&
            SaveImage(context, MakeMarkingAtlas(), palette.get(), kMarkingAtlasName, false);
  for (const Light& l : kLights)
    ok = ok && SaveImage(context, MakeLightBitmap(l.index), palette.get(), l.name, true);
  return ok && SaveImage(context, MakeGlowBitmap(), palette.get(), "light.bmp", true);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("runway images", 41, datagen::EmitRunwayImages);
