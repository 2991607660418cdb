/*
 * Tests the aircraft itself: what loading type 5 sets up, how its settings persist, and the values
 * it derives for the panel, engine hours, position, camera shake and views. The first fixture runs
 * against the fake shape and has no art mounted, so it also shows that the aircraft works without
 * bitmaps. The second mounts the generated resource volume to check the real art and shape and to
 * draw the panel on a software surface. Changes to the fake view take effect only after the
 * matching update call, such as UpdatePanelTop or UpdateFrame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "aircraft/tests/AircraftFixture.h"
#include "app/resources/ResourceSet.h"
#include "engine3d/ClassItem.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "platform/kernel/System.h"

namespace {

using aircrafttest::AircraftTestBase;

class AircraftTest : public AircraftTestBase {};

TEST_F(AircraftTest, Type5LoadsItsRowShapeAndDefaults) {
  Aircraft& aircraft = LoadAircraft();
  EXPECT_EQ(aircraft.GetType(), 5);
  EXPECT_STREQ(aircraft.GetName(), "Cessna 172R Skyhawk");
  EXPECT_TRUE(aircraft.IsReady());
  EXPECT_FALSE(aircraft.IsLoading());
  EXPECT_EQ(objects.lastName, "172R");
  ASSERT_NE(aircraft.GetShape(), nullptr);
  ASSERT_NE(aircraft.GetShapeInstance(), nullptr);
  EXPECT_FLOAT_EQ(aircraft.GetHeightOffset(), 2.15075493f);
  EXPECT_FLOAT_EQ(aircraft.GetEyeHeight(), 2.15075493f);
  EXPECT_FLOAT_EQ(objects.shadowSize, 20.0f);  // the shadow takes the shape's size
  EXPECT_EQ(objects.shadowKind, 0);
  for (int which = 0; which < 4; ++which) EXPECT_NE(aircraft.GetAnimation(which), nullptr);
  // A fresh settings file: no Hobbs time, the 172R's panel heights.
  EXPECT_EQ(aircraft.GetHobbs(0), 0);
  EXPECT_EQ(aircraft.GetHobbs(1), 0);
  EXPECT_EQ(aircraft.GetPanelHeightMode0(), 171);
  EXPECT_EQ(aircraft.GetPanelHeightMode1(), 215);
  EXPECT_EQ(aircraft.GetMinPanelHeight(), 171);
  EXPECT_EQ(aircraft.GetMaxPanelHeight(), 340);
  aircraft.UpdatePanelTop();
  EXPECT_EQ(aircraft.GetPanelY(), 0);
  EXPECT_EQ(aircraft.GetPanelTop(), 171);
  // View mode 1 uses the second height, 215, and the panel moves down by the difference from the
  // minimum, 215 - 171 = 44. Looking to the side in direction 3 puts the top at 480, so no panel
  // rows remain.
  scenery.mode = 1;
  aircraft.UpdatePanelTop();
  EXPECT_EQ(aircraft.GetPanelY(), 44);
  EXPECT_EQ(aircraft.GetPanelTop(), 215);
  scenery.direction = 3;
  aircraft.UpdatePanelTop();
  EXPECT_EQ(aircraft.GetPanelTop(), 480);
  // The brakes and turbulence take the type's values.
  EXPECT_FLOAT_EQ(gBrakeFactor, 2.0f);
  // The gain is inversely proportional to the weight, so the weight has to be set by the load
  // before this is computed.
  EXPECT_FLOAT_EQ(gTurbulenceGain, 910.0f / gFlightModelState.FMDWeight);
  EXPECT_EQ(FlightModel::AircraftType(), 5);
}

TEST_F(AircraftTest, LoadsWithoutShapeOrArtAndStaysUsable) {
  // The fake now returns null for the shape. Its recorded shadow size starts at -1, which is how
  // the test can tell that no shadow was requested.
  objects.provide = false;
  Aircraft& aircraft = LoadAircraft();
  EXPECT_EQ(aircraft.GetType(), 5);
  EXPECT_EQ(aircraft.GetShape(), nullptr);
  EXPECT_EQ(aircraft.GetShapeInstance(), nullptr);
  EXPECT_EQ(aircraft.GetShadow(), nullptr);
  EXPECT_FLOAT_EQ(objects.shadowSize, -1.0f);  // no shadow is made without a shape
  EXPECT_EQ(aircraft.GetPanelBitmap(), nullptr);
  EXPECT_EQ(aircraft.GetCrashBitmap(), nullptr);
  // Every animation entry point copes with no shape.
  gFlightModelState.FMAil = 20000;
  for (int i = 0; i < 5; ++i) aircraft.StepFlight();
  aircraft.SetNavLights(1);
  aircraft.SetStrobes(1);
  aircraft.SetLandingLight(1);
  aircraft.RetractGear();
  aircraft.ExtendGear();
  aircraft.StartEngineAnimation(0);
  aircraft.UpdateEngineAnimation(1);
  aircraft.StopEngineAnimation(1);
  // With no art loaded, these have to return without using the null target surface.
  aircraft.DrawPanel(nullptr);
  aircraft.DrawPanelOverlay(nullptr);
  aircraft.DrawPanelLayout(nullptr);
  EXPECT_EQ(aircraft.GetNavLightsOn(), 1);
}

TEST_F(AircraftTest, EveryTypeOfASavedFlightFliesAsThe172R) {
  SetAircraft(std::make_unique<Aircraft>());
  // Covers a missing key, values above and below the range, and types inside it. The same aircraft
  // is reused, so an earlier type must not show through either.
  struct Case {
    const char* line;
  } cases[] = {{""},           {"type=6\r\n"}, {"type=-5\r\n"},
               {"type=0\r\n"}, {"type=3\r\n"}, {"type=5\r\n"}};
  for (const Case& c : cases) {
    const std::string path = WorkFile("flight.flt");
    WriteHost(path, std::string("[Aircraft]\r\n") + c.line);
    GetAircraft()->ReadType(SettingsFile(path.c_str()));
    EXPECT_EQ(GetAircraft()->GetType(), 5) << c.line;
    EXPECT_STREQ(GetAircraft()->GetName(), "Cessna 172R Skyhawk") << c.line;
  }
}

TEST_F(AircraftTest, HobbsMeterAndPanelHeightsRoundTripThroughTheSettings) {
  {
    Aircraft& aircraft = LoadAircraft();
    aircraft.AddHobbs(0, 12);
    aircraft.AddHobbs(1, 3);
    aircraft.SetPanelHeightMode0(200);
    aircraft.SetPanelHeightMode1(250);
    aircraft.SaveSettings();
  }
  EXPECT_EQ(gSettings.GetString("Hobbs Meter", "Cessna 172R Skyhawk", ""), "12,3");
  EXPECT_EQ(gSettings.GetString("Panel Heights", "Cessna 172R Skyhawk", ""), "200,250");
  // Loading makes a new aircraft, so these values can only have come from the settings file. The
  // panel offset follows the restored height: 200 - 171 = 29.
  Aircraft& again = LoadAircraft();
  EXPECT_EQ(again.GetHobbs(0), 12);
  EXPECT_EQ(again.GetHobbs(1), 3);
  EXPECT_EQ(again.GetPanelHeightMode0(), 200);
  EXPECT_EQ(again.GetPanelHeightMode1(), 250);
  EXPECT_EQ(again.GetPanelY(), 29);
  // While the crash picture is up the heights are not written.
  gCrashViewFlag = 1;
  again.SetPanelHeightMode0(300);
  again.SavePanelHeights();
  EXPECT_EQ(gSettings.GetString("Panel Heights", "Cessna 172R Skyhawk", ""), "200,250");
}

TEST_F(AircraftTest, TickSlowCountsRunningEngines) {
  // Meter 0 follows voice 1 and meter 1 follows voice 3. The first tick has no voice and adds
  // nothing, the next two count only meter 0, and the last counts both, giving 3 and 1.
  Aircraft& aircraft = LoadAircraft();
  aircraft.TickSlow();
  EXPECT_EQ(aircraft.GetHobbs(0), 0);
  sound.SetVoiceRunning(1, 1);
  aircraft.TickSlow();
  aircraft.TickSlow();
  sound.SetVoiceRunning(3, 1);
  aircraft.TickSlow();
  EXPECT_EQ(aircraft.GetHobbs(0), 3);
  EXPECT_EQ(aircraft.GetHobbs(1), 1);
}

TEST_F(AircraftTest, AltitudeStaysSignedBelowSeaLevel) {
  // Altitude is the vertical position plus the terrain offset, divided by 100.584, while height
  // leaves the offset out. With the offset at 256 x 100, the position of -256 x 30 gives an
  // altitude from 256 x 70, about 178, but a height of about -76. An unsigned conversion would
  // turn the negative values into huge positive ones.
  gFlightModelState.FMPosY = -256 * 30;
  scenery.terrainOffset = 0;
  EXPECT_LT(Aircraft::GetAltitude(), 0.0);
  EXPECT_NEAR(Aircraft::GetAltitude(), -256 * 30 / 100.584, 1e-9);
  scenery.terrainOffset = 256 * 100;
  EXPECT_NEAR(Aircraft::GetAltitude(), 256 * 70 / 100.584, 1e-9);
  EXPECT_NEAR(Aircraft::GetHeight(), -256 * 30 / 100.584, 1e-9);
  double position[3];
  gFlightModelState.FMPosX = 100584;
  Aircraft::GetPositionDouble(position);
  // The x position uses the same divisor, 100584 / 100.584 = 1000, and is then shifted by a fixed
  // origin.
  EXPECT_DOUBLE_EQ(position[0], 1000.0 + 9437184.0);
  EXPECT_DOUBLE_EQ(position[1], 5242880.0);
}

TEST_F(AircraftTest, CameraShakeAfterALoadWithTheEnginesOff) {
  // GetCameraShake changes state as it is read: successive calls flip the sign and advance the
  // vibration level, so adding or removing a call changes the values expected later. A shake needs
  // both the ground flag and a running engine voice; clearing the flag at the end stops it while
  // the voice still runs.
  Aircraft& aircraft = LoadAircraft();
  EXPECT_EQ(aircraft.IsJoltDone(), 1);
  gFlightModelState.FMOTG = 1;
  EXPECT_FLOAT_EQ(aircraft.GetCameraShake(), 0.0f);  // no engine heard
  sound.SetVoiceRunning(1, 1);
  // The strongest shake first, then it settles toward the level of the ground speed.
  EXPECT_FLOAT_EQ(aircraft.GetCameraShake(), -0.00255299f);
  EXPECT_FLOAT_EQ(aircraft.GetCameraShake(), 0.00255299f);
  EXPECT_EQ(aircraft.GetVibrationLevel(), 1);
  for (int i = 0; i < 40; ++i) aircraft.GetCameraShake();
  EXPECT_EQ(aircraft.GetVibrationLevel(), 12);
  gFlightModelState.FMOTG = 0;
  EXPECT_FLOAT_EQ(aircraft.GetCameraShake(), 0.0f);
}

TEST_F(AircraftTest, ViewWindowsAndPaletteNamesByView) {
  Aircraft& aircraft = LoadAircraft();
  Point2F a, b;
  float fov = 0;
  aircraft.GetViewWindow(-1, &a, &b, &fov);
  EXPECT_FLOAT_EQ(fov, 140.0f);
  EXPECT_FLOAT_EQ(a.x, -75.0f);
  EXPECT_FLOAT_EQ(b.y, -56.3f);
  aircraft.GetViewWindow(0, &a, &b, &fov);
  EXPECT_FLOAT_EQ(fov, 90.0f);
  EXPECT_FLOAT_EQ(a.y, 36.0f);
  // Window 1 is scaled to the part of the screen above the panel, so the top must be current
  // first: 62.958 x 171 / 480 is about 22.43.
  aircraft.UpdatePanelTop();
  aircraft.GetViewWindow(1, &a, &b, &fov);
  EXPECT_FLOAT_EQ(fov, 152.0f);
  EXPECT_FLOAT_EQ(a.y, static_cast<float>(62.9581413269043 * 171 / 480.0));

  // With direction 0 the view mode chooses the name; otherwise the direction decides, as mode 5
  // with direction 4 shows. The number passed in becomes the digit before the extension. When
  // there is no palette the call returns false and must leave the buffer as it was.
  struct Case {
    int mode, direction;
    const char* name;  // null: nothing written
  } cases[] = {{0, 0, "s_pnl3.pal"}, {1, 0, "s_pnl3.pal"}, {2, 0, "17R_f3.pal"},
               {3, 0, "17R_f3.pal"}, {4, 0, nullptr},      {0, 1, "17R_fl3.pal"},
               {5, 4, "17R_b3.pal"}, {0, 8, "17R_f3.pal"}, {0, 9, nullptr}};
  for (const Case& c : cases) {
    scenery.mode = c.mode;
    scenery.direction = c.direction;
    char out[32] = "untouched";
    EXPECT_EQ(aircraft.FormatViewPaletteName(3, out, sizeof out), c.name != nullptr);
    EXPECT_STREQ(out, c.name ? c.name : "untouched") << c.mode << " " << c.direction;
  }
}

// The generated common set holds everything the 172R loads.
class AircraftDataTest : public AircraftTestBase {
 protected:
  // The volume is copied into the scratch program folder because it is opened by its bare name. It
  // is opened twice: once as the common resource set for bitmaps, and once as a provider for the
  // resource finder, which the shape load uses. The engine classes are registered before any shape
  // is read.
  void SetUp() override {
    AircraftTestBase::SetUp();
    std::filesystem::copy_file(std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol",
                               program_ + "/Common.Vol");
    ASSERT_TRUE(gCommonResources.Mount("Common.Vol", "Common"));
    RegisterEngineClasses();
    ASSERT_TRUE(volume.Open("Common.Vol"));
    ResourceFinder::PushProvider(&volume);
  }
  // Order matters: the aircraft goes first, while the resources behind its art are still mounted,
  // and the provider is popped before the volume member it points to is destroyed.
  void TearDown() override {
    SetAircraft(nullptr);
    ResourceFinder::PopProvider();
    gCommonResources.Unmount();
    AircraftTestBase::TearDown();
  }
  VolumeRStream volume;
};

TEST_F(AircraftDataTest, ThePanelArtAndTheShapeOfThe172RLoad) {
  // The shape is loaded directly because the aircraft gets its own from the fake. The nodes
  // checked are the ones the fake gives sequences to, which keeps the fake in step with the real
  // data.
  std::unique_ptr<RKShape> shape = RKShape::Load("172R", nullptr);
  ASSERT_NE(shape, nullptr);
  RKShapeInstance instance(shape.get(), 1);
  for (int node : {0, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 23})
    EXPECT_GT(instance.GetNodeFrameCount(node), 1) << node;
  EXPECT_EQ(instance.GetNodeFrameCount(18), 13);

  Aircraft& aircraft = LoadAircraft();
  GFXBitmap* panel = aircraft.GetPanelBitmap();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetWidth(), 640);
  // The art covers the rows from the panel top to the bottom of the screen: 480 - 171 = 309.
  EXPECT_EQ(panel->GetHeight(), 480 - 171);
  EXPECT_TRUE(panel->flags & kBitmapTransparent);
  EXPECT_NE(aircraft.GetCrashBitmap(), nullptr);
  // The same view mode loads nothing again.
  aircraft.LoadPanelArt();
  EXPECT_EQ(aircraft.GetPanelBitmap(), panel);
  scenery.mode = 2;
  aircraft.UpdateFrame();
  ASSERT_NE(aircraft.GetPanelBitmap(), nullptr);
  EXPECT_EQ(aircraft.GetPanelBitmap()->GetWidth(), 240);
  for (int direction = 1; direction <= 7; ++direction) {
    scenery.direction = direction;
    aircraft.UpdateFrame();
    EXPECT_NE(aircraft.GetOutsideFrameBitmap(), nullptr) << direction;
    EXPECT_EQ(aircraft.GetOutsideFrameDirection(), direction);
  }
  // The panel draws below its top edge and the gauges restore pieces of it.
  scenery.mode = scenery.direction = 0;
  aircraft.UpdateFrame();
  aircraft.UpdatePanelTop();
  // The draw table is global, so the previous one is kept and put back once drawing is done.
  const GFXDrawTable* previous = GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
  std::unique_ptr<GFXMemSurface> screen(GFXMemSurface::Create(640, 480, 8));
  ASSERT_NE(screen, nullptr);
  GFXBitmap* pixels = screen->GetBitmap();
  // The surface stays locked while it is drawn to and its pixels are read through raw addresses.
  screen->AddLock();
  aircraft.DrawPanel(screen.get());
  GFXBitmap* art = aircraft.GetPanelBitmap();
  // Art row 0 lands on screen row 171, so screen row 271 must match art row 100. Screen row 100
  // lies above the panel and keeps its initial 0.
  EXPECT_EQ(*pixels->GetAddress(320, 171 + 100), *art->GetAddress(320, 100));
  EXPECT_EQ(*pixels->GetAddress(320, 100), 0);
  *pixels->GetAddress(110, 171 + 70) = 1;
  // The pixel just overwritten, at screen row 241, lies inside the piece copied back: art rows 60
  // to 80 go to screen row 231 onward, so it regains the value of art row 70.
  aircraft.BlitPanelPart(screen.get(), RectI(100, 60, 120, 80), Point2I(100, 171 + 60), 0);
  EXPECT_EQ(*pixels->GetAddress(110, 171 + 70), *art->GetAddress(110, 70));
  screen->ReleaseLock();
  GFXMemSurface::SetDrawTable(previous);
  // The loaded bitmap belongs to the caller, hence the owning pointer.
  std::unique_ptr<GFXBitmap> shadow(gCommonResources.LoadBitmap("shad0.bmp", 0));
  EXPECT_NE(shadow, nullptr);
  std::unique_ptr<GFXBitmap> gps(gCommonResources.LoadBitmap("172_gps.bmp", 0));
  EXPECT_NE(gps, nullptr);
}

}  // namespace
