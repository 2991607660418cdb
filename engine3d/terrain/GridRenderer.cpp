/*
 * Draws the terrain in two stages: a walk that picks the squares to draw, then a pass that turns
 * them into polygons. PrepareFrame empties the records and readies the vertex pool; UpdateView
 * recentres the caches and walks one file's blocks from far to near, splitting squares by distance
 * and recording those it keeps; Render draws the records and the objects hung on pool vertices.
 * The walk and the drawing meet in the pool, where squares find shared corners and the midpoints
 * of finer neighbours. Render takes cell sizes and the anchor from the last UpdateView.
 */
#include "engine3d/terrain/GridRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine3d/FaceDrawing.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/RKPart.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"

namespace {

// Stands for no coarser square; VisitSquare tests its first entry and then leaves missing corners
// unfilled.
constexpr i32 kNoParent[4] = {kGridMissingHeight, kGridMissingHeight, kGridMissingHeight,
                              kGridMissingHeight};

// Runs from the last entry to the first. Render's final pass fills the list backward, so those
// objects come out in link order.
void DrawObjectsDefault(RKRenderItem** list, i32 count) {
  for (i32 i = count - 1; i >= 0; --i) {
    if (list[i]) list[i]->Render(8);
  }
}

Point3F Normalised(Point3F p) {
  const f64 l = p.Length();
  if (l > 0.0) p *= static_cast<f32>(1.0 / l);
  return p;
}

f32 Dot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The base-2 logarithm of a square's side at that level: file shift 3 and level 2 give 5, a side
// of 32. The clamp keeps 1 << shift inside 32 bits.
i32 ShiftFor(const GridFile* file, i32 level) {
  return std::clamp(file->GetFileShift() + level, 0, 30);
}

// The four children of a square, farthest first, by the quadrant of the viewer.
constexpr i32 kChildOrder[4][4][2] = {{{1, 1}, {0, 1}, {1, 0}, {0, 0}},
                                      {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
                                      {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
                                      {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

// The target palette's haze, for the objects drawn with the ground.
void SetPaletteHaze(i32 value) {
  GFXSurface* surface = PolygonTarget::GetSurface(GetPolygonTarget());
  if (GFXPalette* palette = surface ? surface->GetPaletteObject() : nullptr)
    palette->SetHaze(value);
}

}  // namespace

// Made once at the first call and shared by whatever has no usable material or texture; the
// constructor asks for it early so that no draw has to build it.
RKMaterial* GridRenderer::GetDefaultMaterial() {
  static RKMaterial* material = [] {
    RKMaterial* m = new RKMaterial();
    m->kind = kMaterialPalette;
    m->type = kMaterialUnlit;
    m->SetColourIndex(7);
    m->LoadTexture(nullptr, false);
    return m;
  }();
  return material;
}

GridRenderer::GridRenderer(GridDetailRanges* r, GridVertexPool* p, GridMaterialCache* m,
                           GridTextureCache* t)
    : ranges(r),
      pool(p),
      materialCache(m),
      textureCache(t),
      objectCallback(DrawObjectsDefault),
      detailFactor(2.75f / 5120.0f) {
  records.reserve(200);
  objects.reserve(50);
  GetDefaultMaterial();
}

GridRenderer::~GridRenderer() = default;

void GridRenderer::SetDetailFactor(f32 a, f32 b, f32 c, f32 d, f32 e) {
  // A zero divisor keeps the previous factor, so the demand worked out in DrawSquare stays finite.
  const f32 below = a * d * c;
  if (below != 0.0f) detailFactor = e * b / below;
}

void GridRenderer::SetObjectCallback(GridObjectCallback callback) {
  // Null restores the default, so the drawing code can call the pointer without a test.
  objectCallback = callback ? callback : DrawObjectsDefault;
}

// Runs before the UpdateView calls of a frame, which add to the records without clearing them.
// Vertices and records from the frame before must not be used after it.
void GridRenderer::PrepareFrame() {
  pool->Prepare(*ranges);
  records.clear();
  // Records of every grid file drawn this frame point at these.
  synthetic.clear();
  stats = Stats{};
}

void GridRenderer::UpdateView(GridFile* grid, bool fill, bool wait) {
  gGridMemoryBudget.ResetFrameCounters();
  file = grid;
  GridBlock* root = grid ? grid->GetRootBlock() : nullptr;
  if (!root) return;
  const Point3F& eye = ranges->GetViewerPosition();
  // The file is drawn in its own coordinates, whatever its origin: its cells reach the
  // caches moved by the origin as well as the anchor, which the material cache takes off
  // again to find the points of the placed file.
  const Point2I anchor(grid->GetAnchor().x + grid->GetOrigin().x,
                       grid->GetAnchor().y + grid->GetOrigin().y);
  const i32 shift0 = ShiftFor(grid, 0);
  // The viewer's cell at level 0, moved by the anchor, which counts top squares: with shift 3, x =
  // 100 is cell 12, and an anchor of 2 under top level 5 adds 64, giving 76.
  const GridCellRef centre{(static_cast<i32>(std::floor(eye.x)) >> shift0) +
                               anchor.x * (1 << std::clamp(root->GetTopLevel(), 0, 20)),
                           (static_cast<i32>(std::floor(eye.y)) >> shift0) +
                               anchor.y * (1 << std::clamp(root->GetTopLevel(), 0, 20)),
                           0};
  anchorCell = anchor;
  anchorLevel = root->GetTopLevel();
  if (materialCache) materialCache->Recentre(centre);
  if (textureCache) textureCache->RecentreAll(centre);
  if (fill && materialCache && textureCache) {
    // Two rounds, because the second SetGridFile and the texture fill need what the first one may
    // have posted; the flush between them lets those loads finish.
    if (wait) {
      gGridVolumes.Service(true);
      materialCache->SetGridFile(grid, 0x7fffffff);
      gGridVolumes.Service(true);
      materialCache->SetGridFile(grid, 0x7fffffff);
      textureCache->FillAll(0x7fffffff);
    } else {
      materialCache->SetGridFile(grid, 0x7fffffff);
      textureCache->FillAll(2);
    }
  }
  // The top squares, farthest first.
  const i32 top = root->GetTopLevel();
  GridCellMap* map = root->GetLevel(static_cast<i32>(root->GetTopIndex()));
  if (!map) return;
  const f64 side = std::ldexp(1.0, ShiftFor(grid, top));
  struct Top {
    f64 distance;
    i32 x, y;
  };
  std::vector<Top> tops;
  for (i32 y = 0; y < map->SquaresHigh(); ++y) {
    for (i32 x = 0; x < map->SquaresWide(); ++x) {
      const f64 dx = (x + 0.5) * side - eye.x, dy = (y + 0.5) * side - eye.y;
      tops.push_back({dx * dx + dy * dy, x, y});
    }
  }
  // Records keep the order of the walk, so sorting the top squares and ordering the children below
  // gives back-to-front drawing without a depth buffer.
  std::sort(tops.begin(), tops.end(),
            [](const Top& a, const Top& b) { return a.distance > b.distance; });
  // Names the block and index that squares without a material of their own inherit. Index -1 means
  // none yet, which MaterialOf answers with the default.
  MaterialContext context{root->InheritsMaterials() ? nullptr : root, -1};
  for (const Top& t : tops) {
    VisitSquare(root, static_cast<i32>(root->GetTopIndex()), map->FindSquare({t.x, t.y}), t.x, t.y,
                top, kNoParent, context);
  }
}

// Corners run clockwise from the low one: (x, y), (x, y+1), (x+1, y+1), (x+1, y). Heights,
// normals, midpoints and texture coordinates rely on this order. The missing height passed last
// means there is no coarse surface to blend toward.
bool GridRenderer::MakeCorners(i32 level, i32 x, i32 y, const i32 h[4], GridPoolVertex* out[4]) {
  out[0] = pool->GetVertex(level, x, y, h[0], kGridMissingHeight);
  out[1] = pool->GetVertex(level, x, y + 1, h[1], kGridMissingHeight);
  out[2] = pool->GetVertex(level, x + 1, y + 1, h[2], kGridMissingHeight);
  out[3] = pool->GetVertex(level, x + 1, y, h[3], kGridMissingHeight);
  return true;
}

// Between the two drawn limits a square splits when its mean corner distance is under the level's
// inner range: with inner 400, distances 300, 350, 420 and 450 average 380 and split it, while a
// mean of exactly 400 does not.
bool GridRenderer::ShouldSplit(i32 level, GridPoolVertex* const corners[4]) const {
  if (level > ranges->GetCoarsestDrawn()) return true;
  if (level <= ranges->GetFinestDrawn()) return false;
  const f32 mean =
      (corners[0]->distance + corners[1]->distance + corners[2]->distance + corners[3]->distance) /
      4.0f;
  return static_cast<f32>(ranges->GetLevel(level).inner) > mean;
}

// Sends a square to one of five ends: dropped, followed through a link, split into stored
// children, refined into made-up ones, or recorded. Heights in own replace the block's corners,
// since the nodes Refine makes hold none. A corner still missing after the parent's heights are
// applied drops the square.
void GridRenderer::VisitSquare(GridBlock* block, i32 record, GridNode* square, i32 x, i32 y,
                               i32 level, const i32 parent[4], MaterialContext context,
                               const i32* own) {
  if (!square) return;
  const u16 type = square->GetType();
  if (type == kGridEmpty) return;
  GridSquare corners;
  if (own) {
    std::copy_n(own, 4, corners.h);
  } else {
    block->GetSquareCorners(square, corners.h);
    if (parent[0] != kGridMissingHeight) corners.FillMissingCorners(Point2I(x, y), parent);
  }
  if (corners.HasMissingCorner()) return;
  // Windows are centred on the viewer's cell at the same level, so the position is made relative
  // to it first. Coarser levels have no window to test.
  if (level <= ranges->GetCoarsestWindow()) {
    const i32 shift = ShiftFor(file, level);
    const Point3F& eye = ranges->GetViewerPosition();
    const Point2I rel(x - (static_cast<i32>(std::floor(eye.x)) >> shift),
                      y - (static_cast<i32>(std::floor(eye.y)) >> shift));
    if (!ranges->GetLevel(level).Contains(rel)) return;
  }
  if (type == kGridLink) {
    VisitLink(block, square, x, y, level, corners.h, context);
    return;
  }
  GridPoolVertex* v[4];
  MakeCorners(level, x, y, corners.h, v);
  if (type == kGridSubdivided && ShouldSplit(level, v)) {
    Descend(block, record, square, x, y, level, corners.h, context);
    return;
  }
  // Level 0 has no finer level to refine into, hence the lower bound.
  if (type == kGridLeaf && level >= 1 && level <= gGridLevelBias && ShouldSplit(level, v)) {
    Refine(block, square, x, y, level, corners, context);
    return;
  }
  // The heights are copied so that DrawSquare can make a corner again if the pool no longer has
  // it.
  Record r{block, square, context, x, y, level, {}};
  std::copy_n(corners.h, 4, r.h);
  records.push_back(r);
}

// Goes on in the linked block, whose top squares tile this one: at level 6 with a linked top level
// of 4, k is 2 and x = 3 covers columns 12 to 15. A block that is absent, or coarser than the
// square, draws nothing.
void GridRenderer::VisitLink(GridBlock* block, GridNode* square, i32 x, i32 y, i32 level,
                             const i32 h[4], MaterialContext context) {
  GridBlock* linked = file->GetLinkedBlock(block, square->GetIndex());
  if (!linked || linked->GetTopLevel() > level) return;
  GridCellMap* map = linked->GetLevel(static_cast<i32>(linked->GetTopIndex()));
  if (!map) return;
  if (!linked->InheritsMaterials()) context = {linked, -1};
  const i32 k = level - linked->GetTopLevel();
  const i32 ox = x * (1 << k), oy = y * (1 << k);
  const i32 wide = std::min(map->SquaresWide(), 1 << k),
            high = std::min(map->SquaresHigh(), 1 << k);
  const Point3F& eye = ranges->GetViewerPosition();
  const i32 shift = ShiftFor(file, linked->GetTopLevel());
  const i32 vx = (static_cast<i32>(std::floor(eye.x)) >> shift) - ox;
  const i32 vy = (static_cast<i32>(std::floor(eye.y)) >> shift) - oy;
  // Far to near: columns and rows walk toward the viewer's.
  for (i32 j = 0; j < high; ++j) {
    // A viewer in the upper half or beyond starts the rows at 0, otherwise at the last one;
    // columns work the same way.
    const i32 row = vy >= high / 2 ? j : high - 1 - j;
    for (i32 i = 0; i < wide; ++i) {
      const i32 column = vx >= wide / 2 ? i : wide - 1 - i;
      // Parent heights fit only when the linked squares are half this one's size, because missing
      // corners are filled as for a direct child.
      VisitSquare(linked, static_cast<i32>(linked->GetTopIndex()), map->FindSquare({column, row}),
                  ox + column, oy + row, linked->GetTopLevel(), k == 1 ? h : kNoParent, context);
    }
  }
}

// A leaf near the viewer below the finest stored level: four children on the leaf's own
// surface, so that near ground gets vertices (and shading and texture steps) of its size.
void GridRenderer::Refine(GridBlock* block, GridNode* leaf, i32 x, i32 y, i32 level,
                          const GridSquare& parent, MaterialContext context) {
  ++stats.refined;
  // The leaf's material moves into the context, because the shared child node has its own cleared.
  if (leaf->material != kGridNoMaterial) context = {block, leaf->material};
  const i32* h = parent.h;
  auto mean = [](i64 a, i64 b) { return static_cast<i32>((a + b) / 2); };
  // Heights on the leaf's two triangles: edges at their means, the centre on the diagonal.
  const i32 left = mean(h[0], h[1]), top = mean(h[1], h[2]), right = mean(h[2], h[3]);
  const i32 bottom = mean(h[3], h[0]);
  // The centre must lie on the diagonal the leaf would be drawn with; the other one would bend its
  // surface.
  const i32 centre = parent.ChooseDiagonal() == 1 ? mean(h[1], h[3]) : mean(h[0], h[2]);
  // Indexed by column + 2 * row, each in corner order. Heights 0, 8, 8, 0 give left 4, top 8,
  // right 4, bottom 0 and centre 4, so the first child is 0, 4, 4, 0.
  const i32 child[4][4] = {{h[0], left, centre, bottom},
                           {bottom, centre, right, h[3]},
                           {left, h[1], top, centre},
                           {centre, top, h[2], right}};
  // One copy serves the four children and keeps the leaf type, so they can be refined again.
  // Records point at it, so the container must not move its elements as it grows.
  GridNode& node = synthetic.emplace_back(*leaf);
  node.material = kGridNoMaterial;
  for (u8& c : node.corners) c = kGridMissingCorner;
  const i32 cx = 2 * x, cy = 2 * y, l = level - 1;
  const Point3F& eye = ranges->GetViewerPosition();
  const i32 shift = ShiftFor(file, l);
  const i32 rx = cx - (static_cast<i32>(std::floor(eye.x)) >> shift);
  const i32 ry = cy - (static_cast<i32>(std::floor(eye.y)) >> shift);
  // Picks the visiting order from the viewer's side: cx = 6 against viewer cell 9 gives rx = -3,
  // so the viewer is to the right and the left children come first.
  const i32 q = (ry < 0 ? 2 : 0) + (rx < 0 ? 1 : 0);
  for (const auto& c : kChildOrder[q]) {
    VisitSquare(block, 0, &node, cx + c[0], cy + c[1], l, kNoParent, context,
                child[c[0] + 2 * c[1]]);
  }
}

// The finer level is the record before this one, and the square's index names its four children
// there. Without them nothing is drawn for the square.
void GridRenderer::Descend(GridBlock* block, i32 record, GridNode* square, i32 x, i32 y, i32 level,
                           const i32 h[4], MaterialContext context) {
  GridCellMap* finer = block->GetLevel(record - 1);
  GridQuad* node = finer ? finer->GetNode(square->GetIndex()) : nullptr;
  if (!node) return;
  if (square->material != kGridNoMaterial) context = {block, square->material};
  const i32 child = level - 1;
  const i32 cx = 2 * x, cy = 2 * y;
  if (child >= pool->GetFirstLevel() && child <= pool->GetLastLevel()) {
    // The inner points take the heights of the finer squares, blended toward the coarse
    // square's surface by distance.
    i32 c00[4], c11[4];
    // The low and the high child together touch the five new points: the midpoints of the four
    // sides and the centre. This runs before the children are visited, whose MakeCorners passes no
    // coarse height.
    GridSquare s00, s11;
    block->GetSquareCorners(&node->squares[0], s00.h);
    s00.FillMissingCorners(Point2I(cx, cy), h);
    block->GetSquareCorners(&node->squares[3], s11.h);
    s11.FillMissingCorners(Point2I(cx + 1, cy + 1), h);
    std::copy_n(s00.h, 4, c00);
    std::copy_n(s11.h, 4, c11);
    // The coarse centre is the lower of the two diagonal midpoints: heights 10, 30, 20, 40 give
    // sums 30 and 70, so 15.
    const i64 centre = std::min(static_cast<i64>(h[0]) + h[2], static_cast<i64>(h[1]) + h[3]) / 2;
    pool->GetVertex(child, cx + 1, cy, c00[3],
                    static_cast<i32>((static_cast<i64>(h[0]) + h[3]) / 2));
    pool->GetVertex(child, cx, cy + 1, c00[1],
                    static_cast<i32>((static_cast<i64>(h[0]) + h[1]) / 2));
    pool->GetVertex(child, cx + 1, cy + 2, c11[1],
                    static_cast<i32>((static_cast<i64>(h[1]) + h[2]) / 2));
    pool->GetVertex(child, cx + 2, cy + 1, c11[3],
                    static_cast<i32>((static_cast<i64>(h[3]) + h[2]) / 2));
    pool->GetVertex(child, cx + 1, cy + 1, c00[2], static_cast<i32>(centre));
  }
  const Point3F& eye = ranges->GetViewerPosition();
  const i32 shift = ShiftFor(file, child);
  const i32 rx = cx - (static_cast<i32>(std::floor(eye.x)) >> shift);
  const i32 ry = cy - (static_cast<i32>(std::floor(eye.y)) >> shift);
  const i32 q = (ry < 0 ? 2 : 0) + (rx < 0 ? 1 : 0);
  for (const auto& c : kChildOrder[q]) {
    VisitSquare(block, record - 1, &node->squares[c[0] + 2 * c[1]], cx + c[0], cy + c[1], child, h,
                context);
  }
}

// Bounds the object by a square of its radius in x and y; its height plays no part.
bool GridRenderer::InsertObject(const Point3F& p, f32 radius, RKRenderItem* object) {
  const i32 rect[4] = {static_cast<i32>(p.x - radius), static_cast<i32>(p.y - radius),
                       static_cast<i32>(p.x + radius), static_cast<i32>(p.y + radius)};
  return pool->AttachObject(rect, object);
}

bool GridRenderer::InsertObjectInRect(const i32 rect[4], RKRenderItem* object) {
  return pool->AttachObject(rect, object);
}

// Objects may leave another transform in the camera, so the ground starts from identity here, and
// DrawAttached restores it after its callback.
void GridRenderer::Render() {
  if (RKCamera* camera = gCurrentCamera) {
    Matrix3F identity;
    identity.Identity();
    camera->SetObjectTransform(identity);
  }
  SetPaletteHaze(0);
  if (gGridMemoryBudget.drawInOrder) {
    for (const Record& r : records) DrawSquare(r);
  } else {
    for (auto it = records.rbegin(); it != records.rend(); ++it) DrawSquare(*it);
  }
  objects.clear();
  // Picks up objects whose corner no drawn square took as its first; the drawn mark keeps out
  // those already handed over.
  for (i32 i = pool->GetLinkCount() - 1; i >= 0; --i) {
    GridObjectLink* link = pool->GetLink(i);
    if (link->drawn) continue;
    link->drawn = 1;
    objects.push_back(link->object);
  }
  if (!objects.empty()) {
    stats.objects += static_cast<u32>(objects.size());
    SetPaletteHaze(0);
    objectCallback(objects.data(), static_cast<i32>(objects.size()));
  }
}

// Draws the objects hung on one corner together with its square, hazed for that distance.
// DrawSquare passes its first corner, so neighbours at the same level do not compete for it. The
// haze goes back to 0 so that it does not reach the next ground square.
void GridRenderer::DrawAttached(GridPoolVertex* corner, f32 distance) {
  if (!corner || !corner->links) return;
  objects.clear();
  for (GridObjectLink* link = corner->links; link; link = link->next) {
    if (link->drawn) continue;
    link->drawn = 1;
    objects.push_back(link->object);
  }
  if (objects.empty()) return;
  stats.objects += static_cast<u32>(objects.size());
  gGridMemoryBudget.CountObject();
  SetPaletteHaze(ranges->HazeFor(distance));
  objectCallback(objects.data(), static_cast<i32>(objects.size()));
  SetPaletteHaze(0);
  if (RKCamera* camera = gCurrentCamera) {
    Matrix3F identity;
    identity.Identity();
    camera->SetObjectTransform(identity);
  }
}

// The square's own index refers to its block's list, an inherited one to the list of the block in
// the context.
RKMaterial* GridRenderer::MaterialOf(const Record& r, f32 distance) const {
  GridBlock* block = r.block;
  i32 index = r.square->material;
  if (index == kGridNoMaterial) {
    block = r.material.block;
    index = r.material.index;
  }
  GridMaterialList* materials = block ? block->GetMaterialList() : nullptr;
  RKMaterialList* list = materials ? materials->GetMaterialList() : nullptr;
  // The byte comes from the file: one past the list draws the default.
  if (!list || index < 0 || index >= list->GetMaterialCount()) return GetDefaultMaterial();
  // A distance that asks for set 3 of a list with two gets set 1; a list without any gives -1,
  // raised to 0.
  const i32 set = std::min(ranges->GetDetailSet(distance), list->GetDetailLevelCount() - 1);
  list->SetDetailLevel(std::max(set, 0));
  RKMaterial* material = list->GetMaterial(index);
  if (!material) return GetDefaultMaterial();
  if (material->useCount == 0) material->LoadTexture(nullptr, true);
  return material;
}

// Builds three corners plus the midpoints of the first two edges, five vertices at most. The third
// edge is the diagonal, which no neighbour shares. Without the midpoints, gaps would open where a
// finer square meets this side. The texture pointers lead to a local array and end with this call.
void GridRenderer::DrawTriangle(const Record& r, const Corners& c, const i32 order[3],
                                const i32 edges[2], RKMaterial* material, GFXBitmap* texture,
                                const GridTexCoords* tex, const Point3F& normal,
                                const Point3F& light) {
  GridPolygon poly;
  GFXPolyTexCoord coords[kGridPolygonMaxVertices];
  GFXPolyTexCoord cornerTex[4];
  if (tex) {
    cornerTex[0] = {tex->u0, tex->v0};
    cornerTex[1] = {tex->u0, tex->v1};
    cornerTex[2] = {tex->u1, tex->v1};
    cornerTex[3] = {tex->u1, tex->v0};
  }
  auto add = [&](GridPoolVertex* v, const GFXPolyTexCoord& t) {
    poly.vertices[poly.count] = v;
    coords[poly.count] = t;
    poly.texCoords[poly.count] = &coords[poly.count];
    ++poly.count;
  };
  u32 outcodes = 0, all = 0xFFFFFFFFu;
  for (i32 k = 0; k < 3; ++k) {
    const i32 a = order[k];
    add(c.v[a], cornerTex[a]);
    if (k < 2) {
      const i32 b = order[k + 1];
      if (GridPoolVertex* mid = c.mid[edges[k]]) {
        add(mid, {(cornerTex[a].u + cornerTex[b].u) / 2, (cornerTex[a].v + cornerTex[b].v) / 2});
      }
    }
  }
  for (i32 k = 0; k < poly.count; ++k) {
    outcodes |= poly.vertices[k]->outcode;
    all &= poly.vertices[k]->outcode;
  }
  // Bit 0 tells that some vertex is behind the near plane; the other flag, that none is outside a
  // side plane.
  poly.flags = (outcodes & 1u) | ((outcodes & 0xF0u) == 0 ? kGridPolygonInsideSides : 0u);
  poly.material = material;
  poly.texture = texture;
  poly.hasShades = 0;
  if (gGridMemoryBudget.vertexShades) {
    for (i32 k = 0; k < 4; ++k) poly.hasShades |= c.v[k]->shade.haze != 0 ? 1 : 0;
  }
  if (material->type == kMaterialSmooth) pool->EmitEdgeNormals(r.x, r.y, r.level);
  if (material->type == kMaterialFlat) {
    RKLightSet* lights = gCurrentLightSet;
    // Both triangles are lit at the same point, a corner on their shared diagonal, so they differ
    // by normal alone. Without lights the colour is full.
    if (lights) {
      lights->ShadeWorldVertex({light, Normalised(normal)}, poly.flatColour);
    } else {
      poly.flatColour[0] = poly.flatColour[1] = poly.flatColour[2] = kFullLight;
    }
  }
  (void)r;
  (void)all;
  EmitClippedPolygon(poly);
}

// Records hold cells of the file; the caches count cells of the whole grid the file is
// anchored in, as their centre does.
GridCellRef GridRenderer::CacheCellOf(const Record& r) const {
  // Scales the anchor from top squares to this level's cells: anchor 2, top level 5 and level 3
  // add 8, so cell 5 becomes 13.
  const i32 k = std::clamp(anchorLevel - r.level, 0, 30);
  return {r.x + anchorCell.x * (1 << k), r.y + anchorCell.y * (1 << k), r.level};
}

void GridRenderer::DrawSquare(const Record& r) {
  gGridMemoryBudget.CountSquare();
  ++stats.records;
  Corners c{};
  for (i32 k = 0; k < 4; ++k) {
    static constexpr i32 kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    c.v[k] = pool->FindVertex(r.level, r.x + kCorner[k][0], r.y + kCorner[k][1]);
    if (!c.v[k])
      c.v[k] = pool->GetVertex(r.level, r.x + kCorner[k][0], r.y + kCorner[k][1], r.h[k],
                               kGridMissingHeight);
  }
  // A midpoint is found only where something made that finer vertex this frame, such as a split
  // neighbour; elsewhere it stays null and the edge is drawn straight. The order is left, top,
  // right, bottom, as kEdges expects.
  if (r.level > pool->GetFirstLevel()) {
    const i32 fx = 2 * r.x, fy = 2 * r.y, l = r.level - 1;
    c.mid[0] = pool->FindVertex(l, fx, fy + 1);
    c.mid[1] = pool->FindVertex(l, fx + 1, fy + 2);
    c.mid[2] = pool->FindVertex(l, fx + 2, fy + 1);
    c.mid[3] = pool->FindVertex(l, fx + 1, fy);
  }
  // Whole squares beyond one side plane go before any other work.
  const u32 sides = c.v[0]->outcode & c.v[1]->outcode & c.v[2]->outcode & c.v[3]->outcode & 0xF0u;
  const f32 mean = (c.v[0]->distance + c.v[1]->distance + c.v[2]->distance + c.v[3]->distance) / 4;
  if (sides) {
    // Objects are still drawn, since they can reach into view where their ground does not.
    ++stats.culled;
    DrawAttached(c.v[0], mean);
    return;
  }
  GridSquare sq;
  // Uses the pool's heights and not the record's, so that diagonal and normals fit the vertices
  // really drawn.
  for (i32 k = 0; k < 4; ++k) sq.h[k] = c.v[k]->height;
  sq.SetShift(ShiftFor(file, r.level));
  const f32 side = static_cast<f32>(sq.side);
  const i32 split = sq.ChooseDiagonal();
  const f32 h0 = static_cast<f32>(sq.h[0]), h1 = static_cast<f32>(sq.h[1]);
  const f32 h2 = static_cast<f32>(sq.h[2]), h3 = static_cast<f32>(sq.h[3]);
  static constexpr i32 kTriangles[2][2][3] = {{{0, 1, 2}, {2, 3, 0}}, {{3, 0, 1}, {1, 2, 3}}};
  static constexpr i32 kEdges[2][2][2] = {{{0, 1}, {2, 3}}, {{3, 0}, {1, 2}}};
  // Form 0 splits along corners 0 and 2, form 1 along 1 and 3. The triangles, edges and normals
  // are listed in the same order for each form.
  const i32 form = split == 0 ? 0 : 1;
  const Point3F normals[2] = {
      form == 0 ? Point3F(h1 - h2, h0 - h1, side) : Point3F(h0 - h3, h0 - h1, side),
      form == 0 ? Point3F(h0 - h3, h3 - h2, side) : Point3F(h1 - h2, h3 - h2, side)};
  const f32 x0 = static_cast<f32>(r.x) * side, y0 = static_cast<f32>(r.y) * side;
  const Point3F light = form == 0 ? Point3F(x0, y0, h0) : Point3F(x0 + side, y0, h3);
  const Point3F centre(x0 + side / 2, y0 + side / 2, form == 0 ? (h0 + h2) / 2 : (h1 + h3) / 2);
  // Facing on the projected points while every corner lies before the near plane.
  bool facing[2] = {true, true};
  const bool nearCrossed =
      ((c.v[0]->outcode | c.v[1]->outcode | c.v[2]->outcode | c.v[3]->outcode) & 1u) != 0;
  const Point3F& eye = ranges->GetViewerPosition();
  for (i32 t = 0; t < 2; ++t) {
    const i32* o = kTriangles[form][t];
    // A positive cross product faces the viewer, and zero, seen edge-on, does not. Corners behind
    // the near plane have no usable projection; then the normals decide in pyramid mode, and
    // otherwise both triangles are kept.
    if (!nearCrossed) {
      const RKProjectedPoint &a = c.v[o[0]]->projected, &b = c.v[o[1]]->projected,
                             &d = c.v[o[2]]->projected;
      const i64 cross =
          static_cast<i64>(b.x - a.x) * (d.y - a.y) - static_cast<i64>(b.y - a.y) * (d.x - a.x);
      facing[t] = cross > 0;
    } else if (pyramidMode) {
      facing[t] = IsInFrontOfFace(centre, eye, normals[t]);
    }
  }
  if (!facing[0] && !facing[1]) {
    ++stats.backFacing;
    DrawAttached(c.v[0], mean);
    return;
  }
  // With depth flags set the objects go before the ground, otherwise after it, so that the ground
  // does not paint over them.
  if (gGridMemoryBudget.depthFlags) DrawAttached(c.v[0], mean);
  RKMaterial* material = MaterialOf(r, mean);
  GridTexturePtr tiles[2];
  GridTexCoords tex[2];
  bool textured = false;
  if (material->kind == kMaterialTexture && textureCache) {
    const Point3F toCentre(centre.x - eye.x, centre.y - eye.y, centre.z - eye.z);
    const f32 d = static_cast<f32>(toCentre.Length());
    const Point3F e = Normalised(toCentre);
    textured = true;
    for (i32 t = 0; t < 2; ++t) {
      const f32 cosine = std::fabs(Dot(e, Normalised(normals[t])));
      // Slant raises the demand by one over the cosine, except for a square nearer than 1.5 sides,
      // where one angle does not describe the whole square.
      const f32 angle = 1.5f * side > d ? 1.0f : (cosine > 0.0f ? 1.0f / cosine : 1e12f);
      // Edge-on squares ask for the coarsest level; the product is held in range first.
      const f32 demand = std::min(detailFactor * (d + side / 2 * (1.0f - cosine)) * angle, 1e9f);
      // Takes the largest level up to 7 with 2^(level + 1) <= texels. With the starting factor,
      // distance 10240, side 512 and cosine 0.5, the demand is 11.1, so 8 fits, 16 does not, and
      // the level is 2.
      const i32 texels = static_cast<i32>(demand);
      i32 minLevel = 0;
      for (i32 k = 7; k >= 1; --k) {
        if ((1 << (k + 1)) <= texels) {
          minLevel = k;
          break;
        }
      }
      tiles[t] = textureCache->GetTexture(CacheCellOf(r), minLevel, false, &tex[t]);
      // One missing tile turns the whole square to the default material, so its halves do not
      // differ.
      if (!tiles[t]) textured = false;
    }
    if (!textured) material = GetDefaultMaterial();
  }
  if (textured) {
    // The perspective flag is cleared except for squares within the near distance in pyramid mode.
    // The material is shared and keeps its flags between squares, so they are compared first and
    // the shading mode is chosen again only on a change.
    u32 flags = material->GetMaterialFlags();
    u32 wanted = 0;
    if (!gGridMemoryBudget.textures) {
      wanted = (flags | 0xC0u) & ~kMaterialPerspective;
    } else if (mean < static_cast<f32>(ranges->GetNearDistance()) && pyramidMode) {
      wanted = flags | 0xC4u;
    } else {
      wanted = (flags | 0xC0u) & ~kMaterialPerspective;
    }
    if (wanted != flags) {
      material->SetMaterialFlags(wanted);
      material->SelectShadingMode();
    }
    ++stats.textured;
  } else {
    ++stats.untextured;
  }
  for (i32 t = 0; t < 2; ++t) {
    if (!facing[t]) continue;
    DrawTriangle(r, c, kTriangles[form][t], kEdges[form][t], material,
                 textured ? tiles[t]->GetBitmap() : nullptr, textured ? &tex[t] : nullptr,
                 normals[t], light);
  }
  if (!gGridMemoryBudget.depthFlags) DrawAttached(c.v[0], mean);
}
