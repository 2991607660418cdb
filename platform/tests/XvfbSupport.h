// Running a test program in a real window: Xvfb, a second copy of the test binary on the
// SDL back-end as the program, xdotool for input and ImageMagick for screenshots.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/kernel/Threads.h"
#include "platform/window/Window.h"

extern char** environ;

namespace plat::xvfb {

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp);
    out << text;
  }
  std::filesystem::rename(temp, path);
}

inline bool Tool(const char* path) { return ::access(path, X_OK) == 0; }

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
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
inline std::string RunTool(const std::vector<std::string>& args,
                           const std::vector<std::string>& env, int* status) {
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

inline bool WaitFor(const std::string& path, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A pixel of a screenshot, read back through ImageMagick as a binary PPM.
inline bool ScreenshotPixel(const std::string& png, int x, int y, uint32_t* rgb) {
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

// The test program's main window paints its client area in this blue (0x1E5AA0 on screen),
// with an optional line of text.
inline void PaintMainWindow(Hwnd hwnd, const char* text) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  Rect r;
  GetClientRect(hwnd, &r);
  Hbrush brush = CreateSolidBrush(Rgb(30, 90, 160));
  FillRect(dc, &r, brush);
  DeleteObject(HandleCast<Hgdiobj>(brush));
  if (text) {
    SetBkMode(dc, kTransparent);
    SetTextColor(dc, Rgb(255, 255, 255));
    TextOut(dc, 20, 300, text, static_cast<int>(std::string(text).size()));
  }
  EndPaint(hwnd, &ps);
}

inline bool ToolsPresent() {
  return Tool("/usr/bin/Xvfb") && Tool("/usr/bin/xdotool") && Tool("/usr/bin/import") &&
         Tool("/usr/bin/convert");
}

// Starts Xvfb on a display it picks itself; "DISPLAY=:n", or empty when it did not start.
inline std::string StartXvfb(Cleanup* cleanup) {
  int displayPipe[2];
  if (::pipe(displayPipe) != 0) return "";
  std::string fdText = std::to_string(displayPipe[1]);
  pid_t xvfb = Spawn(
      {"/usr/bin/Xvfb", "-displayfd", fdText, "-screen", "0", "800x600x24", "-nolisten", "tcp"},
      {});
  ::close(displayPipe[1]);
  if (xvfb <= 0) {
    ::close(displayPipe[0]);
    return "";
  }
  cleanup->pids.push_back(xvfb);
  std::string number;
  char c;
  while (::read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(displayPipe[0]);
  return number.empty() ? "" : "DISPLAY=:" + number;
}

// Runs this test binary again as the program, on the SDL back-end of the display, with
// the output folder in KESTRO_XVFB_CHILD.
inline pid_t SpawnProgram(Cleanup* cleanup, const std::string& display, const std::string& filter,
                          const std::string& out) {
  pid_t child = Spawn(
      {"/proc/self/exe", "--gtest_filter=" + filter},
      {display, "KESTRO_PLATFORM=sdl", "SDL_RENDER_DRIVER=software", "KESTRO_XVFB_CHILD=" + out});
  if (child > 0) cleanup->pids.push_back(child);
  return child;
}

// The X window with that title; empty when none shows within five seconds.
inline std::string FindWindow(const std::string& display, const char* title) {
  std::string windowId;
  for (int attempt = 0; attempt < 100 && windowId.empty(); ++attempt) {
    int status = 0;
    windowId = RunTool({"/usr/bin/xdotool", "search", "--name", title}, {display}, &status);
    while (!windowId.empty() && (windowId.back() == '\n' || windowId.back() == ' '))
      windowId.pop_back();
    if (windowId.find('\n') != std::string::npos)
      windowId = windowId.substr(0, windowId.find('\n'));
    if (windowId.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return windowId;
}

// Keeps a step twice: the whole X display, and the window alone for reading pixels; the
// path of the second.
inline std::string Shoot(const std::string& display, const std::string& windowId,
                         const std::string& out, const std::string& name) {
  int st = 0;
  RunTool({"/usr/bin/import", "-window", "root", out + "/" + name + "-display.png"}, {display},
          &st);
  RunTool({"/usr/bin/import", "-window", windowId, out + "/" + name + ".png"}, {display}, &st);
  return out + "/" + name + ".png";
}

// Waits for the child to end; true with its status when it did within four seconds.
inline bool WaitForEnd(Cleanup* cleanup, pid_t child, int* status) {
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(child, status, WNOHANG) == child) {
      for (pid_t& p : cleanup->pids)
        if (p == child) p = -1;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits up to ten seconds for the program to end; true when it ended with status 0.
inline bool WaitForExit(Cleanup* cleanup, size_t index, int* status) {
  pid_t pid = cleanup->pids[index];
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid, status, WNOHANG) == pid) {
      cleanup->pids[index] = -1;
      return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The program side's message loop: runs until the test writes "done" into the folder (0),
// WM_QUIT arrives (1) or the time is up (2).
enum class LoopEnd { Done, Quit, TimedOut };
inline LoopEnd RunUntilDone(const std::string& out, int seconds) {
  auto start = std::chrono::steady_clock::now();
  Msg msg;
  for (;;) {
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (msg.message == kWmQuit) return LoopEnd::Quit;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (Exists(out + "/done")) return LoopEnd::Done;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(seconds))
      return LoopEnd::TimedOut;
    Sleep(5);
  }
}

}  // namespace plat::xvfb
