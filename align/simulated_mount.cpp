/*
 * Converts between whole step counts, axis angles and places on the sky for a mount whose errors
 * are known. Going forward, counts become axis angles and then the place the tube points at; going
 * back, the axes are solved for a place and rounded to counts. Both ways share the same zeros and
 * step sizes.
 */
#include "align/simulated_mount.h"

#include <cmath>

namespace align {

SimulatedMount::SimulatedMount(MountKind kind, double latitudeRad, const MountErrors& errors, double radPerStepRaAz,
                               double radPerStepDecAlt)
    : mount_{kind, latitudeRad, errors.terms},
      errors_(errors),
      radPerStepRaAz_(radPerStepRaAz),
      radPerStepDecAlt_(radPerStepDecAlt) {}

AxisAngles SimulatedMount::AxesAt(const StepCounts& counts) const {
  return {static_cast<double>(counts.raAz - errors_.zeroStepsRaAz) * radPerStepRaAz_,
          static_cast<double>(counts.decAlt - errors_.zeroStepsDecAlt) * radPerStepDecAlt_};
}

StepCounts SimulatedMount::CountsNearest(const AxisAngles& axes) const {
  // The zero is added after rounding: 3.6 steps with a zero of 100 give 104, which AxesAt turns
  // back into 4 steps.
  return {static_cast<int64_t>(std::llround(axes.raAzRad / radPerStepRaAz_)) + errors_.zeroStepsRaAz,
          static_cast<int64_t>(std::llround(axes.decAltRad / radPerStepDecAlt_)) + errors_.zeroStepsDecAlt};
}

SkyPlace SimulatedMount::TruePointingAt(const StepCounts& counts) const {
  return TruePointing(mount_, AxesAt(counts));
}

std::optional<StepCounts> SimulatedMount::CountsPointingAt(const SkyPlace& place, PierSide side) const {
  const std::optional<AxisAngles> axes = AxesPointingAt(mount_, place, side);
  if (!axes) return std::nullopt;
  return CountsNearest(*axes);
}

}  // namespace align
