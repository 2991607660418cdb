/*
 * Adapts the flat flight-model record to the shell's service interface through one-step reads and
 * writes. Nothing is cached: a getter returns what the last step or setter left in
 * gFlightModelState or in a global beside it. Clearing, loading and saving pass straight to the
 * record's own methods.
 */
#include "aircraft/flightmodel/FlightModelService.h"

#include <cstdint>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/services/SceneryServices.h"

namespace {
FlightModelState& Fm() { return gFlightModelState; }
}  // namespace

int FlightModelRecordService::GetGearDown() { return Fm().FMGear != 0; }
int FlightModelRecordService::IsOnGround() { return Fm().FMOTG != 0; }

void FlightModelRecordService::SetPosition(int32_t x, int32_t z) {
  Fm().FMPosX = x;
  Fm().FMPosZ = z;
}

// This height is above the flight model's ground plane, as GetAltitude returns it; GetReadout adds
// the terrain offset.
void FlightModelRecordService::SetAltitude(int32_t altitude) { Fm().FMPosY = altitude; }
void FlightModelRecordService::SetHeading(uint16_t heading) { Fm().FMHead = heading; }
int FlightModelRecordService::GetAutoCoordination() { return Fm().FMAutoC != 0; }
void FlightModelRecordService::SetAutoCoordination(int on) { Fm().FMAutoC = on ? 1 : 0; }
int FlightModelRecordService::GetEnginesLinked() { return Fm().FMMultiEngineSynch != 0; }
void FlightModelRecordService::SetEnginesLinked(int on) { Fm().FMMultiEngineSynch = on ? 1 : 0; }
int FlightModelRecordService::GetCrashState() { return gCrashViewFlag != 0; }
void FlightModelRecordService::ClearCrashState() { gCrashViewFlag = 0; }
// The second engine runs on gEngine2Throttle, not on the record, so linking the levers needs this
// copy.
void FlightModelRecordService::CopyThrottleToSecondEngine() { gEngine2Throttle = Fm().FMThrot; }

svc::FlightReadout FlightModelRecordService::GetReadout() {
  const FlightModelState& fm = Fm();
  svc::FlightReadout r;
  // 182.04 is 65536 / 360, so 16384 gives 90. The modulo is needed at the top: 65535 / 182.04 is
  // just over 360 and becomes 0, which is then shown as 360.
  const int degrees = static_cast<int>(fm.FMHead / 182.04) % 360;
  r.headingDegrees = degrees == 0 ? 360 : degrees;
  // The sum is formed in 64 bits, so a large height plus the offset cannot overflow.
  const double metres = (fm.FMPosY + int64_t{svc::Scenery().GetTerrainOffset()}) / 256.0;
  r.altitudeFeet = static_cast<int>(metres * 3.28084 + 0.5);
  r.airspeed = fm.FMIAS / 32768;
  // The integer division comes first and the result is truncated: 32768 gives 2048, then 111.
  r.verticalSpeed = static_cast<int>(fm.FMVVel / 16 * 3.28 / 60);
  r.leftBrake = fm.FMLBrake != 0;
  r.rightBrake = fm.FMRBrake != 0;
  r.parkingBrake = gParkingBrake != 0;
  r.crashed = gAircraftCrashed != 0;
  return r;
}

void FlightModelRecordService::GetPosition(int32_t* x, int32_t* z) {
  // Either pointer may be null when the caller wants one coordinate.
  if (x) *x = Fm().FMPosX;
  if (z) *z = Fm().FMPosZ;
}

// What the radios measure from: the aircraft's own place, not the parked default's origin.
int32_t FlightModelRecordService::GetPositionX() { return Fm().FMPosX; }
int32_t FlightModelRecordService::GetPositionY() { return Fm().FMPosY; }
int32_t FlightModelRecordService::GetPositionZ() { return Fm().FMPosZ; }
int32_t FlightModelRecordService::GetTerrainOffset() { return svc::Scenery().GetTerrainOffset(); }

int32_t FlightModelRecordService::GetAltitude() { return Fm().FMPosY; }
uint16_t FlightModelRecordService::GetHeading() { return Fm().FMHead; }
void FlightModelRecordService::SetSimRateShift(int exponent) {
  // Holds until the next ForceUpdate, which overwrites it with the world's exponent clamped to
  // 0..4.
  gSimRateShift = static_cast<uint8_t>(exponent);
}
void FlightModelRecordService::ClearForSituation() { Fm().ClearKeepingTypeConstants(); }
bool FlightModelRecordService::LoadState(const SettingsFile& file) { return Fm().Load(file); }
bool FlightModelRecordService::SaveState(const SettingsFile& file) { return Fm().Save(file); }
void FlightModelRecordService::LoadCrashLimits(const SettingsFile& settings) {
  FlightModel::LoadCrashLimits(settings);
}

FlightModelRecordService& InstallFlightModelService() {
  // Built on the first call and kept until exit; a repeated call installs the same object.
  static FlightModelRecordService service;
  svc::ServiceSlot<svc::FlightModelService>::Set(&service);
  return service;
}
