// Lines with pens, filled shapes with brushes, pixels, 3D edges and icons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"

namespace plat {
namespace gdi {

namespace {

// The selected pen translated into pixel values of the target surface, so it is valid only for the
// raster it was made from. The phase counts pixels already drawn, and passing the same object to
// several DrawLine calls carries the dash pattern round corners.
struct PenState {
  bool none = true;
  uint32_t value = 0;
  uint32_t back = 0;
  bool opaqueGaps = false;
  int width = 1;
  // Empty for a solid line. Even positions are ink and odd ones are gaps.
  std::vector<int> dashes;  // on, off, on, off ... lengths in pixels
  int phase = 0;
};

// A missing pen and the null pen both return with none set, and the drawing code then leaves out
// the outline.
PenState PenFor(const Raster& r) {
  PenState p;
  const PenObject* pen = LookupPen(r.dc->state.pen);
  if (!pen || pen->style == kPsNull) return p;
  p.none = false;
  p.value = ColorToValue(r, pen->dcPen ? r.dc->state.dcPenColor : pen->color);
  p.width = pen->width;
  // Dash patterns apply only to pens one pixel wide; wider pens are drawn solid whatever their
  // style.
  if (pen->width <= 1) {
    switch (pen->style) {
      case kPsDash:
        p.dashes = {18, 6};
        break;
      case kPsDot:
        p.dashes = {3, 3};
        break;
      case kPsDashDot:
        p.dashes = {9, 6, 3, 6};
        break;
      case kPsDashDotDot:
        p.dashes = {9, 3, 3, 3, 3, 3};
        break;
      default:
        break;
    }
    // With an opaque background mode the gaps are painted in the background colour; otherwise they
    // leave the surface as it was.
    p.opaqueGaps = r.dc->state.bkMode == kOpaque;
    p.back = ColorToValue(r, r.dc->state.bkColor);
  }
  return p;
}

// Pens and patterned brushes reach the surface through here, which applies the clip and the DC's
// binary raster operation to each pixel.
void Plot(Raster& r, int x, int y, uint32_t value) {
  if (!r.clip.Contains(x, y)) return;
  Surface* s = r.surface;
  uint32_t mask = s->ValueMask();
  int mode = r.dc->state.rop2;
  // Copy mode does not depend on the old pixel, so the read is skipped and 0 is passed in its
  // place.
  uint32_t d = mode == kR2CopyPen ? 0 : s->GetValue(x, y);
  s->SetValue(x, y, Rop2(mode, value, d, mask));
  Touch(r, Rect{x, y, x + 1, y + 1});
}

void Stamp(Raster& r, int x, int y, const PenState& pen) {
  if (pen.width <= 1) {
    Plot(r, x, y, pen.value);
    return;
  }
  // Wide pens are round, so joins and ends come out round as on the original.
  double radius = pen.width / 2.0;
  int reach = pen.width / 2;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      // An even width has no centre pixel, so the disc's centre is moved by half a pixel. Width 2
      // has radius 1 and accepts offsets -1 and 0 in both directions, a 2 x 2 block; offset 1
      // gives 1.5 squared and falls outside.
      double cx = dx + ((pen.width & 1) ? 0.0 : 0.5), cy = dy + ((pen.width & 1) ? 0.0 : 0.5);
      if (cx * cx + cy * cy <= radius * radius) Plot(r, x + dx, y + dy, pen.value);
    }
  }
}

// Surface-coordinate line from (x0, y0) towards (x1, y1); the end pixel is drawn only when
// asked, as the original leaves out the last pixel of LineTo.
void DrawLine(Raster& r, int x0, int y0, int x1, int y1, PenState& pen, bool includeEnd) {
  if (pen.none) return;
  // Bresenham's line with dy kept negative, so one error term serves all directions. From (0,0) to
  // (3,1) the error starts at 3 - 1 = 2, and the pixels are (0,0), (1,0), (2,1) and, if asked for,
  // (3,1).
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  int total = 0;
  for (int d : pen.dashes) total += d;
  while (true) {
    bool last = x == x1 && y == y1;
    // A line whose start and end are the same draws nothing unless the end is included.
    if (last && !includeEnd) break;
    if (pen.dashes.empty()) {
      Stamp(r, x, y, pen);
    } else {
      // Finds the dash or gap under the current phase. For lengths 9, 6, 3, 6 the total is 24;
      // phase 16 loses 9 and then 6, leaving 1 in the third part, which is ink. The remainder is
      // below the total, so the search stops inside the list.
      int at = pen.phase % total, k = 0;
      while (at >= pen.dashes[static_cast<size_t>(k)]) at -= pen.dashes[static_cast<size_t>(k++)];
      if ((k & 1) == 0) {
        Plot(r, x, y, pen.value);
      } else if (pen.opaqueGaps) {
        Plot(r, x, y, pen.back);
      }
      // Counts clipped pixels too, so the dashes stay in the same place whatever part of the line
      // is visible.
      ++pen.phase;
    }
    if (last) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Fills one span of pixels with the DC's brush, honouring the binary raster operation.
struct BrushFill {
  bool none = true;
  bool solid = true;
  uint32_t value = 0;
  // May point at the scratch member below, so a filled object must not be copied and then used
  // after the first one is gone.
  const BrushObject* brush = nullptr;
  BrushObject scratch;
  uint32_t back = 0;
  bool transparentBack = false;
  Raster* raster = nullptr;

  // Must run before Span. With no brush, or the null brush, none stays true and every Span call
  // does nothing.
  void Init(Raster& r) {
    raster = &r;
    brush = BrushFor(r.dc->state.brush, scratch);
    if (!brush || brush->style == kBsNull) return;
    none = false;
    // A system colour brush reads its colour at each fill, so it follows later changes; a DC brush
    // then overrides either colour with the one stored in the DC.
    ColorRef color = brush->sysColor >= 0 ? GetSysColor(brush->sysColor) : brush->color;
    if (brush->dcBrush) color = r.dc->state.dcBrushColor;
    value = ColorToValue(r, color);
    solid = brush->style == kBsSolid;
    back = ColorToValue(r, r.dc->state.bkColor);
    transparentBack = r.dc->state.bkMode == kTransparent;
  }

  // Fills x0 up to but not including x1 on row y, in surface coordinates. An empty or reversed
  // span is ignored.
  void Span(int x0, int x1, int y) {
    if (none || x0 >= x1) return;
    Raster& r = *raster;
    // A solid copy needs no old pixels and can fill whole runs. The clip's rectangles do not
    // overlap, so no pixel is written twice.
    if (solid && r.dc->state.rop2 == kR2CopyPen) {
      for (const Rect& c : r.clip.Rects()) {
        if (y < c.top || y >= c.bottom) continue;
        int a = std::max(x0, c.left), b = std::min(x1, c.right);
        if (a < b) {
          r.surface->FillSpan(a, b, y, value);
          Touch(r, Rect{a, y, b, y + 1});
        }
      }
      return;
    }
    for (int x = x0; x < x1; ++x) {
      uint32_t v = value;
      if (!solid) {
        // Patterns are anchored at the DC's origin and not at the shape, so shapes filled side by
        // side join without a visible seam.
        int px = x - r.deviceOrigin.x, py = y - r.deviceOrigin.y;
        if (brush->style == kBsHatched) {
          bool ink = false;
          // The mask gives 0 to 7 for negative positions as well: -1 & 7 is 7, so the hatch
          // continues evenly to the left of and above the origin.
          int hx = px & 7, hy = py & 7;
          switch (brush->hatch) {
            case kHsHorizontal:
              ink = hy == 0;
              break;
            case kHsVertical:
              ink = hx == 0;
              break;
            case kHsFDiagonal:
              ink = hx == hy;
              break;
            case kHsBDiagonal:
              ink = hx == 7 - hy;
              break;
            case kHsCross:
              ink = hx == 0 || hy == 0;
              break;
            default:
              ink = hx == hy || hx == 7 - hy;
              break;
          }
          if (!ink) {
            // With a transparent background the pixels between the hatch lines keep what was
            // there.
            if (transparentBack) continue;
            v = back;
          }
        } else if (brush->pattern) {
          int w = brush->pattern->Width(), h = brush->pattern->Height();
          // The remainder of a negative number is negative in C++, so the width is added and the
          // remainder taken again. For -1 and width 8 this gives -1, then 7, the last column of
          // the pattern.
          v = r.surface->RgbToValue(
              brush->pattern->GetValue(((px % w) + w) % w, ((py % h) + h) % h));
        }
      }
      Plot(r, x, y, v);
    }
  }
};

// Draws connected segments with one PenState, so dashes run on from one segment to the next. Each
// segment leaves its end pixel to the next one, which keeps joints from being drawn twice with a
// thin pen. The flag only adds the final pixel; a caller that wants a closed figure must repeat
// the first point.
void Polyline(Raster& r, const std::vector<Point>& pts, bool closeAndIncludeEnd) {
  PenState pen = PenFor(r);
  if (pen.none || pts.empty()) return;
  if (pts.size() == 1) {
    if (closeAndIncludeEnd) Stamp(r, pts[0].x, pts[0].y, pen);
    return;
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    bool lastSegment = i + 2 == pts.size();
    DrawLine(r, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pen,
             lastSegment && closeAndIncludeEnd);
  }
}

// Even-odd fill of a polygon in surface coordinates: pixel centres inside are filled, the
// right and bottom edges left out.
void FillPolygon(Raster& r, const std::vector<Point>& pts) {
  BrushFill fill;
  fill.Init(r);
  if (fill.none || pts.size() < 3) return;
  int top = pts[0].y, bottom = pts[0].y;
  for (const Point& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Rows outside the clip are skipped before any edge is examined, which bounds the work for very
  // tall polygons.
  Rect bounds = r.clip.Bounds();
  top = std::max(top, bounds.top);
  bottom = std::min(bottom, bounds.bottom);
  std::vector<double> xs;
  for (int y = top; y < bottom; ++y) {
    // Sampling at half a pixel never hits a vertex, since vertices have whole coordinates. A
    // corner is therefore not counted twice.
    double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const Point& a = pts[i];
      const Point& b = pts[(i + 1) % pts.size()];
      // A horizontal edge cannot cross the sampling line, and it would divide by zero below.
      if (a.y == b.y) continue;
      double y0 = a.y, y1 = b.y;
      if ((cy >= y0 && cy < y1) || (cy >= y1 && cy < y0)) {
        xs.push_back(a.x + (cy - y0) * (b.x - a.x) / (y1 - y0));
      }
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit, which gives the even-odd rule: an area enclosed
    // twice is a hole.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Picks the first pixel whose centre lies at or beyond the crossing. A crossing at 2.5 gives
      // 2; one at 10 gives 10, which Span excludes, so 9 is the last pixel filled.
      int x0 = static_cast<int>(std::ceil(xs[i] - 0.5));
      int x1 = static_cast<int>(std::ceil(xs[i + 1] - 0.5));
      fill.Span(x0, x1, y);
    }
  }
}

// Adds the raster's offset to logical points. It can be used only after PrepareRaster has set that
// offset.
std::vector<Point> ToSurface(const Raster& r, const Point* points, int count) {
  std::vector<Point> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    out[static_cast<size_t>(i)] = Point{points[i].x + r.ox, points[i].y + r.oy};
  return out;
}

// Row extents of an ellipse inscribed in [l, r) x [t, b).
void EllipseRows(int l, int t, int rr, int b, std::vector<std::pair<int, int>>& rows) {
  rows.clear();
  // The pairs hold the first and last pixel, both included. For a 5 x 5 box the radii and centre
  // are 2: the top row gives (2,2), and the next has dy = -0.5, a half width of about 1.73 and the
  // pair (0,4).
  double a = (rr - l - 1) / 2.0, bb = (b - t - 1) / 2.0;
  double cx = (l + rr - 1) / 2.0, cy = (t + b - 1) / 2.0;
  for (int y = t; y < b; ++y) {
    // A box one pixel high has a zero radius, so it becomes one full row instead of dividing by
    // zero.
    if (bb <= 0) {
      rows.emplace_back(l, rr - 1);
      continue;
    }
    double dy = (y - cy) / bb;
    double s = 1.0 - dy * dy;
    double xs = s > 0 ? a * std::sqrt(s) : 0.0;
    rows.emplace_back(static_cast<int>(std::lround(cx - xs)),
                      static_cast<int>(std::lround(cx + xs)));
  }
}

}  // namespace
}  // namespace gdi

using namespace gdi;

// Keeps the position in logical coordinates, so an origin changed later also shifts where the next
// line starts.
bool MoveToEx(Hdc handle, int x, int y, Point* previous) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (previous) *previous = dc->state.position;
  dc->state.position = Point{x, y};
  return true;
}

bool LineTo(Hdc handle, int x, int y) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  Point from = dc->state.position;
  // The position moves before the surface is prepared, so it is right even when nothing is visible
  // and the function returns early with success.
  dc->state.position = Point{x, y};
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  PenState pen = PenFor(r);
  DrawLine(r, from.x + r.ox, from.y + r.oy, x + r.ox, y + r.oy, pen, false);
  FinishRaster(r);
  return true;
}

// Neither reads nor moves the DC's current position, unlike PolylineTo.
bool Polyline(Hdc handle, const Point* points, int count) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !points || count < 2) return false;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  gdi::Polyline(r, ToSurface(r, points, count), false);
  FinishRaster(r);
  return true;
}

bool PolylineTo(Hdc handle, const Point* points, int count) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !points || count < 1) return false;
  // The current position becomes the first point, which is why a single given point is enough here
  // while Polyline needs two.
  std::vector<Point> all{dc->state.position};
  all.insert(all.end(), points, points + count);
  dc->state.position = points[count - 1];
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  gdi::Polyline(r, ToSurface(r, all.data(), static_cast<int>(all.size())), false);
  FinishRaster(r);
  return true;
}

bool Polygon(Hdc handle, const Point* points, int count) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !points || count < 2) return false;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  std::vector<Point> pts = ToSurface(r, points, count);
  // The interior is filled first so that the outline, drawn next, covers the edge pixels.
  FillPolygon(r, pts);
  std::vector<Point> closed = pts;
  // The outline needs its starting point again at the end to draw the closing side.
  closed.push_back(pts[0]);
  gdi::Polyline(r, closed, true);
  FinishRaster(r);
  return true;
}

bool Rectangle(Hdc handle, int left, int top, int right, int bottom) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  int l = left + r.ox, t = top + r.oy, rr = right + r.ox, b = bottom + r.oy;
  PenState pen = PenFor(r);
  BrushFill fill;
  fill.Init(r);
  // With a pen, the fill stays one pixel inside the box. For (0,0) to (5,4) it covers x 1-3 and y
  // 1-2, and the outline runs along x 0 and 4 and y 0 and 3. Without a pen the fill takes the
  // whole box.
  int inset = pen.none ? 0 : 1;
  for (int y = t + inset; y < b - inset; ++y) fill.Span(l + inset, rr - inset, y);
  // An empty box would give an outline with its corners reversed, so none is drawn.
  if (!pen.none && rr - l >= 1 && b - t >= 1) {
    std::vector<Point> outline{{l, t}, {rr - 1, t}, {rr - 1, b - 1}, {l, b - 1}, {l, t}};
    gdi::Polyline(r, outline, true);
  }
  FinishRaster(r);
  return true;
}

bool Ellipse(Hdc handle, int left, int top, int right, int bottom) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return true;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  int l = left + r.ox, t = top + r.oy, rr = right + r.ox, b = bottom + r.oy;
  std::vector<std::pair<int, int>> rows;
  EllipseRows(l, t, rr, b, rows);
  PenState pen = PenFor(r);
  BrushFill fill;
  fill.Init(r);
  for (size_t i = 0; i < rows.size(); ++i) {
    int y = t + static_cast<int>(i);
    int inset = pen.none ? 0 : 1;
    // The row's last pixel is included but Span's end is not, hence the + 1. A row of (0,4) with a
    // pen fills 1 to 3.
    fill.Span(rows[i].first + inset, rows[i].second + 1 - inset, y);
  }
  if (!pen.none) {
    // The outline joins row extents with the column extents, so steep parts have no gaps.
    std::vector<std::pair<int, int>> cols;
    // The same routine with the axes exchanged gives the first and last y of each column. Row ends
    // alone would leave gaps along the flat top and bottom.
    EllipseRows(t, l, b, rr, cols);
    for (size_t i = 0; i < rows.size(); ++i) {
      int y = t + static_cast<int>(i);
      Stamp(r, rows[i].first, y, pen);
      Stamp(r, rows[i].second, y, pen);
    }
    for (size_t i = 0; i < cols.size(); ++i) {
      int x = l + static_cast<int>(i);
      Stamp(r, x, cols[i].first, pen);
      Stamp(r, x, cols[i].second, pen);
    }
  }
  FinishRaster(r);
  return true;
}

bool RoundRect(Hdc handle, int left, int top, int right, int bottom, int width, int height) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Limiting the corner size to the box keeps opposite corners from overlapping. A corner smaller
  // than 2 pixels has no curve, and Rectangle takes over.
  width = std::min(std::abs(width), right - left);
  height = std::min(std::abs(height), bottom - top);
  if (width < 2 || height < 2) return Rectangle(handle, left, top, right, bottom);
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  int l = left + r.ox, t = top + r.oy, rr = right + r.ox, b = bottom + r.oy;
  // The corners are the quarters of a width x height ellipse.
  std::vector<std::pair<int, int>> corner;
  // Computed at the origin and then shifted: the left side adds l and the right side adds rr -
  // width. For a box from 0 to 20 with corners 5 wide, the top row (2,2) gives x0 = 2 and x1 = 20
  // - 5 + 2 = 17.
  EllipseRows(0, 0, width, height, corner);
  int half = height / 2;
  PenState pen = PenFor(r);
  BrushFill fill;
  fill.Init(r);
  for (int y = t; y < b; ++y) {
    int x0 = l, x1 = rr - 1;
    int fromTop = y - t, fromBottom = b - 1 - y;
    if (fromTop < half) {
      x0 = l + corner[static_cast<size_t>(fromTop)].first;
      x1 = rr - width + corner[static_cast<size_t>(fromTop)].second;
    } else if (fromBottom < half) {
      // Bottom rows use the lower half of the ellipse, counted from its end: the last row of the
      // box takes row height - 1.
      int k = height - 1 - fromBottom;
      x0 = l + corner[static_cast<size_t>(k)].first;
      x1 = rr - width + corner[static_cast<size_t>(k)].second;
    }
    int inset = pen.none ? 0 : 1;
    if (y > t || pen.none) fill.Span(x0 + inset, x1 + 1 - inset, y);
    if (!pen.none) {
      // The top and bottom rows are straight edges and need every pixel from x0 to x1; rows
      // between them need just their two ends.
      if (y == t || y == b - 1) {
        for (int x = x0; x <= x1; ++x) Stamp(r, x, y, pen);
      } else {
        Stamp(r, x0, y, pen);
        Stamp(r, x1, y, pen);
      }
    }
  }
  FinishRaster(r);
  return true;
}

// Writes the colour directly, without the DC's binary raster operation. A point outside the clip,
// or a DC with nothing visible, gives kClrInvalid.
ColorRef SetPixel(Hdc handle, int x, int y, ColorRef color) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kClrInvalid;
  Raster r;
  if (!PrepareRaster(dc, r)) return kClrInvalid;
  int sx = x + r.ox, sy = y + r.oy;
  if (!r.clip.Contains(sx, sy)) return kClrInvalid;
  uint32_t value = ColorToValue(r, color);
  r.surface->SetValue(sx, sy, value);
  Touch(r, Rect{sx, sy, sx + 1, sy + 1});
  FinishRaster(r);
  // Returns the colour as the surface holds it, which can differ from the request when the format
  // has fewer colours.
  return RgbToColorRef(r.surface->ValueToRgb(value));
}

bool SetPixelV(Hdc handle, int x, int y, ColorRef color) {
  return SetPixel(handle, x, y, color) != kClrInvalid;
}

// Nothing is drawn, so no touched area is reported. A clipped pixel gives kClrInvalid and not the
// colour beneath.
ColorRef GetPixel(Hdc handle, int x, int y) {
  DcObject* dc = LookupDc(handle);
  if (!dc) return kClrInvalid;
  Raster r;
  if (!PrepareRaster(dc, r)) return kClrInvalid;
  int sx = x + r.ox, sy = y + r.oy;
  if (!r.clip.Contains(sx, sy)) return kClrInvalid;
  return RgbToColorRef(r.surface->ValueToRgb(r.surface->GetValue(sx, sy)));
}

bool DrawEdge(Hdc handle, Rect* rect, uint32_t edge, uint32_t flags) {
  DcObject* dc = LookupDc(handle);
  if (!dc || !rect) return false;
  // Works on a copy that shrinks with each ring; the caller's rectangle changes only with
  // kBfAdjust.
  Rect rc = *rect;
  auto line = [&](int left, int top, int right, int bottom, int color) {
    Rect part{left, top, right, bottom};
    FillRect(handle, &part, GetSysColorBrush(color));
  };
  // Outer then inner ring; each ring is one pixel.
  for (int ring = 0; ring < 2; ++ring) {
    uint32_t raised = ring == 0 ? kBdrRaisedOuter : kBdrRaisedInner;
    uint32_t sunken = ring == 0 ? kBdrSunkenOuter : kBdrSunkenInner;
    // A ring that was not requested takes no space, so the next one is drawn at the same edge.
    if (!(edge & (raised | sunken))) continue;
    int topLeft, bottomRight;
    if (flags & kBfMono) {
      topLeft = bottomRight = kColorWindowFrame;
    } else if (flags & kBfFlat) {
      topLeft = bottomRight = ring == 0 ? kColor3dShadow : kColor3dFace;
    } else if (edge & raised) {
      topLeft = ring == 0 ? kColor3dLight : kColor3dHighlight;
      bottomRight = ring == 0 ? kColor3dDkShadow : kColor3dShadow;
      if (flags & kBfSoft) topLeft = ring == 0 ? kColor3dHighlight : kColor3dLight;
    } else {
      topLeft = ring == 0 ? kColor3dShadow : kColor3dDkShadow;
      bottomRight = ring == 0 ? kColor3dHighlight : kColor3dLight;
    }
    // Bottom and right come after top and left, so they win the two corners both pairs share.
    if (flags & kBfTop) line(rc.left, rc.top, rc.right, rc.top + 1, topLeft);
    if (flags & kBfLeft) line(rc.left, rc.top, rc.left + 1, rc.bottom, topLeft);
    if (flags & kBfBottom) line(rc.left, rc.bottom - 1, rc.right, rc.bottom, bottomRight);
    if (flags & kBfRight) line(rc.right - 1, rc.top, rc.right, rc.bottom, bottomRight);
    // Only sides that were drawn move inwards. Two full rings turn (0,0,10,10) into (2,2,8,8), the
    // area the middle fill and kBfAdjust then use.
    if (flags & kBfLeft) ++rc.left;
    if (flags & kBfTop) ++rc.top;
    if (flags & kBfRight) --rc.right;
    if (flags & kBfBottom) --rc.bottom;
  }
  if (flags & kBfMiddle)
    FillRect(handle, &rc, GetSysColorBrush((flags & kBfMono) ? kColorWindow : kColor3dFace));
  if (flags & kBfAdjust) *rect = rc;
  return true;
}

bool DrawIconEx(Hdc handle, int x, int y, Hicon icon, int width, int height, uint32_t step,
                Hbrush flicker, uint32_t flags) {
  (void)step;
  (void)flicker;
  DcObject* dc = LookupDc(handle);
  const IconImage* image = LookupIconImage(icon);
  if (!dc || !image || image->width <= 0 || image->height <= 0) return false;
  // A zero size means the system icon size if kDiDefaultSize is given, and otherwise the image's
  // own size.
  if (width == 0) width = (flags & kDiDefaultSize) ? GetSystemMetrics(kSmCxIcon) : image->width;
  if (height == 0) height = (flags & kDiDefaultSize) ? GetSystemMetrics(kSmCyIcon) : image->height;
  if (width <= 0 || height <= 0) return false;
  Raster r;
  if (!PrepareRaster(dc, r)) return true;
  bool drawImage = (flags & kDiImage) != 0;
  bool drawMask = (flags & kDiMask) != 0;
  for (int j = 0; j < height; ++j) {
    // Samples at the centre of each target pixel, in 64 bits so that the product cannot overflow.
    // Shrinking 32 rows to 16 takes source row 1 for j = 0 and row 31 for j = 15, so the index
    // stays inside the image.
    int sy = static_cast<int>((static_cast<int64_t>(2 * j + 1) * image->height) / (2 * height));
    for (int i = 0; i < width; ++i) {
      int sx = static_cast<int>((static_cast<int64_t>(2 * i + 1) * image->width) / (2 * width));
      uint32_t argb = image->pixels[static_cast<size_t>(sy) * static_cast<size_t>(image->width) +
                                    static_cast<size_t>(sx)];
      int px = x + r.ox + i, py = y + r.oy + j;
      if (!r.clip.Contains(px, py)) continue;
      // There is no blending: an alpha of 128 or more counts as fully opaque, and anything lower
      // lets the background show.
      bool opaque = (argb >> 24) >= 128;
      if (drawImage && opaque) {
        r.surface->SetValue(px, py, r.surface->RgbToValue(argb & 0xFFFFFF));
      } else if (drawMask && !drawImage && !opaque) {
        r.surface->SetValue(px, py, r.surface->RgbToValue(0xFFFFFF));
      }
    }
  }
  // Reports the whole icon once instead of pixel by pixel.
  Touch(r, Rect{x + r.ox, y + r.oy, x + r.ox + width, y + r.oy + height});
  FinishRaster(r);
  return true;
}

// The zero sizes together with kDiDefaultSize scale the icon to the system icon size.
bool DrawIcon(Hdc handle, int x, int y, Hicon icon) {
  return DrawIconEx(handle, x, y, icon, 0, 0, 0, nullptr, kDiNormal | kDiDefaultSize);
}

// The drawing calls here write to the surface straight away, so no batch is waiting.
bool GdiFlush() { return true; }

}  // namespace plat
