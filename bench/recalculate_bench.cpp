// One recomputation as the control tick makes it: the drive geometry, the
// sky section from the box texts and the clock, the horizontal coordinates,
// and every box text they show.

#include <benchmark/benchmark.h>

#include "drive/geometry.h"
#include "sky/clock.h"
#include "sky/horizontal.h"
#include "sky/sidereal.h"

namespace {

// Both benchmarks run this loop and differ only in the clock passed in. Texts, ratios and
// constants are built before the timed loop, so an iteration pays for computing and formatting
// alone.
void RecalculateAndUpdateHorizontal(benchmark::State& state, sky::Clock& clock) {
  const sky::SkyTexts texts{{"21", "0", "0"}, {"52", "14", "0"}, {"18", "36", "56"}, {"38", "47", "1"}};
  const drive::GearRatios ratios{100, 200, 100, 200};
  const sky::SkyConstants constants{};
  for (auto _ : state) {
    const drive::DriveGeometry geometry = drive::ComputeDriveGeometry(ratios);
    const drive::DriveGeometryTexts geometryTexts = drive::ShowDriveGeometry(geometry, ',');
    const sky::SkyTextsRead read = sky::ReadSkyTexts(texts, ',');
    // Neither read.values nor out is tested before it is dereferenced, so the texts above must
    // stay readable as numbers.
    const std::optional<sky::SkyOutputs> out = sky::ComputeSkyOfDate(*read.values, clock.Now(), 1, constants);
    const sky::SkyBoxTexts skyTexts = sky::ShowSkyBoxes(*out, ',');
    // Takes latitude, declination and hour angle from the sky section, which therefore has to be
    // computed first.
    const sky::HorizontalPosition position = sky::ComputeHorizontal(out->latitude, out->declination, out->hourAngle);
    const sky::HorizontalBoxTexts horizontalTexts = sky::ShowHorizontalBoxes(position, ',');
    // Nothing else reads the texts, so these calls keep the compiler from dropping the work behind
    // them.
    benchmark::DoNotOptimize(geometryTexts);
    benchmark::DoNotOptimize(skyTexts);
    benchmark::DoNotOptimize(horizontalTexts);
  }
}

void BM_RecalculateFixedClock(benchmark::State& state) {
  // Never advanced here, so each iteration computes the same moment.
  sky::FixedClock clock({2004, 7, 3, 22, 0, 0});
  RecalculateAndUpdateHorizontal(state, clock);
}
BENCHMARK(BM_RecalculateFixedClock);

void BM_RecalculateSystemClock(benchmark::State& state) {
  sky::SystemClock clock;
  RecalculateAndUpdateHorizontal(state, clock);
}
BENCHMARK(BM_RecalculateSystemClock);

}  // namespace
