// The force-effect library over the headless host's force stick.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/input/force/ForceEffects.h"
#include "app/input/force/tests/ForceTestSupport.h"
#include "platform/com/Com.h"
#include "platform/kernel/Paths.h"
#include "platform/registry/Registry.h"
#include "testsupport/ScratchFolder.h"

namespace {

using namespace plat;
using forcetest::ForceTest;

// Drives the force-effect functions with raw DirectInput units (10000 for full force, hundredths
// of a degree, microseconds) and checks the result either by reading the effect back or in the
// headless host's force record. Opening is a helper and not part of SetUp, so tests can begin
// without a device and try the failing paths. TearDown releases effects, then the device, then the
// DirectInput object. Effect files go through a fake COM object registered for the test, and a
// separate fixture covers the class registration in the registry.
class ForceEffectsTest : public ForceTest {
 protected:
  void Open() {
    ASSERT_GE(PlugForceStick(), 0);
    ASSERT_EQ(ForceOpenDevice(window_, gApplication.instance, &input_, &device_, 9), kDiOk);
  }
  void TearDown() override {
    // Tests that never open, or whose open failed, arrive here with null pointers.
    if (device_) {
      ForceReleaseAllEffects(device_);
      device_->Release();
    }
    if (input_) input_->Release();
    ForceTest::TearDown();
  }
  DiEffect Read(DirectInputEffect* effect, DiCondition* conditions, uint32_t* axes) {
    DiEffect record{};
    int32_t directions[2] = {};
    // The axis count and the parameter size go in as the room offered, two axes, and come back as
    // what the effect really uses. Callers must therefore pass arrays of two.
    record.cAxes = 2;
    record.rgdwAxes = axes;
    record.rglDirection = directions;
    record.cbTypeSpecificParams = 2 * sizeof(DiCondition);
    record.lpvTypeSpecificParams = conditions;
    EXPECT_EQ(effect->GetParameters(&record, kDiEpAllParams), kDiOk);
    return record;
  }
  DirectInput* input_ = nullptr;
  DirectInputDevice2* device_ = nullptr;
};

TEST_F(ForceEffectsTest, OpeningFailsWholeAndLeavesNothingOpen) {
  // A stick without force feedback: no device to open.
  ASSERT_GE(headless::PlugJoystick("Plain Stick", 4, 8, true), 0);
  // Values that are not null show that a failing open clears both pointers itself. If it left
  // them, TearDown would call Release through them.
  input_ = reinterpret_cast<DirectInput*>(1);
  device_ = reinterpret_cast<DirectInputDevice2*>(1);
  EXPECT_EQ(ForceOpenDevice(window_, gApplication.instance, &input_, &device_, 9),
            kDiErrDeviceNotReg);
  EXPECT_EQ(input_, nullptr);
  EXPECT_EQ(device_, nullptr);
  // The DirectInput object made on the way to the failure must be released too, not just left out
  // of the result.
  EXPECT_EQ(LiveDirectInputObjects(), 0);
  // A force stick, but a late step refused (no valid cooperation): undone to the start.
  ASSERT_GE(PlugForceStick(), 0);
  EXPECT_EQ(ForceOpenDevice(window_, gApplication.instance, &input_, &device_, 0),
            kDiErrInvalidParam);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(LiveDirectInputObjects(), 0);
  EXPECT_EQ(ForceOpenDevice(nullptr, gApplication.instance, &input_, &device_, 9), kEInvalidArg);
  EXPECT_EQ(ForceOpenDevice(window_, nullptr, &input_, &device_, 9), kEInvalidArg);
  // The open that works switches the stick's own centring off.
  ASSERT_EQ(ForceOpenDevice(window_, gApplication.instance, &input_, &device_, 9), kDiOk);
  const auto centring = Entries(headless::ForceRecordEntry::Op::Autocentre);
  // The refused opens above are in the same record, so a single entry also shows that none of them
  // touched the centring.
  ASSERT_EQ(centring.size(), 1u);
  EXPECT_EQ(centring[0].value, 0u);
}

TEST_F(ForceEffectsTest, ConditionsUseOnlyTheAxesWithAStrength) {
  Open();
  DirectInputEffect* one = nullptr;
  // Each axis takes a strength and then an offset, X first. Only X has a strength here, so the
  // effect is made on one axis with one condition block of 24 bytes.
  ASSERT_EQ(ForceCreateSpring(device_, &one, kDiInfinite, 5000, 0, 0, 0, -1), kDiOk);
  DiCondition conditions[2] = {};
  uint32_t axes[2] = {};
  DiEffect record = Read(one, conditions, axes);
  EXPECT_EQ(record.cAxes, 1u);
  EXPECT_EQ(axes[0], kDiJofsX);
  EXPECT_EQ(record.cbTypeSpecificParams, 24u);
  EXPECT_EQ(conditions[0].lPositiveCoefficient, 5000);
  EXPECT_EQ(conditions[0].dwPositiveSaturation, 10000u);

  DirectInputEffect* both = nullptr;
  // Both strengths are 0 and only the offsets are set. With no axis to prefer, the effect uses
  // both, hence two blocks and 48 bytes.
  ASSERT_EQ(ForceCreateDamper(device_, &both, kDiInfinite, 0, 100, 0, -200, -1), kDiOk);
  record = Read(both, conditions, axes);
  EXPECT_EQ(record.cAxes, 2u);
  EXPECT_EQ(record.cbTypeSpecificParams, 48u);
  EXPECT_EQ(conditions[0].lOffset, 100);
  EXPECT_EQ(conditions[1].lOffset, -200);
  // A kind the library does not know makes nothing.
  DirectInputEffect* none = reinterpret_cast<DirectInputEffect*>(1);
  // Both axes have a strength of 1, so the unknown kind is the only reason to fail, and the output
  // pointer must still be cleared.
  EXPECT_LT(ForceCreateCondition(device_, &none, 99, kDiInfinite, 1, 0, 1, 0, -1), 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ForceEffectsTest, TriggerButtonsAreDataFormatOffsets) {
  Open();
  struct Case {
    int32_t button;
    uint32_t sent;
    uint16_t hostButton;
  };
  // Button 2 is sent as 0x30 + 2 = 0x32. The host counts buttons from one, giving 3, which leaves
  // 0 free to mean no trigger for -1.
  for (const Case& c : {Case{2, 0x32, 3}, Case{-1, 0xFFFFFFFF, 0}, Case{0, 0x30, 1}}) {
    DirectInputEffect* effect = nullptr;
    ASSERT_EQ(ForceCreateConstant(device_, &effect, kDiInfinite, 9000, 5000, 0, 0, 0, 0, c.button),
              kDiOk);
    DiEffect record{};
    // Only the trigger is asked for, so the record needs no axis, direction or parameter buffers.
    ASSERT_EQ(effect->GetParameters(&record, kDiEpTriggerButton), kDiOk);
    EXPECT_EQ(record.dwTriggerButton, c.sent);
    const auto made = Entries(headless::ForceRecordEntry::Op::Create);
    EXPECT_EQ(made.back().effect.button, c.hostButton);
    ForceReleaseEffect(device_, effect);
  }
}

TEST_F(ForceEffectsTest, PeriodicTypesAndOneParameterChanges) {
  Open();
  DirectInputEffect* square = nullptr;
  ASSERT_EQ(
      ForceCreatePeriodic(device_, &square, 4, kDiInfinite, 100000, 18000, 5000, 0, 0, 0, 0, 0, -1),
      kDiOk);
  const auto made = Entries(headless::ForceRecordEntry::Op::Create).back().effect;
  // The host has no square wave; its phase stays.
  EXPECT_EQ(made.kind, HostForceEffect::Kind::Sine);
  EXPECT_EQ(made.phase, 18000);
  // The period of 100000 microseconds is 100 ms in the host's units.
  EXPECT_EQ(made.periodMs, 100);
  EXPECT_EQ(made.direction[0], 18000);
  // The host's effect shows gain only through its magnitude, so 5000 of 10000 halves the recorded
  // value.
  ASSERT_EQ(ForceSetGain(square, 5000), kDiOk);
  EXPECT_EQ(Entries(headless::ForceRecordEntry::Op::Update).back().effect.magnitude,
            made.magnitude / 2);
  ASSERT_EQ(ForceSetDirection(square, 9000), kDiOk);
  EXPECT_EQ(Entries(headless::ForceRecordEntry::Op::Update).back().effect.direction[0], 9000);
  // Replaces the endless duration: 250000 microseconds are 250 ms.
  ASSERT_EQ(ForceSetDuration(square, 250000), kDiOk);
  EXPECT_EQ(Entries(headless::ForceRecordEntry::Op::Update).back().effect.lengthMs, 250u);

  DirectInputEffect* constant = nullptr;
  ASSERT_EQ(ForceCreateConstant(device_, &constant, kDiInfinite, 0, 10000, 0, 0, 0, 0, -1), kDiOk);
  // The magnitude comes before the direction, the reverse of the order in the function's name.
  // Swapped arguments would compile, as both are integers.
  ASSERT_EQ(ForceSetDirectionAndMagnitude(constant, -5000, 27000), kDiOk);
  const auto changed = Entries(headless::ForceRecordEntry::Op::Update).back().effect;
  EXPECT_EQ(changed.direction[0], 27000);
  // The sign is kept and the fraction dropped toward zero: -5000 x 32767 / 10000 = -16383.5
  // becomes -16383.
  EXPECT_EQ(changed.level, -16383);
  ASSERT_EQ(ForceSetConstantMagnitude(constant, 10000), kDiOk);
  EXPECT_EQ(Entries(headless::ForceRecordEntry::Op::Update).back().effect.level, 32767);
  EXPECT_EQ(ForceSetGain(nullptr, 1), kEInvalidArg);
}

TEST_F(ForceEffectsTest, StickOwnKindsButTheBuffetingAreUnsupported) {
  Open();
  DirectInputEffect* effect = nullptr;
  EXPECT_EQ(ForceCreateDeviceForce(device_, &effect, 5000, 0), kDiErrUnsupported);
  EXPECT_EQ(ForceCreateDeviceEffect(device_, &effect, 3), kDiErrUnsupported);
  EXPECT_EQ(ForceCreateDeviceStored(device_, &effect, 1000, 1, 2, 0, 3, -1), kDiErrUnsupported);
  // Axis 3 is refused as an argument before support is considered, so the error differs from the
  // three above.
  EXPECT_EQ(ForceCreateDeviceAxisForce(device_, &effect, 5000, 3), kEInvalidArg);
  // Shared by all four failed calls: none of them may leave an effect behind.
  EXPECT_EQ(effect, nullptr);
  ASSERT_EQ(ForceCreateROM(device_, &effect, kGuidStickBuffeting, kDiInfinite, 5000, 0, -1), kDiOk);
  const auto made = Entries(headless::ForceRecordEntry::Op::Create).back().effect;
  EXPECT_EQ(made.kind, HostForceEffect::Kind::Sine);
  // 1000 / 12 = 83 ms, with the fraction dropped.
  EXPECT_EQ(made.periodMs, 83);  // 12 Hz
  EXPECT_EQ(made.direction[0], 18000);
  EXPECT_EQ(made.magnitude, 16383);
}

TEST_F(ForceEffectsTest, ReadingTheStickAndReleasingEverything) {
  Open();
  // The host counts buttons from one and the state array from zero, so button 2 appears at index
  // 1. DirectInput marks a pressed button with the high bit, 0x80.
  headless::SetJoystickButton(0, 2, true);
  DiJoyState state;
  ASSERT_EQ(ForceReadState(device_, &state), kDiOk);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
  // A stick at rest reads the middle of the 0 to 65535 range.
  EXPECT_EQ(state.lX, 32768);
  DirectInputEffect* a = nullptr;
  DirectInputEffect* b = nullptr;
  ForceCreateConstant(device_, &a, kDiInfinite, 0, 1, 0, 0, 0, 0, -1);
  ForceCreateConstant(device_, &b, kDiInfinite, 0, 1, 0, 0, 0, 0, -1);
  // Counted after both effects exist and compared as a difference, so the open device and
  // DirectInput object do not matter.
  const int live = LiveDirectInputObjects();
  // No effect named: all of them go.
  EXPECT_EQ(ForceReleaseEffect(device_, nullptr), kDiOk);
  EXPECT_EQ(LiveDirectInputObjects(), live - 2);
  EXPECT_EQ(Entries(headless::ForceRecordEntry::Op::Destroy).size(), 2u);
  EXPECT_EQ(ForceReleaseAllEffects(nullptr), kEInvalidArg);
  EXPECT_EQ(ForceReadState(nullptr, &state), kEInvalidArg);
}

TEST_F(ForceEffectsTest, ErrorNamesAndJoystickTexts) {
  char text[128];
  ForceErrorName(static_cast<DiResult>(0x80040154u), text, sizeof text);
  EXPECT_STREQ(text, "DIERR_DEVICENOTREG");
  // A code without a name is written as its eight hex digits.
  ForceErrorName(static_cast<DiResult>(0x80070102u), text, sizeof text);
  EXPECT_STREQ(text, "80070102");
  // Several DirectInput errors share this value, so the text lists every name instead of choosing
  // one.
  ForceErrorName(static_cast<DiResult>(0x80070005u), text, sizeof text);
  EXPECT_STREQ(text, "E_ACCESSDENIED: DIERR_OTHERAPPHASPRIO, DIERR_READONLY, DIERR_HANDLEEXISTS");
  ForceErrorName(0x00040506, text, sizeof text);
  EXPECT_STREQ(text, "SFERR_END_OF_LIST");
  // A buffer too small holds what fits.
  char small[6];
  // Six bytes hold five characters and the terminator, so the name is cut to DIERR and still ends
  // properly.
  ForceErrorName(static_cast<DiResult>(0x80040154u), small, sizeof small);
  EXPECT_STREQ(small, "DIERR");

  JoyInfoEx reading;
  // No stick has been plugged in yet, so the identifier itself is invalid. A slot whose stick was
  // pulled out gets a different text below.
  EXPECT_FALSE(ForceJoystickErrorText(0, &reading, text, sizeof text));
  EXPECT_STREQ(text, "The specified joystick identifier is invalid.");
  const int slot = headless::PlugJoystick("Stick", 4, 8, true);
  EXPECT_TRUE(ForceJoystickErrorText(static_cast<uint32_t>(slot), &reading, text, sizeof text));
  EXPECT_STREQ(text, "SUCCESS");
  // The caller passes the structure uninitialised; the function fills in its size before asking.
  EXPECT_EQ(reading.size, 52u);
  headless::UnplugJoystick(slot);
  EXPECT_FALSE(ForceJoystickErrorText(static_cast<uint32_t>(slot), &reading, text, sizeof text));
  EXPECT_STREQ(text, "Your joystick is unplugged.");
  EXPECT_FALSE(ForceJoystickErrorText(0, nullptr, text, sizeof text));
}

// ---- Effect files through the stick software's object ----

struct FakeVfx : VfxEffectObject {
  // Static because the library creates and releases the object within one call, so a test never
  // holds an instance to ask. Tests must clear the list themselves.
  static inline std::vector<uint32_t> modes;
  // Counts instances between constructor and last Release; anything but 0 after a call means a
  // reference was kept.
  static inline int live = 0;
  FakeVfx() { ++live; }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override {
    // The count starts at 1 for the creator, so one Release with no AddRef destroys the object.
    if (--refs) return refs;
    --live;
    delete this;
    return 0;
  }
  // Mode 0 only reports how many effects there are and the extra size needed; it makes nothing and
  // does not touch the array. Mode 2 makes two effects and any other mode one, so the caller must
  // have sized the array first.
  DiResult CreateEffectFromFile(DirectInputDevice2* device, DirectInputEffect** effects,
                                uint32_t* count, const char*, uint32_t* extraSize, void*,
                                uint32_t mode, uint32_t) override {
    modes.push_back(mode);
    if (mode == 0) {
      *count = 2;
      *extraSize = 16;
      return kDiOk;
    }
    const uint32_t n = mode == 2 ? 2 : 1;
    for (uint32_t i = 0; i < n; ++i)
      ForceCreateConstant(device, &effects[i], kDiInfinite, 0, 1000, 0, 0, 0, 0, -1);
    return kDiOk;
  }
  DiResult CreateEffectFromBuffer(DirectInputDevice2*, DirectInputEffect**, uint32_t*, const void*,
                                  uint32_t, uint32_t*, void*, uint32_t, uint32_t) override {
    // A fixed error, so the test can see that the library hands the object's own code back
    // unchanged.
    return static_cast<DiResult>(0x8004056Du);
  }
  uint32_t refs = 1;
};

int32_t MakeFakeVfx(const Guid& iid, void** object) {
  // Answers for one interface only, so creation fails if the library asks for any other.
  if (!(iid == kVfxObjectInterface)) return kComClassNotRegistered;
  *object = static_cast<VfxEffectObject*>(new FakeVfx);
  return kComOk;
}

TEST_F(ForceEffectsTest, EffectFilesNeedTheStickSoftwaresObject) {
  Open();
  DirectInputEffect* effect = reinterpret_cast<DirectInputEffect*>(1);
  // No class is registered at this point, so creating the object fails and the library reports its
  // own start-up error.
  EXPECT_EQ(ForceCreateEffectFromFile(device_, &effect, "bump.ffe"), kSfErrSystemInit);
  EXPECT_EQ(effect, nullptr);
  std::vector<DirectInputEffect*> effects;
  EXPECT_EQ(ForceCreateEffectsFromBuffer(device_, &effects, "x", 1), kSfErrSystemInit);
  // A null file name is refused before the object is looked for; otherwise this would give
  // kSfErrSystemInit as well.
  EXPECT_EQ(ForceCreateEffectFromFile(device_, &effect, nullptr), kEInvalidArg);

  // With an object to ask, the many-effect form counts first, then makes them all.
  CoRegisterBuiltinClass(kVfxObjectClass, &MakeFakeVfx);
  FakeVfx::modes.clear();
  EXPECT_EQ(ForceCreateEffectsFromFile(device_, &effects, "bumps.ffe"), kDiOk);
  // Mode 0 comes first to learn the count of 2, which sizes the vector that the mode 2 call then
  // fills.
  EXPECT_EQ(FakeVfx::modes, (std::vector<uint32_t>{0, 2}));
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_NE(effects[1], nullptr);
  EXPECT_EQ(ForceCreateEffectFromFile(device_, &effect, "bump.ffe"), kDiOk);
  EXPECT_NE(effect, nullptr);
  EXPECT_EQ(ForceCreateEffectFromBuffer(device_, &effect, "x", 1),
            static_cast<DiResult>(0x8004056Du));
  // Holds after the failed buffer call too: the library must release the object on its error path
  // as well.
  EXPECT_EQ(FakeVfx::live, 0);
  // The registration would outlast this test, and the fake would then answer where another test
  // expects no object.
  CoRegisterBuiltinClass(kVfxObjectClass, nullptr);
}

// Needs no stick or window, so it does not build on ForceTest.
class ForceRegistrationTest : public testsupport::ScratchTest {};

TEST_F(ForceRegistrationTest, RegistersTheEffectObjectsClass) {
  EXPECT_FALSE(RegisterVFXObject(nullptr));
  ASSERT_TRUE(RegisterVFXObject("C:\\Stick\\vfx.dll"));
  // Reads a key's default value. A question mark stands for a missing key, an unreadable value or
  // one that is not a string, so none of these can pass for a stored text.
  auto read = [](const char* key) {
    Hkey opened = nullptr;
    if (RegOpenKeyExA(kHkeyClassesRoot, key, 0, 0, &opened) != kRegSuccess) return std::string("?");
    char value[128] = {};
    // Holds the buffer's room on the way in and the length read on the way out. The buffer starts
    // zeroed, so a shorter text is always terminated.
    uint32_t size = sizeof value;
    uint32_t type = 0;
    const int32_t result =
        RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<uint8_t*>(value), &size);
    RegCloseKey(opened);
    return result == kRegSuccess && type == kRegSz ? std::string(value) : std::string("?");
  };
  EXPECT_EQ(read("VFX1.0"), "VFX Object");
  // COM finds the current version through this key: VFX leads to VFX1.0. The class entry below
  // points back with the name that has no version.
  EXPECT_EQ(read("VFX\\CurVer"), "VFX1.0");
  // The path given to RegisterVFXObject ends up here, where COM looks for the library to load in
  // the caller's process.
  EXPECT_EQ(read("CLSID\\{04ace0a7-1fa8-11d0-aa22-00a0c911f471}\\InprocServer32"),
            "C:\\Stick\\vfx.dll");
  EXPECT_EQ(read("CLSID\\{04ace0a7-1fa8-11d0-aa22-00a0c911f471}\\NotInsertable"), "");
  EXPECT_EQ(read("CLSID\\{04ace0a7-1fa8-11d0-aa22-00a0c911f471}\\VersionIndependentProgID"), "VFX");
  // Shows that the helper really tells a missing key apart, which the checks above depend on.
  EXPECT_EQ(read("NoSuchKey"), "?");
}

}  // namespace
