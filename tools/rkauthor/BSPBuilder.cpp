#include "tools/rkauthor/BSPBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>

#include "engine3d/RKBSPPart.h"
#include "engine3d/RKBitmapFrame.h"
#include "engine3d/RKCellAnim.h"

namespace rkauthor {

namespace {

// A corner this close to a plane (scenery units, about 4 mm) lies on it.
constexpr f64 kOnPlane = 0.01;
// How far an animated piece may reach past the plane that separates it (its hinge side as it
// turns): a sliver this thin is lost in a pixel's edge.
constexpr f64 kAnimatedSlack = 0.02;
// Far deeper than any tree of ours; only a plane choice that never ends reaches it.
constexpr i32 kMaxDepth = 512;
// The largest set whose faces are tried for one order that is right from every eye.
constexpr size_t kMaxOrdered = 400;
// What a cut face costs against an uneven split, in items.
constexpr i64 kCutCost = 6;
constexpr i64 kSliceOnlyCost = 1000000;
// Cut pieces smaller than this (square units) are dropped.
constexpr f64 kMinArea = 1e-6;

f64 Dot(const Point3F& a, const Point3F& b) {
  return static_cast<f64>(a.x) * b.x + static_cast<f64>(a.y) * b.y + static_cast<f64>(a.z) * b.z;
}

Point3F Cross(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// One piece of an animated node: its frames, and every corner of every frame.
struct Blob {
  i32 node = 0;
  std::vector<std::vector<AuthorFace>> frames;
  std::vector<Point3F> points;
};

// What the planes sort: a static face, or an animated piece kept whole.
struct Item {
  i32 blob = -1;
  AuthorFace face;
};

struct Interval {
  f64 lo, hi;
};

Interval Along(const Item& item, const std::vector<Blob>& blobs, const Point3F& n) {
  Interval r{1e300, -1e300};
  auto take = [&](const Point3F& p) {
    const f64 d = Dot(n, p);
    r.lo = std::min(r.lo, d);
    r.hi = std::max(r.hi, d);
  };
  if (item.blob >= 0) {
    for (const Point3F& p : blobs[static_cast<size_t>(item.blob)].points) take(p);
  } else {
    for (i32 i = 0; i < item.face.count; ++i) take(item.face.corners[i]);
  }
  return r;
}

// Which side of the plane an item goes to: a face that lies in the plane goes to the side
// that is drawn before it from where it can be seen (facing along the normal: behind).
enum class Side { kFront, kBack, kStraddles, kBlocked };

Side Classify(const Item& item, const Interval& at, const Point3F& n, f64 c) {
  const f64 slack = item.blob >= 0 ? kAnimatedSlack : kOnPlane;
  const bool front = at.lo >= c - slack;
  const bool back = at.hi <= c + slack;
  if (front && back) {
    if (item.blob >= 0) return Side::kFront;
    return Dot(item.face.normal, n) > 0.0 ? Side::kBack : Side::kFront;
  }
  if (front) return Side::kFront;
  if (back) return Side::kBack;
  return item.blob >= 0 ? Side::kBlocked : Side::kStraddles;
}

struct Split {
  Point3F normal{0.0f, 0.0f, 0.0f};
  f64 offset = 0.0;
  i64 cost = 0;
  bool found = false;
};

// The directions planes are tried along: the faces' normals (one of each opposite pair) and
// the three axes.
std::vector<Point3F> Directions(const std::vector<Item>& items, const std::vector<Blob>& blobs) {
  std::set<std::tuple<i64, i64, i64>> seen;
  std::vector<Point3F> out;
  auto offer = [&](Point3F n) {
    const f64 l = n.Length();
    if (l < 1e-9) return;
    n *= static_cast<f32>(1.0 / l);
    const bool flip = n.x < -1e-6 || (std::fabs(n.x) <= 1e-6 &&
                                      (n.y < -1e-6 || (std::fabs(n.y) <= 1e-6 && n.z < 0)));
    if (flip) n.Negate();
    const auto key =
        std::make_tuple(std::llround(n.x * 1e4), std::llround(n.y * 1e4), std::llround(n.z * 1e4));
    if (seen.insert(key).second) out.push_back(n);
  };
  offer(Point3F(1, 0, 0));
  offer(Point3F(0, 1, 0));
  offer(Point3F(0, 0, 1));
  for (const Item& item : items) {
    if (item.blob < 0) {
      offer(item.face.normal);
    } else if (!blobs[static_cast<size_t>(item.blob)].frames.empty()) {
      for (const AuthorFace& f : blobs[static_cast<size_t>(item.blob)].frames[0]) offer(f.normal);
    }
  }
  return out;
}

// The best plane along n: the fewest static faces cut, then the most even sides. Offsets are
// tried at the ends of every item's extent along n.
void BestAlong(const std::vector<Item>& items, const std::vector<Blob>& blobs, const Point3F& n,
               Split* best) {
  std::vector<Interval> at(items.size());
  std::vector<f64> offsets;
  offsets.reserve(items.size() * 2);
  for (size_t i = 0; i < items.size(); ++i) {
    at[i] = Along(items[i], blobs, n);
    offsets.push_back(at[i].lo);
    offsets.push_back(at[i].hi);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end(),
                            [](f64 a, f64 b) { return std::fabs(a - b) <= kOnPlane * 0.5; }),
                offsets.end());
  for (f64 c : offsets) {
    i64 front = 0, back = 0, cuts = 0;
    bool blocked = false;
    for (size_t i = 0; i < items.size() && !blocked; ++i) {
      switch (Classify(items[i], at[i], n, c)) {
        case Side::kFront:
          ++front;
          break;
        case Side::kBack:
          ++back;
          break;
        case Side::kStraddles:
          ++cuts;
          break;
        case Side::kBlocked:
          blocked = true;
          break;
      }
      if (best->found && cuts * kCutCost > best->cost) blocked = true;  // cannot win
    }
    // Cut pieces count on both sides: each lies wholly on its own side afterwards, so the
    // same plane is never chosen again below.
    if (blocked || front + cuts == 0 || back + cuts == 0) continue;
    // A side of cut pieces only is the last resort: planes that keep slicing the same faces
    // thinner would never end.
    const i64 cost =
        cuts * kCutCost + std::llabs(front - back) + (front == 0 || back == 0 ? kSliceOnlyCost : 0);
    if (!best->found || cost < best->cost) {
      best->found = true;
      best->cost = cost;
      best->normal = n;
      best->offset = c;
    }
  }
}

bool FindSplit(const std::vector<Item>& items, const std::vector<Blob>& blobs, Split* best) {
  for (const Point3F& n : Directions(items, blobs)) BestAlong(items, blobs, n, best);
  return best->found;
}

bool StaticOnly(const std::vector<Item>& items, std::vector<AuthorFace>* faces) {
  for (const Item& item : items) {
    if (item.blob >= 0) return false;
    faces->push_back(item.face);
  }
  return true;
}

// Builds the parts of one tree; the BSP part's nodes and children as they are made.
class Tree {
 public:
  Tree(const std::vector<Blob>& blobs, BSPReport* report, i32* ids)
      : blobs(blobs), report(report), ids(ids) {}
  ~Tree() {
    for (RKPartBase* p : children) delete p;
  }

  RKPartBase* Build(std::vector<Item> items) {
    if (items.empty()) return nullptr;
    if (RKPartBase* leaf = LeafIfDone(items)) return leaf;
    if (failed) return nullptr;
    Link(std::move(items), 0);
    if (failed || nodes.empty()) return nullptr;
    auto part = std::make_unique<RKBSPPart>();
    part->fIDnumber = (*ids)++;
    for (RKPartBase*& child : children) {
      if (!part->AppendChild(child)) return nullptr;
      child = nullptr;
    }
    children.clear();
    if (!part->SetNodes(nodes.data(), nullptr, static_cast<i32>(nodes.size()))) return nullptr;
    report->nodes += static_cast<u32>(nodes.size());
    FitTreeBounds(part.get());
    return part.release();
  }

 private:
  // A mesh for a convex static set, the cell-animation part of a lone animated piece; null
  // for anything else.
  RKPartBase* LeafIfDone(const std::vector<Item>& items) {
    std::vector<AuthorFace> faces;
    if (StaticOnly(items, &faces)) {
      if (BSPBuilder::IsConvex(faces)) return Mesh(faces);
      std::vector<AuthorFace> ordered;
      return BSPBuilder::SafeOrder(faces, &ordered) ? Mesh(ordered) : nullptr;
    }
    if (items.size() == 1) return Animated(blobs[static_cast<size_t>(items[0].blob)]);
    return nullptr;
  }

  RKPartBase* Mesh(const std::vector<AuthorFace>& faces) {
    ++report->leaves;
    MeshBuilder builder;
    for (const AuthorFace& f : faces) builder.Add(f);
    RKPartBase* mesh = builder.GetFaceCount() ? builder.Build((*ids)++) : nullptr;
    if (!mesh) failed = true;
    return mesh;
  }

  RKPartBase* Animated(const Blob& blob) {
    ++report->leaves;
    ++report->animated;
    auto part = std::make_unique<RKCellAnimPart>();
    part->fIDnumber = blob.node;
    part->SetAnimSequence(blob.node);
    std::vector<u32> cells;
    for (const auto& frame : blob.frames) {
      BSPBuilder own;
      own.AddStatic(frame);
      RKPartBase* child = own.Build(report);
      // A frame that shows nothing still takes its cell.
      if (!child) child = new RKNullPart;
      if (!child || !part->AppendChild(child)) {
        delete child;
        failed = true;
        return nullptr;
      }
      cells.push_back(static_cast<u32>(cells.size()));
    }
    if (!part->SetCells(static_cast<i32>(cells.size()), cells.data())) {
      failed = true;
      return nullptr;
    }
    FitTreeBounds(part.get());
    return part.release();
  }

  // What no plane splits: its static faces as they come, then its animated pieces.
  RKPartBase* Fallback(const std::vector<Item>& items) {
    ++report->fallbacks;
    std::vector<AuthorFace> faces;
    std::vector<RKPartBase*> parts;
    for (const Item& item : items) {
      if (item.blob < 0) faces.push_back(item.face);
    }
    if (!faces.empty()) parts.push_back(Mesh(faces));
    for (const Item& item : items) {
      if (item.blob >= 0) parts.push_back(Animated(blobs[static_cast<size_t>(item.blob)]));
    }
    for (RKPartBase* p : parts) {
      if (!p) failed = true;
    }
    RKPartList* list = failed ? nullptr : MakePartList((*ids)++, parts);
    if (!list) {
      for (RKPartBase* p : parts) delete p;
      failed = true;
    }
    return list;
  }

  u32 Child(RKPartBase* part) {
    if (!part) {
      failed = true;
      return kBSPLinkEmpty;
    }
    children.push_back(part);
    return BSPChildLink(static_cast<u32>(children.size() - 1));
  }

  u32 Link(std::vector<Item> items, i32 depth) {
    if (items.empty() || failed) return kBSPLinkEmpty;
    if (RKPartBase* leaf = LeafIfDone(items)) return Child(leaf);
    if (failed) return kBSPLinkEmpty;
    Split split;
    if (depth >= kMaxDepth || !FindSplit(items, blobs, &split)) return Child(Fallback(items));
    const u32 index = static_cast<u32>(nodes.size());
    nodes.push_back({split.normal, static_cast<f32>(split.offset), kBSPLinkEmpty, kBSPLinkEmpty});
    std::vector<Item> front, back;
    for (const Item& item : items) {
      const Interval at = Along(item, blobs, split.normal);
      switch (Classify(item, at, split.normal, split.offset)) {
        case Side::kFront:
          front.push_back(item);
          break;
        case Side::kBack:
          back.push_back(item);
          break;
        case Side::kBlocked:
          failed = true;
          break;
        case Side::kStraddles: {
          ++report->cuts;
          std::vector<AuthorFace> f, b;
          BSPBuilder::CutFace(item.face, split.normal, split.offset, &f, &b);
          for (const AuthorFace& face : f) front.push_back({-1, face});
          for (const AuthorFace& face : b) back.push_back({-1, face});
          break;
        }
      }
    }
    items.clear();
    const u32 frontLink = Link(std::move(front), depth + 1);
    const u32 backLink = Link(std::move(back), depth + 1);
    nodes[index].front = frontLink;
    nodes[index].back = backLink;
    return index;
  }

  const std::vector<Blob>& blobs;
  BSPReport* report;
  i32* ids;
  std::vector<RKBSPNode> nodes;
  std::vector<RKPartBase*> children;
  bool failed = false;
};

bool SamePoint(const Point3F& a, const Point3F& b) { return (a - b).Length() < 1e-4; }

i32 Root(std::vector<i32>& parent, i32 i) {
  while (parent[static_cast<size_t>(i)] != i)
    i = parent[static_cast<size_t>(i)] =
        parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
  return i;
}

Box3F SweptBox(const std::vector<std::vector<AuthorFace>>& frames, const std::vector<i32>& slots) {
  Box3F box{frames[0][static_cast<size_t>(slots[0])].corners[0],
            frames[0][static_cast<size_t>(slots[0])].corners[0]};
  for (const auto& frame : frames) {
    for (i32 s : slots) {
      const AuthorFace& f = frame[static_cast<size_t>(s)];
      for (i32 k = 0; k < f.count; ++k) {
        box.min.SetMin(f.corners[k]);
        box.max.SetMax(f.corners[k]);
      }
    }
  }
  return box;
}

bool BoxesMeet(const Box3F& a, const Box3F& b) {
  const f64 s = kAnimatedSlack;
  return a.min.x <= b.max.x + s && b.min.x <= a.max.x + s && a.min.y <= b.max.y + s &&
         b.min.y <= a.max.y + s && a.min.z <= b.max.z + s && b.min.z <= a.max.z + s;
}

// The slots of an animated piece in groups that sweep apart: faces that share a corner in the
// first frame belong together, and so do groups whose swept boxes meet.
std::vector<std::vector<i32>> SlotGroups(const std::vector<std::vector<AuthorFace>>& frames) {
  const size_t n = frames[0].size();
  std::vector<i32> parent(n);
  for (size_t i = 0; i < n; ++i) parent[i] = static_cast<i32>(i);
  auto join = [&](size_t a, size_t b) {
    parent[static_cast<size_t>(Root(parent, static_cast<i32>(a)))] =
        Root(parent, static_cast<i32>(b));
  };
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      const AuthorFace& fa = frames[0][a];
      const AuthorFace& fb = frames[0][b];
      bool shared = false;
      for (i32 i = 0; i < fa.count && !shared; ++i) {
        for (i32 k = 0; k < fb.count && !shared; ++k)
          shared = SamePoint(fa.corners[i], fb.corners[k]);
      }
      if (shared) join(a, b);
    }
  }
  std::vector<std::vector<i32>> groups;
  std::vector<i32> groupOf(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const size_t r = static_cast<size_t>(Root(parent, static_cast<i32>(i)));
    if (groupOf[r] < 0) {
      groupOf[r] = static_cast<i32>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<size_t>(groupOf[r])].push_back(static_cast<i32>(i));
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < groups.size() && !merged; ++a) {
      for (size_t b = a + 1; b < groups.size() && !merged; ++b) {
        if (!BoxesMeet(SweptBox(frames, groups[a]), SweptBox(frames, groups[b]))) continue;
        groups[a].insert(groups[a].end(), groups[b].begin(), groups[b].end());
        std::sort(groups[a].begin(), groups[a].end());
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(b));
        merged = true;
      }
    }
  }
  return groups;
}

void AddBlob(std::vector<Blob>& blobs, i32 node, std::vector<std::vector<AuthorFace>> frames) {
  Blob blob;
  blob.node = node;
  for (const auto& frame : frames) {
    for (const AuthorFace& f : frame) {
      for (i32 k = 0; k < f.count; ++k) blob.points.push_back(f.corners[k]);
    }
  }
  blob.frames = std::move(frames);
  if (!blob.points.empty()) blobs.push_back(std::move(blob));
}

void AppendCorner(std::vector<Point3F>& p, std::vector<Point2F>& t, const Point3F& a,
                  const Point2F& ta) {
  if (!p.empty() && SamePoint(p.back(), a)) return;
  p.push_back(a);
  t.push_back(ta);
}

// A convex polygon as faces of three or four corners, fanned from its first corner.
void EmitPolygon(const AuthorFace& like, std::vector<Point3F> p, std::vector<Point2F> t,
                 std::vector<AuthorFace>* out) {
  while (p.size() > 1 && SamePoint(p.front(), p.back())) {
    p.pop_back();
    t.pop_back();
  }
  for (size_t first = 1; first + 1 < p.size(); first += 2) {
    const size_t last = std::min(first + 2, p.size() - 1);
    AuthorFace f = like;
    f.count = 0;
    f.corners[f.count] = p[0];
    f.uv[f.count++] = t[0];
    for (size_t k = first; k <= last; ++k) {
      f.corners[f.count] = p[k];
      f.uv[f.count++] = t[k];
    }
    const Point3F area = Cross(f.corners[1] - f.corners[0], f.corners[f.count - 1] - f.corners[0]);
    if (area.Length() > kMinArea) out->push_back(f);
  }
}

}  // namespace

bool BSPBuilder::IsConvex(const std::vector<AuthorFace>& faces) {
  for (const AuthorFace& f : faces) {
    const f64 c = Dot(f.normal, f.corners[0]);
    for (const AuthorFace& g : faces) {
      for (i32 k = 0; k < g.count; ++k) {
        if (Dot(f.normal, g.corners[k]) - c > kOnPlane) return false;
      }
    }
  }
  return true;
}

// Face a may be drawn before face b when b can never lie behind a where they overlap: b lies
// wholly on or in front of a's plane (a ray meets b before it reaches a's plane), or a lies
// wholly on or behind b's plane (a ray meets b's plane before it reaches a).
bool DrawableBefore(const AuthorFace& a, const AuthorFace& b) {
  const f64 ca = Dot(a.normal, a.corners[0]);
  const f64 cb = Dot(b.normal, b.corners[0]);
  bool bInFront = true;
  for (i32 k = 0; k < b.count && bInFront; ++k)
    bInFront = Dot(a.normal, b.corners[k]) - ca >= -kOnPlane;
  if (bInFront) return true;
  for (i32 k = 0; k < a.count; ++k) {
    if (Dot(b.normal, a.corners[k]) - cb > kOnPlane) return false;
  }
  return true;
}

bool BSPBuilder::SafeOrder(const std::vector<AuthorFace>& faces, std::vector<AuthorFace>* out) {
  const size_t n = faces.size();
  // Larger sets are split by planes anyway; the order is only worth finding for small ones.
  if (n > kMaxOrdered) return false;
  // waiting[a]: the faces not yet placed that a may not be drawn before; a face with none
  // waiting goes next.
  std::vector<std::vector<u8>> before(n, std::vector<u8>(n, 1));
  std::vector<u32> waiting(n, 0);
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      if (a == b) continue;
      before[a][b] = DrawableBefore(faces[a], faces[b]) ? 1 : 0;
      if (!before[a][b]) ++waiting[a];
    }
  }
  std::vector<u8> placed(n, 0);
  out->clear();
  for (size_t step = 0; step < n; ++step) {
    size_t pick = n;
    for (size_t j = 0; j < n && pick == n; ++j) {
      if (!placed[j] && waiting[j] == 0) pick = j;
    }
    if (pick == n) return false;
    placed[pick] = 1;
    out->push_back(faces[pick]);
    for (size_t a = 0; a < n; ++a) {
      if (!placed[a] && !before[a][pick]) --waiting[a];
    }
  }
  return true;
}

void BSPBuilder::CutFace(const AuthorFace& face, const Point3F& normal, f64 offset,
                         std::vector<AuthorFace>* front, std::vector<AuthorFace>* back) {
  std::vector<Point3F> fp, bp;
  std::vector<Point2F> ft, bt;
  f64 d[4];
  for (i32 k = 0; k < face.count; ++k) {
    d[k] = Dot(normal, face.corners[k]) - offset;
    if (std::fabs(d[k]) <= kOnPlane) d[k] = 0.0;
  }
  for (i32 k = 0; k < face.count; ++k) {
    const i32 next = (k + 1) % face.count;
    const Point3F& a = face.corners[k];
    const Point3F& b = face.corners[next];
    if (d[k] >= 0.0) AppendCorner(fp, ft, a, face.uv[k]);
    if (d[k] <= 0.0) AppendCorner(bp, bt, a, face.uv[k]);
    if ((d[k] > 0.0 && d[next] < 0.0) || (d[k] < 0.0 && d[next] > 0.0)) {
      const f64 s = d[k] / (d[k] - d[next]);
      const Point3F at(static_cast<f32>(a.x + s * (b.x - a.x)),
                       static_cast<f32>(a.y + s * (b.y - a.y)),
                       static_cast<f32>(a.z + s * (b.z - a.z)));
      const Point2F& ta = face.uv[k];
      const Point2F& tb = face.uv[next];
      const Point2F tat(static_cast<f32>(ta.x + s * (tb.x - ta.x)),
                        static_cast<f32>(ta.y + s * (tb.y - ta.y)));
      AppendCorner(fp, ft, at, tat);
      AppendCorner(bp, bt, at, tat);
    }
  }
  EmitPolygon(face, fp, ft, front);
  EmitPolygon(face, bp, bt, back);
}

void BSPBuilder::AddStatic(const std::vector<AuthorFace>& faces) {
  for (const AuthorFace& f : faces) {
    if (f.count >= 3) statics.push_back(f);
  }
}

void BSPBuilder::AddAnimated(i32 node, const std::vector<std::vector<AuthorFace>>& frames) {
  if (!frames.empty()) animated.push_back({node, frames});
}

RKPartBase* BSPBuilder::Build(BSPReport* report) const {
  BSPReport scratch;
  BSPReport* r = report ? report : &scratch;
  std::vector<Blob> blobs;
  for (const Animated& a : animated) {
    bool matching = !a.frames[0].empty();
    for (const auto& frame : a.frames) matching = matching && frame.size() == a.frames[0].size();
    if (!matching) {
      AddBlob(blobs, a.node, a.frames);
      continue;
    }
    for (const std::vector<i32>& group : SlotGroups(a.frames)) {
      std::vector<std::vector<AuthorFace>> frames;
      for (const auto& frame : a.frames) {
        std::vector<AuthorFace> part;
        for (i32 s : group) part.push_back(frame[static_cast<size_t>(s)]);
        frames.push_back(std::move(part));
      }
      AddBlob(blobs, a.node, std::move(frames));
    }
  }
  std::vector<Item> items;
  for (const AuthorFace& f : statics) items.push_back({-1, f});
  for (size_t i = 0; i < blobs.size(); ++i) items.push_back({static_cast<i32>(i), AuthorFace()});
  i32 ids = 1;
  Tree tree(blobs, r, &ids);
  return tree.Build(std::move(items));
}

}  // namespace rkauthor
