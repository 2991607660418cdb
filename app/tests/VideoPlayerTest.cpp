// The training-video player over a fake video window: the sequence's files in order, the
// window closed and the sound and the simulation back after the last, and the user's pause
// kept.
#include "app/VideoPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/video/VideoWindow.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "testsupport/ScratchFolder.h"

namespace {

// What the fake window was told. A test starts over by assigning a fresh FakeVideo, which sets the
// counts back to zero and empties both lists.
struct FakeVideo {
  std::vector<std::string> opened;
  int plays = 0;
  int creates = 0;
  std::vector<uint32_t> styles;
};
// The window procedure and the factory are plain functions with no context argument, so they reach
// the running fixture's record through this pointer. Both use it unchecked: it must be set before
// a fake window is made or is sent an open or play message.
FakeVideo* gFake = nullptr;

plat::LResult FakeProc(plat::Hwnd w, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
  if (message == plat::kMciWndmOpen) {
    // The path is copied into a string, so the record does not depend on how long the sender keeps
    // its buffer.
    gFake->opened.emplace_back(reinterpret_cast<const char*>(lParam));
    return plat::kMciNoError;
  }
  if (message == plat::kMciPlay) {
    ++gFake->plays;
    return plat::kMciNoError;
  }
  return plat::DefWindowProc(w, message, wParam, lParam);
}

plat::Hwnd MakeFake(plat::Hwnd parent, plat::Hinstance, uint32_t style, const char* file) {
  ++gFake->creates;
  gFake->styles.push_back(style);
  // The low 16 bits of a window style belong to the window's own class, and this class gives them
  // no meaning, so only the upper half is passed on. The record above keeps the whole value for
  // the style checks.
  plat::Hwnd w = plat::CreateWindowEx(0, "FakePlayerVideo", "", style & 0xFFFF0000u, 0, 0, 320, 240,
                                      parent, nullptr, nullptr, nullptr);
  // The first file arrives by the same message as the files opened later into the same window, so
  // `opened` holds them all in one order.
  if (w && file) plat::SendMessage(w, plat::kMciWndmOpen, 0, reinterpret_cast<plat::LParam>(file));
  return w;
}

class VideoPlayerTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    plat::headless::Reset();
    plat::headless::UseManualClock(1000);
    msgbox::Reset();
    msgbox::Install();
    gWorld.Reset();
    gFake = &fake;
    plat::WndClass wc;
    wc.lpfnWndProc = FakeProc;
    wc.lpszClassName = "FakePlayerVideo";
    plat::RegisterClass(&wc);
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "FakePlayerMain";
    plat::RegisterClass(&wc);
    main = plat::CreateWindowEx(0, "FakePlayerMain", "", plat::kWsPopup | plat::kWsVisible, 0, 0,
                                640, 480, nullptr, nullptr, nullptr, nullptr);
    // Set after gFake and the window class, since MakeFake needs both as soon as the player asks
    // for a window.
    SetVideoPlayerFactory(MakeFake);
    ASSERT_TRUE(gSoundSystem.Init(main));
  }
  void TearDown() override {
    // The player and its flag are globals that outlive the fixture; without this the next test
    // would start with this one's window and sequence state.
    gVideoPlayer = VideoPlayer();
    gVideoPlaying = false;
    SetVideoPlayerFactory(nullptr);
    gSoundSystem.Shutdown();
    gWorld.Reset();
    gFake = nullptr;
    plat::headless::SetModalHook(nullptr, nullptr);
    plat::headless::Reset();
    plat::headless::UseRealClock();
    ScratchTest::TearDown();
  }
  // Nothing plays in the fake, so the end of a file is this call, made as if the video window had
  // reported that it stopped.
  void Stopped() { gVideoPlayer.OnModeNotify(main, nullptr, plat::kMciModeStop); }

  FakeVideo fake;
  plat::Hwnd main = nullptr;
};

// Both passes use the same global player, so the second also shows that a finished sequence can be
// started again. The two passes differ only in the user's pause, which must come back as it was
// found, not simply be cleared.
TEST_F(VideoPlayerTest, TheSequencePlaysItsSixFilesThenGivesTheProgramBack) {
  for (bool userPaused : {false, true}) {
    fake = FakeVideo();
    gWorld.SetPaused(userPaused);
    gVideoPlayer.StartSequence(main, nullptr);
    plat::Hwnd window = gVideoPlayer.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(gVideoPlayer.IsSequenceRunning());
    EXPECT_TRUE(gVideoPlaying);
    EXPECT_TRUE(gWorld.IsPaused());
    EXPECT_FALSE(gSoundSystem.IsUp());
    // Starting plays the first file, so five stops bring in files two to six and the sixth stop,
    // after the loop, ends the sequence.
    for (int i = 1; i < VideoPlayer::kSequenceLength; ++i) {
      Stopped();
      EXPECT_EQ(gVideoPlayer.GetWindow(), window);  // the next file opens into the same window
      EXPECT_TRUE(gVideoPlaying);
      EXPECT_FALSE(gSoundSystem.IsUp());
    }
    Stopped();
    EXPECT_EQ(fake.creates, 1);
    EXPECT_EQ(fake.styles, std::vector<uint32_t>({VideoPlayer::kSequenceStyle}));
    EXPECT_EQ(fake.opened,
              std::vector<std::string>(VideoPlayer::kSequence, VideoPlayer::kSequence + 6));
    EXPECT_EQ(fake.plays, 6);
    EXPECT_FALSE(gVideoPlayer.IsSequenceRunning());
    EXPECT_TRUE(gVideoPlayer.IsSequenceFinished());
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_EQ(gVideoPlayer.GetWindow(), nullptr);
    EXPECT_FALSE(gVideoPlaying);
    EXPECT_EQ(gWorld.IsPaused(), userPaused) << "the user's pause is as it was";
    EXPECT_TRUE(gSoundSystem.IsUp());
    // A late notification finds nothing to close and leaves the sound alone.
    Stopped();
    EXPECT_TRUE(gSoundSystem.IsUp());
  }
}

TEST_F(VideoPlayerTest, ASingleVideoIsAMaximisedPopUpThatTheStopCloses) {
  gVideoPlayer.Play(main, nullptr, "train\\f01.avi");
  plat::Hwnd window = gVideoPlayer.GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(fake.styles, std::vector<uint32_t>({VideoPlayer::kPopupStyle}));
  EXPECT_EQ(fake.plays, 1);
  EXPECT_FALSE(gVideoPlaying);  // only the sequence stops the frames
  EXPECT_TRUE(gWorld.IsPaused());
  EXPECT_FALSE(gSoundSystem.IsUp());
  Stopped();
  EXPECT_FALSE(plat::IsWindow(window));
  EXPECT_FALSE(gWorld.IsPaused());
  EXPECT_TRUE(gSoundSystem.IsUp());
}

// The pause and the silent sound are set by hand before the close, so a Close that resumed the
// world or restarted the sound without having closed a window would show here.
TEST_F(VideoPlayerTest, AStopWithNoWindowOnlyClearsTheVideoFlag) {
  gVideoPlaying = true;
  gWorld.SetPaused(1);
  gSoundSystem.Shutdown();
  gVideoPlayer.Close(main);
  EXPECT_FALSE(gVideoPlaying);
  EXPECT_TRUE(gWorld.IsPaused());
  EXPECT_FALSE(gSoundSystem.IsUp());
}

}  // namespace
