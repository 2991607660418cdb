// The force-effect library: free functions over DirectInput for force-feedback joysticks.
// It opens the first force-feedback joystick, makes effects of every standard kind and of
// the stick's own kinds with one call each, changes one parameter of an effect, releases
// effects, reads the stick, loads effects from effect files through the stick software's
// effect object, registers that object's class, and names result codes. Every function
// returns a DirectInput result (negative on failure) unless it says otherwise, checks its
// pointers first and shows nothing to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input/DirectInput.h"
#include "platform/input/Joystick.h"

using plat::DiResult;

// The stick software's effect object, as far as the library calls it.
extern const plat::Guid kVfxObjectClass;
extern const plat::Guid kVfxObjectInterface;
class VfxEffectObject {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // Mode 1 makes the one effect of the file into *effects; mode 0 tells the number of
  // effects and the size of their extra data; mode 2 makes them all.
  virtual DiResult CreateEffectFromFile(plat::DirectInputDevice2* device,
                                        plat::DirectInputEffect** effects, uint32_t* count,
                                        const char* file, uint32_t* extraSize, void* extra,
                                        uint32_t mode, uint32_t reserved) = 0;
  virtual DiResult CreateEffectFromBuffer(plat::DirectInputDevice2* device,
                                          plat::DirectInputEffect** effects, uint32_t* count,
                                          const void* buffer, uint32_t size, uint32_t* extraSize,
                                          void* extra, uint32_t mode, uint32_t reserved) = 0;

 protected:
  virtual ~VfxEffectObject() = default;
};

constexpr DiResult kSfErrSystemInit = static_cast<DiResult>(0x8004050Eu);
constexpr DiResult kEInvalidArg = plat::kDiErrInvalidParam;

// Cooperative flags of the default opening: exclusive, foreground.
constexpr uint32_t kForceDefaultCooperation = plat::kDisclExclusive | plat::kDisclForeground;

// ---- Opening and state ----
DiResult ForceOpenDevice(plat::Hwnd window, plat::Hinstance instance, plat::DirectInput** input,
                         plat::DirectInputDevice2** device, uint32_t cooperativeFlags);
DiResult ForceOpenDefaultDevice(plat::Hwnd window, plat::DirectInput** input,
                                plat::DirectInputDevice2** device);
DiResult ForceReadState(plat::DirectInputDevice2* device, plat::DiJoyState* state);

// ---- Releasing ----
// Without an effect, every effect of the device.
DiResult ForceReleaseEffect(plat::DirectInputDevice2* device, plat::DirectInputEffect* effect);
DiResult ForceReleaseAllEffects(plat::DirectInputDevice2* device);

// ---- One parameter ----
DiResult ForceSetGain(plat::DirectInputEffect* effect, uint32_t gain);
DiResult ForceSetDirection(plat::DirectInputEffect* effect, int32_t direction);
DiResult ForceSetDuration(plat::DirectInputEffect* effect, uint32_t duration);
DiResult ForceSetDirectionAndMagnitude(plat::DirectInputEffect* effect, int32_t magnitude,
                                       int32_t direction);
DiResult ForceSetConstantMagnitude(plat::DirectInputEffect* effect, int32_t magnitude);

// ---- Creating (the out-pointer is none unless the creation succeeds) ----
// Periodic types 1 to 8: sine, cosine, square, square from half way, triangle, triangle
// from half way, sawtooth up, sawtooth down.
DiResult ForceCreatePeriodic(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                             int32_t type, uint32_t duration, uint32_t period, int32_t direction,
                             uint32_t magnitude, int32_t offset, uint32_t attackTime,
                             uint32_t attackLevel, uint32_t fadeTime, uint32_t fadeLevel,
                             int32_t triggerButton);
DiResult ForceCreateConstant(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                             uint32_t duration, int32_t direction, int32_t magnitude,
                             uint32_t attackTime, uint32_t attackLevel, uint32_t fadeTime,
                             uint32_t fadeLevel, int32_t triggerButton);
DiResult ForceCreateRamp(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                         uint32_t duration, int32_t direction, int32_t start, int32_t end,
                         uint32_t attackTime, uint32_t attackLevel, uint32_t fadeTime,
                         uint32_t fadeLevel, int32_t triggerButton);
// Kinds 11 spring, 12 inertia, 13 damper, 14 friction.
constexpr int32_t kForceSpring = 11, kForceInertia = 12, kForceDamper = 13, kForceFriction = 14;
DiResult ForceCreateCondition(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                              int32_t kind, uint32_t duration, int32_t xStrength, int32_t xOffset,
                              int32_t yStrength, int32_t yOffset, int32_t triggerButton);
DiResult ForceCreateSpring(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                           uint32_t duration, int32_t xStrength, int32_t xOffset, int32_t yStrength,
                           int32_t yOffset, int32_t triggerButton);
DiResult ForceCreateDamper(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                           uint32_t duration, int32_t xStrength, int32_t xOffset, int32_t yStrength,
                           int32_t yOffset, int32_t triggerButton);
DiResult ForceCreateInertia(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                            uint32_t duration, int32_t xStrength, int32_t xOffset,
                            int32_t yStrength, int32_t yOffset, int32_t triggerButton);
DiResult ForceCreateFriction(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                             uint32_t duration, int32_t xStrength, int32_t yStrength,
                             int32_t triggerButton);
DiResult ForceCreateROM(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                        const plat::Guid& identifier, uint32_t duration, uint32_t gain,
                        int32_t direction, int32_t triggerButton);
DiResult ForceCreateDeviceForce(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                                int32_t magnitude, int32_t direction);
// Axis 1 X, 2 Y.
DiResult ForceCreateDeviceAxisForce(plat::DirectInputDevice2* device,
                                    plat::DirectInputEffect** effect, int32_t magnitude,
                                    int32_t axis);
DiResult ForceCreateDeviceEffect(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                                 int32_t value);
DiResult ForceCreateDeviceEffectTimed(plat::DirectInputDevice2* device,
                                      plat::DirectInputEffect** effect, int32_t value,
                                      uint32_t duration, uint32_t gain, int32_t direction);
DiResult ForceCreateDeviceEffectMode(plat::DirectInputDevice2* device,
                                     plat::DirectInputEffect** effect, int32_t value,
                                     int32_t parameter);
DiResult ForceCreateDeviceEffectModeTimed(plat::DirectInputDevice2* device,
                                          plat::DirectInputEffect** effect, int32_t value,
                                          int32_t parameter, uint32_t duration, uint32_t gain,
                                          int32_t direction);
DiResult ForceCreateDeviceStored(plat::DirectInputDevice2* device, plat::DirectInputEffect** effect,
                                 uint32_t duration, int32_t first, int32_t second,
                                 int32_t switchValue, int32_t third, int32_t triggerButton);

// ---- Effect files ----
DiResult ForceCreateEffectFromFile(plat::DirectInputDevice2* device,
                                   plat::DirectInputEffect** effect, const char* file);
DiResult ForceCreateEffectFromBuffer(plat::DirectInputDevice2* device,
                                     plat::DirectInputEffect** effect, const void* buffer,
                                     uint32_t size);
// Every effect of the file or buffer; effects is emptied first.
DiResult ForceCreateEffectsFromFile(plat::DirectInputDevice2* device,
                                    std::vector<plat::DirectInputEffect*>* effects,
                                    const char* file);
DiResult ForceCreateEffectsFromBuffer(plat::DirectInputDevice2* device,
                                      std::vector<plat::DirectInputEffect*>* effects,
                                      const void* buffer, uint32_t size);
// Writes the effect object's class under the classes root; false at the first failure.
bool RegisterVFXObject(const char* serverPath);

// ---- Names and texts ----
// The code's name, or its digits in lower-case hexadecimal; cut to the buffer's size.
void ForceErrorName(DiResult code, char* buffer, size_t size);
// Reads joystick number and writes what the reading says; true only when it succeeded.
// The texts are for developers and stay in English.
bool ForceJoystickErrorText(uint32_t joystick, plat::JoyInfoEx* reading, char* buffer, size_t size);
