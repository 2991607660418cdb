/*
 * Checks when the sky has stars, which settings hide the sun and moon, how daylight follows them
 * and which colours the horizon box draws. The fixture builds the weather first; its tests set the
 * world clock before they create the sky, and MoveObserver brings the bodies to a new time where a
 * test depends on it. Settings and debug lines live outside the fixture, so set-up resets them for
 * each test. The colour and band tests need no world, while the drawing test adds a palette, a
 * recording surface and a camera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/World.h"
#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXPalette.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"
#include "platform/kernel/System.h"
#include "world/weather/CelestialObject.h"
#include "world/weather/HorizonBox.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"
#include "world/weather/WeatherSubsystem.h"

namespace {

int gSettings[16];
// The source is a plain function with no context argument, so its answers come from the array
// above. An id outside 0 to 15 reads as 0, which is off, instead of running past the array.
int Setting(int id) { return id >= 0 && id < 16 ? gSettings[id] : 0; }

std::vector<std::string> gDebugLines;
void CollectDebug(const char* text, void*) { gDebugLines.emplace_back(text); }

// CalendarTime counts years from 1900 and months from 0, so 8 April 2024 goes in as year 124,
// month 3, day 8.
void SetClock(int year, int month, int day, int hour, int minute) {
  CalendarTime t;
  t.year = year - 1900;
  t.mon = month - 1;
  t.mday = day;
  t.hour = hour;
  t.min = minute;
  gWorld.GetClock().SetTime(t);
}

// A sky over the equator at Greenwich (the default map projection puts the aircraft there),
// with the weather and sky members built as the world builds them.
class SkyTest : public ::testing::Test {
 protected:
  // Every setting starts at 1, so a test switches off just what it is about. The setting source is
  // in place before a test can build a sky.
  void SetUp() override {
    for (int& s : gSettings) s = 1;
    Sky::SetSettingSource(&Setting);
    plat::SetDebugSink(&CollectDebug, nullptr);
    gDebugLines.clear();
    ASSERT_TRUE(members.Create(svc::WorldMember::Weather));
  }
  // Destroys in the reverse of the order of creation, sky before weather, and drops the two hooks
  // last so that they outlast both members.
  void TearDown() override {
    members.Destroy(svc::WorldMember::Sky);
    members.Destroy(svc::WorldMember::Weather);
    plat::SetDebugSink(nullptr, nullptr);
    Sky::SetSettingSource(nullptr);
  }
  // Kept out of SetUp so that a test can set the clock first. The reference is good until TearDown
  // destroys the sky.
  Sky& MakeSky() {
    EXPECT_TRUE(members.Create(svc::WorldMember::Sky));
    return *GetSky();
  }
  WeatherMembers members{nullptr};
};

TEST_F(SkyTest, StarsComeWithTheNightAndTheSettingAndGoWithEither) {
  SetClock(2024, 4, 8, 0, 0);  // midnight at Greenwich, new moon: both bodies down
  Sky& sky = MakeSky();
  sky.MoveObserver(Point3F(0, 0, 0));
  ASSERT_TRUE(sky.GetSun()->IsWellBelowHorizon());
  sky.Update();
  EXPECT_TRUE(sky.HasStars());
  // The two other entries are the sun and the moon, so the list falls back to 2 when the stars go.
  EXPECT_EQ(CelestialObject::GetList().size(), 2u + Sky::kStarCount);
  EXPECT_TRUE(sky.GetMoon()->IsNight());
  gSettings[Sky::kEnableStars] = 0;
  sky.Update();
  EXPECT_FALSE(sky.HasStars());
  EXPECT_EQ(CelestialObject::GetList().size(), 2u);
  ASSERT_FALSE(gDebugLines.empty());
  EXPECT_EQ(gDebugLines.back(), "Number of Celestial objects: 2\n");
  EXPECT_FALSE(sky.GetMoon()->IsNight() && sky.HasStars());
  gSettings[Sky::kEnableStars] = 1;
  // ApplySettings brings the stars back with no Update in between; the clock still says midnight,
  // which they need as well.
  sky.ApplySettings();
  EXPECT_TRUE(sky.HasStars());
  // By day the next update removes them whatever the setting.
  SetClock(2024, 4, 8, 12, 0);
  sky.MoveObserver(Point3F(0, 0, 0));
  sky.Update();
  EXPECT_FALSE(sky.HasStars());
}

// A change of the scenery graphics settings reaches the sun and the moon as it reaches the
// stars, not only at the sky's creation.
TEST_F(SkyTest, ASettingsChangeShowsAndHidesTheSunAndTheMoon) {
  SetClock(2024, 4, 8, 12, 0);
  Sky& sky = MakeSky();
  ASSERT_TRUE(sky.GetSun()->IsVisible());
  gSettings[Sky::kEnableSun] = 0;
  gSettings[Sky::kEnableMoon] = 0;
  members.Run(svc::WorldDuty::SceneryGraphicsApply);
  EXPECT_FALSE(sky.GetSun()->IsVisible());
  EXPECT_FALSE(sky.GetMoon()->IsVisible());
  gSettings[Sky::kEnableMoon] = 1;
  members.Run(svc::WorldDuty::SceneryGraphicsApply);
  EXPECT_FALSE(sky.GetSun()->IsVisible());
  EXPECT_TRUE(sky.GetMoon()->IsVisible());
}

TEST_F(SkyTest, DaylightIsCappedByDayAndFloorsAtNight) {
  // In late March the sun crosses the Greenwich meridian some seven minutes after twelve, hence
  // 12:07.
  SetClock(2024, 3, 20, 12, 7);  // the equinox sun overhead
  Sky& sky = MakeSky();
  sky.MoveObserver(Point3F(0, 0, 0));
  EXPECT_GT(sky.GetSun()->GetElevation(), 85);
  EXPECT_FLOAT_EQ(sky.GetDaylight(), 1.0f);
  EXPECT_DOUBLE_EQ(members.GetDaylight(), 1.0);
  SetClock(2024, 4, 8, 0, 0);
  sky.MoveObserver(Point3F(0, 0, 0));
  // With the sun and the moon both this low the daylight rests on its floor of 0.05 and does not
  // reach 0.
  ASSERT_LT(sky.GetSun()->GetElevation(), -14.25f);
  ASSERT_LT(sky.GetMoon()->GetElevation(), -14.25f);
  EXPECT_FLOAT_EQ(sky.GetDaylight(), 0.05f);
  // The light never comes from below 11.25 degrees.
  sky.Update();
  // The light points downward, so z is negative and asin(-z) is the height it comes from: a z of
  // about -0.195 gives 11.25 degrees, although the sun is far below the horizon.
  EXPECT_NEAR(std::asin(-sky.GetSunLightDirection().z) * 180 / 3.14159265, 11.25, 0.01);
}

TEST(HorizonBoxColourTest, GradientsAtNightAndAtFullDay) {
  GFXPaletteEntry entries[256] = {};
  entries[244] = {100, 150, 200, 0};
  std::unique_ptr<GFXPalette> palette(GFXPalette::CreateFromEntries(entries));
  const HorizonBox::Colour base = HorizonBox::Base(palette.get(), 244);
  EXPECT_FLOAT_EQ(base.blue, 200 / 255.0f);
  const HorizonBox::Colour night = HorizonBox::Bright(base, 0);
  EXPECT_FLOAT_EQ(night.red, base.red);
  EXPECT_FLOAT_EQ(night.blue, base.blue);
  // Full day doubles each channel and holds it at 1: red 100 becomes 200, while green 150 and blue
  // 200 would pass 255 and stop there.
  const HorizonBox::Colour day = HorizonBox::Bright(base, 1);
  EXPECT_FLOAT_EQ(day.red, 200 / 255.0f);
  EXPECT_FLOAT_EQ(day.green, 1.0f);
  EXPECT_FLOAT_EQ(day.blue, 1.0f);
  EXPECT_FLOAT_EQ(HorizonBox::Zenith(0).green, 0.0f);
  EXPECT_FLOAT_EQ(HorizonBox::Zenith(1).blue, 171 / 255.0f);
}

TEST(HorizonBoxColourTest, TheBandShowsFourteenPanelsThroughAFullTurn) {
  std::set<long> firsts;
  bool lastOdd = true;
  const float step = 2 * 3.14159265f / HorizonBox::kBandPanels;
  for (int k = 0; k < HorizonBox::kBandPanels; ++k) {
    float x = 0;
    bool odd = false;
    // A step is about 0.449 radians. For k = 0 the angle is 3.1416 - 0.1122 = 3.0294, and a
    // quarter of a 500-wide panel moves the start from -700 to -825.
    HorizonBox::BandPlacement(3.14159265f - (k + 0.25f) * step, &x, &odd);
    // A quarter panel in: the first panel starts a quarter of its width further left.
    EXPECT_NEAR(x, -700 - 125, 0.5) << k;
    EXPECT_NE(odd, lastOdd) << k;  // the halves of the texture alternate
    lastOdd = odd;
    firsts.insert(k);
  }
  EXPECT_EQ(firsts.size(), 14u);
}

// The two passes drawn through a camera at the origin looking north.
class HorizonBoxDrawTest : public SkyTest {
 protected:
  // The surface has its palette before the target is built on it, and the target is open before a
  // test draws. Entry 87 is made the haze colour, which is why the tests look for 87.
  void SetUp() override {
    SkyTest::SetUp();
    GFXPaletteEntry entries[256] = {};
    entries[244] = {90, 140, 220, 0};
    entries[87] = {180, 190, 200, 0};
    palette.reset(GFXPalette::CreateFromEntries(entries));
    palette->SetHazeColor(87);
    surface.SetPalette(palette.get(), 0, 256, 0);
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    SkyTest::TearDown();
  }
  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  // The surface gets a raw pointer to this palette. Being declared before the surface, the palette
  // is destroyed after it.
  std::unique_ptr<GFXPalette> palette;
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
};

TEST_F(HorizonBoxDrawTest, InstrumentConditionsDrawBothPassesInTheHazeAndNoBand) {
  SetClock(2024, 3, 20, 12, 7);
  Sky& sky = MakeSky();
  sky.MoveObserver(Point3F(0, 0, 0));
  HorizonBox& box = *sky.GetHorizonBox();
  const float north = 3.14159265f / 2;
  sky.Draw(true, north);
  EXPECT_EQ(box.GetLastPass(1).colourIndex, Sky::kClearColour);
  EXPECT_EQ(box.GetLastPass(0).colourIndex, 87);
  EXPECT_EQ(box.GetLastPass(0).bandPanels, 4);
  EXPECT_TRUE(box.GetLastPass(1).quadDrawn[4]);
  EXPECT_TRUE(box.GetLastPass(0).quadDrawn[1]);
  // The haze band's upper edge is the bright colour, its lower edge the base.
  EXPECT_GT(box.GetLastPass(0).upper[1].blue, box.GetLastPass(0).lower[1].blue);
  sky.Draw(false, north);
  EXPECT_EQ(box.GetLastPass(1).colourIndex, Sky::kCloudyColour);

  GetWeather()->SetImc(1);
  // Drops the polygons of the two earlier draws, so the loop below sees just those drawn in
  // instrument conditions.
  surface.polygons.clear();
  sky.Draw(true, north);
  EXPECT_EQ(box.GetLastPass(1).colourIndex, 87);
  EXPECT_EQ(box.GetLastPass(0).colourIndex, 87);
  EXPECT_EQ(box.GetLastPass(0).bandPanels, 0);
  for (const gfxtest::RecordedPolygon& p : surface.polygons) {
    EXPECT_EQ(p.colour, 87u);
    EXPECT_FALSE(p.flags & PolyTextured);
  }
}

}  // namespace
