// One draw of the chart view at level 7 over Oakland airport, the busiest part of
// the default world, with every layer and the frequencies on, into the chart's own 8-bit
// bitmap; timed beside one draw of the whole region at level 0 in the same run. The counter
// "vs_level0" is the near draw's time over the far one's (each near airport reads its
// runways from the facility directory).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "app/resources/ResourceSet.h"
#include "navigation/MapProjection.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/chart/MapView.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"

namespace {

using Clock = std::chrono::steady_clock;

class QuietHost : public MapHost {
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

double TimeDraw(MapView& view, int level, double lat, double lon) {
  const ZoomSpanTable& t = RegionSpanTable(0);
  view.SetLevel(level);
  view.SetEdges(lat + t.latSpan[level] / 2, lat - t.latSpan[level] / 2, lon + t.lonSpan[level] / 2,
                lon - t.lonSpan[level] / 2);
  const auto t0 = Clock::now();
  view.Draw();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ChartDrawLevel7(benchmark::State& state) {
  setenv("KESTRO_PLATFORM", "headless", 0);
  if (!plat::InitPlatform(0, nullptr) || !plat::SetCurrentDirectory(KESTRO_DATA_DIR) ||
      !gRegionResources.Mount("USA.vol", "USA")) {
    state.SkipWithError("the platform or the region set did not start");
    return;
  }
  ResetMapProjection();
  gNavAidDatabase.SetRegion(0);
  gNavAidDatabase.LoadAll();
  GdiChartCanvas canvas(nullptr, chart::kPositionWidth, chart::kPositionHeight);
  QuietHost host;
  MapView view;
  view.UseCanvas(&canvas);
  view.UseHost(&host);
  for (chart::Layer layer : {chart::kAirports, chart::kVors, chart::kNdbs, chart::kIls,
                             chart::kAirways, chart::kIntersections, chart::kFrequencies})
    view.SetLayer(layer, 1);
  view.Init();
  double nearSeconds = 0, farSeconds = 0;
  for (auto _ : state) {
    nearSeconds += TimeDraw(view, 7, 37.72, 122.22);
    state.PauseTiming();
    farSeconds += TimeDraw(view, 0, 37.72, 122.22);
    state.ResumeTiming();
  }
  state.counters["vs_level0"] = farSeconds > 0 ? nearSeconds / farSeconds : 0;
  view.Destroy();
  gNavAidDatabase.FreeAll();
  gRegionResources.Unmount();
}
BENCHMARK(BM_ChartDrawLevel7)->Unit(benchmark::kMillisecond);

}  // namespace
