#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

Matrix3F Identity() {
  Matrix3F m;
  m.Identity();
  m.kind = kRotationIdentity;
  m.t.Set(0, 0, 0);
  return m;
}

RKObjectVertex Vertex(const Point3F& n) { return {Point3F(0, 0, 0), n}; }

TEST(NormalTable, UnitVectorsWithExactlyTheListedRepeats) {
  for (u32 i = 0; i < kNormalTableSize; ++i)
    EXPECT_NEAR(NormalFromIndex(i)->Length(), 1.0, 1e-5) << i;
  const u32 pairs[6][2] = {{17, 111}, {22, 97}, {36, 142}, {51, 219}, {64, 205}, {132, 153}};
  u32 equal = 0;
  for (u32 i = 0; i < kNormalTableSize; ++i) {
    for (u32 j = i + 1; j < kNormalTableSize; ++j) {
      if (*NormalFromIndex(i) != *NormalFromIndex(j)) continue;
      ++equal;
      bool listed = false;
      for (const auto& p : pairs) listed = listed || (p[0] == i && p[1] == j);
      EXPECT_TRUE(listed) << i << " " << j;
    }
  }
  EXPECT_EQ(equal, 6u);
  EXPECT_FLOAT_EQ(NormalFromIndex(0)->x, 0.565061f);
  EXPECT_FLOAT_EQ(NormalFromIndex(255)->z, 0.979024f);
  EXPECT_EQ(NormalFromIndex(256), NormalFromIndex(0));
}

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sun.type = kLightDirectional;
    sun.SetDirection(0, 0, -1);  // straight down
    sun.SetColour(1.0f, 0.5f, 0.25f);
    set.AddLight(&sun);
  }
  void TearDown() override { set.Deactivate(); }

  RKLight sun;
  RKLightSet set;
};

TEST_F(LightTest, DirectionalLightValues) {
  set.BeginFrame();
  EXPECT_EQ(GetCurrentLightSet(), &set);
  set.PrepareLights(Point3F(0, 0, 0), 1.0f);
  i32 out[3];
  // Facing the light: the full colour; at right angles half; facing away nothing.
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 65535);
  EXPECT_EQ(out[1], 32768);
  EXPECT_EQ(out[2], 16384);
  set.ShadeVertex(Vertex(Point3F(1, 0, 0)), out);
  EXPECT_EQ(out[0], 32768);
  EXPECT_EQ(out[1], 16384);
  set.ShadeVertex(Vertex(Point3F(0, 0, -1)), out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 0);
  // Ambient adds in, and a channel past the top is held at 65535.
  set.SetAmbient(0.5f, 0.0f, 0.0f);
  set.ShadeVertex(Vertex(Point3F(0, 0, -1)), out);
  EXPECT_EQ(out[0], 32768);
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 65535);
  // The normal table's entries shade like the vectors they hold.
  i32 byIndex[3];
  set.ShadeVertexByNormalIndex(Point3F(0, 0, 0), 31, byIndex);
  set.ShadeVertex(Vertex(*NormalFromIndex(31)), out);
  EXPECT_EQ(byIndex[1], out[1]);
  // The world form lights only faces turned towards it, without the half for a right angle.
  set.ShadeWorldVertex(Vertex(Point3F(1, 0, 0)), out);
  EXPECT_EQ(out[1], 0);
  set.ShadeWorldVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[1], 32768);
}

TEST_F(LightTest, TheDirectionTurnsIntoTheObjectsSpace) {
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  InitPolygonTarget(&target, &surface);
  BeginPolygonTarget(&target);
  const f32 window[4] = {-1, 1, 1, -1};
  RKPerspectiveCamera camera(RectI(0, 0, 99, 99), window, 1.0f, 1.0f, 0);
  camera.SetViewTransform(Identity());
  camera.Activate();
  set.BeginFrame();
  // An object turned over about x: its up is the world's down.
  Matrix3F turned;
  turned.Set(EulerF(3.14159265f, 0, 0), Point3F(0, 0, 0));
  camera.SetObjectTransform(turned);
  EXPECT_EQ(set.hasObject, 1);
  EXPECT_EQ(set.lightsPrepared, 0);
  set.PrepareLights(Point3F(0, 0, 0), 1.0f);
  EXPECT_EQ(set.lightsPrepared, 1);
  EXPECT_NEAR(sun.vector.z, 1.0f, 1e-5);
  i32 out[3];
  set.ShadeVertex(Vertex(Point3F(0, 0, -1)), out);  // the object's underside faces the sky
  EXPECT_EQ(out[0], 65535);
  camera.EndFrame();
  EndPolygonTarget(&target);
}

TEST_F(LightTest, ShadowMapsDarkenByTheObjectsCell) {
  const u8 cells[4] = {255, 51, 255, 255};  // 2 x 2, cell (1, 0) in shadow
  sun.shadowMap.cells = cells;
  sun.shadowMap.cellCount = 4;
  sun.shadowMap.mask = 1;
  sun.shadowMap.rowShift = 1;
  sun.shadowMap.scale = 0.1f;
  set.BeginFrame();
  set.PrepareLights(Point3F(15, 5, 0), 1.0f);
  EXPECT_FLOAT_EQ(sun.shadowFactor, 0.2f);
  i32 out[3];
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 13107);
  // A map too short for the mask reads as no shadow rather than past its end.
  sun.shadowMap.cellCount = 1;
  set.PrepareLights(Point3F(15, 5, 0), 1.0f);
  EXPECT_FLOAT_EQ(sun.shadowFactor, 1.0f);
}

TEST(PointLight, RangeAndAttenuation) {
  RKLight lamp;
  lamp.type = kLightPoint;
  lamp.SetPosition(0, 0, 10);
  lamp.SetColour(1, 1, 1);
  lamp.SetAttenuation(2.0f, 0.0f, 0.0f, 10.0f);
  RKLightSet set;
  set.AddLight(&lamp);
  set.BeginFrame();
  i32 out[3];
  // At exactly the range it still lights; far from the small object one direction serves all.
  set.PrepareLights(Point3F(0, 0, 0), 0.1f);
  EXPECT_EQ(lamp.pointState, 2u);
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 32768);
  set.ShadeVertex(Vertex(Point3F(0, 0, -1)), out);
  EXPECT_EQ(out[0], 0);
  // Near a large object it is worked out per vertex.
  set.PrepareLights(Point3F(0, 0, 0), 5.0f);
  EXPECT_EQ(lamp.pointState, 1u);
  set.ShadeVertex({Point3F(0, 0, 5), Point3F(0, 0, 1)}, out);
  EXPECT_EQ(out[2], 32768);
  // Just beyond the range: nothing.
  lamp.SetAttenuation(2.0f, 0.0f, 0.0f, 9.99f);
  lamp.prepared = 0;
  set.PrepareLights(Point3F(0, 0, 0), 0.1f);
  EXPECT_EQ(lamp.pointState, 0u);
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 0);
  set.Deactivate();
  EXPECT_EQ(GetCurrentLightSet(), nullptr);
  EXPECT_EQ(lamp.active, 0);
  EXPECT_EQ(lamp.ShadeVertex, nullptr);
}

TEST(LightSet, HoldsTenLightsAndPassesByUnknownTypes) {
  RKLight lights[11];
  RKLightSet set;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(set.AddLight(&lights[i]));
  EXPECT_FALSE(set.AddLight(&lights[10]));
  EXPECT_FALSE(set.AddLight(nullptr));
  EXPECT_EQ(set.GetCount(), 10);
  // Types 0 (never set) and 7 have no functions: the set shades with the ambient only.
  lights[3].type = 7;
  set.SetAmbient(0.25f, 0.25f, 0.25f);
  set.BeginFrame();
  EXPECT_EQ(lights[3].active, 0);
  EXPECT_EQ(lights[3].Prepare, nullptr);
  set.PrepareLights(Point3F(0, 0, 0), 1.0f);
  i32 out[3];
  set.ShadeVertex(Vertex(Point3F(0, 0, 1)), out);
  EXPECT_EQ(out[0], 16384);
  set.Deactivate();
}

TEST(LightSet, WithLightingOffTheCameraLeavesSetsAlone) {
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  InitPolygonTarget(&target, &surface);
  BeginPolygonTarget(&target);
  RKLightSet set;
  set.hasObject = 1;
  set.lightsPrepared = 1;
  ASSERT_EQ(GetCurrentLightSet(), nullptr);
  const f32 window[4] = {-1, 1, 1, -1};
  RKPerspectiveCamera camera(RectI(0, 0, 99, 99), window, 1.0f, 1.0f, 0);
  camera.Activate();
  camera.SetObjectTransform(Identity());
  EXPECT_EQ(set.hasObject, 1);
  EXPECT_EQ(set.lightsPrepared, 1);
  camera.EndFrame();
  EndPolygonTarget(&target);
}

}  // namespace
