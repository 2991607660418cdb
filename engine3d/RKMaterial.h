// Materials say how a face is filled: nothing, a palette colour, an RGB colour matched to
// the palette, or a texture; and whether it is unlit, flat- or smooth-shaded. A material
// list holds the materials of one shape in one or more detail levels of equal size; faces
// refer to materials by index within the current level. Lists live in their own ".rkm"
// files, one RKMaterialList chunk each.
//
// Before drawing, a material is prepared (LoadTexture): its texture comes from the material
// texture cache, its texture-coordinate mapping is chosen and its shading mode, the number
// that selects the drawing routine, is computed:
//   0 nothing, 1 to 3 colour fills (unlit, flat, smooth), 4 to 6 affine textures and
//   7 to 9 perspective-corrected textures (unlit, flat, smooth).
#pragma once

#include "engine3d/ClassItem.h"
#include "engine3d/MaterialTextureCache.h"
#include "foundation/Point.h"
#include "graphics/MaterialView.h"

class GFXBitmap;
class GFXPalette;
class PoolAlloc;
class RKMaterial;
struct MaterialTextureEntry;

// Kinds.
constexpr u32 kMaterialNull = 0;
constexpr u32 kMaterialPalette = 1;
constexpr u32 kMaterialRGB = 2;
constexpr u32 kMaterialTexture = 3;
// Types.
constexpr u32 kMaterialUnlit = 0;
constexpr u32 kMaterialFlat = 1;
constexpr u32 kMaterialSmooth = 2;
// Flags.
constexpr u32 kMaterialTransparent = 0x1;
constexpr u32 kMaterialTranslucent = 0x2;
constexpr u32 kMaterialPerspective = 0x4;
constexpr u32 kMaterialMappingShift = 3;  // bits 3 to 5: texture-coordinate mapping 0 to 7
constexpr u32 kMaterialMappingMask = 0x38;
constexpr u32 kMaterialClamp = 0x40;
constexpr u32 kMaterialFilter = 0x80;
// Render options (set at run time, never saved).
constexpr u32 kMaterialUseValue = 0x1;
constexpr u32 kMaterialExtraOption = 0x2;

constexpr u32 kMaterialNameSize = 20;  // the name field, NUL included

// Writes the mapped texture coordinates of source into destination and returns it.
using MapTexCoordsFn = Point2F* (*)(const RKMaterial* material, const Point2F* source,
                                    Point2F* destination);

// The shading mode of a kind, a perspective flag and a type; 0 for a kind or type outside
// the table.
u32 ShadingModeFor(u32 kind, bool perspective, u32 type);

class RKMaterial : public ClassItem, public MaterialView {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(31);
  // Payload bytes before the name.
  static constexpr u32 kFixedSavedSize = 32;

  RKMaterial();
  ~RKMaterial() override;

  // Materials come from their pool (6000 blocks; [MemControl] "NumRKMat" changes it).
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  static void ConfigurePool(u16 count);
  static PoolAlloc& GetPool();

  u32 GetClassTag() const override { return kClassTag; }
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override { return sizeof(RKMaterial); }
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  // Prepares the material once (later calls only count): palette matching for RGB, the
  // texture and its mapping for a texture, and the shading mode. palette may be null: the
  // current polygon target's palette is used then, else index 0. skipTexture leaves the
  // texture to the caller (the terrain brings its own).
  void LoadTexture(const GFXPalette* palette, bool skipTexture);
  void ReleaseTexture();
  void SelectShadingMode();

  // The texture prepared for the current texture mode, or null.
  GFXBitmap* GetBitmap() const;
  // Texture coordinates through the chosen mapping; without a texture they pass unchanged.
  Point2F* MapTexCoords(const Point2F* source, Point2F* destination) const;
  Point2F* MapTexCoord(const Point2F* source, Point2F* destination) const {
    return MapTexCoords(source, destination);
  }
  // Whether the drawing paths may draw the material: a shading mode other than 0 and, for
  // a texture, a texture that loaded.
  bool IsDrawable() const;
  u32 GetMapping() const { return (flags & kMaterialMappingMask) >> kMaterialMappingShift; }

  void SetName(const char* name);
  const char* GetName() const { return textureName; }
  void SetRenderOption(u32 bits, bool on) {
    renderOptions = on ? (renderOptions | bits) : (renderOptions & ~bits);
  }

  // The stored fields the accessors below read, as an authoring tool sets them.
  void SetMaterialFlags(u32 bits) { flags = bits; }
  void SetMaterialValue(f32 v) { value = v; }
  void SetColourIndex(u32 index) { colourIndex = index; }
  // Red, green, blue and the stored fourth byte.
  void SetColour(u8 red, u8 green, u8 blue, u8 fourth = 0) {
    rgb[0] = red;
    rgb[1] = green;
    rgb[2] = blue;
    rgb[3] = fourth;
  }
  const u8* GetColourBytes() const { return rgb; }

  // MaterialView.
  u32 GetMaterialFlags() const override { return flags; }
  u32 GetRenderOptions() const override { return renderOptions; }
  f32 GetMaterialValue() const override { return value; }
  u32 GetColourIndex() const override { return colourIndex; }
  void GetColour(u8* red, u8* green, u8* blue) const override;
  GFXBitmap* GetTexture() override { return GetBitmap(); }

  i32 useCount = 0;
  MaterialTextureRef texture;  // while prepared, of a texture material
  u32 shadingMode = 0;
  MapTexCoordsFn mapTexCoords = nullptr;
  u32 kind = kMaterialNull;
  u32 type = kMaterialUnlit;
  u32 extra = 0;

 private:
  u32 renderOptions = 0;
  f32 value = 1.0f;
  u32 colourIndex = 0;
  u8 rgb[4] = {};
  u32 flags = 0;
  char textureName[kMaterialNameSize] = {};
};

class RKMaterialList : public ClassItem {
 public:
  static constexpr u32 kClassTag = MakeEngineTag(30);

  RKMaterialList() = default;
  ~RKMaterialList() override;

  // The list stored in the named file (found through the resource finder inside a scope of
  // the name's directory), its textures prepared when loadTextures is set; null when the
  // file is not found or holds no material list.
  static std::unique_ptr<RKMaterialList> Load(const char* name, const GFXPalette* palette,
                                              bool loadTextures);

  u32 GetClassTag() const override { return kClassTag; }
  // The two counts and every material's whole chunk.
  u32 GetSavedSize() const override;
  u32 GetObjectSize() const override;
  bool Read(StreamIO& stream, u32 version) override;
  bool Write(StreamIO& stream, u32 version) const override;
  void Dump(i32 depth, i32 indent) const override;

  void LoadTextures(const GFXPalette* palette);
  // Levels outside the list are held to its first or last level.
  void SetDetailLevel(i32 level);
  i32 GetDetailLevel() const { return currentLevel; }
  i32 GetDetailLevelCount() const { return detailLevels; }
  i32 GetMaterialCount() const { return materialsPerLevel; }
  // The material at index i of the current level; null outside the level.
  RKMaterial* GetMaterial(i32 i) const;
  // Any material by its position in the whole array.
  RKMaterial* GetMaterialAt(i32 i) const;

  // Takes ownership of materials: perLevel x levels of them, level 0 first, in an array
  // from PersistAlloc.
  bool SetMaterials(RKMaterial** array, i32 perLevel, i32 levels);

 private:
  i32 materialsPerLevel = 0;
  i32 detailLevels = 1;
  RKMaterial** materials = nullptr;  // perLevel x levels, level 0 first, from PersistAlloc
  i32 currentLevel = 0;
  i32 currentOffset = 0;

  void DeleteMaterials();
  i32 TotalCount() const { return materialsPerLevel * detailLevels; }
};
