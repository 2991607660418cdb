// The operations of the application shell that the entry point, the message loop and the
// window procedure call: the world object, the start-up sequence and restarts, the frame
// driver's idle step, the screen modes and window layout, the mouse cursor, slew, the
// sound system, the training-video player, the full-screen overlay, keyboard dispatch and
// the resource sets. Each is declared here by its own name with the least behaviour the
// shell relies on; a part with a header of its own is included from here, so that its
// callers include this one header.
#pragma once

#include <cstdint>
#include <string>

#include "app/SimClock.h"
#include "app/input/KeyMap.h"
#include "app/resources/ResourceSet.h"
#include "app/sound/SoundSystem.h"
#include "platform/base/WinTypes.h"

// ---- Scenery graphics settings ----

// The main and alternate detail sets; the graphics dialog works on a copy.
class SceneryGraphicsSettings {
 public:
  bool alternate = false;
};

// ---- World object ----

class World {
 public:
  // The clock stands still from here until Init ends.
  World() { clock.Pause(true); }
  void Init(plat::Hwnd mainWindow);
  void Shutdown();
  // Mounts the common set "Common.Vol", the region set and the language set.
  void MountVolumes();

  plat::Hwnd GetMainWindow() const { return mainWindow; }
  bool IsInitialised() const { return initialised != 0; }
  bool IsReady() const { return ready != 0; }
  void SetReady(int on);
  bool IsLoading() const { return loading != 0; }
  // Puts the loading screen up (1) or takes it down (0).
  void SetLoading(int on);
  void SetAwaitingFirstFrame(int on) { awaitingFirstFrame = static_cast<uint8_t>(on != 0); }

  bool IsPaused() const { return paused != 0; }
  void SetPaused(int on);  // ignored while frozen
  // The paused flag of a saved flight, which the situation loader applies to the clock.
  int GetPendingPause() const { return pendingPause; }
  void SetPendingPause(int on) { pendingPause = static_cast<uint8_t>(on != 0); }
  bool IsFrozen() const { return frozen != 0; }
  void SetFrozen(int on);  // ignored while paused
  bool IsCrashDetectionOn() const { return crashDetection != 0; }
  void SetCrashDetection(int on) { crashDetection = static_cast<uint8_t>(on != 0); }
  bool GetShowMagCompass() const { return showMagCompass != 0; }
  void SetShowMagCompass(int on) { showMagCompass = static_cast<uint8_t>(on != 0); }
  bool GetDigitalReadout() const { return digitalReadout != 0; }
  void SetDigitalReadout(int on) { digitalReadout = static_cast<uint8_t>(on != 0); }
  bool GetAutoComplex() const { return autoComplex != 0; }
  void SetAutoComplex(int on) { autoComplex = static_cast<uint8_t>(on != 0); }
  int GetCopilotMode() const { return copilotMode; }
  void SetCopilotMode(int mode);
  int GetSimRateExponent() const { return simRateExponent; }
  void SetSimulationRate(int exponent);
  int GetAutoCoordination() const;
  void SetAutoCoordination(int on);
  int AreEnginesLinked() const;
  void SetEnginesLinked(int on);

  // Nested pauses of the world's clock.
  void PauseClock() { clock.Pause(true); }
  void ResumeClock() { clock.Resume(); }
  bool IsClockPaused() const { return clock.IsPaused(); }
  SimClock& GetClock() { return clock; }
  uint32_t GetTimeMs() { return clock.GetTimeMs(); }

  // The next frame runs no catch-up ticks.
  void ResetFramePacer();
  int GetFramePacerResets() const { return framePacerResets; }

  void UpdateTerrainArea(int force);
  void UpdateWeatherSky();
  bool HasActiveFlightPlan() const;
  void SetTimeOfDayPhase(int phase);
  int GetTimeOfDayPhase() const { return timeOfDayPhase; }
  bool IsAlternateSceneryGraphics() const { return sceneryGraphics.alternate; }
  void UseAlternateSceneryGraphics();
  SceneryGraphicsSettings GetSceneryGraphicsSettings() const { return sceneryGraphics; }
  void SetSceneryGraphicsSettings(const SceneryGraphicsSettings& settings);

  // One frame; false when nothing was drawn.
  bool RunFrame(plat::Hwnd mainWindow);

  // The names the last MountVolumes used.
  const std::string& GetRegionVolume() const { return regionVolume; }
  const std::string& GetLanguageVolume() const { return languageVolume; }

 private:
  plat::Hwnd mainWindow = nullptr;
  SceneryGraphicsSettings sceneryGraphics;
  std::string regionVolume;
  std::string languageVolume;
  SimClock clock;
  int framePacerResets = 0;
  int simRateExponent = 0;
  int copilotMode = 0;
  int timeOfDayPhase = 1;
  uint8_t paused = 0;
  uint8_t pendingPause = 0;
  uint8_t frozen = 0;
  uint8_t loading = 0;
  uint8_t awaitingFirstFrame = 0;
  uint8_t digitalReadout = 0;
  uint8_t initialised = 0;
  uint8_t ready = 0;
  uint8_t crashDetection = 0;
  uint8_t showMagCompass = 1;
  uint8_t autoComplex = 0;
};

extern World gWorld;

// Set by the world while the throttle is closed on the ground with the engine sound
// running; the flight kernel's thrust reads it.
extern uint8_t gGroundIdle;

// ---- Frame driver ----

// Runs the idle work between messages: a frame unless loading or paused, then the one
// pending SimCommand. True when a frame was drawn, so that the loop can wait for
// messages briefly when there was nothing to draw.
bool IdleStep();

// ---- Start-up sequence and restart ----

void RestartFlight(plat::Hwnd window, int resetStart, int restartAtc);
void RestartCurrentFlight();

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

class VideoPlayer {
 public:
  void Close();
  bool IsSequenceRunning() const { return sequenceRunning; }
  // Plays the next file of the training sequence; false after the last.
  bool PlaySequence();

 private:
  bool sequenceRunning = false;
};

extern VideoPlayer gVideoPlayer;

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
