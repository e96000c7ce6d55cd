#include "app/controller/exact_target.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;

// The components of a whole target as the boxes read them: each declination
// component carries the sign.
bool Holds(const sky::Triple& ra, const sky::Triple& dec, const remote::Target& t) {
  const int32_t r = t.rightAscensionSeconds;
  const int32_t magnitude = std::abs(t.declinationArcSeconds);
  const int32_t sign = t.declinationArcSeconds < 0 ? -1 : 1;
  return ra.degreesOrHours == r / 3600 && ra.minutes == (r / 60) % 60 && ra.seconds == r % 60 &&
         dec.degreesOrHours == sign * (magnitude / 3600) && dec.minutes == sign * ((magnitude / 60) % 60) &&
         dec.seconds == sign * (magnitude % 60);
}

}  // namespace

void ExactTarget::Set(const remote::Target& rounded, const std::optional<remote::ExactPlace>& place) {
  rounded_ = rounded;
  place_ = place;
}

void ExactTarget::HoldSync(const remote::Target& rounded, const std::optional<remote::ExactPlace>& place) {
  syncRounded_ = rounded;
  syncPlace_ = place;
}

std::optional<remote::ExactPlace> ExactTarget::TakeSync(const remote::Target& rounded) {
  std::optional<remote::ExactPlace> place;
  if (syncPlace_ && syncRounded_ == rounded) place = syncPlace_;
  syncPlace_.reset();
  return place;
}

void ExactTarget::Refine(sky::Triple& rightAscension, sky::Triple& declination) {
  if (!place_) return;
  if (!Holds(rightAscension, declination, rounded_)) {
    place_.reset();
    return;
  }
  // The fraction goes into the seconds: the day's wrap of a place just
  // before 24 h, rounded to 0 h, makes it negative.
  rightAscension.seconds +=
      std::remainder(place_->rightAscensionSeconds - static_cast<double>(rounded_.rightAscensionSeconds), 86400.0);
  declination.seconds += place_->declinationRadians * kArcSecondsPerRadian - rounded_.declinationArcSeconds;
}

}  // namespace app
