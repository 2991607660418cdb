// The cursor bitmaps the overlay draws over the Glide picture, where the window system's
// cursor cannot be seen. They come from the same painters as the program's cursor resources,
// so that both cursors look alike: 32 by 32, 8 bits against the world palette, index 0
// transparent.
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rescomp/Painters.h"

namespace datagen {

namespace {

constexpr int kCursorSize = 32;

struct OverlayCursor {
  const char* file;
  const char* painter;
};
constexpr OverlayCursor kCursors[] = {
    {"cur_arrow.bmp", "arrow"},       {"cur_wait.bmp", "wait"},
    {"cur_hand.bmp", "hand"},         {"cur_size_ew.bmp", "size_ew"},
    {"cur_size_ne.bmp", "size_nesw"}, {"cur_size_ns.bmp", "size_ns"},
    {"cur_size_sw.bmp", "size_nwse"},
};

// The nearest world colour; entry 0 is the transparent one and never chosen.
u8 NearestIndex(const GFXPalette& palette, u32 r, u32 g, u32 b) {
  u8 best = 1;
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const GFXPaletteEntry& e = palette.entries[i];
    const long dr = long(r) - e.red, dg = long(g) - e.green, db = long(b) - e.blue;
    const long d = dr * dr * 3 + dg * dg * 6 + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<u8>(i);
    }
  }
  return best;
}

bool EmitOverlayCursors(Context& context) {
  std::unique_ptr<GFXPalette> world(palette::MakeWorldPalette());
  if (!world) return false;
  for (const OverlayCursor& c : kCursors) {
    plat::StoreImage image;
    std::string error;
    if (!rescomp::PaintCursor(c.painter, {}, &image, &error) || image.width > kCursorSize ||
        image.height > kCursorSize) {
      std::fprintf(stderr, "overlay cursors: %s: %s\n", c.file, error.c_str());
      return false;
    }
    std::unique_ptr<GFXBitmap> bitmap(GFXBitmap::Create(kCursorSize, kCursorSize, 8));
    if (!bitmap) return false;
    for (int y = 0; y < kCursorSize; ++y) {
      for (int x = 0; x < kCursorSize; ++x) {
        u8 index = 0;
        if (x < image.width && y < image.height) {
          const u32 p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
          if ((p >> 24) >= 0x80)
            index = NearestIndex(*world, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
        }
        *bitmap->GetAddress(x, y) = index;
      }
    }
    const std::string path = context.SetPath("Common", c.file);
    if (!SaveHostFile(path,
                      [&](StreamIO& s) { return GFXBitmap::SaveStream(bitmap.get(), s, 0); })) {
      std::fprintf(stderr, "overlay cursors: %s could not be written\n", c.file);
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("overlay cursors", 41, datagen::EmitOverlayCursors);
