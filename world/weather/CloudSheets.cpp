// A layer's sheets: one large textured square around the eye in the layer's base plane, the
// look from below (the texture) or from above (the mask).
#include <algorithm>
#include <cmath>

#include "engine3d/RKCamera.h"
#include "graphics/GFXPolygon.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/Sky.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kCloudDistance = 3;
// A sheet closer than this to the eye is seen edge on and left out.
constexpr float kEdgeOn = 20.0f;

struct SheetVertex {
  Point3F p;
  float u = 0, v = 0;
};

int ClipNear(const SheetVertex* in, int n, float nearDistance, SheetVertex* out) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const SheetVertex& a = in[i];
    const SheetVertex& b = in[(i + 1) % n];
    const bool aIn = a.p.y > nearDistance, bIn = b.p.y > nearDistance;
    if (aIn) out[count++] = a;
    if (aIn == bIn) continue;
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

float CloudLayer::SheetRadius() { return Sky::Setting(kCloudDistance) / 100.0f * 1000000.0f; }

bool CloudLayer::DrawSheet(const Point3F& eye, float heading) {
  RKCamera* camera = GetCurrentCamera();
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  const bool below = eye.z < base;
  GFXBitmap* bitmap = below ? texture : mask;
  const float radius = SheetRadius();
  if (!camera || !surface || !bitmap || radius <= 0 || std::fabs(eye.z - base) < kEdgeOn)
    return false;
  // From above the corners run the other way round, so the face turns toward the eye.
  const float a = heading + kPi / 4, turn = below ? kPi / 2 : -kPi / 2;
  SheetVertex in[4], out[8];
  for (int i = 0; i < 4; ++i) {
    const Point3F world(eye.x + radius * std::cos(a + i * turn),
                        eye.y + radius * std::sin(a + i * turn), base);
    camera->TransformToCamera(world, in[i].p);
    in[i].u = world.x / tileSize;
    in[i].v = world.y / tileSize;
  }
  const int n = ClipNear(in, 4, std::max(camera->GetNearDistance(), 1.0f), out);
  if (n < 3) return false;
  GFXPolyVertex vertices[8];
  GFXPolyVertex* vertexList[8];
  GFXPolyTexCoord tex[8];
  GFXPolyTexCoord* texList[8];
  for (int i = 0; i < n; ++i) {
    RKProjectedPoint p;
    camera->ProjectPoint(out[i].p, &p);
    vertices[i] = GFXPolyVertex(p.x, p.y, 0, p.invDepth);
    vertexList[i] = &vertices[i];
    tex[i].u = out[i].u;
    tex[i].v = out[i].v;
    texList[i] = &tex[i];
  }
  GFXPolygon polygon;
  polygon.vertices = vertexList;
  polygon.texCoords = texList;
  polygon.vertexCount = n;
  polygon.texture = bitmap;
  const i32 bits = PolygonTarget::GetSubpixelBits(target);
  polygon.flags = PolyTextured | PolyPerspective | PolyTransparent | PolyHardware2000 |
                  (bits ? PolySubpixel : 0u);
  polygon.subpixelBits = bits;
  DrawPolygonOnSurface(surface, &polygon);
  return true;
}

void CloudLayer::DrawFromBelow(const Point3F& eye, float heading) {
  if (eye.z >= base) return;
  DrawAboveList();
  DrawInsideList();
  DrawSheet(eye, heading);
}

void CloudLayer::DrawFromAbove(const Point3F& eye, float heading) {
  if (eye.z <= top) return;
  DrawSheet(eye, heading);
  DrawInsideList();
  DrawAboveList();
}

void CloudLayer::DrawInside(const Point3F& eye, float heading) {
  if (eye.z < base || eye.z > top) return;
  DrawAboveList();
  DrawSheet(eye, heading);
  DrawInsideList();
}
