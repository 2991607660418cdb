/*
 * Renders a range of character codes into a GFXFont in two passes. RasterizeFont maps each code to
 * Unicode and draws the glyphs it finds into loose cells; once their number is known, it allocates
 * the font and puts them in. Codes without a character or glyph are skipped, so the keys can have
 * gaps but stay in rising order.
 */
#include "tools/datagen/FontRaster.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "tools/common/SystemFiles.h"
#include "tools/datagen/WorldPalette.h"

#if __has_include(<ft2build.h>)
#include <ft2build.h>
#include FT_FREETYPE_H
#define KESTRO_HAVE_FREETYPE 1
#endif

namespace datagen {

namespace {

// Windows-1252 codes 0x80 to 0x9F; 0 where the code page leaves a hole.
constexpr u16 kWestern80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

u32 WindowsWesternToUnicode(u32 code) {
  // The table covers the 32 codes from 0x80, so 0x80 gives 0x20AC and 0x81 gives 0; other bytes
  // equal their Unicode value, 0xE9 staying 0xE9.
  if (code >= 0x80 && code < 0xA0) return kWestern80[code - 0x80];
  return code < 0x100 ? code : 0;
}

std::string FindDejaVuFont(const std::string& faceFile) {
  for (const char* dir :
       {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"}) {
    const std::filesystem::path path = std::filesystem::path(dir) / faceFile;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path.string();
  }
  return "";
}

#ifdef KESTRO_HAVE_FREETYPE

namespace {

struct Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    // The face belongs to the library, so it must go first. The null checks cover a return after
    // only part of the set-up succeeded.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

struct Glyph {
  u32 code;
  GFXBitmap* bitmap;
};

}  // namespace

GFXFont* RasterizeFont(const RasterFontParams& params, std::string* error) {
  const std::string path = FindDejaVuFont(params.faceFile);
  if (path.empty()) {
    *error = "font file " + params.faceFile +
             " not found (packages fonts-dejavu-core and fonts-dejavu-extra)";
    return nullptr;
  }
  buildtools::SystemFiles().Note(path);
  Library ft;
  // Each call returns nonzero on failure and || stops at the first, so no step runs on a handle
  // that was never made.
  if (FT_Init_FreeType(&ft.library) || FT_New_Face(ft.library, path.c_str(), 0, &ft.face) ||
      FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(params.pixelSize))) {
    *error = "FreeType cannot read " + path;
    return nullptr;
  }
  // Metrics are in 1/64 pixel, the descender negative below the baseline. Both are rounded up so
  // that no part row is lost: 650 gives 713 >> 6 = 11 and -150 gives 213 >> 6 = 3, a cell of 14
  // rows.
  const i32 ascent = static_cast<i32>((ft.face->size->metrics.ascender + 63) >> 6);
  const i32 descent = static_cast<i32>((-ft.face->size->metrics.descender + 63) >> 6);
  const i32 cellHeight = ascent + descent;

  std::vector<Glyph> glyphs;
  i32 widest = 0;
  // Glyph holds plain pointers, so a failure before the font receives the cells has to free them
  // here.
  auto drop = [&glyphs]() {
    for (Glyph& g : glyphs) GFXBitmap::Delete(g.bitmap, true);
  };
  for (u32 code = params.first; code <= params.last; ++code) {
    const u32 unicode = WindowsWesternToUnicode(code);
    if (unicode == 0) continue;
    const FT_UInt index = FT_Get_Char_Index(ft.face, unicode);
    if (index == 0 && unicode != ' ') continue;
    if (FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
      continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    const i32 advance = std::max<i32>(1, static_cast<i32>((slot->advance.x + 32) >> 6));
    GFXBitmap* cell = GFXBitmap::Create(advance, cellHeight, 8);
    if (!cell) {
      drop();
      *error = "out of memory";
      return nullptr;
    }
    cell->flags |= kBitmapTransparent;
    const FT_Bitmap& ink = slot->bitmap;
    for (u32 row = 0; row < ink.rows; ++row) {
      // bitmap_top counts rows up from the baseline, which lies ascent rows down the cell: ascent
      // 11 and top 8 put the first ink row at 3.
      const i32 y = ascent - slot->bitmap_top + static_cast<i32>(row);
      if (y < 0 || y >= cellHeight) continue;
      const u8* bitsRow = ink.buffer + static_cast<ptrdiff_t>(row) * ink.pitch;
      for (u32 col = 0; col < ink.width; ++col) {
        const i32 x = slot->bitmap_left + static_cast<i32>(col);
        if (x < 0 || x >= advance) continue;
        // Mono rows pack eight pixels to a byte, the leftmost in the high bit: column 10 is bit 5
        // of byte 1.
        const bool on = ink.pixel_mode == FT_PIXEL_MODE_MONO
                            ? (bitsRow[col >> 3] >> (7 - (col & 7))) & 1
                            : bitsRow[col] >= 128;
        if (on) *cell->GetAddress(x, y) = params.foreColour;
      }
    }
    // Only digits set the font's nominal width; a range without them falls back to half the pixel
    // size.
    if (code >= '0' && code <= '9') widest = std::max(widest, advance);
    glyphs.push_back({code, cell});
  }
  if (glyphs.empty()) {
    *error = "no glyphs in " + path;
    return nullptr;
  }

  auto font = std::make_unique<GFXFont>();
  if (!font->Allocate(static_cast<i32>(glyphs.size()), 4, true)) {
    drop();
    *error = "out of memory";
    return nullptr;
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    font->keys[i] = static_cast<i32>(glyphs[i].code);
    font->SetBitmap(static_cast<i32>(i), glyphs[i].bitmap);
    std::memcpy(font->userData + i * 4, &descent, 4);
  }
  font->flags = kFontRecolourable | kFontTransparentZero;
  font->height = cellHeight;
  font->width = widest ? widest : params.pixelSize / 2;
  font->foreColor = params.foreColour;
  font->backColor = palette::kTransparent;
  font->baseline = 0;
  font->spacing = 0;
  if (params.withPalette) font->SetPalette(GFXPalette::CreateFromEntries(palette::WorldColours()));
  return font.release();
}

#else

// Keeps callers linking when the FreeType header was not found at build time; every call fails.
GFXFont* RasterizeFont(const RasterFontParams&, std::string* error) {
  *error = "built without FreeType (package libfreetype-dev)";
  return nullptr;
}

#endif

}  // namespace datagen
