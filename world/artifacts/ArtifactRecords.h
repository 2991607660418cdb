// The region's tables of airports, runways and buildings ("rwys.bin", "buildings.bin"), the
// runway offsets of "RunwayOffsets.txt" and the taxiway meshes ("<IDENT>.tax"), read from
// their bytes. Every count and index is checked against the bytes and the tables before it
// is used: a bad file gives a debug line and what could be read safely, never an overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 16 bytes in the file, the same in memory.
struct RwysAirportRecord {
  int32_t x = 0;  // absolute scenery units
  int32_t y = 0;
  char ident[4] = {};  // not terminated
  int16_t firstRunway = 0;
  uint8_t areaId = 254;
  uint8_t flags = 0;  // bits 0-3 runway count; bit 5 feet in a true-north frame

  int GetRunwayCount() const { return flags & 0x0F; }
  bool IsTrueNorthFeet() const { return (flags & 0x20) != 0; }
};
static_assert(sizeof(RwysAirportRecord) == 16);

// 27 bytes in the file, read field by field.
struct RwysRunwayRecord {
  int32_t x = 0;
  int32_t y = 0;
  float heading = 0.0f;  // radians
  int16_t width = 0;     // feet
  int16_t length = 0;    // feet
  uint8_t designator1 = 0;
  uint8_t designator2 = 0;
  uint8_t surface = 0;
  int16_t displacement1 = 0;  // feet
  int16_t displacement2 = 0;
  uint32_t lights = 0;
};
constexpr uint32_t kRwysRunwayRecordSize = 27;
constexpr uint32_t kRwysMaxRunways = 5000;

// 23 bytes in the file, read field by field.
struct BuildingRecord {
  int32_t x = 0;
  int32_t y = 0;
  float heading = 0.0f;
  char name[9] = {};  // always terminated once read
  uint8_t areaId = 254;
  int8_t buildingClass = 0;  // 0..3 density class, 4 control tower
};
constexpr uint32_t kBuildingRecordSize = 23;
constexpr int8_t kTowerClass = 4;

struct RunwayOffsetRecord {
  char ident[4] = {};
  int32_t dx = 0;
  int32_t dy = 0;
};

struct RwysTables {
  std::vector<RwysAirportRecord> airports;
  std::vector<RwysRunwayRecord> runways;
};

// The airports, and the runways when there are at most 5000 of them. A count larger than
// the bytes give stops the table there; an airport whose runways lie outside the runway
// table keeps no runway.
bool ParseRwys(const uint8_t* data, size_t size, RwysTables* out);
// Records whose name has no terminator within its nine bytes are skipped.
bool ParseBuildings(const uint8_t* data, size_t size, std::vector<BuildingRecord>* out);
// One record per line of three blank-separated tokens; shorter lines are skipped.
void ParseRunwayOffsets(const char* text, size_t size, std::vector<RunwayOffsetRecord>* out);
// One record per line; false for a line with fewer than three tokens.
bool ParseRunwayOffsetLine(const char* line, RunwayOffsetRecord* out);

// The taxiway mesh of one airport, in feet in a true-north frame relative to the airport.
struct TaxiwayMesh {
  std::vector<float> xy;          // 2 per vertex
  std::vector<int16_t> polygons;  // material, fan indices, -1; a -1 material ends the list
  int32_t dayCount = 0;
  int32_t lightCount = 0;
  int32_t firstLight = 0;
  int GetVertexCount() const { return static_cast<int>(xy.size() / 2); }
};
constexpr int kTaxiwayMaxEntries = 4000;
constexpr uint16_t kTaxiwayTrailerMagic = 0x5A5A;

// False (mesh empty) for a file that is short, has more than 4000 vertices or entries, or
// names a vertex it does not have or a material outside materialCount (0: not checked).
// A trailer with the wrong magic, or a light range or day count past the vertices, is
// ignored: all vertices by day, no lights.
bool ParseTaxiways(const uint8_t* data, size_t size, int materialCount, TaxiwayMesh* out);

// The taxiway file name of an ident: the four characters up to the first NUL, then ".tax".
// False (with a debug line) when a character is not a letter or digit, or the ident is empty.
bool TaxiwayFileName(const char ident[4], char out[16]);

// The whole of a file of the region set; false when it does not open.
bool ReadRegionFile(const char* name, std::vector<uint8_t>* out);
