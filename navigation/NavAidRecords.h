// The records of the six nav-aid files, byte for byte, and the receiver state the tuning
// searches fill. Positions are world x and z (1/256 metre), frequencies keys of MHz x 100
// (kHz for NDBs), elevations feet.
#pragma once

#include <cstdint>

// Station flags, the same bits in VOR, NDB and ILS records.
namespace station {
constexpr uint16_t kVorType = 0x0001;
constexpr uint16_t kLocalizer = 0x0002;
constexpr uint16_t kLda = 0x0004;
constexpr uint16_t kSdf = 0x0008;
constexpr uint16_t kIls = 0x0010;
constexpr uint16_t kVortac = 0x0040;  // a VOR with a TACAN
constexpr uint16_t kTerminal = 0x0100;
constexpr uint16_t kLowAltitude = 0x0200;
constexpr uint16_t kHighAltitude = 0x0400;
constexpr uint16_t kDme = 0x0800;
constexpr uint16_t kGlideslope = 0x1000;
constexpr uint16_t kOuterMarker = 0x2000;
constexpr uint16_t kMiddleMarker = 0x4000;
constexpr uint16_t kInnerMarker = 0x8000;
constexpr uint16_t kMarkers = kOuterMarker | kMiddleMarker | kInnerMarker;
constexpr uint16_t kLocalizerKinds = kLocalizer | kLda | kSdf | kIls;
}  // namespace station

#pragma pack(push, 1)

struct VorRecord {
  char ident[4];
  int16_t key;
  int32_t x;
  int32_t z;
  int16_t elevation;
  uint16_t flags;
};
static_assert(sizeof(VorRecord) == 18);

struct NdbRecord {
  char ident[6];
  int16_t key;
  int32_t x;
  int32_t z;
  int16_t elevation;
  uint16_t flags;
};
static_assert(sizeof(NdbRecord) == 20);

struct IlsRecord {
  char ident[6];
  int16_t key;
  int32_t x;  // localizer antenna
  int32_t z;
  int32_t referenceX;  // glideslope point, from which "nearest" is measured
  int32_t referenceZ;
  int16_t elevation;
  uint16_t flags;
  int16_t localizerCourse;  // 16-bit angle
  int16_t glideslopeAngle;  // 16-bit angle
  int32_t markers[3][2];    // inner, middle, outer (x, z)
};
static_assert(sizeof(IlsRecord) == 56);

struct AirportRecord {
  char ident[5];
  int32_t x;
  int32_t z;
  uint16_t elevation;
  uint32_t directoryOffset;  // of the airport's record in the facility directory
};
static_assert(sizeof(AirportRecord) == 19);

// Intersections, and the points of an airway.
struct WaypointRecord {
  char ident[6];
  int32_t x;
  int32_t z;
  uint16_t reserved;
};
static_assert(sizeof(WaypointRecord) == 16);

// The header of one airway in the airway file.
struct AirwayFileHeader {
  uint32_t designator;
  uint32_t reserved;
  int16_t pointCount;
};
static_assert(sizeof(AirwayFileHeader) == 10);

#pragma pack(pop)

// Bits 0-15 the number, bits 24-31 a first letter, bits 16-23 a second; 0 where absent.
constexpr uint32_t MakeAirwayDesignator(char first, char second, uint16_t number) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(first)) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(second)) << 16) | number;
}
// "V%d", "%c%d" or "%c%c%d"; the buffer takes at least 12 bytes.
void FormatAirwayDesignator(uint32_t designator, char* out, int size);

// One airway in memory: its designator and its own points.
struct AirwayRecord {
  uint32_t designator = 0;
  int16_t pointCount = 0;
  const WaypointRecord* points = nullptr;
};

// A receiver's station, as the tuning searches fill it.
struct TunedStation {
  int16_t key = 0;
  int32_t x = 0;
  int32_t z = 0;
  int32_t referenceX = 0;
  int32_t referenceZ = 0;
  uint32_t distance = 0x7FFFFFFF;
  uint16_t flags = 0;
  int32_t range = 0;  // nautical miles
  int16_t elevation = 0;
  char ident[6] = "";
  int16_t localizerCourse = 0;
  int16_t glideslopeAngle = 0;
  int32_t markers[3][2] = {};
};
