// A toroidal window of cells of one terrain level around the viewer, each holding a value
// fetched through an event handler, and the handler interface itself. Moving the window by
// one cell releases one row or column and queues its slots for fetching again; a slot whose
// fetch gives nothing goes to the back of the queue and is tried after the others.
#pragma once

#include <cstdlib>
#include <vector>

#include "foundation/Point.h"
#include "foundation/Types.h"

struct GridCellRef {
  i32 x = 0;
  i32 y = 0;
  i32 level = 0;
};

template <typename T>
class GridCacheEventHandler {
 public:
  virtual ~GridCacheEventHandler() = default;
  // Without a listener nothing is fetched and a release does nothing.
  virtual T Fetch(const GridCellRef& cell) { return listener ? listener->Fetch(cell) : T(); }
  virtual void Release(T value) {
    if (listener) listener->Release(value);
  }
  void SetListener(GridCacheEventHandler* l) { listener = l; }

 private:
  GridCacheEventHandler* listener = nullptr;
};

template <typename T>
class GridLevelCache : public GridCacheEventHandler<T> {
 public:
  GridLevelCache(u32 level, i32 width, i32 height)
      : level_(level),
        width_(width > 0 ? width : 1),
        height_(height > 0 ? height : 1),
        centre_(width_ / 2, height_ / 2),
        cellCount(width_ * height_),
        cells(static_cast<size_t>(cellCount)),
        ring(static_cast<size_t>(cellCount)) {
    ResetRing();
  }

  // The value of a cell of this level inside the window, else an empty value.
  T Get(const GridCellRef& cell) const {
    const i32 slot = SlotOf(cell);
    return slot < 0 ? T() : cells[static_cast<size_t>(slot)];
  }

  // Fetches up to max pending cells; returns the values that were not empty.
  u32 FillPending(u32 max) {
    if (max > pending) max = pending;
    u32 made = 0, tried = 0;
    while (pending > 0 && tried < max) {
      const i32 slot = static_cast<i32>(ring[readPos]);
      T value = this->Fetch(CellOfSlot(slot));
      const bool got = static_cast<bool>(value);
      cells[static_cast<size_t>(slot)] = value;
      readPos = (readPos + 1) % static_cast<u32>(cellCount);
      --pending;
      if (!got) Queue(slot);
      ++tried;
      if (got && ++made >= max) break;
    }
    return made;
  }

  virtual void ScrollPlusX() {
    ReleaseColumn(wrap.x);
    ++origin_.x;
    ++centre_.x;
    wrap.x = wrap.x + 1 == width_ ? 0 : wrap.x + 1;
  }
  virtual void ScrollMinusX() {
    --origin_.x;
    --centre_.x;
    wrap.x = wrap.x == 0 ? width_ - 1 : wrap.x - 1;
    ReleaseColumn(wrap.x);
  }
  virtual void ScrollPlusY() {
    ReleaseRow(wrap.y);
    ++origin_.y;
    ++centre_.y;
    wrap.y = wrap.y + 1 == height_ ? 0 : wrap.y + 1;
  }
  virtual void ScrollMinusY() {
    --origin_.y;
    --centre_.y;
    wrap.y = wrap.y == 0 ? height_ - 1 : wrap.y - 1;
    ReleaseRow(wrap.y);
  }

  // Brings the window's centre to the cell (given on any level).
  void Recentre(const GridCellRef& target) {
    Point2I t(target.x, target.y);
    const i32 diff = target.level - static_cast<i32>(level_);
    if (diff > 0) {
      t.x = t.x * (1 << diff);
      t.y = t.y * (1 << diff);
    } else if (diff < 0) {
      t.x >>= -diff;
      t.y >>= -diff;
    }
    const Point2I delta(t.x - centre_.x, t.y - centre_.y);
    if (delta.x == 0 && delta.y == 0) return;
    if (std::abs(delta.x) >= width_ || std::abs(delta.y) >= height_) {
      ReleaseAll();
      origin_ += delta;
      centre_ += delta;
      return;
    }
    for (i32 i = delta.x; i < 0; ++i) ScrollMinusX();
    for (i32 i = 0; i < delta.x; ++i) ScrollPlusX();
    for (i32 i = delta.y; i < 0; ++i) ScrollMinusY();
    for (i32 i = 0; i < delta.y; ++i) ScrollPlusY();
  }

  void ReleaseAll() {
    for (T& value : cells) {
      if (value) this->Release(value);
      value = T();
    }
    wrap = Point2I(0, 0);
    ResetRing();
  }

  u32 GetLevel() const { return level_; }
  Point2I GetOrigin() const { return origin_; }
  Point2I GetCentre() const { return centre_; }
  i32 GetWidth() const { return width_; }
  i32 GetHeight() const { return height_; }
  i32 GetCellCount() const { return cellCount; }
  u32 GetPendingCount() const { return pending; }
  // The value of a slot of the window, by its position from the origin.
  T GetAt(i32 column, i32 row) const {
    return Get({origin_.x + column, origin_.y + row, static_cast<i32>(level_)});
  }

 protected:
  i32 SlotOf(const GridCellRef& cell) const {
    if (cell.level != static_cast<i32>(level_)) return -1;
    i32 x = cell.x - origin_.x, y = cell.y - origin_.y;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    x += wrap.x;
    y += wrap.y;
    if (x >= width_) x -= width_;
    if (y >= height_) y -= height_;
    return y * width_ + x;
  }
  GridCellRef CellOfSlot(i32 slot) const {
    i32 x = slot % width_ - wrap.x, y = slot / width_ - wrap.y;
    if (x < 0) x += width_;
    if (y < 0) y += height_;
    return {x + origin_.x, y + origin_.y, static_cast<i32>(level_)};
  }
  T& ValueAt(i32 slot) { return cells[static_cast<size_t>(slot)]; }

 private:
  void ResetRing() {
    for (i32 i = 0; i < cellCount; ++i) ring[static_cast<size_t>(i)] = static_cast<u32>(i);
    readPos = writePos = 0;
    pending = static_cast<u32>(cellCount);
  }
  void Queue(i32 slot) {
    ring[writePos] = static_cast<u32>(slot);
    writePos = (writePos + 1) % static_cast<u32>(cellCount);
    ++pending;
  }
  void ReleaseSlot(i32 slot) {
    T& value = cells[static_cast<size_t>(slot)];
    if (!value) return;  // already pending
    this->Release(value);
    value = T();
    Queue(slot);
  }
  void ReleaseColumn(i32 column) {
    for (i32 row = 0; row < height_; ++row) ReleaseSlot(row * width_ + column);
  }
  void ReleaseRow(i32 row) {
    for (i32 column = 0; column < width_; ++column) ReleaseSlot(row * width_ + column);
  }

  u32 level_;
  Point2I origin_{0, 0};
  i32 width_;
  i32 height_;
  Point2I centre_;
  i32 cellCount;
  u32 pending = 0;
  std::vector<T> cells;
  Point2I wrap{0, 0};
  std::vector<u32> ring;
  u32 readPos = 0;
  u32 writePos = 0;
};
