// Feeds arbitrary entries to the terrain tile reader: the input is cut into the header, the
// block table and two blocks' headers and levels, written as a tile volume and opened; then
// heights, paths and rays are asked across the whole grid. Nothing may read outside the
// mapped entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridRayQuery.h"
#include "foundation/VolumeStream.h"

namespace {

constexpr u32 kIds[] = {kGridHeaderEntry,     kGridBlockTableEntry,
                        kGridRootBlockId,     kGridRootBlockId | kGridLevelsEntryFlag,
                        kGridRootBlockId + 1, (kGridRootBlockId + 1) | kGridLevelsEntryFlag};
constexpr const char* kTile = "fuzz-terrain.ktr";

bool WriteTile(const uint8_t* data, size_t size) {
  std::remove(kTile);
  VolumeRWStream volume;
  if (!volume.Create(kTile, 16, 64)) return false;
  size_t at = 0;
  for (u32 id : kIds) {
    if (at + 4 > size) break;
    u32 length = static_cast<u32>(data[at]) | static_cast<u32>(data[at + 1]) << 8 |
                 static_cast<u32>(data[at + 2]) << 16 | static_cast<u32>(data[at + 3]) << 24;
    at += 4;
    if (length > size - at) length = static_cast<u32>(size - at);
    if (!volume.AddById(id, kVolumeStored, length) || !volume.Write(length, data + at) ||
        !volume.CloseEntry()) {
      break;
    }
    at += length;
  }
  return volume.CloseVolume();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !WriteTile(data, size)) return 0;
  gGridLevelBias = 2;
  GridFile grid;
  if (grid.Open(kTile)) {
    const RectI bounds = grid.GetBounds();
    const i64 width = static_cast<i64>(bounds.lowerRight.x) - bounds.upperLeft.x;
    const i64 height = static_cast<i64>(bounds.lowerRight.y) - bounds.upperLeft.y;
    std::vector<GridSquareRef> path;
    for (int j = 0; j <= 16; ++j) {
      for (int i = 0; i <= 16; ++i) {
        const Point2I p(static_cast<i32>(bounds.upperLeft.x + width * i / 16),
                        static_cast<i32>(bounds.upperLeft.y + height * j / 16));
        grid.GetHeightAt(p);
        grid.FindCell(p, path);
      }
    }
    GridRayQuery ray(&grid);
    ray.Intersect(
        Point3F(static_cast<f32>(bounds.upperLeft.x), static_cast<f32>(bounds.upperLeft.y), 1e6f),
        Point3F(static_cast<f32>(bounds.lowerRight.x), static_cast<f32>(bounds.lowerRight.y),
                -1e6f),
        -1);
    grid.GetBlockList().Trim(1);
    grid.GetHeightAt(bounds.upperLeft);
  }
  grid.Close();
  std::remove(kTile);
  return 0;
}
