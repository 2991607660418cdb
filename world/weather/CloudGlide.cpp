// A layer on the Glide surface: its sheets at a quarter, half and three quarters of its
// thickness, textured with the coverage's alpha and drawn translucent over the scene, faded in
// as the eye nears them.
#include <algorithm>
#include <cmath>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridClip.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/CloudLayer.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEdgeOn = 20.0f;
// Nearer than this the texture's 1/w is held, so the sheet's texels stay finite overhead.
constexpr float kNearestInvDepth = 0.028125f;
constexpr float kTextureInvDepthScale = 32.0f;
constexpr int kModulatedMode = 11;  // texture times the constant colour, texture alpha
constexpr u32 kWhite = 0xFFFFFF;
constexpr u32 kWrapHint = 2;
// The sheets fade in within this height of the band; thinner layers get one sheet.
constexpr float kFadeReach = 1500.0f;
constexpr float kThinLayer = 50.0f;
constexpr float kThickLayer = 5000.0f;
constexpr float kFullAlpha = 255.0f;
// Beyond these the clipped sheet reaches no further; the margin keeps the cut edges just off
// the view.
constexpr float kClipFar = 100000000.0f;
constexpr float kClipMargin = 8.0f;

// The quad cut to the view's frustum, so its projected corners stay within the board's
// coordinate range however far the sheet reaches: the number of points left in out.
int ClipToView(const Point3F& eye, const Point3F* quad, Point3F* out) {
  auto* camera = dynamic_cast<RKPerspectiveCamera*>(GetCurrentCamera());
  if (!camera) {
    std::copy_n(quad, 4, out);
    return 4;
  }
  const FrustumPointClipper clipper(*camera, eye, kClipFar, kClipMargin);
  Point3F corners[4];
  std::copy_n(quad, 4, corners);
  PointList clipped{0, out};
  clipper.ClipPolygon(PointList{4, corners}, &clipped);
  return clipped.count;
}
}  // namespace

FXSurface* CloudGlideTarget() {
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  return surface && surface->GetKind() == GFXSurface::KindGlide ? FXSurface::From(surface)
                                                                : nullptr;
}

bool CloudLayer::DrawSheetHardware(const Point3F& eye, float heading, float alpha, SheetMode mode) {
  FXSurface* glide = CloudGlideTarget();
  if (!glide) return false;
  const float thickness = top - base;
  float z = base + thickness / 2;
  GFXBitmap* bitmap = eye.z > z ? mask : texture;
  if (mode == SheetMode::Upper) z = top - thickness / 4, bitmap = mask;
  if (mode == SheetMode::Lower) z = base + thickness / 4, bitmap = texture;
  const float radius = SheetRadius();
  if (!bitmap || radius <= 0 || std::fabs(eye.z - z) < kEdgeOn) return false;
  const bool below = eye.z < z;
  const float a = heading + kPi / 4, turn = below ? kPi / 2 : -kPi / 2;
  Point3F corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = Point3F(eye.x + radius * std::cos(a + i * turn),
                         eye.y + radius * std::sin(a + i * turn), z);
  Point3F world[kCloudMaxPoints];
  const int count = ClipToView(eye, corners, world);
  float u[kCloudMaxPoints], v[kCloudMaxPoints];
  for (int i = 0; i < count; ++i) {
    u[i] = world[i].x / tileSize;
    v[i] = world[i].y / tileSize;
  }
  CloudScreenPoint points[kCloudMaxPoints];
  const int n = ProjectWorldPolygon(world, u, v, count, points);
  if (n < 3) return false;
  const float toPixels =
      1.0f / static_cast<float>(1 << PolygonTarget::GetSubpixelBits(GetPolygonTarget()));
  GlideVertex vertices[kCloudMaxPoints];
  for (int i = 0; i < n; ++i) {
    GlideVertex& gv = vertices[i];
    const float w1 = std::min(points[i].invDepth, kNearestInvDepth);
    gv.x = static_cast<float>(points[i].x) * toPixels;
    gv.y = static_cast<float>(points[i].y) * toPixels;
    gv.oow = gv.ooz = w1 * gGlideWScale;
    gv.a = alpha;
    gv.r = gv.g = gv.b = kFullAlpha;
    gv.tmu[0].oow = kTextureInvDepthScale * w1;
    gv.tmu[0].sow = points[i].u * 256.0f * gv.tmu[0].oow;
    gv.tmu[0].tow = points[i].v * 256.0f * gv.tmu[0].oow;
  }
  if (!glide->SetTexture(bitmap)) return false;
  glide->SetChromakeyEnable(false);
  glide->SetCombineMode(kModulatedMode);
  glide->SetConstantColor(kWhite);
  glide->SetTextureClamp(false);
  const u32 hints = glide->GetHints();
  glide->SetHints(kWrapHint);
  const bool depthWrites = glide->SetDepthMask(false);
  for (int i = 0; i + 2 < n; ++i)
    gGlideApi.grDrawTriangle(&vertices[0], &vertices[i + 1], &vertices[i + 2]);
  glide->SetDepthMask(depthWrites);
  glide->SetHints(hints);
  glide->SetTextureClamp(true);
  return true;
}

void CloudLayer::DrawSheetsHardware(const Point3F& eye, float heading, float upperAlpha,
                                    float lowerAlpha, bool upper, bool lower) {
  if (top - base > kThickLayer) {
    if (upper && upperAlpha > 0) DrawSheetHardware(eye, heading, upperAlpha, SheetMode::Upper);
    if (lower && lowerAlpha > 0) DrawSheetHardware(eye, heading, lowerAlpha, SheetMode::Lower);
  } else {
    DrawSheetHardware(eye, heading, kFullAlpha, SheetMode::Middle);
  }
}

void CloudLayer::DrawFromBelowHardware(const Point3F& eye, float heading) {
  DrawAboveList();
  const float thickness = top - base;
  if (eye.z > base - kFadeReach && thickness > kThinLayer) {
    const float a = static_cast<float>(FadeAlpha(base, eye.z, kFadeReach));
    DrawSheetsHardware(eye, heading, a, kFullAlpha, true, true);
  } else {
    DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, false, true);
  }
  DrawInsideList();
}

void CloudLayer::DrawFromAboveHardware(const Point3F& eye, float heading) {
  const float thickness = top - base;
  if (eye.z < top + kFadeReach && thickness > kThinLayer) {
    const float a = static_cast<float>(FadeAlpha(top, eye.z, kFadeReach));
    DrawSheetsHardware(eye, heading, kFullAlpha, a, true, true);
  } else {
    DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, true, false);
  }
  DrawInsideList();
  DrawAboveList();
}

void CloudLayer::DrawInsideHardware(const Point3F& eye, float heading) {
  DrawAboveList();
  DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, true, true);
  DrawInsideList();
}
