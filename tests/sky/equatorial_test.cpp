#include "sky/equatorial.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sky/conversions.h"
#include "sky/horizontal.h"

namespace sky {
namespace {

constexpr double kArcsecPerRadian = 180.0 * 3600.0 / ERFA_DPI;

double AngleBetween(double a, double b) { return std::fabs(std::remainder(a - b, ERFA_D2PI)); }

// Hour angle and declination against ERFA's eraAe2hd over the whole sky,
// latitudes between the poles; both use azimuth from north through east and
// hour angle growing westward.
TEST(EquatorialOf, AgreesWithErfa) {
  std::mt19937_64 random(4030);
  std::uniform_real_distribution<double> latitude(-1.55, 1.55);
  std::uniform_real_distribution<double> altitude(-ERFA_DPI / 2, ERFA_DPI / 2);
  std::uniform_real_distribution<double> azimuth(0.0, ERFA_D2PI);
  double worstHourAngle = 0.0, worstDeclination = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double phi = latitude(random), el = altitude(random), az = azimuth(random);
    double ha = 0.0, dec = 0.0;
    eraAe2hd(az, el, phi, &ha, &dec);
    const HourAngleDeclination ours = EquatorialOf(phi, el, az);
    ASSERT_GE(ours.hourAngle, 0.0);
    ASSERT_LT(ours.hourAngle, 2 * kPi);
    const double decError = std::fabs(ours.declination - dec) * kArcsecPerRadian;
    // The hour angle as an arc on the sky, which shrinks toward the poles.
    const double haError = AngleBetween(ours.hourAngle, ha) * std::cos(dec) * kArcsecPerRadian;
    worstDeclination = std::max(worstDeclination, decError);
    worstHourAngle = std::max(worstHourAngle, haError);
    EXPECT_LE(decError, 1e-6) << "phi " << phi << " el " << el << " az " << az;
    EXPECT_LE(haError, 1e-6) << "phi " << phi << " el " << el << " az " << az;
  }
  std::printf("worst hour angle %.2e\", worst declination %.2e\"\n", worstHourAngle, worstDeclination);
}

struct Direction {
  const char* name;
  double latitude, altitude, azimuth;  // degrees
  double hourAngle, declination;       // degrees
};

void PrintTo(const Direction& d, std::ostream* os) { *os << d.name; }

class EquatorialDirection : public ::testing::TestWithParam<Direction> {};

TEST_P(EquatorialDirection, LiesWhereTheSkyPutsIt) {
  const Direction& d = GetParam();
  const double toRadians = ERFA_DPI / 180;
  const HourAngleDeclination h = EquatorialOf(d.latitude * toRadians, d.altitude * toRadians, d.azimuth * toRadians);
  EXPECT_NEAR(h.hourAngle / toRadians, d.hourAngle, 1e-9);
  EXPECT_NEAR(h.declination / toRadians, d.declination, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cardinal, EquatorialDirection,
    ::testing::Values(Direction{"equator_on_the_meridian", 52, 38, 180, 0, 0},
                      Direction{"zenith", 52, 90, 0, 0, 52},
                      Direction{"due_west_horizon_at_equator", 0, 0, 270, 90, 0},
                      Direction{"due_east_horizon_at_equator", 0, 0, 90, 270, 0},
                      Direction{"north_below_pole", 52, 0, 0, 180, 38},
                      Direction{"southern_site_below_the_pole", -33, 20, 180, 180, -77}),
    [](const auto& info) { return std::string(info.param.name); });

// The forward conversion of the sky section and this one undo each other to
// well within a step of any mount (the forward one rounds through 32 bits).
TEST(EquatorialOf, UndoesTheHorizontalConversion) {
  std::mt19937_64 random(10001);
  std::uniform_real_distribution<double> latitude(-1.2, 1.2);
  std::uniform_real_distribution<double> declination(-1.5, 1.5);
  std::uniform_real_distribution<double> hourAngle(0.0, 2 * kPi);
  int checked = 0;
  for (int i = 0; i < 5000; ++i) {
    const double phi = latitude(random), dec = declination(random), ha = hourAngle(random);
    const HorizontalPosition p = ComputeHorizontal(phi, dec, ha);
    if (std::fabs(p.targetAltitude) > 1.5) continue;  // the zenith guard holds the altitude
    const HourAngleDeclination back = EquatorialOf(phi, p.targetAltitude, p.targetAzimuth);
    const double az = p.targetAzimuth;
    const double nearNorthOrSouth = std::min(AngleBetween(az, 0.0), AngleBetween(az, ERFA_DPI));
    // Near the meridian the 32-bit cosine of the azimuth decides (and within
    // 50" of it the guard holds the azimuth 71" off).
    if (nearNorthOrSouth < ERFA_DPI / 180) continue;
    EXPECT_LE(std::fabs(back.declination - dec) * kArcsecPerRadian, 0.5);
    EXPECT_LE(AngleBetween(back.hourAngle, ha) * std::cos(dec) * kArcsecPerRadian, 3.0);
    ++checked;
  }
  EXPECT_GT(checked, 3500);
}

struct RightAscensionCase {
  double localSiderealTime, hourAngleSeconds, rightAscension;
};

TEST(RightAscensionOf, WrapsIntoOneDay) {
  const RightAscensionCase cases[] = {
      {55390, 74774, 67016},         // the worked example of the sky section
      {0, 0, 0},        {3600, 7200, 82800}, {86399, 86399, 0},
      {-1138088.1458856666, 0, 71511.8541143334},  // an unwrapped sidereal time before the epoch
  };
  for (const auto& c : cases) {
    const double hourAngle = c.hourAngleSeconds / 86400 * 2 * kPi;
    EXPECT_NEAR(RightAscensionOf(c.localSiderealTime, hourAngle), c.rightAscension, 1e-6)
        << c.localSiderealTime << " " << c.hourAngleSeconds;
  }
}

}  // namespace
}  // namespace sky
