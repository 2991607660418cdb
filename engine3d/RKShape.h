// Shapes and their placed instances. RKShape is the root of a loaded 3D model: a part list
// that also carries the lengths of the model's animation sequences and its material list.
// Shapes are loaded by name from ".rk2" (or ".rks") files with a ".rkm" material list of the
// same base name beside them, and are shared. RKShapeInstance places a shape in the world
// with its own animation frames (one per sequence), an optional replacement material list and
// a transform context; the aircraft and the scenery's artifacts own instances.
//
// Sequence numbers are the shape's animated node numbers: the owner of an instance sets the
// frame of node n with SetShapeNodeFrame, and the cell-animation parts driven by sequence n
// show the child of that frame.
#pragma once

#include <cassert>
#include <memory>

#include "engine3d/RKContext.h"
#include "engine3d/RKPart.h"

class GFXPalette;
class PoolAlloc;
class RKMaterialList;
class RKShape;

// The current frame of each animation sequence of one instance.
class RKAnimationState {
 public:
  // frameCounts is the shape's table (shared, not owned); every frame starts at 0.
  RKAnimationState(u32 count, const u32* frameCounts);
  ~RKAnimationState();
  RKAnimationState(const RKAnimationState&) = delete;
  RKAnimationState& operator=(const RKAnimationState&) = delete;

  // From their pool (16000 blocks; [MemControl] "NumRKCell" changes it).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static PoolAlloc& GetPool();

  i32 GetNodeCount() const { return static_cast<i32>(count); }
  // The number of frames of a sequence; 0 for a sequence the shape does not have, which
  // callers are expected to have ruled out against GetNodeCount (debug builds assert it).
  i32 GetFrameCount(i32 node) const;
  // The current frame of a sequence; 0 for a sequence the shape does not have.
  u32 GetFrame(i32 node) const;
  // A sequence the shape does not have is ignored.
  void SetFrame(i32 node, u32 frame);

 private:
  u32 count = 0;  // 0 when the frames could not be allocated
  const u32* frameCounts = nullptr;
  std::unique_ptr<u32[]> frames;
};
// The name the aircraft and the scenery know it by.
using ShapeAnimState = RKAnimationState;

// The animation state of the instance being drawn (null while a shape without sequences, or
// nothing, is drawn); the cell-animation parts read it and take null as frame 0 everywhere.
RKAnimationState* GetCurrentAnimationState();
void SetCurrentAnimationState(RKAnimationState* state);

void ConfigureAnimStatePool(u16 count);

class RKShape : public RKPartList {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(101);
  static constexpr u32 kOldClassTag = MakeEngineTag(100);
  static constexpr u32 kVersion = 1;

  RKShape() = default;
  ~RKShape() override;

  // Shapes of exactly this class come from a pool of 7000 blocks; derived shapes (the
  // scenery's runway shape) from the heap.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static void ConfigurePool(u16 count);
  static PoolAlloc& GetPool();

  // The shape in the named file and the material list of the same base name with ".rkm"
  // (its textures prepared against palette), which the shape owns. A name without an
  // extension tries ".rk2", then ".rks". Null when no file opens or the file holds no shape.
  static std::unique_ptr<RKShape> Load(const char* name, const GFXPalette* palette);

  void Render(u32 code) override;
  void RenderBounds(u32 code) override;
  // The boxes of the whole tree.
  void RenderAllBounds(u32 code);
  u32 CollectParts(PartCollectList* list) override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  bool Read(StreamIO& stream, u32 version) override;
  // Always writes version 1.
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Attaches a list the shape does not own (null: none) and returns the one attached before.
  // The list the shape owns stays the shape's, attached or not, so that the previous list
  // can be attached again (the runway shapes swap shared lists in on every draw).
  RKMaterialList* SetMaterialList(RKMaterialList* list);
  // Attaches a list the shape owns; the list it owned before is deleted.
  void AdoptMaterialList(std::unique_ptr<RKMaterialList> list);
  RKMaterialList* GetMaterialList() const { return materialList; }
  // Whether the attached list is the shape's own.
  bool OwnsMaterialList() const { return materialList && materialList == ownedMaterialList.get(); }
  // The shadow and the scenery size things by it: the root's bounding radius.
  f32 GetSize() const { return fRadius; }

  i32 GetSequenceCount() const { return sequenceCount; }
  const u32* GetSequenceLengths() const { return sequences; }
  // Replaces the sequence table with a copy; false when it cannot be allocated.
  bool SetSequences(i32 count, const u32* lengths);

 private:
  template <typename Draw>
  void RenderClassified(u32 code, Draw draw);
  void ReleaseSequences();

  i32 sequenceCount = 0;
  u32* sequences = nullptr;  // one length in frames per sequence, from PersistAlloc, owned
  RKMaterialList* materialList = nullptr;  // the list drawn with
  std::unique_ptr<RKMaterialList> ownedMaterialList;
};

class RKShapeInstance : public RKRenderItem {
 public:
  RKShapeInstance(RKShape* shape, u8 ownTransform);
  ~RKShapeInstance() override;

  // From their pool (16000 blocks).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static PoolAlloc& GetPool();

  // Attaches a shape: a new animation state when it has sequences (all frames 0), no
  // material override.
  void SetShape(RKShape* shape);
  RKShape* GetShape() const { return shape; }
  RKAnimationState* GetAnimationState() const { return animationState.get(); }
  i32 GetAnimatedNodeCount() const { return animationState ? animationState->GetNodeCount() : 0; }
  // 0 without an animation state or for a node the shape does not have; callers check the
  // node against GetAnimatedNodeCount first, and debug builds assert that they did.
  i32 GetNodeFrameCount(i32 node) const {
    assert(animationState && "a sequence the shape does not have");
    return animationState ? animationState->GetFrameCount(node) : 0;
  }
  i32 GetSequenceLength(i32 sequence) const { return GetNodeFrameCount(sequence); }
  // The list the instance draws with instead of its shape's (null: the shape's own).
  void SetMaterialOverride(RKMaterialList* list) { materialOverride = list; }
  RKMaterialList* GetMaterialOverride() const { return materialOverride; }

  void SetPosition(const Point3F& position) { context.SetPosition(position); }
  void SetRotation(const EulerF& angles) { context.SetRotation(angles); }
  void SetAngles(const EulerF& angles) { context.SetRotation(angles); }
  Matrix3F* GetTransform() { return context.GetTransform(); }
  RKContext& GetContext() { return context; }

  void Render(u32 code) override;
  void RenderBounds(u32 code);
  void RenderAllBounds(u32 code);
  // Empties the list, then collects the shape's parts (the shown frame of each animation).
  u32 CollectParts(PartCollectList* list);
  // Whether any part of b's shape meets one of a's, with a and b placed by their matrices;
  // the first pair found goes to pair (parts of a, then of b) when it is given.
  static bool Collide(RKShapeInstance* a, const Matrix3F& matrixA, RKShapeInstance* b,
                      const Matrix3F& matrixB, RKPartBase** pair);

 private:
  void ApplyOwnTransform();

  RKShape* shape = nullptr;  // shared, not owned
  std::unique_ptr<RKAnimationState> animationState;
  RKMaterialList* materialOverride = nullptr;  // not owned
  RKContext context;
  u8 ownTransform = 0;  // the camera takes the instance's transform before each draw

  // Brackets one use of the shape with this instance's animation state.
  struct AnimationScope {
    explicit AnimationScope(const RKShapeInstance& instance);
    ~AnimationScope();
    RKAnimationState* saved;
  };
};

// Sets the current frame of one sequence of the instance; ignored without an animation state
// or for a sequence the shape does not have.
void SetShapeNodeFrame(RKShapeInstance* instance, i32 sequence, u32 frame);
