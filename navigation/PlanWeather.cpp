/*
 * Turns the three weather sections of a flight plan into the state of Weather objects. A point of
 * the route is first matched to a section by its distance from the two ends, then that section's
 * winds and cloud deck are spread over the layers of the target. ApplyLegWeather does this for a
 * plan's current node and also sets temperature and pressure, which are static in Weather and so
 * shared by its objects. ApplyFlightPlanWeather fills the three briefing objects with winds only
 * and ends with the leg step.
 */
#include "navigation/PlanWeather.h"

#include <cmath>

#include "app/World.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

// Constructed in this order before main and destroyed in the reverse order after it.
Weather gDepartureWeather;
Weather gEnRouteWeather;
Weather gDestinationWeather;

namespace {

// Row and column numbers into PlanWeather::wind, so their order must stay that of the stored
// table.
enum Band { kSurface = 0, kBand1 = 1, kBand2 = 2, kBand3 = 3 };
enum Field { kTop = 0, kBase = 1, kDirection = 2, kSpeed = 3 };

PlanWind WindOf(const PlanWeather& p, int band) {
  const int32_t* w = p.wind[band];
  return {w[kTop], w[kBase], w[kDirection], w[kSpeed]};
}

void SetLayer(WindLayer& layer, int direction, int speed, int gust) {
  layer.SetDirection(direction);
  layer.SetSpeed(speed);
  layer.SetGustSpeed(gust);
}

}  // namespace

// Both conversions cut the fraction toward zero: 1000 m is 3280.8 ft and gives 3280.
int MetersToFeet(int meters) { return static_cast<int>(meters * 3.2808); }
int FeetToMeters(int feet) { return static_cast<int>(feet * 0.3048); }

// Only x and z count, so a height difference adds nothing. The cast makes the subtraction run in
// double.
double PlanNodeDistance(const FlightPlanNode& a, const FlightPlanNode& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dz = static_cast<double>(b.z) - a.z;
  return std::sqrt(dx * dx + dz * dz) / kWorldUnitsPerNauticalMile;
}

// The departure circle is tested first and wins where the two circles overlap. A point exactly on
// a radius is outside it. The result refers into the plan itself, which lets ApplyLegWeather
// compare sections by address.
const PlanWeather& SelectPlanWeather(FlightPlan& plan, const FlightPlanNode& first,
                                     const FlightPlanNode& point, const FlightPlanNode& last) {
  PlanEnviron& e = plan.GetEnviron();
  if (plan.GetDepartureRadius() > PlanNodeDistance(first, point)) return e.departure;
  if (plan.GetDestinationRadius() > PlanNodeDistance(point, last)) return e.destination;
  return e.enRoute;
}

PlanWind GetPlanWindBand(FlightPlan& plan, const FlightPlanNode& first, const FlightPlanNode& point,
                         const FlightPlanNode& last, uint16_t altitudeFeet) {
  const PlanWeather& s = SelectPlanWeather(plan, first, point, last);
  // The first band whose top lies above the altitude wins, so the tops must rise from band to
  // band. With a top of 1000 m, 3279 ft is in the band and 3280 ft goes on to the next one.
  for (int band : {kSurface, kBand1, kBand2})
    if (altitudeFeet < MetersToFeet(s.wind[band][kTop])) return WindOf(s, band);
  return WindOf(s, kBand3);
}

// One index walks up the wind layers through all the loops, so a layer is written once and the
// layers must be ordered by height.
void ApplyPlanWinds(const PlanWeather& p, Weather& w) {
  const PlanWind surface = WindOf(p, kSurface);
  // The surface layer takes whole degrees by an integer division where the bands above use
  // the exact step; the two may differ by a degree, as stored weather has always shown.
  WindLayer& ground = w.GetWindLayer(0);
  // An angle of 65520 gives 360 here, while the division by 182.04 below would give 359.
  ground.SetDirection(static_cast<int>(static_cast<uint32_t>(surface.direction) / 182u));
  ground.SetSpeed(surface.speed);

  int i = 1;
  constexpr int kLayers = Weather::kWindLayers;
  // Layers below the section's ground are calm.
  while (MetersToFeet(surface.base) + 100 > w.GetWindLayer(i).GetBase()) {
    // The ground gets a margin of 100 ft: a surface base of 300 m is 984 ft, so layers based below
    // 1084 ft are made calm.
    SetLayer(w.GetWindLayer(i), 0, 0, 0);
    // Leaving at the last layer keeps the loop condition from asking for a layer past the end.
    if (++i == kLayers) return;
  }
  // The surface band takes part again, because layer 0 alone was set from it so far.
  for (int band : {kSurface, kBand1, kBand2}) {
    const PlanWind b = WindOf(p, band);
    const int direction = static_cast<int>(b.direction / 182.04);
    // A layer belongs to the band that covers its middle. A band that ends below the middle of the
    // current layer takes none.
    while (MetersToFeet(b.top) > w.GetWindLayer(i).GetMidAltitude()) {
      SetLayer(w.GetWindLayer(i), direction, b.speed, b.speed);
      if (++i == kLayers) return;
    }
  }
  const PlanWind top = WindOf(p, kBand3);
  const int direction = static_cast<int>(top.direction / 182.04);
  // The highest band fills what is left, whatever its own top says.
  for (; i < kLayers; ++i) SetLayer(w.GetWindLayer(i), direction, top.speed, top.speed);
}

void ApplyPlanClouds(const PlanWeather& p, Weather& w) {
  const int t = p.cloud1Top;
  const int b = p.cloud1Base;
  // Cover ends up within 0 to 8, and at most 5 for a deck topping above 20000 ft: a cover of 9
  // gives 5 with a top of 25000 and 8 with a top of 10000.
  int c = p.cloud1Cover;
  if (t > 20000 && c > 5)
    c = 5;
  else if (c >= 9)
    c = 8;
  else if (c < 0)
    c = 0;

  static constexpr int kBases[Weather::kCloudLayers] = {100, 6500, 20000};
  // Emptying the layers first means the early returns below leave no cloud of an earlier section
  // behind.
  for (int i = 0; i < Weather::kCloudLayers; ++i) {
    WeatherCloudLayer& layer = w.GetCloudLayer(i);
    layer.SetCoverage(0);
    layer.SetThickness(0);
    layer.SetBase(kBases[i]);
  }
  // A deck crossing 6500 or 20000 ft is split over consecutive layers with the same cover.
  if (b < 6499) {
    // A deck from 5000 to 22000 ft gives 5000 with thickness 1499 here, then 6500 with 13499, then
    // 20000 with 2000.
    WeatherCloudLayer& layer = w.GetCloudLayer(0);
    layer.SetBase(b);
    layer.SetCoverage(c);
    if (t < 6500) {
      layer.SetThickness(t - layer.GetBase());
      return;
    }
    layer.SetThickness(6499 - layer.GetBase());
  }
  if (b < 19999) {
    WeatherCloudLayer& layer = w.GetCloudLayer(1);
    // A deck that began in the layer below continues from this layer's floor.
    layer.SetBase(b < 6501 ? 6500 : b);
    layer.SetCoverage(c);
    if (t < 20000) {
      layer.SetThickness(t - layer.GetBase());
      return;
    }
    layer.SetThickness(19999 - layer.GetBase());
  }
  if (b < 44999) {
    WeatherCloudLayer& layer = w.GetCloudLayer(2);
    layer.SetBase(b < 20001 ? 20000 : b);
    layer.SetCoverage(c);
    // Cloud stops at 44999 ft, and a deck based there or higher leaves the layers empty.
    layer.SetThickness((t > 44999 ? 44999 : t) - layer.GetBase());
  }
}

void ApplyLegWeather(FlightPlan& plan, Weather* weather) {
  const int cur = plan.GetCurrentNode();
  const int n = plan.GetNodeCount();
  // Also covers a plan without nodes, for which n - 1 would be no valid index.
  if (cur < 0 || cur >= n) return;
  const FlightPlanNode& first = plan.GetNode(0);
  const FlightPlanNode& last = plan.GetNode(n - 1);
  const PlanWeather& s = SelectPlanWeather(plan, first, plan.GetNode(cur), last);
  // Weather is written only on entering a section: if the previous node lies in the same one,
  // nothing changes. Node 0 has no predecessor and goes through.
  if (cur > 0 && &SelectPlanWeather(plan, first, plan.GetNode(cur - 1), last) == &s) return;
  // Remembered before the pointer is replaced, since the sky is refreshed only for the world's own
  // weather.
  const bool world = weather == nullptr;
  if (world) weather = GetWeather();
  if (weather == nullptr) return;
  ApplyPlanWinds(s, *weather);
  ApplyPlanClouds(s, *weather);
  if (world) gWorld.UpdateWeatherSky();
  Weather::SetTemperatureRaw(static_cast<int16_t>(s.temperature));
  Weather::SetPressureRaw(static_cast<int16_t>(s.pressure));
}

void ApplyFlightPlanWeather(FlightPlan& plan) {
  PlanEnviron& e = plan.GetEnviron();
  ApplyPlanWinds(e.departure, gDepartureWeather);
  ApplyPlanWinds(e.enRoute, gEnRouteWeather);
  ApplyPlanWinds(e.destination, gDestinationWeather);
  ApplyLegWeather(gFlightPlan);
}
