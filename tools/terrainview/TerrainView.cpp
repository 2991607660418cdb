/*
 * Draws one frame of a terrain tile into a bitmap from command-line settings. Run parses the
 * options into a Viewpoint, opens a TerrainScene, renders into a memory surface and saves it. Open
 * has to succeed before Render: it adds the common volume to a global list, loads the palette,
 * copies the tile to a temporary file and builds the caches and the renderer that draws from them.
 * The destructor takes these down from the renderer back to the volume. gGridVolumes and
 * gGridLevelBias are process-wide, so scenes alive at the same time share them.
 */
#include "tools/terrainview/TerrainView.h"

#include "tools/shapetool/ShapeTool.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <cstdint>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "foundation/VolReader.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"

#ifndef KESTRO_DEFAULT_DATA
// A relative folder such as this one is resolved by Open against the current folder.
#define KESTRO_DEFAULT_DATA "data"
#endif

namespace terrainview {

namespace {

constexpr f64 kPi = 3.14159265358979323846;
f32 Radians(f32 degrees) { return static_cast<f32>(degrees * kPi / 180.0); }

// One scenery unit is 1.2890625 feet; heights are stored 1.2890625 times finer than that.
constexpr f64 kFootScale = 1.2890625;
// 1,000 feet become 1289.0625 units, which Render adds to the ground height to place the eye.
f32 HeightOfFeet(f64 feet) { return static_cast<f32>(feet * kFootScale); }

// The terrain object's figures.
constexpr i32 kLevelDistances[5] = {2048, 4096, 45000, 65000, 80000};
// Open passes this table and kLevelDistances with a literal count of 5, so a change of length has
// to be made there too.
constexpr i32 kLevelLimits[5] = {4500, 6000, 8000, 11000, 15000};
constexpr i32 kViewDistance = 100000;

constexpr f32 kFocal = 1.0f;
constexpr f32 kHalfWidth = 0.5f;
constexpr f32 kNear = 4.0f;
constexpr u32 kSkyColour = 188;

void Usage(std::FILE* to = stderr) {
  std::fprintf(to,
               "usage: kestro_terrainview [options] <out.bmp>\n"
               "  --data DIR        program folder holding Common.Vol (default the build's data)\n"
               "  --set NAME        region set holding the tile (USA)\n"
               "  --tile NAME       tile file (NA_05X01.KTR)\n"
               "  --at X,Y          position in the tile's units (900000,560000)\n"
               "  --altitude FEET   height above the ground below (1000)\n"
               "  --heading DEG     clockwise from north (0)\n"
               "  --pitch DEG       negative looks down (-12)\n"
               "  --size WxH        image size (640x480)\n"
               "  --background I    palette index below the horizon (87, the haze)\n");
}

// The rows under the horizon's projection (the camera does not roll).
void FillBelowHorizon(RKPerspectiveCamera& camera, const Point3F& forward, GFXMemSurface* surface,
                      u32 colour) {
  // A level direction in the camera's own axes, taken a million units out so that it projects onto
  // the horizon. At pitch -12 it is about (0, 978000, 208000), above the image centre because the
  // camera looks down.
  const f32 level = std::sqrt(forward.x * forward.x + forward.y * forward.y);
  RKProjectedPoint p{};
  camera.ProjectPoint(Point3F(0.0f, level * 1e6f, -forward.z * 1e6f), &p);
  // The projected y is in subpixels: with the 3 bits set in Render, a y of 1000 lies in row 125
  // and the fill starts at row 126. After clamping, a horizon above the image fills every row and
  // one below it fills none.
  const i32 shift = PolygonTarget::GetSubpixelBits(gPolygonTarget);
  const i32 first = std::clamp((p.y >> shift) + 1, 0, surface->GetHeight());
  surface->AddLock();
  for (i32 y = first; y < surface->GetHeight(); ++y) {
    std::memset(surface->GetPixelAddressXY(0, y), static_cast<int>(colour),
                static_cast<size_t>(surface->GetWidth()));
  }
  surface->ReleaseLock();
}

}  // namespace

TerrainScene::TerrainScene() = default;

TerrainScene::~TerrainScene() {
  // The renderer goes first because it was built on raw pointers to the ranges, the pool and both
  // caches; textures in turn points at materials.
  renderer.reset();
  textures.reset();
  materials.reset();
  pool.reset();
  grid.Close();
  // RemoveLast names no volume, so scenes alive together have to be destroyed in the reverse order
  // of their opening.
  if (common) {
    gGridVolumes.Service(true);
    gGridVolumes.RemoveLast();
  }
  common.reset();
  // This waits until the grid is closed, because the grid maps this file.
  if (!tilePath.empty()) {
    std::error_code ec;
    std::filesystem::remove(tilePath, ec);
  }
}

bool TerrainScene::Open(const std::string& dataDir, const std::string& set,
                        const std::string& tile) {
  RegisterEngineClasses();
  std::error_code ec;
  const std::filesystem::path data = std::filesystem::absolute(dataDir, ec);
  common = std::make_unique<VolReader>();
  if (!common->Open((data / "Common.Vol").string().c_str(), nullptr)) {
    std::fprintf(stderr, "kestro_terrainview: cannot open %s\n", (data / "Common.Vol").c_str());
    // A null common tells the destructor that there is no volume to take off the list.
    common.reset();
    return false;
  }
  gGridVolumes.AddVolume(common.get());
  {
    VolumeRStream volume;
    if (volume.Open((data / "Common.Vol").string().c_str()) && volume.OpenByName("world.ppl")) {
      palette.reset(GFXPalette::LoadStream(volume, 0));
    }
  }
  if (!palette) {
    std::fprintf(stderr, "kestro_terrainview: the world palette world.ppl is missing\n");
    return false;
  }
  // Tiles are archives of their own inside the region set; the grid maps one from a file,
  // so each scene has a file of its own that nothing else rewrites while it is mapped.
  VolumeRStream region;
  const std::string setPath = (data / (set + ".vol")).string();
  // A missing set, a missing tile and an empty tile end in the same message: kVolumeNoSize becomes
  // an empty buffer instead of being used as a length.
  const u32 size =
      region.Open(setPath.c_str()) ? region.GetSizeByName(tile.c_str()) : kVolumeNoSize;
  std::vector<u8> bytes(size == kVolumeNoSize ? 0 : size);
  if (bytes.empty() || !region.OpenByName(tile.c_str()) || !region.Read(size, bytes.data())) {
    std::fprintf(stderr, "kestro_terrainview: no tile %s in %s\n", tile.c_str(), setPath.c_str());
    return false;
  }
  // tilePath is set before anything is written, so the destructor removes the file even when the
  // grid cannot load it.
  tilePath = (std::filesystem::temp_directory_path(ec) /
              ("kestro-terrainview-" + std::to_string(std::random_device{}()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" + tile))
                 .string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the grid opens it.
  std::ofstream(tilePath, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  gGridLevelBias = 2;
  if (!grid.Open(tilePath.c_str())) {
    std::fprintf(stderr, "kestro_terrainview: the tile %s does not load\n", tile.c_str());
    return false;
  }
  GridBlockList& blocks = grid.GetBlockList();
  for (i32 i = 0; i < blocks.GetCount(); ++i) {
    GridBlockEntry* entry = blocks.GetEntry(i);
    if (entry->GetMaterialName()) {
      grid.SetEntryMaterialList(entry->id, GridMaterialList::Request(entry->GetMaterialName()));
    }
  }
  ranges = std::make_unique<GridDetailRanges>();
  ranges->SetGridInfo(grid.GetFileShift(), grid.GetLowestHeight(), grid.GetHighestHeight(),
                      grid.GetFinestLevel(), grid.GetTopLevel());
  ranges->SetLevelDistances(5, kLevelDistances);
  ranges->SetLevelLimits(5, kLevelLimits);
  ranges->SetViewDistance(kViewDistance);
  ranges->SetNearDistance(10000);
  ranges->SetHazeRange(12000, kViewDistance);
  ranges->SetParameters(3, 0, 100000);
  ranges->SetLevelRange(0, ranges->GetCoarsestDrawn());
  pool = std::make_unique<GridVertexPool>(2000, 500);
  materials = std::make_unique<GridMaterialCache>(gGridLevelBias, 150, 5);
  textures = std::make_unique<GridTextureCache>(materials.get(), 8, 9);
  // Created last: Render takes a non-null renderer as the sign that Open ran to its end.
  renderer =
      std::make_unique<GridRenderer>(ranges.get(), pool.get(), materials.get(), textures.get());
  renderer->SetDetailFactor(0.76355314f, 0.76355314f, 640.0f, 8.0f, 2.75f);
  return true;
}

// Objects stay in placed and are inserted again in each frame. Nothing here removes them, so an
// object has to outlive the last Render.
void TerrainScene::PlaceObject(const Point3F& position, f32 radius, RKRenderItem* object) {
  placed.push_back({position, radius, object});
}

// Fractions are cut off before the lookup: x = 900000.9 is looked up at 900000.
f32 TerrainScene::GroundAt(f64 x, f64 y) {
  return grid.GetHeightAt(Point2I(static_cast<i32>(x), static_cast<i32>(y)))->height;
}

bool TerrainScene::Render(const Viewpoint& view, GFXMemSurface* surface, bool fill, bool wait) {
  if (!renderer || !surface) return false;
  const Point3F eye(static_cast<f32>(view.x), static_cast<f32>(view.y),
                    GroundAt(view.x, view.y) + HeightOfFeet(view.altitudeFeet));
  const f32 h = Radians(view.heading), p = Radians(view.pitch);
  // Heading 0 points along y (north) and heading 90 along x (east); pitch -12 gives a z of about
  // -0.21.
  const Point3F forward(std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p));
  const Matrix3F cameraToWorld = shapetool::CameraLookingAlong(eye, forward);
  // Keeps the pixels square: 640x480 gives 0.5 * 480 / 640 = 0.375.
  const f32 halfHeight = kHalfWidth * static_cast<f32>(view.height) / static_cast<f32>(view.width);
  const f32 window[4] = {-kHalfWidth, halfHeight, kHalfWidth, -halfHeight};
  RKPerspectiveCamera camera(RectI(0, 0, view.width - 1, view.height - 1), window, kNear, kFocal,
                             0);
  camera.SetViewTransform(cameraToWorld);

  RKLight sun;
  sun.type = kLightDirectional;
  const Point3F way(0.45f, 0.55f, -0.7f);
  // The vector is about 0.9975 long, so it is scaled to unit length for the light.
  const f32 l = static_cast<f32>(way.Length());
  sun.SetDirection(way.x / l, way.y / l, way.z / l);
  sun.SetColour(0.85f, 0.85f, 0.85f);
  RKLightSet lights;
  lights.AddLight(&sun);
  lights.SetAmbient(0.3f, 0.3f, 0.3f);

  PolygonTarget target;
  InitPolygonTarget(&target, surface);
  PolygonTarget::SetSubpixelBits(&target, 3);
  BeginPolygonTarget(&target);
  // The picture is painted from back to front: sky everywhere, then the band below the horizon,
  // then the terrain. The band comes after BeginPolygonTarget and Activate because it projects
  // through the camera and reads the subpixel bits from gPolygonTarget.
  ClearSurface(surface, kSkyColour);
  camera.Activate();
  FillBelowHorizon(camera, forward, surface, view.background);
  lights.BeginFrame();
  ranges->UpdateWindows(camera, eye, Point3F(0.0f, 0.0f, 0.0f));
  renderer->PrepareFrame();
  renderer->UpdateView(&grid, fill, wait);
  // Objects go in between the view update and the drawing, so that they are drawn among the
  // squares and nearer ground can cover them.
  for (const Placed& p : placed) renderer->InsertObject(p.position, p.radius, p.object);
  renderer->Render();
  lights.Deactivate();
  camera.EndFrame();
  EndPolygonTarget(&target);
  return true;
}

// Returns 0 for a written image or for help, 1 when loading, drawing or saving fails, and 2 for a
// bad command line. If several output names are given, the last one counts.
int Run(int argc, char** argv) {
  Viewpoint view;
  std::string data = KESTRO_DEFAULT_DATA, set = "USA", tile = "NA_05X01.KTR", out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a.rfind("--", 0) != 0) {
      out = a;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kestro_terrainview: %s needs a value\n", a.c_str());
      return 2;
    }
    // The value is taken whatever it begins with, so "--pitch -12" works.
    const char* v = argv[++i];
    bool ok = true;
    if (a == "--data") {
      data = v;
    } else if (a == "--set") {
      set = v;
    } else if (a == "--tile") {
      tile = v;
    } else if (a == "--at") {
      ok = std::sscanf(v, "%lf,%lf", &view.x, &view.y) == 2;
    } else if (a == "--altitude") {
      view.altitudeFeet = std::strtof(v, nullptr);
    } else if (a == "--heading") {
      view.heading = std::strtof(v, nullptr);
    } else if (a == "--pitch") {
      view.pitch = std::strtof(v, nullptr);
    } else if (a == "--background") {
      // Reduced to one byte, the size of a pixel: 300 becomes 44.
      view.background = static_cast<u32>(std::strtoul(v, nullptr, 10)) & 255;
    } else if (a == "--size") {
      ok = std::sscanf(v, "%dx%d", &view.width, &view.height) == 2 && view.width > 0 &&
           view.height > 0 && view.width <= 4096 && view.height <= 4096;
    } else {
      std::fprintf(stderr, "kestro_terrainview: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "kestro_terrainview: bad value for %s: %s\n", a.c_str(), v);
      return 2;
    }
  }
  if (out.empty()) {
    Usage();
    return 2;
  }
  TerrainScene scene;
  if (!scene.Open(data, set, tile)) return 1;
  GFXMemSurface* surface = shapetool::MakeSurface(view.width, view.height, scene.GetPalette());
  int result = 1;
  if (surface && scene.Render(view, surface, true, true) &&
      shapetool::SaveSurface(surface, scene.GetPalette(), out)) {
    const GridRenderer::Stats& s = scene.GetStats();
    std::printf("%s: %u squares (%u textured, %u plain), %u culled, %u facing away\n", out.c_str(),
                s.records, s.textured, s.untextured, s.culled, s.backFacing);
    result = 0;
  } else {
    std::fprintf(stderr, "kestro_terrainview: cannot write %s\n", out.c_str());
  }
  // The surface was made with the scene's palette, so it is deleted before the scene goes out of
  // scope. Deleting null has no effect if MakeSurface failed.
  delete surface;
  return result;
}

}  // namespace terrainview
