/*
 * Plays forces on a DirectInput stick through effect objects that it creates, tracks and releases.
 * Create opens the device, builds the object, starts the centring spring and switches the motors
 * off, in that order; EnableForces turns them on later. The three making functions share one
 * effect count, which ReleaseEffect lowers; button jolts and the vector force draw on it too,
 * while the spring does not. device_ and directInput_ are owned from the constructor on, and the
 * force and spring operations do nothing when device_ is null.
 */
#include "app/input/force/FFSidewinder.h"

#include "app/Application.h"
#include "app/input/force/ForceEffects.h"
#include "platform/input/Joystick.h"

using namespace plat;

namespace {
// Exclusive, and kept while other programs are in front.
constexpr uint32_t kCooperation = kDisclExclusive | kDisclBackground;
constexpr int32_t kSpringStrength = 50;
constexpr int32_t kSine = 1;
constexpr int32_t kBothAxes = 2;
}  // namespace

FFSidewinder* FFSidewinder::Create(Hwnd window) {
  if (JoyGetNumDevs() == 0) return nullptr;
  DirectInput* input = nullptr;
  DirectInputDevice2* device = nullptr;
  if (DiFailed(ForceOpenDevice(window, gApplication.instance, &input, &device, kCooperation)))
    return nullptr;
  auto* stick = new FFSidewinder(device, input);
  stick->SetDefaultSpringStrength(kSpringStrength);
  // Made with new rather than through a making function, so it takes none of the ten places.
  stick->springEffect_ =
      new FFSpringEffect(stick, kInfinite, kSpringStrength, 0, kSpringStrength, 0, kNoTrigger);
  stick->springEffect_->Start();
  // The motors stay off until the manager turns them on.
  stick->DisableForces();
  stick->buttonEffects_.fill(nullptr);
  return stick;
}

FFSidewinder::FFSidewinder(DirectInputDevice2* device, DirectInput* directInput)
    : device_(device), directInput_(directInput) {}

// The order matters. ClearButtonJolt needs device_, so the jolts go first; then the device
// releases what effects are left, and the spring and vector objects drop their pointers, which
// would otherwise refer to released interfaces. Only after that are the two interfaces released
// and the objects deleted.
FFSidewinder::~FFSidewinder() {
  for (int32_t button = 0; button < kButtons; ++button)
    if (buttonEffects_[static_cast<size_t>(button)]) ClearButtonJolt(button);
  if (device_) {
    ForceReleaseAllEffects(device_);
    // Every interface went with the device's effects.
    if (springEffect_) springEffect_->DropInterface();
    if (vectorForceEffect_) vectorForceEffect_->DropInterface();
    device_->Release();
    directInput_->Release();
    device_ = nullptr;
    directInput_ = nullptr;
  }
  delete springEffect_;
  delete vectorForceEffect_;
}

FFPeriodicEffect* FFSidewinder::CreatePeriodicEffect(int32_t type, int32_t frequency,
                                                     int32_t direction, int32_t magnitude,
                                                     int32_t offset, uint32_t attackTime,
                                                     int32_t attackLevel, uint32_t fadeTime,
                                                     int32_t fadeLevel, int32_t trigger) {
  // The caller gets null rather than an eleventh effect and must check for it. The count falls
  // again only through ReleaseEffect.
  if (Full()) return nullptr;
  auto* effect =
      new FFPeriodicEffect(this, type, kInfinite, frequency, magnitude, direction, offset,
                           attackTime, attackLevel, fadeTime, fadeLevel, trigger);
  ++effectCount_;
  return effect;
}

FFConstantForceEffect* FFSidewinder::CreateConstantForceEffect(
    uint32_t duration, int32_t direction, int32_t magnitude, uint32_t attackTime,
    int32_t attackLevel, uint32_t fadeTime, int32_t fadeLevel, int32_t trigger) {
  if (Full()) return nullptr;
  auto* effect = new FFConstantForceEffect(this, duration, direction, magnitude, attackTime,
                                           attackLevel, fadeTime, fadeLevel, trigger);
  ++effectCount_;
  return effect;
}

FFROMEffect* FFSidewinder::CreateROMEffect(const Guid& identifier, int32_t direction,
                                           uint32_t duration, int32_t gain, int32_t trigger) {
  if (Full()) return nullptr;
  auto* effect = new FFROMEffect(this, identifier, gain, direction, duration, trigger);
  ++effectCount_;
  return effect;
}

bool FFSidewinder::ReleaseEffect(FFEffect* effect) {
  // The interface test matters because ForceReleaseEffect takes a null effect to mean every effect
  // on the device, the spring included. The object itself is not deleted; that is left to the
  // caller, as in ClearButtonJolt.
  if (!device_ || !effect || !effect->GetInterface()) return false;
  if (effect->GetOwner() != this) return false;
  const DiResult result = ForceReleaseEffect(device_, effect->GetInterface());
  effect->DropInterface();
  // The spring is not one of the counted effects.
  if (effect != springEffect_ && effectCount_ > 0) --effectCount_;
  return DiSucceeded(result);
}

void FFSidewinder::SetButtonJolt(int32_t button, int32_t magnitude, int32_t direction,
                                 int32_t frequency) {
  if (!device_ || button < 0 || button >= kButtons) return;
  // The old jolt goes before the new one is made, so a button can be changed even with ten effects
  // in being: once the old interface is released the count falls from ten to nine, and the new one
  // fits.
  if (buttonEffects_[static_cast<size_t>(button)]) ClearButtonJolt(button);
  FFEffect* effect = nullptr;
  // Zero selects a constant force, which has no frequency. The button number doubles as the
  // trigger in both cases.
  if (frequency != 0)
    effect = CreatePeriodicEffect(kSine, frequency, direction, magnitude, 0, 0, 0, 0, 0, button);
  else
    effect = CreateConstantForceEffect(kInfinite, direction, magnitude, 0, 0, 0, 0, button);
  // Not started: the stick plays it while the button is held.
  buttonEffects_[static_cast<size_t>(button)] = effect;
}

void FFSidewinder::ClearButtonJolt(int32_t button) {
  if (!device_ || button < 0 || button >= kButtons) return;
  FFEffect* effect = buttonEffects_[static_cast<size_t>(button)];
  buttonEffects_[static_cast<size_t>(button)] = nullptr;
  if (!effect) return;
  ReleaseEffect(effect);
  delete effect;
}

void FFSidewinder::SetVectorForce(int32_t magnitude, int32_t direction) {
  if (!device_ || Full()) return;
  // The first call makes and starts one endless effect; later calls change that same one, so it
  // takes a single place in the count.
  if (!vectorForceEffect_) {
    vectorForceEffect_ =
        CreateConstantForceEffect(kInfinite, direction, magnitude, 0, 0, 0, 0, kNoTrigger);
    if (vectorForceEffect_) vectorForceEffect_->Start();
    return;
  }
  vectorForceEffect_->SetMagnitude(magnitude);
  vectorForceEffect_->SetDirection(direction);
}

void FFSidewinder::EnableForces() {
  if (device_) device_->SendForceFeedbackCommand(kDisffcSetActuatorsOn);
}

void FFSidewinder::DisableForces() {
  if (device_) device_->SendForceFeedbackCommand(kDisffcSetActuatorsOff);
}

void FFSidewinder::ClearForces() {
  if (!device_) return;
  device_->SendForceFeedbackCommand(kDisffcStopAll);
  // A stopped jolt would play again at the next press of its button, so each is released as well.
  for (int32_t button = 0; button < kButtons; ++button)
    if (buttonEffects_[static_cast<size_t>(button)]) ClearButtonJolt(button);
  ResetAxisSpring(kBothAxes);
}

uint32_t FFSidewinder::ForceState() {
  uint32_t state = 0;
  // A failed query reads as no flags, so forces then count as inactive and the safety switch as
  // off.
  if (!device_ || DiFailed(device_->GetForceFeedbackState(&state))) return 0;
  return state;
}

bool FFSidewinder::IsForceActive() {
  return (ForceState() & (kDigffsActuatorsOn | kDigffsPowerOn)) != 0;
}

uint32_t FFSidewinder::GetStatusBit4() { return (ForceState() & kDigffsSafetySwitchOn) ? 1 : 0; }

void FFSidewinder::SetAxisSpringOffset(int32_t axis, int32_t percent) {
  if (!device_ || !springEffect_) return;
  if (axis == 0) springEffect_->SetOffsetX(percent);
  if (axis == 1) springEffect_->SetOffsetY(percent);
}

void FFSidewinder::SetAxisSpringStrength(int32_t axis, int32_t percent) {
  if (!device_ || !springEffect_) return;
  if (axis == 0 || axis == kBothAxes) springEffect_->SetStrengthX(percent);
  if (axis == 1 || axis == kBothAxes) springEffect_->SetStrengthY(percent);
}

void FFSidewinder::ResetAxisSpring(int32_t axis) {
  if (!device_ || !springEffect_) return;
  if (axis == 0 || axis == kBothAxes) {
    // Create made the default 50, the strength the spring started with, so unless it was changed a
    // reset restores the opening state.
    springEffect_->SetStrengthX(defaultSpringStrength_);
    springEffect_->SetOffsetX(0);
  }
  if (axis == 1 || axis == kBothAxes) {
    springEffect_->SetStrengthY(defaultSpringStrength_);
    springEffect_->SetOffsetY(0);
  }
}

int32_t FFSidewinder::GetAxisSpringOffset(int32_t axis) {
  if (!device_ || !springEffect_) return 0;
  if (axis == 0) return springEffect_->GetOffsetX();
  if (axis == 1) return springEffect_->GetOffsetY();
  return 0;
}

int32_t FFSidewinder::GetAxisSpringStrength(int32_t axis) {
  if (!device_ || !springEffect_) return 0;
  if (axis == 0) return springEffect_->GetStrengthX();
  if (axis == 1) return springEffect_->GetStrengthY();
  return 0;
}
