// The one world object, gWorld: owner of the simulation's members, builder of them in a
// fixed order at start-up and deleter of them in a fixed order at the end, keeper of the
// simulation-wide flags and of the frame driver's state. Members that other subsystems
// build are reached through the world-member service (app/services/WorldMemberServices.h);
// the world records which of them exist and tests that before reaching one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/FramePacer.h"
#include "app/SceneryGraphicsSettings.h"
#include "app/SimClock.h"
#include "app/services/WorldMemberServices.h"
#include "platform/base/WinTypes.h"

class GammaPalettes;
class JoystickInput;
class GFXBitmap;
class GFXPalette;
class VolumeRStream;
class SettingsFile;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Builds the members once; nothing when the world is initialised.
  void Init(plat::Hwnd mainWindow);
  // Saves the preferences and deletes the members once; nothing when not initialised.
  void Shutdown();
  // Back to the state of construction without saving anything: the members go, every flag
  // and the clock start again (a fresh program run, for tests).
  void Reset();
  // Mounts the common set "Common.Vol", the region set and the language set.
  void MountVolumes();
  void PushShapeProviders();
  void PopShapeProviders();

  // ---- Members ----
  bool HasMember(svc::WorldMember member) const;
  FramePacer* GetFramePacer() const { return framePacer.get(); }
  // The accessors below assume what they forward to exists.
  SceneryGraphicsSettings& GetSceneryGraphics();
  plat::Hwnd GetMainWindow() const { return mainWindow; }
  SimClock& GetClock() { return clock; }
  uint32_t GetTimeMs() { return clock.GetTimeMs(); }

  // ---- Flags ----
  bool IsInitialised() const { return initialised != 0; }
  bool IsReady() const { return ready != 0; }
  void SetReady(int on);
  bool IsLoading() const { return loading != 0; }
  // Puts the loading screen up (1, drawn twice) or takes it down (0, two frames follow).
  void SetLoading(int on);
  bool IsAwaitingFirstFrame() const { return awaitingFirstFrame != 0; }
  void SetAwaitingFirstFrame(int on) { awaitingFirstFrame = static_cast<uint8_t>(on != 0); }
  bool IsPaused() const { return paused != 0; }
  void SetPaused(int on);  // ignored while frozen
  // The paused flag of a saved flight (fmPaused), which the situation loader turns into the
  // world's pause.
  int GetPendingPause() const { return pendingPause; }
  void SetPendingPause(int on) { pendingPause = static_cast<uint8_t>(on != 0); }
  bool IsFrozen() const { return frozen != 0; }
  void SetFrozen(int on);  // ignored while paused
  bool IsCrashDetectionOn() const { return crashDetection != 0; }
  void SetCrashDetection(int on) { crashDetection = static_cast<uint8_t>(on != 0); }
  bool GetShowMagCompass() const { return showMagCompass != 0; }
  void SetShowMagCompass(int on) { showMagCompass = static_cast<uint8_t>(on != 0); }
  bool GetDigitalReadout() const { return digitalReadout != 0; }
  bool IsDigitalReadoutOn() const { return digitalReadout != 0; }
  void SetDigitalReadout(int on) { digitalReadout = static_cast<uint8_t>(on != 0); }
  bool IsHideAllText() const { return hideAllText != 0; }
  bool IsFrameRateShown() const { return frameRateShown != 0; }
  void ToggleFrameRateShown() { frameRateShown = !frameRateShown; }
  bool IsGpsShown() const { return gpsShown != 0; }
  void FlipGpsShown() { gpsShown = !gpsShown; }
  bool GetAutoComplex() const { return autoComplex != 0; }
  int GetCopilotMode() const { return copilotMode; }
  void SetCopilotMode(int mode);
  int GetSimRateExponent() const { return simRateExponent; }
  void SetSimulationRate(int exponent);
  int GetAutoCoordination() const;
  void SetAutoCoordination(int on);
  int AreEnginesLinked() const;
  void SetEnginesLinked(int on);
  void SelectJoystick();
  // The joystick between Init and Shutdown, else null.
  JoystickInput* GetJoystick();
  void SelectKeyboard();
  bool IsJoystickActive() const { return joystickActive != 0; }
  float GetLightingFactor(int which) const { return lighting[which]; }
  int GetClockTimerSeconds() const { return clockTimerSeconds; }
  // The clock's elapsed timer, counted by the panel once a second while it runs.
  int GetElapsedSeconds() const { return clockTimerSeconds; }
  void SetElapsedSeconds(int seconds) { clockTimerSeconds = seconds; }

  // Nested pauses of the world's clock.
  void PauseClock() { clock.Pause(true); }
  void ResumeClock() { clock.Resume(); }
  bool IsClockPaused() const { return clock.IsPaused(); }

  // ---- Status blink ----
  // Shows the blink text for 7 phases of 6 ticks (a control needs the pilot's look).
  void RaiseControlNotice();
  bool IsBlinking() const { return blinkActive != 0; }
  bool GetBlinkPhase() const { return blinkPhase != 0; }

  // ---- Frame driver (WorldFrame.cpp) ----
  // One frame; false when nothing was drawn.
  bool RunFrame(plat::Hwnd window);
  void PrepareScene();
  void FinishFrame(int preload);
  void PreloadRendering(plat::Hwnd window);
  void RunSimulationSteps();
  // The next frame runs no catch-up ticks.
  void ResetFramePacer();
  int GetFramePacerResets() const { return framePacerResets; }
  void StepFast();
  void Step2();
  void Step3();
  void Step6();
  void Step18();
  void MeasureFrameRate();
  float GetFramesPerSecond() const { return framesPerSecond; }
  // The status line at (x, y) in the colour of index; nothing while all text is hidden.
  void DrawStatusText(int x, int y, const char* text, int colourIndex);
  // The first "shot%d.bmp" not present; false when there is no surface or every number up
  // to the cap is taken.
  bool SaveScreenShot();
  // The loading screen's images, loaded on the first draw; false without them or a surface.
  bool DrawLoadingScreen();
  // The texts of the status lines this frame would draw, top line first; for tests and the
  // debug window.
  std::string ComposeTopStatusLine() const;
  std::string ComposeBottomStatusLine() const;

  // ---- Display and palette ----
  // The display back-end changed: the next frame hands the palette to the new surface and
  // draws the panel whole.
  void OnDisplaySwitched();
  void SetTextureCacheSetting(int32_t setting) { textureCacheSetting = setting; }
  int32_t GetTextureCacheSetting() const { return textureCacheSetting; }
  // How many frames draw the whole panel after a reset: one per buffer the display rotates.
  void SetPanelBufferCount(int count);
  int GetPanelBufferCount() const { return panelBufferCount; }
  // The whole panel is drawn again on the next frames.
  void ClearPanelDrawn();
  GammaPalettes* GetGammaPalettes() const { return gammaPalettes.get(); }
  // The time-of-day palette, loaded and handed to the surface when it changed; null before
  // Init or when none could be loaded.
  GFXPalette* GetCurrentPalette();
  void InvalidatePalette();
  void SetGamma(int32_t level);
  void AdjustGamma(int32_t delta);
  // The sky's daylight, 0 (night) to 1 (day). Without a sky it follows the sun's height by
  // the clock's local time, so that the palettes still follow the day.
  double GetDaylight();

  // ---- Time of day ----
  void SetTimeOfDayPhase(int phase);
  int GetTimeOfDayPhase();
  bool IsDaylight();

  // ---- Saved flights and preferences (WorldSituation.cpp) ----
  bool LoadSituation(const SettingsFile& file, int full);
  bool SaveSituation(const SettingsFile& file);
  void LoadPreferences();
  void SavePreferences();
  void SetAutoComplex(int on);
  void ApplySceneryGraphics();
  void SetSceneryGraphicsSettings(const SceneryGraphicsSettings& settings);
  SceneryGraphicsSettings GetSceneryGraphicsSettings() const;
  void UseAlternateSceneryGraphics();
  int32_t GetSceneryGraphicsSetting(int32_t id) const;
  void SetSceneryGraphicsSetting(int32_t id, int32_t value);
  bool IsAlternateSceneryGraphics() const;

  // ---- Forwarders to members ----
  void UpdateTerrainArea(int force);
  void UpdateWeatherSky();
  bool HasActiveFlightPlan() const;

  // The names the last MountVolumes used.
  const std::string& GetRegionVolume() const { return regionVolume; }
  const std::string& GetLanguageVolume() const { return languageVolume; }

  // Lighting factors, in the order of their preference keys.
  enum LightingFactor { kHwAmbient, kHwDirect, kSwAmbient, kSwDirect };

 private:
  void DeleteMembers();
  void CreateMember(svc::WorldMember member);
  void DestroyMember(svc::WorldMember member);
  void Run(svc::WorldDuty duty);
  void LoadStatusStrings();
  void ReleaseLoadingImages();

  plat::Hwnd mainWindow = nullptr;
  std::array<bool, static_cast<size_t>(svc::WorldMember::Count)> members{};
  std::unique_ptr<FramePacer> framePacer;
  std::unique_ptr<SceneryGraphicsSettings> sceneryGraphics;
  // The 3D engine's shapes, material lists and textures come from the common and the
  // region's volumes, with their loose-file folders, while the world runs.
  std::unique_ptr<VolumeRStream> commonShapes, regionShapes;
  std::unique_ptr<GammaPalettes> gammaPalettes;
  std::unique_ptr<JoystickInput> joystick;
  int panelBufferCount = 1;
  std::unique_ptr<GFXBitmap> loadingBitmap;
  GFXPalette* loadingPalette = nullptr;
  plat::Hfont statusFont = nullptr;
  SimClock clock;
  std::string regionVolume;
  std::string languageVolume;
  uint32_t frameTimeBase = 0;
  uint32_t frameAccumMs = 0;
  uint32_t frameCount = 0;
  int32_t textureCacheSetting = 256;
  int32_t blinkCountdown = 0;
  int framePacerResets = 0;
  int simRateExponent = 0;
  int clockTimerSeconds = 0;
  float framesPerSecond = 0;
  float lighting[4] = {0.5f, 0.85f, 0.15f, 0.9f};
  int copilotMode = 0;
  uint8_t paused = 0;
  uint8_t pendingPause = 0;
  uint8_t frozen = 0;
  uint8_t loading = 0;
  uint8_t awaitingFirstFrame = 0;
  uint8_t hideAllText = 0;
  uint8_t pausedTextPhase = 0;
  uint8_t frozenTextPhase = 0;
  uint8_t slewTextPhase = 0;
  uint8_t digitalReadout = 0;
  uint8_t frameRateShown = 0;
  uint8_t gpsShown = 0;
  uint8_t blinkActive = 0;
  uint8_t blinkPhase = 0;
  uint8_t initialised = 0;
  uint8_t ready = 0;
  uint8_t crashDetection = 0;
  uint8_t showMagCompass = 1;
  uint8_t autoComplex = 0;
  uint8_t joystickActive = 0;
  uint8_t preloadDone = 0;
};

extern World gWorld;

// Set by the world while the throttle is closed on the ground with the engine sound
// running; the flight kernel's thrust reads it.
extern uint8_t gGroundIdle;

// Runs the idle work between messages: a frame unless loading or paused, then the one
// pending SimCommand. True when a frame was drawn.
bool IdleStep();

// The processor's clock rate in MHz, or -1 when it cannot be measured; and the rule that
// snaps a measured rate to a known one.
int MeasureProcessorClock();
int SnapClockRate(int mhz);

// True when the printf format's conversions are exactly these letters ("ddd", "ssd"), each
// with flags, width and precision at most: a status format from a language pack is used only
// then.
bool FormatTakes(const std::string& format, const char* letters);

// The key action "FrameRate": the frame-rate line on or off.
void ToggleFrameRateDisplay();

// The screenshot numbers tried before the writer gives up.
constexpr int kMaxScreenShots = 9999;
