// The virtual desktop: top-level windows composed in z order over the desktop's own
// pixels and handed to the host; the main window the host follows; the cursor; and the
// shutdown of the whole window system.
#include <algorithm>
#include <cstring>

#include "platform/backend/Host.h"
#include "platform/window/Icons.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {
constexpr uint32_t kFrameInterval = 15;  // milliseconds between presents while things change
// Holds the requested mode even while no host window is open, so that PresentIfDue can apply it
// right after opening one.
bool gFullScreen = false;

// The system colour is converted to the surface's own RGB form first. Before FitDesktop has
// allocated a surface there is nothing to fill and the call does nothing.
void FillDesktop() {
  State& s = S();
  if (!s.desktopSurface) return;
  uint32_t rgb = ColorRefToRgb(GetSysColor(kColorDesktop));
  for (int y = 0; y < s.desktopSurface->Height(); ++y)
    s.desktopSurface->FillSpan(0, s.desktopSurface->Width(), y, rgb);
}

// Follows a change of the desktop size setting.
void FitDesktop() {
  State& s = S();
  Size size = GetDesktopSize();
  // ComposeDesktop calls this for each frame, so an unchanged size has to return before anything
  // is reallocated.
  if (s.desktopSurface && s.desktopSurface->Width() == size.cx &&
      s.desktopSurface->Height() == size.cy)
    return;
  s.desktopSurface = std::make_unique<Surface>();
  s.desktopSurface->Allocate(size.cx, size.cy, 32);
  FillDesktop();
  // Composition gets its own buffer: windows are copied over it, while desktopSurface keeps the
  // bare desktop pixels to start the next frame from.
  s.composed = std::make_unique<Surface>();
  s.composed->Allocate(size.cx, size.cy, 32);
  if (Window* d = Get(s.desktop)) {
    d->window = d->client = Rect{0, 0, size.cx, size.cy};
  }
  if (s.hostOpen) {
    GetHost()->Close();
    s.hostOpen = false;
  }
  GeometryChanged();
  s.desktopDirty = true;
}

}  // namespace

// True only when the main window's unminimised, unmaximised rectangle is exactly the desktop. On a
// 640 x 480 desktop, (0, 0)-(640, 480) qualifies and the same window moved right by one pixel does
// not.
bool HostFollowsMainWindow() {
  State& s = S();
  Window* w = Get(s.mainWindow);
  if (!w) return false;
  // A minimised window is parked far off the desktop and a maximised one hangs over its edges, so
  // for both the saved rectangle is compared instead of the current one.
  const Rect& r = (w->style & (kWsMinimize | kWsMaximize)) && w->hasNormal ? w->normal : w->window;
  Size size = GetDesktopSize();
  return r.left == 0 && r.top == 0 && r.Width() == size.cx && r.Height() == size.cy;
}

void ComposeDesktop() {
  State& s = S();
  FitDesktop();
  Surface* out = s.composed.get();
  Surface* desktop = s.desktopSurface.get();
  if (!out || !desktop) return;
  // Copying the bare desktop first wipes the previous frame. Both surfaces were allocated with the
  // same size at 32 bits, hence four bytes per pixel and matching rows.
  for (int y = 0; y < out->Height(); ++y)
    std::memcpy(out->Row(y), desktop->Row(y), static_cast<size_t>(out->Width()) * 4);
  // The front of topLevels is the topmost window, so walking backwards paints from the bottom up
  // and higher windows overwrite lower ones.
  for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
    Window* w = Get(*it);
    if (!w || !w->surface || !IsReallyVisible(w)) continue;
    const Surface& src = *w->surface;
    // Clips the window to the desktop on all four sides. A 100-pixel-wide surface at left -10
    // gives x0 = 0 and x1 = 90, and the copy starts at its column 10.
    int x0 = std::max(0, w->window.left), y0 = std::max(0, w->window.top);
    int x1 = std::min(out->Width(), w->window.left + src.Width());
    int y1 = std::min(out->Height(), w->window.top + src.Height());
    if (x0 >= x1 || y0 >= y1) continue;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* from =
          src.Row(y - w->window.top) + static_cast<size_t>(x0 - w->window.left) * 4;
      std::memcpy(out->Row(y) + static_cast<size_t>(x0) * 4, from,
                  static_cast<size_t>(x1 - x0) * 4);
    }
  }
  s.desktopDirty = false;
}

// Sends a frame if something changed and the interval has passed. force skips only the interval;
// an exclusive owner, a clean desktop or a lost host still stops the present.
void PresentIfDue(bool force) {
  State& s = S();
  // An exclusive display owns the host: it shows its own frames while the desktop waits.
  if (s.hostOwner) return s.hostOwner();
  if (!s.initialised || !s.desktopDirty || s.hostLost) return;
  uint32_t now = TimeGetTime();
  // desktopDirty stays set here, so the change is not lost but goes out with a later call. After a
  // present at 1000, a call at 1010 waits and one at 1015 goes through.
  if (!force && s.hostOpen && now - s.lastPresent < kFrameInterval) return;
  HostBackend* host = GetHost();
  // The main window draws its own frame; the host adds none while it shows only that window.
  bool framed = !HostFollowsMainWindow();
  if (framed != s.hostFramed) {
    s.hostFramed = framed;
    host->SetFramed(framed);
  }
  if (!s.hostOpen) {
    // The host window appears with the first visible top-level window.
    bool anyVisible = false;
    for (Hwnd h : s.topLevels) {
      Window* w = Get(h);
      anyVisible |= w && (w->style & kWsVisible);
    }
    // Nothing is visible yet. The dirty flag is kept, so the next call looks again.
    if (!anyVisible) return;
    Size size = GetDesktopSize();
    if (!host->Open(size.cx, size.cy)) {
      DebugPrintf("Desktop: the host would not open a %d x %d desktop\n", size.cx, size.cy);
      // Clearing the flag stops a failing open from being retried on each call; the next change to
      // the desktop tries again.
      s.desktopDirty = false;
      return;
    }
    s.hostOpen = true;
    // Title and full-screen mode may have been set while the host was closed, when they were only
    // stored, so they are applied now.
    host->SetTitle(s.hostTitle.c_str());
    if (gFullScreen) host->SetFullScreen(true);
  }
  PresentComposedDesktop();
  s.lastPresent = now;
}

void PresentComposedDesktop() {
  State& s = S();
  if (!s.initialised || !s.hostOpen || s.hostLost) return;
  ComposeDesktop();
  if (!s.composed) return;
  HostFrame frame;
  frame.width = s.composed->Width();
  frame.height = s.composed->Height();
  frame.bpp = 32;
  frame.pitch = s.composed->Stride();
  frame.pixels = s.composed->Bits();
  GetHost()->Present(frame);
  // The frame just shown starts at the desktop's corner, so host and desktop coordinates coincide
  // again.
  s.hostShowsMainClient = false;
}

// Switches how HostToDesktop and DesktopToHost map points: while set, the host's corner is the
// main window's client corner.
void SetHostShowsMainClient(bool shows) { S().hostShowsMainClient = shows; }

namespace {
// Where the host's pixel (0, 0) is on the desktop.
Point HostOrigin() {
  State& s = S();
  Point origin{0, 0};
  // The origin starts at (0, 0), so mapping it gives the client corner itself. With that corner at
  // (4, 23), host point (10, 10) is desktop point (14, 33).
  if (s.hostShowsMainClient && Get(s.mainWindow)) plat::ClientToScreen(s.mainWindow, &origin);
  return origin;
}
}  // namespace

Point HostToDesktop(Point host) {
  const Point origin = HostOrigin();
  return Point{host.x + origin.x, host.y + origin.y};
}

// Exact inverse of HostToDesktop as long as the main window and the flag do not change in between.
Point DesktopToHost(Point desktop) {
  const Point origin = HostOrigin();
  return Point{desktop.x - origin.x, desktop.y - origin.y};
}

// Stores the title even with the host closed, for PresentIfDue to use when it opens. With no main
// window the title becomes empty.
void MainWindowChanged() {
  State& s = S();
  Window* w = Get(s.mainWindow);
  s.hostTitle = w ? w->text : std::string();
  if (s.hostOpen) GetHost()->SetTitle(s.hostTitle.c_str());
}

}  // namespace win

using namespace win;

void SetMainWindow(Hwnd hwnd) {
  EnsureStarted();
  State& s = S();
  Window* w = Get(hwnd);
  // Null is accepted and clears the main window; a dead handle or a child window leaves the
  // current one in place.
  if (hwnd && (!w || !IsTopLevel(w))) return;
  s.mainWindow = hwnd;
  MainWindowChanged();
}

Hwnd GetMainWindow() { return Get(S().mainWindow) ? S().mainWindow : nullptr; }

void SetHostFullScreen(bool fullScreen) {
  EnsureStarted();
  gFullScreen = fullScreen;
  if (S().hostOpen) GetHost()->SetFullScreen(fullScreen);
}

// An open host is asked for its actual state; the stored request answers only while there is none.
bool IsHostFullScreen() { return S().hostOpen ? GetHost()->IsFullScreen() : gFullScreen; }

void PresentDesktop() {
  EnsureStarted();
  // PresentIfDue returns early on a clean desktop even when forced, so the flag has to be set
  // first.
  S().desktopDirty = true;
  PresentIfDue(true);
}

Hcursor SetCursor(Hcursor cursor) {
  EnsureStarted();
  State& s = S();
  Hcursor previous = s.currentCursor;
  // Setting the same cursor again is common while the mouse moves and needs no host call.
  if (cursor == previous) return previous;
  s.currentCursor = cursor;
  HostBackend* host = GetHost();
  if (cursor) {
    HostCursor c;
    // A system cursor travels by id alone; the image is looked up only when the id is zero.
    c.systemId = SystemCursorId(cursor);
    c.image = c.systemId ? nullptr : LookupIconImage(cursor);
    host->SetCursor(c);
  }
  // The pointer shows only with a cursor set and a count of zero or more. ShowCursor applies the
  // same two conditions.
  host->ShowCursor(cursor != nullptr && s.cursorCount >= 0);
  return previous;
}

Hcursor GetCursor() { return S().currentCursor; }

int ShowCursor(bool show) {
  EnsureStarted();
  State& s = S();
  // A counter, not a switch: from 0, two hides give -2, and the pointer returns only after two
  // shows bring it back to 0.
  s.cursorCount += show ? 1 : -1;
  GetHost()->ShowCursor(s.cursorCount >= 0 && s.currentCursor != nullptr);
  return s.cursorCount;
}

void ShutdownWindowSystem() {
  State& s = S();
  if (!s.initialised) return;
  s.shuttingDown = true;
  // Destroying a window can run handlers that create others, so it repeats until none are left,
  // and the limit of 100 rounds guarantees an end.
  for (int round = 0; round < 100 && !s.topLevels.empty(); ++round) {
    // DestroyWindow changes topLevels, so the loop walks a copy.
    std::vector<Hwnd> tops = s.topLevels;
    for (Hwnd h : tops) DestroyWindow(h);
  }
  {
    std::lock_guard<std::mutex> lock(s.postedLock);
    s.posted.clear();
  }
  s.raw.clear();
  s.input.clear();
  s.timers.clear();
  s.hooks.clear();
  s.quit = false;
  s.hostLost = false;
  s.hostFramed = true;
  s.sessionEnding = false;
  s.active = s.focus = s.capture = s.activeBeforeHostLost = nullptr;
  s.mainWindow = nullptr;
  s.hostTitle.clear();
  s.appActive = true;
  s.cursorCount = 0;
  s.lastClickTime = 0;
  // -1 matches no button, so the first click afterwards cannot pair with one from before the
  // shutdown.
  s.lastClickButton = -1;
  s.lastWasDouble = false;
  std::memset(s.keys, 0, sizeof s.keys);
  std::memset(s.asyncKeys, 0, sizeof s.asyncKeys);
  s.cursor = Point{};
  // Classes the program registered go; the system's stay.
  std::vector<std::string> names;
  // Names are gathered first because unregistering while walking s.classes could invalidate the
  // iteration.
  for (auto& cls : s.classes) {
    if (!cls->system) names.push_back(cls->name);
  }
  for (const std::string& name : names) UnregisterClass(name.c_str(), nullptr);
  InstanceReset();
  if (s.hostOpen) {
    GetHost()->Close();
    s.hostOpen = false;
  }
  // Leaves the state ready for another use: the first visible window created later finds the
  // desktop dirty and so opens the host again.
  s.desktopDirty = true;
  s.shuttingDown = false;
}

}  // namespace plat
