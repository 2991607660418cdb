// One owner-drawn report list ("SysListView32") that a dialog creates at run time. The
// wrapper keeps the column widths, follows the user's column resizing through the
// header's notifications, and draws every row itself: each cell clipped to its column and
// cut with "..." when it does not fit, in the system's selection colours. The owning
// dialog forwards WM_NOTIFY, WM_DRAWITEM and WM_MEASUREITEM to it. Deleting the object
// destroys the control when it is still there (a dialog that makes its list again while it
// is open leaves no orphan); a control the dialog's window took with it is not touched.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/controls/ListView.h"
#include "platform/window/Messages.h"

class ListView {
 public:
  ListView(uint32_t style, int x, int y, int width, int height, plat::Hwnd parent, int controlId,
           int columnCount);
  ~ListView();
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;

  plat::Hwnd Create();
  bool InsertColumn(int index, int width, int format, const char* text);
  bool InsertItem(int index, const char* text, plat::LParam data);
  bool SetItemText(int row, int column, const char* text);
  char* GetItemText(int row, int column, char* buffer, int bufferSize);
  bool SortItems(plat::LvCompareFn compare, plat::LParam data);
  int GetItemCount() const;
  bool IsItemSelected(int row) const;
  int GetFocusedItem() const;
  bool DeleteItem(int row);
  bool DeleteAllItems();

  plat::LResult OnHeaderNotify(plat::WParam wParam, plat::NmHdr* header);
  plat::LResult OnDrawItem(plat::WParam id, plat::DrawItemStruct* item);
  plat::LResult OnMeasureItem(plat::WParam id, plat::MeasureItemStruct* item);

  plat::Hwnd GetWindow() const { return window; }
  int GetColumnWidth(int column) const;
  // Cuts text (a terminated buffer of at least limit bytes) to fit cellWidth less 4
  // pixels of room, ending it with "..."; unchanged when it fits or nothing fits.
  static void FitTextWithEllipsis(plat::Hdc dc, char* text, int limit, int cellWidth);

 private:
  void RecordColumnWidth(plat::Hwnd header, int column, bool redraw);
  void DrawItem(const plat::DrawItemStruct* item);
  void DrawCell(plat::Hdc dc, const char* text, const plat::Rect& cell);

  plat::Hwnd window = nullptr;
  plat::Hwnd parent;
  uint32_t style;
  int x, y, width, height;
  int controlId;
  int columnCount;
  std::vector<int32_t> columnWidths;
  // Measures rows when the control's own font is too tall; made once, kept with the list.
  plat::Hfont measureFont = nullptr;
};
