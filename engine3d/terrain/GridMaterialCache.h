// The window of ground materials around the viewer: for each cell of one level, the
// material bitmap of the square under it and the mip level the cell's distance from the
// window's centre asks for. The texture cache composes its tiles from these cells.
#pragma once

#include <vector>

#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridLevelCache.h"
#include "engine3d/terrain/GridMaterialList.h"
#include "foundation/SmartPtr.h"

class GridMaterialInfo : public SmartPtrBase {
 public:
  GridMaterialInfo(i32 squareLevel, GridMaterialMipLevel* mip)
      : level(squareLevel), mipLevel(mip) {}

  i32 level;  // of the square that gave the material
  TSmartPtr<GridMaterialMipLevel> mipLevel;
};

using GridMaterialInfoPtr = TSmartPtr<GridMaterialInfo>;

class GridMaterialCache : public GridLevelCache<GridMaterialInfoPtr> {
 public:
  GridMaterialCache(i32 levelBias, i32 halfSize, i32 ringBase);
  ~GridMaterialCache() override;

  // Fills up to max pending cells from the file; a new file drops the old file's cells.
  u32 SetGridFile(GridFile* file, u32 max);
  GridFile* GetGridFile() const { return gridFile; }
  // 0 within the first ring around the centre, one more for each doubling of the distance.
  i32 GetMipLevelFor(const GridCellRef& cell) const;
  i32 GetLevelBias() const { return levelBias; }
  i32 GetHalfSize() const { return halfSize; }

  GridMaterialInfoPtr Fetch(const GridCellRef& cell) override;
  void ScrollPlusX() override;
  void ScrollMinusX() override;
  void ScrollPlusY() override;
  void ScrollMinusY() override;

 private:
  // After a move, the cells that crossed a ring boundary take the level of their new ring.
  void RefreshCrossings(bool columns, i32 inward, i32 outward);
  void Refresh(const GridCellRef& cell);

  i32 levelBias;
  i32 halfSize;
  i32 ringBase;
  GridFile* gridFile = nullptr;
  std::vector<GridSquareRef> path;  // kept, so a fetch allocates nothing
};
