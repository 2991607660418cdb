// The fast step, the force step and the turbulence gusts.
#include "aircraft/flightmodel/FlightModelStep.h"

#include <algorithm>
#include <cmath>

#include "aircraft/Autopilot.h"
#include "aircraft/flightmodel/AeroForces.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/Attitude.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/GroundContact.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ShellServices.h"
#include "app/services/WeatherServices.h"
#include "platform/kernel/System.h"

// The heading steered by one-sided braking, carried from step to step.
uint16_t gBrakeSteerHeading = 0;
int32_t gVerticalSpeedWindow = 128;
int32_t gForceUpdateCount = 0;
// The last running speeds of the left and right engines, spun down by EngineYawValue after a stop.
double gEngineLag1 = 0, gEngineLag2 = 0;
int32_t gTurbulenceLevel = 0, gTurbulenceDuration = 0;
float gTurbulenceGain = 0;
Gust gGusts[4];
float gGustShakeVertical = 0, gGustShakeRoll = 0;
float gBrakePitchTarget = 0;

namespace {

constexpr int kMaxVerticalSpeedWindow = 128;
// A ring of past FMVVel values; the first gVerticalSpeedWindow slots are in use.
int32_t gVerticalSpeedHistory[kMaxVerticalSpeedWindow];
int32_t gVerticalSpeedIndex = 0;
double gVerticalSpeedSum = 0;
int gAircraftType = 0;

constexpr double kDegreesPerAngle = 182.04;
constexpr double kFixed = 32768.0;
const float kTurbulenceStrength[5] = {0.0f, 8.669866561889648f, 17.339733123779297f,
                                      34.679466247558594f, 69.35893249511719f};

FlightModelState& Fm() { return gFlightModelState; }
// Keeps the low 16 bits as a signed value: 70000 becomes 4464.
int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
bool IsFixedPitchSingle(int type) { return type == 0 || type == 5; }

// A brake press fades by one per step unless the parking or hold brake keeps it. Whichever wheel
// runs out also clears the pitch target of braking.
void CountDownBrake(int8_t& brake) {
  if (brake == 0 || gParkingBrake || gHoldBrake) return;
  if (--brake == 0) gBrakePitchTarget = 0;
}

void ZeroOnGround() {
  FlightModelState& fm = Fm();
  // At half the stall speed and above the pitch is left alone, so it survives the fast part of a
  // ground roll.
  if (fm.FMIAS / kFixed < AeroConstantsOf(gAircraftType).stallSpeed / 2) fm.FMPitch = 0;
  fm.FMBank = 0;
  fm.FMRVel = 0;
  // What follows is cleared only at a standstill, so Step has to compute FMTAVel before calling
  // this.
  if (fm.FMTAVel != 0) return;
  fm.FMDeltaX = fm.FMDeltaY = fm.FMDeltaZ = 0;
  fm.FMYVel = 0;
  fm.FMNegHF = fm.FMHF = fm.FMSF = 0;
}

// A stopped propeller keeps turning in the airflow while it has speed.
void WindmillPropellers() {
  const FlightModelState& fm = Fm();
  svc::CockpitService& panel = svc::Cockpit();
  if (gAircraftType != 4 && !(fm.FMEngines & 1)) {
    int32_t speed = IsFixedPitchSingle(gAircraftType) ? fm.FME1n1 : gPropSpeed1;
    if (speed == 0)
      panel.SetEngineAnimation(0);
    else
      panel.StartEngineAnimation(0);
  }
  if ((gAircraftType == 2 || gAircraftType == 3) && !(fm.FMEngines & 2)) {
    if (gPropSpeed2 < 0)
      panel.SetEngineAnimation(1);
    else
      panel.StartEngineAnimation(1);
  }
}

// Scales a 32768-based velocity by the step's FMTimeB into position units of 1/256 metre. With
// FMTimeB 10, a delta of 65536 gives 20.58, stored as 21.
int32_t MoveBy(int32_t delta) {
  return static_cast<int32_t>(Fm().FMTimeB * 1.029 * delta / kFixed + 0.5);
}

void MovePosition() {
  FlightModelState& fm = Fm();
  fm.FMPosX += MoveBy(fm.FMDeltaX);
  fm.FMPosY += MoveBy(fm.FMDeltaY);
  fm.FMPosZ += MoveBy(fm.FMDeltaZ);
}

// Engine yaw of a twin: a running engine's value and the kept value a stopped one spins
// down from.
struct EngineYawRow {
  // The decays are taken off the kept speed once per step; the gains scale the yaw toward either
  // side.
  double leftDecay, rightDecay, divisor, leftGain, rightGain;
};

// A running engine gives its value and keeps its speed; a stopped one spins its kept
// speed down and gives what is left of it.
double EngineYawValue(bool running, double value, double speed, double decay, double divisor,
                      double& kept) {
  if (running) {
    kept = speed;
    return value;
  }
  // With a decay of 250, a kept speed of 1000 is gone after four steps.
  if (kept > 0) kept -= decay;
  return kept / divisor;
}

void EngineYaw() {
  // Cleared before the early return, so that no yaw is left from an earlier step when it does not
  // apply.
  gThrustYaw = 0;
  const FlightModelState& fm = Fm();
  if (fm.FMAutoC || gAircraftType < 2 || gAircraftType > 4) return;
  static const EngineYawRow kRows[3] = {
      {250, 250, 3000, 160, 128}, {100, 250, 1000, 96, 80}, {100, 250, 1000, 80, 80}};
  const EngineYawRow& row = kRows[gAircraftType - 2];
  // The piston twin yaws by its pressure ratios, the turbines by their speeds.
  bool piston = gAircraftType == 2;
  double valueL = (piston ? fm.FME1epr : fm.FME1n1) / row.divisor;
  double valueR = (piston ? fm.FME2epr : fm.FME2n1) / row.divisor;
  double aL =
      EngineYawValue(fm.FMEngines & 1, valueL, fm.FME1n1, row.leftDecay, row.divisor, gEngineLag1);
  double aR =
      EngineYawValue(fm.FMEngines & 2, valueR, fm.FME2n1, row.rightDecay, row.divisor, gEngineLag2);
  // A stronger left engine gives a positive yaw, a stronger right one a negative yaw, and equal
  // values leave 0. For type 3, a left speed of 8000 against a fully stopped right engine gives 8
  // x 96 x 4 = 3072.
  if (aL > aR) gThrustYaw = Wrap16(static_cast<int64_t>((aL - aR) * row.leftGain * 4));
  if (aR > aL) gThrustYaw = Wrap16(static_cast<int64_t>(-(aR - aL) * row.rightGain * 4));
}

void ReverseThrust() {
  FlightModelState& fm = Fm();
  if (gAircraftType != 3) return;
  // Reverse put away leaves no reverse thrust behind.
  if (!svc::Cockpit().GetEngineInputs().reverseThrust1) {
    gReverseThrustRef = 0;
    return;
  }
  // With positive thrust this exceeds FMThrust once the throttle passes a fifth of its range. The
  // drag term then applies only while moving backward: at FMHVel -65536 the speed is -2, and 2000
  // times the drag is subtracted from it.
  gReverseThrustRef = static_cast<int32_t>(fm.FMThrust * (fm.FMThrot / kFixed) * 5.0);
  if (gReverseThrustRef > fm.FMThrust && fm.FMHVel < 0)
    fm.FMDrag += static_cast<int32_t>(fm.FMDrag * ((fm.FMHVel / kFixed) / 0.001));
}

// Heading change per step for one brake; v must be above 0. From 30 down to 6 the turn mostly
// depends on 30 / v, with a larger divisor in each slower band, and at 6 or less it shrinks with v
// to nothing. At v 15 and brake 8, 2 x 1448 / 96 gives 30 units, about a sixth of a degree.
int32_t BrakeTurn(double v, int brake) {
  double d = 181.0 * brake;
  if (v > 30) return static_cast<int32_t>(d / 64);
  if (v > 18) return static_cast<int32_t>((30 / v) * d / 64);
  if (v > 12) return static_cast<int32_t>((30 / v) * d / 96);
  if (v > 6) return static_cast<int32_t>((30 / v) * d / 128);
  return static_cast<int32_t>((v / 0.5) * d / 128);
}

float Random01() { return static_cast<float>(plat::Random()) / 32767.0f; }

// The length of a gust phase in steps: a full draw of 32767 with duration 2 gives 36.
int16_t GustCountdown() {
  return static_cast<int16_t>(static_cast<int64_t>(plat::Random()) * gTurbulenceDuration * 18 /
                              32767);
}

// The sums grow by a fixed amount per step, so the push builds up during a phase. One roll value
// goes into both bank and heading.
void AdvanceGust(Gust& gust) {
  FlightModelState& fm = Fm();
  gGustShakeVertical += gust.strength * gust.b;
  gGustShakeRoll += gust.strength * gust.c;
  gust.height += (1 - gust.a) * gust.strength;
  gust.roll += gust.strength * gust.b;
  gust.pitch += gust.strength * gust.c;
  fm.FMDeltaY += static_cast<int32_t>(gust.height / 2);
  int16_t roll = Wrap16(static_cast<int64_t>(gust.roll / 2));
  fm.FMBank = static_cast<uint16_t>(fm.FMBank + roll);
  fm.FMHead = static_cast<uint16_t>(fm.FMHead + roll);
  fm.FMPitch = static_cast<uint16_t>(fm.FMPitch + Wrap16(static_cast<int64_t>(gust.pitch / 2)));
  // A phase lasts one step more than its countdown: 3 gives four steps. State 1 is followed by one
  // reversed phase, state 2 by the end of the gust.
  if (--gust.countdown >= 0) return;
  if (gust.state == 1)
    FlightModel::ReverseGust(gust);
  else
    FlightModel::StopGust(gust);
}

}  // namespace

// The parameter table is loaded before InitFromParameters, which reads it. Types 0 and 5 share
// table 0 but keep their own type number. The averaging window is 128 steps for those two and 8
// for the others.
void FlightModel::LoadAircraft(int type) {
  gAircraftType = std::clamp(type, 0, 5);
  static const int kTableOfType[6] = {0, 1, 2, 3, 4, 0};
  FlightKernel::LoadParameterTable(kTableOfType[gAircraftType]);
  FlightKernel::InitFromParameters();
  ResetVerticalSpeed(IsFixedPitchSingle(gAircraftType) ? 128 : 8);
  gTurbulenceGain = 1.0f;
}

int FlightModel::AircraftType() { return gAircraftType; }

// The result is in units of 1.2890625 feet: 1000 metres gives about 2545. SelectTurbulence
// multiplies the factor back in.
double FlightModel::AircraftAltitude() {
  return (static_cast<double>(Fm().FMPosY) + svc::Scenery().GetTerrainOffset()) / 256.0 * 3.2808 /
         1.2890625;
}

void FlightModel::Step() {
  FlightModelState& fm = Fm();
  if (gFlightStepHold != 0) return;
  // While slewing, no forces, wind or ground contact apply; the engines still run.
  if (SlewControl::IsActive()) {
    SlewControl::Update();
    EngineStep();
    gWorld.UpdateTerrainArea(0);
    return;
  }
  CountDownBrake(fm.FMLBrake);
  CountDownBrake(fm.FMRBrake);
  // Restored after Forces, so heading changes made in there, the gusts' among them, are dropped.
  // The turn functions below then work from the heading the step began with.
  uint16_t heading = fm.FMHead;
  Forces();
  double v = fm.FMVVel / kFixed, h = fm.FMHVel / kFixed;
  // Made of vertical and forward speed, without FMSVel; the ground and turn functions below divide
  // or scale by it.
  fm.FMTAVel = static_cast<int32_t>(std::sqrt(v * v + h * h) * kFixed);
  if (fm.FMOTG) ZeroOnGround();
  fm.FMHead = heading;
  if (!(fm.FMAutoC && !fm.FMOTG)) CoordinatedTurn();
  if (fm.FMOTG) BrakeSteering();
  BankTurn();
  AverageVerticalSpeed();
  FlightKernel::UpdateHeightAboveGround();
  if (!fm.FMOTG) {
    // The wind is added after the forces have set the motion and before the move, and only in the
    // air.
    fm.FMDeltaX += gWindDriftX;
    fm.FMDeltaZ += gWindDriftZ;
    WindmillPropellers();
  }
  // Freezing stops just the move; speeds, attitude and engines go on updating.
  if (!gWorld.IsFrozen()) MovePosition();
  // The clamp and the contact test come after the move, so they see the new height.
  FlightKernel::GroundClamp();
  GroundContact();
  gWorld.UpdateTerrainArea(0);
}

void FlightModel::Forces() {
  FlightModelState& fm = Fm();
  Temperatures();
  // A base of 3 reloads the counter with 4, so the slower force update runs on every fourth step;
  // a base of 0 runs it on each step.
  if (--fm.FMDoCtrlCnt <= 0) {
    fm.FMDoCtrlCnt = static_cast<int8_t>(fm.FMDoCtrlBase + 1);
    ForceUpdate();
  }
  AutopilotControl::Step();
  AeroForces();
  EngineYaw();
  ReverseThrust();
  Attitude();
  Turbulence();
}

void FlightModel::ForceUpdate() {
  FlightModelState& fm = Fm();
  gSimRateShift = static_cast<uint8_t>(std::clamp(gWorld.GetSimRateExponent(), 0, 4));
  if (++gForceUpdateCount % 4 == 0) fm.FMCNAdj = 32767;
  if (fm.FMAutoC && !fm.FMOTG) {
    fm.FMSlpSkdPos = 0;
  } else {
    // In the air with auto-coordination the ball stays centred; otherwise it shows an eighth of
    // aileron less rudder.
    fm.FMSlpSkdPos = static_cast<int16_t>((fm.FMAil - fm.FMRud) >> 3);
    if (!fm.FMOTG && (IsFixedPitchSingle(gAircraftType) || gAircraftType == 1))
      fm.FMSlpSkdPos = Wrap16(fm.FMSlpSkdPos - 4 * gRudderTrimYaw);
  }
  int32_t d = fm.FMTat - 3840;
  // The integer division counts whole steps of 1792 above 3840, each worth 304.8 metres, or 1000
  // feet. FMTat 7424 gives two steps, stored as 609.
  fm.FMAltTmpAdj = d < 0 ? int16_t{0} : static_cast<int16_t>((d / 1792) * 304.8);
  EngineStep();
  FlightKernel::ComputeForces();
}

// History and sum are cleared together, because AverageVerticalSpeed subtracts the old slot from
// the sum.
void FlightModel::ResetVerticalSpeed(int window) {
  gVerticalSpeedWindow = std::clamp(window, 1, kMaxVerticalSpeedWindow);
  std::fill(std::begin(gVerticalSpeedHistory), std::end(gVerticalSpeedHistory), 0);
  gVerticalSpeedIndex = 0;
  gVerticalSpeedSum = 0;
  gAverageVerticalSpeed = 0;
}

void FlightModel::AverageVerticalSpeed() {
  int32_t& slot = gVerticalSpeedHistory[gVerticalSpeedIndex];
  // The oldest sample leaves the sum as the newest enters, so no loop is needed; whole numbers in
  // a double keep it exact. After a reset the empty slots count as 0: with window 8, a steady 800
  // reads 100 after one step.
  gVerticalSpeedSum += static_cast<double>(Fm().FMVVel) - slot;
  slot = Fm().FMVVel;
  gVerticalSpeedIndex = (gVerticalSpeedIndex + 1) % gVerticalSpeedWindow;
  gAverageVerticalSpeed = gVerticalSpeedSum / gVerticalSpeedWindow;
}

void FlightModel::CoordinatedTurn() {
  FlightModelState& fm = Fm();
  double v = fm.FMTAVel / kFixed;
  if (v <= 0) return;
  // Below 10 the step fades with speed: at 5 it is half of gHeadStep.
  int32_t step = v > 10 ? gHeadStep : static_cast<int32_t>(v / 10 * gHeadStep);
  fm.FMHead = static_cast<uint16_t>(fm.FMHead + step);
}

// With one brake on, FMHead is replaced by the steered heading, which discards what
// CoordinatedTurn just added. With both or neither, the steered heading follows FMHead, so the
// next press starts from the current one. Type 3 swaps sides when rolling backward.
void FlightModel::BrakeSteering() {
  FlightModelState& fm = Fm();
  double v = fm.FMTAVel / kFixed;
  if (v <= 0) return;
  bool swap = gAircraftType == 3 && fm.FMHVel < 0;
  if (fm.FMLBrake != 0 && fm.FMRBrake == 0) {
    int32_t d = BrakeTurn(v, fm.FMLBrake);
    gBrakeSteerHeading = static_cast<uint16_t>(gBrakeSteerHeading + (swap ? d : -d));
  } else if (fm.FMRBrake != 0 && fm.FMLBrake == 0) {
    int32_t d = BrakeTurn(v, fm.FMRBrake);
    gBrakeSteerHeading = static_cast<uint16_t>(gBrakeSteerHeading + (swap ? -d : d));
  } else {
    gBrakeSteerHeading = fm.FMHead;
  }
  fm.FMHead = gBrakeSteerHeading;
}

void FlightModel::BankTurn() {
  FlightModelState& fm = Fm();
  auto bank = static_cast<int16_t>(fm.FMBank);
  if (bank == 0) {
    gTurnRate = 0;
    return;
  }
  // The extreme bank of -32768 gives slightly more than 180, outside the ranges below; its tangent
  // is close to 0.
  double b = std::abs(int32_t{bank}) / kDegreesPerAngle;
  // The turn rate follows the bank's angle from the nearer horizontal, so it falls again
  // beyond 45 degrees.
  double folded = b;
  if (b > 45 && b <= 90)
    folded = 90 - b;
  else if (b > 90 && b <= 135)
    folded = b - 90;
  else if (b > 135 && b < 180)
    folded = 180 - b;
  double v = fm.FMTAVel / kFixed;
  // The standard turn formula in degrees per second, then in angle units for a step of 1/18
  // second. A bank of 30 degrees at speed 100 gives 6.30 degrees per second, or about 63.7 units
  // per step.
  double r = v == 0 ? 0 : std::tan(folded * 0.017453292) * 1091.57 / v;
  r = r * kDegreesPerAngle / 18;
  if (b > 30 && b < 90 && fm.FMElv > 0) {
    // The elevator's share reaches its cap of 2 at about 30 degrees, FMElv 5461.
    double f = std::min(1 + (fm.FMElv / kDegreesPerAngle) * 0.033333, 2.0);
    double g = b < 58 ? 1 - (b - 30) / 30 : 0.9688888888888889;
    r += g * f * r * 0.5;
  }
  if (fm.FMOTG) r = 0;
  // A negative bank turns toward larger headings, unless FMInvert flips it. FMHead takes the
  // truncated step, gTurnRate the full value.
  bool towardPositive = (bank < 0) != (fm.FMInvert != 0);
  auto step = static_cast<int32_t>(r);
  fm.FMHead = static_cast<uint16_t>(fm.FMHead + (towardPositive ? step : -step));
  gTurnRate = towardPositive ? r : -r;
}

void FlightModel::Turbulence() {
  if (Fm().FMOTG) return;
  SelectTurbulence();
  gGustShakeVertical = gGustShakeRoll = 0;
  for (Gust& gust : gGusts) {
    // An idle slot starts a gust when the scaled draw is at most the duration: with duration 2 the
    // quotients 0, 1 and 2 pass, about 1 step in 96.
    if (gust.state != 0)
      AdvanceGust(gust);
    else if (static_cast<int64_t>(plat::Random()) * 288 / 32767 <= gTurbulenceDuration)
      StartGust(gust);
  }
  gGustShakeVertical /= 64;
  gGustShakeRoll /= 64;
}

void FlightModel::SelectTurbulence() {
  svc::WeatherService& weather = svc::Weather();
  float h = static_cast<float>(AircraftAltitude()) * 1.2890625f + 0.5f;
  // These zeros stand when no band matches, as above the last layer's base. Gusts started then
  // have strength 0, while running ones keep theirs.
  gTurbulenceLevel = gTurbulenceDuration = 0;
  auto take = [&](int layer) {
    gTurbulenceLevel = std::clamp(weather.GetWindLayerTurbulence(layer), 0, 4);
    gTurbulenceDuration = std::clamp(weather.GetWindLayerDuration(layer), 0, 3) + 1;
  };
  if (h <= 1500) {
    if (weather.IsSurfaceWindGusty() && weather.GetSurfaceWindSpeed() != 0) take(0);
    return;
  }
  for (int i = 0; i + 1 < svc::kWindLayerCount; ++i) {
    if (weather.GetWindLayerBase(i) <= h && weather.GetWindLayerBase(i + 1) >= h) {
      take(i + 1);
      return;
    }
  }
}

void FlightModel::StartGust(Gust& gust) {
  float s = kTurbulenceStrength[std::clamp(gTurbulenceLevel, 0, 4)];
  // The draw spreads evenly over -s to s and grows with airspeed: FMIAS 1048576, a speed of 32,
  // gives a factor of 1.
  gust.strength = (2.0f * plat::Random() * s / 32767.0f - s) *
                  (static_cast<float>(Fm().FMIAS) / 1048576.0f) * gTurbulenceGain;
  gust.countdown = GustCountdown();
  gust.a = Random01();
  gust.b = Random01();
  // Must come before b is overwritten, since it needs the raw draw. With a 0.2 and b 0.5, both
  // shares become 0.1; together they make (1 - a) / 4.
  gust.c = (1 - gust.a) * (1 - gust.b) / 4;
  gust.b = (1 - gust.a) * gust.b / 4;
  gust.height = gust.roll = 0;
  gust.state = 1;
}

// Pushes back with the same shares and opposite strength for a newly drawn time, so the return
// need not match the first phase.
void FlightModel::ReverseGust(Gust& gust) {
  gust.strength = -gust.strength;
  gust.countdown = GustCountdown();
  gust.height = gust.roll = gust.pitch = 0;
  gust.state = 2;
}

void FlightModel::StopGust(Gust& gust) { gust.state = 0; }

void FlightModel::StopAllGusts() {
  for (Gust& gust : gGusts) StopGust(gust);
}

// The aircraft type and the turbulence gain stay as they are. The window goes to its full 128
// until LoadAircraft sets the one for the type.
void ResetFlightModelMotion() {
  gBrakeSteerHeading = 0;
  gForceUpdateCount = 0;
  gEngineLag1 = gEngineLag2 = 0;
  gTurbulenceLevel = gTurbulenceDuration = 0;
  for (Gust& gust : gGusts) gust = Gust{};
  gGustShakeVertical = gGustShakeRoll = 0;
  gBrakePitchTarget = 0;
  FlightModel::ResetVerticalSpeed(kMaxVerticalSpeedWindow);
  gYawRecover = 0;
  gLiftWork = 0;
  gThrustYaw = gHeadStep = gRudderTrimYaw = gAlphaGoal = 0;
  gReverseThrustRef = 0;
  gAirDensity = gDynamicPressure = gLiftCoefficient = gLiftCoefficientWork = 0;
  gAlphaDegrees = gIncidence = gParasiteDrag = gInducedDrag = gSpeedDrag = 0;
  gCowlFlapDragApplied = gSpeedBrakeDrag = 0;
  gEngineAboveBase = gEngineAltFactorA = 0;
  gFuelFlowFull1 = gFuelFlowLean1 = gFuelFlowFull2 = gFuelFlowLean2 = 0;
  gMixtureRatio = gFuelBurn = 0;
  gEnginePower1 = gEnginePower2 = gEngineRpm1 = gEngineRpm2 = 0;
  gManifoldPressure1 = gManifoldPressure2 = gPropSpeed1 = gPropSpeed2 = 0;
  gManifoldWork1 = gManifoldWork2 = gFlowWork1 = gFlowWork2 = 0;
  gCrashViewFlag = 0;
}
