// The terrain view tool: renders the terrain of one tile of the default world, as the frame
// loop draws it (detail ranges, vertex pool, material and texture caches, renderer), from a
// position, heading and altitude into an 8-bit image and writes it as a Windows bitmap.
//
//   kestro_terrainview [options] <out.bmp>
//
// Positions are in the tile's own scenery units (x east, y north, 0 to 2^20).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/terrain/GridRenderer.h"
#include "foundation/Types.h"

class GFXMemSurface;
class GFXPalette;
class VolReader;
class VolumeRStream;

namespace terrainview {

struct Viewpoint {
  f64 x = 900000.0;
  f64 y = 560000.0;
  f32 altitudeFeet = 1000.0f;
  f32 heading = 0.0f;  // degrees clockwise from north
  f32 pitch = -12.0f;  // degrees, negative looks down
  // Below the horizon, where the terrain ends at the view distance.
  u32 background = 87;
  i32 width = 640;
  i32 height = 480;
};

class TerrainScene {
 public:
  TerrainScene();
  ~TerrainScene();
  TerrainScene(const TerrainScene&) = delete;
  TerrainScene& operator=(const TerrainScene&) = delete;

  // The common set (palette, materials, textures) and the tile from the region set.
  bool Open(const std::string& dataDir, const std::string& regionSet, const std::string& tile);
  // One frame: with fill the caches are filled (and with wait every load completes first).
  bool Render(const Viewpoint& view, GFXMemSurface* surface, bool fill, bool wait);
  GFXPalette* GetPalette() const { return palette.get(); }
  const GridRenderer::Stats& GetStats() const { return renderer->GetStats(); }
  GridFile& GetGrid() { return grid; }
  GridTextureCache& GetTextures() { return *textures; }
  GridDetailRanges& GetRanges() { return *ranges; }
  // Objects standing on the ground, drawn with it (not owned).
  void PlaceObject(const Point3F& position, f32 radius, RKRenderItem* object);
  GridRenderer& GetRenderer() { return *renderer; }
  // The ground height under a point, in the units of the camera's height.
  f32 GroundAt(f64 x, f64 y);

 private:
  std::unique_ptr<VolReader> common;
  std::unique_ptr<GFXPalette> palette;
  std::string tilePath;
  GridFile grid;
  std::unique_ptr<GridDetailRanges> ranges;
  std::unique_ptr<GridVertexPool> pool;
  std::unique_ptr<GridMaterialCache> materials;
  std::unique_ptr<GridTextureCache> textures;
  std::unique_ptr<GridRenderer> renderer;
  struct Placed {
    Point3F position;
    f32 radius;
    RKRenderItem* object;
  };
  std::vector<Placed> placed;
};

int Run(int argc, char** argv);

}  // namespace terrainview
