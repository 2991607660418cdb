// kestro_paneltext glyphs <font.pft>: one line per glyph, "<code> <width> <height> <rows>",
// the rows a string of 0 and 1 for each pixel, 1 where the pixel differs from the glyph's
// top-left pixel (the cell's background).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"

namespace {

int Usage(FILE* out, int code) {
  std::fprintf(out, "usage: kestro_paneltext glyphs <font.pft>\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Usage(stdout, 0);
  if (argc != 3 || std::strcmp(argv[1], "glyphs") != 0) return Usage(stderr, 2);
  std::unique_ptr<GFXFont> font(GFXFont::LoadFile(argv[2]));
  if (!font) {
    std::fprintf(stderr, "kestro_paneltext: %s is not a font\n", argv[2]);
    return 1;
  }
  for (i32 i = 0; i < font->count; ++i) {
    const i32 code = font->keys ? font->keys[i] : i;
    GFXBitmap* glyph = font->GetBitmap(code);
    if (!glyph || glyph->GetWidth() <= 0 || glyph->GetHeight() <= 0) continue;
    const u8 background = *glyph->GetAddress(0, 0);
    std::string rows;
    for (i32 y = 0; y < glyph->GetHeight(); ++y)
      for (i32 x = 0; x < glyph->GetWidth(); ++x)
        rows += *glyph->GetAddress(x, y) != background ? '1' : '0';
    std::printf("%d %d %d %s\n", code, glyph->GetWidth(), glyph->GetHeight(), rows.c_str());
  }
  return 0;
}
