// A DirectInput-shaped joystick device with force feedback over the host's force motors
// (SDL haptics on the SDL host, a recording stick on the headless host). Results, flags,
// effect identifiers and units keep the numbers the system's code carries: magnitudes,
// gains and coefficients of 10000, directions in hundredths of a degree, times in
// microseconds. The effect record carries pointers, so it is wider here than the system's
// 52 bytes; its size word still says 52, and the device takes that (or our own size).
//
// The standard kinds map onto the host's effects: the constant force, the periodic kinds
// (the host has no square wave: a square plays as a sine), the ramp and the four
// conditions. The host has no per-effect gain, so the gain scales the levels sent. Of the
// stick's own stored effects the buffeting one is played as a 12 Hz sine on the fore-aft
// axis at the effect's gain; the stick's other device-specific kinds are unsupported.
#pragma once

#include <cstdint>

#include "platform/base/Guid.h"
#include "platform/base/WinTypes.h"

namespace plat {

using DiResult = int32_t;

constexpr DiResult kDiOk = 0;
constexpr DiResult kDiFalse = 1;
constexpr DiResult kDiDownloadSkipped = 3;
constexpr DiResult kDiErrUnsupported = static_cast<DiResult>(0x80004001u);
constexpr DiResult kDiErrNoInterface = static_cast<DiResult>(0x80004002u);
constexpr DiResult kDiErrGeneric = static_cast<DiResult>(0x80004005u);
constexpr DiResult kDiErrNoAggregation = static_cast<DiResult>(0x80040110u);
constexpr DiResult kDiErrDeviceNotReg = static_cast<DiResult>(0x80040154u);
constexpr DiResult kDiErrDeviceFull = static_cast<DiResult>(0x80040201u);
constexpr DiResult kDiErrMoreData = static_cast<DiResult>(0x80040202u);
constexpr DiResult kDiErrNotDownloaded = static_cast<DiResult>(0x80040203u);
constexpr DiResult kDiErrNotExclusiveAcquired = static_cast<DiResult>(0x80040205u);
constexpr DiResult kDiErrIncompleteEffect = static_cast<DiResult>(0x80040206u);
constexpr DiResult kDiErrNotAcquired = static_cast<DiResult>(0x8007000Cu);
constexpr DiResult kDiErrOutOfMemory = static_cast<DiResult>(0x8007000Eu);
constexpr DiResult kDiErrNotInitialized = static_cast<DiResult>(0x80070015u);
constexpr DiResult kDiErrInputLost = static_cast<DiResult>(0x8007001Eu);
constexpr DiResult kDiErrInvalidParam = static_cast<DiResult>(0x80070057u);
constexpr DiResult kDiErrAcquired = static_cast<DiResult>(0x800700AAu);
constexpr DiResult kDiErrOldDirectInputVersion = static_cast<DiResult>(0x8007047Eu);
constexpr DiResult kDiErrBetaDirectInputVersion = static_cast<DiResult>(0x80070481u);
constexpr bool DiSucceeded(DiResult r) { return r >= 0; }
constexpr bool DiFailed(DiResult r) { return r < 0; }

constexpr uint32_t kDirectInputVersion = 0x0500;

// The standard effects, the stick's own kinds and the second device interface.
extern const Guid kGuidConstantForce, kGuidRampForce, kGuidSquare, kGuidSine, kGuidTriangle,
    kGuidSawtoothUp, kGuidSawtoothDown, kGuidSpring, kGuidDamper, kGuidInertia, kGuidFriction;
extern const Guid kGuidStickStored, kGuidStickBuffeting, kGuidStickForce, kGuidStickMode;
extern const Guid kIidDirectInputDevice2;

// Device types and enumeration.
constexpr uint32_t kDiDevTypeJoystick = 4;
constexpr uint32_t kDiDevTypeJoystickTraditional = 2;
constexpr uint32_t kDiDevTypeHid = 0x00010000;
constexpr uint32_t kDiEdflAttachedOnly = 0x1;
constexpr uint32_t kDiEdflForceFeedback = 0x100;
constexpr int kDiEnumStop = 0;
constexpr int kDiEnumContinue = 1;

// Cooperative levels.
constexpr uint32_t kDisclExclusive = 0x1;
constexpr uint32_t kDisclNonExclusive = 0x2;
constexpr uint32_t kDisclForeground = 0x4;
constexpr uint32_t kDisclBackground = 0x8;

// Effect record flags, parameter flags, start flags and status.
constexpr uint32_t kDiEffObjectIds = 0x01;
constexpr uint32_t kDiEffObjectOffsets = 0x02;
constexpr uint32_t kDiEffCartesian = 0x10;
constexpr uint32_t kDiEffPolar = 0x20;
constexpr uint32_t kDiEffSpherical = 0x40;
constexpr uint32_t kDiEpDuration = 0x1;
constexpr uint32_t kDiEpSamplePeriod = 0x2;
constexpr uint32_t kDiEpGain = 0x4;
constexpr uint32_t kDiEpTriggerButton = 0x8;
constexpr uint32_t kDiEpTriggerRepeatInterval = 0x10;
constexpr uint32_t kDiEpAxes = 0x20;
constexpr uint32_t kDiEpDirection = 0x40;
constexpr uint32_t kDiEpEnvelope = 0x80;
constexpr uint32_t kDiEpTypeSpecificParams = 0x100;
constexpr uint32_t kDiEpAllParams = 0x1FF;
constexpr uint32_t kDiEpStart = 0x20000000;
constexpr uint32_t kDiEpNoRestart = 0x40000000;
constexpr uint32_t kDiEpNoDownload = 0x80000000;
constexpr uint32_t kDiEsSolo = 0x1;
constexpr uint32_t kDiEgesPlaying = 0x1;
constexpr uint32_t kDiInfinite = 0xFFFFFFFFu;
constexpr uint32_t kDiEbNoTrigger = 0xFFFFFFFFu;
constexpr uint32_t kDiFfNominalMax = 10000;
constexpr uint32_t kDiJofsX = 0, kDiJofsY = 4;
constexpr uint32_t kDiJofsButton0 = 0x30;

// Force-feedback commands and state.
constexpr uint32_t kDisffcReset = 0x01;
constexpr uint32_t kDisffcStopAll = 0x02;
constexpr uint32_t kDisffcPause = 0x04;
constexpr uint32_t kDisffcContinue = 0x08;
constexpr uint32_t kDisffcSetActuatorsOn = 0x10;
constexpr uint32_t kDisffcSetActuatorsOff = 0x20;
constexpr uint32_t kDigffsEmpty = 0x01;
constexpr uint32_t kDigffsStopped = 0x02;
constexpr uint32_t kDigffsPaused = 0x04;
constexpr uint32_t kDigffsActuatorsOn = 0x10;
constexpr uint32_t kDigffsActuatorsOff = 0x20;
constexpr uint32_t kDigffsPowerOn = 0x40;
constexpr uint32_t kDigffsPowerOff = 0x80;
constexpr uint32_t kDigffsSafetySwitchOn = 0x100;
constexpr uint32_t kDigffsSafetySwitchOff = 0x200;

// Properties.
constexpr uint32_t kDiPropAutoCenter = 9;
constexpr uint32_t kDiPropAutoCenterOff = 0;
constexpr uint32_t kDiPropAutoCenterOn = 1;
constexpr uint32_t kDiPhDevice = 0;

struct DiEnvelope {
  uint32_t dwSize = sizeof(DiEnvelope);
  uint32_t dwAttackLevel = 0;
  uint32_t dwAttackTime = 0;
  uint32_t dwFadeLevel = 0;
  uint32_t dwFadeTime = 0;
};
static_assert(sizeof(DiEnvelope) == 20, "the envelope is 20 bytes");

struct DiConstantForce {
  int32_t lMagnitude = 0;
};
struct DiRampForce {
  int32_t lStart = 0;
  int32_t lEnd = 0;
};
struct DiPeriodic {
  uint32_t dwMagnitude = 0;
  int32_t lOffset = 0;
  uint32_t dwPhase = 0;
  uint32_t dwPeriod = 0;
};
struct DiCondition {
  int32_t lOffset = 0;
  int32_t lPositiveCoefficient = 0;
  int32_t lNegativeCoefficient = 0;
  uint32_t dwPositiveSaturation = 0;
  uint32_t dwNegativeSaturation = 0;
  int32_t lDeadBand = 0;
};
static_assert(sizeof(DiConstantForce) == 4 && sizeof(DiRampForce) == 8 &&
                  sizeof(DiPeriodic) == 16 && sizeof(DiCondition) == 24,
              "the type-specific blocks keep their sizes");

constexpr uint32_t kDiEffectSize = 52;  // the record's size in the system's code
struct DiEffect {
  uint32_t dwSize = kDiEffectSize;
  uint32_t dwFlags = 0;
  uint32_t dwDuration = 0;
  uint32_t dwSamplePeriod = 0;
  uint32_t dwGain = 0;
  uint32_t dwTriggerButton = kDiEbNoTrigger;
  uint32_t dwTriggerRepeatInterval = 0;
  uint32_t cAxes = 0;
  uint32_t* rgdwAxes = nullptr;
  int32_t* rglDirection = nullptr;
  DiEnvelope* lpEnvelope = nullptr;
  uint32_t cbTypeSpecificParams = 0;
  void* lpvTypeSpecificParams = nullptr;
};

struct DiDeviceInstance {
  uint32_t dwSize = sizeof(DiDeviceInstance);
  Guid guidInstance;
  Guid guidProduct;
  uint32_t dwDevType = 0;
  char tszInstanceName[260] = {};
  char tszProductName[260] = {};
  Guid guidFFDriver;
  uint16_t wUsagePage = 0;
  uint16_t wUsage = 0;
};
static_assert(sizeof(DiDeviceInstance) == 580, "the device instance is 580 bytes");

struct DiJoyState {
  int32_t lX = 0, lY = 0, lZ = 0;
  int32_t lRx = 0, lRy = 0, lRz = 0;
  int32_t rglSlider[2] = {};
  uint32_t rgdwPOV[4] = {};
  uint8_t rgbButtons[32] = {};
};
static_assert(sizeof(DiJoyState) == 80, "the joystick state is 80 bytes");

struct DiPropHeader {
  uint32_t dwSize = 0;
  uint32_t dwHeaderSize = sizeof(DiPropHeader);
  uint32_t dwObj = 0;
  uint32_t dwHow = kDiPhDevice;
};
struct DiPropDword {
  DiPropHeader diph{sizeof(DiPropDword)};
  uint32_t dwData = 0;
};
static_assert(sizeof(DiPropDword) == 20, "the double-word property is 20 bytes");

struct DiDataFormat {
  uint32_t dwSize = 24;
  uint32_t dwObjSize = 16;
  uint32_t dwFlags = 0;
  uint32_t dwDataSize = 0;
  uint32_t dwNumObjs = 0;
};
// The standard joystick format (its data is a DiJoyState).
extern const DiDataFormat kDfDiJoystick;

class DirectInputEffect {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual DiResult GetEffectGuid(Guid* guid) = 0;
  virtual DiResult GetParameters(DiEffect* effect, uint32_t flags) = 0;
  virtual DiResult SetParameters(const DiEffect* effect, uint32_t flags) = 0;
  virtual DiResult Start(uint32_t iterations, uint32_t flags) = 0;
  virtual DiResult Stop() = 0;
  virtual DiResult GetEffectStatus(uint32_t* status) = 0;
  virtual DiResult Download() = 0;
  virtual DiResult Unload() = 0;

 protected:
  virtual ~DirectInputEffect() = default;
};

using DiEnumEffectsCallback = int (*)(DirectInputEffect* effect, void* context);

class DirectInputDevice {
 public:
  virtual DiResult QueryInterface(const Guid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual DiResult SetDataFormat(const DiDataFormat* format) = 0;
  virtual DiResult SetCooperativeLevel(Hwnd window, uint32_t flags) = 0;
  virtual DiResult SetProperty(uint32_t property, const DiPropHeader* header) = 0;
  virtual DiResult Acquire() = 0;
  virtual DiResult Unacquire() = 0;
  virtual DiResult GetDeviceState(uint32_t size, void* data) = 0;

 protected:
  virtual ~DirectInputDevice() = default;
};

class DirectInputDevice2 : public DirectInputDevice {
 public:
  virtual DiResult CreateEffect(const Guid& guid, const DiEffect* effect, DirectInputEffect** out,
                                void* outer) = 0;
  virtual DiResult GetForceFeedbackState(uint32_t* state) = 0;
  virtual DiResult SendForceFeedbackCommand(uint32_t command) = 0;
  virtual DiResult EnumCreatedEffectObjects(DiEnumEffectsCallback callback, void* context,
                                            uint32_t flags) = 0;
  virtual DiResult Poll() = 0;
};

using DiEnumDevicesCallback = int (*)(const DiDeviceInstance* instance, void* context);

class DirectInput {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual DiResult EnumDevices(uint32_t deviceType, DiEnumDevicesCallback callback, void* context,
                               uint32_t flags) = 0;
  virtual DiResult CreateDevice(const Guid& instance, DirectInputDevice** out, void* outer) = 0;

 protected:
  virtual ~DirectInput() = default;
};

// The entry point: the module instance of the program, the version it was written for
// (0x0300 to 0x0500).
DiResult DirectInputCreateA(Hinstance instance, uint32_t version, DirectInput** out, void* outer);

// Live objects, for tests that check nothing is left open.
int LiveDirectInputObjects();

}  // namespace plat
