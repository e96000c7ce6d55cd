// The cost of a solar-system target on every tick: the Moon's and a planet's
// apparent place from the site, and the Sun's watch (place and altitude).

#include "sky/clock.h"
#include "sky/solar_system.h"

#include <benchmark/benchmark.h>

namespace {

constexpr sky::ObservingSite kWarsaw{0.3665, 0.9111, 100.0};

void BM_PlaceOfBody(benchmark::State& state) {
  const auto body = static_cast<sky::SolarSystemBody>(state.range(0));
  int64_t second = sky::SecondsFromDayZero({2026, 12, 25, 21, 0, 0});
  for (auto _ : state) {
    benchmark::DoNotOptimize(sky::ApparentPlace(body, sky::MomentOfUtc(++second), kWarsaw));
  }
}
BENCHMARK(BM_PlaceOfBody)
    ->Arg(static_cast<int>(sky::SolarSystemBody::Moon))
    ->Arg(static_cast<int>(sky::SolarSystemBody::Jupiter))
    ->Unit(benchmark::kMicrosecond);

void BM_SunWatch(benchmark::State& state) {
  int64_t second = sky::SecondsFromDayZero({2026, 12, 25, 12, 0, 0});
  for (auto _ : state) benchmark::DoNotOptimize(sky::WatchSun(sky::MomentOfUtc(++second), kWarsaw));
}
BENCHMARK(BM_SunWatch)->Unit(benchmark::kMicrosecond);

}  // namespace
