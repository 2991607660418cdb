/*
 * Sets the main menu's marks and grayed items from the program's state. UpdateStates runs the two
 * halves in turn: GatherStates reads the world, the services, the views and the receivers into a
 * plain MenuStateInputs, and ApplyStates writes the menu from that struct, so it can also run on
 * made-up inputs. One value outlives a call, the last cockpit view mode, which keeps its radio
 * mark in place while an outside view shows.
 */
#include "dialogs/menus/MainMenuStates.h"

#include "aircraft/Aircraft.h"
#include "app/World.h"
#include "app/input/Slew.h"
#include "app/services/AircraftServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/ServiceLog.h"
#include "atc/SpeechPlayer.h"
#include "navigation/gps/GPSReceiver.h"
#include "platform/menu/Menu.h"
#include "resources/common/ids.h"
#include "world/views/CameraViews.h"

// With no aircraft in place the type comes from the aircraft service, so callers get an answer
// either way.
int CurrentAircraftType() {
  const Aircraft* aircraft = GetAircraft();
  return aircraft ? aircraft->GetType() : svc::Aircraft().GetType();
}

namespace MainMenu {

namespace {

int gRememberedCockpitMode = 0;

constexpr uint32_t kDisabled = plat::kMfGrayed | plat::kMfDisabled;

void Check(plat::Hmenu menu, uint32_t item, bool on) {
  plat::CheckMenuItem(menu, item, on ? plat::kMfChecked : plat::kMfUnchecked);
}

void Enable(plat::Hmenu menu, uint32_t item, bool on) {
  plat::EnableMenuItem(menu, item, on ? plat::kMfEnabled : kDisabled);
}

// A radio group's mark goes to first + offset; an offset outside the group clears it.
void Radio(plat::Hmenu menu, uint32_t first, uint32_t last, int offset) {
  // The ids from first to last must run in sequence, since the marked id is computed: CMD_RATE_1
  // with offset 3 marks CMD_RATE_8.
  plat::CheckMenuRadioItem(menu, first, last, first + static_cast<uint32_t>(offset),
                           plat::kMfByCommand);
}

}  // namespace

MenuStateInputs GatherStates() {
  MenuStateInputs in;
  in.copilotMode = gWorld.GetCopilotMode();
  in.crashDetection = gWorld.IsCrashDetectionOn();
  in.autoCoordination = gWorld.GetAutoCoordination() != 0;
  in.enginesLinked = gWorld.AreEnginesLinked() != 0;
  in.digitalReadout = gWorld.GetDigitalReadout();
  in.magneticCompass = gWorld.GetShowMagCompass();
  in.speechLanguage = gSpeechPlayer.GetLanguage();
  in.aircraftType = CurrentAircraftType();
  in.activeFlightPlan = gWorld.HasActiveFlightPlan();
  in.displayMode = svc::GetDisplayMode();
  in.gpsOpen = gGPSReceiver.IsOpen();
  in.gpsShown = gWorld.IsGpsShown();
  // Without camera views the defaults stay: mode 0, slot 0, no pan. ApplyStates then remembers
  // mode 0 as the cockpit mode.
  if (const CameraViews* views = GetCameraViews()) {
    in.cameraMode = views->GetMode();
    in.cameraSlot = views->GetCurrentSlot();
    in.panCamera = views->GetPanCamera();
  }
  in.alternateGraphics = gWorld.IsAlternateSceneryGraphics();
  in.slewing = SlewControl::IsActive();
  in.paused = gWorld.IsPaused();
  in.frozen = gWorld.IsFrozen();
  in.autoDetail = gWorld.GetAutoComplex();
  in.timeOfDayPhase = gWorld.GetTimeOfDayPhase();
  in.simRateExponent = gWorld.GetSimRateExponent();
  return in;
}

void ApplyStates(plat::Hmenu menu, const MenuStateInputs& in) {
  // Mode 1 leaves both of these items unchecked.
  Check(menu, CMD_PILOT_IN_COMMAND, in.copilotMode == 0);
  Check(menu, CMD_COPILOT, in.copilotMode == 2);
  Check(menu, CMD_CRASH_DETECTION, in.crashDetection);
  Check(menu, CMD_AUTO_COORDINATION, in.autoCoordination);
  Check(menu, CMD_LINKED_ENGINES, in.enginesLinked);
  Check(menu, CMD_DIGITAL_READOUT, in.digitalReadout);
  Check(menu, CMD_MAGNETIC_COMPASS, in.magneticCompass);
  Check(menu, CMD_SPEECH_LANGUAGE, in.speechLanguage != 0);
  Enable(menu, CMD_PARTIAL_PANEL, in.aircraftType == 0 || in.aircraftType == 5);
  Enable(menu, CMD_WEATHER_BRIEFING, in.activeFlightPlan);
  Enable(menu, CMD_FLIGHT_LOG, in.activeFlightPlan);
  Check(menu, CMD_FULL_SCREEN, in.displayMode == 0 || in.displayMode == 4);
  Check(menu, CMD_GPS, in.gpsOpen && in.gpsShown);
  Enable(menu, CMD_VIEW_LOWER_PANEL, true);
  // This must come before the Radio call that reads it. Mode 2 is stored and marks the third item
  // of the group; a following mode 4 is not stored, so the mark stays there.
  if (in.cameraMode < 4) gRememberedCockpitMode = in.cameraMode;
  Radio(menu, CMD_VIEW_FULL_PANEL, CMD_VIEW_NO_PANEL, gRememberedCockpitMode);
  // Slots count from 0, so slot 2 marks CMD_OUTSIDE_VIEW_3.
  Radio(menu, CMD_OUTSIDE_VIEW_1, CMD_OUTSIDE_VIEW_4, in.cameraSlot);
  Check(menu, CMD_PAN_CAMERA, in.panCamera);
  Check(menu, CMD_ALTERNATE_GRAPHICS, in.alternateGraphics);
  Check(menu, CMD_SLEW, in.slewing);
  Check(menu, CMD_PAUSE, in.paused);
  Check(menu, CMD_FREEZE, in.frozen);
  Check(menu, CMD_AUTO_DETAIL, in.autoDetail);
  Radio(menu, CMD_DAWN, CMD_NIGHT, in.timeOfDayPhase);
  Radio(menu, CMD_RATE_1, CMD_RATE_16, in.simRateExponent);
  Enable(menu, CMD_GRAPHICS, !in.autoDetail);
  // Auto detail grays this item but leaves the check mark set above as it is.
  Enable(menu, CMD_ALTERNATE_GRAPHICS, !in.autoDetail);
}

void UpdateStates(plat::Hmenu menu) {
  svc::NoteStep("MainMenu::UpdateStates()");
  ApplyStates(menu, GatherStates());
}

int GetRememberedCockpitMode() { return gRememberedCockpitMode; }
void ResetRememberedCockpitMode() { gRememberedCockpitMode = 0; }

}  // namespace MainMenu
