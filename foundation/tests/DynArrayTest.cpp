/*
 * Pins down how DynArray rounds its capacity, lays out its elements, edits by index and behaves
 * when memory runs out. Capacity moves in multiples of the step given to the constructor, while
 * the size is tracked separately. The last tests swap the global hook gRealloc for one that
 * refuses, and their fixture puts the old one back.
 */
#include "foundation/DynArray.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Rec23 {
  u8 bytes[23];
};
struct Rec27 {
  u8 bytes[27];
};
static_assert(sizeof(Rec23) == 23 && sizeof(Rec27) == 27);

TEST(DynArray, GrowsLinearlyInWholeSteps) {
  DynArray<i32> a(4);
  EXPECT_EQ(a.Size(), 0);
  // Nothing is allocated until the first append, so both ends are null here.
  EXPECT_EQ(a.End(), nullptr);
  EXPECT_EQ(a.Begin(), nullptr);
  a.PushBack(10);
  EXPECT_EQ(a.Size(), 1);
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_EQ(a.flags, DynArray<i32>::kOwnsStorage);
  for (i32 v = 11; v <= 13; ++v) a.PushBack(v);
  EXPECT_EQ(a.Capacity(), 4);
  a.PushBack(14);
  EXPECT_EQ(a.Capacity(), 8);
  EXPECT_EQ(a.Size(), 5);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(*a.At(i), 10 + i);
  EXPECT_EQ(*a.Last(), 14);
  EXPECT_EQ(a.End() - a.Begin(), 5);
}

TEST(DynArray, StepSixteenReallocatesAtSeventeenAndThirtyThree) {
  DynArray<u8> a(16);
  // Rows must rise in size, because the loop only appends to one array: 17 elements need two steps
  // of 16, and 33 need three.
  const struct {
    i32 size;
    i32 capacity;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}, {49, 64}};
  for (const auto& c : cases) {
    while (a.Size() < c.size) a.PushBack(0);
    EXPECT_EQ(a.Capacity(), c.capacity) << "size " << c.size;
  }
}

TEST(DynArray, SetSizeReserveAndSetCapacity) {
  DynArray<i32> a(4);
  // SetCapacity also sets the size: 6 is rounded up to two steps of 4, giving capacity 8, yet the
  // size becomes exactly 6.
  ASSERT_TRUE(a.SetCapacity(6));
  EXPECT_EQ(a.Capacity(), 8);
  EXPECT_EQ(a.Size(), 6);
  EXPECT_EQ(a.SetSize(3), 3);
  EXPECT_EQ(a.Capacity(), 8);
  EXPECT_EQ(a.SetSize(10), 10);
  EXPECT_EQ(a.Capacity(), 12);

  DynArray<i32> b(4);
  for (i32 i = 0; i < 3; ++i) b.PushBack(i);
  // Unlike SetCapacity, Reserve leaves the size alone, and a request below the current capacity
  // changes nothing.
  b.Reserve(20);
  EXPECT_EQ(b.Capacity(), 20);
  EXPECT_EQ(b.Size(), 3);
  b.Reserve(5);
  EXPECT_EQ(b.Capacity(), 20);
  EXPECT_EQ(b.Size(), 3);
  EXPECT_EQ(*b.At(2), 2);

  // Zero gives up the storage altogether, so the ownership flag goes too. Clear, by contrast,
  // keeps the block.
  EXPECT_TRUE(b.SetCapacity(0));
  EXPECT_EQ(b.End(), nullptr);
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(b.Capacity(), 0);
  EXPECT_EQ(b.flags, 0);
}

TEST(DynArray, PopBackClearAndEmptyEdges) {
  DynArray<i32> a(4);
  a.PopBack();
  EXPECT_EQ(a.Size(), 0);
  a.PushBack(1);
  a.PushBack(2);
  a.Clear();
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_NE(a.End(), nullptr);  // storage stays
  a.PopBack();
  EXPECT_EQ(a.Size(), 0);
}

TEST(DynArray, ZeroStepIsTreatedAsOne) {
  DynArray<i32> a(0);
  a.PushBack(7);
  EXPECT_EQ(a.Capacity(), 1);
  a.PushBack(8);
  EXPECT_EQ(a.Capacity(), 2);
}

template <typename R>
void CheckOddStride() {
  DynArray<R> a(5);
  for (int i = 0; i < 12; ++i) {
    R r;
    std::memset(r.bytes, i + 1, sizeof r.bytes);
    a.PushBack(r);
  }
  // Taken only after the last append, since growth from 5 to 10 to 15 may move the block.
  const u8* base = reinterpret_cast<const u8*>(a.Begin());
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(reinterpret_cast<const u8*>(a.At(i)) - base,
              static_cast<std::ptrdiff_t>(sizeof(R)) * i);
    for (std::size_t b = 0; b < sizeof(R); ++b) ASSERT_EQ(base[sizeof(R) * i + b], i + 1);
  }
}

TEST(DynArray, OddRecordSizesLieBackToBack) {
  CheckOddStride<Rec23>();
  CheckOddStride<Rec27>();
}

TEST(DynArray, PointersKeepTheirFullWidth) {
  int values[3] = {};
  DynArray<int*> a(5);
  for (int& v : values) a.PushBack(&v);
  EXPECT_EQ(reinterpret_cast<u8*>(a.At(1)) - reinterpret_cast<u8*>(a.At(0)),
            static_cast<std::ptrdiff_t>(sizeof(int*)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*a.At(i), &values[i]);
}

TEST(DynArray, InsertAndRemoveAtAnIndex) {
  DynArray<i32> a(5);
  // The contents go 3, then 1 3, then 1 2 3, and an insert at Size() appends the 4.
  a.Insert(0, 3);
  a.Insert(0, 1);
  a.Insert(1, 2);
  a.Insert(a.Size(), 4);
  ASSERT_EQ(a.Size(), 4);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(*a.At(i), i + 1);
  // Leaves 2 3 4, then 2 4. The indexes 7 and -1 are out of range and are ignored.
  a.Remove(0);
  a.Remove(1);
  a.Remove(7);
  a.Remove(-1);
  ASSERT_EQ(a.Size(), 2);
  EXPECT_EQ(*a.At(0), 2);
  EXPECT_EQ(*a.At(1), 4);
  i32 sum = 0;
  for (i32 v : a) sum += v;
  EXPECT_EQ(sum, 6);
}

TEST(DynArray, PushBackOfOwnElementSurvivesGrowth) {
  DynArray<i32> a(1);
  a.PushBack(42);
  // With a step of 1 each append has to grow, while its argument lies in the block being replaced.
  // The value must be secured before that block is released.
  for (int i = 0; i < 10; ++i) a.PushBack(*a.Last());
  for (i32 v : a) EXPECT_EQ(v, 42);
}

class FailingHeap : public ::testing::Test {
 protected:
  static void* Refuse(void*, std::size_t) { return nullptr; }
  void SetUp() override { saved = dynarray_detail::gRealloc; }
  // Runs even after a fatal assertion, so a refusing hook cannot leak into later tests.
  void TearDown() override { dynarray_detail::gRealloc = saved; }
  dynarray_detail::ReallocFn saved = nullptr;
};

TEST_F(FailingHeap, FailedSetCapacityKeepsTheElements) {
  DynArray<i32> a(4);
  for (i32 i = 0; i < 4; ++i) a.PushBack(i);
  i32* before = a.Begin();
  dynarray_detail::gRealloc = Refuse;
  EXPECT_FALSE(a.SetCapacity(9));
  a.Reserve(40);
  // SetSize reports the size actually in force, 4, rather than the 30 requested.
  EXPECT_EQ(a.SetSize(30), 4);
  // Restored by hand because the array is destroyed before TearDown runs.
  dynarray_detail::gRealloc = saved;
  EXPECT_EQ(a.Begin(), before);
  EXPECT_EQ(a.Size(), 4);
  EXPECT_EQ(a.Capacity(), 4);
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(*a.At(i), i);
}

TEST_F(FailingHeap, ImpossibleSizeIsRefusedWithoutCallingTheHeap) {
  DynArray<Rec27> a(1000);
  dynarray_detail::gRealloc = Refuse;
  // Rounding INT32_MAX up to a multiple of 1000 passes the i32 range, and 27 bytes per element
  // passes 32 bits as well.
  EXPECT_FALSE(a.SetCapacity(INT32_MAX));
  EXPECT_EQ(a.Size(), 0);
}

using FailingHeapDeathTest = FailingHeap;
// The statement runs in a child process, so the hook it changes stays untouched in the parent. Two
// elements fill the step of 2, and the third needs the refused growth.
TEST_F(FailingHeapDeathTest, AppendThatCannotGrowEndsLoudly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        DynArray<i32> a(2);
        a.PushBack(1);
        a.PushBack(2);
        dynarray_detail::gRealloc = Refuse;
        a.PushBack(3);
      },
      "out of memory");
}

}  // namespace
