// The landing light's spot: a soft round pool of light, brightest in its middle, that the
// light projects onto the ground like a slide. Black is no light at all, since the spot is
// added to the picture.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/GFXBitmap.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

constexpr int kSpotSize = 64;

u8 SpotPixel(int x, int y) {
  const double c = (kSpotSize - 1) / 2.0;
  const double d = std::hypot(x - c, y - c) / c;
  if (d >= 1.0) return palette::kWorldBlack;
  const double level = std::pow(std::cos(d * 1.5707963267948966), 1.5);
  if (level < 0.04) return palette::kWorldBlack;
  return static_cast<u8>(palette::kGreyFirst + std::lround(level * 15));
}

bool EmitSpotLightImage(Context& context) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(kSpotSize, kSpotSize, 8));
  if (!bitmap) return false;
  for (int y = 0; y < kSpotSize; ++y)
    for (int x = 0; x < kSpotSize; ++x) *bitmap->GetAddress(x, y) = SpotPixel(x, y);
  const std::string path = context.SetPath("Common", "SpotLite.bmp");
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); })) {
    std::fprintf(stderr, "spot light: SpotLite.bmp was not written\n");
    return false;
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("spot light image", 12, datagen::EmitSpotLightImage);
