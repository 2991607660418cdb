// What the modules around the window system reach of its state (see WindowInternal.h).
#include "platform/window/WindowInternal.h"

#include "platform/window/WindowImpl.h"

namespace plat::win {

// Each call works on the one shared state, and those given a window handle look it up afresh
// through Get, so no window pointer outlives a call. For a stale handle, getters return a neutral
// value and setters do nothing. Modal depth is a plain counter, so loops may nest, but each entry
// needs one matching leave.
void EnterModalLoop() { ++S().modalDepth; }

void LeaveModalLoop() { --S().modalDepth; }

Hmenu MenuBarOf(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w ? w->menu : nullptr;
}

void SetMenuBarOf(Hwnd hwnd, Hmenu menu) {
  if (Window* w = Get(hwnd)) w->menu = menu;
}

Hmenu SystemMenuOf(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w ? w->sysMenu : nullptr;
}

void SetSystemMenuOf(Hwnd hwnd, Hmenu menu) {
  if (Window* w = Get(hwnd)) w->sysMenu = menu;
}

void SetMenuBarHot(Hwnd hwnd, int item) {
  if (Window* w = Get(hwnd)) w->menuHot = item;
}

// Points into the live 256-byte array, so a caller's write changes the state itself.
uint8_t* KeyStates() { return S().keys; }

uint8_t* AsyncKeyStates() { return S().asyncKeys; }

Point PointerPosition() {
  EnsureStarted();
  return S().cursor;
}

// Only queues the move; the stored cursor is not changed here.
void QueuePointerMove(Point where, uint32_t time, bool onScreen, Point screen) {
  RawInput r;
  r.kind = RawInput::Kind::Move;
  r.x = where.x;
  r.y = where.y;
  r.time = time;
  r.onScreen = onScreen;
  r.screen = screen;
  QueueRawInput(r);
}

// Returns a copy, so a caller can go on iterating while the window's own list changes, though
// handles in it may go stale.
std::vector<Hwnd> ChildrenOf(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w ? w->children : std::vector<Hwnd>();
}

uint32_t StyleOf(Hwnd hwnd) {
  Window* w = Get(hwnd);
  return w ? w->style : 0;
}

Hwnd TopLevelWindowOf(Hwnd hwnd) {
  // A stale handle reaches TopLevelOf as null.
  Window* top = TopLevelOf(Get(hwnd));
  return top ? top->handle : nullptr;
}

Hwnd DialogFocusOf(Hwnd dialog) {
  Window* w = Get(dialog);
  return w ? w->dialogFocus : nullptr;
}

void SetDialogFocusOf(Hwnd dialog, Hwnd control) {
  if (Window* w = Get(dialog)) w->dialogFocus = control;
}

uint32_t DialogDefIdOf(Hwnd dialog) {
  Window* w = Get(dialog);
  return w ? w->dialogDefId : kIdOk;
}

void SetDialogDefIdOf(Hwnd dialog, uint32_t id) {
  if (Window* w = Get(dialog)) w->dialogDefId = id;
}

Hfont DialogFontOf(Hwnd dialog) {
  Window* w = Get(dialog);
  return w ? w->dialogFont : nullptr;
}

void SetDialogFontOf(Hwnd dialog, Hfont font) {
  if (Window* w = Get(dialog)) w->dialogFont = font;
}

bool HostOpen() { return S().hostOpen; }

void SetHostPresenter(void (*present)()) { S().hostOwner = present; }

}  // namespace plat::win
