// The main window's command table: every command reaches its handler through the
// subsystem interfaces, the close check guards the commands that replace the flight, and
// an unknown command says so.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "graphics/raster/SpanList.h"
#include "app/MainWindow.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SetupServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "platform/backend/Headless.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "testsupport/ScopedService.h"

namespace {

using svc::NotedCalls;
using svc::RecordedMessages;
using svc::SetupDialog;
using svc::WasCalled;

class FakeSetup : public svc::SetupService {
 public:
  intptr_t RunDialog(SetupDialog dialog, plat::Hwnd) override {
    dialogs.push_back(dialog);
    if (dialog == SetupDialog::AircraftSelectionDialog) return aircraftChoice;
    if (dialog == SetupDialog::ExitDialog) return confirmExit;
    return 0;
  }
  bool LoadCurrentPilot() override { return hasPilot; }
  void SetPilotCopilotMode(int mode) override { pilotMode = mode; }
  void SavePilot() override { ++pilotSaves; }
  void HandbookClose() override { ++handbookCloses; }
  std::vector<SetupDialog> dialogs;
  intptr_t aircraftChoice = -1;
  intptr_t confirmExit = 0;
  bool hasPilot = false;
  int pilotMode = -1;
  int pilotSaves = 0;
  int handbookCloses = 0;
};

class FakeNavigation : public svc::NavigationService {
 public:
  bool HasFlightPlan() override { return hasPlan; }
  bool IsFlightPlanActive() override { return active; }
  void SetFlightPlanActive(int on) override { active = on != 0; }
  bool IsFlightPlanSaved() override { return saved; }
  int SaveFlightPlanAs(plat::Hwnd) override {
    ++saveAsCalls;
    return saveSucceeds;
  }
  svc::MapPlacement GetMapPlacement() override { return placement; }
  int RunAirportsWizard(plat::Hwnd) override { return wizardChoice; }
  void RetuneNav1AndNav2() override { ++retunes; }
  bool hasPlan = false;
  bool active = false;
  bool saved = true;
  int saveSucceeds = 1;
  int saveAsCalls = 0;
  int wizardChoice = 0;
  int retunes = 0;
  svc::MapPlacement placement;
};

class FakeAircraft : public svc::AircraftService {
 public:
  int GetType() override { return type; }
  void LoadType(plat::Hwnd, int t) override { loaded.push_back(t); }
  void RetractGear() override { ++retracts; }
  void ExtendGear() override { ++extends; }
  int type = 0;
  std::vector<int> loaded;
  int retracts = 0;
  int extends = 0;
};

class FakeFlightModel : public svc::FlightModelService {
 public:
  int GetGearDown() override { return gearDown; }
  int IsOnGround() override { return onGround; }
  void SetPosition(int32_t x, int32_t z) override {
    posX = x;
    posZ = z;
  }
  void SetAltitude(int32_t a) override { altitude = a; }
  void SetHeading(uint16_t h) override { heading = h; }
  int GetCrashState() override { return crashed; }
  int gearDown = 1;
  int onGround = 1;
  int crashed = 0;
  int32_t posX = 0, posZ = 0, altitude = 0;
  int heading = -1;
};

class FakeAtc : public svc::AtcService {
 public:
  bool IsAtcOn() override { return on; }
  void Reset() override { ++resets; }
  bool on = false;
  int resets = 0;
};

class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    plat::headless::Reset();
    plat::headless::UseManualClock(10000);
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr) << "the build makes the English store";
    plat::WndClass wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "CommandTableTest";
    plat::RegisterClass(&wc);
    window = plat::CreateWindowEx(0, "CommandTableTest", "test", plat::kWsOverlappedWindow, 0, 0,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    gApplication.mainWindow = window;
    gWorld = World();
    gWorld.Init(window);
    svc::ClearNotedCalls();
    svc::ClearRecordedMessages();
  }
  void TearDown() override {
    gApplication.mainWindow = nullptr;
    gApplication.resourceLibrary = nullptr;
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    gWorld = World();
  }
  void Command(int id, plat::Hwnd control = nullptr) {
    MainWindow::OnCommand(window, id, control, 0);
  }
  static bool ShownMessage(const std::string& part) {
    for (const auto& m : RecordedMessages()) {
      if (m.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  plat::Hwnd window = nullptr;
};

// Each command, with the services as they stand before their subsystems exist, reaches
// the operation its row names.
TEST_F(CommandTableTest, EveryCommandReachesItsHandler) {
  struct Row {
    int id;
    std::function<bool()> reached;
  };
  auto called = [](std::string prefix) { return [prefix] { return WasCalled(prefix); }; };
  std::vector<Row> rows = {
      {101, called("Application::StartFirstFlight()")},
      {102,
       [] {
         return WasCalled("World::SetCopilotMode(0)") && WasCalled("PilotRecord::LoadCurrent()");
       }},
      {104,
       [] { return WasCalled("World::SetCopilotMode(1)") && WasCalled("RunGroundLessons(-1)"); }},
      {109, called("FlightFile::Open(1)")},
      {119, called("SystemReliabilityDialog::DoModal()")},
      {120, [] { return !gWorld.GetShowMagCompass(); }},
      {124, called("FuelAndCabinLoadingDialog::DoModal()")},
      {125, called("ControlSensitivityDialog::DoModal()")},
      {129, called("PartialPanelDialog::DoModal()")},
      {130, called("AircraftSelectionDialog::DoModal()")},
      {133, called("PositionAircraftDialog::DoModal()")},
      {159, called("OpenFlightPlanFile(null)")},
      {163, called("LogbooksDialog::DoModal()")},
      {177, called("World::SetTimeOfDayPhase(0)")},
      {178, called("World::SetTimeOfDayPhase(1)")},
      {179, called("World::SetTimeOfDayPhase(2)")},
      {180, called("World::SetTimeOfDayPhase(3)")},
      {298, called("AirTrafficDialog::DoModal()")},
      {303, called("NewFlightPlan::DoModal()")},
      {309, called("DateAndTimeDialog::DoModal()")},
      {319, called("ContextHelp::RunWinHelp(1, 10466)")},
      {320, called("FacilityDirectory::RunAirportsWizard()")},
      {321, called("FacilityDirectory::RunNavAidDialog()")},
      {339, called("WindsAloftDialog::DoModal()")},
      {340, called("CloudsAndVisibilityDialog::DoModal()")},
      {342, called("SurfaceConditionsDialog::DoModal()")},
      {400, called("ATCCommunicationDialog::DoModal()")},
      {455,
       [] {
         return WasCalled("SoundDialog::DoModal()") &&
                WasCalled("SoundSystem::ReapplyVoiceVolumes()");
       }},
      {463, called("SlewControl::SetActive(1)")},
      {464, [] { return gWorld.IsPaused(); }},
      {466, called("ContextHelp::RunWinHelp(257, \"\")")},
      {532, called("GraphicsDialog::DoModal()")},
      {537, [] { return gWorld.GetSimRateExponent() == 0; }},
      {538, [] { return gWorld.GetSimRateExponent() == 1; }},
      {539, [] { return gWorld.GetSimRateExponent() == 2; }},
      {540, [] { return gWorld.GetSimRateExponent() == 3; }},
      {541, [] { return gWorld.GetSimRateExponent() == 4; }},
      {544, called("ContextHelp::RunWinHelp(1, 10468)")},
      {545, called("AboutDialog::DoModal()")},
      {565, called("ToggleHandbookView()")},
      {672, [] { return gWorld.IsCrashDetectionOn(); }},
      {673, called("SelectPilotDialog::DoModal()")},
      {675,
       [] {
         return WasCalled("CopilotAssitanceDialog::DoModal()") &&
                WasCalled("PilotRecord::LoadCurrent()");
       }},
      {677, called("MainWindow::SwitchToWindowed()")},
      {679, called("PilotStatusDialog::DoModal()")},
      {687,
       [] {
         return WasCalled("RestartCurrentFlight()") &&
                WasCalled("FlightFile::LoadByName(StartUp.Flt, 1)");
       }},
      {688, called("WxBriefingDialog::DoModal()")},
      {690, [] { return ShownMessage("You have left the scenery area"); }},
      {692, called("BrightnessDialog::DoModal()")},
      {693, called("FlightLogDialog::DoModal()")},
      {695, called("FlightModelState::SetAutoCoordination(1)")},
      {696,
       [] {
         return WasCalled("FlightModelState::SetEnginesLinked(1)") &&
                WasCalled("PanelController::ApplyThrottle2()");
       }},
      {697, [] { return gWorld.GetAutoComplex(); }},
      {710, called("World::UseAlternateSceneryGraphics(1)")},
      {712, [] { return gWorld.GetDigitalReadout(); }},
      {713, called("SaveFlightPlanAs()")},
      {714, called("CameraViews::ToggleCockpitView()")},
      {716, [] { return gWorld.IsFrozen(); }},
      {717, called("SpeechPlayer::SetLanguage(1)")},
      {1663, called("CameraViews::SetMode(0, 0)")},
      {1664, called("CameraViews::SetMode(1, 0)")},
      {1665, called("CameraViews::SetMode(2, 0)")},
      {1666, called("CameraViews::SetMode(3, 0)")},
      {1681, called("ToggleGpsView()")},
      {1929, called("CameraViews::SelectSlot(0)")},
      {1930, called("CameraViews::SelectSlot(1)")},
      {1931, called("CameraViews::SelectSlot(2)")},
      {1932, called("CameraViews::SelectSlot(3)")},
      {1933, called("CameraViews::SelectTowerView()")},
      {1942, called("CameraViews::SetPanning(1)")},
  };
  const uint32_t topics[] = {10467, 10470, 10688, 10703, 10690, 10706,
                             10692, 10707, 10700, 10710, 10712};
  for (int i = 0; i < 11; ++i) {
    rows.push_back(
        {698 + i, called("ContextHelp::RunWinHelp(1, " + std::to_string(topics[i]) + ")")});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE("command " + std::to_string(row.id));
    gWorld = World();
    gWorld.Init(window);
    svc::ClearNotedCalls();
    svc::ClearRecordedMessages();
    Command(row.id);
    EXPECT_TRUE(row.reached());
    EXPECT_FALSE(ShownMessage("Not yet implemented!"));
  }
}

TEST_F(CommandTableTest, UnknownCommandsSaySo) {
  for (int id : {0, 108, 500, 1687, 65535}) {
    svc::ClearRecordedMessages();
    Command(id);
    ASSERT_EQ(RecordedMessages().size(), 1u) << id;
    EXPECT_EQ(RecordedMessages()[0].text, "Not yet implemented!");
    EXPECT_EQ(RecordedMessages()[0].style, 0x40u);
  }
  svc::ClearRecordedMessages();
  svc::ClearNotedCalls();
  Command(1686);  // accepted without effect
  EXPECT_TRUE(RecordedMessages().empty());
  EXPECT_TRUE(NotedCalls().empty());
}

TEST_F(CommandTableTest, UnbuiltDialogsSayTheyAreNotInThisBuild) {
  Command(119);
  ASSERT_EQ(RecordedMessages().size(), 1u);
  EXPECT_NE(RecordedMessages()[0].text.find("not in this build"), std::string::npos);
  Command(1686);
  EXPECT_EQ(RecordedMessages().size(), 1u);
}

TEST_F(CommandTableTest, OutOfSceneryNoticeUsesTheStoreTextsAndPausesTheClock) {
  EXPECT_FALSE(gWorld.IsClockPaused());
  Command(690, plat::HandleFromValue<plat::Hwnd>(1));
  ASSERT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(RecordedMessages()[0].text, plat::LoadStringText(gApplication.resourceLibrary, 59));
  EXPECT_EQ(RecordedMessages()[0].title, plat::LoadStringText(gApplication.resourceLibrary, 58));
  EXPECT_EQ(RecordedMessages()[0].style, 0x30u);
  EXPECT_FALSE(gWorld.IsClockPaused());  // paused around the notice only

  class Surveying : public svc::SceneryService {
   public:
    int GetSurveyState() override { return 1; }
  } survey;
  {
    const testsupport::ScopedService<svc::SceneryService> surveySlot(&survey);
    Command(690);
  }
  EXPECT_EQ(RecordedMessages().size(), 1u);  // nothing while the survey tool searches
}

TEST_F(CommandTableTest, CloseCheckGuardsTheFlight) {
  FakeNavigation nav;
  FakeAtc atc;
  const testsupport::ScopedService<svc::NavigationService> navSlot(&nav);
  const testsupport::ScopedService<svc::AtcService> atcSlot(&atc);

  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 1);  // no plan: nothing asked
  EXPECT_TRUE(RecordedMessages().empty());

  // An unsaved plan: Cancel keeps everything, and the command stops.
  nav.hasPlan = nav.active = true;
  nav.saved = false;
  svc::QueueMessageBoxButton(2);
  Command(109);
  EXPECT_FALSE(WasCalled("FlightFile::Open"));
  EXPECT_TRUE(nav.active);

  // Save, but the save fails: the flight stays.
  svc::QueueMessageBoxButton(6);
  nav.saveSucceeds = 0;
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 0);
  EXPECT_EQ(nav.saveAsCalls, 1);
  EXPECT_TRUE(nav.active);

  // Do not save: the plan is dropped, and ATC reset when it is on.
  atc.on = true;
  svc::QueueMessageBoxButton(7);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 1);
  EXPECT_FALSE(nav.active);
  EXPECT_EQ(atc.resets, 1);

  // A saved plan asks whether to close it, unless forced.
  nav.active = true;
  nav.saved = true;
  atc.on = false;
  svc::ClearRecordedMessages();
  svc::QueueMessageBoxButton(2);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 0);
  EXPECT_TRUE(nav.active);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 1), 1);
  EXPECT_FALSE(nav.active);
  EXPECT_EQ(RecordedMessages().size(), 1u);
  EXPECT_EQ(atc.resets, 1);
}

TEST_F(CommandTableTest, AircraftSelectionLoadsOnlyAnotherType) {
  FakeSetup setup;
  FakeAircraft aircraft;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  const testsupport::ScopedService<svc::AircraftService> aircraftSlot(&aircraft);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);
  svc::FlightFile().SetCurrentFlightName("Flights\\USA\\Saved.flt");

  aircraft.type = 2;
  setup.aircraftChoice = 2;  // the type already loaded: nothing changes, not even the view
  Command(130);
  EXPECT_TRUE(aircraft.loaded.empty());
  EXPECT_FALSE(WasCalled("CameraViews::SetMode"));
  setup.aircraftChoice = -1;  // a dialog that chose nothing
  Command(130);
  EXPECT_TRUE(aircraft.loaded.empty());

  // The Baron in the air with its gear up retracts the new gear; the view resets.
  gWorld.SetShowMagCompass(0);
  setup.aircraftChoice = 2;
  aircraft.type = 0;
  model.onGround = 0;
  model.gearDown = 0;
  Command(130);
  EXPECT_EQ(aircraft.loaded, (std::vector<int>{2}));
  EXPECT_EQ(aircraft.retracts, 1);
  EXPECT_TRUE(gWorld.GetShowMagCompass());
  EXPECT_TRUE(WasCalled("PanelGauge::SetIndicator(DME, 1)"));
  EXPECT_TRUE(WasCalled("PanelGauge::SetButton2(DME, 0)"));
  EXPECT_TRUE(WasCalled("PanelGauge::SetButton3(DME, 0)"));
  EXPECT_TRUE(WasCalled("CameraViews::SetMode(0, 0)"));
  EXPECT_TRUE(WasCalled("CameraViews::SetLookDirection(0, 0)"));
  EXPECT_EQ(svc::FlightFile().GetCurrentFlightName(), "Flights\\USA\\Saved.flt");

  // A fixed-gear type keeps its gear.
  setup.aircraftChoice = 5;
  Command(130);
  EXPECT_EQ(aircraft.retracts, 1);
  svc::FlightFile().SetCurrentFlightName("StartUp.Flt");
}

TEST_F(CommandTableTest, GearFollowUpAfterALoad) {
  FakeAircraft aircraft;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::AircraftService> aircraftSlot(&aircraft);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);
  model.gearDown = 0;
  aircraft.type = 0;  // the 172 keeps its gear down
  Command(109);
  EXPECT_EQ(aircraft.extends, 1);
  EXPECT_EQ(aircraft.retracts, 0);
  aircraft.type = 2;  // the Baron retracts its gear shapes
  Command(109);
  EXPECT_EQ(aircraft.retracts, 1);
  EXPECT_TRUE(WasCalled("FlightModelState::SetSkipCounter(10)"));
  EXPECT_EQ(gCannedLoad, 0);
}

TEST_F(CommandTableTest, PositionAircraftByPlacementKind) {
  FakeNavigation nav;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::NavigationService> navSlot(&nav);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);

  Command(133);  // kind 0: nothing after the dialog
  EXPECT_EQ(model.heading, -1);
  EXPECT_FALSE(WasCalled("World::SetLoading"));

  nav.placement = {1, 1000, 2000, 3000, 0x4000};
  Command(133);
  EXPECT_EQ(model.posX, 1000);
  EXPECT_EQ(model.posZ, 2000);
  EXPECT_EQ(model.heading, 0x4000);
  EXPECT_EQ(model.altitude, 0);
  EXPECT_TRUE(WasCalled("RestartFlight(1, 0)"));
  EXPECT_EQ(nav.retunes, 1);
  EXPECT_FALSE(gWorld.IsLoading());

  svc::ClearNotedCalls();
  nav.placement = {2, 5, 6, 7000, 0x8000};
  Command(133);
  EXPECT_EQ(model.altitude, 7000);
  EXPECT_FALSE(WasCalled("RestartFlight"));
  EXPECT_TRUE(WasCalled("Terrain::CheckAreaChange(1)"));
  EXPECT_TRUE(WasCalled("World::SetLoading(1)"));
  EXPECT_TRUE(WasCalled("World::SetLoading(0)"));
}

TEST_F(CommandTableTest, AirportsWizardWithACancelledCloseCheckRestoresTheArrow) {
  FakeNavigation nav;
  const testsupport::ScopedService<svc::NavigationService> navSlot(&nav);
  nav.wizardChoice = 1;
  nav.hasPlan = nav.active = true;
  svc::FlightFile().SetCurrentFlightName("Flights\\USA\\Mine.flt");
  svc::QueueMessageBoxButton(2);  // keep the plan
  Command(320);
  EXPECT_FALSE(WasCalled("RestartFlight"));
  EXPECT_EQ(plat::GetCursor(), GetProgramCursor(631));
  EXPECT_EQ(svc::FlightFile().GetCurrentFlightName(), "Flights\\USA\\Mine.flt");

  nav.hasPlan = false;
  Command(320);
  EXPECT_TRUE(WasCalled("RestartFlight(0, 1)"));
  EXPECT_EQ(svc::FlightFile().GetCurrentFlightName(), "Flights\\USA\\Mine.flt");
  svc::FlightFile().SetCurrentFlightName("StartUp.Flt");
}

TEST_F(CommandTableTest, CopilotModeGoesToThePilotRecord) {
  FakeSetup setup;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  gWorld.SetCopilotMode(2);
  Command(102);
  EXPECT_EQ(gWorld.GetCopilotMode(), 0);
  EXPECT_EQ(setup.pilotSaves, 0);  // no current pilot: nothing saved
  setup.hasPilot = true;
  gWorld.SetCopilotMode(2);
  Command(675);
  EXPECT_EQ(setup.pilotMode, 2);
  EXPECT_EQ(setup.pilotSaves, 1);
  Command(104);  // the lessons run in mode 1 and the mode comes back
  EXPECT_EQ(gWorld.GetCopilotMode(), 2);
}

TEST_F(CommandTableTest, DetailCommandsWaitForAutomaticDetail) {
  gWorld.SetAutoComplex(1);
  Command(532);
  Command(710);
  EXPECT_FALSE(WasCalled("GraphicsDialog"));
  EXPECT_FALSE(gWorld.IsAlternateSceneryGraphics());
  gWorld.SetAutoComplex(0);
  Command(710);
  EXPECT_TRUE(gWorld.IsAlternateSceneryGraphics());
}

TEST_F(CommandTableTest, PauseAndFreezeExcludeEachOther) {
  Command(464);
  EXPECT_TRUE(gWorld.IsPaused());
  Command(716);  // ignored while paused
  EXPECT_FALSE(gWorld.IsFrozen());
  Command(464);
  Command(716);
  EXPECT_TRUE(gWorld.IsFrozen());
  Command(464);  // ignored while frozen
  EXPECT_FALSE(gWorld.IsPaused());
}

TEST_F(CommandTableTest, FullScreenCommandFollowsTheDisplayMode) {
  svc::SetDisplayWindow(window, nullptr, 2, 1);
  ASSERT_TRUE(svc::SwitchDisplay(svc::kDisplayWindowed, 1));
  Command(677);
  EXPECT_TRUE(WasCalled("MainWindow::EnterBestFullScreen()"));
  EXPECT_TRUE(ShownMessage("Full-screen mode is not in this build"));
  svc::SwitchDisplay(svc::kDisplayOff, 1);
}

TEST_F(CommandTableTest, ExitRunsTheCloseSequenceOnlyWhenConfirmed) {
  FakeSetup setup;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  Command(168);
  EXPECT_FALSE(WasCalled("World::Shutdown()"));
  EXPECT_TRUE(gWorld.IsInitialised());

  setup.confirmExit = 1;
  Command(168);
  EXPECT_TRUE(WasCalled("MainWindow::SavePlacement()"));
  EXPECT_TRUE(WasCalled("Aircraft::SaveOnExit()"));
  EXPECT_TRUE(WasCalled("World::Shutdown()"));
  EXPECT_TRUE(WasCalled("FreeNavAidData()"));
  EXPECT_TRUE(WasCalled("Panel172R::ReleaseImages()"));
  EXPECT_EQ(svc::GetDisplayMode(), svc::kDisplayOff);
  EXPECT_EQ(GetSpanList()->records, nullptr);
  EXPECT_FALSE(gWorld.IsInitialised());
  plat::Msg msg;
  ASSERT_TRUE(plat::PeekMessage(&msg, window, kMsgDestroyMainWindow, kMsgDestroyMainWindow,
                                plat::kPmRemove));
}

TEST_F(CommandTableTest, DefaultExitDialogAsks) {
  svc::QueueMessageBoxButton(7);  // No
  MainWindow::OnClose(window);
  EXPECT_TRUE(ShownMessage("Exit Velantro 07?"));
  EXPECT_TRUE(gWorld.IsInitialised());
  svc::QueueMessageBoxButton(6);  // Yes
  MainWindow::OnClose(window);
  EXPECT_FALSE(gWorld.IsInitialised());
}

TEST_F(CommandTableTest, EmergencyExitWritesTheSettingsAndFails) {
  static int exitCode = 0;
  SetProcessExitFunction([](int code) { exitCode = code; });
  MainWindow::EmergencyExit();
  SetProcessExitFunction(nullptr);
  EXPECT_EQ(exitCode, 3);  // a failure status: the settings were saved, the run did not end well
  EXPECT_TRUE(WasCalled("MainWindow::SavePlacement()"));
  EXPECT_TRUE(WasCalled("Aircraft::SaveOnExit()"));
  EXPECT_TRUE(WasCalled("SoundSystem::Shutdown()"));
  EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(CommandTableTest, PendingSimCommandRunsOnceAfterTheFrame) {
  struct Count : SimCommand {
    void Execute() override { ++runs; }
    int runs = 0;
  };
  Count first, second;
  gPendingSimCommand = &first;
  gPendingSimCommand = &second;  // a second replaces the first
  IdleStep();
  IdleStep();
  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(gPendingSimCommand, nullptr);
}

}  // namespace
