// The artifacts of the loaded scenery areas: made when an area loads, deleted when it
// unloads, collected near the eye once per frame and handed to the world's render queue so
// that they are drawn with the terrain squares they stand on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/services/WorldObjectServices.h"
#include "foundation/Point.h"
#include "world/artifacts/Artifact.h"
#include "world/artifacts/ArtifactRecords.h"

class SceneryArea;

// Where the collected artifacts go: by the x/y extent of their bounds, or by a position and
// radius (local or absolute).
struct ArtifactQueue {
  std::function<void(const int32_t rect[4], Artifact*)> inRect;
  std::function<void(const Point3D& absolute, float radius, Artifact*)> atPosition;
  std::function<void(const Point3F& local, float radius, Artifact*)> atLocal;
};

// What the own-aircraft artifact shows, from the aircraft of the frame.
struct OwnAircraftView {
  Point3D position{0.0, 0.0, 0.0};  // absolute, less the height offset
  EulerF angles{0.0f, 0.0f, 0.0f};
  RKShapeInstance* instance = nullptr;
  ObjShadow* shadow = nullptr;
  float radius = 0.0f;
};

class ArtifactManager {
 public:
  static constexpr int32_t kCollectDistance = 40000;
  static constexpr double kTrafficDistance = 5000.0;

  // Reads the region's tables; a missing file leaves its table empty.
  ArtifactManager();
  // From tables already read (tests, tools).
  ArtifactManager(RwysTables tables, std::vector<BuildingRecord> buildings,
                  std::vector<RunwayOffsetRecord> offsets);
  ~ArtifactManager();
  ArtifactManager(const ArtifactManager&) = delete;
  ArtifactManager& operator=(const ArtifactManager&) = delete;

  // The ground height at a position inside the area.
  using HeightAt = std::function<float(int32_t x, int32_t y)>;
  void LoadAreaAirports(uint8_t areaId, const HeightAt& height);
  void LoadAreaBuildings(uint8_t areaId, const HeightAt& height, int32_t density);
  void LoadAreaTowers(uint8_t areaId, const HeightAt& height);
  void UnloadArea(uint8_t areaId);
  // The three loads of a scenery area, after unloading what it had.
  // height: the ground at a position inside the area.
  void LoadArea(SceneryArea* area, const HeightAt& height);
  void UnloadArea(SceneryArea* area);

  void SetViewpoint(const Point3D& eye);
  void Update(bool showOwnAircraft, const OwnAircraftView* own = nullptr);
  void SetQueue(ArtifactQueue q) { queue = std::move(q); }

  ArtifactAircraft* AddAircraft(const char* shapeName);
  void RemoveAircraftArtifacts();
  // One aircraft of AddAircraft, deleted with its shadow; false when it is not traffic here.
  bool RemoveAircraft(ArtifactAircraft* aircraft);
  const Artifact* FindNearestTower(const Point3D& aircraft) const;
  const Artifact* FindNearestTower() const;

  // The runway shape of an airport, null without runways.
  RKShapeInstance* CreateRunwayShapeInstance(const RwysAirportRecord* record) const;
  // The installed factory of runway shapes (the airport module sets it).
  using RunwayShapeFactory = std::function<RKShapeInstance*(const RwysAirportRecord&,
                                                            const std::vector<RwysRunwayRecord>&)>;
  static void SetRunwayShapeFactory(RunwayShapeFactory factory);

  const std::vector<RwysAirportRecord>& GetAirportTable() const { return tables.airports; }
  const std::vector<RwysRunwayRecord>& GetRunwayTable() const { return tables.runways; }
  const std::vector<BuildingRecord>& GetBuildingTable() const { return buildingTable; }
  const std::vector<RunwayOffsetRecord>& GetOffsets() const { return offsets; }
  Point2I GetRunwayOffset(const char ident[4]) const;
  const std::vector<std::unique_ptr<ArtifactAirport>>& GetAirports() const { return airports; }
  const std::vector<Artifact*>& GetBuildings() const { return buildings; }
  const std::vector<Artifact*>& GetTowers() const { return towers; }
  const std::vector<ArtifactAircraft*>& GetTraffic() const { return traffic; }
  const std::vector<Artifact*>& GetVisible() const { return visible; }
  const Point3D& GetViewpoint() const { return viewpoint; }
  // The shapes and shape instances the loaded areas' artifacts hold (traffic and the own
  // aircraft are not area artifacts).
  svc::AreaArtifactCounts CountAreaArtifacts() const;

 private:
  void LoadBuildingRecords(uint8_t areaId, const HeightAt& height, bool towerList, int32_t density);
  void AttachFreeStanding(std::vector<Artifact*>& list);
  ArtifactAirport* FindContainingAirport(const Point3D& p) const;
  void RemoveArea(std::vector<Artifact*>& list, uint8_t areaId);
  void Collect(Artifact* a);
  void QueueVisible(Artifact* a);
  void DetachAircraft();
  static void DestroyAircraft(ArtifactAircraft* a);

  RwysTables tables;
  std::vector<BuildingRecord> buildingTable;
  std::vector<RunwayOffsetRecord> offsets;
  std::vector<std::unique_ptr<ArtifactAirport>> airports;
  std::vector<Artifact*> buildings;        // owned
  std::vector<Artifact*> towers;           // owned
  std::vector<ArtifactAircraft*> traffic;  // owned
  ArtifactAircraft* ownAircraft = nullptr;
  std::vector<Artifact*> visible;
  Point3D viewpoint{0.0, 0.0, 0.0};
  ArtifactQueue queue;
};

// The world's artifact manager; null outside World::Init and World::Shutdown.
ArtifactManager* GetArtifactManager();
void SetArtifactManager(std::unique_ptr<ArtifactManager> manager);
// The hover height of a 'g' or 'd' building: 350 to 3349 units.
int32_t RandomHoverHeight();
