#include "platform/backend/SdlX11.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <unistd.h>

#include "platform/kernel/System.h"

namespace plat {

namespace {

// Xlib ends the process on any protocol error unless a handler says otherwise. Once the host
// window has been destroyed from outside, the requests still under way for it (and SDL's own
// clean-up) fail; those errors are expected and are only noted. libX11 is SDL's, reached by
// name, so the program does not need it where SDL runs without X.
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn gPreviousXErrorHandler = nullptr;
Window gHostXWindow = 0;
bool gHostXWindowGone = false;
// The pointer on the screen as the X server gave it with the last pointer event: SDL's own
// global state may be a cached one between raw input events.
bool gPointerKnown = false;
int gPointerX = 0;
int gPointerY = 0;

int OnXError(Display* display, XErrorEvent* error) {
  if (gHostXWindowGone || (gHostXWindow && error->resourceid == gHostXWindow)) {
    DebugPrintf("SDL: X error %d (request %d) on the host window that is gone\n", error->error_code,
                error->request_code);
    return 0;
  }
  return gPreviousXErrorHandler ? gPreviousXErrorHandler(display, error) : 0;
}

// A lost connection to the X server (the server ended or was killed) ends the process. Xlib's
// own handler calls exit(), whose clean-up closes SDL, which waits on the dead connection for
// ever with the processor at full load; the process ends here at once instead. Nothing can be
// shown or saved for a display that is gone.
using XIOErrorHandlerFn = int (*)(Display*);

int OnXIOError(Display*) {
  static const char kLine[] = "kestro: the connection to the X display was lost\n";
  (void)!write(2, kLine, sizeof kLine - 1);
  _exit(1);
}

// A function of SDL's libX11, or null where there is none.
template <typename F>
F X11Function(const char* name) {
  static void* x11 = SDL_LoadObject("libX11.so.6");
  return x11 ? reinterpret_cast<F>(SDL_LoadFunction(x11, name)) : nullptr;
}

bool X11Of(SDL_Window* window, Display** display, Window* x11Window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  *display = info.info.x11.display;
  *x11Window = info.info.x11.window;
  return true;
}

}  // namespace

bool X11WindowManagerRuns(SDL_Window* window) {
  Display* display = nullptr;
  Window x11Window = 0;
  if (!X11Of(window, &display, &x11Window)) return true;  // not ours to say
  using InternAtomFn = Atom (*)(Display*, const char*, int);
  using RootFn = Window (*)(Display*);
  using GetPropertyFn = int (*)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
  using FreeFn = int (*)(void*);
  const auto internAtom = X11Function<InternAtomFn>("XInternAtom");
  const auto root = X11Function<RootFn>("XDefaultRootWindow");
  const auto getProperty = X11Function<GetPropertyFn>("XGetWindowProperty");
  const auto release = X11Function<FreeFn>("XFree");
  if (!internAtom || !root || !getProperty || !release) return true;
  const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", 1);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = getProperty(display, root(display), check, 0, 1, 0, XA_WINDOW, &type, &format,
                                 &count, &after, &data);
  if (data) release(data);
  return status == Success && count > 0;
}

bool PlaceX11Window(SDL_Window* window, int x, int y, int width, int height) {
  Display* display = nullptr;
  Window x11Window = 0;
  if (!X11Of(window, &display, &x11Window) || width <= 0 || height <= 0) return false;
  using MoveResizeFn = int (*)(Display*, Window, int, int, unsigned, unsigned);
  using FlushFn = int (*)(Display*);
  const auto moveResize = X11Function<MoveResizeFn>("XMoveResizeWindow");
  const auto flush = X11Function<FlushFn>("XFlush");
  if (!moveResize || !flush) return false;
  moveResize(display, x11Window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  flush(display);
  return true;
}

bool WatchHostX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  gHostXWindow = info.info.x11.window;
  gHostXWindowGone = false;
  gPointerKnown = false;
  static bool installed = false;
  if (installed) return true;
  auto setHandler = X11Function<XErrorHandlerFn (*)(XErrorHandlerFn)>("XSetErrorHandler");
  if (!setHandler) return true;
  gPreviousXErrorHandler = setHandler(&OnXError);
  if (auto setIOHandler =
          X11Function<XIOErrorHandlerFn (*)(XIOErrorHandlerFn)>("XSetIOErrorHandler"))
    setIOHandler(&OnXIOError);
  installed = true;
  return true;
}

void ForgetHostX11Window() { gHostXWindow = 0; }

X11Note NoteX11Event(const SDL_Event& event) {
  X11Note note;
  if (event.type != SDL_SYSWMEVENT) return note;
  const SDL_SysWMmsg* wm = event.syswm.msg;
  if (!wm || wm->subsystem != SDL_SYSWM_X11 || !gHostXWindow) return note;
  const XEvent& x = wm->msg.x11.event;
  if (x.type == MotionNotify && x.xmotion.window == gHostXWindow) {
    note.motion = true;
    note.x = x.xmotion.x;
    note.y = x.xmotion.y;
    note.screenX = gPointerX = x.xmotion.x_root;
    note.screenY = gPointerY = x.xmotion.y_root;
    gPointerKnown = true;
  } else if ((x.type == ButtonPress || x.type == ButtonRelease) &&
             x.xbutton.window == gHostXWindow) {
    gPointerX = x.xbutton.x_root;
    gPointerY = x.xbutton.y_root;
    gPointerKnown = true;
  } else if (x.type == DestroyNotify && x.xdestroywindow.window == gHostXWindow) {
    gHostXWindowGone = true;
    note.destroyed = true;
  }
  return note;
}

bool X11PointerOnScreen(int* x, int* y) {
  if (!gPointerKnown || !gHostXWindow) return false;
  *x = gPointerX;
  *y = gPointerY;
  return true;
}

}  // namespace plat
