// One Recalculate plus UpdateHorizontal as the control tick runs them: the
// boxes read as texts, every result box rewritten.

#include "bench_rig.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ControllerRecalculateAndUpdateHorizontal(benchmark::State& state) {
  BenchRig rig;
  for (auto _ : state) {
    rig.controller.Recalculate();
    rig.controller.UpdateHorizontal();
    benchmark::DoNotOptimize(rig.controller.state().sky.targetAzimuth);
  }
}
BENCHMARK(BM_ControllerRecalculateAndUpdateHorizontal);

}  // namespace
