/*
 * Loads shared 3D models and draws, measures, stores and collides them through instances that each
 * hold one placement. Loading opens the shape file, builds the part tree, computes its bounds and
 * attaches the material list beside it. An instance lends the shared shape its own data for one
 * call: its animation state through a file-level pointer, its replacement material list through
 * the shape's attached list, and its transform through the current camera. The first two are put
 * back afterwards; the camera keeps the transform. A shape must outlive its instances, which hold
 * plain pointers to it and to its sequence table.
 */
#include "engine3d/RKShape.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine3d/RKMaterial.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/PoolAlloc.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"

namespace {

// Points at the state of the instance in use without owning it; an instance clears it before its
// state is destroyed. One unlocked pointer serves all instances, so two threads cannot draw or
// collect instances at once.
RKAnimationState* gCurrentAnimationState = nullptr;

constexpr u32 kNameBufferSize = 512;

// A name's extension starts at its first '.' (or is its end).
char* ExtensionOf(char* name) {
  // The first dot counts, not the last: "jet.low.rk2" has the extension ".low.rk2", and replacing
  // that with ".rkm" gives "jet.rkm". A dot in a folder name would match too, so Load passes the
  // bare file name.
  char* dot = std::strchr(name, '.');
  return dot ? dot : name + std::strlen(name);
}

bool ReplaceExtension(char* name, const char* extension) {
  char* at = ExtensionOf(name);
  const size_t used = static_cast<size_t>(at - name);
  // The 1 is the terminating null. The name must sit in a buffer of kNameBufferSize characters; if
  // the result would not fit, the name is left as it was.
  if (used + std::strlen(extension) + 1 > kNameBufferSize) return false;
  std::strcpy(at, extension);
  return true;
}

}  // namespace

RKAnimationState* GetCurrentAnimationState() { return gCurrentAnimationState; }
void SetCurrentAnimationState(RKAnimationState* state) { gCurrentAnimationState = state; }

// ---- Animation state ----

PoolAlloc& RKAnimationState::GetPool() {
  static PoolAlloc pool(static_cast<u16>(sizeof(RKAnimationState)), 16000, "RKAnimationState");
  return pool;
}

void* RKAnimationState::operator new(std::size_t size) noexcept {
  return GetPool().AllocForSize(size);
}
void RKAnimationState::operator delete(void* p, std::size_t size) noexcept {
  GetPool().FreeForSize(p, size);
}

void ConfigureAnimStatePool(u16 count) {
  if (count > 0) RKAnimationState::GetPool().SetBlockCount(count);
}

RKAnimationState::RKAnimationState(u32 count_, const u32* frameCounts_)
    : frameCounts(frameCounts_) {
  // count is set only once the frames exist, so after a failed allocation it stays 0 and the range
  // checks in the accessors turn every node away.
  if (count_ > 0 && frameCounts_) {
    frames.reset(new (std::nothrow) u32[count_]());
    if (frames) count = count_;
  }
}

RKAnimationState::~RKAnimationState() = default;

i32 RKAnimationState::GetFrameCount(i32 node) const {
  assert(node >= 0 && static_cast<u32>(node) < count && "a sequence the shape does not have");
  if (node < 0 || static_cast<u32>(node) >= count) return 0;
  return static_cast<i32>(frameCounts[node]);
}

u32 RKAnimationState::GetFrame(i32 node) const {
  if (node < 0 || static_cast<u32>(node) >= count) return 0;
  return frames[node];
}

void RKAnimationState::SetFrame(i32 node, u32 frame) {
  if (node < 0 || static_cast<u32>(node) >= count) return;
  // Stored as given, without comparing it with the sequence's length.
  frames[node] = frame;
}

// ---- Shape ----

PoolAlloc& RKShape::GetPool() {
  static PoolAlloc pool(static_cast<u16>(sizeof(RKShape)), 7000, "RKShape");
  return pool;
}

void* RKShape::operator new(std::size_t size) noexcept { return GetPool().AllocForSize(size); }
// The virtual destructor makes size that of the object's real class, so the pool can tell exact
// shapes from larger derived ones, just as operator new did.
void RKShape::operator delete(void* p, std::size_t size) noexcept {
  GetPool().FreeForSize(p, size);
}

void RKShape::ConfigurePool(u16 count) {
  if (count > 0) GetPool().SetBlockCount(count);
}

RKShape::~RKShape() { ReleaseSequences(); }

void RKShape::ReleaseSequences() {
  PersistFree(sequences);
  sequences = nullptr;
  sequenceCount = 0;
}

bool RKShape::SetSequences(i32 count, const u32* lengths) {
  if (count < 0 || (count > 0 && !lengths)) return false;
  u32* table = nullptr;
  if (count > 0) {
    // The copy is made before the old table is released, so a failed allocation leaves the shape
    // unchanged, and lengths may even be the shape's own table.
    table = static_cast<u32*>(PersistAlloc(sizeof(u32) * static_cast<size_t>(count)));
    if (!table) return false;
    std::memcpy(table, lengths, sizeof(u32) * static_cast<size_t>(count));
  }
  // Animation states point at the table released here, so existing instances need SetShape again
  // after a replacement.
  ReleaseSequences();
  sequences = table;
  sequenceCount = count;
  return true;
}

RKMaterialList* RKShape::SetMaterialList(RKMaterialList* list) {
  RKMaterialList* previous = materialList;
  materialList = list;
  return previous;
}

void RKShape::AdoptMaterialList(std::unique_ptr<RKMaterialList> list) {
  // The pointer is taken before the move empties list. Assigning the owner then deletes the
  // previously owned list, by which time materialList no longer points at it. A null list leaves
  // the shape without one.
  materialList = list.get();
  ownedMaterialList = std::move(list);
}

std::unique_ptr<RKShape> RKShape::Load(const char* name, const GFXPalette* palette) {
  if (!name) return nullptr;
  // Must live until the function returns: it makes the name's folder the search path, and the bare
  // file names below are looked up there.
  SearchPathScope scope(name);
  if (!scope.IsValid() || !scope.GetFileName()[0]) return nullptr;
  char buffer[kNameBufferSize];
  // Room for a four-character extension and the null, so the longest accepted file name has 507
  // characters, whether or not it brings its own extension.
  if (std::strlen(scope.GetFileName()) + 5 > kNameBufferSize) return nullptr;
  std::strcpy(buffer, scope.GetFileName());
  const bool added = std::strchr(buffer, '.') == nullptr;
  if (added) std::strcat(buffer, ".rk2");
  ResourceStream stream = ResourceFinder::Open(buffer);
  if (!stream && added) {
    ReplaceExtension(buffer, ".rks");
    stream = ResourceFinder::Open(buffer);
  }
  if (!stream) return nullptr;
  std::unique_ptr<ClassItem> item = ClassItem::Load(*stream, 0);
  // Closed before anything else is opened, because a provider is itself the stream it hands out
  // and a later open could reuse the same object.
  stream.reset();
  if (!item) {
    plat::DebugPrintf("RKShape: \"%s\" holds no readable shape\n", buffer);
    return nullptr;
  }
  // A file of another class is not a shape, whatever it holds.
  const u32 tag = item->GetClassTag();
  // The move empties item, which is why its tag was read first for the message.
  std::unique_ptr<RKShape> shape = OwnedAs<RKShape>(std::move(item));
  if (!shape) {
    plat::DebugPrintf("RKShape: \"%s\" holds class 0x%08x, not a shape\n", buffer, tag);
    return nullptr;
  }
  // RenderClassified tests this sphere, so the bounds must be ready before the first draw.
  shape->ComputeBounds();
  if (ReplaceExtension(buffer, ".rkm")) {
    // A missing material list does not fail the load; Render then leaves the target's current list
    // in place.
    if (std::unique_ptr<RKMaterialList> list = RKMaterialList::Load(buffer, palette, true))
      shape->AdoptMaterialList(std::move(list));
  }
  return shape;
}

// Classifies the shape when asked to, and runs draw with the target's rectangle clip turned
// off while the shape lies wholly inside the view, so its faces skip the clip stages.
template <typename Draw>
void RKShape::RenderClassified(u32 code, Draw draw) {
  // Asking for classification needs a current camera; without one nothing is drawn. A code already
  // worked out by the caller is used as it is.
  if (code == kRenderClassifySelf) {
    RKCamera* camera = GetCurrentCamera();
    if (!camera) return;
    code = camera->ClassifySphere(fCenter, fRadius);
  }
  if (code == kClassifyOutside) return;
  PolygonTarget* target = GetPolygonTarget();
  // Only the side-plane flag matters here: codes 0 and 2 turn the rectangle clip off, while 4 and
  // 6 leave it as it is.
  const bool clipOff = (code & kClassifyCrossesSide) == 0;
  bool wasClipping = false;
  if (clipOff) wasClipping = PolygonTarget::SetRectClip(target, false);
  draw(target, code);
  // Restores the earlier setting rather than forcing the clip on, so a draw nested in another
  // keeps the outer one's state.
  if (clipOff) PolygonTarget::SetRectClip(target, wasClipping);
}

void RKShape::Render(u32 code) {
  RenderClassified(code, [this](PolygonTarget* target, u32 classified) {
    void* previousList = nullptr;
    // The target's list is swapped only for this tree and put back after it, so the next shape
    // does not inherit these materials.
    if (materialList) previousList = PolygonTarget::SwapMaterialList(target, materialList);
    RKPartList::Render(classified);
    if (materialList) PolygonTarget::SwapMaterialList(target, previousList);
  });
}

void RKShape::RenderBounds(u32 code) {
  // Draws the shape's own bounds alone; the qualified call skips the list's override, which
  // RenderAllBounds uses to reach the children.
  RenderClassified(
      code, [this](PolygonTarget*, u32 classified) { RKPartBase::RenderBounds(classified); });
}

void RKShape::RenderAllBounds(u32 code) {
  RenderClassified(
      code, [this](PolygonTarget*, u32 classified) { RKPartList::RenderBounds(classified); });
}

u32 RKShape::CollectParts(PartCollectList* list) {
  // The shape collects itself before its children; RKShapeInstance::Collide relies on this order
  // and takes entry 0 as the whole shape.
  const u32 own = RKPartBase::CollectParts(list);
  return own + RKPartList::CollectParts(list);
}

u32 RKShape::GetSavedSize() const {
  const u32 list = RKPartList::GetSavedSize();
  // 0 means the size is unknown, so it is passed on instead of being added to.
  if (list == 0) return 0;
  // The 8 bytes are the version word and the sequence count that Write puts around the list. Three
  // sequences add 8 + 12 = 20 bytes.
  const u64 size = static_cast<u64>(list) + 8 + 4 * static_cast<u64>(sequenceCount);
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKShape::GetObjectSize() const {
  // Swaps the list's fixed size for the shape's, keeping whatever the list counted beyond it. The
  // sum is 64-bit and stops at UINT32_MAX instead of wrapping.
  const u64 size = static_cast<u64>(RKPartList::GetObjectSize()) - sizeof(RKPartList) +
                   sizeof(RKShape) + 4 * static_cast<u64>(sequenceCount);
  return size > UINT32_MAX ? UINT32_MAX : static_cast<u32>(size);
}

bool RKShape::Read(StreamIO& stream, u32 version) {
  // Emptied first, so a read that fails leaves no sequences rather than the old ones.
  ReleaseSequences();
  if (!RKPartList::Read(stream, version)) return false;
  u32 count = 0;
  if (!stream.Read(4, &count)) return false;
  // Checked before allocating: the count must fit the signed field, and its 4-byte entries must
  // fit the rest of the chunk. With 10 bytes left, at most 2 sequences pass.
  if (count > 0x7FFFFFFFu || count > GetPayloadRemaining(stream) / 4) {
    FailCurrentLoad("a shape counts more sequences than its chunk holds");
    return false;
  }
  if (count == 0) return true;
  auto* table = static_cast<u32*>(PersistReadRecords(stream, count, 4));
  if (!table) return false;
  sequences = table;
  sequenceCount = static_cast<i32>(count);
  return true;
}

bool RKShape::Write(StreamIO& stream, u32 version) const {
  (void)version;
  const u32 v = kVersion;
  // The version word goes ahead of the list's data. Read does not fetch it from the stream but
  // receives the version as a parameter.
  if (!stream.Write(4, &v) || !RKPartList::Write(stream, kVersion)) return false;
  const u32 count = static_cast<u32>(sequenceCount);
  if (!stream.Write(4, &count)) return false;
  return count == 0 || stream.Write(4 * count, sequences);
}

void RKShape::Dump(i32 depth, i32 indent) const {
  ClassItem::Dump(depth, indent);
  if (depth == 0) return;
  // The width pads the blank to indent columns, so indent 4 gives four spaces.
  std::printf("%*cfnSequences: %3d\n", indent, ' ', sequenceCount);
  std::printf("%*cSequence Lengths:\n", indent, ' ');
  for (i32 i = 0; i < sequenceCount; ++i)
    std::printf("%*c%3d\n", indent + 1, ' ', static_cast<int>(sequences[i]));
  RKPartList::Dump(depth - 1, indent + 1);
}

// ---- Instance ----

PoolAlloc& RKShapeInstance::GetPool() {
  static PoolAlloc pool(static_cast<u16>(sizeof(RKShapeInstance)), 16000, "RKShapeInstance");
  return pool;
}

void* RKShapeInstance::operator new(std::size_t size) noexcept {
  return GetPool().AllocForSize(size);
}
void RKShapeInstance::operator delete(void* p, std::size_t size) noexcept {
  GetPool().FreeForSize(p, size);
}

RKShapeInstance::RKShapeInstance(RKShape* shape_, u8 ownTransform_) {
  SetShape(shape_);
  ownTransform = ownTransform_;
}

RKShapeInstance::~RKShapeInstance() {
  if (gCurrentAnimationState == animationState.get()) gCurrentAnimationState = nullptr;
}

void RKShapeInstance::SetShape(RKShape* shape_) {
  shape = shape_;
  // Cleared before the reset below, or the global would point at a deleted state.
  if (gCurrentAnimationState == animationState.get()) gCurrentAnimationState = nullptr;
  animationState.reset();
  if (shape && shape->GetSequenceCount() > 0) {
    // The pool's operator new is noexcept, so when it returns null the constructor is skipped and
    // the pointer stays null.
    animationState.reset(new RKAnimationState(static_cast<u32>(shape->GetSequenceCount()),
                                              shape->GetSequenceLengths()));
    // A state whose frames could not be allocated is dropped, so the instance draws as one without
    // sequences.
    if (animationState && animationState->GetNodeCount() == 0) animationState.reset();
  }
  materialOverride = nullptr;
}

// Every instance draws with its own state, or with none: a shape with cell-animation parts
// and no sequences then shows frame 0, never what another instance left behind.
RKShapeInstance::AnimationScope::AnimationScope(const RKShapeInstance& instance)
    : saved(gCurrentAnimationState) {
  gCurrentAnimationState = instance.animationState.get();
}

RKShapeInstance::AnimationScope::~AnimationScope() { gCurrentAnimationState = saved; }

void RKShapeInstance::Render(u32 code) {
  if (code == kClassifyOutside || !shape) return;
  AnimationScope scope(*this);
  RKMaterialList* shapesList = nullptr;
  const bool override = materialOverride != nullptr;
  // Only the attached list moves: the list the shape owns stays the shape's.
  if (override) shapesList = shape->SetMaterialList(materialOverride);
  // Must come before the shape is drawn, since the shape is classified and drawn with the same
  // camera.
  ApplyOwnTransform();
  shape->Render(code);
  if (override) shape->SetMaterialList(shapesList);
}

void RKShapeInstance::ApplyOwnTransform() {
  if (!ownTransform) return;
  if (RKCamera* camera = GetCurrentCamera()) camera->SetObjectTransform(*context.GetTransform());
}

void RKShapeInstance::RenderBounds(u32 code) {
  if (code == kClassifyOutside || !shape) return;
  AnimationScope scope(*this);
  ApplyOwnTransform();
  shape->RenderBounds(code);
}

void RKShapeInstance::RenderAllBounds(u32 code) {
  if (code == kClassifyOutside || !shape) return;
  AnimationScope scope(*this);
  ApplyOwnTransform();
  shape->RenderAllBounds(code);
}

u32 RKShapeInstance::CollectParts(PartCollectList* list) {
  if (!list) return 0;
  // Only the count and flag are reset; entries past count may be stale.
  list->count = 0;
  list->truncated = 0;
  if (!shape) return 0;
  AnimationScope scope(*this);
  return shape->CollectParts(list);
}

bool RKShapeInstance::Collide(RKShapeInstance* a, const Matrix3F& matrixA, RKShapeInstance* b,
                              const Matrix3F& matrixB, RKPartBase** pair) {
  if (!a || !b || !a->shape || !b->shape) return false;
  // b's space to a's: b's placement, then the inverse of a's.
  Matrix3F inverseA = matrixA;
  inverseA.Inverse();
  Matrix3F rel;
  // With a at x = 100 and b at x = 130, both unrotated, b's origin lands at x = 30 in a's space.
  Matrix3F::Multiply(matrixB, inverseA, rel);
  PartCollectList partsA;
  PartCollectList partsB;
  a->CollectParts(&partsA);
  b->CollectParts(&partsB);
  if (partsA.count == 0 || partsB.count == 0) return false;
  // Entry 0 stands for each whole shape, so one failed test here saves up to 99 * 99 part tests.
  if (!partsA.parts[0]->Collide(rel, partsB.parts[0])) return false;
  // Starts at 1, so a shape that collected only itself never collides. Parts cut off by the list's
  // capacity are not tested.
  for (u32 i = 1; i < partsA.count; ++i) {
    for (u32 j = 1; j < partsB.count; ++j) {
      if (partsA.parts[i]->Collide(rel, partsB.parts[j])) {
        // pair needs room for two pointers and is written only on a hit.
        if (pair) {
          pair[0] = partsA.parts[i];
          pair[1] = partsB.parts[j];
        }
        return true;
      }
    }
  }
  return false;
}

void SetShapeNodeFrame(RKShapeInstance* instance, i32 sequence, u32 frame) {
  if (RKAnimationState* state = instance ? instance->GetAnimationState() : nullptr)
    state->SetFrame(sequence, frame);
}
