/*
 * Turns a station position plus magnetic degrees, nautical miles and feet into a world position,
 * height and heading. Both public placement functions look up the correction at the station, form
 * a world bearing and leave the rest to PlaceFrom. Angles are 16-bit and wrap by unsigned
 * arithmetic.
 */
#include "dialogs/position/Placement.h"

#include <algorithm>
#include <cmath>

#include "atc/AirportData.h"
#include "navigation/chart/MagneticVariation.h"

namespace {

constexpr double kAngleUnitsPerDegree = 182.04;

uint16_t WorldCorrection(int32_t x, int32_t z) {
  int16_t variation = 0, convergence = 0;
  GetMagneticVariation(x, z, variation, convergence);
  return static_cast<uint16_t>(variation + convergence);
}

// The bearing is rounded to whole degrees for the offset, while the heading keeps its full 16-bit
// resolution.
PlacementTarget PlaceFrom(int32_t x, int32_t z, uint16_t worldBearing, int distanceNm,
                          int altitudeFeet, int headingDegrees, uint16_t correction) {
  double outX = 0, outZ = 0;
  atc::OffsetByHeading(x, z, AngleToDegrees(worldBearing),
                       static_cast<double>(distanceNm) * placement::kUnitsPerNauticalMile, &outX,
                       &outZ);
  PlacementTarget t;
  t.x = static_cast<int32_t>(outX);
  t.z = static_cast<int32_t>(outZ);
  t.altitude = FeetToAltitude(altitudeFeet);
  t.heading = static_cast<uint16_t>(DegreesToAngle(headingDegrees) + correction);
  return t;
}

}  // namespace

// 90 gives 16384, and 360 gives 65534 rather than 0.
uint16_t DegreesToAngle(int degrees) {
  return static_cast<uint16_t>(
      static_cast<int64_t>(std::trunc(degrees * kAngleUnitsPerDegree + 0.5)));
}

// Angles close to a full turn come back as 360, those near zero as 0.
int AngleToDegrees(uint16_t angle) {
  return static_cast<int>(std::trunc(angle / kAngleUnitsPerDegree + 0.5));
}

int32_t FeetToAltitude(int feet) { return static_cast<int32_t>(std::trunc(feet / 3.28 * 256.0)); }

int LimitField(int value, int low, int high) { return std::clamp(value, low, high); }

// Takes off one turn at most: 530 becomes 170, and negative input is returned unchanged.
int WrapDegrees(int degrees) {
  if (degrees == 0) return 360;
  if (degrees > 360) return degrees - 360;
  return degrees;
}

PlacementTarget PlaceOnRadial(int32_t stationX, int32_t stationZ, int radial, int distanceNm,
                              int altitudeFeet, int headingDegrees) {
  const uint16_t correction = WorldCorrection(stationX, stationZ);
  const uint16_t bearing = static_cast<uint16_t>(DegreesToAngle(radial) + correction);
  return PlaceFrom(stationX, stationZ, bearing, distanceNm, altitudeFeet, headingDegrees,
                   correction);
}

PlacementTarget PlaceOnApproach(int32_t startX, int32_t startZ, int course, int distanceNm,
                                int altitudeFeet, int headingDegrees) {
  const uint16_t correction = WorldCorrection(startX, startZ);
  // Adding 0x8000 is half a turn, so with no correction course 90 places the aircraft on bearing
  // 270.
  const uint16_t bearing = static_cast<uint16_t>(DegreesToAngle(course) + correction + 0x8000);
  return PlaceFrom(startX, startZ, bearing, distanceNm, altitudeFeet, headingDegrees, correction);
}
