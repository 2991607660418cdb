// The arithmetic of placing the aircraft relative to a radio station: on a VOR's radial at a
// distance, or out along the reciprocal of a localizer course. Degrees are magnetic; the
// variation and grid convergence at the station turn them into world angles.
#pragma once

#include <cstdint>

namespace placement {
constexpr int32_t kUnitsPerNauticalMile = 474112;  // 1852 metres of 1/256 metre
constexpr int kMaxRadial = 360;
constexpr int kMaxAltitudeFeet = 30000;
constexpr int kMaxEnrouteDistance = 130;
constexpr int kMaxApproachDistance = 28;
}  // namespace placement

struct PlacementTarget {
  int32_t x = 0;
  int32_t z = 0;
  int32_t altitude = 0;  // the flight model's height units
  uint16_t heading = 0;  // 16-bit world angle
};

// degrees x 182.04 + 0.5, truncated to 16 bits; and back, angle / 182.04 + 0.5 truncated.
uint16_t DegreesToAngle(int degrees);
int AngleToDegrees(uint16_t angle);
// truncate(feet / 3.28 x 256)
int32_t FeetToAltitude(int feet);
// A number field's value brought into [low, high].
int LimitField(int value, int low, int high);
// 0 becomes 360, above 360 less 360.
int WrapDegrees(int degrees);

// distance NM out on the magnetic radial of a station at (x, z), heading magnetic degrees.
PlacementTarget PlaceOnRadial(int32_t stationX, int32_t stationZ, int radial, int distanceNm,
                              int altitudeFeet, int headingDegrees);
// distance NM out from the start point against the magnetic course, heading magnetic degrees.
PlacementTarget PlaceOnApproach(int32_t startX, int32_t startZ, int course, int distanceNm,
                                int altitudeFeet, int headingDegrees);
