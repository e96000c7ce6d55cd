/*
 * Recomputes the followed body's place and the Sun's only when the second, the site or the body
 * differs from the cached one, and turns the cached place into texts. PlaceAt fills the cache that
 * Summary and Note read, so both stay empty until it has run for the body now followed. TextsOf
 * splits the angles for the boxes and for Note alike. The filter confirmation is a separate small
 * state machine that takes its time from the caller.
 */
#include "app/controller/solar_target.h"

#include "sky/sexagesimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// QString::number writes a dot whatever the locale, so the user's separator is put in afterwards.
QString Decimal(double value, int decimals, char separator) {
  QString text = QString::number(value, 'f', decimals);
  if (separator != '.') text.replace(QLatin1Char('.'), QLatin1Char(separator));
  return text;
}

QString GroupedKilometres(double km) {
  QString digits = QString::number(std::llround(km));
  // Works from the right, so an insertion never shifts the places still to come: 1234567 is split
  // at 4, then at 1. The distance must not be negative, since a minus sign would be counted as a
  // digit.
  for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(0x2009));  // thin space
  return digits;
}

}  // namespace

// The site is compared exactly: a change of any size in longitude, latitude or height makes the
// cached place stale.
bool SolarTarget::Fresh(const Cached& c, int64_t utcSecond, const sky::ObservingSite& site) {
  return c.valid && c.utcSecond == utcSecond && c.site.longitudeRad == site.longitudeRad &&
         c.site.latitudeRad == site.latitudeRad && c.site.heightM == site.heightM;
}

const sky::BodyPlace& SolarTarget::PlaceAt(int64_t utcSecond, const sky::ObservingSite& site) {
  const sky::SolarSystemBody body = followed_.value_or(sky::SolarSystemBody::Sun);
  // The body is part of the key too: a switch from one body to another within the same second must
  // not return the former one's place. The reference returned is to a member, which the next
  // recomputation overwrites.
  if (!Fresh(placeCache_, utcSecond, site) || placeBody_ != body) {
    place_ = sky::ApparentPlace(body, sky::MomentOfUtc(utcSecond), site);
    placeCache_ = {utcSecond, site, true};
    placeBody_ = body;
  }
  return place_;
}

const sky::SunWatch& SolarTarget::SunAt(int64_t utcSecond, const sky::ObservingSite& site) {
  // The Sun has its own cache, so asking for it while the Moon is followed does not push out the
  // Moon's place.
  if (!Fresh(sunCache_, utcSecond, site)) {
    sun_ = sky::WatchSun(sky::MomentOfUtc(utcSecond), site);
    sunCache_ = {utcSecond, site, true};
  }
  return sun_;
}

SolarTarget::BoxTexts SolarTarget::TextsOf(double rightAscensionRad, double declinationRad, char separator) {
  const auto seconds = [separator](const sky::Sexagesimal& p) {
    // The fraction is padded with zeros to its full width: 7 seconds and 5 hundredths give "7.05",
    // not "7.5".
    return QStringLiteral("%1%2%3")
        .arg(p.seconds)
        .arg(QLatin1Char(separator))
        .arg(p.fraction, p.resolution, 10, QLatin1Char('0'));
  };
  BoxTexts t;
  const sky::Sexagesimal ra = sky::HoursOf(rightAscensionRad, 2, 24);
  t.hours = QString::number(ra.units);
  t.minutes = QString::number(ra.minutes);
  t.seconds = seconds(ra);
  // Held within the degree boxes' reach, 89 59' 59.9".
  constexpr double kHeldRad = (89.0 + 59.0 / 60.0 + 59.9 / 3600.0) / 180.0 * 3.14159265358979323846;
  // Without the limit, 89° 59' 59.97" would round up to 90° 0' 0.0"; the pole itself is shown as
  // 89° 59' 59.9".
  sky::Sexagesimal dec = sky::DegreesOf(std::clamp(declinationRad, -kHeldRad, kHeldRad), 1);
  const auto sign = [&dec](const QString& part, bool zero) {
    // A zero part gets no minus, so the sign rests on the others: half a degree south gives "0",
    // "-30" and "0.0".
    return dec.negative && !zero ? QStringLiteral("-") + part : part;
  };
  t.degrees = sign(QString::number(dec.units), dec.units == 0);
  t.arcMinutes = sign(QString::number(dec.minutes), dec.minutes == 0);
  t.arcSeconds = sign(seconds(dec), dec.seconds == 0 && dec.fraction == 0);
  return t;
}

QString SolarTarget::Summary() const {
  // After Follow the cache still holds the former body until PlaceAt runs; without this test its
  // distance would appear under the new name.
  if (!followed_ || placeBody_ != *followed_ || !placeCache_.valid) return {};
  const QString name = QString::fromUtf8(sky::SolarSystemBodyName(*followed_).data());
  const QString distance = *followed_ == sky::SolarSystemBody::Moon
                               ? GroupedKilometres(place_.distanceAu * sky::kKilometresPerAu) + QStringLiteral(" km")
                               : QString::number(place_.distanceAu, 'f', 3) + QStringLiteral(" au");
  if (*followed_ == sky::SolarSystemBody::Sun) return QStringLiteral("%1 %2").arg(name, distance);
  return QStringLiteral("%1 %2, %3%").arg(name, distance).arg(std::lround(place_.illuminatedFraction * 100.0));
}

QString SolarTarget::Note(char separator) const {
  if (!followed_ || placeBody_ != *followed_ || !placeCache_.valid) return {};
  const BoxTexts t = TextsOf(place_.rightAscensionRad, place_.declinationRad, separator);
  // One sign stands before the degrees, taken from the declination itself, because the degrees
  // text has no minus when it is "0". The minus signs of the separate parts are stripped: "0",
  // "-30", "0.0" becomes −0° 30′ 0.0″.
  const bool south = place_.declinationRad < 0.0;
  auto magnitude = [](const QString& text) { return text.startsWith(QLatin1Char('-')) ? text.mid(1) : text; };
  QString note =
      QStringLiteral("%1: rektascensja %2h %3m %4s, deklinacja %5%6° %7′ %8″ (pozorne, z miejsca obserwacji)")
          .arg(QString::fromUtf8(sky::SolarSystemBodyName(*followed_).data()), t.hours, t.minutes, t.seconds,
               south ? QStringLiteral("−") : QStringLiteral("+"), magnitude(t.degrees), magnitude(t.arcMinutes),
               magnitude(t.arcSeconds));
  if (*followed_ == sky::SolarSystemBody::Moon) {
    note += QStringLiteral("; odległość %1 km").arg(GroupedKilometres(place_.distanceAu * sky::kKilometresPerAu));
  } else {
    note += QStringLiteral("; odległość %1 au").arg(Decimal(place_.distanceAu, 4, separator));
  }
  if (*followed_ != sky::SolarSystemBody::Sun) {
    note += QStringLiteral("; oświetlone %1%").arg(Decimal(place_.illuminatedFraction * 100.0, 1, separator));
  }
  if (place_.magnitude) {
    const double m = *place_.magnitude;
    note += QStringLiteral("; jasność %1%2 mag")
                .arg(m < 0 ? QStringLiteral("−") : QStringLiteral("+"), Decimal(std::fabs(m), 1, separator));
  }
  return note;
}

bool SunConfirmation::Ask(Time now) {
  // Asking again while the question is open leaves asked_ alone, so a caller may repeat it at each
  // tick without putting off the time limit.
  if (asking_ || confirmed_) return false;
  asking_ = true;
  asked_ = now;
  return true;
}

void SunConfirmation::Answer(bool fitted) {
  // An answer that comes after the time ran out or the target went is dropped, and cannot confirm
  // anything.
  if (!asking_) return;
  asking_ = false;
  confirmed_ = fitted;
}

bool SunConfirmation::TimedOut(Time now) {
  // Exactly kAnswerTime already counts as too late. Closing the question here is what makes the
  // next call return false.
  if (!asking_ || now - asked_ < kAnswerTime) return false;
  asking_ = false;
  return true;
}

void SunConfirmation::SunSet() {
  confirmed_ = false;
  asking_ = false;
}

}  // namespace app
