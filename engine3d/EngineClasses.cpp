// The engine's class table: every stored class of the 3D library by its tag, with the
// loader that builds it. Chunks of the obsolete classes load as nothing and are skipped.
#include "engine3d/ClassItem.h"
#include "engine3d/RKAnimMesh.h"
#include "engine3d/RKBSPPart.h"
#include "engine3d/RKBitmapFrame.h"
#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKPart.h"
#include "engine3d/RKShape.h"

namespace {

// Objects whose payload starts with their own version word read it first and hand it to
// their fields; the older tags of the same classes have no word and read as version 0.
template <typename T>
std::unique_ptr<ClassItem> VersionedLoader(StreamIO& stream, u32 version) {
  (void)version;
  u32 own = 0;
  if (ClassItem::GetPayloadRemaining(stream) < 4) {
    ClassItem::FailCurrentLoad("a versioned object without its version word");
    return nullptr;
  }
  if (!stream.Read(4, &own)) return nullptr;
  return PersistLoader<T>(stream, own);
}

template <typename T>
std::unique_ptr<ClassItem> VersionZeroLoader(StreamIO& stream, u32 version) {
  (void)version;
  return PersistLoader<T>(stream, 0);
}

#define KESTRO_OBSOLETE(n) \
  { MakeEngineTag(n), RKObsoleteLoader, "RKObsolete" }

const ClassRecord kEngineClasses[] = {
    {RKPartList::kClassTag, PersistLoader<RKPartList>, "RKPartList"},
    {RKMaterialList::kClassTag, PersistLoader<RKMaterialList>, "RKMaterialList"},
    {RKMaterial::kClassTag, PersistLoader<RKMaterial>, "RKMaterial"},
    {RKShape::kClassTag, VersionedLoader<RKShape>, "RKShape"},
    {RKShape::kOldClassTag, VersionZeroLoader<RKShape>, "RKShapeOld"},
    {RKMesh::kClassTag, VersionedLoader<RKMesh>, "RKMesh"},
    {RKMesh::kOldClassTag, VersionZeroLoader<RKMesh>, "RKMesh (Ver 0)"},
    {RKCellAnimPart::kClassTag, PersistLoader<RKCellAnimPart>, "RKCellAnimPart"},
    {RKDetailPart::kClassTag, PersistLoader<RKDetailPart>, "RKDetailPart"},
    {RKAnimMesh::kClassTag, PersistLoader<RKAnimMesh>, "RKAnimMesh"},
    {RKBitmapFramePart::kClassTag, PersistLoader<RKBitmapFramePart>, "RKBitmapFramePart"},
    {RKBSPPart::kClassTag, VersionedLoader<RKBSPPart>, "RKBSPPart"},
    {RKBSPPart::kOldClassTag, VersionZeroLoader<RKBSPPart>, "RKBSPPart"},
    {RKNullPart::kClassTag, PersistLoader<RKNullPart>, "RKNullPart"},
    KESTRO_OBSOLETE(1),
    KESTRO_OBSOLETE(2),
    KESTRO_OBSOLETE(3),
    KESTRO_OBSOLETE(4),
    KESTRO_OBSOLETE(5),
    KESTRO_OBSOLETE(6),
    KESTRO_OBSOLETE(7),
    KESTRO_OBSOLETE(8),
    KESTRO_OBSOLETE(9),
    KESTRO_OBSOLETE(10),
    KESTRO_OBSOLETE(11),
    KESTRO_OBSOLETE(12),
    KESTRO_OBSOLETE(13),
    KESTRO_OBSOLETE(14),
    KESTRO_OBSOLETE(15),
    KESTRO_OBSOLETE(16),
    KESTRO_OBSOLETE(17),
    KESTRO_OBSOLETE(18),
    KESTRO_OBSOLETE(19),
    KESTRO_OBSOLETE(20),
    KESTRO_OBSOLETE(21),
    KESTRO_OBSOLETE(22),
    KESTRO_OBSOLETE(23),
    {MakeEngineTag(50), RKObsoleteLoader, "RKObsoleteBitmapPart"},
    {MakeEngineTag(80), RKObsoleteLoader, "RKObsoleteCellAnimPart"},
};

#undef KESTRO_OBSOLETE

}  // namespace

void RegisterEngineClasses() {
  // Registered once, whoever asks first.
  if (ClassRegistry::Find(RKPartList::kClassTag) == &kEngineClasses[0]) return;
  ClassRegistry::AddGroup(kEngineClasses, sizeof kEngineClasses / sizeof kEngineClasses[0]);
}
