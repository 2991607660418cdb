// The frame driver: the idle step, one frame over the world, the loading screen, the status
// lines, the simulation ticks' duties, the frame-rate meter, screenshots and the processor
// clock estimate.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/VideoPlayer.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/UserFileNotice.h"
#include "app/World.h"
#include "app/display/GammaPalettes.h"
#include "app/services/AircraftServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/FlightInputServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

using svc::WorldDuty;
using svc::WorldMember;

namespace {

// The status-line texts, loaded once, in id order.
struct StatusString {
  uint32_t id;
  uint32_t length;
  std::string text;
};
// LoadStatusStrings checks entries 0 and 13 (ids 470 and 483) by position, so a new entry belongs
// at the end, or those two indexes must move with it.
StatusString gStatusStrings[] = {{470, 128, {}}, {471, 16, {}}, {472, 32, {}},   {473, 16, {}},
                                 {474, 32, {}},  {475, 32, {}}, {476, 32, {}},   {477, 32, {}},
                                 {478, 32, {}},  {479, 64, {}}, {480, 64, {}},   {481, 32, {}},
                                 {482, 16, {}},  {483, 32, {}}, {15612, 16, {}}, {15613, 16, {}}};
bool gStatusStringsLoaded = false;

// An id that is not in the table gives an empty text, as does every id before LoadStatusStrings
// has run, and the callers then draw nothing for it.
const std::string& StatusText(uint32_t id) {
  static const std::string kNone;
  for (const StatusString& s : gStatusStrings)
    if (s.id == id) return s.text;
  return kNone;
}

// A format from the language pack is used only when its conversions are the ones the
// values fill; otherwise the values stand alone, so a bad pack cannot read the stack.
void CheckFormat(std::string* format, const char* expected, const char* fallback) {
  if (FormatTakes(*format, expected)) return;
  plat::DebugPrintf("status line format \"%s\" does not take %s\n", format->c_str(), expected);
  *format = fallback;
}

bool gPanelDrawn = false;
int gPanelRedrawCount = 0;

// The overlay's colour table for the status lines: index, r, g, b.
struct StatusColour {
  uint8_t r, g, b;
};
constexpr StatusColour kStatusColours[] = {{255, 255, 255}, {255, 255, 0}};

}  // namespace

void World::LoadStatusStrings() {
  if (gStatusStringsLoaded) return;
  for (StatusString& s : gStatusStrings) {
    s.text = svc::PackText(s.id);
    if (s.text.size() >= s.length) s.text.resize(s.length - 1);
  }
  // The check comes after the cut, so a conversion lost at the end of a long text is noticed too.
  // The letters must match the arguments ComposeTopStatusLine passes: four integers for 470, two
  // strings and an integer for 483.
  CheckFormat(&gStatusStrings[0].text, "dddd", "%d  %d  %d  %d");
  CheckFormat(&gStatusStrings[13].text, "ssd", "%s  %s  %d");
  gStatusStringsLoaded = true;
}

// Gathers the letter of each conversion in order and compares the row with the expected one.
// "%5.1f %d" gives "fd" and "%%" adds nothing. A length prefix or a star is taken as the letter
// itself, so "%ld" gives "l" and does not match "d".
bool FormatTakes(const std::string& format, const char* letters) {
  std::string found;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0123456789.", format[i])) ++i;
    if (i >= format.size()) return false;
    found.push_back(format[i]);
  }
  return found == letters;
}

// ---- Idle step and frame ----

bool IdleStep() {
  if (gWorld.IsLoading()) return false;
  MainWindow::UpdateCursor(0);
  ScreenOverlay::TrackMenuBar();
  bool drew = false;
  // The open menu bar is drawn and presented over the frozen picture in place of a frame.
  if (ScreenOverlay::IsMenuOpen()) {
    ScreenOverlay::UpdateMenu();
    return true;
  }
  // The Windows menu bar shown over the full-screen picture stands still with the picture.
  if (!gWorld.IsClockPaused() && !MainWindow::IsMenuRevealed())
    drew = gWorld.RunFrame(gApplication.mainWindow);
  if (SimCommand* command = gPendingSimCommand) {
    // The slot is emptied before the call, so a command that Execute queues in turn is kept for
    // the next idle step. Commands run while the clock is paused too, but wait while the overlay's
    // menu is open.
    gPendingSimCommand = nullptr;
    command->Execute();
  }
  return drew;
}

bool World::RunFrame(plat::Hwnd window) {
  if (loading) {
    if (window) plat::ValidateRect(window, nullptr);
    DrawLoadingScreen();
    return false;
  }
  if (!preloadDone && ready && initialised) PreloadRendering(window);
  if (!ready || !initialised || gVideoPlaying) return false;
  if (window) plat::ValidateRect(window, nullptr);
  MeasureFrameRate();
  // This must come before the panel test: a change of daylight calls ClearPanelDrawn through
  // SetDaylight, and the test has to see that in the same frame.
  PrepareScene();
  Run(WorldDuty::AircraftUpdateFrame);
  Run(WorldDuty::ArtifactsUpdate);
  Run(WorldDuty::CloudsAndTerrain);
  // With panelBufferCount at 2, a cleared panel is blitted on this frame and the next, then left
  // alone. Frames in another view do not count towards the two.
  if (svc::Scenery().IsInteriorForwardView() &&
      !(gPanelDrawn && gPanelRedrawCount >= panelBufferCount)) {
    if (!gPanelDrawn) gPanelRedrawCount = 0;
    Run(WorldDuty::PanelBlit);
    ++gPanelRedrawCount;
    gPanelDrawn = true;
  }
  Run(WorldDuty::MagneticVariation);
  Run(WorldDuty::AircraftShape);
  Run(WorldDuty::PanelGauges);
  const int panelTop = svc::Aircraft().GetPanelTop();
  const std::string top = ComposeTopStatusLine();
  if (!top.empty()) DrawStatusText(2, 0, top.c_str(), 0);
  const std::string bottom = ComposeBottomStatusLine();
  if (!bottom.empty()) DrawStatusText(2, panelTop - 25, bottom.c_str(), 1);
  if (frameRateShown) {
    char line[64];
    std::snprintf(line, sizeof line, "%2.2f %s", framesPerSecond, StatusText(482).c_str());
    DrawStatusText(568, 0, line, 0);
  }
  if (gpsShown) Run(WorldDuty::GpsUpdate);
  Run(WorldDuty::HandbookDraw);
  Run(WorldDuty::OverlayDraw);
  ScreenOverlay::Draw();
  // The picture is presented before the simulation moves on, so what is shown is the state the
  // frame was drawn from.
  FinishFrame(0);
  RunSimulationSteps();
  return true;
}

void World::PrepareScene() {
  Run(WorldDuty::PrepareScene);
  // The sky's daylight chooses the time-of-day palette, which reaches the surface here.
  if (gammaPalettes) gammaPalettes->SetDaylight(static_cast<float>(GetDaylight()));
  GetCurrentPalette();
}

void World::ClearPanelDrawn() {
  gPanelDrawn = false;
  gPanelRedrawCount = 0;
  // The whole panel is drawn again over every buffer: the gauges must draw in full over it,
  // with the display's buffer count of now, or an unchanged gauge keeps a buffer bare.
  svc::Cockpit().ResetFlags();
}

// With preload set the scene is finished but nothing is shown, and the first-frame flag, the text
// queue and the settling count stay untouched.
void World::FinishFrame(int preload) {
  Run(WorldDuty::FinishScene);
  if (preload) return;
  if (awaitingFirstFrame) {
    awaitingFirstFrame = 0;
    MouseCursor::ShowArrow();
  }
  Run(WorldDuty::Present);
  // Text that DrawStatusText queued while the overlay was active is drawn here, after the Present
  // duty and before the surface itself is presented.
  ScreenOverlay::DrawQueuedText();
  if (GFXSurface* shown = MainWindow::GetCurrentSurface()) shown->Present();
  ScreenOverlay::EndFrame();
  MainWindow::ClearDirectDrawCheck();
  // A frame with the survey's last proposal is on show: the survey may go on.
  svc::GridSurvey().Poll(2);
  // The count falls by one with each shown frame. The frame that brings it from 1 to 0 runs 53
  // settling passes at once; zero or less does nothing more.
  int skip = svc::FlightModel().GetSkipCounter();
  if (skip > 0) {
    svc::FlightModel().SetSkipCounter(--skip);
    // The aircraft settles after a load.
    if (skip == 0)
      for (int i = 0; i < 53; ++i) Run(WorldDuty::AircraftSettle);
  }
}

void World::PreloadRendering(plat::Hwnd window) {
  if (window) plat::ValidateRect(window, nullptr);
  plat::DebugPrintf("Preload Rendering Start\n");
  for (int i = 0; i < 24; ++i) {
    PrepareScene();
    Run(WorldDuty::ArtifactsUpdate);
    Run(WorldDuty::CloudsAndTerrain);
    FinishFrame(1);
  }
  plat::DebugPrintf("Preload Rendering End\n");
  preloadDone = 1;
}

void World::RunSimulationSteps() {
  if (!IsClockPaused() && framePacer) framePacer->Update();
}

void World::ResetFramePacer() {
  ++framePacerResets;
  if (framePacer) framePacer->Restart();
}

// Averages ten frames, then starts again. Ten frames in 400 ms average 40, and 1000 / (40 + 1)
// shows 24.39; the added one keeps the divisor above zero when the clock has not moved.
void World::MeasureFrameRate() {
  const uint32_t now = GetTimeMs();
  frameAccumMs += now - frameTimeBase;
  if (++frameCount >= 10) {
    framesPerSecond = 1000.0f / (static_cast<float>(frameAccumMs) / 10.0f + 1.0f);
    frameCount = frameAccumMs = 0;
  }
  frameTimeBase = now;
}

// ---- Tick duties ----

void World::StepFast() {
  // A pause stops everything here but the panel mouse repeat at the end, so a button held on the
  // panel goes on repeating in a paused flight.
  if (!paused) {
    if (joystickActive) Run(WorldDuty::JoystickStep);
    Run(WorldDuty::AirportLightPhase);
    if (gMainWindowFocus) {
      Run(WorldDuty::AircraftStepFlight);
      Run(WorldDuty::WeatherEvaluate);
    }
    Run(WorldDuty::ArtifactTick);
    Run(WorldDuty::EngineVoiceSteps);
    Run(WorldDuty::CameraViewsUpdate);
  }
  if (svc::Cockpit().PanelMouse().mode == 3) Run(WorldDuty::PanelMouseRepeat);
}

void World::Step2() {
  if (!paused) Run(WorldDuty::SoundStep2);
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  // From a count of 0 the first call makes 1 and the second makes 2, which turns mode 1 into 3,
  // the mode StepFast repeats. Capturing the mouse keeps its messages coming when the pointer
  // leaves the window.
  if (mouse.mode == 1 && ++mouse.holdCounter > 1) {
    mouse.mode = 3;
    if (mainWindow) plat::SetCapture(mainWindow);
  }
}

void World::Step3() {
  if (paused) return;
  Run(WorldDuty::SoundStep3);
  Run(WorldDuty::NavRadiosUpdate);
  const bool slewing = SlewControl::IsActive();
  if (!slewing && HasActiveFlightPlan()) Run(WorldDuty::FlightPlanTrack);
  Run(WorldDuty::PanelUpdate);
  if (!slewing && !gCannedLoad) Run(WorldDuty::AtcMoveTraffic);
}

void World::Step6() {
  Run(WorldDuty::SoundStep6);
  if (paused || !blinkActive) return;
  // From zero the countdown is set to 7 and falls by one a call, so the seventh call ends the
  // blinking and leaves the phase dark. Starting dark, the phase is lit after calls 1, 3 and 5. A
  // pause holds the count where it is.
  if (blinkCountdown <= 0) blinkCountdown = 7;
  --blinkCountdown;
  blinkPhase = !blinkPhase;
  if (blinkCountdown == 0) {
    blinkActive = 0;
    blinkPhase = 0;
  }
}

void World::Step18() {
  const bool slewing = SlewControl::IsActive();
  if (slewing) slewTextPhase = !slewTextPhase;
  if (paused) {
    pausedTextPhase = slewing ? slewTextPhase : !pausedTextPhase;
    return;
  }
  if (frozen) {
    frozenTextPhase = slewing ? slewTextPhase : !frozenTextPhase;
    return;
  }
  int32_t x = 0, z = 0;
  svc::FlightModel().GetPosition(&x, &z);
  clock.UpdatePositionZone(x, svc::FlightModel().GetAltitude());
  Run(WorldDuty::SkyAddElapsedTime);
  Run(WorldDuty::WeatherUpdate);
  Run(WorldDuty::ReliabilityUpdate);
  const int failures = svc::WorldMembers().GetEngineFailures();
  // A failed engine stops as a cut mixture stops it, every second while the failure lasts.
  if (failures & 1) {
    svc::Cockpit().StopEngine1();
    svc::Cockpit().StopLeftEngine();
  }
  if (failures & 2) svc::Cockpit().StopRightEngine();
  Run(WorldDuty::AircraftTickSlow);
  Run(WorldDuty::SoundStep18);
  Run(WorldDuty::PanelTickSlow);
  Run(WorldDuty::NavRetuneStep);
  Run(WorldDuty::AtcOnRadioTuned);
}

// ---- Status lines ----

std::string World::ComposeTopStatusLine() const {
  char line[256] = "";
  const svc::FlightReadout r = svc::FlightModel().GetReadout();
  if (SlewControl::IsActive()) {
    std::snprintf(line, sizeof line, StatusText(483).c_str(), r.latitudeText.c_str(),
                  r.longitudeText.c_str(), r.altitudeFeet);
  } else if (digitalReadout) {
    // Integer division cuts altitude and vertical speed to tens, toward zero: 1237 shows as 1230
    // and -15 as -10.
    std::snprintf(line, sizeof line, StatusText(470).c_str(), r.headingDegrees,
                  r.altitudeFeet / 10 * 10, r.airspeed, r.verticalSpeed / 10 * 10);
  }
  return line;
}

std::string World::ComposeBottomStatusLine() const {
  const svc::FlightReadout r = svc::FlightModel().GetReadout();
  const bool slewing = SlewControl::IsActive();
  // The first condition that holds takes the line, so the order is the ranking. A paused, frozen
  // or blinking state in its dark phase returns an empty text instead of falling through,
  // otherwise a lower message would show in the gaps of the flashing.
  if (paused) return pausedTextPhase ? StatusText(471) : std::string();
  if (frozen) return frozenTextPhase ? StatusText(15613) : std::string();
  if (r.crashed && !slewing) return StatusText(480);
  if (blinkActive) return blinkPhase ? StatusText(472) : std::string();
  if (!slewing && (r.leftBrake || r.rightBrake)) {
    if (r.parkingBrake) return StatusText(476);
    if (r.leftBrake && r.rightBrake) return StatusText(473);
    return StatusText(r.leftBrake ? 474 : 475);
  }
  if (!slewing && r.speedBrakeWarning) return StatusText(477);
  if (!slewing && r.annunciatorWarning) return StatusText(481);
  return std::string();
}

void World::DrawStatusText(int x, int y, const char* text, int colourIndex) {
  if (hideAllText || !text) return;
  if (ScreenOverlay::IsActive()) {
    ScreenOverlay::QueueText(x, y, text, colourIndex, GetTimeOfDayPhase() != 1);
    return;
  }
  GFXSurface* surface = GetDisplaySurface(0);
  if (!surface) return;
  StatusColour c = kStatusColours[colourIndex == 1 ? 1 : 0];
  if (GetTimeOfDayPhase() != 1) c = {uint8_t(255 - c.r), uint8_t(255 - c.g), uint8_t(255 - c.b)};
  // Gives the shadow drawn one pixel right and down: 255 becomes 85 and 0 becomes 170. The table
  // and its inverse hold just these two values; one near the middle, such as 150, would go below
  // zero and wrap.
  auto shade = [](uint8_t v) { return static_cast<uint8_t>(v > 128 ? v - 170 : v + 170); };
  surface->GetDC();
  auto dc = static_cast<plat::Hdc>(surface->GetDCHandle());
  if (dc) {
    plat::SetBkMode(dc, plat::kTransparent);
    plat::Hgdiobj old =
        statusFont ? plat::SelectObject(dc, plat::HandleCast<plat::Hgdiobj>(statusFont)) : nullptr;
    const int length = static_cast<int>(std::strlen(text));
    plat::SetTextColor(dc, plat::Rgb(shade(c.r), shade(c.g), shade(c.b)));
    plat::TextOut(dc, x + 1, y + 1, text, length);
    plat::SetTextColor(dc, plat::Rgb(c.r, c.g, c.b));
    plat::TextOut(dc, x, y, text, length);
    if (old) plat::SelectObject(dc, old);
  }
  surface->ReleaseDC();
}

void ToggleFrameRateDisplay() { gWorld.ToggleFrameRateShown(); }

// ---- Screenshots ----

bool World::SaveScreenShot() {
  GFXSurface* surface = GetDisplaySurface(0);
  if (!surface) return false;
  char name[32];
  for (int n = 1; n <= kMaxScreenShots; ++n) {
    std::snprintf(name, sizeof name, "shot%d.bmp", n);
    if (plat::GetFileAttributes(name) != plat::kInvalidFileAttributes) continue;
    if (surface->SaveScreenshot(name)) return true;
    TellUserFileNotWritten(UserFileKind::Screenshot, name);
    return false;
  }
  plat::DebugPrintf("SaveScreenShot: shot1.bmp to shot%d.bmp are all taken\n", kMaxScreenShots);
  return false;
}

// ---- Loading screen ----

bool World::DrawLoadingScreen() {
  if (!loadingBitmap) loadingBitmap.reset(gCommonResources.LoadBitmap("loading.bmp", 0));
  if (!loadingPalette) loadingPalette = gCommonResources.LoadPalette("loading.pal", 0);
  GFXSurface* surface = GetDisplaySurface(0);
  if (!loadingBitmap || !loadingPalette || !surface) return false;
  // The surface borrows the loading palette and gets its own back after Present, so the picture is
  // shown in its own colours and the earlier palette is not lost.
  GFXPalette* previous = surface->GetPaletteObject();
  surface->SetPalette(loadingPalette, 0, 256, 0);
  surface->Lock();
  const RectI clip(0, 0, 639, 479);
  surface->SetClipRect(&clip);
  ClearSurface(surface, 0);
  const Point2I origin(0, 0);
  DrawBitmapOnSurface(surface, loadingBitmap.get(), &origin, 0);
  surface->Unlock();
  if (GFXSurface* shown = MainWindow::GetCurrentSurface()) shown->Present();
  if (previous) surface->SetPalette(previous, 0, 256, 0);
  return true;
}

void World::SetLoading(int on) {
  // The flag changes before any drawing because RunFrame reads it: were it still set, the two
  // calls at the end would draw the loading picture again.
  loading = static_cast<uint8_t>(on != 0);
  svc::NoteStep("World::SetLoading(%d)", loading);
  if (loading) {
    MouseCursor::ShowWait();
    DrawLoadingScreen();
    DrawLoadingScreen();
    return;
  }
  ReleaseLoadingImages();
  // The loading picture has covered the panel, so the panel must count as undrawn before the two
  // frames that follow, or they could leave it out.
  ClearPanelDrawn();
  RunFrame(mainWindow);
  RunFrame(mainWindow);
  MouseCursor::ShowArrow();
}

// ---- Processor clock ----

int SnapClockRate(int mhz) {
  static const int kKnownRates[] = {60,  66,  75,  90,  100, 120, 133, 150, 166, 180,
                                    200, 233, 250, 266, 300, 333, 350, 366, 400, 433,
                                    450, 466, 500, 533, 550, 566, 600, 633, 650, 666};
  // Takes the first known rate closer than a thirty-second part of the input. For 340 the margin
  // is 10 and 333 is 7 away, so 333 is returned; 703 is near none and rounds to 700.
  for (int rate : kKnownRates) {
    const int distance = rate > mhz ? rate - mhz : mhz - rate;
    if (distance < mhz / 32) return rate;
  }
  return (mhz + 5) / 10 * 10;
}

int MeasureProcessorClock() {
  // On a scripted clock the machine's speed would make two runs of one script differ.
  if (plat::IsClockReplaced()) return -1;
  // Without the processor's cycle counter the estimate is how many simple loop iterations a
  // microsecond holds, which ranks machines the way the detail presets need.
  using Clock = std::chrono::steady_clock;
  for (int attempt = 0; attempt < 4; ++attempt) {
    int64_t samples[4];
    for (int64_t& sample : samples) {
      // Volatile makes the compiler carry out each addition, otherwise the loop could be dropped
      // and the time would mean nothing.
      volatile uint32_t sink = 0;
      const auto start = Clock::now();
      for (uint32_t i = 0; i < 100000; ++i) sink = sink + i;
      // The value is in nanoseconds, whatever its name: 100000 iterations in 200000 ns give 500
      // per microsecond. No elapsed time gives a sample of 0 in place of a division by zero.
      const auto micros =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
      sample = micros > 0 ? 100000LL * 1000 / micros : 0;
    }
    const int64_t mean = (samples[0] + samples[1] + samples[2] + samples[3]) / 4;
    // Each of the four samples must lie within a thirty-second of their mean, 15 either way for
    // 500, or the timing was disturbed and a new attempt is made. After four unsteady attempts the
    // result is -1, which SetAutoComplex takes as no measurement.
    bool steady = mean > 0;
    for (int64_t s : samples)
      if ((s > mean ? s - mean : mean - s) > mean / 32) steady = false;
    if (steady) return SnapClockRate(static_cast<int>(mean));
  }
  return -1;
}
