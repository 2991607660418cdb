// The shape part that holds polygons: vertices with normals, texture coordinates and faces
// (triangles and quads), each face with a material index and a centre vertex that carries the
// face's normal. Drawn through the current camera with vertex lighting: back faces are
// dropped by their centre vertex, the vertices the front faces use are transformed, projected
// and lit once, faces that cross the near plane are cut by a table of cases, and each face
// goes to the submission routine its material's shading mode selects.
//
// The faces index the material list the polygon target holds (the shape installs its own);
// without one, or for an index outside it, a face is not drawn.
#pragma once

#include "engine3d/RKLight.h"
#include "engine3d/RKPart.h"

class PoolAlloc;
class RKMaterialList;

// One face: a triangle repeats its third vertex (vertex[3] == vertex[2]).
struct RKMeshFace {
  i32 vertex[4];
  i32 texCoord[4];
  i32 centre;    // the face's centre vertex: a point of the face and its outward normal
  i32 material;  // index in the current level of the target's material list
  f32 extra1;
  u32 extra2;

  bool IsTriangle() const { return vertex[3] == vertex[2]; }
};
static_assert(sizeof(RKMeshFace) == 48, "the stored face record");

using RKMeshVertex = RKObjectVertex;

class RKMesh : public RKPartBase {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(43);
  static constexpr u32 kOldClassTag = MakeEngineTag(40);
  static constexpr u32 kVersion = 1;
  // Bytes of the version word and the three counts.
  static constexpr u32 kHeadSize = 16;

  RKMesh() = default;
  ~RKMesh() override;

  // Meshes of exactly this class come from a pool of 8000 blocks ([MemControl] "NumRKMesh").
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static void ConfigurePool(u16 count);
  static PoolAlloc& GetPool();

  void Render(u32 code) override;
  void RemapMaterials(const u32* table) override;
  void ComputeBounds() override;

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  // Refuses counts the chunk cannot hold and faces that name a vertex or texture coordinate
  // the mesh does not have.
  bool Read(StreamIO& stream, u32 version) override;
  // Always version 1 with float arrays.
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Takes copies of the arrays; false when the faces name what the arrays do not hold.
  bool SetArrays(const RKMeshVertex* vertices, i32 vertexCount, const Point2F* texCoords,
                 i32 texCoordCount, const RKMeshFace* faces, i32 faceCount);
  // Whether every face's indices lie inside the arrays.
  bool FacesAreValid() const;

  i32 GetVertexCount() const { return vertexCount; }
  i32 GetTexCoordCount() const { return texCoordCount; }
  i32 GetFaceCount() const { return faceCount; }
  const RKMeshVertex* GetVertices() const { return vertices; }
  const Point2F* GetTexCoords() const { return texCoords; }
  const RKMeshFace* GetFaces() const { return faces; }

 private:
  void ReleaseArrays();
  // Version 0's integer vertices and coordinates, read into the arrays, become floats; its
  // stored faces become faces.
  void ConvertVersionZero(const u8* storedFaces, i32 storedFaceCount);

  RKMeshVertex* vertices = nullptr;
  i32 vertexCount = 0;
  Point2F* texCoords = nullptr;
  i32 texCoordCount = 0;
  RKMeshFace* faces = nullptr;
  i32 faceCount = 0;
};

// What the last RKMesh::Render did, for the developer tools and the tests.
struct RKMeshStats {
  u32 meshesDrawn = 0;   // meshes that got past their sphere test
  u32 facesVisible = 0;  // front faces with a drawable material
  u32 verticesTransformed = 0;
  u32 facesClipped = 0;  // faces that crossed the near plane and were cut
  u32 facesDropped = 0;  // faces wholly (or diagonally) behind the near plane
};
RKMeshStats& GetMeshStats();
void ResetMeshStats();
