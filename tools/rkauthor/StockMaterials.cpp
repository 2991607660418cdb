/*
 * Describes a small set of test materials at two levels of detail as constant tables, and turns
 * them into engine objects on request. Rows are read through one clamped lookup, built one at a
 * time and handed to a MaterialListBuilder in level order. The textured rows refer to the checker
 * by file name only, so the bitmap is made separately and must be saved under that name.
 */
#include "tools/rkauthor/StockMaterials.h"

#include "engine3d/RKMaterial.h"
#include "graphics/GFXBitmap.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"

namespace rkauthor {

namespace {

namespace wp = datagen::palette;

constexpr u8 kCheckerLight = wp::kGreyFirst + 12;
constexpr u8 kCheckerDark = wp::kGreyFirst + 4;
// Midway between the other two greys: (12 + 4) / 2 = 8 steps above the first.
constexpr u8 kCheckerMid = wp::kGreyFirst + 8;
constexpr u8 kMarkRed = wp::kRedFirst + 1;
constexpr u8 kMarkBlue = wp::kBlueFirst + 1;

// A row holds kind, type, flags, mapping, palette index and RGB; Make reads only the fields its
// kind needs.
constexpr StockMaterial kLevel0[kBasicMaterialsPerLevel] = {
    {kMaterialNull, kMaterialUnlit, 0, 0, 0, {0, 0, 0}},
    {kMaterialPalette, kMaterialUnlit, 0, 0, wp::kWorldWhite, {0, 0, 0}},
    {kMaterialPalette, kMaterialFlat, 0, 0, wp::kRedFirst + 2, {0, 0, 0}},
    {kMaterialPalette, kMaterialSmooth, 0, 0, wp::kBlueFirst + 1, {0, 0, 0}},
    {kMaterialRGB, kMaterialFlat, 0, 0, 0, {200, 40, 40}},
    {kMaterialRGB, kMaterialSmooth, 0, 0, 0, {60, 120, 200}},
    {kMaterialTexture, kMaterialUnlit, 0, 0, 0, {0, 0, 0}},
    {kMaterialTexture, kMaterialFlat, 0, 3, 0, {0, 0, 0}},
    {kMaterialTexture, kMaterialSmooth, kMaterialPerspective, 4, 0, {0, 0, 0}},
    {kMaterialTexture,
     kMaterialFlat,
     kMaterialPerspective | kMaterialTransparent | kMaterialClamp,
     6,
     0,
     {0, 0, 0}},
};

// The far level keeps the colours and fills the textured faces with the checker's mean grey.
constexpr StockMaterial kLevel1[kBasicMaterialsPerLevel] = {
    kLevel0[0],
    kLevel0[1],
    kLevel0[2],
    kLevel0[3],
    kLevel0[4],
    kLevel0[5],
    {kMaterialPalette, kMaterialUnlit, 0, 0, kCheckerMid, {0, 0, 0}},
    {kMaterialPalette, kMaterialFlat, 0, 0, kCheckerMid, {0, 0, 0}},
    {kMaterialPalette, kMaterialSmooth, 0, 0, kCheckerMid, {0, 0, 0}},
    {kMaterialPalette, kMaterialFlat, 0, 0, kCheckerMid, {0, 0, 0}},
};

RKMaterial* Make(const StockMaterial& s) {
  switch (s.kind) {
    case kMaterialPalette:
      return MakePaletteMaterial(s.colourIndex, s.type);
    case kMaterialRGB:
      return MakeRGBMaterial(s.rgb[0], s.rgb[1], s.rgb[2], s.type);
    case kMaterialTexture:
      return MakeTextureMaterial(kCheckerTextureFile, s.type, s.mapping, s.flags);
    default:
      return MakeNullMaterial();
  }
}

}  // namespace

// Any level but 0 gives the far table, and index is clamped: -1 gives the first row.
const StockMaterial& BasicMaterial(i32 level, i32 index) {
  const StockMaterial* table = level == 0 ? kLevel0 : kLevel1;
  return table[index < 0
                   ? 0
                   : (index >= kBasicMaterialsPerLevel ? kBasicMaterialsPerLevel - 1 : index)];
}

GFXBitmap* MakeCheckerTexture() {
  GFXBitmap* b = GFXBitmap::Create(kCheckerWidth, kCheckerHeight, 8);
  if (!b) return nullptr;
  for (i32 y = 0; y < kCheckerHeight; ++y) {
    for (i32 x = 0; x < kCheckerWidth; ++x) {
      // Squares are 8 texels wide: (8, 0) sums to 1 and is dark, (8, 8) sums to 2 and is light.
      u8 c = (((x / 8) + (y / 8)) & 1) ? kCheckerDark : kCheckerLight;
      // The two corner marks overwrite the checker and differ in colour, so a mirrored texture can
      // be told apart.
      if (y < 8 && x < 8) c = kMarkRed;
      if (y < 8 && x >= kCheckerWidth - 8) c = kMarkBlue;
      *b->GetAddress(x, y) = c;
    }
  }
  return b;
}

RKMaterialList* MakeBasicMaterials() {
  MaterialListBuilder builder(kBasicMaterialsPerLevel);
  for (i32 level = 0; level < kBasicMaterialLevels; ++level) {
    // A null from Make is passed on too, and makes Build return null.
    for (i32 i = 0; i < kBasicMaterialsPerLevel; ++i) builder.Add(Make(BasicMaterial(level, i)));
  }
  return builder.Build();
}

}  // namespace rkauthor
