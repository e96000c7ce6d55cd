#pragma once
// How the target moves among the stars besides the sky's turning: at a
// tracking rate other than sidereal (the Moon's, the Sun's, a comet's), and
// by guide pulses. Both move the target's right ascension and declination,
// so the pointing model, refraction and the limits apply to them unchanged.
// Angles in radians; right ascension grows eastward.

#include "drive/pointing_model.h"

#include <array>
#include <cstdint>

namespace drive {

// A move of the target among the stars.
struct SkyShift {
  double rightAscensionRad = 0.0;
  double declinationRad = 0.0;
};

enum class TrackingRate { Sidereal, Lunar, Solar, Custom };

// The Moon's and the Sun's mean motion eastward: a full turn in a sidereal
// month and in a tropical year, in mean solar days.
inline constexpr double kSiderealMonthDays = 27.3217;
inline constexpr double kTropicalYearDays = 365.24219;

// A comet's rate: arc-seconds per second of time, right ascension measured
// as an angle (15 arc-seconds a second of right ascension), added to the
// sidereal motion.
struct CustomRate {
  double rightAscensionArcsecPerSecond = 0.0;
  double declinationArcsecPerSecond = 0.0;
};

// The largest custom rate on either axis, arc-seconds per second: far
// beyond any comet's, well inside what a tracking tick can follow.
inline constexpr double kLargestCustomArcsecPerSecond = 300.0;

// How far the target has moved among the stars `elapsedSeconds` after the
// rate was chosen. Sidereal: nothing.
SkyShift ShiftAfter(TrackingRate rate, const CustomRate& custom, double elapsedSeconds);

enum class GuideDirection { North, South, East, West };

// Guide pulses: each moves the target at the guide rate for its length and
// then ends on its own. A pulse north raises the declination, south lowers
// it; east raises the right ascension, west lowers it (the autoguiders'
// convention). One pulse per axis at a time: a new pulse on an axis that is
// still pulsing takes in what the old one moved so far and replaces it; the
// two axes' pulses may overlap. Times are seconds on any monotonic clock.
class GuidePulses {
 public:
  static constexpr int kShortestMs = 1;
  static constexpr int kLongestMs = 9999;
  static constexpr double kSlowestRate = 0.1;  // times sidereal
  static constexpr double kFastestRate = 1.0;
  static constexpr double kDefaultRate = 0.5;

  // Held to kSlowestRate..kFastestRate; a pulse under way keeps its rate.
  void SetRate(double timesSidereal);
  double rate() const { return rate_; }
  // false, and nothing starts, for a length outside kShortestMs..kLongestMs.
  bool Start(GuideDirection direction, int durationMs, double nowSeconds);
  // What the pulses moved the target since the last call; a pulse that has
  // ended adds the rest of its length exactly, however late the call.
  SkyShift Advance(double nowSeconds);
  // A pulse is under way on either axis.
  bool Pulsing() const { return axes_[0].active || axes_[1].active; }
  // Ends every pulse where it stands; what they moved up to now stays for
  // the next Advance.
  void Cancel(double nowSeconds);

 private:
  struct AxisPulse {
    bool active = false;
    double sign = 1.0;
    double radPerSecond = 0.0;
    double last = 0.0;  // the time moved up to
    double end = 0.0;
  };
  // 0: right ascension, 1: declination.
  std::array<AxisPulse, 2> axes_{};
  SkyShift pending_;  // moved by replaced pulses, not yet handed out
  double rate_ = kDefaultRate;
};

// The target moved among the stars by `shift`: its hour angle falls by the
// right ascension's growth, its declination moves, and its altitude and
// azimuth follow at the latitude (radians, north positive).
PointingTarget ShiftedTarget(const PointingTarget& target, const SkyShift& shift, double latitudeRad);

// The sidereal rate: a turn of the sky in a sidereal day, radians per
// second of mean solar time.
inline constexpr double kSiderealRadPerSecond = 2 * 3.14159265358979323846 / 86164.0905;

}  // namespace drive
