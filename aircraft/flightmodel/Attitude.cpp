#include "aircraft/flightmodel/Attitude.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aircraft/Autopilot.h"
#include "aircraft/flightmodel/AircraftParameterBlock.h"
#include "aircraft/flightmodel/FlightModelState.h"

int16_t gYawRecover = 0;
int32_t gLiftWork = 0;
int16_t gThrustYaw = 0, gHeadStep = 0, gRudderTrimYaw = 0, gAlphaGoal = 0;
int32_t gReverseThrustRef = 0;

namespace {

constexpr double kRadiansPerAngle = 3.141592 / 32768;
constexpr double kUnit = 32767;

FlightModelState& Fm() { return gFlightModelState; }
const AircraftParameterBlock& P() { return gAircraftParameters; }
int16_t Wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int32_t Trunc(double v) { return static_cast<int32_t>(v); }
int16_t Unit(double v) { return static_cast<int16_t>(v * kUnit); }

// The trigonometry of the step, kept for the rest of it.
struct Angles {
  double sp, cp, sb, cb, sw, cw, sh, ch, s90, c90;
};

// The surfaces as the low-speed reduction leaves them.
struct Surfaces {
  int32_t alpha;
  int32_t elevator;
};

void MoveElevator() {
  FlightModelState& fm = Fm();
  if (fm.FMElv == fm.FMElvCur) return;
  int32_t diff = fm.FMElv - fm.FMElvCur;
  int32_t step = std::abs(diff) >= 192 ? fm.FMElvLAdj : fm.FMElvSAdj;
  if (diff > 0)
    fm.FMElvCur = static_cast<int16_t>(std::min<int32_t>(fm.FMElvCur + step, fm.FMElv));
  else
    fm.FMElvCur = static_cast<int16_t>(std::max<int32_t>(fm.FMElvCur - step, fm.FMElv));
}

void RudderTrim() {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  if (p.Word(30) != 0) {
    int64_t t = int64_t{(gAlphaGoal - p.Signed(188)) >> 6} * p.Signed(32);
    gRudderTrimYaw = Wrap16(-(t / 65536));
    fm.FMCRud = Wrap16(gRudderTrimYaw + (fm.FMRud >> gSimRateShift));
  }
  if (p.Word(33) != 0 && fm.FMThrust >= p.Signed(34))
    fm.FMCRud = Wrap16(fm.FMCRud + 8 * (int64_t{fm.FMThrust} - p.Signed(34)));
}

// Control authority falls away below 1.5 times the minimum control speed; the factor
// jumps from about 2.25 just below that speed to 1 above it, which flying at the edge
// of the envelope relies on as it stands.
void ReduceAtLowSpeed(Surfaces& s) {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  int32_t minimum = fm.FMMinCtrlSP;
  if (minimum <= 0) return;
  int32_t v = fm.FMTAVel >> 16;
  if (v < 1.5 * minimum) {
    int64_t k = Trunc((fm.FMTAVel / minimum) * 1.5) / 2;
    s.alpha = static_cast<int32_t>((k * s.alpha) >> 15);
    s.elevator = static_cast<int32_t>((k * s.elevator) >> 15);
  }
  bool rudderReduced = false;
  if (v < minimum) {
    int64_t m = (fm.FMTAVel / minimum) / 2;
    fm.FMCurAil = Wrap16((m * fm.FMCurAil) >> 18);
    if (p.Signed(26) > 0 && v < p.Signed(26)) {
      int64_t n = (fm.FMTAVel / p.Signed(26)) / 2;
      fm.FMCRud = Wrap16((n * fm.FMCRud) >> 16);
      rudderReduced = true;
    }
  }
  if (!rudderReduced && p.Word(212) != 1 && v < minimum + 15) {
    int64_t q = (fm.FMTAVel / (minimum + 15)) / 2;
    fm.FMCRud = Wrap16((q * fm.FMCRud) >> 16);
  }
}

Angles ComputeAngles() {
  FlightModelState& fm = Fm();
  Angles a{};
  double pitch = fm.FMPitch * kRadiansPerAngle;
  a.sp = -std::sin(pitch);
  a.cp = std::cos(pitch);
  fm.FMPNegSin = Unit(a.sp);
  fm.FMPCos = Unit(a.cp);
  fm.FMPABSSin = static_cast<int16_t>(std::abs(fm.FMPNegSin));
  double bank = gBankGoal * kRadiansPerAngle;
  a.sb = std::sin(bank);
  a.cb = std::abs(std::cos(bank));
  fm.FMBSin = Unit(a.sb);
  fm.FMBNegSin = static_cast<int16_t>(-fm.FMBSin);
  fm.FMBABSCos = Unit(a.cb);
  double path = fm.FMAllowWA * kRadiansPerAngle;
  a.sw = -std::sin(path);
  a.cw = std::cos(path);
  fm.FMWANegSin = Unit(a.sw);
  fm.FMWACos = Unit(a.cw);
  double head = fm.FMHead * kRadiansPerAngle;
  a.sh = std::sin(head);
  a.ch = std::cos(head);
  fm.FMHSin = Unit(a.sh);
  fm.FMHCos = Unit(a.ch);
  // The side axis is the heading turned a quarter circle toward the side a positive bank
  // turns to, so that a negative side speed carries the aircraft into that turn.
  a.s90 = -a.sh;
  a.c90 = a.ch;
  fm.FMH90Sin = Unit(a.s90);
  fm.FMH90Cos = Unit(a.c90);
  return a;
}

void GroundDrag() {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  fm.FMDrag += p.Signed(43);
  if ((fm.FMHVel >> 16) <= 2) fm.FMDrag += p.Signed(42);
  auto brakeGain = static_cast<int8_t>(p.Word(44) & 0xFF);
  int32_t left = brakeGain * 4 * fm.FMLBrake;
  if (fm.FMRBrake == 0) left /= 2;
  int32_t right = brakeGain * 4 * fm.FMRBrake;
  if (fm.FMLBrake == 0) right /= 2;
  fm.FMDrag += left + right;
}

void ForceBalance(const Angles& a) {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  fm.FMNegYF = fm.FMLWt;
  double tas = fm.FMTAVel / 65536.0;
  fm.FMVSquared = Trunc(tas * fm.FMTAVel / 65536.0);
  if (fm.FMOTG) GroundDrag();
  fm.FMNegHF = Trunc(fm.FMDrag * a.cw);
  fm.FMNegYF += Trunc(fm.FMDrag * a.sw);
  int32_t t = fm.FMAdjThrust;
  if (p.ModelCode() == 4) {
    fm.FMRThrust = 0;
    t -= gReverseThrustRef;
    if (t < 0) fm.FMRThrust = 1;
  }
  fm.FMYF = Trunc(t * a.sw * a.cb);
  fm.FMHF = Trunc(t * a.cw * a.cb);
  int32_t reach = p.Signed(142);
  if (reach > 0 && fm.FMAltAGL / 256 < reach) {
    double share = (1 - (fm.FMAltAGL / 256.0) / reach) * p.Signed(143) / 32768;
    gLiftWork += Trunc(gLiftWork * share);
  }
  fm.FMNegHF += Trunc(gLiftWork * a.sw);
  fm.FMYF += Trunc(gLiftWork * a.cb * a.cw);
}

int32_t Acceleration(int64_t force) {
  if (Fm().FMMass == 0) return 0;
  return static_cast<int32_t>(force * 65536 / Fm().FMMass);
}

void IntegrateSpeeds(double dt) {
  FlightModelState& fm = Fm();
  fm.FMVAccel = Acceleration(int64_t{fm.FMYF} - fm.FMNegYF);
  fm.FMVVel += Trunc(fm.FMVAccel * dt);
  if (fm.FMOTG && fm.FMVVel < 0) fm.FMVVel = 0;
  int64_t n = std::min<int64_t>(int64_t{fm.FMHF} - fm.FMNegHF, fm.FMWeight);
  fm.FMHAccel = Acceleration(n);
  uint16_t model = P().ModelCode();
  if (model == 2 || model == 5) fm.FMHAccel = Trunc(fm.FMHAccel * 1.1875);
  int32_t increment = Trunc(fm.FMHAccel * dt);
  fm.FMHVel += increment;
  if (fm.FMHVel >= 0) return;
  // Drag never drives the aircraft backwards: on the ground it stops, in the air the
  // step is taken back.
  if (fm.FMOTG)
    fm.FMHVel = 0;
  else
    fm.FMHVel -= increment;
}

void RateGoals(const Angles& a) {
  FlightModelState& fm = Fm();
  const AircraftParameterBlock& p = P();
  gYawRateGoal = Wrap16(Trunc(fm.FMCRud * static_cast<double>(p.Signed(25)) / 32768) + gThrustYaw);
  if (!fm.FMOTG) {
    if (!fm.FMAutoC) {
      int32_t r = Trunc(fm.FMCurAil * static_cast<double>(p.Signed(27)) / 32768);
      if (fm.FMInvert) r = -r;
      gYawRateGoal = Wrap16(gYawRateGoal - r);
    } else {
      gYawRateGoal = Wrap16(-gYawRateGoal);
    }
  }
  if (fm.FMOTG) {
    if (static_cast<int16_t>(fm.FMPitch) < 1820 && fm.FMHVel != 0) {
      int32_t thrustYaw = p.Word(212) == 2 ? gThrustYaw : 0;
      gYawRateGoal = Wrap16(gYawRateGoal + thrustYaw + Trunc(fm.FMRud * 0.046875));
    }
    return;
  }
  gRollRateGoal = Wrap16(Trunc(fm.FMCurAil * static_cast<double>(p.Signed(144)) / 32768));
  if (!fm.FMAutoC && std::abs(int32_t{fm.FMCRud}) >= 8000) {
    int32_t beyond = fm.FMCRud > 0 ? fm.FMCRud - 8000 : fm.FMCRud + 8000;
    gRollRateGoal = Wrap16(gRollRateGoal + Trunc(beyond * 3.0 * p.Signed(27) / 32768));
  }
  fm.FMSF = Trunc(fm.FMLift * -a.sb);
  if (fm.FMInvert) fm.FMSF = -fm.FMSF;
  auto product = static_cast<int32_t>(static_cast<uint32_t>(int64_t{fm.FMSF} * p.Signed(145)));
  double side = std::sqrt(std::abs(static_cast<double>(product))) * 32.0 / 4;
  fm.FMSVel = fm.FMSF < 0 ? -Trunc(side) : Trunc(side);
}

void WorldVelocity(const Angles& a) {
  FlightModelState& fm = Fm();
  fm.FMDeltaZ = Trunc((fm.FMHVel * a.ch + fm.FMSVel * a.s90) / 256);
  fm.FMDeltaX = Trunc((fm.FMHVel * a.sh + fm.FMSVel * a.c90) / 256);
  fm.FMDeltaY = fm.FMVVel / 256;
}

// A released rudder stops the yaw by steering the rate past zero by half and back by a
// quarter of that.
void RecoverYaw() {
  FlightModelState& fm = Fm();
  if (fm.FMRud != 0) {
    gYawRecover = static_cast<int16_t>(-fm.FMYVel / 2);
  } else if (gYawRecover != 0) {
    gYawRateGoal = gYawRecover;
    if (fm.FMYVel == gYawRecover) {
      gYawRecover = static_cast<int16_t>(-gYawRecover / 4);
      gYawRateGoal = gYawRecover;
    }
  }
}

int32_t YawHeading(const Angles& a) {
  FlightModelState& fm = Fm();
  int16_t y = Wrap16(Trunc(fm.FMYVel * static_cast<double>(fm.FMTimeB) / 32768));
  if (y == 0) return 0;
  fm.FMHeadCNG = static_cast<int16_t>(Trunc(y * a.cp));
  gHeadStep = fm.FMHeadCNG;
  fm.FMHead = static_cast<uint16_t>(fm.FMHead + fm.FMHeadCNG);
  int32_t bd = Trunc(y * std::abs(a.sp));
  return (bd < 0 ? bd - 15 : bd + 15) / 4;
}

void RollAndBank(int32_t bankDrift, double dt) {
  FlightModelState& fm = Fm();
  if (!fm.FMOTG) {
    fm.FMRVel = FlightModel::Approach(gRollRateGoal, fm.FMRVel, 0.25);
    gBankGoal = Wrap16(gBankGoal - Trunc(bankDrift + fm.FMRVel * dt));
  } else {
    gRollRateGoal = fm.FMRVel = gBankGoal = 0;
  }
  fm.FMBank = static_cast<uint16_t>(
      FlightModel::Approach(gBankGoal, static_cast<int16_t>(fm.FMBank), 0.25));
  fm.FMInvert = std::abs(int32_t{static_cast<int16_t>(fm.FMBank)}) > 16384 ? 1 : 0;
}

void FlightPath() {
  FlightModelState& fm = Fm();
  double path =
      std::atan2(static_cast<double>(fm.FMVVel), std::abs(static_cast<double>(fm.FMHVel)));
  fm.FMWndANG = static_cast<int16_t>(Trunc(-(path * 32768 / 3.141592)));
  int64_t load =
      std::min<int64_t>(std::abs(int64_t{fm.FMHAccel}) + std::abs(int64_t{fm.FMVAccel}), 32767);
  double k = load / 65536.0;
  fm.FMAllowWA = Wrap16(fm.FMAllowWA + Trunc((fm.FMWndANG - fm.FMAllowWA) * k));
}

void PitchGoal(const Angles& a) {
  FlightModelState& fm = Fm();
  int32_t v = Trunc(fm.FMVAlpha * a.cb);
  if (fm.FMHVel < 0 && !fm.FMOTG) v = -v;
  int32_t d = (fm.FMOTG && fm.FMAllowWA > v) ? 0 : fm.FMAllowWA - v;
  if (d >= 16384)
    gPitchGoal = Wrap16(32768 - d);
  else if (d <= -16384)
    gPitchGoal = Wrap16(-32768 - d);
  else
    gPitchGoal = Wrap16(d);
}

void BankHeadingOffset(const Angles& a) {
  FlightModelState& fm = Fm();
  fm.FMHead = static_cast<uint16_t>(fm.FMHead + fm.FMDeltaH);
  fm.FMHeadCNG = Wrap16(fm.FMHeadCNG + fm.FMDeltaH);
  fm.FMDeltaH = Wrap16(Trunc(fm.FMVAlpha * a.sb));
  fm.FMHead = static_cast<uint16_t>(fm.FMHead - fm.FMDeltaH);
  fm.FMHeadCNG = Wrap16(fm.FMHeadCNG - fm.FMDeltaH);
  if (fm.FMTimeB != 0) fm.FMHeadCNG = static_cast<int16_t>(fm.FMHeadCNG / (2 * fm.FMTimeB));
  fm.FMWAABSSin = Unit(std::abs(std::sin(fm.FMAllowWA * kRadiansPerAngle)));
}

}  // namespace

int16_t FlightModel::Approach(int16_t goal, int16_t current, double factor) {
  int16_t d = Wrap16(int32_t{goal} - current);
  int16_t s = Wrap16(Trunc(d * factor));
  return s == 0 ? goal : Wrap16(int32_t{current} + s);
}

void FlightModel::ControlSurfaces() {
  FlightModelState& fm = Fm();
  MoveElevator();
  Surfaces s{};
  s.elevator = Trunc(fm.FMElvCur * 0.46875);
  s.alpha = s.elevator + P().Signed(188) + fm.FMFAlpha;
  fm.FMCRud = static_cast<int16_t>(fm.FMRud >> gSimRateShift);
  if (!fm.FMAutoC && !fm.FMOTG && !AutopilotControl::IsEngaged()) RudderTrim();
  // The aileron is not divided by the rate: the bank it rolls is integrated over the step's
  // full simulated time (below), as the heading that follows the bank is. Dividing it as well
  // left a roll too small to survive truncation at high rates, so the aircraft could not bank
  // and the autopilot's heading loop sat at full aileron without turning.
  fm.FMCurAil = fm.FMAil;
  ReduceAtLowSpeed(s);
  if (fm.FMInvert) {
    fm.FMCRud = Wrap16(-fm.FMCRud);
    s.alpha = -s.alpha;
    s.elevator = -s.elevator;
  }
  if (fm.FMAlpha != s.alpha) {
    fm.FMAlpha = gAlphaGoal;
    fm.FMVAlpha = Wrap16(s.elevator);
  }
}

void FlightModel::Attitude() {
  FlightModelState& fm = Fm();
  ControlSurfaces();
  double dt = (fm.FMTimeB >> gSimRateShift) / 32768.0;
  fm.FMPitch = static_cast<uint16_t>(Approach(gPitchGoal, static_cast<int16_t>(fm.FMPitch), dt));
  Angles a = ComputeAngles();
  ForceBalance(a);
  IntegrateSpeeds(dt);
  RateGoals(a);
  WorldVelocity(a);
  fm.FMHeadCNG = 0;
  gHeadStep = 0;
  if (!fm.FMOTG) RecoverYaw();
  fm.FMYVel = fm.FMOTG ? gYawRateGoal : Approach(gYawRateGoal, fm.FMYVel, 0.25);
  // Each step of the fast loop is a full tick of simulated time for the heading and the
  // position, so the bank that turns the heading rolls over that same time; with the shorter
  // time the roll lagged the turn by the rate and the heading hold swung past its goal.
  RollAndBank(YawHeading(a), fm.FMTimeB / 32768.0);
  FlightPath();
  PitchGoal(a);
  BankHeadingOffset(a);
}
