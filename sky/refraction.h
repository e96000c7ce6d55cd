#pragma once
// Atmospheric refraction: a star's apparent altitude is its true (airless)
// altitude raised by R = A tan z + B tan^3 z, z the apparent zenith
// distance, with A and B from ERFA's eraRefco for the air's pressure and
// temperature (relative humidity 0.5, light of 0.55 um). About 58" at 45
// degrees altitude, 5.5' at 10 degrees; good to a fraction of an
// arc-second above 20 degrees, to tens of arc-seconds near the horizon.
// Below 3 degrees apparent altitude R is held at its value there, which
// keeps the mapping monotonic (the formula grows without bound towards the
// horizon).
//
// Angles in radians. These functions only move places: deciding whether an
// object is above the horizon stays with the caller, on the true altitude.

namespace sky {

inline constexpr double kDefaultPressureHpa = 1010.0;
inline constexpr double kDefaultTemperatureC = 10.0;

struct RefractionConstants {
  double aRad = 0.0;  // the tan z coefficient, radians
  double bRad = 0.0;  // the tan^3 z coefficient, radians
};

// pressureHpa 0..10000 (0: no air, no refraction), temperatureC -150..200;
// beyond, ERFA holds them at the limits.
RefractionConstants RefractionConstantsFor(double pressureHpa, double temperatureC);

// R for an apparent altitude, radians, >= 0 above the horizon.
double RefractionAt(const RefractionConstants& k, double apparentAltitudeRad);

// Apparent altitude of a true one (Newton's iteration to 1e-13 rad), and
// back. The two are inverse to each other within 1e-12 rad.
double ApparentAltitude(const RefractionConstants& k, double trueAltitudeRad);
double TrueAltitude(const RefractionConstants& k, double apparentAltitudeRad);

// The same correction in hour angle (positive west) and declination at a
// latitude: the place turned to altitude and azimuth, raised (or lowered,
// for TrueEquatorial), and turned back.
struct EquatorialPlace {
  double hourAngleRad = 0.0;
  double declinationRad = 0.0;
};
EquatorialPlace ApparentEquatorial(const RefractionConstants& k, double latitudeRad, const EquatorialPlace& truePlace);
EquatorialPlace TrueEquatorial(const RefractionConstants& k, double latitudeRad, const EquatorialPlace& apparent);

}  // namespace sky
