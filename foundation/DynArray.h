// The engine's growable array: a count, a capacity that grows linearly in whole steps,
// and raw storage from the C heap. Elements are plain records moved bitwise; the array
// never constructs or destroys them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/Types.h"

namespace dynarray_detail {
// The allocator the arrays grow through. Tests swap it to make growth fail.
using ReallocFn = void* (*)(void* old, std::size_t bytes);
extern ReallocFn gRealloc;
// Writes a debug line and ends the process: an append that cannot store its element
// would otherwise lose it without a trace.
[[noreturn]] void GrowthFailed(std::size_t elementSize, i64 elements);
}  // namespace dynarray_detail

template <typename T>
class DynArray {
 public:
  static constexpr u16 kOwnsStorage = 1;

  explicit DynArray(u16 step) : growthStep(ClampStep(step)) {}
  ~DynArray() {
    if (data && (flags & kOwnsStorage)) std::free(data);
  }
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;
  DynArray(DynArray&& other) noexcept
      : count(other.count),
        capacity(other.capacity),
        growthStep(other.growthStep),
        flags(other.flags),
        data(other.data) {
    other.count = other.capacity = 0;
    other.flags = 0;
    other.data = nullptr;
  }
  DynArray& operator=(DynArray&& other) noexcept {
    if (this != &other) {
      if (data && (flags & kOwnsStorage)) std::free(data);
      count = other.count;
      capacity = other.capacity;
      growthStep = other.growthStep;
      flags = other.flags;
      data = other.data;
      other.count = other.capacity = 0;
      other.flags = 0;
      other.data = nullptr;
    }
    return *this;
  }

  i32 Size() const { return count; }
  i32 Capacity() const { return capacity; }
  i16 GrowthStep() const { return growthStep; }

  // Resizes the storage to the step multiple at or above n and sets the count to n.
  // n <= 0 frees the storage. When the heap refuses, the array is left exactly as it was
  // (elements, count and capacity) and the result is false.
  bool SetCapacity(i32 n) {
    // Checked here rather than on the class so that an owner may declare an array of a
    // record that is still incomplete at that point.
    static_assert(std::is_trivially_copyable_v<T>,
                  "DynArray moves its elements as raw bytes; use a plain record or a pointer");
    if (n <= 0) {
      if (data && (flags & kOwnsStorage)) std::free(data);
      data = nullptr;
      capacity = 0;
      count = 0;
      flags = 0;
      return true;
    }
    const i64 blocks = (static_cast<i64>(n) + growthStep - 1) / growthStep;
    const i64 newCapacity = blocks * growthStep;
    if (newCapacity > INT32_MAX || static_cast<u64>(newCapacity) > SIZE_MAX / sizeof(T)) {
      return false;
    }
    void* grown =
        dynarray_detail::gRealloc(data, static_cast<std::size_t>(newCapacity) * sizeof(T));
    if (!grown) {
      return false;
    }
    data = static_cast<T*>(grown);
    count = n;
    capacity = static_cast<i32>(newCapacity);
    flags = kOwnsStorage;
    return true;
  }

  // Makes room for n elements without changing the count.
  void Reserve(i32 n) {
    if (n <= capacity) return;
    const i32 old = count;
    if (SetCapacity(n)) count = old;
  }

  // Shrinking only moves the count; growing reallocates. Returns the count afterwards
  // (unchanged when the storage could not grow).
  i32 SetSize(i32 n) {
    if (n <= capacity) {
      count = n < 0 ? 0 : n;
    } else {
      SetCapacity(n);
    }
    return count;
  }

  void Grow() {
    if (count + 1 > capacity) {
      if (!SetCapacity(count + 1)) dynarray_detail::GrowthFailed(sizeof(T), count + 1);
    } else {
      ++count;
    }
  }

  void PushBack(const T& v) {
    // v may live inside the storage that Grow moves.
    const T copy = v;
    Grow();
    data[count - 1] = copy;
  }

  void PopBack() {
    if (count > 0) --count;
  }

  void Clear() { count = 0; }

  // Inserts before element index (0 .. count); later elements move up by one.
  void Insert(i32 index, const T& v) {
    const T copy = v;
    if (index < 0) index = 0;
    if (index > count) index = count;
    Grow();
    const i32 tail = count - 1 - index;
    if (tail > 0)
      std::memmove(data + index + 1, data + index, static_cast<std::size_t>(tail) * sizeof(T));
    data[index] = copy;
  }

  // Removes element index, keeping the order of the rest; an index outside the array
  // does nothing.
  void Remove(i32 index) {
    if (index < 0 || index >= count) return;
    const i32 tail = count - 1 - index;
    if (tail > 0)
      std::memmove(data + index, data + index + 1, static_cast<std::size_t>(tail) * sizeof(T));
    --count;
  }

  T* At(i32 i) const { return data + i; }
  T& operator[](i32 i) const { return data[i]; }
  T* Begin() const { return data; }
  T* End() const { return data ? data + count : nullptr; }
  T* Last() const { return data + (count - 1); }

  // Range-for support.
  T* begin() const { return Begin(); }
  T* end() const { return End(); }

  i32 count = 0;
  i32 capacity = 0;
  i16 growthStep;
  u16 flags = 0;
  T* data = nullptr;

 private:
  static i16 ClampStep(u16 step) {
    const i32 s = static_cast<i16>(step);
    return static_cast<i16>(s < 1 ? 1 : s);
  }
};
