/*
 * Keeps the target's motion as a sum: what earlier rates had contributed up to since_, plus what
 * the present rate has added from then on.
 */
#include "app/controller/tracking.h"

#include <algorithm>

namespace app {

void TrackingUnit::SetRate(drive::TrackingRate rate, double nowSeconds) {
  // Must come before rate_ and since_ change: Shift still needs the old pair, so the target's
  // place does not jump.
  carried_ = Shift(nowSeconds);
  rate_ = rate;
  since_ = nowSeconds;
}

void TrackingUnit::SetCustomRate(const drive::CustomRate& rate, double nowSeconds) {
  constexpr double kMost = drive::kLargestCustomArcsecPerSecond;
  const drive::CustomRate held{std::clamp(rate.rightAscensionArcsecPerSecond, -kMost, kMost),
                               std::clamp(rate.declinationArcsecPerSecond, -kMost, kMost)};
  // With another rate chosen, only the stored value changes and the running count goes on.
  if (rate_ == drive::TrackingRate::Custom) {
    carried_ = Shift(nowSeconds);
    since_ = nowSeconds;
  }
  custom_ = held;
}

drive::SkyShift TrackingUnit::Shift(double nowSeconds) const {
  const drive::SkyShift now = drive::ShiftAfter(rate_, custom_, nowSeconds - since_);
  return {carried_.rightAscensionRad + now.rightAscensionRad, carried_.declinationRad + now.declinationRad};
}

}  // namespace app
