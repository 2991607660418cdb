// The X11 side of the SDL back-end, kept apart because Xlib's names (None, Window, Bool)
// are macros and types that collide with the platform's own.
#pragma once

#include <SDL2/SDL.h>

namespace plat {

// Notes the host window's X11 window and makes Xlib's protocol errors about it, once it is
// gone, harmless. False when SDL does not run on X11.
bool WatchHostX11Window(SDL_Window* window);
void ForgetHostX11Window();

// What the platform takes from an X11 event that SDL passes on.
struct X11Note {
  bool destroyed = false;  // the host window was destroyed from outside
  // A pointer move in the host window: where in the window and on the screen. SDL drops a
  // move that leaves the pointer where it was in the window, as happens when the window is
  // dragged along with it, so the moves are taken from here.
  bool motion = false;
  int x = 0;
  int y = 0;
  int screenX = 0;
  int screenY = 0;
};
X11Note NoteX11Event(const SDL_Event& event);
// The pointer on the screen with the last pointer event of the host window; false when
// none was seen.
bool X11PointerOnScreen(int* x, int* y);

// Whether a window manager runs on the host window's screen (one has announced itself on the
// root window). Without one, nothing answers SDL's full-screen request: the window keeps its
// place and size while SDL draws for the whole screen.
bool X11WindowManagerRuns(SDL_Window* window);
// Moves and sizes the host window on the X server itself; false when SDL does not run on X11.
bool PlaceX11Window(SDL_Window* window, int x, int y, int width, int height);

}  // namespace plat
