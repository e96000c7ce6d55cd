#include "sky/precession.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sky/clock.h"

namespace sky {
namespace {

constexpr double kArcsecPerRadian = 180.0 * 3600.0 / ERFA_DPI;

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return SecondsFromDayZero(ClockReading{year, month, day, hour, minute, second});
}

// Separation of two places on the sky in arc-seconds.
double Separation(const EquatorialPosition& a, const EquatorialPosition& b) {
  return eraSeps(a.rightAscension / 86400 * ERFA_D2PI, a.declination, b.rightAscension / 86400 * ERFA_D2PI,
                 b.declination) *
         kArcsecPerRadian;
}

TEST(TerrestrialTime, AddsLeapSecondsAndTheAtomicOffset) {
  // 2026: TAI - UTC = 37 s, TT - TAI = 32.184 s.
  const JulianDate tt = TerrestrialTimeOf(Utc(2026, 12, 22, 0, 0, 0));
  double utc1 = 0, utc2 = 0;
  ASSERT_EQ(eraCal2jd(2026, 12, 22, &utc1, &utc2), 0);
  // Two-part dates summed lose some 1e-5 s.
  EXPECT_NEAR(((tt.dayPart - utc1) - utc2 + tt.fraction) * 86400, 69.184, 1e-4);
  // 1993-09-23 12:00 UTC: 28 leap seconds.
  const JulianDate epoch = TerrestrialTimeOf(Utc(1993, 9, 23, 12, 0, 0));
  ASSERT_EQ(eraCal2jd(1993, 9, 23, &utc1, &utc2), 0);
  EXPECT_NEAR(((epoch.dayPart - utc1) - utc2 + epoch.fraction) * 86400, 43200 + 60.184, 1e-4);
  // Before day 0 the day still counts from 1899-12-30.
  const JulianDate early = TerrestrialTimeOf(-1);
  EXPECT_EQ(early.dayPart, 2415018.5 - 1);
}

// The turn is ERFA's bias-precession-nutation matrix applied to the
// direction, and nothing else.
TEST(Precession, AgreesWithErfasMatrix) {
  std::mt19937_64 random(2000);
  std::uniform_real_distribution<double> ra(0, 86400), dec(-1.55, 1.55);
  const JulianDate tt = TerrestrialTimeOf(Utc(2026, 12, 22, 21, 0, 0));
  double rnpb[3][3];
  eraPnm06a(tt.dayPart, tt.fraction, rnpb);
  for (int i = 0; i < 1000; ++i) {
    const EquatorialPosition j2000{ra(random), dec(random)};
    double p[3], q[3];
    eraS2c(j2000.rightAscension / 86400 * ERFA_D2PI, j2000.declination, p);
    eraRxp(rnpb, p, q);
    double a = 0, d = 0;
    eraC2s(q, &a, &d);
    const EquatorialPosition expected{eraAnp(a) / ERFA_D2PI * 86400, d};
    const EquatorialPosition ofDate = J2000ToOfDate(j2000, tt);
    EXPECT_LE(Separation(ofDate, expected), 1e-6);
    EXPECT_GE(ofDate.rightAscension, 0.0);
    EXPECT_LT(ofDate.rightAscension, 86400.0);
  }
}

TEST(Precession, RoundTripsAndMovesByTheYearsSinceJ2000) {
  const JulianDate tt = TerrestrialTimeOf(Utc(2026, 12, 22, 21, 0, 0));
  struct Case {
    double ra, dec;
  };
  const Case cases[] = {{0, 0}, {86399, 0}, {20117, 0.5}, {45000, -1.2}, {3600, ERFA_DPI / 2}, {3600, -ERFA_DPI / 2}};
  for (const auto& c : cases) {
    const EquatorialPosition j2000{c.ra, c.dec};
    const EquatorialPosition ofDate = J2000ToOfDate(j2000, tt);
    const EquatorialPosition back = OfDateToJ2000(ofDate, tt);
    EXPECT_LE(Separation(back, j2000), 1e-6) << c.ra << " " << c.dec;
    // 27 years of general precession (50.3"/yr) with nutation: 20..30 arc-minutes.
    const double moved = Separation(ofDate, j2000);
    EXPECT_GT(moved, 27 * 50.3 * 0.3) << c.ra << " " << c.dec;
    EXPECT_LT(moved, 27 * 50.3 + 60) << c.ra << " " << c.dec;
  }
  // At J2000.0 itself only the frame bias and nutation remain: well under a minute of arc.
  const JulianDate j2000Epoch = TerrestrialTimeOf(Utc(2000, 1, 1, 11, 58, 56));
  EXPECT_LT(Separation(J2000ToOfDate({20117, 0.5}, j2000Epoch), {20117, 0.5}), 60);
}

}  // namespace
}  // namespace sky
