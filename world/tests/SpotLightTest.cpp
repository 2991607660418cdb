/*
 * Checks the aircraft's spotlights: the light's projection, the switch logic, the lights each
 * aircraft type gets and the lit polygon on the ground. Most tests use the same light, placed at
 * (0, 5, -0.8) and aimed at (0, 60, -3). FlatGround stands in for the terrain and counts the
 * queries, while LevelAt places an unrotated aircraft, so expected positions can be worked out by
 * hand.
 */
#include "world/SpotLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Level ground at height 0.
class FlatGround : public SpotGround {
 public:
  // Only a segment that starts above the ground and ends on or below it hits, which also keeps the
  // divisor positive. From height 10 to -30 the crossing is at 10 / 40 = 0.25 of the way.
  bool Intersect(const Point3F& a, const Point3F& b, Point3F* hit, Point3F* normal) override {
    ++asked;
    if (a.z <= 0.0f || b.z > 0.0f) return false;
    const f32 t = a.z / (a.z - b.z);
    *hit = Point3F(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0f);
    *normal = Point3F(0.0f, 0.0f, 1.0f);
    return true;
  }
  int asked = 0;
};

// Divides by the fourth component, after which the light's window spans -1 to 1 on both axes. The
// point must not give a zero there.
void Clip(const SpotLight& light, const Point3F& p, f32* x, f32* y) {
  f32 v[4];
  light.GetLightMatrix().Apply(p, v);
  *x = v[0] / v[3];
  *y = v[1] / v[3];
}

// The offset of 100 and 200 lets the footprint test tell left from right at x = 100 and ahead from
// behind at y = 200.
Matrix3F LevelAt(f32 height) {
  Matrix3F m;
  m.Identity();
  m.kind = kRotationIdentity;
  m.t = Point3F(100.0f, 200.0f, height);
  return m;
}

TEST(SpotLightTest, TheAimProjectsToTheCentreAndTheRaysSpanTheWindow) {
  const SpotLight light({0, 5, -0.8f}, {0, 60, -3}, 0.9f, 25.0f);
  f32 x, y;
  Clip(light, {0, 60, -3}, &x, &y);
  EXPECT_NEAR(x, 0.0f, 1e-4f);
  EXPECT_NEAR(y, 0.0f, 1e-4f);
  for (int c = 0; c < 4; ++c) {
    for (const Point3F& p : {light.Near(c), light.Far(c)}) {
      Clip(light, p, &x, &y);
      EXPECT_NEAR(std::fabs(x), 1.0f, 1e-3f) << c;
      EXPECT_NEAR(std::fabs(y), 1.0f, 1e-3f) << c;
    }
  }
  // The rays reach ten times the aim's distance, centred on the aim's line.
  Point3F centre(0.0f, 0.0f, 0.0f);
  for (int c = 0; c < 4; ++c)
    centre = Point3F(centre.x + light.Far(c).x / 4, centre.y + light.Far(c).y / 4,
                     centre.z + light.Far(c).z / 4);
  EXPECT_NEAR(centre.x, 0.0f, 1e-2f);
  // From the light to the aim is 55 along y and -2.2 along z. Ten times that from the start gives
  // 5 + 550 = 555 and -0.8 - 22 = -22.8.
  EXPECT_NEAR(centre.y, 555.0f, 1e-2f);
  EXPECT_NEAR(centre.z, -22.8f, 1e-2f);
}

TEST(SpotLightTest, TheSwitchesNeedTheMasterAndNoCrashView) {
  struct Case {
    bool taxi, landing, master, crash, taxiOn, landingOn;
  } cases[] = {
      {true, true, true, false, true, true},   {true, false, true, false, true, false},
      {false, true, true, false, false, true}, {true, true, false, false, false, false},
      {true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    const SpotSwitches on = SpotLightsShining(c.taxi, c.landing, c.master, c.crash);
    EXPECT_EQ(on.taxi, c.taxiOn);
    EXPECT_EQ(on.landing, c.landingOn);
  }
}

TEST(SpotLightTest, EachTypeHasItsLights) {
  AircraftSpotLights lights;
  const int expected[][2] = {{1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 1}, {1, 1}};
  for (int type = 0; type < 6; ++type) {
    lights.Build(type);
    EXPECT_EQ(static_cast<int>(lights.Taxi().size()), expected[type][0]) << type;
    EXPECT_EQ(static_cast<int>(lights.Landing().size()), expected[type][1]) << type;
  }
  // The object still holds the lights of type 5 here, so an unknown type must clear both lists and
  // not just leave them.
  for (int type : {-1, 6}) {
    lights.Build(type);
    EXPECT_TRUE(lights.Taxi().empty() && lights.Landing().empty());
  }
}

TEST(SpotLightTest, TheFootprintLiesOnTheGroundAheadAndFades) {
  const SpotLight light({0, 5, -0.8f}, {0, 60, -3}, 0.9f, 25.0f);
  FlatGround ground;
  ClipVertex polygon[SpotLight::kMaxPolygon];
  const int count = light.GroundPolygon(LevelAt(10.0f), ground, 0.8f, polygon);
  ASSERT_GE(count, 3);
  bool left = false, right = false;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& v = polygon[i];
    EXPECT_NEAR(v.position.z, 0.0f, 1e-2f);
    EXPECT_GT(v.position.y, 200.0f);  // ahead of the aircraft
    EXPECT_GE(v.shade, 0.0f);
    // The shade peaks at a quarter of the strength passed in: 0.8 * 0.25 = 0.2.
    EXPECT_LE(v.shade, 0.8f * 0.25f + 1e-6f);
    left = left || v.position.x < 100.0f;
    right = right || v.position.x > 100.0f;
  }
  EXPECT_TRUE(left && right);

  // Daylight leaves a spot with no light in it.
  ASSERT_GE(light.GroundPolygon(LevelAt(10.0f), ground, 0.0f, polygon), 3);
  EXPECT_EQ(polygon[0].shade, 0.0f);
}

TEST(SpotLightTest, FarAboveTheGroundNothingIsCutAndNothingDraws) {
  const SpotLight light({0, 5, -0.8f}, {0, 60, -3}, 0.9f, 25.0f);
  FlatGround ground;
  ClipVertex polygon[SpotLight::kMaxPolygon];
  // The corner rays are only some 550 units long, so from height 5000 none reaches the ground.
  // Each of the four is still asked once.
  EXPECT_EQ(light.GroundPolygon(LevelAt(5000.0f), ground, 1.0f, polygon), 0);
  EXPECT_EQ(ground.asked, 4);
  // Without a Glide surface the light draws nothing at all.
  SpotLight lit({0, 5, -0.8f}, {0, 60, -3}, 0.9f, 25.0f);
  EXPECT_FALSE(lit.Render(LevelAt(10.0f), 1.0f, ground, 1.0f));
}

}  // namespace
