// The combo box: a selection field with a button, and a "ComboLBox" pop-up list that drops
// down below it. The list keeps the items; the combo box answers the CB_ messages through
// it, shows the current item in the field and tells its parent what the user did. A
// CBS_DROPDOWN combo box types into an edit field of the "Edit" class when that class is
// registered; without it the field shows the text as a drop-down list does.
#include <algorithm>
#include <string>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListBoxImpl.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

// Answers the combo box messages by translating them into list box messages for a pop-up list
// window, which holds the items and the selection. User input runs through Open, Close and
// StepSelection, which change the list's selection, refresh the field through UpdateField and
// notify the parent. ComboState ties these together: the two child handles, the drop state and the
// heights that separate the visible field from the full dropped size. Notifications are sent
// synchronously and the parent may destroy the combo box in its handler, so several paths test
// IsWindow before they touch the state again.
constexpr uint32_t kOdsComboBoxEdit = 0x1000;
constexpr int kEdge = 2;
// Edit messages and notifications the combo box passes on or translates.
constexpr uint32_t kEmGetSel = 0x00B0;
constexpr uint32_t kEmSetSel = 0x00B1;
constexpr uint32_t kEmLimitText = 0x00C5;
constexpr uint16_t kEnSetFocus = 0x0100;
constexpr uint16_t kEnKillFocus = 0x0200;
constexpr uint16_t kEnChange = 0x0300;
constexpr uint16_t kEnUpdate = 0x0400;

struct ComboState {
  Hwnd list = nullptr;
  Hwnd edit = nullptr;
  bool dropped = false;
  // The row selected when the list opened. Close restores it on a cancel and compares against it
  // on a pick to decide whether the selection really changed.
  int selectionAtDrop = -1;
  Hfont font = nullptr;
  int fieldHeight = 18;      // the window's own height
  int fieldItemHeight = 13;  // the item inside the field
  // Kept apart from the window's real height, which stays at fieldHeight. Open subtracts
  // fieldHeight from it to find the room left for the list.
  int dropHeight = 100;      // the height the combo box was given: field and list together
  bool focused = false;
  std::string text;  // a drop-down combo box's typed text, without an edit field
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
// The low two style bits form a number, not separate flags, so the result has to be compared for
// equality with kCbsDropDownList.
uint32_t Kind(uint32_t style) { return style & 3; }
bool OwnerDraw(uint32_t style) { return style & (kCbsOwnerDrawFixed | kCbsOwnerDrawVariable); }

// Without a list, before creation succeeds or after kWmDestroy, each request yields kCbErr, so
// callers need no null test of their own.
LResult ToList(ComboState* s, uint32_t message, WParam wParam, LParam lParam) {
  return s->list ? SendMessage(s->list, message, wParam, lParam) : kCbErr;
}

int Current(ComboState* s) { return static_cast<int>(ToList(s, kLbGetCurSel, 0, 0)); }

// Asks for the length first, then lets the list write into a buffer one byte longer for the
// terminator, which the final resize drops. A negative length, the answer for a row that doesn't
// exist, gives an empty string.
std::string ItemText(ComboState* s, int index) {
  LResult n = ToList(s, kLbGetTextLen, static_cast<WParam>(index), 0);
  if (n < 0) return "";
  std::string text(static_cast<size_t>(n) + 1, '\0');
  ToList(s, kLbGetText, static_cast<WParam>(index), reinterpret_cast<LParam>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// The arrow button is as wide as a vertical scroll bar and sits inside the sunken edge. With a 120
// by 21 client area and a 17-pixel scroll bar it spans x 101 to 118 and y 2 to 19.
Rect ButtonRect(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  int w = GetSystemMetrics(kSmCxVScroll);
  return Rect{r.right - kEdge - w, r.top + kEdge, r.right - kEdge, r.bottom - kEdge};
}

Rect FieldRect(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return Rect{r.left + kEdge, r.top + kEdge, ButtonRect(hwnd).left, r.bottom - kEdge};
}

// Copies the selected row into the edit field and selects all of it, or empties the field when no
// row is selected. Without an edit field the repaint is enough, because Paint reads the selection
// itself. It sends no notification; callers do that where the user made the change.
void UpdateField(Hwnd hwnd, ComboState* s) {
  if (s->edit) {
    int i = Current(s);
    SetWindowText(s->edit, i >= 0 ? ItemText(s, i).c_str() : "");
    SendMessage(s->edit, kEmSetSel, 0, -1);
  }
  InvalidateRect(hwnd, nullptr, false);
}

void Open(Hwnd hwnd, ComboState* s, bool openingClick) {
  if (s->dropped || !s->list) return;
  // Sent before the rows are counted, so a parent that fills the list in its handler gets a window
  // sized for the new rows.
  Command(hwnd, kCbnDropDown);
  if (!IsWindow(hwnd)) return;
  Rect wr;
  GetWindowRect(hwnd, &wr);
  int count = static_cast<int>(ToList(s, kLbGetCount, 0, 0));
  int itemHeight = static_cast<int>(ToList(s, kLbGetItemHeight, 0, 0));
  // Room for at least one row is kept even if the given height is no taller than the field, which
  // also keeps the upper bound of the clamp from falling below the lower one.
  int room = std::max(itemHeight + 2, s->dropHeight - s->fieldHeight);
  // The two extra pixels are for the list's border. With 13-pixel rows, a dropHeight of 100 and a
  // fieldHeight of 21, the room is 79: three rows give 41, ten rows would need 132 and are cut to
  // 79, and an empty list still gets 15.
  int height = std::clamp(count * itemHeight + 2, itemHeight + 2, room);
  int y = wr.bottom;
  // The list goes above the field only if it would pass the bottom of the desktop and fits above.
  // On a 768-pixel desktop, a field from 719 to 740 with a 79-pixel list would end at 819, so the
  // list starts at 640.
  if (y + height > GetDesktopSize().cy && wr.top - height >= 0) y = wr.top - height;
  // Read after the drop-down notice, so a selection the parent makes in its handler counts as the
  // starting point.
  s->selectionAtDrop = Current(s);
  s->dropped = true;
  // The list is shown without activation so that the window holding the combo box stays active.
  // The capture that follows sends the list the mouse input outside its own area too.
  SetWindowPos(s->list, kHwndTopmost, wr.left, y, wr.Width(), height,
               kSwpShowWindow | kSwpNoActivate);
  SetCapture(s->list);
  SendMessage(s->list, kLbxStartTracking, openingClick ? 1 : 0, 0);
  InvalidateRect(hwnd, nullptr, false);
}

// Ends a drop, keeping the list's selection if pick is true and restoring the earlier one if not.
// The parent hears the end of selection first, then the close-up, and a selection change last.
void Close(Hwnd hwnd, ComboState* s, bool pick) {
  if (!s->dropped) return;
  // Cleared before anything else, so a nested call, from a focus change or a parent's handler for
  // instance, returns at once instead of sending the notices twice.
  s->dropped = false;
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, kSwHide);
  if (!pick) ToList(s, kLbSetCurSel, static_cast<WParam>(s->selectionAtDrop), 0);
  Command(hwnd, pick ? kCbnSelEndOk : kCbnSelEndCancel);
  if (!IsWindow(hwnd)) return;
  Command(hwnd, kCbnCloseUp);
  if (!IsWindow(hwnd)) return;
  InvalidateRect(hwnd, nullptr, false);
  // Picking the row that was already selected sends no change notice. Otherwise the field is
  // updated first, so the parent reads the new text in its handler.
  if (pick && Current(s) != s->selectionAtDrop) {
    UpdateField(hwnd, s);
    Command(hwnd, kCbnSelChange);
  }
}

// A key that moves the selection of a closed combo box, through its list.
void StepSelection(Hwnd hwnd, ComboState* s, uint32_t message, WParam key) {
  // The list decides what the key does; comparing the selection before and after shows whether it
  // moved. Pressing Up on the first row, for example, sends no notice.
  int before = Current(s);
  ToList(s, message, key, 0);
  if (Current(s) != before) {
    UpdateField(hwnd, s);
    Command(hwnd, kCbnSelChange);
  }
}

void Paint(Hwnd hwnd, ComboState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  uint32_t style = Style(hwnd);
  Rect client;
  GetClientRect(hwnd, &client);
  bool enabled = IsWindowEnabled(hwnd);
  // This also sets the text colours of the device context, so it has to run before the highlight
  // and disabled colours below replace them. A disabled combo box keeps the call but fills with
  // the face colour.
  Hbrush back = ControlColors(hwnd, dc, kWmCtlColorListBox, kColorWindow);
  FillRect(dc, &client, enabled ? back : GetSysColorBrush(kColor3dFace));
  Rect edge = client;
  DrawEdge(dc, &edge, kEdgeSunken, kBfRect);
  DrawArrowButton(dc, ButtonRect(hwnd), Arrow::Down, s->dropped, !enabled);
  // An edit field draws its own text, so only the edge, background and button are painted here
  // when there is one.
  if (!s->edit) {
    Rect field = FieldRect(hwnd);
    InflateRect(&field, -1, -1);
    int i = Current(s);
    // The highlight stands for keyboard focus on a closed drop-down list; while the list is open,
    // the list shows the selection.
    bool highlight = s->focused && !s->dropped && Kind(style) == kCbsDropDownList;
    if (OwnerDraw(style)) {
      DrawItemStruct di;
      di.CtlType = kOdtComboBox;
      di.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
      // With no selection this becomes 0xFFFFFFFF, which tells the parent to draw an empty field;
      // itemData is then 0.
      di.itemID = static_cast<uint32_t>(i);
      di.itemAction = kOdaDrawEntire;
      di.itemState = kOdsComboBoxEdit | (highlight ? kOdsSelected | kOdsFocus : 0) |
                     (enabled ? 0 : kOdsDisabled);
      di.hwndItem = hwnd;
      di.hDC = dc;
      di.rcItem = field;
      di.itemData =
          i >= 0 ? static_cast<uintptr_t>(ToList(s, kLbGetItemData, static_cast<WParam>(i), 0)) : 0;
      SendMessage(GetParent(hwnd), kWmDrawItem, di.CtlID, reinterpret_cast<LParam>(&di));
    } else {
      std::string text = Kind(style) == kCbsDropDownList ? (i >= 0 ? ItemText(s, i) : "") : s->text;
      Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
      SetBkMode(dc, kTransparent);
      if (highlight) {
        FillSys(dc, field, kColorHighlight);
        SetTextColor(dc, GetSysColor(kColorHighlightText));
      } else if (!enabled) {
        SetTextColor(dc, GetSysColor(kColorGrayText));
      }
      Rect textRect{field.left + 2, field.top, field.right, field.bottom};
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
               kDtSingleLine | kDtVCenter | kDtNoPrefix);
      if (highlight) DrawFocusRect(dc, &field);
      SelectObject(dc, oldFont);
    }
  }
  EndPaint(hwnd, &ps);
}

// Works out the field's height from the font, or from the parent's answer if the combo box is
// owner-drawn. Callers must then resize the window to fieldHeight themselves.
void Measure(Hwnd hwnd, ComboState* s) {
  uint32_t style = Style(hwnd);
  s->fieldItemHeight = LineHeight(s->font);
  if (OwnerDraw(style)) {
    MeasureItemStruct mi;
    mi.CtlType = kOdtComboBox;
    mi.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
    // An item of -1 asks for the height of the field rather than of a list row. The font's height
    // is filled in beforehand, so a parent that doesn't answer leaves a usable value, and an
    // answer of zero is ignored.
    mi.itemID = static_cast<uint32_t>(-1);
    mi.itemHeight = static_cast<uint32_t>(s->fieldItemHeight);
    SendMessage(GetParent(hwnd), kWmMeasureItem, mi.CtlID, reinterpret_cast<LParam>(&mi));
    if (mi.itemHeight > 0) s->fieldItemHeight = static_cast<int>(mi.itemHeight);
  }
  // Adds the edge at top and bottom and four pixels of padding: a 13-pixel item gives 13 + 4 + 4 =
  // 21.
  s->fieldHeight = s->fieldItemHeight + 2 * kEdge + 4;
}

void Create(Hwnd hwnd, ComboState* s, const CreateStruct* cs) {
  uint32_t style = cs->style;
  // Saved before the window is shrunk to the field at the end, since the creation height covers
  // field and list together.
  s->dropHeight = cs->cy;
  uint32_t listStyle = kWsPopup | kWsBorder | kWsVScroll | kLbsNotify;
  if (style & kCbsOwnerDrawFixed) listStyle |= kLbsOwnerDrawFixed;
  if (style & kCbsOwnerDrawVariable) listStyle |= kLbsOwnerDrawVariable;
  if (style & kCbsHasStrings) listStyle |= kLbsHasStrings;
  if (style & kCbsSort) listStyle |= kLbsSort;
  // The combo box owns the pop-up and is also passed as its creation parameter. If this fails,
  // kWmCreate returns -1 and the combo box isn't created.
  s->list = CreateWindowEx(kWsExToolWindow | kWsExTopmost, kComboLBoxClass, "", listStyle, 0, 0,
                           cs->cx, cs->cy, hwnd, nullptr, cs->hInstance, hwnd);
  Measure(hwnd, s);
  WndClassEx edit;
  // Runs after Measure because the edit field's size depends on fieldHeight. A missing Edit class
  // leaves edit null, which the rest of the code takes as the plain field.
  if (Kind(style) != kCbsDropDownList && GetClassInfoEx(nullptr, "Edit", &edit)) {
    Rect f{kEdge, kEdge, cs->cx - kEdge - GetSystemMetrics(kSmCxVScroll), s->fieldHeight - kEdge};
    s->edit = CreateWindowEx(0, "Edit", "", kWsChild | kWsVisible | 0x0080 /* ES_AUTOHSCROLL */,
                             f.left + 1, f.top + 1, f.Width() - 2, f.Height() - 2, hwnd,
                             HandleFromValue<Hmenu>(kComboEditId), cs->hInstance, nullptr);
  }
  SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, s->fieldHeight,
               kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

void Key(Hwnd hwnd, ComboState* s, WParam key) {
  if (key == kVkF4) {
    s->dropped ? Close(hwnd, s, true) : Open(hwnd, s, false);
    return;
  }
  if (s->dropped) {
    if (key == kVkReturn) {
      Close(hwnd, s, true);
    } else if (key == kVkEscape) {
      Close(hwnd, s, false);
    } else {
      // The list moves its own selection while it is open. The field and the change notice wait
      // for Close, so Escape can still undo the move.
      ToList(s, kWmKeyDown, key, 0);
    }
    return;
  }
  switch (key) {
    case kVkUp:
    case kVkDown:
    case kVkPrior:
    case kVkNext:
    case kVkHome:
    case kVkEnd:
      // With an edit field only Up and Down step through the rows; Home, End and the page keys are
      // left alone.
      if (!s->edit || key == kVkUp || key == kVkDown) StepSelection(hwnd, s, kWmKeyDown, key);
      break;
    default:
      break;
  }
}

LResult ComboProcBody(Hwnd hwnd, ComboState* s, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmCreate:
      Create(hwnd, s, reinterpret_cast<const CreateStruct*>(lParam));
      return s->list ? 0 : -1;
    case kWmDestroy:
      if (s->list) DestroyWindow(s->list);
      // Cleared so that a message arriving later in the teardown gets kCbErr from ToList instead
      // of reaching a dead window. The edit field is a child window and goes with its parent.
      s->list = nullptr;
      return 0;
    case kWmWindowPosChanging: {
      auto* wp = reinterpret_cast<WindowPos*>(lParam);
      // A new height is taken as the size of field and list together, while the window keeps the
      // field's height. Asking for 200 with a 21-pixel field stores 200 and passes on 21. A height
      // equal to fieldHeight changes nothing, which lets the SetWindowPos calls in this code
      // resize the field without losing dropHeight.
      if (!(wp->flags & kSwpNoSize) && wp->cy != s->fieldHeight) {
        s->dropHeight = wp->cy;
        wp->cy = s->fieldHeight;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case kWmSize:
      if (s->edit) {
        Rect f = FieldRect(hwnd);
        MoveWindow(s->edit, f.left + 1, f.top + 1, f.Width() - 2, f.Height() - 2, true);
      }
      return 0;
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd:
      // Paint fills the whole client area, so erasing first would only cause flicker.
      return 1;
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wParam);
      ToList(s, kWmSetFont, wParam, lParam);
      if (s->edit) SendMessage(s->edit, kWmSetFont, wParam, lParam);
      // An owner-drawn field keeps the height its parent chose; otherwise the new font sets the
      // height and the window follows.
      if (!OwnerDraw(Style(hwnd))) {
        Measure(hwnd, s);
        Rect wr;
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.Width(), s->fieldHeight,
                     kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
      }
      if (LoWord(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kWmEnable:
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetDlgCode:
      // While the list is open it claims all keys, so that Return and Escape reach Key instead of
      // pressing a dialog's default or cancel button.
      return kDlgcWantArrows | kDlgcWantChars | (s->dropped ? kDlgcWantAllKeys : 0);
    case kWmSetFocus:
      if (s->edit) {
        // The edit field's own focus notice then sets focused and tells the parent, so returning
        // here avoids a second notice.
        SetFocus(s->edit);
        return 0;
      }
      s->focused = true;
      InvalidateRect(hwnd, nullptr, false);
      Command(hwnd, kCbnSetFocus);
      return 0;
    case kWmKillFocus:
      // Focus moving into the combo box's own edit field doesn't count as leaving, so the list
      // stays open and no notice goes out.
      if (s->edit && reinterpret_cast<Hwnd>(wParam) == s->edit) return 0;
      Close(hwnd, s, false);
      if (!IsWindow(hwnd)) return 0;
      s->focused = false;
      InvalidateRect(hwnd, nullptr, false);
      Command(hwnd, kCbnKillFocus);
      return 0;
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
      // The focus change runs other windows' handlers, which may have destroyed this one.
      if (!IsWindow(hwnd)) return 0;
      Point p{GetXLParam(lParam), GetYLParam(lParam)};
      Rect button = ButtonRect(hwnd);
      // A drop-down list opens from a click anywhere in it; the other kinds open only from the
      // arrow, leaving the text area for typing.
      if (Kind(Style(hwnd)) == kCbsDropDownList || PtInRect(&button, p)) {
        s->dropped ? Close(hwnd, s, true) : Open(hwnd, s, true);
      }
      return 0;
    }
    case kWmKeyDown:
      Key(hwnd, s, wParam);
      return 0;
    case kWmSysKeyDown:
      if (wParam == kVkDown || wParam == kVkUp) {
        s->dropped ? Close(hwnd, s, true) : Open(hwnd, s, false);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmChar:
      if (s->dropped) {
        ToList(s, kWmChar, wParam, 0);
      } else if (!s->edit) {
        StepSelection(hwnd, s, kWmChar, wParam);
      }
      return 0;
    case kWmMouseWheel:
      if (s->dropped) {
        ToList(s, message, wParam, lParam);
      } else {
        StepSelection(hwnd, s, kWmKeyDown,
                      static_cast<int16_t>(HiWord(wParam)) > 0 ? kVkUp : kVkDown);
      }
      return 0;
    case kCbxListDone:
      // A non-zero wParam keeps the row selected in the list; zero goes back to the one selected
      // before the drop.
      Close(hwnd, s, wParam != 0);
      return 0;
    case kWmCommand:
      if (s->edit && reinterpret_cast<Hwnd>(lParam) == s->edit) {
        switch (HiWord(wParam)) {
          case kEnSetFocus:
            s->focused = true;
            Command(hwnd, kCbnSetFocus);
            break;
          case kEnKillFocus:
            Close(hwnd, s, false);
            s->focused = false;
            Command(hwnd, kCbnKillFocus);
            break;
          case kEnChange: {
            // Typing something other than the selected row's text leaves no row selected.
            int i = Current(s);
            char typed[512] = {};
            GetWindowText(s->edit, typed, sizeof typed);
            // The comparison also protects UpdateField: the text it writes is the selected row's
            // own, so the change notice this raises doesn't clear the selection.
            if (i >= 0 && ItemText(s, i) != typed)
              ToList(s, kLbSetCurSel, static_cast<WParam>(-1), 0);
            Command(hwnd, kCbnEditChange);
            break;
          }
          case kEnUpdate:
            Command(hwnd, kCbnEditUpdate);
            break;
          default:
            break;
        }
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmGetText: {
      if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
      int i = Current(s);
      std::string text =
          Kind(Style(hwnd)) == kCbsDropDownList ? (i >= 0 ? ItemText(s, i) : "") : s->text;
      return CopyText(text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    }
    case kWmGetTextLength: {
      if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
      int i = Current(s);
      // Takes its text from the same source as kWmGetText, so a buffer sized from this length plus
      // one holds the whole text.
      return static_cast<LResult>(Kind(Style(hwnd)) == kCbsDropDownList
                                      ? (i >= 0 ? ItemText(s, i).size() : 0)
                                      : s->text.size());
    }
    case kWmSetText: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
      if (Kind(Style(hwnd)) != kCbsDropDownList) {
        s->text = text ? text : "";
        InvalidateRect(hwnd, nullptr, false);
        return 1;
      }
      // A drop-down list can only show one of its rows, so the text has to match a row exactly.
      // The search starts at -1 to cover the list from the top, and a miss leaves the selection as
      // it was.
      LResult found =
          text ? ToList(s, kLbFindStringExact, static_cast<WParam>(-1), lParam) : kCbErr;
      if (found < 0) return kCbErr;
      ToList(s, kLbSetCurSel, static_cast<WParam>(found), 0);
      UpdateField(hwnd, s);
      return 1;
    }

    case kCbAddString:
      return ToList(s, kLbAddString, wParam, lParam);
    case kCbInsertString:
      return ToList(s, kLbInsertString, wParam, lParam);
    case kCbDeleteString: {
      int before = Current(s);
      LResult r = ToList(s, kLbDeleteString, wParam, lParam);
      // Refreshing only after a change of selection keeps text typed into the edit field, which
      // UpdateField would otherwise overwrite or empty.
      if (Current(s) != before) UpdateField(hwnd, s);
      return r;
    }
    case kCbResetContent:
      ToList(s, kLbResetContent, 0, 0);
      UpdateField(hwnd, s);
      return kCbOkay;
    case kCbGetCount:
      return ToList(s, kLbGetCount, 0, 0);
    case kCbGetCurSel:
      return ToList(s, kLbGetCurSel, 0, 0);
    case kCbSetCurSel: {
      LResult r = ToList(s, kLbSetCurSel, wParam, 0);
      // No change notice is sent, because the program and not the user made the selection.
      UpdateField(hwnd, s);
      return r;
    }
    case kCbSelectString: {
      LResult r = ToList(s, kLbSelectString, wParam, lParam);
      if (r >= 0) UpdateField(hwnd, s);
      return r;
    }
    case kCbGetLbText:
      return ToList(s, kLbGetText, wParam, lParam);
    case kCbGetLbTextLen:
      return ToList(s, kLbGetTextLen, wParam, lParam);
    case kCbFindString:
      return ToList(s, kLbFindString, wParam, lParam);
    case kCbFindStringExact:
      return ToList(s, kLbFindStringExact, wParam, lParam);
    case kCbGetItemData:
      return ToList(s, kLbGetItemData, wParam, lParam);
    case kCbSetItemData:
      return ToList(s, kLbSetItemData, wParam, lParam);
    case kCbShowDropDown:
      // Hiding the list this way counts as a cancel, so the selection from before the drop comes
      // back.
      wParam ? Open(hwnd, s, false) : Close(hwnd, s, false);
      return 1;
    case kCbGetDroppedState:
      return s->dropped ? 1 : 0;
    case kCbGetDroppedControlRect: {
      Rect* out = reinterpret_cast<Rect*>(lParam);
      if (!out) return kCbErr;
      GetWindowRect(hwnd, out);
      // Calculated from the stored heights, so it can be answered while the list is closed: a top
      // of 50 and a dropHeight of 100 give a bottom of 150.
      out->bottom = out->top + std::max(s->dropHeight, s->fieldHeight);
      return 1;
    }
    case kCbGetItemHeight:
      // Index -1 means the field itself; other values are passed on as rows of the list.
      if (static_cast<intptr_t>(wParam) == -1) return s->fieldItemHeight;
      return ToList(s, kLbGetItemHeight, wParam, 0);
    case kCbSetItemHeight:
      if (static_cast<intptr_t>(wParam) == -1) {
        int h = LoWord(static_cast<uintptr_t>(lParam));
        if (h <= 0) return kCbErr;
        s->fieldItemHeight = h;
        // Uses the same sum as Measure, and the two must stay in step. A height of 20 makes the
        // window 28 pixels tall.
        s->fieldHeight = h + 2 * kEdge + 4;
        Rect wr;
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.Width(), s->fieldHeight,
                     kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
        return kCbOkay;
      }
      return ToList(s, kLbSetItemHeight, wParam, lParam);
    case kCbLimitText:
      if (s->edit) SendMessage(s->edit, kEmLimitText, wParam, 0);
      return 1;
    case kCbSetEditSel:
      if (!s->edit) return kCbErr;
      // Start and end are packed as signed 16-bit halves of lParam. Sign extension turns 0xFFFF
      // into -1, so a start of 0 and an end of -1 select all the text.
      SendMessage(s->edit, kEmSetSel,
                  static_cast<WParam>(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)))),
                  static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))));
      return 1;
    case kCbGetEditSel:
      if (!s->edit) return kCbErr;
      return SendMessage(s->edit, kEmGetSel, wParam, lParam);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBoxClass() {
  // Double clicks are enabled because the procedure treats the second press of a fast pair like a
  // first one, so it toggles the list too. The redraw styles repaint everything on a resize, which
  // the button at the right edge needs.
  RegisterControlClass(kComboBoxClass, StatefulProc<ComboState, ComboProcBody>,
                       kCsDblClks | kCsHRedraw | kCsVRedraw);
}

}  // namespace plat::controls
