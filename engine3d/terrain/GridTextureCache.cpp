/*
 * Composes square texture tiles for a set of level windows from material images and hands them out
 * with the coordinates a requested cell has within them. A window calls Fetch for a cell, which
 * gathers the material sources into a shared scratch array, takes a free tile from the pool and
 * fills it block by block; Release puts the tile back. GetTexture then climbs from the requested
 * level to coarser ones until it meets a ready tile. The pool and the windows share one set of
 * tiles, so changing the texture size must empty both before refilling.
 */
#include "engine3d/terrain/GridTextureCache.h"

#include <algorithm>
#include <cstdio>

#include "graphics/GFXBitmap.h"
#include "graphics/raster/Blitters.h"
#include "platform/kernel/System.h"

namespace {

// Material images are 256 pixels square at detail 0.
constexpr i32 kMaterialImageSize = 256;

// Keeps the remainder within 0 to m - 1 for negative cell coordinates too: Mod(-1, 4) is 3, where
// % alone gives -1.
i32 Mod(i32 v, i32 m) {
  const i32 r = v % m;
  return r < 0 ? r + m : r;
}

void DeleteBitmap(GFXBitmap* bitmap) { GFXBitmap::Delete(bitmap, true); }

}  // namespace

// ---- Tiles ----

GridTexture::GridTexture(std::shared_ptr<GFXBitmap> b, const RectI& r)
    : bitmap(std::move(b)), rect(r) {}

// Points into the shared bitmap, so rows are GetStride() bytes apart, not 64.
u8* GridTexture::GetPixels() const {
  return bitmap ? bitmap->GetAddress(rect.upperLeft.x, rect.upperLeft.y) : nullptr;
}

i32 GridTexture::GetStride() const { return bitmap ? bitmap->GetStride() : 0; }

void GridTexture::MarkChanged() {
  if (bitmap) bitmap->flags |= kBitmapChanged;
}

// Scales and shifts in place. In a 256-pixel bitmap, the tile at (64, 128) maps u 0..1 to
// 0.25..0.5 and v 0..1 to 0.5..0.75. One scale serves both axes because the bitmaps are square.
void GridTexture::MapCoordinates(f32* u0, f32* v0, f32* u1, f32* v1) const {
  if (!bitmap || bitmap->width == kGridTileSize) return;
  const f32 w = static_cast<f32>(bitmap->width), h = static_cast<f32>(bitmap->height);
  const f32 left = static_cast<f32>(rect.upperLeft.x) / w;
  const f32 top = static_cast<f32>(rect.upperLeft.y) / h;
  const f32 scale = static_cast<f32>(kGridTileSize) / w;
  *u0 = *u0 * scale + left;
  *u1 = *u1 * scale + left;
  *v0 = *v0 * scale + top;
  *v1 = *v1 * scale + top;
}

// ---- The cache ----

GridTextureCache::GridTextureCache(GridMaterialCache* materials, i32 count, i32 size)
    : GridCache(0, count - 1, size),
      materialCache(materials),
      levelBias(materials ? materials->GetLevelBias() : 0),
      windowSize(size) {
  const i32 spread = std::max(count - 1 - levelBias, 0);
  // Room for the n by n sources of the coarsest level, 4^spread entries. It must be sized before
  // SetTextureSize, whose refill reaches Fetch.
  scratch.resize(static_cast<size_t>(1) << (2 * spread));
  SetTextureSize(256);
}

// Tiles must be released here, while the pool and this class's Release still exist; the base
// destructor would come too late.
GridTextureCache::~GridTextureCache() { ReleaseAll(); }

void GridTextureCache::SetTextureSize(i32 size) {
  size = std::clamp(size / kGridTileSize * kGridTileSize, kGridTileSize, 2048);
  if (size == textureSize) return;
  textureSize = size;
  const i32 across = size / kGridTileSize;
  const i32 perBitmap = across * across;
  // Rounded up so that every window cell can hold a tile at once. At size 256 a bitmap carries 16
  // tiles, so 100 cells would need 7 bitmaps.
  const i32 bitmaps = (CountCells() + perBitmap - 1) / perBitmap;
  // The windows push their tiles into the old pool first, so clearing it afterwards drops those
  // too. A bitmap goes when the last tile sharing it does.
  ReleaseAll();
  pool.clear();
  pool.reserve(static_cast<size_t>(bitmaps * perBitmap));
  for (i32 b = 0; b < bitmaps; ++b) {
    std::shared_ptr<GFXBitmap> bitmap(GFXBitmap::Create(size, size, 8), DeleteBitmap);
    if (!bitmap) {
      plat::DebugPrintf("terrain: no memory for texture tiles of %d pixels\n", size);
      // The pool stays smaller, and Fetch returns null once it is empty.
      break;
    }
    for (i32 y = 0; y < size; y += kGridTileSize) {
      for (i32 x = 0; x < size; x += kGridTileSize) {
        pool.emplace_back(
            new GridTexture(bitmap, RectI(x, y, x + kGridTileSize - 1, y + kGridTileSize - 1)));
      }
    }
  }
  FillAll(0x7fffffff);
}

// Fills scratch row by row and reports the lowest square level found. Returns false as soon as one
// source is unusable, so no tile is composed from part of its materials.
bool GridTextureCache::GatherSources(const GridCellRef& cell, i32 n, i32* finest) {
  const i32 d = cell.level - levelBias;
  *finest = 0x7fffffff;
  for (i32 j = 0; j < n; ++j) {
    for (i32 i = 0; i < n; ++i) {
      GridCellRef m{cell.x, cell.y, levelBias};
      if (d < 1) {
        // A cell finer than the material cells lies inside a single one, found by shifting down.
        m.x = cell.x >> -d;
        m.y = cell.y >> -d;
      } else {
        m.x = cell.x * n + i;
        m.y = cell.y * n + j;
      }
      GridMaterialInfo* info = materialCache ? materialCache->Get(m).Get() : nullptr;
      GridMaterialMipLevel* mip = info ? info->mipLevel.Get() : nullptr;
      GFXBitmap* bitmap = mip ? mip->GetBitmap() : nullptr;
      if (!bitmap) return false;
      // The blits below read 256 >> detail pixels each way: an image of another size is
      // not one the tiles can be made from.
      if (bitmap->width != kMaterialImageSize || bitmap->height != kMaterialImageSize) {
        return false;
      }
      Source& s = scratch[static_cast<size_t>(j * n + i)];
      s.squareLevel = info->level;
      // A square of the cell's own level gets detail 2, an image of 256 >> 2 = 64 pixels, exactly
      // one tile.
      s.detail = cell.level - info->level + 2;
      const i32 image = std::clamp(s.detail, 0, static_cast<i32>(kGridMipLevels) - 1);
      s.image = bitmap->levels[image];
      if (!s.image) return false;
      *finest = std::min(*finest, s.squareLevel);
    }
  }
  return true;
}

// Fills block (i, j) of the tile with the part of the square's image that lies over it. Here c is
// how many cells fit across the square, and the remainder of x and y by c picks the part. With d =
// 0 and a square one level coarser, s is 128, c is 2 and span is 64, so x = 3 starts at column 64.
void GridTextureCache::ComposeCell(GridTexture* tile, const GridCellRef& cell, i32 i, i32 j,
                                   i32 n) {
  const Source& src = scratch[static_cast<size_t>(j * n + i)];
  const i32 block = kGridTileSize / n;
  const i32 d = cell.level - levelBias;
  const i32 detail = std::clamp(src.detail, 0, static_cast<i32>(kGridMipLevels) - 1);
  const i32 s = kMaterialImageSize >> detail;
  i32 c = 0, x = 0, y = 0;
  const i32 spread = d < 0 ? src.squareLevel - cell.level : src.squareLevel - levelBias;
  c = spread <= 0 ? 1 : (spread >= 16 ? 1 << 16 : 1 << spread);
  if (d < 0) {
    x = cell.x;
    y = cell.y;
  } else {
    x = cell.x * n + i;
    y = cell.y * n + j;
  }
  i32 span = std::max(std::min(s / c, kGridTileSize), 1);
  i32 column = 0, row = 0;
  if (span < s) {
    column = static_cast<i32>(static_cast<i64>(Mod(x, c)) * s / c);
    row = static_cast<i32>(static_cast<i64>(Mod(y, c)) * s / c);
    column = std::min(column, s - span);
    row = std::min(row, s - span);
  } else {
    span = s;
  }
  // Image rows run from north to south; tile rows from south to north.
  const u8* first = src.image + static_cast<ptrdiff_t>(s - 1 - row) * s + column;
  const i32 stride = tile->GetStride();
  u8* dst = tile->GetPixels() + static_cast<ptrdiff_t>(j * block) * stride + i * block;
  if (span == block) {
    // After each copied row the source steps back over the block and one image row, which flips
    // the picture vertically.
    BlitCopy8(dst, first, block, block, -static_cast<ptrdiff_t>(s) - block, stride - block, 0);
    return;
  }
  // Source part and block differ in size, as when a very coarse square meets finer ones under the
  // same tile, so the pixels are stretched.
  StretchBlit b{};
  b.src = first;
  b.srcRowStep = -static_cast<ptrdiff_t>(s);
  b.srcW = b.srcH = span;
  b.dst = dst;
  b.dstSkip = stride - block;
  b.columns = b.rows = b.dstW = b.dstH = block;
  BlitStretch8(b);
}

GridTexturePtr GridTextureCache::Fetch(const GridCellRef& cell) {
  const i32 d = cell.level - levelBias;
  if (d > 6) return nullptr;  // more material cells than a tile has pixels
  const i32 n = d < 1 ? 1 : 1 << d;
  if (static_cast<size_t>(n * n) > scratch.size()) return nullptr;
  i32 finest = 0;
  // Sources are checked before a tile leaves the pool, so a failure here has nothing to give back.
  if (!GatherSources(cell, n, &finest) || pool.empty()) return nullptr;
  GridTexturePtr tile = pool.back();
  pool.pop_back();
  // Even the full 256-pixel image would have to be enlarged. With squares of level 5 and a cell of
  // level 2, the tile one level up already shows the image at full size.
  if (finest > cell.level + 2) {
    // Every square under the tile is coarse: a coarser level's tile serves it as well.
    tile->SetReady(false);
    return tile;
  }
  for (i32 j = 0; j < n; ++j) {
    for (i32 i = 0; i < n; ++i) ComposeCell(tile.Get(), cell, i, j, n);
  }
  tile->MarkChanged();
  tile->SetReady(true);
  ++composed;
  return tile;
}

// Null is ignored, since Fetch can return it. The ready flag is left alone because Fetch sets it
// again on reuse.
void GridTextureCache::Release(GridTexturePtr tile) {
  if (tile) pool.push_back(tile);
}

GridTexturePtr GridTextureCache::GetTexture(GridCellRef cell, i32 minLevel, bool relative,
                                            GridTexCoords* out) {
  if (dumpRequested) {
    dumpRequested = false;
    Dump();
  }
  GridLevelCache<GridTexturePtr>* window = GetWindow(cell.level);
  if (!window) return nullptr;
  if (relative) {
    cell.x += window->GetCentre().x;
    cell.y += window->GetCentre().y;
  }
  const GridCellRef requested = cell;
  minLevel = std::min(minLevel, GetLastLevel());
  if (minLevel > cell.level) {
    // The right shift rounds down, so negative cells also land in the parent that covers them.
    cell.x >>= minLevel - cell.level;
    cell.y >>= minLevel - cell.level;
    cell.level = minLevel;
  }
  GridTexturePtr tile;
  for (; cell.level <= GetLastLevel(); ++cell.level) {
    tile = GetWindow(cell.level)->Get(cell);
    if (tile && tile->IsReady()) break;
    // Cleared so that running past the last level yields null and not an unready tile.
    tile = nullptr;
    cell.x >>= 1;
    cell.y >>= 1;
  }
  if (!tile) return nullptr;
  GridTexCoords t;
  const i32 e = cell.level - requested.level;
  if (e > 0) {
    const f32 q = 1.0f / static_cast<f32>(1 << e);
    // The cell's offset within the found tile, in fractions of its side. Requested x = 13 found
    // two levels up at x = 3 gives (13 - 12) * 0.25 = 0.25, so u runs from 0.25 to 0.5.
    t.u0 = static_cast<f32>(requested.x - (cell.x * (1 << e))) * q;
    t.v0 = static_cast<f32>(requested.y - (cell.y * (1 << e))) * q;
    t.u1 = t.u0 + q;
    t.v1 = t.v0 + q;
  }
  tile->MapCoordinates(&t.u0, &t.v0, &t.u1, &t.v1);
  if (out) *out = t;
  return tile;
}

void GridTextureCache::Dump() {
  const i32 side = windowSize * kGridTileSize;
  for (i32 level = GetFirstLevel(); level <= GetLastLevel(); ++level) {
    GFXBitmap* image = GFXBitmap::Create(side, side, 8);
    if (!image) continue;
    // Window cells without a tile keep colour index 0 in the saved image.
    for (i32 y = 0; y < side; ++y) std::fill_n(image->GetAddress(0, y), side, u8{0});
    GridLevelCache<GridTexturePtr>* window = GetWindow(level);
    for (i32 row = 0; row < windowSize; ++row) {
      for (i32 column = 0; column < windowSize; ++column) {
        GridTexture* tile = window->GetAt(column, row).Get();
        if (!tile) continue;
        for (i32 r = 0; r < kGridTileSize; ++r) {
          std::copy_n(tile->GetPixels() + static_cast<ptrdiff_t>(r) * tile->GetStride(),
                      kGridTileSize,
                      image->GetAddress(column * kGridTileSize, row * kGridTileSize + r));
        }
      }
    }
    char name[40];
    std::snprintf(name, sizeof name, "GridTextureCache-%d.bmp", level);
    GFXBitmap::SaveFile(image, name, kBitmapSaveWindows);
    GFXBitmap::Delete(image, true);
  }
}
