/*
 * Computes a flight plan's leg table from the plan, a cruise table per aircraft type and the wind
 * and variation callbacks in NavLogSources. BuildNavigationLog settles the cruise airspeed and
 * fuel flow first, since the ground speed, time and fuel of a leg follow from them. It then walks
 * the legs in order, carrying distance, fuel and elapsed minutes from one to the next, and closes
 * with a row for the destination. Wind directions name where the wind blows from.
 * ComputeNavigationLog runs this with the world's sources and replaces gNavLog.
 */
#include "navigation/NavLog.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "app/Application.h"
#include "navigation/chart/MagneticVariation.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "resources/common/ids.h"

NavLog gNavLog;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
// 65536 / 360 to two decimals; dividing a 16-bit angle by it gives degrees, so 16384 comes out as
// about 90.
constexpr double kAngleUnitsPerDegree = 182.04;

// The value arrays are bare pointers without a length; their size must be altitudes times powers,
// which the static_asserts below hold the data to.
struct CruiseTable {
  std::span<const int32_t> altitudes;
  std::span<const int32_t> powers;
  const int16_t* airspeeds;  // row by row, one column per power
  const double* flows;
};

// The axes must ascend, because Locate stops at the first entry above the value.
constexpr int32_t k172Altitudes[] = {2000, 3000, 4000,  5000,  6000, 7000,
                                     8000, 9000, 10000, 11000, 12000};
constexpr int32_t k172Powers[] = {50, 55, 60, 65, 70, 75};
constexpr int16_t k172Airspeeds[] = {
    91,  97,  101, 106, 109, 113, 91,  97,  102, 107, 111, 114, 91,  97,  103, 108, 112,
    116, 92,  97,  104, 109, 113, 117, 92,  97,  104, 109, 114, 117, 93,  99,  105, 110,
    115, 119, 93,  100, 106, 111, 115, 120, 93,  101, 107, 112, 116, 121, 93,  101, 107,
    112, 117, 122, 94,  102, 108, 113, 118, 123, 95,  102, 108, 113, 118, 123};
constexpr double k172Flows[] = {
    5.8, 6.3, 6.7, 7.2, 7.8, 8.4, 5.8, 6.3, 6.7, 7.3, 7.8, 8.4, 5.8, 6.2, 6.7, 7.3, 7.8,
    8.4, 5.8, 6.2, 6.7, 7.3, 7.9, 8.4, 5.7, 6.2, 6.7, 7.3, 7.9, 8.4, 5.8, 6.2, 6.7, 7.3,
    7.9, 8.4, 5.8, 6.2, 6.7, 7.3, 7.9, 8.4, 5.8, 6.2, 6.7, 7.3, 7.9, 8.4, 5.8, 6.2, 6.7,
    7.2, 7.8, 8.4, 5.8, 6.2, 6.7, 7.2, 7.8, 8.3, 5.8, 6.2, 6.7, 7.2, 7.7, 8.2};

constexpr int32_t kBonanzaAltitudes[] = {2000,  3000,  4000,  5000,  6000,  7000,  8000, 9000,
                                         10000, 11000, 12000, 13000, 14000, 15000, 16000};
constexpr int32_t kBonanzaPowers[] = {45, 55, 65, 75};
constexpr int16_t kBonanzaAirspeeds[] = {
    131, 145, 156, 166, 132, 146, 157, 167, 133, 147, 159, 169, 134, 148, 160,
    170, 135, 148, 161, 172, 135, 149, 162, 172, 136, 150, 163, 170, 137, 149,
    161, 169, 137, 148, 160, 168, 138, 147, 158, 167, 138, 145, 157, 165, 138,
    142, 155, 164, 138, 139, 152, 162, 137, 138, 150, 160, 137, 137, 147, 158};
constexpr double kBonanzaFlows[] = {
    9.6,  11.5, 13.3, 15.2, 9.6,  11.5, 13.3, 15.2, 9.6,  11.5, 13.3, 15.2, 9.6,  11.5, 13.3,
    15.2, 9.6,  11.5, 13.3, 15.2, 9.6,  11.5, 13.3, 15.0, 9.6,  11.5, 13.3, 14.4, 9.6,  11.2,
    12.7, 14.0, 9.6,  11.0, 12.3, 13.5, 9.6,  10.7, 11.9, 13.1, 9.6,  10.4, 11.5, 12.6, 9.6,
    10.0, 11.1, 12.2, 9.6,  9.7,  10.7, 11.8, 9.6,  9.4,  10.4, 11.4, 9.6,  9.1,  10.0, 11.0};

constexpr int32_t kBaronAltitudes[] = {2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000};
constexpr int32_t kBaronPowers[] = {55, 65, 75};
constexpr int16_t kBaronAirspeeds[] = {152, 174, 193, 158, 180, 199, 163, 187, 200, 169, 189, 198,
                                       172, 186, 196, 168, 183, 193, 164, 180, 189, 157, 175, 185};
constexpr double kBaronFlows[] = {9.4,  12.4, 15.7, 9.8,  13.0, 16.4, 10.2, 13.5,
                                  15.9, 10.5, 13.3, 14.7, 10.6, 12.4, 13.7, 9.9,
                                  11.5, 12.8, 9.3,  10.8, 11.8, 8.7,  10.0, 11.0};

constexpr int32_t kKingAltitudes[] = {2000,  4000,  6000,  8000,  10000, 12000,
                                      14000, 16000, 18000, 20000, 22000, 24000,
                                      26000, 28000, 29000, 31000, 33000, 35000};
// Shared by the King and Citation tables, so a new column here needs values in both.
constexpr int32_t kTurbinePowers[] = {65, 75};
constexpr int16_t kKingAirspeeds[] = {245, 250, 250, 255, 254, 260, 259, 265, 264, 270, 270, 276,
                                      275, 281, 280, 287, 286, 289, 287, 290, 288, 291, 287, 290,
                                      285, 288, 282, 285, 280, 283, 275, 279, 269, 273, 260, 264};
constexpr double kKingFlows[] = {918, 956, 892, 926, 866, 900, 842, 878, 820, 858, 800, 836,
                                 786, 822, 776, 812, 770, 776, 736, 736, 700, 700, 656, 658,
                                 610, 610, 562, 564, 540, 542, 498, 500, 458, 460, 418, 418};

constexpr int32_t kCitationAltitudes[] = {5000,  10000, 15000, 17000, 19000, 21000, 23000, 25000,
                                          27000, 29000, 31000, 33000, 35000, 37000, 39000};
constexpr int16_t kCitationAirspeeds[] = {190, 279, 203, 300, 216, 323, 224, 333, 232, 343,
                                          234, 354, 242, 365, 251, 375, 263, 376, 273, 376,
                                          287, 376, 298, 374, 298, 371, 308, 357, 321, 343};
constexpr double kCitationFlows[] = {645, 1108, 620, 1088, 594, 1080, 592, 1081, 591, 1087,
                                     571, 1086, 570, 1090, 572, 1085, 576, 1031, 580, 977,
                                     590, 926,  597, 874,  578, 821,  587, 733,  610, 666};

// LookupCruise indexes without a bounds check. An altitude or power added without its values stops
// here at compile time: 11 altitudes and 6 powers need 66 values.
static_assert(std::size(k172Airspeeds) == std::size(k172Altitudes) * std::size(k172Powers));
static_assert(std::size(k172Flows) == std::size(k172Airspeeds));
static_assert(std::size(kBonanzaAirspeeds) ==
              std::size(kBonanzaAltitudes) * std::size(kBonanzaPowers));
static_assert(std::size(kBonanzaFlows) == std::size(kBonanzaAirspeeds));
static_assert(std::size(kBaronAirspeeds) == std::size(kBaronAltitudes) * std::size(kBaronPowers));
static_assert(std::size(kBaronFlows) == std::size(kBaronAirspeeds));
static_assert(std::size(kKingAirspeeds) == std::size(kKingAltitudes) * std::size(kTurbinePowers));
static_assert(std::size(kKingFlows) == std::size(kKingAirspeeds));
static_assert(std::size(kCitationAirspeeds) ==
              std::size(kCitationAltitudes) * std::size(kTurbinePowers));
static_assert(std::size(kCitationFlows) == std::size(kCitationAirspeeds));

// The index of a value along an ascending list: exact when it equals an entry, otherwise
// the entry below it, to be interpolated towards the next. Past the end the last entry,
// exact. Before the start the table's first step extends downwards for altitudes; a power
// below the first column is taken as that column, since plans from files carry any power.
struct Position {
  int index;
  // When false, index + 1 is a valid entry too, which the interpolation relies on; that holds for
  // lists of two or more entries.
  bool exact;
};

Position Locate(std::span<const int32_t> list, int32_t value, bool extrapolateBelow) {
  // In the 172's powers, 62 stops at 65 and returns the entry for 60 as not exact; 80 runs off the
  // end and returns 75 as exact, so the figures are held there.
  for (size_t k = 0; k < list.size(); ++k) {
    if (value == list[k]) return {static_cast<int>(k), true};
    if (value < list[k]) {
      if (k == 0) return extrapolateBelow ? Position{0, false} : Position{0, true};
      return {static_cast<int>(k) - 1, false};
    }
  }
  return {static_cast<int>(list.size()) - 1, true};
}

// Interpolates along the altitude in the neighbouring power columns, then between those results by
// power. For the Baron at altitude 3000 and power 60 the columns give 155 and 177, and halfway
// between them is 166; the flow becomes 11.15 the same way. The log's cruiseAltitude and power
// must be set before the call.
void LookupCruise(const CruiseTable& t, NavLog& log) {
  const double a = log.cruiseAltitude;
  const double p = log.power;
  const Position row = Locate(t.altitudes, log.cruiseAltitude, true);
  const Position col = Locate(t.powers, log.power, false);
  const int columns = static_cast<int>(t.powers.size());
  auto cell = [&](const auto* values, int r, int c) { return double(values[r * columns + c]); };
  // Along the altitudes in column c.
  auto byAltitude = [&](const auto* values, int c) {
    const int r = row.index;
    if (row.exact) return cell(values, r, c);
    return InterpolateLinear(t.altitudes[r], t.altitudes[r + 1], cell(values, r, c),
                             cell(values, r + 1, c), a);
  };
  auto value = [&](const auto* values) {
    const int c = col.index;
    if (col.exact) return byAltitude(values, c);
    return InterpolateLinear(t.powers[c], t.powers[c + 1], byAltitude(values, c),
                             byAltitude(values, c + 1), p);
  };
  const double airspeed = value(t.airspeeds);
  log.trueAirspeed = static_cast<int16_t>(airspeed + 0.5);
  log.fuelFlow = static_cast<float>(value(t.flows));
}

// Minutes of the day as hours and minutes, a rounded 60 carried into the hours.
void SplitHours(double hours, int16_t& whole, int16_t& minutes) {
  int h = static_cast<int>(hours);
  int m = static_cast<int>((hours - h) * 60.0 + 0.5);
  // 1.995 hours leaves 59.7 minutes, which rounds to 60 and becomes 2:00.
  if (m >= 60) {
    h += m / 60;
    m %= 60;
  }
  whole = static_cast<int16_t>(h);
  minutes = static_cast<int16_t>(m);
}

int16_t MagneticHeading(double trueHeading, int16_t variation, int16_t convergence) {
  // Taking off a half here and adding 1 after the modulo rounds a positive value to the nearest
  // degree and yields 360 where a plain modulo would give 0. True heading 100 with a variation of
  // 1820 units, about 10 degrees, gives 89.5, cut to 89, then 90.
  int m = static_cast<int>(
      trueHeading - (convergence / kAngleUnitsPerDegree + variation / kAngleUnitsPerDegree + 0.5));
  m = m % 360 + 1;
  // The % operator keeps the sign, so a variation larger than the heading can leave a negative
  // value: -20 becomes 340.
  if (m <= 0) m += 360;
  return static_cast<int16_t>(m);
}

void CopyIdent(char (&out)[16], const char* ident) { std::snprintf(out, sizeof out, "%s", ident); }

}  // namespace

double InterpolateLinear(double x0, double x1, double y0, double y1, double x) {
  // x may lie outside x0 to x1, which LookupCruise uses below its lowest altitude: with 156 at
  // 2000 and 157 at 3000, x = 1000 gives 157 - 1 * 2000 / 1000 = 155. x0 and x1 must differ, or
  // this divides by zero.
  return y1 - (y1 - y0) * (x1 - x) / (x1 - x0);
}

void LookupCruise172(NavLog& log) {
  LookupCruise({k172Altitudes, k172Powers, k172Airspeeds, k172Flows}, log);
}
void LookupCruiseBonanza(NavLog& log) {
  LookupCruise({kBonanzaAltitudes, kBonanzaPowers, kBonanzaAirspeeds, kBonanzaFlows}, log);
}
void LookupCruiseBaron(NavLog& log) {
  LookupCruise({kBaronAltitudes, kBaronPowers, kBaronAirspeeds, kBaronFlows}, log);
}
void LookupCruiseKing(NavLog& log) {
  LookupCruise({kKingAltitudes, kTurbinePowers, kKingAirspeeds, kKingFlows}, log);
}
void LookupCruiseCitation(NavLog& log) {
  LookupCruise({kCitationAltitudes, kTurbinePowers, kCitationAirspeeds, kCitationFlows}, log);
}

int16_t FuelCapacity(int type) {
  static constexpr int16_t kCapacities[] = {40, 74, 194, 3212, 3212, 56};
  return type >= 0 && type < 6 ? kCapacities[type] : 0;
}

// Also decides the unit of the actual fuel in BuildNavigationLog.
bool IsPistonAircraft(int type) { return type == 0 || type == 1 || type == 2 || type == 5; }

int16_t LegCourse(const FlightPlanNode& from, const FlightPlanNode& to) {
  // Widening to double first keeps the difference of two far-apart positions from overflowing 32
  // bits.
  const double dx = static_cast<double>(to.x) - from.x;
  const double dz = static_cast<double>(to.z) - from.z;
  if (dx == 0) return dz < 0 ? 180 : 0;
  const int t = static_cast<int>(std::atan2(dz, dx) * 360.0 / 6.283185307179586 + 0.5);
  // atan2 counts counter-clockwise from east, a course clockwise from north, hence 90 - t.
  // North-west has t = 135, where 450 - 135 = 315 keeps the course from going negative.
  return static_cast<int16_t>(t <= 90 ? 90 - t : 450 - t);
}

int GroundSpeed(int16_t course, int16_t windDirection, int16_t windSpeed, int16_t trueAirspeed) {
  // Solves the wind triangle for the speed along the course. At 120 knots of airspeed, 20 knots
  // from straight ahead give 100, and 20 from straight behind give 140; from the side, part of the
  // airspeed goes into holding the course and 118 is left.
  const double headwind = windSpeed * std::cos((course - windDirection) * kRadiansPerDegree);
  const int w2 = windSpeed * windSpeed;
  const int v2 = trueAirspeed * trueAirspeed;
  const double square = headwind * headwind - (w2 - v2);
  // Negative when the crosswind part alone exceeds the airspeed, so that no heading holds the
  // course.
  if (square < 0) return 0;
  const double speed = -headwind + std::sqrt(square);
  return speed > 0 ? static_cast<int>(speed) : 0;
}

double WindHeading(int16_t course, int16_t windDirection, int16_t windSpeed, int16_t groundSpeed) {
  const double c = course * kRadiansPerDegree;
  const double w = windDirection * kRadiansPerDegree;
  // The ground vector plus the vector towards the wind's origin is the way the nose must point. On
  // course 0 at 118 knots, with 20 knots from 90, that is 20 east and 118 north, a heading of
  // about 9.6. The ground speed must come from GroundSpeed with the same wind, or the triangle
  // does not close.
  const double y = groundSpeed * std::sin(c) + windSpeed * std::sin(w);
  const double x = groundSpeed * std::cos(c) + windSpeed * std::cos(w);
  // atan2 covers the quadrants and a vector along the north-south line, where y / x fails.
  double t = std::atan2(y, x) / kRadiansPerDegree;
  if (t < 0) t += 360.0;
  return t;
}

int16_t RoundedWindDirection(int32_t angle16) {
  int w = static_cast<int>(angle16 / kAngleUnitsPerDegree);
  // 94 goes to 90 and 95 to 100; what lies below 5 goes to 0 and is returned as 360.
  w = (w + 5) / 10 * 10;
  return static_cast<int16_t>(w == 0 ? 360 : w);
}

NavLogSources WorldNavLogSources() {
  NavLogSources s;
  s.variation = [](int32_t x, int32_t z, int16_t& v, int16_t& k) {
    GetMagneticVariation(x, z, v, k);
  };
  s.wind = [](FlightPlan& plan, const FlightPlanNode& point, uint16_t altitude) {
    // The plan must hold at least one node here; BuildNavigationLog asks for wind only when there
    // are two or more.
    const int n = plan.GetNodeCount();
    return GetPlanWindBand(plan, plan.GetNode(0), point, plan.GetNode(n - 1), altitude);
  };
  s.noPlanTitle = plat::LoadStringText(gApplication.resourceLibrary, IDS_PLAN_LOG_NO_PLAN);
  s.titleWord = plat::LoadStringText(gApplication.resourceLibrary, IDS_PLAN_LOG_TITLE_WORD);
  return s;
}

NavLog BuildNavigationLog(FlightPlan* plan, const NavLogSources& src) {
  NavLog log;
  // Set before the check, so a null, inactive or empty plan still gives a log with a title, type
  // -1 and no entries.
  log.title = src.noPlanTitle;
  if (plan == nullptr || !plan->IsActive() || plan->GetNodeCount() < 1) return log;

  const int n = plan->GetNodeCount();
  const FlightPlanNode& first = plan->GetNode(0);
  const FlightPlanNode& last = plan->GetNode(n - 1);
  log.title = std::string(first.ident) + " " + src.titleWord + " " + last.ident;
  log.cruiseAltitude = plan->GetCruiseAltitude();
  log.power = plan->GetPower();
  const int type = plan->GetAircraftType();
  log.aircraftType = static_cast<int16_t>(type);
  // Needs the altitude and power stored above. Types 0 and 5 share a cruise table but not a fuel
  // capacity; an unknown type keeps airspeed and flow at 0.
  switch (type) {
    case 0:
    case 5:
      LookupCruise172(log);
      break;
    case 1:
      LookupCruiseBonanza(log);
      break;
    case 2:
      LookupCruiseBaron(log);
      break;
    case 3:
      LookupCruiseKing(log);
      break;
    case 4:
      LookupCruiseCitation(log);
      break;
    default:
      break;
  }
  log.fuelCapacity = FuelCapacity(type);
  log.departureIdent = first.ident;

  // Summed up front because each row shows what is left after it. The total is cut while the legs
  // are rounded, so the column need not add up: two legs of 10.6 show 11 and 11, with a total of
  // 21.
  double total = 0;
  for (int i = 0; i + 1 < n; ++i) total += PlanNodeDistance(plan->GetNode(i), plan->GetNode(i + 1));
  log.totalDistance = static_cast<int32_t>(total);
  double remaining = total;

  const int t0 = plan->GetDepartureTime();
  // A negative time means no departure time: the hour and minute stay 0 and the loop skips
  // arrivals and actual figures. 870 gives 14:30.
  if (t0 >= 0) {
    log.departureHour = static_cast<int16_t>(t0 / 60);
    log.departureMinute = static_cast<int16_t>(t0 - 60 * log.departureHour);
  }

  // One row per node: n - 1 legs, each named after its starting node, then the destination.
  log.entries.resize(static_cast<size_t>(n));
  double hoursTotal = 0;
  int minutesSoFar = 0;
  double fuelTotal = 0;
  const uint16_t altitude = static_cast<uint16_t>(log.cruiseAltitude);
  for (int i = 0; i + 1 < n; ++i) {
    const FlightPlanNode& a = plan->GetNode(i);
    const FlightPlanNode& b = plan->GetNode(i + 1);
    NavLogEntry& e = log.entries[static_cast<size_t>(i)];
    const int16_t course = LegCourse(a, b);
    // The wind at the leg's starting node stands for the whole leg.
    const PlanWind band = src.wind(*plan, a, altitude);
    const int16_t windDirection = RoundedWindDirection(band.direction);
    const int16_t windSpeed = static_cast<int16_t>(band.speed);
    const int ground = GroundSpeed(course, windDirection, windSpeed, log.trueAirspeed);
    e.groundSpeed = static_cast<int16_t>(ground);
    const double heading = WindHeading(course, windDirection, windSpeed, e.groundSpeed);
    e.windComponent = static_cast<int16_t>(-static_cast<int>(
        windSpeed * std::cos((course - windDirection) * kRadiansPerDegree) + 0.5));
    char line[160];
    std::snprintf(line, sizeof line,
                  "wind Dir: %d, wind Spd: %d, heading: %d, TAS: %d, GS: %d, true hdg: %f\n",
                  windDirection, windSpeed, course, log.trueAirspeed, ground, heading);
    plat::OutputDebugString(line);

    int16_t variation = 0, convergence = 0;
    src.variation(a.x, a.z, variation, convergence);
    e.magneticHeading = MagneticHeading(heading, variation, convergence);

    const double d = PlanNodeDistance(a, b);
    remaining -= d;
    if (remaining < 0) remaining = 0;
    CopyIdent(e.ident, a.ident);
    e.legDistance = static_cast<int32_t>(d + 0.5);
    e.remaining = static_cast<int32_t>(remaining);

    const float fuelBefore =
        i == 0 ? static_cast<float>(log.fuelCapacity) : log.entries[size_t(i) - 1].fuelRemaining;
    // Guards the division by ground below.
    e.flyable = ground > 0;
    if (e.flyable) {
      const double t = d / ground;
      hoursTotal += t;
      int16_t hh = 0, mm = 0;
      SplitHours(t, hh, mm);
      e.timeEnRoute = static_cast<int16_t>(60 * hh + mm);
      // Arrivals add the rounded minutes of the rows, while the total time sums exact hours: two
      // legs of 10.4 minutes arrive after 20 but total 21.
      minutesSoFar += e.timeEnRoute;
      const double fuel = log.fuelFlow * t;
      e.fuelUsed = static_cast<float>(fuel);
      fuelTotal += fuel;
      // Held at 0 once the tanks would be empty, while totalFuel goes on counting what the route
      // needs.
      e.fuelRemaining = fuelBefore - e.fuelUsed < 0 ? 0.0f : fuelBefore - e.fuelUsed;
    } else {
      // Never set back in the loop, so later legs get no estimated arrival either.
      log.complete = false;
      e.timeEnRoute = -1;
      e.fuelRemaining = fuelBefore;
    }

    if (t0 < 0) continue;
    if (e.flyable && log.complete)
      e.estimatedArrival = static_cast<int16_t>((t0 + minutesSoFar) % 1440);
    int16_t arrivalA = 0, arrivalB = 0;
    uint32_t fuelB = 0;
    if (plan->GetNodeProgress(i, &arrivalA, nullptr) &&
        plan->GetNodeProgress(i + 1, &arrivalB, &fuelB)) {
      // An arrival earlier than the departure belongs to the next day: with t0 at 1430, an arrival
      // at 20 counts as 1460. Unlike the estimate, actualArrival keeps the unwrapped value.
      const int from = arrivalA < t0 ? arrivalA + 1440 : arrivalA;
      const int to = arrivalB < t0 ? arrivalB + 1440 : arrivalB;
      e.actualTime = static_cast<int16_t>(to - from);
      // 30 miles in 15 minutes give 120 knots; a time of zero gives 0 instead of dividing by it.
      e.actualGroundSpeed =
          static_cast<int16_t>(e.actualTime > 0 ? static_cast<int>(d / e.actualTime * 60.0) : 0);
      e.actualArrival = static_cast<int16_t>(to);
      // The scaling gives pounds, which turbine types keep; piston types divide by 6 for gallons.
      // A reading of 25600 is 220 pounds, or 36.7 gallons.
      double fuel = fuelB / 256.0 * 2.2;
      if (IsPistonAircraft(type)) fuel /= 6.0;
      e.actualFuel = static_cast<float>(fuel);
    }
  }
  SplitHours(hoursTotal, log.totalHours, log.totalMinutes);
  log.totalFuel = static_cast<float>(fuelTotal);

  // The early return on an empty plan guarantees that there is a last row.
  NavLogEntry& end = log.entries.back();
  end = NavLogEntry();
  CopyIdent(end.ident, last.ident);
  end.legDistance = static_cast<int32_t>(remaining);
  end.estimatedArrival = 0;
  return log;
}

void ComputeNavigationLog(FlightPlan* plan) {
  // Replaces the whole log, so references to its old entries must not be kept across this call.
  gNavLog = BuildNavigationLog(plan, WorldNavLogSources());
}
