// The window system: classes, windows and their procedures, subclassing, properties and
// atoms, the message queue, timers, focus, capture, activation, painting, the creation
// hook and default processing. Every top-level window is composed into one virtual
// desktop that the host shows. Main thread only, except PostMessage, which any thread may
// call.
#pragma once

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/window/Messages.h"
#include "platform/base/WinTypes.h"

namespace plat {

// ---- Classes ----
struct WndClass {
  uint32_t style = 0;
  WndProc lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  Hinstance hInstance = nullptr;
  Hicon hIcon = nullptr;
  Hcursor hCursor = nullptr;
  Hbrush hbrBackground = nullptr;  // a brush or a system colour index + 1
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};
struct WndClassEx {
  uint32_t cbSize = sizeof(WndClassEx);
  uint32_t style = 0;
  WndProc lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  Hinstance hInstance = nullptr;
  Hicon hIcon = nullptr;
  Hcursor hCursor = nullptr;
  Hbrush hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
  Hicon hIconSm = nullptr;
};

Atom RegisterClass(const WndClass* wc);
Atom RegisterClassEx(const WndClassEx* wc);
bool UnregisterClass(const char* className, Hinstance instance);
bool GetClassInfo(Hinstance instance, const char* className, WndClass* wc);
bool GetClassInfoEx(Hinstance instance, const char* className, WndClassEx* wc);
int GetClassName(Hwnd hwnd, char* name, int size);
uintptr_t GetClassLongPtr(Hwnd hwnd, int index);
uintptr_t SetClassLongPtr(Hwnd hwnd, int index, uintptr_t value);
uint32_t GetClassLong(Hwnd hwnd, int index);
uint32_t SetClassLong(Hwnd hwnd, int index, uint32_t value);
// Platform side: a class every program sees (the dialog class, the controls).
Atom RegisterSystemClass(const WndClassEx* wc, Atom fixedAtom = 0);

// ---- Windows ----
Hwnd CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                    int x, int y, int width, int height, Hwnd parent, Hmenu menu,
                    Hinstance instance, void* param);
inline Hwnd CreateWindow(const char* className, const char* windowName, uint32_t style, int x,
                         int y, int width, int height, Hwnd parent, Hmenu menu, Hinstance instance,
                         void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                        instance, param);
}
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);
bool IsWindowVisible(Hwnd hwnd);
bool IsWindowEnabled(Hwnd hwnd);
bool EnableWindow(Hwnd hwnd, bool enable);  // true when the window was disabled before
bool IsIconic(Hwnd hwnd);
bool IsZoomed(Hwnd hwnd);
bool IsChild(Hwnd parent, Hwnd hwnd);

intptr_t GetWindowLongPtr(Hwnd hwnd, int index);
intptr_t SetWindowLongPtr(Hwnd hwnd, int index, intptr_t value);
int32_t GetWindowLong(Hwnd hwnd, int index);
int32_t SetWindowLong(Hwnd hwnd, int index, int32_t value);

bool SetWindowText(Hwnd hwnd, const char* text);
int GetWindowText(Hwnd hwnd, char* text, int size);
int GetWindowTextLength(Hwnd hwnd);

// Properties by name or atom (MakeIntAtom).
bool SetProp(Hwnd hwnd, const char* name, Handle value);
Handle GetProp(Hwnd hwnd, const char* name);
Handle RemoveProp(Hwnd hwnd, const char* name);

Atom GlobalAddAtom(const char* name);
Atom GlobalDeleteAtom(Atom atom);  // 0 on success
Atom GlobalFindAtom(const char* name);
uint32_t GlobalGetAtomName(Atom atom, char* buffer, int size);
inline Atom AddAtom(const char* name) { return GlobalAddAtom(name); }
inline Atom DeleteAtom(Atom atom) { return GlobalDeleteAtom(atom); }
inline Atom FindAtom(const char* name) { return GlobalFindAtom(name); }

// ---- Relations ----
// The parent of a child window; the owner of a pop-up; null for other top-level windows.
Hwnd GetParent(Hwnd hwnd);
Hwnd SetParent(Hwnd hwnd, Hwnd newParent);
Hwnd GetAncestor(Hwnd hwnd, uint32_t flags);
Hwnd GetWindow(Hwnd hwnd, uint32_t command);
Hwnd GetTopWindow(Hwnd hwnd);
inline Hwnd GetNextWindow(Hwnd hwnd, uint32_t command) { return GetWindow(hwnd, command); }
Hwnd GetDesktopWindow();
Hwnd GetLastActivePopup(Hwnd owner);
Hwnd FindWindow(const char* className, const char* windowName);
Hwnd FindWindowEx(Hwnd parent, Hwnd after, const char* className, const char* windowName);
using EnumWindowsProc = bool (*)(Hwnd, LParam);
bool EnumWindows(EnumWindowsProc proc, LParam lParam);
bool EnumChildWindows(Hwnd parent, EnumWindowsProc proc, LParam lParam);
Hwnd GetDlgItem(Hwnd dialog, int id);
int GetDlgCtrlID(Hwnd hwnd);
bool SetDlgItemText(Hwnd dialog, int id, const char* text);
uint32_t GetDlgItemText(Hwnd dialog, int id, char* text, int size);
LResult SendDlgItemMessage(Hwnd dialog, int id, uint32_t message, WParam wParam, LParam lParam);
Hwnd WindowFromPoint(Point screenPoint);
Hwnd ChildWindowFromPoint(Hwnd parent, Point clientPoint);
Hwnd ChildWindowFromPointEx(Hwnd parent, Point clientPoint, uint32_t flags);

// ---- Geometry ----
bool GetWindowRect(Hwnd hwnd, Rect* rect);
bool GetClientRect(Hwnd hwnd, Rect* rect);
bool ClientToScreen(Hwnd hwnd, Point* point);
bool ScreenToClient(Hwnd hwnd, Point* point);
int MapWindowPoints(Hwnd from, Hwnd to, Point* points, uint32_t count);
bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int width, int height, uint32_t flags);
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
bool ShowWindow(Hwnd hwnd, int command);  // true when the window was visible before
bool BringWindowToTop(Hwnd hwnd);
bool GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement);
bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement* placement);
// The window rectangle the default frame gives a client rectangle (one menu line).
bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu);
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t exStyle);

// ---- Activation, focus, capture ----
Hwnd GetActiveWindow();
Hwnd SetActiveWindow(Hwnd hwnd);
Hwnd GetForegroundWindow();
bool SetForegroundWindow(Hwnd hwnd);
Hwnd GetFocus();
Hwnd SetFocus(Hwnd hwnd);
Hwnd GetCapture();
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();

// ---- Painting ----
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
bool InvalidateRgn(Hwnd hwnd, Hrgn region, bool erase);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
bool UpdateWindow(Hwnd hwnd);
bool RedrawWindow(Hwnd hwnd, const Rect* rect, Hrgn region, uint32_t flags);
bool GetUpdateRect(Hwnd hwnd, Rect* rect, bool erase);
int GetUpdateRgn(Hwnd hwnd, Hrgn region, bool erase);
Hdc BeginPaint(Hwnd hwnd, PaintStruct* paint);
bool EndPaint(Hwnd hwnd, const PaintStruct* paint);
Hdc GetDC(Hwnd hwnd);        // null: the desktop
Hdc GetWindowDC(Hwnd hwnd);  // the whole window, frame included
int ReleaseDC(Hwnd hwnd, Hdc dc);
Hwnd WindowFromDC(Hdc dc);
bool ScrollWindowEx(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip, Hrgn update,
                    Rect* updateRect, uint32_t flags);
constexpr uint32_t kSwInvalidate = 0x0002;
constexpr uint32_t kSwErase = 0x0004;
constexpr uint32_t kSwScrollChildren = 0x0001;

// ---- Messages ----
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
bool PeekMessage(Msg* msg, Hwnd hwnd, uint32_t filterMin, uint32_t filterMax, uint32_t removeFlags);
// 0 on WM_QUIT, -1 on an invalid window filter.
int GetMessage(Msg* msg, Hwnd hwnd, uint32_t filterMin, uint32_t filterMax);
bool WaitMessage();
// A loop that keeps drawing between messages gives input its turn without waiting: on a
// driven headless run the driver takes one step (as if the loop had waited), elsewhere
// nothing happens. False when nothing can ever arrive (an undriven headless run with an
// empty queue), so that such a loop ends.
bool PollForInput();
bool TranslateMessage(const Msg* msg);
LResult DispatchMessage(const Msg* msg);
LResult CallWindowProc(WndProc proc, Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// The dialog class's procedure: calls the DLGPROC in the DWLP_DLGPROC word and supplies
// the default dialog behaviour. Dialog templates and the dialog manager build on it.
LResult DefDlgProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Keyboard handling of a modeless dialog: Tab and Shift+Tab move between tab stops,
// Enter and Esc give the default and the cancel command; false when the message is not
// for that dialog (or the handle is stale).
bool IsDialogMessage(Hwnd dialog, Msg* msg);
// The next (or previous) WS_TABSTOP child, and the next child of the same WS_GROUP group.
Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous);
Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous);
uint32_t GetMessageTime();
uint32_t GetMessagePos();
bool MessageBeep(uint32_t type);

// ---- Timers ----
uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t elapse, TimerProc proc);
bool KillTimer(Hwnd hwnd, uintptr_t id);

// ---- Hooks ----
Hhook SetWindowsHookEx(int idHook, HookProc proc, Hinstance module, uint64_t threadId);
bool UnhookWindowsHookEx(Hhook hook);
LResult CallNextHookEx(Hhook hook, int code, WParam wParam, LParam lParam);

// ---- Cursor ----
Hcursor SetCursor(Hcursor cursor);
Hcursor GetCursor();
int ShowCursor(bool show);  // the display count after the change

// ---- Platform ----
// What a window-system loop is waiting in, for the headless modal hook.
enum class ModalLoop { Wait, MoveSize, Menu, ContextHelp, CaptionButton, Dialog, MessageBox };
// The host window follows this top-level window (its title, minimising, closing). The first
// overlapped top-level window takes the part when none is set.
void SetMainWindow(Hwnd hwnd);
Hwnd GetMainWindow();
void SetHostFullScreen(bool fullScreen);
bool IsHostFullScreen();
// Composes the desktop and hands it to the host now (otherwise this happens when the
// queue runs empty).
void PresentDesktop();
// Destroys every window, class registered by the program, timer and hook, and empties the
// queues (tests and shutdown).
void ShutdownWindowSystem();

}  // namespace plat
