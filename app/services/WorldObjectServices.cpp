/*
 * Supplies the behaviour of a world without scenery: requests for shapes and shadows are noted and
 * answered with null, releases do nothing, and the counts of area artifacts come back as zero.
 */
#include "app/services/WorldObjectServices.h"

namespace svc {

RKShape* WorldObjectService::AcquireShape(const char* name) {
  NoteCall("World::AcquireShape(%s)", name ? name : "(null)");
  return nullptr;
}
void WorldObjectService::ReleaseShape(RKShape*) {}
ObjShadow* WorldObjectService::CreateShadow(float, int kind) {
  NoteCall("ObjShadow::ObjShadow(%d)", kind);
  return nullptr;
}
void WorldObjectService::DestroyShadow(ObjShadow*) {}
void WorldObjectService::ConfigurePool(const char* key, uint32_t blocks) {
  NoteCall("ArtifactManager::ConfigurePool(%s, %u)", key, blocks);
}
AreaArtifactCounts WorldObjectService::CountAreaArtifacts() { return {}; }

}  // namespace svc
