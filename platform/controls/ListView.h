// The list view ("SysListView32") in report view, with its header ("SysHeader32"): columns,
// rows of a text and sub-item texts with a pointer-sized value, focus and selection states,
// sorting by a comparison function, and owner-drawn fixed rows (WM_MEASUREITEM once at
// creation, WM_DRAWITEM per row). The header reports column changes to the list view, which
// passes them on to its parent unchanged. Rows that do not fit scroll by whole rows under a
// vertical bar; columns wider than the list scroll by pixels under a horizontal one, the
// header moving with them.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"

namespace plat {

// ---- List view ----
constexpr uint32_t kLvmFirst = 0x1000;
// Message numbers are fixed offsets from the base, and the gaps in the sequence are deliberate to
// keep in place: renumbering would break callers that send the standard Windows values. Where
// Windows has two text variants, the offsets are those of the ANSI one, which fits the char* text
// fields below. For example, kLvmSubItemHitTest is 0x1000 + 57 = 0x1039.
constexpr uint32_t kLvmGetBkColor = kLvmFirst + 0;
constexpr uint32_t kLvmSetBkColor = kLvmFirst + 1;
constexpr uint32_t kLvmGetItemCount = kLvmFirst + 4;
constexpr uint32_t kLvmGetItem = kLvmFirst + 5;
constexpr uint32_t kLvmSetItem = kLvmFirst + 6;
constexpr uint32_t kLvmInsertItem = kLvmFirst + 7;
constexpr uint32_t kLvmDeleteItem = kLvmFirst + 8;
constexpr uint32_t kLvmDeleteAllItems = kLvmFirst + 9;
constexpr uint32_t kLvmGetNextItem = kLvmFirst + 12;
constexpr uint32_t kLvmGetItemRect = kLvmFirst + 14;
constexpr uint32_t kLvmHitTest = kLvmFirst + 18;
constexpr uint32_t kLvmEnsureVisible = kLvmFirst + 19;
constexpr uint32_t kLvmScroll = kLvmFirst + 20;
constexpr uint32_t kLvmRedrawItems = kLvmFirst + 21;
constexpr uint32_t kLvmGetColumn = kLvmFirst + 25;
constexpr uint32_t kLvmSetColumn = kLvmFirst + 26;
constexpr uint32_t kLvmInsertColumn = kLvmFirst + 27;
constexpr uint32_t kLvmDeleteColumn = kLvmFirst + 28;
constexpr uint32_t kLvmGetColumnWidth = kLvmFirst + 29;
constexpr uint32_t kLvmSetColumnWidth = kLvmFirst + 30;
constexpr uint32_t kLvmGetHeader = kLvmFirst + 31;
constexpr uint32_t kLvmGetTextColor = kLvmFirst + 35;
constexpr uint32_t kLvmSetTextColor = kLvmFirst + 36;
constexpr uint32_t kLvmGetTextBkColor = kLvmFirst + 37;
constexpr uint32_t kLvmSetTextBkColor = kLvmFirst + 38;
constexpr uint32_t kLvmGetTopIndex = kLvmFirst + 39;
constexpr uint32_t kLvmGetCountPerPage = kLvmFirst + 40;
constexpr uint32_t kLvmSetItemState = kLvmFirst + 43;
constexpr uint32_t kLvmGetItemState = kLvmFirst + 44;
constexpr uint32_t kLvmGetItemText = kLvmFirst + 45;
constexpr uint32_t kLvmSetItemText = kLvmFirst + 46;
// The comparison function receives the lParam values of two rows, not their indices, so rows need
// distinguishing values there before they are sorted.
constexpr uint32_t kLvmSortItems = kLvmFirst + 48;
constexpr uint32_t kLvmGetSelectedCount = kLvmFirst + 50;
constexpr uint32_t kLvmGetSubItemRect = kLvmFirst + 56;
constexpr uint32_t kLvmSubItemHitTest = kLvmFirst + 57;

// The view type is a two-bit number, not a set of flags. Compare (style & kLvsTypeMask) with a
// type: kLvsList is 3, so testing the kLvsReport bit alone would also accept a list.
constexpr uint32_t kLvsIcon = 0x0000;
constexpr uint32_t kLvsReport = 0x0001;
constexpr uint32_t kLvsSmallIcon = 0x0002;
constexpr uint32_t kLvsList = 0x0003;
constexpr uint32_t kLvsTypeMask = 0x0003;
constexpr uint32_t kLvsSingleSel = 0x0004;
constexpr uint32_t kLvsShowSelAlways = 0x0008;
constexpr uint32_t kLvsSortAscending = 0x0010;
constexpr uint32_t kLvsSortDescending = 0x0020;
constexpr uint32_t kLvsNoLabelWrap = 0x0080;
constexpr uint32_t kLvsOwnerDrawFixed = 0x0400;
constexpr uint32_t kLvsNoScroll = 0x2000;
constexpr uint32_t kLvsNoColumnHeader = 0x4000;
constexpr uint32_t kLvsNoSortHeader = 0x8000;

constexpr uint32_t kLvifText = 0x0001;
constexpr uint32_t kLvifImage = 0x0002;
constexpr uint32_t kLvifParam = 0x0004;
constexpr uint32_t kLvifState = 0x0008;

constexpr uint32_t kLvisFocused = 0x0001;
constexpr uint32_t kLvisSelected = 0x0002;

// Zero means no filter, so it cannot be tested with a bitwise and. The focused and selected bits
// have the same values as the kLvis states.
constexpr uint32_t kLvniAll = 0x0000;
constexpr uint32_t kLvniFocused = 0x0001;
constexpr uint32_t kLvniSelected = 0x0002;
constexpr uint32_t kLvniAbove = 0x0100;
constexpr uint32_t kLvniBelow = 0x0200;

constexpr uint32_t kLvcfFmt = 0x0001;
constexpr uint32_t kLvcfWidth = 0x0002;
constexpr uint32_t kLvcfText = 0x0004;
constexpr uint32_t kLvcfSubItem = 0x0008;
// Alignments are values rather than flags, and left is zero. They equal the kHdf alignments, so
// they carry over to a header item without conversion.
constexpr int kLvcfmtLeft = 0;
constexpr int kLvcfmtRight = 1;
constexpr int kLvcfmtCenter = 2;

constexpr int kLvirBounds = 0;
// Covers three bits (2 | 4 | 8), so a hit on a row is any nonzero result of flags & kLvhtOnItem,
// not equality. kLvhtNowhere lies outside the mask.
constexpr uint32_t kLvhtOnItem = 0x000E;
constexpr uint32_t kLvhtNowhere = 0x0001;

constexpr uint32_t kOdtListView = 102;

// Notification codes are negative numbers held unsigned. The subtraction wraps by definition, so
// 0u - 100u is 0xFFFFFF9C; compare codes as uint32_t and never with < 0.
constexpr uint32_t kLvnItemChanging = 0u - 100u;
constexpr uint32_t kLvnItemChanged = 0u - 101u;
constexpr uint32_t kLvnInsertItem = 0u - 102u;
constexpr uint32_t kLvnDeleteItem = 0u - 103u;
constexpr uint32_t kLvnDeleteAllItems = 0u - 104u;
constexpr uint32_t kLvnColumnClick = 0u - 108u;
constexpr uint32_t kLvnKeyDown = 0u - 155u;

struct LvItem {
  // Combines kLvif bits that say which of the fields below count; a field whose bit is clear is
  // ignored.
  uint32_t mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  uint32_t state = 0;
  // Selects the state bits to change. With stateMask 3 and state 1, a row gains focus and loses
  // selection; with stateMask 1 its selection stays as it was.
  uint32_t stateMask = 0;
  // A plain pointer that the struct does not own. When text is read, it must point to a caller's
  // buffer of cchTextMax characters, terminator included.
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LParam lParam = 0;
  int iIndent = 0;
};

struct LvColumn {
  uint32_t mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};

struct LvHitTestInfo {
  // The caller fills in the point in client coordinates; the other fields receive the result.
  Point pt;
  uint32_t flags = 0;
  // Starts at -1 because 0 is a valid row.
  int iItem = -1;
  int iSubItem = 0;
};

// Item changes and column clicks.
struct NmListView {
  // Must stay the first member: the receiver gets an NmHdr pointer, reads the code and then casts
  // to the full struct.
  NmHdr hdr;
  int iItem = -1;
  int iSubItem = 0;
  // Compare with uOldState to find the transition: a row was just selected if kLvisSelected is set
  // here and clear there.
  uint32_t uNewState = 0;
  uint32_t uOldState = 0;
  uint32_t uChanged = 0;
  Point ptAction;
  LParam lParam = 0;
};

struct NmLvKeyDown {
  NmHdr hdr;
  uint16_t wVKey = 0;
  uint32_t flags = 0;
};

using LvCompareFn = int (*)(LParam a, LParam b, LParam sortParam);

// ---- Header ----
constexpr uint32_t kHdmFirst = 0x1200;
// Header messages have their own base, well above the highest list view message (0x1039), so the
// two ranges do not collide.
constexpr uint32_t kHdmGetItemCount = kHdmFirst + 0;
constexpr uint32_t kHdmInsertItem = kHdmFirst + 1;
constexpr uint32_t kHdmDeleteItem = kHdmFirst + 2;
constexpr uint32_t kHdmGetItem = kHdmFirst + 3;
constexpr uint32_t kHdmSetItem = kHdmFirst + 4;
constexpr uint32_t kHdmLayout = kHdmFirst + 5;
constexpr uint32_t kHdmHitTest = kHdmFirst + 6;
constexpr uint32_t kHdmGetItemRect = kHdmFirst + 7;

constexpr uint32_t kHdsHorz = 0x0000;
constexpr uint32_t kHdsButtons = 0x0002;
constexpr uint32_t kHdsHidden = 0x0008;

constexpr uint32_t kHdiWidth = 0x0001;
// Width and height share one bit because both describe the single cxy field of HdItem.
constexpr uint32_t kHdiHeight = kHdiWidth;
constexpr uint32_t kHdiText = 0x0002;
constexpr uint32_t kHdiFormat = 0x0004;
constexpr uint32_t kHdiLParam = 0x0008;

constexpr int kHdfLeft = 0;
constexpr int kHdfRight = 1;
constexpr int kHdfCenter = 2;
// A flag that is combined with an alignment: centred text is 0x4000 | 2 = 0x4002.
constexpr int kHdfString = 0x4000;

// These codes run from -300 to -308, apart from the list view's -100 to -155, so one handler can
// switch on both.
constexpr uint32_t kHdnItemChanging = 0u - 300u;
constexpr uint32_t kHdnItemChanged = 0u - 301u;
constexpr uint32_t kHdnItemClick = 0u - 302u;
constexpr uint32_t kHdnDividerDblClick = 0u - 305u;
constexpr uint32_t kHdnBeginTrack = 0u - 306u;
constexpr uint32_t kHdnEndTrack = 0u - 307u;
constexpr uint32_t kHdnTrack = 0u - 308u;

struct HdItem {
  uint32_t mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  Hbitmap hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LParam lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};

struct NmHeader {
  NmHdr hdr;
  int iItem = 0;
  int iButton = 0;
  // Null by default, so check it, and then the item's mask, before reading a width.
  HdItem* pitem = nullptr;
};

struct HdLayout {
  // Both pointers refer to the caller's structs and must be set before kHdmLayout is sent: the
  // rectangle gives the available area, and pwpos receives the header's position.
  Rect* prc = nullptr;
  WindowPos* pwpos = nullptr;
};

}  // namespace plat
