// The rasteriser's front end for polygons and rectangles: converting a caller's polygon into
// the rasteriser's working polygon (shades, haze and scaled texture coordinates), clipping it
// to the clip bounds, and the row driver through which a rectangle fill reuses the span
// fillers.
#pragma once

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"
#include "graphics/raster/PolygonSetup.h"
#include "graphics/raster/RasterState.h"

class GFXPalette;

// The prepared polygon's per-vertex tables hold 12 vertices; a clip stage hands on at most 16
// (12 and one new vertex per clip line).
constexpr i32 kMaxPreparedVertices = 12;
constexpr i32 kMaxClippedVertices = 16;

struct RasterClipStage {
  RasterPolygon polygon;
  GFXPolyVertex* vertices[kMaxClippedVertices];
  GFXPolyTexCoord* texCoords[kMaxClippedVertices];
  GFXPolyShade* shades[kMaxClippedVertices];
  GFXPolyVertex newVertices[kMaxClippedVertices];
  GFXPolyTexCoord newTexCoords[kMaxClippedVertices];
  GFXPolyShade newShades[kMaxClippedVertices];
};

// The three working polygons: prepared, after the x clip, after the y clip. Overwritten by
// every polygon.
struct RasterPolygonStore {
  RasterPolygon prepared;
  GFXPolyVertex* preparedVertices[kMaxPreparedVertices];
  GFXPolyTexCoord preparedTexCoords[kMaxPreparedVertices];
  GFXPolyTexCoord* preparedTexPointers[kMaxPreparedVertices];
  GFXPolyShade preparedShades[kMaxPreparedVertices];
  GFXPolyShade* preparedShadePointers[kMaxPreparedVertices];
  RasterClipStage xClip;
  RasterClipStage yClip;
};

extern RasterPolygonStore gRasterPolygons;

// Fills the prepared polygon from the caller's: own shades (0x01: the intensity
// (green >> 1) + (red >> 2) + (blue >> 2) shifted by the palette's shade shift), own haze
// (0x40, 0x200: shifted by shade shift + haze shift - 8) and own texture coordinates (x 2^24,
// and x w with 0x04); with 0x02 the texture's pixels go into the state. Null when the
// polygon has more than 12 vertices or lacks an array its flags need.
RasterPolygon* PrepareRasterPolygon(RasterState& s, RasterPolygonStore& store,
                                    const GFXPolygon& polygon, u32 shadeShift, u32 hazeShift);
RasterPolygon* PrepareRasterPolygon(RasterState& s, RasterPolygonStore& store,
                                    const GFXPolygon& polygon, const GFXPalette* palette);

// Clip against the vertical (x) or horizontal (y) lines of bounds (left, top, right', bottom'
// in sub-pixel units, right' and bottom' one past the last pixel). A vertex is inside when
// strictly between the lines; consecutive duplicates are dropped. The result has 0 vertices
// when nothing is left, or when the output would not fit the stage.
RasterPolygon* ClipRasterPolygonX(RasterPolygonStore& store, const RasterPolygon& polygon,
                                  const RectI& bounds);
RasterPolygon* ClipRasterPolygonY(RasterPolygonStore& store, const RasterPolygon& polygon,
                                  const RectI& bounds);

// The row loop of a rectangle fill: the caller has chosen the span stage and the filler and
// stored scanline (top), segmentEnd (bottom + 1), edgeX, spanWidth, destRow (the surface's
// pixels) and destStride. Runs the rows.
void RunRectRows(RasterState& s);
