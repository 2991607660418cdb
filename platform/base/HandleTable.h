// Objects behind handles. A handle is (generation << 16) | slot: a slot's generation moves
// on every time its object goes, so an old handle never reaches the slot's next object.
// Slots are reused first-in first-out to keep a just-freed slot idle for as long as possible.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace plat {

template <class T>
class HandleTable {
 public:
  // 0 when the table is full.
  uint32_t Add(std::unique_ptr<T> object) {
    uint32_t slot;
    if (!free_.empty() && (free_.size() > kReuseDelay || slots_.size() >= kMaxSlots)) {
      slot = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
      slots_.emplace_back();
      slot = static_cast<uint32_t>(slots_.size() - 1);
      if (slot == 0) {  // slot 0 is never used, so no handle is 0 or a small integer
        slots_.emplace_back();
        slot = 1;
      }
    } else {
      return 0;
    }
    Slot& s = slots_[slot];
    s.object = std::move(object);
    return slot | (static_cast<uint32_t>(s.generation) << 16);
  }

  T* Get(uint32_t handle) const {
    uint32_t slot = handle & 0xFFFFu;
    uint32_t generation = handle >> 16;
    if (slot == 0 || slot >= slots_.size() || generation == 0) return nullptr;
    const Slot& s = slots_[slot];
    if (s.generation != generation || !s.object) return nullptr;
    return s.object.get();
  }

  // Takes the object out; the handle is dead from now on.
  std::unique_ptr<T> Remove(uint32_t handle) {
    if (!Get(handle)) return nullptr;
    uint32_t slot = handle & 0xFFFFu;
    Slot& s = slots_[slot];
    std::unique_ptr<T> object = std::move(s.object);
    s.generation = static_cast<uint16_t>(s.generation >= kMaxGeneration ? 1 : s.generation + 1);
    free_.push_back(slot);
    return object;
  }

  // Every live object, in slot order.
  template <class F>
  void ForEach(F&& f) const {
    for (size_t i = 1; i < slots_.size(); ++i) {
      if (slots_[i].object)
        f(static_cast<uint32_t>(i) | (static_cast<uint32_t>(slots_[i].generation) << 16),
          slots_[i].object.get());
    }
  }

  size_t Count() const {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.object ? 1 : 0;
    return n;
  }

 private:
  static constexpr size_t kMaxSlots = 0x10000;
  static constexpr uint16_t kMaxGeneration = 0x7FFF;  // handle values stay positive in 32 bits
  static constexpr size_t kReuseDelay = 64;
  struct Slot {
    std::unique_ptr<T> object;
    uint16_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

}  // namespace plat
