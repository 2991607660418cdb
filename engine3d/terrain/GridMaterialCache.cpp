/*
 * Keeps a square window of cells around the viewer filled with the material of the ground beneath,
 * at a mip level that coarsens with distance from the window's centre. The base class queues the
 * empty slots and calls Fetch for them, and a fetch that gives nothing is tried again later. Each
 * scroll moves the window first, because the ring crossings are measured from the new centre, and
 * then picks new mip levels just where a ring boundary passed.
 */
#include "engine3d/terrain/GridMaterialCache.h"

#include "engine3d/terrain/GridFile.h"

GridMaterialCache::GridMaterialCache(i32 bias, i32 half, i32 ring)
    : GridLevelCache(static_cast<u32>(bias < 0 ? 0 : bias), 2 * half, 2 * half),
      levelBias(bias),
      halfSize(half),
      ringBase(ring > 0 ? ring : 1) {}

GridMaterialCache::~GridMaterialCache() = default;

u32 GridMaterialCache::SetGridFile(GridFile* file, u32 max) {
  if (file != gridFile) ReleaseAll();
  gridFile = file;
  return FillPending(max);
}

// The centre is the corner between cells -1 and 0, so both count as distance 1 and the rings are
// symmetric. With ringBase 4, dx 3 and dx -4 both give distance 4 and level 0, while dx 4 gives 5
// and level 1.
i32 GridMaterialCache::GetMipLevelFor(const GridCellRef& cell) const {
  const Point2I centre = GetCentre();
  const i32 dx = cell.x - centre.x, dy = cell.y - centre.y;
  const i32 mx = dx < 0 ? -dx : dx + 1, my = dy < 0 ? -dy : dy + 1;
  const i32 m = mx > my ? mx : my;
  i64 r = ringBase;
  i32 k = 0;
  while (m > r && k < static_cast<i32>(kGridMipLevels) - 1) {
    r *= 2;
    ++k;
  }
  return k;
}

GridMaterialInfoPtr GridMaterialCache::Fetch(const GridCellRef& cell) {
  GridBlock* root = gridFile ? gridFile->GetRootBlock() : nullptr;
  if (!root) return nullptr;
  const i32 levels = root->GetTopLevel() - cell.level;
  const i32 sizeShift = gridFile->GetFileShift() + cell.level;
  if (levels < 0 || levels > 30 || sizeShift < 0 || sizeShift > 30) return nullptr;
  // s is the number of cells along one top-level square, so anchor * s is the area's first cell.
  // With s 64, size 32 and anchor.x 2, cell.x 130 gives (130 - 128) * 32 + 16 = 80, the cell's
  // middle.
  const i64 s = i64{1} << levels, size = i64{1} << sizeShift;
  const Point2I anchor = gridFile->GetAnchor();
  const i64 px = (cell.x - anchor.x * s) * size + size / 2;
  const i64 py = (cell.y - anchor.y * s) * size + size / 2;
  // Cells off the file are retried every frame: they are turned away before the walk.
  const RectI& bounds = gridFile->GetBounds();
  if (px < bounds.upperLeft.x || px >= bounds.lowerRight.x || py < bounds.upperLeft.y ||
      py >= bounds.lowerRight.y) {
    return nullptr;
  }
  if (!gridFile->FindCell(Point2I(static_cast<i32>(px), static_cast<i32>(py)), path))
    return nullptr;
  // Walked from the end of the path back, so a square without a material takes that of the nearest
  // square before it.
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    if (!step->square || step->square->material == kGridNoMaterial) continue;
    GridMaterialList* list = step->block ? step->block->GetMaterialList() : nullptr;
    if (!list) return nullptr;
    GridMaterialMipLevel* mip =
        list->GetMipLevel(step->square->material, static_cast<u32>(GetMipLevelFor(cell)));
    if (!mip) return nullptr;
    return new GridMaterialInfo(step->level, mip);
  }
  return nullptr;
}

void GridMaterialCache::Refresh(const GridCellRef& cell) {
  GridMaterialInfo* info = Get(cell);
  if (!info || !info->mipLevel) return;
  const u32 wanted = static_cast<u32>(GetMipLevelFor(cell));
  if (info->mipLevel->GetLevel() == wanted) return;
  // The new level is requested while the old one is still held, so the texture's bitmap is not
  // dropped in between. When the request fails, the old level stays.
  if (GridMaterialMipLevel* mip = info->mipLevel->Request(wanted)) info->mipLevel = mip;
}

// inward, outward: the offsets from the centre, per ring distance d, of the column (or row)
// whose cells have just crossed into ring d and of the one whose cells have just left it.
void GridMaterialCache::RefreshCrossings(bool columns, i32 inward, i32 outward) {
  const Point2I c = GetCentre();
  const i32 level = static_cast<i32>(GetLevel());
  const i32 along = columns ? c.y : c.x, across = columns ? c.x : c.y;
  for (i64 d = ringBase; d <= halfSize; d *= 2) {
    const i32 di = static_cast<i32>(d);
    // Ring d ends at offset d - 1 on the plus side and at -d on the minus side. After ScrollPlusX
    // to centre 10, d 4 gives in 13, now at distance 4, and out 5, now at distance 5.
    const i32 in = across + inward * di + (inward > 0 ? -1 : 0);
    const i32 out = across + outward * di + (outward < 0 ? -1 : 0);
    for (i32 k = along - di; k < along + di; ++k) {
      Refresh(columns ? GridCellRef{in, k, level} : GridCellRef{k, in, level});
      Refresh(columns ? GridCellRef{out, k, level} : GridCellRef{k, out, level});
    }
  }
}

void GridMaterialCache::ScrollPlusX() {
  GridLevelCache::ScrollPlusX();
  RefreshCrossings(true, 1, -1);
}

void GridMaterialCache::ScrollMinusX() {
  GridLevelCache::ScrollMinusX();
  RefreshCrossings(true, -1, 1);
}

void GridMaterialCache::ScrollPlusY() {
  GridLevelCache::ScrollPlusY();
  RefreshCrossings(false, 1, -1);
}

void GridMaterialCache::ScrollMinusY() {
  GridLevelCache::ScrollMinusY();
  RefreshCrossings(false, -1, 1);
}
