// Polygons through the software DrawPolygon: every fill mode on a small quadrilateral and
// triangle with hand-checked images, polygon clipping, and what the front end does with
// requests the fillers cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/raster/RasterFrontEnd.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

using rastertest::Canvas;

struct Poly {
  std::vector<GFXPolyVertex> v;
  std::vector<GFXPolyTexCoord> t;
  std::vector<GFXPolyShade> h;
  std::vector<GFXPolyVertex*> vp;
  std::vector<GFXPolyTexCoord*> tp;
  std::vector<GFXPolyShade*> hp;
  GFXPolygon polygon;

  explicit Poly(const std::vector<std::pair<i32, i32>>& points, u32 flags = 0, u32 colour = 1) {
    for (auto [x, y] : points) {
      v.push_back({x, y, 0, 1.0f});
      // Texture coordinates one texel per pixel of a 256-texel tile.
      t.push_back({static_cast<f32>(x) / 256.0f, static_cast<f32>(y) / 256.0f});
    }
    h.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      vp.push_back(&v[i]);
      tp.push_back(&t[i]);
      hp.push_back(&h[i]);
    }
    polygon.vertices = vp.data();
    polygon.texCoords = tp.data();
    polygon.shades = hp.data();
    polygon.vertexCount = static_cast<i32>(v.size());
    polygon.flags = flags;
    polygon.colour = colour;
  }
  void Intensity(i32 value) {
    for (auto& s : h) s.green = value * 2;  // intensity (green >> 1)
  }
};

// Texel (u, v) = 1 + u + 10 v, with texel 0 in column 3 of the keyed tile.
GFXBitmap* Tile(bool keyed) {
  return rastertest::MakeTile(
      [keyed](int u, int v) { return (keyed && u == 3) ? 0 : (1 + u + 10 * v) & 255; });
}

struct ModeBench {
  std::unique_ptr<GFXPalette> palette = rastertest::MakeShadePalette();
  GFXBitmap* plain = Tile(false);
  GFXBitmap* keyed = Tile(true);
  ModeBench() { rastertest::AddTranslucency(*palette); }
  ~ModeBench() {
    GFXBitmap::Delete(plain, true);
    GFXBitmap::Delete(keyed, true);
  }
  // The 8 by 2 quadrilateral (or its first triangle) in `flags`, on a canvas filled with `fill`.
  std::vector<std::string> Draw(
      u32 flags, u8 fill, bool keyedTile = false, i32 intensity = 0x8000, i32 haze = 0,
      const std::vector<std::pair<i32, i32>>& points = {{0, 0}, {8, 0}, {8, 2}, {0, 2}},
      i32 level = 1) {
    Canvas c(8, 2);
    c->SetWholePalette(palette.get(), 0);
    ClearSurface(c.get(), fill);
    Poly p(points, flags, 5);
    p.Intensity(intensity);
    for (auto& s : p.h) s.haze = haze;
    p.h[0].alphaLevel = level;
    p.polygon.texture = keyedTile ? keyed : plain;
    DrawPolygonOnSurface(c.get(), &p.polygon);
    return c.Rows();
  }
};

struct ModeCase {
  u32 flags;
  bool keyed;
  u8 fill;
  std::vector<std::string> image;
};

// Shade levels add 10 per level: intensity 0.5 is level 2 of Gouraud shading (the vertex shade
// is the intensity shifted by the shade shift) and level 1 of flat shading (a shade row of
// GetShadeRow).
const ModeCase kModeCases[] = {
    {0x00, false, 0, {"55555555", "55555555"}},
    {0x10, false, 0, {"55555555", "55555555"}},  // flat shading does not touch an untextured fill
    {0x01, false, 0, {"pppppppp", "pppppppp"}},  // 5 + 20
    {0x20, false, 1, {"66666666", "66666666"}},  // 5 over 1 through the translucency table
    {0x02, false, 0, {"12345678", "bcdefghi"}},
    {0x03, false, 0, {"lmnopqrs", "vwxyzABC"}},
    {0x0A, true, 9, {"12395678", "bcd9fghi"}},
    {0x0B, true, 9, {"lmn9pqrs", "vwx9zABC"}},
    {0x12, false, 0, {"bcdefghi", "lmnopqrs"}},
    {0x1A, true, 9, {"bcd9fghi", "lmn9pqrs"}},
    {0x22, false, 1, {"23456789", "11111111"}},  // only colours 1 to 8 are translucent
    {0x2A, true, 1, {"23416789", "11111111"}},
    {0x06, false, 0, {"12345678", "bcdefghi"}},
    {0x07, false, 0, {"lmnopqrs", "vwxyzABC"}},
    {0x0E, true, 9, {"12395678", "bcd9fghi"}},
    {0x0F, true, 9, {"lmn9pqrs", "vwx9zABC"}},
    {0x16, false, 0, {"bcdefghi", "lmnopqrs"}},
    {0x1E, true, 9, {"bcd9fghi", "lmn9pqrs"}},
    {0x26, false, 1, {"23456789", "11111111"}},
    {0x2E, true, 1, {"23416789", "11111111"}},
};

TEST(PolygonModes, EveryFillModeOnAQuadrilateral) {
  ModeBench b;
  for (const ModeCase& k : kModeCases) {
    EXPECT_EQ(rastertest::Joined(b.Draw(k.flags, k.fill, k.keyed)), rastertest::Joined(k.image))
        << "flags 0x" << std::hex << k.flags;
  }
}

TEST(PolygonModes, EveryFillModeOnATriangle) {
  // The triangle (0,0) (8,0) (0,2): row 0 is pixels 0 to 7, row 1 pixels 0 to 3; the constant
  // gradients of the whole triangle give the same texels and levels as the quadrilateral.
  ModeBench b;
  for (const ModeCase& k : kModeCases) {
    std::vector<std::string> expected = k.image;
    const char fillChar = rastertest::PixelChar(k.fill);
    for (int x = 4; x < 8; ++x) expected[1][x] = fillChar;
    EXPECT_EQ(
        rastertest::Joined(b.Draw(k.flags, k.fill, k.keyed, 0x8000, 0, {{0, 0}, {8, 0}, {0, 2}})),
        rastertest::Joined(expected))
        << "flags 0x" << std::hex << k.flags;
  }
}

TEST(PolygonModes, HazeInterpolatedPerPixel) {
  ModeBench b;
  // Haze 0.75 in the table's one haze bit: level 1, so 100 is added to every value.
  for (u32 flags : {0x210u, 0x216u}) {
    Canvas c(8, 2);
    c->SetWholePalette(b.palette.get(), 0);
    Poly p({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, flags, 5);
    for (auto& s : p.h) s.haze = 0xC000;
    p.polygon.texture = b.plain;
    DrawPolygonOnSurface(c.get(), &p.polygon);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int base = (flags & PolyTextured) ? 1 + x + 10 * y : 5;
        EXPECT_EQ(c.At(x, y), base + 100) << std::hex << flags << " " << x << "," << y;
      }
    }
  }
}

TEST(PolygonModes, GouraudShadeRunsFromEdgeToEdge) {
  ModeBench b;
  Canvas c(16, 2);
  c->SetWholePalette(b.palette.get(), 0);
  Poly p({{0, 0}, {16, 0}, {16, 2}, {0, 2}}, PolyGouraud, 2);
  p.h[1].green = p.h[2].green = 0x20000;  // intensity 0 on the left, 1.0 on the right
  DrawPolygonOnSurface(c.get(), &p.polygon);
  EXPECT_IMAGE(c, "2222ccccmmmmwwww", "2222ccccmmmmwwww");
}

TEST(PolygonModes, PerspectiveCoordinatesAreExactAtEverySubSpanStart) {
  // 48 pixels wide, w from 1 to 3: sub-spans of 24 with exact quotients at 0 and 24.
  GFXBitmap* columns = rastertest::MakeTile([](int u, int) { return u; });
  Canvas c(48, 1);
  Poly p({{0, 0}, {48, 0}, {48, 1}, {0, 1}}, PolyTextured | PolyPerspective, 1);
  p.v[1].w = p.v[2].w = 3.0f;
  p.t[1].u = p.t[2].u = 48.0f / 256.0f;
  p.polygon.texture = columns;
  DrawPolygonOnSurface(c.get(), &p.polygon);
  // u(x) = 3 x 48 x (x / 48) / (1 + 2 x / 48) texels.
  auto exact = [](f64 x) { return 3.0 * x / (1.0 + 2.0 * x / 48.0); };
  EXPECT_EQ(c.At(0, 0), 0);
  EXPECT_NEAR(c.At(24, 0), exact(24.0), 1.0);
  for (int x = 1; x < 48; ++x) EXPECT_GE(c.At(x, 0), c.At(x - 1, 0)) << x;
  // Far from the affine mapping, which would give column 24 there.
  EXPECT_GT(c.At(24, 0), 30);
  GFXBitmap::Delete(columns, true);
}

TEST(PolygonModes, UnwrappedPerspectiveTexturesOfAnySizeStayInsideTheBitmap) {
  GFXBitmap* small = rastertest::MakeBitmap({"1234", "5678"});
  Canvas c(8, 2);
  Poly p({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, PolyTextured | PolyPerspective, 1);
  p.polygon.texture = small;
  DrawPolygonOnSurface(c.get(), &p.polygon);  // texels 0..7 across a 4-texel bitmap
  EXPECT_IMAGE(c, "12344444", "56788888");
  GFXBitmap::Delete(small, true);
}

// ---- Requests the fillers cannot take ----

TEST(PolygonRequests, EmptyModesDrawNothingAndTranslucentOnesDropTheirShading) {
  ModeBench b;
  const std::vector<int> drawn = {0,  1,  2,  3,  6,  7,  10, 11, 14, 15, 16, 18, 22, 26, 30, 32,
                                  34, 38, 42, 46, 35, 39, 43, 47, 50, 51, 54, 55, 58, 59, 62, 63};
  for (u32 mode = 0; mode < 64; ++mode) {
    const std::vector<std::string> image = b.Draw(mode, 1);
    const bool changed = rastertest::Joined(image) != rastertest::Joined({"11111111", "11111111"});
    const bool expected =
        std::find(drawn.begin(), drawn.end(), static_cast<int>(mode)) != drawn.end();
    EXPECT_EQ(changed, expected) << "mode " << mode;
  }
  // A translucent texture under Gouraud or flat shading is drawn as the plain translucent one.
  EXPECT_EQ(b.Draw(0x33, 1), b.Draw(0x22, 1));
  EXPECT_EQ(b.Draw(0x37, 1), b.Draw(0x26, 1));
}

TEST(PolygonRequests, WalkerAndFillerMustAgree) {
  ModeBench b;
  const std::string untouched = rastertest::Joined({"11111111", "11111111"});
  // Per-pixel haze without flat shading, or with an interpolated shade: no walker publishes
  // what these fillers read.
  for (u32 flags : {0x200u, 0x201u, 0x202u, 0x206u, 0x11u, 0x17u, 0x212u}) {
    EXPECT_EQ(rastertest::Joined(b.Draw(flags, 1, false, 0x8000, 0xC000)), untouched)
        << std::hex << flags;
  }
  // z interpolation only concerns the clipper.
  EXPECT_EQ(b.Draw(0x102, 0), b.Draw(0x02, 0));
}

TEST(PolygonRequests, ShadeLevelsOutOfRangeStayInsideTheTable) {
  ModeBench b;
  // Intensities far above 1.0 and below 0 select the last and the first shade rows.
  EXPECT_EQ(b.Draw(0x01, 0, false, 0x70000),
            (std::vector<std::string>{"zzzzzzzz", "zzzzzzzz"}));  // 5 + 30
  EXPECT_EQ(b.Draw(0x01, 0, false, -0x70000), (std::vector<std::string>{"55555555", "55555555"}));
  EXPECT_EQ(b.Draw(0x12, 0, false, 0x70000), (std::vector<std::string>{"vwxyzABC", "FGHIJKLM"}));
  EXPECT_EQ(b.Draw(0x03, 0, false, 0x1000000), b.Draw(0x03, 0, false, 0x70000));
  // Haze far outside its range, with the palette's own haze level at its last level too.
  b.palette->SetHazeLevel(1);
  for (i32 haze : {0x7FFFFFF0, -0x7FFFFFF0, 0x40000}) {
    for (u32 flags : {0x43u, 0x52u, 0x210u, 0x216u, 0x56u}) b.Draw(flags, 0, false, 0x8000, haze);
  }
}

TEST(PolygonRequests, TranslucencyLevelsOutOfRange) {
  ModeBench b;
  EXPECT_EQ(b.Draw(0x20, 1, false, 0, 0, {{0, 0}, {8, 0}, {8, 2}, {0, 2}}, 0),
            (std::vector<std::string>{"55555555", "55555555"}));  // level 0: opaque
  EXPECT_EQ(b.Draw(0x22, 1, false, 0, 0, {{0, 0}, {8, 0}, {8, 2}, {0, 2}}, -4), b.Draw(0x02, 1));
  for (i32 level : {2, 3, 1000, std::numeric_limits<i32>::max()}) {  // invisible, and beyond
    EXPECT_EQ(b.Draw(0x20, 1, false, 0, 0, {{0, 0}, {8, 0}, {8, 2}, {0, 2}}, level),
              (std::vector<std::string>{"11111111", "11111111"}))
        << level;
  }
  // A fill colour outside the translucent range leaves the destination.
  Canvas c(4, 1);
  c->SetWholePalette(b.palette.get(), 0);
  ClearSurface(c.get(), 2);
  Poly p({{0, 0}, {4, 0}, {4, 1}, {0, 1}}, PolyTranslucent, 200);
  p.h[0].alphaLevel = 1;
  DrawPolygonOnSurface(c.get(), &p.polygon);
  EXPECT_IMAGE(c, "2222");
}

TEST(PolygonRequests, MissingTablesTexturesAndRecordsDrawNothing) {
  ModeBench b;
  Canvas c(8, 2);
  // No palette: the shaded modes have no table.
  for (u32 flags : {0x01u, 0x03u, 0x12u, 0x210u}) {
    Poly p({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, flags, 5);
    p.polygon.texture = b.plain;
    DrawPolygonOnSurface(c.get(), &p.polygon);
  }
  // Wrapped modes need a whole 256 by 256 tile.
  GFXBitmap* small = rastertest::MakeBitmap({"12", "34"});
  for (u32 flags : {0x02u, 0x0Au, 0x0Eu, 0x16u}) {
    Poly p({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, flags, 5);
    p.polygon.texture = small;
    DrawPolygonOnSurface(c.get(), &p.polygon);
  }
  // Textured without a texture or coordinates; shaded without shading records.
  Poly none({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, 0x02, 5);
  DrawPolygonOnSurface(c.get(), &none.polygon);
  none.polygon.texture = b.plain;
  none.polygon.texCoords = nullptr;
  DrawPolygonOnSurface(c.get(), &none.polygon);
  Poly flat({{0, 0}, {8, 0}, {8, 2}, {0, 2}}, 0x10, 5);
  flat.polygon.shades = nullptr;
  DrawPolygonOnSurface(c.get(), &flat.polygon);
  // Too few vertices, none at all, a negative count.
  Poly two({{0, 0}, {8, 2}}, 0, 5);
  DrawPolygonOnSurface(c.get(), &two.polygon);
  two.polygon.vertexCount = -3;
  DrawPolygonOnSurface(c.get(), &two.polygon);
  two.polygon.vertices = nullptr;
  two.polygon.vertexCount = 3;
  DrawPolygonOnSurface(c.get(), &two.polygon);
  EXPECT_EQ(c.CountNot(0), 0);
  GFXBitmap::Delete(small, true);

  // Nothing on a 16-bit surface.
  Canvas wide(4, 2, 16);
  Poly solid({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 0, 5);
  DrawPolygonOnSurface(wide.get(), &solid.polygon);
  EXPECT_EQ(wide.At16(1, 1), 0);
}

TEST(PolygonRequests, HugeCoordinatesAndNonFiniteValuesAreClippedSafely) {
  ModeBench b;
  const i32 big = std::numeric_limits<i32>::max() / 2;
  Canvas c(8, 6, Canvas::Guarded{8});
  c->ClearFlags(GFXSurface::RectClip);  // the surface bounds the polygon all the same
  c->SetWholePalette(b.palette.get(), 0);
  Poly huge({{-big, -big}, {big, -big}, {0, big}}, 0, 7);
  DrawPolygonOnSurface(c.get(), &huge.polygon);
  EXPECT_EQ(c.CountNot(7), 0);
  EXPECT_EQ(c.GuardsChanged(), 0);

  Poly odd({{-big, 3}, {big, 2}, {3, big}}, PolyTextured | PolyPerspective | PolyGouraud, 5);
  odd.polygon.texture = b.plain;
  odd.v[1].w = std::numeric_limits<f32>::quiet_NaN();
  odd.v[2].w = 0.0f;
  odd.t[0].u = std::numeric_limits<f32>::infinity();
  odd.h[1].green = std::numeric_limits<i32>::min();
  DrawPolygonOnSurface(c.get(), &odd.polygon);
  EXPECT_EQ(c.GuardsChanged(), 0);
  Poly sub({{-big, 0}, {big, 0}, {0, 40}}, PolySubpixel, 3);
  sub.polygon.subpixelBits = 40;  // held to the 16 bits a coordinate can carry
  DrawPolygonOnSurface(c.get(), &sub.polygon);
  EXPECT_EQ(c.GuardsChanged(), 0);
  EXPECT_GT(c.CountNot(7), 0);  // the last triangle covers the top rows of the surface
}

TEST(PolygonRequests, LargePolygonsAreDrawnAsAFanOfPieces) {
  auto counting = std::make_unique<GFXPalette>();
  std::vector<u8> row(256);
  for (int d = 0; d < 256; ++d) row[d] = static_cast<u8>(d + 1);
  counting->SetTranslucencyTable(1, 1, 3, row.data());
  auto ring = [](int n) {
    std::vector<std::pair<i32, i32>> points;
    for (int k = 0; k < n; ++k) {
      const f64 a = 2 * M_PI * k / n;
      points.push_back(
          {160 + static_cast<i32>(140 * std::cos(a)), 160 + static_cast<i32>(140 * std::sin(a))});
    }
    return points;
  };
  const auto points = ring(40);
  Canvas whole(40, 40), fan(40, 40);
  whole->SetWholePalette(counting.get(), 0);
  fan->SetWholePalette(counting.get(), 0);
  Poly big(points, PolyTranslucent | PolySubpixel, 1);
  big.polygon.subpixelBits = 3;
  big.h[0].alphaLevel = 1;
  DrawPolygonOnSurface(whole.get(), &big.polygon);
  for (size_t k = 1; k + 1 < points.size(); ++k) {
    Poly tri({points[0], points[k], points[k + 1]}, PolyTranslucent | PolySubpixel, 1);
    tri.polygon.subpixelBits = 3;
    tri.h[0].alphaLevel = 1;
    DrawPolygonOnSurface(fan.get(), &tri.polygon);
  }
  EXPECT_GT(whole.CountNot(0), 800);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(whole.At(x, y), fan.At(x, y)) << x << "," << y;
  }
}

TEST(PolygonRequests, FlagWordsOfTheSurfaceAreAppliedAndStoredBack) {
  Canvas c(4, 2);
  c->polygonFlagsOn = PolyOutline;
  c->polygonFlagsMask = ~static_cast<u32>(PolyTextured);
  Poly p({{0, 0}, {3, 0}, {3, 1}, {0, 1}}, PolyTextured, 6);
  DrawPolygonOnSurface(c.get(), &p.polygon);
  EXPECT_EQ(p.polygon.flags, static_cast<u32>(PolyOutline));
  EXPECT_IMAGE(c, "6666", "6666");  // the outline: lines from each vertex to the next
}

// ---- Clipping ----

struct ClipBench {
  std::vector<GFXPolyVertex> v;
  std::vector<GFXPolyVertex*> vp;
  std::vector<GFXPolyTexCoord> t;
  std::vector<GFXPolyTexCoord*> tp;
  std::vector<GFXPolyShade> h;
  std::vector<GFXPolyShade*> hp;
  RasterPolygon polygon;
  RasterPolygonStore store;

  explicit ClipBench(const std::vector<std::pair<i32, i32>>& points, u32 flags = 0) {
    for (auto [x, y] : points) v.push_back({x, y, 0, 1.0f});
    t.resize(v.size());
    h.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      vp.push_back(&v[i]);
      tp.push_back(&t[i]);
      hp.push_back(&h[i]);
    }
    polygon.vertices = vp.data();
    polygon.texCoords = tp.data();
    polygon.shades = hp.data();
    polygon.vertexCount = static_cast<i32>(v.size());
    polygon.flags = flags;
  }
  std::string Clip(const RectI& bounds) {
    RasterPolygon* x = ClipRasterPolygonX(store, polygon, bounds);
    RasterPolygon* y = ClipRasterPolygonY(store, *x, bounds);
    std::string s;
    for (i32 i = 0; i < y->vertexCount; ++i) {
      s += '(';
      s += std::to_string(y->vertices[i]->x);
      s += ',';
      s += std::to_string(y->vertices[i]->y);
      s += ')';
    }
    return s;
  }
};

TEST(ClipRasterPolygon, KeepsAnInsidePolygonAndCutsTheRest) {
  ClipBench inside({{1, 1}, {5, 1}, {3, 4}});
  EXPECT_EQ(inside.Clip(RectI(0, 0, 8, 8)), "(1,1)(5,1)(3,4)");
  EXPECT_EQ(inside.store.yClip.vertices[0], inside.vp[0]);  // kept vertices are shared

  // One vertex left of the clip: a quadrilateral.
  ClipBench left({{-4, 0}, {4, 0}, {4, 8}});
  EXPECT_EQ(left.Clip(RectI(0, -10, 10, 10)), "(0,4)(0,0)(4,0)(4,8)");

  // A vertex exactly on the line is kept once.
  ClipBench on({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(on.Clip(RectI(0, -1, 10, 10)), "(0,0)(4,0)(4,4)");

  // Nothing left.
  ClipBench away({{20, 20}, {30, 20}, {30, 30}});
  EXPECT_EQ(away.Clip(RectI(0, 0, 10, 10)), "");
}

TEST(ClipRasterPolygon, InterpolatesFromTheOutsideEndAndCarriesTheAttributes) {
  ClipBench b({{-10, 0}, {10, 0}, {10, 10}},
              PolyGouraud | PolyTextured | PolyHazePixel | PolyInterpZ);
  b.h[0].shade = 0;
  b.h[1].shade = 1000;
  b.h[0].haze = 200;
  b.h[1].haze = 0;
  b.t[0].u = 0;
  b.t[1].u = 1;
  b.v[0].z = 100;
  b.v[1].z = 300;
  EXPECT_EQ(b.Clip(RectI(0, -5, 20, 20)), "(0,5)(0,0)(10,0)(10,10)");
  // The entry point on x = 0, half way along the top edge, carries the values half way.
  const GFXPolyVertex* entry = b.store.yClip.vertices[1];
  const GFXPolyShade* shade = b.store.yClip.shades[1];
  EXPECT_EQ(entry->z, 200);
  EXPECT_EQ(shade->shade, 500);
  EXPECT_EQ(shade->haze, 100);
  EXPECT_EQ(b.store.yClip.texCoords[1]->u, 0.5f);
}

TEST(ClipRasterPolygon, EveryVertexCountBoundHolds) {
  // A 12-gon larger than the clip on all four sides gives 16 vertices.
  std::vector<std::pair<i32, i32>> ring;
  for (int k = 0; k < 12; ++k) {
    const f64 a = 2 * M_PI * k / 12;
    ring.push_back({static_cast<i32>(1000 * std::cos(a)), static_cast<i32>(1000 * std::sin(a))});
  }
  ClipBench b(ring);
  b.Clip(RectI(-900, -900, 900, 900));
  EXPECT_EQ(b.store.yClip.polygon.vertexCount, 16);

  // A star crosses the lines too often for any stage: nothing is handed on.
  std::vector<std::pair<i32, i32>> star;
  for (int k = 0; k < 12; ++k) {
    const f64 a = 2 * M_PI * k * 5 / 12;
    star.push_back({static_cast<i32>(1000 * std::cos(a)), static_cast<i32>(1000 * std::sin(a))});
  }
  ClipBench s(star);
  s.Clip(RectI(-500, -500, 500, 500));
  EXPECT_LE(s.store.yClip.polygon.vertexCount, kMaxClippedVertices);

  // Through the draw table: the clipped 12-gon fills the whole canvas.
  Canvas c(10, 10);
  std::vector<std::pair<i32, i32>> pixels;
  for (auto [x, y] : ring) pixels.push_back({5 + x / 100, 5 + y / 100});
  Poly p(pixels, 0, 4);
  DrawPolygonOnSurface(c.get(), &p.polygon);
  EXPECT_EQ(c.CountNot(4), 0);
}

}  // namespace
