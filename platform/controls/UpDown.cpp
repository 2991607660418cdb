// The up-down control: two arrow buttons stepping a position within a range, with an
// optional buddy window that shows the position as a number and, with UDS_ARROWKEYS,
// passes its up and down keys to the control.
#include "platform/controls/UpDown.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/controls/ControlsImpl.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

// Steps a number between two limits when one of two arrow halves is pressed or, with
// kUdsArrowKeys, when the buddy gets an up or down key. Both paths run through Step, which starts
// from the buddy's text where that holds a number, asks the parent, moves, rewrites the buddy and
// reports a scroll. The state is one UpDownState found through the control's handle. SetBuddy ties
// it to the buddy, with two window properties when the keys are wanted, and ReleaseBuddy undoes
// that tie before a new buddy is taken and when the control is destroyed.
constexpr uintptr_t kRepeatTimer = 0x5544;
// In milliseconds: a held button steps at once, again after 500, then every 100.
constexpr uint32_t kRepeatFirstDelay = 500;
constexpr uint32_t kRepeatDelay = 100;
constexpr const char* kBuddyControlProp = "KestroUpDownControl";
constexpr const char* kBuddyProcProp = "KestroUpDownBuddyProc";

// With these defaults upper lies below lower, so the up arrow counts down: from 5 it goes to 4.
struct UpDownState {
  int lower = 100;  // the position the down arrow runs to
  int upper = 0;    // the position the up arrow runs to
  int pos = 0;
  int base = 10;
  Hwnd buddy = nullptr;
  int pressed = 0;  // 1 up, -1 down, while the mouse holds a button
  // Whether the pointer is still on the pressed half; off it the button is drawn raised and the
  // repeat pauses.
  bool over = false;
};

UpDownState* St(Hwnd hwnd) { return StateOf<UpDownState>(hwnd); }
uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
bool Horizontal(Hwnd hwnd) { return Style(hwnd) & kUdsHorz; }
// The limits may come in either order, while std::clamp needs the smaller one first.
int Low(const UpDownState* s) { return std::min(s->lower, s->upper); }
int High(const UpDownState* s) { return std::max(s->lower, s->upper); }

bool HasBuddyInt(Hwnd hwnd, const UpDownState* s) {
  return s->buddy && IsWindow(s->buddy) && (Style(hwnd) & kUdsSetBuddyInt);
}

// The number the buddy shows; false when its text is not one.
bool BuddyNumber(Hwnd hwnd, const UpDownState* s, int* value) {
  // On failure *value is left untouched, so callers keep their last position.
  if (!HasBuddyInt(hwnd, s)) return false;
  char text[64] = {};
  GetWindowText(s->buddy, text, sizeof text);
  std::string digits;
  for (const char* p = text; *p; ++p) {
    // Undoes the grouping ShowInBuddy writes: "1,234" is read as 1234.
    if (*p != ',' && *p != ' ') digits += *p;
  }
  if (digits.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, s->base == 16 ? 16 : 10);
  // The number must reach the end of the text: "12a" stops at the a and is refused. Base 16 also
  // takes the 0x prefix ShowInBuddy writes.
  if (!end || *end) return false;
  *value = static_cast<int>(std::clamp<long>(v, Low(s), High(s)));
  return true;
}

void ShowInBuddy(Hwnd hwnd, const UpDownState* s) {
  if (!HasBuddyInt(hwnd, s)) return;
  char text[32];
  if (s->base == 16) {
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(s->pos));
  } else {
    std::snprintf(text, sizeof text, "%d", s->pos);
  }
  std::string shown = text;
  if (s->base == 10 && !(Style(hwnd) & kUdsNoThousands)) {
    // Thousands are grouped with commas, as the system's number format writes them.
    std::string digits = shown[0] == '-' ? shown.substr(1) : shown;
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma goes where a multiple of three digits remains: 1234567 has seven, so before index
      // 1 (six left) and index 4 (three left).
      if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    shown = (shown[0] == '-' ? "-" : "") + grouped;
  }
  SetWindowText(s->buddy, shown.c_str());
}

// One step of the up (direction 1) or down (-1) arrow.
void Step(Hwnd hwnd, UpDownState* s, int direction) {
  int from = s->pos;
  int number = 0;
  // Text typed into the buddy wins over the stored position, and stays the position even if the
  // parent then refuses the step.
  if (BuddyNumber(hwnd, s, &number)) from = s->pos = number;
  NmUpDown nm;
  nm.iPos = from;
  // The up arrow moves toward upper: +1 in a range of 1 to 10, -1 in the default 100 down to 0.
  nm.iDelta = s->upper >= s->lower ? direction : -direction;
  if (Notify(hwnd, kUdnDeltaPos, &nm.hdr) != 0) return;
  // The parent may have destroyed the control while it was asked; after that neither hwnd nor s
  // may be used.
  if (!IsWindow(hwnd)) return;
  // iDelta is read back after the call, so the parent can change the size of the step.
  int to = from + nm.iDelta;
  if (to < Low(s) || to > High(s)) {
    if (Style(hwnd) & kUdsWrap) {
      // Wrapping lands on the opposite limit and drops the excess: in 0 to 100, 98 with a delta of
      // 5 gives 0.
      to = to < Low(s) ? High(s) : Low(s);
    } else {
      to = std::clamp(to, Low(s), High(s));
    }
  }
  s->pos = to;
  ShowInBuddy(hwnd, s);
  if (Hwnd parent = GetParent(hwnd)) {
    // The message carries the low 16 bits of the position: 70000 arrives as 4464. kUdmGetPos32
    // answers the full value.
    SendMessage(parent, Horizontal(hwnd) ? kWmHScroll : kWmVScroll,
                MakeWParam(kSbThumbPosition, static_cast<uint32_t>(s->pos) & 0xFFFFu),
                reinterpret_cast<LParam>(hwnd));
  }
}

void EndSteps(Hwnd hwnd) {
  if (Hwnd parent = GetParent(hwnd)) {
    SendMessage(parent, Horizontal(hwnd) ? kWmHScroll : kWmVScroll, kSbEndScroll,
                reinterpret_cast<LParam>(hwnd));
  }
}

// The up arrow (1) is the top half, or the right half of a horizontal control.
int ButtonAt(Hwnd hwnd, Point p) {
  // In a control 20 pixels high, y 0 to 9 is the up arrow and 10 to 19 the down arrow; outside the
  // client area the answer is 0.
  Rect r;
  GetClientRect(hwnd, &r);
  if (!PtInRect(&r, p)) return 0;
  if (Horizontal(hwnd)) return p.x >= r.Width() / 2 ? 1 : -1;
  return p.y < r.Height() / 2 ? 1 : -1;
}

LResult BuddyProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // Read before the kWmNcDestroy branch removes the properties, since that last message still goes
  // to the old procedure.
  auto old = reinterpret_cast<WndProc>(GetProp(hwnd, kBuddyProcProp));
  Hwnd control = static_cast<Hwnd>(GetProp(hwnd, kBuddyControlProp));
  if (message == kWmKeyDown && (wParam == kVkUp || wParam == kVkDown) && IsWindow(control)) {
    if (UpDownState* s = St(control)) {
      Step(control, s, wParam == kVkUp ? 1 : -1);
      return 0;
    }
  }
  if (message == kWmKeyUp && (wParam == kVkUp || wParam == kVkDown) && IsWindow(control)) {
    EndSteps(control);
    return 0;
  }
  if (message == kWmNcDestroy) {
    RemoveProp(hwnd, kBuddyControlProp);
    RemoveProp(hwnd, kBuddyProcProp);
    if (old) SetWindowLongPtr(hwnd, kGwlpWndProc, reinterpret_cast<intptr_t>(old));
  }
  return old ? CallWindowProc(old, hwnd, message, wParam, lParam)
             : DefWindowProc(hwnd, message, wParam, lParam);
}

void ReleaseBuddy(UpDownState* s) {
  Hwnd b = s->buddy;
  s->buddy = nullptr;
  if (!b || !IsWindow(b) || !GetProp(b, kBuddyProcProp)) return;
  // The old procedure goes back only while BuddyProc is the current one; otherwise a procedure
  // installed later would be cut out of the chain.
  if (GetWindowLongPtr(b, kGwlpWndProc) == reinterpret_cast<intptr_t>(&BuddyProc)) {
    SetWindowLongPtr(b, kGwlpWndProc, reinterpret_cast<intptr_t>(GetProp(b, kBuddyProcProp)));
  }
  RemoveProp(b, kBuddyControlProp);
  RemoveProp(b, kBuddyProcProp);
}

// Sits beside the buddy (which gives up the room) when an alignment style asks for it.
void AlignWithBuddy(Hwnd hwnd, Hwnd buddy) {
  uint32_t style = Style(hwnd);
  if (!(style & (kUdsAlignRight | kUdsAlignLeft))) return;
  Hwnd parent = GetParent(hwnd);
  Rect br;
  GetWindowRect(buddy, &br);
  Point tl{br.left, br.top};
  ScreenToClient(parent, &tl);
  Rect mine;
  GetWindowRect(hwnd, &mine);
  // A control without a width gets that of a vertical scroll bar. A buddy 80 wide beside a control
  // 16 wide shrinks to 64.
  int width = mine.Width() > 0 ? mine.Width() : GetSystemMetrics(kSmCxVScroll);
  int height = br.Height();
  if (style & kUdsAlignRight) {
    MoveWindow(buddy, tl.x, tl.y, br.Width() - width, height, true);
    MoveWindow(hwnd, tl.x + br.Width() - width, tl.y, width, height, true);
  } else {
    MoveWindow(buddy, tl.x + width, tl.y, br.Width() - width, height, true);
    MoveWindow(hwnd, tl.x, tl.y, width, height, true);
  }
}

Hwnd SetBuddy(Hwnd hwnd, UpDownState* s, Hwnd buddy) {
  Hwnd old = s->buddy;
  // The previous buddy is let go even when the new handle is null or dead, which leaves the
  // control without one.
  ReleaseBuddy(s);
  if (!buddy || !IsWindow(buddy)) return old;
  s->buddy = buddy;
  // A second hook on the same window would record BuddyProc as its own predecessor and call itself
  // without end.
  if ((Style(hwnd) & kUdsArrowKeys) && !GetProp(buddy, kBuddyProcProp)) {
    SetProp(buddy, kBuddyProcProp, reinterpret_cast<Handle>(GetWindowLongPtr(buddy, kGwlpWndProc)));
    SetProp(buddy, kBuddyControlProp, hwnd);
    SetWindowLongPtr(buddy, kGwlpWndProc, reinterpret_cast<intptr_t>(&BuddyProc));
  }
  AlignWithBuddy(hwnd, buddy);
  ShowInBuddy(hwnd, s);
  return old;
}

void Paint(Hwnd hwnd, UpDownState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  Rect r;
  GetClientRect(hwnd, &r);
  bool disabled = !IsWindowEnabled(hwnd);
  Rect up = r, down = r;
  if (Horizontal(hwnd)) {
    // The split matches ButtonAt: at width 17 the left arrow covers 8 pixels and the right one 9.
    down.right = up.left = r.Width() / 2;
    DrawArrowButton(dc, down, Arrow::Left, s->pressed == -1 && s->over, disabled);
    DrawArrowButton(dc, up, Arrow::Right, s->pressed == 1 && s->over, disabled);
  } else {
    up.bottom = down.top = r.Height() / 2;
    DrawArrowButton(dc, up, Arrow::Up, s->pressed == 1 && s->over, disabled);
    DrawArrowButton(dc, down, Arrow::Down, s->pressed == -1 && s->over, disabled);
  }
  EndPaint(hwnd, &ps);
}

LResult UpDownProcBody(Hwnd hwnd, UpDownState* s, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmCreate:
      if (Style(hwnd) & kUdsAutoBuddy) SetBuddy(hwnd, s, GetWindow(hwnd, kGwHwndPrev));
      return 0;
    case kWmDestroy:
      KillTimer(hwnd, kRepeatTimer);
      ReleaseBuddy(s);
      return 0;
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd:
      // Claims the erasing as done, since the two buttons fill the client area.
      return 1;
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      int button = ButtonAt(hwnd, Point{GetXLParam(lParam), GetYLParam(lParam)});
      if (!button || s->pressed) return 0;
      if (s->buddy && IsWindow(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
      s->pressed = button;
      s->over = true;
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, false);
      Step(hwnd, s, button);
      // Step runs parent code that may destroy the window, so the timer starts only if it is still
      // there.
      if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kRepeatFirstDelay, nullptr);
      return 0;
    }
    case kWmMouseMove:
      if (s->pressed) {
        bool over = ButtonAt(hwnd, Point{GetXLParam(lParam), GetYLParam(lParam)}) == s->pressed;
        if (over != s->over) {
          s->over = over;
          InvalidateRect(hwnd, nullptr, false);
        }
      }
      return 0;
    case kWmTimer:
      if (wParam == kRepeatTimer) {
        // The same timer id replaces the first, longer delay. This comes before Step, after which
        // the window may be gone.
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
        if (s->pressed && s->over) Step(hwnd, s, s->pressed);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmLButtonUp:
      if (!s->pressed) return 0;
      // Cleared before ReleaseCapture, whose kWmCaptureChanged then finds no press to end.
      s->pressed = 0;
      KillTimer(hwnd, kRepeatTimer);
      if (GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, false);
      EndSteps(hwnd);
      return 0;
    case kWmCaptureChanged:
      if (s->pressed) {
        s->pressed = 0;
        KillTimer(hwnd, kRepeatTimer);
        InvalidateRect(hwnd, nullptr, false);
      }
      return 0;
    case kWmEnable:
      InvalidateRect(hwnd, nullptr, false);
      return 0;

    case kUdmSetRange:
      // The low word is the upper limit, the high word the lower, both signed: 0xFFFF means -1.
      s->upper = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
      s->lower = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
      s->pos = std::clamp(s->pos, Low(s), High(s));
      return 0;
    case kUdmGetRange:
      return MakeLResult(static_cast<uint32_t>(s->upper) & 0xFFFFu,
                         static_cast<uint32_t>(s->lower) & 0xFFFFu);
    case kUdmSetRange32:
      s->lower = static_cast<int>(static_cast<intptr_t>(wParam));
      s->upper = static_cast<int>(lParam);
      s->pos = std::clamp(s->pos, Low(s), High(s));
      return 0;
    case kUdmGetRange32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case kUdmSetPos:
    case kUdmSetPos32: {
      int old = s->pos;
      int v = message == kUdmSetPos ? static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)))
                                    : static_cast<int>(lParam);
      s->pos = std::clamp(v, Low(s), High(s));
      ShowInBuddy(hwnd, s);
      return message == kUdmSetPos ? static_cast<LResult>(static_cast<int16_t>(old)) : old;
    }
    case kUdmGetPos:
    case kUdmGetPos32: {
      bool error = false;
      // Reading also adopts the buddy's number; unreadable text keeps the last position and sets
      // the error flag.
      if (HasBuddyInt(hwnd, s)) {
        int number = 0;
        if (BuddyNumber(hwnd, s, &number))
          s->pos = number;
        else
          error = true;
      }
      if (message == kUdmGetPos32) {
        if (lParam) *reinterpret_cast<int*>(lParam) = error ? 1 : 0;
        return s->pos;
      }
      return MakeLResult(static_cast<uint32_t>(s->pos) & 0xFFFFu, error ? 1 : 0);
    }
    case kUdmSetBuddy:
      return reinterpret_cast<LResult>(SetBuddy(hwnd, s, reinterpret_cast<Hwnd>(wParam)));
    case kUdmGetBuddy:
      return reinterpret_cast<LResult>(s->buddy);
    case kUdmSetBase: {
      // A refused base answers 0, which neither accepted base equals.
      if (wParam != 10 && wParam != 16) return 0;
      LResult old = s->base;
      s->base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, s);
      return old;
    }
    case kUdmGetBase:
      return s->base;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterUpDownClass() {
  RegisterControlClass(kUpDownClass, StatefulProc<UpDownState, UpDownProcBody>, 0);
}

}  // namespace plat::controls
