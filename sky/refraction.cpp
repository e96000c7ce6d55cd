/*
 * Applies the refraction formula to altitudes and to equatorial places. The formula takes the
 * apparent altitude, so apparent to true is one subtraction, while true to apparent searches for
 * the altitude that subtracts back to the given one. Equatorial places pass through altitude and
 * azimuth, and only the altitude is changed.
 */
#include "sky/refraction.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

constexpr double kLowestFormulaAltitudeRad = 3.0 * ERFA_DD2R;
constexpr double kRelativeHumidity = 0.5;
constexpr double kWavelengthMicrons = 0.55;

// Raises (sign +1) or lowers (-1) the altitude of an equatorial place.
EquatorialPlace Shifted(const RefractionConstants& k, double latitudeRad, const EquatorialPlace& place, int sign) {
  double azimuth = 0, altitude = 0;
  eraHd2ae(place.hourAngleRad, place.declinationRad, latitudeRad, &azimuth, &altitude);
  altitude = sign > 0 ? ApparentAltitude(k, altitude) : TrueAltitude(k, altitude);
  EquatorialPlace out;
  // ERFA returns the hour angle within -pi..pi, so a place given at 6.2 rad comes back near
  // -0.083; the remainder below adds just the small change to 6.2.
  eraAe2hd(azimuth, altitude, latitudeRad, &out.hourAngleRad, &out.declinationRad);
  // Keep the hour angle on the same turn as the one given.
  out.hourAngleRad = place.hourAngleRad + std::remainder(out.hourAngleRad - place.hourAngleRad, 2 * ERFA_DPI);
  return out;
}

}  // namespace

RefractionConstants RefractionConstantsFor(double pressureHpa, double temperatureC) {
  RefractionConstants k;
  eraRefco(pressureHpa, temperatureC, kRelativeHumidity, kWavelengthMicrons, &k.aRad, &k.bRad);
  return k;
}

double RefractionAt(const RefractionConstants& k, double apparentAltitudeRad) {
  // Altitudes below the horizon are held as well, which keeps the tangent clear of zero; at 3
  // degrees tan z is about 19.1.
  const double altitude = std::max(apparentAltitudeRad, kLowestFormulaAltitudeRad);
  const double tanZ = 1 / std::tan(altitude);
  return (k.aRad + k.bRad * tanZ * tanZ) * tanZ;
}

double TrueAltitude(const RefractionConstants& k, double apparentAltitudeRad) {
  return apparentAltitudeRad - RefractionAt(k, apparentAltitudeRad);
}

double ApparentAltitude(const RefractionConstants& k, double trueAltitudeRad) {
  // R at the true altitude is slightly too large a first guess, since R falls with rising
  // altitude. Where both altitudes are below 3 degrees R is constant and the guess is already the
  // answer.
  double apparent = trueAltitudeRad + RefractionAt(k, trueAltitudeRad);
  for (int i = 0; i < 20; ++i) {
    const double miss = TrueAltitude(k, apparent) - trueAltitudeRad;
    if (std::fabs(miss) < 1e-13) break;
    // d(true)/d(apparent) = 1 - dR/dE, from a small difference.
    constexpr double kStep = 1e-6;
    const double slope = (TrueAltitude(k, apparent + kStep) - TrueAltitude(k, apparent - kStep)) / (2 * kStep);
    apparent -= miss / slope;
  }
  return apparent;
}

EquatorialPlace ApparentEquatorial(const RefractionConstants& k, double latitudeRad, const EquatorialPlace& truePlace) {
  return Shifted(k, latitudeRad, truePlace, +1);
}

EquatorialPlace TrueEquatorial(const RefractionConstants& k, double latitudeRad, const EquatorialPlace& apparent) {
  return Shifted(k, latitudeRad, apparent, -1);
}

}  // namespace sky
