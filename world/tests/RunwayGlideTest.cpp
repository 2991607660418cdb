// A runway on the Glide surface, read back from the board: the state it draws under and gives
// back, its ground shaded by the light set, the fade of its paint and the glow of its lights;
// and the board state around an aircraft's drop shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/World.h"
#include "app/resources/ResourceSet.h"
#include "engine3d/ClassItem.h"
#include "engine3d/MaterialTextureCache.h"
#include "engine3d/RKCamera.h"
#include "engine3d/RKLight.h"
#include "engine3d/RKMaterial.h"
#include "engine3d/tests/TestCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/tests/GlideTestUtil.h"
#include "platform/kernel/Paths.h"
#include "world/ObjShadow.h"
#include "world/artifacts/Artifact.h"
#include "world/airports/AirportParts.h"

namespace {

using glidetest::GlideFixture;
using namespace Airport;

constexpr u8 kGround = 20, kPaint = 21, kKeyOfHardSurface = 86, kGrey = 22;

// What the part tells the board about its own state, in order.
struct Call {
  char what;  // 'b' depth bias, 'c' clamp, 'k' chroma key, 'm' depth mask
  int64_t a, b;
};
std::vector<Call> gCalls;
GlideApi gForward;
void RecordBias(int32_t level) {
  gCalls.push_back({'b', level, 0});
  gForward.grDepthBiasLevel(level);
}
void RecordClamp(int tmu, int s, int t) {
  gCalls.push_back({'c', s, t});
  gForward.grTexClampMode(tmu, s, t);
}
void RecordKey(uint32_t colour) {
  gCalls.push_back({'k', colour, 0});
  gForward.grChromakeyValue(colour);
}
void RecordMask(bool on) {
  gCalls.push_back({'m', on, 0});
  gForward.grDepthMask(on);
}

using e3dtest::Translation;

// Materials 0 to 5 the ground's colour, 6 and 7 the paint's, all shaded by the vertices.
RKMaterialList* RunwayMaterials() {
  constexpr int kCount = 8;
  auto** array = static_cast<RKMaterial**>(PersistAlloc(kCount * sizeof(RKMaterial*)));
  for (int i = 0; i < kCount; ++i) {
    array[i] = new RKMaterial;
    array[i]->kind = kMaterialPalette;
    array[i]->type = kMaterialSmooth;
    array[i]->SetColourIndex(i < 6 ? kGround : kPaint);
    array[i]->LoadTexture(nullptr, true);
  }
  auto* list = new RKMaterialList;
  list->SetMaterials(array, kCount, 1);
  return list;
}

// The same list with every material a texture of that one colour, as the shipped lists draw
// the ground.
RKMaterialList* TexturedRunwayMaterials() {
  RKMaterialList* list = RunwayMaterials();
  for (int i = 0; i < list->GetMaterialCount(); ++i) {
    RKMaterial* m = list->GetMaterialAt(i);
    GFXBitmap* texels = GFXBitmap::Create(8, 8, 8);
    for (int y = 0; y < 8; ++y)
      std::fill_n(texels->GetAddress(0, y), 8, static_cast<u8>(m->GetColourIndex()));
    const std::string name = "runwayglide" + std::to_string(i) + ".bmp";
    m->kind = kMaterialTexture;
    m->type = kMaterialFlat;
    m->SetName(name.c_str());
    m->texture = MaterialTextureCache::Acquire(name.c_str(), texels);
    m->SelectShadingMode();
  }
  return list;
}

// A 5000 by 150 ft runway along y, with an eye 60 units up short of its first end.
class RunwayGlideTest : public GlideFixture {
 protected:
  void SetUp() override {
    GlideFixture::SetUp();
    palette.entries[kGround] = GFXPaletteEntry{200, 200, 200, 0};
    palette.entries[kPaint] = GFXPaletteEntry{248, 248, 0, 0};
    palette.entries[kGrey] = GFXPaletteEntry{128, 128, 128, 0};
    palette.entries[kKeyOfHardSurface] = GFXPaletteEntry{8, 16, 24, 0};
    surface.reset(static_cast<FXSurface*>(CreateFXSurface(640, 480)));
    ASSERT_NE(surface, nullptr);
    surface->SetWholePalette(&palette, 1);
    surface->SetDepthBufferMode(2);
    InitPolygonTarget(&target, surface.get());
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    list.reset(RunwayMaterials());
    kept = PolygonTarget::SwapMaterialList(&target, list.get());
    camera.SetViewTransform(Translation(0, -2200, 60));
    camera.Activate();
    camera.SetObjectTransform(Translation(0, 0, 0));
    SetLightLevel(3);
  }
  void TearDown() override {
    lights.Deactivate();
    camera.EndFrame();
    PolygonTarget::SwapMaterialList(&target, kept);
    EndPolygonTarget(&target);
    surface.reset();
    gCalls.clear();
    GlideFixture::TearDown();
  }
  static SingleRunway Runway() {
    RwysRunwayRecord r;
    r.heading = 0.0f;
    r.length = 5000;
    r.width = 150;
    r.designator1 = 4 * 9;
    r.designator2 = 40 * 2 + 4 * 7;
    r.surface = 1;
    r.lights = 1 | (1u << 15);  // marking class 1 at both ends
    return SingleRunway(RwysAirportRecord(), r, 0.0f, RunwaySettings());
  }
  void Record() {
    gForward = gGlideApi;
    gGlideApi.grDepthBiasLevel = &RecordBias;
    gGlideApi.grTexClampMode = &RecordClamp;
    gGlideApi.grChromakeyValue = &RecordKey;
    gGlideApi.grDepthMask = &RecordMask;
  }
  void StopRecording() { gGlideApi = gForward; }
  static int Red(u16 pixel) { return (pixel >> 11) << 3; }
  static int Green(u16 pixel) { return ((pixel >> 5) & 63) << 2; }
  static int Blue(u16 pixel) { return (pixel & 31) << 3; }

  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  std::unique_ptr<FXSurface> surface;
  PolygonTarget target{};
  std::unique_ptr<RKMaterialList> list;
  void* kept = nullptr;
  RKLightSet lights;
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
};

TEST_F(RunwayGlideTest, APartDrawsUnderItsOwnBoardStateAndGivesItBack) {
  SingleRunway runway = Runway();
  runway.ComputeBounds();
  const u32 keyBefore = surface->SetChromakey(0xFF123456u);
  Record();
  runway.Render(0);
  StopRecording();
  // Mask off, the ground's bias, wrapping textures and the hard surface's key, then back.
  const auto first = [](char what) {
    for (const Call& c : gCalls)
      if (c.what == what) return c;
    return Call{0, 0, 0};
  };
  const auto last = [](char what) {
    for (auto it = gCalls.rbegin(); it != gCalls.rend(); ++it)
      if (it->what == what) return *it;
    return Call{0, 0, 0};
  };
  EXPECT_EQ(first('m').a, 0);
  EXPECT_EQ(last('m').a, 1);
  EXPECT_EQ(first('b').a, -2500);
  EXPECT_EQ(last('b').a, 0);
  EXPECT_EQ(first('c').a, 0);
  EXPECT_EQ(first('c').b, 0);
  EXPECT_EQ(last('c').a, 1);
  EXPECT_EQ(last('c').b, 1);
  EXPECT_EQ(first('k').a, 0xFF081018);
  EXPECT_EQ(last('k').a, 0xFF123456u);
  EXPECT_EQ(surface->SetChromakey(keyBefore), 0xFF123456u);
  // The ground shows below the horizon, its depths left as they were.
  EXPECT_NEAR(Blue(Back(296, 300)), 200, 8);
  EXPECT_EQ(Depth(296, 300), 0xFFFF);
  EXPECT_EQ(Back(320, 100), 0) << "nothing above the horizon";
}

TEST_F(RunwayGlideTest, TheGroundTakesTheShadeOfTheLightSet) {
  list.reset(TexturedRunwayMaterials());
  PolygonTarget::SwapMaterialList(&target, list.get());
  SingleRunway runway = Runway();
  runway.ComputeBounds();
  runway.Render(0);
  const int unlit = Blue(Back(296, 300));
  lights.SetAmbient(0.5f, 0.5f, 0.5f);
  lights.BeginFrame();
  surface->SetDepthBufferMode(2);
  runway.Render(0);
  EXPECT_NEAR(unlit, 200, 8);
  EXPECT_NEAR(Blue(Back(296, 300)), 100, 8) << "half the light, half the colour";
}

TEST_F(RunwayGlideTest, PaintFadesOnlyAtGrazingAnglesOnGlide) {
  // An eye high over the runway sees the paint whole; one low off its side sees none; one in
  // between sees it half; the software surfaces never fade it.
  const struct {
    float x, z;
    bool fades;
    float alpha;
  } cases[] = {{0, 500, false, 1.0f},
               {5000, -100 + 5000 * 0.10452846f, true, 0.5f},
               {5000, -90, true, 0.0f},
               {-5000, -90, true, 0.0f}};
  for (const auto& c : cases) {
    float alpha = -1.0f;
    EXPECT_EQ(MarkingFade(c.x, c.z, &alpha), c.fades) << c.x << "," << c.z;
    if (c.fades) {
      EXPECT_NEAR(alpha, c.alpha, 0.02f) << c.x << "," << c.z;
    }
  }
  SingleRunway runway = Runway();
  runway.PrepareMaterials(*list, Point3F(5000, 0, -90), true);
  for (int m : {6, 7}) {
    EXPECT_NE(list->GetMaterial(m)->GetRenderOptions() & kMaterialUseValue, 0u) << m;
    EXPECT_FLOAT_EQ(list->GetMaterial(m)->GetMaterialValue(), 0.0f) << m;
  }
  EXPECT_EQ(list->GetMaterial(5)->GetRenderOptions() & kMaterialUseValue, 0u);
  runway.PrepareMaterials(*list, Point3F(0, 0, 500), true);
  EXPECT_EQ(list->GetMaterial(7)->GetRenderOptions() & kMaterialUseValue, 0u);
  runway.PrepareMaterials(*list, Point3F(5000, 0, -90), false);
  EXPECT_EQ(list->GetMaterial(7)->GetRenderOptions() & kMaterialUseValue, 0u);
}

TEST_F(RunwayGlideTest, TheShippedGlowTintsALightWithItsOwnColour) {
  // The light bitmap the airport module gives the board as its glow: over a grey ground a
  // green light is green at its centre, fading into the grey at its rim.
  const std::string here = plat::GetCurrentDirectory();
  ASSERT_TRUE(plat::SetCurrentDirectory(KESTRO_DATA_DIR));
  const bool mounted = gCommonResources.Mount("Common.Vol", "Common");
  GFXBitmap* glow = mounted ? gCommonResources.LoadBitmap("light.bmp", 0) : nullptr;
  gCommonResources.Unmount();
  plat::SetCurrentDirectory(here.c_str());
  ASSERT_NE(glow, nullptr);
  SetGlidePointTexture(glow);
  surface->SetDepthBufferMode(0);
  const RectI all(0, 0, 639, 479);
  FillRectOnSurface(surface.get(), &all, kGrey);
  const GFXPolyVertex at(300 * 8, 200 * 8, 1, 1.0f);
  surface->DrawLight(at, 16.0f, 0x00FF00u, 1.0f, 0);
  const u16 centre = Back(301, 201);
  EXPECT_GE(Green(centre), 240);
  EXPECT_LE(Red(centre), 16) << "the grey does not show through the core";
  const u16 rim = Back(300 + 5, 201);
  EXPECT_GT(Red(rim), 64) << "the ground shows through the rim";
  EXPECT_GT(Green(rim), Red(rim));
  EXPECT_EQ(Back(300 + 12, 200), Back(0, 0)) << "nothing outside the square";
  SetGlidePointTexture(nullptr);
  GFXBitmap::Delete(glow, true);
}

TEST_F(RunwayGlideTest, AtNightTheLightsGlowInTheirOwnColours) {
  // The edge lights glow white on both sides of the view at the light level's brightness,
  // the taxiway lights blue; by day neither shows.
  GFXBitmap* glow = GFXBitmap::Create(16, 16, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) *glow->GetAddress(x, y) = 255;
  SetGlidePointTexture(glow);
  SingleRunway runway = Runway();
  runway.ComputeBounds();
  TaxiwayMesh mesh;
  mesh.xy = {-500, -2700, 500, -2700, 0, -2000, -100, -2600, 100, -2600};
  mesh.polygons = {0, 0, 1, 2, -1, -1};
  mesh.dayCount = 3;
  mesh.firstLight = 3;
  mesh.lightCount = 2;
  TaxiwayPart taxiway(mesh, 0.0f);
  taxiway.ComputeBounds();
  const auto count = [](u16 colour, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = x0; x < x1; ++x) n += Back(x, y) == colour;
    return n;
  };
  const u16 white = Rgb565(163, 163, 143), blue = Rgb565(0, 0, 163);
  for (const int hour : {0, 12}) {
    CalendarTime t;
    t.hour = hour;
    gWorld.GetClock().SetLocalTime(t);
    const RectI all(0, 0, 639, 479);
    FillRectOnSurface(surface.get(), &all, 0);
    surface->SetDepthBufferMode(2);
    runway.Render(0);
    taxiway.Render(0);
    const bool night = hour == 0;
    EXPECT_EQ(count(white, 0, 320) > 10, night) << hour;
    EXPECT_EQ(count(white, 320, 640) > 10, night) << hour;
    EXPECT_EQ(count(blue, 0, 640) > 4, night) << hour;
  }
  SetGlidePointTexture(nullptr);
  GFXBitmap::Delete(glow, true);
  gWorld.Reset();
}

TEST_F(RunwayGlideTest, AShadowIsKeyedAndBiasedAboveTheGroundAndTheBoardGivenBack) {
  // The shadow's key (entry 79), no depth writes and its bias, then the key and mask back and
  // the ground's bias for the shape; after an artifact's draw no bias at all.
  palette.entries[79] = GFXPaletteEntry{248, 0, 160, 0};
  surface->SetWholePalette(&palette, 1);
  ObjShadow shadow(10.0f, 0);
  const u32 keyBefore = surface->SetChromakey(0xFF123456u);
  Record();
  DrawShadowOnSurface(shadow, surface.get());
  Artifact plain;
  plain.Render(8);
  StopRecording();
  std::string order;
  for (const Call& c : gCalls) order += c.what;
  ASSERT_EQ(order, "kmbkmbb");
  EXPECT_EQ(gCalls[0].a, 0xFFF800A0);
  EXPECT_EQ(gCalls[1].a, 0);
  EXPECT_EQ(gCalls[2].a, -3000);
  EXPECT_EQ(gCalls[3].a, 0xFF123456u);
  EXPECT_EQ(gCalls[4].a, 1);
  EXPECT_EQ(gCalls[5].a, -2500);
  EXPECT_EQ(gCalls[6].a, 0);
  surface->SetChromakey(keyBefore);
}

}  // namespace
