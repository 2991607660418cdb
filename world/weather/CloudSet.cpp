/*
 * Keeps the scene's cloud layers in slots and draws them around the terrain, or draws a single
 * overcast when the weather is IMC. TestPosition and TestLocalPosition hand render items to a
 * layer, and Render runs the layers' passes before and after the terrain callback. DrawHardware
 * adds the Glide fog and depends on what Render left behind: imcPassActive picks overcast or layer
 * fog, and ceilingHeight places the overcast. builtKind remembers the surface kind the layers were
 * built for, so a change of surface rebuilds them.
 */
#include "world/weather/CloudSet.h"

#include <algorithm>
#include <cmath>

#include "engine3d/RKCamera.h"
#include "graphics/GFXPalette.h"
#include "app/resources/ResourceSet.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXSurface.h"
#include "graphics/glide/FXSurface.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {
std::unique_ptr<CloudSet> gCloudSet;

// The 3D view above the panel: the camera's viewport within the surface.
RectI ViewRect(GFXSurface* surface) {
  RectI view = surface->clipRect;
  if (RKCamera* camera = GetCurrentCamera()) {
    const RectI& viewport = camera->GetViewport();
    view.lowerRight.x = std::min(view.lowerRight.x, viewport.lowerRight.x);
    view.lowerRight.y = std::min(view.lowerRight.y, viewport.lowerRight.y);
  }
  return view;
}

u32 FogColourIndex(GFXSurface* surface) {
  const GFXPalette* palette = surface->GetPaletteObject();
  return palette ? palette->GetHazeColor() : static_cast<u32>(Sky::kDefaultHaze);
}
}  // namespace

CloudSet* GetCloudSet() { return gCloudSet.get(); }
void SetCloudSet(std::unique_ptr<CloudSet> set) {
  // The sky lets go of the old set before the assignment below destroys it, so it is not left with
  // a dangling pointer.
  Sky::SetClouds(nullptr);
  gCloudSet = std::move(set);
  if (gCloudSet) Sky::SetClouds(gCloudSet.get());
}

CloudSet::CloudSet() = default;
CloudSet::~CloudSet() { GFXBitmap::Delete(fogTexture, true); }

void CloudSet::ConfigureFromWeather(const Weather& weather) {
  for (int slot = 0; slot < kSlots; ++slot) {
    // The order is reversed: slot 0 takes the weather's last layer. A coverage of 0 leaves the
    // slot empty.
    const WeatherCloudLayer& layer = weather.GetCloudLayer(kSlots - 1 - slot);
    SetLayer(static_cast<float>(layer.GetBase()), static_cast<float>(layer.GetTop()),
             layer.GetCoverage(), slot);
  }
}

void CloudSet::SetLayer(float baseFeet, float topFeet, int coverage, int slot) {
  if (slot < 0 || slot >= kSlots) return;
  layers[slot].reset();
  if (coverage == 0) return;
  layers[slot] = std::make_unique<CloudLayer>(baseFeet, topFeet, coverage);
  if (!fogTexture) fogTexture = gCommonResources.LoadBitmap("fogalpha.bmp", 0);
  GFXSurface* surface = GetDisplaySurface(0);
  // The result goes unused: a layer without bitmaps keeps its slot, as it still takes and draws
  // queued items. Without a surface the software form is built.
  layers[slot]->Build(surface && surface->GetKind() == GFXSurface::KindGlide);
  if (surface) builtKind = surface->GetKind();
}

// A layer takes whatever is at or above its base and the first match wins, so a higher layer must
// sit in a lower slot to be asked before those beneath it.
bool CloudSet::TestPosition(const double position[3], float radius, RKRenderItem* item) {
  for (auto& layer : layers)
    if (layer && layer->TestPosition(position, radius, item)) return true;
  return false;
}

bool CloudSet::TestLocalPosition(const float position[3], float radius, RKRenderItem* item) {
  for (auto& layer : layers)
    if (layer && layer->TestLocalPosition(position, radius, item)) return true;
  return false;
}

bool CloudSet::IsClear() {
  return std::none_of(std::begin(layers), std::end(layers),
                      [](const auto& layer) { return layer && !layer->IsClear(); });
}

bool CloudSet::HasHeavyLayer() const {
  return std::any_of(std::begin(layers), std::end(layers),
                     [](const auto& layer) { return layer && layer->IsHeavy(); });
}

int CloudSet::GetState() const {
  if (const_cast<CloudSet*>(this)->IsClear()) return 0;
  return HasHeavyLayer() ? 2 : 1;
}

float CloudSet::UpdateCeiling(const Weather& weather, int32_t terrainOffset) {
  // The ground's elevation is signed: below sea level it stays a small negative number.
  const int groundFeet = static_cast<int>(terrainOffset / 100.584 * 1.2890625 + 0.5);
  // A terrain offset of 100584 is 1000 units, or 1289 feet. With an IMC ceiling of 1000 feet the
  // target is (1289 + 1000 + 250) / 1.2890625, about 1970 units.
  const float target =
      static_cast<float>(groundFeet + weather.GetImcCeiling() + 250) / CloudLayer::kFeetPerUnit;
  // The first IMC frame jumps straight to the target. Render clears the flag when the weather is
  // no longer IMC, so the next overcast jumps again instead of gliding from an old height.
  if (!imcPassActive) {
    imcPassActive = true;
    ceilingHeight = target;
    return ceilingHeight;
  }
  // The height eases towards the target on each call: a gap of 1000 closes by 100, a gap of 100 by
  // 2, and within 5 it rests.
  const float rate = std::fabs(ceilingHeight - target) > 500 ? 0.1f : 0.02f;
  if (ceilingHeight - 5 > target)
    ceilingHeight -= (ceilingHeight - target) * rate;
  else if (ceilingHeight + 5 < target)
    ceilingHeight += (target - ceilingHeight) * rate;
  return ceilingHeight;
}

void CloudSet::RebuildFor(GFXSurface* surface) {
  if (surface->GetKind() == builtKind) return;
  for (auto& layer : layers)
    if (layer) layer->Build(surface->GetKind() == GFXSurface::KindGlide);
  builtKind = surface->GetKind();
}

void CloudSet::DrawImcUnderside(const Point3F& eye, float heading, GFXSurface* surface) {
  if (std::fabs(eye.z - ceilingHeight) < 20) return;
  constexpr float kRadius = 1000000.0f, kQuarter = 1.5707963f;
  Point3F corners[4];
  for (int i = 0; i < 4; ++i) {
    // The corners start 45 degrees off the heading, so the square turns with the view and faces it
    // with a side. kRadius reaches to a corner.
    const float a = heading + kQuarter / 2 + i * kQuarter;
    corners[i] =
        Point3F(eye.x + kRadius * std::cos(a), eye.y + kRadius * std::sin(a), ceilingHeight + 50);
  }
  Point3F clipped[kCloudMaxPoints];
  const int count = ClipQuadToView(eye, corners, clipped);
  if (count < 3) return;
  // On the Glide surface the overcast lies past the sky box's depths, as the cloud sheets do.
  FXSurface* glide = CloudGlideTarget();
  if (glide) glide->OverrideDepthFunction();
  DrawWorldQuad(clipped, nullptr, nullptr, nullptr, FogColourIndex(surface), count);
  if (glide) glide->RestoreDepthFunction();
}

void CloudSet::RenderImc(const Point3F& eye, float heading, GFXSurface* surface,
                         const TerrainPass& terrain) {
  // The underside goes first so that the terrain is drawn over it.
  if (eye.z <= ceilingHeight) {
    DrawImcUnderside(eye, heading, surface);
    terrain();
    return;
  }
  // Above the overcast only its top shows; the ground is hidden.
  const RectI view = ViewRect(surface);
  FillRectOnSurface(surface, &view, FogColourIndex(surface));
}

void CloudSet::Render(const Point3F& eye, float heading, GFXSurface* surface,
                      const Weather& weather, int32_t terrainOffset, const TerrainPass& terrain) {
  if (!surface) return;
  if (weather.IsImc()) {
    UpdateCeiling(weather, terrainOffset);
    RenderImc(eye, heading, surface, terrain);
    return;
  }
  imcPassActive = false;
  RebuildFor(surface);
  const bool glide = surface->GetKind() == GFXSurface::KindGlide;
  if (!glide)
    for (auto& layer : layers)
      if (int c = layer ? layer->FogColourAt(eye) : 0; c != 0) {
        // Inside a cloud body nothing else of the scene shows, not even the ground.
        const RectI view = ViewRect(surface);
        FillRectOnSurface(surface, &view, static_cast<u32>(c));
        return;
      }
  // In software the clouds overhead go first and the terrain paints over them; on Glide the same
  // pass waits until the terrain is done.
  if (!glide)
    for (auto& layer : layers)
      if (layer) layer->DrawFromBelow(eye, heading);
  terrain();
  if (glide)
    for (auto& layer : layers)
      if (layer) layer->DrawFromBelow(eye, heading);
  // Reversed against the pass from below: with the highest layer in slot 0, an eye above them all
  // needs the lowest drawn first.
  for (int slot = kSlots - 1; slot >= 0; --slot)
    if (layers[slot]) layers[slot]->DrawFromAbove(eye, heading);
  for (auto& layer : layers)
    if (layer) layer->DrawInside(eye, heading);
}

namespace {
constexpr float kOverlayDepth = 0.99f;
constexpr int kFogMode = 10;       // vertex alpha over the texture's, in the constant colour
constexpr int kPlainFogMode = 13;  // vertex colour and alpha, without a texture
// The fog fades in over this height outside a band, and moves by kFogStep a frame.
constexpr float kFogReach = 500.0f;
constexpr float kFogInner = 50.0f;
constexpr float kFogStep = 10.0f;
constexpr float kFogInside = 254.0f;
constexpr float kFogMost = 253.0f;

GlideVertex FogVertex(float x, float y, float alpha, float s, float t, u32 colour) {
  GlideVertex v;
  v.x = x;
  v.y = y;
  v.oow = v.ooz = v.tmu[0].oow = kOverlayDepth;
  v.a = alpha;
  v.r = static_cast<float>((colour >> 16) & 0xFF);
  v.g = static_cast<float>((colour >> 8) & 0xFF);
  v.b = static_cast<float>(colour & 0xFF);
  // Glide takes s and t already multiplied by 1/w. The same 0.99 at all corners means the texture
  // is not bent by perspective.
  v.tmu[0].sow = s * kOverlayDepth;
  v.tmu[0].tow = t * kOverlayDepth;
  return v;
}

// The fog's target strength for an eye at height z by a band from base to top.
float FogTarget(bool inCloud, float z, float base, float top) {
  if (!inCloud) return 0.0f;
  // With the base at 1000, z = 750 gives 250 / 1.96, about 127. IsEyeInCloud has already limited
  // the eye to 500 units outside the band, so neither ramp goes negative.
  if (z < base - kFogInner) return (z - (base - kFogReach)) / (kFogReach / 255.0f);
  if (z > top + kFogInner) return (top + kFogReach - z) / (kFogReach / 255.0f);
  return kFogInside;
}
}  // namespace

void CloudSet::DrawFogRect(GFXSurface* surface, float alpha, float t0, u32 colour) {
  FXSurface* glide = FXSurface::From(surface);
  if (!glide) return;
  const RectI view = ViewRect(surface);
  const float left = static_cast<float>(view.Left()), top = static_cast<float>(view.Top());
  const float right = static_cast<float>(view.Right() + 1);
  const float bottom = static_cast<float>(view.Bottom() + 1);
  const GlideVertex v[4] = {FogVertex(left, top, alpha, 0, t0 + 255, colour),
                            FogVertex(right, top, alpha, 255, t0 + 255, colour),
                            FogVertex(right, bottom, alpha, 255, t0, colour),
                            FogVertex(left, bottom, alpha, 0, t0, colour)};
  // Without its texture the fog is plain, rather than whatever texture was bound last.
  const bool textured = fogTexture && glide->SetTexture(fogTexture);
  glide->SetChromakeyEnable(false);
  glide->SetCombineMode(textured ? kFogMode : kPlainFogMode);
  glide->SetConstantColor(colour);
  // The callers pass a t0 that follows the eye's height, so the pattern slides as the eye climbs.
  // It runs outside 0..255 and has to repeat, hence no clamping until both triangles are drawn.
  glide->SetTextureClamp(false);
  gGlideApi.grDrawTriangle(&v[0], &v[1], &v[2]);
  gGlideApi.grDrawTriangle(&v[0], &v[2], &v[3]);
  glide->SetTextureClamp(true);
}

void CloudSet::DrawImcOverlay(const Point3F& eye, GFXSurface* surface) {
  const float h = ceilingHeight;
  // The overlay belongs to the last 500 units under the ceiling: at 250 below it alpha is about
  // 127, and it stops at 253.
  if (eye.z < h - kFogReach || eye.z >= h) return;
  if (!fogTexture) fogTexture = gCommonResources.LoadBitmap("fogalpha.bmp", 0);
  const float alpha = std::min(kFogMost, (eye.z - (h - kFogReach)) / (kFogReach / 255.0f));
  const GFXPalette* palette = surface->GetPaletteObject();
  u32 colour = 0;
  if (palette) {
    const GFXPaletteEntry& e = palette->entries[FogColourIndex(surface) & 0xFF];
    colour = (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
  }
  DrawFogRect(surface, alpha, eye.z - h, colour);
}

void CloudSet::DrawHardware(const Point3F& eye) {
  FXSurface* glide = CloudGlideTarget();
  if (!glide) return;
  RebuildFor(glide);
  if (imcPassActive) {
    DrawImcOverlay(eye, glide);
    return;
  }
  const Sky* sky = GetSky();
  const float daylight = sky ? sky->GetDaylight() : 1.0f;
  for (auto& layer : layers) {
    if (!layer) continue;
    const bool in = layer->IsEyeInCloud(eye);
    const float f = layer->GetFogAlpha();
    // A layer the eye has just left still has fog to fade out, so it is skipped only once its
    // alpha has reached 0.
    if (!in && f == 0) {
      layer->SetFogAlpha(0);
      continue;
    }
    const float target = FogTarget(in, eye.z, layer->GetBase(), layer->GetTop());
    float alpha = target;
    // Moves by at most 10 a call, so a jump of the target does not show as a flash: from 253 down
    // to 0 takes 26 calls. The clamp below also holds FogTarget's 254 to 253.
    if (std::fabs(target - f) > kFogStep) alpha = f + (target > f ? kFogStep : -kFogStep);
    alpha = std::clamp(alpha, 0.0f, kFogMost);
    layer->SetFogAlpha(alpha);
    DrawFogRect(glide, alpha, eye.z - layer->GetBase(),
                CloudOverlayColour(layer->GetCoverage(), daylight));
    // One layer's fog is drawn a frame: the first with any wins, and the layers after it keep
    // their alpha unchanged meanwhile.
    return;
  }
}
