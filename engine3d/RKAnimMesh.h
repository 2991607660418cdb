// A triangle mesh whose vertex positions are stored once per keyframe: faces with a texture
// coordinate index per corner and a material each, one texture-coordinate table, and the
// keyframes, each a full vertex set with an index into the normal table per vertex. The
// first keyframe is the one drawn.
//
// Drawing transforms and projects the keyframe's vertices, drops the faces that look away
// (front faces run clockwise on the screen), lights only the vertices of the faces left, cuts
// the faces that cross the near plane by a table of cases and hands each face to the
// submission routine of its material's shading mode.
#pragma once

#include "engine3d/RKPart.h"

struct RKAnimFace {
  u32 vert[3];
  u32 tex[3];
  u32 material;  // index in the current material list
  f32 extra;     // kept and dumped, not drawn
};
static_assert(sizeof(RKAnimFace) == 32, "the stored face record");

struct RKAnimVertex {
  Point3F position;
  u32 normalIndex;  // into the normal table
};
static_assert(sizeof(RKAnimVertex) == 16, "the stored vertex record");

struct RKAnimKeyframe {
  RKAnimVertex* vertices = nullptr;  // the mesh's vertex count of them, from PersistAlloc
  f32 duration = 0.0f;
};

class RKAnimMesh : public RKPartBase {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(42);
  static constexpr u32 kVersion = 1;
  // The version word and the four counts.
  static constexpr u32 kHeadSize = 20;

  RKAnimMesh() = default;
  ~RKAnimMesh() override;

  void Render(u32 code) override;
  void RemapMaterials(const u32* table) override;
  void ComputeBounds() override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  // The payload after the version word (the loader reads it); refuses counts the chunk
  // cannot hold and faces that name a vertex or texture coordinate the mesh does not have.
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Replaces the keyframes with copies: count keyframes of vertexCount vertices each.
  bool SetKeyframes(const RKAnimKeyframe* keyframes, i32 count, i32 vertexCount);
  // Replaces faces and texture coordinates with copies; false when a face names a vertex or
  // coordinate the mesh does not have (the mesh is then left as it was).
  bool SetFaces(const RKAnimFace* faces, i32 faceCount, const Point2F* texCoords,
                i32 texCoordCount);

  i32 GetFaceCount() const { return faceCount; }
  i32 GetVertexCount() const { return vertexCount; }
  i32 GetKeyframeCount() const { return keyframeCount; }
  i32 GetTexCoordCount() const { return texCoordCount; }
  const RKAnimFace* GetFaces() const { return faces; }
  const RKAnimKeyframe* GetKeyframe(i32 i) const {
    return i >= 0 && i < keyframeCount ? &keyframes[i] : nullptr;
  }

 private:
  void ReleaseKeyframes();
  void ReleaseFaces();
  bool FacesFit(const RKAnimFace* list, i32 count, i32 texCount) const;

  i32 faceCount = 0;
  RKAnimFace* faces = nullptr;
  Point2F* texCoords = nullptr;
  i32 texCoordCount = 0;
  RKAnimKeyframe* keyframes = nullptr;
  i32 keyframeCount = 0;
  i32 vertexCount = 0;
  i32 currentIndex = -1;
  RKAnimKeyframe* current = nullptr;
};
