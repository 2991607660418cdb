/*
 * Works out lift, drag, air temperatures and the altitude correction of the thrust from
 * gFlightModelState, and writes the results back there and to the globals below. AeroForces runs
 * the chain: lift coefficient, density and dynamic pressure, lift, then drag, and the density
 * corrections last. The order matters, since each stage reads globals left by the one before. Lift
 * and drag are computed in pounds and feet and divided by 2.2 for the state. Temperatures is a
 * separate entry that shares the height and jet air data helpers.
 */
#include "aircraft/flightmodel/AeroForces.h"

#include <algorithm>
#include <cmath>

#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/Attitude.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WeatherServices.h"

const int32_t kAlphaDragTable[65] = {
    620,  620,  600,  580,  560,  540,  520,  500,  480,  460,  440,  420,  400,
    380,  370,  360,  340,  320,  300,  280,  260,  240,  220,  200,  180,  160,
    135,  110,  70,   0,    -10,  -20,  -18,  12,   50,   75,   120,  180,  230,
    310,  400,  500,  600,  700,  800,  900,  1000, 1100, 1200, 1300, 1400, 1500,
    1600, 1700, 1800, 1900, 2000, 2100, 2200, 1500, 1600, 1700, 1800, 1900, 2200};
const int32_t kRamRiseTable[17] = {0,    256,   563,   1280,  2150,  3328,  4659,  6221, 8013,
                                   9984, 11981, 13952, 16256, 18432, 20608, 23040, 25216};

double gAirDensity = 0, gDynamicPressure = 0, gLiftCoefficient = 0, gLiftCoefficientWork = 0;
double gAlphaDegrees = 0, gIncidence = 0, gParasiteDrag = 0, gInducedDrag = 0, gSpeedDrag = 0;
int32_t gCowlFlapDragApplied = 0, gSpeedBrakeDrag = 0;

namespace {

constexpr double kSeaLevelDensity = 0.002377;
constexpr double kFixed = 32768.0;
// 65536 / 360: angles are 16-bit fractions of a full circle.
constexpr double kDegreesPerAngle = 182.04;
constexpr int kAlphaDragMiddle = 32;

const AeroConstants kConstants[5] = {
    {0.8, 0.65, 174.0, 33.5, 120.0, 40.0, 400 * 0.8, 0.01},
    {0.6, 0.85, 181.0, 36.0, 225.0, 50.0, 1100 * 0.6, 0.05},
    {0.32, 0.62, 198.0, 37.833, 245.0, 60.0, 2300 * 0.32, 0.05},
    {0.85, 0.8, 303.0, 54.6, 300.0, 70.0, 2380 * 0.85, 0.05},
    {0.11, 0.99, 266.0, 46.38, 260.0, 70.0, 1980 * 0.11, 0.005},
};

FlightModelState& Fm() { return gFlightModelState; }
int32_t Trunc(double v) { return static_cast<int32_t>(v); }
// Keeps the low 16 bits as a signed number, so it wraps instead of saturating: 40000 becomes
// -25536.
int32_t Thrust16(double v) { return static_cast<int16_t>(static_cast<uint16_t>(Trunc(v))); }
int Type() { return FlightModel::AircraftType(); }

// The density ratio's base; beyond about 142,000 feet the formula's base turns negative,
// and the air there is taken as none.
double Theta(double feet) { return std::max(1 - 7.03e-6 * feet, 0.0); }

double HeightFeet() {
  return (static_cast<double>(Fm().FMPosY) + svc::Scenery().GetTerrainOffset()) / 256 * 3.2808;
}

double LowSpeedDrag(const AeroConstants& c, double v) {
  double x = c.lowSpeedDrag;
  // Grows by up to a tenth as the speed falls to zero: for type 0, 320 at the stall speed of 40
  // becomes 352 at rest.
  if (v < c.stallSpeed) return x * (1 + 0.1 * (c.stallSpeed - v) / c.stallSpeed);
  if (v == c.stallSpeed) return x;
  // Must come before the power below, where a negative base with exponent 1.5 would give no
  // number.
  if (v > c.topSpeed) return 0;
  double f = (v - c.stallSpeed) / (c.topSpeed - c.stallSpeed);
  // Amounts to x * (1 - f)^2.5, which meets x at the stall speed and 0 at the top speed. Type 0 at
  // 80 has f = 0.5 and gets about 57 of its 320.
  return x * (1 - f) * std::pow((1 - f) * 100, 1.5) * 0.1 / 100;
}

double AngleDrag(const AeroConstants& c) {
  const FlightModelState& fm = Fm();
  double degrees =
      (-static_cast<int16_t>(fm.FMPitch) - fm.FMAllowWA + gAircraftParameters.Signed(188)) /
      kDegreesPerAngle;
  // The clamp keeps the index within the table's 65 entries. Ten degrees reads entry 42, which is
  // 600, and for type 0 gives 600 * 2.2 * 0.01 = 13 after truncation.
  int n = std::clamp(Trunc(degrees), -kAlphaDragMiddle, kAlphaDragMiddle);
  double d = Trunc(kAlphaDragTable[n + kAlphaDragMiddle] * 2.2 * c.alphaGain);
  double rudderGain = (Type() == 0 || Type() == 5 || Type() == 1) ? 10 : 0.5;
  // Reads gParasiteDrag, so the caller must have set it for this step. A rudder value of 16384
  // either way adds the whole gain: ten times the parasite drag for types 0, 1 and 5, half of it
  // for the others.
  d += std::abs(gParasiteDrag * rudderGain * fm.FMCRud / 16384);
  return d;
}

int32_t StepToward(int32_t value, int32_t goal, int32_t rate) {
  // The min, and the max below, stop at the goal: from 490 toward 500 at a rate of 25 the result
  // is 500.
  if (value < goal) return std::min(value + rate, goal);
  return std::max(value - rate, goal);
}

void CowlFlapsAndSpeedBrake(double q) {
  FlightModelState& fm = Fm();
  svc::EngineInputs panel = svc::Cockpit().GetEngineInputs();
  if (Type() == 1 || Type() == 2) {
    // The drag moves a step at a time toward its goal. Stepping by the knob alone would drive
    // it away for ever when the knob is set without a new goal, as the panel mouse sets it.
    gCowlFlapDragApplied = StepToward(gCowlFlapDragApplied, panel.cowlFlapDrag, 1);
    fm.FMDrag += Trunc(gCowlFlapDragApplied * q * 0.15);
  } else if (Type() == 4) {
    // Going fully out or in takes 500 / 25 = 20 calls, as the global keeps the position between
    // calls.
    gSpeedBrakeDrag = StepToward(gSpeedBrakeDrag, panel.speedBrakeOut ? 500 : 0, 25);
    fm.FMDrag += Trunc(gSpeedBrakeDrag * q * 0.05);
  }
}

void DensityCorrections(double feet) {
  FlightModelState& fm = Fm();
  double ratio = gAirDensity / kSeaLevelDensity;
  double m = 1;
  if (Type() == 0 || Type() == 5) {
    gLiftWork = Trunc(gLiftWork * ratio);
    // Thrust stays whole until the density ratio drops below 1 / 1.28, at about 8,200 feet, and
    // then falls in proportion to it.
    m = std::min(ratio * 1.28, 1.0);
  } else if (Type() == 2) {
    // The gain begins once the ratio is under 0.795 and stops at 1.025; zero density takes that
    // same limit rather than dividing by it.
    m = gAirDensity > 0 ? std::clamp(kSeaLevelDensity / gAirDensity * 0.795, 1.0, 1.025) : 1.025;
  }
  if (Type() == 0 || Type() == 5 || Type() == 2) fm.FMAdjThrust = Thrust16(fm.FMAdjThrust * m);
  // The factor is 1 at 41000 feet, so there is no jump; at 82000 feet half the thrust is left.
  if (feet > 41000) fm.FMAdjThrust = Thrust16(fm.FMAdjThrust * 41000 / feet);
}

}  // namespace

const AeroConstants& AeroConstantsOf(int type) {
  // Type 5 has to be tested before the clamp, which would otherwise turn it into row 4.
  return kConstants[type == 5 ? 0 : std::clamp(type, 0, 4)];
}

double FlightModel::AirDensity(double feet) {
  return std::pow(Theta(feet), 4.14) * kSeaLevelDensity;
}

FlightModel::AirData FlightModel::JetAirData(double speed, double feet) {
  double theta = Theta(feet);
  // Degrees Rankine, held at 390 from 35000 feet, where the formula has come down to about 391.
  double t = feet >= 35000 ? 390.0 : 519 * theta;
  double rho = std::pow(theta, 4.14) * kSeaLevelDensity;
  double sound = std::sqrt(2402.82 * t);
  return {sound > 0 ? speed / sound : 0, 0.5 * rho * speed * speed};
}

int32_t FlightModel::Interpolate32(uint16_t x, const int32_t* table) {
  // The top four bits pick one of 16 segments and the low twelve the place within it, so the table
  // needs 17 entries. With kRamRiseTable, 6144 lies halfway between 256 and 563 and gives 409.
  int i = x >> 12;
  int64_t f = (x & 0xFFF) << 3;
  return static_cast<int32_t>(table[i] + ((int64_t{table[i + 1]} - table[i]) * f >> 15));
}

void FlightModel::Temperatures() {
  FlightModelState& fm = Fm();
  // Temperatures are in 1/256 degree and fall 1.98 degrees per 1,000 feet: 10,000 feet gives 5069,
  // or 19.8 degrees.
  int32_t lapse = Trunc(fm.FMPosY / 256.0 * 3.2808 * 0.00198 * 256 + 0.5);
  fm.FMTat = static_cast<int16_t>(svc::Weather().GetSurfaceTemperature() - lapse);
  fm.FMITat = fm.FMTat;
  // For other models FMITat stays equal to FMTat and FMMach is not touched.
  if (gAircraftParameters.ModelCode() != 1) return;
  double v = std::sqrt(static_cast<double>(fm.FMVSquared)) * 3.2808;
  AirData air = JetAirData(v, HeightFeet());
  fm.FMMach = static_cast<uint16_t>(Trunc(air.mach * 100 + 0.5));
  // Scales Mach 0 to 1.6 onto the 16-bit range, a tenth of Mach per segment; FMMach must stay
  // below 160 to fit. Mach 0.80 gives 32768, entry 8, a rise of 8013 / 256 = 31 degrees.
  auto x = static_cast<uint16_t>((uint32_t{fm.FMMach} * 65536) / 160);
  fm.FMITat = static_cast<int16_t>(fm.FMTat + Interpolate32(x, kRamRiseTable));
}

// Walks outward from the zero row without interpolating, so an angle between two rows takes the
// one farther from zero. The table's angles must rise with the index.
const AirfoilRow& FlightModel::AirfoilRowFor(const AirfoilTable& table, double alphaDegrees) {
  int row = kAirfoilZeroRow;
  if (alphaDegrees >= 0) {
    while (row < kAirfoilRows - 1 && table[row].alpha < alphaDegrees) ++row;
  } else {
    row = kAirfoilZeroRow - 1;
    while (row > 0 && table[row].alpha > alphaDegrees) --row;
  }
  // Beyond either end the end row holds: no lift edge-on.
  return table[row];
}

void FlightModel::LiftCoefficient() {
  const FlightModelState& fm = Fm();
  const AeroConstants& c = AeroConstantsOf(Type());
  double v = fm.FMTAVel / kFixed;
  double w188 = gAircraftParameters.Signed(188);
  double fade = c.topSpeed / 1.25;
  if (v < c.stallSpeed)
    gIncidence = w188;
  else if (v > fade)
    gIncidence = 0;
  else
    gIncidence = w188 - w188 * (v - c.stallSpeed) / (fade - c.stallSpeed);
  gIncidence = std::max(gIncidence, 0.0);
  int32_t alpha = static_cast<int16_t>(Trunc(gIncidence)) - static_cast<int16_t>(fm.FMPitch) +
                  fm.FMAllowWA + fm.FMFAlpha;
  gAlphaGoal = static_cast<int16_t>(alpha);
  gAlphaDegrees = alpha / kDegreesPerAngle;
  const AirfoilRow& row =
      AirfoilRowFor(Type() == 4 ? kAirfoilTableB : kAirfoilTableA, gAlphaDegrees);
  gLiftCoefficient = gLiftCoefficientWork = row.lift;
  // Weakens the working coefficient only, by an eighth at -8 degrees; gLiftCoefficient, and with
  // it FMLift, keeps the row's value.
  if (fm.FMAllowWA > 0 && gAlphaDegrees < 0)
    gLiftCoefficientWork += row.lift * gAlphaDegrees / 16 * 0.25;
}

void FlightModel::AeroForces() {
  FlightModelState& fm = Fm();
  LiftCoefficient();
  double vf = std::sqrt(static_cast<double>(fm.FMVSquared)) * 3.2808;
  double feet = HeightFeet();
  gAirDensity = AirDensity(Trunc(feet));
  double vi = Trunc(vf);
  double q = gDynamicPressure = 0.5 * gAirDensity * vi * vi;
  const AeroConstants& c = AeroConstantsOf(Type());
  fm.FMLift = Trunc(q * c.wingArea * gLiftCoefficient / 2.2) + Trunc(fm.FMFlpLift * q);
  gLiftWork = Trunc(q * c.wingArea * gLiftCoefficientWork / 2.2) + Trunc(fm.FMFlpLift * q);
  int32_t limit = Trunc(3.5 * fm.FMWeight);
  // The limit is 3.5 times the weight either way. It comes before the induced drag, which uses the
  // limited lift; gLiftWork is not limited.
  fm.FMLift = std::clamp(fm.FMLift, -limit, limit);
  // Keeps a zero q out of the division below. q is also zero in motion where the density has run
  // out, above about 142,000 feet.
  if (fm.FMVSquared == 0 || q == 0) {
    gInducedDrag = gParasiteDrag = 0;
  } else {
    double lift = 2.2 * fm.FMLift;
    // Lift squared over q times area, divided by pi times the aspect ratio; 0.3183 is 1 / pi, and
    // type 0 has a ratio of 33.5 * 33.5 / 174 = 6.4.
    gInducedDrag = (0.3183 / (c.span * c.span / c.wingArea)) * (lift * lift / (q * c.wingArea));
    gParasiteDrag = q * c.wingArea * 0.0522 * c.efficiency;
  }
  double d = gParasiteDrag;
  if (!fm.FMOTG) {
    d += AngleDrag(c);
    gSpeedDrag = Trunc(LowSpeedDrag(c, fm.FMTAVel / kFixed) * gAirDensity / kSeaLevelDensity);
  } else {
    gSpeedDrag = 0;
  }
  // On the ground the total is parasite plus induced drag. In the air gSpeedDrag takes the place
  // of the induced part and d also holds the angle drag.
  fm.FMDrag = Trunc(((fm.FMOTG ? gInducedDrag : gSpeedDrag) + d) / 2.2);
  if (!fm.FMOTG) {
    // Added after the division by 2.2, so word 36 is already in the state's unit; unlike the flap
    // drag it does not depend on speed.
    if (fm.FMGear) fm.FMDrag += gAircraftParameters.Signed(36);
    fm.FMDrag += Trunc(fm.FMFlpDrag * q * 0.1);
  }
  CowlFlapsAndSpeedBrake(q);
  fm.FMLWt = fm.FMWeight;
  // Has to follow the lift, as it scales the gLiftWork set above and reads this step's
  // gAirDensity.
  DensityCorrections(feet);
}
