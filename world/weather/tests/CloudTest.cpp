#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKPart.h"
#include "foundation/Matrix.h"
#include "graphics/PolygonTarget.h"
#include "graphics/tests/RecordingSurface.h"
#include "graphics/GFXBitmap.h"
#include "graphics/GFXPalette.h"
#include "platform/kernel/System.h"
#include "world/weather/CloudLayer.h"
#include "world/weather/CloudSet.h"
#include "world/weather/Sky.h"
#include "world/weather/Weather.h"

namespace {

constexpr int kSide = CloudLayer::kSide;
int At(int u, int v) { return (u & 255) + kSide * (v & 255); }

struct NamedItem : RKRenderItem {
  explicit NamedItem(std::vector<int>* log, int id) : log(log), id(id) {}
  void Render(u32 code) override { log->push_back(code == 8 ? id : -1); }
  std::vector<int>* log;
  int id;
};

TEST(CloudLayerTest, HeightsInSceneryUnitsAndHeavyCoverages) {
  CloudLayer layer(3000, 4000, 4);
  EXPECT_NEAR(layer.GetBase(), 2327.27f, 0.01f);
  EXPECT_NEAR(layer.GetTop(), 3103.03f, 0.01f);
  EXPECT_NEAR(layer.GetHeightStep(), 3.03f, 0.01f);
  const bool heavy[9] = {false, false, false, false, false, true, false, true, true};
  for (int c = 0; c <= 8; ++c) EXPECT_EQ(CloudLayer(0, 1000, c).IsHeavy(), heavy[c]) << c;
}

TEST(CloudLayerTest, ColoursFollowTheDaylight) {
  // At 0.55 the factor is 1.05: the white of a clear sky stays white, a grey one brightens.
  EXPECT_EQ(CloudOverlayColour(0, 0.55f), 0xFFFFFFu);
  EXPECT_EQ(CloudOverlayColour(5, 0.55f), 168u * 0x10101u);
  EXPECT_EQ(CloudOverlayColour(5, 0.8f), 160u * 0x10101u);
  EXPECT_EQ(CloudSpriteColour(5, 0.55f), 124u * 0x10101u);
  EXPECT_EQ(CloudSpriteColour(5, 0.1f), 96u * 0x10101u);
  EXPECT_EQ(CloudLayer::FadeAlpha(1000, 250, 1500), 127);
  EXPECT_EQ(CloudLayer::FadeAlpha(1000, 3000, 1500), 0);
}

// A 12 x 12 block of cloud at (100, 100), with a one-texel hole at (106, 108) and a lone
// texel diagonal to the block; plus a strip across the wrap at u = 254 .. 1.
struct MaskFixture : ::testing::Test {
  void SetUp() override {
    plat::SeedRandom(1);
    for (int v = 100; v < 112; ++v)
      for (int u = 100; u < 112; ++u) mask[At(u, v)] = 3;
    mask[At(106, 108)] = 0;
    mask[At(112, 112)] = 3;
    for (int u = 254; u < 258; ++u) mask[At(u, 40)] = 3;
    CloudLayer::BuildSoftwareMaps(mask, density, edges);
    plat::SeedRandom(1);
    for (int i = 0; i < CloudLayer::kTexels; ++i)
      if (mask[i]) full[i] = static_cast<u8>(255 - plat::Random() * 64 / plat::kRandMax);
  }
  u8 mask[CloudLayer::kTexels] = {};
  u8 density[CloudLayer::kTexels] = {};
  u8 edges[CloudLayer::kTexels] = {};
  u8 full[CloudLayer::kTexels] = {};
};

TEST_F(MaskFixture, ErosionByDistanceToTheNearestEmptyTexelAlongTheAxes) {
  struct Case {
    int u, v;
    float factor;
  } cases[] = {
      {100, 105, 0.3f},  // on the block's edge
      {106, 107, 0.3f},  // beside the hole
      {106, 106, 0.5f},  // two steps from the hole
      {109, 105, 0.8f},  // three steps from the right edge
      {104, 104, 1.0f},  // four in along both axes
      {107, 107, 1.0f},  // the hole only diagonally next to it
  };
  for (const Case& c : cases) {
    const int i = At(c.u, c.v);
    EXPECT_EQ(density[i], static_cast<u8>(full[i] * c.factor)) << c.u << "," << c.v;
  }
  EXPECT_EQ(density[At(106, 108)], 0);
  EXPECT_EQ(edges[At(106, 108)], 0);
}

TEST_F(MaskFixture, EdgeBitsMarkExposedSidesAcrossTheWrap) {
  // The block's left column faces the empty side; its inner neighbour stands higher.
  EXPECT_EQ(edges[At(100, 105)] & 1, 1);
  EXPECT_EQ(edges[At(100, 105)] & 2, 0);
  // The strip crosses u = 255 | 0: texel 255's right neighbour is texel 0 (cloud), texel 0's
  // left is 255; their ends at 254 and 1 face empty texels.
  EXPECT_EQ(edges[At(254, 40)] & 1, 1);
  EXPECT_EQ(edges[At(1, 40)] & 2, 2);
  EXPECT_EQ(edges[At(255, 40)] & 12, 12);
  const u8 d255 = density[At(255, 40)], d0 = density[At(0, 40)];
  EXPECT_EQ((edges[At(255, 40)] & 2) != 0, d255 > d0);
  EXPECT_EQ((edges[At(0, 40)] & 1) != 0, d0 > d255);
}

TEST(CloudLayerTest, BitmapsOfAnotherSizeAreRefused) {
  CloudLayer layer(3000, 4000, 4);
  GFXBitmap* texture = GFXBitmap::Create(256, 256, 8);
  GFXBitmap* mask = GFXBitmap::Create(128, 256, 8);
  EXPECT_FALSE(layer.Adopt(texture, mask));
  EXPECT_FALSE(layer.HasTextures());
  EXPECT_EQ(layer.FogColourAt(Point3F(0, 0, 2500)), 0);
}

TEST(CloudLayerTest, FogColourInsideTheColumnOnly) {
  CloudLayer layer(3000, 4000, 4);
  GFXBitmap* texture = GFXBitmap::Create(256, 256, 8);
  GFXBitmap* mask = GFXBitmap::Create(256, 256, 8);
  for (int v = 0; v < 256; ++v) std::memset(mask->GetAddress(0, v), 0, 256);
  for (int v = 0; v < 16; ++v) std::memset(mask->GetAddress(0, v), 7, 16);
  ASSERT_TRUE(layer.Adopt(texture, mask));
  const float inner = layer.SurfaceHeightAt(At(8, 8));
  EXPECT_EQ(layer.FogColourAt(Point3F(8 * 256 + 10, 8 * 256 + 10, layer.GetBase())), 7);
  EXPECT_EQ(layer.FogColourAt(Point3F(8 * 256 + 10, 8 * 256 + 10, inner)), 7);
  EXPECT_EQ(layer.FogColourAt(Point3F(8 * 256 + 10, 8 * 256 + 10, inner + 1)), 0);
  EXPECT_EQ(layer.FogColourAt(Point3F(40 * 256, 8 * 256, layer.GetBase())), 0);
  EXPECT_EQ(layer.FogColourAt(Point3F(8 * 256, 8 * 256, layer.GetBase() - 1)), 0);
}

// An 8-bit bitmap whose texel (x, y) of level i is fill(i, x, y); levels past 0 are packed
// rows as the loader stores them.
template <typename Fill>
GFXBitmap* Filled(int w, int h, u32 levels, Fill fill) {
  GFXBitmap* b = GFXBitmap::Create(w, h, 8);
  for (u32 i = 0; i < levels; ++i) {
    const int lw = w >> i, lh = h >> i;
    if (i > 0) b->levels[i] = new u8[static_cast<size_t>(lw) * lh];
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x)
        (i == 0 ? b->GetAddress(x, y) : b->levels[i] + y * lw + x)[0] =
            static_cast<u8>(fill(i, x, y));
  }
  b->levelCount = levels;
  return b;
}

TEST(CloudLayerTest, InterleaveAlphaPairsColourAndAlphaOnEveryLevel) {
  GFXBitmap* colour = Filled(8, 4, 2, [](u32 i, int x, int y) { return 10 * i + x + 16 * y; });
  GFXBitmap* alpha = Filled(8, 4, 2, [](u32 i, int x, int y) { return 200 + i + x + y; });
  GFXBitmap* out = CloudLayer::InterleaveAlpha(colour, alpha);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetBitDepth(), 16);
  EXPECT_EQ(out->levelCount, 2u);
  EXPECT_EQ(out->GetAddress(5, 3)[0], 5 + 48);
  EXPECT_EQ(out->GetAddress(5, 3)[1], 208);
  ASSERT_NE(out->levels[1], nullptr);
  const u8* level1 = out->levels[1] + (1 * 4 + 3) * 2;  // texel (3, 1) of a 4 x 2 level
  EXPECT_EQ(level1[0], 10 + 3 + 16);
  EXPECT_EQ(level1[1], 205);
  GFXBitmap::Delete(out, true);

  GFXBitmap* narrow = Filled(4, 4, 2, [](u32, int, int) { return 1; });
  GFXBitmap* oneLevel = Filled(8, 4, 1, [](u32, int, int) { return 1; });
  EXPECT_EQ(CloudLayer::InterleaveAlpha(colour, narrow), nullptr);
  EXPECT_EQ(CloudLayer::InterleaveAlpha(colour, oneLevel), nullptr);
  for (GFXBitmap* b : {colour, alpha, narrow, oneLevel}) GFXBitmap::Delete(b, true);
}

TEST(CloudLayerTest, GlideDensityNeverWrapsToAHole) {
  EXPECT_EQ(CloudLayer::HardwareDensity(0), 0);
  EXPECT_EQ(CloudLayer::HardwareDensity(plat::kRandMax / 2), 127);
  EXPECT_EQ(CloudLayer::HardwareDensity(plat::kRandMax - 1), 255);
  EXPECT_EQ(CloudLayer::HardwareDensity(plat::kRandMax), 255);
}

TEST(CloudLayerTest, GlideFormCarriesAlphaAndFindsTheEyeInCloud) {
  // Cloud in texels u, v < 16; opaque alpha over u < 8, thin beyond.
  auto cloud = [](u32, int x, int y) { return x < 16 && y < 16 ? 9 : 0; };
  auto alphaOf = [](u32, int x, int) { return x < 8 ? 250 : 120; };
  CloudLayer layer(3000, 4000, 4);
  ASSERT_TRUE(layer.AdoptHardware(Filled(256, 256, 1, cloud), Filled(256, 256, 1, cloud),
                                  Filled(256, 256, 1, alphaOf), Filled(64, 64, 1, cloud),
                                  Filled(64, 64, 1, alphaOf)));
  EXPECT_TRUE(layer.IsBuiltForGlide());
  ASSERT_NE(layer.GetSpriteTexture(), nullptr);
  EXPECT_TRUE(layer.GetMask()->flags & kBitmapAlphaIndex);
  EXPECT_EQ(layer.MaskAt(At(3, 3)), 9);
  EXPECT_EQ(CloudLayer::AlphaAt(layer.GetMask(), At(3, 3)), 250);
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) {
      if (u >= 16 || v >= 16) {
        ASSERT_EQ(layer.DensityAt(At(u, v)), 0) << u << "," << v;
      }
    }
  EXPECT_EQ(layer.EdgesAt(At(15, 3)), 0);

  const float base = layer.GetBase(), top = layer.GetTop();
  const struct {
    float x, z;
    bool in;
  } cases[] = {{3 * 256, base, true},        {3 * 256, base - 500, true},
               {3 * 256, base - 501, false}, {3 * 256, top + 500, true},
               {3 * 256, top + 501, false},  {12 * 256, base + 10, false}};
  for (const auto& c : cases)
    EXPECT_EQ(layer.IsEyeInCloud(Point3F(c.x, 3 * 256, c.z)), c.in) << c.x << " " << c.z;

  // Without the coverage's alpha the layer has nothing to draw.
  EXPECT_FALSE(layer.AdoptHardware(Filled(256, 256, 1, cloud), Filled(256, 256, 1, cloud), nullptr,
                                   nullptr, nullptr));
  EXPECT_FALSE(layer.HasTextures());
  EXPECT_FALSE(layer.IsEyeInCloud(Point3F(3 * 256, 3 * 256, base)));
}

TEST(CloudSetTest, SlotsFromTheWeatherHighestFirst) {
  Weather weather;
  weather.GetCloudLayer(1).SetCoverage(6);
  weather.GetCloudLayer(2).SetCoverage(3);
  CloudSet set;
  set.ConfigureFromWeather(weather);
  EXPECT_NE(set.GetLayer(0), nullptr);
  EXPECT_EQ(set.GetLayer(0)->GetCoverage(), 3);
  EXPECT_EQ(set.GetLayer(1)->GetCoverage(), 6);
  EXPECT_EQ(set.GetLayer(2), nullptr);
  EXPECT_FALSE(set.IsClear());
  EXPECT_EQ(set.GetState(), 1);
  for (int c = 5; c <= 8; ++c) {
    set.SetLayer(1000, 2000, c, 2);
    EXPECT_EQ(set.GetState(), c == 6 ? 1 : 2) << c;
  }
  for (int slot = 0; slot < 3; ++slot) set.SetLayer(0, 0, 0, slot);
  EXPECT_TRUE(set.IsClear());
  EXPECT_EQ(set.GetState(), 0);
}

TEST(CloudSetTest, ItemsGoToTheHighestLayerWhoseBaseLiesBelowThem) {
  CloudSet set;
  set.SetLayer(25000, 26000, 2, 0);
  set.SetLayer(8000, 9000, 4, 1);
  set.SetLayer(2000, 3000, 1, 2);
  std::vector<int> log;
  NamedItem item(&log, 1);
  auto units = [](double feet) { return feet / CloudLayer::kFeetPerUnit; };
  auto at = [&](double feet) {
    const double p[3] = {0, 0, units(feet)};
    return set.TestPosition(p, 0, &item);
  };
  EXPECT_TRUE(at(5000));
  EXPECT_EQ(set.GetLayer(2)->AboveCount(), 1u);
  EXPECT_TRUE(at(30000));
  EXPECT_EQ(set.GetLayer(0)->AboveCount(), 1u);
  EXPECT_FALSE(at(1000));
  const float base[3] = {0, 0, set.GetLayer(1)->GetBase()};
  const float top[3] = {0, 0, set.GetLayer(1)->GetTop()};
  EXPECT_TRUE(set.TestLocalPosition(base, 0, &item));
  EXPECT_TRUE(set.TestLocalPosition(top, 0, &item));
  EXPECT_EQ(set.GetLayer(1)->InsideCount(), 2u);
  EXPECT_EQ(set.GetLayer(1)->AboveCount(), 0u);
  set.GetLayer(1)->DrawInsideList();
  EXPECT_EQ(log, (std::vector<int>{1, 1}));
  EXPECT_EQ(set.GetLayer(1)->InsideCount(), 0u);
}

TEST(CloudSetTest, OvercastSnapsThenEases) {
  Weather weather;
  weather.SetImc(1);
  weather.SetImcCeiling(2000);
  CloudSet set;
  const float first = set.UpdateCeiling(weather, 0);
  EXPECT_NEAR(first, 2250 / CloudLayer::kFeetPerUnit, 0.01f);
  weather.SetImcCeiling(3000);
  const float target = 3250 / CloudLayer::kFeetPerUnit;
  float h = first;
  while (target - h > 5) {
    const float rate = target - h > 500 ? 0.1f : 0.02f;
    const float expected = h + (target - h) * rate;
    h = set.UpdateCeiling(weather, 0);
    ASSERT_NEAR(h, expected, 0.01f);
  }
  EXPECT_FLOAT_EQ(set.UpdateCeiling(weather, 0), h);
  // The ground below sea level stays a small negative number.
  CloudSet low;
  EXPECT_NEAR(low.UpdateCeiling(weather, -10 * 256), (3250 - 32) / CloudLayer::kFeetPerUnit, 0.01f);
}

}  // namespace

namespace {

TEST(CloudCellsTest, NearCellsAreVisitedFarToNearPerQuadrantWithoutTheNineteens) {
  std::vector<std::pair<int, int>> order;
  CloudLayer::VisitNearCells([&](int dx, int dy) { order.emplace_back(dx, dy); });
  ASSERT_EQ(order.size(), 39u * 39u);
  EXPECT_EQ(order.front(), std::make_pair(-20, -20));
  EXPECT_EQ(order[19], std::make_pair(-20, -1));
  EXPECT_EQ(order[20], std::make_pair(-20, 18));
  EXPECT_EQ(order[38], std::make_pair(-20, 0));
  EXPECT_EQ(order[39], std::make_pair(-19, -20));
  EXPECT_EQ(order[20 * 39], std::make_pair(18, -20));
  EXPECT_EQ(order.back(), std::make_pair(0, 0));
  for (const auto& [dx, dy] : order) EXPECT_TRUE(dx != 19 && dy != 19);
}

}  // namespace

namespace {

int gCloudDistance = 60;
int Setting(int id) { return id == 3 ? gCloudDistance : 0; }

// A layer 3000 to 4000 ft with cloud in every texel, drawn through a camera at the origin
// looking north into a recording surface.
class CloudDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCloudDistance = 60;
    Sky::SetSettingSource(&Setting);
    InitPolygonTarget(&target, &surface);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
    layer = std::make_unique<CloudLayer>(3000, 4000, 8);
    GFXBitmap* texture = GFXBitmap::Create(256, 256, 8);
    GFXBitmap* mask = GFXBitmap::Create(256, 256, 8);
    for (int v = 0; v < 256; ++v) {
      std::memset(texture->GetAddress(0, v), 5, 256);
      std::memset(mask->GetAddress(0, v), 6, 256);
    }
    ASSERT_TRUE(layer->Adopt(texture, mask));
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    Sky::SetSettingSource(nullptr);
  }
  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  gfxtest::RecordingSurface surface;
  PolygonTarget target;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
  std::unique_ptr<CloudLayer> layer;
};

TEST_F(CloudDrawTest, SheetFromBelowAndAboveButNotEdgeOnNorAtNoDistance) {
  const float base = layer->GetBase();
  EXPECT_TRUE(layer->DrawSheet(Point3F(0, 0, base - 500), 0));
  ASSERT_EQ(surface.polygons.size(), 1u);
  EXPECT_EQ(surface.polygons[0].texture, layer->GetTexture());
  EXPECT_TRUE(layer->DrawSheet(Point3F(0, 0, base + 500), 0));
  EXPECT_EQ(surface.polygons.back().texture, layer->GetMask());
  surface.polygons.clear();
  EXPECT_FALSE(layer->DrawSheet(Point3F(0, 0, base - 10), 0));
  gCloudDistance = 0;
  EXPECT_FALSE(layer->DrawSheet(Point3F(0, 0, base - 500), 0));
  EXPECT_TRUE(surface.polygons.empty());
}

// The frame's light, from the east and above, shades each column face by the side the eye
// sees; it is taken once a frame, and without a light set the faces are fully lit.
TEST_F(CloudDrawTest, ColumnFacesTakeTheFrameLightOnce) {
  // Sixteen shade levels, each mapping every colour to the level's number.
  GFXPalette palette;
  std::vector<u8> table(16 * 256);
  for (u32 level = 0; level < 16; ++level) std::memset(&table[level * 256], int(level), 256);
  ASSERT_TRUE(palette.SetShadeTable(4, 0, table.data()));
  surface.SetPalette(&palette, 0, 255, 0);
  GFXBitmap* texture = GFXBitmap::Create(256, 256, 8);
  GFXBitmap* mask = GFXBitmap::Create(256, 256, 8);
  for (int v = 0; v < 256; ++v) std::memset(mask->GetAddress(0, v), 0, 256);
  // Two lone cells north of the eye's cell, one west and one east of it.
  *mask->GetAddress(253, 5) = 6;
  *mask->GetAddress(3, 5) = 6;
  ASSERT_TRUE(layer->Adopt(texture, mask));
  RKLight sun;
  sun.type = kLightDirectional;
  sun.SetDirection(-0.70710678f, 0, -0.70710678f);
  sun.SetColour(1, 1, 1);
  RKLightSet lights;
  lights.AddLight(&sun);
  lights.BeginFrame();
  ResetCloudLights();
  PrepareCloudLights();
  const Point3F eye(128, 128, layer->GetBase() + 1500);
  layer->DrawCells(eye);
  std::vector<u32> colours;
  for (const auto& p : surface.polygons) colours.push_back(p.colour);
  // West cell: its south side (-y, half lit), its east side (+x, towards the light), its top;
  // east cell: its south side, its west side (-x, away from the light), its top.
  EXPECT_EQ(colours, (std::vector<u32>{7, 12, 12, 7, 2, 12}));

  // A darker sun within the same frame changes nothing; the next frame takes it.
  const i32 top = CloudLightLevel(kCloudFaceTop);
  sun.SetColour(0, 0, 0);
  PrepareCloudLights();
  EXPECT_EQ(CloudLightLevel(kCloudFaceTop), top);
  ResetCloudLights();
  PrepareCloudLights();
  EXPECT_EQ(CloudLightLevel(kCloudFaceTop), 0);
  lights.Deactivate();
  ResetCloudLights();
  PrepareCloudLights();
  for (int face = 0; face < kCloudFaces; ++face) EXPECT_EQ(CloudLightLevel(face), 0x10000);
  surface.SetPalette(nullptr, 0, 255, 0);
}

TEST_F(CloudDrawTest, InsideACloudBodyTheGroundIsNotDrawn) {
  CloudSet set;
  Weather weather;
  int terrainCalls = 0;
  const CloudSet::TerrainPass terrain = [&] { ++terrainCalls; };
  set.SetLayer(3000, 4000, 8, 0);
  // A set whose layer has no textures draws the ground; the eye in the body of a textured
  // layer shows only its fill.
  set.Render(Point3F(10, 10, layer->GetBase() + 1), 0, &surface, weather, 0, terrain);
  EXPECT_EQ(terrainCalls, 1);
  std::vector<int> log;
  NamedItem item(&log, 2);
  const float above[3] = {0, 0, layer->GetTop() + 100};
  EXPECT_TRUE(set.TestLocalPosition(above, 0, &item));
  set.Render(Point3F(10, 10, 0), 0, &surface, weather, 0, terrain);
  EXPECT_EQ(terrainCalls, 2);
  EXPECT_EQ(log, std::vector<int>{2});

  GFXBitmap* texture = GFXBitmap::Create(256, 256, 8);
  GFXBitmap* mask = GFXBitmap::Create(256, 256, 8);
  for (int v = 0; v < 256; ++v) std::memset(mask->GetAddress(0, v), 6, 256);
  ASSERT_TRUE(set.GetLayer(0)->Adopt(texture, mask));
  surface.polygons.clear();
  set.Render(Point3F(10, 10, layer->GetBase() + 1), 0, &surface, weather, 0, terrain);
  EXPECT_EQ(terrainCalls, 2);
  EXPECT_TRUE(surface.polygons.empty());
  // Below the body the sheet and the near columns are drawn, and the ground after them.
  set.Render(Point3F(10, 10, layer->GetBase() - 100), 0, &surface, weather, 0, terrain);
  EXPECT_EQ(terrainCalls, 3);
  EXPECT_FALSE(surface.polygons.empty());
}

}  // namespace

namespace {

// The default cloud flights of both regions: three layers, highest in slot 0, none heavy;
// and an overcast in instrument conditions with a clear sky of layers.
TEST(CloudFlightsTest, DefaultFlightsHoldThreeLayersOrTheOvercast) {
  for (const char* region : {"USA", "Europe"}) {
    SCOPED_TRACE(region);
    const std::string folder = std::string(KESTRO_DATA_DIR) + "/Flights/" + region + "/";
    Weather layered;
    layered.Load(SettingsFile((folder + "Clouds.flt").c_str()));
    CloudSet set;
    set.ConfigureFromWeather(layered);
    const int coverages[3] = {2, 6, 4};
    for (int slot = 0; slot < CloudSet::kSlots; ++slot) {
      ASSERT_NE(set.GetLayer(slot), nullptr) << slot;
      EXPECT_EQ(set.GetLayer(slot)->GetCoverage(), coverages[slot]);
      if (slot > 0) {
        EXPECT_LT(set.GetLayer(slot)->GetTop(), set.GetLayer(slot - 1)->GetBase());
      }
    }
    EXPECT_FALSE(layered.IsImc());
    EXPECT_EQ(set.GetState(), 1);

    Weather imc;
    imc.Load(SettingsFile((folder + "Instrument.flt").c_str()));
    EXPECT_TRUE(imc.IsImc());
    EXPECT_EQ(imc.GetImcCeiling(), 800);
    set.ConfigureFromWeather(imc);
    EXPECT_TRUE(set.IsClear());
  }
}

}  // namespace
