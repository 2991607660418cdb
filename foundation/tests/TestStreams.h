// Small streams for codec tests: a growable byte sink that can refuse to seek or run out of
// room, so that padding and full-disk paths can be seen.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "foundation/Stream.h"

class VectorStream : public StreamIO {
 public:
  // The limit caps the position a write may end at, in bytes; the default leaves the sink
  // practically unbounded.
  explicit VectorStream(bool seekable = true, size_t limit = SIZE_MAX)
      : seekable_(seekable), limit_(limit) {}

  std::vector<u8> data;
  size_t cursor = 0;

  i32 GetPosition() override { return static_cast<i32>(cursor); }
  // The end-of-data status is cleared first, so a seek recovers from a short read, whereas a
  // failed write keeps refusing seeks. A position beyond the data is accepted.
  bool SetPosition(i32 pos) override {
    if (status == kStreamEnd) status = kStreamOk;
    if (status != kStreamOk || !seekable_ || pos < 0) return false;
    cursor = static_cast<size_t>(pos);
    return true;
  }
  u32 HasCapability(u32 n) override {
    switch (n) {
      case kStreamCapKind:
        return 99;
      case kStreamCapWrite:
      case kStreamCapRead:
        return 1;
      case kStreamCapSeek:
        return seekable_ ? 1 : 0;
      default:
        return 0;
    }
  }
  bool Write(u32 count, const void* buffer) override {
    if (status != kStreamOk) return false;
    // A write that does not fit is refused whole: with a limit of 10 and the cursor at 8, writing
    // 3 bytes stores nothing and leaves the cursor at 8.
    if (cursor + count > limit_) {
      status = kStreamOsFailure;
      return false;
    }
    // After a seek beyond the end, the resize fills the gap with zeros; overwriting inside the
    // data leaves its size alone.
    if (cursor + count > data.size()) data.resize(cursor + count);
    if (count) std::memcpy(data.data() + cursor, buffer, count);
    cursor += count;
    return true;
  }
  bool Read(u32 count, void* buffer) override {
    if (status != kStreamOk) return false;
    // The cursor may lie beyond the data, where a plain subtraction would wrap to a huge count.
    const size_t left = cursor < data.size() ? data.size() - cursor : 0;
    const size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, data.data() + cursor, n);
    cursor += n;
    // A short read still delivers what was left: asked for 8 with 5 remaining, it copies 5,
    // advances by 5 and returns false.
    if (n < count) {
      status = kStreamEnd;
      return false;
    }
    return true;
  }

 private:
  bool seekable_;
  size_t limit_;
};

inline std::vector<u8> RandomBytes(size_t n, u32 seed) {
  std::mt19937 gen(seed);
  std::vector<u8> v(n);
  for (auto& b : v) b = static_cast<u8>(gen());
  return v;
}

// Text-like data with repeats, runs and noise: what real entries look like to a coder.
inline std::vector<u8> MixedBytes(size_t n, u32 seed) {
  std::mt19937 gen(seed);
  std::vector<u8> v;
  v.reserve(n);
  static const char* words[] = {"runway ",   "heading ", "approach ", "tower ",
                                "altitude ", "VOR ",     "\r\n"};
  while (v.size() < n) {
    // Of the ten values, six append a word, two a run of 1 to 300 equal bytes and two a stretch of
    // 20 noise bytes.
    const u32 pick = gen() % 10;
    if (pick < 6) {
      const char* w = words[gen() % 7];
      v.insert(v.end(), w, w + std::strlen(w));
    } else if (pick < 8) {
      v.insert(v.end(), 1 + gen() % 300, static_cast<u8>(gen()));
    } else {
      for (int k = 0; k < 20; ++k) v.push_back(static_cast<u8>(gen()));
    }
  }
  // The last piece can overshoot, so the result is cut back to exactly n bytes.
  v.resize(n);
  return v;
}
