// Where windows are: z order, rectangles and coordinate mapping, SetWindowPos with its
// messages, showing, minimising and maximising, hit testing and visible areas.
#include <algorithm>

#include "platform/backend/Host.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

// Added to the flags of WM_WINDOWPOSCHANGED to tell the receiver that the client area kept its
// size; the next one says the same of its position.
constexpr uint32_t kSwpNoClientSize = 0x0800;
constexpr uint32_t kSwpNoClientMove = 0x1000;

// The list that holds the window's place in z order, front meaning topmost. Null when the parent
// no longer exists, which callers must check.
std::vector<Hwnd>* ListOf(Window* w) {
  if (!w->parent) return &S().topLevels;
  Window* p = Get(w->parent);
  return p ? &p->children : nullptr;
}

bool IsTopmost(Hwnd h) {
  Window* w = Get(h);
  return w && (w->exStyle & kWsExTopmost);
}

// Owned windows stay above their owners.
void KeepOwnedAbove() {
  std::vector<Hwnd>& list = S().topLevels;
  // Each pass moves at most one window and starts over, because the move shifts the indices. The
  // limit of 64 passes ends the loop even if owners form a cycle.
  for (int pass = 0; pass < 64; ++pass) {
    bool moved = false;
    for (size_t i = 0; i < list.size(); ++i) {
      Window* w = Get(list[i]);
      if (!w || !w->owner) continue;
      auto owner = std::find(list.begin(), list.end(), w->owner);
      if (owner == list.end()) continue;
      size_t ownerIndex = static_cast<size_t>(owner - list.begin());
      // A lower index is higher on screen, so this owner covers its owned window. With [A, B] and
      // B owned by A, B is taken out and put in at index 0, giving [B, A]. Erasing the later entry
      // leaves ownerIndex valid.
      if (ownerIndex < i) {
        Hwnd h = list[i];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(ownerIndex), h);
        moved = true;
        break;
      }
    }
    if (!moved) return;
  }
}

}  // namespace

// Places a window in its list, whether it is new there or only being restacked. Removing any
// existing entry first keeps each handle in the list once and makes the positions below count only
// the other windows.
void LinkWindow(Window* w, Hwnd insertAfter) {
  std::vector<Hwnd>* list = ListOf(w);
  if (!list) return;
  auto existing = std::find(list->begin(), list->end(), w->handle);
  if (existing != list->end()) list->erase(existing);
  bool top = !w->parent;
  // Only top-level windows have a topmost band; for children the whole list is one band.
  if (top) {
    if (insertAfter == kHwndTopmost) w->exStyle |= kWsExTopmost;
    if (insertAfter == kHwndNoTopmost) w->exStyle &= ~kWsExTopmost;
  }
  // The first position this window may take: top-level windows that are not topmost stay
  // below every topmost one.
  size_t bandStart = 0;
  // With [T1, T2, N1] and both T windows topmost, an ordinary window may go in no earlier than
  // index 2.
  if (top && !(w->exStyle & kWsExTopmost)) {
    while (bandStart < list->size() && IsTopmost((*list)[bandStart])) ++bandStart;
  }
  size_t bandEnd = list->size();
  // A topmost window may go no further back than the end of the topmost run, index 2 in the same
  // list.
  if (top && (w->exStyle & kWsExTopmost)) {
    bandEnd = 0;
    while (bandEnd < list->size() && IsTopmost((*list)[bandEnd])) ++bandEnd;
  }
  size_t at;
  if (insertAfter == kHwndTop || insertAfter == kHwndTopmost || insertAfter == kHwndNoTopmost) {
    at = bandStart;
  } else if (insertAfter == kHwndBottom) {
    at = bandEnd;
  } else {
    auto after = std::find(list->begin(), list->end(), insertAfter);
    // Goes directly behind insertAfter. A handle that is not in the list counts as a request for
    // the top of the band.
    at = after == list->end() ? bandStart : static_cast<size_t>(after - list->begin()) + 1;
    // The band wins over the request: an ordinary window asked to go behind T1 in [T1, T2, N1]
    // would get index 1 and is pushed to 2.
    at = std::clamp(at, bandStart, bandEnd);
  }
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), w->handle);
  // The insertion may have put an owner above a window it owns, so the order is repaired
  // afterwards.
  if (top) KeepOwnedAbove();
}

void UnlinkWindow(Window* w) {
  std::vector<Hwnd>* list = ListOf(w);
  if (!list) return;
  auto it = std::find(list->begin(), list->end(), w->handle);
  // A window that is not linked is left alone, so unlinking twice does no harm.
  if (it != list->end()) list->erase(it);
}

// A child's rectangles are relative to its parent's client area, so the corners add up along the
// parent chain. A child client at (10, 20) in a top-level client at (104, 123) lies at (114, 143)
// on the desktop.
Point ClientOriginOnScreen(const Window* w) {
  Point p{w->client.left, w->client.top};
  const Window* parent = ParentOf(w);
  while (parent) {
    p.x += parent->client.left;
    p.y += parent->client.top;
    parent = ParentOf(parent);
  }
  return p;
}

Rect ScreenWindowRect(const Window* w) {
  Rect r = w->window;
  // A top-level window's rectangle is already in desktop coordinates; only a child's needs
  // shifting.
  if (const Window* parent = ParentOf(w)) {
    Point o = ClientOriginOnScreen(parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

Rect ScreenClientRect(const Window* w) {
  Point o = ClientOriginOnScreen(w);
  return Rect{o.x, o.y, o.x + w->client.Width(), o.y + w->client.Height()};
}

// Requires the visible bit on the window and each ancestor, plus a top-level window that is not
// minimised. A parent that no longer exists makes the answer false.
bool IsReallyVisible(const Window* w) {
  while (w) {
    if (!(w->style & kWsVisible)) return false;
    if (!w->parent) return !(w->style & kWsMinimize);
    w = Get(w->parent);
  }
  return false;
}

void GeometryChanged() { ++S().geometry; }
namespace {
// Unlike desktopDirty this is never reset, so two readings of DesktopGeneration tell whether
// DesktopDirty ran in between.
uint64_t gDesktopGeneration = 0;
}  // namespace

void DesktopDirty() {
  S().desktopDirty = true;
  ++gDesktopGeneration;
}

uint64_t DesktopGeneration() { return gDesktopGeneration; }

// Computes which pixels a window may draw, in the coordinates of its top-level window's surface.
// It starts from the whole window or client area and cuts away what ancestors, siblings and
// children hide. Other top-level windows play no part, since ComposeDesktop handles their overlap.
Region VisibleRegion(Window* w, bool clientArea) {
  Region result;
  if (!IsReallyVisible(w)) return result;
  Window* top = TopLevelOf(w);
  if (!top || !top->surface) return result;
  // Surface pixel (0, 0) is the window's corner, frame included, not the corner of its client
  // area.
  Point topOrigin{top->window.left, top->window.top};
  auto toSurface = [&](Rect r) {
    OffsetRect(&r, -topOrigin.x, -topOrigin.y);
    return r;
  };
  result.Set(toSurface(clientArea ? ScreenClientRect(w) : ScreenWindowRect(w)));
  // Children are clipped by every ancestor's client area, and by the siblings above each
  // level that asks for it.
  Window* level = w;
  while (level->parent) {
    Window* parent = Get(level->parent);
    if (!parent) return Region();
    result.Intersect(toSurface(ScreenClientRect(parent)));
    if (level->style & kWsClipSiblings) {
      for (Hwnd s : parent->children) {
        // Children are listed from the top down, so only those before this one can cover it.
        if (s == level->handle) break;
        Window* sibling = Get(s);
        // A hidden or transparent sibling covers nothing and leaves the area drawable.
        if (sibling && (sibling->style & kWsVisible) && !(sibling->exStyle & kWsExTransparent)) {
          result.Subtract(toSurface(ScreenWindowRect(sibling)));
        }
      }
    }
    level = parent;
  }
  // Applies to the window's own children only; the ancestors' choice on this style does not matter
  // here.
  if (w->style & kWsClipChildren) {
    for (Hwnd c : w->children) {
      Window* child = Get(c);
      if (child && (child->style & kWsVisible) && !(child->exStyle & kWsExTransparent)) {
        result.Subtract(toSurface(ScreenWindowRect(child)));
      }
    }
  }
  // A window may reach beyond its surface; without this cut the region could name pixels that do
  // not exist.
  result.Intersect(Rect{0, 0, top->surface->Width(), top->surface->Height()});
  return result;
}

void FillMinMaxInfo(Window* w, MinMaxInfo* info) {
  Size desktop = GetDesktopSize();
  int frame = FrameWidth(w);
  *info = MinMaxInfo{};
  // A maximised window hangs over each edge by its frame, so the frame falls outside the desktop.
  // With a 640 x 480 desktop and a frame of 4 it measures 648 x 488 at (-4, -4).
  info->ptMaxSize = Point{desktop.cx + 2 * frame, desktop.cy + 2 * frame};
  info->ptMaxPosition = Point{-frame, -frame};
  info->ptMinTrackSize = Point{GetSystemMetrics(kSmCxMinTrack), GetSystemMetrics(kSmCyMinTrack)};
  info->ptMaxTrackSize = Point{GetSystemMetrics(kSmCxMaxTrack) + 2 * frame,
                               GetSystemMetrics(kSmCyMaxTrack) + 2 * frame};
}

// Stores a new window rectangle and derives the client rectangle from it. A plain move shifts the
// client area along; otherwise the window decides through WM_NCCALCSIZE. The handler may destroy
// the window, so callers must look the handle up again.
void SetWindowRects(Window* w, const Rect& window, bool sendCalcSize, const Rect* oldWindow) {
  Hwnd hwnd = w->handle;
  Rect previousWindow = w->window;
  Rect previousClient = w->client;
  w->window = window;
  if (!sendCalcSize) {
    // Both rectangles share one coordinate system, so the same offset serves for both and the
    // client size is kept.
    OffsetRect(&w->client, window.left - previousWindow.left, window.top - previousWindow.top);
    GeometryChanged();
    return;
  }
  Rect client = window;
  if (!oldWindow) {
    // At creation the message carries one rectangle, as on the original.
    Send(hwnd, kWmNcCalcSize, 0, reinterpret_cast<LParam>(&client));
  } else {
    NcCalcSizeParams params;
    // The first rectangle goes out as the proposed window and comes back as the client area; the
    // other two give the handler the old window and old client.
    params.rgrc[0] = window;
    params.rgrc[1] = *oldWindow;
    params.rgrc[2] = previousClient;
    WindowPos pos{hwnd, nullptr, window.left, window.top, window.Width(), window.Height(), 0};
    params.lppos = &pos;
    Send(hwnd, kWmNcCalcSize, 1, reinterpret_cast<LParam>(&params));
    client = params.rgrc[0];
  }
  w = Get(hwnd);
  if (!w) return;
  // A frame larger than the window would turn the client area inside out; it is made empty
  // instead.
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  w->client = client;
  GeometryChanged();
}

namespace {

void RedrawAfterMove(Window* w, const Rect& oldScreenWindow, bool wasVisible, bool changed) {
  if (!changed) return;
  Hwnd hwnd = w->handle;
  // A child draws into its top-level window's surface, so the place it left has to be repainted
  // there. It had pixels to remove only if it was visible before.
  if (w->parent) {
    Window* parent = Get(w->parent);
    if (parent && wasVisible) {
      // What the window covered before shows its parent (and siblings) again.
      Point o = ClientOriginOnScreen(parent);
      Rect old = oldScreenWindow;
      // The saved rectangle is in desktop coordinates while RedrawWindow takes the parent's client
      // coordinates.
      OffsetRect(&old, -o.x, -o.y);
      RedrawWindow(parent->handle, &old, nullptr, kRdwInvalidate | kRdwErase | kRdwAllChildren);
    }
  }
  w = Get(hwnd);
  if (w && (w->style & kWsVisible)) InvalidateWindow(w, nullptr, true, true, true);
}

}  // namespace

// Picks who becomes active when a window leaves: its owner if that is visible and enabled,
// otherwise the highest suitable window. Null for leaving skips the owner step, and null comes
// back when no window qualifies.
Hwnd NextToActivate(Hwnd leaving) {
  State& s = S();
  Window* w = Get(leaving);
  if (w && w->owner) {
    Window* owner = Get(w->owner);
    if (owner && IsReallyVisible(owner) && !(owner->style & kWsDisabled)) return owner->handle;
  }
  for (Hwnd h : s.topLevels) {
    if (h == leaving) continue;
    Window* t = Get(h);
    if (t && IsReallyVisible(t) && !(t->style & kWsDisabled) && t->cls->atom != kMenuClassAtom &&
        !(t->exStyle & kWsExNoActivate)) {
      return h;
    }
  }
  return nullptr;
}

}  // namespace win

using namespace win;

bool GetWindowRect(Hwnd hwnd, Rect* rect) {
  Window* w = Get(hwnd);
  if (!w || !rect) return false;
  *rect = ScreenWindowRect(w);
  return true;
}

bool GetClientRect(Hwnd hwnd, Rect* rect) {
  Window* w = Get(hwnd);
  // Client coordinates start at the client area's own corner, so left and top are zero and only
  // the size varies.
  if (!w || !rect) return false;
  *rect = Rect{0, 0, w->client.Width(), w->client.Height()};
  return true;
}

bool ClientToScreen(Hwnd hwnd, Point* point) {
  Window* w = Get(hwnd);
  if (!w || !point) return false;
  Point o = ClientOriginOnScreen(w);
  point->x += o.x;
  point->y += o.y;
  return true;
}

bool ScreenToClient(Hwnd hwnd, Point* point) {
  Window* w = Get(hwnd);
  if (!w || !point) return false;
  Point o = ClientOriginOnScreen(w);
  point->x -= o.x;
  point->y -= o.y;
  return true;
}

int MapWindowPoints(Hwnd from, Hwnd to, Point* points, uint32_t count) {
  State& s = S();
  Point a{}, b{};
  // Null and the desktop both mean desktop coordinates, whose origin stays (0, 0). Going from a
  // client corner at (114, 143) to the desktop thus adds (114, 143).
  if (from && from != s.desktop) {
    Window* w = Get(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(w);
  }
  if (to && to != s.desktop) {
    Window* w = Get(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  // Without points the loop is skipped and the call still returns the offset.
  for (uint32_t i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The horizontal offset goes in the low 16 bits and the vertical in the high 16, each in two's
  // complement: -5 becomes 0xFFFB. A dead handle returns 0, the same value as no offset.
  return static_cast<int>(
      MakeLong(static_cast<uint32_t>(dx) & 0xFFFF, static_cast<uint32_t>(dy) & 0xFFFF));
}

// The central path for moving, sizing, restacking, showing and hiding. It lets the window adjust
// the request, applies it, repaints, settles focus and activation, and finally reports the result.
// Handlers run at several steps and may destroy the window, so w is fetched again after them.
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int width, int height,
                  uint32_t flags) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w || hwnd == s.desktop) return false;
  if (!w->remote.empty()) return InstanceRequestRaise(w);
  WindowPos wp{hwnd, insertAfter, x, y, width, height, flags};
  // Fields the caller asked to ignore are filled with the current values, so the handler of
  // WM_WINDOWPOSCHANGING reads a true position and size.
  if (flags & kSwpNoMove) {
    wp.x = w->window.left;
    wp.y = w->window.top;
  }
  if (flags & kSwpNoSize) {
    wp.cx = w->window.Width();
    wp.cy = w->window.Height();
  }
  if (!(flags & kSwpNoSendChanging)) {
    Send(hwnd, kWmWindowPosChanging, 0, reinterpret_cast<LParam>(&wp));
    w = Get(hwnd);
    if (!w) return false;
  }
  // The handler may have edited the request, so from here on its version counts, flags included.
  flags = wp.flags;
  // Taken after the handler and before any change; the later comparisons and repainting depend on
  // this old state.
  Rect oldWindow = w->window;
  Rect oldScreen = ScreenWindowRect(w);
  Rect oldClient = w->client;
  bool wasVisible = IsReallyVisible(w);
  Rect target = oldWindow;
  if (!(flags & kSwpNoMove)) OffsetRect(&target, wp.x - oldWindow.left, wp.y - oldWindow.top);
  if (!(flags & kSwpNoSize)) {
    // A negative size is treated as zero, so the rectangle never turns inside out.
    target.right = target.left + std::max(0, wp.cx);
    target.bottom = target.top + std::max(0, wp.cy);
  }
  bool moved = target.left != oldWindow.left || target.top != oldWindow.top;
  bool sized = target.Width() != oldWindow.Width() || target.Height() != oldWindow.Height();
  if (moved || sized || (flags & kSwpFrameChanged)) {
    // The window recomputes its client area only when its size or frame changes; a pure move
    // carries the client rectangle along.
    SetWindowRects(w, target, sized || (flags & kSwpFrameChanged), &oldWindow);
    w = Get(hwnd);
    if (!w) return false;
  }
  bool reordered = false;
  if (!(flags & kSwpNoZOrder)) {
    LinkWindow(w, wp.hwndInsertAfter);
    reordered = true;
  }
  bool shown = false, hidden = false;
  if ((flags & kSwpShowWindow) && !(w->style & kWsVisible)) {
    // Only the style bit changes here; WM_SHOWWINDOW comes from ShowWindow, before it calls this.
    w->style |= kWsVisible;
    shown = true;
  } else if ((flags & kSwpHideWindow) && (w->style & kWsVisible)) {
    w->style &= ~kWsVisible;
    hidden = true;
  }
  GeometryChanged();
  bool top = IsTopLevel(w);
  if (top) {
    // The surface has to fit the new size before the window paints or the desktop is composed.
    if (sized || shown) EnsureSurface(w);
    DesktopDirty();
  }
  if (!(flags & kSwpNoRedraw)) {
    bool changed = moved || sized || shown || hidden || reordered || (flags & kSwpFrameChanged);
    if (top) {
      // A top-level window that only moved or changed its z order keeps its pixels in its own
      // surface, so composing the desktop again is enough.
      if (sized || shown || (flags & kSwpFrameChanged))
        InvalidateWindow(w, nullptr, true, true, true);
    } else {
      RedrawAfterMove(w, oldScreen, wasVisible, changed && (wasVisible || shown));
    }
  }
  w = Get(hwnd);
  if (!w) return true;
  if (hidden) {
    // A hidden window must not keep the keyboard, so focus goes to its parent or to none, and then
    // activation passes to the next candidate.
    FocusLostBy(w);
    if (s.active == hwnd) {
      Hwnd next = NextToActivate(hwnd);
      Activate(next, kWaActive);
    }
  } else if (top && !(flags & kSwpNoActivate) && (w->style & kWsVisible) && s.active != hwnd &&
             !(w->style & kWsDisabled) && w->cls->atom != kMenuClassAtom) {
    Activate(hwnd, kWaActive);
  }
  w = Get(hwnd);
  if (!w) return true;
  if (w->client.Width() == oldClient.Width() && w->client.Height() == oldClient.Height())
    wp.flags |= kSwpNoClientSize;
  if (w->client.left == oldClient.left && w->client.top == oldClient.top && !moved)
    wp.flags |= kSwpNoClientMove;
  // Reports where the window ended up, which handlers run during activation may have changed since
  // the request.
  wp.x = w->window.left;
  wp.y = w->window.top;
  wp.cx = w->window.Width();
  wp.cy = w->window.Height();
  Send(hwnd, kWmWindowPosChanged, 0, reinterpret_cast<LParam>(&wp));
  return true;
}

// The coordinates are taken as SetWindowPos takes them: relative to the parent's client area for a
// child, to the desktop for a top-level window.
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      kSwpNoZOrder | kSwpNoActivate | (repaint ? 0 : kSwpNoRedraw));
}

namespace {

// Minimised windows keep a real rectangle, but one placed far to the left of and above the
// desktop.
constexpr int kIconicPosition = -32000;

void SaveNormal(Window* w) {
  // Saved only from the ordinary state; otherwise the parked or maximised rectangle would replace
  // the place to return to.
  if (!(w->style & (kWsMinimize | kWsMaximize))) {
    w->normal = w->window;
    w->hasNormal = true;
  }
}

bool Minimize(Hwnd hwnd, bool activate) {
  State& s = S();
  Window* w = Get(hwnd);
  if (w->style & kWsMinimize) return true;
  SaveNormal(w);
  bool wasMaximized = (w->style & kWsMaximize) != 0;
  // Set before SetWindowPos, so its handlers already see the window as minimised. The two state
  // bits are never set together here.
  w->style = (w->style | kWsMinimize) & ~kWsMaximize;
  w->restoreMaximized = wasMaximized;  // restoring goes back to the maximised state
  Rect iconic{kIconicPosition, kIconicPosition, kIconicPosition + GetSystemMetrics(kSmCxMinimized),
              kIconicPosition + GetSystemMetrics(kSmCyMinimized)};
  // The window keeps its visible bit while minimised; IsReallyVisible is what leaves it out of the
  // composition.
  SetWindowPos(hwnd, nullptr, iconic.left, iconic.top, iconic.Width(), iconic.Height(),
               kSwpNoZOrder | kSwpFrameChanged | kSwpShowWindow | kSwpNoActivate);
  w = Get(hwnd);
  if (!w) return true;
  if (hwnd == s.mainWindow) GetHost()->Minimize();
  // Without activation the minimised window gives up being active and no other takes its place;
  // with it, the window becomes active although it is minimised.
  if (!activate && s.active == hwnd) {
    Activate(nullptr, kWaActive);
  } else if (activate) {
    Activate(hwnd, kWaActive);
  }
  DesktopDirty();
  return true;
}

void Maximize(Hwnd hwnd, bool activate) {
  Window* w = Get(hwnd);
  // Does nothing when Restore calls this for a window that was maximised before, since the
  // maximised bit is then already set and the older rectangle stays.
  SaveNormal(w);
  MinMaxInfo info;
  FillMinMaxInfo(w, &info);
  // The window may change the proposed size and position, or be destroyed by its handler, before
  // its style is touched.
  Send(hwnd, kWmGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  w = Get(hwnd);
  if (!w) return;
  w->style = (w->style | kWsMaximize) & ~kWsMinimize;
  SetWindowPos(hwnd, nullptr, info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x,
               info.ptMaxSize.y,
               kSwpFrameChanged | kSwpShowWindow | (activate ? 0 : kSwpNoActivate));
  // A main window that is the whole desktop grows with the host window: the host fills its
  // screen and shows the desktop scaled.
  if (hwnd == S().mainWindow && HostFollowsMainWindow()) GetHost()->Maximize();
}

// Undoes one state at a time: a minimised window that was maximised before returns to maximised,
// and only a further call brings back the ordinary rectangle.
void Restore(Hwnd hwnd, bool activate) {
  State& s = S();
  Window* w = Get(hwnd);
  bool wasMinimized = (w->style & kWsMinimize) != 0;
  if (wasMinimized) {
    // A zero answer refuses the restore, and the window stays minimised.
    if (Send(hwnd, kWmQueryOpen, 0, 0) == 0) return;
    w = Get(hwnd);
    if (!w) return;
    if (hwnd == s.mainWindow) GetHost()->Restore();
    if (w->restoreMaximized) {
      w->restoreMaximized = false;
      // Still maximised as far as the restored place goes: that stays the one from before.
      w->style = (w->style & ~kWsMinimize) | kWsMaximize;
      Maximize(hwnd, activate);
      return;
    }
  }
  // Must be worked out before the style bits are cleared: without them HostFollowsMainWindow would
  // compare the current maximised rectangle instead of the saved one. A minimised window is left
  // out because its host was restored above.
  bool hostWasMaximized =
      !wasMinimized && (w->style & kWsMaximize) && hwnd == s.mainWindow && HostFollowsMainWindow();
  w->style &= ~(kWsMinimize | kWsMaximize);
  if (hostWasMaximized) GetHost()->Restore();
  Rect r = w->hasNormal ? w->normal : w->window;
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(),
               kSwpNoZOrder | kSwpFrameChanged | kSwpShowWindow | (activate ? 0 : kSwpNoActivate));
  DesktopDirty();
}

}  // namespace

// Returns whether the window was visible before the call, not whether it succeeded. The special
// states go to Minimize, Maximize and Restore; the rest falls through to a plain show at the end.
bool ShowWindow(Hwnd hwnd, int command) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w || hwnd == s.desktop) return false;
  if (!w->remote.empty()) return InstanceRequestRaise(w);
  bool wasVisible = (w->style & kWsVisible) != 0;
  bool top = IsTopLevel(w);
  // Sends WM_SHOWWINDOW only if visibility really changes, and returns whether the window survived
  // its handler.
  auto announce = [&](bool show) {
    if (show != wasVisible) Send(hwnd, kWmShowWindow, show ? 1 : 0, 0);
    return Get(hwnd) != nullptr;
  };
  switch (command) {
    case kSwHide:
      if (!wasVisible) return false;
      if (!announce(false)) return true;
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   kSwpHideWindow | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
      return true;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
      // A child window has no minimised or maximised state here and is simply shown.
      if (!top) break;
      if (!announce(true)) return wasVisible;
      // Of the three minimising commands, only kSwShowMinimized activates the window.
      Minimize(hwnd, command == kSwShowMinimized);
      return wasVisible;
    case kSwShowMaximized:
      if (!top) break;
      if (!announce(true)) return wasVisible;
      Maximize(hwnd, true);
      return wasVisible;
    case kSwRestore:
    case kSwShowNormal:
    case kSwShowDefault:
    case kSwShowNoActivate:
      // kSwShowNoActivate restores a minimised window but leaves a maximised one as it is: for the
      // latter all three tests in the second part are false, and it gets the plain show below. The
      // other commands restore from either state.
      if (top && (w->style & (kWsMinimize | kWsMaximize)) &&
          (command == kSwRestore || (w->style & kWsMinimize) || command != kSwShowNoActivate)) {
        if (!announce(true)) return wasVisible;
        Restore(hwnd, command != kSwShowNoActivate);
        return wasVisible;
      }
      break;
    default:
      break;
  }
  if (!announce(true)) return wasVisible;
  bool activate =
      top && command != kSwShowNa && command != kSwShowNoActivate && command != kSwShowMinNoActive;
  // Position and size always stay. The z order changes only together with activation, so a quiet
  // show does not raise the window.
  uint32_t flags = kSwpShowWindow | kSwpNoMove | kSwpNoSize | (activate ? 0 : kSwpNoActivate) |
                   ((activate && top) ? 0 : kSwpNoZOrder);
  SetWindowPos(hwnd, kHwndTop, 0, 0, 0, 0, flags);
  return wasVisible;
}

bool BringWindowToTop(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w) return false;
  // Activation is not suppressed, so a visible, enabled top-level window becomes active as well as
  // raised.
  return SetWindowPos(hwnd, kHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize);
}

bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) {
  Window* w = Get(hwnd);
  if (!w || !placement) return false;
  placement->flags = 0;
  // The minimised bit is tested first, so it decides the command whatever the maximised bit says.
  placement->showCmd = (w->style & kWsMinimize)   ? kSwShowMinimized
                       : (w->style & kWsMaximize) ? kSwShowMaximized
                                                  : kSwShowNormal;
  placement->ptMinPosition = Point{-1, -1};
  placement->ptMaxPosition = Point{-1, -1};
  // Gives the place the window would return to, not the parked or maximised rectangle it has now.
  placement->rcNormalPosition =
      (w->style & (kWsMinimize | kWsMaximize)) && w->hasNormal ? w->normal : ScreenWindowRect(w);
  return true;
}

bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement* placement) {
  Window* w = Get(hwnd);
  if (!w || !placement) return false;
  const Rect& r = placement->rcNormalPosition;
  w->normal = r;
  w->hasNormal = true;
  // A minimised or maximised window is not moved now; the stored rectangle takes effect when
  // Restore uses it.
  if (!(w->style & (kWsMinimize | kWsMaximize))) {
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                 kSwpNoZOrder | kSwpNoActivate);
  }
  // Comes last, so a restore started by this command already finds the new rectangle.
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return true;
}

bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t exStyle) {
  if (!rect) return false;
  // A temporary window carries the two styles to FrameWidth, so the frame is measured just as for
  // a real one.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  int frame = FrameWidth(&probe);
  InflateRect(rect, frame, frame);
  // The caption style spans more than one bit, so all of them must be present; a border alone adds
  // no caption. With a frame of 4 and a caption of 19, a client of (0, 0)-(100, 100) becomes (-4,
  // -23)-(104, 104).
  if ((style & kWsCaption) == kWsCaption) rect->top -= GetSystemMetrics(kSmCyCaption);
  if (menu) rect->top -= GetSystemMetrics(kSmCyMenu);
  return true;
}

bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

namespace win {

// Finds the window under a screen point as the mouse sees it: the deepest enabled, visible
// child, skipping those that answer HTTRANSPARENT (statics) in favour of what lies below.
Hwnd HitTestIn(Hwnd hwnd, Point pt, int* hit) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  // A disabled child steps aside, and its parent or a lower sibling gets the point. A disabled
  // top-level window keeps it with an error code, so the click does not reach windows beneath.
  if (w->style & kWsDisabled) {
    if (w->parent) return nullptr;
    *hit = kHtError;
    return hwnd;
  }
  Rect client = ScreenClientRect(w);
  // Children are tried only inside the client area, so the part of a child that its parent clips
  // off cannot be hit.
  if (PtInRect(&client, pt) && !(w->style & kWsMinimize)) {
    // The search sends messages whose handlers may change the child list, so it walks a copy, from
    // the top down.
    std::vector<Hwnd> children = w->children;
    for (Hwnd c : children) {
      Window* child = Get(c);
      if (!child || !(child->style & kWsVisible)) continue;
      Rect r = ScreenWindowRect(child);
      if (!PtInRect(&r, pt)) continue;
      Hwnd found = HitTestIn(c, pt, hit);
      if (found) return found;
    }
  }
  // The window itself is asked only after no child took the point.
  LResult code = Send(hwnd, kWmNcHitTest, 0, PointToLParam(pt));
  if (!Get(hwnd)) return nullptr;
  // Null tells the caller to carry on with the next window below.
  if (code == kHtTransparent) return nullptr;
  *hit = static_cast<int>(code);
  return hwnd;
}

Hwnd HitTestPoint(Point pt, int* hit) {
  State& s = S();
  *hit = kHtNowhere;
  std::vector<Hwnd> tops = s.topLevels;
  for (Hwnd h : tops) {
    Window* t = Get(h);
    if (!t || !IsReallyVisible(t)) continue;
    Rect r = ScreenWindowRect(t);
    if (!PtInRect(&r, pt)) continue;
    // A top-level window that answers as transparent gives null, and the search goes on to the one
    // beneath it. If none takes the point, the desktop does.
    Hwnd found = HitTestIn(h, pt, hit);
    if (found) return found;
  }
  *hit = kHtNowhere;
  return s.desktop;
}

}  // namespace win

Hwnd WindowFromPoint(Point screenPoint) {
  EnsureStarted();
  int hit = 0;
  return HitTestPoint(screenPoint, &hit);
}

// Looks only at direct children and sends no messages, unlike HitTestIn. A point outside the
// client area gives null; one inside that no child covers gives the parent itself.
Hwnd ChildWindowFromPointEx(Hwnd parent, Point clientPoint, uint32_t flags) {
  Window* w = Get(parent);
  if (!w) return nullptr;
  if (clientPoint.x < 0 || clientPoint.y < 0 || clientPoint.x >= w->client.Width() ||
      clientPoint.y >= w->client.Height()) {
    return nullptr;
  }
  for (Hwnd c : w->children) {
    Window* child = Get(c);
    if (!child) continue;
    if ((flags & kCwpSkipInvisible) && !(child->style & kWsVisible)) continue;
    if ((flags & kCwpSkipDisabled) && (child->style & kWsDisabled)) continue;
    if ((flags & kCwpSkipTransparent) && (child->exStyle & kWsExTransparent)) continue;
    // A child's window rectangle is already in the parent's client coordinates, so the point needs
    // no conversion. The first match is the topmost one.
    if (PtInRect(&child->window, clientPoint)) return c;
  }
  return parent;
}

Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint) {
  return ChildWindowFromPointEx(parent, clientPoint, kCwpAll);
}

// Moves a window to another parent; null or the desktop makes it top-level. The old parent is
// returned, with the desktop standing for none.
Hwnd SetParent(Hwnd hwnd, Hwnd newParent) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w || hwnd == s.desktop) return nullptr;
  if (newParent == s.desktop) newParent = nullptr;
  // Refuses the window itself and its own descendants, since either would close the parent chain
  // into a loop that walks such as ClientOriginOnScreen never leave.
  if (newParent && (!Get(newParent) || newParent == hwnd || IsChild(hwnd, newParent)))
    return nullptr;
  Hwnd old = w->parent ? w->parent : s.desktop;
  bool visible = (w->style & kWsVisible) != 0;
  // Hiding first repaints the old place and moves focus and activation away while the old parent
  // is still known.
  if (visible) ShowWindow(hwnd, kSwHide);
  w = Get(hwnd);
  if (!w) return nullptr;
  // ListOf chooses the list from w->parent, so the window has to leave the old list before the
  // parent changes and join the new one after.
  UnlinkWindow(w);
  w->parent = newParent;
  LinkWindow(w, kHwndTop);
  if (!newParent) {
    // Only top-level windows own a surface; a child draws into that of its top-level window and
    // gives its own up.
    EnsureSurface(w);
  } else {
    w->surface.reset();
  }
  GeometryChanged();
  // Shown again without activation or a change of z order, so LinkWindow's place at the top of the
  // new list stands.
  if (visible) ShowWindow(hwnd, kSwShowNa);
  return old;
}

}  // namespace plat
