/*
 * Invents the weather of a flight plan and puts it into words for the briefing page. Generate
 * settles the cruise altitude first and keeps it in members with the flight rules and elevations,
 * where the cloud and wind parts read them. It then draws time, pressure, temperature, clouds and
 * winds in that order. The draws come from one stream, so adding, dropping or moving one changes
 * what a seeded run produces after it. ApplyBriefingWinds must follow Generate and come before
 * BriefingSectionLines, which takes its wind texts from a Weather object and the other values from
 * the section.
 */
#include "dialogs/planner/BriefingGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/services/UiServices.h"
#include "dialogs/weather/WeatherForms.h"
#include "navigation/NavLog.h"
#include "navigation/PlanWeather.h"
#include "platform/kernel/System.h"
#include "resources/common/ids.h"
#include "ui/TextPlaces.h"
#include "world/weather/Weather.h"

namespace planner {
namespace {

constexpr int32_t kHighestCloudTop = 45000;
constexpr int32_t kCloudLift = 1100;  // a VFR layer stays this far above the ground
// The cloud ceiling in metres: 45000 ft * 0.3048 = 13716.
constexpr int32_t kTopWindMeters = 13716;
// With 65536 to the full circle these are about 20 and 50 degrees.
constexpr int kVfrSpread = 3640, kIfrSpread = 9100;  // 16-bit angles
// About one degree; as a lower bound it keeps a drawn direction from being zero.
constexpr int kLowestDirection = 183;
// Slightly less than 65536 / 360, so that even 360 degrees gives 65527 and stays within 16 bits.
constexpr double kPlanAngleUnitsPerDegree = 182.02;
// Radius nautical miles to the section start's offset.
constexpr double kRadiusOffsetScale = 7.15;
constexpr int kMaxCover = 8;

// The columns of a row of PlanWeather::wind; its four rows are height bands from the ground up.
enum Field { kTop, kBase, kDirection, kSpeed };

// Raises a layer whose base is too low and keeps its thickness, unless the top meets the ceiling.
// With lowest 4100, a layer from 2500 to 3200 moves up 1600 and lies from 4100 to 4800.
void Lift(PlanWeather& p, int32_t lowest) {
  if (p.cloud1Base >= lowest) return;
  const int32_t delta = lowest - p.cloud1Base;
  p.cloud1Base = lowest;
  p.cloud1Top = std::min(p.cloud1Top + delta, kHighestCloudTop);
}

// Copies the four bands of four fields as one block and leaves the section's clouds, pressure and
// temperature alone.
void CopyWinds(PlanWeather& to, const PlanWeather& from) {
  std::copy(&from.wind[0][0], &from.wind[0][0] + 16, &to.wind[0][0]);
}

}  // namespace

// The third is cut to whole miles before the comparison: 600 nm gives 200, while 90 nm gives 30
// and so the minimum of 50.
int32_t DefaultRadius(double routeMiles) {
  return std::max(static_cast<int32_t>(routeMiles / 3), kMinimumRadius);
}

// The minimum is applied last so that it wins on short routes: on 90 nm a radius of 500 is cut to
// 30 and then raised to 50. The 64-bit parameter takes any unsigned 32-bit input without turning
// it negative.
int32_t ClampRadius(int64_t radius, double routeMiles) {
  const int64_t third = static_cast<int64_t>(routeMiles / 3);
  if (radius > third) radius = third;
  if (radius < kMinimumRadius) radius = kMinimumRadius;
  return static_cast<int32_t>(radius);
}

// A height on a boundary belongs to the upper band: 6500 gives 1 and 20000 gives 2.
int CloudBand(int32_t feet) { return feet < 6500 ? 0 : feet < 20000 ? 1 : 2; }

BriefingGenerator::BriefingGenerator(std::function<int()> random) : random_(std::move(random)) {}

int BriefingGenerator::Draw() { return random_ ? random_() : plat::Random(); }

void BriefingGenerator::Generate(PlanRequest& request, const BriefingPlace& departure,
                                 const BriefingPlace& destination, int32_t highestElevation,
                                 double routeMiles, bool eastbound) {
  ifr_ = request.ifr != 0;
  departureElevation_ = departure.elevation;
  destinationElevation_ = destination.elevation;
  FlightPlanNode from, to;
  from.x = departure.x;
  from.z = departure.z;
  to.x = destination.x;
  to.z = destination.z;
  const int course = LegCourse(from, to);
  const double radians = course * 3.14159265359 / 180;
  const double s = std::sin(radians), c = std::cos(radians);
  // The distances from each airport to its section boundary, measured along the course: a radius
  // of 50 gives 50 * 7.15, cut to 357.
  const int32_t a = static_cast<int32_t>(request.departureRadius * kRadiusOffsetScale);
  const int32_t b = static_cast<int32_t>(request.destinationRadius * kRadiusOffsetScale);
  meanElevation_ = (destination.elevation + departure.elevation) / 2;

  const int type = request.aircraftType;
  // A cruise below the highest ground climbs in steps of 1000 ft until it also has the minimum
  // clearance; one already at or above that ground is left alone.
  if (request.cruiseAltitude < highestElevation) {
    while (request.cruiseAltitude < highestElevation + kMinimumClearance) {
      request.clearance += 1000;
      const int32_t raised = request.cruiseAltitude + 1000;
      request.cruiseAltitude = ClampCruiseAltitude(raised, type, ifr_);
      // The clamp cut this step short, so no further step can help. The part cut off is taken back
      // from the clearance: a raise to 18500 held at 18000 counts as 500, not 1000.
      if (request.cruiseAltitude < raised) {
        request.clearance -= raised - request.cruiseAltitude;
        break;
      }
    }
  }
  // Kept before the altitude rule changes the request, since the cloud and wind parts below work
  // from this member.
  altitude_ = request.cruiseAltitude;
  request.cruiseAltitude =
      ApplyAltitudeRule(ClampCruiseAltitude(altitude_, type, ifr_), type, ifr_, eastbound);

  PlanEnviron& e = request.environ;
  // X goes with the sine and Z with the cosine of the course. The en-route section starts past the
  // departure, and the destination section starts short of the destination.
  e.enRouteStartX = static_cast<int32_t>(departure.x + a * s);
  e.enRouteStartZ = static_cast<int32_t>(departure.z + a * c);
  e.destinationStartX = static_cast<int32_t>(destination.x - b * s);
  e.destinationStartZ = static_cast<int32_t>(destination.z - b * c);
  e.course = static_cast<int32_t>(course * kPlanAngleUnitsPerDegree);

  // Draws 0 to 7 give 8 to 15 o'clock; 8 and 9 both give 19, so about one briefing in five is in
  // the evening.
  const int r = Draw() % 10;
  e.hour = static_cast<uint8_t>(r >= 8 ? 19 : r + 8);
  e.minute = static_cast<uint8_t>(Draw() % 60);
  // Days end at 30, which exists in June, July and August alike.
  e.day = static_cast<uint8_t>(Draw() % 30 + 1);
  e.month = static_cast<uint8_t>(Draw() % 3 + 6);

  PlanWeather* sections[3] = {&e.departure, &e.enRoute, &e.destination};
  // Shown as inches by BriefingSectionLines, the IFR range is 29.76 to 30.07 and the VFR range
  // 29.81 to 30.02.
  for (PlanWeather* p : sections)
    p->pressure = ifr_ ? Draw() % 2540 + 14499 : Draw() % 1720 + 14908;
  // In 1/256 degree: 3840 is 15 degrees, and the draw moves it by up to 5 either way, giving 10 to
  // 20.
  for (PlanWeather* p : sections) p->temperature = 3840 + (Draw() % 11 - 5) * 256;
  for (PlanWeather* p : sections) p->cloud1Top = p->cloud1Base = p->cloud1Cover = 0;

  const bool shared = routeMiles < kSharedWeatherDistance;
  if (ifr_)
    RandomIfrCloudLayer(e.departure);
  else
    RandomVfrCloudLayer(e.departure, true);
  // The assignment copies whole sections, so the departure's pressure and temperature replace
  // those drawn for the other two.
  if (shared) {
    e.enRoute = e.destination = e.departure;
  } else {
    VaryRouteClouds(e.enRoute, e.destination, e.departure);
  }

  GenerateWinds(e.departure);
  GenerateWindBands(e.departure, departure.elevation);
  // The winds did not exist yet when the sections were copied above, so a shared briefing copies
  // them now.
  if (shared) {
    CopyWinds(e.enRoute, e.departure);
    CopyWinds(e.destination, e.departure);
  } else {
    GenerateWinds(e.enRoute);
    GenerateWindBands(e.enRoute, meanElevation_);
    GenerateWinds(e.destination);
    GenerateWindBands(e.destination, destination.elevation);
  }
}

// The base of a layer above both 20000 ft and the cruise: 20000 to 44000 for a cruise below 19000,
// otherwise at least 1000 ft over it. A cruise of 25000 gives 26000 to 45000.
int32_t BriefingGenerator::HighLayerBase() {
  if (altitude_ < 19000) return (Draw() % 25) * 1000 + 20000;
  // A cruise at 44000 ft or more leaves no thousand above it to choose from.
  const int span = std::max((kHighestCloudTop - altitude_) / 1000, 1);
  return altitude_ + 1000 + (Draw() % span) * 1000;
}

namespace {
int RandomDepth400(int r) { return (r % 3) * 100 + 400; }
int RandomDepth700(int r) { return (r & 1) * 100 + 700; }
int RandomDepth100(int r) { return (r & 7) * 100 + 100; }
}  // namespace

// Puts the layer above the cruise whichever height class k is drawn. Class 0 is left out from 5500
// ft up and class 1 from 19000 ft, because they would not fit over the flight.
void BriefingGenerator::RandomVfrCloudLayer(PlanWeather& p, bool lift) {
  const int32_t A = altitude_;
  const int k = A >= 19000 ? 2 : A >= 5500 ? (Draw() & 1) + 1 : Draw() % 3;
  if (k == 2) {
    p.cloud1Base = HighLayerBase();
    p.cloud1Top = p.cloud1Base + 50;
    p.cloud1Cover = Draw() % 6;
  } else if (k == 1) {
    if (A >= 5500)
      p.cloud1Base = A + 1000 + (Draw() % std::max((20000 - A) / 1000, 1)) * 1000;
    else
      p.cloud1Base = (Draw() % 13) * 1000 + 7000;
    p.cloud1Top = p.cloud1Base + (Draw() % 5) * 100;
    // The double remainder favours thick cover: of 12 draws, three each give 5 and 4, and two each
    // give 3, 2 and 1.
    p.cloud1Cover = 5 - (Draw() % 12) % 5;
  } else {
    if (A >= 5000) {
      p.cloud1Base = A + Draw() % 1000 + 200;
    } else {
      // Redraws until the base clears the cruise. The loop can end because the cruise is below
      // 5000 here and the draws reach 5400.
      do p.cloud1Base = (Draw() % 30) * 100 + 2500;
      while (p.cloud1Base <= A);
    }
    p.cloud1Cover = 5 - (Draw() % 13) % 6;
    if (p.cloud1Cover == 0)
      p.cloud1Top = p.cloud1Base + 300;
    else if (p.cloud1Cover == 1)
      p.cloud1Top = p.cloud1Base + 700 + (Draw() & 1);
    else
      p.cloud1Top = p.cloud1Base + ((Draw() & 1) ? 1000 : RandomDepth700(Draw()));
  }
  // This measures from the departure's ground whichever section is being made; VaryRouteClouds
  // lifts the other two again from their own elevations.
  if (lift && !ifr_) Lift(p, departureElevation_ + kCloudLift);
  if (p.cloud1Top > 20000 && p.cloud1Cover > 5) p.cloud1Cover = 5;
}

// Unlike the VFR layer, this one may lie below the cruise. Classes 0 and 1 each come up in two
// draws of five and class 2 in one.
void BriefingGenerator::RandomIfrCloudLayer(PlanWeather& p) {
  const int32_t A = altitude_;
  const int k = (Draw() % 5) % 3;
  if (k == 2) {
    p.cloud1Base = HighLayerBase();
    p.cloud1Top = p.cloud1Base + 50;
    p.cloud1Cover = (Draw() & 3) + 3;
    return;
  }
  if (k == 1) {
    p.cloud1Base = A >= 5500 ? 13000 + (Draw() % 10) * 1000 : 7000 + (Draw() % 13) * 1000;
    p.cloud1Top = p.cloud1Base + (Draw() % 5) * 100;
    p.cloud1Cover = Draw() % 5 + 4;
    return;
  }
  if (A >= 5000) {
    p.cloud1Base = 5500;
  } else {
    do p.cloud1Base = (Draw() % 30) * 100 + 2500;
    while (p.cloud1Base <= A);
  }
  p.cloud1Cover = Draw() % 5 + 4;
  // 1000 ft stands unless a case below draws a thinner layer. Those cases take a second draw only
  // when they need it, so the number of draws varies with the cover.
  int depth = 1000;
  switch (p.cloud1Cover) {
    case 4:
    case 5:
      if (!(Draw() & 1)) depth = RandomDepth700(Draw());
      break;
    case 6: {
      const int r = Draw() % 3;
      if (r == 2) depth = RandomDepth400(Draw());
      if (r == 1) depth = RandomDepth700(Draw());
      break;
    }
    case 7: {
      const int r = Draw() & 3;
      if (r == 2) depth = RandomDepth400(Draw());
      if (r == 1) depth = RandomDepth700(Draw());
      break;
    }
    default: {
      const int r = Draw() % 3;
      if (r == 2) depth = RandomDepth400(Draw());
      if (r == 1) depth = RandomDepth100(Draw());
      break;
    }
  }
  p.cloud1Top = p.cloud1Base + depth;
}

// Makes a neighbour of the given layer: thickness changes by at most 100 ft but stays at least
// 100, height moves by up to 1000 ft and cover by up to 2. The cover may leave 0 to 8 here;
// VaryRouteClouds clamps it.
void BriefingGenerator::Vary(PlanWeather& p) {
  int u = Draw();
  const int v = Draw();
  p.cloud1Top += (u & 1 ? 1 : -1) * (v & 1) * 100;
  if (p.cloud1Top <= p.cloud1Base) p.cloud1Top = p.cloud1Base + 100;
  u = Draw();
  const int m = (Draw() % 11) * 100;
  // A layer moved across a band boundary is walked back until it lies in one band; a layer
  // is far thinner than a band, so the walk ends.
  const int step = u & 1 ? -100 : 100;
  // The shift goes against step, so that the walk below leads back. A layer from 5600 to 6300
  // raised by 500 straddles 6500 and is walked down to 5700 to 6400.
  p.cloud1Base -= step / 100 * m;
  p.cloud1Top -= step / 100 * m;
  while (CloudBand(p.cloud1Base) != CloudBand(p.cloud1Top)) {
    p.cloud1Base += step;
    p.cloud1Top += step;
  }
  u = Draw();
  const int change = Draw() % 3;
  p.cloud1Cover += u & 1 ? change : -change;
}

void BriefingGenerator::VaryRouteClouds(PlanWeather& e, PlanWeather& t, const PlanWeather& d) {
  const int r1 = Draw();
  const int r2 = Draw() % 15;
  auto takeLayer = [](PlanWeather& to, const PlanWeather& from) {
    to.cloud1Base = from.cloud1Base;
    to.cloud1Top = from.cloud1Top;
    to.cloud1Cover = from.cloud1Cover;
  };
  // About 14 times in 15 the en-route layer is a variation of the departure's; otherwise it is
  // drawn afresh with the VFR layer, under IFR too.
  if (r1 % 15 != 0) {
    takeLayer(e, d);
    Vary(e);
  } else {
    RandomVfrCloudLayer(e, !ifr_);
  }
  if (!ifr_) Lift(e, meanElevation_ + kCloudLift);
  // The destination follows the en-route layer as lifted above. It gets a fresh layer only if the
  // en-route one was not fresh, so the two are not both redrawn.
  if (r1 % 15 == 0 || r2 != 0) {
    takeLayer(t, e);
    Vary(t);
  } else {
    RandomVfrCloudLayer(t, !ifr_);
  }
  if (!ifr_) {
    Lift(t, destinationElevation_ + kCloudLift);
    if (t.cloud1Top >= 20001 && t.cloud1Cover >= 6) t.cloud1Cover = 5;
  }
  // Eighths: a varied cover never leaves the sky's range.
  for (PlanWeather* p : {&e, &t}) p->cloud1Cover = std::clamp(p->cloud1Cover, 0, kMaxCover);
}

// Favours the south-west: half the draws fall in 180 to 270 degrees, a fifth each in 90 to 180 and
// 270 to 360, and a tenth in 0 to 90.
int BriefingGenerator::RandomWindDirection() {
  const int r = Draw() % 10;
  const int v = Draw() & 16383;
  int direction = r <= 4 ? v + 32768 : r <= 6 ? v + 16384 : r <= 8 ? v + 49152 : v;
  return std::max(direction, kLowestDirection);
}

// The strength depends on the sector: 10 to 19 within 45 degrees of north, rising to 35 to 49
// between about 202 and 247 degrees.
int BriefingGenerator::RandomWindSpeed(int direction) {
  if (direction > 57344 || direction < 8192) return Draw() % 10 + 10;
  if (direction < 24576) return Draw() % 15 + 10;
  if (direction < 36864) return Draw() % 15 + 25;
  if (direction < 45056) return Draw() % 15 + 35;
  return Draw() % 10 + 20;
}

// The surface wind gets a fifth of the drawn speed, and under VFR is calm two times in ten. Each
// band above turns clockwise from the one below and draws its own speed, scaled by height: a draw
// of 30 in the top band under IFR gives 30 * 1.5 * 1.3, cut to 58.
void BriefingGenerator::GenerateWinds(PlanWeather& p) {
  const double gain = ifr_ ? 1.3 : 1.0;
  const int spread = ifr_ ? kIfrSpread : kVfrSpread;
  p.wind[0][kDirection] = RandomWindDirection();
  p.wind[0][kSpeed] = static_cast<int32_t>(RandomWindSpeed(p.wind[0][kDirection]) * 0.2);
  if (!ifr_ && Draw() % 10 < 2) p.wind[0][kSpeed] = 0;
  const double factors[3] = {0.5, 1.0, 1.5};
  for (int band = 1; band <= 3; ++band) {
    const int direction = ((p.wind[band - 1][kDirection] + Draw() % spread) % 65520) + 183;
    p.wind[band][kDirection] = direction;
    p.wind[band][kSpeed] =
        static_cast<int32_t>(RandomWindSpeed(direction) * factors[band - 1] * gain);
  }
}

// Stacks the bands without gaps by starting each at the top of the one below. From sea level the
// third band ends at 8228 m at most (914 + 2 * 3657), which leaves room for the last one below the
// ceiling.
void BriefingGenerator::GenerateWindBands(PlanWeather& p, int32_t elevation) {
  p.wind[0][kBase] = FeetToMeters(elevation);
  p.wind[0][kTop] = p.wind[0][kBase] + 914;
  for (int band = 1; band <= 2; ++band) {
    p.wind[band][kBase] = p.wind[band - 1][kTop];
    p.wind[band][kTop] = p.wind[band][kBase] + (altitude_ < 18000 ? 914 : 1829) + Draw() % 1829;
  }
  p.wind[3][kBase] = p.wind[2][kTop];
  p.wind[3][kTop] = kTopWindMeters;
}

// Reads the language pack on the first call and keeps the texts from then on. The four sky ids
// must be consecutive, from clear to overcast.
const BriefingWords& LoadBriefingWords() {
  static BriefingWords words;
  static bool loaded = false;
  if (loaded) return words;
  loaded = true;
  words.enRouteLabel = svc::PackText(IDS_PLAN_BRIEF_EN_ROUTE);
  words.temperatureLabel = svc::PackText(IDS_WX_BRIEF_TEMPERATURE);
  words.temperatureUnit = svc::PackText(IDS_WX_BRIEF_DEGREES);
  words.windsAloftLabel = svc::PackText(IDS_WX_BRIEF_WINDS_ALOFT);
  for (int i = 0; i < 4; ++i) words.sky[i] = svc::PackText(IDS_WX_BRIEF_SKY_CLEAR + i);
  return words;
}

std::vector<std::string> BriefingSectionLines(const PlanWeather& section, const Weather& weather,
                                              const char* place, const BriefingWords& words) {
  std::vector<std::string> lines;
  // Whole degrees from 1/256 units: 3840 gives 15.
  const std::string temperature = std::to_string(section.temperature / 256);
  if (place)
    lines.push_back(std::string(place) + ": " + words.temperatureLabel + " " + temperature +
                    words.temperatureUnit);
  else
    lines.push_back(words.enRouteLabel + " " + temperature + words.temperatureUnit);

  char pressure[32];
  // Hundredths of an inch above 28.00, in integer steps: 15000 * 800 >> 16 is 183, and 2983 prints
  // as 29.83.
  std::snprintf(
      pressure, sizeof pressure, "%.2f",
      static_cast<double>(((static_cast<int64_t>(section.pressure) * 800) >> 16) + 2800) / 100.0);
  char wind[128];
  weather.GetWindLayer(0).Describe(wind, sizeof wind);
  const int cover = section.cloud1Cover;
  // Eighths to sky texts: 0 is clear, 1 and 2 few, 3 to 6 broken, 7 and 8 overcast.
  const int sky = cover <= 0 ? 0 : cover < 3 ? 1 : cover < 7 ? 2 : 3;
  lines.push_back(FillPlaces(
      words.sky[sky],
      {{"pressure", pressure}, {"base", std::to_string(section.cloud1Base)}, {"wind", wind}}));

  const int lowest = MetersToFeet(section.wind[0][kBase]) + 100;
  for (std::string& wind : wxform::WindsAloftLines(weather, lowest, words.windsAloftLabel))
    lines.push_back(std::move(wind));
  return lines;
}

// Writes to the global weather objects, so a later briefing replaces the winds of the one before.
void ApplyBriefingWinds(const PlanEnviron& environ) {
  ApplyPlanWinds(environ.departure, gDepartureWeather);
  ApplyPlanWinds(environ.enRoute, gEnRouteWeather);
  ApplyPlanWinds(environ.destination, gDestinationWeather);
}

}  // namespace planner
