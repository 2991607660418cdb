// The stock material list of the default data, "basic.rkm" in the common set, with its
// texture "checker.bmp": one material of every kind, type and texture-coordinate mapping
// that the shapes of the world use, in two detail levels (level 1 draws the textured
// materials as plain colours).
#pragma once

#include "foundation/Types.h"

class GFXBitmap;
class RKMaterialList;

namespace rkauthor {

constexpr const char* kBasicMaterialsFile = "basic.rkm";
constexpr const char* kCheckerTextureFile = "checker.bmp";
constexpr i32 kBasicMaterialsPerLevel = 10;
constexpr i32 kBasicMaterialLevels = 2;
constexpr i32 kCheckerWidth = 64;
constexpr i32 kCheckerHeight = 32;

// What material i of a level is.
struct StockMaterial {
  u32 kind;
  u32 type;
  u32 flags;  // without the mapping bits
  u32 mapping;
  u32 colourIndex;  // palette materials
  u8 rgb[3];        // RGB materials
};
const StockMaterial& BasicMaterial(i32 level, i32 index);

// The checker texture in world-palette indices: 8 by 8 squares of light and dark grey, a
// red square in the top-left corner and a blue one in the top-right, so that a flipped or
// turned mapping shows.
GFXBitmap* MakeCheckerTexture();
RKMaterialList* MakeBasicMaterials();

}  // namespace rkauthor
