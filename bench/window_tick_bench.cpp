// One control tick with the window built, as the program runs it: the clock
// moves a second, so every sidereal, hour-angle and horizontal box and its
// widget is rewritten; once with the window only told, once with the
// changed boxes painted before the next tick.

#include "app/window/main_window.h"
#include "bench_rig.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WindowControlTick(benchmark::State& state) {
  BenchRig rig;
  app::MainWindow window(rig.controller);
  window.show();
  for (auto _ : state) {
    rig.fixed.Advance(1);
    rig.controller.ControlTick();
    benchmark::DoNotOptimize(rig.controller.state().sky.targetAzimuth);
  }
}
BENCHMARK(BM_WindowControlTick)->Unit(benchmark::kMicrosecond);

void BM_HoldingTickWithWindow(benchmark::State& state) {
  BenchRig rig;
  app::MainWindow window(rig.controller);
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    rig.fixed.Advance(1);
    rig.controller.ControlTick();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_HoldingTickWithWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
