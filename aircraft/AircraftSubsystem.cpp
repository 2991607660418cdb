/*
 * Connects the aircraft, the autopilot and the failure model to the service interfaces through
 * which the shell, the world, the key table and the sound code reach them. The aircraft is looked
 * up afresh on each call, so a call made without one does nothing or returns a stand-by answer.
 * The world-member, key and sound services form chains: each deals with its own cases and hands
 * others to the service it was constructed with. InstallAircraftSubsystem builds those chains, and
 * Create and Destroy then govern which members exist.
 */
#include "aircraft/AircraftSubsystem.h"

#include <memory>

#include "aircraft/Aircraft.h"
#include "aircraft/AutoComplex.h"
#include "aircraft/FMDebugWatch.h"
#include "aircraft/Autopilot.h"
#include "aircraft/FlightFile.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/FlightControls.h"
#include "aircraft/FlightInputs.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/SettingsFile.h"
#include "app/services/NavigationServices.h"
#include "foundation/FormatString.h"
#include "platform/kernel/System.h"
#include "graphics/GFXDisplay.h"

namespace {
FlightModelState& Fm() { return gFlightModelState; }
}  // namespace

// Reads the global flight-model state, so it needs no aircraft object. FMIAS carries 15 fraction
// bits that the division drops: 3280000 prints as 100.
std::string DescribeFlightState() {
  const FlightModelState& fm = Fm();
  return FormatString(
      "Aircraft: elevator=%d aileron=%d rudder=%d flaps=%d throttle=%d fmThrot=%d ias=%d "
      "rpm=%d otg=%d engines=%d parkbrake=%d",
      fm.FMElv, fm.FMAil, fm.FMRud, fm.FMFlaps, FlightControls::GetThrottleLever(0), fm.FMThrot,
      fm.FMIAS / 32768, fm.FMAdjTach, fm.FMOTG, fm.FMEngines, gParkingBrake);
}

std::string DescribeAutopilotState() {
  const Autopilot* ap = AutopilotControl::Get();
  return ap ? "Autopilot: " + ap->Describe() : "Autopilot: none";
}

// ---- The aircraft service ----

int AircraftSubsystem::GetType() {
  // Type 5 stands in both when there is no aircraft and when its type is still negative, so
  // callers get a non-negative number.
  const Aircraft* aircraft = GetAircraft();
  return aircraft && aircraft->GetType() >= 0 ? aircraft->GetType() : 5;
}

// An empty string means no aircraft or no name for this step; the buffer is read only after the
// aircraft reports success.
std::string AircraftSubsystem::FormatViewPaletteName(int step) {
  char name[32];
  const Aircraft* aircraft = GetAircraft();
  if (!aircraft || !aircraft->FormatViewPaletteName(step, name, sizeof name)) return {};
  return name;
}

// The window argument is not used; the aircraft gets 0 in its place.
void AircraftSubsystem::LoadType(plat::Hwnd, int type) {
  if (Aircraft* aircraft = GetAircraft()) aircraft->LoadType(0, type);
}

void AircraftSubsystem::RetractGear() {
  if (Aircraft* aircraft = GetAircraft()) aircraft->RetractGear();
}

void AircraftSubsystem::ExtendGear() {
  if (Aircraft* aircraft = GetAircraft()) aircraft->ExtendGear();
}

void AircraftSubsystem::SaveOnExit() {
  if (Aircraft* aircraft = GetAircraft()) aircraft->SaveSettings();
}

int AircraftSubsystem::GetPanelTop() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetPanelTop() : Aircraft::kNoPanelTop;
}

void AircraftSubsystem::LoadPanelHeights() {
  if (Aircraft* aircraft = GetAircraft()) aircraft->LoadPanelHeights();
}

// False means only that there was no aircraft to read into; the aircraft's own reading reports
// nothing back.
bool AircraftSubsystem::ReadType(const SettingsFile& file) {
  Aircraft* aircraft = GetAircraft();
  if (!aircraft) return false;
  aircraft->ReadType(file);
  return true;
}

// Goes through GetType, so a save without an aircraft writes 5 rather than failing.
bool AircraftSubsystem::WriteType(const SettingsFile& file) {
  return file.PutInt("Aircraft", "type", GetType());
}

void AircraftSubsystem::ApplyDetailPresetForClock(int mhz) {
  // Choose applies the preset as well as picking it, so the result serves only the log. A clock of
  // 150 applies the 133 preset; a clock of 80 reaches none, changes nothing and logs 0.
  const AutoComplex* preset = AutoComplex::Choose(mhz);
  svc::NoteStep("AutoComplex::Choose(%d) applies %d", mhz, preset ? preset->GetMHz() : 0);
}

// ---- The world's aircraft member ----

namespace {
// Owns the failure model; GetWorldReliability lends a pointer that is valid until Destroy or
// another Create.
std::unique_ptr<SystemReliability> gWorldReliability;
}  // namespace

SystemReliability* GetWorldReliability() { return gWorldReliability.get(); }

// The new object is built before the old one is replaced, so a repeated Create swaps the member
// rather than adding a second.
bool AircraftMembers::Create(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Aircraft:
      SetAircraft(std::make_unique<Aircraft>());
      return true;
    case svc::WorldMember::Autopilot:
      AutopilotControl::Create();
      return true;
    case svc::WorldMember::Reliability:
      gWorldReliability = CreateSystemReliability(1);
      return true;
    default:
      return ChainedWorldMembers::Create(member);
  }
}

// The state lines are written before the member goes, since the autopilot's text is read from the
// object itself. Destroying an absent member writes nothing.
void AircraftMembers::Destroy(svc::WorldMember member) {
  switch (member) {
    case svc::WorldMember::Aircraft:
      if (GetAircraft()) plat::DebugPrintf("%s\n", DescribeFlightState().c_str());
      SetAircraft(nullptr);
      break;
    case svc::WorldMember::Autopilot:
      if (AutopilotControl::Get()) plat::DebugPrintf("%s\n", DescribeAutopilotState().c_str());
      AutopilotControl::Destroy();
      break;
    case svc::WorldMember::Reliability:
      gWorldReliability.reset();
      break;
    default:
      ChainedWorldMembers::Destroy(member);
      break;
  }
}

// Bit 0 reports a failed left engine and bit 1 a failed right one, so 3 means both. Without a
// failure model the next service answers.
int AircraftMembers::GetEngineFailures() {
  if (!gWorldReliability) return ChainedWorldMembers::GetEngineFailures();
  return (SystemReliability::LeftEngineWorks() ? 0 : 1) |
         (SystemReliability::RightEngineWorks() ? 0 : 2);
}

// A section is claimed only while its member exists; otherwise it passes down the chain like an
// unknown one. SaveSection keeps the same rule, so both directions reach the same handler.
bool AircraftMembers::LoadSection(svc::FlightSection section, const SettingsFile& file) {
  if (section == svc::FlightSection::Autopilot && AutopilotControl::Get())
    return AutopilotControl::Load(file);
  if (section == svc::FlightSection::Reliability && gWorldReliability)
    return SystemReliability::Load(file, 0);
  return ChainedWorldMembers::LoadSection(section, file);
}

bool AircraftMembers::SaveSection(svc::FlightSection section, const SettingsFile& file) {
  if (section == svc::FlightSection::Autopilot && AutopilotControl::Get())
    return AutopilotControl::Save(file);
  if (section == svc::FlightSection::Reliability && gWorldReliability)
    return SystemReliability::Save(file, 0);
  return ChainedWorldMembers::SaveSection(section, file);
}

void AircraftMembers::Run(svc::WorldDuty duty) {
  // Stands outside the aircraft check because failures advance even when no aircraft exists.
  if (duty == svc::WorldDuty::ReliabilityUpdate && gWorldReliability) gWorldReliability->Update();
  if (Aircraft* aircraft = GetAircraft()) {
    switch (duty) {
      case svc::WorldDuty::AircraftStepFlight:
      case svc::WorldDuty::AircraftSettle:
        aircraft->StepFlight();
        break;
      case svc::WorldDuty::AircraftTickSlow:
        aircraft->TickSlow();
        gFMDebugWatch.Tick();
        break;
      case svc::WorldDuty::AircraftUpdateFrame:
        aircraft->UpdateFrame();
        break;
      case svc::WorldDuty::PanelBlit:
        aircraft->DrawPanel(GetDisplaySurface(0));
        aircraft->DrawPanelOverlay(GetDisplaySurface(0));
        break;
      default:
        break;
    }
  }
  // Unlike Create and Destroy, a duty handled here still goes on, so several members can act on
  // the same one, this one first.
  ChainedWorldMembers::Run(duty);
}

// ---- Key actions ----

void FlightControlKeyActions::Run(const char* action) {
  // The debug keys reach every watch: the flight model's here, the others' further on.
  const std::string name = action ? action : "";
  // The debug names do not end the search: they carry on below, so the watches further down the
  // chain hear them too.
  if (name == "DebugToggleDisplay") gFMDebugWatch.ToggleDisplay(nullptr);
  if (name == "DebugReReadOptions") gFMDebugWatch.ReadOptions();
  if (FlightControls::Action a = FlightControls::FindAction(action))
    a();
  else if (next_)
    next_->Run(action);
}

// ---- Sound inputs ----

int AircraftSoundInputs::GetEngineBits() { return Fm().FMEngines & 3; }
void AircraftSoundInputs::SetEngineBits(int bits) {
  // Bits are only added: with 1 set, passing 2 leaves 3, and passing 0 changes nothing.
  Fm().FMEngines = static_cast<int8_t>(Fm().FMEngines | (bits & 3));
}
int32_t AircraftSoundInputs::GetSpeedValue() { return Fm().FMIAS; }
int32_t AircraftSoundInputs::GetVerticalSpeed() { return Fm().FMVVel; }
int16_t AircraftSoundInputs::GetRateValue() { return Fm().FMHeadCNG; }
int AircraftSoundInputs::IsWarningOn() { return gStallWarning != 0; }
int AircraftSoundInputs::IsCrashed() { return gAircraftCrashed != 0; }

// Engine 1 is index 0 in the aircraft's calls. The aircraft's parts change first, then the next
// service is told.
void AircraftSoundInputs::OnEngine1Started(int aircraftType) {
  if (Aircraft* aircraft = GetAircraft()) aircraft->SetEngineRunningParts(0);
  Next().OnEngine1Started(aircraftType);
}

void AircraftSoundInputs::OnEngine1Stopped(int aircraftType) {
  if (Aircraft* aircraft = GetAircraft()) aircraft->UpdateEngineAnimation(0);
  Next().OnEngine1Stopped(aircraftType);
}

// The objects are static because the slots keep their addresses. Each chained object takes the
// current service before Set replaces it; the other order would make it its own successor. A
// second call builds nothing anew, so the links stay as they were.
void InstallAircraftSubsystem() {
  static AircraftSubsystem aircraft;
  svc::ServiceSlot<svc::AircraftService>::Set(&aircraft);
  static AircraftMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
  static FlightControlKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
  static AircraftFlightInputs inputs;
  svc::ServiceSlot<svc::FlightInputService>::Set(&inputs);
  static AircraftSoundInputs sound(&svc::SoundInputs());
  svc::ServiceSlot<svc::SoundInputService>::Set(&sound);
  InstallFlightFile();
}
