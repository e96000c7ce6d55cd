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
double HourAngleOf(double seconds) { return HourAngleRadians(seconds, 86400); }

struct HorizontalCase {
  const char* name;
  double latitude, declination, hourAngle;  // radians
  double altitude;
  HorizontalTriple altitudeTriple;
  double azimuth;
  HorizontalTriple azimuthTriple;
};

void PrintTo(const HorizontalCase& c, std::ostream* os) { *os << c.name; }

const HorizontalCase kCases[] = {
    {"worked",
     0.9116436459583707,
     0.6769017097019446,
     5.437718728692661,
     0.9473456791115427,
     {54, 16, 44},
     1.6139077087093627,
     {92, 28, 12}},
    // x becomes exactly 1; the guard holds the altitude 72" short.
    {"zenith", Dms(52, 14, 0), Dms(52, 14, 0), 0.0, 1.5704510598101804, {89, 58, 48}, 1.5705735014787836, {89, 59, 14}},
    // c becomes exactly -1; sin 0 is 0, so no reflection.
    {"upper culmination", Dms(52, 14, 0), Dms(20, 0, 0), 0.0, 0.0, {}, 3.1412473866050754, {179, 58, 48}},
    // sin pi is a tiny positive number for the inexact pi: reflected.
    {"lower culmination", Dms(52, 14, 0), Dms(60, 0, 0), HourAngleOf(43200), 0.0, {}, 6.282840040194865, {359, 58, 48}},
    // x about -2.8e-15: shows as below the horizon.
    {"equator six hours east", Dms(52, 14, 0), 0.0, HourAngleOf(64800), 0.0, {-1, 60, 0}, 0.0, {89, 60, 0}},
};

class HorizontalExample : public ::testing::TestWithParam<HorizontalCase> {};

TEST_P(HorizontalExample, GivesTheWorkedValues) {
  const HorizontalCase& c = GetParam();
  const HorizontalPosition p = ComputeHorizontal(c.latitude, c.declination, c.hourAngle);
  if (c.altitude != 0.0) {
    EXPECT_EQ(p.targetAltitude, c.altitude);
  }
  if (c.azimuth != 0.0) {
    EXPECT_EQ(p.targetAzimuth, c.azimuth);
  }
  if (c.altitudeTriple.degrees != 0.0) {
    EXPECT_EQ(p.altitudeTriple.degrees, c.altitudeTriple.degrees);
    EXPECT_EQ(p.altitudeTriple.minutes, c.altitudeTriple.minutes);
    EXPECT_EQ(p.altitudeTriple.seconds, c.altitudeTriple.seconds);
  }
  EXPECT_EQ(p.azimuthTriple.degrees, c.azimuthTriple.degrees);
  EXPECT_EQ(p.azimuthTriple.minutes, c.azimuthTriple.minutes);
  EXPECT_EQ(p.azimuthTriple.seconds, c.azimuthTriple.seconds);
}

INSTANTIATE_TEST_SUITE_P(Examples, HorizontalExample, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
  return name;
});

TEST(AltitudeSine, ThirtyTwoBitAndGuarded) {
  EXPECT_EQ(AltitudeSine(0.9116436459583707, 0.6769017097019446, 5.437718728692661), 0.8118686676025391f);
  EXPECT_EQ(AltitudeSine(Dms(52, 14, 0), Dms(52, 14, 0), 0.0), 0.99999994f);
  EXPECT_EQ(AltitudeSine(-Dms(52, 14, 0), -Dms(52, 14, 0), 0.0), 0.99999994f);
  EXPECT_EQ(AltitudeSine(Dms(52, 14, 0), -Dms(52, 14, 0), HourAngleOf(43200)), -0.99999994f);  // nadir
  EXPECT_NEAR(AltitudeSine(Dms(52, 14, 0), 0.0, HourAngleOf(64800)), -2.8e-15, 1e-15);
}

TEST(AzimuthCosine, ThirtyTwoBitAndGuarded) {
  EXPECT_EQ(AzimuthCosine(0.6769017097019446, 0.9116436459583707, 0.9473456791115427),
            static_cast<float>(-0.043098028749227524));
  const double latitude = Dms(52, 14, 0);
  const double declination = Dms(20, 0, 0);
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
  std::mt19937_64 random(52140);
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
    if (fromNorth > oneDegree && fromSouth > oneDegree && std::fabs(altitude) < 85 * oneDegree) {
      const double arc =
          std::fabs(std::remainder(p.targetAzimuth - azimuth, ERFA_D2PI)) * std::cos(altitude) * kArcsecPerRadian;
      worstAzimuth = std::max(worstAzimuth, arc);
      ++azimuthChecks;
      EXPECT_LE(arc, 3.0) << "lat " << latitude << " dec " << declination << " H " << hourAngle;
    }
  }
  EXPECT_GT(azimuthChecks, 15000);
  std::printf("worst altitude %.3f\", worst azimuth arc %.3f\"\n", worstAltitude, worstAzimuth);
}

}  // namespace
}  // namespace sky
