/*
 * Keeps a 3 x 3 window of scenery areas around the aircraft, loads those it comes near and draws
 * the loaded ones. CheckAreaChange compares the aircraft's cell and edge flags with the last ones,
 * moves the window, fills the missing slots and then ties the aircraft's height to the ground
 * below. A frame starts with UpdateFrame, which picks the viewer's slot and the detail distances;
 * objects are queued after it, and Render then makes one pass per loaded area. Positions pass
 * between flight-model units, absolute scenery units and local units centred on the middle area.
 */
#include "world/terrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "app/services/NavigationServices.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridMaterialCache.h"
#include "engine3d/terrain/GridMaterialList.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridRenderer.h"
#include "engine3d/terrain/GridTextureCache.h"
#include "engine3d/terrain/GridVertexPool.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "app/SettingsFile.h"
#include "app/services/ShellServices.h"
#include "resources/common/ids.h"
#include "world/artifacts/Artifact.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/AreaGrids.h"

char gRegionPrefix[3] = "NA";
int32_t gLowTerrain = 0;
int32_t gTerrainOffset = 0;
uint8_t gKeepHeightOnAreaFix = 0;
uint32_t gOutOfSceneryDeadline = 0;
int32_t gRegionVertexPoolSize = 0;
const char* const kTileCacheDir = "KtrCache";

namespace {

constexpr const char* kStubTile = "stub.ktr";
constexpr int32_t kLevelLimits[5] = {4500, 6000, 8000, 11000, 15000};
constexpr uint32_t kChunkSize = 65536;
constexpr uint32_t kOutOfSceneryDelayMs = 5000;
constexpr float kEdgeBand = 0.333f;
// k of the cell formula: one area in flight-model units, inverted once.
const double kCellScale = 1.0 / (static_cast<double>(kAreaSize) * kUnitsPerSceneryUnit);

std::unique_ptr<Terrain> gTerrain;

double Fraction(double v) { return v - std::floor(v); }

// Slot index along one axis of a local coordinate: slot 1 spans -2^19 .. 2^19 - 1.
int SlotOfLocal(int32_t v) {
  // Floor, unlike a cast, sends positions below the window to a negative slot that callers can
  // reject: -1600000 gives -0.03 and so slot -1, where truncation would give slot 0.
  return static_cast<int>(std::floor(static_cast<double>(v) / kAreaSize + 1.5));
}

// The depth the Glide fog table spans, in scenery units.
constexpr f32 kGlideFogRange = 270000.0f;

// The Glide board the frame draws on, or null on the other surfaces.
FXSurface* GlideSurface() { return FXSurface::From(PolygonTarget::GetSurface(GetPolygonTarget())); }

}  // namespace

uint8_t AreaIdOfCell(Point2I cell) {
  if (cell.x < 0 || cell.x > 15 || cell.y < 0 || cell.y > 15) return 254;
  // The column takes the high four bits and the row the low four, so cell (9, 5) gives 149.
  return static_cast<uint8_t>(16 * cell.x + cell.y);
}

Terrain* GetTerrain() { return gTerrain.get(); }
void SetTerrain(std::unique_ptr<Terrain> terrain) { gTerrain = std::move(terrain); }

// Call this before constructing a Terrain: the vertex pool size is read only in the constructor,
// where 0 selects 1000. The prefix is read at each tile load, so areas already in the window keep
// the old region's tiles.
void SetSceneryRegion(int region) {
  std::snprintf(gRegionPrefix, sizeof gRegionPrefix, "%s", region == 1 ? "Eu" : "NA");
  gRegionVertexPoolSize = region == 1 ? 2000 : 0;
  svc::Navigation().SetRegion(region);
}

// ---- SceneryArea ----

SceneryArea::SceneryArea(Point2I c) : cell(c), areaId(AreaIdOfCell(c)) {}

SceneryArea::~SceneryArea() {
  Unload();
  DeleteCacheFile();
}

// The detail flag is stored first because Load picks the material list extension by it. After a
// failed try the same area can be opened again under another name, which is how GetOrLoadArea
// falls back to the stub.
bool SceneryArea::Open(const char* tileName, bool detail) {
  textureDetail = detail ? 1 : 0;
  if (loadedArea) return false;
  if (!Extract(tileName)) return false;
  return Load();
}

// The copy goes to the program's own folder of the user folder under the area's cell and the
// tile's name, so the only file ever replaced or deleted there is one this program writes.
bool SceneryArea::Extract(const char* tileName) {
  // A second try sets a new cachePath, so the copy of the first must go now or it would stay on
  // disk with nothing left to delete it.
  DeleteCacheFile();
  if (!gRegionResources.EnsureOpen() || !gRegionResources.OpenFile(tileName)) return false;
  plat::CreateDirectory(kTileCacheDir);
  // The cell is part of the name: several areas may stand on the stub, each with its copy.
  char cellName[32];
  std::snprintf(cellName, sizeof cellName, "%02dX%02d-", cell.y, cell.x);
  const std::string path = std::string(kTileCacheDir) + "\\" + cellName + tileName;
  const uint32_t attributes = plat::GetFileAttributes(path.c_str());
  // Opening with "wb" follows a link and would overwrite the file it points to. Returning here
  // leaves cachePath empty, so DeleteCacheFile does not touch the entry either.
  if (attributes != plat::kInvalidFileAttributes &&
      (attributes & (plat::kFileAttributeReparsePoint | plat::kFileAttributeDirectory))) {
    plat::DebugPrintf("Tile cache entry %s is not a plain file; it is left alone\n", path.c_str());
    gRegionResources.CloseFile();
    return false;
  }
  std::FILE* out = plat::FileOpen(path.c_str(), "wb");
  if (!out) {
    gRegionResources.CloseFile();
    return false;
  }
  // The path is recorded only once the file is open for writing. From here on, failures are
  // cleaned up through DeleteCacheFile.
  cachePath = path;
  std::vector<uint8_t> chunk(kChunkSize);
  bool ok = true;
  // A read shorter than a chunk ends the copy: 150000 bytes arrive as 65536, 65536 and 18928. A
  // tile that is an exact multiple of the chunk size ends with a read of 0 bytes, which writes
  // nothing.
  for (;;) {
    const uint32_t got = gRegionResources.Read(chunk.data(), 1, kChunkSize);
    if (got && std::fwrite(chunk.data(), 1, got, out) != got) ok = false;
    if (!ok || got < kChunkSize) break;
  }
  gRegionResources.CloseFile();
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
  // every fwrite succeeded.
  if (std::fclose(out) != 0) ok = false;
  if (!ok) DeleteCacheFile();
  return ok;
}

bool SceneryArea::Load() {
  plat::DebugPrintf("Loading:%s\n", cachePath.c_str());
  if (!GridFile::Open(cachePath.c_str())) {
    plat::DebugPrintf("  Failed\n");
    return false;
  }
  // Tiles store heights 1.2890625 squared finer than scenery units.
  if (const i32* stored = GetRootHeightTable()) {
    i32 table[kGridHeightTableSize];
    // The result is cut toward zero: a stored 1000 becomes 601.
    for (u32 i = 0; i < kGridHeightTableSize; ++i)
      table[i] = static_cast<i32>(stored[i] / 1.2890625 / 1.2890625);
    SetRootHeightTable(table);
  }
  GridBlockList& blocks = GetBlockList();
  for (i32 i = 0; i < blocks.GetCount(); ++i) {
    GridBlockEntry* entry = blocks.GetEntry(i);
    // An entry without a name names no material list.
    if (!entry || !entry->GetName() || !*entry->GetName()) continue;
    std::string base = entry->GetName();
    // The folder is removed before the last dot is sought, so a dot in a folder name cannot cut
    // the name short. An entry "tiles\n05.x" ends up as "n05.rkm" with texture detail and
    // "n05.lml" without.
    const size_t slash = base.find_last_of("\\/:");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.erase(dot);
    base += textureDetail ? ".rkm" : ".lml";
    GridMaterialList* list = GridMaterialList::Request(base.c_str());
    SetEntryMaterialList(entry->id, list);
    // The list of the first entry also serves as the root's. If that entry has no name it was
    // skipped above, and no root list is set here.
    if (i == 0) SetRootMaterialList(list);
  }
  plat::DebugPrintf("  Done\n");
  loadedArea = 1;
  return true;
}

GridMaterialCache* SceneryArea::GetMaterialCache() {
  // Made on first use, with the level bias of that moment; the Terrain constructor sets the bias
  // before it can load an area.
  if (!materialCache) materialCache = std::make_unique<GridMaterialCache>(gGridLevelBias, 150, 5);
  return materialCache.get();
}

GridTextureCache* SceneryArea::GetTextureCache() {
  if (!textureCache) textureCache = std::make_unique<GridTextureCache>(GetMaterialCache(), 8, 9);
  return textureCache.get();
}

void SceneryArea::Unload() {
  // The texture cache was built on a pointer to the material cache, so it has to go first.
  textureCache.reset();
  materialCache.reset();
  if (IsLoaded()) Close();
  loadedArea = 0;
}

void SceneryArea::DeleteCacheFile() {
  if (cachePath.empty()) return;
  if (IsLoaded()) Close();
  plat::DeleteFile(cachePath.c_str());
  cachePath.clear();
}

// ---- Terrain ----

Terrain::Terrain() {
  // Set before any area exists, because each area's material cache takes this value when it is
  // made.
  gGridLevelBias = 2;
  ranges = std::make_unique<GridDetailRanges>();
  // Objects drawn before the first area loads take the haze the terrain reports.
  ranges->SetHazeRange(hazeNear, hazeFar);
  pool =
      std::make_unique<GridVertexPool>(gRegionVertexPoolSize ? gRegionVertexPoolSize : 1000, 500);
  // The material and texture caches are the areas' own, handed over as each is drawn.
  renderer = std::make_unique<GridRenderer>(ranges.get(), nullptr, nullptr, nullptr);
  renderer->SetVertexPool(pool.get());
  renderer->SetDetailFactor(0.76355314f, 0.76355314f, 640.0f, 8.0f, 2.75f);
  gLowTerrain = gSettings.GetInt("Graphics", "LowTerrain", 0);
  // Material lists and textures are found through the sets' readers, which open on demand.
  gCommonResources.EnsureOpen();
  gRegionResources.EnsureOpen();
  // The counts before and after tell how many volumes were really added, since either reader may
  // be null. The destructor removes that many from the end of the list, so volumes added later by
  // others must be gone by then.
  const i32 before = gGridVolumes.GetCount();
  if (VolReader* common = gCommonResources.GetManager()) gGridVolumes.AddVolume(common);
  if (VolReader* region = gRegionResources.GetManagerForScenery()) gGridVolumes.AddVolume(region);
  volumesAdded = gGridVolumes.GetCount() - before;
}

Terrain::~Terrain() {
  // Areas go while the volumes and the renderer still exist. The renderer is then destroyed before
  // the pool and the ranges, because it was given plain pointers to both.
  UnloadAll();
  gGridVolumes.Service(true);
  for (; volumesAdded > 0; --volumesAdded) gGridVolumes.RemoveLast();
  renderer.reset();
  pool.reset();
  ranges.reset();
}

void Terrain::SetTerrainRange(int32_t range) {
  // The range works as a percentage: 0 gives 40000 scenery units, 50 gives 70000 and 100 gives
  // 100000. UpdateDetailDistance stretches the result with height.
  baseDetailDistance = static_cast<float>(range * 0.01 * 60000.0 + 40000.0);
}

Point2I Terrain::GetAreaCell(double fmPosX, double fmPosZ) {
  // The flight-model origin is the low corner of cell (9, 5). Floor puts a position of -1 in cell
  // 8, where a cast would leave it in cell 9.
  return Point2I(static_cast<i32>(std::floor(fmPosX * kCellScale)) + 9,
                 static_cast<i32>(std::floor(fmPosZ * kCellScale)) + 5);
}

Point3F Terrain::GetAreaCentre(Point2I cell) {
  // This is the cell's centre negated, so callers add it to a position. For cell 9 x is -524288,
  // which takes flight-model position 0, the cell's low edge, to local -524288.
  return Point3F(static_cast<f32>(((9 - cell.x) - 0.5) * kAreaSize),
                 static_cast<f32>(((5 - cell.y) - 0.5) * kAreaSize), 0.0f);
}

uint32_t Terrain::ComputeEdgeFlags(double fmPosX, double fmPosZ) {
  // Each axis is split into a low third, a middle and a high third, with bits 1 and 2 for x and 4
  // and 8 for y. Fractions (0.1, 0.9) give 1 + 8 = 9, while the middle of the area gives 0.
  const double fx = Fraction(fmPosX * kCellScale + 9), fy = Fraction(fmPosZ * kCellScale + 5);
  uint32_t flags = 0;
  if (fx < kEdgeBand)
    flags |= 1;
  else if (fx > 1.0f - kEdgeBand)
    flags |= 2;
  if (fy < kEdgeBand)
    flags |= 4;
  else if (fy > 1.0f - kEdgeBand)
    flags |= 8;
  return flags;
}

Point3F Terrain::GetAircraftLocal() const {
  const FlightModelState& fm = gFlightModelState;
  const Point3F centre = GetAreaCentre();
  // FMPosY counts from gTerrainOffset, so the offset is added back to get the height in the
  // scenery. The sum is made in 64 bits because two large 32-bit values could overflow.
  return Point3F(static_cast<f32>(fm.FMPosX / kUnitsPerSceneryUnit + centre.x),
                 static_cast<f32>(fm.FMPosZ / kUnitsPerSceneryUnit + centre.y),
                 static_cast<f32>((int64_t{fm.FMPosY} + gTerrainOffset) / kUnitsPerSceneryUnit));
}

namespace {
void AircraftAbsolute(double out[3]) {
  const FlightModelState& fm = gFlightModelState;
  // Absolute positions count from the low corner of cell (0, 0), which puts the flight-model
  // origin at x = 9437184. They stay in doubles because an f32 of that size moves in whole units.
  out[0] = fm.FMPosX / kUnitsPerSceneryUnit + 9.0 * kAreaSize;
  out[1] = fm.FMPosZ / kUnitsPerSceneryUnit + 5.0 * kAreaSize;
  out[2] = (int64_t{fm.FMPosY} + gTerrainOffset) / kUnitsPerSceneryUnit;
}
}  // namespace

void Terrain::LocalToWorldPosition(const Point3F& local, double out[3]) const {
  double absolute[3];
  AircraftAbsolute(absolute);
  const Point3F aircraft = GetAircraftLocal();
  // The aircraft is known in both systems, so the difference of its two positions is the offset
  // between them. WorldToLocalPosition applies the same offset the other way.
  out[0] = local.x + (absolute[0] - aircraft.x);
  out[1] = local.y + (absolute[1] - aircraft.y);
  out[2] = local.z + (absolute[2] - aircraft.z);
}

Point3F Terrain::WorldToLocalPosition(const double absolute[3]) const {
  double aircraftAbsolute[3];
  AircraftAbsolute(aircraftAbsolute);
  const Point3F aircraft = GetAircraftLocal();
  // The difference is taken in doubles and narrowed only when it is local again, which keeps the
  // fraction. Height is the same in both systems and passes through unchanged.
  return Point3F(static_cast<f32>(aircraft.x + (absolute[0] - aircraftAbsolute[0])),
                 static_cast<f32>(aircraft.y + (absolute[1] - aircraftAbsolute[1])),
                 static_cast<f32>(absolute[2]));
}

// The slot is counted from the aircraft's own cell, so the window must already be centred there.
// With the aircraft at 9.5 areas, a point at 10.2 areas gives 10 - 9 + 1 = slot 2; points outside
// the window give null.
SceneryArea* Terrain::GetAreaAt(int32_t x, int32_t y) const {
  double absolute[3];
  AircraftAbsolute(absolute);
  // Floor, not truncation: west and south of the origin the cells are negative.
  const int ix = static_cast<int>(std::floor(static_cast<double>(x) / kAreaSize) -
                                  std::floor(absolute[0] / kAreaSize)) +
                 1;
  const int iy = static_cast<int>(std::floor(static_cast<double>(y) / kAreaSize) -
                                  std::floor(absolute[1] / kAreaSize)) +
                 1;
  if (ix < 0 || ix > 2 || iy < 0 || iy > 2) return nullptr;
  return areas[3 * ix + iy].get();
}

// Unlike GetAreaAt, this takes local coordinates and depends only on the window, not on where the
// aircraft is.
SceneryArea* Terrain::GetAreaAtLocal(int32_t x, int32_t y) const {
  const int ix = SlotOfLocal(x), iy = SlotOfLocal(y);
  if (ix < 0 || ix > 2 || iy < 0 || iy > 2) return nullptr;
  return areas[3 * ix + iy].get();
}

const GridHeightQuery* Terrain::GetTerrainInfoAt(int32_t x, int32_t y) const {
  static const GridHeightQuery kDefaultGround{};
  SceneryArea* area = GetAreaAt(x, y);
  // Without a loaded area the caller gets a shared default record instead of null, so it can read
  // the height without a test.
  if (!area || !area->IsAreaLoaded()) return &kDefaultGround;
  const double absolute[3] = {static_cast<double>(x), static_cast<double>(y), 0.0};
  const Point3F local = WorldToLocalPosition(absolute);
  return area->GetHeightAt(Point2I(static_cast<i32>(local.x), static_cast<i32>(local.y)));
}

bool Terrain::HasTerrainAreaAt(int32_t x, int32_t y) const {
  SceneryArea* area = GetAreaAt(x, y);
  return area && area->IsAreaLoaded();
}

void Terrain::CheckAreaChange(bool force) {
  // Forcing only marks the next drawn frame for a full refresh; it does not reload areas by
  // itself.
  if (force) refresh = 1;
  const FlightModelState& fm = gFlightModelState;
  const Point2I cell = GetAreaCell(fm.FMPosX, fm.FMPosZ);
  const uint32_t flags = ComputeEdgeFlags(fm.FMPosX, fm.FMPosZ);
  // A change of edge flags within the same cell also counts, because the aircraft has then come
  // near a neighbour that may not be loaded yet.
  if (flags != edgeFlags || cell.x != currentCell.x || cell.y != currentCell.y) {
    MouseCursor::ShowWait();
    gWorld.PauseClock();
    LoadGridFiles(cell, flags);
    ConfigureDetailRanges();
    gWorld.ResumeClock();
    if (!gWorld.IsLoading()) MouseCursor::ShowArrow();
  }
  // The height is tied to the ground on every call, not only after a load, since the ground under
  // the aircraft changes within an area too.
  FixAircraftHeight();
  CheckOutOfScenery();
}

void Terrain::CheckOutOfScenery() {
  const SceneryArea* centre = areas[4].get();
  const uint32_t now = gWorld.GetTimeMs();
  // The deadline is set once, at the first check over real scenery, and is not moved while the
  // aircraft stays there. First seen at 10000 ms, it is 15000: leaving at 12000 posts nothing,
  // leaving at 20000 posts the command. Clearing it afterwards keeps the command from repeating
  // until real scenery has been seen again.
  if (centre && !centre->IsStub()) {
    if (!gOutOfSceneryDeadline) gOutOfSceneryDeadline = now + kOutOfSceneryDelayMs;
    return;
  }
  if (gOutOfSceneryDeadline && gOutOfSceneryDeadline < now && gWorld.GetMainWindow())
    plat::PostMessage(gWorld.GetMainWindow(), plat::kWmCommand, CMD_OUT_OF_SCENERY, 0);
  gOutOfSceneryDeadline = 0;
}

void Terrain::LoadGridFiles(Point2I cell, uint32_t flags) {
  plat::DebugPrintf("Loading Grid Files\n");
  // The window moves first because the grid names and the neighbours' cells below are taken from
  // currentCell.
  MoveAreaWindow(cell, flags);
  AreaGrids::LoadMagnetic(currentCell.x, currentCell.y);
  AreaGrids::LoadNor(currentCell.x, currentCell.y);
  // These point to the neighbours at the near edges. Flags 9 give (-1, 1) and ask for the
  // neighbours (-1, 0), (0, 1) and (-1, 1) besides the centre; flags 0 ask for the centre alone.
  const int dx = (flags & 1) ? -1 : (flags & 2) ? 1 : 0;
  const int dy = (flags & 4) ? -1 : (flags & 8) ? 1 : 0;
  if (dx) GetOrLoadArea(dx, 0);
  if (dy) GetOrLoadArea(0, dy);
  if (dx && dy) GetOrLoadArea(dx, dy);
  currentArea = GetOrLoadArea(0, 0);
  SetAreaOrigins();
  refresh = 1;
  LoadNewAreaArtifacts();
}

void Terrain::LoadNewAreaArtifacts() {
  // The ground under an area's objects is asked once the window has placed the area.
  ArtifactManager* artifacts = GetArtifactManager();
  for (SceneryArea* area : newAreas) {
    if (!artifacts) break;
    const Point2I cell = area->GetCell();
    // The offsets count from the area's low corner and are made absolute for the query: x = 100 in
    // cell column 9 asks at 9437284. The cell is captured by value because it is local to the
    // loop.
    artifacts->LoadArea(area, [this, cell](int32_t x, int32_t y) {
      return GetTerrainInfoAt(cell.x * kAreaSize + x, cell.y * kAreaSize + y)->height;
    });
  }
  newAreas.clear();
}

void Terrain::MoveAreaWindow(Point2I cell, uint32_t flags) {
  // A move of at most one cell on each axis keeps the areas that remain in the window and moves
  // them to their new slots. A longer jump releases all nine.
  if (std::abs(cell.x - currentCell.x) < 2 && std::abs(cell.y - currentCell.y) < 2) {
    for (; cell.x > currentCell.x; ++currentCell.x)
      for (int j = 0; j < 3; ++j) ShiftAlongX(j, -1);
    for (; cell.x < currentCell.x; --currentCell.x)
      for (int j = 0; j < 3; ++j) ShiftAlongX(j, 1);
    for (; cell.y > currentCell.y; ++currentCell.y)
      for (int i = 0; i < 3; ++i) ShiftAlongY(i, -1);
    for (; cell.y < currentCell.y; --currentCell.y)
      for (int i = 0; i < 3; ++i) ShiftAlongY(i, 1);
  } else {
    for (int i = 0; i < 9; ++i) ReleaseArea(i);
    currentCell = cell;
    // With no offset, FMPosY stands for the full height until FixAircraftHeight takes the new
    // ground height out of it.
    gTerrainOffset = 0;
  }
  edgeFlags = flags;
}

// Line j holds slots (i, j); way -1 moves them to lower i.
void Terrain::ShiftAlongX(int j, int way) {
  auto slot = [&](int i) -> std::unique_ptr<SceneryArea>& { return areas[3 * i + j]; };
  if (way < 0) {
    // The slot that leaves the window is released before it is overwritten, so that the artifacts
    // and the plain pointers to its area are dropped too. The slot at the other end is left empty
    // for GetOrLoadArea.
    ReleaseArea(3 * 0 + j);
    slot(0) = std::move(slot(1));
    slot(1) = std::move(slot(2));
  } else {
    ReleaseArea(3 * 2 + j);
    slot(2) = std::move(slot(1));
    slot(1) = std::move(slot(0));
  }
}

void Terrain::ShiftAlongY(int i, int way) {
  auto slot = [&](int j) -> std::unique_ptr<SceneryArea>& { return areas[3 * i + j]; };
  if (way < 0) {
    ReleaseArea(3 * i + 0);
    slot(0) = std::move(slot(1));
    slot(1) = std::move(slot(2));
  } else {
    ReleaseArea(3 * i + 2);
    slot(2) = std::move(slot(1));
    slot(1) = std::move(slot(0));
  }
}

// Slots are to be emptied through here, not by a bare reset: currentArea and newAreas hold plain
// pointers that would dangle, and the artifact manager must be told while the area still exists.
void Terrain::ReleaseArea(int index) {
  if (areas[index].get() == currentArea) currentArea = nullptr;
  newAreas.erase(std::remove(newAreas.begin(), newAreas.end(), areas[index].get()), newAreas.end());
  if (ArtifactManager* artifacts = GetArtifactManager()) artifacts->UnloadArea(areas[index].get());
  areas[index].reset();
}

SceneryArea* Terrain::GetOrLoadArea(int dx, int dy) {
  std::unique_ptr<SceneryArea>& slot = areas[SlotIndex(dx, dy)];
  if (slot) return slot.get();
  const Point2I cell(currentCell.x + dx, currentCell.y + dy);
  char name[32];
  // The stub chosen by the LowTerrain setting is not marked as a stub, so CheckOutOfScenery treats
  // it as real scenery. Otherwise the row leads in the name, as in "NA_05X09.KTR" for cell (9, 5).
  if (gLowTerrain)
    std::snprintf(name, sizeof name, "%s", kStubTile);
  else
    std::snprintf(name, sizeof name, "%s_%02dX%02d.KTR", gRegionPrefix, cell.y, cell.x);
  auto area = std::make_unique<SceneryArea>(cell);
  ++loadCount;
  if (!area->Open(name, textureDetail != 0)) {
    area->SetStub(1);
    // If even the stub fails, the slot stays empty and a later request for it tries again.
    if (!area->Open(kStubTile, textureDetail != 0)) return nullptr;
  }
  slot = std::move(area);
  newAreas.push_back(slot.get());
  return slot.get();
}

void Terrain::SetAreaOrigins() {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (SceneryArea* area = areas[3 * i + j].get(); area && area->IsAreaLoaded()) {
        // These are the negated quarter-area counts of GetSlotShift: -6, -2 and 2 for slots 0, 1
        // and 2. They depend on the slot, so they must be set again for areas that a window move
        // has shifted.
        area->SetOrigin(Point2I(4 * i - 6, 4 * j - 6));
        area->SetCellOffset(Point2I(4 * currentCell.x + 2, 4 * currentCell.y + 2));
      }
}

void Terrain::ConfigureDetailRanges() {
  if (currentArea) {
    ranges->SetGridInfo(currentArea->GetFileShift(), currentArea->GetLowestHeight(),
                        currentArea->GetHighestHeight(), currentArea->GetFinestLevel(),
                        currentArea->GetTopLevel());
  }
  // The level distances, the view distance and the haze set here last only until
  // UpdateDetailDistance replaces them for the next drawable frame.
  ranges->SetLevelDistances(5, levelDistances);
  ranges->SetLevelLimits(5, kLevelLimits);
  ranges->SetViewDistance(100000);
  ranges->SetNearDistance(10000);
  ranges->SetHazeRange(12000, 100000);
  ranges->SetParameters(3, 0, 100000);
}

void Terrain::SetLevelThresholds(int32_t distance) {
  // Up to 45000 the three farthest levels scale with the distance, so 40000 gives 18000, 26000 and
  // 32000; beyond it they are fixed. Entries 0 and 1 are left as they are.
  if (distance <= 45000) {
    levelDistances[2] = static_cast<int32_t>(0.45 * distance);
    levelDistances[3] = static_cast<int32_t>(0.65 * distance);
    levelDistances[4] = static_cast<int32_t>(0.8 * distance);
  } else {
    levelDistances[2] = 45000;
    levelDistances[3] = 65000;
    levelDistances[4] = 80000;
  }
}

const GridRenderer::Stats& Terrain::GetRenderStats() const { return frameStats; }

int32_t Terrain::GetHazeLevel(float distance) const {
  return ranges ? ranges->ComputeHaze(distance) : 0;
}

int32_t Terrain::GetViewDistance() const { return ranges->GetViewDistance(); }

void Terrain::UpdateDetailDistance() {
  const double height = gFlightModelState.FMPosY / kUnitsPerSceneryUnit;
  // Height adds half of the base distance for every 15000 units: a base of 70000 becomes 105000 at
  // that height.
  const int32_t distance =
      static_cast<int32_t>((height / 15000.0 * 0.5 + 1.0) * baseDetailDistance);
  SetLevelThresholds(distance);
  ranges->SetLevelDistances(5, levelDistances);
  ranges->SetViewDistance(distance);
  ranges->SetParameters(3, 0, distance);
  double nearHaze = 12000.0, farHaze = distance;
  double fogDensity = 1.75 / farHaze, fogMode = 3.0;
  // In instrument conditions the haze closes in to the cloud's visibility.
  if (imcVisibilityMiles > 0.0) {
    // Miles are turned into scenery units: a visibility of 1 gives d = 4713, with haze from 565 to
    // 5656. Only haze and fog close in; the view distance set above stays.
    const double d = imcVisibilityMiles * 6076.0 / 1.2890625;
    nearHaze = d * 0.12;
    farHaze = d * 1.2;
    fogDensity = 1.5 / d;
    fogMode = 1.0;
  }
  hazeNear = static_cast<int32_t>(nearHaze);
  hazeFar = static_cast<int32_t>(farHaze);
  ranges->SetHazeRange(hazeNear, hazeFar);
  // The Glide board hazes by its fog table, over the depths the range reaches.
  if (FXSurface* glide = GlideSurface())
    glide->SetFogTable(static_cast<f32>(fogDensity), static_cast<f32>(fogMode), kGlideFogRange);
}

void Terrain::FixAircraftHeight() {
  if (!currentArea || !currentArea->IsAreaLoaded()) return;
  const Point3F local = GetAircraftLocal();
  const float height =
      currentArea->GetHeightAt(Point2I(static_cast<i32>(local.x), static_cast<i32>(local.y)))
          ->height;
  const double old = gTerrainOffset / kUnitsPerSceneryUnit;
  // The sum of FMPosY and the offset stays the same, so the aircraft does not jump when the ground
  // changes. If the offset is 10058 and the new ground is at 300 units, the offset becomes 30175
  // and FMPosY falls by 20117.
  double delta = height - old;
  // This flag works once: FMPosY is kept, so the aircraft rises or sinks with the ground. It stays
  // set while no area is loaded, as the function then returns before this point.
  if (gKeepHeightOnAreaFix) {
    delta = 0.0;
    gKeepHeightOnAreaFix = 0;
  }
  gFlightModelState.FMPosY -= static_cast<int32_t>(std::trunc(delta * kUnitsPerSceneryUnit));
  gTerrainOffset = static_cast<int32_t>(std::trunc(height * kUnitsPerSceneryUnit));
}

int Terrain::GetViewerSlot(const Point3F& eye) {
  int vx = 1, vy = 1;
  if (eye.x < -524288.0f || eye.x > 524288.0f || eye.y < -524288.0f || eye.y > 524288.0f) {
    // An eye at x = 600000, y = 0 gives vx = 2 and vy = 1, so slot 7.
    vx = SlotOfLocal(static_cast<int32_t>(eye.x));
    vy = SlotOfLocal(static_cast<int32_t>(eye.y));
    if (vx < 0 || vx > 2) vx = 0;
    if (vy < 0 || vy > 2) vy = 0;
  }
  return 3 * vx + vy;
}

Point3F Terrain::GetDrawShift(const Point3F& eye) { return GetSlotShift(GetViewerSlot(eye)); }

Point3F Terrain::GetSlotShift(int slot) {
  constexpr f32 kQuarter = static_cast<f32>(kAreaSize / 4);
  // The shift takes local coordinates to those of the slot's tile, which run from 0 to kAreaSize.
  // For slot 4 it is 524288 on both axes, so local -524288 becomes 0; for slot 0 it is 1572864.
  return Point3F(static_cast<f32>(6 - 4 * (slot / 3)) * kQuarter,
                 static_cast<f32>(6 - 4 * (slot % 3)) * kQuarter, 0.0f);
}

void Terrain::UpdateFrame(const Point3F& eye, const Point3F& target, RKPerspectiveCamera* camera) {
  // Clearing the queue here means objects must be queued after UpdateFrame and before Render.
  queuedObjects.clear();
  gGridVolumes.Service(false);
  drawReady = false;
  viewerSlot = GetViewerSlot(eye);
  SceneryArea* viewer = areas[viewerSlot].get();
  // Without a camera or a loaded area under the eye, drawReady stays false and Render draws
  // nothing.
  if (!viewer || !viewer->IsAreaLoaded() || !camera) return;
  frameCamera = camera;
  frameEye = eye;
  frameTarget = target;
  UpdateDetailDistance();
  drawReady = true;
}

// The renderer places squares in the coordinates of the tile it is given, so each loaded
// area is drawn in a pass of its own with the eye moved into its tile: the farthest first,
// the viewer's area last, as the painter's order of the rest of the scene wants.
void Terrain::Render() {
  if (!drawReady) return;
  // Each successful UpdateFrame allows one Render; a second call without a new update does
  // nothing.
  drawReady = false;
  // On the Glide board the ground and what is drawn with it are hazed by the board's fog.
  FXSurface* glide = GlideSurface();
  if (glide) glide->SetFog(true);
  RenderAreas();
  if (glide) glide->SetFog(false);
}

void Terrain::RenderAreas() {
  std::vector<int> order;
  for (int i = 0; i < 9; ++i)
    if (i != viewerSlot && areas[i] && areas[i]->IsAreaLoaded()) order.push_back(i);
  auto distance = [&](int slot) {
    // The shifted eye is compared with the middle of the tile, so the sort goes by distance to
    // each area's centre. Squares are enough for the order.
    const Point3F s = GetSlotShift(slot);
    const f32 dx = frameEye.x + s.x - kAreaSize / 2, dy = frameEye.y + s.y - kAreaSize / 2;
    return dx * dx + dy * dy;
  };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) > distance(b); });
  // Being last, this pass also leaves the camera's transform in the viewer's tile coordinates, the
  // ones GetDrawShift gives for the same eye.
  order.push_back(viewerSlot);
  Matrix3F cameraToWorld = frameCamera->GetWorldToCamera();
  cameraToWorld.Inverse();
  frameStats = GridRenderer::Stats();
  for (int slot : order) {
    RenderArea(slot, cameraToWorld);
    const GridRenderer::Stats& pass = renderer->GetStats();
    frameStats.records += pass.records;
    frameStats.culled += pass.culled;
    frameStats.textured += pass.textured;
    frameStats.untextured += pass.untextured;
  }
  // Cleared only after all the passes, so that every area drawn in this frame gets the refresh.
  refresh = 0;
  queuedObjects.clear();
  const GridRenderer::Stats& stats = frameStats;
  if (++framesDrawn == 1)
    plat::DebugPrintf("Terrain frame %d: %zu areas, %u squares, %u culled\n", framesDrawn,
                      order.size(), stats.records, stats.culled);
}

void Terrain::RenderArea(int slot, Matrix3F cameraToWorld) {
  SceneryArea* area = areas[slot].get();
  const Point3F shift = GetSlotShift(slot);
  const Point3F tileEye(frameEye.x + shift.x, frameEye.y + shift.y, frameEye.z);
  // The matrix is this pass's own copy, so replacing its translation does not disturb the other
  // passes. The ranges are updated afterwards because they read the camera.
  cameraToWorld.t = tileEye;
  frameCamera->SetViewTransform(cameraToWorld);
  ranges->UpdateWindows(*frameCamera, tileEye, frameTarget);
  ranges->SetLevelRange(ranges->GetFinestWindow(), gGridLevelBias + 4);
  renderer->PrepareFrame();
  renderer->SetMaterialCache(area->GetMaterialCache());
  renderer->SetTextureCache(area->GetTextureCache());
  renderer->UpdateView(area, area->GetTextureDetail(), refresh != 0);
  for (const QueuedObject& q : queuedObjects) {
    const int32_t sx = static_cast<int32_t>(shift.x), sy = static_cast<int32_t>(shift.y);
    // The centre of the rectangle decides the area, so an object that straddles a border is not
    // inserted into both. The upper bound is exclusive: a centre at kAreaSize belongs to the next
    // area. The corners are added in 64 bits to avoid overflow.
    const int64_t cx = (int64_t{q.rect[0]} + q.rect[2]) / 2 + sx;
    const int64_t cy = (int64_t{q.rect[1]} + q.rect[3]) / 2 + sy;
    if (cx < 0 || cy < 0 || cx >= kAreaSize || cy >= kAreaSize) continue;
    const int32_t rect[4] = {q.rect[0] + sx, q.rect[1] + sy, q.rect[2] + sx, q.rect[3] + sy};
    renderer->InsertObjectInRect(rect, q.object);
  }
  SetArtifactDrawShift(shift);
  renderer->Render();
  // Put back to zero so that artifacts drawn outside a pass are not shifted.
  SetArtifactDrawShift(Point3F(0.0f, 0.0f, 0.0f));
}

void Terrain::QueueObjectInRect(const int32_t rect[4], RKRenderItem* object) {
  // The rectangle is copied but the object is not, so it must live until Render has finished.
  // Coordinates are local; each pass shifts them into its own tile.
  queuedObjects.push_back({{rect[0], rect[1], rect[2], rect[3]}, object});
}

void Terrain::UnloadAll() {
  // A target three cells away takes the branch of MoveAreaWindow that releases everything. It also
  // leaves currentCell wrong on purpose, so the next CheckAreaChange reloads even if the aircraft
  // has not moved.
  MoveAreaWindow(Point2I(currentCell.x - 3, currentCell.y - 3), 0);
  currentArea = nullptr;
}

bool Terrain::SetTextureDetail(bool on) {
  if ((textureDetail != 0) == on) return false;
  // UnloadAll zeroes the offset, and the height fix after the reload would then take the ground
  // height out of FMPosY a second time. Both are saved here and put back once the areas are
  // loaded.
  const int32_t posY = gFlightModelState.FMPosY, offset = gTerrainOffset;
  UnloadAll();
  textureDetail = on ? 1 : 0;
  CheckAreaChange(true);
  gFlightModelState.FMPosY = posY;
  gTerrainOffset = offset;
  return true;
}

void Terrain::ApplyDetailSettings(int32_t range, bool texture) {
  // The range takes effect at the next frame update without loading anything, while a changed
  // texture setting reloads the areas at once.
  SetTerrainRange(range);
  SetTextureDetail(texture);
}
