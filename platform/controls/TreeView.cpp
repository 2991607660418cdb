// The tree view: items in nested lists, the visible ones those whose ancestors are all
// expanded, drawn one row each from the first visible row down.
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/controls/ControlsImpl.h"
#include "platform/input/Input.h"

namespace plat::controls {

namespace {

constexpr int kDefaultIndent = 19;
constexpr int kBoxSize = 9;

// One item, which owns its kids; parent only points back. Nodes are held by pointer, so an item's
// address stays the same while the lists around it grow or shift, and that address is the handle
// callers get.
struct Node {
  std::string text;
  uint32_t state = 0;
  int image = 0;
  int selectedImage = 0;
  int children = 0;            // as the item says; kIChildrenCallback asks the parent
  // Only FillItem reads this flag; HasChildren goes by the kids and the value of children.
  bool childrenGiven = false;  // else the count says whether it has children
  LParam param = 0;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> kids;
};

// One control's tree. roots owns the top-level items and, through their kids, the rest. Rows are
// not stored: VisibleRows works them out from the expanded bits whenever they are needed, so code
// that removes rows has to run ClampTop to keep top in range.
struct TreeState {
  std::vector<std::unique_ptr<Node>> roots;
  // The addresses of the items now in the tree, added by Insert and removed by Forget. Find checks
  // handles against it.
  std::unordered_set<const Node*> live;
  // The selected item also carries kTvisSelected in its state. Select moves the two together, and
  // Insert and kTvmSetItem keep callers from changing the bit alone.
  Node* selected = nullptr;
  int top = 0;  // the first visible row
  int indent = kDefaultIndent;
  Hfont font = nullptr;
  // Not owned: the caller destroys its lists, and a destroyed list draws nothing.
  Himagelist normalList = nullptr;
  Himagelist stateList = nullptr;
};

uint32_t Style(Hwnd hwnd) { return static_cast<uint32_t>(GetWindowLong(hwnd, kGwlStyle)); }
Htreeitem HandleOf(const Node* n) { return reinterpret_cast<Htreeitem>(const_cast<Node*>(n)); }

// The handle is looked up as a bare address and not followed, so a null handle or one whose item
// was deleted gives null instead of a read of freed memory.
Node* Find(TreeState* s, Htreeitem h) {
  auto* n = reinterpret_cast<Node*>(h);
  return s->live.count(n) ? n : nullptr;
}

// Reads n->parent, so in Delete it has to be called while the item still exists.
std::vector<std::unique_ptr<Node>>& Siblings(TreeState* s, Node* n) {
  return n->parent ? n->parent->kids : s->roots;
}

int IndexIn(const std::vector<std::unique_ptr<Node>>& list, const Node* n) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == n) return static_cast<int>(i);
  return -1;
}

// Lists each item before its kids, so an index in the result is a row number counted from the top
// of the tree. Items under a collapsed one are skipped but keep their own expanded bits, and so
// reappear as they were.
void Visible(const std::vector<std::unique_ptr<Node>>& list, std::vector<Node*>* out) {
  for (const auto& n : list) {
    out->push_back(n.get());
    if (n->state & kTvisExpanded) Visible(n->kids, out);
  }
}
// Builds a new list on each call. It goes out of date as soon as an item is inserted, deleted,
// expanded or collapsed.
std::vector<Node*> VisibleRows(TreeState* s) {
  std::vector<Node*> rows;
  Visible(s->roots, &rows);
  return rows;
}

int Depth(const Node* n) {
  int d = 0;
  for (const Node* p = n->parent; p; p = p->parent) ++d;
  return d;
}

// All rows share one height: the text line plus 2, at least 16, and raised to the taller image
// list. A 15-pixel line gives 17, and 32-pixel pictures make it 32. A list whose size can't be had
// does not count.
int ItemHeight(const TreeState* s) {
  int h = std::max(16, LineHeight(DrawingFont(s->font)) + 2);
  for (Himagelist list : {s->normalList, s->stateList}) {
    int cx = 0, cy = 0;
    if (ImageListGetIconSize(list, &cx, &cy)) h = std::max(h, cy);
  }
  return h;
}
int RowsShown(Hwnd hwnd, const TreeState* s) {
  Rect c;
  GetClientRect(hwnd, &c);
  // Counts whole rows only, so 100 pixels of 16-pixel rows give 6. The floor of 1 keeps paging
  // moving in a very low window.
  return std::max(1, c.Height() / ItemHeight(s));
}

// Real kids settle the answer first, then the declared count. Only kIChildrenCallback asks the
// parent, and it does so on each call, painting included. A declared count without kids still
// shows a box, so a parent can add the kids when the item is expanded.
bool HasChildren(Hwnd hwnd, const Node* n) {
  if (!n->kids.empty()) return true;
  if (n->children != kIChildrenCallback) return n->children > 0;
  NmTvDispInfo info;
  info.item.mask = kTvifChildren;
  info.item.hItem = HandleOf(n);
  info.item.lParam = n->param;
  Notify(hwnd, kTvnGetDispInfo, &info.hdr);
  return info.item.cChildren > 0;
}

// A top-level item gets a box only with kTvsLinesAtRoot, the same style that makes Steps leave
// room for it.
bool ShowsBox(Hwnd hwnd, const Node* n) {
  return (Style(hwnd) & kTvsHasButtons) && (n->parent || (Style(hwnd) & kTvsLinesAtRoot));
}

// The levels the text stands in from the left: its depth, and one more where top-level
// items have boxes or lines.
int Steps(Hwnd hwnd, const Node* n) { return Depth(n) + ((Style(hwnd) & kTvsLinesAtRoot) ? 1 : 0); }

int TextWidth(Hwnd hwnd, const TreeState* s, const std::string& text) {
  Hdc dc = GetDC(hwnd);
  Hgdiobj old = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  Size size{0, 0};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The old font goes back before the context is released, so the tree's font does not stay
  // selected in it.
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

constexpr int kPictureGap = 2;

// Gives 0 when there is no usable list, so widths can be added up without special cases; a
// 16-pixel list takes 18.
int ListWidth(Himagelist list) {
  int cx = 0, cy = 0;
  return ImageListGetIconSize(list, &cx, &cy) ? cx + kPictureGap : 0;
}
// The state picture's room: only an item whose state names one has it.
int StateWidth(const TreeState* s, const Node* n) {
  return StateImageIndex(n->state) ? ListWidth(s->stateList) : 0;
}
// The room the pictures take between the box and the text. Every item keeps room for the
// normal picture while the tree has a normal list, so that texts of one level line up.
int PicturesWidth(const TreeState* s, const Node* n) {
  return StateWidth(s, n) + ListWidth(s->normalList);
}

// The normal picture of an item: its selected image while selected; the parent names the
// one an item defers.
int NormalImage(Hwnd hwnd, const Node* n) {
  bool selected = (n->state & kTvisSelected) != 0;
  int i = selected ? n->selectedImage : n->image;
  if (i != kIImageCallback) return i;
  // The parent's answer is not stored, so a deferred picture is asked for each time the item is
  // drawn.
  NmTvDispInfo info;
  info.item.mask = selected ? kTvifSelectedImage : kTvifImage;
  info.item.hItem = HandleOf(n);
  info.item.state = n->state;
  info.item.lParam = n->param;
  // Both are preset so that a request the parent leaves unanswered comes back as kIImageCallback
  // and not as some real picture's index.
  info.item.iImage = info.item.iSelectedImage = kIImageCallback;
  Notify(hwnd, kTvnGetDispInfo, &info.hdr);
  return selected ? info.item.iSelectedImage : info.item.iImage;
}

// Draws one list's picture centred on the row; a bad index draws nothing.
void DrawPicture(Hdc dc, Himagelist list, int i, int x, const Rect& row) {
  int cx = 0, cy = 0;
  if (!ImageListGetIconSize(list, &cx, &cy)) return;
  ImageListDraw(list, i, dc, x, row.top + (row.Height() - cy) / 2, kIldTransparent);
}

// The row rectangle across the control, or the text part of it; false when not visible.
bool ItemRect(Hwnd hwnd, TreeState* s, const Node* n, bool textOnly, Rect* out) {
  std::vector<Node*> rows = VisibleRows(s);
  auto at = std::find(rows.begin(), rows.end(), n);
  if (at == rows.end()) return false;
  // Counted from the top row shown, so it is negative for an item scrolled off above; the function
  // still returns true for that one. With top 3 and 16-pixel rows, row 5 covers 32 to 48.
  int row = static_cast<int>(at - rows.begin()) - s->top;
  Rect c;
  GetClientRect(hwnd, &c);
  int h = ItemHeight(s);
  *out = Rect{c.left, row * h, c.right, row * h + h};
  if (textOnly) {
    // At depth 1 with lines at the root, an indent of 19 and no pictures, the text starts at 2 *
    // 19 + 2 = 40. A 30-pixel text then ends at 74, the extra 4 leaving 2 on each side of the
    // letters.
    out->left = Steps(hwnd, n) * s->indent + 2 + PicturesWidth(s, n);
    out->right = out->left + TextWidth(hwnd, s, n->text) + 4;
  }
  return true;
}

// The box stands in the last indent step, left of the pictures.
Rect BoxRect(const TreeState* s, const Node* n, const Rect& text) {
  // Works back from the text's left edge. With that edge at 40, no pictures and an indent of 19,
  // the centre is 40 - 2 - 9 = 29 and the box runs from 25 to 34. The odd box size gives it a
  // middle pixel for the plus sign.
  int cx = text.left - PicturesWidth(s, n) - 2 - s->indent / 2, cy = (text.top + text.bottom) / 2;
  return Rect{cx - kBoxSize / 2, cy - kBoxSize / 2, cx + kBoxSize / 2 + 1, cy + kBoxSize / 2 + 1};
}

// Writes only the fields the mask names, besides the handle, and leaves the caller's others alone.
// Text needs a buffer from the caller.
void FillItem(const Node* n, TvItem* item) {
  item->hItem = HandleOf(n);
  if (item->mask & kTvifText) CopyText(n->text, item->pszText, item->cchTextMax);
  if (item->mask & kTvifState) item->state = n->state;
  if (item->mask & kTvifImage) item->iImage = n->image;
  if (item->mask & kTvifSelectedImage) item->iSelectedImage = n->selectedImage;
  if (item->mask & kTvifChildren)
    item->cChildren = n->childrenGiven ? n->children : (n->kids.empty() ? 0 : 1);
  if (item->mask & kTvifParam) item->lParam = n->param;
}

void StoreItem(Node* n, const TvItem& item) {
  if ((item.mask & kTvifText) && item.pszText) n->text = item.pszText;
  if (item.mask & kTvifState)
    n->state = (n->state & ~item.stateMask) | (item.state & item.stateMask);
  if (item.mask & kTvifImage) n->image = item.iImage;
  if (item.mask & kTvifSelectedImage) n->selectedImage = item.iSelectedImage;
  if (item.mask & kTvifChildren) {
    n->children = item.cChildren;
    n->childrenGiven = true;
  }
  if (item.mask & kTvifParam) n->param = item.lParam;
}

void ClampTop(Hwnd hwnd, TreeState* s) {
  int count = static_cast<int>(VisibleRows(s).size());
  // The last page stays full: with 10 rows and 6 shown, top goes no higher than 4. When all rows
  // fit it is 0.
  s->top = std::clamp(s->top, 0, std::max(0, count - RowsShown(hwnd, s)));
}

// Opens the ancestors directly, without the expanding notices that Expand sends. It does not
// repaint, so callers have to invalidate the window.
void EnsureVisible(Hwnd hwnd, TreeState* s, Node* n) {
  for (Node* p = n->parent; p; p = p->parent) p->state |= kTvisExpanded;
  std::vector<Node*> rows = VisibleRows(s);
  int row = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
  // Scrolls no further than needed. With 6 rows shown from 0, row 9 moves top to 4 and becomes the
  // last row, while a row already in view moves nothing.
  if (row < s->top) s->top = row;
  if (row >= s->top + RowsShown(hwnd, s)) s->top = row - RowsShown(hwnd, s) + 1;
  ClampTop(hwnd, s);
}

// Returns false only when the parent refuses the change. Choosing the item already selected
// succeeds without notices, and a null n clears the selection.
bool Select(Hwnd hwnd, TreeState* s, Node* n, uint32_t action) {
  if (n == s->selected) return true;
  NmTreeView nm;
  nm.action = action;
  // The text bit is left out of the mask because the notice has no buffer for FillItem to copy
  // into.
  if (s->selected) FillItem(s->selected, &(nm.itemOld = TvItem{kTvifAll & ~kTvifText}));
  if (n) FillItem(n, &(nm.itemNew = TvItem{kTvifAll & ~kTvifText}));
  // Asked before anything changes, so a refusal leaves the old selection whole.
  if (Notify(hwnd, kTvnSelChanging, &nm.hdr)) return false;
  if (s->selected && s->live.count(s->selected)) s->selected->state &= ~kTvisSelected;
  s->selected = n;
  if (n) {
    n->state |= kTvisSelected;
    EnsureVisible(hwnd, s, n);
  }
  Notify(hwnd, kTvnSelChanged, &nm.hdr);
  InvalidateRect(hwnd, nullptr, true);
  return true;
}

bool Expand(Hwnd hwnd, TreeState* s, Node* n, uint32_t how) {
  bool expanded = (n->state & kTvisExpanded) != 0;
  // The low two bits of how choose the action, and the higher ones are ignored. Asking for the
  // state the item already has returns false without notices.
  bool want = (how & 3) == kTveToggle ? !expanded : (how & 3) == kTveExpand;
  if ((how & 3) == 0 || want == expanded) return false;
  NmTreeView nm;
  nm.action = want ? kTveExpand : kTveCollapse;
  FillItem(n, &(nm.itemNew = TvItem{kTvifAll & ~kTvifText}));
  // Sent while the item is still in its old state. The parent can refuse here, or insert the kids
  // that the item is about to show.
  if (Notify(hwnd, kTvnItemExpanding, &nm.hdr)) return false;
  n->state = want ? (n->state | kTvisExpanded) : (n->state & ~kTvisExpanded);
  // A selection hidden under a collapsed item moves up to it.
  if (!want) {
    // Starts at the selection's parent, so an item that is itself selected stays so. Selecting n
    // opens only the items above it, so the collapse just made stands.
    for (Node* p = s->selected ? s->selected->parent : nullptr; p; p = p->parent)
      if (p == n) {
        Select(hwnd, s, n, kTvcUnknown);
        break;
      }
  }
  ClampTop(hwnd, s);
  // Refreshed so that the second notice carries the state after the change.
  nm.itemNew.state = n->state;
  Notify(hwnd, kTvnItemExpanded, &nm.hdr);
  InvalidateRect(hwnd, nullptr, true);
  return true;
}

// Takes a whole branch out of the live set and drops a selection inside it. It frees nothing, and
// has to run before the nodes are destroyed because it walks their kids.
void Forget(TreeState* s, Node* n) {
  for (auto& k : n->kids) Forget(s, k.get());
  s->live.erase(n);
  if (s->selected == n) s->selected = nullptr;
}

// An unknown parent handle fails with null. A missing hInsertAfter, or one that is not found in
// this parent's list, puts the item at the end.
Node* Insert(Hwnd hwnd, TreeState* s, const TvInsertStruct& in) {
  Node* parent = nullptr;
  if (in.hParent && in.hParent != kTviRoot) {
    parent = Find(s, in.hParent);
    if (!parent) return nullptr;
  }
  auto& list = parent ? parent->kids : s->roots;
  size_t at = list.size();
  if (in.hInsertAfter == kTviFirst) {
    at = 0;
  } else if (in.hInsertAfter && in.hInsertAfter != kTviLast) {
    Node* after = Find(s, in.hInsertAfter);
    int i = after ? IndexIn(list, after) : -1;
    if (i >= 0) at = static_cast<size_t>(i) + 1;
  }
  auto node = std::make_unique<Node>();
  StoreItem(node.get(), in.item);
  // An item can't arrive selected: the bit alone would disagree with s->selected, and only Select
  // sends the notices.
  node->state &= ~kTvisSelected;
  node->parent = parent;
  // Kept before the move below empties node; the address stays valid because the list takes over
  // the same object.
  Node* n = node.get();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  s->live.insert(n);
  InvalidateRect(hwnd, nullptr, true);
  return n;
}

// Forget and Siblings both read the item, so they come before the erase, which destroys it and its
// whole branch. After that n must not be used.
void Delete(Hwnd hwnd, TreeState* s, Node* n) {
  bool hadSelection = s->selected != nullptr;
  Forget(s, n);
  auto& list = Siblings(s, n);
  list.erase(list.begin() + IndexIn(list, n));
  // One notice covers the whole branch, however deep the selected item was. The selection is left
  // empty and does not move to a neighbour.
  if (hadSelection && !s->selected) {
    NmTreeView nm;
    Notify(hwnd, kTvnSelChanged, &nm.hdr);
  }
  ClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
}

// The first switch answers the requests that need no starting item; the second needs n and gives
// null without one.
Node* Next(TreeState* s, uint32_t how, Node* n) {
  std::vector<Node*> rows;
  switch (how) {
    case kTvgnRoot:
      return s->roots.empty() ? nullptr : s->roots.front().get();
    case kTvgnCaret:
      return s->selected;
    case kTvgnFirstVisible:
      rows = VisibleRows(s);
      return s->top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s->top)] : nullptr;
    default:
      break;
  }
  if (!n) return nullptr;
  switch (how) {
    case kTvgnNext:
    case kTvgnPrevious: {
      auto& list = Siblings(s, n);
      // Stepping before the first sibling or past the last gives an index outside the list, and so
      // null.
      int i = IndexIn(list, n) + (how == kTvgnNext ? 1 : -1);
      return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get()
                                                         : nullptr;
    }
    case kTvgnParent:
      return n->parent;
    case kTvgnChild:
      return n->kids.empty() ? nullptr : n->kids.front().get();
    case kTvgnNextVisible:
    case kTvgnPreviousVisible: {
      rows = VisibleRows(s);
      auto at = std::find(rows.begin(), rows.end(), n);
      // An item under a collapsed ancestor has no row, and so no visible neighbours.
      if (at == rows.end()) return nullptr;
      if (how == kTvgnPreviousVisible) return at == rows.begin() ? nullptr : *(at - 1);
      return at + 1 == rows.end() ? nullptr : *(at + 1);
    }
    default:
      return nullptr;
  }
}

Node* HitTest(Hwnd hwnd, TreeState* s, Point p, uint32_t* flags) {
  Rect c;
  GetClientRect(hwnd, &c);
  std::vector<Node*> rows = VisibleRows(s);
  // Negative y is handled apart because division rounds towards zero: -5 / 16 is 0 and would hit
  // the top row. With top 3 and 16-pixel rows, y 40 is row 2 + 3 = 5.
  int row = p.y < 0 ? -1 : p.y / ItemHeight(s) + s->top;
  if (row < 0 || row >= static_cast<int>(rows.size())) {
    *flags = p.y >= 0 ? kTvhtBelow : kTvhtNowhere;
    return nullptr;
  }
  Node* n = rows[static_cast<size_t>(row)];
  Rect text;
  ItemRect(hwnd, s, n, true, &text);
  Rect box = BoxRect(s, n, text);
  int pictures = text.left - PicturesWidth(s, n);
  // The box is tested first because it lies inside the indent, and it takes 2 extra pixels on each
  // side. The later tests run from left to right, each relying on the ones before it. Whether the
  // item has children is left to the caller.
  if (ShowsBox(hwnd, n) && p.x >= box.left - 2 && p.x < box.right + 2)
    *flags = kTvhtOnItemButton;
  else if (p.x < pictures)
    *flags = kTvhtOnItemIndent;
  else if (p.x < pictures + StateWidth(s, n))
    *flags = kTvhtOnItemStateIcon;
  else if (p.x < text.left)
    *flags = kTvhtOnItemIcon;
  else if (p.x < text.right)
    *flags = kTvhtOnItemLabel;
  else
    *flags = kTvhtOnItemRight;
  return n;
}

void Paint(Hwnd hwnd, TreeState* s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(hwnd, &ps);
  Rect c;
  GetClientRect(hwnd, &c);
  FillSys(dc, c, kColorWindow);
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(DrawingFont(s->font)));
  SetBkMode(dc, kTransparent);
  bool focused = GetFocus() == hwnd;
  Hbrush shadow = GetSysColorBrush(kColorBtnShadow);
  Hpen pen = CreatePen(kPsSolid, 1, GetSysColor(kColorWindowText));
  Hgdiobj oldPen = SelectObject(dc, HandleCast<Hgdiobj>(pen));
  // Walks from the top row to the first one that starts below the window, so rows out of view are
  // not drawn and the parent is not asked about their pictures.
  for (Node* n = Next(s, kTvgnFirstVisible, nullptr); n; n = Next(s, kTvgnNextVisible, n)) {
    Rect text;
    ItemRect(hwnd, s, n, true, &text);
    if (text.top >= c.bottom) break;
    if (ShowsBox(hwnd, n) && HasChildren(hwnd, n)) {
      Rect box = BoxRect(s, n, text);
      FrameRect(dc, &box, shadow);
      int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      MoveToEx(dc, box.left + 2, cy, nullptr);
      LineTo(dc, box.right - 2, cy);
      // The line across is drawn for both states, and a collapsed item gets the upright too,
      // turning the minus into a plus.
      if (!(n->state & kTvisExpanded)) {
        MoveToEx(dc, cx, box.top + 2, nullptr);
        LineTo(dc, cx, box.bottom - 2);
      }
    }
    int x = text.left - PicturesWidth(s, n);
    if (StateWidth(s, n)) {
      DrawPicture(dc, s->stateList, static_cast<int>(StateImageIndex(n->state)), x, text);
      x += StateWidth(s, n);
    }
    if (s->normalList) DrawPicture(dc, s->normalList, NormalImage(hwnd, n), x, text);
    // Without the focus the selection is highlighted only under kTvsShowSelAlways; the focus
    // rectangle needs the focus in either case.
    bool sel = n == s->selected && (focused || (Style(hwnd) & kTvsShowSelAlways));
    if (sel) FillSys(dc, text, kColorHighlight);
    SetTextColor(dc, GetSysColor(sel ? kColorHighlightText : kColorWindowText));
    Rect t = text;
    t.left += 2;
    DrawText(dc, n->text.c_str(), -1, &t, kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    if (n == s->selected && focused) DrawFocusRect(dc, &text);
  }
  // The old pen goes back first, as a pen still selected into a context should not be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(HandleCast<Hgdiobj>(pen));
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// The cases move top without checking it and ClampTop brings it back: with 10 rows and 6 shown,
// kSbBottom sets 10 and ends at 4. Other codes return before the repaint.
void Scroll(Hwnd hwnd, TreeState* s, uint16_t code, int thumb) {
  int page = RowsShown(hwnd, s);
  switch (code) {
    case kSbLineUp:
      --s->top;
      break;
    case kSbLineDown:
      ++s->top;
      break;
    case kSbPageUp:
      s->top -= page;
      break;
    case kSbPageDown:
      s->top += page;
      break;
    case kSbThumbTrack:
    case kSbThumbPosition:
      s->top = thumb;
      break;
    case kSbTop:
      s->top = 0;
      break;
    case kSbBottom:
      s->top = static_cast<int>(VisibleRows(s).size());
      break;
    default:
      return;
  }
  ClampTop(hwnd, s);
  InvalidateRect(hwnd, nullptr, true);
}

// With nothing selected, a key press selects the first top-level item and does no more.
void Key(Hwnd hwnd, TreeState* s, WParam key) {
  Node* n = s->selected;
  if (!n) {
    if (!s->roots.empty()) Select(hwnd, s, s->roots.front().get(), kTvcByKeyboard);
    return;
  }
  std::vector<Node*> rows = VisibleRows(s);
  auto at = std::find(rows.begin(), rows.end(), n);
  switch (key) {
    case kVkUp:
      if (at != rows.begin() && at != rows.end()) Select(hwnd, s, *(at - 1), kTvcByKeyboard);
      break;
    case kVkDown:
      if (at != rows.end() && at + 1 != rows.end()) Select(hwnd, s, *(at + 1), kTvcByKeyboard);
      break;
    // Left first closes an open item, and only on a closed one goes up to its parent. Right
    // mirrors this: it opens first, then goes to the first kid.
    case kVkLeft:
      if (n->state & kTvisExpanded)
        Expand(hwnd, s, n, kTveCollapse);
      else if (n->parent)
        Select(hwnd, s, n->parent, kTvcByKeyboard);
      break;
    case kVkRight:
      if (!(n->state & kTvisExpanded) && HasChildren(hwnd, n))
        Expand(hwnd, s, n, kTveExpand);
      else if (!n->kids.empty())
        Select(hwnd, s, n->kids.front().get(), kTvcByKeyboard);
      break;
    case kVkAdd:
      Expand(hwnd, s, n, kTveExpand);
      break;
    case kVkSubtract:
      Expand(hwnd, s, n, kTveCollapse);
      break;
    default:
      break;
  }
}

// The words are read as signed, so a point left of or above the window stays negative: 0xFFFB is
// -5.
Point PointOf(LParam lp) {
  return Point{static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lp))),
               static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lp)))};
}

// Handles from callers pass through Find before use, so a handle to a deleted item gets a zero
// result or counts as no item.
LResult TreeProcBody(Hwnd hwnd, TreeState* s, uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case kWmPaint:
      Paint(hwnd, s);
      return 0;
    case kWmEraseBkgnd:
      return 1;
    case kWmSetFont:
      s->font = reinterpret_cast<Hfont>(wp);
      if (lp) InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmGetFont:
      return reinterpret_cast<LResult>(s->font);
    case kWmGetDlgCode:
      return kDlgcWantArrows;
    case kWmSetFocus:
    case kWmKillFocus:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kWmLButtonDown:
    case kWmLButtonDblClk: {
      SetFocus(hwnd);
      uint32_t flags = 0;
      Node* n = HitTest(hwnd, s, PointOf(lp), &flags);
      if (!n) return 0;
      // A press on the box toggles the item without selecting it. Elsewhere it selects, and a
      // double click also toggles: Select returns true for the item the first click chose, while a
      // refused selection stops the toggle.
      if (flags == kTvhtOnItemButton) {
        if (HasChildren(hwnd, n)) Expand(hwnd, s, n, kTveToggle);
      } else if (Select(hwnd, s, n, kTvcByMouse) && m == kWmLButtonDblClk && HasChildren(hwnd, n)) {
        Expand(hwnd, s, n, kTveToggle);
      }
      return 0;
    }
    case kWmKeyDown:
      Key(hwnd, s, wp);
      return 0;
    case kWmVScroll:
      Scroll(hwnd, s, LoWord(wp), HiWord(wp));
      return 0;
    case kWmHScroll:
      return 0;
    case kTvmInsertItem:
      return lp ? reinterpret_cast<LResult>(
                      HandleOf(Insert(hwnd, s, *reinterpret_cast<const TvInsertStruct*>(lp))))
                : 0;
    case kTvmDeleteItem: {
      auto h = reinterpret_cast<Htreeitem>(lp);
      // A null handle means the whole tree, like kTviRoot. Items go one by one from the back, so
      // the list has nothing to shift, and through Delete, so a lost selection is still reported.
      if (h == kTviRoot || !h) {
        while (!s->roots.empty()) Delete(hwnd, s, s->roots.back().get());
        return 1;
      }
      Node* n = Find(s, h);
      if (!n) return 0;
      Delete(hwnd, s, n);
      return 1;
    }
    case kTvmExpand: {
      Node* n = Find(s, reinterpret_cast<Htreeitem>(lp));
      return n ? Expand(hwnd, s, n, static_cast<uint32_t>(wp)) : 0;
    }
    case kTvmGetItemRect: {
      auto* r = reinterpret_cast<Rect*>(lp);
      if (!r) return 0;
      Htreeitem h = nullptr;
      // The caller passes the item's handle in the first bytes of the rectangle that receives the
      // answer, so it has to be copied out before ItemRect overwrites it.
      std::memcpy(&h, static_cast<const void*>(r), sizeof h);
      Node* n = Find(s, h);
      return n && ItemRect(hwnd, s, n, wp != 0, r);
    }
    case kTvmGetCount:
      // Counts hidden items as well as visible ones.
      return static_cast<LResult>(s->live.size());
    case kTvmGetIndent:
      return s->indent;
    case kTvmSetIndent:
      // At least 13, which leaves the 9-pixel box 2 pixels on each side within its step.
      s->indent = std::max(static_cast<int>(wp), kBoxSize + 4);
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case kTvmGetImageList:
      return reinterpret_cast<LResult>(wp == kTvsilState    ? s->stateList
                                       : wp == kTvsilNormal ? s->normalList
                                                            : nullptr);
    case kTvmSetImageList: {
      Himagelist* slot = wp == kTvsilState ? &s->stateList
                         : wp == kTvsilNormal ? &s->normalList
                                              : nullptr;
      if (!slot) return 0;
      // The previous list goes back to the caller, who still owns it.
      Himagelist old = *slot;
      *slot = reinterpret_cast<Himagelist>(lp);
      InvalidateRect(hwnd, nullptr, true);
      return reinterpret_cast<LResult>(old);
    }
    case kTvmGetItemHeight:
      return ItemHeight(s);
    case kTvmGetVisibleCount:
      return RowsShown(hwnd, s);
    case kTvmGetNextItem: {
      // An unknown handle counts as none, so the requests that need no starting item still work.
      Node* from = lp ? Find(s, reinterpret_cast<Htreeitem>(lp)) : nullptr;
      return reinterpret_cast<LResult>(Next(s, static_cast<uint32_t>(wp), from));
    }
    case kTvmSelectItem: {
      if (wp != kTvgnCaret) return 0;
      Node* n = lp ? Find(s, reinterpret_cast<Htreeitem>(lp)) : nullptr;
      // A null handle clears the selection, but an unknown one fails and leaves it as it was.
      if (lp && !n) return 0;
      return Select(hwnd, s, n, kTvcUnknown);
    }
    case kTvmGetItem: {
      auto* item = reinterpret_cast<TvItem*>(lp);
      Node* n = item ? Find(s, item->hItem) : nullptr;
      if (!n) return 0;
      FillItem(n, item);
      return 1;
    }
    case kTvmSetItem: {
      auto* item = reinterpret_cast<const TvItem*>(lp);
      Node* n = item ? Find(s, item->hItem) : nullptr;
      if (!n) return 0;
      // The selected bit is set aside and put back, so a caller's state change can't part it from
      // s->selected.
      uint32_t selected = n->state & kTvisSelected;
      StoreItem(n, *item);
      n->state = (n->state & ~kTvisSelected) | selected;
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    case kTvmHitTest: {
      auto* info = reinterpret_cast<TvHitTestInfo*>(lp);
      if (!info) return 0;
      info->hItem = HandleOf(HitTest(hwnd, s, info->pt, &info->flags));
      return reinterpret_cast<LResult>(info->hItem);
    }
    case kTvmEnsureVisible: {
      Node* n = Find(s, reinterpret_cast<Htreeitem>(lp));
      if (!n) return 0;
      EnsureVisible(hwnd, s, n);
      InvalidateRect(hwnd, nullptr, true);
      return 1;
    }
    default:
      return DefWindowProc(hwnd, m, wp, lp);
  }
}

}  // namespace

void RegisterTreeViewClass() {
  RegisterControlClass(kTreeViewClass, StatefulProc<TreeState, TreeProcBody>, kCsDblClks);
}

}  // namespace plat::controls
