// The airports of each region as the scenery draws them, from the world description that
// also gives the nav-aids, the ILS and the facility directory, so that the runway the pilot
// sees is the runway the localiser serves: "rwys.bin" (airports and runways, positions in
// feet in a true-north frame), "buildings.bin" (hangars, a terminal and a tower per airport),
// "RunwayOffsets.txt" and each airport's "<IDENT>.tax" (a taxiway beside every runway, an
// apron, and the taxiway's blue edge lights); and the building shapes in the common set.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/RunwayAtlases.h"
#include "tools/datagen/TerrainRegions.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/world/WorldDescription.h"

namespace datagen {

namespace {

namespace wp = palette;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFeetPerDegreeLatitude = 60.0 * 6076.115;
constexpr double kFootScale = 1.2890625;  // feet per scenery unit
// Material indices of the runway material lists that the taxiway files name.
constexpr int16_t kTaxiwayMaterial = 8;
constexpr int16_t kApronMaterial = 9;
constexpr double kTaxiwayWidthFt = 75.0;
constexpr double kTaxiwayLightSpacingFt = 200.0;

// Light-system word of a runway (both ends): marking classes, glide-slope and approach codes.
constexpr uint32_t kMarkingPrecision = 1, kMarkingNonPrecision = 3;
constexpr uint32_t kApproachSystemA = 1, kApproachNone = 15;
constexpr uint32_t kGlideSlopeTwoBars = 3;

struct Writer {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
};

struct RegionSet {
  Region region;
  worlddesc::Region desc;
  const char* set;
};
constexpr RegionSet kSets[] = {{Region::NorthAmerica, worlddesc::Region::NorthAmerica, "USA"},
                               {Region::Europe, worlddesc::Region::Europe, "Europe"}};

// 40 x tens + 4 x units + letter code (1 L, 2 C, 3 R), from a painted ident such as "28R".
uint8_t DesignatorCode(const char* ident) {
  int number = 0, i = 0;
  while (std::isdigit(static_cast<unsigned char>(ident[i])))
    number = number * 10 + (ident[i++] - '0');
  int letter = 0;
  if (ident[i] == 'L') letter = 1;
  if (ident[i] == 'C') letter = 2;
  if (ident[i] == 'R') letter = 3;
  return static_cast<uint8_t>(40 * (number / 10 % 10) + 4 * (number % 10) + letter);
}

struct Absolute {
  int32_t x = 0, y = 0;
  uint8_t areaId = 254;
};

Absolute AbsoluteOf(Region region, double latitude, double longitude) {
  const TilePoint t = TilePointOf(region, latitude, longitude);
  Absolute a;
  a.x = static_cast<int32_t>(std::lround(t.column * double{kAreaUnits} + t.x));
  a.y = static_cast<int32_t>(std::lround(t.row * double{kAreaUnits} + t.y));
  if (t.column >= 0 && t.column < 16 && t.row >= 0 && t.row < 16)
    a.areaId = static_cast<uint8_t>(t.column * 16 + t.row);
  return a;
}

// Feet east and north of the airport's reference point, in the true-north frame the scenery
// turns by the area's grid north: taken through the projection, so that a drawn runway's end
// lies where ATC, the ILS and the chart put it (flat-earth feet part from them by up to a
// hundred feet at the edges of a region).
void FeetFrom(Region region, const worlddesc::Airport& airport, double latitude,
              double longitude, double* east, double* north) {
  const TilePoint a = TilePointOf(region, airport.latitude, airport.longitude);
  const TilePoint p = TilePointOf(region, latitude, longitude);
  const double ax = a.column * double{kAreaUnits} + a.x, ay = a.row * double{kAreaUnits} + a.y;
  const double dx = (p.column * double{kAreaUnits} + p.x - ax) * kFootScale;
  const double dy = (p.row * double{kAreaUnits} + p.y - ay) * kFootScale;
  const double g = GridNorthDegreesAt(ax, ay) * kPi / 180.0;
  *east = dx * std::cos(g) - dy * std::sin(g);
  *north = dx * std::sin(g) + dy * std::cos(g);
}

bool HasIls(const worlddesc::RegionData& region, const worlddesc::Airport& airport,
            const char* end) {
  return worlddesc::FindIls(region, airport.ident, end) != nullptr;
}

uint32_t EndLights(const worlddesc::RegionData& region, const worlddesc::Airport& airport,
                   const worlddesc::Runway& runway, const char* end) {
  if (!runway.hardSurface) return kApproachNone << 8;
  if (HasIls(region, airport, end))
    return kMarkingPrecision | (kApproachSystemA << 8) | (1u << 13) | (1u << 14);
  return kMarkingNonPrecision | (kGlideSlopeTwoBars << 3) | (kApproachNone << 8);
}

void WriteRunway(Writer& w, Region set, const worlddesc::RegionData& region,
                 const worlddesc::Airport& airport, const worlddesc::Runway& runway) {
  double east = 0, north = 0;
  FeetFrom(set, airport, runway.latitude, runway.longitude, &east, &north);
  w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(east))));
  w.U32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(north))));
  w.F32(static_cast<float>(runway.trueHeading * kPi / 180.0));
  w.U16(static_cast<uint32_t>(runway.widthFt));
  w.U16(static_cast<uint32_t>(runway.lengthFt));
  w.U8(DesignatorCode(runway.ident));
  w.U8(DesignatorCode(runway.oppositeIdent));
  w.U8(runway.hardSurface ? 1 : 0);
  w.U16(0);
  w.U16(0);
  const uint32_t first = EndLights(region, airport, runway, runway.ident);
  const uint32_t second = EndLights(region, airport, runway, runway.oppositeIdent);
  w.U32(first | (second << 15));
}

// Points of an airport's layout: along and across its runway, in feet from the runway centre.
struct RunwayFrame {
  double cx, cy, ax, ay, nx, ny;  // centre, along (toward the second end), across (+x)
  void At(double across, double along, double* e, double* n) const {
    *e = cx + nx * across + ax * along;
    *n = cy + ny * across + ay * along;
  }
};

RunwayFrame FrameOf(Region region, const worlddesc::Airport& airport,
                    const worlddesc::Runway& runway) {
  RunwayFrame f;
  FeetFrom(region, airport, runway.latitude, runway.longitude, &f.cx, &f.cy);
  const double h = runway.trueHeading * kPi / 180.0;
  f.ax = std::sin(h);
  f.ay = std::cos(h);
  f.nx = std::cos(h);
  f.ny = -std::sin(h);
  return f;
}

// The taxiway beside each runway, one apron beside the first, and the taxiway edge lights.
std::vector<uint8_t> TaxiwayFile(Region region, const worlddesc::Airport& airport) {
  std::vector<float> xy;
  std::vector<int16_t> polygons;
  auto quad = [&](const RunwayFrame& f, double x0, double x1, double y0, double y1,
                  int16_t material) {
    const int16_t first = static_cast<int16_t>(xy.size() / 2);
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
      double e, n;
      f.At(c[0], c[1], &e, &n);
      xy.push_back(static_cast<float>(e));
      xy.push_back(static_cast<float>(n));
    }
    polygons.push_back(material);
    for (int16_t i = 0; i < 4; ++i) polygons.push_back(static_cast<int16_t>(first + i));
    polygons.push_back(-1);
  };
  std::vector<RunwayFrame> frames;
  for (const worlddesc::Runway& r : airport.runways) {
    if (!r.hardSurface) continue;
    const RunwayFrame f = FrameOf(region, airport, r);
    const double x0 = r.widthFt / 2.0 + 300.0, half = r.lengthFt / 2.0;
    quad(f, x0, x0 + kTaxiwayWidthFt, -half, half, kTaxiwayMaterial);
    if (frames.empty())
      quad(f, x0 + kTaxiwayWidthFt, x0 + kTaxiwayWidthFt + 500.0, -400.0, 400.0, kApronMaterial);
    frames.push_back(f);
  }
  polygons.push_back(-1);
  const int32_t day = static_cast<int32_t>(xy.size() / 2);
  size_t r = 0;
  for (const worlddesc::Runway& runway : airport.runways) {
    if (!runway.hardSurface) continue;
    const RunwayFrame& f = frames[r++];
    const double x0 = runway.widthFt / 2.0 + 300.0, half = runway.lengthFt / 2.0;
    for (double y = -half; y <= half && xy.size() / 2 < 3900; y += kTaxiwayLightSpacingFt) {
      for (double x : {x0, x0 + kTaxiwayWidthFt}) {
        double e, n;
        f.At(x, y, &e, &n);
        xy.push_back(static_cast<float>(e));
        xy.push_back(static_cast<float>(n));
      }
    }
  }
  Writer w;
  const int32_t count = static_cast<int32_t>(xy.size() / 2);
  w.U16(static_cast<uint32_t>(count));
  for (float v : xy) w.F32(v);
  w.U16(static_cast<uint32_t>(polygons.size()));
  for (int16_t e : polygons) w.U16(static_cast<uint16_t>(e));
  w.U16(0x5A5A);
  w.U16(static_cast<uint32_t>(day));
  w.U16(static_cast<uint32_t>(count - day));
  w.U16(static_cast<uint32_t>(day));
  return w.b;
}

struct BuildingPlace {
  const char* shape;
  int8_t buildingClass;
  double across, along;  // feet beside the first runway's taxiway
};
// Beyond the apron: a terminal, two hangars and the tower.
constexpr BuildingPlace kBuildings[] = {{"terminal", 0, 1050.0, 0.0},
                                        {"hangar", 1, 1000.0, -700.0},
                                        {"hangar", 2, 1000.0, 700.0},
                                        {"tower", 4, 1150.0, 500.0}};

void WriteBuildings(Writer& w, uint32_t* count, Region region, const worlddesc::Airport& airport) {
  const worlddesc::Runway* first = nullptr;
  for (const worlddesc::Runway& r : airport.runways)
    if (r.hardSurface) {
      first = &r;
      break;
    }
  if (!first) return;
  const RunwayFrame f = FrameOf(region, airport, *first);
  for (const BuildingPlace& p : kBuildings) {
    double e, n;
    f.At(first->widthFt / 2.0 + p.across, p.along, &e, &n);
    const double lat = airport.latitude + n / kFeetPerDegreeLatitude;
    const double lon =
        airport.longitude + e / (kFeetPerDegreeLatitude * std::cos(airport.latitude * kPi / 180.0));
    const Absolute a = AbsoluteOf(region, lat, lon);
    if (a.areaId == 254) continue;
    w.U32(static_cast<uint32_t>(a.x));
    w.U32(static_cast<uint32_t>(a.y));
    // Square to the runway, as the apron is.
    w.F32(static_cast<float>(first->trueHeading * kPi / 180.0));
    char name[9] = {};
    std::snprintf(name, sizeof name, "%s", p.shape);
    for (char c : name) w.U8(static_cast<uint8_t>(c));
    w.U8(a.areaId);
    w.U8(static_cast<uint8_t>(p.buildingClass));
    ++*count;
  }
}

bool WriteRegion(Context& context, const RegionSet& set) {
  const worlddesc::RegionData& region = worlddesc::GetRegion(set.desc);
  Writer airports, runways, buildings;
  uint32_t airportCount = 0, runwayCount = 0, buildingCount = 0;
  std::string offsets;
  for (const worlddesc::Airport& airport : region.airports) {
    const Absolute a = AbsoluteOf(set.region, airport.latitude, airport.longitude);
    const size_t runwaysHere = std::min<size_t>(airport.runways.size(), 15);
    if (a.areaId == 254) continue;
    airports.U32(static_cast<uint32_t>(a.x));
    airports.U32(static_cast<uint32_t>(a.y));
    char ident[4] = {};
    std::memcpy(ident, airport.ident, std::min<size_t>(std::strlen(airport.ident), 4));
    for (char c : ident) airports.U8(static_cast<uint8_t>(c));
    airports.U16(runwayCount);
    airports.U8(a.areaId);
    airports.U8(static_cast<uint32_t>(runwaysHere) | 0x20);
    for (size_t i = 0; i < runwaysHere; ++i)
      WriteRunway(runways, set.region, region, airport, airport.runways[i]);
    runwayCount += static_cast<uint32_t>(runwaysHere);
    ++airportCount;
    offsets += std::string(airport.ident) + " 0 0\r\n";
    WriteBuildings(buildings, &buildingCount, set.region, airport);
    const std::string tax = std::string(airport.ident) + ".tax";
    if (!rkauthor::WriteHostFile(context.SetPath(set.set, tax), TaxiwayFile(set.region, airport)))
      return false;
  }
  Writer rwys;
  rwys.U32(airportCount);
  rwys.b.insert(rwys.b.end(), airports.b.begin(), airports.b.end());
  rwys.U32(runwayCount);
  rwys.b.insert(rwys.b.end(), runways.b.begin(), runways.b.end());
  Writer table;
  table.U32(buildingCount);
  table.b.insert(table.b.end(), buildings.b.begin(), buildings.b.end());
  return rkauthor::WriteHostFile(context.SetPath(set.set, "rwys.bin"), rwys.b) &&
         rkauthor::WriteHostFile(context.SetPath(set.set, "buildings.bin"), table.b) &&
         rkauthor::WriteHostFile(context.SetPath(set.set, "RunwayOffsets.txt"),
                                 std::vector<uint8_t>(offsets.begin(), offsets.end()));
}

// A building as a box standing on the ground: half width and depth, height, in feet; walls
// of one colour, a roof of another.
struct BuildingShape {
  const char* name;
  double halfWidth, halfDepth, height;
  uint32_t wall, roof;
};
constexpr BuildingShape kShapes[] = {
    {"terminal", 250.0, 90.0, 45.0, wp::kGreyFirst + 12, wp::kGreyFirst + 6},
    {"hangar", 110.0, 90.0, 50.0, wp::kBlueFirst + 1, wp::kGreyFirst + 9},
    {"tower", 15.0, 15.0, 90.0, wp::kGreyFirst + 14, wp::kGreyFirst + 3}};

RKShape* MakeBuilding(const BuildingShape& s) {
  const f32 w = static_cast<f32>(s.halfWidth / kFootScale),
            d = static_cast<f32>(s.halfDepth / kFootScale),
            h = static_cast<f32>(s.height / kFootScale);
  rkauthor::MeshBuilder builder;
  const Point3F centre(0.0f, 0.0f, h / 2.0f);
  auto face = [&](std::vector<Point3F> corners, i32 material, Point3F outward) {
    builder.Add(rkauthor::MakeFace(corners, material, outward));
  };
  face({{w, -d, 0}, {w, d, 0}, {w, d, h}, {w, -d, h}}, 0, Point3F(1, 0, 0));
  face({{-w, -d, 0}, {-w, d, 0}, {-w, d, h}, {-w, -d, h}}, 0, Point3F(-1, 0, 0));
  face({{-w, d, 0}, {w, d, 0}, {w, d, h}, {-w, d, h}}, 0, Point3F(0, 1, 0));
  face({{-w, -d, 0}, {w, -d, 0}, {w, -d, h}, {-w, -d, h}}, 0, Point3F(0, -1, 0));
  face({{-w, -d, h}, {w, -d, h}, {w, d, h}, {-w, d, h}}, 1, Point3F(0, 0, 1));
  (void)centre;
  RKMesh* mesh = builder.Build(1);
  if (!mesh) return nullptr;
  auto* shape = new RKShape;
  if (!shape->AppendChild(mesh)) {
    delete mesh;
    delete shape;
    return nullptr;
  }
  rkauthor::FitTreeBounds(shape);
  return shape;
}

bool WriteBuildingShapes(Context& context) {
  RegisterEngineClasses();
  for (const BuildingShape& s : kShapes) {
    std::unique_ptr<RKShape> shape(MakeBuilding(s));
    rkauthor::MaterialListBuilder builder(2);
    builder.Add(rkauthor::MakePaletteMaterial(s.wall, kMaterialFlat));
    builder.Add(rkauthor::MakePaletteMaterial(s.roof, kMaterialFlat));
    std::unique_ptr<RKMaterialList> list(builder.Build());
    if (!shape || !list ||
        !rkauthor::SaveObjectFile(shape.get(),
                                  context.SetPath("Common", std::string(s.name) + ".rk2"),
                                  RKShape::kVersion) ||
        !rkauthor::SaveObjectFile(list.get(),
                                  context.SetPath("Common", std::string(s.name) + ".rkm"))) {
      std::fprintf(stderr, "airports: the %s shape could not be written\n", s.name);
      return false;
    }
  }
  return true;
}

// The runway materials, the same on every surface: hard surfaces 0-2, soft 3-5, designators
// 6 and markings 7 (their atlases on levels 0 and 1, flat paint on level 2), taxiway 8,
// apron 9; three detail levels.
bool WriteRunwayMaterials(Context& context) {
  const uint32_t colours[10] = {wp::kAsphalt,        wp::kAsphalt,          wp::kAsphaltDark,
                                wp::kGrassFirst + 6, wp::kGrassFirst + 6,   wp::kGrassFirst + 4,
                                wp::kRunwayPaintWhite, wp::kRunwayPaintWhite, wp::kAsphaltDark,
                                wp::kGreyFirst + 7};
  constexpr int kGlyphMaterial = 6, kMarkingMaterial = 7, kFlatLevel = 2;
  for (const char* name : {"runway.rkm", "runways.rkm"}) {
    rkauthor::MaterialListBuilder builder(10);
    for (int level = 0; level < 3; ++level)
      for (int m = 0; m < 10; ++m) {
        const bool atlas = level != kFlatLevel && (m == kGlyphMaterial || m == kMarkingMaterial);
        builder.Add(atlas ? rkauthor::MakeTextureMaterial(
                                m == kGlyphMaterial ? kGlyphAtlasName : kMarkingAtlasName,
                                kMaterialFlat, 0, kMaterialTransparent)
                          : rkauthor::MakePaletteMaterial(colours[m], kMaterialFlat));
      }
    std::unique_ptr<RKMaterialList> list(builder.Build());
    if (!list || !rkauthor::SaveObjectFile(list.get(), context.SetPath("Common", name))) {
      std::fprintf(stderr, "airports: %s could not be written\n", name);
      return false;
    }
  }
  return true;
}

bool EmitAirportFiles(Context& context) {
  if (!WriteRunwayMaterials(context)) return false;
  for (const RegionSet& set : kSets)
    if (!WriteRegion(context, set)) {
      std::fprintf(stderr, "airports: the %s tables could not be written\n", set.set);
      return false;
    }
  return WriteBuildingShapes(context);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("airport files", 42, datagen::EmitAirportFiles);
