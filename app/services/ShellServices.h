// The operations of the application shell that the entry point, the message loop and the
// window procedure call: the world object, the start-up sequence and restarts, the frame
// driver's idle step (their own headers, included here), the screen modes and window layout, the mouse cursor, slew, the
// sound system, the training-video player, the full-screen overlay, keyboard dispatch and
// the resource sets. Each is declared here by its own name with the least behaviour the
// shell relies on; a part with a header of its own is included from here, so that its
// callers include this one header.
#pragma once

#include <cstdint>
#include <string>

#include "app/SimClock.h"
#include "app/Startup.h"
#include "app/VideoPlayer.h"
#include "app/World.h"
#include "app/input/KeyMap.h"
#include "app/resources/ResourceSet.h"
#include "app/sound/SoundSystem.h"
#include "platform/base/WinTypes.h"

// ---- World object, frame driver, start-up and restart ----
// app/World.h: gWorld, IdleStep; app/Startup.h: RestartFlight, RestartCurrentFlight.

// ---- Screen modes, window layout, placement and palette ----

namespace MainWindow {
// The creation handler: 1 when creation may go on.
int OnCreate(plat::Hwnd window);
void OnActivate(plat::Hwnd window, int state, plat::Hwnd other, int minimised);
void OnActivateApp(plat::Hwnd window, int active);
void OnPaint(plat::Hwnd window);
void Layout(plat::Hwnd window);
plat::LResult OnWindowPosChanging(plat::Hwnd window, plat::LParam windowPos);
void OnGetMinMaxInfo(plat::Hwnd window, plat::LParam minMaxInfo);
void OnDisplayChange(plat::Hwnd window);
plat::LResult OnSysCommand(plat::Hwnd window, plat::WParam command, plat::LParam lParam);
void UpdateCursor(int reason);
plat::LResult OnQueryNewPalette(plat::Hwnd window);
void OnPaletteChanged(plat::Hwnd window, plat::Hwnd changer);
void EnterBestFullScreen(plat::Hwnd window);
void SwitchToWindowed(plat::Hwnd window);
void LoadPlacement(plat::Hwnd window);
void SavePlacement(plat::Hwnd window);
}  // namespace MainWindow

// ---- Mouse cursor ----

class MouseCursor {
 public:
  static void ShowWait();   // cursor 741
  static void ShowArrow();  // cursor 631
};
// Sets the cursor by id (32512 and 32514 stand for 631 and 741).
void SetMouseCursor(uint16_t id);
// The program's cursor of that id from the resource library, loaded once; null when the
// library has none.
plat::Hcursor GetProgramCursor(uint16_t id);
void ShowMouseCursor();

// ---- Slew ----

class SlewControl {
 public:
  static bool IsActive();
  static void SetActive(int on);
};

// ---- Sound system ----
// app/sound/SoundSystem.h: gSoundSystem, its voices and the tick duties.

// ---- Training-video player ----
// app/VideoPlayer.h: gVideoPlayer.

// ---- Full-screen overlay ----

class ScreenOverlay {
 public:
  static bool IsActive();
  static void OnMouseMove(int x, int y);
  static void OnLButtonDown(int x, int y);
  static void OnLButtonUp(int x, int y);
  static void OnRButtonDown(int x, int y);
  static void OnRButtonUp(int x, int y);
  // The overlay sees keys first (Alt opens and closes its menu bar); true when it took one.
  static bool OnKey(uint32_t virtualKey, int down);
  static bool OnSysKey(uint32_t virtualKey, int down, int16_t repeats, uint16_t flags);
};

// ---- Keyboard dispatch ----
// app/input/KeyMap.h: OnKeyMessage, OnSysKeyMessage and the key maps.

// ---- Resource sets ----
// app/resources/ResourceSet.h: gCommonResources, gRegionResources, gLanguageResources.
