// The button control. Every press and release goes through BM_SETSTATE sent to the button
// itself, so that a subclassing skin sees each change of the pushed state; a click is a
// release inside the button after a press in it (or Space pressed and released, or
// BM_CLICK), and gives exactly one BN_CLICKED.
#include "platform/controls/Button.h"

#include <algorithm>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/controls/ControlSupport.h"
#include "platform/dialog/Dialog.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"

namespace plat {

namespace {

using controls::StateOf;

// One per window, made on WM_NCCREATE and deleted on WM_NCDESTROY. A sent message can run parent
// or subclass code that destroys the button, so a pointer to this may be stale after a send;
// BeginPress, EndPress and Click fetch it afresh from the window handle. The font and picture
// handles are borrowed: nothing here deletes them.
struct ButtonState {
  uint32_t check = kBstUnchecked;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // a mouse press is held
  // Space went down here and has not come up yet. Kept apart from tracking, so that a key release
  // clicks only after its own press.
  bool spaceDown = false;
  Hfont font = nullptr;
  Hbitmap bitmap = nullptr;
  Hicon icon = nullptr;
};

constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

uint32_t StyleOf(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
uint32_t TypeOf(Hwnd hwnd) { return StyleOf(hwnd) & kBsTypeMask; }

bool IsCheckType(uint32_t type) {
  return type == kBsCheckBox || type == kBsAutoCheckBox || type == kBs3State ||
         type == kBsAuto3State;
}
bool IsRadioType(uint32_t type) { return type == kBsRadioButton || type == kBsAutoRadioButton; }
bool IsPushType(uint32_t type) { return type == kBsPushButton || type == kBsDefPushButton; }

bool ParentIsDialog(Hwnd hwnd) { return controls::ClassIs(GetParent(hwnd), "#32770"); }

// Asks for no background erase, to avoid a flash; the push, check and radio painters fill the
// client area themselves.
void Redraw(Hwnd hwnd) { InvalidateRect(hwnd, nullptr, false); }

// ---- Drawing ----

uint32_t TextFormat(uint32_t style, uint32_t defaultHorizontal) {
  uint32_t format = kDtNoClip;
  // kBsCenter is the left and right bits together, so it doubles as the mask. With neither bit set
  // the caller's default applies: centred on push buttons, beside the box on check boxes.
  switch (style & kBsCenter) {
    case kBsLeft:
      format |= kDtLeft;
      break;
    case kBsRight:
      format |= kDtRight;
      break;
    case kBsCenter:
      format |= kDtCenter;
      break;
    default:
      format |= defaultHorizontal;
      break;
  }
  // DrawText aligns vertically only in single-line mode, so a multi-line caption gets no vertical
  // flag here and DrawContent works out its top.
  if (!(style & kBsMultiLine)) {
    format |= kDtSingleLine;
    switch (style & kBsVCenter) {
      case kBsTop:
        break;
      case kBsBottom:
        format |= kDtBottom;
        break;
      default:
        format |= kDtVCenter;
        break;
    }
  } else {
    format |= kDtWordBreak;
  }
  return format;
}

// Places a picture of the given size in the rectangle by the button's alignment bits.
Point PlaceImage(uint32_t style, const Rect& r, Size size) {
  // Centred unless a style bit says otherwise: a picture 30 wide in a rectangle 100 wide starts 35
  // in. One larger than the rectangle gets a negative offset and overhangs both sides.
  Point p{r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2};
  if ((style & kBsCenter) == kBsLeft) p.x = r.left;
  if ((style & kBsCenter) == kBsRight) p.x = r.right - size.cx;
  if ((style & kBsVCenter) == kBsTop) p.y = r.top;
  if ((style & kBsVCenter) == kBsBottom) p.y = r.bottom - size.cy;
  return p;
}

void DrawImage(Hdc dc, const ButtonState* st, uint32_t style, const Rect& r) {
  Size size = controls::PictureSize(st->bitmap, st->icon);
  controls::DrawPicture(dc, st->bitmap, st->icon, PlaceImage(style, r, size), size);
}

// The caption or picture in r; answers the rectangle the text took (for the focus frame).
Rect DrawContent(Hwnd hwnd, Hdc dc, const ButtonState* st, Rect r, uint32_t defaultHorizontal) {
  uint32_t style = StyleOf(hwnd);
  // A picture style with no picture set yet falls through to the caption.
  if ((style & (kBsBitmap | kBsIcon)) && (st->bitmap || st->icon)) {
    DrawImage(dc, st, style, r);
    return r;
  }
  std::string text = controls::TextOf(hwnd);
  uint32_t format = TextFormat(style, defaultHorizontal);
  SetBkMode(dc, kTransparent);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(kColorGrayText));
  Rect measured = r;
  // Measures in a copy of r, so a wrapped caption breaks at the width it will be drawn in. The
  // vertical flags are masked out because only the size is wanted.
  DrawText(dc, text.c_str(), -1, &measured, (format & ~kDtVCenter & ~kDtBottom) | kDtCalcRect);
  if (style & kBsMultiLine) {
    // Word-wrapped captions are centred vertically by hand; DrawText does it for one line.
    int height = measured.Height();
    int top = r.top + (r.Height() - height) / 2;
    if ((style & kBsVCenter) == kBsTop) top = r.top;
    if ((style & kBsVCenter) == kBsBottom) top = r.bottom - height;
    Rect lines{r.left, top, r.right, top + height};
    DrawText(dc, text.c_str(), -1, &lines, format);
  } else {
    DrawText(dc, text.c_str(), -1, &r, format);
  }
  // The text's own box, placed as the format places it, for the focus frame.
  int width = std::min(measured.Width(), r.Width());
  // Clamped like the width, so a caption too large for r cannot push the box outside it.
  int height = std::min(measured.Height(), r.Height());
  Rect box{r.left, r.top, r.left + width, r.top + height};
  // For a single centred line of 40 by 16 in a rectangle of 100 by 20, the box moves right by (100
  // - 40) / 2 = 30 and down by (20 - 16) / 2 = 2.
  if (format & kDtCenter) OffsetRect(&box, (r.Width() - width) / 2, 0);
  if (format & kDtRight) OffsetRect(&box, r.Width() - width, 0);
  if (format & kDtVCenter) OffsetRect(&box, 0, (r.Height() - height) / 2);
  if (format & kDtBottom) OffsetRect(&box, 0, r.Height() - height);
  return box;
}

// The button type is one value, so an owner-drawn button cannot also carry the default type; its
// dialog is asked instead. The reply holds the default button's id in the low word, valid only if
// the high word is kDcHasDefId.
bool IsDefault(Hwnd hwnd, uint32_t type) {
  if (type == kBsDefPushButton) return true;
  if (type != kBsOwnerDraw || !ParentIsDialog(hwnd)) return false;
  LResult def = SendMessage(GetParent(hwnd), kDmGetDefId, 0, 0);
  return HiWord(static_cast<uintptr_t>(def)) == kDcHasDefId &&
         LoWord(static_cast<uintptr_t>(def)) == GetDlgCtrlID(hwnd);
}

// The parent does all the drawing, during the send: the structure is on this stack frame, so the
// pointer is good only until SendMessage returns. Paint has already selected the control's font
// into dc.
void DrawOwnerDrawn(Hwnd hwnd, Hdc dc, const ButtonState* st) {
  DrawItemStruct item;
  item.CtlType = kOdtButton;
  item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
  item.itemAction = kOdaDrawEntire;
  item.itemState = (st->pushed ? kOdsSelected : 0) | (st->focused ? kOdsFocus : 0) |
                   (IsWindowEnabled(hwnd) ? 0 : kOdsDisabled) |
                   (IsDefault(hwnd, kBsOwnerDraw) ? kOdsDefault : 0);
  item.hwndItem = hwnd;
  item.hDC = dc;
  GetClientRect(hwnd, &item.rcItem);
  SendMessage(GetParent(hwnd), kWmDrawItem, item.CtlID, reinterpret_cast<LParam>(&item));
}

void DrawPush(Hwnd hwnd, Hdc dc, const ButtonState* st, bool pushedLook) {
  Rect r;
  GetClientRect(hwnd, &r);
  Hbrush face = controls::ParentBrush(hwnd, dc, kWmCtlColorBtn);
  FillRect(dc, &r, face);
  // Set after ParentBrush, so this colour wins over any text colour left in dc by that call;
  // DrawContent may still turn it grey for a disabled button.
  SetTextColor(dc, GetSysColor(kColorBtnText));
  // The dark border takes one pixel from each side before the 3D frame is drawn, so the frame and
  // the content shrink with it. A focused push button gets it even when it is not the default.
  if (IsDefault(hwnd, TypeOf(hwnd)) || (st->focused && IsPushType(TypeOf(hwnd)))) {
    FrameRect(dc, &r, GetSysColorBrush(kColorWindowFrame));
    InflateRect(&r, -1, -1);
  }
  Rect inner = controls::DrawFrame3d(dc, r, pushedLook);
  // Shifting the content one pixel right and down makes the face seem to sink; the focus frame,
  // taken from the same rectangle, moves with it.
  if (pushedLook) OffsetRect(&inner, 1, 1);
  Rect text = DrawContent(hwnd, dc, st, inner, kDtCenter);
  (void)text;
  if (st->focused) {
    Rect focus = inner;
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
}

// In a box at (0, 0) the first stroke runs from (3, 5) down to (5, 7) and up towards (10, 2). Two
// more passes, each a pixel lower, make the mark three pixels thick. The offsets are fixed and
// suit a box of kBoxSize.
void DrawCheckMark(Hdc dc, const Rect& box, ColorRef color) {
  Hpen pen = CreatePen(kPsSolid, 1, color);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(pen));
  for (int i = 0; i < 3; ++i) {
    MoveToEx(dc, box.left + 3, box.top + 5 + i, nullptr);
    LineTo(dc, box.left + 5, box.top + 7 + i);
    LineTo(dc, box.left + 10, box.top + 2 + i);
  }
  // The pen must leave the device context before it is deleted, as GDI does not delete a selected
  // object properly.
  SelectObject(dc, old);
  DeleteObject(HandleCast<Hgdiobj>(pen));
}

void DrawBox(Hdc dc, const ButtonState* st, bool radio, Rect box, bool enabled) {
  bool grey = st->pushed || !enabled;
  Hbrush inside = GetSysColorBrush(grey ? kColor3dFace : kColorWindow);
  if (radio) {
    Hgdiobj oldBrush = SelectObject(dc, HandleCast<Hgdiobj>(inside));
    Hpen outline = CreatePen(kPsSolid, 1, GetSysColor(kColor3dShadow));
    Hgdiobj oldPen = SelectObject(dc, HandleCast<Hgdiobj>(outline));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (st->check) {
      // An inset of 4 on each side of a 13-pixel box leaves a dot 5 pixels across. The stock brush
      // needs no deletion, and the brush saved in oldBrush is still the one to restore.
      SelectObject(dc, GetStockObject(kBlackBrush));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(HandleCast<Hgdiobj>(outline));
    return;
  }
  Rect inner = controls::DrawFrame3d(dc, box, true);
  // The third state differs from a plain check by a grey inside and a grey mark, whether or not
  // the button is pressed.
  FillRect(dc, &inner, st->check == kBstIndeterminate ? GetSysColorBrush(kColor3dFace) : inside);
  if (st->check == kBstChecked) DrawCheckMark(dc, box, GetSysColor(kColorWindowText));
  if (st->check == kBstIndeterminate) DrawCheckMark(dc, box, GetSysColor(kColor3dShadow));
}

void DrawCheckOrRadio(Hwnd hwnd, Hdc dc, const ButtonState* st) {
  uint32_t style = StyleOf(hwnd);
  Rect r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, controls::ParentBrush(hwnd, dc, kWmCtlColorStatic));
  // In a control 20 high the box starts (20 - 13) / 2 = 3 down. The caption then keeps clear of
  // the box by kBoxGap, so with the box on the left it starts 17 pixels in.
  int top = r.top + (r.Height() - kBoxSize) / 2;
  if ((style & kBsVCenter) == kBsTop) top = r.top;
  if ((style & kBsVCenter) == kBsBottom) top = r.bottom - kBoxSize;
  bool boxRight = (style & kBsLeftText) != 0;
  int left = boxRight ? r.right - kBoxSize : r.left;
  Rect box{left, top, left + kBoxSize, top + kBoxSize};
  DrawBox(dc, st, IsRadioType(style & kBsTypeMask), box, IsWindowEnabled(hwnd));
  Rect text = r;
  if (boxRight) {
    text.right -= kBoxSize + kBoxGap;
  } else {
    text.left += kBoxSize + kBoxGap;
  }
  Rect took = DrawContent(hwnd, dc, st, text, boxRight ? kDtRight : kDtLeft);
  if (st->focused) {
    InflateRect(&took, 1, 1);
    // The frame was grown by a pixel to clear the letters; the intersection keeps it inside the
    // client area.
    IntersectRect(&took, &took, &r);
    DrawFocusRect(dc, &took);
  }
}

void DrawGroupBox(Hwnd hwnd, Hdc dc, const ButtonState* st) {
  Rect r;
  GetClientRect(hwnd, &r);
  Hbrush brush = controls::ParentBrush(hwnd, dc, kWmCtlColorStatic);
  std::string text = controls::TextOf(hwnd);
  Size extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The top line starts at half the caption's height, so a caption 16 high has the line through
  // its middle at 8.
  Rect frame{r.left, r.top + extent.cy / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, kEdgeEtched, kBfRect);
  if (text.empty()) return;
  // Wipes the line behind the caption, with 2 pixels spare on each side of the text, and stops at
  // the right edge if the caption is too long. It must come after DrawEdge and before the text.
  Rect band{r.left + 8, r.top, std::min(r.right, r.left + 8 + extent.cx + 4), r.top + extent.cy};
  FillRect(dc, &band, brush);
  band.left += 2;
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(kColorGrayText));
  SetBkMode(dc, kTransparent);
  DrawText(dc, text.c_str(), -1, &band, kDtLeft | kDtSingleLine | kDtNoClip);
  (void)st;
}

void Paint(Hwnd hwnd, Hdc dc, const ButtonState* st) {
  uint32_t style = StyleOf(hwnd);
  uint32_t type = style & kBsTypeMask;
  // Selected before any branch because the painters measure text as well as draw it, and an
  // owner-drawing parent receives the same dc.
  Hgdiobj oldFont = controls::SelectControlFont(dc, st->font);
  if (type == kBsOwnerDraw) {
    DrawOwnerDrawn(hwnd, dc, st);
  } else if (type == kBsGroupBox) {
    DrawGroupBox(hwnd, dc, st);
  } else if ((IsCheckType(type) || IsRadioType(type)) && !(style & kBsPushLike)) {
    DrawCheckOrRadio(hwnd, dc, st);
  } else {
    // A check or radio button with kBsPushLike has no box, so it shows being checked by staying
    // pressed.
    DrawPush(hwnd, dc, st, st->pushed || (!IsPushType(type) && st->check != kBstUnchecked));
  }
  SelectObject(dc, oldFont);
}

// ---- Behaviour ----

// Every other auto radio button of the group is unchecked when one is clicked. The group
// runs from the WS_GROUP control at or before the button to the next WS_GROUP control.
void UncheckGroup(Hwnd hwnd) {
  Hwnd parent = GetParent(hwnd);
  if (!parent) return;
  std::vector<Hwnd> children;
  // The siblings are listed before any message is sent, so a handler that reorders windows cannot
  // upset the walk.
  for (Hwnd c = GetWindow(parent, kGwChild); c; c = GetWindow(c, kGwHwndNext))
    children.push_back(c);
  auto at = std::find(children.begin(), children.end(), hwnd);
  if (at == children.end()) return;
  // For siblings A, B, C, D with WS_GROUP on A and D, a click on C gives the range A to C. The
  // search for the end starts after the button, so its own WS_GROUP does not cut the group short.
  // With no such style on either side, the range runs to the first or last child.
  auto first = at;
  while (first != children.begin() && !(StyleOf(*first) & kWsGroup)) --first;
  auto end = at + 1;
  while (end != children.end() && !(StyleOf(*end) & kWsGroup)) ++end;
  for (auto it = first; it != end; ++it) {
    if (*it == hwnd || !controls::ClassIs(*it, kButtonClass)) continue;
    if ((StyleOf(*it) & kBsTypeMask) == kBsAutoRadioButton) SendMessage(*it, kBmSetCheck, 0, 0);
  }
}

// The automatic types change their check first, through kBmSetCheck, so the parent already sees
// the new state when kBnClicked arrives. The other types leave the check to the parent.
void Click(Hwnd hwnd) {
  ButtonState* st = StateOf<ButtonState>(hwnd);
  if (!st) return;
  switch (TypeOf(hwnd)) {
    case kBsAutoCheckBox:
      SendMessage(hwnd, kBmSetCheck, st->check ? kBstUnchecked : kBstChecked, 0);
      break;
    case kBsAuto3State:
      // Cycles unchecked, checked, indeterminate and back: 0, 1, 2, 0.
      SendMessage(hwnd, kBmSetCheck, (st->check + 1) % 3, 0);
      break;
    case kBsAutoRadioButton:
      SendMessage(hwnd, kBmSetCheck, kBstChecked, 0);
      UncheckGroup(hwnd);
      break;
    default:
      break;
  }
  // A subclass or a sibling may have destroyed the button while handling the messages above.
  if (IsWindow(hwnd)) controls::NotifyParent(hwnd, kBnClicked);
}

// Tells the dialog's keyboard handling what the button is; a group box answers as static because
// it takes no keyboard input.
LResult DlgCode(uint32_t type) {
  switch (type) {
    case kBsPushButton:
      return kDlgcButton | kDlgcUndefPushButton;
    case kBsDefPushButton:
      return kDlgcButton | kDlgcDefPushButton;
    case kBsRadioButton:
    case kBsAutoRadioButton:
      return kDlgcButton | kDlgcRadioButton;
    case kBsGroupBox:
      return kDlgcStatic;
    default:
      return kDlgcButton;
  }
}

void SetCheck(Hwnd hwnd, ButtonState* st, WParam value) {
  uint32_t type = TypeOf(hwnd);
  if (!IsCheckType(type) && !IsRadioType(type)) return;
  uint32_t check = static_cast<uint32_t>(value) & 3u;
  // Types without a third state treat it as checked.
  if (check == kBstIndeterminate && type != kBs3State && type != kBsAuto3State) check = kBstChecked;
  if (IsRadioType(type)) {
    // The checked radio button of a group is the one Tab stops at.
    uint32_t style = StyleOf(hwnd);
    // Runs even if the check stays the same, so the tab stop always follows the last value set.
    // UncheckGroup sends kBmSetCheck too, which takes the tab stop from the other auto radio
    // buttons.
    SetWindowLong(hwnd, kGwlStyle,
                  static_cast<int32_t>(check ? style | kWsTabStop : style & ~kWsTabStop));
  }
  if (check != st->check) {
    st->check = check;
    Redraw(hwnd);
  }
}

void SetPushed(Hwnd hwnd, ButtonState* st, bool pushed) {
  // A repeated state stops here, so the parent does not get kBnHilite or kBnUnhilite twice for one
  // change.
  if (pushed == st->pushed) return;
  st->pushed = pushed;
  Redraw(hwnd);
  // Last on purpose: the parent may destroy the button in reply, and st is not touched again.
  if (StyleOf(hwnd) & kBsNotify) controls::NotifyParent(hwnd, pushed ? kBnHilite : kBnUnhilite);
}

void BeginPress(Hwnd hwnd) {
  // Focus changes first, since it notifies other windows and may destroy this one; only then is
  // the state fetched.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  ButtonState* st = StateOf<ButtonState>(hwnd);
  if (!st) return;
  st->tracking = true;
  SetCapture(hwnd);
  SendMessage(hwnd, kBmSetState, 1, 0);
}

void EndPress(Hwnd hwnd, LParam lParam) {
  ButtonState* st = StateOf<ButtonState>(hwnd);
  if (!st || !st->tracking) return;
  // Cleared before the capture is released, so that the resulting kWmCaptureChanged does not take
  // this for a lost press and send a second release.
  st->tracking = false;
  bool inside = controls::InsideClient(hwnd, lParam);
  SendMessage(hwnd, kBmSetState, 0, 0);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (inside && IsWindow(hwnd)) Click(hwnd);
}

LResult OnKey(Hwnd hwnd, ButtonState* st, uint32_t message, WParam key, LParam lParam) {
  if (key != kVkSpace || TypeOf(hwnd) == kBsGroupBox) {
    return DefWindowProc(hwnd, message, key, lParam);
  }
  if (message == kWmKeyDown) {
    // Auto-repeat sends further key-downs while Space is held, and spaceDown ignores them. Space
    // does nothing while the mouse holds the button.
    if (!st->spaceDown && !st->tracking) {
      st->spaceDown = true;
      SendMessage(hwnd, kBmSetState, 1, 0);
    }
    return 0;
  }
  if (st->spaceDown) {
    // Cleared before the send, so a focus loss caused by it finds no press to cancel. A key-up
    // whose key-down went to another window finds the flag unset and does not click.
    st->spaceDown = false;
    SendMessage(hwnd, kBmSetState, 0, 0);
    Click(hwnd);
  }
  return 0;
}

// Hands back the previous handle and never deletes it, so its disposal is up to the caller. An
// unknown kind changes nothing and gives 0.
LResult SetImage(Hwnd hwnd, ButtonState* st, WParam kind, LParam image) {
  LResult old = 0;
  if (kind == kImageBitmap) {
    old = reinterpret_cast<LResult>(st->bitmap);
    st->bitmap = reinterpret_cast<Hbitmap>(image);
  } else if (kind == kImageIcon) {
    old = reinterpret_cast<LResult>(st->icon);
    st->icon = reinterpret_cast<Hicon>(image);
  }
  Redraw(hwnd);
  return old;
}

LResult ButtonProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmNcCreate) controls::CreateState<ButtonState>(hwnd);
  ButtonState* st = StateOf<ButtonState>(hwnd);
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no state and get default
  // handling.
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  LResult common = 0;
  // Runs before the switch, so a message it reports as handled never reaches the cases below.
  if (controls::CommonMessage(hwnd, message, wParam, lParam, st, Paint, &common)) return common;
  switch (message) {
    case kWmNcDestroy:
      controls::DeleteState<ButtonState>(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmGetDlgCode:
      return DlgCode(TypeOf(hwnd));
    case kWmNcHitTest:
      // Lets the mouse through to the windows beneath, so controls placed within the frame can be
      // clicked.
      if (TypeOf(hwnd) == kBsGroupBox) return kHtTransparent;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmSetFocus:
      st->focused = true;
      Redraw(hwnd);
      if (StyleOf(hwnd) & kBsNotify) controls::NotifyParent(hwnd, kBnSetFocus);
      return 0;
    case kWmKillFocus:
      st->focused = false;
      // Losing the focus with Space held cancels the press: the button comes up but no click
      // follows.
      if (st->spaceDown) {
        st->spaceDown = false;
        SendMessage(hwnd, kBmSetState, 0, 0);
      }
      Redraw(hwnd);
      if (IsWindow(hwnd) && (StyleOf(hwnd) & kBsNotify)) controls::NotifyParent(hwnd, kBnKillFocus);
      return 0;
    case kWmLButtonDown:
      if (TypeOf(hwnd) != kBsGroupBox) BeginPress(hwnd);
      return 0;
    case kWmLButtonDblClk: {
      // The second press of a double click is a press like the first; radio and
      // owner-drawn buttons (any button with BS_NOTIFY) also say it was a double click.
      uint32_t type = TypeOf(hwnd);
      if (type == kBsGroupBox) return 0;
      // The type was read beforehand because this call can end with the window gone, which is also
      // why IsWindow is checked next.
      BeginPress(hwnd);
      if (IsWindow(hwnd) &&
          (IsRadioType(type) || type == kBsOwnerDraw || (StyleOf(hwnd) & kBsNotify)))
        controls::NotifyParent(hwnd, kBnDoubleClicked);
      return 0;
    }
    case kWmMouseMove:
      if (st->tracking && GetCapture() == hwnd) {
        bool inside = controls::InsideClient(hwnd, lParam);
        // Dragging out of the button lifts it and dragging back presses it again, with a message
        // only when the edge is crossed. tracking stays set, so a return still counts.
        if (inside != st->pushed) SendMessage(hwnd, kBmSetState, inside ? 1 : 0, 0);
      }
      return 0;
    case kWmLButtonUp:
      EndPress(hwnd, lParam);
      return 0;
    case kWmCaptureChanged:
      // Still set only if the capture went elsewhere in mid-press, in which case the button comes
      // up without a click.
      if (st->tracking) {
        st->tracking = false;
        SendMessage(hwnd, kBmSetState, 0, 0);
      }
      return 0;
    case kWmKeyDown:
    case kWmKeyUp:
      return OnKey(hwnd, st, message, wParam, lParam);
    case kBmClick:
      if (IsWindowEnabled(hwnd) && TypeOf(hwnd) != kBsGroupBox) {
        // Both state changes are sent so a subclass sees a full press and release, but neither
        // focus nor capture moves.
        SendMessage(hwnd, kBmSetState, 1, 0);
        SendMessage(hwnd, kBmSetState, 0, 0);
        Click(hwnd);
      }
      return 0;
    case kBmGetCheck:
      return (IsCheckType(TypeOf(hwnd)) || IsRadioType(TypeOf(hwnd))) ? st->check : 0;
    case kBmSetCheck:
      SetCheck(hwnd, st, wParam);
      return 0;
    case kBmGetState:
      return st->check | (st->pushed ? kBstPushed : 0) | (st->focused ? kBstFocus : 0);
    case kBmSetState:
      SetPushed(hwnd, st, wParam != 0);
      return 0;
    case kBmSetStyle: {
      uint32_t style = StyleOf(hwnd);
      // Only the low word, which holds the button styles, is replaced: 0x50010000 with a wParam of
      // 1 becomes 0x50010001, so visibility and the tab stop survive.
      SetWindowLong(hwnd, kGwlStyle,
                    static_cast<int32_t>((style & 0xFFFF0000u) | (wParam & 0xFFFFu)));
      if (lParam) Redraw(hwnd);
      return 0;
    }
    case kBmGetImage:
      return wParam == kImageBitmap ? reinterpret_cast<LResult>(st->bitmap)
             : wParam == kImageIcon ? reinterpret_cast<LResult>(st->icon)
                                    : 0;
    case kBmSetImage:
      return SetImage(hwnd, st, wParam, lParam);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() {
  // With kCsDblClks a quick second press arrives as kWmLButtonDblClk instead of kWmLButtonDown,
  // which is why that case starts a press too.
  controls::RegisterControlClass(kButtonClass, ButtonProc, kIdcArrow, kCsDblClks);
}

}  // namespace plat
