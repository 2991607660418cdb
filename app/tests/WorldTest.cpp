// The world object, the frame pacer and its duties, the frame's gates, start-up and the
// restarts, saved-flight sections and preferences, and the scenery graphics settings, over a
// recording world-member service.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/FramePacer.h"
#include "app/MainWindow.h"
#include "app/SceneryGraphicsSettings.h"
#include "app/SettingsFile.h"
#include "app/Startup.h"
#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "app/services/AircraftServices.h"
#include "app/services/AtcServices.h"
#include "app/services/CockpitServices.h"
#include "app/services/ServiceLog.h"
#include "app/services/WorldMemberServices.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/Paths.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

using svc::FlightSection;
using svc::WorldDuty;
using svc::WorldMember;

// Every member exists; every call is written down by name.
class RecordingMembers : public svc::WorldMemberService {
 public:
  bool Create(WorldMember m) override {
    log.push_back(std::string("+") + svc::WorldMemberName(m));
    return true;
  }
  void Destroy(WorldMember m) override {
    log.push_back(std::string("-") + svc::WorldMemberName(m));
  }
  // Duties are recorded only on request, because a test of building or loading order would
  // otherwise find them mixed into its list.
  void Run(WorldDuty d) override {
    if (recordDuties) log.push_back(svc::WorldDutyName(d));
  }
  double GetDaylight() override { return daylight; }
  int GetEngineFailures() override { return engineFailures; }
  void MoveSkyObserver() override { ++observerMoves; }
  // The call is logged before the result is chosen, so a section that fails still shows in the log
  // as tried.
  bool LoadSection(FlightSection s, const SettingsFile&) override {
    log.push_back(std::string("load ") + svc::FlightSectionName(s));
    return s != failingSection;
  }
  bool SaveSection(FlightSection s, const SettingsFile&) override {
    log.push_back(std::string("save ") + svc::FlightSectionName(s));
    return true;
  }
  // Picks the entries that begin with one mark, '+' for a creation and '-' for a deletion, and
  // drops the mark, so the result compares directly with a list of member names.
  std::vector<std::string> Only(char prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : log)
      if (e[0] == prefix) out.push_back(e.substr(1));
    return out;
  }
  std::vector<std::string> log;
  bool recordDuties = false;
  double daylight = 1.0;
  int observerMoves = 0;
  int engineFailures = 0;
  // Count is no real section, so each load succeeds until a test names one to fail.
  FlightSection failingSection = FlightSection::Count;
};

// Holds the aircraft's place, heading and readout as plain fields, so a test can set what the
// world reads and see what the world wrote.
class FakeFlightModel : public svc::FlightModelService {
 public:
  void SetPosition(int32_t px, int32_t pz) override { x = px, z = pz; }
  void GetPosition(int32_t* px, int32_t* pz) override { *px = x, *pz = z; }
  void SetHeading(uint16_t h) override { heading = h; }
  uint16_t GetHeading() override { return heading; }
  void ClearForSituation() override { x = z = 0, cleared = true; }
  bool LoadState(const SettingsFile& file) override {
    x = file.GetInt("Aircraft", "fmPosX", 0);
    z = file.GetInt("Aircraft", "fmPosZ", 0);
    // The model only hands over the flight's pause as pending; it is LoadSituation that turns it
    // into the world's pause and clears the pending value.
    gWorld.SetPendingPause(file.GetInt("Aircraft", "fmPaused", 0));
    return true;
  }
  svc::FlightReadout GetReadout() override { return readout; }
  int32_t x = 0, z = 0;
  uint16_t heading = 0;
  bool cleared = false;
  svc::FlightReadout readout;
};

// Writes down the calls a restart makes, in order. `on` and `enabled` are the two answers by which
// the restart chooses among them, and the tests set both.
class FakeAtc : public svc::AtcService {
 public:
  bool IsAtcOn() override { return on; }
  void Reset() override { calls.push_back("Reset"); }
  bool IsEnabled() override { return enabled; }
  void Start(int) override { calls.push_back("Start"); }
  void Reload() override { calls.push_back("Reload"); }
  void PositionAircraft() override { calls.push_back("PositionAircraft"); }
  void StartDeparture() override { calls.push_back("StartDeparture"); }
  void ResetTraffic() override { calls.push_back("ResetTraffic"); }
  bool on = false, enabled = false;
  std::vector<std::string> calls;
};

// Notes each flight asked for and whether it was a full or a partial load, and reports success
// without reading a file. The current flight's name is left to the base class, so a change to it
// during a restart would be visible.
class FakeFlightFile : public svc::FlightFileService {
 public:
  int LoadByName(const char* name, int full) override {
    loads.push_back(std::string(name) + (full ? " full" : " part"));
    return 1;
  }
  std::vector<std::string> loads;
};

class WorldTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    // The settings file lies in the scratch folder, so the preferences that Shutdown writes stay
    // within one test and do not become the next one's defaults.
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    plat::headless::Reset();
    // Time moves only when a test advances it, which makes the tick counts exact rather than
    // dependent on the machine's speed.
    plat::headless::UseManualClock(10000);
    plat::ForgetResourceLibraries();
    gApplication.resourceLibrary = plat::LoadResourceLibrary(KESTRO_BINARY_DIR "/data/eResources");
    ASSERT_NE(gApplication.resourceLibrary, nullptr);
    gWorld.Reset();
    svc::ClearNotedCalls();
  }
  void TearDown() override {
    // The ticks' sound duties may have opened the device; it goes before the platform.
    gSoundSystem.Shutdown();
    gWorld.Reset();
    gApplication.resourceLibrary = nullptr;
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    ScratchTest::TearDown();
  }
  // The ticks of one update after ms of real time.
  static uint32_t TicksAfter(uint32_t ms) {
    plat::headless::AdvanceTime(ms);
    return gWorld.GetFramePacer()->TakeDueTicks();
  }

  // The service slot is declared after the members it points to, so it is built after them and
  // released before them, and the world never sees a destroyed service.
  RecordingMembers members;
  testsupport::ScopedService<svc::WorldMemberService> membersSlot{&members};
};

// Init and Shutdown are each called twice, and the lists are compared whole, so a second call that
// built or deleted a member again would add entries and fail.
TEST_F(WorldTest, InitAndShutdownBuildAndDeleteTheMembersInTheirOrderOnce) {
  gWorld.Init(nullptr);
  gWorld.Init(nullptr);
  // The joystick and the palettes are the shell's own members, built between the reliability
  // model and the polygon target.
  const std::vector<std::string> built = {
      "SystemReliability", "PolygonTarget",   "SunLight", "LightSet",      "Sky",
      "ExtensionHook",     "Weather",         "CloudSet", "PilotHandbook", "Airport",
      "ShapeCache",        "ArtifactManager", "Terrain",  "Aircraft",      "AutopilotControl",
      "CameraViews",       "FlightPlan"};
  EXPECT_EQ(members.Only('+'), built);
  EXPECT_NE(gWorld.GetGammaPalettes(), nullptr);
  EXPECT_TRUE(gWorld.IsInitialised());
  EXPECT_FALSE(gWorld.IsClockPaused());
  ASSERT_NE(gWorld.GetFramePacer(), nullptr);

  gWorld.Shutdown();
  gWorld.Shutdown();
  // Deletion runs backwards through the building order with one exception: PilotHandbook, built
  // after CloudSet, goes only after Sky.
  const std::vector<std::string> deleted = {"FlightPlan",    "CameraViews",      "AutopilotControl",
                                            "Aircraft",      "Terrain",          "ArtifactManager",
                                            "ShapeCache",    "Airport",          "CloudSet",
                                            "Weather",       "ExtensionHook",    "Sky",
                                            "PilotHandbook", "LightSet",         "SunLight",
                                            "PolygonTarget", "SystemReliability"};
  EXPECT_EQ(members.Only('-'), deleted);
  EXPECT_EQ(gWorld.GetGammaPalettes(), nullptr);
  EXPECT_EQ(gWorld.GetFramePacer(), nullptr);
  EXPECT_TRUE(gWorld.IsClockPaused());
  // The preferences went to the main settings file on the way out.
  EXPECT_EQ(gSettings.GetInt("Aircraft", "crashdetect", -1), 1);
}

TEST_F(WorldTest, PausesNestAndPauseAndFreezeExcludeEachOther) {
  gWorld.Init(nullptr);
  gWorld.PauseClock();
  gWorld.PauseClock();
  gWorld.ResumeClock();
  EXPECT_TRUE(gWorld.IsClockPaused());
  gWorld.ResumeClock();
  EXPECT_FALSE(gWorld.IsClockPaused());

  // Whichever of the two states is set first wins: while the world is frozen a pause is ignored,
  // and while it is paused a freeze is ignored. The first must be cleared before the other can be
  // set.
  gWorld.SetFrozen(1);
  gWorld.SetPaused(1);
  EXPECT_FALSE(gWorld.IsPaused());
  gWorld.SetFrozen(0);
  gWorld.SetPaused(1);
  gWorld.SetFrozen(1);
  EXPECT_TRUE(gWorld.IsPaused());
  EXPECT_FALSE(gWorld.IsFrozen());
}

// Ticks per update at each rate: the first update after the start runs none, the clock's
// rate-scaled time gives the ticks, and a frame runs at most 3 per rate unit.
TEST_F(WorldTest, ThePacersTicksFollowTheSelectedRateUnderItsCap) {
  struct Case {
    int rate;
    int catchUp;
    std::vector<std::pair<uint32_t, uint32_t>> updates;  // real ms before it, ticks
  };
  // At 18.2 ticks a second a tick lasts about 55 ms of simulated time, and the count goes to the
  // nearest tick. At rate 0, 110 ms gives 2, the next 20 ms none, and 20 more make 150 ms, or 2.7
  // ticks, so the third falls due. At rate 4, 20 ms counts as 320 ms, or 5.8 ticks, and gives 6.
  // The 1000 ms entries meet the cap: 3, 6, 12 and 48 ticks, or a single one when CatchUpFrames is
  // 1.
  const Case cases[] = {
      {0, 0, {{0, 0}, {110, 2}, {20, 0}, {20, 1}, {1000, 3}}},
      {0, 1, {{0, 0}, {1000, 1}, {110, 1}}},
      {1, 0, {{0, 0}, {110, 4}, {1000, 6}}},
      {2, 0, {{0, 0}, {0, 0}, {110, 8}, {1000, 12}}},
      {4, 0, {{0, 0}, {20, 6}, {1000, 48}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + " catch-up " + std::to_string(c.catchUp));
    // Written before the world is reset and initialised, so that the setting is in place when Init
    // builds the new pacer.
    gSettings.PutInt("Aircraft", "CatchUpFrames", c.catchUp);
    gWorld.Reset();
    gWorld.Init(nullptr);
    gWorld.SetSimulationRate(c.rate);
    for (auto [ms, ticks] : c.updates) EXPECT_EQ(TicksAfter(ms), ticks) << "after " << ms << " ms";
  }
}

// The tolerance is one tick for the whole run, not for each frame, so the fraction left by a frame
// has to carry into the next. With 10 ms frames at rate 0 a frame is worth 0.18 tick; dropping the
// fraction would give no ticks at all instead of 182. No frame here is long enough to reach the
// cap: 50 ms at rate 4 is under 15 ticks, against 48.
TEST_F(WorldTest, RealSecondsAtEachRateGiveTheirFastStepsWhateverTheFrameRate) {
  for (int rate : {0, 1, 2, 3, 4}) {
    for (uint32_t frameMs : {10u, 16u, 33u, 50u}) {
      SCOPED_TRACE("rate " + std::to_string(rate) + ", " + std::to_string(frameMs) + " ms frames");
      gWorld.Reset();
      gWorld.Init(nullptr);
      gWorld.SetSimulationRate(rate);
      // The first update after the start gives no ticks, so it is taken before the counting
      // begins.
      TicksAfter(0);
      uint32_t ticks = 0, elapsed = 0;
      for (; elapsed < 10000; elapsed += frameMs) ticks += TicksAfter(frameMs);
      // The time really advanced is used, because the frame length need not divide ten seconds: 33
      // ms frames end at 10,032 ms.
      const double realSeconds = elapsed / 1000.0;
      EXPECT_NEAR(ticks, 18.2 * realSeconds * (1 << rate), 1.0);
    }
  }
}

TEST_F(WorldTest, TheSlowerDutiesRunOnEvery2nd3rd6thAnd18thTick) {
  gWorld.Init(nullptr);
  gMainWindowFocus = 1;
  members.recordDuties = true;
  members.log.clear();
  // Eighteen is the smallest number that 2, 3, 6 and 18 all divide, so one run shows each duty's
  // full count and ends on a tick where all of them meet.
  gWorld.GetFramePacer()->RunSteps(18);
  auto count = [&](const char* name) {
    return std::count(members.log.begin(), members.log.end(), std::string(name));
  };
  EXPECT_EQ(count("Aircraft::StepFlight"), 18);
  EXPECT_EQ(count("SoundSystem::UpdateEveryStep2"), 9);
  EXPECT_EQ(count("NavRadios::Update"), 6);
  EXPECT_EQ(count("SoundSystem::UpdateEveryStep6"), 3);
  EXPECT_EQ(count("Aircraft::TickSlow"), 1);
  // Tick 18 runs the fast step and then the four slower duties in order.
  const std::vector<std::string> last(members.log.end() - 20, members.log.end());
  // A name that is not found gives the position past the end, 20. A missing duty therefore fails
  // wherever it stands on the left of a comparison; TickSlow, which stands only on the right, is
  // covered by its count above.
  auto at = [&](const char* name) {
    return std::find(last.begin(), last.end(), std::string(name)) - last.begin();
  };
  EXPECT_LT(at("Aircraft::StepFlight"), at("SoundSystem::UpdateEveryStep2"));
  EXPECT_LT(at("SoundSystem::UpdateEveryStep2"), at("SoundSystem::UpdateEveryStep3"));
  EXPECT_LT(at("SoundSystem::UpdateEveryStep3"), at("SoundSystem::UpdateEveryStep6"));
  EXPECT_LT(at("SoundSystem::UpdateEveryStep6"), at("Aircraft::TickSlow"));
  EXPECT_EQ(gWorld.GetFramePacer()->GetTickCount(), 18u);
}

// The reliability model's failed engines stop on the slow tick, the left one through both the
// single's and the twin's stop.
TEST_F(WorldTest, AFailedEngineIsStoppedOnTheSlowTick) {
  // Each stop writes a letter and returns 0 through the comma operator, so the log shows both
  // which stops were called and in what order.
  struct Stops : svc::CockpitService {
    int StopEngine1() override { return log.push_back("1"), 0; }
    int StopLeftEngine() override { return log.push_back("L"), 0; }
    int StopRightEngine() override { return log.push_back("R"), 0; }
    std::vector<std::string> log;
  } stops;
  const testsupport::ScopedService<svc::CockpitService> cockpit(&stops);
  gWorld.Init(nullptr);
  gMainWindowFocus = 1;
  struct Case {
    int failures;
    std::vector<std::string> stopped;
  };
  // The failures are bits: 1 is the left engine, 2 the right, and 3 both. The left one appears as
  // "1" and "L" because it is stopped through both calls.
  for (const Case& c :
       {Case{0, {}}, Case{1, {"1", "L"}}, Case{2, {"R"}}, Case{3, {"1", "L", "R"}}}) {
    members.engineFailures = c.failures;
    stops.log.clear();
    // Eighteen more ticks always hold exactly one slow tick, wherever the count stands, so each
    // case sees its stops once.
    gWorld.GetFramePacer()->RunSteps(18);
    EXPECT_EQ(stops.log, c.stopped) << c.failures;
  }
  members.engineFailures = 0;
}

TEST_F(WorldTest, WhilePausedOnlyTheUnpausedDutiesRun) {
  gWorld.Init(nullptr);
  gWorld.SetPaused(1);
  members.recordDuties = true;
  members.log.clear();
  // The same 18 ticks that run five kinds of duty in the unpaused world leave only the sixth-tick
  // sound duty here, three times. The whole log is compared, so a flight duty that slipped through
  // the pause would fail the test.
  gWorld.GetFramePacer()->RunSteps(18);
  const std::vector<std::string> expected(3, "SoundSystem::UpdateEveryStep6");
  EXPECT_EQ(members.log, expected);
}

// The user's pause holds the simulated time, while its own duties tick in real time at
// any rate: "PAUSED" blinks on and off each 18 ticks and no simulated time passes.
TEST_F(WorldTest, WhilePausedTheTicksRunInRealTimeAndThePausedTextBlinks) {
  FakeFlightModel model;
  const testsupport::ScopedService<svc::FlightModelService> slot(&model);
  // Rate 4 is the telling case: if the paused ticks still followed the simulation rate, three
  // seconds would give hundreds of them instead of about 55.
  for (int rate : {0, 4}) {
    SCOPED_TRACE("rate " + std::to_string(rate));
    gWorld.Reset();
    gWorld.Init(nullptr);
    gWorld.SetSimulationRate(rate);
    TicksAfter(0);
    gWorld.SetPaused(1);
    const uint32_t simulated = gWorld.GetTimeMs();
    uint32_t ticks = 0;
    std::vector<std::string> texts;
    for (uint32_t elapsed = 0; elapsed < 3000; elapsed += 50) {
      const uint32_t due = TicksAfter(50);
      gWorld.GetFramePacer()->RunSteps(due);
      ticks += due;
      const std::string text = gWorld.ComposeBottomStatusLine();
      // Only changes are kept, so the list is the order of states and not one entry per frame.
      // About 55 ticks with a change each 18 pass through at least three states: blank, "PAUSED"
      // and blank again.
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
    EXPECT_NEAR(ticks, 18.2 * 3, 2.0);
    EXPECT_EQ(gWorld.GetTimeMs(), simulated);
    EXPECT_GE(texts.size(), 3u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "PAUSED"), texts.end());
    gWorld.SetPaused(0);
    // At rate 4, 50 ms is 800 ms of simulated time, or 14.6 ticks, which fits under 16. Had the
    // three paused seconds been left to catch up, the update would have returned its cap: 48 ticks
    // here, or 3 at rate 0.
    EXPECT_LE(TicksAfter(50), 1u << rate);  // the pause is not caught up
  }
}

TEST_F(WorldTest, AControlNoticeBlinksForSevenPhasesOfSixTicks) {
  gWorld.Init(nullptr);
  gWorld.RaiseControlNotice();
  std::vector<int> phases;
  for (int i = 0; i < 8; ++i) {
    gWorld.GetFramePacer()->RunSteps(6);
    // The phase is read after each sixth tick, with -1 for a notice that has ended. The phase
    // running before the first reading is the first of the seven, so six readings still blink and
    // the seventh, after 42 ticks, finds it over.
    phases.push_back(gWorld.IsBlinking() ? gWorld.GetBlinkPhase() : -1);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 0, 1, 0, 1, 0, -1, -1}));
}

TEST_F(WorldTest, AFrameRunsItsStepsInOrderOnlyWhenReadyAndNotLoading) {
  gWorld.Init(nullptr);
  members.recordDuties = true;
  members.log.clear();
  EXPECT_FALSE(gWorld.RunFrame(nullptr));  // not ready
  EXPECT_TRUE(members.log.empty());
  gWorld.SetReady(1);
  gWorld.SetLoading(1);
  members.log.clear();
  EXPECT_FALSE(gWorld.RunFrame(nullptr));
  EXPECT_TRUE(members.log.empty());
  gWorld.SetLoading(0);  // two frames, the first with the warm-up
  // Cleared after loading is switched off, because that switch renders frames of its own, which
  // would otherwise stand in front of the one under test.
  members.log.clear();
  ASSERT_TRUE(gWorld.RunFrame(nullptr));
  const std::vector<std::string> frame = {"PrepareScene",
                                          "Aircraft::UpdateFrame",
                                          "ArtifactManager::Update",
                                          "CloudSet::Render",
                                          "AreaGrids::MagneticAt",
                                          "Aircraft::DrawShape",
                                          "PanelController::DrawGauges",
                                          "PilotHandbook::Draw",
                                          "ScreenOverlay::Draw",
                                          "FinishScene",
                                          "Present"};
  // Only the start of the log is compared, so whatever a frame records after presenting is left
  // open. The length is asserted first because the range below would run past the end of a shorter
  // log.
  ASSERT_GE(members.log.size(), frame.size());
  EXPECT_EQ(std::vector<std::string>(members.log.begin(), members.log.begin() + frame.size()),
            frame);
  // A paused clock holds the idle step's frame.
  gWorld.PauseClock();
  members.log.clear();
  EXPECT_FALSE(IdleStep());
  EXPECT_TRUE(members.log.empty());
}

TEST_F(WorldTest, TheBottomStatusLineShowsTheFirstThatApplies) {
  FakeFlightModel model;
  const testsupport::ScopedService<svc::FlightModelService> slot(&model);
  gWorld.Init(nullptr);
  EXPECT_EQ(gWorld.ComposeBottomStatusLine(), "");
  // The flags are added and never taken back, so each expectation also shows which line wins over
  // those still true beneath it: paused, then crashed, then the parking brake, then the brakes.
  model.readout.leftBrake = model.readout.rightBrake = 1;
  EXPECT_EQ(gWorld.ComposeBottomStatusLine(), "BRAKES");
  model.readout.parkingBrake = 1;
  EXPECT_EQ(gWorld.ComposeBottomStatusLine(), "PARKING BRAKE SET");
  model.readout.crashed = 1;
  EXPECT_NE(gWorld.ComposeBottomStatusLine().find("CRASHED"), std::string::npos);
  gWorld.SetPaused(1);
  // The paused text starts in its blank phase and changes after 18 ticks; without these steps the
  // line would not yet read "PAUSED".
  gWorld.GetFramePacer()->RunSteps(18);  // the paused text's phase turns on
  EXPECT_EQ(gWorld.ComposeBottomStatusLine(), "PAUSED");

  model.readout.headingDegrees = 298;
  model.readout.altitudeFeet = 1234;
  model.readout.airspeed = 95;
  model.readout.verticalSpeed = -487;
  gWorld.SetDigitalReadout(1);
  // Altitude and vertical speed are cut to tens toward zero, not rounded: 1234 shows as 1230 and
  // -487 as -480, where rounding would give -490.
  EXPECT_EQ(gWorld.ComposeTopStatusLine(),
            "Heading 298   Altitude 1230 ft   Airspeed 95 kt   Vertical speed -480 ft/min");
}

TEST_F(WorldTest, StartUpBuildsTheWorldLoadsTheRegionsFlightAndThenRendersFrames) {
  // Region 1 selects the Europe folder. The region is a global that the fixture does not restore,
  // so it goes back to 0 as soon as the start-up has used it.
  gApplication.sceneryRegion = 1;
  gApplication.StartFirstFlight();
  gApplication.sceneryRegion = 0;
  const auto& notes = svc::NotedCalls();
  auto at = [&](const std::string& call) {
    return std::find(notes.begin(), notes.end(), call) - notes.begin();
  };
  EXPECT_LT(at("World::SetLoading(1)"), at("World::Init()"));
  EXPECT_LT(at("World::Init()"), at("FlightFile::LoadStartup(Flights\\Europe\\startup.flt)"));
  EXPECT_LT(at("FlightFile::LoadStartup(Flights\\Europe\\startup.flt)"),
            at("NavAidDatabase::LoadAll()"));
  EXPECT_LT(at("NavAidDatabase::LoadAll()"), at("World::SetLoading(0)"));
  // A call that was not noted gets the position past the end, which passes on the right of a
  // comparison. The last call of the chain therefore needs this check that it was noted at all.
  EXPECT_LT(at("World::SetLoading(0)"), static_cast<long>(notes.size()));
  EXPECT_TRUE(gWorld.IsReady());
  EXPECT_FALSE(gWorld.IsLoading());
  EXPECT_EQ(gCannedLoad, 0);
}

// Which canned flight loads and what ATC is told, by the callers' flags.
TEST_F(WorldTest, TheRestartMatrix) {
  struct Case {
    int resetStart, restartAtc, canned, startPosition;
    bool atcOn, atcEnabled;
    const char* flight;  // loaded, or "" for none
    std::vector<std::string> atc;
  };
  // With gCannedLoad at 0 a flight loads in each case, and its kind follows the start position: 5
  // is a stop, 8 an approach, 1 en route. Without an ATC restart, ATC is only reset. With one, an
  // enabled ATC is started; otherwise a reset start gives a departure, and any other start a
  // reload and a placing of the aircraft. With gCannedLoad at 1 the traffic is reset instead, and
  // position 3 loads nothing while 9 still loads the approach.
  const Case cases[] = {
      {1, 0, 0, 5, true, false, "C172Stop.Flt part", {"Reset"}},
      {1, 1, 0, 5, false, false, "C172Stop.Flt part", {"StartDeparture"}},
      {0, 1, 0, 8, false, true, "C172Apr.Flt part", {"Start"}},
      {0, 1, 0, 1, false, false, "C172Enr.Flt part", {"Reload", "PositionAircraft"}},
      {0, 0, 0, 1, true, false, "C172Enr.Flt part", {"Reset"}},
      {1, 1, 1, 3, false, false, "", {"ResetTraffic"}},
      {1, 1, 1, 9, false, false, "C172Apr.Flt part", {"ResetTraffic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.resetStart) + std::to_string(c.restartAtc) +
                 std::to_string(c.canned) + " at " + std::to_string(c.startPosition));
    // New fakes for each case, so no call or load from the case before is left in their lists.
    FakeAtc atc;
    FakeFlightFile file;
    FakeFlightModel model;
    const testsupport::ScopedService<svc::AtcService> atcSlot(&atc);
    const testsupport::ScopedService<svc::FlightFileService> fileSlot(&file);
    const testsupport::ScopedService<svc::FlightModelService> modelSlot(&model);
    atc.on = c.atcOn;
    atc.enabled = c.atcEnabled;
    atc.SetStartPosition(c.startPosition);
    model.heading = 1234;
    gWorld.SetCrashDetection(1);
    gCannedLoad = c.canned;
    RestartFlight(nullptr, c.resetStart, c.restartAtc);
    EXPECT_EQ(gCannedLoad, c.canned);
    // Cleared only after the check that the restart left it alone, so that later tests start
    // without a canned load.
    gCannedLoad = 0;
    const std::vector<std::string> loads =
        *c.flight ? std::vector<std::string>{c.flight} : std::vector<std::string>{};
    EXPECT_EQ(file.loads, loads);
    EXPECT_EQ(atc.calls, c.atc);
    EXPECT_TRUE(gWorld.IsCrashDetectionOn());
    if (!c.restartAtc) {
      // The heading set before the restart may change only when ATC is restarted as well.
      EXPECT_EQ(model.heading, 1234);
    }
    // A canned load never changes what the restart command reloads.
    EXPECT_EQ(file.GetCurrentFlightName(), "StartUp.Flt");
  }
}

TEST_F(WorldTest, ASituationLoadsItsSectionsInOrderAndAPartialLoadKeepsThePlace) {
  FakeFlightModel model;
  const testsupport::ScopedService<svc::FlightModelService> slot(&model);
  gWorld.Init(nullptr);
  const std::string path = WorkFile("saved.flt");
  // The file's place, 500 and 600, differs from the 7 and 8 set later, so the test can tell a
  // place that was read from one that was kept.
  WriteHost(path, "[Aircraft]\r\nfmPosX=500\r\nfmPosZ=600\r\nfmPaused=1\r\n");
  const SettingsFile file(path.c_str());

  members.log.clear();
  EXPECT_TRUE(gWorld.LoadSituation(file, 1));
  EXPECT_TRUE(model.cleared);
  const std::vector<std::string> full = {"load Autopilot", "load Reliability", "load PartialPanel",
                                         "load Weather",   "load Panel",       "load NavAids",
                                         "load CoPilot",   "load ATCComm"};
  EXPECT_EQ(members.log, full);
  EXPECT_EQ(model.x, 500);
  // The flight's pause becomes the world's.
  EXPECT_TRUE(gWorld.IsPaused());
  EXPECT_EQ(gWorld.GetPendingPause(), 0);

  // The first load left the world paused, so the pause is cleared before the partial load.
  gWorld.SetPaused(0);
  model.SetPosition(7, 8);
  members.log.clear();
  members.failingSection = FlightSection::Panel;
  EXPECT_FALSE(gWorld.LoadSituation(file, 0));
  // A partial load, whose second argument is 0, asks for the autopilot and the panel here and none
  // of the other sections a full load reads. The failed panel makes the result false, yet the
  // aircraft still stands at 7 and 8.
  EXPECT_EQ(members.log, (std::vector<std::string>{"load Autopilot", "load Panel"}));
  EXPECT_EQ(model.x, 7);
  EXPECT_EQ(model.z, 8);
}

TEST_F(WorldTest, ASavedSituationHoldsEverySectionAndTheSoundIsNotReadBack) {
  gWorld.Init(nullptr);
  // A name holding a backslash is a path, not a file beside the program.
  std::string path = WorkFile("out.flt");
  std::replace(path.begin(), path.end(), '/', '\\');
  members.log.clear();
  EXPECT_TRUE(gWorld.SaveSituation(SettingsFile(path.c_str())));
  // The saving order is not the loading order: the panel comes second here but fifth in a load.
  // Code that depends on one section being handled before another must look at both lists.
  const std::vector<std::string> saved = {"save Autopilot",    "save Panel",   "save Reliability",
                                          "save PartialPanel", "save NavAids", "save Weather",
                                          "save Sound",        "save CoPilot", "save ATCComm"};
  EXPECT_EQ(members.log, saved);
  // The clock writes its own section through the world and not through a member, so it is looked
  // for in the file and not in the log.
  EXPECT_NE(ReadHost(WorkFile("out.flt")).find("[Time]"), std::string::npos);
  members.log.clear();
  gWorld.LoadSituation(SettingsFile(path.c_str()), 1);
  EXPECT_EQ(std::count(members.log.begin(), members.log.end(), "load Sound"), 0);
}

TEST_F(WorldTest, PreferencesRoundTripAndTheLightingDefaultsRoundToTheNearestPercent) {
  gWorld.Init(nullptr);
  // As a float, 0.9 lies slightly below nine tenths, so turning it into a percentage by cutting
  // off the fraction can give 89; rounding to the nearest gives 90.
  EXPECT_FLOAT_EQ(gWorld.GetLightingFactor(World::kSwDirect), 0.9f);
  EXPECT_FLOAT_EQ(gWorld.GetLightingFactor(World::kHwDirect), 0.85f);
  gWorld.SetCrashDetection(0);
  gWorld.SetShowMagCompass(0);
  gWorld.SetDigitalReadout(1);
  gWorld.SetAutoComplex(0);
  gWorld.SetAutoCoordination(0);
  gWorld.SetSceneryGraphicsSetting(0, 42);
  gSoundSystem.SetEffectsVolume(40);
  gSoundSystem.SetAtcMute(1);
  gWorld.Shutdown();
  // Shutdown has just written 40 and 1 to the settings. Both are overwritten in memory, so finding
  // them again after Init proves that they came from the file.
  gSoundSystem.SetEffectsVolume(0);
  gSoundSystem.SetAtcMute(0);
  // Written after Shutdown, which would otherwise save over it. The lighting factors are stored as
  // whole percentages, so 75 comes back as 0.75.
  gSettings.PutInt("Aircraft", "swDirect", 75);
  gSettings.PutInt("Joysticks", "Active", 1);  // no stick plugged in: keyboard stays

  gWorld.Reset();
  // The second world starts with no member service, so the preferences must load without one.
  const testsupport::ScopedService<svc::WorldMemberService> none(nullptr);
  gWorld.Init(nullptr);
  EXPECT_FALSE(gWorld.IsCrashDetectionOn());
  EXPECT_FALSE(gWorld.GetShowMagCompass());
  EXPECT_TRUE(gWorld.GetDigitalReadout());
  EXPECT_FALSE(gWorld.GetAutoComplex());
  EXPECT_EQ(gWorld.GetAutoCoordination(), 0);
  EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(0), 42);
  EXPECT_FLOAT_EQ(gWorld.GetLightingFactor(World::kSwDirect), 0.75f);
  EXPECT_FALSE(gWorld.IsJoystickActive());
  // The sound dialog's settings come back with the preferences.
  EXPECT_EQ(gSoundSystem.GetEffectsVolume(), 40);
  EXPECT_EQ(gSoundSystem.GetAtcMute(), 1);
  // The sound system is a global that resetting the world does not restore, so its settings are
  // put back for the tests that follow.
  gSoundSystem.SetEffectsVolume(0);
  gSoundSystem.SetAtcMute(0);
}

TEST_F(WorldTest, TheTimeOfDaySearchEndsWithinADayWhenTheDaylightNeverFits) {
  gWorld.Init(nullptr);
  members.daylight = 0.5;  // never inside the day's window
  gWorld.SetTimeOfDayPhase(1);
  // The search moves the clock two minutes at a time. A day holds 720 such steps, and one more
  // move is allowed for the end, so a search that never found its daylight and ran on would pass
  // this bound.
  EXPECT_LE(members.observerMoves, 721);
  members.observerMoves = 0;
  members.daylight = 0.95;
  gWorld.SetTimeOfDayPhase(1);
  EXPECT_EQ(members.observerMoves, 2);  // the first time fits; the clock ends 2 minutes on
  struct Phase {
    double daylight;
    int hour, phase;
  };
  // The daylight decides first: 0.71 is day, while exactly 0.7 already counts as twilight. The
  // hour then tells the two twilights apart, 0 at nine in the morning and 2 at one in the
  // afternoon, and 0.3 in the afternoon is night, 3.
  for (Phase p : {Phase{0.3, 13, 3}, Phase{0.7, 13, 2}, Phase{0.7, 9, 0}, Phase{0.71, 9, 1}}) {
    members.daylight = p.daylight;
    CalendarTime t;
    gWorld.GetClock().GetLocalTime(t);
    t.hour = p.hour;
    gWorld.GetClock().SetLocalTime(t);
    EXPECT_EQ(gWorld.GetTimeOfDayPhase(), p.phase) << p.daylight << " at " << p.hour;
  }
}

TEST(SceneryGraphics, LoadingClampsEachSettingAndTheChoiceOfSet) {
  testsupport::ScratchFolder scratch;
  const std::string path = scratch.File("g.ini");
  // Each value lies outside its range on purpose: 250 is held at 100, -3 at 0, and a choice of 7
  // counts as the alternate set.
  scratch.WriteHost(path,
                    "[Main Scenery Graphics]\r\nTerrainRange=250\r\nBuildingDensity=-3\r\n"
                    "[Scenery Graphics]\r\nGraphics Settings=7\r\n");
  SceneryGraphicsSettings settings;
  EXPECT_EQ(settings.Get(0), 60);
  EXPECT_EQ(settings.Get(14), 0);
  settings.Load(SettingsFile(path.c_str()));
  EXPECT_TRUE(settings.IsAlternate());
  settings.SelectSet(0);
  EXPECT_EQ(settings.Get(0), 100);
  EXPECT_EQ(settings.Get(4), 0);
  EXPECT_EQ(settings.Get(10), 0);  // missing: its default
  settings.SelectSet(1);
  // Changes the alternate set only; going back to set 0 must still give the 100 that was loaded
  // there.
  settings.Set(0, 5);
  EXPECT_EQ(settings.Toggle(1), 0);
  settings.SelectSet(0);
  EXPECT_EQ(settings.Get(0), 100);
  SceneryGraphicsSettings copy;
  // Copies both sets and the choice between them, not just the selected set: the copy shows the
  // main set and still holds the 5 in its alternate one.
  copy.CopyFrom(settings);
  EXPECT_FALSE(copy.IsAlternate());
  EXPECT_EQ(copy.GetAlternateSet().Get(0), 5);
}

TEST(StatusLines, APackFormatIsUsedOnlyWithTheConversionsItsValuesFill) {
  struct Case {
    const char* format;
    const char* letters;
    bool taken;
  };
  // The values are passed as variable arguments, which the format alone interprets, so a
  // conversion that does not match would read or write the wrong memory. Flags, widths and "%%"
  // use up no value and are allowed. A missing or different conversion, another size such as
  // "%ld", a "*" that takes an extra value, "%n", and a lone "%" at the end are all refused.
  const Case cases[] = {
      {"Heading %03d  %d ft  %d kt  %d ft/min", "dddd", true},
      {"%-5d%% %d %d %d", "dddd", true},
      {"%d %d %d", "dddd", false},
      {"%d %d %d %s", "dddd", false},
      {"%d %d %d %ld", "dddd", false},
      {"%d %d %d %*d", "dddd", false},
      {"%s  %s  %d ft", "ssd", true},
      {"%s  %s  %n", "ssd", false},
      {"%s  %s  %d %", "ssd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTakes(c.format, c.letters), c.taken) << c.format;
}

TEST(Startup, PoolSizesCannedFlightsAndClockRates) {
  // A stored size is held between 0 and kMaxPoolBlocks: a negative one gives no blocks, and a huge
  // one gives the maximum rather than a huge allocation.
  for (auto [stored, blocks] : {std::pair{0, 0},
                                {-5, 0},
                                {500, 500},
                                {kMaxPoolBlocks, kMaxPoolBlocks},
                                {2000000000, kMaxPoolBlocks}})
    EXPECT_EQ(PoolBlocksFromSetting(stored), blocks) << stored;
  // The first number picks the aircraft and the second the start position: 0 and 3 give the stop
  // flight, 6 the en-route one and 9 the approach.
  EXPECT_STREQ(CannedFlightName(5, 3), "172RStop.Flt");
  EXPECT_STREQ(CannedFlightName(4, 9), "JetApr.Flt");
  EXPECT_STREQ(CannedFlightName(1, 0), "BonStop.Flt");  // at parking, on the ground
  EXPECT_STREQ(CannedFlightName(1, 6), "BonEnr.Flt");
  EXPECT_EQ(StartupFlightName(0), "Flights\\USA\\startup.flt");
  // A measured rate is seldom exact, so one a few units off moves to the round value beside it,
  // from below as with 199 or from above as with 204 and 1003.
  for (auto [measured, snapped] : {std::pair{199, 200}, {1000, 1000}, {204, 200}, {1003, 1000}})
    EXPECT_EQ(SnapClockRate(measured), snapped) << measured;
}

}  // namespace

// An object made before the log's first note, like the world, notes its steps as the program
// exits, after every later static is gone: the log is still there to take them.
struct NotesAtExit {
  ~NotesAtExit() { svc::NoteStep("World::Shutdown()"); }
};

TEST(ServiceLogTest, StepsNotedAsTheProgramExitsFindTheLogStillThere) {
  // The threadsafe style runs the program anew for the child instead of continuing from a fork, so
  // the child has no notes from earlier tests and `early` really is made before the log's first
  // note.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static NotesAtExit early;
        svc::NoteStep("first");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
