/*
 * Checks the refraction constants against ERFA and the size of the correction against known
 * amounts. It then checks that the apparent and true conversions undo each other, for altitude
 * alone and for hour angle with declination. Apart from the zero-pressure check, the tests share
 * one set of constants for the default pressure and temperature, and pass angles in radians.
 */
#include "sky/refraction.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>

namespace sky {
namespace {

constexpr double kArcsec = ERFA_DAS2R;
const RefractionConstants kDefault = RefractionConstantsFor(kDefaultPressureHpa, kDefaultTemperatureC);

TEST(Refraction, TakesErfasConstants) {
  double a = 0, b = 0;
  // The last two arguments are relative humidity and wavelength in micrometres. The comparison is
  // exact, so the default pressure and temperature must be 1010 and 10.
  eraRefco(1010, 10, 0.5, 0.55, &a, &b);
  EXPECT_EQ(kDefault.aRad, a);
  EXPECT_EQ(kDefault.bRad, b);
  EXPECT_EQ(RefractionConstantsFor(0, 10).aRad, 0.0);
}

TEST(Refraction, RaisesByTheKnownAmounts) {
  const std::pair<double, double> cases[] = {{45, 58}, {20, 158}, {10, 317}};  // apparent altitude, arcsec
  for (auto [altitudeDeg, arcsec] : cases) {
    EXPECT_NEAR(RefractionAt(kDefault, altitudeDeg * ERFA_DD2R) / kArcsec, arcsec, 0.03 * arcsec) << altitudeDeg;
  }
  EXPECT_NEAR(RefractionAt(kDefault, ERFA_DPI / 2), 0.0, 1e-15);
  // Held below 3 degrees.
  EXPECT_EQ(RefractionAt(kDefault, -0.1), RefractionAt(kDefault, 3 * ERFA_DD2R));
}

TEST(Refraction, ApparentAndTrueAltitudeAreInverse) {
  // Starting at -5 degrees takes the round trip through the range where the refraction is held
  // constant, as well as across its edge.
  for (double deg = -5; deg <= 90; deg += 2.5) {
    const double trueAltitude = deg * ERFA_DD2R;
    const double apparent = ApparentAltitude(kDefault, trueAltitude);
    EXPECT_GE(apparent, trueAltitude);
    EXPECT_NEAR(TrueAltitude(kDefault, apparent), trueAltitude, 1e-12) << deg;
  }
}

// The equatorial path moves the place only in altitude, by the same amount.
TEST(Refraction, EquatorialPathRaisesTheAltitude) {
  const double latitude = 52.2 * ERFA_DD2R;
  for (double h : {-2.0, -0.5, 0.3, 1.7, 3.0}) {
    for (double d : {-0.2, 0.3, 0.9, 1.4}) {
      double az0 = 0, el0 = 0, az1 = 0, el1 = 0;
      eraHd2ae(h, d, latitude, &az0, &el0);
      const EquatorialPlace apparent = ApparentEquatorial(kDefault, latitude, {h, d});
      eraHd2ae(apparent.hourAngleRad, apparent.declinationRad, latitude, &az1, &el1);
      EXPECT_NEAR(el1, ApparentAltitude(kDefault, el0), 1e-12);
      // Azimuths near north can come out on either side of the 0 to 2 pi seam, so the difference
      // is reduced by a full turn before it is compared.
      EXPECT_NEAR(std::remainder(az1 - az0, 2 * ERFA_DPI), 0, 1e-9);
      EXPECT_NEAR(apparent.hourAngleRad, h, 0.01);
      const EquatorialPlace back = TrueEquatorial(kDefault, latitude, apparent);
      EXPECT_NEAR(back.hourAngleRad, h, 1e-10);
      EXPECT_NEAR(back.declinationRad, d, 1e-11);
    }
  }
}

}  // namespace
}  // namespace sky
