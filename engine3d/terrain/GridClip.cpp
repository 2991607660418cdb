/*
 * Cuts polygons by planes and passes terrain polygons on to the target surface. SplitGeneric is
 * the shared core: it walks the edges once and sorts the vertices into a front and a back list.
 * The frustum clippers run it plane after plane, keep the front part and swap between two scratch
 * arrays, with points shifted by origin before and after. EmitClippedPolygon works apart from
 * them: it relies on near-plane outcodes already set in the vertices, cuts in camera space and
 * fills the one static gHandOff, so it can prepare only one polygon at a time.
 */
#include "engine3d/terrain/GridClip.h"

#include <cmath>
#include <cstring>

#include "engine3d/RKMaterial.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "graphics/GFXSurface.h"
#include "graphics/PolygonTarget.h"

namespace {

Point3F Sub(const Point3F& a, const Point3F& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3F Add(const Point3F& a, const Point3F& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
f32 Dot(const Point3F& a, const Point3F& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The crossing parameter of the edge a-b, tested on numerator and denominator so that no
// division happens for an edge that does not cross.
bool Crossing(const Plane& plane, const Point3F& a, const Point3F& b, f32* t) {
  const f32 denom = Dot(plane.normal, Sub(b, a));
  const f32 num = -(Dot(plane.normal, a) + plane.d);
  if (denom == 0.0f) return false;
  // The parameter must lie from 0 to 1, ends included, and a negative denominator turns the
  // comparisons round. With a at distance -1 and b at 3, denom is 4 and num is 1, so t is 0.25.
  if (denom > 0.0f ? (num < 0.0f || num > denom) : (num > 0.0f || num < denom)) return false;
  *t = num / denom;
  return true;
}

Point3F LerpPoint(const Point3F& a, const Point3F& b, f32 t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The split shared by both vertex kinds: Vertex has a position() accessor through Pos and a
// crossing maker.
template <typename V, typename PosFn, typename CrossFn>
bool SplitGeneric(const Plane& plane, const V* in, i32 n, V* front, i32* nf, V* back, i32* nb,
                  PosFn pos, CrossFn cross) {
  *nf = 0;
  *nb = 0;
  if (n < 3) return false;
  bool anyFront = false, anyBack = false;
  const V* prev = &in[n - 1];
  i32 prevSide = plane.Side(pos(*prev));
  // Each plane adds at most one vertex per side to a convex polygon; a concave one could
  // add more, so every append is bounded by the scratch size.
  auto put = [](V* list, i32* count, const V& v) {
    if (*count < kClipScratchSize) list[(*count)++] = v;
  };
  for (i32 i = 0; i < n; ++i) {
    const V& cur = in[i];
    const i32 side = plane.Side(pos(cur));
    anyFront |= side > 0;
    anyBack |= side < 0;
    // A vertex on the plane belongs to both parts. The edge leaving it then needs no crossing,
    // since a previous side of 0 passes both tests below.
    if (side == 0) {
      put(front, nf, cur);
      put(back, nb, cur);
    } else if (side < 0 && prevSide <= 0) {
      put(back, nb, cur);
    } else if (side > 0 && prevSide >= 0) {
      put(front, nf, cur);
    } else {
      // Only an edge from strictly one side to the other gets here. The crossing ends one part and
      // begins the other, so it goes to both lists before cur.
      V x;
      if (cross(*prev, cur, &x)) {
        put(back, nb, x);
        put(front, nf, x);
        put(side > 0 ? front : back, side > 0 ? nf : nb, cur);
      }
    }
    prev = &cur;
    prevSide = side;
  }
  // One or two vertices are a mere touch: a triangle with one corner on the plane leaves just that
  // corner on the far side.
  if (*nf < 3) *nf = 0;
  if (*nb < 3) *nb = 0;
  // This catches a polygon lying in the plane, which has no vertex strictly on either side. The
  // front list takes it whole, so the clippers keep it.
  if ((*nf == 0 || !anyFront) && (*nb == 0 || !anyBack)) {
    for (i32 i = 0; i < n && i < kClipScratchSize; ++i) front[i] = in[i];
    *nf = n;
  }
  return *nf != 0 && *nb != 0;
}

// Clip order: left, right, top, bottom, far, near; plane array order is near, far, top,
// bottom, left, right.
constexpr struct {
  // The two fields must name the same plane: the bit is 2 shifted left by the index, so index 4
  // goes with 32. Otherwise planeMask would switch off a different plane from the one meant.
  u32 bit;
  i32 index;
} kClipOrder[] = {{kPlaneLeft, 4},   {kPlaneRight, 5}, {kPlaneTop, 2},
                  {kPlaneBottom, 3}, {kPlaneFar, 1},   {kPlaneNear, 0}};

}  // namespace

Plane Plane::FromPointNormal(const Point3F& point, const Point3F& n) {
  Plane p;
  const f32 length = std::sqrt(Dot(n, n));
  // A zero normal is left as it is to avoid dividing by zero. The distance is then 0 for every
  // finite point, and a split passes the polygon whole to the front.
  p.normal = length > 0.0f ? Point3F(n.x / length, n.y / length, n.z / length) : n;
  p.d = -Dot(point, p.normal);
  return p;
}

i32 Plane::Side(const Point3F& p) const {
  const f32 v = Distance(p);
  // Compared with exact zero, without a tolerance, so a point a rounding error away from the plane
  // counts as in front or behind.
  return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// A field whose flag is missing keeps its default value and is not taken from a or b. Shades 10
// and 20 at t 0.25 give 12.5.
ClipVertex ClipVertex::Lerp(const ClipVertex& a, const ClipVertex& b, f32 t, u32 fieldFlags) {
  ClipVertex out;
  out.position = LerpPoint(a.position, b.position, t);
  if (fieldFlags & kClipColour) {
    for (int k = 0; k < 3; ++k) out.colour[k] = a.colour[k] * (1.0f - t) + b.colour[k] * t;
  }
  if (fieldFlags & kClipShade) out.shade = a.shade + (b.shade - a.shade) * t;
  if (fieldFlags & kClipTexture) {
    out.texture.Set(a.texture.x + (b.texture.x - a.texture.x) * t,
                    a.texture.y + (b.texture.y - a.texture.y) * t);
  }
  return out;
}

bool IntersectEdge(const Plane& plane, const ClipVertex& a, const ClipVertex& b, ClipVertex* out,
                   u32 fieldFlags) {
  f32 t;
  if (!Crossing(plane, a.position, b.position, &t)) return false;
  *out = ClipVertex::Lerp(a, b, t, fieldFlags);
  return true;
}

// The output arrays must not overlap the input, which is still being read while vertices are
// appended.
bool SplitPolygon(const Plane& plane, const ClipVertexList& in, ClipVertexList* front,
                  ClipVertexList* back, u32 fieldFlags) {
  return SplitGeneric(
      plane, in.vertices, in.count, front->vertices, &front->count, back->vertices, &back->count,
      [](const ClipVertex& v) -> const Point3F& { return v.position; },
      [&](const ClipVertex& a, const ClipVertex& b, ClipVertex* x) {
        return IntersectEdge(plane, a, b, x, fieldFlags);
      });
}

FrustumClipper::FrustumClipper(const RKPerspectiveCamera& camera, const Point3F& o, f32 far, f32 m)
    : margin(m), farDistance(far), origin(o) {
  Matrix3F toWorld = camera.GetWorldToCamera();
  toWorld.Inverse();
  auto rotate = [&](const Point3F& v) {
    Point3F out;
    Point3F::MultiplyRMatrix3F(v, toWorld, out);
    return out;
  };
  const f32* w = camera.GetWindow();
  const f32 f = camera.GetFocalDistance();
  // Half the window is scaled from the focal distance out to the far distance. A window from -1 to
  // 1 at focal distance 2 gives 50 at a far distance of 100.
  const f32 hw = (w[kWindowRight] - w[kWindowLeft]) / 2.0f * far / f;
  const f32 hh = (w[kWindowTop] - w[kWindowBottom]) / 2.0f * far / f;
  // Each row is a point and an inward normal in camera axes, with y along the view and z up. The
  // margin moves near and side planes outwards but leaves far alone. With hw 50, far 100 and m 0,
  // the left plane at y 20 lies at x -10. Rows are only rotated, so the side planes spread from
  // origin.
  const Point3F table[6][2] = {
      {{0, -m, 0}, {0, far, 0}},  {{0, far, 0}, {0, -far, 0}}, {{0, 0, m}, {0, hh, -far}},
      {{0, 0, -m}, {0, hh, far}}, {{-m, 0, 0}, {far, hw, 0}},  {{m, 0, 0}, {-far, hw, 0}},
  };
  for (int i = 0; i < 6; ++i) {
    planes[i] = Plane::FromPointNormal(rotate(table[i][0]), rotate(table[i][1]));
  }
}

bool FrustumClipper::ClipPolygon(const ClipVertexList& in, ClipVertexList* out,
                                 u32 fieldFlags) const {
  out->count = 0;
  if (in.count > kMaxClipInput) return false;
  ClipVertex scratch[2][kClipScratchSize];
  ClipVertex discard[kClipScratchSize];
  ClipVertexList lists[2] = {{0, scratch[0]}, {0, scratch[1]}};
  for (i32 i = 0; i < in.count; ++i) {
    scratch[0][i] = in.vertices[i];
    scratch[0][i].position = Sub(in.vertices[i].position, origin);
  }
  lists[0].count = in.count;
  int current = 0;
  for (const auto& step : kClipOrder) {
    if (!(planeMask & step.bit) || lists[current].count == 0) continue;
    ClipVertexList back{0, discard};
    // The result is ignored because false also means that the polygon lies wholly in front. The
    // front count alone tells whether anything is left, and at 0 the remaining planes are skipped.
    SplitPolygon(planes[step.index], lists[current], &lists[1 - current], &back, fieldFlags);
    current = 1 - current;
  }
  for (i32 i = 0; i < lists[current].count; ++i) {
    out->vertices[i] = lists[current].vertices[i];
    out->vertices[i].position = Add(out->vertices[i].position, origin);
  }
  // Also turns an input of one or two vertices into an empty result when no plane is enabled to do
  // so.
  out->count = lists[current].count < 3 ? 0 : lists[current].count;
  return out->count != 0;
}

// The same passes as FrustumClipper::ClipPolygon on bare positions, with the plane set as a
// parameter so that shifted planes can be used.
bool FrustumPointClipper::ClipWith(const Plane* set, const PointList& in, PointList* out) const {
  out->count = 0;
  if (in.count > kMaxClipInput) return false;
  Point3F scratch[2][kClipScratchSize];
  Point3F discard[kClipScratchSize];
  i32 counts[2] = {in.count, 0};
  for (i32 i = 0; i < in.count; ++i) scratch[0][i] = Sub(in.points[i], origin);
  int current = 0;
  for (const auto& step : kClipOrder) {
    if (!(planeMask & step.bit) || counts[current] == 0) continue;
    const Plane& plane = set[step.index];
    i32 backCount = 0;
    SplitGeneric(
        plane, scratch[current], counts[current], scratch[1 - current], &counts[1 - current],
        discard, &backCount, [](const Point3F& p) -> const Point3F& { return p; },
        [&](const Point3F& a, const Point3F& b, Point3F* x) {
          f32 t;
          if (!Crossing(plane, a, b, &t)) return false;
          *x = LerpPoint(a, b, t);
          return true;
        });
    current = 1 - current;
  }
  for (i32 i = 0; i < counts[current]; ++i) out->points[i] = Add(scratch[current][i], origin);
  out->count = counts[current] < 3 ? 0 : counts[current];
  return out->count != 0;
}

bool FrustumPointClipper::ClipPolygon(const PointList& in, PointList* out) const {
  return ClipWith(planes, in, out);
}

bool FrustumPointClipper::ClipPolygonExtruded(const PointList& in, f32 below, f32 above,
                                              PointList* out) const {
  Plane shifted[6];
  for (int i = 0; i < 6; ++i) {
    shifted[i] = planes[i];
    // Each plane is moved out by the most that the vertical segment can gain. With normal z 0.8
    // and above 5, d grows by 4, so a point at distance -3 counts as 1 and stays. A normal
    // pointing down gains from below instead, and one with z 0 gains nothing.
    if (shifted[i].normal.z > 0.0f) {
      shifted[i].d += above * shifted[i].normal.z;
    } else if (shifted[i].normal.z < 0.0f) {
      shifted[i].d -= below * shifted[i].normal.z;
    }
  }
  return ClipWith(shifted, in, out);
}

bool IsInFrontOfFace(const Point3F& facePoint, const Point3F& eye, const Point3F& normal) {
  // An eye in the plane normally gives +0 and counts as in front. Only the sign bit is tested, so
  // -0 counts as behind.
  return !std::signbit(Dot(Sub(eye, facePoint), normal));
}

// ---- Terrain polygon hand-off ----

namespace {

// A near-plane clip adds at most one vertex per crossing edge: 8 in, at most 10 out.
constexpr i32 kHandOffSlots = kGridPolygonMaxVertices + 2;

// The lists point either into the terrain's own vertices or into the slots here, which hold
// crossings and copies. The next polygon overwrites them, so the request must be drawn first.
struct HandOff {
  RKProjectedPoint points[kHandOffSlots];
  GFXPolyTexCoord texCoords[kHandOffSlots];
  GFXPolyShade shades[kHandOffSlots];
  GFXPolyShade flatShade;
  GFXPolyVertex* vertexList[kHandOffSlots];
  GFXPolyTexCoord* texList[kHandOffSlots];
  GFXPolyShade* shadeList[kHandOffSlots];
  GFXPolygon request;
};
HandOff gHandOff;

// The assertion below compares sizes only, so a change to the field order of one type must be
// matched in the other.
GFXPolyVertex* AsVertex(RKProjectedPoint* p) { return reinterpret_cast<GFXPolyVertex*>(p); }
static_assert(sizeof(RKProjectedPoint) == sizeof(GFXPolyVertex), "a projected point is a vertex");

bool IsBehind(const GridVertex* v) { return (v->outcode & 1u) != 0; }

// The crossing of an edge from outside vertex a to inside vertex b, in slot n.
void AddCrossing(const GridPolygon& poly, const GridVertex* a, const GridVertex* b,
                 const GFXPolyTexCoord* ta, const GFXPolyTexCoord* tb, bool texture, i32 n) {
  RKCamera* camera = gCurrentCamera;
  const f32 nearDistance = camera->GetNearDistance();
  // The outcodes must agree with the camera depths, or the divisor could be 0. With near at 1, a
  // at -1 and b at 3, t is 0.5.
  const f32 t = (nearDistance - a->camera.y) / (b->camera.y - a->camera.y);
  // The depth is set to the near distance itself and not interpolated, so rounding cannot leave
  // the point in front of the near plane.
  const Point3F p(a->camera.x + (b->camera.x - a->camera.x) * t, nearDistance,
                  a->camera.z + (b->camera.z - a->camera.z) * t);
  camera->ProjectPoint(p, &gHandOff.points[n]);
  gHandOff.vertexList[n] = AsVertex(&gHandOff.points[n]);
  if (texture) {
    gHandOff.texCoords[n].u = ta->u + (tb->u - ta->u) * t;
    gHandOff.texCoords[n].v = ta->v + (tb->v - ta->v) * t;
    gHandOff.texList[n] = &gHandOff.texCoords[n];
  }
  GFXPolyShade& s = gHandOff.shades[n];
  s = a->shade;
  // The cast drops the fraction: 10 and 15 at t 0.5 give 12.
  auto lerp = [t](i32 x, i32 y) { return static_cast<i32>(x + (y - x) * t); };
  if (poly.hasShades) {
    s.haze = lerp(a->shade.haze, b->shade.haze);
    if (poly.material->type == kMaterialSmooth) {
      s.red = lerp(a->shade.red, b->shade.red);
      s.green = lerp(a->shade.green, b->shade.green);
      s.blue = lerp(a->shade.blue, b->shade.blue);
    }
  }
  gHandOff.shadeList[n] = &s;
}

// Stores pointers, not copies, so the polygon's vertices must stay unchanged until the request has
// been drawn.
void AddExisting(const GridPolygon& poly, i32 i, bool texture, i32 n) {
  GridVertex* v = poly.vertices[i];
  gHandOff.vertexList[n] = AsVertex(&v->projected);
  gHandOff.shadeList[n] = &v->shade;
  if (texture) gHandOff.texList[n] = poly.texCoords[i];
}

i32 ClipNear(const GridPolygon& poly, bool texture) {
  i32 n = 0;
  i32 prev = poly.count - 1;
  // Each step emits the start of the edge if it is inside, then the crossing if there is one. A
  // triangle with only vertex 0 behind gives vertex 2, the crossing of 2-0, the crossing of 0-1
  // and vertex 1: four in all, beginning with the last vertex.
  for (i32 cur = 0; cur < poly.count; prev = cur++) {
    const GridVertex* a = poly.vertices[prev];
    const GridVertex* b = poly.vertices[cur];
    const bool outA = IsBehind(a), outB = IsBehind(b);
    if (!outA) AddExisting(poly, prev, texture, n++);
    if (outA != outB) {
      // Ordered from outside to inside whichever way the edge is walked, so two polygons sharing
      // an edge in opposite directions compute the same crossing and leave no crack.
      const GridVertex* outside = outA ? a : b;
      const GridVertex* inside = outA ? b : a;
      const i32 io = outA ? prev : cur, ii = outA ? cur : prev;
      AddCrossing(poly, outside, inside, poly.texCoords[io], poly.texCoords[ii], texture, n++);
    }
  }
  return n;
}

struct ModeFlags {
  u32 flags;
  bool textured;
  bool counts;
};

// Shades change the flags of modes 1 and 2 only. The second field chooses between texture and
// colour index, and the third whether the polygon enters the textured count.
ModeFlags FlagsOfMode(u32 mode, bool shades) {
  switch (mode) {
    case 1:
      return {shades ? 0x240u : 0u, false, false};
    case 2:
      return {shades ? 0x250u : 0u, false, false};
    case 3:
      return {0x1u, false, false};
    case 4:
      return {0x2u, true, false};
    case 5:
      return {0x12u, true, false};
    case 6:
      return {0x3u, true, false};
    case 7:
    case 8:
      return {0x16u, true, true};
    case 9:
      return {0x7u, true, true};
    default:
      // Mode 0 lands here too, but its caller then draws nothing. Other unlisted modes draw in the
      // material's colour with no flags added.
      return {0u, false, false};
  }
}

void DrawOutline(GFXSurface* surface, i32 count, u32 flags, i32 shift) {
  for (i32 i = 0; i < count; ++i) {
    const GFXPolyVertex* a = gHandOff.request.vertices[i];
    const GFXPolyVertex* b = gHandOff.request.vertices[(i + 1) % count];
    // Subpixel coordinates are brought down to whole pixels: with 4 bits, 168 becomes 10.
    const i32 s = (flags & PolySubpixel) ? shift : 0;
    const Point2I from(a->x >> s, a->y >> s), to(b->x >> s, b->y >> s);
    DrawLineOnSurface(surface, &from, &to, gGridMemoryBudget.outlineColour);
  }
}

}  // namespace

void EmitClippedPolygon(const GridPolygon& poly) {
  PolygonTarget* target = gPolygonTarget;
  GFXSurface* surface = PolygonTarget::GetSurface(target);
  if (!surface || !poly.material || poly.count < 3 || poly.count > kGridPolygonMaxVertices) return;
  GFXPolygon& r = gHandOff.request;
  // Cleared each time so that the texture, colour or flags of the previous polygon do not carry
  // over.
  r = GFXPolygon{};
  const i32 subpixel = PolygonTarget::GetSubpixelBits(target);
  u32 flags = PolySubpixel | 0x3000u;
  r.subpixelBits = subpixel;
  if (poly.hasShades) flags |= PolyHaze;
  if (gGridMemoryBudget.depthFlags) flags |= PolyRegionTest | PolyRegionCover;
  const bool texture = poly.material->kind == kMaterialTexture;
  i32 count = poly.count;
  // Without outcode bits the near clip is skipped and the vertices are used as they are. The
  // clipped count goes up even if nothing survives, and both early returns come before the
  // rectangle clip is changed.
  if (poly.flags & kGridPolygonOutcodes) {
    gGridMemoryBudget.CountClippedPolygon();
    if (!gCurrentCamera) return;
    count = ClipNear(poly, texture);
    if (count < 3) return;
    PolygonTarget::SetRectClip(target, true);
  } else {
    for (i32 i = 0; i < count; ++i) AddExisting(poly, i, texture, i);
    // Rectangle clipping is left out only for a polygon marked as inside the sides that also
    // needed no near clip.
    PolygonTarget::SetRectClip(target, (poly.flags & kGridPolygonInsideSides) == 0);
  }
  if (poly.material->type == kMaterialFlat) {
    // Flat materials take the polygon's colour into the first vertex's record.
    gHandOff.flatShade = *gHandOff.shadeList[0];
    // The colour goes into a copy because shadeList[0] may point at the terrain vertex's own
    // record, which would otherwise keep this polygon's colour. The haze comes along from that
    // record.
    gHandOff.flatShade.red = poly.flatColour[0];
    gHandOff.flatShade.green = poly.flatColour[1];
    gHandOff.flatShade.blue = poly.flatColour[2];
    gHandOff.shadeList[0] = &gHandOff.flatShade;
  }
  if (texture) {
    // Slot i is filled only from texList[i], which is either that slot or the polygon's own
    // coordinate, so no crossing is overwritten before it is copied.
    for (i32 i = 0; i < count; ++i) gHandOff.texCoords[i] = *gHandOff.texList[i];
    for (i32 i = 0; i < count; ++i) gHandOff.texList[i] = &gHandOff.texCoords[i];
  }
  r.vertices = gHandOff.vertexList;
  r.texCoords = gHandOff.texList;
  r.shades = gHandOff.shadeList;
  r.vertexCount = count;
  const ModeFlags mode = FlagsOfMode(poly.material->shadingMode, poly.hasShades != 0);
  // Mode 0 skips the drawing alone; the polygon is still counted and can still be outlined.
  if (poly.material->shadingMode != 0) {
    r.flags = flags | mode.flags;
    if (mode.textured) {
      r.texture = poly.texture;
    } else {
      r.colour = poly.material->GetColourIndex();
    }
    if (mode.counts) gGridMemoryBudget.CountTexturedPolygon();
    DrawPolygonOnSurface(surface, &r);
  }
  gGridMemoryBudget.CountPolygon();
  // Turned back on because the setting stays with the target after this polygon.
  PolygonTarget::SetRectClip(target, true);
  if (gGridMemoryBudget.debugOutlines) DrawOutline(surface, count, r.flags, subpixel);
}
