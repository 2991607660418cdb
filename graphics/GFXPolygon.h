// The one polygon record every drawing back-end takes: vertices, texture coordinates and
// shading records reached through pointer arrays, a vertex count, the drawing-mode flags and
// the colour or texture.
#pragma once

#include "foundation/Maths.h"
#include "foundation/Types.h"

class GFXBitmap;

// One screen vertex. x and y are pixels, or carry GFXPolygon::subpixelBits fraction bits
// with PolySubpixel; w is the perspective factor (u and v are multiplied by it for
// perspective-correct texturing).
struct GFXPolyVertex {
  GFXPolyVertex() = default;
  GFXPolyVertex(i32 x_, i32 y_, i32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}

  i32 x = 0;
  i32 y = 0;
  i32 z = 0;
  f32 w = 1.0f;
};

// Texture coordinates, normalised: 0 to 1 spans the texture once (the software fillers read
// a 256 by 256 tile, so 1.0 is 256 texels there; values outside 0..1 repeat the tile).
struct GFXPolyTexCoord {
  f32 u = 0.0f;
  f32 v = 0.0f;
};

// Shading of one vertex. red, green and blue are 16.16 intensities (65536 = full light).
// The opacity of the hardware back-ends and the translucency level of the software
// rasteriser are kept apart: one word cannot hold both on every back-end.
struct GFXPolyShade {
  i32 shade = 0;
  i32 haze = 0;
  i32 red = 0;
  i32 green = 0;
  i32 blue = 0;
  f32 alpha = 1.0f;    // opacity 0..1 for the hardware back-ends
  i32 alphaLevel = 0;  // translucency level drawn in software with PolyTranslucent
};

// Polygon flags. The low six bits (with PolyGouraud forced on by PolyHazePixel) are the fill
// mode of the software rasteriser.
enum GFXPolyFlag : u32 {
  PolyGouraud = 0x01,         // per-vertex intensity interpolated across the polygon
  PolyTextured = 0x02,        // texture holds the bitmap; u and v come from texCoords
  PolyPerspective = 0x04,     // u and v multiplied by w, w interpolated
  PolyTransparent = 0x08,     // texel 0 is not written
  PolyFlatShade = 0x10,       // one shade row from shades[0]
  PolyTranslucent = 0x20,     // translucency level in shades[0].alphaLevel
  PolyHaze = 0x40,            // per-vertex haze, one haze row per scanline
  PolyInterpZ = 0x100,        // z interpolated by the clipper
  PolyHazePixel = 0x200,      // haze interpolated per pixel (forces fill-mode bit 0x01)
  PolyRGB = 0x400,            // the clipper interpolates red, green and blue
  PolySubpixel = 0x800,       // x and y carry subpixelBits fraction bits
  PolyHardware1000 = 0x1000,  // material bits for the hardware back-ends
  PolyHardware2000 = 0x2000,
  PolyHardware4000 = 0x4000,
  PolyHardware8000 = 0x8000,
  PolyRegionTest = 0x20000000,   // skip the polygon when it cannot touch the span region
  PolyRegionCover = 0x40000000,  // with SpanClip: draw only free pixels and take them
  PolyOutline = 0x80000000,      // outline only, in colour
};

// The polygon record handed to GFXDrawTable::DrawPolygon. A textured polygon's bitmap and an
// untextured polygon's palette index live in two fields: a 64-bit pointer does not fit the
// colour word. texture is read only with PolyTextured; colour otherwise and for outlines.
struct GFXPolygon {
  GFXPolyVertex** vertices = nullptr;
  GFXPolyTexCoord** texCoords = nullptr;  // read with PolyTextured
  GFXPolyShade** shades = nullptr;        // read with 0x01, 0x10, 0x20, 0x40 or 0x200
  i32 vertexCount = 0;                    // 3 takes the triangle path
  u32 flags = 0;
  u32 colour = 0;                // palette index of an untextured polygon
  GFXBitmap* texture = nullptr;  // the texture of a textured polygon
  i32 subpixelBits = 0;          // with PolySubpixel: fraction bits of x and y
};

// The fill mode of a flags word: the low six bits, with 0x01 added for per-pixel haze.
inline u32 PolygonFillMode(u32 flags) {
  return (flags & 63u) | ((flags & PolyHazePixel) ? 1u : 0u);
}

// Lit colours to the 0..65535 channels of the shading records: each channel rounded to the
// nearest integer, anything of 65535 or more held at 65535 (a negative sum stays as it is).
inline void FloatColorToInt(const f32 in[3], i32 out[3]) {
  for (int i = 0; i < 3; ++i) {
    i32 v;
    FloatToIntRound(&in[i], &v);
    out[i] = v >= 65535 ? 65535 : v;
  }
}
