// The Sun, the Moon and the planets in the window: the nine names at the
// head of the object list, the followed body's place in the object boxes at
// every tick, and the Sun's rule: no target within 15 degrees of the risen
// Sun without the operator's word that a solar filter is fitted.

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
  const std::array<SkyBox, 12> boxes = SkyBoxes();
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = boxes[6 + i].box->text();
  return texts;
}

void Controller::ShowSolarPlace() {
  const sky::BodyPlace& place = solar_.PlaceAt(UtcSecondNow(), ObservingSiteNow());
  const SolarTarget::BoxTexts t =
      SolarTarget::TextsOf(place.rightAscensionRad, place.declinationRad, decimalSeparator_);
  const QString* const texts[6] = {&t.hours, &t.minutes, &t.seconds, &t.degrees, &t.arcMinutes, &t.arcSeconds};
  const std::array<SkyBox, 12> boxes = SkyBoxes();
  for (std::size_t i = 0; i < 6; ++i) {
    const SkyBox& b = boxes[6 + i];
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
  sunRefusal_ = false;
  ShowSolarPlace();
  controls_.belowHorizonNotice().SetVisible(false);
}

void Controller::FollowSolarBody() {
  if (sunWord_.TimedOut(sunTime_())) {
    if (sunQuestionHook_) sunQuestionHook_(false);
    RefuseNearSun(QStringLiteral("brak odpowiedzi w %1 s").arg(SunConfirmation::kAnswerTime.count()));
  }
  if (!solar_.followed()) return;
  // Anything else that wrote the boxes (the operator, a client, a stop, a
  // catalogue object) chose another target.
  if (ObjectBoxTexts() != solarTexts_) {
    solar_.StopFollowing();
    return;
  }
  ShowSolarPlace();
}

void Controller::AnswerSunQuestion(bool filterFitted) {
  if (!sunWord_.asking()) return;
  sunWord_.Answer(filterFitted);
  if (sunQuestionHook_) sunQuestionHook_(false);
  if (!filterFitted) return RefuseNearSun(QStringLiteral("filtr nie jest założony"));
  status_.Clear(Cause::Sun);
  status_.Renew(Cause::SunAnswer, sunAskedByClient_
                                      ? QStringLiteral("Filtr słoneczny potwierdzony: klient może powtórzyć polecenie")
                                      : QStringLiteral("Filtr słoneczny potwierdzony do zachodu Słońca"));
  sunAskedByClient_ = false;
  status_.Publish();
}

void Controller::AskForSunFilter(bool byClient) {
  sunAskedByClient_ = sunAskedByClient_ || byClient;
  if (sunWord_.Ask(sunTime_()) && sunQuestionHook_) sunQuestionHook_(true);
}

void Controller::CloseSunQuestion() {
  if (!sunWord_.asking()) return;
  sunWord_.Withdraw();
  sunAskedByClient_ = false;
  if (sunQuestionHook_) sunQuestionHook_(false);
}

void Controller::RefuseNearSun(const QString& why) {
  sunAskedByClient_ = false;
  solar_.StopFollowing();
  // The mount stays where it stands; with the drive off that is the target
  // itself, which then stays refused until another one is chosen.
  if (!drive_.running()) StopWhereTheMountStands();
  sunRefusedTexts_ = ObjectBoxTexts();
  sunRefusal_ = true;
  status_.Set(Cause::Sun, QStringLiteral("Cel blisko Słońca odrzucony: wybierz inny"));
  status_.Renew(Cause::SunAnswer, QStringLiteral("Odmowa: cel blisko Słońca (%1)").arg(why));
  status_.Publish();
}

bool Controller::SunHoldsTheMount() {
  const sky::SunWatch& sun = solar_.SunAt(UtcSecondNow(), ObservingSiteNow());
  if (!sun.up) {
    if (sunWord_.asking() && sunQuestionHook_) sunQuestionHook_(false);
    sunWord_.SunSet();
    sunRefusal_ = false;
    status_.Clear(Cause::Sun);
    status_.Publish();
    return false;
  }
  const double ra = state_.sky.rightAscension.value() * kRadPerSecondOfTime;
  const double dec = state_.sky.declination.value();
  if (!sky::NearRisenSun(sun, ra, dec) || sunWord_.confirmed()) {
    if (!sunAskedByClient_) CloseSunQuestion();  // a client's question stands until answered
    sunRefusal_ = false;
    status_.Clear(Cause::Sun);
    status_.Publish();
    return false;
  }
  if (sunRefusal_ && ObjectBoxTexts() == sunRefusedTexts_) return true;  // refused: the message stands
  sunRefusal_ = false;
  AskForSunFilter(false);
  const double degrees = sky::AngularSeparationRad(sun.rightAscensionRad, sun.declinationRad, ra, dec) * 360.0 / kTwoPi;
  status_.Set(Cause::Sun, QStringLiteral("Cel %1° od Słońca: napęd czeka na potwierdzenie filtra słonecznego")
                              .arg(ShowDouble(std::round(degrees * 10.0) / 10.0)));
  status_.Publish();
  return true;
}

std::optional<drive::LimitBreach> Controller::NearTheSunOnThePath(const drive::SkyPoint& point) {
  if (!mount_.sunPathCheck() || sunWord_.confirmed()) return std::nullopt;
  const sky::SunWatch& sun = solar_.SunAt(UtcSecondNow(), ObservingSiteNow());
  if (!sun.up) return std::nullopt;
  // The Sun's hour angle from the target's: the sidereal time is the same.
  const double sunHourAngle =
      state_.sky.hourAngle.value() + state_.sky.rightAscension.value() * kRadPerSecondOfTime - sun.rightAscensionRad;
  // The angle between the two in the axes' own pair (either handedness
  // gives the same angle).
  double sunRaAz = sunHourAngle, sunDecAlt = sun.declinationRad;
  if (drive::IsAltAzimuth(state_.mountType)) {
    const double latitude = state_.sky.latitude.value();
    sunDecAlt = sky::AltitudeOf(latitude, sun.declinationRad, sunHourAngle);
    sunRaAz = sky::AzimuthOf(sun.declinationRad, latitude, sunDecAlt, sunHourAngle);
  }
  if (sky::AngularSeparationRad(point.axes.raAzRad, point.axes.decAltRad, sunRaAz, sunDecAlt) >=
      sky::kSunGuardRadiusRad) {
    return std::nullopt;
  }
  return drive::LimitBreach{"Droga do obiektu przechodzi blisko Słońca", "15° od Słońca"};
}

void Controller::GuardTheSunInSnapshot(remote::TelescopeSnapshot& s) {
  const sky::SunWatch& sun = solar_.SunAt(UtcSecondNow(), ObservingSiteNow());
  s.sunGuarded = sun.up && !sunWord_.confirmed();
  s.sunRightAscension = sun.rightAscensionRad / kRadPerSecondOfTime;
  s.sunDeclination = sun.declinationRad;
}

}  // namespace app
