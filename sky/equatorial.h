#pragma once
// The way back from the horizon to the sky: the hour angle and declination
// that stand at a given altitude and azimuth, and the right ascension they
// give with a sidereal time. The conventions are those of horizontal.h:
// azimuth 0 at north, pi/2 at east; hour angle growing westward from the
// meridian, 0..2 pi; declination and altitude positive north and up.

namespace sky {

struct HourAngleDeclination {
  double hourAngle = 0.0;    // radians, 0 <= hourAngle < 2 pi, west of the meridian positive
  double declination = 0.0;  // radians, -pi/2..pi/2
};

// Hour angle and declination of the direction at `altitude` and `azimuth`
// seen from `latitude` (all radians). At the poles of the sky, where every
// hour angle is the same direction, the hour angle is 0.
HourAngleDeclination EquatorialOf(double latitude, double altitude, double azimuth);

// Right ascension in seconds of time, 0 <= ra < 86400, of an object at
// `hourAngle` radians (formed as the sky section forms it) when the local
// sidereal time is `localSiderealTime` seconds.
double RightAscensionOf(double localSiderealTime, double hourAngle);

}  // namespace sky
