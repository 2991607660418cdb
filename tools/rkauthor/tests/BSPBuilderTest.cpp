/*
 * Checks how authored faces become drawable parts. The first tests take single steps on their own:
 * cutting a face by a plane, judging convexity and finding one stored order. The later ones add
 * static and animated faces to a BSPBuilder, call Build and look at the class of the part and the
 * counts in the report: a plain mesh where one order serves, a BSP part where planes are needed.
 * The last tests cover the writers of animated meshes and bitmap frames. Build and the writers
 * return raw pointers, which the tests take into a unique_ptr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/RKAnimMesh.h"
#include "engine3d/RKBSPPart.h"
#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMesh.h"
#include "engine3d/tests/SceneFixture.h"
#include "foundation/MemStream.h"
#include "tools/rkauthor/BSPBuilder.h"
#include "tools/rkauthor/RKAuthor.h"

namespace {

using rkauthor::AuthorFace;
using rkauthor::BSPBuilder;

// Splits the polygon into a fan of triangles from corner 0 and adds their cross products as
// vectors, so a flat polygon gives twice its area as the length of the sum. A square makes two
// triangles; fewer than three corners give 0.
f64 Area(const AuthorFace& f) {
  Point3F sum(0, 0, 0);
  for (i32 k = 1; k + 1 < f.count; ++k) {
    const Point3F a = f.corners[k] - f.corners[0];
    const Point3F b = f.corners[k + 1] - f.corners[0];
    sum += Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  return sum.Length() / 2;
}

// An empty list adds up to 0, which the cases with no front piece count on.
f64 TotalArea(const std::vector<AuthorFace>& faces) {
  f64 a = 0;
  for (const AuthorFace& f : faces) a += Area(f);
  return a;
}

// A box of six faces about a centre, half size h.
std::vector<AuthorFace> Box(const Point3F& c, f32 h, i32 material = 0) {
  std::vector<AuthorFace> faces;
  const Point3F axes[3] = {Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)};
  for (int a = 0; a < 3; ++a) {
    const Point3F& n = axes[a];
    // Taking the axes in cyclic order keeps u cross v equal to n: for a = 1, n is y, u is z and v
    // is x.
    const Point3F& u = axes[(a + 1) % 3];
    const Point3F& v = axes[(a + 2) % 3];
    for (f32 side : {1.0f, -1.0f}) {
      auto at = [&](f32 su, f32 sv) {
        return Point3F(c.x + h * (side * n.x + su * u.x + sv * v.x),
                       c.y + h * (side * n.y + su * u.y + sv * v.y),
                       c.z + h * (side * n.z + su * u.z + sv * v.z));
      };
      // The four corners run the same way round on both sides of the box, so the normal handed to
      // MakeFace is what tells the two sides apart.
      Point3F out = n;
      out *= side;
      faces.push_back(
          rkauthor::MakeFace({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}, material, out));
    }
  }
  return faces;
}

TEST(BSPBuilder, CutFacesKeepTheirAreaAndWinding) {
  const AuthorFace square = rkauthor::MakeFace(
      {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(1, 1, 0), Point3F(0, 1, 0)},
      {Point2F(0, 0), Point2F(1, 0), Point2F(1, 1), Point2F(0, 1)}, 3, Point3F(0, 0, 1));
  // Scales the diagonal normals below to unit length, so that the offset is a true distance from
  // the origin.
  const f32 r = 1.0f / std::sqrt(2.0f);
  // Each case cuts the unit square in z = 0. For the plane off a corner, r * (x + y) = 0.5 * r
  // gives the line x + y = 0.5, which takes a triangle of area 0.5 * 0.5 / 2 = 0.125 and leaves
  // 0.875. That remainder has five corners and comes back as two faces. A plane that only touches
  // an edge must give no front piece at all, not a sliver of zero area.
  const struct {
    const char* name;
    Point3F normal;
    f64 offset;
    size_t front, back;  // faces on each side
    f64 frontArea;
  } cases[] = {
      {"across the middle", Point3F(1, 0, 0), 0.5, 1, 1, 0.5},
      {"through two corners", Point3F(r, -r, 0), 0.0, 1, 1, 0.5},
      {"off a corner: five corners stay", Point3F(r, r, 0), 0.5 * r, 2, 1, 0.875},
      {"clear of it", Point3F(1, 0, 0), 2.0, 0, 1, 0.0},
      {"along an edge", Point3F(1, 0, 0), 1.0, 0, 1, 0.0},
  };
  for (const auto& c : cases) {
    std::vector<AuthorFace> front, back;
    BSPBuilder::CutFace(square, c.normal, c.offset, &front, &back);
    EXPECT_EQ(front.size(), c.front) << c.name;
    EXPECT_EQ(back.size(), c.back) << c.name;
    EXPECT_NEAR(TotalArea(front), c.frontArea, 1e-5) << c.name;
    // Whatever the cut, the pieces together must still cover the whole unit square, with no gap
    // and no overlap.
    EXPECT_NEAR(TotalArea(front) + TotalArea(back), 1.0, 1e-5) << c.name;
    for (const auto* side : {&front, &back}) {
      for (const AuthorFace& f : *side) {
        EXPECT_EQ(f.material, 3) << c.name;
        EXPECT_EQ(f.normal, square.normal) << c.name;
        // Corners still turn the same way, and the texture follows the corners.
        const Point3F a = f.corners[1] - f.corners[0];
        const Point3F b = f.corners[2] - f.corners[0];
        // The literal lists its corners counter-clockwise seen from +z, with a cross product of +1
        // in z. The pieces must run clockwise seen from the normal's side, so the sign here is
        // negative.
        EXPECT_LT(a.x * b.y - a.y * b.x, 0.0f) << c.name;
        for (i32 k = 0; k < f.count; ++k) {
          // The square was given texture coordinates equal to its x and y, so a corner made by the
          // cut must have been interpolated in both position and texture by the same fraction.
          EXPECT_NEAR(f.uv[k].x, f.corners[k].x, 1e-5) << c.name;
          EXPECT_NEAR(f.uv[k].y, f.corners[k].y, 1e-5) << c.name;
        }
      }
    }
  }
}

TEST(BSPBuilder, ConvexSetsAreLeftWhole) {
  EXPECT_TRUE(BSPBuilder::IsConvex(Box(Point3F(0, 0, 0), 1)));
  std::vector<AuthorFace> two = Box(Point3F(0, 0, 0), 1);
  const std::vector<AuthorFace> other = Box(Point3F(5, 0, 0), 1);
  // Each box is convex alone, but the face of the first at x = 1 has the whole second box in front
  // of it, so the joined set is not.
  two.insert(two.end(), other.begin(), other.end());
  EXPECT_FALSE(BSPBuilder::IsConvex(two));

  BSPBuilder one;
  one.AddStatic(Box(Point3F(0, 0, 0), 1));
  rkauthor::BSPReport report;
  std::unique_ptr<RKPartBase> part(one.Build(&report));
  // A convex set needs no planes, so Build returns a plain mesh and the report shows no nodes.
  EXPECT_NE(dynamic_cast<RKMesh*>(part.get()), nullptr);
  EXPECT_EQ(report.nodes, 0u);
  // A builder that was given nothing returns null rather than an empty part.
  EXPECT_FALSE(BSPBuilder().Build());
}

TEST(BSPBuilder, OneStoredOrderServesWhereItCan) {
  // A small square in front of a large one, both facing +y: the covered one goes first.
  auto square = [](f32 y, f32 h, const Point3F& normal) {
    return rkauthor::MakeFace(
        {Point3F(-h, y, -h), Point3F(h, y, -h), Point3F(h, y, h), Point3F(-h, y, h)}, 0, normal);
  };
  std::vector<AuthorFace> order;
  // The large square at y = 0 is passed second and must come out first, so the result can't be
  // just the input order.
  ASSERT_TRUE(BSPBuilder::SafeOrder(
      {square(5, 1, Point3F(0, 1, 0)), square(0, 2, Point3F(0, 1, 0))}, &order));
  EXPECT_FLOAT_EQ(order[0].corners[0].y, 0.0f);
  // Two faces through one another have no such order: the builder cuts them.
  const AuthorFace across = rkauthor::MakeFace(
      {Point3F(0, -1, -1), Point3F(0, 1, -1), Point3F(0, 1, 1), Point3F(0, -1, 1)}, 0,
      Point3F(1, 0, 0));
  // This face lies in y = 0 and the other in x = 0, and they meet along the z axis. Each has parts
  // on both sides of the other's plane, so neither can be drawn wholly before the other.
  const AuthorFace along = square(0, 1, Point3F(0, 1, 0));
  EXPECT_FALSE(BSPBuilder::SafeOrder({across, along}, &order));
  BSPBuilder crossing;
  crossing.AddStatic({across, along});
  rkauthor::BSPReport report;
  std::unique_ptr<RKPartBase> part(crossing.Build(&report));
  EXPECT_NE(dynamic_cast<RKBSPPart*>(part.get()), nullptr);
  EXPECT_GT(report.cuts, 0u);
}

// The leaf a link leads to when the eye is at e: the first child drawn is the far one.
const RKPartBase* FirstDrawn(const RKBSPPart& part, const Point3F& eye) {
  // Link 0 is the root node, so the part must have at least one node. A link with kBSPLinkChild
  // set ends the walk, and its index bits then name a child instead of a node.
  u32 link = 0;
  while (!(link & kBSPLinkChild)) {
    const RKBSPNode& n = part.GetNodes()[link];
    // The signed distance of the eye from the node's plane. A negative value puts the eye behind
    // it, which makes the front side the far one.
    const f64 d = n.normal.x * eye.x + n.normal.y * eye.y + n.normal.z * eye.z - n.coeff;
    const u32 first = d < 0 ? n.front : n.back;
    const u32 second = d < 0 ? n.back : n.front;
    // An empty side draws nothing, so the walk takes the other. This relies on at least one side
    // of each node holding something.
    link = (first & kBSPLinkEmpty) ? second : first;
  }
  return part.GetChild(static_cast<i32>(link & kBSPLinkIndexMask));
}

TEST(BSPBuilder, SeparatedPiecesAreSplitWithoutCuts) {
  // A moving piece is never merged into a static mesh: a plane must part it from the box.
  BSPBuilder builder;
  builder.AddStatic(Box(Point3F(0, 0, 0), 1));
  // One animated piece for sequence 4 with a single frame. It spans x = 4 to 6 and the static box
  // x = -1 to 1, so one plane in the gap parts them without touching a face.
  builder.AddAnimated(4, {Box(Point3F(5, 0, 0), 1)});
  rkauthor::BSPReport report;
  std::unique_ptr<RKPartBase> part(builder.Build(&report));
  auto* bsp = dynamic_cast<RKBSPPart*>(part.get());
  ASSERT_NE(bsp, nullptr);
  EXPECT_EQ(report.nodes, 1u);
  EXPECT_EQ(report.cuts, 0u);
  ASSERT_EQ(bsp->GetCount(), 2);
  // From beside either piece the other is drawn first.
  EXPECT_NEAR(FirstDrawn(*bsp, Point3F(-10, 0, 0))->GetCenter().x, 5.0f, 1e-4f);
  EXPECT_NEAR(FirstDrawn(*bsp, Point3F(15, 0, 0))->GetCenter().x, 0.0f, 1e-4f);
  // Two static boxes apart need no plane at all: one stored order is right from every eye.
  BSPBuilder apart;
  apart.AddStatic(Box(Point3F(0, 0, 0), 1));
  apart.AddStatic(Box(Point3F(5, 0, 0), 1));
  std::unique_ptr<RKPartBase> one(apart.Build());
  EXPECT_NE(dynamic_cast<RKMesh*>(one.get()), nullptr);
  // Two boxes through one another: no plane clears both, so faces are cut.
  BSPBuilder crossing;
  crossing.AddStatic(Box(Point3F(0, 0, 0), 1));
  // The boxes share the space from 0 to 1 in both x and y, and their faces at z = 1 and z = -1 lie
  // in common planes.
  crossing.AddStatic(Box(Point3F(1, 1, 0), 1));
  rkauthor::BSPReport cut;
  std::unique_ptr<RKPartBase> cutPart(crossing.Build(&cut));
  ASSERT_NE(cutPart, nullptr);
  EXPECT_GT(cut.cuts, 0u);
  EXPECT_EQ(cut.fallbacks, 0u);
}

TEST(BSPBuilder, AnimatedPiecesStayWholeAndSplitByTheirComponents) {
  // Two lamps far apart that switch together, and two blades that turn through each other's
  // places.
  std::vector<std::vector<AuthorFace>> lamps(2), blades(4);
  for (size_t f = 0; f < 2; ++f) {
    // The outer vector is indexed by frame. Each frame holds both lamps, with half sizes 0.5 and
    // then 0.6, so the builder has to find the two separate components itself.
    lamps[f] = Box(Point3F(-10, 0, 0), 0.5f + 0.1f * f);
    const auto right = Box(Point3F(10, 0, 0), 0.5f + 0.1f * f);
    lamps[f].insert(lamps[f].end(), right.begin(), right.end());
  }
  for (size_t f = 0; f < 4; ++f) {
    // A quarter turn for each frame. The blades sit at x = 3 and -3 in frame 0, at z = 3 and -3 in
    // frame 1, and in frame 2 have swapped their places of frame 0. No plane keeps them apart in
    // every frame.
    const f32 a = 1.5707963f * f;
    blades[f] = Box(Point3F(3 * std::cos(a), 20, 3 * std::sin(a)), 1);
    const auto other = Box(Point3F(-3 * std::cos(a), 20, -3 * std::sin(a)), 1);
    blades[f].insert(blades[f].end(), other.begin(), other.end());
  }
  BSPBuilder builder;
  builder.AddAnimated(2, lamps);
  builder.AddAnimated(0, blades);
  // The static box stands between the lamps, so a lamp pair kept as one piece would lie on both
  // sides of it.
  builder.AddStatic(Box(Point3F(0, 0, 0), 1));
  rkauthor::BSPReport report;
  std::unique_ptr<RKPartBase> part(builder.Build(&report));
  auto* bsp = dynamic_cast<RKBSPPart*>(part.get());
  ASSERT_NE(bsp, nullptr);
  EXPECT_EQ(report.fallbacks, 0u);
  EXPECT_EQ(report.cuts, 0u);
  i32 lampParts = 0, bladeParts = 0;
  for (i32 i = 0; i < bsp->GetCount(); ++i) {
    const auto* cells = dynamic_cast<const RKCellAnimPart*>(bsp->GetChild(i));
    // The static box is among the children too and is not a cell animation.
    if (!cells) continue;
    if (cells->animSequence == 2) {
      ++lampParts;
      EXPECT_EQ(cells->cellCount, 2);
      // One lamp alone is a convex box, so its frame is a plain mesh.
      EXPECT_NE(dynamic_cast<const RKMesh*>(cells->GetChild(1)), nullptr);
    } else {
      ++bladeParts;
      EXPECT_EQ(cells->cellCount, 4);
      // Each frame's two blades are ordered on their own.
      EXPECT_NE(cells->GetChild(3), nullptr);
    }
  }
  // The lamps come apart into two parts of the same sequence, while the blades stay together in
  // one.
  EXPECT_EQ(lampParts, 2);
  EXPECT_EQ(bladeParts, 1);
}

// The writers' faces draw from the side they were authored to face.
class WriterTest : public e3dtest::SceneTest {};

TEST_F(WriterTest, AnAnimatedMeshFacesTheWayItsFacesWereAuthored) {
  Use(e3dtest::PaletteMaterials({kMaterialUnlit}));
  const std::vector<Point3F> quad = {Point3F(-2, 10, -2), Point3F(2, 10, -2), Point3F(2, 10, 2),
                                     Point3F(-2, 10, 2)};
  for (f32 towards : {-1.0f, 1.0f}) {
    // The surface is shared by both passes, so polygons from the first would be counted again in
    // the second.
    surface.polygons.clear();
    const AuthorFace a = rkauthor::MakeFace(quad, 0, Point3F(0, towards, 0));
    AuthorFace b = a;
    // The second keyframe is the first moved by 1 in z. The mesh's box must span both, so its
    // largest z is 2 + 1 = 3.
    for (Point3F& p : b.corners) p.z += 1.0f;
    std::unique_ptr<RKAnimMesh> mesh(rkauthor::MakeAnimMesh(5, {{a}, {b}}, 0.5f));
    ASSERT_TRUE(mesh);
    // One quad in each frame counts as two faces, and the mesh counts the faces of one keyframe,
    // not of both.
    EXPECT_EQ(mesh->GetFaceCount(), 2);
    EXPECT_EQ(mesh->GetKeyframeCount(), 2);
    EXPECT_EQ(mesh->GetBox().max.z, 3.0f);
    mesh->Render(kRenderClassifySelf);
    EXPECT_EQ(surface.polygons.size(), towards < 0 ? 2u : 0u);  // the eye is at -y
  }
  const AuthorFace tri = rkauthor::MakeFace({quad[0], quad[1], quad[2]}, 0, Point3F(0, -1, 0));
  // Keyframes must agree in their number of faces, here 1 against 2, and there must be some faces;
  // otherwise the writer returns null.
  EXPECT_FALSE(rkauthor::MakeAnimMesh(1, {{tri}, {tri, tri}}, 1.0f));
  EXPECT_FALSE(rkauthor::MakeAnimMesh(1, {{}}, 1.0f));
}

TEST(Writers, ABitmapFrameStoresWhatItWasGiven) {
  // The load below makes the object from its stored class, so the classes must be registered
  // first.
  RegisterEngineClasses();
  std::unique_ptr<RKBitmapFramePart> frame(
      rkauthor::MakeBitmapFrame(9, 2, 0.25f, 32, 64, true, Point3F(0, 0, 8), 12.0f));
  ASSERT_TRUE(frame);
  std::vector<u8> bytes;
  ASSERT_TRUE(rkauthor::SaveObject(frame.get(), &bytes, 1));
  // Fixes the stored size at 52 bytes, so a field added to or dropped from the layout shows up
  // here even if the values still read back.
  EXPECT_EQ(bytes.size(), 8u + 44u);
  MemRWStream s(static_cast<u32>(bytes.size()), bytes.data());
  auto back = OwnedAs<RKBitmapFramePart>(ClassItem::Load(s, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fIDnumber, 9);
  EXPECT_EQ(back->mat, 2);
  EXPECT_EQ(back->scale, 0.25f);
  EXPECT_EQ(back->yOffset, 64);
  EXPECT_EQ(back->squishRotate, 1u);
  EXPECT_EQ(back->GetRadius(), 12.0f);
}

}  // namespace
