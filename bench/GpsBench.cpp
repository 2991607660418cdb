// One GPS picture over the busiest default area: the Bay Area around KSFO with every layer
// and the airways, at the 25 NM start range (airport symbols, idents) and at 8 NM (runways,
// ILS feathers, frequencies). Quote beside BM_MemsetFrame of the same run, as a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "app/resources/ResourceSet.h"
#include "graphics/GFXMemSurface.h"
#include "graphics/raster/SoftDraw.h"
#include "navigation/NavAidDatabase.h"
#include "navigation/gps/GPSReceiver.h"
#include "platform/kernel/Paths.h"
#include "platform/kernel/System.h"

namespace {

void BM_GpsRedraw(benchmark::State& state) {
  plat::InitPlatform(0, nullptr);
  if (!plat::SetCurrentDirectory(KESTRO_DATA_DIR) || !gRegionResources.Mount("USA.vol", "USA") ||
      !gCommonResources.Mount("Common.Vol", "Common")) {
    state.SkipWithError("the default data is missing");
    return;
  }
  gNavAidDatabase.SetRegion(0);
  gNavAidDatabase.LoadAll();
  GFXMemSurface::SetDrawTable(GetSoftwareDrawTable());
  auto gps = std::make_unique<GPSReceiver>();
  gps->aircraftType = 5;
  if (!gps->LoadBezel()) {
    state.SkipWithError("the bezel is missing");
    return;
  }
  gps->smallFont = gCommonResources.LoadFont("gps5.pft");
  gps->textFont = gCommonResources.LoadFont("gps7.pft");
  gps->titleFont = gCommonResources.LoadFont("gps7.pft");
  gps->symbolFont = gCommonResources.LoadFont("gpsSymbl.pft");
  for (int i = 0; i < gps::kColourCount; ++i) gps->colours[i] = static_cast<uint8_t>(100 + i);
  std::unique_ptr<GFXMemSurface> surface(GFXMemSurface::Create(256, 256, 8));
  gps->mode = gps::kNavigationMode;
  gps->page = gps::kArrivalPage;
  gps->layers = 0x20F | gps::kAircraft;
  for (int i = 0; i < gNavAidDatabase.GetAirportCount(); ++i) {
    if (std::strncmp(gNavAidDatabase.GetAirports()[i].ident, "KSFO", 4) == 0) {
      gps->centreX = gNavAidDatabase.GetAirports()[i].x;
      gps->centreZ = gNavAidDatabase.GetAirports()[i].z;
    }
  }
  gps->SetRange(static_cast<double>(state.range(0)));
  gps->RedrawInto(surface.get());  // the airport details are read once
  for (auto _ : state) {
    gps->RedrawInto(surface.get());
    benchmark::ClobberMemory();
  }
  state.counters["pictures/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  gps.reset();
  gNavAidDatabase.FreeAll();
  gCommonResources.Unmount();
  gRegionResources.Unmount();
}
BENCHMARK(BM_GpsRedraw)->Arg(25)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
