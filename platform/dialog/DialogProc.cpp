// The dialog class's procedure (DefDlgProc) and the dialog keyboard rules (IsDialogMessage):
// Tab and Shift+Tab over the WS_TABSTOP controls, arrows within a WS_GROUP run, Enter for
// the focused push button or the default id, Escape for IDCANCEL, and everything else to
// the control with the focus.
#include <algorithm>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/DialogImpl.h"
#include "platform/input/Input.h"
#include "platform/window/WindowInternal.h"

namespace plat {

using namespace win;

namespace {

// For these messages the dialog procedure's return value is itself the answer, such as the brush
// for a WM_CTLCOLOR message, so DefDlgProc passes it on instead of reading kDwlpMsgResult. The
// range test relies on the colour messages having consecutive numbers.
bool ReturnsDirectly(uint32_t message) {
  return (message >= kWmCtlColorMsgBox && message <= kWmCtlColorStatic) ||
         message == kWmCompareItem || message == kWmVKeyToItem || message == kWmCharToItem ||
         message == kWmQueryDragIcon || message == kWmInitDialog;
}

bool CanTakeFocus(Hwnd h) {
  uint32_t style = StyleOf(h);
  return IsWindow(h) && (style & kWsVisible) && !(style & kWsDisabled);
}

// Children of the dialog in tab order that take the focus with Tab.
std::vector<Hwnd> TabStops(Hwnd dialog) {
  std::vector<Hwnd> stops;
  for (Hwnd c : ChildrenOf(dialog)) {
    if ((StyleOf(c) & kWsTabStop) && CanTakeFocus(c)) stops.push_back(c);
  }
  return stops;
}

// With a message, the control sees the key in question and can answer for that key alone; without
// one it gives its general answer. A window that is gone answers 0 and so claims no keys.
LResult DlgCode(Hwnd control, Msg* msg = nullptr) {
  if (!IsWindow(control)) return 0;
  return Send(control, kWmGetDlgCode, msg ? msg->wParam : 0, reinterpret_cast<LParam>(msg));
}

// Focus as the dialog manager gives it: an edit that takes the focus this way has its
// whole text selected.
void FocusControl(Hwnd control) {
  if (!control) return;
  SetFocus(control);
  if (GetFocus() == control && (DlgCode(control) & kDlgcHasSetSel))
    Send(control, kEmSetSel, 0, static_cast<LParam>(-1));
}

void RestoreDialogFocus(Hwnd dialog) {
  if (!IsWindow(dialog)) return;
  Hwnd kept = DialogFocusOf(dialog);
  if (CanTakeFocus(kept) && IsChild(dialog, kept)) {
    // Plain SetFocus rather than FocusControl, so an edit that gets the focus back is not told to
    // select its whole text.
    SetFocus(kept);
    return;
  }
  std::vector<Hwnd> stops = TabStops(dialog);
  if (!stops.empty()) FocusControl(stops.front());
}

// DM_SETDEFID: the old default push button becomes a plain one, the new one the default.
void MoveDefault(Hwnd dialog, uint32_t id) {
  // The old button must be looked up before the stored id is replaced. The id is stored even when
  // no control carries it.
  Hwnd old = GetDlgItem(dialog, static_cast<int>(DialogDefIdOf(dialog)));
  SetDialogDefIdOf(dialog, id);
  Hwnd now = GetDlgItem(dialog, static_cast<int>(id));
  if (old && old != now && (DlgCode(old) & kDlgcDefPushButton))
    Send(old, kBmSetStyle, kBsPushButton, 1);
  if (now && (DlgCode(now) & kDlgcUndefPushButton)) Send(now, kBmSetStyle, kBsDefPushButton, 1);
}

// A disabled control blocks its command with a beep, but an id with no control is still sent, with
// a null lParam. Escape therefore reaches a dialog that has no cancel button.
void SendCommand(Hwnd dialog, uint32_t id) {
  Hwnd control = GetDlgItem(dialog, static_cast<int>(id));
  if (control && !IsWindowEnabled(control)) {
    MessageBeep(0);
    return;
  }
  Send(dialog, kWmCommand, MakeWParam(id, kBnClicked), reinterpret_cast<LParam>(control));
}

// True means the key is used up and IsDialogMessage must not dispatch it; false lets it go on to
// the control as an ordinary key.
bool OnDialogKey(Hwnd dialog, Msg* msg, LResult code) {
  switch (msg->wParam) {
    case kVkTab: {
      if (code & kDlgcWantTab) return false;
      bool back = (GetKeyState(kVkShift) & 0x8000) != 0;
      FocusControl(GetNextDlgTabItem(dialog, GetFocus(), back));
      return true;
    }
    case kVkEscape:
      SendCommand(dialog, kIdCancel);
      return true;
    case kVkReturn: {
      Hwnd focus = GetFocus();
      bool pushButton =
          (code & (kDlgcDefPushButton | kDlgcUndefPushButton)) && focus && IsChild(dialog, focus);
      SendCommand(dialog, pushButton ? static_cast<uint32_t>(GetDlgCtrlID(focus))
                                     : dialog::DefaultCommand(dialog));
      return true;
    }
    case kVkLeft:
    case kVkUp:
    case kVkRight:
    case kVkDown: {
      Hwnd focus = GetFocus();
      if ((code & kDlgcWantArrows) || !IsWindow(focus) || !IsChild(dialog, focus)) return false;
      bool back = msg->wParam == kVkLeft || msg->wParam == kVkUp;
      Hwnd next = GetNextDlgGroupItem(dialog, focus, back);
      if (next && next != focus) {
        FocusControl(next);
        // Moving onto a radio button chooses it, as a click would.
        if (GetFocus() == next && (DlgCode(next) & kDlgcRadioButton)) Send(next, kBmClick, 0, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The character after the "&" of a control's text ("&&" is a plain "&"); 0 when none.
char Mnemonic(Hwnd control) {
  char text[256];
  GetWindowText(control, text, sizeof text);
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return Fold(p[1]);
  }
  return 0;
}

// A letter typed in a dialog (or with Alt) chooses the control it underlines, searching
// from the control after the focus: a push button is clicked, a check box or radio button
// focused and clicked, and a label gives the focus to the next tab stop after it.
bool OnMnemonic(Hwnd dialog, char typed) {
  // A zero character is refused because Mnemonic returns 0 for a control without an underlined
  // letter, and the two would match.
  if (!IsWindow(dialog) || !typed) return false;
  std::vector<Hwnd> all = ChildrenOf(dialog);
  size_t n = all.size();
  size_t start = std::find(all.begin(), all.end(), GetFocus()) - all.begin();
  // With five children and the focus on index 2 the order is 3, 4, 0, 1, 2. The focused control
  // comes last, so the focus can move on between controls that share a letter.
  for (size_t step = 1; step <= n; ++step) {
    Hwnd c = all[(start + step) % n];
    if (!CanTakeFocus(c) || Mnemonic(c) != Fold(typed)) continue;
    LResult code = DlgCode(c);
    if (code & kDlgcStatic) {
      for (size_t k = 1; k < n; ++k) {
        Hwnd next = all[(std::find(all.begin(), all.end(), c) - all.begin() + k) % n];
        if ((StyleOf(next) & kWsTabStop) && CanTakeFocus(next)) {
          FocusControl(next);
          break;
        }
      }
    } else if (code & (kDlgcDefPushButton | kDlgcUndefPushButton)) {
      Send(c, kBmClick, 0, 0);
    } else if (code & kDlgcButton) {
      FocusControl(c);
      Send(c, kBmClick, 0, 0);
    } else {
      FocusControl(c);
    }
    return true;
  }
  return false;
}

}  // namespace

namespace dialog {

// Asked by message, not read from the dialog words, so a dialog procedure can give its own answer.
// The id counts only when the high word is kDcHasDefId; otherwise the result is kIdOk.
uint32_t DefaultCommand(Hwnd dialog) {
  LResult def = Send(dialog, kDmGetDefId, 0, 0);
  return HiWord(static_cast<uintptr_t>(def)) == kDcHasDefId ? LoWord(static_cast<uintptr_t>(def))
                                                            : static_cast<uint32_t>(kIdOk);
}

}  // namespace dialog

Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous) {
  std::vector<Hwnd> stops = TabStops(dialog);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  // Adding n before subtracting keeps the unsigned index from wrapping below zero: with three
  // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous) {
  if (!IsWindow(dialog) || !IsWindow(control)) return nullptr;
  // The group runs from a WS_GROUP child to the child before the next WS_GROUP child.
  const std::vector<Hwnd> all = ChildrenOf(dialog);
  auto it = std::find(all.begin(), all.end(), control);
  if (it == all.end()) return nullptr;
  auto starts = [&](size_t k) { return (StyleOf(all[k]) & kWsGroup) != 0; };
  size_t i = static_cast<size_t>(it - all.begin());
  size_t start = i;
  while (start > 0 && !starts(start)) --start;
  size_t end = i + 1;
  while (end < all.size() && !starts(end)) ++end;
  // With WS_GROUP on children 0, 3 and 5 and control at 4, start is 3, end is 5 and n is 2, so the
  // first step forward wraps to 3. The last step comes back to control itself.
  size_t n = end - start;
  for (size_t step = 1; step <= n; ++step) {
    size_t k = previous ? start + (i - start + n - step) % n : start + (i - start + step) % n;
    if (CanTakeFocus(all[k])) return all[k];
  }
  return control;
}

LResult DefDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (!IsWindow(hwnd)) return 0;
  auto proc = reinterpret_cast<WndProc>(GetWindowLongPtr(hwnd, kDwlpDlgProc));
  // Cleared before the call, so a procedure that handles the message without setting a result
  // answers 0 and not a value left from an earlier message.
  SetWindowLongPtr(hwnd, kDwlpMsgResult, 0);
  if (proc) {
    LResult handled = CallWindowProc(proc, hwnd, message, wParam, lParam);
    if (!IsWindow(hwnd)) return handled;
    // A procedure that handles WM_NCDESTROY returns before the switch, so the state is detached
    // here as well. When it leaves the message unhandled, Detach runs twice for the same window
    // and has to cope with that.
    if (message == kWmNcDestroy) dialog::Detach(hwnd);
    if (handled) return ReturnsDirectly(message) ? handled : GetWindowLongPtr(hwnd, kDwlpMsgResult);
  }
  if (!IsWindow(hwnd)) return 0;
  switch (message) {
    case kWmNcDestroy:
      dialog::Detach(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmEraseBkgnd: {
      Hdc dc = HandleFromValue<Hdc>(wParam);
      auto brush = reinterpret_cast<Hbrush>(
          Send(hwnd, kWmCtlColorDlg, wParam, reinterpret_cast<LParam>(hwnd)));
      if (!brush) brush = GetSysColorBrush(kColor3dFace);
      Rect r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case kWmClose: {
      Hwnd cancel = GetDlgItem(hwnd, kIdCancel);
      // Closing only asks to cancel: it posts the cancel command, and a disabled cancel button
      // refuses it with a beep. The window stays until something acts on that command.
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
      } else {
        PostMessage(hwnd, kWmCommand, MakeWParam(kIdCancel, 0), reinterpret_cast<LParam>(cancel));
      }
      return 0;
    }
    case kWmActivate:
      // The focused child is remembered on deactivation and given back on activation. A nonzero
      // high word means the window is minimised, and the focus is then left alone.
      if (LoWord(wParam) == kWaInactive) {
        Hwnd focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) SetDialogFocusOf(hwnd, focus);
      } else if (!HiWord(wParam)) {
        RestoreDialogFocus(hwnd);
      }
      return 0;
    case kWmSetFocus:
      RestoreDialogFocus(hwnd);
      return 0;
    case kDmGetDefId:
      return MakeLResult(DialogDefIdOf(hwnd), kDcHasDefId);
    case kDmSetDefId:
      MoveDefault(hwnd, static_cast<uint32_t>(wParam));
      return 1;
    case kWmNextDlgCtl: {
      Hwnd target = lParam ? reinterpret_cast<Hwnd>(wParam)
                           : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      if (target && IsChild(hwnd, target)) FocusControl(target);
      return 0;
    }
    case kWmSetFont:
      SetDialogFontOf(hwnd, reinterpret_cast<Hfont>(wParam));
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(DialogFontOf(hwnd));
    case kWmInitDialog:
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// True means the message has been dealt with completely, dispatching included, so the caller's
// loop must not translate or dispatch it again.
bool IsDialogMessage(Hwnd dialog, Msg* msg) {
  if (!IsWindow(dialog) || !msg) return false;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  if (msg->message == kWmKeyDown) {
    LResult code = DlgCode(msg->hwnd, msg);
    // Asking the control runs its window procedure, which may destroy the dialog; the key is then
    // dropped.
    if (!IsWindow(dialog)) return true;
    if (!(code & kDlgcWantMessage) && OnDialogKey(dialog, msg, code)) return true;
  }
  // A plain letter acts as a mnemonic only if the control does not want characters, which leaves
  // typing in an edit alone. With Alt (WM_SYSCHAR) the control is not asked.
  bool character = msg->message == kWmChar && !(DlgCode(msg->hwnd, msg) & kDlgcWantChars);
  if ((character || msg->message == kWmSysChar) && IsWindow(dialog) &&
      OnMnemonic(dialog, static_cast<char>(msg->wParam & 0xFF))) {
    return true;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

}  // namespace plat
