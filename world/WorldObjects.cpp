#include "world/WorldObjects.h"

#include <memory>

#include "engine3d/ClassItem.h"
#include "world/ObjShadow.h"
#include "world/ShapeCache.h"

namespace {
std::unique_ptr<ShapeCache> gShapeCache;
}  // namespace

ShapeCache* GetShapeCache() { return gShapeCache.get(); }

RKShape* WorldObjects::AcquireShape(const char* name) {
  return gShapeCache ? gShapeCache->Acquire(name) : nullptr;
}

void WorldObjects::ReleaseShape(RKShape* shape) {
  if (gShapeCache) gShapeCache->Release(shape);
}

ObjShadow* WorldObjects::CreateShadow(float halfSize, int kind) {
  return new ObjShadow(halfSize, kind);
}

void WorldObjects::DestroyShadow(ObjShadow* shadow) { delete shadow; }

bool WorldObjectMembers::Create(svc::WorldMember member) {
  if (member != svc::WorldMember::ShapeCache) return ChainedWorldMembers::Create(member);
  // Shapes are read through the engine's class registry.
  RegisterEngineClasses();
  gShapeCache = std::make_unique<ShapeCache>();
  return true;
}

void WorldObjectMembers::Destroy(svc::WorldMember member) {
  if (member != svc::WorldMember::ShapeCache) return ChainedWorldMembers::Destroy(member);
  gShapeCache.reset();
}

void InstallWorldObjects() {
  static WorldObjects objects;
  svc::ServiceSlot<svc::WorldObjectService>::Set(&objects);
  static WorldObjectMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
}
