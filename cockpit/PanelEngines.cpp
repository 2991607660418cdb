/*
 * Carries the engine levers' positions to the flight model and the engine sounds, and brings the
 * engine model's figures back to the dials. The Apply functions set the lever images and the
 * throttle words, and a mixture lever at zero leads on to the stop functions. Those clear bits in
 * FMEngines, which many gauge functions test to choose between a running and a stopped reading.
 * Scales depend on the aircraft type, 0 to 5. State stays in shared gauge objects, so smoothed
 * dials build on their last value, and TickEngines measures time by counting its own calls.
 */
#include "cockpit/PanelEngines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aircraft/Aircraft.h"
#include "aircraft/flightmodel/AeroForces.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/services/EngineSoundServices.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "platform/kernel/System.h"

namespace PanelController {

namespace {

// A lever at 127 gives 32767.999996, which truncates to 32767, the largest int16_t. A slightly
// larger factor would reach 32768 and wrap to a negative throttle.
constexpr double kLeverToThrottle = 258.015748;  // about 32768 / 127

// Pairs of input and gauge value, with the inputs ascending. TableLookup is given the number of
// pairs, so these 14 numbers go with a count of 7. The dial's zero lies at 230, not 0.
constexpr float kSingleTach[] = {0,   230,  500, 240,  1000, 285,  1500,
                                 325, 2500, 405, 3000, 449,  3500, 490};
constexpr float kTwinTach[] = {0,    283, 500,  325, 1000, 359, 1500, 395,
                               2000, 430, 2500, 465, 3000, 503, 3500, 538};
constexpr float kTurbopropTach[] = {0, 196, 500, 263, 1000, 333, 1100, 346};

FlightModelState& Fm() { return gFlightModelState; }

// With no aircraft loaded the panel behaves as type 5, so callers always get a type they can
// switch on.
int Type() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : 5;
}

// Voices 1 and 2 are the first engine's start and loop sounds, 3 and 4 the second's. The loop
// voice's running mark serves here as the sign that an engine turns.
bool Runs(int voice) { return svc::EngineSound().IsVoiceRunning(voice); }
int Trunc(double v) { return static_cast<int>(v); }
// Truncates toward zero and then narrows to 16 bits, so a result of 32768 would come out as
// -32768. Callers have to keep their values in range.
int16_t T16(double v) { return static_cast<int16_t>(static_cast<int>(v)); }

int16_t gStarvation = 0;
int16_t gOilSeconds = 0;

// One tenth of the way but at least a step: the tachometer's approach to its target.
int StepToward(int value, int target) {
  const int d = target - value;
  if (d == 0) return value;
  // The step is a sixth of the gap: from 230 toward 260 it is 5, giving 235. A gap under 6 divides
  // to 0, so the next lines force a step of 1; otherwise the needle would stop short of its
  // target.
  int step = d / 6;
  if (d > 0 && step < 1) step = 1;
  if (d < 0 && step > -1) step = -1;
  return value + step;
}

void Tone(int voice, int tone, int type, int engine) {
  svc::EngineSound().UpdateEngineTone(voice, static_cast<int16_t>(tone), static_cast<int16_t>(type),
                                      engine);
}

// Works only while FMOTG and FMEngines are set, and stores a negative angle in radians. One brake
// weighs the throttle at two thirds of both: 24576 gives 0.75 with both and 0.5 with one, before
// the FMTAVel part and the factor. With neither brake the previous target is left as it is.
void SetBrakePitch() {
  FlightModelState& fm = Fm();
  if (!fm.FMOTG || !fm.FMEngines) return;
  double b;
  if (fm.FMLBrake & fm.FMRBrake)
    b = gBrakeFactor * (fm.FMThrot / 32768.0 + fm.FMTAVel / 32768.0 / 100);
  else if (fm.FMLBrake || fm.FMRBrake)
    b = gBrakeFactor * (fm.FMThrot / 49152.0 + fm.FMTAVel / 32768.0 / 100);
  else
    return;
  gBrakePitchTarget = static_cast<float>(-(b / 57.29578));
}

int (*gPropSyncRandom)() = plat::Random;

}  // namespace

void SetPropSyncRandom(int (*random)()) { gPropSyncRandom = random ? random : plat::Random; }

// ---- Levers ----

void ApplyEngineLevers() {
  // The mixture goes before the throttle on each side because a cut-off changes the running mark
  // that the throttle function then tests.
  ApplyMixture1();
  ApplyProp1();
  ApplyThrottle1();
  ApplyMixture2();
  ApplyProp2();
  ApplyThrottle2();
}

namespace {
// A full lever of 127 gives an image value of 184 on the twin scale and 63 on the other.
int16_t LeverImage(int position, bool twin) {
  return static_cast<int16_t>(twin ? Trunc(position * 1.45) : position >> 1);
}
}  // namespace

void ApplyMixture1() {
  const int type = Type();
  gMixtureLever1.displayValue = LeverImage(gMixtureLever1.position, type == 2 || type == 3);
  // Only a lever at exactly 0 cuts the engine, and only while its loop voice runs, so repeated
  // calls with the lever at rest do nothing more. Type 4 gets its lever image but no stop from
  // here.
  if (gMixtureLever1.position != 0 || !Runs(2)) return;
  if (type == 0 || type == 1 || type == 5) StopEngine1();
  if (type == 2 || type == 3) StopLeftEngine();
}

void ApplyMixture2() {
  const int type = Type();
  gMixtureLever2.displayValue = LeverImage(gMixtureLever2.position, type == 2 || type == 3);
  if (gMixtureLever2.position == 0 && Runs(4)) StopRightEngine();
}

void ApplyProp1() {
  const int type = Type();
  gPropLever1.displayValue = LeverImage(gPropLever1.position, type == 2 || type == 3);
}

void ApplyProp2() { gPropLever2.displayValue = LeverImage(gPropLever2.position, true); }

void ApplyThrottle1() {
  const int type = Type();
  // A saved flight's lever may lie outside the slot; the throttle word must not wrap.
  const int position = std::clamp<int>(gThrottleLever1.position, 0, 127);
  // Full travel of 127 gives 45 for types 2 to 4 and 15 for the others.
  gThrottleLever1.displayValue =
      static_cast<int16_t>(type >= 2 && type <= 4 ? Trunc(position * 0.355) : position >> 3);
  // After a crash the lever image still follows the hand, but the flight model's throttle no
  // longer changes.
  if (gAircraftCrashed) return;
  // Type 5 also passes the throttle on without a running engine, provided the left boost switch is
  // on.
  if (Runs(2) || (type == 5 && gFuelBoostLeftSwitch.IsOn()))
    Fm().FMThrot = T16(position * kLeverToThrottle);
  // Has to follow the throttle assignment, since the brake pitch is worked out from FMThrot.
  SetBrakePitch();
}

void ApplyThrottle2() {
  const int type = Type();
  if (type < 2 || type > 4) return;
  const int position = std::clamp<int>(gThrottleLever2.position, 0, 127);
  gThrottleLever2.displayValue = static_cast<int16_t>(Trunc(position * 0.355));
  // The second engine has its own throttle word; FMThrot belongs to the first, which is why the
  // brake pitch is not recomputed here.
  if (!gAircraftCrashed && Runs(4)) gEngine2Throttle = T16(position * kLeverToThrottle);
}

// ---- Starting and stopping ----

void StartEngine1() {
  // Needs the master switch, and a start voice already marked as running makes a second call
  // return at once. The mark set below is also what StopEngine1 requires before it acts.
  if (!gMasterSwitch.IsOn() || Runs(1)) return;
  Aircraft* aircraft = GetAircraft();
  if (aircraft) aircraft->StartEngineAnimation(0);
  // The sound system plays the start wave on voice 1 for the 172R and watches its end.
  svc::EngineSound().StartEngineSound(1);
  if (aircraft) aircraft->SetEngineStartState(0);
  svc::EngineSound().SetVoiceRunning(1, 1);
  const int16_t oil = Type() == 5 ? 5 : 7;
  gOilPressureGauge1.needle1 = oil;
  // The pressure is set outright, but the temperature only rises to the starting value, so an
  // engine that is still warm keeps its higher reading.
  gOilTempGauge.needle1 = std::max(gOilTempGauge.needle1, oil);
}

int StopEngine1() {
  if (!Runs(1)) return 0;
  Aircraft* aircraft = GetAircraft();
  if (aircraft) aircraft->SetEngineStartState(0);
  svc::EngineSound().RequestStop(2);
  svc::EngineSound().SetVoiceRunning(2, 0);
  if (Type() == 5) {
    gOilPressureGauge1.needle1 = 0;
    // Only a reading already near the bottom drops to rest. A warmer one stays, and
    // UpdateOilTemperature brings it down gradually.
    if (gOilTempGauge.needle1 < 3) gOilTempGauge.needle1 = 0;
  } else {
    gOilPressureGauge1.needle1 = 2;
    if (gOilTempGauge.needle1 < 5) gOilTempGauge.needle1 = 2;
  }
  Fm().FMEngines = 0;
  if (aircraft) aircraft->UpdateEngineAnimation(0);
  // All eight bits are reported because the whole FMEngines byte was zeroed, not just one engine's
  // bit.
  return 0xFF;
}

namespace {
// Shared stop for one side of a twin: startVoice + 1 is that side's loop voice, and bit is its
// place in FMEngines, 1 for left and 2 for right. Each type parks different gauges, so the caller
// passes in all the side's gauges.
int StopSide(int startVoice, PanelGauge& oilPressure, PanelGauge& oilTemp, PanelGauge& egt,
             int engine, int bit) {
  if (Runs(startVoice)) {
    const int type = Type();
    if (type == 2) oilPressure.needle1 = 0;
    if (type == 3) oilTemp.value2 = 8;
    if (type == 4) oilPressure.needle1 = 2, egt.needle1 = 2;
    svc::EngineSound().RequestStop(startVoice + 1);
    svc::EngineSound().SetVoiceRunning(startVoice + 1, 0);
    if (Aircraft* aircraft = GetAircraft()) aircraft->UpdateEngineAnimation(engine);
  } else if (bit == 2) {
    // With its start voice silent, the right side leaves FMEngines alone and answers 0, while the
    // left side goes on to clear its bit and answers 1.
    return 0;
  }
  Fm().FMEngines = static_cast<int8_t>(Fm().FMEngines & ~bit);
  return bit;
}
}  // namespace

int StopLeftEngine() { return StopSide(1, gOilPressureGauge1, gOilTempGauge, gEgtGauge1, 0, 1); }
int StopRightEngine() { return StopSide(3, gOilPressureGauge2, gOilTempGauge2, gEgtGauge2, 1, 2); }

void SetEngineAnimation(int engine) {
  if (Aircraft* aircraft = GetAircraft()) aircraft->UpdateEngineAnimation(engine);
}
void StartEngineAnimation(int engine) {
  if (Aircraft* aircraft = GetAircraft()) aircraft->StartEngineAnimation(engine);
}

// ---- Tachometers and the engine tone ----

void UpdateEngines(int type) {
  // Types 0 to 3 and 5 work out targets in the switch and let the tachometers glide toward them at
  // the end. Type 4 writes its gauges directly and returns early.
  FlightModelState& fm = Fm();
  int t1 = 0, t2 = 0, w1 = 0, w2 = 0;
  switch (type) {
    case 0:
    case 5:
    case 1: {
      const float rpm =
          type == 1 ? ((fm.FMEngines & 1) ? gEngineRpm1 : 0) : fm.FMAdjTach + gTachOffset;
      t1 = TableLookup(rpm, kSingleTach, 7);
      if (Runs(2)) {
        // A turning engine never shows between 231 and 259: 500 rpm looks up as 240 and is raised
        // to 260. The tone is then taken from the raised value, (260 - 230) / 2 = 15.
        if (t1 > 230 && t1 - 230 < 30) t1 = 260;
        const int tone = type != 1 && t1 < 230 ? (t1 + 360 - 230) / 2 : (t1 - 230) / 2;
        Tone(2, tone, type, 0);
      }
      break;
    }
    case 2: {
      // While voice 2 is in phase 1, neither engine's tone is updated, though the tachometer
      // targets still are.
      const bool hold = svc::EngineSound().GetPhase(2) == 1;
      t1 = TableLookup(gEngineRpm1, kTwinTach, 8);
      if (Runs(2)) {
        if (!hold) Tone(2, (t1 - 283) / 2, type, 0);
      } else {
        // A silent engine is sent to 283, the table's value for 0 rpm, whatever speed the model
        // still reports.
        t1 = 283;
      }
      t2 = TableLookup(gEngineRpm2, kTwinTach, 8);
      if (Runs(4)) {
        if (!hold) Tone(4, (t2 - 283) / 2, type, 1);
      } else {
        t2 = 283;
      }
      break;
    }
    case 3: {
      const bool hold = svc::EngineSound().GetPhase(2) == 1;
      t1 = TableLookup(fm.FME1n1, kTurbopropTach, 4);
      if (Runs(2) && !hold) Tone(2, (t1 - 196) / 2, type, 0);
      t2 = TableLookup(fm.FME2n1, kTurbopropTach, 4);
      if (Runs(4) && !hold) Tone(4, (t2 - 196) / 2, type, 1);
      auto prop = [&](int16_t n2, int bit) {
        // The word is read as unsigned because its upper half would otherwise turn negative. At
        // 65535 the result is 73 + 8 = 81; a stopped engine shows 8.
        const double n = static_cast<uint16_t>(n2);
        return T16(((fm.FMEngines & bit) ? Trunc(n / 65536 * 2000 * 0.037) : 0) + 8);
      };
      gTachometer1.value2 = prop(fm.FME1n2, 1);
      gTachometer2.value2 = prop(fm.FME2n2, 2);
      auto turbine = [](int16_t ff) {
        const double f = ff * 2.2;
        // Flow is capped at 385 after scaling, so the target runs from 7 at no flow to 315 at the
        // cap.
        const double d = f > 385 ? 2230 : f / 385 * 2230;
        return Trunc(0.138334 * d + 7);
      };
      w1 = turbine(fm.FME1ff);
      w2 = turbine(fm.FME2ff);
      break;
    }
    case 4: {
      auto jet = [&](int loopVoice, PanelGauge& tach, int16_t n1, int16_t n2, PanelGauge& prop,
                     PanelGauge& egt) {
        // A silent engine is still updated until its tachometer has run down to 2 or less; after
        // that its gauges are left alone.
        if (!Runs(loopVoice) && tach.needle1 <= 2) return;
        const int n = n1;
        // The two slopes meet at 800: 799 / 19 gives 42, and the upper branch starts from 42.
        tach.needle1 = T16(n < 800 ? n / 19 : Trunc((n - 800) * 0.15 + 42));
        tach.value = n;
        prop.value = Trunc((static_cast<uint16_t>(n2) - 7850) * 0.0074937 + 562);
        if (gMasterSwitch.IsOn() && gAvionicsSwitch.IsOn()) prop.TurnOn();
        // StopSide parks this needle at 2, and the test keeps it there while the engine runs down.
        // UpdateEngineGauges lifts it to 32 or more once the engine's bit is set, which opens the
        // way again.
        if (egt.needle1 >= 32) egt.needle1 = T16(n / 150 + 32);
      };
      jet(2, gTachometer1, fm.FME1n1, fm.FME1n2, gPropLever1, gEgtGauge1);
      jet(4, gTachometer2, fm.FME2n1, fm.FME2n2, gPropLever2, gEgtGauge2);
      if (Runs(2)) Tone(2, fm.FME1n1, type, 0);
      if (Runs(4)) Tone(4, fm.FME2n1, type, 1);
      return;
    }
    default:
      return;
  }
  auto follow = [](PanelGauge& tach, int target) {
    // A forced redraw jumps straight to the target once and clears the flag; later calls glide
    // again.
    if (tach.forceRedraw) {
      tach.value = target;
      tach.forceRedraw = 0;
    } else {
      tach.value = StepToward(tach.value, target);
    }
  };
  follow(gTachometer1, t1);
  if (type == 2 || type == 3) follow(gTachometer2, t2);
  if (type == 3) {
    auto egt = [&](PanelGauge& g, int target, int bit) {
      // A stopped engine's reading may only fall, so leftover fuel flow cannot warm the gauge.
      if (target < g.value || (fm.FMEngines & bit)) g.value = StepToward(g.value, target);
    };
    egt(gEgtGauge1, w1, 1);
    egt(gEgtGauge2, w2, 2);
  }
}

// ---- Exhaust temperature ----

void UpdateExhaustTemperature(int type) {
  FlightModelState& fm = Fm();
  // Before the engine model has run, and for a single's second engine, there is no full-rich
  // flow to compare with: the peak then lies at the lever's rest.
  auto ideal = [](int16_t lean, int16_t full) {
    // The lever position of peak temperature: a lean flow of 75 against a full flow of 100 gives
    // 24. A lever at 30 is then 6 off, and those 6 come straight off the needle.
    return full ? Trunc(double(lean) / full * 32) : 0;
  };
  const int dev1 = std::abs(ideal(gFuelFlowLean1, gFuelFlowFull1) - gMixtureLever1.position);
  const int dev2 = std::abs(ideal(gFuelFlowLean2, gFuelFlowFull2) - gMixtureLever2.position);
  // The clamp keeps a lever far from the peak from driving the needle below 0.
  auto egt = [](double v, int high) { return T16(std::clamp(Trunc(v), 0, high)); };
  if (type == 5) gEgtGauge1.needle1 = fm.FMEngines ? egt(fm.FME1n1 / 3000.0 * 26 - dev1, 32) : 0;
  if (type == 1)
    gEgtGauge1.needle1 = (fm.FMEngines & 1) ? egt(fm.FME1epr / 3000.0 * 26 - dev1, 32) : 0;
  if (type == 2) {
    gEgtGauge1.needle1 = (fm.FMEngines & 1) ? egt(fm.FME1epr / 3000.0 * 35 - dev1, 43) : 0;
    gEgtGauge2.needle1 = (fm.FMEngines & 2) ? egt(fm.FME2epr / 3000.0 * 35 - dev2, 43) : 0;
  }
}

// ---- Fuel, load, manifold and the other engine gauges ----

void UpdateFuelGauges(int type) {
  if (!gMasterSwitch.IsOn()) {
    gFuelGaugeLeft.needle1 = gFuelGaugeRight.needle1 = 0;
    return;
  }
  // Each type has its own ratio of needle travel to fuel units: for type 5, 18501 units put the
  // needle at 40.
  auto k = [type](double f) {
    switch (type) {
      case 0:
        return f * 34 / 15010;
      case 1:
        return f * 34 / 25856;
      case 2:
        return f * 50 / 67584;
      case 3:
        return f * 52 / 186880;
      case 4:
        return f / 256 * 2.2 / 1700 * 70;
      default:
        return f * 40 / 18501;
    }
  };
  gFuelGaugeLeft.needle1 = T16(k(Fm().FMFuel1));
  gFuelGaugeRight.needle1 = T16(k(Fm().FMFuel2));
}

void UpdateLoadMeters(int type) {
  // The range check also protects kLoad, which is indexed by type and has only five rows.
  if (!gMasterSwitch.IsOn() || type == 0 || type == 5 || type < 0 || type > 5) {
    gLoadMeter1.needle1 = gLoadMeter2.needle1 = 0;
    return;
  }
  // The first column is for a running engine, the second for a stopped one. A type 2 with only its
  // left engine running shows 24 and 17.
  static constexpr int16_t kLoad[5][2] = {{0, 0}, {17, 12}, {24, 17}, {30, 21}, {18, 12}};
  const int engines = Fm().FMEngines;
  gLoadMeter1.needle1 = kLoad[type][(type == 1 ? engines != 0 : (engines & 1) != 0) ? 0 : 1];
  gLoadMeter2.needle1 = type == 1 ? 0 : kLoad[type][(engines & 2) ? 0 : 1];
}

void UpdateManifoldPressure(int type) {
  if (type != 1 && type != 2) return;
  FlightModelState& fm = Fm();
  // A running engine reads at least 98. For type 1 a pressure of 2000 gives 1000 / 31.25 + 94 + 1
  // = 127, while a stopped engine reads a fixed 158, or 150 for type 2.
  auto manifold = [&](int bit, int16_t epr, int16_t pressure, double divisor, int stopped) {
    int v;
    if (!(fm.FMEngines & bit))
      v = stopped + 94;
    else if (epr <= 1000)
      v = 97;
    else
      v = std::max(Trunc((pressure - 1000) / divisor) + 94, 97);
    return v + 1;
  };
  gFuelFlowGauge1.value =
      manifold(1, fm.FME1epr, gManifoldPressure1, type == 1 ? 31.25 : 36, type == 1 ? 63 : 55);
  if (type == 1) {
    // The limit of 99 is passed at a pressure of 1157, where 157 / 31.25 truncates to 5 and the
    // gauge shows 100. A stopped engine's 158 clears the toggle too.
    if (gGearLever.toggleState == 1 && gFuelFlowGauge1.value > 99)
      gGearLever.toggleState = 0;
    else if (gFuelFlowGauge1.value <= 99 && gGearLever.leverState == 1)
      gGearLever.toggleState = 1;
  } else {
    gFuelFlowGauge2.value = manifold(2, fm.FME2epr, gManifoldPressure2, 36, 55);
  }
}

void UpdateEngineGauges(int type) {
  FlightModelState& fm = Fm();
  const bool master = gMasterSwitch.IsOn();
  // Grows with the throttle from base: full throttle, 32767, with span 6 and base 16 gives 5 + 16
  // = 21, because the fraction stays just under 1.
  auto oil = [](int16_t throttle, double span, int base) {
    return T16(Trunc(throttle / 32768.0 * span) + base);
  };
  switch (type) {
    case 5:
      if (master) {
        gFuelFlowGauge1.needle1 = T16(gEnginePower1 * 2.1 * 2.2 / 60);
        gOilPressureGauge1.needle1 = fm.FMEngines ? oil(fm.FMThrot, 6, 16) : 0;
      } else {
        gFuelFlowGauge1.needle1 = gOilPressureGauge1.needle1 = 0;
      }
      break;
    case 1:
      if (master) {
        const int t = (gEnginePower1 * 94) / 256;
        const int flow = t < 140 ? t / 5 : Trunc((t - 140) / 2.7907 + 33);
        gFuelFlowGauge1.value2 = T16(std::max(flow + 1, 5));
        gOilPressureGauge1.needle1 = fm.FMEngines ? oil(fm.FMThrot, 6, 16) : 0;
      } else {
        gOilPressureGauge1.needle1 = 0;
      }
      break;
    case 2:
      if (master) {
        gFuelFlowGauge1.value2 = T16(std::max(Trunc(gEnginePower1 * 0.1012) + 1, 5));
        gOilPressureGauge1.needle1 = (fm.FMEngines & 1) ? oil(fm.FMThrot, 8, 22) : 0;
        gFuelFlowGauge2.value2 = T16(std::max(Trunc(gEnginePower2 * 0.1012) + 1, 5));
        gOilPressureGauge2.needle1 = (fm.FMEngines & 2) ? oil(gEngine2Throttle, 8, 22) : 0;
      } else {
        gOilPressureGauge1.needle1 = gOilPressureGauge2.needle1 = 0;
      }
      break;
    case 3: {
      auto turboprop = [&](int bit, int16_t n1, int16_t ff, int16_t throttle, PanelGauge& flow,
                           PanelGauge& oilTemp) {
        const bool running = (fm.FMEngines & bit) != 0;
        // Stopped shows 98, and running shows 124 up to an n1 of 560 and climbs from there,
        // reaching 152 at 1120.
        flow.value = !running ? 98 : n1 < 560 ? 124 : Trunc((n1 - 560) / 560.0 * 28 + 124);
        const int16_t f = T16(ff * 0.286 + 8);
        // With the engine stopped the flow reading can fall but not rise.
        if (running || f < flow.value2) flow.value2 = f;
        if (running) oilTemp.value2 = oil(throttle, 8, 52);
      };
      turboprop(1, fm.FME1n1, fm.FME1ff, fm.FMThrot, gFuelFlowGauge1, gOilTempGauge);
      turboprop(2, fm.FME2n1, fm.FME2ff, gEngine2Throttle, gFuelFlowGauge2, gOilTempGauge2);
      break;
    }
    case 4:
      gFuelFlowGauge1.value = Trunc(fm.FME1ff * 2.2);
      gFuelFlowGauge2.value = Trunc(fm.FME2ff * 2.2);
      // No else branch: a stopped engine keeps the readings StopSide gave it.
      if (fm.FMEngines & 1) {
        gOilPressureGauge1.needle1 = oil(fm.FMThrot, 10, 56);
        gEgtGauge1.needle1 = oil(fm.FMThrot, 5, 32);
      }
      if (fm.FMEngines & 2) {
        gOilPressureGauge2.needle1 = oil(gEngine2Throttle, 10, 56);
        gEgtGauge2.needle1 = oil(gEngine2Throttle, 5, 32);
      }
      break;
    default:
      break;
  }
}

void UpdateAngleOfAttack(int type) {
  if (type != 3 && type != 4) return;
  const double a = std::clamp(gAlphaDegrees / 10, 0.1, 1.0);
  // The clamp holds this between 10 and 100. The attitude gauge's pointer is centred at 6 degrees;
  // 8 degrees gives 17, and it stops at 22 either way.
  gAngleOfAttackGauge.value = Trunc(a * 100);
  gAttitudeGauge.value = std::clamp(Trunc((a * 100 - 60) * 0.88), -22, 22);
}

void UpdatePropSync(int type) {
  if (type != 2 && type != 3) return;
  FlightModelState& fm = Fm();
  PanelGauge& sync = gPropSyncIndicator;
  // One draw serves the whole call. In sync, r below 3276 (about one in ten) turns the direction,
  // and since that is also below 22937 the disc stands still on that call.
  const int r = gPropSyncRandom();
  int speed;
  if (svc::EngineSound().GetSyncFlag(2) == 1) {
    if (r < 3276) sync.ToggleToggleState();
    speed = r < 22937 ? 0 : 1;
  } else {
    const int e1 = type == 2 ? gEngineRpm1 : fm.FME1n1;
    const int e2 = type == 2 ? gEngineRpm2 : fm.FME2n1;
    const int d = std::abs(e1 - e2);
    if (d < 5) {
      speed = r < 22937 ? 0 : 1;
      if (speed) sync.ToggleToggleState();
    } else {
      speed = d < 25 ? 1 : d < 50 ? 2 : d < 100 ? 3 : 4;
    }
    // The faster engine sets the direction. At a difference of exactly 5 the old direction stays
    // and the speed is 1.
    if (d > 5) sync.toggleState = e1 > e2 ? 1 : 0;
  }
  int p = sync.position;
  if (sync.toggleState) {
    p -= speed;
    if (p < 0) p = p - speed + 18;
  } else {
    p += speed;
    if (p > 17) p = p + speed - 18;
  }
  // Catches a position from outside the 18 steps: 40 moving up by 1 becomes 41, then 24, and
  // restarts at 0.
  if (p < -22 || p > 22) p = 0;
  sync.SetPosition(static_cast<int16_t>(p));
}

// Type 0 has no group here. The synchroscope moves only while both loop voices run, since it
// compares two turning engines.
void UpdateEngineGroups(int type) {
  switch (type) {
    case 1:
      UpdateManifoldPressure(type);
      UpdateEngineGauges(type);
      UpdateExhaustTemperature(type);
      UpdateLoadMeters(type);
      break;
    case 2:
      UpdateManifoldPressure(type);
      UpdateEngineGauges(type);
      UpdateLoadMeters(type);
      UpdateExhaustTemperature(type);
      if (Runs(2) && Runs(4)) UpdatePropSync(type);
      break;
    case 3:
      UpdateAngleOfAttack(type);
      UpdateEngineGauges(type);
      UpdateLoadMeters(type);
      if (Runs(2) && Runs(4)) UpdatePropSync(type);
      break;
    case 4:
      UpdateAngleOfAttack(type);
      UpdateEngineGauges(type);
      UpdateLoadMeters(type);
      break;
    case 5:
      UpdateExhaustTemperature(type);
      UpdateEngineGauges(type);
      break;
    default:
      break;
  }
}

// ---- Once a second ----

void CheckFuelStarvation(int type) {
  if (type != 0 && type != 5) return;
  const FlightModelState& fm = Fm();
  // Position 0 feeds nothing, 1 draws on the first tank, 3 on the second, and 2 starves only when
  // both are empty.
  const int s = gFuelSelector.position;
  const bool starving = s == 0 || (s == 1 && fm.FMFuel1 < 1) ||
                        (s == 2 && fm.FMFuel1 <= 0 && fm.FMFuel2 <= 0) ||
                        (s == 3 && fm.FMFuel2 <= 0);
  // The count carries over a return of the fuel: a second dry spell stops the engine sooner.
  if (!starving || !Runs(2)) return;
  // The sixth starving call stops the engine, and the count then starts afresh.
  if (++gStarvation > 5) {
    StopEngine1();
    gStarvation = 0;
  }
}

void UpdateOilTemperature(int type) {
  const int running = 28, cold = 6;
  const bool loop = Runs(2);
  // Type 3 keeps its temperature in value rather than needle1 and moves it without the master
  // switch. One step per call, at 30 seconds each, takes 11 minutes from 6 to 28.
  if (type == 3) {
    if (loop && gOilTempGauge.value < running) ++gOilTempGauge.value;
    if (!loop && gOilTempGauge.value > cold) --gOilTempGauge.value;
    return;
  }
  if (!gMasterSwitch.IsOn()) return;
  PanelGauge& g = gOilTempGauge;
  if (loop) {
    if (g.needle1 < running)
      g.Needle1Up();
    else if (g.needle1 > running)
      g.Needle1Down();
  } else if (g.needle1 > cold) {
    g.Needle1Down();
  }
}

void TickEngines(int type) {
  CheckFuelStarvation(type);
  // Relies on one call a second; the temperature moves on every thirtieth call.
  if (++gOilSeconds >= 30) {
    gOilSeconds = 0;
    UpdateOilTemperature(type);
  }
}

int GetStarvationCount() { return gStarvation; }
// A count of 5 makes the very next starving check stop the engine.
void SetStarvationCount(int count) { gStarvation = static_cast<int16_t>(count); }

}  // namespace PanelController
