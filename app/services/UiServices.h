// What the shell uses of the UI framework: the program's message box and the flight-plan
// questions, and context help. These give the least
// the shell relies on; the framework's own message box takes their place through
// SetMessageBoxHandler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/window/Messages.h"

namespace svc {

// ---- The program's message box ----
// Only the low three bits of the style choose the buttons (kMbOk, kMbOkCancel,
// kMbYesNoCancel, kMbYesNo, kMbRetryCancel; the other values OK alone); the result is the
// system's code for the button (kIdOk, kIdCancel, kIdRetry, kIdYes, kIdNo).
constexpr uint32_t kMessageBoxButtonBits = 0x7;
int ShowMessageBox(plat::Hwnd parent, const char* text, uint32_t style);
// The title is not shown, as in the program's own message box.
int ShowErrorBox(plat::Hwnd parent, const char* text, const char* title, uint32_t style);
// kIdYes save, kIdNo do not save, kIdCancel cancel.
int AskSaveFlightPlan(plat::Hwnd parent);
// 1 close the plan, 0 leave it active.
int AskCloseFlightPlan(plat::Hwnd parent);
// Tells the user that a part of the program asked for is not in this build; the part is
// named by its string (IDS_PART_*), worded to stand in the pack's IDS_NOT_IN_BUILD.
void ShowNotInThisBuild(plat::Hwnd parent, uint32_t partString);
// After the window procedure ran a command whose part is not in this build yet, says so.
// A part that lands takes its commands out of the table behind this.
void SayIfCommandPartMissing(plat::Hwnd window, int command);
// A text of the current language pack; empty when the pack lacks it.
std::string PackText(uint32_t id);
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
// The button the headless default presses next: kIdYes first, kIdNo second, kIdCancel
// third (as the message box's buttons are numbered before the style maps them).
void QueueMessageBoxButton(int button);
// The style's result for a button (kIdYes, kIdNo or kIdCancel), as the program's message
// box maps it.
int MapMessageBoxResult(uint32_t style, int button);

// ---- Context help ----
namespace ContextHelp {
// The help commands: a topic by its number, or a keyword search (data is the text).
constexpr uint32_t kHelpContext = 0x0001;
constexpr uint32_t kHelpKey = 0x0101;
// A help topic or the help index; the help viewer is not in this build.
void RunWinHelp(plat::Hwnd window, uint32_t command, uintptr_t data);
bool IsShownInOverlay();
void HandleClick(int x, int y, int flag);
}  // namespace ContextHelp

}  // namespace svc
