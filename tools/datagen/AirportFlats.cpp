/*
 * Turns each airport of a region's description into a disc of level ground, in the description's
 * order. AirportFlats asks RadiusOf for the size, which measures great-circle distances from the
 * airport's reference point to its runway ends and keeps the largest.
 */
#include "tools/datagen/AirportFlats.h"

#include <algorithm>
#include <cmath>

#include "tools/world/WorldDescription.h"

namespace datagen {

namespace {

// An airport without runways (a heliport) still gets a pad of level ground.
constexpr double kSmallestFlat = 300.0;
constexpr double kEarthRadiusMetres = 6371008.8;  // the description's sphere

double Distance(const worlddesc::GeoPoint& a, const worlddesc::GeoPoint& b) {
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  const double lat1 = a.latitude * kRadians, lat2 = b.latitude * kRadians;
  const double dLat = lat2 - lat1, dLon = (b.longitude - a.longitude) * kRadians;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root a hair above 1 for points on opposite sides of the globe, where
  // asin would give NaN.
  return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

// From the reference point out to the farthest corner of any runway.
double RadiusOf(const worlddesc::Airport& airport) {
  const worlddesc::GeoPoint centre{airport.latitude, airport.longitude};
  double radius = kSmallestFlat;
  for (const worlddesc::Runway& r : airport.runways) {
    const worlddesc::GeoPoint middle{r.latitude, r.longitude};
    const double half = r.lengthFt * worlddesc::kMetresPerFoot / 2.0;
    const double side = r.widthFt * worlddesc::kMetresPerFoot / 2.0;
    for (double bearing : {r.trueHeading, r.trueHeading + 180.0}) {
      const worlddesc::GeoPoint end = worlddesc::Destination(middle, bearing, half);
      // Adding half the width to the end's distance can only overstate the corner's distance, so
      // the disc still holds it. A 10000 ft by 150 ft runway centred on the reference point gives
      // 1524 + 22.9, about 1547 m.
      radius = std::max(radius, Distance(centre, end) + side);
    }
  }
  return radius;
}

}  // namespace

std::vector<AirportFlat> AirportFlats(Region region) {
  const worlddesc::RegionData& data = worlddesc::GetRegion(
      region == Region::Europe ? worlddesc::Region::Europe : worlddesc::Region::NorthAmerica);
  std::vector<AirportFlat> flats;
  flats.reserve(data.airports.size());
  for (const worlddesc::Airport& a : data.airports) {
    // The disc borrows the ident's characters from the description and must not outlive them.
    flats.push_back(
        {a.ident, a.latitude, a.longitude, RadiusOf(a), static_cast<double>(a.elevationFt)});
  }
  return flats;
}

}  // namespace datagen
