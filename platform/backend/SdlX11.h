// The X11 side of the SDL back-end, kept apart because Xlib's names (None, Window, Bool)
// are macros and types that collide with the platform's own.
#pragma once

#include <SDL2/SDL.h>

namespace plat {

// Notes the host window's X11 window (when SDL runs on X11) and makes Xlib's protocol
// errors about it, once it is gone, harmless.
void WatchHostX11Window(SDL_Window* window);
void ForgetHostX11Window();
// Takes what the platform needs from an X11 event SDL passes on; true when it tells that
// the host window was destroyed.
bool NoteX11Event(const SDL_Event& event);
// The pointer on the screen with the last pointer event of the host window; false when
// none was seen (or SDL does not run on X11).
bool X11PointerOnScreen(int* x, int* y);

}  // namespace plat
