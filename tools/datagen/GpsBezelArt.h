// The GPS receiver's drawn art: the bezel bitmap (a frame round a column of thirteen button
// rows, each a normal and a lit image) and the symbol font. The generator writes them and
// the receiver's tests build their fixtures with the same painters.
#pragma once

#include "foundation/Types.h"

class GFXBitmap;
class GFXFont;

namespace datagen {

struct GpsBezelStyle {
  i32 width = 120;
  i32 height = 240;
  i32 left = 8, right = 8, top = 8, bottom = 24;  // frame thicknesses
  u8 frameOuter = 0, frameInner = 0;              // 0: the default greys
};

// The labelled bezel; null when the style leaves no room for the rows.
GFXBitmap* PaintGpsBezel(const GpsBezelStyle& style);
// The symbols: aircraft in eight octants (170 to 177), NDB and localizer (179), airport
// (180), VOR (182), intersection (184), recolourable, each placed by its hot spot.
GFXFont* BuildGpsSymbolFont();

}  // namespace datagen
