/*
 * Puts a thin object over one list control and paints its rows by hand. The constructor stores the
 * settings; Create makes the window, and columns, rows and queries then travel to it as window
 * messages, so Create has to come first. The columnWidths table joins the parts: InsertColumn
 * fills it, OnHeaderNotify refreshes it from the header control, and DrawItem lays out its cells
 * from it. Row text is not kept here but read back from the control at each paint.
 */
#include "ui/ListView.h"

#include <cstring>
#include <string>

#include "platform/base/Metrics.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/DialogHost.h"

namespace {

constexpr int kItemTextLimit = 512;
constexpr int kCellTextLimit = 256;
constexpr int kTallFont = 14;
constexpr const char kEllipsis[] = "...";

// Leaves *width untouched on failure, so the result has to be tested before the width is used.
bool Measure(plat::Hdc dc, const char* text, int length, int* width) {
  plat::Size size;
  if (!plat::GetTextExtentPoint32(dc, text, length, &size)) return false;
  *width = size.cx;
  return true;
}

}  // namespace

// A negative columnCount counts as zero. The test is made again for columnWidths because in the
// initialisers the name means the parameter, not the member, and a negative value cast to size_t
// would ask for a huge table.
ListView::ListView(uint32_t style, int x, int y, int width, int height, plat::Hwnd parent,
                   int controlId, int columnCount)
    : parent(parent),
      style(style),
      x(x),
      y(y),
      width(width),
      height(height),
      controlId(controlId),
      columnCount(columnCount > 0 ? columnCount : 0),
      columnWidths(static_cast<size_t>(columnCount > 0 ? columnCount : 0), 0) {}

ListView::~ListView() {
  // Handles are not reused soon, so a control that went with its dialog is simply gone.
  if (window && plat::IsWindow(window)) plat::DestroyWindow(window);
  // OnMeasureItem selects this font into a device context only while measuring and never gives it
  // to the control, so nothing still uses it here.
  if (measureFont) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(measureFont));
}

plat::Hwnd ListView::Create() {
  // For a child window the menu argument carries the control id, which OnDrawItem and
  // OnMeasureItem compare with the id they receive.
  window = plat::CreateWindowEx(
      plat::kWsExClientEdge, "SysListView32", "", style, x, y, width, height, parent,
      plat::HandleFromValue<plat::Hmenu>(static_cast<uintptr_t>(controlId)),
      GetDialogHost().GetResourceLibrary(), nullptr);
  return window;
}

int ListView::GetColumnWidth(int column) const {
  return column >= 0 && column < columnCount ? columnWidths[static_cast<size_t>(column)] : 0;
}

// Add columns in ascending order: the entry at index is overwritten and later entries do not move
// up, as the control's own columns would.
bool ListView::InsertColumn(int index, int columnWidth, int format, const char* text) {
  // The width table has one entry per column the list was made with.
  if (index < 0 || index >= columnCount) return false;
  columnWidths[static_cast<size_t>(index)] = columnWidth;
  plat::LvColumn column;
  column.mask = plat::kLvcfFmt | plat::kLvcfWidth | plat::kLvcfText | plat::kLvcfSubItem;
  column.fmt = format;
  column.cx = columnWidth;
  column.pszText = const_cast<char*>(text ? text : "");
  column.iSubItem = index;
  return plat::SendMessage(window, plat::kLvmInsertColumn, static_cast<plat::WParam>(index),
                           reinterpret_cast<plat::LParam>(&column)) != -1;
}

// The control keeps data with the row and hands it to the comparison function given to SortItems.
bool ListView::InsertItem(int index, const char* text, plat::LParam data) {
  plat::LvItem item;
  item.mask = plat::kLvifText | plat::kLvifState | plat::kLvifParam;
  item.iItem = index;
  item.pszText = const_cast<char*>(text ? text : "");
  item.cchTextMax = kItemTextLimit;
  item.lParam = data;
  return plat::SendMessage(window, plat::kLvmInsertItem, 0,
                           reinterpret_cast<plat::LParam>(&item)) != -1;
}

bool ListView::SetItemText(int row, int column, const char* text) {
  plat::LvItem item;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text ? text : "");
  return plat::SendMessage(window, plat::kLvmSetItemText, static_cast<plat::WParam>(row),
                           reinterpret_cast<plat::LParam>(&item)) != 0;
}

// The buffer is cleared first, so a row or column without text gives an empty string, and its last
// byte is forced to zero, so text that fills it still ends inside. A null or zero-sized buffer is
// returned as it came.
char* ListView::GetItemText(int row, int column, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return buffer;
  buffer[0] = 0;
  plat::LvItem item;
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = bufferSize;
  plat::SendMessage(window, plat::kLvmGetItemText, static_cast<plat::WParam>(row),
                    reinterpret_cast<plat::LParam>(&item));
  buffer[bufferSize - 1] = 0;
  return buffer;
}

// The function receives the data values of two rows, not their indices, followed by the data
// passed here.
bool ListView::SortItems(plat::LvCompareFn compare, plat::LParam data) {
  return plat::SendMessage(window, plat::kLvmSortItems, static_cast<plat::WParam>(data),
                           reinterpret_cast<plat::LParam>(compare)) != 0;
}

int ListView::GetItemCount() const {
  return static_cast<int>(plat::SendMessage(window, plat::kLvmGetItemCount, 0, 0));
}

bool ListView::IsItemSelected(int row) const {
  return (plat::SendMessage(window, plat::kLvmGetItemState, static_cast<plat::WParam>(row),
                            plat::kLvisSelected) &
          plat::kLvisSelected) != 0;
}

// The search starts at -1, before the first row, so row 0 is considered too; -1 comes back when no
// row has the focus.
int ListView::GetFocusedItem() const {
  return static_cast<int>(plat::SendMessage(window, plat::kLvmGetNextItem,
                                            static_cast<plat::WParam>(-1), plat::kLvniFocused));
}

bool ListView::DeleteItem(int row) {
  return plat::SendMessage(window, plat::kLvmDeleteItem, static_cast<plat::WParam>(row), 0) != 0;
}

bool ListView::DeleteAllItems() {
  return plat::SendMessage(window, plat::kLvmDeleteAllItems, 0, 0) != 0;
}

// ---- Header notifications ----

void ListView::RecordColumnWidth(plat::Hwnd header, int column, bool redraw) {
  // The caller must have checked column against columnCount, as the table is indexed without a
  // test. If the header gives no answer, the old width stays.
  plat::HdItem item;
  item.mask = plat::kHdiWidth;
  if (!plat::SendMessage(header, plat::kHdmGetItem, static_cast<plat::WParam>(column),
                         reinterpret_cast<plat::LParam>(&item)))
    return;
  columnWidths[static_cast<size_t>(column)] = item.cxy;
  if (redraw) plat::InvalidateRect(window, nullptr, true);
}

plat::LResult ListView::OnHeaderNotify(plat::WParam, plat::NmHdr* header) {
  // Only this list's own header, and only columns the width table holds.
  if (!header || !window) return 0;
  plat::Hwnd ownHeader =
      reinterpret_cast<plat::Hwnd>(plat::SendMessage(window, plat::kLvmGetHeader, 0, 0));
  if (!ownHeader || header->hwndFrom != ownHeader) return 0;
  int column = reinterpret_cast<plat::NmHeader*>(header)->iItem;
  bool known = column >= 0 && column < columnCount;
  // The list's client origin is taken through screen coordinates into the parent's, then the area
  // is widened by 5 at the left and top, 30 at the right and 25 below. A 200 by 100 list at (10,
  // 20) gives (5, 15) to (240, 145).
  plat::Point corner{0, 0};
  plat::ClientToScreen(window, &corner);
  plat::ScreenToClient(parent, &corner);
  plat::Rect client;
  plat::GetClientRect(window, &client);
  plat::Rect around{corner.x - 5, corner.y - 5, corner.x + client.Width() + 30,
                    corner.y + client.Height() + 25};
  // Drops the parent's pending painting around the list; the end of a drag invalidates the same
  // area again, so it is painted then.
  plat::ValidateRect(parent, &around);
  switch (header->code) {
    case plat::kHdnEndTrack:
      if (!known) break;
      RecordColumnWidth(header->hwndFrom, column, false);
      plat::InvalidateRect(window, nullptr, true);
      plat::InvalidateRect(parent, &around, true);
      break;
    case plat::kHdnItemChanged:
      if (known) RecordColumnWidth(header->hwndFrom, column, true);
      break;
    // Sent before the header takes the new width; kHdnItemChanged reads it again afterwards and
    // repaints.
    case plat::kHdnItemChanging:
      if (known) RecordColumnWidth(header->hwndFrom, column, false);
      break;
    default:
      break;
  }
  // Zero also lets the change go ahead: a non-zero answer to kHdnItemChanging would refuse it.
  return 0;
}

// ---- Drawing ----

plat::LResult ListView::OnDrawItem(plat::WParam id, plat::DrawItemStruct* item) {
  if (static_cast<int>(id) != controlId || !item) return 0;
  if (item->itemAction & (plat::kOdaDrawEntire | plat::kOdaSelect | plat::kOdaFocus))
    DrawItem(item);
  return 1;
}

void ListView::DrawItem(const plat::DrawItemStruct* item) {
  plat::Hdc dc = item->hDC;
  bool selected = (item->itemState & plat::kOdsSelected) != 0;
  plat::SetTextColor(
      dc, plat::GetSysColor(selected ? plat::kColorHighlightText : plat::kColorWindowText));
  plat::SetBkColor(dc, plat::GetSysColor(selected ? plat::kColorHighlight : plat::kColorWindow));
  char text[kItemTextLimit + 1];
  plat::Rect cell = item->rcItem;
  // An empty cell at the row's left edge lets each pass begin where the last column ended. With
  // left 0 and widths 80 and 60, the cells run from 0 to 80 and from 80 to 140.
  cell.right = cell.left;
  int row = static_cast<int>(item->itemID);
  for (int column = 0; column < columnCount; ++column) {
    cell.left = cell.right;
    cell.right = cell.left + columnWidths[static_cast<size_t>(column)];
    GetItemText(row, column, text, sizeof text);
    DrawCell(dc, text, cell);
  }
  if (selected) {
    plat::SetTextColor(dc, plat::GetSysColor(plat::kColorWindowText));
    plat::SetBkColor(dc, plat::GetSysColor(plat::kColorWindow));
  }
  if (item->itemState & plat::kOdsFocus) plat::DrawFocusRect(dc, &item->rcItem);
}

void ListView::DrawCell(plat::Hdc dc, const char* text, const plat::Rect& cell) {
  // The cell's copy holds at most the fitting limit, whatever the row's text length.
  char shown[kCellTextLimit] = {};
  std::memcpy(shown, text, strnlen(text, sizeof shown - 1));
  FitTextWithEllipsis(dc, shown, kCellTextLimit, cell.Width());
  // The opaque flag fills the whole cell, so old pixels beside short text go too, and clipping
  // holds text that could not be shortened inside its column.
  plat::ExtTextOut(dc, cell.left + 2, cell.top + 1, plat::kEtoOpaque | plat::kEtoClipped, &cell,
                   shown, static_cast<uint32_t>(std::strlen(shown)), nullptr);
}

void ListView::FitTextWithEllipsis(plat::Hdc dc, char* text, int limit, int cellWidth) {
  if (!text || limit <= 0) return;
  // Two pixels on each side, matching the 2 that DrawCell adds at the left.
  int room = cellWidth - 4;
  std::string work(text, strnlen(text, static_cast<size_t>(limit - 1)));
  int widthNow = 0;
  if (!Measure(dc, work.c_str(), static_cast<int>(work.size()), &widthNow)) return;
  if (widthNow <= room) return;
  int ellipsis = 0;
  if (!Measure(dc, kEllipsis, 3, &ellipsis)) return;
  // Tries ever shorter prefixes until one fits together with the dots. With room for 50, dots of 9
  // and letters of 6, seven letters are too wide (51) and six fit (45).
  for (size_t keep = work.size(); keep-- > 0;) {
    int prefix = 0;
    if (!Measure(dc, work.c_str(), static_cast<int>(keep), &prefix)) return;
    if (prefix + ellipsis > room) continue;
    // The prefix, three dots and the terminator need keep + 4 bytes, so a limit of 256 allows a
    // prefix of 252 at most.
    if (keep + 3 >= static_cast<size_t>(limit)) return;
    work.resize(keep);
    work += kEllipsis;
    std::memcpy(text, work.c_str(), work.size() + 1);
    return;
  }
}

plat::LResult ListView::OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item) {
  if (static_cast<int>(id) != controlId || !item) return 0;
  // The row height can be asked for while CreateWindowEx is still running and window is not yet
  // set, so the control is looked up by its id first.
  plat::Hwnd control = plat::GetDlgItem(parent, controlId);
  if (!control) control = window;
  plat::Hdc dc = plat::GetDC(control);
  if (!dc) return 0;
  auto font = reinterpret_cast<plat::Hfont>(plat::SendMessage(control, plat::kWmGetFont, 0, 0));
  plat::Hgdiobj old = plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(font));
  plat::TextMetric metrics;
  bool read = plat::GetTextMetrics(dc, &metrics);
  if (read && metrics.tmHeight > kTallFont) {
    if (!measureFont)
      measureFont = plat::CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, plat::kDefaultCharset, 0, 0, 0,
                                     0x20, "Sans Serif");
    plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(measureFont));
    read = plat::GetTextMetrics(dc, &metrics);
  }
  // The old font goes back before the release, so that measureFont is free to be deleted later.
  plat::SelectObject(dc, old);
  plat::ReleaseDC(control, dc);
  if (!read) return 0;
  // The extra pixel matches the one DrawCell leaves above the text: a font height of 13 gives rows
  // of 14.
  item->itemHeight = static_cast<uint32_t>(metrics.tmHeight + 1);
  return 1;
}
