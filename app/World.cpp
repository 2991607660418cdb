/*
 * Builds and tears down the simulation, and answers for its clock, palette, flight input and time
 * of day. Init opens the shape volumes first, creates the members in order, loads the preferences
 * and only then lets the clock run; Shutdown saves the preferences, stops the clock and takes the
 * members away. The members array records what exists: the palettes and the joystick are held
 * here, while the rest are built and destroyed through the member service.
 */
#include "app/World.h"

#include "app/sound/SoundSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

#include "app/Application.h"
#include "app/InstallInfo.h"
#include "app/display/GammaPalettes.h"
#include "app/input/JoystickInput.h"
#include "app/resources/ResourceSet.h"
#include "app/SettingsFile.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/ShellServices.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/System.h"

World gWorld;
uint8_t gGroundIdle = 0;

using svc::WorldMember;

World::World() {
  // The clock stands still from here until Init ends.
  clock.Pause(true);
}

World::~World() { Shutdown(); }

bool World::HasMember(WorldMember member) const { return members[static_cast<size_t>(member)]; }

SceneryGraphicsSettings& World::GetSceneryGraphics() {
  // Before Init and after Shutdown the settings do not exist; reaching them then is a
  // fault of the caller.
  assert(sceneryGraphics && "scenery graphics settings reached outside Init and Shutdown");
  // With asserts compiled out, a default set is made here so that the returned reference has an
  // object behind it.
  if (!sceneryGraphics) sceneryGraphics = std::make_unique<SceneryGraphicsSettings>();
  return *sceneryGraphics;
}

void World::CreateMember(WorldMember member) {
  // The palettes and the joystick are the shell's own members.
  if (member == WorldMember::GammaPalettes) {
    gammaPalettes = std::make_unique<GammaPalettes>();
    members[static_cast<size_t>(member)] = true;
    return;
  }
  if (member == WorldMember::Joystick) {
    joystick = std::make_unique<JoystickInput>();
    joystick->OpenDevice(mainWindow);
    joystick->OpenControlPanel(mainWindow);
    // The joystick counts as a member even when no device opened; SelectJoystick tries the device
    // again later.
    members[static_cast<size_t>(member)] = true;
    return;
  }
  // The service's answer is kept, so a member it did not create is skipped by DestroyMember and
  // seen as absent by HasMember.
  members[static_cast<size_t>(member)] = svc::WorldMembers().Create(member);
}

void World::DestroyMember(WorldMember member) {
  bool& present = members[static_cast<size_t>(member)];
  if (!present) return;
  if (member == WorldMember::GammaPalettes) {
    gammaPalettes.reset();
  } else if (member == WorldMember::Joystick) {
    joystick->Shutdown();
    joystick.reset();
    joystickActive = 0;
  } else {
    svc::WorldMembers().Destroy(member);
  }
  present = false;
}

void World::Run(svc::WorldDuty duty) {
  // The sound system is the shell's own and the radios and ATC have services of their own:
  // their duties run here, the other members' through the member service.
  switch (duty) {
    case svc::WorldDuty::EngineVoiceSteps:
      gSoundSystem.CheckEngineStarts();
      break;
    case svc::WorldDuty::SoundStep2:
      gSoundSystem.UpdateEveryStep2();
      break;
    case svc::WorldDuty::SoundStep3:
      gSoundSystem.UpdateEveryStep3();
      break;
    case svc::WorldDuty::SoundStep6:
      gSoundSystem.UpdateEveryStep6();
      break;
    case svc::WorldDuty::SoundStep18:
      gSoundSystem.UpdateEveryStep18();
      break;
    case svc::WorldDuty::NavRadiosUpdate:
      svc::Navigation().UpdateRadios();
      break;
    case svc::WorldDuty::NavRetuneStep:
      svc::Navigation().RetuneStep();
      break;
    case svc::WorldDuty::AtcOnRadioTuned:
      svc::Atc().OnRadioTuned();
      break;
    case svc::WorldDuty::JoystickStep:
      if (joystick) joystick->Step();
      // Returns instead of breaking: this duty ends here, while the cases that break are also
      // passed on to the member service below.
      return;
    case svc::WorldDuty::AtcMoveTraffic:
      svc::Atc().MoveTraffic();
      break;
    default:
      break;
  }
  svc::WorldMembers().Run(duty);
}

void World::Init(plat::Hwnd window) {
  if (initialised) return;
  LoadStatusStrings();
  // CreateMember hands this window to the joystick, so it must be set before the members are
  // built.
  mainWindow = window;
  svc::NoteStep("World::Init()");
  PushShapeProviders();
  framePacer = std::make_unique<FramePacer>(*this);
  sceneryGraphics = std::make_unique<SceneryGraphicsSettings>();
  for (WorldMember m :
       {WorldMember::Reliability, WorldMember::Joystick, WorldMember::GammaPalettes,
        WorldMember::PolygonTarget, WorldMember::SunLight, WorldMember::LightSet, WorldMember::Sky,
        WorldMember::ExtensionHook, WorldMember::Weather, WorldMember::CloudSet})
    CreateMember(m);
  UpdateWeatherSky();
  for (WorldMember m : {WorldMember::Handbook, WorldMember::Airports, WorldMember::ShapeCache,
                        WorldMember::ArtifactManager, WorldMember::Terrain, WorldMember::Aircraft,
                        WorldMember::Autopilot, WorldMember::CameraViews})
    CreateMember(m);
  svc::Scenery().Apply();
  CreateMember(WorldMember::FlightPlan);
  statusFont = plat::CreateFont(16, 6, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Terminal");
  frameTimeBase = GetTimeMs();
  frameAccumMs = frameCount = 0;
  frameRateShown = pausedTextPhase = digitalReadout = gpsShown = 0;
  clock.SetRegion(gApplication.sceneryRegion);
  LoadPreferences();
  svc::FlightModel().LoadCrashLimits(gSettings);
  initialised = 1;
  // Releases the pause taken in the constructor, or by the last Shutdown, so that time starts only
  // when everything is built.
  ResumeClock();
}

void World::Shutdown() {
  if (!initialised) return;
  svc::NoteStep("World::Shutdown()");
  SavePreferences();
  PauseClock();
  DeleteMembers();
}

// DeleteMembers clears initialised, so the destructor's Shutdown returns at once and no
// preferences are saved. The object is then rebuilt in the same storage, which keeps pointers and
// references to the world itself valid.
void World::Reset() {
  if (initialised) DeleteMembers();
  this->~World();
  new (this) World();
}

// Largely the reverse of Init's order: FlightPlan, made last, goes first, and Reliability, made
// first, goes last. DestroyMember skips what was not created, so the full list can be walked
// whatever the service managed to build.
void World::DeleteMembers() {
  if (statusFont) plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(statusFont));
  statusFont = nullptr;
  for (WorldMember m :
       {WorldMember::FlightPlan, WorldMember::CameraViews, WorldMember::Autopilot,
        WorldMember::Aircraft, WorldMember::Terrain, WorldMember::ArtifactManager,
        WorldMember::ShapeCache, WorldMember::Airports, WorldMember::CloudSet, WorldMember::Weather,
        WorldMember::ExtensionHook, WorldMember::Sky, WorldMember::Handbook, WorldMember::LightSet,
        WorldMember::SunLight, WorldMember::PolygonTarget, WorldMember::GammaPalettes,
        WorldMember::Joystick})
    DestroyMember(m);
  joystickActive = 0;
  ReleaseLoadingImages();
  DestroyMember(WorldMember::Reliability);
  sceneryGraphics.reset();
  PopShapeProviders();
  framePacer.reset();
  mainWindow = nullptr;
  initialised = 0;
}

// ResourceFinder gets a bare pointer while commonShapes and regionShapes own the streams, so a
// stream must be popped before it is destroyed. A volume that does not open is not pushed and
// leaves its pointer null. The region's volume is pushed second and so lies above the common one.
void World::PushShapeProviders() {
  auto open = [](const char* volume, const char* folder) {
    auto stream = std::make_unique<VolumeRStream>();
    stream->searchPath = folder;
    if (!stream->Open(volume)) {
      plat::DebugPrintf("World: %s does not open; no shapes come from it\n", volume);
      return std::unique_ptr<VolumeRStream>();
    }
    ResourceFinder::PushProvider(stream.get());
    return stream;
  };
  commonShapes = open("Common.Vol", "Common");
  if (gApplication.sceneryRegion == 1)
    regionShapes = open("Europe.vol", "Europe");
  else
    regionShapes = open("USA.vol", "USA");
}

void World::PopShapeProviders() {
  for (auto* stream : {&regionShapes, &commonShapes}) {
    // The region's stream was pushed last, so it is taken off first. The test on the top provider
    // keeps this from popping a provider that is not the world's own.
    if (*stream && ResourceFinder::GetTopProvider() == stream->get()) ResourceFinder::PopProvider();
    stream->reset();
  }
}

void World::MountVolumes() {
  static const char* const kLanguageSets[][2] = {
      {"English.Vol", "English"}, {"French.Vol", "French"},   {"German.Vol", "German"},
      {"Italian.Vol", "Italian"}, {"Spanish.Vol", "Spanish"}, {"English.Vol", "English"}};
  // The installation source reaches the sets before they open their volumes.
  gInstallInfo.Read(1);
  ResourceSet::SetSourcePath(gInstallInfo.GetSourceDir());
  gCommonResources.Mount("Common.Vol", "Common");
  if (gApplication.sceneryRegion == 1) {
    gRegionResources.Mount("Europe.vol", "Europe");
  } else {
    gRegionResources.Mount("USA.vol", "USA");
  }
  int language = gApplication.language;
  // A value outside the table falls back to English: 7 and -1 both become 0.
  if (language < 0 || language > 5) language = 0;
  gLanguageResources.Mount(kLanguageSets[language][0], kLanguageSets[language][1]);
  regionVolume = gRegionResources.GetVolumeName();
  languageVolume = gLanguageResources.GetVolumeName();
}

void World::SetReady(int on) {
  ready = static_cast<uint8_t>(on != 0);
  InvalidatePalette();
}

// ---- Display and palette ----

void World::OnDisplaySwitched() {
  if (gammaPalettes) gammaPalettes->RequestApply();
  ClearPanelDrawn();
}

void World::SetPanelBufferCount(int count) {
  panelBufferCount = count < 1 ? 1 : count;
  svc::Cockpit().SetPanelBufferCount(panelBufferCount);
  ClearPanelDrawn();
}

GFXPalette* World::GetCurrentPalette() {
  return gammaPalettes ? gammaPalettes->GetCurrent() : nullptr;
}

void World::InvalidatePalette() {
  svc::NoteStep("World::InvalidatePalette()");
  if (gammaPalettes) gammaPalettes->Invalidate();
}

void World::SetGamma(int32_t level) {
  if (gammaPalettes) gammaPalettes->SetGamma(level);
}

void World::AdjustGamma(int32_t delta) {
  if (gammaPalettes) gammaPalettes->AdjustGamma(delta);
}

double World::GetDaylight() {
  if (HasMember(WorldMember::Sky)) return svc::WorldMembers().GetDaylight();
  CalendarTime time;
  clock.GetLocalTime(time);
  const double hours = time.hour + time.min / 60.0 + time.sec / 3600.0;
  // The sun's height as a fraction of its noon height, with twilight on either side of the
  // horizon: full light from a little after sunrise to a little before sunset.
  constexpr double kPi = 3.14159265358979323846;
  // The sine is 0 at 6:00, 1 at 12:00 and -1 at 0:00. The result is therefore 0.5 at 6:00 and
  // reaches 1 once the height passes about 0.417, near 7:38; in the morning it stays 0 until about
  // 4:22.
  const double height = std::sin((hours - 6.0) * kPi / 12.0);
  return std::clamp(0.5 + 1.2 * height, 0.0, 1.0);
}

void World::SetPaused(int on) {
  // Paused and frozen shut each other out: SetFrozen refuses while paused and this refuses while
  // frozen, so neither setter can add its flag to the other.
  if (frozen) return;
  svc::NoteStep("World::SetPaused(%d)", on != 0);
  paused = static_cast<uint8_t>(on != 0);
  clock.SetUserPause(paused != 0);
  // The GPS's position page keeps showing the time of the pause.
  if (paused) svc::Navigation().GpsFormatClock();
}

void World::SetFrozen(int on) {
  if (paused) return;
  frozen = static_cast<uint8_t>(on != 0);
}

void World::SetCopilotMode(int mode) {
  if (mode < 0 || mode > 2) return;
  copilotMode = mode;
  svc::NoteStep("World::SetCopilotMode(%d)", mode);
  // Mode 1, which the ground lessons set for their length, leaves the co-pilot as it is.
  if (mode == 0) svc::Atc().SetCoPilotEnabled(0);
  if (mode == 2) svc::Atc().SetCoPilotEnabled(1);
}

void World::SetSimulationRate(int exponent) {
  if (exponent < 0 || exponent > 4) return;
  simRateExponent = exponent;
  clock.SetRateExponent(exponent);
  svc::FlightModel().SetSimRateShift(exponent);
}

int World::GetAutoCoordination() const { return svc::FlightModel().GetAutoCoordination(); }
void World::SetAutoCoordination(int on) { svc::FlightModel().SetAutoCoordination(on); }
int World::AreEnginesLinked() const { return svc::FlightModel().GetEnginesLinked(); }
void World::SetEnginesLinked(int on) { svc::FlightModel().SetEnginesLinked(on); }

void World::SelectJoystick() {
  if (!joystick) return;
  if (!joystick->IsOpen()) joystick->OpenDevice(mainWindow);
  // Without a device the keyboard stays the flight input.
  if (joystick->IsOpen() && !joystick->IsActive()) joystick->Activate();
  // Taken from the device rather than from the request, so a failed activation leaves the flag at
  // 0.
  joystickActive = joystick->IsActive() ? 1 : 0;
}

void World::SelectKeyboard() {
  if (joystick) joystick->Deactivate();
  joystickActive = 0;
}

JoystickInput* World::GetJoystick() { return joystick.get(); }

void World::RaiseControlNotice() {
  blinkActive = 1;
  blinkCountdown = 0;
}

void World::UpdateTerrainArea(int force) { svc::Scenery().CheckAreaChange(force); }

void World::UpdateWeatherSky() { svc::Scenery().UpdateWeatherSky(); }

bool World::HasActiveFlightPlan() const {
  return svc::Navigation().HasFlightPlan() && svc::Navigation().IsFlightPlanActive();
}

// ---- Time of day ----

namespace {

struct PhaseWindow {
  int hour;
  double low, high;
};
// Indexed by phase: the hour the search starts at and the daylight range it looks for. Phase 0
// starts in the hour of 3:00 and waits for 0.3 to 0.4 as the light grows; phase 2 starts in the
// hour of 15:00 and waits for 0.6 to 0.7 as it fades.
constexpr PhaseWindow kPhaseWindows[4] = {
    {3, 0.3, 0.4}, {12, 0.9, 1.0}, {15, 0.6, 0.7}, {0, 0.0, 0.1}};
// One simulated day in steps of two minutes.
constexpr int kPhaseSearchSteps = 720;

double DistanceToWindow(double daylight, const PhaseWindow& w) {
  if (daylight < w.low) return w.low - daylight;
  if (daylight > w.high) return daylight - w.high;
  return 0;
}

}  // namespace

// Finds the clock time by trial, since the daylight depends on the sky: each step sets the clock,
// moves the sky and measures the light. Without a sky, phase 0 chosen at 10:00 starts at 3:00 and
// first meets 0.3 near 5:22, after about 70 steps.
void World::SetTimeOfDayPhase(int phase) {
  if (phase < 0 || phase > 3) return;
  svc::NoteStep("World::SetTimeOfDayPhase(%d)", phase);
  const PhaseWindow& window = kPhaseWindows[phase];
  CalendarTime time;
  clock.GetLocalTime(time);
  time.hour = window.hour;
  // The search stops after one simulated day: at high latitudes, or without a sky, the
  // daylight may never enter the window, and the closest time found is taken.
  CalendarTime best = time;
  // Greater than any possible distance, as daylight and windows lie within 0 to 1, so the first
  // step is always taken as the best so far.
  double bestDistance = 2.0;
  for (int step = 0; step < kPhaseSearchSteps; ++step) {
    CalendarTime trial = time;
    clock.SetLocalTime(trial);
    // Must come before GetDaylight, so that the sky is measured at the trial time.
    svc::WorldMembers().MoveSkyObserver();
    const double distance = DistanceToWindow(GetDaylight(), window);
    time.min += 2;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = time;
    }
    if (distance == 0) break;
  }
  // The trials have moved the real clock and the sky, so both are set once more to the chosen
  // time.
  clock.SetLocalTime(best);
  svc::WorldMembers().MoveSkyObserver();
}

// Dark and bright are told by the daylight alone. Between 0.3 and 0.7 the clock decides, so 0.5 at
// 6:00 gives phase 0 and 0.5 at 18:00 gives phase 2.
int World::GetTimeOfDayPhase() {
  const double daylight = GetDaylight();
  if (daylight <= 0.3) return 3;
  if (daylight > 0.7) return 1;
  CalendarTime time;
  clock.GetLocalTime(time);
  return time.hour >= 12 ? 2 : 0;
}

bool World::IsDaylight() { return GetDaylight() > 0.7; }

void World::ReleaseLoadingImages() {
  loadingBitmap.reset();
  // A surface that had no palette before the loading screen keeps the loading palette (it
  // does not own it): it stays alive until one replaces it.
  GFXSurface* surface = GetDisplaySurface(0);
  // loadingPalette keeps its value on this return, so a later call can still delete it. When both
  // are null they match as well, and there is nothing to delete.
  if (surface && surface->GetPaletteObject() == loadingPalette) return;
  if (loadingPalette) GFXPalette::Delete(loadingPalette, true);
  loadingPalette = nullptr;
}
