/*
 * Derives the Polish UTC offset from the reading's universal time, sets the summer-time box from
 * it, and words a message when the system zone's offset differs.
 */
#include "app/controller/clock_zone.h"

#include "sky/numeric.h"

#include <cstdlib>

namespace app {

namespace {

// "+1 h", "−5 h", "+5,5 h".
QString Hours(int seconds, char decimalSeparator) {
  // The sign is dropped here and put back by hand below: -19800 s gives 5.5, then a minus; zero
  // takes the plus.
  const QString magnitude = QString::fromStdString(sky::ShowDouble(std::abs(seconds) / 3600.0, decimalSeparator));
  return (seconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + magnitude + QStringLiteral(" h");
}

}  // namespace

std::optional<UtcClockZone> ZoneOfUtcClock(const sky::ClockReading& reading, std::optional<int> offsetSeconds,
                                           char decimalSeparator) {
  if (!reading.universalSeconds) return std::nullopt;
  const int polish = sky::PolishUtcOffsetSeconds(*reading.universalSeconds);
  UtcClockZone zone;
  // Winter's 3600 s gives 0, summer's 7200 s gives 1.
  zone.summerTimeBox = polish > 3600 ? 1 : 0;
  // Only offsets are compared, so another zone with the same offset passes; an unknown offset
  // leaves the message empty.
  if (offsetSeconds && *offsetSeconds != polish) {
    zone.problem = QStringLiteral(
                       "Strefa czasowa systemu (UT%1) nie jest czasem polskim (UT%2): czas gwiazdowy liczony z UTC "
                       "systemu, ale godziny podawane klientom są godzinami tej strefy; ustaw strefę Europe/Warsaw")
                       .arg(Hours(*offsetSeconds, decimalSeparator), Hours(polish, decimalSeparator));
  }
  return zone;
}

}  // namespace app
