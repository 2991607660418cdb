/*
 * Prepares the materials that faces are filled with, and loads, saves and prints them and the
 * lists that own them. A material does nothing useful for drawing until LoadTexture has run: that
 * call fixes the palette index or texture, the mapping function and the shading mode, which
 * MapTexCoords and IsDrawable then read. Preparation is counted, so a texture is let go by the
 * ReleaseTexture that matches the first LoadTexture. A list owns one flat array of materials,
 * level after level, and finds a face's material by adding the offset of the current level.
 * Loading checks counts against the bytes left in the chunk before it allocates.
 */
#include "engine3d/RKMaterial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/PoolAlloc.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"
#include "platform/kernel/System.h"

namespace {

// mode = kShadingModes[kind][perspective][type]
constexpr u32 kShadingModes[4][2][3] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{1, 2, 3}, {1, 2, 3}},
    {{1, 2, 3}, {1, 2, 3}},
    {{4, 5, 6}, {7, 8, 9}},
};

// Indexed by the type, so the order follows Unlit 0, Flat 1, Smooth 2.
const char* const kTypeNames[3] = {"Unlit", "Flat", "Smooth"};

// The eight texture-coordinate mappings, scaled to the prepared texture. With Clamp, a
// texture whose prepared height is not 256 keeps v inside the image.
template <int kMapping>
Point2F* MapCoords(const RKMaterial* material, const Point2F* source, Point2F* destination) {
  // The scale belongs to the texture as the cache prepared it, so it is asked for at each call and
  // not kept in the material.
  const Point2F scale = MaterialTextureCache::GetScale(material->texture.get());
  const f32 u = source->x;
  const f32 v = source->y;
  f32 outU = 0.0f;
  f32 outV = 0.0f;
  // Mappings 4 to 7 swap the axes as well as mirroring them. Mapping 4, for example, takes (0.25,
  // 0.5) to (0.5, 0.75) before the scale is applied.
  switch (kMapping) {
    case 0:
      outU = u;
      outV = v;
      break;
    case 1:
      outU = 1.0f - u;
      outV = v;
      break;
    case 2:
      outU = u;
      outV = 1.0f - v;
      break;
    case 3:
      outU = 1.0f - u;
      outV = 1.0f - v;
      break;
    case 4:
      outU = v;
      outV = 1.0f - u;
      break;
    case 5:
      outU = 1.0f - v;
      outV = 1.0f - u;
      break;
    case 6:
      outU = v;
      outV = u;
      break;
    default:
      outU = 1.0f - v;
      outV = u;
      break;
  }
  // Mirroring comes before scaling, because 1 - u is a reflection only while the coordinates are
  // still in the unscaled 0..1 range.
  outU *= scale.x;
  outV *= scale.y;
  if (material->GetMaterialFlags() & kMaterialClamp) {
    const GFXBitmap* bitmap = MaterialTextureCache::GetBitmap(material->texture.get());
    if (bitmap && bitmap->GetHeight() != 256) outV = std::clamp(outV, 0.0f, 1.0f);
  }
  destination->Set(outU, outV);
  return destination;
}

// Position in the table is the mapping number held in flag bits 3 to 5. Flags of 0x28 give 0x28 >>
// 3 = 5 and so MapCoords<5>; three bits cannot index past the eight entries.
constexpr MapTexCoordsFn kMappings[8] = {MapCoords<0>, MapCoords<1>, MapCoords<2>, MapCoords<3>,
                                         MapCoords<4>, MapCoords<5>, MapCoords<6>, MapCoords<7>};

// Bytes the name takes in a file, its NUL included: "wall" gives 5 and an empty name 0. The scan
// stops at 19 characters, so the result never exceeds the 20-byte field.
u32 NameBytes(const char* name) {
  if (!name[0]) return 0;
  u32 n = 0;
  while (n < kMaterialNameSize - 1 && name[n]) ++n;
  return n + 1;
}

}  // namespace

// The range check guards the table lookup. A perspective smooth texture (3, true, 2) gives 9; for
// the colour kinds both perspective rows are equal, so the flag changes nothing.
u32 ShadingModeFor(u32 kind, bool perspective, u32 type) {
  if (kind > kMaterialTexture || type > kMaterialSmooth) return 0;
  return kShadingModes[kind][perspective ? 1 : 0][type];
}

// ---- Material ----

PoolAlloc& RKMaterial::GetPool() {
  // Built on first use, so it is ready for a material created during static initialisation too.
  static PoolAlloc pool(static_cast<u16>(sizeof(RKMaterial)), 6000);
  return pool;
}

// Since this operator is noexcept, a null result makes the new expression yield null without
// running the constructor.
void* RKMaterial::operator new(std::size_t size) noexcept { return GetPool().AllocForSize(size); }

// The destructor is virtual, so the size passed here is that of the object's real class even when
// it is deleted through a base pointer.
void RKMaterial::operator delete(void* p, std::size_t size) noexcept {
  GetPool().FreeForSize(p, size);
}

// Zero means no setting was given and keeps the pool's count.
void RKMaterial::ConfigurePool(u16 count) {
  if (count > 0) GetPool().SetBlockCount(count);
}

RKMaterial::RKMaterial() = default;

RKMaterial::~RKMaterial() = default;

// Clearing the whole field and copying at most 19 characters keeps the last byte zero, so the name
// is terminated even when it is cut. Null gives an empty name.
void RKMaterial::SetName(const char* name) {
  std::memset(textureName, 0, sizeof textureName);
  if (name) std::strncpy(textureName, name, kMaterialNameSize - 1);
}

// Each pointer may be null when the caller does not want that component.
void RKMaterial::GetColour(u8* red, u8* green, u8* blue) const {
  if (red) *red = rgb[0];
  if (green) *green = rgb[1];
  if (blue) *blue = rgb[2];
}

// Must be called again after kind, type or the perspective flag changes, since the drawing code
// reads the stored number.
void RKMaterial::SelectShadingMode() {
  shadingMode = ShadingModeFor(kind, (flags & kMaterialPerspective) != 0, type);
}

void RKMaterial::LoadTexture(const GFXPalette* palette, bool skipTexture) {
  // Only the step from 0 to 1 prepares anything. A texture that could not be acquired is therefore
  // not tried again until the count has gone back to 0.
  if (useCount++ != 0) return;
  switch (kind) {
    case kMaterialNull:
    case kMaterialPalette:
      flags = 0;
      break;
    case kMaterialRGB: {
      flags = 0;
      // The caller's palette wins over that of the polygon target's surface; with neither, the
      // index becomes 0.
      const GFXPalette* match = palette;
      if (!match) {
        if (GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget()))
          match = surface->GetPaletteObject();
      }
      // Red goes in the lowest byte: (16, 32, 48) is passed as 0x302010.
      colourIndex =
          match ? match->FindClosestNonStatic(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16)) : 0;
      break;
    }
    case kMaterialTexture:
      if (!skipTexture) {
        texture = MaterialTextureCache::Acquire(textureName, nullptr);
        // The flag is set on the cached bitmap itself, so it can only be done once the texture has
        // been acquired.
        if (texture && (flags & kMaterialTransparent)) {
          if (GFXBitmap* bitmap = MaterialTextureCache::GetBitmap(texture.get()))
            bitmap->flags |= kBitmapTransparent;
        }
      }
      // Chosen even when skipTexture is set, so that a caller who supplies the texture still gets
      // this material's mapping.
      mapTexCoords = kMappings[GetMapping()];
      break;
    default:
      break;
  }
  // Comes after the switch because the mode is computed from the flags, which some kinds have just
  // cleared.
  SelectShadingMode();
}

// Calls beyond the matching LoadTexture are ignored, so the count never goes negative. After two
// loads the first release only lowers the count to 1 and the second drops the texture. The shading
// mode stays, but IsDrawable then fails for want of a texture.
void RKMaterial::ReleaseTexture() {
  if (useCount <= 0) return;
  if (--useCount == 0 && kind == kMaterialTexture) {
    texture.reset();
    mapTexCoords = nullptr;
  }
}

GFXBitmap* RKMaterial::GetBitmap() const {
  return texture ? MaterialTextureCache::GetBitmap(texture.get()) : nullptr;
}

// The function pointer is null for an unprepared material and for the kinds without a texture; the
// coordinates are then copied.
Point2F* RKMaterial::MapTexCoords(const Point2F* source, Point2F* destination) const {
  if (mapTexCoords) return mapTexCoords(this, source, destination);
  *destination = *source;
  return destination;
}

bool RKMaterial::IsDrawable() const {
  if (shadingMode == 0) return false;
  return kind != kMaterialTexture || texture != nullptr;
}

// Eight fields of four bytes make the fixed 32, the last being the name length; a material named
// "wall" takes 37 bytes.
u32 RKMaterial::GetSavedSize() const { return kFixedSavedSize + NameBytes(textureName); }

// Reads the fields in the order Write puts them. On failure the object may be partly filled, so
// the caller has to discard it.
bool RKMaterial::Read(StreamIO& stream, u32 version) {
  (void)version;
  if (GetPayloadRemaining(stream) < kFixedSavedSize) {
    FailCurrentLoad("a material shorter than its fields");
    return false;
  }
  u32 n = 0;
  if (!stream.Read(4, &kind) || !stream.Read(4, &value) || !stream.Read(4, &type) ||
      !stream.Read(4, &extra) || !stream.Read(4, &colourIndex) || !stream.Read(4, rgb) ||
      !stream.Read(4, &flags) || !stream.Read(4, &n)) {
    return false;
  }
  // The length counts the NUL, so 20 is the largest that fits. This check must precede the read
  // into textureName.
  if (n > kMaterialNameSize) {
    FailCurrentLoad("a material name longer than its field");
    return false;
  }
  if (n > GetPayloadRemaining(stream)) {
    FailCurrentLoad("a material name past the end of its chunk");
    return false;
  }
  std::memset(textureName, 0, sizeof textureName);
  if (n > 0) {
    if (!stream.Read(n, textureName)) return false;
    // The terminator is forced, whatever the last stored byte was.
    textureName[n - 1] = 0;
  }
  if (kind > kMaterialTexture || type > kMaterialSmooth) {
    // Outside the shading table: such a material is kept, and never drawn.
    plat::DebugPrintf("RKMaterial: kind %u, type %u is not a material; it is read as Null\n", kind,
                      type);
    kind = kMaterialNull;
    type = kMaterialUnlit;
  }
  return true;
}

bool RKMaterial::Write(StreamIO& stream, u32 version) const {
  (void)version;
  // Only the characters are copied into a zeroed buffer, which supplies the NUL. An empty name
  // writes a length of 0 and no bytes after it.
  const u32 n = NameBytes(textureName);
  char name[kMaterialNameSize] = {};
  if (n) std::memcpy(name, textureName, n - 1);
  return stream.Write(4, &kind) && stream.Write(4, &value) && stream.Write(4, &type) &&
         stream.Write(4, &extra) && stream.Write(4, &colourIndex) && stream.Write(4, rgb) &&
         stream.Write(4, &flags) && stream.Write(4, &n) && (n == 0 || stream.Write(n, name));
}

void RKMaterial::Dump(i32 depth, i32 indent) const {
  ClassItem::Dump(depth, indent);
  // Depth 0 asks for the class line alone; the list passes depth - 1 to its materials.
  if (depth == 0) return;
  switch (kind) {
    case kMaterialNull:
      std::printf("%*cNull\n", indent, ' ');
      return;
    case kMaterialPalette:
      std::printf("%*cPalette: #%d, ", indent, ' ', static_cast<int>(colourIndex));
      break;
    case kMaterialRGB:
      std::printf("%*cRGB: (%d,%d,%d) ", indent, ' ', rgb[0], rgb[1], rgb[2]);
      break;
    case kMaterialTexture:
      std::printf("%*cTexture: %s, ", indent, ' ', textureName);
      if (flags & kMaterialTransparent) std::printf("Transparent, ");
      if (flags & kMaterialTranslucent) std::printf("Translucent, ");
      if (flags & kMaterialPerspective) std::printf("Perspective, ");
      if (flags & kMaterialFilter) std::printf("Filter, ");
      if (flags & kMaterialClamp) std::printf("Clammp, ");
      break;
    default:
      std::printf("%*cGarbage material type\n", indent, ' ');
      return;
  }
  if (type <= kMaterialSmooth) {
    std::printf("%s\n", kTypeNames[type]);
  } else {
    std::printf("\n");
  }
}

// ---- Material list ----

RKMaterialList::~RKMaterialList() { DeleteMaterials(); }

// The total has to be taken before the counts are reset. The list ends as one empty level, with
// the current level and offset back at the start.
void RKMaterialList::DeleteMaterials() {
  const i32 total = materials ? TotalCount() : 0;
  for (i32 i = 0; i < total; ++i) delete materials[i];
  PersistFree(materials);
  materials = nullptr;
  materialsPerLevel = 0;
  detailLevels = 1;
  currentLevel = 0;
  currentOffset = 0;
}

// The arguments are checked before the old materials are deleted, so on false the list is
// unchanged and the array still belongs to the caller. The product must fit 32 bits because
// TotalCount multiplies in i32: 50000 x 50000 is refused.
bool RKMaterialList::SetMaterials(RKMaterial** array, i32 perLevel, i32 levels) {
  if (perLevel < 0 || levels < 1 || (perLevel > 0 && !array) ||
      static_cast<i64>(perLevel) * levels > INT32_MAX) {
    return false;
  }
  DeleteMaterials();
  materials = array;
  materialsPerLevel = perLevel;
  detailLevels = levels;
  return true;
}

std::unique_ptr<RKMaterialList> RKMaterialList::Load(const char* name, const GFXPalette* palette,
                                                     bool loadTextures) {
  SearchPathScope scope(name);
  if (!scope.IsValid()) return nullptr;
  ResourceStream stream = ResourceFinder::Open(scope.GetFileName());
  if (!stream) return nullptr;
  std::unique_ptr<ClassItem> item = ClassItem::Load(*stream, 0);
  // The stream is closed before the textures are looked for.
  stream.reset();
  if (!item) {
    plat::DebugPrintf("RKMaterialList: \"%s\" holds no readable material list\n", name);
    return nullptr;
  }
  // The tag check is what makes the static_cast below valid, as no run-time type check is made
  // there.
  if (item->GetClassTag() != kClassTag) {
    plat::DebugPrintf("RKMaterialList: \"%s\" holds class 0x%08x, not a material list\n", name,
                      item->GetClassTag());
    return nullptr;
  }
  std::unique_ptr<RKMaterialList> list(static_cast<RKMaterialList*>(item.release()));
  // Still inside the scope: the textures are found beside the list.
  if (loadTextures) list->LoadTextures(palette);
  return list;
}

u32 RKMaterialList::GetSavedSize() const {
  // Starts with the two 4-byte counts. The sum is kept in 64 bits; a material without a size, or a
  // total beyond 32 bits, makes the result 0.
  u64 size = 8;
  const i32 total = TotalCount();
  for (i32 i = 0; i < total; ++i) {
    const u32 chunk = GetChunkSize(materials ? materials[i] : nullptr);
    if (chunk == 0) return 0;
    size += chunk;
  }
  return size > UINT32_MAX ? 0 : static_cast<u32>(size);
}

u32 RKMaterialList::GetObjectSize() const { return sizeof(RKMaterialList); }

// The old contents go first and the members are set only at the end, so a failed read leaves an
// empty list.
bool RKMaterialList::Read(StreamIO& stream, u32 version) {
  DeleteMaterials();
  u32 perLevel = 0;
  u32 levels = 0;
  if (!stream.Read(4, &perLevel) || !stream.Read(4, &levels)) return false;
  // Every material takes at least its header and fixed fields.
  const u64 total = static_cast<u64>(perLevel) * levels;
  // Eight header bytes and 32 fixed bytes make 40. With 1000 bytes left in the chunk at most 25
  // materials are accepted, and 26 are refused before anything is allocated.
  constexpr u32 kSmallestMaterial = 8 + RKMaterial::kFixedSavedSize;
  if (perLevel > INT32_MAX || levels > INT32_MAX || total > INT32_MAX ||
      total > GetPayloadRemaining(stream) / kSmallestMaterial) {
    FailCurrentLoad("a material list counts more materials than its chunk holds");
    return false;
  }
  if (levels == 0) {
    FailCurrentLoad("a material list without detail levels");
    return false;
  }
  RKMaterial** array = nullptr;
  u32 capacity = 0;
  u32 loaded = 0;
  // The array is still local here, so this frees the materials loaded so far, which nothing else
  // owns.
  auto fail = [&]() {
    for (u32 i = 0; i < loaded; ++i) delete array[i];
    PersistFree(array);
    return false;
  };
  for (; loaded < total; ++loaded) {
    if (!GrowPersistArray(&array, &capacity, loaded, static_cast<u32>(total))) return fail();
    std::unique_ptr<ClassItem> item = ClassItem::Load(stream, version);
    const ReadFrame* frame = GetCurrentFrame();
    // The load's failed mark is tested even when an item came back. A reason is added only if none
    // was recorded, so the first one is kept.
    if ((frame && frame->failed) || !item || item->GetClassTag() != RKMaterial::kClassTag) {
      if (frame && !frame->failed) FailCurrentLoad("a material list slot holds no material");
      return fail();
    }
    array[loaded] = static_cast<RKMaterial*>(item.release());
  }
  materials = array;
  materialsPerLevel = static_cast<i32>(perLevel);
  detailLevels = static_cast<i32>(levels);
  return true;
}

bool RKMaterialList::Write(StreamIO& stream, u32 version) const {
  const u32 perLevel = static_cast<u32>(materialsPerLevel);
  const u32 levels = static_cast<u32>(detailLevels);
  if (!stream.Write(4, &perLevel) || !stream.Write(4, &levels)) return false;
  const i32 total = TotalCount();
  // A hole in the array fails the write, because Read accepts no slot without a material.
  for (i32 i = 0; i < total; ++i) {
    if (!materials || !materials[i] || !Save(materials[i], stream, version)) return false;
  }
  return true;
}

void RKMaterialList::Dump(i32 depth, i32 indent) const {
  ClassItem::Dump(depth, indent);
  if (depth == 0) return;
  std::printf("%*cfnMaterials: %d\n", indent, ' ', materialsPerLevel);
  const i32 total = materials ? TotalCount() : 0;
  for (i32 i = 0; i < total; ++i) {
    if (materials[i]) materials[i]->Dump(depth - 1, indent + 1);
  }
}

// Prepares the materials of every level, so changing the detail level later needs no loading. Each
// call adds one to every material's use count.
void RKMaterialList::LoadTextures(const GFXPalette* palette) {
  const i32 total = materials ? TotalCount() : 0;
  for (i32 i = 0; i < total; ++i) {
    if (materials[i]) materials[i]->LoadTexture(palette, false);
  }
}

// With 3 levels of 8 materials, level 5 is held to 2 and the offset becomes 16; GetMaterial(3)
// then returns entry 19.
void RKMaterialList::SetDetailLevel(i32 level) {
  const i32 last = detailLevels > 0 ? detailLevels - 1 : 0;
  currentLevel = std::clamp(level, 0, last);
  currentOffset = currentLevel * materialsPerLevel;
}

// The index is checked against one level, so a face cannot reach into the next level's materials.
// Null is a normal answer and callers must test for it.
RKMaterial* RKMaterialList::GetMaterial(i32 i) const {
  if (!materials || i < 0 || i >= materialsPerLevel) return nullptr;
  const i32 at = currentOffset + i;
  return at < TotalCount() ? materials[at] : nullptr;
}

RKMaterial* RKMaterialList::GetMaterialAt(i32 i) const {
  if (!materials || i < 0 || i >= TotalCount()) return nullptr;
  return materials[i];
}
