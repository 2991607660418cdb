/*
 * Draws the objects standing on the scenery and supplies the memory they live in.
 * ArtifactLocalPosition turns absolute positions into the frame of the current draw, using a
 * shared shift that must be set beforehand. The common render lays down the shadow, then the
 * shape, then clears the depth bias; an airport draws its runways first and its children after
 * them, farthest first. An artifact deletes its instance but not a shape acquired by name, which
 * whoever deletes the artifact must release; an airport's runway shape is the exception and dies
 * with the airport.
 */
#include "world/artifacts/Artifact.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/World.h"
#include "app/services/WorldObjectServices.h"
#include "engine3d/RKShape.h"
#include "foundation/PoolAlloc.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/FXSurface.h"
#include "graphics/glide/GlideApi.h"
#include "world/ObjShadow.h"
#include "world/ShapeCache.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/artifacts/ArtifactRecords.h"
#include "world/terrain/Terrain.h"
#include "world/weather/Sky.h"
#include "world/weather/WeatherSubsystem.h"

namespace {
// Stays in force until the next SetArtifactDrawShift, so a position computed after a change
// differs from one computed before it.
Point3F gDrawShift{0.0f, 0.0f, 0.0f};
constexpr int32_t kAircraftShadowsSetting = 2;
// On the Glide surface a shadow is keyed by this palette entry's colour and drawn over the
// ground it falls on; the shape after it is drawn with the ground's bias.
constexpr int kShadowKeyIndex = 79;
// At -3000 the shadow is biased 500 further than the ground's -2500, which keeps the two apart in
// depth.
constexpr int32_t kShadowDepthBias = -3000;
constexpr int32_t kGroundDepthBias = -2500;

// Null without a target or surface, or when the Glide bit is clear; the cast is made only once
// that bit is known to be set.
FXSurface* CurrentGlideSurface() {
  const PolygonTarget* target = GetPolygonTarget();
  GFXSurface* surface = target ? PolygonTarget::GetSurface(target) : nullptr;
  return surface && (surface->GetKind() & GFXSurface::KindGlide) != 0 ? FXSurface::From(surface)
                                                                      : nullptr;
}
}  // namespace

namespace {
// Counts its blocks in use, so that a leak or a double release of an artifact shows.
class ArtifactPool : public PoolAlloc {
 public:
  using PoolAlloc::PoolAlloc;
  void* Alloc() override {
    void* p = PoolAlloc::Alloc();
    // Relaxed order is enough because the count guards no other data; a failed allocation is not
    // counted.
    if (p) inUse.fetch_add(1, std::memory_order_relaxed);
    return p;
  }
  void Free(void* p) override {
    if (p) inUse.fetch_sub(1, std::memory_order_relaxed);
    PoolAlloc::Free(p);
  }
};
}  // namespace

PoolAlloc& GetArtifactPool() {
  // Aircraft take their blocks here as well as buildings, so the two kinds share one pool.
  static ArtifactPool pool(static_cast<u16>(sizeof(ArtifactBuilding)), 2000, "Artifact");
  return pool;
}

PoolAlloc& GetArtifactAnimPool() {
  static ArtifactPool pool(static_cast<u16>(sizeof(ArtifactAnim)), 20000, "ArtifactAnim");
  return pool;
}

void SetArtifactDrawShift(const Point3F& shift) { gDrawShift = shift; }

Point3F ArtifactLocalPosition(const Point3D& absolute) {
  const double abs[3] = {absolute.x, absolute.y, absolute.z};
  Point3F local(static_cast<f32>(absolute.x), static_cast<f32>(absolute.y),
                static_cast<f32>(absolute.z));
  // Without a terrain the absolute coordinates themselves, narrowed to float, serve as the local
  // ones.
  if (Terrain* terrain = GetTerrain()) local = terrain->WorldToLocalPosition(abs);
  return Point3F(local.x + gDrawShift.x, local.y + gDrawShift.y, local.z + gDrawShift.z);
}

// ---- Artifact ----

Artifact::~Artifact() { delete instance; }

void Artifact::SetName(const char* text) {
  // Keeps at most 31 characters; strncpy writes no terminator when the text fills the space, hence
  // the explicit zero.
  std::strncpy(name, text, sizeof name - 1);
  name[sizeof name - 1] = '\0';
}

RKShape* Artifact::GetShape() const { return instance ? instance->GetShape() : nullptr; }

bool Artifact::AttachShape() {
  // A held instance ends the call, so the shape is acquired once per artifact and needs just one
  // release.
  if (instance) return true;
  if (RKShape* shape = svc::WorldObjects().AcquireShape(name))
    instance = new RKShapeInstance(shape, 1);
  return instance != nullptr;
}

void Artifact::Render(uint32_t pass) {
  (void)pass;
  const Point3F local = ArtifactLocalPosition(position);
  FXSurface* glide = CurrentGlideSurface();
  DrawShadow(local, glide);
  if (instance) {
    instance->SetAngles(angles);
    instance->SetPosition(local);
    instance->Render(8);
  }
  // DrawShadowOnSurface leaves the ground's bias set for the shape, so it is cleared here before
  // the next object draws.
  if (glide) gGlideApi.grDepthBiasLevel(0);
}

void Artifact::DrawShadow(const Point3F& local, FXSurface* glide) {
  if (!shadow || !gWorld.GetSceneryGraphicsSetting(kAircraftShadowsSetting) || !gWorld.IsDaylight())
    return;
  Terrain* terrain = GetTerrain();
  SceneryArea* area = terrain ? terrain->GetAreaAt(static_cast<int32_t>(position.x),
                                                   static_cast<int32_t>(position.y))
                              : nullptr;
  // Cast along the sun's light; with no sky yet, straight down.
  const Sky* sky = GetSky();
  const Point3F sun = sky ? sky->GetSunLightDirection() : Point3F(0.0f, 0.0f, -1.0f);
  shadow->Build(area, local, angles, sun);
  DrawShadowOnSurface(*shadow, glide);
}

// The key and depth mask are saved and put back, but the bias is not: it ends at the ground's
// value, and the caller must reset it.
void DrawShadowOnSurface(ObjShadow& shadow, FXSurface* glide) {
  uint32_t keptKey = 0;
  bool keptMask = true;
  if (glide) {
    keptKey = glide->SetChromakey(0xFF000000u | glide->ResolveColour(kShadowKeyIndex));
    keptMask = glide->SetDepthMask(false);
    gGlideApi.grDepthBiasLevel(kShadowDepthBias);
  }
  shadow.Render(0);
  if (glide) {
    glide->SetChromakey(keptKey);
    glide->SetDepthMask(keptMask);
    gGlideApi.grDepthBiasLevel(kGroundDepthBias);
  }
}

// ---- Pool-backed classes ----

void* ArtifactBuilding::operator new(std::size_t size) noexcept {
  // Being noexcept, this makes a new expression yield null when no block comes back, which is what
  // the callers test for.
  return GetArtifactPool().AllocForSize(size);
}
void ArtifactBuilding::operator delete(void* p, std::size_t size) noexcept {
  // Deleting through an Artifact pointer still arrives here, as the virtual destructor selects the
  // class's own operator and size.
  GetArtifactPool().FreeForSize(p, size);
}
void* ArtifactAircraft::operator new(std::size_t size) noexcept {
  return GetArtifactPool().AllocForSize(size);
}
void ArtifactAircraft::operator delete(void* p, std::size_t size) noexcept {
  GetArtifactPool().FreeForSize(p, size);
}
void* ArtifactAnim::operator new(std::size_t size) noexcept {
  return GetArtifactAnimPool().AllocForSize(size);
}
void ArtifactAnim::operator delete(void* p, std::size_t size) noexcept {
  GetArtifactAnimPool().FreeForSize(p, size);
}

bool ArtifactBuilding::AttachShape() {
  // The flag is global, so it is raised only around this acquisition; left on, it would also
  // affect shapes loaded for other artifacts.
  gEnlargeShapeBounds = true;
  const bool attached = Artifact::AttachShape();
  gEnlargeShapeBounds = false;
  return attached;
}

void ArtifactBuilding::Render(uint32_t pass) {
  // The turn advances per draw, not per second: 100 draws add 1.0 to the angle.
  if (IsHovering()) angles.z += 0.01f;
  Artifact::Render(pass);
}

// ---- Airport ----

ArtifactAirport::ArtifactAirport(const RwysAirportRecord* airportRecord, Point2I runwayOffset)
    : offset(runwayOffset), record(airportRecord) {
  // Collect tests this flag on buildings alone, so an airport is still collected with it cleared.
  freeStanding = 0;
}

ArtifactAirport::~ArtifactAirport() {
  // The runway shape was built for this airport alone.
  RKShape* shape = GetShape();
  // The instance goes before the shape it shows, and the pointer is nulled because the base
  // destructor deletes it again.
  delete instance;
  instance = nullptr;
  delete shape;
}

bool ArtifactAirport::Contains(const Point3D& p) const {
  // Height counts too: a point 5000 out and 4000 up is about 6403 away, outside the 6206 radius.
  const double dx = position.x + offset.x - p.x, dy = position.y + offset.y - p.y,
               dz = position.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < radius;
}

void ArtifactAirport::RemoveChild(const Artifact* child) {
  children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

bool ArtifactAirport::AttachShape() {
  if (!instance) {
    if (ArtifactManager* manager = GetArtifactManager())
      instance = manager->CreateRunwayShapeInstance(record);
  }
  return instance != nullptr;
}

void ArtifactAirport::Render(uint32_t pass) {
  if (instance) {
    instance->SetAngles(angles);
    Point3F local = ArtifactLocalPosition(position);
    local.x += static_cast<f32>(offset.x);
    local.y += static_cast<f32>(offset.y);
    instance->SetPosition(local);
    instance->Render(4);
  }
  // Farthest first, so nearer children are drawn over those behind them; the distances must have
  // been set before this draw.
  if (children.size() > 1)
    std::sort(children.begin(), children.end(), [](const Artifact* a, const Artifact* b) {
      return a->GetDistance() > b->GetDistance();
    });
  // Each child gets its shape on its own first draw, whenever it joined and whatever the
  // others did, so that no building near an airport stays undrawn.
  for (Artifact* child : children)
    if (child->AttachShape()) child->Render(pass);
}
