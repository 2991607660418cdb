/*
 * Implements the DirectInput joystick interfaces, force feedback included, over the host backend's
 * sticks. DirectInputCreateA hands out an Input, which lists the sticks present and makes a Device
 * from an instance guid; the Device reads the stick and creates Effects. An Effect keeps the
 * caller's parameters in DirectInput units and converts them whole whenever it is created or
 * updated on the host. Effects hold a counted reference to their device, which keeps plain
 * pointers back to them. To play anything a program must set the data format, ask for exclusive
 * access and acquire the device, in that order.
 */
#include "platform/input/DirectInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/Host.h"
#include "platform/input/Joystick.h"

namespace plat {

namespace {

// The standard effect guids share everything but their first field.
constexpr Guid StandardEffect(uint32_t first) {
  return {first, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
}
constexpr Guid StickEffect(uint32_t first) {
  return {first, 0x81FA, 0x11D0, {0x94, 0xAB, 0x00, 0x80, 0xC7, 0x4C, 0x7E, 0x95}};
}
// Our own identifiers of the host's sticks: the slot in the second field.
constexpr uint32_t kStickIdentifier = 0x4B455354;
// The mark tells apart the guids made for one slot, so CreateDevice can refuse a product or driver
// guid.
constexpr uint16_t kInstanceMark = 1, kProductMark = 2, kDriverMark = 3;
constexpr Guid kIidDirectInputDevice = {
    0x5944E680, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The buffeting the stick stores in itself, as we play it: a sine on the fore-aft axis.
constexpr uint16_t kBuffetingPeriodMs = 1000 / 12;
// In hundredths of a degree, like the directions WrapDirection keeps: 180 degrees.
constexpr int32_t kForeAftDirection = 18000;

// Counts Input, Device and Effect objects together; each constructor adds one and each destructor
// takes one away.
int gLiveObjects = 0;

// The slot sits in the second field, where CreateDevice reads it back before comparing the whole
// guid.
Guid StickGuid(int slot, uint16_t mark) {
  return {
      kStickIdentifier, static_cast<uint16_t>(slot), mark, {'K', 'e', 's', 't', 'r', 'o', 0, 0}};
}

HostBackend* Host() { return GetHostIfAlive(); }

// No host, a failed read and an empty slot all come out as false, so callers need one test for a
// missing stick.
bool ReadStick(int slot, HostJoystick* stick) {
  HostBackend* host = Host();
  return host && host->ReadJoystick(slot, stick) && stick->present;
}

// ---- Units ----

int16_t Level(int64_t value, uint32_t gain) {
  // Scales a value by gain, then from the nominal range of 10000 to the host's 32767: 5000 at gain
  // 5000 is 2500, then 8191. The 64-bit arithmetic leaves room for a full 32-bit value, and the
  // clamp keeps the result symmetric, so -32768 never appears.
  const int64_t scaled = value * int64_t{gain} / kDiFfNominalMax * 32767 / kDiFfNominalMax;
  return static_cast<int16_t>(std::clamp<int64_t>(scaled, -32767, 32767));
}
// Half the nominal maximum, 5000, becomes 32767; values above the maximum are capped at 65535.
uint16_t Saturation(uint32_t value) {
  return static_cast<uint16_t>(
      std::min<uint64_t>(uint64_t{value} * 65535 / kDiFfNominalMax, 65535));
}
// Rounds down, so 999 microseconds become 0, and anything past 65535 ms is capped there instead of
// wrapping.
uint16_t Milliseconds16(uint32_t microseconds) {
  return static_cast<uint16_t>(std::min<uint32_t>(microseconds / 1000, 65535));
}
int32_t WrapDirection(int64_t hundredths) {
  // The remainder of a negative number is negative in C++, so a turn is added and the remainder
  // taken again: -9000 becomes 27000.
  return static_cast<int32_t>(((hundredths % 36000) + 36000) % 36000);
}

// The family decides which parameter block an effect carries and how ToHost reads it. Unsupported
// and Unknown differ in the error CreateEffect returns.
enum class EffectFamily { Constant, Ramp, Periodic, Condition, Buffeting, Unsupported, Unknown };

struct KindOf {
  EffectFamily family;
  HostForceEffect::Kind kind;
};

KindOf Classify(const Guid& g) {
  using K = HostForceEffect::Kind;
  if (g == kGuidConstantForce) return {EffectFamily::Constant, K::Constant};
  if (g == kGuidRampForce) return {EffectFamily::Ramp, K::Ramp};
  // The host has no square wave.
  if (g == kGuidSquare || g == kGuidSine) return {EffectFamily::Periodic, K::Sine};
  if (g == kGuidTriangle) return {EffectFamily::Periodic, K::Triangle};
  if (g == kGuidSawtoothUp) return {EffectFamily::Periodic, K::SawtoothUp};
  if (g == kGuidSawtoothDown) return {EffectFamily::Periodic, K::SawtoothDown};
  if (g == kGuidSpring) return {EffectFamily::Condition, K::Spring};
  if (g == kGuidDamper) return {EffectFamily::Condition, K::Damper};
  if (g == kGuidInertia) return {EffectFamily::Condition, K::Inertia};
  if (g == kGuidFriction) return {EffectFamily::Condition, K::Friction};
  if (g == kGuidStickBuffeting) return {EffectFamily::Buffeting, K::Sine};
  // The kind is a filler here and in the last return: CreateEffect refuses both families before
  // using it.
  if (g == kGuidStickStored || g == kGuidStickForce || g == kGuidStickMode)
    return {EffectFamily::Unsupported, K::Constant};
  return {EffectFamily::Unknown, K::Constant};
}

// What an effect holds of its record, in the caller's units.
struct EffectState {
  // Holds just the coordinate kind of directions: cartesian, polar or spherical.
  uint32_t flags = 0;
  uint32_t duration = 0;
  uint32_t samplePeriod = 0;
  uint32_t gain = kDiFfNominalMax;
  uint32_t trigger = kDiEbNoTrigger;
  uint32_t repeat = 0;
  // Says how many entries of axes and directions are in use.
  uint32_t axisCount = 0;
  uint32_t axes[HostForceEffect::kMaxAxes] = {};
  int32_t directions[HostForceEffect::kMaxAxes] = {};
  bool hasEnvelope = false;
  DiEnvelope envelope;
  // A byte copy of the type-specific parameters, so the caller's memory need not outlive the call.
  // Empty for buffeting, which takes none.
  std::vector<uint8_t> block;
};

// Must pass before any other field is read, since dwSize tells which record the caller has; a null
// record fails too.
bool RecordSizeOk(const DiEffect* e) {
  return e && (e->dwSize == kDiEffectSize || e->dwSize == sizeof(DiEffect));
}

uint32_t BlockSizeFor(EffectFamily family, uint32_t axisCount, uint32_t given) {
  // Zero means the family has no block, and TakeFields then ignores whatever the caller passed. A
  // two-axis condition may give one DiCondition or two.
  switch (family) {
    case EffectFamily::Constant:
      return sizeof(DiConstantForce);
    case EffectFamily::Ramp:
      return sizeof(DiRampForce);
    case EffectFamily::Periodic:
      return sizeof(DiPeriodic);
    case EffectFamily::Condition:
      // One condition for every axis, or one each.
      return given == sizeof(DiCondition) ? given : sizeof(DiCondition) * axisCount;
    default:
      return 0;
  }
}

// Takes the fields flags name from a record into state; false for a field out of shape.
bool TakeFields(EffectFamily family, const DiEffect* e, uint32_t flags, EffectState* s) {
  // State is written as the checks go along, so a false return can leave it half changed; callers
  // pass a copy or a fresh state. Axes and directions are checked together because cAxes counts
  // both.
  if (flags & (kDiEpAxes | kDiEpDirection)) {
    const uint32_t coordinates = e->dwFlags & (kDiEffCartesian | kDiEffPolar | kDiEffSpherical);
    // Axes are understood as offsets into DiJoyState, so object ids are refused.
    if ((e->dwFlags & kDiEffObjectIds) || e->cAxes < 1 || e->cAxes > HostForceEffect::kMaxAxes)
      return false;
    if ((flags & kDiEpDirection) && coordinates == 0) return false;
    // A polar direction is defined for exactly two axes.
    if ((flags & kDiEpDirection) && (e->dwFlags & kDiEffPolar) && e->cAxes != 2) return false;
    if ((flags & kDiEpAxes) && !e->rgdwAxes) return false;
    if ((flags & kDiEpDirection) && !e->rglDirection) return false;
    if (flags & kDiEpAxes) {
      for (uint32_t i = 0; i < e->cAxes; ++i) {
        if (e->rgdwAxes[i] != kDiJofsX && e->rgdwAxes[i] != kDiJofsY) return false;
        s->axes[i] = e->rgdwAxes[i];
      }
      // Set before the type-specific block is measured below, since a condition block depends on
      // the axis count.
      s->axisCount = e->cAxes;
    } else if (e->cAxes != s->axisCount) {
      // Directions given without axes must match the axes already held: two directions for a
      // one-axis effect are refused.
      return false;
    }
    if (flags & kDiEpDirection) {
      // The new coordinate kind replaces the old one, because the old directions are overwritten
      // with it.
      s->flags = (s->flags & ~(kDiEffCartesian | kDiEffPolar | kDiEffSpherical)) | coordinates;
      for (uint32_t i = 0; i < e->cAxes; ++i) s->directions[i] = e->rglDirection[i];
    }
  }
  if (flags & kDiEpDuration) s->duration = e->dwDuration;
  if (flags & kDiEpSamplePeriod) s->samplePeriod = e->dwSamplePeriod;
  if (flags & kDiEpGain) {
    if (e->dwGain > kDiFfNominalMax) return false;
    s->gain = e->dwGain;
  }
  if (flags & kDiEpTriggerButton) {
    // Valid triggers are the offsets of the 32 buttons or the no-trigger value. This range lets
    // ToHost subtract kDiJofsButton0 without wrapping.
    if (e->dwTriggerButton != kDiEbNoTrigger &&
        (e->dwTriggerButton < kDiJofsButton0 || e->dwTriggerButton >= kDiJofsButton0 + 32))
      return false;
    s->trigger = e->dwTriggerButton;
  }
  if (flags & kDiEpTriggerRepeatInterval) s->repeat = e->dwTriggerRepeatInterval;
  if (flags & kDiEpEnvelope) {
    // Naming the envelope with a null pointer removes the one held before.
    s->hasEnvelope = e->lpEnvelope != nullptr;
    if (e->lpEnvelope) {
      if (e->lpEnvelope->dwSize != sizeof(DiEnvelope)) return false;
      s->envelope = *e->lpEnvelope;
    }
  }
  if (flags & kDiEpTypeSpecificParams) {
    const uint32_t expected = BlockSizeFor(family, s->axisCount, e->cbTypeSpecificParams);
    if (expected != 0) {
      // The size must match exactly, which lets BlockAs later cut the bytes into whole structures.
      if (e->cbTypeSpecificParams != expected || !e->lpvTypeSpecificParams) return false;
      const auto* bytes = static_cast<const uint8_t*>(e->lpvTypeSpecificParams);
      s->block.assign(bytes, bytes + expected);
    }
  }
  return true;
}

// Copies the structure at index out of the raw bytes instead of casting the pointer to them. A
// block too short for that index yields a value-initialised T, so nothing past its end is read.
template <class T>
T BlockAs(const EffectState& s, size_t index = 0) {
  T value{};
  if (s.block.size() >= (index + 1) * sizeof(T))
    std::memcpy(&value, s.block.data() + index * sizeof(T), sizeof(T));
  return value;
}

void FillDirection(const EffectState& s, HostForceEffect* h) {
  if (s.flags & kDiEffCartesian) {
    h->polar = false;
    for (uint32_t i = 0; i < s.axisCount; ++i) {
      // The host keeps X in slot 0 and Y in slot 1, whatever order the caller named them in. Axes
      // Y, X with directions 3, 4 give direction[1] = 3 and direction[0] = 4.
      const int host = s.axes[i] == kDiJofsY ? 1 : 0;
      h->direction[host] = s.directions[i];
    }
  } else if (s.flags & kDiEffSpherical) {
    // A spherical angle runs from the X axis; the polar one from straight ahead.
    h->direction[0] = WrapDirection(int64_t{s.directions[0]} + 9000);
  } else {
    // Polar angles already start from straight ahead and need only wrapping: 37000 becomes 1000.
    h->direction[0] = WrapDirection(s.directions[0]);
  }
}

void FillCondition(const EffectState& s, HostForceEffect* h) {
  // A lone condition serves every axis; otherwise condition i belongs to axis i.
  const bool shared = s.block.size() == sizeof(DiCondition);
  for (uint32_t i = 0; i < s.axisCount; ++i) {
    const DiCondition c = BlockAs<DiCondition>(s, shared ? 0 : i);
    const int a = s.axes[i] == kDiJofsY ? 1 : 0;
    // The offset is a position, not a force, so it is scaled at full gain. Of the fields here only
    // the two coefficients follow the effect's gain.
    h->centre[a] = Level(c.lOffset, kDiFfNominalMax);
    h->rightCoefficient[a] = Level(c.lPositiveCoefficient, s.gain);
    h->leftCoefficient[a] = Level(c.lNegativeCoefficient, s.gain);
    h->rightSaturation[a] = Saturation(c.dwPositiveSaturation);
    h->leftSaturation[a] = Saturation(c.dwNegativeSaturation);
    // A negative dead band is raised to 0 first; cast directly it would turn into a huge unsigned
    // number and saturate.
    h->deadBand[a] = Saturation(static_cast<uint32_t>(std::max(c.lDeadBand, 0)));
  }
}

// Builds the complete host effect from the state each time, so Download and SetParameters send the
// same thing for the same parameters.
HostForceEffect ToHost(const KindOf& kind, const EffectState& s) {
  HostForceEffect h;
  h.kind = kind.kind;
  FillDirection(s, &h);
  // The infinite value is tested before the division, which would otherwise make it a finite
  // 4294967 ms.
  h.lengthMs = s.duration == kDiInfinite ? HostForceEffect::kInfinite : s.duration / 1000;
  // The host numbers buttons from 1 and keeps 0 for none, so an offset of kDiJofsButton0 becomes
  // 1.
  h.button =
      s.trigger == kDiEbNoTrigger ? 0 : static_cast<uint16_t>(s.trigger - kDiJofsButton0 + 1);
  h.intervalMs = Milliseconds16(s.repeat);
  // An envelope held by a condition effect is kept for GetParameters but not sent to the host.
  if (s.hasEnvelope && kind.family != EffectFamily::Condition) {
    h.attackMs = Milliseconds16(s.envelope.dwAttackTime);
    h.fadeMs = Milliseconds16(s.envelope.dwFadeTime);
    h.attackLevel = static_cast<uint16_t>(Level(s.envelope.dwAttackLevel, s.gain));
    h.fadeLevel = static_cast<uint16_t>(Level(s.envelope.dwFadeLevel, s.gain));
  }
  switch (kind.family) {
    case EffectFamily::Constant:
      h.level = Level(BlockAs<DiConstantForce>(s).lMagnitude, s.gain);
      break;
    case EffectFamily::Ramp:
      h.rampStart = Level(BlockAs<DiRampForce>(s).lStart, s.gain);
      h.rampEnd = Level(BlockAs<DiRampForce>(s).lEnd, s.gain);
      break;
    case EffectFamily::Periodic: {
      const DiPeriodic p = BlockAs<DiPeriodic>(s);
      h.magnitude = Level(p.dwMagnitude, s.gain);
      h.offset = Level(p.lOffset, s.gain);
      // Whole turns are dropped: 45000 becomes 9000.
      h.phase = static_cast<uint16_t>(p.dwPhase % 36000);
      // A period under 1000 microseconds rounds down to 0, so it is raised to 1 ms.
      h.periodMs = std::max<uint16_t>(Milliseconds16(p.dwPeriod), 1);
      break;
    }
    case EffectFamily::Condition:
      FillCondition(s, &h);
      break;
    case EffectFamily::Buffeting:
      // Replaces what FillDirection set from the caller's record: the buffeting has a fixed
      // direction.
      h.polar = true;
      h.direction[0] = kForeAftDirection;
      h.direction[1] = 0;
      // The whole-number division 1000 / 12 gives 83 ms, about twelve cycles a second.
      h.periodMs = kBuffetingPeriodMs;
      // The caller controls the strength through the gain alone: a gain of 5000 gives 16383.
      h.magnitude = Level(kDiFfNominalMax, s.gain);
      break;
    default:
      break;
  }
  return h;
}

class Device;

// One effect object: the caller's parameters and, while it is downloaded, the host's id for it. It
// starts with one reference, the creator's, and the private destructor leaves Release as the way
// to end it.
class Effect : public DirectInputEffect {
 public:
  Effect(Device* device, const Guid& guid, KindOf kind, EffectState state);
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override;
  DiResult GetEffectGuid(Guid* guid) override {
    if (!guid) return kDiErrInvalidParam;
    *guid = guid_;
    return kDiOk;
  }
  DiResult GetParameters(DiEffect* effect, uint32_t flags) override;
  DiResult SetParameters(const DiEffect* effect, uint32_t flags) override;
  DiResult Start(uint32_t iterations, uint32_t flags) override;
  DiResult Stop() override;
  DiResult GetEffectStatus(uint32_t* status) override;
  DiResult Download() override;
  DiResult Unload() override;

  // The device lost its effects (a reset) or stopped them all.
  void Forget() {
    // Drops the id without telling the host, so the host effect must be destroyed first, as Unload
    // does.
    hostId_ = -1;
    started_ = false;
  }
  // The id stays, so the next Start runs the effect without downloading it again.
  void MarkStopped() { started_ = false; }
  bool IsPlaying();

 private:
  ~Effect() override;
  Device* device_;
  Guid guid_;
  KindOf kind_;
  EffectState state_;
  // Negative while the effect is not on the stick; Start, Stop and SetParameters choose their path
  // by this.
  int hostId_ = -1;
  // Set by a successful Start. It does not clear itself when an effect runs out, so IsPlaying asks
  // the host first.
  bool started_ = false;
  uint32_t refs_ = 1;
};

// One stick opened by the program. force_ is null for a stick without force feedback, and the
// methods that need it return an error then. Since each effect holds a reference, a device the
// program has released lives on until its last effect is gone.
class Device : public DirectInputDevice2 {
 public:
  Device(int slot, std::unique_ptr<HostForceDevice> force) : slot_(slot), force_(std::move(force)) {
    ++gLiveObjects;
  }
  DiResult QueryInterface(const Guid& iid, void** out) override {
    if (!out) return kDiErrInvalidParam;
    *out = nullptr;
    // Both interface ids get the same pointer, and the caller owes a Release for it.
    if (!(iid == kIidDirectInputDevice2) && !(iid == kIidDirectInputDevice))
      return kDiErrNoInterface;
    AddRef();
    *out = static_cast<DirectInputDevice2*>(this);
    return kDiOk;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    // The count is copied out because refs_ no longer exists after the delete.
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  DiResult SetDataFormat(const DiDataFormat* format) override {
    if (acquired_) return kDiErrAcquired;
    // The format is judged by its record size; GetDeviceState fills a DiJoyState whatever the
    // object list says.
    if (!format || format->dwDataSize != sizeof(DiJoyState)) return kDiErrInvalidParam;
    formatSet_ = true;
    return kDiOk;
  }
  DiResult SetCooperativeLevel(Hwnd window, uint32_t flags) override {
    if (acquired_) return kDiErrAcquired;
    // Exactly one flag of each pair is required. With both set, or neither, the masked value
    // equals neither constant and the call fails.
    const uint32_t share = flags & (kDisclExclusive | kDisclNonExclusive);
    const uint32_t when = flags & (kDisclForeground | kDisclBackground);
    if (!window || (share != kDisclExclusive && share != kDisclNonExclusive) ||
        (when != kDisclForeground && when != kDisclBackground))
      return kDiErrInvalidParam;
    cooperative_ = flags;
    return kDiOk;
  }
  DiResult SetProperty(uint32_t property, const DiPropHeader* header) override {
    if (!header || header->dwHeaderSize != sizeof(DiPropHeader)) return kDiErrInvalidParam;
    if (property != kDiPropAutoCenter || !force_) return kDiErrUnsupported;
    if (header->dwSize != sizeof(DiPropDword) || header->dwHow != kDiPhDevice || header->dwObj)
      return kDiErrInvalidParam;
    if (acquired_) return kDiErrAcquired;
    // The cast relies on the dwSize check above, which shows that the header is the start of a
    // DiPropDword.
    const uint32_t value = reinterpret_cast<const DiPropDword*>(header)->dwData;
    if (value != kDiPropAutoCenterOff && value != kDiPropAutoCenterOn) return kDiErrInvalidParam;
    return force_->SetAutocentre(value == kDiPropAutoCenterOn ? 100 : 0) ? kDiOk : kDiErrGeneric;
  }
  DiResult Acquire() override {
    if (!formatSet_) return kDiErrInvalidParam;
    if (acquired_) return kDiFalse;
    HostJoystick stick;
    // A trial read, so a stick that has been unplugged fails here and not at the first
    // GetDeviceState.
    if (!ReadStick(slot_, &stick)) return kDiErrInputLost;
    acquired_ = true;
    return kDiOk;
  }
  DiResult Unacquire() override {
    if (!acquired_) return kDiFalse;
    acquired_ = false;
    // Giving up the stick stops what it plays.
    if (force_) StopEverything();
    return kDiOk;
  }
  DiResult GetDeviceState(uint32_t size, void* data) override;
  DiResult CreateEffect(const Guid& guid, const DiEffect* effect, DirectInputEffect** out,
                        void* outer) override;
  DiResult GetForceFeedbackState(uint32_t* state) override;
  DiResult SendForceFeedbackCommand(uint32_t command) override;
  DiResult EnumCreatedEffectObjects(DiEnumEffectsCallback callback, void* context,
                                    uint32_t flags) override;
  DiResult Poll() override {
    if (!acquired_) return kDiErrNotAcquired;
    HostJoystick stick;
    return ReadStick(slot_, &stick) ? kDiOk : kDiErrInputLost;
  }

  // The condition for downloading, starting and sending commands. A device never given a
  // cooperative level fails it, as the default is non-exclusive.
  bool ExclusivelyAcquired() const { return acquired_ && (cooperative_ & kDisclExclusive); }
  // Effects use this without a null test, since CreateEffect refuses to make one when force_ is
  // null.
  HostForceDevice* Force() { return force_.get(); }
  void Forget(Effect* effect) {
    effects_.erase(std::remove(effects_.begin(), effects_.end(), effect), effects_.end());
  }
  // Serves a solo start. Stop removes nothing from effects_, so the loop may call it directly.
  void StopOthers(Effect* keep) {
    for (Effect* e : effects_)
      if (e != keep) e->Stop();
  }

 private:
  ~Device() override { --gLiveObjects; }
  // Needs force_ to be set. The effects stay on the stick with their ids, and only their started_
  // marks are cleared.
  void StopEverything() {
    force_->StopAll();
    for (Effect* e : effects_) e->MarkStopped();
  }

  int slot_;
  std::unique_ptr<HostForceDevice> force_;
  // Plain pointers without references, as counted ones would form a cycle with device_. Each
  // Effect takes itself out in its destructor.
  std::vector<Effect*> effects_;
  uint32_t refs_ = 1;
  uint32_t cooperative_ = kDisclNonExclusive | kDisclBackground;
  bool formatSet_ = false;
  bool acquired_ = false;
  // This flag and paused_ remember the last commands sent, and GetForceFeedbackState reports them
  // without asking the host.
  bool actuatorsOn_ = true;
  bool paused_ = false;
};

Effect::Effect(Device* device, const Guid& guid, KindOf kind, EffectState state)
    : device_(device), guid_(guid), kind_(kind), state_(std::move(state)) {
  // Taken here and given back in the destructor, so device_ stays valid for the effect's whole
  // life.
  device_->AddRef();
  ++gLiveObjects;
}

Effect::~Effect() {
  if (hostId_ >= 0) device_->Force()->Destroy(hostId_);
  device_->Forget(this);
  // May drop the last reference and delete the device, so the host effect and the entry in
  // effects_ must be gone before it.
  device_->Release();
  --gLiveObjects;
}

uint32_t Effect::Release() {
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

DiResult Effect::GetParameters(DiEffect* e, uint32_t flags) {
  if (!RecordSizeOk(e)) return kDiErrInvalidParam;
  DiResult result = kDiOk;
  if (flags & (kDiEpAxes | kDiEpDirection)) {
    // With too little room the needed axis count goes back and no arrays are written, but the
    // other named fields are still filled in.
    if (e->cAxes < state_.axisCount) {
      e->cAxes = state_.axisCount;
      result = kDiErrMoreData;
    } else {
      if ((flags & kDiEpAxes) && e->rgdwAxes)
        std::copy(state_.axes, state_.axes + state_.axisCount, e->rgdwAxes);
      if ((flags & kDiEpDirection) && e->rglDirection) {
        std::copy(state_.directions, state_.directions + state_.axisCount, e->rglDirection);
        // Only the coordinate bits change; the caller's other flags stay.
        e->dwFlags = (e->dwFlags & ~(kDiEffCartesian | kDiEffPolar | kDiEffSpherical)) |
                     (state_.flags & (kDiEffCartesian | kDiEffPolar | kDiEffSpherical));
      }
      e->cAxes = state_.axisCount;
    }
  }
  if (flags & kDiEpDuration) e->dwDuration = state_.duration;
  if (flags & kDiEpSamplePeriod) e->dwSamplePeriod = state_.samplePeriod;
  if (flags & kDiEpGain) e->dwGain = state_.gain;
  if (flags & kDiEpTriggerButton) e->dwTriggerButton = state_.trigger;
  if (flags & kDiEpTriggerRepeatInterval) e->dwTriggerRepeatInterval = state_.repeat;
  if ((flags & kDiEpEnvelope) && e->lpEnvelope) {
    *e->lpEnvelope = state_.hasEnvelope ? state_.envelope : DiEnvelope{};
  }
  if (flags & kDiEpTypeSpecificParams) {
    const uint32_t size = static_cast<uint32_t>(state_.block.size());
    if (e->cbTypeSpecificParams < size || (size && !e->lpvTypeSpecificParams)) {
      result = kDiErrMoreData;
    } else if (size) {
      std::memcpy(e->lpvTypeSpecificParams, state_.block.data(), size);
    }
    // Set on success and on shortage alike, so a caller can ask with 0, allocate and ask again.
    e->cbTypeSpecificParams = size;
  }
  return result;
}

DiResult Effect::SetParameters(const DiEffect* e, uint32_t flags) {
  if (!RecordSizeOk(e)) return kDiErrInvalidParam;
  // Changes are made on a copy, so a bad field leaves the effect as it was.
  EffectState next = state_;
  if (!TakeFields(kind_.family, e, flags & kDiEpAllParams, &next)) return kDiErrInvalidParam;
  state_ = std::move(next);
  DiResult result = kDiOk;
  // An effect already on the stick is updated there even with kDiEpNoDownload; that flag only
  // holds back a first download.
  if (hostId_ >= 0) {
    if (!device_->Force()->Update(hostId_, ToHost(kind_, state_))) result = kDiErrGeneric;
  } else if (!(flags & kDiEpNoDownload) && device_->ExclusivelyAcquired()) {
    result = Download();
  } else {
    result = kDiDownloadSkipped;
  }
  // kDiDownloadSkipped counts as success in DirectInput, so the start is still tried, and Start
  // then downloads the effect itself.
  if (DiSucceeded(result) && (flags & kDiEpStart)) result = Start(1, 0);
  return result;
}

DiResult Effect::Download() {
  if (!device_->ExclusivelyAcquired()) return kDiErrNotExclusiveAcquired;
  // A second download is harmless and answers kDiFalse, so the host never holds two copies of one
  // effect.
  if (hostId_ >= 0) return kDiFalse;
  hostId_ = device_->Force()->Create(ToHost(kind_, state_));
  // A refused effect keeps a negative id, so a later Start tries the download again.
  return hostId_ >= 0 ? kDiOk : kDiErrDeviceFull;
}

// Needs no exclusive access, and an effect that is not on the stick unloads with success.
DiResult Effect::Unload() {
  if (hostId_ >= 0) device_->Force()->Destroy(hostId_);
  Forget();
  return kDiOk;
}

DiResult Effect::Start(uint32_t iterations, uint32_t flags) {
  if (!device_->ExclusivelyAcquired()) return kDiErrNotExclusiveAcquired;
  if (iterations == 0) return kDiErrInvalidParam;
  if (hostId_ < 0) {
    const DiResult loaded = Download();
    // Tests for failure and not for kDiOk, because other success codes exist.
    if (DiFailed(loaded)) return loaded;
  }
  // The others stop only after this effect is known to be on the stick, so a failed download does
  // not silence them.
  if (flags & kDiEsSolo) device_->StopOthers(this);
  const uint32_t times = iterations == kDiInfinite ? HostForceEffect::kInfinite : iterations;
  if (!device_->Force()->Run(hostId_, times)) return kDiErrGeneric;
  started_ = true;
  return kDiOk;
}

DiResult Effect::Stop() {
  // The host is called only for an effect that was started; otherwise this succeeds without doing
  // anything.
  if (hostId_ >= 0 && started_) device_->Force()->Stop(hostId_);
  started_ = false;
  return kDiOk;
}

bool Effect::IsPlaying() {
  if (hostId_ < 0) return false;
  const int status = device_->Force()->Status(hostId_);
  // A negative status gives no answer, so our own started_ mark decides; otherwise 1 means
  // playing.
  return status < 0 ? started_ : status == 1;
}

DiResult Effect::GetEffectStatus(uint32_t* status) {
  if (!status) return kDiErrInvalidParam;
  *status = IsPlaying() ? kDiEgesPlaying : 0;
  return kDiOk;
}

DiResult Device::GetDeviceState(uint32_t size, void* data) {
  if (!data || size != sizeof(DiJoyState)) return kDiErrInvalidParam;
  if (!acquired_) return kDiErrNotAcquired;
  JoyInfoEx info;
  info.flags = kJoyReturnAll;
  // The same slot number serves the host's sticks and the joystick call, so no mapping is needed.
  if (JoyGetPosEx(static_cast<uint32_t>(slot_), &info) != kJoyErrNoError) return kDiErrInputLost;
  DiJoyState state;
  state.lX = static_cast<int32_t>(info.xPos);
  state.lY = static_cast<int32_t>(info.yPos);
  state.lZ = static_cast<int32_t>(info.zPos);
  state.lRz = static_cast<int32_t>(info.rPos);
  // The joystick call has its own value for a centred hat, while DirectInput uses all ones. The
  // three hats it does not report are set to centred below.
  state.rgdwPOV[0] = info.pov == kJoyPovCentred ? 0xFFFFFFFFu : info.pov;
  state.rgdwPOV[1] = state.rgdwPOV[2] = state.rgdwPOV[3] = 0xFFFFFFFFu;
  // DirectInput marks a pressed button by the high bit of its byte, so bit 3 of buttons makes
  // rgbButtons[3] 0x80.
  for (int b = 0; b < 32; ++b) state.rgbButtons[b] = (info.buttons >> b) & 1 ? 0x80 : 0;
  std::memcpy(data, &state, sizeof state);
  return kDiOk;
}

DiResult Device::CreateEffect(const Guid& guid, const DiEffect* e, DirectInputEffect** out,
                              void* outer) {
  if (!out) return kDiErrInvalidParam;
  *out = nullptr;
  if (outer) return kDiErrNoAggregation;
  if (!force_) return kDiErrUnsupported;
  const KindOf kind = Classify(guid);
  if (kind.family == EffectFamily::Unknown) return kDiErrDeviceNotReg;
  if (kind.family == EffectFamily::Unsupported) return kDiErrUnsupported;
  if (!RecordSizeOk(e)) return kDiErrInvalidParam;
  EffectState state;
  // Creation takes all parameters at once, so axes, directions and the family's block must all be
  // present.
  if (!TakeFields(kind.family, e, kDiEpAllParams, &state)) return kDiErrInvalidParam;
  if (state.axisCount == 0) return kDiErrIncompleteEffect;
  auto* effect = new Effect(this, guid, kind, std::move(state));
  // Listed before the download, so that a failure can be undone by Release alone: the destructor
  // removes the entry and gives back the device reference.
  effects_.push_back(effect);
  // Without exclusive access the effect is still created, and a later Start downloads it.
  DiResult result = kDiDownloadSkipped;
  if (ExclusivelyAcquired()) {
    result = effect->Download();
    if (DiFailed(result)) {
      effect->Release();
      return result;
    }
  }
  *out = effect;
  return result;
}

DiResult Device::GetForceFeedbackState(uint32_t* state) {
  if (!state) return kDiErrInvalidParam;
  if (!force_) return kDiErrUnsupported;
  if (!ExclusivelyAcquired()) return kDiErrNotExclusiveAcquired;
  uint32_t bits = kDigffsPowerOn;
  bits |= actuatorsOn_ ? kDigffsActuatorsOn : kDigffsActuatorsOff;
  if (paused_) bits |= kDigffsPaused;
  // Counts effect objects and not downloads: an effect created but never downloaded already clears
  // this bit.
  if (effects_.empty()) bits |= kDigffsEmpty;
  // Also true for an empty list, so a device without effects reports both empty and stopped.
  if (std::none_of(effects_.begin(), effects_.end(), [](Effect* e) { return e->IsPlaying(); }))
    bits |= kDigffsStopped;
  *state = bits;
  return kDiOk;
}

DiResult Device::SendForceFeedbackCommand(uint32_t command) {
  if (!force_) return kDiErrUnsupported;
  if (!ExclusivelyAcquired()) return kDiErrNotExclusiveAcquired;
  switch (command) {
    case kDisffcSetActuatorsOn:
      force_->Unpause();
      actuatorsOn_ = true;
      return kDiOk;
    case kDisffcSetActuatorsOff:
      // The host has one pause for both commands, so the separate flags are what tell actuators
      // off from paused.
      force_->Pause();
      actuatorsOn_ = false;
      return kDiOk;
    case kDisffcStopAll:
      StopEverything();
      return kDiOk;
    case kDisffcPause:
      force_->Pause();
      paused_ = true;
      return kDiOk;
    case kDisffcContinue:
      force_->Unpause();
      paused_ = false;
      return kDiOk;
    case kDisffcReset:
      // Every effect leaves the stick; the objects stay and download again when started.
      force_->StopAll();
      // Unload leaves effects_ unchanged, so the loop can run over it directly.
      for (Effect* e : effects_) e->Unload();
      force_->Unpause();
      actuatorsOn_ = true;
      paused_ = false;
      return kDiOk;
    default:
      return kDiErrInvalidParam;
  }
}

DiResult Device::EnumCreatedEffectObjects(DiEnumEffectsCallback callback, void* context,
                                          uint32_t flags) {
  if (!callback || flags != 0) return kDiErrInvalidParam;
  // The callback may release the effect it is given; each is held until it returns.
  std::vector<Effect*> snapshot = effects_;
  for (Effect* e : snapshot) e->AddRef();
  bool going = true;
  for (Effect* e : snapshot) {
    // After kDiEnumStop the loop runs on without calling back, since the remaining effects still
    // have a reference to give up.
    if (going) going = callback(e, context) != kDiEnumStop;
    e->Release();
  }
  return kDiOk;
}

class Input : public DirectInput {
 public:
  Input() { ++gLiveObjects; }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  DiResult EnumDevices(uint32_t deviceType, DiEnumDevicesCallback callback, void* context,
                       uint32_t flags) override {
    if (!callback || (deviceType != 0 && deviceType != kDiDevTypeJoystick) ||
        (flags & ~(kDiEdflAttachedOnly | kDiEdflForceFeedback)))
      return kDiErrInvalidParam;
    HostBackend* host = Host();
    // Without a host there are no slots, and the call succeeds with nothing listed.
    const int slots = host ? host->JoystickSlots() : 0;
    for (int slot = 0; slot < slots; ++slot) {
      HostJoystick stick;
      // Empty slots are passed over, so the sticks listed need not have consecutive slot numbers.
      if (!ReadStick(slot, &stick)) continue;
      if ((flags & kDiEdflForceFeedback) && !stick.forceFeedback) continue;
      // Every call passes the same record, rewritten for the next stick, so a callback must copy
      // what it wants to keep.
      if (callback(&Describe(slot, stick), context) == kDiEnumStop) break;
    }
    return kDiOk;
  }
  DiResult CreateDevice(const Guid& instance, DirectInputDevice** out, void* outer) override {
    if (!out) return kDiErrInvalidParam;
    *out = nullptr;
    if (outer) return kDiErrNoAggregation;
    HostBackend* host = Host();
    const int slot = instance.data2;
    HostJoystick stick;
    // The slot came out of the guid itself, so the guid is rebuilt from it and compared whole; a
    // foreign guid fails before the stick is read.
    if (!host || !(instance == StickGuid(slot, kInstanceMark)) || !ReadStick(slot, &stick))
      return kDiErrDeviceNotReg;
    *out = new Device(slot, stick.forceFeedback ? host->OpenForceDevice(slot) : nullptr);
    return kDiOk;
  }

 private:
  ~Input() override { --gLiveObjects; }
  const DiDeviceInstance& Describe(int slot, const HostJoystick& stick) {
    // Cleared for each stick, or the driver guid of a force feedback stick would carry over to the
    // next one without it.
    described_ = DiDeviceInstance{};
    described_.guidInstance = StickGuid(slot, kInstanceMark);
    described_.guidProduct = StickGuid(slot, kProductMark);
    described_.dwDevType =
        kDiDevTypeJoystick | (kDiDevTypeJoystickTraditional << 8) | kDiDevTypeHid;
    // A long name is cut to fit and still terminated, and the "%s" keeps percent signs in a name
    // from being read as formats.
    std::snprintf(described_.tszInstanceName, sizeof described_.tszInstanceName, "%s",
                  stick.name.c_str());
    std::snprintf(described_.tszProductName, sizeof described_.tszProductName, "%s",
                  stick.name.c_str());
    if (stick.forceFeedback) described_.guidFFDriver = StickGuid(slot, kDriverMark);
    return described_;
  }
  DiDeviceInstance described_;
  uint32_t refs_ = 1;
};

}  // namespace

const Guid kGuidConstantForce = StandardEffect(0x13541C20);
const Guid kGuidRampForce = StandardEffect(0x13541C21);
const Guid kGuidSquare = StandardEffect(0x13541C22);
const Guid kGuidSine = StandardEffect(0x13541C23);
const Guid kGuidTriangle = StandardEffect(0x13541C24);
const Guid kGuidSawtoothUp = StandardEffect(0x13541C25);
const Guid kGuidSawtoothDown = StandardEffect(0x13541C26);
const Guid kGuidSpring = StandardEffect(0x13541C27);
const Guid kGuidDamper = StandardEffect(0x13541C28);
const Guid kGuidInertia = StandardEffect(0x13541C29);
const Guid kGuidFriction = StandardEffect(0x13541C2A);
const Guid kGuidStickStored = StickEffect(0xE84CD1A1);
const Guid kGuidStickBuffeting = StickEffect(0xE84CD1A3);
const Guid kGuidStickForce = StickEffect(0xE84CD1C6);
const Guid kGuidStickMode = StickEffect(0xE84CD1C7);
const Guid kIidDirectInputDevice2 = {
    0x5944E682, 0xC92E, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Of these values SetDataFormat looks at the data size alone, the sizeof(DiJoyState).
const DiDataFormat kDfDiJoystick = {24, 16, 1, sizeof(DiJoyState), 44};

DiResult DirectInputCreateA(Hinstance instance, uint32_t version, DirectInput** out, void* outer) {
  if (!out) return kDiErrInvalidParam;
  *out = nullptr;
  if (!instance) return kDiErrInvalidParam;
  if (outer) return kDiErrNoAggregation;
  // The error is named from the program's side: it asks for a newer DirectInput than this one.
  // Versions below 0x0300 get the beta error instead.
  if (version > kDirectInputVersion) return kDiErrOldDirectInputVersion;
  if (version < 0x0300) return kDiErrBetaDirectInputVersion;
  *out = new Input;
  return kDiOk;
}

// An effect left unreleased counts twice, once for itself and once for the device it keeps alive.
int LiveDirectInputObjects() { return gLiveObjects; }

}  // namespace plat
