// The terrain object: a 3 x 3 window of scenery areas around the aircraft's area, of which
// the centre and the neighbours the aircraft is near are loaded; the grid engine objects that
// draw them; the detail and haze distances; the re-basing of the aircraft's height at an
// area change; the ground under a point; and the out-of-scenery notice.
//
// Coordinates: flight-model positions divided by 100.584 are scenery units; absolute world
// coordinates put the flight-model origin at the corner of area cell (9, 5); local ones are
// relative to the centre of the current area, which spans -2^19 .. +2^19.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridRenderer.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"

class GridDetailRanges;
class GridVertexPool;
class GridMaterialCache;
class GridTextureCache;
class GridRenderer;
class RKPerspectiveCamera;
class RKRenderItem;

constexpr int32_t kAreaSize = 1 << 20;
constexpr double kUnitsPerSceneryUnit = 100.584;

// 16 x column + row when both are in 0..15, else 254.
uint8_t AreaIdOfCell(Point2I cell);

// One scenery area: its terrain tile as a grid file, opened from a copy in the program's own
// tile cache folder, since the grid maps its file and the tile lives inside the region set.
class SceneryArea : public GridFile {
 public:
  explicit SceneryArea(Point2I cell);
  ~SceneryArea() override;

  // Copies the tile entry out of the region set (a copy of an earlier run is written over)
  // and loads it; false when the entry is missing or does not load.
  bool Open(const char* tileName, bool textureDetail);
  void Unload();
  bool IsStub() const { return stub != 0; }
  SceneryArea* SetStub(uint32_t value) {
    stub = value;
    return this;
  }
  bool IsAreaLoaded() const { return loadedArea != 0; }
  // A copy: the area keeps its own cell whatever the caller does with it.
  Point2I GetCell() const { return cell; }
  uint8_t GetAreaId() const { return areaId; }
  bool GetTextureDetail() const { return textureDetail != 0; }
  const std::string& GetCachePath() const { return cachePath; }
  // The areas are drawn one after the other every frame; caches shared between them would
  // start over on each area, so every area keeps the materials and texture tiles of its own
  // tile, made on its first draw.
  GridMaterialCache* GetMaterialCache();
  GridTextureCache* GetTextureCache();

 private:
  bool Extract(const char* tileName);
  bool Load();
  void DeleteCacheFile();

  uint32_t stub = 0;
  Point2I cell;
  uint8_t areaId = 254;
  uint8_t loadedArea = 0;
  uint8_t textureDetail = 1;
  std::string cachePath;  // the copy this area wrote; empty when it wrote none
  std::unique_ptr<GridMaterialCache> materialCache;
  std::unique_ptr<GridTextureCache> textureCache;  // reads materialCache: goes first
};

class Terrain {
 public:
  Terrain();
  ~Terrain();
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  void CheckAreaChange(bool force);
  // Takes the frame's camera and local eye; Render draws with them.
  void UpdateFrame(const Point3F& eye, const Point3F& target, RKPerspectiveCamera* camera);
  void Render();
  void UnloadAll();
  void SetTerrainRange(int32_t range);
  bool SetTextureDetail(bool on);
  void ApplyDetailSettings(int32_t range, bool texture);

  static Point2I GetAreaCell(double fmPosX, double fmPosZ);
  // The vector that turns a flight-model position in scenery units into a local one.
  static Point3F GetAreaCentre(Point2I cell);
  static uint32_t ComputeEdgeFlags(double fmPosX, double fmPosZ);
  // The window slot whose area holds a local eye, and what moves that eye into the tile's
  // own coordinates.
  static int GetViewerSlot(const Point3F& eye);
  static Point3F GetDrawShift(const Point3F& eye);
  // Slot (i, j) has its origin at (4i - 6, 4j - 6) quarter areas of the local frame.
  static Point3F GetSlotShift(int slot);

  Point3F GetAreaCentre() const { return GetAreaCentre(currentCell); }
  // The aircraft's local position.
  Point3F GetAircraftLocal() const;
  void LocalToWorldPosition(const Point3F& local, double out[3]) const;
  Point3F WorldToLocalPosition(const double absolute[3]) const;
  SceneryArea* GetAreaAt(int32_t x, int32_t y) const;
  SceneryArea* GetAreaAtLocal(int32_t x, int32_t y) const;
  const GridHeightQuery* GetTerrainInfoAt(int32_t x, int32_t y) const;
  // Whether an area is loaded at the absolute point, so that GetTerrainInfoAt there is the
  // ground's and not the default's.
  bool HasTerrainAreaAt(int32_t x, int32_t y) const;

  SceneryArea* GetSlot(int index) const { return areas[index].get(); }
  // The squares of the last frame, all areas together.
  const GridRenderer::Stats& GetRenderStats() const;
  SceneryArea* GetCurrentArea() const { return currentArea; }
  Point2I GetCurrentCell() const { return currentCell; }
  uint32_t GetEdgeFlags() const { return edgeFlags; }
  float GetBaseDetailDistance() const { return baseDetailDistance; }
  int32_t GetViewDistance() const;
  int32_t GetHazeFar() const { return hazeFar; }
  int32_t GetHazeNear() const { return hazeNear; }
  // The haze 0..65535 at a camera depth, as the ground's own vertices take it.
  int32_t GetHazeLevel(float distance) const;
  const int32_t* GetLevelDistances() const { return levelDistances; }
  // How many area loads the window made since construction (for tests and the log).
  int GetLoadCount() const { return loadCount; }
  // An object drawn with the ground it stands on in this frame's area passes, by its extent
  // in local units (x0, y0, x1, y1); the pass of the area that holds the extent's centre
  // takes it.
  void QueueObjectInRect(const int32_t rect[4], RKRenderItem* object);
  // The visibility in statute miles while the weather is in instrument conditions, else 0.
  void SetImcVisibility(double miles) { imcVisibilityMiles = miles; }

 private:
  static int SlotIndex(int dx, int dy) { return 3 * (dx + 1) + (dy + 1); }
  void LoadGridFiles(Point2I cell, uint32_t flags);
  void MoveAreaWindow(Point2I cell, uint32_t flags);
  void ShiftAlongX(int line, int way);
  void ShiftAlongY(int line, int way);
  void ReleaseArea(int index);
  SceneryArea* GetOrLoadArea(int dx, int dy);
  void SetAreaOrigins();
  void ConfigureDetailRanges();
  void UpdateDetailDistance();
  void SetLevelThresholds(int32_t distance);
  void FixAircraftHeight();
  void CheckOutOfScenery();
  void RenderAreas();
  void RenderArea(int slot, Matrix3F cameraToWorld);
  void LoadNewAreaArtifacts();

  std::array<std::unique_ptr<SceneryArea>, 9> areas;
  std::unique_ptr<GridDetailRanges> ranges;
  std::unique_ptr<GridVertexPool> pool;
  std::unique_ptr<GridRenderer> renderer;
  GridRenderer::Stats frameStats;
  uint8_t refresh = 1;
  uint32_t edgeFlags = 0;
  Point2I currentCell{-1, -1};
  SceneryArea* currentArea = nullptr;
  uint8_t textureDetail = 1;
  float baseDetailDistance = 100000.0f;
  int32_t levelDistances[5] = {2048, 4096, 45000, 65000, 80000};
  int32_t hazeNear = 12000;
  int32_t hazeFar = 100000;
  int loadCount = 0;
  int volumesAdded = 0;
  bool drawReady = false;
  int framesDrawn = 0;
  int viewerSlot = 4;
  RKPerspectiveCamera* frameCamera = nullptr;
  Point3F frameEye{0.0f, 0.0f, 0.0f};
  Point3F frameTarget{0.0f, 0.0f, 0.0f};
  double imcVisibilityMiles = 0.0;
  struct QueuedObject {
    int32_t rect[4];
    RKRenderItem* object;
  };
  std::vector<QueuedObject> queuedObjects;
  std::vector<SceneryArea*> newAreas;  // loaded since the window last placed its areas
};

// Globals the rest of the system shares with the terrain.
extern char gRegionPrefix[3];
extern int32_t gLowTerrain;
extern int32_t gTerrainOffset;
extern uint8_t gKeepHeightOnAreaFix;
extern uint32_t gOutOfSceneryDeadline;
extern int32_t gRegionVertexPoolSize;
// The folder of copied tiles, relative to the user folder.
extern const char* const kTileCacheDir;

// The world's terrain; null outside World::Init and World::Shutdown.
Terrain* GetTerrain();
void SetTerrain(std::unique_ptr<Terrain> terrain);
// The region chosen at start-up: its tile prefix and vertex pool size, then navigation's part.
void SetSceneryRegion(int region);
