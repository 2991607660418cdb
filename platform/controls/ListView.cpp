// The list view in report view and its header. Rows carry a text per column, a
// pointer-sized value and the focus and selection states; every state change asks the
// parent first (LVN_ITEMCHANGING) and tells it after (LVN_ITEMCHANGED). The header keeps
// the column widths the user drags; its notifications reach the list view, which follows
// the widths and passes every notification on to its own parent as it came.
#include "platform/controls/ListView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ScrollBar.h"
#include "platform/input/Input.h"
#include "platform/window/Icons.h"

namespace plat::controls {

namespace {

// Two window procedures do the work, each called with a state struct kept for its window. Column
// widths live twice, in the header's items and in the list view's columns: a change goes through
// ChangeWidth in the header, and the list view copies it when the notification arrives. Row states
// are written in ChangeState, so keys, clicks and messages all pass the same questions to the
// parent. Code that adds or removes rows or columns calls UpdateBars afterwards to bring bars,
// scroll positions and header back in step. Notifications run the parent's code before they
// return, so indexes may be stale after one.
constexpr int kDividerSlop = 3;
constexpr int kWheelLines = 3;
constexpr int kCellPadding = 6;
// The pixels an arrow of the horizontal bar, or a Left or Right key, moves the columns.
constexpr int kColumnStep = 16;

// ---- Header ----

struct HeaderItem {
  std::string text;
  int width = 0;
  int fmt = kHdfLeft;
  LParam lParam = 0;
};

// A button press sets either tracking or pressed and takes the mouse capture with it; -1 means
// none. Losing the capture clears both, so neither outlives its drag.
struct HeaderState {
  std::vector<HeaderItem> items;
  Hfont font = nullptr;
  int tracking = -1;  // the item whose divider is being dragged
  int trackStartX = 0;
  // The drag works from this starting width and the starting x, not from the last step, so
  // rounding at zero width does not add up while the mouse moves.
  int trackStartWidth = 0;
  int pressed = -1;  // the item pressed as a button
};

int HeaderHeight(Hfont font) { return LineHeight(font) + 7; }

// The left edge is the sum of the widths before the item. The index must be valid, since it is not
// checked here. No scroll offset is needed: the header window itself is moved left when the
// columns scroll.
Rect HeaderItemRect(Hwnd hwnd, const HeaderState* s, int index) {
  Rect client;
  GetClientRect(hwnd, &client);
  int x = 0;
  for (int i = 0; i < index; ++i) x += s->items[static_cast<size_t>(i)].width;
  return Rect{x, 0, x + s->items[static_cast<size_t>(index)].width, client.bottom};
}

int Count(const HeaderState* s) { return static_cast<int>(s->items.size()); }

// The item whose right edge (divider) lies under x, the rightmost when several do.
int DividerAt(Hwnd hwnd, const HeaderState* s, int x) {
  // Going from right to left lets a column of zero width be dragged open again. With widths 50 and
  // 0 both dividers lie at x 50, and the second item is found first. The slop makes 47 to 53 count
  // as a hit.
  for (int i = Count(s) - 1; i >= 0; --i) {
    Rect r = HeaderItemRect(hwnd, s, i);
    if (x >= r.right - kDividerSlop && x <= r.right + kDividerSlop) return i;
  }
  return -1;
}

int HeaderItemAt(Hwnd hwnd, const HeaderState* s, int x) {
  for (int i = 0; i < Count(s); ++i) {
    Rect r = HeaderItemRect(hwnd, s, i);
    // The right edge belongs to the next item, so neighbours never both claim a pixel and an item
    // of zero width cannot be hit.
    if (x >= r.left && x < r.right) return i;
  }
  return -1;
}

// The result is the parent's answer. Callers that ask before acting, for a width change or a drag,
// take any nonzero value as a refusal.
LResult HeaderNotify(Hwnd hwnd, uint32_t code, int index, HdItem* item, int button = 0) {
  NmHeader nm;
  nm.iItem = index;
  nm.iButton = button;
  nm.pitem = item;
  return Notify(hwnd, code, &nm.hdr);
}

// A width change asked by the user or by HDM_SETITEM: refused when the parent says so.
bool ChangeWidth(Hwnd hwnd, HeaderState* s, int index, int width) {
  HdItem item;
  item.mask = kHdiWidth;
  item.cxy = width;
  if (HeaderNotify(hwnd, kHdnItemChanging, index, &item) != 0) return false;
  // The parent's handler may have destroyed the window or deleted items while it was asked, so
  // both are checked again before the state is touched.
  if (!IsWindow(hwnd) || index >= Count(s)) return false;
  s->items[static_cast<size_t>(index)].width = width;
  InvalidateRect(hwnd, nullptr, true);
  HeaderNotify(hwnd, kHdnItemChanged, index, &item);
  return true;
}

// The caller's mask chooses which fields are written; the others keep what the caller had in them.
// Text is copied into the caller's buffer within cchTextMax.
void FillHeaderItem(const HeaderItem& from, HdItem* to) {
  if (to->mask & kHdiWidth) to->cxy = from.width;
  if (to->mask & kHdiFormat) to->fmt = from.fmt | kHdfString;
  if (to->mask & kHdiLParam) to->lParam = from.lParam;
  if ((to->mask & kHdiText) && to->pszText) CopyText(from.text, to->pszText, to->cchTextMax);
}

void PaintHeader(Hwnd hwnd, HeaderState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  Rect client;
  GetClientRect(hwnd, &client);
  FillSys(dc, client, kColor3dFace);
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  SetBkMode(dc, kTransparent);
  SetTextColor(dc, GetSysColor(kColorBtnText));
  int right = 0;
  for (int i = 0; i < Count(s); ++i) {
    Rect r = HeaderItemRect(hwnd, s, i);
    right = r.right;
    // A column dragged to zero width still moves the running right edge, but drawing its border
    // would smear over its neighbour.
    if (r.IsEmpty()) continue;
    Rect edge = r;
    DrawEdge(dc, &edge, i == s->pressed ? kBdrSunkenOuter : kEdgeRaised, kBfRect);
    const HeaderItem& item = s->items[static_cast<size_t>(i)];
    Rect text{r.left + kCellPadding, r.top, r.right - kCellPadding, r.bottom};
    // The text moves one pixel down and right with the sunken edge, which gives the look of a
    // pushed button.
    if (i == s->pressed) OffsetRect(&text, 1, 1);
    uint32_t align = (item.fmt & 3) == kHdfCenter  ? kDtCenter
                     : (item.fmt & 3) == kHdfRight ? kDtRight
                                                   : kDtLeft;
    DrawText(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
             align | kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
  }
  // The strip past the last column is drawn as an empty raised item, so the header looks
  // continuous up to the window's edge.
  if (right < client.right) {
    Rect rest{right, 0, client.right, client.bottom};
    DrawEdge(dc, &rest, kEdgeRaised, kBfRect);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

LResult HeaderProcBody(Hwnd hwnd, HeaderState* s, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case kWmPaint:
      PaintHeader(hwnd, s);
      return 0;
    // PaintHeader fills the whole client area itself, so reporting the background as erased avoids
    // painting it twice and the flicker that brings.
    case kWmEraseBkgnd:
      return 1;
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wParam);
      if (LoWord(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kWmLButtonDown: {
      int x = GetXLParam(lParam);
      int divider = DividerAt(hwnd, s, x);
      if (divider >= 0) {
        HdItem item;
        item.mask = kHdiWidth;
        item.cxy = s->items[static_cast<size_t>(divider)].width;
        // The parent can veto the drag. Nothing has been stored or captured by then, so returning
        // here leaves the header as it was.
        if (HeaderNotify(hwnd, kHdnBeginTrack, divider, &item) != 0) return 0;
        s->tracking = divider;
        s->trackStartX = x;
        s->trackStartWidth = item.cxy;
        SetCapture(hwnd);
      } else if (GetWindowLong(hwnd, kGwlStyle) & kHdsButtons) {
        // Pressing works for headers with the button style. The click is not reported yet: that
        // waits until the button is released over the same item.
        s->pressed = HeaderItemAt(hwnd, s, x);
        if (s->pressed >= 0) {
          SetCapture(hwnd);
          InvalidateRect(hwnd, nullptr, true);
        }
      }
      return 0;
    }
    case kWmSetCursor: {
      // Over a divider the pointer shows that the column can be sized.
      Point p;
      // WM_SETCURSOR carries a hit-test code but no position, so the pointer has to be asked for
      // and converted to client coordinates.
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      if (LoWord(static_cast<uintptr_t>(lParam)) == kHtClient &&
          (s->tracking >= 0 || DividerAt(hwnd, s, p.x) >= 0)) {
        SetCursor(LoadCursor(nullptr, MakeIntResource(kIdcSizeWe)));
        return 1;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case kWmLButtonDblClk: {
      int divider = DividerAt(hwnd, s, GetXLParam(lParam));
      if (divider >= 0) HeaderNotify(hwnd, kHdnDividerDblClick, divider, nullptr);
      return 0;
    }
    case kWmMouseMove:
      if (s->tracking >= 0 && s->tracking < Count(s)) {
        // A drag begun at x 200 on a column 100 wide gives 130 at x 230. At x 50 the sum is -50,
        // which is held at 0.
        int width = std::max(0, s->trackStartWidth + GetXLParam(lParam) - s->trackStartX);
        // Mouse moves that leave the width alone, such as vertical ones, send the parent nothing.
        if (width == s->items[static_cast<size_t>(s->tracking)].width) return 0;
        HdItem item;
        item.mask = kHdiWidth;
        item.cxy = width;
        if (HeaderNotify(hwnd, kHdnTrack, s->tracking, &item) != 0) return 0;
        ChangeWidth(hwnd, s, s->tracking, width);
      }
      return 0;
    case kWmLButtonUp:
      if (s->tracking >= 0) {
        int index = s->tracking;
        // The index is saved and the field cleared before ReleaseCapture, because releasing sends
        // WM_CAPTURECHANGED at once and that handler resets the drag. The pressed branch below
        // follows the same order.
        s->tracking = -1;
        ReleaseCapture();
        if (index < Count(s)) {
          HdItem item;
          item.mask = kHdiWidth;
          item.cxy = s->items[static_cast<size_t>(index)].width;
          HeaderNotify(hwnd, kHdnEndTrack, index, &item);
        }
      } else if (s->pressed >= 0) {
        int index = s->pressed;
        s->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, true);
        // Releasing over another item, or past the last one, cancels the press without a click.
        if (HeaderItemAt(hwnd, s, GetXLParam(lParam)) == index)
          HeaderNotify(hwnd, kHdnItemClick, index, nullptr);
      }
      return 0;
    case kWmCaptureChanged:
      // The capture can go to another window in mid-drag. The widths set so far stay, since each
      // step was already applied, and no end-of-drag notification is sent from here.
      s->tracking = -1;
      if (s->pressed >= 0) {
        s->pressed = -1;
        InvalidateRect(hwnd, nullptr, true);
      }
      return 0;

    case kHdmGetItemCount:
      return Count(s);
    case kHdmInsertItem: {
      const HdItem* in = reinterpret_cast<const HdItem*>(lParam);
      if (!in) return -1;
      HeaderItem item;
      if (in->mask & kHdiWidth) item.width = std::max(0, in->cxy);
      if ((in->mask & kHdiText) && in->pszText) item.text = in->pszText;
      // The low two bits hold the alignment. Other format bits are dropped, and FillHeaderItem
      // adds the string flag again when the item is read.
      if (in->mask & kHdiFormat) item.fmt = in->fmt & 3;
      if (in->mask & kHdiLParam) item.lParam = in->lParam;
      // An index past the end appends. The index returned is the one really used, which may differ
      // from the one asked for.
      int index = std::clamp(static_cast<int>(wParam), 0, Count(s));
      s->items.insert(s->items.begin() + index, item);
      InvalidateRect(hwnd, nullptr, true);
      return index;
    }
    case kHdmDeleteItem:
      if (static_cast<size_t>(wParam) >= s->items.size()) return 0;
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kHdmGetItem: {
      HdItem* out = reinterpret_cast<HdItem*>(lParam);
      if (!out || static_cast<size_t>(wParam) >= s->items.size()) return 0;
      FillHeaderItem(s->items[wParam], out);
      return 1;
    }
    case kHdmSetItem: {
      const HdItem* in = reinterpret_cast<const HdItem*>(lParam);
      if (!in || static_cast<size_t>(wParam) >= s->items.size()) return 0;
      HeaderItem& item = s->items[wParam];
      if ((in->mask & kHdiText) && in->pszText) item.text = in->pszText;
      if (in->mask & kHdiFormat) item.fmt = in->fmt & 3;
      if (in->mask & kHdiLParam) item.lParam = in->lParam;
      InvalidateRect(hwnd, nullptr, true);
      // The width comes last because it is the one part the parent can refuse. On a refusal the
      // result is 0, although the text, format and value given in the same call have been stored.
      if ((in->mask & kHdiWidth) && in->cxy != item.width)
        return ChangeWidth(hwnd, s, static_cast<int>(wParam), std::max(0, in->cxy)) ? 1 : 0;
      return 1;
    }
    case kHdmLayout: {
      auto* layout = reinterpret_cast<HdLayout*>(lParam);
      if (!layout || !layout->prc || !layout->pwpos) return 0;
      // A hidden header still answers, with a height of 0, so the caller's layout runs the same
      // way and leaves its rectangle whole.
      bool hidden = GetWindowLong(hwnd, kGwlStyle) & kHdsHidden;
      int height = hidden ? 0 : HeaderHeight(s->font);
      *layout->pwpos = WindowPos{hwnd,
                                 nullptr,
                                 layout->prc->left,
                                 layout->prc->top,
                                 layout->prc->right - layout->prc->left,
                                 height,
                                 0};
      // The caller's rectangle shrinks to what remains under the header.
      layout->prc->top += height;
      return 1;
    }
    case kHdmGetItemRect:
      if (!lParam || static_cast<size_t>(wParam) >= s->items.size()) return 0;
      *reinterpret_cast<Rect*>(lParam) = HeaderItemRect(hwnd, s, static_cast<int>(wParam));
      return 1;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---- List view ----

struct Column {
  int width = 0;
  int fmt = kLvcfmtLeft;
  std::string text;
};

struct Row {
  // The vector may be shorter than the column count; a missing entry reads as an empty text.
  std::vector<std::string> texts;  // by sub-item
  LParam param = 0;
  uint32_t state = 0;
};

// The top field counts rows while left counts pixels, so the two scroll directions use different
// units. The anchor is a row index, or -1 for none, and has to be corrected when rows are
// inserted, deleted or sorted. The columns vector runs parallel to the header's items: column i is
// header item i.
struct ListViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  Hwnd header = nullptr;
  Hfont font = nullptr;
  int top = 0;
  int left = 0;  // the pixels the columns are scrolled to the left
  int itemHeight = 14;
  int anchor = -1;
  bool focused = false;
  ColorRef back = kClrInvalid;  // kClrInvalid: the system colours
  ColorRef text = kClrInvalid;
  ColorRef textBack = kClrInvalid;
  // Shown while the rows, or the columns, do not fit, unless LVS_NOSCROLL.
  FrameScrollBar bar;
  FrameScrollBar hbar{true};
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
int Count(const ListViewState* s) { return static_cast<int>(s->rows.size()); }
bool Valid(const ListViewState* s, intptr_t i) { return i >= 0 && i < Count(s); }

int HeaderBottom(const ListViewState* s) {
  if (!s->header || !IsWindowVisible(s->header)) return 0;
  Rect r;
  GetClientRect(s->header, &r);
  return r.Height();
}

int RowsWidth(const ListViewState* s) {
  int w = 0;
  for (const Column& c : s->columns) w += c.width;
  return w;
}

// A row above the top one gets a y above the rows area, which is harmless for invalidation. With a
// header of 20, rows of 14 and top at 5, row 7 starts at 20 + 2 * 14 = 48.
Rect RowRect(const ListViewState* s, int index) {
  int y = HeaderBottom(s) + (index - s->top) * s->itemHeight;
  return Rect{-s->left, y, RowsWidth(s) - s->left, y + s->itemHeight};
}

int ClientWidth(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return r.Width();
}

// The column under a client x, -1 past the last one.
int ColumnAt(const ListViewState* s, int x) {
  // Starting at the negative scroll offset puts the edges in client coordinates, so x can be
  // compared without conversion.
  int right = -s->left;
  for (size_t c = 0; c < s->columns.size(); ++c) {
    int cellLeft = right;
    right += s->columns[c].width;
    if (x >= cellLeft && x < right) return static_cast<int>(c);
  }
  return -1;
}

Rect CellRect(const ListViewState* s, int index, int column) {
  Rect r = RowRect(s, index);
  for (int c = 0; c < column; ++c) r.left += s->columns[static_cast<size_t>(c)].width;
  r.right = r.left + s->columns[static_cast<size_t>(column)].width;
  return r;
}

// Counts whole rows: 200 pixels with a header of 20 and rows of 14 give 12, and the 12 pixels left
// over show part of another. The result is at least 1, so paging and clamping work in a window too
// low for one row.
int PerPage(Hwnd hwnd, const ListViewState* s) {
  Rect r;
  GetClientRect(hwnd, &r);
  return std::max(1, (r.Height() - HeaderBottom(s)) / std::max(1, s->itemHeight));
}

void InvalidateRow(Hwnd hwnd, const ListViewState* s, int index) {
  if (!Valid(s, index)) return;
  Rect r = RowRect(s, index);
  Rect client;
  GetClientRect(hwnd, &client);
  // The rectangle is stretched to the window's edge, so the area past the last column is repainted
  // with the row.
  r.right = client.right;
  InvalidateRect(hwnd, &r, true);
}

// The header scrolls with the columns: it starts the scrolled pixels left of the client area
// and reaches its right edge, so its items stay above their columns.
void LayoutHeader(Hwnd hwnd, ListViewState* s) {
  if (!s->header) return;
  Rect client;
  GetClientRect(hwnd, &client);
  client.left -= s->left;
  WindowPos wp;
  HdLayout layout{&client, &wp};
  // The header works out its own place from the client rectangle and fills wp; this window then
  // applies it. That keeps the height rule, including 0 for a hidden header, in one spot.
  SendMessage(s->header, kHdmLayout, 0, reinterpret_cast<LParam>(&layout));
  SetWindowPos(s->header, nullptr, wp.x, wp.y, wp.cx, wp.cy, kSwpNoZOrder | kSwpNoActivate);
}

ScrollModel Model(Hwnd hwnd, const ListViewState* s) {
  return ScrollModel{s->top, Count(s), PerPage(hwnd, s)};
}

ScrollModel HModel(Hwnd hwnd, const ListViewState* s) {
  // The horizontal model counts pixels where the vertical one counts rows: position, total, page,
  // then the distance one arrow click moves.
  return ScrollModel{s->left, RowsWidth(s), std::max(1, ClientWidth(hwnd)), kColumnStep};
}

int MaxLeft(Hwnd hwnd, const ListViewState* s) {
  return std::max(0, RowsWidth(s) - ClientWidth(hwnd));
}

void PaintBars(Hwnd hwnd, const ListViewState* s) {
  s->bar.Paint(hwnd, Model(hwnd, s));
  s->hbar.Paint(hwnd, HModel(hwnd, s));
}

// The rows or the columns changed, or the window did: each bar shows while its direction does
// not fit, the room the other bar takes counted, and the scroll positions stay in range.
void UpdateBars(Hwnd hwnd, ListViewState* s) {
  if (!(Style(hwnd) & kLvsNoScroll)) {
    Rect r;
    GetClientRect(hwnd, &r);
    const int barWidth = GetSystemMetrics(kSmCxVScroll), barHeight = GetSystemMetrics(kSmCyHScroll);
    // The client area excludes bars already showing, so their size is added back. The decision
    // then starts from the full room and does not depend on which bars were visible before.
    int width = r.Width() + (FrameScrollBar::Shown(hwnd) ? barWidth : 0);
    int height = r.Height() + (FrameScrollBar::Shown(hwnd, true) ? barHeight : 0);
    auto rowsFit = [&](int h) {
      return Count(s) <= std::max(1, (h - HeaderBottom(s)) / std::max(1, s->itemHeight));
    };
    bool horizontal = RowsWidth(s) > width, vertical = !rowsFit(height);
    // A bar in one direction can cost the other the room it needed. With 200 pixels of room, a bar
    // of 16 and columns of 190, everything fits until the vertical bar leaves 184. One pass in
    // each direction is enough, because a bar once found necessary is not taken back.
    if (vertical && !horizontal) horizontal = RowsWidth(s) > width - barWidth;
    if (horizontal && !vertical) vertical = !rowsFit(height - barHeight);
    FrameScrollBar::FitBoth(hwnd, vertical, horizontal);
  }
  // Deleting rows or growing the window can leave top past the last full page. With 20 rows and a
  // page of 12 it may be at most 8.
  s->top = std::clamp(s->top, 0, std::max(0, Count(s) - PerPage(hwnd, s)));
  int left = std::clamp(s->left, 0, MaxLeft(hwnd, s));
  if (left != s->left) {
    s->left = left;
    InvalidateRect(hwnd, nullptr, true);
  }
  LayoutHeader(hwnd, s);
  PaintBars(hwnd, s);
}

// Every request to scroll sideways ends here, so callers may pass values out of range. The header
// is a window of its own and has to be moved along; repainting the rows would leave it behind.
void SetLeft(Hwnd hwnd, ListViewState* s, int left) {
  left = std::clamp(left, 0, MaxLeft(hwnd, s));
  if (left == s->left) return;
  s->left = left;
  LayoutHeader(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
  s->hbar.Paint(hwnd, HModel(hwnd, s));
}

// The vertical counterpart, in rows. An unchanged position returns early and saves a full repaint.
void SetTop(Hwnd hwnd, ListViewState* s, int top) {
  top = std::clamp(top, 0, std::max(0, Count(s) - PerPage(hwnd, s)));
  if (top == s->top) return;
  s->top = top;
  InvalidateRect(hwnd, nullptr, true);
  s->bar.Paint(hwnd, Model(hwnd, s));
}

void ScrollRequest(Hwnd hwnd, ListViewState* s, uint16_t code, int thumb) {
  SetTop(hwnd, s, RequestedTop(code, thumb, Model(hwnd, s)));
}

// A row spans every column, so bringing it into view moves the rows only: the columns stay
// where the user scrolled them.
void EnsureVisible(Hwnd hwnd, ListViewState* s, int index) {
  if (!Valid(s, index)) return;
  if (index < s->top) SetTop(hwnd, s, index);
  int page = PerPage(hwnd, s);
  // Scrolls just far enough for the row to become the last whole one: with a page of 10 and top at
  // 0, row 12 gives a top of 3.
  if (index >= s->top + page) SetTop(hwnd, s, index - page + 1);
}

LResult ItemNotify(Hwnd hwnd, const ListViewState* s, uint32_t code, int index, uint32_t newState,
                   uint32_t oldState, uint32_t changed) {
  NmListView nm;
  nm.iItem = index;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  // The row's own value travels along, so the parent can recognise the item without asking back.
  // For an index that names no row, such as -1 when everything is deleted, it is left at its
  // default.
  if (Valid(s, index)) nm.lParam = s->rows[static_cast<size_t>(index)].param;
  return Notify(hwnd, code, &nm.hdr);
}

// Changes the masked state bits of one row, asking the parent first; false when refused.
bool ChangeState(Hwnd hwnd, ListViewState* s, int index, uint32_t state, uint32_t mask) {
  if (!Valid(s, index)) return false;
  uint32_t old = s->rows[static_cast<size_t>(index)].state;
  // Bits outside the mask survive. Setting the focus bit with the focus mask on a selected row
  // leaves it selected and focused.
  uint32_t now = (old & ~mask) | (state & mask);
  // A state that already holds counts as success, and the parent hears nothing about it.
  if (now == old) return true;
  // One row holds the focus; a single-selection list has one selected row.
  if ((now & kLvisFocused) && !(old & kLvisFocused)) {
    // The previous holder is cleared through the same function, so the parent is asked and told
    // about that row as well. The nested call passes state 0 and therefore does not start these
    // loops again.
    for (int i = 0; i < Count(s); ++i) {
      if (i != index && (s->rows[static_cast<size_t>(i)].state & kLvisFocused))
        ChangeState(hwnd, s, i, 0, kLvisFocused);
    }
  }
  if ((now & kLvisSelected) && !(old & kLvisSelected) && (Style(hwnd) & kLvsSingleSel)) {
    for (int i = 0; i < Count(s); ++i) {
      if (i != index && (s->rows[static_cast<size_t>(i)].state & kLvisSelected))
        ChangeState(hwnd, s, i, 0, kLvisSelected);
    }
  }
  if (!Valid(s, index)) return false;
  if (ItemNotify(hwnd, s, kLvnItemChanging, index, now, old, kLvifState) != 0) return false;
  // The parent's code ran during the question and may have closed the window or removed rows, so
  // the index is tested again before the state is written.
  if (!IsWindow(hwnd) || !Valid(s, index)) return false;
  s->rows[static_cast<size_t>(index)].state = now;
  InvalidateRow(hwnd, s, index);
  ItemNotify(hwnd, s, kLvnItemChanged, index, now, old, kLvifState);
  return true;
}

int FocusedRow(const ListViewState* s) {
  for (int i = 0; i < Count(s); ++i) {
    if (s->rows[static_cast<size_t>(i)].state & kLvisFocused) return i;
  }
  return -1;
}

// Passing -1 for keep clears the selection of all rows, since no index equals it. Rows that are
// not selected are skipped here and cause no notifications.
void ClearSelectionExcept(Hwnd hwnd, ListViewState* s, int keep) {
  for (int i = 0; i < Count(s); ++i) {
    if (i != keep && (s->rows[static_cast<size_t>(i)].state & kLvisSelected))
      ChangeState(hwnd, s, i, 0, kLvisSelected);
  }
}

// The user moves to a row: the focus goes there and, as the keys say, the selection.
void UserSelect(Hwnd hwnd, ListViewState* s, int index, bool shift, bool ctrl) {
  bool single = Style(hwnd) & kLvsSingleSel;
  if (!Valid(s, index)) return;
  // In a single-selection list the keys are ignored. The other rows are cleared before the new one
  // is set, so the parent hears of the losses first.
  if (single || (!shift && !ctrl)) {
    ClearSelectionExcept(hwnd, s, index);
    ChangeState(hwnd, s, index, kLvisSelected | kLvisFocused, kLvisSelected | kLvisFocused);
    s->anchor = index;
  } else if (ctrl && !shift) {
    // Ctrl alone moves the focus and leaves selection and anchor as they are; Space with Ctrl then
    // toggles the focused row in KeyDown.
    ChangeState(hwnd, s, index, kLvisFocused, kLvisFocused);
  } else {
    // Shift selects from the anchor to the new row and clears the rest. With the anchor at 6 and a
    // move to 3, rows 3 to 6 end up selected. The anchor stays at 6, so a next move to 8 selects 6
    // to 8. Without an anchor the range starts at the new row.
    if (!Valid(s, s->anchor)) s->anchor = index;
    int a = std::min(s->anchor, index), b = std::max(s->anchor, index);
    for (int i = 0; i < Count(s); ++i) {
      if (i < a || i > b) ChangeState(hwnd, s, i, 0, kLvisSelected);
    }
    for (int i = a; i <= b; ++i) ChangeState(hwnd, s, i, kLvisSelected, kLvisSelected);
    ChangeState(hwnd, s, index, kLvisFocused, kLvisFocused);
  }
  EnsureVisible(hwnd, s, index);
}

int RowAt(const ListViewState* s, Point p) {
  // Points over the header or past the last column hit no row. The division below needs the header
  // test, because a small negative offset would round towards zero and hit the top row.
  if (p.y < HeaderBottom(s) || p.x + s->left >= RowsWidth(s)) return -1;
  int i = s->top + (p.y - HeaderBottom(s)) / std::max(1, s->itemHeight);
  return Valid(s, i) ? i : -1;
}

// Grows the row's texts so that the sub-item exists, even when a text is only being read. The
// index must not be negative, and the reference lasts until the row's texts or the rows themselves
// are moved.
std::string& CellText(Row& row, int sub) {
  if (static_cast<int>(row.texts.size()) <= sub) row.texts.resize(static_cast<size_t>(sub) + 1);
  return row.texts[static_cast<size_t>(sub)];
}

bool SortsBefore(uint32_t style, const std::string& a, const std::string& b) {
  int c = CompareNoCase(a, b);
  return (style & kLvsSortDescending) ? c > 0 : c < 0;
}

LResult InsertRow(Hwnd hwnd, ListViewState* s, const LvItem* in) {
  // A row is created through its first cell; the texts of other columns are set afterwards.
  if (!in || in->iSubItem != 0) return -1;
  Row row;
  if ((in->mask & kLvifText) && in->pszText) row.texts.push_back(in->pszText);
  if (in->mask & kLvifParam) row.param = in->lParam;
  int index = std::clamp(in->iItem, 0, Count(s));
  uint32_t style = Style(hwnd);
  if (style & (kLvsSortAscending | kLvsSortDescending)) {
    std::string text = row.texts.empty() ? "" : row.texts[0];
    // With a sort style the index asked for is ignored. The search passes every row the new text
    // does not sort before, so equal texts keep their order of arrival: "b" added to "a", "b", "c"
    // goes to index 2.
    index = 0;
    while (index < Count(s) &&
           !SortsBefore(style, text, CellText(s->rows[static_cast<size_t>(index)], 0)))
      ++index;
  }
  s->rows.insert(s->rows.begin() + index, row);
  // Keeps the anchor on the same row when the new one goes in at or above it. An anchor of -1 is
  // below every index and stays unset.
  if (s->anchor >= index) ++s->anchor;
  InvalidateRect(hwnd, nullptr, true);
  UpdateBars(hwnd, s);
  ItemNotify(hwnd, s, kLvnInsertItem, index, 0, 0, 0);
  // The state is applied after the row is in place, so it goes through ChangeState with its
  // questions and its rule of one focus. The parent may have reacted to the insertion, hence the
  // new checks.
  if (IsWindow(hwnd) && (in->mask & kLvifState) && Valid(s, index))
    ChangeState(hwnd, s, index, in->state, in->stateMask & (kLvisFocused | kLvisSelected));
  return index;
}

bool DeleteRow(Hwnd hwnd, ListViewState* s, int index, bool notify) {
  if (!Valid(s, index)) return false;
  if (notify) {
    // Sent while the row still exists, so the notification can carry its value and the parent can
    // free what belongs to it.
    ItemNotify(hwnd, s, kLvnDeleteItem, index, 0, 0, 0);
    if (!IsWindow(hwnd) || !Valid(s, index)) return false;
  }
  s->rows.erase(s->rows.begin() + index);
  // Indexes above the removed row move down by one. An anchor on the row itself is dropped, and
  // the next Shift selection starts afresh.
  if (s->anchor == index)
    s->anchor = -1;
  else if (s->anchor > index)
    --s->anchor;
  InvalidateRect(hwnd, nullptr, true);
  UpdateBars(hwnd, s);
  return true;
}

bool SetRow(Hwnd hwnd, ListViewState* s, const LvItem* in) {
  if (!in || !Valid(s, in->iItem)) return false;
  Row& row = s->rows[static_cast<size_t>(in->iItem)];
  // Sub-items have nothing but a text: a request without one, or for a column that does not exist,
  // fails. State and value belong to the row and are set through sub-item 0.
  if (in->iSubItem > 0) {
    if (!(in->mask & kLvifText) ||
        in->iSubItem >= std::max<int>(1, static_cast<int>(s->columns.size())))
      return false;
    // A null text pointer empties the cell.
    CellText(row, in->iSubItem) = in->pszText ? in->pszText : "";
    InvalidateRow(hwnd, s, in->iItem);
    return true;
  }
  if (in->mask & kLvifText) CellText(row, 0) = in->pszText ? in->pszText : "";
  if (in->mask & kLvifParam) row.param = in->lParam;
  InvalidateRow(hwnd, s, in->iItem);
  // Done last because the parent can refuse the state. The result is then false, although text and
  // value have been stored.
  if (in->mask & kLvifState) return ChangeState(hwnd, s, in->iItem, in->state, in->stateMask);
  return true;
}

bool GetRow(ListViewState* s, LvItem* out) {
  if (!out || !Valid(s, out->iItem)) return false;
  Row& row = s->rows[static_cast<size_t>(out->iItem)];
  // CellText extends a short row here, so a sub-item that was never set reads as an empty text.
  if ((out->mask & kLvifText) && out->pszText)
    CopyText(CellText(row, std::max(0, out->iSubItem)), out->pszText, out->cchTextMax);
  if (out->mask & kLvifParam) out->lParam = row.param;
  if (out->mask & kLvifState) out->state = row.state & out->stateMask;
  return true;
}

// The search excludes the start row itself; a negative start begins at the end the direction comes
// from. Flags add up, so focused and selected together demand both, and no state flag matches the
// very next row. With rows 2 and 5 selected, start 2 gives 5 and start 5 gives -1.
LResult NextItem(const ListViewState* s, intptr_t start, uint32_t flags) {
  uint32_t want =
      ((flags & kLvniFocused) ? kLvisFocused : 0) | ((flags & kLvniSelected) ? kLvisSelected : 0);
  int step = (flags & kLvniAbove) ? -1 : 1;
  int i = start < 0 ? (step > 0 ? 0 : Count(s) - 1) : static_cast<int>(start) + step;
  for (; Valid(s, i); i += step) {
    if ((s->rows[static_cast<size_t>(i)].state & want) == want) return i;
  }
  return -1;
}

void DrawCell(Hdc dc, const std::string& text, Rect cell, int fmt) {
  // A third of the padding, 2 pixels, is left free on each side, so texts of neighbouring columns
  // do not touch.
  Rect r{cell.left + kCellPadding / 3, cell.top, cell.right - kCellPadding / 3, cell.bottom};
  uint32_t align = (fmt & 3) == kLvcfmtCenter  ? kDtCenter
                   : (fmt & 3) == kLvcfmtRight ? kDtRight
                                               : kDtLeft;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
           align | kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
}

void Paint(Hwnd hwnd, ListViewState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  uint32_t style = Style(hwnd);
  Rect client;
  GetClientRect(hwnd, &client);
  Hbrush back = s->back == kClrInvalid ? GetSysColorBrush(kColorWindow) : CreateSolidBrush(s->back);
  FillRect(dc, &client, back);
  // A brush from GetSysColorBrush belongs to the system and must not be deleted, while one made by
  // CreateSolidBrush would leak without this.
  if (s->back != kClrInvalid) DeleteObject(HandleCast<Hgdiobj>(back));
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  SetBkMode(dc, kTransparent);
  int bottom = client.bottom;
  // Without the focus the selection is hidden unless the style keeps it. The row's state is
  // untouched, so it shows again when the focus returns.
  bool showSelection = s->focused || (style & kLvsShowSelAlways);
  for (int i = s->top; i < Count(s); ++i) {
    Rect r = RowRect(s, i);
    if (r.top >= bottom) break;
    const Row& row = s->rows[static_cast<size_t>(i)];
    bool selected = (row.state & kLvisSelected) && showSelection;
    bool focus = (row.state & kLvisFocused) && s->focused;
    // The parent draws the whole row, sub-items included, from this structure. The selection
    // passed is the one to be shown, so an unfocused list may report a selected row as plain.
    if (style & kLvsOwnerDrawFixed) {
      DrawItemStruct di;
      di.CtlType = kOdtListView;
      di.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
      di.itemID = static_cast<uint32_t>(i);
      di.itemAction = kOdaDrawEntire;
      di.itemState = (selected ? kOdsSelected : 0) | (focus ? kOdsFocus : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : kOdsDisabled);
      di.hwndItem = hwnd;
      di.hDC = dc;
      di.rcItem = r;
      di.itemData = static_cast<uintptr_t>(row.param);
      SendMessage(GetParent(hwnd), kWmDrawItem, di.CtlID, reinterpret_cast<LParam>(&di));
      continue;
    }
    if (selected) {
      FillSys(dc, r, kColorHighlight);
      SetTextColor(dc, GetSysColor(kColorHighlightText));
    } else {
      SetTextColor(dc, s->text == kClrInvalid ? GetSysColor(kColorWindowText) : s->text);
    }
    int x = r.left;
    for (size_t c = 0; c < s->columns.size(); ++c) {
      Rect cell{x, r.top, x + s->columns[c].width, r.bottom};
      x = cell.right;
      DrawCell(dc, c < row.texts.size() ? row.texts[c] : std::string(), cell, s->columns[c].fmt);
    }
    if (focus) DrawFocusRect(dc, &r);
  }
  // The old font goes back before EndPaint, since the context must not be given up with a foreign
  // object selected.
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void MeasureRows(Hwnd hwnd, ListViewState* s) {
  // This height is the proposal an owner-drawing parent receives. A parent that leaves the
  // structure alone accepts it, and an answer of 0 is ignored.
  s->itemHeight = LineHeight(s->font) + 1;
  if (!(Style(hwnd) & kLvsOwnerDrawFixed)) return;
  MeasureItemStruct mi;
  mi.CtlType = kOdtListView;
  mi.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
  mi.itemHeight = static_cast<uint32_t>(s->itemHeight);
  SendMessage(GetParent(hwnd), kWmMeasureItem, mi.CtlID, reinterpret_cast<LParam>(&mi));
  if (mi.itemHeight > 0) s->itemHeight = static_cast<int>(mi.itemHeight);
}

void KeyDown(Hwnd hwnd, ListViewState* s, WParam key) {
  NmLvKeyDown nm;
  nm.wVKey = static_cast<uint16_t>(key);
  // The parent hears of the key before it acts and may close the window in response, so the state
  // is not used until the window has been checked.
  Notify(hwnd, kLvnKeyDown, &nm.hdr);
  if (!IsWindow(hwnd)) return;
  // Left and Right move the columns, never the focus: every row spans all of them.
  if (key == kVkLeft || key == kVkRight) {
    SetLeft(hwnd, s, s->left + (key == kVkLeft ? -kColumnStep : kColumnStep));
    return;
  }
  // Stands after the sideways keys, so a list without rows can still scroll its columns. Below
  // this point there is at least one row, which the clamp at the end needs.
  if (Count(s) == 0) return;
  bool shift = GetKeyState(kVkShift) < 0, ctrl = GetKeyState(kVkControl) < 0;
  int focus = FocusedRow(s);
  int page = PerPage(hwnd, s);
  int target = -1;
  switch (key) {
    case kVkUp:
      target = focus < 0 ? 0 : focus - 1;
      break;
    case kVkDown:
      target = focus < 0 ? 0 : focus + 1;
      break;
    case kVkPrior:
      // Page moves overlap by one row. With a page of 10, row 25 goes to 16 or 34, and the clamp
      // at the end holds targets beyond either end.
      target = focus - page + 1;
      break;
    case kVkNext:
      target = focus + page - 1;
      break;
    case kVkHome:
      target = 0;
      break;
    case kVkEnd:
      target = Count(s) - 1;
      break;
    case kVkSpace:
      if (focus >= 0) {
        uint32_t selected = s->rows[static_cast<size_t>(focus)].state & kLvisSelected;
        // Ctrl flips the selected bit and a plain Space sets it. The mask leaves the focus bit
        // alone, and other selected rows stay selected in a multiple-selection list.
        ChangeState(hwnd, s, focus, ctrl ? selected ^ kLvisSelected : kLvisSelected, kLvisSelected);
      }
      return;
    case kVkReturn: {
      NmHdr hdr;
      Notify(hwnd, kNmReturn, &hdr);
      return;
    }
    default:
      return;
  }
  UserSelect(hwnd, s, std::clamp(target, 0, Count(s) - 1), shift, ctrl);
}

void Click(Hwnd hwnd, ListViewState* s, WParam keys, LParam lParam, bool doubleClick) {
  // Taking the focus runs other windows' code, which may destroy this one; the check after it
  // covers that.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  Point p{GetXLParam(lParam), GetYLParam(lParam)};
  int row = RowAt(s, p);
  if (row >= 0) {
    UserSelect(hwnd, s, row, keys & kMkShift, keys & kMkControl);
  } else if (!(keys & (kMkShift | kMkControl))) {
    // A plain click on empty space clears the selection, while a click with Shift or Ctrl held
    // keeps it.
    ClearSelectionExcept(hwnd, s, -1);
  }
  if (!IsWindow(hwnd)) return;
  NmListView nm;
  // A click that hits no row is reported too, with -1, after the selection has changed. A handler
  // thus finds the new selection in place.
  nm.iItem = row;
  nm.ptAction = p;
  Notify(hwnd, doubleClick ? kNmDblClk : kNmClick, &nm.hdr);
}

LResult ListViewProcBody(Hwnd hwnd, ListViewState* s, uint32_t message, WParam wParam,
                         LParam lParam) {
  uint32_t style = Style(hwnd);
  switch (message) {
    case kWmCreate: {
      bool report = (style & kLvsTypeMask) == kLvsReport;
      uint32_t headerStyle = kWsChild | kHdsHorz | ((style & kLvsNoSortHeader) ? 0 : kHdsButtons);
      // The header window is created in every view mode but becomes visible in report view alone,
      // so column messages have a header to work on.
      if (report && !(style & kLvsNoColumnHeader)) headerStyle |= kWsVisible;
      s->header = CreateWindowEx(0, kHeaderClass, "", headerStyle, 0, 0, 0, 0, hwnd, nullptr,
                                 reinterpret_cast<const CreateStruct*>(lParam)->hInstance, nullptr);
      LayoutHeader(hwnd, s);
      MeasureRows(hwnd, s);
      // Returning -1 from WM_CREATE makes the creation of the window fail, so later messages can
      // count on a header.
      return s->header ? 0 : -1;
    }
    case kWmSize:
      // The header is placed first, because UpdateBars subtracts its height when it counts the
      // rows that fit.
      LayoutHeader(hwnd, s);
      UpdateBars(hwnd, s);
      return 0;
    case kWmNcPaint: {
      LResult r = DefWindowProc(hwnd, message, wParam, lParam);
      // The bars are painted after the default handling, which draws the frame they lie in.
      PaintBars(hwnd, s);
      return r;
    }
    case kWmNcLButtonDown:
    // A double click on a bar counts as another press, so fast clicks on an arrow each scroll. The
    // bars lie outside the client area and the point arrives in screen coordinates, hence the
    // conversion.
    case kWmNcLButtonDblClk: {
      bool vertical = wParam == static_cast<WParam>(kHtVScroll);
      if (vertical || wParam == static_cast<WParam>(kHtHScroll)) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        Point p =
            FrameScrollBar::ScreenToWindow(hwnd, Point{GetXLParam(lParam), GetYLParam(lParam)});
        if (vertical)
          s->bar.Press(hwnd, Model(hwnd, s), p, true);
        else
          s->hbar.Press(hwnd, HModel(hwnd, s), p, true);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case kWmMouseMove: {
      // A captured mouse reports client coordinates, but the bars are measured from the window's
      // corner.
      Point p = FrameScrollBar::ClientToWindow(hwnd, Point{GetXLParam(lParam), GetYLParam(lParam)});
      if (s->bar.Tracking()) s->bar.Move(hwnd, Model(hwnd, s), p);
      if (s->hbar.Tracking()) s->hbar.Move(hwnd, HModel(hwnd, s), p);
      return 0;
    }
    case kWmLButtonUp:
      if (s->bar.Tracking()) s->bar.Release(hwnd, Model(hwnd, s), true);
      if (s->hbar.Tracking()) s->hbar.Release(hwnd, HModel(hwnd, s), true);
      return 0;
    case kWmCaptureChanged:
      s->bar.Cancel(hwnd, Model(hwnd, s));
      s->hbar.Cancel(hwnd, HModel(hwnd, s));
      return 0;
    case kWmTimer:
      if (s->bar.Timer(hwnd, wParam) || s->hbar.Timer(hwnd, wParam)) return 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmVScroll:
      ScrollRequest(hwnd, s, LoWord(wParam), HiWord(wParam));
      return 0;
    case kWmHScroll:
      SetLeft(hwnd, s, RequestedTop(LoWord(wParam), HiWord(wParam), HModel(hwnd, s)));
      return 0;
    case kWmDestroy:
      // A bar's timer may still be running when the window goes away in the middle of a press.
      KillTimer(hwnd, FrameScrollBar::kTimerId);
      KillTimer(hwnd, FrameScrollBar::kHorizontalTimerId);
      return 0;
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd:
      return 1;
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wParam);
      if (s->header) SendMessage(s->header, kWmSetFont, wParam, lParam);
      // An owner-drawn list keeps the height agreed with its parent at creation; other lists
      // follow the font.
      if (!(style & kLvsOwnerDrawFixed)) s->itemHeight = LineHeight(s->font) + 1;
      UpdateBars(hwnd, s);
      if (LoWord(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetFont:
      // A list view always has a font to give: the one it draws with.
      return reinterpret_cast<LResult>(DrawingFont(s->font));
    case kWmGetDlgCode:
      // Without this answer a dialog would use the arrow keys to move between its controls and
      // they would not reach KeyDown.
      return kDlgcWantArrows | kDlgcWantChars;
    case kWmEnable:
      InvalidateRect(hwnd, nullptr, true);
      if (s->header) EnableWindow(s->header, wParam != 0);
      return 0;
    case kWmSetFocus:
    case kWmKillFocus: {
      s->focused = message == kWmSetFocus;
      InvalidateRect(hwnd, nullptr, true);
      NmHdr hdr;
      Notify(hwnd, s->focused ? kNmSetFocus : kNmKillFocus, &hdr);
      return 0;
    }
    case kWmLButtonDown:
    case kWmLButtonDblClk:
      Click(hwnd, s, wParam, lParam, message == kWmLButtonDblClk);
      return 0;
    case kWmKeyDown:
      KeyDown(hwnd, s, wParam);
      return 0;
    case kWmMouseWheel: {
      // With Shift held the wheel moves the columns.
      int delta = static_cast<int16_t>(HiWord(wParam));
      // The direction counts, not the amount: a message moves 3 rows, or 3 * 16 = 48 pixels with
      // Shift. Turning the wheel up gives a positive delta and lowers the position.
      int step = delta > 0 ? -kWheelLines : kWheelLines;
      if (LoWord(wParam) & kMkShift)
        SetLeft(hwnd, s, s->left + step * kColumnStep);
      else
        SetTop(hwnd, s, s->top + step);
      return 0;
    }
    case kWmNotify: {
      auto* hdr = reinterpret_cast<NmHdr*>(lParam);
      if (!hdr || hdr->hwndFrom != s->header) return 0;
      if (hdr->code == kHdnItemChanged || hdr->code == kHdnEndTrack) {
        auto* nm = reinterpret_cast<NmHeader*>(lParam);
        // Some header notifications come without an item, and others carry no width, so pointer,
        // mask and index are tested before the width is copied.
        if (nm->pitem && (nm->pitem->mask & kHdiWidth) && nm->iItem >= 0 &&
            nm->iItem < static_cast<int>(s->columns.size())) {
          s->columns[static_cast<size_t>(nm->iItem)].width = nm->pitem->cxy;
          InvalidateRect(hwnd, nullptr, true);
          UpdateBars(hwnd, s);
        }
      }
      if (hdr->code == kHdnItemClick) {
        NmListView nm;
        nm.iSubItem = reinterpret_cast<NmHeader*>(lParam)->iItem;
        Notify(hwnd, kLvnColumnClick, &nm.hdr);
      }
      Hwnd parent = GetParent(hwnd);
      // The parent's answer goes back to the header as its own result. This is how a parent two
      // levels up can refuse a width change or a drag.
      return parent ? SendMessage(parent, kWmNotify, wParam, lParam) : 0;
    }

    case kLvmInsertColumn: {
      const LvColumn* in = reinterpret_cast<const LvColumn*>(lParam);
      intptr_t index = static_cast<intptr_t>(wParam);
      if (!in || index < 0) return -1;
      Column column;
      if (in->mask & kLvcfFmt) column.fmt = in->fmt & 3;
      if (in->mask & kLvcfWidth) column.width = std::max(0, in->cx);
      if ((in->mask & kLvcfText) && in->pszText) column.text = in->pszText;
      int at =
          static_cast<int>(std::min<intptr_t>(index, static_cast<intptr_t>(s->columns.size())));
      s->columns.insert(s->columns.begin() + at, column);
      for (Row& row : s->rows) {
        // A row too short to reach the new column needs no gap, as its missing cells read as
        // empty. The first text is the row's own label and does not move.
        if (static_cast<int>(row.texts.size()) > at && at > 0)
          row.texts.insert(row.texts.begin() + at, std::string());
      }
      HdItem item;
      item.mask = kHdiWidth | kHdiText | kHdiFormat;
      item.cxy = column.width;
      item.pszText = column.text.data();
      item.fmt = column.fmt;
      // The header item is inserted at the clamped position, so that its index and the column's
      // stay equal; width notifications find the column by that index.
      SendMessage(s->header, kHdmInsertItem, static_cast<WParam>(at),
                  reinterpret_cast<LParam>(&item));
      InvalidateRect(hwnd, nullptr, true);
      UpdateBars(hwnd, s);
      return at;
    }
    case kLvmDeleteColumn:
      if (static_cast<size_t>(wParam) >= s->columns.size()) return 0;
      s->columns.erase(s->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      for (Row& row : s->rows) {
        if (wParam < row.texts.size() && wParam > 0)
          row.texts.erase(row.texts.begin() + static_cast<std::ptrdiff_t>(wParam));
      }
      SendMessage(s->header, kHdmDeleteItem, wParam, 0);
      InvalidateRect(hwnd, nullptr, true);
      UpdateBars(hwnd, s);
      return 1;
    case kLvmGetColumn: {
      LvColumn* out = reinterpret_cast<LvColumn*>(lParam);
      if (!out || static_cast<size_t>(wParam) >= s->columns.size()) return 0;
      const Column& c = s->columns[wParam];
      if (out->mask & kLvcfFmt) out->fmt = c.fmt;
      if (out->mask & kLvcfWidth) out->cx = c.width;
      if ((out->mask & kLvcfText) && out->pszText) CopyText(c.text, out->pszText, out->cchTextMax);
      if (out->mask & kLvcfSubItem) out->iSubItem = static_cast<int>(wParam);
      return 1;
    }
    case kLvmSetColumn: {
      const LvColumn* in = reinterpret_cast<const LvColumn*>(lParam);
      if (!in || static_cast<size_t>(wParam) >= s->columns.size()) return 0;
      Column& c = s->columns[wParam];
      HdItem item;
      if (in->mask & kLvcfFmt) {
        c.fmt = in->fmt & 3;
        item.mask |= kHdiFormat;
        item.fmt = c.fmt;
      }
      if ((in->mask & kLvcfText) && in->pszText) {
        c.text = in->pszText;
        item.mask |= kHdiText;
        item.pszText = c.text.data();
      }
      if (in->mask & kLvcfWidth) {
        // The width is not stored here. The header asks the parent first, and its change
        // notification then brings the accepted width back into the column.
        item.mask |= kHdiWidth;
        item.cxy = std::max(0, in->cx);
      }
      SendMessage(s->header, kHdmSetItem, wParam, reinterpret_cast<LParam>(&item));
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kLvmGetColumnWidth:
      return static_cast<size_t>(wParam) < s->columns.size() ? s->columns[wParam].width : 0;
    case kLvmSetColumnWidth: {
      if (static_cast<size_t>(wParam) >= s->columns.size()) return 0;
      HdItem item;
      item.mask = kHdiWidth;
      // The low word is read as a signed 16-bit number, so 0xFFFF means -1 and becomes 0. As with
      // the column message above, the new width arrives by way of the header.
      item.cxy = std::max(
          0, static_cast<int>(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)))));
      return SendMessage(s->header, kHdmSetItem, wParam, reinterpret_cast<LParam>(&item));
    }
    case kLvmGetHeader:
      return reinterpret_cast<LResult>(s->header);
    case kLvmInsertItem:
      return InsertRow(hwnd, s, reinterpret_cast<const LvItem*>(lParam));
    case kLvmSetItem:
      return SetRow(hwnd, s, reinterpret_cast<const LvItem*>(lParam)) ? 1 : 0;
    case kLvmGetItem:
      return GetRow(s, reinterpret_cast<LvItem*>(lParam)) ? 1 : 0;
    case kLvmSetItemText: {
      auto* in = reinterpret_cast<LvItem*>(lParam);
      if (!in) return 0;
      // Works on a copy, because the row comes from wParam and the mask is forced to text, while
      // the caller's structure stays unchanged.
      LvItem item = *in;
      item.iItem = static_cast<int>(wParam);
      item.mask = kLvifText;
      return SetRow(hwnd, s, &item) ? 1 : 0;
    }
    case kLvmGetItemText: {
      auto* out = reinterpret_cast<LvItem*>(lParam);
      if (!out || !Valid(s, static_cast<intptr_t>(wParam))) return 0;
      Row& row = s->rows[wParam];
      return CopyText(CellText(row, std::max(0, out->iSubItem)), out->pszText, out->cchTextMax);
    }
    case kLvmSetItemState: {
      auto* in = reinterpret_cast<const LvItem*>(lParam);
      if (!in) return 0;
      intptr_t index = static_cast<intptr_t>(wParam);
      if (index == -1) {
        // Index -1 addresses every row. The result is 1 even if the parent refuses some of the
        // changes.
        for (int i = 0; i < Count(s); ++i) ChangeState(hwnd, s, i, in->state, in->stateMask);
        return 1;
      }
      return ChangeState(hwnd, s, static_cast<int>(index), in->state, in->stateMask) ? 1 : 0;
    }
    case kLvmGetItemState:
      if (!Valid(s, static_cast<intptr_t>(wParam))) return 0;
      return s->rows[wParam].state & static_cast<uint32_t>(lParam);
    case kLvmGetNextItem:
      // The cast through int makes a start of -1 passed as 32 bits, 0xFFFFFFFF, count as -1 in a
      // 64-bit build as well.
      return NextItem(s, static_cast<intptr_t>(static_cast<int>(wParam)),
                      static_cast<uint32_t>(lParam));
    case kLvmGetItemCount:
      return Count(s);
    case kLvmGetSelectedCount: {
      LResult n = 0;
      for (const Row& row : s->rows) n += (row.state & kLvisSelected) ? 1 : 0;
      return n;
    }
    case kLvmDeleteItem:
      return DeleteRow(hwnd, s, static_cast<int>(wParam), true) ? 1 : 0;
    case kLvmDeleteAllItems: {
      // A nonzero answer spares the parent one deletion notification per row; the rows are removed
      // either way.
      bool quiet = ItemNotify(hwnd, s, kLvnDeleteAllItems, -1, 0, 0, 0) != 0;
      if (!IsWindow(hwnd)) return 0;
      while (Count(s) > 0) {
        // Deleting from the end moves no other rows. A failed deletion ends the loop, which would
        // otherwise not finish.
        if (!DeleteRow(hwnd, s, Count(s) - 1, !quiet)) break;
      }
      s->top = 0;
      s->anchor = -1;
      UpdateBars(hwnd, s);
      return 1;
    }
    case kLvmSortItems: {
      auto compare = reinterpret_cast<LvCompareFn>(lParam);
      if (!compare) return 0;
      LParam sortParam = static_cast<LParam>(wParam);
      // The callback gets the two rows' stored values, not their indexes. Whole rows are moved, so
      // selection and focus stay with their items, and rows that compare equal keep their order.
      // The anchor is an index and loses its meaning, so it is dropped.
      std::stable_sort(s->rows.begin(), s->rows.end(), [&](const Row& a, const Row& b) {
        return compare(a.param, b.param, sortParam) < 0;
      });
      s->anchor = -1;
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kLvmGetTopIndex:
      return s->top;
    case kLvmGetCountPerPage:
      return PerPage(hwnd, s);
    case kLvmEnsureVisible:
      EnsureVisible(hwnd, s, static_cast<int>(wParam));
      return Valid(s, static_cast<intptr_t>(wParam)) ? 1 : 0;
    case kLvmGetItemRect: {
      Rect* out = reinterpret_cast<Rect*>(lParam);
      if (!out || !Valid(s, static_cast<intptr_t>(wParam))) return 0;
      *out = RowRect(s, static_cast<int>(wParam));
      return 1;
    }
    case kLvmHitTest:
    case kLvmSubItemHitTest: {
      auto* info = reinterpret_cast<LvHitTestInfo*>(lParam);
      if (!info) return -1;
      info->iItem = RowAt(s, info->pt);
      info->flags = info->iItem >= 0 ? kLvhtOnItem : kLvhtNowhere;
      if (message == kLvmSubItemHitTest) {
        info->iSubItem = info->iItem >= 0 ? ColumnAt(s, info->pt.x) : -1;
        // A point left of the first column can match a row by its height alone, so without a
        // column the row is withdrawn as well.
        if (info->iSubItem < 0) info->iItem = -1;
      }
      return info->iItem;
    }
    case kLvmGetSubItemRect: {
      Rect* out = reinterpret_cast<Rect*>(lParam);
      // On entry the top field holds the column number; the rectangle then overwrites it. It is
      // read before the assignment, as the argument is evaluated first.
      if (!out || !Valid(s, static_cast<intptr_t>(wParam)) || out->top < 0 ||
          out->top >= static_cast<int>(s->columns.size()))
        return 0;
      *out = CellRect(s, static_cast<int>(wParam), out->top);
      return 1;
    }
    case kSbmGetScrollInfo: {
      auto* info = reinterpret_cast<ScrollInfo*>(lParam);
      if (!info || (wParam != kSbHorz && wParam != kSbVert)) return 0;
      ScrollModel m = wParam == kSbHorz ? HModel(hwnd, s) : Model(hwnd, s);
      if (info->fMask & kSifRange) {
        info->nMin = 0;
        // The range is inclusive: 100 rows give 0 to 99, and an empty list gives 0 to 0.
        info->nMax = std::max(0, m.lines - 1);
      }
      if (info->fMask & kSifPage) info->nPage = static_cast<uint32_t>(m.page);
      if (info->fMask & kSifPos) info->nPos = m.pos;
      if (info->fMask & kSifTrackPos) info->nTrackPos = m.pos;
      return 1;
    }
    case kSbmSetScrollInfo: {
      // The range and the page follow the rows and the columns; only the position is taken.
      auto* info = reinterpret_cast<const ScrollInfo*>(lParam);
      if (!info || (wParam != kSbHorz && wParam != kSbVert)) return 0;
      if (wParam == kSbHorz) {
        if (info->fMask & kSifPos) SetLeft(hwnd, s, info->nPos);
        return s->left;
      }
      // The answer is the position after clamping, which may differ from the one asked for.
      if (info->fMask & kSifPos) SetTop(hwnd, s, info->nPos);
      return s->top;
    }
    case kLvmScroll:
      // Pixels across, and down in whole rows.
      SetLeft(hwnd, s, s->left + static_cast<int>(static_cast<intptr_t>(wParam)));
      // The division drops the remainder: with rows of 14, 20 pixels move one row and 10 pixels,
      // up or down, move none.
      SetTop(hwnd, s, s->top + static_cast<int>(lParam) / std::max(1, s->itemHeight));
      return 1;
    case kLvmRedrawItems:
      for (intptr_t i = static_cast<intptr_t>(wParam); i <= static_cast<intptr_t>(lParam); ++i)
        InvalidateRow(hwnd, s, static_cast<int>(i));
      return 1;
    case kLvmGetBkColor:
      return s->back == kClrInvalid ? GetSysColor(kColorWindow) : s->back;
    case kLvmSetBkColor:
      s->back = static_cast<ColorRef>(lParam);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kLvmGetTextColor:
      return s->text == kClrInvalid ? GetSysColor(kColorWindowText) : s->text;
    case kLvmSetTextColor:
      s->text = static_cast<ColorRef>(lParam);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    case kLvmGetTextBkColor:
      return s->textBack == kClrInvalid ? GetSysColor(kColorWindow) : s->textBack;
    case kLvmSetTextBkColor:
      s->textBack = static_cast<ColorRef>(lParam);
      return 1;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Must run before the first list view is created, since each one creates a header by class name.
// The double-click style is needed for both classes, because Windows sends no double-click
// messages to a window without it.
void RegisterListViewClasses() {
  RegisterControlClass(kHeaderClass, StatefulProc<HeaderState, HeaderProcBody>, kCsDblClks);
  RegisterControlClass(kListViewClass, StatefulProc<ListViewState, ListViewProcBody>, kCsDblClks);
}

}  // namespace plat::controls
