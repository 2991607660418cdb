/*
 * Does the wizard's arithmetic without windows: limits per aircraft type, rounding a cruise
 * altitude to a level for its direction, the clamped route settings, and lifting a cruise that
 * lies below the terrain. RouteSettings takes its ceiling and power floor from the type tables,
 * and its Apply copies the clamped values into the request. RaiseClearance changes that request's
 * cruise and clearance together, so the clearance stays equal to the cruise minus the highest
 * elevation.
 */
#include "dialogs/planner/PlanRules.h"

#include <algorithm>
#include <cstdlib>

namespace planner {
namespace {

constexpr int kFirstHighLevel = 29;  // thousands of feet from which only odd levels fly
constexpr int kVfrTopLevel = 17;     // VFR 17000 ft and up cruises at 17500 or 16500
constexpr int kIfrHighLevel = 27;

}  // namespace

int32_t TypeCeiling(int type) {
  switch (type) {
    case 1:
    case 2:
      return 16000;
    case 3:
    case 4:
      return 35000;
    default:
      return 12000;
  }
}

int16_t TypeMinimumPower(int type) {
  switch (type) {
    case 1:
      return 45;
    case 2:
      return 55;
    case 3:
    case 4:
      return 65;
    default:
      return 50;
  }
}

int32_t RouteCeiling(int type, bool ifr) {
  const int32_t ceiling = TypeCeiling(type);
  return !ifr && ceiling > kVfrCeiling ? kVfrCeiling : ceiling;
}

int32_t ClampCruiseAltitude(int32_t altitude, int type, bool ifr) {
  altitude = std::min(altitude, TypeCeiling(type));
  if (!ifr && altitude > kVfrCeiling) altitude = kVfrCeiling;
  return altitude;
}

// IFR goes to the nearest level of the right parity, s noting whether k was rounded up: eastbound
// 6400 gives 7000, 7600 becomes 8 and steps back to 7000, an exact 8000 climbs to 9000. VFR steps
// down on the wrong parity, so eastbound 6000 gives 5500. The final 2000 ft cut keeps the parity:
// 13000 becomes 11000 for a type that reaches 12000.
int32_t ApplyAltitudeRule(int32_t altitude, int type, bool ifr, bool eastbound) {
  int k = altitude / 1000;
  const int r = altitude % 1000;
  int32_t result;
  if (k >= kFirstHighLevel) {
    result = 1000 * (k % 2 ? k : k - 1);
  } else if (k >= kIfrHighLevel) {
    result = eastbound ? 27000 : 1000 * k;
  } else if (ifr) {
    int s = 1;
    if (r == 0) {
      s = 0;
    } else if (r > 500) {
      ++k;
      s = -1;
    }
    if (eastbound && k % 2 == 0) {
      k = s < 0 ? k - 1 : k + 1;
      if (k == 0) k = 1;
    } else if (!eastbound && k % 2 != 0) {
      k = s < 0 ? k - 1 : k + 1;
      if (k == 0) k = 2;
    }
    result = 1000 * k;
  } else if (k >= kVfrTopLevel) {
    result = eastbound ? 17500 : 16500;
  } else {
    if (r > 500) ++k;
    if (eastbound && k % 2 == 0) {
      --k;
      if (k == 0) k = 1;
    } else if (!eastbound && k % 2 != 0) {
      --k;
      if (k == 0) k = 2;
    }
    result = 1000 * k + 500;
  }
  // A level the type cannot reach is taken two levels lower.
  if (result > TypeCeiling(type)) result -= 2000;
  return result;
}

bool IsEastbound(double departureLongitude, double destinationLongitude) {
  return departureLongitude >= destinationLongitude;
}

// Type 5 sits in row 1 and pushes types 1 to 4 one row down; the two functions must stay inverses.
int TypeToRow(int type) { return type == 0 ? 0 : type == 5 ? 1 : type + 1; }
int RowToType(int row) { return row == 0 ? 0 : row == 1 ? 5 : row - 1; }

int32_t ReadInteger(const char* text) {
  if (!text) return 0;
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void RouteSettings::Start(int type) {
  type_ = type;
  ifr_ = 0;
  altitude_ = 5000;
  power_ = 70;
  minimumPower_ = TypeMinimumPower(type);
  SetAltitude(altitude_);
  SetPower(power_);
}

void RouteSettings::SetAltitude(int32_t feet) {
  altitude_ = std::max(std::min(feet, GetCeiling()), kAltitudeFloor);
}

void RouteSettings::SetPower(int32_t percent) {
  power_ = std::max(std::min<int32_t>(percent, kMaximumPower), minimumPower_);
}

void RouteSettings::SetIfr(bool on) {
  ifr_ = on ? 1 : 0;
  SetAltitude(altitude_);
}

// No VFR test is needed, as the altitude can only fall here and the other setters already hold it
// to 18000 ft.
void RouteSettings::SetType(int type) {
  type_ = type;
  minimumPower_ = TypeMinimumPower(type);
  altitude_ = std::min(altitude_, TypeCeiling(type));
  power_ = std::max(power_, minimumPower_);
}

// The request is filled before the comparison, so a new wizard's request gets its values even when
// the result is false.
bool RouteSettings::Apply(PlanRequest& request, AppliedSettings& last) const {
  request.ifr = ifr_;
  request.aircraftType = static_cast<int16_t>(type_);
  request.cruiseAltitude = altitude_;
  request.power = static_cast<int16_t>(power_);
  if (last.ifr == ifr_ && last.aircraftType == type_ && last.altitude == altitude_ &&
      last.power == power_)
    return false;
  last = AppliedSettings{ifr_, type_, altitude_, power_};
  return true;
}

// Cruise 5000 over 6200 ft takes the clearance through -1200, -200, 800, 1800 and 2800, ending at
// cruise 9000. Once the clamp holds the cruise back, the clearance is recomputed and may stay
// negative; without the break the loop would not end.
void RaiseClearance(PlanRequest& request, int32_t highestElevation) {
  request.clearance = request.cruiseAltitude - highestElevation;
  if (request.clearance >= 0) return;
  while (request.clearance < kMinimumClearance) {
    request.clearance += 1000;
    request.cruiseAltitude =
        ClampCruiseAltitude(request.cruiseAltitude + 1000, request.aircraftType, request.ifr != 0);
    if (request.cruiseAltitude != request.clearance + highestElevation) {
      request.clearance = request.cruiseAltitude - highestElevation;
      break;
    }
  }
}

}  // namespace planner
