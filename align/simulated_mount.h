#pragma once
// The simulated mount's mechanics: its step counters, where its axes stand
// for them, and where its tube then truly points, with the mechanical error
// terms of mount_terms.h. The counters count the pulses the port decodes
// (+1 per pulse with the direction bit 1); an axis stands at
//   (count - zero) x radians per step
// in the pointing model's sense, so with zero counts and no terms the
// mount points exactly where the pointing model believes it does.

#include "align/mount_geometry.h"
#include "align/mount_terms.h"

#include <cstdint>
#include <optional>

namespace align {

struct StepCounts {
  int64_t raAz = 0;
  int64_t decAlt = 0;
};

class SimulatedMount {
 public:
  // radPerStep: the drive geometry's angles per step, both > 0.
  SimulatedMount(MountKind kind, double latitudeRad, const MountErrors& errors, double radPerStepRaAz,
                 double radPerStepDecAlt);

  AxisAngles AxesAt(const StepCounts& counts) const;
  // The whole step counts nearest the axis angles.
  StepCounts CountsNearest(const AxisAngles& axes) const;

  // Where the tube truly points with the counters at `counts` (the mount's
  // pair, radians).
  SkyPlace TruePointingAt(const StepCounts& counts) const;

  // The counts, to the nearest whole step, at which the tube truly points at
  // `place`: the mount aimed there by hand. Nothing when it cannot point
  // there (mount_geometry.h). side: the pier side of a German mount.
  std::optional<StepCounts> CountsPointingAt(const SkyPlace& place, PierSide side = PierSide::East) const;

  const MountModel& Mechanics() const { return mount_; }

 private:
  MountModel mount_;
  MountErrors errors_;
  double radPerStepRaAz_;
  double radPerStepDecAlt_;
};

}  // namespace align
