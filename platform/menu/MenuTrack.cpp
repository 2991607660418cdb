// Menu bars in window frames, pop-up menu windows (class "#32768") and the menu loop that
// tracks them with the mouse and the keyboard, with the messages the owner sees:
// WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP.
#include <algorithm>
#include <memory>

#include "platform/input/Input.h"
#include "platform/menu/MenuImpl.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowInternal.h"

namespace plat {
namespace menus {

namespace {

// Blank pixels on each side of a bar label, so a label 40 pixels wide makes an item of 54.
constexpr int kBarPadding = 7;
constexpr int kPopupFrame = 3;
// The check and arrow columns are reserved in every pop-up, checked items and submenus or not, so
// the width does not depend on them.
constexpr int kCheckColumn = 16;
constexpr int kArrowColumn = 16;
constexpr int kSeparatorHeight = 9;

// Keeps one memory DC for measuring text and makes it again only when its handle no longer names a
// GDI object. The last font stays selected in it, so TextWidth selects its own before each
// measurement.
Hdc MeasuringDc() {
  static Hdc dc = nullptr;
  if (!GetObjectType(dc)) dc = CreateCompatibleDC(nullptr);
  return dc;
}

int TextWidth(const std::string& text, bool bold = false) {
  Hdc dc = MeasuringDc();
  SelectObject(dc, HandleCast<Hgdiobj>(MenuFont(bold)));
  Size size{};
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Rows follow the menu bar metric: a metric of 19 gives rows of 18 pixels.
int ItemHeight() { return GetSystemMetrics(kSmCyMenu) - 1; }

// The label may still hold its "&" markers: DrawText underlines the letter after one unless the
// caller passes kDtNoPrefix.
void DrawItemText(Hdc dc, const std::string& text, Rect r, uint32_t format, ColorRef color) {
  SetTextColor(dc, color);
  DrawText(dc, text.c_str(), -1, &r, format | kDtSingleLine | kDtVCenter);
}

// Grey text with its white shadow, as disabled items look.
void DrawDisabledText(Hdc dc, const std::string& text, Rect r, uint32_t format) {
  // The highlight copy is drawn first, one pixel right and down, so that the grey text lands on
  // top of it.
  Rect shadow = r;
  OffsetRect(&shadow, 1, 1);
  DrawItemText(dc, text, shadow, format, GetSysColor(kColor3dHighlight));
  DrawItemText(dc, text, r, format, GetSysColor(kColorGrayText));
}

// What PopupProc needs to paint one pop-up. A Level owns it and the window holds only a raw
// pointer in its user data, so it must live until the window is destroyed.
struct PopupState {
  Hmenu menu = nullptr;
  PopupLayout layout;
  int selected = -1;
};

LResult PopupProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // Null for messages that arrive while CreateWindowEx is still running, since OpenLevel stores
  // the pointer afterwards.
  auto* state = reinterpret_cast<PopupState*>(GetWindowLongPtr(hwnd, kGwlpUserData));
  switch (message) {
    case kWmPaint: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      // The owner may destroy the menu while its pop-up is showing. BeginPaint and EndPaint still
      // run then, or the update region would stay invalid and paint messages would keep coming.
      if (dc && state && IsMenu(state->menu)) {
        Rect client;
        GetClientRect(hwnd, &client);
        DrawPopup(dc, state->menu, state->layout, state->selected, client);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case kWmEraseBkgnd:
      // Claims the background as erased, because DrawPopup fills the whole client area itself and
      // a separate erase would flicker.
      return 1;
    case kWmNcHitTest:
      return kHtClient;
    case kWmMouseActivate:
      // A click on a pop-up must not take activation away from the owner window.
      return kMaNoActivate;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Looks the class up by its atom before registering it, so OpenLevel can call this for every
// pop-up.
void EnsurePopupClass() {
  WndClassEx existing;
  if (GetClassInfoEx(nullptr, MakeIntAtom(kMenuClassAtom), &existing)) return;
  WndClassEx wc;
  wc.style = kCsSaveBits | kCsDblClks;
  wc.lpfnWndProc = PopupProc;
  wc.hCursor = nullptr;
  wc.lpszClassName = "#32768";
  RegisterSystemClass(&wc, kMenuClassAtom);
}

}  // namespace

// Places items from left to right and wraps them to new lines. In a bar 100 wide, items of 40, 50
// and 30 get 0-40 and 40-90 on the first line and 0-30 on the second, since 90 + 30 exceeds 100.
// There is one rectangle per item, so an index here is also a menu position. An unknown menu gives
// no rectangles and one line.
std::vector<Rect> BarLayout(Hmenu menu, int width, int* lines) {
  std::vector<Rect> rects;
  MenuObject* m = Lookup(menu);
  int h = GetSystemMetrics(kSmCyMenu);
  int x = 0, line = 0;
  if (m) {
    int helpFrom = -1;
    for (size_t i = 0; i < m->items.size(); ++i) {
      const Item& it = m->items[i];
      std::string label;
      SplitText(it.text, &label, nullptr);
      // A separator takes no width but keeps its place in the result; an empty rectangle cannot be
      // hit by the mouse.
      int w = it.IsSeparator() ? 0 : TextWidth(label) + 2 * kBarPadding;
      bool forcedBreak = (it.type & (kMftMenuBarBreak | kMftMenuBreak)) && x > 0;
      // The x > 0 test keeps an item wider than the bar at the start of its line instead of
      // leaving an empty line before it.
      if (forcedBreak || (x + w > width && x > 0)) {
        ++line;
        x = 0;
        // A wrap forgets a right-justified item of the line above, so only the last line can be
        // shifted.
        helpFrom = -1;
      }
      if ((it.type & kMftRightJustify) && helpFrom < 0) helpFrom = static_cast<int>(i);
      rects.push_back(Rect{x, line * h, x + w, (line + 1) * h});
      x += w;
    }
    // A help item and those after it sit at the right end of their line.
    if (helpFrom >= 0) {
      // With a width of 300 and the last item ending at 180, the help item and its followers move
      // right by 120. A line that already overflows is left where it is.
      int shift = width - rects.back().right;
      if (shift > 0) {
        for (size_t i = static_cast<size_t>(helpFrom); i < rects.size(); ++i)
          OffsetRect(&rects[i], shift, 0);
      }
    }
  }
  if (lines) *lines = line + 1;
  return rects;
}

// Measures the widest label and accelerator first, then stacks the rows. With a label of 80 and an
// accelerator of 40, textLeft is 3 + 16 + 2 = 21, the width is 21 + 80 + 16 + 40 + 16 + 3 = 176
// and acceleratorRight is 157.
PopupLayout LayoutPopup(Hmenu menu) {
  PopupLayout layout;
  MenuObject* m = Lookup(menu);
  if (!m) return layout;
  int labels = 0, accelerators = 0;
  bool anySub = false;
  for (const Item& it : m->items) {
    if (it.IsSeparator()) continue;
    std::string label, accelerator;
    SplitText(it.text, &label, &accelerator);
    // The default item is drawn in bold, so it is measured in bold too.
    labels = std::max(labels, TextWidth(label, (it.state & kMfDefault) != 0));
    if (!accelerator.empty()) accelerators = std::max(accelerators, TextWidth(accelerator));
    anySub |= it.sub != nullptr;
  }
  (void)anySub;
  layout.textLeft = kPopupFrame + kCheckColumn + 2;
  int width = layout.textLeft + labels + (accelerators ? 16 + accelerators : 0) + kArrowColumn +
              kPopupFrame;
  // The minimum is applied before acceleratorRight and the rows are derived from the width, so
  // they stretch with it.
  layout.width = std::max(width, 60);
  layout.acceleratorRight = layout.width - kPopupFrame - kArrowColumn;
  int y = kPopupFrame;
  // Separators get a row as well, which keeps layout.items parallel to the menu's items for
  // DrawPopup and hit testing.
  for (const Item& it : m->items) {
    int h = it.IsSeparator() ? kSeparatorHeight : ItemHeight();
    layout.items.push_back(Rect{kPopupFrame, y, layout.width - kPopupFrame, y + h});
    y += h;
  }
  layout.height = y + kPopupFrame;
  return layout;
}

void DrawPopup(Hdc dc, Hmenu menu, const PopupLayout& layout, int selected, const Rect& client) {
  MenuObject* m = Lookup(menu);
  FillRect(dc, &client, GetSysColorBrush(kColorMenu));
  Rect frame = client;
  DrawEdge(dc, &frame, kEdgeRaised, kBfRect);
  if (!m) return;
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(MenuFont()));
  SetBkMode(dc, kTransparent);
  // Both counts limit the loop, because the menu can gain or lose items after its layout was
  // taken.
  for (size_t i = 0; i < m->items.size() && i < layout.items.size(); ++i) {
    const Item& it = m->items[i];
    Rect r = layout.items[i];
    if (it.IsSeparator()) {
      // Two one-pixel lines make the groove: in a row from 30 to 39, mid is 34, the dark line
      // fills 33 and the light one 34.
      int mid = (r.top + r.bottom) / 2;
      Rect dark{r.left + 1, mid - 1, r.right - 1, mid};
      Rect light{r.left + 1, mid, r.right - 1, mid + 1};
      FillRect(dc, &dark, GetSysColorBrush(kColor3dShadow));
      FillRect(dc, &light, GetSysColorBrush(kColor3dHighlight));
      continue;
    }
    bool hot = static_cast<int>(i) == selected;
    if (hot) FillRect(dc, &r, GetSysColorBrush(kColorHighlight));
    ColorRef ink = GetSysColor(hot ? kColorHighlightText : kColorMenuText);
    // Grey wins over the highlight colour, so a selected disabled item shows grey text on the
    // highlight, without the shadow.
    if (it.IsDisabled()) ink = GetSysColor(kColorGrayText);
    if (it.state & kMfChecked) {
      int cx = r.left + kCheckColumn / 2, cy = (r.top + r.bottom) / 2;
      // The mark is drawn in the text's own colour. The old pen and brush go back into the DC
      // before these are deleted, since a GDI object must not be deleted while it is selected.
      Hbrush brush = CreateSolidBrush(ink);
      Hpen pen = CreatePen(kPsSolid, 1, ink);
      Hgdiobj oldBrush = SelectObject(dc, HandleCast<Hgdiobj>(brush));
      Hgdiobj oldPen = SelectObject(dc, HandleCast<Hgdiobj>(pen));
      if (it.type & kMftRadioCheck) {
        Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
      } else {
        // A tick: down and to the right, then up.
        for (int k = 0; k < 2; ++k) {
          // The same stroke is drawn twice, one pixel lower the second time, to make the tick
          // thicker.
          MoveToEx(dc, cx - 3, cy - 1 + k, nullptr);
          LineTo(dc, cx - 1, cy + 1 + k);
          LineTo(dc, cx + 4, cy - 4 + k);
        }
      }
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(HandleCast<Hgdiobj>(pen));
      DeleteObject(HandleCast<Hgdiobj>(brush));
    }
    std::string label, accelerator;
    // Splits the raw text here rather than through SplitText, which would drop the "&" that
    // DrawText needs to underline the mnemonic.
    size_t tab = it.text.find('\t');
    std::string head = tab == std::string::npos ? it.text : it.text.substr(0, tab);
    if (tab != std::string::npos) accelerator = it.text.substr(tab + 1);
    Rect labelRect{layout.textLeft, r.top, r.right - kArrowColumn, r.bottom};
    // Spans the label area too, but the text is aligned to its right edge, so accelerators end in
    // one column.
    Rect accelRect{labelRect.left, r.top, layout.acceleratorRight, r.bottom};
    if (it.state & kMfDefault) SelectObject(dc, HandleCast<Hgdiobj>(MenuFont(true)));
    if (it.IsDisabled() && !hot) {
      DrawDisabledText(dc, head, labelRect, kDtLeft);
      if (!accelerator.empty())
        DrawDisabledText(dc, accelerator, accelRect, kDtRight | kDtNoPrefix);
    } else {
      DrawItemText(dc, head, labelRect, kDtLeft, ink);
      if (!accelerator.empty())
        DrawItemText(dc, accelerator, accelRect, kDtRight | kDtNoPrefix, ink);
    }
    // Back to the normal font, or the items after the default one would be bold as well.
    if (it.state & kMfDefault) SelectObject(dc, HandleCast<Hgdiobj>(MenuFont()));
    if (it.sub) {
      // Four vertical strokes of 7, 5, 3 and 1 pixels form a filled triangle pointing right;
      // LineTo leaves out its end point.
      int ax = r.right - 10, ay = (r.top + r.bottom) / 2;
      Hpen pen = CreatePen(kPsSolid, 1, ink);
      Hgdiobj oldPen = SelectObject(dc, HandleCast<Hgdiobj>(pen));
      for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, ax + k, ay - 3 + k, nullptr);
        LineTo(dc, ax + k, ay + 4 - k);
      }
      SelectObject(dc, oldPen);
      DeleteObject(HandleCast<Hgdiobj>(pen));
    }
  }
  SelectObject(dc, oldFont);
}

// ---- Tracking ----

namespace {

// One open pop-up. The state sits behind a unique_ptr so that its address, which the window keeps,
// does not change when levels_ grows and moves its elements.
struct Level {
  Hmenu menu = nullptr;
  Hwnd window = nullptr;
  std::unique_ptr<PopupState> state;
  Rect screen;  // the pop-up window on the screen
};

// The state of one run of the menu loop. Run feeds messages to OnMouse and OnKey, which open,
// close and select in the stack levels_, outermost pop-up first, until Choose or Cancel sets
// done_. Sending messages to the owner can run its code, so menus and windows are looked up again
// after such calls.
class Tracker {
 public:
  explicit Tracker(const TrackRequest& r) : req_(r) {}

  uint32_t Run();
  // Only sets flags, so it can be called from inside a message handler; Run destroys the windows
  // once its loop ends. Cancelling also overrides an item already chosen.
  void Cancel() {
    cancelled_ = true;
    done_ = true;
  }

 private:
  bool BarMode() const { return req_.bar != nullptr; }
  void Notify(Hmenu menu, int index, bool mouse);
  void SelectBar(int index, bool mouse);
  void OpenBarItem(int index, bool mouse, bool selectFirst);
  bool OpenLevel(Hmenu menu, int position, const Rect& anchor, bool sub, bool selectFirst);
  void CloseFrom(size_t level);
  void Select(size_t level, int index, bool mouse);
  int LevelAt(Point p) const;
  int ItemAt(size_t level, Point p) const;
  int BarItemAt(Point p) const;
  void OnMouse(const Msg& msg);
  void OnKey(uint32_t vk);
  void Choose(size_t level, int index);
  int Step(size_t level, int from, int direction) const;

  TrackRequest req_;
  std::vector<Level> levels_;
  // Filled once at the start of Run and used both for hit tests and as anchors for the pop-ups of
  // the bar.
  std::vector<Rect> barItems_;  // screen
  int barSel_ = -1;
  bool done_ = false;
  bool cancelled_ = false;
  // Zero also means that nothing was chosen, so an item with id 0 cannot be told apart from a
  // cancelled menu.
  uint32_t chosen_ = 0;
  // Set when a press opens a bar item and cleared by a release over the bar, so that only a later
  // press on that item counts as closing it.
  bool pressOpened_ = false;
  // Lets a drag along the bar open items even when the current one has no pop-up showing.
  bool buttonDown_ = false;
};

// Points to a tracker on the stack of Track, and is null whenever no menu is running.
Tracker* gTracker = nullptr;

void Tracker::Notify(Hmenu menu, int index, bool mouse) {
  MenuObject* m = Lookup(menu);
  // The index may be stale if the owner changed the menu, so it is checked against the current
  // items.
  if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  uint32_t flags = (it.state & 0xFFFF) | kMfHilite | (it.sub ? kMfPopup : 0) |
                   (mouse ? kMfMouseSelect : 0) | (req_.system ? kMfSysMenu : 0) |
                   (it.IsSeparator() ? kMfSeparator : 0);
  // WM_MENUSELECT identifies an item with a submenu by its position and any other item by its
  // command id.
  uint32_t id = it.sub ? static_cast<uint32_t>(index) : it.id;
  win::Send(req_.owner, kWmMenuSelect, MakeWParam(id, flags), reinterpret_cast<LParam>(menu));
}

void Tracker::SelectBar(int index, bool mouse) {
  // Without this test, each mouse move over the same bar item would repaint the frame and notify
  // the owner again.
  if (barSel_ == index) return;
  barSel_ = index;
  if (IsWindow(req_.owner)) {
    win::SetMenuBarHot(req_.owner, index);
    // A wParam of 1 asks for the whole frame to be repainted, which shows the new hot item.
    win::Send(req_.owner, kWmNcPaint, 1, 0);
  }
  if (index >= 0) Notify(req_.bar, index, mouse);
}

// Lets the owner prepare the menu, lays it out, places it on the screen and pushes it as the
// deepest level. Returns false, with no level added, if the menu or the owner is gone or the
// window cannot be created.
bool Tracker::OpenLevel(Hmenu menu, int position, const Rect& anchor, bool sub, bool selectFirst) {
  if (!Lookup(menu)) return false;
  // Must come before LayoutPopup, since owners add, remove or grey items in answer to this
  // message.
  win::Send(req_.owner, kWmInitMenuPopup, reinterpret_cast<WParam>(menu),
            MakeLParam(static_cast<uint32_t>(position), req_.system ? 1 : 0));
  if (!Lookup(menu) || !IsWindow(req_.owner)) return false;
  EnsurePopupClass();
  auto state = std::make_unique<PopupState>();
  state->menu = menu;
  state->layout = LayoutPopup(menu);
  int w = state->layout.width, h = state->layout.height;
  Size desktop = GetDesktopSize();
  int x, y;
  if (sub) {
    // A submenu overlaps its parent by 3 pixels and is raised by the frame, so its first row lines
    // up with the parent item. On a desktop 800 wide, a submenu of 150 beside a parent at 600-700
    // would start at 697 and end at 847, so it flips to 600 - 150 + 3 = 453.
    x = anchor.right - 3;
    y = anchor.top - kPopupFrame;
    if (x + w > desktop.cx)
      x = (levels_.empty() ? anchor.left : levels_.back().screen.left) - w + 3;
  } else if (BarMode()) {
    x = anchor.left;
    y = anchor.bottom;
    // Opens above the bar only if the whole pop-up fits there; otherwise the clamp below moves it
    // up.
    if (y + h > desktop.cy && anchor.top - h >= 0) y = anchor.top - h;
  } else {
    // Without alignment flags the point is the top left corner of the pop-up.
    x = req_.at.x;
    y = req_.at.y;
    if (req_.flags & kTpmCenterAlign)
      x -= w / 2;
    else if (req_.flags & kTpmRightAlign)
      x -= w;
    if (req_.flags & kTpmVCenterAlign)
      y -= h / 2;
    else if (req_.flags & kTpmBottomAlign)
      y -= h;
    if (y + h > desktop.cy && y - h >= 0) y -= h;
  }
  // The outer max wins, so a pop-up larger than the desktop starts at 0 and runs off the right or
  // bottom edge.
  x = std::max(0, std::min(x, desktop.cx - w));
  y = std::max(0, std::min(y, desktop.cy - h));
  Hwnd popup = CreateWindowEx(kWsExTopmost | kWsExToolWindow, MakeIntAtom(kMenuClassAtom), "",
                              kWsPopup, x, y, w, h, req_.owner, nullptr, nullptr, nullptr);
  if (!popup) return false;
  // Stored before the window is shown, so that its first paint finds the state. Moving the
  // unique_ptr into the level leaves this address valid.
  SetWindowLongPtr(popup, kGwlpUserData, reinterpret_cast<intptr_t>(state.get()));
  Level level;
  level.menu = menu;
  level.window = popup;
  level.screen = Rect{x, y, x + w, y + h};
  level.state = std::move(state);
  levels_.push_back(std::move(level));
  // Shows the window without activating it, so the owner keeps its active look.
  ShowWindow(popup, kSwShowNa);
  // Needs the level already pushed, since Select and Step reach it through levels_. Starting from
  // -1, a step of 1 tries item 0 first and passes over separators.
  if (selectFirst) Select(levels_.size() - 1, Step(levels_.size() - 1, -1, 1), false);
  UpdateWindow(popup);
  return true;
}

// Closes the deepest pop-up first until only the given number of levels is left: 0 closes them
// all, depth - 1 just the last.
void Tracker::CloseFrom(size_t level) {
  while (levels_.size() > level) {
    Level closing = std::move(levels_.back());
    levels_.pop_back();
    // The pop-up's state outlives its window, which may still see messages while it goes.
    DestroyWindow(closing.window);
  }
}

void Tracker::Select(size_t level, int index, bool mouse) {
  if (level >= levels_.size()) return;
  Level& l = levels_[level];
  // Repeated moves over one item stop here, so the owner gets one notification for each change of
  // selection. An index of -1 clears the highlight and notifies nobody.
  if (l.state->selected == index) return;
  l.state->selected = index;
  InvalidateRect(l.window, nullptr, false);
  UpdateWindow(l.window);
  if (index >= 0) Notify(l.menu, index, mouse);
}

int Tracker::LevelAt(Point p) const {
  // Searches from the deepest level, because a submenu lies over the edge of its parent.
  for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i) {
    if (PtInRect(&levels_[static_cast<size_t>(i)].screen, p)) return i;
  }
  return -1;
}

int Tracker::ItemAt(size_t level, Point p) const {
  const Level& l = levels_[level];
  // Layout rectangles are relative to the pop-up. For a window at (200, 100) the point (210, 125)
  // becomes (10, 25), which with 18-pixel rows starting at 3 lies in the second row, 21 to 39. The
  // frame belongs to no item and gives -1.
  Point local{p.x - l.screen.left, p.y - l.screen.top};
  for (size_t i = 0; i < l.state->layout.items.size(); ++i) {
    if (PtInRect(&l.state->layout.items[i], local)) return static_cast<int>(i);
  }
  return -1;
}

int Tracker::BarItemAt(Point p) const {
  for (size_t i = 0; i < barItems_.size(); ++i) {
    if (PtInRect(&barItems_[i], p)) return static_cast<int>(i);
  }
  return -1;
}

// Finds the next item in a direction, wrapping at the ends. Separators are skipped but disabled
// items are not, and a menu of separators alone gives -1.
int Tracker::Step(size_t level, int from, int direction) const {
  MenuObject* m = Lookup(levels_[level].menu);
  if (!m || m->items.empty()) return -1;
  int n = static_cast<int>(m->items.size());
  int i = from;
  for (int k = 0; k < n; ++k) {
    // The second modulo keeps the index from going negative: from item 0 of 5, a step of -1 gives
    // (-1 + 5) % 5 = 4.
    i = ((i + direction) % n + n) % n;
    if (!m->items[static_cast<size_t>(i)].IsSeparator()) return i;
  }
  return -1;
}

// Closes the open pop-ups, moves the bar highlight and opens the item's own pop-up. An item that
// is disabled or has no submenu is only highlighted.
void Tracker::OpenBarItem(int index, bool mouse, bool selectFirst) {
  CloseFrom(0);
  SelectBar(index, mouse);
  // Looked up after SelectBar, whose messages let the owner change or destroy the bar.
  MenuObject* bar = Lookup(req_.bar);
  if (!bar || index < 0 || static_cast<size_t>(index) >= bar->items.size()) return;
  const Item& it = bar->items[static_cast<size_t>(index)];
  if (it.sub && !it.IsDisabled())
    OpenLevel(it.sub, index, barItems_[static_cast<size_t>(index)], false, selectFirst);
}

void Tracker::Choose(size_t level, int index) {
  MenuObject* m = Lookup(levels_[level].menu);
  if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
  const Item& it = m->items[static_cast<size_t>(index)];
  if (it.IsSeparator()) return;
  if (it.sub) {
    // Opens the submenu only from the deepest level, so one that is already open is not opened
    // twice.
    if (level + 1 >= levels_.size() && !it.IsDisabled()) {
      // The item's rectangle is moved to screen coordinates and stretched to the window's right
      // edge, so that the submenu overlaps the window border rather than the row.
      Rect anchor = levels_[level].state->layout.items[static_cast<size_t>(index)];
      OffsetRect(&anchor, levels_[level].screen.left, levels_[level].screen.top);
      anchor.right = levels_[level].screen.right;
      OpenLevel(it.sub, index, anchor, true, true);
    }
    return;
  }
  // A disabled item leaves the menu open.
  if (it.IsDisabled()) return;
  chosen_ = it.id;
  done_ = true;
}

void Tracker::OnMouse(const Msg& msg) {
  // Client and non-client messages use different coordinates in lParam; the message's pt is in
  // screen coordinates for both.
  Point p = msg.pt;
  bool down = msg.message == kWmLButtonDown || msg.message == kWmRButtonDown ||
              msg.message == kWmLButtonDblClk || msg.message == kWmNcLButtonDown ||
              msg.message == kWmNcRButtonDown;
  bool up = msg.message == kWmLButtonUp || msg.message == kWmRButtonUp ||
            msg.message == kWmNcLButtonUp || msg.message == kWmNcRButtonUp;
  if (down) buttonDown_ = true;
  int level = LevelAt(p);
  if (level >= 0) {
    size_t l = static_cast<size_t>(level);
    int item = ItemAt(l, p);
    // Only a change of item closes the deeper levels, so resting on an item keeps its submenu
    // open.
    if (item != levels_[l].state->selected) {
      CloseFrom(l + 1);
      Select(l, item, true);
      MenuObject* m = Lookup(levels_[l].menu);
      // A submenu opens as soon as the pointer reaches its item, without a click or a delay.
      if (m && item >= 0 && m->items[static_cast<size_t>(item)].sub) Choose(l, item);
    }
    // Commands are picked on release, which lets the user press on the bar, drag down and let go
    // over an item.
    if (up && item >= 0) {
      MenuObject* m = Lookup(levels_[l].menu);
      if (m && !m->items[static_cast<size_t>(item)].sub) Choose(l, item);
    }
    if (up) buttonDown_ = false;
    return;
  }
  int bar = BarMode() ? BarItemAt(p) : -1;
  if (bar >= 0) {
    if (down) {
      if (bar == barSel_ && !levels_.empty() && !pressOpened_) {
        Cancel();  // a second click on the open item closes the menu
        return;
      }
      OpenBarItem(bar, true, false);
      pressOpened_ = true;
    } else if (bar != barSel_ && (!levels_.empty() || buttonDown_)) {
      // While a pop-up is open or a button is held, moving along the bar switches menus; plain
      // hovering changes nothing.
      OpenBarItem(bar, true, false);
    }
    if (up) {
      buttonDown_ = false;
      pressOpened_ = false;
    }
    return;
  }
  // Outside every menu: a press ends the menu; moving there clears a pop-up's selection.
  if (down) {
    Cancel();
    return;
  }
  if (!levels_.empty() && msg.message == kWmMouseMove) {
    Level& deepest = levels_.back();
    MenuObject* m = Lookup(deepest.menu);
    int sel = deepest.state->selected;
    // An item with a submenu keeps its highlight when the pointer leaves the menus.
    if (m && sel >= 0 && !m->items[static_cast<size_t>(sel)].sub)
      Select(levels_.size() - 1, -1, true);
  }
  if (up) buttonDown_ = false;
}

// Keys act on the deepest pop-up. A depth of 0 means that only a bar item is highlighted.
void Tracker::OnKey(uint32_t vk) {
  size_t depth = levels_.size();
  switch (vk) {
    case kVkEscape:
      // Escape goes back one level. From a bar's pop-up it leaves the bar item highlighted, and a
      // second Escape ends the menu; a lone pop-up ends at once.
      if (depth > 1 || (depth == 1 && BarMode())) {
        CloseFrom(depth - 1);
      } else {
        Cancel();
      }
      return;
    case kVkMenu:
    case kVkF10:
      Cancel();
      return;
    case kVkUp:
    case kVkDown:
      if (depth == 0) {
        if (BarMode() && barSel_ >= 0) OpenBarItem(barSel_, false, true);
        return;
      }
      Select(depth - 1, Step(depth - 1, levels_.back().state->selected, vk == kVkDown ? 1 : -1),
             false);
      return;
    case kVkRight:
    case kVkLeft: {
      bool right = vk == kVkRight;
      if (depth > 0) {
        Level& deepest = levels_.back();
        MenuObject* m = Lookup(deepest.menu);
        int sel = deepest.state->selected;
        // Right enters a submenu if the selected item has one; otherwise it goes on to the next
        // bar item below.
        if (right && m && sel >= 0 && m->items[static_cast<size_t>(sel)].sub) {
          Choose(depth - 1, sel);
          return;
        }
        // Left only leaves a submenu here; in the first pop-up of a bar it falls through to the
        // previous bar item.
        if (!right && depth > 1) {
          CloseFrom(depth - 1);
          return;
        }
      }
      if (BarMode()) {
        MenuObject* bar = Lookup(req_.bar);
        int n = bar ? static_cast<int>(bar->items.size()) : 0;
        if (n == 0) return;
        // Adding n before the modulo lets Left wrap: from item 0 of 4, (0 - 1 + 4) % 4 = 3.
        int next = ((barSel_ < 0 ? 0 : barSel_) + (right ? 1 : -1) + n) % n;
        OpenBarItem(next, false, depth > 0);
      }
      return;
    }
    case kVkReturn:
      if (depth > 0) {
        Choose(depth - 1, levels_.back().state->selected);
      } else if (BarMode() && barSel_ >= 0) {
        OpenBarItem(barSel_, false, true);
      }
      return;
    default:
      break;
  }
  // A mnemonic letter or digit picks the item that underlines it.
  char key = static_cast<char>(vk);
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return;
  Hmenu menu = depth > 0 ? levels_.back().menu : req_.bar;
  MenuObject* m = Lookup(menu);
  if (!m) return;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (Mnemonic(m->items[i].text) != key) continue;
    if (depth > 0) {
      Select(depth - 1, static_cast<int>(i), false);
      Choose(depth - 1, static_cast<int>(i));
    } else {
      OpenBarItem(static_cast<int>(i), false, true);
    }
    return;
  }
  MessageBeep(0);
}

// Tells the owner, takes the capture, opens the first item, pumps messages and then undoes all of
// it. Returns the chosen command id, or 0 if the menu was cancelled.
uint32_t Tracker::Run() {
  Hwnd owner = req_.owner;
  win::Send(owner, kWmEnterMenuLoop, BarMode() ? 0 : 1, 0);
  win::Send(owner, kWmInitMenu, reinterpret_cast<WParam>(BarMode() ? req_.bar : req_.popup), 0);
  // Either message may have destroyed the owner. Nothing has been captured or opened yet, so there
  // is nothing to undo.
  if (!IsWindow(owner)) return 0;
  // The capture brings mouse input to the owner wherever the pointer is, and losing it ends the
  // loop below.
  SetCapture(owner);
  win::EnterModalLoop();
  if (BarMode()) {
    Rect barWindow = win::MenuBarRectInWindow(owner);
    Rect screen;
    GetWindowRect(owner, &screen);
    int lines = 1;
    barItems_ = BarLayout(req_.bar, barWindow.Width(), &lines);
    // Turns bar-relative rectangles into screen ones through the bar's place in the window and the
    // window's place on the screen.
    for (Rect& r : barItems_)
      OffsetRect(&r, screen.left + barWindow.left, screen.top + barWindow.top);
    int start = req_.barStart;
    if (req_.keyboard) {
      MenuObject* bar = Lookup(req_.bar);
      start = bar && !bar->items.empty() ? 0 : -1;
      if (req_.mnemonic && bar) {
        char key = req_.mnemonic >= 'a' && req_.mnemonic <= 'z'
                       ? static_cast<char>(req_.mnemonic - 'a' + 'A')
                       : static_cast<char>(req_.mnemonic);
        int found = -1;
        for (size_t i = 0; i < bar->items.size(); ++i) {
          if (Mnemonic(bar->items[i].text) == key) found = static_cast<int>(i);
        }
        if (found < 0) {
          MessageBeep(0);
          start = -1;
          done_ = true;
        } else {
          OpenBarItem(found, false, true);
          // Any negative value will do: it keeps the code below from moving the highlight to
          // another item.
          start = -2;
        }
      }
      // Entering by keyboard without a mnemonic highlights the first item but opens nothing.
      if (start >= 0) SelectBar(start, false);
    } else if (start >= 0) {
      // The press that started tracking came before this loop, so the button's present state has
      // to be asked for.
      buttonDown_ = (GetAsyncKeyState(kVkLButton) & 0x8000) != 0;
      OpenBarItem(start, true, false);
      pressOpened_ = true;
    } else {
      done_ = true;
    }
  } else {
    buttonDown_ =
        (GetAsyncKeyState(kVkLButton) & 0x8000) || (GetAsyncKeyState(kVkRButton) & 0x8000);
    if (!OpenLevel(req_.popup, 0, Rect{req_.at.x, req_.at.y, req_.at.x, req_.at.y}, false, false))
      done_ = true;
  }
  while (!done_) {
    // Tested on every pass, since a dispatched message can destroy the owner or give the capture
    // to another window.
    if (!IsWindow(owner) || GetCapture() != owner) {
      Cancel();
      break;
    }
    Msg msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (!win::WaitForWork(ModalLoop::Menu, owner)) Cancel();
      continue;
    }
    if (msg.message == kWmQuit) {
      // The quit message has been taken from the queue, so it is posted again for the outer
      // message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      Cancel();
      break;
    }
    bool mouse = (msg.message >= kWmMouseFirst && msg.message <= kWmMouseLast) ||
                 (msg.message >= kWmNcMouseMove && msg.message <= kWmNcMButtonDblClk);
    // Mouse messages are handled here and not dispatched, so windows under the pointer do not
    // react while a menu is open.
    if (mouse) {
      OnMouse(msg);
      continue;
    }
    if (msg.message == kWmKeyDown || msg.message == kWmSysKeyDown) {
      OnKey(static_cast<uint32_t>(msg.wParam));
      continue;
    }
    // Drops key releases and characters, which would otherwise reach a window as typed input.
    if (msg.message >= kWmKeyFirst && msg.message <= kWmKeyLast) continue;
    DispatchMessage(&msg);
  }
  win::LeaveModalLoop();
  CloseFrom(0);
  if (BarMode() && IsWindow(owner)) {
    barSel_ = -1;
    win::SetMenuBarHot(owner, -1);
    win::Send(owner, kWmNcPaint, 1, 0);
  }
  // Releases the capture only if the owner still has it, so another window's capture is left
  // alone.
  if (GetCapture() == owner) ReleaseCapture();
  if (IsWindow(owner)) {
    // Flags of 0xFFFF with a null menu are how WM_MENUSELECT says that the menu has closed.
    win::Send(owner, kWmMenuSelect, MakeWParam(0, 0xFFFF), 0);
    win::Send(owner, kWmExitMenuLoop, BarMode() ? 0 : 1, 0);
  }
  return cancelled_ ? 0 : chosen_;
}

}  // namespace

// Runs one tracker to its end. A nested call, for instance from a handler of the owner, returns 0
// at once. The global pointer is cleared before the tracker goes out of scope.
uint32_t Track(const TrackRequest& request) {
  if (gTracker) return 0;  // one menu at a time
  Tracker tracker(request);
  gTracker = &tracker;
  uint32_t result = tracker.Run();
  gTracker = nullptr;
  return result;
}

// Returns before the menu has gone: the running loop sees the flag after its current message and
// cleans up then.
bool EndTracking() {
  if (!gTracker) return false;
  gTracker->Cancel();
  return true;
}

}  // namespace menus

namespace win::menubar {

void RegisterPopupClass() { menus::EnsurePopupClass(); }

// Uses the same layout as Draw and ItemAt, so the three agree on wrapping; two lines at a metric
// of 19 give 38.
int Height(Hmenu menu, int width) {
  int lines = 1;
  menus::BarLayout(menu, width, &lines);
  return lines * GetSystemMetrics(kSmCyMenu);
}

void Draw(Hdc dc, Hwnd hwnd, Hmenu menu, const Rect& bar, int hot) {
  (void)hwnd;
  FillRect(dc, &bar, GetSysColorBrush(kColorMenu));
  menus::MenuObject* m = menus::Lookup(menu);
  if (!m) return;
  int lines = 1;
  std::vector<Rect> items = menus::BarLayout(menu, bar.Width(), &lines);
  Hgdiobj oldFont = SelectObject(dc, HandleCast<Hgdiobj>(menus::MenuFont()));
  SetBkMode(dc, kTransparent);
  for (size_t i = 0; i < m->items.size() && i < items.size(); ++i) {
    const menus::Item& it = m->items[i];
    if (it.IsSeparator()) continue;
    Rect r = items[i];
    OffsetRect(&r, bar.left, bar.top);
    bool pressed = static_cast<int>(i) == hot;
    if (pressed) {
      Rect edge = r;
      DrawEdge(dc, &edge, kBdrSunkenOuter, kBfRect);
      // The text moves one pixel with the sunken edge, so the item looks pressed.
      OffsetRect(&r, 1, 1);
    }
    // Without a tab, find returns npos and substr takes the whole text. The "&" stays for DrawText
    // to underline.
    std::string head = it.text.substr(0, it.text.find('\t'));
    if (it.IsDisabled()) {
      Rect shadow = r;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, GetSysColor(kColor3dHighlight));
      DrawText(dc, head.c_str(), -1, &shadow, kDtCenter | kDtVCenter | kDtSingleLine);
      SetTextColor(dc, GetSysColor(kColorGrayText));
    } else {
      SetTextColor(dc, GetSysColor(kColorMenuText));
    }
    DrawText(dc, head.c_str(), -1, &r, kDtCenter | kDtVCenter | kDtSingleLine);
  }
  SelectObject(dc, oldFont);
}

// Takes a point relative to the window, not the screen, and returns -1 outside the items.
int ItemAt(Hmenu menu, const Rect& bar, Point windowPoint) {
  int lines = 1;
  std::vector<Rect> items = menus::BarLayout(menu, bar.Width(), &lines);
  Point p{windowPoint.x - bar.left, windowPoint.y - bar.top};
  for (size_t i = 0; i < items.size(); ++i) {
    if (PtInRect(&items[i], p)) return static_cast<int>(i);
  }
  return -1;
}

void Track(Hwnd hwnd, Point screen, bool keyboard, uint8_t mnemonic) {
  Hmenu menu = MenuBarOf(hwnd);
  if (!menu || !IsMenu(menu)) return;
  Rect bar = MenuBarRectInWindow(hwnd);
  Rect wr;
  GetWindowRect(hwnd, &wr);
  menus::TrackRequest request;
  request.owner = hwnd;
  request.bar = menu;
  request.keyboard = keyboard;
  request.mnemonic = mnemonic;
  // The screen point is made window-relative for ItemAt. A miss gives -1, which ends mouse
  // tracking before its loop starts.
  request.barStart =
      keyboard ? -1 : ItemAt(menu, bar, Point{screen.x - wr.left, screen.y - wr.top});
  uint32_t chosen = menus::Track(request);
  // Posted rather than sent, so the command is handled after the menu has been taken down. The
  // owner may have been destroyed meanwhile.
  if (chosen && IsWindow(hwnd)) PostMessage(hwnd, kWmCommand, MakeWParam(chosen, 0), 0);
}

}  // namespace win::menubar

}  // namespace plat
