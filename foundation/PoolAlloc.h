// The per-class allocator objects of the engine classes (bitmaps, artifacts, shapes,
// meshes, materials ...). Every instance comes from the C heap and goes back to it, so
// Alloc and Free are safe from any thread (bitmaps are decoded on the volume reader's
// worker). The configured block count only sizes a reserved block area with its free
// list, which [MemControl] can change at start-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Types.h"

// One live pool as the long-run checks see it: its blocks handed out and not yet returned
// (of every size its class hands it), and the most there ever were at once.
struct PoolUsage {
  std::string name;
  u16 blockSize = 0;
  u32 live = 0;
  u32 highWater = 0;
};

class PoolAlloc {
 public:
  PoolAlloc();
  // A pool without a name of its own is known by the file that made it ("GFXBitmap").
  PoolAlloc(u16 blockSize, u16 blockCount, const char* name = nullptr,
            const char* site = __builtin_FILE());
  PoolAlloc(const PoolAlloc&) = delete;
  PoolAlloc& operator=(const PoolAlloc&) = delete;
  virtual ~PoolAlloc();

  // Frees the old reserved area and allocates blockCount blocks; null when the heap refuses.
  virtual void* AllocateStorage();
  // One block of blockSize bytes, or null when the heap refuses.
  virtual void* Alloc();
  // Null is ignored.
  virtual void Free(void* p);
  // Takes n as a 16-bit count; a new count reallocates the reserved area. The free list
  // is rebuilt either way. True when the pool has its reserved area.
  virtual bool SetBlockCount(u32 n);

  // For a class's operator new and delete: blocks of exactly this pool's size go through
  // Alloc and Free, other sizes (a derived class) to the heap. Null on failure, so the
  // operator new that calls it should be noexcept.
  void* AllocForSize(std::size_t size);
  void FreeForSize(void* p, std::size_t size);

  u16 GetBlockSize() const { return blockSize; }
  u16 GetBlockCount() const { return blockCount; }
  u32 GetInUse() const { return inUse.load(std::memory_order_relaxed); }
  // The blocks of every pool handed out and not yet freed, for long-run checks.
  static u64 GetLiveBlocks() { return liveBlocks.load(std::memory_order_relaxed); }
  // Every pool alive now, by name (pools of one name in the order they were made).
  static std::vector<PoolUsage> GetPoolUsage();
  const std::string& GetName() const { return name; }
  u32 GetLive() const { return live.load(std::memory_order_relaxed); }
  u32 GetHighWater() const { return highWater.load(std::memory_order_relaxed); }
  void* GetStorage() const { return storage; }
  void* GetFreeHead() const { return freeHead; }
  // Distance between two blocks of the reserved area: a block is at least as wide as the
  // pointer that chains it into the free list.
  std::size_t GetBlockStride() const;

 protected:
  void ResetFreeList();
  // A heap block counted as this pool's, and its return.
  void* TakeHeapBlock(std::size_t size);
  void ReturnHeapBlock(void* p);

  void* storage = nullptr;
  void* freeHead = nullptr;
  u16 blockSize = 0;
  u16 blockCount = 0;
  std::atomic<u32> inUse{0};
  std::mutex storageLock;
  static inline std::atomic<u64> liveBlocks{0};

 private:
  void Register();

  std::string name;
  std::atomic<u32> live{0};
  std::atomic<u32> highWater{0};
  // The registry of live pools, a list through the pools themselves.
  PoolAlloc* prevPool = nullptr;
  PoolAlloc* nextPool = nullptr;
};

// A pool that counts the blocks in use and, when destroyed, appends its high-water mark
// to "malloc.out" beside the program.
class CountPoolAlloc : public PoolAlloc {
 public:
  explicit CountPoolAlloc(u16 blockSize);
  ~CountPoolAlloc() override;

  void* Alloc() override;
  void Free(void* p) override;
  bool SetBlockCount(u32 n) override;

  u32 GetMaxInUse() const { return maxInUse.load(std::memory_order_relaxed); }
  // Appends "Size: %6d, max: %5d" to the named file (the destructor uses "malloc.out").
  void WriteStatistics(const char* name) const;

 private:
  std::atomic<u32> maxInUse{0};
};
