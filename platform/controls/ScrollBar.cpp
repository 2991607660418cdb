// The scroll bars in a control's frame.
#include "platform/controls/ScrollBar.h"

#include <algorithm>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ListBox.h"

namespace plat::controls {

namespace {

// Lays out, draws and tracks a scroll bar in a window's frame, and turns presses on it into scroll
// messages to that same window. LayoutScroll computes the rectangles from a ScrollModel, and
// drawing, hit testing and dragging work from its result, so they agree on where the parts are.
// The scroll position is not stored here: callers pass in the model, and a request only asks for a
// change. A press starts in Press, continues through Move and Timer, and ends in Release or
// Cancel, with part_ naming the held part in between. GetScrollInfo and SetScrollInfo pass range
// queries on to the control as messages.
constexpr uint32_t kFirstDelay = 300;
constexpr uint32_t kRepeat = 50;
constexpr int kMinThumb = 8;

// Along the bar: y of a vertical one, x of a horizontal one.
int Along(const ScrollGeometry& g, Point p) { return g.horizontal ? p.x : p.y; }
int Start(const ScrollGeometry& g, const Rect& r) { return g.horizontal ? r.left : r.top; }
int Length(const ScrollGeometry& g, const Rect& r) { return g.horizontal ? r.Width() : r.Height(); }

// The part of the bar from `from` to `to` along it, across its whole breadth.
Rect Span(const ScrollGeometry& g, int from, int to) {
  return g.horizontal ? Rect{from, g.bar.top, to, g.bar.bottom}
                      : Rect{g.bar.left, from, g.bar.right, to};
}

}  // namespace

// The result can lie outside the range at either end: with pos 2 and page 10, a page up gives -8.
int RequestedTop(uint16_t code, int thumb, const ScrollModel& m) {
  switch (code) {
    case kSbLineUp:
      return m.pos - m.line;
    case kSbLineDown:
      return m.pos + m.line;
    case kSbPageUp:
      return m.pos - m.page;
    case kSbPageDown:
      return m.pos + m.page;
    case kSbThumbPosition:
    case kSbThumbTrack:
      return thumb;
    case kSbTop:
      return 0;
    // This is one page beyond the last useful top, lines - page, and relies on the caller's clamp
    // to land there.
    case kSbBottom:
      return m.lines;
    default:
      return m.pos;
  }
}

ScrollGeometry LayoutScroll(const Rect& bar, const ScrollModel& m, bool horizontal) {
  ScrollGeometry g;
  g.bar = bar;
  g.horizontal = horizontal;
  int length = Length(g, bar), breadth = horizontal ? bar.Height() : bar.Width();
  int start = Start(g, bar);
  // A bar too short for two square arrows gives each one half of its length, so they do not
  // overlap: breadth 16 and length 20 give arrows of 10 and an empty track.
  int arrow = std::min(breadth, length / 2);
  g.up = Span(g, start, start + arrow);
  g.down = Span(g, start + length - arrow, start + length);
  int trackStart = start + arrow, trackLength = length - 2 * arrow;
  g.track = Span(g, trackStart, trackStart + trackLength);
  // The thumb stays empty unless this holds, and the other functions test for that. The condition
  // also keeps both divisors below positive and the clamp's lower limit within its upper one.
  if (m.lines > m.page && m.page > 0 && trackLength >= kMinThumb) {
    int thumb = std::clamp(MulDiv(trackLength, m.page, m.lines), kMinThumb, trackLength);
    int span = m.lines - m.page;
    // The thumb travels over what the track has left beside it. With a track of 100, 40 lines and
    // a page of 10, the thumb is 25 long, and pos 10 of a span of 30 puts it 75 * 10 / 30 = 25
    // into the track. Clamping pos keeps the thumb inside the track even when the model is out of
    // range.
    int at = trackStart + MulDiv(trackLength - thumb, std::clamp(m.pos, 0, span), span);
    g.thumb = Span(g, at, at + thumb);
  }
  return g;
}

ScrollPart HitScroll(const ScrollGeometry& g, Point p) {
  if (!PtInRect(&g.bar, p)) return ScrollPart::None;
  if (PtInRect(&g.up, p)) return ScrollPart::Up;
  if (PtInRect(&g.down, p)) return ScrollPart::Down;
  // Without a thumb the track does not respond, but the arrows above still do.
  if (g.thumb.IsEmpty()) return ScrollPart::None;
  if (PtInRect(&g.thumb, p)) return ScrollPart::Thumb;
  // The arrows and the thumb are ruled out by now, so the point is on the track and its side of
  // the thumb decides the direction.
  return Along(g, p) < Start(g, g.thumb) ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// Reverses the thumb placement in LayoutScroll, and gives 0 when the thumb has no room to move or
// everything fits.
int ScrollPosFromThumb(const ScrollGeometry& g, int edge, const ScrollModel& m) {
  int room = Length(g, g.track) - Length(g, g.thumb);
  int span = m.lines - m.page;
  if (room <= 0 || span <= 0) return 0;
  int offset = std::clamp(edge - Start(g, g.track), 0, room);
  // Adding half of room rounds to the nearest position: with room 75 and span 30, offset 27 is
  // 10.8 and gives 11, where plain division would give 10.
  return (offset * span + room / 2) / room;
}

void DrawScroll(Hdc dc, const ScrollGeometry& g, ScrollPart pressed, bool enabled) {
  if (g.bar.IsEmpty()) return;
  FillSys(dc, g.track, kColorScrollBar);
  if (!g.thumb.IsEmpty()) {
    int trackEnd = Start(g, g.track) + Length(g, g.track);
    int thumbStart = Start(g, g.thumb), thumbEnd = thumbStart + Length(g, g.thumb);
    // The stretch of track being paged through is darkened while it is held. The thumb is painted
    // later, over the track.
    if (pressed == ScrollPart::PageUp)
      FillSys(dc, Span(g, Start(g, g.track), thumbStart), kColor3dDkShadow);
    if (pressed == ScrollPart::PageDown) FillSys(dc, Span(g, thumbEnd, trackEnd), kColor3dDkShadow);
  }
  DrawArrowButton(dc, g.up, g.horizontal ? Arrow::Left : Arrow::Up, pressed == ScrollPart::Up,
                  !enabled);
  DrawArrowButton(dc, g.down, g.horizontal ? Arrow::Right : Arrow::Down,
                  pressed == ScrollPart::Down, !enabled);
  // A disabled bar shows its track without a thumb, even if the layout has one.
  if (enabled && !g.thumb.IsEmpty()) {
    Rect thumb = g.thumb;
    FillSys(dc, thumb, kColor3dFace);
    DrawEdge(dc, &thumb, kEdgeRaised, kBfRect);
  }
}

bool FrameScrollBar::Shown(Hwnd hwnd, bool horizontal) {
  return GetWindowLong(hwnd, kGwlStyle) & (horizontal ? kWsHScroll : kWsVScroll);
}

Point FrameScrollBar::ScreenToWindow(Hwnd hwnd, Point screen) {
  Rect wr;
  GetWindowRect(hwnd, &wr);
  return Point{screen.x - wr.left, screen.y - wr.top};
}

Point FrameScrollBar::ClientToWindow(Hwnd hwnd, Point client) {
  ClientToScreen(hwnd, &client);
  return ScreenToWindow(hwnd, client);
}

// The bar's rectangle in window coordinates: beside the client area, or below it.
Rect FrameScrollBar::BarRect(Hwnd hwnd) const {
  // The client rectangle starts at 0,0, so its right and bottom are lengths, and the bar begins
  // where they end. A 200 by 100 client area at 2,2 in the window puts the vertical bar at x 202,
  // from y 2 to 102.
  Rect cr;
  GetClientRect(hwnd, &cr);
  Point origin = ClientToWindow(hwnd, Point{0, 0});
  if (horizontal_) {
    int top = origin.y + cr.bottom;
    return Rect{origin.x, top, origin.x + cr.right, top + GetSystemMetrics(kSmCyHScroll)};
  }
  int left = origin.x + cr.right;
  return Rect{left, origin.y, left + GetSystemMetrics(kSmCxVScroll), origin.y + cr.bottom};
}

// SendMessage runs the control's handler before it returns, so the position may already have
// changed when the caller goes on.
void FrameScrollBar::Request(Hwnd hwnd, uint16_t code, int pos) const {
  SendMessage(hwnd, horizontal_ ? kWmHScroll : kWmVScroll,
              MakeWParam(code, static_cast<uint32_t>(pos) & 0xFFFFu), 0);
}

void FrameScrollBar::Step(Hwnd hwnd, ScrollPart part) const {
  switch (part) {
    case ScrollPart::Up:
      Request(hwnd, kSbLineUp);
      break;
    case ScrollPart::Down:
      Request(hwnd, kSbLineDown);
      break;
    case ScrollPart::PageUp:
      Request(hwnd, kSbPageUp);
      break;
    case ScrollPart::PageDown:
      Request(hwnd, kSbPageDown);
      break;
    default:
      break;
  }
}

void FrameScrollBar::Paint(Hwnd hwnd, const ScrollModel& m) const {
  if (!Shown(hwnd, horizontal_)) return;
  // The bar lies outside the client area, so it needs the window's DC; a client DC would clip it
  // away.
  Hdc dc = GetWindowDC(hwnd);
  if (!dc) return;
  DrawScroll(dc, LayoutScroll(BarRect(hwnd), m, horizontal_), pressed_ ? part_ : ScrollPart::None,
             IsWindowEnabled(hwnd) && m.lines > m.page);
  ReleaseDC(hwnd, dc);
}

bool FrameScrollBar::Press(Hwnd hwnd, const ScrollModel& m, Point windowPoint, bool capture) {
  if (!Shown(hwnd, horizontal_) || m.lines <= m.page) return false;
  ScrollGeometry g = LayoutScroll(BarRect(hwnd), m, horizontal_);
  ScrollPart part = HitScroll(g, windowPoint);
  if (part == ScrollPart::None) return false;
  // The state is set before Step, because the message it sends is handled at once and may repaint
  // the bar.
  part_ = part;
  pressed_ = true;
  if (capture) SetCapture(hwnd);
  if (part == ScrollPart::Thumb) {
    // Remembering the offset keeps the thumb from jumping to the pointer. A thumb at 40 taken at
    // 46 gives 6, so a pointer at 60 later asks for an edge at 54.
    grab_ = Along(g, windowPoint) - Start(g, g.thumb);
  } else {
    // The first step happens at once; the timer then waits the longer first delay before
    // repeating.
    Step(hwnd, part);
    SetTimer(hwnd, TimerId(), kFirstDelay, nullptr);
  }
  return true;
}

// Expects a press in progress, which Tracking() tells.
void FrameScrollBar::Move(Hwnd hwnd, const ScrollModel& m, Point windowPoint) {
  ScrollGeometry g = LayoutScroll(BarRect(hwnd), m, horizontal_);
  if (part_ == ScrollPart::Thumb) {
    Request(hwnd, kSbThumbTrack, ScrollPosFromThumb(g, Along(g, windowPoint) - grab_, m));
    return;
  }
  // Sliding off the part clears pressed_, which lifts the drawing and pauses the repeat, but part_
  // stays, so sliding back resumes the press.
  bool over = HitScroll(g, windowPoint) == part_;
  if (over != pressed_) {
    pressed_ = over;
    Paint(hwnd, m);
  }
}

void FrameScrollBar::Release(Hwnd hwnd, const ScrollModel& m, bool releaseCapture) {
  // The drag's earlier requests have already moved the control, so the final one reports the
  // model's position and not the pointer's.
  if (part_ == ScrollPart::Thumb) Request(hwnd, kSbThumbPosition, m.pos);
  part_ = ScrollPart::None;
  pressed_ = false;
  KillTimer(hwnd, TimerId());
  Request(hwnd, kSbEndScroll);
  // The state is cleared before this, so if losing the capture leads to Cancel, that call finds
  // nothing held and returns.
  if (releaseCapture && GetCapture() == hwnd) ReleaseCapture();
  Paint(hwnd, m);
}

bool FrameScrollBar::Timer(Hwnd hwnd, uintptr_t id) {
  if (id != TimerId()) return false;
  // Setting the same timer again replaces its interval, which turns the first delay into the
  // shorter repeat.
  SetTimer(hwnd, TimerId(), kRepeat, nullptr);
  if (pressed_ && part_ != ScrollPart::Thumb) Step(hwnd, part_);
  return true;
}

// Unlike Release, this sends no end-of-scroll request, and calling it without a press does
// nothing.
void FrameScrollBar::Cancel(Hwnd hwnd, const ScrollModel& m) {
  if (part_ == ScrollPart::None) return;
  part_ = ScrollPart::None;
  pressed_ = false;
  KillTimer(hwnd, TimerId());
  Paint(hwnd, m);
}

bool FrameScrollBar::Fit(Hwnd hwnd, const ScrollModel& m) {
  return FitBoth(hwnd, m.lines > m.page, Shown(hwnd, true));
}

bool FrameScrollBar::FitBoth(Hwnd hwnd, bool vertical, bool horizontal) {
  uint32_t style = static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle));
  uint32_t want = (style & ~(kWsVScroll | kWsHScroll)) | (vertical ? kWsVScroll : 0) |
                  (horizontal ? kWsHScroll : 0);
  // Stopping here when nothing differs spares a frame change, and so keeps a control that fits its
  // bars while being resized from setting itself off again.
  if (want == style) return false;
  SetWindowLong(hwnd, kGwlStyle, static_cast<int32_t>(want));
  // The style bits alone do not move the client area; the frame-changed flag makes the window
  // compute it again with or without the bars.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate | kSwpFrameChanged);
  InvalidateRect(hwnd, nullptr, true);
  return true;
}

}  // namespace plat::controls

namespace plat {

bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info) {
  if (!info || !IsWindow(hwnd) || (bar != kSbHorz && bar != kSbVert)) return false;
  return SendMessage(hwnd, kSbmGetScrollInfo, static_cast<WParam>(bar),
                     reinterpret_cast<LParam>(info)) != 0;
}

int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo* info, bool redraw) {
  if (!info || !IsWindow(hwnd) || (bar != kSbHorz && bar != kSbVert)) return 0;
  // The message carries a plain pointer, so the control gets a copy and the caller's const
  // structure stays untouched.
  ScrollInfo copy = *info;
  // wParam names the bar here and has no place for the redraw flag, so the redraw is done
  // separately below.
  LResult pos = SendMessage(hwnd, kSbmSetScrollInfo, static_cast<WParam>(bar),
                            reinterpret_cast<LParam>(&copy));
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, kRdwFrame | kRdwInvalidate);
  return static_cast<int>(pos);
}

}  // namespace plat
