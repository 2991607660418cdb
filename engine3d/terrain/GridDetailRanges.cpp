/*
 * Works out which terrain levels are drawn and which cells of each lie in view. The setters store
 * grid figures and distances, and the view distance picks the coarsest drawn level. UpdateWindows
 * clips an octagon around the viewer to the camera and scans it into rows of cells on the finest
 * window level, while UpdateWindowsForRect starts from a world rectangle; both then derive each
 * coarser level from the finer one before it. Viewer cells are refreshed first, because the spans
 * are relative to them.
 */
#include "engine3d/terrain/GridDetailRanges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridClip.h"
#include "foundation/Maths.h"
#include "platform/kernel/System.h"

GridDetailRanges::GridDetailRanges() = default;

void GridDetailRanges::SetGridInfo(i32 shift, i32 low, i32 high, i32 finest, i32 top) {
  fileShift = shift;
  lowest = low;
  highest = high;
  finestLevel = finest;
  topLevel = top;
}

void GridDetailRanges::SetLevelDistances(i32 count, const i32* distances) {
  for (i32 i = 0; i < kGridDetailLevels; ++i) {
    GridLevelRecord& r = levels[i];
    // Each level begins where the one before ends: distances 100 and 200 give 0 to 100, 100 to
    // 200, then 200 to unset. A count of 0 leaves even level 0 unset, which SetViewDistance tests.
    r.inner = i == 0 ? (count == 0 ? kGridDistanceUnset : 0) : levels[i - 1].outer;
    r.outer = i < count ? distances[i] : kGridDistanceUnset;
  }
}

void GridDetailRanges::SetLevelLimits(i32 count, const i32* limits) {
  for (i32 i = 0; i < kGridDetailLevels; ++i)
    levels[i].limit = i < count ? limits[i] : kGridDistanceUnset;
}

void GridDetailRanges::SetViewDistance(i32 distance) {
  viewDistance = distance;
  // Without level distances the coarsest drawn level stays as it was. Otherwise the first level
  // whose outer distance reaches the view distance wins: with outer distances 100 and 200, a view
  // distance of 150 gives level 1. Later changes to the level distances do not repeat this choice.
  if (levels[0].inner == kGridDistanceUnset) return;
  drawn.y = 0;
  for (i32 i = 0; i < kGridDetailLevels; ++i) {
    if (levels[i].outer >= distance) {
      drawn.y = i;
      break;
    }
  }
}

void GridDetailRanges::SetHazeRange(i32 n, i32 f) {
  hazeNear = n;
  hazeFar = f;
  if (f > n) {
    // The difference is taken in f64 because two far apart i32 values could overflow.
    hazeScale = 65535.0f / static_cast<f32>(static_cast<f64>(f) - static_cast<f64>(n));
    return;
  }
  hazeScale = 0.0f;
  static bool logged = false;
  if (!logged) {
    logged = true;
    plat::DebugPrintf("GridDetailRanges: haze far %d is not beyond near %d; no haze\n", f, n);
  }
}

void GridDetailRanges::SetParameters(i32 count, i32 n, i32 f) {
  detailSets = std::max(count, 1);
  detailNear = n;
  detailFar = f;
}

void GridDetailRanges::SetLevelRange(i32 finest, i32 coarsest) {
  drawn.x = finest;
  drawn.y = coarsest;
  // The window reaches at least the top level even when fewer levels are drawn. A change here
  // moves only the viewer cells; the spans wait for the next window update.
  const i32 wf = finest, wc = std::max(coarsest, topLevel);
  if (wf != windowFinest || wc != windowCoarsest) {
    windowFinest = wf;
    windowCoarsest = wc;
    UpdateViewerCells();
  }
}

i32 GridDetailRanges::GetDetailSet(f32 m) const {
  if (m < static_cast<f32>(detailNear)) return 0;
  // The second test also keeps the division below from a zero range. With 4 sets between 100 and
  // 400, a distance of 250 gives 150 * 3 / 300 = 1.5, cut to set 1.
  if (m > static_cast<f32>(detailFar) || detailFar <= detailNear) return detailSets - 1;
  return static_cast<i32>((m - static_cast<f32>(detailNear)) * static_cast<f32>(detailSets - 1) /
                          static_cast<f32>(detailFar - detailNear));
}

i32 GridDetailRanges::ComputeHaze(f32 depth) const {
  // The conversion below has no answer for these; a depth nobody can measure is far away.
  if (std::isnan(depth) || depth == std::numeric_limits<f32>::infinity()) return 65535;
  // With a haze scale of 0 the product would be NaN, which passes both range tests below.
  if (depth == -std::numeric_limits<f32>::infinity()) return 0;
  const f32 d = static_cast<f32>((static_cast<f64>(depth) - static_cast<f64>(hazeNear)) *
                                 static_cast<f64>(hazeScale));
  // Beyond the i32 range the rounding saturates anyway; settle those before it.
  if (d >= 65535.0f) return 65535;
  if (d <= 0.0f) return 0;
  i32 n = 0;
  FloatToIntRound(&d, &n);
  return n < 0 ? 0 : (n > 65535 ? 65535 : n);
}

void GridDetailRanges::UpdateViewerCells() {
  for (i32 l = std::max(windowFinest, 0); l <= std::min(windowCoarsest, kGridDetailLevels - 1);
       ++l) {
    const i32 shift = std::clamp(fileShift + l, 0, 30);
    GridLevelRecord& r = levels[l];
    // Floor and arithmetic shift both round down, so at shift 3 an x of -0.5 lands in cell -1, not
    // 0.
    r.viewerCell.Set(static_cast<i32>(std::floor(viewer.x)) >> shift,
                     static_cast<i32>(std::floor(viewer.y)) >> shift);
    r.parity.Set(r.viewerCell.x & 1, r.viewerCell.y & 1);
  }
}

// Rows with 16.16 edge steppers along the left and right chains of a convex polygon.
void GridDetailRanges::ScanPolygon(const Point2I* p, i32 n, GridLevelRecord& out) const {
  out.spans.clear();
  i32 top = 0, bottom = 0;
  for (i32 i = 1; i < n; ++i) {
    if (p[i].y < p[top].y) top = i;
    if (p[i].y > p[bottom].y) bottom = i;
  }
  out.firstRow = p[top].y;
  const i32 rows = p[bottom].y - p[top].y + 1;
  out.spans.assign(static_cast<size_t>(rows), GridSpan{0x7fffffff, -0x7fffffff});
  // Every edge widens the spans of the rows it crosses; a convex polygon so gets one span
  // per row between its two chains.
  for (i32 i = 0; i < n; ++i) {
    const Point2I a = p[i], b = p[(i + 1) % n];
    const Point2I lo = a.y <= b.y ? a : b, hi = a.y <= b.y ? b : a;
    const i32 dy = hi.y - lo.y;
    // An edge from (0,0) to (3,2) steps 1.5 columns a row, so row 1 is widened to columns 1 and 2,
    // the values on either side. A level edge has step 0 and records only its first point; the
    // next edge brings in the other end.
    const i64 step = dy ? (static_cast<i64>(hi.x - lo.x) << 16) / dy : 0;
    i64 x = static_cast<i64>(lo.x) << 16;
    for (i32 y = lo.y; y <= hi.y; ++y, x += step) {
      GridSpan& s = out.spans[static_cast<size_t>(y - out.firstRow)];
      const i32 left = static_cast<i32>((x + 65535) >> 16), right = static_cast<i32>(x >> 16);
      s.first = std::min(s.first, std::min(left, right));
      s.last = std::max(s.last, std::max(left, right));
    }
  }
}

void GridDetailRanges::DeriveCoarser(const GridLevelRecord& f, GridLevelRecord& c) const {
  c.spans.clear();
  if (f.spans.empty()) return;
  // The offsets convert between the two viewer cells. With finer cell 5 and coarser cell 2, dx is
  // 1, and finer columns -3 to 4 become -1 to 3. The end is rounded up, which can add a column.
  const i32 dx = f.viewerCell.x - 2 * c.viewerCell.x, dy = f.viewerCell.y - 2 * c.viewerCell.y;
  const i32 count = static_cast<i32>(f.spans.size());
  c.firstRow = (f.firstRow + dy) >> 1;
  const i32 lastRow = (f.firstRow + dy + count - 1) >> 1;
  for (i32 row = c.firstRow; row <= lastRow; ++row) {
    GridSpan merged{0x7fffffff, -0x7fffffff};
    for (i32 k = 0; k < 2; ++k) {
      // At the window's top or bottom one of the two finer rows may not exist; the nearest one
      // stands in.
      const i32 fr = std::clamp(2 * row + k - dy - f.firstRow, 0, count - 1);
      merged.first = std::min(merged.first, f.spans[static_cast<size_t>(fr)].first);
      merged.last = std::max(merged.last, f.spans[static_cast<size_t>(fr)].last);
    }
    c.spans.push_back({(merged.first + dx) >> 1, (merged.last + dx + 1) >> 1});
  }
}

void GridDetailRanges::UpdateWindows(const RKPerspectiveCamera& camera, const Point3F& position,
                                     const Point3F& vector) {
  viewer = position;
  second = vector;
  std::copy_n(camera.GetWindow(), 4, window);
  rectangleMode = 1;
  // The default limit of 0x7fffffff also counts as set here; SetLevelLimits with a count of 0
  // turns this off.
  if (levels[0].limit != kGridDistanceUnset) {
    drawn.x = 0;
    drawn.y = std::max(drawn.y, drawn.x);
  }
  windowFinest = drawn.x;
  windowCoarsest = std::max(drawn.y, topLevel);
  UpdateViewerCells();
  // If clipping leaves fewer than three points, these empty spans pass on to every coarser level
  // and nothing is in view.
  for (auto& r : levels) r.spans.clear();
  // The factor is the tangent of 22.5 degrees, which makes the octagon regular and encloses the
  // circle of the view distance.
  const f32 d = static_cast<f32>(viewDistance), w = 0.41421357f * d;
  const f32 z = static_cast<f32>(lowest) - position.z;
  Point3F octagon[8] = {{-w, d, z}, {w, d, z},   {d, w, z},   {d, -w, z},
                        {w, -d, z}, {-w, -d, z}, {-d, -w, z}, {-d, w, z}};
  const i32 finest = std::clamp(windowFinest, 0, kGridDetailLevels - 1);
  const i32 shift = std::clamp(fileShift + finest, 0, 30);
  FrustumPointClipper clipper(camera, Point3F(0.0f, 0.0f, 0.0f), d,
                              static_cast<f32>(i64{1} << std::min(shift + 1, 30)));
  clipper.planeMask = static_cast<u32>(-5);
  Point3F clipped[kClipScratchSize];
  PointList in{8, octagon}, out{0, clipped};
  clipper.ClipPolygonExtruded(in, 0.0f, static_cast<f32>(std::max(highest - lowest, 0)), &out);
  if (out.count >= 3) {
    const i32 half = shift < 2 ? 0 : 1 << (shift - 1);
    Point2I cells[kClipScratchSize];
    for (i32 i = 0; i < out.count; ++i) {
      cells[i].Set((static_cast<i32>(std::floor(out.points[i].x)) + half) >> shift,
                   (static_cast<i32>(std::floor(out.points[i].y)) + half) >> shift);
    }
    ScanPolygon(cells, out.count, levels[finest]);
  }
  for (i32 l = finest + 1; l <= std::min(windowCoarsest, kGridDetailLevels - 1); ++l) {
    DeriveCoarser(levels[l - 1], levels[l]);
  }
}

void GridDetailRanges::UpdateWindowsForRect(const RectI& rect, const Point3F& position) {
  viewer = position;
  rectangleMode = 0;
  drawn.y = std::max(topLevel, drawn.x);
  windowFinest = drawn.x;
  windowCoarsest = std::max(drawn.y, topLevel);
  UpdateViewerCells();
  for (auto& r : levels) r.spans.clear();
  const i32 finest = std::clamp(windowFinest, 0, kGridDetailLevels - 1);
  GridLevelRecord& f = levels[finest];
  const i32 shift = std::clamp(fileShift + finest, 0, 30);
  const i64 cell = i64{1} << shift;
  // One cell more on every side, so that squares cut by the edge are drawn.
  auto cellOf = [&](i64 v) { return static_cast<i32>((v >= 0 ? v : v - cell + 1) / cell); };
  // cellOf rounds down for negative values too: with a cell of 8, -1 and -8 both give -1, where
  // plain division would give 0 for -1.
  const i32 x0 = cellOf(static_cast<i64>(rect.upperLeft.x) - cell) - f.viewerCell.x;
  const i32 x1 = cellOf(static_cast<i64>(rect.lowerRight.x) + cell) - f.viewerCell.x;
  const i32 y0 = cellOf(static_cast<i64>(rect.upperLeft.y) - cell) - f.viewerCell.y;
  const i32 y1 = cellOf(static_cast<i64>(rect.lowerRight.y) + cell) - f.viewerCell.y;
  if (x1 < x0 || y1 < y0) return;
  f.firstRow = y0;
  f.spans.assign(static_cast<size_t>(y1 - y0 + 1), GridSpan{x0, x1});
  for (i32 l = finest + 1; l <= std::min(windowCoarsest, kGridDetailLevels - 1); ++l) {
    DeriveCoarser(levels[l - 1], levels[l]);
  }
}
