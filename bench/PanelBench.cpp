// The 172R panel's cost per frame: a full redraw of every element (what a reset or a view
// change asks of each back buffer) against a frame in which only the needles moved, both on a
// 640 by 480 8-bit memory surface with the generated panel art.
#include <benchmark/benchmark.h>

#include <memory>

#include "aircraft/Aircraft.h"
#include "app/resources/ResourceSet.h"
#include "cockpit/CardGauge.h"
#include "cockpit/Panel172R.h"
#include "cockpit/PanelController.h"
#include "cockpit/PanelGauge.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "graphics/raster/SpanList.h"
#include "platform/kernel/Paths.h"

namespace {

GFXSurface* gBenchScreen = nullptr;

struct PanelScene {
  PanelScene() {
    plat::SetProgramFolder(KESTRO_DATA_DIR);
    mounted = gCommonResources.Mount("Common.Vol", "Common");
    previousTable = GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
    if (!GetSpanList()->records) GetSpanList()->Init(3000);
    surface.reset(GFXMemSurface::Create(640, 480, 8));
    gBenchScreen = surface.get();
    previousLookup = SetDisplaySurfaceLookup(
        [](i32 page) -> GFXSurface* { return page == 0 ? gBenchScreen : nullptr; });
    auto aircraft = std::make_unique<Aircraft>();
    aircraft->LoadType(0, 5);
    SetAircraft(std::move(aircraft));
    GetAircraft()->UpdatePanelTop();
    Panel172R::LoadImages();
    PanelController::Init();
    gMasterSwitch.TurnOn();
    gAvionicsSwitch.TurnOn();
    surface->Lock();
  }
  ~PanelScene() {
    surface->Unlock();
    Panel172R::ReleaseImages();
    SetAircraft(nullptr);
    SetDisplaySurfaceLookup(previousLookup);
    GFXMemSurface::SetDrawTable(previousTable);
    gBenchScreen = nullptr;
    if (mounted) gCommonResources.Unmount();
  }
  // Moves what the needles show by a step, as a controller update in flight does.
  void StepNeedles(int i) {
    gAirspeedGauge.value = 60 + i % 200;
    gVerticalSpeedGauge.value = 200 + i % 100;
    gTachometer1.value = 240 + i % 200;
    gAttitudeLayout.pitch = (i % 60 - 30) * 182;
    gAttitudeLayout.bank = i % 360;
    gHeadingCard.displayAngle = static_cast<int16_t>(1 + i % 360);
    gHeadingCard.cardHeading = gHeadingCard.displayAngle;
  }
  bool mounted = false;
  std::unique_ptr<GFXMemSurface> surface;
  const GFXDrawTable* previousTable = nullptr;
  DisplaySurfaceLookup previousLookup = nullptr;
};

void BM_PanelFullRedraw(benchmark::State& state) {
  PanelScene scene;
  if (!scene.mounted || !GetAircraft()->GetPanelBitmap()) {
    state.SkipWithError("no generated Common.Vol");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    Panel172R::ResetAllGauges();
    PanelController::ResetFlags();
    GetAircraft()->DrawPanel(scene.surface.get());
    scene.StepNeedles(++i);
    Panel172R::Layout(14);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanelFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_PanelNeedlesOnly(benchmark::State& state) {
  PanelScene scene;
  if (!scene.mounted || !GetAircraft()->GetPanelBitmap()) {
    state.SkipWithError("no generated Common.Vol");
    return;
  }
  Panel172R::ResetAllGauges();
  PanelController::ResetFlags();
  Panel172R::Layout(14);
  Panel172R::Layout(14);
  int i = 0;
  for (auto _ : state) {
    scene.StepNeedles(++i);
    Panel172R::Layout(14);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanelNeedlesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
