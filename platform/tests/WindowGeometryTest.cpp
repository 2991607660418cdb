// Where windows are: the client area from WM_NCCALCSIZE, the default frame, SetWindowPos
// and its messages, z order, showing states and window relations.
#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

// Checks window layout, stacking and showing states by creating windows and reading back their
// rectangles, styles and relations. Two window procedures take part in the layout: one dictates
// the frame in answer to kWmNcCalcSize, the other alters a proposed width in kWmWindowPosChanging.
// Both also call Record, so a test can compare the messages with the resulting rectangle. The log
// is shared, so tests that read it clear it just before the step they examine.
class WindowGeometry : public WindowTest {};

// One counter serves parent and child, since both use the same procedure. A global keeps its value
// when tests are repeated in one process, so the test that reads it resets it first.
int gCalcSizeCalls = 0;

// A frame of 7, 9, 3 and 5 pixels, whatever the style says.
LResult InsetProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  Record(hwnd, message, wParam, lParam);
  if (message == kWmNcCalcSize) {
    ++gCalcSizeCalls;
    // The message has two forms: with a nonzero wParam, lParam points to NcCalcSizeParams and its
    // first rectangle is the one to change; with zero it points straight to a Rect. In both, the
    // window rectangle comes in and the client rectangle goes out in the same place.
    Rect* r = wParam ? &reinterpret_cast<NcCalcSizeParams*>(lParam)->rgrc[0]
                     : reinterpret_cast<Rect*>(lParam);
    r->left += 7;
    r->top += 9;
    r->right -= 3;
    r->bottom -= 5;
    // Returning without DefWindowProc keeps the default frame out of the result, so the kWsBorder
    // style of the test windows adds nothing to these insets.
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowGeometry, TheClientAreaAlwaysComesFromTheFrameSizeMessage) {
  RegisterTestClass("Inset", InsetProc);
  gCalcSizeCalls = 0;
  Hwnd top = CreateWindowEx(0, "Inset", "", kWsPopup | kWsVisible | kWsBorder, 100, 50, 200, 150,
                            nullptr, nullptr, nullptr, nullptr);
  Hwnd child = Child(top, "Inset", 1, Rect{10, 10, 60, 40}, kWsBorder);
  // Each creation asks once. The 200 by 150 parent is then left with a client area of 200 - 7 - 3
  // = 190 by 150 - 9 - 5 = 136.
  EXPECT_EQ(gCalcSizeCalls, 2);
  Rect r;
  GetClientRect(top, &r);
  EXPECT_EQ(r, (Rect{0, 0, 190, 136}));
  GetClientRect(child, &r);
  EXPECT_EQ(r, (Rect{0, 0, 40, 16}));
  Point p{0, 0};
  ClientToScreen(child, &p);
  // The origin crosses two frames: parent position, parent inset, child position and child inset
  // give 124, 78. The window rectangle checked next stops short of the child's own inset and so
  // starts at 117, 69.
  EXPECT_EQ(p, (Point{100 + 7 + 10 + 7, 50 + 9 + 10 + 9}));
  GetWindowRect(child, &r);
  EXPECT_EQ(r, (Rect{117, 69, 167, 99}));
  // A new size asks again; a plain move keeps the frame the procedure gave.
  SetWindowPos(child, nullptr, 0, 0, 80, 60, kSwpNoMove | kSwpNoZOrder);
  EXPECT_EQ(gCalcSizeCalls, 3);
  GetClientRect(child, &r);
  EXPECT_EQ(r, (Rect{0, 0, 70, 46}));
  SetWindowPos(child, nullptr, 20, 20, 0, 0, kSwpNoSize | kSwpNoZOrder);
  EXPECT_EQ(gCalcSizeCalls, 3);
  p = Point{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p, (Point{100 + 7 + 20 + 7, 50 + 9 + 20 + 9}));
  // A frame change asks too.
  SetWindowPos(child, nullptr, 0, 0, 0, 0,
               kSwpFrameChanged | kSwpNoMove | kSwpNoSize | kSwpNoZOrder);
  EXPECT_EQ(gCalcSizeCalls, 4);
  Point points[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, top, points, 2);
  // Mapping ends at the parent's client area, so the parent's position and frame drop out: 20 + 7
  // = 27 and 20 + 9 = 29.
  EXPECT_EQ(points[0], (Point{27, 29}));
  EXPECT_EQ(points[1], (Point{32, 34}));
}

TEST_F(WindowGeometry, TheDefaultFrameHasBorderCaptionAndMenuBar) {
  RegisterTestClass("Framed");
  Hmenu menu = CreateMenu();
  AppendMenu(menu, kMfString, 1, "&File");
  AppendMenu(menu, kMfString, 2, "&Help");
  // The main window of the program: system menu, minimise and maximise boxes.
  Hwnd w = CreateWindowEx(0, "Framed", "Velantro 07 Demo", 0xB0000, 0, 0, 646, 524, nullptr, menu,
                          nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // An overlapped window gets its caption even when the creation style leaves it out.
  EXPECT_EQ(GetWindowLongPtr(w, kGwlStyle) & kWsCaption, static_cast<intptr_t>(kWsCaption));
  Rect client;
  GetClientRect(w, &client);
  // The width loses a border of 3 on either side. The height loses two borders, the caption and
  // one menu line: 524 - 3 - 19 - 19 - 3 = 480.
  EXPECT_EQ(client, (Rect{0, 0, 640, 480}));
  Point origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin, (Point{3, 3 + 19 + 19}));
  Rect adjusted{0, 0, 640, 480};
  AdjustWindowRect(&adjusted, static_cast<uint32_t>(GetWindowLongPtr(w, kGwlStyle)), true);
  EXPECT_EQ(adjusted.Width(), 646);
  EXPECT_EQ(adjusted.Height(), 524);
  // A menu bar wider than its window takes a second line.
  Hmenu wide = CreateMenu();
  for (int i = 0; i < 12; ++i)
    AppendMenu(wide, kMfString, static_cast<uintptr_t>(10 + i), "Longer item");
  SetMenu(w, wide);
  GetClientRect(w, &client);
  // How many lines the menu needs depends on text widths, so the test asks only for at least one
  // extra line and a whole number of them.
  EXPECT_LE(client.Height(), 480 - 19);
  EXPECT_EQ((480 - client.Height()) % 19, 0);
  // SetMenu detached this menu without destroying it, so it no longer goes away with the window.
  DestroyMenu(menu);
}

struct Rewrite {
  static LResult Proc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    Record(hwnd, message, wParam, lParam);
    if (message == kWmWindowPosChanging) {
      auto* wp = reinterpret_cast<WindowPos*>(lParam);
      // This edits the pending change before it is applied. Under kSwpNoSize the size members
      // carry no request, so they are left alone.
      if (!(wp->flags & kSwpNoSize)) wp->cx = 123;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
};

TEST_F(WindowGeometry, PositionChangesCanBeRewrittenAndAreReported) {
  RegisterTestClass("Rewrite", Rewrite::Proc);
  Hwnd w = Popup("Rewrite", Rect{0, 0, 50, 50});
  Log().clear();
  SetWindowPos(w, nullptr, 10, 20, 300, 40, kSwpNoZOrder);
  Rect r;
  GetWindowRect(w, &r);
  // The call asked for a width of 300, but the right edge is 10 + 123 = 133. The height was not
  // rewritten, so the bottom is 20 + 40 = 60.
  EXPECT_EQ(r, (Rect{10, 20, 133, 60}));
  EXPECT_EQ(
      Messages(w, {kWmWindowPosChanging, kWmNcCalcSize, kWmWindowPosChanged, kWmMove, kWmSize}),
      (std::vector<uint32_t>{kWmWindowPosChanging, kWmNcCalcSize, kWmWindowPosChanged, kWmMove,
                             kWmSize}));
  std::vector<Logged> sizes = Entries(kWmSize);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(sizes[0].lParam)), 123);
  EXPECT_EQ(HiWord(static_cast<uintptr_t>(sizes[0].lParam)), 40);
  // Moving only: no size report.
  Log().clear();
  // The size equals the current one, and the rewrite to 123 does not change that.
  MoveWindow(w, 5, 5, 123, 40, true);
  EXPECT_EQ(Messages(w, {kWmSize}).size(), 0u);
  EXPECT_EQ(Messages(w, {kWmMove}).size(), 1u);
}

TEST_F(WindowGeometry, TopmostWindowsStayAboveAndOwnedWindowsAboveTheirOwners) {
  RegisterTestClass("Z");
  Hwnd a = Popup("Z", Rect{0, 0, 10, 10});
  Hwnd b = Popup("Z", Rect{0, 0, 10, 10});
  Hwnd topmost = Popup("Z", Rect{0, 0, 10, 10});
  SetWindowPos(topmost, kHwndTopmost, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
  EXPECT_NE(GetWindowLongPtr(topmost, kGwlExStyle) & kWsExTopmost, 0);
  // Raising works within the window's own band, so a passes b but stops beneath the topmost
  // window.
  BringWindowToTop(a);
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  EXPECT_EQ(GetWindow(topmost, kGwHwndNext), a);
  Hwnd owned = Popup("Z", Rect{0, 0, 5, 5}, 0, b);
  BringWindowToTop(b);
  EXPECT_EQ(GetWindow(topmost, kGwHwndNext),
            owned);  // the owned pop-up comes along above its owner
  EXPECT_EQ(GetWindow(owned, kGwHwndNext), b);
  SetWindowPos(topmost, kHwndNoTopmost, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
  EXPECT_EQ(GetWindowLongPtr(topmost, kGwlExStyle) & kWsExTopmost, 0);
}

TEST_F(WindowGeometry, RelationsFollowCreationAndOwnership) {
  RegisterTestClass("Rel");
  Hwnd main = CreateWindowEx(0, "Rel", "Main", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  Hwnd c1 = Child(main, "Rel", 1, Rect{0, 0, 10, 10});
  Hwnd c2 = Child(main, "Rel", 2, Rect{0, 0, 10, 10});
  Hwnd c3 = Child(main, "Rel", 3, Rect{0, 0, 10, 10});
  // The child walk runs in creation order.
  EXPECT_EQ(GetWindow(main, kGwChild), c1);
  EXPECT_EQ(GetWindow(c1, kGwHwndNext), c2);
  EXPECT_EQ(GetWindow(c2, kGwHwndNext), c3);
  EXPECT_EQ(GetWindow(c3, kGwHwndNext), nullptr);
  // The owner given here is the child c2; creation replaces it with c2's top-level window.
  Hwnd dialog =
      CreateWindowEx(0, MakeIntAtom(kDialogClassAtom), "", kWsPopup | kWsVisible | kWsCaption, 10,
                     10, 100, 80, c2, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(c2), main);
  EXPECT_EQ(GetParent(dialog),
            main);  // a pop-up's parent is its owner (the owner is always top-level)
  EXPECT_EQ(GetWindow(dialog, kGwOwner), main);
  EXPECT_EQ(GetParent(main), nullptr);
  EXPECT_EQ(GetAncestor(c3, kGaRoot), main);
  EXPECT_EQ(GetAncestor(main, kGaParent), GetDesktopWindow());
  EXPECT_EQ(GetLastActivePopup(main), dialog);
  EXPECT_EQ(FindWindow("Rel", nullptr), main);
  EXPECT_EQ(FindWindow(nullptr, "main"), main);
  EXPECT_EQ(FindWindow("Nope", nullptr), nullptr);
  EXPECT_TRUE(IsChild(main, c3));
  EXPECT_FALSE(IsChild(main, dialog));
  int count = 0;
  // The callback must return true for the walk to go on, which the incremented count ensures. The
  // dialog is owned, not a child, so it is not counted.
  EnumChildWindows(
      main, [](Hwnd, LParam lp) { return ++*reinterpret_cast<int*>(lp) > 0; },
      reinterpret_cast<LParam>(&count));
  EXPECT_EQ(count, 3);
  // The three children share one rectangle, so the first in the walk wins.
  EXPECT_EQ(ChildWindowFromPoint(main, Point{5, 5}), c1);
}

TEST_F(WindowGeometry, ShowStatesMinimiseMaximiseAndRestore) {
  RegisterTestClass("States");
  Hwnd w = CreateWindowEx(0, "States", "", kWsOverlappedWindow, 40, 30, 200, 150, nullptr, nullptr,
                          nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(w));
  // The result tells whether the window was visible before, not whether the call worked.
  EXPECT_FALSE(ShowWindow(w, kSwShowNormal));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), w);
  Log().clear();
  ShowWindow(w, kSwShowMinimized);
  EXPECT_TRUE(IsIconic(w));
  bool minimizedReported = false;
  for (const Logged& l : Entries(kWmSize)) minimizedReported |= l.wParam == kSizeMinimized;
  EXPECT_TRUE(minimizedReported);
  ShowWindow(w, kSwRestore);
  EXPECT_FALSE(IsIconic(w));
  Rect r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (Rect{40, 30, 240, 180}));
  ShowWindow(w, kSwShowMaximized);
  EXPECT_TRUE(IsZoomed(w));
  GetWindowRect(w, &r);
  Size desktop = GetDesktopSize();
  // The frame of a maximised window hangs over the desktop on both sides, hence the two extra
  // frame widths.
  EXPECT_EQ(r.Width(), desktop.cx + 2 * GetSystemMetrics(kSmCxFrame));
  WindowPlacement placement;
  GetWindowPlacement(w, &placement);
  EXPECT_EQ(placement.showCmd, static_cast<uint32_t>(kSwShowMaximized));
  EXPECT_EQ(placement.rcNormalPosition, (Rect{40, 30, 240, 180}));
  ShowWindow(w, kSwRestore);
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (Rect{40, 30, 240, 180}));
  EXPECT_TRUE(ShowWindow(w, kSwHide));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_NE(GetActiveWindow(), w);
  // Showing without activation leaves the active window where it is.
  Hwnd other = Popup("States", Rect{0, 0, 10, 10});
  ShowWindow(w, kSwShowNa);
  EXPECT_EQ(GetActiveWindow(), other);
}

}  // namespace
}  // namespace plat::testing
