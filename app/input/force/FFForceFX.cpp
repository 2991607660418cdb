/*
 * Drives a force stick through function pointers looked up in the stick driver library and held in
 * one shared table. LoadDriver must succeed before Create, because a device built while the loaded
 * flag is false stays without a stick. The constructor picks a port and asks the driver for a
 * stick; stickState_ stays set only if one answered, and it is tested before a force is sent.
 * Spring settings are kept here and sent whole for an axis after a change. gForceStickCount counts
 * living devices, with or without a stick, and holds back ReleaseDriver until it is zero.
 */
#include "app/input/force/FFForceFX.h"

#include <algorithm>

#include "platform/kernel/System.h"

bool gForceStickDriverLoaded = false;
int32_t gForceStickCount = 0;

namespace {

namespace sd = stickdriver;

struct Driver {
  plat::ModuleHandle library = nullptr;
  sd::InitStick initStick = nullptr;
  sd::SetJoystickPort setJoystickPort = nullptr;
  sd::NoArguments closeStick = nullptr;
  sd::GetStickStatus getStickStatus = nullptr;
  sd::NoArguments enableForces = nullptr, disableForces = nullptr, clearForces = nullptr;
  sd::Spring xSpring = nullptr, ySpring = nullptr;
  sd::Jolt jolt = nullptr;
  sd::ButtonReflexJolt buttonReflexJolt = nullptr;
  sd::OneArgument buttonReflexClear = nullptr;
  sd::Vibration xVibration = nullptr, yVibration = nullptr;
  sd::NoArguments xVibrationClear = nullptr, yVibrationClear = nullptr;
  sd::OneArgument buffeting = nullptr;
  sd::NoArguments buffetingClear = nullptr;
  sd::TwoArguments vectorForce = nullptr;
  sd::NoArguments vectorForceClear = nullptr;
  sd::TwoArguments xyVectorForce = nullptr;
};
Driver gDriver;

template <class F>
bool Find(const char* name, F* function) {
  *function = reinterpret_cast<F>(plat::GetProcAddress(gDriver.library, name));
  return *function != nullptr;
}

bool FindAll() {
  Driver& d = gDriver;
  bool all = true;
  // Find stands left of && so that it runs even after an earlier miss; the other way round, one
  // missing name would leave the later pointers unset.
  all = Find("_InitStick", &d.initStick) && all;
  all = Find("_SetJoystickPort", &d.setJoystickPort) && all;
  all = Find("_CloseStick", &d.closeStick) && all;
  all = Find("_GetStickStatus", &d.getStickStatus) && all;
  all = Find("_EnableForces", &d.enableForces) && all;
  all = Find("_DisableForces", &d.disableForces) && all;
  all = Find("_ClearForces", &d.clearForces) && all;
  all = Find("_XSpring", &d.xSpring) && all;
  all = Find("_YSpring", &d.ySpring) && all;
  all = Find("_Jolt", &d.jolt) && all;
  all = Find("_ButtonReflexJolt", &d.buttonReflexJolt) && all;
  all = Find("_ButtonReflexClear", &d.buttonReflexClear) && all;
  all = Find("_XVibration", &d.xVibration) && all;
  all = Find("_YVibration", &d.yVibration) && all;
  all = Find("_XVibrationClear", &d.xVibrationClear) && all;
  all = Find("_YVibrationClear", &d.yVibrationClear) && all;
  all = Find("_Buffeting", &d.buffeting) && all;
  all = Find("_BuffetingClear", &d.buffetingClear) && all;
  all = Find("_VectorForce", &d.vectorForce) && all;
  all = Find("_VectorForceClear", &d.vectorForceClear) && all;
  all = Find("_XYVectorForce", &d.xyVectorForce) && all;
  return all;
}

constexpr int32_t kFirstPort = 1, kSecondPort = 2;
constexpr int32_t kMaxOffset = 100;
constexpr int kStatusBytes = 4;
constexpr uint8_t kStatusForcesOn = 0x1 | 0x2;
constexpr uint8_t kStatusBit4 = 0x4;

}  // namespace

bool LoadForceStickDriver() {
  // One handle for the program's run: every later call looks the functions up in it again.
  if (!gDriver.library) gDriver.library = plat::LoadLibrary(sd::kLibrary);
  if (!gDriver.library) return false;
  return FindAll();
}

// Empties the whole table, so no device with a stick may be in use afterwards: its operations
// check stickState_, not the pointers. The destructor alone checks closeStick as well.
void UnloadForceStickDriver() {
  if (gDriver.library) plat::FreeLibrary(gDriver.library);
  gDriver = Driver{};
  gForceStickDriverLoaded = false;
}

bool FFForceFX::LoadDriver() {
  gForceStickDriverLoaded = LoadForceStickDriver();
  return gForceStickDriverLoaded;
}

// Fails while a device lives or when nothing is loaded. A later LoadDriver finds the handle still
// there and only repeats the lookups.
bool FFForceFX::ReleaseDriver() {
  if (!gForceStickDriverLoaded || gForceStickCount != 0) return false;
  gForceStickDriverLoaded = false;
  return true;
}

FFForceFX* FFForceFX::Create() {
  auto* first = new FFForceFX(kFirstPort);
  if (first->HasStick()) return first;
  // The first device has no stick here, so deleting it after the second has opened closes nothing
  // in the driver.
  auto* second = new FFForceFX(kSecondPort);
  delete first;
  if (second->HasStick()) return second;
  delete second;
  return nullptr;
}

FFForceFX::FFForceFX(int32_t port) {
  ++gForceStickCount;
  // Replaces the base class's 50, so a reset gives no spring force until another default is set.
  SetDefaultSpringStrength(0);
  if (!gForceStickDriverLoaded) return;
  // The port must be chosen first, since initStick has no port argument.
  gDriver.setJoystickPort(port);
  stickState_ = std::make_unique<uint8_t[]>(sd::kStateBytes);
  // Non-zero means a stick answered; its springs then start at offset 0 and strength 0, the
  // members' initial values.
  if (gDriver.initStick(stickState_.get()) != 0) {
    SendX();
    SendY();
  } else {
    gDriver.closeStick();
    stickState_.reset();
  }
}

FFForceFX::~FFForceFX() {
  --gForceStickCount;
  // A stick that answered is closed again, so the driver does not keep it.
  if (stickState_ && gDriver.closeStick) gDriver.closeStick();
  stickState_.reset();
}

void FFForceFX::SendX() {
  gDriver.xSpring(xSpringOffset_, xSpringHalfStrength_, xSpringHalfStrength_);
}
void FFForceFX::SendY() {
  gDriver.ySpring(ySpringOffset_, ySpringHalfStrength_, ySpringHalfStrength_);
}

uint8_t FFForceFX::GetStatusByte(int index) {
  if (!stickState_ || index < 0 || index >= kStatusBytes) return 0;
  uint8_t status[kStatusBytes] = {};
  gDriver.getStickStatus(status);
  return status[index];
}

void FFForceFX::SetButtonJolt(int32_t button, int32_t magnitude, int32_t direction,
                              int32_t frequency) {
  if (!stickState_) return;
  // The driver takes a period, not a frequency: 30 gives 1000 / 30 = 33 and a half period of 16.
  // Zero is kept from the division and sends 0 for both, as does a frequency above 1000.
  const int32_t period = frequency != 0 ? 1000 / frequency : 0;
  gDriver.buttonReflexJolt(button, magnitude, direction, period / 2, period);
}

void FFForceFX::ClearButtonJolt(int32_t button) {
  if (stickState_) gDriver.buttonReflexClear(button);
}

void FFForceFX::SetVectorForce(int32_t magnitude, int32_t direction) {
  if (stickState_) gDriver.vectorForce(magnitude, direction);
}

void FFForceFX::EnableForces() {
  if (stickState_) gDriver.enableForces();
}
void FFForceFX::DisableForces() {
  if (stickState_) gDriver.disableForces();
}
void FFForceFX::ClearForces() {
  if (stickState_) gDriver.clearForces();
}

bool FFForceFX::IsForceActive() {
  // Both bits must be set: a first status byte of 1 or 2 gives false, 3 or 7 gives true.
  return stickState_ && (GetStatusByte(0) & kStatusForcesOn) == kStatusForcesOn;
}

// Returns 4 or 0, not 1, so callers can only test it for zero.
uint32_t FFForceFX::GetStatusBit4() { return stickState_ ? GetStatusByte(0) & kStatusBit4 : 0; }

void FFForceFX::SetAxisSpringOffset(int32_t axis, int32_t percent) {
  if (!stickState_ || (axis != 0 && axis != 1)) return;
  // A request of 150 is stored and sent as 100. Axis 2 never gets here and changes nothing.
  const int32_t offset = std::clamp(percent, -kMaxOffset, kMaxOffset);
  if (axis == 0) {
    xSpringOffset_ = offset;
    SendX();
  } else {
    ySpringOffset_ = offset;
    SendY();
  }
}

void FFForceFX::SetAxisSpringStrength(int32_t axis, int32_t percent) {
  if (!stickState_) return;
  // Half the percent goes to the driver twice, as both strengths of the axis. The halving drops an
  // odd unit: 75 is stored as 37 and read back as 74. Axis 2 passes both tests below and sets both
  // axes.
  const int32_t half = percent >> 1;
  if (axis != 1) xSpringHalfStrength_ = half;
  if (axis != 0) ySpringHalfStrength_ = half;
  if (axis != 1) SendX();
  if (axis != 0) SendY();
}

void FFForceFX::ResetAxisSpring(int32_t axis) {
  if (!stickState_) return;
  if (axis != 1) {
    xSpringOffset_ = 0;
    xSpringHalfStrength_ = defaultSpringStrength_;
  }
  if (axis != 0) {
    ySpringOffset_ = 0;
    ySpringHalfStrength_ = defaultSpringStrength_;
  }
  if (axis != 1) SendX();
  if (axis != 0) SendY();
}

// Answers from the stored values, without asking the driver; axis 2 has no single value and gives
// 0.
int32_t FFForceFX::GetAxisSpringOffset(int32_t axis) {
  return axis == 0 ? xSpringOffset_ : axis == 1 ? ySpringOffset_ : 0;
}

int32_t FFForceFX::GetAxisSpringStrength(int32_t axis) {
  return axis == 0 ? xSpringHalfStrength_ * 2 : axis == 1 ? ySpringHalfStrength_ * 2 : 0;
}

void FFForceFX::Jolt(int32_t magnitude, int32_t direction, int32_t duration) {
  if (stickState_) gDriver.jolt(magnitude, direction, duration);
}
void FFForceFX::StartXVibration(int32_t low, int32_t high, int32_t frequency) {
  if (stickState_) gDriver.xVibration(low, high, frequency);
}
void FFForceFX::StopXVibration() {
  if (stickState_) gDriver.xVibrationClear();
}
void FFForceFX::StartYVibration(int32_t low, int32_t high, int32_t frequency) {
  if (stickState_) gDriver.yVibration(low, high, frequency);
}
void FFForceFX::StopYVibration() {
  if (stickState_) gDriver.yVibrationClear();
}
void FFForceFX::StartBuffeting(int32_t magnitude) {
  if (stickState_) gDriver.buffeting(magnitude);
}
void FFForceFX::StopBuffeting() {
  if (stickState_) gDriver.buffetingClear();
}
void FFForceFX::ClearVectorForce() {
  if (stickState_) gDriver.vectorForceClear();
}
void FFForceFX::SetXYForce(int32_t x, int32_t y) {
  if (stickState_) gDriver.xyVectorForce(x, y);
}
