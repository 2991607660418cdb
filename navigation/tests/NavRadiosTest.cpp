#include "navigation/NavRadios.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/services/NavigationServices.h"
#include "navigation/tests/FakeNavEnvironment.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class Record>
std::vector<uint8_t> Image(const std::vector<Record>& records) {
  const int32_t count = static_cast<int32_t>(records.size());
  std::vector<uint8_t> out(4 + records.size() * sizeof(Record));
  std::memcpy(out.data(), &count, 4);
  if (count) std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(Record));
  return out;
}

class NavRadiosTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRadios(); }
  void TearDown() override { ResetRadios(); }

  void LoadVors(const std::vector<VorRecord>& vors) {
    const std::vector<uint8_t> image = Image(vors);
    ASSERT_TRUE(gNavAidDatabase.ParseVors(image.data(), image.size()));
  }
  void LoadIls(const std::vector<IlsRecord>& ils) {
    const std::vector<uint8_t> image = Image(ils);
    ASSERT_TRUE(gNavAidDatabase.ParseIls(image.data(), image.size()));
  }
  void LoadNdbs(const std::vector<NdbRecord>& ndbs) {
    const std::vector<uint8_t> image = Image(ndbs);
    ASSERT_TRUE(gNavAidDatabase.ParseNdbs(image.data(), image.size()));
  }
  // Puts the aircraft on a radial of the point at a distance.
  void PlaceOnRadial(int32_t x, int32_t z, double radialDegrees, double nm) {
    const double a = radialDegrees * kPi / 180.0;
    env.aircraft.x = x + static_cast<int32_t>(std::sin(a) * nm * kWorldPerNm);
    env.aircraft.z = z + static_cast<int32_t>(std::cos(a) * nm * kWorldPerNm);
  }
  void TuneNav1(int whole, int fraction) {
    gRadioPanel.nav1Radio.SetActiveWhole(static_cast<int16_t>(whole));
    gRadioPanel.nav1Radio.SetActiveFraction(static_cast<int16_t>(fraction));
    gNavRadios.RetuneNav1();
  }
  void SetObs1(int degrees) {
    gRadioPanel.nav1Cdi.SetCardHeading(static_cast<int16_t>(360 - degrees));
    gNavRadios.SyncObs();
  }

  FakeNavEnvironment env;
};

VorRecord Vor(const char* ident, int16_t key, uint16_t flags) {
  VorRecord r{};
  std::strncpy(r.ident, ident, sizeof r.ident);
  r.key = key;
  r.flags = flags;
  return r;
}

TEST(FixedAtan2, AxesOctantsAndAccuracy) {
  struct Case {
    int32_t a, b;
    uint16_t angle;
  } cases[] = {{0, 100, 0},        {100, 0, 16384},    {100, 100, 8192},
               {0, -100, 32768},   {-100, 0, 49152},   {-100, -100, 40960},
               {100, -100, 24576}, {-100, 100, 57344}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(nav::FixedAtan2(c.a, c.b), c.angle) << c.a << "," << c.b;
  for (double degrees = 0; degrees < 360; degrees += 7.3) {
    const double r = degrees * kPi / 180;
    const int32_t a = static_cast<int32_t>(std::sin(r) * 1e6);
    const int32_t b = static_cast<int32_t>(std::cos(r) * 1e6);
    const double got = nav::FixedAtan2(a, b) * 360.0 / 65536;
    EXPECT_NEAR(std::remainder(got - degrees, 360.0), 0.0, 0.02) << degrees;
  }
  uint16_t quadrant = 0;
  nav::FixedAtan2(-100, -100, &quadrant);
  EXPECT_EQ(quadrant, 8192);
}

TEST_F(NavRadiosTest, CourseDeviationFlagsAndScale) {
  struct Case {
    uint16_t bearing, course;
    bool localizer;
    int flag, deviation;
  } cases[] = {
      {0x8000, 0x8000, false, 2, 0},     // on the radial, FROM
      {0x8000, 0x0000, false, 1, 0},     // the reciprocal course, TO
      {0x8000, 0x4000, false, 0, -127},  // 90 degrees off: no flag, hard over
      {1820, 0, false, 2, -126},         // 10 degrees: full scale
      {static_cast<uint16_t>(-1820), 0, false, 2, 126},
      {1821, 0, false, 2, -127},
      {0x3C72, 0, false, 2, -127},  // 85 degrees still FROM
      {0x3C73, 0, false, 0, -127},
      {0x438E, 0, false, 1, -127},  // 95 degrees TO
      {455, 0, true, 3, -126},      // localizer: 2.5 degrees full scale
      {456, 0, true, 3, -127},
      {0x8000 + 455, 0, true, 3, 126},  // behind the localizer the sense reverses
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gNavRadios.CourseDeviation(c.bearing, c.course, c.localizer), c.flag) << c.bearing;
    EXPECT_EQ(gNavRadios.GetCurrentDeviation(), c.deviation) << c.bearing;
  }
}

TEST_F(NavRadiosTest, ServiceVolumeRange) {
  struct Case {
    uint16_t flags;
    double feet;
    int16_t elevation;
    int32_t range;
  } cases[] = {
      {station::kVorType | station::kLowAltitude, 500, 0, 25},
      {station::kVorType | station::kLowAltitude, 16500, 0, 45},
      {station::kVorType | station::kLowAltitude, 18500, 0, 0},
      {station::kVorType | station::kLowAltitude, 1500, 1000, 25},  // above the station
      {station::kVorType | station::kLowAltitude, 200, 1000, 10},   // below it: height 0
      {station::kVorType | station::kHighAltitude | station::kLowAltitude, 30000, 0, 225},
      {station::kVorType | station::kTerminal, 11000, 0, 27},
      {station::kVorType, 500, 0, 20},
      {station::kLocalizer, 40000, 0, 28},
  };
  for (const Case& c : cases) {
    env.SetAltitudeFeet(c.feet);
    TunedStation s;
    s.flags = c.flags;
    s.elevation = c.elevation;
    EXPECT_EQ(gNavRadios.VorRange(&s), c.range) << c.flags << " " << c.feet;
    EXPECT_EQ(s.range, c.range);
  }
}

// A VOR 30 NM south of the aircraft... the aircraft on the station's 180 radial.
TEST_F(NavRadiosTest, VorNeedleAndFlagFollowTheObs) {
  LoadVors({Vor("OSI", 11390, station::kVorType | station::kLowAltitude | station::kDme)});
  env.SetAltitudeFeet(6000);
  PlaceOnRadial(0, 0, 180, 30);
  TuneNav1(13, 90);
  ASSERT_EQ(gNavRadios.GetReceivingBits() & nav_bits::kNav1, nav_bits::kNav1);
  struct Case {
    int obs, flag, needle;
  } cases[] = {{180, 2, 0}, {0, 1, 0}, {90, 0, -20}, {185, 2, 10}, {175, 2, -10}};
  for (const Case& c : cases) {
    SetObs1(c.obs);
    gNavRadios.Update();
    EXPECT_EQ(gNavRadios.GetOutputs().nav1ToFrom, c.flag) << c.obs;
    EXPECT_NEAR(gRadioPanel.nav1Cdi.GetCdiDeflection(), c.needle, 1) << c.obs;
    EXPECT_EQ(gNavRadios.GetOutputs().nav1Bits, 0x03);
  }
  // Out of range: no signal.
  PlaceOnRadial(0, 0, 180, 60);
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 0);
  EXPECT_EQ(gRadioPanel.nav1Cdi.IsSignalValid(), 0);
}

TEST_F(NavRadiosTest, AReceiverWithoutAStationReportsNoKind) {
  LoadVors({Vor("OSI", 11390, station::kVorType | station::kDme)});
  TuneNav1(13, 90);
  gRadioPanel.nav2Radio.SetActiveFrequency(11000);
  gNavRadios.RetuneNav2();
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetOutputs().nav1Bits, 0x03);
  EXPECT_EQ(gNavRadios.GetOutputs().nav2Bits, 0);
  EXPECT_EQ(gNavRadios.GetOutputs().nav2ToFrom, 0);
}

TEST_F(NavRadiosTest, WithoutPowerNothingMoves) {
  LoadVors({Vor("OSI", 11390, station::kVorType | station::kLowAltitude)});
  PlaceOnRadial(0, 0, 180, 10);
  TuneNav1(13, 90);
  SetObs1(180);
  gNavRadios.Update();
  ASSERT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 2);
  SetObs1(170);
  env.avionics = false;
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 2);
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCdiDeflection(), 0);
  env.avionics = true;
  env.paused = true;
  gNavRadios.Update();
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCdiDeflection(), 0);
}

IlsRecord Localizer(uint16_t flags, int16_t elevationFt) {
  IlsRecord r{};
  std::strncpy(r.ident, "IABC", sizeof r.ident);
  r.key = 11030;
  r.flags = flags;
  r.elevation = elevationFt;
  // Antenna at the origin, the approach from the south flying north (course 0); the
  // glideslope point 2 NM south of the antenna.
  r.referenceZ = static_cast<int32_t>(-2 * kWorldPerNm);
  r.glideslopeAngle = static_cast<int16_t>(3 * 182.04 + 0.5);
  return r;
}

// The DME takes a sample every twelfth update; speed from the change, time to go from both.
// A localizer with DME serves: its 28 NM reach holds at any height, so slant and ground
// range agree at sea level.
TEST_F(NavRadiosTest, DmeDistanceSpeedAndTime) {
  LoadIls({Localizer(station::kLocalizer | station::kDme, 0)});
  gRadioPanel.dmeIndicator.SetButton(radio_button::kDmeN1, 1);
  env.SetAltitudeFeet(0);
  TuneNav1(10, 30);
  struct Case {
    double fromNm, toNm;  // between two samples
    int rateExponent;
    int tenths, knots, minutes;
  } cases[] = {
      {5.0 + 20.0 / 1800, 5.0, 0, 50, 20, 15},
      {0.5 + 300.0 / 1800, 0.5, 0, 5, 300, 0},
      {20.0 + 10.0 / 1800, 20.0, 0, 200, 10, 99},  // more than 99 minutes shows 99
      {5.0, 5.0, 0, 50, 0, 99},                    // standing still: no time to go
      {5.0 + 80.0 / 1800, 5.0, 2, 50, 20, 15},     // four times the rate covers four times the way
  };
  for (const Case& c : cases) {
    env.rateExponent = c.rateExponent;
    PlaceOnRadial(0, 0, 180, c.fromNm + 0.001);
    for (int i = 0; i < 12; ++i) gNavRadios.Update();
    PlaceOnRadial(0, 0, 180, c.toNm + 0.001);
    for (int i = 0; i < 12; ++i) gNavRadios.Update();
    EXPECT_EQ(gRadioPanel.dmeIndicator.GetDmeDistance(), c.tenths) << c.toNm;
    EXPECT_NEAR(gRadioPanel.dmeIndicator.GetDmeSpeed(), c.knots, 1) << c.toNm;
    EXPECT_EQ(gRadioPanel.dmeIndicator.GetDmeTime(), c.minutes) << c.toNm;
    // Leaving range forgets the sample, so that the next pass starts afresh.
    PlaceOnRadial(0, 0, 180, 400);
    gNavRadios.Update();
    EXPECT_EQ(gNavRadios.GetPreviousDme(1), -1.0);
  }
}

TEST_F(NavRadiosTest, LocalizerWithoutGlideslope) {
  LoadIls({Localizer(station::kLocalizer, 0)});
  env.SetAltitudeFeet(2000);
  PlaceOnRadial(0, 0, 180, 20);
  TuneNav1(10, 30);
  gRadioPanel.nav1Cdi.SetGlideslopeValid(1);
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetStation(1).range, 28);
  EXPECT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 3);
  EXPECT_EQ(gNavRadios.GetOutputs().nav1Bits & 0x18, 0x08);
  EXPECT_EQ(gRadioPanel.nav1Cdi.IsGlideslopeValid(), 0);
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCdiDeflection(), 0);
}

// On a 3-degree path above an ILS whose field lies 5000 ft up the glideslope reads centred:
// the angle is measured from the installation's elevation, not from sea level.
TEST_F(NavRadiosTest, GlideslopeMeasuresFromTheFieldElevation) {
  LoadIls({Localizer(station::kIls, 5000)});
  TuneNav1(10, 30);
  PlaceOnRadial(0, static_cast<int32_t>(-2 * kWorldPerNm), 180, 4);  // 4 NM from the GS point
  const double pathFt = 4 * kWorldPerNm * std::tan(3 * kPi / 180) * 3.2808 / 256;
  struct Case {
    double aboveFieldFt;
    int needleSign;
  } cases[] = {{pathFt, 0}, {pathFt + 300, 1}, {pathFt - 300, -1}, {-100, -1}};
  for (const Case& c : cases) {
    env.SetAltitudeFeet(5000 + c.aboveFieldFt);
    gNavRadios.Update();
    const int needle = gRadioPanel.nav1Cdi.GetGlideslopeDeflection();
    EXPECT_EQ(gRadioPanel.nav1Cdi.IsGlideslopeValid(), 1);
    if (c.needleSign == 0) {
      EXPECT_NEAR(needle, 0, 1) << c.aboveFieldFt;
    } else {
      EXPECT_EQ(needle > 0 ? 1 : -1, c.needleSign) << c.aboveFieldFt;
      EXPECT_GE(std::abs(needle), 5) << c.aboveFieldFt;
    }
  }
  EXPECT_EQ(gNavRadios.GetOutputs().nav1Bits & 0x18, 0x18);
}

TEST_F(NavRadiosTest, AdfPointsAtItsNdbWithinRange) {
  NdbRecord ndb{};
  std::strncpy(ndb.ident, "AT", sizeof ndb.ident);
  ndb.key = 362;
  LoadNdbs({ndb});
  gRadioPanel.adfRadio.SetActiveFrequency(362);
  gNavRadios.adfIdentSwitch = 1;
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioAdf, 1);
  gNavRadios.RetuneAdf();
  struct Case {
    double radial, nm;
    uint16_t heading;
    int needle;
    const char* ident;
  } cases[] = {
      {180, 20, 0, 0, "AT"},      // the NDB straight ahead
      {270, 20, 0, 90, "AT"},     // west of it heading north: off the right wing
      {0, 20, 0x4000, 90, "AT"},  // north of it heading east: off the right wing
      {90, 20, 0, 270, "AT"},    {180, 80, 0, 90, ""},  // beyond 75 NM: parked, silent
  };
  for (const Case& c : cases) {
    PlaceOnRadial(0, 0, c.radial, c.nm);
    env.aircraft.heading = c.heading;
    gNavRadios.Update();
    EXPECT_NEAR(gRadioPanel.rmiGauge.GetNeedle(), c.needle, 1) << c.radial;
    EXPECT_STREQ(env.GetIdentText(IdentChannel::Adf), c.ident);
  }
  // The two-needle RMI shows the ADF on each needle not switched to a VOR.
  env.type = 3;
  PlaceOnRadial(0, 0, 270, 20);
  env.aircraft.heading = 0;
  gRadioPanel.rmiGauge.SetButton(radio_button::kRmiNeedle1Vor, 1);
  gNavRadios.Update();
  EXPECT_NEAR(gRadioPanel.rmiGauge.GetNeedle2(), 90, 1);
  gRadioPanel.rmiGauge.SetNeedle(45);
  gRadioPanel.rmiGauge.SetButton(radio_button::kRmiNeedle1Vor, 0);
  PlaceOnRadial(0, 0, 180, 20);
  gNavRadios.Update();
  EXPECT_NEAR(gRadioPanel.rmiGauge.GetNeedle(), 0, 1);
  EXPECT_NEAR(gRadioPanel.rmiGauge.GetNeedle2(), 0, 1);
}

TEST_F(NavRadiosTest, RetuneCycleVisitsEachRadio) {
  LoadVors({Vor("OSI", 11390, station::kVorType)});
  gRadioPanel.nav1Radio.SetActiveFrequency(11390);
  gRadioPanel.nav2Radio.SetActiveFrequency(11390);
  for (int i = 0; i < 8; ++i) gNavRadios.RetuneStep();
  EXPECT_EQ(gNavRadios.GetReceivingBits(), 0);
  gNavRadios.RetuneStep();
  EXPECT_EQ(gNavRadios.GetReceivingBits(), nav_bits::kNav1);
  for (int i = 0; i < 10; ++i) gNavRadios.RetuneStep();
  EXPECT_EQ(gNavRadios.GetReceivingBits(), nav_bits::kNav1 | nav_bits::kNav2);
  gRadioPanel.nav1Radio.SetActiveFrequency(11000);
  for (int i = 0; i < 10 + 9; ++i) gNavRadios.RetuneStep();  // 29 ends the round, 9 again
  EXPECT_EQ(gNavRadios.GetReceivingBits(), nav_bits::kNav2);
}

}  // namespace

namespace {

// HOLD keeps the DME on the station NAV1 had while NAV1 tunes elsewhere.
TEST_F(NavRadiosTest, DmeHoldKeepsTheStationWhenNav1Retunes) {
  VorRecord osi = Vor("OSI", 11390, station::kVorType | station::kHighAltitude | station::kDme);
  VorRecord sfo = Vor("SFO", 11580, station::kVorType | station::kHighAltitude | station::kDme);
  sfo.z = static_cast<int32_t>(30 * kWorldPerNm);
  LoadVors({osi, sfo});
  env.SetAltitudeFeet(0);
  PlaceOnRadial(0, 0, 180, 8.001);
  TuneNav1(13, 90);
  SetObs1(180);
  RadioGauge& dme = gRadioPanel.dmeIndicator;
  dme.SetButton(radio_button::kDmeN1, 1);
  for (int i = 0; i < 12; ++i) gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetDmeSource(), 1);
  EXPECT_EQ(dme.GetDmeDistance(), 80);
  dme.SetButton(radio_button::kDmeN1, 0);
  dme.SetButton(radio_button::kDmeHold, 1);
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetHoldLatch(), 1);
  TuneNav1(15, 80);  // NAV1 moves to SFO, 38 NM away
  ASSERT_STREQ(gNavRadios.GetStation(1).ident, "SFO");
  PlaceOnRadial(0, 0, 180, 6.001);
  for (int i = 0; i < 12; ++i) gNavRadios.Update();
  EXPECT_STREQ(gNavRadios.GetStation(3).ident, "OSI");
  EXPECT_EQ(dme.GetDmeDistance(), 60);
}

// A NAV head in bearing mode shows the course while its receiver has a signal, else dashes.
TEST_F(NavRadiosTest, BearingModeReadout) {
  LoadVors({Vor("OSI", 11390, station::kVorType | station::kLowAltitude)});
  env.SetAltitudeFeet(3000);
  PlaceOnRadial(0, 0, 200, 10);
  TuneNav1(13, 90);
  SetObs1(200);
  gRadioPanel.nav1Radio.SetBearingShown(1);
  gNavRadios.Update();
  EXPECT_EQ(gRadioPanel.nav1Radio.GetBearingReadout(), 200);
  PlaceOnRadial(0, 0, 200, 90);
  gNavRadios.Update();
  EXPECT_EQ(gRadioPanel.nav1Radio.GetBearingReadout(), -1);
}

class ActivePlan : public svc::NavigationService {
 public:
  bool HasFlightPlan() override { return true; }
  bool IsFlightPlanActive() override { return true; }
};

// With a plan active and the GPS/NAV selector on GPS, NAV1's needle follows the GPS course.
TEST_F(NavRadiosTest, GpsDrivesTheCourseNeedle) {
  ActivePlan plan;
  svc::ServiceSlot<svc::NavigationService>::Set(&plan);
  gRadioPanel.gpsNavSwitch.SetButton(1, 1);
  SetObs1(90);
  gGpsReferenceRadial = static_cast<uint16_t>(95 * 182.04);  // 5 degrees off the course
  gNavRadios.Update();
  EXPECT_EQ(gNavRadios.GetOutputs().nav1ToFrom, 2);
  EXPECT_EQ(gNavRadios.GetOutputs().nav1Bits & 0x02, 0x02);
  EXPECT_EQ(gRadioPanel.nav1Cdi.GetCdiDeflection(), -10);
  gRadioPanel.gpsNavSwitch.SetButton(1, 0);
  svc::ServiceSlot<svc::NavigationService>::Set(nullptr);
  gGpsReferenceRadial = 0;
}

}  // namespace
