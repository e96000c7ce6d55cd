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

EquatorialPosition J2000ToOfDate(const EquatorialPosition& j2000, const JulianDate& tt);
EquatorialPosition OfDateToJ2000(const EquatorialPosition& ofDate, const JulianDate& tt);

}  // namespace sky
