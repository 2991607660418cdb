// What the 172R loads besides its shape and its panel art: the small corner panel,
// the crash picture, the window frames of the seven look directions, the GPS window, the
// aircraft palette and the shadow texture every aircraft draws on the ground (the panel
// colour files of each view come with the time-of-day palettes). Every image is drawn against the world palette
// and read back through the bitmap loader.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

namespace wp = palette;

using PixelFn = std::function<u8(int x, int y)>;

bool WriteImage(Context& context, const char* name, int width, int height, const PixelFn& pixel) {
  std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(width, height, 8));
  if (!bitmap) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) *bitmap->GetAddress(x, y) = pixel(x, y);
  const std::string path = context.SetPath("Common", name);
  if (!SaveHostFile(path, [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); }))
    return false;
  std::unique_ptr<GFXBitmap> back(GFXBitmap::LoadFile(path.c_str(), 0, 0));
  if (!back || back->GetWidth() != width || back->GetHeight() != height) {
    std::fprintf(stderr, "aircraft art: %s does not read back\n", name);
    return false;
  }
  return true;
}

bool InCircle(int x, int y, int cx, int cy, int r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The corner panel of the outside views: the board with three small instruments.
constexpr int kCornerWidth = 240;
constexpr int kCornerHeight = 96;
u8 CornerPixel(int x, int y) {
  for (int i = 0; i < 3; ++i) {
    const int cx = 44 + i * 76, cy = 50, r = 32;
    if (InCircle(x, y, cx, cy, r - 3)) return wp::kPanelBlack;
    if (InCircle(x, y, cx, cy, r)) return wp::kPanelTickWhite;
  }
  return wp::kGreyFirst + 6;
}

// The crash picture: cracks running out from a point of the windscreen; the rest clear.
u8 CrashPixel(int x, int y) {
  const double dx = x - 300.0, dy = y - 180.0;
  const double angle = std::atan2(dy, dx), distance = std::sqrt(dx * dx + dy * dy);
  const double spoke = std::fmod(angle + 3.2, 0.45);
  if (spoke < 0.02 && distance < 420) return wp::kWorldWhite;
  if (std::fabs(std::fmod(distance, 70.0)) < 1.5 && distance < 280) return wp::kGreyFirst + 12;
  return wp::kTransparent;
}

// A window frame seen in one look direction: the cabin's edges and one strut whose place
// turns with the direction; the window itself is clear.
PixelFn FramePixel(int direction) {
  const int strut = 80 + direction * 70;
  return [strut](int x, int y) -> u8 {
    if (y < 30 || y > 440 || x < 20 || x > 619) return wp::kGreyFirst + 3;
    if (std::abs(x - strut - (y - 240) / 6) < 14) return wp::kGreyFirst + 4;
    return wp::kTransparent;
  };
}

constexpr int kGpsWidth = 200;
constexpr int kGpsHeight = 150;
u8 GpsPixel(int x, int y) {
  if (x >= 12 && x < kGpsWidth - 12 && y >= 12 && y < kGpsHeight - 30) return wp::kPanelBlack;
  return wp::kGreyFirst + 5;
}

// The shadow: an aircraft seen from above in the shadow colour, nose to the top.
constexpr int kShadowSize = 256;
u8 ShadowPixel(int x, int y) {
  const int cx = x - kShadowSize / 2;
  const bool fuselage = std::abs(cx) < 14 && y > 16 && y < 240;
  const bool wing = y > 80 && y < 118 && std::abs(cx) < 124;
  const bool tail = y > 200 && y < 226 && std::abs(cx) < 48;
  return (fuselage || wing || tail) ? wp::kShadow : wp::kTransparent;
}

bool EmitAircraftArt(Context& context) {
  static const char* const kDirections[7] = {"fl", "l", "bl", "b", "br", "r", "fr"};
  bool ok = WriteImage(context, "172R_f.bmp", kCornerWidth, kCornerHeight, CornerPixel) &&
            WriteImage(context, "172RCrsh.bmp", 640, 480, CrashPixel) &&
            WriteImage(context, "172_gps.bmp", kGpsWidth, kGpsHeight, GpsPixel) &&
            WriteImage(context, "shad0.bmp", kShadowSize, kShadowSize, ShadowPixel);
  for (int d = 0; ok && d < 7; ++d)
    ok = WriteImage(context, ("172R_" + std::string(kDirections[d]) + ".bmp").c_str(), 640, 480,
                    FramePixel(d + 1));
  std::unique_ptr<GFXPalette> world(wp::MakeWorldPalette());
  ok = ok && world && SavePaletteFile(*world, context.SetPath("Common", "cess.ppl"), 0);
  if (!ok) std::fprintf(stderr, "aircraft art: the 172R's images could not be written\n");
  return ok;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("aircraft art", 41, datagen::EmitAircraftArt);
