// The default window frame: border, caption with its buttons and icon, menu bar and scroll
// bar strips, in the classic look; its hit test; and the loops that run under capture from
// it: moving and sizing, pressing a caption button and the "?" help mode.
#include <algorithm>
#include <cstring>

#include "platform/input/Input.h"
#include "platform/menu/Menu.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

int CaptionHeight(const Window* w) {
  return (w->exStyle & kWsExToolWindow) ? GetSystemMetrics(kSmCySmCaption)
                                        : GetSystemMetrics(kSmCyCaption);
}

// If both edge styles are set, the client edge wins and the width is 2, not 3.
int EdgeWidth(const Window* w) {
  return (w->exStyle & kWsExClientEdge) ? 2 : (w->exStyle & kWsExStaticEdge) ? 1 : 0;
}

bool HasButtons(const Window* w) { return HasCaption(w) && (w->style & kWsSysMenu); }
// Either box style brings both buttons, because the pair is laid out together; the one whose style
// is missing is drawn grey and ignores clicks.
bool HasMinMax(const Window* w) {
  return HasButtons(w) && (w->style & (kWsMinimizeBox | kWsMaximizeBox)) &&
         !(w->exStyle & kWsExToolWindow);
}

// The places of the frame's parts, shared by painting, hit testing and the button loop so that
// they agree. A part the window lacks stays an empty rectangle, and users test for that rather
// than looking at the styles again.
struct FrameLayout {
  int border = 0;
  Rect caption;  // window-relative
  Rect close, maximize, minimize, help, icon;
  Rect menu;
  Rect vscroll, hscroll;
  Rect clientArea;  // window-relative
};

// Works inward from the right edge of the caption. For a window 300 wide with a fixed frame of 3
// and both boxes, the caption spans x 3 to 297, close 279 to 295, maximize 261 to 277 and minimize
// 245 to 261. The client area is taken from the window's stored rectangle, not computed again, so
// DefaultClientRect must leave matching room.
FrameLayout Layout(const Window* w) {
  FrameLayout f;
  int width = w->window.Width();
  f.border = FrameWidth(w);
  int b = f.border;
  int captionH = HasCaption(w) ? CaptionHeight(w) : 0;
  if (captionH) {
    // One row shorter than the caption height. DrawCaption fills the row left over with the face
    // colour, and the menu bar starts below it.
    f.caption = Rect{b, b, width - b, b + captionH - 1};
    int bw = (w->exStyle & kWsExToolWindow) ? 12 : GetSystemMetrics(kSmCxSize) - 2;
    int bh = (w->exStyle & kWsExToolWindow) ? 10 : GetSystemMetrics(kSmCySize) - 4;
    int top = f.caption.top + (captionH - 1 - bh) / 2;
    int right = f.caption.right - 2;
    if (HasButtons(w)) {
      f.close = Rect{right - bw, top, right, top + bh};
      right = f.close.left - 2;
      if (HasMinMax(w)) {
        f.maximize = Rect{right - bw, top, right, top + bh};
        f.minimize = Rect{f.maximize.left - bw, top, f.maximize.left, top + bh};
        right = f.minimize.left - 2;
      } else if (w->exStyle & kWsExContextHelp) {
        f.help = Rect{right - bw, top, right, top + bh};
      }
      if (!(w->exStyle & kWsExToolWindow)) {
        int s = GetSystemMetrics(kSmCxSmIcon);
        f.icon = Rect{f.caption.left + 2, f.caption.top + (captionH - 1 - s) / 2,
                      f.caption.left + 2 + s, f.caption.top + (captionH - 1 - s) / 2 + s};
      }
    }
  }
  // A child window gets no menu bar even when its menu field is set. DefaultClientRect applies the
  // same condition.
  int menuH = (!(w->style & kWsChild) && w->menu) ? MenuBarHeight(w, width) : 0;
  if (menuH) f.menu = Rect{b, b + captionH, width - b, b + captionH + menuH};
  Rect client = w->client;
  // The stored rectangles share the parent's coordinates; subtracting the window's corner makes
  // the client area relative to the window, like the other parts.
  OffsetRect(&client, -w->window.left, -w->window.top);
  f.clientArea = client;
  if (w->style & kWsVScroll) {
    f.vscroll = Rect{client.right, client.top, client.right + GetSystemMetrics(kSmCxVScroll),
                     client.bottom};
  }
  if (w->style & kWsHScroll) {
    f.hscroll = Rect{client.left, client.bottom, client.right,
                     client.bottom + GetSystemMetrics(kSmCyHScroll)};
  }
  return f;
}

Hfont CaptionFont() {
  static Hfont font = nullptr;
  // The font is kept between calls, but the handle is tested first, so it is made again if the
  // object has been deleted.
  if (!GetObjectType(font))
    font = CreateFont(-11, 0, 0, 0, kFwBold, 0, 0, 0, kAnsiCharset, 0, 0, 0, 0, "Sans Serif");
  return font;
}

void Fill(Hdc dc, const Rect& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

enum class Glyph { Close, Maximize, Restore, Minimize, Help };

// An empty rectangle returns at once, so callers may pass buttons the window lacks. Pressing sinks
// the edge and moves the glyph one pixel right and down; disabling changes just the ink.
void DrawCaptionButton(Hdc dc, const Rect& r, Glyph glyph, bool pressed, bool disabled) {
  if (r.IsEmpty()) return;
  Rect face = r;
  Fill(dc, face, kColor3dFace);
  DrawEdge(dc, &face, pressed ? kEdgeSunken : kEdgeRaised, kBfRect);
  ColorRef ink = disabled ? GetSysColor(kColorGrayText) : GetSysColor(kColorBtnText);
  int ox = pressed ? 1 : 0;
  int cx = (r.left + r.right) / 2 + ox, cy = (r.top + r.bottom) / 2 + ox;
  switch (glyph) {
    case Glyph::Close:
      // Seven steps draw two crossing diagonals, each two pixels wide, from cx - 4 to cx + 3.
      for (int i = -3; i <= 3; ++i) {
        SetPixel(dc, cx + i, cy + i - 1, ink);
        SetPixel(dc, cx + i - 1, cy + i - 1, ink);
        SetPixel(dc, cx + i, cy - i - 1, ink);
        SetPixel(dc, cx + i - 1, cy - i - 1, ink);
      }
      break;
    case Glyph::Maximize: {
      Rect box{cx - 5, cy - 5, cx + 4, cy + 3};
      Hbrush brush = CreateSolidBrush(ink);
      FrameRect(dc, &box, brush);
      Rect topBar{box.left, box.top + 1, box.right, box.top + 2};
      FillRect(dc, &topBar, brush);
      // The brush is made anew for each drawing and must be deleted here, or every repaint would
      // leak one.
      DeleteObject(HandleCast<Hgdiobj>(brush));
      break;
    }
    case Glyph::Restore: {
      Hbrush brush = CreateSolidBrush(ink);
      Rect back{cx - 3, cy - 6, cx + 4, cy};
      Rect front{cx - 6, cy - 3, cx + 1, cy + 3};
      FrameRect(dc, &back, brush);
      // The front box is cleared before its outline is drawn, so the part of the back box behind
      // it disappears. The order of these three steps makes the overlap look right.
      Fill(dc, Rect{front.left, front.top, front.right, front.bottom}, kColor3dFace);
      FrameRect(dc, &front, brush);
      Rect bar{front.left, front.top + 1, front.right, front.top + 2};
      FillRect(dc, &bar, brush);
      DeleteObject(HandleCast<Hgdiobj>(brush));
      break;
    }
    case Glyph::Minimize: {
      Hbrush brush = CreateSolidBrush(ink);
      Rect bar{cx - 4, cy + 1, cx + 2, cy + 3};
      FillRect(dc, &bar, brush);
      DeleteObject(HandleCast<Hgdiobj>(brush));
      break;
    }
    case Glyph::Help: {
      Rect text = r;
      OffsetRect(&text, ox, ox);
      Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(CaptionFont()));
      SetBkMode(dc, kTransparent);
      SetTextColor(dc, ink);
      DrawText(dc, "?", 1, &text, kDtCenter | kDtVCenter | kDtSingleLine);
      SelectObject(dc, old);
      break;
    }
  }
}

// Small icons come first, the window's own before its class's, then big ones in the same order,
// then the stock application icon. A big icon is drawn at the small size by DrawCaption.
Hicon SmallIconOf(const Window* w) {
  if (w->iconSmall) return w->iconSmall;
  if (w->cls->iconSm) return w->cls->iconSm;
  if (w->iconBig) return w->iconBig;
  if (w->cls->icon) return w->cls->icon;
  return LoadIcon(nullptr, MakeIntResource(kIdiApplication));
}

// Paints background first, then icon, text and buttons, since the gradient covers the whole
// caption. pressedHit is the hit-test code of the button shown sunken; 0 shows none.
void DrawCaption(Hdc dc, Window* w, const FrameLayout& f, bool active, int pressedHit) {
  const Rect& c = f.caption;
  // A gradient from the caption colour to its gradient colour, one column at a time.
  ColorRef from = GetSysColor(active ? kColorActiveCaption : kColorInactiveCaption);
  ColorRef to = GetSysColor(active ? kColorGradientActiveCaption : kColorGradientInactiveCaption);
  int width = std::max(1, c.Width());
  // The stock DC brush takes a new colour for each column, which avoids creating and deleting a
  // brush per column.
  Hgdiobj oldBrush = SelectObject(dc, GetStockObject(kDcBrush));
  for (int x = 0; x < c.Width(); ++x) {
    // Signed arithmetic, as a channel may fall as well as rise. With the default active colours
    // and width 294, blue at x = 147 is 128 + 80 * 147 / 294 = 168.
    auto mix = [&](int a, int b) { return static_cast<uint8_t>(a + (b - a) * x / width); };
    SetDCBrushColor(dc,
                    Rgb(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                        mix(GetBValue(from), GetBValue(to))));
    PatBlt(dc, c.left + x, c.top, 1, c.Height(), kPatCopy);
  }
  SelectObject(dc, oldBrush);
  Fill(dc, Rect{c.left, c.bottom, c.right, c.bottom + 1}, kColor3dFace);
  int textLeft = c.left + 3;
  if (!f.icon.IsEmpty()) {
    DrawIconEx(dc, f.icon.left, f.icon.top, SmallIconOf(w), f.icon.Width(), f.icon.Height(), 0,
               nullptr, kDiNormal);
    textLeft = f.icon.right + 3;
  }
  int textRight = c.right - 2;
  // The text ends two pixels before the leftmost button present, so a long title is cut with an
  // ellipsis instead of running under the buttons.
  for (const Rect* b : {&f.close, &f.maximize, &f.minimize, &f.help}) {
    if (!b->IsEmpty()) textRight = std::min(textRight, static_cast<int>(b->left) - 2);
  }
  if (!w->text.empty()) {
    Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(CaptionFont()));
    SetBkMode(dc, kTransparent);
    SetTextColor(dc, GetSysColor(active ? kColorCaptionText : kColorInactiveCaptionText));
    Rect text{textLeft, c.top, textRight, c.bottom};
    DrawText(dc, w->text.c_str(), -1, &text,
             kDtSingleLine | kDtVCenter | kDtEndEllipsis | kDtNoPrefix);
    SelectObject(dc, old);
  }
  DrawCaptionButton(dc, f.close, Glyph::Close, pressedHit == kHtClose,
                    (w->cls->style & kCsNoClose) != 0);
  if (HasMinMax(w)) {
    DrawCaptionButton(dc, f.maximize, (w->style & kWsMaximize) ? Glyph::Restore : Glyph::Maximize,
                      pressedHit == kHtMaxButton, !(w->style & kWsMaximizeBox));
    DrawCaptionButton(dc, f.minimize, (w->style & kWsMinimize) ? Glyph::Restore : Glyph::Minimize,
                      pressedHit == kHtMinButton, !(w->style & kWsMinimizeBox));
  }
  DrawCaptionButton(dc, f.help, Glyph::Help, pressedHit == kHtHelp, false);
}

// Paints straight into the window's device context, outside kWmPaint, so the button loop can show
// a press at once. The border width picks the style: thick frame, fixed frame or single line.
void PaintFrame(Hwnd hwnd, bool active, int pressedHit) {
  Window* w = Get(hwnd);
  if (!w) return;
  Hdc dc = GetWindowDC(hwnd);
  if (!dc) return;
  FrameLayout f = Layout(w);
  // Keeps the frame's drawing out of the client area.
  ExcludeClipRect(dc, f.clientArea.left, f.clientArea.top, f.clientArea.right, f.clientArea.bottom);
  Rect whole{0, 0, w->window.Width(), w->window.Height()};
  int b = f.border;
  if (w->style & kWsThickFrame) {
    Rect r = whole;
    DrawEdge(dc, &r, kEdgeRaised, kBfRect | kBfAdjust);
    Hbrush ring = GetSysColorBrush(active ? kColorActiveBorder : kColorInactiveBorder);
    // The raised edge has already taken two pixels, so the rings fill the rest: two for a sizing
    // frame of 4, and one in the branch below for a fixed frame of 3.
    for (int i = 2; i < b; ++i) {
      FrameRect(dc, &r, ring);
      InflateRect(&r, -1, -1);
    }
  } else if (b >= 3) {
    Rect r = whole;
    DrawEdge(dc, &r, kEdgeRaised, kBfRect | kBfAdjust);
    for (int i = 2; i < b; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(kColor3dFace));
      InflateRect(&r, -1, -1);
    }
  } else if (b == 1) {
    FrameRect(dc, &whole, GetSysColorBrush(kColorWindowFrame));
  }
  if (!f.caption.IsEmpty()) DrawCaption(dc, w, f, active, pressedHit);
  if (!f.menu.IsEmpty()) menubar::Draw(dc, hwnd, w->menu, f.menu, w->menuHot);
  if (!f.vscroll.IsEmpty()) Fill(dc, f.vscroll, kColorScrollBar);
  if (!f.hscroll.IsEmpty()) Fill(dc, f.hscroll, kColorScrollBar);
  // With both strips present, neither covers the square where they would meet, so it is filled
  // separately.
  if (!f.vscroll.IsEmpty() && !f.hscroll.IsEmpty()) {
    Fill(dc, Rect{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom}, kColor3dFace);
  }
  int edge = EdgeWidth(w);
  if (edge) {
    // The sunken edge goes around client area and scroll strips together, because
    // DefaultClientRect takes off the edge before the strips.
    Rect r = f.clientArea;
    if (!f.vscroll.IsEmpty()) r.right = f.vscroll.right;
    if (!f.hscroll.IsEmpty()) r.bottom = f.hscroll.bottom;
    InflateRect(&r, edge, edge);
    DrawEdge(dc, &r, edge == 2 ? kEdgeSunken : kBdrSunkenOuter, kBfRect);
  }
  ReleaseDC(hwnd, dc);
}

Hwnd WindowUnderPoint(Point pt) {
  int hit = 0;
  return HitTestPoint(pt, &hit);
}

// Maps a border hit to a sizing command: kHtBottomRight (17) indexes entry 7, which is 8, and
// gives 0xF008. Hits that do not size give 0.
uint32_t SizeCommandForHit(int hit) {
  if (hit < kHtLeft || hit > kHtBottomRight) return 0;
  static const uint32_t kEdge[] = {1, 2, 3, 4, 5, 6, 7, 8};  // WMSZ_ values in hit-test order
  return kScSize + kEdge[hit - kHtLeft];
}

}  // namespace

bool HasCaption(const Window* w) { return (w->style & kWsCaption) == kWsCaption; }

// The order matters: a caption includes the dialog-frame bit, so a captioned window without a
// thick frame gets 3, not the 1 of a plain border.
int FrameWidth(const Window* w) {
  if (w->style & kWsThickFrame) return GetSystemMetrics(kSmCxFrame);
  if ((w->style & kWsDlgFrame) || (w->exStyle & kWsExDlgModalFrame))
    return GetSystemMetrics(kSmCxDlgFrame);
  if (w->style & kWsBorder) return GetSystemMetrics(kSmCxBorder);
  return 0;
}

// The menu needs the width inside the borders to find its height. A handle that no longer names a
// menu counts as no menu.
int MenuBarHeight(const Window* w, int windowWidth) {
  if (!w->menu || !IsMenu(w->menu)) return 0;
  return menubar::Height(w->menu, windowWidth - 2 * FrameWidth(w));
}

// Takes off border, caption, menu bar, edge and scroll strips in that order; Layout and PaintFrame
// rely on it. A fixed-frame window of 646x524 with a 19-pixel menu leaves x 3 to 643 and y 41 to
// 521, which is 640x480.
Rect DefaultClientRect(const Window* w, const Rect& windowRect) {
  Rect r = windowRect;
  int b = FrameWidth(w);
  InflateRect(&r, -b, -b);
  if (HasCaption(w)) r.top += CaptionHeight(w);
  if (!(w->style & kWsChild) && w->menu) r.top += MenuBarHeight(w, windowRect.Width());
  int edge = EdgeWidth(w);
  InflateRect(&r, -edge, -edge);
  if (w->style & kWsVScroll) r.right -= GetSystemMetrics(kSmCxVScroll);
  if (w->style & kWsHScroll) r.bottom -= GetSystemMetrics(kSmCyHScroll);
  // A window too small for its frame gets an empty client area instead of a negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Tests from the most common answer outward: client area, then border, caption parts, menu and
// scroll strips. A minimized window counts as caption wherever it is not client, so it can be
// dragged by its frame.
LResult DefaultNcHitTest(Window* w, Point screen) {
  Rect wr = ScreenWindowRect(w);
  if (!PtInRect(&wr, screen)) return kHtNowhere;
  Rect cr = ScreenClientRect(w);
  if (PtInRect(&cr, screen)) return kHtClient;
  if (w->style & kWsMinimize) return kHtCaption;
  Point p{screen.x - wr.left, screen.y - wr.top};
  int width = wr.Width(), height = wr.Height();
  FrameLayout f = Layout(w);
  int b = f.border;
  bool onBorder = p.x < b || p.x >= width - b || p.y < b || p.y >= height - b;
  if (onBorder) {
    // Without a thick frame, or while maximized, the border is reported as plain so that no sizing
    // can start from it.
    if (!(w->style & kWsThickFrame) || (w->style & kWsMaximize)) return kHtBorder;
    // Corners reach along the border by a caption height plus the border, 19 + 4 = 23 pixels, so a
    // diagonal drag is easy to catch. A point at (2, 10) is top left, one at (2, 40) is left.
    int corner = GetSystemMetrics(kSmCyCaption) + b;
    bool left = p.x < corner, right = p.x >= width - corner;
    bool top = p.y < corner, bottom = p.y >= height - corner;
    if (p.x < b) return top ? kHtTopLeft : bottom ? kHtBottomLeft : kHtLeft;
    if (p.x >= width - b) return top ? kHtTopRight : bottom ? kHtBottomRight : kHtRight;
    if (p.y < b) return left ? kHtTopLeft : right ? kHtTopRight : kHtTop;
    return left ? kHtBottomLeft : right ? kHtBottomRight : kHtBottom;
  }
  // The bottom is included on purpose: it is the row below the gradient, which belongs to the
  // caption and not to the menu.
  if (!f.caption.IsEmpty() && p.y >= f.caption.top && p.y <= f.caption.bottom) {
    if (PtInRect(&f.icon, p)) return kHtSysMenu;
    if (PtInRect(&f.close, p)) return kHtClose;
    if (PtInRect(&f.maximize, p)) return kHtMaxButton;
    if (PtInRect(&f.minimize, p)) return kHtMinButton;
    if (PtInRect(&f.help, p)) return kHtHelp;
    return kHtCaption;
  }
  if (PtInRect(&f.menu, p)) return kHtMenu;
  if (PtInRect(&f.vscroll, p)) return kHtVScroll;
  if (PtInRect(&f.hscroll, p)) return kHtHScroll;
  return kHtBorder;
}

void DefaultNcPaint(Hwnd hwnd, bool active) { PaintFrame(hwnd, active, 0); }

// Runs its own message loop until the button goes up, Return or Escape is pressed, or capture is
// lost. Messages handled inside may destroy the window, so the loop looks it up by handle again
// instead of using w.
void RunMoveSizeLoop(Hwnd hwnd, uint32_t command, Point start) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w || (w->style & kWsMaximize)) return;
  // The low four bits hold the edge and must be masked off: 0xF012 becomes 0xF010, a move.
  bool moving = (command & 0xFFF0) == kScMove;
  uint32_t edge = command & 0x0F;
  // Sizing needs a thick frame and a named edge, so a bare kScSize returns without starting the
  // loop.
  if (!moving && (!(w->style & kWsThickFrame) || edge == 0)) return;
  // Each step starts from this rectangle and the total distance from the anchor, not from the last
  // step, so a drag past a limit and back leaves no drift.
  Rect original = w->window;  // parent coordinates
  Point anchor = start;
  // A main window that is the whole desktop moves the host window over the host's screen,
  // following the pointer there (the desktop's own coordinates move with the host).
  HostBackend* host = GetHost();
  Point hostOrigin;
  const Point screenAnchor = s.inputScreen;
  bool movesHost = moving && hwnd == s.mainWindow && HostFollowsMainWindow() && s.inputOnScreen &&
                   host->GetPosition(&hostOrigin.x, &hostOrigin.y);
  Send(hwnd, kWmEnterSizeMove, 0, 0);
  SetCapture(hwnd);
  // Raised for the length of the loop. The exits inside are breaks, not returns, so the matching
  // decrement below is reached.
  ++s.modalDepth;
  bool cancelled = false;
  for (;;) {
    // Losing capture ends the drag without cancelling it, so the window stays where it was last
    // put.
    if (!Get(hwnd) || GetCapture() != hwnd) break;
    Msg msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (!WaitForWork(ModalLoop::MoveSize, hwnd)) {
        cancelled = true;
        break;
      }
      continue;
    }
    if (msg.message == kWmQuit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if ((msg.message == kWmMouseMove || msg.message == kWmNcMouseMove) && movesHost) {
      if (s.inputOnScreen)
        host->SetPosition(hostOrigin.x + s.inputScreen.x - screenAnchor.x,
                          hostOrigin.y + s.inputScreen.y - screenAnchor.y);
      continue;
    }
    if (msg.message == kWmMouseMove || msg.message == kWmNcMouseMove) {
      int dx = msg.pt.x - anchor.x, dy = msg.pt.y - anchor.y;
      Rect r = original;
      if (moving) {
        OffsetRect(&r, dx, dy);
      } else {
        // Edge numbers are 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom
        // left and 8 bottom right. A corner thus matches one horizontal and one vertical test.
        if (edge == 1 || edge == 4 || edge == 7) r.left += dx;
        if (edge == 2 || edge == 5 || edge == 8) r.right += dx;
        if (edge == 3 || edge == 4 || edge == 5) r.top += dy;
        if (edge >= 6) r.bottom += dy;
        MinMaxInfo info;
        FillMinMaxInfo(Get(hwnd), &info);
        Send(hwnd, kWmGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
        // The upper limit is raised to at least the lower one, because std::clamp is undefined
        // when they are reversed and a handler can fill in such values.
        int cw = std::clamp(r.Width(), static_cast<int>(info.ptMinTrackSize.x),
                            std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        int ch = std::clamp(r.Height(), static_cast<int>(info.ptMinTrackSize.y),
                            std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
        // The opposite side stays fixed when the size is clamped. With x from 100 to 300, a
        // minimum of 112 and the left edge dragged 150 right, the left stops at 300 - 112 = 188
        // and the right stays at 300.
        if (edge == 1 || edge == 4 || edge == 7)
          r.left = r.right - cw;
        else
          r.right = r.left + cw;
        if (edge == 3 || edge == 4 || edge == 5)
          r.top = r.bottom - ch;
        else
          r.bottom = r.top + ch;
      }
      // Sent before the window moves, so the handler can adjust the rectangle that SetWindowPos
      // then uses.
      Send(hwnd, moving ? kWmMoving : kWmSizing, edge, reinterpret_cast<LParam>(&r));
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                   kSwpNoZOrder | kSwpNoActivate | (moving ? kSwpNoSize : 0));
      continue;
    }
    if (msg.message == kWmLButtonUp || msg.message == kWmNcLButtonUp) break;
    if (msg.message == kWmKeyDown || msg.message == kWmSysKeyDown) {
      if (msg.wParam == kVkEscape) {
        cancelled = true;
        break;
      }
      if (msg.wParam == kVkReturn) break;
      continue;
    }
    // Other mouse and key input is dropped so that the program does not act on it during the drag;
    // painting, timers and the rest still go through below.
    if ((msg.message >= kWmMouseFirst && msg.message <= kWmMouseLast) ||
        (msg.message >= kWmNcMouseMove && msg.message <= kWmNcMButtonDblClk) ||
        (msg.message >= kWmKeyFirst && msg.message <= kWmKeyLast)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  --s.modalDepth;
  // Undoes whichever thing was moved: the host window goes back to its recorded origin, otherwise
  // the window gets its original rectangle.
  if (cancelled && movesHost) {
    host->SetPosition(hostOrigin.x, hostOrigin.y);
  } else if (cancelled && Get(hwnd)) {
    SetWindowPos(hwnd, nullptr, original.left, original.top, original.Width(), original.Height(),
                 kSwpNoZOrder | kSwpNoActivate);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (Get(hwnd)) Send(hwnd, kWmExitSizeMove, 0, 0);
}

// Follows a press until release and sends the command only if the pointer is then over the button.
// The button's place is computed once at the start, relative to the window.
void RunCaptionButton(Hwnd hwnd, int hit) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return;
  FrameLayout f = Layout(w);
  Rect button = hit == kHtClose       ? f.close
                : hit == kHtMaxButton ? f.maximize
                : hit == kHtMinButton ? f.minimize
                                      : f.help;
  if (button.IsEmpty()) return;
  if (hit == kHtMaxButton && !(w->style & kWsMaximizeBox)) return;
  if (hit == kHtMinButton && !(w->style & kWsMinimizeBox)) return;
  bool active = hwnd == s.active;
  PaintFrame(hwnd, active, hit);
  SetCapture(hwnd);
  ++s.modalDepth;
  bool inside = true;
  bool released = false;
  Point last = s.cursor;
  for (;;) {
    if (!Get(hwnd) || GetCapture() != hwnd) break;
    Msg msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (!WaitForWork(ModalLoop::CaptionButton, hwnd)) break;
      continue;
    }
    if (msg.message == kWmQuit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool mouse = (msg.message >= kWmMouseFirst && msg.message <= kWmMouseLast) ||
                 (msg.message >= kWmNcMouseMove && msg.message <= kWmNcMButtonDblClk);
    if (mouse) {
      w = Get(hwnd);
      Point p{msg.pt.x - w->window.left, msg.pt.y - w->window.top};
      // A child's rectangle is in its parent's client coordinates, so the parent's origin on
      // screen must come off too. Pointer x 500, window left 100 and parent origin 250 give 150.
      if (Window* parent = ParentOf(w)) {
        Point o = ClientOriginOnScreen(parent);
        p.x -= o.x;
        p.y -= o.y;
      }
      bool now = PtInRect(&button, p);
      last = msg.pt;
      // Repaints only when the pointer crosses the button's edge, which avoids flicker on every
      // move.
      if (now != inside) {
        inside = now;
        PaintFrame(hwnd, active, inside ? hit : 0);
      }
      if (msg.message == kWmLButtonUp || msg.message == kWmNcLButtonUp) {
        released = true;
        break;
      }
      continue;
    }
    if (msg.message >= kWmKeyFirst && msg.message <= kWmKeyLast) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  --s.modalDepth;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!Get(hwnd)) return;
  // The active state is read again, since it may have changed while the loop dispatched messages.
  PaintFrame(hwnd, hwnd == s.active, 0);
  if (!released || !inside) return;
  w = Get(hwnd);
  // The style is read after the release, so the maximize button sends restore for a window that is
  // maximized by then.
  uint32_t command = hit == kHtClose            ? kScClose
                     : hit == kHtMinButton      ? kScMinimize
                     : hit == kHtHelp           ? kScContextHelp
                     : (w->style & kWsMaximize) ? kScRestore
                                                : kScMaximize;
  Send(hwnd, kWmSysCommand, command, PointToLParam(last));
}

// Waits under capture for one click and asks the clicked control for help. A right click, Escape,
// or a click outside this top-level window and its children ends the mode without a request.
void RunContextHelpMode(Hwnd hwnd) {
  State& s = S();
  if (!Get(hwnd)) return;
  Hcursor previous = SetCursor(LoadCursor(nullptr, MakeIntResource(kIdcHelp)));
  SetCapture(hwnd);
  ++s.modalDepth;
  Hwnd target = nullptr;
  Point where{};
  for (;;) {
    if (!Get(hwnd) || GetCapture() != hwnd) break;
    Msg msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (!WaitForWork(ModalLoop::ContextHelp, hwnd)) break;
      continue;
    }
    if (msg.message == kWmQuit) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == kWmLButtonDown || msg.message == kWmNcLButtonDown) {
      where = msg.pt;
      Hwnd under = WindowUnderPoint(msg.pt);
      Window* top = TopLevelOf(Get(hwnd));
      if (under && under != s.desktop && top &&
          (under == top->handle || IsChild(top->handle, under)))
        target = under;
      break;
    }
    if (msg.message == kWmRButtonDown || msg.message == kWmNcRButtonDown) break;
    if ((msg.message == kWmKeyDown || msg.message == kWmSysKeyDown) && msg.wParam == kVkEscape)
      break;
    if ((msg.message >= kWmMouseFirst && msg.message <= kWmMouseLast) ||
        (msg.message >= kWmNcMouseMove && msg.message <= kWmNcMButtonDblClk) ||
        (msg.message >= kWmKeyFirst && msg.message <= kWmKeyLast)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  --s.modalDepth;
  if (GetCapture() == hwnd) ReleaseCapture();
  SetCursor(previous);
  // The target may have gone by now, so the handle is checked again before it is used.
  if (!target || !Get(target)) return;
  // The help request goes to the control; its default processing passes it up to the dialog.
  HelpInfo info;
  info.iContextType = kHelpInfoWindow;
  info.iCtrlId = GetDlgCtrlID(target);
  info.hItemHandle = target;
  info.MousePos = where;
  Send(target, kWmHelp, 0, reinterpret_cast<LParam>(&info));
}

// Sets the items from the window's current styles each time, as they may have changed since the
// menu was last shown.
void SystemMenuCommand(Hwnd hwnd, Point screen) {
  Window* w = Get(hwnd);
  if (!w || !(w->style & kWsSysMenu)) return;
  Hmenu menu = GetSystemMenu(hwnd, false);
  if (!menu) return;
  bool zoomed = (w->style & kWsMaximize) != 0, iconic = (w->style & kWsMinimize) != 0;
  auto enable = [&](uint32_t id, bool on) {
    EnableMenuItem(menu, id, kMfByCommand | (on ? kMfEnabled : kMfGrayed));
  };
  enable(kScRestore, zoomed || iconic);
  enable(kScMove, !zoomed);
  enable(kScSize, (w->style & kWsThickFrame) && !zoomed && !iconic);
  enable(kScMinimize, (w->style & kWsMinimizeBox) && !iconic);
  enable(kScMaximize, (w->style & kWsMaximizeBox) && !zoomed);
  enable(kScClose, !(w->cls->style & kCsNoClose));
  FrameLayout f = Layout(w);
  Rect wr = ScreenWindowRect(w);
  // A position of (0, 0) stands for "none given", and the menu then opens under the caption's left
  // end. For a fixed-frame window at (100, 50) that is (103, 72).
  if (screen.x == 0 && screen.y == 0)
    screen = Point{wr.left + f.caption.left, wr.top + f.caption.bottom + 1};
  intptr_t command =
      TrackPopupMenu(menu, kTpmReturnCmd | kTpmLeftAlign, screen.x, screen.y, 0, hwnd, nullptr);
  // The tracking call returns the chosen id, or 0 if the menu was dismissed. The window is looked
  // up again because it can vanish while the menu is open.
  if (command && Get(hwnd))
    Send(hwnd, kWmSysCommand, static_cast<WParam>(command), PointToLParam(screen));
}

}  // namespace win

// Caption-button and border commands of a click on the frame, shared with DefWindowProc.
namespace win {
uint32_t FrameSizeCommand(int hit) { return SizeCommandForHit(hit); }
// Empty when the window is gone or has no caption.
Rect CaptionRectOnScreen(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w) return Rect{};
  FrameLayout f = Layout(w);
  Rect r = f.caption;
  Rect wr = ScreenWindowRect(w);
  OffsetRect(&r, wr.left, wr.top);
  return r;
}
// Stays relative to the window, unlike the caption rectangle above, so callers must not mix the
// two.
Rect MenuBarRectInWindow(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w ? Layout(w).menu : Rect{};
}
}  // namespace win

}  // namespace plat
