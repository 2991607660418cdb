// The seam between the window system and the platform modules built around it (menus, the
// keyboard, the back-ends, the exclusive display, the dialog manager): what they need of a window
// and of the message loop, and what the window system calls back in them. The window objects and
// the window system's state stay inside platform/window; everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend/Host.h"
#include "platform/window/Window.h"

namespace plat::win {

// Starts the window system on first use: the host, the desktop, the system classes.
void EnsureStarted();
// Sends a message to a window straight through its procedure, hooks included.
LResult Send(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

// Modal loops.
// Waits for something to do in a window-system loop; false when the loop should end
// (the headless host has nothing more to give it).
bool WaitForWork(ModalLoop loop, Hwnd hwnd);
// Called when a loop waits on the headless host, so a test can act inside it.
using ModalHookFn = void (*)(ModalLoop loop, Hwnd hwnd, void* context);
void SetModalHook(ModalHookFn hook, void* context);
// A loop of its own (menu tracking, moving, sizing) runs between these two.
void EnterModalLoop();
void LeaveModalLoop();

// A window's menus, whatever its style; null for a stale handle.
Hmenu MenuBarOf(Hwnd hwnd);
void SetMenuBarOf(Hwnd hwnd, Hmenu menu);
Hmenu SystemMenuOf(Hwnd hwnd);
void SetSystemMenuOf(Hwnd hwnd, Hmenu menu);
// The menu bar item drawn pressed while its menu is open (-1 for none).
void SetMenuBarHot(Hwnd hwnd, int item);
// Window-relative; empty without a menu bar.
Rect MenuBarRectInWindow(Hwnd hwnd);

// The keyboard state the message loop keeps: 256 bytes each, bit 7 down, bit 0 toggled.
uint8_t* KeyStates();       // as of the message last taken (GetKeyState)
uint8_t* AsyncKeyStates();  // as events arrive (GetAsyncKeyState)
// The pointer, in screen coordinates.
Point PointerPosition();
// The pointer moved to a point (SetCursorPos, or a host event): the windows see it arrive.
// A host that knows where the pointer is on its screen says so, for moves of the host window.
void QueuePointerMove(Point where, uint32_t time, bool onScreen = false, Point screen = {});

// The host, for an exclusive display that presents in the desktop's place.
bool HostOpen();
// Called instead of presenting the desktop while set; null gives the desktop back.
void SetHostPresenter(void (*present)());
// For that presenter: a count that rises whenever a window changes what the desktop shows,
// and showing the composed desktop now, whoever owns the host.
uint64_t DesktopGeneration();
void PresentComposedDesktop();
// What the host's pixels stand for: the desktop, or (while an exclusive display shows a picture
// that is the main window's client area, as a Glide board's screen is) that client area. The
// pointer the host reports and the one warped to it are turned through it.
void SetHostShowsMainClient(bool shows);
Point HostToDesktop(Point host);
Point DesktopToHost(Point desktop);

// What the dialog manager (platform/dialog) reads and keeps in a window: its children in
// z order (a dialog's tab order), its style, its top-level window, and the dialog's focus,
// default id and font. A stale handle gives nothing and takes nothing.
std::vector<Hwnd> ChildrenOf(Hwnd hwnd);
uint32_t StyleOf(Hwnd hwnd);
Hwnd TopLevelWindowOf(Hwnd hwnd);
Hwnd DialogFocusOf(Hwnd dialog);
void SetDialogFocusOf(Hwnd dialog, Hwnd control);
uint32_t DialogDefIdOf(Hwnd dialog);
void SetDialogDefIdOf(Hwnd dialog, uint32_t id);
Hfont DialogFontOf(Hwnd dialog);
void SetDialogFontOf(Hwnd dialog, Hfont font);

// Implemented by the keyboard (platform/input).
// A virtual key with the scan code and extended flag of its key on a standard keyboard.
HostKey KeyForVirtualKey(uint8_t vk);
// Physical key state as events arrive (GetAsyncKeyState).
void UpdateAsyncKey(const HostKey& key, bool down);
// The character a key gives on the US layout (0 for none): what TranslateMessage posts.
uint8_t KeyToCharacter(uint8_t vk, bool shift, bool ctrl, bool capsLock);
// The key and button state a message taken from the queue leaves behind.
void ApplyKeyMessage(const Msg& msg);
// Drops the character message that TranslateMessage made of the key message being handled.
void DropTranslatedCharacter(Hwnd hwnd, uint32_t message);

// Implemented by the menus (platform/menu): the menu bar of a window's frame and its tracking.
namespace menubar {
int Height(Hmenu menu, int width);
void Draw(Hdc windowDc, Hwnd hwnd, Hmenu menu, const Rect& barRect, int hotItem);
int ItemAt(Hmenu menu, const Rect& barRect, Point windowPoint);
void Track(Hwnd hwnd, Point screen, bool keyboard, uint8_t mnemonic);
// The pop-up menu class ("#32768", atom 0x8000), registered when the window system starts.
void RegisterPopupClass();
}  // namespace menubar

}  // namespace plat::win
