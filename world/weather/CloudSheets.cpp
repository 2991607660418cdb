// A layer's sheets: one large textured square around the eye in the layer's base plane, the
// look from below (the texture) or from above (the mask).
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "foundation/Matrix.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXPolygon.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/Sky.h"

namespace {
constexpr float kPi = 3.14159265f;
// The index handed to Sky::Setting by SheetRadius; the value it returns sets how far the sheet
// reaches.
constexpr int kCloudDistance = 3;
// A sheet closer than this to the eye is seen edge on and left out.
constexpr float kEdgeOn = 20.0f;
// Near cloud columns are drawn within this height of the layer.
constexpr float kCellRange = 2000.0f;

struct SheetVertex {
  Point3F p;
  float u = 0, v = 0;
};

// Walks the edges of a convex polygon and keeps what lies beyond the near plane; y is the depth in
// camera space. A convex polygon cut by one plane gains at most one vertex, so out needs room for
// n + 1. A vertex exactly on the plane counts as outside.
int ClipNear(const SheetVertex* in, int n, float nearDistance, SheetVertex* out) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const SheetVertex& a = in[i];
    const SheetVertex& b = in[(i + 1) % n];
    const bool aIn = a.p.y > nearDistance, bIn = b.p.y > nearDistance;
    if (aIn) out[count++] = a;
    if (aIn == bIn) continue;
    // One end is inside and the other is not, so the divisor can't be zero. With the plane at 1, a
    // at 5 and b at -3, t is -4 / -8 = 0.5.
    const float t = (nearDistance - a.p.y) / (b.p.y - a.p.y);
    SheetVertex& o = out[count++];
    o.p = Point3F(a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t,
                  a.p.z + (b.p.z - a.p.z) * t);
    o.u = a.u + (b.u - a.u) * t;
    o.v = a.v + (b.v - a.v) * t;
  }
  return count;
}

}  // namespace

// Moves the points into camera space, clips them and projects what is left. The result may hold
// one point more than came in, so callers must use the returned count and give out room for
// kCloudMaxPoints. It is 0 without a camera, for an unfit count or when nothing is left in front.
int ProjectWorldPolygon(const Point3F* world, const float* u, const float* v, int count,
                        CloudScreenPoint* out) {
  RKCamera* camera = GetCurrentCamera();
  // The spare place is for the vertex that the clipping can add.
  if (!camera || count < 3 || count > kCloudMaxPoints - 1) return 0;
  SheetVertex in[kCloudMaxPoints], clipped[kCloudMaxPoints];
  for (int i = 0; i < count; ++i) {
    camera->TransformToCamera(world[i], in[i].p);
    in[i].u = u ? u[i] : 0;
    in[i].v = v ? v[i] : 0;
  }
  // The floor of 1 keeps the depth of each projected point well away from zero, whatever near
  // distance the camera has.
  const int n = ClipNear(in, count, std::max(camera->GetNearDistance(), 1.0f), clipped);
  if (n < 3) return 0;
  for (int i = 0; i < n; ++i) {
    RKProjectedPoint p;
    camera->ProjectPoint(clipped[i].p, &p);
    out[i] = CloudScreenPoint{p.x, p.y, p.invDepth, clipped[i].u, clipped[i].v};
  }
  return n;
}

// The common way to the surface for sheets and cell faces. With a bitmap the polygon is textured
// through u and v; with none it is filled with the plain colour, and u and v may be null. False
// means that nothing was handed to the surface.
bool DrawWorldQuad(const Point3F* world, const float* u, const float* v, GFXBitmap* bitmap,
                   u32 colour, int count) {
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  if (!surface) return false;
  CloudScreenPoint points[kCloudMaxPoints];
  const int n = ProjectWorldPolygon(world, u, v, count, points);
  if (n < 3) return false;
  GFXPolyVertex vertices[kCloudMaxPoints];
  GFXPolyVertex* vertexList[kCloudMaxPoints];
  GFXPolyTexCoord tex[kCloudMaxPoints];
  GFXPolyTexCoord* texList[kCloudMaxPoints];
  for (int i = 0; i < n; ++i) {
    vertices[i] = GFXPolyVertex(points[i].x, points[i].y, 0, points[i].invDepth);
    vertexList[i] = &vertices[i];
    tex[i].u = points[i].u;
    tex[i].v = points[i].v;
    texList[i] = &tex[i];
  }
  // The polygon only points at the arrays above, which live on this function's stack, so it must
  // be drawn before returning.
  GFXPolygon polygon;
  polygon.vertices = vertexList;
  polygon.vertexCount = n;
  const i32 bits = PolygonTarget::GetSubpixelBits(target);
  polygon.subpixelBits = bits;
  polygon.flags = PolyHardware2000 | (bits ? PolySubpixel : 0u);
  if (bitmap) {
    polygon.texCoords = texList;
    polygon.texture = bitmap;
    polygon.flags |= PolyTextured | PolyPerspective | PolyTransparent;
  }
  DrawPolygonOnSurface(surface, &polygon, colour);
  return true;
}

// A setting of 50 gives 500,000, a setting of 0 gives no sheet at all, since DrawSheet refuses a
// radius of 0.
float CloudLayer::SheetRadius() { return Sky::Setting(kCloudDistance) / 100.0f * 1000000.0f; }

// The radius runs from the eye to the corners, so the nearest edges are only about 0.71 of it
// away. Returns false when the needed bitmap is missing, the radius is not positive or the eye is
// too close to the base plane.
bool CloudLayer::DrawSheet(const Point3F& eye, float heading) {
  const bool below = eye.z < base;
  GFXBitmap* bitmap = below ? texture : mask;
  const float radius = SheetRadius();
  if (!bitmap || radius <= 0 || std::fabs(eye.z - base) < kEdgeOn) return false;
  // From above the corners run the other way round, so the face turns toward the eye.
  const float a = heading + kPi / 4, turn = below ? kPi / 2 : -kPi / 2;
  Point3F world[4];
  float u[4], v[4];
  for (int i = 0; i < 4; ++i) {
    world[i] = Point3F(eye.x + radius * std::cos(a + i * turn),
                       eye.y + radius * std::sin(a + i * turn), base);
    // Taken from the world position and not from the corner number, so the pattern stays fixed
    // over the ground while the square travels with the eye.
    u[i] = world[i].x / tileSize;
    v[i] = world[i].y / tileSize;
  }
  return DrawWorldQuad(world, u, v, bitmap, 0);
}

namespace {
// Cell offsets of one half of a row or column, far to near, as the columns are visited.
constexpr int kNear = 20;
constexpr i32 kFullLevel = 0x10000;

Matrix3F CloudIdentity() {
  Matrix3F m;
  m.Identity();
  return m;
}
const Matrix3F gCloudIdentityTransform = CloudIdentity();
// One brightness for each face direction in 16.16 fixed point, 0x10000 being full; filled by
// PrepareCloudLights.
i32 gCloudLightColours[kCloudFaces] = {kFullLevel, kFullLevel, kFullLevel, kFullLevel, kFullLevel};
bool gCloudLightsPrepared = false;

// Turns a palette index into the index of its shaded colour. The light level scales the palette's
// highest shade: half light, 0x8000, with a highest shade of 64 gives level 32. The product is
// taken in 64 bits so that it can't overflow before the shift. Without a palette the colour passes
// unshaded.
u32 Shaded(GFXSurface* surface, int colour, int face) {
  const GFXPalette* palette = surface ? surface->GetPaletteObject() : nullptr;
  if (!palette) return static_cast<u32>(colour);
  const u32 level = static_cast<u32>(
      (static_cast<u64>(palette->GetMaxShade()) * static_cast<u32>(CloudLightLevel(face))) >> 16);
  return palette->LookupShadeHaze(static_cast<u32>(colour), level, 0);
}

// A wall along x faces +y while it lies at or south of the eye's row, else -y; one along y
// faces +x at or west of the eye's column, else -x: the side the eye sees.
int WallFace(float x0, float y0, float x1) {
  if (x0 != x1) return y0 < 1 ? kCloudFacePlusY : kCloudFaceMinusY;
  return x0 < 1 ? kCloudFacePlusX : kCloudFaceMinusX;
}
}  // namespace

// Must be called when the light has changed; until then PrepareCloudLights keeps the levels it
// found first.
void ResetCloudLights() { gCloudLightsPrepared = false; }

// Lights the five face directions once and lets all cells share the result, since cloud faces only
// ever point along the axes. The identity transform is set first because the normals below are
// given in world axes.
void PrepareCloudLights() {
  if (gCloudLightsPrepared) return;
  gCloudLightsPrepared = true;
  if (RKCamera* camera = GetCurrentCamera()) camera->SetObjectTransform(gCloudIdentityTransform);
  RKLightSet* lights = GetCurrentLightSet();
  if (!lights) {
    std::fill(std::begin(gCloudLightColours), std::end(gCloudLightColours), kFullLevel);
    return;
  }
  // The order must agree with the kCloudFace numbers, because the same index later picks the
  // level.
  static const Point3F kNormals[kCloudFaces] = {
      Point3F(1, 0, 0), Point3F(-1, 0, 0), Point3F(0, 1, 0), Point3F(0, -1, 0), Point3F(0, 0, 1)};
  const Point3F origin(0, 0, 0);
  lights->PrepareLights(origin, 0);
  for (int face = 0; face < kCloudFaces; ++face) {
    i32 rgb[3];
    lights->ShadeVertex(RKObjectVertex{origin, kNormals[face]}, rgb);
    // The shade tables are indexed by brightness: green weighs as much as red and blue.
    gCloudLightColours[face] = std::clamp(rgb[1] / 2 + rgb[0] / 4 + rgb[2] / 4, 0, kFullLevel);
  }
}

i32 CloudLightLevel(int face) {
  return face >= 0 && face < kCloudFaces ? gCloudLightColours[face] : kFullLevel;
}

// Visits offsets -20 to -1 and then 18 down to 0 on both axes, 39 by 39 cells, so that nearer
// cells come later and paint over farther ones.
void CloudLayer::VisitNearCells(const std::function<void(int dx, int dy)>& visit) {
  // Each quadrant far to near; the offsets 19 stay out, as they always have.
  auto run = [&](int dx) {
    for (int dy = -kNear; dy <= -1; ++dy) visit(dx, dy);
    for (int dy = kNear - 2; dy >= 0; --dy) visit(dx, dy);
  };
  for (int dx = -kNear; dx <= -1; ++dx) run(dx);
  for (int dx = kNear - 2; dx >= 0; --dx) run(dx);
}

void CloudLayer::DrawCells(const Point3F& eye) {
  if (!mask) return;
  GFXSurface* surface =
      GetPolygonTarget() ? PolygonTarget::GetSurface(GetPolygonTarget()) : nullptr;
  // The corner of the eye's own cell: with cells of 100 and the eye at 1250, px is 1200 and ex is
  // 12.
  const float px = eye.x - std::fmod(eye.x, cellSize), py = eye.y - std::fmod(eye.y, cellSize);
  const int ex = static_cast<int>(px / cellSize), ey = static_cast<int>(py / cellSize);
  auto corner = [&](float x, float y, float z) {
    return Point3F(px + cellSize * x, py + cellSize * y, z);
  };
  auto wall = [&](float x0, float y0, float x1, float y1, int colour, float h, float h2) {
    const Point3F quad[4] = {corner(x0, y0, h), corner(x1, y1, h), corner(x1, y1, h2),
                             corner(x0, y0, h2)};
    DrawWorldQuad(quad, nullptr, nullptr, nullptr, Shaded(surface, colour, WallFace(x0, y0, x1)));
  };
  VisitNearCells([&](int dx, int dy) {
    // The mask repeats endlessly over the world. The bit mask wraps negative numbers too, but only
    // while kSide is a power of two: with a side of 256, cell -2 becomes 254.
    const int t = ((ex + dx) & (kSide - 1)) + kSide * ((ey + dy) & (kSide - 1));
    const int c = MaskAt(t);
    if (c == 0) return;
    const float h = SurfaceHeightAt(t);
    const u8 e = edges[t];
    // Of each pair of opposite walls only the one turned toward the eye is drawn: a cell south of
    // the eye shows its north wall. The edge bit says whether that wall exists, and it spans the
    // heights of this cell and its neighbour.
    if (dy < 0 && (e & 8)) wall(dx, dy + 1, dx + 1, dy + 1, c, h, SurfaceHeightAtOffset(t, 0, 1));
    if (dy >= 0 && (e & 4)) wall(dx, dy, dx + 1, dy, c, h, SurfaceHeightAtOffset(t, 0, -1));
    if (dx < 0 && (e & 2)) wall(dx + 1, dy, dx + 1, dy + 1, c, h, SurfaceHeightAtOffset(t, 1, 0));
    if (dx >= 0 && (e & 1)) wall(dx, dy, dx, dy + 1, c, h, SurfaceHeightAtOffset(t, -1, 0));
    // A top is visible only from higher up.
    if (eye.z > h) {
      const Point3F quad[4] = {corner(dx, dy, h), corner(dx, dy + 1, h), corner(dx + 1, dy + 1, h),
                               corner(dx + 1, dy, h)};
      DrawWorldQuad(quad, nullptr, nullptr, nullptr, Shaded(surface, c, kCloudFaceTop));
    }
  });
}

// This method, DrawInside and DrawFromAbove each test the eye's height, and their ranges don't
// overlap: below base, base to top inclusive, above top. Here the farthest things come first and
// the sheet last, because the base is what lies nearest to an eye below.
void CloudLayer::DrawFromBelow(const Point3F& eye, float heading) {
  if (eye.z >= base) return;
  PrepareCloudLights();
  if (CloudGlideTarget()) return DrawFromBelowHardware(eye, heading);
  DrawAboveList();
  // With a base at 5000 the cells appear once the eye is above 3000.
  if (eye.z > base - kCellRange) DrawCells(eye);
  DrawInsideList();
  DrawSheet(eye, heading);
}

void CloudLayer::DrawFromAbove(const Point3F& eye, float heading) {
  if (eye.z <= top) return;
  PrepareCloudLights();
  if (CloudGlideTarget()) return DrawFromAboveHardware(eye, heading);
  // The order of DrawFromBelow reversed: seen from above, the base is the farthest part and the
  // items over the layer are the nearest.
  DrawSheet(eye, heading);
  if (eye.z < top + kCellRange) DrawCells(eye);
  DrawInsideList();
  DrawAboveList();
}

void CloudLayer::DrawInside(const Point3F& eye, float heading) {
  if (eye.z < base || eye.z > top) return;
  PrepareCloudLights();
  if (CloudGlideTarget()) return DrawInsideHardware(eye, heading);
  DrawAboveList();
  DrawSheet(eye, heading);
  DrawCells(eye);
  DrawInsideList();
}
