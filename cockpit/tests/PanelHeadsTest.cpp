// The DME head, the audio panel and the trim wheels as the shell, the plan files and the
// trims reach them through the cockpit service.
#include <gtest/gtest.h>

#include "cockpit/CockpitSubsystem.h"
#include "cockpit/PanelGauge.h"

namespace {

using svc::PanelGaugeId;

TEST(PanelHeadsTest, TrimWheelsClickForwardAndBackWrappingWithinTheirLimit) {
  CockpitSubsystem cockpit;
  struct Case {
    int16_t position;
    int step, limit;
    int16_t after;
  };
  for (const Case& c : {Case{0, 1, 3, 1}, Case{3, 1, 3, 0}, Case{0, -1, 3, 3}, Case{0, -1, 2, 2},
                        Case{2, -1, 3, 1}}) {
    gElevatorTrimIndicator.position = c.position;
    gElevatorTrimIndicator.value = 5;
    gElevatorTrimIndicator.dirty = 0;
    cockpit.StepWheel(PanelGaugeId::ElevatorTrimIndicator, c.step, c.limit);
    EXPECT_EQ(gElevatorTrimIndicator.position, c.after) << c.position << " " << c.step;
    EXPECT_EQ(gElevatorTrimIndicator.value, 5 + c.step);  // the running count goes on
    EXPECT_EQ(gElevatorTrimIndicator.dirty, 1);
  }
  gRudderTrimIndicator.position = 1;
  cockpit.StepWheel(PanelGaugeId::RudderTrimIndicator, -1, 3);
  EXPECT_EQ(gRudderTrimIndicator.position, 0);
  gAileronTrimIndicator.position = 0;
  cockpit.StepWheel(PanelGaugeId::AileronTrimIndicator, -1, 2);
  EXPECT_EQ(gAileronTrimIndicator.position, 2);
  // A lever is no wheel.
  const int16_t throttle = gThrottleLever1.position;
  cockpit.StepWheel(PanelGaugeId::ThrottleLever1, 1, 3);
  EXPECT_EQ(gThrottleLever1.position, throttle);
  for (PanelGauge* g : {&gElevatorTrimIndicator, &gRudderTrimIndicator, &gAileronTrimIndicator})
    g->position = 0, g->value = 0, g->dirty = 0;
}

TEST(PanelHeadsTest, TheDmeHeadListensToNavOneAtStartAndAfterAnAircraftChange) {
  CockpitSubsystem cockpit;
  for (int i = 0; i < 3; ++i) gDmeIndicator.button[i] = i == 2;
  gAudioPanelHead.button[0] = gAudioPanelHead.button[1] = 0;
  cockpit.StartupIndicators();
  EXPECT_EQ(gDmeIndicator.button[0], 1);
  EXPECT_EQ(gAudioPanelHead.button[0], 1);
  EXPECT_EQ(gAudioPanelHead.button[1], 1);
  // What a new aircraft type asks: N1 on, HLD and N2 released.
  gDmeIndicator.button[1] = 1;
  gDmeIndicator.dirty = 0;
  cockpit.SetIndicator(PanelGaugeId::DmeHead, 1);
  cockpit.SetButton2(PanelGaugeId::DmeHead, 0);
  cockpit.SetButton3(PanelGaugeId::DmeHead, 0);
  EXPECT_EQ(gDmeIndicator.button[0], 1);
  EXPECT_EQ(gDmeIndicator.button[1], 0);
  EXPECT_EQ(gDmeIndicator.button[2], 0);
  EXPECT_EQ(gDmeIndicator.dirty, 1);
  for (int i = 0; i < 3; ++i) gDmeIndicator.button[i] = 0;
  gAudioPanelHead.button[0] = gAudioPanelHead.button[1] = 0;
}

}  // namespace
