// The force device of a DirectInput force-feedback joystick: it opens the first such stick,
// keeps a centring spring running on both axes from its opening to its end, and makes,
// holds and releases the effects the manager and its own operations need (at most ten
// through its three making operations at once).
#pragma once

#include <array>
#include <cstdint>

#include "app/input/force/FFEffect.h"
#include "app/input/force/FFJoystick.h"
#include "platform/input/DirectInput.h"

class FFSidewinder : public FFJoystick {
 public:
  static constexpr uint32_t kMaxEffects = 10;
  static constexpr int32_t kButtons = 16;
  static constexpr int32_t kNoTrigger = -1;
  static constexpr uint32_t kInfinite = plat::kDiInfinite;

  // Null when no stick slot exists or no force-feedback stick opens.
  static FFSidewinder* Create(plat::Hwnd window);
  FFSidewinder(plat::DirectInputDevice2* device, plat::DirectInput* directInput);
  ~FFSidewinder() override;

  void SetButtonJolt(int32_t button, int32_t magnitude, int32_t direction,
                     int32_t frequency) override;
  void ClearButtonJolt(int32_t button) override;
  void SetVectorForce(int32_t magnitude, int32_t direction) override;
  void EnableForces() override;
  void DisableForces() override;
  void ClearForces() override;
  bool IsForceActive() override;
  uint32_t GetStatusBit4() override;
  void SetAxisSpringOffset(int32_t axis, int32_t percent) override;
  void SetAxisSpringStrength(int32_t axis, int32_t percent) override;
  void ResetAxisSpring(int32_t axis) override;
  int32_t GetAxisSpringOffset(int32_t axis) override;
  int32_t GetAxisSpringStrength(int32_t axis) override;

  // Null once ten effects exist; an effect whose creation failed is still made and counted.
  FFPeriodicEffect* CreatePeriodicEffect(int32_t type, int32_t frequency, int32_t direction,
                                         int32_t magnitude, int32_t offset, uint32_t attackTime,
                                         int32_t attackLevel, uint32_t fadeTime, int32_t fadeLevel,
                                         int32_t trigger);
  FFConstantForceEffect* CreateConstantForceEffect(uint32_t duration, int32_t direction,
                                                   int32_t magnitude, uint32_t attackTime,
                                                   int32_t attackLevel, uint32_t fadeTime,
                                                   int32_t fadeLevel, int32_t trigger);
  FFROMEffect* CreateROMEffect(const plat::Guid& identifier, int32_t direction, uint32_t duration,
                               int32_t gain, int32_t trigger);
  bool ReleaseEffect(FFEffect* effect);
  plat::DirectInputDevice2* GetDevice() const { return device_; }
  uint32_t GetEffectCount() const { return effectCount_; }
  FFEffect* GetButtonEffect(int32_t button) const {
    return button >= 0 && button < kButtons ? buttonEffects_[static_cast<size_t>(button)] : nullptr;
  }

 private:
  bool Full() const { return effectCount_ >= kMaxEffects; }
  uint32_t ForceState();

  plat::DirectInputDevice2* device_;
  plat::DirectInput* directInput_;
  std::array<FFEffect*, kButtons> buttonEffects_{};
  FFConstantForceEffect* vectorForceEffect_ = nullptr;
  FFSpringEffect* springEffect_ = nullptr;
  uint32_t effectCount_ = 0;
};
