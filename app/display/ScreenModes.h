// The main window's screen modes: windowed, full screen through DirectDraw and full screen on
// a Glide board, the switches between them, the brackets that keep window-system dialogs
// visible over a full-screen picture, and the window's answers to activation, minimising,
// maximising, restoring, screen savers and display changes. The mode state is one object
// shared with the window's layout and painting (WindowLayout.h).
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "platform/dialog/FileDialog.h"

class GFXCDSSurface;
class GFXSurface;

namespace MainWindow {

enum ScreenMode : int32_t {
  kModeNone = 0,  // before the first switch
  kModeWindowed = 1,
  kModeDirectDraw = 2,
  kModeGlide = 3,
};

// What the last best-full-screen choice was.
enum FullScreenKind : int32_t {
  kKindNotChosen = 0,
  kKindDirectDraw = 1,
  kKindGlide = 32,
};

struct WindowRect {
  int32_t x = 0, y = 0, width = 640, height = 480;
};

// The main-window module's state (one instance).
struct ScreenState {
  plat::Hwnd mainWindow = nullptr;  // recorded by LoadPlacement, forgotten by SavePlacement
  int32_t mode = kModeNone;
  int32_t pendingMode = kModeWindowed;  // returned to after a minimise or a dialog; "ScreenMode"
  bool pageFlipping = true;
  bool ddCheckPending = false;
  bool ddEnteredOnce = false;
  int32_t lastFullScreenKind = kKindNotChosen;
  int32_t glideCapability = -1;  // -1 not asked, else the Glide colour depth (32 or 0)
  bool dualHead = false;
  bool applicationActive = true;
  bool minimised = false;
  bool restoring = false;
  bool closing = false;
  int32_t modalCount = 0;
  bool dialogCancelled = false;
  bool menuRevealed = false;
  GFXCDSSurface* gdiCopy = nullptr;
  int32_t gdiCopyNesting = 0;
  bool skinPaletteFixed = false;
  // Layout and placement.
  WindowRect saved;
  WindowRect windowed;
  int32_t extraMenuHeight = 0;
  bool layoutGuard = false;
  int32_t lastScreenWidth = 0;
  int32_t lastScreenHeight = 0;
  WindowRect scratch;
  uint32_t menuTimer = 0;
};

ScreenState& GetScreenState();
// Back to the state of a fresh run; a GDI copy still held is destroyed (tests).
void ResetScreenState();

int32_t GetScreenMode();
int32_t GetPendingMode();
bool IsMenuRevealed();
bool IsDualHead();
// The screen is at most 640 pixels wide or at most 480 high.
bool IsSmallScreen();

// ---- Switches ----
// True when the Glide mode is on; false with the mode and the clock as they were.
bool EnterGlideMode();
// True when the DirectDraw mode is on. A switch that fails leaves the program windowed with
// the clock running, and answers false.
bool EnterDirectDrawMode();
void SwitchToWindowed();
// Glide when allowed and possible, else DirectDraw; once DirectDraw was chosen, always it.
// False when no full-screen mode could be entered.
bool EnterBestFullScreen();
void SetPageFlipping(bool on);
void TogglePageFlipping();
// Called after each finished frame: the DirectDraw switch reached one.
void ClearDirectDrawCheck();

// ---- Dialog brackets ----
void SuspendFullScreenSurface(bool enter);
void BeginModal(bool begin);
void PrepareForDialog();
void SetDialogCancelled(bool cancelled);
// The system's file dialogs inside the bracket; the system call's result. A save dialog that
// was cancelled or failed clears the dialog-cancelled flag before the bracket ends.
bool GetOpenFileName(plat::OpenFileName& ofn);
bool GetSaveFileName(plat::OpenFileName& ofn);
// Flags: 2 selects and realises the current palette in the main window and its top-level
// windows; 1, 4 and 8 act only on palette displays, which this desktop never is.
void RefreshChildWindows(uint32_t flags);
void RefreshFrame();

// ---- Window messages ----
plat::LResult OnSysCommand(plat::Hwnd window, plat::WParam command, plat::LParam lParam);
void OnActivateApp(plat::Hwnd window, int active, uint32_t thread);
void OnActivate(plat::Hwnd window, int state, plat::Hwnd other, int minimised);
void OnDisplayChange(plat::Hwnd window);

}  // namespace MainWindow

// The surface of the current display back-end that shows the frames and presents them;
// null with none. Drawing goes to GetDisplaySurface(0), its page being drawn.
namespace MainWindow {
GFXSurface* GetCurrentSurface();
}
