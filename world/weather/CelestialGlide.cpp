// The sun and the moon on the full-screen Glide surface: the sun as two glare quads from the
// glare atlas, then its lens flare after the clouds; the moon as a textured quad keyed on
// the moon's chroma colour. Everywhere else they are the plain bitmaps of CelestialObject.
#include <algorithm>
#include <cmath>

#include "engine3d/RKCamera.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXPolygon.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/CelestialObject.h"

namespace {

// The 1/w of the sky's bodies: as far as the depth buffer reaches, so the sun's pixel reads
// back as empty sky (65535) until something nearer covers it.
constexpr f32 kBodyDepth = 1.526065e-05f;
// The flare lies in front of the scene but behind the panel held in the depth buffer.
constexpr f32 kFlareDepth = 0.99f;
constexpr u32 kMoonChroma = 235;
constexpr i32 kTexturedMode = 8;       // constant colour, texture alpha, blended
constexpr i32 kVertexColourMode = 13;  // vertex colour, vertex alpha, blended
constexpr u16 kEmptyDepth = 0xFFFF;

// The corners of the four images of the 256 x 256 glare atlas, in texels.
constexpr f32 kAtlas[4][4] = {
    {0, 0, 127, 127}, {127, 0, 255, 127}, {0, 129, 129, 255}, {129, 129, 255, 255}};

struct GlareElement {
  int image;
  f32 position;  // along the line from the sun (0) through the centre of the view (1)
  f32 size;      // in units of 64 pixels
  u32 colour;    // 0xRRGGBB
};

constexpr GlareElement kHalo{1, -0.05f, 6.0f, 0xFFFFF7};
constexpr GlareElement kDisc{0, 0.0f, 1.0f, 0xFFFFF5};
constexpr GlareElement kFlare[] = {
    {2, -0.15f, 0.15f, 0xFFFFFF}, {2, 0.3f, 0.8f, 0xFFE6FF},  {2, 0.5f, 0.7f, 0xECE8FF},
    {2, 0.7f, 0.3f, 0xDCEAFF},    {2, 0.9f, 0.1f, 0xFCD1BA},  {2, 1.0f, 0.04f, 0xFFFFF7},
    {2, 1.08f, 0.1f, 0xD0FFD0},   {2, 1.2f, 0.09f, 0xFCD1BA}, {2, 1.3f, 0.5f, 0xFCD1BA},
    {2, 1.5f, 0.2f, 0xDCEAFF},    {2, 1.7f, 0.7f, 0xFFFFD0},  {2, 1.8f, 1.0f, 0xFFFFD0},
    {3, 2.1f, 1.9f, 0xFFFFE8}};

FXSurface* GlideTarget() {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  return surface && surface->GetKind() == GFXSurface::KindGlide ? FXSurface::From(surface)
                                                                : nullptr;
}

// The camera's projection centre in whole pixels.
Point2I ProjectionCentre() {
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return Point2I(320, 240);
  const int shift = PolygonTarget::GetSubpixelBits(GetPolygonTarget());
  const Point2F& c = camera->GetScreenCentre();
  return Point2I(static_cast<i32>(c.x) >> shift, static_cast<i32>(c.y) >> shift);
}

GlideVertex ScreenVertex(f32 x, f32 y, f32 oow, f32 alpha, f32 s, f32 t, u32 colour) {
  GlideVertex v;
  v.x = x;
  v.y = y;
  v.oow = v.ooz = oow;
  v.a = alpha;
  v.r = static_cast<f32>((colour >> 16) & 0xFF);
  v.g = static_cast<f32>((colour >> 8) & 0xFF);
  v.b = static_cast<f32>(colour & 0xFF);
  v.tmu[0].sow = s * oow;
  v.tmu[0].tow = t * oow;
  v.tmu[0].oow = oow;
  return v;
}

// An upright screen rectangle with its texture corners, cut to the clip rectangle (inclusive
// pixels) with the texture coordinates cut in the same proportion. False when nothing is left.
struct ScreenQuad {
  f32 left, top, right, bottom;
  f32 s0, t0, s1, t1;
};

bool ClipQuad(ScreenQuad& q, const RectI& clip) {
  const f32 cl = static_cast<f32>(clip.Left()), ct = static_cast<f32>(clip.Top());
  const f32 cr = static_cast<f32>(clip.Right() + 1), cb = static_cast<f32>(clip.Bottom() + 1);
  if (q.right <= cl || q.left >= cr || q.bottom <= ct || q.top >= cb) return false;
  const f32 w = q.right - q.left, h = q.bottom - q.top;
  if (!(w > 0) || !(h > 0)) return false;
  const f32 ds = (q.s1 - q.s0) / w, dt = (q.t1 - q.t0) / h;
  if (q.left < cl) q.s0 += (cl - q.left) * ds, q.left = cl;
  if (q.right > cr) q.s1 -= (q.right - cr) * ds, q.right = cr;
  if (q.top < ct) q.t0 += (ct - q.top) * dt, q.top = ct;
  if (q.bottom > cb) q.t1 -= (q.bottom - cb) * dt, q.bottom = cb;
  return true;
}

void DrawScreenQuad(const ScreenQuad& q, f32 oow, f32 alpha, u32 colour) {
  const GlideVertex v[4] = {ScreenVertex(q.left, q.top, oow, alpha, q.s0, q.t0, colour),
                            ScreenVertex(q.right, q.top, oow, alpha, q.s1, q.t0, colour),
                            ScreenVertex(q.right, q.bottom, oow, alpha, q.s1, q.t1, colour),
                            ScreenVertex(q.left, q.bottom, oow, alpha, q.s0, q.t1, colour)};
  gGlideApi.grDrawTriangle(&v[0], &v[1], &v[2]);
  gGlideApi.grDrawTriangle(&v[0], &v[2], &v[3]);
}

// One element of the glare atlas, placed on the line from the sun through the view's centre.
void DrawGlareQuad(FXSurface& glide, const Point2I& sun, const GlareElement& element, f32 oow) {
  const Point2I c = ProjectionCentre();
  const i32 px = sun.x + static_cast<i32>(static_cast<f32>(c.x - sun.x) * element.position);
  const i32 py = sun.y + static_cast<i32>(static_cast<f32>(c.y - sun.y) * element.position);
  const i32 side = static_cast<i32>(64.0f * element.size);
  const i32 left = px - side / 2, top = py - side / 2;
  const RectI& clip = *glide.GetClipRectPtr();
  if (left > clip.Right() || left + side < clip.Left() || top > clip.Bottom() ||
      top + side < clip.Top())
    return;
  const f32* corners = kAtlas[element.image];
  ScreenQuad q{static_cast<f32>(left),
               static_cast<f32>(top),
               static_cast<f32>(left + side),
               static_cast<f32>(top + side),
               corners[0],
               corners[1],
               corners[2],
               corners[3]};
  if (!ClipQuad(q, clip)) return;
  glide.SetConstantColor(element.colour);
  DrawScreenQuad(q, oow, 2.0f, element.colour);
}

}  // namespace

void Sun::Draw() {
  FXSurface* glide = GlideTarget();
  if (!glide || !glareTexture) {
    CelestialObject::Draw();
    return;
  }
  int x = 0, y = 0;
  if (!PlaceOnScreen(&x, &y)) return;
  if (!glide->SetTexture(glareTexture.get())) return;
  glide->SetChromakeyEnable(false);
  glide->SetCombineMode(kTexturedMode);
  const Point2I at(x, y);
  DrawGlareQuad(*glide, at, kHalo, kBodyDepth);
  DrawGlareQuad(*glide, at, kDisc, kBodyDepth);
  u16 pixel = 0;
  const RectI& clip = *glide->GetClipRectPtr();
  if (clip.Contains(at) && glide->ReadRegion(x, y, 1, 1, 2, &pixel)) sunPixel = pixel;
}

void Sun::DrawGlare(FXSurface* glide) {
  if (!glide || !glareTexture || screenX == -1000) return;
  const Point2I sun(screenX, screenY);
  if (!glide->GetClipRectPtr()->Contains(sun)) return;
  u16 depth = 0, colour = 0;
  if (glide->ReadDepthRegion(sun.x, sun.y, 1, 1, 2, &depth) && depth < kEmptyDepth) return;
  if (glide->ReadRegion(sun.x, sun.y, 1, 1, 2, &colour) && colour != sunPixel) return;
  if (!glide->SetTexture(glareTexture.get())) return;
  // The flare lies over the picture but leaves the depths to what lies in it.
  const bool depthWrites = glide->SetDepthMask(false);
  glide->SetChromakeyEnable(false);
  glide->SetCombineMode(kTexturedMode);
  for (const GlareElement& element : kFlare) DrawGlareQuad(*glide, sun, element, kFlareDepth);
  // A wash over the whole view, strongest with the sun at the view's centre.
  const Point2I c = ProjectionCentre();
  const f32 fromCentre = std::hypot(static_cast<f32>(c.x - sun.x), static_cast<f32>(c.y - sun.y));
  const f32 reach = std::hypot(static_cast<f32>(c.x), static_cast<f32>(c.y));
  const f32 wash = reach > 0 ? std::max(0.0f, 75.0f - 75.0f * fromCentre / reach) : 75.0f;
  glide->SetCombineMode(kVertexColourMode);
  const ScreenQuad screen{0, 0, 639, 479, 0, 0, 0, 0};
  DrawScreenQuad(screen, kFlareDepth, wash, 0xFFFFC8);
  glide->SetDepthMask(depthWrites);
}

void Moon::Draw() {
  FXSurface* glide = GlideTarget();
  if (!glide || !bitmap) {
    CelestialObject::Draw();
    return;
  }
  int x = 0, y = 0;
  if (!PlaceOnScreen(&x, &y)) return;
  const i32 w = bitmap->GetWidth(), h = std::abs(bitmap->GetHeight());
  const i32 left = x - w / 2, top = y - h / 2;
  const RectI& clip = *glide->GetClipRectPtr();
  if (left > clip.Right() || left + w <= clip.Left() || top > clip.Bottom() ||
      top + h <= clip.Top())
    return;
  // The polygon entry scales every 1/w by the surface's scale; the moon's is fixed.
  const f32 w1 = kBodyDepth / (gGlideWScale > 0 ? gGlideWScale : 1.0f);
  GFXPolyVertex corners[4] = {GFXPolyVertex(left, top, 0, w1), GFXPolyVertex(left + w, top, 0, w1),
                              GFXPolyVertex(left + w, top + h, 0, w1),
                              GFXPolyVertex(left, top + h, 0, w1)};
  GFXPolyTexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GFXPolyVertex* vertices[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
  GFXPolyTexCoord* texCoords[4] = {&uv[0], &uv[1], &uv[2], &uv[3]};
  GFXPolygon polygon;
  polygon.vertices = vertices;
  polygon.texCoords = texCoords;
  polygon.vertexCount = 4;
  polygon.flags = PolyTextured | PolyTransparent;
  polygon.texture = bitmap.get();
  GFXPalette* palette = glide->GetPaletteObject();
  const GFXPaletteEntry key = palette ? palette->entries[kMoonChroma] : GFXPaletteEntry{};
  const u32 kept = glide->SetChromakey((u32{key.red} << 16) | (u32{key.green} << 8) | key.blue);
  DrawPolygonOnSurface(glide, &polygon);
  glide->SetChromakey(kept);
}
