/*
 * Looks up two 16-bit values for a world position in grid files. GetMagneticVariation has
 * WorldToTileCell split the position into a tile and an offset, loads that tile's two grids and
 * lets TileValue pick one cell from each. A missing piece on the way gives 0 instead of an error.
 */
#include "navigation/chart/MagneticVariation.h"

#include <cmath>
#include <cstdio>

#include "app/resources/ResourceSet.h"
#include "platform/kernel/System.h"

namespace {

constexpr double kUnitsPerFoot = 100.584;
// The tile side is a power of two, so this mask yields the remainder within a tile.
constexpr uint32_t kCellMask = chartgrid::kTileFeet - 1;

std::vector<int16_t> LoadGrid(int tileX, int tileZ, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%02dX%02d.%s", tileZ, tileX, extension);
  std::vector<int16_t> grid;
  if (!gRegionResources.OpenFile(name)) {
    gRegionResources.CloseFile();
    return grid;
  }
  // One byte more than a grid tells a long file from a whole one.
  std::vector<uint8_t> bytes(chartgrid::kGridBytes + 1);
  const uint32_t got = gRegionResources.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
  gRegionResources.CloseFile();
  if (got != chartgrid::kGridBytes) {
    plat::DebugPrintf("Grid %s holds %u bytes, not %u; its values are 0\n", name, got,
                      chartgrid::kGridBytes);
    return grid;
  }
  grid.resize(chartgrid::kGridSide * chartgrid::kGridSide);
  // The values are stored low byte first: 0x34, 0x12 becomes 0x1234.
  for (size_t i = 0; i < grid.size(); ++i)
    grid[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return grid;
}

}  // namespace

bool WorldToTileCell(int32_t x, int32_t z, uint16_t& tileX, uint16_t& tileZ, uint32_t& cellX,
                     uint32_t& cellZ) {
  // The origin shifts the count to tile 0's corner: world x 0 becomes 9437184 feet, which is tile
  // 9, offset 0.
  const int64_t fx = static_cast<int64_t>(std::trunc(x / kUnitsPerFoot)) + chartgrid::kTileXOrigin;
  const int64_t fz = static_cast<int64_t>(std::trunc(z / kUnitsPerFoot)) + chartgrid::kTileZOrigin;
  // Dividing a negative sum would truncate toward tile 0 and read a wrapped cell there.
  if (fx < 0 || fz < 0) return false;
  tileX = static_cast<uint16_t>(fx / chartgrid::kTileFeet);
  tileZ = static_cast<uint16_t>(fz / chartgrid::kTileFeet);
  cellX = static_cast<uint32_t>(fx) & kCellMask;
  cellZ = static_cast<uint32_t>(fz) & kCellMask;
  return true;
}

std::vector<int16_t> LoadMagTile(int tileX, int tileZ) { return LoadGrid(tileX, tileZ, "mag"); }
std::vector<int16_t> LoadNorTile(int tileX, int tileZ) { return LoadGrid(tileX, tileZ, "nor"); }

int16_t TileValue(uint32_t cellX, uint32_t cellZ, const std::vector<int16_t>& grid) {
  // Rows follow z, 128 values each: cellX 20000 and cellZ 10000 give column 2 of row 1, index 130.
  const size_t index =
      (cellZ / chartgrid::kCellFeet) * chartgrid::kGridSide + cellX / chartgrid::kCellFeet;
  return index < grid.size() ? grid[index] : int16_t{0};
}

void GetMagneticVariation(int32_t x, int32_t z, int16_t& variation, int16_t& convergence) {
  // Cleared first, so the early return below leaves both at 0.
  variation = 0;
  convergence = 0;
  uint16_t tileX = 0, tileZ = 0;
  uint32_t cellX = 0, cellZ = 0;
  if (!WorldToTileCell(x, z, tileX, tileZ, cellX, cellZ)) return;
  // The grids load independently: without one file the other value is still found.
  variation = TileValue(cellX, cellZ, LoadMagTile(tileX, tileZ));
  convergence = TileValue(cellX, cellZ, LoadNorTile(tileX, tileZ));
}
