// A video played inside a dialog, in the place of one of its controls (or in the lower-right
// corner of its client area when there is none). While the video window exists the program's
// sound system is shut down and the skinning library knows a video plays; closing it gives
// both back and shows the control again. With the notify-mode style the dialog hears of the
// clip's mode changes through its non-client button handler.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class VideoWindow {
 public:
  static constexpr uint32_t kDefaultStyle = 266;  // no play bar, no menu, notify mode
  static constexpr int kClipWidth = 320;
  static constexpr int kClipHeight = 240;

  // The video window in the dialog (style -1 for the default), or null.
  plat::Hwnd CreateOverControl(plat::Hwnd dialog, int placeholderId, int32_t style);
  bool Play(const char* file);
  void Stop();
  void Close();
  void Destroy();
  int IsOpen() const { return videoWindow != nullptr; }
  plat::Hwnd GetWindow() const { return videoWindow; }
  plat::Hpalette GetPalette() const { return palette; }

  // The palette for clips without one, made on first use and kept for the run.
  static plat::Hpalette DefaultPalette();

 private:
  plat::Hwnd videoWindow = nullptr;
  plat::Hpalette palette = nullptr;  // not owned
  plat::Hwnd placeholder = nullptr;
  static int closing;
};

extern VideoWindow gVideoWindow;

// How video windows are made: the platform's by default; tests put a fake in its place.
using VideoWindowFactory = plat::Hwnd (*)(plat::Hwnd parent, plat::Hinstance instance,
                                          uint32_t style, const char* file);
void SetVideoWindowFactory(VideoWindowFactory factory);  // null: the platform's
