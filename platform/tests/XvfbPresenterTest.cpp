// How the SDL host shows its frames under Xvfb: a window the size of its frames is drawn
// without any GL driver in the process; full screen fills the screen (the desktop scaled,
// through the accelerated renderer where one exists) and the window comes back at its size
// afterwards. The test runs itself a second time as the program and watches it from outside.
// Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include "platform/kernel/System.h"
#include "platform/tests/XvfbSupport.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

using namespace xvfb;

constexpr const char* kTitle = "Kestro Presenter Test";
constexpr uint32_t kClientColour = 0x1E5AA0u;  // what PaintMainWindow fills the client with

LResult ChildProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmPaint:
      PaintMainWindow(hwnd, "Presenter");
      return 0;
    case kWmDestroy:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Pumps messages and presents until the test writes the named file; false on time-out.
bool PumpUntil(const std::string& path, int seconds) {
  auto start = std::chrono::steady_clock::now();
  Msg msg;
  while (!Exists(path)) {
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    PresentDesktop();
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds)) return false;
    Sleep(10);
  }
  return true;
}

int RunChild(const std::string& out) {
  if (!InitPlatform(0, nullptr)) return 2;
  WndClass wc;
  wc.lpfnWndProc = ChildProc;
  wc.hCursor = nullptr;
  wc.lpszClassName = "KestroPresenterTest";
  if (!RegisterClass(&wc)) return 3;
  Hwnd main = CreateWindowEx(0, "KestroPresenterTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr,
                             nullptr, nullptr, nullptr);
  if (!main) return 4;
  ShowWindow(main, kSwShowNormal);
  UpdateWindow(main);
  PresentDesktop();
  WriteFile(out + "/ready", "1\n");
  if (!PumpUntil(out + "/full", 30)) return 5;
  SetHostFullScreen(true);
  WriteFile(out + "/full-asked", "1\n");
  if (!PumpUntil(out + "/windowed", 30)) return 6;
  SetHostFullScreen(false);
  WriteFile(out + "/windowed-asked", "1\n");
  if (!PumpUntil(out + "/done", 30)) return 7;
  DestroyWindow(main);
  ShutdownWindowSystem();
  return 0;
}

// Mappings of a GL driver or its libraries in the process.
int GlMappings(pid_t pid) {
  std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
  int n = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("_dri.so") != std::string::npos || line.find("libGLX") != std::string::npos ||
        line.find("libGL.so") != std::string::npos || line.find("libLLVM") != std::string::npos)
      ++n;
  }
  return n;
}

uint32_t PixelAt(const std::string& png, int x, int y) {
  uint32_t rgb = 0xFFFFFFFFu;
  ScreenshotPixel(png, x, y, &rgb);
  return rgb;
}

TEST(XvfbPresenter, AWindowDrawsWithoutGLAndFullScreenFillsTheScreenAndGivesTheWindowBack) {
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) {
    ::_exit(RunChild(childOut));
  }
  if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-presenter";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  // No renderer hint: full screen asks for the accelerated renderer as the program does.
  pid_t child = Spawn({"/proc/self/exe", "--gtest_filter=XvfbPresenter.*"},
                      {display, "KESTRO_PLATFORM=sdl", "KESTRO_XVFB_CHILD=" + out});
  ASSERT_GT(child, 0);
  cleanup.pids.push_back(child);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not show its window";
  std::string windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  std::string geometry =
      RunTool({"/usr/bin/xdotool", "getwindowgeometry", windowId}, {display}, &status);
  EXPECT_NE(geometry.find("646x524"), std::string::npos) << geometry;
  std::string shot = Shoot(display, windowId, out, "1-window");
  EXPECT_EQ(PixelAt(shot, 323, 262), kClientColour) << "the window shows its frame";
  EXPECT_EQ(GlMappings(child), 0) << "a window at its frame's size needs no GL driver";

  WriteFile(out + "/full", "1\n");
  ASSERT_TRUE(WaitFor(out + "/full-asked", 10));
  // The full-screen window may be a new native one (a GL renderer's, which a software GL
  // driver under the sanitizers takes a while to bring up); the screen tells.
  for (int tries = 0; tries < 30; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RunTool({"/usr/bin/import", "-window", "root", out + "/2-full.png"}, {display}, &status);
    if (PixelAt(out + "/2-full.png", 400, 300) == kClientColour) break;
  }
  // 800 x 600 holds the 646 x 524 desktop scaled by 600 / 524, centred between black bars.
  EXPECT_EQ(PixelAt(out + "/2-full.png", 400, 300), kClientColour);
  EXPECT_EQ(PixelAt(out + "/2-full.png", 2, 300), 0x000000u) << "a bar beside the scaled frame";
  EXPECT_NE(PixelAt(out + "/2-full.png", 400 + 300, 300), 0x000000u) << "the frame is scaled up";

  WriteFile(out + "/windowed", "1\n");
  ASSERT_TRUE(WaitFor(out + "/windowed-asked", 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  windowId = FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "the window is gone after full screen";
  geometry = RunTool({"/usr/bin/xdotool", "getwindowgeometry", windowId}, {display}, &status);
  EXPECT_NE(geometry.find("646x524"), std::string::npos) << geometry;
  shot = Shoot(display, windowId, out, "3-windowed");
  EXPECT_EQ(PixelAt(shot, 323, 262), kClientColour) << "the window shows its frame again";

  WriteFile(out + "/done", "1\n");
  int childStatus = 0;
  bool ended = WaitForEnd(&cleanup, child, &childStatus);
  EXPECT_TRUE(ended) << "the program did not end";
  if (ended) {
    EXPECT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0);
  }
}

}  // namespace
}  // namespace plat
