// The scroll bar in a control's frame.
#include "platform/controls/ScrollBar.h"

#include <algorithm>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ListBox.h"

namespace plat::controls {

namespace {

constexpr uint32_t kFirstDelay = 300;
constexpr uint32_t kRepeat = 50;
constexpr int kMinThumb = 8;

// The bar's rectangle in window coordinates.
Rect BarRect(Hwnd hwnd) {
  Rect cr;
  GetClientRect(hwnd, &cr);
  Point origin = FrameScrollBar::ClientToWindow(hwnd, Point{0, 0});
  int left = origin.x + cr.right;
  return Rect{left, origin.y, left + GetSystemMetrics(kSmCxVScroll), origin.y + cr.bottom};
}

void Request(Hwnd hwnd, uint16_t code, int pos = 0) {
  SendMessage(hwnd, kWmVScroll, MakeWParam(code, static_cast<uint32_t>(pos) & 0xFFFFu), 0);
}

void Step(Hwnd hwnd, ScrollPart part) {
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

}  // namespace

int RequestedTop(uint16_t code, int thumb, const ScrollModel& m) {
  switch (code) {
    case kSbLineUp:
      return m.pos - 1;
    case kSbLineDown:
      return m.pos + 1;
    case kSbPageUp:
      return m.pos - m.page;
    case kSbPageDown:
      return m.pos + m.page;
    case kSbThumbPosition:
    case kSbThumbTrack:
      return thumb;
    case kSbTop:
      return 0;
    case kSbBottom:
      return m.lines;
    default:
      return m.pos;
  }
}

VScrollGeometry LayoutVScroll(const Rect& bar, const ScrollModel& m) {
  VScrollGeometry g;
  g.bar = bar;
  int arrow = std::min(bar.Width(), bar.Height() / 2);
  g.up = Rect{bar.left, bar.top, bar.right, bar.top + arrow};
  g.down = Rect{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  g.track = Rect{bar.left, g.up.bottom, bar.right, g.down.top};
  int trackLength = g.track.Height();
  if (m.lines > m.page && m.page > 0 && trackLength >= kMinThumb) {
    int thumb = std::clamp(MulDiv(trackLength, m.page, m.lines), kMinThumb, trackLength);
    int span = m.lines - m.page;
    int y = g.track.top + MulDiv(trackLength - thumb, std::clamp(m.pos, 0, span), span);
    g.thumb = Rect{bar.left, y, bar.right, y + thumb};
  }
  return g;
}

ScrollPart HitVScroll(const VScrollGeometry& g, Point p) {
  if (!PtInRect(&g.bar, p)) return ScrollPart::None;
  if (PtInRect(&g.up, p)) return ScrollPart::Up;
  if (PtInRect(&g.down, p)) return ScrollPart::Down;
  if (g.thumb.IsEmpty()) return ScrollPart::None;
  if (PtInRect(&g.thumb, p)) return ScrollPart::Thumb;
  return p.y < g.thumb.top ? ScrollPart::PageUp : ScrollPart::PageDown;
}

int VScrollPosFromThumb(const VScrollGeometry& g, int thumbTop, const ScrollModel& m) {
  int room = g.track.Height() - g.thumb.Height();
  int span = m.lines - m.page;
  if (room <= 0 || span <= 0) return 0;
  int offset = std::clamp(thumbTop - g.track.top, 0, room);
  return (offset * span + room / 2) / room;
}

void DrawVScroll(Hdc dc, const VScrollGeometry& g, ScrollPart pressed, bool enabled) {
  if (g.bar.IsEmpty()) return;
  FillSys(dc, g.track, kColorScrollBar);
  if (pressed == ScrollPart::PageUp && !g.thumb.IsEmpty())
    FillSys(dc, Rect{g.track.left, g.track.top, g.track.right, g.thumb.top}, kColor3dDkShadow);
  if (pressed == ScrollPart::PageDown && !g.thumb.IsEmpty())
    FillSys(dc, Rect{g.track.left, g.thumb.bottom, g.track.right, g.track.bottom},
            kColor3dDkShadow);
  DrawArrowButton(dc, g.up, Arrow::Up, pressed == ScrollPart::Up, !enabled);
  DrawArrowButton(dc, g.down, Arrow::Down, pressed == ScrollPart::Down, !enabled);
  if (enabled && !g.thumb.IsEmpty()) {
    Rect thumb = g.thumb;
    FillSys(dc, thumb, kColor3dFace);
    DrawEdge(dc, &thumb, kEdgeRaised, kBfRect);
  }
}

bool FrameScrollBar::Shown(Hwnd hwnd) { return GetWindowLong(hwnd, kGwlStyle) & kWsVScroll; }

Point FrameScrollBar::ScreenToWindow(Hwnd hwnd, Point screen) {
  Rect wr;
  GetWindowRect(hwnd, &wr);
  return Point{screen.x - wr.left, screen.y - wr.top};
}

Point FrameScrollBar::ClientToWindow(Hwnd hwnd, Point client) {
  ClientToScreen(hwnd, &client);
  return ScreenToWindow(hwnd, client);
}

void FrameScrollBar::Paint(Hwnd hwnd, const ScrollModel& m) const {
  if (!Shown(hwnd)) return;
  Hdc dc = GetWindowDC(hwnd);
  if (!dc) return;
  DrawVScroll(dc, LayoutVScroll(BarRect(hwnd), m), pressed_ ? part_ : ScrollPart::None,
              IsWindowEnabled(hwnd) && m.lines > m.page);
  ReleaseDC(hwnd, dc);
}

bool FrameScrollBar::Press(Hwnd hwnd, const ScrollModel& m, Point windowPoint, bool capture) {
  if (!Shown(hwnd) || m.lines <= m.page) return false;
  VScrollGeometry g = LayoutVScroll(BarRect(hwnd), m);
  ScrollPart part = HitVScroll(g, windowPoint);
  if (part == ScrollPart::None) return false;
  part_ = part;
  pressed_ = true;
  if (capture) SetCapture(hwnd);
  if (part == ScrollPart::Thumb) {
    grab_ = windowPoint.y - g.thumb.top;
  } else {
    Step(hwnd, part);
    SetTimer(hwnd, kTimerId, kFirstDelay, nullptr);
  }
  return true;
}

void FrameScrollBar::Move(Hwnd hwnd, const ScrollModel& m, Point windowPoint) {
  VScrollGeometry g = LayoutVScroll(BarRect(hwnd), m);
  if (part_ == ScrollPart::Thumb) {
    Request(hwnd, kSbThumbTrack, VScrollPosFromThumb(g, windowPoint.y - grab_, m));
    return;
  }
  bool over = HitVScroll(g, windowPoint) == part_;
  if (over != pressed_) {
    pressed_ = over;
    Paint(hwnd, m);
  }
}

void FrameScrollBar::Release(Hwnd hwnd, const ScrollModel& m, bool releaseCapture) {
  if (part_ == ScrollPart::Thumb) Request(hwnd, kSbThumbPosition, m.pos);
  part_ = ScrollPart::None;
  pressed_ = false;
  KillTimer(hwnd, kTimerId);
  Request(hwnd, kSbEndScroll);
  if (releaseCapture && GetCapture() == hwnd) ReleaseCapture();
  Paint(hwnd, m);
}

bool FrameScrollBar::Timer(Hwnd hwnd, uintptr_t id) {
  if (id != kTimerId) return false;
  SetTimer(hwnd, kTimerId, kRepeat, nullptr);
  if (pressed_ && part_ != ScrollPart::Thumb) Step(hwnd, part_);
  return true;
}

void FrameScrollBar::Cancel(Hwnd hwnd, const ScrollModel& m) {
  if (part_ == ScrollPart::None) return;
  part_ = ScrollPart::None;
  pressed_ = false;
  KillTimer(hwnd, kTimerId);
  Paint(hwnd, m);
}

bool FrameScrollBar::Fit(Hwnd hwnd, const ScrollModel& m) {
  bool need = m.lines > m.page;
  if (need == Shown(hwnd)) return false;
  uint32_t style = static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle));
  SetWindowLong(hwnd, kGwlStyle,
                static_cast<int32_t>(need ? style | kWsVScroll : style & ~kWsVScroll));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate | kSwpFrameChanged);
  InvalidateRect(hwnd, nullptr, true);
  return true;
}

}  // namespace plat::controls
