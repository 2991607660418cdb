// The real window under Xvfb: a program with a caption and a menu bar in the SDL host
// window; a synthetic click (xdotool) on the menu bar opens the menu, a click on an item
// delivers its command; screenshots of the X display show both. The test starts Xvfb, runs
// itself a second time as that program on the SDL back-end, and drives it from outside.
// Without Xvfb, xdotool or ImageMagick it is skipped.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"
#include "platform/kernel/Threads.h"
#include "platform/menu/Menu.h"
#include "platform/base/Metrics.h"
#include "platform/window/Window.h"

extern char** environ;

namespace plat {
namespace {

constexpr const char* kTitle = "Kestro Window Test";
constexpr uint32_t kOpenCommand = 101;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp);
    out << text;
  }
  std::filesystem::rename(temp, path);
}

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
    case kWmPaint: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      Rect r;
      GetClientRect(hwnd, &r);
      Hbrush brush = CreateSolidBrush(Rgb(30, 90, 160));
      FillRect(dc, &r, brush);
      DeleteObject(HandleCast<Hgdiobj>(brush));
      SetBkMode(dc, kTransparent);
      SetTextColor(dc, Rgb(255, 255, 255));
      const char* text = "Click the File menu";
      TextOut(dc, 20, 300, text, 19);
      EndPaint(hwnd, &ps);
      return 0;
    }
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
  auto start = std::chrono::steady_clock::now();
  Msg msg;
  for (;;) {
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (msg.message == kWmQuit) return gChild.commanded ? 0 : 5;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (Exists(out + "/done")) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) return 6;
    Sleep(5);
  }
  DestroyWindow(main);
  ShutdownWindowSystem();
  return gChild.commanded ? 0 : 7;
}

// ---- The test side ----

bool Tool(const char* path) { return ::access(path, X_OK) == 0; }

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            int stdoutFd = -1) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The given variables replace those of this process (the tests run with KESTRO_PLATFORM set).
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extraEnv)
      replaced |= entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) envStrings.push_back(entry);
  }
  for (const std::string& e : extraEnv) envStrings.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs a tool to its end and gives its standard output.
std::string RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    int* status) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "";
  pid_t pid = Spawn(args, env, pipeFds[1]);
  ::close(pipeFds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int st = -1;
  if (pid > 0) ::waitpid(pid, &st, 0);
  if (status) *status = st;
  return out;
}

bool WaitFor(const std::string& path, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A pixel of a screenshot, read back through ImageMagick as a binary PPM.
bool ScreenshotPixel(const std::string& png, int x, int y, uint32_t* rgb) {
  std::string ppm = png + ".ppm";
  int status = 0;
  RunTool({"/usr/bin/convert", png, ppm}, {}, &status);
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P6" || x < 0 || y < 0 || x >= w || y >= h || max != 255) return false;
  in.seekg(static_cast<std::streamoff>((static_cast<int64_t>(y) * w + x) * 3), std::ios::cur);
  unsigned char p[3];
  in.read(reinterpret_cast<char*>(p), 3);
  *rgb = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
  return in.good();
}

struct Cleanup {
  std::vector<pid_t> pids;
  ~Cleanup() {
    for (pid_t p : pids) {
      if (p > 0) {
        ::kill(p, SIGTERM);
        int st;
        ::waitpid(p, &st, 0);
      }
    }
  }
};

TEST(XvfbWindow, AClickOnTheMenuBarOpensTheMenuAndAnItemDeliversItsCommand) {
  if (const char* childOut = std::getenv("KESTRO_XVFB_CHILD")) {
    ::_exit(RunChild(childOut));
  }
  if (!Tool("/usr/bin/Xvfb") || !Tool("/usr/bin/xdotool") || !Tool("/usr/bin/import") ||
      !Tool("/usr/bin/convert")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick is not installed";
  }
  std::string out = std::string(KESTRO_BINARY_DIR) + "/xvfb-menu";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  Cleanup cleanup;
  // Xvfb picks a free display and writes its number to the pipe.
  int displayPipe[2];
  ASSERT_EQ(::pipe(displayPipe), 0);
  std::string fdText = std::to_string(displayPipe[1]);
  pid_t xvfb = Spawn(
      {"/usr/bin/Xvfb", "-displayfd", fdText, "-screen", "0", "800x600x24", "-nolisten", "tcp"},
      {});
  ::close(displayPipe[1]);
  ASSERT_GT(xvfb, 0);
  cleanup.pids.push_back(xvfb);
  std::string number;
  char c;
  while (::read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(displayPipe[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  std::string display = "DISPLAY=:" + number;

  pid_t child = Spawn(
      {"/proc/self/exe", "--gtest_filter=XvfbWindow.*"},
      {display, "KESTRO_PLATFORM=sdl", "SDL_RENDER_DRIVER=software", "KESTRO_XVFB_CHILD=" + out});
  ASSERT_GT(child, 0);
  cleanup.pids.push_back(child);
  ASSERT_TRUE(WaitFor(out + "/ready", 20)) << "the program did not show its window";
  int barX = 0, barY = 0;
  std::istringstream(ReadFile(out + "/ready")) >> barX >> barY;

  // The host window, found by its title (the main window's caption).
  std::string windowId;
  for (int attempt = 0; attempt < 100 && windowId.empty(); ++attempt) {
    int status = 0;
    windowId = RunTool({"/usr/bin/xdotool", "search", "--name", kTitle}, {display}, &status);
    while (!windowId.empty() && (windowId.back() == '\n' || windowId.back() == ' '))
      windowId.pop_back();
    if (windowId.find('\n') != std::string::npos)
      windowId = windowId.substr(0, windowId.find('\n'));
    if (windowId.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(windowId.empty()) << "no X window carries the caption";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Each step is kept twice: the whole X display, and the host window alone for reading pixels.
  auto shoot = [&](const std::string& name) {
    int st = 0;
    RunTool({"/usr/bin/import", "-window", "root", out + "/" + name + "-display.png"}, {display},
            &st);
    RunTool({"/usr/bin/import", "-window", windowId, out + "/" + name + ".png"}, {display}, &st);
    return out + "/" + name + ".png";
  };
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
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(child, &childStatus, WNOHANG) == child) {
      cleanup.pids[1] = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(cleanup.pids[1], -1) << "the program did not end";
  if (cleanup.pids[1] == -1) {
    EXPECT_TRUE(WIFEXITED(childStatus));
    EXPECT_EQ(WEXITSTATUS(childStatus), 0);
  }
}

}  // namespace
}  // namespace plat
