// Authoring of the 3D library's stored objects for the data tools: memory and file output
// through the objects' own writers, builders of materials and material lists, part lists
// with fitted bounding spheres, and 8-bit textures written with the palette they were
// authored against.
#pragma once

#include <string>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKAnimMesh.h"
#include "engine3d/RKBitmapFrame.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKPart.h"
#include "foundation/Stream.h"

class GFXBitmap;
class GFXPalette;

namespace rkauthor {

// A seekable write stream over memory that grows as it is written, so that objects of
// unknown size can have their chunk sizes back-patched.
class MemoryWriter : public StreamIO {
 public:
  i32 GetPosition() override { return static_cast<i32>(cursor); }
  bool SetPosition(i32 pos) override;
  u32 HasCapability(u32 n) override;
  bool Write(u32 count, const void* buffer) override;
  bool Read(u32 count, void* buffer) override;

  std::vector<u8> bytes;

 private:
  size_t cursor = 0;
};

// The object as one chunk at the start of a file.
bool SaveObject(const ClassItem* object, std::vector<u8>* bytes, u32 version = 0);
bool SaveObjectFile(const ClassItem* object, const std::string& hostPath, u32 version = 0);
bool WriteHostFile(const std::string& hostPath, const std::vector<u8>& bytes);

// ---- Materials ----
RKMaterial* MakeNullMaterial();
RKMaterial* MakePaletteMaterial(u32 colourIndex, u32 type);
RKMaterial* MakeRGBMaterial(u8 red, u8 green, u8 blue, u32 type);
// mapping 0 to 7; flags adds Transparent, Translucent, Perspective, Clamp or Filter. Null
// when the name does not fit the 19 characters of the field or the mapping is out of range.
RKMaterial* MakeTextureMaterial(const char* textureName, u32 type, u32 mapping, u32 flags);

// Fills the levels of a material list in order, level 0 first; owns what it was given
// until Build.
class MaterialListBuilder {
 public:
  explicit MaterialListBuilder(i32 materialsPerLevel) : perLevel(materialsPerLevel) {}
  ~MaterialListBuilder();
  MaterialListBuilder(const MaterialListBuilder&) = delete;
  MaterialListBuilder& operator=(const MaterialListBuilder&) = delete;

  MaterialListBuilder& Add(RKMaterial* material);
  // The list of every level added; null when a material was missing or a level is short.
  RKMaterialList* Build();

 private:
  std::vector<RKMaterial*> materials;
  i32 perLevel;
  bool failed = false;
};

// ---- Parts ----
// A list of the children with the id; its box and a sphere that encloses every child's
// sphere and box are fitted.
RKPartList* MakePartList(i32 id, const std::vector<RKPartBase*>& children);
// Fits the part's bounding box and a sphere around the box's centre that encloses the
// children's spheres (a list) or the box itself.
void FitBounds(RKPartBase* part);

// ---- Meshes ----
// One face as authored: three or four corners wound as the software rasteriser fills them
// (clockwise on the screen) when seen from the side the outward normal points to, with
// texture coordinates per corner.
struct AuthorFace {
  Point3F corners[4];
  Point2F uv[4];
  i32 count = 0;
  i32 material = 0;
  Point3F normal{0.0f, 0.0f, 1.0f};  // unit, outward

  Point3F Centre() const;
};

// A face of the corners (3 or 4, a convex planar polygon in either order), its normal pointing
// to the side of outward, wound for that side. Corners that do not span a plane give a face
// of count 0.
AuthorFace MakeFace(const std::vector<Point3F>& corners, i32 material, const Point3F& outward);
// The same with texture coordinates per corner (kept with their corners when re-wound).
AuthorFace MakeFace(const std::vector<Point3F>& corners, const std::vector<Point2F>& uv,
                    i32 material, const Point3F& outward);

// Collects faces into one mesh: corners carry their face's normal (flat faces), every face
// gets its own centre vertex with the outward normal, equal vertices are shared.
class MeshBuilder {
 public:
  // False (and nothing added) for a face of fewer than three corners.
  bool Add(const AuthorFace& face);
  i32 GetFaceCount() const { return static_cast<i32>(faces.size()); }
  // The mesh with its box and a sphere around the box's centre that holds every vertex.
  RKMesh* Build(i32 id) const;

 private:
  i32 VertexOf(const Point3F& position, const Point3F& normal);
  i32 TexCoordOf(const Point2F& uv);

  std::vector<RKMeshVertex> vertices;
  std::vector<Point2F> texCoords;
  std::vector<RKMeshFace> faces;
  bool anyTexture = false;
};

// A mesh's box, and the smallest sphere about the box's centre that holds every vertex.
void FitMeshBounds(RKMesh* mesh);
// The same for every part of a tree, inside out: each list's box and sphere hold every
// vertex of the meshes below it (every frame of a cell-animation part, every keyframe of an
// animated mesh).
void FitTreeBounds(RKPartBase* part);

// ---- Animated meshes and bitmap frames ----
// The normal-table entry nearest a unit direction.
u32 NearestNormalIndex(const Point3F& normal);
// An animated mesh whose keyframes are the lists of faces, which must match face for face and
// corner for corner (a four-corner face becomes two triangles); every corner is a vertex of
// its own that takes its face's normal, and every keyframe lasts duration. Box and sphere are
// fitted to every keyframe. Null when the keyframes do not match or hold no face.
RKAnimMesh* MakeAnimMesh(i32 id, const std::vector<std::vector<AuthorFace>>& keyframes,
                         f32 duration);
// A sprite of texture material `material` anchored at texel (xOffset, yOffset) from the top
// left, scale world units per texel, about centre with the radius that holds it.
RKBitmapFramePart* MakeBitmapFrame(i32 id, i32 material, f32 scale, i32 xOffset, i32 yOffset,
                                   bool squishRotate, const Point3F& centre, f32 radius);

// ---- Textures ----
// Writes an 8-bit bitmap as a Windows bitmap (or "PBMP" when windowsBitmap is false) whose
// colour table is the palette it was authored against.
bool SaveTexture(GFXBitmap* bitmap, const GFXPalette* palette, const std::string& hostPath,
                 bool windowsBitmap);

}  // namespace rkauthor
