// The tree view ("SysTreeView32"): items in a hierarchy, children shown under an expanded
// parent, indented one step per level, with a box to expand or collapse a parent
// (TVS_HASBUTTONS; at the top level too with TVS_LINESATROOT), and the pictures of two
// image lists before each text: the state list's image the item's state names (bits 12 to
// 15, 0 for none), then the normal list's. A click on a box toggles
// it, a click on an item selects it, a double click toggles it; the arrows walk the visible
// items. The parent hears of selection and expansion through WM_NOTIFY. Item handles are
// checked: a handle the tree does not hold is refused.
#pragma once

#include <cstdint>

#include "platform/controls/CommonControls.h"
#include "platform/controls/ImageList.h"

namespace plat {

constexpr const char* kTreeViewClass = "SysTreeView32";

struct TreeItemTag;
using Htreeitem = TreeItemTag*;
inline const Htreeitem kTviRoot = reinterpret_cast<Htreeitem>(static_cast<intptr_t>(-0x10000));
inline const Htreeitem kTviFirst = reinterpret_cast<Htreeitem>(static_cast<intptr_t>(-0xFFFF));
inline const Htreeitem kTviLast = reinterpret_cast<Htreeitem>(static_cast<intptr_t>(-0xFFFE));

constexpr uint32_t kTvsHasButtons = 0x0001;
constexpr uint32_t kTvsHasLines = 0x0002;
constexpr uint32_t kTvsLinesAtRoot = 0x0004;
constexpr uint32_t kTvsShowSelAlways = 0x0020;

constexpr uint32_t kTvmFirst = 0x1100;
constexpr uint32_t kTvmInsertItem = kTvmFirst + 0;  // lParam: TvInsertStruct*
constexpr uint32_t kTvmDeleteItem = kTvmFirst + 1;  // kTviRoot: all
constexpr uint32_t kTvmExpand = kTvmFirst + 2;      // wParam: kTve*
// wParam true: the text part only; lParam: a Rect whose first bytes hold the item handle.
constexpr uint32_t kTvmGetItemRect = kTvmFirst + 4;
constexpr uint32_t kTvmGetCount = kTvmFirst + 5;
constexpr uint32_t kTvmGetIndent = kTvmFirst + 6;
constexpr uint32_t kTvmSetIndent = kTvmFirst + 7;
// wParam: kTvsil*; the set answers the list it replaced. The tree does not own its lists.
constexpr uint32_t kTvmGetImageList = kTvmFirst + 8;
constexpr uint32_t kTvmSetImageList = kTvmFirst + 9;  // lParam: Himagelist or null
constexpr uint32_t kTvmGetNextItem = kTvmFirst + 10;  // wParam: kTvgn*
constexpr uint32_t kTvmSelectItem = kTvmFirst + 11;   // wParam: kTvgnCaret
constexpr uint32_t kTvmGetItem = kTvmFirst + 12;      // lParam: TvItem*
constexpr uint32_t kTvmSetItem = kTvmFirst + 13;
constexpr uint32_t kTvmGetVisibleCount = kTvmFirst + 16;
constexpr uint32_t kTvmHitTest = kTvmFirst + 17;  // lParam: TvHitTestInfo*
constexpr uint32_t kTvmEnsureVisible = kTvmFirst + 20;
constexpr uint32_t kTvmGetItemHeight = kTvmFirst + 28;

constexpr uint32_t kTvsilNormal = 0;
constexpr uint32_t kTvsilState = 2;

constexpr uint32_t kTveCollapse = 0x0001;
constexpr uint32_t kTveExpand = 0x0002;
constexpr uint32_t kTveToggle = 0x0003;

constexpr uint32_t kTvgnRoot = 0x0000;
constexpr uint32_t kTvgnNext = 0x0001;
constexpr uint32_t kTvgnPrevious = 0x0002;
constexpr uint32_t kTvgnParent = 0x0003;
constexpr uint32_t kTvgnChild = 0x0004;
constexpr uint32_t kTvgnFirstVisible = 0x0005;
constexpr uint32_t kTvgnNextVisible = 0x0006;
constexpr uint32_t kTvgnPreviousVisible = 0x0007;
constexpr uint32_t kTvgnCaret = 0x0009;

constexpr uint32_t kTvifText = 0x0001;
constexpr uint32_t kTvifImage = 0x0002;
constexpr uint32_t kTvifParam = 0x0004;
constexpr uint32_t kTvifState = 0x0008;
constexpr uint32_t kTvifHandle = 0x0010;
constexpr uint32_t kTvifSelectedImage = 0x0020;
constexpr uint32_t kTvifChildren = 0x0040;
constexpr uint32_t kTvifAll = 0x007F;

constexpr uint32_t kTvisSelected = 0x0002;
constexpr uint32_t kTvisExpanded = 0x0020;
constexpr uint32_t kTvisStateImageMask = 0xF000;
constexpr uint32_t IndexToStateImageMask(uint32_t i) { return (i & 15u) << 12; }
constexpr uint32_t StateImageIndex(uint32_t state) { return (state & kTvisStateImageMask) >> 12; }

constexpr int kIChildrenCallback = -1;
constexpr int kIImageCallback = -1;  // the parent names the image through TVN_GETDISPINFO

struct TvItem {
  uint32_t mask = 0;
  Htreeitem hItem = nullptr;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LParam lParam = 0;
};

struct TvInsertStruct {
  Htreeitem hParent = nullptr;       // null or kTviRoot: the top level
  Htreeitem hInsertAfter = nullptr;  // kTviFirst, kTviLast or a sibling
  TvItem item;
};

constexpr uint32_t kTvhtNowhere = 0x0001;
constexpr uint32_t kTvhtOnItemIcon = 0x0002;
constexpr uint32_t kTvhtOnItemLabel = 0x0004;
constexpr uint32_t kTvhtOnItemIndent = 0x0008;
constexpr uint32_t kTvhtOnItemButton = 0x0010;
constexpr uint32_t kTvhtOnItemRight = 0x0020;
constexpr uint32_t kTvhtOnItemStateIcon = 0x0040;
constexpr uint32_t kTvhtBelow = 0x0200;
struct TvHitTestInfo {
  Point pt;
  uint32_t flags = 0;
  Htreeitem hItem = nullptr;
};

constexpr uint32_t kTvnSelChanging = 0u - 401u;
constexpr uint32_t kTvnSelChanged = 0u - 402u;
constexpr uint32_t kTvnGetDispInfo = 0u - 403u;
constexpr uint32_t kTvnItemExpanding = 0u - 405u;
constexpr uint32_t kTvnItemExpanded = 0u - 406u;

constexpr uint32_t kTvcUnknown = 0x0000;
constexpr uint32_t kTvcByMouse = 0x0001;
constexpr uint32_t kTvcByKeyboard = 0x0002;

struct NmTreeView {
  NmHdr hdr;
  uint32_t action = 0;
  TvItem itemOld;
  TvItem itemNew;
  Point ptDrag;
};
struct NmTvDispInfo {
  NmHdr hdr;
  TvItem item;
};

}  // namespace plat
