// The terrain of the generated default world drawn through the software rasteriser: the
// ground covers every pixel under a downward view (no cracks or holes between squares), the
// regions' grounds show in their own colours, and a frame that does not wait for loads
// composes at most two new tiles.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine3d/RKPart.h"
#include "engine3d/terrain/GridDetailRanges.h"
#include "engine3d/terrain/GridMemoryBudget.h"
#include "graphics/GFXMemSurface.h"
#include "tools/datagen/WorldPalette.h"
#include "tools/shapetool/ShapeTool.h"
#include "tools/terrainview/TerrainView.h"

namespace {

namespace wp = datagen::palette;

// A colour no ground uses, so any pixel of it is background showing through.
constexpr u32 kHoleColour = wp::kShadowChroma;

class TerrainViewTest : public ::testing::Test {
 protected:
  void Open(const char* tile) {
    ASSERT_TRUE(scene.Open(KESTRO_DATA_DIR, "USA", tile));
    surface.reset(shapetool::MakeSurface(640, 480, scene.GetPalette()));
    ASSERT_TRUE(surface);
  }
  // Pixels per ramp of the world palette: grey, grass, forest, earth, sand, water, other.
  std::array<u32, 7> Count(u32* holes) {
    std::array<u32, 7> counts{};
    *holes = 0;
    surface->AddLock();
    for (i32 y = 0; y < 480; ++y) {
      const u8* row = surface->GetPixelAddressXY(0, y);
      for (i32 x = 0; x < 640; ++x) {
        const u8 c = row[x];
        if (c == kHoleColour) ++*holes;
        const i32 ramp =
            c >= wp::kGreyFirst && c < wp::kWaterFirst + 16 ? (c - wp::kGreyFirst) / 16 : 6;
        ++counts[static_cast<size_t>(ramp)];
      }
    }
    surface->ReleaseLock();
    return counts;
  }

  terrainview::TerrainScene scene;
  std::unique_ptr<GFXMemSurface> surface;
};

struct DownView {
  const char* what;
  f64 x, y;
  f32 feet, heading, pitch;
};

TEST_F(TerrainViewTest, GroundCoversTheViewWithoutCracksOrHoles) {
  Open("NA_05X01.KTR");
  const DownView views[] = {{"the peninsula from 1,000 ft", 960000, 600000, 1000, 330, -35},
                            {"the hills by the bay from 500 ft", 955000, 735000, 500, 90, -30},
                            {"the bay shore from 10,000 ft", 1010000, 560000, 10000, 320, -50}};
  for (const DownView& v : views) {
    terrainview::Viewpoint view;
    view.x = v.x;
    view.y = v.y;
    view.altitudeFeet = v.feet;
    view.heading = v.heading;
    view.pitch = v.pitch;
    view.background = kHoleColour;
    ASSERT_TRUE(scene.Render(view, surface.get(), true, true)) << v.what;
    u32 holes = 0;
    Count(&holes);
    EXPECT_EQ(holes, 0u) << v.what;
    EXPECT_GT(scene.GetStats().textured, 0u) << v.what;
    EXPECT_EQ(scene.GetStats().untextured, 0u) << v.what << ": every tile ready after the wait";
  }
}

TEST_F(TerrainViewTest, SquaresOfTwoLevelsMeetWithoutCracks) {
  Open("NA_05X01.KTR");
  // Level distances that put the change from the finest squares to coarser ones inside
  // the view, so that coarse squares border fine ones along the whole picture.
  const i32 distances[5] = {2048, 4096, 15000, 17000, 80000};
  scene.GetRanges().SetLevelDistances(5, distances);
  scene.GetRanges().SetViewDistance(100000);
  terrainview::Viewpoint view;
  view.x = 1010000;
  view.y = 560000;
  view.altitudeFeet = 10000;
  view.heading = 320;
  view.pitch = -50;
  view.background = kHoleColour;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  u32 holes = 0;
  Count(&holes);
  EXPECT_EQ(holes, 0u);
}

// Notes how many squares had been drawn when it was drawn.
class Marker : public RKRenderItem {
 public:
  void Render(u32) override {}
};

u32 gSquaresBeforeObjects = 0;
i32 gObjectsDrawn = 0;
RKRenderItem* gObjectSeen = nullptr;

void NoteObjects(RKRenderItem** list, i32 count) {
  gSquaresBeforeObjects = gGridMemoryBudget.squaresDrawn;
  gObjectsDrawn += count;
  gObjectSeen = count > 0 ? list[0] : nullptr;
}

TEST_F(TerrainViewTest, AnObjectOnTheGroundIsDrawnWithItsSquareNotAfterTheWholeGround) {
  Open("NA_05X01.KTR");
  terrainview::Viewpoint view;
  view.altitudeFeet = 1000;
  Marker marker;
  const f32 x = static_cast<f32>(view.x), y = static_cast<f32>(view.y) + 6000.0f;
  scene.PlaceObject(Point3F(x, y, scene.GroundAt(x, y)), 50.0f, &marker);
  scene.GetRenderer().SetObjectCallback(NoteObjects);
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  scene.GetRenderer().SetObjectCallback(nullptr);
  EXPECT_EQ(gObjectsDrawn, 1);
  EXPECT_EQ(gObjectSeen, &marker);
  EXPECT_GT(gSquaresBeforeObjects, 0u);
  EXPECT_LT(gSquaresBeforeObjects, scene.GetStats().records) << "nearer squares come after it";
}

TEST_F(TerrainViewTest, LeavesNearTheViewerAreRefinedAndFarOnesAreNot) {
  Open("NA_05X01.KTR");
  terrainview::Viewpoint view;
  view.altitudeFeet = 300;
  view.pitch = -20;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  EXPECT_GT(scene.GetStats().refined, 0u);
  view.altitudeFeet = 10000;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  EXPECT_EQ(scene.GetStats().refined, 0u);
}

TEST_F(TerrainViewTest, TheBayAreaShowsWaterFieldsGrassAndRockFromHighUp) {
  Open("NA_05X01.KTR");
  terrainview::Viewpoint view;
  view.x = 1010000;
  view.y = 560000;
  view.altitudeFeet = 10000;
  view.heading = 320;
  view.pitch = -25;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  u32 holes = 0;
  const auto counts = Count(&holes);
  const u32 enough = 640 * 480 / 50;
  EXPECT_GT(counts[0], enough) << "rock";
  EXPECT_GT(counts[1], enough) << "grass";
  EXPECT_GT(counts[3], enough) << "fields";
  EXPECT_GT(counts[5], enough) << "water";
}

TEST_F(TerrainViewTest, AFrameThatDoesNotWaitComposesAtMostTwoTiles) {
  Open("NA_05X01.KTR");
  terrainview::Viewpoint view;
  view.altitudeFeet = 1000;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  const u32 before = scene.GetTextures().GetComposedCount();
  view.x += 8000;  // far enough that new cells enter every window
  ASSERT_TRUE(scene.Render(view, surface.get(), true, false));
  EXPECT_LE(scene.GetTextures().GetComposedCount() - before, 2u);
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  EXPECT_GT(scene.GetTextures().GetComposedCount() - before, 2u) << "waiting fills the rest";
}

// The program places every tile of its area window with an origin and an anchor, and draws
// each in the tile's own coordinates: the textures must still come from the tile's materials.
TEST_F(TerrainViewTest, APlacedTileIsTexturedAsAnUnplacedOne) {
  Open("NA_05X01.KTR");
  terrainview::Viewpoint view;
  view.x = 960000;
  view.y = 600000;
  view.altitudeFeet = 1000;
  view.pitch = -35;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  const u32 unplaced = scene.GetStats().textured;
  ASSERT_GT(unplaced, 0u);
  const f32 ground = scene.GroundAt(view.x, view.y);
  scene.GetGrid().SetOrigin(Point2I(-2, -6));
  scene.GetGrid().SetAnchor(Point2I(6, 22));
  // The height query now answers points of the placed tile: the eye stays where it was.
  view.altitudeFeet += (ground - scene.GroundAt(view.x, view.y)) / 1.2890625;
  ASSERT_TRUE(scene.Render(view, surface.get(), true, true));
  EXPECT_EQ(scene.GetStats().textured, unplaced);
  EXPECT_EQ(scene.GetStats().untextured, 0u);
}

}  // namespace
