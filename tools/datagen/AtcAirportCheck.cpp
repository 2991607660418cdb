/*
 * Compares two accounts of the same runways and returns the differences as text.
 * CheckAtcAirportsAgainstScenery loads the facility directory, the airport list and the scenery's
 * runway table, and gives up with a single line if one of them fails. Otherwise one Checker takes
 * the airports in turn: it rebuilds the drawn runways in absolute grid units, then brings each ATC
 * runway end into that frame and compares position, heading, length and ground height.
 * SceneryGround supplies grid north and terrain heights from files it keeps between airports.
 */
#include "tools/datagen/AtcAirportCheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "engine3d/terrain/GridFile.h"
#include "navigation/FacilityDirectory.h"
#include "navigation/NavAidDatabase.h"
#include "tools/datagen/TerrainRegions.h"
#include "world/artifacts/ArtifactRecords.h"

namespace datagen {

namespace {

constexpr double kFootScale = 1.2890625;  // feet per grid unit
// The same unit as kFootScale: 1.2890625 ft * 0.3048 m * 256 = 100.584. The two must change
// together.
constexpr double kGridUnit = 100.584;     // world units (1/256 m) per grid unit
// World zero lies at the low corner of area column 9, row 5, each area being 2^20 grid units wide.
constexpr double kOriginX = 9.0 * (1 << 20), kOriginZ = 5.0 * (1 << 20);
constexpr double kPi = 3.14159265358979323846;
constexpr int kGridSide = 128;
// 128 cells of 8192 units span exactly one area of 2^20 units.
constexpr int kCellUnits = 8192;
// ATC's thresholds are the projected ends of each runway; the scenery draws a runway of its
// published length about its projected centre. Where the projection's scale is not 1 (about
// 1.5 percent in the Paris region) the two ends part along the runway by that share of its
// length; across it they must agree to within a few feet.
constexpr double kAlongToleranceFt = 100.0;
constexpr double kAcrossToleranceFt = 25.0;
constexpr double kHeadingToleranceDeg = 0.5;

uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift, so a high top byte never reaches the sign bit of an
  // int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // An empty file counts as read and leaves the vector empty, so the length is for the caller to
  // judge.
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A scenery designator (40 per ten, 4 per unit, then L 1, C 2, R 3) in the facility
// directory's form (number, side bits L 1, R 2, C 3).
uint8_t DirectoryIdOf(uint8_t code) {
  // For example 113 is 2 * 40 + 8 * 4 + 1, runway 28L: number 28, letter 1, and the result is 28 |
  // 1 << 6 = 92.
  const int number = code / 40 * 10 + code % 40 / 4;
  const int letter = code % 4;
  const int side = letter == 1 ? 1 : letter == 2 ? 3 : letter == 3 ? 2 : 0;
  return static_cast<uint8_t>(number | side << 6);
}

// Brings an angle into the range above -180 up to and including 180, so -180 itself becomes 180.
double Wrap180(double degrees) {
  while (degrees > 180.0) degrees -= 360.0;
  while (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

struct Point {
  double x, z;  // absolute grid units
};

// The area grids and terrain tiles the check reads, each loaded once.
class SceneryGround {
 public:
  SceneryGround(Region region, const RegionFilePath& pathOf) : region_(region), pathOf_(pathOf) {}

  // Grid north's angle from true north at a point, in degrees (the ".nor" grid's value).
  bool GridNorthAt(const Point& p, double* degrees) {
    const int column = static_cast<int>(std::floor(p.x / (1 << 20)));
    const int row = static_cast<int>(std::floor(p.z / (1 << 20)));
    char name[32];
    std::snprintf(name, sizeof name, "%02dX%02d.nor", row, column);
    std::vector<uint8_t>& grid = grids_[name];
    // A file that could not be read leaves its entry empty, and the next call tries it again. The
    // exact size test below keeps the cell index inside the data.
    if (grid.empty() && !ReadBytes(pathOf_(name), &grid)) return false;
    if (grid.size() != kGridSide * kGridSide * 2) return false;
    // The floor above puts the point 0 to 2^20 units into its area, so both cell numbers stay
    // within 0 to 127.
    const int cx = static_cast<int>((p.x - column * double{1 << 20}) / kCellUnits);
    const int cz = static_cast<int>((p.z - row * double{1 << 20}) / kCellUnits);
    const size_t at = static_cast<size_t>(cz * kGridSide + cx) * 2;
    // The low byte comes first and the value is signed, with 65536 to the full turn: bytes 00 FF
    // are -256, or about -1.4 degrees.
    const auto value = static_cast<int16_t>(grid[at] | grid[at + 1] << 8);
    *degrees = value * 360.0 / 65536.0;
    return true;
  }

  // The ground's height at a point in grid units; false where no region tile lies.
  bool HeightAt(const Point& p, int32_t* units) {
    const int column = static_cast<int>(std::floor(p.x / (1 << 20)));
    const int row = static_cast<int>(std::floor(p.z / (1 << 20)));
    char name[32];
    std::snprintf(name, sizeof name, "%s_%02dX%02d.KTR", region_ == Region::Europe ? "Eu" : "NA",
                  row, column);
    std::unique_ptr<GridFile>& grid = tiles_[name];
    if (!grid) {
      grid = std::make_unique<GridFile>();
      const std::string path = pathOf_(name);
      // A missing or unreadable tile is remembered as an unloaded GridFile, so later calls fail
      // without going back to the disk.
      if (path.empty() || !grid->Open(path.c_str())) grid.reset(new GridFile());
    }
    if (!grid->IsLoaded()) return false;
    // The bias is a global. It is held at zero for this one query and then restored, so the check
    // leaves it as it was.
    const i32 savedBias = gGridLevelBias;
    gGridLevelBias = 0;
    const GridHeightQuery* q = grid->GetHeightAt({static_cast<i32>(p.x - column * double{1 << 20}),
                                                  static_cast<i32>(p.z - row * double{1 << 20})});
    gGridLevelBias = savedBias;
    *units = SceneryHeightOfStored(static_cast<i32>(std::lround(q->height)));
    return true;
  }

 private:
  Region region_;
  // Held by reference: the caller's function must outlive this object.
  const RegionFilePath& pathOf_;
  std::map<std::string, std::vector<uint8_t>> grids_;
  std::map<std::string, std::unique_ptr<GridFile>> tiles_;
};

// The two ends of a drawn runway in the grid frame, as the scenery turns a true-north
// runway by grid north, and its grid heading from the first end.
struct DrawnRunway {
  // ids[k] names the runway that starts at ends[k], and the heading runs from ends[0] to ends[1].
  uint8_t ids[2];
  Point ends[2];
  double headingDeg;
  int length;
};

DrawnRunway Drawn(const RwysAirportRecord& a, const RwysRunwayRecord& r, double northDeg) {
  const double g = northDeg * kPi / 180.0, t = r.heading;
  const double half = r.length / 2.0;
  DrawnRunway d{};
  d.ids[0] = DirectoryIdOf(r.designator1);
  d.ids[1] = DirectoryIdOf(r.designator2);
  d.length = r.length;
  d.headingDeg = Wrap180(t * 180.0 / kPi + northDeg);
  for (int e = 0; e < 2; ++e) {
    // The first end lies half a length behind the centre, because the heading points from it
    // towards the second.
    const double along = e == 0 ? -half : half;
    const double x = (r.x + std::sin(t) * along) / kFootScale;
    const double y = (r.y + std::cos(t) * along) / kFootScale;
    // Turns the offset clockwise by grid north, so that a true heading t becomes t + g, in step
    // with headingDeg. A runway at 90 degrees true with grid north at -1.4 is drawn at 88.6.
    d.ends[e] = {a.x + x * std::cos(g) + y * std::sin(g), a.y - x * std::sin(g) + y * std::cos(g)};
  }
  return d;
}

class Checker {
 public:
  Checker(Region region, const RegionFilePath& pathOf) : ground_(region, pathOf) {}
  std::vector<std::string> faults;

  void Fault(const char* ident, const std::string& what) {
    faults.push_back(std::string(ident) + ": " + what);
  }

  // A fault that leaves nothing to compare ends this airport's check; a wrong number of runway
  // ends is reported and the ends are still compared.
  void CheckAirport(const AirportRecord& record, const std::vector<uint8_t>& flp,
                    const RwysTables& scenery) {
    char ident[6] = {};
    std::memcpy(ident, record.ident, 5);
    const RwysAirportRecord* drawn = nullptr;
    for (const RwysAirportRecord& a : scenery.airports)
      if (std::strncmp(a.ident, ident, 4) == 0) drawn = &a;
    if (!drawn) return Fault(ident, "not in the scenery's runways");
    const uint32_t end = U32(flp.data() + facility::kEndOffsetAt);
    uint8_t kind = 0;
    uint32_t detail = 0;
    char name[100];
    // The offset is tested against the size before the subtraction, which is unsigned and would
    // otherwise wrap to a huge remainder.
    if (!ReadDirectoryRecordAt(flp.data(), end, record.directoryOffset, &kind, &detail, name) ||
        detail >= flp.size() || flp.size() - detail < sizeof(AirportDetailHead))
      return Fault(ident, "no record in the facility directory");
    AirportDetailHead head;
    // Copied out rather than cast, since the offset promises no alignment.
    std::memcpy(&head, flp.data() + detail, sizeof head);
    if (flp.size() - detail - sizeof head < head.runwayCount * sizeof(RunwayRecord))
      return Fault(ident, "its runways run past the facility directory");
    std::vector<DrawnRunway> runways;
    double north = 0;
    // One angle, taken at the airport's own position, turns all of its runways.
    if (!ground_.GridNorthAt({static_cast<double>(drawn->x), static_cast<double>(drawn->y)},
                             &north))
      return Fault(ident, "no grid north where it lies");
    const int first = drawn->firstRunway;
    for (int i = 0; i < drawn->GetRunwayCount(); ++i)
      if (first + i < static_cast<int>(scenery.runways.size()))
        runways.push_back(Drawn(*drawn, scenery.runways[static_cast<size_t>(first + i)], north));
    // ATC keeps a record for each end, the scenery one for each runway: two drawn runways call for
    // four records.
    if (head.runwayCount != runways.size() * 2)
      Fault(ident, "ATC has " + std::to_string(head.runwayCount) + " runway ends, the scenery " +
                       std::to_string(runways.size() * 2));
    for (int i = 0; i < head.runwayCount; ++i) {
      RunwayRecord r;
      std::memcpy(&r, flp.data() + detail + sizeof head + i * sizeof r, sizeof r);
      CheckEnd(ident, head, r, runways);
    }
  }

 private:
  // Pairs an ATC end with a drawn one by designator alone. Position, heading, length and ground
  // are then tested independently, so one end can add several faults.
  void CheckEnd(const char* ident, const AirportDetailHead& head, const RunwayRecord& r,
                const std::vector<DrawnRunway>& runways) {
    char designator[8];
    FormatRunwayId(r.id, designator, sizeof designator);
    const std::string which = std::string("runway ") + designator;
    const Point at{r.x / kGridUnit + kOriginX, r.z / kGridUnit + kOriginZ};
    const DrawnRunway* match = nullptr;
    int e = 0;
    for (const DrawnRunway& d : runways)
      for (int k = 0; k < 2; ++k)
        if (d.ids[k] == r.id) match = &d, e = k;
    if (!match) return Fault(ident, which + " is not drawn");
    const double dx = (at.x - match->ends[e].x) * kFootScale,
                 dz = (at.z - match->ends[e].z) * kFootScale;
    // Headings count 65536 to the turn, so 32768 is pi radians.
    const double h = r.heading * kPi / 32768.0;
    // Along is positive in the direction of the heading, across to its right. Heading north, an
    // end 30 ft east and 60 ft south of the drawn one gives -60 and 30: within the limit along,
    // beyond it across.
    const double along = dx * std::sin(h) + dz * std::cos(h),
                 across = dx * std::cos(h) - dz * std::sin(h);
    char line[160];
    if (std::abs(along) > kAlongToleranceFt || std::abs(across) > kAcrossToleranceFt) {
      std::snprintf(line, sizeof line,
                    "%s starts %.0f ft along and %.0f ft across from the drawn runway's end",
                    which.c_str(), along, across);
      Fault(ident, line);
    }
    const double drawnHeading = Wrap180(match->headingDeg + (e == 1 ? 180.0 : 0.0));
    const double heading = Wrap180(r.heading * 360.0 / 65536.0);
    // The difference is wrapped as well: 179.8 against -179.9 is 0.3 degrees apart, not 359.7.
    if (std::abs(Wrap180(heading - drawnHeading)) > kHeadingToleranceDeg) {
      std::snprintf(line, sizeof line, "%s heads %.1f in the grid, the drawn one %.1f",
                    which.c_str(), heading, drawnHeading);
      Fault(ident, line);
    }
    if (r.length != match->length) Fault(ident, which + " has another length");
    int32_t ground = 0;
    if (!ground_.HeightAt(at, &ground)) return Fault(ident, which + " lies on no terrain tile");
    // Compared in whole height units, not feet: 10 units are about 12.9 ft, so a field at 13 ft
    // would never match exactly in feet.
    if (ground != SceneryUnitsOfFeet(head.elevation)) {
      std::snprintf(line, sizeof line, "%s stands on ground at %.0f ft, the field at %d ft",
                    which.c_str(), ground * kFootScale, head.elevation);
      Fault(ident, line);
    }
  }

  SceneryGround ground_;
};

}  // namespace

std::vector<std::string> CheckAtcAirportsAgainstScenery(Region region,
                                                        const RegionFilePath& pathOf) {
  std::vector<uint8_t> flp, apt, rwys;
  // CheckAirport reads the directory's end offset without a length test of its own, so a file too
  // short to reach the directory must stop here.
  if (!ReadBytes(pathOf("flp.sms"), &flp) || flp.size() < facility::kDirectoryStart)
    return {"no facility directory"};
  const char* aptName = region == Region::Europe ? "eu.apt" : "na.apt";
  NavAidDatabase database;
  if (!ReadBytes(pathOf(aptName), &apt) || !database.ParseAirports(apt.data(), apt.size()))
    return {std::string("no ") + aptName};
  RwysTables scenery;
  if (!ReadBytes(pathOf("rwys.bin"), &rwys) || !ParseRwys(rwys.data(), rwys.size(), &scenery))
    return {"no scenery runways"};
  // A single Checker serves the whole region, so that neighbouring airports share the loaded grids
  // and tiles and the faults gather in one list.
  Checker checker(region, pathOf);
  for (int i = 0; i < database.GetAirportCount(); ++i)
    checker.CheckAirport(database.GetAirports()[i], flp, scenery);
  return checker.faults;
}

}  // namespace datagen
