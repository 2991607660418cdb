// The DirectDraw stand-in on the headless host: the exclusive display takes the host from
// the desktop and gives it back, flip chains rotate their memory, writes into the shown
// surface and palette changes reach the host, device contexts draw into surface memory,
// and the calls refuse what DirectDraw refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/Headless.h"
#include "platform/backend/Host.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayDriver.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/System.h"
#include "platform/tests/WindowTestSupport.h"
#include "platform/window/Window.h"

namespace plat {
namespace {

// The tests drive the DirectDraw calls from a fixture that resets the driver settings, makes a
// plain window and keeps a copy of the desktop's pixels to compare with later. Most tests then
// enter an exclusive mode, build a primary surface with back buffers, write through locks, blits
// or device contexts, and read the result from the headless host. Teardown drops what is left of
// the display and checks that no display, surface or palette is still alive, so each test must
// release the surfaces and palettes it obtains.
LResult TestProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Packs a colour as the host's desktop pixels hold it, red in bits 16 to 23 and blue lowest: (2,
// 253, 1) becomes 0x0002FD01.
uint32_t Rgb32(uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

class DirectDrawTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Tests change driver settings such as the colour layout or injected failures, so each one
    // starts from the defaults.
    display::ResetDriver();
    WndClass wc;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "DirectDrawTest";
    wc.hbrBackground = HandleCast<Hbrush>(GetStockObject(kWhiteBrush));
    RegisterClass(&wc);
    window = CreateWindowEx(0, "DirectDrawTest", "Display", kWsOverlappedWindow | kWsVisible, 0, 0,
                            400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The window has to be painted before the snapshot, or the later comparison with the restored
    // desktop would differ.
    headless::PumpUntilIdle();
    // Copied into the fixture, so the baseline stays as it was while the host's own pixels change.
    desktop = headless::DesktopPixels(&desktopWidth, &desktopHeight);
    ASSERT_GT(desktopWidth, 0);
  }
  void TearDown() override {
    // Stays null when creation failed or when a test has already released the display and cleared
    // the pointer.
    if (dd) {
      // Release returns the references that remain, so the loop ends the display however many a
      // test still holds.
      while (dd->Release() > 0) {}
    }
    // Counted only after the display is gone; a surface or palette that a test forgot to release
    // shows up here.
    EXPECT_EQ(display::LiveDirectDrawCount(), 0);
    EXPECT_EQ(display::LiveSurfaceCount(), 0);
    EXPECT_EQ(display::LivePaletteCount(), 0);
    EXPECT_FALSE(display::IsExclusiveActive());
    display::ResetDriver();
    WindowTest::TearDown();
  }

  // Makes the three calls in the order the display demands: a mode change before the exclusive
  // level is refused. Driver settings that a test wants in force are set before this call.
  void OpenExclusive(uint32_t width, uint32_t height, uint32_t bpp) {
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), kDdOk);
    ASSERT_EQ(dd->SetCooperativeLevel(window, 0x57), kDdOk);
    ASSERT_EQ(dd->SetDisplayMode(width, height, bpp), kDdOk);
  }

  // Returns the front surface of a chain with the given number of back buffers, owned by the
  // caller. It checks with EXPECT because gtest's ASSERT needs a function returning void; a failed
  // creation therefore gives null, which the callers test.
  DirectDrawSurface* CreateChain(uint32_t backBuffers) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof(desc);
    desc.dwFlags = kDdsdCaps | kDdsdBackBufferCount;
    desc.dwBackBufferCount = backBuffers;
    desc.ddsCaps.dwCaps = 0x6218;
    DirectDrawSurface* primary = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), kDdOk);
    return primary;
  }

  // Enumeration callback: the context is the caller's vector, and the return value asks for the
  // next surface, so the whole chain is gathered in ring order.
  static HResult Collect(DirectDrawSurface* s, DdSurfaceDesc*, void* context) {
    static_cast<std::vector<DirectDrawSurface*>*>(context)->push_back(s);
    return kDdenumretOk;
  }

  // Fills a whole 8-bit surface with one index through a lock.
  static void FillIndex(DirectDrawSurface* s, uint8_t index) {
    DdSurfaceDesc desc;
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(s->Lock(nullptr, &desc, kDdlockWait, nullptr), kDdOk);
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
      // Rows start lPitch bytes apart, which may be more than the width, so each row is filled by
      // itself and bytes between rows are left alone.
      std::memset(static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch,
                  index, desc.dwWidth);
    }
    ASSERT_EQ(s->Unlock(nullptr), kDdOk);
  }

  // Entry i is (i, 255 - i, i / 2), so each index has its own colour and a shown pixel tells which
  // index lies beneath: index 2 gives (2, 253, 1). The caller owns the returned reference.
  DirectDrawPalette* MakePalette() {
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) {
      entries[i] = PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i / 2), 0};
    }
    DirectDrawPalette* palette = nullptr;
    EXPECT_EQ(dd->CreatePalette(kDdpcaps8Bit, entries, &palette, nullptr), kDdOk);
    return palette;
  }

  Hwnd window = nullptr;
  DirectDraw* dd = nullptr;
  std::vector<uint32_t> desktop;
  int desktopWidth = 0;
  int desktopHeight = 0;
};

TEST_F(DirectDrawTest, TheLibraryIsFoundByName) {
  RegisterDirectDrawModule();
  ModuleHandle module = LoadLibrary("DDRAW.DLL");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<DirectDrawCreateProc>(GetProcAddress(module, "DirectDrawCreate"));
  ASSERT_NE(create, nullptr);
  // Stored in the fixture's pointer so that teardown releases it, which happens after the module
  // has been freed.
  ASSERT_EQ(create(nullptr, &dd, nullptr), kDdOk);
  // A name the module does not export gives null instead of some other procedure.
  EXPECT_EQ(GetProcAddress(module, "DirectDrawEnumerateEx"), nullptr);
  FreeLibrary(module);
}

TEST_F(DirectDrawTest, TheExclusiveModeTakesTheHostAndGivesTheDesktopBack) {
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), kDdOk);
  // No cooperative level has been set yet, so the mode change is refused.
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), kDdErrNoExclusiveMode);
  EXPECT_EQ(dd->SetCooperativeLevel(window, kDdsclExclusive),
            kDdErrInvalidParams);  // needs full screen too
  ASSERT_EQ(dd->SetCooperativeLevel(window, kDdsclExclusive | kDdsclFullScreen), kDdOk);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 24), kDdErrUnsupportedMode);
  // Holding the exclusive level is not enough to take the host; that happens with the first mode
  // that is accepted.
  EXPECT_FALSE(display::IsExclusiveActive());

  // A second display cannot take the exclusive level from the first.
  DirectDraw* other = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), kDdOk);
  EXPECT_EQ(other->SetCooperativeLevel(window, 0x57), kDdErrExclusiveModeAlreadySet);
  // The fixture does not know this second display, so it must be released here for the live count
  // to reach zero.
  other->Release();

  ASSERT_EQ(dd->SetDisplayMode(640, 480, 8), kDdOk);
  EXPECT_TRUE(display::IsExclusiveActive());
  EXPECT_TRUE(GetHost()->IsFullScreen());
  int w = 0, h = 0;
  const std::vector<uint32_t>& shown = headless::DesktopPixels(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // With rows of 640 pixels, index 1000 is column 360 of the second row.
  EXPECT_EQ(shown[1000], 0u);  // a mode without a surface shows black

  // The desktop does not come through while the display owns the host.
  InvalidateRect(window, nullptr, true);
  headless::PumpUntilIdle();
  headless::DesktopPixels(&w, &h);
  EXPECT_EQ(w, 640);

  ASSERT_EQ(dd->RestoreDisplayMode(), kDdOk);
  EXPECT_FALSE(display::IsExclusiveActive());
  EXPECT_FALSE(GetHost()->IsFullScreen());
  const std::vector<uint32_t>& back = headless::DesktopPixels(&w, &h);
  EXPECT_EQ(w, desktopWidth);
  EXPECT_EQ(h, desktopHeight);
  // Compares every pixel with the snapshot from setup, not just the size.
  EXPECT_EQ(back, desktop);
}

TEST_F(DirectDrawTest, AFlipShowsTheBackBufferThroughThePaletteAndRotatesTheMemory) {
  OpenExclusive(64, 32, 8);
  DirectDrawSurface* primary = CreateChain(2);
  ASSERT_NE(primary, nullptr);
  std::vector<DirectDrawSurface*> backs;
  ASSERT_EQ(primary->EnumAttachedSurfaces(&backs, Collect), kDdOk);
  ASSERT_EQ(backs.size(), 2u);
  DirectDrawPalette* palette = MakePalette();
  ASSERT_EQ(primary->SetPalette(palette), kDdOk);
  palette->Release();  // the surface keeps it

  FillIndex(primary, 1);
  FillIndex(backs[0], 2);
  FillIndex(backs[1], 3);
  // Taken after the fills, because writing to the shown surface can present too; the difference
  // then counts the flip alone.
  const int presents = display::Stats().presents;
  ASSERT_EQ(primary->Flip(nullptr, kDdflipWait), kDdOk);
  EXPECT_EQ(display::Stats().presents, presents + 1);
  EXPECT_EQ(headless::DesktopPixel(5, 5), Rgb32(2, 253, 1));

  // The memory moved one place along the ring: the front shows 2, the buffers hold 3 and 1.
  DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(backs[0]->Lock(nullptr, &desc, 0, nullptr), kDdOk);
  EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[0], 3);
  backs[0]->Unlock(nullptr);
  ASSERT_EQ(backs[1]->Lock(nullptr, &desc, 0, nullptr), kDdOk);
  EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[0], 1);
  backs[1]->Unlock(nullptr);

  // GDI's memory is shown again after a whole turn.
  DirectDrawSurface* gdi = nullptr;
  ASSERT_EQ(dd->GetGDISurface(&gdi), kDdOk);
  EXPECT_EQ(gdi, backs[1]);
  gdi->Release();
  // The front, first and second buffers now hold 2, 3, 1. One more flip gives 3, 1, 2 and the next
  // 1, 2, 3, so with three memories the third flip in all brings the first memory back to the
  // front.
  primary->Flip(nullptr, 0);
  primary->Flip(nullptr, 0);
  ASSERT_EQ(dd->GetGDISurface(&gdi), kDdOk);
  EXPECT_EQ(gdi, primary);
  gdi->Release();
  EXPECT_EQ(headless::DesktopPixel(5, 5), Rgb32(1, 254, 0));

  // The shown frame is what the headless host saves.
  const std::string shot = root_ + "/shot0.bmp";
  ASSERT_TRUE(headless::SaveDesktopBmp(shot.c_str()));
  const std::string bytes = ReadHost(shot);
  // The file has 54 header bytes, then 32 rows of 64 * 3 = 192 bytes. 192 is a multiple of 4, so
  // rows need no padding and the total is 6198.
  ASSERT_EQ(bytes.size(), 54u + 64u * 3u * 32u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[18]), 64);  // width
  EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 32);  // height
  EXPECT_EQ(static_cast<uint8_t>(bytes[54]), 0);   // blue, green, red of index 1
  EXPECT_EQ(static_cast<uint8_t>(bytes[55]), 254);
  EXPECT_EQ(static_cast<uint8_t>(bytes[56]), 1);

  // A palette change of the shown surface shows at once, without a flip.
  PaletteEntry red{200, 0, 0, 0};
  DirectDrawPalette* attached = nullptr;
  ASSERT_EQ(primary->GetPalette(&attached), kDdOk);
  // Replaces one entry, starting at index 1, which is the index that fills the front surface at
  // this point.
  ASSERT_EQ(attached->SetEntries(0, 1, 1, &red), kDdOk);
  attached->Release();
  EXPECT_EQ(headless::DesktopPixel(5, 5), Rgb32(200, 0, 0));

  // Busy buffers do not flip.
  ASSERT_EQ(backs[0]->Lock(nullptr, &desc, 0, nullptr), kDdOk);
  // A lock on one back buffer is enough to stop the whole chain from turning.
  EXPECT_EQ(primary->Flip(nullptr, 0), kDdErrSurfaceBusy);
  backs[0]->Unlock(nullptr);
  // The lock is gone by now, so this refusal is about the surface itself: a chain is flipped
  // through its front.
  EXPECT_EQ(backs[0]->Flip(nullptr, 0), kDdErrNotFlippable);
  primary->Release();
}

TEST_F(DirectDrawTest, SixteenBitModesShowTheirLayout) {
  // Set before the mode is opened, so the surfaces get the layout with five bits for each colour.
  display::Driver().rgb565 = false;
  OpenExclusive(16, 8, 16);
  DirectDrawSurface* primary = CreateChain(1);
  ASSERT_NE(primary, nullptr);
  DdPixelFormat format;
  ASSERT_EQ(primary->GetPixelFormat(&format), kDdOk);
  EXPECT_EQ(format.dwRBitMask, 0x7C00u);
  EXPECT_EQ(format.dwGBitMask, 0x03E0u);
  EXPECT_EQ(format.dwBBitMask, 0x001Fu);
  // Taking away a palette is accepted even though this 16-bit surface was never given one.
  EXPECT_EQ(primary->SetPalette(nullptr), kDdOk);
  DdBltFx fx;
  fx.dwSize = sizeof(fx);
  // The red field holds 31, its largest value, and widens to 255 in the host's pixel.
  fx.dwFillColor = 0x7C00;  // full red in 5-5-5
  DirectDrawSurface* back = nullptr;
  DdsCaps caps{kDdscapsBackBuffer};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), kDdOk);
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, kDdbltColorFill, &fx), kDdOk);
  // Gives back only the reference from GetAttachedSurface; the chain still holds the buffer, which
  // the flip then shows.
  back->Release();
  ASSERT_EQ(primary->Flip(nullptr, 0), kDdOk);
  EXPECT_EQ(headless::DesktopPixel(3, 3), Rgb32(255, 0, 0));
  primary->Release();
}

TEST_F(DirectDrawTest, ChainsAreRefusedBeyondWhatTheCardHolds) {
  display::Driver().maxBackBuffers = 1;
  OpenExclusive(32, 32, 8);
  DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = kDdsdCaps | kDdsdBackBufferCount;
  desc.dwBackBufferCount = 2;
  desc.ddsCaps.dwCaps = 0x6218;
  DirectDrawSurface* primary = nullptr;
  EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), kDdErrOutOfVideoMemory);
  // A refused creation leaves the caller's pointer null.
  EXPECT_EQ(primary, nullptr);
  display::Driver().videoMemory = false;
  desc.dwBackBufferCount = 1;
  // One buffer is within the limit, so this refusal comes from the missing video memory that the
  // caps still ask for.
  EXPECT_EQ(dd->CreateSurface(&desc, &primary, nullptr), kDdErrOutOfVideoMemory);
  desc.ddsCaps.dwCaps = 0x6218 & ~kDdscapsVideoMemory;
  // Without the video memory flag the same chain is made in system memory. It also shows that the
  // refused attempts left no primary behind, since a second primary is refused below.
  ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), kDdOk);
  DdsCaps caps;
  primary->GetCaps(&caps);
  EXPECT_TRUE(caps.dwCaps & kDdscapsSystemMemory);
  DirectDrawSurface* second = nullptr;
  EXPECT_EQ(dd->CreateSurface(&desc, &second, nullptr), kDdErrPrimarySurfaceAlreadyExists);
  primary->Release();
}

TEST_F(DirectDrawTest, LostSurfacesRefuseUntilRestoredAndRectsAreChecked) {
  OpenExclusive(32, 16, 8);
  DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  desc.dwFlags = kDdsdCaps | kDdsdWidth | kDdsdHeight;
  desc.dwWidth = 8;
  desc.dwHeight = 4;
  desc.ddsCaps.dwCaps = kDdscapsOffscreenPlain;
  DirectDrawSurface* small = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &small, nullptr), kDdOk);
  DirectDrawSurface* primary = CreateChain(1);
  ASSERT_NE(primary, nullptr);

  Rect inside{0, 0, 8, 4};
  // Fits exactly: 24 + 8 = 32 columns and 12 + 4 = 16 rows. Starting at 25 would end at column 33.
  EXPECT_EQ(primary->BltFast(24, 12, small, &inside, 0), kDdOk);
  EXPECT_EQ(primary->BltFast(25, 12, small, &inside, 0),
            kDdErrInvalidRect);  // one column past the edge
  // Nine columns are asked of a source that has eight, so the source rectangle is checked as well
  // as the target.
  Rect outside{0, 0, 9, 4};
  EXPECT_EQ(primary->BltFast(0, 0, small, &outside, 0), kDdErrInvalidRect);
  DdBltFx fx;
  // A size that does not match the structure is refused before the fill colour matters, which is
  // never set here.
  fx.dwSize = 99;
  EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, kDdbltColorFill, &fx), kDdErrInvalidParams);

  display::LoseSurfaces();
  EXPECT_EQ(small->IsLost(), kDdErrSurfaceLost);
  EXPECT_EQ(small->Lock(nullptr, &desc, 0, nullptr), kDdErrSurfaceLost);
  EXPECT_EQ(primary->Flip(nullptr, 0), kDdErrSurfaceLost);
  // Restores this surface alone; the primary stays lost and can still be released.
  EXPECT_EQ(small->Restore(), kDdOk);
  EXPECT_EQ(small->Lock(nullptr, &desc, 0, nullptr), kDdOk);
  // Locks do not nest: the second is refused and leaves the first in place, so a single unlock
  // succeeds and the next finds nothing locked.
  EXPECT_EQ(small->Lock(nullptr, &desc, 0, nullptr), kDdErrSurfaceBusy);
  EXPECT_EQ(small->Unlock(nullptr), kDdOk);
  EXPECT_EQ(small->Unlock(nullptr), kDdErrNotLocked);
  small->Release();
  primary->Release();
}

TEST_F(DirectDrawTest, DeviceContextsDrawIntoSurfaceMemoryThroughThePalette) {
  OpenExclusive(32, 16, 8);
  DirectDrawSurface* primary = CreateChain(1);
  ASSERT_NE(primary, nullptr);
  DirectDrawPalette* palette = MakePalette();
  primary->SetPalette(palette);
  palette->Release();
  DirectDrawSurface* back = nullptr;
  DdsCaps caps{kDdscapsBackBuffer};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), kDdOk);
  Hdc dc = nullptr;
  ASSERT_EQ(back->GetDC(&dc), kDdOk);
  // Palette entry 40 is (40, 215, 20): drawing that colour stores index 40.
  Hbrush brush = CreateSolidBrush(Rgb(40, 215, 20));
  Rect r{2, 2, 6, 6};
  FillRect(dc, &r, brush);
  DeleteObject(HandleCast<Hgdiobj>(brush));
  ASSERT_EQ(back->ReleaseDC(dc), kDdOk);
  // The context was already handed back, so the surface no longer accepts it.
  EXPECT_EQ(back->ReleaseDC(dc), kDdErrInvalidParams);
  DdSurfaceDesc desc;
  desc.dwSize = sizeof(desc);
  ASSERT_EQ(back->Lock(nullptr, &desc, 0, nullptr), kDdOk);
  // The rectangle covers columns and rows 2 to 5, as right and bottom are exclusive. Pixel (3, 3)
  // lies inside it, and the first pixel, outside, keeps index 0.
  EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[3 * desc.lPitch + 3], 40);
  EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface)[0], 0);
  back->Unlock(nullptr);
  back->Release();
  // A device context still out when its surface goes is taken away with it.
  ASSERT_EQ(primary->GetDC(&dc), kDdOk);
  primary->Release();
  EXPECT_EQ(gdi::LookupDc(dc), nullptr);
}

TEST_F(DirectDrawTest, ReleasingTheDisplayGivesTheWindowBackAndOrphansHeldSurfaces) {
  OpenExclusive(32, 16, 8);
  DirectDrawSurface* primary = CreateChain(1);
  ASSERT_NE(primary, nullptr);
  DirectDrawSurface* back = nullptr;
  DdsCaps caps{kDdscapsBackBuffer};
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), kDdOk);
  primary->Release();  // the chain's primary goes; the back buffer still referenced lives on
  EXPECT_EQ(back->IsLost(), kDdErrSurfaceLost);
  while (dd->Release() > 0) {}
  // Cleared so that teardown does not release a display that no longer exists.
  dd = nullptr;
  EXPECT_FALSE(display::IsExclusiveActive());
  // The error changes from lost to invalid object: with its display gone, the surface cannot be
  // restored, but the reference must still be released.
  EXPECT_EQ(back->Restore(), kDdErrInvalidObject);
  back->Release();
  int w = 0, h = 0;
  headless::DesktopPixels(&w, &h);
  EXPECT_EQ(w, desktopWidth);
}

TEST_F(DirectDrawTest, InjectedFailuresReportAsDirectDrawWould) {
  display::Driver().failures = display::kFailCreate;
  EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), kDdErrGeneric);
  // The pointer stays null after the failed creation, so the same variable serves for the next
  // attempt.
  EXPECT_EQ(dd, nullptr);
  // The assignment replaces the earlier flag, so creation works again while capabilities and mode
  // changes fail.
  display::Driver().failures = display::kFailSetMode | display::kFailCaps;
  ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), kDdOk);
  DdCaps driver;
  driver.dwSize = sizeof(driver);
  EXPECT_EQ(dd->GetCaps(&driver, nullptr), kDdErrGeneric);
  ASSERT_EQ(dd->SetCooperativeLevel(window, 0x57), kDdOk);
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), kDdErrUnsupportedMode);
  // A mode that failed to set must not leave the host taken.
  EXPECT_FALSE(display::IsExclusiveActive());
  display::Driver().failures = 0;
  // Changed while the display already exists; the next successful GetCaps reports it, so the
  // setting is not fixed at creation.
  display::Driver().writeOnlyVideoMemory = true;
  driver.dwSize = 300;
  EXPECT_EQ(dd->GetCaps(&driver, nullptr), kDdErrInvalidParams);
  driver.dwSize = sizeof(driver);
  ASSERT_EQ(dd->GetCaps(&driver, nullptr), kDdOk);
  EXPECT_TRUE(driver.ddsCaps.dwCaps & kDdscapsWriteOnly);
}

}  // namespace
}  // namespace plat
