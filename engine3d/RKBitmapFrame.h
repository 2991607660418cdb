// Two small parts. RKBitmapFramePart is a textured sprite: one screen-facing quad about the
// object's origin, anchored at a texel of its texture (trees, signs, light halos); with
// squish & rotate it flattens as the view looks down on it and rolls with the part.
// RKNullPart draws nothing: a placeholder with an identity and a bounding sphere.
#pragma once

#include "engine3d/RKPart.h"

class RKBitmapFramePart : public RKPartBase {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(110);
  static constexpr u32 kSavedSize = kBaseSavedSize + 20;

  RKBitmapFramePart() = default;

  void Render(u32 code) override;
  void ComputeBounds() override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override { return kSavedSize; }
  u32 GetObjectSize() const override { return sizeof(RKBitmapFramePart); }
  // The scale is stored in 16.16 fixed point.
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // The squish the view's pitch (radians) gives: 1 level, down to 0.5 from half-way up.
  static f32 SquishForPitch(f32 pitch);

  i32 mat = 0;       // index in the current material list
  f32 scale = 1.0f;  // world units per texel
  i32 xOffset = 0;   // anchor column from the texture's left edge
  i32 yOffset = 0;   // anchor row from the texture's top edge
  u32 squishRotate = 0;
};

class RKNullPart : public RKPartBase {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(120);

  void Render(u32 code) override { (void)code; }
  void RemapMaterials(const u32* table) override { (void)table; }
  u32 GetClassTag() const override { return kClassTag; }
  u32 GetObjectSize() const override { return sizeof(RKNullPart); }
  void Dump(i32 depth, i32 indent) const override { ClassItem::Dump(depth, indent); }
};
