// The terrain of the default regions as tiles of the grid block format: the San Francisco
// Bay Area (two tiles) and the Paris region (one), with relief from fractal noise shaped by
// the real hills, coasts, the bay and the Seine, flat under every airport, and the flat
// stub tile at sea level that stands in for every other area.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/AirportFlats.h"
#include "tools/gridwriter/GridWriter.h"

namespace datagen {

// Material indices of the terrain material list.
constexpr u8 kTerrainWater = 0;
constexpr u8 kTerrainGrass = 1;
constexpr u8 kTerrainFields = 2;
constexpr u8 kTerrainForest = 3;
constexpr u8 kTerrainRock = 4;
constexpr u8 kTerrainSand = 5;
constexpr i32 kTerrainMaterialCount = 6;
// The name every block gives for its material list (both of its strings): textured
// materials; the colour materials of the same order are in their own list.
constexpr const char* kTerrainMaterialsFile = "terrain.rkm";
constexpr const char* kTerrainColourMaterialsFile = "terrain.lml";
constexpr const char* kStubTileFile = "stub.ktr";

// Stored file shift and levels: 1024-unit squares at the finest stored level 0 (about 400 m),
// top squares a quarter area (2^18 units) wide at level 8, detail blocks one top square each.
constexpr i32 kTileFileShift = 10;
constexpr i32 kTileTopLevel = 8;
constexpr i32 kAreaUnits = 1 << 20;

struct TerrainTile {
  std::string name;  // "NA_05X01.KTR": prefix, row, column
  i32 column = 0;
  i32 row = 0;
  gridwriter::Tile tile;
};

std::vector<TerrainTile> MakeRegionTiles(Region region);
gridwriter::Tile MakeStubTile();

// Where a latitude and longitude fall: the area cell and the position inside it in
// scenery units (x east, y north), through the region's map projection.
struct TilePoint {
  i32 column = 0;
  i32 row = 0;
  double x = 0.0;
  double y = 0.0;
};
TilePoint TilePointOf(Region region, double latitude, double longitude);

// The shores of the region's open water (bays and sea, North America) and the course of its
// river (the Seine, Europe, upstream first), as the terrain shapes them; empty where the
// region has none.
struct LatLon {
  double lat;
  double lon;
};
std::vector<std::vector<LatLon>> RegionWaterShores(Region region);
std::vector<LatLon> RegionRiverCourse(Region region);

// Heights are stored so that the scenery area's two divisions by 1.2890625, truncated
// after the second, give scenery units.
i32 StoredHeightFor(i32 sceneryUnits);
i32 SceneryHeightOfStored(i32 stored);
i32 SceneryUnitsOfFeet(double feet);

}  // namespace datagen
