// The stock material list of the common set, "basic.rkm", and the texture it names.
#include <cstdio>
#include <memory>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"
#include "foundation/MemStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "tools/datagen/DataGen.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/rkauthor/StockMaterials.h"

namespace datagen {

namespace {

// The list as the program reads it: one material list chunk of the stock's shape.
bool ReadsBack(std::vector<u8>& bytes) {
  MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
  std::unique_ptr<ClassItem> item(ClassItem::Load(stream, 0));
  // The cast gives null both for a chunk that did not load and for an object of another class, so
  // the one test below covers both.
  auto* list = dynamic_cast<RKMaterialList*>(item.get());
  // The position must be at the very end: bytes left over would mean that the file holds more than
  // the one list.
  return list && list->GetMaterialCount() == rkauthor::kBasicMaterialsPerLevel &&
         list->GetDetailLevelCount() == rkauthor::kBasicMaterialLevels &&
         static_cast<size_t>(stream.GetPosition()) == bytes.size();
}

bool EmitBasicMaterials(Context& context) {
  RegisterEngineClasses();
  std::unique_ptr<GFXPalette> palette(palette::MakeWorldPalette());
  GFXBitmap* checker = rkauthor::MakeCheckerTexture();
  if (!palette || !checker) {
    GFXBitmap::Delete(checker, true);
    return false;
  }
  // The result is kept and judged later, so that the bitmap, which no smart pointer owns, is
  // released on success and failure alike.
  const bool texture = rkauthor::SaveTexture(
      checker, palette.get(), context.SetPath("Common", rkauthor::kCheckerTextureFile), true);
  GFXBitmap::Delete(checker, true);
  std::unique_ptr<RKMaterialList> list(rkauthor::MakeBasicMaterials());
  std::vector<u8> bytes;
  // The order matters: the list is tested before it is saved, and ReadsBack needs the bytes that
  // SaveObject has just filled.
  if (!texture || !list || !rkauthor::SaveObject(list.get(), &bytes) || !ReadsBack(bytes)) {
    std::fprintf(stderr, "basic materials: the list or its texture could not be made\n");
    return false;
  }
  // Comes last, so a list is written only after the texture it names was saved.
  return rkauthor::WriteHostFile(context.SetPath("Common", rkauthor::kBasicMaterialsFile), bytes);
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("basic materials", 30, datagen::EmitBasicMaterials);
