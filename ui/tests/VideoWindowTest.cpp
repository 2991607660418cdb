// The dialogs' video window over a fake platform video: where it stands, how it hands the
// sound over and back, when it makes the main window redraw, and what a bad file leaves.
#include "ui/VideoWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/video/VideoWindow.h"
#include "ui/tests/UiTestSupport.h"
#include "ui/skin/Wpl.h"

namespace uitest {
namespace {

// The state that the fake window procedure and factory share with the test. The counters show
// which requests reached the platform side; current is the palette of the file opened last.
struct FakeVideo {
  bool failCreate = false;
  int creates = 0;
  int plays = 0;
  int setPalettes = 0;
  plat::Hpalette current = nullptr;
  plat::Hpalette red = nullptr;
  plat::Hpalette blue = nullptr;
};
// The factory and the window procedure are plain functions without a context argument, so they
// reach the test's FakeVideo through this pointer. It must be set before the first fake window is
// created and stay set until that window is gone.
FakeVideo* gFake = nullptr;

// Files named "red" and "blue" open with their own palette, "plain" with none, and every
// other name fails to open.
plat::LResult FakeProc(plat::Hwnd w, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  switch (message) {
    // A failed open returns before current is touched, so the palette of the file before it stays.
    case plat::kMciWndmOpen: {
      const char* file = reinterpret_cast<const char*>(lParam);
      if (!std::strcmp(file, "red"))
        gFake->current = gFake->red;
      else if (!std::strcmp(file, "blue"))
        gFake->current = gFake->blue;
      else if (!std::strcmp(file, "plain"))
        gFake->current = nullptr;
      else
        return plat::kMciErrFileNotFound;
      return plat::kMciNoError;
    }
    // Null after "plain"; it is then up to VideoWindow to fall back on its default palette.
    case plat::kMciWndmGetPalette:
      return reinterpret_cast<plat::LResult>(gFake->current);
    // Counted only so that a test can show it never arrives.
    case plat::kMciWndmSetPalette:
      ++gFake->setPalettes;
      return 0;
    case plat::kMciPlay:
      ++gFake->plays;
      return plat::kMciNoError;
    case plat::kMciStop:
    case plat::kMciWndmRealize:
      return 0;
    default:
      return plat::DefWindowProc(w, message, wParam, lParam);
  }
}

plat::Hwnd MakeFake(plat::Hwnd parent, plat::Hinstance, uint32_t style, const char*) {
  // Counted before the failure check, so a refused creation still shows as an attempt.
  ++gFake->creates;
  if (gFake->failCreate) return nullptr;
  // The mask keeps the general window styles in the upper 16 bits and drops the lower 16, which
  // belong to the window class: 0x10000003 becomes 0x10000000, plus kWsChild. The window starts at
  // (0, 0), so the position the tests find is VideoWindow's doing.
  return plat::CreateWindowEx(0, "FakeVideo", "", (style & 0xFFFF0000u) | plat::kWsChild, 0, 0, 320,
                              240, parent, nullptr, nullptr, nullptr);
}

class SoundHandOverHost : public DialogHost {
 public:
  void ShutdownSound() override { ++shutdowns; }
  void StartSound() override { ++starts; }
  // Flag 1 counts as a clear and any other value as a restore.
  void RefreshChildWindows(int flag) override { flag == 1 ? ++clears : ++restores; }
  int shutdowns = 0, starts = 0, clears = 0, restores = 0;
};

class VideoWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // This must follow UiTest::SetUp, which installs its own host; in these tests that one sees no
    // more calls.
    SetDialogHost(&counting);
    gFake = &fake;
    plat::WndClass wc;
    wc.lpfnWndProc = FakeProc;
    wc.lpszClassName = "FakeVideo";
    plat::RegisterClass(&wc);
    SetVideoWindowFactory(MakeFake);
    plat::PaletteEntry entry[1] = {{255, 0, 0, 0}};
    // A palette of one entry is enough, since the tests only need red and blue to differ. The same
    // structure is refilled for the second palette.
    plat::LogPalette log{0x300, 1, {entry[0]}};
    fake.red = plat::CreatePalette(&log);
    log.palPalEntry[0] = {0, 0, 255, 0};
    fake.blue = plat::CreatePalette(&log);
    dialog = plat::CreateWindowEx(0, "UiTestMain", "Lessons", plat::kWsPopup | plat::kWsVisible, 10,
                                  10, 500, 400, main, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, here 77. The placeholder is as
    // large as the fake video, 320 x 240.
    placeholder =
        plat::CreateWindowEx(0, "UiTestMain", "", plat::kWsChild | plat::kWsVisible, 30, 40, 320,
                             240, dialog, plat::HandleFromValue<plat::Hmenu>(77), nullptr, nullptr);
  }
  void TearDown() override {
    // gVideoWindow outlives the single test, so it is closed here, while the fake, the counting
    // host and the windows it may call on still exist.
    gVideoWindow.Close();
    SetVideoWindowFactory(nullptr);
    gFake = nullptr;
    UiTest::TearDown();
  }
  // The client origin goes by way of the screen into the dialog's coordinates, so it can be
  // compared with the numbers given to CreateWindowEx.
  plat::Point PositionOf(plat::Hwnd w) {
    plat::Point p{0, 0};
    plat::ClientToScreen(w, &p);
    plat::ScreenToClient(dialog, &p);
    return p;
  }
  FakeVideo fake;
  SoundHandOverHost counting;
  plat::Hwnd dialog = nullptr;
  plat::Hwnd placeholder = nullptr;
};

TEST_F(VideoWindowTest, TakesThePlaceholdersPlaceAndGivesItAndTheSoundBack) {
  plat::Hwnd video = gVideoWindow.CreateOverControl(dialog, 77, -1);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(PositionOf(video).x, 30);
  EXPECT_EQ(PositionOf(video).y, 40);
  EXPECT_TRUE(plat::IsWindowVisible(video));
  EXPECT_FALSE(plat::IsWindowVisible(placeholder));
  EXPECT_TRUE(wplIsVideoPlaying());
  // Creating the window is enough to silence the program's sound; nothing has been played yet.
  EXPECT_EQ(counting.shutdowns, 1);
  EXPECT_EQ(counting.starts, 0);
  gVideoWindow.Close();
  EXPECT_FALSE(plat::IsWindow(video));
  EXPECT_FALSE(gVideoWindow.IsOpen());
  EXPECT_TRUE(plat::IsWindowVisible(placeholder));
  EXPECT_FALSE(wplIsVideoPlaying());
  EXPECT_EQ(counting.starts, 1);
  EXPECT_EQ(counting.restores, 1);
  // A second close finds nothing to do and never starts the sound again.
  gVideoWindow.Close();
  EXPECT_EQ(counting.starts, 1);
  EXPECT_EQ(counting.restores, 1);
}

TEST_F(VideoWindowTest, WithoutAPlaceholderTheVideoSitsInTheLowerRightCorner) {
  // No control has the id 999. In a client area of 500 x 400 the corner is at (180, 160), and the
  // unrelated placeholder stays visible.
  plat::Hwnd video = gVideoWindow.CreateOverControl(dialog, 999, -1);
  ASSERT_NE(video, nullptr);
  plat::Rect client;
  plat::GetClientRect(dialog, &client);
  EXPECT_EQ(PositionOf(video).x, client.Width() - 320);
  EXPECT_EQ(PositionOf(video).y, client.Height() - 240);
  EXPECT_TRUE(plat::IsWindowVisible(placeholder));
}

TEST_F(VideoWindowTest, OnlyAChangedPaletteRefreshesTheMainWindow) {
  ASSERT_NE(gVideoWindow.CreateOverControl(dialog, 77, -1), nullptr);
  // The clears run 1, 1, 2, 3 over red, red, blue and plain: a repeated palette adds nothing,
  // though the clip itself is played each time, four in all.
  EXPECT_TRUE(gVideoWindow.Play("red"));
  EXPECT_EQ(counting.clears, 1);
  EXPECT_TRUE(gVideoWindow.Play("red"));
  EXPECT_EQ(counting.clears, 1);
  EXPECT_TRUE(gVideoWindow.Play("blue"));
  EXPECT_EQ(counting.clears, 2);
  // A clip without a palette takes the default one, which a true-colour display only
  // compares and never sets.
  EXPECT_TRUE(gVideoWindow.Play("plain"));
  EXPECT_EQ(gVideoWindow.GetPalette(), VideoWindow::DefaultPalette());
  EXPECT_EQ(counting.clears, 3);
  EXPECT_EQ(fake.setPalettes, 0);
  EXPECT_EQ(fake.plays, 4);
  plat::PaletteEntry e[256];
  // Samples from the full table of 256 entries, so a shift in the default palette shows up here.
  ASSERT_EQ(plat::GetPaletteEntries(VideoWindow::DefaultPalette(), 0, 256, e), 256u);
  EXPECT_EQ(e[8].peRed, 0xB0);
  EXPECT_EQ(e[12].peRed, 0);
  EXPECT_EQ(e[245].peBlue, 15);
  EXPECT_EQ(e[249].peRed, 0xFF);
}

TEST_F(VideoWindowTest, AFileThatCannotBeOpenedLeavesTheWindowEmpty) {
  EXPECT_FALSE(gVideoWindow.Play("red"));  // no window yet
  plat::Hwnd video = gVideoWindow.CreateOverControl(dialog, 77, -1);
  // The open is refused, so no play request follows, but the window stays and can take another
  // file.
  EXPECT_FALSE(gVideoWindow.Play("missing"));
  EXPECT_EQ(fake.plays, 0);
  EXPECT_TRUE(plat::IsWindow(video));
  EXPECT_TRUE(gVideoWindow.IsOpen());
}

TEST_F(VideoWindowTest, AFailedCreationLeavesTheSoundRunning) {
  fake.failCreate = true;
  EXPECT_EQ(gVideoWindow.CreateOverControl(dialog, 77, -1), nullptr);
  // Without a dialog the factory isn't even asked: creates stays at 1, from the call before.
  EXPECT_EQ(gVideoWindow.CreateOverControl(nullptr, 77, -1), nullptr);
  EXPECT_EQ(fake.creates, 1);
  EXPECT_EQ(counting.shutdowns, 0);
  EXPECT_TRUE(plat::IsWindowVisible(placeholder));
  EXPECT_FALSE(wplIsVideoPlaying());
  // Close after a failed creation must not start a sound that was never shut down.
  gVideoWindow.Close();
  EXPECT_EQ(counting.starts, 0);
}

}  // namespace
}  // namespace uitest
