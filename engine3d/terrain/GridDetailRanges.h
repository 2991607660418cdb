// Which terrain levels are drawn this frame and which cells of each level lie in view: the
// level distances, the view and haze distances, the viewer's cell on every level, and per
// level the visible cells as one span of columns per row (relative to the viewer cell).
#pragma once

#include <vector>

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"

class RKPerspectiveCamera;

// Ten levels of a file and the two below its finest stored one, where the renderer refines.
constexpr i32 kGridDetailLevels = 12;
constexpr i32 kGridDistanceUnset = 0x1fffffff;

struct GridSpan {
  i32 first = 0;
  i32 last = -1;
};

struct GridLevelRecord {
  i32 inner = kGridDistanceUnset;
  i32 outer = kGridDistanceUnset;
  i32 limit = 0x7fffffff;
  Point2I viewerCell{0, 0};
  Point2I parity{0, 0};
  i32 firstRow = 0;
  std::vector<GridSpan> spans;

  i32 LastRow() const { return firstRow + static_cast<i32>(spans.size()) - 1; }
  // The span of a row relative to the viewer cell; null outside the window.
  const GridSpan* SpanOf(i32 row) const {
    const i32 i = row - firstRow;
    return i < 0 || i >= static_cast<i32>(spans.size()) ? nullptr : &spans[static_cast<size_t>(i)];
  }
  bool Contains(Point2I cell) const {
    const GridSpan* s = SpanOf(cell.y);
    return s && cell.x >= s->first && cell.x <= s->last;
  }
};

class GridDetailRanges {
 public:
  GridDetailRanges();

  void SetGridInfo(i32 fileShift, i32 lowest, i32 highest, i32 finestLevel, i32 topLevel);
  // The scenery's name for the same five figures, in the same order.
  void SetGridExtent(i32 shift, i32 lowestHeight, i32 highestHeight, i32 lowestLevel,
                     i32 highestLevel) {
    SetGridInfo(shift, lowestHeight, highestHeight, lowestLevel, highestLevel);
  }
  void SetLevelDistances(i32 count, const i32* distances);
  void SetLevelLimits(i32 count, const i32* limits);
  void SetViewDistance(i32 distance);
  void SetNearDistance(i32 value) { nearDistance = value; }
  void SetNearDepth(i32 depth) { nearDistance = depth; }
  // A far distance not beyond the near one leaves no haze at all (scale 0).
  void SetHazeRange(i32 nearValue, i32 farValue);
  void SetParameters(i32 count, i32 nearValue, i32 farValue);
  void SetLevelRange(i32 finest, i32 coarsest);
  // Per frame: the windows of the camera's view pyramid around the viewer.
  void UpdateWindows(const RKPerspectiveCamera& camera, const Point3F& position,
                     const Point3F& vector);

  // The same for a rectangle of the world (x0, y0, x1, y1 in world units), as a top-down
  // view sees it: every level up to the grid's top is drawn.
  void UpdateWindowsForRect(const RectI& rect, const Point3F& position);

  // The material detail set of a distance.
  i32 GetDetailSet(f32 distance) const;
  // The haze level 0 to 65535 of a camera-space depth: 0 up to the haze near distance,
  // 65535 from the far one on. A NaN depth counts as infinitely far.
  i32 ComputeHaze(f32 depth) const;
  i32 HazeFor(f32 distance) const { return ComputeHaze(distance); }

  const GridLevelRecord& GetLevel(i32 level) const { return levels[Clamp(level)]; }
  i32 GetFinestDrawn() const { return drawn.x; }
  i32 GetCoarsestDrawn() const { return drawn.y; }
  // The drawn levels as one point (x finest, y coarsest), which the terrain object reads to
  // request the next range.
  Point2I* GetLevelRange() { return &drawn; }
  i32 GetFinestWindow() const { return windowFinest; }
  i32 GetCoarsestWindow() const { return windowCoarsest; }
  const Point3F& GetViewerPosition() const { return viewer; }
  i32 GetFileShift() const { return fileShift; }
  i32 GetViewDistance() const { return viewDistance; }
  i32 GetNearDistance() const { return nearDistance; }
  i32 GetTopLevel() const { return topLevel; }

 private:
  static size_t Clamp(i32 level) {
    return static_cast<size_t>(
        level < 0 ? 0 : (level >= kGridDetailLevels ? kGridDetailLevels - 1 : level));
  }
  void UpdateViewerCells();
  void ScanPolygon(const Point2I* points, i32 count, GridLevelRecord& out) const;
  void DeriveCoarser(const GridLevelRecord& finer, GridLevelRecord& coarse) const;

  i32 windowFinest = 0, windowCoarsest = 0;
  Point2I drawn{0, 0};  // finest, coarsest
  GridLevelRecord levels[kGridDetailLevels];
  Point3F viewer{0.0f, 0.0f, 0.0f};
  Point3F second{0.0f, 0.0f, 0.0f};
  f32 window[4] = {};
  u32 rectangleMode = 0;
  i32 fileShift = -1, lowest = 0, highest = 0, finestLevel = 0, topLevel = 0;
  i32 viewDistance = 0;
  i32 nearDistance = 0;
  i32 hazeNear = 0, hazeFar = 1;
  f32 hazeScale = 65535.0f;
  i32 detailSets = 1, detailNear = 0, detailFar = 1;
};
