#include "app/MainWindow.h"

#include <cstdlib>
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

SimCommand* gPendingSimCommand = nullptr;
int32_t gMainWindowFocus = 1;
int32_t gCannedLoad = 0;
int32_t gLeftButtonTaken = 0;

using svc::PanelGaugeId;
using svc::SetupDialog;

namespace {

ProcessExitFunction gProcessExit = nullptr;

// The out-of-scenery notice: title and the two messages, loaded on first use.
bool gNoticeLoaded = false;
char gNoticeTitle[32];
char gNoticeWrapped[128];
char gNoticeOutside[128];

// Help topics of commands 698 to 708.
constexpr uint32_t kHelpTopics[11] = {10467, 10470, 10688, 10703, 10690, 10706,
                                      10692, 10707, 10700, 10710, 10712};

bool IsRetractable(int type) { return type != 0 && type != 5; }

// Construct the dialog, run it over the main window, destroy it.
intptr_t Modal(SetupDialog dialog, plat::Hwnd window) {
  return svc::Setup().RunDialog(dialog, window);
}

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

void SelectAircraft(plat::Hwnd window) {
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

void PositionAircraft(plat::Hwnd window) {
  Modal(SetupDialog::PositionAircraftDialog, window);
  svc::MapPlacement place = svc::Navigation().GetMapPlacement();
  if (place.kind <= 0) return;
  if (!ConfirmCloseFlightPlan(window, 0)) return;
  svc::Setup().HandbookClose();
  MouseCursor::ShowWait();
  gWorld.SetLoading(1);
  CrashReset();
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

void LinkEngines(plat::Hwnd window) {
  gWorld.SetEnginesLinked(!gWorld.AreEnginesLinked());
  if (gWorld.AreEnginesLinked()) {
    svc::CockpitService& panel = svc::Cockpit();
    CopyGaugePosition(PanelGaugeId::FuelSelector2, PanelGaugeId::FuelSelector1);
    CopyGaugePosition(PanelGaugeId::Ignition2, PanelGaugeId::Ignition1);
    panel.SetSwitch(PanelGaugeId::FuelBoostRight, panel.IsOn(PanelGaugeId::FuelBoostLeft));
    CopyGaugePosition(PanelGaugeId::ThrottleLever2, PanelGaugeId::ThrottleLever1);
    panel.ApplyThrottle2();
    svc::FlightModel().CopyThrottleToSecondEngine();
    if (svc::Aircraft().GetType() != 4) {
      CopyGaugePosition(PanelGaugeId::MixtureLever2, PanelGaugeId::MixtureLever1);
      panel.ApplyMixture2();
      CopyGaugePosition(PanelGaugeId::PropLever2, PanelGaugeId::PropLever1);
      panel.ApplyProp2();
    }
  }
  Repaint(window);
}

void OutOfScenery(plat::Hwnd window, plat::Hwnd control) {
  if (svc::Scenery().GetSurveyState() != 0) return;
  gWorld.PauseClock();
  LoadSceneryNoticeStrings();
  svc::ShowErrorBox(window, control ? gNoticeWrapped : gNoticeOutside, gNoticeTitle, 0x30);
  gWorld.ResumeClock();
}

// ---- Mouse ----

bool PanelViews() { return svc::Scenery().HaveCameraViews() && svc::Scenery().GetViewMode() <= 3; }

void OnMouseMove(int x, int y) {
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
  if (svc::ContextHelp::IsShownInOverlay()) return;
  gLeftButtonTaken = 0;
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.mode = 1;
  mouse.x = x;
  mouse.y = y;
  mouse.pressY = y;
  mouse.panelTop = svc::Aircraft().GetPanelTop();
  svc::Cockpit().PanelMouseOnClick();
  ShowMouseCursor();
  if (svc::Scenery().IsInteriorForwardView() && svc::Scenery().GetViewMode() <= 3 &&
      !svc::Setup().HandbookOnLButtonDown(x, y)) {
    svc::Navigation().GpsOnMouseDown(x, y);
  }
}

void OnLButtonUp(plat::Hwnd window, int x, int y) {
  if (gLeftButtonTaken) return;
  if (svc::ContextHelp::IsShownInOverlay()) {
    svc::ContextHelp::HandleClick(x, y, 1);
    return;
  }
  ScreenOverlay::OnLButtonUp(x, y);
  if (gWorld.IsClockPaused()) return;
  svc::PanelMouseState& mouse = svc::Cockpit().PanelMouse();
  mouse.mode = 2;
  mouse.x = x;
  mouse.y = y;
  svc::Cockpit().PanelMouseOnClick();
  mouse.mode = 0;
  mouse.dragState = 0;
  if (mouse.viewChangeRequest) {
    svc::Scenery().Apply();
    mouse.viewChangeRequest = 0;
  }
  ShowMouseCursor();
  if (plat::GetCapture() == window) plat::ReleaseCapture();
  if (svc::Scenery().IsInteriorForwardView() && svc::Scenery().GetViewMode() <= 3 &&
      !svc::Setup().HandbookOnLButtonUp(x, y)) {
    svc::Navigation().GpsOnMouseUp(x, y);
  }
}

void OnRButtonDown(int x, int y) {
  ScreenOverlay::OnRButtonDown(x, y);
  if (gWorld.IsClockPaused()) return;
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
  int hit = static_cast<int16_t>(plat::LoWord(static_cast<uintptr_t>(lParam)));
  uint32_t message = plat::HiWord(static_cast<uintptr_t>(lParam));
  if (!gWorld.IsClockPaused() && gWorld.IsInitialised() && PanelViews()) {
    if (svc::Setup().HandbookOnSetCursor(window, hit, message) ||
        svc::Navigation().GpsSetCursorForPosition(window, hit, message) ||
        svc::Cockpit().PanelMouseSetCursor(window, hit, message)) {
      return 1;
    }
  }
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

int ConfirmCloseFlightPlan(plat::Hwnd parent, int force) {
  if (!gWorld.HasActiveFlightPlan()) return 1;
  if (!svc::Navigation().IsFlightPlanSaved()) {
    int answer = svc::AskSaveFlightPlan(parent);
    if (answer == 2) return 0;
    if (answer == 6 && !svc::Navigation().SaveFlightPlanAs(parent)) return 0;
  } else if (force == 0) {
    if (svc::AskCloseFlightPlan(parent) == 0) return 0;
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
  plat::PostMessage(window, kMsgDestroyMainWindow, 0, 0);
}

void OnEndSession(plat::Hwnd window) {
  // The session ends whatever the program would answer: the exit-time saves run, nobody is
  // asked, and the window goes at once.
  CloseDown(window);
  plat::DestroyWindow(window);
}

void CloseDown(plat::Hwnd window) {
  SavePlacement(window);
  MouseCursor::ShowWait();
  svc::Aircraft().SaveOnExit();
  plat::KillTimer(window, 1);
  gWorld.Shutdown();
  svc::Navigation().FreeNavAidData();
  svc::Cockpit().ReleaseImages();
  svc::SwitchDisplay(svc::kDisplayOff, 1);
  svc::SpanList::Free();
}

void EmergencyExit() {
  plat::Hwnd window = gApplication.mainWindow;
  SavePlacement(window);
  MouseCursor::ShowWait();
  // What a normal exit would write to the settings is written before the process ends.
  svc::Aircraft().SaveOnExit();
  plat::KillTimer(window, 1);
  svc::SwitchDisplay(svc::kDisplayOff, 1);
  svc::SpanList::Free();
  if (window) plat::DestroyWindow(window);
  gSoundSystem.Shutdown();
  plat::DebugPrintf("MainWindow::EmergencyExit: ending with code %d\n", kEmergencyExitCode);
  plat::ShutdownPlatform();
  if (gProcessExit) {
    gProcessExit(kEmergencyExitCode);
    return;
  }
  std::_Exit(kEmergencyExitCode);
}

void OnCommand(plat::Hwnd window, int id, plat::Hwnd control, int notifyCode) {
  (void)notifyCode;
  switch (id) {
    case 101:
      gApplication.StartFirstFlight();
      break;
    case 102:
      gWorld.SetCopilotMode(0);
      StoreCopilotModeInPilot();
      break;
    case 104: {
      int mode = gWorld.GetCopilotMode();
      gWorld.SetCopilotMode(1);
      svc::Setup().RunGroundLessons(-1);
      gWorld.SetCopilotMode(mode);
      break;
    }
    case 109:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      svc::Setup().HandbookClose();
      CrashReset();
      gCannedLoad = 1;
      svc::FlightFile().Open(window, 1);
      gCannedLoad = 0;
      svc::FlightModel().SetSkipCounter(10);
      GearFollowUp();
      break;
    case 119:
      Modal(SetupDialog::SystemReliabilityDialog, window);
      break;
    case 120:
      gWorld.SetShowMagCompass(!gWorld.GetShowMagCompass());
      break;
    case 124:
      Modal(SetupDialog::FuelAndCabinLoadingDialog, window);
      break;
    case 125:
      Modal(SetupDialog::ControlSensitivityDialog, window);
      break;
    case 129:
      Modal(SetupDialog::PartialPanelDialog, window);
      break;
    case 130:
      SelectAircraft(window);
      break;
    case 133:
      PositionAircraft(window);
      break;
    case 159:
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
    case 163:
      Modal(SetupDialog::LogbooksDialog, window);
      break;
    case 168:
      OnClose(window);
      break;
    case 177:
    case 178:
    case 179:
    case 180:
      MouseCursor::ShowWait();
      gWorld.SetTimeOfDayPhase(id - 177);
      MouseCursor::ShowArrow();
      break;
    case 298:
      Modal(SetupDialog::AirTrafficDialog, window);
      break;
    case 303:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      svc::Setup().HandbookClose();
      CrashReset();
      svc::Navigation().RunDialog(svc::NavigationDialog::NewFlightPlan, window);
      break;
    case 309:
      Modal(SetupDialog::DateAndTimeDialog, window);
      break;
    case 319:
      svc::ContextHelp::RunWinHelp(window, 1, 10466);
      break;
    case 320:
      GoToAirport(window);
      break;
    case 321:
      if (svc::Navigation().RunNavAidDialog(window)) GearFollowUp();
      break;
    case 339:
      svc::Scenery().RunDialog(svc::WeatherDialog::WindsAloft, window);
      break;
    case 340:
      if (svc::Scenery().RunDialog(svc::WeatherDialog::CloudsAndVisibility, window) == 1)
        gWorld.UpdateWeatherSky();
      break;
    case 342:
      svc::Scenery().RunDialog(svc::WeatherDialog::SurfaceConditions, window);
      break;
    case 400:
      Modal(SetupDialog::ATCCommunicationDialog, window);
      break;
    case 455:
      Modal(SetupDialog::SoundDialog, window);
      gSoundSystem.ReapplyVoiceVolumes();
      break;
    case 463:
      SlewControl::SetActive(!SlewControl::IsActive());
      break;
    case 464:
      gWorld.SetPaused(!gWorld.IsPaused());
      break;
    case 466:
      svc::ContextHelp::RunWinHelp(window, 0x101, reinterpret_cast<uintptr_t>(""));
      break;
    case 532:
      if (!gWorld.GetAutoComplex()) {
        SceneryGraphicsSettings copy = gWorld.GetSceneryGraphicsSettings();
        if (svc::Setup().RunGraphicsDialog(window, &copy)) gWorld.SetSceneryGraphicsSettings(copy);
      }
      break;
    case 537:
    case 538:
    case 539:
    case 540:
    case 541:
      gWorld.SetSimulationRate(id - 537);
      break;
    case 544:
      svc::ContextHelp::RunWinHelp(window, 1, 10468);
      break;
    case 545:
      Modal(SetupDialog::AboutDialog, window);
      break;
    case 565:
      svc::Scenery().ToggleHandbookView();
      break;
    case 672:
      gWorld.SetCrashDetection(!gWorld.IsCrashDetectionOn());
      Repaint(window);
      break;
    case 673:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      Modal(SetupDialog::SelectPilotDialog, window);
      break;
    case 675:
      Modal(SetupDialog::CopilotAssitanceDialog, window);
      StoreCopilotModeInPilot();
      break;
    case 677:
      if (svc::GetDisplayMode() == svc::kDisplayWindowed) {
        EnterBestFullScreen(window);
      } else {
        SwitchToWindowed(window);
      }
      break;
    case 679:
      Modal(SetupDialog::PilotStatusDialog, window);
      break;
    case 687:
      if (!ConfirmCloseFlightPlan(window, 0)) break;
      gWorld.SetLoading(1);
      svc::Setup().HandbookClose();
      RestartCurrentFlight();
      gWorld.SetLoading(0);
      break;
    case 688:
      svc::Scenery().RunDialog(svc::WeatherDialog::WxBriefing, window);
      break;
    case 690:
      OutOfScenery(window, control);
      break;
    case 692:
      Modal(SetupDialog::BrightnessDialog, window);
      break;
    case 693:
      svc::Navigation().RunDialog(svc::NavigationDialog::FlightLog, window);
      break;
    case 695:
      gWorld.SetAutoCoordination(!gWorld.GetAutoCoordination());
      Repaint(window);
      break;
    case 696:
      LinkEngines(window);
      break;
    case 697:
      gWorld.SetAutoComplex(!gWorld.GetAutoComplex());
      break;
    case 710:
      if (!gWorld.GetAutoComplex()) gWorld.UseAlternateSceneryGraphics();
      break;
    case 712:
      gWorld.SetDigitalReadout(!gWorld.GetDigitalReadout());
      Repaint(window);
      break;
    case 713:
      svc::Navigation().SaveFlightPlanAs(window);
      break;
    case 714:
      svc::Scenery().ToggleCockpitView();
      break;
    case 716:
      gWorld.SetFrozen(!gWorld.IsFrozen());
      break;
    case 717:
      svc::Atc().SetSpeechLanguage(!svc::Atc().GetSpeechLanguage());
      break;
    case 1663:
    case 1664:
    case 1665:
    case 1666:
      svc::Scenery().SetMode(id - 1663, 0);
      break;
    case 1681:
      svc::Scenery().ToggleGpsView();
      break;
    case 1686:
      break;
    case 1929:
    case 1930:
    case 1931:
    case 1932:
      svc::Scenery().SelectSlot(id - 1929);
      break;
    case 1933:
      svc::Scenery().SelectTowerView();
      break;
    case 1942:
      svc::Scenery().SetPanning(!svc::Scenery().GetPanning());
      break;
    default:
      if (id >= 698 && id <= 708) {
        svc::ContextHelp::RunWinHelp(window, 1, kHelpTopics[id - 698]);
        break;
      }
      svc::ShowErrorBox(window, "Not yet implemented!", nullptr, 0x40);
      break;
  }
}

}  // namespace MainWindow

plat::LResult MainWndProc(plat::Hwnd window, uint32_t message, plat::WParam wParam,
                          plat::LParam lParam) {
  const int x = plat::GetXLParam(lParam);
  const int y = plat::GetYLParam(lParam);
  switch (message) {
    case plat::kWmCreate:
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
      if (wParam) MainWindow::OnEndSession(window);
      return 0;
    case plat::kWmSettingChange:
      MainWindow::Layout(window);
      return plat::DefWindowProc(window, message, wParam, lParam);
    case plat::kWmSetCursor:
      return OnSetCursor(window, wParam, lParam);
    case plat::kWmActivateApp:
      MainWindow::OnActivateApp(window, static_cast<int>(wParam));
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
      svc::Setup().UpdateMenuStates(plat::HandleFromValue<plat::Hmenu>(wParam));
      return 0;
    case plat::kWmQueryNewPalette:
      return static_cast<uint16_t>(MainWindow::OnQueryNewPalette(window));
    case plat::kWmPaletteChanged:
      MainWindow::OnPaletteChanged(window, plat::HandleFromValue<plat::Hwnd>(wParam));
      return 0;
    case kMsgDestroyMainWindow:
      plat::DestroyWindow(window);
      return 0;
    case kMsgVideoNotifyMode:
      if (lParam == kVideoModeStopped) {
        gVideoPlayer.Close();
        if (gVideoPlayer.IsSequenceRunning()) gVideoPlayer.PlaySequence();
      }
      return 0;
    case plat::kWmMouseMove:
      OnMouseMove(x, y);
      return 0;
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
