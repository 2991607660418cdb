// What the shell uses of the UI framework beyond its dialogs: the current pack's texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/window/Messages.h"

namespace svc {

// ---- Messages ----
// The program's message box, its prompts and the flight-plan questions are the UI
// framework's (ui/MessageBox.h); these say what the shell says through it.

// A text of the current language pack; empty when the pack lacks it.
std::string PackText(uint32_t id);

}  // namespace svc
