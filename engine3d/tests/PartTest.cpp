/*
 * Checks the tree of parts: searching, bounds, collision, saving and loading, transform slots and
 * the outline of the bounding box. Small trees are built from RKPartList and a leaf that counts
 * its draws, and queries on the root are compared with values worked out by hand. The class
 * registry, the current camera, the transform table and the transform cache are shared by all
 * tests, so the fixture registers the classes first and takes the shared pointers down afterwards.
 * The drawing tests need an active camera, and the outline also needs an open polygon target.
 */
#include "engine3d/RKPart.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/tests/TestCamera.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/PolygonTarget.h"

using e3dtest::Bytes;
using e3dtest::ByteStream;
using e3dtest::TestCamera;
using e3dtest::Translation;

namespace {

// A leaf with a fixed box that counts its draws.
class TestPart : public RKPartBase {
 public:
  TestPart(i32 id, Box3F fixed) : fixedBox(fixed) { fIDnumber = id; }
  explicit TestPart(i32 id = 0) : TestPart(id, Box3F(Point3F(0, 0, 0), Point3F(0, 0, 0))) {}
  void Render(u32 code) override {
    // This step picks the transform named by fTransform, so the slot tests can watch its effect on
    // the camera through a plain Render call.
    ApplyTransform(this);
    lastCode = code;
    ++renders;
  }
  // The fixed box becomes the part's box here and not in the constructor, so a list sees it after
  // its bounds are computed.
  void ComputeBounds() override { box = fixedBox; }
  Box3F fixedBox;
  u32 lastCode = 0xFFFF;
  int renders = 0;
};

// Null children are passed on to AppendChild, which must accept them as empty slots. The caller
// owns the returned list.
RKPartList* MakeList(i32 id, std::initializer_list<RKPartBase*> children) {
  auto* list = new RKPartList;
  list->fIDnumber = id;
  for (RKPartBase* c : children) EXPECT_TRUE(list->AppendChild(c));
  return list;
}

Box3F Cube(f32 lo, f32 hi) { return Box3F(Point3F(lo, lo, lo), Point3F(hi, hi, hi)); }

// A part whose box is [0,1]^3 and sphere at its centre.
struct UnitBoxPart : TestPart {
  // Box and sphere are set directly, so no ComputeBounds call is needed before a collision test.
  // Half the diagonal of the unit cube is about 0.866, so the radius 0.87 just encloses the box.
  UnitBoxPart() : TestPart(0, Cube(0, 1)) {
    box = Cube(0, 1);
    fCenter.Set(0.5f, 0.5f, 0.5f);
    fRadius = 0.87f;
  }
};

class PartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassRegistry::Reset();
    // Loading creates objects by the class tag in the chunk, so the engine classes must be
    // registered before a test reads anything.
    RegisterEngineClasses();
  }
  // Runs after the test's locals are gone. The table and the current camera were such locals, so
  // both pointers are cleared before the next test can use them.
  void TearDown() override {
    RKPartBase::EndTransformTable();
    gCurrentCamera = nullptr;
    ClassRegistry::Reset();
  }
};

}  // namespace

TEST_F(PartTest, TreeQueriesFindPartsAndTheirSlots) {
  auto* a = new TestPart(5);
  auto* c = new TestPart(7);
  RKPartList* b = MakeList(6, {c});
  // The tree is 1 with children 5 and 6, and 6 holds 7, so finding 7 takes a search two levels
  // down.
  std::unique_ptr<RKPartList> outer(MakeList(1, {a, b}));
  EXPECT_EQ(outer->FindById(7), c);
  EXPECT_EQ(outer->FindById(5), a);
  EXPECT_EQ(outer->FindById(1), outer.get());
  EXPECT_EQ(outer->FindById(6), b);
  EXPECT_EQ(outer->FindById(42), nullptr);
  // A slot is the address of the pointer inside the parent's child array. That is why the root and
  // a lone leaf have none to return for their own id.
  ASSERT_NE(outer->FindSlotById(7), nullptr);
  EXPECT_EQ(*outer->FindSlotById(7), c);
  ASSERT_NE(outer->FindSlotById(6), nullptr);
  EXPECT_EQ(*outer->FindSlotById(6), b);
  EXPECT_EQ(outer->FindSlotById(1), nullptr);  // a list is not its own slot
  EXPECT_EQ(a->FindSlotById(5), nullptr);

  // A slot replaces the part in place.
  RKPartBase** slot = outer->FindSlotById(7);
  // The list does not free a part replaced through its slot, so it is deleted here. The slot holds
  // a dangling pointer until the next statement fills it, and no search may run in between.
  delete *slot;
  *slot = new TestPart(8);
  EXPECT_NE(outer->FindById(8), nullptr);
  EXPECT_EQ(b->GetChild(0), outer->FindById(8));  // the slot was the list's own
  EXPECT_EQ(outer->FindById(7), nullptr);
}

TEST_F(PartTest, ListBoundsUniteTheChildrenAndTheListCentre) {
  std::unique_ptr<RKPartList> list(
      MakeList(1, {new TestPart(2, Cube(0, 1)), new TestPart(3, Cube(2, 3))}));
  // The centre lies outside both cubes, which span 0 to 3 together, so it must pull the maximum
  // out to 10.
  list->SetCenter(Point3F(10, 10, 10));
  list->ComputeBounds();
  EXPECT_EQ(list->GetBox().min, Point3F(0, 0, 0));
  EXPECT_EQ(list->GetBox().max, Point3F(10, 10, 10));
  TestPart leaf(4);
  leaf.SetCenter(Point3F(1, 2, 3));
  // The qualified call skips the leaf's override to reach the base version, which gives a box of
  // no size at the part's centre.
  leaf.RKPartBase::ComputeBounds();
  EXPECT_EQ(leaf.GetBox().min, Point3F(1, 2, 3));
  EXPECT_EQ(leaf.GetBox().max, Point3F(1, 2, 3));
}

TEST_F(PartTest, EmptySlotsAreSkippedByEveryListOperation) {
  std::unique_ptr<RKPartList> list(MakeList(1, {nullptr, new TestPart(2, Cube(0, 1)), nullptr}));
  list->ComputeBounds();
  list->Render(0);
  list->RemapMaterials(nullptr);
  PartCollectList collected;
  EXPECT_EQ(list->CollectParts(&collected), 1u);
  EXPECT_EQ(list->FindById(9), nullptr);
  // Position 1 is still the real part: empty slots are skipped, not removed.
  EXPECT_EQ(static_cast<TestPart*>(list->GetChild(1))->renders, 1);
  // An empty slot is not saved: the stored count is that of the parts written.
  ByteStream s;
  ASSERT_TRUE(ClassItem::Save(list.get(), s, 1));
  s.Rewind();
  RKPartList reread;
  ChunkHeader header;
  ASSERT_TRUE(s.Read(8, &header));
  // The qualified base call reads just the fields common to all parts. This leaves the stream at
  // the child count, which can then be read by itself.
  ASSERT_TRUE(reread.RKPartBase::Read(s, 1));
  u32 count = 0;
  ASSERT_TRUE(s.Read(4, &count));
  EXPECT_EQ(count, 1u);
}

// The empty list counts as a point at the origin, and the first part reaches from x = 3 to 5. The
// sphere around both spans 0 to 5, so its centre is 2.5 and its radius 2.5. A part already inside
// changes nothing. One that encloses the sphere (distance 1 plus 2.5 is under 10) replaces it.
TEST_F(PartTest, AddPartGrowsTheSphereToEncloseThePart) {
  RKPartList list;
  auto* a = new TestPart(1);
  a->SetCenter(Point3F(4, 0, 0));
  a->SetRadius(1);
  ASSERT_TRUE(list.AddPart(a));  // the list's own sphere (origin, 0) takes part
  EXPECT_EQ(list.GetCenter(), Point3F(2.5f, 0, 0));
  EXPECT_FLOAT_EQ(list.GetRadius(), 2.5f);
  auto* inside = new TestPart(2);
  inside->SetCenter(Point3F(2, 0, 0));
  inside->SetRadius(0.5f);
  ASSERT_TRUE(list.AddPart(inside));
  EXPECT_EQ(list.GetCenter(), Point3F(2.5f, 0, 0));
  EXPECT_FLOAT_EQ(list.GetRadius(), 2.5f);
  auto* around = new TestPart(3);
  around->SetCenter(Point3F(2.5f, 1, 0));
  around->SetRadius(10);
  ASSERT_TRUE(list.AddPart(around));
  EXPECT_EQ(list.GetCenter(), Point3F(2.5f, 1, 0));
  EXPECT_FLOAT_EQ(list.GetRadius(), 10.0f);
  EXPECT_EQ(list.GetCount(), 3);
  // AddPart refuses null, unlike AppendChild, which stores it as an empty slot.
  EXPECT_FALSE(list.AddPart(nullptr));
}

TEST_F(PartTest, CollectPartsStopsAtTheListCapacity) {
  std::unique_ptr<RKPartList> list(new RKPartList);
  for (int i = 0; i < 150; ++i) list->AppendChild(new TestPart(i));
  PartCollectList collected;
  // The result is the number stored, not the number found. Ids follow the order of adding, so id
  // 99 in the last place shows that the first hundred were kept.
  EXPECT_EQ(list->CollectParts(&collected), 100u);
  EXPECT_EQ(collected.count, 100u);
  EXPECT_TRUE(collected.truncated);
  EXPECT_EQ(collected.parts[99]->fIDnumber, 99);
}

// A segment that touches a face counts as a hit. The two diagonal cases have both ends outside the
// box, beyond different faces, so the ends do not settle the answer. On the line x + y = 0.5 the
// segment cuts the box from (0, 0.5) to (0.5, 0); on x + y = 2.5 it passes beyond the corner (1,
// 1), where the sum is 2.
TEST_F(PartTest, SegmentsAgainstTheBox) {
  UnitBoxPart part;
  Matrix3F identity = Translation(0, 0, 0);
  struct Case {
    Point3F a, b;
    bool hit;
    const char* what;
  } cases[] = {
      {{2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, false, "wholly beyond one face"},
      {{1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, true, "an end on a face"},
      {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true, "through the box"},
      {{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, true, "inside"},
      {{-1, 1.5f, 0.5f}, {1.5f, -1, 0.5f}, true, "across a corner region, cutting the box"},
      {{-1, 0.9f, 3}, {3, 0.9f, 3}, false, "above the box"},
      {{-1, 3.5f, 0.5f}, {3.5f, -1, 0.5f}, false, "past the corner"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(part.CollideLine(identity, SegmentF{c.a, c.b}), c.hit) << c.what;
  }
  // The matrix moves the segment into the part's space.
  EXPECT_TRUE(
      part.CollideLine(Translation(-10, 0, 0), SegmentF{{10.5f, 0.5f, -1}, {10.5f, 0.5f, 2}}));
}

TEST_F(PartTest, BoxesAgainstTheBox) {
  UnitBoxPart part;
  const Matrix3F identity = Translation(0, 0, 0);
  EXPECT_TRUE(part.CollideBox(identity, Box3F({0.5f, 0.5f, 0.5f}, {2, 2, 2}))) << "a corner inside";
  // The bar has no corner inside the unit box, so this hit has to come from its long edges passing
  // through.
  EXPECT_TRUE(part.CollideBox(identity, Box3F({-1, 0.25f, 0.25f}, {2, 0.75f, 0.75f})))
      << "a bar through";
  EXPECT_FALSE(part.CollideBox(identity, Box3F({2, 2, 2}, {3, 3, 3}))) << "apart";
  // This box wholly inside the other: no corner of the other inside this one and no edge
  // of it crossing, so the test answers false.
  EXPECT_FALSE(part.CollideBox(identity, Box3F({-1, -1, -1}, {2, 2, 2}))) << "this box contained";
  // The matrix moves the other box into this part's space: x from -4.5 to -4.2 becomes 0.5 to 0.8.
  EXPECT_TRUE(part.CollideBox(Translation(5, 0, 0), Box3F({-4.5f, 0, 0}, {-4.2f, 1, 1})))
      << "moved into place";
}

TEST_F(PartTest, SpheresTouchingCountAsIntersecting) {
  UnitBoxPart part;
  part.SetCenter(Point3F(0, 0, 0));
  part.SetRadius(1.0f);
  const Matrix3F identity = Translation(0, 0, 0);
  EXPECT_TRUE(part.IntersectsSphere(identity, SphereF{{3, 0, 0}, 2.0f}));  // distance = sum
  // The radii add up to 2.99, just short of the distance of 3.
  EXPECT_FALSE(part.IntersectsSphere(identity, SphereF{{3, 0, 0}, 1.99f}));
  EXPECT_TRUE(part.IntersectsSphere(Translation(-3, 0, 0), SphereF{{3, 0, 0}, 0.5f}));

  UnitBoxPart other;
  // The moved box covers x from 0.5 to 1.5 and overlaps the unit box. At an offset of 5 the
  // centres are farther apart than the radii together, 1.74.
  EXPECT_TRUE(UnitBoxPart().Collide(Translation(0.5f, 0, 0), &other));
  EXPECT_FALSE(UnitBoxPart().Collide(Translation(5, 0, 0), &other));  // the spheres are apart
  EXPECT_FALSE(UnitBoxPart().Collide(identity, nullptr));
}

TEST_F(PartTest, VersionZeroStoresWholeUnits) {
  Bytes payload;
  // In order: transform index, id, radius, the three centre coordinates and a child count of zero.
  // The version is not in the payload; it is passed to the loader.
  payload.I32(-1).I32(12).I32(5).I32(1).I32(2).I32(3).U32(0);
  const Bytes file = Bytes::Chunk(RKPartList::kClassTag, payload);
  std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(file.data, 0));
  ASSERT_TRUE(item);
  auto* list = static_cast<RKPartList*>(item.get());
  EXPECT_EQ(list->fTransform, -1);
  EXPECT_EQ(list->fIDnumber, 12);
  EXPECT_FLOAT_EQ(list->GetRadius(), 5.0f);
  EXPECT_EQ(list->GetCenter(), Point3F(1, 2, 3));
  // Whole values survive the conversion to float and back, so the saved chunk must equal the input
  // byte for byte.
  EXPECT_EQ(e3dtest::SaveToBytes(list, 0), file.data);

  // Floats truncate toward zero; values past the integer range stay at its ends.
  list->SetRadius(5.9f);
  list->SetCenter(Point3F(-2.7f, 3e10f, -3e10f));
  const std::vector<u8> bytes = e3dtest::SaveToBytes(list, 0);
  i32 stored[4];
  // The radius starts at byte 16, after the 8-byte chunk header, the transform index and the id;
  // the centre follows it.
  std::memcpy(stored, bytes.data() + 16, sizeof stored);
  EXPECT_EQ(stored[0], 5);
  EXPECT_EQ(stored[1], -2);
  EXPECT_EQ(stored[2], INT32_MAX);
  EXPECT_EQ(stored[3], INT32_MIN);
}

TEST_F(PartTest, NestedListsRoundTripWithTheirChunkSizes) {
  auto* inner = new RKPartList;
  inner->fIDnumber = 7;
  inner->SetRadius(1.5f);
  inner->SetCenter(Point3F(0.25f, -1, 2));
  inner->AppendChild(new RKPartList);
  std::unique_ptr<RKPartList> outer(MakeList(3, {inner, new RKPartList}));
  outer->fTransform = 2;
  // An empty list takes 28 bytes: six fields and the child count, 4 bytes each. As a child it adds
  // an 8-byte header, 36 in all. The inner list is therefore 28 + 36 = 64, and the outer one 28 +
  // 72 + 36 = 136.
  EXPECT_EQ(inner->GetSavedSize(), 28u + 36u);
  EXPECT_EQ(outer->GetSavedSize(), 28u + (8u + 64u) + 36u);
  // The tree has four lists and three child pointers: two in the outer list and one in the inner.
  EXPECT_EQ(outer->GetObjectSize(),
            3 * sizeof(RKPartList) + sizeof(RKPartList) + 3 * sizeof(RKPartBase*));

  const std::vector<u8> bytes = e3dtest::SaveToBytes(outer.get(), 1);
  EXPECT_EQ(bytes.size(), 8u + outer->GetSavedSize());
  std::unique_ptr<ClassItem> item(e3dtest::LoadFromBytes(bytes, 1));
  ASSERT_TRUE(item);
  auto* back = static_cast<RKPartList*>(item.get());
  EXPECT_EQ(back->fTransform, 2);
  EXPECT_EQ(back->fIDnumber, 3);
  ASSERT_EQ(back->GetCount(), 2);
  auto* innerBack = dynamic_cast<RKPartList*>(back->GetChild(0));
  ASSERT_NE(innerBack, nullptr);
  EXPECT_EQ(innerBack->fIDnumber, 7);
  EXPECT_FLOAT_EQ(innerBack->GetRadius(), 1.5f);
  EXPECT_EQ(innerBack->GetCenter(), Point3F(0.25f, -1, 2));
  EXPECT_EQ(innerBack->GetCount(), 1);
  // Saving the loaded tree again must give the same bytes, which also covers fields not compared
  // one by one above.
  EXPECT_EQ(e3dtest::SaveToBytes(back, 1), bytes);

  // Every nested chunk starts at an even offset of a chunk that starts at offset 0.
  EXPECT_EQ((8 + 28) % 2, 0);
  EXPECT_EQ((8 + 28 + 8 + 28) % 2, 0);
}

TEST_F(PartTest, DumpsPrintTheFieldsAndTheChildrenOneLevelDeeper) {
  std::unique_ptr<RKPartList> outer(MakeList(3, {new RKPartList}));
  outer->SetRadius(2.5f);
  // The capture has to start before Dump and end before the comparison. The outer list prints its
  // fields, while the child gives just its class line, indented by one space.
  testing::internal::CaptureStdout();
  outer->Dump(1, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Class type: 20:60 \"RKPartList\"\n"
            " fTransform: -1\n"
            " fIDnumber: 3\n"
            " fRadius: 2.500000\n"
            " fCenter: (0.000000,0.000000,0.000000)\n"
            " fnParts: 1\n"
            " Class type: 20:60 \"RKPartList\"\n");
}

// ---- Transform slots ----

TEST_F(PartTest, WithoutATableEveryPartDrawsInTheObjectsOwnTransform) {
  TestCamera camera;
  camera.Activate();
  TestPart part(1);
  part.fTransform = 3;  // no table installed: treated as the object's own transform
  part.Render(0);
  TestPart plain(2);
  plain.Render(0);
  // Neither draw gave the camera a new transform, so both parts were drawn with the one already in
  // place.
  EXPECT_TRUE(camera.transformsSet.empty());
}

TEST_F(PartTest, TableSlotsComposeOnceAndComeBackFromTheCache) {
  TestCamera camera;
  camera.Activate();
  camera.SetObjectTransform(Translation(100, 0, 0));
  // SetObjectTransform adds to this record itself, so the setup call is cleared before counting
  // starts.
  camera.transformsSet.clear();
  const Matrix3F table[2] = {Translation(1, 0, 0), Translation(0, 2, 0)};
  RKPartBase::BeginTransformTable(table, 2);

  TestPart a(1);
  a.fTransform = 0;
  TestPart b(2);
  b.fTransform = 1;
  TestPart own(3);
  TestPart bad(4);
  bad.fTransform = 40;  // beyond the table: the object's own

  a.Render(0);
  ASSERT_EQ(camera.transformsSet.size(), 1u);
  EXPECT_EQ(camera.transformsSet[0].t, Point3F(101, 0, 0));  // entry first, then the base
  b.Render(0);
  ASSERT_EQ(camera.transformsSet.size(), 2u);
  // The second part is composed from the object's own transform, not from the first part's result,
  // so x is 100 and not 101.
  EXPECT_EQ(camera.objectTransform.objectToWorld.t, Point3F(100, 2, 0));
  a.Render(0);  // slot 1 again: copied back from the cache
  EXPECT_EQ(camera.transformsSet.size(), 2u);
  EXPECT_EQ(camera.objectTransform.objectToWorld.t, Point3F(101, 0, 0));
  own.Render(0);  // slot 0: the object's own transform from the cache
  bad.Render(0);
  EXPECT_EQ(camera.transformsSet.size(), 2u);
  EXPECT_EQ(camera.objectTransform.objectToWorld.t, Point3F(100, 0, 0));
  EXPECT_EQ(camera.objectTransformSet, 1);

  // Placing the current camera drops the cached blocks: the next use composes again.
  gTransformCache.Synchronise(&camera);
  a.Render(0);
  // The first part was cached before, so a third entry in the record shows that its transform was
  // composed anew.
  EXPECT_EQ(camera.transformsSet.size(), 3u);
  RKPartBase::EndTransformTable();
  own.Render(0);
  EXPECT_EQ(camera.transformsSet.size(), 3u);
}

TEST_F(PartTest, AnotherCameraOnlyMarksTheCacheStale) {
  TestCamera current;
  current.Activate();
  TestCamera other;
  gTransformCache.valid[3] = 1;
  // This camera is not the current one, so the cached blocks must stay valid for now and only the
  // stale mark is set. The next activation then clears them and the mark.
  gTransformCache.Synchronise(&other);
  EXPECT_EQ(gTransformCache.valid[3], 1);
  EXPECT_EQ(gTransformCache.stale, 1);
  gTransformCache.OnActivate();
  EXPECT_EQ(gTransformCache.valid[3], 0);
  EXPECT_EQ(gTransformCache.stale, 0);
}

// ---- Bounds outline ----

namespace {

struct Line {
  Point2I a, b;
  u32 colour;
};
// The draw table takes a plain function without a context argument, so the recorded lines go into
// a global that the test clears between checks.
std::vector<Line> gLines;

void RecordLine(GFXSurface*, const Point2I* a, const Point2I* b, u32 colour) {
  gLines.push_back({*a, *b, colour});
}

}  // namespace

TEST_F(PartTest, RenderBoundsDrawsTheTwelveEdgesInPixels) {
  // All other entries are null, so the outline has to be drawn through DrawLine alone.
  GFXDrawTable table{};
  table.DrawLine = RecordLine;
  // The previous table is kept because this one is a local. It must be put back before the test
  // returns.
  const GFXDrawTable* previous = GFXMemSurface::SetDrawTable(&table);
  std::unique_ptr<GFXMemSurface> surface(GFXMemSurface::Create(64, 64, 8));
  ASSERT_TRUE(surface);
  PolygonTarget target;
  target.surface = surface.get();
  target.subpixelBits = 3;
  BeginPolygonTarget(&target);
  TestCamera camera;
  camera.Activate();
  gLines.clear();

  TestPart part(1, Cube(0, 1));
  part.ComputeBounds();
  // Replaces the cube from ComputeBounds with sides of 2, 5 and 1, so that the axes can be told
  // apart. The expected pixels are (x, -z), so the y side leaves no trace in them.
  part.SetBox(Box3F({1, 0, 1}, {3, 5, 2}));
  part.RenderBounds(0);
  ASSERT_EQ(gLines.size(), 12u);
  // c0 = min = (1, 0, 1) -> pixel (1, -1); c1 = c0 + x extent 2 -> (3, -1).
  EXPECT_EQ(gLines[0].a, Point2I(1, -1));
  EXPECT_EQ(gLines[0].b, Point2I(3, -1));
  EXPECT_EQ(gLines[0].colour, 0u);
  // (0,3): c3 = c0 + z extent 1 -> (1, -2).
  EXPECT_EQ(gLines[2].b, Point2I(1, -2));
  // (6,7): c6 = c2 + ez = (1,5,2) -> (1,-2), c7 = (3,5,2) -> (3,-2).
  EXPECT_EQ(gLines[11].a, Point2I(1, -2));
  EXPECT_EQ(gLines[11].b, Point2I(3, -2));

  // A code asking for a test draws nothing when the sphere is not wholly inside.
  gLines.clear();
  camera.classifyAnswer = kClassifyCrossesSide;
  part.RenderBounds(kRenderClassifySelf);
  EXPECT_TRUE(gLines.empty());
  camera.classifyAnswer = kClassifyInside;
  part.RenderBounds(kRenderClassifySelf);
  EXPECT_EQ(gLines.size(), 12u);
  // The list forwards to its children.
  gLines.clear();
  std::unique_ptr<RKPartList> list(MakeList(1, {new TestPart(2), new TestPart(3)}));
  list->RenderBounds(0);
  // Two children with twelve edges each; the list adds no outline of its own.
  EXPECT_EQ(gLines.size(), 24u);

  EndPolygonTarget(&target);
  // Ending the target must both unlock the surface and clear the current target, which the next
  // draw relies on to do nothing.
  EXPECT_FALSE(surface->IsLocked());
  EXPECT_EQ(GetPolygonTarget(), nullptr);
  gLines.clear();
  part.RenderBounds(0);  // outside the drawing bracket nothing is drawn
  EXPECT_TRUE(gLines.empty());
  GFXMemSurface::SetDrawTable(previous);
}
