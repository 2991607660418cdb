#include "foundation/PoolAlloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/ScratchFolder.h"

namespace {

void* Link(const void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

TEST(PoolAlloc, UnconfiguredPoolHasNoStorageAndStillAllocates) {
  PoolAlloc pool(40, 8000);
  EXPECT_EQ(pool.GetStorage(), nullptr);
  void* a = pool.Alloc();
  void* b = pool.Alloc();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  std::memset(a, 0xAB, 40);
  pool.Free(a);
  pool.Free(b);
  pool.Free(nullptr);
  EXPECT_EQ(pool.GetStorage(), nullptr);
}

TEST(PoolAlloc, SetBlockCountChainsTheBlocksInAddressOrder) {
  PoolAlloc pool(8, 1);
  EXPECT_TRUE(pool.SetBlockCount(3));
  ASSERT_NE(pool.GetStorage(), nullptr);
  EXPECT_EQ(pool.GetBlockStride(), 8u);
  u8* base = static_cast<u8*>(pool.GetStorage());
  EXPECT_EQ(pool.GetFreeHead(), base);
  EXPECT_EQ(Link(base), base + 8);
  EXPECT_EQ(Link(base + 8), base + 16);
  EXPECT_EQ(Link(base + 16), nullptr);

  // The same count again keeps the storage and rebuilds the list.
  std::memset(base, 0, 24);
  EXPECT_TRUE(pool.SetBlockCount(3));
  EXPECT_EQ(pool.GetStorage(), base);
  EXPECT_EQ(Link(base), base + 8);
  EXPECT_EQ(pool.GetInUse(), 0u);
}

TEST(PoolAlloc, SameCountBeforeAnyStorageReportsNone) {
  PoolAlloc pool(16, 5);
  EXPECT_FALSE(pool.SetBlockCount(5));
  EXPECT_TRUE(pool.SetBlockCount(6));
  EXPECT_TRUE(pool.SetBlockCount(5));
  EXPECT_EQ(pool.GetBlockCount(), 5);
}

TEST(PoolAlloc, CountIsTakenAsSixteenBits) {
  PoolAlloc pool(16, 5);
  EXPECT_FALSE(pool.SetBlockCount(0x10000));  // 0 blocks: no storage
  EXPECT_EQ(pool.GetBlockCount(), 0);
  EXPECT_TRUE(pool.SetBlockCount(0x10002));
  EXPECT_EQ(pool.GetBlockCount(), 2);
}

// A four-byte block cannot hold a 64-bit link; the reserved blocks are spaced a pointer
// apart instead of truncating the pointer.
TEST(PoolAlloc, NarrowBlocksChainWithFullPointers) {
  PoolAlloc pool(4, 4);
  EXPECT_TRUE(pool.SetBlockCount(3));
  EXPECT_EQ(pool.GetBlockStride(), sizeof(void*));
  u8* base = static_cast<u8*>(pool.GetStorage());
  EXPECT_EQ(Link(base), base + sizeof(void*));
  EXPECT_EQ(Link(base + sizeof(void*)), base + 2 * sizeof(void*));
  EXPECT_EQ(Link(base + 2 * sizeof(void*)), nullptr);
}

TEST(PoolAlloc, OtherSizesGoToTheHeap) {
  PoolAlloc pool(24, 10);
  void* own = pool.AllocForSize(24);
  void* bigger = pool.AllocForSize(100);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(bigger, nullptr);
  std::memset(bigger, 1, 100);
  pool.FreeForSize(own, 24);
  pool.FreeForSize(bigger, 100);
  pool.FreeForSize(nullptr, 24);
}

const PoolUsage* FindPool(const std::vector<PoolUsage>& pools, const std::string& name) {
  for (const PoolUsage& pool : pools)
    if (pool.name == name) return &pool;
  return nullptr;
}

// The long-run samples name each live pool with its blocks in use (of every size its class
// hands it) and its high-water mark; a pool gone is gone from the list.
TEST(PoolAlloc, RegistryListsEachLivePoolWithItsBlocks) {
  std::vector<void*> held;
  {
    PoolAlloc named(24, 10, "RegistryProbe");
    PoolAlloc unnamed(40, 10);
    held = {named.Alloc(), named.AllocForSize(24), named.AllocForSize(100), unnamed.Alloc()};
    named.Free(held[0]);
    named.Free(nullptr);
    const std::vector<PoolUsage> pools = PoolAlloc::GetPoolUsage();
    const PoolUsage* probe = FindPool(pools, "RegistryProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->blockSize, 24);
    EXPECT_EQ(probe->live, 2u);
    EXPECT_EQ(probe->highWater, 3u);
    // Without a name, the file that made it.
    const PoolUsage* site = FindPool(pools, "PoolAllocTest");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->live, 1u);

    named.FreeForSize(held[1], 24);
    named.FreeForSize(held[2], 100);
    unnamed.Free(held[3]);
    EXPECT_EQ(named.GetLive(), 0u);
    EXPECT_EQ(named.GetHighWater(), 3u);
    // A block the pool never handed out does not take its count below zero.
    named.Free(std::malloc(24));
    EXPECT_EQ(named.GetLive(), 0u);
  }
  const std::vector<PoolUsage> after = PoolAlloc::GetPoolUsage();
  EXPECT_EQ(FindPool(after, "RegistryProbe"), nullptr);
  EXPECT_EQ(FindPool(after, "PoolAllocTest"), nullptr);
}

// Bitmaps are created and freed on the volume reader's worker while the main thread
// does the same with the same pool.
using CountPoolAllocTest = testsupport::ScratchTest;

TEST_F(CountPoolAllocTest, AllocAndFreeFromSeveralThreads) {
  CountPoolAlloc pool(32);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool] {
      std::vector<void*> held;
      for (int i = 0; i < 2000; ++i) {
        held.push_back(pool.Alloc());
        if (held.size() > 8) {
          pool.Free(held.front());
          held.erase(held.begin());
        }
      }
      for (void* p : held) pool.Free(p);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(pool.GetInUse(), 0u);
  EXPECT_GE(pool.GetMaxInUse(), 9u);
  EXPECT_LE(pool.GetMaxInUse(), 36u);
}

TEST_F(CountPoolAllocTest, ReportsItsHighWaterMarkInMallocOut) {
  {
    CountPoolAlloc pool(16);
    EXPECT_TRUE(pool.SetBlockCount(100));
    EXPECT_EQ(pool.GetStorage(), nullptr);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    void* c = pool.Alloc();
    pool.Free(b);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetInUse(), 2u);
    EXPECT_EQ(pool.GetMaxInUse(), 3u);
    pool.Free(a);
    pool.Free(c);
  }
  {
    CountPoolAlloc other(200);
    other.Free(other.Alloc());
  }
  EXPECT_EQ(ReadHost(user_ + "/malloc.out"),
            "Size:     16, max:     3\r\nSize:    200, max:     1\r\n");
}

TEST_F(CountPoolAllocTest, FreeNeverTakesTheCountBelowZero) {
  CountPoolAlloc pool(8);
  void* p = std::malloc(8);
  pool.Free(p);  // a block the pool never counted
  EXPECT_EQ(pool.GetInUse(), 0u);
  pool.WriteStatistics(scratch_.File("stats.out").c_str());
  EXPECT_EQ(ReadHost(scratch_.File("stats.out")), "Size:      8, max:     0\r\n");
}

}  // namespace
