/*
 * Stands in for the cockpit when no panel is installed. Resets, image loads and indicator changes
 * are only passed to NoteCall, but lever positions and switch states are kept in two arrays
 * indexed by PanelGaugeId. InitStore fills in their starting values on first use, and each
 * accessor calls it before touching the arrays. GetEngineInputs builds the engine model's view
 * from the stored levers, and the engine stops act through the engine sound service.
 */
#include "app/services/CockpitServices.h"

#include "app/services/EngineSoundServices.h"

namespace svc {

namespace {
// Names a gauge for the NoteCall texts. The switch has no default, so a compiler that checks enum
// switches can point out a new gauge without a name. Count and values outside the enum end at "?".
const char* GaugeName(PanelGaugeId gauge) {
  switch (gauge) {
    case PanelGaugeId::DmeHead:
      return "DME";
    case PanelGaugeId::FuelSelector1:
      return "fuelSel";
    case PanelGaugeId::FuelSelector2:
      return "fuelSel2";
    case PanelGaugeId::Ignition1:
      return "ignition";
    case PanelGaugeId::Ignition2:
      return "ignition2";
    case PanelGaugeId::FuelBoostLeft:
      return "fuelBoostLeft";
    case PanelGaugeId::FuelBoostRight:
      return "fuelBoostRight";
    case PanelGaugeId::ThrottleLever1:
      return "throttle1";
    case PanelGaugeId::ThrottleLever2:
      return "throttle2";
    case PanelGaugeId::MixtureLever1:
      return "mixture1";
    case PanelGaugeId::MixtureLever2:
      return "mixture2";
    case PanelGaugeId::PropLever1:
      return "prop1";
    case PanelGaugeId::PropLever2:
      return "prop2";
    case PanelGaugeId::MasterSwitch:
      return "master";
    case PanelGaugeId::NavLightsSwitch:
      return "navLights";
    case PanelGaugeId::StrobeSwitch:
      return "strobe";
    case PanelGaugeId::BeaconSwitch:
      return "beacon";
    case PanelGaugeId::TaxiLightSwitch:
      return "taxiLight";
    case PanelGaugeId::LandingLightSwitch:
      return "landingLight";
    case PanelGaugeId::GearLever:
      return "gear";
    case PanelGaugeId::ElevatorTrimIndicator:
      return "elevatorTrim";
    case PanelGaugeId::RudderTrimIndicator:
      return "rudderTrim";
    case PanelGaugeId::AileronTrimIndicator:
      return "aileronTrim";
    case PanelGaugeId::PitotHeatSwitch:
      return "pitotHeat";
    case PanelGaugeId::Count:
      break;
  }
  return "?";
}
}  // namespace

void CockpitService::PanelMouseOnClick() {
  // Reads the mode from this class's own record, not through PanelMouse(), so a derived class that
  // returns another record must override this too.
  NoteCall("PanelMouse::OnClick(mode %d)", panelMouse_.mode);
}
bool CockpitService::PanelMouseSetCursor(plat::Hwnd, int, uint32_t) { return false; }
void CockpitService::ColdAndDark() { NoteCall("PanelController::ColdAndDark()"); }
void CockpitService::ApplyEngineLevers() { NoteCall("PanelController::ApplyEngineLevers()"); }
void CockpitService::ApplyThrottle2() { NoteCall("PanelController::ApplyThrottle2()"); }
void CockpitService::ApplyMixture2() { NoteCall("PanelController::ApplyMixture2()"); }
void CockpitService::ApplyProp2() { NoteCall("PanelController::ApplyProp2()"); }
void CockpitService::ReleaseImages() { NoteCall("Panel172R::ReleaseImages()"); }
void CockpitService::ResetAllGauges() { NoteCall("Panel172R::ResetAllGauges()"); }
void CockpitService::StartupIndicators() { NoteCall("Panel::StartupIndicators()"); }
void CockpitService::LoadImages() { NoteCall("Panel172R::LoadImages()"); }
void CockpitService::InitController() { NoteCall("PanelController::Init()"); }
void CockpitService::ResetFlags() { NoteCall("PanelController::ResetFlags()"); }
void CockpitService::SetAltimeterSetting(int16_t setting) {
  NoteCall("PanelGauge::SetAltimeterSetting(%d)", setting);
}
void CockpitService::StepWheel(PanelGaugeId gauge, int step, int limit) {
  // Only noted: the stored position does not move, and neither step nor limit is applied.
  NoteCall("PanelGauge::StepWheel(%s, %d, %d)", GaugeName(gauge), step, limit);
}
void CockpitService::SetPanelBufferCount(int count) { NoteCall("gPanelBufferCount = %d", count); }

// Seeds the store once. Without the stored_ test, each later read would push the levers back to
// their starting places.
void CockpitService::InitStore() {
  if (stored_) return;
  stored_ = true;
  // Takes the lever positions from the EngineInputs defaults (31, fully forward), so the two
  // cannot drift apart. Throttles are left at the 0 the array starts with.
  const EngineInputs forward;
  positions_[static_cast<int>(PanelGaugeId::MixtureLever1)] = forward.mixture1;
  positions_[static_cast<int>(PanelGaugeId::MixtureLever2)] = forward.mixture2;
  positions_[static_cast<int>(PanelGaugeId::PropLever1)] = forward.prop1;
  positions_[static_cast<int>(PanelGaugeId::PropLever2)] = forward.prop2;
  switches_[static_cast<int>(PanelGaugeId::MasterSwitch)] = 1;
}

// Count is the array length, so it is refused along with anything beyond it; such a gauge reads 0.
int16_t CockpitService::GetPosition(PanelGaugeId gauge) {
  InitStore();
  const int i = static_cast<int>(gauge);
  return i >= 0 && i < static_cast<int>(PanelGaugeId::Count) ? positions_[i] : 0;
}
void CockpitService::SetPosition(PanelGaugeId gauge, int16_t value) {
  NoteCall("PanelGauge::SetPosition(%s, %d)", GaugeName(gauge), value);
  // Has to run before the write. Otherwise a first call setting MixtureLever1 to 10 would be lost,
  // as the next GetPosition would seed 31 over it.
  InitStore();
  const int i = static_cast<int>(gauge);
  if (i >= 0 && i < static_cast<int>(PanelGaugeId::Count)) positions_[i] = value;
}
int CockpitService::IsOn(PanelGaugeId gauge) {
  InitStore();
  const int i = static_cast<int>(gauge);
  return i >= 0 && i < static_cast<int>(PanelGaugeId::Count) ? switches_[i] : 0;
}
// The value is stored as given, not reduced to 0 or 1, and IsOn returns it unchanged. Switches and
// positions are separate arrays, so setting one for a gauge leaves the other alone.
void CockpitService::SetSwitch(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetSwitch(%s, %d)", GaugeName(gauge), value);
  InitStore();
  const int i = static_cast<int>(gauge);
  if (i >= 0 && i < static_cast<int>(PanelGaugeId::Count)) switches_[i] = value;
}
// Reads through the virtual GetPosition, so a derived class that overrides it supplies these
// levers as well. The remaining fields, such as the fuel selectors, keep their EngineInputs
// defaults whatever the switches say.
EngineInputs CockpitService::GetEngineInputs() {
  EngineInputs in;
  in.mixture1 = GetPosition(PanelGaugeId::MixtureLever1);
  in.mixture2 = GetPosition(PanelGaugeId::MixtureLever2);
  in.prop1 = GetPosition(PanelGaugeId::PropLever1);
  in.prop2 = GetPosition(PanelGaugeId::PropLever2);
  return in;
}
// Indicator and button values are not stored, so neither GetPosition nor IsOn reflects them.
void CockpitService::SetIndicator(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetIndicator(%s, %d)", GaugeName(gauge), value);
}
void CockpitService::SetButton2(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetButton2(%s, %d)", GaugeName(gauge), value);
}
void CockpitService::SetButton3(PanelGaugeId gauge, int value) {
  NoteCall("PanelGauge::SetButton3(%s, %d)", GaugeName(gauge), value);
}

// With voice 1 silent there is nothing to stop, and 0 clears no running bits. Otherwise 0xFF
// covers the whole running-engines byte.
int CockpitService::StopEngine1() {
  if (!EngineSound().IsVoiceRunning(1)) return 0;
  NoteCall("PanelController::StopEngine1()");
  EngineSound().RequestStop(2);
  return 0xFF;
}
int CockpitService::StopLeftEngine() {
  // Only the stop request depends on the voice; the answer is bit 1 either way.
  if (EngineSound().IsVoiceRunning(1)) EngineSound().RequestStop(2);
  return 1;
}
// Answers bit 2 only when voice 3 was running. With both engines running the byte is 3, and
// clearing 2 leaves 1, the left engine.
int CockpitService::StopRightEngine() {
  if (!EngineSound().IsVoiceRunning(3)) return 0;
  EngineSound().RequestStop(4);
  return 2;
}
// No panel means no animation to stop or start, so both calls do nothing and are not noted.
void CockpitService::SetEngineAnimation(int) {}
void CockpitService::StartEngineAnimation(int) {}

}  // namespace svc
