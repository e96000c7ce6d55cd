#pragma once
// Where the mount points, as the status row tells it: the right ascension
// and declination the planetarium clients read, and during a slew the time
// the pass still takes.

#include <QString>

#include <optional>

namespace app {

// "Ra 18h 36m 56s, Dec +38° 47′ 01″", and during a slew
// "; przestawianie: 12 s do końca", the seconds counted up to the whole.
// Right ascension in seconds of time, declination in radians.
QString PointingText(double rightAscensionSeconds, double declinationRad, std::optional<double> slewSecondsLeft);

// The widest text the entry may show, to keep its width while the mount moves.
QString WidestPointingText(bool slewing);

}  // namespace app
