// What the modules around the window system reach of its state (see WindowInternal.h).
#include "platform/window/WindowInternal.h"

#include "platform/window/WindowImpl.h"

namespace plat::win {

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

uint8_t* KeyStates() { return S().keys; }

uint8_t* AsyncKeyStates() { return S().asyncKeys; }

Point PointerPosition() {
  EnsureStarted();
  return S().cursor;
}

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

bool HostOpen() { return S().hostOpen; }

void SetHostPresenter(void (*present)()) { S().hostOwner = present; }

}  // namespace plat::win
