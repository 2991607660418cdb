#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/RKCamera.h"
#include "engine3d/ResourceFinder.h"
#include "graphics/GFXBitmap.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"
#include "world/ObjShadow.h"

namespace {

// Ground at height 0 with a slope given by its normal, or no ground at all.
class FakeGround : public ShadowGround {
 public:
  bool Intersect(const Point3F& start, const Point3F& end, Point3F* hit) override {
    if (!present || start.z <= 0.0f || end.z >= 0.0f) return false;
    const f32 t = start.z / (start.z - end.z);
    hit->Set(start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, 0.0f);
    return true;
  }
  Point3F NormalAt(const Point2I& point) override {
    asked.push_back(point);
    return normal;
  }
  bool present = true;
  Point3F normal{0.0f, 0.0f, 1.0f};
  std::vector<Point2I> asked;
};

Point3F Turn(const Matrix3F& m, const Point3F& p) {
  Point3F out;
  Point3F::MultiplyRMatrix3F(p, m, out);
  return out;
}

class ObjShadowTest : public e3dtest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ResourceFinder::SetSearchPath(".");
  }
  const Point3F down{0.0f, 0.0f, -1.0f};
};

TEST_F(ObjShadowTest, NoAreaOrNoGroundGivesNoShadow) {
  ObjShadow shadow(10.0f, 0);
  FakeGround ground;
  shadow.Build(&ground, Point3F(5, 5, 100), EulerF(0, 0, 0), down);
  EXPECT_TRUE(shadow.IsValid());
  shadow.Build(static_cast<GridFile*>(nullptr), Point3F(5, 5, 100), EulerF(0, 0, 0), down);
  EXPECT_FALSE(shadow.IsValid());
  ground.present = false;
  shadow.Build(&ground, Point3F(5, 5, 100), EulerF(0, 0, 0), down);
  EXPECT_FALSE(shadow.IsValid());
  // A light that does not travel finds nothing either.
  ground.present = true;
  shadow.Build(&ground, Point3F(5, 5, 100), EulerF(0, 0, 0), Point3F(0, 0, 0));
  EXPECT_FALSE(shadow.IsValid());
  shadow.Render(0);  // an invalid shadow draws nothing, without a camera too
}

TEST_F(ObjShadowTest, TheSquareLiesWhereTheLightMeetsTheGround) {
  ObjShadow shadow(10.0f, 0);
  EXPECT_STREQ(shadow.GetMaterial().GetName(), "shad0.bmp");
  EXPECT_EQ(shadow.GetMaterial().GetColourIndex(), ObjShadow::kColourIndex);
  FakeGround ground;
  // The light slants: the shadow falls 500 units east of the aircraft.
  shadow.Build(&ground, Point3F(100, 200, 1000), EulerF(0, 0, 0), Point3F(0.5f, 0.0f, -1.0f));
  ASSERT_TRUE(shadow.IsValid());
  EXPECT_FALSE(shadow.IsMirrored());
  EXPECT_TRUE(shadow.IsNear());
  const Matrix3F& m = shadow.GetTransform();
  EXPECT_NEAR(m.t.x, 600.0f, 1e-2);
  EXPECT_NEAR(m.t.y, 200.0f, 1e-2);
  EXPECT_NEAR(m.t.z, 0.0f, 1e-3);
  const Point3F corner = Turn(m, Point3F(1, 1, 0));
  EXPECT_NEAR(corner.x, 10.0f, 1e-4);
  EXPECT_NEAR(corner.y, 10.0f, 1e-4);
  // The ground's slope is read at the four corners of the square.
  ASSERT_EQ(ground.asked.size(), 4u);
  EXPECT_EQ(ground.asked[0].x, 590);
  EXPECT_EQ(ground.asked[3].y, 210);
}

TEST_F(ObjShadowTest, AttitudeScalesAndMirrorsTheSquare) {
  FakeGround ground;
  struct Case {
    f32 pitch, bank;
    bool mirrored;
    f32 width, length;  // of the square's half extents along x and y
  } cases[] = {{0.0f, 1.0471976f, false, 5.0f, 10.0f},  // 60 degrees of bank halves the width
               {0.0f, 2.0943951f, true, -5.0f, 10.0f},  // past 90 degrees it turns over
               {2.0943951f, 0.0f, true, 10.0f, -5.0f},
               {2.0943951f, 2.0943951f, false, -5.0f, -5.0f}};
  for (const Case& c : cases) {
    ObjShadow shadow(10.0f, 0);
    shadow.Build(&ground, Point3F(0, 0, 100), EulerF(c.pitch, c.bank, 0), down);
    ASSERT_TRUE(shadow.IsValid());
    EXPECT_EQ(shadow.IsMirrored(), c.mirrored) << c.pitch << " " << c.bank;
    const Point3F x = Turn(shadow.GetTransform(), Point3F(1, 0, 0));
    const Point3F y = Turn(shadow.GetTransform(), Point3F(0, 1, 0));
    EXPECT_NEAR(x.x, c.width, 1e-4);
    EXPECT_NEAR(y.y, c.length, 1e-4);
  }
  // The heading turns the square about the vertical.
  ObjShadow turned(10.0f, 0);
  turned.Build(&ground, Point3F(0, 0, 100), EulerF(0, 0, 1.5707963f), down);
  const Point3F x = Turn(turned.GetTransform(), Point3F(1, 0, 0));
  EXPECT_NEAR(std::fabs(x.y), 10.0f, 1e-3);
  EXPECT_NEAR(x.x, 0.0f, 1e-3);
}

TEST_F(ObjShadowTest, FarShadowsAndSlopes) {
  FakeGround ground;
  ObjShadow shadow(10.0f, 1);
  EXPECT_STREQ(shadow.GetMaterial().GetName(), "shad1.bmp");
  shadow.Build(&ground, Point3F(0, 0, 8000), EulerF(0, 0, 0), down);
  EXPECT_TRUE(shadow.IsNear());
  shadow.Build(&ground, Point3F(0, 0, 8001), EulerF(0, 0, 0), down);
  EXPECT_TRUE(shadow.IsValid());
  EXPECT_FALSE(shadow.IsNear());
  // Ground rising toward +y: the square's far edge lies higher than its near edge.
  const f32 a = 0.3f;
  ground.normal.Set(0.0f, -std::sin(a), std::cos(a));
  shadow.Build(&ground, Point3F(0, 0, 100), EulerF(0, 0, 0), down);
  const Point3F farEdge = Turn(shadow.GetTransform(), Point3F(0, 1, 0));
  EXPECT_NEAR(farEdge.z, 10.0f * std::sin(a), 1e-3);
  EXPECT_NEAR(farEdge.y, 10.0f * std::cos(a), 1e-3);
  // Tilted about y for a slope across.
  ground.normal.Set(std::sin(a), 0.0f, std::cos(a));
  shadow.Build(&ground, Point3F(0, 0, 100), EulerF(0, 0, 0), down);
  const Point3F side = Turn(shadow.GetTransform(), Point3F(1, 0, 0));
  EXPECT_NEAR(std::fabs(side.z), 10.0f * std::sin(a), 1e-3);
}

// The shadow drawn through a camera 50 units south of the origin looking north; a wall-like
// ground (its normal facing the camera) stands the square up in front of it.
class ObjShadowRenderTest : public ObjShadowTest {
 protected:
  void SetUp() override {
    ObjShadowTest::SetUp();
    std::unique_ptr<GFXBitmap> texture(GFXBitmap::Create(16, 16, 8));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) *texture->GetAddress(x, y) = 193;
    ASSERT_TRUE(GFXBitmap::SaveFile(texture.get(), WorkFile("shad0.bmp").c_str(), 0));
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    view.kind = kRotationIdentity;
    view.t.Set(0, -50, 0);
    camera.SetViewTransform(view);
    camera.Activate();
    ground.normal.Set(0.0f, -1.0f, 0.0f);
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    ObjShadowTest::TearDown();
  }
  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
  FakeGround ground;
};

TEST_F(ObjShadowRenderTest, NearAndFarShadowsDrawWithTheirFlags) {
  ObjShadow shadow(5.0f, 0);
  ASSERT_NE(shadow.GetMaterial().GetBitmap(), nullptr);
  shadow.Build(&ground, Point3F(0, 0, 100), EulerF(0, 0, 0), down);
  ASSERT_TRUE(shadow.IsNear());
  shadow.Render(0);
  ASSERT_EQ(surface.polygons.size(), 1u);
  const gfxtest::RecordedPolygon& near = surface.polygons[0];
  EXPECT_EQ(near.vertices.size(), 4u);
  EXPECT_EQ(near.flags & 0x2008u, 0x2008u);
  EXPECT_EQ(near.flags & 0x6u, 0x6u);
  EXPECT_TRUE(near.flags & PolygonTarget::kSubpixelFlag);

  shadow.Build(&ground, Point3F(0, 0, 9000), EulerF(0, 0, 0), down);
  ASSERT_FALSE(shadow.IsNear());
  shadow.Render(0);
  ASSERT_EQ(surface.polygons.size(), 2u);
  EXPECT_EQ(surface.polygons[1].flags & 0x6u, 0x2u);
}

TEST_F(ObjShadowRenderTest, AMirroredSquareReversesItsCornersAndOneBehindTheEyeIsSkipped) {
  ObjShadow upright(5.0f, 0), rolled(5.0f, 0);
  upright.Build(&ground, Point3F(0, 0, 100), EulerF(0, 0, 0), down);
  rolled.Build(&ground, Point3F(0, 0, 100), EulerF(0, 3.14159265f, 0), down);
  ASSERT_TRUE(rolled.IsMirrored());
  upright.Render(0);
  rolled.Render(0);
  ASSERT_EQ(surface.polygons.size(), 2u);
  // The rolled square is the upright one turned over: corner 3 - i lands where corner i was,
  // so the reversed order walks the same screen points in the same direction.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(surface.polygons[1].vertices[i].x, surface.polygons[0].vertices[i].x, 2) << i;
    EXPECT_NEAR(surface.polygons[1].vertices[i].y, surface.polygons[0].vertices[i].y, 2) << i;
  }
  ObjShadow behind(5.0f, 0);
  behind.Build(&ground, Point3F(0, -200, 100), EulerF(0, 0, 0), down);
  ASSERT_TRUE(behind.IsValid());
  behind.Render(0);
  EXPECT_EQ(surface.polygons.size(), 2u);
}

}  // namespace
