// The text fonts of the default data: the status text, menu bar and help box font of the
// full-screen overlay (also the handbook's text), and the GPS receiver's small and normal
// fonts. Glyphs 32 to 255 of the Windows Western code page.
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/MemStream.h"
#include "graphics/GFXFont.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/FontRaster.h"
#include "tools/datagen/GfxFiles.h"

namespace datagen {

namespace {

struct FontPlan {
  const char* file;
  RasterFontParams params;
};

// The overlay draws status text with its baseline 12 lines into a 15-line band, so the
// text font's ascent stays within 12 lines.
const FontPlan kFonts[] = {
    {"textmain.pft", {"DejaVuSans-Bold.ttf", 11, 32, 255, 255, true}},
    {"gps5.pft", {"DejaVuSans.ttf", 8, 32, 255, 255, false}},
    {"gps7.pft", {"DejaVuSansCondensed-Bold.ttf", 10, 32, 255, 255, false}},
};

bool EmitFonts(Context& context) {
  for (const FontPlan& plan : kFonts) {
    std::string error;
    std::unique_ptr<GFXFont> font(RasterizeFont(plan.params, &error));
    if (!font) {
      std::fprintf(stderr, "fonts: %s: %s\n", plan.file, error.c_str());
      return false;
    }
    VectorWStream out;
    if (!GFXFont::SaveStream(font.get(), out)) return false;
    // What the program will read must read back: every glyph, under its character.
    MemRWStream in(static_cast<u32>(out.bytes.size()), out.bytes.data());
    std::unique_ptr<GFXFont> check(GFXFont::LoadStream(in));
    if (!check || check->count != font->count || !check->GetBitmap('A') ||
        !check->GetBitmap(0xE9)) {
      std::fprintf(stderr, "fonts: %s does not read back\n", plan.file);
      return false;
    }
    const std::string path = context.SetPath("Common", plan.file);
    if (!WriteHostFile(path, out.bytes)) {
      std::fprintf(stderr, "fonts: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("fonts", 20, datagen::EmitFonts);
