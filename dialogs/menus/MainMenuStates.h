// The main menu's check marks, radio marks and enabled items, set each time the menu opens
// from the program's state at that moment.
#pragma once

#include "platform/base/WinTypes.h"

// What the menu shows, gathered from the world, the aircraft, the views and the radios.
struct MenuStateInputs {
  int copilotMode = 0;
  bool crashDetection = false;
  bool autoCoordination = false;
  bool enginesLinked = false;
  bool digitalReadout = false;
  bool magneticCompass = false;
  int speechLanguage = 0;
  int aircraftType = 5;
  bool activeFlightPlan = false;
  int displayMode = 1;
  bool gpsOpen = false;
  bool gpsShown = false;
  int cameraMode = 0;  // 4 and above are outside views
  int cameraSlot = 0;
  bool panCamera = false;
  bool alternateGraphics = false;
  bool slewing = false;
  bool paused = false;
  bool frozen = false;
  bool autoDetail = false;
  int timeOfDayPhase = 0;
  int simRateExponent = 0;
};

// The current aircraft's type (0 to 5).
int CurrentAircraftType();

namespace MainMenu {

MenuStateInputs GatherStates();
// Sets every item from the inputs; the cockpit view mode is remembered while an outside
// view shows, so its radio mark stays on the last cockpit mode.
void ApplyStates(plat::Hmenu menu, const MenuStateInputs& in);
void UpdateStates(plat::Hmenu menu);

int GetRememberedCockpitMode();
void ResetRememberedCockpitMode();

}  // namespace MainMenu
