// What the flight-planning wizard decides without a window: the request the pages fill,
// the cruise-altitude rules, the route page's limits per aircraft type, when the route is
// built again, and the clearance a build raises a cruise altitude to.
#pragma once

#include <cstdint>

#include "navigation/FlightPlan.h"

// What the wizard's pages choose; rows are those of the wizard's airport list.
struct PlanRequest {
  int16_t ifr = 0;  // 0 VFR, 1 IFR
  int16_t aircraftType = 0;
  int32_t clearance = 0;  // cruise altitude above the highest node, feet
  int32_t cruiseAltitude = 0;
  int16_t power = 0;  // percent
  int32_t departure = 0;
  int32_t destination = 0;
  int32_t departureRadius = 0;  // nautical miles
  int32_t destinationRadius = 0;
  PlanEnviron environ;
};

namespace planner {

constexpr int kAircraftTypes = 6;
constexpr int32_t kVfrCeiling = 18000;
constexpr int32_t kAltitudeFloor = 2000;
constexpr int16_t kMaximumPower = 75;
constexpr int32_t kAltitudeStep = 500;
constexpr int16_t kPowerStep = 5;
// The clearance a route build asks for at least when the cruise lies below the terrain.
constexpr int32_t kMinimumClearance = 2000;

// The type's service ceiling and lowest cruise power; an unknown type gets the 172's.
int32_t TypeCeiling(int type);
int16_t TypeMinimumPower(int type);
// The ceiling the route page allows: the type's, at most 18000 ft under VFR.
int32_t RouteCeiling(int type, bool ifr);

// The type's ceiling first, then VFR at most 18000 ft.
int32_t ClampCruiseAltitude(int32_t altitude, int type, bool ifr);
// Odd thousands eastbound and even westbound (VFR plus 500 ft, capped at 17500 and 16500),
// odd thousands from 29000 ft whichever way; a type that cannot reach the result is taken
// 2000 ft lower.
int32_t ApplyAltitudeRule(int32_t altitude, int type, bool ifr, bool eastbound);
// Eastbound when the departure lies as far west as the destination or further
// (longitudes positive west).
bool IsEastbound(double departureLongitude, double destinationLongitude);

// The aircraft list's rows for all six types: 172, 172R, Bonanza, Baron, King, Citation.
int TypeToRow(int type);
int RowToType(int row);

// A decimal integer as the edits hold it ("5000 ft" reads 5000); text that is no number 0.
int32_t ReadInteger(const char* text);

// The four settings the route page applied last; they outlive one wizard, so that opening
// it again with the same choices does not by itself count as a change.
struct AppliedSettings {
  int32_t ifr = -1, aircraftType = -1, altitude = -1, power = -1;
};

// The route page's choices with the limits of the chosen type.
class RouteSettings {
 public:
  RouteSettings() = default;
  void Start(int type);
  int32_t GetAltitude() const { return altitude_; }
  int32_t GetPower() const { return power_; }
  int GetType() const { return type_; }
  bool IsIfr() const { return ifr_ != 0; }
  int32_t GetCeiling() const { return RouteCeiling(type_, ifr_ != 0); }
  int32_t GetMinimumPower() const { return minimumPower_; }

  // Each of these keeps the values inside the limits.
  void SetAltitude(int32_t feet);
  void SetPower(int32_t percent);
  void StepAltitude(bool up) { SetAltitude(altitude_ + (up ? kAltitudeStep : -kAltitudeStep)); }
  void StepPower(bool up) { SetPower(power_ + (up ? kPowerStep : -kPowerStep)); }
  void SetIfr(bool on);
  // Another aircraft: its power floor, and an altitude above what it can reach is lowered.
  void SetType(int type);

  // Into the request; true (and remembered as applied) when any of the four differs from
  // what was applied last.
  bool Apply(PlanRequest& request, AppliedSettings& last) const;

 private:
  int32_t altitude_ = 5000;
  int32_t power_ = 70;
  int32_t minimumPower_ = 50;
  int type_ = 0;
  int16_t ifr_ = 0;
};

// What the map page built its route from last. The clearance is kept as the build left
// it, so that showing the page again with the same airports and settings keeps the
// waypoints the user added.
struct RouteMemo {
  int32_t departure = 65535, destination = 65535, clearance = 65535;
  bool NeedsBuild(const PlanRequest& request) const {
    return request.departure != departure || request.destination != destination ||
           request.clearance != clearance;
  }
  void Remember(const PlanRequest& request) {
    departure = request.departure;
    destination = request.destination;
    clearance = request.clearance;
  }
};

// The clearance over the highest node; below the terrain the cruise is raised in thousands
// until the clearance is 2000 ft or the type's limits stop it.
void RaiseClearance(PlanRequest& request, int32_t highestElevation);

}  // namespace planner
