/*
 * Finds where a straight segment meets the ground of one grid file, and clips projected polygons
 * at the near plane. A query walks the cells between the segment's ends and compares heights on
 * the cell edges it crosses; the square it stops in, or the one under the end point, is then
 * intersected exactly. The clipper needs its calls in order: SetInput, ClassifyVertices, then Clip
 * as often as wanted. Both halves of the clipper share one vertex array, to which Clip adds its
 * crossings.
 */
#include "engine3d/terrain/GridRayQuery.h"

#include <algorithm>
#include <cmath>

namespace {

// Floors before shifting, so negative coordinates go to the cell below: with shift 3, 17.9 gives
// cell 2 and -0.5 gives cell -1.
i32 CellOf(f64 coordinate, i32 shift) {
  return static_cast<i32>(static_cast<i64>(std::floor(coordinate)) >> shift);
}

f64 Component(const Point3F& p, int axis) { return axis == 0 ? p.x : p.y; }

// The world coordinate of a cell's corner; cells left of or below the world origin are
// negative.
i64 SquareCorner(i32 cell, const GridSquare& square) {
  return static_cast<i64>(cell) * square.side;
}

}  // namespace

// A square with a missing corner height counts as not found. After a failure ref and square must
// not be used, which is why the tests check found first.
bool GridRayQuery::FetchSquare(f64 x, f64 y) {
  found = grid->FindSquare(
      Point2I(static_cast<i32>(std::floor(x)), static_cast<i32>(std::floor(y))), ref, level);
  if (found) {
    grid->GetSquare(ref, &square);
    found = !square.HasMissingCorner();
  }
  return found;
}

// A level of 0 or more returns the walk's answer as it stands. With -1 the walk runs at level 0; a
// hit goes on to the plane test, a miss to the end point, since the walk never looks inside the
// last cell.
bool GridRayQuery::Intersect(const Point3F& s, const Point3F& e, i32 requested) {
  start = s;
  end = e;
  found = false;
  level = std::max(requested, 0);
  shift = std::clamp(level + grid->GetFileShift(), 0, 30);
  cell.Set(CellOf(start.x, shift), CellOf(start.y, shift));
  endCell.Set(CellOf(end.x, shift), CellOf(end.y, shift));
  const bool walked = (cell.x != endCell.x || cell.y != endCell.y) && Walk();
  if (requested >= 0) return walked;
  if (!walked) return EndPointCheck();
  return IntersectSquare();
}

// One walker for the eight directions: steps along the major axis one cell at a time, the
// minor coordinate and the height following the segment.
bool GridRayQuery::Walk() {
  FetchSquare(start.x, start.y);
  const f64 d[2] = {static_cast<f64>(end.x) - start.x, static_cast<f64>(end.y) - start.y};
  const f64 dz = static_cast<f64>(end.z) - start.z;
  // The major axis has the longer run, so the minor coordinate moves by at most one cell per step
  // and one minor test is enough.
  const int a = std::fabs(d[0]) > std::fabs(d[1]) ? 0 : 1;
  const int b = 1 - a;
  const i32 step = d[a] > 0 ? 1 : -1;
  const i64 size = static_cast<i64>(1) << shift;
  i32* cur[2] = {&cell.x, &cell.y};
  const i32 last = a == 0 ? endCell.x : endCell.y;
  // Edges met by crossing the major boundary (in the new square) and the minor one (in the
  // held square), by axis and direction.
  const Edge majorEdge =
      a == 0 ? (step > 0 ? kEdgeLeft : kEdgeRight) : (step > 0 ? kEdgeBottom : kEdgeTop);
  // Stores the given coordinate as value itself, not interpolated, because TestEdge compares it
  // for equality with the square's edge.
  auto at = [&](int axis, f64 value) {
    const f64 along = (value - Component(start, axis)) / d[axis];
    Point3F p;
    p.z = static_cast<f32>(start.z + along * dz);
    if (axis == 0) {
      p.x = static_cast<f32>(value);
      p.y = static_cast<f32>(start.y + along * d[1]);
    } else {
      p.y = static_cast<f32>(value);
      p.x = static_cast<f32>(start.x + along * d[0]);
    }
    return p;
  };
  while (true) {
    *cur[a] += step;
    if (step > 0 ? *cur[a] > last : *cur[a] < last) return false;
    // The boundary is the new cell's low side going up and its high side going down: with size 8,
    // cell 2 to 3 meets 24, cell 2 to 1 meets 16.
    const f64 boundary = static_cast<f64>((step > 0 ? *cur[a] : *cur[a] + 1) * size);
    const Point3F crossing = at(a, boundary);
    const i32 minorCell = CellOf(Component(crossing, b), shift);
    if (minorCell != *cur[b]) {
      const i32 dir = minorCell > *cur[b] ? 1 : -1;
      const f64 minorBoundary = static_cast<f64>((dir > 0 ? *cur[b] + 1 : *cur[b]) * size);
      const Point3F side = at(b, minorBoundary);
      const Edge minorEdge =
          b == 0 ? (dir > 0 ? kEdgeRight : kEdgeLeft) : (dir > 0 ? kEdgeTop : kEdgeBottom);
      // The minor boundary comes first, so it is tested on the square still held; a hit undoes the
      // major step to keep cell on that square.
      if (found && TestEdge(side, minorEdge)) {
        *cur[a] -= step;
        hit = side;
        return true;
      }
      *cur[b] = minorCell;
    }
    FetchSquare(static_cast<f64>(cell.x * size), static_cast<f64>(cell.y * size));
    if (found && TestEdge(crossing, majorEdge)) {
      // The segment went under the ground before this boundary: the square it left holds
      // the crossing.
      *cur[a] -= step;
      hit = crossing;
      FetchSquare(static_cast<f64>(cell.x * size), static_cast<f64>(cell.y * size));
      return true;
    }
  }
}

// Corners in h run bottom left, top left, top right, bottom right. Heights 10 and 20 on a side of
// 8 give 12.5 at offset 2: a point at 12 hits, one at 13 does not. A point off the named edge
// misses, so cell boundaries inside a larger square do not count.
bool GridRayQuery::TestEdge(const Point3F& p, Edge edge) {
  const i64 left = SquareCorner(ref.cell.x, square);
  const i64 bottom = SquareCorner(ref.cell.y, square);
  const i64 s = square.side;
  f64 t = 0.0;
  i32 ha = 0, hb = 0;
  switch (edge) {
    case kEdgeLeft:
    case kEdgeRight:
      if (p.x != static_cast<f64>(edge == kEdgeLeft ? left : left + s)) return false;
      t = p.y - static_cast<f64>(bottom);
      ha = edge == kEdgeLeft ? square.h[0] : square.h[3];
      hb = edge == kEdgeLeft ? square.h[1] : square.h[2];
      break;
    case kEdgeTop:
    case kEdgeBottom:
      if (p.y != static_cast<f64>(edge == kEdgeBottom ? bottom : bottom + s)) return false;
      t = p.x - static_cast<f64>(left);
      ha = edge == kEdgeBottom ? square.h[0] : square.h[1];
      hb = edge == kEdgeBottom ? square.h[3] : square.h[2];
      break;
  }
  if (t < 0.0 || t > static_cast<f64>(s)) return false;
  if (p.z > ha && p.z > hb) return false;
  if (p.z <= std::min(ha, hb)) return true;
  return p.z <= ha + (static_cast<f64>(hb) - ha) * t / static_cast<f64>(s);
}

bool GridRayQuery::IntersectSquare() {
  if (!found) return false;
  const f64 s = square.side;
  const f64 left = static_cast<f64>(SquareCorner(ref.cell.x, square));
  const f64 bottom = static_cast<f64>(SquareCorner(ref.cell.y, square));
  const f64 h0 = square.h[0], h1 = square.h[1], h2 = square.h[2], h3 = square.h[3];
  const f64 sx = start.x - left, sy = start.y - bottom, sz = start.z;
  const f64 ex = end.x - left, ey = end.y - bottom, ez = end.z;
  struct Tri {
    f64 px, py, pz, nx, ny, nz;
    int keep;  // 0 whole square, 1 u > v, 2 u <= v, 3 u + v >= s, 4 u + v <= s
  };
  Tri tris[2];
  int count = 2;
  // Each entry holds a point of the plane, its normal and the side of the diagonal it covers. The
  // normals are not unit length, but their scale cancels in t. Any answer but 0 and 1 takes the
  // square as one plane.
  switch (square.ChooseDiagonal()) {
    case 0:
      tris[0] = {s, 0, h3, h0 - h3, h3 - h2, s, 1};
      tris[1] = {0, s, h1, h1 - h2, h0 - h1, s, 2};
      break;
    case 1:
      tris[0] = {0, 0, h0, h0 - h3, h0 - h1, s, 4};
      tris[1] = {s, s, h2, h1 - h2, h3 - h2, s, 3};
      break;
    default:
      tris[0] = {0, 0, h0, h1 - h2, h0 - h1, s, 0};
      count = 1;
  }
  // Slack against rounding at the diagonal and the border. Accepted points outside are pulled
  // back: on a side of 64, x = 65 gives u = 63.
  constexpr f64 kMargin = 2.0;
  for (int i = 0; i < count; ++i) {
    const Tri& tr = tris[i];
    const f64 denom = tr.nx * (ex - sx) + tr.ny * (ey - sy) + tr.nz * (ez - sz);
    if (denom == 0.0) continue;
    const f64 t = (tr.nx * (tr.px - sx) + tr.ny * (tr.py - sy) + tr.nz * (tr.pz - sz)) / denom;
    if (t < 0.0 || t > 1.0) continue;
    const f64 x = sx + (ex - sx) * t, y = sy + (ey - sy) * t, z = sz + (ez - sz) * t;
    if (x < -kMargin || y < -kMargin || x > s + kMargin || y > s + kMargin) continue;
    const bool inside = tr.keep == 0 || (tr.keep == 1 && x - y >= -kMargin) ||
                        (tr.keep == 2 && y - x >= -kMargin) ||
                        (tr.keep == 3 && x + y >= s - kMargin) ||
                        (tr.keep == 4 && x + y <= s + kMargin);
    if (!inside) continue;
    const i32 u = static_cast<i32>(std::clamp(x, 0.0, s - 1.0));
    const i32 v = static_cast<i32>(std::clamp(y, 0.0, s - 1.0));
    normal = square.GetNormalAt(u, v);
    hit.Set(static_cast<f32>(left + u), static_cast<f32>(bottom + v), static_cast<f32>(z));
    return true;
  }
  return false;
}

// Decides segments that stay in one cell or go under only inside their last one. Without a
// complete square under the end there is nothing to compare with, and the answer is false.
bool GridRayQuery::EndPointCheck() {
  if (!FetchSquare(end.x, end.y)) return false;
  const i64 left = SquareCorner(ref.cell.x, square);
  const i64 bottom = SquareCorner(ref.cell.y, square);
  const i32 u = static_cast<i32>(static_cast<i64>(std::floor(end.x)) - left);
  const i32 v = static_cast<i32>(static_cast<i64>(std::floor(end.y)) - bottom);
  const f32 ground = square.GetHeightAtPoint(u, v);
  if (ground < end.z) return false;
  if (IntersectSquare()) return true;
  // The end lies on or under the ground but the plane test missed it by rounding: the end
  // is where the segment meets the terrain.
  hit.Set(end.x, end.y, ground);
  normal = square.GetNormalAt(std::clamp(u, 0, square.side - 1), std::clamp(v, 0, square.side - 1));
  return true;
}

// ---- NearPlaneClipper ----

NearPlaneClipper::NearPlaneClipper(u32 capacity) : vertices(capacity) {}

// Keeps the pointers, so the arrays must stay valid until ClassifyVertices has copied from them;
// Clip no longer reads them. A negative count becomes 0.
void NearPlaneClipper::SetInput(i32 count, const Point3F* points, const f32* tex,
                                const NearPlaneColour* colourRecords) {
  inputCount = std::max(count, 0);
  input = points;
  texCoords = tex;
  colours = colourRecords;
  if (vertices.size() < static_cast<size_t>(inputCount) + 2) vertices.resize(inputCount + 2);
}

// Depth is the camera-space y. Points behind the near distance are not projected, and the behind
// flag covers the whole outline, not one polygon.
bool NearPlaneClipper::ClassifyVertices() {
  RKCamera* camera = gCurrentCamera;
  behind = 0;
  bool anyFront = false;
  for (i32 i = 0; camera && i < inputCount; ++i) {
    Vertex& v = vertices[static_cast<size_t>(i)];
    camera->TransformToCamera(input[i], v.camera);
    if (texCoords) {
      v.texture[0] = texCoords[2 * i];
      v.texture[1] = texCoords[2 * i + 1];
    }
    if (colours) v.colour = colours[i];
    v.behind = v.camera.y < camera->GetNearDistance() ? 1 : 0;
    if (v.behind) {
      behind = 1;
    } else {
      camera->ProjectPoint(v.camera, &v.projected);
      anyFront = true;
    }
  }
  return anyFront;
}

i32 NearPlaneClipper::AddCrossing(const Vertex& a, const Vertex& b) {
  // A convex polygon crosses the plane twice; the vertex array holds two crossings.
  if (nextFree >= static_cast<i32>(vertices.size())) return -1;
  Vertex& x = vertices[static_cast<size_t>(nextFree)];
  const f32 nearDistance = gCurrentCamera->GetNearDistance();
  // The two ends lie on different sides of the plane, so the divisor is not zero: near distance 10
  // between depths 4 and 16 gives 0.5.
  const f32 t = (nearDistance - a.camera.y) / (b.camera.y - a.camera.y);
  x.camera.Set(a.camera.x + t * (b.camera.x - a.camera.x), nearDistance,
               a.camera.z + t * (b.camera.z - a.camera.z));
  gCurrentCamera->ProjectPoint(x.camera, &x.projected);
  for (int k = 0; k < 2; ++k) x.texture[k] = a.texture[k] + (b.texture[k] - a.texture[k]) * t;
  x.colour = a.colour;
  for (int k = 1; k <= 4; ++k) {
    x.colour.words[k] =
        static_cast<i32>(a.colour.words[k] + (b.colour.words[k] - a.colour.words[k]) * t);
  }
  x.behind = 0;
  return nextFree++;
}

// The lists receive pointers into the vertex array, whose crossing slots the next Clip reuses. A
// convex polygon gains at most one vertex, so they need room for count + 1.
i32 NearPlaneClipper::Clip(i32 count, const i32* indices, RKProjectedPoint** points, f32** texOut,
                           NearPlaneColour* colourOut) {
  outputCount = 0;
  nextFree = inputCount;
  auto vertexAt = [&](i32 i) -> i32 { return indices ? indices[i] : i; };
  auto emit = [&](i32 index) {
    if (index < 0) return;
    Vertex& v = vertices[static_cast<size_t>(index)];
    points[outputCount] = &v.projected;
    if (texOut) texOut[outputCount] = v.texture;
    if (colourOut) colourOut[outputCount] = v.colour;
    ++outputCount;
  };
  // Checks the indices before any output, so a bad one gives an empty result and not half a
  // polygon.
  for (i32 i = 0; i < count; ++i) {
    const i32 k = vertexAt(i);
    if (k < 0 || k >= inputCount) return 0;
  }
  if (!behind) {
    for (i32 i = 0; i < count; ++i) emit(vertexAt(i));
    return outputCount;
  }
  if (!gCurrentCamera || count < 1) return 0;
  // An edge emits prev when it is in front, then the crossing if it changes sides, which keeps the
  // winding. Triangle 0, 1, 2 with 1 behind gives 2, 0, crossing 0-1, crossing 1-2.
  i32 prev = vertexAt(count - 1);
  for (i32 i = 0; i < count; ++i) {
    const i32 cur = vertexAt(i);
    const Vertex& a = vertices[static_cast<size_t>(prev)];
    const Vertex& b = vertices[static_cast<size_t>(cur)];
    if (!a.behind && !b.behind) {
      emit(prev);
    } else if (a.behind && !b.behind) {
      emit(AddCrossing(a, b));
    } else if (!a.behind && b.behind) {
      emit(prev);
      emit(AddCrossing(a, b));
    }
    prev = cur;
  }
  return outputCount;
}
