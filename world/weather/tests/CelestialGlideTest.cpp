// The sun and the moon on the Glide surface, read back from the board's raster: the sun's two
// glare quads from the alpha atlas, the lens flare and what stops it, and the moon's keyed
// quad.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine3d/RKCamera.h"
#include "foundation/Matrix.h"
#include "graphics/GFXBitmap.h"
#include "graphics/PolygonTarget.h"
#include "graphics/glide/tests/GlideTestUtil.h"
#include "world/weather/CelestialObject.h"

namespace {

using glidetest::GlideFixture;

constexpr double kEquinoxNoon = 1710936420.0;  // 2024-03-20 12:07 UTC: the sun high at (0, 0)

// A glare atlas of one coverage per image: the disc opaque, the halo half, the flare images
// a quarter and nothing.
std::unique_ptr<GFXBitmap> Atlas(u8 disc, u8 halo, u8 ring, u8 large) {
  std::unique_ptr<GFXBitmap> b(GFXBitmap::Create(256, 256, 8));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      *b->GetAddress(x, y) = y < 128 ? (x < 128 ? disc : halo) : (x < 128 ? ring : large);
  return b;
}

class CelestialGlideTest : public GlideFixture {
 protected:
  void SetUp() override {
    GlideFixture::SetUp();
    palette.entries[0] = GFXPaletteEntry{0, 0, 0, 0};
    palette.entries[235] = GFXPaletteEntry{10, 200, 30, 0};
    palette.entries[9] = palette.entries[235];  // a texel of the key's colour
    palette.entries[7] = GFXPaletteEntry{250, 240, 200, 0};
    surface.reset(static_cast<FXSurface*>(CreateFXSurface(640, 480)));
    ASSERT_NE(surface, nullptr);
    surface->SetWholePalette(&palette, 1);
    surface->SetDepthBufferMode(2);  // both buffers black, every depth far
    InitPolygonTarget(&target, surface.get());
    PolygonTarget::SetSubpixelBits(&target, 3);
    BeginPolygonTarget(&target);
    Matrix3F view;
    view.Identity();
    camera.SetViewTransform(view);
    camera.Activate();
    Matrix3F identity;
    identity.Identity();
    camera.SetObjectTransform(identity);
    CelestialObject::SetTimeAndPlace(0, 0, kEquinoxNoon);
  }
  void TearDown() override {
    camera.EndFrame();
    EndPolygonTarget(&target);
    surface.reset();
    GlideFixture::TearDown();
  }
  // A sun up in the sky, drawn toward the upper left of the view.
  std::unique_ptr<Sun> DrawnSun(u8 halo = 128) {
    auto sun = std::make_unique<Sun>();
    sun->SetGlareTexture(Atlas(255, halo, 64, 0));
    sun->ComputePosition();
    EXPECT_GT(sun->GetElevation(), 60);
    *sun->GetPosition() = Point3F(-200, 1000, 150);
    sun->Draw();
    EXPECT_TRUE(sun->GetScreenPoint(&sunX, &sunY));
    return sun;
  }
  bool Flared(Sun& sun) {
    const u16 before = Back(600, 300);
    sun.DrawGlare(surface.get());
    return Back(600, 300) != before;
  }

  static constexpr f32 kWindow[4] = {-48.0f, 36.0f, 48.0f, -36.0f};
  std::unique_ptr<FXSurface> surface;
  PolygonTarget target{};
  RKPerspectiveCamera camera{RectI(0, 0, 639, 479), kWindow, 2.5f, 90.0f, 0};
  int sunX = 0, sunY = 0;
};

TEST_F(CelestialGlideTest, TheSunIsItsDiscOverItsHaloInTheAtlasCoverage) {
  std::unique_ptr<Sun> sun = DrawnSun();
  ASSERT_GT(sunX, 150);
  ASSERT_LT(sunX, 260);
  ASSERT_LT(sunY, 200);
  // The disc (64 pixels) opaque in its colour; the halo (384) at half coverage around it.
  EXPECT_EQ(Back(sunX, sunY), Rgb565(255, 255, 245));
  EXPECT_EQ(Back(sunX + 20, sunY - 20), Rgb565(255, 255, 245));
  const u16 halo = Back(sunX + 60, sunY);
  EXPECT_NEAR(halo >> 11, 16, 1) << "half of the red";
  EXPECT_NEAR((halo >> 5) & 63, 32, 1);
  EXPECT_EQ(Back(sunX + 200, sunY), 0) << "beyond the halo";
  EXPECT_EQ(sun->GetSunPixel(), Back(sunX, sunY));
  EXPECT_EQ(Depth(sunX, sunY), 0xFFFF) << "the sun lies as far as the empty sky";

  // A sun whose halo image is empty leaves the sky around its disc alone.
  sun.reset();
  surface->SetDepthBufferMode(2);
  sun = DrawnSun(0);
  EXPECT_EQ(Back(sunX + 60, sunY), 0);
}

TEST_F(CelestialGlideTest, TheFlareShowsOnlyWhileTheSunsPixelIsStillTheSun) {
  struct Case {
    const char* what;
    bool coverDepth;
    bool coverColour;
    bool flare;
  };
  const Case cases[] = {
      {"the sun in the clear", false, false, true},
      {"something nearer at the sun's pixel", true, false, false},
      {"something drawn over the sun", false, true, false},
  };
  for (const Case& c : cases) {
    surface->SetDepthBufferMode(2);
    std::unique_ptr<Sun> sun = DrawnSun();
    const u16 nearer = 0x1000, other = Rgb565(0, 0, 255);
    if (c.coverDepth) gGlideApi.grLfbWriteRegion(2, sunX, sunY, 0, 1, 1, 2, &nearer);
    if (c.coverColour) gGlideApi.grLfbWriteRegion(1, sunX, sunY, 0, 1, 1, 2, &other);
    EXPECT_EQ(Flared(*sun), c.flare) << c.what;
  }
}

TEST_F(CelestialGlideTest, TheFlareLeavesThePanelAndTheDepthsAlone) {
  std::unique_ptr<Sun> sun = DrawnSun();
  // A panel along the bottom held in the depth buffer at depth 0.
  std::vector<u16> zero(640 * 80, 0), brown(640 * 80, Rgb565(120, 80, 40));
  gGlideApi.grLfbWriteRegion(2, 0, 400, 0, 640, 80, 1280, zero.data());
  gGlideApi.grLfbWriteRegion(1, 0, 400, 0, 640, 80, 1280, brown.data());
  const u16 sky = Back(600, 100);
  sun->DrawGlare(surface.get());
  EXPECT_NE(Back(600, 100), sky) << "the wash over the view";
  EXPECT_EQ(Depth(600, 100), 0xFFFF) << "no depth written";
  EXPECT_EQ(Back(320, 440), Rgb565(120, 80, 40)) << "the panel";
  // On the line from the sun through the view's centre, the flare's rings brighten the wash.
  const int ringX = sunX + static_cast<int>((320 - sunX) * 1.3f);
  const int ringY = sunY + static_cast<int>((240 - sunY) * 1.3f);
  EXPECT_GT(Back(ringX, ringY) >> 11, Back(600, 100) >> 11);

  // A sun behind the eye is not drawn, and has no flare.
  *sun->GetPosition() = Point3F(0, -1000, 0);
  sun->Draw();
  EXPECT_FALSE(sun->GetScreenPoint(nullptr, nullptr));
  EXPECT_FALSE(Flared(*sun));
}

TEST_F(CelestialGlideTest, TheMoonIsAQuadKeyedOnTheMoonsChromaColour) {
  Moon moon;
  for (int hour = 0; hour < 24 && !(moon.GetElevation() > 10); ++hour) {
    CelestialObject::SetTimeAndPlace(0, 0, kEquinoxNoon + hour * 3600.0);
    moon.ComputePosition();
  }
  ASSERT_GT(moon.GetElevation(), 10);
  std::unique_ptr<GFXBitmap> image(GFXBitmap::Create(16, 16, 8));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) *image->GetAddress(x, y) = x < 4 ? 0 : y < 4 ? 9 : 7;
  moon.SetBitmap(std::move(image), 2.0f);
  *moon.GetPosition() = Point3F(0, 1000, 0);
  const u32 key = 0x123456;
  surface->SetChromakey(key);
  moon.Draw();
  int x = 0, y = 0;
  ASSERT_TRUE(moon.GetScreenPoint(&x, &y));
  const int left = x - 8, top = y - 8;
  EXPECT_EQ(Back(left + 10, top + 10), Rgb565(250, 240, 200)) << "the lit disc";
  EXPECT_EQ(Back(left + 1, top + 10), 0) << "index 0 is keyed";
  EXPECT_EQ(Back(left + 10, top + 1), 0) << "the key's colour is keyed";
  EXPECT_EQ(surface->SetChromakey(key), key) << "the surface's key is put back";
}

}  // namespace
