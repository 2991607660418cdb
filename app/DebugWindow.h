// The developer's debug window: a modeless window of 25 text lines into which developer code
// writes formatted lines, optionally copied to a log file with time stamps from the
// simulation clock; and the debug keys that open it and switch the Glide depth buffer.
#pragma once

#include <cstdint>

#include "app/services/KeyActionServices.h"
#include "platform/base/WinTypes.h"
#include "platform/kernel/Files.h"

class DebugWindow {
 public:
  static constexpr int kLineCount = 25;
  static constexpr int kTextLength = 104;

  DebugWindow() = default;
  ~DebugWindow();
  DebugWindow(const DebugWindow&) = delete;
  DebugWindow& operator=(const DebugWindow&) = delete;

  // 0 when it is open already. A log file that cannot be created is said and left out.
  int Open(plat::Hwnd owner, const char* logFile);
  void Close();
  // 0 unless the window is open and the line is below 25. A line that does not fit is cut.
  int Printf(int line, int stamp, const char* format, ...) __attribute__((format(printf, 4, 5)));

  bool Exists() const { return exists_ != 0; }
  plat::Hwnd GetWindow() const { return window_; }
  static int LineControl(int line);

 private:
  static intptr_t Procedure(plat::Hwnd dialog, uint32_t message, plat::WParam, plat::LParam);

  int32_t exists_ = 0;
  plat::Hwnd window_ = nullptr;
  plat::FileHandle log_ = plat::kInvalidFileHandle;
  int32_t lastStamped_ = 0;
  char text_[kTextLength] = {};
};

// The one window the debug keys open.
extern DebugWindow gDebugWindow;

// Alt+D: opens the debug window, and the next press closes it.
void DebugCycleLevel();
// Ctrl+Z on the Glide surface: the depth buffer on or off; the panel is drawn whole again.
void ToggleGlideDepthBuffer();
// Resets the Alt+D count (tests).
void ResetDebugKeys();

// The debug keys' actions in front of the installed key actions.
class DebugKeyActions : public svc::KeyActionService {
 public:
  explicit DebugKeyActions(svc::KeyActionService* next) : next_(next) {}
  void Run(const char* action) override;

 private:
  svc::KeyActionService* next_;
};
void InstallDebugKeys();
