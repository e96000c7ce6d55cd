/*
 * Carries equatorial positions between J2000 and a given date with the ERFA library, right
 * ascension in seconds of time and declination in radians. A UTC count from day 0 first becomes a
 * two-part Terrestrial Time, which every position function takes. The OfDate pair only rotates the
 * direction, through Turn; the Apparent pair also applies light deflection and aberration. Both
 * functions of a pair need the same time to undo each other.
 */
#include "sky/precession.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "sky/clock.h"

namespace sky {

namespace {

// Julian date of day 0 (1899-12-30 00:00:00).
constexpr double kJulianDateOfDayZero = 2415018.5;
constexpr double kSecondsPerDay = 86400.0;
// TT - TAI, seconds.
constexpr double kTerrestrialMinusAtomic = 32.184;

double SecondsToRadians(double seconds) { return seconds / kSecondsPerDay * ERFA_D2PI; }
double RadiansToSeconds(double radians) {
  // eraAnp brings the angle into one turn, but an angle just below 2 pi can still round to 86400,
  // which the next line wraps to 0.
  double seconds = eraAnp(radians) / ERFA_D2PI * kSecondsPerDay;
  if (seconds >= kSecondsPerDay) seconds = 0.0;
  return seconds;
}

EquatorialPosition Turn(const EquatorialPosition& from, double matrix[3][3], bool transposed) {
  double direction[3];
  eraS2c(SecondsToRadians(from.rightAscension), from.declination, direction);
  double turned[3];
  // The matrix is a pure rotation, so its transpose is its inverse and no inversion is needed.
  if (transposed) {
    eraTrxp(matrix, direction, turned);
  } else {
    eraRxp(matrix, direction, turned);
  }
  double ra = 0.0, dec = 0.0;
  eraC2s(turned, &ra, &dec);
  return {RadiansToSeconds(ra), dec};
}

}  // namespace

JulianDate TerrestrialTimeAt(double utcSecondsFromDayZero) {
  // Floor keeps the leftover fraction non-negative before day 0 too: -0.25 splits into -1 and
  // 0.75.
  const double whole = std::floor(utcSecondsFromDayZero);
  JulianDate tt = TerrestrialTimeOf(static_cast<int64_t>(whole));
  tt.fraction += (utcSecondsFromDayZero - whole) / kSecondsPerDay;
  return tt;
}

JulianDate TerrestrialTimeOf(int64_t utcSecondsFromDayZero) {
  // Division rounding down, as C++ truncates toward zero: -1 gives day -1 and second 86399, -86400
  // gives day -1 and second 0.
  const int64_t day = utcSecondsFromDayZero >= 0 ? utcSecondsFromDayZero / 86400
                                                 : -((-utcSecondsFromDayZero + 86399) / 86400);
  const double secondOfDay = static_cast<double>(utcSecondsFromDayZero - day * 86400);
  const ClockReading date = ReadingFromDayZero(day * 86400);
  double atomicMinusUtc = 0.0;
  // A status of 1 (a year past the table) still gives the table's last value;
  // before 1960 ERFA gives nothing, and 0 is as good as any there.
  if (eraDat(date.year, date.month, date.day, secondOfDay / kSecondsPerDay, &atomicMinusUtc) < 0) {
    atomicMinusUtc = 0.0;
  }
  JulianDate tt;
  // Day and fraction stay apart because one double of this size resolves only about 40
  // microseconds. The fraction may pass 1 late in the day, which ERFA accepts.
  tt.dayPart = kJulianDateOfDayZero + static_cast<double>(day);
  tt.fraction = (secondOfDay + atomicMinusUtc + kTerrestrialMinusAtomic) / kSecondsPerDay;
  return tt;
}

EquatorialPosition J2000ToOfDate(const EquatorialPosition& j2000, const JulianDate& tt) {
  double matrix[3][3];
  eraPnm06a(tt.dayPart, tt.fraction, matrix);
  return Turn(j2000, matrix, false);
}

EquatorialPosition OfDateToJ2000(const EquatorialPosition& ofDate, const JulianDate& tt) {
  double matrix[3][3];
  eraPnm06a(tt.dayPart, tt.fraction, matrix);
  return Turn(ofDate, matrix, true);
}

EquatorialPosition J2000ToApparent(const EquatorialPosition& j2000, const JulianDate& tt) {
  eraASTROM astrom{};
  double eo = 0.0;
  eraApci13(tt.dayPart, tt.fraction, &astrom, &eo);
  double ri = 0.0, di = 0.0;
  // The zeros are proper motion, parallax and radial velocity. ri counts from the celestial
  // intermediate origin; subtracting eo, the equation of the origins, refers it to the equinox.
  eraAtciq(SecondsToRadians(j2000.rightAscension), j2000.declination, 0.0, 0.0, 0.0, 0.0, &astrom, &ri, &di);
  return {RadiansToSeconds(ri - eo), di};
}

EquatorialPosition ApparentToJ2000(const EquatorialPosition& apparent, const JulianDate& tt) {
  eraASTROM astrom{};
  double eo = 0.0;
  eraApci13(tt.dayPart, tt.fraction, &astrom, &eo);
  double rc = 0.0, dc = 0.0;
  // Adding eo returns to the intermediate origin that eraAticq expects. The sum may leave 0..2 pi
  // harmlessly, since only its sine and cosine are used.
  eraAticq(SecondsToRadians(apparent.rightAscension) + eo, apparent.declination, &astrom, &rc, &dc);
  return {RadiansToSeconds(rc), dc};
}

}  // namespace sky
