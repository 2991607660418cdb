/*
 * Turns the main window's messages into calls on the simulator's services. MainWndProc decodes
 * each message and hands it to a handler: menu commands go through the switch in OnCommand, mouse
 * messages to the screen overlay and, while the clock runs, to the panel, handbook and GPS.
 * Several commands that replace the flight, its plan or the pilot ask ConfirmCloseFlightPlan first
 * and give up if it answers 0. Closing has two stages, the saves and releases of CloseDown and
 * then the destruction of the window, whose destroy message ends the message loop.
 */
#include "app/MainWindow.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "app/Application.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SetupServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/kernel/System.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "ui/MessageBox.h"
#include "platform/help/Help.h"
#include "ui/ContextHelp.h"

SimCommand* gPendingSimCommand = nullptr;
// 1 while the window has the keyboard focus; an open menu counts as lost focus, because the menu
// loop takes the keys.
int32_t gMainWindowFocus = 1;
// Raised around the file load of CMD_OPEN_FLIGHT, so that code reached from it can tell this load
// from others.
int32_t gCannedLoad = 0;
// Nonzero makes OnLButtonUp ignore the release; the next press that gets as far as the panel
// clears it.
int32_t gLeftButtonTaken = 0;

using svc::PanelGaugeId;
using svc::SetupDialog;

namespace {

// When set, it is called at the end of EmergencyExit in place of std::_Exit.
ProcessExitFunction gProcessExit = nullptr;

// The out-of-scenery notice: title and the two messages, loaded on first use.
bool gNoticeLoaded = false;
char gNoticeTitle[32];
char gNoticeWrapped[128];
char gNoticeOutside[128];

// Help topics of the help menu's topic commands, in command order.
constexpr uint32_t kHelpTopics[] = {10467, 10470, 10688, 10703, 10690, 10706,
                                    10692, 10707, 10700, 10710, 10712};
// A topic command added without its table entry stops the build here; otherwise OnCommand would
// index past the end.
static_assert(std::size(kHelpTopics) == CMD_HELP_TOPIC_LAST - CMD_HELP_TOPIC_FIRST + 1);

// Types 0 and 5 count as fixed-gear, so GearFollowUp extends their gear whatever the flight model
// holds.
bool IsRetractable(int type) { return type != 0 && type != 5; }

// Construct the dialog, run it over the main window, destroy it.
intptr_t Modal(SetupDialog dialog, plat::Hwnd window) {
  return svc::Setup().RunDialog(dialog, window);
}

// ColdAndDark runs only after a crash, so placing an intact aircraft does not reset its panel.
void CrashReset() {
  if (svc::FlightModel().GetCrashState()) svc::Cockpit().ColdAndDark();
}

void Repaint(plat::Hwnd window) { plat::InvalidateRect(window, nullptr, true); }

// The current pilot's record takes the world's co-pilot mode and is saved.
void StoreCopilotModeInPilot() {
  if (svc::Setup().LoadCurrentPilot()) {
    svc::Setup().SetPilotCopilotMode(gWorld.GetCopilotMode());
    svc::Setup().SavePilot();
  }
}

void CopyGaugePosition(PanelGaugeId to, PanelGaugeId from) {
  svc::Cockpit().SetPosition(to, svc::Cockpit().GetPosition(from));
}

// Nothing is loaded when the chosen type is the current one or the user keeps the flight plan. The
// question about the plan stands last in the condition, so it is asked only when a change is
// really due.
void SelectAircraft(plat::Hwnd window) {
  // The flight's name is read before the dialog and put back on every way out, so a change of
  // aircraft does not rename the flight.
  std::string flightName = svc::FlightFile().GetCurrentFlightName();
  intptr_t type = Modal(SetupDialog::AircraftSelectionDialog, window);
  // A dialog that chose nothing answers with no type at all.
  if (type >= 0 && type <= 5 && type != svc::Aircraft().GetType() &&
      ConfirmCloseFlightPlan(window, 0)) {
    svc::Setup().HandbookClose();
    MouseCursor::ShowWait();
    gWorld.SetShowMagCompass(1);
    svc::Cockpit().SetIndicator(PanelGaugeId::DmeHead, 1);
    svc::Cockpit().SetButton2(PanelGaugeId::DmeHead, 0);
    svc::Cockpit().SetButton3(PanelGaugeId::DmeHead, 0);
    svc::Aircraft().LoadType(window, static_cast<int>(type));
    // In the air with the gear up, a newly loaded retractable type has its gear retracted too, to
    // agree with the flight model.
    if (!svc::FlightModel().IsOnGround() && IsRetractable(static_cast<int>(type)) &&
        svc::FlightModel().GetGearDown() == 0) {
      svc::Aircraft().RetractGear();
    }
    svc::Scenery().SetMode(0, 0);
    svc::Scenery().SetLookDirection(0, 0);
    MouseCursor::ShowArrow();
  }
  svc::FlightFile().SetCurrentFlightName(flightName);
}

// Kind 0 or less means that no place was chosen. Kind 1 sets position and heading and restarts the
// flight there; any higher kind also sets the altitude and updates the terrain area without a
// restart.
void PositionAircraft(plat::Hwnd window) {
  Modal(SetupDialog::PositionAircraftDialog, window);
  svc::MapPlacement place = svc::Navigation().GetMapPlacement();
  plat::DebugPrintf("Position aircraft: placement %d at %d, %d, altitude %d, heading %u\n",
                    place.kind, place.x, place.z, place.altitude, place.heading);
  if (place.kind <= 0) return;
  if (!ConfirmCloseFlightPlan(window, 0)) return;
  svc::Setup().HandbookClose();
  MouseCursor::ShowWait();
  gWorld.SetLoading(1);
  CrashReset();
  // Neither RestartFlight nor UpdateTerrainArea is given the place, so the flight model must hold
  // it before they run.
  svc::FlightModel().SetPosition(place.x, place.z);
  if (place.kind == 1) {
    svc::FlightModel().SetHeading(place.heading);
    RestartFlight(window, 1, 0);
  } else {
    svc::FlightModel().SetAltitude(place.altitude);
    svc::FlightModel().SetHeading(place.heading);
    gWorld.UpdateTerrainArea(1);
  }
  svc::Navigation().RetuneNav1AndNav2();
  gWorld.SetLoading(0);
}

void GoToAirport(plat::Hwnd window) {
  if (!svc::Navigation().RunAirportsWizard(window)) return;
  MouseCursor::ShowWait();
  // The name is kept over the restart, so going to an airport leaves the flight's name as it was.
  std::string flightName = svc::FlightFile().GetCurrentFlightName();
  if (ConfirmCloseFlightPlan(window, 0)) {
    gWorld.SetLoading(1);
    svc::Setup().HandbookClose();
    CrashReset();
    RestartFlight(window, 0, 1);
    gWorld.SetLoading(0);
  } else {
    // The check was cancelled: nothing loads, so no frame would bring the arrow back.
    MouseCursor::ShowArrow();
  }
  svc::FlightFile().SetCurrentFlightName(flightName);
}

// Linking copies the first engine's controls to the second once, at the moment the link is made;
// unlinking moves nothing.
void LinkEngines(plat::Hwnd window) {
  gWorld.SetEnginesLinked(!gWorld.AreEnginesLinked());
  if (gWorld.AreEnginesLinked()) {
    svc::CockpitService& panel = svc::Cockpit();
    CopyGaugePosition(PanelGaugeId::FuelSelector2, PanelGaugeId::FuelSelector1);
    CopyGaugePosition(PanelGaugeId::Ignition2, PanelGaugeId::Ignition1);
    panel.SetSwitch(PanelGaugeId::FuelBoostRight, panel.IsOn(PanelGaugeId::FuelBoostLeft));
    CopyGaugePosition(PanelGaugeId::ThrottleLever2, PanelGaugeId::ThrottleLever1);
    // The call is passed no value, so the second lever has to stand in its new position first.
    panel.ApplyThrottle2();
    svc::FlightModel().CopyThrottleToSecondEngine();
    // Type 4 gets only fuel selector, ignition, boost pump and throttle copied; mixture and
    // propeller are left out.
    if (svc::Aircraft().GetType() != 4) {
      CopyGaugePosition(PanelGaugeId::MixtureLever2, PanelGaugeId::MixtureLever1);
      panel.ApplyMixture2();
      CopyGaugePosition(PanelGaugeId::PropLever2, PanelGaugeId::PropLever1);
      panel.ApplyProp2();
    }
  }
  Repaint(window);
}

// A command whose lParam is nonzero arrives here with a control and shows the wrapped text, a zero
// one the outside text. The clock stands still while the box is open, and nothing may return
// between PauseClock and ResumeClock.
void OutOfScenery(plat::Hwnd window, plat::Hwnd control) {
  if (svc::Scenery().GetSurveyState() != 0) return;
  gWorld.PauseClock();
  LoadSceneryNoticeStrings();
  ShowErrorBox(window, control ? gNoticeWrapped : gNoticeOutside, gNoticeTitle,
               plat::kMbIconExclamation);
  gWorld.ResumeClock();
}

// ---- Mouse ----

bool PanelViews() { return svc::Scenery().HaveCameraViews() && svc::Scenery().GetViewMode() <= 3; }

void OnMouseMove(int x, int y) {
  // The overlay gets the move before the pause test, so it still follows the mouse while the clock
  // stands; the panel, handbook and GPS do not.
  ScreenOverlay::OnMouseMove(x, y);
  if (gWorld.IsClockPaused()) return;
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.x = x;
  mouse.y = y;
  if (PanelViews() && !svc::Setup().HandbookOnMouseMove(x, y))
    svc::Navigation().GpsOnMouseMove(x, y);
}

void OnLButtonDown(int x, int y) {
  ScreenOverlay::OnLButtonDown(x, y);
  if (gWorld.IsClockPaused()) return;
  if (gContextHelp.IsShownInOverlay()) return;
  gLeftButtonTaken = 0;
  // PanelMouseOnClick is given no arguments, so mode and position must be stored before it is
  // called. Mode 1 is a left press and 2 its release; 5 and 6 are the same for the right button.
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.mode = 1;
  mouse.x = x;
  mouse.y = y;
  mouse.pressY = y;
  mouse.panelTop = svc::Aircraft().GetPanelTop();
  // A press on the GPS window is the GPS's, not the panel's below it.
  if (!svc::Navigation().GpsHitTest(x, y)) svc::Cockpit().PanelMouseOnClick();
  ShowMouseCursor();
  // The handbook has first claim on the press; the GPS hears of it only when the handbook did not
  // take it.
  if (svc::Scenery().IsInteriorForwardView() && svc::Scenery().GetViewMode() <= 3 &&
      !svc::Setup().HandbookOnLButtonDown(x, y)) {
    svc::Navigation().GpsOnMouseDown(x, y);
  }
}

void OnLButtonUp(plat::Hwnd window, int x, int y) {
  // Two kinds of release never reach the panel: one marked by gLeftButtonTaken, and one made while
  // the context help is shown in the overlay, which takes the click itself.
  if (gLeftButtonTaken) return;
  if (gContextHelp.IsShownInOverlay()) {
    gContextHelp.HandleClick(x, y, true);
    return;
  }
  ScreenOverlay::OnLButtonUp(x, y);
  if (gWorld.IsClockPaused()) return;
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.mode = 2;
  mouse.x = x;
  mouse.y = y;
  svc::Cockpit().PanelMouseOnClick();
  // The release was handled in mode 2 just above; clearing mode, drag and hold count now keeps
  // them from carrying over into the next press.
  mouse.mode = 0;
  mouse.dragState = 0;
  mouse.holdCounter = 0;
  // A view change asked for by the panel waits until here, when the panel has finished with the
  // click.
  if (mouse.viewChangeRequest) {
    svc::Scenery().Apply();
    mouse.viewChangeRequest = 0;
  }
  ShowMouseCursor();
  // Released only if this window holds the capture, so that another window's is not taken away.
  if (plat::GetCapture() == window) plat::ReleaseCapture();
  if (svc::Scenery().IsInteriorForwardView() && svc::Scenery().GetViewMode() <= 3 &&
      !svc::Setup().HandbookOnLButtonUp(x, y)) {
    svc::Navigation().GpsOnMouseUp(x, y);
  }
}

void OnRButtonDown(int x, int y) {
  ScreenOverlay::OnRButtonDown(x, y);
  if (gWorld.IsClockPaused()) return;
  // A press that the handbook takes leaves the panel's mouse state untouched.
  if (!svc::Setup().HandbookOnRButtonDown(x, y)) {
    svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
    mouse.mode = 5;
    mouse.x = x;
    mouse.y = y;
  }
  ShowMouseCursor();
}

void OnRButtonUp(int x, int y) {
  ScreenOverlay::OnRButtonUp(x, y);
  if (gWorld.IsClockPaused()) return;
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.mode = 6;
  mouse.x = x;
  mouse.y = y;
  svc::Cockpit().PanelMouseOnClick();
  ShowMouseCursor();
}

plat::LResult OnSetCursor(plat::Hwnd window, plat::WParam wParam, plat::LParam lParam) {
  // The low word is a signed hit-test code: 0xFFFF must become -1 for the test below, where an
  // unsigned reading would give 65535 and miss it.
  int hit = static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam)));
  uint32_t message = plat::HiWord(static_cast<uintptr_t>(lParam));
  // Handbook, GPS and panel are asked in turn, and the first that answers nonzero ends the search.
  if (!gWorld.IsClockPaused() && gWorld.IsInitialised() && PanelViews()) {
    if (svc::Setup().HandbookOnSetCursor(window, hit, message) ||
        svc::Navigation().GpsSetCursorForPosition(window, hit, message) ||
        svc::Cockpit().PanelMouseSetCursor(window, hit, message)) {
      return 1;
    }
  }
  // These hit-test codes cover the client area, caption, menu, scroll bars and buttons, which get
  // the arrow. The sizing borders, 10 to 17, go to the default procedure, which shows the resize
  // cursors.
  if ((hit >= 1 && hit <= 3) || (hit >= 5 && hit <= 9) || hit == 18 || hit == 20 || hit == -1) {
    MouseCursor::ShowArrow();
    return 1;
  }
  return plat::DefWindowProc(window, plat::kWmSetCursor, wParam, lParam);
}

}  // namespace

void SetProcessExitFunction(ProcessExitFunction function) { gProcessExit = function; }

void LoadSceneryNoticeStrings() {
  if (gNoticeLoaded) return;
  // The flag is set before the loads, so they are tried only once; a text longer than its buffer
  // is cut.
  gNoticeLoaded = true;
  plat::LoadString(gApplication.resourceLibrary, 58, gNoticeTitle, sizeof gNoticeTitle);
  plat::LoadString(gApplication.resourceLibrary, 59, gNoticeWrapped, sizeof gNoticeWrapped);
  plat::LoadString(gApplication.resourceLibrary, 60, gNoticeOutside, sizeof gNoticeOutside);
}

void GearFollowUp() {
  if (svc::FlightModel().GetGearDown() == 0 && IsRetractable(svc::Aircraft().GetType())) {
    svc::Aircraft().RetractGear();
  } else {
    svc::Aircraft().ExtendGear();
  }
}

void DropFlightPlan() {
  if (svc::Atc().IsAtcOn()) svc::Atc().Reset();
  svc::Navigation().SetFlightPlanActive(0);
}

// Answers 1 when the caller may go on and no plan is active any more, 0 when it must stop and the
// plan stays. An unsaved plan is asked about even with force set; force only skips the closing
// question for a saved one. Answering No drops the plan, while Yes followed by a save that did not
// go through counts as a cancel.
int ConfirmCloseFlightPlan(plat::Hwnd parent, int force) {
  if (!gWorld.HasActiveFlightPlan()) return 1;
  if (!svc::Navigation().IsFlightPlanSaved()) {
    int answer = AskSaveFlightPlan(parent);
    if (answer == plat::kIdCancel) return 0;
    if (answer == plat::kIdYes && !svc::Navigation().SaveFlightPlanAs(parent)) return 0;
  } else if (force == 0) {
    if (AskCloseFlightPlan(parent) == 0) return 0;
  }
  DropFlightPlan();
  return 1;
}

namespace MainWindow {

void OnTimer(plat::Hwnd, uintptr_t timerId) {
  if (timerId == 1 && gWorld.IsClockPaused()) gSoundSystem.UpdateMute();
}

void OnClose(plat::Hwnd window) {
  if (Modal(SetupDialog::ExitDialog, window) == 0) return;
  // The session may have ended while the question was open, and taken the window with it.
  if (!plat::IsWindow(window)) return;
  CloseDown(window);
  // The destruction is posted, not done here, so the close or menu handler that is running returns
  // before the window goes.
  plat::PostMessage(window, kMsgDestroyMainWindow, 0, 0);
}

void OnEndSession(plat::Hwnd window) {
  // The session ends whatever the program would answer: the exit-time saves run, nobody is
  // asked, and the window goes at once.
  CloseDown(window);
  plat::DestroyWindow(window);
}

// The order matters: placement and aircraft settings are saved while the window and the world
// still exist, and the display is switched off only after the world is shut down and the panel
// images are released.
void CloseDown(plat::Hwnd window) {
  SavePlacement();
  MouseCursor::ShowWait();
  svc::Aircraft().SaveOnExit();
  plat::KillTimer(window, 1);
  gWorld.Shutdown();
  svc::Navigation().FreeNavAidData();
  svc::Cockpit().ReleaseImages();
  svc::SwitchDisplay(kDisplayNone, 1);
  svc::SpanList::Free();
}

// Saves as CloseDown does, but skips the world's shutdown and the release of navigation data and
// panel images, whose memory ends with the process. With an exit function installed it can return,
// so callers must not count on being cut off here.
void EmergencyExit() {
  plat::Hwnd window = gApplication.mainWindow;
  SavePlacement();
  MouseCursor::ShowWait();
  // What a normal exit would write to the settings is written before the process ends.
  svc::Aircraft().SaveOnExit();
  plat::KillTimer(window, 1);
  svc::SwitchDisplay(kDisplayNone, 1);
  svc::SpanList::Free();
  if (window) plat::DestroyWindow(window);
  gSoundSystem.Shutdown();
  plat::DebugPrintf("MainWindow::EmergencyExit: ending with code %d\n", kEmergencyExitCode);
  plat::ShutdownPlatform();
  if (gProcessExit) {
    gProcessExit(kEmergencyExitCode);
    return;
  }
  // _Exit runs no static destructors and no atexit handlers, so whatever must be saved or shut
  // down has to come before it.
  std::_Exit(kEmergencyExitCode);
}

void OnCommand(plat::Hwnd window, int id, plat::Hwnd control, int notifyCode) {
  (void)notifyCode;
  switch (id) {
    case CMD_START:
      gApplication.StartFirstFlight();
      break;
    case CMD_PILOT_IN_COMMAND:
      gWorld.SetCopilotMode(0);
      StoreCopilotModeInPilot();
      break;
    case CMD_GROUND_LESSONS: {
      int mode = gWorld.GetCopilotMode();
      // The lessons run in co-pilot mode 1; the former mode comes back afterwards, and the pilot's
      // record is not touched.
      gWorld.SetCopilotMode(1);
      svc::Setup().RunGroundLessons(-1);
      gWorld.SetCopilotMode(mode);
      break;
    }
    case CMD_OPEN_FLIGHT:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      svc::Setup().HandbookClose();
      CrashReset();
      gCannedLoad = 1;
      svc::FlightFile().Open(window, 1);
      gCannedLoad = 0;
      svc::FlightModel().SetSkipCounter(10);
      // The opened flight can bring another gear state with it, which the aircraft has to follow.
      GearFollowUp();
      break;
    case CMD_SYSTEM_RELIABILITY:
      Modal(SetupDialog::SystemReliabilityDialog, window);
      break;
    case CMD_MAGNETIC_COMPASS:
      gWorld.SetShowMagCompass(!gWorld.GetShowMagCompass());
      break;
    case CMD_FUEL_AND_LOADING:
      Modal(SetupDialog::FuelAndCabinLoadingDialog, window);
      break;
    case CMD_CONTROL_SENSITIVITY:
      Modal(SetupDialog::ControlSensitivityDialog, window);
      break;
    case CMD_PARTIAL_PANEL:
      Modal(SetupDialog::PartialPanelDialog, window);
      break;
    case CMD_SELECT_AIRCRAFT:
      SelectAircraft(window);
      break;
    case CMD_POSITION_AIRCRAFT:
      PositionAircraft(window);
      break;
    case CMD_OPEN_FLIGHT_PLAN:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      svc::Setup().HandbookClose();
      CrashReset();
      if (svc::Navigation().OpenFlightPlanFile(nullptr)) {
        MouseCursor::ShowWait();
        gWorld.SetLoading(1);
        RestartFlight(window, 1, 1);
        gWorld.SetLoading(0);
      }
      break;
    case CMD_LOGBOOKS:
      Modal(SetupDialog::LogbooksDialog, window);
      break;
    case CMD_EXIT:
      OnClose(window);
      break;
    case CMD_DAWN:
    case CMD_DAY:
    case CMD_DUSK:
    case CMD_NIGHT:
      MouseCursor::ShowWait();
      // The four commands must keep consecutive numbers, because the difference is the phase: dawn
      // 0, day 1, dusk 2, night 3.
      gWorld.SetTimeOfDayPhase(id - CMD_DAWN);
      MouseCursor::ShowArrow();
      break;
    case CMD_AIR_TRAFFIC:
      Modal(SetupDialog::AirTrafficDialog, window);
      break;
    case CMD_NEW_FLIGHT_PLAN:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      svc::Setup().HandbookClose();
      CrashReset();
      svc::Navigation().RunDialog(svc::NavigationDialog::NewFlightPlan, window);
      break;
    case CMD_DATE_AND_TIME:
      Modal(SetupDialog::DateAndTimeDialog, window);
      break;
    case CMD_HELP_CONTENTS:
      gContextHelp.RunWinHelp(plat::kHelpContext, 10466);
      break;
    case CMD_AIRPORTS:
      GoToAirport(window);
      break;
    case CMD_NAVIGATION_AIDS:
      if (svc::Navigation().RunNavAidDialog(window)) GearFollowUp();
      break;
    case CMD_WINDS_ALOFT:
      svc::Scenery().RunDialog(svc::WeatherDialog::WindsAloft, window);
      break;
    case CMD_CLOUDS_VISIBILITY:
      if (svc::Scenery().RunDialog(svc::WeatherDialog::CloudsAndVisibility, window) == 1)
        gWorld.UpdateWeatherSky();
      break;
    case CMD_SURFACE_CONDITIONS:
      svc::Scenery().RunDialog(svc::WeatherDialog::SurfaceConditions, window);
      break;
    case CMD_ATC_COMMUNICATION:
      Modal(SetupDialog::ATCCommunicationDialog, window);
      break;
    case CMD_SOUND:
      Modal(SetupDialog::SoundDialog, window);
      gSoundSystem.ReapplyVoiceVolumes();
      break;
    case CMD_SLEW:
      SlewControl::SetActive(!SlewControl::IsActive());
      break;
    case CMD_PAUSE:
      gWorld.SetPaused(!gWorld.IsPaused());
      break;
    case CMD_HELP_INDEX:
      gContextHelp.RunWinHelp(plat::kHelpKey, reinterpret_cast<uintptr_t>(""));
      break;
    case CMD_GRAPHICS:
      if (!gWorld.GetAutoComplex()) {
        // The dialog works on a copy, so the world's settings change only when it answers nonzero.
        SceneryGraphicsSettings copy = gWorld.GetSceneryGraphicsSettings();
        if (svc::Setup().RunGraphicsDialog(window, &copy)) gWorld.SetSceneryGraphicsSettings(copy);
      }
      break;
    case CMD_RATE_1:
    case CMD_RATE_2:
    case CMD_RATE_4:
    case CMD_RATE_8:
    case CMD_RATE_16:
      // The argument is a power of two, not the rate: with consecutive ids, CMD_RATE_8 gives 3,
      // and 2 to the power of 3 is 8.
      gWorld.SetSimulationRate(id - CMD_RATE_1);
      break;
    case CMD_HELP_FLYING:
      gContextHelp.RunWinHelp(plat::kHelpContext, 10468);
      break;
    case CMD_ABOUT:
      Modal(SetupDialog::AboutDialog, window);
      break;
    case CMD_HANDBOOK:
      svc::Scenery().ToggleHandbookView();
      break;
    case CMD_CRASH_DETECTION:
      gWorld.SetCrashDetection(!gWorld.IsCrashDetectionOn());
      Repaint(window);
      break;
    case CMD_SELECT_PILOT:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      Modal(SetupDialog::SelectPilotDialog, window);
      break;
    case CMD_COPILOT:
      Modal(SetupDialog::CopilotAssitanceDialog, window);
      // The dialog's answer is not tested: the mode then in force is stored either way.
      StoreCopilotModeInPilot();
      break;
    case CMD_FULL_SCREEN:
      if (GetScreenMode() == kModeWindowed) {
        EnterBestFullScreen();
      } else {
        SwitchToWindowed();
      }
      break;
    case CMD_PILOT_STATUS:
      Modal(SetupDialog::PilotStatusDialog, window);
      break;
    case CMD_RESTART_FLIGHT:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      gWorld.SetLoading(1);
      svc::Setup().HandbookClose();
      RestartCurrentFlight();
      gWorld.SetLoading(0);
      break;
    case CMD_WEATHER_BRIEFING:
      svc::Scenery().RunDialog(svc::WeatherDialog::WxBriefing, window);
      break;
    case CMD_OUT_OF_SCENERY:
      OutOfScenery(window, control);
      break;
    case CMD_BRIGHTNESS:
      Modal(SetupDialog::BrightnessDialog, window);
      break;
    case CMD_FLIGHT_LOG:
      svc::Navigation().RunDialog(svc::NavigationDialog::FlightLog, window);
      break;
    case CMD_AUTO_COORDINATION:
      gWorld.SetAutoCoordination(!gWorld.GetAutoCoordination());
      Repaint(window);
      break;
    case CMD_LINKED_ENGINES:
      LinkEngines(window);
      break;
    case CMD_AUTO_DETAIL:
      gWorld.SetAutoComplex(!gWorld.GetAutoComplex());
      break;
    case CMD_ALTERNATE_GRAPHICS:
      if (!gWorld.GetAutoComplex()) gWorld.UseAlternateSceneryGraphics();
      break;
    case CMD_DIGITAL_READOUT:
      gWorld.SetDigitalReadout(!gWorld.GetDigitalReadout());
      Repaint(window);
      break;
    case CMD_SAVE_FLIGHT_PLAN:
      svc::Navigation().SaveFlightPlanAs(window);
      break;
    case CMD_TOGGLE_PANEL:
      svc::Scenery().ToggleCockpitView();
      break;
    case CMD_FREEZE:
      gWorld.SetFrozen(!gWorld.IsFrozen());
      break;
    case CMD_SPEECH_LANGUAGE:
      svc::Atc().SetSpeechLanguage(!svc::Atc().GetSpeechLanguage());
      break;
    case CMD_VIEW_FULL_PANEL:
    case CMD_VIEW_LOWER_PANEL:
    case CMD_VIEW_MINI_PANEL:
    case CMD_VIEW_NO_PANEL:
      // The mode runs from 0 for the full panel to 3 for none, the range that PanelViews tests
      // for.
      svc::Scenery().SetMode(id - CMD_VIEW_FULL_PANEL, 0);
      break;
    case CMD_GPS:
      svc::Navigation().ToggleGpsView();
      break;
    // Accepted without effect; in the default case it would bring up the not-implemented notice.
    case CMD_NONE:
      break;
    case CMD_OUTSIDE_VIEW_1:
    case CMD_OUTSIDE_VIEW_2:
    case CMD_OUTSIDE_VIEW_3:
    case CMD_OUTSIDE_VIEW_4:
      svc::Scenery().SelectSlot(id - CMD_OUTSIDE_VIEW_1);
      break;
    case CMD_TOWER_VIEW:
      svc::Scenery().SelectTowerView();
      break;
    case CMD_PAN_CAMERA:
      svc::Scenery().SetPanning(!svc::Scenery().GetPanning());
      break;
    default:
      // The offset picks the topic: the third of these commands has offset 2 and opens 10688.
      if (id >= CMD_HELP_TOPIC_FIRST && id <= CMD_HELP_TOPIC_LAST) {
        gContextHelp.RunWinHelp(plat::kHelpContext, kHelpTopics[id - CMD_HELP_TOPIC_FIRST]);
        break;
      }
      ShowErrorBox(window, svc::PackText(IDS_NOT_IMPLEMENTED).c_str(), nullptr,
                   plat::kMbIconInformation);
      break;
  }
}

}  // namespace MainWindow

plat::LResult MainWndProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam) {
  // Used by the mouse messages only; for others lParam holds something else. The values are
  // signed, so a pointer left of or above the client area, as can happen under capture, gives
  // negative ones.
  const int x = plat::GetXLParam(lParam);
  const int y = plat::GetYLParam(lParam);
  switch (message) {
    case plat::kWmCreate:
      // With -1 Windows abandons the creation, and the call that creates the window returns null.
      return MainWindow::OnCreate(window) ? 0 : -1;
    case plat::kWmDestroy:
      plat::PostQuitMessage(0);
      return 0;
    case plat::kWmActivate:
      MainWindow::OnActivate(window, plat::LoWord(wParam),
                             plat::HandleFromValue<plat::Hwnd>(static_cast<uintptr_t>(lParam)),
                             plat::HiWord(wParam));
      return 0;
    case plat::kWmSetFocus:
    case plat::kWmExitMenuLoop:
      gMainWindowFocus = 1;
      return 0;
    case plat::kWmKillFocus:
    case plat::kWmEnterMenuLoop:
      gMainWindowFocus = 0;
      return 0;
    case plat::kWmPaint:
      MainWindow::OnPaint(window);
      return 0;
    case plat::kWmClose:
      MainWindow::OnClose(window);
      return 0;
    case plat::kWmQueryEndSession:
      return 1;  // the exit-time saves need no question
    case plat::kWmEndSession:
      // wParam is zero when the session goes on after all; then nothing may be closed down.
      if (wParam) MainWindow::OnEndSession(window);
      return 0;
    case plat::kWmSettingChange:
      MainWindow::Layout(window);
      return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::kWmSetCursor:
      return OnSetCursor(window, wParam, lParam);
    case plat::kWmActivateApp:
      MainWindow::OnActivateApp(window, static_cast<int>(wParam), static_cast<uint32_t>(lParam));
      return 0;
    case plat::kWmWindowPosChanging:
      return MainWindow::OnWindowPosChanging(window, lParam);
    case plat::kWmGetMinMaxInfo:
      MainWindow::OnGetMinMaxInfo(window, lParam);
      return 0;
    case plat::kWmDisplayChange:
      MainWindow::OnDisplayChange(window);
      return 0;
    case plat::kWmKeyDown:
    case plat::kWmKeyUp:
      // The low word of lParam is the repeat count, the high word the key flags. One handler
      // serves press and release, told apart by the third argument.
      return OnKeyMessage(window, static_cast<uint32_t>(wParam), message == plat::kWmKeyDown,
                          static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam))),
                          plat::HiWord(static_cast<uintptr_t>(lParam)));
    case plat::kWmSysKeyDown:
    case plat::kWmSysKeyUp:
      return OnSysKeyMessage(window, static_cast<uint32_t>(wParam), message == plat::kWmSysKeyDown,
                             static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam))),
                             plat::HiWord(static_cast<uintptr_t>(lParam)));
    case plat::kWmSysChar:
      return 0;  // Alt with a letter does not beep
    case plat::kWmCommand:
      MainWindow::OnCommand(window, plat::LoWord(wParam),
                            plat::HandleFromValue<plat::Hwnd>(static_cast<uintptr_t>(lParam)),
                            plat::HiWord(wParam));
      return 0;
    case plat::kWmMenuSelect:
      ShowMouseCursor();
      return 0;
    case plat::kWmSysCommand:
      return MainWindow::OnSysCommand(window, wParam, lParam);
    case plat::kWmTimer:
      MainWindow::OnTimer(window, wParam);
      return 0;
    case plat::kWmInitMenu:
      MainWindow::UpdateCursor(-1);
      // The message comes before a menu opens, so item states are brought up to date here and
      // OnCommand need not touch the menu.
      svc::Setup().UpdateMenuStates(plat::HandleFromValue<plat::Hmenu>(wParam));
      return 0;
    case plat::kWmQueryNewPalette:
      return static_cast<uint16_t>(MainWindow::OnQueryNewPalette(window));
    case plat::kWmPaletteChanged:
      MainWindow::OnPaletteChanged(window, plat::HandleFromValue<plat::Hwnd>(wParam));
      return 0;
    case kMsgDestroyMainWindow:
      // Posted by OnClose once CloseDown has run; the destroy message that follows posts the quit.
      plat::DestroyWindow(window);
      return 0;
    case kMsgVideoNotifyMode:
      gVideoPlayer.OnModeNotify(window, gApplication.resourceLibrary, lParam);
      return 0;
    case kMsgStartTrainingSequence:
      gVideoPlayer.StartSequence(window, gApplication.resourceLibrary);
      return 0;
    case plat::kWmMouseMove:
      OnMouseMove(x, y);
      return 0;
    // Windows sends the double-click message in place of the second press, so without this case a
    // quick second click on the panel would be lost.
    case plat::kWmLButtonDown:
    case plat::kWmLButtonDblClk:
      OnLButtonDown(x, y);
      return 0;
    case plat::kWmLButtonUp:
      OnLButtonUp(window, x, y);
      return 0;
    case plat::kWmRButtonDown:
    case plat::kWmRButtonDblClk:
      OnRButtonDown(x, y);
      return 0;
    case plat::kWmRButtonUp:
      OnRButtonUp(x, y);
      return 0;
    default:
      return plat::DefWindowProc(window, message, wParam, lParam);
  }
}
