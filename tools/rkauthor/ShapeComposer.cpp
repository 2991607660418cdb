#include "tools/rkauthor/ShapeComposer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine3d/RKCellAnim.h"

namespace rkauthor {

namespace {

constexpr f64 kPi = 3.14159265358979323846;
// Depths closer than this count as level (scenery units).
constexpr f64 kDepthEpsilon = 1e-3;
// Overlaps smaller than this (square scenery units) are touching edges, not covering.
constexpr f64 kOverlapEpsilon = 1e-4;
// The most faces one stored mesh takes.
constexpr size_t kMaxMeshFaces = 400;

f64 Dot3(const Point3F& a, const Point3F& b) {
  return static_cast<f64>(a.x) * b.x + static_cast<f64>(a.y) * b.y + static_cast<f64>(a.z) * b.z;
}
Point3F Cross3(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
Point3F Unit3(Point3F p) {
  const f64 l = p.Length();
  if (l > 0.0) p *= static_cast<f32>(1.0 / l);
  return p;
}

struct Point2 {
  f64 x, y;
};

f64 Cross2(const Point2& o, const Point2& a, const Point2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A small convex polygon on the stack: clipping two faces of at most four corners gives at
// most eight.
struct Outline {
  static constexpr int kMax = 16;
  Point2 p[kMax];
  int n = 0;
};

f64 Area(const Outline& polygon) {
  f64 a = 0.0;
  for (int i = 0; i < polygon.n; ++i) {
    const Point2& p = polygon.p[i];
    const Point2& q = polygon.p[(i + 1) % polygon.n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// The part of subject inside the convex, counter-clockwise polygon clip.
Outline ClipConvex(const Outline& subject, const Outline& clip) {
  Outline current = subject;
  for (int i = 0; i < clip.n && current.n > 0; ++i) {
    const Point2& a = clip.p[i];
    const Point2& b = clip.p[(i + 1) % clip.n];
    Outline out;
    for (int k = 0; k < current.n && out.n + 2 <= Outline::kMax; ++k) {
      const Point2& p = current.p[k];
      const Point2& q = current.p[(k + 1) % current.n];
      const f64 dp = Cross2(a, b, p);
      const f64 dq = Cross2(a, b, q);
      if (dp >= 0) out.p[out.n++] = p;
      if ((dp >= 0) != (dq >= 0)) {
        const f64 t = dp / (dp - dq);
        out.p[out.n++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
      }
    }
    current = out;
  }
  return current;
}

// A direction the eye looks from (d points from the shape to the eye) and the two axes across it.
struct Direction {
  Point3F d, u, v;
};

const std::vector<Direction>& ViewDirections() {
  static const std::vector<Direction> dirs = [] {
    std::vector<Direction> out;
    const f64 golden = kPi * (3.0 - std::sqrt(5.0));
    const u32 n = ShapeComposer::kViewDirections;
    for (u32 i = 0; i < n; ++i) {
      const f64 z = 1.0 - 2.0 * (i + 0.5) / n;
      const f64 r = std::sqrt(1.0 - z * z);
      const f64 a = golden * i;
      Direction dir;
      dir.d = Point3F(static_cast<f32>(r * std::cos(a)), static_cast<f32>(r * std::sin(a)),
                      static_cast<f32>(z));
      const Point3F helper = std::fabs(z) < 0.9 ? Point3F(0, 0, 1) : Point3F(1, 0, 0);
      dir.u = Unit3(Cross3(helper, dir.d));
      dir.v = Cross3(dir.d, dir.u);
      out.push_back(dir);
    }
    return out;
  }();
  return dirs;
}

// One face seen from one direction.
struct FaceView {
  bool front = false;
  Outline outline;  // counter-clockwise
  f64 minX = 0, maxX = 0, minY = 0, maxY = 0;
};

FaceView See(const AuthorFace& f, const Direction& dir) {
  FaceView view;
  view.front = Dot3(f.normal, dir.d) > 1e-6;
  if (!view.front) return view;
  for (i32 i = 0; i < f.count; ++i)
    view.outline.p[view.outline.n++] = {Dot3(f.corners[i], dir.u), Dot3(f.corners[i], dir.v)};
  if (Area(view.outline) < 0) std::reverse(view.outline.p, view.outline.p + view.outline.n);
  view.minX = view.maxX = view.outline.p[0].x;
  view.minY = view.maxY = view.outline.p[0].y;
  for (int i = 0; i < view.outline.n; ++i) {
    const Point2& p = view.outline.p[i];
    view.minX = std::min(view.minX, p.x);
    view.maxX = std::max(view.maxX, p.x);
    view.minY = std::min(view.minY, p.y);
    view.maxY = std::max(view.maxY, p.y);
  }
  return view;
}

// How far towards the eye the face's plane lies at a point of the view.
f64 Nearness(const AuthorFace& f, const Direction& dir, const Point2& at) {
  const f64 nd = Dot3(f.normal, dir.d);
  return (Dot3(f.normal, f.corners[0]) - at.x * Dot3(f.normal, dir.u) -
          at.y * Dot3(f.normal, dir.v)) /
         nd;
}

// Where the outlines of two faces seen from one direction overlap: the area of the overlap
// and which of the two is nearer the eye there (+1 the first, -1 the second, 0 neither).
struct Overlap {
  f64 area = 0.0;
  int nearer = 0;
};

Overlap Compare(const AuthorFace& f, const FaceView& fv, const AuthorFace& g, const FaceView& gv,
                const Direction& dir) {
  Overlap result;
  if (!gv.front || !fv.front) return result;
  if (gv.maxX <= fv.minX || fv.maxX <= gv.minX || gv.maxY <= fv.minY || fv.maxY <= gv.minY)
    return result;
  const Outline overlap = ClipConvex(fv.outline, gv.outline);
  const f64 area = overlap.n < 3 ? 0.0 : Area(overlap);
  if (area < kOverlapEpsilon) return result;
  Point2 c{0, 0};
  for (int i = 0; i < overlap.n; ++i) {
    c.x += overlap.p[i].x;
    c.y += overlap.p[i].y;
  }
  c.x /= overlap.n;
  c.y /= overlap.n;
  const f64 df = Nearness(f, dir, c);
  const f64 dg = Nearness(g, dir, c);
  result.area = area;
  result.nearer = df > dg + kDepthEpsilon ? 1 : (dg > df + kDepthEpsilon ? -1 : 0);
  return result;
}

// The area of f that g lies in front of in this view (0 when none).
f64 Covers(const AuthorFace& g, const FaceView& gv, const AuthorFace& f, const FaceView& fv,
           const Direction& dir) {
  const Overlap o = Compare(f, fv, g, gv, dir);
  return o.nearer < 0 ? o.area : 0.0;
}

// One unit of the order: a static face, or a group of face slots of an animated piece (the
// same faces of every frame).
struct Node {
  i32 piece;
  std::vector<i32> slots;                // animated: the face slots it stands for
  std::vector<const AuthorFace*> faces;  // every face it stands for, in every frame
};

// The dominant axis and sign of a normal: 0 to 5.
i32 FacingClass(const Point3F& n) {
  const f32 ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (ax >= ay && ax >= az) return n.x >= 0 ? 0 : 1;
  if (ay >= az) return n.y >= 0 ? 2 : 3;
  return n.z >= 0 ? 4 : 5;
}

// The frames' faces of the given slots as one cell-animation part.
RKCellAnimPart* MakeAnimatedPart(i32 node, const std::vector<std::vector<AuthorFace>>& frames,
                                 const std::vector<i32>& slots) {
  auto* part = new RKCellAnimPart;
  if (!part) return nullptr;
  part->fIDnumber = node;
  part->SetAnimSequence(node);
  std::vector<u32> cells;
  for (size_t i = 0; i < frames.size(); ++i) {
    MeshBuilder builder;
    for (i32 slot : slots) {
      if (static_cast<size_t>(slot) < frames[i].size())
        builder.Add(frames[i][static_cast<size_t>(slot)]);
    }
    RKMesh* mesh = builder.Build(node);
    if (!mesh || !part->AppendChild(mesh)) {
      delete mesh;
      delete part;
      return nullptr;
    }
    cells.push_back(static_cast<u32>(i));
  }
  if (!part->SetCells(static_cast<i32>(cells.size()), cells.data())) {
    delete part;
    return nullptr;
  }
  FitTreeBounds(part);
  return part;
}

// cover[a][b]: the area, summed over the views, by which faces of b cover faces of a (so a
// goes first).
using CoverTable = std::vector<std::vector<f64>>;

CoverTable CoverAreas(const std::vector<Node>& nodes, ComposeReport* report) {
  const size_t n = nodes.size();
  CoverTable cover(n, std::vector<f64>(n, 0.0));
  const std::vector<Direction>& dirs = ViewDirections();
  struct Entry {
    u32 node;
    const AuthorFace* face;
    FaceView view;
  };
  for (const Direction& dir : dirs) {
    std::vector<Entry> seen;
    for (size_t i = 0; i < n; ++i) {
      for (const AuthorFace* f : nodes[i].faces) {
        FaceView v = See(*f, dir);
        if (v.front) seen.push_back({static_cast<u32>(i), f, std::move(v)});
      }
    }
    // A sweep along x: only outlines whose x ranges overlap are compared.
    std::vector<u32> byX(seen.size());
    for (size_t i = 0; i < seen.size(); ++i) byX[i] = static_cast<u32>(i);
    std::sort(byX.begin(), byX.end(),
              [&](u32 a, u32 b) { return seen[a].view.minX < seen[b].view.minX; });
    for (size_t a = 0; a < byX.size(); ++a) {
      const Entry& ea = seen[byX[a]];
      for (size_t b = a + 1; b < byX.size() && seen[byX[b]].view.minX < ea.view.maxX; ++b) {
        const Entry& eb = seen[byX[b]];
        if (ea.node == eb.node) continue;
        if (ea.view.maxY <= eb.view.minY || eb.view.maxY <= ea.view.minY) continue;
        const Overlap o = Compare(*ea.face, ea.view, *eb.face, eb.view, dir);
        if (o.nearer < 0) {
          cover[ea.node][eb.node] += o.area;  // b in front: a first
          ++report->coveredViews;
        } else if (o.nearer > 0) {
          cover[eb.node][ea.node] += o.area;
          ++report->coveredViews;
        }
      }
    }
  }
  report->views = static_cast<u32>(dirs.size());
  return cover;
}

// The area an order draws wrongly: pairs placed b before a where b covers a.
f64 WrongArea(const CoverTable& cover, const std::vector<u32>& order) {
  f64 wrong = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) wrong += cover[order[j]][order[i]];
  }
  return wrong;
}

// The order that is wrong in the fewest views. A first order places, again and again, the node
// with the least cover still owed to it by the nodes not yet placed (ties: one of the last
// piece, then the one owed most by others); then each node in turn moves to the place where it
// is wrong least, until no move helps.
std::vector<u32> OrderNodes(const std::vector<Node>& nodes, ComposeReport* report) {
  const size_t n = nodes.size();
  const CoverTable cover = CoverAreas(nodes, report);
  std::vector<f64> owedTo(n, 0), owedBy(n, 0);
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      owedTo[b] += cover[a][b];  // a must come before b
      owedBy[a] += cover[a][b];
    }
  }
  std::vector<u8> placed(n, 0);
  std::vector<u32> order;
  order.reserve(n);
  i32 lastPiece = -1;
  for (size_t step = 0; step < n; ++step) {
    size_t pick = n;
    for (size_t j = 0; j < n; ++j) {
      if (placed[j]) continue;
      if (pick == n) {
        pick = j;
        continue;
      }
      if (owedTo[j] != owedTo[pick]) {
        if (owedTo[j] < owedTo[pick]) pick = j;
        continue;
      }
      const bool jSame = nodes[j].piece == lastPiece;
      const bool pickSame = nodes[pick].piece == lastPiece;
      if (jSame != pickSame) {
        if (jSame) pick = j;
        continue;
      }
      if (owedBy[j] > owedBy[pick]) pick = j;
    }
    placed[pick] = 1;
    lastPiece = nodes[pick].piece;
    order.push_back(static_cast<u32>(pick));
    for (size_t b = 0; b < n; ++b) {
      if (!placed[b]) owedTo[b] -= cover[pick][b];
      if (!placed[b]) owedBy[b] -= cover[b][pick];
    }
  }

  // Moves: x taken out of the order and put back where it costs least; moving x past y
  // changes its cost by cover[x][y] (x should precede y) - cover[y][x].
  for (int pass = 0; pass < 50; ++pass) {
    bool improved = false;
    for (size_t at = 0; at < n; ++at) {
      const u32 x = order[at];
      std::vector<u32> rest;
      rest.reserve(n - 1);
      for (size_t i = 0; i < n; ++i) {
        if (i != at) rest.push_back(order[i]);
      }
      f64 cost = 0;
      f64 best = 0;
      size_t bestAt = 0;
      f64 current = 0;
      for (size_t k = 0; k < rest.size(); ++k) {
        cost += cover[x][rest[k]] - cover[rest[k]][x];
        if (k + 1 == at) current = cost;
        if (cost < best) {
          best = cost;
          bestAt = k + 1;
        }
      }
      if (at == 0) current = 0;
      if (best < current - 1e-9) {
        rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(bestAt), x);
        order = std::move(rest);
        improved = true;
      }
    }
    if (!improved) break;
  }
  f64 total = 0;
  for (const auto& row : cover) {
    for (f64 w : row) total += w;
  }
  report->wrongShare = total > 0 ? static_cast<f32>(WrongArea(cover, order) / total) : 0.0f;
  return order;
}

// The sequence table attached and the bounds fitted; null when the table cannot be set.
RKShape* Finish(std::unique_ptr<RKShape> shape, const std::vector<u32>& sequenceLengths,
                const ComposeReport& made, ComposeReport* report) {
  if (!sequenceLengths.empty() &&
      !shape->SetSequences(static_cast<i32>(sequenceLengths.size()), sequenceLengths.data())) {
    return nullptr;
  }
  FitTreeBounds(shape.get());
  if (report) *report = made;
  return shape.release();
}

}  // namespace

u32 ShapeComposer::CoverViews(const AuthorFace& g, const AuthorFace& f) {
  u32 count = 0;
  for (const Direction& dir : ViewDirections()) {
    if (Covers(g, See(g, dir), f, See(f, dir), dir) > 0.0) ++count;
  }
  return count;
}

void ShapeComposer::AddStatic(const std::string& piece, const std::vector<AuthorFace>& faces) {
  Piece p;
  p.name = piece;
  for (const AuthorFace& f : faces) {
    if (f.count >= 3) p.faces.push_back(f);
  }
  pieces.push_back(std::move(p));
}

void ShapeComposer::AddAnimated(i32 node, const std::vector<std::vector<AuthorFace>>& frames) {
  Piece p;
  p.name = "node " + std::to_string(node);
  p.animated = true;
  p.node = node;
  p.frames = frames;
  pieces.push_back(std::move(p));
}

RKShape* ShapeComposer::Build(const std::vector<u32>& sequenceLengths,
                              ComposeReport* report) const {
  ComposeReport r;
  std::vector<Node> nodes;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (!p.animated) {
      for (const AuthorFace& f : p.faces) nodes.push_back({static_cast<i32>(i), {}, {&f}});
      r.faces += static_cast<u32>(p.faces.size());
      continue;
    }
    for (const auto& frame : p.frames) r.faces += static_cast<u32>(frame.size());
    const size_t slots = p.frames.empty() ? 0 : p.frames[0].size();
    bool matching = true;
    for (const auto& frame : p.frames) matching = matching && frame.size() == slots;
    if (!matching) {
      // Frames that do not match face for face stay one unit.
      Node whole{static_cast<i32>(i), {}, {}};
      size_t most = 0;
      for (const auto& frame : p.frames) most = std::max(most, frame.size());
      for (size_t s = 0; s < most; ++s) whole.slots.push_back(static_cast<i32>(s));
      for (const auto& frame : p.frames) {
        for (const AuthorFace& f : frame) whole.faces.push_back(&f);
      }
      nodes.push_back(std::move(whole));
      continue;
    }
    // Slots grouped by the way the first frame's face looks.
    Node groups[6];
    for (size_t s = 0; s < slots; ++s) {
      Node& g = groups[FacingClass(p.frames[0][s].normal)];
      g.slots.push_back(static_cast<i32>(s));
      for (const auto& frame : p.frames) g.faces.push_back(&frame[s]);
    }
    for (Node& g : groups) {
      if (g.slots.empty()) continue;
      g.piece = static_cast<i32>(i);
      nodes.push_back(std::move(g));
    }
  }

  const std::vector<u32> order = OrderNodes(nodes, &r);

  auto shape = std::unique_ptr<RKShape>(new RKShape);
  if (!shape) return nullptr;
  shape->fIDnumber = 0;
  std::unique_ptr<MeshBuilder> builder;
  bool failed = false;
  auto flush = [&]() {
    if (!builder || builder->GetFaceCount() == 0) return;
    RKMesh* mesh = builder->Build(static_cast<i32>(r.meshes));
    if (!mesh || !shape->AppendChild(mesh)) {
      delete mesh;
      failed = true;
    }
    ++r.meshes;
    builder.reset();
  };
  // Groups of one animated piece in a row make one part.
  i32 animatedPiece = -1;
  std::vector<i32> animatedSlots;
  auto flushAnimated = [&]() {
    if (animatedPiece < 0) return;
    const Piece& piece = pieces[static_cast<size_t>(animatedPiece)];
    RKCellAnimPart* part = MakeAnimatedPart(piece.node, piece.frames, animatedSlots);
    if (!part || !shape->AppendChild(part)) {
      delete part;
      failed = true;
    }
    ++r.animated;
    animatedPiece = -1;
    animatedSlots.clear();
  };
  for (u32 index : order) {
    const Node& node = nodes[index];
    const Piece& piece = pieces[static_cast<size_t>(node.piece)];
    if (piece.animated) {
      flush();
      if (animatedPiece != node.piece) flushAnimated();
      animatedPiece = node.piece;
      animatedSlots.insert(animatedSlots.end(), node.slots.begin(), node.slots.end());
      continue;
    }
    flushAnimated();
    // Static faces in a row share a mesh, whatever piece they come from.
    if (builder && static_cast<size_t>(builder->GetFaceCount()) >= kMaxMeshFaces) flush();
    if (!builder) builder = std::make_unique<MeshBuilder>();
    builder->Add(*node.faces[0]);
  }
  flushAnimated();
  flush();
  if (failed) return nullptr;
  return Finish(std::move(shape), sequenceLengths, r, report);
}

RKShape* ShapeComposer::BuildTree(const std::vector<u32>& sequenceLengths,
                                  ComposeReport* report) const {
  ComposeReport r;
  BSPBuilder builder;
  for (const Piece& p : pieces) {
    if (p.animated) {
      builder.AddAnimated(p.node, p.frames);
      for (const auto& frame : p.frames) r.faces += static_cast<u32>(frame.size());
    } else {
      builder.AddStatic(p.faces);
      r.faces += static_cast<u32>(p.faces.size());
    }
  }
  auto shape = std::unique_ptr<RKShape>(new RKShape);
  RKPartBase* root = builder.Build(&r.tree);
  if (!shape || !root || !shape->AppendChild(root)) {
    delete root;
    return nullptr;
  }
  r.animated = r.tree.animated;
  return Finish(std::move(shape), sequenceLengths, r, report);
}

}  // namespace rkauthor
