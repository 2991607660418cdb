// The pilot's leg-by-leg table of a flight plan: course, wind at the cruise altitude from
// the plan's weather, ground speed, magnetic heading, distance, time and fuel per leg, the
// totals, and the actual times, speeds and fuel of the legs flown. The cruise figures come
// from one performance table per aircraft type. The views rebuild the log each time they
// open; the computation itself is pure, with the variation and wind lookups passed in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "navigation/FlightPlan.h"
#include "navigation/PlanWeather.h"

struct NavLogEntry {
  char ident[16] = "";
  int16_t magneticHeading = 0;  // 1..360
  int16_t windComponent = 0;    // knots along the course, positive for a tailwind
  int16_t groundSpeed = 0;
  int32_t legDistance = 0;  // nautical miles, rounded
  int32_t remaining = 0;    // nautical miles left after the leg, truncated
  int16_t timeEnRoute = 0;  // minutes; -1 when the leg cannot be flown
  int16_t actualTime = -1;
  int16_t actualGroundSpeed = -1;
  int16_t estimatedArrival = -1;  // minute of the day
  int16_t actualArrival = -1;     // may pass 1439 after midnight
  float fuelUsed = 0;
  float fuelRemaining = 0;
  float actualFuel = -1.0f;
  // False when the wind at the cruise altitude is at least as strong as the airspeed: the
  // leg has no ground speed, so its time, fuel and arrival are unknown.
  bool flyable = true;
};

struct NavLog {
  std::string title;
  int32_t cruiseAltitude = 0;
  int16_t power = 0;
  int16_t aircraftType = -1;  // of the plan; -1 without one
  int16_t fuelCapacity = 0;  // gallons for piston types, pounds for turbines
  int16_t trueAirspeed = 0;
  float fuelFlow = 0;  // per hour, in the capacity's unit
  std::string departureIdent;
  int32_t totalDistance = 0;
  int16_t totalHours = 0, totalMinutes = 0;
  int16_t departureHour = 0, departureMinute = 0;
  float totalFuel = 0;
  // False when some leg cannot be flown: the totals then leave it out.
  bool complete = true;
  std::vector<NavLogEntry> entries;
};

// What the log reads of the world, replaceable for a computation outside it.
struct NavLogSources {
  // Magnetic variation and grid convergence at a world position, 16-bit angles.
  std::function<void(int32_t x, int32_t z, int16_t& variation, int16_t& convergence)> variation;
  // The plan weather's wind band at a route point for the cruise altitude.
  std::function<PlanWind(FlightPlan& plan, const FlightPlanNode& point, uint16_t altitude)> wind;
  std::string noPlanTitle;  // the title of a log without an active plan
  std::string titleWord;    // between the first and the last ident
};

// The world's lookups and the language pack's texts.
NavLogSources WorldNavLogSources();

NavLog BuildNavigationLog(FlightPlan* plan, const NavLogSources& sources);
// Rebuilds gNavLog from the world's lookups.
void ComputeNavigationLog(FlightPlan* plan);
extern NavLog gNavLog;

// Cruise performance: the log's altitude and power in, its airspeed and fuel flow out.
void LookupCruise172(NavLog& log);
void LookupCruiseBonanza(NavLog& log);
void LookupCruiseBaron(NavLog& log);
void LookupCruiseKing(NavLog& log);
void LookupCruiseCitation(NavLog& log);
// Fuel capacity of an aircraft type; 0 for an unknown type.
int16_t FuelCapacity(int aircraftType);
bool IsPistonAircraft(int aircraftType);

double InterpolateLinear(double x0, double x1, double y0, double y1, double x);
// True course in whole degrees, 0 north (+z), 90 east (+x).
int16_t LegCourse(const FlightPlanNode& from, const FlightPlanNode& to);
// Knots; 0 when the wind is too strong for the airspeed to make way along the course.
int GroundSpeed(int16_t course, int16_t windDirection, int16_t windSpeed, int16_t trueAirspeed);
// True heading in degrees, 0 up to 360.
double WindHeading(int16_t course, int16_t windDirection, int16_t windSpeed, int16_t groundSpeed);
// The plan weather's direction rounded to tens of degrees, 360 for north.
int16_t RoundedWindDirection(int32_t angle16);
