/*
 * Does set arithmetic on areas kept as a list of rectangles that never overlap. Subtraction cuts
 * each stored rectangle into the strips left outside the other one, and union uses the same
 * cutting to add just the parts not yet covered. Xor and Equals are built from these two
 * operations. Most changes end by merging neighbours, so the same area can be stored as different
 * lists, and the order of the rectangles carries no meaning.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

namespace plat {

namespace {

// Right and bottom edges are exclusive, so rectangles that only touch do not meet: 0-10 and 10-20
// share no pixel.
bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Appends the parts of r outside s.
void AppendDifference(const Rect& r, const Rect& s, std::vector<Rect>& out) {
  if (!Meet(r, s)) {
    out.push_back(r);
    return;
  }
  // The strips above and below take the full width, and those at the sides only the height of the
  // overlap, so the pieces cannot overlap. Cutting (3,3,6,6) out of (0,0,10,10) gives (0,0,10,3),
  // (0,6,10,10), (0,3,3,6) and (6,3,10,6), with areas 30 + 40 + 9 + 12 = 91.
  Rect i{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
         std::min(r.bottom, s.bottom)};
  if (r.top < i.top) out.push_back(Rect{r.left, r.top, r.right, i.top});
  if (i.bottom < r.bottom) out.push_back(Rect{r.left, i.bottom, r.right, r.bottom});
  if (r.left < i.left) out.push_back(Rect{r.left, i.top, i.left, i.bottom});
  if (i.right < r.right) out.push_back(Rect{i.right, i.top, r.right, i.bottom});
}

}  // namespace

// An empty region returns a default Rect, so the minimum and maximum below always start from a
// real rectangle.
Rect Region::Bounds() const {
  if (rects_.empty()) return Rect{};
  Rect b = rects_[0];
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  for (const Rect& r : rects_) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

bool Region::Intersects(const Rect& rect) const {
  if (rect.IsEmpty()) return false;
  for (const Rect& r : rects_) {
    if (Meet(r, rect)) return true;
  }
  return false;
}

void Region::Set(const Rect& rect) {
  rects_.clear();
  if (!rect.IsEmpty()) rects_.push_back(rect);
}

void Region::Add(const Rect& rect) {
  if (rect.IsEmpty()) return;
  // Keep only the parts of the new rectangle that the region does not hold yet.
  std::vector<Rect> pieces{rect};
  // Each stored rectangle cuts the pieces left by the one before. If none remain, the new
  // rectangle was already covered and the list is left untouched.
  for (const Rect& existing : rects_) {
    std::vector<Rect> next;
    for (const Rect& piece : pieces) AppendDifference(piece, existing, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  Compact();
}

void Region::Add(const Region& other) {
  for (const Rect& r : other.rects_) Add(r);
}

void Region::Subtract(const Rect& rect) {
  if (rect.IsEmpty() || rects_.empty()) return;
  std::vector<Rect> next;
  next.reserve(rects_.size() + 4);
  for (const Rect& r : rects_) AppendDifference(r, rect, next);
  rects_.swap(next);
  Compact();
}

void Region::Subtract(const Region& other) {
  for (const Rect& r : other.rects_) {
    Subtract(r);
    if (rects_.empty()) return;
  }
}

// Clipping disjoint rectangles against one rectangle cannot make them overlap. Empty results are
// dropped, so an empty argument empties the region.
void Region::Intersect(const Rect& rect) {
  std::vector<Rect> next;
  for (const Rect& r : rects_) {
    Rect i{std::max(r.left, rect.left), std::max(r.top, rect.top), std::min(r.right, rect.right),
           std::min(r.bottom, rect.bottom)};
    if (!i.IsEmpty()) next.push_back(i);
  }
  rects_.swap(next);
}

void Region::Intersect(const Region& other) {
  std::vector<Rect> next;
  for (const Rect& a : rects_) {
    // Both lists are free of overlaps, so the pairwise intersections are too and can be stored
    // without Add.
    for (const Rect& b : other.rects_) {
      Rect i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
      if (!i.IsEmpty()) next.push_back(i);
    }
  }
  rects_.swap(next);
  Compact();
}

void Region::Xor(const Region& other) {
  // The part found only in the other region must be worked out first, because the next step
  // removes the shared area from this one.
  Region onlyOther = other;
  onlyOther.Subtract(*this);
  Subtract(other);
  Add(onlyOther);
}

void Region::Offset(int dx, int dy) {
  for (Rect& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

// Compares areas and not lists: two regions are equal when neither has anything left after
// subtracting the other.
bool Region::Equals(const Region& other) const {
  Region a = *this;
  a.Subtract(other);
  if (!a.IsEmpty()) return false;
  Region b = other;
  b.Subtract(*this);
  return b.IsEmpty();
}

// Merges neighbours that share a full edge, so repeated unions and differences of the same
// few window rectangles do not fragment the list.
void Region::Compact() {
  // Joins two rectangles whenever their union is again a rectangle, such as (0,0,10,5) and
  // (0,5,10,10) into (0,0,10,10). The scan restarts after each join because the erase shifts the
  // list and the larger rectangle may now match an earlier one. Every join shortens the list, so
  // the loop ends.
  bool merged = true;
  while (merged && rects_.size() > 1) {
    merged = false;
    for (size_t i = 0; i < rects_.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects_.size(); ++j) {
        Rect& a = rects_[i];
        const Rect& b = rects_[j];
        bool vertical =
            a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
        bool horizontal =
            a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
        if (vertical || horizontal) {
          a.left = std::min(a.left, b.left);
          a.top = std::min(a.top, b.top);
          a.right = std::max(a.right, b.right);
          a.bottom = std::max(a.bottom, b.bottom);
          rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
}

}  // namespace plat
