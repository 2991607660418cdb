#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/VolReader.h"

namespace {

constexpr double kAreaUnits = 1048576.0, kCellUnits = 8192.0, kUnitsPerSceneryUnit = 100.584;
constexpr double kPi = 3.14159265358979;

// The plan's node positions by ident, as the generator wrote them.
std::map<std::string, std::pair<double, double>> PlanNodes(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  std::map<std::string, std::pair<double, double>> nodes;
  for (int i = 0; values.count("ptIdent" + std::to_string(i)); ++i) {
    const std::string n = std::to_string(i);
    nodes[values["ptIdent" + n]] = {std::stod(values["ptX" + n]), std::stod(values["ptY" + n])};
  }
  return nodes;
}

int16_t GridValue(VolReader& reader, const std::string& name, int cellX, int cellY) {
  VolFileStream* file = reader.OpenFile(name.c_str());
  EXPECT_NE(file, nullptr) << name;
  if (!file) return 0;
  std::vector<uint8_t> bytes(file->GetSize());
  EXPECT_TRUE(file->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_TRUE(file->Close());
  const size_t at = static_cast<size_t>(cellY * 128 + cellX) * 2;
  if (at + 1 >= bytes.size()) return 0;
  return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// SGD lies due north of the SFO VOR (122.3737 and 122.3739 degrees west), so the magnetic
// course of the plan's first leg is the Bay's 12.9 degrees east variation west of north:
// 347. The grid bearing of the leg (about 21 degrees here, where grid north is turned from
// true north) becomes it through the variation and the grid's own value beside it, the
// correction the GPS hands its course through.
TEST(MagneticGridsTest, TheFirstLegOfTheSamplePlanIsMagneticThreeFortySeven) {
  const std::string data = std::string(KESTRO_BINARY_DIR) + "/data/";
  const auto nodes = PlanNodes(data + "FlightPlans/USA/KSFOtoKSTS.Pln");
  ASSERT_TRUE(nodes.count("SFO") && nodes.count("SGD"));
  const auto [sfoX, sfoZ] = nodes.at("SFO");
  const auto [sgdX, sgdZ] = nodes.at("SGD");
  // The area and cell of the VOR: absolute scenery units put column 9, row 5 at the origin.
  const double ax = sfoX / kUnitsPerSceneryUnit + 9 * kAreaUnits;
  const double ay = sfoZ / kUnitsPerSceneryUnit + 5 * kAreaUnits;
  const int column = static_cast<int>(std::floor(ax / kAreaUnits));
  const int row = static_cast<int>(std::floor(ay / kAreaUnits));
  const int cellX = static_cast<int>((ax - column * kAreaUnits) / kCellUnits);
  const int cellY = static_cast<int>((ay - row * kAreaUnits) / kCellUnits);
  char name[16];
  std::snprintf(name, sizeof name, "%02dX%02d", row, column);
  VolReader reader;
  ASSERT_TRUE(reader.OpenVolume((data + "USA.vol").c_str()));
  const int correction = GridValue(reader, std::string(name) + ".mag", cellX, cellY) +
                         GridValue(reader, std::string(name) + ".nor", cellX, cellY);
  const double grid = std::atan2(sgdX - sfoX, sgdZ - sfoZ) * 180.0 / kPi;
  double magnetic = grid - correction * 360.0 / 65536.0;
  if (magnetic < 0) magnetic += 360.0;
  EXPECT_NEAR(grid, 20.7, 0.5);
  EXPECT_NEAR(magnetic, 347.1, 0.5) << "grid " << grid << ", correction " << correction;
}

}  // namespace
