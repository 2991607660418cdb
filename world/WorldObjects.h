// The scenery's world objects as the rest of the program reaches them: the world's shape
// cache, created and deleted with the world's members, and the shadows of moving objects.
#pragma once

#include "app/services/WorldMemberServices.h"
#include "app/services/WorldObjectServices.h"

class ShapeCache;

class WorldObjects : public svc::WorldObjectService {
 public:
  RKShape* AcquireShape(const char* name) override;
  void ReleaseShape(RKShape* shape) override;
  ObjShadow* CreateShadow(float halfSize, int kind) override;
  void DestroyShadow(ObjShadow* shadow) override;
  void ConfigurePool(const char* key, uint32_t blocks) override;
  svc::AreaArtifactCounts CountAreaArtifacts() override;
};

// The shape cache member of the world.
class WorldObjectMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  bool Create(svc::WorldMember member) override;
  void Destroy(svc::WorldMember member) override;
};

// The world's shape cache; null outside World::Init and World::Shutdown.
ShapeCache* GetShapeCache();

// Installs the world-object service and the shape cache member (before the world starts).
void InstallWorldObjects();
