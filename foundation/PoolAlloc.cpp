/*
 * Hands out blocks, each a separate heap allocation, and counts them so that usage can be
 * reported. Pools link themselves into one global list on construction and leave it on
 * destruction, and GetPoolUsage walks it, all under gRegistryLock. The block counters are atomics,
 * so Alloc and Free take no lock. SetBlockCount manages a separate chained storage area under
 * storageLock. CountPoolAlloc also tracks its peak of blocks in use and logs it when destroyed.
 */
#include "foundation/PoolAlloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/Files.h"

namespace {
// Both are constant-initialised, so they outlive every pool, static ones included.
std::mutex gRegistryLock;
PoolAlloc* gFirstPool = nullptr;

// Raises a high-water mark to now when now is higher.
void RaiseTo(std::atomic<u32>& mark, u32 now) {
  u32 seen = mark.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the test runs again against the newer mark: raising 5 to 7
  // stops if another thread has meanwhile stored 9.
  while (now > seen && !mark.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
}

// Takes one off a count that never goes below zero (a block the pool never handed out).
void DropOne(std::atomic<u32>& count) {
  u32 seen = count.load(std::memory_order_relaxed);
  // A plain subtraction at 0 would wrap to 4294967295.
  while (seen > 0 && !count.compare_exchange_weak(seen, seen - 1, std::memory_order_relaxed)) {}
}

// "engine3d/RKMesh.cpp" -> "RKMesh".
std::string FileStem(const char* path) {
  std::string stem = path ? path : "";
  // The directory goes first, so that a dot in it cannot cut the name short: "../x.cpp" gives "x".
  const std::size_t slash = stem.find_last_of("/\\");
  if (slash != std::string::npos) stem.erase(0, slash + 1);
  const std::size_t dot = stem.find('.');
  if (dot != std::string::npos) stem.erase(dot);
  return stem;
}
}  // namespace

PoolAlloc::PoolAlloc() : name("pool") { Register(); }

PoolAlloc::PoolAlloc(u16 size, u16 count, const char* poolName, const char* site)
    : blockSize(size), blockCount(count), name(poolName ? poolName : FileStem(site)) {
  Register();
}

PoolAlloc::~PoolAlloc() {
  {
    std::lock_guard<std::mutex> hold(gRegistryLock);
    (prevPool ? prevPool->nextPool : gFirstPool) = nextPool;
    if (nextPool) nextPool->prevPool = prevPool;
  }
  std::free(storage);
}

void PoolAlloc::Register() {
  std::lock_guard<std::mutex> hold(gRegistryLock);
  nextPool = gFirstPool;
  if (gFirstPool) gFirstPool->prevPool = this;
  gFirstPool = this;
}

std::vector<PoolUsage> PoolAlloc::GetPoolUsage() {
  std::vector<PoolUsage> pools;
  {
    std::lock_guard<std::mutex> hold(gRegistryLock);
    for (const PoolAlloc* pool = gFirstPool; pool; pool = pool->nextPool)
      pools.push_back({pool->name, pool->blockSize, pool->GetLive(), pool->GetHighWater()});
  }
  // The list holds the newest first.
  std::reverse(pools.begin(), pools.end());
  // Stable, so pools sharing a name stay in creation order after the reversal.
  std::stable_sort(pools.begin(), pools.end(),
                   [](const PoolUsage& a, const PoolUsage& b) { return a.name < b.name; });
  return pools;
}

void* PoolAlloc::TakeHeapBlock(std::size_t size) {
  // malloc(0) may return null, so one byte is asked for instead and null can only mean failure,
  // which leaves the counts untouched.
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  RaiseTo(highWater, live.fetch_add(1, std::memory_order_relaxed) + 1);
  return p;
}

void PoolAlloc::ReturnHeapBlock(void* p) {
  std::free(p);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  DropOne(live);
}

std::size_t PoolAlloc::GetBlockStride() const {
  return blockSize < sizeof(void*) ? sizeof(void*) : blockSize;
}

void* PoolAlloc::AllocateStorage() {
  std::free(storage);
  storage = nullptr;
  freeHead = nullptr;
  if (blockSize == 0 || blockCount == 0) return nullptr;
  storage = std::malloc(GetBlockStride() * blockCount);
  return storage;
}

void PoolAlloc::ResetFreeList() {
  freeHead = storage;
  if (storage) {
    // Chained in address order; the links are full pointers, so blocks narrower than a
    // pointer are spaced a pointer apart.
    const std::size_t stride = GetBlockStride();
    u8* block = static_cast<u8*>(storage);
    // Writes count - 1 links and stops with block on the last one, which gets null: three blocks
    // with stride 16 chain as offsets 0, 16, 32, end.
    for (u32 i = 0; i + 1 < blockCount; ++i, block += stride) {
      void* next = block + stride;
      std::memcpy(block, &next, sizeof next);
    }
    void* end = nullptr;
    std::memcpy(block, &end, sizeof end);
  }
  inUse.store(0, std::memory_order_relaxed);
}

bool PoolAlloc::SetBlockCount(u32 n) {
  std::lock_guard<std::mutex> hold(storageLock);
  const u16 count = static_cast<u16>(n);
  if (count != blockCount) {
    blockCount = count;
    AllocateStorage();
  }
  // New storage has no links yet, and an unchanged count keeps its storage, so the chain is
  // rebuilt from the start either way.
  ResetFreeList();
  return storage != nullptr;
}

void* PoolAlloc::Alloc() { return TakeHeapBlock(blockSize); }

void PoolAlloc::Free(void* p) {
  if (p) ReturnHeapBlock(p);
}

void* PoolAlloc::AllocForSize(std::size_t size) {
  return size == blockSize ? Alloc() : TakeHeapBlock(size);
}

void PoolAlloc::FreeForSize(void* p, std::size_t size) {
  if (!p) return;
  // Pass the size given to AllocForSize, so the block goes back by the route it came.
  if (size == blockSize)
    Free(p);
  else
    ReturnHeapBlock(p);
}

CountPoolAlloc::CountPoolAlloc(u16 size) : PoolAlloc(size, 0, "CountPoolAlloc") {}

CountPoolAlloc::~CountPoolAlloc() { WriteStatistics("malloc.out"); }

void* CountPoolAlloc::Alloc() {
  RaiseTo(maxInUse, inUse.fetch_add(1, std::memory_order_relaxed) + 1);
  return TakeHeapBlock(blockSize);
}

void CountPoolAlloc::Free(void* p) {
  if (!p) return;
  ReturnHeapBlock(p);
  DropOne(inUse);
}

bool CountPoolAlloc::SetBlockCount(u32 n) {
  (void)n;
  // The constructor sets a count of 0 and blocks come straight from the heap, so there is nothing
  // to resize.
  return true;
}

void CountPoolAlloc::WriteStatistics(const char* name) const {
  plat::FileHandle file = plat::CreateFile(name, plat::kGenericWrite, 0, plat::kOpenAlways);
  if (file == plat::kInvalidFileHandle) return;
  // Moving to the end first appends the line after those already in the file. If the move fails
  // nothing is written, but the handle is still closed.
  if (plat::SetFilePointer(file, 0, nullptr, plat::kFileEnd) != plat::kInvalidSetFilePointer) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "Size: %6d, max: %5d\r\n",
                                     static_cast<int>(blockSize), static_cast<int>(GetMaxInUse()));
    u32 written = 0;
    if (length > 0) plat::WriteFile(file, line, static_cast<u32>(length), &written);
  }
  plat::CloseHandle(file);
}
