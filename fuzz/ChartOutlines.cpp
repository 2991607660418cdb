// Feeds one input to the chart's outline reader and draws what it kept as every kind of
// outline, at a far and a near zoom level: the walkers, the ring buffer and the clipping see
// every point the file holds, separators, huge values and non-numbers included.
#include <cstddef>
#include <cstdint>

#include "navigation/chart/ChartOutlines.h"
#include "navigation/chart/MapView.h"

namespace {

class NullCanvas : public ChartCanvas {
 public:
  void Clear() override {}
  void SetPen(int, int) override {}
  void SetBrush(int) override {}
  void SetTextColor(int) override {}
  void SetFont(ChartFont) override {}
  void Line(int, int, int, int) override {}
  void Polyline(const plat::Point* points, int count) override {
    // Unsigned: the points of huge outline values sum past an int.
    volatile unsigned sum = 0;
    for (int i = 0; i < count; ++i)
      sum = sum + static_cast<unsigned>(points[i].x) + static_cast<unsigned>(points[i].y);
  }
  void Ellipse(int, int, int, int) override {}
  void Triangle(plat::Point, plat::Point, plat::Point) override {}
  void SetPixel(int, int, int) override {}
  void Text(int, int, const char*) override {}
  plat::Size TextExtent(const char*) override { return {6, 12}; }
  void SaveBackground() override {}
  void RestoreBackground() override {}
};

class NullHost : public MapHost {
 public:
  void PlaceControl(int, int, int, int, int) override {}
  void HideControl(int) override {}
  void SetControlText(int, const char*) override {}
  void InvalidateControl(int) override {}
  plat::Point ChartToDialog(plat::Point p) override { return p; }
  void SetButtonEnabled(int, bool) override {}
  void SetButtonChecked(int, bool) override {}
  void ReleaseButton(int) override {}
  bool IsButtonChecked(int) override { return false; }
  void InvalidateChart() override {}
  bool SetChartCursor(int) override { return true; }
  void ShowWaitCursor() override {}
  void ShowArrowCursor() override {}
  intptr_t RunPlacementDialog(PlacementTool, int) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ChartOutline points;
  if (!ParseOutline(data, size, &points)) return 0;
  NullCanvas canvas;
  NullHost host;
  MapView view;
  view.UseCanvas(&canvas);
  view.UseHost(&host);
  view.Init();
  for (MapView::OutlineKind kind :
       {MapView::OutlineKind::States, MapView::OutlineKind::CoarseCoast,
        MapView::OutlineKind::Water, MapView::OutlineKind::DetailedCoast})
    view.SetOutline(kind, points);
  for (int level : {0, 3, 7}) {
    view.SetLevel(level);
    view.SetEdges(38.0, 37.0, 123.0, 122.0);
    view.Draw();
  }
  view.Destroy();
  return 0;
}
