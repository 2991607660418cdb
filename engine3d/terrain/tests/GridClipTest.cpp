/*
 * Exercises polygon clipping and the hand-off of terrain polygons to a polygon target. The first
 * fixture clips points against a camera frustum; the second sends one triangle through
 * EmitClippedPolygon and inspects what a recording surface received. Its setup gives each vertex a
 * different haze, red and u, so an expected value shows which vertex or crossing it came from. The
 * hand-off tests change the shared memory budget, which is saved before and restored after each of
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/RKMaterial.h"
#include "engine3d/tests/TestCamera.h"
#include "engine3d/terrain/GridClip.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "engine3d/terrain/GridRayQuery.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

Matrix3F Identity() {
  Matrix3F m;
  m.Identity();
  m.kind = kRotationIdentity;
  return m;
}

// With an identity view transform the camera sits at the origin looking along +y, so the y of a
// test point is its depth.
class FrustumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
    camera = std::make_unique<RKPerspectiveCamera>(RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0);
    camera->SetViewTransform(Identity());
  }
  std::unique_ptr<RKPerspectiveCamera> camera;
};

// One row of the clipping table. Points are relative to the eye, and a count of 0 also means that
// ClipPolygon must return false.
struct ClipCase {
  const char* what;
  f32 margin;
  u32 mask;
  std::vector<Point3F> polygon;
  i32 count;
};

TEST_F(FrustumTest, ClipPolygonTable) {
  const Point3F origin(1000.0f, 2000.0f, 300.0f);
  const ClipCase cases[] = {
      {"wholly behind the near plane", 0, ~0u, {{0, -5, 0}, {1, -5, 0}, {0, -5, 1}}, 0},
      {"lying in the far plane", 0, ~0u, {{0, 1000, 0}, {10, 1000, 0}, {0, 1000, 10}}, 3},
      {"a vertex on the plane once", 0, ~0u, {{0, 0, 0}, {1, 10, 0}, {-1, 10, 0}}, 3},
      {"mask 0 passes anything", 0, 0, {{0, -5, 0}, {1, -5, 0}, {0, -5, 1}}, 3},
      {"just behind the eye, no margin", 0, ~0u, {{0, -1, 0}, {0.1f, -1, 0}, {0, -1, 0.1f}}, 0},
      {"just behind the eye, margin 2", 2, ~0u, {{0, -1, 0}, {0.1f, -1, 0}, {0, -1, 0.1f}}, 3},
      {"crossing the near plane gains a vertex",
       0,
       kPlaneNear,
       {{0, -5, 0}, {0, 5, 1}, {0, 5, -1}},
       4},
      {"too few vertices", 0, ~0u, {{0, 5, 0}, {1, 5, 0}}, 0},
      {"more vertices than the scratch holds", 0, ~0u, std::vector<Point3F>(15, {0, 5, 0}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The eye is away from the world origin, so a clipper that ignored its position would fail.
    // Its reach of 1000 puts the far plane exactly on the second case's triangle.
    FrustumClipper clipper(*camera, origin, 1000.0f, c.margin);
    clipper.planeMask = c.mask;
    std::vector<ClipVertex> in(c.polygon.size());
    for (size_t i = 0; i < in.size(); ++i) {
      // Moves the row's points into the world space the clipper is given.
      in[i].position.Set(c.polygon[i].x + origin.x, c.polygon[i].y + origin.y,
                         c.polygon[i].z + origin.z);
    }
    ClipVertex out[kClipScratchSize];
    ClipVertexList result{0, out};
    EXPECT_EQ(clipper.ClipPolygon({static_cast<i32>(in.size()), in.data()}, &result, 0),
              c.count != 0);
    // Must stop the test on a mismatch, because the loop below reads that many output vertices.
    ASSERT_EQ(result.count, c.count);
    if (c.mask == 0u) {
      for (i32 i = 0; i < c.count; ++i) EXPECT_FLOAT_EQ(out[i].position.y, in[i].position.y);
    }
  }
}

TEST_F(FrustumTest, CrossingsInterpolateTheSelectedFieldsOnly) {
  Plane plane = Plane::FromPointNormal({0, 0, 0}, {0, 2, 0});
  ClipVertex a, b, x;
  // The edge runs from y = -1 to y = 3, so it meets the plane y = 0 a quarter of the way along,
  // where texture (4, 8) gives (1, 2).
  a.position.Set(0, -1, 0);
  b.position.Set(0, 3, 0);
  a.shade = 0.0f;
  b.shade = 1.0f;
  a.texture.Set(0, 0);
  b.texture.Set(4, 8);
  // A marker that must disappear. Afterwards 0 shows that the old value was reset and that shade
  // was not interpolated, which would give 0.25.
  x.shade = -7.0f;
  ASSERT_TRUE(IntersectEdge(plane, a, b, &x, kClipTexture));
  EXPECT_FLOAT_EQ(x.texture.x, 1.0f);
  EXPECT_FLOAT_EQ(x.texture.y, 2.0f);
  EXPECT_FLOAT_EQ(x.shade, 0.0f) << "unselected fields are left unset";
  // Both ends now have y = -1, so there is no crossing to compute.
  b.position.Set(1, -1, 0);
  EXPECT_FALSE(IntersectEdge(plane, a, b, &x, 0)) << "an edge parallel to the plane";
}

TEST_F(FrustumTest, ExtrudedFootprintsCountWhatTheirColumnReaches) {
  FrustumPointClipper clipper(*camera, {0, 0, 0}, 1000.0f, 0.0f);
  // The footprint lies far below the view. Raised by 100 its top reaches only z = -400, but raised
  // by 600 it reaches z = 100, so the column passes through the view although the footprint itself
  // does not.
  Point3F low[] = {{0, 100, -500}, {10, 100, -500}, {0, 110, -500}};
  Point3F out[kClipScratchSize];
  PointList result{0, out};
  EXPECT_FALSE(clipper.ClipPolygon({3, low}, &result));
  EXPECT_FALSE(clipper.ClipPolygonExtruded({3, low}, 0.0f, 100.0f, &result));
  EXPECT_TRUE(clipper.ClipPolygonExtruded({3, low}, 0.0f, 600.0f, &result));
  EXPECT_EQ(result.count, 3);
}

// ---- The terrain hand-off ----

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPolygonTarget(&target, &surface);
    BeginPolygonTarget(&target);
    camera.Activate();
    // The budget is global and the tests change its switches, so TearDown puts this copy back.
    saved = gGridMemoryBudget;
    material = std::make_unique<RKMaterial>();
    material->SetColourIndex(17);
    for (int i = 0; i < 3; ++i) {
      vertices[i].camera.Set(static_cast<f32>(i), 10.0f, static_cast<f32>(i % 2));
      camera.ProjectPoint(vertices[i].camera, &vertices[i].projected);
      vertices[i].shade.haze = 1000 * i;
      vertices[i].shade.red = 100 + i;
      texCoords[i].u = static_cast<f32>(i);
      polygon.vertices[i] = &vertices[i];
      polygon.texCoords[i] = &texCoords[i];
    }
    polygon.count = 3;
    polygon.material = material.get();
    // Only an address to compare with what the surface records; there is no bitmap behind it.
    polygon.texture = reinterpret_cast<GFXBitmap*>(&texCoords[0]);
    polygon.flags = kGridPolygonInsideSides;
    polygon.hasShades = 1;
  }
  void TearDown() override {
    EndPolygonTarget(&target);
    // The camera is a member of the fixture, so the global must not point at it after the test.
    gCurrentCamera = nullptr;
    gGridMemoryBudget = saved;
  }
  void Use(u32 kind, u32 type, u32 mode) {
    material->kind = kind;
    material->type = type;
    material->shadingMode = mode;
  }

  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  e3dtest::TestCamera camera;
  GridMemoryBudget saved;
  std::unique_ptr<RKMaterial> material;
  GridVertex vertices[3];
  GFXPolyTexCoord texCoords[3];
  GridPolygon polygon;
};

// Runs each shading mode with the same lit triangle and compares the flag word bit for bit.
// Textured modes must pass the texture and coordinates through; the others must pass the
// material's colour index.
TEST_F(HandOffTest, FlagsAndValuePerShadingMode) {
  struct ModeCase {
    u32 mode, kind, type, flags;
    bool textured;
  };
  const ModeCase cases[] = {
      {1, kMaterialPalette, kMaterialUnlit, 0x240, false},
      {2, kMaterialPalette, kMaterialSmooth, 0x250, false},
      {3, kMaterialPalette, kMaterialSmooth, 0x1, false},
      {4, kMaterialTexture, kMaterialUnlit, 0x2, true},
      {5, kMaterialTexture, kMaterialSmooth, 0x12, true},
      {6, kMaterialTexture, kMaterialSmooth, 0x3, true},
      {7, kMaterialTexture, kMaterialUnlit, 0x16, true},
      {8, kMaterialTexture, kMaterialSmooth, 0x16, true},
      {9, kMaterialTexture, kMaterialSmooth, 0x7, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case looks at polygon 0, so the previous record has to go first.
    surface.polygons.clear();
    Use(c.kind, c.type, c.mode);
    EmitClippedPolygon(polygon);
    ASSERT_EQ(surface.polygons.size(), 1u);
    const auto& drawn = surface.polygons[0];
    EXPECT_EQ(drawn.flags, 0x800u | 0x3000u | 0x40u | c.flags);
    EXPECT_EQ(drawn.vertexCount, 3);
    EXPECT_FALSE(drawn.rectClip) << "inside the side planes";
    if (c.textured) {
      EXPECT_EQ(drawn.texture, polygon.texture);
      EXPECT_FLOAT_EQ(drawn.texCoords[2].u, 2.0f);
    } else {
      EXPECT_EQ(drawn.colour, 17u);
    }
  }
  // Rectangle clipping was off for the polygons just drawn, and it must not stay off for whatever
  // is drawn next.
  EXPECT_TRUE(surface.TestFlags(GFXSurface::RectClip)) << "switched back on";
  polygon.hasShades = 0;
  Use(kMaterialPalette, kMaterialUnlit, 1);
  surface.polygons.clear();
  EmitClippedPolygon(polygon);
  // Mode 1 with shades gave 0x3A40; without them both 0x200 and 0x40 drop out, leaving 0x3800.
  EXPECT_EQ(surface.polygons[0].flags, 0x3800u) << "no shades, no haze flags";
}

TEST_F(HandOffTest, ModeZeroDrawsNothingButCounts) {
  Use(kMaterialNull, kMaterialUnlit, 0);
  const u32 before = gGridMemoryBudget.polygonsDrawn;
  EmitClippedPolygon(polygon);
  EXPECT_TRUE(surface.polygons.empty());
  // The counter counts polygons handed over, not those that reached the surface.
  EXPECT_EQ(gGridMemoryBudget.polygonsDrawn, before + 1);
}

TEST_F(HandOffTest, FlatMaterialsTakeThePolygonColourAndTheDepthSwitchAddsItsFlags) {
  Use(kMaterialPalette, kMaterialFlat, 2);
  polygon.flatColour[0] = 7;
  polygon.flatColour[1] = 8;
  polygon.flatColour[2] = 9;
  gGridMemoryBudget.depthFlags = 1;
  EmitClippedPolygon(polygon);
  ASSERT_EQ(surface.polygons.size(), 1u);
  const auto& shade = surface.polygons[0].shades[0];
  EXPECT_EQ(shade.haze, 0);
  EXPECT_EQ(shade.red, 7);
  EXPECT_EQ(shade.blue, 9);
  // Only the first vertex carries the flat colour, so vertex 1 keeps the red of 101 from SetUp.
  EXPECT_EQ(surface.polygons[0].shades[1].red, 101) << "the other vertices keep theirs";
  EXPECT_EQ(surface.polygons[0].flags & 0x60000000u, 0x60000000u);
  // The colour has to be put into a copy, because neighbouring polygons can share the vertex.
  EXPECT_EQ(vertices[0].shade.red, 100) << "the vertex itself is untouched";
}

TEST_F(HandOffTest, NearPlaneClipGainsAVertexOrDrawsNothing) {
  Use(kMaterialTexture, kMaterialSmooth, 9);
  // Vertex 1 goes to depth -10 while the others stay at 10, so both edges that meet it cross depth
  // 0 at their midpoints.
  vertices[1].camera.y = -10.0f;
  vertices[1].outcode = 1;
  // The polygon's flags must carry the near bit as well as the vertex outcode. Rectangle clipping
  // is then expected to stay on, even with the inside-sides flag set.
  polygon.flags = 1 | kGridPolygonInsideSides;
  const u32 clipped = gGridMemoryBudget.polygonsClipped;
  EmitClippedPolygon(polygon);
  ASSERT_EQ(surface.polygons.size(), 1u);
  const auto& drawn = surface.polygons[0];
  EXPECT_EQ(drawn.vertexCount, 4);
  EXPECT_TRUE(drawn.rectClip);
  EXPECT_EQ(gGridMemoryBudget.polygonsClipped, clipped + 1);
  // The walk starts at the last edge: vertex 2, vertex 0, then the crossings halfway along
  // the edges to the vertex behind, at depth 0 with haze and u halfway.
  EXPECT_EQ(drawn.vertexPointers[1], reinterpret_cast<GFXPolyVertex*>(&vertices[0].projected));
  EXPECT_EQ(drawn.vertices[2].z, 0);
  EXPECT_EQ(drawn.shades[2].haze, 500);
  EXPECT_FLOAT_EQ(drawn.texCoords[2].u, 0.5f);
  EXPECT_EQ(drawn.shades[3].haze, 1500);
  EXPECT_FLOAT_EQ(drawn.texCoords[3].u, 1.5f);
  // Vertices 0 and 2 still have depth 10, so the outcodes alone are enough for the polygon to be
  // dropped.
  for (auto& v : vertices) v.outcode = 1;
  surface.polygons.clear();
  EmitClippedPolygon(polygon);
  EXPECT_TRUE(surface.polygons.empty());
}

// A run of vertices behind the plane is replaced by two crossings, so the counts are 3 - 1 + 2 =
// 4, 3 - 2 + 2 = 3 and 4 - 1 + 2 = 5.
TEST_F(HandOffTest, NearPlaneClipperKeepsConvexPolygonsClosed) {
  struct Case {
    const char* what;
    std::vector<f32> depths;
    i32 count;
  };
  const Case cases[] = {
      {"all in front", {5, 5, 5}, 3},
      {"one behind", {5, -5, 5}, 4},
      {"two behind", {5, -5, -5}, 3},
      {"a quadrilateral with one behind", {5, 5, -5, 5}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Point3F> points;
    std::vector<NearPlaneColour> colours(c.depths.size());
    for (size_t i = 0; i < c.depths.size(); ++i) {
      points.emplace_back(static_cast<f32>(i), c.depths[i], 0.0f);
      colours[i].words[1] = c.depths[i] > 0 ? 100 : 0;
    }
    NearPlaneClipper clipper(2);
    clipper.SetInput(static_cast<i32>(points.size()), points.data(), nullptr, colours.data());
    // Classification comes before Clip and returns false when no vertex is in front, as the last
    // check shows.
    ASSERT_TRUE(clipper.ClassifyVertices());
    RKProjectedPoint* projected[8];
    NearPlaneColour out[8];
    EXPECT_EQ(clipper.Clip(static_cast<i32>(points.size()), nullptr, projected, nullptr, out),
              c.count);
  }
  Point3F behind[] = {{0, -1, 0}, {1, -1, 0}, {0, -2, 0}};
  NearPlaneClipper clipper(3);
  clipper.SetInput(3, behind, nullptr, nullptr);
  EXPECT_FALSE(clipper.ClassifyVertices());
}

}  // namespace
