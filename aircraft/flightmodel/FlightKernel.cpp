/*
 * Advances the aircraft's force inputs one step in fixed-point integer arithmetic. ComputeForces
 * is the hub: it derives thrust from fuel flow and throttle, then the airspeed factor, minimum
 * control speed, flap movement, bank levelling and mass. All of it reads the shared parameter
 * block and reads or writes the global flight state, so a new aircraft needs LoadParameterTable
 * before InitFromParameters. UpdateHeightAboveGround uses the airspeed factor ComputeForces left
 * behind, and the next thrust pass can in turn use the indicated speed it stores. Curves are
 * evenly spaced tables read by interpolation, with fractions scaled to 15 or 16 bits.
 */
#include "aircraft/flightmodel/FlightKernel.h"

#include <algorithm>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"

namespace W = ParameterWord;

// Seventeen ends for sixteen segments, 32767 standing for just under 1. The values stay below
// 32768, so reading them through the unsigned Interpolate16 does not change them. The two equal
// last entries hold the factor flat across the top segment.
const int16_t kIasFactorTable[17] = {32767, 29654, 26640, 23887, 21331, 18841, 16187, 13795, 11829,
                                     10027, 8503,  7274,  5898,  4587,  3277,  1966,  1966};
// Multipliers in which 65536 means 1, too large for Interpolate16, so ComputeMinimumControlSpeed
// interpolates them itself in 64 bits.
const int32_t kMinControlSpeedTable[17] = {65536,   79865,   97817,    121361,   152412,  192755,
                                           252082,  344977,  437014,   1073742,  1431656, 2147484,
                                           4294967, 8519680, 17039360, 34078720, 68157440};
// floor(atan(i / 128) * 32768 / pi), closed by 8191 for the eighth circle.
const uint16_t kArctangentTable[129] = {
    0,    81,   162,  244,  325,  407,  488,  569,  651,  732,  813,  894,  974,  1055, 1136,
    1216, 1297, 1377, 1457, 1537, 1616, 1696, 1775, 1854, 1933, 2011, 2090, 2168, 2246, 2323,
    2401, 2478, 2555, 2631, 2708, 2784, 2859, 2935, 3010, 3084, 3159, 3233, 3307, 3380, 3453,
    3526, 3598, 3670, 3742, 3813, 3884, 3954, 4024, 4094, 4164, 4233, 4301, 4369, 4437, 4505,
    4572, 4638, 4704, 4770, 4836, 4901, 4965, 5029, 5093, 5156, 5219, 5282, 5344, 5406, 5467,
    5528, 5588, 5648, 5708, 5767, 5826, 5884, 5942, 6000, 6057, 6114, 6170, 6226, 6282, 6337,
    6391, 6446, 6500, 6553, 6606, 6659, 6711, 6763, 6815, 6866, 6917, 6967, 7017, 7067, 7116,
    7165, 7214, 7262, 7310, 7357, 7404, 7451, 7497, 7543, 7589, 7634, 7679, 7724, 7768, 7812,
    7855, 7898, 7941, 7984, 8026, 8068, 8109, 8151, 8191};

namespace {

// Angles divide the full circle into 65536 parts, so 16-bit overflow is the natural wrap from 360
// degrees to 0.
constexpr uint16_t kQuarterTurn = 16384;
constexpr uint16_t kEighthTurn = 8192;
constexpr uint16_t kHalfTurn = 32768;

// (value << 16) / divisor taken only while it fits in 16 bits.
uint16_t SaturatedQuotient(uint32_t value, uint32_t divisor) {
  // The divisor must not be 0. FractionOf tests for it, and FirstQuadrantAngle passes a high word
  // whose top bit is set.
  uint32_t q = value / divisor;
  return q > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(q);
}

// The angle of |y| over |x| in the first quadrant.
uint16_t FirstQuadrantAngle(uint32_t y, uint32_t x) {
  // This must precede the shift loop, which would never end if both sides were 0. Two zeros
  // therefore give the angle 0.
  if (y == 0) return 0;
  if (x == 0) return kQuarterTurn;
  // Equal sides would saturate the quotient at 65535 and come out as 8194 instead of exactly 8192.
  if (y == x) return kEighthTurn;
  // Shift both together until the larger high word has its top bit; y counts as the
  // larger when the high words are then equal.
  while ((((y > x ? y : x) >> 16) & 0x8000) == 0) {
    // Doubling both keeps their ratio, and no bit is lost because the larger one's top bit is
    // still clear. Small inputs thus gain the precision the division below needs.
    y <<= 1;
    x <<= 1;
  }
  bool yLarger = (y >> 16) >= (x >> 16);
  uint32_t smaller = yLarger ? x : y;
  uint32_t larger = yLarger ? y : x;
  // Dividing by the high word alone gives the ratio scaled by 65536. For y = 1 and x = 2 the
  // shifted values are 0x40000000 and 0x80000000, so r is 32768, i is 64, f is 0 and the angle is
  // 4836, or 26.6 degrees.
  uint16_t r = SaturatedQuotient(smaller, larger >> 16);
  uint32_t i = r >> 9;
  uint32_t f = (r & 0x1FF) << 7;
  uint32_t rise = static_cast<uint32_t>(kArctangentTable[i + 1] - kArctangentTable[i]);
  auto a = static_cast<uint16_t>(kArctangentTable[i] + ((rise * f) >> 16));
  // The table stops at 45 degrees, so a steeper angle is found from the swapped ratio and taken
  // from 90 degrees.
  return yLarger ? static_cast<uint16_t>(kQuarterTurn - a) : a;
}

// Negating as unsigned keeps INT32_MIN valid: it gives 2147483648, which int32_t cannot hold.
uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// Keeps the low 16 bits, so 40000 becomes -25536. For an angle this is the same direction.
int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A value stepping toward its goal by a signed rate, stopping at the goal.
int16_t StepToward(int16_t value, int16_t goal, int16_t rate) {
  // The sum is formed in 32 bits and limited before narrowing, so it cannot wrap past the goal.
  // From 100 toward 250 at rate 100 the results are 200, then 250.
  if (value < goal) return static_cast<int16_t>(std::min<int32_t>(value + rate, goal));
  if (value > goal) return static_cast<int16_t>(std::max<int32_t>(value - rate, goal));
  return value;
}

// The same over unsigned values; a step down below 0 lands on the goal.
uint16_t StepTowardUnsigned(uint16_t value, uint16_t goal, uint16_t rate) {
  if (value < goal) return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{value} + rate, goal));
  if (value > goal) {
    // Without this test the negative difference would turn into a huge unsigned number and win the
    // max: 50 less 100 with goal 10 would give 65486.
    if (value < rate) return goal;
    return static_cast<uint16_t>(std::max<uint32_t>(value - rate, goal));
  }
  return value;
}

// Takes the doubled height from IndicatedSpeedArgument: the top 4 bits pick the segment, the low
// 12 the place within it. At a = 0 the multiplier is 65536, so a landing speed term of 1000 gives
// (65536 * 500) >> 15 = 1000.
void ComputeMinimumControlSpeed(uint16_t a) {
  FlightModelState& fm = gFlightModelState;
  uint32_t i = a >> 12;
  int64_t f = (a & 0xFFF) << 3;
  int64_t rise = int64_t{kMinControlSpeedTable[i + 1]} - kMinControlSpeedTable[i];
  auto m = static_cast<int32_t>(kMinControlSpeedTable[i] + ((rise * f) >> 15));
  int64_t speed = (int64_t{m} * (gAircraftParameters.Signed(W::kLandingSpeedTerm) >> 1)) >> 15;
  // The table climbs steeply in thin air: hold the top instead of wrapping to a negative
  // speed that would give full control authority in near vacuum.
  fm.FMMinCtrlSP = static_cast<int16_t>(std::clamp<int64_t>(speed, INT16_MIN, INT16_MAX));
}

// The notch selects goals alone; the angle, lift and drag then approach them by one rate step per
// call, each at its own rate.
void MoveFlaps() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = gAircraftParameters;
  // A notch from a bad flight file must not index outside the goal rows.
  int n = std::clamp<int>(fm.FMFlaps, 0, 127);
  fm.FMFlpLiftGl = p.Signed(W::kFlapLiftGoals + n);
  fm.FMFlpDragGl = p.Signed(W::kFlapDragGoals + n);
  fm.FMFlpALGl = p.Signed(W::kFlapAngleGoals + n);
  fm.FMFAlpha = StepToward(fm.FMFAlpha, fm.FMFlpALGl, p.Signed(W::kFlapAngleRate));
  fm.FMFlpLift = StepToward(fm.FMFlpLift, fm.FMFlpLiftGl, p.Signed(W::kFlapLiftRate));
  // Drag is kept in a signed field but compared as unsigned, so values above 32767 still order
  // correctly.
  fm.FMFlpDrag = static_cast<int16_t>(StepTowardUnsigned(static_cast<uint16_t>(fm.FMFlpDrag),
                                                         static_cast<uint16_t>(fm.FMFlpDragGl),
                                                         p.Word(W::kFlapDragRate)));
}

// Below 30 degrees the bank goal shrinks toward 0 and stops there; from 30 degrees on it grows
// outward eight times as fast. With r = 10, a goal of 300 becomes 290 and one of 6000 becomes
// 6080. Wrap16 carries the growth past 180 degrees to the opposite sign.
void AutoLevelBank() {
  constexpr int16_t kSteepBank = 5460;  // 30 degrees
  int16_t bank = gBankGoal;
  if (bank == 0) return;
  // Half of gSimRateShift is used as the shift, so shifts of 2 and 3 both halve the rate.
  int16_t r = static_cast<int16_t>(gAircraftParameters.Signed(W::kBankAutoLevelRate) >>
                                   (gSimRateShift >> 1));
  if (bank > -kSteepBank && bank < 0)
    gBankGoal = static_cast<int16_t>(std::min(bank + r, 0));
  else if (bank > 0 && bank < kSteepBank)
    gBankGoal = static_cast<int16_t>(std::max(bank - r, 0));
  else
    gBankGoal = Wrap16(bank < 0 ? bank - 8 * r : bank + 8 * r);
}

void ComputeWeightAndMass() {
  FlightModelState& fm = gFlightModelState;
  // Tank contents count in 1/256 of a weight unit. They are summed before the shift so that
  // remainders add up: three tanks of 200 give 600 >> 8 = 2, where shifting each one first would
  // give 0.
  uint32_t fuel = static_cast<uint32_t>(fm.FMFuel1) + static_cast<uint32_t>(fm.FMFuel2) +
                  static_cast<uint32_t>(fm.FMFuel3);
  uint32_t weight = static_cast<uint32_t>(gAircraftParameters.Long(W::kEmptyWeight)) +
                    static_cast<uint32_t>(fm.FMPLoad) + (fuel >> 8);
  fm.FMWeight = static_cast<int32_t>(weight);
  // 3344 / 32768 is about 0.102, the same as dividing by 9.8, so a weight of 1000 gives a mass of
  // 102.
  fm.FMMass = static_cast<int32_t>((int64_t{fm.FMWeight} * 3344) >> 15);
}

}  // namespace

// The caller may pass null for firstQuadrant; otherwise it receives the angle before the signs are
// applied.
uint16_t FixedAtan2(int32_t y, int32_t x, uint16_t* firstQuadrant) {
  uint16_t a = FirstQuadrantAngle(Magnitude(y), Magnitude(x));
  if (firstQuadrant) *firstQuadrant = a;
  // The signs unfold the first-quadrant angle over the circle. With a = 4836, y = 1 and x = -2
  // give 27932, while y = -1 and x = 2 give 60700.
  if (x < 0) return static_cast<uint16_t>(y < 0 ? kHalfTurn + a : kHalfTurn - a);
  return static_cast<uint16_t>(y < 0 ? 0u - a : a);
}

// No movement at all returns 0, the same value as motion straight along +z, so a caller that cares
// must test for it first.
uint16_t HeadingOfMotion(int32_t deltaX, int32_t deltaZ) {
  // The position update moves x by the heading's sine and z by its cosine: the heading is
  // the angle from +z toward +x.
  return FixedAtan2(deltaX, deltaZ);
}

// Replaces the parameters alone. Fuel, weights and limits in the flight state keep their former
// values until InitFromParameters runs.
void FlightKernel::LoadParameterTable(int tableIndex) {
  gAircraftParameters = BuiltInParameterTable(tableIndex);
}

// Resets tanks and payload to the parameters' values, so calling it in flight refills the fuel.
// FMFlpMax has to be set before FMFlaps is limited by it.
void FlightKernel::InitFromParameters() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = gAircraftParameters;
  fm.FMDoCtrlCnt = 11;
  fm.FMDoCtrlBase = 11;
  fm.FMElvLAdj = 192;
  fm.FMElvSAdj = 32;
  fm.FMTimeB = 1800;
  fm.FMPLoad = p.Long(W::kPayload);
  fm.FMFuel1 = p.Long(W::kFuel1);
  fm.FMFuel2 = p.Long(W::kFuel2);
  fm.FMFuel3 = p.Long(W::kFuel3);
  fm.FMPHgt = p.Signed(W::kGearHeight);
  fm.FMDWeight = p.Long(W::kEmptyWeight);
  fm.FMMXGW = p.Long(W::kMaxGrossWeight);
  fm.FMMXFW = p.Long(W::kMaxFuelWeight);
  uint16_t model = p.ModelCode();
  // Lower model codes leave FMGear as it was; the spoiler line below likewise touches just models
  // 1 and 4.
  if (model >= 4) fm.FMGear = 1;
  if (model == 1 || model == 4) fm.FMSpoil = 0;
  fm.FMFlpMax = static_cast<int8_t>(p.Word(W::kMaxFlapNotch) & 0xFF);
  // A negative notch, which only a bad flight file can hold, is flaps up.
  fm.FMFlaps = std::clamp<int8_t>(fm.FMFlaps, 0, std::max<int8_t>(fm.FMFlpMax, 0));
  fm.FMElvTrimFac = p.Signed(W::kElevatorTrimFactor);
  // Fuel flow at the top throttle of 32767, plus the idle flow and 1 for the truncated part. A
  // word of 20000 with idle 100 gives 9999 + 100 + 1 = 10100, which TurbinePower takes as full
  // flow.
  uint32_t flow = (32767u * p.Word(W::kFuelFlowPerThrottle)) >> 16;
  fm.FMMXFuelFlo = Wrap16(flow + p.Word(W::kIdleFuelFlow) + 1);
}

// The table needs 17 entries, as i + 1 reaches 16. The difference is read as signed so that
// falling curves work, which limits neighbours to 32767 apart. With kIasFactorTable and x =
// 0x1800, i is 1, f is 16384 and d is -3014, giving 29654 - 1507 = 28147.
uint16_t FlightKernel::Interpolate16(const uint16_t* table, uint16_t x) {
  uint32_t i = x >> 12;
  int32_t f = (x & 0xFFF) << 3;
  int32_t d = static_cast<int16_t>(static_cast<uint16_t>(table[i + 1] - table[i]));
  return static_cast<uint16_t>(table[i] + static_cast<uint16_t>((f * d) >> 15));
}

// Same method with 64 segments, so the table needs 65 entries.
uint16_t FlightKernel::Interpolate64(const uint16_t* table, uint16_t x) {
  uint32_t i = x >> 10;
  int32_t f = (x & 0x3FF) << 5;
  int32_t d = static_cast<int16_t>(static_cast<uint16_t>(table[i + 1] - table[i]));
  return static_cast<uint16_t>(table[i] + static_cast<uint16_t>((f * d) >> 15));
}

// Returns a / b scaled by 65536: 1 over 4 is 16384. When a reaches b the result stays at 65535,
// and a divisor of 0 gives 0.
uint16_t FlightKernel::FractionOf(uint16_t a, uint16_t b) {
  if (b == 0) return 0;
  return SaturatedQuotient(uint32_t{a} << 16, b);
}

// Heights have 8 fraction bits, dropped here from each term separately, so the result can be 1
// below the shifted sum. Anything below zero reads as 0.
uint16_t FlightKernel::AltitudeMetres() {
  int64_t m = (int64_t{gFlightModelState.FMPosY} >> 8) + (svc::Scenery().GetTerrainOffset() >> 8);
  return static_cast<uint16_t>(std::clamp<int64_t>(m, 0, 0xFFFF));
}

// Adds first and keeps two fraction bits. The result holds at 65535 from 16384 metres up.
uint16_t FlightKernel::AltitudeQuarterMetres() {
  int64_t q = (int64_t{gFlightModelState.FMPosY} + svc::Scenery().GetTerrainOffset()) >> 6;
  return static_cast<uint16_t>(std::clamp<int64_t>(q, 0, 0xFFFF));
}

// Doubling makes one table segment 2048 metres wide, and the limit of 32767 keeps the doubled
// value within 16 bits. A height of 3000 gives 6000, which lies in segment 1.
uint16_t FlightKernel::IndicatedSpeedArgument() {
  int64_t m = (int64_t{gFlightModelState.FMPosY} >> 8) + (svc::Scenery().GetTerrainOffset() >> 8) +
              gFlightModelState.FMAltTmpAdj;
  return static_cast<uint16_t>(std::clamp<int64_t>(m, 0, 32767) * 2);
}

// Thrust comes first and therefore works with the indicated speed stored before this pass. The
// airspeed factor and minimum control speed share one height argument so that they agree.
void FlightKernel::ComputeForces() {
  FlightModelState& fm = gFlightModelState;
  ComputeThrust();
  uint16_t a = IndicatedSpeedArgument();
  fm.FMIASFact =
      static_cast<int16_t>(Interpolate16(reinterpret_cast<const uint16_t*>(kIasFactorTable), a));
  ComputeMinimumControlSpeed(a);
  MoveFlaps();
  AutoLevelBank();
  ComputeWeightAndMass();
}

// ---- Propulsion and the ground: thrust of up to two engines, the speed and manifold
// pressure of one engine, the height above ground and the ground clamp ----

int16_t gThrottleFactor1 = 0, gThrottleFactor2 = 0;
// These follow the lapse and the speed reduction, but not the high-throttle, afterburner or ground
// idle steps, which change FMThrust alone.
int32_t gEngineThrust1 = 0, gEngineThrust2 = 0;
// Written by TurbinePower, so it reflects whichever turbine engine was computed last.
uint16_t gFuelFlowFraction = 0;
// The airspeed's share of a fixed-pitch engine's speed, kept apart from the speed FixedPitchPower
// returns. It holds its last value while no engine runs.
int16_t gTachOffset = 0;
int16_t gEngine2Throttle = 0;

namespace {

constexpr int kFullFactor = 32767;
constexpr int16_t kStoppedManifold = 2992;  // sea-level pressure, 1/100 inch of mercury

const AircraftParameterBlock& Params() { return gAircraftParameters; }
// A count above two is treated as two.
bool TwoEngines() { return Params().Word(W::kEngineCount) >= 2; }
// A curve by its word; a word that leaves no room for 17 values reads as a flat 0.
uint16_t Curve(int64_t word, uint16_t x) {
  // The latest permitted start is kWordCount - 17, whose seventeenth value is the block's last
  // word. The index is 64 bits wide so that odd values read from the parameters are tested before
  // narrowing.
  if (word < 0 || word > AircraftParameterBlock::kWordCount - 17) return 0;
  return FlightKernel::Interpolate16(Params().At(static_cast<int>(word)), x);
}
// Stretches a throttle of 0 to 32767 over the 16-bit range the curves expect.
uint16_t Doubled(int16_t throttle) { return static_cast<uint16_t>(throttle * 2); }

int32_t Scale15(int64_t value, int64_t factor) {
  return static_cast<int32_t>((value * factor) >> 15);
}
int32_t ScaleUnsigned16(int32_t value, uint32_t factor) {
  return static_cast<int32_t>((uint64_t{static_cast<uint32_t>(value)} * factor) >> 16);
}
// A curve value times the true airspeed, shifted right by 24.
int16_t WithAirspeed(uint16_t curveValue) {
  // Airspeed has 16 fraction bits, so the curve value counts in 1/256 per unit of speed: 512 at a
  // speed of 100 gives 200.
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
  // Comparing in 64 bits before dividing keeps the quotient within 16 bits and also catches a
  // reference of 0. For a speed of 50 and a reference of 200, 3276800 / 200 gives 16384, a
  // quarter.
  if (uint64_t{s} >= uint64_t{reference} * 65536) return 0xFFFF;
  return static_cast<uint16_t>(s / reference);
}

void ComputeThrottleFactors() {
  FlightModelState& fm = gFlightModelState;
  if (Params().Word(W::kThrottleCurveSwitch) == 0) {
    gThrottleFactor1 = gThrottleFactor2 = kFullFactor;
    return;
  }
  // The curve value becomes a signed 15-bit factor, so curve entries should not exceed 32767.
  gThrottleFactor1 = static_cast<int16_t>(Curve(W::kThrottleCurve, Doubled(fm.FMThrot)));
  if (TwoEngines())
    gThrottleFactor2 = static_cast<int16_t>(Curve(W::kThrottleCurve, Doubled(gEngine2Throttle)));
}

int16_t EngineThrust(int16_t fuelFlow, int16_t factor, bool running) {
  uint16_t mode = Params().Word(W::kThrustMode);
  if (!running) return 0;
  uint32_t fromFlow =
      (uint32_t{static_cast<uint16_t>(fuelFlow)} * Params().Word(W::kThrustPerFuelFlow)) >> 16;
  // Mode 0 uses just the scaled flow, mode 2 adds the flow twice and other modes add it once. In
  // mode 1, a flow of 1000 with a word of 32768 gives 1000 + 500, or 1499 after a factor of 32767.
  int64_t b = mode == 0 ? 0 : (mode == 2 ? 2 * int64_t{fuelFlow} : fuelFlow);
  return static_cast<int16_t>((int64_t{factor} * (b + fromFlow)) >> 15);
}

void ComputeRawThrust() {
  FlightModelState& fm = gFlightModelState;
  // In mode 0 the running bits are ignored and fuel flow alone decides the thrust. Otherwise bit 1
  // stands for the first engine and bit 2 for the second.
  bool byRunning = Params().Word(W::kThrustMode) != 0;
  int16_t t1 = EngineThrust(fm.FME1ff, gThrottleFactor1, !byRunning || (fm.FMEngines & 1));
  int16_t t2 = TwoEngines()
                   ? EngineThrust(fm.FME2ff, gThrottleFactor2, !byRunning || (fm.FMEngines & 2))
                   : 0;
  fm.FMThrust = static_cast<uint16_t>(t1);
  if (TwoEngines()) fm.FMThrust += static_cast<uint16_t>(t2);
  if (!byRunning) return;
  gEngineThrust1 = t1;
  if (TwoEngines()) gEngineThrust2 = t2;
}

void ReduceAtHighThrottle() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = Params();
  uint16_t limit = p.Word(W::kHighThrottleThrottle);
  uint16_t floor = p.Word(W::kHighThrottleAltitude);
  uint16_t metres = FlightKernel::AltitudeMetres();
  if (static_cast<uint16_t>(fm.FMThrot) < limit || metres < floor) return;
  // The cap keeps d / 7622 below 1, so the reduction stops growing 7621 metres above the floor.
  uint16_t d = std::min<uint16_t>(metres - floor, 7621);
  uint32_t g = (uint32_t{FlightKernel::FractionOf(d, 7622)} * p.Word(W::kHighThrottleGain)) >> 16;
  uint16_t t = FlightKernel::FractionOf(static_cast<uint16_t>(fm.FMThrot - limit),
                                        static_cast<uint16_t>(32768 - limit));
  // Halving turns the 16-bit product into a 15-bit factor. With height, gain and throttle excess
  // all at one half, g is 16384 and k is 4096, so thrust falls by about an eighth.
  uint32_t k = ((t * g) >> 16) >> 1;
  fm.FMThrust = Scale15(fm.FMThrust, kFullFactor - static_cast<int32_t>(k));
}

// The curve has 17 values of 32 bits, two words each, hence the step of 2 * i. Halving at the end
// turns an entry of 65536 into 32768, which is exactly 1 for Scale15.
uint32_t SpeedReductionFactor(uint16_t q) {
  const AircraftParameterBlock& p = Params();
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
  if (p.Word(W::kSpeedReductionMode) != 0) {
    // With two engines the larger flow sets the reference speed for both.
    int16_t f = TwoEngines() ? std::max(fm.FME1ff, fm.FME2ff) : fm.FME1ff;
    auto full =
        static_cast<uint16_t>(p.Word(W::kSpeedReductionFlowReference) + p.Word(W::kIdleFuelFlow));
    // The test before the division also covers a full flow of 0, for which FractionOf alone would
    // return 0 instead of the top of the curve.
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

// Multiplies the flow by 1 plus the curve factor: 16384 turns 1000 into 1500. It changes the flow
// in place, so ComputeThrust calls it after thrust has been taken from the unraised flow, and the
// flow must be set anew before another pass.
void RaiseFuelFlowBySpeed() {
  FlightModelState& fm = gFlightModelState;
  uint16_t q = SpeedFraction(fm.FMIAS, Params().Word(W::kFlowBySpeedReference));
  uint16_t factor = Curve(W::kFlowBySpeedCurve, q);
  fm.FME1ff = static_cast<int16_t>(fm.FME1ff + Scale15(fm.FME1ff, factor));
  if (TwoEngines()) fm.FME2ff = static_cast<int16_t>(fm.FME2ff + Scale15(fm.FME2ff, factor));
}

// ---- Engine models ----

// A 61-word altitude table at the engine model's segment and fraction; the last segment
// holds its end value.
int32_t AltitudeTable(int word, uint32_t fraction, int shift) {
  const uint16_t* t = Params().At(word);
  // Capping both indexes at 60 makes the rise 0 at the end of the table. The fraction must match
  // the shift: full scale with 16, halved with 15.
  int ptr = std::min<int>(gFlightModelState.FMEAdjPtr, 60);
  int next = std::min(ptr + 1, 60);
  int64_t rise = int64_t{t[next]} - t[ptr];
  return static_cast<int32_t>(t[ptr] + ((rise * fraction) >> shift));
}

// Each row holds a curve's start word and its altitude; speed is read from the two curves around
// the current altitude and blended. Altitudes must rise from row to row.
int16_t TurbineSpeed(int16_t throttle) {
  const AircraftParameterBlock& p = Params();
  uint16_t h = FlightKernel::AltitudeMetres();
  uint16_t th = Doubled(throttle);
  // Rows stay inside the block even if no closing row stopped the search.
  constexpr int kLastRow =
      (W::kTurbineIdleThrottle - W::kPowerBandRows) / W::kPowerBandRowWords - 1;
  auto rowWord = [](int row) { return W::kPowerBandRows + row * W::kPowerBandRowWords; };
  // The search stops at the first row whose upper neighbour is not below h. With altitudes 0, 3000
  // and 6000, h = 4000 stops at row 1, and the fraction becomes 21845 >> 1 = 10922.
  int row = 0;
  while (row + 1 < kLastRow && p.Word(rowWord(row + 1) + 2) < h) ++row;
  uint16_t low = p.Word(rowWord(row) + 2);
  uint16_t high = p.Word(rowWord(row + 1) + 2);
  // Above the last row FractionOf saturates, so that row's curve is held rather than extended.
  uint16_t fr =
      FlightKernel::FractionOf(static_cast<uint16_t>(h - low), static_cast<uint16_t>(high - low)) >>
      1;
  int32_t c1 = Curve(p.Long(rowWord(row)), th);
  int32_t c2 = Curve(p.Long(rowWord(row + 1)), th);
  // Because the fraction is halved, the largest product, 65535 * 32767, still fits in 32 bits.
  int32_t n = static_cast<int16_t>(c1 + (((c2 - c1) * fr) >> 15));
  uint16_t idle = p.Word(W::kTurbineIdleThrottle);
  if (static_cast<uint16_t>(throttle) < idle) {
    auto a = static_cast<uint32_t>(
        AltitudeTable(W::kTurbineIdleAdjustment, gFlightModelState.FMEAdjFrac, 16));
    // The adjustment fades out as the throttle rises to idle. At a quarter of idle, below is 49151
    // and about three quarters of it is added; the altitude limit then caps the sum.
    uint32_t below = 0xFFFFu - FlightKernel::FractionOf(static_cast<uint16_t>(throttle), idle);
    n = static_cast<int16_t>(n + ((a * below) >> 16));
    n = std::min(n, AltitudeTable(W::kTurbineSpeedLimit, gFlightModelState.FMEAdjFrac / 2, 15));
  }
  return static_cast<int16_t>(n);
}

EnginePower TurbinePower(int16_t fuelFlow, int16_t throttle) {
  // Without fuel the speed is 0 whatever the throttle. The second value is the fuel flow, where
  // ConstantSpeedPower returns a manifold pressure.
  EnginePower out{fuelFlow == 0 ? int16_t{0} : TurbineSpeed(throttle), fuelFlow};
  auto flow = static_cast<uint16_t>(fuelFlow);
  auto top = static_cast<uint16_t>(gFlightModelState.FMMXFuelFlo);
  // Testing against the top first gives 65535 even when the top is 0.
  gFuelFlowFraction = flow >= top ? 0xFFFF : FlightKernel::FractionOf(flow, top);
  return out;
}

EnginePower FixedPitchPower(int16_t fuelFlow, int16_t throttle) {
  // With no engine running, the airflow alone turns the propeller, at the closed-throttle gain.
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
  uint32_t m1 = Curve(W::kManifoldByAltitudeCurve, a);
  auto m2 = static_cast<int16_t>(Curve(W::kMinimumManifoldCurve, a));
  // A fully closed throttle takes its own factor instead of the start of the curve.
  uint32_t c = th == 0 ? p.Word(W::kIdleManifoldFactor) : Curve(W::kManifoldByThrottleCurve, th);
  // The throttle takes its share of the pressure for this altitude, but never below the minimum
  // curve: 2992 with a factor of 49152 gives 2244.
  auto m = std::max(static_cast<int16_t>((m1 * c) >> 16), m2);
  uint16_t full = p.Word(W::kFullPowerThrottle);
  // From this throttle on the speed is constant; below it, the curve and an airspeed share are
  // added.
  if (static_cast<uint16_t>(throttle) >= full) return {p.Signed(W::kFullPowerSpeed), m};
  uint16_t q = FlightKernel::FractionOf(static_cast<uint16_t>(throttle), full);
  auto n = static_cast<int16_t>(Curve(W::kSpeedByThrottleCurve, q) +
                                WithAirspeed(Curve(W::kSpeedGainCurve, q)));
  return {n, m};
}

}  // namespace

// Order matters: the lapse and reductions act on the raw thrust, the afterburner adds its gain to
// what they leave, and ground idle scales the final sum.
void FlightKernel::ComputeThrust() {
  FlightModelState& fm = gFlightModelState;
  const AircraftParameterBlock& p = Params();
  ComputeThrottleFactors();
  ComputeRawThrust();
  if (p.Word(W::kLapseSwitch) != 0) ApplyLapse(Curve(W::kLapseCurve, AltitudeQuarterMetres()));
  if (p.Word(W::kHighThrottleSwitch) != 0) ReduceAtHighThrottle();
  if (p.Word(W::kSpeedReductionSwitch) != 0) ReduceBySpeed();
  // The gain is a 15-bit fraction added on top, so 16384 raises thrust by half.
  if (p.Word(W::kAfterburnerGain) != 0 && fm.FMAfter)
    fm.FMThrust += Scale15(p.Word(W::kAfterburnerGain), fm.FMThrust);
  if (p.Word(W::kFlowBySpeedSwitch) != 0) RaiseFuelFlowBySpeed();
  if (p.Word(W::kGroundIdleSwitch) != 0 && gGroundIdle)
    fm.FMThrust = Scale15(p.Word(W::kGroundIdleFactor), fm.FMThrust);
}

// Engine 0 uses the main throttle and any other index the second one. The first engine type set in
// the parameters wins; with none set, both results are 0.
EnginePower FlightKernel::ComputeEnginePower(int16_t fuelFlow, int engine) {
  int16_t throttle = engine == 0 ? gFlightModelState.FMThrot : gEngine2Throttle;
  const AircraftParameterBlock& p = Params();
  if (p.Word(W::kTurbine) != 0) return TurbinePower(fuelFlow, throttle);
  if (p.Word(W::kFixedPitchPiston) != 0) return FixedPitchPower(fuelFlow, throttle);
  if (p.Word(W::kConstantSpeedPiston) != 0) return ConstantSpeedPower(throttle);
  return {};
}

// Also refreshes the indicated airspeed, using the factor from ComputeForces. Height is measured
// from the wheels, so it is 0 when the aircraft stands at gear height.
void FlightKernel::UpdateHeightAboveGround() {
  FlightModelState& fm = gFlightModelState;
  fm.FMAltAGL = static_cast<int32_t>(int64_t{fm.FMPosY} - Params().Signed(W::kGearHeight));
  fm.FMIAS = static_cast<int32_t>((int64_t{fm.FMIASFact} * fm.FMTAVel) >> 15);
}

void FlightKernel::GroundClamp() {
  FlightModelState& fm = gFlightModelState;
  constexpr int16_t kStallAngle = 2184;  // 12 degrees
  int16_t gear = Params().Signed(W::kGearHeight);
  // Exact contact counts as on the ground, so a parked aircraft keeps FMOTG set. The subtraction
  // is done in 64 bits so that an extreme position cannot overflow.
  if (int64_t{fm.FMPosY} - gear <= 0) {
    fm.FMPosY = gear;
    fm.FMOTG = 1;
  } else {
    fm.FMOTG = 0;
  }
  // Model 1 leaves the warning untouched; for other models it follows the angle of attack alone,
  // on the ground as well.
  if (Params().ModelCode() != 1) gStallWarning = fm.FMAlpha >= kStallAngle ? 1 : 0;
}
