// What the standard controls share: their state object in the first window word, the
// notices to the parent, the colour request to the parent and the plain 3D look.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

namespace plat::controls {

// Every control keeps a pointer to its state object in window word 0.
constexpr int kStateWord = 0;
constexpr int kStateBytes = static_cast<int>(sizeof(void*));

template <class T>
T* StateOf(Hwnd hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, kStateWord));
}

// Creates the state at WM_NCCREATE and deletes it at WM_NCDESTROY; true when the message
// was one of those two (the caller then goes on with its default processing).
template <class T>
void CreateState(Hwnd hwnd) {
  SetWindowLongPtr(hwnd, kStateWord, reinterpret_cast<intptr_t>(new T()));
}
template <class T>
void DeleteState(Hwnd hwnd) {
  delete StateOf<T>(hwnd);
  SetWindowLongPtr(hwnd, kStateWord, 0);
}

// Registers a standard control class with a state word and the system cursor given.
void RegisterControlClass(const char* name, WndProc proc, uint16_t cursor, uint32_t style = 0);

// The messages every control answers alike: erasing (the paint does it), painting and
// printing through paint, the font in the state's `font`, a new text or enabling that
// redraws. True when the message was one of them, with the answer in *result.
template <class T>
bool CommonMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam, T* st,
                   void (*paint)(Hwnd, Hdc, const T*), LResult* result) {
  *result = 0;
  switch (message) {
    case kWmEraseBkgnd:
      *result = 1;
      return true;
    case kWmPaint: {
      PaintStruct ps;
      Hdc dc = BeginPaint(hwnd, &ps);
      if (dc) paint(hwnd, dc, st);
      EndPaint(hwnd, &ps);
      return true;
    }
    case kWmPrintClient:
      paint(hwnd, reinterpret_cast<Hdc>(wParam), st);
      return true;
    case kWmSetText:
      *result = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, false);
      return true;
    case kWmEnable:
      InvalidateRect(hwnd, nullptr, false);
      return true;
    case kWmSetFont:
      st->font = reinterpret_cast<Hfont>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, false);
      return true;
    case kWmGetFont:
      *result = reinterpret_cast<LResult>(st->font);
      return true;
    default:
      return false;
  }
}

// WM_COMMAND with the control's id and the notice to the parent.
void NotifyParent(Hwnd hwnd, uint16_t code);
// Asks the parent for the colours (a WM_CTLCOLOR* message); the system's defaults when
// the parent gives no brush.
Hbrush ParentBrush(Hwnd hwnd, Hdc dc, uint32_t message);
// Selects the control's font (the default GUI font when it has none); the previous font.
Hgdiobj SelectControlFont(Hdc dc, Hfont font);
// The raised or sunken 3D frame of the plain look, two pixels wide; the rectangle inside.
Rect DrawFrame3d(Hdc dc, Rect r, bool sunken);
// The size of a bitmap, or else of an icon as its picture is; empty for neither.
Size PictureSize(Hbitmap bitmap, Hicon icon);
// Draws the bitmap (or else the icon) at its size with its top-left corner at `at`.
void DrawPicture(Hdc dc, Hbitmap bitmap, Hicon icon, Point at, Size size);
// True when the point (client coordinates, from a mouse message's lParam) is inside.
bool InsideClient(Hwnd hwnd, LParam lParam);
// True when the window's class has that name (compared without regard to case).
bool ClassIs(Hwnd hwnd, const char* name);
// The window's text as a string.
std::string TextOf(Hwnd hwnd);

}  // namespace plat::controls
