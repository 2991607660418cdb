// The list box: items with texts and pointer-sized data, single, multiple and extended
// selection, owner drawing through the parent, tab stops, a vertical scroll bar drawn in
// the frame, the mouse wheel and the keyboard. The same procedure serves a combo box's
// pop-up list, which tracks the pointer and reports the pick to its combo box instead of
// notifying a parent.
#include "platform/controls/ListBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/controls/ListBoxImpl.h"
#include "platform/controls/ScrollBar.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

// Wheel travel of one notch as kWmMouseWheel reports it; a notch then moves kWheelLines rows.
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;
// Stop distance, in dialog units, used when kLbSetTabStops comes without stops.
constexpr int kDefaultTabDialogUnits = 32;

// One row. In an owner-drawn list without kLbsHasStrings `text` stays empty and the value the
// caller added goes into `data`. `selected` counts in multiple and extended lists only; a
// single-selection list uses ListBoxState::current. A `height` of 0 means the row has none of its
// own, and HeightOf falls back to the list's.
struct Item {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;
  int height = 0;
};

// What one list window keeps between messages. The row numbers caret, anchor and current use -1
// for none, and InsertItem and DeleteItem move them along with the rows they name.
struct ListBoxState {
  std::vector<Item> items;
  // The first row shown, drawn at client y 0. SetTop, DeleteItem and kWmSize hold it between 0 and
  // MaxTop.
  int top = 0;
  int caret = -1;    // the focus item
  int anchor = -1;   // where an extended range starts
  int current = -1;  // the selection of a single-selection list
  int itemHeight = 13;
  Hfont font = nullptr;
  std::vector<int> tabStops;  // pixels
  bool focused = false;
  // Off while kWmSetRedraw suspends drawing: nothing is invalidated and the bar is not refitted.
  // Turning it on again makes up for both at once.
  bool redraw = true;
  // Mouse selection.
  bool tracking = false;
  bool trackSelect = true;  // a multiple-selection drag selects (or clears) what it passes
  // With selectedAtPress, the selection as it was before the press. ButtonUp compares against it,
  // so a whole drag sends one notification at most.
  int selectionAtPress = -1;
  std::vector<bool> selectedAtPress;
  // The scroll bar in the frame.
  FrameScrollBar bar;
  bool barWanted = false;  // made with WS_VSCROLL: the bar shows when the rows do not fit
  // The combo box this list drops down for; null for a plain list box.
  Hwnd combo = nullptr;
  bool openingClick = false;  // the press that opened the pop-up is still down
};

// Read from the window at each use, never cached in the state.
uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
bool OwnerDraw(uint32_t style) { return style & (kLbsOwnerDrawFixed | kLbsOwnerDrawVariable); }
// Decides whether a message's lParam is text or a plain value, so adding, finding and reading a
// row must all ask here.
bool HasStrings(uint32_t style) { return !OwnerDraw(style) || (style & kLbsHasStrings); }
bool Multi(uint32_t style) { return style & (kLbsMultipleSel | kLbsExtendedSel); }
int Count(const ListBoxState* s) { return static_cast<int>(s->items.size()); }
// Takes the full pointer width, so a message parameter is checked before it is narrowed to int; a
// value above 32 bits cannot wrap into a valid row.
bool Valid(const ListBoxState* s, intptr_t i) { return i >= 0 && i < Count(s); }

// A pop-up list speaks for its combo box: the owner-draw messages carry the combo box's id and go
// to the combo box's parent.
uint32_t OwnerId(Hwnd hwnd, const ListBoxState* s) {
  return static_cast<uint32_t>(GetDlgCtrlID(s->combo ? s->combo : hwnd));
}
Hwnd OwnerParent(Hwnd hwnd, const ListBoxState* s) {
  return s->combo ? GetParent(s->combo) : GetParent(hwnd);
}

// Also answers for a row that does not exist, with the list's common height.
int HeightOf(const ListBoxState* s, int i, uint32_t style) {
  if ((style & kLbsOwnerDrawVariable) && Valid(s, i) && s->items[static_cast<size_t>(i)].height > 0)
    return s->items[static_cast<size_t>(i)].height;
  return s->itemHeight;
}

int ClientHeight(Hwnd hwnd) {
  Rect r;
  GetClientRect(hwnd, &r);
  return r.Height();
}

// Whole items that fit from the top item down (at least one).
int PageCount(Hwnd hwnd, const ListBoxState* s) {
  uint32_t style = Style(hwnd);
  int room = ClientHeight(hwnd);
  // Equal rows need only a division: 100 pixels at 13 each hold 7. The inner max keeps a zero
  // height from dividing.
  if (!(style & kLbsOwnerDrawVariable)) return std::max(1, room / std::max(1, s->itemHeight));
  // Rows of their own heights are added up from the top one: 20, 30 and 40 in 60 pixels give 20,
  // 50, 90, so two fit. The answer therefore depends on `top`.
  int n = 0;
  for (int i = s->top, y = 0; i < Count(s); ++i) {
    y += HeightOf(s, i, style);
    if (y > room) break;
    ++n;
  }
  return std::max(1, n);
}

// The greatest top item that still fills the list.
int MaxTop(Hwnd hwnd, const ListBoxState* s) {
  uint32_t style = Style(hwnd);
  int room = ClientHeight(hwnd);
  // Walks up from the end until the next row would not fit. Ten rows of 13 in 100 pixels: seven
  // take 91, an eighth would need 104, so the answer is 3.
  int y = 0, i = Count(s);
  while (i > 0) {
    y += HeightOf(s, i - 1, style);
    if (y > room) break;
    --i;
  }
  // When even the last row is taller than the client, i is still the row count; the last row is
  // then the limit. An empty list gives 0.
  return std::min(i, std::max(0, Count(s) - 1));
}

// Measured from the top row, so rows scrolled off above get negative positions: with top 5 and
// rows of 13, row 3 spans -26 to -13. The rectangle takes the full client width.
Rect ItemRect(Hwnd hwnd, const ListBoxState* s, int index) {
  Rect client;
  GetClientRect(hwnd, &client);
  uint32_t style = Style(hwnd);
  int y = 0;
  if (index >= s->top) {
    for (int i = s->top; i < index; ++i) y += HeightOf(s, i, style);
  } else {
    for (int i = index; i < s->top; ++i) y -= HeightOf(s, i, style);
  }
  return Rect{0, y, client.right, y + HeightOf(s, index, style)};
}

// The item under a client point; -1 below the last item.
int ItemAt(Hwnd hwnd, const ListBoxState* s, int y) {
  uint32_t style = Style(hwnd);
  // Above the client the row before the top one is meant. A drag that leaves upwards thus scrolls
  // back one row per mouse move, as MouseSelect makes the answer visible.
  if (y < 0) return s->top > 0 ? s->top - 1 : (Count(s) ? 0 : -1);
  int top = 0;
  for (int i = s->top; i < Count(s); ++i) {
    int h = HeightOf(s, i, style);
    if (y < top + h) return i;
    top += h;
  }
  return -1;
}

void Invalidate(Hwnd hwnd, const ListBoxState* s) {
  if (s->redraw) InvalidateRect(hwnd, nullptr, true);
}

// Out-of-range rows are ignored, so callers can pass a caret or selection of -1 unchecked.
void InvalidateItem(Hwnd hwnd, const ListBoxState* s, int index) {
  if (!s->redraw || !Valid(s, index)) return;
  Rect r = ItemRect(hwnd, s, index);
  InvalidateRect(hwnd, &r, true);
}

// ---- The scroll bar in the frame ----

ScrollModel Model(Hwnd hwnd, const ListBoxState* s) {
  // The total is MaxTop plus a page and not the row count, so that total less page is the last top
  // row even when rows differ in height. Ten rows of 13 in 100 pixels give 3 + 7 = 10.
  int page = PageCount(hwnd, s);
  return ScrollModel{s->top, MaxTop(hwnd, s) + page, page};
}

// The rows or the top row changed: the bar shows or goes as they need. Every such change
// repaints the client too, and the bar is drawn again with it.
void BarChanged(Hwnd hwnd, ListBoxState* s) {
  // With redrawing off this does nothing; kWmSetRedraw calls it again when drawing resumes.
  if (s->redraw && s->barWanted && !(Style(hwnd) & kLbsDisableNoScroll))
    FrameScrollBar::Fit(hwnd, Model(hwnd, s));
}

// A list box shows whole rows only: unless told otherwise it gives up the part of a row at
// its bottom.
void FitHeight(Hwnd hwnd, const ListBoxState* s) {
  uint32_t style = Style(hwnd);
  // A pop-up is left at the size it was given, and rows of differing heights have no common
  // remainder to cut.
  if (s->combo || (style & (kLbsNoIntegralHeight | kLbsOwnerDrawVariable))) return;
  // For example, a client of 100 with rows of 13 leaves 9 pixels over, so the window becomes 9
  // shorter and shows exactly 7 rows.
  int extra = ClientHeight(hwnd) % std::max(1, s->itemHeight);
  // A client lower than one row is kept as it is: the remainder would be its whole height and the
  // list would shrink to nothing.
  if (extra == 0 || ClientHeight(hwnd) < s->itemHeight) return;
  Rect wr;
  GetWindowRect(hwnd, &wr);
  SetWindowPos(hwnd, nullptr, 0, 0, wr.Width(), wr.Height() - extra,
               kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

// Takes any number, so scroll and wheel requests may overshoot. An unchanged top returns early and
// causes no repaint.
void SetTop(Hwnd hwnd, ListBoxState* s, int top) {
  top = std::clamp(top, 0, MaxTop(hwnd, s));
  if (top == s->top) return;
  s->top = top;
  Invalidate(hwnd, s);
  BarChanged(hwnd, s);
}

// Scrolls as little as needed: a row above becomes the top one, a row below becomes the last whole
// one. With top 0 and a page of 7, row 9 gives top 9 - 7 + 1 = 3.
void EnsureVisible(Hwnd hwnd, ListBoxState* s, int index) {
  if (!Valid(s, index)) return;
  if (index < s->top) {
    SetTop(hwnd, s, index);
    return;
  }
  int page = PageCount(hwnd, s);
  if (index >= s->top + page) SetTop(hwnd, s, index - page + 1);
}

// ---- Selection ----

bool IsSelected(const ListBoxState* s, int i, uint32_t style) {
  if (!Valid(s, i)) return false;
  return Multi(style) ? s->items[static_cast<size_t>(i)].selected : i == s->current;
}

void SetCaret(Hwnd hwnd, ListBoxState* s, int index) {
  if (index == s->caret) return;
  InvalidateItem(hwnd, s, s->caret);
  s->caret = index;
  InvalidateItem(hwnd, s, s->caret);
}

// Selection and caret move together in a single-selection list; -1 clears both. The caret is set
// even when the selection stays, since the two can differ after kLbSetCaretIndex.
void SelectSingle(Hwnd hwnd, ListBoxState* s, int index) {
  if (index != s->current) {
    InvalidateItem(hwnd, s, s->current);
    s->current = index;
    InvalidateItem(hwnd, s, s->current);
  }
  SetCaret(hwnd, s, index);
}

// The index is not checked here; callers must have validated or clipped it. Rows already in the
// wanted state are not repainted.
void SetItemSelected(Hwnd hwnd, ListBoxState* s, int index, bool on) {
  Item& item = s->items[static_cast<size_t>(index)];
  if (item.selected == on) return;
  item.selected = on;
  InvalidateItem(hwnd, s, index);
}

// Accepts the ends in either order and clips them to the rows there are, so callers may pass raw
// message values. In an empty list the loop does not run.
void SelectRange(Hwnd hwnd, ListBoxState* s, int first, int last, bool on) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, Count(s) - 1);
  for (int i = first; i <= last; ++i) SetItemSelected(hwnd, s, i, on);
}

void ClearSelection(Hwnd hwnd, ListBoxState* s) {
  for (int i = 0; i < Count(s); ++i) SetItemSelected(hwnd, s, i, false);
}

std::vector<bool> Snapshot(const ListBoxState* s) {
  std::vector<bool> out;
  out.reserve(s->items.size());
  for (const Item& item : s->items) out.push_back(item.selected);
  return out;
}

// Compares the selection only; a caret that moved without selecting anything does not count as a
// change.
bool SelectionChanged(const ListBoxState* s, uint32_t style, int before,
                      const std::vector<bool>& beforeMulti) {
  if (!Multi(style)) return s->current != before;
  return Snapshot(s) != beforeMulti;
}

// A pop-up stays silent here; its combo box hears of the outcome through kCbxListDone.
void NotifySelChange(Hwnd hwnd, const ListBoxState* s) {
  if (s->combo) return;
  if (Style(hwnd) & kLbsNotify) Command(hwnd, kLbnSelChange);
}

// ---- Items ----

// After the last row that sorts at or before the text (case-insensitive); the rows of a
// sorted list are in order, so a binary search finds the place.
int SortedPosition(const ListBoxState* s, const std::string& text) {
  // Equal texts keep the order they were added in: "b" put into "a", "B", "c" lands at 2, behind
  // "B".
  auto at = std::upper_bound(
      s->items.begin(), s->items.end(), text,
      [](const std::string& t, const Item& item) { return CompareNoCase(t, item.text) < 0; });
  return static_cast<int>(at - s->items.begin());
}

// The row must already be in the list, as its data is read by index. The height sent starts at the
// list's common one, which stands if the parent does not change it, and the result is at least 1
// so that every measured row takes up space.
void MeasureVariable(Hwnd hwnd, ListBoxState* s, int index) {
  MeasureItemStruct mi;
  mi.CtlType = s->combo ? kOdtComboBox : kOdtListBox;
  mi.CtlID = OwnerId(hwnd, s);
  mi.itemID = static_cast<uint32_t>(index);
  mi.itemHeight = static_cast<uint32_t>(s->itemHeight);
  mi.itemData = s->items[static_cast<size_t>(index)].data;
  SendMessage(OwnerParent(hwnd, s), kWmMeasureItem, mi.CtlID, reinterpret_cast<LParam>(&mi));
  s->items[static_cast<size_t>(index)].height = std::max(1, static_cast<int>(mi.itemHeight));
}

// Answers the new row's index, or kLbErr for a place beyond the end. `lParam` is a text or the
// row's data, depending on HasStrings.
LResult InsertItem(Hwnd hwnd, ListBoxState* s, intptr_t index, LParam lParam, bool sorted) {
  uint32_t style = Style(hwnd);
  Item item;
  const char* text = reinterpret_cast<const char*>(lParam);
  if (HasStrings(style)) {
    item.text = text ? text : "";
  } else {
    item.data = static_cast<uintptr_t>(lParam);
  }
  // Only texts can be sorted. For plain values the sort flag has no effect, and the -1 that
  // kLbAddString passes appends the row.
  if (sorted && HasStrings(style)) {
    index = SortedPosition(s, item.text);
  } else if (index < 0) {
    index = Count(s);
  } else if (index > Count(s)) {
    return kLbErr;
  }
  s->items.insert(s->items.begin() + index, item);
  int i = static_cast<int>(index);
  // The row that stood at the insertion place moves down too, hence >=: with row 2 selected,
  // inserting at 2 makes the selection 3. A value of -1 stays, as i is never negative.
  if (s->current >= i) ++s->current;
  if (s->caret >= i) ++s->caret;
  if (s->anchor >= i) ++s->anchor;
  // Only after the insertion, because the measuring looks the row up in the list.
  if (style & kLbsOwnerDrawVariable) MeasureVariable(hwnd, s, i);
  Invalidate(hwnd, s);
  BarChanged(hwnd, s);
  return i;
}

// Answers the number of rows left, or kLbErr for a row that does not exist.
LResult DeleteItem(Hwnd hwnd, ListBoxState* s, intptr_t index) {
  if (!Valid(s, index)) return kLbErr;
  int i = static_cast<int>(index);
  uint32_t style = Style(hwnd);
  // The parent is told before the row is erased, while the index and data it receives still name
  // the row, so it can release what the data refers to.
  if (OwnerDraw(style)) {
    DeleteItemStruct di;
    di.CtlType = s->combo ? kOdtComboBox : kOdtListBox;
    di.CtlID = OwnerId(hwnd, s);
    di.itemID = static_cast<uint32_t>(i);
    di.hwndItem = s->combo ? s->combo : hwnd;
    di.itemData = s->items[static_cast<size_t>(i)].data;
    SendMessage(OwnerParent(hwnd, s), kWmDeleteItem, di.CtlID, reinterpret_cast<LParam>(&di));
  }
  s->items.erase(s->items.begin() + i);
  // The deleted row's own marks become none and later ones move up: when row 2 goes, 2 becomes -1,
  // 5 becomes 4 and 1 stays.
  auto shift = [&](int& v) {
    if (v == i)
      v = -1;
    else if (v > i)
      --v;
  };
  shift(s->current);
  shift(s->caret);
  shift(s->anchor);
  // Fewer rows can lower MaxTop: going from ten to nine rows with seven visible, a top of 3
  // becomes 2.
  s->top = std::clamp(s->top, 0, MaxTop(hwnd, s));
  Invalidate(hwnd, s);
  BarChanged(hwnd, s);
  return Count(s);
}

void ResetItems(Hwnd hwnd, ListBoxState* s) {
  uint32_t style = Style(hwnd);
  // Owner-drawn rows go one at a time, so the parent gets a kWmDeleteItem for each. Working from
  // the last one keeps the remaining indices unchanged.
  if (OwnerDraw(style)) {
    while (!s->items.empty()) DeleteItem(hwnd, s, Count(s) - 1);
  }
  s->items.clear();
  s->top = 0;
  s->current = s->caret = s->anchor = -1;
  Invalidate(hwnd, s);
  BarChanged(hwnd, s);
}

LResult Find(const ListBoxState* s, uint32_t style, intptr_t start, LParam lParam, bool exact) {
  int n = Count(s);
  if (n == 0) return kLbErr;
  // The search begins behind `start` and wraps round, so `start` itself is tried last: with five
  // rows and start 3 the order is 4, 0, 1, 2, 3. A start outside the list, such as -1, begins at
  // row 0.
  int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const Item& item = s->items[static_cast<size_t>(i)];
    // Without strings the caller's value is compared with the rows' data, and `exact` plays no
    // part.
    if (!HasStrings(style)) {
      if (item.data == static_cast<uintptr_t>(lParam)) return i;
      continue;
    }
    const char* text = reinterpret_cast<const char*>(lParam);
    if (!text) return kLbErr;
    if (exact ? EqualsNoCase(item.text, text) : PrefixMatches(item.text, text)) return i;
  }
  return kLbErr;
}

// ---- Painting ----

void DrawTextWithTabs(Hdc dc, const ListBoxState* s, const std::string& text, Rect r,
                      bool useTabs) {
  // Text starts two pixels in, and tab positions count from there, not from the row's edge.
  int x = r.left + 2;
  size_t start = 0;
  int tab = 0;
  for (;;) {
    size_t end = useTabs ? text.find('\t', start) : std::string::npos;
    std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
    // With tabs off the whole text is one piece, and its tab characters are shown as blanks.
    if (!useTabs) std::replace(piece.begin(), piece.end(), '\t', ' ');
    Rect cell{x, r.top, r.right, r.bottom};
    DrawText(dc, piece.c_str(), static_cast<int>(piece.size()), &cell,
             kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtLeft);
    if (end == std::string::npos) break;
    Size extent{};
    GetTextExtentPoint32(dc, piece.c_str(), static_cast<int>(piece.size()), &extent);
    // How far the text has come from its origin. The next stop must lie strictly beyond it, so a
    // piece ending exactly on a stop moves on to the following one.
    int reached = x + extent.cx - r.left - 2;
    int next = 0;
    if (!s->tabStops.empty()) {
      // Past the last stop, the stops continue at the distance of the last one.
      while (tab < static_cast<int>(s->tabStops.size()) &&
             s->tabStops[static_cast<size_t>(tab)] <= reached)
        ++tab;
      if (tab < static_cast<int>(s->tabStops.size())) {
        next = s->tabStops[static_cast<size_t>(tab)];
      } else {
        // With stops at 40 and 100, text reaching 50 goes on at 100, but text reaching 120 is past
        // both and goes on at (120 / 100 + 1) * 100 = 200. The max prevents a division by zero
        // when the last stop is 0.
        int step = std::max(1, s->tabStops.back());
        next = (reached / step + 1) * step;
      }
    } else {
      // Without stops a column is 32 pixels: text that reached 40 continues at 64.
      int step = 8 * 4;
      next = (reached / step + 1) * step;
    }
    x = r.left + 2 + next;
    start = end + 1;
  }
}

void Paint(Hwnd hwnd, ListBoxState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  uint32_t style = Style(hwnd);
  Rect client;
  GetClientRect(hwnd, &client);
  Hbrush back = ControlColors(s->combo ? s->combo : hwnd, dc, kWmCtlColorListBox, kColorWindow);
  // Read after ControlColors, so that a text colour left in the context by that call is used for
  // the unselected rows.
  ColorRef text = GetTextColor(dc);
  // Covers the whole client, the part below the last row included; kWmEraseBkgnd relies on this
  // and erases nothing.
  FillRect(dc, &client, back);
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  SetBkMode(dc, kTransparent);
  bool enabled = IsWindowEnabled(s->combo ? s->combo : hwnd);
  // Stops that were set expand tabs even when the list lacks kLbsUseTabStops.
  bool useTabs = (style & kLbsUseTabStops) || !s->tabStops.empty();
  for (int i = s->top; i < Count(s); ++i) {
    Rect r = ItemRect(hwnd, s, i);
    // A row that is partly visible at the bottom is still drawn; the first one wholly below ends
    // the loop.
    if (r.top >= client.bottom) break;
    bool selected = IsSelected(s, i, style);
    bool focus = s->focused && i == s->caret && !s->combo;
    const Item& item = s->items[static_cast<size_t>(i)];
    // The parent draws the entire row from the state flags, highlight and focus mark included, so
    // the list's own drawing is skipped.
    if (OwnerDraw(style)) {
      DrawItemStruct di;
      di.CtlType = s->combo ? kOdtComboBox : kOdtListBox;
      di.CtlID = OwnerId(hwnd, s);
      di.itemID = static_cast<uint32_t>(i);
      di.itemAction = kOdaDrawEntire;
      di.itemState =
          (selected ? kOdsSelected : 0) | (focus ? kOdsFocus : 0) | (enabled ? 0 : kOdsDisabled);
      di.hwndItem = s->combo ? s->combo : hwnd;
      di.hDC = dc;
      di.rcItem = r;
      di.itemData = item.data;
      SendMessage(OwnerParent(hwnd, s), kWmDrawItem, di.CtlID, reinterpret_cast<LParam>(&di));
      continue;
    }
    if (selected) {
      FillSys(dc, r, kColorHighlight);
      SetTextColor(dc, GetSysColor(kColorHighlightText));
    } else {
      SetTextColor(dc, enabled ? text : GetSysColor(kColorGrayText));
    }
    DrawTextWithTabs(dc, s, item.text, r, useTabs);
    if (focus) DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
  // The bar lies in the window's frame, outside the client context, so it is drawn separately once
  // painting has ended.
  s->bar.Paint(hwnd, Model(hwnd, s));
}

// ---- Input ----

void ScrollRequest(Hwnd hwnd, ListBoxState* s, uint16_t code, int thumb) {
  SetTop(hwnd, s, RequestedTop(code, thumb, Model(hwnd, s)));
}

// The common path of the keys and typed characters: it moves the caret, changes the selection as
// the list's style asks, scrolls to the row and notifies once if the selection really changed.
void MoveCaretTo(Hwnd hwnd, ListBoxState* s, int index, bool shift, bool ctrl) {
  if (Count(s) == 0) return;
  // Keys may ask for a row before the first or after the last; they stop at the ends.
  index = std::clamp(index, 0, Count(s) - 1);
  uint32_t style = Style(hwnd);
  int before = s->current;
  std::vector<bool> beforeMulti = Snapshot(s);
  if (!Multi(style)) {
    SelectSingle(hwnd, s, index);
  } else if (style & kLbsExtendedSel) {
    if (shift) {
      // Shift selects from the anchor to the new row and drops the rest, while the anchor stays:
      // from anchor 2, going to 5 selects 2 to 5, then going to 4 leaves 2 to 4. Without an anchor
      // the old caret serves as one.
      if (!Valid(s, s->anchor)) s->anchor = Valid(s, s->caret) ? s->caret : index;
      ClearSelection(hwnd, s);
      SelectRange(hwnd, s, s->anchor, index, true);
    } else if (!ctrl) {
      // A plain move selects the new row alone and restarts the anchor there. With Ctrl and no
      // Shift neither branch runs, so only the caret moves.
      ClearSelection(hwnd, s);
      SetItemSelected(hwnd, s, index, true);
      s->anchor = index;
    }
    SetCaret(hwnd, s, index);
  } else {
    // In a multiple-selection list moving the caret selects nothing; the space key or a click
    // toggles a row.
    SetCaret(hwnd, s, index);
  }
  EnsureVisible(hwnd, s, index);
  if (SelectionChanged(s, style, before, beforeMulti)) NotifySelChange(hwnd, s);
}

void KeyDown(Hwnd hwnd, ListBoxState* s, WParam key) {
  bool shift = GetKeyState(kVkShift) < 0, ctrl = GetKeyState(kVkControl) < 0;
  // Where a move starts when there is no caret: row 0 in lists of several selections, otherwise
  // the selected row, possibly -1, which Up and Down turn into row 0.
  int caret = Valid(s, s->caret) ? s->caret : (Multi(Style(hwnd)) ? 0 : s->current);
  int page = PageCount(hwnd, s);
  switch (key) {
    case kVkUp:
      MoveCaretTo(hwnd, s, caret < 0 ? 0 : caret - 1, shift, ctrl);
      break;
    case kVkDown:
      MoveCaretTo(hwnd, s, caret < 0 ? 0 : caret + 1, shift, ctrl);
      break;
    case kVkPrior:
      // Paging moves one row less than a page, so with seven visible rows Page Down goes from row
      // 0 to 6, the last one in view, and then to 12.
      MoveCaretTo(hwnd, s, caret - page + 1, shift, ctrl);
      break;
    case kVkNext:
      MoveCaretTo(hwnd, s, caret + page - 1, shift, ctrl);
      break;
    case kVkHome:
      MoveCaretTo(hwnd, s, 0, shift, ctrl);
      break;
    case kVkEnd:
      MoveCaretTo(hwnd, s, Count(s) - 1, shift, ctrl);
      break;
    case kVkSpace: {
      uint32_t style = Style(hwnd);
      // Space toggles the caret's row in a multiple-selection list; an extended one needs Ctrl as
      // well. A toggle is a change by itself, so the notification needs no comparison.
      if (Valid(s, s->caret) &&
          ((style & kLbsMultipleSel) || ((style & kLbsExtendedSel) && ctrl))) {
        Item& item = s->items[static_cast<size_t>(s->caret)];
        SetItemSelected(hwnd, s, s->caret, !item.selected);
        s->anchor = s->caret;
        NotifySelChange(hwnd, s);
      }
      break;
    }
    default:
      break;
  }
}

void CharTyped(Hwnd hwnd, ListBoxState* s, WParam ch) {
  uint32_t style = Style(hwnd);
  // Control characters such as Enter, Tab and Escape are not searched for.
  if (!HasStrings(style) || ch < 0x20) return;
  char text[2] = {static_cast<char>(ch), 0};
  // Looks for the next row starting with this one character, from behind the caret, so pressing
  // the same key again steps through the matches and wraps round.
  LResult found = Find(s, style, s->caret, reinterpret_cast<LParam>(text), false);
  if (found != kLbErr) MoveCaretTo(hwnd, s, static_cast<int>(found), false, false);
}

// Selection by the mouse at an item (from a press, or a drag over items).
void MouseSelect(Hwnd hwnd, ListBoxState* s, int index, uint32_t keys, bool press) {
  uint32_t style = Style(hwnd);
  // A press below the last row arrives here as -1 and changes nothing. No notification is sent
  // from this function; ButtonUp does that for the whole gesture.
  if (!Valid(s, index)) return;
  if (!Multi(style)) {
    SelectSingle(hwnd, s, index);
  } else if (style & kLbsMultipleSel) {
    if (press) {
      Item& item = s->items[static_cast<size_t>(index)];
      // The pressed row's new state is kept for the drag: starting on an unselected row selects
      // the rows passed, starting on a selected one clears them.
      s->trackSelect = !item.selected;
      SetItemSelected(hwnd, s, index, s->trackSelect);
    }
    SetCaret(hwnd, s, index);
  } else {
    bool shift = keys & kMkShift, ctrl = keys & kMkControl;
    // Ctrl with a press toggles just this row, keeps the others and makes it the anchor for a
    // later range.
    if (press && ctrl && !shift) {
      Item& item = s->items[static_cast<size_t>(index)];
      SetItemSelected(hwnd, s, index, !item.selected);
      s->anchor = index;
    } else {
      // A press without Shift starts a new range here; a press with Shift, or a drag, extends from
      // the existing anchor.
      if (press && !shift) s->anchor = index;
      if (!Valid(s, s->anchor)) s->anchor = index;
      // With Ctrl held the range is added to what is already selected instead of replacing it.
      if (!ctrl) ClearSelection(hwnd, s);
      SelectRange(hwnd, s, s->anchor, index, true);
    }
    SetCaret(hwnd, s, index);
  }
  EnsureVisible(hwnd, s, index);
}

Point LParamPoint(LParam lp) { return Point{GetXLParam(lp), GetYLParam(lp)}; }

bool InClient(Hwnd hwnd, Point p) {
  Rect r;
  GetClientRect(hwnd, &r);
  return PtInRect(&r, p);
}

void ButtonDown(Hwnd hwnd, ListBoxState* s, WParam keys, Point p) {
  if (s->combo) {
    // For a pop-up, a press outside the client is either on the scroll bar in its frame or a
    // dismissal; kCbxListDone with 0 reports that nothing was picked.
    if (!InClient(hwnd, p)) {
      if (s->bar.Press(hwnd, Model(hwnd, s), FrameScrollBar::ClientToWindow(hwnd, p), false))
        return;
      SendMessage(s->combo, kCbxListDone, 0, 0);
      return;
    }
    s->tracking = true;
    MouseSelect(hwnd, s, ItemAt(hwnd, s, p.y), 0, true);
    return;
  }
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // The focus change runs other windows' handlers, which may destroy this list; its state must not
  // be touched after that.
  if (!IsWindow(hwnd)) return;
  // Taken before MouseSelect changes anything, as ButtonUp needs the earlier selection.
  s->selectionAtPress = s->current;
  s->selectedAtPress = Snapshot(s);
  s->tracking = true;
  // Capture keeps the moves and the release coming when the pointer leaves the list during a drag.
  SetCapture(hwnd);
  MouseSelect(hwnd, s, ItemAt(hwnd, s, p.y), static_cast<uint32_t>(keys), true);
}

void MouseMove(Hwnd hwnd, ListBoxState* s, WParam keys, Point p) {
  // While the bar's thumb or arrows are held, moves belong to the bar and must not select rows.
  if (s->bar.Tracking()) {
    s->bar.Move(hwnd, Model(hwnd, s), FrameScrollBar::ClientToWindow(hwnd, p));
    return;
  }
  bool pressed = (keys & kMkLButton) != 0;
  if (s->combo) {
    // The pop-up follows the pointer whether or not a button is down.
    if (InClient(hwnd, p)) MouseSelect(hwnd, s, ItemAt(hwnd, s, p.y), 0, false);
    return;
  }
  if (!s->tracking || !pressed) return;
  int index = ItemAt(hwnd, s, p.y);
  // Dragging below the last row means the last row; in an empty list this is -1 and is ignored
  // further on.
  if (index < 0) index = Count(s) - 1;
  uint32_t style = Style(hwnd);
  // Rows passed take the state the press chose; toggling each one here would make a row flicker as
  // the pointer moves within it.
  if ((style & kLbsMultipleSel) && Valid(s, index)) {
    SetItemSelected(hwnd, s, index, s->trackSelect);
    SetCaret(hwnd, s, index);
    EnsureVisible(hwnd, s, index);
  } else {
    MouseSelect(hwnd, s, index, static_cast<uint32_t>(keys) | kMkShift, false);
  }
}

void ButtonUp(Hwnd hwnd, ListBoxState* s, Point p) {
  if (s->bar.Tracking()) {
    s->bar.Release(hwnd, Model(hwnd, s), !s->combo);
    return;
  }
  if (s->combo) {
    // Read and cleared together, so the exemption covers one release only.
    bool opening = s->openingClick;
    s->openingClick = false;
    s->tracking = false;
    // Releasing over a row picks it. Elsewhere it closes the list without a pick, except for the
    // release of the click that opened it, which leaves the list open.
    if (InClient(hwnd, p) && ItemAt(hwnd, s, p.y) >= 0) {
      SendMessage(s->combo, kCbxListDone, 1, 0);
    } else if (!opening) {
      SendMessage(s->combo, kCbxListDone, 0, 0);
    }
    return;
  }
  if (!s->tracking) return;
  s->tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  // Compared with the state at the press, so a drag that ends with the original selection notifies
  // nobody.
  if (SelectionChanged(s, Style(hwnd), s->selectionAtPress, s->selectedAtPress))
    NotifySelChange(hwnd, s);
}

// Asks the parent once for a height shared by all rows. An answer of 0 is ignored and the current
// height stays.
void MeasureFixed(Hwnd hwnd, ListBoxState* s) {
  MeasureItemStruct mi;
  mi.CtlType = s->combo ? kOdtComboBox : kOdtListBox;
  mi.CtlID = OwnerId(hwnd, s);
  mi.itemHeight = static_cast<uint32_t>(s->itemHeight);
  SendMessage(OwnerParent(hwnd, s), kWmMeasureItem, mi.CtlID, reinterpret_cast<LParam>(&mi));
  if (mi.itemHeight > 0) s->itemHeight = static_cast<int>(mi.itemHeight);
}

LResult HandleSelectionMessage(Hwnd hwnd, ListBoxState* s, uint32_t message, WParam wParam,
                               LParam lParam) {
  uint32_t style = Style(hwnd);
  // Signed, so a caller's -1 arrives as -1. Selections made through these messages send no
  // notification; only keys and mouse do.
  intptr_t index = static_cast<intptr_t>(wParam);
  switch (message) {
    case kLbSetCurSel:
      if (Multi(style)) return kLbErr;
      // Clearing the selection with -1 answers kLbErr just like a wrong index, and a wrong index
      // clears it too.
      if (wParam == static_cast<WParam>(-1) || !Valid(s, index)) {
        SelectSingle(hwnd, s, -1);
        return kLbErr;
      }
      SelectSingle(hwnd, s, static_cast<int>(index));
      EnsureVisible(hwnd, s, static_cast<int>(index));
      return index;
    case kLbGetCurSel:
      // With several selections possible, the row with the caret is answered, whether selected or
      // not.
      if (Multi(style)) return Valid(s, s->caret) ? s->caret : kLbErr;
      return Valid(s, s->current) ? s->current : kLbErr;
    case kLbGetSel:
      if (!Valid(s, index)) return kLbErr;
      return IsSelected(s, static_cast<int>(index), style) ? 1 : 0;
    case kLbSetSel: {
      if (!Multi(style)) return kLbErr;
      intptr_t which = static_cast<intptr_t>(lParam);
      // Here wParam is the state and lParam the row; -1 means every row and leaves caret and
      // anchor alone.
      if (which == -1) {
        SelectRange(hwnd, s, 0, Count(s) - 1, wParam != 0);
        return kLbOkay;
      }
      if (!Valid(s, which)) return kLbErr;
      SetItemSelected(hwnd, s, static_cast<int>(which), wParam != 0);
      if (wParam) {
        SetCaret(hwnd, s, static_cast<int>(which));
        s->anchor = static_cast<int>(which);
      }
      return kLbOkay;
    }
    case kLbGetSelCount: {
      if (!Multi(style)) return kLbErr;
      LResult n = 0;
      for (const Item& item : s->items) n += item.selected ? 1 : 0;
      return n;
    }
    case kLbGetSelItems: {
      if (!Multi(style)) return kLbErr;
      int* out = reinterpret_cast<int*>(lParam);
      LResult n = 0;
      // Stops at the caller's capacity in wParam, in ascending row order; a null buffer gives 0.
      for (int i = 0; i < Count(s) && n < static_cast<LResult>(wParam) && out; ++i) {
        if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
      }
      return n;
    }
    case kLbSelItemRange:
      if (!Multi(style)) return kLbErr;
      // Both ends are packed into lParam, 16 bits each, first row low and last row high.
      SelectRange(hwnd, s, LoWord(static_cast<uintptr_t>(lParam)),
                  HiWord(static_cast<uintptr_t>(lParam)), wParam != 0);
      return kLbOkay;
    case kLbSelItemRangeEx: {
      if (!Multi(style)) return kLbErr;
      intptr_t last = static_cast<intptr_t>(lParam);
      // The order of the ends carries the state: 2 then 5 selects rows 2 to 5, 5 then 2 clears
      // them.
      if (index <= last) {
        SelectRange(hwnd, s, static_cast<int>(index), static_cast<int>(last), true);
      } else {
        SelectRange(hwnd, s, static_cast<int>(last), static_cast<int>(index), false);
      }
      return kLbOkay;
    }
    case kLbSelectString: {
      LResult found = Find(s, style, index, lParam, false);
      if (found == kLbErr) return kLbErr;
      if (Multi(style)) {
        SetItemSelected(hwnd, s, static_cast<int>(found), true);
        SetCaret(hwnd, s, static_cast<int>(found));
      } else {
        SelectSingle(hwnd, s, static_cast<int>(found));
      }
      EnsureVisible(hwnd, s, static_cast<int>(found));
      return found;
    }
    case kLbSetCaretIndex:
      if (!Valid(s, index)) return kLbErr;
      SetCaret(hwnd, s, static_cast<int>(index));
      EnsureVisible(hwnd, s, static_cast<int>(index));
      return kLbOkay;
    case kLbGetCaretIndex:
      return Valid(s, s->caret) ? s->caret : (Multi(style) ? 0 : kLbErr);
    case kLbSetAnchorIndex:
      if (!Valid(s, index)) return kLbErr;
      s->anchor = static_cast<int>(index);
      return kLbOkay;
    case kLbGetAnchorIndex:
      return s->anchor;
    default:
      return kLbErr;
  }
}

LResult ListBoxBody(Hwnd hwnd, ListBoxState* s, uint32_t message, WParam wParam, LParam lParam) {
  uint32_t style = Style(hwnd);
  switch (message) {
    case kWmCreate:
      // Measured before FitHeight, which cuts the window by the row height. Rows of varying height
      // are measured one by one as they are inserted.
      if (style & kLbsOwnerDrawFixed) MeasureFixed(hwnd, s);
      s->barWanted = style & kWsVScroll;
      FitHeight(hwnd, s);
      BarChanged(hwnd, s);
      return 0;
    case kWmNcCreate: {
      // A pop-up list is made by its combo box, which passes itself.
      auto* cs = reinterpret_cast<CreateStruct*>(lParam);
      // Both classes share this procedure, so the class name tells a pop-up from a plain list.
      // This message precedes kWmCreate, so `combo` is known by the time the measuring there needs
      // an owner.
      char name[32] = {};
      GetClassName(hwnd, name, sizeof name);
      if (cs && EqualsNoCase(name, kComboLBoxClass))
        s->combo = static_cast<Hwnd>(cs->lpCreateParams);
      s->itemHeight = LineHeight(nullptr);
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case kWmDestroy:
      KillTimer(hwnd, FrameScrollBar::kTimerId);
      // Gives the parent its kWmDeleteItem for the rows still present.
      if (OwnerDraw(style)) ResetItems(hwnd, s);
      return 0;
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd:
      return 1;
    case kWmNcPaint: {
      LResult r = DefWindowProc(hwnd, message, wParam, lParam);
      s->bar.Paint(hwnd, Model(hwnd, s));
      return r;
    }
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wParam);
      // Owner-drawn rows keep the height the parent chose; others follow the font, and the window
      // is cut to whole rows again.
      if (!OwnerDraw(style)) {
        s->itemHeight = LineHeight(s->font);
        FitHeight(hwnd, s);
      }
      if (LoWord(static_cast<uintptr_t>(lParam))) Invalidate(hwnd, s);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kWmSetRedraw:
      s->redraw = wParam != 0;
      if (s->redraw) {
        InvalidateRect(hwnd, nullptr, true);
        BarChanged(hwnd, s);
      }
      return 0;
    case kWmSize:
      // A taller client lowers MaxTop: ten rows of 13 with top 3 return to top 0 when the height
      // grows from 100 to 130.
      s->top = std::clamp(s->top, 0, MaxTop(hwnd, s));
      Invalidate(hwnd, s);
      return 0;
    case kWmEnable:
      Invalidate(hwnd, s);
      BarChanged(hwnd, s);
      return 0;
    case kWmGetDlgCode:
      // Claims arrows and characters, which a dialog would otherwise use for moving between
      // controls.
      return kDlgcWantArrows | kDlgcWantChars;
    case kWmSetFocus:
      s->focused = true;
      InvalidateItem(hwnd, s, s->caret);
      if (!s->combo && (style & kLbsNotify)) Command(hwnd, kLbnSetFocus);
      return 0;
    case kWmKillFocus:
      s->focused = false;
      InvalidateItem(hwnd, s, s->caret);
      if (!s->combo && (style & kLbsNotify)) Command(hwnd, kLbnKillFocus);
      return 0;
    case kWmMouseActivate:
      // Clicking the pop-up must not take activation away from the window that holds the combo
      // box.
      return s->combo ? kMaNoActivate : DefWindowProc(hwnd, message, wParam, lParam);
    case kWmLButtonDown:
      ButtonDown(hwnd, s, wParam, LParamPoint(lParam));
      return 0;
    // The second press of a double click comes as this message in place of a button-down, so it is
    // handled as a press first.
    case kWmLButtonDblClk: {
      if (s->combo) {
        ButtonDown(hwnd, s, wParam, LParamPoint(lParam));
        return 0;
      }
      Point p = LParamPoint(lParam);
      ButtonDown(hwnd, s, wParam, p);
      // The press may have destroyed the window through the focus change, so this is tested before
      // the state is used.
      if (IsWindow(hwnd) && (Style(hwnd) & kLbsNotify) && ItemAt(hwnd, s, p.y) >= 0)
        Command(hwnd, kLbnDblClk);
      return 0;
    }
    case kWmMouseMove:
      MouseMove(hwnd, s, wParam, LParamPoint(lParam));
      return 0;
    case kWmLButtonUp:
      ButtonUp(hwnd, s, LParamPoint(lParam));
      return 0;
    case kWmCaptureChanged:
      if (!s->combo) s->bar.Cancel(hwnd, Model(hwnd, s));
      // Capture lost to another window ends the drag; later moves select nothing.
      s->tracking = false;
      return 0;
    case kWmNcLButtonDown:
    case kWmNcLButtonDblClk:
      if (wParam == static_cast<WParam>(kHtVScroll)) {
        if (!s->combo && GetFocus() != hwnd) SetFocus(hwnd);
        s->bar.Press(hwnd, Model(hwnd, s),
                     FrameScrollBar::ScreenToWindow(hwnd, LParamPoint(lParam)), !s->combo);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmTimer:
      if (s->bar.Timer(hwnd, wParam)) return 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case kWmVScroll:
      ScrollRequest(hwnd, s, LoWord(wParam), HiWord(wParam));
      return 0;
    case kWmMouseWheel: {
      // The high word is signed; turning the wheel away from the user is positive and moves
      // towards the first row.
      int delta = static_cast<int16_t>(HiWord(wParam));
      int lines = delta / kWheelDelta * kWheelLines;
      // Parts of a notch would divide to 0, so they move one row: 120 gives 3 rows, -240 gives -6,
      // 40 gives 1.
      if (lines == 0 && delta != 0) lines = delta > 0 ? 1 : -1;
      SetTop(hwnd, s, s->top - lines);
      return 0;
    }
    case kWmKeyDown:
      KeyDown(hwnd, s, wParam);
      return 0;
    case kWmChar:
      CharTyped(hwnd, s, wParam);
      return 0;

    case kLbAddString:
      return InsertItem(hwnd, s, -1, lParam, (style & kLbsSort) != 0);
    case kLbInsertString:
      return InsertItem(hwnd, s, static_cast<intptr_t>(wParam), lParam, false);
    case kLbDeleteString:
      return DeleteItem(hwnd, s, static_cast<intptr_t>(wParam));
    case kLbResetContent:
      ResetItems(hwnd, s);
      return 0;
    case kLbGetCount:
      return Count(s);
    case kLbGetText: {
      intptr_t i = static_cast<intptr_t>(wParam);
      if (!Valid(s, i) || !lParam) return kLbErr;
      const Item& item = s->items[static_cast<size_t>(i)];
      if (!HasStrings(style)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof item.data);
        return sizeof item.data;
      }
      char* out = reinterpret_cast<char*>(lParam);
      // The terminator is copied but not counted in the answer, so the caller's buffer needs one
      // byte more than kLbGetTextLen reports.
      std::memcpy(out, item.text.c_str(), item.text.size() + 1);
      return static_cast<LResult>(item.text.size());
    }
    case kLbGetTextLen: {
      intptr_t i = static_cast<intptr_t>(wParam);
      if (!Valid(s, i)) return kLbErr;
      if (!HasStrings(style)) return sizeof(uintptr_t);
      return static_cast<LResult>(s->items[static_cast<size_t>(i)].text.size());
    }
    case kLbGetItemData: {
      intptr_t i = static_cast<intptr_t>(wParam);
      if (!Valid(s, i)) return kLbErr;
      return static_cast<LResult>(s->items[static_cast<size_t>(i)].data);
    }
    case kLbSetItemData: {
      intptr_t i = static_cast<intptr_t>(wParam);
      if (!Valid(s, i)) return kLbErr;
      s->items[static_cast<size_t>(i)].data = static_cast<uintptr_t>(lParam);
      return kLbOkay;
    }
    case kLbFindString:
    case kLbFindStringExact:
      return Find(s, style, static_cast<intptr_t>(wParam), lParam, message == kLbFindStringExact);
    case kLbGetTopIndex:
      return s->top;
    case kLbSetTopIndex:
      // Row 0 is accepted even in an empty list, where no index is valid.
      if (!Valid(s, static_cast<intptr_t>(wParam)) && wParam != 0) return kLbErr;
      SetTop(hwnd, s, static_cast<int>(wParam));
      return kLbOkay;
    case kLbGetItemRect: {
      intptr_t i = static_cast<intptr_t>(wParam);
      // An empty list still answers for row 0, with the place a first row of the common height
      // would take.
      if ((!Valid(s, i) && !(i == 0 && Count(s) == 0)) || !lParam) return kLbErr;
      *reinterpret_cast<Rect*>(lParam) = ItemRect(hwnd, s, static_cast<int>(i));
      return 1;
    }
    case kLbGetItemHeight:
      return HeightOf(s, static_cast<int>(wParam), style);
    case kLbSetItemHeight: {
      int h = LoWord(static_cast<uintptr_t>(lParam));
      // Accepts 1 to 255. In a list of varying heights a valid row gets its own height; in other
      // cases the common height changes.
      if (h <= 0 || h > 255) return kLbErr;
      if ((style & kLbsOwnerDrawVariable) && Valid(s, static_cast<intptr_t>(wParam)))
        s->items[wParam].height = h;
      else
        s->itemHeight = h;
      Invalidate(hwnd, s);
      BarChanged(hwnd, s);
      return kLbOkay;
    }
    case kLbItemFromPoint: {
      Point p = LParamPoint(lParam);
      int i = ItemAt(hwnd, s, p.y);
      bool outside = !InClient(hwnd, p) || i < 0;
      // The answer always names a row, the last one for a point below the rows, and the high word
      // says whether the point was off them: ten rows and a point beneath give 9 and 1.
      if (i < 0) i = Count(s) ? Count(s) - 1 : 0;
      return MakeLResult(static_cast<uint32_t>(i), outside ? 1 : 0);
    }
    case kLbSetTabStops: {
      // Dialog units, a quarter of the average character width each.
      Hdc dc = CreateCompatibleDC(nullptr);
      Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
      TextMetric tm{};
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      DeleteDC(dc);
      int unit = std::max(1, static_cast<int>(tm.tmAveCharWidth));
      s->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      if (wParam == 0 || !stops) {
        // With an average character width of 6 this is 32 * 6 / 4 = 48 pixels, and the stops
        // repeat at that distance.
        s->tabStops.push_back(kDefaultTabDialogUnits * unit / 4);
      } else {
        // Stops of 20 and 50 units at a width of 6 become 30 and 75 pixels. DrawTextWithTabs only
        // walks forward through them, so they should ascend; at most 256 are taken.
        for (WParam k = 0; k < wParam && k < 256; ++k) s->tabStops.push_back(stops[k] * unit / 4);
      }
      Invalidate(hwnd, s);
      return 1;
    }
    case kLbxStartTracking:
      // The combo box sends this when the list opens and says in wParam whether a mouse button is
      // still down from opening it.
      s->openingClick = wParam != 0;
      s->tracking = true;
      EnsureVisible(hwnd, s, s->current);
      return 0;
    default:
      // List box messages without a case above go to the selection handler, which answers kLbErr
      // for those it does not know either.
      if (message >= kLbAddString && message <= kLbItemFromPoint) {
        LResult r = HandleSelectionMessage(hwnd, s, message, wParam, lParam);
        return r;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Must run before a window of either class is created. Both need kCsDblClks, as without it
// kWmLButtonDblClk would not arrive.
void RegisterListBoxClasses() {
  RegisterControlClass(kListBoxClass, StatefulProc<ListBoxState, ListBoxBody>, kCsDblClks);
  RegisterControlClass(kComboLBoxClass, StatefulProc<ListBoxState, ListBoxBody>,
                       kCsDblClks | kCsSaveBits);
}

}  // namespace plat::controls
