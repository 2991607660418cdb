// Input and its loops: hit testing through statics, capture, activation and focus, timers
// through the queue, key and mouse messages, and the loops of the default frame.
#include <functional>

#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

// Feeds mouse, keyboard, timer and host focus input into the headless platform and checks which
// window receives which message. Injected input waits until PumpUntilIdle dispatches it; the
// window procedures log what arrives, and the tests read it back through Entries and Messages.
// Move, size, help and caption button loops keep control inside the dispatch until they end, so
// their later input has to come from a Script that the modal hook steps through. Tests clear the
// shared log before each step whose messages they count.
class WindowInput : public WindowTest {};

// Picks the left button presses out of the shared log in arrival order, whichever window got them.
// The entries are copies, so the result outlasts a later clearing of the log.
std::vector<Logged> ClientClicks() {
  std::vector<Logged> out;
  for (const Logged& l : Log()) {
    if (l.message == kWmLButtonDown) out.push_back(l);
  }
  return out;
}

TEST_F(WindowInput, StaticsLetClicksThroughToTheWindowBeneath) {
  RegisterTestClass("Dialogish");
  RegisterTestClass("Static", TransparentProc);
  // The expected results depend on this layout: label covers x from 70 to 120 and overlaps
  // underLabel from 100 on, while background spans the whole dialog. A point at x = 80 therefore
  // meets only statics above the dialog, and one at x = 110 also meets a control.
  Hwnd dialog = Popup("Dialogish", Rect{0, 0, 200, 150});
  Hwnd button = Child(dialog, "Dialogish", 1, Rect{10, 10, 60, 30});
  Hwnd label = Child(dialog, "Static", 2, Rect{70, 10, 120, 30});
  Hwnd underLabel = Child(dialog, "Dialogish", 3, Rect{100, 10, 150, 30});
  Hwnd background = Child(dialog, "Static", 1715, Rect{0, 0, 200, 150});
  headless::PumpUntilIdle();
  struct Case {
    Point at;
    Hwnd expected;
  } cases[] = {
      {{20, 20}, button},       // an ordinary control takes its click
      {{80, 20}, dialog},       // a static lets it through to the dialog
      {{110, 20}, underLabel},  // ...or to a sibling beneath it
      {{5, 140}, dialog},       // the background static is transparent too
  };
  for (const Case& c : cases) {
    Log().clear();
    headless::InjectClick(c.at.x, c.at.y);
    headless::PumpUntilIdle();
    std::vector<Logged> clicks = ClientClicks();
    // This stops the test before clicks[0] is read from an empty list; the x printed with it tells
    // which case failed.
    ASSERT_EQ(clicks.size(), 1u) << c.at.x;
    EXPECT_EQ(clicks[0].hwnd, c.expected) << c.at.x;
    // The direct query must agree with where the injected click went, so both use the same rules
    // for transparent windows.
    EXPECT_EQ(WindowFromPoint(c.at), c.expected);
  }
  // The click arrives in the receiver's client coordinates.
  Log().clear();
  headless::InjectClick(110, 25);
  headless::PumpUntilIdle();
  ASSERT_EQ(ClientClicks().size(), 1u);
  // The receiver starts at 100, 10 on the screen, so the click at 110, 25 arrives as 10, 15.
  EXPECT_EQ(GetXLParam(ClientClicks()[0].lParam), 10);
  EXPECT_EQ(GetYLParam(ClientClicks()[0].lParam), 15);
  (void)label;
  (void)background;
}

TEST_F(WindowInput, CaptureSendsAllMouseInputToOneWindow) {
  RegisterTestClass("Cap");
  Hwnd left = Popup("Cap", Rect{0, 0, 100, 100});
  Hwnd right = Popup("Cap", Rect{200, 0, 300, 100});
  headless::PumpUntilIdle();
  EXPECT_EQ(SetCapture(left), nullptr);
  EXPECT_EQ(GetCapture(), left);
  Log().clear();
  // The point lies inside the right window, so without the capture the messages would go there.
  headless::InjectMouseMove(250, 50);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  EXPECT_TRUE(Messages(right).empty());
  std::vector<Logged> moves = Entries(kWmMouseMove);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, left);
  // Coordinates are relative to the capturing window, whose origin is 0, 0; relative to the right
  // window the x would have been 50.
  EXPECT_EQ(GetXLParam(moves[0].lParam), 250);
  std::vector<Logged> downs = Entries(kWmLButtonDown);
  ASSERT_EQ(downs.size(), 1u);
  // The button's own press already counts as held in the key flags of its message.
  EXPECT_EQ(downs[0].wParam & kMkLButton, kMkLButton);
  // Outside to the left, coordinates go negative (signed 16 bits).
  Log().clear();
  headless::InjectMouseMove(0, 0);
  SetCapture(left);
  headless::PumpUntilIdle();
  Point p{-20, 5};
  ClientToScreen(left, &p);
  SetCapture(right);  // the old capture hears it lost
  // The log was last cleared before left was captured a second time, so a count of one also shows
  // that capturing the same window again reports no loss.
  EXPECT_EQ(Messages(left, {kWmCaptureChanged}).size(), 1u);
  Log().clear();
  headless::InjectMouseMove(150, 10);
  headless::PumpUntilIdle();
  moves = Entries(kWmMouseMove);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, right);
  // The capturing window starts at x = 200, so 150 - 200 = -50. Reading the low word as unsigned
  // would give 65486 instead.
  EXPECT_EQ(GetXLParam(moves[0].lParam), -50);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Messages(right, {kWmCaptureChanged}).size(), 1u);
  // The button was pressed early in the test and is still held; releasing it here balances that
  // press.
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
}

TEST_F(WindowInput, ActivationAndFocusSendTheirMessagesInOrder) {
  RegisterTestClass("Act");
  Hwnd first = CreateWindowEx(0, "Act", "", kWsOverlappedWindow | kWsVisible, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  Hwnd edit = Child(first, "Act", 5, Rect{10, 10, 50, 30});
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(GetFocus(), first);
  Log().clear();
  EXPECT_EQ(SetFocus(edit), first);
  // A null window makes Messages look across windows, which is needed because the two messages go
  // to different ones.
  EXPECT_EQ(Messages(nullptr, {kWmKillFocus, kWmSetFocus}),
            (std::vector<uint32_t>{kWmKillFocus, kWmSetFocus}));
  EXPECT_EQ(Entries(kWmKillFocus)[0].hwnd, first);
  // Each focus message names the other party: the loser is told who gains the focus, and the
  // gainer who lost it.
  EXPECT_EQ(Entries(kWmKillFocus)[0].wParam, reinterpret_cast<WParam>(edit));
  EXPECT_EQ(Entries(kWmSetFocus)[0].wParam, reinterpret_cast<WParam>(first));
  Hwnd second = CreateWindowEx(0, "Act", "", kWsOverlappedWindow, 300, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
  Log().clear();
  ShowWindow(second, kSwShow);
  // The old window is fully deactivated before the new one hears anything. The first three
  // messages belong to the losing side, with the focus loss going to whichever window held the
  // focus, and the last three to the window being shown.
  std::vector<uint32_t> expected{kWmNcActivate, kWmActivate, kWmKillFocus,
                                 kWmNcActivate, kWmActivate, kWmSetFocus};
  EXPECT_EQ(Messages(nullptr, {kWmNcActivate, kWmActivate, kWmKillFocus, kWmSetFocus}), expected);
  std::vector<Logged> activates = Entries(kWmActivate);
  EXPECT_EQ(activates[0].hwnd, first);
  EXPECT_EQ(LoWord(activates[0].wParam), kWaInactive);
  EXPECT_EQ(activates[0].lParam, reinterpret_cast<LParam>(second));
  EXPECT_EQ(activates[1].hwnd, second);
  EXPECT_EQ(LoWord(activates[1].wParam), kWaActive);
  EXPECT_EQ(activates[1].lParam, reinterpret_cast<LParam>(first));
  EXPECT_EQ(GetFocus(), second);
  // A click on the first window activates it as a click activation.
  headless::PumpUntilIdle();
  Log().clear();
  // The point must miss the child, which covers 10 to 50 across and 10 to 30 down, so that the
  // click lands on the top-level window itself.
  Point p = ScreenPoint(first, 100, 50);
  headless::InjectClick(p.x, p.y);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), first);
  bool clickActivated = false;
  for (const Logged& l : Entries(kWmActivate))
    clickActivated |= l.hwnd == first && LoWord(l.wParam) == kWaClickActive;
  EXPECT_TRUE(clickActivated);
  EXPECT_EQ(GetFocus(), first);  // an ordinary window takes the focus itself when activated
  // The application losing and regaining the host's focus.
  Log().clear();
  headless::InjectHostFocus(false);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  std::vector<Logged> apps = Entries(kWmActivateApp);
  // Two top-level windows exist, and each is told that the application lost the focus, not just
  // the active one.
  ASSERT_EQ(apps.size(), 2u);
  for (const Logged& l : apps) EXPECT_EQ(l.wParam, 0u);
  Log().clear();
  headless::InjectHostFocus(true);
  headless::PumpUntilIdle();
  // The window that was active before the loss becomes active again, without a click or a call
  // from the program.
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(Entries(kWmActivateApp).size(), 2u);
  EXPECT_EQ(Entries(kWmActivateApp)[0].wParam, 1u);
}

TEST_F(WindowInput, AModalPopupHoldsItsDisabledOwner) {
  RegisterTestClass("Owner");
  Hwnd owner = CreateWindowEx(0, "Owner", "", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  Hwnd modal = CreateWindowEx(0, "Owner", "", kWsPopup | kWsCaption | kWsVisible, 50, 50, 100, 80,
                              owner, nullptr, nullptr, nullptr);
  EnableWindow(owner, false);
  EXPECT_FALSE(IsWindowEnabled(owner));
  SetActiveWindow(owner);
  EXPECT_EQ(GetActiveWindow(), modal);  // a disabled window is not made active
  Hwnd other = CreateWindowEx(0, "Owner", "", kWsPopup | kWsVisible, 400, 300, 50, 50, nullptr,
                              nullptr, nullptr, nullptr);
  // Activating a third window first gives the click something to change; with the modal window
  // still active, the later check would pass even if the click did nothing.
  SetActiveWindow(other);
  headless::PumpUntilIdle();
  Log().clear();
  // The modal window covers 50 to 150 across and 50 to 130 down, so this point reaches the owner.
  // The owner gets no button messages, and activation goes to its enabled pop-up instead.
  headless::InjectClick(10, 150);  // on the disabled owner
  headless::PumpUntilIdle();
  EXPECT_TRUE(Messages(owner, {kWmLButtonDown, kWmLButtonUp}).empty());
  EXPECT_EQ(GetActiveWindow(), modal);
  EXPECT_EQ(GetLastActivePopup(owner), modal);
}

TEST_F(WindowInput, TimersArriveThroughTheQueueAfterEverythingElse) {
  RegisterTestClass("Tick");
  Hwnd w = Popup("Tick", Rect{0, 0, 50, 50});
  headless::PumpUntilIdle();
  // A window's timer keeps the id it was given, and SetTimer returns that id. The two periods
  // differ so that only id 7 is due at 100 ms.
  EXPECT_EQ(SetTimer(w, 1, 250, nullptr), 1u);
  EXPECT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  Log().clear();
  headless::AdvanceAndPump(99);
  EXPECT_TRUE(Messages(w, {kWmTimer}).empty());
  // Due timers wait behind posted messages and pending paints.
  headless::AdvanceTime(1);
  PostMessage(w, kWmUser, 0, 0);
  InvalidateRect(w, nullptr, false);
  headless::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {kWmUser, kWmPaint, kWmTimer}),
            (std::vector<uint32_t>{kWmUser, kWmPaint, kWmTimer}));
  EXPECT_EQ(Entries(kWmTimer)[0].wParam, 7u);
  // A late timer fires once, not once for every period missed.
  Log().clear();
  headless::AdvanceAndPump(1000);
  // After 1000 ms more, the 100 ms timer has missed about ten periods and the 250 ms timer about
  // four, yet each reports once: two messages.
  EXPECT_EQ(Entries(kWmTimer).size(), 2u);
  EXPECT_TRUE(KillTimer(w, 7));
  // The second call fails because the first one already removed the timer.
  EXPECT_FALSE(KillTimer(w, 7));
  Log().clear();
  headless::AdvanceAndPump(1000);
  ASSERT_EQ(Entries(kWmTimer).size(), 1u);
  EXPECT_EQ(Entries(kWmTimer)[0].wParam, 1u);
  // A timer with a procedure calls it; a timer without a window gets its own id.
  static int calls = 0;
  calls = 0;
  uintptr_t id = SetTimer(nullptr, 0, 50, [](Hwnd, uint32_t, uintptr_t, uint32_t) { ++calls; });
  EXPECT_NE(id, 0u);
  headless::AdvanceAndPump(50);
  EXPECT_EQ(calls, 1);
  // With no window to take it along, this timer runs until it is killed by the id SetTimer
  // returned.
  KillTimer(nullptr, id);
  // A destroyed window's timers go with it.
  DestroyWindow(w);
  Log().clear();
  headless::AdvanceAndPump(1000);
  EXPECT_TRUE(Entries(kWmTimer).empty());
}

TEST_F(WindowInput, KeysBecomeKeyAndCharacterMessagesWithTheirBits) {
  RegisterTestClass("Keys");
  Hwnd w = CreateWindowEx(0, "Keys", "", kWsOverlappedWindow | kWsVisible, 0, 0, 100, 100, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_EQ(GetFocus(), w);
  Log().clear();
  headless::InjectKey(kVkShift, true);
  headless::InjectKey('A', true);
  headless::InjectKey('A', true, true);
  headless::InjectKey('A', false);
  headless::InjectKey(kVkShift, false);
  headless::PumpUntilIdle();
  std::vector<Logged> downs = Entries(kWmKeyDown);
  // Shift counts as a key press too, so entry 0 is Shift, 1 the first A and 2 its repeat.
  ASSERT_EQ(downs.size(), 3u);
  uint32_t first = static_cast<uint32_t>(downs[1].lParam),
           repeat = static_cast<uint32_t>(downs[2].lParam);
  EXPECT_EQ(first & 0xFFFF, 1u);           // repeat count
  EXPECT_EQ((first >> 16) & 0xFF, 0x1Eu);  // scan code of A
  EXPECT_EQ(first & (1u << 30), 0u);       // was up
  EXPECT_NE(repeat & (1u << 30), 0u);      // was down: a repeat
  std::vector<Logged> ups = Entries(kWmKeyUp);
  ASSERT_EQ(ups.size(), 2u);
  // Bit 31 marks a release. The A was let go before Shift, so it is the first entry.
  EXPECT_NE(static_cast<uint32_t>(ups[0].lParam) & (1u << 31), 0u);
  std::vector<Logged> chars = Entries(kWmChar);
  // Each press of A gives a character, the repeat included, while Shift gives none. The letter is
  // a capital because Shift was down when the loop took the keys.
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, static_cast<WParam>('A'));
  // The key state follows what the loop has taken.
  EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
  // Alt makes system keys; F10 is one too.
  Log().clear();
  headless::InjectKey(kVkMenu, true);
  headless::InjectKey('X', true);
  headless::InjectKey('X', false);
  headless::InjectKey(kVkMenu, false);
  headless::InjectKeyPress(kVkF10);
  headless::PumpUntilIdle();
  std::vector<Logged> sys = Entries(kWmSysKeyDown);
  ASSERT_GE(sys.size(), 3u);
  // Entry 0 is the Alt key itself and entry 1 the X pressed while it was held.
  EXPECT_NE(static_cast<uint32_t>(sys[1].lParam) & (1u << 29), 0u);  // context code: Alt down
  EXPECT_EQ(Entries(kWmSysChar).size(), 1u);
  // Shift is up this time, so the character is lower case.
  EXPECT_EQ(Entries(kWmSysChar)[0].wParam, static_cast<WParam>('x'));
  bool f10 = false;
  for (const Logged& l : sys) f10 |= l.wParam == kVkF10;
  EXPECT_TRUE(f10);
  // NumLock is a toggle the program can set.
  uint8_t keys[256];
  // SetKeyboardState replaces the whole table, so the current one is read first and only the
  // toggle bit of one key changed.
  GetKeyboardState(keys);
  keys[kVkNumLock] = 1;
  SetKeyboardState(keys);
  EXPECT_EQ(GetKeyState(kVkNumLock) & 1, 1);
  headless::InjectKeyPress(kVkNumLock);
  headless::PumpUntilIdle();
  // The low bit holds the toggle, and one press flips it from the value just set.
  EXPECT_EQ(GetKeyState(kVkNumLock) & 1, 0);
}

TEST_F(WindowInput, DoubleClicksNeedTheClassStyle) {
  RegisterTestClass("Dbl", LoggingProc, kCsDblClks);
  RegisterTestClass("Single");
  Hwnd dbl = Popup("Dbl", Rect{0, 0, 50, 50});
  Hwnd single = Popup("Single", Rect{100, 0, 150, 50});
  headless::PumpUntilIdle();
  Log().clear();
  headless::InjectClick(10, 10);
  // One pixel off still counts as the same place for a double click.
  headless::InjectClick(11, 10);
  headless::InjectClick(110, 10);
  headless::InjectClick(110, 10);
  headless::PumpUntilIdle();
  // The double click message takes the place of the second press and does not come in addition to
  // it.
  EXPECT_EQ(Messages(dbl, {kWmLButtonDown, kWmLButtonDblClk}),
            (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonDblClk}));
  EXPECT_EQ(Messages(single, {kWmLButtonDown, kWmLButtonDblClk}),
            (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonDown}));
  // Too slow is two clicks.
  Log().clear();
  headless::InjectClick(10, 10);
  // The first click is pumped before the clock moves, so the two clicks are taken 600 ms apart.
  headless::PumpUntilIdle();
  headless::AdvanceTime(600);
  headless::InjectClick(10, 10);
  headless::PumpUntilIdle();
  EXPECT_EQ(Messages(dbl, {kWmLButtonDown, kWmLButtonDblClk}),
            (std::vector<uint32_t>{kWmLButtonDown, kWmLButtonDown}));
}

TEST_F(WindowInput, SetCursorAsksTheParentAndTakesTheClassCursor) {
  // A member function of a local struct cannot use the ordinary local variables around it, so the
  // cursor has to be static.
  static Hcursor wait = LoadCursor(nullptr, MakeIntResource(kIdcWait));
  struct Parent {
    static LResult Proc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
      Record(h, m, wp, lp);
      // The user data acts as a switch: while it is zero the parent leaves the choice to default
      // processing. Once set, returning 1 claims the cursor, and the child's default processing
      // does not put its class cursor back.
      if (m == kWmSetCursor && GetWindowLongPtr(h, kGwlpUserData)) {
        SetCursor(wait);
        return 1;
      }
      return DefWindowProc(h, m, wp, lp);
    }
  };
  WndClass wc;
  wc.lpfnWndProc = LoggingProc;
  wc.hCursor = LoadCursor(nullptr, MakeIntResource(kIdcHand));
  wc.lpszClassName = "Pointer";
  RegisterClass(&wc);
  RegisterTestClass("Host", Parent::Proc);
  Hwnd host = Popup("Host", Rect{0, 0, 100, 100});
  Hwnd child = Child(host, "Pointer", 1, Rect{10, 10, 50, 50});
  headless::InjectMouseMove(20, 20);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetCursor(), wc.hCursor);
  std::vector<Logged> asks = Entries(kWmSetCursor);
  ASSERT_GE(asks.size(), 2u);
  EXPECT_EQ(asks[0].hwnd, child);
  EXPECT_EQ(asks[1].hwnd, host);  // the parent is asked first by the default processing
  // The low word holds the hit test result and the high word the mouse message that raised the
  // question.
  EXPECT_EQ(LoWord(asks[0].lParam), kHtClient);
  EXPECT_EQ(HiWord(asks[0].lParam), kWmMouseMove);
  SetWindowLongPtr(host, kGwlpUserData, 1);
  // The pointer has to move again, by a single pixel here, for the question to be asked a second
  // time.
  headless::InjectMouseMove(21, 20);
  headless::PumpUntilIdle();
  EXPECT_EQ(GetCursor(), wait);
  // ShowCursor keeps a count and does not set a flag: hiding takes it from 0 to -1, and showing
  // brings it back to 0.
  EXPECT_EQ(ShowCursor(false), -1);
  EXPECT_EQ(ShowCursor(true), 0);
}

// ---- Loops of the default frame, driven through the headless modal hook ----

struct Script {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  std::vector<ModalLoop> loops;
};

// The context must be the Script given to SetModalHook, which therefore has to live as long as the
// loop runs. The index moves on before the step is called, so a hook call made from within a step
// would take the next one and not repeat it. With no steps left, the loop gets no further input
// from here.
void RunScript(ModalLoop loop, Hwnd, void* context) {
  auto* s = static_cast<Script*>(context);
  s->loops.push_back(loop);
  if (s->next < s->steps.size()) s->steps[s->next++]();
}

TEST_F(WindowInput, DraggingTheCaptionMovesTheWindowAndEscapeTakesItBack) {
  RegisterTestClass("Drag");
  Hwnd w = CreateWindowEx(0, "Drag", "Drag me", kWsOverlappedWindow | kWsVisible, 100, 100, 200,
                          150, nullptr, nullptr, nullptr, nullptr);
  headless::PumpUntilIdle();
  Script script;
  // The loop starts inside the pump that delivers the button press, and the test gets control back
  // only when it ends. The last step must therefore release the button.
  script.steps = {[] { headless::InjectMouseMove(150, 130); },
                  [] { headless::InjectMouseMove(170, 140); },
                  [] { headless::InjectMouseButton(0, false); }};
  headless::SetModalHook(RunScript, &script);
  Log().clear();
  headless::InjectMouseMove(150, 110);  // on the caption
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  Rect r;
  GetWindowRect(w, &r);
  // The pointer goes from 150, 110 to 170, 140, so the window moves by 20 and 30: 100, 100 becomes
  // 120, 130 and the size stays 200 by 150.
  EXPECT_EQ(r, (Rect{120, 130, 320, 280}));
  EXPECT_EQ(script.loops.front(), ModalLoop::MoveSize);
  EXPECT_EQ(Messages(w, {kWmEnterSizeMove, kWmExitSizeMove}),
            (std::vector<uint32_t>{kWmEnterSizeMove, kWmExitSizeMove}));
  EXPECT_EQ(GetCapture(), nullptr);
  Script cancel;
  cancel.steps = {[] { headless::InjectMouseMove(300, 300); },
                  [] { headless::InjectKeyPress(kVkEscape); }};
  headless::SetModalHook(RunScript, &cancel);
  // The window's top is now 130, so y = 140 is again ten pixels down, on the caption.
  headless::InjectMouseMove(170, 140);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  GetWindowRect(w, &r);
  // Escape returns to where this drag began, not to the position the window was created with.
  EXPECT_EQ(r, (Rect{120, 130, 320, 280}));
  // Escape ended the loop with the button still held.
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
}

LResult MinimumWidthProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  // Only the smallest width is set; the other limits stay as they came in. The message then goes
  // on to LoggingProc, so it gets its usual treatment as well.
  if (m == kWmGetMinMaxInfo) reinterpret_cast<MinMaxInfo*>(lp)->ptMinTrackSize.x = 150;
  return LoggingProc(h, m, wp, lp);
}

TEST_F(WindowInput, DraggingASizingBorderResizesWithinTheLimits) {
  RegisterTestClass("Sized", MinimumWidthProc);
  Hwnd w = CreateWindowEx(0, "Sized", "Size me", kWsOverlappedWindow | kWsVisible, 100, 100, 200,
                          150, nullptr, nullptr, nullptr, nullptr);
  headless::PumpUntilIdle();
  Point edge{100 + 200 - 2, 100 + 75};
  // If the point missed the right border, the drag below would start something other than a
  // resize, so the test stops here.
  ASSERT_EQ(SendMessage(w, kWmNcHitTest, 0, PointToLParam(edge)), kHtRight);
  Script grow;
  grow.steps = {[] { headless::InjectMouseMove(298 + 40, 175); },
                [] { headless::InjectMouseButton(0, false); }};
  headless::SetModalHook(RunScript, &grow);
  headless::InjectMouseMove(edge.x, edge.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  Rect r;
  GetWindowRect(w, &r);
  // The pointer moves 40 to the right, from 298 to 338, and the right edge follows from 300 to
  // 340. The grip stays two pixels inside the edge.
  EXPECT_EQ(r, (Rect{100, 100, 340, 250}));
  EXPECT_FALSE(Entries(kWmSizing).empty());
  // Shrinking stops at the minimum the window gives.
  Script shrink;
  shrink.steps = {[] { headless::InjectMouseMove(120, 175); },
                  [] { headless::InjectMouseButton(0, false); }};
  headless::SetModalHook(RunScript, &shrink);
  headless::InjectMouseMove(338, 175);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  GetWindowRect(w, &r);
  // The pointer moves by 120 - 338 = -218, which would leave 240 - 218 = 22 pixels, so the limit
  // of 150 applies. The left edge, which is not being dragged, must stay put.
  EXPECT_EQ(r.Width(), 150);
  EXPECT_EQ(r.left, 100);
}

TEST_F(WindowInput, HelpModeSendsWmHelpForTheClickedControl) {
  RegisterTestClass("HelpHost");
  Hwnd dialog = CreateWindowEx(kWsExContextHelp, MakeIntAtom(kDialogClassAtom), "Help",
                               kWsPopup | kWsCaption | kWsSysMenu | kWsVisible, 0, 0, 200, 150,
                               nullptr, nullptr, nullptr, nullptr);
  // The dialog class brings its own procedure; replacing it on this one window puts the dialog's
  // messages in the log.
  SetWindowLongPtr(dialog, kGwlpWndProc, reinterpret_cast<intptr_t>(LoggingProc));
  Hwnd control = Child(dialog, "HelpHost", 1816, Rect{10, 10, 60, 40});
  headless::PumpUntilIdle();
  // The point is worked out beforehand and captured by value, because SendMessage below returns
  // only when help mode has ended.
  Point at = ScreenPoint(control, 5, 5);
  Script script;
  script.steps = {[at] { headless::InjectClick(at.x, at.y); }};
  headless::SetModalHook(RunScript, &script);
  Log().clear();
  SendMessage(dialog, kWmSysCommand, kScContextHelp, 0);
  // The control hears first; its default processing passes the request to the dialog.
  std::vector<Logged> help = Entries(kWmHelp);
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].hwnd, control);
  EXPECT_EQ(help[1].hwnd, dialog);
  // The record the dialog saw is the one the control saw.
  EXPECT_EQ(help[0].lParam, help[1].lParam);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(script.loops.front(), ModalLoop::ContextHelp);
  // Esc leaves the mode without a request.
  Script cancel;
  cancel.steps = {[] { headless::InjectKeyPress(kVkEscape); }};
  headless::SetModalHook(RunScript, &cancel);
  Log().clear();
  SendMessage(dialog, kWmSysCommand, kScContextHelp, 0);
  EXPECT_TRUE(Entries(kWmHelp).empty());
}

// Logs the contents of the help record in place of its address, because the pointer is good only
// while the message is handled: the control id goes in as wParam and the item handle as lParam.
// Returning 1 ends the request here, without default processing.
LResult RecordHelp(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmHelp) {
    auto* info = reinterpret_cast<HelpInfo*>(lp);
    Record(h, m, static_cast<WParam>(info->iCtrlId), reinterpret_cast<LParam>(info->hItemHandle));
    return 1;
  }
  return LoggingProc(h, m, wp, lp);
}

TEST_F(WindowInput, RightClicksAndF1AskTheirDialogForHelp) {
  RegisterTestClass("Top", RecordHelp);
  RegisterTestClass("Control");
  Hwnd top = CreateWindowEx(0, "Top", "", kWsPopup | kWsVisible, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  Hwnd control = Child(top, "Control", 77, Rect{10, 10, 60, 40});
  headless::PumpUntilIdle();
  Log().clear();
  headless::InjectClick(20, 20, 1);
  headless::PumpUntilIdle();
  std::vector<Logged> menus = Entries(kWmContextMenu);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].hwnd, control);
  EXPECT_EQ(menus[1].hwnd, top);  // passed up with the clicked window
  EXPECT_EQ(menus[1].wParam, reinterpret_cast<WParam>(control));
  // The position is in screen coordinates; in the control's own it would have been 10.
  EXPECT_EQ(GetXLParam(menus[1].lParam), 20);
  SetFocus(control);
  Log().clear();
  headless::InjectKeyPress(kVkF1);
  headless::PumpUntilIdle();
  std::vector<Logged> help = Entries(kWmHelp);
  // The control logs its messages too, so a single entry shows that F1 sends the request straight
  // to the parent, unlike the click in help mode.
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].hwnd, top);
  EXPECT_EQ(help[0].wParam, 77u);
  EXPECT_EQ(help[0].lParam, reinterpret_cast<LParam>(control));
}

TEST_F(WindowInput, CaptionButtonsAndCloseGiveSystemCommands) {
  RegisterTestClass("Buttons");
  Hwnd w = CreateWindowEx(0, "Buttons", "Buttons", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
  headless::PumpUntilIdle();
  Rect r;
  GetWindowRect(w, &r);
  // The close button sits at the right end of the caption.
  Point close{r.right - GetSystemMetrics(kSmCxFrame) - 8, r.top + GetSystemMetrics(kSmCyFrame) + 8};
  ASSERT_EQ(SendMessage(w, kWmNcHitTest, 0, PointToLParam(close)), kHtClose);
  Script script;
  // Pressing the button only starts a tracking loop; the command follows when the button is
  // released over it, and that release has to come from within the loop.
  script.steps = {[] { headless::InjectMouseButton(0, false); }};
  headless::SetModalHook(RunScript, &script);
  Log().clear();
  headless::InjectMouseMove(close.x, close.y);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  // The command leads to the close request, and default processing of that destroys the window.
  EXPECT_EQ(Messages(nullptr, {kWmSysCommand, kWmClose, kWmDestroy}),
            (std::vector<uint32_t>{kWmSysCommand, kWmClose, kWmDestroy}));
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace plat::testing
