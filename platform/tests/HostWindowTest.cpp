// The host window and the main window as one: while the main window is the whole desktop the
// host has no frame of its own, the main window's caption moves the host window, and
// minimising, restoring and maximising follow each other both ways. The end of a session
// (a signal, or the host window destroyed from outside) reaches every top-level window as
// the session-end messages and ends the message loop.
#include <signal.h>

#include <functional>

#include "platform/tests/WindowTestSupport.h"

namespace plat::testing {
namespace {

class HostWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTestClass("Main");
  }
  void TearDown() override {
    ReleaseSessionSignals();
    WindowTest::TearDown();
  }
  // An overlapped window, the first and so the main one; by default the whole desktop.
  static Hwnd MainWindow(Rect r = Rect{0, 0, GetDesktopSize().cx, GetDesktopSize().cy}) {
    Hwnd w = CreateWindowEx(0, "Main", "Main", kWsOverlappedWindow | kWsVisible, r.left, r.top,
                            r.Width(), r.Height(), nullptr, nullptr, nullptr, nullptr);
    headless::PumpUntilIdle();
    PresentDesktop();
    return w;
  }
  static headless::HostWindowState Host() { return headless::GetHostWindowState(); }
  static void SysCommand(Hwnd w, uint32_t command) {
    SendMessage(w, kWmSysCommand, command, 0);
    headless::PumpUntilIdle();
    PresentDesktop();
  }
  // True when the loop was told to end (the quit message is the next to come).
  static bool QuitComes() {
    Msg msg;
    while (PeekMessage(&msg, nullptr, 0, 0, kPmRemove)) {
      if (msg.message == kWmQuit) return true;
      DispatchMessage(&msg);
    }
    return false;
  }
};

TEST_F(HostWindow, TheHostHasNoFrameOfItsOwnOnlyWhileTheMainWindowIsTheDesktop) {
  const Size d = GetDesktopSize();
  struct Case {
    Rect main;
    bool framed;
  };
  const Case cases[] = {
      {Rect{0, 0, d.cx, d.cy}, false},
      {Rect{10, 0, 10 + d.cx, d.cy}, true},  // moved inside the desktop
      {Rect{0, 0, d.cx - 100, d.cy}, true},  // smaller than the desktop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main.left);
    headless::Reset();
    RegisterTestClass("Main");
    Hwnd w = MainWindow(c.main);
    EXPECT_TRUE(Host().open);
    EXPECT_EQ(Host().framed, c.framed);
    // Minimised or maximised, the main window is still the one the host follows.
    SysCommand(w, kScMaximize);
    EXPECT_EQ(Host().framed, c.framed);
    SysCommand(w, kScRestore);
    SysCommand(w, kScMinimize);
    EXPECT_EQ(Host().framed, c.framed);
  }
}

TEST_F(HostWindow, DraggingTheMainWindowsCaptionMovesTheHostWindow) {
  Hwnd w = MainWindow();
  Rect before;
  GetWindowRect(w, &before);
  Steps drag;
  drag.steps = {[] { headless::InjectMouseMove(150, 40); },
                [] { headless::InjectMouseButton(0, false); }};
  headless::SetModalHook(Drive, &drag);
  headless::InjectMouseMove(100, 10);  // on the caption
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(Host().x, 50);
  EXPECT_EQ(Host().y, 30);
  Rect after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after, before);  // the main window stays the whole desktop

  // Escape puts the host window back where the drag began.
  Steps cancel;
  cancel.steps = {[] { headless::InjectMouseMove(300, 200); },
                  [] { headless::InjectKeyPress(kVkEscape); }};
  headless::SetModalHook(Drive, &cancel);
  headless::AdvanceTime(1000);  // not a double click on the caption
  headless::InjectMouseMove(100, 10);
  headless::InjectMouseButton(0, true);
  headless::PumpUntilIdle();
  EXPECT_EQ(Host().x, 50);
  EXPECT_EQ(Host().y, 30);
  headless::SetModalHook(nullptr, nullptr);
  headless::InjectMouseButton(0, false);
  headless::PumpUntilIdle();
}

TEST_F(HostWindow, MinimiseAndRestoreGoBothWays) {
  Hwnd w = MainWindow();
  SysCommand(w, kScMinimize);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(Host().minimized);
  // The user brings the host window back through the host: the main window follows.
  headless::InjectHostRestoredByUser();
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_FALSE(Host().minimized);
  // Restoring the main window restores the host window.
  SysCommand(w, kScMinimize);
  SysCommand(w, kScRestore);
  EXPECT_FALSE(Host().minimized);
  // A host that could not minimise (no window manager) shows an empty desktop: a click on
  // it brings the main window back, and goes nowhere else.
  SysCommand(w, kScMinimize);
  Log().clear();
  headless::InjectClick(300, 300);
  headless::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(Entries(kWmLButtonDown).empty());
}

TEST_F(HostWindow, MaximiseFillsTheHostsScreenAndRestoreGivesItsPlaceBack) {
  Hwnd w = MainWindow();
  headless::HostWindowState normal = Host();
  SysCommand(w, kScMaximize);
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(Host().maximized);
  EXPECT_EQ(Host().x, 0);
  EXPECT_EQ(Host().width, headless::kHostScreenWidth);
  EXPECT_EQ(Host().height, headless::kHostScreenHeight);
  SysCommand(w, kScRestore);
  EXPECT_FALSE(IsZoomed(w));
  EXPECT_FALSE(Host().maximized);
  EXPECT_EQ(Host().width, normal.width);
  EXPECT_EQ(Host().height, normal.height);
  // Maximised, minimised and brought back by the host, it is maximised again.
  SysCommand(w, kScMaximize);
  SysCommand(w, kScMinimize);
  headless::InjectHostRestoredByUser();
  headless::PumpUntilIdle();
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_TRUE(Host().maximized);
  // and restoring it then gives the place from before maximising.
  SysCommand(w, kScRestore);
  Rect r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, (Rect{0, 0, GetDesktopSize().cx, GetDesktopSize().cy}));
  EXPECT_EQ(Host().width, normal.width);
}

TEST_F(HostWindow, SignalsAndALostHostEndTheSessionForEveryTopLevelWindow) {
  struct Case {
    const char* name;
    std::function<void()> end;
    LParam how;
  };
  const Case cases[] = {
      {"SIGTERM", [] { ::raise(SIGTERM); }, 0},
      {"SIGINT", [] { ::raise(SIGINT); }, 0},
      {"host window destroyed", [] { headless::InjectHostLost(); }, kEndSessionCloseApp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Reset();
    RegisterTestClass("Main");
    ASSERT_TRUE(CatchSessionSignals());
    Hwnd w = MainWindow();
    Hwnd box = Popup("Main", Rect{100, 100, 300, 200}, 0, w);
    Log().clear();
    c.end();
    EXPECT_TRUE(QuitComes());
    for (Hwnd h : {w, box}) {
      EXPECT_EQ(Messages(h, {kWmQueryEndSession, kWmEndSession}),
                (std::vector<uint32_t>{kWmQueryEndSession, kWmEndSession}));
    }
    std::vector<Logged> ends = Entries(kWmEndSession);
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends[0].wParam, 1u);  // the session does end
    EXPECT_EQ(ends[0].lParam, c.how);
    // It ends once, whatever follows (a second signal would take its default course).
    Log().clear();
    headless::InjectHostLost();
    headless::PumpUntilIdle();
    EXPECT_TRUE(Entries(kWmEndSession).empty());
    ReleaseSessionSignals();
  }
  // A host window that is gone is never opened again for what is still drawn.
  uint32_t presents = headless::PresentCount();
  InvalidateRect(GetMainWindow(), nullptr, true);
  PresentDesktop();
  EXPECT_EQ(headless::PresentCount(), presents);
}

}  // namespace
}  // namespace plat::testing
