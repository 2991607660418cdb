/*
 * Tests the draw order of a BSP part, a null part that draws nothing and a bitmap part drawn as a
 * textured quad, along with their stored forms. The BSP tests put children that note their ids
 * under hand-made nodes, set the eye, render, and read the order from a shared list that is
 * cleared before each draw. The bitmap tests render to a recording surface and compare the quad's
 * corners with projected camera points. Chunks are loaded through the class registry, so the
 * engine classes are registered before any loading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKBSPPart.h"
#include "engine3d/RKBitmapFrame.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/tests/SceneFixture.h"
#include "engine3d/tests/TestCamera.h"
#include "graphics/GFXBitmap.h"

namespace {

using e3dtest::Bytes;

// A part that notes its id when it is drawn.
std::vector<i32> gDrawn;
// Its id is its child index, so the list of ids reads directly as the order in which the tree
// visited its children.
class NotingPart : public RKPartBase {
 public:
  explicit NotingPart(i32 id) { fIDnumber = id; }
  void Render(u32 code) override {
    (void)code;
    gDrawn.push_back(fIDnumber);
  }
};

// A BSP part over noting children 0..n-1.
std::unique_ptr<RKBSPPart> NotingTree(i32 children, const std::vector<RKBSPNode>& nodes,
                                      const std::vector<i32>& transforms = {}) {
  auto part = std::make_unique<RKBSPPart>();
  for (i32 i = 0; i < children; ++i) part->AppendChild(new NotingPart(i));
  // An empty transform list is passed as null. Otherwise it must have one entry for each node,
  // since only the node count goes along with the two arrays.
  EXPECT_TRUE(part->SetNodes(nodes.data(), transforms.empty() ? nullptr : transforms.data(),
                             static_cast<i32>(nodes.size())));
  return part;
}

class BSPPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineClasses();
    camera.Activate();
    gDrawn.clear();
  }
  // The camera is a member of the fixture and is destroyed with it, so the global pointer must not
  // keep pointing at it.
  void TearDown() override { gCurrentCamera = nullptr; }
  std::vector<i32> DrawFrom(RKBSPPart& part, const Point3F& eye) {
    gDrawn.clear();
    // The eye is set directly in the part's own space, without a matrix, so the plane distances
    // can be worked out from the test's numbers.
    camera.objectTransform.eyeInObject = eye;
    part.Render(0);
    return gDrawn;
  }
  e3dtest::TestCamera camera;
};

TEST_F(BSPPartTest, TheSideAwayFromTheEyeDrawsFirst) {
  // The plane x = 2; front (the normal's side) holds child 0, back child 1.
  const RKBSPNode node{Point3F(1, 0, 0), 2.0f, BSPChildLink(0), BSPChildLink(1)};
  auto part = NotingTree(2, {node});
  // The distance is 5 - 2 = 3, in front of the plane, so back child 1 is drawn first and the
  // nearer child 0 over it.
  EXPECT_EQ(DrawFrom(*part, Point3F(5, 0, 0)), (std::vector<i32>{1, 0}));
  EXPECT_EQ(DrawFrom(*part, Point3F(-1, 0, 0)), (std::vector<i32>{0, 1}));
  // A distance of exactly zero counts as in front.
  EXPECT_EQ(DrawFrom(*part, Point3F(2, 0, 0)), (std::vector<i32>{1, 0}));  // on the plane
  // An empty link draws nothing, and the other side is still drawn whichever side the eye is on.
  auto halfEmpty = NotingTree(2, {{Point3F(1, 0, 0), 2.0f, kBSPLinkEmpty, BSPChildLink(1)}});
  EXPECT_EQ(DrawFrom(*halfEmpty, Point3F(5, 0, 0)), (std::vector<i32>{1}));
  EXPECT_EQ(DrawFrom(*halfEmpty, Point3F(-5, 0, 0)), (std::vector<i32>{1}));
}

TEST_F(BSPPartTest, NodesNestAndMeasureTheEyeInTheirTransform) {
  // Node 0 splits on y = 0; its front is node 1, which splits children 0 and 1 on x = 0.
  const std::vector<RKBSPNode> nodes = {{Point3F(0, 1, 0), 0.0f, 1, BSPChildLink(2)},
                                        {Point3F(1, 0, 0), 0.0f, BSPChildLink(0), BSPChildLink(1)}};
  auto part = NotingTree(3, nodes);
  // The eye is in front of y = 0, so child 2 behind it goes first. Then node 1 is entered with the
  // eye in front of x = 0: back child 1, then child 0.
  EXPECT_EQ(DrawFrom(*part, Point3F(3, 3, 0)), (std::vector<i32>{2, 1, 0}));
  EXPECT_EQ(DrawFrom(*part, Point3F(-3, 3, 0)), (std::vector<i32>{2, 0, 1}));
  // Behind y = 0 the whole front subtree is drawn before child 2, and inside it the order still
  // follows x.
  EXPECT_EQ(DrawFrom(*part, Point3F(3, -3, 0)), (std::vector<i32>{1, 0, 2}));
  // With node 1 in an entry moved 10 along x, an eye at x = 5 lies behind its plane.
  auto moved = NotingTree(3, nodes, {-1, 0});
  const Matrix3F table[1] = {e3dtest::Translation(10, 0, 0)};
  RKPartBase::BeginTransformTable(table, 1);
  EXPECT_EQ(DrawFrom(*moved, Point3F(5, 3, 0)), (std::vector<i32>{2, 0, 1}));
  // Ends the use of the table, which is a local array and must not be referred to after this test.
  RKPartBase::EndTransformTable();
  // A chain far deeper than any call stack would take is walked all the same.
  std::vector<RKBSPNode> chain(200000, {Point3F(1, 0, 0), 0.0f, 0, BSPChildLink(0)});
  // Each node's front leads to the next node and its back to child 0; the last front is child 1.
  // From x = 5 each back is drawn first, giving 200000 zeros and then a single 1.
  for (size_t k = 0; k + 1 < chain.size(); ++k) chain[k].front = static_cast<u32>(k + 1);
  chain.back().front = BSPChildLink(1);
  auto deep = NotingTree(2, chain);
  const std::vector<i32> drawn = DrawFrom(*deep, Point3F(5, 0, 0));
  ASSERT_EQ(drawn.size(), chain.size() + 1);
  EXPECT_EQ(drawn.front(), 0);
  EXPECT_EQ(drawn.back(), 1);
}

// A BSP payload after the version word: a part list of null-part children and the nodes.
Bytes BSPPayload(u32 version, u32 children, const Bytes& nodes, u32 nodeCount) {
  Bytes list;
  list.I32(-1).I32(4);
  // Version 0 stores the radius and centre as integers, the later form as floats of the same
  // width, so the layout does not change.
  if (version == 0) {
    list.I32(10).I32(0).I32(0).I32(0);
  } else {
    list.F32(10).F32(0).F32(0).F32(0);
  }
  list.U32(children);
  for (u32 i = 0; i < children; ++i) {
    Bytes base;
    base.I32(-1).I32(static_cast<i32>(i));
    // Zero has the same bits as an integer and as a float, so these child bytes serve both
    // versions.
    for (int k = 0; k < 4; ++k) base.I32(0);
    list.Append(Bytes::Chunk(RKNullPart::kClassTag, base));
  }
  // The count is separate from the node bytes so that a caller can make them disagree. The loop
  // after it gives each node a transform of -1, meaning none.
  list.U32(nodeCount).Append(nodes);
  for (u32 i = 0; i < nodeCount; ++i) list.I32(-1);
  return list;
}

TEST_F(BSPPartTest, TheOldTagReadsPlanesInFixedPoint) {
  Bytes node;
  // Fixed point with 16 fraction bits: 65536 is 1.0 and 131072 is 2.0.
  node.I32(65536).I32(0).I32(0).I32(131072).U32(BSPChildLink(0)).U32(BSPChildLink(1));
  // The old tag's payload begins directly with the base fields, while chunks under the new tag put
  // a version word first.
  const Bytes chunk = Bytes::Chunk(RKBSPPart::kOldClassTag, BSPPayload(0, 2, node, 1));
  auto part = OwnedAs<RKBSPPart>(e3dtest::LoadFromBytes(chunk.data));
  ASSERT_TRUE(part);
  ASSERT_EQ(part->GetNodeCount(), 1);
  EXPECT_EQ(part->GetNodes()[0].normal.x, 1.0f);
  EXPECT_EQ(part->GetNodes()[0].normal.y, 0.0f);
  EXPECT_EQ(part->GetNodes()[0].coeff, 2.0f);
  EXPECT_EQ(part->GetCount(), 2);
  EXPECT_EQ(part->GetChild(1)->fIDnumber, 1);
  // Written back under the new tag, with floats, and read as the same tree.
  EXPECT_EQ(part->GetSavedSize(), 4u + 28u + 2 * 32u + 4u + 28u);
  auto again = OwnedAs<RKBSPPart>(e3dtest::LoadFromBytes(e3dtest::SaveToBytes(part.get())));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetClassTag(), RKBSPPart::kClassTag);
  EXPECT_EQ(again->GetNodes()[0].coeff, 2.0f);
  EXPECT_EQ(again->GetNodes()[0].back, BSPChildLink(1));
  EXPECT_EQ(again->GetTransforms()[0], -1);
}

TEST_F(BSPPartTest, LinksThatDoNotLeadDownTheTreeAreRefused) {
  // Each pair holds a node's front and back link. The planes are all alike, so only the links can
  // decide whether the tree loads.
  auto nodeBytes = [](const std::vector<std::pair<u32, u32>>& links) {
    Bytes b;
    for (const auto& l : links) b.F32(1).F32(0).F32(0).F32(0).U32(l.first).U32(l.second);
    return b;
  };
  // Links must lead to later nodes and name each node once, which keeps the walk free of loops and
  // repeated subtrees. The payload has two children, so child link 1 is the last valid one.
  const struct {
    const char* name;
    std::vector<std::pair<u32, u32>> links;
    bool loads;
  } cases[] = {
      {"a tree of two nodes", {{1, BSPChildLink(0)}, {BSPChildLink(1), kBSPLinkEmpty}}, true},
      {"a node that links to itself", {{0, BSPChildLink(0)}}, false},
      {"a link back up the tree", {{1, kBSPLinkEmpty}, {0, kBSPLinkEmpty}}, false},
      {"a node past the array", {{2, kBSPLinkEmpty}, {kBSPLinkEmpty, kBSPLinkEmpty}}, false},
      {"a child past the list", {{BSPChildLink(2), kBSPLinkEmpty}}, false},
      {"a node named by two links", {{1, 1}, {BSPChildLink(0), kBSPLinkEmpty}}, false},
      {"a node named by two nodes",
       {{1, 2}, {2, kBSPLinkEmpty}, {BSPChildLink(0), kBSPLinkEmpty}},
       false},
      {"no nodes", {}, false},
  };
  for (const auto& c : cases) {
    const Bytes payload = Bytes().U32(1).Append(
        BSPPayload(1, 2, nodeBytes(c.links), static_cast<u32>(c.links.size())));
    const bool loaded =
        e3dtest::LoadFromBytes(Bytes::Chunk(RKBSPPart::kClassTag, payload).data) != nullptr;
    EXPECT_EQ(loaded, c.loads) << c.name;
  }
  Bytes tooMany = Bytes().U32(1).Append(BSPPayload(1, 0, Bytes(), 0));
  // With no nodes the payload ends in the zero node count. That word is cut off and replaced by a
  // count far beyond the bytes present.
  tooMany.data.resize(tooMany.data.size() - 4);
  tooMany.U32(0x00FFFFFFu);
  EXPECT_FALSE(e3dtest::LoadFromBytes(Bytes::Chunk(RKBSPPart::kClassTag, tooMany).data));
}

TEST(NullPart, DrawsNothingAndKeepsItsBase) {
  RegisterEngineClasses();
  RKNullPart part;
  part.fIDnumber = 12;
  part.SetRadius(3.5f);
  part.SetCenter(Point3F(1, 2, 3));
  part.Render(kRenderClassifySelf);
  const std::vector<u8> bytes = e3dtest::SaveToBytes(&part, 1);
  // A header of 8 and the 24 base bytes; the class stores nothing of its own.
  EXPECT_EQ(bytes.size(), 8u + 24u);
  auto back = OwnedAs<RKNullPart>(e3dtest::LoadFromBytes(bytes, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fIDnumber, 12);
  EXPECT_EQ(back->GetRadius(), 3.5f);
  EXPECT_EQ(back->GetCenter().z, 3.0f);
}

// The bitmap frame 20 ahead of the eye with a 64 x 64 texture material 0 (software textures:
// the image sits in a 256 square, a quarter of it each way).
class BitmapFrameTest : public e3dtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The mode is chosen before the texture is acquired, because the expected texture coordinates
    // depend on how the image is placed.
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    RKMaterialList* list = e3dtest::PaletteMaterials({kMaterialUnlit, kMaterialUnlit});
    RKMaterial* m = list->GetMaterialAt(0);
    m->kind = kMaterialTexture;
    m->SetName("frametest.bmp");
    // The bitmap is handed over with the name, so no image file is needed.
    m->texture = MaterialTextureCache::Acquire("frametest.bmp", GFXBitmap::Create(64, 64, 8));
    m->SelectShadingMode();
    Use(list);
    frame.mat = 0;
    // Half the width of 64 and the full height of 64 put the anchor at the bottom centre: the quad
    // runs from -32 to 32 across and from 0 to 64 upwards.
    frame.xOffset = 32;
    frame.yOffset = 64;
    frame.scale = 1.0f;
    Place(Point3F(0, 0, 0), Point3F(0, 20, 0));
  }
  void Place(const Point3F& angles, const Point3F& at) {
    Matrix3F m;
    m.Set(EulerF(angles.x, angles.y, angles.z), at);
    camera.SetObjectTransform(m);
  }
  // The drawn corners against camera points.
  void ExpectCorners(const Point3F (&want)[4]) {
    // Exactly one polygon must be there, so a test that draws twice has to clear the surface in
    // between.
    ASSERT_EQ(surface.polygons.size(), 1u);
    const auto& v = surface.polygons[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      const RKProjectedPoint p = Project(want[i]);
      // A difference of one screen unit is allowed for rounding. Corners are compared by index, so
      // their order is tested too.
      EXPECT_NEAR(v[i].x, p.x, 1) << i;
      EXPECT_NEAR(v[i].y, p.y, 1) << i;
    }
  }
  RKBitmapFramePart frame;
};

TEST_F(BitmapFrameTest, TheQuadHangsFromItsAnchor) {
  frame.Render(0);
  // Anchored at the bottom centre: x from -32 to 32, z from 0 to 64, corners from the
  // bottom left, clockwise on the screen.
  ExpectCorners(
      {Point3F(-32, 20, 0), Point3F(-32, 20, 64), Point3F(32, 20, 64), Point3F(32, 20, 0)});
  const auto& t = surface.polygons[0].texCoords;
  ASSERT_EQ(t.size(), 4u);
  // The vertical coordinate grows downwards in the image, so the bottom left corner is (0, 1).
  // MapTexCoords then scales to the part of the square that the image covers.
  const Point2F corners[4] = {Point2F(0, 1), Point2F(0, 0), Point2F(1, 0), Point2F(1, 1)};
  for (int i = 0; i < 4; ++i) {
    Point2F mapped;
    materials->GetMaterialAt(0)->MapTexCoords(&corners[i], &mapped);
    EXPECT_FLOAT_EQ(t[i].u, mapped.x) << i;
    EXPECT_FLOAT_EQ(t[i].v, mapped.y) << i;
  }
}

TEST_F(BitmapFrameTest, SquishFollowsThePitchAndTheQuadRollsWithThePart) {
  const f32 quarter = 1.570795f;
  const struct {
    f32 pitch, squish;
  } cases[] = {{0, 1},
               {0.3f * quarter, 0.7f},
               {-0.3f * quarter, 0.7f},
               {0.5f * quarter, 0.5f},
               {0.6f * quarter, 0.5f},
               {quarter, 0.5f}};
  for (const auto& c : cases)
    EXPECT_NEAR(RKBitmapFramePart::SquishForPitch(c.pitch), c.squish, 1e-5f);

  frame.squishRotate = 1;
  Place(Point3F(0.4f * quarter, 0, 0), Point3F(0, 20, 0));
  frame.Render(0);
  // A pitch of 0.4 of a quarter turn shortens the height to 0.6 of 64. The corners stay at depth
  // 20, so the quad is squashed and not tilted.
  ExpectCorners({Point3F(-32, 20, 0), Point3F(-32, 20, 64 * 0.6f), Point3F(32, 20, 64 * 0.6f),
                 Point3F(32, 20, 0)});
  surface.polygons.clear();
  const f32 roll = 0.5f;
  // The pitch is zero again, so the height is full and only the roll is under test.
  Place(Point3F(0, roll, 0), Point3F(0, 20, 0));
  frame.Render(0);
  RMatrix3F turn;
  turn.Set(EulerF(0, roll, 0));
  const Point3F q[4] = {Point3F(-32, 0, 0), Point3F(-32, 0, 64), Point3F(32, 0, 64),
                        Point3F(32, 0, 0)};
  Point3F want[4];
  for (int i = 0; i < 4; ++i) {
    // The corners are turned about the anchor first and moved to the part's place afterwards; in
    // the other order they would swing around the eye.
    Point3F::MultiplyRMatrix3F(q[i], turn, want[i]);
    want[i] += Point3F(0, 20, 0);
  }
  ExpectCorners(want);
}

TEST_F(BitmapFrameTest, NothingDrawsWithoutATextureOrInFrontOfTheNearPlane) {
  for (i32 mat : {1, 2, -1}) {  // a colour material, past the list, before it
    frame.mat = mat;
    frame.Render(0);
  }
  frame.mat = 0;
  // At a distance of 2 the part is nearer than the near plane, although its material is drawable
  // again.
  Place(Point3F(0, 0, 0), Point3F(0, 2, 0));
  frame.Render(0);
  // The surface is not cleared along the way, so this one check covers all four draws.
  EXPECT_TRUE(surface.polygons.empty());
}

TEST(BitmapFramePart, StoresItsScaleInFixedPointAndDumpsItsFlag) {
  RegisterEngineClasses();
  RKBitmapFramePart part;
  part.mat = 3;
  part.scale = 1.5f;
  part.xOffset = -4;
  part.yOffset = 9;
  part.SetRadius(2.0f);
  part.SetCenter(Point3F(1, 1, 1));
  const std::vector<u8> bytes = e3dtest::SaveToBytes(&part, 1);
  ASSERT_EQ(bytes.size(), 8u + 44u);
  i32 stored = 0;
  // Skips the 8 header bytes, the 24 base bytes and three words of the part's own fields to reach
  // the scale.
  std::memcpy(&stored, bytes.data() + 8 + 24 + 12, 4);
  // 1.5 times 65536.
  EXPECT_EQ(stored, 98304);
  auto back = OwnedAs<RKBitmapFramePart>(e3dtest::LoadFromBytes(bytes, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scale, 1.5f);
  EXPECT_EQ(back->xOffset, -4);
  back->ComputeBounds();
  // The box comes from the sphere: centre 1 and radius 2 give -1 to 3.
  EXPECT_EQ(back->GetBox().min.z, -1.0f);
  EXPECT_EQ(back->GetBox().max.z, 3.0f);
  for (u32 flag : {0u, 1u}) {
    back->squishRotate = flag;
    testing::internal::CaptureStdout();
    back->Dump(1, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The dump shows y for a set flag and c for a clear one.
    EXPECT_NE(out.find(flag ? "squish & rotate? y" : "squish & rotate? c"), std::string::npos);
  }
}

}  // namespace
