/*
 * Turns flat world coordinates into latitude and longitude and back, and builds the position text
 * and the scenery edge wrap on that pair. The wrap goes to degrees, moves the position there and
 * converts it back, while the survey grid is worked out straight from the flat coordinates. One
 * shared state holds the central meridian, the area limits and the hemisphere letters. Set the
 * meridian and limits before converting or wrapping positions, since each call reads whatever
 * stands there.
 */
#include "navigation/MapProjection.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "platform/resources/Resources.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

// Both conversions scale the polar angle by this and use it as the power or root on the radius, so
// they undo each other only while they share it.
constexpr double kConeConstant = 0.63049996;
constexpr double kScaleRadius = 12452654.312;
// LatLongToWorld writes the same two offsets as 352.19 and 441.4926, so a change here must be made
// there too.
constexpr double kOffsetX = 90160.64;     // metres, 352.19 x 256
constexpr double kOffsetZ = 113022.1056;  // metres, 441.4926 x 256
constexpr double kPoleDistance = 7829278.0;
constexpr double kAxisLongitude = 89.5;
constexpr double kLatitudeFactor = 0.9932314;  // 1 - e^2 of the Clarke 1866 ellipsoid
constexpr double kDegToRad = 0.0174532925;
constexpr double kHalfPi = 1.570796327;

// Longitudes count positive west, so the west limit is the larger number.
constexpr double kInitialWest = 160.0;
constexpr double kInitialEast = 30.0;
constexpr double kInitialNorth = 70.0;
constexpr double kInitialSouth = 5.0;
// How far inside the opposite edge a wrapped position reappears, degrees.
constexpr double kWrapInset = 5.0;

struct ProjectionState {
  double centralMeridian = 0.0;
  double west = kInitialWest;
  double east = kInitialEast;
  double north = kInitialNorth;
  double south = kInitialSouth;
  char longitudeLetters[8] = "";
  char latitudeLetters[8] = "";
  bool lettersLoaded = false;
};

ProjectionState gProjection;

// Cuts toward zero and holds results beyond the 32-bit range at its ends, because casting such a
// double is undefined. The negated first test also catches NaN, which becomes INT32_MIN.
int32_t TruncateToWorld(double value) {
  if (!(value > -2147483648.0)) return INT32_MIN;
  if (!(value < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

void LoadHemisphereLetters() {
  if (gProjection.lettersLoaded) return;
  auto load = [](uint32_t id, char* out, const char* fallback) {
    std::string text = plat::LoadStringText(gApplication.resourceLibrary, id);
    // The letters are picked by index 0 or 1, so a text shorter than two characters cannot serve.
    if (text.size() < 2) text = fallback;
    std::snprintf(out, 8, "%s", text.c_str());
  };
  // Without a pack the letters stay readable; a pack always brings its own.
  load(IDS_HEMISPHERE_LONGITUDE, gProjection.longitudeLetters, "WE");
  load(IDS_HEMISPHERE_LATITUDE, gProjection.latitudeLetters, "NS");
  gProjection.lettersLoaded = true;
}

// One axis as degrees, minutes, seconds and hundredths with its hemisphere letter.
void FormatAngle(char* out, double value, char letter) {
  // Each part is cut, not rounded, so the seconds never show as 60. For 47.50390625 this leaves
  // 30.234375 minutes, then 14.0625 seconds, printed as 47, 30 and 14.06. The caller has already
  // moved the sign into the letter.
  const int degrees = static_cast<int>(value);
  const double minutes = (value - degrees) * 60.0;
  const double seconds = (minutes - std::trunc(minutes)) * 60.0;
  const int hundredths = static_cast<int>(seconds * 100.0) % 100;
  std::snprintf(out, kLatLongTextSize, "%3d\xB0%2d'%2d.%02d\"%c", degrees,
                static_cast<int>(minutes), static_cast<int>(seconds), hundredths, letter);
}

}  // namespace

void LatLongToWorld(int32_t* x, int32_t* z, double latitude, double longitude) {
  const double phi = latitude * kDegToRad;
  // The cone formula works on this flattened latitude, not the geographic one; WorldToLatLong
  // divides by the same factor at its end.
  const double phiPrime = std::atan(kLatitudeFactor * std::sin(phi) / std::cos(phi));
  const double a = (kHalfPi - phiPrime) / 2.0;
  // The logarithm and exponential raise the tangent to the cone constant; fabs keeps the
  // logarithm's argument from going negative.
  const double rho = kScaleRadius * std::exp(kConeConstant * std::log(std::fabs(std::tan(a))));
  // East of the axis the longitude is smaller, so the angle and x's sine term are positive: 79.5
  // with a central meridian of 0 gives 10 x 0.63049996, about 6.3 degrees.
  const double theta =
      (kAxisLongitude - (longitude - gProjection.centralMeridian)) * kConeConstant * kDegToRad;
  if (x) *x = TruncateToWorld((rho * std::sin(theta) / 256.0 - 352.19) * 65536.0);
  if (z)
    *z = TruncateToWorld(((kPoleDistance - rho * std::cos(theta)) / 256.0 - 441.4926) * 65536.0);
}

void WorldToLatLong(double* latitude, double* longitude, int32_t x, int32_t z) {
  // Back to metres from the cone's apex, with py growing southward.
  const double px = x / 256.0 + kOffsetX;
  const double py = kPoleDistance - (z / 256.0 + kOffsetZ);
  // atan2 and hypot: the quotient forms are 0/0 on the cone's axis.
  const double theta = std::atan2(px, py);
  const double rho = std::hypot(px, py);
  const double phiPrime =
      kHalfPi - 2.0 * std::atan(std::exp(std::log(rho / kScaleRadius) / kConeConstant));
  if (longitude) {
    *longitude = kAxisLongitude - (theta / kConeConstant) / kDegToRad + gProjection.centralMeridian;
  }
  if (latitude) {
    *latitude = std::atan(std::sin(phiPrime) / std::cos(phiPrime) / kLatitudeFactor) / kDegToRad;
  }
}

void FormatLatLong(char* latitudeText, char* longitudeText, int32_t x, int32_t z) {
  LoadHemisphereLetters();
  double latitude = 0.0;
  double longitude = 0.0;
  WorldToLatLong(&latitude, &longitude, x, z);
  int lonIndex = 0;
  // Index 0 stands for west or north and 1 for east or south, so -12.5 becomes 12.5 with index 1.
  if (longitude < 0) {
    lonIndex = 1;
    longitude = -longitude;
  }
  if (longitude > 180.0) longitude = 360.0 - longitude;
  int latIndex = 0;
  if (latitude < 0) {
    latIndex = 1;
    latitude = -latitude;
  }
  if (latitude > 90.0) {
    latitude = 180.0 - latitude;
    latIndex ^= 1;
  }
  if (latitudeText) FormatAngle(latitudeText, latitude, gProjection.latitudeLetters[latIndex]);
  if (longitudeText) {
    FormatAngle(longitudeText, longitude, gProjection.longitudeLetters[lonIndex]);
  }
}

// Shifts longitudes in both directions of conversion; world coordinates worked out earlier keep
// their numbers but then read as another longitude.
void SetCentralMeridian(double degrees) { gProjection.centralMeridian = degrees; }
double GetCentralMeridian() { return gProjection.centralMeridian; }

void SetSceneryAreaBounds(double west, double east, double north, double south) {
  // Each limit is judged alone, so one refused value does not hold back the others. NaN fails
  // these tests too.
  auto longitudeOk = [](double v) { return v > -360.0 && v <= 360.0; };
  auto latitudeOk = [](double v) { return v >= -90.0 && v <= 90.0; };
  if (longitudeOk(west)) gProjection.west = west;
  if (longitudeOk(east)) gProjection.east = east;
  if (latitudeOk(north)) gProjection.north = north;
  if (latitudeOk(south)) gProjection.south = south;
}

// The position itself is tested against the limits in latitude and longitude: edges taken
// at one reference latitude and longitude miss the area's curved borders (and the half-span
// references put the European edges forty degrees from the area). A wrapped position keeps
// its latitude or longitude and moves inside the opposite edge.
bool WrapToSceneryArea(int32_t* x, int32_t* z) {
  if (!x || !z) return false;
  double latitude = 0.0;
  double longitude = 0.0;
  WorldToLatLong(&latitude, &longitude, *x, *z);
  bool moved = false;
  // With the initial limits 161 becomes 35 and 29 becomes 155. Latitude is tested separately, so
  // crossing a corner moves both.
  if (longitude > gProjection.west) {
    longitude = gProjection.east + kWrapInset;
    moved = true;
  } else if (longitude < gProjection.east) {
    longitude = gProjection.west - kWrapInset;
    moved = true;
  }
  if (latitude < gProjection.south) {
    latitude = gProjection.north - kWrapInset;
    moved = true;
  } else if (latitude > gProjection.north) {
    latitude = gProjection.south + kWrapInset;
    moved = true;
  }
  if (!moved) return false;
  LatLongToWorld(x, z, latitude, longitude);
  if (gApplication.mainWindow) {
    plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, CMD_OUT_OF_SCENERY, 1);
  }
  return true;
}

void GridCellOfPosition(int32_t x, int32_t z, int16_t* cellX, int16_t* cellZ, uint32_t* offsetX,
                        uint32_t* offsetZ) {
  constexpr int64_t kCell = 1048576;
  // The added constants are nine and five whole cells, so position 0, 0 starts cell 9, 5. An x of
  // 150000000 gives 1491290 units, 10928474 after the shift, hence cell 10 and offset 442714.
  const int64_t gx = static_cast<int64_t>(x / 100.584) + 0x900000;
  const int64_t gz = static_cast<int64_t>(z / 100.584) + 0x500000;
  if (cellX) *cellX = static_cast<int16_t>(gx / kCell);
  if (cellZ) *cellZ = static_cast<int16_t>(gz / kCell);
  if (offsetX) *offsetX = static_cast<uint32_t>(gx % kCell);
  if (offsetZ) *offsetZ = static_cast<uint32_t>(gz % kCell);
}

void ResetMapProjection() { gProjection = ProjectionState(); }
