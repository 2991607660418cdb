/*
 * Wraps DirectInput effects so that callers can create, play and adjust them in percent and
 * degrees. Each constructor first points the parameter record at storage inside the object, has a
 * creating function fill the interface slot, then reads the parameters back, so that the record
 * mirrors the device. Later setters either go through a force helper or change one field of the
 * type-specific block and send the block whole. The base class finds that block through virtual
 * calls, and the owner releases the interface when the effect is destroyed.
 */
#include "app/input/force/FFEffect.h"

#include <algorithm>
#include <cmath>

#include "app/input/force/FFSidewinder.h"
#include "app/input/force/ForceEffects.h"

using namespace plat;

namespace {

// Serves percent and degrees alike: 50 percent becomes 5000, 90 degrees becomes 9000.
constexpr int32_t kUnitsPerPercent = 100;
constexpr int32_t kMaxDirection = 36000;

int32_t Units(int32_t percent) { return percent * kUnitsPerPercent; }
uint32_t UnitsU(uint32_t value) { return value * kUnitsPerPercent; }

// A period in microseconds; below 1 Hz there is no wave to speak of, so 1 Hz it is.
uint32_t PeriodOf(int32_t hertz) {
  const double h = std::max(hertz, 1);
  // Rounded to the nearest microsecond: 60 Hz gives 16667, while 0 or a negative frequency gives
  // 1000000.
  return static_cast<uint32_t>(std::trunc(1000000.0 / h + 0.5));
}

}  // namespace

// ---- FFEffect ----

FFEffect::FFEffect(FFSidewinder* owner) : owner_(owner) {
  envelope_.dwSize = sizeof(DiEnvelope);
  params_.dwSize = kDiEffectSize;
  // With polar coordinates the angle sits in the first direction element, which is why
  // GetDirection reads directions_[0].
  params_.dwFlags = kDiEffObjectOffsets | kDiEffPolar;
  params_.cAxes = kAxisCapacity;
  // These pointers lead into this very object, so a copied record would still point at the
  // original's arrays; copying is deleted for that reason.
  params_.rgdwAxes = axes_;
  params_.rglDirection = directions_;
  params_.lpEnvelope = &envelope_;
  params_.cbTypeSpecificParams = 0;
  params_.lpvTypeSpecificParams = nullptr;
}

// The derived part is already gone here, so a virtual call made from ReleaseEffect would reach the
// base version, and GetTypeParams would give null.
FFEffect::~FFEffect() {
  if (owner_) owner_->ReleaseEffect(this);
  owner_ = nullptr;
}

DirectInputDevice2* FFEffect::OwnerDevice() const { return owner_ ? owner_->GetDevice() : nullptr; }

// Without an interface the device is not asked, and the result is the size of the type block
// instead of a DirectInput code.
DiResult FFEffect::GetParameters(uint32_t flags) {
  if (!effect_) {
    params_.cbTypeSpecificParams = GetTypeParamsSize();
    return static_cast<DiResult>(params_.cbTypeSpecificParams);
  }
  // The record names as many axes as its arrays hold; the device says how many it uses.
  params_.cAxes = kAxisCapacity;
  // The virtual calls let this base code hand over the derived class's own block; an effect
  // without one passes size 0 and null.
  params_.cbTypeSpecificParams = GetTypeParamsSize();
  params_.lpvTypeSpecificParams = GetTypeParams();
  params_.lpEnvelope = &envelope_;
  return effect_->GetParameters(&params_, flags);
}

// The flags choose which parts of the record reach the device; other changed fields stay local.
// The axis count is left as the last GetParameters set it.
DiResult FFEffect::SetParameters(uint32_t flags) {
  if (!effect_) {
    params_.cbTypeSpecificParams = GetTypeParamsSize();
    return static_cast<DiResult>(params_.cbTypeSpecificParams);
  }
  params_.cbTypeSpecificParams = GetTypeParamsSize();
  params_.lpvTypeSpecificParams = GetTypeParams();
  params_.lpEnvelope = &envelope_;
  return effect_->SetParameters(&params_, flags);
}

// One iteration with no flags: effects already playing are not stopped.
bool FFEffect::Start() { return effect_ && DiSucceeded(effect_->Start(1, 0)); }

void FFEffect::Stop() {
  if (effect_) effect_->Stop();
}

// A failed status query counts as not playing.
bool FFEffect::IsPlaying() {
  uint32_t status = 0;
  return effect_ && DiSucceeded(effect_->GetEffectStatus(&status)) && (status & kDiEgesPlaying);
}

// The lowest gain is 1 unit, not 0: 0 percent sends 1, and 150 percent sends 10000.
void FFEffect::SetGain(int32_t percent) {
  if (effect_) ForceSetGain(effect_, static_cast<uint32_t>(std::clamp(Units(percent), 1, 10000)));
}

// The result is in device units, 5000 for 50 percent. The outcome of the read is not checked, so
// after a failure this is the value the record last held.
uint32_t FFEffect::GetGain() {
  if (!effect_) return 0;
  GetParameters(kDiEpGain);
  return params_.dwGain;
}

void FFEffect::SetDirection(int32_t degrees) {
  if (effect_) ForceSetDirection(effect_, std::min(Units(degrees), kMaxDirection));
}

// In hundredths of a degree: 9000 for 90 degrees.
int32_t FFEffect::GetDirection() {
  if (!effect_) return 0;
  GetParameters(kDiEpAllParams);
  return directions_[0];
}

void FFEffect::SetDuration(uint32_t value) {
  if (effect_) ForceSetDuration(effect_, UnitsU(value));
}

uint32_t FFEffect::GetDuration() {
  if (!effect_) return 0;
  GetParameters(kDiEpAllParams);
  return params_.dwDuration;
}

// ---- FFPeriodicEffect ----

FFPeriodicEffect::FFPeriodicEffect(FFSidewinder* owner, int32_t type, uint32_t duration,
                                   int32_t frequency, int32_t magnitude, int32_t direction,
                                   int32_t offset, uint32_t attackTime, int32_t attackLevel,
                                   uint32_t fadeTime, int32_t fadeLevel, int32_t trigger)
    : FFEffect(owner) {
  params_.cbTypeSpecificParams = sizeof block_;
  params_.lpvTypeSpecificParams = &block_;
  // Creation belongs in this constructor and not in the base one: only once the base is built do
  // the virtual calls in GetParameters find block_.
  ForceCreatePeriodic(OwnerDevice(), InterfaceSlot(), type, duration, PeriodOf(frequency),
                      Units(direction), static_cast<uint32_t>(Units(magnitude)), Units(offset),
                      UnitsU(attackTime), static_cast<uint32_t>(Units(attackLevel)),
                      UnitsU(fadeTime), static_cast<uint32_t>(Units(fadeLevel)), trigger);
  // Fills block_ with the values in force. The setters below change one field and send the whole
  // block, so without this read they would send unset values for the rest.
  GetParameters(kDiEpAllParams);
}

// Here the strength travels as the wave's magnitude: the flag sends the block alone, so dwGain
// changes only in the record.
void FFPeriodicEffect::SetGain(int32_t percent) {
  if (!effect_) return;
  const uint32_t gain = static_cast<uint32_t>(std::clamp(Units(percent), 1, 10000));
  params_.dwGain = gain;
  block_.dwMagnitude = gain;
  SetParameters(kDiEpTypeSpecificParams);
}

void FFPeriodicEffect::SetOffset(int32_t percent) {
  if (!effect_) return;
  block_.lOffset = Units(std::clamp(percent, -100, 100));
  SetParameters(kDiEpTypeSpecificParams);
}

// Limited, not wrapped: 360 degrees becomes 359 and is sent as 35900.
void FFPeriodicEffect::SetPhase(int32_t degrees) {
  if (!effect_) return;
  block_.dwPhase = static_cast<uint32_t>(Units(std::clamp(degrees, 0, 359)));
  SetParameters(kDiEpTypeSpecificParams);
}

void FFPeriodicEffect::SetFrequency(int32_t hertz) {
  if (!effect_) return;
  block_.dwPeriod = PeriodOf(hertz);
  SetParameters(kDiEpTypeSpecificParams);
}

// ---- FFConstantForceEffect ----

FFConstantForceEffect::FFConstantForceEffect(FFSidewinder* owner, uint32_t duration,
                                             int32_t direction, int32_t magnitude,
                                             uint32_t attackTime, int32_t attackLevel,
                                             uint32_t fadeTime, int32_t fadeLevel, int32_t trigger)
    : FFEffect(owner) {
  params_.cbTypeSpecificParams = sizeof block_;
  params_.lpvTypeSpecificParams = &block_;
  ForceCreateConstant(OwnerDevice(), InterfaceSlot(), duration, Units(direction), Units(magnitude),
                      UnitsU(attackTime), static_cast<uint32_t>(Units(attackLevel)),
                      UnitsU(fadeTime), static_cast<uint32_t>(Units(fadeLevel)), trigger);
  GetParameters(kDiEpAllParams);
}

// The sign is kept, so -50 percent sends -5000 and the force pushes the opposite way. The read
// must come before the assignment, or it would overwrite the new value with the old one.
void FFConstantForceEffect::SetMagnitude(int32_t percent) {
  if (!effect_) return;
  const int32_t value = std::clamp(Units(percent), -10000, 10000);
  GetParameters(kDiEpTypeSpecificParams);
  block_.lMagnitude = value;
  SetParameters(kDiEpTypeSpecificParams);
}

// ---- FFSpringEffect ----

FFSpringEffect::FFSpringEffect(FFSidewinder* owner, uint32_t duration, int32_t xStrength,
                               int32_t xOffset, int32_t yStrength, int32_t yOffset, int32_t trigger)
    : FFEffect(owner) {
  // The size covers both conditions, one per axis, so each later update sends the two axes
  // together.
  params_.cbTypeSpecificParams = sizeof conditions_;
  params_.lpvTypeSpecificParams = conditions_;
  params_.cAxes = 2;
  params_.dwDuration = kDiInfinite;
  ForceCreateSpring(OwnerDevice(), InterfaceSlot(), duration, Units(xStrength), Units(xOffset),
                    Units(yStrength), Units(yOffset), trigger);
  GetParameters(kDiEpAllParams);
}

// Both coefficients get the same value, so the spring is equally stiff on either side, and the
// strength getters need to read only the positive one. The axis is not checked: it must be 0 for X
// or 1 for Y.
void FFSpringEffect::SetStrength(int axis, int32_t percent) {
  if (!effect_) return;
  const int32_t value = Units(std::clamp(percent, -100, 100));
  conditions_[axis].lPositiveCoefficient = value;
  conditions_[axis].lNegativeCoefficient = value;
  SetParameters(kDiEpTypeSpecificParams);
}

// Moves the spring's centre: 25 percent puts it at 2500 on that axis and leaves the strength
// alone.
void FFSpringEffect::SetOffset(int axis, int32_t percent) {
  if (!effect_) return;
  conditions_[axis].lOffset = Units(std::clamp(percent, -100, 100));
  SetParameters(kDiEpTypeSpecificParams);
}

void FFSpringEffect::SetStrengthX(int32_t percent) { SetStrength(0, percent); }
void FFSpringEffect::SetStrengthY(int32_t percent) { SetStrength(1, percent); }
void FFSpringEffect::SetOffsetX(int32_t percent) { SetOffset(0, percent); }
void FFSpringEffect::SetOffsetY(int32_t percent) { SetOffset(1, percent); }

// ---- FFROMEffect ----

FFROMEffect::FFROMEffect(FFSidewinder* owner, const Guid& identifier, int32_t gain,
                         int32_t direction, uint32_t duration, int32_t trigger)
    : FFEffect(owner) {
  // An effect built into the device, chosen by its identifier. It has no type block, so the base
  // versions of the virtual methods serve it, and SetGain changes its true gain and not a
  // magnitude.
  ForceCreateROM(OwnerDevice(), InterfaceSlot(), identifier, duration,
                 static_cast<uint32_t>(Units(gain)), Units(direction), trigger);
  GetParameters(kDiEpAllParams);
}
