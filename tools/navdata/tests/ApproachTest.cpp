// The generated nav-aid files as the program reads them, and the radios flown against them:
// an approach down the Oakland 28R ILS with the ADF on the Oakland locator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "navigation/MapProjection.h"
#include "navigation/tests/FakeNavEnvironment.h"
#include "tools/navdata/NavAidImages.h"

namespace {

using namespace worlddesc;

constexpr double kPi = 3.14159265358979323846;
constexpr double kWorldPerMetre = 256.0;
constexpr double kWorldPerFoot = 256.0 / 3.2808;

TEST(GeneratedNavAids, ReloadIdenticallyAndSortedByKey) {
  for (Region region : {Region::NorthAmerica, Region::Europe}) {
    navdata::NavAidImages images;
    ASSERT_TRUE(navdata::BuildNavAidImages(region, &images));
    NavAidDatabase db;
    ASSERT_TRUE(navdata::ParseNavAidImages(images, &db));
    const navdata::NavAidImages again = navdata::SerialiseNavAids(db);
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(again.files[kind], images.files[kind]) << kind;
    const RegionData& data = GetRegion(region);
    EXPECT_EQ(db.GetVorCount(), static_cast<int32_t>(data.vors.size()));
    EXPECT_EQ(db.GetIlsCount(), static_cast<int32_t>(data.ils.size()));
    EXPECT_EQ(db.GetAirportCount(), static_cast<int32_t>(data.airports.size()));
    EXPECT_EQ(db.GetAirwayCount(), static_cast<int32_t>(data.airways.size()));
    for (int32_t i = 1; i < db.GetVorCount(); ++i)
      EXPECT_LE(db.GetVors()[i - 1].key, db.GetVors()[i].key);
    for (int32_t i = 1; i < db.GetIlsCount(); ++i)
      EXPECT_LE(db.GetIls()[i - 1].key, db.GetIls()[i].key);
    for (int32_t i = 1; i < db.GetNdbCount(); ++i)
      EXPECT_LE(db.GetNdbs()[i - 1].key, db.GetNdbs()[i].key);
  }
  ResetMapProjection();
}

// Airports round trip through the projection to where the description puts them.
TEST(GeneratedNavAids, AirportsSitWhereTheDescriptionPutsThem) {
  navdata::NavAidImages images;
  ASSERT_TRUE(navdata::BuildNavAidImages(Region::Europe, &images));
  NavAidDatabase db;
  ASSERT_TRUE(navdata::ParseNavAidImages(images, &db));
  const AirportRecord& cdg = db.GetAirports()[0];
  EXPECT_STREQ(cdg.ident, "LFPG");
  EXPECT_EQ(uint16_t{cdg.elevation}, 392);  // packed: read by value
  double latitude = 0, longitude = 0;
  WorldToLatLong(&latitude, &longitude, cdg.x, cdg.z);
  EXPECT_NEAR(latitude, 49.0097, 1e-6);
  EXPECT_NEAR(longitude, -2.5479, 1e-6);
  ResetMapProjection();
}

class ApproachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRadios();
    navdata::NavAidImages images;
    ASSERT_TRUE(navdata::BuildNavAidImages(Region::NorthAmerica, &images));
    ASSERT_TRUE(navdata::ParseNavAidImages(images, &gNavAidDatabase));
    const RegionData& region = GetRegion(Region::NorthAmerica);
    const Airport* oak = FindAirport(region, "KOAK");
    ASSERT_TRUE(oak && FindRunwayEnd(*oak, "28R", &runway));
    navdata::ProjectPoint(runway.threshold, &thresholdX, &thresholdZ);
    int32_t fx, fz;
    navdata::ProjectPoint(runway.farEnd, &fx, &fz);
    const double len = std::hypot(double(fx) - thresholdX, double(fz) - thresholdZ);
    dirX = (fx - thresholdX) / len;
    dirZ = (fz - thresholdZ) / len;
    const Ndb* at = nullptr;
    for (const Ndb& n : region.ndbs) {
      if (std::strcmp(n.ident, "AT") == 0) at = &n;
    }
    ASSERT_NE(at, nullptr);
    navdata::ProjectPoint({at->latitude, at->longitude}, &ndbX, &ndbZ);
  }
  void TearDown() override {
    ResetRadios();
    ResetMapProjection();
  }

  // The aircraft on the extended centre line, metres before the threshold, on the path.
  void PlaceOnApproach(double metresOut, double feetAbovePath) {
    env.aircraft.x = thresholdX - static_cast<int32_t>(dirX * metresOut * kWorldPerMetre);
    env.aircraft.z = thresholdZ - static_cast<int32_t>(dirZ * metresOut * kWorldPerMetre);
    const TunedStation& ils = gNavRadios.GetStation(1);
    const double toGlideslope = std::hypot(double(env.aircraft.x) - ils.referenceX,
                                           double(env.aircraft.z) - ils.referenceZ);
    const double path = toGlideslope * std::tan(3.0 * kPi / 180.0);
    env.aircraft.y = static_cast<int32_t>(runway.elevationFt * kWorldPerFoot + path +
                                          feetAbovePath * kWorldPerFoot);
    env.aircraft.heading = static_cast<uint16_t>(std::atan2(dirX, dirZ) * 32768.0 / kPi);
  }

  FakeNavEnvironment env;
  RunwayEnd runway;
  int32_t thresholdX = 0, thresholdZ = 0, ndbX = 0, ndbZ = 0;
  double dirX = 0, dirZ = 1;
};

// From ten miles out to the threshold at 90 knots: the localizer centred, the glideslope
// centred on the path and off it above, the markers over their places, the DME counting
// down with the ground speed, the ADF on the locator.
TEST_F(ApproachTest, Nav1FliesTheIlsAndTheAdfPointsAtTheLocator) {
  RadioPanel& p = gRadioPanel;
  p.nav1Radio.SetActiveFrequency(11190);  // IAAZ, 111.90
  p.adfRadio.SetActiveFrequency(362);     // AT
  p.dmeIndicator.SetButton(radio_button::kDmeN1, 1);
  gNavRadios.RetuneNav1();
  gNavRadios.RetuneAdf();
  ASSERT_STREQ(gNavRadios.GetStation(1).ident, "IAAZ");
  ASSERT_STREQ(gNavRadios.GetAdfStation().ident, "AT");

  const double knots = 90.0;
  const double metresPerUpdate = knots * 1852.0 / 3600.0 * 3.0 / 18.2;
  double outerFrom = -1, outerTo = -1, middleFrom = -1, middleTo = -1;
  for (double out = 10 * 1852.0; out > 300.0; out -= metresPerUpdate) {
    PlaceOnApproach(out, 0.0);
    gNavRadios.Update();
    const double nmOut = out / 1852.0;
    ASSERT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 3) << nmOut;
    ASSERT_LE(std::abs(p.nav1Cdi.GetCdiDeflection()), 1) << nmOut;
    ASSERT_LE(std::abs(p.nav1Cdi.GetGlideslopeDeflection()), 2) << nmOut;
    ASSERT_EQ(p.nav1Cdi.IsGlideslopeValid(), 1);
    if (p.audioPanel.GetMarkerLamp(1)) {
      if (outerFrom < 0) outerFrom = nmOut;
      outerTo = nmOut;
    }
    if (p.audioPanel.GetMarkerLamp(2)) {
      if (middleFrom < 0) middleFrom = nmOut;
      middleTo = nmOut;
    }
    EXPECT_EQ(p.audioPanel.GetMarkerLamp(3), 0);
    // The DME once it has two samples: distance to the antenna, speed and time to go.
    if (nmOut < 9.5 && gNavRadios.GetDmeTenths(1) > 0) {
      const TunedStation& ils = gNavRadios.GetStation(1);
      const double toAntenna =
          std::hypot(double(env.aircraft.x) - ils.x, double(env.aircraft.z) - ils.z) / 256.0 /
          1852.0;
      EXPECT_NEAR(p.dmeIndicator.GetDmeDistance() / 10.0, toAntenna, 0.25) << nmOut;
      EXPECT_NEAR(p.dmeIndicator.GetDmeSpeed(), knots, 4) << nmOut;
      EXPECT_NEAR(p.dmeIndicator.GetDmeTime(), toAntenna / knots * 60.0, 1.5) << nmOut;
    }
    // The ADF needle: the locator's bearing off the nose.
    const double bearing =
        std::atan2(double(ndbX) - env.aircraft.x, double(ndbZ) - env.aircraft.z) * 180.0 / kPi;
    const double relative = std::remainder(bearing - env.aircraft.heading * 360.0 / 65536.0, 360.0);
    EXPECT_NEAR(std::remainder(p.rmiGauge.GetNeedle() - relative, 360.0), 0.0, 1.5) << nmOut;
  }
  // 300 ft above the path the needle shows it all the way in (a second pass, so that the
  // climbs do not disturb the DME's speed above).
  for (double out = 9 * 1852.0; out > 1000.0; out -= 1852.0) {
    PlaceOnApproach(out, 300.0);
    gNavRadios.Update();
    EXPECT_GE(p.nav1Cdi.GetGlideslopeDeflection(), 5) << out;
    PlaceOnApproach(out, -300.0);
    gNavRadios.Update();
    EXPECT_LE(p.nav1Cdi.GetGlideslopeDeflection(), -5) << out;
  }
  // The lamps light over the markers: outer 4.5 NM and middle 0.6 NM before the threshold.
  EXPECT_GT(outerFrom, 4.5);
  EXPECT_LT(outerTo, 4.5);
  EXPECT_LT(outerFrom - outerTo, 0.4);
  EXPECT_GT(middleFrom, 0.6);
  EXPECT_LT(middleTo, 0.6);
  // The autopilot's words: a localizer with glideslope, and the glideslope's own byte.
  const NavOutputs& o = gNavRadios.GetOutputs();
  EXPECT_EQ(o.nav1Bits & 0x19, 0x19);
  EXPECT_NE(o.ToFromAndDeviation(), 0);
  EXPECT_NE(o.GlideslopeOrNone(), -128);
}

}  // namespace
