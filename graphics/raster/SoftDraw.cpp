/*
 * Draws points, lines, ellipses, rectangles, bitmaps, polygons and text in software straight into
 * a surface's pixel memory, and offers the routines as one GFXDrawTable. A routine typically
 * checks its arguments, works out the clip rectangle, cuts the shape to it and hands the rest to
 * lower-level code: lines and ellipses go as spans in the list from GetSpanList, filled rectangles
 * and polygons through gRasterState, bitmaps to the blitters. The list and the state are reused
 * from call to call, so each draw must set what its fillers read. Several routines leave the
 * touched box in the surface's drawnBounds, which the text code reads after each glyph to build
 * the box of the whole string. A small append-only log at the end serves polygon dumps.
 */
#include "graphics/raster/SoftDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXPalette.h"
#include "graphics/raster/Blitters.h"
#include "graphics/raster/EdgeWalkers.h"
#include "graphics/raster/PolygonSetup.h"
#include "graphics/raster/RasterFrontEnd.h"
#include "graphics/raster/RectClip.h"
#include "graphics/raster/SpanFillers.h"
#include "graphics/raster/SpanList.h"
#include "graphics/raster/SpanStages.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"

namespace {

// ---- Common checks ----

// The rectangle drawing may touch: the surface, met with clipRect when RectClip is set.
bool EffectiveClip(const GFXSurface* s, RectI* out) {
  *out = RectI(0, 0, s->width - 1, s->height - 1);
  // Sides are inclusive, so a surface of width 0 would give right = -1; false means there is no
  // pixel to draw on and the caller must stop.
  if (s->flags & GFXSurface::RectClip) return IntersectRect(out, s->clipRect);
  return out->Left() <= out->Right() && out->Top() <= out->Bottom();
}

// Does not look at depth, so callers that take 16-bit surfaces use this and test depth themselves;
// the 8-bit-only routines use Writable8.
bool Writable(const GFXSurface* s) {
  return s && s->pixels && s->stride > 0 && s->width > 0 && s->height > 0;
}
bool Writable8(const GFXSurface* s) { return Writable(s) && s->depth == 8; }

// A null result selects the solid filler in FillList. Level 0 means opaque, so the table is held
// back then even if the palette has one.
const u8* LineTranslucency(const GFXSurface* s) {
  const GFXPalette* p = s->palette;
  return (p && p->translucentLevel != 0) ? p->translucentTable : nullptr;
}

// Expects top, rows, first and the records to be set already; it only adds colour and blending
// before the list is filled.
void FillList(GFXSurface* s, SpanList& list, u32 colour) {
  list.colour = colour;
  list.shading = 0;
  list.translucencyTable = LineTranslucency(s);
  if (list.translucencyTable) {
    FillSpansTranslucent(s->pixels, s->stride, list);
  } else {
    FillSpansSolid(s->pixels, s->stride, list);
  }
}

// The line of entry 2, with or without recording the drawn box.
void DrawLineClipped(GFXSurface* s, Point2I a, Point2I b, u32 colour) {
  RectI clip;
  if (!EffectiveClip(s, &clip)) return;
  if (!ClipLineToRect(&a, &b, clip)) return;
  // Taken from the clipped ends, with min and max because the clipper keeps the caller's order. A
  // line that is wholly clipped away returns earlier and leaves the old box; a visible one
  // replaces it.
  s->drawnBounds.Set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                     std::max(a.y, b.y));
  SpanList& list = *GetSpanList();
  if (!list.records) return;
  // One record of the capacity is held back from the builder and counted as used below: with 1000
  // records and 10 rows, freeCount becomes 989. A result of 0 means the line did not fit.
  const i32 rows = BuildLineSpans(list.records, list.capacity - 1, a, b);
  if (rows == 0) {
    plat::OutputDebugString("DrawLine: the line needs more span records than the list holds\n");
    return;
  }
  list.top = std::min(a.y, b.y);
  list.rows = rows;
  list.first = list.records;
  list.freeCount = list.capacity - (rows + 1);
  FillList(s, list, colour);
}

// Rows of the rectangle through the flat span fillers (FillRect, the 16-bit clear).
void FillRows(GFXSurface* surface, const RectI& r, u32 colour, bool allowTranslucent) {
  // Treats the rectangle as a shape with one constant left edge and one constant width, so the
  // flat span fillers can run it row by row. The rectangle must already be cut to the surface,
  // since no clipping to it is done here.
  RasterState& st = gRasterState;
  SpanRegion* region = (surface->flags & GFXSurface::SpanClip) ? surface->spanRegion : nullptr;
  st.spanRegion = region;
  if (region) {
    SpanStageClipSetup(st);
  } else {
    SpanStagePlainSetup(st);
  }
  st.fillColour = colour;
  const GFXPalette* palette = surface->palette;
  if (surface->depth == 16) {
    if (!palette || !palette->colorTable16) return;
    // The shadeTable pointer is borrowed for the 16-bit colour table here, so polygon code has to
    // bind its own table again before it reads shades; BindShadeTable does so.
    st.shadeTable = reinterpret_cast<const u8*>(palette->colorTable16);
    SpanSolid16Setup(st, 0);
  } else if (surface->depth == 8) {
    if (allowTranslucent && palette && palette->translucentLevel != 0) {
      st.translucencyTable =
          palette->GetTranslucencyRow(static_cast<i32>(palette->translucentLevel));
      SpanTranslucentSetup(st, 0);
    } else {
      SpanSolidSetup(st, 0);
    }
  } else {
    return;
  }
  st.scanline = r.Top();
  // segmentEnd is exclusive while the rectangle's bottom is inclusive, hence the + 1.
  st.segmentEnd = r.Bottom() + 1;
  // Edge and width are 16.16 values. For left 10 and right 19 the edge is 0xA0000 and the width is
  // (20 - 10) << 16, which is ten whole pixels.
  st.edgeX = ShiftLeft(r.Left(), 16);
  st.spanWidth = WrapSub(ShiftLeft(r.Right() + 1, 16), ShiftLeft(r.Left(), 16));
  st.destRow = surface->pixels;
  st.destStride = surface->stride;
  SetRasterClipWindow(st, r.Left(), r.Top(), r.Right(), r.Bottom());
  RunRectRows(st);
}

// ---- Polygons ----

enum : u32 {
  kNeedShade = 1,       // spanShade and its step
  kNeedUV = 2,          // spanU, spanV and their steps
  kNeedW = 4,           // spanW and its step
  kNeedHazeRow = 8,     // spanHazeRow
  kNeedHazeValue = 16,  // spanHaze as a value and its step
};

// Tells which per-span values the edge walker of this index keeps up to date. An index that is not
// listed offers nothing, so ResolveFillMode refuses it for a filler that needs any value.
u32 WalkerProvides(i32 index) {
  switch (index) {
    case 0:
      return 0;
    case 1:
      return kNeedShade;
    case 2:
      return kNeedUV | kNeedHazeRow;
    case 3:
      return kNeedUV | kNeedShade | kNeedHazeRow;
    case 6:
      return kNeedUV | kNeedW | kNeedHazeRow;
    case 7:
      return kNeedUV | kNeedW | kNeedShade | kNeedHazeRow;
    case 16:
      return kNeedHazeValue;
    case 22:
      return kNeedUV | kNeedW | kNeedHazeValue;
    default:
      return 0;
  }
}

// Tells which per-span values the filler of this mode reads; ResolveFillMode compares it with
// WalkerProvides. An unlisted mode counts as needing nothing, so a new filler that reads span
// values must be added here.
u32 FillerNeeds(i32 mode) {
  switch (mode) {
    case 0:
    case 16:
    case 32:
      return 0;
    case 1:
      return kNeedShade;
    case 17:
      return kNeedHazeValue;
    case 2:
    case 10:
    case 34:
    case 42:
      return kNeedUV;
    case 3:
    case 11:
      return kNeedUV | kNeedShade | kNeedHazeRow;
    case 18:
    case 26:
      return kNeedUV | kNeedHazeRow;
    case 6:
    case 14:
    case 38:
    case 46:
      return kNeedUV | kNeedW;
    case 7:
    case 15:
      return kNeedUV | kNeedW | kNeedShade | kNeedHazeRow;
    case 22:
    case 30:
      return kNeedUV | kNeedW | kNeedHazeRow;
    case 23:
      return kNeedUV | kNeedW | kNeedHazeValue;
    default:
      return 0;
  }
}

// True for odd modes and for modes with both 2 and 16 set: 1, 17, 18 and 22 use the table, while
// 2, 16 and 34 do not.
bool UsesShadeTable(i32 mode) { return (mode & 1) || ((mode & 0x12) == 0x12); }

// Every textured mode except 6 counts as a tile mode, and DrawPolygonPiece then insists on a 256 x
// 256 texture.
bool IsTileMode(i32 mode) { return (mode & 2) && mode != 6; }

// Weights green by a half and red and blue by a quarter each, so three channels of 0x10000 give
// 0x8000 + 0x4000 + 0x4000 = 0x10000. Each term is shifted by itself and loses its own low bits.
i32 Intensity(const GFXPolyShade& shade) {
  return (shade.green >> 1) + (shade.red >> 2) + (shade.blue >> 2);
}

// Points the state at the palette's shade table for the polygon and keeps every row a level,
// a haze row or a ramp can select inside it. False when the mode needs a table that is missing.
bool BindShadeTable(RasterState& s, const GFXPalette* palette, u32 flags, const GFXPolygon& polygon,
                    i32 mode) {
  // Reset first, because the state still holds the limits of the polygon drawn before and not
  // every path below sets them all.
  s.maxShade = 0;
  s.hazeMask = 0;
  s.hazeShift = 8;
  s.hazeRowMaxOffset = 0;
  if (!palette) {
    s.shadeTable = nullptr;
    return !UsesShadeTable(mode);
  }
  const u8* row;
  // Only flat shading picks a row here, from the first vertex's intensity; Gouraud and unshaded
  // polygons start at row 0.
  if (flags & PolyGouraud) {
    row = palette->GetShadeRow(0);
  } else if (flags & PolyFlatShade) {
    row = palette->GetShadeRow(std::clamp(Intensity(*polygon.shades[0]), 0, 0x10000));
  } else {
    row = palette->GetShadeRow(0);
  }
  // Without a shade table the row the palette returns is treated as a table of just 256 bytes, and
  // maxShade and hazeMask stay 0 so that nothing can step past it.
  const u8* begin = palette->shadeTable ? palette->shadeTable : row;
  const u32 size = palette->shadeTable ? palette->GetShadeTableSize() : 256u;
  const bool table = palette->shadeTable != nullptr;
  s.maxShade = table ? static_cast<i32>(std::min<u32>(palette->GetMaxShade(), 255)) : 0;
  s.hazeShift = static_cast<i32>(palette->shadeShift) + 8;
  // The mask covers the haze bits of a table offset, above the colour byte and the shade bits.
  // With hazeShift 3 and shadeShift 4 it is 7 << 12 = 0x7000.
  s.hazeMask = table ? ((1u << palette->hazeShift) - 1) << (palette->shadeShift + 8) : 0;
  // The span a row of this mode reads from its start.
  u32 span = 256;
  // A shaded row can reach any level up to maxShade, so with maxShade 15 it spans 16 x 256 = 4096
  // bytes. Modes 17 and 23 index by haze value instead and span up to the mask plus one row.
  if (mode & 1) {
    span = (mode == 17 || mode == 23) ? s.hazeMask + 256 : static_cast<u32>(s.maxShade + 1) * 256;
  }
  // No starting offset could hold the span, so the polygon is not drawn. This test also keeps size
  // - span below from wrapping around as an unsigned value.
  if (span > size) return false;
  u32 offset = static_cast<u32>(row - begin);
  // Pulls a late start back so the whole span fits: with size 32768 and span 4096, an offset of
  // 30720 becomes 28672.
  if (offset > size - span) offset = size - span;
  s.shadeTable = begin + offset;
  // Haze rows start at shadeTable plus a haze offset; they too stay inside.
  const bool shadedRow = mode == 3 || mode == 7 || mode == 11 || mode == 15;
  // These modes add a shade level on top of the haze row, so a full set of levels must remain
  // after the haze offset. For a 32768-byte table, offset 0 and maxShade 15, the largest haze
  // offset is 32768 - 4096 = 28672.
  const u32 rowSpan = shadedRow ? static_cast<u32>(s.maxShade + 1) * 256 : 256u;
  s.hazeRowMaxOffset = size >= offset + rowSpan ? size - offset - rowSpan : 0;
  return true;
}

// Draws each edge as a separately clipped line; the modulo joins the last vertex back to the
// first. A null vertex ends the outline, with the edges before it already drawn.
void DrawOutline(GFXSurface* surface, const GFXPolygon& polygon) {
  const i32 n = polygon.vertexCount;
  if (n < 2 || !polygon.vertices) return;
  for (i32 i = 0; i < n; ++i) {
    const GFXPolyVertex* a = polygon.vertices[i];
    const GFXPolyVertex* b = polygon.vertices[(i + 1) % n];
    if (!a || !b) return;
    DrawLineClipped(surface, Point2I(a->x, a->y), Point2I(b->x, b->y), polygon.colour);
  }
}

// Runs one polygon of at most kMaxPreparedVertices vertices through the pipeline: mode and table
// checks, preparation, clipping, choice of span stage and filler, then edge setup. triangleRequest
// is true only for a polygon submitted with exactly three vertices, and selects the gradient path
// and the triangle form of the filler.
void DrawPolygonPiece(GFXSurface* surface, const GFXPolygon& polygon, const RectI& clip,
                      bool triangleRequest) {
  RasterState& s = gRasterState;
  const GFXPalette* palette = surface->palette;
  const u32 flags = polygon.flags;
  i32 mode = ResolveFillMode(flags);
  if (mode < 0) return;
  const bool needShades =
      (flags & (PolyGouraud | PolyFlatShade | PolyTranslucent | PolyHaze | PolyHazePixel)) != 0;
  // Flat shade and translucency level are both read from the first vertex's shade, so it must
  // exist before the steps below.
  if (needShades && (!polygon.shades || !polygon.shades[0])) return;

  if (mode & PolyTranslucent) {
    // With translucentLevels 4, level 0 is drawn opaque, levels 1 and 2 are blended, and level 3
    // draws nothing.
    const i32 level = polygon.shades[0]->alphaLevel;
    if (!palette || !palette->HasTranslucency() || level <= 0) {
      mode &= ~static_cast<i32>(PolyTranslucent);  // opaque
    } else if (static_cast<u32>(level) + 1 >= palette->translucentLevels) {
      return;  // the invisible level
    } else {
      s.translucencyTable = palette->GetTranslucencyRow(level);
    }
  }
  if (mode & PolyTextured) {
    const GFXBitmap* texture = polygon.texture;
    if (!texture || !texture->bits || texture->depth != 8 || texture->width <= 0 ||
        texture->height == 0)
      return;
    // The wrapped fillers read a whole 256 x 256 tile.
    if (IsTileMode(mode) &&
        (texture->width != 256 || texture->height != 256 || texture->stride != 256))
      return;
  }
  // Must follow the translucency step, which can still change the mode and so the part of the
  // table that is checked.
  if (!BindShadeTable(s, palette, flags, polygon, mode)) return;
  s.fillColour = polygon.colour;

  RasterPolygon* prepared = PrepareRasterPolygon(s, gRasterPolygons, polygon, palette);
  if (!prepared) return;
  // Gradients are taken before clipping, while the three original corners are still there;
  // clipping can add vertices.
  if (triangleRequest &&
      (flags & (PolyGouraud | PolyTextured | PolyPerspective | PolyInterpZ | PolyHazePixel))) {
    ComputePlaneGradients(s, *prepared);
  }
  // Puts the clip in the same units as the vertices. With 4 subpixel bits an inclusive right side
  // of 639 becomes the exclusive edge 640 << 4 = 10240.
  const i32 shift = (flags & PolySubpixel) ? std::clamp(polygon.subpixelBits, 0, 16) : 0;
  const RectI bounds(ShiftLeft(clip.Left(), shift), ShiftLeft(clip.Top(), shift),
                     ShiftLeft(clip.Right() + 1, shift), ShiftLeft(clip.Bottom() + 1, shift));
  // A polygon strictly inside the clip bounds comes out of the clip stages as it went in.
  bool inside = true;
  for (i32 i = 0; i < prepared->vertexCount && inside; ++i) {
    const GFXPolyVertex& v = *prepared->vertices[i];
    // The comparison is strict, so a vertex lying exactly on an edge still sends the polygon
    // through the clippers.
    inside =
        v.x > bounds.Left() && v.x < bounds.Right() && v.y > bounds.Top() && v.y < bounds.Bottom();
  }
  RasterPolygon* clipped = prepared;
  if (!inside) {
    clipped = ClipRasterPolygonX(gRasterPolygons, *prepared, bounds);
    clipped = ClipRasterPolygonY(gRasterPolygons, *clipped, bounds);
  }
  if (clipped->vertexCount < 3) return;
  // Depth is only carried by the clipper; the walkers know nothing of it.
  clipped->flags &= ~static_cast<u32>(PolyInterpZ);

  SpanRegion* region = surface->spanRegion;
  // This early rejection depends only on the polygon's flag and on a region being present; the
  // surface's SpanClip flag matters for the clipping below, not here.
  if ((flags & PolyRegionTest) && region && !PolygonTouchesRegion(s, *clipped, *region)) return;
  const bool regionClip = (surface->flags & GFXSurface::SpanClip) && region;
  s.spanRegion = regionClip ? region : nullptr;
  if (regionClip) {
    // The region's free node run is lent to the state while rows are drawn and handed back at the
    // end. A return added between the two would leave the region with an outdated run.
    s.regionFreeNodes = region->freeRun;
    if (flags & PolyRegionCover) {
      SpanStageCoverSetup(s);
    } else {
      SpanStageClipSetup(s);
    }
  } else {
    SpanStagePlainSetup(s);
  }
  s.destRow = surface->pixels;
  s.destStride = surface->stride;
  SetRasterClipWindow(s, clip.Left(), clip.Top(), clip.Right(), clip.Bottom());
  SpanFillerTable[mode](s, triangleRequest ? 1 : 0);
  // A triangle that clipping turned into, say, five vertices takes the convex setup; whatever was
  // not submitted as a triangle takes the general one.
  if (triangleRequest && clipped->vertexCount == 3) {
    PolygonSetupTriangle(s, *clipped);
  } else if (triangleRequest) {
    PolygonSetupConvex(s, *clipped);
  } else {
    PolygonSetupGeneral(s, *clipped);
  }
  if (regionClip) region->freeRun = s.regionFreeNodes;
}

// ---- Bitmaps ----

bool BitmapDrawable(const GFXBitmap* b) {
  // Height may be negative but not 0; row counts are therefore always taken through AbsHeight.
  return b && b->bits && b->depth == 8 && b->width > 0 && b->height != 0;
}

i32 AbsHeight(const GFXBitmap* b) { return b->height < 0 ? -b->height : b->height; }

// ---- Raster log ----

plat::FileHandle gRasterLog = plat::kInvalidFileHandle;

}  // namespace

// Maps polygon flags to an index into SpanFillerTable, or -1 when no filler exists or the matching
// edge walker cannot feed it. DrawPolygonPiece draws nothing on -1, so a filler never runs on span
// values its walker does not step.
i32 ResolveFillMode(u32 flags) {
  i32 mode = static_cast<i32>(PolygonFillMode(flags));
  // Translucency over a texture replaces any shading: drop the shade bits.
  if ((mode & 0x22) == 0x22) mode &= ~0x11;
  // The range test comes first so that the table is never indexed outside its 64 modes.
  if (mode < 0 || mode >= 64 || !SpanFillerTable[mode]) return -1;
  // Interpolated depth is dropped before the lookup because only the clipper carries it.
  const i32 walker = WalkerIndex(flags & ~static_cast<u32>(PolyInterpZ));
  if (!WalkerTableA[walker] || !WalkerTableB[walker]) return -1;
  const u32 needs = FillerNeeds(mode);
  const u32 provides = WalkerProvides(walker);
  // Every needed bit must be provided. Mode 3 needs UV, shade and haze row (2 + 1 + 8 = 11);
  // walker 2 offers only 10 and is refused, walker 3 offers 11.
  if ((needs & provides) != needs) return -1;
  // A textured filler and its walker agree on perspective.
  if ((mode & 2) && ((needs & kNeedW) != (provides & kNeedW))) return -1;
  return mode;
}

// Clears the whole surface without regard to clipRect. On 16-bit surfaces the fill goes through
// FillRows and so still follows a span region when SpanClip is set.
void SoftClear(GFXSurface* s, u32 colour) {
  if (!Writable(s)) return;
  if (s->depth == 8) {
    // When the stride is just the width rounded up to 4 bytes (637 gives 640), the surface is
    // filled as one run, padding included. With a larger stride the bytes between rows are skipped
    // and keep their contents.
    const i32 rowBytes = (s->width + 3) & ~3;
    if (s->stride == rowBytes) {
      FillBytes(s->pixels, 1, s->stride * s->height, 0, colour);
    } else {
      FillBytes(s->pixels, s->height, s->width, s->stride - s->width, colour);
    }
  } else if (s->depth == 16) {
    FillRows(s, RectI(0, 0, s->width - 1, s->height - 1), colour, false);
  }
}

void SoftDrawPoint(GFXSurface* s, const Point2I* point, u32 colour) {
  if (!Writable8(s) || !point) return;
  RectI clip;
  if (!EffectiveClip(s, &clip) || !PointInRect(*point, clip)) return;
  // The row is widened before the multiplication, so the offset is computed in pointer size. The
  // colour is stored as it is, without translucency, and drawnBounds is not updated.
  s->pixels[static_cast<std::ptrdiff_t>(point->y) * s->stride + point->x] = static_cast<u8>(colour);
}

void SoftDrawLine(GFXSurface* s, const Point2I* from, const Point2I* to, u32 colour) {
  if (!Writable8(s) || !from || !to) return;
  DrawLineClipped(s, *from, *to, colour);
}

// Builds the spans of the whole ellipse first and clips them afterwards, so the list must have
// room for all of it even when only a corner is visible.
static void DrawEllipseCommon(GFXSurface* s, const RectI* rect, u32 colour, bool outline) {
  if (!Writable8(s) || !rect) return;
  RectI clip;
  if (!EffectiveClip(s, &clip)) return;
  SpanList& list = *GetSpanList();
  if (!list.records) return;
  const i32 written = outline ? BuildEllipseOutlineSpans(list.records, list.capacity - 1, *rect)
                              : BuildEllipseSpans(list.records, list.capacity - 1, *rect);
  // The builders give 0 both for an empty rectangle and for a full list; only the second case is
  // worth a message.
  if (written == 0) {
    if (rect->Right() >= rect->Left() && rect->Bottom() >= rect->Top()) {
      plat::OutputDebugString(
          "DrawEllipse: the ellipse needs more span records than the list holds\n");
    }
    return;
  }
  list.top = rect->Top();
  list.rows = rect->Bottom() - rect->Top() + 1;
  list.first = list.records;
  list.freeCount = list.capacity - (written + 1);
  RectI rows;
  // Unlike the other clip helpers used here, this one returns true when nothing is left.
  if (ClipSpanListToRect(list, clip, &rows)) return;
  // The list clipper reports only rows, so the left and right sides come from the rectangle met
  // with the clip.
  s->drawnBounds.Set(std::max(clip.Left(), rect->Left()), rows.Top(),
                     std::min(clip.Right(), rect->Right()), rows.Bottom());
  FillList(s, list, colour);
}

void SoftDrawEllipse(GFXSurface* s, const RectI* rect, u32 colour) {
  DrawEllipseCommon(s, rect, colour, true);
}

void SoftFillEllipse(GFXSurface* s, const RectI* rect, u32 colour) {
  DrawEllipseCommon(s, rect, colour, false);
}

void SoftDrawRect(GFXSurface* s, const RectI* r, u32 colour) {
  if (!Writable8(s) || !r) return;
  // A rectangle one pixel wide or high is drawn as a single line from corner to corner, since its
  // opposite sides would fall on the same pixels.
  if (r->Top() != r->Bottom() && r->Left() != r->Right()) {
    DrawLineClipped(s, Point2I(r->Left(), r->Top()), Point2I(r->Right(), r->Top()), colour);
    DrawLineClipped(s, Point2I(r->Right(), r->Top()), Point2I(r->Right(), r->Bottom()), colour);
    DrawLineClipped(s, Point2I(r->Left(), r->Top()), Point2I(r->Left(), r->Bottom()), colour);
    DrawLineClipped(s, Point2I(r->Left(), r->Bottom()), Point2I(r->Right(), r->Bottom()), colour);
  } else {
    DrawLineClipped(s, Point2I(r->Left(), r->Top()), Point2I(r->Right(), r->Bottom()), colour);
  }
}

void SoftFillRect(GFXSurface* s, const RectI* rect, u32 colour) {
  if (!Writable(s) || !rect) return;
  RectI r = *rect;
  // Here clipRect applies whether or not RectClip is set, unlike in EffectiveClip; the surface
  // bounds are then applied separately.
  if (!IntersectRect(&r, s->clipRect)) return;
  if (!IntersectRect(&r, RectI(0, 0, s->width - 1, s->height - 1))) return;
  FillRows(s, r, colour, true);
}

void SoftDrawBitmap(GFXSurface* s, GFXBitmap* bitmap, const Point2I* at, u32 flags) {
  if (!bitmap) return;
  // Covers the full bitmap; the surface and the bitmap's bits are checked in SoftDrawBitmapRect.
  const RectI whole(0, 0, bitmap->width - 1, AbsHeight(bitmap) - 1);
  SoftDrawBitmapRect(s, bitmap, &whole, at, flags);
}

void SoftDrawBitmapRect(GFXSurface* s, GFXBitmap* bitmap, const RectI* sourceRect,
                        const Point2I* at, u32 flags) {
  if (!Writable(s) || (s->depth != 8 && s->depth != 16) || !BitmapDrawable(bitmap) || !sourceRect ||
      !at)
    return;
  RectI source = *sourceRect;
  s->drawnBounds = source;
  // drawnBounds doubles as the working destination: the source rectangle moved so its corner lands
  // on the given point. Source (8,8)-(15,15) drawn at (100,50) gives (100,50)-(107,57), which the
  // clipping below then cuts along with the source.
  s->drawnBounds += Point2I(at->x - source.Left(), at->y - source.Top());
  RectI clip;
  if (!EffectiveClip(s, &clip)) return;
  const RectI bitmapBounds(0, 0, bitmap->width - 1, AbsHeight(bitmap) - 1);
  if (!ClipBlitRects(&source, bitmapBounds, &s->drawnBounds, clip)) return;

  const i32 w = source.Right() - source.Left() + 1;
  const i32 h = source.Bottom() - source.Top() + 1;
  const i32 bstride = bitmap->stride;
  i32 left = source.Left();
  i32 top = source.Top();
  // Distance from where the blitter stops reading a row to the start of the next. For stride 64
  // and width 16 it is 48 as is, 80 mirrored in x, -80 flipped in y and -48 with both, since a
  // mirrored row is read backwards.
  std::ptrdiff_t srcSkip = bstride - w;
  switch (flags & 3) {
    case 1:
      // The start is mirrored within the whole bitmap, not within the cut rectangle: with width
      // 64, a left side of 8 becomes column 55.
      left = bitmap->width - 1 - left;
      srcSkip = bstride + w;
      break;
    case 2:
      top = AbsHeight(bitmap) - 1 - top;
      srcSkip = -w - bstride;
      break;
    case 3:
      left = bitmap->width - 1 - left;
      top = AbsHeight(bitmap) - 1 - top;
      srcSkip = w - bstride;
      break;
    default:
      break;
  }
  const u8* src = bitmap->GetAddress(left, top);
  u8* dst = s->GetPixelAddressXY(s->drawnBounds.Left(), s->drawnBounds.Top());
  // The shift turns pixels into bytes: depth 8 shifts by 0, depth 16 by 1.
  const std::ptrdiff_t dstSkip = s->stride - (w << (s->depth >> 4));
  const GFXPalette* palette = s->palette;
  const u32* table16 = palette ? palette->colorTable16 : nullptr;
  const bool to16 = s->depth == 16;
  if (to16 && !table16) return;
  const u32 mode = bitmap->flags & kBitmapModeMask;
  if (mode == 1) {
    if (to16) {
      BlitTransparent8To16(dst, src, w, h, srcSkip, dstSkip, flags, table16);
    } else {
      BlitTransparent8(dst, src, w, h, srcSkip, dstSkip, flags);
    }
  } else if (mode == 4 || mode == 5) {
    const u32 level = palette ? palette->translucentLevel : 0;
    // The last level is fully invisible, so nothing is drawn, though drawnBounds is already set.
    // Level 0 falls through to a plain transparent blit.
    if (palette && level != 0 && level + 1 == palette->translucentLevels) return;
    if (to16) {
      // On 16-bit surfaces these modes are not blended; they are drawn as transparent.
      BlitTransparent8To16(dst, src, w, h, srcSkip, dstSkip, flags, table16);
    } else if (level > 0 && palette->translucentTable) {
      BlitTranslucent8(dst, src, w, h, srcSkip, dstSkip, flags, palette->translucentTable);
    } else {
      BlitTransparent8(dst, src, w, h, srcSkip, dstSkip, flags);
    }
  } else if (to16) {
    BlitCopy8To16(dst, src, w, h, srcSkip, dstSkip, flags, table16);
  } else {
    BlitCopy8(dst, src, w, h, srcSkip, dstSkip, flags);
  }
}

// Scales the whole bitmap to the given size. The blitter gets the clipped rows and columns to
// write together with the full size and the skipped pixels, so the scaling ratio does not change
// with the clip.
void SoftStretchBitmap(GFXSurface* s, GFXBitmap* bitmap, const Point2I* corner, const Point2I* size,
                       u32 flags) {
  if (!Writable8(s) || !BitmapDrawable(bitmap) || !corner || !size) return;
  if (size->x <= 0 || size->y <= 0) return;  // nothing to scale to
  const i32 sw = bitmap->width;
  const i32 sh = AbsHeight(bitmap);
  s->drawnBounds.Set(corner->x, corner->y, corner->x + size->x - 1, corner->y + size->y - 1);
  RectI source(0, 0, sw - 1, sh - 1);
  RectI clip;
  if (!EffectiveClip(s, &clip)) return;
  i32 skipX = 0, skipY = 0;
  if (!ClipStretchRects(&source, &s->drawnBounds, clip, &skipX, &skipY, flags)) return;
  const RectI& d = s->drawnBounds;
  const i32 columns = d.Right() - d.Left() + 1;
  const i32 rows = d.Bottom() - d.Top() + 1;
  // The source start comes from the same stepping as an unclipped blit, so a clipped stretch
  // continues exactly where the unclipped one would be.
  const i64 column = StretchStartOf(sw, size->x, skipX).whole;
  const i64 rowFromTop = StretchStartOf(sh, size->y, skipY).whole;
  const bool flipY = (flags & 2) != 0;
  // A flipped blit counts rows up from the bottom: for 32 source rows and 5 from the top it starts
  // at row 26.
  const i64 row = flipY ? (sh - 1) - rowFromTop : rowFromTop;
  if (column < 0 || column >= sw || row < 0 || row >= sh) return;
  StretchBlit b;
  b.src = bitmap->GetAddress(static_cast<i32>(column), static_cast<i32>(row));
  b.srcRowStep = flipY ? -static_cast<std::ptrdiff_t>(bitmap->stride) : bitmap->stride;
  b.srcW = sw;
  b.srcH = sh;
  b.mirrorX = (flags & 1) != 0;
  // Mirroring is done on the destination, not on the source as in SoftDrawBitmapRect: rows are
  // written from the right side leftwards. The step to the next row is then stride + columns, such
  // as 660 instead of 620 for stride 640 and 20 columns.
  b.dst = s->GetPixelAddressXY(b.mirrorX ? d.Right() : d.Left(), d.Top());
  b.dstSkip = b.mirrorX ? s->stride + columns : s->stride - columns;
  b.columns = columns;
  b.rows = rows;
  b.dstW = size->x;
  b.dstH = size->y;
  b.skipX = skipX;
  b.skipY = skipY;
  const GFXPalette* palette = s->palette;
  const u32 mode = bitmap->flags & kBitmapModeMask;
  if (mode == 1) {
    BlitStretchTransparent8(b);
  } else if (mode == 4 || mode == 5) {
    const u32 level = palette ? palette->translucentLevel : 0;
    if (palette && level != 0 && level + 1 == palette->translucentLevels) return;
    if (level > 0 && palette->translucentTable) {
      BlitStretchTranslucent8(b, palette->translucentTable);
    } else {
      BlitStretchTransparent8(b);
    }
  } else {
    BlitStretch8(b);
  }
}

void SoftDrawPolygon(GFXSurface* surface, GFXPolygon* polygon) {
  if (!surface || !polygon) return;
  // The merged flags are written back into the caller's polygon, even when nothing is drawn
  // afterwards. The mask is applied last, so it can also remove flags the surface has just
  // switched on.
  polygon->flags = (polygon->flags | surface->polygonFlagsOn) & surface->polygonFlagsMask;
  if (!Writable8(surface)) return;
  RectI clip;
  if (!EffectiveClip(surface, &clip)) return;
  // Comes before the vertex count test because an outline needs only two vertices.
  if (polygon->flags & PolyOutline) {
    DrawOutline(surface, *polygon);
    return;
  }
  const i32 n = polygon->vertexCount;
  if (n < 3 || !polygon->vertices) return;
  if (n <= kMaxPreparedVertices) {
    DrawPolygonPiece(surface, *polygon, clip, n == 3);
    return;
  }
  // Larger polygons go as a fan of pieces that share vertex 0: each piece fits the tables, and
  // the shared edges are filled once, like any edge two polygons share.
  GFXPolyVertex* vertices[kMaxPreparedVertices];
  GFXPolyTexCoord* texCoords[kMaxPreparedVertices];
  GFXPolyShade* shades[kMaxPreparedVertices];
  // Each piece takes vertex 0 and a run that begins at the last vertex of the run before. With a
  // limit of 8, twelve vertices would give 0,1-7 and then 0,7-11. Stopping before n - 1 guarantees
  // every piece at least three vertices.
  for (i32 first = 1; first < n - 1; first += kMaxPreparedVertices - 2) {
    const i32 last = std::min(n - 1, first + kMaxPreparedVertices - 2);
    i32 count = 0;
    auto take = [&](i32 i) {
      vertices[count] = polygon->vertices[i];
      texCoords[count] = polygon->texCoords ? polygon->texCoords[i] : nullptr;
      shades[count] = polygon->shades ? polygon->shades[i] : nullptr;
      ++count;
    };
    take(0);
    for (i32 i = first; i <= last; ++i) take(i);
    // A shallow copy whose arrays live on this stack frame, so a piece is valid only during the
    // call below.
    GFXPolygon piece = *polygon;
    piece.vertices = vertices;
    piece.texCoords = polygon->texCoords ? texCoords : nullptr;
    piece.shades = polygon->shades ? shades : nullptr;
    piece.vertexCount = count;
    DrawPolygonPiece(surface, piece, clip, false);
  }
}

// Draws glyph by glyph from the point, moving x along, and returns the right side of the box
// around the glyphs. Each glyph overwrites drawnBounds, so the boxes are gathered separately and
// stored at the end.
i32 SoftDrawText(GFXSurface* s, GFXFont* font, const Point2I* at, const char* text) {
  // Starts inside out to stand for an empty box; if no glyph is drawn, this is what drawnBounds
  // receives and the result is -1.
  RectI accumulated(9999, 9999, -1, -1);
  if (s && font && at && text) {
    const bool wide = (font->flags & kFontWideCharacters) != 0;
    const bool scaled = font->scale.x != 0x10000 || font->scale.y != 0x10000;
    i32 x = at->x;
    for (size_t i = 0;; ++i) {
      u32 character;
      if (wide) {
        u16 unit;
        // Copied bytewise because the text pointer need not be aligned for 16-bit reads. Wide text
        // therefore has to end in a 16-bit zero.
        std::memcpy(&unit, text + 2 * i, 2);
        character = unit;
      } else {
        // The cast to u8 keeps codes above 127 from turning negative.
        character = static_cast<u8>(text[i]);
      }
      if (character == 0) break;
      GFXBitmap* glyph = nullptr;
      const u8* record = nullptr;
      font->GetGlyph(character, &glyph, &record);
      // A character without a glyph takes up no width.
      if (!glyph) continue;
      i32 offset = 0;
      // The record's first four bytes hold a vertical offset from the baseline; without a record
      // it is 0.
      if (record) std::memcpy(&offset, record, 4);
      const i32 advance = (font->flags & kFontFixedWidth) ? font->width : glyph->width;
      if (scaled) {
        const i64 ys = font->scale.y, xs = font->scale.x;
        // Glyphs hang from the baseline by their bottom row. With y 100, baseline 12, offset 0 and
        // height 9 the glyph starts at 103; at a scale of 1.5 the distance 3 becomes 4.5, cut to
        // 4, giving 104.
        const i32 y =
            at->y + static_cast<i32>((static_cast<i64>(font->baseline) + offset - glyph->height) *
                                     ys / 65536);
        const Point2I corner(x, y);
        const Point2I size(static_cast<i32>(glyph->width * xs / 65536),
                           static_cast<i32>(glyph->height * ys / 65536));
        SoftStretchBitmap(s, glyph, &corner, &size, 0);
        // Only the advance is scaled; the font's extra spacing is added in whole pixels.
        x += static_cast<i32>(advance * xs / 65536) + font->spacing;
      } else {
        const Point2I corner(x, at->y + font->baseline + offset - glyph->height);
        SoftDrawBitmap(s, glyph, &corner, 0);
        x += advance + font->spacing;
      }
      UnionRect(accumulated, s->drawnBounds, &accumulated);
    }
  }
  if (s) s->drawnBounds = accumulated;
  return accumulated.Right();
}

// Computes the starting point for SoftDrawText from the font's justification. With scale-to-fit it
// overwrites the font's scale, and a caller that wants the old one back must save it, as
// SoftDrawTextInRect does.
bool PlaceTextInRect(GFXFont* font, const RectI& rect, const char* text, Point2I* at) {
  if (!font || !text || !at) return false;
  if (font->justify & kFontJustifyScaleToFit) {
    const i32 width = font->GetStringWidth(text);
    if (width <= 0 || font->height <= 0) return false;  // nothing to fit
    // A 16.16 ratio of rectangle to text: 200 pixels for a string 100 wide gives 0x20000. The
    // 64-bit shift avoids overflow, and the test above rules out division by zero.
    font->scale.x =
        static_cast<i32>((static_cast<i64>(rect.Right() - rect.Left() + 1) << 16) / width);
    font->scale.y =
        static_cast<i32>((static_cast<i64>(rect.Bottom() - rect.Top() + 1) << 16) / font->height);
  }
  i32 x = rect.Left();
  i32 y = rect.Top();
  const i64 xs = font->scale.x, ys = font->scale.y;
  // The low three bits choose the horizontal placement and the next three the vertical; values not
  // handled below leave the text at the left or top.
  const u32 horizontal = font->justify & 7;
  if (horizontal == kFontJustifyRight || horizontal == kFontJustifyCentre) {
    const i32 width = font->GetStringWidth(text);
    if (horizontal == kFontJustifyRight) {
      // For right side 199 and width 50 the text starts at 150 and ends on 199. Scaled by 2, the
      // 49 steps between first and last pixel become 98, so it starts at 101.
      x = xs == 0x10000 ? rect.Right() - width + 1
                        : rect.Right() - static_cast<i32>((width - 1) * xs / 65536);
    } else if (xs == 0x10000) {
      x += (rect.Right() - x - width) / 2;
    } else {
      x += ((rect.Right() - x) - static_cast<i32>((width - 1) * xs / 65536)) / 2;
    }
  }
  const u32 vertical = font->justify & 0x38;
  if (vertical == kFontJustifyMiddle) {
    // Vertical placement measures the text by its baseline, not by the font's height.
    if (ys == 0x10000) {
      y += (rect.Bottom() - y - font->baseline) / 2;
    } else {
      y += ((rect.Bottom() - y) - static_cast<i32>((font->baseline - 1) * ys / 65536)) / 2;
    }
  } else if (vertical == kFontJustifyBottom) {
    y = ys == 0x10000 ? rect.Bottom() - font->baseline + 1
                      : rect.Bottom() - static_cast<i32>((font->baseline - 1) * ys / 65536);
  }
  at->Set(x, y);
  return true;
}

i32 SoftDrawTextInRect(GFXSurface* s, GFXFont* font, const RectI* rect, const char* text) {
  if (!s || !font || !rect || !text) return -1;
  const Point2I savedScale = font->scale;
  Point2I at;
  i32 result = -1;
  if (PlaceTextInRect(font, *rect, text, &at)) result = SoftDrawText(s, font, &at, text);
  // Restored whether or not placement succeeded, since scale-to-fit may have changed the font; the
  // scale must still be in force while the text is drawn.
  font->scale = savedScale;
  return result;
}

void SoftDrawVertexPoint(GFXSurface* s, const GFXPolyVertex* vertex, u32 colour) {
  if (!vertex) return;
  const Point2I p(vertex->x, vertex->y);
  SoftDrawPoint(s, &p, colour);
}

// The two byte parameters are ignored; only the vertices' x and y are used.
void SoftDrawVertexLine(GFXSurface* s, const GFXPolyVertex* from, const GFXPolyVertex* to,
                        u32 colour, u8, u8) {
  if (!from || !to) return;
  const Point2I a(from->x, from->y), b(to->x, to->y);
  SoftDrawLine(s, &a, &b, colour);
}

namespace {
void SoftNothing(GFXSurface*) {}

// Initialised by position, so the order must match the members of GFXDrawTable exactly;
// SoftNothing fills entries that have no work to do here.
const GFXDrawTable kSoftwareDrawTable = {
    &SoftClear,
    &SoftDrawPoint,
    &SoftDrawLine,
    &SoftDrawEllipse,
    &SoftFillEllipse,
    &SoftDrawRect,
    &SoftFillRect,
    &SoftDrawBitmap,
    &SoftDrawBitmapRect,
    &SoftStretchBitmap,
    &SoftNothing,
    &SoftDrawPolygon,
    &SoftDrawText,
    &SoftDrawTextInRect,
    &SoftDrawVertexPoint,
    &SoftDrawVertexLine,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &SoftNothing,
    &SoftNothing,
};
}  // namespace

const GFXDrawTable* GetSoftwareDrawTable() { return &kSoftwareDrawTable; }

void SnapToSubpixel(f32* xy) {
  for (int i = 0; i < 2; ++i) {
    const f32 sum = xy[i] + 786432.0f;
    xy[i] = sum - 786432.0f;
  }
}

bool OpenRasterLog(const char* path) {
  // Any log already open is closed first, so a null path simply closes the log.
  CloseRasterLog();
  if (!path) return false;
  gRasterLog =
      plat::CreateFile(path, plat::kGenericWrite, plat::kFileShareRead, plat::kOpenAlways, 0);
  if (gRasterLog == plat::kInvalidFileHandle) return false;
  // The file is opened without being emptied, so moving to the end makes new text follow what is
  // there.
  plat::SetFilePointer(gRasterLog, 0, nullptr, plat::kFileEnd);
  return true;
}

void WriteRasterLog(const char* text) {
  if (gRasterLog == plat::kInvalidFileHandle || !text) return;
  u32 written = 0;
  plat::WriteFile(gRasterLog, text, static_cast<u32>(std::strlen(text)), &written);
  // Flushed after every write, so the last lines are on file even if the program stops abruptly.
  plat::FlushFileBuffers(gRasterLog);
}

void CloseRasterLog() {
  if (gRasterLog == plat::kInvalidFileHandle) return;
  plat::CloseHandle(gRasterLog);
  // Resetting the handle makes a second close harmless and turns later writes into no-ops.
  gRasterLog = plat::kInvalidFileHandle;
}

// Writes the polygon through WriteRasterLog, so it has no effect while no log is open. Haze and
// texture coordinates appear only when the matching flag is set and the data is present.
void DumpPolygon(const GFXPolygon* polygon) {
  if (!polygon) return;
  char line[160];
  std::snprintf(line, sizeof line, "vertexCount: %d  flags: %08x  color: %d  transLevel: %d\n",
                polygon->vertexCount, polygon->flags, static_cast<i32>(polygon->colour), 0);
  WriteRasterLog(line);
  if (!polygon->vertices) return;
  for (i32 i = 0; i < polygon->vertexCount; ++i) {
    const GFXPolyVertex* v = polygon->vertices[i];
    // The listing ends at the first missing vertex, even if later ones exist.
    if (!v) break;
    std::snprintf(line, sizeof line, "%d - x: %d  y: %d  z: %d  w: %f\n", i, v->x, v->y, v->z,
                  static_cast<double>(v->w));
    WriteRasterLog(line);
    if ((polygon->flags & PolyHaze) && polygon->shades && polygon->shades[i]) {
      std::snprintf(line, sizeof line, "     haze: %08x\n",
                    static_cast<u32>(polygon->shades[i]->haze));
      WriteRasterLog(line);
    }
    if ((polygon->flags & PolyTextured) && polygon->texCoords && polygon->texCoords[i]) {
      std::snprintf(line, sizeof line, "     u: %d  v: %d\n",
                    FloatToIntTrunc(polygon->texCoords[i]->u),
                    FloatToIntTrunc(polygon->texCoords[i]->v));
      WriteRasterLog(line);
    }
  }
}
