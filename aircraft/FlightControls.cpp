/*
 * Turns pilot actions into control positions. Each surface has a trim word and an input word, and
 * the Combine functions add them into the flight-model record, so a change to either word must be
 * followed by its Combine call. Levers work differently: their positions live in the cockpit
 * panel's gauges, and a move writes the gauge first and then applies it. Helpers choose the
 * engines from the linking and joystick state, while brakes and flaps write the record directly.
 * FindAction maps names to the actions that take no argument.
 */
#include "aircraft/FlightControls.h"

#include <algorithm>
#include <cstring>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/Application.h"
#include "app/World.h"
#include "app/services/CockpitServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

// Trim and input are kept apart so that centring a control clears the input and leaves the trim
// standing.
int16_t gElevatorTrim = 0, gElevatorInput = 0;
int16_t gRudderTrim = 0, gRudderInput = 0;
int16_t gAileronTrim = 0, gAileronInput = 0;
// Counts only while the joystick is active; SelectEngines then keeps the throttle actions off the
// levers the axis drives.
bool gJoystickHasThrottleAxis = false;

namespace FlightControls {

namespace {

using svc::PanelGaugeId;

FlightModelState& Fm() { return gFlightModelState; }
svc::CockpitService& Panel() { return svc::Cockpit(); }

// Top of the throttle lever's range, 0 to 127; the propeller and mixture levers run from 0 to 31.
constexpr int kThrottleMax = 127;
constexpr int kLeverMax = 31;
// Bound of the elevator trim on either side of zero, checked by TrimDownBy and TrimUpBy. The
// rudder and aileron trims do not use it.
constexpr int kTrimLimit = 5460;
constexpr int16_t kFlapsWave = 10013;

int Type() {
  // Without the aircraft object, the type the flight model flies.
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : FlightModel::AircraftType();
}

// Saturates, where AddTo refuses: a trim of 5000 with an input of 30000 makes 35000 and is stored
// as 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Adding to an input keeps the old value when the sum would leave the 16-bit range.
void AddTo(int16_t& value, int32_t delta, int32_t high = 32767) {
  // The sum is formed in 32 bits, so it cannot wrap before the check. With a value of 32600 and a
  // delta of 512 the sum is 33112, and the value stays 32600.
  const int32_t sum = value + delta;
  if (sum >= -32768 && sum <= high) value = static_cast<int16_t>(sum);
}

int AircraftType() { return Type(); }

// ---- Levers ----

PanelGaugeId ThrottleGauge(int engine) {
  // Engines are numbered from 0 here, and a number other than 1 falls to the first lever.
  return engine == 1 ? PanelGaugeId::ThrottleLever2 : PanelGaugeId::ThrottleLever1;
}
PanelGaugeId PropGauge(int engine) {
  return engine == 1 ? PanelGaugeId::PropLever2 : PanelGaugeId::PropLever1;
}
PanelGaugeId MixtureGauge(int engine) {
  return engine == 1 ? PanelGaugeId::MixtureLever2 : PanelGaugeId::MixtureLever1;
}

// Takes the position back from the gauge, so the gauge must already hold the new value. Engine 0
// goes straight to the flight model, engine 1 through the panel.
void ApplyThrottle(int engine) {
  if (engine == 0)
    FlightModel::ApplyThrottleLever(Panel().GetPosition(ThrottleGauge(0)));
  else
    Panel().ApplyThrottle2();
}
// Only lever 2 needs a separate apply call; for engine 0 the work here ends with the gauge
// position.
void ApplyProp(int engine) {
  if (engine == 1) Panel().ApplyProp2();
}
void ApplyMixture(int engine) {
  if (engine == 1) Panel().ApplyMixture2();
}

// Does not clamp, so callers must pass 0 to 127. The gauge is written first because ApplyThrottle
// reads it.
void SetThrottle(int engine, int value) {
  Panel().SetPosition(ThrottleGauge(engine), static_cast<int16_t>(value));
  ApplyThrottle(engine);
}

// Which engines a throttle action moves: bit 0 engine 1, bit 1 engine 2.
int SelectEngines(int side) {
  // With the joystick's axis in charge, side 1 moves nothing, and side 2 moves engine 2 only if
  // the engines are unlinked. Without it, linked engines both move, and unlinked ones move by
  // side.
  const bool joystick = gWorld.IsJoystickActive() && gJoystickHasThrottleAxis;
  const bool linked = gWorld.AreEnginesLinked() != 0;
  int engines;
  if (side == 1)
    engines = joystick ? 0 : (linked ? 3 : 1);
  else
    engines = (joystick && linked) ? 0 : ((!joystick && linked) ? 3 : 2);
  // An empty choice means the joystick holds the throttle, so the notice is raised instead of a
  // lever moving.
  if (engines == 0) gWorld.RaiseControlNotice();
  return engines;
}

// The plain actions work on engine 1 then engine 2, the Right ones on engine 2 first.
template <class Change>
bool ForEachThrottle(int side, Change change) {
  // Returns false when no engine was chosen. True means an engine was selected, not that its lever
  // changed, since the change may leave the lever where it was.
  const int engines = SelectEngines(side);
  const int order[2] = {side == 1 ? 0 : 1, side == 1 ? 1 : 0};
  for (int engine : order)
    if (engines & (1 << engine)) change(engine);
  return engines != 0;
}

// A step that does not fit is dropped, not shortened. With a step of 4, lever 123 goes to 127 but
// 124 stays; downwards, 4 goes to 0 but 3 stays. The upper test suits steps of up to 4.
void StepThrottle(int engine, int step) {
  const int lever = Panel().GetPosition(ThrottleGauge(engine));
  if (step > 0 && lever < kThrottleMax - 3) SetThrottle(engine, lever + step);
  if (step < 0 && lever >= -step) SetThrottle(engine, lever + step);
}

// Skips the write when the lever already stands at the value, so a repeated setting does not apply
// the throttle again.
void SetThrottleClamped(int engine, int value) {
  const int v = std::clamp(value, 0, kThrottleMax);
  if (Panel().GetPosition(ThrottleGauge(engine)) != v) SetThrottle(engine, v);
}

// Unlike the throttle step, this one is clamped, so the lever comes to rest exactly on 0 or 31.
void StepProp(int engine, int step) {
  const int lever = Panel().GetPosition(PropGauge(engine));
  const int v = std::clamp(lever + step, 0, kLeverMax);
  Panel().SetPosition(PropGauge(engine), static_cast<int16_t>(v));
  ApplyProp(engine);
}

// Has the same parameters as StepProp, so StepPair can take either one.
void SetProp(int engine, int value) {
  Panel().SetPosition(PropGauge(engine), static_cast<int16_t>(std::clamp(value, 0, kLeverMax)));
  ApplyProp(engine);
}

// The King Air's condition levers stand at cut-off, low or high idle only.
int NextMixture(int lever, int step) {
  // For type 3 only the sign of the step counts: up goes 0, 15, 31 and down goes back the same
  // way. A lever at another position stays there.
  if (AircraftType() == 3) {
    if (step > 0) return lever == 0 ? 15 : lever == 15 ? 31 : lever;
    return lever == 31 ? 15 : lever == 15 ? 0 : lever;
  }
  return std::clamp(lever + step, 0, kLeverMax);
}

void StepMixture(int engine, int step) {
  const int lever = Panel().GetPosition(MixtureGauge(engine));
  Panel().SetPosition(MixtureGauge(engine), static_cast<int16_t>(NextMixture(lever, step)));
  ApplyMixture(engine);
}

void SetMixture(int engine, int value) {
  int v = std::clamp(value, 0, kLeverMax);
  // Type 3 snaps to its three positions: below 8 gives 0, 8 to 23 gives 15, above 23 gives 31. So
  // 20 becomes 15 and 24 becomes 31.
  if (AircraftType() == 3) v = value < 8 ? 0 : value > 23 ? 31 : 15;
  Panel().SetPosition(MixtureGauge(engine), static_cast<int16_t>(v));
  ApplyMixture(engine);
}

bool Linked() { return gWorld.AreEnginesLinked() != 0; }

// ---- Brakes ----

void BrakeTorque() {
  // The target is worked out when a brake action runs, from the throttle at that moment. A factor
  // of 2 with FMThrot at 16384 gives 1 degree, stored as about -0.01745 radians. With FMOTG clear
  // or no throttle it is zero.
  const FlightModelState& fm = Fm();
  if (fm.FMOTG && fm.FMThrot != 0)
    gBrakePitchTarget = -(gBrakeFactor * fm.FMThrot / 32768.0f) / 57.29578f;
  else
    gBrakePitchTarget = 0.0f;
}

// Both sides are written together, so braking on one side also clears the other.
void SetBrakeCounters(int8_t left, int8_t right) {
  Fm().FMLBrake = left;
  Fm().FMRBrake = right;
}

// Takes the flag by reference so that the parking and hold brakes share the code. Setting it
// writes 40 to both sides; clearing it zeroes both and the pitch target.
void ToggleBrakeFlag(int32_t& flag) {
  flag = !flag;
  if (flag) {
    SetBrakeCounters(40, 40);
    BrakeTorque();
  } else {
    SetBrakeCounters(0, 0);
    gBrakePitchTarget = 0.0f;
  }
}

// The flaps and the gear toggle do nothing unless this is on.
bool MasterOn() { return Panel().IsOn(PanelGaugeId::MasterSwitch) != 0; }

void PlayFlapsClick() { gSoundSystem.GetEffectVoice().Play(kFlapsWave, 100, -350, 0, 0, 0); }

}  // namespace

// ---- Surfaces ----

void CombineElevatorAndTrim() { Fm().FMElv = Clamp16(int32_t{gElevatorTrim} + gElevatorInput); }
// Both terms are 16-bit words, so the sum is taken in 32 bits before it is clamped; the aileron
// and elevator do the same.
void CombineRudderAndTrim() { Fm().FMRud = Clamp16(int32_t{gRudderTrim} + gRudderInput); }
void CombineAileronAndTrim() { Fm().FMAil = Clamp16(int32_t{gAileronTrim} + gAileronInput); }

// The two elevator keys step by different amounts (72 and 73), so that a pull and a push
// of the same count leave the elevator a little up.
void ElevatorDown() {
  // After a crash the inputs are frozen, and the surface word keeps its last value.
  if (gAircraftCrashed) return;
  AddTo(gElevatorInput, -Aircraft::GetElevatorStep());
  CombineElevatorAndTrim();
}
void ElevatorUp() {
  if (gAircraftCrashed) return;
  AddTo(gElevatorInput, Aircraft::GetElevatorStep() + 1);
  CombineElevatorAndTrim();
}

// From centre, 64 steps left reach -32768 exactly, while 63 steps right reach 32256 and the next
// is refused.
void RudderLeft() {
  if (gAircraftCrashed) return;
  AddTo(gRudderInput, -512);
  CombineRudderAndTrim();
}
void RudderRight() {
  if (gAircraftCrashed) return;
  AddTo(gRudderInput, 512);
  CombineRudderAndTrim();
}
void RudderCenter() {
  if (gAircraftCrashed) return;
  // Only the input is cleared, so the rudder returns to its trim and not to zero.
  gRudderInput = 0;
  CombineRudderAndTrim();
}

namespace {
// With FMAutoC set, the rudder input gets the same delta as the ailerons. The two additions are
// checked separately, so one can stop at its limit while the other still moves.
void MoveAilerons(int32_t delta) {
  if (gAircraftCrashed) return;
  AddTo(gAileronInput, delta);
  CombineAileronAndTrim();
  if (Fm().FMAutoC) {
    AddTo(gRudderInput, delta);
    CombineRudderAndTrim();
  }
}
}  // namespace

void AileronLeft() { MoveAilerons(-256); }
void AileronRight() { MoveAilerons(256); }
void AileronCenter() {
  if (gAircraftCrashed) return;
  gAileronInput = 0;
  CombineAileronAndTrim();
  // Centring also clears the rudder input under FMAutoC, undoing what MoveAilerons added, along
  // with any rudder the pilot put in.
  if (Fm().FMAutoC) {
    gRudderInput = 0;
    CombineRudderAndTrim();
  }
}

// ---- Trims ----

void AddElevatorTrim(int16_t amount) {
  // A notch is one whole FMElvTrimFac of trim. The count before the change is stored negated, so
  // adding the count after it gives the notches moved. With a factor of 100, going from 250 to 350
  // gives -2 + 3 = 1. A zero factor would divide by zero, so the wheel then stays still.
  const int32_t factor = Fm().FMElvTrimFac;
  const int32_t notchesBefore = factor ? -(gElevatorTrim / factor) : 0;
  AddTo(gElevatorTrim, amount, 32766);
  CombineElevatorAndTrim();
  const int32_t moved = factor ? notchesBefore + gElevatorTrim / factor : 0;
  // The trim wheel turns back for each notch up and forward for each notch down.
  for (int32_t i = 0; i < moved; ++i) Panel().StepWheel(PanelGaugeId::ElevatorTrimIndicator, -1, 3);
  // At most one of the two loops runs, depending on the sign of moved; a change within one notch
  // turns nothing.
  for (int32_t i = 0; i > moved; --i) Panel().StepWheel(PanelGaugeId::ElevatorTrimIndicator, 1, 3);
}

void TrimDownBy(int16_t amount) {
  // The whole amount must fit: a step that would pass -5460 is refused, not shortened. TrimUpBy
  // allows up to 5460 in the same way.
  if (!gAircraftCrashed && gElevatorTrim - amount >= -kTrimLimit)
    AddElevatorTrim(static_cast<int16_t>(-amount));
}
void TrimUpBy(int16_t amount) {
  if (!gAircraftCrashed && gElevatorTrim + amount < kTrimLimit + 1) AddElevatorTrim(amount);
}
// The step equals one notch, so from a multiple of the factor each press turns the wheel once.
void TrimDown() { TrimDownBy(Fm().FMElvTrimFac); }
void TrimUp() { TrimUpBy(Fm().FMElvTrimFac); }

void RudderTrimLeft() {
  const int type = AircraftType();
  // The wheel is turned only for types 2 to 4, but the trim itself changes for every type.
  if (type >= 2 && type <= 4) Panel().StepWheel(PanelGaugeId::RudderTrimIndicator, 1, 3);
  AddTo(gRudderTrim, -64, 32766);
  CombineRudderAndTrim();
}
void RudderTrimRight() {
  const int type = AircraftType();
  if (type >= 2 && type <= 4) Panel().StepWheel(PanelGaugeId::RudderTrimIndicator, -1, 3);
  AddTo(gRudderTrim, 64, 32766);
  CombineRudderAndTrim();
}
void AileronTrimLeft() {
  const int type = AircraftType();
  // Here the type test guards the trim too, so types other than 3 and 4 cannot trim the ailerons.
  if (type != 3 && type != 4) return;
  Panel().StepWheel(PanelGaugeId::AileronTrimIndicator, 1, 3);
  AddTo(gAileronTrim, -64, 32766);
  CombineAileronAndTrim();
}
void AileronTrimRight() {
  const int type = AircraftType();
  if (type != 3 && type != 4) return;
  Panel().StepWheel(PanelGaugeId::AileronTrimIndicator, -1, 2);
  AddTo(gAileronTrim, 64, 32766);
  CombineAileronAndTrim();
}

// ---- Throttles ----

void ThrottleMin() {
  // Goes through SetThrottle, so the throttle is applied even if the lever is already at the stop.
  ForEachThrottle(1, [](int e) { SetThrottle(e, 0); });
}
void ThrottleMax() {
  ForEachThrottle(1, [](int e) { SetThrottle(e, kThrottleMax); });
}
void ThrottleUp() {
  ForEachThrottle(1, [](int e) { StepThrottle(e, 4); });
}
void ThrottleDown() {
  ForEachThrottle(1, [](int e) { StepThrottle(e, -4); });
}
void ThrottleMinRight() {
  ForEachThrottle(2, [](int e) { SetThrottle(e, 0); });
}
void ThrottleMaxRight() {
  ForEachThrottle(2, [](int e) { SetThrottle(e, kThrottleMax); });
}
void ThrottleUpRight() {
  ForEachThrottle(2, [](int e) { StepThrottle(e, 4); });
}
void ThrottleDownRight() {
  ForEachThrottle(2, [](int e) { StepThrottle(e, -4); });
}
bool SetThrottleLevers(int value) {
  // The result tells the caller whether the levers were free to take the value; false means the
  // joystick's axis had them.
  return ForEachThrottle(1, [value](int e) { SetThrottleClamped(e, value); });
}
bool SetThrottleLeversRight(int value) {
  return ForEachThrottle(2, [value](int e) { SetThrottleClamped(e, value); });
}
// The single-lever steps bypass SelectEngines, so neither linking nor the joystick's axis holds
// them back, and no notice is raised.
void ThrottleLever1Up() { StepThrottle(0, 4); }
void ThrottleLever2Up() { StepThrottle(1, 4); }
void ThrottleLever1Down() { StepThrottle(0, -4); }
void ThrottleLever2Down() { StepThrottle(1, -4); }

// ---- Propeller and mixture levers ----

namespace {
// The plain lever actions move lever 1 and, with the engines linked, lever 2; the Right
// ones move lever 1 only when linked, then lever 2.
void StepPair(void (*step)(int, int), int delta, bool right) {
  // The right flag swaps which lever moves unconditionally; the other follows only when linked.
  // Lever 1 goes first either way.
  if (!right || Linked()) step(0, delta);
  if (right || Linked()) step(1, delta);
}
}  // namespace

void PropPitchUp() { StepPair(StepProp, 1, false); }
void PropPitchDown() { StepPair(StepProp, -1, false); }
void PropPitchUpRight() { StepPair(StepProp, 1, true); }
void PropPitchDownRight() { StepPair(StepProp, -1, true); }
// SetProp rides on StepPair here, so the argument passed as a delta is really an absolute
// position.
void SetPropLevers(int value) { StepPair(SetProp, value, false); }
void SetPropLever1(int value) { SetProp(0, value); }
void SetPropLever2(int value) { SetProp(1, value); }
void PropLever1Up() { StepProp(0, 1); }
void PropLever2Up() { StepProp(1, 1); }
void PropLever1Down() { StepProp(0, -1); }
void PropLever2Down() { StepProp(1, -1); }

void MixtureUp() { StepPair(StepMixture, 1, false); }
void MixtureDown() { StepPair(StepMixture, -1, false); }
void MixtureUpRight() { StepPair(StepMixture, 1, true); }
void MixtureDownRight() { StepPair(StepMixture, -1, true); }
// Same use of StepPair with an absolute value; SetMixture does the clamping and, for type 3, the
// snapping.
void SetMixtureLevers(int value) { StepPair(SetMixture, value, false); }
void SetMixtureLever1(int value) { SetMixture(0, value); }
void SetMixtureLever2(int value) { SetMixture(1, value); }
void MixtureLever1Up() { StepMixture(0, 1); }
void MixtureLever2Up() { StepMixture(1, 1); }
void MixtureLever1Down() { StepMixture(0, -1); }
void MixtureLever2Down() { StepMixture(1, -1); }

// ---- Flaps and gear ----

void FlapsUp() {
  // The click is played only when the flaps really move, so at the stop or without the master
  // switch the action is silent.
  if (!MasterOn() || Fm().FMFlaps <= 0) return;
  --Fm().FMFlaps;
  PlayFlapsClick();
}
void FlapsDown() {
  // The upper stop comes from the record, so it follows the loaded aircraft's value rather than a
  // constant.
  if (!MasterOn() || Fm().FMFlaps >= Fm().FMFlpMax) return;
  ++Fm().FMFlaps;
  PlayFlapsClick();
}

// The panel's gear hooks: the 172R's gear is fixed, and no other type has a panel here.
void GearDown() {}
void GearUp() {}
void ToggleGear() {
  const int type = AircraftType();
  // Types 0 and 5 are turned away first; for the others FMOTG must be clear and the master switch
  // on.
  if (type == 0 || type == 5 || Fm().FMOTG || !MasterOn()) return;
  if (Panel().GetPosition(PanelGaugeId::GearLever) == 1)
    GearDown();
  else
    GearUp();
}

// ---- Brakes ----

void ToggleParkingBrakes() { ToggleBrakeFlag(gParkingBrake); }
void ToggleBrakes() { ToggleBrakeFlag(gHoldBrake); }
void ApplyBrakes() {
  // A toggled brake already holds 40 on both sides, and this momentary press would lower it to 13,
  // so it yields.
  if (gParkingBrake || gHoldBrake) return;
  SetBrakeCounters(13, 13);
  BrakeTorque();
}
void ApplyLeftBrake() {
  // Full value for one side, zero for the other; ApplyRightBrake mirrors it.
  SetBrakeCounters(24, 0);
  BrakeTorque();
}
void ApplyRightBrake() {
  SetBrakeCounters(0, 24);
  BrakeTorque();
}

// ---- Simulation rate and coordination ----

void IncreaseSpeedup() {
  // Works on the exponent, not the rate, and keeps it within 0 to 4; ReduceSpeedup guards the
  // lower end.
  const int exponent = gWorld.GetSimRateExponent();
  if (exponent < 4) gWorld.SetSimulationRate(exponent + 1);
}
void ReduceSpeedup() {
  const int exponent = gWorld.GetSimRateExponent();
  if (exponent > 0) gWorld.SetSimulationRate(exponent - 1);
}
void AutoCoordination() {
  // Posted, not carried out here, so FMAutoC has not changed yet when this returns. Without a main
  // window nothing happens.
  if (gApplication.mainWindow)
    plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, CMD_AUTO_COORDINATION, 0);
}

// ---- By name ----

namespace {
// Pairs a name from outside the code with its function. Functions that take a value, such as
// SetPropLevers, do not fit this form.
struct NamedAction {
  const char* name;
  Action action;
};

// Two names may share one action, but a repeated name would be found only at its first row.
constexpr NamedAction kActions[] = {
    {"ThrottleMin", ThrottleMin},
    {"ThrottleMax", ThrottleMax},
    {"ThrottleUp", ThrottleUp},
    {"ThrottleDown", ThrottleDown},
    {"ElevatorUp", ElevatorUp},
    {"ElevatorDown", ElevatorDown},
    {"AileronLeft", AileronLeft},
    {"AileronCenter", AileronCenter},
    {"AileronRight", AileronRight},
    {"AileronTrimLeft", AileronTrimLeft},
    {"AileronTrimRight", AileronTrimRight},
    {"RudderLeft", RudderLeft},
    {"RudderCenter", RudderCenter},
    {"RudderRight", RudderRight},
    {"RudderTrimLeft", RudderTrimLeft},
    {"RudderTrimRight", RudderTrimRight},
    {"AutoCoordination", AutoCoordination},
    {"FlapsDown", FlapsDown},
    {"FlapsUp", FlapsUp},
    {"TrimUp", TrimUp},
    {"TrimDown", TrimDown},
    {"GearDown", GearDown},
    {"GearUp", GearUp},
    {"ToggleGear", ToggleGear},
    {"ApplyLeftBrake", ApplyLeftBrake},
    {"ApplyRightBrake", ApplyRightBrake},
    {"ApplyBrakes", ApplyBrakes},
    // The joystick's buttons name these two their own way.
    {"Brakes", ApplyBrakes},
    {"Gear", ToggleGear},
    {"ToggleBrakes", ToggleBrakes},
    {"ToggleParkingBrakes", ToggleParkingBrakes},
    {"PropPitchUp", PropPitchUp},
    {"PropPitchDown", PropPitchDown},
    {"MixtureUp", MixtureUp},
    {"MixtureDown", MixtureDown},
    {"IncreaseSpeedup", IncreaseSpeedup},
    {"ReduceSpeedup", ReduceSpeedup},
    {"PropPitchUpRight", PropPitchUpRight},
    {"PropPitchDownRight", PropPitchDownRight},
    {"MixtureUpRight", MixtureUpRight},
    {"MixtureDownRight", MixtureDownRight},
    {"ThrottleMinRight", ThrottleMinRight},
    {"ThrottleMaxRight", ThrottleMaxRight},
    {"ThrottleUpRight", ThrottleUpRight},
    {"ThrottleDownRight", ThrottleDownRight},
};
}  // namespace

// The match is exact, including upper and lower case. A null or unknown name gives nullptr, so
// callers must check before calling the result.
Action FindAction(const char* name) {
  if (!name) return nullptr;
  for (const NamedAction& a : kActions)
    if (std::strcmp(a.name, name) == 0) return a.action;
  return nullptr;
}

// The getters read the panel's gauges, which hold the lever positions; no copy is kept here.
int GetThrottleLever(int engine) { return Panel().GetPosition(ThrottleGauge(engine)); }
int GetPropLever(int engine) { return Panel().GetPosition(PropGauge(engine)); }
int GetMixtureLever(int engine) { return Panel().GetPosition(MixtureGauge(engine)); }

// Clears the six words without combining them, so FMElv, FMRud and FMAil keep their values until
// the next Combine call.
void ResetInputs() {
  gElevatorTrim = gElevatorInput = gRudderTrim = gRudderInput = gAileronTrim = gAileronInput = 0;
}

}  // namespace FlightControls
