// The world's cloud set: the weather's three cloud layers as drawable layers (slot 0 the
// highest band), the fog texture of the Glide overlay and the drawn height of the
// instrument-conditions overcast. Each frame it takes the render items that lie above a cloud
// base and draws, in the order the eye's place asks for, every layer, those items and the
// terrain; in instrument conditions the overcast takes the clouds' place.
#pragma once

#include <functional>
#include <memory>

#include "foundation/Point.h"
#include "foundation/Types.h"
#include "world/weather/Sky.h"

class CloudLayer;
class GFXBitmap;
class GFXSurface;
class RKRenderItem;
class Weather;

class CloudSet : public SkyClouds {
 public:
  static constexpr int kSlots = 3;
  using TerrainPass = std::function<void()>;

  CloudSet();
  ~CloudSet() override;
  CloudSet(const CloudSet&) = delete;
  CloudSet& operator=(const CloudSet&) = delete;

  // Slots 0, 1, 2 from the weather's cloud layers 2, 1, 0.
  void ConfigureFromWeather(const Weather& weather);
  // Heights in feet; coverage 0 leaves the slot empty.
  void SetLayer(float baseFeet, float topFeet, int coverage, int slot);
  CloudLayer* GetLayer(int slot) const {
    return slot >= 0 && slot < kSlots ? layers[slot].get() : nullptr;
  }

  bool TestPosition(const double position[3], float radius, RKRenderItem* item);
  bool TestLocalPosition(const float position[3], float radius, RKRenderItem* item);

  bool IsClear() override;
  bool HasHeavyLayer() const;
  // 0 clear, 2 with a heavy layer, else 1: the horizon box's cloud state.
  int GetState() const;

  // The frame's cloud pass; terrain draws the ground at its place in the order.
  void Render(const Point3F& eye, float heading, GFXSurface* surface, const Weather& weather,
              int32_t terrainOffset, const TerrainPass& terrain);
  // The Glide surface's in-cloud fog over the view, after the scene: faded in as the eye
  // enters a layer's cloud and out as it leaves, at most one layer's per frame; in
  // instrument conditions the overcast's fog just below its ceiling.
  void DrawHardware(const Point3F& eye) override;
  GFXBitmap* GetFogTexture() const { return fogTexture; }

  // Instrument conditions: the ceiling as drawn this frame (scenery units), eased toward the
  // weather's ceiling once the overcast is showing.
  float UpdateCeiling(const Weather& weather, int32_t terrainOffset);
  float GetCeilingHeight() const { return ceilingHeight; }

 private:
  void RenderImc(const Point3F& eye, float heading, GFXSurface* surface,
                 const TerrainPass& terrain);
  // The overcast's underside: one flat square of the fog colour at the ceiling.
  void DrawImcUnderside(const Point3F& eye, float heading, GFXSurface* surface);
  void RebuildFor(GFXSurface* surface);
  void DrawImcOverlay(const Point3F& eye, GFXSurface* surface);
  // One screen-wide rectangle of the fog texture over the 3D view, scrolled by t0.
  void DrawFogRect(GFXSurface* surface, float alpha, float t0, u32 colour);

  std::unique_ptr<CloudLayer> layers[kSlots];
  u32 builtKind = 0;
  // "fogalpha.bmp", loaded with the first layer and kept.
  GFXBitmap* fogTexture = nullptr;
  float ceilingHeight = 0;
  bool imcPassActive = false;
};

// The world's cloud set; null outside the world's life.
CloudSet* GetCloudSet();
void SetCloudSet(std::unique_ptr<CloudSet> set);
