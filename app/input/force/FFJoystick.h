// The force device behind the force-feedback manager: a stick whose motors play forces.
// Two kinds derive from it, the DirectInput force-feedback joystick (FFSidewinder) and the
// stick served by the stick driver library (FFForceFX). Percent and whole degrees here.
#pragma once

#include <cstdint>

class FFJoystick {
 public:
  FFJoystick() = default;
  virtual ~FFJoystick() = default;
  FFJoystick(const FFJoystick&) = delete;
  FFJoystick& operator=(const FFJoystick&) = delete;

  // A force the device plays by itself while the button is held; frequency 0 is steady.
  virtual void SetButtonJolt(int32_t button, int32_t magnitude, int32_t direction,
                             int32_t frequency) = 0;
  virtual void ClearButtonJolt(int32_t button) = 0;
  virtual void SetVectorForce(int32_t magnitude, int32_t direction) = 0;
  virtual void EnableForces() = 0;
  virtual void DisableForces() = 0;
  virtual void ClearForces() = 0;
  virtual bool IsForceActive() = 0;
  virtual uint32_t GetStatusBit4() = 0;
  // Axis 0 the stick's left-right axis (ailerons), 1 its fore-aft axis (elevator), 2 both.
  virtual void SetAxisSpringOffset(int32_t axis, int32_t percent) = 0;
  virtual void SetAxisSpringStrength(int32_t axis, int32_t percent) = 0;
  virtual void ResetAxisSpring(int32_t axis) = 0;
  // In the device's own units.
  virtual int32_t GetAxisSpringOffset(int32_t axis) = 0;
  virtual int32_t GetAxisSpringStrength(int32_t axis) = 0;

  void SetDefaultSpringStrength(int32_t percent) { defaultSpringStrength_ = percent; }
  int32_t GetDefaultSpringStrength() const { return defaultSpringStrength_; }

 protected:
  int32_t defaultSpringStrength_ = 50;
};
