// What the shell uses of the UI framework beyond its dialogs: the not-in-this-build notices.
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

}  // namespace svc
