// The camera-space terrain vertices of one frame: a grid of vertex slots at the finest drawn
// level, so that squares of every level that share a corner share its vertex, each vertex
// made once on first use; heights of inner points blend toward their coarse square's by
// distance so that levels do not pop; and the objects the world attaches to the cell they
// stand on, drawn in order with the ground.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine3d/terrain/GridClip.h"
#include "foundation/Point.h"
#include "foundation/Types.h"

class GridDetailRanges;
class RKRenderItem;

struct GridObjectLink {
  GridObjectLink* next = nullptr;
  RKRenderItem* object = nullptr;
  u8 drawn = 0;
};

// The vertex the polygon hand-off reads, with what the terrain keeps beside it.
struct GridPoolVertex : GridVertex {
  i32 height = 0;
  f32 distance = 0.0f;
  Point3F base;
  GridObjectLink* links = nullptr;
};

class GridVertexPool {
 public:
  // Capacities are the expected counts per frame; a frame that needs more grows the pool
  // in whole chunks, which never move, and counts the frames that did.
  GridVertexPool(i32 vertexCapacity, i32 linkCapacity);
  ~GridVertexPool();
  GridVertexPool(const GridVertexPool&) = delete;
  GridVertexPool& operator=(const GridVertexPool&) = delete;

  void Prepare(const GridDetailRanges& ranges);

  // The vertex at corner (x, y) of a level (absolute cells of that level); made with height
  // when new. blendTarget: a height to blend toward by distance, or kGridMissingHeight.
  GridPoolVertex* GetVertex(i32 level, i32 x, i32 y, i32 height, i32 blendTarget);
  // An existing vertex or null.
  GridPoolVertex* FindVertex(i32 level, i32 x, i32 y) const;
  // Height between its own and a target by the vertex's distance within the level's blend range.
  i32 BlendHeight(i32 level, f32 distance, i32 height, i32 target) const;

  // Lights the square's corners and, above the first level, its edge midpoints that are
  // not lit yet, with normals from the neighbouring vertices of their level.
  void EmitEdgeNormals(i32 x, i32 y, i32 level);
  bool AttachObject(const i32 rect[4], RKRenderItem* object);
  GridObjectLink* GetLink(i32 i) {
    return i >= 0 && i < GetLinkCount() ? &links[static_cast<size_t>(i)] : nullptr;
  }
  i32 GetLinkCount() const { return static_cast<i32>(links.size()); }
  i32 GetVertexCount() const { return vertexCount; }
  u32 GetOverflowFrames() const { return overflowFrames; }
  i32 GetFirstLevel() const { return first; }
  i32 GetLastLevel() const { return last; }
  const Point3F& GetUp() const { return up; }

 private:
  struct LevelRecord {
    Point3F xStep, yStep, origin;  // camera space; origin of absolute cell (0, 0)
    i32 blendNear = 0, blendFar = 0;
    f32 blendInverse = 0.0f;
  };
  struct ObjectCell {
    i32 level = 0;
    Point2I cell;
    GridPoolVertex* corner = nullptr;
  };
  // The cell of the finest level whose four corners exist under the point.
  bool FindObjectCell(Point2I p, ObjectCell* out) const;
  i32 SlotOf(i32 level, i32 x, i32 y) const;
  GridPoolVertex* NewVertex();
  void ComputeNormal(GridPoolVertex* v, i32 level, i32 x, i32 y);
  void FinishVertex(GridPoolVertex* v, i32 level, i32 x, i32 y, i32 height);

  const GridDetailRanges* ranges = nullptr;
  i32 first = 0, last = 0, fileShift = 0;
  LevelRecord levels[16];
  Point3F up{0.0f, 0.0f, 1.0f};
  Point2I gridOrigin{0, 0};  // absolute cells of the first level
  i32 width = 0, rows = 0;
  f32 window[4] = {};
  i32 vertexCapacity;
  std::vector<std::unique_ptr<GridPoolVertex[]>> chunks;
  i32 vertexCount = 0;
  // Vertices point at their links, so the links never move while a frame is built.
  std::deque<GridObjectLink> links;
  i32 linkCapacity;
  std::vector<GridPoolVertex*> slots;
  std::vector<i32> usedSlots;
  u32 overflowFrames = 0;
  bool overflowed = false;
};
