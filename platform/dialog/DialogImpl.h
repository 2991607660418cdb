// Inside the dialog manager: what it keeps per dialog beside the window's dialog words.
#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace plat::dialog {

// One modal run: the loop waits on it, EndDialog fills it.
struct ModalRun {
  bool ended = false;
  bool destroyed = false;
  intptr_t result = 0;
  Hwnd owner = nullptr;
  bool ownerDisabled = false;  // the run disabled the owner and gives it back
};

struct DialogState {
  Hfont font = nullptr;  // created from the template, deleted with the dialog
  ModalRun* run = nullptr;
};

// The state of a dialog the manager built; null for other windows.
DialogState* Find(Hwnd dialog);
DialogState& Attach(Hwnd dialog);
// Called when the dialog window goes: frees its font and tells a modal run.
void Detach(Hwnd dialog);

// The dialog's default button id and whether the focused control is a push button that
// takes Enter itself.
uint32_t DefaultCommand(Hwnd dialog);

}  // namespace plat::dialog
