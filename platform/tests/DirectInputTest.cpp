// The DirectInput-shaped force device over the headless host's recording stick.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/Headless.h"
#include "platform/input/DirectInput.h"
#include "platform/tests/WindowTestSupport.h"

namespace plat {
namespace {

using Op = headless::ForceRecordEntry::Op;

// Appends the instance to the vector passed through the untyped context, so the context must point
// to a std::vector<DiDeviceInstance>. Returning kDiEnumContinue each time keeps the walk going
// until the list is complete.
int TakeAll(const DiDeviceInstance* instance, void* context) {
  static_cast<std::vector<DiDeviceInstance>*>(context)->push_back(*instance);
  return kDiEnumContinue;
}

// An effect record on both axes, polar, with its block.
struct Record {
  // The effect points into this same object, at axes and directions, so a Record must stay where
  // it was built: a copy would still point at the arrays of the first one. The block is not owned
  // and has to live as long as the record is used.
  uint32_t axes[2] = {kDiJofsX, kDiJofsY};
  int32_t directions[2] = {};
  DiEffect e;
  Record(int32_t direction, uint32_t duration, uint32_t gain, void* block, uint32_t size) {
    directions[0] = direction;
    e.dwFlags = kDiEffObjectOffsets | kDiEffPolar;
    e.dwDuration = duration;
    e.dwGain = gain;
    e.cAxes = 2;
    e.rgdwAxes = axes;
    e.rglDirection = directions;
    // The size travels with the block so that CreateEffect can compare it with what the effect
    // kind needs; one test below spoils it on purpose.
    e.cbTypeSpecificParams = size;
    e.lpvTypeSpecificParams = block;
  }
};

// Gives each test a registered module to create the input object from, and releases what Open
// stored. Sticks are plugged by the test itself and must be there before Open, which looks for one
// with force feedback.
class DirectInputTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterBuiltinModule("kestro", nullptr, 0);
    instance_ = LoadLibrary("kestro");
  }
  void TearDown() override {
    // Both pointers stay null in a test that never reaches the point of creating them, as when the
    // first test skips Open and leaves device_ unset.
    if (device_) device_->Release();
    if (input_) input_->Release();
    // Counted after the device and input are gone, so a test that forgets to release an effect or
    // a second device fails here.
    EXPECT_EQ(LiveDirectInputObjects(), 0);
    WindowTest::TearDown();
  }
  // The first force stick, acquired exclusively, or with the cooperation given.
  void Open(uint32_t cooperation = kDisclExclusive | kDisclBackground) {
    // A failing ASSERT returns from Open alone, not from the test that called it, so device_ may
    // still be null when the test goes on.
    ASSERT_EQ(DirectInputCreateA(instance_, kDirectInputVersion, &input_, nullptr), kDiOk);
    std::vector<DiDeviceInstance> found;
    ASSERT_EQ(input_->EnumDevices(kDiDevTypeJoystick, TakeAll, &found, kDiEdflForceFeedback),
              kDiOk);
    ASSERT_FALSE(found.empty());
    DirectInputDevice* first = nullptr;
    ASSERT_EQ(input_->CreateDevice(found[0].guidInstance, &first, nullptr), kDiOk);
    // CreateDevice hands out the older interface, while the effect calls are on the second one.
    // The query adds a reference of its own, which is why first can be released straight after and
    // device_ still holds the device.
    ASSERT_EQ(first->QueryInterface(kIidDirectInputDevice2, reinterpret_cast<void**>(&device_)),
              kDiOk);
    first->Release();
    // The format and the cooperative level come before Acquire: DirectInput needs a data format to
    // acquire a device and does not let either setting change while it is acquired.
    ASSERT_EQ(device_->SetDataFormat(&kDfDiJoystick), kDiOk);
    ASSERT_EQ(device_->SetCooperativeLevel(HandleFromValue<Hwnd>(1), cooperation), kDiOk);
    ASSERT_EQ(device_->Acquire(), kDiOk);
  }
  // A constant force of the given length (microseconds).
  DirectInputEffect* Constant(uint32_t duration, int32_t magnitude = 5000, uint32_t gain = 10000) {
    // Block and record are locals that end with this call, so an effect is later started without
    // them. The caller owns the returned reference. EXPECT is used because ASSERT cannot return
    // from a function with a result; on failure the caller gets null.
    DiConstantForce block{magnitude};
    Record r(9000, duration, gain, &block, sizeof block);
    DirectInputEffect* effect = nullptr;
    EXPECT_EQ(device_->CreateEffect(kGuidConstantForce, &r.e, &effect, nullptr), kDiOk);
    return effect;
  }
  Hinstance instance_ = nullptr;
  DirectInput* input_ = nullptr;
  DirectInputDevice2* device_ = nullptr;
};

TEST_F(DirectInputTest, OnlySticksWithForceFeedbackAreListedForIt) {
  headless::PlugJoystick("Plain", 4, 8, true);
  // The fifth argument is what sets this stick apart from the plain one, and only this one passes
  // the kDiEdflForceFeedback filter.
  headless::PlugJoystick("Force", 4, 8, true, true);
  ASSERT_EQ(DirectInputCreateA(instance_, kDirectInputVersion, &input_, nullptr), kDiOk);
  std::vector<DiDeviceInstance> all, force;
  input_->EnumDevices(kDiDevTypeJoystick, TakeAll, &all, 0);
  input_->EnumDevices(kDiDevTypeJoystick, TakeAll, &force, kDiEdflForceFeedback);
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(force.size(), 1u);
  EXPECT_STREQ(force[0].tszProductName, "Force");
  // The low byte holds the device type; the bytes above it carry a subtype and flags, so they are
  // masked off before comparing.
  EXPECT_EQ(force[0].dwDevType & 0xFF, kDiDevTypeJoystick);
  // The plain stick opens, but makes no effects.
  DirectInputDevice* plain = nullptr;
  // Index 0 is the plain stick because the list follows the order in which the sticks were
  // plugged.
  ASSERT_EQ(input_->CreateDevice(all[0].guidInstance, &plain, nullptr), kDiOk);
  DirectInputDevice2* plain2 = nullptr;
  ASSERT_EQ(plain->QueryInterface(kIidDirectInputDevice2, reinterpret_cast<void**>(&plain2)),
            kDiOk);
  DirectInputEffect* effect = nullptr;
  DiEffect e;
  EXPECT_EQ(plain2->CreateEffect(kGuidSine, &e, &effect, nullptr), kDiErrUnsupported);
  plain2->Release();
  plain->Release();
  // An all-default Guid names neither stick. The variable plain is reused just as an output here,
  // since its device was released above.
  EXPECT_EQ(input_->CreateDevice(Guid{}, &plain, nullptr), kDiErrDeviceNotReg);
  DirectInput* newer = nullptr;
  EXPECT_EQ(DirectInputCreateA(instance_, 0x0700, &newer, nullptr), kDiErrOldDirectInputVersion);
  // The version is right in this call, so the refusal comes from the null instance alone.
  EXPECT_EQ(DirectInputCreateA(nullptr, kDirectInputVersion, &newer, nullptr), kDiErrInvalidParam);
}

TEST_F(DirectInputTest, GainScalesTheLevelsAndTheStatusFollowsTheClock) {
  headless::PlugJoystick("Force", 4, 8, true, true);
  headless::UseManualClock(1000);
  Open();
  // A magnitude of 10000 at gain 5000 of 10000 leaves 5000, and 32767 * 5000 / 10000 is 16383
  // after the fraction is dropped. The 500000 microseconds become 500 ms.
  DirectInputEffect* half = Constant(500000, 10000, 5000);
  EXPECT_EQ(headless::ForceRecord().back().effect.level, 16383);
  EXPECT_EQ(headless::ForceRecord().back().effect.lengthMs, 500u);
  uint32_t status = 0;
  half->GetEffectStatus(&status);
  EXPECT_EQ(status, 0u);
  // Two runs of 500 ms make 1000 ms in all. At 999 ms the effect still plays, at exactly 1000 ms
  // it is over, with no call to Stop.
  ASSERT_EQ(half->Start(2, 0), kDiOk);
  half->GetEffectStatus(&status);
  EXPECT_EQ(status, kDiEgesPlaying);
  headless::AdvanceTime(999);
  half->GetEffectStatus(&status);
  EXPECT_EQ(status, kDiEgesPlaying);
  headless::AdvanceTime(1);
  half->GetEffectStatus(&status);
  EXPECT_EQ(status, 0u);
  half->Release();
}

TEST_F(DirectInputTest, CommandsAndTheForceFeedbackState) {
  headless::PlugJoystick("Force", 4, 8, true, true);
  Open();
  uint32_t state = 0;
  ASSERT_EQ(device_->GetForceFeedbackState(&state), kDiOk);
  // Nothing has been created yet, so the device reports itself both empty and stopped.
  EXPECT_EQ(state, kDigffsPowerOn | kDigffsActuatorsOn | kDigffsEmpty | kDigffsStopped);
  DirectInputEffect* push = Constant(kDiInfinite);
  push->Start(1, 0);
  ASSERT_EQ(device_->SendForceFeedbackCommand(kDisffcSetActuatorsOff), kDiOk);
  device_->GetForceFeedbackState(&state);
  // The created effect clears the empty bit and its start clears the stopped bit. Switching the
  // actuators off swaps just the actuator bit: the effect counts as playing although no force is
  // felt.
  EXPECT_EQ(state, kDigffsPowerOn | kDigffsActuatorsOff);
  device_->SendForceFeedbackCommand(kDisffcSetActuatorsOn);
  device_->SendForceFeedbackCommand(kDisffcStopAll);
  device_->GetForceFeedbackState(&state);
  EXPECT_TRUE(state & kDigffsStopped);
  EXPECT_EQ(device_->SendForceFeedbackCommand(0x30), kDiErrInvalidParam);
  // A reset takes every effect off the stick; starting one puts it back.
  device_->SendForceFeedbackCommand(kDisffcReset);
  // The effect object survives the reset, only its place on the stick is lost. Start therefore has
  // to create it there again before it can run, which gives the Create and Run at the end of the
  // record.
  ASSERT_EQ(push->Start(1, 0), kDiOk);
  std::vector<Op> ops;
  for (const auto& e : headless::ForceRecord()) ops.push_back(e.op);
  // Comparing just the last six entries leaves out what opening and the actuator commands recorded
  // before the stop.
  const std::vector<Op> tail(ops.end() - 6, ops.end());
  EXPECT_EQ(tail, (std::vector<Op>{Op::StopAll, Op::StopAll, Op::Destroy, Op::Unpause, Op::Create,
                                   Op::Run}));
  push->Release();
}

TEST_F(DirectInputTest, EffectsNeedTheStickExclusivelyAndRoomOnIt) {
  headless::PlugJoystick("Force", 4, 8, true, true);
  headless::SetForceDeviceCapacity(1);
  Open(kDisclNonExclusive | kDisclBackground);
  // Made but not on the stick: it cannot play without exclusive use.
  DirectInputEffect* waiting = nullptr;
  // A wave of full magnitude with no offset or phase and a period of 100000 microseconds, that is
  // 100 ms.
  DiPeriodic wave{10000, 0, 0, 100000};
  Record periodic(0, kDiInfinite, 10000, &wave, sizeof wave);
  // kDiDownloadSkipped is a success code: the object exists and waiting must be released, but it
  // has no place on the stick yet.
  EXPECT_EQ(device_->CreateEffect(kGuidSine, &periodic.e, &waiting, nullptr), kDiDownloadSkipped);
  periodic.e.cbTypeSpecificParams = 4;  // the wrong block for a wave
  DirectInputEffect* bad = nullptr;
  EXPECT_EQ(device_->CreateEffect(kGuidSine, &periodic.e, &bad, nullptr), kDiErrInvalidParam);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(waiting->Start(1, 0), kDiErrNotExclusiveAcquired);
  uint32_t state = 0;
  EXPECT_EQ(device_->GetForceFeedbackState(&state), kDiErrNotExclusiveAcquired);
  // The level cannot change while the device is acquired, hence the order of release, change and
  // acquire again.
  device_->Unacquire();
  device_->SetCooperativeLevel(HandleFromValue<Hwnd>(1), kDisclExclusive | kDisclForeground);
  device_->Acquire();
  // The same object that was refused above now starts, because Start puts it on the stick first.
  // That takes the single place there.
  ASSERT_EQ(waiting->Start(1, 0), kDiOk);
  // The stick holds one effect: the next does not fit.
  DiConstantForce block{1};
  Record constant(0, kDiInfinite, 10000, &block, sizeof block);
  DirectInputEffect* more = nullptr;
  // Unlike the skipped download, a full stick makes the whole creation fail, so there is no object
  // to release.
  EXPECT_EQ(device_->CreateEffect(kGuidConstantForce, &constant.e, &more, nullptr),
            kDiErrDeviceFull);
  EXPECT_EQ(more, nullptr);
  waiting->Release();
}

// Gives up the reference to the effect while the walk is still standing on it, then stops at the
// second: the count goes to 1 and continues, then to 2 and ends. The walk must therefore not need
// the effect after the callback returns.
int ReleaseAndCount(DirectInputEffect* effect, void* context) {
  effect->Release();
  return ++*static_cast<int*>(context) < 2 ? kDiEnumContinue : kDiEnumStop;
}

TEST_F(DirectInputTest, WalkingTheEffectsMayReleaseThem) {
  headless::PlugJoystick("Force", 4, 8, true, true);
  Open();
  // The returned pointers are dropped on purpose; the callback releases these two. The third is
  // made last because the walk goes in order of creation and ends before it.
  Constant(kDiInfinite);
  Constant(kDiInfinite);
  DirectInputEffect* kept = Constant(kDiInfinite);
  int seen = 0;
  ASSERT_EQ(device_->EnumCreatedEffectObjects(ReleaseAndCount, &seen, 0), kDiOk);
  EXPECT_EQ(seen, 2);
  // Releasing the last reference also takes the effect off the stick, which is why the newest
  // entry is a Destroy.
  EXPECT_EQ(headless::ForceRecord().back().op, Op::Destroy);
  // The one the walk stopped before is still there.
  uint32_t status = 0;
  EXPECT_EQ(kept->GetEffectStatus(&status), kDiOk);
  kept->Release();
  EXPECT_EQ(device_->EnumCreatedEffectObjects(nullptr, nullptr, 0), kDiErrInvalidParam);
}

TEST_F(DirectInputTest, TheRecordAsText) {
  headless::PlugJoystick("Force", 4, 8, true, true);
  headless::UseManualClock(500);
  Open();
  DirectInputEffect* push = Constant(kDiInfinite);
  push->Start(kDiInfinite, 0);
  const auto& record = headless::ForceRecord();
  // Entries start with the clock time in milliseconds. It stays at 500 because nothing advances
  // the manual clock.
  EXPECT_EQ(headless::FormatForceRecordEntry(record[0]), "500 open 0");
  // The direction 9000 and the magnitude 5000 come from Constant, and the level is again 16383. An
  // infinite duration is written as len=-1, while infinite repeats show as inf in the run entry.
  EXPECT_EQ(headless::FormatForceRecordEntry(record[1]),
            "500 create 0 0 constant dir=9000,0p len=-1 button=0 interval=0 level=16383");
  EXPECT_EQ(headless::FormatForceRecordEntry(record[2]), "500 run 0 0 inf");
  push->Release();
}

}  // namespace
}  // namespace plat
