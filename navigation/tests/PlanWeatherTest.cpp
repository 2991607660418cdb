/*
 * Checks how a flight plan picks one of its three weather sets (departure, en route, destination)
 * by distance from the ends of the route, and how a set's wind bands and cloud deck are spread
 * over the layers of a Weather. The plans are straight lines of nodes, so a distance is just a
 * difference in x. Each set gets its own ground wind speed, which makes the speed found in layer 0
 * tell which set was applied.
 */
#include "navigation/PlanWeather.h"

#include <gtest/gtest.h>

#include "world/weather/Weather.h"

namespace {

constexpr double kNm = kWorldUnitsPerNauticalMile;

// Nodes along the x axis at the given distances in nautical miles.
FlightPlan PlanAlong(std::initializer_list<double> miles, int departureRadius,
                     int destinationRadius) {
  FlightPlan plan;
  int i = 0;
  for (double m : miles) {
    // Inserting at index i appends, so GetNode(i) on the next line is the node just made.
    plan.InsertNode(0, "N", i);
    plan.GetNode(i).x = static_cast<int32_t>(m * kNm);
    ++i;
  }
  plan.SetDepartureRadius(departureRadius);
  plan.SetDestinationRadius(destinationRadius);
  PlanEnviron& e = plan.GetEnviron();
  e.departure.wind[0][3] = 11;
  e.enRoute.wind[0][3] = 22;
  e.destination.wind[0][3] = 33;
  return plan;
}

TEST(PlanWeather, UnitConversionsTruncate) {
  // 914 m is 2998.7 ft and gives 2998, while 3000 ft is 914.4 m and gives 914, so a round trip can
  // lose feet.
  EXPECT_EQ(MetersToFeet(914), 2998);
  EXPECT_EQ(FeetToMeters(3000), 914);
}

TEST(PlanWeather, SectionOfAPointByStrictRadii) {
  FlightPlan plan = PlanAlong({0, 5, 20, 35, 40}, 10, 10);
  const FlightPlanNode& first = plan.GetNode(0);
  const FlightPlanNode& last = plan.GetNode(4);
  PlanEnviron& e = plan.GetEnviron();
  // With both radii at 10, node 1 is 5 miles from the departure, node 2 is 20 from both ends and
  // node 3 is 5 from the destination.
  EXPECT_EQ(&SelectPlanWeather(plan, first, plan.GetNode(1), last), &e.departure);
  EXPECT_EQ(&SelectPlanWeather(plan, first, plan.GetNode(2), last), &e.enRoute);
  EXPECT_EQ(&SelectPlanWeather(plan, first, plan.GetNode(3), last), &e.destination);

  // A point exactly at the radius lies outside it.
  plan.SetDepartureRadius(0);
  EXPECT_EQ(&SelectPlanWeather(plan, first, first, last), &e.enRoute);

  // Inside both areas the departure wins.
  plan.SetDepartureRadius(100);
  plan.SetDestinationRadius(100);
  EXPECT_EQ(&SelectPlanWeather(plan, first, plan.GetNode(2), last), &e.departure);
}

TEST(PlanWeather, WindBandByAltitude) {
  FlightPlan plan = PlanAlong({0, 40}, 10, 10);
  PlanWeather& d = plan.GetEnviron().departure;
  // Column 0 is a band's upper limit in metres, but the altitude asked for is in feet, so the
  // truncated conversion decides the edge: 2997 is still band 0 and 2998 already band 1.
  d.wind[0][0] = 914;   // 2998 ft
  d.wind[1][0] = 3000;  // 9842 ft
  d.wind[2][0] = 6000;  // 19685 ft
  for (int b = 0; b < 4; ++b) d.wind[b][3] = 10 * (b + 1);
  const FlightPlanNode& a = plan.GetNode(0);
  const FlightPlanNode& z = plan.GetNode(1);
  EXPECT_EQ(GetPlanWindBand(plan, a, a, z, 2997).speed, 10);
  EXPECT_EQ(GetPlanWindBand(plan, a, a, z, 2998).speed, 20);
  EXPECT_EQ(GetPlanWindBand(plan, a, a, z, 19683).speed, 30);
  EXPECT_EQ(GetPlanWindBand(plan, a, a, z, 30000).speed, 40);
}

TEST(PlanWeather, WindsFillLayersBandByBand) {
  PlanWeather p;
  p.wind[0][0] = 914;
  p.wind[0][2] = 16380;  // 90 degrees
  // Half a turn is 32768, and 16380 is a hair under a quarter turn but must still come out as 90.
  p.wind[1][0] = 3000;
  p.wind[1][2] = 32768;
  p.wind[2][0] = 6000;
  for (int b = 0; b < 4; ++b) p.wind[b][3] = 10 * (b + 1);
  Weather w;
  ApplyPlanWinds(p, w);
  // Layer 0 lies in band 0, layers 1 and 2 in band 1, 3 and 4 in band 2 and the last five in band
  // 3.
  const int speeds[Weather::kWindLayers] = {10, 20, 20, 30, 30, 40, 40, 40, 40, 40};
  for (int i = 0; i < Weather::kWindLayers; ++i) EXPECT_EQ(w.GetWindLayer(i).GetSpeed(), speeds[i]);
  EXPECT_EQ(w.GetWindLayer(0).GetDirection(), 90);
  EXPECT_EQ(w.GetWindLayer(1).GetDirection(), 180);
  EXPECT_EQ(w.GetWindLayer(1).GetGustSpeed(), 20);
}

TEST(PlanWeather, GroundAboveEveryLayerLeavesThemCalm) {
  PlanWeather p;
  p.wind[0][1] = 12000;  // 39369 ft
  for (int b = 0; b < 4; ++b) p.wind[b][3] = 25;
  Weather w;
  // Starting from 50 shows that the upper layers are really written to 0 and not just skipped.
  for (int i = 0; i < Weather::kWindLayers; ++i) w.GetWindLayer(i).SetSpeed(50);
  ApplyPlanWinds(p, w);
  EXPECT_EQ(w.GetWindLayer(0).GetSpeed(), 25);
  for (int i = 1; i < Weather::kWindLayers; ++i) EXPECT_EQ(w.GetWindLayer(i).GetSpeed(), 0) << i;
}

TEST(PlanWeather, CloudDeckSplitOverLayers) {
  struct Case {
    int base, top, cover;
    int layers[3][3];  // base, thickness, cover
  };
  // A deck is cut where the next layer begins: 6400 to 7000 becomes 6400 to 6499 and 6500 to 7000.
  // A cover of 7 drops to 5 over three layers, and 12 is held to 8.
  const Case cases[] = {
      {6400, 7000, 4, {{6400, 99, 4}, {6500, 500, 4}, {20000, 0, 0}}},
      {3000, 25000, 7, {{3000, 3499, 5}, {6500, 13499, 5}, {20000, 5000, 5}}},
      {1000, 3000, 12, {{1000, 2000, 8}, {6500, 0, 0}, {20000, 0, 0}}},
      {44999, 50000, 4, {{100, 0, 0}, {6500, 0, 0}, {20000, 0, 0}}},
  };
  for (const Case& c : cases) {
    PlanWeather p;
    p.cloud1Base = c.base;
    p.cloud1Top = c.top;
    p.cloud1Cover = c.cover;
    Weather w;
    w.GetCloudLayer(2).SetCoverage(3);
    ApplyPlanClouds(p, w);
    for (int i = 0; i < Weather::kCloudLayers; ++i) {
      const WeatherCloudLayer& l = w.GetCloudLayer(i);
      EXPECT_EQ(l.GetBase(), c.layers[i][0]) << c.base << " layer " << i;
      EXPECT_EQ(l.GetThickness(), c.layers[i][1]) << c.base << " layer " << i;
      EXPECT_EQ(l.GetCoverage(), c.layers[i][2]) << c.base << " layer " << i;
    }
  }
}

TEST(PlanWeather, LegWeatherAppliesOnlyWhenTheSectionChanges) {
  FlightPlan plan = PlanAlong({0, 5, 20, 25, 35, 40}, 10, 10);
  Weather w;
  const int expected[] = {11, 0, 22, 0, 33, 0};
  for (int node = 0; node < plan.GetNodeCount(); ++node) {
    // Cleared before each step, so a 0 afterwards means that the node lies in the same section as
    // the one before and nothing was applied.
    w.GetWindLayer(0).SetSpeed(0);
    plan.SetCurrentNode(node);
    ApplyLegWeather(plan, &w);
    EXPECT_EQ(w.GetWindLayer(0).GetSpeed(), expected[node]) << node;
  }
  // Outside the route nothing happens.
  w.GetWindLayer(0).SetSpeed(0);
  plan.SetCurrentNode(plan.GetNodeCount());
  ApplyLegWeather(plan, &w);
  EXPECT_EQ(w.GetWindLayer(0).GetSpeed(), 0);
}

}  // namespace
