// The trackbar: a range with a position, a page and a line size, ticks, and a thumb that
// the mouse drags or pages, and the keys step. The thumb's place follows the same rule a
// skin uses for its own thumb image: x = (pos - min) * (client span - thumb span) /
// (max - min), so skinned and plain trackbars agree on where a value lies.
#include "platform/controls/Trackbar.h"

#include <algorithm>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

constexpr uintptr_t kPageTimer = 0x5442;
// Milliseconds a press is held before paging repeats; the first timer tick then re-arms the same
// timer with the shorter kPageRepeat.
constexpr uint32_t kPageFirstDelay = 400;
constexpr uint32_t kPageRepeat = 100;
constexpr int kThumbBreadth = 11;  // along the channel
constexpr int kThumbLength = 21;   // across it
constexpr int kChannelWidth = 4;

// One control's values. SetPosition and SetRange keep pos between min and max while the range is
// in order. dragging and paging are the two things a held press can be doing; the release and the
// loss of capture clear both.
struct TrackbarState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int page = -1;  // -1: a fifth of the range
  int line = 1;
  int ticFreq = 1;
  // The ticks a caller added, in order of arrival. The two ends are not stored here, since Paint
  // draws them by itself.
  std::vector<int> tics;
  bool dragging = false;
  // The distance from the thumb's near edge to the press that grabbed it. Moves subtract it, so
  // the thumb does not jump to put its edge under the pointer.
  int grab = 0;
  int paging = 0;  // -1 or 1 while a press pages towards the pointer
  bool focused = false;
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
bool Vertical(Hwnd hwnd) { return Style(hwnd) & kTbsVert; }

// The default follows the range: 0 to 100 pages by 20, and 0 to 3 gives 0, raised to 1 so that
// paging still moves. A page of 0 set by the caller is kept as it is.
int PageSize(const TrackbarState* s) {
  if (s->page >= 0) return s->page;
  return std::max(1, (s->max - s->min) / 5);
}

// Along the channel and across it, in client pixels.
int Span(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return Vertical(hwnd) ? r.Height() : r.Width();
}
int Breadth(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return Vertical(hwnd) ? r.Width() : r.Height();
}

// With a span of 211 the thumb has 200 pixels of room, so position 25 of 0 to 100 starts at 50.
// The product is taken in 64 bits because a wide range times the room can pass 32. An empty or
// reversed range puts the thumb at 0 and avoids the division.
Rect ThumbRect(Hwnd hwnd, const TrackbarState* s) {
  int span = Span(hwnd);
  // Truncated as the skin's thumb is, so both agree to the pixel.
  int along = s->max > s->min ? static_cast<int>(static_cast<int64_t>(s->pos - s->min) *
                                                 (span - kThumbBreadth) / (s->max - s->min))
                              : 0;
  // Leaves two pixels on each side where there is room: a breadth of 20 gives a length of 16, and
  // a breadth of 40 stops at 21.
  int length = std::min(kThumbLength, std::max(4, Breadth(hwnd) - 4));
  int across = (Breadth(hwnd) - length) / 2;
  if (Vertical(hwnd)) return Rect{across, along, across + length, along + kThumbBreadth};
  return Rect{along, across, along + kThumbBreadth, across + length};
}

// The channel is inset by half a thumb at each end, so the thumb's middle lies over the channel's
// ends at the extremes. A span of 211 gives 5 to 206.
Rect ChannelRect(Hwnd hwnd) {
  int span = Span(hwnd);
  int mid = Breadth(hwnd) / 2;
  int a = kThumbBreadth / 2, b = span - kThumbBreadth / 2;
  if (Vertical(hwnd)) return Rect{mid - kChannelWidth / 2, a, mid + kChannelWidth / 2, b};
  return Rect{a, mid - kChannelWidth / 2, b, mid + kChannelWidth / 2};
}

// Only the two thumb codes carry a position, cut to 16 bits, so -1 arrives as 65535. For the other
// codes the high word is 0 and the parent has to ask with kTbmGetPos. Callers change the state
// first, because the parent's handler runs before SendMessage returns.
void Report(Hwnd hwnd, const TrackbarState* s, uint16_t code) {
  Hwnd parent = GetParent(hwnd);
  if (!parent) return;
  uint32_t pos = (code == kTbThumbTrack || code == kTbThumbPosition)
                     ? static_cast<uint32_t>(s->pos) & 0xFFFFu
                     : 0;
  SendMessage(parent, Vertical(hwnd) ? kWmVScroll : kWmHScroll, MakeWParam(code, pos),
              reinterpret_cast<LParam>(hwnd));
}

// Moves the thumb; true when the position changed.
bool SetPosition(Hwnd hwnd, TrackbarState* s, int pos, bool redraw) {
  // std::clamp needs its bounds in order, so a reversed range is treated as the single value min.
  pos = std::clamp(pos, s->min, std::max(s->min, s->max));
  if (pos == s->pos) return false;
  s->pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, true);
  return true;
}

void SetRange(Hwnd hwnd, TrackbarState* s, int min, int max, bool redraw) {
  s->min = min;
  s->max = max;
  // A caller moving both ends one at a time may pass through a reversed range. Going from 0..100
  // to 200..300 by way of 200..100 leaves pos alone at first, and the second call brings it up to
  // 200.
  if (s->max >= s->min) s->pos = std::clamp(s->pos, s->min, s->max);
  if (redraw) InvalidateRect(hwnd, nullptr, true);
}

// The sums may leave the range, since SetPosition clamps them: 95 plus a page of 20 ends at 100.
// The request is reported even when the position could not move.
void Step(Hwnd hwnd, TrackbarState* s, uint16_t code) {
  int pos = s->pos;
  switch (code) {
    case kTbLineUp:
      pos -= s->line;
      break;
    case kTbLineDown:
      pos += s->line;
      break;
    case kTbPageUp:
      pos -= PageSize(s);
      break;
    case kTbPageDown:
      pos += PageSize(s);
      break;
    case kTbTop:
      pos = s->min;
      break;
    case kTbBottom:
      pos = s->max;
      break;
    default:
      break;
  }
  SetPosition(hwnd, s, pos, true);
  Report(hwnd, s, code);
}

// The request a key makes, or -1.
int KeyCode(WParam key) {
  switch (key) {
    case kVkLeft:
    case kVkUp:
      return kTbLineUp;
    case kVkRight:
    case kVkDown:
      return kTbLineDown;
    case kVkPrior:
      return kTbPageUp;
    case kVkNext:
      return kTbPageDown;
    case kVkHome:
      return kTbTop;
    case kVkEnd:
      return kTbBottom;
    default:
      return -1;
  }
}

int Along(Hwnd hwnd, LParam lp) { return Vertical(hwnd) ? GetYLParam(lp) : GetXLParam(lp); }

// Which way a press at this point pages: toward the far end (1), the near end (-1), or 0 on
// the thumb.
int PageDirection(Hwnd hwnd, const TrackbarState* s, int along) {
  // The thumb's far edge is exclusive: for a thumb from 50 to 61, 49 pages back, 60 is on the
  // thumb and 61 pages forward.
  Rect thumb = ThumbRect(hwnd, s);
  int a = Vertical(hwnd) ? thumb.top : thumb.left;
  int b = Vertical(hwnd) ? thumb.bottom : thumb.right;
  if (along < a) return -1;
  if (along >= b) return 1;
  return 0;
}

void Paint(Hwnd hwnd, TrackbarState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  uint32_t style = Style(hwnd);
  Rect client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, ControlColors(hwnd, dc, kWmCtlColorStatic, kColor3dFace));
  Rect channel = ChannelRect(hwnd);
  FillSys(dc, channel, kColorWindow);
  DrawEdge(dc, &channel, kEdgeSunken, kBfRect);
  bool vertical = style & kTbsVert;
  // The range test also keeps the divisor in tick above zero.
  if (!(style & kTbsNoTicks) && s->max > s->min) {
    Hbrush ink = GetSysColorBrush(IsWindowEnabled(hwnd) ? kColorBtnText : kColorGrayText);
    int span = Span(hwnd) - kThumbBreadth;
    Rect thumb = ThumbRect(hwnd, s);
    int base = (vertical ? thumb.right : thumb.bottom) + 2;
    auto tick = [&](int value, int length) {
      // Half a thumb is added so that a tick marks the thumb's middle. With 200 pixels of room,
      // value 25 of 0 to 100 is drawn at 55, the middle pixel of a thumb covering 50 to 61.
      int at = kThumbBreadth / 2 + MulDiv(value - s->min, span, s->max - s->min);
      Rect t =
          vertical ? Rect{base, at, base + length, at + 1} : Rect{at, base, at + 1, base + length};
      FillRect(dc, &t, ink);
    };
    tick(s->min, 4);
    tick(s->max, 4);
    if (style & kTbsAutoTicks) {
      int freq = std::max(1, s->ticFreq);
      // Starts after min and stops before max, whose longer ticks are already drawn. A frequency
      // of 30 over 0 to 100 gives 30, 60 and 90.
      for (int v = s->min + freq; v < s->max; v += freq) tick(v, 3);
    }
    for (int v : s->tics) tick(v, 3);
  }
  if (!(style & kTbsNoThumb)) {
    Rect thumb = ThumbRect(hwnd, s);
    // A disabled thumb is shown in the lighter face colour.
    FillSys(dc, thumb, IsWindowEnabled(hwnd) ? kColor3dFace : kColor3dLight);
    DrawEdge(dc, &thumb, kEdgeRaised, kBfRect);
  }
  if (s->focused) {
    Rect focus = client;
    DrawFocusRect(dc, &focus);
  }
  EndPaint(hwnd, &ps);
}

// A press turns into either a drag or paging, and both hold the mouse capture until kWmLButtonUp
// or kWmCaptureChanged ends them. The setters go through SetPosition and SetRange, which send the
// parent nothing; reports come only from the user's input.
LResult TrackbarProcBody(Hwnd hwnd, TrackbarState* s, uint32_t message, WParam wParam,
                         LParam lParam) {
  // This reading of wParam holds only for the messages that pass a redraw flag there; other cases
  // use wParam directly.
  bool redraw = wParam != 0;
  switch (message) {
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    // Claims the erase as done, because Paint fills the whole client area and a separate erase
    // would only flicker.
    case kWmEraseBkgnd:
      return 1;
    case kWmGetDlgCode:
      // Without this a dialog would take the arrow keys to move between its controls.
      return kDlgcWantArrows;
    case kWmEnable:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmSetFocus:
    case kWmKillFocus:
      s->focused = message == kWmSetFocus;
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmKeyDown:
    case kWmKeyUp: {
      int code = KeyCode(wParam);
      if (code < 0) return DefWindowProc(hwnd, message, wParam, lParam);
      // A key steps as it goes down (and repeats); its release ends the move.
      if (message == kWmKeyDown)
        Step(hwnd, s, static_cast<uint16_t>(code));
      else
        Report(hwnd, s, kTbEndTrack);
      return 0;
    }
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other handlers before it returns, and one of them may destroy the control,
      // so the window is tested before the state is read.
      if (!IsWindow(hwnd) || s->dragging) return 0;
      int along = Along(hwnd, lParam);
      int direction = PageDirection(hwnd, s, along);
      // With the capture, moves and the release arrive here even when the pointer has left the
      // control.
      SetCapture(hwnd);
      if (direction == 0 && !(Style(hwnd) & kTbsNoThumb)) {
        Rect thumb = ThumbRect(hwnd, s);
        s->dragging = true;
        s->grab = along - (Vertical(hwnd) ? thumb.top : thumb.left);
      } else {
        // Direction 0 comes here only when the thumb is hidden. The half of the control that was
        // pressed then decides: with a span of 211, 104 pages back and 105 forward.
        s->paging = direction ? direction : (along < Span(hwnd) / 2 ? -1 : 1);
        Step(hwnd, s, s->paging > 0 ? kTbPageDown : kTbPageUp);
        SetTimer(hwnd, kPageTimer, kPageFirstDelay, nullptr);
      }
      return 0;
    }
    case kWmMouseMove:
      if (s->dragging) {
        // Turns ThumbRect's rule round, to the nearest value: with 200 pixels of room over 0 to
        // 100, an offset of 50 gives 25 and 51 gives 26.
        int room = Span(hwnd) - kThumbBreadth;
        int at = Along(hwnd, lParam) - s->grab;
        int pos = room > 0
                      ? s->min + (std::clamp(at, 0, room) * (s->max - s->min) + room / 2) / room
                      : s->min;
        // Pointer moves that stay within one value send the parent nothing.
        if (SetPosition(hwnd, s, pos, true)) Report(hwnd, s, kTbThumbTrack);
      }
      return 0;
    case kWmTimer:
      if (wParam == kPageTimer) {
        SetTimer(hwnd, kPageTimer, kPageRepeat, nullptr);
        // A timer message carries no pointer position, so the pointer is read afresh.
        Point p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        int along = Vertical(hwnd) ? p.y : p.x;
        // Paging pauses once the thumb reaches the pointer or the pointer crosses to its other
        // side. The timer keeps running, so paging resumes if the pointer moves further on.
        if (s->paging && PageDirection(hwnd, s, along) == s->paging)
          Step(hwnd, s, s->paging > 0 ? kTbPageDown : kTbPageUp);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmLButtonUp:
      if (GetCapture() != hwnd) return 0;
      if (s->dragging) {
        // Takes the release point as a last move. It has to run before dragging is cleared, as the
        // move does nothing without it.
        TrackbarProcBody(hwnd, s, kWmMouseMove, wParam, lParam);
        s->dragging = false;
        Report(hwnd, s, kTbThumbPosition);
      }
      // The press is wound up before ReleaseCapture, which sends kWmCaptureChanged back to this
      // procedure; that case then finds nothing left to undo.
      s->paging = 0;
      KillTimer(hwnd, kPageTimer);
      ReleaseCapture();
      Report(hwnd, s, kTbEndTrack);
      return 0;
    // The position reached so far stays when the capture is lost.
    case kWmCaptureChanged:
      s->dragging = false;
      s->paging = 0;
      KillTimer(hwnd, kPageTimer);
      return 0;
    case kWmDestroy:
      KillTimer(hwnd, kPageTimer);
      return 0;

    case kTbmGetPos:
      return s->pos;
    case kTbmSetPos:
      SetPosition(hwnd, s, static_cast<int>(lParam), redraw);
      return 0;
    case kTbmGetRangeMin:
      return s->min;
    case kTbmGetRangeMax:
      return s->max;
    case kTbmSetRange:
      // Both ends travel in one lParam as signed 16-bit words, min low and max high, so -10
      // survives. Wider ranges need the two separate messages.
      SetRange(hwnd, s, static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))),
               static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))), redraw);
      return 0;
    case kTbmSetRangeMin:
      SetRange(hwnd, s, static_cast<int>(lParam), s->max, redraw);
      return 0;
    case kTbmSetRangeMax:
      SetRange(hwnd, s, s->min, static_cast<int>(lParam), redraw);
      return 0;
    case kTbmSetTicFreq:
      s->ticFreq = std::max(1, static_cast<int>(wParam));
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kTbmSetTic: {
      int v = static_cast<int>(lParam);
      // The ends are refused because they always have ticks of their own.
      if (v <= s->min || v >= s->max) return 0;
      s->tics.push_back(v);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kTbmGetTic:
      return static_cast<size_t>(wParam) < s->tics.size() ? s->tics[wParam] : -1;
    case kTbmClearTics:
      s->tics.clear();
      if (redraw) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kTbmGetNumTics: {
      if (Style(hwnd) & kTbsNoTicks) return 0;
      LResult n = 2 + static_cast<LResult>(s->tics.size());
      if ((Style(hwnd) & kTbsAutoTicks) && s->max > s->min)
        n += (s->max - s->min - 1) / std::max(1, s->ticFreq);
      return n;
    }
    case kTbmSetPageSize: {
      // Returns the page in effect, so a control on the default answers with the computed fifth
      // and not -1. Setting a negative size goes back to that default.
      LResult old = PageSize(s);
      s->page = static_cast<int>(lParam);
      return old;
    }
    case kTbmGetPageSize:
      return PageSize(s);
    case kTbmSetLineSize: {
      LResult old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case kTbmGetLineSize:
      return s->line;
    case kTbmGetThumbRect:
      if (lParam) *reinterpret_cast<Rect*>(lParam) = ThumbRect(hwnd, s);
      return 0;
    case kTbmGetChannelRect:
      if (lParam) *reinterpret_cast<Rect*>(lParam) = ChannelRect(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTrackbarClass() {
  // With kCsDblClks a quick second press arrives as kWmLButtonDblClk, which the procedure treats
  // as another press.
  RegisterControlClass(kTrackbarClass, StatefulProc<TrackbarState, TrackbarProcBody>, kCsDblClks);
}

}  // namespace plat::controls
