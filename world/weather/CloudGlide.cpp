// A layer on the Glide surface: its sheets at a quarter, half and three quarters of its
// thickness, textured with the coverage's alpha and drawn translucent over the scene, faded in
// as the eye nears them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine3d/RKCamera.h"
#include "engine3d/terrain/GridClip.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/Sky.h"
#include "world/weather/WeatherSubsystem.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEdgeOn = 20.0f;
// Nearer than this the texture's 1/w is held, so the sheet's texels stay finite overhead.
constexpr float kNearestInvDepth = 0.028125f;
// Scales 1/w and the coordinates multiplied by it alike, so it cancels out; with 1/w held at
// 0.028125 the texture's 1/w stays at 0.9 or less.
constexpr float kTextureInvDepthScale = 32.0f;
constexpr int kModulatedMode = 11;  // texture times the constant colour, texture alpha
constexpr u32 kWhite = 0xFFFFFF;
constexpr u32 kWrapHint = 2;
// The sheets fade in within this height of the band; thinner layers get one sheet.
constexpr float kFadeReach = 1500.0f;
constexpr float kThinLayer = 50.0f;
constexpr float kThickLayer = 5000.0f;
constexpr float kFullAlpha = 255.0f;
constexpr int kSpriteRange = 70;
constexpr u8 kSpriteKey = 251;
constexpr float kSpriteWidth = 1250.0f, kWideSpriteWidth = 1500.0f;
constexpr float kSpriteHeightMargin = 100.0f;

// Shared by every layer: the sprites of the draw under way.
std::vector<CloudLayer::Sprite> gCloudSprites;

// One fan of Glide vertices through the current texture in mode 11, modulated by colour.
void DrawGlideFan(FXSurface& glide, GFXBitmap* bitmap, const CloudScreenPoint* points, int n,
                  float alpha, float sScale, float tScale, u32 colour) {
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
    gv.r = gv.g = gv.b = 255.0f;
    gv.tmu[0].oow = kTextureInvDepthScale * w1;
    // The hardware interpolates s/w and 1/w and divides them at each pixel, which gives the
    // perspective: u = 0.5, sScale = 256 and w1 = 0.01 give 40.96 over 0.32, texel 128.
    gv.tmu[0].sow = points[i].u * sScale * gv.tmu[0].oow;
    gv.tmu[0].tow = points[i].v * tScale * gv.tmu[0].oow;
  }
  if (!glide.SetTexture(bitmap)) return;
  glide.SetChromakeyEnable(false);
  glide.SetCombineMode(kModulatedMode);
  glide.SetConstantColor(colour);
  // A fan around the first vertex, so the polygon must be convex; n points give n - 2 triangles,
  // none below 3.
  for (int i = 0; i + 2 < n; ++i)
    gGlideApi.grDrawTriangle(&vertices[0], &vertices[i + 1], &vertices[i + 2]);
}
// Beyond these the clipped sheet reaches no further; the margin keeps the cut edges just off
// the view.
constexpr float kClipFar = 100000000.0f;
constexpr float kClipMargin = 8.0f;

}  // namespace

// Returns the number of points written to out, which clipping can raise above 4, so out needs more
// room than the quad. Without a perspective camera the quad goes through unclipped.
int ClipQuadToView(const Point3F& eye, const Point3F* quad, Point3F* out) {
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

FXSurface* CloudGlideTarget() {
  PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  return surface && surface->GetKind() == GFXSurface::KindGlide ? FXSurface::From(surface)
                                                                : nullptr;
}

// Draws one horizontal square centred on the eye. The tests that return false come before the
// first change of Glide state, so an early return has nothing to restore.
bool CloudLayer::DrawSheetHardware(const Point3F& eye, float heading, float alpha, SheetMode mode) {
  FXSurface* glide = CloudGlideTarget();
  if (!glide) return false;
  const float thickness = top - base;
  float z = base + thickness / 2;
  // Middle shows the mask to an eye above it and the texture to one below; the other modes
  // override both the height and the bitmap.
  GFXBitmap* bitmap = eye.z > z ? mask : texture;
  if (mode == SheetMode::Upper) z = top - thickness / 4, bitmap = mask;
  if (mode == SheetMode::Lower) z = base + thickness / 4, bitmap = texture;
  const float radius = SheetRadius();
  if (!bitmap || radius <= 0 || std::fabs(eye.z - z) < kEdgeOn) return false;
  const bool below = eye.z < z;
  // The corners run the opposite way round from below, so that the polygon has the same winding as
  // seen by the eye on either side. radius reaches to the corners, not the edges.
  const float a = heading + kPi / 4, turn = below ? kPi / 2 : -kPi / 2;
  Point3F corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = Point3F(eye.x + radius * std::cos(a + i * turn),
                         eye.y + radius * std::sin(a + i * turn), z);
  Point3F world[kCloudMaxPoints];
  const int count = ClipQuadToView(eye, corners, world);
  float u[kCloudMaxPoints], v[kCloudMaxPoints];
  for (int i = 0; i < count; ++i) {
    // The texture is tied to world coordinates, so it stays in place while the square follows the
    // eye. It is worked out after clipping, since the cut makes new points.
    u[i] = world[i].x / tileSize;
    v[i] = world[i].y / tileSize;
  }
  CloudScreenPoint points[kCloudMaxPoints];
  const int n = ProjectWorldPolygon(world, u, v, count, points);
  if (n < 3) return false;
  glide->SetTextureClamp(false);
  const u32 hints = glide->GetHints();
  glide->SetHints(kWrapHint);
  const bool depthWrites = glide->SetDepthMask(false);
  // The sky's box keeps its own depth, nearer than most of a sheet that reaches to the
  // horizon: the sheet is tested against nothing but the panel's mask, as the sky is.
  glide->OverrideDepthFunction();
  DrawGlideFan(*glide, bitmap, points, n, alpha, 256.0f, 256.0f, kWhite);
  glide->RestoreDepthFunction();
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
    // The single sheet uses neither the alphas nor the upper and lower flags: it is drawn at full
    // alpha from either side.
    DrawSheetHardware(eye, heading, kFullAlpha, SheetMode::Middle);
  }
}

void CloudLayer::DrawFromBelowHardware(const Point3F& eye, float heading) {
  // Runs before the sheets so that they blend over what it draws.
  DrawAboveList();
  const float thickness = top - base;
  // Close under the base, a fades in the sprites and, in a layer thick enough for two sheets, the
  // upper one; the lower stays full. Further down, or for a thin layer, only the lower is asked
  // for.
  if (eye.z > base - kFadeReach && thickness > kThinLayer) {
    const float a = static_cast<float>(FadeAlpha(base, eye.z, kFadeReach));
    DrawSheetsHardware(eye, heading, a, kFullAlpha, true, true);
    if (a > 0) DrawSprites(eye, kSpriteRange, kSpriteKey, a, true);
  } else {
    DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, false, true);
  }
  DrawInsideList();
}

void CloudLayer::DrawFromAboveHardware(const Point3F& eye, float heading) {
  const float thickness = top - base;
  // The mirror of DrawFromBelowHardware: the lower sheet fades in here and the upper one stays
  // full, and DrawAboveList runs last instead of first.
  if (eye.z < top + kFadeReach && thickness > kThinLayer) {
    const float a = static_cast<float>(FadeAlpha(top, eye.z, kFadeReach));
    DrawSheetsHardware(eye, heading, kFullAlpha, a, true, true);
    if (a > 0) DrawSprites(eye, kSpriteRange, kSpriteKey, a, true);
  } else {
    DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, true, false);
  }
  DrawInsideList();
  DrawAboveList();
}

void CloudLayer::DrawInsideHardware(const Point3F& eye, float heading) {
  DrawAboveList();
  DrawSheetsHardware(eye, heading, kFullAlpha, kFullAlpha, true, true);
  if (top - base > kThinLayer) DrawSprites(eye, kSpriteRange, kSpriteKey, kFullAlpha, true);
  DrawInsideList();
}

// Full strength within a third of the range, then a straight fall to 0 at the range. With range 70
// and an offset of 30 and 40 cells the distance is 50, which is 26.67 past the third, and the fade
// is 1 - 26.67 / 46.67 = 0.43. Corners of the searched square lie past the range and are held at
// 0.
float CloudLayer::SpriteFade(i32 dx, i32 dy, int range) {
  const float third = static_cast<float>(range) / 3.0f;
  const float r = std::max(0.0f, std::sqrt(static_cast<float>(dx * dx + dy * dy)) - third);
  return std::max(0.0f, 1.0f - r / (static_cast<float>(range) - third));
}

// Returns the shared list itself, emptied and refilled by the next call from whichever layer, so
// use it before then. A mask that is missing or not 16 bits deep gives an empty list.
const std::vector<CloudLayer::Sprite>& CloudLayer::CollectSprites(const Point3F& eye, int range,
                                                                  u8 key) const {
  gCloudSprites.clear();
  gCloudSprites.reserve(kMaxSprites);
  if (!mask || mask->GetBitDepth() != 16) return gCloudSprites;
  // The eye is snapped to the cell grid, so sprites keep fixed places in the world as it moves.
  // fmod keeps the sign, so this rounds towards zero: with a cell of 100, -250 gives -200.
  const float px = eye.x - std::fmod(eye.x, cellSize), py = eye.y - std::fmod(eye.y, cellSize);
  const int ex = static_cast<int>(px / cellSize), ey = static_cast<int>(py / cellSize);
  bool full = false;
  for (int dx = -range; dx < range && !full; ++dx)
    for (int dy = -range; dy < range && !full; ++dy) {
      // The coverage repeats: the bit mask wraps the indices, negative ones too, and works only
      // while kSide is a power of two.
      const int t = ((ex + dx) & (kSide - 1)) + kSide * ((ey + dy) & (kSide - 1));
      if (AlphaAt(mask, t) != key) continue;
      // Set before the push, so the list ends at exactly kMaxSprites and the loops stop; cells not
      // reached by then get no sprite.
      full = static_cast<int>(gCloudSprites.size()) + 1 == kMaxSprites;
      const float sx = px + cellSize * static_cast<float>(dx) - eye.x;
      const float sy = py + cellSize * static_cast<float>(dy) - eye.y;
      gCloudSprites.push_back(Sprite{
          px, py, dx, dy, t, std::sqrt(sx * sx + sy * sy + (base - eye.z) * (base - eye.z))});
    }
  // Farthest first; the distances compared as they are, so equal ones keep a strict order.
  std::sort(gCloudSprites.begin(), gCloudSprites.end(),
            [](const Sprite& a, const Sprite& b) { return a.distance > b.distance; });
  return gCloudSprites;
}

void CloudLayer::DrawSprites(const Point3F& eye, int range, u8 key, float alpha, bool fade) {
  FXSurface* glide = CloudGlideTarget();
  auto* camera = dynamic_cast<RKPerspectiveCamera*>(GetCurrentCamera());
  if (!glide || !camera || !spriteTexture) return;
  const FrustumClipper clipper(*camera, eye, kClipFar, 0);
  const float halfHeight = (top - base) / 2 + kSpriteHeightMargin;
  const float halfWidth = top - base <= kThickLayer ? kSpriteWidth : kWideSpriteWidth;
  const bool depthWrites = glide->SetDepthMask(false);
  for (const Sprite& sprite : CollectSprites(eye, range, key)) {
    const float a = fade ? SpriteFade(sprite.dx, sprite.dy, range) * alpha : alpha;
    if (a > 0) DrawSprite(sprite, clipper, a, halfWidth, halfHeight);
  }
  glide->SetDepthMask(depthWrites);
}

void CloudLayer::DrawSprite(const Sprite& sprite, const FrustumClipper& clipper, float alpha,
                            float halfWidth, float halfHeight) {
  auto* camera = dynamic_cast<RKPerspectiveCamera*>(GetCurrentCamera());
  FXSurface* glide = CloudGlideTarget();
  if (!camera || !glide) return;
  // The puff stands upright across the line of sight: along the camera's right, level.
  Matrix3F toWorld = camera->GetWorldToCamera();
  toWorld.Inverse();
  Point3F right;
  Point3F::MultiplyRMatrix3F(Point3F(1, 0, 0), toWorld, right);
  const float level = std::hypot(right.x, right.y);
  // A right axis pointing straight up or down has no level direction. Otherwise the shortened
  // vector is stretched to length 1, so that a banked camera does not narrow the puff: at a level
  // of 0.5 both parts double.
  if (level <= 0) return;
  right = Point3F(right.x / level, right.y / level, 0);
  const Point3F centre(sprite.x0 + cellSize * static_cast<float>(sprite.dx),
                       sprite.y0 + cellSize * static_cast<float>(sprite.dy),
                       base + (top - base) / 2);
  // The density raises the top edge only, by two units a step; the bottom stays level.
  const float lift = 2.0f * density[sprite.texel];
  const float across[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
  const float up[4] = {halfHeight + lift, halfHeight + lift, -halfHeight, -halfHeight};
  // Texel coordinates already, unlike the sheets' tile fractions, hence the scale of 1 passed to
  // DrawGlideFan.
  const float s[4] = {0, 255, 255, 0}, t[4] = {0, 0, 255, 255};
  ClipVertex corners[4], clipped[kClipScratchSize];
  for (int i = 0; i < 4; ++i) {
    corners[i].position =
        Point3F(centre.x + right.x * across[i], centre.y + right.y * across[i], centre.z + up[i]);
    corners[i].texture.Set(s[i], t[i]);
  }
  ClipVertexList out{0, clipped};
  if (!clipper.ClipPolygon(ClipVertexList{4, corners}, &out, kClipTexture)) return;
  Point3F world[kClipScratchSize];
  float u[kClipScratchSize], v[kClipScratchSize];
  for (int i = 0; i < out.count; ++i) {
    world[i] = clipped[i].position;
    u[i] = clipped[i].texture.x;
    v[i] = clipped[i].texture.y;
  }
  CloudScreenPoint points[kCloudMaxPoints];
  const int n = ProjectWorldPolygon(world, u, v, out.count, points);
  if (n < 3) return;
  const Sky* sky = GetSky();
  DrawGlideFan(*glide, spriteTexture, points, n, alpha, 1.0f, 1.0f,
               CloudSpriteColour(coverage, sky ? sky->GetDaylight() : 1.0f));
}
