// A nudge button held down for 10 s with the drive on, the ticks on the real
// 50 ms schedule and the passes on the drive thread, as the program runs
// them: how many steps the mount moves at each "Delta", beside what the
// ramped pauses of the held rates allow (drive/pass_timing.h). The azimuth
// axis, which no limit stops within the 11° that 10 s can move it (the
// altitude axis would reach Vega's horizon, 5° below it). Each run takes
// some 11 s.

#include "bench_rig.h"
#include "drive/pass_timing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(50);

// Steps a second of a held rate of `steps` a tick: a pass starts at a tick
// and the next one at the first tick after it has ended.
double StepsPerSecond(int steps, int16_t delay) {
  const double pass =
      static_cast<double>(drive::PauseIterationsLeft(steps, 0, delay) * drive::kNanosecondsPerIteration);
  const double ticks = std::floor(pass / 50e6) + 1.0;
  return steps / (ticks * 0.05);
}

void BM_HeldButton(benchmark::State& state) {
  const auto delay = static_cast<int16_t>(state.range(0));
  std::vector<double> moved;
  for (auto _ : state) {
    BenchRig rig;
    app::Controller& controller = rig.controller;
    app::Controls& c = controller.controls();
    controller.drive().SetPassStartedHook({});  // passes run on, the ticks follow them
    c.VScroll18.SetValue(delay);
    rig.sim->SetDriveEnabled(true);
    auto next = Clock::now();
    auto tick = [&] {
      next += kTick;
      std::this_thread::sleep_until(next);
      controller.ControlTick();
    };
    for (int k = 0; k < 4; ++k) tick();
    const int64_t before = rig.sim->StepsRaAz();
    c.Command6.Press();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) tick();
    c.Command6.Release();
    // What the hold moved the target by goes out in the passes after it.
    for (int idle = 0, k = 0; idle < 3 && k < 400; ++k) {
      tick();
      idle = controller.drive().running() ? 0 : idle + 1;
    }
    moved.push_back(static_cast<double>(std::llabs(rig.sim->StepsRaAz() - before)));
  }
  state.counters["moved_median"] = Percentile(moved, 0.5);
  state.counters["moved_min"] = Percentile(moved, 0.0);
  state.counters["moved_max"] = Percentile(moved, 1.0);
  // 0.3-1 s at 1 step a tick, 1-3 s at 10, 3-10 s at 100.
  state.counters["rate_100_per_s"] = StepsPerSecond(100, delay);
  state.counters["expected_in_10s"] =
      0.7 * StepsPerSecond(1, delay) + 2.0 * StepsPerSecond(10, delay) + 7.0 * StepsPerSecond(100, delay);
}
BENCHMARK(BM_HeldButton)
    ->Arg(5000)
    ->Arg(2000)
    ->Arg(1000)
    ->Arg(500)
    ->Arg(100)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

}  // namespace
