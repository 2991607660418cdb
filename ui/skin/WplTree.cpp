// Skinned tree views: no lines, no selection bar, the skin's boxes, one picture per item
// and the tree's text in the skin's tree style over whatever lies below the tree.
#include <cstring>

#include "platform/controls/TreeView.h"
#include "platform/input/Input.h"
#include "ui/skin/WplControls.h"
#include "ui/skin/WplInternal.h"

using namespace wplint;

namespace {

// Draws the rows of a tree itself while the replaced procedure keeps items, selection and
// scrolling. TreeAfterSubclass adjusts styles and font once; from then on TreeProc sends messages
// that can move rows through Changed, which redraws what lies below and then the tree. Paint walks
// the visible rows, asks the replaced procedure for each item and places box, picture and text
// from left to right. The window property kPropExtra records whether the program has set a font of
// its own.
constexpr int kGap = 2;

bool OwnFont(plat::Hwnd t) { return plat::GetProp(t, kPropExtra) != nullptr; }

// Goes straight to the replaced procedure; null means there is no further item.
plat::Htreeitem NextItem(plat::Hwnd t, uint32_t how, plat::Htreeitem from) {
  return reinterpret_cast<plat::Htreeitem>(
      wplCallOldProc(t, plat::kTvmGetNextItem, how, reinterpret_cast<plat::LParam>(from)));
}

// The item's level from its ancestors: the first row of a scrolled tree may be a child
// whose parent is out of sight.
int Depth(plat::Hwnd t, plat::Htreeitem item) {
  int depth = 0;
  for (plat::Htreeitem p = NextItem(t, plat::kTvgnParent, item); p && depth < 4096;
       p = NextItem(t, plat::kTvgnParent, p))
    ++depth;
  return depth;
}

// The item as the tree's parent completes the fields `mask` names (never its text).
plat::TvItem AskParent(plat::Hwnd t, plat::TvItem item, uint32_t mask) {
  plat::NmTvDispInfo info;
  info.hdr.hwndFrom = t;
  info.hdr.idFrom = static_cast<uintptr_t>(plat::GetDlgCtrlID(t));
  info.hdr.code = plat::kTvnGetDispInfo;
  info.item = item;
  info.item.mask = mask;
  info.item.pszText = nullptr;
  info.item.cchTextMax = 0;
  if (plat::Hwnd parent = plat::GetParent(t))
    plat::SendMessage(parent, plat::kWmNotify, info.hdr.idFrom,
                      reinterpret_cast<plat::LParam>(&info));
  return info.item;
}

bool HasChildren(plat::Hwnd t, const plat::TvItem& item) {
  if (item.cChildren != plat::kIChildrenCallback) return item.cChildren > 0;
  plat::TvItem asked = item;
  // Preset to 0 so that a parent that leaves the question unanswered counts as having said no
  // children.
  asked.cChildren = 0;
  return AskParent(t, asked, plat::kTvifChildren).cChildren > 0;
}

// The picture an item shows: its state list's image when its state names one the list
// holds, else the normal list's (its selected image while selected, the parent asked for
// one the item defers). Null when the tree has no list for it.
plat::Himagelist Picture(plat::Hwnd t, const plat::TvItem& item, int* index) {
  auto list = [t](uint32_t which) {
    return reinterpret_cast<plat::Himagelist>(wplCallOldProc(t, plat::kTvmGetImageList, which, 0));
  };
  int state = static_cast<int>(plat::StateImageIndex(item.state));
  plat::Himagelist states = list(plat::kTvsilState);
  // State images count from 1, and 0 means none. In a list of three, state 2 is drawn; in a list
  // of two it lies past the end and the normal list is used.
  if (state > 0 && state < plat::ImageListGetImageCount(states)) {
    *index = state;
    return states;
  }
  plat::Himagelist normal = list(plat::kTvsilNormal);
  if (!normal) return nullptr;
  bool selected = (item.state & plat::kTvisSelected) != 0;
  *index = selected ? item.iSelectedImage : item.iImage;
  if (*index == plat::kIImageCallback) {
    const plat::TvItem asked =
        AskParent(t, item, selected ? plat::kTvifSelectedImage : plat::kTvifImage);
    *index = selected ? asked.iSelectedImage : asked.iImage;
  }
  return normal;
}

void Paint(plat::Hwnd t) {
  plat::PaintStruct ps;
  plat::Hdc dc = plat::BeginPaint(t, &ps);
  // Font, colour and background mode are all undone together by the RestoreDC at the end, which
  // must come before EndPaint.
  int saved = plat::SaveDC(dc);
  const TextStyleSet& style = wplGetTextStyle(kWplStyleTree);
  // A font the program set wins over the skin's; if neither exists, the DC's own font stays
  // selected.
  plat::Hfont font = OwnFont(t)
                         ? reinterpret_cast<plat::Hfont>(wplCallOldProc(t, plat::kWmGetFont, 0, 0))
                         : style.Font(0);
  if (font) plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(font));
  plat::SetBkMode(dc, plat::kTransparent);
  plat::SetTextColor(
      dc, style.HasColour(0) ? style.Colour(0) : plat::GetSysColor(plat::kColorWindowText));
  uint32_t treeStyle = static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlStyle));
  plat::Rect client;
  plat::GetClientRect(t, &client);
  for (plat::Htreeitem h = NextItem(t, plat::kTvgnFirstVisible, nullptr); h;
       h = NextItem(t, plat::kTvgnNextVisible, h)) {
    char text[256] = {};
    plat::TvItem item;
    item.mask = plat::kTvifAll;
    item.hItem = h;
    item.stateMask = 0xFFFFFFFFu;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    // A row that cannot be read ends the loop rather than the function, so the DC is still
    // restored and the paint ended.
    if (!wplCallOldProc(t, plat::kTvmGetItem, 0, reinterpret_cast<plat::LParam>(&item))) break;
    plat::Rect r;
    // The rectangle request expects the item's handle in the first bytes of the rectangle that
    // will receive the answer.
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    // The 1 asks for the text's rectangle only, so r.left already includes the indent.
    if (!wplCallOldProc(t, plat::kTvmGetItemRect, 1, reinterpret_cast<plat::LParam>(&r))) break;
    // The next visible item can lie below the window, so the walk has to be stopped here.
    if (r.top >= client.bottom) break;
    // Rows outside the damaged strip are skipped, not the end of the walk, since later rows may
    // still fall inside it.
    if (r.bottom <= ps.rcPaint.top || r.top >= ps.rcPaint.bottom) continue;
    // x moves right past each part drawn. From 40, a box 9 wide and a picture 16 wide put the text
    // at 40 + 9 + 2 + 16 + 2 = 69; a missing part takes no room.
    int x = r.left;
    // The arguments are worked out first, so an item that defers its children has the parent asked
    // even if the style then rules out a box.
    int kind = wplTreeBoxKind(treeStyle, Depth(t, h), item.state, HasChildren(t, item));
    if (plat::Hbitmap box =
            kind == kWplTreeNoBox ? nullptr : wplGetTreeBox(kind == kWplTreeExpandedBox)) {
      plat::Size bs = wplBitmapSize(box);
      // Centred and one pixel lower, like the text: a box 9 high in a row of 16 at top 32 starts
      // at 32 + 3 + 1 = 36.
      int y = r.top + (r.Height() - bs.cy) / 2 + 1;
      wplDrawImage(dc, box, plat::Rect{x, y, x + bs.cx, y + bs.cy}, plat::Point{0, 0});
      x += bs.cx + kGap;
    }
    int index = -1, cx = 0, cy = 0;
    plat::Himagelist picture = Picture(t, item, &index);
    if (plat::ImageListGetIconSize(picture, &cx, &cy)) {
      plat::ImageListDraw(picture, index, dc, x, r.top + (r.Height() - cy) / 2 + 1,
                          plat::kIldTransparent);
      x += cx + kGap;
    }
    plat::TextOut(dc, x, r.top + 1, text, static_cast<int>(std::strlen(text)));
  }
  plat::RestoreDC(dc, saved);
  plat::EndPaint(t, &ps);
}

// Scrolling, clicks and keys can move every row: the whole tree is drawn again over what
// lies below it.
plat::LResult Changed(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp) {
  bool waiting = false;
  plat::LResult r = QuietChange(t, m, wp, lp, &waiting);
  // No redraw here when QuietChange reports waiting, or when a handler destroyed the tree during
  // the change.
  if (waiting || !plat::IsWindow(t)) return r;
  wplRedrawBelow(t, nullptr);
  plat::InvalidateRect(t, nullptr, false);
  plat::UpdateWindow(t);
  return r;
}

plat::LResult TreeProc(plat::Hwnd t, uint32_t m, plat::WParam wp, plat::LParam lp) {
  switch (m) {
    case plat::kWmSetFont:
      // The 1 is only a mark that a font was set from outside; OwnFont tests for its presence.
      plat::SetProp(t, kPropExtra, reinterpret_cast<plat::Handle>(static_cast<uintptr_t>(1)));
      return wplCallOldProc(
          t, m, reinterpret_cast<plat::WParam>(wplScaleFont(t, reinterpret_cast<plat::Hfont>(wp))),
          lp);
    case plat::kWmPaint:
      Paint(t);
      return 0;
    case plat::kWmEraseBkgnd:
      // Nothing is filled, so what lies below the tree stays visible behind the rows.
      return 0;
    case plat::kWmHScroll:
    case plat::kWmVScroll:
    case plat::kWmLButtonDown:
    case plat::kWmLButtonDblClk:
    case plat::kWmKeyDown:
    case plat::kTvmExpand:
      return Changed(t, m, wp, lp);
    case plat::kWmNcDestroy:
      // Window properties must be removed before the window is gone.
      plat::RemoveProp(t, kPropExtra);
      return wplControlDestroyed(t, m, wp, lp);
    default:
      return wplCallOldProc(t, m, wp, lp);
  }
}

bool TreeAccept(plat::Hwnd, uint32_t, uint32_t) { return true; }

void TreeAfterSubclass(plat::Hwnd t) {
  uint32_t style = static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlStyle));
  plat::SetWindowLong(t, plat::kGwlStyle, static_cast<int32_t>(style & ~plat::kTvsHasLines));
  uint32_t ex = static_cast<uint32_t>(plat::GetWindowLong(t, plat::kGwlExStyle));
  // The transparent style lets windows beneath paint first; the sunken edge is taken away in the
  // same write.
  plat::SetWindowLong(t, plat::kGwlExStyle,
                      static_cast<int32_t>((ex | plat::kWsExTransparent) & ~plat::kWsExClientEdge));
  if (plat::Hfont font = wplGetTextStyle(kWplStyleTree).Font(0))
    wplCallOldProc(t, plat::kWmSetFont, reinterpret_cast<plat::WParam>(font), 0);
}

}  // namespace

// The order of tests matters. Without buttons no item has a box, and roots need the lines-at-root
// style as well. An expanded item then gets the open box without a look at hasChildren; only a
// closed one depends on it. A closed root with children thus has no box without that style, while
// its closed child with children has one.
int wplTreeBoxKind(uint32_t treeStyle, int depth, uint32_t itemState, bool hasChildren) {
  if (!(treeStyle & plat::kTvsHasButtons)) return kWplTreeNoBox;
  if (depth < 1 && !(treeStyle & plat::kTvsLinesAtRoot)) return kWplTreeNoBox;
  if (itemState & plat::kTvisExpanded) return kWplTreeExpandedBox;
  return hasChildren ? kWplTreeCollapsedBox : kWplTreeNoBox;
}

namespace wplint {
WplControlSkin TreeSkin() {
  WplControlSkin skin;
  skin.accept = TreeAccept;
  skin.afterSubclass = TreeAfterSubclass;
  skin.proc = TreeProc;
  return skin;
}
}  // namespace wplint
