/*
 * Stands in for the aircraft, the flight files and the flight model until a subsystem installs its
 * own classes. Most methods only pass their call to NoteCall and give a fixed answer. The flight
 * file service does real work: both its loaders go through LoadFlightFile, which checks the file
 * and hands it to gWorld, and the current name changes only after a successful load. The flight
 * model keeps what its setters receive in plain fields.
 */
#include "app/services/AircraftServices.h"

#include <cstdio>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/services/SceneryServices.h"
#include "platform/kernel/System.h"

namespace svc {

int AircraftService::GetType() { return 0; }
void AircraftService::LoadType(plat::Hwnd, int type) { NoteCall("Aircraft::LoadType(%d)", type); }
void AircraftService::RetractGear() { NoteCall("Aircraft::RetractGear()"); }
void AircraftService::ExtendGear() { NoteCall("Aircraft::ExtendGear()"); }
void AircraftService::SaveOnExit() { NoteCall("Aircraft::SaveOnExit()"); }
// The same value PanelMouseState::panelTop starts with, so both agree on a screen without a panel.
int AircraftService::GetPanelTop() { return 480; }
void AircraftService::LoadPanelHeights() { NoteCall("Aircraft::LoadPanelHeights()"); }
std::string AircraftService::FormatViewPaletteName(int) { return {}; }
// Answers true with the file unread, so the type saved in a flight has no effect here and GetType
// stays 0.
bool AircraftService::ReadType(const SettingsFile&) {
  NoteCall("Aircraft::ReadType()");
  return true;
}
bool AircraftService::WriteType(const SettingsFile&) {
  NoteCall("Aircraft::WriteType()");
  return true;
}

void AircraftService::ApplyDetailPresetForClock(int mhz) {
  NoteCall("ApplyDetailPresetForClock(%d)", mhz);
}

// Shows no dialog. The 0 tells the caller that nothing was loaded, and the current flight name
// stays as it was.
int FlightFileService::Open(plat::Hwnd, int full) {
  NoteCall("FlightFile::Open(%d)", full);
  return 0;
}
namespace {

// Opens a flight as a settings file; it loads only when its area is the current region.
int LoadFlightFile(const std::string& path, int full) {
  // Both refusals come before LoadSituation, so a missing file or one of the other region leaves
  // the world as it is.
  if (!SettingsFile::Exists(path.c_str())) {
    plat::DebugPrintf("FlightFile: %s not found\n", path.c_str());
    return 0;
  }
  const SettingsFile file(path.c_str());
  if (file.GetInt("World", "area", 0) != gApplication.sceneryRegion) {
    plat::DebugPrintf("FlightFile: %s belongs to the other region\n", path.c_str());
    return 0;
  }
  return gWorld.LoadSituation(file, full) ? 1 : 0;
}

}  // namespace

// Null and empty names are refused before a path is built. LoadFromFolder ends up here too unless
// a derived class overrides it.
int FlightFileService::LoadByName(const char* name, int full) {
  NoteCall("FlightFile::LoadByName(%s, %d)", name ? name : "(null)", full);
  if (!name || !*name) return 0;
  // Either kind of slash marks a path, which is used unchanged. "StartUp.Flt" becomes
  // "Flights\StartUp.Flt", while "Saved\A.flt" stays as given.
  std::string path = name;
  // A bare name is one of the canned flights in the "Flights" folder.
  if (path.find_first_of("\\/") == std::string::npos) path = "Flights\\" + path;
  const int loaded = LoadFlightFile(path, full);
  // Keeps the name as passed, without the added folder, so giving it to LoadByName again builds
  // the same path. A failed load keeps the previous name.
  if (loaded) currentFlightName_ = name;
  return loaded;
}

// Unlike LoadByName, takes the path as it stands: a bare name gets no "Flights" folder in front.
int FlightFileService::LoadStartup(const char* path) {
  NoteCall("FlightFile::LoadStartup(%s)", path ? path : "(null)");
  if (!path) return 0;
  const int loaded = LoadFlightFile(path, 1);
  if (loaded) currentFlightName_ = path;
  return loaded;
}
std::string FlightFileService::GetCurrentFlightName() { return currentFlightName_; }
void FlightFileService::SetCurrentFlightName(const std::string& name) { currentFlightName_ = name; }

int FlightModelService::GetGearDown() { return 1; }
int FlightModelService::IsOnGround() { return 1; }
void FlightModelService::SetPosition(int32_t x, int32_t z) {
  x_ = x;
  z_ = z;
  NoteCall("FlightModelState::SetPosition(%d, %d)", x, z);
}
// These three stay 0 whatever SetPosition stored; the stored x and z come back through
// GetPosition.
int32_t FlightModelService::GetPositionX() { return 0; }
int32_t FlightModelService::GetPositionY() { return 0; }
int32_t FlightModelService::GetPositionZ() { return 0; }
int32_t FlightModelService::GetTerrainOffset() { return 0; }
void FlightModelService::SetAltitude(int32_t altitude) {
  altitude_ = altitude;
  NoteCall("FlightModelState::SetAltitude(%d)", altitude);
}
void FlightModelService::SetHeading(uint16_t heading) {
  heading_ = heading;
  NoteCall("FlightModelState::SetHeading(%u)", heading);
}
void FlightModelService::SetSkipCounter(int count) {
  skipCounter_ = count;
  NoteCall("FlightModelState::SetSkipCounter(%d)", count);
}
int FlightModelService::GetCrashState() { return 0; }
void FlightModelService::ClearCrashState() { NoteCall("FlightModelState::ClearCrashState()"); }
int FlightModelService::GetAutoCoordination() { return autoCoordination_; }
void FlightModelService::SetAutoCoordination(int on) {
  // Any nonzero value is stored as 1, so 5 reads back as 1 and the getter answers only 0 or 1.
  // SetEnginesLinked does the same.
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

void FlightModelService::LoadCrashLimits(const SettingsFile&) {
  NoteCall("FlightModel::LoadCrashLimits()");
}

// Either pointer may be null when the caller wants just one coordinate.
void FlightModelService::GetPosition(int32_t* x, int32_t* z) {
  if (x) *x = x_;
  if (z) *z = z_;
}
int32_t FlightModelService::GetAltitude() { return altitude_; }
uint16_t FlightModelService::GetHeading() { return heading_; }
void FlightModelService::SetSimRateShift(int) {}
// A readout with its field defaults: heading 360 rather than 0, the numbers 0 and the coordinate
// texts empty.
FlightReadout FlightModelService::GetReadout() { return FlightReadout{}; }
void FlightModelService::ClearForSituation() { NoteCall("FlightModelState::ClearForSituation()"); }
bool FlightModelService::LoadState(const SettingsFile&) {
  NoteCall("FlightModelState::Load()");
  return true;
}
bool FlightModelService::SaveState(const SettingsFile&) {
  NoteCall("FlightModelState::Save()");
  return true;
}

}  // namespace svc
