// The chart's canvas as the dialogs show it: what it draws reaches the screen through the chart
// control, which paints the canvas's bitmap.
#include <gtest/gtest.h>

#include "navigation/chart/ChartCanvas.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "ui/skin/Wpl.h"

namespace {

TEST(ChartCanvas, TheChartControlShowsWhatTheCanvasDrew) {
  plat::InitPlatform(0, nullptr);
  plat::Hwnd top = plat::CreateWindowEx(0, "Static", "", plat::kWsPopup | plat::kWsVisible, 0, 0,
                                        200, 100, nullptr, nullptr, nullptr, nullptr);
  plat::Hwnd chart = plat::CreateWindowEx(0, "Static", "", plat::kWsChild | plat::kWsVisible, 20,
                                          10, 120, 60, top, nullptr, nullptr, nullptr);
  ASSERT_NE(chart, nullptr);
  {
    GdiChartCanvas canvas(chart, 120, 60);
    ASSERT_TRUE(canvas.IsReady());
    // Without the program's palette every index is black: the cleared canvas shows black
    // where the chart control stands, against the window's own background around it.
    canvas.Clear();
    canvas.SetPen(1, 3);
    // Drawing must not keep the bitmap from the control (it is in one DC at a time).
    canvas.Line(0, 30, 119, 30);
    plat::InvalidateRect(chart, nullptr, false);
    plat::headless::PumpUntilIdle();
    const uint32_t inside = plat::headless::DesktopPixel(20 + 60, 10 + 20);
    const uint32_t around = plat::headless::DesktopPixel(5, 5);
    EXPECT_EQ(inside, 0u) << "the control painted none of the canvas";
    EXPECT_NE(around, 0u);
  }
  plat::DestroyWindow(top);
  plat::headless::Reset();
}

// The chart's colours above the twenty static ones (the coast, the borders, the plan's legs)
// are the skin palette's: a pen of index 213 draws in that palette's entry 213.
TEST(ChartCanvas, IndexesAboveTheStaticColoursNameTheSkinPalettesEntries) {
  plat::InitPlatform(0, nullptr);
  ASSERT_TRUE(wplInitPalette(0));
  const uint32_t coast = 0x00F09020;  // red 0x20, green 0x90, blue 0xF0
  wplSetPaletteRange(213, 1, &coast);
  plat::Hwnd top = plat::CreateWindowEx(0, "Static", "", plat::kWsPopup | plat::kWsVisible, 0, 0,
                                        200, 100, nullptr, nullptr, nullptr, nullptr);
  plat::Hwnd chart = plat::CreateWindowEx(0, "Static", "", plat::kWsChild | plat::kWsVisible, 20,
                                          10, 120, 60, top, nullptr, nullptr, nullptr);
  {
    GdiChartCanvas canvas(chart, 120, 60);
    ASSERT_TRUE(canvas.IsReady());
    canvas.Clear();
    canvas.SetPen(213, 1);
    canvas.Line(0, 30, 119, 30);
    canvas.SetPen(250, 1);  // a static colour of the palette's top ten: green
    canvas.Line(0, 40, 119, 40);
    plat::InvalidateRect(chart, nullptr, false);
    plat::headless::PumpUntilIdle();
    EXPECT_EQ(plat::headless::DesktopPixel(20 + 60, 10 + 30), 0x2090F0u);
    EXPECT_EQ(plat::headless::DesktopPixel(20 + 60, 10 + 40), 0x00FF00u);
    EXPECT_EQ(plat::headless::DesktopPixel(20 + 60, 10 + 20), 0u);
  }
  plat::DestroyWindow(top);
  plat::headless::Reset();
}

}  // namespace
