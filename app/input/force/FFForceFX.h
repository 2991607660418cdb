// The force device of a stick served by the stick driver library ("iforce.dll", loaded by
// name, its functions looked up by name): each operation goes to one driver function, and
// the device keeps the springs of both axes itself. No such library exists here unless a
// built-in module provides it, so loading fails as a missing library does and the manager
// goes on without a device.
#pragma once

#include <cstdint>
#include <memory>

#include "app/input/force/FFJoystick.h"

// The driver's functions: 32-bit integer arguments, as the manager passes them.
namespace stickdriver {
constexpr char kLibrary[] = "iforce.dll";
constexpr int kStateBytes = 60;
using InitStick = int32_t (*)(uint8_t* state);
using SetJoystickPort = void (*)(int32_t port);
using NoArguments = void (*)();
using GetStickStatus = void (*)(uint8_t* status);
using Spring = void (*)(int32_t offset, int32_t strength, int32_t strength2);
using Jolt = void (*)(int32_t magnitude, int32_t direction, int32_t duration);
using ButtonReflexJolt = void (*)(int32_t button, int32_t magnitude, int32_t direction,
                                  int32_t halfPeriod, int32_t period);
using OneArgument = void (*)(int32_t value);
using Vibration = void (*)(int32_t low, int32_t high, int32_t frequency);
using TwoArguments = void (*)(int32_t first, int32_t second);
}  // namespace stickdriver

// Loads the library (once; the handle is kept) and looks up every function; false when the
// library or any function is missing.
bool LoadForceStickDriver();
// Frees the library; the program never calls it while it runs.
void UnloadForceStickDriver();
extern bool gForceStickDriverLoaded;
extern int32_t gForceStickCount;

class FFForceFX : public FFJoystick {
 public:
  static bool LoadDriver();
  // Clears the loaded flag when no device is left; the library stays loaded.
  static bool ReleaseDriver();
  // The stick on port 1, else the one on port 2, else null.
  static FFForceFX* Create();

  explicit FFForceFX(int32_t port);
  ~FFForceFX() override;

  uint8_t GetStatusByte(int index);
  bool HasStick() const { return stickState_ != nullptr; }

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

  void Jolt(int32_t magnitude, int32_t direction, int32_t duration);
  void StartXVibration(int32_t low, int32_t high, int32_t frequency);
  void StopXVibration();
  void StartYVibration(int32_t low, int32_t high, int32_t frequency);
  void StopYVibration();
  void StartBuffeting(int32_t magnitude);
  void StopBuffeting();
  void ClearVectorForce();
  void SetXYForce(int32_t x, int32_t y);

 private:
  void SendX();
  void SendY();

  int32_t xSpringOffset_ = 0;
  int32_t ySpringOffset_ = 0;
  int32_t xSpringHalfStrength_ = 0;
  int32_t ySpringHalfStrength_ = 0;
  std::unique_ptr<uint8_t[]> stickState_;
};
