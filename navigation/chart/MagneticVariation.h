// The magnetic variation and the grid convergence at a world position, read from the two
// 128 x 128 grids that lie beside every terrain tile in the region set ("%02dX%02d.mag" and
// "%02dX%02d.nor", tile z first). The chart, the placement and set-up dialogs and the
// navigation log read them; nothing is cached between calls.
#pragma once

#include <cstdint>
#include <vector>

namespace chartgrid {
constexpr int kGridSide = 128;
constexpr uint32_t kGridBytes = kGridSide * kGridSide * 2;
constexpr int32_t kTileFeet = 1 << 20;
constexpr int32_t kCellFeet = 8192;
// World x and z of tile 9, 5's south-west corner sit at world 0, 0.
constexpr int32_t kTileXOrigin = 9 * kTileFeet;
constexpr int32_t kTileZOrigin = 5 * kTileFeet;
}  // namespace chartgrid

// The tile a position lies in and the offset inside it, in feet. False when the position lies
// west or south of tile 0: there is no tile, and a value there reads as missing.
bool WorldToTileCell(int32_t x, int32_t z, uint16_t& tileX, uint16_t& tileZ, uint32_t& cellX,
                     uint32_t& cellZ);

// One tile's grid of 16-bit angles; empty when the file is missing or not a whole grid.
std::vector<int16_t> LoadMagTile(int tileX, int tileZ);
std::vector<int16_t> LoadNorTile(int tileX, int tileZ);
// The grid's value for a cell offset; 0 for an empty grid.
int16_t TileValue(uint32_t cellX, uint32_t cellZ, const std::vector<int16_t>& grid);

// Variation and convergence at world (x, z), 16-bit angles; 0 for each whose tile is missing.
void GetMagneticVariation(int32_t x, int32_t z, int16_t& variation, int16_t& convergence);
