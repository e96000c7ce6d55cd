/*
 * Converts between sky places and the two axis settings of a German mount, and judges
 * counterweight height from the Ra axis angle alone. GermanAxes relies on InBranch to choose the
 * whole turn first; PlaceOfGermanAxes reads the side back from the Dec axis.
 */
#include "align/pier_side.h"

#include <algorithm>
#include <cmath>

namespace align {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Within(double angle, double centre) { return centre + std::remainder(angle - centre, 2 * kPi); }

}  // namespace

PierSide SideForHourAngle(double hourAngleRad) {
  return std::remainder(hourAngleRad, 2 * kPi) < 0 ? PierSide::West : PierSide::East;
}

PierSide SideOfAxes(const AxisAngles& axes) { return std::cos(axes.decAltRad) < 0 ? PierSide::West : PierSide::East; }

SkyPlace InBranch(const SkyPlace& place, PierSide side) {
  // The axis angle is wrapped, not the hour angle. West at 3pi/4: the axis 7pi/4 wraps to -pi/4,
  // so the hour angle returned is -5pi/4.
  const double over = side == PierSide::West ? kPi : 0.0;
  return {Within(place.raAzRad + over, kCounterweightDownRad) - over, place.decAltRad};
}

AxisAngles GermanAxes(const SkyPlace& place, PierSide side) {
  const SkyPlace p = InBranch(place, side);
  if (side == PierSide::East) return {p.raAzRad, p.decAltRad};
  return {p.raAzRad + kPi, kPi - p.decAltRad};
}

SkyPlace PlaceOfGermanAxes(const AxisAngles& axes) {
  if (SideOfAxes(axes) == PierSide::East) return {axes.raAzRad, axes.decAltRad};
  return {axes.raAzRad - kPi, kPi - axes.decAltRad};
}

double CounterweightAboveHorizontalRad(double raAxisRad) {
  // At 5pi/4 the axis is 3pi/4 from counterweight down, giving pi/4 above horizontal.
  return std::fabs(raAxisRad - kCounterweightDownRad) - kPi / 2;
}

double HighestCounterweightOnPathRad(double fromRaAxisRad, double toRaAxisRad) {
  return std::max(CounterweightAboveHorizontalRad(fromRaAxisRad), CounterweightAboveHorizontalRad(toRaAxisRad));
}

bool PathWithinCounterweightLimit(double fromRaAxisRad, double toRaAxisRad, double limitRad) {
  const double start = CounterweightAboveHorizontalRad(fromRaAxisRad);
  // Starting at 0.3 with a limit of 0.1, the path may reach 0.3 but must end at 0.1 or lower.
  return CounterweightAboveHorizontalRad(toRaAxisRad) <= limitRad &&
         HighestCounterweightOnPathRad(fromRaAxisRad, toRaAxisRad) <= std::max(limitRad, start);
}

bool FlipDue(double hourAngleRad, PierSide side, double flipPastMeridianRad) {
  if (side != PierSide::West) return false;
  // Wrapping makes an hour angle of 3.5 about -2.78, east of the meridian, so no flip is due.
  return std::remainder(hourAngleRad, 2 * kPi) >= flipPastMeridianRad;
}

}  // namespace align
