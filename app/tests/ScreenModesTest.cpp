// The main window's screen modes and placement on the headless desktop: the saved placement
// read, fitted and written back, the start in the saved mode with its fallbacks, the switches
// and their clock pauses, the DirectDraw check, page flipping, the modal bracket and the
// system commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/display/ScreenModes.h"
#include "app/display/WindowLayout.h"
#include "app/resources/ResourceSet.h"
#include "app/services/GraphicsServices.h"
#include "app/services/WorldMemberServices.h"
#include "app/sound/SoundSystem.h"
#include "app/tests/MessageBoxDriver.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "platform/backend/Headless.h"
#include "platform/base/Metrics.h"
#include "platform/display/DisplayDriver.h"
#include "platform/display/GlideDevice.h"
#include "platform/input/Input.h"
#include "platform/kernel/Paths.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"
#include "ui/MessageBox.h"

namespace {

using namespace MainWindow;

class ScreenModesTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    unsetenv("SST_DUALHEAD");
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    plat::headless::UseManualClock(10000);
    plat::display::ResetDriver();
    // The machine without a Glide board, unless a test puts one in.
    plat::glide::RegisterGlideModule();
    plat::glide::Board().boards = 0;
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    ResetScreenState();
    msgbox::Reset();
    msgbox::Install();
  }
  void TearDown() override {
    gSoundSystem.Shutdown();
    ResetScreenState();
    svc::SwitchDisplay(kDisplayNone, 1);
    // Glide closed as the program closes it at exit: an open output answers every later
    // probe, so the next test would find a board its machine does not have.
    if (svc::IsGlideOpen()) svc::ShutdownGlide();
    plat::glide::ResetBoard();
    gApplication.mainWindow = nullptr;
    gApplication.resourceLibrary = nullptr;
    plat::headless::SetModalHook(nullptr, nullptr);
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    plat::display::ResetDriver();
    gWorld.Reset();
    gCommonResources.Unmount();
    ScratchTest::TearDown();
  }
  // The program's window as the application makes it, with its menu, placed from the
  // settings.
  bool Start() {
    plat::WndClass wc;
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "ScreenModesTest";
    plat::RegisterClass(&wc);
    window = plat::CreateWindowEx(
        0, "ScreenModesTest", "Velantro 07 Demo", 0xB0000, 0, 0, 640, 480, nullptr,
        plat::LoadMenu(gApplication.resourceLibrary, "MAINPULLDOWN"), nullptr, nullptr);
    if (!window) return false;
    gApplication.mainWindow = window;
    gWorld.Reset();
    gWorld.Init(window);
    plat::ShowWindow(window, plat::kSwShowNormal);
    return LoadPlacement(window);
  }
  plat::Rect WindowRect() const {
    plat::Rect r{};
    plat::GetWindowRect(window, &r);
    return r;
  }
  plat::Rect ClientOnScreen() const {
    plat::Rect r{};
    plat::GetClientRect(window, &r);
    plat::Point origin{0, 0};
    plat::ClientToScreen(window, &origin);
    return {origin.x, origin.y, origin.x + r.Width(), origin.y + r.Height()};
  }
  static int Pauses() { return gWorld.GetClock().GetPauseCount(); }
  plat::Hwnd window = nullptr;
};

TEST_F(ScreenModesTest, AFirstStartIsWindowedWithTheWholeDesktopAsItsWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayWindowed);
  // The desktop is the window's size: its picture stands centred, the window at the origin.
  const plat::Rect r = WindowRect();
  const plat::Size desktop{plat::GetSystemMetrics(plat::kSmCxScreen),
                           plat::GetSystemMetrics(plat::kSmCyScreen)};
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.Width(), desktop.cx);
  EXPECT_EQ(r.Height(), desktop.cy);
  EXPECT_EQ(ClientOnScreen().Width(), 640);
  EXPECT_EQ(ClientOnScreen().Height(), 480);
  EXPECT_EQ(Pauses(), 0);
}

TEST_F(ScreenModesTest, WithAGlideBoardTheSavedGlideModeStartsInGlide) {
  plat::glide::Board().boards = 1;
  gSettings.PutString("Settings", "ScreenMode", "3");
  gSettings.PutString("Settings", "MainDD", "0");
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetScreenMode(), kModeGlide);
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayGlide);
  EXPECT_EQ(Pauses(), 0);
}

TEST_F(ScreenModesTest, TheStartFollowsTheSavedModeAndFallsBack) {
  struct Case {
    const char* screenMode;
    const char* mainDD;
    int32_t mode;
    bool flipping;
  };
  // No Glide board here: a saved Glide mode starts in DirectDraw; a missing mode takes
  // MainDD's bit 0, and bit 1 turns page flipping off.
  for (Case c :
       {Case{"1", "0", kModeWindowed, true}, Case{"2", "0", kModeDirectDraw, true},
        Case{"3", "0", kModeDirectDraw, true}, Case{nullptr, "1", kModeDirectDraw, true},
        Case{nullptr, "3", kModeDirectDraw, false}, Case{"7", "2", kModeWindowed, false}}) {
    SCOPED_TRACE(std::string(c.screenMode ? c.screenMode : "none") + " " + c.mainDD);
    // Each start is a run that reached its first frame.
    gSettings.PutString("Settings", "MainDDCheck", nullptr);
    gSettings.PutString("Settings", "ScreenMode", c.screenMode);
    gSettings.PutString("Settings", "MainDD", c.mainDD);
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetScreenMode(), c.mode);
    EXPECT_EQ(GetScreenState().pageFlipping, c.flipping);
    EXPECT_EQ(Pauses(), 0);
    ResetScreenState();
    svc::SwitchDisplay(kDisplayNone, 1);
    plat::DestroyWindow(window);
  }
}

TEST_F(ScreenModesTest, AFailedDirectDrawSwitchLeavesAWorkingWindowAndSaysSo) {
  ASSERT_TRUE(Start());
  plat::display::Driver().failures = plat::display::kFailSetMode;
  EXPECT_FALSE(EnterDirectDrawMode());
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  EXPECT_EQ(GetPendingMode(), kModeWindowed);
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayWindowed);
  EXPECT_EQ(Pauses(), 0);
  // The switch ended, so nothing is left for the next run to hold against page flipping.
  EXPECT_EQ(gSettings.GetInt("Settings", "MainDDCheck", -1), -1);
  EXPECT_FALSE(EnterBestFullScreen());
  EXPECT_EQ(GetScreenState().lastFullScreenKind, kKindDirectDraw);
  // A saved DirectDraw mode that cannot be built starts windowed.
  ResetScreenState();
  gSettings.PutInt("Settings", "ScreenMode", 2);
  EXPECT_FALSE(LoadPlacement(window));
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
}

TEST_F(ScreenModesTest, DirectDrawAndBackPauseTheClockOnlyWhileSwitching) {
  ASSERT_TRUE(Start());
  const plat::Rect windowed = WindowRect();
  ASSERT_TRUE(EnterBestFullScreen());
  EXPECT_EQ(GetScreenMode(), kModeDirectDraw);
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayDirectDraw);
  EXPECT_TRUE(plat::display::IsExclusiveActive());
  EXPECT_EQ(Pauses(), 0);
  // The picture fills the screen; the caption and menu lie above it.
  const plat::Size desktop{plat::GetSystemMetrics(plat::kSmCxScreen),
                           plat::GetSystemMetrics(plat::kSmCyScreen)};
  EXPECT_EQ(ClientOnScreen().left, 0);
  EXPECT_EQ(ClientOnScreen().top, 0);
  EXPECT_EQ(ClientOnScreen().Width(), desktop.cx);
  EXPECT_EQ(gWorld.GetPanelBufferCount(), 3);
  // The check is written at the switch and goes with the first finished frame.
  EXPECT_EQ(gSettings.GetInt("Settings", "MainDDCheck", 0), 1);
  ClearDirectDrawCheck();
  EXPECT_EQ(gSettings.GetInt("Settings", "MainDDCheck", -1), -1);

  SwitchToWindowed();
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  EXPECT_FALSE(plat::display::IsExclusiveActive());
  EXPECT_EQ(WindowRect().left, windowed.left);
  EXPECT_EQ(WindowRect().top, windowed.top);
  EXPECT_EQ(WindowRect().Width(), windowed.Width());
  EXPECT_EQ(gWorld.GetPanelBufferCount(), 1);
  EXPECT_EQ(Pauses(), 0);
}

TEST_F(ScreenModesTest, AProgramThatStoppedBeforeItsFirstFrameLosesPageFlipping) {
  gSettings.PutInt("Settings", "MainDDCheck", 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterDirectDrawMode());
  EXPECT_FALSE(GetScreenState().pageFlipping);
  EXPECT_EQ(gWorld.GetPanelBufferCount(), 1);
  SavePlacement();
  EXPECT_EQ(gSettings.GetInt("Settings", "MainDD", -1), 2);
  EXPECT_EQ(gSettings.GetInt("Settings", "MainDDCheck", -1), -1);
  EXPECT_EQ(gSettings.GetInt("Settings", "ScreenMode", -1), 2);
}

TEST_F(ScreenModesTest, PageFlippingRebuildsOnlyInDirectDraw) {
  ASSERT_TRUE(Start());
  TogglePageFlipping();
  EXPECT_FALSE(GetScreenState().pageFlipping);
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  ASSERT_TRUE(EnterDirectDrawMode());
  ClearDirectDrawCheck();  // a frame was finished
  EXPECT_EQ(gWorld.GetPanelBufferCount(), 1);
  TogglePageFlipping();
  EXPECT_TRUE(GetScreenState().pageFlipping);
  EXPECT_EQ(GetScreenMode(), kModeDirectDraw);
  EXPECT_EQ(gWorld.GetPanelBufferCount(), 3);
  EXPECT_EQ(gDisplay.GetDDPage(2) != nullptr, true);
}

TEST_F(ScreenModesTest, ForcedDirectDrawNeverAsksForGlide) {
  gSettings.PutInt("Settings", "ForceDirectDraw", 1);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterBestFullScreen());
  EXPECT_EQ(GetScreenState().glideCapability, -1);
  EXPECT_EQ(GetScreenState().lastFullScreenKind, kKindDirectDraw);
}

TEST_F(ScreenModesTest, ADialogOverFullScreenHoldsTheClockAndShowsThePicture) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterDirectDrawMode());
  struct Seen {
    int pauses = -1;
    bool copy = false;
    bool gdiShown = false;
    int shownWidth = 0;
  };
  static Seen seen;
  seen = Seen{};
  plat::headless::SetModalHook(
      [](plat::ModalLoop loop, plat::Hwnd box, void*) {
        if (loop != plat::ModalLoop::Dialog) return;
        seen.pauses = gWorld.GetClock().GetPauseCount();
        seen.copy = GetScreenState().gdiCopy != nullptr;
        seen.gdiShown = plat::display::IsGdiSurfaceShown();
        // The host shows the desktop, with the box, in place of the 640 by 480 frames.
        plat::headless::DesktopPixels(&seen.shownWidth, nullptr);
        plat::SendMessage(box, plat::kWmCommand, kFirstButton, 0);
      },
      nullptr);
  EXPECT_EQ(ShowMessageBox(window, "Over the full screen", plat::kMbOk), plat::kIdOk);
  EXPECT_EQ(seen.pauses, 1);
  EXPECT_TRUE(seen.copy);
  EXPECT_TRUE(seen.gdiShown);
  EXPECT_EQ(seen.shownWidth, plat::GetSystemMetrics(plat::kSmCxScreen));
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(GetScreenState().gdiCopy, nullptr);
  EXPECT_EQ(GetScreenMode(), kModeDirectDraw);
}

TEST_F(ScreenModesTest, NestedBracketsPauseAndResumeInPairs) {
  ASSERT_TRUE(Start());
  BeginModal(true);
  BeginModal(true);
  EXPECT_EQ(Pauses(), 2);
  EXPECT_EQ(GetScreenState().modalCount, 2);
  BeginModal(false);
  EXPECT_EQ(Pauses(), 1);
  BeginModal(false);
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(GetScreenState().modalCount, 0);
}

TEST_F(ScreenModesTest, MinimiseFromFullScreenComesBackThereOnRestore) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterDirectDrawMode());
  OnSysCommand(window, plat::kScMinimize, 0);
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  EXPECT_EQ(GetPendingMode(), kModeDirectDraw);
  EXPECT_TRUE(plat::IsIconic(window));
  OnSysCommand(window, plat::kScRestore, 0);
  EXPECT_EQ(GetScreenMode(), kModeDirectDraw);
  EXPECT_FALSE(GetScreenState().minimised);
}

TEST_F(ScreenModesTest, TheScreenSaverWaitsWhileFlying) {
  ASSERT_TRUE(Start());
  ASSERT_FALSE(gWorld.IsClockPaused());
  EXPECT_EQ(OnSysCommand(window, plat::kScScreenSave, 0), 0);
  gWorld.SetPaused(1);
  // Paused, the command takes its default way (which on this desktop is nothing either).
  EXPECT_EQ(OnSysCommand(window, plat::kScScreenSave, 0), 0);
  gWorld.SetPaused(0);
}

TEST_F(ScreenModesTest, ThePlacementIsFittedAndKeptAcrossRuns) {
  struct Case {
    int x, y;
    int expectX, expectY;
  };
  const plat::Size desktop{plat::GetSystemMetrics(plat::kSmCxScreen),
                           plat::GetSystemMetrics(plat::kSmCyScreen)};
  const int centreX = (desktop.cx - 640) / 2;
  const int centreY = (desktop.cy + NonClientHeight() - 480) / 2;
  // Off the screen, or not whole on it: centred. The size read only places the default.
  for (Case c : {Case{-5000, 41, centreX, centreY}, Case{3, 41, 3, 41},
                 Case{9000, 9000, centreX, centreY}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    gSettings.PutInt("Settings", "MainX", c.x);
    gSettings.PutInt("Settings", "MainY", c.y);
    gSettings.PutInt("Settings", "MainW", 800);
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetScreenState().saved.x, c.expectX);
    EXPECT_EQ(GetScreenState().saved.y, c.expectY);
    EXPECT_EQ(GetScreenState().saved.width, 640);
    SavePlacement();
    EXPECT_EQ(gSettings.GetInt("Settings", "MainX", -1), c.expectX);
    EXPECT_EQ(gSettings.GetInt("Settings", "MainY", -1), c.expectY);
    EXPECT_EQ(gSettings.GetInt("Settings", "MainW", -1), 640);
    EXPECT_EQ(gSettings.GetInt("Settings", "ScreenMode", -1), 1);
    EXPECT_TRUE(GetScreenState().closing);
    ResetScreenState();
    svc::SwitchDisplay(kDisplayNone, 1);
    plat::DestroyWindow(window);
  }
}

}  // namespace

namespace {

TEST_F(ScreenModesTest, TheMenuBarComesOverFullScreenAfterTheMouseRestsAtTheTop) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterDirectDrawMode());
  plat::SetCursorPos(300, 5);
  UpdateCursor(0);
  plat::headless::AdvanceTime(499);
  UpdateCursor(0);
  EXPECT_FALSE(IsMenuRevealed());
  plat::headless::AdvanceTime(2);
  UpdateCursor(0);
  ASSERT_TRUE(IsMenuRevealed());
  // The caption and menu come into view above the picture, which stays where it was.
  EXPECT_EQ(WindowRect().top, -plat::GetSystemMetrics(plat::kSmCyFixedFrame));
  EXPECT_NE(GetScreenState().gdiCopy, nullptr);
  const int band = NonClientHeight();
  plat::SetCursorPos(300, band + 2);
  UpdateCursor(0);
  EXPECT_TRUE(IsMenuRevealed());
  plat::SetCursorPos(300, band + 3);
  UpdateCursor(0);
  EXPECT_FALSE(IsMenuRevealed());
  EXPECT_EQ(GetScreenState().gdiCopy, nullptr);
  // Windowed, on a screen larger than the picture, the menu is the window's own.
  SwitchToWindowed();
  plat::SetCursorPos(300, 5);
  UpdateCursor(0);
  plat::headless::AdvanceTime(600);
  UpdateCursor(0);
  EXPECT_FALSE(IsMenuRevealed());
}

}  // namespace

namespace {

TEST_F(ScreenModesTest, GoingToTheBackgroundInFullScreenMinimisesOnceAndComesBack) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(EnterDirectDrawMode());
  OnActivateApp(window, 0, 1);
  EXPECT_EQ(Pauses(), 1);  // once, though the minimise handles the deactivation too
  EXPECT_EQ(GetScreenMode(), kModeWindowed);
  EXPECT_EQ(GetPendingMode(), kModeDirectDraw);
  EXPECT_TRUE(plat::IsIconic(window));
  OnActivateApp(window, 1, 0);
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(GetScreenMode(), kModeDirectDraw);
  EXPECT_FALSE(plat::IsIconic(window));
}

}  // namespace

namespace {

TEST_F(ScreenModesTest, ACancelledSaveDialogClearsTheCancelledFlagInsideTheBracket) {
  ASSERT_TRUE(Start());
  static int pausesSeen = -1;
  pausesSeen = -1;
  plat::headless::SetModalHook(
      [](plat::ModalLoop loop, plat::Hwnd box, void*) {
        if (loop != plat::ModalLoop::Dialog || !box) return;
        pausesSeen = gWorld.GetClock().GetPauseCount();
        plat::SendMessage(box, plat::kWmCommand, plat::kIdCancel, 0);
      },
      nullptr);
  SetDialogCancelled(true);
  char file[260] = "plan.pln";
  plat::OpenFileName ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  EXPECT_FALSE(MainWindow::GetSaveFileName(ofn));
  EXPECT_EQ(pausesSeen, 1);
  EXPECT_FALSE(GetScreenState().dialogCancelled);
  EXPECT_EQ(Pauses(), 0);
  EXPECT_EQ(GetScreenState().modalCount, 0);
}

}  // namespace

namespace {

// A sky whose daylight follows the clock's local hour: full day from 8 to 16, dark from 20
// to 4, twilight between.
struct HourlySky : svc::WorldMemberService {
  bool Create(svc::WorldMember member) override { return member == svc::WorldMember::Sky; }
  double GetDaylight() override {
    CalendarTime t;
    gWorld.GetClock().GetLocalTime(t);
    if (t.hour >= 8 && t.hour < 16) return 1.0;
    return t.hour >= 20 || t.hour < 4 ? 0.0 : 0.5;
  }
};

TEST_F(ScreenModesTest, ATimeOfDayChosenOnTheGlideBoardReachesItsPaletteAtTheNextFrame) {
  std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                             program_ + "/Common.Vol");
  ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
  ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
  HourlySky sky;
  const testsupport::ScopedService<svc::WorldMemberService> skySlot(&sky);
  plat::glide::Board().boards = 1;
  gSettings.PutString("Settings", "ScreenMode", "3");
  gSettings.PutString("Settings", "MainDD", "0");
  ASSERT_TRUE(Start());
  ASSERT_EQ(svc::GetDisplayMode(), kDisplayGlide);
  FXSurface* board = FXSurface::From(GetCurrentSurface());
  ASSERT_NE(board, nullptr);
  // The palette of a frame at the phase the command chose, as the board holds it.
  auto frameAt = [&](int command) {
    plat::SendMessage(window, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
    gWorld.PrepareScene();
    std::vector<uint32_t> held(board->GetTexturePalette(), board->GetTexturePalette() + 256);
    return held;
  };
  const std::vector<uint32_t> day = frameAt(CMD_DAY);
  const std::vector<uint32_t> night = frameAt(CMD_NIGHT);
  GFXPalette* current = gWorld.GetCurrentPalette();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(board->GetPaletteObject(), current);
  int darker = 0;
  for (int i = 1; i <= 253; ++i) {
    const GFXPaletteEntry& e = current->entries[i];
    EXPECT_EQ(night[i], 0xFF000000u | (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue)
        << i;
    darker +=
        (night[i] & 0xFFu) + (night[i] >> 8 & 0xFFu) < (day[i] & 0xFFu) + (day[i] >> 8 & 0xFFu);
  }
  EXPECT_GT(darker, 150);
  // The commands say nothing more: the time of day is the world's own.
  EXPECT_TRUE(msgbox::Recorded().empty());
}

}  // namespace
