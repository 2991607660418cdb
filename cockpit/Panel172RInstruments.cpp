// The 172R layout's attitude indicator, heading card, engine gauges, lamps, levers, trim
// wheel, flap indicator and switches, each at its place in the geometry table.
#include <cstdio>
#include <string>

#include "cockpit/AttitudeHorizon.h"
#include "cockpit/CardGauge.h"
#include "cockpit/CockpitSubsystem.h"
#include "cockpit/Panel172R.h"
#include "cockpit/Panel172RGeometry.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"

namespace Panel172R {

// Each group is drawn only if its own image is loaded, so one missing file does not blank the
// rest. Places are x from the geometry table and b plus the table's offset; the attitude indicator
// is the exception and takes its place from gAttitudeLayout.
void LayoutInstruments(int b) {
  namespace g = panel172r;
  GFXFont* ladder = GetFont(kAttitudeLadder);
  GFXFont* ring = GetFont(kAttitudeRing);
  if (ladder && ring) gAttitudeGauge.DrawAttitude(ladder, ring, gAttitudeLayout);
  if (GFXFont* card = GetFont(kHeadingCard))
    gHeadingCard.Draw(card, g::kHeadingCard.x, b + g::kHeadingCard.y);
  if (GFXFont* needles = GetFont(kSmallNeedles))
    gTachometer1.DrawTachometer(needles, GetBitmap(kHobbsDigits), g::kTachometer.x,
                                b + g::kTachometer.y);
  if (GFXFont* digits = GetFont(kDigits)) gDmeDisplay.DrawRadioLamps(digits, b);
  // The order must match kBarGaugeDy and kBarBottomLength, which are read with the same index.
  // With b at 14 the left fuel bar lands at 234 and the exhaust bar, third in the list, at 295.
  PanelGauge* const bars[6] = {&gFuelGaugeLeft,  &gFuelGaugeRight, &gEgtGauge1,
                               &gFuelFlowGauge1, &gOilTempGauge,   &gOilPressureGauge1};
  for (int i = 0; i < 6; ++i)
    bars[i]->DrawBarGauge(g::kBarGaugeX, b + g::kBarGaugeDy[i], g::kBarTopLength,
                          g::kBarBottomLength[i], g::kBarLow, g::kBarHigh, 5);
  if (GFXFont* misc = GetFont(kLeverImages)) {
    gMixtureLever1.DrawLever(misc, g::kMixtureLever.x, b + g::kMixtureLever.y, g::kLeverTravel);
    gThrottleLever1.DrawLever(misc, g::kThrottleLever.x, b + g::kThrottleLever.y, g::kLeverTravel);
    gElevatorTrimIndicator.DrawTrimIndicator(misc, g::kElevatorTrim.x, b + g::kElevatorTrim.y, 44);
  }
  if (GFXBitmap* flaps = GetBitmap(kFlapFrames))
    gFlapsIndicator.DrawFlapIndicator(flaps, g::kFlapIndicator.x, b + g::kFlapIndicator.y);
  GFXBitmap* switches = GetBitmap(kSwitchFrames);
  if (switches)
    gFuelSelector.DrawSelectorSwitch(switches, g::kFuelSelector.x, b + g::kFuelSelector.y, 7, 5);
  if (GFXBitmap* key = GetBitmap(kKeyFrames))
    gIgnitionSwitch.DrawSelectorSwitch(key, g::kIgnitionKey.x, b + g::kIgnitionKey.y, 2, 5);
  // The master, avionics and rocker switches all take their frames from this one bitmap, so they
  // are left out together; the ignition key above has its own.
  if (!switches) return;
  gMasterSwitch.DrawSplitSwitch(switches, g::kMasterSwitch.x, b + g::kMasterSwitch.y, 1, 5);
  gAvionicsSwitch.DrawSplitSwitch(switches, g::kAvionicsSwitch.x, b + g::kAvionicsSwitch.y, 0, 5);
  // The order must match kRockerX: pitot heat stands at x 100 and the fuel pump, last, at 229.
  PanelGauge* const rockers[7] = {&gPitotHeatSwitch,    &gStrobeSwitch,    &gBeaconSwitch,
                                  &gNavLightsSwitch,    &gTaxiLightSwitch, &gLandingLightSwitch,
                                  &gFuelBoostLeftSwitch};
  for (int i = 0; i < 7; ++i)
    rockers[i]->DrawRockerSwitch(switches, g::kRockerX[i], b + g::kRockerY, 5);
}

}  // namespace Panel172R

// Reports the gauges' current values as one line of text without drawing anything. The buffer is
// local, but returning a std::string copies it; text beyond 199 characters is cut off. The cast
// prints the low 16 bits of the pitch as a signed number, so 65526 reads as -10.
std::string DescribeInstruments() {
  char line[200];
  std::snprintf(line, sizeof line,
                "Instruments: tach=%d pitch=%d bank=%d card=%d bug=%d flaps=%d throttle=%d "
                "mixture=%d oilp=%d oilt=%d fuel=%d,%d key=%d master=%d",
                gTachometer1.value, static_cast<int16_t>(gAttitudeLayout.pitch),
                gAttitudeLayout.bank, gHeadingCard.displayAngle, gHeadingCard.headingBug,
                gFlapsIndicator.value, gThrottleLever1.displayValue, gMixtureLever1.displayValue,
                gOilPressureGauge1.needle1, gOilTempGauge.needle1, gFuelGaugeLeft.needle1,
                gFuelGaugeRight.needle1, gIgnitionSwitch.position, gMasterSwitch.switchState);
  return line;
}
