/*
 * Runs a GridSurvey from start to finish and checks where it puts the aircraft and how it reports
 * its end. The survey proposes positions from a worker thread, while the test thread stands in for
 * the main loop by polling it and reading the result from the global flight model state. Each test
 * calls Start and then drains the survey through the fixture's loop, which returns the distinct
 * positions and headings seen. Settings travel through an ini file in the scratch folder, so a
 * test that needs some must write them before Start.
 */
#include "world/survey/GridSurvey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/SceneryServices.h"
#include "testsupport/ScopedService.h"
#include "testsupport/ScratchFolder.h"

namespace {

constexpr int32_t kA = GridSurvey::kAreaStep;

using Visit = std::tuple<int32_t, int32_t, int>;  // x, z, heading

class GridSurveyTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    gFlightModelState = FlightModelState();
    ini_ = WorkFile("search.ini");
    std::replace(ini_.begin(), ini_.end(), '/', '\\');
    survey_.SetSettingsName(ini_);
    survey_.SetHooks({[this](Point2I) { return tiles_; },
                      [this](bool completed) { reports_.push_back(completed); }, [] {}});
  }
  void TearDown() override {
    // The hooks capture this fixture, so a survey left running, for instance by a failed ASSERT,
    // is run out before the fixture goes.
    survey_.Poll(0);
    RunMainLoop();
    ScratchTest::TearDown();
  }
  // The main loop as the frame driver and the slew tick run it: a proposal is applied on
  // the slew tick, and the worker is let go once the frame after it has been drawn.
  std::vector<Visit> RunMainLoop(size_t stopAfter = 1000) {
    std::vector<Visit> visits;
    // Bounds a survey that never ends: 20000 rounds with a sleep of at least 200 microseconds are
    // four seconds or more.
    for (int i = 0; i < 20000; ++i) {
      const int state = survey_.Poll(1);
      if (state == 0 && !survey_.IsRunning()) break;
      const FlightModelState& fm = gFlightModelState;
      const Visit now{fm.FMPosX, fm.FMPosZ, fm.FMHead};
      // Polls that find the aircraft where it was add nothing, so a visit counts once however long
      // it is held.
      if (state >= 2 && (visits.empty() || visits.back() != now)) {
        visits.push_back(now);
        // Leaving before Poll(2) keeps the survey waiting at this visit, so a caller can act in
        // the middle of a run.
        if (visits.size() >= stopAfter) break;
        survey_.Poll(2);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return visits;
  }
  void WriteIni(const std::string& text) { WriteHost(WorkFile("search.ini"), text); }

  GridSurvey survey_;
  std::string ini_;
  bool tiles_ = true;
  std::vector<bool> reports_;
};

TEST_F(GridSurveyTest, AreaByAreaVisitsTheAreasInRasterOrder) {
  survey_.Start(Point2I(0, 0), Point2I(2 * kA, 2 * kA), Point2I(0, 0), 2);
  // Two by two areas, each visited at its centre: x runs fastest and rows go towards negative z.
  const std::vector<Visit> expected = {{kA / 2, -kA / 2, 0},
                                       {kA + kA / 2, -kA / 2, 0},
                                       {kA / 2, -kA - kA / 2, 0},
                                       {kA + kA / 2, -kA - kA / 2, 0}};
  EXPECT_EQ(RunMainLoop(), expected);
  EXPECT_EQ(reports_, std::vector<bool>{true});
  EXPECT_NE(ReadHost(WorkFile("search.ini")).find("Grid=03-10"), std::string::npos);
}

TEST_F(GridSurveyTest, EachCellIsSeenInEveryDirectionAppliedOnTheMainThread) {
  WriteIni("[SearchPattern]\r\nNumDirections=4\r\n");
  gFlightModelState.FMHead = 1234;
  survey_.Start(Point2I(0, 0), Point2I(kA, kA), Point2I(0, 0), 2);
  // The worker has its first proposal ready, but only the slew tick moves the aircraft.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gFlightModelState.FMHead, 1234);
  EXPECT_EQ(gFlightModelState.FMPosX, 0);
  // Four directions split a turn of 65536 units into steps of 16384, starting from 0 and not from
  // the aircraft's own 1234.
  const std::vector<Visit> expected = {{kA / 2, -kA / 2, 0},
                                       {kA / 2, -kA / 2, 16384},
                                       {kA / 2, -kA / 2, 32768},
                                       {kA / 2, -kA / 2, 49152}};
  EXPECT_EQ(RunMainLoop(), expected);
}

TEST_F(GridSurveyTest, ResumeStartsAtTheStoredPositionAndHeading) {
  WriteIni("[SearchInfo]\r\nplane_pos_x=" + std::to_string(kA / 2) +
           "\r\nplane_pos_z=" + std::to_string(-kA - kA / 2) +
           "\r\nplane_pos_y=5000\r\nplane_heading=0\r\n"
           "[LastSearch]\r\nSearchLocX=0\r\nSearchLocY=0\r\nSearchSizeX=" +
           std::to_string(2 * kA) + "\r\nSearchSizeY=" + std::to_string(2 * kA) +
           "\r\nSearchStepX=0\r\nSearchStepY=0\r\nSearchPattern=2\r\n");
  // Everything passed is zero, so the rectangle and pattern come from the ini. The stored position
  // is the second row's first area, which leaves two of the four visits.
  survey_.Start(Point2I(0, 0), Point2I(0, 0), Point2I(0, 0), 0);
  const std::vector<Visit> expected = {{kA / 2, -kA - kA / 2, 0}, {kA + kA / 2, -kA - kA / 2, 0}};
  EXPECT_EQ(RunMainLoop(), expected);
  EXPECT_EQ(gFlightModelState.FMPosY, 5000);
}

TEST_F(GridSurveyTest, ARectangleWithoutTilesEndsAtOnce) {
  tiles_ = false;
  survey_.Start(Point2I(0, 0), Point2I(4 * kA, 4 * kA), Point2I(kA / 4, kA / 4), 1);
  EXPECT_TRUE(RunMainLoop().empty());
  // Finding nothing to visit still counts as completed, hence true.
  EXPECT_EQ(reports_, std::vector<bool>{true});
}

TEST_F(GridSurveyTest, StartingAgainCancelsTheRunningSurvey) {
  survey_.Start(Point2I(0, 0), Point2I(2 * kA, 2 * kA), Point2I(0, 0), 2);
  ASSERT_EQ(RunMainLoop(1).size(), 1u);
  survey_.Start(Point2I(0, 0), Point2I(kA, kA), Point2I(0, 0), 2);
  // The cancelled run reports false within the second Start, before any further poll.
  EXPECT_EQ(reports_, std::vector<bool>{false});
  EXPECT_EQ(RunMainLoop().size(), 1u);
  EXPECT_EQ(reports_, (std::vector<bool>{false, true}));
}

// The out-of-scenery notice keeps quiet while a survey moves the aircraft: the scenery
// answers the survey's state.
TEST_F(GridSurveyTest, TheSceneryAnswersTheSurveysStateWhileItRuns) {
  const testsupport::ScopedService<svc::GridSurveyService> slot(&survey_);
  EXPECT_EQ(svc::Scenery().GetSurveyState(), 0);
  survey_.Start(Point2I(0, 0), Point2I(2 * kA, 2 * kA), Point2I(0, 0), 2);
  // The state is already non-zero when Start returns, with no poll needed.
  EXPECT_NE(svc::Scenery().GetSurveyState(), 0);
  RunMainLoop();
  EXPECT_EQ(svc::Scenery().GetSurveyState(), 0);
}

}  // namespace
