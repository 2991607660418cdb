// The terrain of one scenery area as a grid file: a quadtree of height squares split into
// blocks (GridFormat.h), with the queries the rest of the system asks of it: the square that
// holds a point, the path of squares down to it, and height, normal and material at a point.
//
// Levels are biased: every level number read from a file is raised by gGridLevelBias and the
// file shift lowered by it, so world sizes stay and two levels lie below the finest stored.
// A square of level L has a side of 2^(file shift + L) world units.
#pragma once

#include <memory>
#include <vector>

#include "engine3d/terrain/GridBlockList.h"
#include "engine3d/terrain/GridFormat.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/VolumeStream.h"

class RKMaterial;

extern i32 gGridLevelBias;

// One level of a block: 2^x by 2^y nodes of 2 x 2 squares, used in place in the mapped file.
struct GridCellMap {
  GridQuad* nodes = nullptr;
  u32 nodeCount = 0;
  u32 xExponent = 0;
  u32 yExponent = 0;
  u32 owns = 0;
  u32 rowStep = 0;

  // The square of cell (cx, cy) of this level; null outside the level.
  GridNode* FindSquare(Point2I cell) const;
  GridQuad* GetNode(u32 index) const { return index < nodeCount ? &nodes[index] : nullptr; }
  i32 SquaresWide() const { return 2 << xExponent; }
  i32 SquaresHigh() const { return 2 << yExponent; }
};

// The geometry of one square: corner heights c0 (0,0), c1 (0,side), c2 (side,side),
// c3 (side,0), given as (x, y) offsets.
struct GridSquare {
  i32 h[4] = {kGridMissingHeight, kGridMissingHeight, kGridMissingHeight, kGridMissingHeight};
  i32 shift = 0;
  i32 side = 1;

  void SetShift(i32 s);
  // Missing corners from the parent's, by the parity of the cell's x.
  void FillMissingCorners(Point2I cell, const i32 parent[4]);
  // 1 diagonal c1-c3, 0 diagonal c0-c2, 2 one plane.
  i32 ChooseDiagonal() const;
  f32 GetHeightAtPoint(i32 u, i32 v) const;
  Point3F GetNormalAt(i32 u, i32 v) const;
  bool HasMissingCorner() const;
};

class GridBlock;

struct GridSquareRef {
  GridBlock* block = nullptr;
  Point2I blockOrigin;
  GridNode* square = nullptr;
  GridNode* parent = nullptr;
  Point2I cell;
  i32 level = 0;
};

struct GridHeightQuery {
  f32 height = 0.0f;
  Point3F normal{0.0f, 0.0f, 1.0f};
  RKMaterial* material = nullptr;
};

class GridBlock {
 public:
  GridBlock();
  ~GridBlock();
  GridBlock(const GridBlock&) = delete;
  GridBlock& operator=(const GridBlock&) = delete;

  // Reads the block header (entry id); heights come from the file unless inherited.
  bool Load(u32 id, VolumeStream& stream);
  // Points the levels at the uncompressed levels entry of the mapped volume after checking
  // every record and index against it; false when any is out of place.
  bool MapLevels(VolumeStream& stream);
  void SetMaterialList(GridMaterialList* list);
  void SetHeightTable(const i32* heights);
  // Shares the parent's table (not owned).
  void InheritHeightTable(const i32* heights) {
    if (inheritHeights) heights_ = heights;
  }

  // Corner heights of a square of this block; missing ones stay kGridMissingHeight.
  void GetSquareCorners(const GridNode* square, i32 out[4]) const;
  GridCellMap* GetLevel(i32 index) const;

  u32 GetId() const { return id; }
  u32 GetTopIndex() const { return topIndex; }
  u32 GetLevelCount() const { return levelCount; }
  i32 GetFinestLevel() const { return finestLevel; }
  i32 GetTopLevel() const { return topLevel; }
  i32 GetLowest() const { return lowest; }
  i32 GetHighest() const { return highest; }
  bool InheritsHeights() const { return inheritHeights != 0; }
  bool InheritsMaterials() const { return inheritMaterials != 0; }
  const i32* GetHeightTable() const { return heights_; }
  i32* GetOwnHeightTable() { return ownHeights.get(); }
  // The 256 heights the block's squares index, writable in place; null while the block
  // shares its parent's table (or has none).
  i32* GetValueTable() { return heights_ == ownHeights.get() ? ownHeights.get() : nullptr; }
  GridMaterialList* GetMaterialList() const { return materialList.Get(); }

 private:
  friend class GridFile;
  bool CheckLevels(const u8* data, u32 size) const;
  void ReleaseLevels();

  u32 id = 0;
  u32 topIndex = 0;
  u32 thirdWord = 0;
  u32 levelCount = 0;
  std::unique_ptr<GridCellMap*[]> levels;
  std::unique_ptr<GridCellMap[]> records;
  i32 finestLevel = 0;
  i32 topLevel = 0;
  VolumeStream* mappedSource = nullptr;
  u8 inheritHeights = 1;
  u8 inheritMaterials = 1;
  i32 lowest = kGridNoLowest;
  i32 highest = kGridNoHighest;
  const i32* heights_ = nullptr;
  std::unique_ptr<i32[]> ownHeights;
  TSmartPtr<GridMaterialList> materialList;
};

class GridFile {
 public:
  GridFile();
  virtual ~GridFile();
  GridFile(const GridFile&) = delete;
  GridFile& operator=(const GridFile&) = delete;

  // Opens the archive and loads it: false, with the archive closed again, when either fails.
  bool Open(const char* path);
  bool Load(VolumeStream& stream);
  bool Close();
  bool IsLoaded() const { return loaded != 0; }

  void SetOrigin(Point2I o);
  Point2I GetOrigin() const { return origin; }
  void SetAnchor(Point2I a) { anchor = a; }
  Point2I GetAnchor() const { return anchor; }
  // The scenery's name for the anchor: the area's cell offset in the grid of areas.
  void SetCellOffset(const Point2I& offset) { anchor = offset; }
  i32 GetFileShift() const { return fileShift; }
  // A square of level L covers 2^(shift + L) world units on a side.
  i32 GetBaseShift() const { return fileShift; }
  // The root block's own heights (null without a root or a table of its own); a caller
  // that rescales them hands them back with SetRootHeightTable so the ranges follow.
  i32* GetValueTable() { return root ? root->GetValueTable() : nullptr; }
  const RectI& GetBounds() const { return bounds; }
  i32 GetFinestLevel() const { return levelRange.x; }
  i32 GetTopLevel() const { return levelRange.y; }
  i32 GetLowestHeight() const { return heightRange.x; }
  i32 GetHighestHeight() const { return heightRange.y; }
  // x the lowest, y the highest, over all blocks.
  Point2I* GetLevelRange() { return &levelRange; }
  Point2I* GetHeightRange() { return &heightRange; }
  u32 GetCapacity() const { return capacity; }
  GridBlock* GetRootBlock() const { return root; }
  GridBlockList& GetBlockList() { return blockList; }
  VolumeRStream& GetStream() { return stream; }

  void SetRootBlock(GridBlock* block);
  GridBlock* GetLinkedBlock(GridBlock* parent, u32 id);
  bool FindSquare(Point2I point, GridSquareRef& out, i32 minLevel);
  bool FindCell(Point2I point, std::vector<GridSquareRef>& path);
  // The shared query record, overwritten by every query.
  GridHeightQuery* GetHeightAt(Point2I point);
  // Corners of a found square, the missing ones filled from its parent square.
  void GetSquare(const GridSquareRef& ref, GridSquare* out) const;

  const i32* GetRootHeightTable() const;
  void SetRootHeightTable(const i32* heights);
  void SetBlockHeightTable(GridBlock* block, const i32* heights);
  void SetRootMaterialList(GridMaterialList* list);
  void SetEntryMaterialList(u32 id, GridMaterialList* list);
  void SetEntryName(u32 id, const char* text);
  void SetEntryMaterialName(u32 id, const char* text);
  void UpdateBounds();
  void UpdateRanges();

 private:
  bool Descend(Point2I point, i32 minLevel, std::vector<GridSquareRef>* path, GridSquareRef* out);

  u32 capacity = 500;
  i32 fileShift = 0;
  GridBlock* root = nullptr;
  GridBlockList blockList;
  Point2I origin{0, 0};
  Point2I anchor{0, 0};
  RectI bounds{0, 0, 0, 0};
  Point2I levelRange{0, 0};
  Point2I heightRange{0, 0};
  u8 loaded = 0;
  VolumeRStream stream;
};
