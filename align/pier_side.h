#pragma once
// A German equatorial mount's two settings for every place of the sky, the
// side a go-to takes, the meridian flip, and the counterweight's height.
//
// The axes are mechanical, in the pointing model's sense (mount_geometry.h):
// on the East side of the pier they read the hour angle h and the
// declination d themselves; on the West side the Ra axis stands at h + pi
// and the Dec axis at pi - d. The Ra axis is kept within one turn centred on
// "counterweight down", at pi/2 (the counterweight shaft pointing at the
// lowest point of the equator, the tube on the 6 h circle); the counterweight
// is horizontal at 0 and at pi, and rises above horizontal beyond them.
//
// Every angle is in radians; hour angles positive west of the meridian.

#include "align/mount_geometry.h"

namespace align {

// Ra axis angle with the counterweight straight down.
inline constexpr double kCounterweightDownRad = 3.14159265358979323846 / 2;

// The side a go-to takes by the usual rule: an object east of the meridian
// (hour angle -pi..0) is taken with the tube west of the pier, one west of
// it with the tube east, so that it can be followed across the meridian for
// as long as the limits allow. Either way the counterweight ends at or
// below horizontal.
PierSide SideForHourAngle(double hourAngleRad);

// The side a setting is on: the Dec axis past the pole is the West side.
PierSide SideOfAxes(const AxisAngles& axes);

// `place` (hour angle, declination) with its hour angle turned by whole
// turns so that the setting of `side` has its Ra axis within pi of
// counterweight down.
SkyPlace InBranch(const SkyPlace& place, PierSide side);

// The setting of an ideal German mount pointing at `place` on `side`: the
// Ra axis within pi of counterweight down.
AxisAngles GermanAxes(const SkyPlace& place, PierSide side);
// And back: where an ideal German mount points with its axes at `axes`.
SkyPlace PlaceOfGermanAxes(const AxisAngles& axes);

// How far the counterweight stands above horizontal, as the Ra axis's turn
// beyond the counterweight's horizontal positions: -pi/2 straight down, 0
// horizontal, positive above. raAxisRad: the Ra axis angle as above, any
// value (the axis does not wrap).
double CounterweightAboveHorizontalRad(double raAxisRad);

// The highest the counterweight stands while the Ra axis turns steadily
// from one angle to another (a pass: both axes move in proportion, never
// back). The height is convex in the Ra axis angle, so it is highest at one
// end of the path.
double HighestCounterweightOnPathRad(double fromRaAxisRad, double toRaAxisRad);

// Whether a pass turning the Ra axis from one angle to another keeps the
// counterweight within `limitRad` above horizontal: at its end, and on the
// way never higher than the limit or than where it started (a mount left
// beyond the limit may still be brought back down).
bool PathWithinCounterweightLimit(double fromRaAxisRad, double toRaAxisRad, double limitRad);

// While tracking on `side`, a flip is due once the object stands
// `flipPastMeridianRad` (>= 0) or more west of the meridian with the tube
// still west of the pier.
bool FlipDue(double hourAngleRad, PierSide side, double flipPastMeridianRad);

}  // namespace align
