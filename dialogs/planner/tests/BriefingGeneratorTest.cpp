/*
 * Drives the briefing generator with fixed seeds, or with a stub draw function, and checks the
 * weather it writes into a plan request. Most tests build a route and a request, seed the shared
 * random source and call Generate; the narrower ones call SetConditions first and then a single
 * cloud or wind step on a bare PlanWeather. As the draws are random, ranges are asserted over
 * hundreds of seeds and exact values only where the draw cannot matter. The last tests cover
 * turning finished weather into text lines.
 */
#include "dialogs/planner/BriefingGenerator.h"

#include <gtest/gtest.h>

#include <cstring>

#include "navigation/PlanWeather.h"
#include "platform/kernel/System.h"
#include "ui/TextPlaces.h"
#include "world/weather/Weather.h"

namespace planner {
namespace {

constexpr int kKing = 3;
constexpr int k172R = 5;
constexpr int32_t kMile = static_cast<int32_t>(kWorldUnitsPerNauticalMile);

struct Route {
  BriefingPlace departure, destination;
  double miles = 0;
};

// Due east of the departure by the given miles.
Route EastRoute(double miles, int32_t departureElevation, int32_t destinationElevation) {
  Route r;
  r.departure = {0, 0, departureElevation};
  // The product has to fit int32_t, since converting a double outside that range is undefined; the
  // routes here are a few hundred miles at most.
  r.destination = {static_cast<int32_t>(miles * kMile), 0, destinationElevation};
  r.miles = miles;
  return r;
}

PlanRequest Request(bool ifr, int type, int32_t altitude, double miles) {
  PlanRequest request;
  request.ifr = ifr ? 1 : 0;
  request.aircraftType = static_cast<int16_t>(type);
  request.cruiseAltitude = altitude;
  request.departureRadius = request.destinationRadius = DefaultRadius(miles);
  return request;
}

// The upper bound is a third of the route and the lower bound is 50, which wins when they cross:
// 300 miles gives 100, but 120 miles gives 50 rather than 40.
TEST(BriefingRadiusTest, DefaultsAndTypedValuesStayInBounds) {
  EXPECT_EQ(DefaultRadius(300), 100);
  EXPECT_EQ(ClampRadius(150, 300), 100);
  EXPECT_EQ(ClampRadius(20, 300), 50);
  EXPECT_EQ(ClampRadius(75, 300), 75);
  EXPECT_EQ(DefaultRadius(120), 50);
  // Below 150 nm the radius is 50, more than a third of the route.
  EXPECT_EQ(ClampRadius(40, 90), 50);
  // The value must be clamped before it is narrowed: 4000000000 wrapped to 32 bits is negative and
  // would come out as 50 instead of 100.
  EXPECT_EQ(ClampRadius(4000000000LL, 300), 100);
}

TEST(BriefingGeneratorTest, SeededRunsRepeat) {
  const Route route = EastRoute(250, 100, 2000);
  PlanEnviron first;
  for (int run = 0; run < 2; ++run) {
    // Seeding inside the loop restarts the sequence, so both runs see the same draws. The byte
    // comparison below also covers fields that no other test reads.
    plat::SeedRandom(77);
    PlanRequest request = Request(false, k172R, 7500, route.miles);
    BriefingGenerator().Generate(request, route.departure, route.destination, 2000, route.miles,
                                 false);
    if (run == 0)
      first = request.environ;
    else
      EXPECT_EQ(std::memcmp(&first, &request.environ, sizeof first), 0);
  }
}

TEST(BriefingGeneratorTest, VfrLayersStayClearOfTheGround) {
  const Route route = EastRoute(60, 3000, 3000);
  for (int seed = 1; seed <= 300; ++seed) {
    plat::SeedRandom(static_cast<uint32_t>(seed));
    PlanRequest request = Request(false, k172R, 4500, route.miles);
    BriefingGenerator g;
    g.Generate(request, route.departure, route.destination, 3000, route.miles, true);
    const PlanWeather& d = request.environ.departure;
    // The lowest base allowed is the ground elevation plus 1100 ft, here 4100.
    ASSERT_GE(d.cloud1Base, 3000 + 1100) << seed;
    ASSERT_GE(d.cloud1Top, d.cloud1Base) << seed;
    ASSERT_GE(d.cloud1Cover, 0);
    ASSERT_LE(d.cloud1Cover, 8);
  }
}

TEST(BriefingGeneratorTest, LowLayerBelowTheLiftIsRaisedToExactlyIt) {
  // Draws of 0: the low layer (A below 5500), base 2500, cover 5, 700 ft deep.
  BriefingGenerator g([] { return 0; });
  // Ground at 4000 puts the lowest base at 5100, so the drawn layer from 2500 to 3200 has to move
  // up by 2600, top and base together.
  g.SetConditions(false, 2000, 4000);
  PlanWeather p;
  g.RandomVfrCloudLayer(p, true);
  EXPECT_EQ(p.cloud1Base, 5100);
  EXPECT_EQ(p.cloud1Top - p.cloud1Base, 700);  // cover 5, the lift keeps the depth
}

TEST(BriefingGeneratorTest, IfrHighLayersLieAboveTheCruise) {
  int high = 0;
  for (int seed = 1; seed <= 400; ++seed) {
    plat::SeedRandom(static_cast<uint32_t>(seed));
    BriefingGenerator g;
    g.SetConditions(true, 25000, 0);
    PlanWeather p;
    g.RandomIfrCloudLayer(p);
    // A depth of exactly 50 ft is how the test picks out the high layers; other draws are skipped.
    if (p.cloud1Top != p.cloud1Base + 50) continue;
    ++high;
    // 1000 ft above the cruise of 25000.
    ASSERT_GE(p.cloud1Base, 26000) << seed;
    ASSERT_GE(p.cloud1Cover, 3);
    ASSERT_LE(p.cloud1Cover, 6);
  }
  // Without this the test would pass even if no seed ever produced a high layer.
  EXPECT_GT(high, 0);
}

// Near the top there is no room left for a random part above the cruise, and a draw over a span of
// zero must not happen. The base is then exactly cruise plus 1000, so 45000 gives 46000.
TEST(BriefingGeneratorTest, CruiseNearTheTopOfTheSkyDrawsNoZeroSpan) {
  for (int32_t altitude : {44000, 44500, 45000}) {
    plat::SeedRandom(5);
    BriefingGenerator g;
    g.SetConditions(false, altitude, 0);
    PlanWeather p;
    g.RandomVfrCloudLayer(p, false);
    EXPECT_EQ(p.cloud1Base, altitude + 1000);
  }
}

TEST(BriefingGeneratorTest, ShortRoutesShareOneWeather) {
  const Route route = EastRoute(80, 100, 400);
  plat::SeedRandom(9);
  PlanRequest request = Request(false, k172R, 5500, route.miles);
  BriefingGenerator().Generate(request, route.departure, route.destination, 400, route.miles, true);
  const PlanEnviron& e = request.environ;
  // At 80 miles the three sections must be identical byte for byte, not merely similar.
  EXPECT_EQ(std::memcmp(&e.departure, &e.enRoute, sizeof(PlanWeather)), 0);
  EXPECT_EQ(std::memcmp(&e.departure, &e.destination, sizeof(PlanWeather)), 0);
  EXPECT_GE(e.hour, 8);
  EXPECT_LE(e.hour, 19);
  EXPECT_GE(e.month, 6);
  EXPECT_LE(e.month, 8);
}

TEST(BriefingGeneratorTest, WindsStayInTheirRanges) {
  int calm = 0;
  for (int seed = 1; seed <= 500; ++seed) {
    plat::SeedRandom(static_cast<uint32_t>(seed));
    // The seed is set once for both rules, so the IFR pass continues the sequence where the VFR
    // pass stopped.
    for (bool ifr : {false, true}) {
      BriefingGenerator g;
      g.SetConditions(ifr, 8000, 0);
      PlanWeather p;
      g.GenerateWinds(p);
      // The bands are filled in after the winds, from the surface elevation in feet; the stored
      // limits are in metres.
      g.GenerateWindBands(p, 1000);
      for (int band = 0; band < 4; ++band) ASSERT_GE(p.wind[band][2], 183);
      // Speed 0 in the lowest band marks a calm surface, which only VFR may have. The count
      // therefore covers 500 VFR briefings, about 100 of them calm.
      if (p.wind[0][3] == 0) {
        ASSERT_FALSE(ifr) << seed;
        ++calm;
      }
      EXPECT_EQ(p.wind[0][1], FeetToMeters(1000));
      // Element 0 is a band's top and element 1 its bottom, so the bands must join without a gap.
      // The last top, 13716 m, is 45000 ft.
      EXPECT_EQ(p.wind[1][1], p.wind[0][0]);
      EXPECT_EQ(p.wind[3][0], 13716);
    }
  }
  // About one VFR briefing in five is calm at the surface.
  EXPECT_GT(calm, 60);
  EXPECT_LT(calm, 150);
}

TEST(BriefingGeneratorTest, SectionStartsFollowTheTrueCourse) {
  struct Case {
    int32_t dx, dz;
    int32_t course;
  };
  // East, south, west, north: the start moves along the course from the departure.
  const Case cases[] = {{300, 0, 90}, {0, -300, 180}, {-300, 0, 270}, {0, 300, 0}};
  for (const Case& c : cases) {
    Route r;
    r.departure = {0, 0, 0};
    r.destination = {c.dx * kMile, c.dz * kMile, 0};
    r.miles = 300;
    plat::SeedRandom(3);
    PlanRequest request = Request(true, kKing, 9000, r.miles);
    BriefingGenerator().Generate(request, r.departure, r.destination, 0, r.miles, c.dx >= 0);
    const PlanEnviron& e = request.environ;
    // The course is stored as degrees times 182.02 with the fraction dropped: 90 becomes 16381.
    EXPECT_EQ(e.course, static_cast<int32_t>(c.course * 182.02)) << c.dx << "," << c.dz;
    const auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    // Comparing signs leaves the distance open but still demands an exact 0 on the axis the route
    // does not use.
    EXPECT_EQ(sign(e.enRouteStartX), sign(c.dx));
    EXPECT_EQ(sign(e.enRouteStartZ), sign(c.dz));
  }
}

TEST(BriefingGeneratorTest, CruiseIsSetToTheRulesLevel) {
  const Route route = EastRoute(200, 0, 0);
  plat::SeedRandom(1);
  PlanRequest request = Request(true, kKing, 6500, route.miles);
  BriefingGenerator g;
  g.Generate(request, route.departure, route.destination, 0, route.miles, true);
  // The generator keeps the altitude it was asked for, while the request is moved to the nearest
  // eastbound IFR level, an odd thousand.
  EXPECT_EQ(g.GetGenerationAltitude(), 6500);
  EXPECT_EQ(request.cruiseAltitude, 7000);
}

TEST(BriefingLinesTest, LayoutOfASection) {
  BriefingWords words;
  words.enRouteLabel = "En route";
  words.temperatureLabel = "Temp";
  words.temperatureUnit = "C";
  words.windsAloftLabel = "Winds: ";
  words.sky[0] = "Clear {pressure} {wind}";
  words.sky[1] = "Few {base} {pressure}";
  words.sky[2] = "{wind}, broken {base}";
  words.sky[3] = "Overcast {base}";
  PlanWeather p;
  // Temperature is held in 1/256 degree, so this prints as 15.
  p.temperature = 15 * 256;
  p.pressure = 16384;  // 28.00 + 2.00
  p.cloud1Base = 3500;
  p.cloud1Cover = 4;
  p.wind[0][1] = 0;
  Weather w;
  for (int i = 0; i < Weather::kWindLayers; ++i) {
    w.GetWindLayer(i).SetDirection(90);
    w.GetWindLayer(i).SetSpeed(10);
    w.GetWindLayer(i).SetBand(i * 3000, i * 3000 + 2999);
  }
  char surface[128];
  // The expected wind text comes from the layer itself, so the test does not depend on how a wind
  // is worded.
  w.GetWindLayer(0).Describe(surface, sizeof surface);
  std::vector<std::string> lines = BriefingSectionLines(p, w, "KSFO", words);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "KSFO: Temp 15C");
  EXPECT_EQ(lines[1], std::string(surface) + ", broken 3500");
  // The label and two winds, then three per line.
  EXPECT_EQ(lines[2].rfind("Winds: ", 0), 0u);
  // Winds on a line are joined by " - ", so one separator means two winds and two mean three.
  const auto dashes = [](const std::string& s) {
    size_t n = 0;
    for (size_t i = s.find(" - "); i != std::string::npos; i = s.find(" - ", i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(dashes(lines[2]), 1u);
  // The last line is left out because it may hold fewer than three winds.
  for (size_t i = 3; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("   ", 0), 0u);
    EXPECT_EQ(dashes(lines[i]), 2u);
  }
  p.cloud1Cover = 0;
  // Without a station name the en route label takes its place and the temperature label is
  // dropped. Covers 0, 4 and 8 pick sky texts 0, 2 and 3.
  EXPECT_EQ(BriefingSectionLines(p, w, nullptr, words)[0], "En route 15C");
  EXPECT_EQ(BriefingSectionLines(p, w, nullptr, words)[1], "Clear 30.00 " + std::string(surface));
  p.cloud1Cover = 8;
  EXPECT_EQ(BriefingSectionLines(p, w, nullptr, words)[1], "Overcast 3500");
}

TEST(TextPlacesTest, FillsNamedPlacesInAnyOrder) {
  EXPECT_EQ(FillPlaces("{b} then {a}", {{"a", "1"}, {"b", "2"}}), "2 then 1");
  // An unknown name, printf-style marks and an unclosed brace all pass through unchanged.
  EXPECT_EQ(FillPlaces("{x} %s %d {a", {{"a", "1"}}), "{x} %s %d {a");
}

}  // namespace
}  // namespace planner
