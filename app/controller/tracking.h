#pragma once
// Tracking: on or off, and the rate the target moves at among the stars
// besides the sky's turning (drive/target_motion.h). Off, the axes hold their
// steps and the sky drifts past; on again, the mount tracks the object from
// where it stands. A rate other than sidereal moves the target from the
// moment it was chosen (or the target was entered), so the pointing model,
// refraction and the limits apply to the moved place. Times are seconds of
// the program's clock (the accelerated one in tests).

#include "drive/target_motion.h"

namespace app {

class TrackingUnit {
 public:
  bool on() const { return on_; }
  void SetOn(bool on) { on_ = on; }
  drive::TrackingRate rate() const { return rate_; }
  const drive::CustomRate& customRate() const { return custom_; }
  // The new rate moves the target on from where the old one had taken it.
  void SetRate(drive::TrackingRate rate, double nowSeconds);
  // Each held to +-kLargestCustomArcsecPerSecond; takes effect at once
  // when the custom rate is the one chosen (counted from nowSeconds).
  void SetCustomRate(const drive::CustomRate& rate, double nowSeconds);
  // A new target: its place is where it is now, the motion counts afresh.
  void NewTarget(double nowSeconds) {
    since_ = nowSeconds;
    carried_ = {};
  }
  // How far the target has moved since then.
  drive::SkyShift Shift(double nowSeconds) const;

 private:
  bool on_ = true;
  drive::TrackingRate rate_ = drive::TrackingRate::Sidereal;
  drive::CustomRate custom_;
  double since_ = 0.0;
  drive::SkyShift carried_;  // moved by the rates chosen before since_
};

}  // namespace app
