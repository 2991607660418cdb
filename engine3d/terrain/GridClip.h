// Clipping in world orientation: planes with side, crossing and split operations, the
// frustum clippers of polygons with optional colour, shade and texture fields and of
// position-only polygons, and the terrain's last drawing step, which clips a terrain
// polygon against the near plane and hands it to the target surface.
//
// Positions are taken relative to an origin chosen by the caller, so that large world
// coordinates keep their float precision.
#pragma once

#include "engine3d/RKCamera.h"
#include "foundation/Point.h"
#include "foundation/Types.h"
#include "graphics/GFXPolygon.h"

class RKMaterial;
class GFXBitmap;

struct Plane {
  Point3F normal{0.0f, 0.0f, 1.0f};
  f32 d = 0.0f;

  static Plane FromPointNormal(const Point3F& point, const Point3F& normal);
  f32 Distance(const Point3F& p) const {
    return normal.x * p.x + normal.y * p.y + normal.z * p.z + d;
  }
  // 1 in front, 0 on, -1 behind.
  i32 Side(const Point3F& p) const;
};

// Which optional fields of a clip vertex a clip interpolates.
constexpr u32 kClipColour = 1;
constexpr u32 kClipShade = 2;
constexpr u32 kClipTexture = 4;

struct ClipVertex {
  Point3F position;
  f32 colour[3] = {0.0f, 0.0f, 0.0f};
  f32 shade = 0.0f;
  Point2F texture;

  static ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, f32 t, u32 fieldFlags);
};

// The clippers work in arrays of this many vertices: each plane adds at most one vertex to
// a convex polygon, so inputs of up to kMaxClipInput vertices fit all six planes.
constexpr i32 kClipScratchSize = 20;
constexpr i32 kMaxClipInput = kClipScratchSize - 6;

struct ClipVertexList {
  i32 count = 0;
  ClipVertex* vertices = nullptr;
};

struct PointList {
  i32 count = 0;
  Point3F* points = nullptr;
};

bool IntersectEdge(const Plane& plane, const ClipVertex& a, const ClipVertex& b, ClipVertex* out,
                   u32 fieldFlags);
// True when both sides received a polygon; out lists must hold kClipScratchSize vertices.
bool SplitPolygon(const Plane& plane, const ClipVertexList& in, ClipVertexList* front,
                  ClipVertexList* back, u32 fieldFlags);

constexpr u32 kPlaneNear = 2;
constexpr u32 kPlaneFar = 4;
constexpr u32 kPlaneTop = 8;
constexpr u32 kPlaneBottom = 16;
constexpr u32 kPlaneLeft = 32;
constexpr u32 kPlaneRight = 64;

class FrustumClipper {
 public:
  // The camera's view window is taken as symmetric about the line of sight.
  FrustumClipper(const RKPerspectiveCamera& camera, const Point3F& origin, f32 farDistance,
                 f32 margin);

  // Inputs of more than kMaxClipInput vertices are refused (false, out empty). out holds
  // kClipScratchSize vertices.
  bool ClipPolygon(const ClipVertexList& in, ClipVertexList* out, u32 fieldFlags) const;

  f32 margin;
  f32 farDistance;
  u32 planeMask = 0xFFFFFFFFu;
  Point3F origin;
  // near, far, top, bottom, left, right
  Plane planes[6];
};

class FrustumPointClipper : public FrustumClipper {
 public:
  using FrustumClipper::FrustumClipper;

  bool ClipPolygon(const PointList& in, PointList* out) const;
  // Keeps every part of the polygon where some point of the vertical segment from
  // z - below to z + above is inside.
  bool ClipPolygonExtruded(const PointList& in, f32 below, f32 above, PointList* out) const;

 private:
  bool ClipWith(const Plane* set, const PointList& in, PointList* out) const;
};

bool IsInFrontOfFace(const Point3F& facePoint, const Point3F& eye, const Point3F& normal);

// ---- The terrain polygon hand-off ----

constexpr i32 kGridPolygonMaxVertices = 8;
constexpr u32 kGridPolygonOutcodes = 0xF;
constexpr u32 kGridPolygonInsideSides = 0x1000;

// A terrain vertex: the near-plane outcode in bit 0 of its first word, its shade record (a
// word that is only copied, the haze level of its distance, red, green, blue), its camera
// position and its projected point.
struct GridVertex {
  u32 outcode = 0;
  u32 reserved[2] = {0, 0};
  GFXPolyShade shade;
  Point3F camera;
  RKProjectedPoint projected{0, 0, 0, 0.0f};
};

struct GridPolygon {
  u32 flags = 0;
  i32 count = 0;
  RKMaterial* material = nullptr;
  GFXBitmap* texture = nullptr;
  i32 flatColour[3] = {0, 0, 0};
  GridVertex* vertices[kGridPolygonMaxVertices] = {};
  GFXPolyTexCoord* texCoords[kGridPolygonMaxVertices] = {};
  u8 hasShades = 0;
};

// Draws one terrain polygon on the current polygon target with the current camera.
void EmitClippedPolygon(const GridPolygon& polygon);
