// Painting: update regions, erasing, the order windows paint in (parents first, siblings
// from the top, a WS_EX_TRANSPARENT window after the siblings beneath it), window device
// contexts over the top-level window's pixels, and scrolling.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

// Turns window changes into pending paint state and that state into messages and drawing.
// Invalidation adds to a window's update region and sets its erase and frame flags.
// FindPaintWindow and PaintNow then choose which window paints next, and BeginPaint takes the
// pending state and returns a DC clipped to it. Window DCs sit in one shared list from creation
// until ReleaseDC, EndPaint or ReleaseWindowDcs drops them. They look their window up by handle on
// each use, because message handlers can destroy windows at nearly any step.
enum class DcKind { Client, Whole, Desktop };

// Where a window DC draws: the top-level window's surface, clipped to what of the window
// can be seen (and, for BeginPaint, to the region being painted).
class WindowDc : public gdi::DcTarget {
 public:
  WindowDc(Hwnd hwnd, DcKind kind) : hwnd_(hwnd), kind_(kind) {}

  // Takes the region in client coordinates. Putting geometry_ back to 0 makes the next Resolve
  // rebuild its clip, which relies on s.geometry not being 0 by then.
  void SetPaintRegion(const Region& clientRegion) {
    paint_ = clientRegion;
    hasPaint_ = true;
    geometry_ = 0;
  }

  // Returns null once the window or its surface is gone. The region handed back is a member of
  // this object, so it lasts no longer than the DC and can change at the next Resolve.
  Surface* Resolve(Point* origin, const Region** visible) override {
    State& s = S();
    if (kind_ == DcKind::Desktop) {
      if (!s.desktopSurface) return nullptr;
      *origin = Point{};
      desktopAll_.Set(Rect{0, 0, s.desktopSurface->Width(), s.desktopSurface->Height()});
      *visible = &desktopAll_;
      return s.desktopSurface.get();
    }
    win::Window* w = Get(hwnd_);
    if (!w) return nullptr;
    win::Window* top = TopLevelOf(w);
    if (!top || !top->surface) return nullptr;
    // The origin and clip are cached until the geometry count or the surface changes. Code that
    // moves windows or swaps a surface must therefore call GeometryChanged, or DCs already open
    // keep drawing through the old clip.
    if (geometry_ != s.geometry || surface_ != top->surface.get()) {
      geometry_ = s.geometry;
      surface_ = top->surface.get();
      Rect area = kind_ == DcKind::Whole ? ScreenWindowRect(w) : ScreenClientRect(w);
      // Surface pixel (0, 0) is the top-level window's corner. With that corner at screen (100,
      // 50) and the client area at (104, 73), the origin is (4, 23).
      origin_ = Point{area.left - top->window.left, area.top - top->window.top};
      visible_ = VisibleRegion(w, kind_ == DcKind::Client);
      if (hasPaint_) {
        // Works on a copy, so paint_ stays in client coordinates and can be shifted afresh when
        // the window moves.
        Region p = paint_;
        Rect client = ScreenClientRect(w);
        p.Offset(client.left - top->window.left, client.top - top->window.top);
        visible_.Intersect(p);
      }
    }
    *origin = origin_;
    *visible = &visible_;
    return surface_;
  }

  void Touched(const Rect&) override { DesktopDirty(); }
  uintptr_t Window() const override { return reinterpret_cast<uintptr_t>(hwnd_); }
  Hwnd Owner() const { return hwnd_; }

 private:
  Hwnd hwnd_;
  DcKind kind_;
  uint32_t geometry_ = 0;
  Surface* surface_ = nullptr;
  Point origin_;
  Region visible_;
  Region paint_;
  bool hasPaint_ = false;
  Region desktopAll_;
};

struct DcRecord {
  Hdc dc = nullptr;
  Hwnd owner = nullptr;
  bool own = false;  // a CS_OWNDC window's DC: ReleaseDC keeps it
};

std::vector<DcRecord>& Dcs() {
  static std::vector<DcRecord> records;
  return records;
}

// The DC takes ownership of the target. The pointer passed back through target is usable only if
// the returned DC is not null, and only until that DC is dropped.
Hdc MakeDc(Hwnd hwnd, DcKind kind, bool own, WindowDc** target = nullptr) {
  auto t = std::make_unique<WindowDc>(hwnd, kind);
  if (target) *target = t.get();
  Hdc dc = gdi::CreateTargetDc(std::move(t));
  if (dc) Dcs().push_back(DcRecord{dc, hwnd, own});
  return dc;
}

// Erases from the shared list, so a caller looping over Dcs() must leave its loop right after this
// call.
void DropDc(Hdc dc) {
  auto& records = Dcs();
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].dc == dc) {
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  gdi::DestroyDc(dc);
}

bool OwnNeedsPaint(const Window* w) { return !w->update.IsEmpty() || w->internalPaint || w->frame; }

// A hidden window hides its whole subtree, so pending state below it does not count.
bool SubtreeNeedsPaint(const Window* w) {
  if (!(w->style & kWsVisible)) return false;
  if (OwnNeedsPaint(w)) return true;
  for (Hwnd c : w->children) {
    const Window* child = Get(c);
    if (child && SubtreeNeedsPaint(child)) return true;
  }
  return false;
}

// Depth-first search in which a window comes before its children, and children are tried from
// index 0, the topmost. With children T (transparent), A and B, and both T and B pending, T is
// passed over and B is returned. T gets its turn in a later search, once nothing beneath it is
// pending.
Hwnd FindIn(const Window* w) {
  if (!(w->style & kWsVisible)) return nullptr;
  if (OwnNeedsPaint(w)) return w->handle;
  for (size_t i = 0; i < w->children.size(); ++i) {
    const Window* child = Get(w->children[i]);
    if (!child || !(child->style & kWsVisible)) continue;
    if (child->exStyle & kWsExTransparent) {
      // A transparent window waits for the siblings beneath it, so what they paint shows through.
      bool lowerPending = false;
      for (size_t j = i + 1; j < w->children.size() && !lowerPending; ++j) {
        const Window* lower = Get(w->children[j]);
        lowerPending = lower && SubtreeNeedsPaint(lower);
      }
      if (lowerPending) continue;
    }
    Hwnd found = FindIn(child);
    if (found) return found;
  }
  return nullptr;
}

void ApplyRedraw(Window* w, const Region* clientRegion, uint32_t flags) {
  // 1 reaches all children, 0 none, and 2 only the children of windows without kWsClipChildren.
  // kRdwAllChildren wins if both flags are given.
  int children = (flags & kRdwAllChildren) ? 1 : (flags & kRdwNoChildren) ? 0 : 2;
  if (flags & kRdwInvalidate) {
    InvalidateWindow(w, clientRegion, (flags & kRdwErase) != 0, children, (flags & kRdwFrame) != 0);
    if (flags & kRdwInternalPaint) w->internalPaint = true;
  }
  if (flags & kRdwValidate) {
    std::vector<Window*> todo{w};
    bool first = true;
    while (!todo.empty()) {
      Window* x = todo.back();
      todo.pop_back();
      // A given area is in the first window's coordinates, so it is subtracted there and the walk
      // goes no deeper. Without an area the regions of the whole walk are cleared.
      if (first && clientRegion) {
        x->update.Subtract(*clientRegion);
      } else {
        x->update.Clear();
      }
      if (flags & kRdwNoErase) x->erase = false;
      if (flags & kRdwNoFrame) x->frame = false;
      if (flags & kRdwNoInternalPaint) x->internalPaint = false;
      // An erase flag left on an empty region would carry over to a later invalidation that did
      // not ask for erasing.
      if (x->update.IsEmpty()) x->erase = false;
      bool descend = children == 1 || (children == 2 && !(x->style & kWsClipChildren));
      if (descend && !(first && clientRegion)) {
        for (Hwnd c : x->children) {
          if (Window* cw = Get(c)) todo.push_back(cw);
        }
      }
      first = false;
    }
  }
}

}  // namespace

void EnsureSurface(Window* w) {
  if (!IsTopLevel(w)) return;
  // At least one pixel each way, so a window of zero size still has a surface. If allocation
  // fails, the old surface stays in place.
  int width = std::max(1, w->window.Width());
  int height = std::max(1, w->window.Height());
  if (w->surface && w->surface->Width() == width && w->surface->Height() == height) return;
  auto surface = std::make_unique<Surface>();
  if (!surface->Allocate(width, height, 32)) {
    DebugPrintf("Window: cannot hold a %d x %d window\n", width, height);
    return;
  }
  if (w->surface) {
    // Keep what was there, as the original keeps the bits of a resized window.
    int cw = std::min(width, w->surface->Width()), ch = std::min(height, w->surface->Height());
    // Copies the shared top-left part row by row, at 4 bytes a pixel. Going from 300 x 200 to 400
    // x 150 keeps 150 rows of 1200 bytes.
    for (int y = 0; y < ch; ++y)
      std::memcpy(surface->Row(y), w->surface->Row(y), static_cast<size_t>(cw) * 4);
  }
  // This frees the old surface, which open DCs may have cached, so GeometryChanged must follow.
  w->surface = std::move(surface);
  GeometryChanged();
  DesktopDirty();
}

// Adds to pending state and never removes any, so repeated calls accumulate. Hidden windows are
// skipped along with their children. The children argument has the same 0, 1 and 2 meanings as in
// ApplyRedraw.
void InvalidateWindow(Window* w, const Region* clientRegion, bool erase, int children, bool frame) {
  if (!w || !(w->style & kWsVisible)) return;
  Rect client{0, 0, w->client.Width(), w->client.Height()};
  Region r;
  if (clientRegion) {
    r = *clientRegion;
    r.Intersect(client);
  } else {
    r.Set(client);
  }
  if (!r.IsEmpty()) {
    w->update.Add(r);
    if (erase) w->erase = true;
  }
  if (frame) w->frame = true;
  bool descend = children == 1 || (children == 2 && !(w->style & kWsClipChildren));
  if (!descend) return;
  // The region as the parent's client coordinates, for children.
  Region area = clientRegion ? r : Region(client);
  if (frame && !clientRegion) area.Set(client);
  for (Hwnd c : w->children) {
    Window* child = Get(c);
    if (!child || !(child->style & kWsVisible)) continue;
    if (!area.Intersects(child->window)) continue;
    Region childArea = area;
    childArea.Intersect(child->window);
    // The part over the child's frame repaints that frame.
    Region overFrame = childArea;
    // Take a child with window (10,10)-(110,60) and client (12,30)-(108,58), and an area of
    // (0,0)-(50,20). The overlap (10,10)-(50,20) lies wholly on the frame. In child coordinates it
    // becomes (-2,-20)-(38,-10), which the recursive call clips to nothing, so only the frame flag
    // is set.
    overFrame.Subtract(child->client);
    Region childClient = childArea;
    childClient.Offset(-child->client.left, -child->client.top);
    InvalidateWindow(child, &childClient, erase, children == 1 ? 1 : 2,
                     !overFrame.IsEmpty() || (frame && children == 1));
  }
}

bool NeedsPaint(const Window* w) { return OwnNeedsPaint(w); }

Hwnd FindPaintWindow(Hwnd filter) {
  State& s = S();
  // FindIn checks visibility only from its starting window downward, so IsReallyVisible has to be
  // asked first.
  if (filter) {
    Window* w = Get(filter);
    return w && IsReallyVisible(w) ? FindIn(w) : nullptr;
  }
  for (Hwnd h : s.topLevels) {
    Window* w = Get(h);
    if (!w || !IsReallyVisible(w)) continue;
    Hwnd found = FindIn(w);
    if (found) return found;
  }
  return nullptr;
}

// Paints a window's pending frame and background now, without WM_PAINT.
void EraseNow(Hwnd hwnd) {
  Window* w = Get(hwnd);
  if (!w) return;
  if (w->frame) {
    // Cleared before sending, so a frame request made by the handler is kept. The window is looked
    // up again because the handler may destroy it.
    w->frame = false;
    Send(hwnd, kWmNcPaint, 1, 0);
    w = Get(hwnd);
    if (!w) return;
  }
  if (w->erase && !w->update.IsEmpty()) {
    // Only the erase flag is used up. The update region stays, so the window still gets its
    // kWmPaint.
    w->erase = false;
    WindowDc* target = nullptr;
    Hdc dc = MakeDc(hwnd, DcKind::Client, false, &target);
    if (!dc) return;
    target->SetPaintRegion(w->update);
    Send(hwnd, kWmEraseBkgnd, reinterpret_cast<WParam>(dc), 0);
    DropDc(dc);
  }
}

void EraseTree(Hwnd hwnd, bool children) {
  EraseNow(hwnd);
  if (!children) return;
  Window* w = Get(hwnd);
  if (!w) return;
  // A copy, since erase handlers may create or destroy children during the walk.
  std::vector<Hwnd> kids = w->children;
  for (Hwnd c : kids) {
    Window* cw = Get(c);
    if (cw && (cw->style & kWsVisible)) EraseTree(c, true);
  }
}

void PaintNow(Hwnd hwnd, bool children, bool eraseOnly) {
  if (eraseOnly) {
    EraseTree(hwnd, children);
    return;
  }
  // Bounded, so a procedure that never validates cannot hold the caller for ever.
  for (int round = 0; round < 10000; ++round) {
    Window* w = Get(hwnd);
    if (!w || !IsReallyVisible(w)) return;
    // Searched anew each round, because a paint handler can validate, invalidate or destroy
    // windows.
    Hwnd next = children ? FindIn(w) : (OwnNeedsPaint(w) ? hwnd : nullptr);
    if (!next) return;
    Msg msg;
    msg.hwnd = next;
    msg.message = kWmPaint;
    DispatchMessage(&msg);
  }
}

void ReleaseWindowDcs(Window* w) {
  auto& records = Dcs();
  // Handles are gathered first because DropDc changes the list being read.
  std::vector<Hdc> gone;
  for (const DcRecord& r : records) {
    if (r.owner == w->handle) gone.push_back(r.dc);
  }
  for (Hdc dc : gone) DropDc(dc);
  w->ownDc = nullptr;
}

}  // namespace win

using namespace win;

Hdc GetDC(Hwnd hwnd) {
  EnsureStarted();
  State& s = S();
  if (!hwnd || hwnd == s.desktop) return MakeDc(s.desktop, DcKind::Desktop, false);
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (w->cls->style & (kCsOwnDc | kCsClassDc)) {
    // The DC is kept per window, for class DCs too, and made again if its handle no longer
    // resolves.
    if (!gdi::LookupDc(w->ownDc)) w->ownDc = MakeDc(hwnd, DcKind::Client, true);
    return w->ownDc;
  }
  return MakeDc(hwnd, DcKind::Client, false);
}

Hdc GetWindowDC(Hwnd hwnd) {
  EnsureStarted();
  State& s = S();
  if (!hwnd || hwnd == s.desktop) return MakeDc(s.desktop, DcKind::Desktop, false);
  if (!Get(hwnd)) return nullptr;
  // A new DC each time, even for a window that keeps its own client DC, so ReleaseDC destroys it.
  return MakeDc(hwnd, DcKind::Whole, false);
}

// Finds the DC by handle alone. A kept DC reports success but lives on until ReleaseWindowDcs, and
// an unlisted one gives 0.
int ReleaseDC(Hwnd hwnd, Hdc dc) {
  (void)hwnd;
  auto& records = Dcs();
  for (const DcRecord& r : records) {
    if (r.dc != dc) continue;
    if (r.own) return 1;
    DropDc(dc);
    return 1;
  }
  return 0;
}

Hwnd WindowFromDC(Hdc dc) {
  for (const DcRecord& r : Dcs()) {
    if (r.dc == dc) return Get(r.owner) ? r.owner : nullptr;
  }
  return nullptr;
}

Hdc BeginPaint(Hwnd hwnd, PaintStruct* ps) {
  Window* w = Get(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PaintStruct{};
  if (w->frame) {
    w->frame = false;
    Send(hwnd, kWmNcPaint, 1, 0);
    w = Get(hwnd);
    if (!w) return nullptr;
  }
  Region update = w->update;
  // The client area may have shrunk since the region was recorded.
  update.Intersect(Rect{0, 0, w->client.Width(), w->client.Height()});
  bool erase = w->erase;
  // Pending state is cleared before kWmEraseBkgnd goes out, so anything the handler invalidates
  // stays pending for another paint.
  w->update.Clear();
  w->erase = false;
  w->internalPaint = false;
  w->validatedInDispatch = true;
  WindowDc* target = nullptr;
  Hdc dc = MakeDc(hwnd, DcKind::Client, false, &target);
  if (!dc) return nullptr;
  // An empty region still counts as a paint region, so the DC then clips away all drawing.
  target->SetPaintRegion(update);
  ps->hdc = dc;
  ps->rcPaint = update.Bounds();
  if (erase && !update.IsEmpty()) {
    bool erased = Send(hwnd, kWmEraseBkgnd, reinterpret_cast<WParam>(dc), 0) != 0;
    // True tells the caller that the handler did not erase and the background is still to be
    // drawn.
    ps->fErase = !erased;
  }
  return dc;
}

bool EndPaint(Hwnd hwnd, const PaintStruct* ps) {
  (void)hwnd;
  if (!ps || !ps->hdc) return false;
  for (const DcRecord& r : Dcs()) {
    if (r.dc == ps->hdc) {
      DropDc(ps->hdc);
      return true;
    }
  }
  return false;
}

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  return RedrawWindow(hwnd, rect, nullptr, kRdwInvalidate | (erase ? kRdwErase : 0));
}

bool InvalidateRgn(Hwnd hwnd, Hrgn region, bool erase) {
  return RedrawWindow(hwnd, nullptr, region, kRdwInvalidate | (erase ? kRdwErase : 0));
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  // Children keep their pending regions. A null rect clears this window's whole region.
  return RedrawWindow(hwnd, rect, nullptr, kRdwValidate | kRdwNoChildren);
}

bool RedrawWindow(Hwnd hwnd, const Rect* rect, Hrgn region, uint32_t flags) {
  EnsureStarted();
  State& s = S();
  Region given;
  bool haveArea = false;
  // A region takes precedence over a rect, and a handle that does not resolve fails the call
  // before anything is marked.
  if (region) {
    gdi::RegionObject* r = gdi::LookupRegion(HandleCast<Hgdiobj>(region));
    if (!r) return false;
    given = r->region;
    haveArea = true;
  } else if (rect) {
    given.Set(*rect);
    haveArea = true;
  }
  if (!hwnd || hwnd == s.desktop) {
    // The whole desktop: every top-level window, the area given in screen coordinates.
    DesktopDirty();
    std::vector<Hwnd> tops = s.topLevels;
    for (Hwnd h : tops) {
      Window* w = Get(h);
      if (!w) continue;
      Region local = given;
      if (haveArea) {
        Point o = ClientOriginOnScreen(w);
        // Screen area (100,100)-(200,200) with a client origin of (80,90) becomes
        // (20,10)-(120,110).
        local.Offset(-o.x, -o.y);
      }
      ApplyRedraw(w, haveArea ? &local : nullptr, flags | kRdwAllChildren);
    }
    if (flags & (kRdwUpdateNow | kRdwEraseNow)) {
      for (Hwnd h : tops) {
        // Painting one window may destroy another, so each handle is checked again. Erasing alone
        // happens only without kRdwUpdateNow.
        if (Get(h)) PaintNow(h, true, !(flags & kRdwUpdateNow));
      }
    }
    return true;
  }
  Window* w = Get(hwnd);
  if (!w) return false;
  ApplyRedraw(w, haveArea ? &given : nullptr, flags);
  if (flags & (kRdwUpdateNow | kRdwEraseNow)) {
    bool children = !(flags & kRdwNoChildren);
    PaintNow(hwnd, children, !(flags & kRdwUpdateNow));
  }
  return true;
}

bool UpdateWindow(Hwnd hwnd) {
  if (!Get(hwnd)) return false;
  PaintNow(hwnd, true, false);
  return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect* rect, bool erase) {
  Window* w = Get(hwnd);
  if (!w) return false;
  // Erasing sends messages but leaves the update region in place, so the region is read afterwards
  // from a fresh lookup.
  if (erase) EraseNow(hwnd);
  w = Get(hwnd);
  if (!w) return false;
  Rect b = w->update.Bounds();
  if (rect) *rect = b;
  return !b.IsEmpty();
}

int GetUpdateRgn(Hwnd hwnd, Hrgn region, bool erase) {
  Window* w = Get(hwnd);
  gdi::RegionObject* r = gdi::LookupRegion(HandleCast<Hgdiobj>(region));
  if (!w || !r) return kRgnError;
  if (erase) EraseNow(hwnd);
  w = Get(hwnd);
  if (!w) return kRgnError;
  // Copies the pending region into the caller's object without validating the window.
  r->region = w->update;
  if (r->region.IsEmpty()) return kNullRegion;
  return r->region.Rects().size() == 1 ? kSimpleRegion : kComplexRegion;
}

bool ScrollWindowEx(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip, Hrgn update,
                    Rect* updateRect, uint32_t flags) {
  Window* w = Get(hwnd);
  if (!w) return false;
  Rect client{0, 0, w->client.Width(), w->client.Height()};
  Rect area = scroll ? *scroll : client;
  Rect limit = clip ? *clip : client;
  IntersectRect(&limit, &limit, &client);
  Rect moved = area;
  OffsetRect(&moved, dx, dy);
  Rect destination;
  // In a 100 x 80 client scrolled by dy = -10, moved is (0,-10)-(100,70) and destination is
  // (0,0)-(100,70). The copy reads from row 10, and (0,70)-(100,80) is left exposed.
  IntersectRect(&destination, &moved, &limit);
  Hdc dc = GetDC(hwnd);
  if (dc) {
    if (!destination.IsEmpty()) {
      BitBlt(dc, destination.left, destination.top, destination.Width(), destination.Height(), dc,
             destination.left - dx, destination.top - dy, kSrcCopy);
    }
    ReleaseDC(hwnd, dc);
  }
  // What scrolled in from outside needs painting.
  Region exposed(area);
  exposed.Intersect(limit);
  exposed.Subtract(destination);
  // Pixels still waiting for paint were copied too, so their new place is marked as well as the
  // old one. Parts pushed outside the client area are clipped in BeginPaint.
  Region pending = w->update;
  pending.Offset(dx, dy);
  w->update.Add(pending);
  if (flags & kSwScrollChildren) {
    for (Hwnd c : w->children) {
      Window* child = Get(c);
      if (!child) continue;
      Rect r;
      // With a scroll rect, only children touching it move, and they move whole. Window and client
      // rects must shift together to keep the frame offsets.
      if (scroll && !IntersectRect(&r, &child->window, scroll)) continue;
      OffsetRect(&child->window, dx, dy);
      OffsetRect(&child->client, dx, dy);
    }
    GeometryChanged();
  }
  if (updateRect) *updateRect = exposed.Bounds();
  if (gdi::RegionObject* r = gdi::LookupRegion(HandleCast<Hgdiobj>(update))) r->region = exposed;
  if (flags & kSwInvalidate) {
    w = Get(hwnd);
    // Without kSwInvalidate the exposed area is only reported, and painting it is left to the
    // caller.
    if (w) InvalidateWindow(w, &exposed, (flags & kSwErase) != 0, 2, false);
  }
  return true;
}

}  // namespace plat
