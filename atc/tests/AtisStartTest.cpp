// The road of a first call on the generated Bay Area data: COM1 tuned to the start-up
// airport's ATIS starts ATC there on the runway most into the wind, the broadcast is heard
// about five seconds later, and tuning away silences it.
#include <cmath>
#include <cstring>
#include <vector>

#include "atc/AtcController.h"
#include "atc/AtisBroadcast.h"
#include "atc/tests/ScriptedContext.h"
#include "atc/tests/SpeechFixture.h"
#include "navigation/FlightPlan.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/NavEnvironment.h"

namespace {

using atctest::SpeechTest;
using namespace atc;

struct PoweredRadios : NavEnvironment {
  bool IsMasterOn() override { return true; }
  bool IsAvionicsOn() override { return true; }
};

class AtisStartTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    ASSERT_TRUE(plat::SetCurrentDirectory(program_.c_str()));
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/USA.vol",
                               program_ + "/USA.vol");
    ASSERT_TRUE(gRegionResources.Mount("USA.vol", "USA"));
    gNavAidDatabase.SetRegion(0);
    gNavAidDatabase.LoadAirports();
    gNavAidDatabase.LoadIls();
    gFlightPlan.Clear();
    gFlightPlan.SetActive(0);
    gAtisBroadcast.Shutdown();
  }
  void TearDown() override {
    gAtisBroadcast.Shutdown();
    gAtisBroadcast.ClearQueue();
    gRegionResources.Unmount();
    gNavAidDatabase.ParseAirports(nullptr, 0);
    gNavAidDatabase.ParseIls(nullptr, 0);
    SpeechTest::TearDown();
  }
  const AirportRecord* Airport(const char* ident) {
    for (int i = 0; i < gNavAidDatabase.GetAirportCount(); ++i)
      if (std::strncmp(gNavAidDatabase.GetAirports()[i].ident, ident, 5) == 0)
        return &gNavAidDatabase.GetAirports()[i];
    return nullptr;
  }
  atctest::ScriptedWorld world;
  atctest::ScriptedContext& c = world.context;
  PoweredRadios radios;
  testsupport::ScopedService<NavEnvironment> radioSlot{&radios};
};

TEST_F(AtisStartTest, TuningTheAtisStartsAtcAndTheBroadcast) {
  ASSERT_TRUE(StartSound());
  const AirportRecord* oakland = Airport("KOAK");
  ASSERT_NE(oakland, nullptr);
  c.aircraft.x = oakland->x;
  c.aircraft.z = oakland->z;
  c.aircraft.onGround = true;
  c.type = 5;
  c.weather.windDirection = 280;
  c.weather.windSpeed = 10;
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  gRadioPanel.com1Radio.SetActiveFrequency(2850);  // 128.50, the field's ATIS
  OnRadioTuned();
  ASSERT_EQ(gAtc.atcOn, 1);
  EXPECT_STREQ(gAtc.atisAirport, "KOAK");
  EXPECT_STREQ(gAtc.atisFreq, "128.50");
  EXPECT_STREQ(gAtc.towerFreq, "118.30");
  EXPECT_TRUE(gAtisBroadcast.IsTuned());
  EXPECT_EQ(gAtcPilot.spSeq, kDeparture);
  // The two parallels of 28 lie nearest to a wind from 280.
  EXPECT_TRUE(std::strcmp(gAtc.toRwy, "28L") == 0 || std::strcmp(gAtc.toRwy, "28R") == 0)
      << gAtc.toRwy;
  EXPECT_EQ(gAtc.headRwy, gAtc.runways[static_cast<size_t>(gAtc.selRwy)].heading);
  // The taxi step aims at that runway's threshold.
  const StepTarget taxi = StepTargetFor(0);
  EXPECT_NEAR(taxi.x, gAtc.xRwy / 100.584 + 9437184.0, 1.0);
  EXPECT_NEAR(taxi.z, gAtc.zRwy / 100.584 + 5242880.0, 1.0);
  EXPECT_EQ(gAtc.patAlt, gAtc.elev / 100 * 100 + 1100);

  // About five seconds of 18th ticks later the broadcast is queued and playing.
  Ticks(18 * 4);
  EXPECT_EQ(gAtc.atisHeard, 0);
  Ticks(18 * 2);
  EXPECT_EQ(gAtc.atisHeard, 1);
  EXPECT_TRUE(gAtisBroadcast.IsSpeaking());
  EXPECT_TRUE(gAtisBroadcast.IsPlaying());
  EXPECT_EQ(gAtc.atisLetter, gAtisBroadcast.GetLetter());

  gRadioPanel.com1Radio.SetActiveFrequency(2400);
  OnRadioTuned();
  EXPECT_FALSE(gAtisBroadcast.IsTuned());
  Ticks(18);
  EXPECT_FALSE(gAtisBroadcast.IsSpeaking());
  EXPECT_FALSE(gAtisBroadcast.HasBuffer());
}

TEST_F(AtisStartTest, NoAtisIsHeardWithoutPower) {
  struct Dark : NavEnvironment {
    bool IsMasterOn() override { return false; }
  } dark;
  testsupport::ScopedService<NavEnvironment> slot(&dark);
  const AirportRecord* oakland = Airport("KOAK");
  ASSERT_NE(oakland, nullptr);
  c.aircraft.x = oakland->x;
  c.aircraft.z = oakland->z;
  gRadioPanel.audioPanel.SetButton(radio_button::kAudioCom1, 1);
  gRadioPanel.com1Radio.SetActiveFrequency(2850);
  OnRadioTuned();
  EXPECT_EQ(gAtc.atcOn, 0);
  EXPECT_FALSE(gAtisBroadcast.IsTuned());
}

}  // namespace
