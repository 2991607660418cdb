#include "app/services/AircraftServices.h"

#include "app/services/UiServices.h"
#include "resources/common/ids.h"

namespace svc {

int AircraftService::GetType() { return 0; }
void AircraftService::LoadType(plat::Hwnd, int type) { NoteCall("Aircraft::LoadType(%d)", type); }
void AircraftService::RetractGear() { NoteCall("Aircraft::RetractGear()"); }
void AircraftService::ExtendGear() { NoteCall("Aircraft::ExtendGear()"); }
void AircraftService::SaveOnExit() { NoteCall("Aircraft::SaveOnExit()"); }
int AircraftService::GetPanelTop() { return 480; }

int FlightFileService::Open(plat::Hwnd window, int full) {
  NoteCall("FlightFile::Open(%d)", full);
  ShowNotInThisBuild(window, IDS_PART_OPEN_FLIGHT);
  return 0;
}
int FlightFileService::LoadByName(const char* name, int full) {
  NoteCall("FlightFile::LoadByName(%s, %d)", name ? name : "(null)", full);
  return 0;
}
std::string FlightFileService::GetCurrentFlightName() { return currentFlightName_; }
void FlightFileService::SetCurrentFlightName(const std::string& name) { currentFlightName_ = name; }

int FlightModelService::GetGearDown() { return 1; }
int FlightModelService::IsOnGround() { return 1; }
void FlightModelService::SetPosition(int32_t x, int32_t z) {
  NoteCall("FlightModelState::SetPosition(%d, %d)", x, z);
}
int32_t FlightModelService::GetPositionX() { return 0; }
int32_t FlightModelService::GetPositionY() { return 0; }
int32_t FlightModelService::GetPositionZ() { return 0; }
uint16_t FlightModelService::GetHeading() { return 0; }
int32_t FlightModelService::GetTerrainOffset() { return 0; }
void FlightModelService::SetAltitude(int32_t altitude) {
  NoteCall("FlightModelState::SetAltitude(%d)", altitude);
}
void FlightModelService::SetHeading(uint16_t heading) {
  NoteCall("FlightModelState::SetHeading(%u)", heading);
}
void FlightModelService::SetSkipCounter(int count) {
  NoteCall("FlightModelState::SetSkipCounter(%d)", count);
}
int FlightModelService::GetCrashState() { return 0; }
void FlightModelService::ClearCrashState() { NoteCall("FlightModelState::ClearCrashState()"); }
int FlightModelService::GetAutoCoordination() { return autoCoordination_; }
void FlightModelService::SetAutoCoordination(int on) {
  autoCoordination_ = on ? 1 : 0;
  NoteCall("FlightModelState::SetAutoCoordination(%d)", autoCoordination_);
}
int FlightModelService::GetEnginesLinked() { return enginesLinked_; }
void FlightModelService::SetEnginesLinked(int on) {
  enginesLinked_ = on ? 1 : 0;
  NoteCall("FlightModelState::SetEnginesLinked(%d)", enginesLinked_);
}
void FlightModelService::CopyThrottleToSecondEngine() {
  NoteCall("FlightModelState::CopyThrottleToSecondEngine()");
}

}  // namespace svc
