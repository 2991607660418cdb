// The kernel's propulsion and ground routines: thrust of up to two engines, the speed and
// manifold pressure of one engine, the height above ground and the ground clamp.
#include <algorithm>

#include "aircraft/FlightKernel.h"
#include "aircraft/FlightModelState.h"
#include "app/services/ShellServices.h"

namespace W = ParameterWord;

// Fractions with 15 fraction bits, set by ComputeThrottleFactors before ComputeRawThrust reads
// them.
int16_t gThrottleFactor1 = 0, gThrottleFactor2 = 0;
// Each engine's own thrust, written by ComputeRawThrust when the thrust mode is nonzero and then
// scaled by the lapse and the speed reduction.
int32_t gEngineThrust1 = 0, gEngineThrust2 = 0;
// Flow as a fraction of FMMXFuelFlo, 65535 at or above it; TurbinePower sets it.
uint16_t gFuelFlowFraction = 0;
// The airspeed's contribution to a fixed-pitch engine's speed, kept apart from the speed
// FixedPitchPower returns.
int16_t gTachOffset = 0;
int16_t gEngine2Throttle = 0;

namespace {

constexpr int kFullFactor = 32767;
constexpr int16_t kStoppedManifold = 2992;  // sea-level pressure, 1/100 inch of mercury

const AircraftParameterBlock& Params() { return gAircraftParameters; }
bool TwoEngines() { return Params().Word(W::kEngineCount) >= 2; }
// A curve by its word; a word that leaves no room for 17 values reads as a flat 0.
uint16_t Curve(int64_t word, uint16_t x) {
  // The word arrives as 64 bits so that a 32-bit value read from a power-band row is range-checked
  // before it is narrowed to an index.
  if (word < 0 || word > AircraftParameterBlock::kWordCount - 17) return 0;
  return FlightKernel::Interpolate16(Params().At(static_cast<int>(word)), x);
}
// Stretches a throttle of 0 to 32767 over the curve's whole argument range: 16384 becomes 32768,
// the ninth of the 17 values.
uint16_t Doubled(int16_t throttle) { return static_cast<uint16_t>(throttle * 2); }

// The product is formed in 64 bits and rounded down, so a factor of 32767 takes 1000 to 999, while
// 32768 leaves it unchanged.
int32_t Scale15(int64_t value, int64_t factor) {
  return static_cast<int32_t>((value * factor) >> 15);
}
// The value is read as unsigned, so it must not be negative. A factor of 32768 halves it: 20000
// becomes 10000.
int32_t ScaleUnsigned16(int32_t value, uint32_t factor) {
  return static_cast<int32_t>((uint64_t{static_cast<uint32_t>(value)} * factor) >> 16);
}
// A curve value times the true airspeed, shifted right by 24.
int16_t WithAirspeed(uint16_t curveValue) {
  return static_cast<int16_t>((int64_t{curveValue} * gFlightModelState.FMTAVel) >> 24);
}

// The lapse scales the sum and both engines' thrusts alike.
void ApplyLapse(uint32_t lapse) {
  FlightModelState& fm = gFlightModelState;
  fm.FMThrust = ScaleUnsigned16(fm.FMThrust, lapse);
  gEngineThrust1 = ScaleUnsigned16(gEngineThrust1, lapse);
  gEngineThrust2 = ScaleUnsigned16(gEngineThrust2, lapse);
}

// speed / reference as a fraction, 65535 from the reference on; a reference of 0 is
// reached by every speed.
uint16_t SpeedFraction(int32_t speed, uint16_t reference) {
  auto s = static_cast<uint32_t>(speed);
  // The speed carries 16 more fraction bits than the reference: 100 * 65536 over 200 gives 32768,
  // one half. This test also catches a zero reference before the division.
  if (uint64_t{s} >= uint64_t{reference} * 65536) return 0xFFFF;
  return static_cast<uint16_t>(s / reference);
}

void ComputeThrottleFactors() {
  FlightModelState& fm = gFlightModelState;
  // With the switch off the curve is bypassed and both engines get the full factor.
  if (Params().Word(W::kThrottleCurveSwitch) == 0) {
    gThrottleFactor1 = gThrottleFactor2 = kFullFactor;
    return;
  }
  gThrottleFactor1 = static_cast<int16_t>(Curve(W::kThrottleCurve, Doubled(fm.FMThrot)));
  if (TwoEngines())
    gThrottleFactor2 = static_cast<int16_t>(Curve(W::kThrottleCurve, Doubled(gEngine2Throttle)));
}

// Mode 0 uses the parameter's share of the flow alone, mode 2 adds twice the flow and other modes
// add it once. In mode 2, a flow of 1000 with a parameter of 32768 gives 2000 + 500 = 2500, and
// the full factor makes that 2499.
int16_t EngineThrust(int16_t fuelFlow, int16_t factor, bool running) {
  uint16_t mode = Params().Word(W::kThrustMode);
  if (!running) return 0;
  uint32_t fromFlow =
      (uint32_t{static_cast<uint16_t>(fuelFlow)} * Params().Word(W::kThrustPerFuelFlow)) >> 16;
  int64_t b = mode == 0 ? 0 : (mode == 2 ? 2 * int64_t{fuelFlow} : fuelFlow);
  return static_cast<int16_t>((int64_t{factor} * (b + fromFlow)) >> 15);
}

void ComputeRawThrust() {
  FlightModelState& fm = gFlightModelState;
  // In mode 0 the engine bits are ignored and the per-engine thrusts keep their earlier values.
  bool byRunning = Params().Word(W::kThrustMode) != 0;
  int16_t t1 = EngineThrust(fm.FME1ff, gThrottleFactor1, !byRunning || (fm.FMEngines & 1));
  int16_t t2 = TwoEngines()
                   ? EngineThrust(fm.FME2ff, gThrottleFactor2, !byRunning || (fm.FMEngines & 2))
                   : 0;
  // Widened as unsigned, so a 16-bit result of 40000 stays 40000 in the sum.
  fm.FMThrust = static_cast<uint16_t>(t1);
  if (TwoEngines()) fm.FMThrust += static_cast<uint16_t>(t2);
  if (!byRunning) return;
  gEngineThrust1 = t1;
  if (TwoEngines()) gEngineThrust2 = t2;
}

// The loss grows with both the height above the floor and the throttle above the limit. With limit
// 24576, throttle 28672, 3811 metres above the floor and gain 32768, g is 16384, t is 32768 and k
// is 4096, leaving a factor of 28671, about 87 percent.
void ReduceAtHighThrottle() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = Params();
  uint16_t limit = p.Word(W::kHighThrottleThrottle);
  uint16_t floor = p.Word(W::kHighThrottleAltitude);
  uint16_t metres = FlightKernel::AltitudeMetres();
  // Returning here also keeps both subtractions below from going negative.
  if (static_cast<uint16_t>(fm.FMThrot) < limit || metres < floor) return;
  uint16_t d = std::min<uint16_t>(metres - floor, 7621);
  uint32_t g = (uint32_t{FlightKernel::FractionOf(d, 7622)} * p.Word(W::kHighThrottleGain)) >> 16;
  uint16_t t = FlightKernel::FractionOf(static_cast<uint16_t>(fm.FMThrot - limit),
                                        static_cast<uint16_t>(32768 - limit));
  uint32_t k = ((t * g) >> 16) >> 1;
  fm.FMThrust = Scale15(fm.FMThrust, kFullFactor - static_cast<int32_t>(k));
}

uint32_t SpeedReductionFactor(uint16_t q) {
  const AircraftParameterBlock& p = Params();
  // The entries are 32-bit values of two words each, hence the step of 2 * i. The final halving
  // turns a table value of 65536 into 32768, which Scale15 treats as exactly 1.
  int i = q >> 12;
  int64_t f = (q & 0xFFF) << 3;
  int64_t v0 = p.Long(W::kSpeedReductionFactors + 2 * i);
  int64_t v1 = p.Long(W::kSpeedReductionFactors + 2 * i + 2);
  auto value = static_cast<uint32_t>(static_cast<int32_t>(v0 + (((v1 - v0) * f) >> 15)));
  return value >> 1;
}

void ReduceBySpeed() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = Params();
  uint16_t reference = p.Word(W::kSpeedReductionReference);
  int32_t speed = fm.FMTAVel;
  // Mode 0 compares true airspeed with a fixed reference. Other modes compare indicated airspeed
  // with a reference read from a curve by fuel flow, taking the larger flow of two engines.
  if (p.Word(W::kSpeedReductionMode) != 0) {
    int16_t f = TwoEngines() ? std::max(fm.FME1ff, fm.FME2ff) : fm.FME1ff;
    auto full =
        static_cast<uint16_t>(p.Word(W::kSpeedReductionFlowReference) + p.Word(W::kIdleFuelFlow));
    // The explicit comparison matters when full is 0: it gives 65535, where FractionOf would give
    // 0.
    uint16_t r = static_cast<uint16_t>(f) >= full
                     ? 0xFFFF
                     : FlightKernel::FractionOf(static_cast<uint16_t>(f), full);
    reference = Curve(W::kSpeedReductionReferenceCurve, r);
    speed = fm.FMIAS;
  }
  uint32_t factor = SpeedReductionFactor(SpeedFraction(speed, reference));
  gFlightModelState.FMThrust = Scale15(fm.FMThrust, factor);
  gEngineThrust1 = Scale15(gEngineThrust1, factor);
  gEngineThrust2 = Scale15(gEngineThrust2, factor);
}

void RaiseFuelFlowBySpeed() {
  FlightModelState& fm = gFlightModelState;
  uint16_t q = SpeedFraction(fm.FMIAS, Params().Word(W::kFlowBySpeedReference));
  uint16_t factor = Curve(W::kFlowBySpeedCurve, q);
  // The factor is an increase on top of the present flow: 16384 adds half and 32768 doubles it.
  fm.FME1ff = static_cast<int16_t>(fm.FME1ff + Scale15(fm.FME1ff, factor));
  if (TwoEngines()) fm.FME2ff = static_cast<int16_t>(fm.FME2ff + Scale15(fm.FME2ff, factor));
}

// ---- Engine models ----

// A 61-word altitude table at the engine model's segment and fraction; the last segment
// holds its end value.
int32_t AltitudeTable(int word, uint32_t fraction, int shift) {
  const uint16_t* t = Params().At(word);
  int ptr = std::min<int>(gFlightModelState.FMEAdjPtr, 60);
  int next = std::min(ptr + 1, 60);
  int64_t rise = int64_t{t[next]} - t[ptr];
  // The shift must match the fraction's width: FMEAdjFrac goes with 16 and its half with 15, so
  // both give the same weight.
  return static_cast<int32_t>(t[ptr] + ((rise * fraction) >> shift));
}

// Blends two throttle curves by altitude. Each row holds its curve's word in the first two words
// and its altitude in the third. Between rows at 1000 and 3000 metres, 1500 metres gives fr =
// 8192, so curve values of 20000 and 16000 yield 19000. Above the last row the fraction saturates
// and that row's curve holds.
int16_t TurbineSpeed(int16_t throttle) {
  const AircraftParameterBlock& p = Params();
  uint16_t h = FlightKernel::AltitudeMetres();
  uint16_t th = Doubled(throttle);
  // Rows stay inside the block even if no closing row stopped the search.
  constexpr int kLastRow =
      (W::kTurbineIdleThrottle - W::kPowerBandRows) / W::kPowerBandRowWords - 1;
  auto rowWord = [](int row) { return W::kPowerBandRows + row * W::kPowerBandRowWords; };
  int row = 0;
  while (row + 1 < kLastRow && p.Word(rowWord(row + 1) + 2) < h) ++row;
  uint16_t low = p.Word(rowWord(row) + 2);
  uint16_t high = p.Word(rowWord(row + 1) + 2);
  uint16_t fr =
      FlightKernel::FractionOf(static_cast<uint16_t>(h - low), static_cast<uint16_t>(high - low)) >>
      1;
  int32_t c1 = Curve(p.Long(rowWord(row)), th);
  int32_t c2 = Curve(p.Long(rowWord(row + 1)), th);
  int32_t n = static_cast<int16_t>(c1 + (((c2 - c1) * fr) >> 15));
  uint16_t idle = p.Word(W::kTurbineIdleThrottle);
  // Below idle throttle an altitude-dependent amount is added, nearly whole at throttle 0 and
  // fading toward idle. At half of idle, an adjustment of 4000 adds 1999. The limit comes after
  // the addition so that it bounds the final speed.
  if (static_cast<uint16_t>(throttle) < idle) {
    auto a = static_cast<uint32_t>(
        AltitudeTable(W::kTurbineIdleAdjustment, gFlightModelState.FMEAdjFrac, 16));
    uint32_t below = 0xFFFFu - FlightKernel::FractionOf(static_cast<uint16_t>(throttle), idle);
    n = static_cast<int16_t>(n + ((a * below) >> 16));
    n = std::min(n, AltitudeTable(W::kTurbineSpeedLimit, gFlightModelState.FMEAdjFrac / 2, 15));
  }
  return static_cast<int16_t>(n);
}

EnginePower TurbinePower(int16_t fuelFlow, int16_t throttle) {
  // Without fuel flow the speed is 0 and the curves are not consulted. The second value is the
  // fuel flow here, whereas ConstantSpeedPower returns manifold pressure in that place.
  EnginePower out{fuelFlow == 0 ? int16_t{0} : TurbineSpeed(throttle), fuelFlow};
  auto flow = static_cast<uint16_t>(fuelFlow);
  auto top = static_cast<uint16_t>(gFlightModelState.FMMXFuelFlo);
  gFuelFlowFraction = flow >= top ? 0xFFFF : FlightKernel::FractionOf(flow, top);
  return out;
}

EnginePower FixedPitchPower(int16_t fuelFlow, int16_t throttle) {
  // With no engine running, airspeed alone turns the propeller, scaled by the curve's first value.
  // This exit leaves gTachOffset as it was.
  if (gFlightModelState.FMEngines == 0)
    return {WithAirspeed(Curve(W::kFixedPitchSpeedGainCurve, 0)), fuelFlow};
  uint16_t th = Doubled(throttle);
  gTachOffset = WithAirspeed(Curve(W::kFixedPitchSpeedGainCurve, th));
  return {static_cast<int16_t>(Curve(W::kFixedPitchSpeedCurve, th)), fuelFlow};
}

EnginePower ConstantSpeedPower(int16_t throttle) {
  const AircraftParameterBlock& p = Params();
  if (gFlightModelState.FMEngines == 0)
    return {WithAirspeed(Curve(W::kSpeedGainCurve, 0)), kStoppedManifold};
  uint16_t a = FlightKernel::AltitudeQuarterMetres();
  uint16_t th = Doubled(throttle);
  // Manifold pressure is the altitude's value times the throttle's share, but never below the
  // minimum curve: 2992 with a factor of 49152 gives 2244 if the minimum is lower. Closed throttle
  // takes its factor from a parameter instead of the curve.
  uint32_t m1 = Curve(W::kManifoldByAltitudeCurve, a);
  auto m2 = static_cast<int16_t>(Curve(W::kMinimumManifoldCurve, a));
  uint32_t c = th == 0 ? p.Word(W::kIdleManifoldFactor) : Curve(W::kManifoldByThrottleCurve, th);
  auto m = std::max(static_cast<int16_t>((m1 * c) >> 16), m2);
  uint16_t full = p.Word(W::kFullPowerThrottle);
  // From this throttle on the speed is fixed and airspeed has no effect. Below it, q spreads the
  // remaining throttle range over the whole curve. A zero parameter always exits here, so it never
  // reaches FractionOf.
  if (static_cast<uint16_t>(throttle) >= full) return {p.Signed(W::kFullPowerSpeed), m};
  uint16_t q = FlightKernel::FractionOf(static_cast<uint16_t>(throttle), full);
  auto n = static_cast<int16_t>(Curve(W::kSpeedByThrottleCurve, q) +
                                WithAirspeed(Curve(W::kSpeedGainCurve, q)));
  return {n, m};
}

}  // namespace

// The order matters: the factors come before the raw thrust, and each later switch scales what the
// earlier ones left in FMThrust.
void FlightKernel::ComputeThrust() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = Params();
  ComputeThrottleFactors();
  ComputeRawThrust();
  if (p.Word(W::kLapseSwitch) != 0) ApplyLapse(Curve(W::kLapseCurve, AltitudeQuarterMetres()));
  if (p.Word(W::kHighThrottleSwitch) != 0) ReduceAtHighThrottle();
  if (p.Word(W::kSpeedReductionSwitch) != 0) ReduceBySpeed();
  // The gain is an added share, so 16384 raises the thrust by half.
  if (p.Word(W::kAfterburnerGain) != 0 && fm.FMAfter)
    fm.FMThrust += Scale15(p.Word(W::kAfterburnerGain), fm.FMThrust);
  // Placed after the thrust work, so the raised flow does not enter the thrust computed in this
  // call.
  if (p.Word(W::kFlowBySpeedSwitch) != 0) RaiseFuelFlowBySpeed();
  if (p.Word(W::kGroundIdleSwitch) != 0 && gGroundIdle)
    fm.FMThrust = Scale15(p.Word(W::kGroundIdleFactor), fm.FMThrust);
}

// The first nonzero type switch wins, in the order turbine, fixed pitch, constant speed; with none
// set the result is a default EnginePower. Any engine number other than 0 uses the second
// throttle.
EnginePower FlightKernel::ComputeEnginePower(int16_t fuelFlow, int engine) {
  int16_t throttle = engine == 0 ? gFlightModelState.FMThrot : gEngine2Throttle;
  const AircraftParameterBlock& p = Params();
  if (p.Word(W::kTurbine) != 0) return TurbinePower(fuelFlow, throttle);
  if (p.Word(W::kFixedPitchPiston) != 0) return FixedPitchPower(fuelFlow, throttle);
  if (p.Word(W::kConstantSpeedPiston) != 0) return ConstantSpeedPower(throttle);
  return {};
}

void FlightKernel::UpdateHeightAboveGround() {
  FlightModelState& fm = gFlightModelState;
  fm.FMAltAGL = static_cast<int32_t>(int64_t{fm.FMPosY} - Params().Signed(W::kGearHeight));
  // Uses the factor last stored by ComputeForces; a factor of 16384 makes the indicated speed half
  // the true one.
  fm.FMIAS = static_cast<int32_t>((int64_t{fm.FMIASFact} * fm.FMTAVel) >> 15);
}

void FlightKernel::GroundClamp() {
  FlightModelState& fm = gFlightModelState;
  constexpr int16_t kStallAngle = 2184;  // 12 degrees
  int16_t gear = Params().Signed(W::kGearHeight);
  // The subtraction is done in 64 bits so that extreme positions cannot overflow. Standing exactly
  // at gear height counts as on the ground.
  if (int64_t{fm.FMPosY} - gear <= 0) {
    fm.FMPosY = gear;
    fm.FMOTG = 1;
  } else {
    fm.FMOTG = 0;
  }
  // Model code 1 leaves gStallWarning untouched.
  if (Params().ModelCode() != 1) gStallWarning = fm.FMAlpha >= kStallAngle ? 1 : 0;
}
