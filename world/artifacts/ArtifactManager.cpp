/*
 * Keeps the airports, buildings, towers and aircraft of the loaded scenery areas and decides which
 * are drawn each frame. Loading an area turns table records into artifacts, and objects inside an
 * airport's radius become its children, drawn by it instead of being queued themselves. A frame
 * starts with SetViewpoint, which empties the visible list; Update then collects, sorts, attaches
 * shapes and hands the results to the queue callbacks. Airports hold plain pointers to their
 * children and into the record tables, so a child must leave its airport before it is deleted, and
 * the tables must not change while airports are loaded.
 */
#include "world/artifacts/ArtifactManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/services/WorldObjectServices.h"
#include "engine3d/RKShape.h"
#include "platform/kernel/System.h"
#include "world/ObjShadow.h"
#include "world/terrain/Terrain.h"

namespace {

std::unique_ptr<ArtifactManager> gArtifactManager;
// Kept outside the manager, so it survives a change of manager and may be set before one exists.
ArtifactManager::RunwayShapeFactory gRunwayShapeFactory;

constexpr int32_t kBuildingDensitySetting = 4;
// Search limit for towers: one at exactly this distance or beyond is not found.
constexpr double kTowerSearchStart = 15000.0;
constexpr double kTowerCloseEnough = 100.0;

double Distance3(const Point3D& a, const Point3D& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// C remainder: the sign of the dividend is kept, as the records have always been placed.
int32_t InsideArea(int32_t v) { return v % kAreaSize; }

}  // namespace

ArtifactManager* GetArtifactManager() { return gArtifactManager.get(); }
// The previous manager is destroyed here with its artifacts; passing null leaves none, and
// GetArtifactManager then returns null.
void SetArtifactManager(std::unique_ptr<ArtifactManager> manager) {
  gArtifactManager = std::move(manager);
}

// For a non-negative random number the result runs from 350 to 3349; 7200, for example, gives 1200
// + 350 = 1550.
int32_t RandomHoverHeight() { return plat::Random() % 3000 + 350; }

void ArtifactManager::SetRunwayShapeFactory(RunwayShapeFactory factory) {
  gRunwayShapeFactory = std::move(factory);
}

ArtifactManager::ArtifactManager(RwysTables t, std::vector<BuildingRecord> b,
                                 std::vector<RunwayOffsetRecord> o)
    : tables(std::move(t)), buildingTable(std::move(b)), offsets(std::move(o)) {
  // One artifact stands for the user's aircraft throughout the manager's life; Update lends it an
  // instance for each frame it is shown.
  ownAircraft = new ArtifactAircraft();
}

// Starts with empty tables and fills them from the region files; a file that cannot be read leaves
// its table empty, so its objects simply do not appear.
ArtifactManager::ArtifactManager() : ArtifactManager(RwysTables(), {}, {}) {
  std::vector<uint8_t> bytes;
  if (ReadRegionFile("RunwayOffsets.txt", &bytes))
    ParseRunwayOffsets(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &offsets);
  if (ReadRegionFile("rwys.bin", &bytes)) ParseRwys(bytes.data(), bytes.size(), &tables);
  if (ReadRegionFile("buildings.bin", &bytes))
    ParseBuildings(bytes.data(), bytes.size(), &buildingTable);
}

ArtifactManager::~ArtifactManager() {
  // The own aircraft's instance is the aircraft's.
  ownAircraft->SetShapeInstance(nullptr);
  delete ownAircraft;
  RemoveAircraftArtifacts();
  // The airports are members and outlive this body, so their child lists are emptied before the
  // buildings and towers in them are deleted.
  for (auto& airport : airports) airport->GetChildren().clear();
  for (Artifact* a : buildings) delete a;
  for (Artifact* a : towers) delete a;
}

// Compares all four bytes, with no terminator expected; the first match wins, and an airport
// without an entry gets no shift.
Point2I ArtifactManager::GetRunwayOffset(const char ident[4]) const {
  for (const RunwayOffsetRecord& r : offsets)
    if (std::memcmp(r.ident, ident, 4) == 0) return Point2I(r.dx, r.dy);
  return Point2I(0, 0);
}

// ---- Loading and unloading areas ----

void ArtifactManager::LoadAreaAirports(uint8_t areaId, const HeightAt& height) {
  if (areaId == kNoAreaId) return;
  for (const RwysAirportRecord& r : tables.airports) {
    if (r.areaId != areaId) continue;
    // The airport keeps the address of this record, so the loop must run over the table itself and
    // not over copies.
    auto airport = std::make_unique<ArtifactAirport>(&r, GetRunwayOffset(r.ident));
    airport->SetPosition(Point3D(r.x, r.y, height(InsideArea(r.x), InsideArea(r.y))));
    airport->SetAreaId(areaId);
    airports.push_back(std::move(airport));
  }
}

void ArtifactManager::LoadBuildingRecords(uint8_t areaId, const HeightAt& height, bool towerList,
                                          int32_t density) {
  if (areaId == kNoAreaId) return;
  std::vector<Artifact*>& list = towerList ? towers : buildings;
  for (const BuildingRecord& r : buildingTable) {
    if (r.areaId != areaId) continue;
    // With density 3, classes 0 to 2 are skipped and 3 and up are kept, so a higher setting loads
    // fewer buildings. Towers are left to their own pass, which ignores density.
    if (towerList ? r.buildingClass != kTowerClass
                  : (r.buildingClass < density || r.buildingClass == kTowerClass))
      continue;
    // Only the height lookup uses coordinates inside the area; the artifact itself keeps its
    // absolute x and y.
    double z = height(InsideArea(r.x), InsideArea(r.y));
    auto* building = new ArtifactBuilding();
    // The class's operator new can return null, in which case this record is skipped and the rest
    // still load.
    if (!building) continue;
    building->SetName(r.name);
    if (!towerList && building->IsHovering()) {
      z += RandomHoverHeight();
      plat::DebugPrintf("[gI: %x] [p: %d] %s\n", areaId, r.buildingClass, r.name);
    }
    building->SetPosition(Point3D(r.x, r.y, z));
    building->SetAngles(EulerF(0.0f, 0.0f, r.heading));
    building->SetAreaId(areaId);
    building->SetFreeStanding(true);
    list.push_back(building);
  }
  // Goes over the whole list, so free buildings of areas loaded earlier can also join an airport
  // that has just arrived.
  AttachFreeStanding(list);
}

void ArtifactManager::LoadAreaBuildings(uint8_t areaId, const HeightAt& height, int32_t density) {
  LoadBuildingRecords(areaId, height, false, density);
}

void ArtifactManager::LoadAreaTowers(uint8_t areaId, const HeightAt& height) {
  LoadBuildingRecords(areaId, height, true, 0);
}

// The flag and the child list change together: a cleared flag means some airport draws the object,
// and skipping such objects prevents double entries.
void ArtifactManager::AttachFreeStanding(std::vector<Artifact*>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Artifact* a = *it;
    if (!a->IsFreeStanding()) continue;
    if (ArtifactAirport* airport = FindContainingAirport(a->GetPosition())) {
      airport->GetChildren().push_back(a);
      a->SetFreeStanding(false);
    }
  }
}

// Where airports overlap, the first in the list is taken, not the nearest.
ArtifactAirport* ArtifactManager::FindContainingAirport(const Point3D& p) const {
  for (const auto& airport : airports)
    if (airport->Contains(p)) return airport.get();
  return nullptr;
}

void ArtifactManager::RemoveArea(std::vector<Artifact*>& list, uint8_t areaId) {
  // The last entry fills the gap and i stays put, so the moved entry is checked too; removing A
  // from [A, B, C] leaves [C, B].
  for (size_t i = 0; i < list.size();) {
    Artifact* a = list[i];
    if (a->GetAreaId() != areaId) {
      ++i;
      continue;
    }
    // A building may have joined a neighbour's airport: that airport must not keep it.
    for (auto& airport : airports) airport->RemoveChild(a);
    // Read before the delete, which takes the instance with it; the shape is released afterwards,
    // when this instance no longer uses it.
    RKShape* shape = a->GetShape();
    delete a;
    if (shape) svc::WorldObjects().ReleaseShape(shape);
    list[i] = list.back();
    list.pop_back();
  }
}

// Airports go first, while their children are still alive to be set free; then the area's own
// buildings and towers are deleted, and the survivors look for a new airport.
void ArtifactManager::UnloadArea(uint8_t areaId) {
  for (size_t i = 0; i < airports.size();) {
    ArtifactAirport* airport = airports[i].get();
    if (airport->GetAreaId() != areaId) {
      ++i;
      continue;
    }
    // Its foreign children stand on their own again, or nothing would draw them.
    for (Artifact* child : airport->GetChildren()) child->SetFreeStanding(true);
    // Overwriting the slot destroys the airport, and the index is kept so that the one moved in is
    // examined next.
    airports[i] = std::move(airports.back());
    airports.pop_back();
  }
  RemoveArea(buildings, areaId);
  RemoveArea(towers, areaId);
  // The freed children may stand near another airport still loaded.
  AttachFreeStanding(buildings);
  AttachFreeStanding(towers);
}

// Covers airports, buildings and towers, not aircraft. Shape counts rise as objects are first
// attached, since loading an area creates no instances.
svc::AreaArtifactCounts ArtifactManager::CountAreaArtifacts() const {
  svc::AreaArtifactCounts counts;
  for (const auto& airport : airports) {
    ++counts.airports;
    if (airport->GetShapeInstance()) ++counts.runwayShapes;
  }
  counts.artifacts = counts.airports;
  counts.shapeInstances = counts.runwayShapes;
  for (const std::vector<Artifact*>* list : {&buildings, &towers}) {
    for (const Artifact* a : *list) {
      ++counts.artifacts;
      if (a->GetShapeInstance()) ++counts.shapeInstances;
    }
  }
  return counts;
}

void ArtifactManager::LoadArea(SceneryArea* area, const HeightAt& height) {
  if (!area) return;
  const uint8_t id = area->GetAreaId();
  // Makes a repeated load replace the area's artifacts instead of doubling them.
  UnloadArea(id);
  gRegionResources.EnsureOpen();
  // Airports must come before buildings and towers, which look for a containing airport as they
  // load.
  LoadAreaAirports(id, height);
  LoadAreaBuildings(id, height, gWorld.GetSceneryGraphicsSetting(kBuildingDensitySetting));
  LoadAreaTowers(id, height);
}

void ArtifactManager::UnloadArea(SceneryArea* area) {
  if (area) UnloadArea(area->GetAreaId());
}

// ---- The frame ----

void ArtifactManager::SetViewpoint(const Point3D& eye) {
  viewpoint = eye;
  visible.clear();
}

void ArtifactManager::Collect(Artifact* a) {
  // Its airport draws this building, so queueing it as well would draw it twice.
  if (a->IsBuilding() && !a->IsFreeStanding()) return;
  // Sum of the x and y distances, height ignored: 3000 by 4000 counts as 7000, though the straight
  // line is 5000.
  const int32_t d = std::abs(static_cast<int32_t>(viewpoint.x - a->GetPosition().x)) +
                    std::abs(static_cast<int32_t>(viewpoint.y - a->GetPosition().y));
  a->SetDistance(d);
  if (d >= kCollectDistance) return;
  visible.push_back(a);
  // Children get straight-line distances, which the airport uses to order them among themselves
  // when it draws.
  if (a->IsAirport())
    for (Artifact* child : static_cast<ArtifactAirport*>(a)->GetChildren())
      child->SetDistance(static_cast<int32_t>(Distance3(viewpoint, child->GetPosition())));
}

void ArtifactManager::QueueVisible(Artifact* a) {
  RKShapeInstance* instance = a->GetShapeInstance();
  RKShape* shape = instance ? instance->GetShape() : nullptr;
  if (!shape || !queue.inRect) return;
  // The bounds of this frame's placement: before its first draw an instance has none.
  Point3F local = ArtifactLocalPosition(a->GetPosition());
  if (a->IsAirport()) {
    const Point2I offset = static_cast<ArtifactAirport*>(a)->GetOffset();
    local.x += static_cast<f32>(offset.x);
    local.y += static_cast<f32>(offset.y);
  }
  // The angles and position must be set before the transform is read for the box corners below.
  instance->SetAngles(a->GetAngles());
  instance->SetPosition(local);
  Point3F corners[8];
  RKPartBase::BoxCorners(*instance->GetTransform(), shape->GetBox(), corners);
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const Point3F& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  const int32_t rect[4] = {static_cast<int32_t>(minX), static_cast<int32_t>(minY),
                           static_cast<int32_t>(maxX), static_cast<int32_t>(maxY)};
  queue.inRect(rect, a);
}

// Aircraft move, so their membership is rebuilt by each Update; buildings and towers keep theirs
// until an area is unloaded.
void ArtifactManager::DetachAircraft() {
  for (auto& airport : airports) {
    auto& children = airport->GetChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const Artifact* a) { return a->IsAircraft(); }),
                   children.end());
  }
}

// Needs SetViewpoint first: this appends to the visible list, and without the clearing there the
// last frame's entries would be queued again.
void ArtifactManager::Update(bool showOwnAircraft, const OwnAircraftView* own) {
  for (auto& airport : airports) Collect(airport.get());
  for (Artifact* a : buildings) Collect(a);
  for (Artifact* a : towers) Collect(a);
  // Farthest first; being stable, the sort keeps airports before buildings and buildings before
  // towers at equal distance.
  std::stable_sort(visible.begin(), visible.end(), [](const Artifact* a, const Artifact* b) {
    return a->GetDistance() > b->GetDistance();
  });
  for (Artifact* a : visible)
    if (a->AttachShape()) QueueVisible(a);
  // Follows Collect, so aircraft still listed from the last frame have already had their distances
  // refreshed.
  DetachAircraft();
  for (ArtifactAircraft* a : traffic) {
    a->SetFreeStanding(true);
    if (ArtifactAirport* airport = FindContainingAirport(a->GetPosition())) {
      airport->GetChildren().push_back(a);
      a->SetFreeStanding(false);
      // The airport draws this aircraft, so it is not queued on its own and the traffic distance
      // limit does not apply to it.
      continue;
    }
    const double d = Distance3(viewpoint, a->GetPosition());
    if (d < kTrafficDistance && queue.atPosition && a->GetShape())
      queue.atPosition(a->GetPosition(), a->GetShape()->GetRadius(), a);
  }
  // Dropped before the early return, so that a hidden aircraft does not keep an instance lent in
  // an earlier frame.
  ownAircraft->SetShapeInstance(nullptr);
  if (!showOwnAircraft || !own) return;
  ownAircraft->SetShadow(own->shadow);
  ownAircraft->SetPosition(own->position);
  ownAircraft->SetAngles(own->angles);
  ownAircraft->SetDistance(static_cast<int32_t>(Distance3(viewpoint, own->position)));
  ownAircraft->SetFreeStanding(true);
  ownAircraft->SetShapeInstance(own->instance);
  if (ArtifactAirport* airport = FindContainingAirport(own->position)) {
    airport->GetChildren().push_back(ownAircraft);
    ownAircraft->SetFreeStanding(false);
  } else if (own->instance && queue.atLocal) {
    // Outside an airport the own aircraft is queued by local position, without the distance limit
    // that traffic has.
    queue.atLocal(ArtifactLocalPosition(own->position), own->radius, ownAircraft);
  }
}

// ---- Traffic and towers ----

ArtifactAircraft* ArtifactManager::AddAircraft(const char* shapeName) {
  gRegionResources.EnsureOpen();
  RKShape* shape = svc::WorldObjects().AcquireShape(shapeName);
  if (!shape) return nullptr;
  auto* a = new ArtifactAircraft();
  if (!a) {
    // No artifact will hold the shape, so the reference just acquired is given back here.
    svc::WorldObjects().ReleaseShape(shape);
    return nullptr;
  }
  a->SetShapeInstance(new RKShapeInstance(shape, 1));
  a->SetShadow(svc::WorldObjects().CreateShadow(shape->GetRadius(), 0));
  a->SetAreaId(kTrafficAreaId);
  traffic.push_back(a);
  return a;
}

// The shape is fetched while the instance still exists and released last. The aircraft must
// already be out of the airports' child lists.
void ArtifactManager::DestroyAircraft(ArtifactAircraft* a) {
  svc::WorldObjects().DestroyShadow(a->GetShadow());
  RKShape* shape = a->GetShape();
  delete a;
  svc::WorldObjects().ReleaseShape(shape);
}

void ArtifactManager::RemoveAircraftArtifacts() {
  DetachAircraft();
  for (ArtifactAircraft* a : traffic) DestroyAircraft(a);
  traffic.clear();
}

bool ArtifactManager::RemoveAircraft(ArtifactAircraft* aircraft) {
  // Searched by address alone, so null or an aircraft no longer listed returns false without being
  // dereferenced.
  const auto found = std::find(traffic.begin(), traffic.end(), aircraft);
  if (!aircraft || found == traffic.end()) return false;
  // An airport it stands in must not keep it among its children.
  for (auto& airport : airports) airport->RemoveChild(aircraft);
  traffic.erase(found);
  DestroyAircraft(aircraft);
  return true;
}

const Artifact* ArtifactManager::FindNearestTower(const Point3D& aircraft) const {
  double best = kTowerSearchStart;
  const Artifact* found = nullptr;
  for (const Artifact* tower : towers) {
    const double d = Distance3(tower->GetPosition(), aircraft);
    if (d < best) {
      best = d;
      found = tower;
      // Near enough ends the search: with towers at 90 and 20, the one at 90 is returned if it is
      // listed first.
      if (best < kTowerCloseEnough) break;
    }
  }
  return found;
}

const Artifact* ArtifactManager::FindNearestTower() const {
  double p[3];
  Aircraft::GetPositionDouble(p);
  return FindNearestTower(Point3D(p[0], p[1], p[2]));
}

RKShapeInstance* ArtifactManager::CreateRunwayShapeInstance(const RwysAirportRecord* record) const {
  // Null means no runway shape; the airport then holds no instance and asks again at its next
  // AttachShape. The factory receives the whole runway table, not just this airport's entries.
  if (tables.runways.empty() || !record || !gRunwayShapeFactory) return nullptr;
  return gRunwayShapeFactory(*record, tables.runways);
}
