/*
 * Gathers what the controller needs from the flight model, weather, terrain, clock and scenery
 * services and turns it into the plain values ATC works in, such as feet and whole degrees.
 * Traffic goes the other way: a caller holds an integer handle, while the table behind it keeps
 * the pointers the artifact manager gave out. Handle lookups pass through a check of the current
 * manager, so pointers from an earlier scenery are dropped before one can be followed.
 */
#include "atc/AtcContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/World.h"
#include "app/services/AircraftServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WeatherServices.h"
#include "atc/AtcState.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavEnvironment.h"
#include "navigation/chart/MagneticVariation.h"
#include "platform/kernel/System.h"
#include "world/artifacts/ArtifactManager.h"
#include "world/terrain/Terrain.h"

namespace atc {

namespace {

// The traffic the controller has drawn, by handle; a removed aircraft leaves the scenery at
// once and frees its handle for the next one. A new scenery (the world made again) starts an
// empty table, its old aircraft having gone with the old scenery.
struct TrafficTable {
  ArtifactManager* manager = nullptr;
  std::vector<ArtifactAircraft*> slots;
};
TrafficTable gTraffic;

TrafficTable& Traffic() {
  // Comparing managers at each access is what notices a new scenery; the old pointers are dropped
  // without being removed one by one.
  if (gTraffic.manager != GetArtifactManager()) {
    gTraffic.slots.clear();
    gTraffic.manager = GetArtifactManager();
  }
  return gTraffic;
}

ArtifactAircraft** SlotOf(int handle) {
  TrafficTable& t = Traffic();
  // Negative, past-the-end and freed handles all give null, so callers need one test. The address
  // returned points into the vector and holds just until the table grows or is cleared.
  if (handle < 0 || static_cast<size_t>(handle) >= t.slots.size()) return nullptr;
  ArtifactAircraft*& slot = t.slots[static_cast<size_t>(handle)];
  return slot ? &slot : nullptr;
}

// Where a new aircraft waits, unseen, for its first move.
const Point3D kParked{0.0, 0.0, -1.0e6};

}  // namespace

bool IsPlanActive() { return gFlightPlan.IsActive() && gFlightPlan.GetNodeCount() > 0; }

uint32_t AtcContext::NowMs() { return gWorld.GetTimeMs(); }

AtcAircraft AtcContext::GetAircraft() {
  const NavAircraftState s = NavEnv().GetAircraft();
  AtcAircraft a;
  a.x = s.x;
  a.y = s.y;
  a.z = s.z;
  a.heading = s.heading;
  // 78.03 altitude units make a foot (256 to the metre), so a sum of 78030 reads as 1000 feet.
  a.altitudeFeet = static_cast<int32_t>((static_cast<double>(s.y) + s.terrainOffset) / 78.03);
  const svc::FlightReadout r = svc::FlightModel().GetReadout();
  a.airspeed = r.airspeed;
  a.verticalSpeed = r.verticalSpeed;
  a.brakeSet = r.leftBrake != 0 || r.rightBrake != 0;
  // Measured from the runway elevation, not from the ground below, and left in 1/78.03 foot: 3900
  // here is about 50 feet.
  a.aboveGround =
      static_cast<int32_t>(static_cast<double>(s.y) + s.terrainOffset - gAtc.RwyElev * 78.03);
  a.onGround = svc::FlightModel().IsOnGround() != 0;
  return a;
}

int AtcContext::GetAircraftType() { return svc::Aircraft().GetType(); }

int16_t AtcContext::GetMagneticVariation() {
  const NavAircraftState s = NavEnv().GetAircraft();
  int16_t variation = 0, convergence = 0;
  ::GetMagneticVariation(s.x, s.z, variation, convergence);
  return static_cast<int16_t>(variation + convergence);
}

bool AtcContext::TerrainHeightFeet(double x, double z, int32_t* feet) {
  const Terrain* terrain = GetTerrain();
  // A point outside the grid's range has no area either.
  if (!terrain || !(x >= INT32_MIN && x <= INT32_MAX && z >= INT32_MIN && z <= INT32_MAX))
    return false;
  // The range test has to come before these casts, since converting a double that does not fit an
  // int32_t is undefined; its negated form also turns away NaN. On failure *feet keeps its old
  // value.
  const auto gx = static_cast<int32_t>(x), gz = static_cast<int32_t>(z);
  if (!terrain->HasTerrainAreaAt(gx, gz)) return false;
  *feet = static_cast<int32_t>(terrain->GetTerrainInfoAt(gx, gz)->height * 1.2890625 + 0.5);
  return true;
}

AtcWeather AtcContext::GetWeather() {
  svc::WeatherService& w = svc::Weather();
  AtcWeather out;
  // Temperature arrives in 1/256 degree: 3840 gives 15.
  out.temperature = w.GetSurfaceTemperature() / 256;
  out.windDirection = w.GetSurfaceWindDirection();
  out.windSpeed = w.GetSurfaceWindSpeed();
  out.gustSpeed = w.GetSurfaceWindGust();
  out.gusty = w.IsSurfaceWindGusty();
  out.instrument = w.IsInstrumentConditions();
  if (out.instrument) out.visibility = w.GetInstrumentVisibility();
  for (int i = 0; i < 3; ++i) {
    out.layers[i].baseFeet = w.GetCloudLayerBase(i);
    out.layers[i].eighths = w.GetCloudLayerCoverage(i);
  }
  out.altimeter = w.GetPressure();
  return out;
}

AtcClock AtcContext::GetZuluTime() {
  CalendarTime t;
  gWorld.GetClock().GetZuluTime(t);
  return {t.hour, t.min};
}

int AtcContext::Random() { return plat::Random(); }

void AtcContext::PlaceAircraft(int32_t x, int32_t z, int32_t altitude, uint16_t heading,
                               bool clearTerrainOffset) {
  svc::FlightModelService& fm = svc::FlightModel();
  fm.SetPosition(x, z);
  fm.SetAltitude(altitude);
  fm.SetHeading(heading);
  if (clearTerrainOffset) svc::Scenery().SetTerrainOffset(0);
}

int AtcContext::AddTrafficAircraft(const char* shape) {
  TrafficTable& t = Traffic();
  if (!t.manager || !shape) return -1;
  ArtifactAircraft* a = t.manager->AddAircraft(shape);
  if (!a) {
    plat::DebugPrintf("ATC: the traffic's shape %s cannot be drawn\n", shape);
    return -1;
  }
  a->SetPosition(kParked);
  // The lowest freed handle is reused before the table grows: with 0 and 2 in use, the next
  // aircraft gets 1.
  auto free = std::find(t.slots.begin(), t.slots.end(), nullptr);
  // Inserting may move the vector's storage, so the returned iterator has to replace the old one
  // before it is written through.
  if (free == t.slots.end()) free = t.slots.insert(free, nullptr);
  *free = a;
  const auto handle = free - t.slots.begin();
  plat::DebugPrintf("ATC: traffic aircraft %td drawn as %s\n", handle, shape);
  return static_cast<int>(handle);
}

void AtcContext::MoveTrafficAircraft(int handle, double x, double z, double height, double pitch,
                                     double bank, double heading) {
  ArtifactAircraft** slot = SlotOf(handle);
  if (!slot) return;
  (*slot)->SetPosition(Point3D(x, z, height));
  (*slot)->SetAngles(
      EulerF(static_cast<float>(pitch), static_cast<float>(bank), static_cast<float>(heading)));
}

void AtcContext::RemoveTrafficAircraft(int handle) {
  ArtifactAircraft** slot = SlotOf(handle);
  if (!slot) return;
  // SlotOf has just refreshed the table, so this manager is the one that made the aircraft.
  // Emptying the slot afterwards frees the handle and makes a second removal do nothing.
  Traffic().manager->RemoveAircraft(*slot);
  *slot = nullptr;
  plat::DebugPrintf("ATC: traffic aircraft %d is gone\n", handle);
}

}  // namespace atc
