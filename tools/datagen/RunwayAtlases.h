// The runway paint atlases and the runway light bitmaps, written into the common set.
#pragma once

#include "foundation/Types.h"

class GFXBitmap;

namespace datagen {

constexpr const char* kGlyphAtlasName = "rwglyph.bmp";
constexpr const char* kMarkingAtlasName = "rwmark.bmp";

// 256 x 256 8-bit images in the world palette with their detail levels; index 0 is unpainted.
GFXBitmap* MakeGlyphAtlas();
GFXBitmap* MakeMarkingAtlas();
// A 16 x 16 round spot of one palette index.
GFXBitmap* MakeLightBitmap(u8 index);
// A 16 x 16 glow of coverages, full at the centre and none at the rim.
GFXBitmap* MakeGlowBitmap();

}  // namespace datagen
