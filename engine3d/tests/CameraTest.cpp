/*
 * Points, spheres and sizes are put through a perspective camera and compared with screen
 * positions and classification codes worked out from its window and viewport. The fixture begins a
 * polygon target with three subpixel bits, so projected coordinates are in eighths of a pixel
 * unless a test changes that. A camera gets its view placement, is activated and only then
 * receives an object transform; EndFrame gives the surface's clip rectangle back and must come
 * before the target is ended.
 */
#include <gtest/gtest.h>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKPart.h"
#include "engine3d/tests/TestCamera.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

// Left, top, right and bottom of the view window, measured at depth kFocal: a point at y 90 with x
// -48 lies on its left edge.
constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
constexpr f32 kFocal = 90.0f;
constexpr f32 kNear = 2.5f;

using e3dtest::Translation;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An odd rectangle that no viewport here matches, so a test can tell the surface's own
    // rectangle from the one a camera installs.
    surface.clipRect.Set(5, 6, 7, 8);
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
  }
  void TearDown() override {
    // Several tests end the frame themselves, hence the null check. A camera local to a test has
    // to do so, because it is destroyed before TearDown runs and the current pointer would outlive
    // it.
    if (GetCurrentCamera()) GetCurrentCamera()->EndFrame();
    EndPolygonTarget(&target);
  }
  // A camera at the world origin looking along +y, activated, with the identity object.
  RKPerspectiveCamera& Camera(const RectI& viewport = RectI(0, 0, 639, 399),
                              const f32* window = kWindow) {
    // A later call replaces the camera, so a reference from an earlier one must not be used again.
    // With the last argument 0 the camera is placed through SetViewTransform; the test that passes
    // 1 places it through its context.
    camera = std::make_unique<RKPerspectiveCamera>(viewport, window, kNear, kFocal, 0);
    camera->SetViewTransform(Translation(0, 0, 0));
    camera->Activate();
    // This has to follow Activate, after which a camera counts as having no object transform.
    camera->SetObjectTransform(Translation(0, 0, 0));
    return *camera;
  }

  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  std::unique_ptr<RKPerspectiveCamera> camera;
};

TEST_F(CameraTest, WindowEdgesLandExactlyOnTheViewportEdges) {
  RKPerspectiveCamera& c = Camera();
  // The viewport's edges are inclusive, so 96 window units span 639 pixels and the centre is
  // 319.5, or 2556 in eighths; vertically it is 199.5, or 1596. Doubling x, z and depth together
  // lands on the same pixel, as (-96, 180, 72) does on the top-left corner.
  const struct {
    Point3F p;
    i32 x, y;
  } cases[] = {
      {Point3F(-48, 90, 0), 0, 1596},        // left edge: viewport.left in eighths
      {Point3F(48, 90, 0), 639 * 8, 1596},   // right edge
      {Point3F(0, 90, 36), 2556, 0},         // top edge
      {Point3F(0, 90, -36), 2556, 399 * 8},  // bottom edge
      {Point3F(-96, 180, 72), 0, 0},         // the top-left corner twice as deep
      {Point3F(96, 180, -72), 639 * 8, 399 * 8},
  };
  for (const auto& k : cases) {
    RKProjectedPoint p;
    c.ProjectPoint(k.p, &p);
    EXPECT_EQ(p.x, k.x) << k.p.x << " " << k.p.y << " " << k.p.z;
    EXPECT_EQ(p.y, k.y) << k.p.x << " " << k.p.y << " " << k.p.z;
    // The integer depth is y with its fraction dropped; the inverse depth keeps full precision.
    EXPECT_EQ(p.depth, static_cast<i32>(k.p.y));
    EXPECT_FLOAT_EQ(p.invDepth, 1.0f / k.p.y);
    // The batch and the transform-and-project forms agree.
    RKProjectedPoint q;
    c.ProjectPoints(1, &k.p, &q);
    EXPECT_EQ(q.x, p.x);
    c.TransformProjectPoint(k.p, &q);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.y, p.y);
  }
}

TEST_F(CameraTest, AViewportAwayFromTheCornerKeepsItsEdges) {
  // The same size as the default viewport, moved by (100, 50): the offset must be added once and
  // scaled to eighths together with the rest.
  RKPerspectiveCamera& c = Camera(RectI(100, 50, 739, 449));
  RKProjectedPoint p;
  c.ProjectPoint(Point3F(-48, 90, 36), &p);
  EXPECT_EQ(p.x, 100 * 8);
  EXPECT_EQ(p.y, 50 * 8);
  c.ProjectPoint(Point3F(48, 90, -36), &p);
  EXPECT_EQ(p.x, 739 * 8);
  EXPECT_EQ(p.y, 449 * 8);
}

TEST_F(CameraTest, SubpixelBitsScaleEveryProjection) {
  RKProjectedPoint fine;
  Camera().ProjectPoint(Point3F(10, 90, 5), &fine);
  // The bits are changed before the second camera is set up, so its scale is built for whole
  // pixels. The tolerance of 8 eighths is one pixel, which covers the fraction lost in the coarser
  // result.
  PolygonTarget::SetSubpixelBits(&target, 0);
  RKProjectedPoint whole;
  Camera().ProjectPoint(Point3F(10, 90, 5), &whole);
  EXPECT_NEAR(fine.x, whole.x * 8, 8);
  EXPECT_NEAR(fine.y, whole.y * 8, 8);
  EXPECT_EQ(whole.x, 386);  // 319.5 + 10 x 639 / 96
}

TEST_F(CameraTest, ActivateTakesTheClipRectangleAndEndFrameGivesItBack) {
  RKPerspectiveCamera& c = Camera(RectI(0, 0, 319, 199));
  EXPECT_EQ(GetCurrentCamera(), &c);
  EXPECT_EQ(surface.clipRect.Right(), 319);
  EXPECT_EQ(surface.clipRect.Bottom(), 199);
  // Once the frame has ended there is no current camera, and TearDown then skips its own EndFrame.
  c.EndFrame();
  EXPECT_EQ(GetCurrentCamera(), nullptr);
  EXPECT_EQ(surface.clipRect.Left(), 5);
  EXPECT_EQ(surface.clipRect.Bottom(), 8);
}

TEST_F(CameraTest, PlacementAndObjectTransform) {
  RKPerspectiveCamera c(RectI(0, 0, 639, 399), kWindow, kNear, kFocal, 0);
  // The eye 100 behind the origin.
  c.SetViewTransform(Translation(0, -100, 0));
  c.Activate();
  EXPECT_EQ(c.objectTransformSet, 0);
  c.SetObjectTransform(Translation(10, 0, 0));
  EXPECT_EQ(c.objectTransformSet, 1);
  // The eye is at (0, -100, 0) and the object at (10, 0, 0) in the world, so seen from the object
  // the eye is at (-10, -100, 0). The object's point (-10, 0, 0) is the world origin, 100 ahead of
  // the eye.
  EXPECT_FLOAT_EQ(c.GetEyeInObject().x, -10.0f);
  EXPECT_FLOAT_EQ(c.GetEyeInObject().y, -100.0f);
  Point3F cam;
  c.TransformToCamera(Point3F(-10, 0, 0), cam);
  EXPECT_FLOAT_EQ(cam.x, 0.0f);
  EXPECT_FLOAT_EQ(cam.y, 100.0f);
  // The object-to-screen matrix carries the projection scale.
  EXPECT_FLOAT_EQ(c.GetObjectToScreen().Element(0, 0), c.GetProjectionScale().x);
  // A face is a point and a normal, and its side follows from the eye's distance along that
  // normal: 100 for the first, -100 for the second. The third plane, x = -10, passes through the
  // eye; a distance of 0 counts as front.
  const RKFaceRecord towards{Point3F(0, 0, 0), Point3F(0, -1, 0)};
  const RKFaceRecord away{Point3F(0, 0, 0), Point3F(0, 1, 0)};
  const RKFaceRecord edgeOn{Point3F(-10, 0, 0), Point3F(1, 0, 0)};
  EXPECT_EQ(c.FaceOrientation(towards), kFaceFront);
  EXPECT_EQ(c.FaceOrientation(away), kFaceBack);
  EXPECT_EQ(c.FaceOrientation(edgeOn), kFaceFront);
  // The block's matrix is the block itself: callers take the record's address as the
  // object-to-camera matrix, and the matrix read through it is the one just composed.
  Matrix3F* matrix = c.objectTransform.GetMatrix();
  EXPECT_EQ(static_cast<void*>(matrix), static_cast<void*>(&c.objectTransform));
  EXPECT_EQ(matrix->t, c.GetObjectToCamera().t);
  c.EndFrame();
}

TEST_F(CameraTest, AFollowingCameraTakesItsContextAtActivation) {
  RKPerspectiveCamera c(RectI(0, 0, 639, 399), kWindow, kNear, kFocal, 1);
  // The position is set before activation and SetViewTransform is not called, so the eye at y -50
  // can only have come from the context.
  c.GetContext().SetPosition(Point3F(0, -50, 0));
  c.Activate();
  c.SetObjectTransform(Translation(0, 0, 0));
  EXPECT_FLOAT_EQ(c.GetEyeInObject().y, -50.0f);
  c.EndFrame();
}

TEST_F(CameraTest, SphereClassification) {
  // A window whose left edge is straight ahead makes the left plane x = 0 exactly.
  const f32 window[4] = {0.0f, 36.0f, 48.0f, -36.0f};
  RKPerspectiveCamera& c = Camera(RectI(0, 0, 639, 399), window);
  // With the left plane at x = 0 a centre's distance from it is simply its x. At (0.6, 2.7) with
  // radius 0.3 the sphere reaches back to 2.4, past the near plane, but stays right of x 0; at x
  // 0.2 it crosses both. A distance of exactly -r still counts as crossing, and -1.01 against a
  // radius of 1 is outside.
  const struct {
    Point3F centre;
    f32 radius;
    u32 code;
  } cases[] = {
      {Point3F(24, 1, 0), 1.0f, kClassifyOutside},  // far side before the near plane
      {Point3F(24, 100, 0), 1.0f, kClassifyInside},
      {Point3F(0.6f, 2.7f, 0), 0.3f, kClassifyCrossesNear},  // straddles the near plane only
      {Point3F(0.2f, 2.7f, 0), 0.3f, kClassifyCrossesNear | kClassifyCrossesSide},
      {Point3F(-1, 100, 0), 1.0f, kClassifyCrossesSide},  // touching from outside: d = -r
      {Point3F(-1.01f, 100, 0), 1.0f, kClassifyOutside},
      {Point3F(0.5f, 100, 0), 1.0f, kClassifyCrossesSide},
      {Point3F(24, 100, 300), 1.0f, kClassifyOutside},  // above the top plane
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c.ClassifySphere(k.centre, k.radius), k.code)
        << k.centre.x << " " << k.centre.y << " " << k.centre.z;
  }
  EXPECT_EQ(c.ClassifySphereI(Point3I(24, 100, 0), 1), kClassifyInside);
  EXPECT_EQ(c.ClassifySphereI(Point3I(24, 1, 0), 1), kClassifyOutside);
}

TEST_F(CameraTest, PointClassificationAllowsThreePixels) {
  const f32 window[4] = {0.0f, 36.0f, 48.0f, -36.0f};
  RKPerspectiveCamera& c = Camera(RectI(0, 0, 639, 399), window);
  // At this depth one unit of x is exactly one eighth of a pixel.
  const f32 depth = c.GetProjectionScale().x;
  // Here 639 / 48 x 90 x 8 makes the depth 9585. Multiplying a pixel by 8 gives the x that lands
  // that far from the left edge. From 3 pixels outside to 3 inside, both ends included, a point
  // counts as crossing the side; 3.5 is inside and -4 outside.
  const struct {
    f32 pixel;
    u32 code;
  } cases[] = {{10, kClassifyInside},     {3.5f, kClassifyInside},    {3, kClassifyCrossesSide},
               {1, kClassifyCrossesSide}, {-2, kClassifyCrossesSide}, {-3, kClassifyCrossesSide},
               {-4, kClassifyOutside}};
  for (const auto& k : cases) {
    EXPECT_EQ(c.ClassifyPoint(Point3F(k.pixel * 8, depth, 0)), k.code) << k.pixel;
  }
  EXPECT_EQ(c.ClassifyPoint(Point3F(100, 2.0f, 0)), kClassifyOutside);  // behind the near plane
  EXPECT_EQ(c.ClassifyPointI(Point3I(80, static_cast<i32>(depth), 0)), kClassifyInside);
}

TEST_F(CameraTest, ProjectSizeUsesTheLargerScale) {
  RKPerspectiveCamera& c = Camera();
  const f32 sx = c.GetProjectionScale().x;
  const f32 sy = c.GetProjectionScale().z;
  // 639 pixels over 96 units is about 6.66 per unit, while 399 over 72 is about 5.54. The vertical
  // scale is read from z because y is the depth axis.
  EXPECT_GT(sx, sy);  // a 640 by 400 viewport on a 4:3 window
  EXPECT_FLOAT_EQ(c.ProjectSize(2.0f, 10.0f), 2.0f * sx / 10.0f);
  EXPECT_FLOAT_EQ(c.ProjectSizeI(2, 10), 2.0f * sx / 10.0f);
}

TEST_F(CameraTest, BatchProjectionMarksPointsBehindTheNearPlane) {
  RKPerspectiveCamera& c = Camera();
  // The padding makes the input stride 16 bytes instead of 12, so a batch that ignored the stride
  // given to it would read the wrong points from the second record on.
  struct Record {
    Point3F point;
    f32 pad;
  };
  const Record in[3] = {{Point3F(0, 90, 0), 0}, {Point3F(0, 1, 0), 0}, {Point3F(48, 90, 0), 0}};
  Point3F scaled[3];
  RKProjectedPoint out[3];
  out[1].x = 12345;
  // Starting from 9 shows that the batch writes a flag for points in front as well as behind. The
  // separate byte reports that at least one point was behind.
  u8 flags[3] = {9, 9, 9};
  u8 behind = 0;
  c.TransformProjectPoints(3, &in[0].point, scaled, out, sizeof(Record), sizeof(Point3F),
                           sizeof(RKProjectedPoint), flags, &behind);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);
  EXPECT_EQ(behind, 1);
  EXPECT_EQ(out[1].x, 12345);  // not written
  EXPECT_EQ(out[2].x, 639 * 8);
  EXPECT_FLOAT_EQ(scaled[2].y, 90.0f);
  // Without flags every point is projected, even one at the eye, and nothing overflows.
  const Point3F atEye(5, 0, 5);
  c.TransformProjectPoints(1, &atEye, nullptr, out, sizeof(Point3F), 0, sizeof(RKProjectedPoint),
                           nullptr, nullptr);
  // The point is at depth 0, where the division has no finite result; the coordinate is held at
  // the largest integer instead.
  EXPECT_EQ(out[0].x, INT32_MAX);
  const Point3I ints[2] = {Point3I(0, 90, 0), Point3I(0, 1, 0)};
  c.TransformProjectPointsI(2, ints, scaled, out, sizeof(Point3I), sizeof(Point3F),
                            sizeof(RKProjectedPoint), flags, &behind);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
}

TEST_F(CameraTest, PlacingACameraThatIsNotCurrentMarksTheTransformCache) {
  RKPerspectiveCamera& current = Camera();
  RKPerspectiveCamera other(RectI(0, 0, 639, 399), kWindow, kNear, kFocal, 0);
  // Set by hand to stand for a cached transform. Placing a camera that is not current marks the
  // cache stale but keeps the entry; placing the current one drops the entry and clears the mark.
  gTransformCache.valid[3] = 1;
  other.SetViewTransform(Translation(1, 2, 3));
  EXPECT_EQ(gTransformCache.stale, 1);
  EXPECT_EQ(gTransformCache.valid[3], 1);
  current.SetViewTransform(Translation(0, 0, 0));
  EXPECT_EQ(gTransformCache.stale, 0);
  EXPECT_EQ(gTransformCache.valid[3], 0);
}

}  // namespace
