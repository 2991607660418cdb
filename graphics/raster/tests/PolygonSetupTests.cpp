// Polygon set-up and coverage: rows and presteps, the three set-ups, the constant gradients,
// an independent check of the fill rule on random triangles, and shared edges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "graphics/raster/EdgeWalkers.h"
#include "graphics/raster/PolygonSetup.h"
#include "graphics/raster/RasterFrontEnd.h"
#include "graphics/raster/tests/RasterTestUtil.h"

namespace {

using rastertest::Canvas;

// A polygon record over its own vertex, texture and shade storage.
struct TestPolygon {
  std::vector<GFXPolyVertex> v;
  std::vector<GFXPolyTexCoord> t;
  std::vector<GFXPolyShade> h;
  std::vector<GFXPolyVertex*> vp;
  std::vector<GFXPolyTexCoord*> tp;
  std::vector<GFXPolyShade*> hp;
  GFXPolygon polygon;

  TestPolygon(std::initializer_list<std::pair<i32, i32>> points, u32 flags = 0, u32 colour = 1) {
    for (auto [x, y] : points) v.push_back({x, y, 0, 1.0f});
    Link(flags, colour);
  }
  explicit TestPolygon(const std::vector<std::pair<i32, i32>>& points, u32 flags = 0,
                       u32 colour = 1) {
    for (auto [x, y] : points) v.push_back({x, y, 0, 1.0f});
    Link(flags, colour);
  }
  void Link(u32 flags, u32 colour) {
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
    polygon.colour = colour;
  }
  GFXPolygon* operator&() { return &polygon; }
};

void Draw(Canvas& c, TestPolygon& p) {
  RectI whole(0, 0, c->GetWidth() - 1, c->GetHeight() - 1);
  c->SetClipRect(&whole);
  DrawPolygonOnSurface(c.get(), &p.polygon);
}

TEST(PolygonSetup, FlatTopTriangleWalksOneSegment) {
  Canvas c(24, 17);
  TestPolygon p({{10, 5}, {20, 5}, {15, 15}}, 0, 7);
  Draw(c, p);
  EXPECT_IMAGE(c, "........................", "........................",
               "........................", "........................", "........................",
               "..........7777777777....", "...........777777777....", "...........77777777.....",
               "............7777777.....", "............777777......", ".............77777......",
               ".............7777.......", "..............777.......", "..............77........",
               "...............7........", "........................", "........................");
}

TEST(PolygonSetup, TheSameTriangleListedCounterClockwiseDrawsNothing) {
  Canvas c(24, 17);
  TestPolygon p({{10, 5}, {15, 15}, {20, 5}}, 0, 7);
  Draw(c, p);
  EXPECT_EQ(c.CountNot(0), 0);
}

TEST(PolygonSetup, RowsAreTheCeilingOfYAndSamplesLieOnWholeRows) {
  // With 3 fraction bits: y = 3.0, 3.25 and 3.875 have rows 3, 4 and 4: only scanline 3 is
  // walked (and its span, at the apex, is empty).
  Canvas c(16, 8);
  TestPolygon thin({{0, 24}, {100, 26}, {40, 31}}, PolySubpixel, 5);
  thin.polygon.subpixelBits = 3;
  Draw(c, thin);
  EXPECT_EQ(c.CountNot(0), 0);
  // With a flat top on y = 3.0 the one scanline has pixels 0 to 12.
  TestPolygon flat({{0, 24}, {100, 24}, {40, 31}}, PolySubpixel, 5);
  flat.polygon.subpixelBits = 3;
  Draw(c, flat);
  EXPECT_IMAGE(c, "................", "................", "................", "5555555555555...",
               "................", "................", "................", "................");

  // A top vertex at y = 2.5 starts on row 3, half a pixel down its edges.
  Canvas d(16, 8);
  TestPolygon top({{40, 20}, {80, 56}, {8, 56}}, PolySubpixel, 5);
  top.polygon.subpixelBits = 3;
  Draw(d, top);
  EXPECT_IMAGE(d, "................", "................", "................", ".....5..........",
               "....555.........", "...55555........", "..5555555.......", "................");
}

TEST(PolygonSetup, SubpixelVerticesArePlacedByTheirFractionBits) {
  // x = 168 with 4 fraction bits is 10.5: the left edge at 10.5 starts pixels at 11.
  Canvas c(24, 8);
  TestPolygon p({{168, 0}, {320, 0}, {320, 96}, {168, 96}}, PolySubpixel, 3);
  p.polygon.subpixelBits = 4;
  Draw(c, p);
  EXPECT_EQ(c.Rows()[2], "...........333333333....");
  EXPECT_EQ(c.Rows()[6], "........................");
}

TEST(PolygonSetup, EdgeStepsUseTheUnroundedSlopeForThePrestep) {
  i32 step = 0, start = 0;
  // A slope of 1/3 pixel per row from x = 0, prestep 0.5.
  EdgeStepFixed(65536.0f / (3 * 65536.0f), 0.5f, 0, 65536, &step, &start);
  EXPECT_EQ(step, 21845);   // 65536 / 3 truncated
  EXPECT_EQ(start, 10922);  // (65536 / 3) x 0.5 truncated, not 21845 / 2 rounded
  f32 fstep = 0, fstart = 0;
  EdgeStepFloat(0.25f, 0.5f, 2.0f, 10.0f, &fstep, &fstart);
  EXPECT_EQ(fstep, 2.0f);
  EXPECT_EQ(fstart, 3.0f);
  EXPECT_EQ(WalkerIndex(0x07), 7);
  EXPECT_EQ(WalkerIndex(0x216), 22);
  EXPECT_EQ(WalkerIndex(0x100), 8);
}

TEST(ComputePlaneGradients, GivesPerPixelStepsAndZeroForATriangleWithoutArea) {
  RasterState s;
  TestPolygon p({{0, 0}, {160, 0}, {0, 160}}, PolyGouraud | PolyTextured | PolySubpixel);
  p.polygon.subpixelBits = 4;  // a 10 by 10 pixel triangle
  p.t[1].u = 10.0f * 65536.0f;
  p.t[2].v = 20.0f * 65536.0f;
  p.h[1].shade = 0x50000;
  ComputePlaneGradients(s, p.polygon);
  EXPECT_FLOAT_EQ(s.spanUStepX, 65536.0f);
  EXPECT_EQ(s.spanUStepXInt, 65536);
  EXPECT_FLOAT_EQ(s.spanVStepX, 0.0f);
  EXPECT_EQ(s.spanShadeStepX, 0x8000);

  TestPolygon line({{0, 0}, {10, 10}, {20, 20}}, PolyGouraud | PolyTextured | PolyHazePixel);
  line.t[1].u = 99.0f;
  s.spanShadeStepX = 7;
  ComputePlaneGradients(s, line.polygon);
  EXPECT_EQ(s.spanUStepX, 0.0f);
  EXPECT_EQ(s.spanShadeStepX, 0);
  EXPECT_EQ(s.spanHazeStepX, 0);
}

// ---- Coverage against the fill rule ----

// Exact fill rule for a clockwise (on screen, y down) triangle with sample points at integer
// pixel positions: inside, or on a left edge (running upwards) or a top edge (flat, running
// right). Distances to edges within `tolerance` pixels (measured along x at the scanline) are
// reported as uncertain: the edge walkers step x with truncated 16.16 slopes.
enum class Rule { Out, In, Uncertain };

Rule FillRule(const f64 (&vx)[3], const f64 (&vy)[3], f64 px, f64 py) {
  bool uncertain = false;
  for (int i = 0; i < 3; ++i) {
    const f64 ax = vx[i], ay = vy[i], bx = vx[(i + 1) % 3], by = vy[(i + 1) % 3];
    const f64 dx = bx - ax, dy = by - ay;
    const f64 e = dx * (py - ay) - dy * (px - ax);
    if (dy == 0) {
      // Horizontal: the top edge (running right) includes its line, the bottom excludes it.
      if (e == 0) {
        if (dx < 0) return Rule::Out;
        continue;
      }
      if (e < 0) return Rule::Out;
      continue;
    }
    // Distance along x from the edge at this scanline, in pixels.
    const f64 distance = e / -dy;
    const f64 rowsDown = std::fabs(py - std::min(ay, by)) + 2;
    const f64 tolerance = rowsDown * 2.0 / 65536.0;
    if (std::fabs(distance) <= tolerance) {
      uncertain = true;
      continue;
    }
    if (e < 0) return Rule::Out;
  }
  return uncertain ? Rule::Uncertain : Rule::In;
}

TEST(Coverage, RandomTrianglesFollowTheTopLeftRule) {
  std::mt19937 random(1234);
  std::uniform_int_distribution<i32> coord(0, 40 * 8);
  i32 compared = 0, uncertain = 0;
  for (int n = 0; n < 300; ++n) {
    i32 x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = coord(random);
      y[i] = coord(random);
    }
    // Every fourth triangle on whole pixels, where edges run through sample points.
    if (n % 4 == 0) {
      for (int i = 0; i < 3; ++i) {
        x[i] &= ~7;
        y[i] &= ~7;
      }
    }
    const i64 cross = static_cast<i64>(x[1] - x[0]) * (y[2] - y[0]) -
                      static_cast<i64>(y[1] - y[0]) * (x[2] - x[0]);
    if (cross == 0) continue;
    if (cross < 0) {
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
    }
    Canvas c(42, 42);
    TestPolygon p({{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}}, PolySubpixel, 1);
    p.polygon.subpixelBits = 3;
    Draw(c, p);
    const f64 vx[3] = {x[0] / 8.0, x[1] / 8.0, x[2] / 8.0};
    const f64 vy[3] = {y[0] / 8.0, y[1] / 8.0, y[2] / 8.0};
    for (i32 py = 0; py < 42; ++py) {
      for (i32 px = 0; px < 42; ++px) {
        const Rule rule = FillRule(vx, vy, px, py);
        if (rule == Rule::Uncertain) {
          ++uncertain;
          continue;
        }
        ++compared;
        ASSERT_EQ(c.At(px, py) != 0, rule == Rule::In)
            << "triangle " << n << " (" << x[0] << "," << y[0] << ") (" << x[1] << "," << y[1]
            << ") (" << x[2] << "," << y[2] << ") pixel " << px << "," << py;
      }
    }
  }
  EXPECT_GT(compared, 300 * 40 * 40 / 2);
  EXPECT_LT(uncertain, compared / 200);
}

// A table that counts: drawing colour 1 translucently adds one to the destination.
std::unique_ptr<GFXPalette> CountingPalette() {
  auto palette = std::make_unique<GFXPalette>();
  std::vector<u8> row(256);
  for (int d = 0; d < 256; ++d) row[d] = static_cast<u8>(d + 1);
  palette->SetTranslucencyTable(1, 1, 3, row.data());
  return palette;
}

void DrawCounting(Canvas& c, GFXPalette* palette, const std::vector<std::pair<i32, i32>>& points,
                  const RectI& clip) {
  TestPolygon p(points, PolySubpixel | PolyTranslucent, 1);
  p.polygon.subpixelBits = 3;
  p.h[0].alphaLevel = 1;
  c->SetWholePalette(palette, 0);
  c->SetClipRect(&clip);
  DrawPolygonOnSurface(c.get(), &p.polygon);
}

TEST(Coverage, TrianglesSharingAnEdgeFillItOnceAndMatchTheirQuad) {
  std::mt19937 random(99);
  std::uniform_int_distribution<i32> coord(-8 * 8, 48 * 8);
  auto palette = CountingPalette();
  for (int n = 0; n < 200; ++n) {
    // A convex quadrilateral: four points around a centre at increasing angles.
    std::vector<std::pair<i32, i32>> quad;
    const f64 cx = coord(random), cy = coord(random);
    // Four points on a circle at increasing angles: convex, and clockwise on screen (y down).
    const f64 start = std::uniform_real_distribution<f64>(0, 1.5)(random);
    const f64 r = std::uniform_real_distribution<f64>(40, 200)(random);
    f64 angle = start;
    for (int k = 0; k < 4; ++k) {
      quad.push_back(
          {static_cast<i32>(cx + r * std::cos(angle)), static_cast<i32>(cy + r * std::sin(angle))});
      if (k < 3) angle += std::uniform_real_distribution<f64>(0.6, 1.6)(random);
    }
    if (angle - start <= M_PI) continue;
    const RectI clip = (n % 2) ? RectI(0, 0, 39, 39) : RectI(5, 7, 30, 33);
    Canvas pair(40, 40), whole(40, 40);
    DrawCounting(pair, palette.get(), {quad[0], quad[1], quad[2]}, clip);
    DrawCounting(pair, palette.get(), {quad[0], quad[2], quad[3]}, clip);
    DrawCounting(whole, palette.get(), quad, clip);
    for (i32 y = 0; y < 40; ++y) {
      for (i32 x = 0; x < 40; ++x) {
        ASSERT_LE(pair.At(x, y), 1) << "quad " << n << " pixel " << x << "," << y;
        const bool inClip =
            x >= clip.Left() && x <= clip.Right() && y >= clip.Top() && y <= clip.Bottom();
        if (!inClip) {
          ASSERT_EQ(pair.At(x, y), 0);
        }
        if (n % 2) {
          ASSERT_EQ(pair.At(x, y), whole.At(x, y)) << "quad " << n << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(Coverage, AFanAroundAVertexLeavesNoGapAndNoOverlap) {
  auto palette = CountingPalette();
  Canvas c(40, 40);
  const RectI clip(0, 0, 39, 39);
  const i32 cx = 20 * 8 + 3, cy = 19 * 8 + 5;
  std::vector<std::pair<i32, i32>> ring;
  for (int k = 0; k < 9; ++k) {
    const f64 a = 2 * M_PI * k / 9;  // clockwise on screen
    ring.push_back(
        {cx + static_cast<i32>(150 * std::cos(a)), cy + static_cast<i32>(150 * std::sin(a))});
  }
  for (int k = 0; k < 9; ++k)
    DrawCounting(c, palette.get(), {{cx, cy}, ring[k], ring[(k + 1) % 9]}, clip);
  Canvas whole(40, 40);
  DrawCounting(whole, palette.get(), ring, clip);
  for (i32 y = 0; y < 40; ++y) {
    for (i32 x = 0; x < 40; ++x) ASSERT_EQ(c.At(x, y), whole.At(x, y)) << x << "," << y;
  }
}

TEST(PolygonSetup, AClippedTriangleKeepsTheGradientsOfTheWholeTriangle) {
  auto palette = rastertest::MakeShadePalette();
  // Shade rises by a quarter level per 4 pixels along x; clipping cuts two corners off.
  Canvas clipped(32, 16), whole(64, 32);
  auto draw = [&](Canvas& c, i32 dx) {
    TestPolygon p({{0 + dx, 0}, {64 + dx, 0}, {0 + dx, 30}}, PolyGouraud, 1);
    p.h[1].green = 0x20000;  // intensity (green >> 1) = 1.0 at the right corner
    c->SetWholePalette(palette.get(), 0);
    Draw(c, p);
  };
  draw(whole, 0);
  draw(clipped, -16);
  // Levels 0 to 3 at (x + 16) / 16 where both drew.
  i32 compared = 0;
  for (i32 y = 0; y < 16; ++y) {
    for (i32 x = 0; x < 32; ++x) {
      if (!clipped.At(x, y) || !whole.At(x + 16, y)) continue;
      EXPECT_EQ(clipped.At(x, y), whole.At(x + 16, y)) << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_EQ(clipped.Rows()[0], "bbbbbbbbbbbbbbbbllllllllllllllll");
}

TEST(PolygonSetup, AQuadrilateralInterpolatesEachSpanFromItsLeftToItsRightEdge) {
  auto palette = rastertest::MakeShadePalette();
  Canvas c(16, 4);
  c->SetWholePalette(palette.get(), 0);
  TestPolygon p({{0, 0}, {16, 0}, {16, 4}, {0, 4}}, PolyGouraud, 2);
  // Intensity 0 on the left, 1.0 (level 4, held at 3) on the right.
  p.h[1].green = p.h[2].green = 0x20000;
  Draw(c, p);
  EXPECT_EQ(c.Rows()[1], "2222ccccmmmmwwww");
}

}  // namespace
