/*
 * Builds runways and a taxiway from small records and checks the vertices, triangles, light lists
 * and draw counts that come out. Record and FeetAirport supply the input in feet, and the expected
 * positions are converted with kFt. The light level and light phase are shared state outside the
 * runway objects, so a test sets them before it relies on them. The haze fixture goes on to
 * drawing: it installs a terrain and a camera, renders a runway onto a recording surface and
 * compares the polygons with the terrain's own haze levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine3d/MaterialTextureCache.h"
#include "engine3d/tests/SceneFixture.h"
#include "graphics/GFXBitmap.h"
#include "world/airports/AirportParts.h"
#include "world/terrain/Terrain.h"

namespace {

using namespace Airport;

// One unit of the built geometry is 1.2890625 feet, so a length in feet is multiplied by this:
// 5000 ft becomes about 3878.8 units.
constexpr float kFt = 1.0f / 1.2890625f;

// The heading is a quarter turn in radians, so the runway's length runs along x and its width
// along y. Tests that pick out lights or glyphs by x or y depend on that.
RwysRunwayRecord Record(int16_t length, int16_t width, uint32_t lights = 0, int16_t d1 = 0,
                        int16_t d2 = 0) {
  RwysRunwayRecord r;
  r.heading = 1.5707963f;
  r.width = width;
  r.length = length;
  r.designator1 = 4 * 9;           // "9"
  r.designator2 = 40 * 2 + 4 * 7;  // "27"
  r.surface = 1;
  r.displacement1 = d1;
  r.displacement2 = d2;
  r.lights = lights;
  return r;
}

// With these flags the lengths in the runway record count as feet, which is what the kFt
// conversions in the expectations assume.
RwysAirportRecord FeetAirport() {
  RwysAirportRecord a;
  a.flags = 0x21;
  return a;
}

int CountMaterial(const SingleRunway& r, int material) {
  int n = 0;
  for (const auto& t : r.Triangles()) n += t.material == material;
  return n;
}

TEST(Runway, CountsOfAFiveThousandFootRunway) {
  SingleRunway r(FeetAirport(), Record(5000, 100), 0.0f, {});
  ASSERT_TRUE(r.IsBuilt());
  EXPECT_EQ(r.GetMiddleRepeat(), 50);
  EXPECT_EQ(r.GetSideIntervals(), 25);
  // The sides are divided over the length plus a thirtieth of the width beyond each end: (5000 + 2
  // * 100 / 30) / 25 = 200.27 ft.
  EXPECT_NEAR(r.GetSideSpacing() / kFt, 200.27f, 0.01f);
  // Zero and tiny runways: nothing built, or at least one side interval.
  EXPECT_FALSE(SingleRunway(FeetAirport(), Record(0, 100), 0.0f, {}).IsBuilt());
  EXPECT_FALSE(SingleRunway(FeetAirport(), Record(5000, 0), 0.0f, {}).IsBuilt());
  SingleRunway tiny(FeetAirport(), Record(150, 100), 0.0f, {});
  EXPECT_TRUE(tiny.IsBuilt());
  // 150 ft is shorter than one usual interval of about 200 ft, so the count is held at 1 and the
  // spacing never divides by zero.
  EXPECT_EQ(tiny.GetSideIntervals(), 1);
}

TEST(Runway, HeadingNinetyLiesEastWestWithNineAtTheWesternEnd) {
  SingleRunway r(FeetAirport(), Record(5000, 100, 4 | (4u << 15)), 0.0f, {});
  const auto& v = r.GetVertices();
  // The first vertex is the first end's corner (W/2, -L/2): at the west end.
  EXPECT_NEAR(v[0].x, -2500 * kFt, 1.0f);
  // Turning (50, -2500) ft clockwise by 90 degrees gives (-2500, -50), hence the negative y.
  EXPECT_NEAR(v[0].y, -50 * kFt, 1.0f);
  // The glyphs of "9" sit west of the centre, those of "2" and "7" east.
  const auto& tc = r.GetTexCoords();
  int west9 = 0, east27 = 0;
  for (const auto& t : r.Triangles()) {
    if (t.material != 6) continue;
    const Point2F& c = tc[static_cast<size_t>(t.v[0])];
    // The glyph texture is a 4 by 4 grid numbered along the rows. A corner at (0.3, 0.6) falls in
    // column 1, row 2, which is cell 1 + 4 * 2 = 9, the digit itself.
    const int cell =
        static_cast<int>(std::floor(c.x * 4)) + 4 * static_cast<int>(std::floor(c.y * 4));
    const float x = v[static_cast<size_t>(t.v[0])].x;
    if (cell == 9 && x < 0) ++west9;
    if ((cell == 2 || cell == 7) && x > 0) ++east27;
  }
  EXPECT_GT(west9, 0);
  EXPECT_GT(east27, 0);
}

TEST(Runway, MarkingClassesAndSettings) {
  const uint32_t precision = 1 | (1u << 15);
  // Designators need both a marking class in the light bits and a setting that allows them. The
  // same precision runway has them under setting 0 and loses them under setting 2, and a runway
  // with no class bits has none.
  const struct {
    uint32_t lights;
    int markings;
    bool designators;
  } cases[] = {
      {precision, 0, true}, {precision, 2, false}, {4 | (4u << 15), 0, true}, {0, 0, false}};
  for (const auto& c : cases) {
    RunwaySettings s;
    s.markings = c.markings;
    SingleRunway r(FeetAirport(), Record(8000, 150, c.lights, 300), 0.0f, s);
    EXPECT_EQ(CountMaterial(r, 6) > 0, c.designators) << c.lights << " " << c.markings;
  }
}

TEST(Runway, EndBarsAndCentrelineColours) {
  // The runway's y runs east here: the first end's bar stands at x = y0.
  for (int16_t d1 : {int16_t{0}, int16_t{500}}) {
    SingleRunway r(FeetAirport(), Record(8000, 150, 0, d1), 0.0f, {});
    // The bar stands a thirtieth of the width outside the end: 150 / 30 = 5 ft, so 4005 ft west of
    // the centre.
    const float y0 = -4000 * kFt - 150 * kFt / 30;
    int green = 0, red = 0;
    // The bar's lights may be in the one-sided list or in the one seen from all round, so both are
    // counted into the same totals.
    auto count = [&](const std::vector<RunwayLight>& list) {
      for (const RunwayLight& l : list)
        if (std::fabs(r.GetVertices()[l.vertex].x - y0) < 1.0f) {
          green += l.colour == kGreen;
          red += l.colour == kRed;
        }
    };
    count(r.GetFaceA());
    count(r.GetOmni());
    // A displaced threshold turns the end bar from eight green lights to eight red ones, since
    // landing traffic may no longer touch down there.
    EXPECT_EQ(green, d1 == 0 ? 8 : 0) << d1;
    EXPECT_EQ(red, d1 == 0 ? 0 : 8) << d1;
  }
  // Face A, seen approaching the first end: the last 20 lights red, then alternating.
  SingleRunway r(FeetAirport(), Record(8000, 150, 1u << 13), 0.0f, {});
  std::vector<uint8_t> a;
  // The runway runs along x, so lights with y near 0 are the centreline. The list order is kept,
  // which makes the index below count along the runway.
  for (const RunwayLight& l : r.GetFaceA())
    if (std::fabs(r.GetVertices()[l.vertex].y) < 0.01f) a.push_back(l.colour);
  // 8000 ft at one light every 50 ft gives 160, and the last 20 of them cover the final 1000 ft.
  const int n = 160;
  ASSERT_EQ(static_cast<int>(a.size()), n);
  EXPECT_EQ(a[n - 1], kRed);
  EXPECT_EQ(a[n - 20], kRed);
  EXPECT_EQ(a[n - 21], kWhite);  // i = 140, even
  EXPECT_EQ(a[n - 22], kRed);    // i = 139, odd
  EXPECT_EQ(a[0], kWhite);
}

TEST(Runway, ApproachFlashersAndGlideSlopes) {
  SingleRunway r(FeetAirport(), Record(8000, 150, (1u << 8) | (3u << 3)), 0.0f, {});
  std::vector<uint16_t> masks;
  // Flashers stand every 100 ft from 1000 to 2400 ft, which makes 15. Each carries one bit, from
  // bit 14 nearest the runway down to bit 0 farthest out. As the phase doubles with each step, the
  // flash runs inward, and bit 15 is left as a pause.
  for (const RunwayLight& l : r.GetFaceA())
    if (l.colour == kStrobe) masks.push_back(l.phaseMask);
  ASSERT_EQ(masks.size(), 15u);
  EXPECT_EQ(masks.front(), 16384);  // 1000 ft
  EXPECT_EQ(masks.back(), 1);       // 2400 ft
  for (uint16_t m : masks) EXPECT_EQ(m & 32768, 0);

  // Two glide-slope boxes, by day the only lights.
  EXPECT_EQ(r.GetGlideRefs().size(), 2u);
  // The day lights are counted apart from the full list, so the same object can be drawn by day
  // with fewer vertices than by night.
  EXPECT_EQ(r.GetDayCountA(), 2);
  EXPECT_EQ(r.GetDayCountB(), 0);
  EXPECT_LT(r.GetDrawVertexCount(false), r.GetDrawVertexCount(true));

  // Colours above, on and below the path.
  const float t = GlideAngle(9);
  const float h = 1000.0f;
  EXPECT_EQ(GlideSlopeColour(Point3F(h, 0, h * std::tan(t) + 50), 9, true), 254);
  EXPECT_EQ(GlideSlopeColour(Point3F(h, 0, h * std::tan(t)), 9, true), 127);
  EXPECT_EQ(GlideSlopeColour(Point3F(h, 0, h * std::tan(t) - 50), 9, true), 0);
  // With the last argument false the result is a light colour instead of a grade from 0 to 254.
  EXPECT_EQ(GlideSlopeColour(Point3F(h, 0, h * std::tan(t) - 50), 9, false), kRed);
  // At the light itself there is no horizontal distance to take an angle from, and the answer is
  // the on-path middle value.
  EXPECT_EQ(GlideSlopeColour(Point3F(0, 0, 0), 9, true), 127);
}

TEST(Runway, LightLevelAndPhase) {
  // Levels stop at 3, so 5 is stored as 3 and the next cycle step wraps to 0.
  SetLightLevel(5);
  CycleLightLevel();
  EXPECT_EQ(GetLightLevel(), 0);
  EXPECT_FALSE(SingleRunway::NightLighting(false, false)) << "level 0 shows day lights only";
  SetLightLevel(9);
  EXPECT_EQ(GetLightLevel(), 3);
  EXPECT_TRUE(SingleRunway::NightLighting(false, false));
  // The first argument turns night lighting off even at level 3, and the second overrides it.
  EXPECT_FALSE(SingleRunway::NightLighting(true, false));
  EXPECT_TRUE(SingleRunway::NightLighting(true, true));
  // The phase is a single bit moving through 16 positions: after bit 15 it returns to bit 0 and
  // never becomes 0.
  SetLightPhase(16384);
  AdvanceLightPhase();
  EXPECT_EQ(GetLightPhase(), 32768u);
  AdvanceLightPhase();
  EXPECT_EQ(GetLightPhase(), 1u);
}

TEST(Runway, NearPlaneCases) {
  // Each bit of k stands for one corner cut off by the near plane. One cut corner leaves a quad,
  // so two triangles; two leave one triangle; three leave nothing.
  const int triangles[8] = {1, 2, 2, 1, 2, 1, 1, 0};
  for (int k = 0; k < 8; ++k) {
    ClipCorner c[4];
    // Case 0 has nothing to clip and is not passed to NearPlaneClip; its three corners stand as
    // they are.
    const int n = k == 0 ? 3 : NearPlaneClip(k, c);
    EXPECT_EQ(n < 3 ? 0 : n - 2, triangles[k]) << k;
  }
  float t = 0;
  // Depth falls from 10 to -10 and reaches 1 after 9 / 20 of the way, so x is 0.45 * 10 = 4.5.
  const Point3F p = NearPlaneCrossing(Point3F(0, 0, 10), Point3F(10, 0, -10), 1.0f, &t);
  EXPECT_FLOAT_EQ(p.z, 1.0f);
  EXPECT_FLOAT_EQ(p.x, 4.5f);
}

// A runway ahead of the eye drawn onto a recording surface, with the terrain's haze from 12000
// units (none) to 100000 (all): each corner of each triangle carries the haze of its own depth.
class RunwayHazeTest : public e3dtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SetTerrain(std::make_unique<Terrain>());
    MaterialTextureCache::SetTextureMode(kTextureModeSoftware);
    SetLightLevel(0);  // the surface alone: no light squares
  }
  void TearDown() override {
    // The level outlives the fixture, so it goes back to 3, the value under which night lights
    // show.
    SetLightLevel(3);
    SetTerrain(nullptr);
    SceneTest::TearDown();
  }
  // Eight materials, as the runway lists hold; textured ones a 64 x 64 image (a quarter of the
  // software's 256 square each way).
  static RKMaterialList* Materials(bool textured) {
    if (!textured) return e3dtest::PaletteMaterials(std::vector<u32>(8, kMaterialFlat));
    auto** array = static_cast<RKMaterial**>(PersistAlloc(8 * sizeof(RKMaterial*)));
    for (int i = 0; i < 8; ++i) {
      const std::string name = "runwayhaze" + std::to_string(i) + ".bmp";
      array[i] = new RKMaterial;
      array[i]->kind = kMaterialTexture;
      array[i]->type = kMaterialFlat;
      array[i]->SetName(name.c_str());
      array[i]->LoadTexture(nullptr, true);
      // The blank image is assigned after LoadTexture, so it is the texture the material ends up
      // with.
      array[i]->texture = MaterialTextureCache::Acquire(name.c_str(), GFXBitmap::Create(64, 64, 8));
    }
    auto* list = new RKMaterialList;
    list->SetMaterials(array, 8, 1);
    return list;
  }
  static SingleRunway Runway() {
    RwysRunwayRecord r = Record(5000, 150);
    r.heading = 0.0f;  // along y, away from the eye
    return SingleRunway(RwysAirportRecord(), r, 0.0f, RunwaySettings());
  }
};

TEST_F(RunwayHazeTest, EveryCornerTakesTheHazeOfItsOwnDepth) {
  const struct {
    const char* name;
    bool textured;
    // The cut cases put the near plane at the runway's centre, so about half of it is clipped.
    // 13000 also lies past the haze's start at 12000, so the new corners must carry some haze.
    float nearDistance, centre;  // the runway's centre this far ahead, 60 units below the eye
  } cases[] = {
      {"textured, all ahead", true, 2.5f, 20000.0f},
      {"flat, all ahead", false, 2.5f, 20000.0f},
      {"textured, cut by the near plane", true, 13000.0f, 13000.0f},
      {"flat, cut by the near plane", false, 13000.0f, 13000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(Materials(c.textured));
    RKPerspectiveCamera eye{RectI(0, 0, 639, 479), e3dtest::kSceneWindow, c.nearDistance, 90.0f, 0};
    eye.SetViewTransform(e3dtest::SceneTranslation(0, 0, 0));
    eye.Activate();
    eye.SetObjectTransform(e3dtest::SceneTranslation(0, c.centre, -60));
    SingleRunway runway = Runway();
    runway.ComputeBounds();
    surface.polygons.clear();
    runway.Render(0);
    eye.EndFrame();
    // The eye camera dies at the end of this pass, so the fixture's own camera is made active
    // again first.
    camera.Activate();
    ASSERT_FALSE(surface.polygons.empty());
    const Terrain* terrain = GetTerrain();
    std::vector<std::pair<i32, i32>> depthHaze;
    float widestU = 0.0f;
    bool onNearPlane = false;
    for (const auto& p : surface.polygons) {
      ASSERT_EQ(p.vertexCount, 3);
      // Textured: shaded, perspective, hazed (0x56); flat: shaded and hazed (0x50).
      EXPECT_EQ(p.flags & 0xFFu, c.textured ? 0x56u : 0x50u);
      ASSERT_EQ(p.shades.size(), 3u);
      EXPECT_EQ(p.shades[0].red, p.shades[0].blue);
      EXPECT_GT(p.shades[0].red, 0);
      EXPECT_EQ(p.texCoords.empty(), !c.textured);
      if (!c.textured) {
        EXPECT_GE(p.colour, 10u);
      }
      for (const GFXPolyTexCoord& t : p.texCoords) widestU = std::max(widestU, t.u);
      for (int i = 0; i < 3; ++i) {
        const i32 z = p.vertices[static_cast<size_t>(i)].z;
        EXPECT_GE(z, static_cast<i32>(c.nearDistance));
        onNearPlane |= z == static_cast<i32>(c.nearDistance);
        // The recorded depth is a whole number while the haze came from the exact one, hence the
        // tolerance of 1.
        EXPECT_NEAR(p.shades[static_cast<size_t>(i)].haze,
                    terrain->GetHazeLevel(static_cast<float>(z)), 1)
            << "depth " << z;
        depthHaze.emplace_back(z, p.shades[static_cast<size_t>(i)].haze);
      }
    }
    // Sorting by depth lets neighbours from different triangles be compared. A corner may fall
    // short of a nearer one by 1 at most, for rounding.
    std::sort(depthHaze.begin(), depthHaze.end());
    EXPECT_LT(depthHaze.front().second + 1000, depthHaze.back().second) << "haze rises with depth";
    for (size_t i = 1; i < depthHaze.size(); ++i)
      EXPECT_LE(depthHaze[i - 1].second, depthHaze[i].second + 1);
    // The surface's quads span s 0 to 1: a quarter of the software tile.
    if (c.textured) {
      EXPECT_FLOAT_EQ(widestU, 0.25f);
    }
    EXPECT_EQ(onNearPlane, c.nearDistance > 100.0f) << "new corners sit at the near distance";
  }
}

TEST(Taxiways, DayCountsAndLightAlpha) {
  TaxiwayMesh mesh;
  // Five points as x, y pairs: the first three form the triangle and are drawn by day, and the
  // last two are lights added at night, giving 3 and 5 vertices.
  mesh.xy = {0, 0, 100, 0, 100, 100, 50, 50, 60, 60};
  mesh.polygons = {8, 0, 1, 2, -1, -1};
  mesh.dayCount = 3;
  mesh.firstLight = 3;
  mesh.lightCount = 2;
  TaxiwayPart part(mesh, 0.0f);
  EXPECT_EQ(part.GetDrawVertexCount(false), 3);
  EXPECT_EQ(part.GetDrawVertexCount(true), 5);
  EXPECT_NEAR(part.GetVertices()[1].x, 100 * 0.77575755f, 0.01f);
  EXPECT_EQ(TaxiwayPart::LightAlpha(65535), 255u);
  EXPECT_EQ(TaxiwayPart::LightAlpha(0), 0u);
}

}  // namespace
