// The two 128 x 128 grids of 16-bit values beside every area's terrain tile: the magnetic
// variation (".mag") and the grid convergence (".nor") added to it. Both hold the current
// area, centred on the local origin, in cells of 8192 local units.
#pragma once

#include <cstdint>

namespace AreaGrids {

constexpr int kGridSide = 128;
constexpr int kCellUnits = 8192;
constexpr uint32_t kGridBytes = kGridSide * kGridSide * 2;

// Read from the region resource set; a missing or short file zeroes the table, since the
// last area's values would be a plainly wrong variation here.
bool LoadMagnetic(int column, int row);
bool LoadNor(int column, int row);
// Fills a table from the bytes of a grid file; false (table zeroed) unless there are exactly
// kGridBytes of them.
bool FillMagnetic(const uint8_t* bytes, uint32_t size);
bool FillNor(const uint8_t* bytes, uint32_t size);

// Positions beyond the area read its edge cells.
int16_t MagneticAt(float x, float y);
int16_t NorAt(float x, float y);
// The cell a local position reads, clamped to 0..127.
int CellIndex(float coordinate);

}  // namespace AreaGrids
