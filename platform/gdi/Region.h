// A region as a list of non-overlapping rectangles: enough for update regions, clipping
// and visible areas, where the shapes are unions and differences of window rectangles.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

namespace plat {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& rect) { Add(rect); }

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }
  Rect Bounds() const;
  bool Contains(int x, int y) const;
  bool Intersects(const Rect& rect) const;

  void Clear() { rects_.clear(); }
  void Set(const Rect& rect);
  // Union with a rectangle; the result stays free of overlaps.
  void Add(const Rect& rect);
  void Add(const Region& other);
  void Subtract(const Rect& rect);
  void Subtract(const Region& other);
  void Intersect(const Rect& rect);
  void Intersect(const Region& other);
  void Xor(const Region& other);
  void Offset(int dx, int dy);
  bool Equals(const Region& other) const;

 private:
  void Compact();
  std::vector<Rect> rects_;
};

}  // namespace plat
