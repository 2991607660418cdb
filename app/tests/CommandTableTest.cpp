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
#include "app/SettingsFile.h"
#include "app/input/Slew.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/GraphicsServices.h"
#include "app/services/NavigationServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/SetupServices.h"
#include "app/services/ShellServices.h"
#include "app/services/UiServices.h"
#include "app/tests/MessageBoxDriver.h"
#include "platform/backend/Headless.h"
#include "platform/display/GlideDevice.h"
#include "platform/menu/Menu.h"
#include "platform/resources/Resources.h"
#include "platform/help/Help.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Paths.h"
#include "testsupport/ScratchFolder.h"
#include "platform/window/Window.h"
#include "resources/common/ids.h"
#include "testsupport/ScopedService.h"

namespace {

using svc::NotedCalls;
using svc::SetupDialog;
using svc::WasCalled;

// Stands in for the setup service, so a test decides what each dialog answers without one being
// shown. A test fills the fields, installs the object through a ScopedService, sends a command and
// then reads back what was recorded.
class FakeSetup : public svc::SetupService {
 public:
  // The request is recorded before an answer is picked, so dialogs without a configurable answer
  // show up in the list too. Only the aircraft selection and the exit question have a field of
  // their own; the rest return 0.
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
  // -1 means the dialog closed without a choice. Aircraft types start at 0, so 0 could not serve
  // as that default.
  intptr_t aircraftChoice = -1;
  // Zero declines the exit, so CMD_EXIT leaves the world running unless a test sets this field.
  intptr_t confirmExit = 0;
  bool hasPilot = false;
  int pilotMode = -1;
  int pilotSaves = 0;
  int handbookCloses = 0;
};

// Keeps the flight plan's state in plain fields that the tests set directly. Dropping a plan
// reaches the fake as SetFlightPlanActive(0), which leaves hasPlan as it was, so the tests judge
// the outcome by the active field.
class FakeNavigation : public svc::NavigationService {
 public:
  bool HasFlightPlan() override { return hasPlan; }
  bool IsFlightPlanActive() override { return active; }
  void SetFlightPlanActive(int on) override { active = on != 0; }
  bool IsFlightPlanSaved() override { return saved; }
  // The attempt is counted even when it is set to fail, and a success does not change the saved
  // field. A test can thus tell "asked to save but failed" from "did not try to save".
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
  // Left at its defaults the placement has kind 0, which the position command takes as nothing to
  // do.
  svc::MapPlacement placement;
};

// Records loads and gear movements without carrying them out. LoadType does not change the type
// field, so GetType goes on returning the value the test set, even after a load of another type.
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

// The setters store what they are given and the getters return what the test prepared. The
// defaults describe an aircraft standing on the ground with its gear down and no crash.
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
  uint16_t GetHeading() override { return static_cast<uint16_t>(heading); }
  int GetCrashState() override { return crashed; }
  int gearDown = 1;
  int onGround = 1;
  int crashed = 0;
  int32_t posX = 0, posZ = 0, altitude = 0;
  // Wider than the uint16_t that SetHeading takes, so -1 cannot come from a call and marks a
  // heading that was not set. 0x8000 stays the positive 32768 here.
  int heading = -1;
};

// Counts resets without looking at the on field, so a reset sent while ATC is off would show in
// the count.
class FakeAtc : public svc::AtcService {
 public:
  bool IsAtcOn() override { return on; }
  void Reset() override { ++resets; }
  bool on = false;
  int resets = 0;
};

// The close path writes the main settings file: each test has its own user folder.
class CommandTableTest : public testsupport::ScratchTest {
 protected:
  // GoogleTest skips the test body when an ASSERT in here fails, but it still runs TearDown. The
  // cleanup therefore has to cope with a setup that stopped halfway.
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // The main settings file beside this test's program, so the close path writes there.
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    plat::headless::UseManualClock(10000);
    // The machine without a Glide board, whatever an earlier test in this process put in.
    plat::glide::RegisterGlideModule();
    plat::glide::Board().boards = 0;
    // Libraries loaded by an earlier test are dropped before the English one is opened. The German
    // test does the same before it switches packs.
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr) << "the build makes the English store";
    // The window gets the default procedure, not the program's own. Command() hands each command
    // straight to MainWindow::OnCommand, so the window only has to exist as a valid handle and a
    // target for posted messages.
    plat::WndClass wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "CommandTableTest";
    plat::RegisterClass(&wc);
    window = plat::CreateWindowEx(0, "CommandTableTest", "test", plat::kWsOverlappedWindow, 0, 0,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    gApplication.mainWindow = window;
    // The world needs the window made above. The notes are cleared after it starts, so that calls
    // made while starting are not mistaken for the work of the command under test.
    StartWorld();
    svc::ClearNotedCalls();
    msgbox::Reset();
    msgbox::Install();
  }
  // A fresh world whose toggles start from off: the preferences it reads at Init say so
  // (a command before may have saved them on).
  void StartWorld() {
    for (const char* key : {"crashdetect", "AutoComplex"}) gSettings.PutInt("Aircraft", key, 0);
    gSettings.PutInt("Joysticks", "AutoCoordination", 0);
    gWorld.Reset();
    gWorld.Init(window);
    // Slewing, linked engines and camera panning outlive the world: off too.
    if (SlewControl::IsActive()) SlewControl::SetActive(0);
    // The rows wait for the value that switches a toggle on. Engines left linked by an earlier row
    // would make the next CMD_LINKED_ENGINES unlink them, and the SetEnginesLinked(1) its row
    // looks for would not come.
    if (gWorld.AreEnginesLinked()) gWorld.SetEnginesLinked(0);
    if (svc::Scenery().GetPanning()) svc::Scenery().SetPanning(0);
  }
  void TearDown() override {
    // A command may have started the sound system; it goes before the platform it plays on.
    gSoundSystem.Shutdown();
    MainWindow::ResetScreenState();
    // Glide is shut down while its board still exists; the board is reset on the next line.
    if (svc::IsGlideOpen()) svc::ShutdownGlide();
    plat::glide::ResetBoard();
    // The globals let go of the window and the library before the window system ends, so they do
    // not keep handles to things that are gone.
    gApplication.mainWindow = nullptr;
    gApplication.resourceLibrary = nullptr;
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    gWorld.Reset();
    // The base class goes last, because the steps above may still need the scratch folder it
    // provides.
    ScratchTest::TearDown();
  }
  // Calls the handler directly instead of posting a message, so everything the command does before
  // returning can be checked on the next line.
  void Command(int id, plat::Hwnd control = nullptr) {
    MainWindow::OnCommand(window, id, control, 0);
  }
  // Looks for the text anywhere in each message recorded since the last msgbox::Reset(). A message
  // from an earlier step of the same test also counts unless the record was cleared in between.
  static bool ShownMessage(const std::string& part) {
    for (const auto& m : msgbox::Recorded()) {
      if (m.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  plat::Hwnd window = nullptr;
};

// Each command, with the services' defaults answering, reaches the operation its row names.
TEST_F(CommandTableTest, EveryCommandReachesItsHandler) {
  struct Row {
    int id;
    // Evaluated only after the row's command has run. A std::function lets lambdas with and
    // without captures share one table.
    std::function<bool()> reached;
  };
  // The inner lambda keeps its own copy of the prefix, because the parameter is gone by the time
  // the row is checked. Matching by prefix also lets other tests leave out the arguments, as in
  // WasCalled("RestartFlight").
  auto called = [](std::string prefix) { return [prefix] { return WasCalled(prefix); }; };
  // The help viewer is up on the topic (-1: its index); it closes again for the next row.
  auto viewer = [](int64_t topic) {
    return [topic] {
      // The answer is taken before the viewer is told to quit, since afterwards there would be no
      // window or topic to look at. Calling the check a second time would therefore fail.
      bool open = plat::help::ViewerWindow() && plat::help::ViewerTopic() == topic;
      plat::WinHelp(nullptr, nullptr, plat::kHelpQuit, 0);
      return open;
    };
  };
  // The position in this list matters, not the size of the number: entry i belongs to command
  // CMD_HELP_TOPIC_FIRST + i, so index 2 pairs with 10688. Sorting the list would break the
  // pairing, and the loop that adds the rows has the length 11 written into it.
  const uint32_t topics[] = {10467, 10470, 10688, 10703, 10690, 10706,
                             10692, 10707, 10700, 10710, 10712};
  // These topics serve the contents and flying rows. The eleven numbered topics are added below,
  // so that each help row finds its own topic in the file.
  std::vector<plat::help::Topic> file = {
      {0, "Index", ""}, {10466, "Contents", "c"}, {10468, "Flying", "f"}};
  for (uint32_t t : topics) file.push_back({t, "Topic " + std::to_string(t), "t"});
  ASSERT_TRUE(plat::CreateDirectory("help"));
  std::vector<uint8_t> bytes = plat::help::WriteTopics(file);
  plat::FileHandle f =
      plat::CreateFile("help\\epopups.hlp", plat::kGenericWrite, 0, plat::kCreateAlways);
  uint32_t written = 0;
  ASSERT_TRUE(plat::WriteFile(f, bytes.data(), static_cast<uint32_t>(bytes.size()), &written));
  // The file was opened with share mode 0, which asks for sole use, so it is closed before a help
  // command has to read it.
  plat::CloseHandle(f);
  // A row is checked in one of two ways: by a noted call, where the work belongs to a service, or
  // by the state left behind, where the world or the window keeps it. The rate rows use the second
  // way with an exponent: rate 8 must leave 3, since 2 to the power of 3 is 8.
  std::vector<Row> rows = {
      {CMD_START, called("Application::StartFirstFlight()")},
      {CMD_PILOT_IN_COMMAND,
       [] {
         // Both calls have to be noted, but the check does not show which came first. The same
         // goes for the other rows that join two calls.
         return WasCalled("World::SetCopilotMode(0)") && WasCalled("PilotRecord::LoadCurrent()");
       }},
      {CMD_GROUND_LESSONS,
       [] { return WasCalled("World::SetCopilotMode(1)") && WasCalled("RunGroundLessons(-1)"); }},
      {CMD_OPEN_FLIGHT, called("FlightFile::Open(1)")},
      {CMD_SYSTEM_RELIABILITY, called("SystemReliabilityDialog::DoModal()")},
      {CMD_MAGNETIC_COMPASS, [] { return !gWorld.GetShowMagCompass(); }},
      {CMD_FUEL_AND_LOADING, called("FuelAndCabinLoadingDialog::DoModal()")},
      {CMD_CONTROL_SENSITIVITY, called("ControlSensitivityDialog::DoModal()")},
      {CMD_PARTIAL_PANEL, called("PartialPanelDialog::DoModal()")},
      {CMD_SELECT_AIRCRAFT, called("AircraftSelectionDialog::DoModal()")},
      {CMD_POSITION_AIRCRAFT, called("PositionAircraftDialog::DoModal()")},
      {CMD_OPEN_FLIGHT_PLAN, called("OpenFlightPlanFile(null)")},
      {CMD_LOGBOOKS, called("LogbooksDialog::DoModal()")},
      {CMD_DAWN, called("World::SetTimeOfDayPhase(0)")},
      {CMD_DAY, called("World::SetTimeOfDayPhase(1)")},
      {CMD_DUSK, called("World::SetTimeOfDayPhase(2)")},
      {CMD_NIGHT, called("World::SetTimeOfDayPhase(3)")},
      {CMD_AIR_TRAFFIC, called("AirTrafficDialog::DoModal()")},
      {CMD_NEW_FLIGHT_PLAN, called("NewFlightPlan::DoModal()")},
      {CMD_DATE_AND_TIME, called("DateAndTimeDialog::DoModal()")},
      {CMD_HELP_CONTENTS, viewer(10466)},
      {CMD_AIRPORTS, called("FacilityDirectory::RunAirportsWizard()")},
      {CMD_NAVIGATION_AIDS, called("FacilityDirectory::RunNavAidDialog()")},
      {CMD_WINDS_ALOFT, called("WindsAloftDialog::DoModal()")},
      {CMD_CLOUDS_VISIBILITY, called("CloudsAndVisibilityDialog::DoModal()")},
      {CMD_SURFACE_CONDITIONS, called("SurfaceConditionsDialog::DoModal()")},
      {CMD_ATC_COMMUNICATION, called("ATCCommunicationDialog::DoModal()")},
      {CMD_SOUND,
       [] {
         return WasCalled("SoundDialog::DoModal()") &&
                WasCalled("SoundSystem::ReapplyVoiceVolumes()");
       }},
      {CMD_SLEW, called("SlewControl::SetActive(1)")},
      {CMD_PAUSE, [] { return gWorld.IsPaused(); }},
      {CMD_HELP_INDEX, viewer(-1)},
      {CMD_GRAPHICS, called("GraphicsDialog::DoModal()")},
      {CMD_RATE_1, [] { return gWorld.GetSimRateExponent() == 0; }},
      {CMD_RATE_2, [] { return gWorld.GetSimRateExponent() == 1; }},
      {CMD_RATE_4, [] { return gWorld.GetSimRateExponent() == 2; }},
      {CMD_RATE_8, [] { return gWorld.GetSimRateExponent() == 3; }},
      {CMD_RATE_16, [] { return gWorld.GetSimRateExponent() == 4; }},
      {CMD_HELP_FLYING, viewer(10468)},
      {CMD_ABOUT, called("AboutDialog::DoModal()")},
      {CMD_HANDBOOK, called("ToggleHandbookView()")},
      {CMD_CRASH_DETECTION, [] { return gWorld.IsCrashDetectionOn(); }},
      {CMD_SELECT_PILOT, called("SelectPilotDialog::DoModal()")},
      {CMD_COPILOT,
       [] {
         return WasCalled("CopilotAssitanceDialog::DoModal()") &&
                WasCalled("PilotRecord::LoadCurrent()");
       }},
      {CMD_FULL_SCREEN, [] { return MainWindow::GetScreenMode() == MainWindow::kModeWindowed; }},
      {CMD_PILOT_STATUS, called("PilotStatusDialog::DoModal()")},
      {CMD_RESTART_FLIGHT,
       [] {
         // The name in the second call is the current flight's. Tests that choose another flight
         // name put StartUp.Flt back at their end, because this row depends on it.
         return WasCalled("RestartCurrentFlight()") &&
                WasCalled("FlightFile::LoadByName(StartUp.Flt, 1)");
       }},
      {CMD_WEATHER_BRIEFING, called("WxBriefingDialog::DoModal()")},
      {CMD_OUT_OF_SCENERY, [] { return ShownMessage("You have left the scenery area"); }},
      {CMD_BRIGHTNESS, called("BrightnessDialog::DoModal()")},
      {CMD_FLIGHT_LOG, called("FlightLogDialog::DoModal()")},
      {CMD_AUTO_COORDINATION, called("FlightModelState::SetAutoCoordination(1)")},
      {CMD_LINKED_ENGINES,
       [] {
         return WasCalled("FlightModelState::SetEnginesLinked(1)") &&
                WasCalled("PanelController::ApplyThrottle2()");
       }},
      {CMD_AUTO_DETAIL, [] { return gWorld.GetAutoComplex(); }},
      {CMD_ALTERNATE_GRAPHICS, called("World::UseAlternateSceneryGraphics(1)")},
      {CMD_DIGITAL_READOUT, [] { return gWorld.GetDigitalReadout(); }},
      {CMD_SAVE_FLIGHT_PLAN, called("SaveFlightPlanAs()")},
      {CMD_TOGGLE_PANEL, called("CameraViews::ToggleCockpitView()")},
      {CMD_FREEZE, [] { return gWorld.IsFrozen(); }},
      {CMD_SPEECH_LANGUAGE, called("SpeechPlayer::SetLanguage(1)")},
      {CMD_VIEW_FULL_PANEL, called("CameraViews::SetMode(0, 0)")},
      {CMD_VIEW_LOWER_PANEL, called("CameraViews::SetMode(1, 0)")},
      {CMD_VIEW_MINI_PANEL, called("CameraViews::SetMode(2, 0)")},
      {CMD_VIEW_NO_PANEL, called("CameraViews::SetMode(3, 0)")},
      {CMD_GPS, called("ToggleGpsView()")},
      {CMD_OUTSIDE_VIEW_1, called("CameraViews::SelectSlot(0)")},
      {CMD_OUTSIDE_VIEW_2, called("CameraViews::SelectSlot(1)")},
      {CMD_OUTSIDE_VIEW_3, called("CameraViews::SelectSlot(2)")},
      {CMD_OUTSIDE_VIEW_4, called("CameraViews::SelectSlot(3)")},
      {CMD_TOWER_VIEW, called("CameraViews::SelectTowerView()")},
      {CMD_PAN_CAMERA, called("CameraViews::SetPanning(1)")},
  };
  // Command and topic advance together, so the last pass, i = 10, expects topic 10712.
  for (int i = 0; i < 11; ++i) rows.push_back({CMD_HELP_TOPIC_FIRST + i, viewer(topics[i])});
  for (const Row& row : rows) {
    SCOPED_TRACE("command " + std::to_string(row.id));
    StartWorld();
    // Cleared after StartWorld, not before it, because StartWorld itself uses setters that the
    // rows look for.
    svc::ClearNotedCalls();
    msgbox::Reset();
    Command(row.id);
    // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the trace above
    // names the command.
    EXPECT_TRUE(row.reached());
    // Checked apart from the row's own condition, because a state such as a rate exponent of 0 may
    // already hold before the command. The notice would still give away a command missing from the
    // table.
    EXPECT_FALSE(ShownMessage("Not yet implemented!"));
  }
}

TEST_F(CommandTableTest, UnknownCommandsSaySo) {
  // The samples include both ends of the 16-bit range, 0 and 65535, as well as values in between.
  for (int id : {0, 108, 500, 1687, 65535}) {
    msgbox::Reset();
    Command(id);
    // ASSERT, because the next lines read element 0, which does not exist if no message was shown.
    ASSERT_EQ(msgbox::Recorded().size(), 1u) << id;
    EXPECT_EQ(msgbox::Recorded()[0].text, "Not yet implemented!");
    EXPECT_EQ(msgbox::Recorded()[0].buttons, std::vector<int>{kFirstButton});  // OK alone
  }
  // The loop leaves its last message and its notes behind, so both records are emptied before
  // checking that CMD_NONE adds nothing to either.
  msgbox::Reset();
  svc::ClearNotedCalls();
  Command(CMD_NONE);  // accepted without effect
  EXPECT_TRUE(msgbox::Recorded().empty());
  EXPECT_TRUE(NotedCalls().empty());
}

// Walks the menu depth first and appends to the caller's vector without clearing it, which is what
// lets the recursion gather every level into one list. A popup contributes its children but not
// its own id, separators are skipped, and repeated ids are kept.
void CollectCommands(const std::vector<plat::StoreMenuItem>& items, std::vector<int>* ids) {
  for (const auto& item : items) {
    if (item.flags & plat::kStoreMenuPopup)
      CollectCommands(item.children, ids);
    else if (!(item.flags & plat::kStoreMenuSeparator))
      ids->push_back(item.id);
  }
}

// Every command of the menu is one the window procedure knows: none reaches the notice for
// commands it does not, and what it says is whole (the exit question, or the help viewer
// without its file).
TEST_F(CommandTableTest, EveryMenuCommandIsKnown) {
  std::vector<plat::StoreMenuItem> menu;
  ASSERT_TRUE(plat::LoadMenuResource(gApplication.resourceLibrary, "MAINPULLDOWN", &menu));
  std::vector<int> ids;
  CollectCommands(menu, &ids);
  // Guards against an empty or cut-off menu, with which the loop below would pass while checking
  // hardly anything.
  ASSERT_GT(ids.size(), 50u);
  const std::string notImplemented =
      plat::LoadStringText(gApplication.resourceLibrary, IDS_NOT_IMPLEMENTED);
  // The program runs windowed, as after its start.
  svc::SetDisplayWindow(window, nullptr, 2, 1);
  ASSERT_TRUE(svc::SwitchDisplay(kDisplayWindowed, 1));
  for (int id : ids) {
    // Full screen has its own test, there and back.
    if (id == CMD_FULL_SCREEN) continue;
    SCOPED_TRACE("command " + std::to_string(id));
    // Reset and Init are enough here, without StartWorld, because this test looks only at the
    // messages and not at which way a toggle went.
    gWorld.Reset();
    gWorld.Init(window);
    msgbox::Reset();
    // Queued anew for every command, as the record was just reset. A confirmed exit would shut
    // down the world and the display that the remaining commands run on.
    msgbox::QueueButton(7);  // the exit question is answered No
    Command(id);
    // A command that shows no message passes. One that does must not show the notice for unknown
    // commands, nor a text whose %s was left unfilled.
    for (const auto& shown : msgbox::Recorded()) {
      EXPECT_NE(shown.text, notImplemented);
      EXPECT_EQ(shown.text.find("%s"), std::string::npos) << shown.text;
    }
  }
  // Gives up the display this test opened, so the next test does not start with it.
  svc::SwitchDisplay(kDisplayNone, 1);
}

// The messages come from the current pack: in German the same command says it in German.
TEST_F(CommandTableTest, MessagesSpeakThePacksLanguage) {
  plat::ForgetResourceLibraries();
  gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/gResources");
  ASSERT_NE(gApplication.resourceLibrary, nullptr);
  Command(0);
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text,
            "Noch nicht verf\xFC"
            "gbar!");
  // The window system speaks the pack's language too: its window menu.
  char close[64];
  // The item is looked up by its command id, not by its position, so the check does not depend on
  // the order of the window menu.
  plat::GetMenuString(plat::GetSystemMenu(window, false), plat::kScClose, close, sizeof close,
                      plat::kMfByCommand);
  // The literal is split because a hex escape takes in every hex digit that follows it: without
  // the break, the "e" of "en" would be read as part of \xDF. The escape is a single byte, so the
  // text is in a one-byte character set.
  EXPECT_STREQ(close,
               "&Schlie\xDF"
               "en\tAlt+F4");
  // The question is answered No, so only its wording is tested and the close sequence does not
  // run.
  msgbox::QueueButton(7);
  MainWindow::OnClose(window);
  // back() is needed because the unknown-command notice from above is still the first message in
  // the record.
  EXPECT_EQ(msgbox::Recorded().back().text,
            "Velantro\xA0"
            "07 beenden?");
}

TEST_F(CommandTableTest, OutOfSceneryNoticeUsesTheStoreTextsAndPausesTheClock) {
  EXPECT_FALSE(gWorld.IsClockPaused());
  // The control handle is an arbitrary nonzero value. The command table sends the same command
  // with a null control and expects the same notice.
  Command(CMD_OUT_OF_SCENERY, plat::HandleFromValue<plat::Hwnd>(1));
  ASSERT_EQ(msgbox::Recorded().size(), 1u);
  EXPECT_EQ(msgbox::Recorded()[0].text, plat::LoadStringText(gApplication.resourceLibrary, 59));
  EXPECT_EQ(msgbox::Recorded()[0].title, plat::LoadStringText(gApplication.resourceLibrary, 58));
  EXPECT_EQ(msgbox::Recorded()[0].buttons, std::vector<int>{kFirstButton});  // OK alone
  // The clock's state was recorded while the box was up. It has to be read from the record, since
  // by now the command has returned and the clock is running again.
  EXPECT_TRUE(msgbox::Recorded()[0].clockPaused);
  EXPECT_FALSE(gWorld.IsClockPaused());  // paused around the notice only

  class Surveying : public svc::SceneryService {
   public:
    int GetSurveyState() override { return 1; }
  } survey;
  {
    // The replacement lasts only as long as this inner block, so the survey state affects this
    // single command.
    const testsupport::ScopedService<svc::SceneryService> surveySlot(&survey);
    Command(CMD_OUT_OF_SCENERY);
  }
  // The record was not reset, so a count still at 1 is the first notice alone.
  EXPECT_EQ(msgbox::Recorded().size(), 1u);  // nothing while the survey tool searches
}

TEST_F(CommandTableTest, CloseCheckGuardsTheFlight) {
  FakeNavigation nav;
  FakeAtc atc;
  const testsupport::ScopedService<svc::NavigationService> navSlot(&nav);
  const testsupport::ScopedService<svc::AtcService> atcSlot(&atc);

  // A result of 1 lets the caller go on and 0 makes it stop. The second argument, when 1, closes
  // the plan without asking.
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 1);  // no plan: nothing asked
  EXPECT_TRUE(msgbox::Recorded().empty());

  // An unsaved plan: Cancel keeps everything, and the command stops.
  nav.hasPlan = nav.active = true;
  nav.saved = false;
  // For an unsaved plan, Yes saves it, No drops it and Cancel stops the command. Cancel is tried
  // through a real command, to show that the command heeds the 0.
  msgbox::QueueButton(plat::kIdCancel);
  Command(CMD_OPEN_FLIGHT);
  EXPECT_FALSE(WasCalled("FlightFile::Open"));
  EXPECT_TRUE(nav.active);

  // Save, but the save fails: the flight stays.
  msgbox::QueueButton(plat::kIdYes);
  nav.saveSucceeds = 0;
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 0);
  // One attempt in all: Yes went to the save, while the earlier Cancel did not.
  EXPECT_EQ(nav.saveAsCalls, 1);
  EXPECT_TRUE(nav.active);

  // Do not save: the plan is dropped, and ATC reset when it is on.
  atc.on = true;
  // The failed save left the plan unsaved and active, so this call meets the same question again
  // with another answer.
  msgbox::QueueButton(plat::kIdNo);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 1);
  EXPECT_FALSE(nav.active);
  EXPECT_EQ(atc.resets, 1);

  // A saved plan asks whether to close it, unless forced.
  nav.active = true;
  nav.saved = true;
  atc.on = false;
  // Emptied here so that the count below covers only the two calls that follow.
  msgbox::Reset();
  msgbox::QueueButton(plat::kIdCancel);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 0), 0);
  EXPECT_TRUE(nav.active);
  EXPECT_EQ(ConfirmCloseFlightPlan(window, 1), 1);
  EXPECT_FALSE(nav.active);
  // Only the unforced call asked. The forced one closed the plan without adding a message.
  EXPECT_EQ(msgbox::Recorded().size(), 1u);
  // Still the single reset from before: the forced close dropped a plan too, but with ATC off
  // there was nothing to reset.
  EXPECT_EQ(atc.resets, 1);
}

TEST_F(CommandTableTest, AircraftSelectionLoadsOnlyAnotherType) {
  FakeSetup setup;
  FakeAircraft aircraft;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  const testsupport::ScopedService<svc::AircraftService> aircraftSlot(&aircraft);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);
  // A name other than the default, so the check after the load can tell a kept name from one set
  // back to StartUp.Flt.
  svc::FlightFile().SetCurrentFlightName("Flights\\USA\\Saved.flt");

  aircraft.type = 2;
  setup.aircraftChoice = 2;  // the type already loaded: nothing changes, not even the view
  Command(CMD_SELECT_AIRCRAFT);
  EXPECT_TRUE(aircraft.loaded.empty());
  EXPECT_FALSE(WasCalled("CameraViews::SetMode"));
  setup.aircraftChoice = -1;  // a dialog that chose nothing
  Command(CMD_SELECT_AIRCRAFT);
  EXPECT_TRUE(aircraft.loaded.empty());

  // The Baron in the air with its gear up retracts the new gear; the view resets.
  gWorld.SetShowMagCompass(0);
  setup.aircraftChoice = 2;
  aircraft.type = 0;
  model.onGround = 0;
  model.gearDown = 0;
  Command(CMD_SELECT_AIRCRAFT);
  // Exactly one load: the first two commands, with the same type and with no choice, added
  // nothing.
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
  // The fake still reports type 0, so 5 counts as a different type and goes through the load path.
  // The gear is up and the aircraft airborne as before, so only the chosen type can explain why
  // the retract count stays at 1.
  Command(CMD_SELECT_AIRCRAFT);
  EXPECT_EQ(aircraft.retracts, 1);
  // The flight name outlives this test's services, and the restart row of the command table
  // expects the default one.
  svc::FlightFile().SetCurrentFlightName("StartUp.Flt");
}

TEST_F(CommandTableTest, GearFollowUpAfterALoad) {
  FakeAircraft aircraft;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::AircraftService> aircraftSlot(&aircraft);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);
  // The gear is reported up for both loads, so the aircraft type alone decides between extending
  // and retracting.
  model.gearDown = 0;
  aircraft.type = 0;  // the 172 keeps its gear down
  Command(CMD_OPEN_FLIGHT);
  EXPECT_EQ(aircraft.extends, 1);
  EXPECT_EQ(aircraft.retracts, 0);
  aircraft.type = 2;  // the Baron retracts its gear shapes
  Command(CMD_OPEN_FLIGHT);
  EXPECT_EQ(aircraft.retracts, 1);
  EXPECT_TRUE(WasCalled("FlightModelState::SetSkipCounter(10)"));
  EXPECT_EQ(gCannedLoad, 0);
}

TEST_F(CommandTableTest, PositionAircraftByPlacementKind) {
  FakeNavigation nav;
  FakeFlightModel model;
  const testsupport::ScopedService<svc::NavigationService> navSlot(&nav);
  const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);

  Command(CMD_POSITION_AIRCRAFT);  // kind 0: nothing after the dialog
  // Still the fake's starting value, so no heading was set.
  EXPECT_EQ(model.heading, -1);
  EXPECT_FALSE(WasCalled("World::SetLoading"));

  // The fields are kind, x, z, altitude and heading. Kind 1 restarts the flight at the place and
  // ignores the altitude: 3000 is given, yet the model's altitude stays 0.
  nav.placement = {1, 1000, 2000, 3000, 0x4000};
  Command(CMD_POSITION_AIRCRAFT);
  EXPECT_EQ(model.posX, 1000);
  EXPECT_EQ(model.posZ, 2000);
  EXPECT_EQ(model.heading, 0x4000);
  EXPECT_EQ(model.altitude, 0);
  EXPECT_TRUE(WasCalled("RestartFlight(1, 0)"));
  // The restart retunes the radios, and the command once more after it.
  EXPECT_EQ(nav.retunes, 2);
  EXPECT_FALSE(gWorld.IsLoading());

  // The first placement noted a restart, so without clearing, the check that kind 2 makes none
  // would fail.
  svc::ClearNotedCalls();
  // Kind 2 moves the aircraft within the running flight: the altitude of 7000 is applied and the
  // terrain is checked for a new area, with the loading state switched on and off again.
  nav.placement = {2, 5, 6, 7000, 0x8000};
  Command(CMD_POSITION_AIRCRAFT);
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
  // The wizard has already reported a choice when the close check asks. Cancel must therefore undo
  // the command's preparations, leaving the arrow cursor and the flight name as they were.
  msgbox::QueueButton(plat::kIdCancel);  // keep the plan
  Command(CMD_AIRPORTS);
  EXPECT_FALSE(WasCalled("RestartFlight"));
  EXPECT_EQ(plat::GetCursor(), GetProgramCursor(CUR_ARROW));
  EXPECT_EQ(svc::FlightFile().GetCurrentFlightName(), "Flights\\USA\\Mine.flt");

  // Without a plan the close check has nothing to ask, so the same wizard choice now reaches the
  // restart.
  nav.hasPlan = false;
  Command(CMD_AIRPORTS);
  EXPECT_TRUE(WasCalled("RestartFlight(0, 1)"));
  EXPECT_EQ(svc::FlightFile().GetCurrentFlightName(), "Flights\\USA\\Mine.flt");
  svc::FlightFile().SetCurrentFlightName("StartUp.Flt");
}

TEST_F(CommandTableTest, CopilotModeGoesToThePilotRecord) {
  FakeSetup setup;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  // Starts from a mode other than 0, so the 0 read below must come from the command.
  gWorld.SetCopilotMode(2);
  Command(CMD_PILOT_IN_COMMAND);
  EXPECT_EQ(gWorld.GetCopilotMode(), 0);
  EXPECT_EQ(setup.pilotSaves, 0);  // no current pilot: nothing saved
  setup.hasPilot = true;
  // The previous command left mode 0. Mode 2 is set again so that the value passed to the pilot
  // record differs both from 0 and from the fake's initial -1.
  gWorld.SetCopilotMode(2);
  Command(CMD_COPILOT);
  EXPECT_EQ(setup.pilotMode, 2);
  EXPECT_EQ(setup.pilotSaves, 1);
  Command(CMD_GROUND_LESSONS);  // the lessons run in mode 1 and the mode comes back
  EXPECT_EQ(gWorld.GetCopilotMode(), 2);
}

TEST_F(CommandTableTest, DetailCommandsWaitForAutomaticDetail) {
  gWorld.SetAutoComplex(1);
  Command(CMD_GRAPHICS);
  Command(CMD_ALTERNATE_GRAPHICS);
  // Given without the method name, so any noted call on that dialog would fail the check.
  EXPECT_FALSE(WasCalled("GraphicsDialog"));
  EXPECT_FALSE(gWorld.IsAlternateSceneryGraphics());
  gWorld.SetAutoComplex(0);
  // The same command that was ignored above now works, so automatic detail was all that held it
  // back.
  Command(CMD_ALTERNATE_GRAPHICS);
  EXPECT_TRUE(gWorld.IsAlternateSceneryGraphics());
}

TEST_F(CommandTableTest, PauseAndFreezeExcludeEachOther) {
  Command(CMD_PAUSE);
  EXPECT_TRUE(gWorld.IsPaused());
  Command(CMD_FREEZE);  // ignored while paused
  EXPECT_FALSE(gWorld.IsFrozen());
  // The pause has to be lifted first, or the freeze would be ignored just as it was above.
  Command(CMD_PAUSE);
  Command(CMD_FREEZE);
  EXPECT_TRUE(gWorld.IsFrozen());
  Command(CMD_PAUSE);  // ignored while frozen
  EXPECT_FALSE(gWorld.IsPaused());
}

TEST_F(CommandTableTest, FullScreenCommandFollowsTheScreenMode) {
  // Without a Glide board full screen is DirectDraw's.
  plat::glide::RegisterGlideModule();
  plat::glide::Board().boards = 0;
  svc::SetDisplayWindow(window, nullptr, 2, 1);
  // Full screen is a switch away from a working windowed display, so the window is handed over and
  // shown windowed before the first command.
  ASSERT_TRUE(svc::SwitchDisplay(kDisplayWindowed, 1));
  ASSERT_TRUE(MainWindow::LoadPlacement(window));
  Command(CMD_FULL_SCREEN);
  EXPECT_EQ(MainWindow::GetScreenMode(), MainWindow::kModeDirectDraw);
  // The window and the display each keep a mode of their own. Both are checked after each switch,
  // because they have to change together.
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayDirectDraw);
  Command(CMD_FULL_SCREEN);
  EXPECT_EQ(MainWindow::GetScreenMode(), MainWindow::kModeWindowed);
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayWindowed);
  EXPECT_TRUE(msgbox::Recorded().empty());
  svc::SwitchDisplay(kDisplayNone, 1);
  plat::glide::ResetBoard();
}

TEST_F(CommandTableTest, ExitRunsTheCloseSequenceOnlyWhenConfirmed) {
  FakeSetup setup;
  const testsupport::ScopedService<svc::SetupService> setupSlot(&setup);
  // confirmExit is still 0, so the dialog declines and nothing is torn down.
  Command(CMD_EXIT);
  EXPECT_FALSE(WasCalled("World::Shutdown()"));
  EXPECT_TRUE(gWorld.IsInitialised());

  setup.confirmExit = 1;
  Command(CMD_EXIT);
  // The fallback of -1 tells a setting that was written from one that is absent.
  EXPECT_EQ(gSettings.GetInt("Settings", "ScreenMode", -1), 1);
  EXPECT_TRUE(WasCalled("Aircraft::SaveOnExit()"));
  EXPECT_TRUE(WasCalled("World::Shutdown()"));
  EXPECT_TRUE(WasCalled("FreeNavAidData()"));
  EXPECT_TRUE(WasCalled("Panel172R::ReleaseImages()"));
  EXPECT_EQ(svc::GetDisplayMode(), kDisplayNone);
  EXPECT_EQ(GetSpanList()->records, nullptr);
  EXPECT_FALSE(gWorld.IsInitialised());
  plat::Msg msg;
  // The command does not destroy the window itself but posts a message for it. With the same id as
  // both ends of the filter, only that message can satisfy the check.
  ASSERT_TRUE(plat::PeekMessage(&msg, window, kMsgDestroyMainWindow, kMsgDestroyMainWindow,
                                plat::kPmRemove));
}

TEST_F(CommandTableTest, DefaultExitDialogAsks) {
  // No fake is installed here, so the default setup service asks through a message box and the
  // queued button answers it.
  msgbox::QueueButton(plat::kIdNo);
  MainWindow::OnClose(window);
  EXPECT_TRUE(
      ShownMessage("Exit Velantro\xA0"
                   "07?"));
  EXPECT_TRUE(gWorld.IsInitialised());
  msgbox::QueueButton(plat::kIdYes);
  MainWindow::OnClose(window);
  EXPECT_FALSE(gWorld.IsInitialised());
}

TEST_F(CommandTableTest, EmergencyExitWritesTheSettingsAndFails) {
  // Static, so that the lambda can set it without a capture.
  static int exitCode = 0;
  // The replacement returns instead of ending the process, which lets the test go on and inspect
  // what the exit did.
  SetProcessExitFunction([](int code) { exitCode = code; });
  MainWindow::EmergencyExit();
  SetProcessExitFunction(nullptr);
  EXPECT_EQ(exitCode, 3);  // a failure status: the settings were saved, the run did not end well
  EXPECT_EQ(gSettings.GetInt("Settings", "ScreenMode", -1), 1);
  EXPECT_TRUE(WasCalled("Aircraft::SaveOnExit()"));
  EXPECT_TRUE(WasCalled("SoundSystem::Shutdown()"));
  // Here the window is already gone when the call returns, unlike the normal exit, which posts a
  // message for it.
  EXPECT_FALSE(plat::IsWindow(window));
}

TEST_F(CommandTableTest, PendingSimCommandRunsOnceAfterTheFrame) {
  struct Count : SimCommand {
    void Execute() override { ++runs; }
    int runs = 0;
  };
  // Both commands live on the stack, so whoever runs a pending command must not delete it, and the
  // pointer has to be empty again before this test returns.
  Count first, second;
  gPendingSimCommand = &first;
  gPendingSimCommand = &second;  // a second replaces the first
  IdleStep();
  // The second step would raise the count to 2 if the first had left the command pending.
  IdleStep();
  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(second.runs, 1);
  EXPECT_EQ(gPendingSimCommand, nullptr);
}

}  // namespace
