// Flight-model steps per second: the 172R in level flight at 3,000 feet, one fast step at
// a time, beside the force update alone (the engine model and the kernel's forces, which
// a step runs every twelfth time) measured in the same run.
#include <benchmark/benchmark.h>

#include "aircraft/flightmodel/FlightKernel.h"
#include "aircraft/flightmodel/FlightModel.h"
#include "aircraft/flightmodel/FlightModelState.h"
#include "app/services/SceneryServices.h"

namespace {

// Terrain whose area never changes: the step's area check costs nothing here, so that the
// figures are the flight model's own.
class StillTerrain : public svc::SceneryService {
 public:
  void CheckAreaChange(int) override {}
};
StillTerrain gStillTerrain;

void StartCruise() {
  svc::ServiceSlot<svc::SceneryService>::Set(&gStillTerrain);
  ResetFlightModelGlobals();
  ResetFlightModelMotion();
  FlightModel::LoadAircraft(5);
  FlightModelState& fm = gFlightModelState;
  fm.FMPosY = 234057;
  fm.FMHVel = fm.FMTAVel = 100 * 32768;
  fm.FMEngines = 1;
  fm.FMGear = 1;
  fm.FMThrot = 32767;
  fm.FMElv = 100;
  FlightModel::Engines();
}

void BM_FlightModelStep(benchmark::State& state) {
  StartCruise();
  int steps = 0;
  for (auto _ : state) {
    FlightModel::Step();
    // A long run would end in the ground or on it; start again well before that.
    if (++steps == 100000) {
      StartCruise();
      steps = 0;
    }
    benchmark::DoNotOptimize(gFlightModelState.FMPosZ);
  }
  state.SetItemsProcessed(state.iterations());
  svc::ServiceSlot<svc::SceneryService>::Set(nullptr);
}
BENCHMARK(BM_FlightModelStep);

void BM_FlightModelForceUpdate(benchmark::State& state) {
  StartCruise();
  for (auto _ : state) {
    FlightModel::ForceUpdate();
    benchmark::DoNotOptimize(gFlightModelState.FMThrust);
  }
  state.SetItemsProcessed(state.iterations());
  svc::ServiceSlot<svc::SceneryService>::Set(nullptr);
}
BENCHMARK(BM_FlightModelForceUpdate);

}  // namespace
