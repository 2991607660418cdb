/*
 * Builds the terrain tiles of a region from hand-placed geography and noise. A region model is
 * filled first (water outlines or river, peaks, airport discs, detail squares), and RegionBuilder
 * then turns it into tiles. The builder makes one ascending height table per region, and detail
 * blocks store indices into it while the root block of each tile carries the stored heights.
 * Ground is computed per vertex in order: relief, fade towards unlinked borders, then airport
 * levelling; materials follow from the heights left after that. Positions are region-wide scenery
 * units throughout, while heights and distances in the relief formulas are metres.
 */
#include "tools/datagen/TerrainRegions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "tools/navdata/NavAidImages.h"

namespace datagen {

namespace {

// About 0.393 m, which makes a 1024-unit square about 402 m wide and a 2^18-unit top square about
// 103 km.
constexpr double kMetresPerUnit = 100.584 / 256.0;
// Feet in one scenery unit: 0.39290625 m divided by 0.3048 m.
constexpr double kFootScale = 1.2890625;
constexpr i32 kQuarterUnits = 1 << 18;
constexpr i32 kSquareUnits = 1 << kTileFileShift;
constexpr i32 kBlockVertices = (kQuarterUnits / kSquareUnits) + 1;  // 257
constexpr u32 kBlockExponent = 7;  // 128 by 128 nodes at the finest level
constexpr u32 kBlockLevels = 8;    // levels 0 to 7; the root's level 8 links to level 7
// Airports: the disc is level; the ground beyond blends back into the relief.
constexpr double kFlatMargin = 600.0;
constexpr double kFlatBlend = 2500.0;
// Detail blocks meet the plain top squares at the region's base height.
constexpr double kBorderFade = 8000.0;

// A point in region-wide scenery units: the area cell's corner plus the position inside it.
struct Units {
  double x;
  double y;
};

// Joins what TilePointOf splits, so that distances can be measured across cell borders. Column 1
// with x = 786432 becomes 1048576 + 786432 = 1835008.
Units UnitsOf(Region region, LatLon p) {
  const TilePoint t = TilePointOf(region, p.lat, p.lon);
  return {t.column * static_cast<double>(kAreaUnits) + t.x,
          t.row * static_cast<double>(kAreaUnits) + t.y};
}

double Metres(double units) { return units * kMetresPerUnit; }
double UnitsOfMetres(double m) { return m / kMetresPerUnit; }

// Rises from 0 at a to 1 at b with zero slope at both ends, so blended ground has no crease where
// a blend starts or stops. Values outside the range are clamped; a and b must differ, as their
// difference is the divisor.
double SmoothStep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// ---- Noise: value noise on a lattice, summed over octaves ----

double Lattice(i64 ix, i64 iy, u32 seed) {
  // A pure hash of the lattice point and seed, so neighbouring blocks and repeated runs get the
  // same relief. Negative coordinates wrap in the unsigned casts, which is well defined. The low
  // 24 bits give a value from 0 to 1, both ends included.
  u64 h = static_cast<u64>(ix) * 0x9E3779B97F4A7C15ull ^
          static_cast<u64>(iy) * 0xC2B2AE3D27D4EB4Full ^ (static_cast<u64>(seed) << 32);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double ValueNoise(double x, double y, u32 seed) {
  // floor rather than a cast keeps the fraction in 0 to 1 west and south of the origin too;
  // truncation would mirror the noise around zero.
  const double fx = std::floor(x), fy = std::floor(y);
  const i64 ix = static_cast<i64>(fx), iy = static_cast<i64>(fy);
  const double tx = SmoothStep(0.0, 1.0, x - fx), ty = SmoothStep(0.0, 1.0, y - fy);
  const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// 0..1, the first octave wavelength metres long.
double Fractal(Units p, double wavelength, int octaves, u32 seed) {
  double sum = 0.0, amplitude = 0.5, total = 0.0;
  double f = 1.0 / UnitsOfMetres(wavelength);
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * ValueNoise(p.x * f, p.y * f, seed + static_cast<u32>(i));
    total += amplitude;
    amplitude *= 0.5;
    // Slightly more than doubling keeps the lattice lines of successive octaves from falling on
    // top of each other, which would show as a grid in the relief.
    f *= 2.03;
  }
  // Dividing by the weights used keeps the range at 0 to 1 for any number of octaves; five octaves
  // weigh 0.96875 together.
  return sum / total;
}

// Ridged: sharp crests where the noise crosses its middle.
double Ridged(Units p, double wavelength, int octaves, u32 seed) {
  // Noise of 0.5 gives 1, the crest; 0.3 gives 0.6; both 0 and 1 give 0.
  return 1.0 - std::fabs(2.0 * Fractal(p, wavelength, octaves, seed) - 1.0);
}

// ---- Shapes ----

double SegmentDistance(Units p, Units a, Units b, double* along) {
  // Projects p on the line through a and b and clamps to the segment, so beyond an end the
  // distance is to that end point. A segment of no length counts as the point a. The result is in
  // the units of the points; along, when wanted, receives the fraction from a to b.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  if (along) *along = t;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A closed outline: the last point joins the first without being repeated. With no points,
// Contains is false and EdgeDistance is the largest double.
struct Polygon {
  std::vector<Units> points;

  bool Contains(Units p) const {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Units& a = points[i];
      const Units& b = points[j];
      // Even-odd rule: each edge crossed by a ray towards greater x flips the answer. Comparing
      // with > on both ends counts a vertex shared by two edges once and skips horizontal edges,
      // so the division never meets a zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
    }
    return inside;
  }
  double EdgeDistance(Units p) const {
    double d = std::numeric_limits<double>::max();
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      d = std::min(d, SegmentDistance(p, points[j], points[i], nullptr));
    }
    return d;
  }
};

// A bell-shaped hill: at one radius from the centre about 37 percent of the height is left, so
// 1173 m with a 7 km radius still adds about 431 m there.
struct Peak {
  Units centre;
  double height;  // metres
  double radius;  // metres
};

struct Flat {
  Units centre;
  double radius;  // units, level ground
  i32 units;      // elevation
};

// ---- The regions ----

struct DetailSquare {
  // Area cell, then the quarter inside it, 0 to 3 each way from the south-west corner.
  i32 column, row, qx, qy;
};

// What sets one region apart from another. GroundAt picks the formula by region: the Bay formula
// reads water and peaks, the Paris one reads the river and its two levels, and the other fields
// stay empty.
struct RegionModel {
  Region region;
  const char* prefix;
  double baseHeight;  // metres, of the plain top squares
  std::vector<DetailSquare> details;
  // Material of a top square that has no detail block; Build asks for it once per tile with the
  // quarter's position.
  std::function<u8(i32 column, i32 qx, i32 qy)> leafMaterial;
  std::vector<Polygon> water;
  std::vector<Peak> peaks;
  std::vector<Units> river;  // upstream first
  double riverTop = 0.0, riverBottom = 0.0;
  std::vector<Flat> flats;
};

Polygon PolygonOf(Region region, const std::vector<LatLon>& points) {
  Polygon p;
  for (const auto& ll : points) p.points.push_back(UnitsOf(region, ll));
  return p;
}

// Every airport's disc and the ground that blends into it lie in detail blocks, so that the
// plain top squares around them never cut a disc short.
void AddFlats(RegionModel* model) {
  for (const auto& a : AirportFlats(model->region)) {
    model->flats.push_back({UnitsOf(model->region, {a.latitude, a.longitude}),
                            UnitsOfMetres(a.radius), SceneryUnitsOfFeet(a.elevation)});
  }
  // Runs after the hand-picked details are set and adds the quarters still lacking, so the order
  // of the calls in the region functions matters.
  for (const Flat& f : model->flats) {
    const double reach = f.radius + UnitsOfMetres(kFlatMargin + kFlatBlend);
    const i64 x0 = static_cast<i64>(std::floor((f.centre.x - reach) / kQuarterUnits));
    const i64 x1 = static_cast<i64>(std::floor((f.centre.x + reach) / kQuarterUnits));
    const i64 y0 = static_cast<i64>(std::floor((f.centre.y - reach) / kQuarterUnits));
    const i64 y1 = static_cast<i64>(std::floor((f.centre.y + reach) / kQuarterUnits));
    for (i64 gy = y0; gy <= y1; ++gy) {
      for (i64 gx = x0; gx <= x1; ++gx) {
        // The point of the square nearest the disc's centre. A corner square inside the bounding
        // box but out of the circle's reach is skipped here, which saves a whole detail block.
        const double nx = std::clamp(f.centre.x, static_cast<double>(gx * kQuarterUnits),
                                     static_cast<double>((gx + 1) * kQuarterUnits));
        const double ny = std::clamp(f.centre.y, static_cast<double>(gy * kQuarterUnits),
                                     static_cast<double>((gy + 1) * kQuarterUnits));
        if (std::hypot(nx - f.centre.x, ny - f.centre.y) >= reach) continue;
        // Splits the region-wide quarter number: gx = 7 gives column 1 and quarter 3, gx = 8 gives
        // column 2 and quarter 0.
        const DetailSquare q{static_cast<i32>(gx >> 2), static_cast<i32>(gy >> 2),
                             static_cast<i32>(gx & 3), static_cast<i32>(gy & 3)};
        // A repeated square would get a second block, and Build would overwrite the link to the
        // first.
        const bool known =
            std::any_of(model->details.begin(), model->details.end(), [&](const DetailSquare& d) {
              return d.column == q.column && d.row == q.row && d.qx == q.qx && d.qy == q.qy;
            });
        if (!known) model->details.push_back(q);
      }
    }
  }
}

RegionModel BayArea() {
  const Region r = Region::NorthAmerica;
  RegionModel m;
  m.region = r;
  m.prefix = "NA";
  m.baseHeight = 0.0;
  // Quarters 7 and 8 counted across the region, side by side over the cell border, so no fade is
  // applied between them.
  m.details = {{1, 5, 3, 2}, {2, 5, 0, 2}};
  m.leafMaterial = [](i32 column, i32 qx, i32) {
    return column == 1 ? (qx < 3 ? kTerrainWater : kTerrainGrass) : kTerrainFields;
  };
  for (const std::vector<LatLon>& shore : RegionWaterShores(r))
    m.water.push_back(PolygonOf(r, shore));
  // Takes the radius in kilometres and stores metres, the measure BayGround divides by.
  auto peak = [&](double lat, double lon, double h, double radiusKm) {
    m.peaks.push_back({UnitsOf(r, {lat, lon}), h, radiusKm * 1000.0});
  };
  peak(37.8816, -121.9142, 1173, 7);   // Mount Diablo
  peak(37.9235, -122.5965, 784, 5);    // Mount Tamalpais
  peak(37.3414, -121.6429, 1283, 10);  // Mount Hamilton
  peak(37.1110, -121.8450, 1155, 9);   // Loma Prieta
  peak(37.3200, -122.1500, 850, 6);    // Black Mountain
  peak(37.4500, -122.3300, 600, 7);    // Kings Mountain
  peak(37.5500, -122.4800, 580, 4);    // Montara Mountain
  peak(37.6850, -122.4300, 400, 2.5);  // San Bruno Mountain
  peak(37.7540, -122.4470, 280, 1.5);  // Twin Peaks
  peak(37.8800, -122.2300, 535, 5);    // Berkeley Hills
  peak(37.7800, -122.1300, 450, 6);    // Oakland and Hayward hills
  peak(37.5100, -121.8800, 767, 5);    // Mission Peak
  peak(37.7300, -121.6500, 500, 9);    // Altamont hills
  peak(38.1400, -122.5800, 480, 4);    // Mount Burdell
  peak(38.3000, -122.5000, 700, 9);    // Sonoma hills
  peak(38.4000, -122.1000, 800, 9);    // Vaca Mountains
  AddFlats(&m);
  return m;
}

RegionModel ParisRegion() {
  const Region r = Region::Europe;
  RegionModel m;
  m.region = r;
  m.prefix = "Eu";
  m.baseHeight = 110.0;
  m.details = {{9, 7, 0, 1}, {9, 7, 0, 2}};
  m.leafMaterial = [](i32, i32, i32) { return kTerrainFields; };
  for (const LatLon& p : RegionRiverCourse(r)) m.river.push_back(UnitsOf(r, p));
  m.riverTop = 38.0;
  m.riverBottom = 15.0;
  AddFlats(&m);
  return m;
}

// What the ground is at a point before airports and block edges are applied.
struct Ground {
  double metres = 0.0;
  bool water = false;
};

// Bay relief: the peaks' bells are added up, roughened by a factor of 0.7 to 1.3 and joined by up
// to 60 m of low hills.
Ground BayGround(const RegionModel& m, Units p) {
  Ground g;
  double shore = std::numeric_limits<double>::max();
  for (const auto& w : m.water) {
    if (w.Contains(p)) g.water = true;
    shore = std::min(shore, w.EdgeDistance(p));
  }
  // Water keeps the default height of 0. The return has to wait until all outlines are tested,
  // since a point may lie in a later one.
  if (g.water) return g;
  double mountains = 0.0;
  for (const auto& k : m.peaks) {
    const double d = Metres(std::hypot(p.x - k.centre.x, p.y - k.centre.y)) / k.radius;
    mountains += k.height * std::exp(-d * d);
  }
  const double rough = 0.7 + 0.6 * Ridged(p, 9000.0, 5, 11);
  const double hills = 60.0 * Fractal(p, 6000.0, 5, 23);
  const double coast = SmoothStep(0.0, 3500.0, Metres(shore));
  // Land starts at 2 m on the shoreline and reaches full relief 3500 m inland. Halfway, at 1750 m,
  // coast is 0.5, so 130 m of relief gives 2 + 65 = 67 m.
  g.metres = 2.0 + coast * (mountains * rough + hills);
  return g;
}

// Finds the nearest stretch of river, takes the water level there and lets the valley side climb
// to a plateau of 90 to 195 m.
Ground ParisGround(const RegionModel& m, Units p) {
  Ground g;
  double best = std::numeric_limits<double>::max(), where = 0.0;
  for (size_t i = 1; i < m.river.size(); ++i) {
    double t;
    const double d = SegmentDistance(p, m.river[i - 1], m.river[i], &t);
    if (d < best) {
      best = d;
      where = (static_cast<double>(i - 1) + t) / static_cast<double>(m.river.size() - 1);
    }
  }
  // The level falls by equal steps per segment, whatever a segment's length. With 27 points, the
  // 14th is at 13/26 = 0.5, so the level is 38 - 23 * 0.5 = 26.5 m.
  const double level = m.riverTop + (m.riverBottom - m.riverTop) * where;
  const double plateau = 90.0 + 80.0 * Fractal(p, 14000.0, 5, 37) + 25.0 * Ridged(p, 5000.0, 3, 41);
  const double d = Metres(best);
  // Wide enough that the squares along the river are water from one bank to the other.
  g.water = d < 450.0;
  // The climb starts at 300 m, inside the water band, so the first dry ground at 450 m is already
  // a little above the river.
  g.metres = g.water ? level : level + (plateau - level) * SmoothStep(300.0, 4500.0, d);
  return g;
}

class RegionBuilder {
 public:
  // BuildTable reads the flats and the region from m, so the model has to be in place before it
  // runs.
  explicit RegionBuilder(RegionModel model) : m(std::move(model)) { BuildTable(); }

  std::vector<TerrainTile> Build() const;

 private:
  Ground GroundAt(Units p) const {
    return m.region == Region::Europe ? ParisGround(m, p) : BayGround(m, p);
  }
  void BuildTable();
  u8 IndexOfUnits(double units) const;
  u8 ExactIndex(i32 units) const;
  gridwriter::Block MakeDetail(const DetailSquare& square, u32 id) const;
  bool SharesEdge(const DetailSquare& s, i32 dx, i32 dy) const;

  RegionModel m;
  std::vector<i32> unitsTable;  // scenery units, ascending, 255 entries at most
};

// Airport elevations go in unrounded and the rest of the table is spread evenly from sea level to
// the region's top. With 10 flats, spare is 244, giving 245 even steps and 255 entries; in the Bay
// Area they lie about 5.7 m apart. The spacing divides by spare, so there must be fewer than 254
// flats.
void RegionBuilder::BuildTable() {
  std::vector<i32> values;
  for (const auto& f : m.flats) values.push_back(f.units);
  const double top = m.region == Region::Europe ? 260.0 : 1400.0;
  const i32 spare = 254 - static_cast<i32>(values.size());
  for (i32 i = 0; i <= spare; ++i) {
    values.push_back(static_cast<i32>(std::lround(UnitsOfMetres(top * i / spare))));
  }
  std::sort(values.begin(), values.end());
  // The lookups need ascending values, and duplicates, such as two airports of equal elevation,
  // would only waste entries.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  values.resize(std::min<size_t>(values.size(), 255));
  unitsTable = values;
}

// Nearest entry; a tie goes to the higher one. Values below the table get the first index and
// values above it the last.
u8 RegionBuilder::IndexOfUnits(double units) const {
  auto it = std::lower_bound(unitsTable.begin(), unitsTable.end(), units);
  if (it == unitsTable.end()) return static_cast<u8>(unitsTable.size() - 1);
  if (it != unitsTable.begin() && units - *(it - 1) < *it - units) --it;
  return static_cast<u8>(it - unitsTable.begin());
}

// For values known to be in the table, as flat elevations are; any other value would give the next
// higher entry.
u8 RegionBuilder::ExactIndex(i32 units) const {
  return static_cast<u8>(std::lower_bound(unitsTable.begin(), unitsTable.end(), units) -
                         unitsTable.begin());
}

// Compares region-wide quarter numbers, so neighbours in different area cells are found as well.
bool RegionBuilder::SharesEdge(const DetailSquare& s, i32 dx, i32 dy) const {
  const i64 gx = s.column * 4 + s.qx + dx, gy = s.row * 4 + s.qy + dy;
  return std::any_of(m.details.begin(), m.details.end(), [&](const DetailSquare& o) {
    return o.column * 4 + o.qx == gx && o.row * 4 + o.qy == gy;
  });
}

// Two passes: first a table index per vertex, then a material per square, which needs the heights
// of its four corners.
gridwriter::Block RegionBuilder::MakeDetail(const DetailSquare& s, u32 id) const {
  const double left = s.column * static_cast<double>(kAreaUnits) + s.qx * kQuarterUnits;
  const double bottom = s.row * static_cast<double>(kAreaUnits) + s.qy * kQuarterUnits;
  // Left, right, bottom, top, the same order as toEdge below. A side without a detail neighbour
  // meets plain ground and has to fade.
  const bool fade[4] = {!SharesEdge(s, -1, 0), !SharesEdge(s, 1, 0), !SharesEdge(s, 0, -1),
                        !SharesEdge(s, 0, 1)};
  const i32 n = kBlockVertices;
  std::vector<u8> corners(static_cast<size_t>(n * n));
  std::vector<double> metres(static_cast<size_t>(n * n));
  for (i32 vy = 0; vy < n; ++vy) {
    for (i32 vx = 0; vx < n; ++vx) {
      // Vertices include both borders, so two adjoining blocks sample the same points along their
      // shared edge.
      const Units p{left + vx * kSquareUnits, bottom + vy * kSquareUnits};
      Ground g = GroundAt(p);
      double edge = std::numeric_limits<double>::max();
      const double toEdge[4] = {vx * 1.0, (n - 1 - vx) * 1.0, vy * 1.0, (n - 1 - vy) * 1.0};
      for (int k = 0; k < 4; ++k) {
        if (fade[k]) edge = std::min(edge, Metres(toEdge[k] * kSquareUnits));
      }
      // On the border itself the weight is 0 and the height is exactly the base height, the same
      // index Build gives the plain squares. Ten squares in, about 4023 m, roughly half the relief
      // shows. With no fading side, edge stays huge and the weight is 1.
      const double w = SmoothStep(0.0, kBorderFade, edge);
      double h = m.baseHeight + (g.metres - m.baseHeight) * w;
      double units = UnitsOfMetres(h);
      // -1 means no airport disc holds this vertex, which relies on flat elevations not being
      // negative.
      i32 exact = -1;
      for (const auto& f : m.flats) {
        const double d = std::hypot(p.x - f.centre.x, p.y - f.centre.y);
        // The 600 m margin is longer than a square's diagonal of about 569 m, so a square that
        // touches the disc has its four corners at the airport's elevation.
        if (d <= f.radius + UnitsOfMetres(kFlatMargin)) {
          exact = f.units;
          g.water = false;
        } else if (d < f.radius + UnitsOfMetres(kFlatMargin + kFlatBlend)) {
          const double t = SmoothStep(f.radius + UnitsOfMetres(kFlatMargin),
                                      f.radius + UnitsOfMetres(kFlatMargin + kFlatBlend), d);
          // Starts at the airport's elevation and ends at the relief, so both rims join without a
          // step.
          units = f.units + (units - f.units) * t;
        }
      }
      const size_t i = static_cast<size_t>(vy * n + vx);
      // An airport disc wins over water, and water wins over the blend: it takes h, untouched by
      // the airport slope, so that a shore near an airport does not tilt the water.
      corners[i] = exact >= 0 ? ExactIndex(exact)
                              : (g.water ? IndexOfUnits(UnitsOfMetres(h)) : IndexOfUnits(units));
      // The height after rounding to the table, so slopes are judged on the ground as stored.
      metres[i] = Metres(unitsTable[corners[i]]);
    }
  }
  auto at = [&](i32 vx, i32 vy) { return static_cast<size_t>(vy * n + vx); };
  auto material = [&](i32 cx, i32 cy) -> u8 {
    const size_t c[4] = {at(cx, cy), at(cx, cy + 1), at(cx + 1, cy + 1), at(cx + 1, cy)};
    const Units p{left + (cx + 0.5) * kSquareUnits, bottom + (cy + 0.5) * kSquareUnits};
    for (const auto& f : m.flats) {
      // The same reach as the level ground, and tested before water, so an airport by the bay
      // stays on grass.
      if (std::hypot(p.x - f.centre.x, p.y - f.centre.y) <= f.radius + UnitsOfMetres(kFlatMargin)) {
        return kTerrainGrass;
      }
    }
    if (GroundAt(p).water) return kTerrainWater;
    double lo = metres[c[0]], hi = lo;
    for (size_t k : c) {
      lo = std::min(lo, metres[k]);
      hi = std::max(hi, metres[k]);
    }
    // Height range of the corners over one square's width: 0.45 means about 181 m of rise within
    // 402 m.
    const double slope = (hi - lo) / Metres(kSquareUnits);
    const double h = (lo + hi) / 2.0;
    const double woods = Fractal(p, 7000.0, 4, 53);
    const double farms = Fractal(p, 5000.0, 3, 59);
    if (m.region == Region::Europe) {
      if (woods > 0.66 || (slope > 0.15 && woods > 0.5)) return kTerrainForest;
      return farms > 0.38 ? kTerrainFields : kTerrainGrass;
    }
    // The order decides: a steep square by the sea is rock, not sand. Sand under 4 m works because
    // dry land starts at 2 m.
    if (slope > 0.45 || h > 850.0) return kTerrainRock;
    if (h < 4.0) return kTerrainSand;  // the shore
    if (h > 150.0 && woods > 0.5) return kTerrainForest;
    if (h < 80.0 && farms > 0.5) return kTerrainFields;
    return kTerrainGrass;
  };
  gridwriter::Block block = gridwriter::MakePyramidBlock(
      id, 0, kBlockExponent, kBlockExponent, kBlockLevels,
      [&](i32 vx, i32 vy) { return corners[at(vx, vy)]; }, material);
  // The corners are indices into the height table that Build writes to the root block; no heights
  // are set on this block.
  block.inheritHeights = true;
  block.name = kTerrainMaterialsFile;
  block.materialName = kTerrainMaterialsFile;
  return block;
}

// One tile per area cell, made when its first detail square turns up; later squares of that cell
// add blocks to it.
std::vector<TerrainTile> RegionBuilder::Build() const {
  std::vector<TerrainTile> tiles;
  const u8 base = IndexOfUnits(UnitsOfMetres(m.baseHeight));
  for (const auto& d : m.details) {
    auto found = std::find_if(tiles.begin(), tiles.end(), [&](const TerrainTile& t) {
      return t.column == d.column && t.row == d.row;
    });
    if (found == tiles.end()) {
      TerrainTile t;
      t.column = d.column;
      t.row = d.row;
      char name[32];
      // Row before column: column 1, row 5 gives NA_05X01.KTR.
      std::snprintf(name, sizeof name, "%s_%02dX%02d.KTR", m.prefix, d.row, d.column);
      t.name = name;
      t.tile.fileShift = kTileFileShift;
      gridwriter::Block root = gridwriter::MakePyramidBlock(
          kGridRootBlockId, kTileTopLevel, 1, 1, 1, [&](i32, i32) { return base; },
          [&](i32 cx, i32 cy) { return m.leafMaterial(d.column, cx, cy); });
      for (size_t i = 0; i < unitsTable.size(); ++i)
        root.heights[i] = StoredHeightFor(unitsTable[i]);
      // Unused entries repeat the highest height, so the table has no undefined values.
      for (size_t i = unitsTable.size(); i < 255; ++i)
        root.heights[i] = root.heights[unitsTable.size() - 1];
      root.name = kTerrainMaterialsFile;
      root.materialName = kTerrainMaterialsFile;
      t.tile.blocks.push_back(std::move(root));
      tiles.push_back(std::move(t));
      // push_back may move the tiles, so the old iterator cannot be used.
      found = tiles.end() - 1;
    }
    // Ids follow the order of the blocks: the first detail gets the root's id plus 1. The id must
    // be taken before the block is added.
    const u32 id = kGridRootBlockId + static_cast<u32>(found->tile.blocks.size());
    // Replaces the plain material of that top square with a link to its detail block.
    found->tile.blocks.front().levels[0].Square(d.qx, d.qy).word = static_cast<u16>(kGridLink | id);
    found->tile.blocks.push_back(MakeDetail(d, id));
  }
  return tiles;
}

}  // namespace

// Selects the projection on each call, as it is shared state; calls for different regions may
// therefore alternate.
TilePoint TilePointOf(Region region, double latitude, double longitude) {
  // The program's own projection, so that the ground lies where the nav-aids, the runways and
  // the chart put it. It gives world units of 1/256 metre, 100.584 to a scenery unit.
  navdata::UseRegionProjection(region == Region::Europe ? worlddesc::Region::Europe
                                                        : worlddesc::Region::NorthAmerica);
  i32 x = 0, z = 0;
  navdata::ProjectPoint({latitude, longitude}, &x, &z);
  // The projection's zero point becomes the south-west corner of column 9, row 5.
  const double ax = x / 100.584 + 9.0 * kAreaUnits, ay = z / 100.584 + 5.0 * kAreaUnits;
  TilePoint t;
  // floor keeps the position inside the cell from going negative: a quarter area west of column 0
  // is column -1 with x at three quarters.
  t.column = static_cast<i32>(std::floor(ax / kAreaUnits));
  t.row = static_cast<i32>(std::floor(ay / kAreaUnits));
  t.x = ax - t.column * static_cast<double>(kAreaUnits);
  t.y = ay - t.row * static_cast<double>(kAreaUnits);
  return t;
}

i32 SceneryHeightOfStored(i32 stored) {
  // Truncates once, after both divisions; truncating in between could lose another unit.
  return static_cast<i32>(static_cast<double>(stored) / kFootScale / kFootScale);
}

i32 StoredHeightFor(i32 units) {
  // The smallest stored value that divides back to units: one stored step moves the
  // quotient by less than one unit, so that value divides back exactly.
  i32 stored = static_cast<i32>(std::floor(units * kFootScale * kFootScale)) - 2;
  while (SceneryHeightOfStored(stored) < units) ++stored;
  return stored;
}

// 1000 feet gives 775.76, rounded to 776 units.
i32 SceneryUnitsOfFeet(double feet) { return static_cast<i32>(std::lround(feet / kFootScale)); }

std::vector<TerrainTile> MakeRegionTiles(Region region) {
  return RegionBuilder(region == Region::Europe ? ParisRegion() : BayArea()).Build();
}

// A single root block without links, its height table filled with zeros, so whatever index a
// corner holds reads as sea level.
gridwriter::Tile MakeStubTile() {
  gridwriter::Tile tile;
  tile.fileShift = kTileFileShift;
  gridwriter::Block root = gridwriter::MakePyramidBlock(
      kGridRootBlockId, kTileTopLevel, 1, 1, 1, [](i32, i32) { return u8{0}; },
      [](i32, i32) { return kTerrainGrass; });
  root.heights.fill(0);
  root.name = kTerrainMaterialsFile;
  root.materialName = kTerrainMaterialsFile;
  tile.blocks.push_back(std::move(root));
  return tile;
}

// Each outline is a separate polygon closed from its last point to its first. Neighbouring
// outlines share points where they meet, so that no strip of land is left between them; BayGround
// treats a point in any of them as water.
std::vector<std::vector<LatLon>> RegionWaterShores(Region region) {
  if (region != Region::NorthAmerica) return {};
  return {
      // San Francisco Bay with San Pablo Bay, by its shore.
      {{37.810, -122.478}, {37.808, -122.420}, {37.795, -122.390}, {37.760, -122.385},
       {37.720, -122.360}, {37.705, -122.380}, {37.660, -122.385}, {37.628, -122.365},
       {37.600, -122.355}, {37.580, -122.300}, {37.545, -122.255}, {37.520, -122.210},
       {37.490, -122.170}, {37.462, -122.105}, {37.440, -122.060}, {37.430, -121.990},
       {37.470, -122.020}, {37.505, -122.070}, {37.540, -122.110}, {37.600, -122.150},
       {37.640, -122.170}, {37.690, -122.195}, {37.708, -122.240}, {37.740, -122.280},
       {37.770, -122.300}, {37.805, -122.320}, {37.840, -122.305}, {37.880, -122.320},
       {37.910, -122.365}, {37.955, -122.420}, {37.990, -122.370}, {38.020, -122.300},
       {38.045, -122.250}, {38.060, -122.215}, {38.090, -122.250}, {38.110, -122.300},
       {38.100, -122.420}, {38.075, -122.500}, {38.020, -122.490}, {37.965, -122.480},
       {37.915, -122.470}, {37.880, -122.450}, {37.860, -122.475}, {37.830, -122.480}},
      // Carquinez Strait and Suisun Bay.
      {{38.060, -122.215},
       {38.040, -122.140},
       {38.045, -122.060},
       {38.060, -121.980},
       {38.040, -121.900},
       {38.050, -121.870},
       {38.085, -121.960},
       {38.100, -122.050},
       {38.080, -122.150},
       {38.070, -122.230}},
      // The Pacific, west of the coast.
      {{37.810, -122.478}, {37.830, -122.480}, {37.825, -122.530}, {37.900, -122.640},
       {37.990, -122.830}, {38.000, -123.020}, {38.300, -123.070}, {38.600, -123.400},
       {38.600, -125.000}, {36.500, -125.000}, {36.600, -121.900}, {36.800, -121.800},
       {36.960, -121.980}, {36.970, -122.100}, {37.100, -122.300}, {37.250, -122.415},
       {37.400, -122.430}, {37.500, -122.490}, {37.600, -122.500}, {37.700, -122.505},
       {37.760, -122.512}, {37.790, -122.500}},
  };
}

// The order sets the direction of flow, and the number of points sets the fall: ParisGround drops
// the level equally per segment, so adding a point shifts the water level along the rest of the
// course.
std::vector<LatLon> RegionRiverCourse(Region region) {
  if (region != Region::Europe) return {};
  return {{48.540, 2.660}, {48.610, 2.480}, {48.690, 2.380}, {48.760, 2.410}, {48.815, 2.400},
          {48.835, 2.380}, {48.855, 2.350}, {48.858, 2.295}, {48.830, 2.260}, {48.825, 2.220},
          {48.845, 2.220}, {48.870, 2.220}, {48.885, 2.240}, {48.905, 2.300}, {48.925, 2.330},
          {48.935, 2.290}, {48.940, 2.250}, {48.930, 2.210}, {48.890, 2.160}, {48.895, 2.100},
          {48.950, 2.150}, {48.990, 2.160}, {48.990, 2.090}, {48.930, 2.040}, {49.000, 1.910},
          {48.990, 1.720}, {49.090, 1.490}};
}

}  // namespace datagen
