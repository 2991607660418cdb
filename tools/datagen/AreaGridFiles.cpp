// The magnetic variation (".mag") and grid convergence (".nor") grids of every default area
// and of the areas around them, in the region sets. The variation is the region's published
// declination at its centre; the convergence is the angle of the map projection's grid north
// from true north, worked out cell by cell from the projection itself.
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "tools/datagen/DataGen.h"
#include "tools/datagen/TerrainRegions.h"
#include "tools/rkauthor/RKAuthor.h"

namespace datagen {

namespace {

constexpr int kSide = 128;
constexpr int kCellUnits = 8192;
constexpr double kAngleUnitsPerDegree = 65536.0 / 360.0;
constexpr double kDegree = 0.0174532925;

struct RegionGrids {
  Region region;
  const char* set;
  double variationEastDegrees;  // declination at the region's centre, east positive
};
// San Francisco Bay: about 13 degrees east; Paris: about 2.5 degrees east.
constexpr RegionGrids kRegions[] = {{Region::NorthAmerica, "USA", 12.9},
                                    {Region::Europe, "Europe", 2.4}};

// Grid convergence at an absolute scenery position: grid north lies the angle theta of the
// cone's ray through the point away from true north.
double ConvergenceDegrees(double ax, double ay) {
  const double x = (ax - 9.0 * (1 << 20)) * 100.584, z = (ay - 5.0 * (1 << 20)) * 100.584;
  const double rhoSin = (x / 65536.0 + 352.19) * 256.0;
  const double rhoCos = 7829278.0 - (z / 65536.0 + 441.4926) * 256.0;
  return std::atan2(rhoSin, rhoCos) / kDegree;
}

// A heading against grid north becomes magnetic by the variation less the convergence: the
// grid's value is the convergence negated, one value for each cell.
i16 NorValueAt(double ax, double ay) {
  const double cx = std::floor(ax / kCellUnits) + 0.5, cy = std::floor(ay / kCellUnits) + 0.5;
  return static_cast<i16>(
      std::lround(-ConvergenceDegrees(cx * kCellUnits, cy * kCellUnits) * kAngleUnitsPerDegree));
}

std::vector<u8> GridBytes(const std::vector<i16>& values) {
  std::vector<u8> bytes;
  bytes.reserve(values.size() * 2);
  for (i16 v : values) {
    bytes.push_back(static_cast<u8>(v & 0xFF));
    bytes.push_back(static_cast<u8>((static_cast<u16>(v) >> 8) & 0xFF));
  }
  return bytes;
}

bool WriteGrid(const Context& context, const char* set, const char* name,
               const std::vector<i16>& values) {
  const std::vector<u8> bytes = GridBytes(values);
  if (bytes.size() != kSide * kSide * 2 ||
      !rkauthor::WriteHostFile(context.SetPath(set, name), bytes)) {
    std::fprintf(stderr, "area grids: %s could not be written\n", name);
    return false;
  }
  return true;
}

bool EmitAreaGrids(Context& context) {
  for (const RegionGrids& r : kRegions) {
    std::set<std::pair<i32, i32>> cells;
    for (const TerrainTile& t : MakeRegionTiles(r.region))
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) cells.insert({t.column + dx, t.row + dy});
    const i16 variation =
        static_cast<i16>(std::lround(r.variationEastDegrees * kAngleUnitsPerDegree));
    for (const auto& [column, row] : cells) {
      if (column < 0 || row < 0 || column > 99 || row > 99) continue;
      std::vector<i16> mag(kSide * kSide, variation), nor(kSide * kSide);
      for (int cy = 0; cy < kSide; ++cy) {
        for (int cx = 0; cx < kSide; ++cx) {
          const double ax = column * double{1 << 20} + (cx + 0.5) * kCellUnits;
          const double ay = row * double{1 << 20} + (cy + 0.5) * kCellUnits;
          nor[static_cast<size_t>(cy * kSide + cx)] = NorValueAt(ax, ay);
        }
      }
      char name[32];
      std::snprintf(name, sizeof name, "%02dX%02d.mag", row, column);
      if (!WriteGrid(context, r.set, name, mag)) return false;
      std::snprintf(name, sizeof name, "%02dX%02d.nor", row, column);
      if (!WriteGrid(context, r.set, name, nor)) return false;
    }
  }
  return true;
}

}  // namespace

double GridNorthDegreesAt(double ax, double ay) { return NorValueAt(ax, ay) / kAngleUnitsPerDegree; }

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("area grids", 41, datagen::EmitAreaGrids);
