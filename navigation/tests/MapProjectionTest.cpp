#include "navigation/MapProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class MapProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMapProjection(); }
  void TearDown() override { ResetMapProjection(); }
};

struct RoundTripCase {
  double centralMeridian;
  double latitude;
  double longitude;  // west positive
};

// Both regions, their corners and a point on the cone's axis: back to the same place within
// the 1/256-metre grid (about 4e-8 degrees).
TEST_F(MapProjectionTest, RoundTripReturnsThePosition) {
  const RoundTripCase cases[] = {
      {0, 37.6189, 122.3750}, {0, 36.5, 121.0},   {0, 38.5, 123.3},        {0, 69.0, 159.0},
      {0, 6.0, 31.0},         {0, 45.0, 89.5},    {-90, 49.0097, -2.5479}, {-90, 48.5961, -2.3325},
      {-90, 60.0, 29.0},      {-90, 35.0, -39.0},
  };
  for (const RoundTripCase& c : cases) {
    SetCentralMeridian(c.centralMeridian);
    int32_t x = 0, z = 0;
    LatLongToWorld(&x, &z, c.latitude, c.longitude);
    double latitude = 0, longitude = 0;
    WorldToLatLong(&latitude, &longitude, x, z);
    EXPECT_NEAR(latitude, c.latitude, 2e-7) << c.latitude << " " << c.longitude;
    EXPECT_NEAR(longitude, c.longitude, 2e-7) << c.latitude << " " << c.longitude;
  }
  // Either output may be left out.
  LatLongToWorld(nullptr, nullptr, 40, 100);
  WorldToLatLong(nullptr, nullptr, 0, 0);
}

TEST_F(MapProjectionTest, TheConesAxisHasOneX) {
  for (double latitude : {10.0, 37.5, 65.0}) {
    int32_t x = 0;
    LatLongToWorld(&x, nullptr, latitude, 89.5);
    EXPECT_EQ(x, static_cast<int32_t>(-352.19 * 65536));
  }
  // The inverse on the axis itself, where X is 0 and a quotient form would divide 0 by 0.
  double latitude = 0, longitude = 0;
  WorldToLatLong(&latitude, &longitude, static_cast<int32_t>(-90160.64 * 256), 1000000);
  EXPECT_NEAR(longitude, 89.5, 1e-6);
  EXPECT_TRUE(std::isfinite(latitude));
}

// The letters come from the language pack; without one the English letters stand in.
TEST_F(MapProjectionTest, FormatLatLongText) {
  struct Case {
    double centralMeridian, latitude, longitude;
    const char* latitudeText;
    const char* longitudeText;
  };
  const Case cases[] = {
      {0, 40.5, 122.25,
       " 40\xB0"
       "30' 0.00\"N",
       "122\xB0"
       "15' 0.00\"W"},
      {0, 37.0 + 37.0 / 60 + 8.25 / 3600, 122.0 + 22.0 / 60 + 30.5 / 3600,
       " 37\xB0"
       "37' 8.25\"N",
       "122\xB0"
       "22'30.50\"W"},
      {-90, 48.75, -2.5,
       " 48\xB0"
       "45' 0.00\"N",
       "  2\xB0"
       "30' 0.00\"E"},
      {0, -10.25, 80.0,
       " 10\xB0"
       "15' 0.00\"S",
       " 80\xB0"
       " 0' 0.00\"W"},
  };
  for (const Case& c : cases) {
    SetCentralMeridian(c.centralMeridian);
    int32_t x = 0, z = 0;
    // A hair past the value, so that truncation to the grid cannot fall below it.
    const double lat = c.latitude + (c.latitude < 0 ? -1e-6 : 1e-6);
    const double lon = c.longitude + (c.longitude < 0 ? -1e-6 : 1e-6);
    LatLongToWorld(&x, &z, lat, lon);
    char latitudeText[kLatLongTextSize];
    char longitudeText[kLatLongTextSize];
    FormatLatLong(latitudeText, longitudeText, x, z);
    EXPECT_STREQ(latitudeText, c.latitudeText);
    EXPECT_STREQ(longitudeText, c.longitudeText);
  }
}

struct WrapCase {
  double latitude, longitude;     // where the aircraft is
  double wrappedLat, wrappedLon;  // where it reappears; NaN: it stays
};

// In Europe (30 W to 40 E, 5 to 70 N) a position past an edge reappears five degrees inside
// the opposite edge, keeping its other coordinate.
TEST_F(MapProjectionTest, WrapMovesAcrossTheEuropeanArea) {
  SetCentralMeridian(-90);
  SetSceneryAreaBounds(30, -40, 91, 91);
  const double stays = std::nan("");
  const WrapCase cases[] = {
      {48.0, -40.2, 48.0, 25.0},  // past the east limit: 25 W
      {48.0, 30.3, 48.0, -35.0},  // past the west limit: 35 E
      {70.4, 2.0, 10.0, 2.0},     // past the north limit
      {4.5, 2.0, 65.0, 2.0},      // past the south limit
      {48.0, -2.5, stays, stays}, {48.0, -39.5, stays, stays},
  };
  for (const WrapCase& c : cases) {
    int32_t x = 0, z = 0;
    LatLongToWorld(&x, &z, c.latitude, c.longitude);
    const int32_t x0 = x, z0 = z;
    const bool moved = WrapToSceneryArea(&x, &z);
    EXPECT_EQ(moved, !std::isnan(c.wrappedLat)) << c.latitude << " " << c.longitude;
    if (!moved) {
      EXPECT_EQ(x, x0);
      EXPECT_EQ(z, z0);
      continue;
    }
    double latitude = 0, longitude = 0;
    WorldToLatLong(&latitude, &longitude, x, z);
    EXPECT_NEAR(latitude, c.wrappedLat, 1e-6);
    EXPECT_NEAR(longitude, c.wrappedLon, 1e-6);
    // Once inside, the next tick leaves it alone: one notice per crossing.
    EXPECT_FALSE(WrapToSceneryArea(&x, &z));
  }
}

TEST_F(MapProjectionTest, BoundsOutsideTheirRangesChangeNothing) {
  SetSceneryAreaBounds(361, 361, 91, 91);
  SetSceneryAreaBounds(-360, -400, -91, 95);
  int32_t x = 0, z = 0;
  LatLongToWorld(&x, &z, 40.0, 155.0);  // inside the initial 160 W to 30 W, 5 to 70 N
  EXPECT_FALSE(WrapToSceneryArea(&x, &z));
  LatLongToWorld(&x, &z, 40.0, 161.0);
  EXPECT_TRUE(WrapToSceneryArea(&x, &z));
  SetSceneryAreaBounds(170, 361, 91, 91);  // the west limit alone moves
  LatLongToWorld(&x, &z, 40.0, 165.0);
  EXPECT_FALSE(WrapToSceneryArea(&x, &z));
}

TEST_F(MapProjectionTest, GridCells) {
  struct Case {
    int32_t coordinate;
    int16_t cellX, cellZ;
    uint32_t offsetX, offsetZ;
  };
  const Case cases[] = {
      {0, 9, 5, 0, 0},
      {-202, 8, 4, 1048574, 1048574},  // trunc(-202 / 100.584) = -2
      {static_cast<int32_t>(100.584 * 1048576) + 200, 10, 6, 1, 1},
  };
  for (const Case& c : cases) {
    int16_t cx = 0, cz = 0;
    uint32_t ox = 0, oz = 0;
    GridCellOfPosition(c.coordinate, c.coordinate, &cx, &cz, &ox, &oz);
    EXPECT_EQ(cx, c.cellX);
    EXPECT_EQ(cz, c.cellZ);
    EXPECT_EQ(ox, c.offsetX);
    EXPECT_EQ(oz, c.offsetZ);
  }
}

}  // namespace
