// The display tests' fixture: a visible main window on the headless host with a 640 by 480
// client area, the draw tables installed, the DirectDraw stand-in at its defaults, and a
// check at the end that every display, surface and DirectDraw object was given back.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "graphics/GFXCDSSurface.h"
#include "graphics/GFXDDSurface.h"
#include "graphics/GFXDisplay.h"
#include "graphics/GFXIdentityPalette.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/GFXPalette.h"
#include "platform/backend/Headless.h"
#include "platform/backend/Host.h"
#include "platform/display/DisplayDriver.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace displaytest {

inline plat::LResult MainProc(plat::Hwnd hwnd, u32 message, plat::WParam wParam,
                              plat::LParam lParam) {
  // The frame is the program's own: nothing is painted over the client area.
  if (message == plat::kWmEraseBkgnd) return 1;
  return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// 0x00RRGGBB of a palette entry, as the host shows it.
inline u32 Rgb(const GFXPaletteEntry& e) {
  return (u32{e.red} << 16) | (u32{e.green} << 8) | e.blue;
}

// A palette whose entries are all different from each other and from the statics.
inline void FillTestPalette(GFXPalette& p) {
  for (int i = 0; i < 256; ++i) {
    p.entries[i] = GFXPaletteEntry{static_cast<u8>(i), static_cast<u8>((i * 7) & 0xFF),
                                   static_cast<u8>(255 - i), 0};
  }
}

class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test command runs every test on the headless host (KESTRO_PLATFORM=headless).
    ASSERT_TRUE(plat::InitPlatform(0, nullptr));
    plat::headless::Reset();
    ASSERT_TRUE(plat::headless::IsActive()) << "run with KESTRO_PLATFORM=headless";
    plat::display::ResetDriver();
    InstallSoftwareDrawTables();
    plat::WndClass wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "KestroDisplayTest";
    plat::RegisterClass(&wc);
    plat::Rect frame{0, 0, 640, 480};
    plat::AdjustWindowRect(&frame, plat::kWsOverlappedWindow, false);
    window = plat::CreateWindowEx(
        0, "KestroDisplayTest", "Kestro", plat::kWsOverlappedWindow | plat::kWsVisible, 0, 0,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    plat::headless::PumpUntilIdle();
    plat::Point origin{0, 0};
    plat::ClientToScreen(window, &origin);
    clientX = origin.x;
    clientY = origin.y;
    FillTestPalette(palette);
    SetDisplayWindow(window, nullptr, 2, false);
    SetDisplayMode(640, 480, 8);
  }

  void TearDown() override {
    SwitchDisplay(kDisplayNone, 0);
    ReleaseGlideSurface();
    SetGlideDisplayBackEnd(nullptr);
    EXPECT_EQ(gDisplay.GetMode(), kDisplayNone);
    EXPECT_EQ(gDisplay.GetWindowedSurface(), nullptr);
    EXPECT_EQ(gDisplay.GetDDPage(0), nullptr);
    EXPECT_EQ(gDisplay.GetDDBuffer(), nullptr);
    EXPECT_FALSE(IsDirectDrawOpen());
    EXPECT_EQ(plat::display::LiveDirectDrawCount(), 0);
    EXPECT_EQ(plat::display::LiveSurfaceCount(), 0);
    EXPECT_EQ(plat::display::LivePaletteCount(), 0);
    EXPECT_FALSE(plat::display::IsExclusiveActive());
    gIdentityPalette.Release(nullptr);
    plat::headless::Reset();
    plat::display::ResetDriver();
  }

  // What the host shows now, as 0x00RRGGBB.
  std::vector<u32> Shown(int* width, int* height) {
    const std::vector<u32>& pixels = plat::headless::DesktopPixels(width, height);
    return pixels;
  }
  // The host pixel over pixel (x, y) of the main window's client area.
  u32 ClientPixel(int x, int y) { return plat::headless::DesktopPixel(clientX + x, clientY + y); }

  // Fills a rectangle of a locked surface with one index through its draw table.
  static void Fill(GFXSurface* s, i32 left, i32 top, i32 right, i32 bottom, u32 index) {
    s->AddLock();
    RectI r(left, top, right, bottom);
    FillRectOnSurface(s, &r, index);
    s->ReleaseLock();
  }
  static u8 PixelAt(GFXSurface* s, i32 x, i32 y) {
    s->AddLock();
    const u8 v = s->GetPixels() ? *s->GetPixelAddressXY(x, y) : 0;
    s->ReleaseLock();
    return v;
  }

  plat::Hwnd window = nullptr;
  int clientX = 0;
  int clientY = 0;
  GFXPalette palette;
};

}  // namespace displaytest
