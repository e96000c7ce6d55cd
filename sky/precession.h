#pragma once
// Right ascension and declination between the mean equator and equinox of
// J2000.0 (the frame planetarium programs send) and the true equator and
// equinox of date (the frame of the sky boxes and of the mount), through
// ERFA's IAU 2006/2000A bias-precession-nutation matrix.

#include <cstdint>

namespace sky {

struct EquatorialPosition {
  double rightAscension = 0.0;  // seconds of time, 0 <= ra < 86400
  double declination = 0.0;     // radians, -pi/2..pi/2
};

// Terrestrial Time as a two-part Julian date (day part, fraction part) of a
// moment of Coordinated Universal Time counted in seconds from 1899-12-30
// 00:00:00 (the day-0 count of clock.h). Leap seconds from ERFA's table;
// outside it, the nearest value the table gives.
struct JulianDate {
  double dayPart = 0.0;
  double fraction = 0.0;
};
JulianDate TerrestrialTimeOf(int64_t utcSecondsFromDayZero);
// The same for a moment with a fraction of the second.
JulianDate TerrestrialTimeAt(double utcSecondsFromDayZero);

// Mean place of J2000.0 to the true equator and equinox of date and back:
// precession, nutation and the frame bias only.
EquatorialPosition J2000ToOfDate(const EquatorialPosition& j2000, const JulianDate& tt);
EquatorialPosition OfDateToJ2000(const EquatorialPosition& ofDate, const JulianDate& tt);

// A catalogue place of J2000.0 (ICRS) to the apparent place of date, and
// back: besides precession and nutation, the annual aberration (up to 20")
// and the Sun's light deflection, as ERFA's eraAtci13 and eraAtic13 give
// them, the result counted from the true equinox (the equation of the
// origins taken off the intermediate right ascension). Proper motion and
// parallax are not taken: a star's place as of J2000.0 is its place.
EquatorialPosition J2000ToApparent(const EquatorialPosition& j2000, const JulianDate& tt);
EquatorialPosition ApparentToJ2000(const EquatorialPosition& apparent, const JulianDate& tt);

}  // namespace sky
