// The ground textures of the terrain materials: 256 by 256 8-bit images in the world
// palette with their seven detail levels, drawn by code (grass, fields, forest, rock, water,
// sand), so that the ground reads as ground from low and from high up.
#pragma once

#include "foundation/Types.h"

class GFXBitmap;

namespace datagen {

constexpr i32 kTerrainTextureSize = 256;
constexpr u32 kTerrainTextureLevels = 8;  // the image and detail levels 1 to 7

// The texture of a terrain material index; null for an index without one.
GFXBitmap* MakeTerrainTexture(u8 material);
const char* TerrainTextureName(u8 material);

}  // namespace datagen
