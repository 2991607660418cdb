// What a user feels of the world's frame loop: the start command (world, first flight,
// loading screen off) up to the first finished frame, and frames per second of the loop
// (whatever it draws so far, with the ticks that 16 ms of simulated time per frame ask for),
// on the headless platform in the same run. The counter "startup_in_frames" is the start-up
// time over one frame's time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "app/World.h"
#include "platform/backend/Headless.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double StartToFirstFrame() {
  gWorld.Reset();
  const auto t0 = Clock::now();
  gApplication.StartFirstFlight();
  gWorld.RunFrame(nullptr);
  return Seconds(t0, Clock::now());
}

double Frames(int count) {
  const auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) {
    plat::headless::AdvanceTime(16);
    gWorld.RunFrame(nullptr);
  }
  return Seconds(t0, Clock::now());
}

void BM_WorldStartAndFrames(benchmark::State& state) {
  setenv("KESTRO_PLATFORM", "headless", 0);
  // The world writes its preferences; they go to a folder of the benchmark's own.
  const std::string home = (std::filesystem::temp_directory_path() / "kestro-bench").string();
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  if (!plat::InitPlatform(0, nullptr)) {
    state.SkipWithError("the platform did not start");
    return;
  }
  plat::headless::UseManualClock(10000);
  constexpr int kFrames = 2000;
  double startup = 0, frames = 0;
  for (auto _ : state) {
    const double s = StartToFirstFrame();
    frames += Frames(kFrames);
    startup += s;
    state.SetIterationTime(s);
  }
  const double frameTime = frames / (static_cast<double>(state.iterations()) * kFrames);
  state.counters["frames/s"] = frameTime > 0 ? 1.0 / frameTime : 0;
  state.counters["startup_in_frames"] =
      frameTime > 0 ? startup / static_cast<double>(state.iterations()) / frameTime : 0;
  gWorld.Reset();
  plat::ShutdownWindowSystem();
}
BENCHMARK(BM_WorldStartAndFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
