// The scroll bars a control draws in its own frame (WS_VSCROLL on the right, WS_HSCROLL along
// the bottom): arrows, a track and a thumb over a range. A press steps, pages (repeating while
// held) or drags the thumb; every request reaches the control as WM_VSCROLL or WM_HSCROLL to
// itself, as a scroll bar's requests do, so the control scrolls in one place whatever asked.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat::controls {

// Position `pos` (the top line, or the left pixel) of `lines`, `page` of them visible; an
// arrow moves by `line`.
struct ScrollModel {
  int pos = 0;
  int lines = 0;
  int page = 1;
  int line = 1;
};

// `up` and `down` are the arrows at the start and the end of the bar: left and right on a
// horizontal one.
struct ScrollGeometry {
  Rect bar;  // the whole bar
  Rect up;
  Rect down;
  Rect track;
  Rect thumb;  // empty when nothing scrolls
  bool horizontal = false;
};
enum class ScrollPart { None, Up, Down, PageUp, PageDown, Thumb };

// The position a WM_VSCROLL or WM_HSCROLL request asks for (SB_ code, thumb position), not yet
// clamped; SB_ENDSCROLL and unknown codes keep the position.
int RequestedTop(uint16_t code, int thumb, const ScrollModel& m);

ScrollGeometry LayoutScroll(const Rect& bar, const ScrollModel& m, bool horizontal);
ScrollPart HitScroll(const ScrollGeometry& g, Point p);
// The position for a thumb whose leading edge (top, or left) is at `edge`.
int ScrollPosFromThumb(const ScrollGeometry& g, int edge, const ScrollModel& m);
void DrawScroll(Hdc dc, const ScrollGeometry& g, ScrollPart pressed, bool enabled);

class FrameScrollBar {
 public:
  static constexpr uintptr_t kTimerId = 0x5342;
  static constexpr uintptr_t kHorizontalTimerId = 0x5343;

  explicit FrameScrollBar(bool horizontal = false) : horizontal_(horizontal) {}

  static bool Shown(Hwnd hwnd, bool horizontal = false);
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
  // Shows the vertical bar when the lines do not fit and hides it when they do; false when
  // nothing changed.
  static bool Fit(Hwnd hwnd, const ScrollModel& m);
  // Shows or hides both bars at once (one frame change for the two); false when neither
  // changed.
  static bool FitBoth(Hwnd hwnd, bool vertical, bool horizontal);

 private:
  uintptr_t TimerId() const { return horizontal_ ? kHorizontalTimerId : kTimerId; }
  Rect BarRect(Hwnd hwnd) const;
  void Request(Hwnd hwnd, uint16_t code, int pos = 0) const;
  void Step(Hwnd hwnd, ScrollPart part) const;

  bool horizontal_;
  ScrollPart part_ = ScrollPart::None;
  bool pressed_ = false;  // the pointer is over the pressed part
  int grab_ = 0;          // where the thumb was taken, from its leading edge
};

}  // namespace plat::controls
