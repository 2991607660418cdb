// Authoring of the 3D library's stored objects for the data tools: memory and file output
// through the objects' own writers, builders of materials and material lists, part lists
// with fitted bounding spheres, and 8-bit textures written with the palette they were
// authored against.
#pragma once

#include <string>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"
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

// ---- Textures ----
// Writes an 8-bit bitmap as a Windows bitmap (or "PBMP" when windowsBitmap is false) whose
// colour table is the palette it was authored against.
bool SaveTexture(GFXBitmap* bitmap, const GFXPalette* palette, const std::string& hostPath, bool windowsBitmap);

}  // namespace rkauthor
