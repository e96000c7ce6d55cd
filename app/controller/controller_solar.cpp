// The Sun, the Moon and the planets in the window: the nine names at the
// head of the object list, the followed body's place in the object boxes at
// every tick, and what the Sun's rule (sun_guard.h) is lent of the window.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"
#include "sky/clock.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kRadPerSecondOfTime = kTwoPi / 86400.0;

QString BodyName(sky::SolarSystemBody body) { return QString::fromUtf8(sky::SolarSystemBodyName(body).data()); }

}  // namespace

void Controller::ListSolarBodies() {
  QStringList names;
  for (sky::SolarSystemBody body : sky::kSolarSystemBodies) names << BodyName(body);
  controls_.Combo1.SetHead(names);
}

// The site as the place boxes last gave it (its height taken as 0 m).
sky::ObservingSite Controller::ObservingSiteNow() const {
  return {state_.sky.longitudeSeconds.value() * kRadPerSecondOfTime, state_.sky.latitude.value(), 0.0};
}

// Universal time as the clock keeps it; a clock that does not is Polish
// civil time: UT + 1 h, 2 h with "Czas Letni".
int64_t Controller::UtcSecondNow() {
  const sky::ClockReading reading = clock_.Now();
  if (reading.universalSeconds) return static_cast<int64_t>(std::floor(*reading.universalSeconds));
  return sky::SecondsFromDayZero(reading) - (controls_.Check1.value() >= 1 ? 7200 : 3600);
}

std::array<QString, 6> Controller::ObjectBoxTexts() {
  std::array<QString, 6> texts;
  const std::array<SkyInputs::Box, 12> boxes = inputs_.Boxes();
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = boxes[6 + i].box->text();
  return texts;
}

void Controller::ShowSolarPlace() {
  const sky::BodyPlace& place = solar_.PlaceAt(UtcSecondNow(), ObservingSiteNow());
  const SolarTarget::BoxTexts t =
      SolarTarget::TextsOf(place.rightAscensionRad, place.declinationRad, decimalSeparator_);
  const QString* const texts[6] = {&t.hours, &t.minutes, &t.seconds, &t.degrees, &t.arcMinutes, &t.arcSeconds};
  const std::array<SkyInputs::Box, 12> boxes = inputs_.Boxes();
  for (std::size_t i = 0; i < 6; ++i) {
    const SkyInputs::Box& b = boxes[6 + i];
    if (b.box->text() == *texts[i]) continue;
    // The bar takes the whole part quietly: its handler would write the
    // whole number over the fraction.
    if (const std::optional<double> number = sky::ReadNumber(texts[i]->toStdString(), decimalSeparator_)) {
      const int whole = static_cast<int>(std::trunc(*number));
      b.bar->SetValueQuietly(std::clamp(whole, b.bar->minimum(), b.bar->maximum()));
    }
    b.box->StopEditing();
    b.box->SetText(*texts[i]);
  }
  solarTexts_ = ObjectBoxTexts();
}

void Controller::EnterSolarBody(sky::SolarSystemBody body) {
  drive_.DropHold();  // a new target after a stop: the next tick drives to it
  centring_.StopAll();
  centring_.ClearOffset();
  solar_.Follow(body);
  sun_.NewTarget();
  ShowSolarPlace();
  controls_.belowHorizonNotice().SetVisible(false);
}

void Controller::FollowSolarBody() {
  sun_.CheckAnswerTime();
  if (!solar_.followed()) return;
  // Anything else that wrote the boxes (the operator, a client, a stop, a
  // catalogue object) chose another target.
  if (ObjectBoxTexts() != solarTexts_) {
    solar_.StopFollowing();
    return;
  }
  ShowSolarPlace();
}

SunGuard::Host Controller::SunHost() {
  SunGuard::Host host;
  host.sunNow = [this]() -> const sky::SunWatch& { return solar_.SunAt(UtcSecondNow(), ObservingSiteNow()); };
  host.objectTexts = [this] { return ObjectBoxTexts(); };
  host.pathCheck = [this] { return mount_.sunPathCheck(); };
  host.refuseTarget = [this] {
    solar_.StopFollowing();
    if (!drive_.running()) StopWhereTheMountStands();
  };
  return host;
}

}  // namespace app
