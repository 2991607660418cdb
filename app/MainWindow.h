// The main window's procedure and its command table: every message goes to the part
// that owns it, and menu and accelerator commands run here. Also the close sequence, the
// flight-plan close check that commands replacing the flight run first, and the one-slot
// deferred command.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

plat::LResult MainWndProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam);

namespace MainWindow {
void OnCommand(plat::Hwnd window, int id, plat::Hwnd control, int notifyCode);
// Runs the exit dialog and, when the user confirms, takes the world and the display down
// and destroys the window.
void OnClose(plat::Hwnd window);
// The session ends (a signal, or the host window went): the close sequence without the
// question, then the window is destroyed.
void OnEndSession(plat::Hwnd window);
// What a confirmed close does before the window goes: the placement, the aircraft's exit
// record, the world, the nav-aid data, the panel images and the display are taken down.
void CloseDown(plat::Hwnd window);
// The disc prompt's cancel: the program ends at once, with a failure code, after the
// settings that a normal exit writes are written.
void EmergencyExit();
void OnTimer(plat::Hwnd window, uintptr_t timerId);
}  // namespace MainWindow

// 1 when the caller may replace the flight (the flight plan is then dropped), 0 when the
// user cancelled.
int ConfirmCloseFlightPlan(plat::Hwnd parent, int force);
void DropFlightPlan();
void LoadSceneryNoticeStrings();
// After a flight load: retractable-gear aircraft with the gear flag 0 retract their gear
// shapes, all others extend them.
void GearFollowUp();

// An action to run after the current frame. One global slot holds the pending command
// (storing a second replaces the first); the idle step takes it out, clears the slot and
// runs it. The slot does not own the object.
class SimCommand {
 public:
  virtual ~SimCommand() = default;
  virtual void Execute() = 0;
};
extern SimCommand* gPendingSimCommand;

// 1 while the main window has the keyboard focus and no menu loop runs.
extern int32_t gMainWindowFocus;
// 1 while a flight file is loaded on behalf of a command.
extern int32_t gCannedLoad;
// Set by the context-help pop-up when a click closed it, so that the button's release
// does not reach the panel.
extern int32_t gLeftButtonTaken;

// The private message that destroys the main window once the close sequence has run.
constexpr uint32_t kMsgDestroyMainWindow = 0x0400 + 1;
// The video window's mode notification (its modes are plat::kMciMode*).
constexpr uint32_t kMsgVideoNotifyMode = 0x0400 + 200;
// Starts the training sequence. Nothing in the program posts it: the end-to-end harness does
// ("post 1226"), to play the sequence as the main window would continue it.
constexpr uint32_t kMsgStartTrainingSequence = 0x0400 + 202;

// The exit code of an emergency exit, and what ends the process then (tests replace it).
constexpr int kEmergencyExitCode = 3;
using ProcessExitFunction = void (*)(int code);
void SetProcessExitFunction(ProcessExitFunction function);  // null restores the real exit
