// What the shell uses of the UI framework beyond its dialogs: the not-in-this-build notices
// and context help. These give the least the shell relies on until those parts land.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/window/Messages.h"

namespace svc {

// ---- Messages ----
// The program's message box, its prompts and the flight-plan questions are the UI
// framework's (ui/MessageBox.h); these say what the shell says through it.

// Tells the user that a part of the program asked for is not in this build; the part is
// named by its string (IDS_PART_*), worded to stand in the pack's IDS_NOT_IN_BUILD.
void ShowNotInThisBuild(plat::Hwnd parent, uint32_t partString);
// After the window procedure ran a command whose part is not in this build yet, says so.
// A part that lands takes its commands out of the table behind this.
void SayIfCommandPartMissing(plat::Hwnd window, int command);
// A text of the current language pack; empty when the pack lacks it.
std::string PackText(uint32_t id);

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
