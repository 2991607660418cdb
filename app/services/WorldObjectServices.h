// What the aircraft uses of the scenery's world objects: the world's shape cache (shared,
// reference-counted shapes by name) and the drop shadows the artifact pass builds and
// draws. The scenery subsystem derives from WorldObjectService and installs it; without it
// no shape loads and no shadow exists, and the aircraft flies without them.
#pragma once

#include <cstdint>

#include "app/services/ServiceLog.h"

class ObjShadow;
class RKShape;

namespace svc {

// What the artifacts of the loaded scenery areas hold: an airport's runway shape and the
// shape instances of airports, buildings and towers live as long as their area, so these
// blocks of the shape pools are bounded by the areas' artifacts, not by the flight's length.
struct AreaArtifactCounts {
  uint32_t airports = 0;
  uint32_t runwayShapes = 0;    // at most one per airport
  uint32_t artifacts = 0;       // airports, buildings and towers
  uint32_t shapeInstances = 0;  // at most one per artifact
};

class WorldObjectService {
 public:
  virtual ~WorldObjectService() = default;
  // World::AcquireShape and World::ReleaseShape.
  virtual RKShape* AcquireShape(const char* name);
  virtual void ReleaseShape(RKShape* shape);
  // A shadow of the half size and kind (its texture "shad<kind>.bmp"), owned by the caller
  // and given back through DestroyShadow; null when none can be made.
  virtual ObjShadow* CreateShadow(float halfSize, int kind);
  virtual void DestroyShadow(ObjShadow* shadow);
  // A block count of the memory section for a pool of the world's objects ("NumArt",
  // "NumArtAnim", "NumArtEntry"), given before the pool is first used.
  virtual void ConfigurePool(const char* key, uint32_t blocks);
  // Zero without scenery.
  virtual AreaArtifactCounts CountAreaArtifacts();
};

inline WorldObjectService& WorldObjects() { return ServiceSlot<WorldObjectService>::Get(); }

}  // namespace svc
