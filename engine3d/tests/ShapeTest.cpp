#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine3d/RKCellAnim.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKMesh.h"
#include "engine3d/RKShape.h"
#include "engine3d/ResourceFinder.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "engine3d/tests/TestCamera.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

using e3dtest::Bytes;

constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};

using e3dtest::Translation;

// A mesh of one square facing -y (towards an eye on the -y side) at y = 0, of material 0.
RKMesh* Square(f32 half) {
  auto* mesh = new RKMesh;
  const RKMeshVertex v[5] = {{Point3F(-half, 0, -half), Point3F(0, -1, 0)},
                             {Point3F(half, 0, -half), Point3F(0, -1, 0)},
                             {Point3F(half, 0, half), Point3F(0, -1, 0)},
                             {Point3F(-half, 0, half), Point3F(0, -1, 0)},
                             {Point3F(0, 0, 0), Point3F(0, -1, 0)}};
  RKMeshFace f{};
  for (int i = 0; i < 4; ++i) f.vertex[i] = i;
  f.centre = 4;
  mesh->SetArrays(v, 5, nullptr, 0, &f, 1);
  mesh->SetRadius(half * 1.5f);
  mesh->ComputeBounds();
  return mesh;
}

RKMaterialList* OneMaterial(u32 colourIndex) {
  auto** array = static_cast<RKMaterial**>(PersistAlloc(sizeof(RKMaterial*)));
  array[0] = new RKMaterial;
  array[0]->kind = kMaterialPalette;
  array[0]->SetColourIndex(colourIndex);
  array[0]->LoadTexture(nullptr, true);
  auto* list = new RKMaterialList;
  list->SetMaterials(array, 1, 1);
  return list;
}

RKShape* ShapeOf(std::initializer_list<RKPartBase*> children, std::vector<u32> sequences = {}) {
  auto* shape = new RKShape;
  for (RKPartBase* c : children) shape->AddPart(c);
  shape->SetSequences(static_cast<i32>(sequences.size()), sequences.data());
  return shape;
}

// A recording target, a camera 50 behind the origin looking along +y.
class ShapeTest : public e3dtest::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    ResourceFinder::SetSearchPath(".");
    RegisterEngineClasses();
    InitPolygonTarget(&target, &surface);
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    camera.SetViewTransform(Translation(0, -50, 0));
    camera.Activate();
    camera.SetObjectTransform(Translation(0, 0, 0));
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    SetCurrentAnimationState(nullptr);
    DataFolderTest::TearDown();
  }
  void WriteObject(const std::string& name, const ClassItem* object, u32 version = 0) {
    WriteHost(WorkFile(name), e3dtest::SaveToBytes(object, version));
  }

  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
};

TEST_F(ShapeTest, LoadTriesTheShapeExtensionsAndTakesTheMaterialList) {
  std::unique_ptr<RKShape> made(ShapeOf({Square(1)}, {4, 2}));
  std::unique_ptr<RKMaterialList> list(OneMaterial(33));
  WriteObject("plane.rks", made.get());
  WriteObject("plane.rkm", list.get());
  std::unique_ptr<RKShape> loaded(RKShape::Load("plane", nullptr));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetSequenceCount(), 2);
  EXPECT_EQ(loaded->GetSequenceLengths()[0], 4u);
  ASSERT_NE(loaded->GetMaterialList(), nullptr);
  EXPECT_TRUE(loaded->OwnsMaterialList());
  EXPECT_EQ(loaded->GetMaterialList()->GetMaterial(0)->shadingMode, 1u);  // prepared
  // Given with an extension, only that file; the list still comes from the base name.
  std::unique_ptr<RKShape> named(RKShape::Load("plane.rks", nullptr));
  ASSERT_TRUE(named);
  EXPECT_NE(named->GetMaterialList(), nullptr);
  EXPECT_EQ(RKShape::Load("plane.rk2", nullptr), nullptr);
  // ".rk2" is tried first.
  std::unique_ptr<RKShape> other(ShapeOf({Square(1)}, {9}));
  WriteObject("plane.rk2", other.get());
  std::unique_ptr<RKShape> first(RKShape::Load("PLANE", nullptr));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetSequenceLengths()[0], 9u);
  EXPECT_EQ(RKShape::Load("nothing", nullptr), nullptr);
}

TEST_F(ShapeTest, AFileOfAnotherClassIsNotAShape) {
  std::unique_ptr<RKMaterialList> list(OneMaterial(1));
  WriteObject("list.rk2", list.get());
  EXPECT_EQ(RKShape::Load("list", nullptr), nullptr);
  std::unique_ptr<RKPartList> parts(new RKPartList);
  WriteObject("parts.rk2", parts.get());
  EXPECT_EQ(RKShape::Load("parts", nullptr), nullptr);
}

TEST_F(ShapeTest, SavedSizeCountsVersionSequencesAndTheList) {
  std::unique_ptr<RKShape> shape(ShapeOf({Square(1), Square(2)}, {3, 5, 7}));
  const u32 list = shape->RKPartList::GetSavedSize();
  EXPECT_EQ(shape->GetSavedSize(), list + 4 + 4 + 3 * 4);
  const std::vector<u8> bytes = e3dtest::SaveToBytes(shape.get());
  EXPECT_EQ(bytes[4] | bytes[5] << 8, static_cast<int>(shape->GetSavedSize()));
  EXPECT_EQ(bytes[8], 1);  // the version word
  std::unique_ptr<ClassItem> back(e3dtest::LoadFromBytes(bytes));
  auto* again = dynamic_cast<RKShape*>(back.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCount(), 2);
  EXPECT_EQ(again->GetSequenceLengths()[2], 7u);
  // The older tag has no version word and reads its parts as version 0.
  Bytes old;
  old.I32(-1).I32(0).I32(5).I32(1).I32(2).I32(3).U32(0).U32(1).U32(6);
  std::unique_ptr<ClassItem> older(
      e3dtest::LoadFromBytes(Bytes::Chunk(RKShape::kOldClassTag, old).data));
  auto* o = dynamic_cast<RKShape*>(older.get());
  ASSERT_NE(o, nullptr);
  EXPECT_FLOAT_EQ(o->GetRadius(), 5.0f);
  EXPECT_FLOAT_EQ(o->GetCenter().z, 3.0f);
  EXPECT_EQ(o->GetSequenceLengths()[0], 6u);
  // A sequence count past the chunk is refused.
  Bytes bad;
  bad.U32(1).I32(-1).I32(0).F32(1).F32(0).F32(0).F32(0).U32(0).U32(1000);
  EXPECT_EQ(e3dtest::LoadFromBytes(Bytes::Chunk(RKShape::kClassTag, bad).data), nullptr);
}

TEST_F(ShapeTest, RenderingInsideTheViewSwitchesRectangleClippingOffAndBack) {
  std::unique_ptr<RKShape> shape(ShapeOf({Square(1)}));
  shape->AdoptMaterialList(std::unique_ptr<RKMaterialList>(OneMaterial(21)));
  RKShapeInstance instance(shape.get(), 1);
  surface.AddFlags(GFXSurface::RectClip);
  instance.Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_FALSE(surface.polygons[0].rectClip);
  EXPECT_EQ(surface.polygons[0].colour, 21u);
  EXPECT_TRUE(surface.TestFlags(GFXSurface::RectClip));
  EXPECT_EQ(PolygonTarget::GetMaterialList(&target), nullptr);  // the target's list is put back
  // Out of sight behind the eye: nothing.
  instance.SetPosition(Point3F(0, -200, 0));
  instance.Render(kRenderClassifySelf);
  EXPECT_EQ(surface.polygons.size(), 1u);
  EXPECT_EQ(shape->GetSize(), shape->GetRadius());
}

TEST_F(ShapeTest, AnOverrideListDrawsWithoutTouchingTheShapesOwnList) {
  std::unique_ptr<RKShape> shape(ShapeOf({Square(1)}));
  RKMaterialList* own = OneMaterial(21);
  shape->AdoptMaterialList(std::unique_ptr<RKMaterialList>(own));
  std::unique_ptr<RKMaterialList> other(OneMaterial(99));
  RKShapeInstance instance(shape.get(), 1);
  instance.SetMaterialOverride(other.get());
  instance.Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_EQ(surface.polygons[0].colour, 99u);
  EXPECT_EQ(shape->GetMaterialList(), own);
  EXPECT_TRUE(shape->OwnsMaterialList());
  // A shape without a list draws with the target's, and without one draws no faces.
  std::unique_ptr<RKShape> bare(ShapeOf({Square(1)}));
  RKShapeInstance plain(bare.get(), 1);
  plain.Render(kRenderClassifySelf);
  EXPECT_EQ(surface.polygons.size(), 1u);
  PolygonTarget::SwapMaterialList(&target, other.get());
  plain.Render(kRenderClassifySelf);
  EXPECT_EQ(surface.polygons.size(), 2u);
  PolygonTarget::SwapMaterialList(&target, nullptr);
  // SetMaterialList hands back the old list, and the shape does not own what it holds now;
  // its own list stays alive, so attaching it again draws with it.
  EXPECT_EQ(shape->SetMaterialList(other.get()), own);
  EXPECT_FALSE(shape->OwnsMaterialList());
  EXPECT_EQ(shape->SetMaterialList(own), other.get());
  EXPECT_TRUE(shape->OwnsMaterialList());
  plain.SetShape(shape.get());
  plain.Render(kRenderClassifySelf);
  ASSERT_EQ(surface.polygons.size(), 3u);
  EXPECT_EQ(surface.polygons[2].colour, 21u);
}

TEST_F(ShapeTest, InstancesKeepTheirOwnAnimationState) {
  std::unique_ptr<RKShape> still(ShapeOf({Square(1)}));
  std::unique_ptr<RKShape> moving(ShapeOf({Square(1)}, {3, 5}));
  RKShapeInstance a(still.get(), 1);
  EXPECT_EQ(a.GetAnimationState(), nullptr);
  EXPECT_EQ(a.GetAnimatedNodeCount(), 0);
  RKShapeInstance b(moving.get(), 1);
  ASSERT_NE(b.GetAnimationState(), nullptr);
  EXPECT_EQ(b.GetAnimatedNodeCount(), 2);
  EXPECT_EQ(b.GetNodeFrameCount(1), 5);
  EXPECT_EQ(b.GetAnimationState()->GetFrame(1), 0u);
  SetShapeNodeFrame(&b, 1, 4);
  SetShapeNodeFrame(&b, 7, 4);  // a node the shape does not have
  SetShapeNodeFrame(&a, 0, 4);
  EXPECT_EQ(b.GetAnimationState()->GetFrame(1), 4u);
  // Rendering leaves the current state as it found it.
  RKAnimationState outside(1, moving->GetSequenceLengths());
  SetCurrentAnimationState(&outside);
  a.Render(kRenderClassifySelf);
  b.Render(kRenderClassifySelf);
  EXPECT_EQ(GetCurrentAnimationState(), &outside);
  SetCurrentAnimationState(nullptr);
  // Attaching another shape drops the state.
  b.SetShape(still.get());
  EXPECT_EQ(b.GetAnimationState(), nullptr);
}

TEST_F(ShapeTest, NodeFrameCountsReadTheShapesTable) {
  std::unique_ptr<RKShape> shape(ShapeOf({Square(1)}, {1, 2, 3, 0}));
  RKShapeInstance instance(shape.get(), 1);
  const RKAnimationState* state = instance.GetAnimationState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(instance.GetAnimatedNodeCount(), 4);
  const struct {
    i32 node;
    i32 frames;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (const auto& c : cases) EXPECT_EQ(instance.GetNodeFrameCount(c.node), c.frames) << c.node;
  // Asking for a node the shape does not have is a caller's fault: debug builds stop on it,
  // others answer 0 and read nothing past the table.
  for (i32 node : {-1, 4, 1000}) {
    EXPECT_DEBUG_DEATH(EXPECT_EQ(instance.GetNodeFrameCount(node), 0), "does not have") << node;
  }
  // Without an animation state there is no node at all; the count is 0 and asking is the
  // same fault.
  std::unique_ptr<RKShape> still(ShapeOf({Square(1)}));
  RKShapeInstance plain(still.get(), 1);
  EXPECT_EQ(plain.GetAnimatedNodeCount(), 0);
  EXPECT_DEBUG_DEATH(EXPECT_EQ(plain.GetNodeFrameCount(0), 0), "does not have");
  EXPECT_EQ(plain.GetAnimationState(), nullptr);
}

TEST_F(ShapeTest, TheTransformIsRebuiltOnlyAfterAChange) {
  std::unique_ptr<RKShape> shape(ShapeOf({Square(1)}));
  RKShapeInstance instance(shape.get(), 1);
  instance.SetPosition(Point3F(10.0f, 20.0f, 30.0f));
  Matrix3F* first = instance.GetTransform();
  EXPECT_EQ(first->t, Point3F(10.0f, 20.0f, 30.0f));
  // A mark left in the matrix survives the next read only when that read rebuilds nothing.
  first->t.Set(-1.0f, -2.0f, -3.0f);
  Matrix3F* second = instance.GetTransform();
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->t, Point3F(-1.0f, -2.0f, -3.0f));
  instance.SetPosition(Point3F(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(instance.GetTransform(), first);
  EXPECT_EQ(first->t, Point3F(4.0f, 5.0f, 6.0f));
  // A change of the angles alone rebuilds too.
  first->t.Set(0.0f, 0.0f, 0.0f);
  instance.SetRotation(EulerF(0.0f, 0.0f, 0.5f));
  EXPECT_EQ(instance.GetTransform()->t, Point3F(4.0f, 5.0f, 6.0f));
}

// A part that records what it is asked to draw.
class CountingPart : public RKPartBase {
 public:
  explicit CountingPart(int* counter) : count(counter) {}
  void Render(u32) override { ++*count; }
  int* count;
};

TEST_F(ShapeTest, AShapeWithoutSequencesShowsFrameZeroNeverAnotherInstancesFrame) {
  int shown[2] = {0, 0};
  auto* cells = new RKCellAnimPart;
  cells->AppendChild(new CountingPart(&shown[0]));
  cells->AppendChild(new CountingPart(&shown[1]));
  const u32 table[2] = {0, 1};
  cells->SetCells(2, table);
  cells->SetAnimSequence(0);
  cells->SetRadius(5);
  std::unique_ptr<RKShape> animated(ShapeOf({cells}, {2}));
  std::unique_ptr<RKShape> unanimated(ShapeOf({}));
  // The same kind of cell part in a shape that has no sequence table.
  auto* cells2 = new RKCellAnimPart;
  cells2->AppendChild(new CountingPart(&shown[0]));
  cells2->AppendChild(new CountingPart(&shown[1]));
  cells2->SetCells(2, table);
  cells2->SetRadius(5);
  unanimated->AddPart(cells2);
  {
    auto first = std::make_unique<RKShapeInstance>(animated.get(), 1);
    SetShapeNodeFrame(first.get(), 0, 1);
    first->Render(kRenderClassifySelf);
    EXPECT_EQ(shown[1], 1);
    // Left current by someone, then freed: the instance takes itself out.
    SetCurrentAnimationState(first->GetAnimationState());
  }
  EXPECT_EQ(GetCurrentAnimationState(), nullptr);
  RKShapeInstance second(unanimated.get(), 1);
  second.Render(kRenderClassifySelf);
  EXPECT_EQ(shown[0], 1);
  EXPECT_EQ(shown[1], 1);
}

TEST_F(ShapeTest, CollideNeedsPartsBeyondTheRoots) {
  std::unique_ptr<RKShape> a(ShapeOf({}));
  std::unique_ptr<RKShape> b(ShapeOf({}));
  a->SetRadius(10);
  b->SetRadius(10);
  a->SetBox(Box3F{Point3F(-5, -5, -5), Point3F(5, 5, 5)});
  b->SetBox(Box3F{Point3F(-5, -5, -5), Point3F(5, 5, 5)});
  RKShapeInstance ia(a.get(), 1);
  RKShapeInstance ib(b.get(), 1);
  EXPECT_FALSE(
      RKShapeInstance::Collide(&ia, Translation(0, 0, 0), &ib, Translation(1, 0, 0), nullptr));
  // With a part each that meet, the pair is named.
  RKMesh* pa = Square(2);
  RKMesh* pb = Square(2);
  a->AppendChild(pa);
  b->AppendChild(pb);
  RKPartBase* pair[2] = {nullptr, nullptr};
  EXPECT_TRUE(RKShapeInstance::Collide(&ia, Translation(0, 0, 0), &ib, Translation(1, 0, 0), pair));
  EXPECT_EQ(pair[0], pa);
  EXPECT_EQ(pair[1], pb);
  EXPECT_FALSE(
      RKShapeInstance::Collide(&ia, Translation(0, 0, 0), &ib, Translation(100, 0, 0), nullptr));
}

TEST_F(ShapeTest, DumpPrintsTheSequences) {
  std::unique_ptr<RKShape> shape(ShapeOf({}, {3, 12}));
  testing::internal::CaptureStdout();
  shape->Dump(1, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  fnSequences:   2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Sequence Lengths:\n     3\n    12\n"), std::string::npos) << out;
}

}  // namespace
