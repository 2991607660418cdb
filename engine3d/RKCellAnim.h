// Two part lists that draw only one of their children. RKCellAnimPart is a flip book: one of
// the shape's animation sequences picks the frame, its cell table the child shown at that
// frame (the aircraft's propeller, lights and control surfaces, animated scenery).
// RKDetailPart picks among children ordered from the least to the most detailed by the
// projected size of its bounding sphere; the scenery narrows the choice for buildings.
#pragma once

#include "engine3d/RKPart.h"

class RKCellAnimPart : public RKPartList {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(81);

  RKCellAnimPart() = default;
  ~RKCellAnimPart() override;

  void Render(u32 code) override;
  void RenderBounds(u32 code) override;
  u32 CollectParts(PartCollectList* list) override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  // Refuses a table that names a child the part does not have, and a part without children.
  bool Read(StreamIO& stream, u32 version) override;
  // Writes the cells as places among the saved children; refuses a cell on an empty slot.
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Replaces the cell table with a copy; false when it cannot be allocated.
  bool SetCells(i32 count, const u32* cells);
  void SetAnimSequence(i32 sequence) { animSequence = sequence; }
  // The child index shown now: the current animation state's frame of the part's sequence
  // (0 without a state), held inside the cell table; -1 when the part shows nothing.
  i32 GetCurrentChild() const;

  i32 animSequence = 0;
  i32 cellCount = 0;
  u32* cells = nullptr;

 private:
  RKPartBase* CurrentPart() const;
  void ReleaseCells();
};

class RKDetailPart : public RKPartList {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(90);

  RKDetailPart() = default;
  ~RKDetailPart() override;

  void Render(u32 code) override;
  u32 CollectParts(PartCollectList* list) override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  // Thresholds are stored as whole pixels; a part without children is refused.
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // One threshold per child, in pixels; false when the count is not the child count.
  bool SetSizes(i32 count, const f32* sizes);
  // The child chosen for a projected size, within the process-wide bounds.
  i32 ChooseChild(f32 size) const;

  f32* fpSizeList = nullptr;

 private:
  void ReleaseSizes();
};

// The lowest child a detail part may choose and how many of the most detailed it may not.
void SetDetailFirst(i32 n);
void SetDetailDrop(i32 n);
i32 GetDetailFirst();
i32 GetDetailDrop();
// Multiplies every projected size (1.0 at start).
void SetDetailScale(f32 scale);
f32 GetDetailScale();
