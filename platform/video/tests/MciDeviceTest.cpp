/*
 * Takes a video device through opening, status, playing, stopping, seeking and closing, with a
 * clip written to a work file. The listener window serves as notify target, signal target and
 * drawing surface; its logged messages are read back in order by Signals and Notifications. Time
 * moves in steps through headless::AdvanceAndPump, so the frames due at a given moment can be
 * worked out.
 */
#include "platform/video/MciDevice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/WindowTestSupport.h"
#include "platform/video/AviClip.h"

namespace plat::testing {
namespace {

// Eight 20 by 10 frames at 10 a second; frame f is colour index f, coloured f * 30 blue.
class MciDeviceTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    video::ClipWriterInput in;
    in.width = 20;
    in.height = 10;
    in.microSecondsPerFrame = 100000;
    // The eight frames use indices 0 to 7, whose blue reaches 210; from index 9 on the product
    // wraps round in its byte.
    for (int i = 0; i < 256; ++i) in.palette[i] = {0, 0, uint8_t(i * 30)};
    for (int f = 0; f < 8; ++f) in.frames.emplace_back(200, uint8_t(f));
    path = WorkFile("anim.avi");
    const std::vector<uint8_t> bytes = video::WriteClip(in);
    HostFiles::WriteHost(path, bytes);
    RegisterTestClass("MciListener");
    listener = Popup("MciListener", {0, 0, 100, 60});
  }
  void TearDown() override {
    // Only a device still open is closed here; a test that closes its own sets the field back to
    // 0.
    if (device) MciClose(device);
    WindowTest::TearDown();
  }
  std::vector<LParam> Signals() {
    std::vector<LParam> out;
    // A signal carries the frame number in lParam, while a notification carries its result in
    // wParam.
    for (const Logged& l : Entries(kMmMciSignal)) out.push_back(l.lParam);
    return out;
  }
  std::vector<WParam> Notifications() {
    std::vector<WParam> out;
    for (const Logged& l : Entries(kMmMciNotify)) out.push_back(l.wParam);
    return out;
  }
  std::string path;
  Hwnd listener = nullptr;
  MciDevice device = 0;
};

TEST_F(MciDeviceTest, OpensUnderAnAliasAndAnswersItsStatus) {
  ASSERT_EQ(MciOpenVideo(path.c_str(), "x1", listener, &device), 0u);
  EXPECT_EQ(MciGetDeviceId("x1"), device);
  MciDevice other = 0;
  EXPECT_EQ(MciOpenVideo(path.c_str(), "x1", listener, &other), kMciErrDuplicateAlias);
  EXPECT_EQ(MciOpenVideo(WorkFile("none.avi").c_str(), "x2", listener, &other),
            kMciErrCannotOpenFile);
  // Neither failed open may write a device number.
  EXPECT_EQ(other, 0u);
  char text[128];
  EXPECT_TRUE(MciGetErrorString(kMciErrCannotOpenFile, text, sizeof text));
  // Position starts at 9 so that the 0 expected below must have been written by the call.
  uint32_t frames = 0, position = 9;
  EXPECT_EQ(MciStatusLength(device, &frames), 0u);
  EXPECT_EQ(frames, 8u);
  EXPECT_EQ(MciStatusPosition(device, &position), 0u);
  EXPECT_EQ(position, 0u);
  Hpalette palette = nullptr;
  EXPECT_EQ(MciStatusPalette(device, &palette), 0u);
  PaletteEntry e{};
  ASSERT_EQ(GetPaletteEntries(palette, 3, 1, &e), 1u);
  EXPECT_EQ(e.peBlue, 90);
  Rect source;
  EXPECT_EQ(MciWhereSource(device, &source), 0u);
  EXPECT_EQ(source.Width(), 20);
  // Frames run from 0 to 7, so 8 is the first position out of range; a play from 5 back to 2 is
  // refused with the same error.
  EXPECT_EQ(MciSeek(device, 8), kMciErrOutOfRange);
  EXPECT_EQ(MciPlay(device, 5, 2, false, listener), kMciErrOutOfRange);
  EXPECT_EQ(MciClose(device), 0u);
  EXPECT_EQ(MciGetDeviceId("x1"), 0u);
  EXPECT_EQ(MciStatusLength(device, &frames), kMciErrInvalidDevice);
  device = 0;
}

TEST_F(MciDeviceTest, PlaysARangeWithASignalAtEveryFrameAndDrawsIntoItsWindow) {
  ASSERT_EQ(MciOpenVideo(path.c_str(), "x3", listener, &device), 0u);
  MciWindow(device, listener);
  MciPutDestination(device, {10, 10, 50, 30});
  MciSignalEveryFrame(device, listener);
  ASSERT_EQ(MciPlay(device, 2, 5, false, listener), 0u);
  // Eight steps of 60 ms make 480 ms, enough for the four frames 2 to 5 at 100 ms each. Steps
  // shorter than a frame also show that a frame is not signalled twice.
  for (int i = 0; i < 8; ++i) headless::AdvanceAndPump(60);
  EXPECT_EQ(Signals(), std::vector<LParam>({2, 3, 4, 5}));
  EXPECT_EQ(Notifications(), std::vector<WParam>({kMciNotifySuccessful}));
  uint32_t position = 0;
  MciStatusPosition(device, &position);
  EXPECT_EQ(position, 5u);
  // The last frame stands in the window, stretched over the destination.
  Point p{45, 25};
  // An unstretched 20 by 10 picture at (10, 10) would end at (30, 20), so only a stretched one
  // covers (45, 25).
  ClientToScreen(listener, &p);
  headless::PumpUntilIdle();
  // Frame 5 has blue 5 * 30 = 150, and blue is the pixel's low byte.
  EXPECT_EQ(headless::DesktopPixel(p.x, p.y), 150u);
  // A repeating play runs on until it is stopped, and then says so.
  Log().clear();
  ASSERT_EQ(MciPlay(device, 0, 1, true, listener), 0u);
  for (int i = 0; i < 6; ++i) headless::AdvanceAndPump(50);
  // The range holds two frames, so four signals mean that it has started over.
  EXPECT_GE(Signals().size(), 4u);
  EXPECT_TRUE(Notifications().empty());
  EXPECT_EQ(MciStop(device), 0u);
  headless::PumpUntilIdle();
  EXPECT_EQ(Notifications(), std::vector<WParam>({kMciNotifyAborted}));
  EXPECT_EQ(MciSeek(device, 7), 0u);
  Hdc dc = GetDC(listener);
  // Draws the frame just sought: 7 * 30 = 210 blue.
  EXPECT_EQ(MciUpdate(device, dc), 0u);
  ReleaseDC(listener, dc);
  headless::PumpUntilIdle();
  EXPECT_EQ(headless::DesktopPixel(p.x, p.y), 210u);
}

}  // namespace
}  // namespace plat::testing
