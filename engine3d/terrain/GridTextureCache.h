// The terrain's texture tiles: 64 by 64 pixels each, composed from the material cache's
// bitmaps when their cell enters one of the windows around the viewer (one window per
// texture level), recycled through a pool when it leaves. Tiles live in shared 8-bit
// bitmaps of the texture size, so the back-end handles a few large textures.
#pragma once

#include <memory>
#include <vector>

#include "engine3d/terrain/GridLevelCache.h"
#include "engine3d/terrain/GridMaterialCache.h"
#include "foundation/Rect.h"
#include "foundation/SmartPtr.h"

class GFXBitmap;

constexpr i32 kGridTileSize = 64;

class GridTexture : public SmartPtrBase {
 public:
  GridTexture(std::shared_ptr<GFXBitmap> bitmap, const RectI& rect);

  u8* GetPixels() const;
  i32 GetStride() const;
  GFXBitmap* GetBitmap() const { return bitmap.get(); }
  const RectI& GetRect() const { return rect; }
  // Tells the back-end that the shared bitmap must be loaded again.
  void MarkChanged();
  void SetReady(bool on) { ready = on ? 1 : 0; }
  bool IsReady() const { return ready != 0; }
  // Coordinates over the tile (0 to 1) into coordinates over the shared bitmap.
  void MapCoordinates(f32* u0, f32* v0, f32* u1, f32* v1) const;

 private:
  std::shared_ptr<GFXBitmap> bitmap;
  RectI rect;
  u8 ready = 0;
};

using GridTexturePtr = TSmartPtr<GridTexture>;

// One window per level, all reporting to this object.
template <typename T>
class GridCache : public GridCacheEventHandler<T> {
 public:
  GridCache(i32 firstLevel, i32 lastLevel, i32 size) : first(firstLevel), last(lastLevel) {
    for (i32 l = first; l <= last; ++l) {
      levels.push_back(std::make_unique<GridLevelCache<T>>(static_cast<u32>(l), size, size));
      levels.back()->SetListener(this);
    }
  }
  // The windows release their values to this object, so they go while it is whole.
  ~GridCache() override { ReleaseAll(); }

  void RecentreAll(const GridCellRef& cell) {
    for (auto& level : levels) level->Recentre(cell);
  }
  u32 FillAll(u32 max) {
    u32 count = 0;
    for (auto& level : levels) {
      if (count >= max) break;
      count += level->FillPending(max - count);
    }
    return count;
  }
  bool GetCentre(i32 level, Point2I& out) const {
    const GridLevelCache<T>* window = GetWindow(level);
    if (!window) return false;
    out = window->GetCentre();
    return true;
  }
  void ReleaseAll() {
    for (auto& level : levels) level->ReleaseAll();
  }
  i32 CountCells() const {
    i32 n = 0;
    for (const auto& level : levels) n += level->GetCellCount();
    return n;
  }
  GridLevelCache<T>* GetWindow(i32 level) const {
    if (level < first || level > last) return nullptr;
    return levels[static_cast<size_t>(level - first)].get();
  }
  i32 GetFirstLevel() const { return first; }
  i32 GetLastLevel() const { return last; }

 private:
  i32 first;
  i32 last;
  std::vector<std::unique_ptr<GridLevelCache<T>>> levels;
};

struct GridTexCoords {
  f32 u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

class GridTextureCache : public GridCache<GridTexturePtr> {
 public:
  GridTextureCache(GridMaterialCache* materials, i32 levelCount, i32 windowSize);
  ~GridTextureCache() override;

  // Rebuilds the bitmaps and tiles for a new side (a multiple of 64) and refills every window.
  void SetTextureSize(i32 size);
  i32 GetTextureSize() const { return textureSize; }
  // The finest ready tile covering the cell from minLevel up, and where the cell lies in it.
  GridTexturePtr GetTexture(GridCellRef cell, i32 minLevel, bool relative, GridTexCoords* out);
  // Writes each level's window as "GridTextureCache-<level>.bmp".
  void Dump();
  void RequestDump() { dumpRequested = true; }
  i32 GetFreeTileCount() const { return static_cast<i32>(pool.size()); }
  // Tiles composed since the cache was made.
  u32 GetComposedCount() const { return composed; }

  GridTexturePtr Fetch(const GridCellRef& cell) override;
  void Release(GridTexturePtr tile) override;

 private:
  struct Source {
    i32 squareLevel = 0;
    i32 detail = 0;
    const u8* image = nullptr;
  };
  bool GatherSources(const GridCellRef& cell, i32 n, i32* finest);
  void ComposeCell(GridTexture* tile, const GridCellRef& cell, i32 i, i32 j, i32 n);

  GridMaterialCache* materialCache;
  i32 levelBias;
  i32 windowSize;
  i32 textureSize = 0;
  std::vector<Source> scratch;
  std::vector<GridTexturePtr> pool;  // the free tiles, used as a stack
  bool dumpRequested = false;
  u32 composed = 0;
};
