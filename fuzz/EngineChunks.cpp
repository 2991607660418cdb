// Feeds one input to the 3D library's persistence: every chunk of the stream is loaded with
// both payload layouts, then what loaded is measured, saved again, bounded, prepared and, for
// a part, drawn through a camera onto a small software surface with a list of materials.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKPart.h"
#include "foundation/MemStream.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/PolygonTarget.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"

namespace {

// A seekable sink for the objects that loaded.
class Sink : public StreamIO {
 public:
  i32 GetPosition() override { return static_cast<i32>(cursor); }
  bool SetPosition(i32 pos) override {
    if (pos < 0 || static_cast<size_t>(pos) > bytes.size()) return false;
    cursor = static_cast<size_t>(pos);
    return true;
  }
  u32 HasCapability(u32 n) override { return n == kStreamCapSeek || n == kStreamCapWrite; }
  bool Write(u32 count, const void* buffer) override {
    if (cursor + count > bytes.size()) bytes.resize(cursor + count);
    if (count) std::memcpy(bytes.data() + cursor, buffer, count);
    cursor += count;
    return true;
  }
  std::vector<u8> bytes;
  size_t cursor = 0;
};

// One material of each colour shading type and a Null one, so that faces of every index up
// to 3 reach a draw routine and the rest are refused.
RKMaterialList* Materials() {
  static RKMaterialList* list = [] {
    const u32 types[4] = {kMaterialUnlit, kMaterialFlat, kMaterialSmooth, kMaterialUnlit};
    auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*) * 4));
    for (int i = 0; i < 4; ++i) {
      array[i] = new RKMaterial;
      array[i]->kind = i == 3 ? kMaterialNull : kMaterialPalette;
      array[i]->type = types[i];
      array[i]->LoadTexture(nullptr, true);
    }
    auto* l = new RKMaterialList;
    l->SetMaterials(array, 4, 1);
    return l;
  }();
  return list;
}

void Draw(RKPartBase* part) {
  static GFXMemSurface* surface = [] {
    GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    return GFXMemSurface::Create(64, 48, 8);
  }();
  if (!surface) return;
  PolygonTarget target;
  InitPolygonTarget(&target, surface);
  PolygonTarget::SetSubpixelBits(&target, 3);
  PolygonTarget::SwapMaterialList(&target, Materials());
  BeginPolygonTarget(&target);
  const f32 window[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  RKPerspectiveCamera camera(RectI(0, 0, 63, 47), window, 2.5f, 90.0f, 0);
  Matrix3F place;
  place.Identity();
  place.kind = kRotationIdentity;
  place.t.Set(0.0f, -40.0f, 0.0f);
  camera.SetViewTransform(place);
  camera.Activate();
  place.t.Set(0.0f, 0.0f, 0.0f);
  camera.SetObjectTransform(place);
  part->Render(kRenderClassifySelf);
  camera.EndFrame();
  PolygonTarget::SwapMaterialList(&target, nullptr);
  EndPolygonTarget(&target);
}

void Exercise(ClassItem* item) {
  item->GetSavedSize();
  item->GetObjectSize();
  Sink sink;
  ClassItem::Save(item, sink, 1);
  if (auto* part = dynamic_cast<RKPartBase*>(item)) {
    part->ComputeBounds();
    part->FindById(7);
    PartCollectList list;
    part->CollectParts(&list);
    Draw(part);
  }
  if (auto* list = dynamic_cast<RKMaterialList*>(item)) {
    // A list of empty levels may count billions of them.
    for (i32 level = 0; level < list->GetDetailLevelCount() && level < 16; ++level) {
      list->SetDetailLevel(level);
      for (i32 i = 0; i < list->GetMaterialCount(); ++i) {
        if (RKMaterial* m = list->GetMaterial(i)) {
          m->LoadTexture(nullptr, true);
          m->ReleaseTexture();
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  RegisterEngineClasses();
  std::vector<u8> bytes(data, data + size);
  for (u32 version : {0u, 1u}) {
    MemRWStream s(static_cast<u32>(bytes.size()), bytes.data());
    for (int chunks = 0; chunks < 64 && s.GetStatus() == kStreamOk; ++chunks) {
      const i32 before = s.GetPosition();
      std::unique_ptr<ClassItem> item(ClassItem::Load(s, version));
      if (item) Exercise(item.get());
      if (s.GetPosition() == before) break;
    }
  }
  return 0;
}
