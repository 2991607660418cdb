// The windowed surface: its bitmap section's stride and masks, counted locks and device
// contexts, the palette contract with the identity palette and the colour table, and what
// the host shows after a whole or a partial update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/tests/DisplayTestUtil.h"
#include "platform/kernel/System.h"

namespace {

using displaytest::DisplayFixture;
using displaytest::Rgb;

constexpr GFXPixelFormat k565 = {5, 11, 6, 5, 5, 0, 0, 0};

class WindowedSurfaceTest : public DisplayFixture {
 protected:
  GFXCDSSurface* Make(i32 width, i32 height, i32 depth, bool primary = true,
                      const Point2I* origin = nullptr) {
    GFXCDSSurface* s = nullptr;
    EXPECT_TRUE(GFXCDSSurface::Create(&s, primary, width, height, window, origin, depth, &k565));
    return s;
  }
};

TEST_F(WindowedSurfaceTest, StrideAndMasksFollowTheBitmapSection) {
  struct Case {
    i32 width;
    i32 depth;
    i32 stride;
  };
  for (const Case c : {Case{641, 8, 644}, Case{641, 16, 1284}, Case{640, 8, 640}, Case{3, 16, 8}}) {
    GFXCDSSurface* s = Make(c.width, 2, c.depth);
    ASSERT_NE(s, nullptr);
    s->AddLock();
    EXPECT_EQ(s->GetStride(), c.stride) << c.width << "x" << c.depth;
    EXPECT_EQ(s->GetPixels(), s->dibBits);
    s->ReleaseLock();
    EXPECT_EQ(s->GetPixels(), nullptr);
    EXPECT_EQ(s->GetStride(), 0);
    delete s;
  }

  GFXCDSSurface* wide = Make(16, 4, 16);
  ASSERT_NE(wide, nullptr);
  plat::DibSection section{};
  ASSERT_GT(
      plat::GetObject(plat::HandleCast<plat::Hgdiobj>(wide->dibBitmap), sizeof(section), &section),
      0);
  EXPECT_EQ(section.dsBitfields[0], 0xF800u);
  EXPECT_EQ(section.dsBitfields[1], 0x07E0u);
  EXPECT_EQ(section.dsBitfields[2], 0x001Fu);
  GFXPixelFormat format = {};
  ASSERT_TRUE(wide->GetPixelFormat(&format));
  EXPECT_EQ(std::memcmp(&format, &k565, sizeof(format)), 0);
  delete wide;

  GFXCDSSurface* narrow = Make(16, 4, 8);
  GFXPixelFormat untouched = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(narrow->GetPixelFormat(&untouched));
  EXPECT_EQ(untouched.redBits, 9u);
  delete narrow;
  GFXMemSurface* memory = GFXMemSurface::Create(16, 4, 16);
  EXPECT_FALSE(memory->GetPixelFormat(&untouched));
  delete memory;

  GFXCDSSurface* none = reinterpret_cast<GFXCDSSurface*>(1);
  EXPECT_FALSE(GFXCDSSurface::Create(&none, true, 0, 4, window, nullptr, 8, &k565));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(GFXCDSSurface::Create(&none, true, 8, 4, window, nullptr, 24, &k565));
}

TEST_F(WindowedSurfaceTest, LocksAndDeviceContextsAreCounted) {
  GFXCDSSurface* s = Make(32, 8, 8);
  s->AddLock();
  s->AddLock();
  u8* pixels = s->GetPixels();
  s->ReleaseLock();
  EXPECT_TRUE(s->IsLocked());
  EXPECT_EQ(s->GetPixels(), pixels);
  s->ReleaseLock();
  EXPECT_FALSE(s->IsLocked());
  s->ReleaseLock();  // one too many: nothing
  EXPECT_EQ(s->lockCount, 0);

  s->AcquireDC();
  s->AcquireDC();
  EXPECT_EQ(s->GetDCHandle(), static_cast<SurfaceDC>(s->memoryDC));
  s->ReleaseDCRef();
  EXPECT_NE(s->GetDCHandle(), nullptr);
  s->ReleaseDCRef();
  EXPECT_EQ(s->GetDCHandle(), nullptr);
  s->ReleaseDCRef();
  EXPECT_EQ(s->dcCount, 0);
  // The device context draws into the section: GDI text and shapes land in the pixels.
  s->AcquireDC();
  plat::Hbrush brush = plat::CreateSolidBrush(plat::Rgb(255, 255, 255));
  plat::Rect r{0, 0, 4, 4};
  plat::FillRect(static_cast<plat::Hdc>(s->GetDCHandle()), &r, brush);
  plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(brush));
  s->ReleaseDCRef();
  EXPECT_EQ(PixelAt(s, 1, 1), 255);  // white is the system palette's last static
  delete s;
}

TEST_F(WindowedSurfaceTest, ThePaletteContractAndTheColourTable) {
  GFXCDSSurface* s = Make(16, 4, 8);
  GFXPalette partial;
  displaytest::FillTestPalette(partial);
  // A range before any whole palette has nothing to go into.
  s->SetPalette(&partial, 10, 5, 1);
  EXPECT_EQ(s->GetPaletteObject(), nullptr);

  palette.entries[100] = GFXPaletteEntry{255, 255, 255, 0};
  s->SetPalette(&palette, 0, 256, 1);
  EXPECT_EQ(s->GetPaletteObject(), &palette);
  // The caller's palette became an identity palette in place.
  EXPECT_EQ(palette.entries[100].red, 254);
  EXPECT_EQ(palette.entries[120].flags, kPaletteNoCollapse);
  EXPECT_EQ(palette.entries[1].red, 128);
  plat::RgbQuad table[256];
  ASSERT_EQ(plat::GetDIBColorTable(s->memoryDC, 0, 256, table), 256u);
  for (int i : {1, 20, 100, 200, 250}) {
    EXPECT_EQ(table[i].rgbRed, palette.entries[i].red) << i;
    EXPECT_EQ(table[i].rgbGreen, palette.entries[i].green) << i;
    EXPECT_EQ(table[i].rgbBlue, palette.entries[i].blue) << i;
  }

  // A range copies exactly its entries into the surface's palette.
  for (auto& e : partial.entries) e = GFXPaletteEntry{3, 4, 5, 0};
  const GFXPaletteEntry before9 = palette.entries[9];
  const GFXPaletteEntry before15 = palette.entries[15];
  s->SetPalette(&partial, 10, 5, 1);
  EXPECT_EQ(s->GetPaletteObject(), &palette);
  for (int i = 10; i < 15; ++i) EXPECT_EQ(palette.entries[i].red, 3) << i;
  EXPECT_EQ(palette.entries[9].red, before9.red);
  EXPECT_EQ(palette.entries[15].red, before15.red);
  plat::GetDIBColorTable(s->memoryDC, 0, 256, table);
  EXPECT_EQ(table[12].rgbRed, 3);

  // The whole palette is kept by reference: a later change of the object is the surface's.
  palette.entries[30].red = 77;
  EXPECT_EQ(s->GetPaletteObject()->entries[30].red, 77);
  delete s;
}

TEST_F(WindowedSurfaceTest, ADeferredChangeIsRealisedOnceAtTheNextUpdate) {
  GFXCDSSurface* s = Make(16, 4, 8);
  s->SetPaletteDeferred(&palette, 0, 256, 1);
  EXPECT_EQ(s->paletteDirty, 1);
  EXPECT_EQ(s->palettePage, s);
  EXPECT_EQ(gIdentityPalette.gdiPalette, nullptr);  // realising waits for the update
  s->Update(nullptr);
  EXPECT_EQ(s->paletteDirty, 0);
  const plat::Hpalette created = gIdentityPalette.gdiPalette;
  ASSERT_NE(created, nullptr);
  s->Update(nullptr);
  EXPECT_EQ(gIdentityPalette.gdiPalette, created);
  delete s;
  EXPECT_EQ(gIdentityPalette.gdiPalette, nullptr);  // the primary gave it back

  // Without realisation the colour table still follows, the GDI palette never appears.
  GFXCDSSurface* quiet = Make(16, 4, 8);
  quiet->AddFlags(GFXSurface::NoPaletteRealize);
  palette.entries[50] = GFXPaletteEntry{9, 8, 7, 0};
  quiet->SetPalette(&palette, 0, 256, 1);
  quiet->SetPaletteDeferred(&palette, 40, 20, 1);
  quiet->Update(nullptr);
  EXPECT_EQ(gIdentityPalette.gdiPalette, nullptr);
  plat::RgbQuad table[256];
  plat::GetDIBColorTable(quiet->memoryDC, 0, 256, table);
  EXPECT_EQ(table[50].rgbRed, 9);
  delete quiet;
}

TEST_F(WindowedSurfaceTest, TheHostShowsThePalettesColoursForTheWholeFrameAndForAPart) {
  GFXCDSSurface* s = Make(640, 480, 8);
  ASSERT_NE(s, nullptr);
  s->SetPalette(&palette, 0, 256, 1);
  // Stripes of every index: 640 / 256 is 2.5, so some stripes are 2 and some 3 wide.
  s->AddLock();
  for (i32 y = 0; y < 480; ++y) {
    for (i32 x = 0; x < 640; ++x)
      *s->GetPixelAddressXY(x, y) = static_cast<u8>((x * 256 / 640 + y) & 0xFF);
  }
  s->ReleaseLock();
  s->Present();
  int w = 0, h = 0;
  std::vector<u32> shown = Shown(&w, &h);
  ASSERT_GE(w, clientX + 640);
  ASSERT_GE(h, clientY + 480);
  int wrong = 0;
  for (i32 y = 0; y < 480; ++y) {
    for (i32 x = 0; x < 640; ++x) {
      const u32 want = Rgb(palette.entries[(x * 256 / 640 + y) & 0xFF]);
      const u32 got = shown[static_cast<size_t>(clientY + y) * static_cast<size_t>(w) +
                            static_cast<size_t>(clientX + x)];
      if (got != want && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
    }
  }
  EXPECT_EQ(wrong, 0);

  // A partial update shows the rectangle's new pixels and nothing else of the change.
  Fill(s, 0, 0, 639, 479, 200);
  const RectI part(100, 50, 163, 81);
  s->Update(&part);
  EXPECT_EQ(ClientPixel(100, 50), Rgb(palette.entries[200]));
  EXPECT_EQ(ClientPixel(163, 81), Rgb(palette.entries[200]));
  EXPECT_EQ(ClientPixel(164, 81), Rgb(palette.entries[(164 * 256 / 640 + 81) & 0xFF]));
  EXPECT_EQ(ClientPixel(99, 50), Rgb(palette.entries[(99 * 256 / 640 + 50) & 0xFF]));
  EXPECT_EQ(ClientPixel(100, 82), Rgb(palette.entries[(100 * 256 / 640 + 82) & 0xFF]));

  // The colour table is read when the frame is shown: a palette change alone recolours it.
  palette.entries[200] = GFXPaletteEntry{1, 2, 3, 0};
  s->SetPalette(&palette, 200, 1, 1);
  s->Present();
  EXPECT_EQ(ClientPixel(320, 240), 0x010203u);
  delete s;
}

TEST_F(WindowedSurfaceTest, AnUpdateCopiesToTheOriginOffset) {
  const Point2I origin(10, 20);
  GFXCDSSurface* s = Make(64, 48, 8, true, &origin);
  s->SetPalette(&palette, 0, 256, 1);
  Fill(s, 0, 0, 63, 47, 33);
  const RectI part(10, 20, 19, 29);
  s->Update(&part);
  EXPECT_EQ(ClientPixel(20, 40), Rgb(palette.entries[33]));
  EXPECT_EQ(ClientPixel(29, 49), Rgb(palette.entries[33]));
  EXPECT_NE(ClientPixel(30, 49), Rgb(palette.entries[33]));
  EXPECT_NE(ClientPixel(19, 40), Rgb(palette.entries[33]));
  // An update rectangle outside the surface copies nothing and is harmless.
  const RectI outside(100, 100, 120, 120);
  s->Update(&outside);
  delete s;
}

TEST_F(WindowedSurfaceTest, SixteenBitFramesAreShownThroughTheirMasks) {
  GFXCDSSurface* s = Make(32, 8, 16);
  s->AddLock();
  for (i32 y = 0; y < 8; ++y) {
    for (i32 x = 0; x < 32; ++x) {
      const u16 c = x < 16 ? 0xF800 : 0x07FF;  // red, then cyan
      std::memcpy(s->GetPixelAddressXY(x, y), &c, 2);
    }
  }
  s->ReleaseLock();
  s->Present();
  EXPECT_EQ(ClientPixel(3, 3), 0xFF0000u);
  EXPECT_EQ(ClientPixel(20, 3), 0x00FFFFu);
  delete s;
}

TEST_F(WindowedSurfaceTest, WithoutItsDrawTableASurfaceSaysSoAndDrawsNothing) {
  std::string lines;
  plat::SetDebugSink(
      [](const char* text, void* context) { *static_cast<std::string*>(context) += text; }, &lines);
  const GFXDrawTable* installed = GFXCDSSurface::SetDrawTable(nullptr);
  GFXCDSSurface* s = Make(16, 4, 8);
  plat::SetDebugSink(nullptr, nullptr);
  EXPECT_NE(lines.find("before the draw table was installed"), std::string::npos) << lines;
  Fill(s, 0, 0, 15, 3, 9);
  EXPECT_EQ(PixelAt(s, 3, 3), 0);
  GFXCDSSurface::SetDrawTable(installed);
  Fill(s, 0, 0, 15, 3, 9);
  EXPECT_EQ(PixelAt(s, 3, 3), 9);
  delete s;
}

TEST_F(WindowedSurfaceTest, AttachingElsewhereMovesTheDeviceContexts) {
  GFXCDSSurface* page = Make(16, 4, 8, false);
  EXPECT_EQ(page->memoryDC, nullptr);  // not primary: only its bitmap
  page->SetPalette(&palette, 0, 256, 1);
  page->AttachWindow(window);
  ASSERT_NE(page->memoryDC, nullptr);
  ASSERT_NE(page->windowDC, nullptr);
  page->AttachWindow(nullptr);
  EXPECT_EQ(page->memoryDC, nullptr);
  EXPECT_EQ(page->windowDC, nullptr);
  page->Update(nullptr);  // nowhere to copy to: nothing
  delete page;
}

}  // namespace
