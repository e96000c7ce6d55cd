// The alignment's costs: a fit on 12 stars (on every added star) and one
// target through the model (on every tick), on the rough profile.

#include "align/pointing_fit.h"
#include "align/sky_survey.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<align::FitPoint> RoughPoints(int n) {
  const align::MountModel truth{align::MountKind::Equatorial, 0.91, align::RoughProfile().terms};
  std::vector<align::FitPoint> points;
  for (int k = 0; k < n; ++k) {
    const align::SkyPlace star{k * 0.5, -0.2 + (k % 5) * 0.3};
    points.push_back({star, *align::AxesPointingAt(truth, star)});
  }
  return points;
}

void BM_FitTwelveStars(benchmark::State& state) {
  const std::vector<align::FitPoint> points = RoughPoints(12);
  for (auto _ : state) benchmark::DoNotOptimize(align::FitPointingModel(align::MountKind::Equatorial, 0.91, points));
}
BENCHMARK(BM_FitTwelveStars)->Unit(benchmark::kMillisecond);

void BM_TargetThroughModel(benchmark::State& state) {
  const align::PointingFit fit = align::FitPointingModel(align::MountKind::Equatorial, 0.91, RoughPoints(12));
  double h = 0;
  for (auto _ : state) {
    h += 0.001;
    benchmark::DoNotOptimize(align::AxesForTarget(fit, {h, 0.5}));
  }
}
BENCHMARK(BM_TargetThroughModel)->Unit(benchmark::kMicrosecond);

// The whole accuracy survey of one case: 6 stars, 500 go-tos.
void BM_SurveySixStars(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(align::RunSurvey(align::RoughProfile(), {6, 5.0, true, 1}));
}
BENCHMARK(BM_SurveySixStars)->Unit(benchmark::kMillisecond);

}  // namespace
