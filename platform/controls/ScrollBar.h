// The vertical scroll bar a control draws in its own frame (WS_VSCROLL): arrows, a track and
// a thumb over a range of lines. A press steps, pages (repeating while held) or drags the
// thumb; every request reaches the control as WM_VSCROLL to itself, as a scroll bar's
// requests do, so the control scrolls in one place whatever asked.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat::controls {

// Top line `pos` of `lines`, `page` of them visible.
struct ScrollModel {
  int pos = 0;
  int lines = 0;
  int page = 1;
};

struct VScrollGeometry {
  Rect bar;  // the whole bar
  Rect up;
  Rect down;
  Rect track;
  Rect thumb;  // empty when nothing scrolls
};
enum class ScrollPart { None, Up, Down, PageUp, PageDown, Thumb };

// The top line a WM_VSCROLL request asks for (SB_ code, thumb position), not yet clamped;
// SB_ENDSCROLL and unknown codes keep the top line.
int RequestedTop(uint16_t code, int thumb, const ScrollModel& m);

VScrollGeometry LayoutVScroll(const Rect& bar, const ScrollModel& m);
ScrollPart HitVScroll(const VScrollGeometry& g, Point p);
// The top line for a thumb whose top edge is at y.
int VScrollPosFromThumb(const VScrollGeometry& g, int thumbTop, const ScrollModel& m);
void DrawVScroll(Hdc dc, const VScrollGeometry& g, ScrollPart pressed, bool enabled);

class FrameScrollBar {
 public:
  static constexpr uintptr_t kTimerId = 0x5342;

  static bool Shown(Hwnd hwnd);
  // A client point in the window's own coordinates (the frame's origin).
  static Point ClientToWindow(Hwnd hwnd, Point client);
  static Point ScreenToWindow(Hwnd hwnd, Point screen);

  void Paint(Hwnd hwnd, const ScrollModel& m) const;
  // A press at a point of the window; false when it is not on the bar (or nothing scrolls).
  bool Press(Hwnd hwnd, const ScrollModel& m, Point windowPoint, bool capture);
  bool Tracking() const { return part_ != ScrollPart::None; }
  void Move(Hwnd hwnd, const ScrollModel& m, Point windowPoint);
  void Release(Hwnd hwnd, const ScrollModel& m, bool releaseCapture);
  // The repeat timer; false when the timer is not the bar's.
  bool Timer(Hwnd hwnd, uintptr_t id);
  // The press ended elsewhere (the capture went).
  void Cancel(Hwnd hwnd, const ScrollModel& m);
  // Shows the bar when the lines do not fit and hides it when they do; false when nothing
  // changed.
  static bool Fit(Hwnd hwnd, const ScrollModel& m);

 private:
  ScrollPart part_ = ScrollPart::None;
  bool pressed_ = false;  // the pointer is over the pressed part
  int grab_ = 0;          // where the thumb was taken, from its top
};

}  // namespace plat::controls
