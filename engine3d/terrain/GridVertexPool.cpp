/*
 * Builds one frame's terrain vertices, lights them and hangs objects on them. Prepare must come
 * first: it sizes the slot grid, forgets the previous frame's vertices and links, and derives the
 * camera-space vectors the other methods read. GetVertex then fills slots, taking storage from
 * NewVertex and positions from FinishVertex, while FindVertex reads the same slots for lighting
 * and object placement. EmitEdgeNormals and AttachObject see only vertices already made, so they
 * belong after the GetVertex calls for that ground.
 */
#include "engine3d/terrain/GridVertexPool.h"

#include <algorithm>
#include <cmath>

#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridFormat.h"
#include "engine3d/terrain/GridMemoryBudget.h"

namespace {

constexpr i32 kChunkVertices = 512;
constexpr i32 kFullLightLevel = 65535;

// Rounds to the nearest integer and clamps to the i32 range. The first test is a negation so that
// NaN, which fails the comparison, ends at the minimum instead of reaching lround.
i32 SaturateToInt(f64 v) {
  if (!(v > -2147483648.0)) return static_cast<i32>(0x80000000u);
  if (v >= 2147483647.0) return 0x7fffffff;
  return static_cast<i32>(std::lround(v));
}

// The smallest power of two strictly greater than v: 40 gives 64, and 64 gives 128. The cap keeps
// the shift from overflowing.
i32 NextPowerAbove(i32 v) {
  i32 p = 1;
  while (p <= v && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

GridVertexPool::GridVertexPool(i32 vertices, i32 linkCapacity_)
    : vertexCapacity(std::max(vertices, kChunkVertices)), linkCapacity(std::max(linkCapacity_, 1)) {
  slots.resize(6000);
  usedSlots.reserve(static_cast<size_t>(vertexCapacity));
  // Charges for slots and links only; NewVertex charges for chunks as it allocates them. The
  // destructor subtracts by the current sizes, so code that resizes either must charge the
  // difference too.
  gGridMemoryBudget.Add(
      static_cast<u32>(slots.size() * sizeof(GridPoolVertex*) +
                       static_cast<size_t>(linkCapacity) * sizeof(GridObjectLink)));
}

GridVertexPool::~GridVertexPool() {
  gGridMemoryBudget.Subtract(
      static_cast<u32>(slots.size() * sizeof(GridPoolVertex*) +
                       static_cast<size_t>(linkCapacity) * sizeof(GridObjectLink) +
                       chunks.size() * kChunkVertices * sizeof(GridPoolVertex)));
}

void GridVertexPool::Prepare(const GridDetailRanges& r) {
  // Kept as a pointer for FinishVertex and AttachObject, so the ranges must outlive the frame.
  ranges = &r;
  first = r.GetFinestDrawn();
  last = std::max(r.GetCoarsestDrawn(), first);
  // At most 15 drawn levels, so level - first stays inside the 16 entries of levels.
  last = std::min(last, std::min(first + 14, kGridDetailLevels - 1));
  fileShift = r.GetFileShift();
  // The flag still describes the frame before, so it is counted here and only then cleared.
  if (overflowed) ++overflowFrames;
  overflowed = false;
  const GridLevelRecord& coarse = r.GetLevel(last);
  i32 minFirst = 0, maxLast = 0;
  for (size_t i = 0; i < coarse.spans.size(); ++i) {
    minFirst = i == 0 ? coarse.spans[i].first : std::min(minFirst, coarse.spans[i].first);
    maxLast = i == 0 ? coarse.spans[i].last : std::max(maxLast, coarse.spans[i].last);
  }
  const i32 k = last - first;
  // One coarse cell of margin on each side, scaled to the finest level. With spans from -4 to 3
  // and k = 2 that is (3 + 3 + 4) << 2 = 40 columns, raised to 64.
  width = NextPowerAbove(std::max((maxLast + 3 - minFirst) << k, 1));
  rows = (static_cast<i32>(coarse.spans.size()) + 2) << k;
  gridOrigin.Set((minFirst - 1 + coarse.viewerCell.x) << k,
                 (coarse.firstRow - 1 + coarse.viewerCell.y) << k);
  const size_t need = static_cast<size_t>(width) * static_cast<size_t>(rows);
  if (need > slots.size()) {
    gGridMemoryBudget.Add(static_cast<u32>((need - slots.size()) * sizeof(GridPoolVertex*)));
    slots.assign(need, nullptr);
  } else {
    // Clearing only the slots in use avoids wiping the whole array. They are flat indices, so a
    // changed width does not matter; left in place, they would point at vertices about to be
    // reused.
    for (i32 s : usedSlots) slots[static_cast<size_t>(s)] = nullptr;
  }
  usedSlots.clear();
  vertexCount = 0;
  links.clear();
  RKCamera* camera = gCurrentCamera;
  if (!camera) return;
  const Matrix3F& toCamera = camera->GetWorldToCamera();
  Point3F::MultiplyRMatrix3F(Point3F(0.0f, 0.0f, 1.0f), toCamera, up);
  std::copy_n(camera->GetWindow(), 4, window);
  // Levels past the last drawn one have no slots, but their squares (the big leaves of a
  // coarse block) still need their vectors.
  for (i32 l = first; l < first + 16; ++l) {
    LevelRecord& lr = levels[l - first];
    const f32 size = static_cast<f32>(i64{1} << std::clamp(fileShift + l, 0, 30));
    Point3F::MultiplyRMatrix3F(Point3F(size, 0.0f, 0.0f), toCamera, lr.xStep);
    Point3F::MultiplyRMatrix3F(Point3F(0.0f, size, 0.0f), toCamera, lr.yStep);
    Point3F::MultiplyMatrix3F(Point3F(0.0f, 0.0f, 0.0f), toCamera, lr.origin);
    const GridLevelRecord& rec = r.GetLevel(l);
    // Blending ends three quarters of a cell before the outer range and starts halfway between the
    // inner range and that end. With size 64, inner 500 and outer 1000, blendFar is 952 and
    // blendNear 726.
    lr.blendFar = SaturateToInt(static_cast<f64>(rec.outer) - 0.75 * size);
    lr.blendNear = static_cast<i32>((static_cast<i64>(rec.inner) + lr.blendFar) / 2);
    const i32 range = lr.blendFar - lr.blendNear;
    lr.blendInverse = range > 0 ? 1.0f / static_cast<f32>(range) : 0.0f;
  }
}

// Scales a corner to finest-level cells, so corners shared between levels get one slot. With first
// = 2 and gridOrigin.x = 5, corner x = 3 of level 4 falls in column (3 << 2) - 5 = 7. The 64-bit
// shift keeps large cells from wrapping into the grid; -1 means no slot.
i32 GridVertexPool::SlotOf(i32 level, i32 x, i32 y) const {
  if (level < first || level > last) return -1;
  const i32 k = level - first;
  const i64 fx = (static_cast<i64>(x) << k) - gridOrigin.x;
  const i64 fy = (static_cast<i64>(y) << k) - gridOrigin.y;
  if (fx < 0 || fy < 0 || fx >= width || fy >= rows) return -1;
  return static_cast<i32>(fy * width + fx);
}

// Chunks are kept between frames and refilled from the start. Passing vertexCapacity only sets the
// overflow flag; the caller still gets a vertex.
GridPoolVertex* GridVertexPool::NewVertex() {
  const size_t chunk = static_cast<size_t>(vertexCount / kChunkVertices);
  if (chunk >= chunks.size()) {
    chunks.emplace_back(new GridPoolVertex[kChunkVertices]);
    gGridMemoryBudget.Add(static_cast<u32>(kChunkVertices * sizeof(GridPoolVertex)));
  }
  if (vertexCount >= vertexCapacity) overflowed = true;
  GridPoolVertex* v = &chunks[chunk][static_cast<size_t>(vertexCount % kChunkVertices)];
  ++vertexCount;
  *v = GridPoolVertex{};
  return v;
}

GridPoolVertex* GridVertexPool::FindVertex(i32 level, i32 x, i32 y) const {
  const i32 slot = SlotOf(level, x, y);
  return slot < 0 ? nullptr : slots[static_cast<size_t>(slot)];
}

// With blendNear 726, blendFar 952 and a distance of 839, t is 0.5, so 100 blending toward 140
// gives 120. An empty range never reaches t, since one of the two comparisons returns first.
i32 GridVertexPool::BlendHeight(i32 level, f32 d, i32 height, i32 target) const {
  if (height == kGridMissingHeight) return target;
  if (target == kGridMissingHeight || !gGridMemoryBudget.interpolation) return height;
  const LevelRecord& lr = levels[std::clamp(level - first, 0, 15)];
  if (d >= static_cast<f32>(lr.blendFar)) return target;
  if (d <= static_cast<f32>(lr.blendNear)) return height;
  const f64 t = (static_cast<f64>(d) - lr.blendNear) * lr.blendInverse;
  return SaturateToInt(height + (static_cast<f64>(target) - height) * t);
}

void GridVertexPool::FinishVertex(GridPoolVertex* v, i32 level, i32 x, i32 y, i32 height) {
  const LevelRecord& lr = levels[std::clamp(level - first, 0, 15)];
  const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y), h = static_cast<f32>(height);
  // base is the corner at height 0; the camera position is base raised along up.
  v->base.Set(lr.origin.x + lr.xStep.x * fx + lr.yStep.x * fy,
              lr.origin.y + lr.xStep.y * fx + lr.yStep.y * fy,
              lr.origin.z + lr.xStep.z * fx + lr.yStep.z * fy);
  v->height = height;
  v->camera.Set(v->base.x + up.x * h, v->base.y + up.y * h, v->base.z + up.z * h);
  v->distance = static_cast<f32>(v->camera.Length());
  v->shade.shade = 0;
  // -1 marks the vertex as unlit, which EmitEdgeNormals tests so that it lights a vertex once.
  v->shade.red = -1;
  v->shade.haze = ranges ? ranges->HazeFor(v->distance) : 0;
  RKCamera* camera = gCurrentCamera;
  if (!camera || v->camera.y < camera->GetNearDistance()) {
    // Camera y is the depth the projection divides by, so a vertex nearer than the near distance
    // gets this bit alone and is not projected.
    v->outcode = 1;
  } else {
    const f32 focal = static_cast<RKPerspectiveCamera*>(camera)->GetFocalDistance();
    const f32 sx = v->camera.x * focal / v->camera.y, sz = v->camera.z * focal / v->camera.y;
    u32 code = 0;
    if (sx < window[kWindowLeft]) code |= 0x10;
    if (sx >= window[kWindowRight]) code |= 0x20;
    if (sz > window[kWindowTop]) code |= 0x40;
    if (sz <= window[kWindowBottom]) code |= 0x80;
    v->outcode = code;
    camera->ProjectPoint(v->camera, &v->projected);
  }
  gGridMemoryBudget.CountVertex();
}

GridPoolVertex* GridVertexPool::GetVertex(i32 level, i32 x, i32 y, i32 height, i32 target) {
  const i32 slot = SlotOf(level, x, y);
  // The first request decides the height; a later one for the same slot gets that vertex and its
  // height arguments are ignored.
  if (slot >= 0 && slots[static_cast<size_t>(slot)]) return slots[static_cast<size_t>(slot)];
  GridPoolVertex* v = NewVertex();
  // The blend needs a distance and the distance needs a height, so the vertex is placed once at
  // its own height, or at the target if it has none, and again at the blended height.
  if (target != kGridMissingHeight || height == kGridMissingHeight) {
    FinishVertex(v, level, x, y, height == kGridMissingHeight ? target : height);
    height = BlendHeight(level, v->distance, height, target);
  }
  FinishVertex(v, level, x, y, height);
  // A vertex outside the grid is not recorded: FindVertex cannot return it, and a second request
  // makes another.
  if (slot >= 0) {
    slots[static_cast<size_t>(slot)] = v;
    usedSlots.push_back(slot);
  }
  return v;
}

void GridVertexPool::ComputeNormal(GridPoolVertex* v, i32 level, i32 x, i32 y) {
  auto height = [&](i32 dx, i32 dy) {
    const GridPoolVertex* n = FindVertex(level, x + dx, y + dy);
    return static_cast<f32>((n ? n : v)->height);
  };
  const f32 size = static_cast<f32>(i64{1} << std::clamp(fileShift + level, 0, 30));
  // Slope across the two opposite neighbours; one not made counts as level with v. With size 8, 10
  // on the left, 26 on the right and no slope in y, the normal is (-8, 0, 8), leaning 45 degrees
  // toward the lower side.
  Point3F normal((height(-1, 0) - height(1, 0)) / 2, (height(0, -1) - height(0, 1)) / 2, size);
  normal *= static_cast<f32>(1.0 / normal.Length());
  i32 shade[3] = {kFullLightLevel, kFullLightLevel, kFullLightLevel};
  if (RKLightSet* lights = gCurrentLightSet) {
    const Point3F world(static_cast<f32>(x) * size, static_cast<f32>(y) * size,
                        static_cast<f32>(v->height));
    lights->ShadeWorldVertex({world, normal}, shade);
  }
  v->shade.red = shade[0];
  v->shade.green = shade[1];
  v->shade.blue = shade[2];
}

void GridVertexPool::EmitEdgeNormals(i32 x, i32 y, i32 level) {
  static constexpr i32 kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const auto& c : kCorners) {
    GridPoolVertex* v = FindVertex(level, x + c[0], y + c[1]);
    // A lit vertex is not lit again, so neighbours made later do not change its normal.
    if (v && v->shade.red == -1) ComputeNormal(v, level, x + c[0], y + c[1]);
  }
  if (level <= first) return;
  static constexpr i32 kMidpoints[4][2] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};
  for (const auto& m : kMidpoints) {
    // Edge midpoints are corners of the next finer level: square (3, 5) has its left one at (6,
    // 11).
    const i32 fx = 2 * x + m[0], fy = 2 * y + m[1];
    GridPoolVertex* v = FindVertex(level - 1, fx, fy);
    if (v && v->shade.red == -1) ComputeNormal(v, level - 1, fx, fy);
  }
}

bool GridVertexPool::FindObjectCell(Point2I p, ObjectCell* out) const {
  for (i32 l = first; l <= last; ++l) {
    const i32 shift = std::clamp(fileShift + l, 0, 30);
    const i32 cx = p.x >> shift, cy = p.y >> shift;
    GridPoolVertex* corner = FindVertex(l, cx, cy);
    if (corner && FindVertex(l, cx + 1, cy) && FindVertex(l, cx, cy + 1) &&
        FindVertex(l, cx + 1, cy + 1)) {
      *out = {l, Point2I(cx, cy), corner};
      return true;
    }
    if (l == first && SlotOf(l, cx, cy) < 0) return false;
  }
  return false;
}

bool GridVertexPool::AttachObject(const i32 rect[4], RKRenderItem* object) {
  Point2I p(static_cast<i32>((static_cast<i64>(rect[0]) + rect[2]) / 2),
            static_cast<i32>((static_cast<i64>(rect[1]) + rect[3]) / 2));
  ObjectCell found;
  if (!FindObjectCell(p, &found)) return false;
  // The object goes to the cell nearest the viewer among those it covers, which is drawn
  // after the others: the probe only ever moves toward the viewer.
  u32 taken = 0;  // 1 +x, 2 -x, 4 +y, 8 -y
  for (i32 step = 0; step < 64; ++step) {
    const i32 shift = std::clamp(fileShift + found.level, 0, 30);
    const i64 size = i64{1} << shift;
    const Point2I viewer = ranges ? ranges->GetLevel(found.level).viewerCell : found.cell;
    const i64 x0 = static_cast<i64>(found.cell.x) * size,
              y0 = static_cast<i64>(found.cell.y) * size;
    bool moved = false;
    auto move = [&](bool before, bool after, i64 farSide, i64 nearSide, i32 reach0, i32 reach1,
                    u32 plus, u32 minus, i32* coordinate) {
      // A cell covering x 32 to 47, with the viewer at higher x and a rectangle reaching 50, moves
      // the probe to 48. The taken bits forbid turning back on an axis, which could otherwise
      // bounce the probe between cells of different levels.
      if (before && reach1 >= farSide && !(taken & minus)) {
        *coordinate = static_cast<i32>(farSide);
        taken |= plus;
        moved = true;
      } else if (after && reach0 < nearSide && !(taken & plus)) {
        *coordinate = static_cast<i32>(nearSide - 1);
        taken |= minus;
        moved = true;
      }
    };
    move(found.cell.x<viewer.x, found.cell.x> viewer.x, x0 + size, x0, rect[0], rect[2], 1, 2,
         &p.x);
    move(found.cell.y<viewer.y, found.cell.y> viewer.y, y0 + size, y0, rect[1], rect[3], 4, 8,
         &p.y);
    ObjectCell next;
    // With no further cell to move to, the last one found keeps the object.
    if (!moved || !FindObjectCell(p, &next)) break;
    found = next;
  }
  // Linked in at the head, so a corner's list runs from the newest object to the oldest.
  links.push_back(GridObjectLink{found.corner->links, object, 0});
  found.corner->links = &links.back();
  return true;
}
