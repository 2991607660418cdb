// The cloud layers' textures: for each coverage 1..8 a soft, lumpy field of cloud covering
// k/8 of a tile that repeats seamlessly, once as seen from below (darker, greyer) and once as
// the mask seen from above (white), index 0 where the sky is open; for the Glide surface the
// same with an alpha map of soft edges, the near puff's texture and the in-cloud fog.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

constexpr int kSide = 256;
constexpr int kSpriteSide = 64;
// The alpha rises over this depth into the cloud (of the field's range within it).
constexpr double kRim = 0.25;
// Every this many texels along both axes an opaque texel carries the sprite mark.
constexpr size_t kSpriteSpacing = 4;
constexpr u8 kSpriteMark = 251;

// A repeatable lattice value in 0..1.
double Lattice(int x, int y, int octave) {
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
               static_cast<unsigned>(octave) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise whose lattice wraps with the tile, so the texture repeats without a seam.
double Octave(int x, int y, int cells, int octave) {
  const double fx = static_cast<double>(x) * cells / kSide,
               fy = static_cast<double>(y) * cells / kSide;
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const double tx = Smooth(fx - x0), ty = Smooth(fy - y0);
  auto at = [&](int i, int j) { return Lattice((x0 + i) % cells, (y0 + j) % cells, octave); };
  const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
  const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
  return top + (bottom - top) * ty;
}

std::vector<double> Field() {
  std::vector<double> field(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      field[x + kSide * y] =
          0.5 * Octave(x, y, 8, 0) + 0.3 * Octave(x, y, 16, 1) + 0.2 * Octave(x, y, 64, 2);
  return field;
}

bool Save(Context& context, const std::string& name, const std::vector<u8>& pixels,
          int side = kSide) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(side, side, 8));
  if (!bitmap) return false;
  for (int y = 0; y < side; ++y) std::copy_n(&pixels[side * y], side, bitmap->GetAddress(0, y));
  const std::string path = context.SetPath("Common", name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  if (back && back->GetWidth() == side && back->GetHeight() == side &&
      *back->GetAddress(0, 0) == pixels[0])
    return true;
  std::fprintf(stderr, "cloud images: %s does not read back\n", name.c_str());
  return false;
}

// One coverage: the field's highest k/8 is cloud; its depth into the cloud picks the shade.
bool EmitCoverage(Context& context, const std::vector<double>& field, int coverage) {
  std::vector<double> sorted(field);
  std::sort(sorted.begin(), sorted.end());
  const size_t open = sorted.size() - sorted.size() * coverage / 8;
  const double threshold = open == 0 ? -1.0 : sorted[open - 1];
  const double highest = sorted.back();
  std::vector<u8> below(field.size()), above(field.size()), alpha(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] <= threshold) continue;
    const double depth = (field[i] - threshold) / std::max(1e-6, highest - threshold);
    // The Glide alpha: a soft rim, opaque within; a sparse grid of the opaque texels marks
    // where the near cloud puffs stand.
    const size_t x = i % kSide, y = i / kSide;
    alpha[i] = depth < kRim ? static_cast<u8>(std::min(250.0, depth / kRim * 250.0)) : 255;
    if (alpha[i] == 255 && x % kSpriteSpacing == 0 && y % kSpriteSpacing == 0)
      alpha[i] = kSpriteMark;
    const int shade = std::min(2, static_cast<int>(depth * 3));
    // Thick cloud is darker from below and brighter from above.
    below[i] = static_cast<u8>(palette::kCloudFirst + 2 - shade);
    above[i] = static_cast<u8>(palette::kCloudFirst + 3 + shade);
  }
  char name[32];
  std::snprintf(name, sizeof name, "cloud%db.bmp", coverage);
  if (!Save(context, name, below)) return false;
  std::snprintf(name, sizeof name, "cloud%da.bmp", coverage);
  if (!Save(context, name, above)) return false;
  std::snprintf(name, sizeof name, "cloud%dbG.bmp", coverage);
  if (!Save(context, name, below)) return false;
  std::snprintf(name, sizeof name, "cloud%daG.bmp", coverage);
  if (!Save(context, name, above)) return false;
  std::snprintf(name, sizeof name, "cloud%dalpha.bmp", coverage);
  return Save(context, name, alpha);
}

// The near puff: a lumpy round cloud, white, fading out toward its rim.
bool EmitSprite(Context& context) {
  std::vector<u8> colour(kSpriteSide * kSpriteSide), alpha(colour.size());
  const double c = (kSpriteSide - 1) / 2.0;
  for (int y = 0; y < kSpriteSide; ++y)
    for (int x = 0; x < kSpriteSide; ++x) {
      const double r = std::hypot(x - c, y - c) / c;
      const double lumps =
          0.8 + 0.4 * Octave(x * kSide / kSpriteSide, y * kSide / kSpriteSide, 8, 3);
      const double a = std::clamp((1.0 - r * r) * lumps, 0.0, 1.0);
      colour[x + kSpriteSide * y] = static_cast<u8>(palette::kCloudFirst + 3 + (r < 0.5 ? 2 : 1));
      alpha[x + kSpriteSide * y] = static_cast<u8>(a * 255.0);
    }
  return Save(context, "cloudsprite.bmp", colour, kSpriteSide) &&
         Save(context, "cloudspritealpha.bmp", alpha, kSpriteSide);
}

// The in-cloud fog's alpha: drifting thicker and thinner patches, never clear.
bool EmitFog(Context& context, const std::vector<double>& field) {
  std::vector<u8> alpha(field.size());
  for (size_t i = 0; i < field.size(); ++i)
    alpha[i] = static_cast<u8>(std::clamp(128.0 + field[i] * 127.0, 0.0, 255.0));
  return Save(context, "fogalpha.bmp", alpha);
}

bool EmitCloudImages(Context& context) {
  const std::vector<double> field = Field();
  for (int coverage = 1; coverage <= 8; ++coverage)
    if (!EmitCoverage(context, field, coverage)) return false;
  return EmitSprite(context) && EmitFog(context, field);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("cloud images", 13, datagen::EmitCloudImages);
