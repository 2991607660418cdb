// The video window class: a window that opens one clip (platform/video/AviClip.h), sizes
// itself to it, and plays it against the real clock, a frame at a time from the message
// loop's timers, drawing through the clip's own colours. The clip's sound plays on a
// streaming buffer of its own sound device, so the program must have let go of the device
// first. With the notify-mode style the parent is told of each mode change (playing,
// stopped). A clip that is missing or cannot be read fails to open, and playing an empty
// window reports "stopped" at once, so a caller waiting for the end is never left waiting.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace plat {

constexpr const char* kMciWndClass = "MCIWndClass";

// Window styles of the class.
constexpr uint32_t kMciWndfNoPlayBar = 0x0002;
constexpr uint32_t kMciWndfNoMenu = 0x0008;
constexpr uint32_t kMciWndfNotifyMode = 0x0100;

// Messages the window takes. MCI commands go as messages of their own number.
constexpr uint32_t kMciWndmRealize = 0x0400 + 118;      // wParam: background
constexpr uint32_t kMciWndmGetPalette = 0x0400 + 126;   // answers the palette, or null
constexpr uint32_t kMciWndmSetPalette = 0x0400 + 127;   // wParam: the palette
constexpr uint32_t kMciWndmGetLength = 0x0400 + 104;    // answers milliseconds
constexpr uint32_t kMciWndmGetPosition = 0x0400 + 102;  // answers milliseconds
constexpr uint32_t kMciWndmGetMode = 0x0400 + 106;      // answers kMciMode*
constexpr uint32_t kMciWndmOpen = 0x0400 + 153;  // lParam: the file name; answers 0 or an error
constexpr uint32_t kMciWndmNotifyMode = 0x0400 + 200;  // to the parent: wParam window, lParam mode
constexpr uint32_t kMciPlay = 0x0806;
constexpr uint32_t kMciSeek = 0x0807;  // lParam: milliseconds
constexpr uint32_t kMciStop = 0x0808;

// Modes and answers.
constexpr LParam kMciModeStop = 525;
constexpr LParam kMciModePlay = 526;
constexpr LResult kMciNoError = 0;
constexpr LResult kMciErrFileNotFound = 275;
constexpr LResult kMciErrInvalidFile = 304;
constexpr LResult kMciErrNotOpen = 257;

// Makes a video window (style: window and class style bits together), opening the file
// when one is given; null when the window cannot be made.
Hwnd MCIWndCreate(Hwnd parent, Hinstance instance, uint32_t style, const char* file);

}  // namespace plat
