#include "tools/world/WorldDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace worlddesc {
namespace {

const Region kRegions[] = {Region::NorthAmerica, Region::Europe};

bool IsIlsChannel(int key) {
  // 108.10 to 111.95 MHz on odd tenths, in 50 kHz steps.
  return key >= 10810 && key <= 11195 && (key / 10) % 2 == 1 && key % 5 == 0;
}
bool IsVorChannel(int key) {
  if (key < 10800 || key > 11795 || key % 5 != 0) return false;
  return key >= 11200 || (key / 10) % 2 == 0;
}

// Everything the generators resolve by name must resolve, and every ident must fit the
// field the nav-aid files give it.
TEST(WorldDescription, EveryNameResolvesAndEveryIdentFits) {
  for (Region id : kRegions) {
    const RegionData& region = GetRegion(id);
    SCOPED_TRACE(region.name);
    EXPECT_GE(region.airports.size(), 12u);
    std::set<std::string> airports;
    for (const Airport& a : region.airports) {
      EXPECT_LE(std::strlen(a.ident), 4u);
      EXPECT_TRUE(airports.insert(a.ident).second) << a.ident;
      EXPECT_FALSE(a.runways.empty()) << a.ident;
      for (const Frequency& f : a.frequencies) {
        EXPECT_TRUE(f.kHz >= 118000 && f.kHz <= 136975) << a.ident << " " << f.kHz;
        // ATC speaks 118 to 135 MHz as one number each; 136 would take the clip of a word.
        EXPECT_LT(f.kHz, 136000) << a.ident << " " << f.kHz;
      }
    }
    for (const Vor& v : region.vors) {
      EXPECT_LE(std::strlen(v.ident), 3u);
      EXPECT_TRUE(IsVorChannel(v.frequencyKey)) << v.ident;
    }
    for (const Ndb& n : region.ndbs) {
      EXPECT_LE(std::strlen(n.ident), 5u);
      EXPECT_TRUE(n.kHz >= 190 && n.kHz <= 1750) << n.ident;
    }
    for (const Ils& ils : region.ils) {
      EXPECT_LE(std::strlen(ils.ident), 5u);
      EXPECT_TRUE(IsIlsChannel(ils.frequencyKey)) << ils.ident;
      IlsLayout layout;
      EXPECT_TRUE(LayOutIls(region, ils, &layout)) << ils.ident;
    }
    for (const Intersection& fix : region.intersections) EXPECT_LE(std::strlen(fix.ident), 5u);
    for (const Airway& airway : region.airways) {
      EXPECT_GE(airway.points.size(), 2u) << airway.designator;
      for (const char* point : airway.points) {
        GeoPoint where;
        EXPECT_TRUE(FindAirwayPoint(region, point, &where)) << airway.designator << " " << point;
      }
    }
    RunwayEnd start;
    EXPECT_TRUE(FindStartRunway(region, &start));
  }
}

// A runway end looks along its runway: the far end lies the runway's length ahead on the
// end's heading, and the opposite end looks back the other way.
TEST(WorldDescription, RunwayEndsFaceEachOther) {
  const Airport* sfo = FindAirport(GetRegion(Region::NorthAmerica), "KSFO");
  ASSERT_NE(sfo, nullptr);
  RunwayEnd west, east;
  ASSERT_TRUE(FindRunwayEnd(*sfo, "28R", &west));
  ASSERT_TRUE(FindRunwayEnd(*sfo, "10L", &east));
  EXPECT_NEAR(west.trueHeading, 297.9, 1e-9);
  EXPECT_NEAR(east.trueHeading, 117.9, 1e-9);
  EXPECT_NEAR(west.threshold.latitude, east.farEnd.latitude, 1e-9);
  EXPECT_NEAR(west.threshold.longitude, east.farEnd.longitude, 1e-9);
  // 11870 ft along a heading of 298 degrees: mostly west.
  const double dLat = (west.farEnd.latitude - west.threshold.latitude) * 111195.0;
  const double dLon = (west.farEnd.longitude - west.threshold.longitude) * 111195.0 *
                      std::cos(37.614 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(std::hypot(dLat, dLon), 11870 * kMetresPerFoot, 2.0);
  EXPECT_LT(dLon, 0);
  EXPECT_FALSE(FindRunwayEnd(*sfo, "27", &west));
}

TEST(WorldDescription, FrequenciesAndIlsByName) {
  const RegionData& region = GetRegion(Region::NorthAmerica);
  const Airport* oak = FindAirport(region, "KOAK");
  ASSERT_NE(oak, nullptr);
  EXPECT_EQ(FindFrequency(*oak, FrequencyKind::Tower), 118300);
  EXPECT_EQ(FindFrequency(*oak, FrequencyKind::Unicom), 0);
  const Ils* ils = FindIls(region, "KOAK", "28R");
  ASSERT_NE(ils, nullptr);
  EXPECT_STREQ(ils->ident, "IAAZ");
  EXPECT_EQ(FindIls(region, "KOAK", "10L"), nullptr);
  RunwayEnd start;
  ASSERT_TRUE(FindStartRunway(GetRegion(Region::Europe), &start));
  EXPECT_STREQ(start.airport->ident, "LFPN");
  EXPECT_EQ(start.elevationFt, 538);
}

}  // namespace
}  // namespace worlddesc
