// The chart's canvas as the dialogs show it: what it draws reaches the screen through the chart
// control, which paints the canvas's bitmap.
#include <gtest/gtest.h>

#include "navigation/chart/ChartCanvas.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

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

}  // namespace
