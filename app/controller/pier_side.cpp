#include "app/controller/pier_side.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace app {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180;
// Minutes of hour angle to radians.
constexpr double kRadPerMinute = kPi / (12 * 60);
// An object moved further than this is a new one: a go-to.
constexpr double kNewObjectRad = 0.5 * kRadPerDeg;
// The longest turn of the Ra axis in one pass.
constexpr double kLongestTurnRad = kPi / 2;
// The flip is over once the Ra axis is this near its setting.
constexpr double kFlipDoneRad = 0.1 * kRadPerDeg;

}  // namespace

void GermanMount::Configure(const GermanMountSettings& settings) {
  settings_ = settings;
  settings_.flipMinutes = std::clamp(settings_.flipMinutes, 0, 60);
  settings_.counterweightLimitDeg = std::clamp(settings_.counterweightLimitDeg, 0, 30);
  if (!settings_.german) {
    status_.Clear(Cause::PierSide);
    status_.Clear(Cause::PierLimit);
    flipping_ = false;
    object_.reset();
  }
}

align::PierSide GermanMount::SideFor(double rightAscensionRad, double declinationRad, double hourAngleRad) {
  const bool same = object_ &&
                    std::fabs(std::remainder(rightAscensionRad - object_->first, 2 * kPi)) * std::cos(declinationRad) <
                        kNewObjectRad &&
                    std::fabs(declinationRad - object_->second) < kNewObjectRad;
  object_ = {rightAscensionRad, declinationRad};
  newObject_ = !same;
  choseSide_ = !same;
  if (!same) {
    side_ = align::SideForHourAngle(hourAngleRad);
    status_.Clear(Cause::PierLimit);
  } else if (!settings_.noFlip) {
    // Due at the set time past the meridian, or sooner if the limit is
    // nearer.
    const double due = std::min(settings_.flipMinutes * kRadPerMinute, settings_.counterweightLimitDeg * kRadPerDeg);
    if (align::FlipDue(hourAngleRad, side_, due)) {
      side_ = align::PierSide::East;
      flipping_ = true;
      choseSide_ = true;
    }
  }
  ShowSide();
  return side_;
}

void GermanMount::TakeSide(align::PierSide side) {
  if (side != side_) flipping_ = false;
  side_ = side;
  ShowSide();
}

std::optional<drive::LimitBreach> GermanMount::CounterweightBreach(double raAxisRad) const {
  const double beyond =
      align::CounterweightAboveHorizontalRad(raAxisRad) - settings_.counterweightLimitDeg * kRadPerDeg;
  if (beyond <= 0) return std::nullopt;
  drive::LimitBreach breach;
  breach.pathMessage = "Droga do obiektu podnosi przeciwwagę ponad granicę";
  breach.limitName = "przeciwwaga " + std::to_string(settings_.counterweightLimitDeg) + "° nad poziomem";
  breach.beyondRad = beyond;
  return breach;
}

void GermanMount::StandsAt(const align::AxisAngles& axes) {
  side_ = align::SideOfAxes(axes);
  flipping_ = false;
  ShowSide();
}

align::AxisAngles GermanMount::Limited(const align::AxisAngles& target, const align::AxisAngles& model,
                                       double radPerStepRaAz) {
  align::AxisAngles to = target;
  const double turn = to.raAzRad - model.raAzRad;
  if (std::fabs(turn) > kLongestTurnRad) {
    // The Dec axis the same share of its way, so the tube stays high on the
    // sky between the two settings.
    const double share = kLongestTurnRad / std::fabs(turn);
    to.raAzRad = model.raAzRad + std::copysign(kLongestTurnRad, turn);
    to.decAltRad = model.decAltRad + share * (target.decAltRad - model.decAltRad);
  }
  // The limit's two Ra axis angles: counterweight down plus or minus a
  // quarter turn and the limit.
  const double reach = kPi / 2 + settings_.counterweightLimitDeg * kRadPerDeg - radPerStepRaAz;
  const double lowest = align::kCounterweightDownRad - reach, highest = align::kCounterweightDownRad + reach;
  const bool held = to.raAzRad < lowest || to.raAzRad > highest;
  if (held) {
    to.raAzRad = std::clamp(to.raAzRad, std::min(lowest, model.raAzRad), std::max(highest, model.raAzRad));
    status_.Set(Cause::PierLimit, QStringLiteral("Przeciwwaga %1° nad poziomem: granica, prowadzenie zatrzymane%2")
                                      .arg(settings_.counterweightLimitDeg)
                                      .arg(settings_.noFlip ? QStringLiteral(" (bez przerzutu)") : QString()));
  } else {
    status_.Clear(Cause::PierLimit);
  }
  if (flipping_ && std::fabs(target.raAzRad - model.raAzRad) < kFlipDoneRad) flipping_ = false;
  ShowSide();
  return to;
}

void GermanMount::ShowSide() {
  if (!settings_.german) return;
  const QString side = side_ == align::PierSide::East ? QStringLiteral("wschód") : QStringLiteral("zachód");
  status_.Set(Cause::PierSide,
              QStringLiteral("strona: %1%2").arg(side, flipping_ ? QStringLiteral(", przerzut w toku") : QString()));
}

}  // namespace app
