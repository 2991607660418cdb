/*
 * Writes formatted lines into the controls of a modeless dialog and, when a log file was named,
 * the same text into that file. Open sets up both and marks the window as existing, Printf refuses
 * to work until then, and Close undoes both so that Open can run again. The debug keys form a
 * chain: InstallDebugKeys puts a handler in front of the installed one, which takes two action
 * names itself and passes other names on.
 */
#include "app/DebugWindow.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "app/World.h"
#include "app/display/ScreenModes.h"
#include "app/services/UiServices.h"
#include "graphics/GFXSurface.h"
#include "graphics/glide/FXSurface.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"

DebugWindow gDebugWindow;

namespace {

// The position in this table is the line number that Printf takes.
constexpr int kLineControls[DebugWindow::kLineCount] = {
    IDC_DEBUG_LINE_00, IDC_DEBUG_LINE_01, IDC_DEBUG_LINE_02, IDC_DEBUG_LINE_03, IDC_DEBUG_LINE_04,
    IDC_DEBUG_LINE_05, IDC_DEBUG_LINE_06, IDC_DEBUG_LINE_07, IDC_DEBUG_LINE_08, IDC_DEBUG_LINE_09,
    IDC_DEBUG_LINE_10, IDC_DEBUG_LINE_11, IDC_DEBUG_LINE_12, IDC_DEBUG_LINE_13, IDC_DEBUG_LINE_14,
    IDC_DEBUG_LINE_15, IDC_DEBUG_LINE_16, IDC_DEBUG_LINE_17, IDC_DEBUG_LINE_18, IDC_DEBUG_LINE_19,
    IDC_DEBUG_LINE_20, IDC_DEBUG_LINE_21, IDC_DEBUG_LINE_22, IDC_DEBUG_LINE_23, IDC_DEBUG_LINE_24,
};

uint16_t gCycleCount = 0;

void WriteAll(plat::FileHandle file, const char* text) {
  uint32_t written = 0;
  plat::WriteFile(file, text, static_cast<uint32_t>(std::strlen(text)), &written);
}

}  // namespace

int DebugWindow::LineControl(int line) {
  return line >= 0 && line < kLineCount ? kLineControls[line] : 0;
}

// The global window outlives the window system: by then its window is gone with the others,
// and only the log is left to close.
DebugWindow::~DebugWindow() {
  if (log_ != plat::kInvalidFileHandle) plat::CloseHandle(log_);
}

intptr_t DebugWindow::Procedure(plat::Hwnd, uint32_t message, plat::WParam, plat::LParam) {
  // Context help has no topics for the developer's lines; the request is taken all the same.
  return message == plat::kWmInitDialog || message == plat::kWmHelp;
}

int DebugWindow::Open(plat::Hwnd owner, const char* logFile) {
  if (exists_) return 0;
  window_ = plat::CreateDialog(gApplication.resourceLibrary, "DEBUGWIN", owner, Procedure);
  if (window_) gApplication.AddModelessDialog(window_);
  if (logFile) {
    log_ = plat::CreateFile(logFile, plat::kGenericWrite, 0, plat::kCreateAlways);
    if (log_ == plat::kInvalidFileHandle) {
      std::snprintf(text_, sizeof text_, svc::PackText(IDS_FACILITY_OPEN).c_str(), logFile);
      ShowErrorBox(owner, text_, svc::PackText(IDS_FACILITY_ERROR_TITLE).c_str(),
                   plat::kMbOk | plat::kMbIconError);
    }
  }
  // Creating the dialog can move the focus to it; handing it back keeps the keys going to the
  // owner.
  if (owner) plat::SetFocus(owner);
  exists_ = 1;
  return 1;
}

void DebugWindow::Close() {
  if (!exists_) return;
  if (window_) {
    gApplication.RemoveModelessDialog(window_);
    plat::DestroyWindow(window_);
  }
  window_ = nullptr;
  if (log_ != plat::kInvalidFileHandle) plat::CloseHandle(log_);
  log_ = plat::kInvalidFileHandle;
  exists_ = 0;
}

// The text is formatted once into text_, cut to 103 characters, and goes to the window and the log
// independently: either may be missing and the answer is still 1.
int DebugWindow::Printf(int line, int stamp, const char* format, ...) {
  if (!exists_ || line < 0 || line >= kLineCount || !format) return 0;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text_, sizeof text_, format, args);
  va_end(args);
  if (window_) plat::SetDlgItemText(window_, kLineControls[line], text_);
  if (log_ != plat::kInvalidFileHandle) {
    // A header is written only where stamping starts: on a new log, stamps 0, 1, 1, 0, 1 put one
    // before the second and the fifth line.
    if (!lastStamped_ && stamp) {
      char header[32];
      std::snprintf(header, sizeof header, "\rTimestamp %08x\r", gWorld.GetTimeMs());
      WriteAll(log_, header);
    }
    WriteAll(log_, text_);
    WriteAll(log_, "\r");
    lastStamped_ = stamp;
  }
  return 1;
}

void DebugCycleLevel() {
  // The first press opens the window and counts to 1; the second counts to 2, goes back to 0 and
  // closes it. When Open answers 0 the count stays 0, so the next press tries again.
  if (gCycleCount == 0 && !gDebugWindow.Open(gApplication.mainWindow, nullptr)) return;
  if (++gCycleCount >= 2) {
    gCycleCount = 0;
    gDebugWindow.Close();
  }
}

void ResetDebugKeys() { gCycleCount = 0; }

void ToggleGlideDepthBuffer() {
  GFXSurface* surface = MainWindow::GetCurrentSurface();
  if (!surface || surface->GetKind() != GFXSurface::KindGlide) return;
  FXSurface* glide = FXSurface::From(surface);
  if (!glide) return;
  gWorld.ClearPanelDrawn();
  glide->SetDepthBufferMode(glide->GetDepthBufferMode() == 2 ? 0 : 2);
}

void DebugKeyActions::Run(const char* action) {
  if (action && std::strcmp(action, "DebugCycleLevel") == 0) {
    DebugCycleLevel();
  } else if (action && std::strcmp(action, "toggleGlideZbufer") == 0) {
    ToggleGlideDepthBuffer();
  } else if (next_) {
    next_->Run(action);
  }
}

void InstallDebugKeys() {
  // The static is built once, so a second call installs the same object and next_ keeps the
  // service found on the first.
  static DebugKeyActions keys(&svc::KeyActions());
  svc::ServiceSlot<svc::KeyActionService>::Set(&keys);
}
