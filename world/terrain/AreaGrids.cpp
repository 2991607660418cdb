/*
 * Keeps two tables of signed 16-bit values for the current area and looks up the value under a
 * local position. Both tables share one load path and one lookup, and a failed fill leaves the
 * table all zeros, so lookups then return 0 instead of the previous area's values.
 */
#include "world/terrain/AreaGrids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/resources/ResourceSet.h"
#include "platform/kernel/System.h"

namespace AreaGrids {

namespace {

using Table = std::array<int16_t, kGridSide * kGridSide>;
Table gMagnetic{};
Table gNor{};

bool Fill(Table& table, const uint8_t* bytes, uint32_t size) {
  table.fill(0);
  if (!bytes || size != kGridBytes) return false;
  // The low byte comes first, so the bytes 34 12 give 0x1234 and FF FF give -1.
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return true;
}

bool Load(Table& table, int column, int row, const char* extension) {
  char name[32];
  // The row leads in the name: column 9, row 5 opens "05X09.mag".
  std::snprintf(name, sizeof name, "%02dX%02d.%s", row, column, extension);
  // One byte more than a grid holds tells a long file from a whole one.
  std::vector<uint8_t> bytes(kGridBytes + 1);
  uint32_t got = 0;
  if (gRegionResources.OpenFile(name)) {
    got = gRegionResources.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
    gRegionResources.CloseFile();
  } else {
    plat::DebugPrintf("Area grid %s is missing; its values are 0\n", name);
    table.fill(0);
    return false;
  }
  if (!Fill(table, bytes.data(), got)) {
    plat::DebugPrintf("Area grid %s holds %u bytes, not %u; its values are 0\n", name, got,
                      kGridBytes);
    return false;
  }
  return true;
}

int16_t At(const Table& table, float x, float y) {
  return table[static_cast<size_t>(CellIndex(y) * kGridSide + CellIndex(x))];
}

}  // namespace

int CellIndex(float coordinate) {
  // Position 0 becomes 524288, and 524288 / 8192 is cell 64, while -1 falls in cell 63. At 524288
  // the quotient is 128, which the clamp brings back to 127.
  const double units = std::trunc(static_cast<double>(coordinate)) + 0x80000;
  const double cell = std::floor(units / kCellUnits);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(kGridSide - 1)));
}

bool LoadMagnetic(int column, int row) { return Load(gMagnetic, column, row, "mag"); }
bool LoadNor(int column, int row) { return Load(gNor, column, row, "nor"); }
bool FillMagnetic(const uint8_t* bytes, uint32_t size) { return Fill(gMagnetic, bytes, size); }
bool FillNor(const uint8_t* bytes, uint32_t size) { return Fill(gNor, bytes, size); }
int16_t MagneticAt(float x, float y) { return At(gMagnetic, x, y); }
int16_t NorAt(float x, float y) { return At(gNor, x, y); }

}  // namespace AreaGrids
