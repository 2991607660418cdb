/*
 * Two kinds of part that draw one chosen child are tested here: one picks it from a table by the
 * current animation frame, the other by its projected size. Marker children write their number to
 * a log when drawn, so the log tells which child was chosen. The animation state and the detail
 * settings are shared by the whole program, and the tests put them back when done. Saving and
 * loading is tested with hand-built chunks, for which the engine's classes must be registered
 * first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine3d/RKCamera.h"
#include "engine3d/RKCellAnim.h"
#include "engine3d/RKShape.h"
#include "engine3d/tests/EngineTestUtil.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"

namespace {

using e3dtest::Bytes;

// A part that counts its draws in a shared table by its own number.
class Marker : public RKPartBase {
 public:
  // The log is borrowed, so it must outlive the part. The tests declare it before the part, which
  // is therefore destroyed first.
  Marker(std::vector<int>* log, int id) : log(log), id(id) {}
  void Render(u32) override { log->push_back(id); }
  std::vector<int>* log;
  int id;
};

RKCellAnimPart* CellPart(std::vector<int>* log, int children, std::initializer_list<u32> cells,
                         i32 sequence) {
  // The caller takes ownership of the returned part. Child i is a marker numbered i, so a number
  // in the log can be compared directly with a cell.
  auto* part = new RKCellAnimPart;
  for (int i = 0; i < children; ++i) part->AppendChild(new Marker(log, i));
  std::vector<u32> table(cells);
  part->SetCells(static_cast<i32>(table.size()), table.data());
  part->SetAnimSequence(sequence);
  return part;
}

TEST(CellAnimPart, TheSequencesFramePicksTheCell) {
  std::vector<int> log;
  std::unique_ptr<RKCellAnimPart> part(CellPart(&log, 3, {0, 1, 0, 2}, 1));
  // Sequence 0 has one frame and sequence 1 has four; the part follows sequence 1.
  const u32 lengths[2] = {1, 4};
  RKAnimationState state(2, lengths);
  SetCurrentAnimationState(&state);
  // Through the table {0, 1, 0, 2}, frame 3 gives child 2, frame 1 child 1, and frames 2 and 0
  // child 0. The order is mixed so that a part which merely counted its renders would fail.
  const u32 frames[] = {3, 1, 2, 0, 9};  // 9 lies past the table: its last cell
  for (u32 f : frames) {
    state.SetFrame(1, f);
    part->Render(0);
  }
  EXPECT_EQ(log, (std::vector<int>{2, 1, 0, 0, 2}));
  // No state: frame 0.
  SetCurrentAnimationState(nullptr);
  log.clear();
  part->Render(0);
  EXPECT_EQ(log, std::vector<int>{0});
  // A sequence the state does not have reads as frame 0 too.
  part->SetAnimSequence(5);
  SetCurrentAnimationState(&state);
  // The state holds two sequences, so number 5 is out of range; the part falls back to its first
  // cell, which names child 0.
  EXPECT_EQ(part->GetCurrentChild(), 0);
  // The state is local to this test, so the shared pointer must be cleared before it goes out of
  // scope.
  SetCurrentAnimationState(nullptr);
  // A table set in code that names a missing child shows nothing.
  const u32 bad[1] = {7};
  // SetCells accepts the index 7 although there are three children. The mismatch shows at render
  // time, where nothing is drawn and the current child reads as -1.
  part->SetCells(1, bad);
  log.clear();
  part->Render(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(part->GetCurrentChild(), -1);
}

// A cell part payload around two empty part-list children.
Bytes CellPayload(u32 children, const std::vector<u32>& cells, u32 claimedCells) {
  // A child ends with a count of 0, so it has no children of its own. The number of cells claimed
  // is passed apart from the cells so that a chunk can promise more than it holds.
  Bytes child;
  child.I32(-1).I32(0).F32(0).F32(0).F32(0).F32(0).U32(0);
  Bytes b;
  b.I32(-1).I32(4).F32(1).F32(0).F32(0).F32(0).U32(children);
  for (u32 i = 0; i < children; ++i) b.Append(Bytes::Chunk(RKPartList::kClassTag, child));
  // After the children come the animation sequence, here 2, the number of cells and the cells
  // themselves.
  b.U32(2).U32(claimedCells);
  for (u32 c : cells) b.U32(c);
  return b;
}

TEST(CellAnimPart, LoadChecksTheCellTable) {
  RegisterEngineClasses();
  std::unique_ptr<ClassItem> ok(e3dtest::LoadFromBytes(
      Bytes::Chunk(RKCellAnimPart::kClassTag, CellPayload(2, {0, 1, 1}, 3)).data, 1));
  auto* part = dynamic_cast<RKCellAnimPart*>(ok.get());
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->animSequence, 2);
  EXPECT_EQ(part->cellCount, 3);
  // Beyond the part list's own size there are 8 bytes for the sequence and the count and 12 for
  // three cells. The byte comparison below then shows that saving reproduces the chunk that was
  // loaded.
  EXPECT_EQ(part->GetSavedSize(), part->RKPartList::GetSavedSize() + 8 + 12);
  const std::vector<u8> again = e3dtest::SaveToBytes(part, 1);
  EXPECT_EQ(again, Bytes::Chunk(RKCellAnimPart::kClassTag, CellPayload(2, {0, 1, 1}, 3)).data);
  // Two children make 0 and 1 the legal cells, so 2 is the first past them. The last case claims
  // 50 cells and holds one.
  const struct {
    const char* name;
    u32 children;
    std::vector<u32> cells;
    u32 claimed;
  } bad[] = {
      {"a cell past the children", 2, {0, 2}, 2},
      {"no children", 0, {}, 0},
      {"more cells than the chunk holds", 2, {0}, 50},
  };
  for (const auto& k : bad) {
    EXPECT_EQ(e3dtest::LoadFromBytes(Bytes::Chunk(RKCellAnimPart::kClassTag,
                                                  CellPayload(k.children, k.cells, k.claimed))
                                         .data,
                                     1),
              nullptr)
        << k.name;
  }
}

// Children given by id, 0 for a chunk of an obsolete class that loads as an empty slot; the
// part list saves only the children it has, so the cells must follow them.
Bytes CellPayloadWithIds(const std::vector<i32>& ids, const std::vector<u32>& cells) {
  Bytes b;
  b.I32(-1).I32(4).F32(1).F32(0).F32(0).F32(0).U32(static_cast<u32>(ids.size()));
  for (i32 id : ids) {
    Bytes child;
    child.I32(-1).I32(id).F32(0).F32(0).F32(0).F32(0).U32(0);
    // An id of 0 writes a chunk with another tag and some text as its body. It still counts among
    // the children, so the ones after it keep their slot numbers when loaded.
    b.Append(id ? Bytes::Chunk(RKPartList::kClassTag, child)
                : Bytes::Chunk(MakeEngineTag(5), Bytes().Str("old part")));
  }
  b.U32(0).U32(static_cast<u32>(cells.size()));
  for (u32 c : cells) b.U32(c);
  return b;
}

TEST(CellAnimPart, SavingWithoutEmptySlotsRenumbersTheCells) {
  RegisterEngineClasses();
  // Cells are written against the slots as loaded. With ids {11, 0, 12, 0, 13} the children saved
  // are 11, 12 and 13, so the cells {4, 0, 2, 2} must become {2, 0, 1, 1} to show the same ones.
  const struct {
    const char* name;
    std::vector<i32> ids;
    std::vector<u32> cells;
  } cases[] = {
      {"an empty slot first", {0, 11, 12}, {1, 2}},
      {"an empty slot first, more children", {0, 11, 12, 13}, {1, 2, 3, 1}},
      {"empty slots between", {11, 0, 12, 0, 13}, {4, 0, 2, 2}},
      {"no empty slot", {11, 12}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ClassItem> loaded(e3dtest::LoadFromBytes(
        Bytes::Chunk(RKCellAnimPart::kClassTag, CellPayloadWithIds(c.ids, c.cells)).data, 1));
    ASSERT_NE(loaded, nullptr);
    const std::vector<u8> saved = e3dtest::SaveToBytes(loaded.get(), 1);
    std::unique_ptr<ClassItem> again(e3dtest::LoadFromBytes(saved, 1));
    auto* part = dynamic_cast<RKCellAnimPart*>(again.get());
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->cellCount, static_cast<i32>(c.cells.size()));
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const RKPartBase* shown = part->GetChild(static_cast<i32>(part->cells[i]));
      ASSERT_NE(shown, nullptr) << "cell " << i;
      // The comparison is by id and not by index: the child a cell shows after the second load
      // must be the one that sat in the cell's original slot.
      EXPECT_EQ(shown->fIDnumber, c.ids[c.cells[i]]) << "cell " << i;
    }
  }
}

// A frame that showed an empty slot has no child to name once the slots are packed: the
// save is refused rather than written as a file that no longer loads.
TEST(CellAnimPart, ACellOnAnEmptySlotIsNotSaved) {
  RegisterEngineClasses();
  // Slot 0 is empty and slot 1 holds child 11, and the cells name 1 and then 0. Both are within
  // the range of slots, so the chunk loads; only saving finds that the second cell has no child.
  std::unique_ptr<ClassItem> loaded(e3dtest::LoadFromBytes(
      Bytes::Chunk(RKCellAnimPart::kClassTag, CellPayloadWithIds({0, 11}, {1, 0})).data, 1));
  ASSERT_NE(loaded, nullptr);
  e3dtest::ByteStream s;
  EXPECT_FALSE(ClassItem::Save(loaded.get(), s, 1));
}

TEST(CellAnimPart, DumpListsTheCells) {
  std::vector<int> log;
  std::unique_ptr<RKCellAnimPart> part(CellPart(&log, 2, {1, 0}, 3));
  testing::internal::CaptureStdout();
  part->Dump(1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // The search text spans four lines, so it checks their order as well as their contents. Cells
  // {1, 0} differ from their own positions, which keeps the index and the value apart.
  EXPECT_NE(out.find(" AnimSequence: 3\n Number of Cells: 2\n  Cell 0: 1\n  Cell 1: 0\n"),
            std::string::npos)
      << out;
}

// Child i goes with sizes[i], the largest projected size for which it is used. The sizes are given
// in rising order after the children are in place, and the caller owns the part.
RKDetailPart* DetailPart(std::vector<int>* log, std::vector<f32> sizes) {
  auto* part = new RKDetailPart;
  for (size_t i = 0; i < sizes.size(); ++i) part->AppendChild(new Marker(log, static_cast<int>(i)));
  part->SetSizes(static_cast<i32>(sizes.size()), sizes.data());
  return part;
}

class DetailTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // These settings are global, so they return to their defaults even when a test stops early;
    // otherwise later tests would choose other children.
    SetDetailFirst(0);
    SetDetailDrop(0);
    SetDetailScale(1.0f);
  }
};

TEST_F(DetailTest, ThresholdsAndBoundsChooseTheChild) {
  std::vector<int> log;
  std::unique_ptr<RKDetailPart> part(DetailPart(&log, {10, 40, 100}));
  // The choice is the first child whose threshold is not below the size, or the last child when
  // none is: 10 picks child 0, 11 picks child 1 and 1000 picks child 2. The first setting is a
  // lower bound and drop takes children off the end. Bounds beyond the list are held within it: a
  // drop of 3 leaves child 0 and a first of 7 gives child 2.
  const struct {
    i32 first, drop;
    f32 size;
    i32 child;
  } cases[] = {
      {0, 0, 5, 0},    {0, 0, 10, 0},   {0, 0, 11, 1},   {0, 0, 40, 1},
      {0, 0, 41, 2},   {0, 0, 1000, 2}, {1, 0, 5, 1},    {1, 1, 5, 1},
      {1, 1, 1000, 1}, {0, 1, 1000, 1}, {0, 3, 1000, 0}, {7, 0, 5, 2},
  };
  for (const auto& k : cases) {
    SetDetailFirst(k.first);
    SetDetailDrop(k.drop);
    EXPECT_EQ(part->ChooseChild(k.size), k.child) << k.first << " " << k.drop << " " << k.size;
  }
  std::unique_ptr<RKDetailPart> single(DetailPart(&log, {10}));
  SetDetailFirst(0);
  SetDetailDrop(0);
  // With one child there is nothing to choose between, so even a size far over its threshold gives
  // child 0.
  EXPECT_EQ(single->ChooseChild(1e6f), 0);
}

TEST_F(DetailTest, RenderMeasuresTheSphereFromTheObjectsOrigin) {
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  InitPolygonTarget(&target, &surface);
  PolygonTarget::SetSubpixelBits(&target, 3);
  BeginPolygonTarget(&target);
  const f32 window[4] = {-48, 36, 48, -36};
  RKPerspectiveCamera camera(RectI(0, 0, 639, 479), window, 2.5f, 90.0f, 0);
  Matrix3F at;
  at.Identity();
  at.kind = kRotationIdentity;
  at.t.Set(0, 0, 0);
  camera.SetViewTransform(at);
  camera.Activate();
  std::vector<int> log;
  std::unique_ptr<RKDetailPart> part(DetailPart(&log, {10, 40, 100}));
  part->SetRadius(1.0f);
  // The projected size of a unit sphere d - 1 away, in pixels: 639 / 96 x 90 / (d - 1).
  const struct {
    // The sizes come to about 0.6 pixels at 1000, 20.7 at 30 and 120 at 6, against thresholds of
    // 10, 40 and 100. At 0.5 the eye is inside the sphere, where the formula would turn negative;
    // the most detailed child is drawn.
    f32 distance;
    i32 child;
  } cases[] = {{1000, 0}, {30, 1}, {6, 2}, {0.5f, 2}};
  for (const auto& k : cases) {
    Matrix3F object = at;
    object.t.Set(0, k.distance, 0);
    camera.SetObjectTransform(object);
    log.clear();
    part->Render(0);
    EXPECT_EQ(log, std::vector<int>{k.child}) << k.distance;
  }
  // The detail scale multiplies the size.
  Matrix3F far = at;
  far.t.Set(0, 1000, 0);
  camera.SetObjectTransform(far);
  SetDetailScale(50.0f);  // the size held at 1 pixel, times 50
  log.clear();
  part->Render(0);
  // This tells holding the size from merely scaling it: 0.6 times 50 is 30 and would choose child
  // 1, while 1 times 50 passes the threshold of 40 and chooses child 2.
  EXPECT_EQ(log, std::vector<int>{2});
  // The camera ends its frame while the target is still open, the reverse of the order in which
  // they were begun.
  camera.EndFrame();
  EndPolygonTarget(&target);
}

TEST_F(DetailTest, ThresholdsAreStoredAsWholePixels) {
  RegisterEngineClasses();
  std::vector<int> log;
  std::unique_ptr<RKDetailPart> part(DetailPart(&log, {12.9f, 40.0f}));
  // Markers are not stored; the list needs children that are.
  part->SetChildren(nullptr, 0);
  part->AppendChild(new RKPartList);
  part->AppendChild(new RKPartList);
  const f32 sizes[2] = {12.9f, 40.0f};
  // The sizes are given again because the children have been replaced; there must be one for each
  // of the two new parts.
  ASSERT_TRUE(part->SetSizes(2, sizes));
  const std::vector<u8> bytes = e3dtest::SaveToBytes(part.get(), 1);
  std::unique_ptr<ClassItem> back(e3dtest::LoadFromBytes(bytes, 1));
  auto* again = dynamic_cast<RKDetailPart*>(back.get());
  ASSERT_NE(again, nullptr);
  // The fraction is dropped, not rounded: 12.9 comes back as 12, while 40 is unchanged.
  EXPECT_EQ(again->fpSizeList[0], 12.0f);
  EXPECT_EQ(again->fpSizeList[1], 40.0f);
  // A detail part must have a child to choose.
  Bytes empty;
  // The final 0 is the number of children, so this chunk is refused because it is empty and not
  // because it is cut short.
  empty.I32(-1).I32(0).F32(0).F32(0).F32(0).F32(0).U32(0);
  EXPECT_EQ(e3dtest::LoadFromBytes(Bytes::Chunk(RKDetailPart::kClassTag, empty).data, 1), nullptr);
  testing::internal::CaptureStdout();
  again->Dump(1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" fpSizeList[1]: 40.000000\n"), std::string::npos) << out;
}

}  // namespace
