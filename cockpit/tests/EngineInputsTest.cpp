// The panel's fuel selectors, magnetos, carburettor heat, cowl flaps and reverse lever as the
// flight model feels them: the panel installed behind the cockpit service and whole flights
// run through the flight session.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aircraft/Aircraft.h"
#include "aircraft/FlightControls.h"
#include "aircraft/flightmodel/AeroForces.h"
#include "aircraft/flightmodel/Attitude.h"
#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/flightmodel/FlightSession.h"
#include "app/World.h"
#include "app/SettingsFile.h"
#include "app/services/EngineSoundServices.h"
#include "app/sound/SoundSystem.h"
#include "cockpit/CockpitSubsystem.h"
#include "cockpit/PanelActions.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelEngines.h"
#include "cockpit/PanelGauge.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

FlightModelState& Fm() { return gFlightModelState; }

class EngineInputsTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    PanelActions::SetClickPlayer([](int, const PanelActions::ClickSound&, int32_t, int32_t) {});
    for (int i = 0; i < gPanelGaugeCount; ++i) {
      PanelGauge& g = *gPanelGauges[i];
      g.switchState = g.position = g.displayValue = 0;
    }
    for (int v = 0; v < 4; ++v) gSoundSystem.GetVoice(v).engineOn = 0;
    gReverseThrust1 = 0;
    gMagnetoDrop1 = gCarbHeatDrop = 0;
    gCowlFlapDrag = 0;
    PanelController::SetStarvationCount(0);
  }
  void TearDown() override {
    PanelActions::SetClickPlayer(nullptr);
    SetAircraft(nullptr);
    svc::EngineSound().ResetEngineSounds();
    gReverseThrust1 = 0;
    gMagnetoDrop1 = gCarbHeatDrop = 0;
    gCowlFlapDrag = 0;
    gFuelSelection = gFuelSelectionLeft = gFuelSelectionRight = 0;
    ResetFlightModelGlobals();
    gTachOffset = 0;
    gWorld.Reset();
    ScratchTest::TearDown();
  }
  // A flight standing on the runway with the engine running, brakes set, and its panel
  // section read the way a saved flight's is.
  void Park(int type, const std::string& panel, const std::string& motion = "fmPosY=496\r\n") {
    const std::string path = WorkFile("flight.flt");
    WriteHost(path, "[Aircraft]\r\ntype=" + std::to_string(type) + "\r\nfmGear=1\r\n" + motion +
                        "fmEngines=" + (type == 3 ? "3" : "1") +
                        "\r\ncrashdetect=0\r\n[Panel]\r\nmixture=31\r\nmixture2=31\r\n" + panel);
    type_ = type;
    ASSERT_TRUE(session_.Load(path));
    PanelController::LoadState(SettingsFile(path.c_str()));
    FlightSession::Apply("parkbrake", 1);
  }
  // Runs the flight on, with the panel's once-a-second starvation check at every whole second.
  void RunFor(double seconds) {
    const double end = session_.Seconds() + seconds;
    int second = static_cast<int>(session_.Seconds());
    session_.RunUntil(end, [&](const FlightSession& s) {
      if (static_cast<int>(s.Seconds()) == second) return;
      second = static_cast<int>(s.Seconds());
      PanelController::CheckFuelStarvation(type_);
    });
  }
  static void Run(const char* name) { ASSERT_TRUE(PanelActions::Run(name)) << name; }

  CockpitSubsystem panel_;
  testsupport::ScopedService<svc::CockpitService> installed_{&panel_};
  FlightSession session_;
  int type_ = 5;
};

TEST_F(EngineInputsTest, SelectorOffStarvesTheEngineAndDrainsNothing) {
  Park(5, "fuelSel=2\r\n");
  const double full1 = gFuelTank1, full2 = gFuelTank2;
  FlightSession::Apply("throttle", 80);
  RunFor(3);
  EXPECT_LT(gFuelTank1, full1) << "both tanks feed the running engine";
  EXPECT_LT(gFuelTank2, full2);
  Run("CycleFuelSwitch");  // right tank
  Run("CycleFuelSwitch");  // off
  ASSERT_EQ(gFuelSelector.GetPosition(), 0);
  const double left = gFuelTank1, right = gFuelTank2;
  RunFor(5);
  EXPECT_EQ(Fm().FMEngines & 1, 1) << "the lines still hold fuel";
  RunFor(2);
  EXPECT_EQ(Fm().FMEngines & 1, 0);
  EXPECT_FALSE(svc::EngineSound().IsVoiceRunning(2));
  EXPECT_EQ(gFuelTank1, left);
  EXPECT_EQ(gFuelTank2, right);
}

TEST_F(EngineInputsTest, OneMagnetoHoldsItsDropAndBothRestoreTheSpeed) {
  Park(5, "fuelSel=2\r\nignition=3\r\n");
  FlightSession::Apply("throttle", 100);
  RunFor(2);
  const int16_t both = Fm().FME1n1;
  ASSERT_GT(both, 1000);
  Run("SetIgnitionRightMag");
  const int drop = static_cast<int>(both * 0.065);
  EXPECT_EQ(gMagnetoDrop1, drop);
  RunFor(1);
  EXPECT_EQ(Fm().FME1n1, both - drop);
  RunFor(3);
  EXPECT_EQ(Fm().FME1n1, both - drop) << "the drop holds, it does not add up";
  Run("SetIgnitionBothMag");
  RunFor(1);
  EXPECT_EQ(Fm().FME1n1, both);
}

TEST_F(EngineInputsTest, CarburettorHeatDropsTheSpeedOfThe172) {
  SetAircraft(std::make_unique<Aircraft>());  // the 172, the type with a carburettor
  ASSERT_EQ(GetAircraft()->GetType(), 0);
  Park(0, "fuelSel=2\r\nignition=3\r\ncarbHeat=15\r\n");
  FlightSession::Apply("throttle", 100);
  RunFor(2);
  const int16_t cold = Fm().FME1n1;
  Run("ToggleCarbHeat");
  ASSERT_EQ(gCarbHeatKnob.GetValue(), 0);
  RunFor(2);
  EXPECT_EQ(Fm().FME1n1, cold - static_cast<int>(cold * 0.04));
  Run("ToggleCarbHeat");
  RunFor(1);
  EXPECT_EQ(Fm().FME1n1, cold);
}

TEST_F(EngineInputsTest, ReverseGivesNegativeThrustUntilItIsPutAway) {
  Park(3, "fuelSel=1\r\nfuelSel2=1\r\nignition=1\r\nignition2=1\r\n");
  RunFor(0.5);
  PanelActions::ReverseThrustEngine1();  // closed throttle on the ground
  ASSERT_EQ(gReverseThrust1, 1);
  FlightSession::Apply("throttle", 127);
  RunFor(2);
  EXPECT_EQ(Fm().FMRThrust, 1);
  EXPECT_GT(gReverseThrustRef, Fm().FMAdjThrust);
  PanelActions::ReverseThrustEngine1();  // refused with the throttle open
  EXPECT_EQ(gReverseThrust1, 1);
  Fm().FMThrot = 0;
  PanelActions::ReverseThrustEngine1();
  ASSERT_EQ(gReverseThrust1, 0);
  FlightSession::Apply("throttle", 127);
  RunFor(1);
  EXPECT_EQ(Fm().FMRThrust, 0);
  EXPECT_EQ(gReverseThrustRef, 0);
}

// Cowl flaps are the Bonanza's and the Baron's: their drag comes in a step at a time up to the
// goal the panel set, and a knob opened without a goal adds none.
TEST_F(EngineInputsTest, OpenCowlFlapsAddDragUpToTheirGoal) {
  auto dragAfter = [&](int32_t goal) {
    // 3,000 feet at 100 knots.
    Park(1, "fuelSel=1\r\n", "fmPosY=234057\r\nfmHVel=3276800\r\nfmTAVel=3276800\r\n");
    gCowlFlapDragApplied = 0;
    PanelActions::OpenCowlFlaps();
    gCowlFlapDrag = goal;  // what the cowl-flap key sets with the knob
    RunFor(2);
    EXPECT_EQ(gCowlFlapDragApplied, goal);
    return Fm().FMDrag;
  };
  const int32_t knobOnly = dragAfter(0);
  EXPECT_GT(dragAfter(6), knobOnly);
  // Closed again, the drag goes back a step at a time.
  PanelActions::CloseCowlFlaps();
  gCowlFlapDrag = 0;
  RunFor(2);
  EXPECT_EQ(gCowlFlapDragApplied, 0);
  // The mouse closing the knob while the drag still comes in leaves the goal as it was.
  gCowlFlapDrag = 6;
  RunFor(0.1);
  ASSERT_LT(gCowlFlapDragApplied, 6);
  PanelActions::CloseCowlFlaps();
  RunFor(2);
  EXPECT_EQ(gCowlFlapDragApplied, 6);
}

}  // namespace

// A saved flight's levers are where the keys go on from: the throttle key after loading a
// cruise lever adds its step to it instead of pulling the power back to one step above idle.
TEST_F(EngineInputsTest, KeysMoveTheLeversOnFromTheLoadedFlight) {
  Park(5, "fuelSel=2\r\nignition=3\r\n");
  const std::string path = WorkFile("cruise.flt");
  WriteHost(path, "[Panel]\r\nfuelSel=2\r\nignition=3\r\nthrottle=100\r\nmixture=20\r\n");
  CockpitMembers members(&svc::WorldMembers());
  ASSERT_TRUE(members.LoadSection(svc::FlightSection::Panel, SettingsFile(path.c_str())));
  FlightControls::ThrottleUp();
  EXPECT_EQ(gThrottleLever1.GetPosition(), 104);
  EXPECT_EQ(Fm().FMThrot, static_cast<int16_t>(104 * 258.015748));
  FlightControls::MixtureDown();
  EXPECT_EQ(gMixtureLever1.GetPosition(), 19);
}

// A flight the world loads takes its levers to the engines: the throttle read from the panel
// section reaches the flight model, and a mixture saved at cut-off stops the running engine.
TEST_F(EngineInputsTest, ALoadedFlightsLeversDriveTheEngine) {
  struct Case {
    int throttle, mixture;
    bool runs;
  } cases[] = {{100, 31, true}, {0, 0, false}};
  CockpitMembers members(&svc::WorldMembers());
  const testsupport::ScopedService<svc::WorldMemberService> installed(&members);
  for (const Case& c : cases) {
    SCOPED_TRACE("throttle " + std::to_string(c.throttle) + ", mixture " +
                 std::to_string(c.mixture));
    Park(5, "fuelSel=2\r\nignition=3\r\n");
    Fm().FMThrot = 0;
    const std::string path = WorkFile("saved.flt");
    WriteHost(path, "[Panel]\r\nfuelSel=2\r\nignition=3\r\nthrottle=" + std::to_string(c.throttle) +
                        "\r\nmixture=" + std::to_string(c.mixture) + "\r\n");
    ASSERT_TRUE(gWorld.LoadSituation(SettingsFile(path.c_str()), 0));
    EXPECT_EQ(Fm().FMThrot, static_cast<int16_t>(c.throttle * 258.015748));
    EXPECT_EQ((Fm().FMEngines & 1) != 0, c.runs);
  }
}
