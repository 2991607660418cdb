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

void QueuePointerMove(Point screen, uint32_t time) {
  RawInput r;
  r.kind = RawInput::Kind::Move;
  r.x = screen.x;
  r.y = screen.y;
  r.time = time;
  QueueRawInput(r);
}

bool HostOpen() { return S().hostOpen; }

void SetHostPresenter(void (*present)()) { S().hostOwner = present; }

}  // namespace plat::win
