// Window life: creation with the creation hook, destruction order, subclassing chains,
// window words, properties, atoms and classes, and stale handles.
#include <cstring>
#include <thread>

#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

class WindowCore : public WindowTest {};

// ---- Creation and the creation hook ----

struct HookSeen {
  // A creation fills in either the name or the atom, depending on how the class was given. The
  // other keeps its earlier value.
  std::string className;
  Atom classAtom = 0;
  uint32_t style = 0;
  // The test sets replace and refuse before creating a window to tell the hook how to act; the
  // other fields are what the hook reports back.
  bool replace = false;
  bool refuse = false;
  int calls = 0;
};
// The hook is a plain function with no argument for the test's own data, so orders and findings
// pass through these globals. A test resets gHook before it installs the hook.
HookSeen gHook;
Hhook gHookHandle = nullptr;
WndProc gOriginal = nullptr;

LResult HookedProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  // The tag tells this entry from the one the class procedure logs for the same message once it is
  // passed on.
  Record(hwnd, message, wParam, lParam, "hooked");
  return CallWindowProc(gOriginal, hwnd, message, wParam, lParam);
}

LResult CbtProc(int code, WParam wParam, LParam lParam) {
  if (code == kHcbtCreateWnd) {
    ++gHook.calls;
    auto* cbt = reinterpret_cast<CbtCreateWnd*>(lParam);
    const char* cls = cbt->lpcs->lpszClass;
    // A class may be given as an atom packed into the pointer itself. Such a value must not be
    // read as a string, so it is tested first.
    if (IsIntResource(cls)) {
      gHook.classAtom = IntResourceId(cls);
    } else {
      gHook.className = cls;
    }
    gHook.style = cbt->lpcs->style;
    Hwnd hwnd = reinterpret_cast<Hwnd>(wParam);
    // No message has reached the window yet.
    EXPECT_TRUE(Log().empty());
    // SetWindowLongPtr returns the procedure it replaces, which HookedProc needs for passing
    // messages on. Storing it here is early enough, since the window has had no message so far.
    if (gHook.replace)
      gOriginal = reinterpret_cast<WndProc>(
          SetWindowLongPtr(hwnd, kGwlpWndProc, reinterpret_cast<intptr_t>(HookedProc)));
    // A nonzero answer to kHcbtCreateWnd refuses the window, and the rest of the hook chain is not
    // asked.
    if (gHook.refuse) return 1;
  }
  return CallNextHookEx(gHookHandle, code, wParam, lParam);
}

TEST_F(WindowCore, CreationHookSeesTheWindowFirstAndMayReplaceItsProcedure) {
  ASSERT_NE(RegisterTestClass("Creation"), 0);
  gHook = HookSeen{};
  gHook.replace = true;
  gHookHandle = SetWindowsHookEx(kWhCbt, CbtProc, nullptr, 0);
  ASSERT_NE(gHookHandle, nullptr);
  Hwnd w = CreateWindowEx(0, "Creation", "Title", kWsOverlappedWindow, 10, 20, 300, 200, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gHook.calls, 1);
  EXPECT_EQ(gHook.className, "Creation");
  EXPECT_EQ(gHook.style, kWsOverlappedWindow);
  EXPECT_EQ(GetWindowLongPtr(w, kGwlpWndProc), reinterpret_cast<intptr_t>(HookedProc));
  // From WM_NCCREATE on, the replaced procedure sees every message, in the creation order.
  std::vector<uint32_t> order, unhooked;
  for (const Logged& l : Log()) {
    if (l.hwnd != w) continue;
    if (l.tag == "hooked") {
      // Only these six messages are compared. Others that arrive in between are left out, so the
      // test fixes their relative order and not the full traffic.
      if (l.message == kWmGetMinMaxInfo || l.message == kWmNcCreate || l.message == kWmNcCalcSize ||
          l.message == kWmCreate || l.message == kWmSize || l.message == kWmMove) {
        order.push_back(l.message);
      }
    } else {
      unhooked.push_back(l.message);
    }
  }
  std::vector<uint32_t> expected{kWmGetMinMaxInfo, kWmNcCreate, kWmNcCalcSize,
                                 kWmCreate,        kWmSize,     kWmMove};
  EXPECT_EQ(order, expected);
  // The class procedure only sees what the hooked one passes on.
  size_t hookedCount = 0;
  for (const Logged& l : Log()) hookedCount += l.hwnd == w && l.tag == "hooked";
  // HookedProc logs each message once and passes it on once, so both procedures must have logged
  // the same number for this window.
  EXPECT_EQ(unhooked.size(), hookedCount);
  char text[32];
  GetWindowText(w, text, sizeof text);
  EXPECT_STREQ(text, "Title");
  // A dialog-class window shows the hook its atom.
  Log().clear();
  // The class is given by its atom, which takes the hook through its IsIntResource branch.
  Hwnd dialog = CreateWindowEx(0, MakeIntAtom(kDialogClassAtom), "", kWsPopup, 0, 0, 50, 50, w,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gHook.classAtom, kDialogClassAtom);
  EXPECT_TRUE(UnhookWindowsHookEx(gHookHandle));
  // The first call used up the handle, so removing the same hook again must fail.
  EXPECT_FALSE(UnhookWindowsHookEx(gHookHandle));
}

TEST_F(WindowCore, RefusalsAtEachStageGiveNoWindow) {
  // Functions cannot be defined inside a function, but a local struct may have static members,
  // which serve as window procedures here.
  struct Refuse {
    static LResult NcCreate(Hwnd h, uint32_t m, WParam wp, LParam lp) {
      Record(h, m, wp, lp);
      // WM_NCCREATE refuses with 0, whereas WM_CREATE refuses with -1, so each procedure needs its
      // own answer.
      if (m == kWmNcCreate) return 0;
      return DefWindowProc(h, m, wp, lp);
    }
    static LResult Create(Hwnd h, uint32_t m, WParam wp, LParam lp) {
      Record(h, m, wp, lp);
      if (m == kWmCreate) return -1;
      return DefWindowProc(h, m, wp, lp);
    }
  };
  RegisterTestClass("NoNcCreate", Refuse::NcCreate);
  RegisterTestClass("NoCreate", Refuse::Create);
  RegisterTestClass("Plain");
  EXPECT_EQ(CreateWindowEx(0, "NoNcCreate", "", kWsPopup, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);
  // A failed creation returns no handle to look for, so nullptr is passed to take in the messages
  // of any window. A window refused at WM_NCCREATE gets neither WM_CREATE nor WM_DESTROY, just the
  // closing WM_NCDESTROY.
  EXPECT_EQ(Messages(nullptr, {kWmCreate, kWmDestroy}), std::vector<uint32_t>{});
  EXPECT_EQ(Messages(nullptr, {kWmNcDestroy}).size(), 1u);
  Log().clear();
  EXPECT_EQ(
      CreateWindowEx(0, "NoCreate", "", kWsPopup, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  std::vector<uint32_t> end = Messages(nullptr, {kWmCreate, kWmDestroy, kWmNcDestroy});
  // A window refused at WM_CREATE had come far enough to be taken down in full, so both
  // destruction messages follow.
  EXPECT_EQ(end, (std::vector<uint32_t>{kWmCreate, kWmDestroy, kWmNcDestroy}));
  Log().clear();
  gHook = HookSeen{};
  gHook.refuse = true;
  gHookHandle = SetWindowsHookEx(kWhCbt, CbtProc, nullptr, 0);
  EXPECT_EQ(
      CreateWindowEx(0, "Plain", "", kWsPopup, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  // The hook refuses before the first message is sent, so the class procedure is never called, not
  // even for WM_NCDESTROY.
  EXPECT_TRUE(Log().empty());
  UnhookWindowsHookEx(gHookHandle);
  EXPECT_EQ(
      CreateWindowEx(0, "Missing", "", kWsPopup, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  // A child window must have a parent, so the style alone makes this creation fail although the
  // class exists.
  EXPECT_EQ(
      CreateWindowEx(0, "Plain", "", kWsChild, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

TEST_F(WindowCore, DestroyRunsDownTheTreeThenUpAndKillsTheHandles) {
  RegisterTestClass("Tree");
  Hwnd top = Popup("Tree", Rect{0, 0, 200, 200});
  Hwnd a = Child(top, "Tree", 1, Rect{0, 0, 50, 50});
  Hwnd a1 = Child(a, "Tree", 11, Rect{0, 0, 10, 10});
  Hwnd b = Child(top, "Tree", 2, Rect{60, 0, 110, 50});
  // The last argument makes top the owner, not the parent. The pop-up is no child of top, yet it
  // has to go when top goes.
  Hwnd owned = Popup("Tree", Rect{10, 10, 40, 40}, 0, top);
  // A child destroyed on its own tells its parent.
  Hwnd c = Child(top, "Tree", 3, Rect{0, 60, 10, 70});
  Log().clear();
  DestroyWindow(c);
  bool notified = false;
  // For a destroyed child, WM_PARENTNOTIFY carries WM_DESTROY in the low word of wParam and the
  // child's handle in lParam.
  for (const Logged& l : Entries(kWmParentNotify))
    notified |=
        l.hwnd == top && LoWord(l.wParam) == kWmDestroy && l.lParam == reinterpret_cast<LParam>(c);
  EXPECT_TRUE(notified);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  // The owned pop-up goes first, whole; then WM_DESTROY parents first, WM_NCDESTROY children first.
  std::vector<Hwnd> destroyOrder, ncOrder;
  for (const Logged& l : Log()) {
    if (l.message == kWmDestroy) destroyOrder.push_back(l.hwnd);
    if (l.message == kWmNcDestroy) ncOrder.push_back(l.hwnd);
  }
  // Owned comes first, then top, then each child followed by its own children: a, a1, b. The
  // second list has the same windows with children before parents: a1, a, b, top.
  EXPECT_EQ(destroyOrder, (std::vector<Hwnd>{owned, top, a, a1, b}));
  EXPECT_EQ(ncOrder, (std::vector<Hwnd>{owned, a1, a, b, top}));
  // WM_NCDESTROY is the last message each window receives.
  for (Hwnd h : {top, a, a1, b, owned}) {
    EXPECT_EQ(Messages(h).back(), kWmNcDestroy);
    EXPECT_FALSE(IsWindow(h));
  }
}

// ---- Subclassing ----

std::vector<std::string> gChain;
// Each layer keeps the procedure it replaced in a variable of its own. With one shared variable,
// LayerA would end up calling itself.
WndProc gBelowA = nullptr;
WndProc gBelowB = nullptr;

LResult ClassProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmUser + 5) {
    gChain.push_back("class");
    return 7;
  }
  return DefWindowProc(h, m, wp, lp);
}
// LayerA and LayerB note their turn, pass the message down and add to the result on the way back.
// On WM_NCDESTROY each first restores the procedure below it, as that is the last message the
// window gets.
LResult LayerA(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmUser + 5) gChain.push_back("A");
  if (m == kWmNcDestroy) {
    gChain.push_back("A unhooks");
    // The message still goes down through CallWindowProc below, because restoring the procedure
    // affects later messages and not the one in progress.
    SetWindowLongPtr(h, kGwlpWndProc, reinterpret_cast<intptr_t>(gBelowA));
  }
  LResult r = CallWindowProc(gBelowA, h, m, wp, lp);
  return m == kWmUser + 5 ? r + 10 : r;
}
LResult LayerB(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  if (m == kWmUser + 5) gChain.push_back("B");
  if (m == kWmNcDestroy) {
    gChain.push_back("B unhooks");
    SetWindowLongPtr(h, kGwlpWndProc, reinterpret_cast<intptr_t>(gBelowB));
  }
  LResult r = CallWindowProc(gBelowB, h, m, wp, lp);
  return m == kWmUser + 5 ? r + 100 : r;
}

TEST_F(WindowCore, StackedSubclassesChainToThePreviousProcedure) {
  RegisterTestClass("Layered", ClassProc);
  Hwnd w = Popup("Layered", Rect{0, 0, 50, 50});
  gChain.clear();
  gBelowA = reinterpret_cast<WndProc>(
      SetWindowLongPtr(w, kGwlpWndProc, reinterpret_cast<intptr_t>(LayerA)));
  // LayerA goes on first, so it saves the class procedure. LayerB goes on top and saves LayerA,
  // which makes it the first to be called.
  EXPECT_EQ(gBelowA, ClassProc);
  gBelowB = reinterpret_cast<WndProc>(
      SetWindowLongPtr(w, kGwlpWndProc, reinterpret_cast<intptr_t>(LayerB)));
  EXPECT_EQ(gBelowB, LayerA);
  // The class returns 7, A makes it 17 on the way back, and B makes it 117.
  EXPECT_EQ(SendMessage(w, kWmUser + 5, 0, 0), 117);
  EXPECT_EQ(gChain, (std::vector<std::string>{"B", "A", "class"}));
  // Subclassing changes the procedure of this one window; the class still holds the original.
  EXPECT_EQ(reinterpret_cast<WndProc>(GetClassLongPtr(w, kGclpWndProc)), ClassProc);
  gChain.clear();
  DestroyWindow(w);
  // B is outermost, so it unhooks first and then passes the message to A. Neither restores a
  // procedure while a layer above it is still in place.
  EXPECT_EQ(gChain, (std::vector<std::string>{"B unhooks", "A unhooks"}));
}

// ---- Words, text, properties, atoms, classes ----

TEST_F(WindowCore, WindowWordsHoldPointersWhole) {
  // The class asks for the extra bytes of a dialog, so that the kDwlpUser and kDwlpMsgResult words
  // used below exist on an ordinary window.
  RegisterTestClass("Words", LoggingProc, 0, kDlgWindowExtra);
  Hwnd parent = Popup("Words", Rect{0, 0, 100, 100});
  Hwnd child = Child(parent, "Words", 42, Rect{0, 0, 10, 10}, kWsTabStop);
  EXPECT_EQ(GetWindowLongPtr(child, kGwlpId), 42);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetDlgItem(parent, 42), child);
  EXPECT_EQ(GetWindowLong(child, kGwlStyle) & static_cast<int32_t>(kWsChild | kWsTabStop),
            static_cast<int32_t>(kWsChild | kWsTabStop));
  int marker = 0;
  intptr_t pointer = reinterpret_cast<intptr_t>(&marker);
  SetWindowLongPtr(parent, kGwlpUserData, pointer);
  EXPECT_EQ(GetWindowLongPtr(parent, kGwlpUserData), pointer);
  SetWindowLongPtr(parent, kDwlpUser, pointer);
  SetWindowLongPtr(parent, kDwlpMsgResult, 5);
  // The result word was written after the pointer, so an overlap between the two slots would show
  // here as a damaged pointer.
  EXPECT_EQ(GetWindowLongPtr(parent, kDwlpUser), pointer);
  EXPECT_EQ(GetWindowLongPtr(parent, kDwlpMsgResult), 5);
  // Words past the extra bytes do not exist; the procedure is never read in 32 bits.
  EXPECT_EQ(GetWindowLongPtr(parent, kDlgWindowExtra), 0);
  EXPECT_EQ(GetWindowLong(parent, kGwlpWndProc), 0);
  // Changing the style tells the window.
  Log().clear();
  // The disabled bit is set through the style word and not with EnableWindow, and IsWindowEnabled
  // has to follow it.
  SetWindowLongPtr(child, kGwlStyle, GetWindowLongPtr(child, kGwlStyle) | kWsDisabled);
  EXPECT_EQ(Messages(child, {kWmStyleChanging, kWmStyleChanged}),
            (std::vector<uint32_t>{kWmStyleChanging, kWmStyleChanged}));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(SetWindowText(child, "hello"));
  EXPECT_EQ(GetWindowTextLength(child), 5);
  // Three bytes hold two characters and the terminator. The text is cut to fit, and the returned 2
  // does not count the terminator.
  char small[3];
  EXPECT_EQ(GetWindowText(child, small, sizeof small), 2);
  EXPECT_STREQ(small, "he");
}

TEST_F(WindowCore, PropertiesAndAtomsMeetByNameAndByAtom) {
  RegisterTestClass("Props");
  Hwnd w = Popup("Props", Rect{0, 0, 10, 10});
  Atom wpl = GlobalAddAtom("WPL");
  // Atoms made from strings start at 0xC000; lower values are integer atoms, which have no stored
  // string.
  ASSERT_GE(wpl, 0xC000);
  EXPECT_EQ(GlobalAddAtom("wpl"), wpl);  // names ignore case and share the atom
  int value = 0;
  // The property is set by name and then found by atom and in another letter case, so all three
  // forms must lead to the same key.
  EXPECT_TRUE(SetProp(w, "WPL", &value));
  EXPECT_EQ(GetProp(w, MakeIntAtom(wpl)), &value);
  EXPECT_EQ(GetProp(w, "Wpl"), &value);
  EXPECT_EQ(GetProp(w, "Other"), nullptr);
  char name[16];
  EXPECT_EQ(GlobalGetAtomName(wpl, name, sizeof name), 3u);
  EXPECT_STREQ(name, "WPL");
  EXPECT_EQ(RemoveProp(w, MakeIntAtom(wpl)), &value);
  EXPECT_EQ(GetProp(w, "WPL"), nullptr);
  // Two references were added; the atom lives until both are deleted.
  EXPECT_EQ(GlobalDeleteAtom(wpl), 0);
  // GlobalDeleteAtom returns 0 on success, so its result is the same both times. Only the lookup
  // shows whether a reference is left.
  EXPECT_EQ(GlobalFindAtom("WPL"), wpl);
  EXPECT_EQ(GlobalDeleteAtom(wpl), 0);
  EXPECT_EQ(GlobalFindAtom("WPL"), 0);
  // A name made of # and a decimal number stands for that integer atom, so no new string atom is
  // created.
  EXPECT_EQ(GlobalAddAtom("#32770"), kDialogClassAtom);
}

TEST_F(WindowCore, ClassesAnswerByNameAtomAndWindow) {
  Hcursor hand = LoadCursor(nullptr, MakeIntResource(kIdcHand));
  WndClass wc;
  wc.style = 0x1028;
  wc.lpfnWndProc = LoggingProc;
  wc.hCursor = LoadCursor(nullptr, MakeIntResource(kIdcArrow));
  wc.lpszClassName = "Kestro";
  Atom atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClass(&wc), 0);  // once only
  WndClass info;
  // The lookup uses another letter case than the registration, as class names ignore case.
  EXPECT_TRUE(GetClassInfo(nullptr, "kestro", &info));
  EXPECT_EQ(info.style, 0x1028u);
  EXPECT_TRUE(GetClassInfo(nullptr, MakeIntAtom(atom), &info));
  Hwnd w = Popup("Kestro", Rect{0, 0, 10, 10});
  char name[32];
  EXPECT_EQ(GetClassName(w, name, sizeof name), 6);
  EXPECT_STREQ(name, "Kestro");
  EXPECT_EQ(GetClassLongPtr(w, kGcwAtom), atom);
  // SetClassLongPtr returns the value it replaces, here the arrow the class was registered with.
  EXPECT_EQ(reinterpret_cast<Hcursor>(
                SetClassLongPtr(w, kGclpHCursor, reinterpret_cast<uintptr_t>(hand))),
            wc.hCursor);
  EXPECT_EQ(reinterpret_cast<Hcursor>(GetClassLongPtr(w, kGclpHCursor)), hand);
  EXPECT_FALSE(UnregisterClass("Kestro", nullptr));  // a window still uses it
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("Kestro", nullptr));
  // The dialog class is there for everyone, by name and by atom.
  EXPECT_TRUE(GetClassInfo(nullptr, "#32770", &info));
  EXPECT_EQ(info.lpfnWndProc, DefDlgProc);
  EXPECT_TRUE(GetClassInfo(nullptr, MakeIntAtom(kDialogClassAtom), &info));
}

TEST_F(WindowCore, OtherThreadsPostIntoTheQueue) {
  RegisterTestClass("Posted");
  Hwnd w = Popup("Posted", Rect{0, 0, 10, 10});
  // Messages left over from creating the window are pumped out first, so that they do not mix with
  // the posted ones.
  headless::PumpUntilIdle();
  Log().clear();
  std::thread worker([w] {
    for (int i = 0; i < 200; ++i) PostMessage(w, kWmUser + 1, static_cast<WParam>(i), 0);
  });
  // All 200 messages are in the queue before pumping starts, so the pump cannot go idle while some
  // are still to come.
  worker.join();
  headless::PumpUntilIdle();
  std::vector<Logged> got = Entries(kWmUser + 1);
  ASSERT_EQ(got.size(), 200u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].wParam, i);  // in posting order
}

// ---- Stale handles ----

LResult CloseDestroysProc(Hwnd h, uint32_t m, WParam wp, LParam lp) {
  // The default handling runs first on purpose: by the time the checks below are made, the window
  // is gone while its procedure is still on the stack.
  LResult r = DefWindowProc(h, m, wp, lp);  // WM_CLOSE destroys the window
  if (m == kWmClose) {
    // Everything after the destruction sees a dead handle and is harmless.
    EXPECT_FALSE(IsWindow(h));
    // The old value of this word would also be 0, so the check that counts most is that the call
    // on a dead handle returns normally.
    EXPECT_EQ(SetWindowLongPtr(h, kGwlpUserData, 1), 0);
    EXPECT_FALSE(PostMessage(h, kWmUser, 0, 0));
    EXPECT_EQ(SendMessage(h, kWmUser, 0, 0), 0);
  }
  return r;
}

TEST_F(WindowCore, StaleHandlesAreRejectedByEveryCall) {
  RegisterTestClass("Stale");
  RegisterTestClass("SelfDestroy", CloseDestroysProc);
  Hwnd parent = Popup("Stale", Rect{0, 0, 100, 100});
  Hwnd w = Child(parent, "Stale", 3, Rect{0, 0, 50, 50});
  // The window gets a timer, a property and a waiting message before it is destroyed, so the
  // checks below cover what it leaves behind as well as the handle.
  SetTimer(w, 1, 10, nullptr);
  SetProp(w, "P", w);
  PostMessage(w, kWmUser, 0, 0);
  ASSERT_TRUE(DestroyWindow(w));
  // A message posted before the destruction is dropped, not delivered to a dead window.
  Log().clear();
  // The timer was set to 10 milliseconds, so advancing by 100 would let it fire several times if
  // it had outlived its window.
  headless::AdvanceAndPump(100);
  EXPECT_TRUE(Messages(w).empty());

  Rect r;
  Point p{1, 1};
  Msg msg;
  PaintStruct ps;
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(ShowWindow(w, kSwShow));
  EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 1, 1, 0));
  EXPECT_FALSE(MoveWindow(w, 0, 0, 1, 1, true));
  EXPECT_FALSE(GetWindowRect(w, &r));
  EXPECT_FALSE(GetClientRect(w, &r));
  EXPECT_FALSE(ClientToScreen(w, &p));
  EXPECT_FALSE(ScreenToClient(w, &p));
  EXPECT_EQ(MapWindowPoints(w, nullptr, &p, 1), 0);
  EXPECT_EQ(GetWindowLongPtr(w, kGwlStyle), 0);
  // The calls that return an earlier value or a handle report failure as 0 or nullptr, so those
  // are compared with EXPECT_EQ instead of EXPECT_FALSE.
  EXPECT_EQ(SetWindowLongPtr(w, kGwlpWndProc, reinterpret_cast<intptr_t>(LoggingProc)), 0);
  EXPECT_EQ(GetClassLongPtr(w, kGclpHCursor), 0u);
  EXPECT_FALSE(SetWindowText(w, "x"));
  EXPECT_EQ(GetWindowTextLength(w), 0);
  EXPECT_FALSE(SetProp(w, "P", nullptr));
  EXPECT_EQ(GetProp(w, "P"), nullptr);
  EXPECT_EQ(RemoveProp(w, "P"), nullptr);
  EXPECT_EQ(GetParent(w), nullptr);
  EXPECT_EQ(GetWindow(w, kGwHwndNext), nullptr);
  EXPECT_EQ(GetAncestor(w, kGaRoot), nullptr);
  EXPECT_EQ(SetParent(w, parent), nullptr);
  EXPECT_EQ(SetFocus(w), nullptr);
  EXPECT_EQ(SetActiveWindow(w), nullptr);
  EXPECT_FALSE(SetForegroundWindow(w));
  EXPECT_EQ(SetCapture(w), nullptr);
  EXPECT_FALSE(EnableWindow(w, false));
  EXPECT_FALSE(InvalidateRect(w, nullptr, true));
  EXPECT_FALSE(ValidateRect(w, nullptr));
  EXPECT_FALSE(UpdateWindow(w));
  EXPECT_FALSE(RedrawWindow(w, nullptr, nullptr, kRdwInvalidate));
  EXPECT_EQ(GetDC(w), nullptr);
  EXPECT_EQ(GetWindowDC(w), nullptr);
  EXPECT_EQ(BeginPaint(w, &ps), nullptr);
  EXPECT_EQ(SendMessage(w, kWmUser, 0, 0), 0);
  EXPECT_FALSE(PostMessage(w, kWmUser, 0, 0));
  // The procedure is handed over directly here, yet the call must still notice the dead window and
  // return 0.
  EXPECT_EQ(CallWindowProc(LoggingProc, w, kWmUser, 0, 0), 0);
  EXPECT_EQ(DefWindowProc(w, kWmNcHitTest, 0, 0), 0);
  EXPECT_EQ(DefDlgProc(w, kWmClose, 0, 0), 0);
  EXPECT_FALSE(PeekMessage(&msg, w, 0, 0, kPmRemove));
  // GetMessage reports an error as -1, because 0 already means that WM_QUIT was received. A loop
  // that tests only for nonzero would keep running.
  EXPECT_EQ(GetMessage(&msg, w, 0, 0), -1);
  // The message is built by hand, as the queue no longer delivers any for this window.
  msg = Msg{w, kWmUser, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessage(&msg), 0);
  EXPECT_FALSE(IsDialogMessage(w, &msg));
  EXPECT_EQ(SetTimer(w, 2, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(w, 1));
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_FALSE(SetMenu(w, nullptr));
  EXPECT_EQ(GetSystemMenu(w, false), nullptr);
  EXPECT_EQ(TrackPopupMenu(CreatePopupMenu(), 0, 0, 0, 0, w, nullptr), 0);
  EXPECT_FALSE(IsChild(parent, w));
  EXPECT_EQ(GetLastActivePopup(w), nullptr);
  // The parent is still alive, so this checks that it has dropped the child with id 3 from its
  // list.
  EXPECT_EQ(GetDlgItem(parent, 3), nullptr);
  EXPECT_EQ(GetDlgCtrlID(w), 0);
  EXPECT_FALSE(ScrollWindowEx(w, 1, 1, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(ChildWindowFromPoint(w, Point{0, 0}), nullptr);
  EXPECT_FALSE(GetWindowPlacement(w, nullptr));
  EXPECT_FALSE(EnumChildWindows(
      w, [](Hwnd, LParam) { return true; }, 0));

  // A window destroyed from inside its own procedure.
  Hwnd self = Popup("SelfDestroy", Rect{0, 0, 10, 10});
  // SendMessage returns only after CloseDestroysProc has finished, so its own checks have run
  // before the next line.
  SendMessage(self, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(self));
  // The handle slot, once reused, does not answer to the old handle.
  std::vector<Hwnd> fresh;
  for (int i = 0; i < 200; ++i) fresh.push_back(Popup("Stale", Rect{0, 0, 5, 5}));
  for (Hwnd f : fresh) EXPECT_NE(f, w);
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace plat::testing
