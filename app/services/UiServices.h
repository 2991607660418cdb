// What the shell uses of the UI framework: the program's message box and the flight-plan
// questions, context help, and the skinning library's entry points. The framework is
// built by later work; until then these give the least the shell relies on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace svc {

// ---- The program's message box ----
// Only the low three bits of the style choose the buttons (0 OK, 1 OK and Cancel, 3 Yes,
// No and Cancel, 4 Yes and No, 5 Retry and Cancel; 2, 6 and 7 OK); the result is the
// system's code for the button (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No).
int ShowMessageBox(plat::Hwnd parent, const char* text, uint32_t style);
// The title is not shown, as in the program's own message box.
int ShowErrorBox(plat::Hwnd parent, const char* text, const char* title, uint32_t style);
// 6 save, 7 do not save, 2 cancel.
int AskSaveFlightPlan(plat::Hwnd parent);
// 1 close the plan, 0 leave it active.
int AskCloseFlightPlan(plat::Hwnd parent);
// Tells the user that a feature asked for is not part of this build.
void ShowNotInThisBuild(plat::Hwnd parent, const char* feature);
// The data-disc prompt: true when the file at path is there, asking the user to make the
// disc available while it is not; false when the user declined. The default only looks.
bool FindDataFileOrPrompt(plat::Hwnd parent, int disc, const char* path, uint32_t style);

// Everything above reaches the screen through one function, which the message box of
// the UI framework replaces. The default asks with a plain window of its own; on the
// headless back-end it records the message and answers with the next queued answer, or
// with the first button.
struct MessageBoxRequest {
  plat::Hwnd parent = nullptr;
  std::string text;
  std::string title;
  uint32_t style = 0;
};
using MessageBoxHandler = int (*)(const MessageBoxRequest& request);
void SetMessageBoxHandler(MessageBoxHandler handler);  // null restores the default
const std::vector<MessageBoxRequest>& RecordedMessages();
void ClearRecordedMessages();
// The button the headless default presses next: 6 first, 7 second, 2 third (as the
// message box's buttons are numbered before the style maps them).
void QueueMessageBoxButton(int button);
// The style's result for a button (6, 7 or 2), as the program's message box maps it.
int MapMessageBoxResult(uint32_t style, int button);

// ---- Context help ----
namespace ContextHelp {
// A help topic or the help index; the help viewer is not in this build.
void RunWinHelp(plat::Hwnd window, uint32_t command, uintptr_t data);
bool IsShownInOverlay();
void HandleClick(int x, int y, int flag);
}  // namespace ContextHelp

// ---- Skinning library ----
struct WplOptions {
  uint32_t size = 0;
  uint32_t flags = 0;
  plat::Hinstance instance = nullptr;
  plat::Hinstance skinModule = nullptr;
  uint32_t firstSkinNumber = 0;
  plat::Hpalette palette = nullptr;
  uint32_t transparentColour = 0;
  plat::Hbitmap (*loadBitmap)(uintptr_t idOrName) = nullptr;
};
bool wplInitPalette(uint32_t value);
plat::Hpalette wplGetPalette();
bool wplInit(const WplOptions* options);
void wplShutdown();
plat::Hbitmap wplLoadBitmap(plat::Hinstance module, uintptr_t idOrName);
// The options wplInit was given (for tests), null before.
const WplOptions* wplGetOptions();

}  // namespace svc
