// What polygon submission reads of a material. The 3D engine's materials implement it, so
// the graphics layer draws them without depending on the engine. The texture preparation
// mode lives here too: the Glide surface switches it, the engine's texture cache follows it.
#pragma once

#include "foundation/Types.h"

class GFXBitmap;

class MaterialView {
 public:
  // Material flag bits.
  static constexpr u32 kTransparent = 0x1;  // texel 0 is not drawn
  static constexpr u32 kTranslucent = 0x2;
  static constexpr u32 kPerspective = 0x4;
  static constexpr u32 kClamp = 0x40;
  static constexpr u32 kFilter = 0x80;
  // Render option bits.
  static constexpr u32 kUseValue = 0x1;     // the material value is the polygon's alpha
  static constexpr u32 kExtraOption = 0x2;  // a further request option of the back-ends

  virtual u32 GetMaterialFlags() const = 0;
  virtual u32 GetRenderOptions() const = 0;
  // The value handed to textured polygons (1.0 unless the material sets one).
  virtual f32 GetMaterialValue() const = 0;
  // Palette index of untextured faces.
  virtual u32 GetColourIndex() const = 0;
  // Red, green and blue.
  virtual void GetColour(u8* red, u8* green, u8* blue) const = 0;
  // The texture prepared for the current texture device; null when the material has none,
  // and then a textured submission draws nothing.
  virtual GFXBitmap* GetTexture() = 0;

 protected:
  MaterialView() = default;
  MaterialView(const MaterialView&) = default;
  MaterialView& operator=(const MaterialView&) = default;
  ~MaterialView() = default;
};

// How material textures are prepared: 1 (at start-up) pads each into 256 by 256 for the
// software rasteriser; 2 rounds each side up to a power of two with an aspect of at most
// 8 to 1 for the Glide back-end. Other values are ignored. A texture prepared under another
// mode is prepared again the next time it is used.
constexpr u32 kMaterialTextureSoftware = 1;
constexpr u32 kMaterialTextureGlide = 2;
void SetMaterialTextureMode(u32 mode);
u32 GetMaterialTextureMode();
