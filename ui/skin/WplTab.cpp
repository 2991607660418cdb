// Skinned tab controls: the page and the strip from the skin, each tab an owner-drawn frame
// of the tab element, laid out at the element's size from the left (or from the right
// edge leftwards with TCS_RAGGEDRIGHT), and a change of tab repainting only the two tabs.
#include <cstdio>

#include "platform/controls/TabControl.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Takes over the look and the mouse handling of tab controls, whose image element holds five
// frames side by side. TabAfterSubclass makes the control owner-drawn and gives the old procedure
// the skin's tab size; Paint then sends the parent a draw request for each tab in view, and
// DrawTab can answer it with the frame for the tab's state. TabRect and TabUnder share one layout,
// so a click lands on the tab that was drawn there. Selection and focus changes pass through
// ChangeTab, which suppresses the erase while it repaints.
constexpr int kTabFrames = 5;

// Shared by all tab controls, so it may be set only around painting that finishes before it is
// cleared.
bool gNoErase = false;  // while a changed tab repaints, the page stays

uint32_t StyleOf(plat::Hwnd w) {
  return static_cast<uint32_t>(plat::GetWindowLong(w, plat::kGwlStyle));
}
bool RightAligned(plat::Hwnd w) { return (StyleOf(w) & plat::kTcsRaggedRight) != 0; }

// Columns left over by the division are not used: an element 253 wide gives frames 50 wide.
plat::Size ElementTabSize() {
  plat::Size s = wplElementSize(kWelTabImage);
  return plat::Size{s.cx / kTabFrames, s.cy};
}

// The tab size: the element's frame, as the parent may change it; kept after first use.
plat::Size TabSize(plat::Hwnd t) {
  // Width and height are packed into the property's low and high words: 80 by 24 is stored as 24 *
  // 65536 + 80. A zero value reads as not yet cached.
  auto cached = reinterpret_cast<uintptr_t>(plat::GetProp(t, kPropExtra));
  if (cached) return plat::Size{plat::LoWord(cached), plat::HiWord(cached)};
  plat::Size size = ElementTabSize();
  plat::MeasureItemStruct measure;
  measure.CtlType = plat::kOdtTab;
  measure.CtlID = static_cast<uint32_t>(plat::GetDlgCtrlID(t));
  measure.itemWidth = static_cast<uint32_t>(size.cx);
  measure.itemHeight = static_cast<uint32_t>(size.cy);
  // The fields already hold the element's size, so a parent that changes nothing, or no parent at
  // all, leaves that size standing.
  if (plat::Hwnd parent = plat::GetParent(t))
    plat::SendMessage(parent, plat::kWmMeasureItem, measure.CtlID,
                      reinterpret_cast<plat::LParam>(&measure));
  // Each side must fit a 16-bit word to be packed below.
  size = plat::Size{static_cast<int>(measure.itemWidth & 0xFFFF),
                    static_cast<int>(measure.itemHeight & 0xFFFF)};
  plat::SetProp(t, kPropExtra,
                reinterpret_cast<plat::Handle>(static_cast<uintptr_t>(plat::MakeLParam(
                    static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy)))));
  return size;
}

int Count(plat::Hwnd t) {
  return static_cast<int>(wplCallOldProc(t, plat::kTcmGetItemCount, 0, 0));
}

plat::Rect TabRect(plat::Hwnd t, int index) {
  plat::Rect c;
  plat::GetClientRect(t, &c);
  plat::Size size = TabSize(t);
  // Right-aligned tabs keep their order and end at the right edge: three tabs 80 wide in a client
  // area 300 wide start at 60, 140 and 220.
  int left = RightAligned(t) ? c.right - (Count(t) - index) * size.cx : c.left + index * size.cx;
  return plat::Rect{left, c.top, left + size.cx, c.top + size.cy};
}

int TabUnder(plat::Hwnd t, plat::LParam lp) {
  plat::Rect c;
  plat::GetClientRect(t, &c);
  // The words are signed: a pointer left of or above the window gives negative coordinates, and
  // 0xFFFF must read as -1, not 65535.
  plat::Point p{static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lp))),
                static_cast<int16_t>(plat::HiWord(static_cast<uintptr_t>(lp)))};
  return wplTabAtPoint(p, TabSize(t), Count(t), c.right, RightAligned(t));
}

// The page below the strip and the strip of the void element across the top; false when
// nothing could be drawn.
bool Erase(plat::Hwnd t, plat::Hdc dc) {
  plat::Rect c;
  plat::GetClientRect(t, &c);
  plat::Hbitmap strip = wplGetElement(kWelTabVoid), page = wplGetElement(kWelTabPage);
  // Without a strip element the height is 0 and the page starts at the very top.
  int stripHeight = strip ? wplBitmapSize(strip).cy : 0;
  bool drawn = false;
  // A transparent tab control leaves the page to what lies behind it; the strip is drawn all the
  // same.
  bool transparent = (static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlExStyle)) &
                      plat::kWsExTransparent) != 0;
  if (page && !transparent) {
    wplTileBitmap(dc, plat::Rect{c.left, c.top + stripHeight, c.right, c.bottom}, page,
                  kWplAlignLeft | kWplAlignTop, kWplTileFill);
    drawn = true;
  }
  if (strip) {
    wplTileBitmap(dc, plat::Rect{c.left, c.top, c.right, c.top + stripHeight}, strip,
                  kWplAlignLeft | kWplAlignTop, kWplTileHorizontal);
    drawn = true;
  }
  return drawn;
}

// Runs only when OwnerDrawn holds, so there is a parent to receive the draw requests.
void Paint(plat::Hwnd t) {
  plat::PaintStruct ps;
  plat::Hdc dc = plat::BeginPaint(t, &ps);
  if (!gNoErase) Erase(t, dc);
  plat::Hwnd parent = plat::GetParent(t);
  int count = Count(t);
  int focus = static_cast<int>(wplCallOldProc(t, plat::kTcmGetCurFocus, 0, 0));
  int selected = static_cast<int>(wplCallOldProc(t, plat::kTcmGetCurSel, 0, 0));
  bool right = RightAligned(t);
  for (int k = 0; k < count; ++k) {
    // Right-aligned tabs are walked from the right edge inwards, so in both layouts the first tab
    // past the paint rectangle can end the loop.
    int i = right ? count - 1 - k : k;
    plat::Rect r = TabRect(t, i);
    if (right ? r.right <= ps.rcPaint.left : r.left >= ps.rcPaint.right) break;
    // Tabs before the paint rectangle are passed over. With tabs 80 wide from the left and
    // painting from 100 to 150, tab 0 is skipped, tab 1 is drawn and tab 2, starting at 160, ends
    // the loop.
    if (r.right <= ps.rcPaint.left || r.left >= ps.rcPaint.right) continue;
    plat::DrawItemStruct item;
    item.CtlType = plat::kOdtTab;
    item.CtlID = static_cast<uint32_t>(plat::GetDlgCtrlID(t));
    item.itemID = static_cast<uint32_t>(i);
    item.itemAction = plat::kOdaDrawEntire;
    item.itemState = (i == focus ? plat::kOdsFocus : 0) | (i == selected ? plat::kOdsSelected : 0);
    item.hwndItem = t;
    item.hDC = dc;
    item.rcItem = r;
    plat::SendMessage(parent, plat::kWmDrawItem, item.CtlID, reinterpret_cast<plat::LParam>(&item));
  }
  plat::EndPaint(t, &ps);
}

// A change of the selected or focus tab repaints the old and the new tab only.
plat::LResult ChangeTab(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp,
                        uint32_t getter) {
  int current = static_cast<int>(wplCallOldProc(t, getter, 0, 0));
  // Asking for the tab that is already current changes nothing and repaints nothing.
  if (static_cast<int>(wp) == current) return current;
  bool waiting = false;
  plat::LResult r = QuietChange(t, m, wp, lp, &waiting);
  // The change can run other code that destroys the control, so the window is tested before it is
  // used again.
  if (!waiting && plat::IsWindow(t)) {
    gNoErase = true;
    // The new index is read back, since the control need not have taken the one it was asked for.
    int now = static_cast<int>(wplCallOldProc(t, getter, 0, 0));
    for (int i : {current, now}) {
      // There may have been no current tab, which is -1, and the old index may no longer exist.
      if (i < 0 || i >= Count(t)) continue;
      plat::Rect rect = TabRect(t, i);
      plat::InvalidateRect(t, &rect, false);
      // Painting happens at once, while gNoErase still holds. Updating after each tab also keeps
      // the two areas apart; together their bounding rectangle would cover the tabs between them.
      plat::UpdateWindow(t);
    }
    gNoErase = false;
  }
  return r;
}

// A click selects the tab under it; the parent may refuse the change and hears of it,
// as it would from the plain control.
void ClickTab(plat::Hwnd t, int index) {
  int current = static_cast<int>(wplCallOldProc(t, plat::kTcmGetCurSel, 0, 0));
  // TabUnder gives -1 for a press outside the tabs, and a press on the selected tab sends no
  // notifications.
  if (index < 0 || index == current) return;
  plat::NmHdr header;
  header.hwndFrom = t;
  header.idFrom = static_cast<uintptr_t>(plat::GetDlgCtrlID(t));
  header.code = plat::kTcnSelChanging;
  plat::Hwnd parent = plat::GetParent(t);
  // A nonzero answer means the parent refuses, and the selection stays as it is.
  if (parent && plat::SendMessage(parent, plat::kWmNotify, header.idFrom,
                                  reinterpret_cast<plat::LParam>(&header)))
    return;
  // Sent to the control itself, so it passes through TabProc and ChangeTab repaints. The message
  // does not notify the parent on its own, hence the notification below.
  plat::SendMessage(t, plat::kTcmSetCurSel, static_cast<plat::WParam>(index), 0);
  header.code = plat::kTcnSelChange;
  if (parent && plat::IsWindow(t))
    plat::SendMessage(parent, plat::kWmNotify, header.idFrom,
                      reinterpret_cast<plat::LParam>(&header));
}

// The draw requests go to the parent, so a control without one is left to the old procedure.
bool OwnerDrawn(plat::Hwnd t) {
  return (StyleOf(t) & plat::kTcsOwnerDrawFixed) && plat::GetParent(t);
}

plat::LResult TabProc(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmSetFont:
      return wplCallOldProc(
          t, m, reinterpret_cast<plat::WParam>(wplScaleFont(t, reinterpret_cast<plat::Hfont>(wp))),
          lp);
    case plat::kWmEraseBkgnd:
      // Answering 1 claims the background as erased, which keeps the page from flashing while
      // ChangeTab repaints.
      if (gNoErase) return 1;
      if (Erase(t, reinterpret_cast<plat::Hdc>(wp))) return 1;
      return wplCallOldProc(t, m, wp, lp);
    case plat::kWmPaint:
      if (!OwnerDrawn(t)) break;
      Paint(t);
      return 0;
    // The old procedure never sees the press; focus, selection and notifications are handled here.
    case plat::kWmLButtonDown:
      plat::SetFocus(t);
      ClickTab(t, TabUnder(t, lp));
      return 0;
    // The focus tab follows the mouse. Moves within one tab end early in ChangeTab, so they cause
    // no repaint.
    case plat::kWmMouseMove: {
      int i = TabUnder(t, lp);
      if (i >= 0) plat::SendMessage(t, plat::kTcmSetCurFocus, static_cast<plat::WParam>(i), 0);
      return 0;
    }
    // The whole window counts as client area, so mouse messages arrive over the page too, where
    // TabUnder answers -1.
    case plat::kWmNcHitTest:
      return plat::kHtClient;
    case plat::kTcmSetCurSel:
      return ChangeTab(t, m, wp, lp, plat::kTcmGetCurSel);
    case plat::kTcmSetCurFocus:
      return ChangeTab(t, m, wp, lp, plat::kTcmGetCurFocus);
    // A nonzero wParam turns a page rectangle into a window rectangle, zero the reverse. Only the
    // top moves: with tabs 24 high, a top of 0 becomes 24 for zero and 24 becomes 0 otherwise.
    case plat::kTcmAdjustRect: {
      auto* r = reinterpret_cast<plat::Rect*>(lp);
      if (r) r->top += wp ? -wplElementSize(kWelTabImage).cy : wplElementSize(kWelTabImage).cy;
      return 0;
    }
    case plat::kWmNcDestroy:
      // The property holds a packed number, not memory, so removing it is all the cleanup it
      // needs.
      plat::RemoveProp(t, kPropExtra);
      return wplControlDestroyed(t, m, wp, lp);
    default:
      break;
  }
  return wplCallOldProc(t, m, wp, lp);
}

// The page element alone decides. Without a tab image the control still gets its page, but its
// tabs remain the old procedure's work.
bool TabAccept(plat::Hwnd, uint32_t, uint32_t) { return wplGetElement(kWelTabPage) != nullptr; }

void TabAfterSubclass(plat::Hwnd t) {
  if (!wplGetElement(kWelTabImage)) return;
  plat::SetWindowLong(t, plat::kGwlStyle,
                      static_cast<int32_t>(StyleOf(t) | plat::kTcsOwnerDrawFixed));
  // This first call asks the parent and caches the size, so later layout uses the same numbers the
  // plain control is given here.
  plat::Size size = TabSize(t);
  // The plain control's own rectangles and hit tests agree with the skin's.
  wplCallOldProc(t, plat::kTcmSetItemSize, 0,
                 plat::MakeLParam(static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy)));
}

// The skinned dialog answers its tabs' size with the element's, whatever its own
// procedure made of the request.
bool MeasureTab(plat::Hwnd dialog, plat::MeasureItemStruct* item) {
  if (!wplGetElement(kWelTabImage)) return false;
  wplCallOldProc(dialog, plat::kWmMeasureItem, item->CtlID, reinterpret_cast<plat::LParam>(item));
  plat::Size size = ElementTabSize();
  item->itemWidth = static_cast<uint32_t>(size.cx);
  item->itemHeight = static_cast<uint32_t>(size.cy);
  return true;
}

bool DrawTab(plat::Hwnd, const plat::DrawItemStruct* item) {
  plat::Hbitmap image = wplGetElement(kWelTabImage);
  if (!image) return false;
  int frame = wplTabFrameIndex(item->itemState);
  // A state without a frame of its own is reported and drawn as the normal tab.
  if (frame < 0) {
    char text[40];
    std::snprintf(text, sizeof text, "unknown tab state %08Xh", item->itemState);
    SayOnce("uhoh", text);
    frame = 0;
  }
  plat::Hdc dc = item->hDC;
  int saved = plat::SaveDC(dc);
  plat::Size frameSize = ElementTabSize();
  const plat::Rect& r = item->rcItem;
  // The frame is cut to the tab but not stretched: a frame 50 wide in a tab 80 wide covers only
  // the left 50.
  plat::Rect dest{r.left, r.top, r.left + std::min(frameSize.cx, r.Width()),
                  r.top + std::min(frameSize.cy, r.Height())};
  // Frames lie side by side, so with frames 50 wide frame 3 is read from x 150.
  wplDrawImage(dc, image, dest, plat::Point{frame * frameSize.cx, 0});
  char text[256] = {};
  plat::TcItem tab;
  tab.mask = plat::kTcifText;
  tab.pszText = text;
  tab.cchTextMax = sizeof text;
  plat::SendMessage(item->hwndItem, plat::kTcmGetItem, item->itemID,
                    reinterpret_cast<plat::LParam>(&tab));
  const TextStyleSet& style = wplGetTextStyle(kWplStyleTab);
  if (plat::Hfont font = style.Font(0))
    plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(font));
  plat::SetTextColor(dc,
                     style.HasColour(0) ? style.Colour(0) : plat::GetSysColor(plat::kColorBtnText));
  plat::SetBkMode(dc, plat::kTransparent);
  plat::Rect area = r;
  plat::DrawText(dc, text, -1, &area, plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine);
  // Paint uses one device context for all tabs, so this tab's font and colours must not carry over
  // to the next.
  plat::RestoreDC(dc, saved);
  return true;
}

}  // namespace

// The state is matched as a whole value, not bit by bit. Selected with focus is frame 4, while a
// combination not listed, such as selected with disabled, gives -1.
int wplTabFrameIndex(uint32_t state) {
  switch (state) {
    case 0:
    case plat::kOdsDefault:
      return 0;
    case plat::kOdsSelected:
      return 3;
    case plat::kOdsDisabled:
      return 1;
    case plat::kOdsFocus:
      return 2;
    case plat::kOdsSelected | plat::kOdsFocus:
      return 4;
    default:
      return -1;
  }
}

// The inverse of TabRect, with the client area starting at 0. For three right-aligned tabs 80 wide
// in a client area 300 wide, a point at x 100 becomes 100 + 240 - 300 = 40 and hits tab 0; x 50
// becomes -10 and hits none.
int wplTabAtPoint(plat::Point p, plat::Size tab, int count, int clientRight, bool rightAligned) {
  // The width test also keeps the division below from dividing by zero.
  if (p.y >= tab.cy || p.y < 0 || tab.cx <= 0) return -1;
  int x = rightAligned ? p.x + count * tab.cx - clientRight : p.x;
  // Left of the first tab is no tab, though the division would make it the first.
  if (x < 0) return -1;
  int index = x / tab.cx;
  return index < count ? index : -1;
}

namespace wplint {
WplControlSkin TabSkin() {
  WplControlSkin skin;
  skin.accept = TabAccept;
  skin.afterSubclass = TabAfterSubclass;
  skin.proc = TabProc;
  skin.drawItem = DrawTab;
  skin.measureItem = MeasureTab;
  return skin;
}
}  // namespace wplint
