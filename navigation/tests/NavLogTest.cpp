/*
 * Checks the navigation log built from a flight plan, along with the wind, course and rounding
 * functions it rests on. Plans run due east with legs of known length, and the wind is a constant
 * supplied through callbacks, so each figure can be worked out by hand. An entry describes the leg
 * from its node to the next one, so the last entry has no leg. Clock times are minutes after
 * midnight, and -1 stands for a time or fuel figure that is not known.
 */
#include "navigation/NavLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kNm = kWorldUnitsPerNauticalMile;

// East is +x and north is +z, with miles scaled to world units.
FlightPlanNode At(double eastMiles, double northMiles) {
  FlightPlanNode n;
  n.x = static_cast<int32_t>(eastMiles * kNm);
  n.z = static_cast<int32_t>(northMiles * kNm);
  return n;
}

// A wind and no variation, whatever the route point.
NavLogSources Sources(int32_t direction16, int32_t speed) {
  NavLogSources s;
  s.variation = [](int32_t, int32_t, int16_t& v, int16_t& k) { v = k = 0; };
  // Captures by value, because the callback is called after this function's parameters are gone.
  s.wind = [=](FlightPlan&, const FlightPlanNode&, uint16_t) {
    PlanWind w;
    w.direction = direction16;
    w.speed = speed;
    return w;
  };
  s.noPlanTitle = "none";
  s.titleWord = "to";
  return s;
}

// Nodes due east of each other at the given distances in miles.
FlightPlan EastboundPlan(std::initializer_list<double> miles, int aircraft, int altitude,
                         int power) {
  FlightPlan plan;
  int i = 0;
  // Limits a plan to five nodes; a longer list of distances would read past the array.
  const char* names[] = {"AAA", "BBB", "CCC", "DDD", "EEE"};
  for (double m : miles) {
    plan.InsertNode(0, names[i], i);
    // Rounds up, since a plain cast could leave the leg a fraction of a unit short of the stated
    // miles.
    plan.GetNode(i).x = static_cast<int32_t>(std::ceil(m * kNm));
    ++i;
  }
  plan.SetAircraftType(static_cast<int16_t>(aircraft));
  plan.SetCruiseAltitude(altitude);
  plan.SetPower(static_cast<int16_t>(power));
  plan.SetActive(1);
  return plan;
}

TEST(NavLog, WindTriangleWorkedFigures) {
  // A north wind of 20 across an eastbound course at 100 leaves sqrt(100² - 20²) = 97.98, cut to
  // 97. The heading below turns into the wind by atan(20 / 97) = 11.65 degrees, from 90 to 78.35.
  EXPECT_EQ(GroundSpeed(90, 360, 20, 100), 97);
  EXPECT_NEAR(WindHeading(90, 360, 20, 97), 78.35, 0.01);
  // Due north and due south, where the ratio of the components has no tangent.
  EXPECT_NEAR(WindHeading(0, 360, 0, 100), 0.0, 1e-9);
  EXPECT_NEAR(WindHeading(180, 360, 20, 80), 180.0, 1e-9);
  // A wind as strong as the airspeed leaves no ground speed, never a NaN.
  EXPECT_EQ(GroundSpeed(90, 90, 120, 100), 0);
  // A pure crosswind above the airspeed: 100² - 150² is negative and has no real root, so the
  // result must be 0.
  EXPECT_EQ(GroundSpeed(0, 90, 150, 100), 0);
}

TEST(NavLog, CourseOfALeg) {
  const FlightPlanNode o = At(0, 0);
  EXPECT_EQ(LegCourse(o, At(0, 5)), 0);
  EXPECT_EQ(LegCourse(o, At(5, 0)), 90);
  EXPECT_EQ(LegCourse(o, At(0, -5)), 180);
  // Courses run clockwise from north and stay in 0 to 359, so due west is 270 and not -90.
  EXPECT_EQ(LegCourse(o, At(-5, 0)), 270);
  EXPECT_EQ(LegCourse(o, At(5, 5)), 45);
}

TEST(NavLog, WindDirectionRoundsToTens) {
  struct Case {
    double degrees;
    int rounded;
  };
  for (const Case c :
       {Case{355.5, 360}, Case{354.5, 350}, Case{0.5, 360}, Case{44.5, 40}, Case{45.5, 50}})
    EXPECT_EQ(RoundedWindDirection(static_cast<int32_t>(c.degrees * 182.04)), c.rounded)
        << c.degrees;
}

TEST(NavLog, CruiseTables) {
  struct Case {
    int type, altitude, power, airspeed;
    double flow;
  };
  const Case cases[] = {
      {0, 7500, 67, 112, 7.54},    // between rows and columns
      {5, 7000, 65, 110, 7.3},     // a cell, the 172R shares the table
      {0, 20000, 75, 123, 8.2},    // above the top row: the top row
      {0, 7000, 30, 93, 5.8},      // a power below the table: the first column
      {4, 3000, 75, 271, 1116.0},  // below the first row: extrapolated
      {1, 8500, 75, 170, 14.2},   {2, 5000, 60, 172, 11.625}, {3, 35000, 80, 264, 418.0},
  };
  for (const Case& c : cases) {
    FlightPlan plan = EastboundPlan({0, 10}, c.type, c.altitude, c.power);
    const NavLog log = BuildNavigationLog(&plan, Sources(0, 0));
    EXPECT_EQ(log.trueAirspeed, c.airspeed) << c.type << " at " << c.altitude;
    EXPECT_NEAR(log.fuelFlow, c.flow, 1e-3) << c.type << " at " << c.altitude;
  }
  // Type 9 has no cruise table, which gives zero speed and capacity and not another type's
  // figures.
  FlightPlan other = EastboundPlan({0, 10}, 9, 5000, 65);
  const NavLog log = BuildNavigationLog(&other, Sources(0, 0));
  EXPECT_EQ(log.trueAirspeed, 0);
  EXPECT_EQ(log.fuelCapacity, 0);
}

TEST(NavLog, NoPlanAndOneNode) {
  EXPECT_EQ(BuildNavigationLog(nullptr, Sources(0, 0)).title, "none");
  FlightPlan inactive = EastboundPlan({0, 10}, 0, 5000, 65);
  inactive.SetActive(0);
  EXPECT_TRUE(BuildNavigationLog(&inactive, Sources(0, 0)).entries.empty());
  FlightPlan empty;
  empty.SetActive(1);
  const NavLog none = BuildNavigationLog(&empty, Sources(0, 0));
  EXPECT_EQ(none.title, "none");
  EXPECT_TRUE(none.entries.empty());

  FlightPlan one = EastboundPlan({0}, 0, 5000, 65);
  const NavLog log = BuildNavigationLog(&one, Sources(0, 0));
  ASSERT_EQ(log.entries.size(), 1u);
  // With one node the departure is also the destination, so its ident appears twice.
  EXPECT_EQ(log.title, "AAA to AAA");
  const NavLogEntry& e = log.entries[0];
  EXPECT_STREQ(e.ident, "AAA");
  EXPECT_EQ(e.legDistance, 0);
  EXPECT_EQ(e.timeEnRoute, 0);
  // The marker is -1 because 0 is a real clock time, midnight.
  EXPECT_EQ(e.actualTime, -1);
  EXPECT_EQ(e.actualArrival, -1);
  EXPECT_EQ(e.actualFuel, -1.0f);
  EXPECT_EQ(log.totalDistance, 0);
  EXPECT_EQ(log.totalHours, 0);
  EXPECT_EQ(log.totalMinutes, 0);
}

TEST(NavLog, ThreeNodesWithAnArrivalAfterMidnight) {
  // The 172 at 5000 ft and 75 % cruises at 117 kt with 8.4 gph, in still air.
  FlightPlan plan = EastboundPlan({0, 117, 234}, 0, 5000, 75);
  plan.SetCurrentNode(0);
  plan.GetNode(0).arrivalTime = 1400;  // the departure
  plan.GetNode(1).arrivalTime = 20;    // the next day
  plan.GetNode(1).arrivalFuel = 6 * 256 * 10;
  NavLogSources sources = Sources(0, 0);
  // Without a departure time no arrival is estimated.
  NavLog log = BuildNavigationLog(&plan, sources);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].estimatedArrival, -1);
  EXPECT_EQ(log.entries[0].actualTime, -1);
  EXPECT_EQ(log.departureHour, 0);
  EXPECT_EQ(log.entries[0].timeEnRoute, 60);
  EXPECT_EQ(log.entries[0].groundSpeed, 117);
  EXPECT_EQ(log.entries[0].magneticHeading, 90);
  EXPECT_NEAR(log.entries[0].remaining, 117, 1);  // truncated from 117 nm
  // Two one-hour legs at 8.4 gph burn 16.8 of the 40 gallons, leaving 23.2.
  EXPECT_NEAR(log.entries[1].fuelRemaining, 40 - 2 * 8.4, 1e-3);
  EXPECT_EQ(log.totalHours, 2);
  EXPECT_EQ(log.totalMinutes, 0);
  EXPECT_EQ(log.totalDistance, 234);
  EXPECT_EQ(log.entries[2].legDistance, 0);

  plan.SetDepartureTime(1400);
  log = BuildNavigationLog(&plan, sources);
  EXPECT_EQ(log.departureHour, 23);
  EXPECT_EQ(log.departureMinute, 20);
  const NavLogEntry& flown = log.entries[0];
  // 1400 + 60 = 1460, which passes midnight and wraps by 1440 to 20.
  EXPECT_EQ(flown.estimatedArrival, 20);
  // The arrival at 20 is earlier than the departure at 1400, so a day is added: 1460 - 1400 = 60.
  // The actual arrival below keeps the unwrapped 1460, unlike the estimate.
  EXPECT_EQ(flown.actualTime, 60);
  EXPECT_EQ(flown.actualArrival, 1460);
  EXPECT_EQ(flown.actualGroundSpeed, 117);
  EXPECT_NEAR(flown.actualFuel, 22.0, 1e-3);
  EXPECT_EQ(log.entries[1].estimatedArrival, 80);
  // The third node has no arrival time, so the leg to it counts as not yet flown.
  EXPECT_EQ(log.entries[1].actualTime, -1);
}

TEST(NavLog, LegsTheWindMakesUnflyable) {
  // A 300 kt headwind at 20000 ft against the Baron's 185 kt.
  FlightPlan plan = EastboundPlan({0, 50, 100}, 2, 16000, 75);
  plan.SetDepartureTime(600);
  const NavLog log = BuildNavigationLog(&plan, Sources(static_cast<int32_t>(90 * 182.04), 300));
  EXPECT_FALSE(log.complete);
  // Only the first two entries have a leg to judge; the third is the destination.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(log.entries[i].flyable);
    EXPECT_EQ(log.entries[i].timeEnRoute, -1);
    EXPECT_EQ(log.entries[i].estimatedArrival, -1);
    EXPECT_EQ(log.entries[i].groundSpeed, 0);
  }
  // A leg with no time burns nothing, so the fuel stays at 194.
  EXPECT_EQ(log.entries[1].fuelRemaining, 194.0f);
  EXPECT_EQ(log.totalHours, 0);
}

TEST(NavLog, FuelNeverBelowZeroAndMinutesCarry) {
  // 117 kt for 233.99 nm: 1 h 59.99 min, shown as 2:00.
  FlightPlan plan = EastboundPlan({0, 233.99, 700}, 0, 5000, 75);
  const NavLog log = BuildNavigationLog(&plan, Sources(0, 0));
  EXPECT_EQ(log.entries[0].timeEnRoute, 120);
  // 700 nm at 117 kt takes about 5.98 hours and needs some 50 gallons. What remains of the 40
  // stops at zero, while the total below still shows the full need.
  EXPECT_EQ(log.entries[1].fuelRemaining, 0.0f);
  EXPECT_GT(log.totalFuel, 40.0f);
  EXPECT_EQ(log.totalMinutes < 60, true);
}

}  // namespace
