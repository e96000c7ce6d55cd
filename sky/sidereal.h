#pragma once
// Local sidereal time and the hour angle of the object, from the place, the
// object's coordinates, one clock reading and the summer-time box.
//
// Sidereal time is mean sidereal time in the clock's own frame: the clock is
// local civil time, one hour ahead of UT, two with summer time, and
//   LST = localMeanTime + (daysSinceEpoch + UT / 86400) x gain + GMST(epoch)
// where UT = localMeanTime - longitudeSeconds is the universal time of day
// counted from 0 h UT of the clock's date (below 0 in the first hour or two
// of the local day, which keeps the count continuous), gain is the daily gain
// of sidereal over solar time and GMST(epoch) the Greenwich mean sidereal
// time at 0 h UT of 1993-09-23. This equals ERFA's GMST(UT) + longitude
// within 0.08 s over 1980-2100 (the neglected quadratic term of GMST); the
// wrap to whole seconds adds up to 0.5 s.
//
// The sky of date (ComputeSkyOfDate) is what the window and the mount take:
// apparent sidereal time from universal time with the clock's fraction of
// the second, for right ascensions counted from the true equinox of date,
//   LST = GAST(UT) + longitude + (siderealGain - nominal gain) x days,
// days counted from 0 h UT of the epoch date, so the trim speeds or slows
// the sidereal clock as it does in the formula above and leaves it exact at
// 5000. Universal time is the clock's own UTC when it keeps one (the system
// clock), else the local time less the zone of the summer-time box.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "sky/clock.h"
#include "sky/conversions.h"
#include "sky/numeric.h"

namespace sky {

inline constexpr double kSecondsPerDay = 86400.0;

// Seconds per solar day by which sidereal time gains on solar time:
// 86400 x 0.002737909350795 rounded to 6 decimals.
inline constexpr double kNominalSiderealGain = 236.555368;

// Greenwich mean sidereal time at 0 h UT on 1993-09-23, seconds of time.
// ERFA eraGmst06 at JD 2449253.5, with UT1 = TT = that instant (taking TT
// 60 s later changes it by 6e-6 s), times 86400 / 2 pi, rounded to 1e-6 s.
inline constexpr double kSiderealTimeAtEpoch = 443.925333;

// siderealGain for the trim value (0..10000, 5000 nominal):
// ((trim - 5000) / 40000 + 1) x kNominalSiderealGain, 0.875 to 1.125 times
// the nominal gain.
double SiderealGainForTrim(int trim);

// The constants the sky section reads.
struct SkyConstants {
  double epochDate = static_cast<double>(kEpochDateSerial);  // date serial
  double secondsPerDay = kSecondsPerDay;
  double siderealGain = kNominalSiderealGain;         // seconds per day
  double siderealTimeAtEpoch = kSiderealTimeAtEpoch;  // seconds
};

// The twelve number texts the sky section reads, in box order.
enum class SkyField : uint8_t {
  LongitudeDegrees,
  LongitudeMinutes,
  LongitudeSeconds,
  LatitudeDegrees,
  LatitudeMinutes,
  LatitudeSeconds,
  RightAscensionHours,
  RightAscensionMinutes,
  RightAscensionSeconds,
  DeclinationDegrees,
  DeclinationMinutes,
  DeclinationSeconds,
};
inline constexpr std::size_t kSkyFieldCount = 12;

struct SkyTexts {
  TripleTexts longitude;       // degrees, minutes, seconds of arc, east positive
  TripleTexts latitude;        // degrees, minutes, seconds of arc, north positive
  TripleTexts rightAscension;  // hours, minutes, seconds of time
  TripleTexts declination;     // degrees, minutes, seconds of arc
};

struct SkyValues {
  Triple longitude;
  Triple latitude;
  Triple rightAscension;
  Triple declination;
};

// The texts read as numbers. `values` is set only when every text is a
// number; `unreadable` marks each one that is not.
struct SkyTextsRead {
  std::optional<SkyValues> values;
  std::bitset<kSkyFieldCount> unreadable;
  bool Unreadable(SkyField field) const { return unreadable[static_cast<std::size_t>(field)]; }
};
SkyTextsRead ReadSkyTexts(const SkyTexts& texts, char decimalSeparator);

// Everything one pass of the sky section leaves.
struct SkyOutputs {
  double longitudeSeconds = 0.0;  // seconds of time, east positive
  double latitude = 0.0;          // radians
  double rightAscension = 0.0;    // seconds of time
  double declination = 0.0;       // radians
  Tagged clockSeconds;            // whole seconds 0..86399, 16- or 32-bit
  int16_t summerTime = 0;         // 0 or 1
  float localMeanTime = 0.0f;     // seconds
  double daysSinceEpoch = 0.0;    // whole days from epochDate to the clock's date
  double universalSeconds = 0.0;  // UT of the reading from day 0, with the fraction (sky of date)
  // 64-bit float as computed; a 32-bit integer 0..86399 once wrapped (only a
  // value above secondsPerDay is wrapped, so negative values and 86400 stay).
  Tagged localSiderealTime;
  double hourAngleSeconds = 0.0;  // normally 0..86400
  double hourAngle = 0.0;         // radians, normally 0..2 pi
  HmsTriple siderealTriple;       // the sidereal time's hours, minutes, seconds
  HmsTriple hourAngleTriple;      // the hour angle's hours, minutes, seconds
};

// Zone shift of the clock against UT: 3600 s, 7200 s with summer time (0/1).
float ZoneShift(int16_t summerTime);

// (clockSeconds + longitudeSeconds) - zoneShift, held as a 32-bit float.
float LocalMeanTime(const Tagged& clockSeconds, double longitudeSeconds, float zoneShift);

// Sidereal time in seconds, not wrapped (see the top of this header).
double LocalSiderealTime(float localMeanTime, double longitudeSeconds, double daysSinceEpoch,
                         const SkyConstants& constants);

// Above secondsPerDay: the value rounded to whole seconds (halves to even)
// remainder secondsPerDay, a 32-bit integer. Otherwise the value unchanged,
// as a 64-bit float. nullopt when it is too large to round into 32 bits.
std::optional<Tagged> WrapSiderealTime(double localSiderealTime, double secondsPerDay);

// localSiderealTime - rightAscension, raised by a day once if negative, then
// lowered by a day once if above a day.
double HourAngleSeconds(const Tagged& localSiderealTime, double rightAscension, double secondsPerDay);

// Hour angle in radians of an hour angle in seconds of time.
double HourAngleRadians(double hourAngleSeconds, double secondsPerDay);

// The sidereal part of the section: from the longitude, one clock reading
// and the summer-time box it fills longitudeSeconds, clockSeconds,
// summerTime, localMeanTime, daysSinceEpoch, localSiderealTime and
// siderealTriple; nullopt when the sidereal time is too large to wrap.
std::optional<SkyOutputs> ComputeSiderealTime(const Triple& longitude, const ClockReading& reading,
                                              int16_t summerTimeBox, const SkyConstants& constants);

// The hour-angle part: from the sidereal time ComputeSiderealTime left in
// `outputs` and the right ascension it fills rightAscension,
// hourAngleSeconds, hourAngle and hourAngleTriple.
void ComputeHourAngle(const Triple& rightAscension, double secondsPerDay, SkyOutputs& outputs);

// The whole sky section. summerTimeBox is the summer-time check box's value:
// 0 clear, 1 ticked, 2 grayed (counts as ticked). nullopt only when the
// sidereal time is too large to wrap, which takes a longitude or date far
// outside any real one.
std::optional<SkyOutputs> ComputeSky(const SkyValues& values, const ClockReading& reading, int16_t summerTimeBox,
                                     const SkyConstants& constants);

inline constexpr int kFirstYearOfDate = 1000;
inline constexpr int kLastYearOfDate = 3000;

// Universal time of a reading, seconds from day 0 with the fraction: the
// clock's own UTC when it keeps one, else its local time less the zone shift
// of summerTime (0 or 1).
double UniversalSecondsOf(const ClockReading& reading, int16_t summerTime);

// Greenwich apparent sidereal time (ERFA's IAU 2006/2000A eraGst06a, UT1
// taken as UTC, TT from UTC with the leap seconds), seconds 0 <= t < 86400.
// The equation of the equinoxes is drawn straight between its values ten
// minutes apart, within 1e-8 s of its value at the moment.
double GreenwichApparentSiderealTime(double universalSeconds);

// Apparent local sidereal time with the trim (the top of this header),
// seconds 0 <= t < 86400.
double ApparentSiderealTime(double universalSeconds, double longitudeSeconds, const SkyConstants& constants);

// As ComputeSiderealTime and ComputeSky, for the sky of date: the same
// fields, the clock's whole seconds in clockSeconds and the boxes, and
// localSiderealTime the apparent sidereal time with its fraction, a 64-bit
// float 0 <= t < 86400; universalSeconds set. nullopt for a clock date
// outside kFirstYearOfDate..kLastYearOfDate (a clock gone wrong: the models
// of precession and nutation hold for centuries, not for millennia) and for
// a longitude no box can hold.
std::optional<SkyOutputs> ComputeSiderealTimeOfDate(const Triple& longitude, const ClockReading& reading,
                                                    int16_t summerTimeBox, const SkyConstants& constants);
std::optional<SkyOutputs> ComputeSkyOfDate(const SkyValues& values, const ClockReading& reading, int16_t summerTimeBox,
                                           const SkyConstants& constants);

// The six box texts: the sidereal time's and the hour angle's hours,
// minutes and seconds.
struct SkyBoxTexts {
  std::string siderealHours, siderealMinutes, siderealSeconds;     // Text1, Text2, Text3
  std::string hourAngleHours, hourAngleMinutes, hourAngleSeconds;  // Text6, Text7, Text8
};
SkyBoxTexts ShowSkyBoxes(const SkyOutputs& outputs, char decimalSeparator);

}  // namespace sky
