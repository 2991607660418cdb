/*
 * Checks the video window from outside, through its messages alone: opening, sizing, playing
 * against the clock, sound, and the mode changes told to the parent. The fixture writes one clip
 * to a work file and makes the parent window, whose log Modes reads back in order. Notifications
 * are looked at after the message loop has been pumped.
 */
#include "platform/video/VideoWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sound/DirectSound.h"
#include "platform/tests/WindowTestSupport.h"
#include "platform/video/AviClip.h"

namespace plat::testing {
namespace {

// A 40 by 30 clip of 10 frames at 10 a second: frame f is all colour index f + 1, whose
// colour is (f + 1) * 20 red; with a loud square wave of 8-bit 22050 Hz sound.
video::ClipWriterInput TestClip() {
  video::ClipWriterInput in;
  in.width = 40;
  in.height = 30;
  in.microSecondsPerFrame = 100000;
  // Only indices 1 to 10 are shown, with red from 20 to 200; from index 13 on the product wraps
  // round in its byte.
  for (int i = 0; i < 256; ++i) in.palette[i] = {uint8_t(i * 20), 0, 0};
  for (int f = 0; f < 10; ++f) in.frames.emplace_back(40 * 30, uint8_t(f + 1));
  in.withAudio = true;
  in.audioFormat = {kWaveFormatPcm, 1, 22050, 22050, 1, 8, 0};
  // One byte a sample at 22050 Hz makes this one second, the length of the ten frames.
  in.audio.resize(22050);
  // The level flips every 20 samples between 0x10 and 0xF0, far to both sides of 0x80, the silence
  // of 8-bit sound.
  for (size_t i = 0; i < in.audio.size(); ++i) in.audio[i] = (i / 20) % 2 ? 0xF0 : 0x10;
  return in;
}

class VideoWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTestClass("VideoParent");
    parent = Popup("VideoParent", {0, 0, 200, 150});
    clipPath = WorkFile("clip.avi");
    // The length is given because clip bytes contain zeros, which would end a C string early.
    HostFiles::WriteHost(clipPath,
                         std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::vector<LParam> Modes() {
    std::vector<LParam> modes;
    for (const Logged& l : Entries(kMciWndmNotifyMode)) modes.push_back(l.lParam);
    return modes;
  }
  Hwnd parent = nullptr;
  // Built as the fixture is constructed, so it is ready when SetUp writes it out.
  std::vector<uint8_t> bytes = video::WriteClip(TestClip());
  std::string clipPath;
};

TEST_F(VideoWindowTest, AClipPlaysToItsEndAgainstTheClockAndTellsTheParent) {
  // 266 is 0x10A: no play bar, no menu and notify mode. Without notify mode the parent would hear
  // nothing.
  Hwnd video = MCIWndCreate(parent, nullptr, kWsChild | kWsVisible | 266, nullptr);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(SendMessage(video, kMciWndmGetPalette, 0, 0), 0);
  EXPECT_EQ(SendMessage(video, kMciWndmOpen, 0, reinterpret_cast<LParam>(clipPath.c_str())),
            kMciNoError);
  Rect r;
  GetClientRect(video, &r);
  EXPECT_EQ(r.Width(), 40);  // sized to the clip
  EXPECT_EQ(r.Height(), 30);
  EXPECT_NE(SendMessage(video, kMciWndmGetPalette, 0, 0), 0);
  EXPECT_EQ(SendMessage(video, kMciWndmGetLength, 0, 0), 1000);
  sound::ClearSink();
  EXPECT_EQ(SendMessage(video, kMciPlay, 0, 0), kMciNoError);
  headless::PumpUntilIdle();
  // At 350 ms frame 3 is due, from 300 to 400 ms; its index 4 gives red 4 * 20 = 80.
  headless::AdvanceAndPump(350);
  sound::CatchUp();
  // Frame 3 shows, in the clip's own colour.
  Point p{5, 5};
  ClientToScreen(video, &p);
  EXPECT_EQ(headless::DesktopPixel(p.x, p.y), uint32_t(4 * 20) << 16);
  // The clip's sound reaches the output.
  const std::vector<uint8_t> sink = sound::SinkBytes();
  int loud = 0;
  // Counts samples well away from 0x80, so silence adds nothing.
  for (uint8_t s : sink) loud += s > 0xC0 || s < 0x40;
  EXPECT_GT(loud, 1000);
  EXPECT_EQ(Modes(), std::vector<LParam>({kMciModePlay}));
  // Another second brings the clock to 1350 ms, past the clip's end at 1000.
  for (int i = 0; i < 10; ++i) headless::AdvanceAndPump(100);
  EXPECT_EQ(Modes(), std::vector<LParam>({kMciModePlay, kMciModeStop}));
  EXPECT_EQ(SendMessage(video, kMciWndmGetMode, 0, 0), kMciModeStop);
  EXPECT_EQ(sound::LiveDeviceCount(), 0);  // the device is let go with the end
  SendMessage(video, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(video));
}

TEST_F(VideoWindowTest, AFileThatCannotBeReadFailsAndPlayingNothingReportsStopped) {
  HostFiles::WriteHost(WorkFile("bad.avi"), "RIFF....AVI junk");
  Hwnd video = MCIWndCreate(parent, nullptr, kWsChild | kWsVisible | 266, nullptr);
  ASSERT_NE(video, nullptr);
  // The string lives through the send, so the pointer in lParam stays valid.
  for (std::string name : {WorkFile("missing.avi"), WorkFile("bad.avi")})
    EXPECT_NE(SendMessage(video, kMciWndmOpen, 0, reinterpret_cast<LParam>(name.c_str())),
              kMciNoError);
  EXPECT_NE(SendMessage(video, kMciPlay, 0, 0), kMciNoError);
  headless::PumpUntilIdle();
  // Stop arrives without a play before it, although the play command itself answered an error.
  EXPECT_EQ(Modes(), std::vector<LParam>({kMciModeStop}));
  EXPECT_TRUE(IsWindow(video));
}

TEST_F(VideoWindowTest, AMaximisedPopUpOpensItsFileAtCreation) {
  // The style joins pop-up, visible and maximised with notify mode (0x100) and no play bar
  // (0x002).
  Hwnd video = MCIWndCreate(parent, nullptr, 0x91000102u, clipPath.c_str());
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(IsZoomed(video));
  EXPECT_EQ(SendMessage(video, kMciWndmGetLength, 0, 0), 1000);
  EXPECT_EQ(SendMessage(video, kMciPlay, 0, 0), kMciNoError);
  // Stopped before any message is pumped, yet both modes must reach the parent, in order.
  SendMessage(video, kMciStop, 0, 0);
  headless::PumpUntilIdle();
  EXPECT_EQ(Modes(), std::vector<LParam>({kMciModePlay, kMciModeStop}));
  DestroyWindow(video);
}

}  // namespace
}  // namespace plat::testing
