// The Sun's rule (sun_guard.h): the question, the refusal and the path limit.

#include "app/controller/sun_guard.h"

#include "drive/pointing_model.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"

#include <cmath>

namespace app {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
// A full turn is 86400 seconds of time, so 3600 of them make 15°. The state and the clients'
// snapshot hold right ascension in these seconds, the Sun's place is in radians.
constexpr double kRadPerSecondOfTime = kTwoPi / 86400.0;

}  // namespace

SunGuard::SunGuard(const ControllerState& state, StatusBoard& status, char decimalSeparator, Host host)
    : state_(state), status_(status), decimalSeparator_(decimalSeparator), host_(std::move(host)) {}

void SunGuard::CheckAnswerTime() {
  // TimedOut has already closed the question and is true only once, so the hook and the refusal
  // follow a single time per question.
  if (!word_.TimedOut(time_())) return;
  Told(false);
  Refuse(QStringLiteral("brak odpowiedzi w %1 s").arg(SunConfirmation::kAnswerTime.count()));
}

void SunGuard::Answer(bool filterFitted) {
  if (!word_.asking()) return;
  word_.Answer(filterFitted);
  Told(false);
  if (!filterFitted) return Refuse(QStringLiteral("filtr nie jest założony"));
  status_.Clear(Cause::Sun);
  // The wording depends on askedByClient_, which is why the flag is reset only afterwards. Renew
  // makes a repeated confirmation count as a new message.
  status_.Renew(Cause::SunAnswer, askedByClient_
                                      ? QStringLiteral("Filtr słoneczny potwierdzony: klient może powtórzyć polecenie")
                                      : QStringLiteral("Filtr słoneczny potwierdzony do zachodu Słońca"));
  askedByClient_ = false;
  status_.Publish();
}

void SunGuard::Ask(bool byClient) {
  // The client's mark is kept when the tick asks again for the operator's own target. The hook is
  // told only if the question opened now.
  askedByClient_ = askedByClient_ || byClient;
  if (word_.Ask(time_())) Told(true);
}

void SunGuard::CloseQuestion() {
  if (!word_.asking()) return;
  word_.Withdraw();
  askedByClient_ = false;
  Told(false);
}

void SunGuard::Refuse(const QString& why) {
  askedByClient_ = false;
  // The mount stays where it stands; with the drive off that is the target
  // itself, which then stays refused until another one is chosen.
  host_.refuseTarget();
  // Read after refuseTarget, so that whatever it changes in the boxes belongs to the refused
  // target and is not taken for a new choice.
  refusedTexts_ = host_.objectTexts();
  refusal_ = true;
  status_.Set(Cause::Sun, QStringLiteral("Cel blisko Słońca odrzucony: wybierz inny"));
  status_.Renew(Cause::SunAnswer, QStringLiteral("Odmowa: cel blisko Słońca (%1)").arg(why));
  status_.Publish();
}

bool SunGuard::SunHoldsTheMount() {
  const sky::SunWatch& sun = host_.sunNow();
  if (!sun.up) {
    // The hook is told before SunSet, which clears the asking state this test needs.
    if (word_.asking()) Told(false);
    word_.SunSet();
    refusal_ = false;
    status_.Clear(Cause::Sun);
    status_.Publish();
    return false;
  }
  const double ra = state_.sky.rightAscension.value() * kRadPerSecondOfTime;
  const double dec = state_.sky.declination.value();
  // Declination is in radians already; only right ascension needed converting.
  if (!sky::NearRisenSun(sun, ra, dec) || word_.confirmed()) {
    if (!askedByClient_) CloseQuestion();  // a client's question stands until answered
    refusal_ = false;
    status_.Clear(Cause::Sun);
    status_.Publish();
    return false;
  }
  // Without this return, a refused target still in the boxes would open the question again at the
  // next tick. Any change in the six texts ends the refusal.
  if (refusal_ && host_.objectTexts() == refusedTexts_) return true;  // refused: the message stands
  refusal_ = false;
  // Reached at each tick while the target waits: the question opens once, but the distance in the
  // message is brought up to date.
  Ask(false);
  const double degrees = sky::AngularSeparationRad(sun.rightAscensionRad, sun.declinationRad, ra, dec) * 360.0 / kTwoPi;
  status_.Set(Cause::Sun,
              QStringLiteral("Cel %1° od Słońca: napęd czeka na potwierdzenie filtra słonecznego")
                  .arg(QString::fromStdString(sky::ShowDouble(std::round(degrees * 10.0) / 10.0, decimalSeparator_))));
  status_.Publish();
  return true;
}

std::optional<drive::LimitBreach> SunGuard::NearTheSunOnThePath(const drive::SkyPoint& point) {
  if (!host_.pathCheck() || word_.confirmed()) return std::nullopt;
  const sky::SunWatch& sun = host_.sunNow();
  if (!sun.up) return std::nullopt;
  // The Sun's hour angle from the target's: the sidereal time is the same.
  const double sunHourAngle =
      state_.sky.hourAngle.value() + state_.sky.rightAscension.value() * kRadPerSecondOfTime - sun.rightAscensionRad;
  // The angle between the two in the axes' own pair (either handedness
  // gives the same angle).
  double sunRaAz = sunHourAngle, sunDecAlt = sun.declinationRad;
  // The point is given in the axes' own coordinates, so for an alt-azimuth mount the Sun must be
  // turned into azimuth and altitude first. Altitude comes before azimuth, which is computed from
  // it. Otherwise hour angle and declination serve as they are: a target at hour angle 1h and
  // right ascension 5h means sidereal time 6h, which puts a Sun at 4h at hour angle 2h.
  if (drive::IsAltAzimuth(state_.mountType)) {
    const double latitude = state_.sky.latitude.value();
    sunDecAlt = sky::AltitudeOf(latitude, sun.declinationRad, sunHourAngle);
    sunRaAz = sky::AzimuthOf(sun.declinationRad, latitude, sunDecAlt, sunHourAngle);
  }
  // A point exactly on the radius is still allowed.
  if (sky::AngularSeparationRad(point.axes.raAzRad, point.axes.decAltRad, sunRaAz, sunDecAlt) >=
      sky::kSunGuardRadiusRad) {
    return std::nullopt;
  }
  return drive::LimitBreach{"Droga do obiektu przechodzi blisko Słońca", "15° od Słońca"};
}

void SunGuard::GuardTheSunInSnapshot(remote::TelescopeSnapshot& s) {
  const sky::SunWatch& sun = host_.sunNow();
  // The Sun's place is filled in even when it guards nothing, so sunGuarded alone says whether the
  // limit applies.
  s.sunGuarded = sun.up && !word_.confirmed();
  s.sunRightAscension = sun.rightAscensionRad / kRadPerSecondOfTime;
  s.sunDeclination = sun.declinationRad;
}

}  // namespace app
