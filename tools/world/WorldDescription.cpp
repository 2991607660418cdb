/*
 * Finds records in a region's tables by ident and works out where runway ends and ILS parts lie.
 * The searches scan linearly and return pointers into the caller's data, so a result lasts only as
 * long as that region and its vectors stay unchanged. FindRunwayEnd turns a runway's centre,
 * heading and length into two end points through Destination, and LayOutIls builds on those.
 * Functions that fill an out parameter write it only on success.
 */
#include "tools/world/WorldDescription.h"

#include <cmath>
#include <cstring>

namespace worlddesc {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusMetres = 6371008.8;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Adding 180 and wrapping turns 117.9 into 297.9, and 297.9 into 477.9 and then 117.9. Headings
// from 0 up stay in 0 to 360.
double Reciprocal(double heading) { return std::fmod(heading + 180.0, 360.0); }

template <class T>
const T* FindByIdent(const std::vector<T>& items, const char* ident) {
  if (!ident) return nullptr;
  for (const T& item : items) {
    if (std::strcmp(item.ident, ident) == 0) return &item;
  }
  return nullptr;
}

}  // namespace

const Airport* FindAirport(const RegionData& region, const char* ident) {
  return FindByIdent(region.airports, ident);
}
const Vor* FindVor(const RegionData& region, const char* ident) {
  return FindByIdent(region.vors, ident);
}
const Intersection* FindIntersection(const RegionData& region, const char* ident) {
  return FindByIdent(region.intersections, ident);
}

// Solves the great-circle triangle with the distance as an angle: 1852 m is about 0.01666 degrees
// of arc. The longitude is not wrapped, so a step over the 180th meridian yields a value beyond
// 180.
GeoPoint Destination(const GeoPoint& from, double trueBearing, double metres) {
  const double d = metres / kEarthRadiusMetres;
  const double lat1 = Radians(from.latitude);
  const double bearing = Radians(trueBearing);
  const double lat2 =
      std::asin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearing));
  // The two-argument arctangent keeps the sign, so bearings to the west give a negative
  // difference.
  const double dLon = std::atan2(std::sin(bearing) * std::sin(d) * std::cos(lat1),
                                 std::cos(d) - std::sin(lat1) * std::sin(lat2));
  return {Degrees(lat2), from.longitude + Degrees(dLon)};
}

bool FindRunwayEnd(const Airport& airport, const char* endIdent, RunwayEnd* out) {
  if (!endIdent || !out) return false;
  for (const Runway& runway : airport.runways) {
    const bool low = std::strcmp(runway.ident, endIdent) == 0;
    const bool high = std::strcmp(runway.oppositeIdent, endIdent) == 0;
    if (!low && !high) continue;
    RunwayEnd end;
    end.airport = &airport;
    end.runway = &runway;
    end.ident = low ? runway.ident : runway.oppositeIdent;
    // The table holds only the low end's heading, so the opposite end takes its reciprocal.
    end.trueHeading = low ? runway.trueHeading : Reciprocal(runway.trueHeading);
    end.lengthFt = runway.lengthFt;
    end.elevationFt = airport.elevationFt;
    const GeoPoint centre{runway.latitude, runway.longitude};
    // Half the length reaches from the centre to either end: 11870 ft gives 1808.988 m. The
    // threshold lies behind the centre as the end is flown, hence the reciprocal heading below.
    const double half = runway.lengthFt * kMetresPerFoot / 2.0;
    end.threshold = Destination(centre, Reciprocal(end.trueHeading), half);
    end.farEnd = Destination(centre, end.trueHeading, half);
    *out = end;
    return true;
  }
  return false;
}

bool FindStartRunway(const RegionData& region, RunwayEnd* out) {
  const Airport* airport = FindAirport(region, region.start.airport);
  return airport && FindRunwayEnd(*airport, region.start.runwayEnd, out);
}

int32_t FindFrequency(const Airport& airport, FrequencyKind kind) {
  for (const Frequency& f : airport.frequencies) {
    if (f.kind == kind) return f.kHz;
  }
  return 0;
}

const Ils* FindIls(const RegionData& region, const char* airport, const char* runwayEnd) {
  if (!airport || !runwayEnd) return nullptr;
  for (const Ils& ils : region.ils) {
    // Both names must match, since an end such as "28R" can exist at several airports.
    if (std::strcmp(ils.airport, airport) == 0 && std::strcmp(ils.runwayEnd, runwayEnd) == 0) {
      return &ils;
    }
  }
  return nullptr;
}

bool FindAirwayPoint(const RegionData& region, const char* ident, GeoPoint* out) {
  // VORs are searched first, so a VOR hides an intersection with the same ident.
  if (const Vor* vor = FindVor(region, ident)) {
    *out = {vor->latitude, vor->longitude};
    return true;
  }
  if (const Intersection* fix = FindIntersection(region, ident)) {
    *out = {fix->latitude, fix->longitude};
    return true;
  }
  return false;
}

bool LayOutIls(const RegionData& region, const Ils& ils, IlsLayout* out) {
  const Airport* airport = FindAirport(region, ils.airport);
  RunwayEnd end;
  if (!airport || !FindRunwayEnd(*airport, ils.runwayEnd, &end)) return false;
  IlsLayout layout;
  const double outward = Reciprocal(end.trueHeading);
  layout.approachTrueHeading = end.trueHeading;
  layout.elevationFt = end.elevationFt;
  layout.localizer = Destination(end.farEnd, end.trueHeading, 1000.0 * kMetresPerFoot);
  const GeoPoint touchdown = Destination(end.threshold, end.trueHeading, 1000.0 * kMetresPerFoot);
  // Adding 90 degrees puts the antenna to the right of the landing direction: a heading of 297.9
  // gives 27.9 after the wrap.
  layout.glideslope =
      Destination(touchdown, std::fmod(end.trueHeading + 90.0, 360.0), 400.0 * kMetresPerFoot);
  // A marker that is absent stays at latitude 0, longitude 0, so callers must tell by the distance
  // in the Ils whether it exists.
  auto marker = [&](double nm) {
    return nm > 0 ? Destination(end.threshold, outward, nm * kMetresPerNauticalMile) : GeoPoint{};
  };
  layout.outerMarker = marker(ils.outerMarkerNm);
  layout.middleMarker = marker(ils.middleMarkerNm);
  layout.innerMarker = marker(ils.innerMarkerNm);
  *out = layout;
  return true;
}

}  // namespace worlddesc
