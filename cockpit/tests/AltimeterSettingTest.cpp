/*
 * Feeds SetAltimeterSetting four pressures and reads the shared gAltimeterGauge back: settings are
 * held to 2810 through 3100, so 3199 becomes 3100 and 2400 becomes 2810, and each call raises the
 * cleared redraw flag.
 */
#include <gtest/gtest.h>

#include "cockpit/CockpitSubsystem.h"
#include "cockpit/PanelGauge.h"

namespace {

TEST(AltimeterSettingTest, TheWeathersPressureSetsTheAltimeterWithinItsScale) {
  CockpitSubsystem cockpit;
  const int16_t kept = gAltimeterGauge.GetAltimeterSetting();
  struct Case {
    int16_t in, out;
  };
  for (const Case& c : {Case{2992, 2992}, Case{3199, 3100}, Case{2400, 2810}, Case{3100, 3100}}) {
    gAltimeterGauge.SetForceRedraw(0);
    cockpit.SetAltimeterSetting(c.in);
    EXPECT_EQ(gAltimeterGauge.GetAltimeterSetting(), c.out) << c.in;
    EXPECT_EQ(gAltimeterGauge.GetForceRedraw(), 1);
  }
  gAltimeterGauge.SetAltimeterSetting(kept);
  gAltimeterGauge.SetForceRedraw(0);
}

}  // namespace
