// The cockpit service's lever, switch and engine entries over the panel's own objects.
#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "cockpit/CockpitSubsystem.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"

namespace {

using svc::PanelGaugeId;

// Maps a service id to the panel object that shows it. Null means the id has no lever, selector or
// switch here; SetPosition and SetSwitch then change just the kept value, and SyncControls passes
// over it.
PanelGauge* GaugeOf(PanelGaugeId id) {
  switch (id) {
    case PanelGaugeId::FuelSelector1:
      return &gFuelSelector;
    case PanelGaugeId::FuelSelector2:
      return &gFuelSelector2;
    case PanelGaugeId::Ignition1:
      return &gIgnitionSwitch;
    case PanelGaugeId::Ignition2:
      return &gIgnitionSwitch2;
    case PanelGaugeId::FuelBoostLeft:
      return &gFuelBoostLeftSwitch;
    case PanelGaugeId::FuelBoostRight:
      return &gFuelBoostRightSwitch;
    case PanelGaugeId::ThrottleLever1:
      return &gThrottleLever1;
    case PanelGaugeId::ThrottleLever2:
      return &gThrottleLever2;
    case PanelGaugeId::MixtureLever1:
      return &gMixtureLever1;
    case PanelGaugeId::MixtureLever2:
      return &gMixtureLever2;
    case PanelGaugeId::PropLever1:
      return &gPropLever1;
    case PanelGaugeId::PropLever2:
      return &gPropLever2;
    case PanelGaugeId::MasterSwitch:
      return &gMasterSwitch;
    case PanelGaugeId::NavLightsSwitch:
      return &gNavLightsSwitch;
    case PanelGaugeId::StrobeSwitch:
      return &gStrobeSwitch;
    case PanelGaugeId::BeaconSwitch:
      return &gBeaconSwitch;
    case PanelGaugeId::TaxiLightSwitch:
      return &gTaxiLightSwitch;
    case PanelGaugeId::LandingLightSwitch:
      return &gLandingLightSwitch;
    case PanelGaugeId::PitotHeatSwitch:
      return &gPitotHeatSwitch;
    default:
      return nullptr;
  }
}

bool IsLever(PanelGaugeId id) {
  // Rests on the order of the enumeration: an id inserted between ThrottleLever1 and PropLever2
  // would count as a lever in SetSwitch and SyncControls too.
  return id >= PanelGaugeId::ThrottleLever1 && id <= PanelGaugeId::PropLever2;
}

// The lever's image and flight input follow its new position.
void ApplyLever(PanelGaugeId id) {
  // Only the first engine's levers act at once. For the second engine's, SetPosition moves the
  // panel object and the effect waits for a call to ApplyThrottle2, ApplyMixture2 or ApplyProp2.
  switch (id) {
    case PanelGaugeId::ThrottleLever1:
      PanelController::ApplyThrottle1();
      break;
    case PanelGaugeId::MixtureLever1:
      PanelController::ApplyMixture1();
      break;
    case PanelGaugeId::PropLever1:
      PanelController::ApplyProp1();
      break;
    default:
      break;
  }
}

// The panel objects with buttons or wheels that the service names; the levers and switches
// are GaugeOf's.
PanelGauge* HeadOrWheel(PanelGaugeId id) {
  switch (id) {
    case PanelGaugeId::DmeHead:
      return &gDmeIndicator;
    case PanelGaugeId::ElevatorTrimIndicator:
      return &gElevatorTrimIndicator;
    case PanelGaugeId::RudderTrimIndicator:
      return &gRudderTrimIndicator;
    case PanelGaugeId::AileronTrimIndicator:
      return &gAileronTrimIndicator;
    default:
      return nullptr;
  }
}
}  // namespace

// At the first flight the DME head listens to NAV1 and the audio panel's lamp and its
// second button are on.
void CockpitSubsystem::StartupIndicators() {
  gDmeIndicator.SetIndicator(1);
  gAudioPanelHead.SetIndicator(1);
  gAudioPanelHead.SetButton(2, 1);
}
void CockpitSubsystem::StepWheel(PanelGaugeId gauge, int step, int limit) {
  PanelGauge* g = HeadOrWheel(gauge);
  // A negative limit or an id outside HeadOrWheel's four leaves everything as it was.
  if (!g || limit < 0) return;
  // Only the sign of step counts: 1 and 5 both make a single StepWheelUp call, and 0 makes none.
  if (step > 0) g->StepWheelUp(limit);
  if (step < 0) g->StepWheelDown(limit);
}
void CockpitSubsystem::SetIndicator(PanelGaugeId gauge, int value) {
  // The audio panel's head is not among HeadOrWheel's ids, so it cannot be reached this way;
  // StartupIndicators sets it directly.
  if (PanelGauge* g = HeadOrWheel(gauge)) g->SetIndicator(value);
}
void CockpitSubsystem::SetButton2(PanelGaugeId gauge, int value) {
  if (PanelGauge* g = HeadOrWheel(gauge)) g->SetButton(2, value);
}
void CockpitSubsystem::SetButton3(PanelGaugeId gauge, int value) {
  if (PanelGauge* g = HeadOrWheel(gauge)) g->SetButton3(value);
}

void CockpitSubsystem::SetPosition(PanelGaugeId gauge, int16_t value) {
  // The kept value is written first and for every id, even one without a panel object. ApplyLever
  // comes last because it works from the position just stored in the gauge.
  CockpitService::SetPosition(gauge, value);
  if (PanelGauge* g = GaugeOf(gauge)) {
    g->SetPosition(value);
    ApplyLever(gauge);
  }
}

// The panel's own switch answers from now on (IsOn reads it); the kept value follows for the
// callers without a panel.
void CockpitSubsystem::SetSwitch(PanelGaugeId gauge, int value) {
  CockpitService::SetSwitch(gauge, value);
  if (PanelGauge* g = GaugeOf(gauge)) {
    // Plain switches store 0 or 1, while selectors, ignition and levers keep the number they were
    // given: a value of 3 becomes 1 on the master switch but stays 3 on the ignition.
    const bool onOff = !IsLever(gauge) && gauge != PanelGaugeId::FuelSelector1 &&
                       gauge != PanelGaugeId::FuelSelector2 && gauge != PanelGaugeId::Ignition1 &&
                       gauge != PanelGaugeId::Ignition2;
    g->SetSwitch(static_cast<int16_t>(onOff ? value != 0 : value));
    g->SetDirty(1);
  }
}

void CockpitSubsystem::SyncControls(bool toPanel) {
  // A selector never set stands on both tanks, as the engine inputs without a panel have it.
  const svc::EngineInputs rest;
  // Walks every id and skips those GaugeOf does not know, so a control added to GaugeOf is
  // included here without further work.
  for (int i = 0; i < static_cast<int>(PanelGaugeId::Count); ++i) {
    const auto id = static_cast<PanelGaugeId>(i);
    PanelGauge* g = GaugeOf(id);
    if (!g) continue;
    // Here lever means kept as a position, which takes in the fuel selectors and the ignition as
    // well. An id classed wrongly would be copied through the switch state instead of the
    // position.
    const bool lever = IsLever(id) || id == PanelGaugeId::FuelSelector1 ||
                       id == PanelGaugeId::FuelSelector2 || id == PanelGaugeId::Ignition1 ||
                       id == PanelGaugeId::Ignition2;
    const bool selector = id == PanelGaugeId::FuelSelector1 || id == PanelGaugeId::FuelSelector2;
    if (toPanel) {
      // A kept position of 0 stands for never set. The first selector then also sets
      // gFuelSelection, which GetEngineInputs hands to the engine model beside the selector's
      // position.
      if (selector && GetPosition(id) == 0) {
        g->position = rest.fuelSelector;
        if (id == PanelGaugeId::FuelSelector1)
          gFuelSelection = static_cast<uint8_t>(rest.fuelSelection);
      } else if (lever)
        g->position = GetPosition(id);
      else
        g->switchState = IsOn(id);
    } else if (lever) {
      // The base class is named on purpose in this branch: the overriding SetPosition and
      // SetSwitch would write the value back into the panel object, and SetPosition would also run
      // ApplyLever.
      CockpitService::SetPosition(id, g->position);
    } else {
      CockpitService::SetSwitch(id, g->switchState);
    }
  }
}

namespace {

// The jet's speed brake also comes out with full flaps on the ground, but never while the
// core runs at take-off speed.
bool SpeedBrakeOut() {
  // The switch alone is enough, on any aircraft type and at any core speed. The tests below
  // concern only the automatic case.
  if (gSpeedBrakeSwitch.IsOn()) return true;
  const FlightModelState& fm = gFlightModelState;
  const Aircraft* aircraft = GetAircraft();
  if (!aircraft || aircraft->GetType() != 4 || !fm.FMOTG) return false;
  // The speed is compared as an unsigned 16-bit number. Read as signed, 50000 would be -15536 and
  // would pass as below the limit.
  return fm.FMFlaps >= fm.FMFlpMax && static_cast<uint16_t>(fm.FME1n2) < 46282;
}

}  // namespace

// Builds a fresh snapshot at each call, so a lever or switch moved since the last one shows at
// once. Positions come from the panel objects, the drops, drag and fuel selections from the
// globals, and the speed brake is worked out on the spot.
svc::EngineInputs CockpitSubsystem::GetEngineInputs() {
  svc::EngineInputs in;
  in.mixture1 = gMixtureLever1.GetPosition();
  in.mixture2 = gMixtureLever2.GetPosition();
  in.prop1 = gPropLever1.GetPosition();
  in.prop2 = gPropLever2.GetPosition();
  in.fuelSelector = gFuelSelector.GetPosition();
  in.fuelBoostLeft = gFuelBoostLeftSwitch.IsOn();
  in.fuelSelection = gFuelSelection;
  in.fuelSelectionLeft = gFuelSelectionLeft;
  in.fuelSelectionRight = gFuelSelectionRight;
  in.carbHeatDrop = gCarbHeatDrop;
  in.magnetoDrop1 = gMagnetoDrop1;
  in.magnetoDrop2 = gMagnetoDrop2;
  in.cowlFlapDrag = gCowlFlapDrag;
  in.reverseThrust1 = gReverseThrust1;
  in.speedBrakeOut = SpeedBrakeOut();
  return in;
}

// The entries from here down pass straight to PanelController and add no checks.
// InstallCockpitSubsystem hooks the second engine's three apply functions into the panel's actions
// as well, so a change to one of them reaches both routes.
void CockpitSubsystem::ApplyEngineLevers() { PanelController::ApplyEngineLevers(); }
void CockpitSubsystem::ApplyThrottle2() { PanelController::ApplyThrottle2(); }
void CockpitSubsystem::ApplyMixture2() { PanelController::ApplyMixture2(); }
void CockpitSubsystem::ApplyProp2() { PanelController::ApplyProp2(); }
int CockpitSubsystem::StopEngine1() { return PanelController::StopEngine1(); }
int CockpitSubsystem::StopLeftEngine() { return PanelController::StopLeftEngine(); }
int CockpitSubsystem::StopRightEngine() { return PanelController::StopRightEngine(); }
void CockpitSubsystem::SetEngineAnimation(int engine) {
  PanelController::SetEngineAnimation(engine);
}
void CockpitSubsystem::StartEngineAnimation(int engine) {
  PanelController::StartEngineAnimation(engine);
}
