// One hit test of each panel type at its worst point, the middle of the table's last spot,
// where every row before it is tested and missed. Quote each type as a ratio to the 172R's
// tester (type 5) of the same run: the tables differ only in length and in their handlers.
#include <benchmark/benchmark.h>

#include "cockpit/PanelHitTable.h"
#include "cockpit/PanelMouse.h"

namespace {

void BM_PanelHitTest(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const std::span<const panelmouse::HitRow> rows = panelmouse::HitTable(type);
  if (rows.empty()) {
    state.SkipWithError("no hit table");
    return;
  }
  // The actions are not measured: the sink takes them and does nothing.
  panelmouse::SetActionSink([](const char*, int) { return true; });
  const panelmouse::Spot& last = rows.back().spot;
  svc::PanelMouseState& m = PanelMouse::State();
  m.panelY = 0;
  m.x = (last.left + last.right) / 2;
  m.y = (last.top + last.bottom) / 2;
  for (auto _ : state) {
    m.mode = panelmouse::kRelease;
    PanelMouse::HitTestType(type);
    benchmark::ClobberMemory();
  }
  panelmouse::SetActionSink(nullptr);
  PanelMouse::ResetDrags();
}
BENCHMARK(BM_PanelHitTest)->DenseRange(0, 5)->ArgName("type");

}  // namespace
