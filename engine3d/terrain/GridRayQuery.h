// Two small services for the scenery: whether a straight segment meets the terrain of one
// grid file and where (with the surface normal there), and a vertex array that projects an
// outline through the current camera and clips polygons of it against the near plane.
#pragma once

#include <vector>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridFile.h"
#include "foundation/Point.h"

class GridRayQuery {
 public:
  explicit GridRayQuery(GridFile* file) : grid(file) {}

  // level -1 asks for the finest level with the end-point checks; the hit point and the
  // (unnormalised) normal are valid after a true answer.
  bool Intersect(const Point3F& start, const Point3F& end, i32 level);
  const Point3F& GetHitPoint() const { return hit; }
  const Point3F& GetHitNormal() const { return normal; }

 private:
  enum Edge { kEdgeLeft = 0, kEdgeRight = 1, kEdgeTop = 2, kEdgeBottom = 3 };

  bool Walk();
  bool FetchSquare(f64 x, f64 y);
  bool TestEdge(const Point3F& point, Edge edge);
  bool IntersectSquare();
  bool EndPointCheck();

  GridFile* grid;
  i32 level = 0;
  i32 shift = 0;
  Point3F start;
  Point3F end;
  Point2I cell;
  Point2I endCell;
  GridSquareRef ref;
  bool found = false;
  GridSquare square;
  Point3F hit;
  Point3F normal{0.0f, 0.0f, 1.0f};
};

// Six words per vertex: a copied word, four interpolated ones (shade, red, green, blue) and
// one more copied word.
struct NearPlaneColour {
  i32 words[6] = {0, 0, 0, 0, 0, 0};
};

class NearPlaneClipper {
 public:
  explicit NearPlaneClipper(u32 capacity);

  // The outline: count world points with optional texture coordinates (two floats each) and
  // colour records; the arrays stay the caller's. The vertex array grows to hold the points
  // and the two crossings a convex polygon of them can make.
  void SetInput(i32 count, const Point3F* points, const f32* texCoords,
                const NearPlaneColour* colours);
  // True when at least one point lies in front of the near plane.
  bool ClassifyVertices();
  // Emits the clipped polygon of the indexed vertices (all of them in order when indices is
  // null); returns the vertex count written to the lists.
  i32 Clip(i32 count, const i32* indices, RKProjectedPoint** points, f32** texCoords,
           NearPlaneColour* colours);
  bool AnyBehind() const { return behind != 0; }

 private:
  struct Vertex {
    Point3F camera;
    RKProjectedPoint projected{0, 0, 0, 0.0f};
    f32 texture[2] = {0.0f, 0.0f};
    u32 behind = 0;
    NearPlaneColour colour;
  };

  i32 AddCrossing(const Vertex& a, const Vertex& b);

  std::vector<Vertex> vertices;
  i32 outputCount = 0;
  u8 behind = 0;
  i32 inputCount = 0;
  const Point3F* input = nullptr;
  const f32* texCoords = nullptr;
  const NearPlaneColour* colours = nullptr;
  i32 nextFree = 0;
};
