#include "align/simulated_mount.h"

#include <gtest/gtest.h>

#include <cmath>

namespace align {
namespace {

constexpr double kPi = 3.14159265358979323846;
const double kRadPerStep = 2 * kPi / (144 * 3200);

// With no terms and no zero counts, the mount stands where the pointing
// model counts it, exactly: the counts times the angle per step.
TEST(SimulatedMount, WithoutErrorsIsThePointingModelsMount) {
  const SimulatedMount mount(MountKind::Equatorial, 0.9, {}, kRadPerStep, 2 * kRadPerStep);
  for (int64_t steps : {int64_t{0}, int64_t{1}, int64_t{-7}, int64_t{123456}}) {
    const SkyPlace p = mount.TruePointingAt({steps, -steps});
    EXPECT_EQ(p.raAzRad, static_cast<double>(steps) * kRadPerStep);
    EXPECT_EQ(p.decAltRad, static_cast<double>(-steps) * 2 * kRadPerStep);
  }
}

TEST(SimulatedMount, ZeroCountsShiftTheAxes) {
  MountErrors errors;
  errors.zeroStepsRaAz = 1000;
  errors.zeroStepsDecAlt = -20;
  const SimulatedMount mount(MountKind::AltAzimuth, 0.9, errors, kRadPerStep, kRadPerStep);
  const AxisAngles axes = mount.AxesAt({1000, 0});
  EXPECT_EQ(axes.raAzRad, 0.0);
  EXPECT_EQ(axes.decAltRad, 20 * kRadPerStep);
  const StepCounts back = mount.CountsNearest(axes);
  EXPECT_EQ(back.raAz, 1000);
  EXPECT_EQ(back.decAlt, 0);
}

// Aimed by hand at a place, the mount's tube points there to half a step.
TEST(SimulatedMount, AimedByHandPointsAtThePlace) {
  MountErrors errors;
  errors.terms[Term::MA] = 2 * kPi / 180;
  errors.terms[Term::CH] = kPi / 180;
  errors.zeroStepsRaAz = 5;
  const SimulatedMount mount(MountKind::Equatorial, 0.9, errors, kRadPerStep, kRadPerStep);
  const SkyPlace place{1.3, 0.4};
  const std::optional<StepCounts> counts = mount.CountsPointingAt(place);
  ASSERT_TRUE(counts);
  EXPECT_LT(SeparationRad(mount.TruePointingAt(*counts), place), kRadPerStep);
  EXPECT_GT(std::fabs(mount.AxesAt(*counts).raAzRad - place.raAzRad), 1e-3);  // the errors are real
}

}  // namespace
}  // namespace align
