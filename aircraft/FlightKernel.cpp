/*
 * Provides the flight model's fixed-point angles, table interpolation and altitude arguments, and
 * prepares thrust, speed factors, flaps, bank goal and mass for a step. The routines share
 * gFlightModelState and gAircraftParameters. LoadParameterTable must come before
 * InitFromParameters, which copies the block's values into the state. ComputeForces then runs the
 * step's parts in order, using one altitude argument for both the airspeed factor and the minimum
 * control speed.
 */
#include "aircraft/FlightKernel.h"

#include <algorithm>

#include "aircraft/FlightModelState.h"
#include "app/services/SceneryServices.h"

namespace W = ParameterWord;

// Seventeen values bound sixteen intervals of 2048 metres, since the argument is the altitude
// doubled. 32767 stands for a factor of just under 1.
const int16_t kIasFactorTable[17] = {32767, 29654, 26640, 23887, 21331, 18841, 16187, 13795, 11829,
                                     10027, 8503,  7274,  5898,  4587,  3277,  1966,  1966};
// The first entry, 65536, yields the parameter's own speed: the parameter is halved and the
// product shifted right by 15, so 100 gives 50 * 65536 >> 15 = 100.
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

// A full turn is 65536, so uint16_t arithmetic on angles wraps exactly at one turn.
constexpr uint16_t kQuarterTurn = 16384;
constexpr uint16_t kEighthTurn = 8192;
constexpr uint16_t kHalfTurn = 32768;

// (value << 16) / divisor taken only while it fits in 16 bits.
uint16_t SaturatedQuotient(uint32_t value, uint32_t divisor) {
  // The divisor must not be 0. FractionOf tests for it, and FirstQuadrantAngle passes a word whose
  // top bit is set.
  uint32_t q = value / divisor;
  return q > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(q);
}

// The angle of |y| over |x| in the first quadrant.
uint16_t FirstQuadrantAngle(uint32_t y, uint32_t x) {
  // These exits also guarantee that the shift loop ends: with both values nonzero, a bit reaches
  // the top after at most 31 shifts. Two zeros give angle 0.
  if (y == 0) return 0;
  if (x == 0) return kQuarterTurn;
  if (y == x) return kEighthTurn;
  // Shift both together until the larger high word has its top bit; y counts as the
  // larger when the high words are then equal.
  while ((((y > x ? y : x) >> 16) & 0x8000) == 0) {
    y <<= 1;
    x <<= 1;
  }
  bool yLarger = (y >> 16) >= (x >> 16);
  uint32_t smaller = yLarger ? x : y;
  uint32_t larger = yLarger ? y : x;
  // Dividing by the high word alone gives the ratio with 16 fraction bits. Its top seven bits pick
  // the table interval, so i + 1 never passes 128. For y = 1 and x = 2, r is 32768, i is 64 and
  // the angle is 4836, about 26.6 degrees; swapping y and x gives 16384 - 4836 = 11548.
  uint16_t r = SaturatedQuotient(smaller, larger >> 16);
  uint32_t i = r >> 9;
  uint32_t f = (r & 0x1FF) << 7;
  uint32_t rise = static_cast<uint32_t>(kArctangentTable[i + 1] - kArctangentTable[i]);
  auto a = static_cast<uint16_t>(kArctangentTable[i] + ((rise * f) >> 16));
  return yLarger ? static_cast<uint16_t>(kQuarterTurn - a) : a;
}

// Negating in unsigned arithmetic gives INT32_MIN its true magnitude of 2^31, where a signed
// negation would overflow.
uint32_t Magnitude(int32_t v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A value stepping toward its goal by a signed rate, stopping at the goal.
int16_t StepToward(int16_t value, int16_t goal, int16_t rate) {
  // The sum is formed in int and limited by the goal before narrowing, so 32000 + 1000 cannot wrap
  // to a negative value.
  if (value < goal) return static_cast<int16_t>(std::min<int32_t>(value + rate, goal));
  if (value > goal) return static_cast<int16_t>(std::max<int32_t>(value - rate, goal));
  return value;
}

// The same over unsigned values; a step down below 0 lands on the goal.
uint16_t StepTowardUnsigned(uint16_t value, uint16_t goal, uint16_t rate) {
  if (value < goal) return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{value} + rate, goal));
  if (value > goal) {
    if (value < rate) return goal;
    return static_cast<uint16_t>(std::max<uint32_t>(value - rate, goal));
  }
  return value;
}

// The top four bits select the interval and the lower twelve become a 15-bit fraction. For a =
// 2048 the fraction is one half, giving 65536 + 7164 = 72700; a speed parameter of 200 then yields
// 100 * 72700 >> 15 = 221.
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
  // Drag is stepped as an unsigned word: in a signed comparison values above 32767 would count as
  // negative and move the wrong way.
  fm.FMFlpDrag = static_cast<int16_t>(StepTowardUnsigned(static_cast<uint16_t>(fm.FMFlpDrag),
                                                         static_cast<uint16_t>(fm.FMFlpDragGl),
                                                         p.Word(W::kFlapDragRate)));
}

void AutoLevelBank() {
  constexpr int16_t kSteepBank = 5460;  // 30 degrees
  int16_t bank = gBankGoal;
  if (bank == 0) return;
  // The rate drops by one bit for every two steps of gSimRateShift. Below 30 degrees the goal
  // closes on 0 by r without crossing it; from 30 degrees on it grows by 8 * r, so 6000 with r =
  // 10 becomes 6080.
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
  // Fuel carries eight more fraction bits than the weights. The tanks are added before the shift
  // so that their fractions count together.
  uint32_t fuel = static_cast<uint32_t>(fm.FMFuel1) + static_cast<uint32_t>(fm.FMFuel2) +
                  static_cast<uint32_t>(fm.FMFuel3);
  uint32_t weight = static_cast<uint32_t>(gAircraftParameters.Long(W::kEmptyWeight)) +
                    static_cast<uint32_t>(fm.FMPLoad) + (fuel >> 8);
  fm.FMWeight = static_cast<int32_t>(weight);
  fm.FMMass = static_cast<int32_t>((int64_t{fm.FMWeight} * 3344) >> 15);
}

}  // namespace

// Mirrors the first-quadrant angle by the signs of x and y. With a = 4836, y = 1 and x = -2 give
// 32768 - 4836 = 27932, and y = -1 and x = 2 wrap to 60700. The optional output receives the
// unmirrored angle.
uint16_t FixedAtan2(int32_t y, int32_t x, uint16_t* firstQuadrant) {
  uint16_t a = FirstQuadrantAngle(Magnitude(y), Magnitude(x));
  if (firstQuadrant) *firstQuadrant = a;
  if (x < 0) return static_cast<uint16_t>(y < 0 ? kHalfTurn + a : kHalfTurn - a);
  return static_cast<uint16_t>(y < 0 ? 0u - a : a);
}

uint16_t HeadingOfMotion(int32_t deltaX, int32_t deltaZ) {
  // The position update moves x by the heading's sine and z by its cosine: the heading is
  // the angle from +z toward +x.
  return FixedAtan2(deltaX, deltaZ);
}

// Replaces the whole block, but the values already copied into the state stay until
// InitFromParameters runs.
void FlightKernel::LoadParameterTable(int tableIndex) {
  gAircraftParameters = BuiltInParameterTable(tableIndex);
}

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
  if (model >= 4) fm.FMGear = 1;
  if (model == 1 || model == 4) fm.FMSpoil = 0;
  // Must precede the clamp below, which uses it as the upper bound. A low byte that reads as
  // negative is raised to 0 there, because std::clamp needs ordered bounds.
  fm.FMFlpMax = static_cast<int8_t>(p.Word(W::kMaxFlapNotch) & 0xFF);
  // A negative notch, which only a bad flight file can hold, is flaps up.
  fm.FMFlaps = std::clamp<int8_t>(fm.FMFlaps, 0, std::max<int8_t>(fm.FMFlpMax, 0));
  fm.FMElvTrimFac = p.Signed(W::kElevatorTrimFactor);
  // The fuel flow at full throttle. A parameter of 2000 gives 999 after the shift; with an idle
  // flow of 100 the maximum becomes 999 + 100 + 1 = 1100.
  uint32_t flow = (32767u * p.Word(W::kFuelFlowPerThrottle)) >> 16;
  fm.FMMXFuelFlo = Wrap16(flow + p.Word(W::kIdleFuelFlow) + 1);
}

// The table needs 17 readable values, as x = 65535 still reads entry 16. The difference is taken
// as signed, so falling curves work: from 100 to 60 at x = 2048 gives 80. Neighbours must
// therefore differ by no more than a signed 16-bit value holds.
uint16_t FlightKernel::Interpolate16(const uint16_t* table, uint16_t x) {
  uint32_t i = x >> 12;
  int32_t f = (x & 0xFFF) << 3;
  int32_t d = static_cast<int16_t>(static_cast<uint16_t>(table[i + 1] - table[i]));
  return static_cast<uint16_t>(table[i] + static_cast<uint16_t>((f * d) >> 15));
}

// The same method over 64 intervals, so the table needs 65 values.
uint16_t FlightKernel::Interpolate64(const uint16_t* table, uint16_t x) {
  uint32_t i = x >> 10;
  int32_t f = (x & 0x3FF) << 5;
  int32_t d = static_cast<int16_t>(static_cast<uint16_t>(table[i + 1] - table[i]));
  return static_cast<uint16_t>(table[i] + static_cast<uint16_t>((f * d) >> 15));
}

// The result has 16 fraction bits: 1 of 4 gives 16384, a >= b gives 65535, and a zero b gives 0.
uint16_t FlightKernel::FractionOf(uint16_t a, uint16_t b) {
  if (b == 0) return 0;
  return SaturatedQuotient(uint32_t{a} << 16, b);
}

uint16_t FlightKernel::AltitudeMetres() {
  int64_t m = (int64_t{gFlightModelState.FMPosY} >> 8) + (svc::Scenery().GetTerrainOffset() >> 8);
  return static_cast<uint16_t>(std::clamp<int64_t>(m, 0, 0xFFFF));
}

// Finer than AltitudeMetres, but it reaches its cap of 65535 near 16384 metres.
uint16_t FlightKernel::AltitudeQuarterMetres() {
  int64_t q = (int64_t{gFlightModelState.FMPosY} + svc::Scenery().GetTerrainOffset()) >> 6;
  return static_cast<uint16_t>(std::clamp<int64_t>(q, 0, 0xFFFF));
}

// The clamp to 32767 comes before the doubling, so the argument tops out at 65534 instead of
// wrapping to low altitude.
uint16_t FlightKernel::IndicatedSpeedArgument() {
  int64_t m = (int64_t{gFlightModelState.FMPosY} >> 8) + (svc::Scenery().GetTerrainOffset() >> 8) +
              gFlightModelState.FMAltTmpAdj;
  return static_cast<uint16_t>(std::clamp<int64_t>(m, 0, 32767) * 2);
}

void FlightKernel::ComputeForces() {
  FlightModelState& fm = gFlightModelState;
  // Thrust is computed before this step's airspeed factor is refreshed. FMIAS itself is not
  // updated here; UpdateHeightAboveGround derives it from FMIASFact.
  ComputeThrust();
  uint16_t a = IndicatedSpeedArgument();
  fm.FMIASFact =
      static_cast<int16_t>(Interpolate16(reinterpret_cast<const uint16_t*>(kIasFactorTable), a));
  ComputeMinimumControlSpeed(a);
  MoveFlaps();
  AutoLevelBank();
  ComputeWeightAndMass();
}
