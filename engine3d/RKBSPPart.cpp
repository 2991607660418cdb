#include "engine3d/RKBSPPart.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kNodeBytes = 24;
constexpr u32 kPerNodeBytes = kNodeBytes + 4;

bool IsEmpty(u32 link) { return (link & kBSPLinkEmpty) != 0; }
bool IsChild(u32 link) { return !IsEmpty(link) && (link & kBSPLinkChild) != 0; }

f32 FromFixed(i32 v) { return static_cast<f32>(v) / 65536.0f; }

// A stack of links: the first few on the C++ stack, deeper ones in a vector.
class LinkStack {
 public:
  void Push(u32 link) {
    if (count < kLocal)
      local[count++] = link;
    else
      spill.push_back(link);
  }
  bool Pop(u32* link) {
    if (!spill.empty()) {
      *link = spill.back();
      spill.pop_back();
      return true;
    }
    if (count == 0) return false;
    *link = local[--count];
    return true;
  }

 private:
  static constexpr u32 kLocal = 64;
  u32 local[kLocal];
  u32 count = 0;
  std::vector<u32> spill;
};

}  // namespace

RKBSPPart::~RKBSPPart() { ReleaseNodes(); }

void RKBSPPart::ReleaseNodes() {
  PersistFree(nodes);
  PersistFree(transforms);
  nodes = nullptr;
  transforms = nullptr;
  nodeCount = 0;
}

// Node links only ever point further down the array and name each node at most once, so the
// links form a tree: the walk ends, and visits every node once. Child links stay inside the
// list.
bool RKBSPPart::LinksLeadDown(const RKBSPNode* list, i32 count) const {
  std::vector<u8> named(static_cast<size_t>(count), 0);
  for (i32 k = 0; k < count; ++k) {
    for (u32 link : {list[k].front, list[k].back}) {
      if (IsEmpty(link)) continue;
      const u32 index = link & kBSPLinkIndexMask;
      if (IsChild(link)) {
        if (index >= static_cast<u32>(fnParts)) return false;
        continue;
      }
      if (index <= static_cast<u32>(k) || index >= static_cast<u32>(count) || named[index]++)
        return false;
    }
  }
  return true;
}

bool RKBSPPart::SetNodes(const RKBSPNode* list, const i32* indices, i32 count) {
  if (count <= 0 || !list || !LinksLeadDown(list, count)) return false;
  const size_t n = static_cast<size_t>(count);
  auto* copy = static_cast<RKBSPNode*>(PersistAlloc(sizeof(RKBSPNode) * n));
  auto* slots = static_cast<i32*>(PersistAlloc(sizeof(i32) * n));
  if (!copy || !slots) {
    PersistFree(copy);
    PersistFree(slots);
    return false;
  }
  std::memcpy(copy, list, sizeof(RKBSPNode) * n);
  for (size_t i = 0; i < n; ++i) slots[i] = indices ? indices[i] : -1;
  ReleaseNodes();
  nodes = copy;
  transforms = slots;
  nodeCount = count;
  return true;
}

// ---- Drawing ----

void RKBSPPart::Render(u32 code) {
  ApplyTransform(this);
  RKCamera* camera = GetCurrentCamera();
  if (!camera || nodeCount <= 0) return;
  // Children may draw in other transform slots; the eye is taken in this part's space first.
  const Point3F eye = camera->GetEyeInObject();
  // The walk keeps the links still to draw on a stack of its own, so a deep tree from a file
  // cannot exhaust the machine's; a child may be another BSP part with a walk of its own.
  LinkStack pending;
  pending.Push(0);
  u32 link = 0;
  while (pending.Pop(&link)) {
    if (IsEmpty(link)) continue;
    const i32 index = static_cast<i32>(link & kBSPLinkIndexMask);
    if (IsChild(link)) {
      if (fParts[index]) fParts[index]->Render(code);
      continue;
    }
    // The side away from the eye is drawn first, so it is pushed last.
    const RKBSPNode& node = nodes[index];
    const bool behind = Distance(index, eye) < 0.0;
    pending.Push(behind ? node.back : node.front);
    pending.Push(behind ? node.front : node.back);
  }
}

f64 RKBSPPart::Distance(i32 k, const Point3F& eye) const {
  const RKBSPNode& node = nodes[k];
  Point3F e = eye;
  if (const Matrix3F* entry = GetTransformEntry(transforms[k])) {
    // The eye in the entry's space: the translation taken off, the rotation undone.
    RMatrix3F inverse = *entry;
    inverse.Transpose();
    Point3F::MultiplyRMatrix3F(eye - entry->t, inverse, e);
  }
  return static_cast<f64>(node.normal.x) * e.x + static_cast<f64>(node.normal.y) * e.y +
         static_cast<f64>(node.normal.z) * e.z - node.coeff;
}

// ---- Persistence ----

u32 RKBSPPart::GetSavedSize() const {
  const u32 list = RKPartList::GetSavedSize();
  if (list == 0) return 0;
  const u64 size = static_cast<u64>(list) + 8 + static_cast<u64>(kPerNodeBytes) * nodeCount;
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKBSPPart::GetObjectSize() const {
  const u64 size = static_cast<u64>(RKPartList::GetObjectSize()) - sizeof(RKPartList) +
                   sizeof(RKBSPPart) +
                   (sizeof(RKBSPNode) + sizeof(i32)) * static_cast<u64>(nodeCount);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKBSPPart::Read(StreamIO& stream, u32 version) {
  ReleaseNodes();
  if (!RKPartList::Read(stream, version)) return false;
  u32 count = 0;
  if (!stream.Read(4, &count)) return false;
  if (count == 0 || count > 0x3FFFFFFFu || count > GetPayloadRemaining(stream) / kPerNodeBytes) {
    FailCurrentLoad("a BSP part without nodes, or with more than its chunk holds");
    return false;
  }
  auto* list = static_cast<RKBSPNode*>(PersistReadRecords(stream, count, kNodeBytes));
  auto* slots = static_cast<i32*>(PersistReadRecords(stream, count, 4));
  auto fail = [&]() {
    PersistFree(list);
    PersistFree(slots);
    return false;
  };
  if (!list || !slots) return fail();
  if (version == 0) {
    // The old planes are 16.16 fixed point in the same places.
    for (u32 k = 0; k < count; ++k) {
      i32 plane[4];
      std::memcpy(plane, &list[k], sizeof plane);
      list[k].normal.Set(FromFixed(plane[0]), FromFixed(plane[1]), FromFixed(plane[2]));
      list[k].coeff = FromFixed(plane[3]);
    }
  }
  if (!LinksLeadDown(list, static_cast<i32>(count))) {
    FailCurrentLoad("a BSP node links outside its tree or back up it");
    return fail();
  }
  nodes = list;
  transforms = slots;
  nodeCount = static_cast<i32>(count);
  return true;
}

bool RKBSPPart::Write(StreamIO& stream, u32 version) const {
  (void)version;
  const u32 own = kVersion;
  const u32 count = static_cast<u32>(nodeCount);
  return stream.Write(4, &own) && RKPartList::Write(stream, kVersion) && stream.Write(4, &count) &&
         (count == 0 ||
          (stream.Write(kNodeBytes * count, nodes) && stream.Write(4 * count, transforms)));
}

void RKBSPPart::Dump(i32 depth, i32 indent) const {
  RKPartList::Dump(depth, indent);
  if (depth == 0) return;
  auto d = [](f32 f) { return static_cast<double>(f); };
  std::printf("%*cnodeCount: %d\n", indent, ' ', nodeCount);
  for (i32 k = 0; k < nodeCount; ++k) {
    const RKBSPNode& n = nodes[k];
    std::printf("%*cnormal: (%6f, %6f, %6f)\n", indent, ' ', d(n.normal.x), d(n.normal.y),
                d(n.normal.z));
    std::printf("%*ccoeff: %f\n", indent, ' ', d(n.coeff));
    std::printf("%*cfront: %8x  back: %8x\n", indent, ' ', n.front, n.back);
  }
  std::printf("%*cTransforms:\n", indent, ' ');
  for (i32 k = 0; k < nodeCount; ++k) std::printf("%*c%3d\n", indent, ' ', transforms[k]);
}
