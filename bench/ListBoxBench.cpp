// Filling a list box as the facility lists do: 5,000 station names added one by one to a
// sorted list box on the headless platform, timed beside adding the same names to an unsorted
// one in the same run. The counter "vs_unsorted" is the sorted time over the unsorted time
// (2.0: keeping the order doubles the cost of a fill).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/kernel/System.h"
#include "platform/window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace plat;

constexpr int kNames = 5000;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::vector<std::string> StationNames() {
  std::mt19937 gen(7);
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    std::string name;
    for (int k = 0; k < 3 + static_cast<int>(gen() % 12); ++k)
      name += static_cast<char>((k == 0 ? 'A' : 'a') + gen() % 26);
    names.push_back(name + " " + std::to_string(gen() % 1000));
  }
  return names;
}

double Fill(Hwnd parent, uint32_t style, const std::vector<std::string>& names) {
  Hwnd list = CreateWindowEx(0, kListBoxClass, "", kWsChild | kWsVisible | kWsVScroll | style, 10,
                             10, 200, 300, parent, HandleFromValue<Hmenu>(1), nullptr, nullptr);
  const auto t0 = Clock::now();
  for (const std::string& name : names)
    SendMessage(list, kLbAddString, 0, reinterpret_cast<LParam>(name.c_str()));
  UpdateWindow(list);
  const auto t1 = Clock::now();
  DestroyWindow(list);
  return Seconds(t0, t1);
}

void BM_ListBoxSortedFill(benchmark::State& state) {
  setenv("KESTRO_PLATFORM", "headless", 0);
  if (!InitPlatform(0, nullptr)) {
    state.SkipWithError("the platform did not start");
    return;
  }
  RegisterListControls();
  WndClass wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ListBoxBenchParent";
  RegisterClass(&wc);
  Hwnd parent = CreateWindowEx(0, "ListBoxBenchParent", "", kWsPopup | kWsVisible, 0, 0, 300, 400,
                               nullptr, nullptr, nullptr, nullptr);
  const std::vector<std::string> names = StationNames();
  double sorted = 0, unsorted = 0;
  for (auto _ : state) {
    double s = Fill(parent, kLbsSort, names);
    unsorted += Fill(parent, 0, names);
    sorted += s;
    state.SetIterationTime(s);
  }
  state.counters["vs_unsorted"] = unsorted > 0 ? sorted / unsorted : 0;
  state.counters["names/s"] = sorted > 0 ? state.iterations() * kNames / sorted : 0;
  DestroyWindow(parent);
  ShutdownWindowSystem();
}
BENCHMARK(BM_ListBoxSortedFill)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
