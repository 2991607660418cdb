// The tooltips of skinned buttons: a delay before showing, a delay before hiding once the
// pointer went back to the dialog, the text from the skin module's strings.
#include <algorithm>
#include <cstring>

#include "platform/base/Metrics.h"
#include "platform/resources/Resources.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Drives one tooltip at a time through four states kept in a single shared record. wplTrackTooltip
// notes the control and pointer and starts the show delay; TimerFired then builds the window
// through ShowTip, or takes it down after the hide delay that wplTooltipDialogMouseMove started.
// The window paints its own title in TooltipProc with the same font ShowTip measured.
// wplHideTooltip drops everything at once from any state.
constexpr const char* kTooltipClass = "VURUR_Tooltip";
constexpr uintptr_t kTooltipTimer = 0x5754;
enum { kIdle = 0, kWaitShow = 1, kShown = 2, kWaitHide = 3 };

struct Tooltip {
  plat::Hwnd control = nullptr;
  plat::Hwnd window = nullptr;
  // The window the running timer was set on, kept apart from control because control may already
  // name the next button when the old timer has to be killed.
  plat::Hwnd timerWindow = nullptr;
  plat::Point pointer;
  int state = kIdle;
  bool classRegistered = false;
};
// Built on first use and shared by the timer callback, the window procedure and the public
// functions; it has no lock, so they must all run on one thread.
Tooltip& T() {
  static Tooltip t;
  return t;
}

bool Plain() { return (S().options.flags & kWplPlainTooltips) != 0; }

plat::Hfont TooltipFont() {
  if (!Plain()) {
    if (plat::Hfont f = wplGetTextStyle(kWplStyleText).Font(0)) return f;
  }
  return plat::HandleCast<plat::Hfont>(plat::GetStockObject(plat::kAnsiVarFont));
}

plat::ColorRef TooltipColour() {
  const TextStyleSet& style = wplGetTextStyle(kWplStyleText);
  if (!Plain() && style.HasColour(0)) return style.Colour(0);
  return plat::Rgb(0, 0, 0);
}

void StopTimer() {
  Tooltip& t = T();
  if (t.timerWindow) plat::KillTimer(t.timerWindow, kTooltipTimer);
  t.timerWindow = nullptr;
}

void DestroyTip() {
  Tooltip& t = T();
  if (t.window) {
    // The field is cleared before the call because DestroyWindow re-enters TooltipProc, and
    // nothing run from there should still find the dying window in the record.
    plat::Hwnd w = t.window;
    t.window = nullptr;
    plat::DestroyWindow(w);
  }
}

void TimerFired(plat::Hwnd, uint32_t, uintptr_t, uint32_t);

void StartTimer(uint32_t delay) {
  Tooltip& t = T();
  // At most one timer exists: the old one goes even when the new control turns out to be gone and
  // no timer is set.
  StopTimer();
  if (!t.control || !plat::IsWindow(t.control)) return;
  t.timerWindow = t.control;
  plat::SetTimer(t.control, kTooltipTimer, delay, TimerFired);
}

plat::LResult TooltipProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam) {
  switch (message) {
    case kWplMayFrameBeSkinned:
      if (Plain() && lParam) *reinterpret_cast<uint32_t*>(lParam) = 0;
      return 0;
    case plat::kWmEraseBkgnd:
      // Only the palette is selected here; the default procedure then fills the background with
      // the class brush.
      SelectDrawingPalette(reinterpret_cast<plat::Hdc>(wParam));
      break;
    case plat::kWmPaint: {
      plat::PaintStruct ps;
      plat::Hdc dc = plat::BeginPaint(window, &ps);
      char text[128] = {};
      plat::GetWindowText(window, text, sizeof text);
      plat::Rect r;
      plat::GetClientRect(window, &r);
      plat::Hgdiobj old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(TooltipFont()));
      plat::SetTextColor(dc, TooltipColour());
      plat::SetBkMode(dc, plat::kTransparent);
      plat::DrawText(dc, text, -1, &r, plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
      plat::SelectObject(dc, old);
      plat::EndPaint(window, &ps);
      return 0;
    }
    case plat::kWmNcDestroy:
      // Covers a tip destroyed by something other than DestroyTip, for example together with its
      // owner, so that no stale handle stays behind.
      if (T().window == window) T().window = nullptr;
      break;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}

// Returns false when the control is gone, has no string or the window cannot be made; TimerFired
// then falls back to kIdle.
bool ShowTip() {
  Tooltip& t = T();
  const WplOptions& o = S().options;
  if (!t.control || !plat::IsWindow(t.control)) return false;
  // The text is found by number: control 12 with a base of 1000 shows string 1012.
  uint32_t id = static_cast<uint32_t>(plat::GetDlgCtrlID(t.control)) + o.tooltipStringBase;
  char text[128] = {};
  if (plat::LoadString(o.skinModule, id, text, sizeof text) <= 0) return false;
  // Registered on the first tip. The brush is fixed at that moment, so a later brush shows only
  // after DestroyTooltipClass and a new registration.
  if (!t.classRegistered) {
    plat::WndClass wc;
    wc.lpfnWndProc = TooltipProc;
    wc.hInstance = o.instance;
    wc.hbrBackground = S().tooltipBrush;
    wc.hCursor = nullptr;
    wc.lpszClassName = kTooltipClass;
    t.classRegistered = plat::RegisterClass(&wc) != 0;
  }
  // Stands in when the text cannot be measured.
  plat::Size extent{120, 8};
  if (plat::Hdc dc = plat::GetDC(t.control)) {
    plat::Hgdiobj old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(TooltipFont()));
    plat::Size measured;
    if (plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &measured))
      extent = measured;
    plat::SelectObject(dc, old);
    plat::ReleaseDC(t.control, dc);
  }
  int bx = Plain() ? plat::GetSystemMetrics(plat::kSmCxBorder) + 1
                   : wplGetSystemMetrics(plat::kSmCxBorder);
  int by = Plain() ? plat::GetSystemMetrics(plat::kSmCyBorder) + 1
                   : wplGetSystemMetrics(plat::kSmCyBorder);
  // With a measured text of 80 by 13 and borders of 2, the window is 88 by 21.
  int w = extent.cx + 4 * bx, h = extent.cy + 4 * by;
  int screenW = plat::GetSystemMetrics(plat::kSmCxScreen);
  int screenH = plat::GetSystemMetrics(plat::kSmCyScreen);
  // Kept on the screen: on a width of 1024, a tip 88 wide at pointer x 1000 moves to 936. The
  // outer max puts a tip wider than the screen at 0.
  int x = std::max(0, std::min(t.pointer.x, screenW - w));
  // The tip sits above the pointer: at y 300, height 21 and border 2 give 277, while y 10 would
  // give -13 and becomes 0.
  int y = std::max(0, std::min(t.pointer.y - h - by, screenH - h));
  t.window =
      plat::CreateWindowEx(plat::kWsExTopmost, kTooltipClass, text,
                           plat::kWsPopup | plat::kWsVisible | plat::kWsDisabled | plat::kWsBorder,
                           x, y, w, h, t.control, nullptr, o.instance, nullptr);
  if (!t.window) return false;
  plat::UpdateWindow(t.window);
  return true;
}

void TimerFired(plat::Hwnd, uint32_t, uintptr_t, uint32_t) {
  Tooltip& t = T();
  if (t.state == kWaitShow) {
    // Timers repeat until killed, and creating the window sends messages, so the timer stops
    // before ShowTip runs.
    StopTimer();
    t.state = ShowTip() ? kShown : kIdle;
  } else if (t.state == kWaitHide) {
    DestroyTip();
    t.state = kIdle;
  }
  StopTimer();
}

}  // namespace

void wplTrackTooltip(plat::Hwnd control, int x, int y) {
  if (!(S().options.flags & kWplTooltips)) return;
  Tooltip& t = T();
  plat::Point p{x, y};
  plat::ClientToScreen(control, &p);
  // Stored on each move, even over the same control, so the tip opens where the pointer last was
  // and not where it entered.
  t.pointer = p;
  if (control == t.control) {
    // Back over the same control: a pending hide is called off.
    if (t.state == kWaitHide) {
      StopTimer();
      t.state = kShown;
    }
    return;
  }
  DestroyTip();
  t.control = control;
  t.state = kWaitShow;
  StartTimer(S().options.tooltipShowDelay);
}

// Moves that arrive while a hide is already pending change nothing, so steady movement over the
// dialog does not prolong the delay.
void wplTooltipDialogMouseMove(plat::Hwnd) {
  Tooltip& t = T();
  if (t.state == kShown) {
    t.state = kWaitHide;
    StartTimer(S().options.tooltipHideDelay);
  } else if (t.state == kWaitShow) {
    StopTimer();
    t.state = kIdle;
    // Forgetting the control makes a return to the same button count as new and start a full show
    // delay.
    t.control = nullptr;
  }
}

void wplHideTooltip() {
  Tooltip& t = T();
  StopTimer();
  t.state = kIdle;
  t.control = nullptr;
  DestroyTip();
}

int wplTooltipState() { return T().state; }
plat::Hwnd wplTooltipWindow() { return T().window; }

namespace wplint {
// The tip must be down first, since a class with a living window cannot be unregistered. Clearing
// the flag lets the next ShowTip register again with the current options.
void DestroyTooltipClass() {
  Tooltip& t = T();
  if (t.classRegistered) plat::UnregisterClass(kTooltipClass, S().options.instance);
  t.classRegistered = false;
}
}  // namespace wplint
