/*
 * Turns the throttle and the panel's levers into fuel flow, engine gauges, adjusted thrust and
 * tank levels, one step at a time. Engines() runs a chain in which order matters: altitude factor,
 * then flow for one or two engines, then the kernel's power from that flow, then propeller and
 * mixture corrections. The stages hand results on through globals as well as return values, above
 * all gMixtureRatio, which FuelFlow writes and the mixture code reads later. EngineStep() wraps
 * the chain and afterwards swaps the flow field for the mixture-corrected value on types 0, 1 and
 * 2.
 */
#include "aircraft/flightmodel/EngineModel.h"

#include <algorithm>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "app/services/CockpitServices.h"
#include "app/services/EngineSoundServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"

// The three propeller tables share a row, the kernel's second power value over 100, and hold the
// change at prop lever 0; higher levers take a proportional part. At 2300, row 23, lever 0 gives
// manifold +350, speed -1000 and flow -191.
const int32_t kPropManifoldRise[28] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                       25,  25,  50,  50,  200, 250, 260, 280, 320, 350,
                                       350, 350, 350, 350, 350, 350, 350, 350};
const int32_t kPropRpmDrop[28] = {0,    0,    0,    0,    0,    0,    0,    0,   0,    0,
                                  0,    0,    200,  375,  550,  725,  825,  900, 1000, 1000,
                                  1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
// These amounts are subtracted, so the negative rows 11 to 14 raise the flow.
const int32_t kPropFlowChange[28] = {0,   0,   0,   0,   0,   0,   0,   0,  0,  0,
                                     0,   -14, -27, -27, -27, 19,  44,  74, 95, 120,
                                     147, 177, 191, 191, 205, 218, 235, 238};
// Indexed by 31 minus the prop lever, so full lever reads the first entry. Entries above 32767
// turn negative in the signed field that receives them; the bit pattern is what is kept.
const uint16_t kCoreSpeedTable[32] = {65535, 64715, 63896, 63077, 62258, 61439, 60619, 59800,
                                      58981, 58162, 57343, 56523, 55704, 54885, 54066, 53247,
                                      52428, 50789, 49151, 47512, 45874, 42597, 39321, 36044,
                                      32767, 29490, 26214, 22937, 19660, 9830,  4915,  0};

int16_t gEngineAboveBase = 0, gEngineAltFactorA = 0;
// Full is the flow without the altitude factor, lean the flow with it; both include idle flow.
int16_t gFuelFlowFull1 = 0, gFuelFlowLean1 = 0, gFuelFlowFull2 = 0, gFuelFlowLean2 = 0;
// Lean over full flow from the latest FuelFlow call. Times 31 it gives the best mixture lever
// position.
double gMixtureRatio = 0, gFuelBurn = 0;
int16_t gEnginePower1 = 0, gEnginePower2 = 0, gEngineRpm1 = 0, gEngineRpm2 = 0;
int16_t gManifoldPressure1 = 0, gManifoldPressure2 = 0, gPropSpeed1 = 0, gPropSpeed2 = 0;
// Readings after the propeller correction but before the mixture cut, which scales from these and
// writes the gauges.
int16_t gManifoldWork1 = 0, gManifoldWork2 = 0, gFlowWork1 = 0, gFlowWork2 = 0;

namespace {

namespace W = ParameterWord;

constexpr int kFullLever = 31;
constexpr int kTopManifoldRow = 27;
// 127 times this is just under 32768 and truncates to 32767, the largest throttle the signed
// 16-bit field can hold.
constexpr double kLeverToThrottle = 258.015748;

FlightModelState& Fm() { return gFlightModelState; }
const AircraftParameterBlock& P() { return gAircraftParameters; }
int Type() { return FlightModel::AircraftType(); }
int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Trunc(double v) { return static_cast<int32_t>(v); }
bool FixedPitchSingle() { return Type() == 0 || Type() == 5; }
// How far a lever is pulled back: 0 at position 31, 1 at position 0.
double LeverShare(int lever) { return (kFullLever - lever) / 31.0; }

// The fuel a tank holds never goes below empty.
void Drain(double& tank, int32_t& field, double amount) {
  // The double keeps the fraction of a unit that a single step burns; draining the integer field
  // directly would round it away.
  tank = std::max(tank - amount, 0.0);
  field = Trunc(tank);
}

// With tanks selected, one call takes twice the burn in total: both halves from one tank, or one
// from each. It runs once per FuelFlow call that gets as far as burning, so a twin can drain twice
// a step.
void DrainTanks(double burn) {
  FlightModelState& fm = Fm();
  svc::EngineInputs panel = svc::Cockpit().GetEngineInputs();
  uint16_t model = P().ModelCode();
  auto drainBy = [&](int tank, double amount) {
    if (tank == 1) Drain(gFuelTank1, fm.FMFuel1, amount);
    if (tank == 2) Drain(gFuelTank2, fm.FMFuel2, amount);
  };
  if (model == 5 || model == 2) {
    if (panel.fuelSelection == 1) drainBy(1, 2 * burn);
    if (panel.fuelSelection == 2) {
      drainBy(1, burn);
      drainBy(2, burn);
    }
    if (panel.fuelSelection == 3) drainBy(2, 2 * burn);
    return;
  }
  // Position 1 feeds a side from its own tank and 2 from the opposite one; other positions draw
  // nothing.
  drainBy(panel.fuelSelectionLeft == 1 ? 1 : panel.fuelSelectionLeft == 2 ? 2 : 0, burn);
  drainBy(panel.fuelSelectionRight == 1 ? 2 : panel.fuelSelectionRight == 2 ? 1 : 0, burn);
}

// Interpolates the 61-entry altitude table, whose entries lie 304 height units apart. A height of
// 456 gives entry 1 and fraction 32768, halfway to entry 2. At or below 0 the flag is cleared and
// FuelFlow skips the factor.
void AltitudeFactor() {
  FlightModelState& fm = Fm();
  int32_t offset = svc::Scenery().GetTerrainOffset();
  int32_t h =
      (fm.FMPosY >> 8) + static_cast<int16_t>((offset >> 8) & 0xFFFF) + fm.FMAltTmpAdj - 304;
  if (h <= 0) {
    fm.FMEAdjPtr = fm.FMEAdjFrac = 0;
    gEngineAltFactorA = gEngineAboveBase = 0;
    return;
  }
  gEngineAboveBase = 1;
  fm.FMEAdjPtr = static_cast<uint16_t>(std::min(h / 304, 60));
  fm.FMEAdjFrac = static_cast<uint16_t>(((h % 304) * 65536) / 304);
  const uint16_t* t = P().At(W::kAltitudeFuelFactor);
  int p = fm.FMEAdjPtr;
  // The top segment has no upper entry in the table: its own value holds above it.
  int32_t next = p < 60 ? t[p + 1] : t[p];
  // The product of two 16-bit quantities can pass the 32-bit signed range, hence the 64-bit
  // operand.
  int32_t rise = ((int64_t{t[p]} - next) * fm.FMEAdjFrac) >> 16;
  // A factor above 32767 wraps negative here; FuelFlow casts it back to unsigned and recovers it.
  gEngineAltFactorA = Wrap16(t[p] - rise);
}

// What a mixture lever off the best position (31 times the last flow call's ratio)
// leaves of a twin's or the Bonanza's thrust.
double MixtureThrust(int lever) {
  // With ratio 0.8 the best position is 24: lever 31 leaves 1 - 7/38, about 0.82, and lever 12
  // leaves 0.5. A best position of 0 cannot divide by zero, because no lever of 0 or more lies
  // below it.
  int o = std::clamp(Trunc(kFullLever * gMixtureRatio), 0, kFullLever);
  if (lever > o) return 1 - (lever - o) / double(62 - o);
  if (lever < o) return double(lever) / o;
  return 1;
}

void FixedPitchGauges(const svc::EngineInputs& panel) {
  FlightModelState& fm = Fm();
  gEnginePower1 = fm.FME1ff;
  gEngineRpm1 = fm.FME1n1;
  if (panel.mixture1 < kFullLever) {
    // The flow gauge follows the lever's share of full, and below 135 the speed sinks with it.
    // Flow 270 at lever 10 reads 88, so a speed of 2000 reads 1303.
    gEnginePower1 = Wrap16(gEnginePower1 - Trunc(LeverShare(panel.mixture1) * fm.FME1ff));
    if (fm.FMEngines != 0 && gEnginePower1 < 135)
      gEngineRpm1 = Wrap16(Trunc(gEnginePower1 / 135.0 * fm.FME1n1));
  }
  if (!(fm.FMEngines & 1)) {
    fm.FMThrust = fm.FMAdjThrust = 0;
    fm.FMAdjTach = fm.FME1n1;
    return;
  }
  // Thrust follows the same rule as MixtureThrust, but the tachometer loses less. With ratio 0.8,
  // a lever above 24 costs 0.2/8 of the speed however far above it is, while lever 12 costs 0.5/6.
  int o = std::clamp(Trunc(kFullLever * gMixtureRatio), 0, kFullLever);
  int lever = panel.mixture1;
  if (lever > o) {
    double k = (lever - o) / double(62 - o);
    fm.FMAdjTach = Wrap16(Trunc(gEngineRpm1 - gEngineRpm1 * (1 - gMixtureRatio) / 8));
    fm.FMAdjThrust = Trunc(fm.FMThrust - fm.FMThrust * k);
  } else if (lever < o) {
    double k = double(lever) / o;
    fm.FMAdjTach = Wrap16(Trunc(gEngineRpm1 - gEngineRpm1 * (1 - k) / 6));
    fm.FMAdjThrust = Trunc(fm.FMThrust - fm.FMThrust * (1 - k));
  } else {
    fm.FMAdjTach = gEngineRpm1;
    fm.FMAdjThrust = fm.FMThrust;
  }
}

// Binds one engine's globals and fields by reference, so passing it by value still writes the
// originals. Engines() fills it by position and the first seven members share a type, so a changed
// order would compile and mix up the gauges.
struct PropellerEngine {
  int16_t& manifoldWork;
  int16_t& propSpeed;
  int16_t& flowWork;
  int16_t& manifold;
  int16_t& rpm;
  int16_t& power;
  int16_t& epr;
  int16_t n1;
  int16_t lean;
  int propLever, mixtureLever;
  bool running, floorSpeed, animate;
};

void ConstantSpeedEngine(PropellerEngine e, int16_t s) {
  e.epr = s;
  e.manifoldWork = s;
  e.propSpeed = e.n1;
  e.flowWork = e.lean;
  if (e.propLever < kFullLever) {
    int i = std::clamp(s / 100, 0, kTopManifoldRow);
    double g = LeverShare(e.propLever);
    if (e.running) e.manifoldWork = Wrap16(e.manifoldWork + Trunc(g * kPropManifoldRise[i]));
    e.propSpeed = Wrap16(e.propSpeed - Trunc(g * kPropRpmDrop[i]));
    // The speed drop applies to a stopped engine too, so the first engine's speed is held at 0 or
    // above.
    if (e.floorSpeed) e.propSpeed = std::max<int16_t>(e.propSpeed, 0);
    Aircraft* aircraft = GetAircraft();
    if (e.animate && Fm().FMEngines == 0 && aircraft) {
      if (e.propLever == 0)
        aircraft->UpdateEngineAnimation(0);
      else
        aircraft->StartEngineAnimation(0);
    }
    if (e.running) e.flowWork = Wrap16(e.flowWork - Trunc(g * kPropFlowChange[i]));
  }
  e.manifold = e.manifoldWork;
  e.rpm = e.propSpeed;
  e.power = e.flowWork;
  if (!e.running || e.mixtureLever >= kFullLever) return;
  e.power = Wrap16(e.power - Trunc(LeverShare(e.mixtureLever) * e.flowWork));
  // Below a flow of 270 manifold and speed fade in proportion; at 135 both read half.
  if (e.power < 270) {
    e.manifold = Wrap16(Trunc(e.power / 270.0 * e.manifoldWork));
    e.rpm = Wrap16(Trunc(e.power / 270.0 * e.propSpeed));
  }
}

// The panel's drops are taken from the speed the kernel gives afresh at every step, so a drop
// holds rather than adds up.
int16_t Dropped(int16_t speed, int drop) { return Wrap16(speed - drop); }

int16_t EngineSpeed(EnginePower power, int16_t mixture, bool running) {
  uint16_t model = P().ModelCode();
  int16_t n = power.speed;
  // These models derive speed from the second power value: 1500 gives 2400, and the cap holds from
  // 1688 up.
  if (model == 2 || model == 3) n = static_cast<int16_t>(std::min(Trunc(power.second * 1.6), 2700));
  if (model == 4 && running) {
    if (mixture == 15) n = std::max<int16_t>(n, 560);
    if (mixture == kFullLever) n = std::max<int16_t>(n, 700);
  }
  return n;
}

void TurbineCore(int propLever, int16_t& fuelFlow, int16_t& coreSpeed) {
  if (propLever < kFullLever) {
    // Lever 0 takes off 54 and lever 15 takes off 28, but the result stays at idle flow or above.
    // The kernel has already used the uncut flow by the time this runs.
    int16_t reduced = Wrap16(fuelFlow - Trunc(LeverShare(propLever) * 54.54545454545454));
    fuelFlow = std::max<int16_t>(reduced, P().Signed(W::kIdleFuelFlow));
  }
  coreSpeed = static_cast<int16_t>(kCoreSpeedTable[kFullLever - std::clamp(propLever, 0, 31)]);
}

}  // namespace

int16_t FlightModel::FuelFlow(int16_t throttle, int runningBit, int16_t altitudeFactor) {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  svc::EngineInputs panel = svc::Cockpit().GetEngineInputs();
  int16_t& full = runningBit == 2 ? gFuelFlowFull2 : gFuelFlowFull1;
  int16_t& lean = runningBit == 2 ? gFuelFlowLean2 : gFuelFlowLean1;
  bool pump = Type() == 5 && panel.fuelBoostLeft && panel.fuelSelector != 0;
  if (!(fm.FMEngines & runningBit) && !pump) {
    full = lean = 0;
    gMixtureRatio = 1.0;
    return 0;
  }
  // The throttle is a fraction of 65536: 32767 with a factor word of 2000 gives 999.
  uint32_t f = (uint32_t{static_cast<uint16_t>(throttle)} * p.Word(W::kFuelFlowPerThrottle)) >> 16;
  uint32_t fullFlow = f, leanFlow = f;
  if (gEngineAboveBase && p.Word(213) != 0) {
    // Leaning comes before idle flow is added, so idle is not thinned by height. Types 3 and 4
    // return the leaned flow; the others return the full one and use the lean one for gauges and
    // mixture ratio.
    leanFlow = (f * static_cast<uint16_t>(altitudeFactor)) >> 16;
    if (Type() == 3 || Type() == 4) f = leanFlow;
  }
  // Idle flow comes on top at every height: the engine idles at sea level too.
  f += p.Word(W::kIdleFuelFlow);
  fullFlow += p.Word(W::kIdleFuelFlow);
  leanFlow += p.Word(W::kIdleFuelFlow);
  if (FixedPitchSingle()) {
    // The speed here dates from before this step's power calculation. A negative one is held at 0,
    // as it would become a huge unsigned flow.
    leanFlow = static_cast<uint32_t>(std::max<int64_t>(int64_t{leanFlow} * fm.FME1n1 / 2500, 0));
    fullFlow = static_cast<uint32_t>(std::max<int64_t>(int64_t{fullFlow} * fm.FME1n1 / 2500, 0));
  }
  full = Wrap16(fullFlow);
  lean = Wrap16(leanFlow);
  // With no full flow (a closed throttle with the engine still) the mixture is as rich
  // as it can be; the ratio of nothing to nothing has no value.
  gMixtureRatio = fullFlow == 0 ? 1.0 : double(leanFlow) / fullFlow;
  auto result = static_cast<int16_t>(f);
  int64_t height = int64_t{fm.FMPosY} + svc::Scenery().GetTerrainOffset();
  // The result is already taken, so this extra share raises the fuel burned but not the flow
  // returned.
  if (p.Word(226) != 0 && f >= p.Word(227) && height <= 663414) f += (f * p.Word(226)) >> 16;
  if (!SlewControl::IsActive()) {
    uint16_t model = p.ModelCode();
    // A flow of 1000 burns 23.4375 a call, or about 2.34 on models other than 1 and 4.
    gFuelBurn = (f * 1536.0) / 65536;
    if (model != 1 && model != 4) gFuelBurn /= 10;
    DrainTanks(gFuelBurn);
  }
  return result;
}

void FlightModel::Engines() {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  svc::EngineInputs panel = svc::Cockpit().GetEngineInputs();
  bool twin = p.Word(W::kEngineCount) >= 2;
  uint16_t model = p.ModelCode();
  AltitudeFactor();
  fm.FME1ff = FuelFlow(fm.FMThrot, 1, gEngineAltFactorA);
  double ratio1 = gMixtureRatio;
  if (twin) {
    fm.FME2ff = FuelFlow(gEngine2Throttle, 2, gEngineAltFactorA);
    // Both engines' mixture corrections use engine 1's ratio. Without this, a stopped second
    // engine, whose call sets 1.0, would move the first engine's best position to 31.
    gMixtureRatio = ratio1;
  }
  EnginePower e1 = FlightKernel::ComputeEnginePower(fm.FME1ff, 0);
  fm.FME1n1 = EngineSpeed(e1, panel.mixture1, fm.FMEngines & 1);
  if (Type() == 0) fm.FME1n1 = Dropped(fm.FME1n1, panel.carbHeatDrop + panel.magnetoDrop1);
  if (Type() == 1 || Type() == 2 || Type() == 5) fm.FME1n1 = Dropped(fm.FME1n1, panel.magnetoDrop1);
  if (FixedPitchSingle()) FixedPitchGauges(panel);
  if (Type() == 3) {
    fm.FMAdjThrust = fm.FMThrust;
    for (int lever : {panel.prop1, panel.prop2})
      if (lever < kFullLever)
        fm.FMAdjThrust = Wrap16(fm.FMAdjThrust - Trunc(LeverShare(lever) * 0.12 * fm.FMThrust));
  } else if (Type() == 1 || Type() == 2 || Type() == 4) {
    fm.FMAdjTach = fm.FME1n1;
    fm.FMAdjThrust = fm.FMThrust;
  }
  bool constantSpeed = p.Word(W::kConstantSpeedPiston) != 0;
  if (constantSpeed)
    ConstantSpeedEngine({gManifoldWork1, gPropSpeed1, gFlowWork1, gManifoldPressure1, gEngineRpm1,
                         gEnginePower1, fm.FME1epr, fm.FME1n1, gFuelFlowLean1, panel.prop1,
                         panel.mixture1, (fm.FMEngines & 1) != 0, true, true},
                        e1.second);
  fm.FME1n2 = static_cast<int16_t>(gFuelFlowFraction);
  if (model == 4) TurbineCore(panel.prop1, fm.FME1ff, fm.FME1n2);
  if (twin) {
    EnginePower e2 = FlightKernel::ComputeEnginePower(fm.FME2ff, 1);
    fm.FME2n1 = EngineSpeed(e2, panel.mixture2, fm.FMEngines & 2);
    if (Type() == 2) fm.FME2n1 = Dropped(fm.FME2n1, panel.magnetoDrop2);
    if (constantSpeed)
      ConstantSpeedEngine({gManifoldWork2, gPropSpeed2, gFlowWork2, gManifoldPressure2, gEngineRpm2,
                           gEnginePower2, fm.FME2epr, fm.FME2n1, gFuelFlowLean2, panel.prop2,
                           panel.mixture2, (fm.FMEngines & 2) != 0, false, false},
                          e2.second);
    fm.FME2n2 = static_cast<int16_t>(gFuelFlowFraction);
  }
  int32_t e1Thrust = 0, e2Thrust = 0;
  // Needs the speed ConstantSpeedEngine has just written; 2700 leaves about 77 percent of the
  // thrust.
  if (Type() == 1) fm.FMAdjThrust = Wrap16(Trunc(gEngineRpm1 / 3500.0 * fm.FMThrust));
  if (Type() == 2) {
    e1Thrust = Wrap16(Trunc(gEngineRpm1 / 3500.0 * gEngineThrust1));
    e2Thrust = Wrap16(Trunc(gEngineRpm2 / 3500.0 * gEngineThrust2));
    fm.FMAdjThrust = Wrap16(e1Thrust + e2Thrust);
  }
  if ((Type() == 1 || Type() == 2) && (fm.FMEngines & 1)) {
    // On type 2 the mixture cuts this engine's part alone: 600 from each engine and a factor of
    // 0.5 leave 900.
    double base = Type() == 2 ? e1Thrust : fm.FMAdjThrust;
    fm.FMAdjThrust = Trunc(fm.FMAdjThrust - base * (1 - MixtureThrust(panel.mixture1)));
  }
  if (Type() == 2 && (fm.FMEngines & 2))
    fm.FMAdjThrust = Trunc(fm.FMAdjThrust - e2Thrust * (1 - MixtureThrust(panel.mixture2)));
  if (model == 4 && twin) TurbineCore(panel.prop2, fm.FME2ff, fm.FME2n2);
}

void FlightModel::EngineStep() {
  Engines();
  FlightModelState& fm = Fm();
  // Must follow Engines(), whose power and gauge calculations start from the uncorrected flow.
  if (Type() == 0 || Type() == 1) fm.FME1ff = gEnginePower1;
  if (Type() == 2) {
    fm.FME1ff = gEnginePower1;
    fm.FME2ff = gEnginePower2;
  }
}

void FlightModel::ApplyThrottleLever(int position) {
  FlightModelState& fm = Fm();
  // A refused lever movement is dropped, not stored: the throttle keeps its earlier value.
  if (gAircraftCrashed) return;
  bool pump = Type() == 5 && svc::Cockpit().GetEngineInputs().fuelBoostLeft;
  if (svc::EngineSound().IsVoiceRunning(2) || pump)
    fm.FMThrot = static_cast<int16_t>(std::clamp(position, 0, 127) * kLeverToThrottle);
}

void FlightModel::SoundTick() {
  int started = svc::EngineSound().Tick();
  // Started engines are added to the running bits; nothing here clears one.
  Fm().FMEngines = static_cast<int8_t>(Fm().FMEngines | started);
}
