// The chart's outline files of each region set: state and country borders ("states.bin"),
// the coast simplified for the far zoom levels ("rcoast.bin") and in full for the near ones
// ("dcoast.bin"), and in North America the bay shores as closed rings ("water.bin"). The
// shores near the airports are those the terrain is shaped by, so the chart's water lies where
// the pilot sees it; beyond the terrain the coasts and borders are the real ones, coarsely.
#include <cmath>
#include <cstdio>
#include <vector>

#include "navigation/chart/ChartOutlines.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/TerrainRegions.h"
#include "tools/rkauthor/RKAuthor.h"

namespace datagen {

namespace {

// Points as charts print them: latitude north, longitude east positive.
using Line = std::vector<LatLon>;

// ---- North America ----

const std::vector<Line>& NorthAmericaBorders() {
  static const std::vector<Line> kBorders = {
      // Oregon and California, California and Nevada, the Colorado River, Mexico.
      {{42.000, -124.211},
       {42.000, -120.000},
       {39.000, -120.000},
       {35.002, -114.633},
       {34.870, -114.630},
       {34.300, -114.140},
       {33.700, -114.500},
       {33.030, -114.520},
       {32.718, -114.719},
       {32.534, -117.124}},
      // Oregon and Nevada, Nevada and Idaho, Nevada and Utah, Nevada and Arizona.
      {{42.000, -120.000},
       {42.000, -114.040},
       {37.000, -114.050},
       {36.100, -114.050},
       {36.100, -114.740},
       {35.002, -114.633}},
      // Arizona and Utah, the Four Corners to the Rio Grande, Mexico.
      {{37.000, -114.050},
       {37.000, -109.045},
       {31.333, -109.050},
       {31.333, -111.075},
       {32.718, -114.719}},
      // Oregon and Washington along the Columbia and the 46th parallel; Oregon and Idaho.
      {{46.260, -124.000},
       {46.180, -123.200},
       {45.600, -122.400},
       {45.700, -121.000},
       {45.930, -119.300},
       {46.000, -116.920},
       {45.600, -116.460},
       {44.500, -117.200},
       {43.900, -116.980},
       {42.000, -117.030}},
      // Washington and Idaho; Canada along the 49th parallel.
      {{46.000, -116.920}, {49.000, -117.030}},
      {{48.300, -123.250}, {49.000, -123.320}, {49.000, -95.150}},
      // Idaho and Utah, Utah and Colorado, Colorado and New Mexico, Wyoming.
      {{42.000, -114.040}, {42.000, -111.050}, {41.000, -111.050}, {41.000, -109.050}},
      {{41.000, -109.050}, {41.000, -102.050}, {37.000, -102.040}, {37.000, -109.045}},
      {{49.000, -111.050}, {45.000, -111.050}, {45.000, -104.050}},
  };
  return kBorders;
}

// The Pacific coast from Baja California to Vancouver Island, off the terrain's reach.
const Line& PacificSouth() {
  static const Line kLine = {{30.000, -115.800}, {31.860, -116.620}, {32.534, -117.124},
                             {33.000, -117.290}, {33.700, -118.290}, {34.030, -118.800},
                             {34.450, -120.470}, {35.170, -120.750}, {35.660, -121.290},
                             {36.300, -121.900}, {36.600, -121.900}};
  return kLine;
}

const Line& PacificNorth() {
  static const Line kLine = {{38.600, -123.400}, {39.000, -123.700}, {39.800, -123.850},
                             {40.440, -124.400}, {41.050, -124.150}, {41.750, -124.200},
                             {42.000, -124.211}, {42.840, -124.560}, {43.400, -124.300},
                             {44.600, -124.060}, {45.900, -123.960}, {46.260, -124.000},
                             {47.000, -124.160}, {47.900, -124.630}, {48.380, -124.720},
                             {48.120, -123.400}, {48.300, -123.250}};
  return kLine;
}

// ---- Europe ----

const std::vector<Line>& EuropeBorders() {
  static const std::vector<Line> kBorders = {
      // France and Belgium, Luxembourg, Germany, Switzerland, Italy.
      {{51.090, 2.545}, {50.780, 3.200}, {50.330, 4.150}, {49.970, 4.800}, {49.800, 5.400},
       {49.550, 5.820}, {49.470, 6.360}, {49.150, 6.730}, {49.180, 7.500}, {48.970, 8.230},
       {48.600, 7.800}, {47.590, 7.590}, {47.450, 7.000}, {46.900, 6.430}, {46.400, 6.100},
       {46.150, 6.800}, {45.830, 6.800}, {45.250, 7.130}, {44.800, 6.980}, {44.130, 7.680},
       {43.780, 7.520}},
      // France and Spain along the Pyrenees.
      {{43.380, -1.780},
       {43.000, -1.200},
       {42.800, -0.300},
       {42.700, 0.700},
       {42.500, 1.730},
       {42.430, 2.700},
       {42.430, 3.170}},
      // Belgium and the Netherlands, Germany.
      {{51.370, 3.370}, {51.450, 4.800}, {51.250, 5.850}, {50.750, 6.020}, {50.130, 6.130}},
      // Spain and Portugal.
      {{41.870, -8.860},
       {41.950, -6.500},
       {41.000, -6.900},
       {39.650, -7.300},
       {38.200, -7.100},
       {37.190, -7.410}},
      // Germany and Austria, Switzerland; Italy and Switzerland, Austria.
      {{47.590, 7.590}, {47.650, 9.500}, {47.550, 10.200}, {47.700, 13.000}, {48.570, 13.840}},
      {{46.150, 6.800},
       {45.900, 7.700},
       {46.400, 8.400},
       {46.000, 9.000},
       {46.500, 10.450},
       {46.900, 10.500},
       {46.900, 12.100},
       {46.600, 13.700}},
  };
  return kBorders;
}

const std::vector<Line>& EuropeCoasts() {
  static const std::vector<Line> kCoasts = {
      // The Channel and the North Sea from Brittany to Denmark.
      {{47.300, -2.500}, {47.700, -3.400}, {47.800, -4.300}, {48.400, -4.800}, {48.700, -4.000},
       {48.650, -2.000}, {48.630, -1.550}, {49.650, -1.800}, {49.650, -1.250}, {49.300, -1.100},
       {49.320, -0.200}, {49.430, 0.120},  {49.700, 0.200},  {49.920, 1.080},  {50.200, 1.600},
       {50.720, 1.600},  {51.000, 1.900},  {51.090, 2.545},  {51.370, 3.370},  {51.800, 4.000},
       {52.400, 4.550},  {53.200, 4.900},  {53.500, 6.400},  {53.700, 7.500},  {53.900, 8.600},
       {54.900, 8.300},  {55.600, 8.100},  {57.100, 8.600},  {57.700, 10.600}},
      // The Bay of Biscay and Iberia.
      {{47.300, -2.500}, {46.500, -1.800}, {45.600, -1.200}, {44.600, -1.250}, {43.500, -1.500},
       {43.380, -1.780}, {43.450, -3.800}, {43.550, -5.900}, {43.500, -8.000}, {42.900, -9.300},
       {41.870, -8.860}, {40.600, -8.700}, {38.700, -9.500}, {37.000, -8.900}, {37.190, -7.410},
       {36.700, -6.400}, {36.000, -5.600}, {36.700, -4.400}, {36.750, -2.100}, {37.600, -0.700},
       {38.700, 0.200},  {39.500, -0.300}, {40.700, 0.900},  {41.300, 2.100},  {42.430, 3.170}},
      // The Gulf of Lion, the Riviera and western Italy.
      {{42.430, 3.170},
       {43.200, 3.200},
       {43.500, 4.400},
       {43.300, 5.350},
       {43.100, 6.000},
       {43.550, 7.000},
       {43.780, 7.520},
       {44.400, 8.900},
       {44.100, 9.800},
       {43.000, 10.500},
       {42.400, 11.200},
       {41.700, 12.300},
       {41.200, 13.600},
       {40.600, 14.500},
       {40.000, 15.600},
       {38.900, 16.100},
       {38.000, 15.650}},
      // Great Britain.
      {{50.200, -5.700}, {50.600, -3.400}, {50.700, -1.200}, {50.800, 0.300},  {51.100, 1.400},
       {51.500, 1.400},  {52.000, 1.600},  {52.900, 1.700},  {53.600, 0.100},  {54.600, -1.100},
       {55.800, -2.000}, {56.500, -2.600}, {57.700, -1.900}, {58.600, -3.100}, {58.500, -5.000},
       {57.000, -5.800}, {55.800, -5.200}, {54.800, -3.400}, {53.400, -3.000}, {52.500, -4.100},
       {51.700, -5.100}, {51.400, -3.200}, {51.200, -4.200}, {50.200, -5.700}},
  };
  return kCoasts;
}

// ---- Writing ----

void Append(ChartOutline* out, const Line& line) {
  if (line.size() < 2) return;
  for (const LatLon& p : line)
    out->push_back({static_cast<float>(p.lat), static_cast<float>(-p.lon)});
  out->push_back({outline::kSeparator, 0.0f});
}

double SegmentDistance(const LatLon& p, const LatLon& a, const LatLon& b) {
  const double dx = b.lon - a.lon, dy = b.lat - a.lat;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.lon - a.lon) * dx + (p.lat - a.lat) * dy) / length : 0.0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(p.lon - (a.lon + t * dx), p.lat - (a.lat + t * dy));
}

// The points of a line that stay within the tolerance of it (Douglas-Peucker).
void Simplify(const Line& line, size_t first, size_t last, double tolerance, Line* out) {
  double worst = 0;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d = SegmentDistance(line[i], line[first], line[last]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst > tolerance) {
    Simplify(line, first, at, tolerance, out);
    Simplify(line, at, last, tolerance, out);
  } else {
    out->push_back(line[last]);
  }
}

Line Simplified(const Line& line, double tolerance) {
  if (line.size() < 3) return line;
  Line out = {line.front()};
  Simplify(line, 0, line.size() - 1, tolerance, &out);
  return out;
}

constexpr double kCoarseTolerance = 0.05;  // degrees

// The Pacific shore the terrain shapes: the sea polygon less its two corners out at sea.
Line TerrainPacificShore() {
  const std::vector<Line> shores = RegionWaterShores(Region::NorthAmerica);
  Line coast;
  if (shores.empty()) return coast;
  for (const LatLon& p : shores.back())
    if (p.lon > -124.9) coast.push_back(p);
  return coast;
}

struct RegionOutlines {
  ChartOutline states, coarse, detailed, water;
};

RegionOutlines NorthAmerica() {
  RegionOutlines r;
  for (const Line& border : NorthAmericaBorders()) Append(&r.states, border);
  // The sea polygon runs north along the coast from the Golden Gate, then south again: cut it
  // where it turns so that each piece joins the coast beyond the terrain.
  const Line shore = TerrainPacificShore();
  Line north, south;
  bool turned = false;
  for (const LatLon& p : shore) {
    if (turned)
      south.push_back(p);
    else
      north.push_back(p);
    if (p.lat >= 38.6) turned = true;
  }
  Line coast(PacificNorth().rbegin(), PacificNorth().rend());
  for (auto it = north.rbegin(); it != north.rend(); ++it) coast.push_back(*it);
  Append(&r.detailed, coast);
  Line southCoast = PacificSouth();
  southCoast.insert(southCoast.end(), south.begin(), south.end());
  Append(&r.detailed, southCoast);
  Append(&r.coarse, Simplified(coast, kCoarseTolerance));
  Append(&r.coarse, Simplified(southCoast, kCoarseTolerance));
  const std::vector<Line> shores = RegionWaterShores(Region::NorthAmerica);
  for (size_t i = 0; i + 1 < shores.size(); ++i) {
    Line ring = shores[i];
    Append(&r.water, ring);
    ring.push_back(ring.front());
    Append(&r.coarse, Simplified(ring, kCoarseTolerance / 2));
  }
  return r;
}

RegionOutlines Europe() {
  RegionOutlines r;
  for (const Line& border : EuropeBorders()) Append(&r.states, border);
  for (const Line& coast : EuropeCoasts()) {
    Append(&r.detailed, coast);
    Append(&r.coarse, Simplified(coast, kCoarseTolerance * 2));
  }
  // The Seine as the terrain cuts it, where the near levels show what the pilot sees.
  Append(&r.detailed, RegionRiverCourse(Region::Europe));
  return r;
}

bool WriteOutline(const Context& context, const char* set, const char* name,
                  const ChartOutline& points) {
  const std::vector<uint8_t> image = OutlineImage(points);
  ChartOutline back;
  if (!ParseOutline(image.data(), image.size(), &back) || back.size() != points.size() ||
      !rkauthor::WriteHostFile(context.SetPath(set, name), image)) {
    std::fprintf(stderr, "chart outlines: %s of %s could not be written\n", name, set);
    return false;
  }
  return true;
}

bool EmitChartOutlines(Context& context) {
  const RegionOutlines na = NorthAmerica();
  const RegionOutlines eu = Europe();
  return WriteOutline(context, "USA", outline::kStates, na.states) &&
         WriteOutline(context, "USA", outline::kCoarseCoast, na.coarse) &&
         WriteOutline(context, "USA", outline::kDetailedCoast, na.detailed) &&
         WriteOutline(context, "USA", outline::kWater, na.water) &&
         WriteOutline(context, "Europe", outline::kStates, eu.states) &&
         WriteOutline(context, "Europe", outline::kCoarseCoast, eu.coarse) &&
         WriteOutline(context, "Europe", outline::kDetailedCoast, eu.detailed);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("chart outlines", 42, datagen::EmitChartOutlines);
