// The objects that stand on the scenery: buildings and towers, the traffic aircraft and the
// user's aircraft (pool blocks), and the airports that draw the objects near them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine3d/RKPart.h"
#include "foundation/Point.h"

class FXSurface;
class ObjShadow;
class PoolAlloc;
class RKShape;
class RKShapeInstance;
struct RwysAirportRecord;

constexpr uint8_t kNoAreaId = 254;
constexpr uint8_t kTrafficAreaId = 255;

class Artifact : public RKRenderItem {
 public:
  Artifact() = default;
  // The instance the artifact holds is its own.
  ~Artifact() override;

  void Render(uint32_t pass) override;
  // The drop shadow of an aircraft, by day with AircraftShadows on, before its shape.
  void DrawShadow(const Point3F& local, FXSurface* glide);
  virtual bool AttachShape();
  virtual bool IsAirport() const { return false; }
  virtual bool IsBuilding() const { return false; }
  virtual bool IsAircraft() const { return false; }

  uint8_t GetAreaId() const { return areaId; }
  void SetAreaId(uint8_t id) { areaId = id; }
  const Point3D& GetPosition() const { return position; }
  void SetPosition(const Point3D& p) { position = p; }
  const EulerF& GetAngles() const { return angles; }
  void SetAngles(const EulerF& a) { angles = a; }
  RKShapeInstance* GetShapeInstance() const { return instance; }
  // Hands the instance over without deleting the one held (the own aircraft's belongs to it).
  void SetShapeInstance(RKShapeInstance* shapeInstance) { instance = shapeInstance; }
  ObjShadow* GetShadow() const { return shadow; }
  void SetShadow(ObjShadow* s) { shadow = s; }
  const char* GetName() const { return name; }
  void SetName(const char* text);
  int32_t GetDistance() const { return distance; }
  void SetDistance(int32_t d) { distance = d; }
  bool IsFreeStanding() const { return freeStanding != 0; }
  void SetFreeStanding(bool on) { freeStanding = on ? 1 : 0; }
  // The shape the instance shows, null without one.
  RKShape* GetShape() const;

 protected:
  uint8_t areaId = kNoAreaId;
  Point3D position{0.0, 0.0, 0.0};
  EulerF angles{0.0f, 0.0f, 0.0f};
  RKShapeInstance* instance = nullptr;
  ObjShadow* shadow = nullptr;
  char name[32] = {};
  int32_t distance = 0;
  uint8_t freeStanding = 1;
};

// A built shadow drawn; on the Glide surface keyed by its palette entry and biased above the
// ground it falls on, the board given back with the ground's bias for the shape after it.
void DrawShadowOnSurface(ObjShadow& shadow, FXSurface* glide);

// Buildings and towers come from the artifact pool; a shape first loaded for one gets
// doubled radii so that its wide roof is not culled early.
class ArtifactBuilding : public Artifact {
 public:
  ~ArtifactBuilding() override {}
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  void Render(uint32_t pass) override;
  bool AttachShape() override;
  bool IsBuilding() const override { return true; }
  // Names beginning with 'g' or 'd' hover and turn.
  bool IsHovering() const { return name[0] == 'g' || name[0] == 'd'; }
};

class ArtifactAircraft : public Artifact {
 public:
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  bool IsAircraft() const override { return true; }
};

// Blinking light objects: nothing creates one, but their pool exists and is configured.
class ArtifactAnim : public Artifact {
 public:
  ~ArtifactAnim() override = default;
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;
  // Destroys the artifact (its instance goes) and, with bit 0 of flags, gives the block
  // back to the pool; either way the pointer is returned.
  static ArtifactAnim* DeletingDestructor(ArtifactAnim* self, uint32_t flags) {
    // The address outlives the block: it goes back as a number, not as the freed pointer.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(self);
    self->~ArtifactAnim();
    if (flags & 1) operator delete(self, sizeof(ArtifactAnim));
    return reinterpret_cast<ArtifactAnim*>(address);
  }
};

// The pools of the classes above: blocks of a building's size (2000, "NumArt") and of an
// animated artifact's (20000, "NumArtAnim").
PoolAlloc& GetArtifactPool();
PoolAlloc& GetArtifactAnimPool();

class ArtifactAirport : public Artifact {
 public:
  static constexpr float kRadius = 6206.0605f;  // 8000 ft

  ArtifactAirport(const RwysAirportRecord* record, Point2I offset);
  ~ArtifactAirport() override;
  void Render(uint32_t pass) override;
  bool AttachShape() override;
  bool IsAirport() const override { return true; }
  // Within the radius of the airport's runway centre.
  bool Contains(const Point3D& point) const;

  const RwysAirportRecord* GetRecord() const { return record; }
  Point2I GetOffset() const { return offset; }
  std::vector<Artifact*>& GetChildren() { return children; }
  void RemoveChild(const Artifact* child);

 private:
  Point2I offset;
  float radius = kRadius;
  const RwysAirportRecord* record;
  std::vector<Artifact*> children;  // not owned
};

// The camera-relative position of an absolute one in the frame the current draw uses.
Point3F ArtifactLocalPosition(const Point3D& absolute);
// The shift the terrain's current area pass adds to local positions.
void SetArtifactDrawShift(const Point3F& shift);
