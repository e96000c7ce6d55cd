/*
 * Builds the status row's Polish texts for the mount's place and a slew's remaining time.
 */
#include "app/controller/pointing_text.h"

#include "sky/sexagesimal.h"

#include <algorithm>
#include <cmath>

namespace app {

QString PlaceText(double rightAscensionSeconds, double declinationRad) {
  // Static, so each style is built once, at the first call, and reused.
  static const sky::SexagesimalStyle time{sky::SexagesimalStyle::Sign::MinusOnly, 2, 2, "h ", "m ", "s"};
  static const sky::SexagesimalStyle arc{sky::SexagesimalStyle::Sign::PlusOrMinus, 2, 2, "° ", "′ ", "″"};
  return QStringLiteral("Ra %1, Dec %2")
      .arg(QString::fromStdString(sky::Format(sky::SplitSeconds(rightAscensionSeconds, 0, 24), time)),
           QString::fromStdString(sky::Format(sky::DegreesOf(declinationRad, 0), arc)));
}

QString WidestPlaceText() { return QStringLiteral("Ra 00h 00m 00s, Dec -00° 00′ 00″"); }

QString SlewTimeText(double secondsLeft) {
  // 11.2 s shows as 12; a rest of 0 or below is raised to 1.
  const double whole = std::max(std::ceil(secondsLeft), 1.0);
  return QStringLiteral("przestawianie: %1 s do końca").arg(static_cast<long long>(whole));
}

}  // namespace app
