#include "tools/rkauthor/StockShapes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/rkauthor/RKAuthor.h"

namespace rkauthor {

namespace {

namespace wp = datagen::palette;

using Faces = std::vector<AuthorFace>;

constexpr f64 kPi = 3.14159265358979323846;
f32 Radians(f64 degrees) { return static_cast<f32>(degrees * kPi / 180.0); }

// A point given in metres.
Point3F M(f64 x, f64 y, f64 z) {
  return Point3F(static_cast<f32>(x * kUnitsPerMetre), static_cast<f32>(y * kUnitsPerMetre),
                 static_cast<f32>(z * kUnitsPerMetre));
}

Point3F Cross(const Point3F& a, const Point3F& b) {
  return Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
f64 Dot(const Point3F& a, const Point3F& b) {
  return static_cast<f64>(a.x) * b.x + static_cast<f64>(a.y) * b.y + static_cast<f64>(a.z) * b.z;
}
Point3F Scaled(const Point3F& p, f64 s) {
  return Point3F(static_cast<f32>(p.x * s), static_cast<f32>(p.y * s), static_cast<f32>(p.z * s));
}
Point3F Unit(const Point3F& p) {
  const f64 l = p.Length();
  return l > 0.0 ? Scaled(p, 1.0 / l) : p;
}
Point3F Mean(const std::vector<Point3F>& points) {
  Point3F c(0.0f, 0.0f, 0.0f);
  for (const Point3F& p : points) c += p;
  return points.empty() ? c : Scaled(c, 1.0 / static_cast<f64>(points.size()));
}

// p turned by angle (radians, right-handed) about the axis through origin along axis.
Point3F Rotate(const Point3F& p, const Point3F& origin, const Point3F& axis, f32 angle) {
  const Point3F k = Unit(axis);
  const Point3F v = p - origin;
  const f64 c = std::cos(angle);
  const f64 s = std::sin(angle);
  const Point3F kv = Cross(k, v);
  const f64 kd = Dot(k, v) * (1.0 - c);
  const Point3F r(static_cast<f32>(v.x * c + kv.x * s + k.x * kd),
                  static_cast<f32>(v.y * c + kv.y * s + k.y * kd),
                  static_cast<f32>(v.z * c + kv.z * s + k.z * kd));
  return origin + r;
}

void Add(Faces& faces, const AuthorFace& f) {
  if (f.count >= 3) faces.push_back(f);
}

// A four-corner face when its corners lie in one plane, else two triangles; outward is
// measured from inside, the point the face looks away from.
void AddQuad(Faces& faces, const Point3F& a, const Point3F& b, const Point3F& c, const Point3F& d,
             i32 material, const Point3F& inside) {
  const Point3F centre = Mean({a, b, c, d});
  const Point3F outward = centre - inside;
  const Point3F n = Unit(Cross(b - a, c - a));
  const f64 size = std::max((c - a).Length(), (d - b).Length());
  if (std::fabs(Dot(n, d - a)) <= 1e-4 * size) {
    Add(faces, MakeFace({a, b, c, d}, material, outward));
    return;
  }
  Add(faces, MakeFace({a, b, c}, material, Mean({a, b, c}) - inside));
  Add(faces, MakeFace({a, c, d}, material, Mean({a, c, d}) - inside));
}

// A convex planar polygon as quads (and a last triangle) around its first corner.
void AddPolygon(Faces& faces, const std::vector<Point3F>& ring, i32 material,
                const Point3F& outward) {
  // Corners in line with their neighbours add nothing to the outline and would make pieces
  // with three corners in a row.
  std::vector<Point3F> corners;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point3F& prev = ring[(i + ring.size() - 1) % ring.size()];
    const Point3F& next = ring[(i + 1) % ring.size()];
    const f64 span = (next - prev).Length();
    if (Cross(ring[i] - prev, next - prev).Length() > 1e-6 * span * span)
      corners.push_back(ring[i]);
  }
  const size_t n = corners.size();
  for (size_t i = 1; i + 1 < n; i += 2) {
    if (i + 2 < n) {
      Add(faces,
          MakeFace({corners[0], corners[i], corners[i + 1], corners[i + 2]}, material, outward));
    } else {
      Add(faces, MakeFace({corners[0], corners[i], corners[i + 1]}, material, outward));
    }
  }
}

// A box along three axes about a centre (half sizes along them).
void AddBox(Faces& faces, const Point3F& centre, const Point3F& ax, const Point3F& ay,
            const Point3F& az, i32 material) {
  Point3F c[8];
  for (int i = 0; i < 8; ++i) {
    Point3F p = centre;
    p += Scaled(ax, (i & 1) ? 1.0 : -1.0);
    p += Scaled(ay, (i & 2) ? 1.0 : -1.0);
    p += Scaled(az, (i & 4) ? 1.0 : -1.0);
    c[i] = p;
  }
  const int quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                           {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& q : quads) AddQuad(faces, c[q[0]], c[q[1]], c[q[2]], c[q[3]], material, centre);
}

// A bar of rectangular section from a to b; width lies across `across`.
void AddBar(Faces& faces, const Point3F& a, const Point3F& b, f64 width, f64 depth,
            const Point3F& across, i32 material) {
  const Point3F axis = b - a;
  const Point3F e1 = Unit(Cross(axis, across));
  const Point3F e2 = Unit(Cross(e1, axis));
  Point3F centre = a + b;
  centre *= 0.5f;
  AddBox(faces, centre, Scaled(axis, 0.5), Scaled(e2, width / 2 * kUnitsPerMetre),
         Scaled(e1, depth / 2 * kUnitsPerMetre), material);
}

// A wheel: an octagonal prism about an axis along x.
void AddWheel(Faces& faces, const Point3F& centre, f64 radius, f64 halfWidth, i32 material) {
  std::vector<Point3F> left, right;
  for (int i = 0; i < 8; ++i) {
    const f64 a = (i + 0.5) * kPi / 4.0;
    const Point3F ring(0.0f, static_cast<f32>(std::cos(a) * radius * kUnitsPerMetre),
                       static_cast<f32>(std::sin(a) * radius * kUnitsPerMetre));
    left.push_back(centre + Point3F(static_cast<f32>(-halfWidth * kUnitsPerMetre), 0.0f, 0.0f) +
                   ring);
    right.push_back(centre + Point3F(static_cast<f32>(halfWidth * kUnitsPerMetre), 0.0f, 0.0f) +
                    ring);
  }
  for (int i = 0; i < 8; ++i) {
    const int j = (i + 1) % 8;
    AddQuad(faces, left[i], left[j], right[j], right[i], material, centre);
  }
  AddPolygon(faces, left, material, Point3F(-1.0f, 0.0f, 0.0f));
  AddPolygon(faces, right, material, Point3F(1.0f, 0.0f, 0.0f));
}

// Faces between two rings of equal length; materialOf gives each side's material.
template <typename MaterialOf>
void AddLoft(Faces& faces, const std::vector<Point3F>& a, const std::vector<Point3F>& b,
             const Point3F& insideA, const Point3F& insideB, MaterialOf materialOf) {
  Point3F inside = insideA + insideB;
  inside *= 0.5f;
  const size_t n = a.size();
  for (size_t j = 0; j < n; ++j) {
    const size_t k = (j + 1) % n;
    AddQuad(faces, a[j], a[k], b[k], b[j], materialOf(static_cast<i32>(j)), inside);
  }
}

// ---- The aircraft ----

// The fuselage's stations: y, half width, bottom and top (metres).
struct Station {
  f64 y, w, b, t;
};
constexpr Station kStations[] = {
    {2.35, 0.40, -0.32, 0.10},                               // cowl front
    {1.55, 0.52, -0.55, 0.45},                               // firewall, foot of the windscreen
    {1.20, 0.55, -0.57, 0.60},   {0.60, 0.56, -0.58, 0.86},  // top of the windscreen
    {-0.90, 0.555, -0.55, 0.86},                             // back of the roof
    {-1.60, 0.49, -0.43, 0.79},  {-5.60, 0.06, 0.26, 0.40},  // tail
};
constexpr int kStationCount = sizeof kStations / sizeof kStations[0];

// Linear in y between the stations.
Station FuselageAt(f64 y) {
  for (int i = 0; i + 1 < kStationCount; ++i) {
    const Station& s0 = kStations[i];
    const Station& s1 = kStations[i + 1];
    if (y <= s0.y && y >= s1.y) {
      const f64 t = (s0.y - y) / (s0.y - s1.y);
      return {y, s0.w + (s1.w - s0.w) * t, s0.b + (s1.b - s0.b) * t, s0.t + (s1.t - s0.t) * t};
    }
  }
  return y > kStations[0].y ? kStations[0] : kStations[kStationCount - 1];
}

std::vector<Point3F> Ring(const Station& s) {
  const f64 h = s.t - s.b;
  const f64 xs[10] = {-0.70, 0.70, 1.0, 1.0, 1.0, 0.78, -0.78, -1.0, -1.0, -1.0};
  const f64 zs[10] = {0.0, 0.0, 0.22, 0.50, 0.78, 1.0, 1.0, 0.78, 0.50, 0.22};
  std::vector<Point3F> ring;
  for (int i = 0; i < 10; ++i) ring.push_back(M(xs[i] * s.w, s.y, s.b + zs[i] * h));
  return ring;
}

Point3F RingCentre(const Station& s) { return M(0.0, s.y, (s.b + s.t) / 2); }

Faces Fuselage() {
  Faces faces;
  // Sides of a ring: 0 bottom, 1 and 9 chamfers, 2 and 8 the stripe band, 3 and 7 the window
  // band, 4 and 6 shoulders, 5 the top.
  for (int seg = 0; seg + 1 < kStationCount; ++seg) {
    auto material = [seg](i32 side) -> i32 {
      const bool windowBand = side == 3 || side == 7;
      const bool upper = side == 4 || side == 5 || side == 6;
      if (side == 2 || side == 8) return seg == kStationCount - 2 ? kMatTailStripe : kMatStripe;
      if ((seg == 1 || seg == 2) && upper) return kMatGlass;     // the windscreen
      if (seg >= 2 && seg <= 4 && windowBand) return kMatGlass;  // side windows
      if (seg == 4 && upper) return kMatGlass;                   // the rear window
      return kMatPaint;
    };
    AddLoft(faces, Ring(kStations[seg]), Ring(kStations[seg + 1]), RingCentre(kStations[seg]),
            RingCentre(kStations[seg + 1]), material);
  }
  AddPolygon(faces, Ring(kStations[0]), kMatPaint, Point3F(0.0f, 1.0f, 0.0f));
  AddPolygon(faces, Ring(kStations[kStationCount - 1]), kMatPaint, Point3F(0.0f, -1.0f, 0.0f));
  return faces;
}

// The spinner stands in front of the propeller's disc, clear of it.
constexpr f64 kSpinnerY = 2.47;
constexpr f64 kSpinnerTipY = 2.80;
constexpr f64 kSpinnerRadius = 0.17;
constexpr f64 kThrustLineZ = -0.11;
constexpr f64 kPropellerY = 2.44;

Faces Spinner() {
  Faces faces;
  const Point3F tip = M(0.0, kSpinnerTipY, kThrustLineZ);
  const Point3F axis = M(0.0, kSpinnerY, kThrustLineZ);
  std::vector<Point3F> base;
  for (int i = 0; i < 8; ++i) {
    const f64 a = i * kPi / 4.0;
    base.push_back(
        M(std::cos(a) * kSpinnerRadius, kSpinnerY, kThrustLineZ + std::sin(a) * kSpinnerRadius));
  }
  for (int i = 0; i < 8; ++i) {
    const Point3F& p = base[i];
    const Point3F& q = base[(i + 1) % 8];
    Add(faces, MakeFace({p, q, tip}, kMatSpinner, Mean({p, q, tip}) - axis));
  }
  return faces;
}

// One frame of the propeller: two blades at the angle (radians) in the propeller's plane.
Faces PropellerFrame(f64 angle) {
  Faces faces;
  for (int blade = 0; blade < 2; ++blade) {
    const f64 a = angle + blade * kPi;
    const Point3F dir(static_cast<f32>(std::cos(a)), 0.0f, static_cast<f32>(std::sin(a)));
    const Point3F chord(static_cast<f32>(-std::sin(a)), 0.0f, static_cast<f32>(std::cos(a)));
    const Point3F hub = M(0.0, kPropellerY, kThrustLineZ);
    const Point3F root = hub + Scaled(dir, 0.14 * kUnitsPerMetre);
    const Point3F tip = hub + Scaled(dir, 0.95 * kUnitsPerMetre);
    Point3F mid = root + tip;
    mid *= 0.5f;
    // Wider near the root than at the tip: two boxes.
    Point3F inner = root + mid;
    inner *= 0.5f;
    AddBox(faces, inner, Scaled(dir, 0.2025 * kUnitsPerMetre), Scaled(chord, 0.07 * kUnitsPerMetre),
           Point3F(0.0f, static_cast<f32>(0.015 * kUnitsPerMetre), 0.0f), kMatPropeller);
    Point3F outer = mid + tip;
    outer *= 0.5f;
    AddBox(faces, outer, Scaled(dir, 0.2025 * kUnitsPerMetre), Scaled(chord, 0.05 * kUnitsPerMetre),
           Point3F(0.0f, static_cast<f32>(0.012 * kUnitsPerMetre), 0.0f), kMatPropeller);
  }
  return faces;
}

// ---- Flying surfaces ----

// A station of a slab: spanwise position, leading-edge y, chord to the hinge, bottom z, thickness.
struct SurfaceStation {
  f64 span, le, chord, z0, thickness;
};

// The six-point section of a surface at a station, in the plane normal to the span axis.
// spanAxis 0: span along x (wing, tailplane); the section lies in (y, z).
std::vector<Point3F> Section(const SurfaceStation& s) {
  const f64 c = s.chord;
  const f64 t = s.thickness;
  const f64 ys[6] = {0.0, -0.12, -0.35, -1.0, -1.0, -0.30};
  const f64 zs[6] = {0.35, 0.85, 1.0, 0.55, 0.10, 0.0};
  std::vector<Point3F> points;
  for (int i = 0; i < 6; ++i) points.push_back(M(s.span, s.le + ys[i] * c, s.z0 + zs[i] * t));
  return points;
}

Point3F SectionCentre(const SurfaceStation& s) {
  return M(s.span, s.le - 0.45 * s.chord, s.z0 + 0.5 * s.thickness);
}

// A slab through its stations (ordered by span), capped at both ends.
Faces Slab(const std::vector<SurfaceStation>& stations, i32 material) {
  Faces faces;
  for (size_t i = 0; i + 1 < stations.size(); ++i) {
    AddLoft(faces, Section(stations[i]), Section(stations[i + 1]), SectionCentre(stations[i]),
            SectionCentre(stations[i + 1]), [material](i32) { return material; });
  }
  const bool increasing = stations.back().span > stations.front().span;
  AddPolygon(faces, Section(stations.front()), material,
             Point3F(increasing ? -1.0f : 1.0f, 0.0f, 0.0f));
  AddPolygon(faces, Section(stations.back()), material,
             Point3F(increasing ? 1.0f : -1.0f, 0.0f, 0.0f));
  return faces;
}

// The wing: one slab from tip to tip, level over the cabin, with dihedral outboard.
constexpr f64 kWingRoot = 0.56;
constexpr f64 kTaperStart = 2.6;
constexpr f64 kWingTip = 5.5;
constexpr f64 kWingBottom = 0.86;
constexpr f64 kDihedral = 0.03;
constexpr f64 kControlChord = 0.32;

SurfaceStation WingStation(f64 x) {
  const f64 ax = std::fabs(x);
  const f64 dz = ax > kWingRoot ? (ax - kWingRoot) * kDihedral : 0.0;
  f64 le = 0.55;
  f64 chord = 1.63;
  f64 thickness = 0.20;
  if (ax > kTaperStart) {
    const f64 t = (ax - kTaperStart) / (kWingTip - kTaperStart);
    le = 0.55 + (0.42 - 0.55) * t;
    chord = 1.63 + (1.12 - 1.63) * t;
    thickness = 0.20 + (0.12 - 0.20) * t;
  }
  return {x, le, chord - kControlChord, kWingBottom + dz, thickness};
}

Faces Wing() {
  std::vector<SurfaceStation> stations;
  for (f64 x : {-kWingTip, -kTaperStart, -kWingRoot, kWingRoot, kTaperStart, kWingTip})
    stations.push_back(WingStation(x));
  return Slab(stations, kMatPaint);
}

// A control surface behind a hinge line: a wedge from the hinge (top and bottom of the surface
// it hangs on) to its trailing edge, turned by angle (radians; positive puts the trailing edge
// down, or to the right for a vertical surface) about the hinge.
struct HingeEnd {
  Point3F top, bottom, trailing;
};

Faces Wedge(const HingeEnd& a, const HingeEnd& b, f32 angle, i32 material,
            const Point3F& axisSign) {
  Point3F axis = (a.top + a.bottom) - (b.top + b.bottom);
  axis = Scaled(axis, -0.5);
  if (Dot(axis, axisSign) < 0.0) axis.Negate();
  Point3F origin = a.top + a.bottom;
  origin *= 0.5f;
  auto turn = [&](const Point3F& p) { return Rotate(p, origin, axis, angle); };
  // The hinge side of the surface sits back from the hinge line by its half thickness, so that
  // at any deflection up to 45 degrees it never swings forward into the surface it hangs on.
  auto setBack = [](const HingeEnd& e) {
    Point3F mid = e.top + e.bottom;
    mid *= 0.5f;
    const Point3F chord = Unit(e.trailing - mid);
    const f64 half = (e.top - mid).Length();
    return HingeEnd{e.top + Scaled(chord, half), e.bottom + Scaled(chord, half), e.trailing};
  };
  const HingeEnd sa = setBack(a);
  const HingeEnd sb = setBack(b);
  const std::vector<Point3F> endA = {turn(sa.top), turn(sa.trailing), turn(sa.bottom)};
  const std::vector<Point3F> endB = {turn(sb.top), turn(sb.trailing), turn(sb.bottom)};
  Faces faces;
  const Point3F centreA = Mean(endA);
  const Point3F centreB = Mean(endB);
  AddLoft(faces, endA, endB, centreA, centreB, [material](i32) { return material; });
  Add(faces, MakeFace(endA, material, centreA - centreB));
  Add(faces, MakeFace(endB, material, centreB - centreA));
  return faces;
}

HingeEnd WingHinge(f64 x, f64 trailingChord) {
  const SurfaceStation s = WingStation(x);
  const f64 hingeY = s.le - s.chord;
  return {M(x, hingeY, s.z0 + 0.55 * s.thickness), M(x, hingeY, s.z0 + 0.10 * s.thickness),
          M(x, hingeY - trailingChord, s.z0 + 0.30 * s.thickness)};
}

// Trailing edge down for positive degrees; the axis runs outboard along +x for the right side
// and along -x for the left, so one sign serves both.
Faces WingSurface(f64 inner, f64 outer, f64 degrees, i32 material) {
  const HingeEnd a = WingHinge(inner, kControlChord);
  const HingeEnd b = WingHinge(outer, kControlChord - 0.04);
  // About +x a positive turn lifts +y towards +z, which moves a trailing edge (at -y) down.
  return Wedge(a, b, Radians(degrees), material, Point3F(1.0f, 0.0f, 0.0f));
}

Faces Flaps(f64 degrees) {
  Faces faces = WingSurface(kWingRoot + 0.02, kTaperStart, degrees, kMatPaint);
  Faces left = WingSurface(-(kWingRoot + 0.02), -kTaperStart, degrees, kMatPaint);
  faces.insert(faces.end(), left.begin(), left.end());
  return faces;
}

Faces Aileron(f64 side, f64 degrees) {
  return WingSurface(side * (kTaperStart + 0.05), side * (kWingTip - 0.08), degrees, kMatPaint);
}

// The tailplane and its elevator.
constexpr f64 kStabRoot = 0.17;
constexpr f64 kStabTip = 1.70;
constexpr f64 kStabBottom = 0.27;

SurfaceStation StabStation(f64 x) {
  const f64 t = (std::fabs(x) - kStabRoot) / (kStabTip - kStabRoot);
  const f64 le = -4.55 + (-4.75 + 4.55) * t;
  const f64 hinge = -5.30 + (-5.20 + 5.30) * t;
  return {x, le, le - hinge, kStabBottom, 0.10 + (0.06 - 0.10) * t};
}

Faces Stabiliser(f64 side) {
  return Slab({StabStation(side * kStabRoot), StabStation(side * kStabTip)}, kMatPaint);
}

HingeEnd StabHinge(f64 x, f64 trailingChord) {
  const SurfaceStation s =
      StabStation(std::fabs(x) < kStabRoot ? (x < 0 ? -kStabRoot : kStabRoot) : x);
  const f64 hingeY = s.le - s.chord;
  return {M(x, hingeY, s.z0 + 0.55 * s.thickness), M(x, hingeY, s.z0 + 0.10 * s.thickness),
          M(x, hingeY - trailingChord, s.z0 + 0.30 * s.thickness)};
}

Faces Elevator(f64 degrees) {
  Faces faces;
  for (f64 side : {1.0, -1.0}) {
    Faces half = Wedge(StabHinge(side * 0.12, 0.42), StabHinge(side * kStabTip, 0.30),
                       Radians(degrees), kMatPaint, Point3F(1.0f, 0.0f, 0.0f));
    faces.insert(faces.end(), half.begin(), half.end());
  }
  return faces;
}

// The fin sits on the tail cone; its root follows the cone's top.
constexpr f64 kFinTopZ = 1.85;
f64 ConeTop(f64 y) { return FuselageAt(y).t; }

Faces Fin() {
  Faces faces;
  struct FinStation {
    f64 le, hinge, thickness;
    bool root;
  };
  const FinStation stations[2] = {{-4.10, -5.40, 0.06, true}, {-5.10, -5.55, 0.035, false}};
  auto section = [](const FinStation& s) {
    const f64 ys[5] = {0.0, 0.35, 1.0, 1.0, 0.35};
    const f64 xs[5] = {0.0, 1.0, 0.6, -0.6, -1.0};
    std::vector<Point3F> points;
    for (int i = 0; i < 5; ++i) {
      const f64 y = s.le + (s.hinge - s.le) * ys[i];
      const f64 z = s.root ? ConeTop(y) : kFinTopZ;
      points.push_back(M(xs[i] * s.thickness, y, z));
    }
    return points;
  };
  const std::vector<Point3F> root = section(stations[0]);
  const std::vector<Point3F> top = section(stations[1]);
  const Point3F inside = M(0.0, -5.0, 1.1);
  const size_t n = root.size();
  for (size_t j = 0; j < n; ++j) {
    const size_t k = (j + 1) % n;
    AddQuad(faces, root[j], root[k], top[k], top[j], kMatPaint, inside);
  }
  AddPolygon(faces, top, kMatPaint, Point3F(0.0f, 0.0f, 1.0f));
  return faces;
}

// The rudder hangs on the fin's hinge line from just above the cone to above the fin's top.
HingeEnd RudderHinge(f64 z, f64 hingeY, f64 chord, f64 thickness) {
  return {M(thickness, hingeY, z), M(-thickness, hingeY, z), M(0.0, hingeY - chord, z)};
}

// Above the elevator at full up deflection.
constexpr f64 kRudderBottomZ = 0.53;
constexpr f64 kRudderTopZ = 1.92;

Faces Rudder(f64 degrees) {
  // About +z a positive turn takes -y (the trailing edge) towards +x: to the right.
  return Wedge(RudderHinge(kRudderBottomZ, -5.40, 0.50, 0.036),
               RudderHinge(kRudderTopZ, -5.56, 0.40, 0.021), Radians(degrees), kMatPaint,
               Point3F(0.0f, 0.0f, 1.0f));
}

// ---- Gear, struts, lights ----

Faces Gear() {
  Faces faces;
  for (f64 side : {1.0, -1.0}) {
    AddBar(faces, M(side * 0.44, -0.35, -0.53), M(side * 1.17, -0.40, -1.02), 0.10, 0.04,
           Point3F(0.0f, 1.0f, 0.0f), kMatMetal);
    AddWheel(faces, M(side * 1.25, -0.40, -1.05), 0.25, 0.08, kMatTyre);
  }
  AddBar(faces, M(0.0, 1.95, -0.42), M(0.0, 2.05, -0.97), 0.07, 0.07, Point3F(1.0f, 0.0f, 0.0f),
         kMatMetal);
  AddWheel(faces, M(0.0, 2.05, -1.10), 0.20, 0.07, kMatTyre);
  return faces;
}

Faces Struts() {
  Faces faces;
  for (f64 side : {1.0, -1.0}) {
    AddBar(faces, M(side * 0.54, -0.05, -0.34), M(side * 2.55, 0.02, 0.90), 0.10, 0.035,
           Point3F(0.0f, 1.0f, 0.0f), kMatMetal);
  }
  return faces;
}

// A small light: a box of half sizes hx, hy, hz (metres) at p.
Faces Lamp(const Point3F& p, f64 hx, f64 hy, f64 hz, i32 material) {
  Faces faces;
  AddBox(faces, p, Point3F(static_cast<f32>(hx * kUnitsPerMetre), 0.0f, 0.0f),
         Point3F(0.0f, static_cast<f32>(hy * kUnitsPerMetre), 0.0f),
         Point3F(0.0f, 0.0f, static_cast<f32>(hz * kUnitsPerMetre)), material);
  return faces;
}

Faces Join(Faces a, const Faces& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

f64 TipZ() { return WingStation(kWingTip).z0 + 0.05; }

}  // namespace

// ---- Box ----

u32 BoxColourIndex(i32 material) {
  const u32 colours[kBoxMaterialCount] = {wp::kRedFirst + 3,    wp::kBlueFirst + 2,
                                          wp::kGrassFirst + 12, wp::kYellowFirst + 2,
                                          wp::kOrangeFirst + 1, wp::kGreyFirst + 12};
  return colours[material < 0 ? 0
                              : (material >= kBoxMaterialCount ? kBoxMaterialCount - 1 : material)];
}

RKShape* MakeBoxShape() {
  const f32 h = kBoxHalfSize;
  const Point3F axes[6] = {Point3F(1, 0, 0),  Point3F(-1, 0, 0), Point3F(0, 1, 0),
                           Point3F(0, -1, 0), Point3F(0, 0, 1),  Point3F(0, 0, -1)};
  MeshBuilder builder;
  for (i32 i = 0; i < 6; ++i) {
    const Point3F n = axes[i];
    // Two axes across the face.
    const Point3F u = std::fabs(n.x) > 0.5f ? Point3F(0, 1, 0) : Point3F(1, 0, 0);
    const Point3F v = Cross(n, u);
    const Point3F c = Scaled(n, h);
    std::vector<Point3F> corners = {
        c + Scaled(u, -h) + Scaled(v, -h), c + Scaled(u, h) + Scaled(v, -h),
        c + Scaled(u, h) + Scaled(v, h), c + Scaled(u, -h) + Scaled(v, h)};
    builder.Add(MakeFace(corners, i, n));
  }
  RKMesh* mesh = builder.Build(1);
  if (!mesh) return nullptr;
  auto* shape = new RKShape;
  if (!shape || !shape->AppendChild(mesh)) {
    delete mesh;
    delete shape;
    return nullptr;
  }
  FitTreeBounds(shape);
  return shape;
}

RKMaterialList* MakeBoxMaterials() {
  MaterialListBuilder builder(kBoxMaterialCount);
  for (i32 i = 0; i < kBoxMaterialCount; ++i)
    builder.Add(MakePaletteMaterial(BoxColourIndex(i), kMaterialFlat));
  return builder.Build();
}

// ---- 172R ----

const std::vector<u32>& Get172RSequenceLengths() {
  static const std::vector<u32> lengths = [] {
    std::vector<u32> l(k172RSequenceCount, 1);
    l[kNodePropeller] = 24;
    l[kNodeNavLights] = 2;
    l[kNodeStrobes] = 2;
    l[kNodeBeacon] = 2;
    l[kNodeLandingLight] = 2;
    l[kNodeTaxiLight] = 2;
    l[kNodeLeftAileron] = 7;
    l[kNodeRightAileron] = 7;
    l[kNodeElevator] = 9;
    l[kNodeRudder] = 11;
    l[kNodeFlaps] = 13;
    l[kNodeTailLight] = 12;
    return l;
  }();
  return lengths;
}

ShapeComposer Compose172R() {
  ShapeComposer composer;
  composer.AddStatic("fuselage", Fuselage());
  composer.AddStatic("spinner", Spinner());
  composer.AddStatic("wing", Wing());
  composer.AddStatic("struts", Struts());
  composer.AddStatic("stabiliser left", Stabiliser(-1.0));
  composer.AddStatic("stabiliser right", Stabiliser(1.0));
  composer.AddStatic("fin", Fin());
  composer.AddStatic("gear", Gear());

  // Propeller: 12 starting frames a quarter-blade apart, then 12 running frames that jump
  // far enough round to blur.
  std::vector<Faces> propeller;
  for (int i = 0; i < 12; ++i) propeller.push_back(PropellerFrame(i * kPi / 12.0));
  for (int i = 0; i < 12; ++i)
    propeller.push_back(PropellerFrame(i * 7.0 * kPi / 12.0 + kPi / 24.0));
  composer.AddAnimated(kNodePropeller, propeller);

  // Ailerons: frames 1..3 trailing edge up, 4..6 down.
  const f64 aileronDegrees[7] = {0, -7, -14, -20, 5, 10, 15};
  for (i32 node : {kNodeLeftAileron, kNodeRightAileron}) {
    const f64 side = node == kNodeLeftAileron ? -1.0 : 1.0;
    std::vector<Faces> frames;
    for (f64 d : aileronDegrees) frames.push_back(Aileron(side, d));
    composer.AddAnimated(node, frames);
  }
  // Elevator: 1..4 up, 5..8 down.
  const f64 elevatorDegrees[9] = {0, -7, -14, -21, -28, 5, 10, 15, 23};
  std::vector<Faces> elevator;
  for (f64 d : elevatorDegrees) elevator.push_back(Elevator(d));
  composer.AddAnimated(kNodeElevator, elevator);
  // Rudder: 1..5 to the right, 6..10 to the left.
  const f64 rudderDegrees[11] = {0, 4.8, 9.6, 14.4, 19.2, 24, -4.8, -9.6, -14.4, -19.2, -24};
  std::vector<Faces> rudder;
  for (f64 d : rudderDegrees) rudder.push_back(Rudder(d));
  composer.AddAnimated(kNodeRudder, rudder);
  // Flaps: 2.5 degrees a frame to 30.
  std::vector<Faces> flaps;
  for (int i = 0; i < 13; ++i) flaps.push_back(Flaps(2.5 * i));
  composer.AddAnimated(kNodeFlaps, flaps);

  // Lights: frame 0 dark lenses, frame 1 lit.
  const f64 tipZ = TipZ();
  composer.AddAnimated(kNodeNavLights,
                       {Join(Lamp(M(-5.53, 0.30, tipZ), 0.03, 0.06, 0.03, kMatRedLensOff),
                             Lamp(M(5.53, 0.30, tipZ), 0.03, 0.06, 0.03, kMatGreenLensOff)),
                        Join(Lamp(M(-5.535, 0.30, tipZ), 0.035, 0.07, 0.035, kMatNavRedOn),
                             Lamp(M(5.535, 0.30, tipZ), 0.035, 0.07, 0.035, kMatNavGreenOn))});
  composer.AddAnimated(kNodeStrobes,
                       {Join(Lamp(M(-5.53, 0.12, tipZ), 0.025, 0.04, 0.025, kMatLensOff),
                             Lamp(M(5.53, 0.12, tipZ), 0.025, 0.04, 0.025, kMatLensOff)),
                        Join(Lamp(M(-5.56, 0.12, tipZ), 0.06, 0.08, 0.06, kMatStrobeOn),
                             Lamp(M(5.56, 0.12, tipZ), 0.06, 0.08, 0.06, kMatStrobeOn))});
  composer.AddAnimated(kNodeBeacon,
                       {Lamp(M(0.0, -5.30, kFinTopZ + 0.04), 0.03, 0.05, 0.04, kMatRedLensOff),
                        Lamp(M(0.0, -5.30, kFinTopZ + 0.05), 0.045, 0.07, 0.05, kMatNavRedOn)});
  const SurfaceStation lampStation = WingStation(-1.7);
  const f64 lampZ = lampStation.z0 + 0.35 * lampStation.thickness;
  composer.AddAnimated(
      kNodeLandingLight,
      {Lamp(M(-1.60, lampStation.le + 0.015, lampZ), 0.06, 0.015, 0.03, kMatLensOff),
       Lamp(M(-1.60, lampStation.le + 0.02, lampZ), 0.065, 0.02, 0.035, kMatWhiteOn)});
  composer.AddAnimated(
      kNodeTaxiLight,
      {Lamp(M(-1.80, lampStation.le + 0.015, lampZ), 0.05, 0.015, 0.03, kMatLensOff),
       Lamp(M(-1.80, lampStation.le + 0.02, lampZ), 0.055, 0.02, 0.035, kMatWhiteOn)});
  // The tail light sits on the tail cone's end, under the rudder and between the elevator's
  // halves, clear of both whatever they do: lit on the rudder's frames, then off.
  std::vector<Faces> tail;
  const Station& end = kStations[kStationCount - 1];
  const Point3F tailLamp = M(0.0, end.y - 0.025, (end.b + end.t) / 2);
  for (size_t i = 0; i < std::size(rudderDegrees); ++i)
    tail.push_back(Lamp(tailLamp, 0.02, 0.025, 0.025, kMatWhiteOn));
  tail.push_back(Lamp(tailLamp, 0.02, 0.025, 0.025, kMatLensOff));
  composer.AddAnimated(kNodeTailLight, tail);

  return composer;
}

RKShape* Make172RShape(ComposeReport* report) {
  return Compose172R().BuildTree(Get172RSequenceLengths(), report);
}

RKMaterialList* Make172RMaterials() {
  // The software rasteriser draws flat-shaded colour faces unshaded; smooth faces whose corners
  // all carry the face's normal come out evenly lit, face by face.
  const u32 shaded = kMaterialSmooth;
  MaterialListBuilder builder(kMat172RCount);
  builder.Add(MakePaletteMaterial(wp::kWorldWhite, shaded));           // paint
  builder.Add(MakePaletteMaterial(wp::kBlueFirst + 2, shaded));        // stripe
  builder.Add(MakePaletteMaterial(wp::kSkyFirst + 2, shaded));         // glass
  builder.Add(MakePaletteMaterial(wp::kGreyFirst + 3, shaded));        // propeller
  builder.Add(MakePaletteMaterial(wp::kRedFirst + 3, shaded));         // spinner
  builder.Add(MakePaletteMaterial(wp::kWorldBlack + 3, shaded));       // tyres
  builder.Add(MakePaletteMaterial(wp::kGreyFirst + 11, shaded));       // struts and legs
  builder.Add(MakePaletteMaterial(wp::kLightRed, kMaterialUnlit));     // lit red
  builder.Add(MakePaletteMaterial(wp::kLightGreen, kMaterialUnlit));   // lit green
  builder.Add(MakePaletteMaterial(wp::kLightWhite, kMaterialUnlit));   // lit white
  builder.Add(MakePaletteMaterial(wp::kGreyFirst + 8, shaded));        // dark lens
  builder.Add(MakePaletteMaterial(wp::kRedFirst + 1, shaded));         // dark red lens
  builder.Add(MakePaletteMaterial(wp::kGrassFirst + 6, shaded));       // dark green lens
  builder.Add(MakePaletteMaterial(wp::kLightStrobe, kMaterialUnlit));  // strobe flash
  builder.Add(MakePaletteMaterial(wp::kRedFirst + 3, shaded));         // tail stripe
  return builder.Build();
}

}  // namespace rkauthor
