// The artifacts' per-frame pass: every airport, building and tower of a region's tables
// loaded as their areas load, collected around the eye, sorted far to near and handed to the
// queue, with the eye at the busiest airport of each region (San Francisco, Charles de
// Gaulle). Its peer, measured in the same run, is the same pass with the eye far from every
// artifact: the ratio is the cost of what the eye actually sees.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/services/WorldObjectServices.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "foundation/VolumeStream.h"
#include "world/airports/RunwayShape.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/Terrain.h"

namespace {

// Every building is one box shape, held for the whole run as the shape cache would hold it,
// so that the pass measured is the collection and not the cache's file reads.
class BoxShapes : public svc::WorldObjectService {
 public:
  BoxShapes() { shape.SetBox(Box3F(Point3F(-50.0f, -50.0f, 0.0f), Point3F(50.0f, 50.0f, 40.0f))); }
  RKShape* AcquireShape(const char*) override { return &shape; }
  void ReleaseShape(RKShape*) override {}
  ObjShadow* CreateShadow(float, int) override { return nullptr; }
  void DestroyShadow(ObjShadow*) override {}

 private:
  RKShape shape;
};

bool ReadFromSet(const std::string& set, const char* name, std::vector<uint8_t>* out) {
  VolumeRStream volume;
  const std::string path = (std::filesystem::path(KESTRO_DATA_DIR) / (set + ".vol")).string();
  const u32 size = volume.Open(path.c_str()) ? volume.GetSizeByName(name) : kVolumeNoSize;
  out->assign(size == kVolumeNoSize ? 0 : size, 0);
  return !out->empty() && volume.OpenByName(name) && volume.Read(size, out->data());
}

std::unique_ptr<ArtifactManager> LoadRegion(const std::string& set) {
  std::vector<uint8_t> bytes;
  RwysTables tables;
  std::vector<BuildingRecord> buildings;
  std::vector<RunwayOffsetRecord> offsets;
  if (!ReadFromSet(set, "rwys.bin", &bytes) || !ParseRwys(bytes.data(), bytes.size(), &tables))
    return nullptr;
  if (ReadFromSet(set, "buildings.bin", &bytes))
    ParseBuildings(bytes.data(), bytes.size(), &buildings);
  if (ReadFromSet(set, "RunwayOffsets.txt", &bytes))
    ParseRunwayOffsets(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &offsets);
  auto manager = std::make_unique<ArtifactManager>(std::move(tables), std::move(buildings),
                                                   std::move(offsets));
  std::set<uint8_t> areas;
  for (const RwysAirportRecord& a : manager->GetAirportTable()) areas.insert(a.areaId);
  const auto flat = [](int32_t, int32_t) { return 0.0f; };
  for (uint8_t area : areas) {
    manager->LoadAreaAirports(area, flat);
    manager->LoadAreaBuildings(area, flat, 0);
    manager->LoadAreaTowers(area, flat);
  }
  return manager;
}

void Collect(benchmark::State& state, const char* set, const char* airport, bool far) {
  static BoxShapes shapes;
  svc::ServiceSlot<svc::WorldObjectService>::Set(&shapes);
  // The airports' runway shapes are built on their first pass, as in the program.
  ArtifactManager::SetRunwayShapeFactory(Airport::MakeRunwayShapeInstance);
  // The airports find their manager as the world's.
  SetArtifactManager(LoadRegion(set));
  ArtifactManager* manager = GetArtifactManager();
  if (!manager) {
    state.SkipWithError("the region's airport tables did not load");
    return;
  }
  Point3D eye(0.0, 0.0, 300.0);
  for (const RwysAirportRecord& a : manager->GetAirportTable())
    if (std::memcmp(a.ident, airport, 4) == 0) eye = Point3D(a.x, a.y, 300.0);
  if (far) eye.x += 4.0 * kAreaSize;
  size_t queued = 0;
  manager->SetQueue({[&](const int32_t*, Artifact*) { ++queued; }, nullptr, nullptr});
  for (auto _ : state) {
    manager->SetViewpoint(eye);
    manager->Update(false);
    benchmark::DoNotOptimize(manager->GetVisible().data());
  }
  state.counters["queued_per_pass"] =
      static_cast<double>(queued) / static_cast<double>(state.iterations());
  state.counters["visible"] = static_cast<double>(manager->GetVisible().size());
  state.counters["artifacts"] = static_cast<double>(
      manager->GetAirports().size() + manager->GetBuildings().size() + manager->GetTowers().size());
  SetArtifactManager(nullptr);
  ArtifactManager::SetRunwayShapeFactory(nullptr);
}

void BM_ArtifactPassAtSanFrancisco(benchmark::State& s) { Collect(s, "USA", "KSFO", false); }
void BM_ArtifactPassFarFromUSA(benchmark::State& s) { Collect(s, "USA", "KSFO", true); }
void BM_ArtifactPassAtCharlesDeGaulle(benchmark::State& s) { Collect(s, "Europe", "LFPG", false); }
void BM_ArtifactPassFarFromEurope(benchmark::State& s) { Collect(s, "Europe", "LFPG", true); }

}  // namespace

BENCHMARK(BM_ArtifactPassAtSanFrancisco);
BENCHMARK(BM_ArtifactPassFarFromUSA);
BENCHMARK(BM_ArtifactPassAtCharlesDeGaulle);
BENCHMARK(BM_ArtifactPassFarFromEurope);
