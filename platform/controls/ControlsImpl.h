// What the controls share inside the platform: their state behind the first window word,
// notifications to the parent, the font a control draws with and the small glyphs of the
// plain look.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Metrics.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Window.h"

namespace plat::controls {

// Every control keeps a pointer to its state in its first window word.
constexpr int kStateWord = 0;
constexpr int kStateExtra = static_cast<int>(sizeof(void*));

template <class T>
T* StateOf(Hwnd hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, kStateWord));
}
template <class T>
T* AttachState(Hwnd hwnd) {
  T* state = new T();
  SetWindowLongPtr(hwnd, kStateWord, reinterpret_cast<intptr_t>(state));
  return state;
}
template <class T>
void DetachState(Hwnd hwnd) {
  delete StateOf<T>(hwnd);
  SetWindowLongPtr(hwnd, kStateWord, 0);
}

// A control's procedure around its state: the state is made as WM_NCCREATE arrives (the
// handler sees that message with it) and freed at WM_NCDESTROY.
template <class T, LResult (*Handler)(Hwnd, T*, uint32_t, WParam, LParam)>
LResult StatefulProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == kWmNcCreate) AttachState<T>(hwnd);
  T* state = StateOf<T>(hwnd);
  if (!state) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == kWmNcDestroy) {
    DetachState<T>(hwnd);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  return Handler(hwnd, state, message, wParam, lParam);
}

// What controls answer to WM_GETDLGCODE.
constexpr LResult kDlgcWantArrows = 0x0001;
constexpr LResult kDlgcWantAllKeys = 0x0004;
constexpr LResult kDlgcWantChars = 0x0080;

// Registers a platform class once (the system's classes outlive the program's).
bool RegisterControlClass(const char* name, WndProc proc, uint32_t classStyle,
                          Hbrush background = nullptr);

// WM_NOTIFY to the parent with the header filled in; the parent's answer.
LResult Notify(Hwnd control, uint32_t code, NmHdr* header);
LResult NotifyTo(Hwnd parent, Hwnd from, uintptr_t id, uint32_t code, NmHdr* header);
// WM_COMMAND to the parent: the control id and a notification code.
void Command(Hwnd control, uint16_t code);

// The font a control was given with WM_SETFONT, else the default GUI font.
Hfont DrawingFont(Hfont font);
// The height of one text line of that font.
int LineHeight(Hfont font);

// Colours a control asks of its parent (WM_CTLCOLOR*); the class default when the parent
// gives no brush.
Hbrush ControlColors(Hwnd control, Hdc dc, uint32_t message, int defaultBackground);

// A solid triangle pointing up, down, left or right, centred in the rectangle.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(Hdc dc, const Rect& r, Arrow arrow, ColorRef color);
// A raised (or pressed) button face with an arrow, as scroll bars and spin controls show.
void DrawArrowButton(Hdc dc, const Rect& r, Arrow arrow, bool pressed, bool disabled);
void FillSys(Hdc dc, const Rect& r, int sysColor);

// Copies a text into a caller's buffer of the given size (zero-terminated, cut to fit);
// the characters copied.
int CopyText(const std::string& text, char* buffer, int size);
// Case-insensitive comparison of the first n characters (n < 0: whole strings).
bool PrefixMatches(const std::string& item, const char* text);
// Negative, 0 or positive as a sorts before, with or after b, without regard to case.
int CompareNoCase(const std::string& a, const std::string& b);
bool EqualsNoCase(const std::string& item, const char* text);

// The list and combo boxes (ListBox.cpp, ComboBox.cpp).
void RegisterListBoxClasses();
void RegisterComboBoxClass();
// The common control classes (each in its own source).
void RegisterTrackbarClass();
void RegisterUpDownClass();
void RegisterListViewClasses();
void RegisterToolbarClasses();
void RegisterTabControlClass();
void RegisterTreeViewClass();
void RegisterAnimateClass();

}  // namespace plat::controls
