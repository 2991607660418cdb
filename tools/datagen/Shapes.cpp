// The stock shapes of the common set: "box.rk2" with "box.rkm", and the aircraft "172R.rk2"
// with "172R.rkm". Each is read back through the engine's loader before it is written.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine3d/ClassItem.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "foundation/MemStream.h"
#include "tools/datagen/DataGen.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/rkauthor/StockShapes.h"

namespace datagen {

namespace {

// Passes only if the bytes load as a T and the loader consumes all of them, so leftover bytes fail
// too. A null item also fails, since dynamic_cast of null gives null.
template <typename T>
bool ReadsBackAs(std::vector<u8>& bytes) {
  MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
  std::unique_ptr<ClassItem> item(ClassItem::Load(stream, 0));
  return dynamic_cast<T*>(item.get()) != nullptr &&
         static_cast<size_t>(stream.GetPosition()) == bytes.size();
}

// Takes ownership of both objects, and a null one counts as failure. Both are serialised and read
// back before either file is written, so a bad list also keeps its shape from being written. If
// the second write fails, the first file stays.
bool WritePair(Context& context, const char* shapeFile, RKShape* made, const char* listFile,
               RKMaterialList* list) {
  std::unique_ptr<RKShape> shape(made);
  std::unique_ptr<RKMaterialList> materials(list);
  std::vector<u8> shapeBytes;
  std::vector<u8> listBytes;
  if (!shape || !materials || !rkauthor::SaveObject(shape.get(), &shapeBytes, RKShape::kVersion) ||
      !rkauthor::SaveObject(materials.get(), &listBytes) || !ReadsBackAs<RKShape>(shapeBytes) ||
      !ReadsBackAs<RKMaterialList>(listBytes)) {
    std::fprintf(stderr, "shapes: %s or %s could not be made\n", shapeFile, listFile);
    return false;
  }
  return rkauthor::WriteHostFile(context.SetPath("Common", shapeFile), shapeBytes) &&
         rkauthor::WriteHostFile(context.SetPath("Common", listFile), listBytes);
}

bool EmitShapes(Context& context) {
  // Comes before the first WritePair, whose read-back goes through ClassItem::Load.
  RegisterEngineClasses();
  if (!WritePair(context, rkauthor::kBoxShapeFile, rkauthor::MakeBoxShape(),
                 rkauthor::kBoxMaterialsFile, rkauthor::MakeBoxMaterials())) {
    return false;
  }
  rkauthor::ComposeReport report;
  RKShape* aircraft = rkauthor::Make172RShape(&report);
  // Only the variable's presence matters, not its value. The report serves this printout alone and
  // has no effect on the files.
  if (std::getenv("KESTRO_DATAGEN_VERBOSE")) {
    std::fprintf(stderr,
                 "shapes: %s: %u faces, %u planes, %u leaves, %u faces cut, %u animated parts, "
                 "%u sets left unsplit\n",
                 rkauthor::k172RShapeFile, report.faces, report.tree.nodes, report.tree.leaves,
                 report.tree.cuts, report.tree.animated, report.tree.fallbacks);
  }
  // WritePair takes over the aircraft here and handles a null one, so it is not checked earlier.
  return WritePair(context, rkauthor::k172RShapeFile, aircraft, rkauthor::k172RMaterialsFile,
                   rkauthor::Make172RMaterials());
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("shapes", 31, datagen::EmitShapes);
