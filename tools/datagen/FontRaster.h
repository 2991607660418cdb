// Bitmap fonts of the default data, rasterised at build time from an outline font with
// FreeType. Each glyph is one cell: as wide as the character's advance and as tall as the
// font's ascent plus descent, drawn in one foreground index on the transparent index 0, so a
// font can be recoloured and drawn over anything. Text is placed by its baseline (the
// font's baseline word is 0 and each glyph's offset is the descent).
#pragma once

#include <string>

#include "foundation/Types.h"

class GFXFont;

namespace datagen {

struct RasterFontParams {
  std::string faceFile;  // a file name of the DejaVu family, looked up in the system's fonts
  i32 pixelSize = 12;    // the em size in pixels
  u32 first = 32;        // character codes of the Windows Western code page
  u32 last = 255;
  u8 foreColour = 255;
  bool withPalette = false;  // give the font a palette of its own (the world colours)
};

// The path of a DejaVu font file, or "" when the package is not installed.
std::string FindDejaVuFont(const std::string& faceFile);
// The Unicode character of a Windows-1252 code, 0 where the code page has none.
u32 WindowsWesternToUnicode(u32 code);
// Null, with the reason in error, when the face cannot be read.
GFXFont* RasterizeFont(const RasterFontParams& params, std::string* error);

}  // namespace datagen
