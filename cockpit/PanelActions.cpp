/*
 * Carries out the panel's named actions: an action changes a gauge's switch or lever, clicks, and
 * passes the new state on to the lights, fuel choice, engines or views. Run finds the action in
 * kActions; two-engine controls go through Both, which calls the engine 1 half, the engine 2 half
 * or both depending on whether the engines are linked. The gauges hold the switch positions, the
 * globals below hold values derived from them, and hooks reach the engine and radio code. The
 * aircraft type decides which controls exist, so most halves test it first.
 */
#include "cockpit/PanelActions.h"

#include <cstdio>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "aircraft/Autopilot.h"
#include "aircraft/FlightControls.h"
#include "aircraft/SystemReliability.h"
#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/Application.h"
#include "app/World.h"
#include "app/services/CockpitServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/sound/SoundSystem.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

uint16_t gReverseThrust1 = 0, gReverseThrust2 = 0;
// Types 0, 1 and 5 use the first of these; the other types keep one selection for each engine.
uint8_t gFuelSelection = 0, gFuelSelectionLeft = 0, gFuelSelectionRight = 0;
// Amounts of engine speed lost, worked out once when the switch moves and not followed up as the
// speed changes.
int16_t gMagnetoDrop1 = 0, gMagnetoDrop2 = 0, gCarbHeatDrop = 0;
// Non-zero while the cowl flaps are open: 6 on type 1, 8 on type 2.
int32_t gCowlFlapDrag = 0;
int16_t gPitotHeatRepairCountdown = 0;

namespace {

PanelActionHooks gHooks;

FlightModelState& Fm() { return gFlightModelState; }

// Without an aircraft the actions behave as for type 5.
int Type() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : 5;
}
bool Linked() { return gWorld.AreEnginesLinked() != 0; }
bool IsTurbine(int type) { return type == 3 || type == 4; }
bool HasKey(int type) { return type == 0 || type == 1 || type == 2 || type == 5; }
// Voices 0 and 1 belong to engine 1, voices 2 and 3 to engine 2.
bool EngineVoiceRuns(int index) { return gSoundSystem.GetVoice(index).engineOn != 0; }
void Call(void (*hook)()) {
  if (hook) hook();
}

// The switch positions of a key or magneto switch.
constexpr int16_t kOff = 0, kRight = 1, kLeft = 2, kBoth = 3, kStart = 4;
constexpr int kBusPriority = 20;
constexpr int16_t kRepairSeconds = 5;

// The command is posted, not run here, so it takes effect when the window handles its messages.
// Without a main window it is dropped.
void PostCommand(int command) {
  if (gApplication.mainWindow)
    plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, command, 0);
}

}  // namespace

PanelActionHooks& GetPanelActionHooks() { return gHooks; }

namespace PanelActions {

// BusSound passes its own volume, so the 0 in the two bus entries is not used there. A value
// outside the enum gets wave 0.
ClickSound SoundOf(Click click) {
  switch (click) {
    case Click::Toggle:
      return {10023, -50, 0};
    case Click::Ignition:
      return {10015, -50, 0};
    case Click::FuelSelector:
      return {10014, -50, 0};
    case Click::PushButton:
      return {10012, -300, 100};
    case Click::PushButtonQuiet:
      return {10012, -300, 0};
    case Click::BusUp:
      return {10007, 0, kBusPriority};
    case Click::BusDown:
      return {10006, 0, kBusPriority};
  }
  return {0, 0, 0};
}

namespace {

// Clicks and bus sounds use separate voices because ToggleBatteryPower can start both in one call,
// and on a shared voice the second would replace the first.
constexpr int kEffectVoice = 5, kLastVoice = 6;

void PlayOnVoice(int voice, const ClickSound& s, int32_t pan, int32_t volume) {
  gSoundSystem.GetVoice(voice).Play(s.wave, pan, volume, 0, 0, s.priority, 0);
}
ClickPlayer gPlayer = PlayOnVoice;

}  // namespace

// Null brings back the built-in player, so gPlayer is never null and its callers need no test.
void SetClickPlayer(ClickPlayer player) { gPlayer = player ? player : PlayOnVoice; }

void PlayClick(Click click, int32_t pan) {
  const ClickSound s = SoundOf(click);
  gPlayer(kEffectVoice, s, pan, s.volume);
}

// An engine counts as starting while its first voice runs and its second does not yet. Any number
// other than 2 means engine 1.
bool IsEngineStarting(int engine) {
  const int first = engine == 2 ? 2 : 0;
  return EngineVoiceRuns(first) && !EngineVoiceRuns(first + 1);
}

namespace {

// The engine-1 halves but the both-magnetos one also wait for a linked engine 2.
bool Engine1Busy(bool watchEngine2) {
  // With linked engines a start still under way on engine 2 also holds back the engine 1 half, so
  // the pair is not driven apart midway.
  return IsEngineStarting(1) || (watchEngine2 && Linked() && IsEngineStarting(2));
}

// A light burns only with both the master and its own switch on. The switches keep their positions
// while the master is off, so the same lights return with it; call this after any change to
// either.
void Lights() {
  Aircraft* aircraft = GetAircraft();
  if (!aircraft) return;
  const int master = gMasterSwitch.IsOn();
  aircraft->SetStrobes(master && gStrobeSwitch.IsOn());
  aircraft->SetBeacon(master && gBeaconSwitch.IsOn());
  aircraft->SetNavLights(master && gNavLightsSwitch.IsOn());
  aircraft->SetTaxiLight(master && gTaxiLightSwitch.IsOn());
  aircraft->SetLandingLight(master && gLandingLightSwitch.IsOn());
}

// The avionics bus hums up or down on the last voice.
void BusSound(bool up) {
  const bool turbine = IsTurbine(Type());
  const ClickSound s = SoundOf(up ? Click::BusUp : Click::BusDown);
  const int32_t pan = turbine ? 2000 : 8000;
  const int32_t volume = up ? (turbine ? -2000 : -2600) : (turbine ? -2600 : -3000);
  gPlayer(kLastVoice, s, pan, volume);
}

// Lifts a needle to the floor and never lowers it, so a higher reading survives.
void RaiseTo(PanelGauge& g, int16_t floor) {
  if (g.needle1 < floor) g.needle1 = floor;
}

// A rocker or toggle: the switch flips and clicks; the lights follow the master.
struct SwitchAction {
  PanelGauge* gauge;
  int32_t pan;
  bool light;
};

// The switch has to flip before Lights runs, because Lights reads the new position.
void Flip(const SwitchAction& a) {
  a.gauge->ToggleSwitch();
  a.gauge->SetDirty(1);
  PlayClick(Click::Toggle, a.pan);
  if (a.light) Lights();
}

// The pans rise with the rockers' places from left to right on the 172R, from strobe at -5000 to
// landing light at -1000.
constexpr SwitchAction kStrobe{&gStrobeSwitch, -5000, true};
constexpr SwitchAction kBeacon{&gBeaconSwitch, -4000, true};
constexpr SwitchAction kNavLights{&gNavLightsSwitch, -3000, true};
constexpr SwitchAction kTaxi{&gTaxiLightSwitch, -2000, true};
constexpr SwitchAction kLanding{&gLandingLightSwitch, -1000, true};

// A key already in the wanted position neither moves nor clicks. Callers for engine 2 pass click
// as false when linked, since the engine 1 half has made the sound.
void SetKey(PanelGauge& key, int16_t position, bool click) {
  if (key.position == position) return;
  if (click) PlayClick(Click::Ignition, -9000);
  key.SetPosition(position);
}

// The drop is a fraction of the present engine speed: at 2000 a factor of 0.065 gives 130. It is
// worked out again even if the key does not move, and the both position passes 0 to clear it.
void Magneto1(int16_t position, double drop) {
  if (Engine1Busy(position != kBoth)) return;
  if (!HasKey(Type())) return;
  SetKey(gIgnitionSwitch, position, true);
  gMagnetoDrop1 = static_cast<int16_t>(Fm().FME1n1 * drop);
}

// Only type 2 has a second key.
void Magneto2(int16_t position, double drop) {
  if (IsEngineStarting(2) || Type() != 2) return;
  SetKey(gIgnitionSwitch2, position, !Linked());
  gMagnetoDrop2 = static_cast<int16_t>(Fm().FME2n1 * drop);
}

// Selection 0 draws on both tanks, 1 on the engine's own side and anything else on the opposite
// side. With the first tank empty and the second not, the right engine has fuel on 1 but none on
// 2.
bool NoFuel(int selection, bool right) {
  const bool bothEmpty = Fm().FMFuel1 + Fm().FMFuel2 == 0;
  const int32_t near = right ? Fm().FMFuel2 : Fm().FMFuel1;
  const int32_t far = right ? Fm().FMFuel1 : Fm().FMFuel2;
  if (selection == 0) return bothEmpty;
  if (selection == 1) return near == 0;
  return far == 0;
}

// The single selector counts differently from NoFuel: here 0 and 2 both mean the two tanks
// together, 1 the first tank and any other value the second.
bool Engine1HasNoFuel(int type) {
  if (type == 0 || type == 1 || type == 5) {
    if (gFuelSelection == 0 || gFuelSelection == 2) return Fm().FMFuel1 + Fm().FMFuel2 == 0;
    if (gFuelSelection == 1) return Fm().FMFuel1 == 0;
    return Fm().FMFuel2 == 0;
  }
  return NoFuel(gFuelSelectionLeft, false);
}

// Both halves of a twin's control: engine 1 first when linked (or always for the left
// action), engine 2 when linked (or always for the right one).
void Both(void (*engine1)(), void (*engine2)(), bool right) {
  // When linked, engine 1 goes first and makes the click, and the engine 2 halves stay silent.
  // Unlinked, exactly one half runs.
  if (!right || Linked()) engine1();
  if (right || Linked()) engine2();
}

// Works only while clock button 1 is set. The count is zeroed when button 2 goes on, not when it
// goes off, so each new timing starts at 0.
void CycleElapseTime() {
  if (!gClock.GetButton(1)) return;
  if (gClock.GetButton(2)) {
    gClock.SetButton(2, 0);
  } else {
    gWorld.SetElapsedSeconds(0);
    gClock.SetButton(2, 1);
  }
}

// One action serves two switches: propeller sync on types 2 and 3, the speed brake on type 4.
// Other types ignore it.
void ToggleSpeedBrake() {
  const int type = Type();
  PanelGauge* g = type == 2 || type == 3 ? &gPropSyncSwitch
                  : type == 4            ? &gSpeedBrakeSwitch
                                         : nullptr;
  if (g) Flip({g, -500, false});
}

// Switching the heat on while any of the three instruments is out starts the countdown at 5.
// Switching it off again leaves a running countdown alone.
void TogglePitotHeat() {
  Flip({&gPitotHeatSwitch, -6000, false});
  if (gPitotHeatSwitch.IsOn() &&
      (!SystemReliability::AirspeedIndicatorWorks() || !SystemReliability::AltimeterWorks() ||
       !SystemReliability::VerticalSpeedIndicatorWorks()))
    gPitotHeatRepairCountdown = kRepairSeconds;
}

// Type 1 has no switch state to go by, so its displayed value tells the position: 0 is open and
// anything else closed. Type 2 reads the switch itself.
void ToggleCowlFlaps() {
  const int type = Type();
  if (type == 1) {
    if (gCowlFlapsSwitch.displayValue != 0) {
      PanelActions::OpenCowlFlaps();
      gCowlFlapDrag = 6;
    } else {
      PanelActions::CloseCowlFlaps();
      gCowlFlapDrag = 0;
    }
  } else if (type == 2) {
    if (!gCowlFlapsSwitch.IsOn()) {
      PanelActions::OpenCowlFlaps();
      gCowlFlapDrag = 8;
    } else {
      PanelActions::CloseCowlFlaps();
      gCowlFlapDrag = 0;
    }
  }
}

// A displayed value of 0 means the heat is on, so any other value leads to CarbHeatOn. Both halves
// do nothing except on type 0.
void ToggleCarbHeat() {
  if (gCarbHeatKnob.displayValue != 0)
    PanelActions::CarbHeatOn();
  else
    PanelActions::CarbHeatOff();
}

// Both buttons are inverted together, so if just one of them was in, just one still is afterwards.
void ToggleTemperature() {
  const int type = Type();
  if (type != 4 && type != 5) return;
  gOutsideAirTempGauge.SetButton(1, !gOutsideAirTempGauge.GetButton(1));
  gOutsideAirTempGauge.SetButton(2, !gOutsideAirTempGauge.GetButton(2));
  PlayClick(Click::PushButtonQuiet, 500);
}

void HeadingBug() {
  Call(gHooks.clearRadioSelection);
  Call(gHooks.selectHeadingBug);
}

void SwapEngineMeters() {
  if (Type() != 2) return;
  gSwapPanel ^= 1;
  svc::Scenery().Apply();
}

// The two instruments share one place on the 172R, so the one coming into view is marked for a
// full redraw in its buffers. Panel172R::Layout also notices the changed toggle and resets the
// whole panel.
void ToggleNavOrAdf() {
  const int type = Type();
  if (type != 0 && type != 5) return;
  if (gNav2Cdi.adfNavToggle) {
    gNav2Cdi.adfNavToggle = 0;
    gRmiGauge.SetDirty(1);
    gRmiGauge.InvalidateBuffers();
    Call(gHooks.selectAdf);
  } else {
    gNav2Cdi.adfNavToggle = 1;
    gNav2Cdi.SetDirty(1);
    gNav2Cdi.InvalidateBuffers();
    Call(gHooks.selectNav2);
  }
}

// Linking copies engine 1's settings to engine 2; unlinking changes nothing but the link, so the
// controls part from where they stand.
void LinkLeftAndRightEquipment() {
  gWorld.SetEnginesLinked(!gWorld.AreEnginesLinked());
  if (!Linked()) return;
  gFuelSelector2.position = gFuelSelector.position;
  gIgnitionSwitch2.position = gIgnitionSwitch.position;
  gFuelBoostRightSwitch.switchState = gFuelBoostLeftSwitch.switchState;
  // Each lever position is copied before its hook is called, so the hook finds the new position in
  // place.
  gThrottleLever2.position = gThrottleLever1.position;
  Call(gHooks.applyThrottle2);
  gEngine2Throttle = Fm().FMThrot;
  // Type 4 takes over the throttle but not the mixture or propeller levers.
  if (Type() == 4) return;
  gMixtureLever2.position = gMixtureLever1.position;
  Call(gHooks.applyMixture2);
  gPropLever2.position = gPropLever1.position;
  Call(gHooks.applyProp2);
}

void StartUnlessCrashed(void (*engine1)(), void (*engine2)(), bool right) {
  if (!gAircraftCrashed) Both(engine1, engine2, right);
}

}  // namespace

// Run matches the first column exactly, case included. The right-hand entries differ from the left
// ones only in the last argument to Both. The number of rows has to equal kActionCount, because a
// row left out would leave a null name at the end for strcmp to read.
const Action kActions[kActionCount] = {
    {"ReverseThrust", IDS_KEY_REVERSE_THRUST,
     [] {
       if (Type() == 3) Both(ReverseThrustEngine1, ReverseThrustEngine2, false);
     }},
    {"ReverseThrustRight", IDS_KEY_REVERSE_THRUST_RIGHT,
     [] {
       if (Type() == 3) Both(ReverseThrustEngine1, ReverseThrustEngine2, true);
     }},
    {"RepairPlane", IDS_KEY_REPAIR_PLANE, RepairPlane},
    {"HeadingBug", IDS_KEY_HEADING_BUG, HeadingBug},
    {"AltimeterDown", IDS_KEY_ALTIMETER_DOWN, [] { gAltimeterGauge.AltimeterSettingDown(); }},
    {"AltimeterUp", IDS_KEY_ALTIMETER_UP, [] { gAltimeterGauge.AltimeterSettingUp(); }},
    {"CycleElapseTime", IDS_KEY_CYCLE_ELAPSE_TIME, CycleElapseTime},
    {"SwapEngineMeters", IDS_KEY_SWAP_ENGINE_METERS, SwapEngineMeters},
    {"CycleFuelSwitch", IDS_KEY_CYCLE_FUEL_SWITCH,
     [] { Both(CycleFuelSelectorEngine1, CycleFuelSelectorEngine2, false); }},
    {"CycleFuelSwitchRight", IDS_KEY_CYCLE_FUEL_SWITCH_RIGHT,
     [] { Both(CycleFuelSelectorEngine1, CycleFuelSelectorEngine2, true); }},
    {"TogglePitotHeat", IDS_KEY_TOGGLE_PITOT_HEAT, TogglePitotHeat},
    {"ToggleStrobeLight", IDS_KEY_TOGGLE_STROBE_LIGHT, [] { Flip(kStrobe); }},
    {"ToggleBeaconLight", IDS_KEY_TOGGLE_BEACON_LIGHT, [] { Flip(kBeacon); }},
    {"ToggleNavLight", IDS_KEY_TOGGLE_NAV_LIGHT, [] { Flip(kNavLights); }},
    {"ToggleTaxiLight", IDS_KEY_TOGGLE_TAXI_LIGHT, [] { Flip(kTaxi); }},
    {"ToggleLandingLight", IDS_KEY_TOGGLE_LANDING_LIGHT, [] { Flip(kLanding); }},
    {"ToggleSpeedBrake", IDS_KEY_TOGGLE_SPEED_BRAKE, ToggleSpeedBrake},
    {"ToggleLeftBoost", IDS_KEY_TOGGLE_LEFT_BOOST,
     [] { Both(ToggleBoostPumpLeft, ToggleBoostPumpRight, false); }},
    {"ToggleRightBoost", IDS_KEY_TOGGLE_RIGHT_BOOST,
     [] { Both(ToggleBoostPumpLeft, ToggleBoostPumpRight, true); }},
    {"ToggleCowlFlaps", IDS_KEY_TOGGLE_COWL_FLAPS, ToggleCowlFlaps},
    {"ToggleCarbHeat", IDS_KEY_TOGGLE_CARB_HEAT, ToggleCarbHeat},
    {"ToggleTemperature", IDS_KEY_TOGGLE_TEMPERATURE, ToggleTemperature},
    {"ToggleAvionicPower", IDS_KEY_TOGGLE_AVIONIC_POWER, ToggleAvionicPower},
    {"ToggleBatteryPower", IDS_KEY_TOGGLE_BATTERY_POWER, ToggleBatteryPower},
    {"SetIgnitionOff", IDS_KEY_SET_IGNITION_OFF,
     [] { Both(IgnitionOffEngine1, IgnitionOffEngine2, false); }},
    {"SetIgnitionLeftMag", IDS_KEY_SET_IGNITION_LEFT_MAG,
     [] { Both(IgnitionLeftMagEngine1, IgnitionLeftMagEngine2, false); }},
    {"SetIgnitionStart", IDS_KEY_SET_IGNITION_START,
     [] { StartUnlessCrashed(IgnitionStartEngine1, IgnitionStartEngine2, false); }},
    {"SetIgnitionRightMag", IDS_KEY_SET_IGNITION_RIGHT_MAG,
     [] { Both(IgnitionRightMagEngine1, IgnitionRightMagEngine2, false); }},
    {"SetIgnitionBothMag", IDS_KEY_SET_IGNITION_BOTH_MAG,
     [] { Both(IgnitionBothMagEngine1, IgnitionBothMagEngine2, false); }},
    {"SetIgnitionOffRight", IDS_KEY_SET_IGNITION_OFF_RIGHT,
     [] { Both(IgnitionOffEngine1, IgnitionOffEngine2, true); }},
    {"SetIgnitionLeftMagRight", IDS_KEY_SET_IGNITION_LEFT_MAG_RIGHT,
     [] { Both(IgnitionLeftMagEngine1, IgnitionLeftMagEngine2, true); }},
    {"SetIgnitionStartRight", IDS_KEY_SET_IGNITION_START_RIGHT,
     [] { StartUnlessCrashed(IgnitionStartEngine1, IgnitionStartEngine2, true); }},
    {"SetIgnitionRightMagRight", IDS_KEY_SET_IGNITION_RIGHT_MAG_RIGHT,
     [] { Both(IgnitionRightMagEngine1, IgnitionRightMagEngine2, true); }},
    {"SetIgnitionBothMagRight", IDS_KEY_SET_IGNITION_BOTH_MAG_RIGHT,
     [] { Both(IgnitionBothMagEngine1, IgnitionBothMagEngine2, true); }},
    {"LinkLeftAndRightEquipment", IDS_KEY_LINK_LEFT_AND_RIGHT_EQUIPMENT, LinkLeftAndRightEquipment},
    {"ToggleMagCompass", IDS_KEY_TOGGLE_MAG_COMPASS, [] { PostCommand(CMD_MAGNETIC_COMPASS); }},
    {"ToggleNavOrADF", IDS_KEY_TOGGLE_NAV_OR_ADF, ToggleNavOrAdf},
    {"ToggleDigitalReadout", IDS_KEY_TOGGLE_DIGITAL_READOUT,
     [] { PostCommand(CMD_DIGITAL_READOUT); }},
};

// True means the name was found, even if the action then did nothing for this aircraft type. False
// lets PanelKeyActions pass the name on.
bool Run(const char* name) {
  if (!name) return false;
  for (const Action& a : kActions) {
    if (std::strcmp(a.name, name) == 0) {
      a.run();
      return true;
    }
  }
  return false;
}

// ---- Halves ----

void ReverseThrustEngine1() {
  // Reverse can be switched in or out only with the throttle at zero and the aircraft on the
  // ground; otherwise the flag stays as it is. Engine 2 is tested against its own throttle value.
  if (Fm().FMThrot == 0 && Fm().FMOTG) gReverseThrust1 ^= 1;
}
void ReverseThrustEngine2() {
  if (gEngine2Throttle == 0 && Fm().FMOTG) gReverseThrust2 ^= 1;
}

// The new selector position is stored where Engine1HasNoFuel looks for it, so the variable written
// here has to match the type split there.
void CycleFuelSelectorEngine1() {
  const int type = Type();
  if (type == 0 || type == 5)
    gFuelSelection = static_cast<uint8_t>(gFuelSelector.StepPosition(3));
  else if (type == 1)
    gFuelSelection = static_cast<uint8_t>(gFuelSelector.StepPosition(2));
  else
    gFuelSelectionLeft = static_cast<uint8_t>(gFuelSelector.StepPosition(2));
  gFuelSelector.SetDirty(1);
  if (IsTurbine(type))
    PlayClick(Click::Toggle, -7000);
  else
    PlayClick(Click::FuelSelector, -10000);
}

// Only types 2 to 4 have a second selector. When linked it still steps, but without a sound.
void CycleFuelSelectorEngine2() {
  const int type = Type();
  if (type < 2 || type > 4) return;
  gFuelSelectionRight = static_cast<uint8_t>(gFuelSelector2.StepPosition(2));
  gFuelSelector2.SetDirty(1);
  if (Linked()) return;
  if (IsTurbine(type))
    PlayClick(Click::Toggle, -6800);
  else
    PlayClick(Click::FuelSelector, -10000);
}

void ToggleBoostPumpLeft() {
  const int type = Type();
  // Type 5 has one fuel pump and uses the left switch for it, so this range reaches one type
  // further than the right-hand half.
  if (type >= 2 && type <= 5) Flip({&gFuelBoostLeftSwitch, -300, false});
}

void ToggleBoostPumpRight() {
  const int type = Type();
  if (type < 2 || type > 4) return;
  gFuelBoostRightSwitch.ToggleSwitch();
  gFuelBoostRightSwitch.SetDirty(1);
  if (!Linked()) PlayClick(Click::Toggle, -300);
}

// The displayed value is set for any type, 0 for open and 15 for closed in CloseCowlFlaps; the
// switch and the click belong to type 2 alone.
void OpenCowlFlaps() {
  if (Type() == 2) {
    gCowlFlapsSwitch.TurnOn();
    PlayClick(Click::Toggle, -500);
  }
  gCowlFlapsSwitch.displayValue = 0;
  gCowlFlapsSwitch.SetDirty(1);
}

void CloseCowlFlaps() {
  if (Type() == 2) {
    gCowlFlapsSwitch.TurnOff();
    PlayClick(Click::Toggle, -500);
  }
  gCowlFlapsSwitch.displayValue = 15;
  gCowlFlapsSwitch.SetDirty(1);
}

void CarbHeatOn() {
  if (Type() != 0) return;
  gCarbHeatKnob.displayValue = 0;
  // The heat costs 4 percent of the present engine speed: 2500 gives a drop of 100.
  gCarbHeatDrop = static_cast<int16_t>(Fm().FME1n1 * 0.04);
}
void CarbHeatOff() {
  if (Type() != 0) return;
  gCarbHeatKnob.displayValue = 15;
  gCarbHeatDrop = 0;
}

// Does nothing during a start, then splits by control: key types turn the key to off, the others
// release the ignition switch.
void IgnitionOffEngine1() {
  if (Engine1Busy(true)) return;
  const int type = Type();
  if (HasKey(type)) {
    SetKey(gIgnitionSwitch, kOff, true);
    // The second voice shows an engine that has caught, so turning the key off with a dead engine
    // stops nothing.
    if (EngineVoiceRuns(1)) {
      if (type == 2)
        svc::Cockpit().StopLeftEngine();
      else
        svc::Cockpit().StopEngine1();
    }
    gMagnetoDrop1 = 0;
  } else if (gIgnitionSwitch.IsOn()) {
    gIgnitionSwitch.TurnOff();
    if (type == 4) {
      gIgnitionLight.TurnOff();
      PlayClick(Click::PushButton, -8000);
    } else {
      PlayClick(Click::Toggle, -8000);
    }
    svc::Cockpit().StopLeftEngine();
  }
  if (type >= 1 && type <= 4) Call(gHooks.updateLoadMeters);
}

void IgnitionOffEngine2() {
  if (IsEngineStarting(2)) return;
  const int type = Type();
  if (type == 2) {
    gMagnetoDrop2 = 0;
    // The engine is stopped only when the key actually leaves another position, so a repeated off
    // has no effect on it.
    if (gIgnitionSwitch2.position != kOff) {
      SetKey(gIgnitionSwitch2, kOff, !Linked());
      svc::Cockpit().StopRightEngine();
    }
  } else if (IsTurbine(type) && gIgnitionSwitch2.IsOn()) {
    gIgnitionSwitch2.TurnOff();
    if (type == 4) gIgnitionLight2.TurnOff();
    if (!Linked())
      PlayClick(type == 4 ? Click::PushButton : Click::Toggle, type == 4 ? -7000 : -8000);
    svc::Cockpit().StopRightEngine();
  }
  Call(gHooks.updateLoadMeters);
}

void IgnitionRightMagEngine1() { Magneto1(kRight, 0.065); }
void IgnitionLeftMagEngine1() { Magneto1(kLeft, 0.06); }
void IgnitionBothMagEngine1() { Magneto1(kBoth, 0); }
void IgnitionRightMagEngine2() { Magneto2(kRight, 0.065); }
void IgnitionLeftMagEngine2() { Magneto2(kLeft, 0.06); }
void IgnitionBothMagEngine2() { Magneto2(kBoth, 0); }

// A start is refused while one is under way, without fuel in the selected tanks, or after a crash.
// Types with a key turn it to start; on the others the ignition switch acts as a toggle, and a
// second press switches the engine off.
void IgnitionStartEngine1() {
  if (Engine1Busy(true)) return;
  const int type = Type();
  if (Engine1HasNoFuel(type) || gAircraftCrashed) return;
  if (type == 0 || type == 1 || type == 5) {
    if (!EngineVoiceRuns(0)) {
      SetKey(gIgnitionSwitch, kStart, true);
      Call(gHooks.startEngine1);
    }
  } else if (type == 2) {
    if (gIgnitionSwitch.position != kStart && !EngineVoiceRuns(0)) {
      SetKey(gIgnitionSwitch, kStart, true);
      Call(gHooks.startLeftEngine);
    }
  } else if (!gIgnitionSwitch.IsOn()) {
    gIgnitionSwitch.TurnOn();
    // The ignition light needs battery power, so with the master off the switch goes on without
    // it.
    if (type == 4 && gMasterSwitch.IsOn()) gIgnitionLight.TurnOn();
    if (type == 4)
      PlayClick(Click::PushButton, -8000);
    else
      PlayClick(Click::Toggle, -8000);
    // An engine whose first voice already runs is not started a second time.
    if (!EngineVoiceRuns(0)) Call(gHooks.startLeftEngine);
  } else {
    IgnitionOffEngine1();
  }
  // A start cancels the loss left over from running on one magneto.
  if (HasKey(type)) gMagnetoDrop1 = 0;
  if (type >= 1 && type <= 4) Call(gHooks.updateLoadMeters);
}

void IgnitionStartEngine2() {
  if (IsEngineStarting(2)) return;
  const int type = Type();
  if (NoFuel(gFuelSelectionRight, true) || gAircraftCrashed) return;
  if (type == 2) {
    if (gIgnitionSwitch2.position != kStart && !EngineVoiceRuns(2))
      SetKey(gIgnitionSwitch2, kStart, !Linked());
    Call(gHooks.startRightEngine);
    gMagnetoDrop2 = 0;
  } else if (IsTurbine(type)) {
    // As on engine 1, pressing again while the switch is on shuts the engine down.
    if (!gIgnitionSwitch2.IsOn()) {
      gIgnitionSwitch2.TurnOn();
      if (type == 4 && gMasterSwitch.IsOn()) gIgnitionLight2.TurnOn();
      if (!Linked()) PlayClick(type == 4 ? Click::PushButton : Click::Toggle, -8000);
      if (!EngineVoiceRuns(2)) Call(gHooks.startRightEngine);
    } else {
      IgnitionOffEngine2();
    }
  }
  if (type >= 1 && type <= 4) Call(gHooks.updateLoadMeters);
}

namespace {
// This hook takes two arguments, so it is tested here instead of through Call.
void StoreNavGps() {
  if (gHooks.storeNavGpsSelector)
    gHooks.storeNavGpsSelector(gNavGpsSelector.GetButton(1), gNavGpsSelector.GetButton(2));
}
}  // namespace

// A press on the button that is already in returns at once, without a click or a change of view.
void PressGpsButton() {
  if (gNavGpsSelector.GetButton(1)) return;
  PlayClick(Click::PushButton, 8500);
  gNavGpsSelector.SetIndicator(1);
  gNavGpsSelector.SetButton(2, 0);
  // Stored only after both buttons have been set, so the hook receives the finished pair.
  StoreNavGps();
  // The service only toggles the view, so the test is needed: without it a GPS already on screen
  // would be hidden.
  if (!gWorld.IsGpsShown()) svc::Navigation().ToggleGpsView();
  svc::Navigation().GpsSelectNavigationMode();
}

void PressNavButton() {
  if (gNavGpsSelector.GetButton(2)) return;
  PlayClick(Click::PushButton, 8500);
  gNavGpsSelector.SetIndicator(0);
  gNavGpsSelector.SetButton(2, 1);
  StoreNavGps();
  // The opposite test to PressGpsButton: the view is toggled only if it is showing.
  if (gWorld.IsGpsShown()) svc::Navigation().ToggleGpsView();
}

// ---- Masters ----

void ToggleBatteryPower() {
  gMasterSwitch.ToggleSwitch();
  gMasterSwitch.SetDirty(1);
  PlayClick(Click::Toggle, -8000);
  const bool master = gMasterSwitch.IsOn(), avionics = gAvionicsSwitch.IsOn();
  // The bus is live only with both switches on, so with avionics off the master makes its click
  // and no hum.
  if (master && avionics) BusSound(true);
  if (!master && avionics) BusSound(false);
  const int type = Type();
  // With power back and engine 1 running, the needles are lifted at once to a running level: oil
  // pressure to 32 and exhaust to 20 on type 4, oil pressure to 19 on the others.
  if (master && EngineVoiceRuns(1)) {
    if (type == 4) {
      RaiseTo(gOilPressureGauge1, 32), RaiseTo(gOilPressureGauge2, 32);
      RaiseTo(gEgtGauge1, 20), RaiseTo(gEgtGauge2, 20);
    } else {
      RaiseTo(gOilPressureGauge1, 19), RaiseTo(gOilPressureGauge2, 19);
    }
  }
  // The oil temperature floor applies whichever way the master went and whether or not an engine
  // runs.
  const int16_t oilFloor = type == 4 ? 2 : 3;
  RaiseTo(gOilTempGauge, oilFloor), RaiseTo(gOilTempGauge2, oilFloor);
  PanelController::InvalidateAll(1);
  Lights();
}

void ToggleAvionicPower() {
  gAvionicsSwitch.ToggleSwitch();
  gAvionicsSwitch.SetDirty(1);
  PlayClick(Click::Toggle, Type() == 5 ? -250 : -7000);
  // With the master off the bus is dead, so only the click is heard.
  if (gMasterSwitch.IsOn()) BusSound(gAvionicsSwitch.IsOn());
  PanelController::InvalidateAll(1);
}

// ---- Repair ----

void RepairPlane() {
  Aircraft* aircraft = GetAircraft();
  // Clearing the panel-drawn flag right after this test makes further calls do nothing until the
  // flag is set again.
  if (!aircraft || !aircraft->IsPanelDrawn()) return;
  aircraft->SetPanelDrawn(0);
  gSoundSystem.ClearFailures();
  Call(gHooks.clearLateralMode);
  FlightModelState& fm = Fm();
  // From here the flight state is put to rest: controls centred, level attitude, no speed, on the
  // ground with the gear down.
  gStallWarning = 0;
  fm.FMRud = fm.FMAil = fm.FMElvCur = fm.FMElv = 0;
  gElevatorInput = gElevatorTrim = 0;
  fm.FMInvert = 0;
  gBankGoal = gPitchGoal = gYawRateGoal = gRollRateGoal = 0;
  fm.FMPitch = fm.FMBank = 0;
  fm.FMRVel = fm.FMYVel = 0;
  fm.FMHVel = fm.FMVVel = fm.FMSVel = 0;
  fm.FMDeltaX = fm.FMDeltaY = fm.FMDeltaZ = 0;
  fm.FMIAS = 0;
  fm.FMOTG = 1, fm.FMOGV = 1;
  gAircraftCrashed = 0;
  gGearLever.leverState = 0;
  fm.FMGear = 1;
  gGearLever.displayValue = 0;
  aircraft->ExtendGear();
  // The selections go back to 0 together with the two selector positions further down; resetting
  // one without the other would leave the panel showing a different tank from the one in use.
  gFuelSelection = gFuelSelectionLeft = gFuelSelectionRight = 0;
  for (PanelGauge* g :
       {&gMasterSwitch, &gAvionicsSwitch, &gPitotHeatSwitch, &gStrobeSwitch, &gNavLightsSwitch,
        &gBeaconSwitch, &gTaxiLightSwitch, &gLandingLightSwitch, &gFuelBoostLeftSwitch,
        &gFuelBoostRightSwitch, &gSpeedBrakeSwitch, &gPropSyncSwitch})
    g->TurnOff();
  // Types 3 and 4 keep the ignition in switchState and the others in the key position, so each
  // group clears the field it uses.
  if (IsTurbine(aircraft->GetType())) {
    for (PanelGauge* g : {&gIgnitionSwitch, &gIgnitionSwitch2, &gIgnitionLight, &gIgnitionLight2})
      g->switchState = 0;
  } else {
    gIgnitionSwitch.position = gIgnitionSwitch2.position = 0;
  }
  gFuelSelector.position = gFuelSelector2.position = 0;
  AutopilotControl::Disengage();
  // The panel heights are loaded before the scenery is applied, and the panel flags are reset
  // after the view has changed.
  aircraft->LoadPanelHeights();
  svc::Scenery().Apply();
  svc::Scenery().SetMode(0, 0);
  svc::Scenery().SetLookDirection(0, 0);
  PanelController::ResetFlags();
  gCrashViewFlag = 0;
  // The loop above turned the switches off on the panel only; this call passes that on to the
  // aircraft's lights.
  Lights();
}

// Reads the state without changing it. The five light digits run strobe, beacon, navigation, taxi,
// landing, so 10100 means strobe and navigation lights on. Longer text is cut to 199 characters.
std::string DescribeSwitches() {
  char line[200];
  std::snprintf(line, sizeof line,
                "Panel switches: master=%d avionics=%d lights=%d%d%d%d%d pitot=%d ignition=%d "
                "fuel=%d gear=%d crashed=%d crashView=%d onGround=%d",
                gMasterSwitch.IsOn(), gAvionicsSwitch.IsOn(), gStrobeSwitch.IsOn(),
                gBeaconSwitch.IsOn(), gNavLightsSwitch.IsOn(), gTaxiLightSwitch.IsOn(),
                gLandingLightSwitch.IsOn(), gPitotHeatSwitch.IsOn(), gIgnitionSwitch.position,
                gFuelSelector.position, Fm().FMGear, gAircraftCrashed, gCrashViewFlag, Fm().FMOTG);
  return line;
}

}  // namespace PanelActions

// Names the table does not know go to the next handler; with none set they are dropped.
void PanelKeyActions::Run(const char* action) {
  if (PanelActions::Run(action)) return;
  if (next_) next_->Run(action);
}
