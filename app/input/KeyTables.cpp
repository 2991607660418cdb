/*
 * Defines the built-in key bindings and links them into the list that dispatch searches. Each
 * table holds constant entries of code, handler and name; registering wraps the tables in
 * KeyBindingTable objects, whose priorities settle which entry wins when two share a code.
 * Handlers either act directly, post a menu command to the main window, or pass the entry's name
 * on to the service that owns the action. For those last ones the name is the real identity, so
 * renaming an entry changes what runs.
 */
#include "app/input/KeyTables.h"

#include <array>
#include <memory>

#include "app/Application.h"
#include "app/SettingsFile.h"
#include "app/input/JoystickInput.h"
#include "app/input/KeyBindings.h"
#include "app/input/KeyCommands.h"
#include "app/input/Slew.h"
#include "app/services/KeyActionServices.h"
#include "app/services/ShellServices.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"

namespace {

using key::kAlt;
using key::kCtrl;
using key::kRepeat;
using key::kShift;
using key::kSlew;

// The planning-situations command has no menu item; the command handler answers it as a
// command it does not implement.
constexpr int kCmdPlanningSituations = 108;

// An action whose owner sits above the shell: the owner gets it by name.
void Forward(const KeyBinding& entry) { svc::KeyActions().Run(entry.name); }

// The command number is a template argument because a handler receives nothing but its entry; each
// number yields its own function of the handler type. The message is posted, not sent, so the
// command runs after the key message has been dealt with. Without a main window nothing happens.
template <int Command>
void PostCommand(const KeyBinding&) {
  if (gApplication.mainWindow)
    plat::PostMessage(gApplication.mainWindow, plat::kWmCommand, Command, 0);
}

void Freeze(const KeyBinding&) { gWorld.SetFrozen(!gWorld.IsFrozen()); }
void TogglePause(const KeyBinding&) { gWorld.SetPaused(!gWorld.IsPaused()); }
void ScreenShot(const KeyBinding&) { gWorld.SaveScreenShot(); }
void FrameRate(const KeyBinding&) { ToggleFrameRateDisplay(); }
void WeatherBriefing(const KeyBinding& entry) {
  // Without an active flight plan the key does nothing, yet it still counts as handled because its
  // handler ran.
  if (gWorld.HasActiveFlightPlan()) PostCommand<CMD_WEATHER_BRIEFING>(entry);
}
void TogglePageFlipping(const KeyBinding&) { MainWindow::TogglePageFlipping(); }
void GammaUp(const KeyBinding&) { gWorld.AdjustGamma(5); }
void GammaDown(const KeyBinding&) { gWorld.AdjustGamma(-5); }
void SelectJoystick(const KeyBinding&) { gWorld.SelectJoystick(); }
void SelectKeyboard(const KeyBinding&) { gWorld.SelectKeyboard(); }
// Like Forward, but for slewing: the entry's name selects the movement, so the names in kSlewKeys
// must be ones RunAction knows.
void SlewKey(const KeyBinding& entry) { SlewControl::RunAction(entry.name); }
void AltJoySlew(const KeyBinding&) { JoystickAltSlew(); }
// Its effect is to use the key up. A key mapped to it is answered by the key map, so dispatch
// never gets as far as the key's default action.
void NoFunction(const KeyBinding&) { plat::OutputDebugString("that key has been disabled\n"); }

// Mostly Ctrl keys. Two of them run AtcGoAround; looking the name up gives the code of the first,
// Ctrl+G. The letters and digits are virtual-key codes equal to their ASCII values, so 0x43 is C
// and 0x31 is 1.
constexpr KeyBinding kRadioAndAtcKeys[] = {
    {kCtrl | 0x43, keycmd::AtcCloseTraffic, "AtcCloseTraffic"},
    {kCtrl | 0x47, keycmd::AtcGoAround, "AtcGoAround"},
    {kCtrl | 0x4D, keycmd::AtcGoAround, "AtcGoAround"},
    {kCtrl | 0x51, keycmd::AtcCancel, "AtcCancel"},
    {kCtrl | 0x52, keycmd::AtcRepeat, "AtcRepeat"},
    {kCtrl | 0x54, keycmd::AtcTouchAndGo, "AtcTouchAndGo"},
    {kCtrl | 0x41, keycmd::AtcNewAltitude, "AtcNewAltitude"},
    {kCtrl | 0xBF, keycmd::AtcNewRunway, "AtcNewRunway"},
    {kAlt | 0xC0, keycmd::AtcAutoTaxi, "AtcAutoTaxi"},
    {kCtrl | 0x31, keycmd::Comm1, "Comm1"},
    {kCtrl | 0x32, keycmd::Comm2, "Comm2"},
    {kCtrl | 0x49, keycmd::ToggleIdent, "ToggleIdent"},
    {kCtrl | 0x56, keycmd::ToggleVfr, "ToggleVFR"},
    {kCtrl | 0x33, keycmd::Transponder, "Transponder"},
    {kCtrl | 0x53, keycmd::CommFlipStandby, "CommFlipStandby"},
    {kCtrl | 0xBD, keycmd::CommMHzDown, "CommMHzDown"},
    {kCtrl | 0xBB, keycmd::CommMHzUp, "CommMHzUp"},
    {kCtrl | 0xDB, keycmd::CommKHzDown, "CommKHzDown"},
    {kCtrl | 0xDD, keycmd::CommKHzUp, "CommKHzUp"},
    {kAlt | 0x42, keycmd::CyclePcl, "CyclePCL"},
    {kShift | 0x73, PostCommand<CMD_ATC_COMMUNICATION>, "ATCComm"},
};

// Registered for developers only, at priority 5. It then takes Alt+0xC0 from AtcAutoTaxi and
// Alt+0xDC from ReverseThrustRight, both of which sit in tables of priority 0.
constexpr KeyBinding kDebugKeys[] = {
    {kAlt | 0xC0, Forward, "DebugToggleDisplay"},
    {kAlt | 0xDC, Forward, "DebugReReadOptions"},
    {kAlt | 0x44, Forward, "DebugCycleLevel"},
    {kCtrl | 0x5A, Forward, "toggleGlideZbufer"},
};
// Many actions have a main key and a keypad key, each with its own entry of the same name. Alt
// with an engine key gives the action whose name ends in "Right": 0x30 is ThrottleMin and Alt+0x30
// ThrottleMinRight. Names that also occur in the joystick table, such as TrimUp, resolve to the
// joystick entry when looked up by name, because that table comes earlier in the list; the action
// is the same, but the code and the repeat bit differ.
constexpr KeyBinding kFlightControlKeys[] = {
    {0x30, Forward, "ThrottleMin"},
    {0x08, Forward, "ThrottleMax"},
    {0xBB, Forward, "ThrottleUp"},
    {0x21, Forward, "ThrottleUp"},
    {0x69, Forward, "ThrottleUp"},
    {0xBD, Forward, "ThrottleDown"},
    {0x22, Forward, "ThrottleDown"},
    {0x63, Forward, "ThrottleDown"},
    {0x28, Forward, "ElevatorUp"},
    {0x62, Forward, "ElevatorUp"},
    {0x26, Forward, "ElevatorDown"},
    {0x68, Forward, "ElevatorDown"},
    {0x25, Forward, "AileronLeft"},
    {0x64, Forward, "AileronLeft"},
    {0x0C, Forward, "AileronCenter"},
    {0x65, Forward, "AileronCenter"},
    {0x27, Forward, "AileronRight"},
    {0x66, Forward, "AileronRight"},
    {kAlt | 0x25, Forward, "AileronTrimLeft"},
    {kAlt | 0x64, Forward, "AileronTrimLeft"},
    {kAlt | 0x27, Forward, "AileronTrimRight"},
    {kAlt | 0x66, Forward, "AileronTrimRight"},
    {0xBC, Forward, "RudderLeft"},
    {0x4C, Forward, "RudderCenter"},
    {0xBE, Forward, "RudderRight"},
    {kAlt | 0xBC, Forward, "RudderTrimLeft"},
    {kAlt | 0xBE, Forward, "RudderTrimRight"},
    {0xBF, Forward, "AutoCoordination"},
    {0x6B, Forward, "FlapsDown"},
    {0x6D, Forward, "FlapsUp"},
    {0x23, Forward, "TrimUp"},
    {0x61, Forward, "TrimUp"},
    {0x24, Forward, "TrimDown"},
    {0x67, Forward, "TrimDown"},
    {0xDB, Forward, "GearDown"},
    {0xDD, Forward, "GearUp"},
    {0x47, Forward, "ToggleGear"},
    {0x4E, Forward, "ApplyLeftBrake"},
    {0x4D, Forward, "ApplyRightBrake"},
    {0x42, Forward, "ApplyBrakes"},
    {kCtrl | 0x42, Forward, "ToggleBrakes"},
    {kAlt | 0x50, Forward, "ToggleParkingBrakes"},
    {0x60, Forward, "PropPitchUp"},
    {0x2D, Forward, "PropPitchUp"},
    {0x2E, Forward, "PropPitchDown"},
    {0x6E, Forward, "PropPitchDown"},
    {0x6A, Forward, "MixtureUp"},
    {0x6F, Forward, "MixtureDown"},
    {kAlt | 0x6B, Forward, "IncreaseSpeedup"},
    {kAlt | 0x6D, Forward, "ReduceSpeedup"},
    {kAlt | 0x60, Forward, "PropPitchUpRight"},
    {kAlt | 0x2D, Forward, "PropPitchUpRight"},
    {kAlt | 0x2E, Forward, "PropPitchDownRight"},
    {kAlt | 0x6E, Forward, "PropPitchDownRight"},
    {kAlt | 0x6A, Forward, "MixtureUpRight"},
    {kAlt | 0x6F, Forward, "MixtureDownRight"},
    {kAlt | 0x30, Forward, "ThrottleMinRight"},
    {kAlt | 0x08, Forward, "ThrottleMaxRight"},
    {kAlt | 0xBB, Forward, "ThrottleUpRight"},
    {kAlt | 0x21, Forward, "ThrottleUpRight"},
    {kAlt | 0x69, Forward, "ThrottleUpRight"},
    {kAlt | 0xBD, Forward, "ThrottleDownRight"},
    {kAlt | 0x22, Forward, "ThrottleDownRight"},
    {kAlt | 0x63, Forward, "ThrottleDownRight"},
};

// Modifiers are part of the match, so the keypad plus has three meanings: flaps alone, GPS zoom
// with Shift and speedup with Alt.
constexpr KeyBinding kGpsKeys[] = {
    {kShift | 0x6B, Forward, "GPSZoomIn"},
    {kShift | 0x6D, Forward, "GPSZoomOut"},
};

// Button 1 has two entries. The one with the Slew bit matches only the code tried while slewing,
// 0x100101, and the plain one gives the cockpit view. The repeat bit marks what should go on while
// the button is held, such as trim and brakes; views and flaps act once per press.
constexpr KeyBinding kJoystickKeys[] = {
    {kRepeat | kSlew | 0x101, AltJoySlew, "AltJoySlew"},
    {0x101, Forward, "CockpitView"},
    {0x102, Forward, "SkyCamView"},
    {kRepeat | 0x103, Forward, "TrimDown"},
    {kRepeat | 0x104, Forward, "TrimUp"},
    {kRepeat | 0x105, Forward, "Brakes"},
    {0x106, Forward, "FlapsUp"},
    {0x107, Forward, "FlapsDown"},
    {0x108, Forward, "Gear"},
    {0x206, Forward, "LookBack"},
    {0x205, Forward, "LookBackLeft"},
    {0x207, Forward, "LookBackRight"},
    {0x201, Forward, "LookForward"},
    {0x200, Forward, "LookForwardLeft"},
    {0x202, Forward, "LookForwardRight"},
    {0x203, Forward, "LookLeft"},
    {0x204, Forward, "LookRight"},
    {kShift | 0x201, Forward, "MoveSkyCamUp"},
    {kShift | 0x206, Forward, "MoveSkyCamDown"},
};

// The navigation side mirrors the COM keys with Shift in place of Ctrl: Ctrl+1 selects COM1 and
// Shift+1 Nav1, and the same four punctuation keys tune both. Alt with a digit switches a radio's
// audio.
constexpr KeyBinding kRadioKeys[] = {
    {kShift | 0x43, Forward, "AutoPilotMaster"},
    {kShift | 0x41, Forward, "AutoPilotTrimUp"},
    {kShift | 0x51, Forward, "AutoPilotTrimDown"},
    {kShift | 0x58, Forward, "AutoPilotMode"},
    {kShift | 0x5A, Forward, "AutoPilotAltHold"},
    {kShift | 0x31, Forward, "Nav1"},
    {kShift | 0x32, Forward, "Nav2"},
    {kShift | 0x33, Forward, "DME"},
    {kShift | 0x34, Forward, "ADF"},
    {kShift | 0x35, Forward, "RMI1"},
    {kShift | 0x36, Forward, "RMI2"},
    {kShift | 0x39, Forward, "OBSDown"},
    {kShift | 0x30, Forward, "OBSUp"},
    {kShift | 0xBD, Forward, "NavMHzDown"},
    {kShift | 0xBB, Forward, "NavMHzUp"},
    {kShift | 0xDB, Forward, "NavKHzDown"},
    {kShift | 0xDD, Forward, "NavKHzUp"},
    {kShift | 0x49, Forward, "ToggleIDT"},
    {kShift | 0x42, Forward, "ToggleBRG"},
    {kShift | 0x53, Forward, "NavFlipStandby"},
    {kShift | 0x54, Forward, "ToggleTimer"},
    {kAlt | 0x31, Forward, "ToggleAudioCom1"},
    {kAlt | 0x32, Forward, "ToggleAudioCom2"},
    {kAlt | 0x33, Forward, "ToggleAudioNav1"},
    {kAlt | 0x34, Forward, "ToggleAudioNav2"},
    {kAlt | 0x35, Forward, "ToggleAudioDME"},
    {kAlt | 0x36, Forward, "ToggleAudioMKR"},
    {kAlt | 0x37, Forward, "ToggleAudioADF"},
};

// As in the flight controls, Alt with a key often gives the "Right" form of its action. Two
// entries post menu commands instead of forwarding their name.
constexpr KeyBinding kPanelKeys[] = {
    {0xDC, Forward, "ReverseThrust"},
    {kAlt | 0xDC, Forward, "ReverseThrustRight"},
    {0x1B, Forward, "RepairPlane"},
    {kShift | 0x37, Forward, "HeadingBug"},
    {kShift | 0xBC, Forward, "AltimeterDown"},
    {kShift | 0xBE, Forward, "AltimeterUp"},
    {kShift | 0x45, Forward, "CycleElapseTime"},
    {0x09, Forward, "SwapEngineMeters"},
    {0x46, Forward, "CycleFuelSwitch"},
    {kAlt | 0x46, Forward, "CycleFuelSwitchRight"},
    {0x31, Forward, "TogglePitotHeat"},
    {0x32, Forward, "ToggleStrobeLight"},
    {0x33, Forward, "ToggleBeaconLight"},
    {0x34, Forward, "ToggleNavLight"},
    {0x35, Forward, "ToggleTaxiLight"},
    {0x36, Forward, "ToggleLandingLight"},
    {0x37, Forward, "ToggleSpeedBrake"},
    {0x38, Forward, "ToggleLeftBoost"},
    {0x39, Forward, "ToggleRightBoost"},
    {0x43, Forward, "ToggleCowlFlaps"},
    {0x48, Forward, "ToggleCarbHeat"},
    {0x54, Forward, "ToggleTemperature"},
    {0x58, Forward, "ToggleAvionicPower"},
    {0x5A, Forward, "ToggleBatteryPower"},
    {0x4F, Forward, "SetIgnitionOff"},
    {0x57, Forward, "SetIgnitionLeftMag"},
    {0x53, Forward, "SetIgnitionStart"},
    {0x51, Forward, "SetIgnitionRightMag"},
    {0x45, Forward, "SetIgnitionBothMag"},
    {kAlt | 0x4F, Forward, "SetIgnitionOffRight"},
    {kAlt | 0x57, Forward, "SetIgnitionLeftMagRight"},
    {kAlt | 0x53, Forward, "SetIgnitionStartRight"},
    {kAlt | 0x51, Forward, "SetIgnitionRightMagRight"},
    {kAlt | 0x45, Forward, "SetIgnitionBothMagRight"},
    {kAlt | 0x4C, Forward, "LinkLeftAndRightEquipment"},
    {kAlt | 0x4D, PostCommand<CMD_MAGNETIC_COMPASS>, "ToggleMagCompass"},
    {kAlt | 0x4E, Forward, "ToggleNavOrADF"},
    {kAlt | 0x52, PostCommand<CMD_DIGITAL_READOUT>, "ToggleDigitalReadout"},
};

}  // namespace

// Gives other code the table itself, whether or not it is registered. The entries are constants
// that last as long as the program; count may be null.
const KeyBinding* GetPanelKeyBindings(int* count) {
  if (count) *count = static_cast<int>(sizeof kPanelKeys / sizeof kPanelKeys[0]);
  return kPanelKeys;
}

namespace {

// Every entry carries the Slew bit, so none can match in ordinary flight, and the same keys keep
// their normal actions there: 0x26 is ElevatorDown, 0x100026 SlewMoveForwards. The keypad digits
// are listed beside the navigation keys, since the keypad sends one or the other depending on Num
// Lock; its 5 sends 0x0C when Num Lock is off.
constexpr KeyBinding kSlewKeys[] = {
    {kSlew | 0x51, SlewKey, "SlewMoveUp"},        {kSlew | 0x41, SlewKey, "SlewMoveDown"},
    {kSlew | 0xBB, SlewKey, "SlewPitchUp"},       {kSlew | 0xBD, SlewKey, "SlewPitchDown"},
    {kSlew | 0x30, SlewKey, "SlewFreezePitch"},   {kSlew | 0x20, SlewKey, "SlewLevel"},
    {kSlew | 0x44, SlewKey, "SlewToggleText"},    {kSlew | 0x0C, SlewKey, "SlewFreeze"},
    {kSlew | 0x65, SlewKey, "SlewFreeze"},        {kSlew | 0x22, SlewKey, "SlewYawRight"},
    {kSlew | 0x63, SlewKey, "SlewYawRight"},      {kSlew | 0x23, SlewKey, "SlewYawLeft"},
    {kSlew | 0x61, SlewKey, "SlewYawLeft"},       {kSlew | 0x26, SlewKey, "SlewMoveForwards"},
    {kSlew | 0x68, SlewKey, "SlewMoveForwards"},  {kSlew | 0x28, SlewKey, "SlewMoveBackwards"},
    {kSlew | 0x62, SlewKey, "SlewMoveBackwards"}, {kSlew | 0x27, SlewKey, "SlewMoveRight"},
    {kSlew | 0x66, SlewKey, "SlewMoveRight"},     {kSlew | 0x25, SlewKey, "SlewMoveLeft"},
    {kSlew | 0x64, SlewKey, "SlewMoveLeft"},      {kSlew | 0x24, SlewKey, "SlewBankLeft"},
    {kSlew | 0x67, SlewKey, "SlewBankLeft"},      {kSlew | 0x21, SlewKey, "SlewBankRight"},
    {kSlew | 0x69, SlewKey, "SlewBankRight"},
};

// Registered for developers only, at the highest priority, so Alt+F2 starts SearchPattern2 instead
// of restarting the flight.
constexpr KeyBinding kGridSurveyKeys[] = {
    {kAlt | 0x74, Forward, "ResumeSearch"},
    {kAlt | 0x70, Forward, "SearchPattern1"},
    {kAlt | 0x71, Forward, "SearchPattern2"},
};

// Exact modifiers tell the G keys apart: Shift+G raises the gamma, Shift+Ctrl+G lowers it, and
// Ctrl+G belongs to the controller. NoFunction has a code that no real key produces; it is there
// to be found by name from a key map.
constexpr KeyBinding kGeneralKeys[] = {
    {kShift | 0x46, Freeze, "Freeze"},
    {0x50, TogglePause, "Pause"},
    {0x13, TogglePause, "Pause"},
    {kAlt | 0x4A, SelectJoystick, "Joystick"},
    {kAlt | 0x4B, SelectKeyboard, "Keyboard"},
    {kShift | 0x52, FrameRate, "FrameRate"},
    {kAlt | 0x58, PostCommand<CMD_SLEW>, "SlewMode"},
    {kAlt | 0x0D, PostCommand<CMD_FULL_SCREEN>, "ToggleDirect"},
    {kShift | kAlt | 0x0D, TogglePageFlipping, "TogglePageFlipping"},
    {kShift | 0x47, GammaUp, "GammaUp"},
    {kShift | kCtrl | 0x47, GammaDown, "GammaDown"},
    {kCtrl | 0x50, ScreenShot, "ScreenShot"},
    {0x71, PostCommand<CMD_PILOT_IN_COMMAND>, "PilotInCmd"},
    {0x73, PostCommand<CMD_POSITION_AIRCRAFT>, "PositionMap"},
    {0x74, WeatherBriefing, "WxBrief"},
    {0x75, PostCommand<CMD_FLIGHT_LOG>, "FlightLog"},
    {0x78, PostCommand<CMD_ALTERNATE_GRAPHICS>, "AltGraphics"},
    {kShift | 0x75, PostCommand<kCmdPlanningSituations>, "PlanningSituations"},
    {kAlt | 0x71, PostCommand<CMD_RESTART_FLIGHT>, "Restart"},
    {key::kNoKey, NoFunction, "NoFunction"},
};

// Shift turns the keypad from flying to looking: 0x68 alone is ElevatorDown, with Shift
// LookForward. Each direction is listed under its keypad digit and its navigation key, so it works
// in either Num Lock state.
constexpr KeyBinding kViewKeys[] = {
    {0x76, Forward, "CockpitView"},
    {kCtrl | 0x76, Forward, "PanelView"},
    {kAlt | 0x76, Forward, "SkyCamView"},
    {kShift | 0x76, Forward, "TowerCamView"},
    {0x77, Forward, "ShowGPSDisplay"},
    {0x72, Forward, "ShowHandbook"},
    {kShift | 0x68, Forward, "LookForward"},
    {kShift | 0x26, Forward, "LookForward"},
    {kShift | 0x62, Forward, "LookBack"},
    {kShift | 0x28, Forward, "LookBack"},
    {kShift | 0x64, Forward, "LookLeft"},
    {kShift | 0x25, Forward, "LookLeft"},
    {kShift | 0x66, Forward, "LookRight"},
    {kShift | 0x27, Forward, "LookRight"},
    {kShift | 0x67, Forward, "LookForwardLeft"},
    {kShift | 0x24, Forward, "LookForwardLeft"},
    {kShift | 0x69, Forward, "LookForwardRight"},
    {kShift | 0x21, Forward, "LookForwardRight"},
    {kShift | 0x61, Forward, "LookBackLeft"},
    {kShift | 0x23, Forward, "LookBackLeft"},
    {kShift | 0x63, Forward, "LookBackRight"},
    {kShift | 0x22, Forward, "LookBackRight"},
    {kShift | 0x65, Forward, "LookDown"},
    {kShift | 0x0C, Forward, "LookDown"},
};

// One table to register. Null entries mark a table that is left out this time but still holds its
// place.
struct TablePlan {
  const KeyBinding* entries;
  int32_t count;
  int32_t priority;
};

// Takes the array by reference so that its length is deduced; the count cannot drift from the
// table.
template <size_t N>
constexpr TablePlan Plan(const KeyBinding (&entries)[N], int32_t priority) {
  return {entries, static_cast<int32_t>(N), priority};
}

constexpr size_t kTableCount = 11;
// Owns the registered tables, each in the slot of its plan. A slot stays null when its table is
// left out.
std::array<std::unique_ptr<KeyBindingTable>, kTableCount> gTables;

}  // namespace

// Starts by dropping what is registered, so it can be called again with another developer setting
// without linking a table twice. It must run before the key maps are read: their names are
// resolved against these tables, and a line whose names are not found is lost.
void RegisterKeyBindingTables(bool developer) {
  UnregisterKeyBindingTables();
  // These counts catch an entry added or dropped by accident; a deliberate change to a table must
  // change its number as well.
  static_assert(sizeof kFlightControlKeys / sizeof(KeyBinding) == 64);
  static_assert(sizeof kPanelKeys / sizeof(KeyBinding) == 38);
  static_assert(sizeof kRadioKeys / sizeof(KeyBinding) == 28);
  static_assert(sizeof kSlewKeys / sizeof(KeyBinding) == 25);
  static_assert(sizeof kViewKeys / sizeof(KeyBinding) == 24);
  static_assert(sizeof kRadioAndAtcKeys / sizeof(KeyBinding) == 21);
  static_assert(sizeof kGeneralKeys / sizeof(KeyBinding) == 20);
  static_assert(sizeof kJoystickKeys / sizeof(KeyBinding) == 19);
  // The order of registration decides the order among equal priorities.
  const TablePlan plans[kTableCount] = {
      Plan(kRadioAndAtcKeys, 0),
      developer ? Plan(kDebugKeys, 5) : TablePlan{nullptr, 0, 5},
      Plan(kFlightControlKeys, 0),
      Plan(kGpsKeys, 0),
      Plan(kJoystickKeys, 8),
      Plan(kRadioKeys, 0),
      Plan(kPanelKeys, 0),
      Plan(kSlewKeys, 10),
      developer ? Plan(kGridSurveyKeys, 450) : TablePlan{nullptr, 0, 450},
      Plan(kGeneralKeys, 0),
      Plan(kViewKeys, 0),
  };
  for (size_t i = 0; i < kTableCount; ++i) {
    // The slot was already emptied above, so skipping leaves no old table behind.
    if (!plans[i].entries) continue;
    gTables[i] =
        std::make_unique<KeyBindingTable>(plans[i].entries, plans[i].count, plans[i].priority);
  }
}

void UnregisterKeyBindingTables() {
  // Goes in reverse order of registration. The test comes before the decrement, so the body sees
  // 10 down to 0 and the unsigned index ends the loop properly. Empty slots are no trouble, so a
  // second call does nothing. Key maps already read keep usable pointers, because the entries
  // themselves are constants.
  for (size_t i = kTableCount; i-- > 0;) gTables[i].reset();
}

// Off unless the settings file gives a value other than 0.
bool IsDeveloperKeysEnabled() { return gSettings.GetInt("Debug", "KBEnable", 0) != 0; }
