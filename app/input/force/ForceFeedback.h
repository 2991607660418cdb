// The force-feedback manager: at most one force device, a DirectInput force-feedback
// joystick tried first and a stick-driver stick as the fallback, and above it a small set of
// named triggers in uniform units: magnitudes 0 to 1 (signed ones -1 to 1), whole degrees,
// Hz and milliseconds. The devices get integer percents, the integer part of value x 100.
// For the DirectInput device the manager makes and owns the seven standard effects that
// carry the triggers. Every operation does nothing, or gives 0, without a device; the
// triggers that start or set forces also do nothing while the manager is not enabled.
#pragma once

#include <cstdint>

#include "app/input/force/FFJoystick.h"
#include "platform/base/WinTypes.h"

class FFEffect;

class ForceFeedback {
 public:
  enum DeviceKind : int32_t { kNoDevice = 0, kDirectInputDevice = 1, kStickDriverDevice = 2 };
  // The standard effects, in the order they are made.
  enum StandardEffect : int {
    kJoltEffect,
    kVectorEffect,
    kXForceEffect,
    kYForceEffect,
    kXVibrationEffect,
    kYVibrationEffect,
    kBuffetingEffect,
    kStandardEffectCount
  };

  static void SetWindow(plat::Hwnd window);
  // Opens a device and its effects once; true while a device is open.
  static bool Init();
  static void Shutdown(bool releaseDriver);
  static void Enable();
  static void Disable();
  static void StopAll();

  static void Jolt(double magnitude, int32_t direction, int32_t durationMs);
  static void SetButtonJolt(int32_t button, double magnitude, int32_t direction, double frequency);
  static void ClearButtonJolt(int32_t button);
  static void StartXVibration(double low, double high, double frequency);
  static void StopXVibration();
  static void StartYVibration(double low, double high, double frequency);
  static void StopYVibration();
  static void SetVectorForce(double magnitude, int32_t direction);
  static void SetXYForce(double x, double y);
  static void ClearVectorForce();
  static void StartBuffeting(double magnitude);
  static void StopBuffeting();
  static void SetAxisSpringOffset(int32_t axis, double value);
  static void SetAxisSpringStrength(int32_t axis, double value);
  static void ResetAxisSpring(int32_t axis);
  static float GetAxisSpringOffset(int32_t axis);
  static double GetAxisSpringStrength(int32_t axis);

  static DeviceKind GetDeviceKind();
  static FFJoystick* GetDevice();
  static bool IsEnabled();
  static FFEffect* GetStandardEffect(StandardEffect which);
};
