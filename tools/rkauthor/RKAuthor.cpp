#include "tools/rkauthor/RKAuthor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"

namespace rkauthor {

bool MemoryWriter::SetPosition(i32 pos) {
  if (status == kStreamEnd) status = kStreamOk;
  if (status != kStreamOk) return false;
  if (pos < 0 || static_cast<size_t>(pos) > bytes.size()) {
    status = kStreamOsFailure;
    return false;
  }
  cursor = static_cast<size_t>(pos);
  return true;
}

u32 MemoryWriter::HasCapability(u32 n) {
  if (n == kStreamCapKind) return kStreamKindMemRW;
  return (n == kStreamCapWrite || n == kStreamCapSeek) ? 1 : 0;
}

bool MemoryWriter::Write(u32 count, const void* buffer) {
  if (status != kStreamOk) return false;
  if (cursor + count > bytes.size()) bytes.resize(cursor + count);
  if (count) std::memcpy(bytes.data() + cursor, buffer, count);
  cursor += count;
  return true;
}

bool MemoryWriter::Read(u32, void*) {
  status = kStreamBadArgument;
  return false;
}

bool SaveObject(const ClassItem* object, std::vector<u8>* bytes, u32 version) {
  MemoryWriter writer;
  if (!object || !ClassItem::Save(object, writer, version)) return false;
  *bytes = std::move(writer.bytes);
  return true;
}

bool WriteHostFile(const std::string& hostPath, const std::vector<u8>& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool SaveObjectFile(const ClassItem* object, const std::string& hostPath, u32 version) {
  std::vector<u8> bytes;
  return SaveObject(object, &bytes, version) && WriteHostFile(hostPath, bytes);
}

// ---- Materials ----

namespace {

RKMaterial* NewMaterial(u32 kind, u32 type) {
  auto* m = new RKMaterial;
  if (!m) return nullptr;
  m->kind = kind;
  m->type = type;
  return m;
}

}  // namespace

RKMaterial* MakeNullMaterial() { return NewMaterial(kMaterialNull, kMaterialUnlit); }

RKMaterial* MakePaletteMaterial(u32 colourIndex, u32 type) {
  RKMaterial* m = NewMaterial(kMaterialPalette, type);
  if (m) m->colourIndex = colourIndex & 255;
  return m;
}

RKMaterial* MakeRGBMaterial(u8 red, u8 green, u8 blue, u32 type) {
  RKMaterial* m = NewMaterial(kMaterialRGB, type);
  if (!m) return nullptr;
  m->rgb[0] = red;
  m->rgb[1] = green;
  m->rgb[2] = blue;
  return m;
}

RKMaterial* MakeTextureMaterial(const char* textureName, u32 type, u32 mapping, u32 flags) {
  if (!textureName || !textureName[0] || std::strlen(textureName) >= kMaterialNameSize || mapping > 7) return nullptr;
  RKMaterial* m = NewMaterial(kMaterialTexture, type);
  if (!m) return nullptr;
  m->SetName(textureName);
  m->flags = (flags & ~kMaterialMappingMask) | (mapping << kMaterialMappingShift);
  return m;
}

MaterialListBuilder::~MaterialListBuilder() {
  for (RKMaterial* m : materials) delete m;
}

MaterialListBuilder& MaterialListBuilder::Add(RKMaterial* material) {
  if (!material) failed = true;
  materials.push_back(material);
  return *this;
}

RKMaterialList* MaterialListBuilder::Build() {
  if (failed || perLevel <= 0 || materials.empty() || materials.size() % static_cast<size_t>(perLevel) != 0) {
    return nullptr;
  }
  auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*) * materials.size()));
  auto* list = new RKMaterialList;
  if (!array || !list) {
    PersistFree(array);
    delete list;
    return nullptr;
  }
  std::copy(materials.begin(), materials.end(), array);
  const i32 levels = static_cast<i32>(materials.size() / static_cast<size_t>(perLevel));
  if (!list->SetMaterials(array, perLevel, levels)) {
    PersistFree(array);
    delete list;
    return nullptr;
  }
  materials.clear();
  return list;
}

// ---- Parts ----

void FitBounds(RKPartBase* part) {
  if (!part) return;
  part->ComputeBounds();
  const Box3F& box = part->GetBox();
  Point3F centre = box.min + box.max;
  centre *= 0.5f;
  Point3F half = box.max - centre;
  f64 radius = half.Length();
  if (auto* list = dynamic_cast<RKPartList*>(part)) {
    for (i32 i = 0; i < list->GetCount(); ++i) {
      const RKPartBase* child = list->GetChild(i);
      if (!child) continue;
      Point3F d = child->GetCenter() - centre;
      radius = std::max(radius, d.Length() + child->GetRadius());
    }
  }
  part->fCenter = centre;
  part->fRadius = static_cast<f32>(radius);
  // The box now holds the fitted centre as well.
  part->box.min.SetMin(centre);
  part->box.max.SetMax(centre);
}

RKPartList* MakePartList(i32 id, const std::vector<RKPartBase*>& children) {
  auto* list = new RKPartList;
  if (!list) return nullptr;
  list->fIDnumber = id;
  for (RKPartBase* child : children) {
    if (!list->AppendChild(child)) {
      delete child;
      delete list;
      return nullptr;
    }
  }
  // The list's own centre takes part in its box: start it at the first child's.
  if (list->GetCount() > 0 && list->GetChild(0)) list->fCenter = list->GetChild(0)->GetCenter();
  FitBounds(list);
  return list;
}

// ---- Textures ----

bool SaveTexture(GFXBitmap* bitmap, const GFXPalette* palette, const std::string& hostPath, bool windowsBitmap) {
  if (!bitmap || bitmap->GetBitDepth() != 8) return false;
  GFXPalette* own = bitmap->palette;
  GFXPalette* copy = nullptr;
  if (palette) {
    GFXPaletteEntry entries[256];
    palette->GetEntries(entries);
    copy = GFXPalette::CreateFromEntries(entries);
    if (!copy) return false;
    bitmap->palette = copy;
  }
  MemoryWriter writer;
  const bool ok = GFXBitmap::SaveStream(bitmap, writer, windowsBitmap ? kBitmapSaveWindows : kBitmapSavePalette);
  bitmap->palette = own;
  GFXPalette::Delete(copy, true);
  return ok && WriteHostFile(hostPath, writer.bytes);
}

}  // namespace rkauthor
