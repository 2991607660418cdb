// The Glide back-end on the built-in board: the probe, the display's life through display
// switching, the draw table's entries, the texture cache, translucent polygons, lights, the
// frame-buffer blits, the render-state caches and the screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/GFXBitmap.h"
#include "graphics/GFXFont.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/MaterialView.h"
#include "graphics/PolygonSubmit.h"
#include "graphics/glide/tests/GlideTestUtil.h"
#include "graphics/tests/RecordingSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "testsupport/ScratchFolder.h"

namespace {

using glidetest::GlideFixture;

// Holds one surface at a time and the bitmaps made for a test. TearDown deletes whatever surface
// still points at, so a test that deletes the surface itself must set the pointer to null.
class GlideBackEndTest : public GlideFixture {
 protected:
  void SetUp() override {
    GlideFixture::SetUp();
    palette.entries[0] = GFXPaletteEntry{0, 0, 0, 0};  // clears are black
  }
  void TearDown() override {
    // The surface goes before the bitmaps, because its texture entries hold pointers to them.
    delete surface;
    surface = nullptr;
    for (GFXBitmap* b : bitmaps) GFXBitmap::Delete(b, true);
    bitmaps.clear();
    // The light queue and the point texture are set process-wide, so they are reset here;
    // otherwise the next test could meet a glow bitmap that was deleted above.
    SetPolygonLightQueue(nullptr);
    SetGlidePointTexture(nullptr);
    GlideFixture::TearDown();
  }
  // A surface built by the factory, with the test palette.
  FXSurface* Build() {
    // The factory gives null without a usable board, so Build can return null too and its callers
    // assert on the result.
    surface = static_cast<FXSurface*>(CreateFXSurface(640, 480));
    if (surface) surface->SetWholePalette(&palette, 1);
    return surface;
  }
  // A bitmap of one index, with levels detail levels below it.
  GFXBitmap* Bitmap(i32 w, i32 h, u8 index = 5, u32 levels = 1) {
    GFXBitmap* b = GFXBitmap::Create(w, h, 8);
    EXPECT_NE(b, nullptr);
    // Filled row by row through GetAddress, since the stride may be larger than the width.
    for (i32 y = 0; y < h; ++y) std::memset(b->GetAddress(0, y), index, static_cast<size_t>(w));
    for (u32 i = 1; i < levels; ++i) {
      // The levels are packed without row padding, as PackLevel reads them. Sides stop at 1: level
      // 1 of a 256 x 256 bitmap takes 128 * 128 = 16384 bytes.
      const size_t bytes =
          static_cast<size_t>(std::max(1, w >> i)) * static_cast<size_t>(std::max(1, h >> i));
      b->levels[i] = new u8[bytes];
      std::memset(b->levels[i], index, bytes);
    }
    b->levelCount = levels;
    bitmaps.push_back(b);
    return b;
  }
  // The 16-bit value the board's buffers are expected to hold for a palette entry.
  static u16 Color565(const GFXPaletteEntry& e) { return Rgb565(e.red, e.green, e.blue); }

  FXSurface* surface = nullptr;
  std::vector<GFXBitmap*> bitmaps;
};

// Takes the probe through three states in order: no board, a board whose output fails to open, and
// a working one. The failures come first to show that they are not remembered, unlike the result
// of LoadGlideApi.
TEST_F(GlideBackEndTest, TheProbeAcceptsTheBoardAndRefusesWhenThereIsNone) {
  plat::glide::Board().boards = 0;
  EXPECT_FALSE(ProbeGlide());
  EXPECT_FALSE(GlideSharesDisplay());
  EXPECT_FALSE(IsGlideOpen());
  EXPECT_EQ(CreateFXSurface(640, 480), nullptr);
  InstallGlideDisplayBackEnd();
  EXPECT_EQ(GetHardwareDisplayKinds(), 0u);

  // A board that cannot open its output is no board either; each later probe tries again.
  plat::glide::Board().boards = 1;
  plat::glide::Board().winOpenFails = true;
  EXPECT_FALSE(ProbeGlide());
  EXPECT_FALSE(IsGlideOpen());
  plat::glide::Board().winOpenFails = false;
  EXPECT_TRUE(ProbeGlide());
  EXPECT_TRUE(IsGlideOpen());
  EXPECT_FALSE(GlideSharesDisplay());
  EXPECT_FALSE(IsGlideHighRevisionBoard());
  // The back-end was installed while there was no board and is not installed again; the kind
  // appears through the later successful probe.
  EXPECT_EQ(GetHardwareDisplayKinds(), u32{GFXSurface::KindGlide});
  // The board is open at this point, so it is the size that makes the factory refuse.
  EXPECT_EQ(CreateFXSurface(800, 600), nullptr);
  ShutdownGlide();
  EXPECT_FALSE(IsGlideOpen());
  EXPECT_FALSE(plat::glide::IsOpen());
}

TEST_F(GlideBackEndTest, AGlideDisplayOpensDrawsShowsItsFramesAndCloses) {
  InstallGlideDisplayBackEnd();
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  // The palette is set on the windowed surface alone. The colours checked on the Glide surface
  // below therefore also show that the switch carries the palette over.
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  ASSERT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  ASSERT_EQ(gDisplay.GetMode(), kDisplayGlide);
  FXSurface* fx = FXSurface::From(GetDisplaySurface(0));
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(plat::glide::IsOutputActive());
  EXPECT_EQ(GetMaterialTextureMode(), kMaterialTextureGlide);

  ClearSurface(fx, 0);
  const RectI box(10, 10, 19, 19);
  FillRectOnSurface(fx, &box, 18);
  const Point2I a(30, 5), b(40, 5);
  DrawLineOnSurface(fx, &a, &b, 19);
  // 639 is the last column and 640 the first one outside. Index 20 must still be at (639, 100)
  // afterwards, so the second point may not be pulled back onto the edge.
  const Point2I edge(639, 100), past(640, 100);
  DrawPointOnSurface(fx, &edge, 20);
  DrawPointOnSurface(fx, &past, 21);
  const RectI outline(100, 100, 110, 105);
  DrawRectOnSurface(fx, &outline, 22);
  const u16 filled = Color565(palette.entries[18]);
  // The filled rectangle covers its pixels inclusively, as the software one does.
  EXPECT_EQ(Back(10, 10), filled);
  EXPECT_EQ(Back(19, 19), filled);
  EXPECT_EQ(Back(20, 19), 0);
  EXPECT_EQ(Back(19, 20), 0);
  EXPECT_EQ(Back(30, 5), Color565(palette.entries[19]));
  EXPECT_EQ(Back(40, 5), Color565(palette.entries[19])) << "the last pixel of a line";
  EXPECT_EQ(Back(41, 5), 0);
  EXPECT_EQ(Back(639, 100), Color565(palette.entries[20]));
  EXPECT_EQ(Back(110, 105), Color565(palette.entries[22]));
  EXPECT_EQ(Back(105, 102), 0) << "an outline";

  fx->Flip();
  EXPECT_EQ(Front(15, 15), filled);
  const GFXPaletteEntry& e = palette.entries[18];
  // Widens 5-6-5 to 8 bits a channel by repeating the top bits at the bottom, so that full scale
  // stays full scale: a red of 31 gives 31 << 3 | 31 >> 2 = 255, and a green of 63 gives 255 as
  // well.
  const u32 r = (filled >> 11) << 3 | (filled >> 13),
            g = ((filled >> 5) & 63) << 2 | ((filled >> 9) & 3),
            bl = (filled & 31) << 3 | ((filled & 31) >> 2);
  (void)e;
  EXPECT_EQ(plat::headless::DesktopPixel(15, 15), (r << 16) | (g << 8) | bl);

  // Leaving Glide must undo what entering it set up: the surface, the board's output and the
  // material texture mode, which has to return to the software form.
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetGlideSurface(), nullptr);
  EXPECT_FALSE(plat::glide::IsOutputActive());
  EXPECT_EQ(GetMaterialTextureMode(), kMaterialTextureSoftware);
  EXPECT_TRUE(IsGlideOpen()) << "Glide stays open for the program's life";
}

TEST_F(GlideBackEndTest, DrawTableEntriesOnTheirEdgeCases) {
  ASSERT_NE(Build(), nullptr);
  ClearSurface(surface, 0);
  // A colour with bit 31 is the colour itself, whatever the palette.
  const Point2I red(5, 5);
  DrawPointOnSurface(surface, &red, 0x80FF0000u);
  EXPECT_EQ(Back(5, 5), Rgb565(255, 0, 0));
  // Small ellipses are boxes with cut corners; wider ones draw nothing.
  const RectI wide(100, 100, 109, 104), small(200, 100, 208, 104);
  DrawEllipseOnSurface(surface, &wide, 30);
  DrawEllipseOnSurface(surface, &small, 30);
  for (int x = 100; x <= 110; ++x) EXPECT_EQ(Back(x, 100), 0) << x;
  EXPECT_EQ(Back(204, 100), Color565(palette.entries[30]));
  EXPECT_EQ(Back(200, 100), 0) << "a cut corner";
  FillEllipseOnSurface(surface, &small, 31);
  // small measures 9 by 5, so a point drawn from its size instead of its position would show up
  // here.
  EXPECT_EQ(Back(9, 5), 0) << "no stray point at (width, height)";
  // An empty text draws nothing and says so.
  GFXFont font;
  const Point2I at(10, 10);
  EXPECT_EQ(DrawTextOnSurface(surface, &font, &at, ""), -1);
  // The left edge lies right of the right edge and the top below the bottom: bounds into which
  // nothing has been drawn.
  EXPECT_EQ(*surface->GetDrawnBoundsPtr(), RectI(9999, 9999, -1, -1));
  // An image font's glyphs: one marked transparent keeps the picture under its index 0, an
  // unmarked one covers it, in a font without the font-wide transparency flag.
  {
    GFXFont images;
    ASSERT_TRUE(images.Allocate(2, 12, true));
    for (int i = 0; i < 2; ++i) {
      GFXBitmap* glyph = GFXBitmap::Create(4, 4, 8);
      std::memset(glyph->GetAddress(0, 0), 0, 16);
      *glyph->GetAddress(1, 1) = 40;
      if (i == 0) glyph->flags |= kBitmapTransparent;
      images.keys[i] = 'a' + i;
      images.SetBitmap(i, glyph);
    }
    // With the font-wide flags cleared, the flag set on glyph 0 alone decides which of the two is
    // transparent.
    images.flags = 0;
    images.scale.Set(0x10000, 0x10000);
    const RectI under(400, 10, 420, 20);
    FillRectOnSurface(surface, &under, 30);
    // The glyphs are 4 rows high and their pixel (1, 1) is looked for in row 11, so their top row
    // is 10: the text position of 14 is the line just below them.
    const Point2I needle(400, 14), digit(410, 14);
    DrawTextOnSurface(surface, &images, &needle, "a");
    DrawTextOnSurface(surface, &images, &digit, "b");
    EXPECT_EQ(Back(401, 11), Color565(palette.entries[40]));
    EXPECT_EQ(Back(400, 10), Color565(palette.entries[30])) << "the needle's clear pixels";
    EXPECT_EQ(Back(411, 11), Color565(palette.entries[40]));
    EXPECT_EQ(Back(410, 10), Color565(palette.entries[0])) << "the digit's own background";
  }
  // A translucent, anti-aliased textured polygon blends through mode 7.
  GFXBitmap* texture = Bitmap(8, 8, 12);
  GFXPolyVertex v[3] = {{300, 300, 1, 1.0f}, {340, 300, 1, 1.0f}, {300, 340, 1, 1.0f}};
  GFXPolyTexCoord uv[3] = {{0, 0}, {1, 0}, {0, 1}};
  GFXPolyVertex* vp[3] = {&v[0], &v[1], &v[2]};
  GFXPolyTexCoord* tp[3] = {&uv[0], &uv[1], &uv[2]};
  GFXPolygon polygon;
  polygon.vertices = vp;
  polygon.texCoords = tp;
  polygon.vertexCount = 3;
  polygon.texture = texture;
  // The texture has index 12 in every pixel and the background is black, so any value other than 0
  // inside the triangle shows that the blend left something to see.
  polygon.flags = PolyTextured | PolyTranslucent | PolyHardware8000;
  DrawPolygonOnSurface(surface, &polygon);
  EXPECT_EQ(surface->GetCombineMode(), 7);
  EXPECT_NE(Back(305, 305), 0) << "translucent, not invisible";
}

TEST_F(GlideBackEndTest, WithSstDualheadTheOutputStaysOnWhenTheSurfaceGoes) {
  ::setenv("SST_DUALHEAD", "", 1);
  // The first surface lives entirely with the variable set and the second entirely without it, so
  // the two deletions differ in nothing else.
  ASSERT_NE(Build(), nullptr);
  EXPECT_TRUE(plat::glide::IsOutputActive());
  delete surface;
  surface = nullptr;
  EXPECT_TRUE(plat::glide::IsOutputActive()) << "an empty value counts as set";
  ::unsetenv("SST_DUALHEAD");
  ASSERT_NE(Build(), nullptr);
  delete surface;
  surface = nullptr;
  EXPECT_FALSE(plat::glide::IsOutputActive());
}

TEST_F(GlideBackEndTest, SwitchingBetweenWindowDirectDrawAndGlideFallsBackWithoutABoard) {
  InstallGlideDisplayBackEnd();
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
  // Each pair is the code asked for and the mode expected. With a board present they are equal.
  // Glide is entered from the window, from DirectDraw and from the window again, and left for
  // DirectDraw, for the window and for no display.
  const i32 steps[][2] = {{kDisplayGlide, kDisplayGlide}, {kDisplayDirectDraw, kDisplayDirectDraw},
                          {kDisplayGlide, kDisplayGlide}, {kDisplayWindowed, kDisplayWindowed},
                          {kDisplayGlide, kDisplayGlide}, {kDisplayNone, kDisplayNone}};
  for (const auto& step : steps) {
    EXPECT_TRUE(SwitchDisplay(step[0], 0)) << step[0];
    EXPECT_EQ(gDisplay.GetMode(), step[1]) << step[0];
    // Display code 5 keeps the Glide surface, and its output, for Glide's shutdown.
    if (step[1] != kDisplayNone) {
      EXPECT_EQ(plat::glide::IsOutputActive(), step[1] == kDisplayGlide) << step[0];
    }
  }
  // The last step left the Glide surface alive, so it is released before Glide itself is shut
  // down. Taking the board away afterwards means that the next switch to Glide has none to find.
  ReleaseGlideSurface();
  ShutdownGlide();
  plat::glide::Board().boards = 0;
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  // SwitchDisplay reports success even when Glide is refused and the old display stays. The mode,
  // not the return value, tells which display is active.
  EXPECT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayDirectDraw) << "no board: DirectDraw stays";
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_TRUE(SwitchDisplay(kDisplayGlide, 0));
  EXPECT_EQ(gDisplay.GetMode(), kDisplayWindowed);
}

TEST_F(GlideBackEndTest, TexturesGetTheirGlideCodesAndAreDownloadedOnce) {
  ASSERT_NE(Build(), nullptr);
  struct Case {
    i32 w, h;
    u32 levels;
    i32 aspect, largeLod, smallLod, s, t;
  };
  // Worked through for 64 x 32: the ratio 2:1 wide gives aspect 2, the longer side of 64 gives LOD
  // 2, and t is 32 * 256 / 64 = 128. With 9 levels, 256 >> 8 is 1, so the smallest LOD is 8.
  const Case cases[] = {
      {64, 32, 1, 2, 2, 2, 256, 128},
      {32, 64, 1, 4, 2, 2, 128, 256},
      {256, 256, 9, 3, 0, 8, 256, 256},
      {8, 64, 1, 6, 2, 2, 32, 256},
  };
  for (const Case& c : cases) {
    GFXBitmap* b = Bitmap(c.w, c.h, 5, c.levels);
    ASSERT_TRUE(surface->SelectPolygonTexture(b)) << c.w << "x" << c.h;
    // ownerLink points at the entry's first field, so the cast gives the whole entry, as EntryOf
    // does.
    const GlideTexture* t = reinterpret_cast<const GlideTexture*>(b->ownerLink);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->info.aspect, c.aspect) << c.w << "x" << c.h;
    EXPECT_EQ(t->info.largeLod, c.largeLod);
    EXPECT_EQ(t->info.smallLod, c.smallLod);
    EXPECT_EQ(t->sExtent, c.s);
    EXPECT_EQ(t->tExtent, c.t);
    EXPECT_EQ(t->info.format, plat::glide::kTexFormatPalette8);
  }
  // 96 / 32 is 3 and 256 / 16 is 16; both divide evenly, but neither ratio is 1, 2, 4 or 8.
  EXPECT_EQ(GlideAspectForSize(96, 32), -1);
  EXPECT_EQ(GlideAspectForSize(256, 16), -1);
  EXPECT_FALSE(surface->SelectPolygonTexture(Bitmap(96, 32))) << "no Glide texture";

  // Resident: a selection downloads nothing; a changed bitmap goes again in place.
  GFXBitmap* b = Bitmap(16, 16, 9);
  ASSERT_TRUE(surface->SetTexture(b));
  const GlideTexture* entry = reinterpret_cast<const GlideTexture*>(b->ownerLink);
  EXPECT_EQ(entry->info.format, plat::glide::kTexFormatAlpha8) << "the form of the first download";
  const int downloads = plat::glide::Stats().downloads;
  // This asks for the palette form although the texture is resident in the alpha form. It must be
  // accepted as it is, without another download.
  ASSERT_TRUE(surface->SelectPolygonTexture(b));
  EXPECT_EQ(plat::glide::Stats().downloads, downloads);
  const u32 start = entry->startAddress;
  b->flags |= kBitmapChanged;
  ASSERT_TRUE(surface->SelectPolygonTexture(b));
  EXPECT_EQ(plat::glide::Stats().downloads, downloads + 1);
  EXPECT_EQ(reinterpret_cast<const GlideTexture*>(b->ownerLink)->startAddress, start);
  EXPECT_FALSE(b->flags & kBitmapChanged);
}

TEST_F(GlideBackEndTest, TheCacheMovesBothWaysAndNeverStraddlesTheBoundary) {
  ASSERT_NE(Build(), nullptr);
  constexpr u32 kBoundary = 0x200000;
  // The first frame allocates downwards, from the top; each texture goes below the last.
  ASSERT_FALSE(surface->IsAllocatingUpward());
  std::vector<const GlideTexture*> placed;
  // 30 textures of 65536 + 16384 = 81920 bytes make 2457600 bytes, more than the 2097152 below the
  // line, so they cannot all lie on its lower side.
  for (int i = 0; i < 30; ++i) {
    GFXBitmap* b = Bitmap(256, 256, 5, 2);  // 81920 bytes
    ASSERT_TRUE(surface->SelectPolygonTexture(b));
    placed.push_back(reinterpret_cast<const GlideTexture*>(b->ownerLink));
  }
  EXPECT_EQ(surface->GetTextureList().size(), 30u) << "downward textures do not evict each other";
  bool endsAtBoundary = false;
  // The stored entry pointers are still valid because nothing was evicted, which the list size has
  // just shown. ReleaseTextures below deletes these entries, so placed must not be read after it.
  for (const GlideTexture* t : placed) {
    EXPECT_FALSE(t->startAddress < kBoundary && t->startAddress + t->size > kBoundary);
    // Going down, a texture that would straddle is moved to kBoundary - size and so ends exactly
    // on the line.
    endsAtBoundary = endsAtBoundary || t->startAddress + t->size == kBoundary;
  }
  EXPECT_TRUE(endsAtBoundary);

  // Upwards from the base: the one that would cross the boundary starts on it.
  surface->ReleaseTextures();
  surface->Flip();
  ASSERT_TRUE(surface->IsAllocatingUpward());
  bool startsAtBoundary = false;
  // 40 textures of 65536 bytes make 2621440 bytes, enough to pass the line at 2097152.
  for (int i = 0; i < 40; ++i) {
    GFXBitmap* b = Bitmap(256, 256, 5, 1);  // 65536 bytes
    ASSERT_TRUE(surface->SelectPolygonTexture(b));
    const GlideTexture* t = reinterpret_cast<const GlideTexture*>(b->ownerLink);
    EXPECT_FALSE(t->startAddress < kBoundary && t->startAddress + t->size > kBoundary);
    startsAtBoundary = startsAtBoundary || t->startAddress == kBoundary;
  }
  EXPECT_TRUE(startsAtBoundary);

  // At the top, the next one starts at the base again and evicts what lies there; an
  // orphaned entry (its bitmap gone) goes without touching the bitmap.
  GFXBitmap* orphan = Bitmap(256, 256, 5, 1);
  ASSERT_TRUE(surface->SelectPolygonTexture(orphan));
  // The bitmap is taken off the list before it is deleted, or TearDown would delete it a second
  // time.
  bitmaps.pop_back();
  GFXBitmap::Delete(orphan, true);
  GFXBitmap* wrapped = nullptr;
  // Stops at the first texture that lands on the base; the limit of 40 keeps the test from running
  // on if the point never wraps round.
  for (int i = 0; i < 40 && !wrapped; ++i) {
    GFXBitmap* b = Bitmap(256, 256, 5, 1);
    ASSERT_TRUE(surface->SelectPolygonTexture(b));
    if (reinterpret_cast<const GlideTexture*>(b->ownerLink)->startAddress ==
        surface->GetCacheBase())
      wrapped = b;
  }
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(bitmaps.front()->ownerLink, nullptr) << "the first texture at the base was evicted";
}

TEST_F(GlideBackEndTest, TranslucentPolygonsBlendAndLongOnesAreDrawnWhole) {
  ASSERT_NE(Build(), nullptr);
  const RectI all(0, 0, 639, 479);
  palette.entries[250] = GFXPaletteEntry{255, 255, 255, 0};
  FillRectOnSurface(surface, &all, 250);
  GFXBitmap* texture = Bitmap(16, 16, 40);
  GFXPolyVertex v[4] = {{20, 20, 1, 1.0f}, {60, 20, 1, 1.0f}, {60, 60, 1, 1.0f}, {20, 60, 1, 1.0f}};
  GFXPolyTexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GFXPolyShade shade[4];
  GFXPolyVertex* vp[4] = {&v[0], &v[1], &v[2], &v[3]};
  GFXPolyTexCoord* tp[4] = {&uv[0], &uv[1], &uv[2], &uv[3]};
  GFXPolyShade* sp[4] = {&shade[0], &shade[1], &shade[2], &shade[3]};
  // A black polygon adds no light of its own, so what remains at a pixel is the share of the white
  // background that the blend lets through.
  for (GFXPolyShade& s : shade) s.red = s.green = s.blue = 0;  // black
  GFXPolygon polygon;
  polygon.vertices = vp;
  polygon.texCoords = tp;
  polygon.shades = sp;
  polygon.vertexCount = 4;
  polygon.texture = texture;
  for (f32 alpha : {1.0f, 0.25f}) {
    for (GFXPolyShade& s : shade) s.alpha = alpha;
    polygon.flags = PolyTextured | PolyFlatShade | PolyTranslucent;
    DrawPolygonOnSurface(surface, &polygon);
    const u16 p = Back(40, 40);
    // The low three bits of red are lost in 5-6-5, so even full red reads 248 instead of 255. The
    // tolerance of 8 below allows for one such step.
    const u32 red = (p >> 11) << 3;
    // For alpha 0.25 three quarters of the white remain: 255 * 0.75 is about 191. Alpha 1 does not
    // cover the background, as the polygon is translucent: about half of 255 is left.
    const u32 expected = alpha == 1.0f ? 127 : 191;  // about half, or a quarter of black
    EXPECT_NEAR(static_cast<double>(red), expected, 8.0) << alpha;
    // White again, since the second polygon would otherwise blend over the result of the first.
    FillRectOnSurface(surface, &all, 250);
  }

  // A polygon of 20 vertices round a circle fills it: its fans share the first vertex.
  GFXPolyVertex ring[20];
  GFXPolyVertex* rp[20];
  for (int i = 0; i < 20; ++i) {
    const double angle = 2 * 3.14159265358979 * i / 20;
    ring[i] = GFXPolyVertex(300 + static_cast<i32>(std::lround(100 * std::cos(angle))),
                            240 + static_cast<i32>(std::lround(100 * std::sin(angle))), 1, 1.0f);
    rp[i] = &ring[i];
  }
  GFXPolygon big;
  big.vertices = rp;
  big.vertexCount = 20;
  big.colour = 41;
  DrawPolygonOnSurface(surface, &big);
  // The points are the centre and three places 80 to 90 pixels from it in different directions. A
  // fan that left out some of the 20 vertices would leave part of the circle empty.
  for (const auto& p : {Point2I(300, 240), Point2I(210, 240), Point2I(300, 160), Point2I(385, 260)})
    EXPECT_EQ(Back(p.x, p.y), Color565(palette.entries[41])) << p.x << "," << p.y;
}

TEST_F(GlideBackEndTest, LightsDrawTheirCentreAndGlowOrNothingNearTheEdge) {
  ASSERT_NE(Build(), nullptr);
  ClearSurface(surface, 0);
  surface->SetDepthBufferMode(0);
  // Light positions are in eighths of a pixel, hence the factor 8.
  const GFXPolyVertex small(100 * 8, 100 * 8, 1, 1.0f);
  surface->QueueLight(&small, 1.0f, 0xFFFF0000u, 1.0f, 0);
  GFXBitmap* glow = Bitmap(16, 16, 200);
  SetGlidePointTexture(glow);
  // Centred on x = 5 with a size of 16, so even half the size reaches to x = -3, off the left
  // edge.
  const GFXPolyVertex nearEdge(5 * 8, 200 * 8, 1, 1.0f);
  surface->QueueLight(&nearEdge, 16.0f, 0xFF00FF00u, 1.0f, 0);
  const GFXPolyVertex big(300 * 8, 300 * 8, 1, 1.0f);
  surface->QueueLight(&big, 16.0f, 0xFF0000FFu, 0.5f, 0);
  EXPECT_EQ(surface->GetQueuedLightCount(), 3u);
  surface->DrawQueuedLights();
  EXPECT_EQ(surface->GetQueuedLightCount(), 0u);
  EXPECT_EQ(Back(100, 100), Rgb565(255, 0, 0));
  EXPECT_EQ(Back(101, 100), 0) << "a size of 1 is its centre point only";
  // The range takes in x = 5, so the light's centre point must be missing as well, not just its
  // glow.
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(Back(x, 200), 0) << "a glow that leaves the screen draws nothing";
  // Four pixels left of the centre the glow shows; 20 pixels to the right, beyond its size of 16,
  // it has ended.
  EXPECT_NE(Back(296, 300), 0) << "the glow";
  EXPECT_EQ(Back(320, 300), 0);
}

// A light quad the scene submits waits in the surface's queue until the scene ends; the end
// draws it once and empties the queue, so the next frame, with no new light, shows none.
TEST_F(GlideBackEndTest, QueuedLightsReachTheBoardOnceAtTheEndOfTheirFrame) {
  ASSERT_NE(Build(), nullptr);
  surface->SetDepthBufferMode(0);
  // Connects the polygon code to the Glide surface: without this hook the submitted quad would not
  // arrive in the surface's queue.
  SetPolygonLightQueue(&QueueGlideLight);
  PolygonTarget target;
  InitPolygonTarget(&target, surface);
  // Three sub-pixel bits make a pixel 8 units wide, which is why the quad's coordinates below are
  // multiplied by 8.
  PolygonTarget::SetSubpixelBits(&target, 3);
  ASSERT_TRUE(BeginPolygonTarget(&target));
  gfxtest::TestMaterial light;
  light.flags = MaterialView::kTranslucent;
  light.rgb[0] = 255;
  GFXPolyTexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GFXPolyTexCoord* t[4] = {&uv[0], &uv[1], &uv[2], &uv[3]};
  // A 16-pixel light about (300, 300): its size is a thousand times its mean w.
  GFXPolyVertex quad[4] = {
      GFXPolyVertex(292 * 8, 292 * 8, 1, 0.016f), GFXPolyVertex(308 * 8, 292 * 8, 1, 0.016f),
      GFXPolyVertex(308 * 8, 308 * 8, 1, 0.016f), GFXPolyVertex(292 * 8, 308 * 8, 1, 0.016f)};
  GFXPolyVertex* v[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};
  const i32 full[3] = {65535, 65535, 65535};
  const i32* shades[4] = {full, full, full, full};
  // The second frame submits nothing. A light left in the queue by the first would show up there.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ClearSurface(surface, 0);
    if (frame == 0) SubmitTexturedMaterialQuad22(&target, &light, v, shades, t);
    EXPECT_EQ(surface->GetQueuedLightCount(), frame == 0 ? 1u : 0u);
    EXPECT_EQ(Back(300, 300), 0) << "nothing on the board before the scene ends";
    surface->DrawQueuedLights();
    EXPECT_EQ(surface->GetQueuedLightCount(), 0u);
    // Red is read back in steps of 8, so passing means at least 208. The comparison with frame ==
    // 0 asks for a red centre in the first frame and for none in the second.
    EXPECT_EQ((Back(300, 300) >> 11) << 3 > 200, frame == 0) << "the light's red centre";
  }
  EndPolygonTarget(&target);
}

TEST_F(GlideBackEndTest, FrameBufferBlitsMirrorClipAndMaskDepth) {
  ASSERT_NE(Build(), nullptr);
  ClearSurface(surface, 0);
  GFXBitmap* b = Bitmap(3, 1);
  u8* row = b->GetAddress(0, 0);
  row[0] = 10;
  row[1] = 0;
  row[2] = 30;
  const u16 c10 = Color565(palette.entries[10]), c30 = Color565(palette.entries[30]);
  // Mirrored: destination pixel j shows source pixel w - 1 - j; transparent skips index 0.
  b->flags = kBitmapTransparent | (b->flags & kBitmapOwnsPixels);
  // Inclusive corners: 0 to 2 by 0 to 0 is the whole 3 x 1 bitmap.
  const RectI whole(0, 0, 2, 0);
  const Point2I at(100, 10);
  DrawBitmapRectOnSurface(surface, b, &whole, &at, 1);
  EXPECT_EQ(Back(100, 10), c30);
  EXPECT_EQ(Back(101, 10), 0);
  EXPECT_EQ(Back(102, 10), c10);
  // Clipped on the left by one column: the plain blit loses source column 0, the mirrored one
  // source column 2, which would have been drawn there.
  RectI clip(201, 0, 639, 479);
  surface->SetClipRect(&clip);
  const Point2I left(200, 20);
  DrawBitmapRectOnSurface(surface, b, &whole, &left, 0);
  // Column 200 lies left of the clip, and column 202 still shows source column 2: clipping drops
  // pixels without shifting the rest.
  EXPECT_EQ(Back(200, 20), 0);
  EXPECT_EQ(Back(202, 20), c30);
  const Point2I left2(200, 21);
  DrawBitmapRectOnSurface(surface, b, &whole, &left2, 1);
  // Column 201 shows source column 1 in both directions. That is index 0, which is transparent
  // here, so the background stays.
  EXPECT_EQ(Back(201, 21), 0);
  EXPECT_EQ(Back(202, 21), c10);
  // Columns 190 to 192 all lie left of the clip at 201, so no width is left to draw.
  const Point2I outside(190, 22);
  DrawBitmapRectOnSurface(surface, b, &whole, &outside, 0);
  for (int x = 190; x < 205; ++x) EXPECT_EQ(Back(x, 22), 0);
  const RectI screen(0, 0, 639, 479);
  surface->SetClipRect(&screen);

  // Depth mode: index 0 far, others near, whatever the transparency.
  surface->SetDepthBufferMode(2);
  surface->SelectLfbBuffer(true);
  ASSERT_EQ(surface->GetLfbBuffer(), 2);
  const Point2I depthAt(300, 30);
  // The bitmap still has its transparent flag, yet its index 0 must write 0xFFFF at (301, 30)
  // instead of being skipped.
  DrawBitmapRectOnSurface(surface, b, &whole, &depthAt, 0);
  EXPECT_EQ(Depth(300, 30), 0x0000);
  EXPECT_EQ(Depth(301, 30), 0xFFFF);
  // Back to the colour buffer, or the blits below would go into the depth buffer.
  surface->SelectLfbBuffer(false);

  // A blit from another surface never writes past the last column into the next row.
  GFXMemSurface* source = GFXMemSurface::Create(4, 2, 8);
  ASSERT_NE(source, nullptr);
  source->AddLock();
  std::memset(source->GetPixels(), 30, static_cast<size_t>(source->GetStride()) * 2);
  source->ReleaseLock();
  const RectI from(0, 0, 3, 1);
  // From column 638 only two of the four source columns fit. The third would continue in memory as
  // (0, 41), the start of the next row, which is checked below.
  const Point2I corner(638, 40);
  surface->Blit(source, &from, &corner);
  EXPECT_EQ(Back(639, 40), c30);
  EXPECT_EQ(Back(0, 41), 0);
  // 51 x 51 pixels are asked for, but the source has 4 x 2. The last pixel that may arrive is
  // therefore (3, 101); its neighbours to the right and below stay black.
  const RectI tooBig(0, 0, 50, 50);  // far past the source's pixels
  const Point2I origin(0, 100);
  surface->Blit(source, &tooBig, &origin);
  EXPECT_EQ(Back(3, 101), c30);
  EXPECT_EQ(Back(4, 101), 0);
  EXPECT_EQ(Back(0, 102), 0);
  delete source;

  const GFXPaletteEntry white{255, 255, 255, 0};
  // True packs 5-5-5, where white is 0x7FFF, and the missing second colour leaves the upper half
  // 0. False packs 5-6-5, where white is 0xFFFF, here in both halves.
  EXPECT_EQ(PackRgb16Pair(true, &white, nullptr), 0x7FFFu);
  EXPECT_EQ(PackRgb16Pair(false, &white, &white), 0xFFFFFFFFu);
}

TEST_F(GlideBackEndTest, TheCursorIsSavedDrawnAndRestoredRoundTheSwap) {
  ASSERT_NE(Build(), nullptr);
  // The save rectangle is cut at the screen edge: from (639, 479) one pixel is left each way, and
  // from x = 630 there are 640 - 630 = 10 columns with the full 32 rows.
  Point2I p(639, 479);
  surface->SetCursorSaveRect(&p);
  EXPECT_EQ(surface->GetCursorSaveRect().width, 1);
  EXPECT_EQ(surface->GetCursorSaveRect().height, 1);
  p.Set(630, 0);
  surface->SetCursorSaveRect(&p);
  EXPECT_EQ(surface->GetCursorSaveRect().width, 10);
  EXPECT_EQ(surface->GetCursorSaveRect().height, 32);

  // A small cursor image is padded, not read past its end.
  GFXBitmap* arrow = Bitmap(8, 8, 60);
  // With the hot spot at (0, 0) and the mouse at (50, 50), the 8 x 8 image covers 50 to 57. (70,
  // 70) lies outside the image but inside the 32 x 32 cursor.
  const Point2I hot(0, 0), mouse(50, 50);
  surface->SetCursor(arrow, &hot);
  surface->SetCursorPosition(&mouse);
  ClearSurface(surface, 0);
  // The flip puts the cursor into the picture for the swap and takes it out again afterwards, so
  // it shows in the front buffer and not in the back one.
  surface->Flip();
  EXPECT_EQ(Front(52, 52), Color565(palette.entries[60]));
  EXPECT_EQ(Front(70, 70), 0) << "index 0 of the padding is keyed out";
  EXPECT_EQ(Back(52, 52), 0) << "the back buffer got its pixels back";
  // The front buffer read as the picture: the cursor's pixels are what lay under it, also in
  // a region that takes in only part of the cursor.
  u16 picture[20 * 20] = {};
  // The region starts at 45 and is 10 columns wide, so it ends at 54 and cuts through the cursor.
  // The stride is in bytes: 20 pixels of 2 bytes. Screen pixel (52, 52) lands in row 7, column 7.
  ASSERT_TRUE(surface->ReadFrontRegion(45, 45, 10, 20, 20 * 2, picture));
  EXPECT_EQ(picture[(52 - 45) * 20 + (52 - 45)], 0);
  EXPECT_EQ(Front(52, 52), Color565(palette.entries[60])) << "the buffer itself keeps it";
  surface->SetCursor(nullptr, nullptr);
  surface->Flip();
  surface->Flip();
  EXPECT_EQ(Front(52, 52), 0);
  // Made by hand because Bitmap creates 8-bit bitmaps; it joins the list so that TearDown deletes
  // it.
  GFXBitmap* deep = GFXBitmap::Create(32, 32, 16);
  bitmaps.push_back(deep);
  surface->SetCursor(deep, nullptr);
  ClearSurface(surface, 0);
  surface->Flip();
  EXPECT_EQ(Front(52, 52), 0) << "a 16-bit image is no cursor";
}

TEST_F(GlideBackEndTest, RenderStateReachesGlideOnlyWhenItChanges) {
  ASSERT_NE(Build(), nullptr);
  plat::glide::BoardStats& stats = plat::glide::Stats();
  int calls = stats.stateCalls;
  surface->SetCombineMode(5);
  surface->SetCombineMode(5);
  // The first call accounts for all four state calls; the second, with the same mode, adds none.
  EXPECT_EQ(stats.stateCalls - calls, 4);
  calls = stats.stateCalls;
  // 16 is not accepted as a mode and is recorded as 0. The count must stay where mode 5 left it,
  // so neither this call nor the 0 after it reaches Glide.
  surface->SetCombineMode(16);
  EXPECT_EQ(surface->GetCombineMode(), 0);
  surface->SetCombineMode(0);
  EXPECT_EQ(stats.stateCalls, calls);

  surface->SetFogState(true, 0x123456);
  surface->SetFogState(false, 0x654321);
  // The colour passed with false is ignored, and the one set with true stays.
  EXPECT_EQ(surface->GetFogColor(), 0x123456u);
  // The scale is the third argument over 55000: 55000 gives 1 and 110000 below gives 2. With a
  // density of 0 the table stays at 0 up to its last entry, which is 255 all the same.
  surface->SetFogTable(0.0f, 1.0f, 55000.0f);
  EXPECT_FLOAT_EQ(gGlideWScale, 1.0f);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(surface->GetFogTable()[i], 0) << i;
  EXPECT_EQ(surface->GetFogTable()[63], 255);
  surface->SetFogTable(2.0f, 1.0f, 110000.0f);
  EXPECT_FLOAT_EQ(gGlideWScale, 2.0f);
  EXPECT_GT(surface->GetFogTable()[10], 0);
  // gGlideWScale is a global, so it is put back to 1 for whatever runs next.
  surface->SetFogTable(0.0f, 1.0f, 55000.0f);

  EXPECT_EQ(surface->SetChromakey(1), 1u);
  EXPECT_EQ(surface->SetChromakey(7), 1u);
  // Without a depth buffer the request for it ends at buffer 1; in depth mode 2 the same call
  // selects buffer 2.
  surface->SetDepthBufferMode(0);
  surface->SelectLfbBuffer(true);
  EXPECT_EQ(surface->GetLfbBuffer(), 1);
  EXPECT_EQ(surface->SetDepthBufferFunction(12), 3);
  surface->RestoreDepthFunction();  // without an override: nothing

  // Fog from the palette needs one; without it nothing changes and nothing breaks.
  surface->SetFogState(false, 0);
  // Taking the palette away also clears the texture palette, which the loop over its 256 entries
  // checks.
  surface->SetWholePalette(nullptr, 1);
  surface->SetFog(true);
  EXPECT_FALSE(surface->IsFogEnabled());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(surface->GetTexturePalette()[i], 0u);
}

TEST_F(GlideBackEndTest, TheScreenshotIsASixteenBitBitmapThatPilReads) {
  ASSERT_NE(Build(), nullptr);
  ClearSurface(surface, 0);
  palette.entries[70] = GFXPaletteEntry{255, 0, 0, 0};
  palette.entries[71] = GFXPaletteEntry{0, 0, 255, 0};
  // Set again after the two entries changed, so that the surface works from the new colours.
  surface->SetWholePalette(&palette, 1);
  // Two different colours in opposite corners: a picture stored upside down or mirrored, or with
  // red and blue exchanged, would fail the comparison below.
  const RectI top(0, 0, 9, 0), bottom(630, 479, 639, 479);
  FillRectOnSurface(surface, &top, 70);
  FillRectOnSurface(surface, &bottom, 71);
  testsupport::ScratchFolder scratch;
  const std::string file = scratch.File("shot0.bmp");
  ASSERT_TRUE(surface->SaveScreenshot(file.c_str()));
  // 640 * 480 * 2 = 614400 bytes of pixels plus 66 of headers: 14 for the file header, 40 for the
  // info header and 12 for the three colour masks.
  EXPECT_EQ(std::filesystem::file_size(file), 614466u);
  const std::string command =
      "/usr/bin/python3 -c \"from PIL import Image; i = Image.open('" + file +
      "').convert('RGB'); print(i.size, i.getpixel((0, 0)), i.getpixel((639, 479)), "
      "i.getpixel((320, 240)))\"";
  // An independent reader opens the file, so the check does not rest on the code that wrote it.
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  // The skip ends the test here, so without Python or PIL the failed write below is not checked
  // either.
  if (status != 0 || !read) GTEST_SKIP() << "PIL is not available";
  EXPECT_STREQ(line, "(640, 480) (255, 0, 0) (0, 0, 255) (0, 0, 0)\n");

  // A file that cannot be written is reported and leaves nothing behind.
  const std::string missing = scratch.File("no-such-folder/shot1.bmp");
  EXPECT_FALSE(surface->SaveScreenshot(missing.c_str()));
  EXPECT_FALSE(scratch.ExistsHost(missing));
}

}  // namespace
