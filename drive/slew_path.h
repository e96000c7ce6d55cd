#pragma once
// The path a slew takes through the sky, and the limits it must keep.
//
// A pass moves the two axes in an order: the Dec/Alt axis first and then the
// Ra/Az axis (the step generator's own order), the Ra/Az axis first, or both
// together, each axis stepped in proportion to its share of the move as a
// Bresenham pass steps them (a straight line in axis angles). The axes hold
// their place against the ground while they stand, so the path is fixed by
// the axis angles alone, whatever the time a pass takes.
//
// Angles in radians, in the pointing model's pair: equatorial, hour angle
// (positive west of the meridian) and declination; alt-azimuth, azimuth
// (north 0, east +pi/2) and altitude. The Ra/Az angle is the axis's own
// reading, not reduced to one turn: a path from 350 degrees to 370 degrees
// turns 20 degrees, one from 350 degrees to 10 degrees turns 340 back.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drive {

struct AxisPlace {
  double raAzRad = 0.0;
  double decAltRad = 0.0;
};

enum class AxisOrder {
  DecAltFirst,  // the step generator's order
  RaAzFirst,
  Together,  // both at once, in proportion
};

// The place of the axes a fraction `t` (0..1) of the way along the path.
AxisPlace PathPlace(const AxisPlace& from, const AxisPlace& to, AxisOrder order, double t);

// Where the tube points at one place of a path, as the limits see it.
struct SkyPoint {
  AxisPlace axes;
  double altitudeRad = 0.0;
  // Equatorial mounts: the hour angle the tube points at, reduced to
  // -pi..pi (with the Dec axis past the pole, half a turn from the Ra
  // axis's reading). Alt-azimuth mounts: nothing (their limits need no hour
  // angle).
  std::optional<double> hourAngleRad;
};

// mountType 0 is alt-azimuth, any other value equatorial. latitudeRad is
// the site's, north positive.
SkyPoint SkyPointOf(const AxisPlace& axes, int16_t mountType, double latitudeRad);

// A limit that a place of the path broke, in the operator's words for a
// refused go-to ("Droga do obiektu przechodzi poniżej granicy wysokości"),
// and its name for a refused target ("granica wysokości").
struct LimitBreach {
  std::string pathMessage;
  std::string limitName;
  // How far past the limit the place lies (radians, > 0), for a limit whose
  // way back is measured by it rather than by the altitude (a German
  // mount's counterweight): a path leaving a place beyond it may cross
  // places no further past it than where it started. Nothing: a path
  // leaving the limit may cross places no lower than where it started.
  std::optional<double> beyondRad = std::nullopt;
};

// The limits every mount has: the lowest altitude, and on an equatorial
// mount how far east and west of the meridian the tube may point (pi each:
// no limit).
struct SkyLimits {
  double lowestAltitudeRad = 0.0;
  double hourAngleEastRad = 3.14159265358979323846;
  double hourAngleWestRad = 3.14159265358979323846;
};

// A further limit (a German mount's counterweight, the Sun's neighbourhood):
// nothing when the place is allowed.
using ExtraLimit = std::function<std::optional<LimitBreach>(const SkyPoint&)>;

// The first limit the place breaks: the altitude, then the hour angle, then
// the extra limits in their order.
std::optional<LimitBreach> BreachAt(const SkyPoint& point, const SkyLimits& limits,
                                    std::span<const ExtraLimit> extra = {});

// How many places of each path are checked besides its ends and the lowest
// places of each leg: a few dozen.
inline constexpr int kPathSamples = 48;

// The places of a path that the check looks at, from `from` to `to`: its
// ends, kPathSamples between them, and on each leg that turns one axis alone
// the places where the altitude has a turning point, so a path's lowest
// place is never missed between two samples.
std::vector<AxisPlace> PathSamples(const AxisPlace& from, const AxisPlace& to, AxisOrder order, int16_t mountType,
                                   double latitudeRad);

// A path that starts outside the limits (a mount parked low, a limit raised
// since, a mount switched on with its counterweight up) may leave its
// place: its places count from the first one inside the limits, as long as
// none before it lies lower than the start or, for a limit that measures
// how far past it a place lies (LimitBreach::beyondRad), further past that
// limit than the start (such a limit the start keeps is kept all the way).
struct PathCheck {
  std::optional<LimitBreach> breach;  // nothing: the path keeps every limit
  AxisPlace where;                    // the first place that broke it
};

PathCheck CheckPath(const AxisPlace& from, const AxisPlace& to, AxisOrder order, int16_t mountType, double latitudeRad,
                    const SkyLimits& limits, std::span<const ExtraLimit> extra = {});

struct SlewPlan {
  std::optional<AxisOrder> order;     // the first order whose path keeps the limits; nothing: refused
  std::optional<LimitBreach> breach;  // why refused: what the first order's path broke (or the target)
  bool targetOutside = false;         // the target itself breaks a limit
};

// Tries the orders in the given preference; the first whose path keeps the
// limits is the plan. A target that itself breaks a limit is refused with
// that limit, whatever the order.
SlewPlan PlanSlew(const AxisPlace& from, const AxisPlace& to, std::span<const AxisOrder> orders, int16_t mountType,
                  double latitudeRad, const SkyLimits& limits, std::span<const ExtraLimit> extra = {});

}  // namespace drive
