// The weather the flight-planning wizard invents for a flight: a plausible pressure,
// temperature, cloud layer and four wind bands for the departure, en-route and destination
// sections, and a summer date and time, drawn from the process-wide generator so that a
// seeded run briefs the same weather. Also the radii of the two airport areas and the lines
// the briefing page lists per section.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/planner/PlanRules.h"
#include "navigation/FlightPlan.h"

class Weather;

namespace planner {

constexpr int32_t kMinimumRadius = 50;  // nautical miles
// Shorter routes share one weather for all three sections.
constexpr double kSharedWeatherDistance = 100.0;

// A third of the route, at least 50 nm; a typed radius is held to the same bounds.
int32_t DefaultRadius(double routeMiles);
int32_t ClampRadius(int64_t radius, double routeMiles);

// A cloud band of an altitude: 0 below 6500 ft, 1 below 20000, else 2.
int CloudBand(int32_t feet);

struct BriefingPlace {
  int32_t x = 0, z = 0;   // world units
  int32_t elevation = 0;  // feet
};

class BriefingGenerator {
 public:
  // The generator's draws, 0 to 32767; the process-wide one unless a test gives another.
  explicit BriefingGenerator(std::function<int()> random = {});

  // The whole briefing into the request's environment block. The cruise altitude is raised
  // above the route's highest node and set to the level the rules give; the weather is made
  // for the altitude before that level was taken.
  void Generate(PlanRequest& request, const BriefingPlace& departure,
                const BriefingPlace& destination, int32_t highestElevation, double routeMiles,
                bool eastbound);

  // The generator's parts, in the order Generate draws them.
  void RandomVfrCloudLayer(PlanWeather& section, bool lift);
  void RandomIfrCloudLayer(PlanWeather& section);
  void GenerateWinds(PlanWeather& section);
  void GenerateWindBands(PlanWeather& section, int32_t elevation);
  int RandomWindDirection();
  int RandomWindSpeed(int direction);

  int32_t GetGenerationAltitude() const { return altitude_; }
  // For the parts used alone.
  void SetConditions(bool ifr, int32_t altitude, int32_t departureElevation) {
    ifr_ = ifr;
    altitude_ = altitude;
    departureElevation_ = departureElevation;
  }

 private:
  int Draw();
  int32_t HighLayerBase();
  void VaryRouteClouds(PlanWeather& enRoute, PlanWeather& destination, const PlanWeather& first);
  void Vary(PlanWeather& section);

  std::function<int()> random_;
  bool ifr_ = false;
  int32_t altitude_ = 0;
  int32_t departureElevation_ = 0;
  int32_t meanElevation_ = 0;
  int32_t destinationElevation_ = 0;
};

// The briefing's words from the language pack.
struct BriefingWords {
  std::string enRouteLabel, temperatureLabel, temperatureUnit, windsAloftLabel;
  std::string sky[4];  // clear; few, broken and overcast, each with the cloud base
};
const BriefingWords& LoadBriefingWords();

// One section's lines: the temperature (with the airport's name, none en route), the sky
// and the winds of the weather's layers above the section's ground, the label and two on
// the first line and three on each further line.
std::vector<std::string> BriefingSectionLines(const PlanWeather& section, const Weather& weather,
                                              const char* place, const BriefingWords& words);

// The sections' winds into the three briefing weather objects.
void ApplyBriefingWinds(const PlanEnviron& environ);

}  // namespace planner
