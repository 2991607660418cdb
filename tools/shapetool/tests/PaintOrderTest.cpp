// The aircraft drawn without a depth buffer against the same faces drawn with one: at every eye
// round it, no face that lies farther from the eye may be painted over a nearer one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/RKMaterial.h"
#include "engine3d/RKShape.h"
#include "graphics/tests/RecordingSurface.h"
#include "tools/rkauthor/ShapeComposer.h"
#include "tools/rkauthor/StockShapes.h"
#include "tools/shapetool/ShapeTool.h"

namespace {

constexpr i32 kWidth = 400;
constexpr i32 kHeight = 300;
constexpr i32 kNone = -1;

// The polygons of one drawing, filled in submission order (what the painter leaves) and by
// nearest depth (the reference); one face index per pixel in each.
struct Coverage {
  std::vector<i32> painted = std::vector<i32>(kWidth * kHeight, kNone);
  std::vector<i32> nearest = std::vector<i32>(kWidth * kHeight, kNone);
  std::vector<f32> paintedW = std::vector<f32>(kWidth * kHeight, 0.0f);
  std::vector<f32> nearestW = std::vector<f32>(kWidth * kHeight, 0.0f);
};

// Fills one triangle of screen points (pixels) with its 1/depth at each pixel centre.
void FillTriangle(const f64 (&x)[3], const f64 (&y)[3], const f64 (&w)[3], i32 id, Coverage* c) {
  const f64 area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  if (std::fabs(area) < 1e-9) return;
  const i32 x0 = std::max(0, static_cast<i32>(std::floor(std::min({x[0], x[1], x[2]}))));
  const i32 x1 = std::min(kWidth - 1, static_cast<i32>(std::ceil(std::max({x[0], x[1], x[2]}))));
  const i32 y0 = std::max(0, static_cast<i32>(std::floor(std::min({y[0], y[1], y[2]}))));
  const i32 y1 = std::min(kHeight - 1, static_cast<i32>(std::ceil(std::max({y[0], y[1], y[2]}))));
  for (i32 py = y0; py <= y1; ++py) {
    for (i32 px = x0; px <= x1; ++px) {
      const f64 cx = px + 0.5, cy = py + 0.5;
      const f64 b0 = ((x[1] - cx) * (y[2] - cy) - (x[2] - cx) * (y[1] - cy)) / area;
      const f64 b1 = ((x[2] - cx) * (y[0] - cy) - (x[0] - cx) * (y[2] - cy)) / area;
      const f64 b2 = 1.0 - b0 - b1;
      if (b0 < 0 || b1 < 0 || b2 < 0) continue;
      const f32 depth = static_cast<f32>(b0 * w[0] + b1 * w[1] + b2 * w[2]);
      const size_t at = static_cast<size_t>(py * kWidth + px);
      c->painted[at] = id;
      c->paintedW[at] = depth;
      if (c->nearest[at] == kNone || depth > c->nearestW[at]) {
        c->nearest[at] = id;
        c->nearestW[at] = depth;
      }
    }
  }
}

Coverage Fill(const std::vector<gfxtest::RecordedPolygon>& polygons) {
  Coverage c;
  for (size_t id = 0; id < polygons.size(); ++id) {
    const auto& p = polygons[id];
    const f64 scale = 1.0 / static_cast<f64>(1 << p.subpixelBits);
    for (i32 k = 1; k + 1 < p.vertexCount; ++k) {
      const GFXPolyVertex* v[3] = {&p.vertices[0], &p.vertices[static_cast<size_t>(k)],
                                   &p.vertices[static_cast<size_t>(k + 1)]};
      f64 x[3], y[3], w[3];
      for (int i = 0; i < 3; ++i) {
        x[i] = v[i]->x * scale;
        y[i] = v[i]->y * scale;
        w[i] = v[i]->w;
      }
      FillTriangle(x, y, w, static_cast<i32>(id), &c);
    }
  }
  return c;
}

// Pixels where the painter left a face clearly farther than the nearest one, away from the
// edges of either drawing (where a pixel centre falls on a boundary both ways are right).
i32 WronglyCovered(const Coverage& c) {
  i32 wrong = 0;
  for (i32 py = 1; py + 1 < kHeight; ++py) {
    for (i32 px = 1; px + 1 < kWidth; ++px) {
      const size_t at = static_cast<size_t>(py * kWidth + px);
      if (c.painted[at] == c.nearest[at]) continue;
      if (c.paintedW[at] >= c.nearestW[at] * 0.999f) continue;
      bool interior = true;
      for (i32 dy = -1; dy <= 1 && interior; ++dy) {
        for (i32 dx = -1; dx <= 1 && interior; ++dx) {
          const size_t n = static_cast<size_t>((py + dy) * kWidth + px + dx);
          interior = c.painted[n] == c.painted[at] && c.nearest[n] == c.nearest[at];
        }
      }
      wrong += interior ? 1 : 0;
    }
  }
  return wrong;
}

class PaintOrderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterEngineClasses(); }

  // The wrongly covered pixels of the shape from 96 directions round it at each height.
  static std::vector<i32> Survey(RKShape* shape, const std::vector<f32>& elevations, f32 distance,
                                 const std::vector<std::pair<i32, u32>>& frames = {}) {
    std::unique_ptr<RKMaterialList> list(rkauthor::Make172RMaterials());
    list->LoadTextures(nullptr);
    shape->SetMaterialList(list.get());
    std::vector<i32> wrong;
    for (f32 elevation : elevations) {
      for (i32 i = 0; i < 96; ++i) {
        gfxtest::RecordingSurface surface(kWidth, kHeight);
        shapetool::View view;
        view.width = kWidth;
        view.height = kHeight;
        view.azimuth = 3.75f * static_cast<f32>(i);
        view.elevation = elevation;
        view.distance = distance;
        view.frames = frames;
        EXPECT_TRUE(shapetool::DrawShape(shape, view, &surface));
        EXPECT_FALSE(surface.polygons.empty());
        wrong.push_back(WronglyCovered(Fill(surface.polygons)));
      }
    }
    shape->SetMaterialList(nullptr);
    return wrong;
  }
};

TEST_F(PaintOrderTest, TheAircraftDrawsRightFromEveryDirection) {
  rkauthor::ComposeReport report;
  std::unique_ptr<RKShape> aircraft(rkauthor::Make172RShape(&report));
  ASSERT_TRUE(aircraft);
  EXPECT_EQ(report.tree.fallbacks, 0u);
  const std::vector<i32> wrong = Survey(aircraft.get(), {-35.0f, 8.0f, 50.0f}, 0.0f);
  for (size_t i = 0; i < wrong.size(); ++i) {
    EXPECT_EQ(wrong[i], 0) << "elevation " << i / 96 << ", azimuth " << 3.75 * (i % 96);
  }
  // Close in from the side, where a strut lies over the fuselage.
  const std::vector<i32> close = Survey(aircraft.get(), {4.0f}, 30.0f);
  for (size_t i = 0; i < close.size(); ++i) EXPECT_EQ(close[i], 0) << "azimuth " << 3.75 * i;
  // Every moving piece at a far frame: flaps full, ailerons and elevator at full travel, the
  // rudder hard over, the propeller turning, the lights on.
  const std::vector<std::pair<i32, u32>> deflected = {
      {rkauthor::kNodeFlaps, 12},       {rkauthor::kNodeLeftAileron, 3},
      {rkauthor::kNodeRightAileron, 6}, {rkauthor::kNodeElevator, 4},
      {rkauthor::kNodeRudder, 10},      {rkauthor::kNodePropeller, 17},
      {rkauthor::kNodeNavLights, 1},    {rkauthor::kNodeStrobes, 1},
      {rkauthor::kNodeBeacon, 1},       {rkauthor::kNodeTailLight, 10}};
  const std::vector<i32> moved = Survey(aircraft.get(), {-20.0f, 20.0f}, 0.0f, deflected);
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i], 0) << "deflected, view " << i;
}

TEST_F(PaintOrderTest, OneStoredOrderIsWrongFromSomeDirections) {
  // The same pieces in the one order that is wrong in the least area: the survey sees what
  // the tree mends.
  std::unique_ptr<RKShape> stored(
      rkauthor::Compose172R().Build(rkauthor::Get172RSequenceLengths()));
  ASSERT_TRUE(stored);
  const std::vector<i32> wrong = Survey(stored.get(), {8.0f}, 30.0f);
  EXPECT_GT(*std::max_element(wrong.begin(), wrong.end()), 20);
}

}  // namespace
