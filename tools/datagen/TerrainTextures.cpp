#include "tools/datagen/TerrainTextures.h"

#include <algorithm>
#include <cmath>

#include "graphics/GFXBitmap.h"
#include "tools/datagen/TerrainRegions.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

// Smooth value noise that tiles over the image, so neighbouring squares join without seams.
f64 Hash(i32 x, i32 y, u32 seed) {
  u32 h = static_cast<u32>(x) * 374761393u + static_cast<u32>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<f64>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

f64 Noise(f64 x, f64 y, i32 period, u32 seed) {
  const i32 x0 = static_cast<i32>(std::floor(x)), y0 = static_cast<i32>(std::floor(y));
  const f64 fx = x - x0, fy = y - y0;
  auto at = [&](i32 i, i32 j) {
    return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const f64 sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const f64 a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const f64 b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Octaves of noise over the image, 0 to 1.
f64 Fractal(i32 px, i32 py, i32 cells, i32 octaves, u32 seed) {
  f64 sum = 0, weight = 0, amplitude = 1;
  for (i32 o = 0; o < octaves; ++o) {
    const i32 period = cells << o;
    const f64 scale = static_cast<f64>(period) / kTerrainTextureSize;
    sum += amplitude * Noise(px * scale, py * scale, period, seed + static_cast<u32>(o));
    weight += amplitude;
    amplitude *= 0.5;
  }
  return sum / weight;
}

u8 Ramp(u8 first, f64 t) {
  return static_cast<u8>(first + std::clamp(static_cast<i32>(t * 15.99), 0, 15));
}

u8 Pixel(u8 material, i32 x, i32 y) {
  using namespace palette;
  const f64 n = Fractal(x, y, 4, 4, 11u + material);
  const f64 fine = Hash(x, y, 97u + material);
  switch (material) {
    case kTerrainWater:
      return Ramp(kWaterFirst, 0.35 + 0.2 * n + 0.08 * fine);
    case kTerrainGrass:
      return Ramp(kGrassFirst, 0.3 + 0.4 * n + 0.15 * fine);
    case kTerrainFields: {
      // A field of crop with its furrows and a hedge along two sides, so neighbouring
      // squares read as fields behind hedgerows; colours close together, so that the repeat
      // does not show from high up.
      if (x < 2 || y < 2) return Ramp(kForestFirst, 0.35 + 0.2 * fine);
      const f64 furrow = (y / 4) % 2 == 0 ? 0.1 : 0.0;
      return Ramp(kEarthFirst, 0.55 + 0.2 * n + furrow + 0.05 * fine);
    }
    case kTerrainForest: {
      const f64 crowns = Fractal(x, y, 32, 2, 41u);
      return Ramp(kForestFirst, 0.15 + 0.5 * crowns + 0.2 * n);
    }
    case kTerrainRock:
      return Ramp(kGreyFirst, 0.3 + 0.45 * n + 0.15 * fine);
    case kTerrainSand:
      return Ramp(kSandFirst, 0.45 + 0.3 * n + 0.1 * fine);
    default:
      return kGroundDefault;
  }
}

// Each level averages 2 x 2 pixels of the one above; every ramp runs dark to light in
// consecutive indices, so the mean of four indices of one ramp is a colour of that ramp.
void MakeLevels(GFXBitmap* bitmap) {
  for (u32 level = 1; level < kTerrainTextureLevels; ++level) {
    const i32 side = kTerrainTextureSize >> level, above = side * 2;
    const u8* up = bitmap->levels[level - 1];
    const i32 upStride = level == 1 ? bitmap->stride : above;
    u8* pixels = new u8[static_cast<size_t>(side) * static_cast<size_t>(side)];
    for (i32 y = 0; y < side; ++y) {
      for (i32 x = 0; x < side; ++x) {
        const u8* p = up + static_cast<ptrdiff_t>(2 * y) * upStride + 2 * x;
        pixels[y * side + x] =
            static_cast<u8>((p[0] + p[1] + p[upStride] + p[upStride + 1] + 2) / 4);
      }
    }
    bitmap->levels[level] = pixels;
  }
  bitmap->levelCount = kTerrainTextureLevels;
}

}  // namespace

const char* TerrainTextureName(u8 material) {
  switch (material) {
    case kTerrainWater:
      return "grwater.bmp";
    case kTerrainGrass:
      return "grgrass.bmp";
    case kTerrainFields:
      return "grfields.bmp";
    case kTerrainForest:
      return "grforest.bmp";
    case kTerrainRock:
      return "grrock.bmp";
    case kTerrainSand:
      return "grsand.bmp";
    default:
      return nullptr;
  }
}

GFXBitmap* MakeTerrainTexture(u8 material) {
  if (!TerrainTextureName(material)) return nullptr;
  GFXBitmap* bitmap = GFXBitmap::Create(kTerrainTextureSize, kTerrainTextureSize, 8);
  if (!bitmap) return nullptr;
  for (i32 y = 0; y < kTerrainTextureSize; ++y) {
    u8* row = bitmap->GetAddress(0, y);
    for (i32 x = 0; x < kTerrainTextureSize; ++x) row[x] = Pixel(material, x, y);
  }
  MakeLevels(bitmap);
  return bitmap;
}

}  // namespace datagen
