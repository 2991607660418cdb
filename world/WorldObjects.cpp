/*
 * Connects the program's world-object and world-member services to the shape cache, the shadows
 * and the artifact pools. InstallWorldObjects puts both services in their slots; the member
 * service then makes the cache and its palette on Create and drops them on Destroy, passing every
 * other member down the chain. Shape requests share the same cache pointer, so outside that span
 * they give null or do nothing.
 */
#include "world/WorldObjects.h"

#include <cstring>
#include <memory>

#include "app/resources/ResourceSet.h"
#include "engine3d/ClassItem.h"
#include "foundation/PoolAlloc.h"
#include "graphics/GFXPalette.h"
#include "world/ObjShadow.h"
#include "world/ShapeCache.h"
#include "world/artifacts/Artifact.h"
#include "world/artifacts/ArtifactManager.h"
#include "platform/kernel/System.h"

namespace {
std::unique_ptr<ShapeCache> gShapeCache;
// The palette the shapes' colours are matched against: the world's daylight palette.
std::unique_ptr<GFXPalette> gShapePalette;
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

void WorldObjects::ConfigurePool(const char* key, uint32_t blocks) {
  // The shape cache's entries take the heap: only the artifacts' pools have a count to set.
  PoolAlloc* pool = std::strcmp(key, "NumArt") == 0       ? &GetArtifactPool()
                    : std::strcmp(key, "NumArtAnim") == 0 ? &GetArtifactAnimPool()
                                                          : nullptr;
  // An unknown key leaves pool null and is ignored silently; only a known pool that refuses its
  // count is reported.
  if (pool && !pool->SetBlockCount(blocks))
    plat::DebugPrintf("[MemControl] %s=%u: the pool could not be made\n", key, blocks);
}

svc::AreaArtifactCounts WorldObjects::CountAreaArtifacts() {
  const ArtifactManager* manager = GetArtifactManager();
  return manager ? manager->CountAreaArtifacts() : svc::AreaArtifactCounts{};
}

bool WorldObjectMembers::Create(svc::WorldMember member) {
  if (member != svc::WorldMember::ShapeCache) return ChainedWorldMembers::Create(member);
  // Shapes are read through the engine's class registry.
  RegisterEngineClasses();
  gShapePalette.reset(gCommonResources.LoadPalette("world.ppl", 0));
  // The cache is handed a bare pointer to the palette, so the palette has to exist first.
  gShapeCache = std::make_unique<ShapeCache>(gShapePalette.get());
  return true;
}

void WorldObjectMembers::Destroy(svc::WorldMember member) {
  if (member != svc::WorldMember::ShapeCache) return ChainedWorldMembers::Destroy(member);
  // Reverse order of Create: the cache goes while its palette is still there.
  gShapeCache.reset();
  gShapePalette.reset();
}

void InstallWorldObjects() {
  static WorldObjects objects;
  svc::ServiceSlot<svc::WorldObjectService>::Set(&objects);
  // The service installed so far becomes the next link before Set replaces it. Being static, the
  // link is made once, so a repeated call cannot chain the object to itself.
  static WorldObjectMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
}
