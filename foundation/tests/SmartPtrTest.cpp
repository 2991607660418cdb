/*
 * Checks intrusive reference counting, where the object carries its own count and TSmartPtr raises
 * and lowers it. Each test gives its objects a pointer to an int that their destructor increments,
 * so a destruction can still be seen once the object itself is gone. The tests go from one owner
 * through self-assignment, moving and copying to several threads at once.
 */
#include "foundation/SmartPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Counted : SmartPtrBase {
  explicit Counted(int* deaths_) : deaths(deaths_) {}
  ~Counted() override { ++*deaths; }
  int* deaths;
};

TEST(SmartPtr, LifetimeFollowsTheLastReference) {
  int deaths = 0;
  auto* obj = new Counted(&deaths);
  // A new object starts at zero, so the first smart pointer to take it becomes its only owner.
  EXPECT_EQ(obj->GetRefCount(), 0u);
  {
    TSmartPtr<Counted> a = obj;
    EXPECT_EQ(obj->GetRefCount(), 1u);
    TSmartPtr<Counted> b(a);
    EXPECT_EQ(obj->GetRefCount(), 2u);
    b = nullptr;
    EXPECT_EQ(obj->GetRefCount(), 1u);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(SmartPtr, SelfAssignmentKeepsObjectAndCount) {
  int deaths = 0;
  TSmartPtr<Counted> a = new Counted(&deaths);
  Counted* raw = a.Get();
  // Releasing before taking the new reference would drop the count from 1 to 0 and destroy the
  // object still being assigned.
  a = raw;  // the pointer it already holds
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(raw->GetRefCount(), 1u);
  TSmartPtr<Counted>& alias = a;
  a = alias;  // itself
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(raw->GetRefCount(), 1u);
  TSmartPtr<Counted> b = a;
  a = b;  // another pointer to the same object
  EXPECT_EQ(raw->GetRefCount(), 2u);
}

TEST(SmartPtr, ReassignmentReleasesTheOldObject) {
  int deathsA = 0, deathsB = 0;
  TSmartPtr<Counted> p = new Counted(&deathsA);
  p = new Counted(&deathsB);
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(deathsB, 0);
  // The move hands the reference over, so the count stays at 1 and p is left empty.
  TSmartPtr<Counted> q = std::move(p);
  EXPECT_EQ(p.Get(), nullptr);
  EXPECT_EQ(q->GetRefCount(), 1u);
}

TEST(SmartPtr, CopyOfObjectStartsUnreferenced) {
  int deaths = 0;
  TSmartPtr<Counted> a = new Counted(&deaths);
  // The copy lives on the stack with no smart pointer to it; inheriting the count of 1 would claim
  // an owner it does not have.
  Counted copy(*a);
  EXPECT_EQ(copy.GetRefCount(), 0u);
}

// Terrain callbacks take and drop references on the reader's worker while the main
// thread does the same; a plain count loses updates and frees early or never.
TEST(SmartPtr, CountsSurviveConcurrentReferences) {
  int deaths = 0;
  TSmartPtr<Counted> owner = new Counted(&deaths);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&owner] {
      for (int i = 0; i < 20000; ++i) {
        // Each pass takes and drops one reference, 80000 pairs in all, while owner keeps the count
        // from reaching zero.
        TSmartPtr<Counted> local = owner.Get();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(owner->GetRefCount(), 1u);
  EXPECT_EQ(deaths, 0);
  owner = nullptr;
  EXPECT_EQ(deaths, 1);
}

}  // namespace
