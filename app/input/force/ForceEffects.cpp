/*
 * Wraps DirectInput force feedback in free functions: opening the first force-feedback joystick,
 * building and changing effects, reading effect files through a COM object, and naming errors. A
 * function that builds an effect from numbers clears the caller's pointer with Begin, fills an
 * EffectRecord on its own stack and hands it to CreateEffect. The setters send a mostly zero
 * record with flags that say which members count. The file functions open the COM object, use it
 * and close it again before they return. No state is kept between calls, so the caller owns each
 * interface it receives.
 */
#include "app/input/force/ForceEffects.h"

#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"

using namespace plat;

// The same class id stands as text in RegisterVFXObject; a change to one must be made to both, or
// COM will not find the registered object.
const Guid kVfxObjectClass = {
    0x04ACE0A7, 0x1FA8, 0x11D0, {0xAA, 0x22, 0x00, 0xA0, 0xC9, 0x11, 0xF4, 0x71}};
const Guid kVfxObjectInterface = {
    0x04ACE0A6, 0x1FA8, 0x11D0, {0xAA, 0x22, 0x00, 0xA0, 0xC9, 0x11, 0xF4, 0x71}};

namespace {

constexpr DiResult kOutOfMemory = static_cast<DiResult>(0x8007000Eu);
// DirectInput counts time in microseconds: 10000 is a sample each 10 ms, and the values of 1000
// below are 1 ms.
constexpr uint32_t kSamplePeriod = 10000;
constexpr uint32_t kRomSamplePeriod = 1000;
constexpr uint32_t kDeviceEffectDuration = 1000;
constexpr uint32_t kModeBlockSize = 16;
constexpr uint32_t kStoredBlockSize = 20;
// The effect object's file methods: one effect, the count, all effects.
constexpr uint32_t kFileModeCount = 0, kFileModeOne = 1, kFileModeAll = 2;
// The multimedia joystick's results that only these texts name.
constexpr uint32_t kJoyErrNoDriver = 6, kJoyErrParameters = 11;

// A joystick state holds one byte per button, so button 3 lies at kDiJofsButton0 + 3. Only -1
// means no trigger; the caller must not pass other negative numbers.
uint32_t TriggerOffset(int32_t button) {
  return button == -1 ? kDiEbNoTrigger : kDiJofsButton0 + static_cast<uint32_t>(button);
}

// The record every creating function fills: polar, two axes, the direction and 0.
struct EffectRecord {
  // Points at the three members below it, so the record must stay where it was built until
  // CreateEffect returns.
  DiEffect effect;
  uint32_t axes[2] = {kDiJofsX, kDiJofsY};
  int32_t directions[2] = {};
  DiEnvelope envelope;

  EffectRecord(uint32_t duration, int32_t direction, int32_t triggerButton) {
    effect.dwSize = kDiEffectSize;
    // Polar reads one angle from directions[0], in hundredths of a degree (9000 is 90 degrees),
    // and wants the second entry left at zero. It also needs exactly two axes, so functions that
    // may use one axis switch to cartesian.
    effect.dwFlags = kDiEffObjectOffsets | kDiEffPolar;
    effect.dwDuration = duration;
    effect.dwSamplePeriod = kSamplePeriod;
    effect.dwGain = kDiFfNominalMax;
    effect.dwTriggerButton = TriggerOffset(triggerButton);
    effect.dwTriggerRepeatInterval = 0;
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    directions[0] = direction;
    effect.rglDirection = directions;
  }
  EffectRecord(const EffectRecord&) = delete;
  // Takes level before time for both ends, as DiEnvelope does, while the public functions take
  // time before level.
  void Envelope(uint32_t attackLevel, uint32_t attackTime, uint32_t fadeLevel, uint32_t fadeTime) {
    envelope = {sizeof(DiEnvelope), attackLevel, attackTime, fadeLevel, fadeTime};
    effect.lpEnvelope = &envelope;
  }
  // Keeps only the address, so the block must outlive the Create call. For an array T is the
  // element type, and the size has to be given: the default for int32_t block[4] would be 4
  // instead of 16.
  template <class T>
  void Block(T* block, uint32_t size = sizeof(T)) {
    effect.cbTypeSpecificParams = size;
    effect.lpvTypeSpecificParams = block;
  }
};

DiResult Create(DirectInputDevice2* device, DirectInputEffect** out, const Guid& guid,
                const EffectRecord& record) {
  return device->CreateEffect(guid, &record.effect, out, nullptr);
}

bool Begin(DirectInputDevice2* device, DirectInputEffect** out) {
  // The caller's pointer is cleared even when the device is missing, so after that failure it is
  // null, not stale.
  if (!out) return false;
  *out = nullptr;
  return device != nullptr;
}

// The phase is in hundredths of a degree: 9000 starts a wave a quarter cycle in, 18000 half a
// cycle in.
struct PeriodicType {
  const Guid* guid;
  uint32_t phase;
};
// Types count from 1, so type 2 reads entry 1, a sine begun at 90 degrees, in effect a cosine.
// Anything outside 1 to 8 is turned away before the table is indexed. kNone is static because the
// result still points to it after the return.
PeriodicType PeriodicOf(int32_t type) {
  static const PeriodicType kTypes[8] = {
      {&kGuidSine, 0},     {&kGuidSine, 9000},      {&kGuidSquare, 0},     {&kGuidSquare, 18000},
      {&kGuidTriangle, 0}, {&kGuidTriangle, 18000}, {&kGuidSawtoothUp, 0}, {&kGuidSawtoothDown, 0},
  };
  static const Guid kNone{};
  if (type < 1 || type > 8) return {&kNone, 0};
  return kTypes[type - 1];
}

const Guid& ConditionOf(int32_t kind) {
  static const Guid kNone{};
  switch (kind) {
    case kForceSpring:
      return kGuidSpring;
    case kForceInertia:
      return kGuidInertia;
    case kForceDamper:
      return kGuidDamper;
    case kForceFriction:
      return kGuidFriction;
    default:
      return kNone;
  }
}

// Must return kDiEnumContinue, or the enumeration would end after the first effect and leave the
// others unreleased. DirectInput permits the release of the effect it has just passed in.
int ReleaseOne(DirectInputEffect* effect, void*) {
  effect->Release();
  return kDiEnumContinue;
}

struct FoundStick {
  DiDeviceInstance instance;
};
int TakeFirstJoystick(const DiDeviceInstance* instance, void* context) {
  // Only the low byte is the device type; the bytes above hold the subtype and flags and would
  // spoil the comparison.
  if ((instance->dwDevType & 0xFF) != kDiDevTypeJoystick) return kDiEnumContinue;
  static_cast<FoundStick*>(context)->instance = *instance;
  return kDiEnumStop;
}

void Drop(DirectInput** input) {
  (*input)->Release();
  *input = nullptr;
}

// The effect object through COM; kComOk with the object, else the result to return (the
// thread's initialisation already undone).
DiResult OpenVfxObject(VfxEffectObject** object) {
  *object = nullptr;
  // S_FALSE, for a thread already initialised, is positive and counts as success; it needs its own
  // CoUninitialize just the same.
  const int32_t init = CoInitialize(nullptr);
  if (init < 0) return init;
  void* made = nullptr;
  const int32_t result =
      CoCreateInstance(kVfxObjectClass, nullptr, kClsctxInprocServer, kVfxObjectInterface, &made);
  // A missing object is reported as kSfErrSystemInit whatever code COM gave, so callers do not see
  // an unregistered class as such.
  if (!made) {
    CoUninitialize();
    return kSfErrSystemInit;
  }
  if (result < 0) {
    static_cast<VfxEffectObject*>(made)->Release();
    CoUninitialize();
    return result;
  }
  *object = static_cast<VfxEffectObject*>(made);
  return kComOk;
}

// The object goes before CoUninitialize, which may unload the code it runs in. The result passes
// through so that a caller can close and return in one statement.
DiResult CloseVfxObject(VfxEffectObject* object, DiResult result) {
  object->Release();
  CoUninitialize();
  return result;
}

// The many-effect forms: count first, then make them all.
template <class Call>
DiResult CreateAll(DirectInputDevice2* device, std::vector<DirectInputEffect*>* effects,
                   Call call) {
  VfxEffectObject* object = nullptr;
  if (const DiResult opened = OpenVfxObject(&object); opened != kComOk) return opened;
  uint32_t count = 0, extraSize = 0;
  // No effect array and no extra memory yet: this pass only asks for count and extraSize.
  DiResult result = call(object, device, nullptr, &count, &extraSize, nullptr, kFileModeCount);
  if (result < 0) return CloseVfxObject(object, result);
  std::vector<uint8_t> extra;
  // The sizes come from the effect object, so a failed allocation is turned into a result code
  // here; an exception would skip the closing of the object.
  try {
    effects->assign(count, nullptr);
    extra.resize(extraSize);
  } catch (const std::bad_alloc&) {
    effects->clear();
    return CloseVfxObject(object, kOutOfMemory);
  }
  // count goes in as the length of the list and comes back as the number made: with 5 counted and
  // 3 made, the list shrinks to 3. A failure empties it.
  result = call(object, device, effects->data(), &count, &extraSize,
                extra.empty() ? nullptr : extra.data(), kFileModeAll);
  // Only what the object says it made counts.
  if (result < 0 || count < effects->size()) effects->resize(result < 0 ? 0 : count);
  return CloseVfxObject(object, result);
}

struct ErrorName {
  uint32_t code;
  const char* name;
};
constexpr ErrorName kErrorNames[] = {
    {0x00000001, "S_FALSE"},
    {0x00000002, "DI_POLLEDDEVICE"},
    {0x00000003, "DI_DOWNLOADSKIPPED"},
    {0x00000004, "DI_EFFECTRESTARTED"},
    {0x8000000A, "E_PENDING"},
    {0x80004001, "DIERR_UNSUPPORTED"},
    {0x80004002, "DIERR_NOINTERFACE"},
    {0x80004005, "DIERR_GENERIC"},
    {0x80040110, "DIERR_NOAGGREGATION"},
    {0x80040154, "DIERR_DEVICENOTREG"},
    {0x80040200, "DIERR_INSUFFICIENTPRIVS"},
    {0x80040201, "DIERR_DEVICEFULL"},
    {0x80040202, "DIERR_MOREDATA"},
    {0x80040203, "DIERR_NOTDOWNLOADED"},
    {0x80040204, "DIERR_HASEFFECTS"},
    {0x80040205, "DIERR_NOTEXCLUSIVEACQUIRED"},
    {0x80040206, "DIERR_INCOMPLETEEFFECT"},
    {0x80040207, "DIERR_NOTBUFFERED"},
    {0x80040208, "DIERR_EFFECTPLAYING"},
    {0x80070002, "DIERR_NOTFOUND"},
    {0x80070005, "E_ACCESSDENIED: DIERR_OTHERAPPHASPRIO, DIERR_READONLY, DIERR_HANDLEEXISTS"},
    {0x8007000C, "DIERR_NOTACQUIRED"},
    {0x8007000E, "DIERR_OUTOFMEMORY"},
    {0x80070015, "DIERR_NOTINITIALIZED"},
    {0x8007001E, "DIERR_INPUTLOST"},
    {0x80070057, "DIERR_INVALIDPARAM"},
    {0x80070077, "DIERR_BADDRIVERVER"},
    {0x800700AA, "DIERR_ACQUIRED"},
    {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481, "DIERR_BETADIRECTINPUTVERSION"},
    {0x800704DF, "DIERR_ALREADYINITIALIZED"},
    {0x00040506, "SFERR_END_OF_LIST"},
    {0x80040501, "SFERR_INVALID_OBJECT"},
    {0x80040507, "SFERR_DEVICE_NACK"},
    {0x8004050A, "SFERR_RAW_OUT_DATAEVENT_CREATION"},
    {0x8004050B, "SFERR_RAW_OUT_THREAD_CREATION"},
    {0x8004050E, "SFERR_SYSTEM_INIT"},
    {0x8004050F, "SFERR_DRIVER_ERROR"},
    {0x80040510, "SFERR_NON_FF_DEVICE"},
    {0x80040511, "SFERR_INVALID_HAL_OBJECT"},
    {0x8004056C, "VFX_ERR_FILE_UNKNOWN_ERROR"},
    {0x8004056D, "VFX_ERR_FILE_BAD_FORMAT"},
    {0x80040573, "VFX_ERR_FILE_END_OF_FILE"},
    {0x800405C9, "SWDEV_ERR_INVALID_ID"},
    {0x800405CA, "SWDEV_ERR_INVALID_PARAM"},
    {0x800405CB, "SWDEV_ERR_CHECKSUM"},
    {0x800405CC, "SWDEV_ERR_TYPE_FULL"},
    {0x800405CD, "SWDEV_ERR_UNKNOWN_CMD"},
    {0x800405CE, "SWDEV_ERR_PLAYLIST_FULL"},
    {0x800405CF, "SWDEV_ERR_PROCESSLIST_FULL"},
    {0x80070101, "VFX_ERR_FILE_NOT_FOUND"},
    {0x80070103, "VFX_ERR_FILE_CANNOT_OPEN"},
    {0x80070104, "VFX_ERR_FILE_CANNOT_CLOSE"},
    {0x80070105, "VFX_ERR_FILE_CANNOT_READ"},
    {0x80070106, "VFX_ERR_FILE_CANNOT_WRITE"},
    {0x80070107, "VFX_ERR_FILE_CANNOT_SEEK"},
    {0x8007010C, "VFX_ERR_FILE_ACCESS_DENIED"},
    {0x8007010D, "VFX_ERR_FILE_SHARING_VIOLATION"},
    {0x8007010E, "VFX_ERR_FILE_NETWORK_ERROR"},
    {0x8007010F, "VFX_ERR_FILE_TOO_MANY_OPEN_FILES"},
    {0x80070110, "VFX_ERR_FILE_INVALID"},
};

}  // namespace

// ---- Opening and state ----

DiResult ForceOpenDevice(Hwnd window, Hinstance instance, DirectInput** input,
                         DirectInputDevice2** device, uint32_t cooperativeFlags) {
  // The two results are cleared only once all arguments have passed, so a kEInvalidArg from this
  // line leaves them untouched. After any later failure both are null; after success the caller
  // owns both and releases them.
  if (!window || !instance || !input || !device) return kEInvalidArg;
  *input = nullptr;
  *device = nullptr;
  DiResult result = DirectInputCreateA(instance, kDirectInputVersion, input, nullptr);
  if (DiFailed(result)) return result;
  FoundStick found;
  result =
      (*input)->EnumDevices(kDiDevTypeJoystick, TakeFirstJoystick, &found, kDiEdflForceFeedback);
  if (DiFailed(result)) {
    Drop(input);
    return result;
  }
  // Enumeration also succeeds when it finds nothing; the untouched type of 0 is what shows it.
  if (found.instance.dwDevType == 0) {
    Drop(input);
    return kDiErrDeviceNotReg;
  }
  DirectInputDevice* first = nullptr;
  result = (*input)->CreateDevice(found.instance.guidInstance, &first, nullptr);
  if (DiFailed(result)) {
    Drop(input);
    return result;
  }
  // Effects and force commands belong to the DirectInputDevice2 interface, which holds its own
  // reference, so first is released whether or not the query worked.
  result = first->QueryInterface(kIidDirectInputDevice2, reinterpret_cast<void**>(device));
  first->Release();
  if (DiFailed(result)) {
    *device = nullptr;
    Drop(input);
    return result;
  }
  // The stick's own centring spring is turned off so that it does not add to the effects played
  // here.
  DiPropDword autoCentre;
  autoCentre.dwData = kDiPropAutoCenterOff;
  // Each step runs only if the one before succeeded, so result keeps the first failure. Acquire
  // comes last because the data format and cooperative level cannot be changed on an acquired
  // device.
  result = (*device)->SetDataFormat(&kDfDiJoystick);
  if (DiSucceeded(result)) result = (*device)->SetCooperativeLevel(window, cooperativeFlags);
  if (DiSucceeded(result)) result = (*device)->SetProperty(kDiPropAutoCenter, &autoCentre.diph);
  if (DiSucceeded(result)) result = (*device)->Acquire();
  if (DiFailed(result)) {
    (*device)->Release();
    *device = nullptr;
    Drop(input);
    return result;
  }
  return kDiOk;
}

DiResult ForceOpenDefaultDevice(Hwnd window, DirectInput** input, DirectInputDevice2** device) {
  // Needs gApplication.instance to be set already; a null one gives kEInvalidArg.
  return ForceOpenDevice(window, gApplication.instance, input, device, kForceDefaultCooperation);
}

DiResult ForceReadState(DirectInputDevice2* device, DiJoyState* state) {
  if (!device || !state) return kEInvalidArg;
  *state = DiJoyState{};
  // Some sticks deliver new data only when polled, so this precedes the read. A lost device is not
  // acquired again here; the failure goes to the caller.
  const DiResult polled = device->Poll();
  if (DiFailed(polled)) return polled;
  return device->GetDeviceState(sizeof(DiJoyState), state);
}

// ---- Releasing ----

DiResult ForceReleaseEffect(DirectInputDevice2* device, DirectInputEffect* effect) {
  // A null effect means all of them, so a caller that means one effect has to check its pointer
  // first.
  if (!effect) return ForceReleaseAllEffects(device);
  effect->Release();
  return kDiOk;
}

DiResult ForceReleaseAllEffects(DirectInputDevice2* device) {
  if (!device) return kEInvalidArg;
  // Effect pointers held elsewhere for this device are dead after this call, so their holders must
  // drop them.
  return device->EnumCreatedEffectObjects(ReleaseOne, nullptr, 0);
}

// ---- One parameter ----

DiResult ForceSetGain(DirectInputEffect* effect, uint32_t gain) {
  if (!effect) return kEInvalidArg;
  // SetParameters reads just the members named by the flags, here dwGain, so the zeros in the rest
  // overwrite nothing. dwSize is needed in any case. A gain of 5000 is half of the full 10000.
  DiEffect record{};
  record.dwSize = kDiEffectSize;
  record.dwGain = gain;
  return effect->SetParameters(&record, kDiEpGain);
}

DiResult ForceSetDirection(DirectInputEffect* effect, int32_t direction) {
  if (!effect) return kEInvalidArg;
  DiEffect record{};
  // The axes stay as they were when the effect was created, so only their number is given, and the
  // effect must have two. The angle is in hundredths of a degree, with 0 after it as for a new
  // effect.
  int32_t directions[2] = {direction, 0};
  record.dwSize = kDiEffectSize;
  record.dwFlags = kDiEffObjectOffsets | kDiEffPolar;
  record.cAxes = 2;
  record.rglDirection = directions;
  return effect->SetParameters(&record, kDiEpDirection);
}

DiResult ForceSetDuration(DirectInputEffect* effect, uint32_t duration) {
  if (!effect) return kEInvalidArg;
  DiEffect record{};
  record.dwSize = kDiEffectSize;
  record.dwDuration = duration;
  return effect->SetParameters(&record, kDiEpDuration);
}

DiResult ForceSetDirectionAndMagnitude(DirectInputEffect* effect, int32_t magnitude,
                                       int32_t direction) {
  // Both values go in one call, so the stick does not play the new magnitude in the old direction
  // in between. The axes are passed along but not flagged, so they are not changed.
  if (!effect) return kEInvalidArg;
  DiConstantForce block{magnitude};
  uint32_t axes[2] = {kDiJofsX, kDiJofsY};
  int32_t directions[2] = {direction, 0};
  DiEffect record{};
  record.dwSize = kDiEffectSize;
  record.dwFlags = kDiEffObjectOffsets | kDiEffPolar;
  record.cAxes = 2;
  record.rgdwAxes = axes;
  record.rglDirection = directions;
  record.cbTypeSpecificParams = sizeof block;
  record.lpvTypeSpecificParams = &block;
  return effect->SetParameters(&record, kDiEpDirection | kDiEpTypeSpecificParams);
}

DiResult ForceSetConstantMagnitude(DirectInputEffect* effect, int32_t magnitude) {
  if (!effect) return kEInvalidArg;
  DiConstantForce block{magnitude};
  DiEffect record{};
  record.dwSize = kDiEffectSize;
  record.cbTypeSpecificParams = sizeof block;
  record.lpvTypeSpecificParams = &block;
  return effect->SetParameters(&record, kDiEpTypeSpecificParams);
}

// ---- Creating ----

DiResult ForceCreatePeriodic(DirectInputDevice2* device, DirectInputEffect** effect, int32_t type,
                             uint32_t duration, uint32_t period, int32_t direction,
                             uint32_t magnitude, int32_t offset, uint32_t attackTime,
                             uint32_t attackLevel, uint32_t fadeTime, uint32_t fadeLevel,
                             int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  const PeriodicType kind = PeriodicOf(type);
  // period is the length of one wave in microseconds, not a frequency: 20 waves a second are
  // 50000. The phase comes from the type, not from the caller.
  DiPeriodic block{magnitude, offset, kind.phase, period};
  EffectRecord record(duration, direction, triggerButton);
  record.Envelope(attackLevel, attackTime, fadeLevel, fadeTime);
  record.Block(&block);
  return Create(device, effect, *kind.guid, record);
}

DiResult ForceCreateConstant(DirectInputDevice2* device, DirectInputEffect** effect,
                             uint32_t duration, int32_t direction, int32_t magnitude,
                             uint32_t attackTime, uint32_t attackLevel, uint32_t fadeTime,
                             uint32_t fadeLevel, int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  DiConstantForce block{magnitude};
  EffectRecord record(duration, direction, triggerButton);
  record.Envelope(attackLevel, attackTime, fadeLevel, fadeTime);
  record.Block(&block);
  return Create(device, effect, kGuidConstantForce, record);
}

DiResult ForceCreateRamp(DirectInputDevice2* device, DirectInputEffect** effect, uint32_t duration,
                         int32_t direction, int32_t start, int32_t end, uint32_t attackTime,
                         uint32_t attackLevel, uint32_t fadeTime, uint32_t fadeLevel,
                         int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  // The force runs evenly from start to end over the duration, which therefore has to be finite.
  DiRampForce block{start, end};
  EffectRecord record(duration, direction, triggerButton);
  record.Envelope(attackLevel, attackTime, fadeLevel, fadeTime);
  record.Block(&block);
  return Create(device, effect, kGuidRampForce, record);
}

DiResult ForceCreateCondition(DirectInputDevice2* device, DirectInputEffect** effect, int32_t kind,
                              uint32_t duration, int32_t xStrength, int32_t xOffset,
                              int32_t yStrength, int32_t yOffset, int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  // The same strength serves both sides of the offset, at full saturation and with no dead band.
  const DiCondition x{xOffset, xStrength, xStrength, kDiFfNominalMax, kDiFfNominalMax, 0};
  const DiCondition y{yOffset, yStrength, yStrength, kDiFfNominalMax, kDiFfNominalMax, 0};
  EffectRecord record(duration, 0, triggerButton);
  // Polar would demand two axes, and the list below may hold one.
  record.effect.dwFlags = kDiEffObjectOffsets | kDiEffCartesian;
  DiCondition conditions[2] = {x, y};
  // Only the axes with a strength; with none at all, both.
  uint32_t count = 0;
  // Entries are packed from the front. With xStrength 0 and yStrength 3000, Y lands in axes[0] and
  // its condition in conditions[0], and count ends at 1.
  if (xStrength != 0) {
    record.axes[count] = kDiJofsX;
    conditions[count++] = x;
  }
  if (yStrength != 0) {
    record.axes[count] = kDiJofsY;
    conditions[count++] = y;
  }
  if (count == 0) {
    record.axes[0] = kDiJofsX;
    record.axes[1] = kDiJofsY;
    conditions[0] = x;
    conditions[1] = y;
    count = 2;
  }
  record.effect.cAxes = count;
  record.Block(conditions, static_cast<uint32_t>(sizeof(DiCondition) * count));
  return Create(device, effect, ConditionOf(kind), record);
}

DiResult ForceCreateSpring(DirectInputDevice2* device, DirectInputEffect** effect,
                           uint32_t duration, int32_t xStrength, int32_t xOffset, int32_t yStrength,
                           int32_t yOffset, int32_t triggerButton) {
  return ForceCreateCondition(device, effect, kForceSpring, duration, xStrength, xOffset, yStrength,
                              yOffset, triggerButton);
}

DiResult ForceCreateDamper(DirectInputDevice2* device, DirectInputEffect** effect,
                           uint32_t duration, int32_t xStrength, int32_t xOffset, int32_t yStrength,
                           int32_t yOffset, int32_t triggerButton) {
  return ForceCreateCondition(device, effect, kForceDamper, duration, xStrength, xOffset, yStrength,
                              yOffset, triggerButton);
}

DiResult ForceCreateInertia(DirectInputDevice2* device, DirectInputEffect** effect,
                            uint32_t duration, int32_t xStrength, int32_t xOffset,
                            int32_t yStrength, int32_t yOffset, int32_t triggerButton) {
  return ForceCreateCondition(device, effect, kForceInertia, duration, xStrength, xOffset,
                              yStrength, yOffset, triggerButton);
}

DiResult ForceCreateFriction(DirectInputDevice2* device, DirectInputEffect** effect,
                             uint32_t duration, int32_t xStrength, int32_t yStrength,
                             int32_t triggerButton) {
  return ForceCreateCondition(device, effect, kForceFriction, duration, xStrength, 0, yStrength, 0,
                              triggerButton);
}

DiResult ForceCreateROM(DirectInputDevice2* device, DirectInputEffect** effect,
                        const Guid& identifier, uint32_t duration, uint32_t gain, int32_t direction,
                        int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  EffectRecord record(duration, direction, triggerButton);
  // The record's defaults for sample period and gain are replaced. Both envelope levels are at the
  // maximum with times of 0, so the envelope leaves the effect's shape alone. No block is
  // attached, since identifier alone selects the effect.
  record.effect.dwSamplePeriod = kRomSamplePeriod;
  record.effect.dwGain = gain;
  record.Envelope(kDiFfNominalMax, 0, kDiFfNominalMax, 0);
  return Create(device, effect, identifier, record);
}

DiResult ForceCreateDeviceForce(DirectInputDevice2* device, DirectInputEffect** effect,
                                int32_t magnitude, int32_t direction) {
  if (!Begin(device, effect)) return kEInvalidArg;
  DiConstantForce block{magnitude};
  EffectRecord record(kDiInfinite, direction, -1);
  record.Block(&block);
  return Create(device, effect, kGuidStickForce, record);
}

DiResult ForceCreateDeviceAxisForce(DirectInputDevice2* device, DirectInputEffect** effect,
                                    int32_t magnitude, int32_t axis) {
  // Axes count from 1 here, 1 for X and 2 for Y, unlike the 0 and 1 of the joystick classes. Begin
  // runs first, so a wrong axis still leaves the caller's pointer null.
  if (!Begin(device, effect) || (axis != 1 && axis != 2)) return kEInvalidArg;
  DiConstantForce block{magnitude};
  EffectRecord record(kDiInfinite, 0, -1);
  record.effect.dwFlags = kDiEffObjectOffsets | kDiEffCartesian;
  record.effect.cAxes = 1;
  record.axes[0] = axis == 1 ? kDiJofsX : kDiJofsY;
  // With one cartesian axis only the sign of the direction matters, so 1 leaves the sense of the
  // force to the sign of magnitude.
  record.directions[0] = 1;
  record.Block(&block);
  return Create(device, effect, kGuidStickForce, record);
}

namespace {
DiResult CreateModeEffect(DirectInputDevice2* device, DirectInputEffect** effect, uint32_t mode,
                          int32_t parameter, int32_t value, uint32_t duration, uint32_t gain,
                          int32_t direction) {
  if (!Begin(device, effect)) return kEInvalidArg;
  // The order differs from the callers' arguments: value 7 with parameter 3 in mode 1 gives {16,
  // 1, 3, 7}.
  int32_t block[4] = {static_cast<int32_t>(kModeBlockSize), static_cast<int32_t>(mode), parameter,
                      value};
  EffectRecord record(duration, direction, -1);
  record.effect.dwGain = gain;
  record.Block(block, kModeBlockSize);
  return Create(device, effect, kGuidStickMode, record);
}
}  // namespace

DiResult ForceCreateDeviceEffect(DirectInputDevice2* device, DirectInputEffect** effect,
                                 int32_t value) {
  return CreateModeEffect(device, effect, 0, 0, value, kDeviceEffectDuration, kDiFfNominalMax, 0);
}

DiResult ForceCreateDeviceEffectTimed(DirectInputDevice2* device, DirectInputEffect** effect,
                                      int32_t value, uint32_t duration, uint32_t gain,
                                      int32_t direction) {
  return CreateModeEffect(device, effect, 0, 0, value, duration, gain, direction);
}

DiResult ForceCreateDeviceEffectMode(DirectInputDevice2* device, DirectInputEffect** effect,
                                     int32_t value, int32_t parameter) {
  return CreateModeEffect(device, effect, 1, parameter, value, kDeviceEffectDuration,
                          kDiFfNominalMax, 0);
}

DiResult ForceCreateDeviceEffectModeTimed(DirectInputDevice2* device, DirectInputEffect** effect,
                                          int32_t value, int32_t parameter, uint32_t duration,
                                          uint32_t gain, int32_t direction) {
  return CreateModeEffect(device, effect, 1, parameter, value, duration, gain, direction);
}

DiResult ForceCreateDeviceStored(DirectInputDevice2* device, DirectInputEffect** effect,
                                 uint32_t duration, int32_t first, int32_t second,
                                 int32_t switchValue, int32_t third, int32_t triggerButton) {
  if (!Begin(device, effect)) return kEInvalidArg;
  // switchValue is inverted on the way in and third moves ahead of first: first 11, second 12,
  // switchValue 0 and third 13 give {20, 1, 13, 11, 12}.
  int32_t block[5] = {static_cast<int32_t>(kStoredBlockSize), switchValue == 0 ? 1 : 0, third,
                      first, second};
  EffectRecord record(duration, 0, triggerButton);
  record.Block(block, kStoredBlockSize);
  return Create(device, effect, kGuidStickStored, record);
}

// ---- Effect files ----

DiResult ForceCreateEffectFromFile(DirectInputDevice2* device, DirectInputEffect** effect,
                                   const char* file) {
  if (!Begin(device, effect) || !file) return kEInvalidArg;
  VfxEffectObject* object = nullptr;
  if (const DiResult opened = OpenVfxObject(&object); opened != kComOk) return opened;
  // The argument is evaluated before CloseVfxObject runs, so the effect is made while the object
  // is still open. Count, extra size and extra memory are null because one effect needs no
  // counting pass.
  return CloseVfxObject(object, object->CreateEffectFromFile(device, effect, nullptr, file, nullptr,
                                                             nullptr, kFileModeOne, 0));
}

DiResult ForceCreateEffectFromBuffer(DirectInputDevice2* device, DirectInputEffect** effect,
                                     const void* buffer, uint32_t size) {
  // size is passed on as given, so it must not exceed the bytes buffer really holds.
  if (!Begin(device, effect) || !buffer) return kEInvalidArg;
  VfxEffectObject* object = nullptr;
  if (const DiResult opened = OpenVfxObject(&object); opened != kComOk) return opened;
  return CloseVfxObject(
      object, object->CreateEffectFromBuffer(device, effect, nullptr, buffer, size, nullptr,
                                             nullptr, kFileModeOne, 0));
}

DiResult ForceCreateEffectsFromFile(DirectInputDevice2* device,
                                    std::vector<DirectInputEffect*>* effects, const char* file) {
  if (!device || !effects || !file) return kEInvalidArg;
  // Cleared without releasing, so the list must not hold the only pointers to live effects.
  effects->clear();
  return CreateAll(device, effects,
                   [file](VfxEffectObject* o, DirectInputDevice2* d, DirectInputEffect** out,
                          uint32_t* count, uint32_t* extraSize, void* extra, uint32_t mode) {
                     return o->CreateEffectFromFile(d, out, count, file, extraSize, extra, mode, 0);
                   });
}

DiResult ForceCreateEffectsFromBuffer(DirectInputDevice2* device,
                                      std::vector<DirectInputEffect*>* effects, const void* buffer,
                                      uint32_t size) {
  if (!device || !effects || !buffer) return kEInvalidArg;
  effects->clear();
  return CreateAll(
      device, effects,
      [buffer, size](VfxEffectObject* o, DirectInputDevice2* d, DirectInputEffect** out,
                     uint32_t* count, uint32_t* extraSize, void* extra, uint32_t mode) {
        return o->CreateEffectFromBuffer(d, out, count, buffer, size, extraSize, extra, mode, 0);
      });
}

bool RegisterVFXObject(const char* serverPath) {
  if (!serverPath) return false;
  constexpr char kClassKey[] = "\\CLSID\\{04ace0a7-1fa8-11d0-aa22-00a0c911f471}";
  constexpr char kClassText[] = "{04ace0a7-1fa8-11d0-aa22-00a0c911f471}";
  const std::string classKey = kClassKey;
  const std::pair<std::string, std::string> kEntries[] = {
      {"\\VFX1.0", "VFX Object"},
      {"\\VFX1.0\\CLSID", kClassText},
      {"\\VFX", "VFX Object"},
      {"\\VFX\\CurVer", "VFX1.0"},
      {"\\VFX\\CLSID", kClassText},
      {classKey, "VFX Object"},
      {classKey + "\\VersionIndependentProgID", "VFX"},
      {classKey + "\\InprocServer32", serverPath},
      {classKey + "\\NotInsertable", ""},
  };
  for (const auto& [key, value] : kEntries) {
    Hkey opened = nullptr;
    // Stops at the first failure and leaves the keys already written in place; a repeat run writes
    // them again, since RegCreateKeyA opens a key that exists.
    if (RegCreateKeyA(kHkeyClassesRoot, key.c_str(), &opened) != kRegSuccess) return false;
    // A null name sets the key's default value. The length includes the closing zero, as a string
    // value needs: "VFX1.0" counts 7.
    const int32_t written =
        RegSetValueExA(opened, nullptr, 0, kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                       static_cast<uint32_t>(value.size() + 1));
    RegCloseKey(opened);
    if (written != kRegSuccess) return false;
  }
  return true;
}

// ---- Names and texts ----

void ForceErrorName(DiResult code, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const uint32_t value = static_cast<uint32_t>(code);
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == value) {
      std::snprintf(buffer, size, "%s", entry.name);
      return;
    }
  }
  // Hexadecimal without prefix or leading zeros: 0 comes out as "0" and 0x80004003 as "80004003".
  std::snprintf(buffer, size, "%x", value);
}

bool ForceJoystickErrorText(uint32_t joystick, JoyInfoEx* reading, char* buffer, size_t size) {
  if (!reading || !buffer || size == 0) return false;
  *reading = JoyInfoEx{};
  // JoyGetPosEx checks the size and fills the parts the flags ask for, so both must be set after
  // the reset above.
  reading->size = sizeof(JoyInfoEx);
  reading->flags = kJoyReturnAll;
  const uint32_t result = JoyGetPosEx(joystick, reading);
  const char* text = "Unknown joystick error.";
  switch (result) {
    case kJoyErrNoError:
      text = "SUCCESS";
      break;
    case kJoyErrInvalidId:
      text = "The specified joystick identifier is invalid.";
      break;
    case kJoyErrNoDriver:
      text = "The joystick driver is not present.";
      break;
    case kJoyErrParameters:
      text = "An invalid parameter was passed.";
      break;
    case kJoyErrUnplugged:
      text = "Your joystick is unplugged.";
      break;
  }
  std::snprintf(buffer, size, "%s", text);
  return result == kJoyErrNoError;
}
