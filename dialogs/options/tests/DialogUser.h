// Plays the user of the next modal dialog in the menu dialogs' tests: the action given
// runs once inside the dialog's modal loop; message boxes get the queued answers.
#pragma once

#include <functional>

#include "app/Application.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/backend/Headless.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Trackbar.h"
#include "platform/dialog/Dialog.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "testsupport/ScratchFolder.h"

namespace dialoguser {

inline std::function<void(plat::Hwnd)>& Next() {
  static std::function<void(plat::Hwnd)> next;
  return next;
}

inline void Hook(plat::ModalLoop loop, plat::Hwnd window, void*) {
  if (loop == plat::ModalLoop::Dialog && Next()) {
    auto user = std::move(Next());
    Next() = nullptr;
    user(window);
    return;
  }
  msgbox::Answer(loop, window);
}

inline void Press(plat::Hwnd dialog, int id, uint32_t code = 0) {
  plat::SendMessage(dialog, plat::kWmCommand, plat::MakeWParam(static_cast<uint32_t>(id), code),
                    reinterpret_cast<plat::LParam>(plat::GetDlgItem(dialog, id)));
}

inline void SetTrackbar(plat::Hwnd dialog, int id, int position) {
  plat::SendDlgItemMessage(dialog, id, plat::kTbmSetPos, 1, position);
}

inline void Check(plat::Hwnd dialog, int id, bool on) {
  plat::CheckDlgButton(dialog, id, on ? plat::kBstChecked : plat::kBstUnchecked);
}

// The English pack over a started headless platform, with the hook in place.
class DialogTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    plat::InitPlatform(0, nullptr);
    ScratchTest::SetUp();
    savedLibrary_ = gApplication.resourceLibrary;
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    msgbox::Reset();
    plat::InitCommonControls();
    plat::headless::SetModalHook(&Hook, nullptr);
  }
  void TearDown() override {
    plat::headless::SetModalHook(nullptr, nullptr);
    Next() = nullptr;
    gApplication.resourceLibrary = savedLibrary_;
    ScratchTest::TearDown();
  }
  plat::Hinstance savedLibrary_ = nullptr;
};

}  // namespace dialoguser
