// What a shape is made of. RKRenderItem is everything the scene renders; RKPartBase is
// every shape part: an identity, a bounding sphere and box, the transform slot it draws
// with, collision queries and persistence; RKPartList owns an ordered list of child parts
// and forwards every operation to them.
//
// Render codes handed down a shape tree: 0 wholly inside the view, 1 wholly outside,
// otherwise flags (2 crosses the near plane, 4 crosses a side plane); 8 asks the receiver
// to classify its own bounding sphere against the current camera first.
#pragma once

#include "engine3d/ClassItem.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"

class RKRenderItem {
 public:
  RKRenderItem() = default;
  RKRenderItem(const RKRenderItem&) = delete;
  RKRenderItem& operator=(const RKRenderItem&) = delete;
  virtual ~RKRenderItem() = default;

  virtual void Render(u32 code) = 0;
  // Replaces material indices through the table (index -> new index).
  virtual void RemapMaterials(const u32* table) { (void)table; }
};

struct SphereF {
  Point3F centre;
  f32 radius;
};

struct SegmentF {
  Point3F start;
  Point3F end;
};

class RKPartBase;

// The parts a tree collects; a tree with more parts than fit is cut short and says so.
struct PartCollectList {
  static constexpr u32 kCapacity = 100;
  u32 count = 0;
  RKPartBase* parts[kCapacity] = {};
  u8 truncated = 0;
};

// Outcode flags of a point against a box.
constexpr u32 kOutLowX = 1;
constexpr u32 kOutHighX = 2;
constexpr u32 kOutLowY = 4;
constexpr u32 kOutHighY = 8;
constexpr u32 kOutLowZ = 16;
constexpr u32 kOutHighZ = 32;

// The corner pairs of a box outline, corners numbered c0 = min, c1 = c0 + ex, c2 = c0 + ey,
// c3 = c0 + ez, c4 = c1 + ey, c5 = c1 + ez, c6 = c2 + ez, c7 = c4 + ez.
extern const u8 kBoxEdges[12][2];

class RKPartBase : public RKRenderItem, public ClassItem {
 public:
  // Bytes of the part's own fields at the head of every stored part's payload.
  static constexpr u32 kBaseSavedSize = 24;

  RKPartBase() = default;
  ~RKPartBase() override = default;

  virtual RKPartBase* FindById(i32 id);
  // The address of the slot that holds the part with that id, so that callers can replace
  // it in place; null when no child list holds one.
  virtual RKPartBase** FindSlotById(i32 id);
  virtual void ComputeBounds();
  virtual void RenderBounds(u32 code);
  virtual u32 CollectParts(PartCollectList* list);
  // matrix maps the other part's space (or the segment's, the box's, the sphere's) into
  // this part's space.
  virtual bool Collide(const Matrix3F& matrix, const RKPartBase* other) const;
  virtual bool CollideLine(const Matrix3F& matrix, const SegmentF& segment) const;
  virtual bool CollideBox(const Matrix3F& matrix, const Box3F& box) const;
  virtual bool IntersectsSphere(const Matrix3F& matrix, const SphereF& sphere) const;

  u32 GetClassTag() const override { return 0; }
  u32 GetSavedSize() const override { return kBaseSavedSize; }
  u32 GetObjectSize() const override { return sizeof(RKPartBase); }
  // Version 0 stores the radius and centre as integers, later versions as floats.
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Called first by every part's Render and RenderBounds: makes the camera's object
  // transform the one of the part's transform slot.
  static void ApplyTransform(const RKPartBase* part);
  // The table maps part space to object space; at most kMaxTransformSlots - 1 entries are
  // used. Installed around one object's drawing, with the camera current.
  static void BeginTransformTable(const Matrix3F* table, i32 count);
  static void EndTransformTable();
  // Entry index of the installed table; null without a table or outside it.
  static const Matrix3F* GetTransformEntry(i32 index);

  const Point3F& GetCenter() const { return fCenter; }
  f32 GetRadius() const { return fRadius; }
  const Box3F& GetBox() const { return box; }
  Box3F* GetBounds() { return &box; }
  // The bounding sphere and box as built in code; ComputeBounds derives them from the faces.
  void SetCenter(const Point3F& center) { fCenter = center; }
  void SetRadius(f32 radius) { fRadius = radius; }
  void SetBox(const Box3F& bounds) { box = bounds; }

  // The outcode of a point against this part's box.
  u32 Outcode(const Point3F& p) const;
  // The crossing test of the segment (a, b) whose end a has the outcode code.
  bool Crosses(const Point3F& a, const Point3F& b, u32 code) const;
  // The eight corners of a box moved by matrix, numbered as in kBoxEdges.
  static void BoxCorners(const Matrix3F& matrix, const Box3F& box, Point3F corners[8]);

  i32 fTransform = -1;
  i32 fIDnumber = 0;

 protected:
  f32 fRadius = 0.0f;
  Point3F fCenter{0.0f, 0.0f, 0.0f};
  Box3F box{Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f)};
};

class RKPartList : public RKPartBase {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(60);

  RKPartList() = default;
  ~RKPartList() override;

  void Render(u32 code) override;
  void RemapMaterials(const u32* table) override;
  RKPartBase* FindById(i32 id) override;
  RKPartBase** FindSlotById(i32 id) override;
  void ComputeBounds() override;
  void RenderBounds(u32 code) override;
  u32 CollectParts(PartCollectList* list) override;

  u32 GetClassTag() const override { return kClassTag; }
  // Base fields, the count and every child's chunk; 0 when a child's size is not known.
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Takes ownership of the children (an array from PersistAlloc, or built in code).
  void SetChildren(RKPartBase** children, i32 count);
  // Appends a part built in code; false when the array cannot grow.
  bool AppendChild(RKPartBase* part);
  // Appends a part built in code and grows the list's bounding sphere to the smallest
  // sphere that encloses both its old one and the part's.
  bool AddPart(RKPartBase* part);
  i32 GetCount() const { return fnParts; }
  RKPartBase* GetChild(i32 i) const { return i >= 0 && i < fnParts ? fParts[i] : nullptr; }

 protected:
  void DeleteChildren();

  i32 fnParts = 0;
  RKPartBase** fParts = nullptr;  // a slot may be empty: an obsolete or unknown child
};

// The transform cache of the parts' transform slots: one copy of the camera's object
// transform block per slot. The camera keeps it in step when it is placed.
struct RKTransformCache {
  static constexpr u32 kSlots = 51;

  CameraObjectTransform entries[kSlots];
  u8 valid[kSlots] = {};
  u8 stale = 0;

  void ClearValid();
  // When the camera is placed: the current camera clears the cache at once, another only
  // marks it stale for its next activation.
  void Synchronise(const RKCamera* camera);
  // When a camera is activated: a stale cache is cleared.
  void OnActivate();
};

constexpr i32 kMaxTransformSlots = static_cast<i32>(RKTransformCache::kSlots);
extern RKTransformCache gTransformCache;
