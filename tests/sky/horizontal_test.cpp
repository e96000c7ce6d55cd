/*
 * Compares the conversion from hour angle and declination to altitude and azimuth with ERFA's
 * eraHd2ae, and checks the degree, minute and second triples shown for it. Named cases cover the
 * zenith, both culminations and the horizon; a fine sweep then follows objects across the
 * meridian, and a seeded random run covers latitudes within 70 degrees. The sine and cosine
 * helpers are tested apart, since they keep 32-bit guarded values while the position itself must
 * agree with ERFA to 1e-12 radians in the named cases.
 */
#include "sky/horizontal.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>

#include "sky/sidereal.h"

namespace sky {
namespace {

double Dms(double d, double m, double s) { return DmsToRadians(d, m, s); }
// Seconds of a 86400 s turn to radians: 43200 is half a turn, and 64800 is three quarters, six
// hours before the meridian.
double HourAngleOf(double seconds) { return HourAngleRadians(seconds, 86400); }

struct HorizontalCase {
  const char* name;
  double latitude, declination, hourAngle;  // radians
  // Zero degrees here means that the altitude triple is not compared, as for the horizon case,
  // where rounding decides between -1 and 0.
  HorizontalTriple altitudeTriple;
  HorizontalTriple azimuthTriple;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure instead of its
// raw bytes.
void PrintTo(const HorizontalCase& c, std::ostream* os) { *os << c.name; }

const HorizontalCase kCases[] = {
    {"worked", 0.9116436459583707, 0.6769017097019446, 5.437718728692661, {54, 16, 44}, {92, 28, 12}},
    // The zenith itself: no longer held below it.
    {"zenith", Dms(52, 14, 0), Dms(52, 14, 0), 0.0, {90, 0, 0}, {}},
    // Due south and due north at culmination: exactly there, not held 71"
    // off; a hair below 180 and 360 degrees, the 32-bit minutes reach 60.
    {"upper culmination", Dms(52, 14, 0), Dms(20, 0, 0), 0.0, {57, 46, 0}, {179, 60, 0}},
    {"lower culmination", Dms(52, 14, 0), Dms(60, 0, 0), HourAngleOf(43200), {22, 14, 0}, {359, 60, 0}},
    // On the horizon to the rounding: shows as just below or just on it.
    {"equator six hours east", Dms(52, 14, 0), 0.0, HourAngleOf(64800), {}, {89, 60, 0}},
};

class HorizontalExample : public ::testing::TestWithParam<HorizontalCase> {};

constexpr double kArcsecPerRad = 180.0 * 3600.0 / ERFA_DPI;

TEST_P(HorizontalExample, MatchesErfaAndShowsTheTriples) {
  const HorizontalCase& c = GetParam();
  const HorizontalPosition p = ComputeHorizontal(c.latitude, c.declination, c.hourAngle);
  double azimuth = 0.0, altitude = 0.0;
  // ERFA takes the hour angle first and the latitude last, the reverse of ComputeHorizontal;
  // swapped arguments would still compile.
  eraHd2ae(c.hourAngle, c.declination, c.latitude, &azimuth, &altitude);
  EXPECT_NEAR(p.targetAltitude, altitude, 1e-12);
  // At the zenith any azimuth is right.
  if (std::fabs(altitude) < 1.5) {
    // The remainder folds the difference to the nearest turn, so azimuths just below 360 and just
    // above 0 degrees count as close.
    EXPECT_NEAR(std::remainder(p.targetAzimuth - azimuth, 2 * ERFA_DPI), 0.0, 1e-12);
  }
  EXPECT_GE(p.targetAzimuth, 0.0);
  EXPECT_LT(p.targetAzimuth, 2 * ERFA_DPI);
  if (c.altitudeTriple.degrees != 0.0) {
    EXPECT_EQ(p.altitudeTriple.degrees, c.altitudeTriple.degrees);
    EXPECT_EQ(p.altitudeTriple.minutes, c.altitudeTriple.minutes);
    EXPECT_EQ(p.altitudeTriple.seconds, c.altitudeTriple.seconds);
  }
  // Above 1.5 radians, about 86 degrees, the azimuth triple is skipped too, so the zenith case can
  // leave it empty.
  if (std::fabs(altitude) < 1.5) {
    EXPECT_EQ(p.azimuthTriple.degrees, c.azimuthTriple.degrees);
    EXPECT_EQ(p.azimuthTriple.minutes, c.azimuthTriple.minutes);
    EXPECT_EQ(p.azimuthTriple.seconds, c.azimuthTriple.seconds);
  }
}

// An object crossing the meridian south and north of the zenith, every
// 50 ms of hour angle: the azimuth follows ERFA's to a micro-arc-second
// and moves at every step, with no stretch where it stands still.
TEST(HorizontalAcrossTheMeridian, AzimuthMovesAtEveryTick) {
  struct Crossing {
    double declinationDegrees;
    double hourAngleSeconds;  // of the transit
  };
  // With the latitude at 52 14, declinations below it cross south of the zenith. 52.3 passes 4
  // arc-minutes north of it, where the azimuth swings fastest, and 60 and 80 are taken half a turn
  // later, below the pole.
  const Crossing crossings[] = {{20, 0}, {45, 0}, {-10, 0}, {60, 43200}, {80, 43200}, {52.3, 0}};
  const double latitude = Dms(52, 14, 0);
  for (const Crossing& c : crossings) {
    const double declination = c.declinationDegrees / 180 * ERFA_DPI;
    double previous = 0.0;
    // 401 steps of 0.05 s cover 10 s on either side of the transit.
    for (int tick = -200; tick <= 200; ++tick) {
      double hourAngle = HourAngleOf(c.hourAngleSeconds + tick * 0.05);
      // Brings the half before an upper transit into one turn: -10 s becomes 86390 s.
      if (hourAngle < 0) hourAngle += 2 * ERFA_DPI;
      const HorizontalPosition p = ComputeHorizontal(latitude, declination, hourAngle);
      double azimuth = 0.0, altitude = 0.0;
      eraHd2ae(hourAngle, declination, latitude, &azimuth, &altitude);
      EXPECT_NEAR(std::remainder(p.targetAzimuth - azimuth, 2 * ERFA_DPI) * kArcsecPerRad, 0.0, 1e-6)
          << "dec " << c.declinationDegrees << " tick " << tick;
      if (tick > -200) {
        // The size alone is tested, because the azimuth grows at a southern crossing and shrinks
        // at an upper one north of the zenith.
        EXPECT_GT(std::fabs(std::remainder(p.targetAzimuth - previous, 2 * ERFA_DPI)), 0.0)
            << "dec " << c.declinationDegrees << " tick " << tick;
      }
      previous = p.targetAzimuth;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, HorizontalExample, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // GoogleTest allows no spaces in a parameter's name, so "upper culmination" becomes
  // upper_culmination. Names must stay distinct after this.
  for (const char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
  return name;
});

TEST(AltitudeSine, ThirtyTwoBitAndGuarded) {
  EXPECT_EQ(AltitudeSine(0.9116436459583707, 0.6769017097019446, 5.437718728692661), 0.8118686676025391f);
  // 0.99999994f is 1 - 2^-24, the last float below 1. Its arcsine lies about 71" short of 90
  // degrees, which is why the position cannot take its altitude from this value at the zenith.
  EXPECT_EQ(AltitudeSine(Dms(52, 14, 0), Dms(52, 14, 0), 0.0), 0.99999994f);
  EXPECT_EQ(AltitudeSine(-Dms(52, 14, 0), -Dms(52, 14, 0), 0.0), 0.99999994f);
  EXPECT_EQ(AltitudeSine(Dms(52, 14, 0), -Dms(52, 14, 0), HourAngleOf(43200)), -0.99999994f);  // nadir
  // The cosine of three quarters of a turn is not exactly 0 in doubles, so a tiny negative sine is
  // expected here.
  EXPECT_NEAR(AltitudeSine(Dms(52, 14, 0), 0.0, HourAngleOf(64800)), -2.8e-15, 1e-15);
}

TEST(AzimuthCosine, ThirtyTwoBitAndGuarded) {
  // The declination comes first here, whereas AltitudeSine takes the latitude first. The third
  // argument is the altitude, 54 16 44 in radians, and the result is the cosine of 92 28 12.
  EXPECT_EQ(AzimuthCosine(0.6769017097019446, 0.9116436459583707, 0.9473456791115427),
            static_cast<float>(-0.043098028749227524));
  const double latitude = Dms(52, 14, 0);
  const double declination = Dms(20, 0, 0);
  // Due south the cosine would be -1; the guard holds it one float step inside.
  EXPECT_EQ(AzimuthCosine(declination, latitude, AltitudeOf(latitude, declination, 0.0)), -0.99999994f);
}

TEST(HorizontalBoxes, ShowDegreesMinutesAndSixteenBitSeconds) {
  const HorizontalPosition p = ComputeHorizontal(0.9116436459583707, 0.6769017097019446, 5.437718728692661);
  const HorizontalBoxTexts t = ShowHorizontalBoxes(p, ',');
  EXPECT_EQ(t.altitudeDegrees + " " + t.altitudeMinutes + " " + t.altitudeSeconds, "54 16 44");
  EXPECT_EQ(t.azimuthDegrees + " " + t.azimuthMinutes + " " + t.azimuthSeconds, "92 28 12");

  const HorizontalTriple zero = HorizontalTripleOf(0.0);
  EXPECT_EQ(zero.degrees, 0.0);
  EXPECT_EQ(zero.minutes, 0.0f);
  EXPECT_EQ(zero.seconds, 0);
  // Just below the horizon the degrees read negative.
  EXPECT_EQ(HorizontalTripleOf(-1e-6).degrees, -1.0);
}

// Altitude and azimuth against ERFA's eraHd2ae on the values the sky section
// leaves, latitudes within +-70 degrees.
TEST(HorizontalAgainstErfa, WithinHalfAnArcSecondAndThreeOnTheSky) {
  constexpr double kArcsecPerRadian = 180.0 * 3600.0 / ERFA_DPI;
  // The fixed seed repeats the same draws, so a failure can be run again.
  std::mt19937_64 random(52140);
  // Up to 59 59 is added to the degrees, so 69 keeps the latitude inside 70.
  std::uniform_int_distribution<int> latitudeDegrees(-69, 69);
  std::uniform_int_distribution<int> declinationDegrees(-89, 89);
  std::uniform_int_distribution<int> sixty(0, 59);
  std::uniform_int_distribution<int> hourAngleSeconds(0, 86400);
  double worstAltitude = 0.0;
  double worstAzimuth = 0.0;
  int azimuthChecks = 0;
  for (int i = 0; i < 20000; ++i) {
    // Each component with the sign of the degrees, as an operator enters it.
    const int ld = latitudeDegrees(random);
    const int dd = declinationDegrees(random);
    const double ls = ld < 0 ? -1 : 1;
    const double ds = dd < 0 ? -1 : 1;
    // The minutes and seconds carry the sign because DmsToRadians adds them as given: -12 with +30
    // would mean -11.5 degrees.
    const double latitude = Dms(ld, ls * sixty(random), ls * sixty(random));
    const double declination = Dms(dd, ds * sixty(random), ds * sixty(random));
    const double hourAngle = HourAngleOf(hourAngleSeconds(random));

    const HorizontalPosition p = ComputeHorizontal(latitude, declination, hourAngle);
    double azimuth = 0.0;
    double altitude = 0.0;
    eraHd2ae(hourAngle, declination, latitude, &azimuth, &altitude);

    const double altitudeError = std::fabs(p.targetAltitude - altitude) * kArcsecPerRadian;
    // Near the zenith and the nadir the 32-bit sine decides.
    if (std::fabs(altitude) < 89.0 / 180 * ERFA_DPI) {
      worstAltitude = std::max(worstAltitude, altitudeError);
      EXPECT_LE(altitudeError, 0.5) << "lat " << latitude << " dec " << declination << " H " << hourAngle;
    }
    const double fromNorth = std::fabs(std::remainder(azimuth, ERFA_D2PI));
    const double fromSouth = std::fabs(std::remainder(azimuth - ERFA_DPI, ERFA_D2PI));
    const double oneDegree = ERFA_DPI / 180;
    // Near the meridian the cosine of the azimuth is almost flat, so a small error in it becomes a
    // large angle; near the zenith the azimuth itself loses its meaning.
    if (fromNorth > oneDegree && fromSouth > oneDegree && std::fabs(altitude) < 85 * oneDegree) {
      const double arc =
          std::fabs(std::remainder(p.targetAzimuth - azimuth, ERFA_D2PI)) * std::cos(altitude) * kArcsecPerRadian;
      worstAzimuth = std::max(worstAzimuth, arc);
      ++azimuthChecks;
      EXPECT_LE(arc, 3.0) << "lat " << latitude << " dec " << declination << " H " << hourAngle;
    }
  }
  // Shows that the exclusions above left most of the 20000 draws checked.
  EXPECT_GT(azimuthChecks, 15000);
  std::printf("worst altitude %.3f\", worst azimuth arc %.3f\"\n", worstAltitude, worstAzimuth);
}

}  // namespace
}  // namespace sky
