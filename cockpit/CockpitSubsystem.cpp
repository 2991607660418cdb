/*
 * Connects the panel to the rest of the program and draws it each frame. InstallCockpitSubsystem
 * puts the cockpit, world member and key action objects into their service slots, the last two
 * chained to what was there before. World duties then arrive at CockpitMembers::Run, which draws,
 * updates and ticks the panel, and saved-flight sections at LoadSection and SaveSection. A full
 * redraw is repeated once per back buffer, counted by gFullRedraws and started again when
 * gPanelBackgroundValid is cleared.
 */
#include "cockpit/CockpitSubsystem.h"

#include <cstdio>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/SceneryServices.h"
#include "cockpit/Panel172R.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"
#include "cockpit/PanelMouse.h"
#include "cockpit/PartialPanel.h"
#include "cockpit/RadioStack.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

void CockpitSubsystem::ReleaseImages() { Panel172R::ReleaseImages(); }
void CockpitSubsystem::ResetAllGauges() { Panel172R::ResetAllGauges(); }
// At least 1, because DrawCockpitPanel redraws in full while gFullRedraws is below this count.
void CockpitSubsystem::SetPanelBufferCount(int count) { gPanelBufferCount = count < 1 ? 1 : count; }
void CockpitSubsystem::LoadImages() { Panel172R::LoadImages(); }
void CockpitSubsystem::InitController() {
  // The panel's top edge follows the view the aircraft loads into.
  if (Aircraft* aircraft = GetAircraft()) aircraft->UpdatePanelTop();
  // Comes before Init so that the controller starts with the lever positions already in the panel.
  SyncControls(true);
  PanelController::Init();
}
void CockpitSubsystem::ResetFlags() { PanelController::ResetFlags(); }
void CockpitSubsystem::ColdAndDark() { PanelController::ColdAndDark(); }

namespace {

// Covers the on/off switches only. For levers, selectors and the ignition it gives null, and IsOn
// answers from the kept value instead.
PanelGauge* SwitchGauge(svc::PanelGaugeId gauge) {
  using Id = svc::PanelGaugeId;
  switch (gauge) {
    case Id::MasterSwitch:
      return &gMasterSwitch;
    case Id::NavLightsSwitch:
      return &gNavLightsSwitch;
    case Id::StrobeSwitch:
      return &gStrobeSwitch;
    case Id::BeaconSwitch:
      return &gBeaconSwitch;
    case Id::TaxiLightSwitch:
      return &gTaxiLightSwitch;
    case Id::LandingLightSwitch:
      return &gLandingLightSwitch;
    case Id::PitotHeatSwitch:
      return &gPitotHeatSwitch;
    case Id::FuelBoostLeft:
      return &gFuelBoostLeftSwitch;
    case Id::FuelBoostRight:
      return &gFuelBoostRightSwitch;
    default:
      return nullptr;
  }
}

}  // namespace

int CockpitSubsystem::IsOn(svc::PanelGaugeId gauge) {
  if (PanelGauge* g = SwitchGauge(gauge)) return g->IsOn();
  return CockpitService::IsOn(gauge);
}

void CockpitSubsystem::SetAltimeterSetting(int16_t setting) {
  // Asked for on every call, even when the setting is the one already shown.
  gAltimeterGauge.SetForceRedraw(1);
  gAltimeterGauge.SetAltimeterSetting(setting);
}

namespace {

// Redraws since the last reset; a reset asks for one full redraw per back buffer.
int gFullRedraws = 0;

void FullRedraw(Aircraft& aircraft) {
  // With two buffers, a cleared flag sets the count to 0: the first frame resets the gauges, draws
  // and counts 1, the second draws without a reset and counts 2, and then full redraws stop.
  // Resetting on the second frame too would wipe what the gauges had just noted for the first
  // buffer.
  if (!gPanelBackgroundValid) gFullRedraws = 0;
  if (gFullRedraws == 0) Panel172R::ResetAllGauges();
  aircraft.DrawPanel(GetDisplaySurface(0));
  PanelController::ResetFlags();
  ++gFullRedraws;
  gPanelBackgroundValid = 1;
}

}  // namespace

void DrawCockpitPanel() {
  Aircraft* aircraft = GetAircraft();
  if (!aircraft) return;
  const int mode = svc::Scenery().GetViewMode();
  // The panel shows only in view modes 0 and 1 looking in direction 0. This and the other early
  // returns stand before Lock, so each Lock meets its Unlock.
  if ((mode != 0 && mode != 1) || svc::Scenery().GetLookDirection() != 0) return;
  GFXSurface* surface = GetDisplaySurface(0);
  if (!surface) return;
  // The panel draws into the pixels directly, so the surface stays locked while it does.
  surface->Lock();
  // The clip rectangle includes its last column and row, so this is the whole 640 by 480 screen.
  const RectI clip(0, 0, 639, 479);
  surface->SetClipRect(&clip);
  aircraft->DrawPanelLayout(surface);
  // The layout above is drawn for every type, crashed or not; the background, gauges and overlays
  // only for type 5 before a crash.
  if (!gAircraftCrashed && aircraft->GetType() == 5) {
    if (!gPanelBackgroundValid || gFullRedraws < gPanelBufferCount) FullRedraw(*aircraft);
    Panel172R::Layout(static_cast<int16_t>(aircraft->GetPanelY() + 14));
    Panel172R::DrawOverlays();
  }
  surface->Unlock();
}

std::string DescribePanelState() {
  // Eight numbers of up to 11 characters and 55 of fixed text come to 143, which fits; snprintf
  // would cut a longer line rather than overrun.
  char line[160];
  std::snprintf(line, sizeof line,
                "Panel: airspeed=%d vsi=%d altimeter=%d,%d,%d turn=%d ball=%d compass=%d",
                gAirspeedGauge.value, gVerticalSpeedGauge.value, gAltimeterGauge.value,
                gAltimeterGauge.value2, gAltimeterGauge.value3, gTurnCoordinatorGauge.value,
                gTurnCoordinatorGauge.value2, gMagneticCompass.cardHeading);
  return line;
}

void CockpitMembers::Destroy(svc::WorldMember member) {
  // Written before the chain handles the member, while there is still an aircraft and its gauges
  // to describe.
  if (member == svc::WorldMember::Aircraft && GetAircraft()) {
    plat::DebugPrintf("%s\n%s\n", DescribePanelState().c_str(), DescribeInstruments().c_str());
    plat::DebugPrintf("%s\n", PanelActions::DescribeSwitches().c_str());
  }
  ChainedWorldMembers::Destroy(member);
}

void CockpitSubsystem::PanelMouseOnClick() { PanelMouse::OnClick(); }

bool CockpitSubsystem::PanelMouseSetCursor(plat::Hwnd window, int hitCode, uint32_t message) {
  return PanelMouse::OnSetCursor(window, hitCode, message);
}

void CockpitMembers::Run(svc::WorldDuty duty) {
  // Services installed earlier do their share of every duty first, including the ones handled
  // below.
  ChainedWorldMembers::Run(duty);
  switch (duty) {
    case svc::WorldDuty::PanelGauges:
      DrawCockpitPanel();
      PanelController::InvalidateAll(0);
      break;
    case svc::WorldDuty::PanelUpdate:
      // DrawCockpitPanel tests for an aircraft itself; for Update the test is made here.
      if (GetAircraft()) PanelController::Update();
      break;
    case svc::WorldDuty::PanelMouseRepeat:
      PanelMouse::OnClick();
      break;
    case svc::WorldDuty::PanelTickSlow:
      PanelController::TickSecond();
      RadioStack::TickSecond();
      break;
    default:
      break;
  }
}

bool CockpitMembers::LoadSection(svc::FlightSection section, const SettingsFile& file) {
  if (section == svc::FlightSection::PartialPanel) return PartialPanel::Load(file) != 0;
  if (section != svc::FlightSection::Panel) return ChainedWorldMembers::LoadSection(section, file);
  // The result is held until the positions have been copied back, which happens even if loading
  // failed. If some other cockpit service fills the slot the cast gives null and the copy is
  // skipped.
  const bool loaded = PanelController::LoadState(file) != 0;
  // The keys and the joystick step the levers from the kept positions: they take the
  // flight's, or the first throttle key would move on from the lever the panel had before.
  if (auto* cockpit = dynamic_cast<CockpitSubsystem*>(&svc::Cockpit()))
    cockpit->SyncControls(false);
  return loaded;
}

bool CockpitMembers::SaveSection(svc::FlightSection section, const SettingsFile& file) {
  if (section == svc::FlightSection::PartialPanel) return PartialPanel::Save(file);
  // The two panel sections end here; any other goes on down the chain.
  if (section == svc::FlightSection::Panel) return PanelController::SaveState(file);
  return ChainedWorldMembers::SaveSection(section, file);
}

void InstallCockpitSubsystem() {
  // The slots keep plain pointers, so these objects are static and outlive this call.
  static CockpitSubsystem cockpit;
  svc::ServiceSlot<svc::CockpitService>::Set(&cockpit);
  // The current service is taken as the next in the chain before Set replaces it. In the other
  // order the object would chain to itself and calls passed on would never end.
  static CockpitMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
  static PanelKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
  // The starters and the twins' levers of the panel's actions work the engine half.
  PanelActionHooks& hooks = GetPanelActionHooks();
  hooks.startEngine1 = PanelController::StartEngine1;
  hooks.startLeftEngine = PanelController::StartLeftEngineHook;
  hooks.startRightEngine = PanelController::StartRightEngineHook;
  hooks.updateLoadMeters = [] {
    const Aircraft* aircraft = GetAircraft();
    // Without an aircraft this falls back to type 5, the type whose gauges DrawCockpitPanel draws.
    PanelController::UpdateLoadMeters(aircraft ? aircraft->GetType() : 5);
  };
  hooks.applyThrottle2 = PanelController::ApplyThrottle2;
  hooks.applyMixture2 = PanelController::ApplyMixture2;
  hooks.applyProp2 = PanelController::ApplyProp2;
}
