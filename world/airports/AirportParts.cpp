/*
 * Builds the vertices, polygons and lights of taxiways and runways, and works out how some of them
 * look from a given eye. The constructors do the building: a runway record is decoded into two
 * ends, then surface, markings and lights append to the same vertex and texture arrays, which have
 * to stay equally long. A light names its vertex and sits in a list by the way it faces: A for a
 * landing at the first end, B for one at the second, omni for both. Glide-slope lights receive
 * their colour later, from ColourGlideSlopes.
 */
#include "world/airports/AirportParts.h"

#include <algorithm>
#include <cmath>

namespace Airport {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kIntensity[6] = {0.0f, 0.4096f, 0.512f, 0.64f, 0.8f, 1.0f};
// Index into kIntensity, so it has to stay within 0..5; SetLightLevel keeps it there.
int gLightLevel = 3;
uint32_t gLightPhase = 1;

constexpr float Ft(float feet) { return feet * kFeet; }
// Texture coordinates are written as texel numbers of an image whose last texel, 255, maps to 1.0.
constexpr float Texel(float n) { return n / 255.0f; }

// Glide angles in degrees by entry: 1-2 3.5, 3-4 3.25, 5-6 3.0, 7-8 2.75, 9-10 2.5.
constexpr float kGlideDegrees[11] = {0,    3.5f,  3.5f,  3.25f, 3.25f, 3.0f,
                                     3.0f, 2.75f, 2.75f, 2.5f,  2.5f};

}  // namespace

int GetLightLevel() { return gLightLevel; }
float GetLightIntensity() { return kIntensity[gLightLevel]; }
// A level outside 0..5 falls back to 3 instead of being clamped to the nearer end.
void SetLightLevel(int level) { gLightLevel = level < 0 || level > 5 ? 3 : level; }
void CycleLightLevel() { SetLightLevel(gLightLevel == 5 ? 0 : gLightLevel + 1); }
uint32_t GetLightPhase() { return gLightPhase; }
void SetLightPhase(uint32_t phase) { gLightPhase = phase; }
// The phase is a single bit that walks through 1, 2, 4 up to 32768 and starts again at 1, so a
// full cycle has 16 steps, one for each bit of a light's mask.
void AdvanceLightPhase() { gLightPhase = gLightPhase >= 32768 ? 1 : gLightPhase * 2; }

// An entry outside 1..10 gives angle 0, which makes the glide path horizontal.
float GlideAngle(int entry) {
  return entry >= 1 && entry <= 10 ? kGlideDegrees[entry] * kPi / 180.0f : 0.0f;
}

// d runs from the light to the eye. The colour depends on which side of the entry's glide path the
// eye is: plain red or white without glide, otherwise a value from 0 (below) to 254 (above) with
// 127 on the path.
uint8_t GlideSlopeColour(const Point3F& d, int entry, bool glide) {
  const float t = GlideAngle(entry);
  const float h = std::sqrt(d.x * d.x + d.y * d.y);
  // Signed distance of the eye from the sloping plane, measured at right angles to it: positive
  // above the path, negative below.
  const float v = d.z * std::cos(t) - h * std::sin(t);
  if (!glide) return v < 0.0f ? kRed : kWhite;
  const float r = std::sqrt(h * h + d.z * d.z);
  // An eye standing on the light sees it on the path.
  const float q = r > 0.0f ? v / r : 0.0f;
  if (q < -0.0005f) return 0;
  if (q > 0.0005f) return 254;
  // Dividing by the range made q the sine of the angle off the path, so the blend is equally
  // narrow at any distance. Halfway up the band, q = 0.00025 gives 63 + 127 = 190.
  return static_cast<uint8_t>(static_cast<int>(127.0f * q / 0.0005f) + 127);
}

// Fades markings seen far off the z axis, measured from a point 100 units behind the origin. True
// means alpha was set (0 or a partial value); false means the marking is unfaded and alpha was
// left untouched, so the caller needs its own default.
bool MarkingFade(float x, float z, float* alpha) {
  static const float kSin = std::sin(6.0f * kPi / 180.0f), kCos = std::cos(6.0f * kPi / 180.0f);
  const float zEye = z + 100.0f;
  const float r = std::sqrt(zEye * zEye + x * x);
  if (r <= 0.0f) return false;
  // The two planes lean 6 degrees in from the sides, one for each sign of x. q is the sine of the
  // angle to the plane: a point 84 degrees off the axis lies on it and gets 0.5, and the ramp
  // reaches 0 near 87 degrees and ends near 81.
  for (const float sx : {kSin, -kSin}) {
    const float q = (zEye * kCos - x * sx) / r;
    if (q < -0.05f) {
      *alpha = 0.0f;
      return true;
    }
    if (q <= 0.05f) {
      *alpha = 0.5f + 0.5f * q / 0.05f;
      return true;
    }
  }
  return false;
}

// ---- AirportPart ----

AirportPart::AirportPart(const Matrix2F& p, float z, int fan, int chroma)
    : placement(p), elevation(z), fanFlag(fan), chromaIndex(chroma) {}

// Takes part-local x and y through the placement; z is stored as given, since the placement is
// only two-dimensional. Each caller must add one texture coordinate for the vertex, or the two
// arrays drift apart.
int AirportPart::AddVertex(float x, float y, float z) {
  const float px = x * placement.m00 + y * placement.m10 + placement.tx;
  const float py = x * placement.m01 + y * placement.m11 + placement.ty;
  vertices.emplace_back(px, py, z);
  return static_cast<int>(vertices.size()) - 1;
}

// The corners go in strip order, the yb edge first, so the part must have fanFlag 0 for them to
// form a rectangle. sa and ta belong to xa and ya, sb and tb to xb and yb. Swapping both pairs of
// ends turns the image by 180 degrees and keeps the winding.
void AirportPart::AddQuad(int material, float xa, float xb, float ya, float yb, float sa, float sb,
                          float ta, float tb) {
  const int first = AddVertex(xa, yb, elevation);
  AddVertex(xb, yb, elevation);
  AddVertex(xa, ya, elevation);
  AddVertex(xb, ya, elevation);
  texCoords.emplace_back(sa, tb);
  texCoords.emplace_back(sb, tb);
  texCoords.emplace_back(sa, ta);
  texCoords.emplace_back(sb, ta);
  polygons.insert(polygons.end(), {material, first, first + 1, first + 2, first + 3, -1});
}

int AirportPart::GetDrawVertexCount(bool night) const {
  (void)night;
  return static_cast<int>(vertices.size());
}

// Takes in every vertex, lights included, so it belongs after the building is done. A part without
// vertices keeps the bounds it had.
void AirportPart::ComputeBounds() {
  if (vertices.empty()) return;
  Point3F lo = vertices[0], hi = vertices[0], sum(0.0f, 0.0f, 0.0f);
  for (const Point3F& v : vertices) {
    lo = Point3F(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
    hi = Point3F(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    sum = Point3F(sum.x + v.x, sum.y + v.y, sum.z + v.z);
  }
  const float n = static_cast<float>(vertices.size());
  fCenter = Point3F(sum.x / n, sum.y / n, sum.z / n);
  box = Box3F(lo, hi);
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  // The centre is the mean of the vertices, not the middle of the box, so half the diagonal might
  // miss a far corner. The whole diagonal reaches every vertex from any point in the box.
  fRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Reads the flat list of material, vertex indices, -1 for each polygon. A -1 where a material is
// due ends the list, as does the end of the array. Polygons with fewer than three vertices give no
// triangle.
std::vector<AirportPart::Triangle> AirportPart::Triangles() const {
  std::vector<Triangle> out;
  size_t i = 0;
  while (i < polygons.size() && polygons[i] != -1) {
    const int material = polygons[i++];
    std::vector<int> p;
    while (i < polygons.size() && polygons[i] != -1) p.push_back(polygons[i++]);
    ++i;
    for (size_t k = 2; k < p.size(); ++k) {
      Triangle t{material, {0, 0, 0}};
      if (fanFlag) {
        t.v[0] = p[0];
        t.v[1] = p[k - 1];
        t.v[2] = p[k];
      } else if (k % 2 == 0) {
        t.v[0] = p[k - 2];
        t.v[1] = p[k - 1];
        t.v[2] = p[k];
      } else {
        t.v[0] = p[k - 2];
        t.v[1] = p[k];
        t.v[2] = p[k - 1];
      }
      out.push_back(t);
    }
  }
  return out;
}

// Bits 0, 1 and 2 of code say that corner a, b or c is behind the plane. Returns how many corners
// remain: 3 or 4, or 0 with out untouched when all are behind (7) or the code is out of range.
// With a count of 3 the fourth entry is only filler.
int NearPlaneClip(int code, ClipCorner out[4]) {
  // a = 0, b = 1, c = 2; a corner {x, x} stays, {x, y} is the crossing of edge x-y.
  static const ClipCorner kTable[7][4] = {
      {{0, 0}, {1, 1}, {2, 2}, {0, 0}}, {{0, 1}, {1, 1}, {2, 2}, {0, 2}},
      {{0, 0}, {1, 0}, {1, 2}, {2, 2}}, {{1, 2}, {2, 2}, {0, 2}, {0, 0}},
      {{0, 0}, {1, 1}, {2, 1}, {2, 0}}, {{0, 1}, {1, 1}, {2, 1}, {0, 0}},
      {{0, 0}, {1, 0}, {2, 0}, {0, 0}}};
  static const int kCount[7] = {3, 4, 4, 3, 4, 3, 3};
  if (code < 0 || code >= 7) return 0;
  for (int i = 0; i < 4; ++i) out[i] = kTable[code][i];
  return kCount[code];
}

// Cuts the edge at nearZ. t, when wanted, is the fraction of the way from inside to behind, for
// carrying other values to the same point: z of 10 and -10 with nearZ 5 gives 0.25. An edge of
// constant z gives 0.
Point3F NearPlaneCrossing(const Point3F& inside, const Point3F& behind, float nearZ, float* t) {
  const float span = inside.z - behind.z;
  const float f = span != 0.0f ? (inside.z - nearZ) / span : 0.0f;
  if (t) *t = f;
  // z is set to nearZ itself, not interpolated, so rounding cannot leave the new corner behind the
  // plane.
  return Point3F(inside.x + (behind.x - inside.x) * f, inside.y + (behind.y - inside.y) * f, nearZ);
}

// ---- TaxiwayPart ----

namespace {
Matrix2F TaxiwayPlacement(float g) {
  Matrix2F m;
  m.Set(-g, Point2F(0.0f, 0.0f));
  // The translation is zero, so only the four rotation terms need the scale from feet.
  m.m00 *= kFeetToUnits;
  m.m01 *= kFeetToUnits;
  m.m10 *= kFeetToUnits;
  m.m11 *= kFeetToUnits;
  return m;
}
}  // namespace

TaxiwayPart::TaxiwayPart(const TaxiwayMesh& mesh, float g)
    : AirportPart(TaxiwayPlacement(g), 0.0f, 1, 0) {
  const int n = mesh.GetVertexCount();
  for (int i = 0; i < n; ++i) {
    const float x = mesh.xy[static_cast<size_t>(2 * i)],
                y = mesh.xy[static_cast<size_t>(2 * i + 1)];
    // Vertices are added in mesh order to an empty part, so the mesh's polygon indices stay valid
    // without an offset.
    AddVertex(x, y, 0.0f);
    // The texture follows the unplaced mesh coordinates and repeats every 500 of them, so it runs
    // on across neighbouring polygons.
    texCoords.emplace_back(0.002f * x, 0.002f * y);
  }
  polygons.assign(mesh.polygons.begin(), mesh.polygons.end());
  // The last polygon has to be closed even when the mesh leaves its -1 out. An empty mesh becomes
  // a lone -1, which Triangles reads as nothing.
  if (polygons.empty() || polygons.back() != -1) polygons.push_back(-1);
  counts[0] = mesh.dayCount;
  counts[1] = mesh.firstLight;
  counts[2] = mesh.lightCount;
}

uint32_t TaxiwayPart::LightAlpha(int32_t haze) {
  // The product is taken in 64 bits because a large haze times 256 overflows 32. Full haze, 65535,
  // comes to 256 and the clamp brings it down to 255; negative haze gives 0.
  const int64_t a = int64_t{haze} * 256 / 65535;
  return static_cast<uint32_t>(std::clamp<int64_t>(a, 0, 255));
}

// ---- SingleRunway ----

namespace {
// Records that are not in true-north feet already hold usable coordinates and heading. The others
// have their position scaled from feet and turned by -g, as taxiways are, and their heading
// combined with g and negated.
Matrix2F RunwayPlacement(const RwysAirportRecord& a, const RwysRunwayRecord& r, float g) {
  Matrix2F m;
  if (!a.IsTrueNorthFeet()) {
    m.Set(r.heading, Point2F(static_cast<float>(r.x), static_cast<float>(r.y)));
    return m;
  }
  RMatrix2F turn;
  turn.SetRotation(-g);
  const float x = static_cast<float>(r.x) * kFeetToUnits,
              y = static_cast<float>(r.y) * kFeetToUnits;
  m.Set(-(r.heading + g), Point2F(x * turn.m00 + y * turn.m10, x * turn.m01 + y * turn.m11));
  return m;
}
// Indexed by the low two bits of a designator code. 0 means no letter, which is what
// BuildDesignator tests for.
constexpr int kLetterGlyph[4] = {0, 15, 11, 10};
}  // namespace

// The steps depend on their order: Decode supplies the sizes and ends, and BuildLights counts the
// vertices that surface and markings have already added. Lights add no polygons, so the closing -1
// still follows the last marking. An early return leaves the part without geometry and without
// built set.
SingleRunway::SingleRunway(const RwysAirportRecord& airport, const RwysRunwayRecord& r, float g,
                           const RunwaySettings& settings)
    : AirportPart(RunwayPlacement(airport, r, g), 0.0f, 0, (r.surface & 3) != 0 ? 86 : 81) {
  // A runway without extent has no surface to draw, and its counts would divide by zero.
  if (r.width <= 0 || r.length <= 0) return;
  Decode(r, settings);
  BuildSurface();
  BuildMarkings();
  BuildLights();
  polygons.push_back(-1);
  built = true;
}

// In part-local coordinates the runway lies along y, centred on 0, with the first end at -L/2 and
// the second at L/2. Each end has 15 bits of r.lights, the second end's fields being the first's
// moved up by 15.
void SingleRunway::Decode(const RwysRunwayRecord& r, const RunwaySettings& s) {
  W = Ft(r.width);
  L = Ft(r.length);
  // The marking layout is drawn on a grid of 256 steps across the runway, so it widens with the
  // runway, while sizes through Ft stay fixed.
  u = W / 256.0f;
  surface = r.surface & 3;
  const uint8_t codes[2] = {r.designator1, r.designator2};
  const int16_t d[2] = {r.displacement1, r.displacement2};
  const int markShift[2] = {0, 15};
  for (int i = 0; i < 2; ++i) {
    End& e = ends[i];
    // A code is the runway number times 4 plus a letter choice. 109 gives 109 / 40 = 2, (109 % 40)
    // / 4 = 7 and 109 & 3 = 1: a 27 with the letter glyph 15.
    e.tens = codes[i] / 40;
    e.units = (codes[i] % 40) / 4;
    e.letter = kLetterGlyph[codes[i] & 3];
    e.d = Ft(d[i]);
    e.displaced = d[i] != 0;
    e.bar = e.displaced;
    // Class 1 has all the markings, 2 drops the touchdown-zone marks, 3 also the caution colour, 4
    // keeps only the designator, and 0 and 5 to 7 have none of them.
    const int cls = static_cast<int>((r.lights >> markShift[i]) & 7);
    e.tdzMarks = cls == 1;
    e.caution = cls == 1 || cls == 2;
    e.stripes = cls >= 1 && cls <= 3;
    e.designator = cls >= 1 && cls <= 4;
  }
  ends[0].centreline = (r.lights >> 13) & 1;
  ends[1].centreline = (r.lights >> 28) & 1;
  ends[0].tdzLights = (r.lights >> 14) & 1;
  ends[1].tdzLights = (r.lights >> 29) & 1;
  ends[0].approach = static_cast<int>((r.lights >> 8) & 15);
  ends[1].approach = static_cast<int>((r.lights >> 23) & 15);
  ends[0].glide = static_cast<int>((r.lights >> 3) & 31);
  ends[1].glide = static_cast<int>((r.lights >> 18) & 31);
  ends[0].strobe = (r.lights >> 12) & 1;
  ends[1].strobe = (r.lights >> 27) & 1;
  // The settings are applied last, so they only take things away from what the record asked for.
  // displaced also steers the edge lights, so clearing it changes more than the markings; d keeps
  // its length.
  for (End& e : ends) {
    if (s.markings == 1 || s.markings == 2) e.tdzMarks = e.stripes = false;
    if (s.markings == 2) e.designator = e.displaced = e.bar = false;
    if (s.lighting == 1 || s.lighting == 2) {
      e.centreline = e.tdzLights = false;
      e.approach = e.glide = 0;
    }
  }
  if (s.lighting == 2) edgeLights = false;
}

void SingleRunway::BuildSurface() {
  // A runway shorter than two widths keeps its two end squares, each half its length.
  const float sq = std::min(W, L / 2.0f);
  // The middle's texture repeats a whole number of times, so the pattern is never cut. For 6000 by
  // 150 ft that is 40 repeats over the 5700 ft between the squares, 142.5 ft each. Below two
  // widths there is no middle, and n = 0 also avoids the division.
  middleRepeat = static_cast<int>(L / W + 0.5f);
  const int n = L >= 2.0f * W ? middleRepeat : 0;
  const float step = n > 0 ? (L - 2.0f * W) / static_cast<float>(n) : 0.0f;
  const bool hard = surface != 0;
  auto quad = [&](int material, float y0, float y1, float tNear) {
    // Starting at +x on the y0 edge gives the same winding as AddQuad, which starts at the other
    // edge and the other side.
    const int first = AddVertex(W / 2, y0, elevation);
    AddVertex(-W / 2, y0, elevation);
    AddVertex(W / 2, y1, elevation);
    AddVertex(-W / 2, y1, elevation);
    texCoords.insert(texCoords.end(),
                     {Point2F(1, tNear), Point2F(0, tNear), Point2F(1, 0), Point2F(0, 0)});
    polygons.insert(polygons.end(), {material, first, first + 1, first + 2, first + 3, -1});
  };
  float y = -L / 2;
  quad(hard ? 2 : 5, y, y + sq, 0.995f);
  y += sq;
  if (n > 0) {
    quad(hard ? 1 : 4, y, y + static_cast<float>(n) * step, static_cast<float>(n));
    y += static_cast<float>(n) * step;
  }
  // The last square ends at L/2 itself and so takes up any rounding left in y.
  quad(hard ? 0 : 3, y, L / 2, 0.995f);
}

void SingleRunway::BuildMarkings() {
  // a and b are cursors that move inward from the two ends; each marking is laid at the cursor and
  // then pushes it on, so the order of the blocks is the order on the ground. With stripes, no
  // displacement and no letter, a goes 20, 40, 230, 330 ft from the end, and the centreline starts
  // there.
  float a = -L / 2 + Ft(20), b = L / 2 - Ft(20);
  const End &e1 = ends[0], &e2 = ends[1];
  const float arrows[4][2] = {{-W / 2 + 14 * u, -W / 2 + 60 * u},
                              {-W / 2 + 74 * u, -15 * u},
                              {15 * u, W / 2 - 74 * u},
                              {W / 2 - 60 * u, W / 2 - 14 * u}};
  if (e1.displaced) {
    AddQuad(kMarkMaterial, -23 * u, 23 * u, a, a + e1.d, Texel(209), Texel(255), e1.d / W, 0);
    for (const auto& x : arrows)
      AddQuad(kMarkMaterial, x[0], x[1], a + e1.d - 63 * u, a + e1.d, Texel(209), Texel(255),
              Texel(133), Texel(70));
    a += e1.d;
  }
  if (e2.displaced) {
    // Both the x and the y ends are swapped against the first end, which turns the strip around to
    // face the other landing direction.
    AddQuad(kMarkMaterial, 23 * u, -23 * u, b, b - e2.d, Texel(209), Texel(255), e2.d / W, 0);
    for (const auto& x : arrows)
      AddQuad(kMarkMaterial, x[0], x[1], b - e2.d, b - e2.d + 63 * u, Texel(209), Texel(255),
              Texel(70), Texel(133));
    b -= e2.d;
  }
  if (e1.bar) {
    AddQuad(kMarkMaterial, -W / 2, W / 2, a, a + Ft(10), Texel(98), Texel(153), 0, 1);
    a += Ft(30);
  } else {
    a += Ft(20);
  }
  if (e2.bar) {
    AddQuad(kMarkMaterial, -W / 2, W / 2, b - Ft(10), b, Texel(98), Texel(153), 0, 1);
    b -= Ft(30);
  } else {
    b -= Ft(20);
  }
  if (e1.stripes) {
    AddQuad(kMarkMaterial, -W / 2 + 10 * u, -10 * u, a, a + Ft(150), 0, Texel(98), 0, 1);
    AddQuad(kMarkMaterial, 10 * u, W / 2 - 10 * u, a, a + Ft(150), 0, Texel(98), 0, 1);
    // 150 ft of stripes and a 40 ft gap before the designator.
    a += Ft(190);
  }
  if (e2.stripes) {
    AddQuad(kMarkMaterial, -W / 2 + 10 * u, -10 * u, b - Ft(150), b, 0, Texel(98), 0, 1);
    AddQuad(kMarkMaterial, 10 * u, W / 2 - 10 * u, b - Ft(150), b, 0, Texel(98), 0, 1);
    b -= Ft(190);
  }
  if (e1.designator) BuildDesignator(e1, false, &a);
  if (e2.designator) BuildDesignator(e2, true, &b);
  // Rounded to whole repeats of about 200 ft between the cursors. A gap of 5340 ft gives 27, so
  // the dashes are stretched slightly instead of being cut off.
  const int r = static_cast<int>((b - a) / Ft(200) + 0.5f);
  AddQuad(kMarkMaterial, -Ft(1.5f), Ft(1.5f), a, b, Texel(199), Texel(209), 0,
          static_cast<float>(r));
  // Touchdown-zone marks from the thresholds.
  struct Mark {
    float y0, y1, X, s0, s1;
  };
  // Columns in feet: start and end from the threshold, then the outer edge from the centreline
  // (the inner one is 36 ft), then two texel columns.
  const Mark marks[6] = {{500, 575, 64, 154, 198},   {1000, 1150, 66, 98, 153},
                         {1500, 1575, 53, 154, 182}, {2000, 2075, 53, 154, 182},
                         {2500, 2575, 42, 154, 166}, {3000, 3075, 42, 154, 166}};
  // These marks are measured from the real thresholds, not from the cursors, so the other markings
  // cannot shift them.
  const float T1 = -L / 2 + e1.d, T2 = L / 2 - e2.d;
  for (int i = 0; i < 6; ++i) {
    const Mark& m = marks[i];
    const bool solid = i == 1;
    const float t0 = solid ? 0 : Texel(128), t1 = solid ? 1 : Texel(250);
    if (e1.tdzMarks) {
      // The single marks of 1500 and 2000 ft start their texture at the first texel row.
      const float leftT0 = i == 3 ? Texel(0.512f) : t0, rightT0 = i == 2 ? Texel(0.512f) : t0;
      AddQuad(kMarkMaterial, -Ft(m.X), -Ft(36), T1 + Ft(m.y0), T1 + Ft(m.y1), Texel(m.s0),
              Texel(m.s1), leftT0, t1);
      AddQuad(kMarkMaterial, Ft(36), Ft(m.X), T1 + Ft(m.y0), T1 + Ft(m.y1), Texel(m.s0),
              Texel(m.s1), rightT0, t1);
    }
    if (e2.tdzMarks) {
      AddQuad(kMarkMaterial, -Ft(m.X), -Ft(36), T2 - Ft(m.y1), T2 - Ft(m.y0), Texel(m.s0),
              Texel(m.s1), t0, t1);
      AddQuad(kMarkMaterial, Ft(36), Ft(m.X), T2 - Ft(m.y1), T2 - Ft(m.y0), Texel(m.s0),
              Texel(m.s1), t0, t1);
    }
  }
}

// Lays the letter, if there is one, and then the number at *y and moves *y inward past them: 100
// ft, or 180 with a letter. The letter comes nearest the threshold.
void SingleRunway::BuildDesignator(const End& e, bool second, float* y) {
  auto glyph = [&](int g, float x0, float x1) {
    // The glyph sheet is 4 by 4 cells: glyph 11 is column 3, row 2, at 0.75, 0.5. Half a texel is
    // trimmed from the low edges to keep the neighbouring cell from showing.
    const float cs = static_cast<float>(g & 3) * 0.25f, ct = static_cast<float>(g / 4) * 0.25f;
    const float y0 = second ? *y - Ft(60) : *y, y1 = second ? *y : *y + Ft(60);
    // The second end is read while looking down -y, so both texture directions are reversed.
    if (second)
      AddQuad(kGlyphMaterial, x0, x1, y0, y1, cs + 0.25f, cs + 0.5f / 255, ct + 0.5f / 255,
              ct + 0.25f);
    else
      AddQuad(kGlyphMaterial, x0, x1, y0, y1, cs + 0.5f / 255, cs + 0.25f, ct + 0.25f,
              ct + 0.5f / 255);
  };
  const float sign = second ? -1.0f : 1.0f;
  if (e.letter != 0) {
    glyph(e.letter, -32 * u, 32 * u);
    *y += sign * Ft(80);
  }
  // A number below 10 is one digit in the middle. For two digits the second end puts the tens at
  // +x, which is the left side for its reader.
  if (e.tens == 0) {
    glyph(e.units, -32 * u, 32 * u);
  } else if (!second) {
    glyph(e.tens, -64 * u, 0);
    glyph(e.units, 0, 64 * u);
  } else {
    glyph(e.tens, 0, 64 * u);
    glyph(e.units, -64 * u, 0);
  }
  *y += sign * Ft(100);
}

void SingleRunway::AddLight(float x, float y, uint8_t colourA, uint8_t colourB, uint16_t mask) {
  const uint32_t v = static_cast<uint32_t>(AddVertex(x, y, elevation + Ft(1)));
  texCoords.emplace_back(0.0f, 0.0f);
  // The same colour both ways becomes one omni light instead of two. If both are kNoLight the
  // vertex is still added, but no list refers to it.
  if (colourA == colourB && colourA != kNoLight) {
    omni.push_back({v, mask, colourA, 0});
    return;
  }
  if (colourA != kNoLight) faceA.push_back({v, mask, colourA, 0});
  if (colourB != kNoLight) faceB.push_back({v, mask, colourB, 0});
}

// Goes past AddLight, which would drop the kNoLight colour that holds the place until
// ColourGlideSlopes runs. Exactly one entry is expected to be nonzero; it picks the face.
void SingleRunway::AddGlideSlopeLight(float x, float y, uint8_t entryA, uint8_t entryB) {
  const uint32_t v = static_cast<uint32_t>(AddVertex(x, y, elevation + Ft(1)));
  texCoords.emplace_back(0.0f, 0.0f);
  if (entryA != 0) {
    // A reference is an index in the low 15 bits, with 0x8000 marking faceA. The glide lights are
    // the first in both lists, so their indices stay small.
    glideRefs.push_back(static_cast<uint32_t>(faceA.size()) + 0x8000);
    faceA.push_back({v, 0xFFFF, kNoLight, entryA});
  } else {
    glideRefs.push_back(static_cast<uint32_t>(faceB.size()));
    faceB.push_back({v, 0xFFFF, kNoLight, entryB});
  }
}

// Glide-slope lights have to come first: the counts taken right after them mark where they end
// among the vertices and in each face list.
void SingleRunway::BuildLights() {
  BuildGlideSlope(ends[0], false);
  BuildGlideSlope(ends[1], true);
  counts[0] = static_cast<int>(vertices.size());
  counts[1] = static_cast<int>(faceA.size());
  counts[2] = static_cast<int>(faceB.size());
  if (edgeLights) BuildEdgeLights();
  if (ends[0].centreline || ends[1].centreline) BuildCentreline();
  BuildTouchdown();
  BuildApproach(ends[0], false);
  BuildApproach(ends[1], true);
}

void SingleRunway::BuildGlideSlope(const End& e, bool second) {
  const int code = e.glide;
  // side 1 lies at negative x for the first end and positive x for the second.
  auto sideX = [&](int side) { return (side == 1) != second ? -1.0f : 1.0f; };
  const float T = second ? L / 2 - e.d : -L / 2 + e.d;
  const float in = second ? -1.0f : 1.0f;
  auto box = [&](float along, int entry, float sx, float outside) {
    // Entries of a pair share one angle, so the second end's entry + 1 has the same slope as the
    // first end's.
    const int entryHere = second ? entry + 1 : entry;
    const float x = sx * (W / 2 + Ft(outside));
    AddGlideSlopeLight(x, T + in * Ft(along), second ? 0 : static_cast<uint8_t>(entryHere),
                       second ? static_cast<uint8_t>(entryHere) : 0);
  };
  auto bars = [&](int count, const std::vector<float>& outside, const std::vector<float>& sides) {
    const float along[3] = {200, 900, 1600};
    // The bar nearest the threshold has the shallowest path: 2.5 and 3.0 degrees for two bars,
    // 2.75, 3.0 and 3.25 for three.
    const int twoEntries[2] = {9, 5}, threeEntries[3] = {7, 5, 3};
    for (int b = 0; b < count; ++b)
      for (float sx : sides)
        for (float o : outside) box(along[b], count == 2 ? twoEntries[b] : threeEntries[b], sx, o);
  };
  switch (code) {
    case 3:
    case 4:
    case 6:
    case 16:
    case 18:
      bars(2, {0}, {sideX(1)});
      break;
    case 5:
    case 7:
    case 17:
    case 19:
      bars(2, {0}, {sideX(0)});
      break;
    case 8:
      bars(2, {0, 16}, {sideX(1)});
      break;
    case 9:
      bars(2, {0, 16}, {sideX(0)});
      break;
    case 10:
      bars(3, {50, 66, 82}, {sideX(1)});
      break;
    case 11:
      bars(3, {50, 66, 82}, {sideX(0)});
      break;
    case 12:
    case 14:
    case 13:
    case 15: {
      const float sx = sideX(code == 12 || code == 14 ? 1 : 0);
      const float outside[4] = {55, 85, 115, 145};
      // Four boxes at 3.5, 3.25, 2.75 and 2.5 degrees, steepest nearest the runway. An eye on a 3
      // degree path is below the first two and above the others, so without glide it sees two red
      // and two white.
      const int entries[4] = {1, 3, 7, 9};
      for (int i = 0; i < 4; ++i) box(1000, entries[i], sx, outside[i]);
      break;
    }
    case 22:
      bars(2, {50, 66, 82}, {-1.0f, 1.0f});
      break;
    case 23:
      bars(3, {50, 66, 82}, {-1.0f, 1.0f});
      break;
    default:
      break;
  }
}

// The lights stand W / 30 outside the paved edge. Face A holds what a landing at the first end
// sees, so its own threshold is green and the far end red, and B mirrors this.
void SingleRunway::BuildEdgeLights() {
  const float e = W / 30, x0 = -W / 2 - e, x1 = W / 2 + e, y0 = -L / 2 - e, y1 = L / 2 + e;
  const End &e1 = ends[0], &e2 = ends[1];
  for (int k = 0; k < 4; ++k) {
    const float off = Ft(10.0f * static_cast<float>(k));
    // Before a displaced threshold both faces are red, so AddLight makes it one omni light; the
    // green lights then move to the threshold itself, outside the edge.
    AddLight(x0 + off, y0, e1.displaced ? kRed : kGreen, kRed, 0xFFFF);
    AddLight(x1 - off, y0, e1.displaced ? kRed : kGreen, kRed, 0xFFFF);
  }
  for (int k = 0; k < 4; ++k) {
    const float off = Ft(10.0f * static_cast<float>(k));
    AddLight(x0 + off, y1, kRed, e2.displaced ? kRed : kGreen, 0xFFFF);
    AddLight(x1 - off, y1, kRed, e2.displaced ? kRed : kGreen, 0xFFFF);
  }
  const float T1 = -L / 2 + e1.d, T2 = L / 2 - e2.d;
  for (int k = 0; k < 4 && e1.displaced; ++k) {
    const float off = Ft(10.0f * static_cast<float>(k));
    AddLight(x0 - off, T1, kGreen, kNoLight, 0xFFFF);
    AddLight(x1 + off, T1, kGreen, kNoLight, 0xFFFF);
  }
  for (int k = 0; k < 4 && e2.displaced; ++k) {
    const float off = Ft(10.0f * static_cast<float>(k));
    AddLight(x0 - off, T2, kNoLight, kGreen, 0xFFFF);
    AddLight(x1 + off, T2, kNoLight, kGreen, 0xFFFF);
  }
  // At least one interval: a runway under 200 ft still has its two ends.
  const int n = std::max(1, static_cast<int>((y1 - y0) / Ft(200)));
  // n is rounded down and the length shared out evenly, so from 200 ft up the spacing is never
  // below 200 ft: 6010 ft gives 30 intervals of about 200.3. The corner lights already mark both
  // ends, so the loop skips 0 and n.
  const float s = (y1 - y0) / static_cast<float>(n);
  sideIntervals = n;
  sideSpacing = s;
  for (int i = 1; i < n; ++i) {
    // Amber covers the last nine lights ahead of the landing aircraft, but not past the middle of
    // a short runway. With n = 30, A is amber for 21 to 29 and B for 1 to 9. Red before a
    // displaced threshold is set afterwards and wins.
    uint8_t a = (i > n - 10 && i >= n / 2 && e1.caution) ? kAmber : kWhite;
    if (e1.displaced && static_cast<float>(i) < e1.d / s) a = kRed;
    uint8_t b = (i < 10 && i <= n / 2 && e2.caution) ? kAmber : kWhite;
    if (e2.displaced && static_cast<float>(n - i) < e2.d / s) b = kRed;
    AddLight(x0, y0 + static_cast<float>(i) * s, a, b, 0xFFFF);
    AddLight(x1, y0 + static_cast<float>(i) * s, a, b, 0xFFFF);
  }
}

void SingleRunway::BuildCentreline() {
  const int n = static_cast<int>(L / Ft(50));
  // Lights before a displaced threshold are left out for that direction, but a displacement over
  // 700 ft keeps them. 520 ft gives 10, so A starts at the eleventh light.
  const int k1 = ends[0].d > Ft(700) ? 0 : static_cast<int>(ends[0].d / Ft(50));
  const int k2 = ends[1].d > Ft(700) ? 0 : static_cast<int>(ends[1].d / Ft(50));
  for (int i = 1; i <= n; ++i) {
    uint8_t b = kNoLight, a = kNoLight;
    // B flies toward small i, so these are the lights near the end of its roll: red for the last
    // 19, then red and white in turn up to 59, but only in that half of the runway. A counts from
    // the other end.
    if (ends[1].centreline && i < n - k2) {
      if (i < 20)
        b = kRed;
      else if (i < 60 && i < n / 2)
        b = i % 2 ? kRed : kWhite;
      else
        b = kWhite;
    }
    if (ends[0].centreline && i > k1) {
      if (i > n - 20)
        a = kRed;
      else if (i > n - 60 && i > n / 2)
        a = i % 2 ? kRed : kWhite;
      else
        a = kWhite;
    }
    // What is left over after whole 50 ft steps is split between the ends: 6020 ft has 120 steps
    // and 20 ft spare, so the first light is 60 ft in.
    const float y =
        -L / 2 + (L - Ft(50) * static_cast<float>(n)) / 2 + static_cast<float>(i) * Ft(50);
    if (a != kNoLight || b != kNoLight) AddLight(0.0f, y, a, b, 0xFFFF);
  }
}

void SingleRunway::BuildTouchdown() {
  const float xs[6] = {-46, -41, -36, 36, 41, 46};
  for (int end = 0; end < 2; ++end) {
    const End& e = ends[end];
    if (!e.tdzLights) continue;
    const float span = L - e.d;
    // Rows are 100 ft apart and stop after 3000 ft or halfway along the usable length, whichever
    // is shorter; 4500 ft gives 22 rows.
    const int rows = span >= Ft(6000) ? 30 : static_cast<int>(span / 2 / Ft(100));
    const float T = end == 0 ? -L / 2 + e.d : L / 2 - e.d;
    for (int k = 0; k < rows; ++k) {
      const float y = end == 0 ? T + Ft(100) + static_cast<float>(k) * Ft(100)
                               : T - Ft(100) - static_cast<float>(k) * Ft(100);
      for (float x : xs)
        AddLight(Ft(x), y, end == 0 ? kWhite : kNoLight, end == 0 ? kNoLight : kWhite, 0xFFFF);
    }
  }
}

// outward is measured away from the runway, from the displaced threshold if there is one. The
// light shows only to aircraft landing at that end.
void SingleRunway::AddEndLight(bool second, float x, float outward, uint8_t colour, uint16_t mask) {
  const End& e = ends[second ? 1 : 0];
  const float T = second ? L / 2 - e.d : -L / 2 + e.d;
  const float y = second ? T + outward : T - outward;
  const uint8_t none = kNoLight;
  AddLight(x, y, second ? none : colour, second ? colour : none, mask);
}

void SingleRunway::BuildApproach(const End& e, bool second) {
  auto endStrobes = [&] {
    const End& end = ends[second ? 1 : 0];
    const float T = second ? L / 2 - end.d : -L / 2 + end.d;
    AddLight(-(W / 2 + Ft(40)), T, kStrobe, kStrobe, 0xC0C0);
    AddLight(W / 2 + Ft(40), T, kStrobe, kStrobe, 0xC0C0);
  };
  auto row = [&](float dist, std::initializer_list<float> xs, uint8_t colour) {
    for (float x : xs) AddEndLight(second, Ft(x), Ft(dist), colour, 0xFFFF);
  };
  auto mirrored = [&](float dist, std::initializer_list<float> xs) {
    for (float x : xs) {
      AddEndLight(second, -Ft(x), Ft(dist), kWhite, 0xFFFF);
      AddEndLight(second, Ft(x), Ft(dist), kWhite, 0xFFFF);
    }
  };
  // Lays a green row 5 ft outside the threshold, in mirrored pairs. With a 150 ft runway, spacing
  // 5 and extra 45, (75 + 45) / 5 gives 24 pairs out to 117.5 ft.
  auto threshold = [&](float first, float spacing, float extra) {
    const int m = static_cast<int>((W / 2 + Ft(extra)) / Ft(spacing) + 0.5f);
    for (int j = 0; j < m; ++j) {
      const float x = Ft(first + spacing * static_cast<float>(j));
      AddEndLight(second, -x, Ft(5), kGreen, 0xFFFF);
      AddEndLight(second, x, Ft(5), kGreen, 0xFFFF);
    }
  };
  // Each flasher holds two neighbouring bits, and the farther one the lower bits: 9 and 10 at 1600
  // ft, 1 and 2 at 2400 ft. The phase walks upward, so the order of the bits runs toward the
  // runway.
  auto flashersC = [&] {
    for (int k = 8; k <= 12; ++k)
      AddEndLight(second, 0.0f, Ft(200.0f * static_cast<float>(k)), kStrobe,
                  static_cast<uint16_t>((1u << (26 - 2 * k)) | (1u << (25 - 2 * k))));
  };
  auto systemB = [&](float a, float b, std::initializer_list<float> cross) {
    for (int d = 200; d <= 1400; d += 200) row(static_cast<float>(d), {0, -a, a, -b, b}, kWhite);
    mirrored(1000, cross);
  };
  switch (e.approach) {
    case 1:
    case 2:
    case 3:
      for (int d = 100; d <= 900; d += 100)
        row(static_cast<float>(d), {-46, -41, -36, 36, 41, 46}, kRed);
      for (int d = 100; d <= 2400; d += 100)
        row(static_cast<float>(d), {0, -3.375f, 3.375f, -6.75f, 6.75f}, kWhite);
      mirrored(500, {13, 18, 23, 28});
      mirrored(1000, {15, 20, 25, 30, 35, 40, 45, 50});
      // One bit for each flasher, bit 0 at 2400 ft to bit 14 at 1000 ft; no flasher here uses bit
      // 15.
      for (int k = 10; k <= 24; ++k)
        AddEndLight(second, 0.0f, Ft(100.0f * static_cast<float>(k)), kStrobe,
                    static_cast<uint16_t>(1u << (24 - k)));
      threshold(2.5f, 5, 45);
      break;
    case 4:
    case 5:
      systemB(2.5f, 5, {23, 25.5f, 28, 30.5f, 33});
      if (e.approach == 5)
        for (int k = 5; k <= 7; ++k)
          AddEndLight(second, 0.0f, Ft(200.0f * static_cast<float>(k)), kStrobe,
                      static_cast<uint16_t>((1u << (19 - 2 * k)) | (1u << (18 - 2 * k)) |
                                            (1u << (17 - 2 * k))));
      threshold(5, 10, 10);
      break;
    case 6:
      systemB(2.5f, 5, {23, 25.5f, 28, 30.5f, 33});
      flashersC();
      threshold(5, 10, 10);
      break;
    case 9:
      systemB(3.375f, 6.75f, {15, 20, 25, 30, 35});
      flashersC();
      threshold(5, 10, 10);
      break;
    case 11: {
      // Both bytes of a mask are alike, so the pattern repeats twice in a 16-step cycle. These
      // lights use AddLight with the same colour both ways and so become omni.
      const uint16_t masks[5] = {0x8080, 0x6060, 0x1818, 0x0404, 0x0303};
      const End& end = ends[second ? 1 : 0];
      const float T = second ? L / 2 - end.d : -L / 2 + end.d;
      for (int k = 1; k <= 5; ++k) {
        const float y = second ? T + Ft(300.0f * k) : T - Ft(300.0f * k);
        AddLight(0.0f, y, kStrobe, kStrobe, masks[k - 1]);
      }
      endStrobes();
      break;
    }
    // This code has no approach lights and skips the end strobes too, whatever the strobe bit
    // says; the default case below honours it.
    case 15:
      break;
    default:
      if (e.strobe) endStrobes();
      break;
  }
}

// Needs a new call whenever the eye moves, with the eye in the same placed coordinates as the
// vertices.
void SingleRunway::ColourGlideSlopes(const Point3F& eye, bool glide) {
  for (uint32_t ref : glideRefs) {
    RunwayLight& light = (ref & 0x8000) ? faceA[ref & 0x7FFF] : faceB[ref];
    const Point3F& v = vertices[light.vertex];
    light.colour =
        GlideSlopeColour(Point3F(eye.x - v.x, eye.y - v.y, eye.z - v.z), light.glideEntry, glide);
  }
}

// Lights show at night, and by day only in imc; level 0 turns them off in both.
bool SingleRunway::NightLighting(bool daylight, bool imc) {
  return GetLightLevel() != 0 && !(daylight && !imc);
}

}  // namespace Airport
