// The DirectDraw surface: chains and their fallbacks, the flip ring and the copy back,
// deferred palette changes, pixel formats, the colour fill, a page whose lock failed, the
// two-page display and the return of GDI's page, all through the display code on the
// headless host.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/tests/DisplayTestUtil.h"

namespace {

using displaytest::DisplayFixture;
using displaytest::Rgb;

class DirectDrawSurfaceTest : public DisplayFixture {
 protected:
  // The windowed display with the test palette and a known image, then DirectDraw over it.
  void StartFullScreen(i32 backBuffers) {
    SetDisplayWindow(window, nullptr, backBuffers, false);
    ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
    gDisplay.GetWindowedSurface()->SetWholePalette(&palette, 1);
    Fill(gDisplay.GetWindowedSurface(), 0, 0, 639, 479, 70);
    Fill(gDisplay.GetWindowedSurface(), 0, 0, 9, 9, 71);
    ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
    ASSERT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);
  }
  GFXDDSurface* Page(int i) { return static_cast<GFXDDSurface*>(gDisplay.GetDDPage(i)); }
  u32 Screen(int x, int y) { return plat::headless::DesktopPixel(x, y); }
};

TEST_F(DirectDrawSurfaceTest, AThreePageChainShowsTheWindowsImageAndFlipsItsRing) {
  StartFullScreen(2);
  ASSERT_NE(gDisplay.GetDDPage(2), nullptr);
  EXPECT_EQ(gDisplay.GetDDPage(3), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gDisplay.GetDDPage(i)->GetKind(), u32{GFXSurface::KindDirectDraw});
    EXPECT_EQ(gDisplay.GetDDPage(i)->GetPageCount(), 3);
    EXPECT_EQ(gDisplay.GetDDPage(i)->GetNextPage(), gDisplay.GetDDPage((i + 1) % 3));
    EXPECT_NE(Page(i)->ddSurface, nullptr);
    EXPECT_EQ(gDisplay.GetDDPage(i)->GetPaletteObject(), &palette);
    EXPECT_TRUE(gDisplay.GetDDPage(i)->TestFlags(GFXSurface::CopyBackAfterFlip));
  }
  EXPECT_EQ(gDisplay.GetDDPage(0)->isPrimary, 1u);
  EXPECT_EQ(GetDisplaySurface(0), gDisplay.GetDDPage(1));
  EXPECT_EQ(GetDisplaySurface(1), gDisplay.GetDDPage(2));
  EXPECT_TRUE(plat::display::IsExclusiveActive());
  EXPECT_TRUE(plat::GetHost()->IsFullScreen());
  // The build presented the windowed image at full screen, through the palette.
  int w = 0, h = 0;
  Shown(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(Screen(5, 5), Rgb(palette.entries[71]));
  EXPECT_EQ(Screen(300, 300), Rgb(palette.entries[70]));

  // A frame drawn into the drawing page is shown by Present.
  GFXSurface* drawing = GetDisplaySurface(0);
  Fill(drawing, 100, 100, 199, 199, 90);
  gDisplay.GetDDPage(0)->Present();
  EXPECT_EQ(Screen(150, 150), Rgb(palette.entries[90]));
  EXPECT_EQ(Screen(5, 5), Rgb(palette.entries[71]));
}

TEST_F(DirectDrawSurfaceTest, TheCopyBackFillsEveryBufferForTheFirstFramesOnly) {
  StartFullScreen(2);
  GFXDDSurface* shown = Page(0);
  GFXSurface* drawing = GetDisplaySurface(0);
  // The build's own present used one of the two copies.
  EXPECT_EQ(shown->copyBackCount, 1);
  // After it the drawing page holds the whole image again, though its memory rotated.
  EXPECT_EQ(PixelAt(drawing, 5, 5), 71);
  EXPECT_EQ(PixelAt(drawing, 300, 300), 70);

  Fill(drawing, 0, 0, 639, 479, 80);
  shown->Present();
  EXPECT_EQ(shown->copyBackCount, 0);
  EXPECT_EQ(PixelAt(drawing, 300, 300), 80);  // copied back from the shown page

  Fill(drawing, 0, 0, 639, 479, 81);
  shown->Present();
  EXPECT_EQ(shown->copyBackCount, 0);
  // No copy any more: the drawing page holds the buffer shown two frames ago.
  EXPECT_EQ(PixelAt(drawing, 300, 300), 70);
  EXPECT_EQ(Screen(300, 300), Rgb(palette.entries[81]));
}

TEST_F(DirectDrawSurfaceTest, ChainsFallBackToFewerBuffersAndToSystemMemory) {
  plat::display::Driver().maxBackBuffers = 1;
  StartFullScreen(2);
  EXPECT_EQ(gDisplay.GetDDPage(0)->GetPageCount(), 3);
  EXPECT_NE(Page(0)->ddSurface, nullptr);
  EXPECT_NE(Page(1)->ddSurface, nullptr);
  EXPECT_EQ(Page(2)->ddSurface, nullptr);  // only a member of the ring
  EXPECT_TRUE(gDisplay.GetDDPage(0)->TestFlags(GFXSurface::CopyBackAfterFlip));
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));

  plat::display::Driver().videoMemory = false;
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  ASSERT_EQ(gDisplay.GetMode(), kDisplayDirectDraw);
  // The shown page decides; the drawing page may carry the bit in from the window's flags.
  EXPECT_FALSE(gDisplay.GetDDPage(0)->TestFlags(GFXSurface::CopyBackAfterFlip));
  EXPECT_EQ(Page(0)->copyBackCount, 2);  // set, but never used without the bit
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
}

TEST_F(DirectDrawSurfaceTest, WriteOnlyMemoryMarksThePagesAndStaysBehindWithThem) {
  plat::display::Driver().writeOnlyVideoMemory = true;
  StartFullScreen(2);
  EXPECT_TRUE(IsDirectDrawVideoMemoryWriteOnly());
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(gDisplay.GetDDPage(i)->TestFlags(GFXSurface::WriteOnlyMemory));
  gDisplay.GetDDPage(1)->AddFlags(GFXSurface::CursorOverlay);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_FALSE(gDisplay.GetWindowedSurface()->TestFlags(GFXSurface::WriteOnlyMemory));
  EXPECT_TRUE(gDisplay.GetWindowedSurface()->TestFlags(GFXSurface::CursorOverlay));
  gDisplay.GetWindowedSurface()->ClearFlags(GFXSurface::CursorOverlay);
}

TEST_F(DirectDrawSurfaceTest, ADeferredPaletteChangeReachesTheDeviceAtTheNextFlipOnly) {
  StartFullScreen(2);
  GFXDDSurface* shown = Page(0);
  GFXSurface* drawing = GetDisplaySurface(0);
  palette.entries[70] = GFXPaletteEntry{10, 20, 30, 0};
  palette.entries[120] = GFXPaletteEntry{40, 50, 60, 0};
  drawing->SetPaletteDeferred(&palette, 70, 1, 1);
  drawing->SetPaletteDeferred(&palette, 120, 1, 1);
  EXPECT_EQ(shown->paletteDirty, 1);  // waiting on the shown page
  const int sets = plat::display::Stats().paletteSets;
  const int waits = plat::display::Stats().vblankWaits;
  shown->Flip();
  EXPECT_EQ(plat::display::Stats().paletteSets, sets + 1);
  EXPECT_EQ(plat::display::Stats().vblankWaits, waits + 1);
  shown->Flip();
  EXPECT_EQ(plat::display::Stats().paletteSets, sets + 1);
  // Both ranges reached the device palette, not only the last one.
  Fill(drawing, 0, 0, 639, 479, 70);
  Fill(drawing, 0, 0, 9, 9, 120);
  shown->Present();
  EXPECT_EQ(Screen(300, 300), 0x0A141Eu);
  EXPECT_EQ(Screen(5, 5), 0x28323Cu);

  // The immediate form sets the device palette at once.
  palette.entries[70] = GFXPaletteEntry{90, 91, 92, 0};
  drawing->SetPalette(&palette, 70, 1, 1);
  EXPECT_EQ(plat::display::Stats().paletteSets, sets + 2);
  EXPECT_EQ(shown->paletteDirty, 0);
  EXPECT_EQ(Screen(300, 300), 0x5A5B5Cu);
}

TEST_F(DirectDrawSurfaceTest, EveryPageTakesTheWholePaletteWhichBecomesAnIdentityPalette) {
  StartFullScreen(2);
  GFXPalette day;
  displaytest::FillTestPalette(day);
  day.entries[150] = GFXPaletteEntry{255, 0, 255, 7};  // equals a high static
  GFXSurface* drawing = GetDisplaySurface(0);
  drawing->SetWholePalette(&day, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gDisplay.GetDDPage(i)->GetPaletteObject(), &day);
  EXPECT_EQ(day.entries[150].red, 254);
  EXPECT_EQ(day.entries[150].flags, kPaletteNoCollapse);
  EXPECT_EQ(day.entries[0].flags, 0);
  // A range is copied into the palette the page has.
  GFXPalette patch;
  for (auto& e : patch.entries) e = GFXPaletteEntry{5, 6, 7, 0};
  drawing->SetPalette(&patch, 20, 2, 1);
  EXPECT_EQ(drawing->GetPaletteObject(), &day);
  EXPECT_EQ(day.entries[21].red, 5);
  EXPECT_NE(day.entries[22].red, 5);
  Fill(drawing, 0, 0, 639, 479, 21);
  Page(0)->Present();
  EXPECT_EQ(Screen(320, 240), 0x050607u);
}

TEST_F(DirectDrawSurfaceTest, DeviceContextsAreCountedAndDrawIntoThePage) {
  StartFullScreen(2);
  GFXSurface* drawing = GetDisplaySurface(0);
  drawing->AcquireDC();
  drawing->AcquireDC();
  auto dc = static_cast<plat::Hdc>(drawing->GetDCHandle());
  ASSERT_NE(dc, nullptr);
  // Palette entry 70 is the colour GDI is asked for: it lands as index 70.
  const GFXPaletteEntry& e = palette.entries[70];
  plat::Hbrush brush = plat::CreateSolidBrush(plat::Rgb(e.red, e.green, e.blue));
  plat::Rect r{0, 0, 8, 8};
  Fill(drawing, 0, 0, 639, 479, 0);
  plat::FillRect(dc, &r, brush);
  plat::DeleteObject(plat::HandleCast<plat::Hgdiobj>(brush));
  drawing->ReleaseDCRef();
  EXPECT_EQ(drawing->GetDCHandle(), static_cast<SurfaceDC>(dc));
  drawing->ReleaseDCRef();
  EXPECT_EQ(drawing->GetDCHandle(), nullptr);
  drawing->ReleaseDCRef();
  EXPECT_EQ(drawing->dcCount, 0);
  EXPECT_EQ(PixelAt(drawing, 4, 4), 70);
  EXPECT_EQ(PixelAt(drawing, 9, 9), 0);

  plat::display::Driver().failures = plat::display::kFailGetDC;
  drawing->AcquireDC();
  EXPECT_EQ(drawing->GetDCHandle(), nullptr);  // refused: no context, still counted
  drawing->ReleaseDCRef();
}

TEST_F(DirectDrawSurfaceTest, PixelFormatsComeFromTheModesMasks) {
  SetDisplayMode(640, 480, 16);
  StartFullScreen(1);
  GFXPixelFormat format = {};
  ASSERT_TRUE(gDisplay.GetDDPage(0)->GetPixelFormat(&format));
  const GFXPixelFormat k565 = {5, 11, 6, 5, 5, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&format, &k565, sizeof(format)), 0);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));

  plat::display::Driver().rgb565 = false;
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  ASSERT_TRUE(gDisplay.GetDDPage(0)->GetPixelFormat(&format));
  const GFXPixelFormat k555 = {5, 10, 5, 5, 5, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&format, &k555, sizeof(format)), 0);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  SetDisplayMode(640, 480, 8);
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  EXPECT_FALSE(gDisplay.GetDDPage(0)->GetPixelFormat(&format));
}

TEST_F(DirectDrawSurfaceTest, TheColourFillKeepsTheCallersLockAndFallsBackToSoftware) {
  StartFullScreen(2);
  GFXSurface* drawing = GetDisplaySurface(0);
  drawing->AddLock();
  const int fills = plat::display::Stats().colorFills;
  ClearSurface(drawing, 44);
  EXPECT_EQ(drawing->lockCount, 1);
  ASSERT_NE(drawing->GetPixels(), nullptr);
  EXPECT_EQ(plat::display::Stats().colorFills, fills + 1);
  EXPECT_EQ(*drawing->GetPixelAddressXY(639, 479), 44);
  plat::display::Driver().failures = plat::display::kFailColorFill;
  ClearSurface(drawing, 45);
  EXPECT_EQ(plat::display::Stats().colorFills, fills + 1);
  EXPECT_EQ(*drawing->GetPixelAddressXY(639, 479), 45);
  drawing->ReleaseLock();
}

TEST_F(DirectDrawSurfaceTest, APageWhoseLockFailedIsNeverWrittenThrough) {
  StartFullScreen(2);
  GFXSurface* drawing = GetDisplaySurface(0);
  plat::display::Driver().failures =
      plat::display::kFailLock | plat::display::kFailColorFill | plat::display::kFailBltFast;
  drawing->AddLock();
  EXPECT_TRUE(drawing->IsLocked());
  EXPECT_EQ(drawing->GetPixels(), nullptr);
  ClearSurface(drawing, 9);
  const RectI r(0, 0, 50, 50);
  FillRectOnSurface(drawing, &r, 9);
  const RectI whole(0, 0, 639, 479);
  const Point2I origin(0, 0);
  drawing->Blit(gDisplay.GetDDPage(0), &whole, &origin);
  drawing->ReleaseLock();
  Page(0)->Present();  // the copy back meets the same refusal
  plat::display::Driver().failures = 0;
  // Nothing was drawn: the flip shows the image the build left in the drawing page.
  EXPECT_EQ(Screen(5, 5), Rgb(palette.entries[71]));
  EXPECT_EQ(Screen(300, 300), Rgb(palette.entries[70]));
}

TEST_F(DirectDrawSurfaceTest, OneBackBufferMakesADoubleBufferedChain) {
  StartFullScreen(1);
  ASSERT_EQ(gDisplay.GetDDPage(0)->GetPageCount(), 2);
  EXPECT_EQ(gDisplay.GetDDPage(2), nullptr);
  GFXSurface* drawing = GetDisplaySurface(0);
  ASSERT_EQ(drawing, gDisplay.GetDDPage(1));
  EXPECT_EQ(drawing->GetKind(), u32{GFXSurface::KindDirectDraw});
  EXPECT_EQ(drawing->GetNextPage(), gDisplay.GetDDPage(0));
  EXPECT_EQ(PixelAt(drawing, 300, 300), 70);
  Fill(drawing, 200, 200, 219, 219, 99);
  gDisplay.GetDDPage(0)->Present();
  EXPECT_EQ(Screen(210, 210), Rgb(palette.entries[99]));
  EXPECT_EQ(Screen(300, 300), Rgb(palette.entries[70]));
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetDDPage(1), nullptr);
}

TEST_F(DirectDrawSurfaceTest, ShowingGdisPageFlipsUntilItIsShownWithoutChangingTheScreen) {
  StartFullScreen(2);
  GFXDDSurface* shown = Page(0);
  Fill(GetDisplaySurface(0), 0, 0, 639, 479, 60);
  shown->Present();  // one flip: GDI's memory is now a back buffer
  plat::DirectDrawSurface* gdi = nullptr;
  ASSERT_EQ(GetDirectDrawObject()->GetGDISurface(&gdi), plat::kDdOk);
  EXPECT_NE(gdi, shown->ddSurface);
  gdi->Release();
  const int flips = plat::display::Stats().flips;
  GFXDDSurface::ShowGDISurface(shown);
  ASSERT_EQ(GetDirectDrawObject()->GetGDISurface(&gdi), plat::kDdOk);
  EXPECT_EQ(gdi, shown->ddSurface);
  gdi->Release();
  EXPECT_GT(plat::display::Stats().flips, flips);
  EXPECT_EQ(Screen(300, 300), Rgb(palette.entries[60]));
}

TEST_F(DirectDrawSurfaceTest, TheMemoryBufferFollowsTheDisplay) {
  SetDisplayWindow(window, nullptr, 2, true);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  ASSERT_NE(gDisplay.GetWindowedBuffer(), nullptr);
  gDisplay.GetWindowedBuffer()->SetWholePalette(&palette, 1);
  Fill(gDisplay.GetWindowedBuffer(), 0, 0, 639, 479, 123);
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  ASSERT_NE(gDisplay.GetDDBuffer(), nullptr);
  EXPECT_EQ(gDisplay.GetDDBuffer()->GetKind(), u32{GFXSurface::KindDirectDraw});
  EXPECT_EQ(gDisplay.GetDDBuffer()->GetPaletteObject(), &palette);
  EXPECT_EQ(PixelAt(gDisplay.GetDDBuffer(), 320, 240), 123);
  ASSERT_TRUE(SwitchDisplay(kDisplayWindowed, 0));
  EXPECT_EQ(gDisplay.GetDDBuffer(), nullptr);

  // Without an off-screen DirectDraw surface the buffer is a memory surface.
  plat::display::Driver().failures = plat::display::kFailOffscreen;
  ASSERT_TRUE(SwitchDisplay(kDisplayDirectDraw, 0));
  ASSERT_NE(gDisplay.GetDDBuffer(), nullptr);
  EXPECT_EQ(gDisplay.GetDDBuffer()->GetKind(), u32{GFXSurface::KindMemory});
  EXPECT_EQ(PixelAt(gDisplay.GetDDBuffer(), 320, 240), 123);
}

}  // namespace
