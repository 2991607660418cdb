// The real window under Xvfb: a program with a caption and a menu bar in the SDL host
// window; a synthetic click (xdotool) on the menu bar opens the menu, a click on an item
// delivers its command; screenshots of the X display show both. The test starts Xvfb, runs
// itself a second time as that program on the SDL back-end, and drives it from outside.
// Without Xvfb, xdotool or ImageMagick it is skipped.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"
#include "platform/menu/Menu.h"
#include "platform/base/Metrics.h"
#include "platform/tests/XvfbSupport.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

using namespace xvfb;

constexpr const char* kTitle = "Kestro Window Test";
constexpr uint32_t kOpenCommand = 101;

// ---- The program side, on the SDL back-end ----

struct Child {
  std::string out;
  Hwnd main = nullptr;
  bool popupReported = false;
  bool commanded = false;
};
Child gChild;

LResult ChildProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmPaint:
      PaintMainWindow(hwnd, "Click the File menu");
      return 0;
    case kWmCommand:
      if (LoWord(wParam) == kOpenCommand) {
        gChild.commanded = true;
        WriteFile(gChild.out + "/command", std::to_string(LoWord(wParam)) + "\n");
      }
      return 0;
    case kWmDestroy:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

int RunChild(const std::string& out) {
  gChild.out = out;
  if (!InitPlatform(0, nullptr)) return 2;
  WndClass wc;
  wc.lpfnWndProc = ChildProc;
  wc.hCursor = nullptr;
  wc.lpszClassName = "KestroTest";
  if (!RegisterClass(&wc)) return 3;
  Hmenu bar = CreateMenu();
  Hmenu file = CreatePopupMenu();
  AppendMenu(file, kMfString, kOpenCommand, "&Open...\tCtrl+O");
  AppendMenu(file, kMfSeparator, 0, nullptr);
  AppendMenu(file, kMfString, 168, "E&xit");
  AppendMenu(bar, kMfPopup, HandleValue(file), "&File");
  AppendMenu(bar, kMfString, 545, "&About");
  Hwnd main = CreateWindowEx(0, "KestroTest", kTitle, 0xB0000, 0, 0, 646, 524, nullptr, bar,
                             nullptr, nullptr);
  if (!main) return 4;
  gChild.main = main;
  ShowWindow(main, kSwShowNormal);
  UpdateWindow(main);
  PresentDesktop();
  Rect wr;
  GetWindowRect(main, &wr);
  // Where the "File" item of the bar is, in desktop (host window) pixels.
  int barX = wr.left + 3 + 10, barY = wr.top + 3 + 19 + 9;
  WriteFile(out + "/ready", std::to_string(barX) + " " + std::to_string(barY) + "\n");
  switch (xvfb::RunUntilDone(out, 30)) {
    case xvfb::LoopEnd::Quit:
      return gChild.commanded ? 0 : 5;
    case xvfb::LoopEnd::TimedOut:
      return 6;
    case xvfb::LoopEnd::Done:
      break;
  }
  DestroyWindow(main);
  ShutdownWindowSystem();
  return gChild.commanded ? 0 : 7;
}

TEST(XvfbWindow, AClickOnTheMenuBarOpensTheMenuAndAnItemDeliversItsCommand) {
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) {
    ::_exit(RunChild(childOut));
  }
  if (!xvfb::ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-menu";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  std::string display = xvfb::StartXvfb(&cleanup);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  pid_t child = xvfb::SpawnProgram(&cleanup, display, "XvfbWindow.*", out);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not show its window";
  int barX = 0, barY = 0;
  std::istringstream(ReadFile(out + "/ready")) >> barX >> barY;

  // The host window, found by its title (the main window's caption).
  std::string windowId = xvfb::FindWindow(display, kTitle);
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto shoot = [&](const std::string& name) { return xvfb::Shoot(display, windowId, out, name); };
  int status = 0;
  std::string shot = shoot("1-window");
  uint32_t caption = 0;
  ASSERT_TRUE(ScreenshotPixel(shot, 4, 4, &caption));
  EXPECT_TRUE(caption == 0x000080u || caption == 0x808080u) << std::hex << caption;
  // The pop-up will lie under the bar item; this point is over its "Exit" item, clear of text.
  int itemX = barX + 20, itemY = barY + 9 + 3 + 9;
  int probeX = itemX + 40, probeY = itemY + 18 + 4;
  uint32_t before = 0;
  ASSERT_TRUE(ScreenshotPixel(shot, probeX, probeY, &before));
  EXPECT_EQ(before, 0x1E5AA0u) << "the client area shows the window's own paint";

  // Open the File menu with a click on the bar.
  RunTool({"/usr/bin/xdotool", "mousemove", "--window", windowId, std::to_string(barX),
           std::to_string(barY), "click", "1"},
          {display}, &status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  shot = shoot("2-menu-open");
  uint32_t popup = 0;
  ASSERT_TRUE(ScreenshotPixel(shot, probeX, probeY, &popup));
  EXPECT_EQ(popup, 0xC0C0C0u) << "the menu should show over the client area";

  // Choose its first item.
  RunTool({"/usr/bin/xdotool", "mousemove", "--window", windowId, std::to_string(itemX),
           std::to_string(itemY), "click", "1"},
          {display}, &status);
  ASSERT_TRUE(WaitFor(out + "/command", 10)) << "no command arrived";
  EXPECT_EQ(std::stoi(ReadFile(out + "/command")), static_cast<int>(kOpenCommand));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  shot = shoot("3-after-command");
  uint32_t after = 0;
  ASSERT_TRUE(ScreenshotPixel(shot, probeX, probeY, &after));
  EXPECT_EQ(after, before) << "the menu should be gone";

  WriteFile(out + "/done", "1\n");
  int childStatus = 0;
  bool ended = xvfb::WaitForEnd(&cleanup, child, &childStatus);
  EXPECT_TRUE(ended) << "the program did not end";
  if (ended) {
    EXPECT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0);
  }
}

}  // namespace
}  // namespace plat
