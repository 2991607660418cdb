// Draws the terrain of a grid file around the viewer: the update walks the file's quadtree
// far to near, splits squares by distance and records the squares to draw in back-to-front
// order; the render step draws each as two triangles through the terrain polygon hand-off,
// with its material, texture tile and light, and the objects attached to the ground.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine3d/terrain/GridFile.h"
#include "engine3d/terrain/GridVertexPool.h"
#include "engine3d/terrain/GridTextureCache.h"

class GridDetailRanges;
class RKMaterial;
class RKRenderItem;

using GridObjectCallback = void (*)(RKRenderItem** objects, i32 count);

class GridRenderer {
 public:
  GridRenderer(GridDetailRanges* ranges, GridVertexPool* pool, GridMaterialCache* materials,
               GridTextureCache* textures);
  ~GridRenderer();
  GridRenderer(const GridRenderer&) = delete;
  GridRenderer& operator=(const GridRenderer&) = delete;

  // Texels per world unit of distance: e x b / (a x d x c).
  void SetDetailFactor(f32 a, f32 b, f32 c, f32 d, f32 e);
  void SetObjectCallback(GridObjectCallback callback);
  void SetPyramidMode(bool on) { pyramidMode = on; }
  // The terrain object hands over the helpers it made after constructing the renderer.
  void SetVertexPool(GridVertexPool* vertexPool) { pool = vertexPool; }
  void SetMaterialCache(GridMaterialCache* cache) { materialCache = cache; }
  void SetTextureCache(GridTextureCache* cache) { textureCache = cache; }
  GridVertexPool* GetVertexPool() const { return pool; }
  GridMaterialCache* GetMaterialCache() const { return materialCache; }
  GridTextureCache* GetTextureCache() const { return textureCache; }

  void PrepareFrame();
  void UpdateView(GridFile* file, bool fill, bool wait);
  void Render();
  bool InsertObject(const Point3F& position, f32 radius, RKRenderItem* object);
  bool InsertObjectInRect(const i32 rect[4], RKRenderItem* object);

  struct Stats {
    u32 records = 0;
    u32 culled = 0;
    u32 backFacing = 0;
    u32 textured = 0;
    u32 untextured = 0;
    u32 objects = 0;
    u32 refined = 0;  // leaves split below the finest stored level
  };
  const Stats& GetStats() const { return stats; }
  f32 GetDetailFactor() const { return detailFactor; }
  static RKMaterial* GetDefaultMaterial();

 private:
  struct MaterialContext {
    GridBlock* block = nullptr;
    i32 index = -1;
  };
  struct Record {
    GridBlock* block;
    GridNode* square;
    MaterialContext material;
    i32 x, y, level;
    i32 h[4];
  };
  struct Corners {
    GridPoolVertex* v[4];
    GridPoolVertex* mid[4];  // left (c0-c1), top (c1-c2), right (c2-c3), bottom (c3-c0)
  };

  // own: the square's corner heights when it is synthetic.
  void VisitSquare(GridBlock* block, i32 record, GridNode* square, i32 x, i32 y, i32 level,
                   const i32 parent[4], MaterialContext context, const i32* own = nullptr);
  void Refine(GridBlock* block, GridNode* leaf, i32 x, i32 y, i32 level, const GridSquare& parent,
              MaterialContext context);
  void VisitLink(GridBlock* block, GridNode* square, i32 x, i32 y, i32 level, const i32 h[4],
                 MaterialContext context);
  void Descend(GridBlock* block, i32 record, GridNode* square, i32 x, i32 y, i32 level,
               const i32 h[4], MaterialContext context);
  bool MakeCorners(i32 level, i32 x, i32 y, const i32 h[4], GridPoolVertex* out[4]);
  bool ShouldSplit(i32 level, GridPoolVertex* const corners[4]) const;
  void DrawSquare(const Record& record);
  GridCellRef CacheCellOf(const Record& record) const;
  RKMaterial* MaterialOf(const Record& record, f32 distance) const;
  void DrawTriangle(const Record& r, const Corners& c, const i32 order[3], const i32 edges[2],
                    RKMaterial* material, GFXBitmap* texture, const GridTexCoords* tex,
                    const Point3F& normal, const Point3F& light);
  void DrawAttached(GridPoolVertex* corner, f32 distance);

  GridDetailRanges* ranges;
  GridVertexPool* pool;
  GridMaterialCache* materialCache;
  GridTextureCache* textureCache;
  Point2I anchorCell{};  // the file's anchor, in squares of its top level
  i32 anchorLevel = 0;
  GridObjectCallback objectCallback;
  f32 detailFactor;
  bool pyramidMode = true;
  std::vector<Record> records;
  std::deque<GridNode> synthetic;  // the refined children of this frame, never moved
  std::vector<RKRenderItem*> objects;
  GridFile* file = nullptr;
  Stats stats;
};
