// Terrain frames of the default world at 640 by 480 through the software rasteriser, at
// 1,000 and at 10,000 feet over the Bay Area, as the frame loop draws them once the caches
// are warm (no waiting for loads, at most two new tiles a frame). Quote beside
// BM_MemsetFrame of the same run, as a ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/GFXMemSurface.h"
#include "tools/shapetool/ShapeTool.h"
#include "tools/terrainview/TerrainView.h"

namespace {

void BM_TerrainFrame(benchmark::State& state) {
  terrainview::TerrainScene scene;
  if (!scene.Open(KESTRO_DATA_DIR, "USA", "NA_05X01.KTR")) {
    state.SkipWithError("the default world's terrain is missing");
    return;
  }
  terrainview::Viewpoint view;
  view.x = 960000.0;
  view.y = 600000.0;
  view.altitudeFeet = static_cast<f32>(state.range(0));
  view.heading = 330.0f;
  view.pitch = state.range(0) > 5000 ? -25.0f : -8.0f;
  std::unique_ptr<GFXMemSurface> surface(
      shapetool::MakeSurface(view.width, view.height, scene.GetPalette()));
  scene.Render(view, surface.get(), true, true);
  for (auto _ : state) {
    scene.Render(view, surface.get(), state.range(1) != 0, false);
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["squares"] = scene.GetStats().records;
}
BENCHMARK(BM_TerrainFrame)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
