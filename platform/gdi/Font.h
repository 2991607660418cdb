// The fixed font registry. Glyphs were rasterised at build time (tools/fontgen) into
// one-bit strikes, one per face family, style and character height, so measuring and
// drawing text gives the same pixels on every machine and every run.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace plat {

struct FontGlyph {
  int advance = 0;
  int left = 0;  // bitmap offset from the pen position
  int top = 0;   // rows from the bitmap's top row up to the baseline
  int width = 0;
  int height = 0;
  const uint8_t* bits = nullptr;  // rows of (width + 7) / 8 bytes, most significant bit first
};

constexpr int kFamilySans = 0;
constexpr int kFamilyMono = 1;
constexpr int kStyleBold = 1;
constexpr int kStyleItalic = 2;

struct FontStrike {
  int family = 0;
  int style = 0;
  int em = 0;  // character height in pixels
  int ascent = 0;
  int descent = 0;
  int aveWidth = 0;
  int maxWidth = 0;
  FontGlyph glyphs[256];  // by Windows-1252 code; codes without a character show the box
  const FontGlyph& Glyph(uint8_t code) const { return glyphs[code]; }
  int Height() const { return ascent + descent; }
};

struct FontFace {
  const char* name;
  int family;
  bool trueType;
  uint8_t pitchAndFamily;
  uint8_t charSet;
};

// The faces: "Arial" (TrueType), "Sans Serif", "V Sans Serif" and "Terminal" (6 x 16).
int FontFaceCount();
const FontFace& FontFaceAt(int index);
// The registry face for a logical font: its own face when registered (or an alias such as
// "MS Sans Serif"), else "Terminal" for fixed-pitch requests and "Arial" for the rest.
const FontFace& FontFaceFor(const LogFont& font);
// The strike a logical font draws with: a negative height is the character height, a
// positive one the cell height, 0 a default of 12; weights from 600 are bold.
const FontStrike* ResolveFont(const LogFont& font);
// Available character heights of a family (ascending).
int StrikeHeights(int family, int* heights, int capacity);

}  // namespace plat
