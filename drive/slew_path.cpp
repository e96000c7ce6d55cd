#include "drive/slew_path.h"

#include <algorithm>
#include <cmath>

namespace drive {

namespace {

constexpr double kPi = 3.14159265358979323846;

// How far below its start a path leaving a place outside the limits may
// dip through rounding alone: a hundredth of an arc-second.
constexpr double kLeavingToleranceRad = 5e-8;

double Between(double a, double b, double t) { return a + (b - a) * t; }

bool IsAltAz(int16_t mountType) { return mountType == 0; }

// The fraction of the way from a to b at which the value x lies, when it
// lies strictly between them.
std::optional<double> FractionAt(double a, double b, double x) {
  if (a == b) return std::nullopt;
  const double t = (x - a) / (b - a);
  if (t <= 0.0 || t >= 1.0) return std::nullopt;
  return t;
}

// The places on a leg that turns one axis from a to b where the value
// passes c + k x period, for every whole k.
void AddCrossings(double a, double b, double c, double period, std::vector<double>& fractions) {
  const double low = std::min(a, b), high = std::max(a, b);
  for (double k = std::ceil((low - c) / period); c + k * period <= high; k += 1.0) {
    if (const auto t = FractionAt(a, b, c + k * period)) fractions.push_back(*t);
  }
}

// Leg fractions (0..1 of the leg) where an equatorial mount's altitude
// turns. Along a turn of the hour angle at a fixed declination: at the
// meridian and at its lower half (also the farthest from the meridian, where
// an hour-angle limit is met first). Along a turn of the declination at a
// fixed hour angle: sin(alt) = R cos(dec - dec*) with
// dec* = atan2(sin lat, cos lat cos H), so at dec* and dec* +- pi.
std::vector<double> TurningFractions(const AxisPlace& from, const AxisPlace& to, bool raAzTurns, double latitudeRad) {
  std::vector<double> fractions;
  if (raAzTurns) {
    AddCrossings(from.raAzRad, to.raAzRad, 0.0, kPi, fractions);
  } else {
    const double peak = std::atan2(std::sin(latitudeRad), std::cos(latitudeRad) * std::cos(from.raAzRad));
    AddCrossings(from.decAltRad, to.decAltRad, peak, kPi, fractions);
  }
  return fractions;
}

}  // namespace

AxisPlace PathPlace(const AxisPlace& from, const AxisPlace& to, AxisOrder order, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (order) {
    case AxisOrder::Together:
      return {Between(from.raAzRad, to.raAzRad, t), Between(from.decAltRad, to.decAltRad, t)};
    case AxisOrder::DecAltFirst:
      if (t < 0.5) return {from.raAzRad, Between(from.decAltRad, to.decAltRad, 2 * t)};
      return {Between(from.raAzRad, to.raAzRad, 2 * t - 1), to.decAltRad};
    case AxisOrder::RaAzFirst:
      if (t < 0.5) return {Between(from.raAzRad, to.raAzRad, 2 * t), from.decAltRad};
      return {to.raAzRad, Between(from.decAltRad, to.decAltRad, 2 * t - 1)};
  }
  return to;
}

SkyPoint SkyPointOf(const AxisPlace& axes, int16_t mountType, double latitudeRad) {
  SkyPoint point;
  point.axes = axes;
  if (IsAltAz(mountType)) {
    point.altitudeRad = axes.decAltRad;
    return point;
  }
  const double sine = std::sin(latitudeRad) * std::sin(axes.decAltRad) +
                      std::cos(latitudeRad) * std::cos(axes.decAltRad) * std::cos(axes.raAzRad);
  point.altitudeRad = std::asin(std::clamp(sine, -1.0, 1.0));
  // With the Dec axis past the pole (a German mount's West side) the tube
  // points half a turn of hour angle away from the Ra axis's reading; the
  // altitude above is the same either way.
  const bool pastThePole = std::cos(axes.decAltRad) < 0.0;
  point.hourAngleRad = std::remainder(axes.raAzRad + (pastThePole ? kPi : 0.0), 2 * kPi);
  return point;
}

std::optional<LimitBreach> BreachAt(const SkyPoint& point, const SkyLimits& limits, std::span<const ExtraLimit> extra) {
  if (point.altitudeRad < limits.lowestAltitudeRad) {
    return LimitBreach{"Droga do obiektu przechodzi poniżej granicy wysokości", "granica wysokości"};
  }
  if (point.hourAngleRad) {
    if (*point.hourAngleRad < -limits.hourAngleEastRad) {
      return LimitBreach{"Droga do obiektu przekracza wschodnią granicę kąta godzinnego",
                         "wschodnia granica kąta godzinnego"};
    }
    if (*point.hourAngleRad > limits.hourAngleWestRad) {
      return LimitBreach{"Droga do obiektu przekracza zachodnią granicę kąta godzinnego",
                         "zachodnia granica kąta godzinnego"};
    }
  }
  for (const ExtraLimit& limit : extra) {
    if (auto breach = limit(point)) return breach;
  }
  return std::nullopt;
}

std::vector<AxisPlace> PathSamples(const AxisPlace& from, const AxisPlace& to, AxisOrder order, int16_t mountType,
                                   double latitudeRad) {
  std::vector<double> fractions;
  for (int i = 0; i <= kPathSamples + 1; ++i) fractions.push_back(static_cast<double>(i) / (kPathSamples + 1));
  if (!IsAltAz(mountType)) {
    // Turning points of each one-axis leg, as fractions of the whole path.
    const auto addLeg = [&](const AxisPlace& a, const AxisPlace& b, bool raAzTurns, double start, double share) {
      for (double t : TurningFractions(a, b, raAzTurns, latitudeRad)) fractions.push_back(start + share * t);
    };
    if (order == AxisOrder::DecAltFirst) {
      const AxisPlace corner{from.raAzRad, to.decAltRad};
      addLeg(from, corner, false, 0.0, 0.5);
      addLeg(corner, to, true, 0.5, 0.5);
    } else if (order == AxisOrder::RaAzFirst) {
      const AxisPlace corner{to.raAzRad, from.decAltRad};
      addLeg(from, corner, true, 0.0, 0.5);
      addLeg(corner, to, false, 0.5, 0.5);
    } else {
      // Both axes at once: the lowest sample's neighbourhood, narrowed down
      // to the lowest place by ternary search.
      const auto altitude = [&](double t) {
        return SkyPointOf(PathPlace(from, to, order, t), mountType, latitudeRad).altitudeRad;
      };
      const double spacing = 1.0 / (kPathSamples + 1);
      double lowestT = 0.0;
      for (double t : fractions) {
        if (altitude(t) < altitude(lowestT)) lowestT = t;
      }
      double low = std::max(0.0, lowestT - spacing), high = std::min(1.0, lowestT + spacing);
      for (int i = 0; i < 60; ++i) {
        const double m1 = low + (high - low) / 3, m2 = high - (high - low) / 3;
        if (altitude(m1) < altitude(m2))
          high = m2;
        else
          low = m1;
      }
      fractions.push_back((low + high) / 2);
    }
  }
  std::sort(fractions.begin(), fractions.end());
  std::vector<AxisPlace> places;
  places.reserve(fractions.size());
  for (double t : fractions) places.push_back(PathPlace(from, to, order, t));
  places.back() = to;
  return places;
}

namespace {

// What a path leaving a place outside the limits may cross: places no lower
// than its start, and of a limit that measures how far past it a place lies,
// places no further past it than the start.
class LeavingRule {
 public:
  LeavingRule(const SkyPoint& start, std::span<const ExtraLimit> extra)
      : startAltitudeRad_(start.altitudeRad), extra_(extra) {
    for (const ExtraLimit& limit : extra) {
      const auto breach = limit(start);
      startBeyondRad_.push_back(breach ? breach->beyondRad : std::nullopt);
    }
  }

  // The first limit the place breaks that the rule does not let a leaving
  // path cross.
  std::optional<LimitBreach> Refusing(const SkyPoint& point, const SkyLimits& limits) const {
    const bool noLower = point.altitudeRad >= startAltitudeRad_ - kLeavingToleranceRad;
    if (auto breach = BreachAt(point, limits); breach && !noLower) return breach;
    for (std::size_t i = 0; i < extra_.size(); ++i) {
      auto breach = extra_[i](point);
      if (!breach) continue;
      const bool allowed = breach->beyondRad
                               ? startBeyondRad_[i] && *breach->beyondRad <= *startBeyondRad_[i] + kLeavingToleranceRad
                               : noLower;
      if (!allowed) return breach;
    }
    return std::nullopt;
  }

 private:
  double startAltitudeRad_;
  std::span<const ExtraLimit> extra_;
  std::vector<std::optional<double>> startBeyondRad_;
};

}  // namespace

PathCheck CheckPath(const AxisPlace& from, const AxisPlace& to, AxisOrder order, int16_t mountType, double latitudeRad,
                    const SkyLimits& limits, std::span<const ExtraLimit> extra) {
  // A mount that stands outside the limits (parked low, a limit raised
  // since) may leave that place: the path counts from where it first comes
  // inside, as long as it goes no lower (nor further past a limit that
  // measures it) on its way there.
  const SkyPoint start = SkyPointOf(from, mountType, latitudeRad);
  std::optional<LeavingRule> leaving;
  if (BreachAt(start, limits, extra)) leaving.emplace(start, extra);
  for (const AxisPlace& place : PathSamples(from, to, order, mountType, latitudeRad)) {
    const SkyPoint point = SkyPointOf(place, mountType, latitudeRad);
    auto breach = BreachAt(point, limits, extra);
    if (!breach) {
      leaving.reset();
      continue;
    }
    if (leaving) breach = leaving->Refusing(point, limits);
    if (breach) return {breach, place};
  }
  return {};
}

SlewPlan PlanSlew(const AxisPlace& from, const AxisPlace& to, std::span<const AxisOrder> orders, int16_t mountType,
                  double latitudeRad, const SkyLimits& limits, std::span<const ExtraLimit> extra) {
  SlewPlan plan;
  if (auto breach = BreachAt(SkyPointOf(to, mountType, latitudeRad), limits, extra)) {
    plan.breach = breach;
    plan.targetOutside = true;
    return plan;
  }
  for (AxisOrder order : orders) {
    PathCheck check = CheckPath(from, to, order, mountType, latitudeRad, limits, extra);
    if (!check.breach) {
      plan.order = order;
      plan.breach.reset();
      return plan;
    }
    if (!plan.breach) plan.breach = check.breach;
  }
  return plan;
}

}  // namespace drive
