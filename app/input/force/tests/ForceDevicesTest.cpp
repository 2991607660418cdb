// The two force devices: the DirectInput stick over the headless host's force stick, and the
// stick-driver stick over a recording driver built into the test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/input/force/FFForceFX.h"
#include "app/input/force/FFSidewinder.h"
#include "app/input/force/tests/ForceTestSupport.h"

namespace {

using namespace plat;
using forcetest::Driver;
using forcetest::ForceTest;
using Op = headless::ForceRecordEntry::Op;

class SidewinderTest : public ForceTest {
 protected:
  void SetUp() override {
    ForceTest::SetUp();
    ASSERT_GE(PlugForceStick(), 0);
    stick_ = FFSidewinder::Create(window_);
    ASSERT_NE(stick_, nullptr);
  }
  void TearDown() override {
    delete stick_;
    ForceTest::TearDown();
  }
  // Calls back on the list, so at least one effect must have been made; the spring created on
  // opening guarantees that.
  HostForceEffect LastMade() { return Entries(Op::Create).back().effect; }
  // Stays null when plugging fails in SetUp, and TearDown's delete then does nothing.
  FFSidewinder* stick_ = nullptr;
};

TEST_F(SidewinderTest, OpensWithItsSpringPlayingAndTheMotorsOff) {
  EXPECT_EQ(stick_->GetDefaultSpringStrength(), 50);
  EXPECT_EQ(RecordText()[0], "open 0");
  // The default strength of 50 percent becomes 5000 of 10000 and then 5000 x 32767 / 10000 = 16383
  // on the host's scale, the same for both axes.
  const HostForceEffect spring = Entries(Op::Create)[0].effect;
  EXPECT_EQ(spring.kind, HostForceEffect::Kind::Spring);
  EXPECT_EQ(spring.rightCoefficient[0], 16383);
  EXPECT_EQ(spring.rightCoefficient[1], 16383);
  // The single run is the spring's own, and the pause comes after it as the last entry, so the
  // spring is already playing when the motors go off.
  ASSERT_EQ(Entries(Op::Run).size(), 1u);
  EXPECT_EQ(plat::headless::ForceRecord().back().op, Op::Pause);
  // Power on, actuators off: still active.
  EXPECT_TRUE(stick_->IsForceActive());
  EXPECT_EQ(stick_->GetAxisSpringStrength(0), 5000);
}

TEST_F(SidewinderTest, TenEffectsAtMost) {
  // The smart pointers let these effects go at the end of the test body, before TearDown deletes
  // the stick they belong to.
  std::vector<std::unique_ptr<FFEffect>> seven;
  for (int i = 0; i < 7; ++i) {
    seven.emplace_back(
        stick_->CreateConstantForceEffect(FFSidewinder::kInfinite, 0, 100, 0, 0, 0, 0, -1));
    ASSERT_NE(seven.back(), nullptr);
  }
  stick_->SetButtonJolt(3, 50, 90, 0);
  stick_->SetButtonJolt(4, 50, 90, 5);
  stick_->SetVectorForce(40, 10);
  // Seven constants, two button jolts and one vector force make ten. The spring made on opening is
  // not part of this count.
  EXPECT_EQ(stick_->GetEffectCount(), 10u);
  EXPECT_EQ(stick_->CreatePeriodicEffect(1, 5, 0, 10, 0, 0, 0, 0, 0, -1), nullptr);
  // Full: a new button effect is none, and the vector force stays as it is.
  stick_->SetButtonJolt(5, 50, 90, 0);
  EXPECT_EQ(stick_->GetButtonEffect(5), nullptr);
  // The vector force already exists here, so a change from 40 to 80 would show as a further Update
  // entry; the equal count proves that none was sent.
  const size_t updates = Entries(Op::Update).size();
  stick_->SetVectorForce(80, 20);
  EXPECT_EQ(Entries(Op::Update).size(), updates);
}

TEST_F(SidewinderTest, ButtonJoltIsReplacedWhole) {
  stick_->SetButtonJolt(3, 50, 90, 0);
  HostForceEffect jolt = LastMade();
  EXPECT_EQ(jolt.kind, HostForceEffect::Kind::Constant);
  EXPECT_EQ(jolt.level, 16383);  // 5000 of 10000
  // Whole degrees go to the device in hundredths: 90 becomes 9000.
  EXPECT_EQ(jolt.direction[0], 9000);
  EXPECT_EQ(jolt.button, 4);  // trigger 0x33: the fourth button
  DiEffect record = stick_->GetButtonEffect(3)->GetRecord();
  EXPECT_EQ(record.dwTriggerButton, 0x33u);
  EXPECT_EQ(static_cast<DiConstantForce*>(stick_->GetButtonEffect(3)->GetTypeParams())->lMagnitude,
            5000);
  const uint32_t count = stick_->GetEffectCount();
  // Frequency 0 gave a constant force and 4 Hz needs a wave, so the old effect cannot be altered
  // in place: one is destroyed, one is made, and the count stays. The period is 1000 / 4 = 250 ms.
  stick_->SetButtonJolt(3, 20, 180, 4);
  EXPECT_EQ(stick_->GetEffectCount(), count);
  EXPECT_EQ(Entries(Op::Destroy).size(), 1u);
  EXPECT_EQ(LastMade().kind, HostForceEffect::Kind::Sine);
  EXPECT_EQ(LastMade().periodMs, 250);
  // Not started: the stick plays it while the button is held.
  EXPECT_EQ(Entries(Op::Run).size(), 1u);
  stick_->ClearButtonJolt(3);
  EXPECT_EQ(stick_->GetButtonEffect(3), nullptr);
  // Button 16 is out of range and adds nothing, so the count is lower by exactly the jolt cleared
  // from button 3.
  stick_->SetButtonJolt(16, 50, 0, 0);
  EXPECT_EQ(stick_->GetEffectCount(), count - 1);
}

TEST_F(SidewinderTest, EffectUnitsAndLimits) {
  FFPeriodicEffect* wave = stick_->CreatePeriodicEffect(1, 10, 0, 50, 0, 0, 0, 0, 0, -1);
  ASSERT_NE(wave, nullptr);
  // Periods are in microseconds: 1000000 / 10 Hz = 100000. The 3 Hz below gives 333333, with the
  // fraction dropped.
  EXPECT_EQ(wave->GetBlock().dwPeriod, 100000u);
  wave->SetFrequency(3);
  EXPECT_EQ(wave->GetBlock().dwPeriod, 333333u);
  // Below 1 Hz there is no period to divide for: 1 Hz.
  wave->SetFrequency(0);
  EXPECT_EQ(wave->GetBlock().dwPeriod, 1000000u);
  // Phase is held to 359 degrees rather than wrapped, so 400 gives 35900 and not 4000. The
  // direction further down is held to 360 instead.
  wave->SetPhase(400);
  EXPECT_EQ(wave->GetBlock().dwPhase, 35900u);
  wave->SetOffset(-150);
  EXPECT_EQ(wave->GetBlock().lOffset, -10000);
  FFConstantForceEffect* push =
      stick_->CreateConstantForceEffect(FFSidewinder::kInfinite, 0, 100, 0, 0, 0, 0, -1);
  // A gain of 0 is stored as 1, the lowest a live effect reports; 150 is held to 100 percent,
  // which is 10000.
  push->SetGain(0);
  EXPECT_EQ(push->GetGain(), 1u);
  push->SetGain(150);
  EXPECT_EQ(push->GetGain(), 10000u);
  push->SetDirection(400);
  EXPECT_EQ(push->GetDirection(), 36000);
  push->SetDuration(25000);
  EXPECT_EQ(push->GetDuration(), 2500000u);
  // Deleting an effect also takes it off the stick's count, so no separate ReleaseEffect call is
  // needed.
  delete wave;
  delete push;
  EXPECT_EQ(stick_->GetEffectCount(), 0u);
}

TEST_F(SidewinderTest, SpringsCommandsAndAnEffectWithoutInterface) {
  stick_->SetAxisSpringOffset(0, -21);
  // Axis 2 sets both axes at once, which is why axis 1 is the one read back; 120 is held to 100
  // percent and gives 10000.
  stick_->SetAxisSpringStrength(2, 120);
  EXPECT_EQ(stick_->GetAxisSpringOffset(0), -2100);
  EXPECT_EQ(stick_->GetAxisSpringStrength(1), 10000);
  // A reset brings back the default strength of 50 percent, read as 5000, and not a slack spring.
  stick_->ResetAxisSpring(2);
  EXPECT_EQ(stick_->GetAxisSpringOffset(0), 0);
  EXPECT_EQ(stick_->GetAxisSpringStrength(0), 5000);
  EXPECT_EQ(stick_->GetAxisSpringOffset(2), 0);
  stick_->EnableForces();
  EXPECT_EQ(plat::headless::ForceRecord().back().op, Op::Unpause);
  stick_->ClearForces();
  EXPECT_EQ(Entries(Op::StopAll).size(), 1u);
  // The stick full: an effect made anyway has no interface and does nothing.
  plat::headless::SetForceDeviceCapacity(1);
  // The opening spring already fills the capacity of one, so the host refuses this effect, yet the
  // caller still gets an object.
  FFConstantForceEffect* refused =
      stick_->CreateConstantForceEffect(FFSidewinder::kInfinite, 0, 100, 0, 0, 0, 0, -1);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->GetInterface(), nullptr);
  EXPECT_FALSE(refused->Start());
  EXPECT_FALSE(refused->IsPlaying());
  EXPECT_EQ(refused->GetGain(), 0u);
  // A refused release leaves the object with the caller, who still has to delete it.
  EXPECT_FALSE(stick_->ReleaseEffect(refused));
  delete refused;
}

// Builds on the base fixture so that no stick is open yet, and moves from no stick to a plain one
// to a force stick. The plain stick stays plugged in for the last step, so Create has to pass over
// it.
TEST_F(ForceTest, SidewinderNeedsAForceStick) {
  EXPECT_EQ(FFSidewinder::Create(window_), nullptr);  // no stick slot at all
  headless::PlugJoystick("Plain", 4, 8, true);
  EXPECT_EQ(FFSidewinder::Create(window_), nullptr);
  PlugForceStick();
  FFSidewinder* stick = FFSidewinder::Create(window_);
  ASSERT_NE(stick, nullptr);
  delete stick;
  // Closing releases the spring and the stick.
  EXPECT_EQ(plat::headless::ForceRecord().back().op, Op::Close);
  EXPECT_EQ(Entries(Op::Destroy).size(), 1u);
}

// ---- The stick-driver stick ----

class ForceFXTest : public ForceTest {
 protected:
  void SetUp() override {
    ForceTest::SetUp();
    forcetest::InstallDriver();
    ASSERT_TRUE(FFForceFX::LoadDriver());
  }
  // A reference to the driver's own list, so clearing it here empties the record. Check that a
  // call was made before using back on it.
  std::vector<std::string>& Calls() { return Driver().calls; }
};

TEST_F(ForceFXTest, SpringHalvesOffsetsAndButtonPeriods) {
  FFForceFX* stick = FFForceFX::Create();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->GetDefaultSpringStrength(), 0);
  Calls().clear();
  // Each side gets half of 75 with the fraction dropped, 37, and reading back doubles that to 74.
  stick->SetAxisSpringStrength(0, 75);
  EXPECT_EQ(Calls().back(), "XSpring 0 37 37");
  EXPECT_EQ(stick->GetAxisSpringStrength(0), 74);
  // The offset is held to 100, and the Y spring keeps it: the strength call for both axes below
  // sends it again.
  stick->SetAxisSpringOffset(1, 150);
  EXPECT_EQ(Calls().back(), "YSpring 100 0 0");
  Calls().clear();
  // Axis 2 is accepted for strengths and resets but ignored for offsets.
  stick->SetAxisSpringOffset(2, 50);
  EXPECT_TRUE(Calls().empty());
  stick->SetAxisSpringStrength(2, 40);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"XSpring 0 20 20", "YSpring 100 20 20"}));
  // At 3 Hz the period is 1000 / 3 = 333 ms, sent after its half, 166. Frequency 0 sends 0 for
  // both.
  stick->SetButtonJolt(2, 60, 90, 3);
  EXPECT_EQ(Calls().back(), "ButtonReflexJolt 2 60 90 166 333");
  stick->SetButtonJolt(2, 60, 90, 0);
  EXPECT_EQ(Calls().back(), "ButtonReflexJolt 2 60 90 0 0");
  stick->ResetAxisSpring(2);
  EXPECT_EQ(Calls().back(), "YSpring 0 0 0");
  // Both status values have bit 1 set; the second has bit 4 in place of bit 2, and the stick then
  // reads as inactive. GetStatusBit4 gives the masked value 4, not 1.
  Driver().status[0] = 0x3;
  EXPECT_TRUE(stick->IsForceActive());
  Driver().status[0] = 0x5;
  EXPECT_FALSE(stick->IsForceActive());
  EXPECT_EQ(stick->GetStatusBit4(), 4u);
  // A stick that answered is closed again with the device.
  delete stick;
  EXPECT_EQ(Calls().back(), "CloseStick");
  EXPECT_EQ(gForceStickCount, 0);
}

TEST_F(ForceFXTest, PortsAreTriedInTurn) {
  struct Case {
    // A bit for each port, the lowest for port 1. With 0x3 both would answer and port 1 wins; with
    // 0x2 the search goes on to port 2.
    uint32_t answering;
    int32_t port;  // 0: none
  };
  for (const Case& c : {Case{0x3, 1}, Case{0x2, 2}, Case{0x0, 0}}) {
    Driver().answeringPorts = c.answering;
    Calls().clear();
    FFForceFX* stick = FFForceFX::Create();
    EXPECT_EQ(stick != nullptr, c.port != 0);
    if (stick) {
      EXPECT_EQ(Driver().port, c.port);
    }
    // Checked before the delete, so a failed Create must have left the count at 0.
    EXPECT_EQ(gForceStickCount, stick ? 1 : 0);
    delete stick;
  }
}

TEST_F(ForceFXTest, TheLibraryLoadsOnceAndAMissingOneFails) {
  // SetUp has loaded the driver already, so these are the second and third calls, and they must
  // not add a library reference.
  FFForceFX::LoadDriver();
  FFForceFX::LoadDriver();
  // One load of the program's, one of ours: two frees, and no third.
  ModuleHandle library = plat::LoadLibrary(stickdriver::kLibrary);
  EXPECT_TRUE(plat::FreeLibrary(library));
  EXPECT_TRUE(plat::FreeLibrary(library));
  EXPECT_FALSE(plat::FreeLibrary(library));
  // The loads below must be real new attempts, so the loaded state is dropped first.
  UnloadForceStickDriver();
  // A driver that lacks one function does not load; nor does one without any.
  forcetest::InstallDriver(5);
  EXPECT_FALSE(FFForceFX::LoadDriver());
  forcetest::RemoveDriver();
  EXPECT_FALSE(FFForceFX::LoadDriver());
  // A device made without the driver has no stick, and its operations call nothing.
  FFForceFX lone(1);
  EXPECT_FALSE(lone.HasStick());
  // There is no recorder behind these calls; getting through them without a driver function to
  // call is the check.
  lone.SetAxisSpringStrength(0, 50);
  lone.Jolt(1, 2, 3);
  EXPECT_FALSE(lone.IsForceActive());
  EXPECT_FALSE(FFForceFX::ReleaseDriver());
}

}  // namespace
