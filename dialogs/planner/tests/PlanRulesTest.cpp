/*
 * Checks the arithmetic behind the planner's settings: cruise levels, limits per aircraft type,
 * change detection and the decision to rebuild a route. RouteSettings holds the user's choices and
 * keeps them within the limits after each change; Apply copies them into a PlanRequest and reports
 * whether they differ from those last applied. RaiseClearance then adjusts that request for
 * terrain, and RouteMemo compares it with the one last remembered. None of this needs a window or
 * a random source.
 */
#include "dialogs/planner/PlanRules.h"

#include <gtest/gtest.h>

namespace planner {
namespace {

constexpr int k172 = 0, kBonanza = 1, kBaron = 2, kKing = 3, kJet = 4;

TEST(AltitudeRuleTest, LevelsByDirectionRulesAndType) {
  struct Case {
    int32_t altitude;
    int type;
    bool ifr;
    bool east;
    int32_t expected;
  };
  // IFR levels are odd thousands eastbound and even ones westbound; VFR adds 500 ft. The nearest
  // level wins and a tie goes up, so 6000 IFR east gives 7000, not 5000. Westbound VFR starts at
  // 2500, which is why 900 does not drop to 500. At 30000 and 31000 the direction makes no
  // difference.
  const Case cases[] = {
      {6500, kKing, true, true, 7000},
      {6500, kKing, true, false, 6000},
      {6501, kKing, true, true, 7000},
      {6501, kKing, true, false, 6000},
      {6000, kKing, true, true, 7000},
      {6000, kKing, false, true, 5500},
      {6000, kKing, false, false, 6500},
      {900, kKing, false, true, 1500},
      {900, kKing, false, false, 2500},
      {17200, kKing, false, true, 17500},
      {17200, kKing, false, false, 16500},
      {11800, k172, false, true, 11500},
      // 12500 westbound is above the 172's reach: two levels lower.
      {11800, k172, false, false, 10500},
      {30000, kKing, true, true, 29000},
      {30000, kKing, true, false, 29000},
      {31000, kJet, true, true, 31000},
      {31000, kJet, true, false, 31000},
      {27500, kKing, true, true, 27000},
      {28000, kKing, true, false, 28000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyAltitudeRule(c.altitude, c.type, c.ifr, c.east), c.expected)
        << c.altitude << " type " << c.type << (c.ifr ? " IFR" : " VFR")
        << (c.east ? " east" : " west");
  // Westbound the 172 would get 12500 without its ceiling.
  EXPECT_EQ(ApplyAltitudeRule(11800, kKing, false, false), 12500);
}

TEST(AltitudeRuleTest, ClampKeepsTypeCeilingAndVfrLimit) {
  EXPECT_EQ(ClampCruiseAltitude(25000, kKing, true), 25000);
  // The type could go higher, but VFR stops at 18000.
  EXPECT_EQ(ClampCruiseAltitude(25000, kKing, false), 18000);
  EXPECT_EQ(ClampCruiseAltitude(40000, kJet, true), 35000);
  EXPECT_EQ(ClampCruiseAltitude(14000, k172, true), 12000);
  // Longitudes count upward to the west, so a smaller destination value lies east. Equal
  // longitudes count as eastbound.
  EXPECT_TRUE(IsEastbound(122.4, 121.9));
  EXPECT_TRUE(IsEastbound(122.0, 122.0));
  EXPECT_FALSE(IsEastbound(121.9, 122.4));
}

TEST(RouteSettingsTest, LimitsFollowTypeAndRules) {
  RouteSettings s;
  s.Start(kKing);
  EXPECT_EQ(s.GetAltitude(), 5000);
  EXPECT_EQ(s.GetPower(), 70);
  s.SetAltitude(40000);
  EXPECT_EQ(s.GetAltitude(), 18000);  // VFR
  s.SetIfr(true);
  s.SetAltitude(40000);
  EXPECT_EQ(s.GetAltitude(), 35000);
  s.SetAltitude(25000);
  // Leaving IFR lowers an altitude already set, without another SetAltitude call.
  s.SetIfr(false);
  EXPECT_EQ(s.GetAltitude(), 18000);
  // Text that is no number reads 0, which the floor raises.
  s.SetAltitude(ReadInteger("high"));
  EXPECT_EQ(s.GetAltitude(), kAltitudeFloor);
  EXPECT_EQ(ReadInteger("7500 ft"), 7500);

  s.SetIfr(true);
  s.SetAltitude(30000);
  // A new type applies its own ceiling at once: 30000 falls to 12000.
  s.SetType(k172);
  EXPECT_EQ(s.GetAltitude(), 12000);
  s.SetPower(55);
  // Choosing the same type again must not reset the power.
  s.SetType(k172);
  EXPECT_EQ(s.GetPower(), 55);
  s.SetPower(50);
  // 50 is allowed for the previous type but not for this one, so the change raises it to 55.
  s.SetType(kBaron);
  EXPECT_EQ(s.GetPower(), 55);
  s.SetType(kBonanza);
  s.SetPower(45);
  EXPECT_EQ(s.GetPower(), 45);
  // Type 1 is left out because it alone accepts 45, as checked just above.
  for (int type : {k172, kBaron, kKing, kJet, 5}) {
    s.SetType(type);
    s.SetPower(45);
    EXPECT_GT(s.GetPower(), 45) << type;
  }
}

TEST(RouteSettingsTest, SpinsNeverLeaveTheLimits) {
  RouteSettings s;
  s.Start(k172);
  // Forty steps of 500 ft are more than either limit needs: 14 from 5000 up to 12000, then 20 down
  // to 2000.
  for (int i = 0; i < 40; ++i) s.StepAltitude(true);
  EXPECT_EQ(s.GetAltitude(), 12000);
  for (int i = 0; i < 40; ++i) s.StepAltitude(false);
  EXPECT_EQ(s.GetAltitude(), 2000);
  s.StepAltitude(true);
  EXPECT_EQ(s.GetAltitude(), 2500);
  for (int i = 0; i < 10; ++i) s.StepPower(true);
  EXPECT_EQ(s.GetPower(), 75);
  for (int i = 0; i < 10; ++i) s.StepPower(false);
  EXPECT_EQ(s.GetPower(), 50);
}

TEST(RouteSettingsTest, ChangeIsCountedAgainstTheLastApplied) {
  AppliedSettings last;
  PlanRequest request;
  RouteSettings s;
  s.Start(5);
  // Nothing has been applied yet, so the first call counts as a change. Each call also updates the
  // last applied settings, which is why repeating it returns false.
  EXPECT_TRUE(s.Apply(request, last));
  EXPECT_EQ(request.aircraftType, 5);
  EXPECT_EQ(request.cruiseAltitude, 5000);
  EXPECT_EQ(request.power, 70);
  // A second wizard with the same choices is no change.
  RouteSettings again;
  again.Start(5);
  EXPECT_FALSE(again.Apply(request, last));
  again.StepPower(false);
  EXPECT_TRUE(again.Apply(request, last));
  EXPECT_FALSE(again.Apply(request, last));
  // Changing the flight rules alone is enough to count, with altitude and power untouched.
  again.SetIfr(true);
  EXPECT_TRUE(again.Apply(request, last));
  EXPECT_EQ(request.ifr, 1);
}

TEST(AircraftRowsTest, RowsAndTypesMapBothWays) {
  // Type 5 is shown in the second row, which shifts types 1 to 4 down by one. The table needs an
  // entry for each of the kAircraftTypes rows.
  const int typeOfRow[] = {0, 5, 1, 2, 3, 4};
  for (int row = 0; row < kAircraftTypes; ++row) {
    EXPECT_EQ(RowToType(row), typeOfRow[row]);
    EXPECT_EQ(TypeToRow(typeOfRow[row]), row);
  }
}

TEST(RouteBuildTest, ClearanceIsRaisedInThousands) {
  PlanRequest request;
  request.aircraftType = 5;
  request.cruiseAltitude = 3000;
  // 3000 is below the terrain, so the cruise climbs in steps of 1000 until it has 2000 ft to
  // spare.
  RaiseClearance(request, 4000);
  EXPECT_EQ(request.clearance, 2000);
  EXPECT_EQ(request.cruiseAltitude, 6000);
  // Above the terrain nothing is raised, even with less than 2000 ft to spare.
  request.cruiseAltitude = 5000;
  RaiseClearance(request, 4000);
  EXPECT_EQ(request.clearance, 1000);
  EXPECT_EQ(request.cruiseAltitude, 5000);
  // The ceiling stops the climb: the clearance is what is left.
  request.cruiseAltitude = 10000;
  // Full clearance over 11500 would need 13500, but this type stops at 12000.
  RaiseClearance(request, 11500);
  EXPECT_EQ(request.cruiseAltitude, 12000);
  EXPECT_EQ(request.clearance, 500);
}

TEST(RouteBuildTest, MemoRebuildsOnlyForAirportsOrClearance) {
  RouteMemo memo;
  PlanRequest request;
  request.departure = 3;
  request.destination = 7;
  request.clearance = 2000;
  // A new memo has nothing to compare with and asks for a build. NeedsBuild only compares; the
  // request becomes the reference when Remember is called.
  EXPECT_TRUE(memo.NeedsBuild(request));
  memo.Remember(request);
  EXPECT_FALSE(memo.NeedsBuild(request));
  // Cruise altitude is not compared, so the user's edited route survives a change of level as long
  // as the clearance stays the same.
  request.cruiseAltitude = 9000;
  EXPECT_FALSE(memo.NeedsBuild(request));
  request.destination = 8;
  EXPECT_TRUE(memo.NeedsBuild(request));
}

}  // namespace
}  // namespace planner
