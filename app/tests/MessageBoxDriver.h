// The program's message boxes in tests: whenever a modal dialog waits for input, the
// driver reads what the user would see (the text, the caption, the buttons shown) and
// presses the next queued button, or the first one shown.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/services/ShellServices.h"
#include "platform/backend/Headless.h"
#include "platform/window/Window.h"
#include "ui/MessageBox.h"

namespace msgbox {

struct Shown {
  std::string text;
  std::string title;
  std::vector<int> buttons;  // ids of the buttons shown, left to right
  bool clockPaused = false;
};

inline std::vector<Shown>& Recorded() {
  static std::vector<Shown> shown;
  return shown;
}

inline std::deque<int>& Queued() {
  static std::deque<int> queued;
  return queued;
}

inline std::string TextOf(plat::Hwnd window) {
  char text[1024] = {};
  plat::GetWindowText(window, text, sizeof text);
  return text;
}

// Answers the dialog the modal loop waits in; other loops are left alone.
inline void Answer(plat::ModalLoop loop, plat::Hwnd dialog) {
  if (loop != plat::ModalLoop::Dialog || !plat::IsWindowVisible(dialog)) return;
  Shown shown;
  shown.title = TextOf(dialog);
  if (plat::Hwnd text = plat::GetDlgItem(dialog, kIdcMessageText)) shown.text = TextOf(text);
  for (int id : {plat::kIdOk, kFirstButton, kSecondButton, kThirdButton}) {
    plat::Hwnd button = plat::GetDlgItem(dialog, id);
    if (button && plat::IsWindowVisible(button)) shown.buttons.push_back(id);
  }
  shown.clockPaused = gWorld.IsClockPaused();
  Recorded().push_back(shown);
  // A box that stayed up after its first button (a disc prompt whose file is missing) is
  // cancelled the next time, so an unanswered test never waits for ever.
  static plat::Hwnd last = nullptr;
  bool again = dialog == last;
  last = dialog;
  int press = shown.buttons.empty() || again ? plat::kIdCancel : shown.buttons.front();
  if (!Queued().empty()) {
    press = Queued().front();
    Queued().pop_front();
  }
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(press), 0),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, press)));
}

inline void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) { Answer(loop, window); }

// Forgets what was shown and queued.
inline void Reset() {
  Recorded().clear();
  Queued().clear();
}

// Answers the dialogs from now on (a test with a hook of its own calls Answer from it).
inline void Install() { plat::headless::SetModalHook(&Hook, nullptr); }

inline void QueueButton(int id) { Queued().push_back(id); }

}  // namespace msgbox
