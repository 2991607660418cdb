// The skinned frame of dialogs and bordered windows: the client area from the sizes of the
// skin's border and caption elements, the painting of border, caption, caption buttons,
// title and menu bar, the hit test, and the caption buttons and the window menu run here.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/Metrics.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Replaces the platform's non-client area with one drawn from skin elements. KindOf,
// wplCaptionRect and wplHitRect work out the layout from the window's style and the skin's
// metrics, and painting, hit testing and clicks share their rectangles, so a button is pressed
// where it is drawn. wplFrameProc receives the messages: WM_NCCALCSIZE reserves the room,
// WM_NCPAINT fills it through wplNcPaint, and WM_NCHITTEST names the part that WM_NCLBUTTONDOWN
// then acts on. Rectangles are in screen coordinates until ToWindowCoords shifts them for a window
// DC. Messages not handled here go on to the procedure stored under kPropBorder.
struct FrameKind {
  int x = 0, y = 0;   // the frame's thickness
  int borderSet = 0;  // 0: no border drawn
  bool sizing = false;
};

uint32_t StyleOf(plat::Hwnd w) {
  return static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlStyle));
}
uint32_t ExStyleOf(plat::Hwnd w) {
  return static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlExStyle));
}

// The order of the tests matters: a dialog with the modal frame style gets the dialog border even
// if other border bits are set, and WS_BORDER comes last because a caption's style includes it. A
// window that fits none has a frame of thickness 0 and no border drawn.
FrameKind KindOf(plat::Hwnd w) {
  uint32_t style = StyleOf(w);
  FrameKind k;
  if (IsDialogClass(w) && (style & plat::kDsModalFrame)) {
    k = {wplGetSystemMetrics(plat::kSmCxDlgFrame), wplGetSystemMetrics(plat::kSmCyDlgFrame),
         kWelDialogBorder, false};
  } else if (style & plat::kWsThickFrame) {
    k = {wplGetSystemMetrics(plat::kSmCxFrame), wplGetSystemMetrics(plat::kSmCyFrame),
         kWelSizingBorder, true};
  } else if (style & plat::kWsBorder) {
    k = {wplGetSystemMetrics(plat::kSmCxBorder), wplGetSystemMetrics(plat::kSmCyBorder),
         kWelThinBorder, false};
  }
  return k;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a test for any
// common bit would take a plain bordered window for a captioned one.
bool Captioned(plat::Hwnd w) { return (StyleOf(w) & plat::kWsCaption) == plat::kWsCaption; }

// The menu bar is drawn only where the skin has its strip; elsewhere the menu stays with
// the window, undrawn, and takes no room.
plat::Hmenu DrawnMenu(plat::Hwnd w) {
  // For a child window the platform's menu slot holds the control's identifier, so GetMenu's
  // answer would be no menu handle.
  if (StyleOf(w) & plat::kWsChild) return nullptr;
  plat::Hmenu menu = plat::GetMenu(w);
  return menu && wplGetElement(kWelMenuBar) ? menu : nullptr;
}

int ButtonElement(int hit) {
  switch (hit) {
    case plat::kHtMinButton:
      return kWelMinimize;
    case plat::kHtMaxButton:
      return kWelMaximize;
    case plat::kHtClose:
      return kWelClose;
    case plat::kHtHelp:
      return kWelHelp;
    default:
      return 0;
  }
}

// A button's picture holds three states side by side, so a bitmap 54 wide gives a button 18 wide.
int ButtonWidth(int hit) { return wplElementSize(ButtonElement(hit)).cx / 3; }

bool InRect(plat::Hwnd w, int hit, plat::Point p) {
  plat::Rect r;
  return wplHitRect(w, hit, &r) && plat::PtInRect(&r, p);
}

void SetMenuWasUp(plat::Hwnd w, bool up) {
  if (up)
    plat::SetProp(w, kPropMenuWasUp, reinterpret_cast<plat::Handle>(1));
  else
    plat::RemoveProp(w, kPropMenuWasUp);
}

plat::Hicon SmallIcon(plat::Hwnd w) {
  auto icon =
      reinterpret_cast<plat::Hicon>(plat::SendMessage(w, plat::kWmGetIcon, plat::kIconSmall, 0));
  if (!icon) icon = reinterpret_cast<plat::Hicon>(plat::GetClassLongPtr(w, plat::kGclpHIconSm));
  if (!icon) icon = plat::LoadIcon(nullptr, plat::MakeIntResource(105));
  if (!icon) icon = plat::LoadIcon(nullptr, plat::MakeIntResource(plat::kIdiApplication));
  return icon;
}

// Text style font and colour with their fall-backs.
plat::Hfont StyleFont(int style) { return wplGetTextStyle(style).Font(0); }
plat::ColorRef StyleColour(int style, int systemColour) {
  const TextStyleSet& s = wplGetTextStyle(style);
  return s.HasColour(0) ? s.Colour(0) : plat::GetSysColor(systemColour);
}

// The menu bar's items as painted: window-relative rectangles, one per position.
std::vector<plat::Rect> MenuBarItems(plat::Hwnd w, plat::Hdc dc, const plat::Rect& bar) {
  // Each item is as wide as its text, with half a menu height before it. With a step of 10, a bar
  // starting at 4 and texts 30 and 40 wide, the items span 14 to 44 and 54 to 94. The menu font
  // must be selected while measuring, or the hit test would not match what PaintMenuBar draws.
  std::vector<plat::Rect> items;
  plat::Hmenu menu = DrawnMenu(w);
  if (!menu) return items;
  plat::Hgdiobj old = nullptr;
  if (plat::Hfont f = StyleFont(kWplStyleMenuBar))
    old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(f));
  int x = bar.left;
  const int step = wplGetSystemMetrics(plat::kSmCyMenu) / 2;
  int count = plat::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[128] = {};
    plat::GetMenuString(menu, static_cast<uint32_t>(i), text, sizeof text, plat::kMfByPosition);
    x += step;
    plat::Rect r{x, bar.top, x, bar.bottom};
    plat::DrawText(dc, text, -1, &r, plat::kDtSingleLine | plat::kDtVCenter | plat::kDtCalcRect);
    // DT_CALCRECT rewrites the whole rectangle to fit the text, so the bar's height is put back.
    r.top = bar.top;
    r.bottom = bar.bottom;
    items.push_back(r);
    x = r.right;
  }
  if (old) plat::SelectObject(dc, old);
  return items;
}

void PaintMenuBar(plat::Hwnd w, plat::Hdc dc, const plat::Rect& bar) {
  plat::Hmenu menu = DrawnMenu(w);
  if (!menu) return;
  wplDrawElement(dc, bar, kWelMenuBar, kWplAlignLeft | kWplAlignTop, kWplTileFill);
  std::vector<plat::Rect> items = MenuBarItems(w, dc, bar);
  plat::Hgdiobj old = nullptr;
  if (plat::Hfont f = StyleFont(kWplStyleMenuBar))
    old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(f));
  plat::SetTextColor(dc, StyleColour(kWplStyleMenuBar, plat::kColorMenuText));
  plat::SetBkMode(dc, plat::kTransparent);
  for (size_t i = 0; i < items.size(); ++i) {
    char text[128] = {};
    plat::GetMenuString(menu, static_cast<uint32_t>(i), text, sizeof text, plat::kMfByPosition);
    plat::Rect r = items[i];
    plat::DrawText(dc, text, -1, &r, plat::kDtSingleLine | plat::kDtVCenter);
  }
  if (old) plat::SelectObject(dc, old);
}

// The title is cut to 255 characters and kept 4 pixels from either end of the room left by icon
// and buttons. A window without text, or one too narrow for the margins, gets none.
void PaintTitle(plat::Hwnd w, plat::Hdc dc, plat::Rect title, bool active) {
  char text[256] = {};
  int length = plat::GetWindowText(w, text, sizeof text);
  if (length <= 0) return;
  title.left += 4;
  title.right -= 4;
  if (title.IsEmpty()) return;
  const int styleNumber = active ? kWplStyleActiveTitle : kWplStyleInactiveTitle;
  const TextStyleSet& style = wplGetTextStyle(styleNumber);
  plat::Hgdiobj old = nullptr;
  if (style.Font(0)) old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(style.Font(0)));
  plat::Size extent;
  plat::GetTextExtentPoint32(dc, text, length, &extent);
  uint32_t align = style.alignment == kWplTextAlignCentre  ? kWplAlignHCentre
                   : style.alignment == kWplTextAlignRight ? kWplAlignRight
                                                           : kWplAlignLeft;
  plat::Point at = wplAlignRect(extent, title, align | kWplAlignVCentre);
  plat::SetTextColor(dc, style.HasColour(0)
                             ? style.Colour(0)
                             : plat::GetSysColor(active ? plat::kColorCaptionText
                                                        : plat::kColorInactiveCaptionText));
  plat::SetBkMode(dc, plat::kTransparent);
  // Clipping to the title's rectangle keeps a long text off the buttons, wherever the alignment
  // made it start.
  plat::ExtTextOut(dc, at.x, at.y, plat::kEtoClipped, &title, text, static_cast<uint32_t>(length),
                   nullptr);
  if (old) plat::SelectObject(dc, old);
}

// The offsets from b pick the eight parts of one border set. Corners are drawn after the edges,
// because the edges are tiled along the whole rectangle and would otherwise cover them.
void PaintBorder(plat::Hdc dc, const plat::Rect& r, int b) {
  wplDrawElement(dc, r, b + kWelTop, kWplAlignTop | kWplAlignHCentre, kWplTileHorizontal);
  wplDrawElement(dc, r, b + kWelRight, kWplAlignRight | kWplAlignVCentre, kWplTileVertical);
  wplDrawElement(dc, r, b + kWelBottom, kWplAlignBottom | kWplAlignHCentre, kWplTileHorizontal);
  wplDrawElement(dc, r, b + kWelLeft, kWplAlignLeft | kWplAlignVCentre, kWplTileVertical);
  wplDrawCorner(dc, r, b + kWelTopLeft, kWplAlignLeft | kWplAlignTop);
  wplDrawCorner(dc, r, b + kWelTopRight, kWplAlignRight | kWplAlignTop);
  wplDrawCorner(dc, r, b + kWelBottomRight, kWplAlignRight | kWplAlignBottom);
  wplDrawCorner(dc, r, b + kWelBottomLeft, kWplAlignLeft | kWplAlignBottom);
}

// The pressed-button loop: it waits for input instead of polling, and hands every message
// that is not the mouse's on, so paints and timers go on while the button is held.
bool TrackCaptionButton(plat::Hwnd w, int hit, plat::Point* last) {
  // The result is whether the last mouse position lies on the button, so sliding off before
  // letting go cancels the command. The rectangle and msg.pt are both in screen coordinates.
  plat::Rect button;
  if (!wplHitRect(w, hit, &button)) return false;
  wplDrawCaptionButton(nullptr, w, hit, true);
  plat::SetCapture(w);
  bool inside = true;
  for (;;) {
    // Dispatched messages can destroy the window or take the capture away; either ends the loop.
    if (!plat::IsWindow(w) || plat::GetCapture() != w) break;
    plat::Msg msg;
    if (!plat::PeekMessage(&msg, nullptr, 0, 0, plat::kPmRemove)) {
      if (!plat::WaitMessage()) break;
      continue;
    }
    if (msg.message == plat::kWmQuit) {
      // The quit message was taken from the queue here and is posted again, so the program's main
      // loop still ends.
      plat::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool mouse = (msg.message >= plat::kWmMouseFirst && msg.message <= plat::kWmMButtonDblClk) ||
                 (msg.message >= plat::kWmNcMouseMove && msg.message <= plat::kWmNcMButtonDblClk);
    if (mouse) {
      *last = msg.pt;
      bool now = plat::PtInRect(&button, msg.pt);
      if (now != inside) {
        inside = now;
        wplDrawCaptionButton(nullptr, w, hit, inside);
      }
      if (msg.message == plat::kWmLButtonUp || msg.message == plat::kWmNcLButtonUp) break;
      continue;
    }
    // Keys are dropped while the button is held, so they reach no window.
    if (msg.message >= plat::kWmKeyFirst && msg.message <= plat::kWmKeyLast) continue;
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  if (plat::IsWindow(w)) wplDrawCaptionButton(nullptr, w, hit, false);
  if (plat::GetCapture() == w) plat::ReleaseCapture();
  return plat::PtInRect(&button, *last);
}

void RunCaptionButton(plat::Hwnd w, int hit, plat::LParam lParam) {
  plat::Point last{plat::GetXLParam(lParam), plat::GetYLParam(lParam)};
  if (!TrackCaptionButton(w, hit, &last) || !plat::IsWindow(w)) return;
  uint32_t command = hit == plat::kHtMinButton ? plat::kScMinimize
                     : hit == plat::kHtClose   ? plat::kScClose
                     : hit == plat::kHtHelp    ? plat::kScContextHelp
                     : plat::IsZoomed(w)       ? plat::kScRestore
                                               : plat::kScMaximize;
  plat::SendMessage(w, plat::kWmSysCommand, command, plat::PointToLParam(last));
}

void OpenMenuBarItem(plat::Hwnd w, plat::Point screen) {
  plat::Hmenu menu = DrawnMenu(w);
  int item = wplMenuBarItemAt(w, screen);
  if (!menu || item < 0) return;
  plat::Hmenu sub = plat::GetSubMenu(menu, item);
  if (!sub) {
    // An item without a pop-up is a command of its own.
    uint32_t id = plat::GetMenuItemID(menu, item);
    if (id != 0xFFFFFFFFu) plat::PostMessage(w, plat::kWmCommand, id, 0);
    return;
  }
  plat::Rect bar;
  wplCaptionRect(w, &bar, true);
  plat::Hdc dc = plat::GetWindowDC(w);
  plat::Rect barInWindow = ToWindowCoords(w, bar);
  std::vector<plat::Rect> items = MenuBarItems(w, dc, barInWindow);
  plat::ReleaseDC(w, dc);
  // The item's offset in the bar is added to the bar's screen position: with the bar at 104 on the
  // screen and 4 in the window, an item at 54 opens its menu at 104 + 54 - 4 = 154.
  int left = bar.left + (static_cast<size_t>(item) < items.size()
                             ? items[static_cast<size_t>(item)].left - barInWindow.left
                             : 0);
  plat::TrackPopupMenu(sub, plat::kTpmLeftAlign, left, bar.bottom, 0, w, nullptr);
}

// Calls the replaced procedure with the window menu style taken out, so that the keys do
// not open the platform's own window menu.
plat::LResult KeyToReplaced(plat::Hwnd w, uint32_t message, plat::WParam wParam,
                            plat::LParam lParam) {
  uint32_t style = StyleOf(w);
  plat::SetWindowLong(w, plat::kGwlStyle, static_cast<int32_t>(style & ~plat::kWsSysMenu));
  plat::LResult result = CallStored(kPropBorder, w, message, wParam, lParam);
  // The style is read again before the bit goes back, so changes the replaced procedure made to
  // the other bits are kept. The window may also be gone by then.
  if (plat::IsWindow(w) && (style & plat::kWsSysMenu))
    plat::SetWindowLong(w, plat::kGwlStyle, static_cast<int32_t>(StyleOf(w) | plat::kWsSysMenu));
  return result;
}

// Buttons and icon are tried before the plain caption, since they lie inside it. A minimized
// window skips the caption part. When no part matches, wplFrameProc decides between the border and
// the replaced procedure's answer.
int HitTest(plat::Hwnd w, plat::Point p) {
  plat::Rect caption;
  if (!plat::IsIconic(w) && Captioned(w) && wplCaptionRect(w, &caption, false) &&
      plat::PtInRect(&caption, p)) {
    for (int hit : {plat::kHtMinButton, plat::kHtMaxButton, plat::kHtClose, plat::kHtHelp,
                    plat::kHtSysMenu}) {
      if (InRect(w, hit, p)) return hit;
    }
    return plat::kHtCaption;
  }
  for (int hit : {plat::kHtMenu, plat::kHtLeft, plat::kHtRight, plat::kHtTop, plat::kHtTopLeft,
                  plat::kHtTopRight, plat::kHtBottom, plat::kHtBottomLeft, plat::kHtBottomRight}) {
    if (InRect(w, hit, p)) return hit;
  }
  return -1000;  // not the frame's
}

}  // namespace

void wplDrawElement(plat::Hdc dc, const plat::Rect& rect, int element, uint32_t alignment,
                    int mode) {
  plat::Hbitmap b = wplGetElement(element);
  if (!b) {
    wplDebugPrint("VURUR: Missing window element %u\n", static_cast<unsigned>(element));
    return;
  }
  wplTileBitmap(dc, rect, b, alignment, mode);
}

void wplDrawCorner(plat::Hdc dc, const plat::Rect& rect, int element, uint32_t alignment) {
  plat::Hbitmap b = wplGetElement(element);
  if (!b) {
    wplDebugPrint("VURUR: Missing window element %u\n", static_cast<unsigned>(element));
    return;
  }
  plat::Size size = wplBitmapSize(b);
  plat::Point at = wplAlignRect(size, rect, alignment);
  wplBlit(dc, b, plat::Rect{at.x, at.y, at.x + size.cx, at.y + size.cy}, plat::Point{0, 0});
}

// With the window from (100, 50) to (500, 350), a frame of 4 and a caption height of 20, the
// caption is (104, 54) to (496, 74) and the menu bar starts at 74. The bar is given without
// checking that a menu is drawn, so callers ask DrawnMenu as well; without a caption the plain
// request fails.
bool wplCaptionRect(plat::Hwnd window, plat::Rect* out, bool menuBar) {
  plat::Rect r;
  if (!out || !plat::GetWindowRect(window, &r)) return false;
  FrameKind k = KindOf(window);
  r.left += k.x;
  r.right -= k.x;
  r.top += k.y;
  const bool captioned = Captioned(window);
  const int captionHeight = captioned ? wplGetSystemMetrics(plat::kSmCyCaption) : 0;
  if (menuBar) {
    *out = plat::Rect{r.left, r.top + captionHeight, r.right,
                      r.top + captionHeight + wplGetSystemMetrics(plat::kSmCyMenu)};
    return true;
  }
  if (!captioned) return false;
  *out = plat::Rect{r.left, r.top, r.right, r.top + captionHeight};
  return true;
}

// False means that the window does not have the part or that the code is unknown, so callers can
// go through a list of codes and skip the failures.
bool wplHitRect(plat::Hwnd window, int hitCode, plat::Rect* out) {
  if (!out) return false;
  const uint32_t style = StyleOf(window), exStyle = ExStyleOf(window);
  plat::Rect caption;
  const bool captioned = wplCaptionRect(window, &caption, false);
  const int gap = wplGetSystemMetrics(plat::kSmCyFrame);
  // Buttons are laid out from the right, each call giving its right edge. In a caption ending at
  // 496, with a gap of 4 and buttons 18 wide, close spans 474 to 492 and maximize 456 to 474. The
  // height is the picture's, centred in the caption.
  auto button = [&](int right, int hit) {
    plat::Size e = wplElementSize(ButtonElement(hit));
    int top = caption.top + (caption.Height() - e.cy) / 2;
    *out = plat::Rect{right - e.cx / 3, top, right, top + e.cy};
    return true;
  };
  const bool hasMax = (style & plat::kWsMaximizeBox) != 0;
  const bool hasMin = (style & plat::kWsMinimizeBox) != 0;
  switch (hitCode) {
    case plat::kHtClose:
      return captioned && button(caption.right - gap, hitCode);
    case plat::kHtMaxButton:
      return captioned && hasMax &&
             button(caption.right - gap - ButtonWidth(plat::kHtClose), hitCode);
    case plat::kHtMinButton:
      // Without a maximize box the minimize button moves into its place next to close.
      return captioned && hasMin &&
             button(caption.right - gap - ButtonWidth(plat::kHtClose) -
                        (hasMax ? ButtonWidth(plat::kHtMaxButton) : 0),
                    hitCode);
    case plat::kHtHelp:
      return captioned && (exStyle & plat::kWsExContextHelp) &&
             button(caption.right - gap - ButtonWidth(plat::kHtClose) -
                        (hasMax ? ButtonWidth(plat::kHtMaxButton) : 0) -
                        (hasMin ? ButtonWidth(plat::kHtMinButton) : 0) - gap,
                    hitCode);
    case plat::kHtSysMenu: {
      if (!captioned || !(style & plat::kWsSysMenu)) return false;
      int cx = plat::GetSystemMetrics(plat::kSmCxSmIcon),
          cy = plat::GetSystemMetrics(plat::kSmCySmIcon);
      int top = caption.top + (caption.Height() - cy) / 2;
      *out = plat::Rect{caption.left, top, caption.left + cx, top + cy};
      return true;
    }
    case plat::kHtMenu:
      return DrawnMenu(window) && wplCaptionRect(window, out, true);
    case plat::kHtLeft:
    case plat::kHtRight:
    case plat::kHtTop:
    case plat::kHtBottom:
    case plat::kHtTopLeft:
    case plat::kHtTopRight:
    case plat::kHtBottomLeft:
    case plat::kHtBottomRight: {
      FrameKind k = KindOf(window);
      plat::Rect w;
      if (!k.sizing || !plat::GetWindowRect(window, &w)) return false;
      const int l = w.left, t = w.top, r = w.right, b = w.bottom, x = k.x, y = k.y;
      switch (hitCode) {
        case plat::kHtLeft:
          *out = plat::Rect{l, t + y, l + x, b - y};
          break;
        case plat::kHtRight:
          *out = plat::Rect{r - x, t + y, r, b - y};
          break;
        case plat::kHtTop:
          *out = plat::Rect{l + x, t, r - x, t + y};
          break;
        case plat::kHtBottom:
          *out = plat::Rect{l + x, b - y, r - x, b};
          break;
        case plat::kHtTopLeft:
          *out = plat::Rect{l, t, l + x, t + y};
          break;
        case plat::kHtTopRight:
          *out = plat::Rect{r - x, t, r, t + y};
          break;
        case plat::kHtBottomLeft:
          *out = plat::Rect{l, b - y, l + x, b};
          break;
        default:
          *out = plat::Rect{r - x, b - y, r, b};
          break;
      }
      return true;
    }
    default:
      wplDebugPrint("Request for HtRect of %u, unknown\n", static_cast<unsigned>(hitCode));
      return false;
  }
}

// A null dc redraws a single button outside a paint, as the tracking loop does; the window DC is
// then taken and released here. A caller's own DC is left for the caller to release.
void wplDrawCaptionButton(plat::Hdc dc, plat::Hwnd window, int hitCode, bool pressed) {
  plat::Rect r;
  if (!wplHitRect(window, hitCode, &r)) return;
  r = ToWindowCoords(window, r);
  plat::Hdc used = dc ? dc : plat::GetWindowDC(window);
  if (!used) return;
  if (hitCode == plat::kHtSysMenu) {
    if (plat::Hicon icon = SmallIcon(window))
      plat::DrawIconEx(used, r.left, r.top, icon, r.Width(), r.Height(), 0, nullptr,
                       plat::kDiNormal);
  } else if (plat::Hbitmap b = wplGetElement(ButtonElement(hitCode))) {
    plat::Size e = wplBitmapSize(b);
    int frameWidth = e.cx / 3;
    plat::Rect dest{r.left, r.top, r.left + std::min(frameWidth, r.Width()),
                    r.top + std::min(e.cy, r.Height())};
    plat::Point source{(pressed ? 2 : 0) * frameWidth, 0};
    if (!wplDrawImage(used, b, dest, source)) {
      wplDebugPrint("BitBlt FAILED: ");
      wplDebugPrint("hdc = %08Xh, dx = %d, dy = %d, w = %d, h = %d, x = %d, y = %d\n",
                    plat::HandleValue(used), dest.left, dest.top, dest.Width(), dest.Height(),
                    source.x, source.y);
    }
  }
  if (!dc) plat::ReleaseDC(window, used);
}

void wplNcPaint(plat::Hwnd window, bool active) {
  // The order matters: the caption strip goes down first, buttons and icon on top of it, then the
  // title in the room between them, and the border last.
  plat::Hdc dc = plat::GetWindowDC(window);
  if (!dc) return;
  SelectDrawingPalette(dc);
  plat::Rect wr;
  plat::GetWindowRect(window, &wr);
  const plat::Rect whole{0, 0, wr.Width(), wr.Height()};
  const uint32_t style = StyleOf(window);
  plat::Rect caption;
  if (wplCaptionRect(window, &caption, false)) {
    caption = ToWindowCoords(window, caption);
    wplDrawElement(dc, caption, active ? kWelCaptionActive : kWelCaptionInactive,
                   kWplAlignTop | kWplAlignHCentre, kWplTileHorizontal);
    plat::Rect title = caption;
    for (int hit : {plat::kHtClose, plat::kHtMaxButton, plat::kHtMinButton, plat::kHtHelp}) {
      plat::Rect r;
      if (!wplHitRect(window, hit, &r)) continue;
      wplDrawCaptionButton(dc, window, hit, false);
      // Each button found pulls the title's right edge in to its own left edge; min keeps the
      // leftmost, so the order of the codes does not matter.
      title.right = std::min(title.right, ToWindowCoords(window, r).left);
    }
    plat::Rect icon;
    if ((style & plat::kWsSysMenu) && wplHitRect(window, plat::kHtSysMenu, &icon)) {
      wplDrawCaptionButton(dc, window, plat::kHtSysMenu, false);
      title.left = ToWindowCoords(window, icon).right;
    }
    PaintTitle(window, dc, title, active);
  }
  plat::Rect bar;
  if (DrawnMenu(window) && wplCaptionRect(window, &bar, true))
    PaintMenuBar(window, dc, ToWindowCoords(window, bar));
  FrameKind k = KindOf(window);
  if (k.borderSet) PaintBorder(dc, whole, k.borderSet);
  plat::ReleaseDC(window, dc);
}

int wplMenuBarItemAt(plat::Hwnd window, plat::Point screen) {
  plat::Rect bar;
  if (!DrawnMenu(window) || !wplCaptionRect(window, &bar, true) || !plat::PtInRect(&bar, screen))
    return -1;
  plat::Hdc dc = plat::GetWindowDC(window);
  plat::Rect inWindow = ToWindowCoords(window, bar);
  std::vector<plat::Rect> items = MenuBarItems(window, dc, inWindow);
  plat::ReleaseDC(window, dc);
  plat::Rect wr;
  plat::GetWindowRect(window, &wr);
  plat::Point p{screen.x - wr.left, screen.y - wr.top};
  // Items are tested by their horizontal extent alone, as the bar test above has settled the
  // height. The step before an item belongs to none, so a point there gives -1.
  for (size_t i = 0; i < items.size(); ++i) {
    if (p.x >= items[i].left && p.x < items[i].right) return static_cast<int>(i);
  }
  return -1;
}

bool wplShowSystemMenu(plat::Hwnd window) {
  const uint32_t style = StyleOf(window);
  if (!(style & plat::kWsSysMenu)) return false;
  plat::Hmenu menu = plat::GetSystemMenu(window, false);
  if (!menu) return false;
  const bool zoomed = plat::IsZoomed(window), iconic = plat::IsIconic(window);
  // The window's real system menu is shown, so its commands are set to fit the present state each
  // time: a zoomed window cannot be moved or sized but can be restored.
  auto enable = [&](uint32_t id, bool on) {
    plat::EnableMenuItem(menu, id, plat::kMfByCommand | (on ? plat::kMfEnabled : plat::kMfGrayed));
  };
  enable(plat::kScMove, Captioned(window) && !zoomed && !iconic);
  enable(plat::kScSize, KindOf(window).sizing && !iconic && !zoomed);
  enable(plat::kScMinimize, (style & plat::kWsMinimizeBox) != 0);
  enable(plat::kScMaximize, (style & plat::kWsMaximizeBox) || iconic);
  enable(plat::kScRestore, zoomed);
  // One pixel above the client area's origin, so the menu opens at the lower edge of the caption
  // or menu bar.
  plat::Point at{0, -1};
  plat::ClientToScreen(window, &at);
  plat::TrackPopupMenu(menu, plat::kTpmLeftAlign, at.x, at.y, 0, window, nullptr);
  return true;
}

plat::LResult wplFrameProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                           plat::LParam lParam) {
  switch (message) {
    case plat::kWmSetText: {
      if (!plat::IsWindowVisible(window)) break;
      // The platform's handling stores the text and may draw its own caption over the skin, so the
      // frame is painted again afterwards.
      plat::LResult result = CallStored(kPropBorder, window, message, wParam, lParam);
      if (plat::IsWindow(window)) wplNcPaint(window, plat::GetActiveWindow() == window);
      return result;
    }
    case plat::kWmEraseBkgnd: {
      if (!wplGetElement(kWelClientBackground)) break;
      // A transparent window is left unpainted, but the message still counts as handled, so no
      // other background is drawn.
      if (!(ExStyleOf(window) & plat::kWsExTransparent)) {
        plat::Rect client;
        plat::GetClientRect(window, &client);
        wplDrawElement(reinterpret_cast<plat::Hdc>(wParam), client, kWelClientBackground,
                       kWplAlignHCentre | kWplAlignVCentre, kWplTileFill);
      }
      return 1;
    }
    case plat::kWmGetMinMaxInfo: {
      auto* info = reinterpret_cast<plat::MinMaxInfo*>(lParam);
      if (info && Captioned(window)) {
        FrameKind k = KindOf(window);
        int width = 0;
        // The minimum width holds the minimize and maximize buttons present, the icon, both
        // borders and two caption heights. With 18, 18 and 16, a frame of 4 and a caption of 20
        // that is 52 + 8 + 40 = 100, and the height is 20 + 8 - 1 = 27.
        for (int hit : {plat::kHtMinButton, plat::kHtMaxButton, plat::kHtSysMenu}) {
          plat::Rect r;
          if (wplHitRect(window, hit, &r)) width += r.Width();
        }
        const int captionHeight = wplGetSystemMetrics(plat::kSmCyCaption);
        info->ptMinTrackSize =
            plat::Point{width + 2 * k.x + 2 * captionHeight, captionHeight + 2 * k.y - 1};
        // A maximized window exceeds the screen by its frame on each side, so the border lies off
        // the screen: a width of 1024 with a frame of 4 gives 1032, starting at -4. The replaced
        // procedure runs afterwards and can still change the limits.
        plat::Point max{plat::GetSystemMetrics(plat::kSmCxScreen) + 2 * k.x,
                        plat::GetSystemMetrics(plat::kSmCyScreen) + 2 * k.y};
        info->ptMaxSize = max;
        info->ptMaxTrackSize = max;
        info->ptMaxPosition = plat::Point{-k.x, -k.y};
      }
      break;
    }
    case plat::kWmNcDestroy: {
      plat::RemoveProp(window, kPropMenuWasUp);
      // Read before RestoreProc removes it. On a skinned dialog this is wplDialogProc, which then
      // takes itself off in the same way.
      auto old = reinterpret_cast<plat::WndProc>(plat::GetProp(window, kPropBorder));
      RestoreProc(window, kPropBorder);
      if (old) return plat::CallWindowProc(old, window, message, wParam, lParam);
      return IsDialogClass(window) ? plat::DefDlgProc(window, message, wParam, lParam)
                                   : plat::DefWindowProc(window, message, wParam, lParam);
    }
    case plat::kWmNcCalcSize: {
      // Both forms of the message carry the rectangle to change first.
      auto* r = reinterpret_cast<plat::Rect*>(lParam);
      if (!r) return 0;
      // The rectangle comes in as the window and goes out as the client area: (100, 50) to (500,
      // 350) with a frame of 4 and a caption of 20 becomes (104, 74) to (496, 346). These amounts
      // have to agree with wplCaptionRect, or the painting would overlap the client area.
      FrameKind k = KindOf(window);
      r->left += k.x;
      r->right -= k.x;
      r->top += k.y;
      r->bottom -= k.y;
      if (Captioned(window)) r->top += wplGetSystemMetrics(plat::kSmCyCaption);
      if (DrawnMenu(window)) r->top += wplGetSystemMetrics(plat::kSmCyMenu);
      // A window smaller than its frame gets an empty client area instead of an inverted one.
      r->bottom = std::max(r->bottom, r->top);
      r->right = std::max(r->right, r->left);
      return 0;
    }
    case plat::kWmNcHitTest: {
      plat::Point p{plat::GetXLParam(lParam), plat::GetYLParam(lParam)};
      int hit = HitTest(window, p);
      if (hit == -1000) {
        plat::Rect wr, client;
        plat::GetWindowRect(window, &wr);
        plat::GetClientRect(window, &client);
        plat::MapWindowPoints(window, nullptr, reinterpret_cast<plat::Point*>(&client), 2);
        // What lies outside the client area is frame here, whatever the platform's own
        // frame would have put there.
        hit = plat::PtInRect(&wr, p) && !plat::PtInRect(&client, p)
                  ? plat::kHtBorder
                  : static_cast<int>(CallStored(kPropBorder, window, message, wParam, lParam));
      }
      // A hit anywhere but on the icon forgets that the window menu was up, so the next press
      // there opens it again.
      if (hit != plat::kHtSysMenu) SetMenuWasUp(window, false);
      return hit;
    }
    case plat::kWmNcPaint:
      if (plat::IsIconic(window)) break;
      wplNcPaint(window, plat::GetActiveWindow() == window);
      return 0;
    case plat::kWmNcActivate:
      if (plat::IsIconic(window)) break;
      // The platform keeps the frame's state of activation; the skin paints over it.
      CallStored(kPropBorder, window, message, wParam, lParam);
      // wParam carries the new state; GetActiveWindow, used for the other paints, may not have it
      // yet.
      if (plat::IsWindow(window)) wplNcPaint(window, wParam != 0);
      return 1;
    case plat::kWmNcLButtonDown: {
      if (plat::IsIconic(window) || !Captioned(window)) break;
      const int hit = static_cast<int>(static_cast<intptr_t>(wParam));
      switch (hit) {
        case plat::kHtSysMenu:
          // wplShowSystemMenu returns once the menu has closed. The mark set then makes a second
          // press on the icon leave the menu closed and only clear the mark.
          if (!plat::GetProp(window, kPropMenuWasUp) && wplShowSystemMenu(window))
            SetMenuWasUp(window, true);
          else
            SetMenuWasUp(window, false);
          return 0;
        case plat::kHtMenu:
          OpenMenuBarItem(window, plat::Point{plat::GetXLParam(lParam), plat::GetYLParam(lParam)});
          return 0;
        case plat::kHtMinButton:
        case plat::kHtMaxButton:
        case plat::kHtClose:
        case plat::kHtHelp:
          RunCaptionButton(window, hit, lParam);
          return 0;
        default:
          break;
      }
      break;
    }
    case plat::kWmNcLButtonDblClk:
      if (static_cast<int>(static_cast<intptr_t>(wParam)) == plat::kHtSysMenu &&
          Captioned(window) && !plat::IsIconic(window)) {
        plat::SendMessage(window, plat::kWmClose, 0, 0);
        return 0;
      }
      break;
    case plat::kWmSysChar:
      // Alt with the space bar arrives as this character; it is answered here, so the replaced
      // procedure does not open a menu of its own.
      if (wParam == ' ' && Captioned(window)) {
        wplShowSystemMenu(window);
        return 0;
      }
      return KeyToReplaced(window, message, wParam, lParam);
    case plat::kWmKeyDown:
    case plat::kWmKeyUp:
    case plat::kWmSysKeyDown:
    case plat::kWmSysKeyUp:
      return KeyToReplaced(window, message, wParam, lParam);
    case plat::kWmCommand:
      // A choice from the window menu comes back as WM_COMMAND, because that menu is shown with
      // TrackPopupMenu. Identifiers from 0xF000 up are the platform's system commands and are
      // posted on as such; the message itself still goes to the replaced procedure.
      if (plat::LoWord(wParam) >= 0xF000)
        plat::PostMessage(window, plat::kWmSysCommand, wParam, lParam);
      break;
    default:
      break;
  }
  return CallStored(kPropBorder, window, message, wParam, lParam);
}
