/*
 * Checks two pieces that are steered by settings: the choice of a detail preset from a clock
 * speed, and the flight model's debug watch. The preset tests read their result back out of the
 * world's scenery settings, so they need an initialised world on the headless platform. The watch
 * tests put an options file and a debug switch in place before building a watch, which has to find
 * both when it reads its options.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "aircraft/AutoComplex.h"
#include "aircraft/FMDebugWatch.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "aircraft/tests/AircraftFixture.h"
#include "app/World.h"
#include "app/sound/SoundSystem.h"
#include "platform/backend/Headless.h"
#include "platform/window/Window.h"

namespace {

// The presets write the world's scenery settings, which exist between Init and Shutdown.
class DetailPresetTest : public testsupport::ScratchTest {
 protected:
  void SetUp() override {
    setenv("KESTRO_PLATFORM", "headless", 1);
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    ScratchTest::SetUp();
    gSettings = SettingsFile(plat::GetFullPathName((program_ + "/kestro.ini").c_str()).c_str());
    gWorld.Reset();
    gWorld.Init(nullptr);
  }
  void TearDown() override {
    gSoundSystem.Shutdown();
    gWorld.Reset();
    plat::ShutdownWindowSystem();
    plat::headless::Reset();
    ScratchTest::TearDown();
  }
};

TEST_F(DetailPresetTest, TheFastestPresetTheClockReachesApplies) {
  struct Case {
    int mhz;
    int preset;
    int32_t terrainRange, terrainTexture, buildingDensity, runwayTexture;
  } cases[] = {{166, 166, 0, 1, 0, 1},
               {165, 133, 0, 1, 4, 0},
               {400, 200, 100, 1, 0, 1},
               {90, 90, 0, 0, 4, 0},
               {200, 200, 100, 1, 0, 1}};
  // The rows share one world, so each choice has to overwrite what the row before left. Going from
  // 90 to 200 changes all four settings: 0 to 100, 0 to 1, 4 to 0 and 0 to 1.
  for (const Case& c : cases) {
    const AutoComplex* chosen = AutoComplex::Choose(c.mhz);
    ASSERT_NE(chosen, nullptr) << c.mhz;
    EXPECT_EQ(chosen->GetMHz(), c.preset);
    EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(0), c.terrainRange) << c.mhz;
    EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(1), c.terrainTexture) << c.mhz;
    EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(4), c.buildingDensity) << c.mhz;
    EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(12), c.runwayTexture) << c.mhz;
  }
  // Slower than every preset: the settings stay.
  gWorld.SetSceneryGraphicsSetting(0, 37);
  // 90 is the slowest preset in the table above, so 89 just misses it. The 37 is a value none of
  // those rows writes, which makes a stray write visible.
  EXPECT_EQ(AutoComplex::Choose(89), nullptr);
  EXPECT_EQ(AutoComplex::Choose(-1), nullptr);
  EXPECT_EQ(gWorld.GetSceneryGraphicsSetting(0), 37);
}

class DebugWatchTest : public aircrafttest::AircraftTestBase {
 protected:
  // Names the first and the last watch and leaves out those between, so a test can tell a given
  // level, a given zero and a missing name (-1) apart.
  void WriteOptions() {
    WriteHost(program_ + "/FMDebug.Ini", "[Debug]\r\nFMPosX=3\r\nFMAdjThrust=0\r\n");
  }
};

TEST_F(DebugWatchTest, SwitchedOffTheWatchReadsNothingAndDoesNotToggle) {
  WriteOptions();
  FMDebugWatch watch;
  EXPECT_FALSE(watch.IsEnabled());
  // The file gives this watch level 3, so a 0 here shows that the file was not read.
  EXPECT_EQ(watch.GetLevel(0), 0);
  watch.ToggleDisplay(nullptr);
  EXPECT_FALSE(watch.IsDisplayOn());
}

TEST_F(DebugWatchTest, SwitchedOnItReadsALevelPerNameAndToggles) {
  WriteOptions();
  gSettings.PutInt("Debug", "DebugFM", 1);
  FMDebugWatch watch;  // read at first use, after the settings exist
  EXPECT_TRUE(watch.IsEnabled());
  EXPECT_EQ(watch.GetLevel(0), 3);
  EXPECT_EQ(watch.GetLevel(1), -1);
  EXPECT_EQ(watch.GetLevel(FMDebugWatch::kWatchCount - 1), 0);
  EXPECT_STREQ(FMDebugWatch::WatchName(FMDebugWatch::kWatchCount - 1), "FMAdjThrust");
  watch.ToggleDisplay(nullptr);
  EXPECT_TRUE(watch.IsDisplayOn());
  watch.ToggleDisplay(nullptr);
  EXPECT_FALSE(watch.IsDisplayOn());
  gFlightModelState.FMPosX = -42;
  EXPECT_EQ(FMDebugWatch::DescribeWatch(0), "FMPosX = -42");
  EXPECT_EQ(FMDebugWatch::DescribeWatch(1000), "");
  // The options are read again on request.
  gSettings.PutInt("Debug", "DebugFM", 0);
  watch.ReadOptions();
  EXPECT_FALSE(watch.IsEnabled());
}

}  // namespace
