// Inside the window system: window and class objects, the queues and the shared state.
// Everything here runs on the main thread; the posted-message queue alone has a lock.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/Host.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/base/HandleTable.h"
#include "platform/window/Window.h"
#include "platform/window/WindowInternal.h"

namespace plat::win {

struct WindowClass {
  Atom atom = 0;
  std::string name;
  uint32_t style = 0;
  WndProc proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  Hinstance instance = nullptr;
  Hicon icon = nullptr;
  Hicon iconSm = nullptr;
  Hcursor cursor = nullptr;
  Hbrush background = nullptr;
  std::string menuName;
  uint16_t menuId = 0;
  bool system = false;
  std::vector<uint8_t> extra;
  int windows = 0;
};

struct Prop {
  Atom atom = 0;
  Handle value = nullptr;
};

struct Window {
  Hwnd handle = nullptr;
  WindowClass* cls = nullptr;
  WndProc proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  Hinstance instance = nullptr;
  Hwnd parent = nullptr;  // null for top-level windows (children of the desktop)
  Hwnd owner = nullptr;
  std::vector<Hwnd> children;  // z order, topmost first
  intptr_t id = 0;
  Hmenu menu = nullptr;
  intptr_t userData = 0;
  std::vector<uint8_t> extra;
  std::string text;
  // Both in the parent's client coordinates; screen coordinates for top-level windows.
  Rect window;
  Rect client;
  Rect normal;  // the restored rectangle of a minimised or maximised window
  bool hasNormal = false;
  // Painting.
  Region update;  // client coordinates
  bool erase = false;
  bool frame = false;
  bool internalPaint = false;
  bool validatedInDispatch = false;
  // Life.
  bool created = false;
  bool destroying = false;
  bool dead = false;
  int depth = 0;  // procedure calls under way
  std::vector<Prop> props;
  Hicon iconSmall = nullptr;
  Hicon iconBig = nullptr;
  Hwnd lastActivePopup = nullptr;
  std::unique_ptr<Surface> surface;  // top-level windows own their pixels
  Hdc ownDc = nullptr;               // CS_OWNDC
  Hwnd dialogFocus = nullptr;        // dialogs give the focus back to this control
  uint32_t dialogDefId = kIdOk;
  int menuLines = 1;
  int menuHot = -1;       // menu bar item drawn pressed while its menu is open
  bool ncActive = false;  // the frame is drawn active
  Hfont dialogFont = nullptr;
  Hmenu sysMenu = nullptr;
  std::string remote;             // a stand-in for another copy's window (the lock key)
  bool restoreMaximized = false;  // a minimised window that was maximised before
};

struct Timer {
  Hwnd hwnd = nullptr;
  uintptr_t id = 0;
  uint32_t interval = 0;
  uint32_t due = 0;
  TimerProc proc = nullptr;
};

struct Hook {
  uint32_t handle = 0;
  int id = 0;
  HookProc proc = nullptr;
  bool removed = false;
};

// Input as it arrives from the host, before it is turned into messages.
struct RawInput {
  enum class Kind { Move, Button, Wheel, Key, Char } kind = Kind::Move;
  int x = 0;
  int y = 0;
  int button = 0;
  bool down = false;
  int wheel = 0;
  HostKey key;
  bool repeat = false;
  uint8_t character = 0;
  bool hostText = false;
  uint32_t time = 0;
  // The state of the modifier keys and buttons as the event arrived.
  bool alt = false;
  bool ctrl = false;
  uint32_t mk = 0;
  bool onScreen = false;  // the pointer on the host's screen, when the host gave it
  Point screen;
};

struct AtomEntry {
  std::string name;
  int count = 0;
};

struct State {
  HandleTable<Window> windows;
  std::vector<std::unique_ptr<Window>> graveyard;  // destroyed while their procedure runs
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::vector<Hwnd> topLevels;  // z order, topmost first
  Hwnd desktop = nullptr;
  std::unique_ptr<Surface> desktopSurface;  // the desktop's own background
  std::unique_ptr<Surface> composed;        // what the host shows
  bool desktopDirty = true;
  void (*hostOwner)() = nullptr;  // set while an exclusive display presents instead of the desktop
  bool hostShowsMainClient = false;  // the host's pixels are the main window's client area
  uint32_t lastPresent = 0;
  std::atomic<bool> hostOpen{false};
  bool hostLost = false;   // destroyed from outside: nothing is shown any more
  bool hostFramed = true;  // as the host was last told
  bool sessionEnding = false;
  Hwnd mainWindow = nullptr;
  std::string hostTitle;

  Hwnd active = nullptr;
  Hwnd focus = nullptr;
  Hwnd capture = nullptr;
  Hwnd activeBeforeHostLost = nullptr;
  bool appActive = true;

  std::mutex postedLock;
  std::deque<Msg> posted;
  std::deque<RawInput> raw;
  std::deque<Msg> input;  // input turned into messages, not yet taken
  bool quit = false;
  int quitCode = 0;
  Msg current;  // the last message taken

  std::vector<Timer> timers;
  uintptr_t nextTimerId = 0x7FFF0000;
  std::vector<Hook> hooks;
  uint32_t nextHook = 1;

  std::vector<AtomEntry> atoms;  // atom 0xC000 + index
  uint32_t geometry = 1;         // moves on with every change of what is visible where
  int modalDepth = 0;

  // Keyboard and mouse.
  uint8_t keys[256] = {};
  uint8_t asyncKeys[256] = {};
  Point cursor;
  // The pointer on the host's screen with the mouse input last turned into a message.
  bool inputOnScreen = false;
  Point inputScreen;
  Hcursor currentCursor = nullptr;
  int cursorCount = 0;
  bool hostText = false;
  RawInput lastKeyDown;
  uint32_t lastKeyTime = 0;
  // Double clicks.
  uint32_t lastClickTime = 0;
  int lastClickButton = -1;
  Point lastClickPos;
  Hwnd lastClickWindow = nullptr;
  int lastClickHit = 0;
  bool lastWasDouble = false;

  // Read by PostMessage on other threads.
  std::atomic<bool> initialised{false};
  std::atomic<uint64_t> mainThread{0};
  bool shuttingDown = false;
};

State& S();

// A live window; null for stale or dead handles.
Window* Get(Hwnd hwnd);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
Window* ParentOf(const Window* w);
// Screen rectangles.
Rect ScreenWindowRect(const Window* w);
Rect ScreenClientRect(const Window* w);
Point ClientOriginOnScreen(const Window* w);
// Visible with all its ancestors, and not minimised.
bool IsReallyVisible(const Window* w);
// What can be drawn of a window (client or whole), in its top-level surface's pixels.
Region VisibleRegion(Window* w, bool clientArea);
void GeometryChanged();
void DesktopDirty();

LResult CallProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult CallCbtHooks(int code, WParam wParam, LParam lParam);

// Painting.
// children: 0 none, 1 all, 2 as the original's default (unless WS_CLIPCHILDREN).
void InvalidateWindow(Window* w, const Region* clientRegion, bool erase, int children, bool frame);
bool NeedsPaint(const Window* w);
Hwnd FindPaintWindow(Hwnd filter);
void PaintNow(Hwnd hwnd, bool children, bool eraseOnly);
void ReleaseWindowDcs(Window* w);
void EnsureSurface(Window* w);

// Frames (NonClient.cpp).
Rect DefaultClientRect(const Window* w, const Rect& windowRect);
int MenuBarHeight(const Window* w, int windowWidth);
LResult DefaultNcHitTest(Window* w, Point screen);
void DefaultNcPaint(Hwnd hwnd, bool active);
bool HasCaption(const Window* w);
int FrameWidth(const Window* w);  // border pixels each side
void RunMoveSizeLoop(Hwnd hwnd, uint32_t command, Point start);
void RunCaptionButton(Hwnd hwnd, int hit);
void RunContextHelpMode(Hwnd hwnd);
void SystemMenuCommand(Hwnd hwnd, Point screen);
uint32_t FrameSizeCommand(int hit);
Rect CaptionRectOnScreen(Hwnd hwnd);

// Activation and focus (Focus.cpp).
void Activate(Hwnd hwnd, uint32_t how);
void HostFocusChanged(bool gained);
void FocusLostBy(Window* w);  // the window or an ancestor went away or was hidden or disabled
void WindowGoing(
    Window* w);  // activation, focus and capture leave a window being destroyed or hidden
Hwnd NextToActivate(Hwnd leaving);
Hwnd HitTestPoint(Point screen, int* hit);

// The queue (Queue.cpp).
void PumpHost();
// Sends the session-end messages to every top-level window and ends the message loop: an
// end the program cannot refuse.
void EndSession(LParam how);
void QueueRawInput(const RawInput& input);
void RemoveTimers(Hwnd hwnd);

// Geometry (Geometry.cpp).
void LinkWindow(Window* w, Hwnd insertAfter);
void UnlinkWindow(Window* w);
void SetWindowRects(Window* w, const Rect& window, bool sendCalcSize, const Rect* oldWindow);
void FillMinMaxInfo(Window* w, MinMaxInfo* info);

// Desktop (Desktop.cpp).
void ComposeDesktop();
void PresentIfDue(bool force);
void MainWindowChanged();
// The main window fills the desktop (or did before it was minimised or maximised): the host
// window and the main window act as one, and the main window's caption moves the host.
bool HostFollowsMainWindow();

// Single-instance locks (Instance.cpp).
bool InstanceClaim(Window* w);
void InstanceRelease(Window* w);
Hwnd InstanceFindRemote(const char* className);
void InstanceServiceRequests();
bool InstanceRequestRaise(Window* w);
void InstanceReset();

}  // namespace plat::win
