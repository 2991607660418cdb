// Shows eight bars of known palette colours, first in the main window (the windowed display),
// then through the exclusive full-screen display, then in the window again. After each stage
// it prints the stage's name and waits for a line on its input, so that whoever drives it
// can take a screenshot of the display in between.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

// The bars' colours: none equals a static colour, so the identity palette keeps them.
constexpr u8 kBars[8][3] = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200}, {200, 200, 30},
                            {30, 200, 200}, {200, 30, 200}, {120, 60, 20}, {20, 90, 160}};
constexpr u32 kFirstIndex = 10;

plat::LResult MainProc(plat::Hwnd hwnd, u32 message, plat::WParam wParam, plat::LParam lParam) {
  if (message == plat::kWmEraseBkgnd) return 1;
  return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

void DrawBars(GFXSurface* surface) {
  surface->AddLock();
  for (i32 i = 0; i < 8; ++i) {
    const RectI bar(i * 80, 0, i * 80 + 79, 479);
    FillRectOnSurface(surface, &bar, kFirstIndex + static_cast<u32>(i));
  }
  surface->ReleaseLock();
}

void Pump() {
  plat::Msg msg;
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove)) {
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
}

// About a second of frames: drawn, shown, and the window system given its turn.
void RunFrames() {
  for (int frame = 0; frame < 60; ++frame) {
    Pump();
    GFXSurface* surface = GetDisplaySurface(0);
    if (!surface) return;
    DrawBars(surface);
    if (gDisplay.GetMode() == kDisplayDirectDraw) {
      gDisplay.GetDDPage(0)->Present();
    } else {
      surface->Present();
      plat::PresentDesktop();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
}

bool Stage(const char* name) {
  std::printf("%s\n", name);
  std::fflush(stdout);
  std::string line;
  return static_cast<bool>(std::getline(std::cin, line));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf(
        "usage: kestro_displaycheck\n"
        "Shows eight colour bars in a window, then through the exclusive full-screen display,\n"
        "then in the window again. After each stage it prints the stage's name (WINDOWED,\n"
        "FULLSCREEN, RESTORED) and waits for a line on its input, so that a screenshot can be\n"
        "taken in between. Exit code 0 when every stage was shown, 4 (after NOFULLSCREEN)\n"
        "when the full-screen display would not start, 2 or 3 when the window would not.\n");
    return 0;
  }
  if (!plat::InitPlatform(argc, argv)) return 2;
  plat::WndClass wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = "Kestro";
  plat::RegisterClass(&wc);
  plat::Rect frame{0, 0, 640, 480};
  plat::AdjustWindowRect(&frame, plat::kWsOverlappedWindow, false);
  plat::Hwnd window = plat::CreateWindowEx(
      0, "Kestro", "Kestro display check", plat::kWsOverlappedWindow, 0, 0,
      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 2;
  plat::SetMainWindow(window);
  plat::ShowWindow(window, plat::kSwShow);
  plat::UpdateWindow(window);

  InstallSoftwareDrawTables();
  SetDisplayWindow(window, nullptr, 2, false);
  SetDisplayMode(640, 480, 8);
  if (!SwitchDisplay(kDisplayWindowed, 0) || gDisplay.GetMode() != kDisplayWindowed) return 3;
  GFXPalette palette;
  for (auto& e : palette.entries) e = GFXPaletteEntry{0, 0, 0, 0};
  for (u32 i = 0; i < 8; ++i)
    palette.entries[kFirstIndex + i] = GFXPaletteEntry{kBars[i][0], kBars[i][1], kBars[i][2], 0};
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);

  int result = 0;
  RunFrames();
  if (Stage("WINDOWED")) {
    if (SwitchDisplay(kDisplayDirectDraw, 0) && gDisplay.GetMode() == kDisplayDirectDraw) {
      RunFrames();
      if (Stage("FULLSCREEN")) {
        SwitchDisplay(kDisplayWindowed, 0);
        RunFrames();
        Stage("RESTORED");
      }
    } else {
      std::printf("NOFULLSCREEN\n");
      result = 4;
    }
  }
  SwitchDisplay(kDisplayNone, 0);
  plat::DestroyWindow(window);
  plat::ShutdownWindowSystem();
  plat::ShutdownPlatform();
  return result;
}
