// The joystick's force-feedback glue: the manager started and stopped, and the forces of
// one poll computed from the flight model: a centring spring on each axis whose centre
// follows the control's deflection and whose stiffness grows with airspeed, a stall buffet
// on the fore-aft axis, and the turbulence kicks.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/input/JoystickInput.h"
#include "app/input/Slew.h"
#include "app/input/force/ForceFeedback.h"
#include "app/services/FlightInputServices.h"
#include "platform/kernel/Paths.h"

JoystickForceState gJoystickForces;

namespace {

// 85.5 degrees: the spring's offset formula runs off to infinity at a right angle.
constexpr double kMaxControlAngle = 1.4922565104551517;
constexpr double kAileronUnits = 28000, kElevatorUnits = 16000;
// About 14 degrees of angle of attack, and about 4 degrees more to the full buffet.
constexpr int32_t kBuffetAngle = 2548;
constexpr float kBuffetSpan = 728;

int32_t Hundredths(double value) { return static_cast<int32_t>(value * 100.0); }

struct Spring {
  double offset = 0;
  double strength = 0;
};

Spring SpringFor(int32_t deflection, double units, double ratio) {
  const double angle =
      std::clamp(deflection * 2 * std::numbers::pi / units, -kMaxControlAngle, kMaxControlAngle);
  Spring s;
  s.offset = -std::sin(angle) / std::sqrt(std::cos(angle)) / 4;
  s.strength = (std::abs(s.offset) + 1) * ratio;
  return s;
}

void SendSpring(int32_t axis, const Spring& spring) {
  JoystickForceState& f = gJoystickForces;
  const int32_t strength = Hundredths(spring.strength);
  if (f.resend || strength != f.springStrength[axis]) {
    ForceFeedback::SetAxisSpringStrength(axis, spring.strength);
    f.springStrength[axis] = strength;
  }
  const int32_t offset = Hundredths(spring.offset);
  if (f.resend || offset != f.springOffset[axis]) {
    ForceFeedback::SetAxisSpringOffset(axis, spring.offset);
    f.springOffset[axis] = offset;
  }
}

void SendBuffet(int32_t angleOfAttack) {
  JoystickForceState& f = gJoystickForces;
  const int32_t over = angleOfAttack - kBuffetAngle;
  if (over > 0 && !SlewControl::IsActive()) {
    const float low = 0.5f - static_cast<float>(over) * 0.5f / kBuffetSpan;
    const float high = static_cast<float>(over) * 0.5f / kBuffetSpan + 0.5f;
    const float frequency = static_cast<float>(over) * 5.0f / kBuffetSpan + 3.0f;
    const int32_t l = Hundredths(low), h = Hundredths(high), q = Hundredths(frequency);
    if (l != f.buffetLow || h != f.buffetHigh || q != f.buffetFrequency) {
      ForceFeedback::StartYVibration(low, high, frequency);
      f.buffetLow = l;
      f.buffetHigh = h;
      f.buffetFrequency = q;
    }
  } else if (f.resend || f.buffetLow || f.buffetHigh || f.buffetFrequency) {
    ForceFeedback::StopYVibration();
    f.buffetLow = f.buffetHigh = f.buffetFrequency = 0;
  }
}

void SendTurbulence(float x, float y) {
  JoystickForceState& f = gJoystickForces;
  const int32_t px = Hundredths(x), py = Hundredths(y);
  if (f.resend || px != f.turbulenceX || py != f.turbulenceY) {
    ForceFeedback::SetXYForce(x, y);
    f.turbulenceX = px;
    f.turbulenceY = py;
  }
}

}  // namespace

void ReleaseJoystick() {}

void JoystickInput::InitForceFeedback(plat::Hwnd mainWindow) {
  JoystickForceState& f = gJoystickForces;
  if (f.active || !mainWindow || !gJoystickPresent) return;
  // Joystick 0's name, whichever stick the input uses.
  const std::string name = GetOemName(0);
  if (f.started && plat::NamesEqual(name.c_str(), f.stickName.c_str())) return;
  ForceFeedback::SetWindow(mainWindow);
  f.active = ForceFeedback::Init();
  ForceFeedback::Enable();
  f.resend = f.active;
  f.stickName = name;
  f.started = f.active;
}

void JoystickInput::Shutdown() {
  ReleaseJoystick();
  if (!gJoystickForces.active) return;
  ForceFeedback::Disable();
  ForceFeedback::Shutdown(true);
  gJoystickForces.active = false;
}

void JoystickInput::ApplyForces() {
  JoystickForceState& f = gJoystickForces;
  if (!f.active) return;
  const svc::FlightForces in = svc::FlightInput().GetForces();
  // No speed to compare with, or a speed below nothing, leaves the springs limp: a
  // negative ratio would push the stick away from the centre.
  double ratio = 0;
  if (in.maximumSpeed > 0)
    ratio = (in.indicatedAirspeed >> 16) / static_cast<double>(in.maximumSpeed);
  ratio = std::max(ratio, 0.0);
  SendSpring(0, SpringFor(int32_t{in.aileron} - in.aileronTrim, kAileronUnits, ratio));
  SendSpring(1, SpringFor(int32_t{in.elevator} - in.elevatorTrim, kElevatorUnits, ratio));
  SendBuffet(in.angleOfAttack);
  SendTurbulence(in.turbulenceX, in.turbulenceY);
  f.resend = false;
}
