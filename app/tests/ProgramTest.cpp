// The whole program on the headless back-end: WinMain from the start to the exit code,
// driven from inside its message loop by the headless wait hook.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/input/KeyBindings.h"
#include "app/services/ServiceLog.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/backend/Headless.h"
#include "platform/input/Input.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/skin/Wpl.h"

namespace {

using plat::headless::SetModalHook;
using svc::WasCalled;

// What the test does each time the loop waits; the loop ends when it returns false.
std::function<bool(int wait)> gDriver;
int gWaits = 0;

void DriveLoop(plat::ModalLoop loop, plat::Hwnd, void*) {
  if (loop != plat::ModalLoop::Wait || !gDriver) return;
  if (!gDriver(gWaits++)) {
    gDriver = nullptr;
    return;
  }
  // Something for the loop to take, so that it goes round once more.
  plat::PostMessage(gApplication.mainWindow, plat::kWmNull, 0, 0);
}

// The main window's messages, seen through the creation hook's subclass.
plat::WndProc gOriginalProc = nullptr;
std::vector<std::pair<uint32_t, plat::WParam>> gSeen;
std::function<void(uint32_t)> gOnMessage;

plat::LResult Recorder(plat::Hwnd hwnd, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) {
  gSeen.emplace_back(message, wParam);
  if (gOnMessage) gOnMessage(message);
  return plat::CallWindowProc(gOriginalProc, hwnd, message, wParam, lParam);
}

bool gRefuseCreation = false;
plat::Hhook gHook = nullptr;

plat::LResult CreationHook(int code, plat::WParam wParam, plat::LParam lParam) {
  if (code == plat::kHcbtCreateWnd) {
    auto* cbt = reinterpret_cast<plat::CbtCreateWnd*>(lParam);
    const char* cls = cbt->lpcs->lpszClass;
    if (cls && !plat::IsIntResource(cls) && std::string(cls) == "Kestro") {
      if (gRefuseCreation) return 1;
      plat::Hwnd hwnd = plat::HandleFromValue<plat::Hwnd>(wParam);
      gOriginalProc = reinterpret_cast<plat::WndProc>(
          plat::SetWindowLongPtr(hwnd, plat::kGwlpWndProc, reinterpret_cast<intptr_t>(&Recorder)));
    }
  }
  return plat::CallNextHookEx(gHook, code, wParam, lParam);
}

class ProgramTest : public ::testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // The main settings file beside this test's program, so the close path writes there.
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    plat::headless::UseManualClock(10000);
    plat::ForgetResourceLibraries();
    ResetProgram();
    gDriver = nullptr;
    gWaits = 0;
    gSeen.clear();
    gOnMessage = nullptr;
    gRefuseCreation = false;
    SetModalHook(&DriveLoop, nullptr);
    gHook = plat::SetWindowsHookEx(plat::kWhCbt, &CreationHook, nullptr, 0);
  }
  void TearDown() override {
    SetModalHook(nullptr, nullptr);
    if (gHook) plat::UnhookWindowsHookEx(gHook);
    gHook = nullptr;
    gDriver = nullptr;
    gOnMessage = nullptr;
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    ResetProgram();
    plat::ForgetResourceLibraries();
    ScratchTest::TearDown();
  }
  static void ResetProgram() {
    gApplication.mainWindow = nullptr;
    gApplication.instance = nullptr;
    gApplication.resourceLibrary = nullptr;
    gApplication.accelerators = nullptr;
    gApplication.language = 0;
    gApplication.sceneryRegion = 0;
    gApplication.classRegistered = false;
    gApplication.usageShown = false;
    gApplication.resourceLibraryName.clear();
    gApplication.modelessDialogs.Clear();
    gWorld = World();
    gPendingSimCommand = nullptr;
    svc::ClearNotedCalls();
    svc::ClearRecordedMessages();
  }
  void InstallStores(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/" + name,
                                 program_ + "/" + name);
    }
  }
  static int Run(const char* commandLine) {
    return WinMain(nullptr, nullptr, commandLine, plat::kSwShowNormal);
  }
  // Closes the program from inside the loop, answering Yes to the exit question.
  static void CloseProgram() {
    svc::QueueMessageBoxButton(plat::kIdYes);
    plat::PostMessage(gApplication.mainWindow, plat::kWmClose, 0, 0);
  }
  static std::vector<plat::WParam> Commands() {
    std::vector<plat::WParam> ids;
    for (const auto& [message, wParam] : gSeen) {
      if (message == plat::kWmCommand) ids.push_back(plat::LoWord(wParam));
    }
    return ids;
  }
};

TEST_F(ProgramTest, MissingLanguageStoreEndsWithMinusOne) {
  EXPECT_EQ(Run("kestro"), -1);
  EXPECT_EQ(gApplication.mainWindow, nullptr);
  EXPECT_EQ(plat::FindWindow("Kestro", nullptr), nullptr);

  ResetProgram();
  InstallStores({"eResources"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run("kestro -Lg"), -1);  // German asked for, and only English there
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(gApplication.resourceLibraryName, "gResources.dll");
  EXPECT_EQ(gApplication.mainWindow, nullptr);
  // One line that names the missing file and the places it was looked for.
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  EXPECT_NE(said.find("gResources is missing"), std::string::npos) << said;
  EXPECT_NE(said.find(plat::GetUserFolder() + "/gResources"), std::string::npos) << said;
  EXPECT_NE(said.find(plat::GetProgramFolder() + "/gResources"), std::string::npos) << said;
}

TEST_F(ProgramTest, HelpPrintsTheOptionsOfThePackAndEndsWithZero) {
  InstallStores({"eResources"});
  ::testing::internal::CaptureStdout();
  int code = Run("kestro -L g --help");  // no German pack here: the options cannot be shown
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, -1);
  EXPECT_EQ(printed, "");

  ResetProgram();
  ::testing::internal::CaptureStdout();
  code = Run("kestro --help");
  printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  std::string usage = plat::LoadStringText(
      plat::LoadResourceLibrary((program_ + "/eResources").c_str()), STR_USAGE);
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(printed, usage);
  EXPECT_NE(printed.find("-T E"), std::string::npos);
  EXPECT_EQ(gApplication.mainWindow, nullptr);  // nothing started
  EXPECT_EQ(plat::FindWindow("Kestro", nullptr), nullptr);
}

TEST_F(ProgramTest, SecondCopyHandsTheFocusToTheFirst) {
  InstallStores({"eResources"});
  plat::WndClass wc;
  wc.lpfnWndProc = plat::DefWindowProc;
  wc.lpszClassName = "Kestro";
  ASSERT_NE(plat::RegisterClass(&wc), 0);
  plat::Hwnd first =
      plat::CreateWindowEx(0, "Kestro", "first", plat::kWsOverlappedWindow | plat::kWsVisible, 0, 0,
                           300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  plat::UnhookWindowsHookEx(gHook);
  gHook = nullptr;

  plat::ShowWindow(first, plat::kSwMinimize);
  ASSERT_TRUE(plat::IsIconic(first));
  EXPECT_EQ(Run("kestro -Lg"), -1);
  EXPECT_FALSE(plat::IsIconic(first));               // a minimised first copy is restored
  EXPECT_EQ(gApplication.resourceLibrary, nullptr);  // nothing loaded, nothing created
  EXPECT_EQ(gApplication.language, 0);

  plat::Hwnd other =
      plat::CreateWindowEx(0, "Kestro", "other", plat::kWsOverlappedWindow | plat::kWsVisible, 50,
                           50, 100, 100, nullptr, nullptr, nullptr, nullptr);
  plat::SetForegroundWindow(other);
  plat::DestroyWindow(other);
  EXPECT_EQ(Run("kestro"), -1);
  EXPECT_EQ(plat::GetForegroundWindow(), first);
}

TEST_F(ProgramTest, OpensItsWindowRunsStartUpFirstAndClosesCleanly) {
  InstallStores({"eResources"});
  plat::Rect client{};
  int menuItems = 0;
  char title[64] = {};
  WplOptions skin;
  gDriver = [&](int wait) {
    if (wait == 0) {
      if (const WplOptions* options = wplGetOptions()) skin = *options;
      plat::Hwnd main = gApplication.mainWindow;
      plat::GetClientRect(main, &client);
      menuItems = plat::GetMenuItemCount(plat::GetMenu(main));
      plat::GetWindowText(main, title, sizeof title);
      // An accelerator of the store: Ctrl+O opens a saved flight.
      plat::headless::InjectKey(plat::kVkControl, true);
      plat::headless::InjectKeyPress('O');
      plat::headless::InjectKey(plat::kVkControl, false);
      return true;
    }
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("\\games\\kestro"), 0);

  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480);
  EXPECT_EQ(menuItems, 7);
  EXPECT_STREQ(title, "Velantro 07 Demo");
  EXPECT_EQ(gWorld.GetRegionVolume(), "USA.vol");
  EXPECT_EQ(gWorld.GetLanguageVolume(), "English.Vol");
  std::vector<plat::WParam> commands = Commands();
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[0], 101u);  // the start-up runs as the first command
  EXPECT_EQ(commands[1], 109u);  // then the accelerator's
  for (const auto& [message, wParam] : gSeen) {
    if (message == plat::kWmCommand && plat::LoWord(wParam) == 109) {
      EXPECT_EQ(plat::HiWord(wParam), 1u);
    }
  }
  EXPECT_TRUE(WasCalled("FlightFile::Open(1)"));
  // The store's skin was in force while the program ran, with the program's options.
  EXPECT_EQ(skin.flags, 0x25u);
  EXPECT_EQ(skin.firstSkinNumber, 15000u);
  EXPECT_EQ(skin.skinModule != nullptr, true);

  // The close path: the exit question, the world down, the window gone, the shutdown run.
  EXPECT_TRUE(WasCalled("World::Shutdown()"));
  EXPECT_EQ(wplGetOptions(), nullptr);  // released by the shutdown
  EXPECT_TRUE(WasCalled("SoundSystem::Shutdown()"));
  EXPECT_FALSE(plat::IsWindow(gApplication.mainWindow));
  EXPECT_EQ(gApplication.resourceLibrary, nullptr);
  bool destroyed = false;
  for (const auto& [message, wParam] : gSeen) destroyed |= message == plat::kWmDestroy;
  EXPECT_TRUE(destroyed);
}

TEST_F(ProgramTest, KeyPressesGoThroughDispatchAndTheKeyMap) {
  InstallStores({"eResources"});
  WriteHost(program_ + "/keyboard.ini",
            "; the user's map\r\n[Default]\r\nCtrlk=ToggleGear, Freeze\r\n;g=Freeze\r\n");
  bool pausedByKey = false;
  gDriver = [&](int wait) {
    if (wait == 0) {
      plat::headless::InjectKeyPress('G');  // the flight controls' table
      plat::headless::InjectKeyPress('P');  // the general table's Pause
      return true;
    }
    // The modifiers are read as the key is handled, so Ctrl is held across a wait.
    if (wait == 1) {
      plat::headless::InjectKey(plat::kVkControl, true);
      plat::headless::InjectKeyPress('K');  // the user's map
      return true;
    }
    if (wait == 2) {
      plat::headless::InjectKey(plat::kVkControl, false);
      plat::headless::InjectKeyPress(plat::kVkF10);  // nobody's: the default opens the menu
      return true;
    }
    pausedByKey = gWorld.IsPaused();
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("kestro"), 0);
  EXPECT_TRUE(pausedByKey);
  EXPECT_FALSE(gWorld.IsFrozen());  // refused while paused
  int gear = 0;
  for (const std::string& call : svc::NotedCalls()) gear += call == "KeyAction(ToggleGear)";
  EXPECT_EQ(gear, 2);                                 // G, and Ctrl+K through the map
  EXPECT_FALSE(svc::WasCalled("KeyAction(Freeze)"));  // Freeze is the shell's own action
  EXPECT_EQ(GetKeyBindingTables(), nullptr);          // unregistered by the shutdown
  // F10 found no action and went to the default handling, which opens the menu.
  bool menuKey = false;
  for (const auto& [message, wParam] : gSeen)
    menuKey |= message == plat::kWmSysCommand && (wParam & 0xFFF0) == plat::kScKeyMenu;
  EXPECT_TRUE(menuKey);
}

TEST_F(ProgramTest, GermanEuropeSelectsTheirStoreAndVolumes) {
  InstallStores({"gResources"});
  gDriver = [&](int) {
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("kestro -Lg -Te"), 0);
  EXPECT_EQ(gApplication.language, 2);
  EXPECT_EQ(gApplication.sceneryRegion, 1);
  EXPECT_EQ(gWorld.GetRegionVolume(), "Europe.vol");
  EXPECT_EQ(gWorld.GetLanguageVolume(), "German.Vol");
  ASSERT_FALSE(svc::RecordedMessages().empty());
}

TEST_F(ProgramTest, CancellingTheExitQuestionKeepsTheProgramRunning) {
  InstallStores({"eResources"});
  gDriver = [&](int wait) {
    if (wait == 0) {
      svc::QueueMessageBoxButton(plat::kIdNo);
      plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, 168, 0);
      return true;
    }
    EXPECT_TRUE(plat::IsWindow(gApplication.mainWindow));
    EXPECT_TRUE(gWorld.IsInitialised());
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("kestro"), 0);
  EXPECT_GE(gWaits, 2);
}

TEST_F(ProgramTest, IdleStepRunsAndABurstRestartsTheFramePacerOnce) {
  InstallStores({"eResources"});
  struct Probe : SimCommand {
    void Execute() override {
      ++runs;
      resetsSeen = gWorld.GetFramePacerResets();
      burstSeen = burstHandled;
    }
    int runs = 0;
    int resetsSeen = -1;
    int burstSeen = -1;
    int burstHandled = 0;
  } probe;
  constexpr uint32_t kBurst = plat::kWmUser + 50;
  gOnMessage = [&](uint32_t message) {
    if (message == kBurst) {
      ++probe.burstHandled;
      plat::headless::AdvanceTime(20);  // each message of the burst takes 20 ms
    }
  };
  int resetsBefore = -1;
  gDriver = [&](int wait) {
    if (wait == 0) {
      // The idle step runs the pending command after its frame.
      gPendingSimCommand = &probe;
      return true;
    }
    if (wait == 1) {
      EXPECT_EQ(probe.runs, 1);
      resetsBefore = gWorld.GetFramePacerResets();
      gPendingSimCommand = &probe;
      for (int i = 0; i < 15; ++i) plat::PostMessage(gApplication.mainWindow, kBurst, 0, 0);
      return true;
    }
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("kestro"), 0);
  EXPECT_EQ(probe.burstHandled, 15);
  EXPECT_EQ(gWorld.GetFramePacerResets() - resetsBefore, 1);
  // The loop stopped taking messages after 13 of them (260 ms) and ran the idle step.
  EXPECT_EQ(probe.runs, 2);
  EXPECT_EQ(probe.resetsSeen - resetsBefore, 1);
  EXPECT_EQ(probe.burstSeen, 13);
}

// Alt with a menu's letter opens that menu, unless the key tables give that key to an action
// of the aircraft (Alt+F cycles the right fuel switch): then the action runs and no menu opens.
TEST_F(ProgramTest, AltWithEachMenusMnemonicOpensThatMenuUnlessAnActionHasTheKey) {
  InstallStores({"eResources"});
  plat::Hmenu bar = nullptr;
  int count = 0;
  int opened = 0;
  std::vector<std::string> wrong;
  char letter = 0;
  gDriver = [&](int wait) {
    if (wait == 0) {
      bar = plat::GetMenu(gApplication.mainWindow);
      count = plat::GetMenuItemCount(bar);
    } else {
      // The menu the last key opened: the first pop-up brought up to date.
      plat::Hmenu popup = nullptr;
      for (const auto& [message, wParam] : gSeen) {
        if (message == plat::kWmInitMenuPopup && !popup)
          popup = plat::HandleFromValue<plat::Hmenu>(wParam);
      }
      bool bound = FindKeyNameByCode(key::kAlt | static_cast<uint8_t>(letter)) != nullptr;
      plat::Hmenu expected = bound ? nullptr : plat::GetSubMenu(bar, wait - 1);
      if (popup != expected) wrong.push_back(std::string(1, letter));
      if (popup) ++opened;
    }
    // Alt is let go only after the letter was handled: the dispatch reads the modifiers
    // as they are at that moment, as a hand on the keyboard would hold them.
    if (wait > 0) plat::headless::InjectKey(plat::kVkMenu, false);
    if (wait >= count) {
      CloseProgram();
      return false;
    }
    char text[64] = {};
    plat::GetMenuString(bar, static_cast<uint32_t>(wait), text, sizeof text, plat::kMfByPosition);
    const char* amp = std::strchr(text, '&');
    EXPECT_TRUE(amp && amp[1]) << text;
    letter = amp && amp[1] ? static_cast<char>(std::toupper(amp[1])) : 'Q';
    gSeen.clear();
    plat::headless::InjectKey(plat::kVkMenu, true);
    plat::headless::InjectKeyPress(static_cast<uint8_t>(letter));
    return true;
  };
  EXPECT_EQ(Run("kestro"), 0);
  EXPECT_EQ(count, 7);
  EXPECT_GE(opened, 2);  // Aircraft and Views have letters no action holds
  for (const std::string& w : wrong) ADD_FAILURE() << "Alt+" << w;
}

// What ends a session ends the program: the exit-time saves run and nobody is asked.
TEST_F(ProgramTest, SignalsAndALostHostWindowEndItWithTheExitTimeSaves) {
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"SIGTERM", [] { ::raise(SIGTERM); }},
      {"SIGINT", [] { ::raise(SIGINT); }},
      {"host window destroyed", [] { plat::headless::InjectHostLost(); }},
  };
  InstallStores({"eResources"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgram();
    plat::ShutdownWindowSystem();
    std::filesystem::remove(user_ + "/kestro.ini");
    ASSERT_TRUE(plat::CatchSessionSignals());
    gDriver = [&](int) {
      c.end();
      return false;
    };
    EXPECT_EQ(Run("kestro"), 0);
    plat::ReleaseSessionSignals();
    EXPECT_FALSE(WasCalled("ExitDialog::DoModal()"));
    EXPECT_TRUE(WasCalled("Aircraft::SaveOnExit()"));
    EXPECT_TRUE(WasCalled("World::Shutdown()"));
    EXPECT_FALSE(wplIsEnabled());
    EXPECT_FALSE(plat::IsWindow(gApplication.mainWindow));
    std::string settings = ReadHost(user_ + "/kestro.ini");
    EXPECT_NE(settings.find("MainW=640"), std::string::npos) << settings;
    EXPECT_NE(settings.find("ScreenMode=1"), std::string::npos);
  }
}

TEST_F(ProgramTest, LoopEndsWhenNothingCanArrive) {
  InstallStores({"eResources"});
  SetModalHook(nullptr, nullptr);  // nobody drives the run
  EXPECT_EQ(Run("kestro"), 0);
  EXPECT_TRUE(WasCalled("Application::StartFirstFlight()"));
  EXPECT_EQ(gApplication.resourceLibrary, nullptr);
}

TEST_F(ProgramTest, WindowThatCannotBeCreatedIsAFailure) {
  InstallStores({"eResources"});
  gRefuseCreation = true;
  EXPECT_EQ(Run("kestro"), -1);
  EXPECT_EQ(gApplication.mainWindow, nullptr);
  EXPECT_EQ(gApplication.resourceLibrary, nullptr);  // the shutdown ran
}

TEST_F(ProgramTest, StaleModelessDialogsLeaveTheList) {
  InstallStores({"eResources"});
  gDriver = [&](int wait) {
    if (wait == 0) {
      plat::WndClass wc;
      wc.lpfnWndProc = plat::DefWindowProc;
      wc.lpszClassName = "ModelessTest";
      plat::RegisterClass(&wc);
      plat::Hwnd dialog = plat::CreateWindowEx(0, "ModelessTest", "", plat::kWsPopup, 0, 0, 10, 10,
                                               gApplication.mainWindow, nullptr, nullptr, nullptr);
      gApplication.AddModelessDialog(dialog);
      plat::DestroyWindow(dialog);  // gone without telling the list
      return true;
    }
    EXPECT_EQ(gApplication.modelessDialogs.Size(), 0);
    CloseProgram();
    return false;
  };
  EXPECT_EQ(Run("kestro"), 0);
}

}  // namespace
