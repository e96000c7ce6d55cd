#pragma once
// Where the mount points, as the status row tells it: the right ascension
// and declination the planetarium clients read, and during a slew the time
// the pass still takes.

#include <QString>

#include <optional>

namespace app {

// "Ra 18h 36m 56s, Dec +38° 47′ 01″": right ascension in seconds of time,
// declination in radians, each rounded to the whole second.
QString PlaceText(double rightAscensionSeconds, double declinationRad);
// The widest place text, which the entry keeps as its width.
QString WidestPlaceText();

// "przestawianie: 12 s do końca", the seconds counted up to the whole (a
// pass with less than a second to go says 1 s).
QString SlewTimeText(double secondsLeft);

// Both, as the status row shows them; the slew's text is empty while no
// slew runs.
struct MountPlaceTexts {
  QString place;
  QString slew;
};

class Controller;
// Both, now: the place the clients read (Controller::RemoteSnapshot) and the
// running slew's seconds to go (DriveSession::SecondsLeft).
MountPlaceTexts MountPlaceNow(Controller& controller);

}  // namespace app
