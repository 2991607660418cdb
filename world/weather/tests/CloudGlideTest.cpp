// Cloud layers on the Glide surface, read back from the board's raster: the translucent
// sheets from below, from above and edge on, and their fade near the band.
#include <gtest/gtest.h>

#include <memory>

#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/tests/GlideTestUtil.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/CloudSet.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"

namespace {

using glidetest::GlideFixture;

constexpr u8 kBelowColour = 7, kAboveColour = 8;
int Setting(int id) { return id == 3 ? 60 : 0; }
GFXSurface* gDisplay = nullptr;
GFXSurface* Display(i32) { return gDisplay; }

GFXBitmap* Plain(int side, u8 value) {
  GFXBitmap* b = GFXBitmap::Create(side, side, 8);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) *b->GetAddress(x, y) = value;
  return b;
}

// A camera at the origin looking north, over a black picture with every depth far.
class CloudGlideTest : public GlideFixture {
 protected:
  void SetUp() override {
    GlideFixture::SetUp();
    Sky::SetSettingSource(&Setting);
    palette.entries[kBelowColour] = GFXPaletteEntry{200, 200, 200, 0};
    palette.entries[kAboveColour] = GFXPaletteEntry{248, 0, 0, 0};
    surface.reset(static_cast<FXSurface*>(CreateFXSurface(640, 480)));
    ASSERT_NE(surface, nullptr);
    surface->SetWholePalette(&palette, 1);
    surface->SetDepthBufferMode(2);
    InitPolygonTarget(&target, surface.get());
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    surface.reset();
    Sky::SetSettingSource(nullptr);
    GlideFixture::TearDown();
  }
  // A layer from base to top in scenery units, textured in one colour from below and another
  // from above, at one alpha.
  std::unique_ptr<CloudLayer> Layer(float base, float top, u8 alpha) {
    const float k = CloudLayer::kFeetPerUnit;
    auto layer = std::make_unique<CloudLayer>(base * k, top * k, 4);
    EXPECT_TRUE(layer->AdoptHardware(Plain(256, kBelowColour), Plain(256, kAboveColour),
                                     Plain(256, alpha), Plain(64, kBelowColour), Plain(64, alpha)));
    return layer;
  }
  void Clear() { surface->SetDepthBufferMode(2); }
  static int Red(u16 pixel) { return (pixel >> 11) << 3; }
  static int Green(u16 pixel) { return ((pixel >> 5) & 63) << 2; }

  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  std::unique_ptr<FXSurface> surface;
  PolygonTarget target{};
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
};

TEST_F(CloudGlideTest, ThinLayerShowsItsUndersideOverheadAndItsTopBelow) {
  const std::unique_ptr<CloudLayer> layer = Layer(1000, 2000, 255);
  layer->DrawFromBelow(Point3F(0, 0, 0), 0);
  EXPECT_EQ(Back(320, 40), Rgb565(200, 200, 200)) << "the underside overhead";
  EXPECT_EQ(Back(320, 440), 0) << "nothing below the horizon";

  Clear();
  const std::unique_ptr<CloudLayer> under = Layer(-2000, -1000, 255);
  under->DrawFromAbove(Point3F(0, 0, 0), 0);
  EXPECT_EQ(Back(320, 440), Rgb565(248, 0, 0)) << "the top below";
  EXPECT_EQ(Back(320, 40), 0);

  // Edge on to its middle sheet nothing is drawn; the draw leaves no depths either way.
  Clear();
  const std::unique_ptr<CloudLayer> around = Layer(-510, 490, 255);
  around->DrawInside(Point3F(0, 0, 0), 0);
  EXPECT_EQ(Back(320, 40), 0);
  EXPECT_EQ(Back(320, 440), 0);
  EXPECT_EQ(Depth(320, 40), 0xFFFF);
}

// The sky is drawn first and leaves the depths of its box, a thousand units out; a sheet far
// beyond them still shows through.
TEST_F(CloudGlideTest, TheSkysDepthsDoNotHideTheUnderside) {
  ConstantColourMode(0xFF000000);
  gGlideApi.grDepthMask(true);
  GlideVertex corners[4] = {V(0, 0), V(639, 0), V(639, 479), V(0, 479)};
  for (GlideVertex& v : corners) v.oow = v.tmu[0].oow = 0.001f;
  gGlideApi.grDrawTriangle(&corners[0], &corners[1], &corners[2]);
  gGlideApi.grDrawTriangle(&corners[0], &corners[2], &corners[3]);
  ASSERT_NE(Depth(320, 40), 0xFFFF);
  const std::unique_ptr<CloudLayer> layer = Layer(1000, 2000, 255);
  layer->DrawFromBelow(Point3F(0, 0, 0), 0);
  EXPECT_EQ(Back(320, 40), Rgb565(200, 200, 200));
}

TEST_F(CloudGlideTest, SheetsAreTranslucentByTheirAlphaAndFadeInNearTheBand) {
  const std::unique_ptr<CloudLayer> half = Layer(1000, 2000, 128);
  half->DrawFromBelow(Point3F(0, 0, 0), 0);
  EXPECT_NEAR(Green(Back(320, 40)), 100, 6) << "half of the grey over black";

  // A thick layer seen from above: its upper sheet (the mask's red) at full alpha, the lower
  // one (grey) over it faded by the eye's height above the top.
  struct Case {
    float above;
    int green;
  };
  const Case cases[] = {{1600, 0}, {750, 100}, {100, 186}};
  for (const Case& c : cases) {
    Clear();
    const std::unique_ptr<CloudLayer> thick = Layer(-6000 - c.above, -c.above, 255);
    thick->DrawFromAbove(Point3F(0, 0, 0), 0);
    EXPECT_NEAR(Green(Back(320, 440)), c.green, 8) << c.above;
  }
}

// In instrument conditions the overcast reaches a million units around the eye; cut to the
// view, its underside fills the sky overhead on the board as in software.
TEST_F(CloudGlideTest, TheOvercastShowsOverheadFromBelowItsCeiling) {
  palette.SetHazeColor(kBelowColour);
  surface->SetWholePalette(&palette, 1);
  Weather weather;
  weather.SetImc(1);
  weather.SetImcCeiling(1000);
  CloudSet set;
  int terrainCalls = 0;
  set.Render(Point3F(0, 0, 0), 0, surface.get(), weather, 0, [&] { ++terrainCalls; });
  EXPECT_EQ(terrainCalls, 1);
  EXPECT_EQ(Back(320, 40), Rgb565(200, 200, 200));
  EXPECT_EQ(Back(320, 440), 0) << "the ground's place is left to the terrain";
}

TEST_F(CloudGlideTest, TheInCloudFogFadesInAndOutByTenAFrame) {
  gDisplay = surface.get();
  const DisplaySurfaceLookup kept = SetDisplaySurfaceLookup(&Display);
  const float k = CloudLayer::kFeetPerUnit;
  CloudSet set;
  set.SetLayer(1000 * k, 2000 * k, 4, 0);
  ASSERT_NE(set.GetLayer(0), nullptr);
  CloudLayer& layer = *set.GetLayer(0);
  ASSERT_TRUE(layer.AdoptHardware(Plain(256, kBelowColour), Plain(256, kAboveColour),
                                  Plain(256, 255), nullptr, nullptr));
  auto frame = [&](float z) {
    Clear();
    set.DrawHardware(Point3F(100, 100, z));
    return layer.GetFogAlpha();
  };
  EXPECT_EQ(frame(1500), 10);
  EXPECT_EQ(frame(1500), 20);
  for (int i = 0; i < 30; ++i) frame(1500);
  EXPECT_EQ(frame(1500), 253) << "never quite opaque";
  const int grey = Green(Back(320, 240));
  EXPECT_NEAR(grey, 237 * 253 / 255, 6) << "the coverage's grey over the view";
  // Out of the cloud it fades out, then is not drawn at all.
  EXPECT_EQ(frame(5000), 243);
  EXPECT_LT(Green(Back(320, 240)), grey);
  for (int i = 0; i < 23; ++i) frame(5000);
  EXPECT_EQ(frame(5000), 3);
  EXPECT_EQ(frame(5000), 0);
  EXPECT_EQ(frame(5000), 0);
  EXPECT_EQ(Back(320, 240), 0);
  // Just under the base the target follows the height: 250 units below is half way.
  for (int i = 0; i < 20; ++i) frame(750);
  EXPECT_NEAR(frame(750), 127.5f, 0.01f);
  SetDisplaySurfaceLookup(kept);
  gDisplay = nullptr;
}

}  // namespace

namespace {

TEST(CloudSpriteTest, CollectionStopsAtTheCapInScanOrderAndSortsFarthestFirst) {
  CloudLayer layer(3000, 4000, 4);
  ASSERT_TRUE(layer.AdoptHardware(Plain(256, kBelowColour), Plain(256, kAboveColour),
                                  Plain(256, 251), nullptr, nullptr));
  const std::vector<CloudLayer::Sprite>& sprites =
      layer.CollectSprites(Point3F(128 * 256 + 10, 128 * 256 + 10, 0), 70, 251);
  ASSERT_EQ(sprites.size(), static_cast<size_t>(CloudLayer::kMaxSprites));
  // 105 whole columns of 140 fill the cap: dx -70 .. 34.
  int highest = -100, lowest = 100;
  for (const auto& s : sprites) highest = std::max(highest, s.dx), lowest = std::min(lowest, s.dx);
  EXPECT_EQ(lowest, -70);
  EXPECT_EQ(highest, 34);
  for (size_t i = 1; i < sprites.size(); ++i)
    ASSERT_GE(sprites[i - 1].distance, sprites[i].distance) << i;
  // Another key finds nothing.
  EXPECT_TRUE(layer.CollectSprites(Point3F(0, 0, 0), 70, 250).empty());
}

TEST(CloudSpriteTest, FadeIsFullToAThirdOfTheRangeAndNoneAtIt) {
  EXPECT_FLOAT_EQ(CloudLayer::SpriteFade(23, 0, 70), 1.0f);
  EXPECT_NEAR(CloudLayer::SpriteFade(0, -46, 70), 0.5f + 0.7f / 46.67f, 0.01f);
  EXPECT_NEAR(CloudLayer::SpriteFade(33, 33, 70), 0.5f, 0.01f);  // 46.7 cells
  EXPECT_FLOAT_EQ(CloudLayer::SpriteFade(70, 0, 70), 0.0f);
  EXPECT_FLOAT_EQ(CloudLayer::SpriteFade(60, 60, 70), 0.0f);
}

}  // namespace

TEST_F(CloudGlideTest, InsideALayerThePuffsStandAroundTheEye) {
  // A layer around the eye, with marks on a few texels ahead: only puffs are drawn.
  const float k = CloudLayer::kFeetPerUnit;
  CloudLayer layer(-300 * k, 300 * k, 4);
  GFXBitmap* alpha = Plain(256, 255);
  for (int v = 2; v <= 4; ++v) *alpha->GetAddress(0, v) = 251;
  ASSERT_TRUE(layer.AdoptHardware(Plain(256, kBelowColour), Plain(256, kAboveColour), alpha,
                                  Plain(64, kAboveColour), Plain(64, 255)));
  layer.DrawSprites(Point3F(10, 10, 0), 70, 251, 255, true);
  EXPECT_GT(Red(Back(320, 240)), 100) << "a puff ahead, at the horizon";
  EXPECT_EQ(Depth(320, 240), 0xFFFF) << "puffs leave the depths alone";
  Clear();
  layer.DrawSprites(Point3F(10, 10, 0), 70, 250, 255, true);
  EXPECT_EQ(Back(320, 240), 0) << "no texel carries that mark";
}
