/*
 * Works out how far the target drifts among the stars and applies that drift to its coordinates.
 * The drift has two sources: a steady rate multiplied by elapsed time, and guide pulses integrated
 * piece by piece between calls. Both come out as a right ascension and declination shift, which
 * ShiftedTarget turns into a new hour angle, declination, altitude and azimuth. The pulse methods
 * share pending_, and Advance empties it, so each piece of motion is handed out once.
 */
#include "drive/target_motion.h"

#include "sky/horizontal.h"

#include <algorithm>

namespace drive {

namespace {

constexpr double kTurn = 2 * 3.14159265358979323846;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kRadPerArcsec = kTurn / 1296000.0;

}  // namespace

SkyShift ShiftAfter(TrackingRate rate, const CustomRate& custom, double elapsedSeconds) {
  switch (rate) {
    case TrackingRate::Sidereal:
      return {};
    case TrackingRate::Lunar:
      // One hour gives 3600 / (27.3217 x 86400) of a turn, about 0.55 degrees eastward.
      return {kTurn / (kSiderealMonthDays * kSecondsPerDay) * elapsedSeconds, 0.0};
    case TrackingRate::Solar:
      return {kTurn / (kTropicalYearDays * kSecondsPerDay) * elapsedSeconds, 0.0};
    case TrackingRate::Custom:
      return {custom.rightAscensionArcsecPerSecond * kRadPerArcsec * elapsedSeconds,
              custom.declinationArcsecPerSecond * kRadPerArcsec * elapsedSeconds};
  }
  return {};
}

PointingTarget ShiftedTarget(const PointingTarget& target, const SkyShift& shift, double latitudeRad) {
  // With no shift the stored altitude and azimuth are kept as they are, not computed again.
  if (shift.rightAscensionRad == 0.0 && shift.declinationRad == 0.0) return target;
  PointingTarget moved = target;
  const double hourAngle = target.hourAngle.value() - shift.rightAscensionRad;
  const double declination = target.declination.value() + shift.declinationRad;
  moved.hourAngle = sky::Tagged::Float64(hourAngle);
  moved.declination = sky::Tagged::Float64(declination);
  const sky::HorizontalPosition horizontal = sky::ComputeHorizontal(latitudeRad, declination, hourAngle);
  moved.targetAltitude = sky::Tagged::Float64(horizontal.targetAltitude);
  moved.targetAzimuth = sky::Tagged::Float64(horizontal.targetAzimuth);
  return moved;
}

void GuidePulses::SetRate(double timesSidereal) { rate_ = std::clamp(timesSidereal, kSlowestRate, kFastestRate); }

bool GuidePulses::Start(GuideDirection direction, int durationMs, double nowSeconds) {
  if (durationMs < kShortestMs || durationMs > kLongestMs) return false;
  const bool declination = direction == GuideDirection::North || direction == GuideDirection::South;
  AxisPulse& axis = axes_[declination ? 1 : 0];
  // What the pulse it replaces moved so far stays for the next Advance.
  const SkyShift done = Advance(nowSeconds);
  // Advance has just emptied pending_ and brought both axes up to now, so adding its result back
  // loses nothing and counts nothing twice.
  pending_.rightAscensionRad += done.rightAscensionRad;
  pending_.declinationRad += done.declinationRad;
  axis.active = true;
  axis.sign = direction == GuideDirection::North || direction == GuideDirection::East ? 1.0 : -1.0;
  axis.radPerSecond = rate_ * kSiderealRadPerSecond;
  axis.last = nowSeconds;
  axis.end = nowSeconds + durationMs / 1000.0;
  return true;
}

SkyShift GuidePulses::Advance(double nowSeconds) {
  SkyShift shift = pending_;
  pending_ = {};
  for (int i = 0; i < 2; ++i) {
    AxisPulse& axis = axes_[i];
    if (!axis.active) continue;
    // A late call counts only up to the pulse's end: for a pulse from 10.0 to 10.5 s, a first call
    // at 12.0 adds 0.5 s. A time before `last` adds 0, and `last` never steps back.
    const double until = std::min(nowSeconds, axis.end);
    const double moved = axis.sign * axis.radPerSecond * std::max(0.0, until - axis.last);
    axis.last = std::max(axis.last, until);
    if (nowSeconds >= axis.end) axis.active = false;
    (i == 0 ? shift.rightAscensionRad : shift.declinationRad) += moved;
  }
  return shift;
}

void GuidePulses::Cancel(double nowSeconds) {
  const SkyShift done = Advance(nowSeconds);
  pending_.rightAscensionRad += done.rightAscensionRad;
  pending_.declinationRad += done.declinationRad;
  // Cleared only after Advance, which skips inactive axes and would drop their motion.
  for (AxisPulse& axis : axes_) axis.active = false;
}

}  // namespace drive
