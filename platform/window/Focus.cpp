// Activation of top-level windows, the keyboard focus, mouse capture and enabling, with
// the messages the system's code reacts to: WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP,
// WM_SETFOCUS, WM_KILLFOCUS, WM_CAPTURECHANGED and WM_ENABLE.
#include "platform/backend/Host.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

// The thread id WM_ACTIVATEAPP names for "another application".
constexpr LParam kOtherApplication = 1;

// True for root itself and its descendants. A null on either side gives false, so a cleared focus
// or capture belongs to no tree.
bool InTree(Hwnd root, Hwnd h) {
  if (!root || !h) return false;
  if (root == h) return true;
  return IsChild(root, h);
}

void KillFocusIn(Hwnd root) {
  State& s = S();
  if (!s.focus || !InTree(root, s.focus)) return;
  Hwnd old = s.focus;
  // Sent while s.focus still names the window, so its handler sees itself as the focus holder.
  Send(old, kWmKillFocus, 0, 0);
  s.focus = nullptr;
}

}  // namespace

// Moves activation from the old top-level window to the new one. A child stands for its top-level
// window, and null just deactivates. Each message may run code that destroys either window, hence
// the repeated lookups.
void Activate(Hwnd hwnd, uint32_t how) {
  State& s = S();
  Window* w = Get(hwnd);
  if (w && !IsTopLevel(w)) {
    w = TopLevelOf(w);
    hwnd = w ? w->handle : nullptr;
  }
  // Menu windows never become active, so opening one leaves the current window's activation and
  // focus alone.
  if (w && w->cls->atom == kMenuClassAtom) return;
  Hwnd old = s.active;
  if (old == hwnd) return;
  if (Get(old)) {
    // Cleared before the messages, so handlers find no active window while the change is under
    // way.
    s.active = nullptr;
    Send(old, kWmNcActivate, 0, reinterpret_cast<LParam>(hwnd));
    Send(old, kWmActivate, MakeWParam(kWaInactive, IsIconic(old) ? 1 : 0),
         reinterpret_cast<LParam>(hwnd));
    KillFocusIn(old);
  }
  w = Get(hwnd);
  if (!w) {
    s.active = nullptr;
    return;
  }
  s.active = hwnd;
  // Activation also raises the window, though LinkWindow still keeps it below topmost windows
  // unless it is topmost itself.
  LinkWindow(w, kHwndTop);
  GeometryChanged();
  DesktopDirty();
  // Each owner up the chain records the window, not only the direct one.
  for (Window* o = Get(w->owner); o; o = Get(o->owner)) o->lastActivePopup = hwnd;
  Send(hwnd, kWmNcActivate, 1, reinterpret_cast<LParam>(old));
  if (!Get(hwnd)) return;
  Send(hwnd, kWmActivate, MakeWParam(how, IsIconic(hwnd) ? 1 : 0),
       reinterpret_cast<LParam>(Get(old) ? old : nullptr));
}

// Both directions first compare with appActive, so a repeated report from the host sends no second
// round of messages.
void HostFocusChanged(bool gained) {
  State& s = S();
  if (gained) {
    if (s.appActive) return;
    s.appActive = true;
    std::vector<Hwnd> tops = s.topLevels;
    for (Hwnd h : tops) Send(h, kWmActivateApp, 1, kOtherApplication);
    // Goes back to the window that was active when the host lost focus, or to the best candidate
    // in z order if that one is gone.
    Hwnd next = Get(s.activeBeforeHostLost) ? s.activeBeforeHostLost : NextToActivate(nullptr);
    s.activeBeforeHostLost = nullptr;
    if (next) Activate(next, kWaActive);
    return;
  }
  if (!s.appActive) return;
  s.appActive = false;
  Hwnd old = s.active;
  // Saved before the deactivation below, which would otherwise erase it.
  s.activeBeforeHostLost = old;
  if (Get(old)) {
    s.active = nullptr;
    Send(old, kWmNcActivate, 0, 0);
    Send(old, kWmActivate, MakeWParam(kWaInactive, IsIconic(old) ? 1 : 0), 0);
  }
  // Also drops a handle whose window no longer exists, and any activation made by the handlers
  // above.
  s.active = nullptr;
  std::vector<Hwnd> tops = s.topLevels;
  for (Hwnd h : tops) Send(h, kWmActivateApp, 0, kOtherApplication);
  if (s.focus) {
    Hwnd f = s.focus;
    Send(f, kWmKillFocus, 0, 0);
    s.focus = nullptr;
  }
  if (s.capture) ReleaseCapture();
}

void FocusLostBy(Window* w) {
  State& s = S();
  if (!w || !s.focus || !InTree(w->handle, s.focus)) return;
  Window* parent = ParentOf(w);
  // Focus moves up one level only if the parent is visible, enabled and not itself being
  // destroyed. Otherwise no window has it.
  if (parent && IsReallyVisible(parent) && !(parent->style & kWsDisabled) && !parent->destroying) {
    SetFocus(parent->handle);
  } else {
    SetFocus(nullptr);
  }
}

// Takes a window that is going away out of the shared state: capture first, then focus, then
// activation. The handle must still be valid, since the handlers called here look it up.
void WindowGoing(Window* w) {
  State& s = S();
  Hwnd hwnd = w->handle;
  if (s.capture && InTree(hwnd, s.capture)) ReleaseCapture();
  if (s.focus && InTree(hwnd, s.focus)) {
    // A top-level window has no parent to inherit the focus, so it is simply dropped; a child's
    // focus goes through FocusLostBy.
    if (!w->parent) {
      Hwnd f = s.focus;
      s.focus = nullptr;
      Send(f, kWmKillFocus, 0, 0);
    } else {
      FocusLostBy(w);
    }
  }
  if (s.active == hwnd) Activate(NextToActivate(hwnd), kWaActive);
  // Keeps HostFocusChanged from later returning to a window that is gone.
  if (s.activeBeforeHostLost == hwnd) s.activeBeforeHostLost = nullptr;
}

}  // namespace win

using namespace win;

Hwnd GetActiveWindow() { return Get(S().active) ? S().active : nullptr; }

Hwnd SetActiveWindow(Hwnd hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  // A window with a remote entry is only asked to raise itself; no local activation state changes.
  if (!w->remote.empty()) {
    InstanceRequestRaise(w);
    return nullptr;
  }
  w = TopLevelOf(w);
  if (!w || (w->style & kWsDisabled)) return nullptr;
  Hwnd old = GetActiveWindow();
  Activate(w->handle, kWaActive);
  (void)s;
  return old;
}

// There is a foreground window only while the application has the host's focus.
Hwnd GetForegroundWindow() { return S().appActive ? GetActiveWindow() : nullptr; }

bool SetForegroundWindow(Hwnd hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return false;
  if (!w->remote.empty()) return InstanceRequestRaise(w);
  w = TopLevelOf(w);
  if (!w) return false;
  GetHost()->Raise();
  // Reports the regained focus first, so WM_ACTIVATEAPP goes out and appActive is set before the
  // requested window is activated.
  if (!s.appActive) HostFocusChanged(true);
  Activate(w->handle, kWaActive);
  return true;
}

Hwnd GetFocus() { return Get(S().focus) ? S().focus : nullptr; }

Hwnd SetFocus(Hwnd hwnd) {
  State& s = S();
  Hwnd old = GetFocus();
  if (!hwnd) {
    if (old) {
      Send(old, kWmKillFocus, 0, 0);
      s.focus = nullptr;
    }
    return old;
  }
  Window* w = Get(hwnd);
  if (!w || hwnd == s.desktop) return nullptr;
  if (w->style & kWsDisabled) return nullptr;
  // One disabled ancestor is enough to refuse, even if the window itself is enabled.
  for (Window* a = ParentOf(w); a; a = ParentOf(a)) {
    if (a->style & kWsDisabled) return nullptr;
  }
  Window* top = TopLevelOf(w);
  if (!top) return nullptr;
  if (s.active != top->handle) {
    // The focus can only be inside the active window. Activating may run handlers that move the
    // focus or destroy the target, so both are read again below.
    Activate(top->handle, kWaActive);
    if (!Get(hwnd)) return nullptr;
    old = GetFocus();
  }
  if (old == hwnd) return old;
  if (old) {
    Send(old, kWmKillFocus, reinterpret_cast<WParam>(hwnd), 0);
    if (!Get(hwnd)) return old;
  }
  s.focus = hwnd;
  // The previous holder is named only if it survived its own WM_KILLFOCUS.
  Send(hwnd, kWmSetFocus, reinterpret_cast<WParam>(Get(old) ? old : nullptr), 0);
  return old;
}

Hwnd GetCapture() { return Get(S().capture) ? S().capture : nullptr; }

Hwnd SetCapture(Hwnd hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  Hwnd old = GetCapture();
  if (old == hwnd) return old;
  // Stored before the message, so the old holder's handler already sees the new one through
  // GetCapture.
  s.capture = hwnd;
  if (old) Send(old, kWmCaptureChanged, 0, reinterpret_cast<LParam>(hwnd));
  return old;
}

bool ReleaseCapture() {
  State& s = S();
  Hwnd old = GetCapture();
  // Cleared before the message, so a handler that releases again finds nothing held and the
  // exchange ends.
  s.capture = nullptr;
  if (old) Send(old, kWmCaptureChanged, 0, 0);
  return true;
}

bool EnableWindow(Hwnd hwnd, bool enable) {
  State& s = S();
  Window* w = Get(hwnd);
  if (!w) return false;
  bool wasDisabled = (w->style & kWsDisabled) != 0;
  // No change, no messages: enabling an enabled window compares true with true and returns false,
  // its previous disabled state.
  if (enable == !wasDisabled) return wasDisabled;
  if (!enable) {
    // Sent while the window is still enabled, so it can end a drag or menu before input stops.
    Send(hwnd, kWmCancelMode, 0, 0);
    w = Get(hwnd);
    if (!w) return wasDisabled;
    w->style |= kWsDisabled;
    // A disabled window must keep neither capture nor focus, including those held by its
    // descendants.
    if (s.capture && InTree(hwnd, s.capture)) ReleaseCapture();
    w = Get(hwnd);
    if (!w) return wasDisabled;
    if (s.focus && InTree(hwnd, s.focus)) {
      if (w->parent) {
        FocusLostBy(w);
      } else {
        SetFocus(nullptr);
      }
    }
  } else {
    w->style &= ~kWsDisabled;
  }
  GeometryChanged();
  Send(hwnd, kWmEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

}  // namespace plat
