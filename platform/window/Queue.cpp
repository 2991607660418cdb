// The message queue: posted messages, input turned into mouse and key messages, the quit
// message, WM_PAINT and WM_TIMER synthesised when nothing else waits, sending, dispatching,
// character translation, timers and the waiting of window-system loops.
#include <algorithm>

#include "platform/backend/Host.h"
#include "platform/input/Input.h"
#include "platform/kernel/Threads.h"
#include "platform/base/Metrics.h"
#include "platform/window/WindowImpl.h"

namespace plat {
namespace win {

namespace {

// WaitForWork and PollForInput call this hook, and only on the headless backend. While it is null
// they report that nothing can come as soon as nothing is waiting.
ModalHookFn gModalHook = nullptr;
void* gModalContext = nullptr;

// Both bounds are inclusive, and the pair 0, 0 means no filter at all. A range of 0 to 5 still
// filters.
bool InRange(uint32_t message, uint32_t lo, uint32_t hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

bool ForFilter(Hwnd target, Hwnd filter) {
  if (!filter) return true;
  // The handle value -1 selects messages posted without a window, which a null filter would return
  // along with the others.
  if (filter == HandleFromValue<Hwnd>(static_cast<uintptr_t>(-1))) return target == nullptr;
  // IsChild climbs the whole parent chain, so a filter on a dialog also lets through messages for
  // controls nested at any depth.
  return target == filter || IsChild(filter, target);
}

// Reads the async key table, which QueueRawInput updates before it calls here. A button press
// therefore carries its own flag, and the matching release no longer does.
uint32_t ModifierFlags() {
  State& s = S();
  uint32_t mk = 0;
  if (s.asyncKeys[kVkLButton] & 0x80) mk |= kMkLButton;
  if (s.asyncKeys[kVkRButton] & 0x80) mk |= kMkRButton;
  if (s.asyncKeys[kVkMButton] & 0x80) mk |= kMkMButton;
  if (s.asyncKeys[kVkShift] & 0x80) mk |= kMkShift;
  if (s.asyncKeys[kVkControl] & 0x80) mk |= kMkControl;
  return mk;
}

uint32_t ClientButtonMessage(int button, bool down, bool dbl) {
  static const uint32_t kDown[3] = {kWmLButtonDown, kWmRButtonDown, kWmMButtonDown};
  static const uint32_t kUp[3] = {kWmLButtonUp, kWmRButtonUp, kWmMButtonUp};
  static const uint32_t kDbl[3] = {kWmLButtonDblClk, kWmRButtonDblClk, kWmMButtonDblClk};
  // Button numbers outside 0 to 2 are pulled into the tables, so 5 counts as the middle button.
  // For a release, dbl is ignored.
  button = std::clamp(button, 0, 2);
  return !down ? kUp[button] : (dbl ? kDbl[button] : kDown[button]);
}

uint32_t NcMessage(uint32_t client) {
  switch (client) {
    case kWmMouseMove:
      return kWmNcMouseMove;
    case kWmLButtonDown:
      return kWmNcLButtonDown;
    case kWmLButtonUp:
      return kWmNcLButtonUp;
    case kWmLButtonDblClk:
      return kWmNcLButtonDblClk;
    case kWmRButtonDown:
      return kWmNcRButtonDown;
    case kWmRButtonUp:
      return kWmNcRButtonUp;
    case kWmRButtonDblClk:
      return kWmNcRButtonDblClk;
    case kWmMButtonDown:
      return kWmNcMButtonDown;
    case kWmMButtonUp:
      return kWmNcMButtonUp;
    // The callers pass a move or one of the nine button messages. Nine of these ten have a case
    // above, which leaves the middle double click for the default.
    default:
      return kWmNcMButtonDblClk;
  }
}

// Turns one raw mouse event into a message for the window under the pointer (or the
// capture); false when it gives none (an activation click that is eaten, a click on a
// disabled window, the bare desktop).
bool ConvertMouse(const RawInput& r, Msg* out) {
  State& s = S();
  Point pt{r.x, r.y};
  // QueueRawInput has already moved the cursor to the newest event. It is set back here to the
  // place of the event being converted, so handlers run from below see matching coordinates.
  s.cursor = pt;
  if (r.kind == RawInput::Kind::Wheel) {
    // The wheel follows the keyboard focus and not the pointer, and its position stays in screen
    // coordinates. The signed wheel amount is cut to 16 bits, so -120 travels as 0xFF88.
    Hwnd target = GetFocus() ? GetFocus() : GetActiveWindow();
    if (!target) return false;
    *out = Msg{target,
               kWmMouseWheel,
               MakeWParam(r.mk, static_cast<uint32_t>(r.wheel) & 0xFFFF),
               PointToLParam(pt),
               r.time,
               pt};
    return true;
  }
  bool down = r.kind == RawInput::Kind::Button && r.down;
  uint32_t clientMessage =
      r.kind == RawInput::Kind::Move ? kWmMouseMove : ClientButtonMessage(r.button, r.down, false);
  Hwnd target;
  int hit = kHtClient;
  Hwnd capture = GetCapture();
  // With capture there is no hit test, no kWmSetCursor and no activation. The event goes to the
  // capturing window as client input, even when the pointer is outside it.
  if (capture) {
    target = capture;
  } else {
    target = HitTestPoint(pt, &hit);
    if (target == s.desktop || !Get(target)) return false;
    Send(target, kWmSetCursor, reinterpret_cast<WParam>(target),
         MakeLParam(static_cast<uint32_t>(hit) & 0xFFFF, clientMessage));
    // The procedure just called may have destroyed the target, so the handle is looked up again
    // after each Send in this block.
    if (!Get(target)) return false;
    if (hit == kHtError) return false;
    if (down) {
      // Activation is asked for on a press alone, and only when the top-level window is not active
      // yet, is not a menu and does not carry kWsExNoActivate.
      Window* top = TopLevelOf(Get(target));
      if (top && top->handle != s.active && top->cls->atom != kMenuClassAtom &&
          !(top->exStyle & kWsExNoActivate)) {
        LResult ma = Send(target, kWmMouseActivate, reinterpret_cast<WParam>(top->handle),
                          MakeLParam(static_cast<uint32_t>(hit) & 0xFFFF, clientMessage));
        // An answer of 0 counts as kMaActivate, so a procedure that ignores the question still
        // gets its window activated.
        if (ma == kMaActivate || ma == kMaActivateAndEat || ma == 0)
          Activate(top->handle, kWaClickActive);
        // Activation comes first: kMaActivateAndEat brings the window forward and then swallows
        // the press, while kMaNoActivateAndEat just swallows it.
        if (ma == kMaActivateAndEat || ma == kMaNoActivateAndEat) return false;
        if (!Get(target)) return false;
      }
    }
  }
  Window* w = Get(target);
  if (!w) return false;
  bool client = capture || hit == kHtClient;
  // Double clicks: a second press of the same button on the same window, soon and near.
  if (down) {
    // Half the metric is allowed to either side. With a metric of 4, a press up to 2 pixels left
    // or right of the last one is near.
    bool near = std::abs(pt.x - s.lastClickPos.x) <= GetSystemMetrics(kSmCxDoubleClk) / 2 &&
                std::abs(pt.y - s.lastClickPos.y) <= GetSystemMetrics(kSmCyDoubleClk) / 2;
    // lastWasDouble stops a run of fast presses from being double each time: four presses give
    // down, double, down, double. The hit code must match too, so a press on the caption followed
    // by one in the client area is not a pair.
    bool dbl = !s.lastWasDouble && s.lastClickButton == r.button && s.lastClickWindow == target &&
               s.lastClickHit == hit && near && r.time - s.lastClickTime <= GetDoubleClickTime();
    // A class without kCsDblClks gets a plain press in its client area. Presses on the frame stay
    // double whatever the class style says.
    if (dbl && client && !(w->cls->style & kCsDblClks)) dbl = false;
    s.lastWasDouble = dbl;
    s.lastClickTime = r.time;
    s.lastClickButton = r.button;
    s.lastClickPos = pt;
    s.lastClickWindow = target;
    s.lastClickHit = hit;
    if (dbl) clientMessage = ClientButtonMessage(r.button, true, true);
  }
  // Client messages carry the key flags and client coordinates. Frame messages carry the hit code
  // in their place and keep screen coordinates.
  if (client) {
    Point c = pt;
    ScreenToClient(target, &c);
    *out = Msg{target, clientMessage, r.mk, PointToLParam(c), r.time, pt};
  } else {
    *out = Msg{target,
               NcMessage(clientMessage),
               static_cast<WParam>(static_cast<intptr_t>(hit)),
               PointToLParam(pt),
               r.time,
               pt};
  }
  return true;
}

bool ConvertKey(const RawInput& r, Msg* out) {
  State& s = S();
  Hwnd focus = GetFocus();
  // Without a focus window the key goes to the active window, and the !focus term below turns it
  // into a system key.
  Hwnd target = focus ? focus : GetActiveWindow();
  if (!target) return false;
  uint8_t vk = r.key.vk;
  // QueueRawInput takes r.alt after updating the key table, so a press of Alt is named here as
  // well to mark its own message.
  bool alt = r.alt || (vk == kVkMenu && r.down);
  bool ctrl = r.ctrl;
  // Alt together with Ctrl stays an ordinary key, unless the key is F10 or nothing has the focus.
  // The release of Alt is a system key even though Alt is no longer down by then.
  bool sys = (alt && !ctrl) || vk == kVkF10 || (vk == kVkMenu && !ctrl) || !focus;
  // The low word is a repeat count of 1 and bits 16 to 23 hold the scan code. Scan code 0x1E gives
  // 0x001E0001 on the first press; its release also sets bits 30 and 31, giving 0xC01E0001.
  uint32_t lp = 1u | (static_cast<uint32_t>(r.key.scan & 0xFF) << 16);
  if (r.key.extended) lp |= 1u << 24;
  if (alt && sys) lp |= 1u << 29;
  if (!r.down || r.repeat) lp |= 1u << 30;
  if (!r.down) lp |= 1u << 31;
  uint32_t message = r.down ? (sys ? kWmSysKeyDown : kWmKeyDown) : (sys ? kWmSysKeyUp : kWmKeyUp);
  *out = Msg{target, message, vk, static_cast<LParam>(static_cast<int32_t>(lp)), r.time, s.cursor};
  // TranslateMessage compares a message with this record, by time and key, to find the character
  // the host delivered with the press.
  if (r.down) {
    s.lastKeyDown = r;
    s.lastKeyTime = r.time;
  }
  return true;
}

bool Convert(const RawInput& r, Msg* out) {
  switch (r.kind) {
    case RawInput::Kind::Key:
      return ConvertKey(r, out);
    case RawInput::Kind::Char: {
      // A character that arrives as text skips the key messages and TranslateMessage; it becomes
      // kWmChar at once, with a repeat count of 1.
      Hwnd target = GetFocus() ? GetFocus() : GetActiveWindow();
      if (!target) return false;
      *out = Msg{target, kWmChar, r.character, 1, r.time, S().cursor};
      return true;
    }
    default:
      // Stored before ConvertMouse, because that call sends messages and the handlers should find
      // the values of this event.
      S().inputOnScreen = r.onScreen;
      S().inputScreen = r.screen;
      return ConvertMouse(r, out);
  }
}

// The signed difference keeps the order right when the clock wraps. With due at 5 and now at
// 0xFFFFFFFB the result is -10, so the timer is not due. This holds for distances below 2^31,
// which the upper limit in SetTimer respects.
bool TimerDue(const Timer& t, uint32_t now) { return static_cast<int32_t>(now - t.due) >= 0; }

// Looks without removing anything and applies no filter, so true does not promise that a filtered
// PeekMessage finds a message. Only the posted list needs the lock, since other threads add to it
// through PostMessage.
bool AnythingWaiting() {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.postedLock);
    if (!s.posted.empty()) return true;
  }
  if (!s.raw.empty() || !s.input.empty() || s.quit) return true;
  if (FindPaintWindow(nullptr)) return true;
  uint32_t now = TimeGetTime();
  for (const Timer& t : s.timers) {
    if (TimerDue(t, now)) return true;
  }
  return false;
}

uint32_t NextTimerIn() {
  State& s = S();
  uint32_t now = TimeGetTime();
  // The answer is capped at 1000 when no timer is closer, and is 0 as soon as one is due.
  uint32_t best = 1000;
  for (const Timer& t : s.timers) {
    int32_t left = static_cast<int32_t>(t.due - now);
    if (left <= 0) return 0;
    best = std::min(best, static_cast<uint32_t>(left));
  }
  return best;
}

}  // namespace

void SetModalHook(ModalHookFn hook, void* context) {
  // The context pointer is handed back to the hook unchanged on each call.
  gModalHook = hook;
  gModalContext = context;
}

// Brings the async key state up to date when the event arrives, well before PeekMessage turns it
// into a message. The modifiers are stored with the event so that a late conversion still uses
// those of its own moment.
void QueueRawInput(const RawInput& input) {
  State& s = S();
  RawInput r = input;
  if (r.kind == RawInput::Kind::Key) {
    UpdateAsyncKey(r.key, r.down);
  } else if (r.kind == RawInput::Kind::Button) {
    static const uint8_t kVk[3] = {kVkLButton, kVkRButton, kVkMButton};
    s.asyncKeys[kVk[std::clamp(r.button, 0, 2)]] = r.down ? 0x80 : 0;
  }
  if (r.kind == RawInput::Kind::Move || r.kind == RawInput::Kind::Button ||
      r.kind == RawInput::Kind::Wheel) {
    s.cursor = Point{r.x, r.y};
  }
  r.alt = (s.asyncKeys[kVkMenu] & 0x80) != 0;
  r.ctrl = (s.asyncKeys[kVkControl] & 0x80) != 0;
  r.mk = ModifierFlags();
  // Only the latest of several moves in a row matters, as on the original.
  if (r.kind == RawInput::Kind::Move && !s.raw.empty() &&
      s.raw.back().kind == RawInput::Kind::Move) {
    // Only the last entry is replaced, so move, press, move stays three entries and the press
    // keeps its place between them.
    s.raw.back() = r;
    return;
  }
  s.raw.push_back(r);
}

void EndSession(LParam how) {
  State& s = S();
  // PumpHost can report both a signal and a lost host, and handlers called below may pump again;
  // the flag lets the session end once.
  if (s.sessionEnding) return;
  s.sessionEnding = true;
  DebugPrintf("EndSession: the session ends (%s)\n",
              how == kEndSessionCloseApp ? "the host window went" : "a signal");
  // The answers do not matter: this end cannot be refused.
  std::vector<Hwnd> tops = s.topLevels;
  // The loops walk a copy and check each handle, because a handler may create or destroy windows.
  // Every window is asked before the first is told that the session ends.
  for (Hwnd h : tops) {
    if (Get(h)) Send(h, kWmQueryEndSession, 0, how);
  }
  for (Hwnd h : tops) {
    if (Get(h)) Send(h, kWmEndSession, 1, how);
  }
  // The quit flag lets message loops leave on their own after the handlers have had their say.
  PostQuitMessage(0);
}

void PumpHost() {
  State& s = S();
  if (TakeSessionSignal() != 0) EndSession(0);
  HostBackend* host = GetHost();
  HostEvent e;
  int guard = 0;
  // At most 10000 events are taken in one call, so a host that keeps producing them cannot hold
  // the caller here for ever.
  while (guard++ < 10000 && host->PollEvent(&e)) {
    uint32_t time = e.time ? e.time : TimeGetTime();
    switch (e.type) {
      case HostEvent::Type::Lost:
        // Cleared before any handler runs. With hostOpen false, PostMessage on another thread no
        // longer tries to wake the host.
        s.hostLost = true;
        s.hostOpen = false;
        EndSession(kEndSessionCloseApp);
        break;
      case HostEvent::Type::Quit:
        // Closing the host window is passed on as a close command, which leaves the decision to
        // the main window's procedure. Without a main window the loop is told to quit directly.
        if (Get(s.mainWindow)) {
          PostMessage(s.mainWindow, kWmSysCommand, kScClose, 0);
        } else {
          PostQuitMessage(0);
        }
        break;
      case HostEvent::Type::FocusGained:
        HostFocusChanged(true);
        break;
      case HostEvent::Type::FocusLost:
        HostFocusChanged(false);
        break;
      case HostEvent::Type::Minimized:
        // The state is tested first so that a host event which merely echoes the window's own
        // change posts no second command.
        if (Get(s.mainWindow) && !IsIconic(s.mainWindow))
          PostMessage(s.mainWindow, kWmSysCommand, kScMinimize, 0);
        break;
      case HostEvent::Type::Restored:
        // The user brought the host window back (from the task bar, or out of the host's
        // maximised state): the main window follows.
        if (Get(s.mainWindow) &&
            (IsIconic(s.mainWindow) || (IsZoomed(s.mainWindow) && HostFollowsMainWindow())))
          PostMessage(s.mainWindow, kWmSysCommand, kScRestore, 0);
        DesktopDirty();
        break;
      case HostEvent::Type::Exposed:
        DesktopDirty();
        break;
      case HostEvent::Type::MouseMove:
        QueuePointerMove(HostToDesktop(Point{e.x, e.y}), time, e.onScreen,
                         Point{e.screenX, e.screenY});
        break;
      case HostEvent::Type::MouseButton: {
        // A host without a window manager cannot minimise its window, and a desktop with
        // only a minimised main window shows nothing to click: any click brings it back.
        if (e.down && Get(s.mainWindow) && IsIconic(s.mainWindow) && s.modalDepth == 0) {
          PostMessage(s.mainWindow, kWmSysCommand, kScRestore, 0);
          break;
        }
        RawInput r;
        r.kind = RawInput::Kind::Button;
        const Point at = HostToDesktop(Point{e.x, e.y});
        r.x = at.x;
        r.y = at.y;
        r.button = e.button;
        r.down = e.down;
        r.time = time;
        r.onScreen = e.onScreen;
        r.screen = Point{e.screenX, e.screenY};
        QueueRawInput(r);
        break;
      }
      case HostEvent::Type::MouseWheel: {
        RawInput r;
        r.kind = RawInput::Kind::Wheel;
        const Point at = HostToDesktop(Point{e.x, e.y});
        r.x = at.x;
        r.y = at.y;
        r.wheel = e.wheel;
        r.time = time;
        QueueRawInput(r);
        break;
      }
      case HostEvent::Type::Key: {
        RawInput r;
        r.kind = RawInput::Kind::Key;
        r.key = e.key;
        r.down = e.down;
        r.repeat = e.repeat;
        r.character = e.character;
        // Kept with the event so that TranslateMessage knows whether the host supplies printable
        // characters itself.
        r.hostText = s.hostText;
        r.time = time;
        // Keys without a virtual code are dropped, as are text events without a character further
        // down.
        if (r.key.vk) QueueRawInput(r);
        break;
      }
      case HostEvent::Type::Text: {
        RawInput r;
        r.kind = RawInput::Kind::Char;
        r.character = e.character;
        r.time = time;
        if (r.character) QueueRawInput(r);
        break;
      }
      default:
        break;
    }
  }
}

// Called while a window is being taken apart, so that no timer entry outlives its handle.
void RemoveTimers(Hwnd hwnd) {
  auto& timers = S().timers;
  timers.erase(
      std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
      timers.end());
}

// False means that nothing waits and nothing more can come, which happens on the headless backend
// alone. Elsewhere the answer is true even when the wait just ran out, so callers have to look
// again.
bool WaitForWork(ModalLoop loop, Hwnd hwnd) {
  State& s = S();
  PresentIfDue(true);
  HostBackend* host = GetHost();
  if (std::string(host->Name()) == "headless") {
    if (AnythingWaiting()) return true;
    if (!gModalHook) return false;
    // The hook may post messages or feed the host. The pump afterwards collects host events before
    // the last look.
    gModalHook(loop, hwnd, gModalContext);
    PumpHost();
    return AnythingWaiting();
  }
  (void)s;
  // The wait ends at the next timer, or after 50 milliseconds at the latest; a timer that is
  // already due makes it 0.
  host->WaitEvent(std::min<uint32_t>(NextTimerIn(), 50));
  return true;
}

}  // namespace win

using namespace win;

LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  EnsureStarted();
  if (hwnd == kHwndBroadcast) {
    // A copy is walked because the procedures called may change the list. The single answers are
    // dropped and the broadcast returns 1.
    std::vector<Hwnd> tops = S().topLevels;
    for (Hwnd h : tops) Send(h, message, wParam, lParam);
    return 1;
  }
  return Send(hwnd, message, wParam, lParam);
}

bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  State& s = S();
  // Before startup, whichever thread calls counts as the main one, and EnsureStarted then records
  // it as such.
  bool mainThread = !s.initialised || GetCurrentThreadId() == s.mainThread;
  if (mainThread) EnsureStarted();
  if (hwnd == kHwndBroadcast) {
    std::vector<Hwnd> tops = s.topLevels;
    for (Hwnd h : tops) PostMessage(h, message, wParam, lParam);
    return true;
  }
  // The window table is consulted on the main thread only. A message posted from elsewhere to a
  // dead window is accepted and dropped later by PeekMessage.
  if (mainThread && hwnd && !Get(hwnd)) return false;
  {
    std::lock_guard<std::mutex> lock(s.postedLock);
    s.posted.push_back(
        Msg{hwnd, message, wParam, lParam, TimeGetTime(), mainThread ? s.cursor : Point{}});
  }
  // The wake comes after the lock is released, so the main thread can take the message at once
  // instead of running into the held lock.
  if (!mainThread && s.hostOpen) GetHost()->Wake();
  return true;
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  // Quitting is a flag and not a queue entry, so posted messages and input that match the filter
  // are delivered before it.
  s.quit = true;
  s.quitCode = exitCode;
}

bool PeekMessage(Msg* msg, Hwnd hwnd, uint32_t lo, uint32_t hi, uint32_t flags) {
  EnsureStarted();
  State& s = S();
  if (!msg) return false;
  bool threadOnly = hwnd == HandleFromValue<Hwnd>(static_cast<uintptr_t>(-1));
  if (hwnd && !threadOnly && !Get(hwnd)) return false;
  bool remove = (flags & kPmRemove) != 0;
  PumpHost();
  InstanceServiceRequests();
  // Posted messages first; those for windows that are gone are dropped.
  {
    // The lock is held for the whole scan. No window procedure may run inside it, since one that
    // posts a message would wait for this same lock.
    std::lock_guard<std::mutex> lock(s.postedLock);
    for (size_t i = 0; i < s.posted.size();) {
      Msg& m = s.posted[i];
      if (m.hwnd && !Get(m.hwnd)) {
        s.posted.erase(s.posted.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (ForFilter(m.hwnd, hwnd) && InRange(m.message, lo, hi)) {
        *msg = m;
        if (remove) s.posted.erase(s.posted.begin() + static_cast<std::ptrdiff_t>(i));
        s.current = *msg;
        return true;
      }
      ++i;
    }
  }
  // Input, turned into messages as it is reached.
  for (int guard = 0; guard < 100000; ++guard) {
    for (size_t i = 0; i < s.input.size(); ++i) {
      Msg& m = s.input[i];
      if (!Get(m.hwnd)) {
        s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
        // At index 0 this wraps round and the loop's increment brings it back to 0, so the entry
        // that moved into the gap is looked at next.
        --i;
        continue;
      }
      if (ForFilter(m.hwnd, hwnd) && InRange(m.message, lo, hi)) {
        *msg = m;
        if (remove) {
          s.input.erase(s.input.begin() + static_cast<std::ptrdiff_t>(i));
          // The key state changes when the message is removed and not when it is only looked at,
          // so it stays in step with what the program has read.
          ApplyKeyMessage(*msg);
        }
        s.current = *msg;
        return true;
      }
    }
    if (s.raw.empty()) break;
    RawInput r = s.raw.front();
    // Taken off before Convert, which sends messages: a handler that reads the queue itself must
    // not meet the same event again.
    s.raw.pop_front();
    Msg converted;
    // Events are converted one by one, so a hit test sees the windows as earlier ones left them. A
    // message that fails the filter stays in s.input for a later call.
    if (Convert(r, &converted)) s.input.push_back(converted);
  }
  if (s.quit && InRange(kWmQuit, lo, hi)) {
    *msg = Msg{nullptr, kWmQuit, static_cast<WParam>(s.quitCode), 0, TimeGetTime(), s.cursor};
    if (remove) s.quit = false;
    s.current = *msg;
    return true;
  }
  if (!threadOnly && InRange(kWmPaint, lo, hi)) {
    Hwnd paint = FindPaintWindow(hwnd);
    // The flags are not consulted: a paint message is made anew as long as FindPaintWindow names a
    // window, and ends when painting or DispatchMessage clears its need.
    if (paint) {
      *msg = Msg{paint, kWmPaint, 0, 0, TimeGetTime(), s.cursor};
      s.current = *msg;
      return true;
    }
  }
  if (InRange(kWmTimer, lo, hi)) {
    uint32_t now = TimeGetTime();
    for (Timer& t : s.timers) {
      if (!TimerDue(t, now)) continue;
      // For the handle -1 only timers without a window qualify.
      if (threadOnly ? t.hwnd != nullptr : !ForFilter(t.hwnd, hwnd)) continue;
      if (t.hwnd && !Get(t.hwnd)) continue;
      *msg = Msg{t.hwnd, kWmTimer, t.id, reinterpret_cast<LParam>(t.proc), now, s.cursor};
      // The next tick counts from now, so missed ticks merge. A timer of 100 that was due at 1000
      // and is seen at 1350 gives one message and is due again at 1450.
      if (remove) t.due = now + t.interval;
      s.current = *msg;
      return true;
    }
  }
  // Reached when no message matched, so finished drawing is shown while the program is idle.
  PresentIfDue(false);
  return false;
}

int GetMessage(Msg* msg, Hwnd hwnd, uint32_t lo, uint32_t hi) {
  EnsureStarted();
  if (!msg) return -1;
  if (hwnd && hwnd != HandleFromValue<Hwnd>(static_cast<uintptr_t>(-1)) && !Get(hwnd)) return -1;
  for (;;) {
    // Any message with the number kWmQuit ends the loop with 0, including one that was posted by
    // hand. Bad arguments give -1 above, which a loop testing for nonzero would take as a message.
    if (PeekMessage(msg, hwnd, lo, hi, kPmRemove)) return msg->message == kWmQuit ? 0 : 1;
    if (!WaitForWork(ModalLoop::Wait, hwnd)) {
      // Nothing can ever arrive (an off-screen run with nobody driving it): end the loop.
      DebugPrintf("GetMessage: nothing more can arrive; ending the loop\n");
      *msg = Msg{nullptr, kWmQuit, 0, 0, TimeGetTime(), S().cursor};
      return 0;
    }
  }
}

bool WaitMessage() {
  EnsureStarted();
  Msg msg;
  // The message is looked at and left in place, for the caller to fetch itself.
  if (PeekMessage(&msg, nullptr, 0, 0, kPmNoRemove)) return true;
  return WaitForWork(ModalLoop::Wait, nullptr);
}

bool PollForInput() {
  EnsureStarted();
  // Other backends answer true without pumping; the caller's next PeekMessage does that work.
  if (std::string(GetHost()->Name()) != "headless") return true;
  PresentIfDue(true);
  if (AnythingWaiting()) return true;
  if (!gModalHook) return false;
  gModalHook(ModalLoop::Wait, nullptr, gModalContext);
  PumpHost();
  return true;
}

bool TranslateMessage(const Msg* msg) {
  if (!msg) return false;
  if (msg->message != kWmKeyDown && msg->message != kWmSysKeyDown && msg->message != kWmKeyUp &&
      msg->message != kWmSysKeyUp) {
    return false;
  }
  // A release yields no character but still counts as translated.
  if (msg->message == kWmKeyUp || msg->message == kWmSysKeyUp) return true;
  State& s = S();
  uint8_t vk = static_cast<uint8_t>(msg->wParam);
  uint8_t c = 0;
  // A key message that was posted by hand usually matches neither time nor key, and falls through
  // to the table lookup.
  bool fromThisKey = msg->time == s.lastKeyTime && vk == s.lastKeyDown.key.vk;
  if (fromThisKey && s.lastKeyDown.hostText && s.lastKeyDown.character) {
    c = s.lastKeyDown.character;
  } else {
    bool shift = (s.keys[kVkShift] & 0x80) != 0;
    bool ctrl = (s.keys[kVkControl] & 0x80) != 0;
    bool caps = (s.keys[kVkCapital] & 0x01) != 0;
    c = KeyToCharacter(vk, shift, ctrl, caps);
    // A host that types its own characters gives the printable ones; the layout of this
    // table is only used for controls and keys the host left without text.
    if (fromThisKey && s.lastKeyDown.hostText && c >= 0x20 && c != 0x7F && !ctrl) c = 0;
  }
  if (c) {
    uint32_t message = msg->message == kWmSysKeyDown ? kWmSysChar : kWmChar;
    std::lock_guard<std::mutex> lock(s.postedLock);
    // Placed at the front so that the character is the next posted message after its key.
    // DropTranslatedCharacter relies on this position.
    s.posted.push_front(Msg{msg->hwnd, message, c, msg->lParam, msg->time, msg->pt});
  }
  return true;
}

namespace win {

void DropTranslatedCharacter(Hwnd hwnd, uint32_t message) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.postedLock);
  if (s.posted.empty()) return;
  const Msg& front = s.posted.front();
  // Window, message and time must all match the message being handled, so some other message that
  // happens to be in front is left alone.
  if (front.hwnd == hwnd && front.message == message && front.time == s.current.time)
    s.posted.pop_front();
}

}  // namespace win

LResult DispatchMessage(const Msg* msg) {
  State& s = S();
  if (!msg) return 0;
  if (msg->message == kWmTimer && msg->lParam) {
    // Only a procedure that a live timer names is called.
    for (const Timer& t : s.timers) {
      if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
          reinterpret_cast<LParam>(t.proc) == msg->lParam) {
        // Copied first because the procedure may remove timers and leave t dangling. The loop is
        // left right after the call for the same reason.
        TimerProc proc = t.proc;
        proc(msg->hwnd, kWmTimer, msg->wParam, msg->time);
        return 0;
      }
    }
    // When no timer names this procedure any more, the message is swallowed and does not reach the
    // window.
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = Get(msg->hwnd);
  if (!w) return 0;
  if (msg->message == kWmPaint) {
    // Cleared before the call, so that after it the flag tells whether this very dispatch
    // validated the window.
    w->validatedInDispatch = false;
    Hwnd hwnd = msg->hwnd;
    LResult r = CallProc(w->proc, hwnd, kWmPaint, 0, 0);
    w = Get(hwnd);
    if (w && !w->validatedInDispatch && NeedsPaint(w)) {
      // A procedure that neither began painting nor validated would be asked again and
      // again; its frame is painted and the rest taken as painted.
      if (w->frame) {
        // Cleared before the frame message is sent, so that painting requested by its handler is
        // not wiped by this line.
        w->frame = false;
        Send(hwnd, kWmNcPaint, 1, 0);
        w = Get(hwnd);
      }
      if (w) {
        // With region, erase and internal flags cleared, the window no longer asks for painting
        // and PeekMessage can get to the timers.
        w->update.Clear();
        w->erase = false;
        w->internalPaint = false;
      }
    }
    return r;
  }
  return CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LResult CallWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // A replacement procedure passes messages on to the earlier one through here. A dead window or
  // null procedure gives 0.
  if (!proc || !Get(hwnd)) return 0;
  return CallProc(proc, hwnd, message, wParam, lParam);
}

// Refers to the message PeekMessage last returned, even when that call did not remove it.
uint32_t GetMessageTime() { return S().current.time; }

uint32_t GetMessagePos() {
  const Point& p = S().current.pt;
  // Each coordinate is cut to 16 bits, so an x of -1 comes out as 0xFFFF in the low word.
  return MakeLong(static_cast<uint32_t>(p.x) & 0xFFFF, static_cast<uint32_t>(p.y) & 0xFFFF);
}

bool MessageBeep(uint32_t type) {
  (void)type;
  GetHost()->Beep();
  return true;
}

uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t elapse, TimerProc proc) {
  EnsureStarted();
  State& s = S();
  if (hwnd && !Get(hwnd)) return 0;
  // Intervals below 10 are raised to 10, and the upper limit keeps due times within the signed
  // comparison of TimerDue.
  elapse = std::clamp<uint32_t>(elapse, 10, 0x7FFFFFFF);
  uint32_t now = TimeGetTime();
  for (Timer& t : s.timers) {
    // An existing pair of window and id is restarted with the new settings. With neither window
    // nor id there is nothing to match, so each such call makes a new timer.
    if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
      t.interval = elapse;
      t.due = now + elapse;
      t.proc = proc;
      // Zero means failure, so a window timer with id 0 is reported as 1 although its entry keeps
      // id 0.
      return hwnd ? (id ? id : 1) : id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  // A new timer without a window gets its id here whatever was passed in, so the caller has to
  // keep the returned value to stop it.
  t.id = hwnd ? id : s.nextTimerId++;
  t.interval = elapse;
  t.due = now + elapse;
  t.proc = proc;
  s.timers.push_back(t);
  return hwnd ? (id ? id : 1) : t.id;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
  State& s = S();
  if (hwnd && !Get(hwnd)) return false;
  for (size_t i = 0; i < s.timers.size(); ++i) {
    if (s.timers[i].hwnd == hwnd && s.timers[i].id == id) {
      // Timer messages are made from this list inside PeekMessage, so once the entry is gone no
      // further one is made for it.
      s.timers.erase(s.timers.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

}  // namespace plat
