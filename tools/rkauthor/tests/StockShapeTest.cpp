/*
 * Checks the stock box and aircraft shapes, the composer that orders their faces, and the shapes
 * in the generated archive. Helpers gather the meshes under a part and test what drawing relies
 * on: spheres that hold every vertex, flat faces with their own centre vertex, and corners that
 * turn the right way. The aircraft is built once for its suite, and its tests read that one shape
 * and report without changing them. They look at its animated nodes, its size and faces, and a
 * save and load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "engine3d/ResourceFinder.h"
#include "foundation/MemStream.h"
#include "foundation/VolumeStream.h"
#include "graphics/GFXPalette.h"
#include "tools/rkauthor/RKAuthor.h"
#include "tools/rkauthor/ShapeComposer.h"
#include "tools/rkauthor/StockShapes.h"

namespace {

Point3F Cross(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Each factor is widened to f64 before multiplying, so the small tolerances used below aren't lost
// to rounding in f32.
f64 Dot(const Point3F& a, const Point3F& b) {
  return static_cast<f64>(a.x) * b.x + static_cast<f64>(a.y) * b.y + static_cast<f64>(a.z) * b.z;
}

// Walks the tree depth first in child order and appends to out without clearing it. The fixed
// order is what lets the round trip test pair the meshes of two trees by index.
void Meshes(const RKPartBase* part, std::vector<const RKMesh*>& out) {
  if (const auto* m = dynamic_cast<const RKMesh*>(part)) out.push_back(m);
  if (const auto* l = dynamic_cast<const RKPartList*>(part)) {
    for (i32 i = 0; i < l->GetCount(); ++i) Meshes(l->GetChild(i), out);
  }
}

// Every part's sphere holds every vertex of the meshes under it.
void ExpectSpheresHold(const RKPartBase* part) {
  // The meshes are gathered afresh for each part on the way down, so a vertex is tested against
  // the sphere of every part above it and not just its own mesh's.
  std::vector<const RKMesh*> meshes;
  Meshes(part, meshes);
  for (const RKMesh* m : meshes) {
    for (i32 i = 0; i < m->GetVertexCount(); ++i) {
      // Positions are compared with the part's centre as they stand, so parts and meshes must
      // share one coordinate space. There is no tolerance: a sphere that is short by a rounding
      // error fails.
      ASSERT_LE((m->GetVertices()[i].position - part->GetCenter()).Length(), part->GetRadius())
          << part->fIDnumber;
    }
  }
  if (const auto* l = dynamic_cast<const RKPartList*>(part)) {
    for (i32 i = 0; i < l->GetCount(); ++i) ExpectSpheresHold(l->GetChild(i));
  }
}

// Each face: its own centre vertex on its plane, the outward normal, and corners clockwise
// seen from outside (the right-hand normal of the corner order points in).
void ExpectFacesWellMade(const RKMesh* m) {
  std::set<i32> centres;
  for (i32 f = 0; f < m->GetFaceCount(); ++f) {
    const RKMeshFace& face = m->GetFaces()[f];
    // insert reports false in second when the index is already in the set, which means two faces
    // use the same centre vertex.
    EXPECT_TRUE(centres.insert(face.centre).second) << "a shared centre vertex";
    const RKMeshVertex& c = m->GetVertices()[face.centre];
    EXPECT_NEAR(c.normal.Length(), 1.0, 1e-5);
    const Point3F& p0 = m->GetVertices()[face.vertex[0]].position;
    const Point3F& p1 = m->GetVertices()[face.vertex[1]].position;
    const Point3F& p2 = m->GetVertices()[face.vertex[2]].position;
    // Corners (0,0,0), (0,1,0), (1,0,0) with the normal +z give a cross product of -1 in z and
    // pass; the opposite order would give +1.
    EXPECT_LT(Dot(Cross(p1 - p0, p2 - p0), c.normal), 0.0)
        << "face " << f << " of mesh " << m->fIDnumber << ": " << p0.x << "," << p0.y << "," << p0.z
        << " / " << p1.x << "," << p1.y << "," << p1.z << " / " << p2.x << "," << p2.y << ","
        << p2.z;
    EXPECT_NEAR(Dot(c.position - p0, c.normal), 0.0, 1e-3);
    // All four corner slots are read, so each one has to hold a valid vertex on the plane of the
    // face.
    for (i32 k = 0; k < 4; ++k) {
      const RKMeshVertex& v = m->GetVertices()[face.vertex[k]];
      EXPECT_NEAR(Dot(v.position - p0, c.normal), 0.0, 1e-3) << "face " << f << " corner " << k;
    }
  }
  // A second pass, because a corner could be the centre of a face that comes later. The set has to
  // be complete before it can be asked.
  for (i32 f = 0; f < m->GetFaceCount(); ++f) {
    for (i32 k = 0; k < 4; ++k) EXPECT_EQ(centres.count(m->GetFaces()[f].vertex[k]), 0u);
  }
}

TEST(StockShapes, TheBoxIsACubeOfSixColours) {
  RegisterEngineClasses();
  std::unique_ptr<RKShape> box(rkauthor::MakeBoxShape());
  ASSERT_TRUE(box);
  ExpectSpheresHold(box.get());
  // The size is the distance from the middle to a corner of the cube, half size times the square
  // root of 3.
  EXPECT_NEAR(box->GetSize(), rkauthor::kBoxHalfSize * std::sqrt(3.0), 1e-3);
  std::vector<const RKMesh*> meshes;
  Meshes(box.get(), meshes);
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(meshes[0]->GetFaceCount(), 6);
  ExpectFacesWellMade(meshes[0]);
  // The order matters: face f must have normal f and material f, so the pairs +x, -x, +y, -y, +z,
  // -z also fix which colour each side gets.
  const Point3F normals[6] = {Point3F(1, 0, 0),  Point3F(-1, 0, 0), Point3F(0, 1, 0),
                              Point3F(0, -1, 0), Point3F(0, 0, 1),  Point3F(0, 0, -1)};
  for (i32 f = 0; f < 6; ++f) {
    const RKMeshFace& face = meshes[0]->GetFaces()[f];
    EXPECT_EQ(face.material, f);
    EXPECT_EQ(meshes[0]->GetVertices()[face.centre].normal, normals[f]);
  }
  std::unique_ptr<RKMaterialList> list(rkauthor::MakeBoxMaterials());
  ASSERT_EQ(list->GetMaterialCount(), 6);
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(list->GetMaterial(i)->type, kMaterialFlat);
}

// Holds one aircraft for all the tests of the suite, since building it is the same work each time.
// The shape and report are shared, so a test that changed them would affect the ones after it.
class AircraftTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterEngineClasses();
    // Also fills the report, whose node and fallback counts are read by the bounds test.
    shape = rkauthor::Make172RShape(&report);
  }
  static void TearDownTestSuite() {
    // The static pointer owns the shape, so it is deleted once, after the last test of the suite.
    delete shape;
    shape = nullptr;
  }
  static RKShape* shape;
  static rkauthor::ComposeReport report;
};
RKShape* AircraftTest::shape = nullptr;
rkauthor::ComposeReport AircraftTest::report;

TEST_F(AircraftTest, CarriesTheNodesAndFrameCountsTheAircraftAnimates) {
  // SetUpTestSuite checks nothing itself, so each test that uses the shape first makes sure that
  // there is one.
  ASSERT_NE(shape, nullptr);
  const std::vector<u32>& lengths = rkauthor::Get172RSequenceLengths();
  ASSERT_EQ(shape->GetSequenceCount(), rkauthor::k172RSequenceCount);
  for (i32 i = 0; i < shape->GetSequenceCount(); ++i)
    EXPECT_EQ(shape->GetSequenceLengths()[i], lengths[i]) << i;
  // The frame count by node, for the animated nodes only. Its keys are used again at the end as
  // the full set of nodes that the tree must contain.
  const std::map<i32, u32> expected = {{0, 24}, {2, 2},  {3, 2},  {4, 2},   {5, 2},   {6, 2},
                                       {14, 7}, {15, 7}, {16, 9}, {17, 11}, {18, 13}, {23, 12}};
  for (const auto& [node, frames] : expected)
    EXPECT_EQ(lengths[static_cast<size_t>(node)], frames) << node;
  // Every animated piece is drawn by cell-animation parts of its node, one child per frame,
  // wherever the tree puts them; the other leaves are meshes.
  std::set<i32> animated;
  // A list of parts still to visit takes the place of recursion. The visiting order doesn't
  // matter, as the results go into a set.
  std::vector<const RKPartBase*> pending = {shape};
  while (!pending.empty()) {
    const RKPartBase* part = pending.back();
    pending.pop_back();
    // Tested before the general list, and left with continue, so that the frames under a cell
    // animation are not walked as if they were pieces of their own.
    if (const auto* cells = dynamic_cast<const RKCellAnimPart*>(part)) {
      animated.insert(cells->animSequence);
      ASSERT_EQ(static_cast<u32>(cells->cellCount),
                lengths[static_cast<size_t>(cells->animSequence)]);
      ASSERT_EQ(cells->GetCount(), cells->cellCount);
      // Frame c shows child c, with no child used for two frames.
      for (i32 c = 0; c < cells->cellCount; ++c) EXPECT_EQ(cells->cells[c], static_cast<u32>(c));
      continue;
    }
    const auto* list = dynamic_cast<const RKPartList*>(part);
    if (!list) {
      EXPECT_NE(dynamic_cast<const RKMesh*>(part), nullptr);
      continue;
    }
    for (i32 i = 0; i < list->GetCount(); ++i) pending.push_back(list->GetChild(i));
  }
  std::set<i32> nodes;
  for (const auto& [node, frames] : expected) nodes.insert(node);
  // Comparing whole sets catches a missing node as well as one that should not be animated.
  // Splitting may give a node several parts, which the set counts once.
  EXPECT_EQ(animated, nodes);
}

TEST_F(AircraftTest, BoundsHoldEveryVertexAndFacesAreWellMade) {
  ASSERT_NE(shape, nullptr);
  ExpectSpheresHold(shape);
  std::vector<const RKMesh*> meshes;
  Meshes(shape, meshes);
  for (const RKMesh* m : meshes) ExpectFacesWellMade(m);
  // About the size of the real aircraft: 11 m of wing, 8.3 m long, 2.7 m high.
  const Box3F& box = shape->GetBox();
  // Shape coordinates are divided by kUnitsPerMetre, so the expected sizes and tolerances are in
  // metres.
  EXPECT_NEAR((box.max.x - box.min.x) / rkauthor::kUnitsPerMetre, 11.1, 0.2);
  EXPECT_NEAR((box.max.y - box.min.y) / rkauthor::kUnitsPerMetre, 8.6, 0.3);
  EXPECT_NEAR((box.max.z - box.min.z) / rkauthor::kUnitsPerMetre, 3.2, 0.3);
  // The tree split everything by planes; the painter's order over the same pieces settles
  // most, not all, of what can cover what.
  EXPECT_GT(report.tree.nodes, 0u);
  EXPECT_EQ(report.tree.fallbacks, 0u);
  // The same pieces composed without the tree, with a report of their own so that the suite's one
  // isn't overwritten.
  rkauthor::ComposeReport painter;
  std::unique_ptr<RKShape> ordered(
      rkauthor::Compose172R().Build(rkauthor::Get172RSequenceLengths(), &painter));
  ASSERT_TRUE(ordered);
  EXPECT_LT(painter.wrongShare, 0.15f);
  // Without any covered views, the share of wrong ones above would mean nothing.
  EXPECT_GT(painter.coveredViews, 0u);
}

TEST_F(AircraftTest, StoresVersionOneAndReadsBackWhole) {
  ASSERT_NE(shape, nullptr);
  std::vector<u8> bytes;
  ASSERT_TRUE(rkauthor::SaveObject(shape, &bytes));
  // Puts the tag together from its bytes, lowest first. The top byte is widened to u32 before the
  // shift, because shifting it by 24 as an int could run into the sign bit.
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<u32>(bytes[3]) << 24,
            RKShape::kClassTag);
  EXPECT_EQ(bytes[8], 1);
  MemRWStream stream(static_cast<u32>(bytes.size()), bytes.data());
  std::unique_ptr<ClassItem> item(ClassItem::Load(stream, 0));
  auto* back = dynamic_cast<RKShape*>(item.get());
  ASSERT_NE(back, nullptr);
  std::vector<const RKMesh*> a, b;
  Meshes(shape, a);
  Meshes(back, b);
  // The loop below indexes both lists together, so they must be equally long.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i]->GetVertexCount(), b[i]->GetVertexCount());
    for (i32 v = 0; v < a[i]->GetVertexCount(); ++v)
      ASSERT_EQ(a[i]->GetVertices()[v].position, b[i]->GetVertices()[v].position);
    // Each mesh writes its own version word, 1.
    std::vector<u8> mesh;
    // Each mesh is saved alone, so that its version word is at byte 8, as it is for the shape;
    // inside the shape's bytes its place would have to be searched for.
    ASSERT_TRUE(rkauthor::SaveObject(a[i], &mesh));
    EXPECT_EQ(mesh[8], 1);
  }
  std::unique_ptr<RKMaterialList> list(rkauthor::Make172RMaterials());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetMaterialCount(), rkauthor::kMat172RCount);
}

TEST(Composer, CoveringFollowsThePlanes) {
  // A small square a little in front of a large one (both facing +y): seen from +y it covers
  // it; from the other side neither faces the eye.
  const rkauthor::AuthorFace big = rkauthor::MakeFace(
      {Point3F(-2, 0, -2), Point3F(2, 0, -2), Point3F(2, 0, 2), Point3F(-2, 0, 2)}, 0,
      Point3F(0, 1, 0));
  const rkauthor::AuthorFace small = rkauthor::MakeFace(
      {Point3F(-1, 1, -1), Point3F(1, 1, -1), Point3F(1, 1, 1), Point3F(-1, 1, 1)}, 0,
      Point3F(0, 1, 0));
  // The first face is the one that covers, the second the one covered. Swapping them must give 0,
  // since the large square lies behind the small one.
  EXPECT_GT(rkauthor::ShapeComposer::CoverViews(small, big), 0u);
  EXPECT_EQ(rkauthor::ShapeComposer::CoverViews(big, small), 0u);
  // A composed pair stores the covered face first.
  rkauthor::ShapeComposer composer;
  // The near face is added first on purpose: the stored order must come from what covers what and
  // not from the order of adding.
  composer.AddStatic("near", {small});
  composer.AddStatic("far", {big});
  std::unique_ptr<RKShape> shape(composer.Build({}));
  ASSERT_TRUE(shape);
  std::vector<const RKMesh*> meshes;
  Meshes(shape.get(), meshes);
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(meshes[0]->GetFaceCount(), 2);
  // Reads the y of the first stored face through its centre vertex: 0 is the large square, 1 would
  // be the small one.
  EXPECT_FLOAT_EQ(meshes[0]->GetVertices()[meshes[0]->GetFaces()[0].centre].position.y, 0.0f);
}

// The program's own common set, as the generator packed it.
TEST(GeneratedData, TheStockShapesLoadFromTheCommonSet) {
  const std::string common = std::string(KESTRO_BINARY_DIR) + "/data/Common.Vol";
  // The archive comes from the generator, so a build without its data skips the test instead of
  // failing it.
  if (!std::filesystem::exists(common)) GTEST_SKIP() << "no generated data";
  RegisterEngineClasses();
  VolumeRStream volume;
  ASSERT_TRUE(volume.Open(common.c_str()));
  ResourceFinder::PushProvider(&volume);
  ResourceStream paletteFile = ResourceFinder::Open("world.ppl");
  ASSERT_NE(paletteFile, nullptr);
  std::unique_ptr<GFXPalette> world(GFXPalette::LoadStream(*paletteFile, 0));
  paletteFile.reset();
  std::unique_ptr<RKShape> box(RKShape::Load("box", world.get()));
  std::unique_ptr<RKShape> aircraft(RKShape::Load("172R", world.get()));
  // Popped by hand, as there is no fixture to do it, and ahead of the checks on the shapes: a
  // failed ASSERT returns at once, and the provider is a local of this test.
  ResourceFinder::PopProvider();
  ASSERT_TRUE(box);
  ASSERT_TRUE(aircraft);
  // Loading a shape by its bare name brings its material list along, matched to the palette passed
  // in.
  ASSERT_NE(box->GetMaterialList(), nullptr);
  ASSERT_NE(aircraft->GetMaterialList(), nullptr);
  EXPECT_EQ(aircraft->GetMaterialList()->GetMaterialCount(), rkauthor::kMat172RCount);
  EXPECT_EQ(aircraft->GetSequenceCount(), rkauthor::k172RSequenceCount);
  for (i32 i = 0; i < aircraft->GetMaterialList()->GetMaterialCount(); ++i) {
    EXPECT_TRUE(aircraft->GetMaterialList()->GetMaterial(i)->IsDrawable()) << i;
  }
}

}  // namespace
