// The sky of date against ERFA: apparent sidereal time from universal time
// with the fraction of the second, the trim's meaning, the clock that keeps
// UTC, and the whole chain from a J2000 place to altitude and azimuth.

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "sky/horizontal.h"
#include "sky/precession.h"
#include "sky/sidereal.h"

namespace sky {
namespace {

constexpr double kSecondsPerRadian = 86400.0 / ERFA_D2PI;
constexpr double kArcsecPerRadian = 180.0 * 3600.0 / ERFA_DPI;
constexpr double kJulianDateOfDayZero = 2415018.5;

double Utc(int year, int month, int day, int hour, int minute, double second) {
  return static_cast<double>(SecondsFromDayZero(ClockReading{year, month, day, hour, minute, 0})) + second;
}

// ERFA's apparent sidereal time at a UTC moment, UT1 = UTC, seconds.
double ErfaGast(double utcSeconds) {
  const double days = std::floor(utcSeconds / 86400.0);
  const double fraction = (utcSeconds - days * 86400.0) / 86400.0;
  double tai1 = 0.0, tai2 = 0.0, tt1 = 0.0, tt2 = 0.0;
  eraUtctai(kJulianDateOfDayZero + days, fraction, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
  return eraGst06a(kJulianDateOfDayZero + days, fraction, tt1, tt2) * kSecondsPerRadian;
}

double DifferenceModDay(double a, double b) { return std::remainder(a - b, 86400.0); }

TEST(ApparentSiderealTime, FollowsErfaToAMicrosecondWithTheFraction) {
  std::mt19937_64 random(1980);
  std::uniform_real_distribution<double> moment(Utc(1980, 1, 1, 0, 0, 0), Utc(2100, 12, 31, 0, 0, 0));
  double worst = 0.0;
  for (int i = 0; i < 3000; ++i) {
    const double utc = moment(random);
    const double error = std::fabs(DifferenceModDay(GreenwichApparentSiderealTime(utc), ErfaGast(utc)));
    worst = std::max(worst, error);
    ASSERT_LT(error, 1e-6) << utc;
  }
  std::printf("apparent sidereal time: worst %.2e s\n", worst);
}

// Every 50 ms the sidereal time runs on by 50 ms of sidereal time: no step
// at the turn of a second.
TEST(ApparentSiderealTime, RunsEvenlyAtFiftyMilliseconds) {
  FixedClock clock({2026, 12, 25, 21, 59, 58, 0.0});
  double previous = 0.0;
  for (int tick = 0; tick <= 80; ++tick) {
    const auto out = ComputeSiderealTimeOfDate({21, 0, 0}, clock.Now(), 0, SkyConstants{});
    ASSERT_TRUE(out);
    const double lst = out->localSiderealTime.value();
    if (tick > 0) {
      EXPECT_NEAR(DifferenceModDay(lst, previous), 0.05 * 1.0027379093, 2e-6) << tick;
    }
    previous = lst;
    clock.AdvanceSeconds(0.05);
  }
}

// The trim changes the sidereal clock's gain exactly as in the formula with
// the whole-second clock: the two agree on what a trim away from 5000 adds.
TEST(ApparentSiderealTime, TheTrimKeepsItsMeaning) {
  const int trims[] = {0, 4999, 5001, 7500, 10000};
  const ClockReading readings[] = {{1993, 9, 23, 1, 0, 0}, {2004, 7, 3, 22, 0, 0}, {2040, 1, 1, 3, 0, 0}};
  for (const int trim : trims) {
    SkyConstants trimmed;
    trimmed.siderealGain = SiderealGainForTrim(trim);
    for (const ClockReading& r : readings) {
      const auto nominal = ComputeSiderealTimeOfDate({21, 0, 0}, r, 0, SkyConstants{});
      const auto moved = ComputeSiderealTimeOfDate({21, 0, 0}, r, 0, trimmed);
      ASSERT_TRUE(nominal && moved);
      const SkyOutputs part = *ComputeSiderealTime({21, 0, 0}, r, 0, SkyConstants{});
      const double partNominal =
          LocalSiderealTime(part.localMeanTime, part.longitudeSeconds, part.daysSinceEpoch, SkyConstants{});
      const double partMoved =
          LocalSiderealTime(part.localMeanTime, part.longitudeSeconds, part.daysSinceEpoch, trimmed);
      EXPECT_NEAR(DifferenceModDay(moved->localSiderealTime.value(), nominal->localSiderealTime.value()),
                  std::remainder(partMoved - partNominal, 86400.0), 0.02)
          << "trim " << trim << " year " << r.year;
    }
  }
}

// A clock that keeps UTC is read for universal time, whatever the local
// reading and the summer-time box say; one that keeps none is the local
// time less the box's zone.
TEST(UniversalTime, FromTheClocksUtcOrFromTheZone) {
  struct ZoneCase {
    const char* name;
    ClockReading reading;
    bool keepsUtc;
    int16_t summer;
    double universal;
  };
  const double utc = Utc(2026, 12, 25, 22, 28, 16.25);
  ClockReading kept{2026, 12, 25, 22, 28, 16, 0.25};  // a machine whose zone is UTC
  kept.universalSeconds = utc;
  ClockReading local{2026, 12, 25, 23, 28, 16, 0.25};
  const ZoneCase cases[] = {
      {"UTC-kept machine, box clear", kept, true, 0, utc},
      {"UTC-kept machine, box ticked", kept, true, 1, utc},
      {"local winter time", local, false, 0, utc},
      {"local summer time", ClockReading{2026, 12, 26, 0, 28, 16, 0.25}, false, 1, utc},
  };
  for (const ZoneCase& c : cases) {
    EXPECT_DOUBLE_EQ(UniversalSecondsOf(c.reading, c.summer), c.universal) << c.name;
    const auto out = ComputeSiderealTimeOfDate({0, 0, 0}, c.reading, c.summer, SkyConstants{});
    ASSERT_TRUE(out) << c.name;
    EXPECT_NEAR(DifferenceModDay(out->localSiderealTime.value(), ErfaGast(utc)), 0.0, 1e-3) << c.name;
    // The boxes show the whole second.
    EXPECT_EQ(out->siderealTriple.seconds, std::floor(out->siderealTriple.seconds)) << c.name;
  }
}

// The Stellarium path: a J2000 place to the apparent place of date within
// 1" of ERFA's eraAtci13, and back.
TEST(J2000ToApparent, WithinAnArcSecondOfErfaAndBack) {
  std::mt19937_64 random(2000);
  std::uniform_real_distribution<double> ra(0.0, 86400.0);
  std::uniform_real_distribution<double> sinDec(-0.999, 0.999);
  std::uniform_real_distribution<double> moment(Utc(2000, 1, 1, 12, 0, 0), Utc(2050, 12, 31, 0, 0, 0));
  double worst = 0.0, worstBack = 0.0, largestAberration = 0.0;
  for (int i = 0; i < 500; ++i) {
    const EquatorialPosition j2000{ra(random), std::asin(sinDec(random))};
    const JulianDate tt = TerrestrialTimeAt(moment(random));
    const EquatorialPosition apparent = J2000ToApparent(j2000, tt);
    double ri = 0.0, di = 0.0, eo = 0.0;
    eraAtci13(j2000.rightAscension / kSecondsPerRadian, j2000.declination, 0, 0, 0, 0, tt.dayPart, tt.fraction, &ri,
              &di, &eo);
    const double separation =
        eraSeps(apparent.rightAscension / kSecondsPerRadian, apparent.declination, ri - eo, di) * kArcsecPerRadian;
    worst = std::max(worst, separation);
    EXPECT_LT(separation, 1.0);
    const EquatorialPosition back = ApparentToJ2000(apparent, tt);
    const double backError = eraSeps(back.rightAscension / kSecondsPerRadian, back.declination,
                                     j2000.rightAscension / kSecondsPerRadian, j2000.declination) *
                             kArcsecPerRadian;
    worstBack = std::max(worstBack, backError);
    EXPECT_LT(backError, 0.01);
    // Aberration is there: the mean place of date differs by it.
    const EquatorialPosition mean = J2000ToOfDate(j2000, tt);
    largestAberration =
        std::max(largestAberration,
                 eraSeps(mean.rightAscension / kSecondsPerRadian, mean.declination, ri - eo, di) * kArcsecPerRadian);
  }
  EXPECT_GT(largestAberration, 15.0);
  std::printf("J2000 to apparent: worst %.2e\", back %.2e\", aberration up to %.1f\"\n", worst, worstBack,
              largestAberration);
}

// The window's altitude and azimuth of a J2000 star, through the apparent
// place of date, apparent sidereal time and the horizon, within 2" of
// ERFA's eraAtco13 without refraction, for stars and dates 2000-2050.
TEST(SkyOfDate, AltitudeAndAzimuthWithinTwoArcSecondsOfErfa) {
  struct Star {
    const char* name;
    double raSeconds, decDegrees;  // J2000
  };
  const Star stars[] = {
      {"Vega", 18 * 3600 + 36 * 60 + 56.336, 38.78369},  {"Polaris", 2 * 3600 + 31 * 60 + 49.09, 89.26411},
      {"Sirius", 6 * 3600 + 45 * 60 + 8.917, -16.71612}, {"Capella", 5 * 3600 + 16 * 60 + 41.359, 45.99799},
      {"Dubhe", 11 * 3600 + 3 * 60 + 43.672, 61.75103},  {"Altair", 19 * 3600 + 50 * 60 + 47.0, 8.86832},
      {"Rigel", 5 * 3600 + 14 * 60 + 32.272, -8.20164},  {"Deneb", 20 * 3600 + 41 * 60 + 25.915, 45.28034},
  };
  struct Moment {
    int year, month, day, hour, minute;
    double second;
  };
  const Moment moments[] = {{2000, 1, 1, 20, 0, 0.0},    {2004, 7, 3, 20, 0, 0.5}, {2013, 3, 20, 23, 30, 12.75},
                            {2026, 12, 25, 21, 15, 0.3}, {2035, 9, 1, 2, 0, 59.9}, {2050, 12, 31, 18, 45, 7.0}};
  const double longitudeDegrees = 21.0, latitudeDegrees = 52.2333;
  const double latitude = latitudeDegrees / 180 * ERFA_DPI;
  double worstAltitude = 0.0, worstAzimuth = 0.0;
  int checked = 0;
  for (const Moment& m : moments) {
    const double utc = Utc(m.year, m.month, m.day, m.hour, m.minute, m.second);
    const double lst = ApparentSiderealTime(utc, longitudeDegrees * 240.0, SkyConstants{});
    const JulianDate tt = TerrestrialTimeAt(utc);
    for (const Star& s : stars) {
      const EquatorialPosition apparent = J2000ToApparent({s.raSeconds, s.decDegrees / 180 * ERFA_DPI}, tt);
      const double hourAngle = HourAngleRadians(
          HourAngleSeconds(Tagged::Float64(lst), apparent.rightAscension, kSecondsPerDay), kSecondsPerDay);
      const HorizontalPosition p = ComputeHorizontal(latitude, apparent.declination, hourAngle);

      const double days = std::floor(utc / 86400.0);
      double aob = 0, zob = 0, hob = 0, dob = 0, rob = 0, eo = 0;
      ASSERT_GE(eraAtco13(s.raSeconds / kSecondsPerRadian, s.decDegrees / 180 * ERFA_DPI, 0, 0, 0, 0,
                          kJulianDateOfDayZero + days, (utc - days * 86400.0) / 86400.0, 0.0,
                          longitudeDegrees / 180 * ERFA_DPI, latitude, 0.0, 0.0, 0.0, 0.0, 10.0, 0.5, 0.55, &aob, &zob,
                          &hob, &dob, &rob, &eo),
                0);
      const double altitude = ERFA_DPI / 2 - zob;
      if (altitude < 0.0) continue;
      const double altitudeError = std::fabs(p.targetAltitude - altitude) * kArcsecPerRadian;
      const double azimuthError =
          std::fabs(std::remainder(p.targetAzimuth - aob, ERFA_D2PI)) * std::cos(altitude) * kArcsecPerRadian;
      worstAltitude = std::max(worstAltitude, altitudeError);
      worstAzimuth = std::max(worstAzimuth, azimuthError);
      ++checked;
      EXPECT_LT(altitudeError, 2.0) << s.name << " " << m.year;
      EXPECT_LT(azimuthError, 2.0) << s.name << " " << m.year;
    }
  }
  EXPECT_GE(checked, 20);
  std::printf("sky of date against eraAtco13: %d places, worst altitude %.3f\", azimuth on the sky %.3f\"\n", checked,
              worstAltitude, worstAzimuth);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

TEST(ComputeSkyOfDate, AClockFarOutOfItsCenturiesFailsCleanly) {
  const SkyValues place{{21, 0, 0}, {52, 14, 0}, {18, 36, 56}, {38, 47, 1}};
  EXPECT_FALSE(ComputeSkyOfDate(place, {30000, 1, 1, 12, 0, 0}, 0, SkyConstants{}));
  EXPECT_FALSE(ComputeSkyOfDate(place, {999, 12, 31, 12, 0, 0}, 0, SkyConstants{}));
  EXPECT_TRUE(ComputeSkyOfDate(place, {1000, 1, 1, 12, 0, 0}, 0, SkyConstants{}));
  EXPECT_TRUE(ComputeSkyOfDate(place, {3000, 12, 31, 12, 0, 0}, 0, SkyConstants{}));
  EXPECT_FALSE(ComputeSkyOfDate({{99999999, 0, 0}, {52, 14, 0}, {18, 36, 56}, {38, 47, 1}}, {2004, 7, 3, 22, 0, 0}, 0,
                                SkyConstants{}));
}

}  // namespace
}  // namespace sky
