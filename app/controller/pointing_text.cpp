#include "app/controller/pointing_text.h"

#include "sky/sexagesimal.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

const QString kSlewing = QStringLiteral("; przestawianie: %1 s do końca");

}  // namespace

QString PointingText(double rightAscensionSeconds, double declinationRad, std::optional<double> slewSecondsLeft) {
  static const sky::SexagesimalStyle time{sky::SexagesimalStyle::Sign::MinusOnly, 2, 2, "h ", "m ", "s"};
  static const sky::SexagesimalStyle arc{sky::SexagesimalStyle::Sign::PlusOrMinus, 2, 2, "° ", "′ ", "″"};
  QString text = QStringLiteral("Ra %1, Dec %2")
                     .arg(QString::fromStdString(sky::Format(sky::SplitSeconds(rightAscensionSeconds, 0, 24), time)),
                          QString::fromStdString(sky::Format(sky::DegreesOf(declinationRad, 0), arc)));
  if (slewSecondsLeft) {
    // A pass that has less than a second to go still says 1 s: 0 s would be over.
    const double whole = std::ceil(std::max(*slewSecondsLeft, 0.0));
    text += kSlewing.arg(static_cast<long long>(std::max(whole, 1.0)));
  }
  return text;
}

QString WidestPointingText(bool slewing) {
  QString text = QStringLiteral("Ra 00h 00m 00s, Dec -00° 00′ 00″");
  if (slewing) text += kSlewing.arg(QStringLiteral("0000"));
  return text;
}

}  // namespace app
