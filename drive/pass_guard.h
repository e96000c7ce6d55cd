#pragma once
// What a driving tick may do with the pass it is about to start: the cable
// wrap decides which turn of the target the Ra/Az axis goes to, the limits
// and the path between decide the axis order or a refusal. A slew (a new
// target, a park) that would break a limit is refused before a step goes
// out; tracking that would carry the mount across a limit, or out of the
// cable wrap's range, stops instead.
//
// Angles in radians in the pointing model's pair (slew_path.h); the Ra/Az
// angles are the axis's own readings, not reduced to one turn.

#include "drive/slew_path.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace drive {

struct CableWrap {
  double centreRad = 0.0;     // the axis's reading when the range was set
  double halfRangeRad = 0.0;  // > 0
};

enum class PassAction {
  Drive,            // both axes, in the step generator's order (one after the other, or together)
  RaAzAxisFirst,    // this pass turns the Ra/Az axis alone; the Dec/Alt axis follows in the next
  DecAltAxisFirst,  // this pass turns the Dec/Alt axis alone; the Ra/Az axis follows in the next
  RefuseSlew,       // emit nothing; the slew is refused
  StopTracking,     // emit nothing; tracking stops where the mount stands
};

struct PassGuard {
  PassAction action = PassAction::Drive;
  double targetRaAzRad = 0.0;         // the turn of the target the Ra/Az axis goes to
  std::optional<LimitBreach> breach;  // why refused or stopped (the cable wrap too)
  bool longerWay = false;             // the cable wrap sends the slew round the longer way
  bool targetOutside = false;         // the target itself breaks the limit named
};

// The words for the cable wrap's range, as a LimitBreach gives them.
LimitBreach CableWrapBreach();

// slewing: the pass is a slew (a new target or a park), not tracking.
// A slew leaving a place outside the limits is allowed as slew_path.h
// says; tracking never crosses a limit (the model stays where the mount is).
// axesTogether: the step generator sweeps both axes at once, so a pass's
// own path is the diagonal one; when that breaks a limit, one axis turns
// alone in this pass and the other in the next.
PassGuard GuardPass(const AxisPlace& model, const AxisPlace& target, bool slewing, int16_t mountType,
                    double latitudeRad, const SkyLimits& limits, const CableWrap& wrap,
                    std::span<const ExtraLimit> extra = {}, bool axesTogether = false);

}  // namespace drive
