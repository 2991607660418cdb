#include "atc/AtcContext.h"

#include <string>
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

namespace atc {

namespace {

// The traffic the controller has drawn. The scenery takes its aircraft away only all at once,
// so a removed one is parked out of sight and its slot goes to the next of the same shape;
// once none is in use, the scenery's aircraft go. A new scenery (the world made again) starts
// an empty table.
struct TrafficSlot {
  ArtifactAircraft* artifact;
  std::string shape;
  bool used;
};
struct TrafficTable {
  ArtifactManager* manager = nullptr;
  std::vector<TrafficSlot> slots;
};
TrafficTable gTraffic;

TrafficTable& Traffic() {
  if (gTraffic.manager != GetArtifactManager()) {
    gTraffic.slots.clear();
    gTraffic.manager = GetArtifactManager();
  }
  return gTraffic;
}

TrafficSlot* SlotOf(int handle) {
  TrafficTable& t = Traffic();
  if (handle < 0 || static_cast<size_t>(handle) >= t.slots.size()) return nullptr;
  TrafficSlot& slot = t.slots[static_cast<size_t>(handle)];
  return slot.used ? &slot : nullptr;
}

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
  a.altitudeFeet = static_cast<int32_t>((static_cast<double>(s.y) + s.terrainOffset) / 78.03);
  const svc::FlightReadout r = svc::FlightModel().GetReadout();
  a.airspeed = r.airspeed;
  a.verticalSpeed = r.verticalSpeed;
  a.brakeSet = r.leftBrake != 0 || r.rightBrake != 0;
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

// The shell offers no height query of the terrain grid yet: the field's own elevation
// stands for the ground around it.
bool AtcContext::TerrainHeightFeet(double, double, int32_t* feet) {
  *feet = gAtc.elev;
  return true;
}

AtcWeather AtcContext::GetWeather() {
  svc::WeatherService& w = svc::Weather();
  AtcWeather out;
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
  for (size_t i = 0; i < t.slots.size(); ++i) {
    if (!t.slots[i].used && t.slots[i].shape == shape) {
      t.slots[i].used = true;
      return static_cast<int>(i);
    }
  }
  ArtifactAircraft* a = t.manager->AddAircraft(shape);
  if (!a) {
    plat::DebugPrintf("ATC: the traffic's shape %s cannot be drawn\n", shape);
    return -1;
  }
  a->SetPosition(kParked);
  t.slots.push_back({a, shape, true});
  plat::DebugPrintf("ATC: traffic aircraft %zu drawn as %s\n", t.slots.size() - 1, shape);
  return static_cast<int>(t.slots.size() - 1);
}

void AtcContext::MoveTrafficAircraft(int handle, double x, double z, double height, double pitch,
                                     double bank, double heading) {
  TrafficSlot* slot = SlotOf(handle);
  if (!slot) return;
  slot->artifact->SetPosition(Point3D(x, z, height));
  slot->artifact->SetAngles(
      EulerF(static_cast<float>(pitch), static_cast<float>(bank), static_cast<float>(heading)));
}

void AtcContext::RemoveTrafficAircraft(int handle) {
  TrafficSlot* slot = SlotOf(handle);
  if (!slot) return;
  slot->used = false;
  slot->artifact->SetPosition(kParked);
  TrafficTable& t = Traffic();
  for (const TrafficSlot& s : t.slots)
    if (s.used) return;
  t.manager->RemoveAircraftArtifacts();
  t.slots.clear();
  plat::DebugPrintf("ATC: the traffic aircraft are gone\n");
}

}  // namespace atc
