/*
 * Holds what a drawable part shares with the others and the list that groups parts into a tree.
 * Before drawing, a part asks for its transform slot: BeginTransformTable must run first, with the
 * object's own transform already set on the current camera, and EndTransformTable closes the
 * object. In between, composed transforms are cached in gTransformCache, so returning to a slot
 * costs a copy rather than a multiplication. Bounds, collision, lookup and persistence work on a
 * part's sphere and box, and the list passes most calls down to the children it owns, skipping
 * null slots.
 */
#include "engine3d/RKPart.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"

// Pairs of corner numbers as BoxCorners lays them out; the two ends of an edge differ along one
// box axis. Changing the numbering there breaks both the drawn bounds and CollideBox.
const u8 kBoxEdges[12][2] = {{0, 1}, {0, 2}, {0, 3}, {4, 1}, {4, 2}, {4, 7},
                             {5, 1}, {5, 3}, {5, 7}, {6, 2}, {6, 3}, {6, 7}};

RKTransformCache gTransformCache;

namespace {

// The transform table of the object being drawn (BeginTransformTable); without one every
// part draws in slot 0, the object's own transform.
const Matrix3F* gTable = nullptr;
i32 gTableCount = 0;
// Slot whose transform the camera is taken to hold; ApplyTransform does nothing when asked for the
// same slot again.
i32 gCurrentSlot = 0;
// Marks the slots composed since the current table began, so that a block cached for an earlier
// object is not taken for this one's.
u8 gApplied[RKTransformCache::kSlots] = {};
Matrix3F gBaseTransform;

// Slot 0 is the object's own transform, so table entry 0 lives in slot 1. An index outside the
// table, such as -1, falls back to slot 0.
i32 SlotOf(const RKPartBase* part) {
  if (!gTable || !part) return 0;
  const i32 index = part->fTransform;
  if (index < 0 || index >= gTableCount) return 0;
  return index + 1;
}

// Version 0 keeps radius and centre in whole units; floats beyond the integer range are
// held at its ends rather than wrapped.
i32 TruncateToI32(f32 value) {
  if (std::isnan(value)) return 0;
  // The float nearest to INT32_MAX is 2147483648, so this test catches the first value the cast
  // could not hold. Values in range lose their fraction towards zero: -2.7 becomes -2.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<i32>(value);
}

bool ReadI32(StreamIO& stream, i32* out) { return stream.Read(4, out); }
bool ReadF32(StreamIO& stream, f32* out) { return stream.Read(4, out); }

// Projected points carry the target's sub-pixel bits; lines are drawn in whole pixels.
void DrawBoundsLine(u32 colour, const RKProjectedPoint& a, const RKProjectedPoint& b) {
  PolygonTarget* target = GetPolygonTarget();
  if (!target) return;
  i32 bits = PolygonTarget::GetSubpixelBits(target);
  // A shift outside 0 to 16 is treated as no sub-pixel bits. With 4 bits, a coordinate of 100
  // becomes pixel 6.
  if (bits < 0 || bits > 16) bits = 0;
  const Point2I from(a.x >> bits, a.y >> bits);
  const Point2I to(b.x >> bits, b.y >> bits);
  DrawMaterialLine(target, colour, from, to);
}

Point3F RowOf(const RMatrix3F& m, int row) {
  return Point3F(m.Element(row, 0), m.Element(row, 1), m.Element(row, 2));
}

}  // namespace

// ---- Transform cache ----

void RKTransformCache::ClearValid() { std::memset(valid, 0, sizeof valid); }

// For the current camera the cached blocks are dropped at once; for another one, or null, only the
// stale mark is set and OnActivate drops them later.
void RKTransformCache::Synchronise(const RKCamera* camera) {
  if (camera && camera == GetCurrentCamera()) {
    ClearValid();
    stale = 0;
  } else {
    stale = 1;
  }
}

void RKTransformCache::OnActivate() {
  if (stale) {
    ClearValid();
    stale = 0;
  }
}

// ---- Transform slots ----

void RKPartBase::ApplyTransform(const RKPartBase* part) {
  // Selects the slot for a part before it draws. Without a current camera gCurrentSlot stays as it
  // was, so a later call tries again.
  const i32 slot = SlotOf(part);
  if (slot == gCurrentSlot) return;
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return;
  if (!gApplied[slot] || !gTransformCache.valid[slot]) {
    // A slot whose cached block the camera dropped since is composed again.
    if (slot == 0) {
      camera->SetObjectTransform(gBaseTransform);
    } else {
      Matrix3F m;
      // The part's table entry is combined with the object's base transform, not with whatever
      // slot was drawn last, so the order in which parts draw does not affect the result.
      Matrix3F::Multiply(gTable[slot - 1], gBaseTransform, m);
      camera->SetObjectTransform(m);
    }
    gTransformCache.entries[slot] = camera->objectTransform;
    gTransformCache.valid[slot] = 1;
    gApplied[slot] = 1;
  } else {
    camera->objectTransform = gTransformCache.entries[slot];
    // Copying the cached block bypasses SetObjectTransform, so the flag has to be set here by
    // hand.
    camera->objectTransformSet = 1;
  }
  gCurrentSlot = slot;
}

// Keeps the pointer, not a copy, so the table must outlive the drawing up to EndTransformTable. A
// null table or a count of zero or less leaves just slot 0.
void RKPartBase::BeginTransformTable(const Matrix3F* table, i32 count) {
  gTable = table;
  // One slot is reserved for the object itself, so the last entry kept lands in slot
  // kMaxTransformSlots - 1; parts naming later entries draw in slot 0.
  gTableCount =
      table && count > 0 ? (count < kMaxTransformSlots - 1 ? count : kMaxTransformSlots - 1) : 0;
  std::memset(gApplied, 0, sizeof gApplied);
  gCurrentSlot = 0;
  gApplied[0] = 1;
  RKCamera* camera = GetCurrentCamera();
  if (camera) {
    gTransformCache.Synchronise(camera);
    // The camera's present transform becomes slot 0 and the base that the other slots are composed
    // with, which is why it must be set before this call.
    gTransformCache.entries[0] = camera->objectTransform;
    gTransformCache.valid[0] = 1;
    gBaseTransform = camera->objectTransform.objectToWorld;
  } else {
    gBaseTransform.Identity();
    gBaseTransform.kind = kRotationIdentity;
  }
}

const Matrix3F* RKPartBase::GetTransformEntry(i32 index) {
  return gTable && index >= 0 && index < gTableCount ? &gTable[index] : nullptr;
}

void RKPartBase::EndTransformTable() {
  gTable = nullptr;
  gTableCount = 0;
  // The next object composes its own transform; no part of it may take this one's slot.
  gCurrentSlot = 0;
}

// ---- Queries ----

RKPartBase* RKPartBase::FindById(i32 id) { return fIDnumber == id ? this : nullptr; }

// A single part holds no child pointers, so there is no slot to return, even when its own id
// matches.
RKPartBase** RKPartBase::FindSlotById(i32 id) {
  (void)id;
  return nullptr;
}

// Collapses the box to the centre point; the list widens it from there over its children.
void RKPartBase::ComputeBounds() {
  box.min = fCenter;
  box.max = fCenter;
}

// Returns how many parts were added. A full list is marked truncated, and the message is printed
// just once for it.
u32 RKPartBase::CollectParts(PartCollectList* list) {
  if (!list) return 0;
  if (list->count >= PartCollectList::kCapacity) {
    if (!list->truncated) {
      plat::DebugPrintf("RKPartBase::CollectParts: more than %u parts, the rest are left out\n",
                        PartCollectList::kCapacity);
    }
    list->truncated = 1;
    return 0;
  }
  list->parts[list->count++] = this;
  return 1;
}

// Transforms one corner and adds the matrix rows scaled by the box's side lengths, which avoids
// transforming the other seven. Corners 1, 2 and 3 lie along x, y and z from corner 0, and corner
// 7 is opposite it.
void RKPartBase::BoxCorners(const Matrix3F& matrix, const Box3F& b, Point3F corners[8]) {
  Point3F o;
  Point3F::MultiplyMatrix3F(b.min, matrix, o);
  Point3F ex = RowOf(matrix, 0);
  Point3F ey = RowOf(matrix, 1);
  Point3F ez = RowOf(matrix, 2);
  ex *= b.max.x - b.min.x;
  ey *= b.max.y - b.min.y;
  ez *= b.max.z - b.min.z;
  corners[0] = o;
  corners[1] = o + ex;
  corners[2] = o + ey;
  corners[3] = o + ez;
  corners[4] = corners[1] + ey;
  corners[5] = corners[1] + ez;
  corners[6] = corners[2] + ez;
  corners[7] = corners[4] + ez;
}

void RKPartBase::RenderBounds(u32 code) {
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  if (!camera) return;
  // A code of 0 skips the sphere test; otherwise a nonzero classification leaves the box undrawn.
  if (code != 0 && camera->ClassifySphere(fCenter, fRadius) != 0) return;
  Point3F corners[8];
  BoxCorners(camera->GetObjectToCamera(), box, corners);
  RKProjectedPoint projected[8];
  camera->ProjectPoints(8, corners, projected);
  for (const auto& edge : kBoxEdges) DrawBoundsLine(0, projected[edge[0]], projected[edge[1]]);
}

// One bit for each face the point lies beyond, at most one per axis. A point exactly on a face
// counts as inside. For a box from 0 to 10 on each axis, (-1, 5, 12) gives kOutLowX | kOutHighZ.
u32 RKPartBase::Outcode(const Point3F& p) const {
  u32 code = 0;
  if (p.x < box.min.x)
    code |= kOutLowX;
  else if (p.x > box.max.x)
    code |= kOutHighX;
  if (p.y < box.min.y)
    code |= kOutLowY;
  else if (p.y > box.max.y)
    code |= kOutHighY;
  if (p.z < box.min.z)
    code |= kOutLowZ;
  else if (p.z > box.max.z)
    code |= kOutHighZ;
  return code;
}

// Needs a's outcode, with no bit shared with b's. Only the faces a lies beyond are tried, since a
// segment coming from outside must enter through one of them. For a box from 0 to 10 with a = (-5,
// 5, 5) and b = (5, 5, 5), the plane is x = 0, t is 5 / 10 = 0.5, and y = z = 5 lies within the
// face, so the segment hits.
bool RKPartBase::Crosses(const Point3F& a, const Point3F& b, u32 code) const {
  // The end a lies outside on every face its outcode names and b does not lie beyond the
  // same face, so the differences divided by below are never zero.
  if (code & (kOutLowX | kOutHighX)) {
    const f32 plane = (code & kOutLowX) ? box.min.x : box.max.x;
    const f32 t = (plane - a.x) / (b.x - a.x);
    const f32 y = a.y + t * (b.y - a.y);
    const f32 z = a.z + t * (b.z - a.z);
    if (box.min.y <= y && y <= box.max.y && box.min.z <= z && z <= box.max.z) return true;
  }
  if (code & (kOutLowY | kOutHighY)) {
    const f32 plane = (code & kOutLowY) ? box.min.y : box.max.y;
    const f32 t = (plane - a.y) / (b.y - a.y);
    const f32 x = a.x + t * (b.x - a.x);
    const f32 z = a.z + t * (b.z - a.z);
    if (box.min.x <= x && x <= box.max.x && box.min.z <= z && z <= box.max.z) return true;
  }
  if (code & (kOutLowZ | kOutHighZ)) {
    const f32 plane = (code & kOutLowZ) ? box.min.z : box.max.z;
    const f32 t = (plane - a.z) / (b.z - a.z);
    const f32 x = a.x + t * (b.x - a.x);
    const f32 y = a.y + t * (b.y - a.y);
    if (box.min.x <= x && x <= box.max.x && box.min.y <= y && y <= box.max.y) return true;
  }
  return false;
}

// The matrix must lead from the sphere's space into this part's. The radius is used unscaled, so a
// scaling matrix would not be reflected in it. Touching spheres count as a hit.
bool RKPartBase::IntersectsSphere(const Matrix3F& matrix, const SphereF& sphere) const {
  Point3F p;
  Point3F::MultiplyMatrix3F(sphere.centre, matrix, p);
  p -= fCenter;
  return !(static_cast<f64>(fRadius) + sphere.radius < p.Length());
}

bool RKPartBase::CollideLine(const Matrix3F& matrix, const SegmentF& segment) const {
  Point3F a;
  Point3F b;
  Point3F::MultiplyMatrix3F(segment.start, matrix, a);
  Point3F::MultiplyMatrix3F(segment.end, matrix, b);
  const u32 ca = Outcode(a);
  const u32 cb = Outcode(b);
  if (ca == 0 || cb == 0) return true;
  // A shared bit means both ends lie beyond the same face, so the segment cannot reach the box.
  // Passing this test also gives Crosses the precondition it divides by.
  if (ca & cb) return false;
  return Crosses(a, b, ca);
}

// Brings the other box's corners into this part's space, then reports a hit when a corner lies
// inside this box or one of the 12 edges passes through it.
bool RKPartBase::CollideBox(const Matrix3F& matrix, const Box3F& other) const {
  Point3F corners[8];
  BoxCorners(matrix, other, corners);
  u32 codes[8];
  for (int i = 0; i < 8; ++i) {
    codes[i] = Outcode(corners[i]);
    if (codes[i] == 0) return true;
  }
  for (const auto& edge : kBoxEdges) {
    const u32 c0 = codes[edge[0]];
    if ((c0 & codes[edge[1]]) == 0 && Crosses(corners[edge[0]], corners[edge[1]], c0)) return true;
  }
  return false;
}

// The cheap sphere test comes first and spares the corner and edge work for distant parts. The
// matrix leads from the other part's space into this one's.
bool RKPartBase::Collide(const Matrix3F& matrix, const RKPartBase* other) const {
  if (!other) return false;
  const SphereF sphere{other->fCenter, other->fRadius};
  return IntersectsSphere(matrix, sphere) && CollideBox(matrix, other->box);
}

// ---- Persistence ----

bool RKPartBase::Read(StreamIO& stream, u32 version) {
  // Checked before any field is read, so a short chunk fails the load with the part's fields
  // untouched.
  if (GetPayloadRemaining(stream) < kBaseSavedSize) {
    FailCurrentLoad("a part shorter than its base fields");
    return false;
  }
  if (!ReadI32(stream, &fTransform) || !ReadI32(stream, &fIDnumber)) return false;
  if (version == 0) {
    i32 v[4];
    if (!stream.Read(sizeof v, v)) return false;
    fRadius = static_cast<f32>(v[0]);
    fCenter.Set(static_cast<f32>(v[1]), static_cast<f32>(v[2]), static_cast<f32>(v[3]));
  } else {
    f32 v[4];
    if (!ReadF32(stream, &v[0]) || !stream.Read(12, &v[1])) return false;
    fRadius = v[0];
    fCenter.Set(v[1], v[2], v[3]);
  }
  return true;
}

// Writes the fields in the order Read expects. Version 0 is lossy: a radius of 1.75 comes back as
// 1.
bool RKPartBase::Write(StreamIO& stream, u32 version) const {
  if (!stream.Write(4, &fTransform) || !stream.Write(4, &fIDnumber)) return false;
  if (version == 0) {
    const i32 v[4] = {TruncateToI32(fRadius), TruncateToI32(fCenter.x), TruncateToI32(fCenter.y),
                      TruncateToI32(fCenter.z)};
    return stream.Write(sizeof v, v);
  }
  const f32 v[4] = {fRadius, fCenter.x, fCenter.y, fCenter.z};
  return stream.Write(sizeof v, v);
}

void RKPartBase::Dump(i32 depth, i32 indent) const {
  ClassItem::Dump(depth, indent);
  if (depth == 0) return;
  std::printf("%*cfTransform: %d\n", indent, ' ', fTransform);
  std::printf("%*cfIDnumber: %d\n", indent, ' ', fIDnumber);
  std::printf("%*cfRadius: %f\n", indent, ' ', static_cast<double>(fRadius));
  std::printf("%*cfCenter: (%f,%f,%f)\n", indent, ' ', static_cast<double>(fCenter.x),
              static_cast<double>(fCenter.y), static_cast<double>(fCenter.z));
}

// ---- Part list ----

RKPartList::~RKPartList() { DeleteChildren(); }

// The list owns both the children and the pointer array. Deleting a null slot is harmless, and the
// reset fields let the list be filled again.
void RKPartList::DeleteChildren() {
  for (i32 i = 0; i < fnParts; ++i) delete fParts[i];
  PersistFree(fParts);
  fParts = nullptr;
  fnParts = 0;
}

// Takes over the array and the parts in it. The array must come from PersistAlloc, because
// PersistFree releases it, and must not be the one already held, which is freed first. Sphere and
// box stay as they were.
void RKPartList::SetChildren(RKPartBase** children, i32 count) {
  DeleteChildren();
  fParts = children;
  fnParts = children && count > 0 ? count : 0;
}

// The new array is allocated before the old one is touched, so a failure leaves the list intact.
// Each append moves the array, so pointers obtained from FindSlotById go stale.
bool RKPartList::AppendChild(RKPartBase* part) {
  auto** grown = static_cast<RKPartBase**>(
      PersistAlloc(sizeof(RKPartBase*) * (static_cast<std::size_t>(fnParts) + 1)));
  if (!grown) return false;
  if (fnParts) std::memcpy(grown, fParts, sizeof(RKPartBase*) * static_cast<std::size_t>(fnParts));
  grown[fnParts] = part;
  PersistFree(fParts);
  fParts = grown;
  ++fnParts;
  return true;
}

// Takes ownership on success; on false the caller still owns the part. The sphere grows to enclose
// the new child, while the box waits for ComputeBounds.
bool RKPartList::AddPart(RKPartBase* part) {
  if (!part || !AppendChild(part)) return false;
  Point3F d = part->GetCenter() - fCenter;
  const f64 distance = d.Length();
  const f64 r1 = fRadius;
  const f64 r2 = part->GetRadius();
  if (distance + r2 <= r1) return true;
  if (distance + r1 <= r2) {
    fCenter = part->GetCenter();
    fRadius = part->GetRadius();
    return true;
  }
  // Neither sphere contains the other here, so distance is above zero. With radius 1 at x = 0 and
  // a child of radius 1 at x = 4, the new radius is (4 + 1 + 1) / 2 = 3 and the centre moves by (3
  // - 1) / 4 of the way, to x = 2, covering -1 to 5.
  const f64 radius = (distance + r1 + r2) / 2;
  d *= static_cast<f32>((radius - r1) / distance);
  fCenter += d;
  fRadius = static_cast<f32>(radius);
  return true;
}

void RKPartList::Render(u32 code) {
  ApplyTransform(this);
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i]) fParts[i]->Render(code);
  }
}

void RKPartList::RemapMaterials(const u32* table) {
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i]) fParts[i]->RemapMaterials(table);
  }
}

// Searches depth first, the list itself before its children, so with duplicate ids the first in
// that order is returned.
RKPartBase* RKPartList::FindById(i32 id) {
  if (fIDnumber == id) return this;
  for (i32 i = 0; i < fnParts; ++i) {
    if (!fParts[i]) continue;
    if (RKPartBase* found = fParts[i]->FindById(id)) return found;
  }
  return nullptr;
}

// Returns the address of the owning pointer, through which a child can be replaced. The list's own
// id is not considered, since its slot belongs to its parent.
RKPartBase** RKPartList::FindSlotById(i32 id) {
  for (i32 i = 0; i < fnParts; ++i) {
    if (!fParts[i]) continue;
    if (fParts[i]->fIDnumber == id) return &fParts[i];
    if (RKPartBase** slot = fParts[i]->FindSlotById(id)) return slot;
  }
  return nullptr;
}

// Children are computed before they are merged. The box starts at the list's centre, so it
// contains that point even when no child does.
void RKPartList::ComputeBounds() {
  RKPartBase::ComputeBounds();
  for (i32 i = 0; i < fnParts; ++i) {
    RKPartBase* child = fParts[i];
    if (!child) continue;
    child->ComputeBounds();
    box.min.SetMin(child->GetBox().min);
    box.max.SetMax(child->GetBox().max);
  }
}

void RKPartList::RenderBounds(u32 code) {
  ApplyTransform(this);
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i]) fParts[i]->RenderBounds(code);
  }
}

// The list does not add itself, just what its children contribute.
u32 RKPartList::CollectParts(PartCollectList* list) {
  u32 n = 0;
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i]) n += fParts[i]->CollectParts(list);
  }
  return n;
}

// Counts what Write emits: base fields, the child count and a chunk for each child present. Zero
// signals failure, either from a child or from a total beyond 32 bits.
u32 RKPartList::GetSavedSize() const {
  u64 size = kBaseSavedSize + 4;
  for (i32 i = 0; i < fnParts; ++i) {
    if (!fParts[i]) continue;
    const u32 child = GetChunkSize(fParts[i]);
    if (child == 0) return 0;
    size += child;
  }
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKPartList::GetObjectSize() const {
  u64 size = sizeof(RKPartList) + sizeof(RKPartBase*) * static_cast<u64>(fnParts);
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i]) size += fParts[i]->GetObjectSize();
  }
  // Unlike GetSavedSize, an oversized total is held at the maximum instead of being reported as 0.
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKPartList::Read(StreamIO& stream, u32 version) {
  DeleteChildren();
  if (!RKPartBase::Read(stream, version)) return false;
  u32 count = 0;
  if (!stream.Read(4, &count)) return false;
  // Every child takes at least a chunk header.
  if (count > 0x7FFFFFFFu || count > GetPayloadRemaining(stream) / 8) {
    FailCurrentLoad("a part list counts more children than its chunk holds");
    return false;
  }
  if (count == 0) return true;
  u32 capacity = 0;
  for (u32 i = 0; i < count; ++i) {
    if (!GrowPersistArray(&fParts, &capacity, i, count)) return false;
    std::unique_ptr<ClassItem> item = Load(stream, version);
    const ReadFrame* frame = GetCurrentFrame();
    // A null item alone is not an error and leaves the slot without a part; the frame's flag tells
    // a failed load apart from that.
    if (frame && frame->failed) return false;
    if (item) {
      std::unique_ptr<RKPartBase> part = OwnedAs<RKPartBase>(std::move(item));
      if (!part) {
        FailCurrentLoad("a part list holds an object that is not a part");
        return false;
      }
      fParts[i] = part.release();
    }
    // Raised one child at a time, so after a failure the list owns exactly the slots already
    // handled and its destructor can release them.
    fnParts = static_cast<i32>(i + 1);
    // A bad stream status matters only while more children are due; after the last one it does not
    // fail the read.
    if (stream.GetStatus() != kStreamOk && i + 1 < count) return false;
  }
  return true;
}

bool RKPartList::Write(StreamIO& stream, u32 version) const {
  if (!RKPartBase::Write(stream, version)) return false;
  u32 count = 0;
  // Null slots are left out of the count because no chunk is written for them. A list of A, null,
  // B is stored as two children, so B moves to index 1 when read back.
  for (i32 i = 0; i < fnParts; ++i) count += fParts[i] ? 1 : 0;
  if (!stream.Write(4, &count)) return false;
  for (i32 i = 0; i < fnParts; ++i) {
    if (fParts[i] && !Save(fParts[i], stream, version)) return false;
  }
  return true;
}

void RKPartList::Dump(i32 depth, i32 indent) const {
  RKPartBase::Dump(depth, indent);
  if (depth == 0) return;
  std::printf("%*cfnParts: %d\n", indent, ' ', fnParts);
  for (i32 i = 0; i < fnParts; ++i) {
    // Each level spends one unit of depth, and a part reached with depth 0 prints none of its
    // fields here.
    if (fParts[i]) fParts[i]->Dump(depth - 1, indent + 1);
  }
}
