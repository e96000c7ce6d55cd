/*
 * Computes local sidereal time and the object's hour angle from box values and a clock reading, by
 * two routes. One is linear in the days since the epoch and rounds to whole seconds when it wraps;
 * the other takes apparent sidereal time from ERFA and keeps the fraction. Both start with
 * ClockPart and, for the full sky, end in WithPlaceAndObject, so they fill the same outputs. The
 * sidereal time must be in the outputs before the hour angle is computed. The only state kept
 * between calls is a per-thread pair of equinox values.
 */
#include "sky/sidereal.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "sky/precession.h"

namespace sky {

double SiderealGainForTrim(int trim) {
  const double offset = static_cast<double>(trim - 5000);
  return (offset / 40000 + 1) * kNominalSiderealGain;
}

SkyTextsRead ReadSkyTexts(const SkyTexts& texts, char decimalSeparator) {
  // This order must match SkyField, because the bit number is t * 3 + part: the right ascension's
  // minutes are 2 * 3 + 1 = 7, RightAscensionMinutes.
  const TripleTexts* const triples[4] = {&texts.longitude, &texts.latitude, &texts.rightAscension, &texts.declination};
  SkyValues values;
  Triple* const targets[4] = {&values.longitude, &values.latitude, &values.rightAscension, &values.declination};
  SkyTextsRead read;
  for (int t = 0; t < 4; ++t) {
    const TripleRead triple = ReadTriple(*triples[t], decimalSeparator);
    *targets[t] = triple.value;
    for (int part = 0; part < 3; ++part) read.unreadable[t * 3 + part] = triple.unreadable[part];
  }
  // Tested after all four triples are read, so one pass marks every unreadable box.
  if (read.unreadable.none()) read.values = values;
  return read;
}

float ZoneShift(int16_t summerTime) {
  const float hours = 1.0f + summerTime;
  return StoreFloat32(static_cast<double>(hours) * 3600);
}

float LocalMeanTime(const Tagged& clockSeconds, double longitudeSeconds, float zoneShift) {
  // With the clock at 43200 s, a longitude of 1200 s and a shift of 3600 s this gives 40800 s;
  // LocalSiderealTime takes the longitude off again and gets 39600 s, 11 h UT.
  return StoreFloat32((clockSeconds.value() + longitudeSeconds) - zoneShift);
}

double LocalSiderealTime(float localMeanTime, double longitudeSeconds, double daysSinceEpoch,
                         const SkyConstants& constants) {
  const double meanTime = localMeanTime;
  const double universalTime = meanTime - longitudeSeconds;
  const double dayFraction = universalTime / constants.secondsPerDay;
  const double daysElapsed = daysSinceEpoch + dayFraction;
  const double gained = daysElapsed * constants.siderealGain;
  // The sum grows with the date: after 10000 days the gain alone is about 2.37 million seconds.
  // WrapSiderealTime takes the whole days off.
  return (meanTime + gained) + constants.siderealTimeAtEpoch;
}

std::optional<Tagged> WrapSiderealTime(double localSiderealTime, double secondsPerDay) {
  // NaN fails the comparison too and is returned unchanged. Values up to a day keep their
  // fraction; above it, 90000.4 becomes the integer 3600.
  if (!(localSiderealTime > secondsPerDay)) return Tagged::Float64(localSiderealTime);
  const std::optional<int32_t> wrapped = Remainder(localSiderealTime, secondsPerDay);
  if (!wrapped) return std::nullopt;
  return Tagged::Int32(*wrapped);
}

double HourAngleSeconds(const Tagged& localSiderealTime, double rightAscension, double secondsPerDay) {
  double h = localSiderealTime.value() - rightAscension;
  // A sidereal time of 3600 s and a right ascension of 7200 s give -3600, raised to 82800. One
  // step is enough while both lie within a day; values further out stay out of range.
  if (h < 0) h += secondsPerDay;
  if (h > secondsPerDay) h -= secondsPerDay;
  return h;
}

double HourAngleRadians(double hourAngleSeconds, double secondsPerDay) {
  return ((hourAngleSeconds / secondsPerDay) * 2) * kPi;
}

namespace {

// The fields both sidereal parts fill from the longitude, the reading and
// the summer-time box.
SkyOutputs ClockPart(const Triple& longitude, const ClockReading& reading, int16_t summerTimeBox,
                     const SkyConstants& constants) {
  SkyOutputs out;
  out.longitudeSeconds = LongitudeToSeconds(longitude.degreesOrHours, longitude.minutes, longitude.seconds);
  out.clockSeconds = ClockSeconds(reading);
  // The grayed value 2 must become 1 here, since ZoneShift multiplies it out and would give 10800
  // s for 2.
  out.summerTime = summerTimeBox >= 1 ? 1 : summerTimeBox;
  out.localMeanTime = LocalMeanTime(out.clockSeconds, out.longitudeSeconds, ZoneShift(out.summerTime));
  out.daysSinceEpoch = static_cast<double>(DateSerial(reading.year, reading.month, reading.day)) - constants.epochDate;
  return out;
}

// The place and the object added to a sidereal part.
std::optional<SkyOutputs> WithPlaceAndObject(std::optional<SkyOutputs> out, const SkyValues& values,
                                             double secondsPerDay) {
  if (!out) return std::nullopt;
  out->latitude = DmsToRadians(values.latitude.degreesOrHours, values.latitude.minutes, values.latitude.seconds);
  out->declination =
      DmsToRadians(values.declination.degreesOrHours, values.declination.minutes, values.declination.seconds);
  // Reads localSiderealTime, so it relies on the sidereal part having succeeded, which the test
  // for an empty result above ensures.
  ComputeHourAngle(values.rightAscension, secondsPerDay, *out);
  return out;
}

}  // namespace

std::optional<SkyOutputs> ComputeSiderealTime(const Triple& longitude, const ClockReading& reading,
                                              int16_t summerTimeBox, const SkyConstants& constants) {
  SkyOutputs out = ClockPart(longitude, reading, summerTimeBox, constants);
  const double unwrapped = LocalSiderealTime(out.localMeanTime, out.longitudeSeconds, out.daysSinceEpoch, constants);
  const std::optional<Tagged> wrapped = WrapSiderealTime(unwrapped, constants.secondsPerDay);
  // Everything already filled is dropped, so a caller gets either a complete sidereal part or
  // nothing.
  if (!wrapped) return std::nullopt;
  out.localSiderealTime = *wrapped;
  out.siderealTriple = SecondsToHms(out.localSiderealTime.value());
  return out;
}

// Overwrites only the right ascension and hour-angle fields, so it can be repeated for another
// object on the same sidereal time.
void ComputeHourAngle(const Triple& rightAscension, double secondsPerDay, SkyOutputs& out) {
  out.rightAscension = HmsToSeconds(rightAscension.degreesOrHours, rightAscension.minutes, rightAscension.seconds);
  out.hourAngleSeconds = HourAngleSeconds(out.localSiderealTime, out.rightAscension, secondsPerDay);
  out.hourAngle = HourAngleRadians(out.hourAngleSeconds, secondsPerDay);
  out.hourAngleTriple = SecondsToHms(out.hourAngleSeconds);
}

std::optional<SkyOutputs> ComputeSky(const SkyValues& values, const ClockReading& reading, int16_t summerTimeBox,
                                     const SkyConstants& constants) {
  return WithPlaceAndObject(ComputeSiderealTime(values.longitude, reading, summerTimeBox, constants), values,
                            constants.secondsPerDay);
}

double UniversalSecondsOf(const ClockReading& reading, int16_t summerTime) {
  // The summer-time box has no effect on this path; for other clocks a wrong box moves universal
  // time by an hour.
  if (reading.universalSeconds) return *reading.universalSeconds;
  const double local = static_cast<double>(SecondsFromDayZero(reading)) + reading.fraction;
  return local - static_cast<double>(ZoneShift(summerTime));
}

namespace {

// Ends in .5 because Julian days begin at noon and day 0 at midnight.
constexpr double kJulianDateOfDayZero = 2415018.5;
constexpr double kEquinoxCacheSeconds = 600.0;

double RadiansToTimeSeconds(double radians) { return radians / ERFA_D2PI * kSecondsPerDay; }

// The equation of the equinoxes, radians, drawn straight between its values
// at the ten-minute marks on either side of the moment (the last pair is
// kept): within 1e-8 s of ERFA's at the moment, and continuous.
double EquationOfTheEquinoxes(double universalSeconds) {
  // NaN equals nothing, so the first call on each thread always computes the pair. Being per
  // thread, the three values need no lock.
  thread_local double cachedBlock = std::nan("");
  thread_local double atStart = 0.0;
  thread_local double atEnd = 0.0;
  // For 1250 s the block is 2, its marks are 1200 s and 1800 s, and the share is about 0.083.
  // Floor keeps the share in 0..1 before day 0 as well.
  const double block = std::floor(universalSeconds / kEquinoxCacheSeconds);
  if (block != cachedBlock) {
    const JulianDate start = TerrestrialTimeAt(block * kEquinoxCacheSeconds);
    const JulianDate end = TerrestrialTimeAt((block + 1) * kEquinoxCacheSeconds);
    atStart = eraEe06a(start.dayPart, start.fraction);
    atEnd = eraEe06a(end.dayPart, end.fraction);
    cachedBlock = block;
  }
  const double share = universalSeconds / kEquinoxCacheSeconds - block;
  return atStart + (atEnd - atStart) * share;
}

double Wrapped(double seconds) {
  double t = std::fmod(seconds, kSecondsPerDay);
  if (t < 0) t += kSecondsPerDay;
  // A tiny negative remainder such as -1e-12 plus 86400 rounds to exactly 86400, which would break
  // the promise of a result below a day.
  if (t >= kSecondsPerDay) t = 0.0;
  return t;
}

}  // namespace

double GreenwichApparentSiderealTime(double universalSeconds) {
  const double days = std::floor(universalSeconds / kSecondsPerDay);
  // Day and fraction go to ERFA separately, because one double holding the full Julian date would
  // lose the fine part of the second.
  const double ut1Fraction = (universalSeconds - days * kSecondsPerDay) / kSecondsPerDay;
  const JulianDate tt = TerrestrialTimeAt(universalSeconds);
  const double gmst = eraGmst06(kJulianDateOfDayZero + days, ut1Fraction, tt.dayPart, tt.fraction);
  // eraEe06a is apparent less mean sidereal time, so the sum is ERFA's apparent time while the
  // long nutation series is evaluated only at the ten-minute marks.
  return Wrapped(RadiansToTimeSeconds(gmst + EquationOfTheEquinoxes(universalSeconds)));
}

double ApparentSiderealTime(double universalSeconds, double longitudeSeconds, const SkyConstants& constants) {
  const double days = universalSeconds / constants.secondsPerDay - constants.epochDate;
  // At trim 6000 the gain is 1.025 times nominal, about 5.91 s more per day. It applies to all
  // days since the epoch at once, so 100 days after it a change from 5000 to 6000 shifts the
  // result by about 591 s.
  const double trimmed = (constants.siderealGain - kNominalSiderealGain) * days;
  return Wrapped(GreenwichApparentSiderealTime(universalSeconds) + longitudeSeconds + trimmed);
}

std::optional<SkyOutputs> ComputeSiderealTimeOfDate(const Triple& longitude, const ClockReading& reading,
                                                    int16_t summerTimeBox, const SkyConstants& constants) {
  if (reading.year < kFirstYearOfDate || reading.year > kLastYearOfDate) return std::nullopt;
  SkyOutputs out = ClockPart(longitude, reading, summerTimeBox, constants);
  // The test for finite values is needed because NaN compares false with 1e9 and would pass
  // through Wrapped into the result.
  if (!std::isfinite(out.longitudeSeconds) || std::fabs(out.longitudeSeconds) > 1e9) return std::nullopt;
  // This, not localMeanTime, feeds the sidereal time here; ClockPart fills localMeanTime only as
  // an output.
  out.universalSeconds = UniversalSecondsOf(reading, out.summerTime);
  // Already within a day, so WrapSiderealTime and its rounding to whole seconds are not used.
  out.localSiderealTime = Tagged::Float64(ApparentSiderealTime(out.universalSeconds, out.longitudeSeconds, constants));
  out.siderealTriple = SecondsToHms(out.localSiderealTime.value());
  return out;
}

std::optional<SkyOutputs> ComputeSkyOfDate(const SkyValues& values, const ClockReading& reading, int16_t summerTimeBox,
                                           const SkyConstants& constants) {
  return WithPlaceAndObject(ComputeSiderealTimeOfDate(values.longitude, reading, summerTimeBox, constants), values,
                            constants.secondsPerDay);
}

// The hour-angle texts need ComputeHourAngle to have run; after a sidereal part alone they show
// the triple's initial values.
SkyBoxTexts ShowSkyBoxes(const SkyOutputs& outputs, char decimalSeparator) {
  SkyBoxTexts texts;
  texts.siderealHours = ShowDouble(outputs.siderealTriple.hours, decimalSeparator);
  texts.siderealMinutes = ShowDouble(outputs.siderealTriple.minutes, decimalSeparator);
  texts.siderealSeconds = ShowDouble(outputs.siderealTriple.seconds, decimalSeparator);
  texts.hourAngleHours = ShowDouble(outputs.hourAngleTriple.hours, decimalSeparator);
  texts.hourAngleMinutes = ShowDouble(outputs.hourAngleTriple.minutes, decimalSeparator);
  texts.hourAngleSeconds = ShowDouble(outputs.hourAngleTriple.seconds, decimalSeparator);
  return texts;
}

}  // namespace sky
