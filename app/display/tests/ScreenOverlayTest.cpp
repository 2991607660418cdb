// The full-screen overlay on the headless desktop with a Glide board: colour matching, the
// help-box layout, the text queue and its bands, the menu bar's timing and keys, the cursor,
// and the debug window with its log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/DebugWindow.h"
#include "app/MainWindow.h"
#include "app/SettingsFile.h"
#include "app/display/MouseCursor.h"
#include "app/display/OverlayMenu.h"
#include "app/display/ScreenModes.h"
#include "app/display/ScreenOverlay.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyTables.h"
#include "app/resources/ResourceSet.h"
#include "app/services/GraphicsServices.h"
#include "app/services/ServiceLog.h"
#include "app/sound/SoundSystem.h"
#include "app/tests/MessageBoxDriver.h"
#include "graphics/GFXPalette.h"
#include "graphics/glide/FXSurface.h"
#include "platform/backend/Headless.h"
#include "platform/display/DisplayDriver.h"
#include "platform/display/GlideDevice.h"
#include "platform/input/Input.h"
#include "platform/kernel/Paths.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/window/Icons.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScratchFolder.h"
#include "testsupport/ScopedService.h"

namespace {

using namespace overlay;

// ---- Without a desktop ----

TEST(OverlayColours, NearestColourSkipsEntryZeroAndKeepsTheFirstOfATie) {
  // Entry 0 holds the exact black asked for below, and entries 5 and 6 hold the same near-black,
  // so a wrong skip or a wrong tie shows up as a different index.
  GFXPalette palette;
  for (auto& e : palette.entries) e = {200, 200, 200, 0};
  palette.entries[0] = {0, 0, 0, 0};
  palette.entries[5] = {10, 10, 10, 0};
  palette.entries[6] = {10, 10, 10, 0};
  palette.entries[9] = {255, 0, 0, 0};
  struct Case {
    int r, g, b, expected;
  };
  // Black gives 5, not the exact match at 0 and not the equal 6. Grey 200 gives 1, the first of
  // the many entries still holding the fill colour.
  for (Case c : {Case{0, 0, 0, 5}, Case{255, 0, 0, 9}, Case{200, 200, 200, 1}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FindNearestColour(c.r, c.g, c.b, &palette), c.expected);
  }
  // With no palette the answer is 0, an index a real match does not return because entry 0 is
  // skipped.
  EXPECT_EQ(FindNearestColour(0, 0, 0, nullptr), 0);
  // Matching takes the contrast whole; a font byte takes it modulo 256.
  EXPECT_EQ(ContrastComponent(143), 313);
  // 313 - 256 = 57. The component can exceed 255, so a caller storing it in a byte gets a
  // different colour from one that matches with it.
  EXPECT_EQ(ContrastComponent(143) & 0xFF, 57);
  // The component lies 170 away from its input: up for 143 (313), down for 200 (30).
  EXPECT_EQ(ContrastComponent(200), 30);
}

// One pixel per character, ten lines high.
void MeasureChars(const char* text, int32_t* w, int32_t* h) {
  *w = static_cast<int32_t>(std::strlen(text));
  *h = 10;
}

// Builds a text of exactly the given length from seven-letter words, with a space at indexes 7,
// 15, 23 and so on. The length must be at least 1, since back() needs a character.
std::string Words(size_t length) {
  std::string s;
  while (s.size() < length) s += (s.size() % 8 == 7) ? ' ' : 'a';
  // A length such as 320 would end in a space at index 319; overwriting it keeps the text from
  // ending in a gap that a layout could trim, so the length sums below hold.
  s.back() = 'a';
  return s;
}

TEST(OverlayHelpBox, SplitsPast320AndKeepsToTheMargins) {
  HelpBoxLayout l;
  // MeasureChars makes a character one pixel wide, so 320 characters are 320 pixels: the longest
  // text here that stays on one line. An unused second line is an empty string.
  ASSERT_TRUE(ComputeHelpBoxLayout(Words(320).c_str(), 320, 240, MeasureChars, &l));
  EXPECT_EQ(l.lines[1][0], '\0');
  ASSERT_TRUE(ComputeHelpBoxLayout(Words(321).c_str(), 320, 240, MeasureChars, &l));
  EXPECT_NE(l.lines[1][0], '\0');
  // The one character missing from the two lines is the space at which the text was split.
  EXPECT_EQ(std::strlen(l.lines[0]) + std::strlen(l.lines[1]) + 1, 321u);

  // x is the text's left end and baseline its y. The third case touches no margin: the text is
  // centred on the mouse, 320 - 100 / 2 = 270, and sits 10 below it, 200 + 10 = 210. The other two
  // are pushed back to the margins.
  struct Case {
    int mouseX, mouseY, width;
    int x, baseline;
  };
  // Right edge 608, bottom 448 (then 446), left and top 32.
  for (Case c :
       {Case{600, 470, 100, 508, 446}, Case{0, 0, 100, 32, 32}, Case{320, 200, 100, 270, 210}}) {
    SCOPED_TRACE(c.mouseX);
    // A run of a's without spaces measures exactly width pixels and gives no place to split, so
    // the box stays a single line.
    ASSERT_TRUE(ComputeHelpBoxLayout(std::string(size_t(c.width), 'a').c_str(), c.mouseX, c.mouseY,
                                     MeasureChars, &l));
    EXPECT_EQ(l.start[0].x, c.x);
    EXPECT_EQ(l.start[0].y, c.baseline);
    // The box reaches 8 pixels past the text on both sides, 12 above the baseline and 2 below. For
    // the third case that is 262 to 378 across and 198 to 212 down. The 2 below are why the lowest
    // baseline is 446 for a bottom of 448.
    EXPECT_EQ(l.box, RectI(c.x - 8, c.baseline - 12, c.x + c.width + 8, c.baseline + 2));
  }
  // Two lines pulled down to the top margin: the second stays below the first.
  ASSERT_TRUE(ComputeHelpBoxLayout(Words(500).c_str(), 320, 0, MeasureChars, &l));
  ASSERT_NE(l.lines[1][0], '\0');
  EXPECT_EQ(l.start[0].y, 32);
  EXPECT_GE(l.start[1].y - l.start[0].y, 10);
  EXPECT_GE(l.box.Bottom(), l.start[1].y);
}

// Six pixels per character, about a help font's width.
void MeasureWide(const char* text, int32_t* w, int32_t* h) {
  *w = 6 * static_cast<int32_t>(std::strlen(text));
  *h = 10;
}

// Long texts: both lines keep to the 576 pixels between the margins, every word kept while two
// lines hold them, the rest cut at a word with an ellipsis.
TEST(OverlayHelpBox, LongTextsKeepBothLinesOnTheScreen) {
  // At 6 pixels a character a line holds 576 / 6 = 96 characters. A text of 190 fits only when
  // split at the space at index 95, into 95 and 94 characters; splitting one word earlier leaves
  // 102 for the second line. A text of 240 exceeds two full lines wherever it is split.
  struct Case {
    size_t length;
    bool cut;
  };
  for (Case c : {Case{160, false}, Case{190, false}, Case{240, true}, Case{600, true}}) {
    SCOPED_TRACE(c.length);
    HelpBoxLayout l;
    ASSERT_TRUE(ComputeHelpBoxLayout(Words(c.length).c_str(), 320, 240, MeasureWide, &l));
    const size_t first = std::strlen(l.lines[0]), second = std::strlen(l.lines[1]);
    EXPECT_LE(6 * first, 576u);
    EXPECT_LE(6 * second, 576u);
    // The margins apply to the text; the box may reach 8 pixels beyond them.
    EXPECT_GE(l.box.Left(), 32 - 8);
    EXPECT_LE(l.box.Right(), 608 + 8);
    // The length test comes first so that the pointer is not moved back past the start of a line
    // shorter than three characters.
    const bool ellipsis = second >= 3 && std::strcmp(l.lines[1] + second - 3, "...") == 0;
    EXPECT_EQ(ellipsis, c.cut);
    // A text that was not cut must lose only the space at the split; a cut one has dropped words,
    // so its lengths no longer add up.
    if (!c.cut) {
      EXPECT_EQ(first + second + 1, c.length);
    }
  }
}

TEST(OverlayMenuText, MarkersAreDroppedAndTheirLetterUnderlined) {
  // underline is an index into the label after the markers are removed, not into the source text:
  // in "&&A &Bee" the label is "&A Bee" and B stands at 3. A doubled marker is a literal
  // ampersand, and a text without a mnemonic gives -1 and 0.
  struct Case {
    const char* text;
    const char* label;
    const char* accelerator;
    int underline;
    char mnemonic;
  };
  for (Case c :
       {Case{"&File", "File", "", 0, 'F'}, Case{"E&xit\tAlt+F4", "Exit", "Alt+F4", 1, 'x'},
        Case{"Tom && Jerry", "Tom & Jerry", "", -1, 0}, Case{"&&A &Bee", "&A Bee", "", 3, 'B'}}) {
    SCOPED_TRACE(c.text);
    const ItemText t = SplitItemText(c.text);
    EXPECT_STREQ(t.label, c.label);
    EXPECT_STREQ(t.accelerator, c.accelerator);
    EXPECT_EQ(t.underline, c.underline);
    EXPECT_EQ(ItemMnemonic(c.text), c.mnemonic);
  }
  // A long text is cut without parting a marker from its letter.
  char out[kItemTextLength];
  // After 62 letters the marker would be the last character to fit, with its b cut off. The
  // expected 62 shows that the marker is dropped too, so no lone ampersand is left at the end.
  const std::string longText = std::string(62, 'a') + "&b";
  CopyItemText(out, longText.c_str());
  EXPECT_EQ(std::strlen(out), 62u);
  // Here the doubled marker takes indexes 61 and 62 and still fits whole, so only the b is lost.
  CopyItemText(out, (std::string(61, 'a') + "&&b").c_str());
  EXPECT_STREQ(out + 61, "&&");
}

// ---- On the desktop ----

class ScreenOverlayTest : public testsupport::ScratchTest {
 protected:
  // Puts the process-wide state back to a known start for each test. A failed assertion here makes
  // the test framework skip the test body but still run TearDown.
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    unsetenv("SST_DUALHEAD");
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // The settings path, the copied volume and the mount below depend on this folder: Mount is
    // given a bare file name, so the copy has to be there first.
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                               program_ + "/Common.Vol");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
    plat::headless::Reset();
    // Time now moves only when a test calls AdvanceTime, which is what lets the tests check limits
    // to the millisecond, such as 499 against 500.
    plat::headless::UseManualClock(10000);
    plat::display::ResetDriver();
    plat::glide::RegisterGlideModule();
    plat::glide::Board().boards = 1;
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    MainWindow::ResetScreenState();
    ScreenOverlay::Reset();
    MouseCursor::Reset();
    svc::ClearNotedCalls();
    msgbox::Reset();
    msgbox::Install();
  }
  // The overlay, hot spots, sound, display and world are globals that outlive the fixture, so
  // anything left behind would reach the next test. The display is switched off before Glide is
  // shut down and its board reset, and the window system goes down after both.
  void TearDown() override {
    gDebugWindow.Close();
    ResetDebugKeys();
    ScreenOverlay::Reset();
    DeleteAllHotSpots();
    gSoundSystem.Shutdown();
    MainWindow::ResetScreenState();
    svc::SwitchDisplay(kDisplayNone, 1);
    // Closed as the program closes it at exit, or its open output answers the next probe.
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
  // Creates the main window with its menu and brings it up in Glide or windowed mode. Tests wrap
  // the call in ASSERT_TRUE, because their later expectations make no sense in another mode.
  bool Start(bool glide) {
    // The mode is written before LoadPlacement below, which reads the settings and switches to the
    // pending mode.
    gSettings.PutString("Settings", "ScreenMode", glide ? "3" : "1");
    gSettings.PutString("Settings", "MainDD", "0");
    plat::WndClass wc;
    wc.lpfnWndProc = MainWndProc;
    wc.lpszClassName = "ScreenOverlayTest";
    plat::RegisterClass(&wc);
    window = plat::CreateWindowEx(
        0, "ScreenOverlayTest", "Velantro 07 Demo", 0xB0000, 0, 0, 640, 480, nullptr,
        plat::LoadMenu(gApplication.resourceLibrary, "MAINPULLDOWN"), nullptr, nullptr);
    if (!window) return false;
    gApplication.mainWindow = window;
    gWorld.Reset();
    gWorld.Init(window);
    plat::ShowWindow(window, plat::kSwShowNormal);
    if (!MainWindow::LoadPlacement(window)) return false;
    // A successful LoadPlacement is not taken as proof of the mode: a start that ended in a
    // different one also returns false.
    return MainWindow::GetScreenMode() ==
           (glide ? MainWindow::kModeGlide : MainWindow::kModeWindowed);
  }
  static FXSurface* Glide() { return FXSurface::From(MainWindow::GetCurrentSurface()); }
  // Draws n overlay frames without moving the clock. The menu bar does not open from the mouse
  // until three frames have been drawn, so tests use this to get past that limit.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) ScreenOverlay::Draw();
  }
  // The commands posted to the window, taken off its queue.
  std::vector<uint32_t> PostedCommands() {
    // The filter takes only command messages and leaves the others queued. Since they are removed
    // as they are read, a second call returns only what was posted in between, which is how tests
    // check that a command ran once.
    std::vector<uint32_t> ids;
    plat::Msg msg;
    while (plat::PeekMessage(&msg, window, plat::kWmCommand, plat::kWmCommand, plat::kPmRemove))
      ids.push_back(static_cast<uint32_t>(msg.wParam));
    return ids;
  }
  plat::Hwnd window = nullptr;
};

TEST_F(ScreenOverlayTest, InAWindowTheOverlayDoesNothing) {
  ASSERT_TRUE(Start(false));
  EXPECT_FALSE(ScreenOverlay::IsActive());
  // In a window the text is not queued: the top index stays at -1, the value for an empty queue.
  ScreenOverlay::QueueText(10, 10, "text", 0, 0);
  EXPECT_EQ(ScreenOverlay::GetQueueTop(), -1);
  EXPECT_FALSE(ScreenOverlay::HandleKey(0x41, 1));
  // Pressing and releasing Alt alone opens the menu in Glide mode. Here both calls return false
  // and nothing opens.
  EXPECT_FALSE(ScreenOverlay::HandleSysKey(plat::kVkMenu, 1, 1, 0));
  EXPECT_FALSE(ScreenOverlay::HandleSysKey(plat::kVkMenu, 0, 1, 0));
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
}

TEST_F(ScreenOverlayTest, TheTextQueueKeepsFourAndItsBandsComeBack) {
  ASSERT_TRUE(Start(true));
  ASSERT_TRUE(ScreenOverlay::IsActive());
  Glide()->SetPanelDepthMask(true);
  // The texts have y 0, 40, 80, 120 and 160. The first four take bands 7, 6, 5 and 4 in that
  // order; the one at 160 finds the queue full and takes no band either, so band 3 stays free.
  for (int i = 0; i < 5; ++i) ScreenOverlay::QueueText(10, 40 * i, "Parking brake", i, 0);
  EXPECT_EQ(ScreenOverlay::GetQueueTop(), 3);  // the fifth was dropped
  EXPECT_EQ(ScreenOverlay::GetQueued(3).y, 120);
  // The highest free band first, each y its own.
  EXPECT_EQ(ScreenOverlay::GetBand(7).y, 0);
  EXPECT_EQ(ScreenOverlay::GetBand(4).y, 120);
  EXPECT_EQ(ScreenOverlay::GetBand(3).state, 0);
  ScreenOverlay::DrawQueuedText();
  ScreenOverlay::EndFrame();
  EXPECT_EQ(ScreenOverlay::GetQueueTop(), -1);
  // A band's state counts down by one at each EndFrame: 2 when text is queued at its y, 1 after
  // this frame, 0 when it is free again.
  EXPECT_EQ(ScreenOverlay::GetBand(7).state, 1);
  // The same y again reuses its band.
  ScreenOverlay::QueueText(12, 0, "brake", 0, 1);
  // Queueing at y 0 again renews band 7 from 1 to 2 instead of taking band 3. Band 4 is not
  // renewed, so it reaches 0 one frame sooner than band 7.
  EXPECT_EQ(ScreenOverlay::GetBand(7).state, 2);
  EXPECT_EQ(ScreenOverlay::GetBand(3).state, 0);
  ScreenOverlay::EndFrame();
  ScreenOverlay::EndFrame();
  EXPECT_EQ(ScreenOverlay::GetBand(7).state, 0);
  EXPECT_EQ(ScreenOverlay::GetBand(4).state, 0);

  // Near the edges and wider than the screen: saved and restored within 640 by 480.
  const std::string wide(300, 'W');
  // These texts cross the right and bottom edges, overrun both sides, and lie wholly outside. Two
  // EndFrame calls must free whatever bands they took, clipped or not.
  ScreenOverlay::QueueText(630, 470, "edge", 0, 0);
  ScreenOverlay::QueueText(-20, 100, wide.c_str(), 1, 0);
  ScreenOverlay::QueueText(700, 600, "outside", 2, 0);
  ScreenOverlay::DrawQueuedText();
  ScreenOverlay::EndFrame();
  ScreenOverlay::EndFrame();
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(ScreenOverlay::GetBand(i).state, 0) << i;
}

TEST_F(ScreenOverlayTest, TheMenuOpensAfterTheMouseRestsAtTheTop) {
  ASSERT_TRUE(Start(true));
  // Opening the menu pauses the world's clock; the count is compared with this start value so that
  // a pause left over after closing is noticed.
  const int pausesBefore = gWorld.GetClock().GetPauseCount();
  // Not in the first three frames.
  ScreenOverlay::OnMouseMove(300, 9);
  // Only two frames are drawn, while the mouse then rests far longer than the 500 ms needed. The
  // frame count alone keeps the menu closed.
  Frames(2);
  for (int i = 0; i < 3; ++i) {
    ScreenOverlay::TrackMenuBar();
    plat::headless::AdvanceTime(600);
  }
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  Frames(1);
  // At y 10 never.
  ScreenOverlay::OnMouseMove(300, 10);
  // The last call comes 900 ms after the first, well past the delay, so it is the position that
  // prevents opening: the strip at the top covers y 0 to 9.
  for (int i = 0; i < 4; ++i) {
    ScreenOverlay::TrackMenuBar();
    plat::headless::AdvanceTime(300);
  }
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  // A click in the picture changes nothing for the next opening.
  ScreenOverlay::OnLButtonDown(300, 200);
  ScreenOverlay::OnLButtonUp(300, 200);
  ScreenOverlay::OnMouseMove(300, 9);
  ScreenOverlay::TrackMenuBar();  // arms the timer
  // The limit is inclusive: at 499 ms after the arming call the menu is still closed, and the next
  // millisecond opens it.
  plat::headless::AdvanceTime(499);
  ScreenOverlay::TrackMenuBar();
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  plat::headless::AdvanceTime(1);
  ScreenOverlay::TrackMenuBar();
  ASSERT_TRUE(ScreenOverlay::IsMenuOpen());
  EXPECT_TRUE(svc::WasCalled("MainMenu::UpdateStates"));  // WM_INITMENU reached the window
  EXPECT_EQ(gWorld.GetClock().GetPauseCount(), pausesBefore + 1);
  EXPECT_GT(CountHotSpots(), 0);
  ScreenOverlay::UpdateMenu();
  EXPECT_TRUE(ScreenOverlay::IsMenuOpen());
  // Away for 500 ms: closed, the clock runs and the panel is drawn whole again.
  svc::ClearNotedCalls();
  // Closing uses the same two steps as opening: one TrackMenuBar call starts the 500 ms, a later
  // one finds them over. UpdateMenu then runs before the check, a call that opening did not need.
  ScreenOverlay::OnMouseMove(300, 300);
  ScreenOverlay::TrackMenuBar();
  plat::headless::AdvanceTime(500);
  ScreenOverlay::TrackMenuBar();
  ScreenOverlay::UpdateMenu();
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  EXPECT_EQ(gWorld.GetClock().GetPauseCount(), pausesBefore);
  EXPECT_TRUE(svc::WasCalled("PanelController::ResetFlags"));
  EXPECT_EQ(CountHotSpots(), 0);
}

// The bar's first item, "&File": its mnemonic's underline runs below the letter, with nothing
// of the text under it.
TEST_F(ScreenOverlayTest, TheBarUnderlinesTheMnemonicBelowItsLetter) {
  ASSERT_TRUE(Start(true));
  Frames(4);
  ScreenOverlay::OnMouseMove(300, 9);
  ScreenOverlay::TrackMenuBar();
  plat::headless::AdvanceTime(500);
  ScreenOverlay::TrackMenuBar();
  ASSERT_TRUE(ScreenOverlay::IsMenuOpen());
  ScreenOverlay::UpdateMenu();
  // The buffer is read as rows of 640 sixteen-bit pixels, so a pixel is at y * 640 + x. UpdateMenu
  // has to run first for the bar to be in it.
  const u16* shown = plat::glide::BufferPixels(0);
  auto ink = [&](int x, int y) { return shown[y * 640 + x] == 0; };  // menu text is black
  // The bar: its rows down to the first that is not the bar's colour.
  int bar = 0;
  while (bar < 40 && shown[bar * 640 + 2] == shown[2]) ++bar;
  ASSERT_GT(bar, 12);
  int underline = -1, longest = 0;
  // Finds the longest horizontal run of black in columns 4 to 19, the area of the first letter.
  // The strict comparison keeps the uppermost row on a tie, so a stroke of the F as long as the
  // underline would be picked instead, and the ink count above it would then fail.
  for (int y = 0; y < bar; ++y) {
    int run = 0;
    for (int x = 4; x < 20; ++x) {
      run = ink(x, y) ? run + 1 : 0;
      if (run > longest) longest = run, underline = y;
    }
  }
  ASSERT_GE(longest, 5) << "no underline under the F";
  int letter = 0;
  for (int y = 0; y < underline; ++y)
    for (int x = 4; x < 20; ++x) letter += ink(x, y);
  EXPECT_GT(letter, 10) << "the F above its underline";
  for (int y = underline + 1; y < bar; ++y)
    for (int x = 4; x < 20; ++x) EXPECT_FALSE(ink(x, y)) << x << "," << y << " below the underline";
}

TEST_F(ScreenOverlayTest, AltAloneOpensAndClosesTheMenuAndAClickOutsideClosesIt) {
  ASSERT_TRUE(Start(true));
  Frames(3);
  // Presses and releases Alt with no key in between and returns the release's result, since it is
  // the release that opens or closes the menu.
  auto alt = [] {
    ScreenOverlay::HandleSysKey(plat::kVkMenu, 1, 1, 0);
    return ScreenOverlay::HandleSysKey(plat::kVkMenu, 0, 1, 0);
  };
  EXPECT_TRUE(alt());
  EXPECT_TRUE(ScreenOverlay::IsMenuOpen());
  EXPECT_TRUE(ScreenOverlay::IsMenuHeld());
  EXPECT_TRUE(ScreenOverlay::HandleKey(0x41, 0));  // every key goes to the open menu
  EXPECT_TRUE(alt());
  ScreenOverlay::UpdateMenu();
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  // Alt with another key (Alt+Return among them) leaves the menu alone.
  ScreenOverlay::HandleSysKey(plat::kVkMenu, 1, 1, 0);
  // The D between press and release marks this as a key combination, so the release no longer
  // counts as Alt alone and returns false.
  ScreenOverlay::HandleSysKey('D', 1, 1, 0);
  EXPECT_FALSE(ScreenOverlay::HandleSysKey(plat::kVkMenu, 0, 1, 0));
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  // Open again; a press outside every popup closes it.
  alt();
  ASSERT_TRUE(ScreenOverlay::IsMenuOpen());
  ScreenOverlay::OnLButtonDown(320, 400);
  ScreenOverlay::OnLButtonUp(320, 400);
  ScreenOverlay::UpdateMenu();
  EXPECT_FALSE(ScreenOverlay::IsMenuOpen());
  // The menu was opened twice and closed twice, once by Alt and once by the click. Each pause must
  // have been taken back, or the world would stay stopped.
  EXPECT_EQ(gWorld.GetClock().GetPauseCount(), 0);
}

// A small menu tree: File (Open, separator, grey Save, Exit), View (checked Top, Bottom, a
// sub-menu), Help (two items sharing A, one Z), Grey (nothing to choose).
class OverlayMenuTest : public ScreenOverlayTest {
 protected:
  // Builds the tree on top of a running Glide display and shows it through a menu object of its
  // own, so the tests drive hardwareMenu directly instead of going through ScreenOverlay's menu.
  void SetUp() override {
    ScreenOverlayTest::SetUp();
    ASSERT_TRUE(Start(true));
    tree = plat::CreateMenu();
    plat::Hmenu file = plat::CreatePopupMenu();
    plat::AppendMenu(file, 0, 101, "&Open\tCtrl+O");
    plat::AppendMenu(file, plat::kMfSeparator, 0, nullptr);
    plat::AppendMenu(file, plat::kMfGrayed, 102, "&Save");
    plat::AppendMenu(file, 0, 103, "E&xit");
    plat::Hmenu inner = plat::CreatePopupMenu();
    plat::AppendMenu(inner, 0, 211, "&Inner");
    plat::Hmenu view = plat::CreatePopupMenu();
    plat::AppendMenu(view, plat::kMfChecked, 201, "&Top");
    plat::AppendMenu(view, 0, 202, "&Bottom");
    // For a popup entry the id argument carries the sub-menu's handle, not a command number. That
    // is why the menu object gives such items made-up ids.
    plat::AppendMenu(view, plat::kMfPopup, reinterpret_cast<uintptr_t>(inner), "&More");
    plat::Hmenu help = plat::CreatePopupMenu();
    plat::AppendMenu(help, 0, 301, "&Alpha");
    plat::AppendMenu(help, 0, 302, "&Another");
    plat::AppendMenu(help, 0, 303, "&Zulu");
    plat::Hmenu grey = plat::CreatePopupMenu();
    plat::AppendMenu(grey, plat::kMfGrayed, 401, "One");
    plat::AppendMenu(grey, plat::kMfDisabled, 402, "Two");
    plat::AppendMenu(tree, plat::kMfPopup, reinterpret_cast<uintptr_t>(file), "&File");
    plat::AppendMenu(tree, plat::kMfPopup, reinterpret_cast<uintptr_t>(view), "&View");
    plat::AppendMenu(tree, plat::kMfPopup, reinterpret_cast<uintptr_t>(help), "&Help");
    plat::AppendMenu(tree, plat::kMfPopup, reinterpret_cast<uintptr_t>(grey), "&Grey");
    menu = std::make_unique<hardwareMenu>(tree);
    // Chosen commands are posted to this window, whose queue PostedCommands reads.
    menu->commandWindow = window;
    menu->ShowBar(true);
    // Empties the queue, so that a test sees only the commands it causes itself.
    PostedCommands();
  }
  void TearDown() override {
    // The menu object was built from tree, so it goes first, and both go before the base class
    // takes down the hot spots and the window system.
    menu.reset();
    plat::DestroyMenu(tree);
    ScreenOverlayTest::TearDown();
  }
  static void Keys(std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) DispatchKeyToHotSpots(k);
  }
  // Gives an empty string when there is no bar or no selection, so string comparisons need no null
  // check.
  const char* BarSelection() const {
    return menu->root && menu->root->selected ? menu->root->selected->text : "";
  }
  hardMenuPopup* Open() const { return menu->root ? menu->root->child : nullptr; }
  // An empty string can mean either no drop-down or one with nothing selected, as with Grey; a
  // test that must tell them apart looks at Open() as well.
  const char* DropSelection() const {
    return Open() && Open()->selected ? Open()->selected->text : "";
  }
  plat::Hmenu tree = nullptr;
  std::unique_ptr<hardwareMenu> menu;
};

TEST_F(OverlayMenuTest, TheTreeIsReadFromTheMenuWithMadeUpIdsForSubMenus) {
  ASSERT_NE(menu->firstItem, nullptr);
  // The terms are the bar, File with its separator, View, the sub-menu under More, Help and Grey:
  // 17 items in all. Separators and grey items count too.
  EXPECT_EQ(menu->itemCount, 4 + 4 + 3 + 1 + 3 + 2);
  EXPECT_EQ(menu->firstItem->id, kFirstMadeUpId);
  EXPECT_STREQ(menu->firstItem->child->text, "&Open\tCtrl+O");
  EXPECT_TRUE(menu->firstItem->child->next->IsSeparator());
  EXPECT_EQ(menu->firstItem->next->child->state & kStateChecked, kStateChecked);
  // Measured without the marker.
  MenuRect withMarker, plain, accelerator;
  menu->MeasureItemPart(menu->firstItem, &withMarker, kPartText, &accelerator);
  MenuItem file;
  std::strcpy(file.text, "File");
  menu->MeasureItemPart(&file, &plain, kPartText, &accelerator);
  EXPECT_GT(plain.width, 0);
  EXPECT_EQ(withMarker.width, plain.width);
}

TEST_F(OverlayMenuTest, TheKeyboardWalksTheBarAndItsDropDowns) {
  // The keys are virtual-key codes: 18 is Alt, and 0x25 to 0x28 are Left, Up, Right and Down. A
  // null drop expects no drop-down at all, while an empty one expects an open drop-down with no
  // selection.
  struct Case {
    std::vector<uint32_t> keys;
    const char* bar;
    const char* drop;  // null: no drop-down open
  };
  // In the shared-letter rows H opens Help with Alpha selected. The first A searches onward from
  // there and finds Another; the second passes Zulu, wraps and returns to Alpha.
  const Case cases[] = {
      {{18}, "&File", nullptr},
      {{18, 0x27}, "&View", nullptr},
      {{18, 0x25}, "&Grey", nullptr},                      // Left wraps
      {{18, 0x28}, "&File", "&Open\tCtrl+O"},              // Down opens
      {{18, 0x26}, "&File", "&Open\tCtrl+O"},              // so does Up
      {{18, 0x28, 0x28}, "&File", "E&xit"},                // past the separator and the grey item
      {{18, 0x28, 0x28, 0x28}, "&File", "&Open\tCtrl+O"},  // wraps
      {{18, 0x28, 0x26}, "&File", "E&xit"},                // Up from the first wraps back
      {{18, 0x28, 0x27}, "&View", "&Top"},                 // Right opens the next bar item
      {{18, 0x28, 0x25}, "&Grey", ""},                     // Left the previous; nothing to choose
      {{18, 0x25, 0x28, 0x28, 0x28}, "&Grey", ""},         // and the arrows stop there
      {{18, 0x25, 0x28, 0x27}, "&File", "&Open\tCtrl+O"},  // Right wraps to the first
      // A shared letter selects the first after the selection, and cycles.
      {{18, 'H', 'A'}, "&Help", "&Another"},
      {{18, 'H', 'A', 'A'}, "&Help", "&Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    // Closing everything first makes each row start from the same state, so the rows do not depend
    // on their order.
    menu->CloseAll();
    DispatchMouseToHotSpots();
    for (uint32_t k : c.keys) DispatchKeyToHotSpots(k);
    EXPECT_STREQ(BarSelection(), c.bar);
    if (c.drop) {
      ASSERT_NE(Open(), nullptr);
      EXPECT_STREQ(DropSelection(), c.drop);
    } else {
      EXPECT_EQ(Open(), nullptr);
    }
    // Moving about, even with a letter that several items share, must neither post a command nor
    // mark the menu as done.
    EXPECT_TRUE(PostedCommands().empty());
    EXPECT_FALSE(menu->done);
  }
  // A unique letter runs its command once.
  menu->CloseAll();
  // Z belongs to one item only, so the letter chooses it at once instead of just selecting it,
  // without a further key.
  Keys({18, 'H', 'Z'});
  EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{303});
  EXPECT_TRUE(menu->done);
}

TEST_F(OverlayMenuTest, TheMouseOpensHoversAndRunsACommandOnce) {
  // A press on File opens its drop-down; the release there keeps it open.
  const MenuRect file = menu->root->ItemRect(menu->firstItem);
  ScreenOverlay::OnMouseMove(file.x + 4, file.y + 4);
  ScreenOverlay::OnLButtonDown(file.x + 4, file.y + 4);
  ScreenOverlay::OnLButtonUp(file.x + 4, file.y + 4);
  ASSERT_NE(Open(), nullptr);
  // Three steps from Open pass the separator and the grey Save to reach Exit.
  const MenuRect exit = Open()->ItemRect(menu->firstItem->child->next->next->next);
  EXPECT_GE(exit.y, file.y + file.height);
  ScreenOverlay::OnMouseMove(exit.x + 4, exit.y + 2);
  DispatchMouseToHotSpots();
  EXPECT_STREQ(DropSelection(), "E&xit");
  ScreenOverlay::OnLButtonDown(exit.x + 4, exit.y + 2);
  ScreenOverlay::OnLButtonUp(exit.x + 4, exit.y + 2);
  DispatchMouseToHotSpots();
  // The press and the release together must post the command a single time; comparing the whole
  // vector would also catch a second copy.
  EXPECT_EQ(PostedCommands(), std::vector<uint32_t>{103});
  EXPECT_TRUE(menu->done);
  EXPECT_EQ(Open(), nullptr);

  // A hovered sub-menu shows 250 ms later.
  menu->done = false;
  menu->CloseAll();
  // Alt, Right and Down open View with Top selected. The keyboard opened it, so the test sets the
  // tracking mode by hand before using the mouse.
  Keys({18, 0x27, 0x28});
  ASSERT_NE(Open(), nullptr);
  menu->mode = kModeTracking;
  MenuItem* more = menu->firstItem->next->child->next->next;
  const MenuRect r = Open()->ItemRect(more);
  ScreenOverlay::OnMouseMove(r.x + 4, r.y + 2);
  DispatchMouseToHotSpots();
  // The sub-menu already exists after the first hover but is hidden; what the 250 ms delay is its
  // showing, at 249 + 1.
  hardMenuPopup* sub = Open()->child;
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->IsHidden());
  plat::headless::AdvanceTime(249);
  DispatchMouseToHotSpots();
  EXPECT_TRUE(sub->IsHidden());
  plat::headless::AdvanceTime(1);
  DispatchMouseToHotSpots();
  EXPECT_FALSE(sub->IsHidden());
  // It opens to the right of its item, and to the left or up where the screen ends.
  EXPECT_GT(sub->rect.x, Open()->rect.x);
  // With its left edge at 600 the popup would run past 640, so below the bar it is moved left just
  // far enough to fit. The next one has a drop-down as its parent and must start left of its
  // item's 600, and the last is raised until its bottom is exactly 480.
  hardMenuPopup* right = menu->CreatePopup(MenuRect{600, 0, 30, 20}, kKindDropDown,
                                           menu->firstItem->child, menu->root);
  EXPECT_LE(right->rect.x + right->rect.width, 640);
  hardMenuPopup* left =
      menu->CreatePopup(MenuRect{600, 100, 30, 18}, kKindDropDown, menu->firstItem->child, Open());
  EXPECT_LT(left->rect.x, 600);
  hardMenuPopup* low =
      menu->CreatePopup(MenuRect{100, 470, 60, 18}, kKindDropDown, menu->firstItem->child, Open());
  EXPECT_EQ(low->rect.y + low->rect.height, 480);
}

TEST_F(ScreenOverlayTest, TheCursorCountsOnceAndHidesWhenIdle) {
  ASSERT_TRUE(Start(false));
  // ShowCursor returns the display count after its change, so raising it and subtracting 1 gives
  // the count as it was, and the second call puts it back. From 0 the first call returns 1, c is 0
  // and the count ends at 0.
  auto count = [] {
    const int c = plat::ShowCursor(true) - 1;
    plat::ShowCursor(false);
    return c;
  };
  const int base = count();
  HideMouseCursor();
  HideMouseCursor();
  // Two hides lower the count by one, not two; otherwise a single show could not bring the cursor
  // back. The pair of shows below must likewise raise it only once.
  EXPECT_EQ(count(), base - 1);
  EXPECT_EQ(MouseCursor::GetShownTime(), 0u);
  ShowMouseCursor();
  ShowMouseCursor();
  EXPECT_EQ(count(), base);
  EXPECT_NE(MouseCursor::GetShownTime(), 0u);
  // The standard arrow is the program's own in a window.
  SetMouseCursor(plat::kIdcArrow);
  EXPECT_EQ(plat::GetCursor(), GetProgramCursor(CUR_ARROW));
}

TEST_F(ScreenOverlayTest, InGlideTheCursorIsTheOverlaysBitmapAndHidesWhenIdle) {
  ASSERT_TRUE(Start(true));
  EXPECT_EQ(ScreenOverlay::GetCursorShape(), 0);  // the switch to Glide loaded the arrow
  SetMouseCursor(plat::kIdcArrow);
  EXPECT_EQ(ScreenOverlay::GetCursorShape(), plat::kIdcArrow);
  SetMouseCursor(CUR_WAIT);
  EXPECT_EQ(ScreenOverlay::GetCursorShape(), CUR_WAIT);
  Frames(3);
  ScreenOverlay::OnMouseMove(200, 200);
  ShowMouseCursor();
  // Held button: never hides.
  ScreenOverlay::OnLButtonDown(200, 200);
  // The calls span 4000 ms, twice the idle limit of 2000 ms, so it is the held button that keeps
  // the cursor shown.
  for (int i = 0; i < 5; ++i) {
    ScreenOverlay::TrackMenuBar();
    plat::headless::AdvanceTime(1000);
  }
  EXPECT_NE(MouseCursor::GetShownTime(), 0u);
  ScreenOverlay::OnLButtonUp(200, 200);
  // The move restarts the idle time after the release. The y of 200 keeps the mouse out of the
  // strip that opens the menu.
  ScreenOverlay::OnMouseMove(205, 200);
  ScreenOverlay::TrackMenuBar();
  plat::headless::AdvanceTime(1999);
  ScreenOverlay::TrackMenuBar();
  EXPECT_NE(MouseCursor::GetShownTime(), 0u);
  plat::headless::AdvanceTime(1);
  ScreenOverlay::TrackMenuBar();
  EXPECT_EQ(MouseCursor::GetShownTime(), 0u);
  // A move brings it back.
  ScreenOverlay::OnMouseMove(210, 200);
  ScreenOverlay::TrackMenuBar();
  EXPECT_NE(MouseCursor::GetShownTime(), 0u);
}

// ---- The debug window ----

TEST_F(ScreenOverlayTest, TheDebugWindowWritesItsLinesAndStampsTheLog) {
  ASSERT_TRUE(Start(false));
  DebugWindow w;
  EXPECT_EQ(w.Printf(0, 0, "closed"), 0);
  const std::string log = WorkFile("debug.log");
  ASSERT_EQ(w.Open(window, log.c_str()), 1);
  EXPECT_EQ(w.Open(window, log.c_str()), 0);
  ASSERT_NE(w.GetWindow(), nullptr);
  // Rows run from 0 to 24; a row past the end is refused with 0 and, as the expected log shows,
  // leaves nothing in the file.
  EXPECT_EQ(w.Printf(25, 0, "past the end"), 0);
  // The second argument asks for a time stamp, written only when the line before did not ask for
  // one. So a is stamped, b after it is not, c asks for none, and d is stamped again because c
  // broke the run.
  EXPECT_EQ(w.Printf(0, 1, "a %d", 1), 1);
  EXPECT_EQ(w.Printf(1, 1, "b"), 1);
  EXPECT_EQ(w.Printf(2, 0, "c"), 1);
  EXPECT_EQ(w.Printf(3, 1, "d"), 1);
  const std::string longLine(300, 'x');
  EXPECT_EQ(w.Printf(24, 0, "%s", longLine.c_str()), 1);
  char text[256];
  plat::GetDlgItemText(w.GetWindow(), IDC_DEBUG_LINE_00, text, sizeof text);
  EXPECT_STREQ(text, "a 1");
  plat::GetDlgItemText(w.GetWindow(), IDC_DEBUG_LINE_24, text, sizeof text);
  EXPECT_EQ(std::strlen(text), size_t(DebugWindow::kTextLength - 1));
  // The log is read back only after Close, when its writing is finished.
  w.Close();
  char stamp[32];
  // The clock does not move during this test, so both stamps in the log show the same time and can
  // be built once from the current value.
  std::snprintf(stamp, sizeof stamp, "\rTimestamp %08x\r", gWorld.GetTimeMs());
  // The 300 letters appear cut to kTextLength - 1 in the log just as in the dialog, and each line
  // ends in a carriage return alone.
  const std::string expected = std::string(stamp) + "a 1\rb\rc\r" + stamp + "d\r" +
                               std::string(DebugWindow::kTextLength - 1, 'x') + "\r";
  const std::vector<uint8_t> bytes = ReadHostBytes(log);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(ScreenOverlayTest, ALogThatCannotBeMadeIsSaidAndTheWindowStillOpens) {
  ASSERT_TRUE(Start(false));
  DebugWindow w;
  // The folders in the path do not exist, so the log cannot be created. Open still returns 1 after
  // one message box, and Printf goes on working without a log.
  EXPECT_EQ(w.Open(window, (program_ + "/no/such/folder/debug.log").c_str()), 1);
  EXPECT_TRUE(w.Exists());
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_NE(msgbox::Recorded()[0].text.find("Could not open"), std::string::npos);
  EXPECT_EQ(msgbox::Recorded()[0].title, "Error");
  EXPECT_EQ(w.Printf(0, 1, "no log"), 1);
}

TEST_F(ScreenOverlayTest, AltDOpensAndClosesTheDebugWindowWithTheDeveloperKeys) {
  ASSERT_TRUE(Start(false));
  // keys is declared before slot, so slot, which holds its address, is destroyed first.
  DebugKeyActions keys(&svc::KeyActions());
  testsupport::ScopedService<svc::KeyActionService> slot(&keys);
  // Without the developer keys both presses must do nothing; with them the first opens the window
  // and the second closes it. 0x44 is the letter D.
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer);
    RegisterKeyBindingTables(developer);
    DispatchKeyCommand(key::kAlt | 0x44);
    EXPECT_EQ(gDebugWindow.Exists(), developer);
    DispatchKeyCommand(key::kAlt | 0x44);
    EXPECT_FALSE(gDebugWindow.Exists());
  }
  UnregisterKeyBindingTables();
}

}  // namespace
