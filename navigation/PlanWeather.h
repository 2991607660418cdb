// The weather a flight plan carries: which of its three sections a point of the route lies
// in, how a section becomes the state of a Weather object, and the section the world takes
// when the aircraft reaches a node. The three global objects hold the winds of the last
// plan briefed, opened or loaded for the briefing displays.
#pragma once

#include <cstdint>

#include "navigation/FlightPlan.h"

class Weather;

extern Weather gDepartureWeather;
extern Weather gEnRouteWeather;
extern Weather gDestinationWeather;

// World units per nautical mile throughout flight planning.
constexpr double kWorldUnitsPerNauticalMile = 473790.8736;

int MetersToFeet(int meters);
int FeetToMeters(int feet);

// Nautical miles between two nodes' world positions.
double PlanNodeDistance(const FlightPlanNode& a, const FlightPlanNode& b);

// One wind band of a section: metres above sea level, a 16-bit angle the wind blows from,
// knots.
struct PlanWind {
  int32_t top = 0, base = 0, direction = 0, speed = 0;
};

const PlanWeather& SelectPlanWeather(FlightPlan& plan, const FlightPlanNode& first,
                                     const FlightPlanNode& point, const FlightPlanNode& last);
PlanWind GetPlanWindBand(FlightPlan& plan, const FlightPlanNode& first, const FlightPlanNode& point,
                         const FlightPlanNode& last, uint16_t altitudeFeet);

void ApplyPlanWinds(const PlanWeather& section, Weather& weather);
void ApplyPlanClouds(const PlanWeather& section, Weather& weather);
// Into the weather given, or the world's when it is null (and then nothing without a world).
void ApplyLegWeather(FlightPlan& plan, Weather* weather = nullptr);
void ApplyFlightPlanWeather(FlightPlan& plan);
