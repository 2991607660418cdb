// A clip playing in a video window over a program's main window, in a real window under
// Xvfb: the screenshot shows the clip's frames advancing in the video window's place and
// the main window's own paint beside it. Skipped without Xvfb, xdotool or ImageMagick.
#include <gtest/gtest.h>

#include "platform/kernel/System.h"
#include "platform/tests/XvfbSupport.h"
#include "platform/video/AviClip.h"
#include "platform/video/VideoWindow.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

using namespace xvfb;

constexpr const char* kTitle = "Kestro Video Test";
constexpr int kVideoX = 100;
constexpr int kVideoY = 80;

// Ten seconds of 80 by 60 frames at 10 a second: frame f is green, brighter as it goes.
std::vector<uint8_t> ClipBytes() {
  video::ClipWriterInput in;
  in.width = 80;
  in.height = 60;
  in.microSecondsPerFrame = 100000;
  for (int i = 0; i < 256; ++i) in.palette[i] = {0, uint8_t(i), 0};
  for (int f = 0; f < 100; ++f) in.frames.emplace_back(80 * 60, uint8_t(50 + f * 2));
  return video::WriteClip(in);
}

LResult MainProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmPaint) {
    PaintMainWindow(hwnd, "A clip plays in the video window");
    return 0;
  }
  if (message == kWmDestroy) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int RunChild(const std::string& out) {
  if (!InitPlatform(0, nullptr)) return 2;
  const std::vector<uint8_t> clip = ClipBytes();
  std::ofstream(out + "/clip.avi", std::ios::binary)
      .write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));
  WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "KestroVideoTest";
  if (!RegisterClass(&wc)) return 3;
  Hwnd main = CreateWindowEx(0, "KestroVideoTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                             nullptr, nullptr, nullptr);
  if (!main) return 4;
  ShowWindow(main, kSwShowNormal);
  Hwnd video =
      MCIWndCreate(main, nullptr, kWsChild | kWsVisible | 266, (out + "/clip.avi").c_str());
  if (!video) return 5;
  SetWindowPos(video, nullptr, kVideoX, kVideoY, 0, 0, kSwpNoSize | kSwpNoZOrder);
  if (SendMessage(video, kMciPlay, 0, 0) != kMciNoError) return 6;
  UpdateWindow(main);
  Point origin{kVideoX, kVideoY};
  ClientToScreen(main, &origin);
  WriteFile(out + "/ready", std::to_string(origin.x) + " " + std::to_string(origin.y) + "\n");
  const LoopEnd end = RunUntilDone(out, 30);
  DestroyWindow(main);
  ShutdownWindowSystem();
  return end == LoopEnd::TimedOut ? 7 : 0;
}

TEST(XvfbVideo, AClipPlaysInItsWindowOverTheMainWindow) {
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) ::_exit(RunChild(childOut));
  if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-video";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  pid_t child = SpawnProgram(&cleanup, display, "XvfbVideo.*", out);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not show its window";
  int x = 0, y = 0;
  std::istringstream(ReadFile(out + "/ready")) >> x >> y;
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  uint32_t early = 0, later = 0, beside = 0;
  ASSERT_TRUE(ScreenshotPixel(Shoot(display, windowId, out, "1-playing"), x + 40, y + 30, &early));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string shot = Shoot(display, windowId, out, "2-later");
  ASSERT_TRUE(ScreenshotPixel(shot, x + 40, y + 30, &later));
  ASSERT_TRUE(ScreenshotPixel(shot, x + 120, y + 30, &beside));
  // The clip's green, brighter a second and a half later; the main window's paint beside it.
  EXPECT_EQ(early & 0xFF00FFu, 0u) << std::hex << early;
  EXPECT_GT((early >> 8) & 0xFF, 50u) << std::hex << early;
  EXPECT_GT((later >> 8) & 0xFF, ((early >> 8) & 0xFF) + 10) << std::hex << later;
  EXPECT_NE(beside & 0xFF00FFu, 0u) << std::hex << beside;
  WriteFile(out + "/done", "1\n");
  int status = 0;
  ASSERT_TRUE(WaitForEnd(&cleanup, child, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace plat
