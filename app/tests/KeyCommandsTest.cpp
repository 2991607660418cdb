// The general and the radio and ATC key commands, from their default keys.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/World.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyCommands.h"
#include "app/input/KeyMap.h"
#include "app/input/KeyTables.h"
#include "app/resources/ResourceSet.h"
#include "app/services/AtcServices.h"
#include "app/services/KeyCommandServices.h"
#include "app/services/NavigationServices.h"
#include "app/sound/SoundSystem.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"

namespace {

using key::kAlt;
using key::kCtrl;
using key::kShift;
using svc::RadioHead;

// ATC is off unless a test turns it on, and tunings counts how often the radio keys report a
// change.
struct FakeAtc : svc::AtcService {
  bool IsAtcOn() override { return on; }
  void OnRadioTuned() override { ++tunings; }
  bool on = false;
  int tunings = 0;
};

// CruisingAltitude hands its argument back unchanged, so the altitudes collected in requested show
// the command's own arithmetic. Whatever is not overridden, such as the auto taxi switch, keeps
// the base behaviour.
struct FakeAtcKeys : svc::AtcKeyService {
  int32_t GetProposedAltitude() override { return proposed; }
  int32_t GetCeilingAltitude() override { return ceiling; }
  int32_t CruisingAltitude(int32_t altitude) override { return altitude; }
  bool IsFlightPlanIfr() override { return ifr; }
  void RequestAltitude(int32_t altitude) override { requested.push_back(altitude); }
  int32_t proposed = 0, ceiling = 0;
  bool ifr = false;
  std::vector<int32_t> requested;
};

// One flag answers both questions, so in these tests a flight plan that exists is also active.
struct FakePlan : svc::NavigationService {
  bool HasFlightPlan() override { return active; }
  bool IsFlightPlanActive() override { return active; }
  bool active = false;
};

class KeyCommandsTest : public testsupport::ScratchTest {
 protected:
  // The platform comes up before anything uses windows or messages, and gSettings points into the
  // scratch folder so that no real settings are touched. The noted calls are cleared last, so that
  // notes made during setup cannot satisfy a check.
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    plat::headless::Reset();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    gWorld.Reset();
    svc::ServiceSlot<svc::RadioHeadService>::Set(&heads_);
    svc::ServiceSlot<svc::AtcService>::Set(&atc_);
    svc::ServiceSlot<svc::AtcKeyService>::Set(&atcKeys_);
    svc::ServiceSlot<svc::NavigationService>::Set(&plan_);
    RegisterKeyBindingTables(false);
    svc::ClearNotedCalls();
  }
  // The slots are emptied while the fakes still exist. Sound stops before the volume it plays from
  // is unmounted, and the scratch folder goes last because Common.Vol may have been mounted from
  // it.
  void TearDown() override {
    UnregisterKeyBindingTables();
    svc::ServiceSlot<svc::RadioHeadService>::Set(nullptr);
    svc::ServiceSlot<svc::AtcService>::Set(nullptr);
    svc::ServiceSlot<svc::AtcKeyService>::Set(nullptr);
    svc::ServiceSlot<svc::NavigationService>::Set(nullptr);
    gSoundSystem.Shutdown();
    gCommonResources.Mount(nullptr, nullptr);
    if (gApplication.mainWindow) plat::DestroyWindow(gApplication.mainWindow);
    gApplication.mainWindow = nullptr;
    gWorld.Reset();
    plat::headless::Reset();
    ScratchTest::TearDown();
  }
  // Looks for a part of a call, so "RadioGauge::" finds a call on any head and "COM1" finds any
  // call that names it.
  bool Noted(const std::string& call) {
    for (const std::string& c : svc::NotedCalls())
      if (c.find(call) != std::string::npos) return true;
    return false;
  }

  svc::RadioHeadService heads_;
  FakeAtc atc_;
  FakeAtcKeys atcKeys_;
  FakePlan plan_;
};

// The commands the general keys post to the main window.
TEST_F(KeyCommandsTest, DefaultKeysPostTheirMenuCommands) {
  // A real window is needed as the target of the posted commands. The messages are taken from the
  // queue and not dispatched, so the window procedure does not act on them.
  plat::WndClass wc;
  wc.lpfnWndProc = plat::DefWindowProc;
  wc.lpszClassName = "KeyCommandsTestMain";
  plat::RegisterClass(&wc);
  gApplication.mainWindow = plat::CreateWindowEx(0, "KeyCommandsTestMain", "", 0, 0, 0, 10, 10,
                                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gApplication.mainWindow, nullptr);
  struct Case {
    uint32_t code;
    int command;  // 0: nothing posted
    bool activePlan = false;
  };
  // The code 0x74 appears twice: without an active plan it posts nothing, with one it posts 688.
  // Dispatch returns 1 both times, so the return value alone does not tell whether a command went
  // out.
  const Case cases[] = {
      {0x71, 102},          {0x73, 133},          {0x74, 0},
      {0x74, 688, true},    {0x75, 693},          {0x78, 710},
      {kShift | 0x75, 108}, {kAlt | 0x58, 463},   {kAlt | 0x0D, 677},
      {kAlt | 0x71, 687},   {kShift | 0x73, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    plan_.active = c.activePlan;
    plat::Msg msg;
    // Empties the queue first, so that messages from creating the window or from an earlier row
    // are not counted.
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove)) {}
    EXPECT_EQ(DispatchKeyCommand(c.code), 1);
    std::vector<int> posted;
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove))
      if (msg.message == plat::kWmCommand) posted.push_back(static_cast<int>(msg.wParam));
    // Compares the whole list, so a command posted twice fails as well as a wrong one.
    EXPECT_EQ(posted, c.command ? std::vector<int>{c.command} : std::vector<int>{});
  }
}

TEST_F(KeyCommandsTest, SelectingARadioClearsTheOtherHeadsAndTheHsi) {
  // Starts with every head selected, a state the keys do not produce, so that each head the
  // command fails to clear shows up.
  for (int i = 0; i < static_cast<int>(RadioHead::Count); ++i)
    heads_.SetSelected(static_cast<RadioHead>(i), true);
  DispatchKeyCommand(kCtrl | 0x32);  // Ctrl+2
  // gTunedRadio counts from 0, so Ctrl+2 gives 1 and Ctrl+3 gives 2.
  EXPECT_EQ(gTunedRadio, 1);
  for (int i = 0; i < static_cast<int>(RadioHead::Count); ++i) {
    const RadioHead head = static_cast<RadioHead>(i);
    EXPECT_EQ(heads_.IsSelected(head), head == RadioHead::Com2) << svc::RadioHeadName(head);
  }
  DispatchKeyCommand(kCtrl | 0x33);
  EXPECT_EQ(gTunedRadio, 2);
  EXPECT_TRUE(heads_.IsSelected(RadioHead::Transponder));
  EXPECT_FALSE(heads_.IsSelected(RadioHead::Com2));
}

TEST_F(KeyCommandsTest, TuningStepsTheSelectedHeadAndTurnsTheVfrButtonOff) {
  // Tuning keys act on the selected head, so a selection has to come before them.
  DispatchKeyCommand(kCtrl | 0x31);  // COM1
  DispatchKeyCommand(kCtrl | 0xBB);  // MHz up
  DispatchKeyCommand(kCtrl | 0xDB);  // kHz down
  EXPECT_TRUE(Noted("RadioGauge::StepWhole(COM1, 1)"));
  EXPECT_TRUE(Noted("RadioGauge::StepFraction(COM1, -1)"));
  EXPECT_TRUE(Noted("RadioGauge::SetFrequencyChanged(COM1)"));
  DispatchKeyCommand(kCtrl | 0x33);  // transponder
  DispatchKeyCommand(kCtrl | 0x56);  // VFR: code 1200
  // Button 2 of the transponder is the VFR light. It goes on with the code and must go off once a
  // tuning key changes that code.
  EXPECT_EQ(heads_.GetButton(RadioHead::Transponder, 2), 1);
  EXPECT_TRUE(Noted("RadioGauge::SetVfrCode(Transponder)"));
  // The COM1 notes from above would otherwise make the check that COM1 is left alone fail.
  svc::ClearNotedCalls();
  DispatchKeyCommand(kCtrl | 0xBD);  // MHz down: the code is no longer 1200
  EXPECT_TRUE(Noted("RadioGauge::StepWhole(Transponder, -1)"));
  EXPECT_FALSE(Noted("COM1"));
  EXPECT_EQ(heads_.GetButton(RadioHead::Transponder, 2), 0);
}

TEST_F(KeyCommandsTest, IdentAndFlipClickAndFlipTellsAtc) {
  // The sounds come from this volume, so it is copied into the scratch folder and mounted before
  // the sound system starts.
  std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                             program_ + "/Common.Vol");
  ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  gWorld.ResumeClock();
  ASSERT_TRUE(gSoundSystem.Init(nullptr));
  DispatchKeyCommand(kCtrl | 0x49);  // ident with the transponder unselected
  // The click is recognised by the wave and volume of the effect voice. It plays even though the
  // unselected transponder ignores the key and its button stays at 0.
  EXPECT_EQ(gSoundSystem.GetEffectVoice().GetWaveId(), 10012);
  EXPECT_EQ(gSoundSystem.GetEffectVoice().GetBufferVolume(), -300);
  EXPECT_EQ(heads_.GetButton(RadioHead::Transponder, 1), 0);
  EXPECT_FALSE(Noted("RadioGauge::"));
  DispatchKeyCommand(kCtrl | 0x53);  // flip with no COM selected
  EXPECT_FALSE(Noted("SwapStandby"));
  // ATC is told about a flip even when no COM head was there to swap, so the count goes to 1 here
  // and to 2 after the real swap.
  EXPECT_EQ(atc_.tunings, 1);
  DispatchKeyCommand(kCtrl | 0x32);
  DispatchKeyCommand(kCtrl | 0x53);
  EXPECT_TRUE(Noted("RadioGauge::SwapStandby(COM2)"));
  EXPECT_EQ(atc_.tunings, 2);
}

// The first press is ignored because ATC is off. After that, 17000 without an IFR plan asks for
// 17000 + 500 = 17500, and with one for 17000 itself. With no proposed altitude the ceiling is
// used: 5000 + 1000 = 6000.
TEST_F(KeyCommandsTest, NewAltitudeOnlyInAnAtcDialogue) {
  atcKeys_.proposed = 17000;
  DispatchKeyCommand(kCtrl | 0x41);
  EXPECT_TRUE(atcKeys_.requested.empty());
  atc_.on = true;
  DispatchKeyCommand(kCtrl | 0x41);
  plan_.active = true;
  atcKeys_.ifr = true;
  DispatchKeyCommand(kCtrl | 0x41);
  atcKeys_.proposed = 0;
  atcKeys_.ceiling = 5000;
  DispatchKeyCommand(kCtrl | 0x41);
  EXPECT_EQ(atcKeys_.requested, (std::vector<int32_t>{17500, 17000, 6000}));
}

TEST_F(KeyCommandsTest, RestartAndAutoTaxiAreTheUsersWithoutTheDeveloperKeys) {
  EXPECT_STREQ(FindKeyNameByCode(kAlt | 0x71), "Restart");
  // The switch starts at 1 and the key toggles it. The fake is new for each test, so the fixed
  // values hold here.
  EXPECT_EQ(atcKeys_.GetAutoTaxi(), 1);
  DispatchKeyCommand(kAlt | 0xC0);
  EXPECT_EQ(atcKeys_.GetAutoTaxi(), 0);
}

TEST_F(KeyCommandsTest, AKeyMappedToNoFunctionOnlyWritesItsDebugLine) {
  const std::string path = program_ + "/k.ini";
  WriteHost(path, "[Default]\r\nF2=NoFunction\r\n");
  // Names resolve while the section is read, which works because SetUp has already registered the
  // tables.
  gKeyboardMap.ReadSection(SettingsFile((program_ + "\\k.ini").c_str()), "Default");
  svc::ClearNotedCalls();
  std::vector<std::string> lines;
  plat::SetDebugSink(
      [](const char* text, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(text);
      },
      &lines);
  EXPECT_EQ(KeyboardDispatch(0x71), 1);
  plat::SetDebugSink(nullptr, nullptr);
  // The map is global and this fixture's TearDown does not clear it, so F2 would stay disabled for
  // later tests.
  gKeyboardMap.Clear();
  EXPECT_EQ(lines, std::vector<std::string>{"that key has been disabled\n"});
  plat::Msg msg;
  // By default F2 posts a menu command; the empty queue shows that the mapped line replaced that
  // binding and did not run beside it.
  EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove));
}

}  // namespace
