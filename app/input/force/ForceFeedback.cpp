/*
 * Plays forces on a joystick through one of two back ends, a DirectInput stick or a stick driver,
 * with one shared manager holding the open device, its kind and the prepared effects. Init tries
 * DirectInput first, which needs the window from SetWindow, and falls back to the driver. Triggers
 * take fractions, limit them and turn them into whole percents. The driver stick gets them as
 * direct calls, while the DirectInput stick mostly has a prepared effect adjusted and started.
 * Starting or setting a force does nothing until a device is open and enabled; stopping and
 * clearing also work while disabled.
 */
#include "app/input/force/ForceFeedback.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/input/force/FFForceFX.h"
#include "app/input/force/FFSidewinder.h"
#include "platform/input/DirectInput.h"
#include "platform/kernel/System.h"

namespace {

// The force stick's stored buffeting effect.
constexpr plat::Guid kBuffetingIdentifier = {
    0xE84CD1A3, 0x81FA, 0x11D0, {0x94, 0xAB, 0x00, 0x80, 0xC7, 0x4C, 0x7E, 0x95}};
constexpr int32_t kMaxJoltMs = 2500;
constexpr double kMaxFrequency = 50;
constexpr int32_t kBothAxes = 2;
constexpr int32_t kSine = 1;
constexpr int32_t kFullDirection = 360;

// Owns the device and the effects until Shutdown deletes them. The kind must change together with
// the device, because the casts below trust it.
struct Manager {
  FFJoystick* device = nullptr;
  ForceFeedback::DeviceKind kind = ForceFeedback::kNoDevice;
  plat::Hwnd window = nullptr;
  // Gates the triggers only and can differ from the stick's own state: after Disable a DirectInput
  // stick has its forces on while this is false.
  bool enabled = false;
  // Filled only for a DirectInput stick; with the stick driver every entry stays null.
  std::array<FFEffect*, ForceFeedback::kStandardEffectCount> effects{};

  // Null for the other kind and when nothing is open, so callers use the result as the test for
  // which path to take.
  FFSidewinder* Sidewinder() const {
    return kind == ForceFeedback::kDirectInputDevice ? static_cast<FFSidewinder*>(device) : nullptr;
  }
  FFForceFX* StickDriver() const {
    return kind == ForceFeedback::kStickDriverDevice ? static_cast<FFForceFX*>(device) : nullptr;
  }
  FFEffect* Effect(ForceFeedback::StandardEffect which) const { return effects[which]; }
  // The cast is unchecked: it holds only for the slots that MakeStandardEffects fills with
  // constant forces, namely jolt, vector, X and Y.
  FFConstantForceEffect* Constant(ForceFeedback::StandardEffect which) const {
    return static_cast<FFConstantForceEffect*>(effects[which]);
  }
  // Valid only for the two vibration slots, for the same reason.
  FFPeriodicEffect* Periodic(ForceFeedback::StandardEffect which) const {
    return static_cast<FFPeriodicEffect*>(effects[which]);
  }
  // A trigger that starts or sets a force: a device, and the manager enabled.
  bool Live() const { return device && enabled; }
};
Manager gManager;

// Truncates toward zero rather than rounding, so 0.999 gives 99.
int32_t Percent(double value) { return static_cast<int32_t>(value * 100.0); }
double Unit(double value) { return std::clamp(value, 0.0, 1.0); }
double Signed(double value) { return std::clamp(value, -1.0, 1.0); }
double Frequency(double value) { return std::clamp(value, 0.0, kMaxFrequency); }
// Wraps full turns: 359 stays 359, 360 becomes 0 and 450 becomes 90.
int32_t Direction(int32_t degrees) { return degrees > 359 ? degrees % kFullDirection : degrees; }

void Stop(ForceFeedback::StandardEffect which) {
  if (FFEffect* effect = gManager.Effect(which)) effect->Stop();
}
// A missing effect counts as not playing.
bool Playing(ForceFeedback::StandardEffect which) {
  FFEffect* effect = gManager.Effect(which);
  return effect && effect->IsPlaying();
}

// Prepares the effects once, so that a trigger only changes parameters and starts them. A slot may
// end up null, which is why each user tests its effect first.
void MakeStandardEffects(FFSidewinder* stick) {
  using FF = ForceFeedback;
  constexpr int32_t kFull = 100;
  const int32_t none = FFSidewinder::kNoTrigger;
  const uint32_t always = FFSidewinder::kInfinite;
  auto& e = gManager.effects;
  e[FF::kJoltEffect] = stick->CreateConstantForceEffect(always, 0, kFull, 0, 0, 0, 0, none);
  e[FF::kVectorEffect] = stick->CreateConstantForceEffect(always, 0, kFull, 0, 0, 0, 0, none);
  // The X and Y forces keep these fixed directions; SetXYForce varies only their signed
  // magnitudes.
  e[FF::kXForceEffect] = stick->CreateConstantForceEffect(always, 270, kFull, 0, 0, 0, 0, none);
  e[FF::kYForceEffect] = stick->CreateConstantForceEffect(always, 180, kFull, 0, 0, 0, 0, none);
  e[FF::kXVibrationEffect] =
      stick->CreatePeriodicEffect(kSine, 10, 270, kFull, 0, 0, 0, 0, 0, none);
  e[FF::kYVibrationEffect] =
      stick->CreatePeriodicEffect(kSine, 10, 180, kFull, 0, 0, 0, 0, 0, none);
  e[FF::kBuffetingEffect] = stick->CreateROMEffect(kBuffetingIdentifier, 0, always, kFull, none);
}

// Turns a low and high level into a wave around their middle: the gain is the mean, and the caller
// supplies the offset. With 0.25 and 0.75 the gain is 50.
void StartVibration(ForceFeedback::StandardEffect which, double low, double high, double frequency,
                    double offset) {
  FFPeriodicEffect* effect = gManager.Periodic(which);
  if (!effect) return;
  effect->SetFrequency(static_cast<int32_t>(frequency));
  effect->SetGain(Percent((low + high) / 2));
  effect->SetOffset(Percent(offset));
  effect->Start();
}

}  // namespace

void ForceFeedback::SetWindow(plat::Hwnd window) { gManager.window = window; }

bool ForceFeedback::Init() {
  // A repeated call keeps the open device and its effects.
  if (gManager.device) return true;
  if (gManager.window) {
    if (FFSidewinder* stick = FFSidewinder::Create(gManager.window)) {
      gManager.device = stick;
      gManager.kind = kDirectInputDevice;
      MakeStandardEffects(stick);
      // Must follow the device assignment, since Enable returns at once without a device.
      Enable();
    }
  }
  // Reached with no window as well as after a failed DirectInput opening.
  if (!gManager.device && FFForceFX::LoadDriver()) {
    if (FFForceFX* stick = FFForceFX::Create()) {
      gManager.device = stick;
      gManager.kind = kStickDriverDevice;
      Enable();
    }
  }
  if (gManager.device)
    plat::DebugPrintf("Force feedback: %s stick\n",
                      gManager.kind == kDirectInputDevice ? "DirectInput" : "stick-driver");
  return gManager.device != nullptr;
}

void ForceFeedback::Shutdown(bool releaseDriver) {
  if (!gManager.device) return;
  StopAll();
  // Effects are released through the stick and then deleted, so this has to come before the stick
  // itself is deleted. Clearing the slots keeps later calls off freed effects.
  if (FFSidewinder* stick = gManager.Sidewinder()) {
    for (FFEffect* effect : gManager.effects)
      if (effect) stick->ReleaseEffect(effect);
    for (FFEffect*& effect : gManager.effects) {
      delete effect;
      effect = nullptr;
    }
  }
  delete gManager.device;
  gManager.device = nullptr;
  gManager.kind = kNoDevice;
  // As at the start: a later Init enables what it opens.
  gManager.enabled = false;
  if (releaseDriver) FFForceFX::ReleaseDriver();
}

void ForceFeedback::Enable() {
  if (!gManager.device) return;
  gManager.device->EnableForces();
  gManager.enabled = true;
}

void ForceFeedback::Disable() {
  if (!gManager.device) return;
  gManager.device->DisableForces();
  gManager.enabled = false;
  // The DirectInput stick keeps its default centring while the triggers are off.
  if (gManager.Sidewinder()) {
    gManager.device->EnableForces();
    gManager.device->ResetAxisSpring(kBothAxes);
  }
}

void ForceFeedback::StopAll() {
  if (!gManager.device) return;
  if (gManager.Sidewinder()) {
    Stop(kVectorEffect);
    Stop(kXVibrationEffect);
    Stop(kYVibrationEffect);
    gManager.device->ClearForces();
    gManager.device->ResetAxisSpring(kBothAxes);
    gManager.device->ResetAxisSpring(kBothAxes);
  } else {
    gManager.device->ClearForces();
    gManager.device->ResetAxisSpring(kBothAxes);
  }
}

void ForceFeedback::Jolt(double magnitude, int32_t direction, int32_t durationMs) {
  if (!gManager.Live()) return;
  const int32_t m = Percent(Unit(magnitude));
  const int32_t d = Direction(direction);
  // Zero means the longest jolt, not none: 0 and 3000 both become 2500, while 400 stays.
  const int32_t ms = durationMs > kMaxJoltMs || durationMs == 0 ? kMaxJoltMs : durationMs;
  if (FFForceFX* stick = gManager.StickDriver()) return stick->Jolt(m, d, ms);
  FFConstantForceEffect* jolt = gManager.Constant(kJoltEffect);
  if (!jolt) return;
  jolt->SetMagnitude(m);
  jolt->SetDirection(d);
  // The effect takes the duration in tenths of a millisecond, so 2500 ms is passed as 25000.
  jolt->SetDuration(static_cast<uint32_t>(ms) * 10);
  jolt->Start();
}

void ForceFeedback::SetButtonJolt(int32_t button, double magnitude, int32_t direction,
                                  double frequency) {
  if (!gManager.Live()) return;
  gManager.device->SetButtonJolt(button, Percent(Unit(magnitude)), Direction(direction),
                                 static_cast<int32_t>(Frequency(frequency)));
}

void ForceFeedback::ClearButtonJolt(int32_t button) {
  if (gManager.device) gManager.device->ClearButtonJolt(button);
}

void ForceFeedback::StartXVibration(double low, double high, double frequency) {
  if (!gManager.Live()) return;
  low = Unit(low);
  high = Unit(high);
  frequency = Frequency(frequency);
  if (FFForceFX* stick = gManager.StickDriver())
    return stick->StartXVibration(Percent(low), Percent(high), static_cast<int32_t>(frequency));
  // Half the span, positive for X: 0.25 and 0.75 give an offset of 25.
  StartVibration(kXVibrationEffect, low, high, frequency, (high - low) / 2);
}

void ForceFeedback::StopXVibration() {
  if (FFForceFX* stick = gManager.StickDriver()) return stick->StopXVibration();
  Stop(kXVibrationEffect);
}

void ForceFeedback::StartYVibration(double low, double high, double frequency) {
  if (!gManager.Live()) return;
  low = Unit(low);
  high = Unit(high);
  frequency = Frequency(frequency);
  if (FFForceFX* stick = gManager.StickDriver())
    return stick->StartYVibration(Percent(low), Percent(high), static_cast<int32_t>(frequency));
  // The sign is the reverse of the X case, so 0.25 and 0.75 give -25.
  StartVibration(kYVibrationEffect, low, high, frequency, (low - high) / 2);
}

void ForceFeedback::StopYVibration() {
  if (FFForceFX* stick = gManager.StickDriver()) return stick->StopYVibration();
  Stop(kYVibrationEffect);
}

void ForceFeedback::SetVectorForce(double magnitude, int32_t direction) {
  if (!gManager.Live()) return;
  const int32_t m = Percent(Unit(magnitude));
  const int32_t d = Direction(direction);
  if (!gManager.Sidewinder()) return gManager.device->SetVectorForce(m, d);
  // The vector force and the X/Y pair replace each other on a DirectInput stick; leaving the pair
  // running would add its force to the new one.
  if (Playing(kXForceEffect) || Playing(kYForceEffect)) {
    Stop(kXForceEffect);
    Stop(kYForceEffect);
  }
  FFConstantForceEffect* vector = gManager.Constant(kVectorEffect);
  if (!vector) return;
  vector->SetMagnitude(m);
  vector->SetDirection(d);
  vector->Start();
}

void ForceFeedback::SetXYForce(double x, double y) {
  if (!gManager.Live()) return;
  const int32_t px = Percent(Signed(x)), py = Percent(Signed(y));
  if (FFForceFX* stick = gManager.StickDriver()) return stick->SetXYForce(px, py);
  FFConstantForceEffect* xForce = gManager.Constant(kXForceEffect);
  FFConstantForceEffect* yForce = gManager.Constant(kYForceEffect);
  // Both effects are checked before the vector force is stopped, so a missing one leaves the
  // current force as it was.
  if (!xForce || !yForce) return;
  if (Playing(kVectorEffect)) Stop(kVectorEffect);
  xForce->SetMagnitude(px);
  yForce->SetMagnitude(py);
  xForce->Start();
  yForce->Start();
}

// Stops the X/Y pair as well as the vector force, whichever was set last.
void ForceFeedback::ClearVectorForce() {
  if (FFForceFX* stick = gManager.StickDriver()) return stick->ClearVectorForce();
  Stop(kXForceEffect);
  Stop(kYForceEffect);
  Stop(kVectorEffect);
}

void ForceFeedback::StartBuffeting(double magnitude) {
  if (!gManager.Live()) return;
  const int32_t m = Percent(Unit(magnitude));
  if (FFForceFX* stick = gManager.StickDriver()) return stick->StartBuffeting(m);
  if (FFEffect* buffeting = gManager.Effect(kBuffetingEffect)) {
    buffeting->SetGain(m);
    buffeting->Start();
  }
}

void ForceFeedback::StopBuffeting() {
  if (FFForceFX* stick = gManager.StickDriver()) return stick->StopBuffeting();
  Stop(kBuffetingEffect);
}

void ForceFeedback::SetAxisSpringOffset(int32_t axis, double value) {
  if (gManager.Live()) gManager.device->SetAxisSpringOffset(axis, Percent(Signed(value)));
}

// Only the upper end is limited: 1.5 becomes 100, while a negative value is scaled and passed on.
void ForceFeedback::SetAxisSpringStrength(int32_t axis, double value) {
  if (gManager.Live()) gManager.device->SetAxisSpringStrength(axis, Percent(std::min(value, 1.0)));
}

void ForceFeedback::ResetAxisSpring(int32_t axis) {
  if (gManager.device) gManager.device->ResetAxisSpring(axis);
}

// Turns the device's percent back into the fraction that SetAxisSpringOffset takes, so 50 reads as
// 0.5; without a device it is 0.
float ForceFeedback::GetAxisSpringOffset(int32_t axis) {
  return gManager.device ? static_cast<float>(gManager.device->GetAxisSpringOffset(axis)) / 100.0f
                         : 0.0f;
}

double ForceFeedback::GetAxisSpringStrength(int32_t axis) {
  return gManager.device ? static_cast<double>(
                               static_cast<uint32_t>(gManager.device->GetAxisSpringStrength(axis)))
                         : 0.0;
}

ForceFeedback::DeviceKind ForceFeedback::GetDeviceKind() { return gManager.kind; }
FFJoystick* ForceFeedback::GetDevice() { return gManager.device; }
bool ForceFeedback::IsEnabled() { return gManager.enabled; }
// The manager keeps ownership, and the pointer is dead after Shutdown. Null with the stick driver
// or when the effect was not made.
FFEffect* ForceFeedback::GetStandardEffect(StandardEffect which) { return gManager.Effect(which); }
