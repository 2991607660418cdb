// The tab control: tabs side by side at the top from the left, each as wide as its text
// (or the fixed item size), the selected one raised over the page's frame.
#include "platform/controls/TabControl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

// Keeps a list of tabs, draws them in a row above a raised page frame and lets the mouse, the
// arrow keys or messages choose one. Positions are not stored: TabRect adds up the widths on each
// call, and painting, hit testing and the item-rectangle message share it, so a new text or font
// needs only a repaint. A user's choice goes through ClickSelect, which asks and then tells the
// parent; TCM_SETCURSEL calls Select directly and sends no such notification. The selection is -1
// exactly when the list is empty, and inserting and deleting keep it so.
constexpr int kTextPadding = 12;
constexpr int kRaise = 2;  // how far the selected tab stands above the others

struct Tab {
  std::string text;
  int image = -1;
  LParam param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  int selected = -1;
  int focus = -1;
  Hfont font = nullptr;
  Size itemSize{0, 0};  // 0: from the text and the font
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }

// The measured height includes the raise, because Paint lowers the unselected tabs by that much. A
// line height of 16 gives 24 for the selected tab and leaves 22 for the others.
int TabHeight(const TabState* s) {
  return s->itemSize.cy > 0 ? s->itemSize.cy : LineHeight(DrawingFont(s->font)) + 6 + kRaise;
}

int TabWidth(Hwnd hwnd, const TabState* s, const Tab& tab) {
  // A set width is exact only with one of these styles; otherwise it is the minimum used at the
  // end. Text 40 wide gives 52, or 80 if the item width is 80.
  if (s->itemSize.cx > 0 && (Style(hwnd) & (kTcsFixedWidth | kTcsOwnerDrawFixed)))
    return s->itemSize.cx;
  Hdc dc = GetDC(hwnd);
  // Measured in the font that Paint draws with, or the text would not match its tab.
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  Size size{0, 0};
  GetTextExtentPoint32(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return std::max(size.cx + kTextPadding, s->itemSize.cx);
}

// The index must be in range, as it is not checked here. With widths of 50, 60 and 70, index 2
// spans 110 to 180. Each call measures the texts up to the index again.
Rect TabRect(Hwnd hwnd, const TabState* s, int index) {
  int x = 0;
  for (int i = 0; i < index; ++i) x += TabWidth(hwnd, s, s->tabs[static_cast<size_t>(i)]);
  return Rect{x, 0, x + TabWidth(hwnd, s, s->tabs[static_cast<size_t>(index)]), TabHeight(s)};
}

int TabAt(Hwnd hwnd, const TabState* s, Point p) {
  for (int i = 0; i < static_cast<int>(s->tabs.size()); ++i) {
    Rect r = TabRect(hwnd, s, i);
    // PtInRect leaves out the right edge, so with a first tab 50 wide, x 50 belongs to the second
    // and no point hits two.
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

bool InRange(const TabState* s, int index) {
  return index >= 0 && index < static_cast<int>(s->tabs.size());
}

// The mask picks the fields to copy; the others in the caller's structure keep their values.
void CopyItem(const Tab& tab, TcItem* item) {
  if (item->mask & kTcifText) CopyText(tab.text, item->pszText, item->cchTextMax);
  if (item->mask & kTcifImage) item->iImage = tab.image;
  if (item->mask & kTcifParam) item->lParam = tab.param;
}

void SetItem(Tab* tab, const TcItem* item) {
  // A null text leaves the old one in place even when the mask asks for it.
  if ((item->mask & kTcifText) && item->pszText) tab->text = item->pszText;
  if (item->mask & kTcifImage) tab->image = item->iImage;
  if (item->mask & kTcifParam) tab->param = item->lParam;
}

void Paint(Hwnd hwnd, TabState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  Rect client;
  GetClientRect(hwnd, &client);
  int height = TabHeight(s);
  Rect page{client.left, height, client.right, client.bottom};
  if (ps.fErase) FillSys(dc, client, kColorBtnFace);
  // The frame is drawn before the tabs, so that the selected one can cover part of its top edge.
  DrawEdge(dc, &page, kEdgeRaised, kBfRect);
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  SetBkMode(dc, kTransparent);
  SetTextColor(dc, GetSysColor(kColorBtnText));
  bool ownerDraw = (Style(hwnd) & kTcsOwnerDrawFixed) != 0;
  for (int i = 0; i < static_cast<int>(s->tabs.size()); ++i) {
    Rect r = TabRect(hwnd, s, i);
    // Tabs run from left to right, so the first one beyond the right edge ends the loop.
    if (r.left >= client.right) break;
    // The parent draws the whole tab and gets its full rectangle, without the lowering or the
    // overlap applied below; the state flags tell it which tab is selected.
    if (ownerDraw) {
      DrawItemStruct item;
      item.CtlType = kOdtTab;
      item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
      item.itemID = static_cast<uint32_t>(i);
      item.itemAction = kOdaDrawEntire;
      item.itemState = (i == s->selected ? kOdsSelected : 0) | (i == s->focus ? kOdsFocus : 0);
      item.hwndItem = hwnd;
      item.hDC = dc;
      item.rcItem = r;
      SendMessage(GetParent(hwnd), kWmDrawItem, item.CtlID, reinterpret_cast<LParam>(&item));
      continue;
    }
    if (i != s->selected) r.top += kRaise;
    // The selected tab reaches one pixel into the page and hides the frame's line there. With the
    // bottom side left out of its edge, tab and page look like one surface.
    r.bottom = height + (i == s->selected ? 1 : 0);
    FillSys(dc, r, kColorBtnFace);
    DrawEdge(dc, &r, kEdgeRaised, kBfLeft | kBfTop | kBfRight);
    Rect text = r;
    DrawText(dc, s->tabs[static_cast<size_t>(i)].text.c_str(), -1, &text,
             kDtCenter | kDtVCenter | kDtSingleLine);
    // The focus mark shows only while the control has the keyboard, which is why gaining or losing
    // focus repaints.
    if (i == s->focus && GetFocus() == hwnd) {
      InflateRect(&text, -3, -3);
      DrawFocusRect(dc, &text);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

int Select(Hwnd hwnd, TabState* s, int index) {
  int previous = s->selected;
  // A list with tabs has a selection, so a result of -1 tells the caller that the index was
  // refused.
  if (!InRange(s, index)) return -1;
  s->selected = index;
  s->focus = index;
  InvalidateRect(hwnd, nullptr, true);
  return previous;
}

// A click on another tab: the parent may refuse it before, and hears of it after.
void ClickSelect(Hwnd hwnd, TabState* s, int index) {
  if (!InRange(s, index) || index == s->selected) return;
  NmHdr header;
  // A nonzero answer from the parent refuses the change, and nothing has been altered yet.
  if (Notify(hwnd, kTcnSelChanging, &header)) return;
  // Select checks the index again, which also covers a parent that removed tabs while answering.
  Select(hwnd, s, index);
  // Sent after the change, so a parent that asks for the current tab gets the new one.
  Notify(hwnd, kTcnSelChange, &header);
}

LResult TabProcBody(Hwnd hwnd, TabState* s, uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd: {
      Rect client;
      GetClientRect(hwnd, &client);
      FillSys(reinterpret_cast<Hdc>(wp), client, kColorBtnFace);
      return 1;
    }
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kWmGetDlgCode:
      // Without this a dialog would use the arrow keys to move between controls, and they would
      // not reach the key handling below.
      return kDlgcWantArrows;
    case kWmSetFocus:
    case kWmKillFocus:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case kWmLButtonDown: {
      SetFocus(hwnd);
      // The cast to int16_t keeps the sign: a coordinate word of 0xFFFF means -1 and not 65535.
      Point p{static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lp))),
              static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lp)))};
      // A click beside the tabs gives -1, which ClickSelect ignores.
      ClickSelect(hwnd, s, TabAt(hwnd, s, p));
      return 0;
    }
    case kWmKeyDown:
      // At either end the index falls out of range and is ignored, so the selection does not wrap
      // around.
      if (wp == kVkLeft) ClickSelect(hwnd, s, s->selected - 1);
      if (wp == kVkRight) ClickSelect(hwnd, s, s->selected + 1);
      return 0;
    case kTcmGetItemCount:
      return static_cast<LResult>(s->tabs.size());
    case kTcmGetItem: {
      auto* item = reinterpret_cast<TcItem*>(lp);
      if (!item || !InRange(s, static_cast<int>(wp))) return 0;
      CopyItem(s->tabs[wp], item);
      return 1;
    }
    case kTcmSetItem: {
      auto* item = reinterpret_cast<const TcItem*>(lp);
      if (!item || !InRange(s, static_cast<int>(wp))) return 0;
      SetItem(&s->tabs[wp], item);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kTcmInsertItem: {
      auto* item = reinterpret_cast<const TcItem*>(lp);
      if (!item) return -1;
      // A position beyond the end appends.
      size_t at = std::min(static_cast<size_t>(wp), s->tabs.size());
      Tab tab;
      SetItem(&tab, item);
      s->tabs.insert(s->tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
      // The first tab becomes selected without notifying the parent. Later ones inserted at or
      // before the selection push it along: with 1 selected, inserting at 0 or 1 makes it 2, still
      // the same tab.
      if (s->selected < 0)
        s->selected = s->focus = 0;
      else if (static_cast<int>(at) <= s->selected)
        ++s->selected, s->focus = s->selected;
      InvalidateRect(hwnd, nullptr, true);
      return static_cast<LResult>(at);
    }
    case kTcmDeleteItem: {
      int i = static_cast<int>(wp);
      if (!InRange(s, i)) return 0;
      s->tabs.erase(s->tabs.begin() + i);
      // With three tabs and 2 selected, deleting 0 moves the index to 1 and keeps the tab, while
      // deleting 2 selects the new last one. Deleting a selected middle tab leaves the index, so
      // the next tab takes over. Removing the only tab gives -1.
      if (s->selected >= static_cast<int>(s->tabs.size()) || i < s->selected) --s->selected;
      s->focus = s->selected;
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kTcmDeleteAllItems:
      s->tabs.clear();
      s->selected = s->focus = -1;
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kTcmGetItemRect: {
      auto* r = reinterpret_cast<Rect*>(lp);
      if (!r || !InRange(s, static_cast<int>(wp))) return 0;
      *r = TabRect(hwnd, s, static_cast<int>(wp));
      return 1;
    }
    case kTcmGetCurSel:
      return s->selected;
    case kTcmSetCurSel:
      return Select(hwnd, s, static_cast<int>(wp));
    case kTcmGetCurFocus:
      return s->focus;
    case kTcmSetCurFocus:
      // Moves the focus mark alone; the selection stays and the parent is not told.
      if (InRange(s, static_cast<int>(wp))) {
        s->focus = static_cast<int>(wp);
        InvalidateRect(hwnd, nullptr, false);
      }
      return 0;
    case kTcmHitTest: {
      auto* info = reinterpret_cast<TcHitTestInfo*>(lp);
      if (!info) return -1;
      int i = TabAt(hwnd, s, info->pt);
      info->flags = i < 0 ? kTchtNowhere : kTchtOnItem;
      return i;
    }
    // A nonzero wParam goes from the page's inside to the whole control, zero the other way. With
    // a tab height of 24, 0,0,200,100 becomes 2,26,198,98, and the reverse restores it.
    case kTcmAdjustRect: {
      auto* r = reinterpret_cast<Rect*>(lp);
      if (!r) return 0;
      int h = TabHeight(s);
      // The page's frame is two pixels on each side.
      if (wp) {
        r->top -= h;
        InflateRect(r, 2, 2);
      } else {
        r->top += h;
        InflateRect(r, -2, -2);
      }
      return 0;
    }
    case kTcmSetItemSize: {
      Size previous = s->itemSize;
      // A zero in either direction returns that one to being measured from the text and the font.
      s->itemSize = Size{static_cast<int>(LoWord(static_cast<uintptr_t>(lp))),
                         static_cast<int>(HiWord(static_cast<uintptr_t>(lp)))};
      InvalidateRect(hwnd, nullptr, true);
      return static_cast<LResult>(MakeLParam(previous.cx, previous.cy));
    }
    default:
      return DefWindowProc(hwnd, m, wp, lp);
  }
}

}  // namespace

void RegisterTabControlClass() {
  RegisterControlClass(kTabControlClass, StatefulProc<TabState, TabProcBody>, kCsDblClks);
}

}  // namespace plat::controls
