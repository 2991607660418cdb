// The GPS receiver's art in the common set: a bezel per aircraft family (the same drawn
// design in the family's frame greys) and the symbol font.
#include <cstdio>
#include <memory>

#include "foundation/MemStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/GfxFiles.h"
#include "tools/datagen/GpsBezelArt.h"
#include "tools/datagen/WorldPalette.h"

namespace datagen {

namespace {

bool EmitGpsArt(Context& context) {
  struct Bezel {
    const char* file;
    // Palette indices; 0 leaves the choice to PaintGpsBezel, which then uses kGreyFirst + 9
    // outside and kGreyFirst + 4 inside, as for 172gps.bmp.
    u8 outer, inner;
  };
  // Types 0 and 5 share the first.
  const Bezel kBezels[] = {{"172gps.bmp", 0, 0},
                           {"bongps.bmp", palette::kGreyFirst + 7, palette::kGreyFirst + 2},
                           {"bargps.bmp", palette::kGreyFirst + 10, palette::kGreyFirst + 5},
                           {"knggps.bmp", palette::kGreyFirst + 8, palette::kGreyFirst + 3},
                           {"citgps.bmp", palette::kGreyFirst + 11, palette::kGreyFirst + 6}};
  for (const Bezel& b : kBezels) {
    GpsBezelStyle style;
    style.frameOuter = b.outer;
    style.frameInner = b.inner;
    std::unique_ptr<GFXBitmap> bitmap(PaintGpsBezel(style));
    const std::string path = context.SetPath("Common", b.file);
    // A null bitmap means the buttons did not fit the style or memory ran out. The || stops before
    // the lambda, so SaveStream is not handed null; both cases share one message.
    if (!bitmap || !SaveHostFile(path, [&](StreamIO& s) {
          return GFXBitmap::SaveStream(bitmap.get(), s, 0);
        })) {
      std::fprintf(stderr, "gps art: cannot write %s\n", b.file);
      return false;
    }
  }
  std::unique_ptr<GFXFont> symbols(BuildGpsSymbolFont());
  VectorWStream out;
  if (!symbols || !GFXFont::SaveStream(symbols.get(), out)) return false;
  // The font is loaded back from memory before it is stored, so one that fails the check does not
  // replace gpsSymbl.pft. The bezels are already on disk by then.
  MemRWStream in(static_cast<u32>(out.bytes.size()), out.bytes.data());
  std::unique_ptr<GFXFont> check(GFXFont::LoadStream(in));
  // 182 and 170 are keys from BuildGpsSymbolFont's table; dropping either there makes this step
  // fail.
  if (!check || !check->GetBitmap(182) || !check->GetBitmap(170)) {
    std::fprintf(stderr, "gps art: the symbol font does not read back\n");
    return false;
  }
  return WriteHostFile(context.SetPath("Common", "gpsSymbl.pft"), out.bytes);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("gps art", 43, datagen::EmitGpsArt);
