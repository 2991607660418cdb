// The tool bar and the tool-tip window it shows. Images come from bitmaps cut into cells of
// the bitmap size; light grey in an image is its background and lets the button face show
// through, as the system's tool bar bitmaps are drawn. Disabled buttons show their image
// embossed.
#include "platform/controls/Toolbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"

namespace plat::controls {

namespace {

constexpr uintptr_t kTipTimer = 0x5454;
// Milliseconds between checks of the pointer while it is over a button, so a tip that is due after
// kToolTipDelay (500) can appear up to about one poll later.
constexpr uint32_t kTipPoll = 100;
constexpr int kSeparatorWidth = 8;
constexpr int kTopPadding = 2;
// Compared with GetPixel for an exact match in DrawImage, so a grey that differs by one step in
// one channel is drawn as part of the image.
constexpr ColorRef kImageBackground = 0x00C0C0C0;
constexpr uint16_t kBnClicked = 0;

// ---- The tool-tip window ----

struct TipState {
  Hfont font = nullptr;
  // Tips start out allowed. RequestTip looks at this flag through TipActive before it asks the
  // parent for text, so an inactive tip costs no notification.
  bool active = true;
};

LResult TipProcBody(Hwnd hwnd, TipState* s, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmPaint: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      Rect r;
      GetClientRect(hwnd, &r);
      FillSys(dc, r, kColorInfoBk);
      FrameRect(dc, &r, GetSysColorBrush(kColorInfoText));
      char text[256] = {};
      GetWindowText(hwnd, text, sizeof text);
      Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
      SetBkMode(dc, kTransparent);
      SetTextColor(dc, GetSysColor(kColorInfoText));
      Rect t{r.left + 3, r.top, r.right - 2, r.bottom};
      DrawText(dc, text, -1, &t, kDtSingleLine | kDtVCenter | kDtNoPrefix);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // The paint handler fills the whole client area itself, so reporting the background as erased
    // avoids a flash of another colour first.
    case kWmEraseBkgnd:
      return 1;
    // Being transparent to hit tests lets mouse messages go to the window beneath, so a tip that
    // lies over a button does not take its clicks.
    case kWmNcHitTest:
      return kHtTransparent;
    // Clicking must not activate the popup, or the program's own window would lose the activation.
    case kWmMouseActivate:
      return kMaNoActivate;
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wParam);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kTtmActivate:
      s->active = wParam != 0;
      if (!s->active) ShowWindow(hwnd, kSwHide);
      return 0;
    // Hides the tip without touching the active flag, so the next request can show it again.
    case kTtmPop:
      ShowWindow(hwnd, kSwHide);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

bool TipActive(Hwnd tip) {
  TipState* s = StateOf<TipState>(tip);
  return s && s->active;
}

// Shows a tip with its lower-left corner below the pointer, kept on the desktop.
void ShowTip(Hwnd tip, const std::string& text, Point cursor) {
  SetWindowText(tip, text.c_str());
  Hdc dc = CreateCompatibleDC(nullptr);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(nullptr)));
  Size extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The extra width covers the insets the tip's paint handler takes off the text rectangle, 3 on
  // the left and 2 on the right, and its one-pixel frame.
  int width = extent.cx + 8, height = LineHeight(nullptr) + 4;
  Size desk = GetDesktopSize();
  // The inner max keeps the upper bound of clamp from going below 0 when the tip is wider than the
  // desktop; clamp needs ordered bounds.
  int x = std::clamp(cursor.x, 0, std::max(0, desk.cx - width));
  int y = cursor.y + 20;
  if (y + height > desk.cy) y = cursor.y - height - 2;
  // The tip is shown without activation, so the keyboard focus stays where the user is working.
  SetWindowPos(tip, kHwndTopmost, x, y, width, height, kSwpShowWindow | kSwpNoActivate);
  InvalidateRect(tip, nullptr, true);
}

// ---- The tool bar ----

struct Images {
  Hbitmap bitmap = nullptr;
  int count = 0;
  bool owned = false;
};

// State of one tool bar, shared by two flows. A press sets pressed and pressedOver, mouse moves
// update pressedOver, and the release leads to Click, which notifies the parent. Without a press,
// moves and the timer go through Hover, which tracks hot and leads to RequestTip. The fields hot,
// pressed and tipShown are indexes into buttons, with -1 for none, so whatever reorders the
// buttons has to consider them.
struct ToolbarState {
  std::vector<TbButton> buttons;
  std::vector<Images> images;
  uint32_t structSize = sizeof(TbButton);
  Size bitmapSize{16, 15};
  Size buttonSize{23, 22};
  Hwnd tip = nullptr;
  int pressed = -1;
  // Whether the pointer is still on the pressed button. It has meaning only while pressed is 0 or
  // more.
  bool pressedOver = false;
  int hot = -1;        // the button under the pointer, for its tip
  int tipShown = -1;   // the button whose tip shows
  // Set before the parent answers, so a parent that supplies no text is not asked again at every
  // timer tick.
  bool asked = false;  // the parent was asked for the hot button's tip
  uint32_t hoverSince = 0;
};

int Count(const ToolbarState* s) { return static_cast<int>(s->buttons.size()); }
bool Valid(const ToolbarState* s, intptr_t i) { return i >= 0 && i < Count(s); }
bool IsSeparator(const TbButton& b) { return b.fsStyle & kTbstyleSep; }

// Adds up the widths from the left, hidden buttons counting as zero. With the default sizes, a
// push button, a separator with iBitmap 0 and a second push button start at 0, 23 and 31, and the
// last one covers x 31 to 54 and y 2 to 24. The index must be below Count; a negative one gives an
// empty rectangle.
Rect ButtonRect(const ToolbarState* s, int index) {
  int x = 0;
  for (int i = 0; i <= index; ++i) {
    const TbButton& b = s->buttons[static_cast<size_t>(i)];
    int width = 0;
    if (!(b.fsState & kTbstateHidden))
      width = IsSeparator(b) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : s->buttonSize.cx;
    if (i == index) return Rect{x, kTopPadding, x + width, kTopPadding + s->buttonSize.cy};
    x += width;
  }
  return Rect{};
}

// Separators and hidden buttons are passed over, so the press and hover code never gets one of
// them as a target. Disabled buttons are returned, which lets them have tips; callers that act on
// a click test the enabled bit themselves.
int ButtonAt(const ToolbarState* s, Point p) {
  for (int i = 0; i < Count(s); ++i) {
    const TbButton& b = s->buttons[static_cast<size_t>(i)];
    if (IsSeparator(b) || (b.fsState & kTbstateHidden)) continue;
    Rect r = ButtonRect(s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// The first match wins, so a second button with the same command id cannot be reached through the
// messages that take an id. Separators take part in the search too, with whatever id they carry.
int IndexOfCommand(const ToolbarState* s, intptr_t id) {
  for (int i = 0; i < Count(s); ++i) {
    if (s->buttons[static_cast<size_t>(i)].idCommand == id) return i;
  }
  return -1;
}

void InvalidateButton(Hwnd hwnd, const ToolbarState* s, int index) {
  if (!Valid(s, index)) return;
  Rect r = ButtonRect(s, index);
  InvalidateRect(hwnd, &r, true);
}

// Sets or clears state bits of the button with a command id; false without one.
bool ChangeState(Hwnd hwnd, ToolbarState* s, WParam id, uint8_t bits, bool on) {
  // Narrowing to int first makes the id compare like the int in idCommand: an id of -1 that
  // arrives as 0xFFFFFFFF is still found.
  int i = IndexOfCommand(s, static_cast<intptr_t>(static_cast<int>(id)));
  if (i < 0) return false;
  uint8_t& state = s->buttons[static_cast<size_t>(i)].fsState;
  uint8_t now = on ? static_cast<uint8_t>(state | bits) : static_cast<uint8_t>(state & ~bits);
  if (now != state) {
    state = now;
    // Hiding or showing a button moves the ones to its right, so the whole bar is redrawn; other
    // bits change only this button's look.
    if (bits & kTbstateHidden)
      InvalidateRect(hwnd, nullptr, true);
    else
      InvalidateButton(hwnd, s, i);
  }
  return true;
}

// Draws image `index` at (x, y): its background left out, embossed when disabled.
void DrawImage(Hdc dc, const ToolbarState* s, int index, int x, int y, bool enabled) {
  int first = 0;
  for (const Images& set : s->images) {
    if (index >= first && index < first + set.count) {
      Hdc mem = CreateCompatibleDC(dc);
      Hgdiobj old = SelectObject(mem, HandleCast<Hgdiobj>(set.bitmap));
      int sx = (index - first) * s->bitmapSize.cx;
      ColorRef light = GetSysColor(kColor3dHighlight), shadow = GetSysColor(kColor3dShadow);
      for (int py = 0; py < s->bitmapSize.cy; ++py) {
        for (int px = 0; px < s->bitmapSize.cx; ++px) {
          ColorRef c = GetPixel(mem, sx + px, py);
          // GetPixel gives kClrInvalid outside the bitmap, so a set that claims more images than
          // its bitmap holds leaves those cells blank.
          if (c == kClrInvalid || c == kImageBackground) continue;
          if (enabled) {
            SetPixelV(dc, x + px, y + py, c);
          } else if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160) {
            // Only darker pixels form the embossed shape: 0x00808080 sums to 384, below 480, and
            // is drawn, while 0x0000FFFF sums to 510 and is left out. The highlight goes one pixel
            // down and right, and pixels visited later put their shadow over it, so the highlight
            // remains only along the edges of the shape.
            SetPixelV(dc, x + px + 1, y + py + 1, light);
            SetPixelV(dc, x + px, y + py, shadow);
          }
        }
      }
      SelectObject(mem, old);
      DeleteDC(mem);
      return;
    }
    first += set.count;
  }
}

void Paint(Hwnd hwnd, ToolbarState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  for (int i = 0; i < Count(s); ++i) {
    const TbButton& b = s->buttons[static_cast<size_t>(i)];
    if (b.fsState & kTbstateHidden) continue;
    Rect r = ButtonRect(s, i);
    if (IsSeparator(b)) {
      // A two-pixel line in the middle of the gap: a separator from x 23 to 31 gets its line from
      // 26 to 28.
      Rect line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
      DrawEdge(dc, &line, kEdgeEtched, kBfLeft);
      continue;
    }
    bool enabled = (b.fsState & kTbstateEnabled) && IsWindowEnabled(hwnd);
    // A button looks pressed through its state bits or through the mouse, and the mouse counts
    // only while the pointer is over the button. Dragging off therefore raises a plain button
    // again, while a checked one stays down.
    bool down =
        (b.fsState & (kTbstatePressed | kTbstateChecked)) || (i == s->pressed && s->pressedOver);
    Rect face = r;
    FillSys(dc, face, kColor3dFace);
    if ((b.fsState & kTbstateChecked) && !(i == s->pressed && s->pressedOver)) {
      Rect inner = face;
      InflateRect(&inner, -2, -2);
      FillSys(dc, inner, kColor3dLight);
    }
    DrawEdge(dc, &face, down ? kEdgeSunken : kEdgeRaised, kBfRect);
    // The image is centred and moves one pixel right and down with a sunken face. A 16 by 15 image
    // on a 23 by 22 button starts at offset 3, 3, or 4, 4 when down.
    int x = r.left + (r.Width() - s->bitmapSize.cx) / 2 + (down ? 1 : 0);
    int y = r.top + (r.Height() - s->bitmapSize.cy) / 2 + (down ? 1 : 0);
    DrawImage(dc, s, b.iBitmap, x, y, enabled);
  }
  EndPaint(hwnd, &ps);
}

void HideTip(ToolbarState* s) {
  if (s->tip && s->tipShown >= 0) ShowWindow(s->tip, kSwHide);
  s->tipShown = -1;
}

// Asks the parent for the tip text and shows it at the pointer. Nothing is asked without a tip
// window, while tips are inactive or for an invalid index. The tip counts as shown only when there
// was text.
void RequestTip(Hwnd hwnd, ToolbarState* s, int index) {
  if (!s->tip || !TipActive(s->tip) || !Valid(s, index)) return;
  s->asked = true;
  const TbButton& b = s->buttons[static_cast<size_t>(index)];
  NmTtDispInfo info;
  // Pointing at szText beforehand means a parent that only fills that buffer needs to set nothing
  // else.
  info.lpszText = info.szText;
  NotifyTo(GetParent(hwnd), s->tip, static_cast<uintptr_t>(b.idCommand), kTtnNeedText, &info.hdr);
  // The parent's handler runs arbitrary code and may have destroyed the tool bar, so the state
  // must not be touched before this check.
  if (!IsWindow(hwnd)) return;
  std::string text;
  // A small integer in the pointer is a string resource id, which must not be read as text; it
  // yields a tip only when the module is given as well.
  if (info.lpszText && IsIntResource(info.lpszText)) {
    if (info.hinst) text = LoadStringText(info.hinst, IntResourceId(info.lpszText));
  } else if (info.lpszText) {
    text = info.lpszText;
  }
  if (text.empty()) return;
  Point cursor;
  GetCursorPos(&cursor);
  ShowTip(s->tip, text, cursor);
  s->tipShown = index;
}

// The pointer is (or is no longer) over a button: the tip waits, shows or goes.
void Hover(Hwnd hwnd, ToolbarState* s, int index) {
  if (index == s->hot) return;
  s->hot = index;
  s->asked = false;
  // Read before HideTip, which resets tipShown to -1.
  bool showing = s->tipShown >= 0;
  HideTip(s);
  if (index < 0) {
    KillTimer(hwnd, kTipTimer);
    return;
  }
  if (showing) {
    // Moving from one button to the next keeps tips showing without a new wait.
    RequestTip(hwnd, s, index);
  } else {
    s->hoverSince = GetMessageTime();
  }
  // The timer runs even when a tip is already up, because its polling is what notices the pointer
  // leaving the bar for another window, where no more mouse moves arrive here. Setting the same id
  // again replaces the running timer.
  SetTimer(hwnd, kTipTimer, kTipPoll, nullptr);
}

// Works out afresh which button is under the pointer. A change goes through Hover; otherwise a tip
// is requested once the pointer has rested long enough, no button is pressed and the parent has
// not been asked yet.
void TipTimer(Hwnd hwnd, ToolbarState* s) {
  Point p;
  GetCursorPos(&p);
  Rect wr;
  GetWindowRect(hwnd, &wr);
  ScreenToClient(hwnd, &p);
  Hwnd under = WindowFromPoint(Point{p.x + wr.left, p.y + wr.top});
  // The tip itself counts as part of the bar, so a tip under the pointer does not cause its own
  // hiding.
  int index = (under == hwnd || under == s->tip) ? ButtonAt(s, p) : -1;
  if (index != s->hot) {
    Hover(hwnd, s, index);
    return;
  }
  // The unsigned difference stays right when the message clock wraps: from 0xFFFFFF00 to
  // 0x00000100 gives 512, which is past the 500 limit.
  if (index >= 0 && !s->asked && s->pressed < 0 &&
      GetMessageTime() - s->hoverSince >= kToolTipDelay) {
    RequestTip(hwnd, s, index);
  }
}

// Updates the check state first and notifies the parent last, so a handler that queries the button
// sees the new state. The caller must pass a valid index of an enabled button.
void Click(Hwnd hwnd, ToolbarState* s, int index) {
  TbButton& b = s->buttons[static_cast<size_t>(index)];
  if (b.fsStyle & kTbstyleCheck) {
    if ((b.fsStyle & kTbstyleGroup) == kTbstyleGroup &&
        (b.fsStyle & kTbstyleCheckGroup) == kTbstyleCheckGroup) {
      // A group of check buttons holds one checked button, found between separators.
      int first = index, last = index;
      while (first > 0 && (s->buttons[static_cast<size_t>(first - 1)].fsStyle &
                           kTbstyleCheckGroup) == kTbstyleCheckGroup)
        --first;
      while (last + 1 < Count(s) && (s->buttons[static_cast<size_t>(last + 1)].fsStyle &
                                     kTbstyleCheckGroup) == kTbstyleCheckGroup)
        ++last;
      for (int i = first; i <= last; ++i) {
        if (i != index)
          s->buttons[static_cast<size_t>(i)].fsState &= static_cast<uint8_t>(~kTbstateChecked);
      }
      b.fsState |= kTbstateChecked;
      InvalidateRect(hwnd, nullptr, true);
    } else {
      b.fsState ^= kTbstateChecked;
    }
  }
  InvalidateButton(hwnd, s, index);
  // The id is copied out before the message is sent, since the handler may change the buttons and
  // leave the reference dangling. Nothing here touches the state after the send.
  int id = b.idCommand;
  if (Hwnd parent = GetParent(hwnd)) {
    SendMessage(parent, kWmCommand, MakeWParam(static_cast<uint32_t>(id), kBnClicked),
                reinterpret_cast<LParam>(hwnd));
  }
}

// Fits the bar to its parent's width at the top edge, unless styles say otherwise. With default
// buttons the height is 22 + 4, plus 2 for the divider, 28 in all. kCcsNoParentAlign keeps
// position and width, kCcsNoMoveY keeps only the vertical position, and kCcsNoResize turns the
// whole step off.
void AutoSize(Hwnd hwnd, ToolbarState* s) {
  uint32_t style = static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle));
  if (style & kCcsNoResize) return;
  Hwnd parent = GetParent(hwnd);
  Rect pr{};
  if (parent) GetClientRect(parent, &pr);
  Rect wr;
  GetWindowRect(hwnd, &wr);
  Point tl{wr.left, wr.top};
  // A child window is positioned in its parent's client coordinates, while GetWindowRect answers
  // in screen coordinates.
  if (parent) ScreenToClient(parent, &tl);
  int height = s->buttonSize.cy + 2 * kTopPadding + ((style & kCcsNoDivider) ? 0 : 2);
  bool align = !(style & kCcsNoParentAlign);
  int y = align && !(style & kCcsNoMoveY) ? 0 : tl.y;
  int x = align ? 0 : tl.x;
  int width = align ? pr.Width() : wr.Width();
  SetWindowPos(hwnd, nullptr, x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
}

// Takes a copy with the reserved bytes cleared, so kTbGetButton later hands back zeros there
// whatever the program passed in.
TbButton ReadButton(const TbButton* in) {
  TbButton b = *in;
  std::fill(std::begin(b.bReserved), std::end(b.bReserved), uint8_t{0});
  return b;
}

LResult ToolbarProcBody(Hwnd hwnd, ToolbarState* s, uint32_t message, WParam wParam,
                        LParam lParam) {
  switch (message) {
    case kWmCreate: {
      auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
      // The tip popup is created hidden and empty, only for bars that have the style at creation;
      // ShowTip gives it text, size and place.
      if (cs->style & kTbstyleToolTips) {
        s->tip =
            CreateWindowEx(kWsExTopmost | kWsExToolWindow, kTooltipsClass, "", kWsPopup | kWsBorder,
                           0, 0, 0, 0, hwnd, nullptr, cs->hInstance, nullptr);
      }
      return 0;
    }
    case kWmDestroy:
      KillTimer(hwnd, kTipTimer);
      if (s->tip) DestroyWindow(s->tip);
      s->tip = nullptr;
      // Only bitmaps loaded by kTbAddBitmap from a module are deleted; handles the program passed
      // in are left to it.
      for (Images& set : s->images) {
        if (set.owned) DeleteObject(HandleCast<Hgdiobj>(set.bitmap));
      }
      s->images.clear();
      return 0;
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmLButtonDown:
    // A double click counts as another press, so fast repeated clicks each deliver a command.
    case kWmLButtonDblClk: {
      HideTip(s);
      int i = ButtonAt(s, Point{GetXLParam(lParam), GetYLParam(lParam)});
      if (i < 0 || !(s->buttons[static_cast<size_t>(i)].fsState & kTbstateEnabled)) return 0;
      s->pressed = i;
      s->pressedOver = true;
      // Capture keeps moves and the release coming here when the pointer leaves the window, which
      // the drag-off tracking needs.
      SetCapture(hwnd);
      InvalidateButton(hwnd, s, i);
      return 0;
    }
    case kWmMouseMove: {
      Point p{GetXLParam(lParam), GetYLParam(lParam)};
      int i = ButtonAt(s, p);
      // During a press only the pressed button reacts: sliding onto a neighbour raises the first
      // one without pressing the second, and no tips are handled.
      if (s->pressed >= 0) {
        bool over = i == s->pressed;
        if (over != s->pressedOver) {
          s->pressedOver = over;
          InvalidateButton(hwnd, s, s->pressed);
        }
        return 0;
      }
      Hover(hwnd, s, i);
      return 0;
    }
    case kWmLButtonUp: {
      if (s->pressed < 0) return 0;
      int i = s->pressed;
      bool over = s->pressedOver;
      // The press is cleared before ReleaseCapture, because that call brings kWmCaptureChanged,
      // which would otherwise treat this release as a cancelled press. The copies in i and over
      // carry the result on.
      s->pressed = -1;
      s->pressedOver = false;
      ReleaseCapture();
      InvalidateButton(hwnd, s, i);
      // Checked again at release, since the button may have been removed or disabled while it was
      // held down.
      if (over && Valid(s, i) && (s->buttons[static_cast<size_t>(i)].fsState & kTbstateEnabled))
        Click(hwnd, s, i);
      return 0;
    }
    case kWmCaptureChanged:
      // Another window took the capture, so the press ends without a click. The button is
      // invalidated while its index is still known.
      if (s->pressed >= 0) {
        InvalidateButton(hwnd, s, s->pressed);
        s->pressed = -1;
      }
      return 0;
    case kWmTimer:
      if (wParam == kTipTimer) {
        TipTimer(hwnd, s);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmSize:
    // Paint reads the window's enabled state for each button, so a change affects them all.
    case kWmEnable:
      InvalidateRect(hwnd, nullptr, true);
      return 0;

    case kTbButtonStructSize:
      s->structSize = static_cast<uint32_t>(wParam);
      return 0;
    // Adds a set of wParam images and answers the number of its first image, which the program
    // adds to its own offsets for iBitmap. After sets of 5 and 3 images the next one starts at 8.
    // Failure answers -1 and adds no set.
    case kTbAddBitmap: {
      auto* in = reinterpret_cast<const TbAddBitmapRecord*>(lParam);
      if (!in || wParam == 0) return -1;
      Images set;
      set.count = static_cast<int>(wParam);
      // Without a module nID is a bitmap handle; with one it is a resource id or a pointer to a
      // resource name.
      if (!in->hInst) {
        set.bitmap = HandleFromValue<Hbitmap>(in->nID);
      } else {
        set.bitmap = LoadBitmap(in->hInst, IsIntResource(reinterpret_cast<const char*>(in->nID))
                                               ? MakeIntResource(static_cast<uint32_t>(in->nID))
                                               : reinterpret_cast<const char*>(in->nID));
        set.owned = true;
      }
      if (!set.bitmap || GetObjectType(HandleCast<Handle>(set.bitmap)) != kObjBitmap) return -1;
      int first = 0;
      for (const Images& other : s->images) first += other.count;
      s->images.push_back(set);
      InvalidateRect(hwnd, nullptr, true);
      return first;
    }
    case kTbAddButtons:
    case kTbInsertButton: {
      auto* in = reinterpret_cast<const TbButton*>(lParam);
      if (!in) return 0;
      if (message == kTbAddButtons) {
        for (WParam k = 0; k < wParam; ++k) s->buttons.push_back(ReadButton(in + k));
      } else {
        // An index past the end appends and a negative one inserts at the front, so insertion does
        // not fail on range.
        int at = std::clamp(static_cast<int>(wParam), 0, Count(s));
        s->buttons.insert(s->buttons.begin() + at, ReadButton(in));
      }
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kTbDeleteButton:
      if (!Valid(s, static_cast<intptr_t>(wParam))) return 0;
      s->buttons.erase(s->buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting shifts the later buttons down by one, so remembered indexes could point at the
      // wrong button and are dropped.
      s->hot = s->pressed = -1;
      HideTip(s);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kTbGetButton:
      if (!Valid(s, static_cast<intptr_t>(wParam)) || !lParam) return 0;
      *reinterpret_cast<TbButton*>(lParam) = s->buttons[wParam];
      return 1;
    case kTbButtonCount:
      return Count(s);
    case kTbCommandToIndex:
      return IndexOfCommand(s, static_cast<intptr_t>(static_cast<int>(wParam)));
    case kTbGetItemRect:
      if (!Valid(s, static_cast<intptr_t>(wParam)) || !lParam) return 0;
      *reinterpret_cast<Rect*>(lParam) = ButtonRect(s, static_cast<int>(wParam));
      return 1;
    case kTbEnableButton:
      return ChangeState(hwnd, s, wParam, kTbstateEnabled,
                         LoWord(static_cast<uintptr_t>(lParam)) != 0);
    // Affects this one button only; clearing the others of a group happens in Click.
    case kTbCheckButton:
      return ChangeState(hwnd, s, wParam, kTbstateChecked,
                         LoWord(static_cast<uintptr_t>(lParam)) != 0);
    case kTbPressButton:
      return ChangeState(hwnd, s, wParam, kTbstatePressed,
                         LoWord(static_cast<uintptr_t>(lParam)) != 0);
    case kTbHideButton:
      return ChangeState(hwnd, s, wParam, kTbstateHidden,
                         LoWord(static_cast<uintptr_t>(lParam)) != 0);
    case kTbIndeterminate:
      return ChangeState(hwnd, s, wParam, kTbstateIndeterminate,
                         LoWord(static_cast<uintptr_t>(lParam)) != 0);
    case kTbIsButtonEnabled:
    case kTbIsButtonChecked:
    case kTbIsButtonPressed:
    case kTbIsButtonHidden: {
      int i = IndexOfCommand(s, static_cast<intptr_t>(static_cast<int>(wParam)));
      if (i < 0) return 0;
      uint8_t bit = message == kTbIsButtonEnabled   ? kTbstateEnabled
                    : message == kTbIsButtonChecked ? kTbstateChecked
                    : message == kTbIsButtonPressed ? kTbstatePressed
                                                    : kTbstateHidden;
      // The answer is the bit itself, not 1: a hidden button gives 8, so callers should test for
      // non-zero.
      return (s->buttons[static_cast<size_t>(i)].fsState & bit) ? bit : 0;
    }
    // Replaces the entire state byte, unlike the single-bit messages above, so bits left out of
    // lParam are cleared. The old value is kept to tell whether visibility, and with it the
    // layout, changed.
    case kTbSetState: {
      int i = IndexOfCommand(s, static_cast<intptr_t>(static_cast<int>(wParam)));
      if (i < 0) return 0;
      uint8_t before = s->buttons[static_cast<size_t>(i)].fsState;
      s->buttons[static_cast<size_t>(i)].fsState =
          static_cast<uint8_t>(LoWord(static_cast<uintptr_t>(lParam)));
      if ((before ^ s->buttons[static_cast<size_t>(i)].fsState) & kTbstateHidden)
        InvalidateRect(hwnd, nullptr, true);
      else
        InvalidateButton(hwnd, s, i);
      return 1;
    }
    case kTbGetState: {
      int i = IndexOfCommand(s, static_cast<intptr_t>(static_cast<int>(wParam)));
      // -1 marks an unknown id, since 0 is a possible state of a real button.
      return i < 0 ? -1 : s->buttons[static_cast<size_t>(i)].fsState;
    }
    case kTbSetButtonSize:
      s->buttonSize =
          Size{LoWord(static_cast<uintptr_t>(lParam)), HiWord(static_cast<uintptr_t>(lParam))};
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kTbSetBitmapSize:
      s->bitmapSize =
          Size{LoWord(static_cast<uintptr_t>(lParam)), HiWord(static_cast<uintptr_t>(lParam))};
      // Buttons grow to leave 7 pixels around the image but do not shrink. The defaults follow the
      // same rule: 16 by 15 gives 23 by 22, and 24 by 24 images give 31 by 31.
      s->buttonSize.cx = std::max(s->buttonSize.cx, s->bitmapSize.cx + 7);
      s->buttonSize.cy = std::max(s->buttonSize.cy, s->bitmapSize.cy + 7);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kTbAutoSize:
      AutoSize(hwnd, s);
      return 0;
    case kTbGetToolTips:
      return reinterpret_cast<LResult>(s->tip);
    case kTbSetToolTips:
      // The window set here is the one kWmDestroy destroys along with the bar.
      s->tip = reinterpret_cast<Hwnd>(wParam);
      return 0;
    case kTbGetRows:
      // ButtonRect lays everything out in a single row.
      return 1;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Must run before a tool bar with tips is created, because its kWmCreate handler makes a window of
// the tips class. The tool bar's class brush, a system colour index plus one, paints the area
// between and behind the buttons, which Paint does not fill; kCsDblClks is what makes double-click
// messages arrive.
void RegisterToolbarClasses() {
  RegisterControlClass(kTooltipsClass, StatefulProc<TipState, TipProcBody>, kCsSaveBits);
  RegisterControlClass(kToolbarClass, StatefulProc<ToolbarState, ToolbarProcBody>, kCsDblClks,
                       HandleFromValue<Hbrush>(kColor3dFace + 1));
}

}  // namespace plat::controls
