#include "foundation/PoolAlloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/Files.h"

PoolAlloc::PoolAlloc(u16 size, u16 count) : blockSize(size), blockCount(count) {}

PoolAlloc::~PoolAlloc() { std::free(storage); }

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
  ResetFreeList();
  return storage != nullptr;
}

void* PoolAlloc::Alloc() {
  void* p = std::malloc(blockSize ? blockSize : 1);
  if (p) liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void PoolAlloc::Free(void* p) {
  if (!p) return;
  std::free(p);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void* PoolAlloc::AllocForSize(std::size_t size) {
  if (size == blockSize) return Alloc();
  void* p = std::malloc(size ? size : 1);
  if (p) liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void PoolAlloc::FreeForSize(void* p, std::size_t size) {
  if (!p) return;
  if (size == blockSize) {
    Free(p);
  } else {
    std::free(p);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  }
}

CountPoolAlloc::CountPoolAlloc(u16 size) : PoolAlloc(size, 0) {}

CountPoolAlloc::~CountPoolAlloc() { WriteStatistics("malloc.out"); }

void* CountPoolAlloc::Alloc() {
  const u32 now = inUse.fetch_add(1, std::memory_order_relaxed) + 1;
  u32 seen = maxInUse.load(std::memory_order_relaxed);
  while (now > seen && !maxInUse.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {}
  void* p = std::malloc(blockSize ? blockSize : 1);
  if (p) liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void CountPoolAlloc::Free(void* p) {
  if (!p) return;
  std::free(p);
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  u32 seen = inUse.load(std::memory_order_relaxed);
  while (seen > 0 && !inUse.compare_exchange_weak(seen, seen - 1, std::memory_order_relaxed)) {}
}

bool CountPoolAlloc::SetBlockCount(u32 n) {
  (void)n;
  return true;
}

void CountPoolAlloc::WriteStatistics(const char* name) const {
  plat::FileHandle file = plat::CreateFile(name, plat::kGenericWrite, 0, plat::kOpenAlways);
  if (file == plat::kInvalidFileHandle) return;
  if (plat::SetFilePointer(file, 0, nullptr, plat::kFileEnd) != plat::kInvalidSetFilePointer) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "Size: %6d, max: %5d\r\n",
                                     static_cast<int>(blockSize), static_cast<int>(GetMaxInUse()));
    u32 written = 0;
    if (length > 0) plat::WriteFile(file, line, static_cast<u32>(length), &written);
  }
  plat::CloseHandle(file);
}
