// The default world as facts: the airports of each scenery region with their runways,
// elevations and radio frequencies, and the VORs, NDBs, ILS, intersections and airways
// around them. Positions are geographic (degrees, latitude north positive, longitude east
// positive as charts print them), headings true, lengths in feet. Nothing here knows the
// program's world frame: each generator projects what it needs, so that every file written
// from this description agrees with every other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace worlddesc {

enum class Region { NorthAmerica = 0, Europe = 1 };

enum class FrequencyKind { Atis, Tower, Ground, Approach, Departure, Unicom, Clearance };

struct Frequency {
  FrequencyKind kind;
  int32_t kHz;  // 118.85 MHz is 118850; 135.275 MHz is 135275
};

struct Runway {
  const char* ident;          // low end as painted, "10L"
  const char* oppositeIdent;  // "28R"
  double latitude;            // centre of the runway
  double longitude;
  double trueHeading;  // of the low end, degrees
  int32_t lengthFt;
  int32_t widthFt;
  bool hardSurface;
};

struct Airport {
  const char* ident;  // ICAO, up to 4 characters
  const char* name;
  const char* city;
  double latitude;
  double longitude;
  int32_t elevationFt;
  std::vector<Runway> runways;
  std::vector<Frequency> frequencies;
};

enum class VorClass { Terminal, Low, High };

struct Vor {
  const char* ident;  // up to 3 characters
  const char* name;
  int32_t frequencyKey;  // MHz x 100
  double latitude;
  double longitude;
  int32_t elevationFt;
  VorClass serviceClass;
  bool hasDme;
};

struct Ndb {
  const char* ident;  // up to 5 characters
  const char* name;
  int32_t kHz;
  double latitude;
  double longitude;
  int32_t elevationFt;
};

enum class LocalizerKind { Ils, Localizer, Lda, Sdf };

// A localizer installation serving one runway end. Its antenna stands beyond the far end of
// the runway, the glideslope beside the touchdown zone, the markers on the approach.
struct Ils {
  const char* ident;  // "ISFO", up to 5 characters
  const char* airport;
  const char* runwayEnd;  // the end it serves, "28L"
  int32_t frequencyKey;   // MHz x 100
  LocalizerKind kind;
  double glideslopeDegrees;  // 0 without a glideslope
  bool hasDme;
  // Distances of the markers from the threshold, nautical miles; 0 where there is none.
  double outerMarkerNm;
  double middleMarkerNm;
  double innerMarkerNm;
};

struct Intersection {
  const char* ident;  // up to 5 characters
  double latitude;
  double longitude;
};

// A route through named points (VORs or intersections), as charts print its designator.
struct Airway {
  const char* designator;  // "V25", "J80", "UN491", "A34"
  std::vector<const char*> points;
};

// The runway end each region's start-up flight puts the aircraft on.
struct StartPosition {
  const char* airport;
  const char* runwayEnd;
};

struct RegionData {
  Region region;
  const char* name;
  std::vector<Airport> airports;
  std::vector<Vor> vors;
  std::vector<Ndb> ndbs;
  std::vector<Ils> ils;
  std::vector<Intersection> intersections;
  std::vector<Airway> airways;
  StartPosition start;
  double magneticVariation;  // degrees, east positive, across the region
};

const RegionData& GetRegion(Region region);

const Airport* FindAirport(const RegionData& region, const char* ident);
const Vor* FindVor(const RegionData& region, const char* ident);
const Intersection* FindIntersection(const RegionData& region, const char* ident);

// A geographic point with the elevation of what stands there.
struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
};

// One end of a runway as a pilot lands on it: its threshold, the heading flown along it and
// the far end.
struct RunwayEnd {
  const Airport* airport = nullptr;
  const Runway* runway = nullptr;
  const char* ident = nullptr;
  GeoPoint threshold;
  GeoPoint farEnd;
  double trueHeading = 0;
  int32_t lengthFt = 0;
  int32_t elevationFt = 0;
};

// False when the airport has no runway end of that name.
bool FindRunwayEnd(const Airport& airport, const char* endIdent, RunwayEnd* out);

// The runway end the region's start-up flight begins on.
bool FindStartRunway(const RegionData& region, RunwayEnd* out);

// The airport's first frequency of a kind in kHz; 0 when it has none.
int32_t FindFrequency(const Airport& airport, FrequencyKind kind);

// The ILS serving a runway end of an airport; null when it has none.
const Ils* FindIls(const RegionData& region, const char* airport, const char* runwayEnd);

// Where an airway point is: a VOR or an intersection of the region; false when neither.
bool FindAirwayPoint(const RegionData& region, const char* ident, GeoPoint* out);

// A point at a distance and true bearing from another, on a sphere of the earth's mean
// radius: the few kilometres of an airport's layout need no ellipsoid.
GeoPoint Destination(const GeoPoint& from, double trueBearing, double metres);

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerNauticalMile = 1852.0;

// Where an ILS's parts stand, from the runway end it serves.
struct IlsLayout {
  GeoPoint localizer;   // 1000 ft beyond the far end, on the centre line
  GeoPoint glideslope;  // 1000 ft past the threshold, 400 ft beside the centre line
  GeoPoint outerMarker, middleMarker, innerMarker;
  double approachTrueHeading = 0;
  int32_t elevationFt = 0;
};
bool LayOutIls(const RegionData& region, const Ils& ils, IlsLayout* out);

}  // namespace worlddesc
