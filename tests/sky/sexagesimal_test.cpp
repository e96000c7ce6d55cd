// Sexagesimal texts: the carry through every field, one sign for the whole
// value, the sign of a value that rounds to zero, the day's wrap, and the
// styles the window and the clients see.

#include "sky/sexagesimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerArcsec = kPi / 648000.0;

const sky::SexagesimalStyle kClock{sky::SexagesimalStyle::Sign::MinusOnly, 2, 2, ":", ":", ""};
const sky::SexagesimalStyle kSigned{sky::SexagesimalStyle::Sign::PlusOrMinus, 2, 2, ":", ":", ""};
const sky::SexagesimalStyle kDegrees{sky::SexagesimalStyle::Sign::PlusOrMinus, 2, 2, "°", "′", "″"};
const sky::SexagesimalStyle kPlainDegrees{sky::SexagesimalStyle::Sign::MinusOnly, 1, 1, "° ", "′ ", "″"};
const sky::SexagesimalStyle kSite{sky::SexagesimalStyle::Sign::MinusOnly, 2, 2, " ", "", ""};

struct SecondsCase {
  double seconds;
  int resolution;
  int64_t period;
  const sky::SexagesimalStyle* style;
  const char* text;
};

class SecondsText : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsText, IsAsShown) {
  const SecondsCase& c = GetParam();
  EXPECT_EQ(sky::Format(sky::SplitSeconds(c.seconds, c.resolution, c.period), *c.style), c.text)
      << c.seconds << " s to " << c.resolution;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SecondsText,
    ::testing::Values(
        // hh:mm:ss.s of a day: the carry from the tenth up to the hour and
        // across midnight, and a negative time wrapped into the day.
        SecondsCase{59.99995, 1, 24, &kClock, "00:01:00.0"}, SecondsCase{59.94, 1, 24, &kClock, "00:00:59.9"},
        SecondsCase{3599.96, 1, 24, &kClock, "01:00:00.0"}, SecondsCase{86399.96, 1, 24, &kClock, "00:00:00.0"},
        SecondsCase{-0.04, 1, 24, &kClock, "00:00:00.0"}, SecondsCase{-0.05, 1, 24, &kClock, "23:59:59.9"},
        SecondsCase{45296.75, 1, 24, &kClock, "12:34:56.8"}, SecondsCase{86400.0 + 61.0, 0, 24, &kClock, "00:01:01"},
        SecondsCase{59.5, 0, 24, &kClock, "00:01:00"},
        // ±dd:mm:ss: a value that rounds to zero has no minus.
        SecondsCase{-0.4, 0, 0, &kSigned, "+00:00:00"}, SecondsCase{-0.6, 0, 0, &kSigned, "-00:00:01"},
        SecondsCase{-1799.5, 0, 0, &kSigned, "-00:30:00"}, SecondsCase{-323999.5, 0, 0, &kSigned, "-90:00:00"},
        SecondsCase{187387.0, 0, 0, &kSigned, "+52:03:07"},
        // One sign for the whole value, no padding, as a message reads.
        SecondsCase{-60178.0, 0, 0, &kPlainDegrees, "-16° 42′ 58″"},
        SecondsCase{-1800.0, 0, 0, &kPlainDegrees, "-0° 30′ 0″"},
        SecondsCase{79200.0, 0, 0, &kPlainDegrees, "22° 0′ 0″"},
        // Whole minutes (no seconds field) and ten seconds.
        SecondsCase{187170.0, -2, 0, &kSite, "52 00"}, SecondsCase{187169.9, -2, 0, &kSite, "51 59"},
        SecondsCase{125.0, -1, 0, &kClock, "00:02:10"},
        // Nine decimals.
        SecondsCase{1.0000000004, 9, 0, &kClock, "00:00:01.000000000"},
        SecondsCase{1.9999999996, 9, 0, &kClock, "00:00:02.000000000"}));

TEST(SexagesimalParts, CarryReachesEveryField) {
  // 359°59′59.95″ to the tenth is 360° whole; the parts say so, not 59.10.
  const sky::Sexagesimal parts = sky::SplitSeconds(1295999.95, 1);
  EXPECT_EQ(parts.units, 360);
  EXPECT_EQ(parts.minutes, 0);
  EXPECT_EQ(parts.seconds, 0);
  EXPECT_EQ(parts.fraction, 0);
  EXPECT_FALSE(parts.negative);
}

struct RadiansCase {
  double arcseconds;
  const char* degrees;
};

class RadiansText : public ::testing::TestWithParam<RadiansCase> {};

TEST_P(RadiansText, DegreesAndHoursAgree) {
  const RadiansCase& c = GetParam();
  const double radians = c.arcseconds * kRadPerArcsec;
  EXPECT_EQ(sky::Format(sky::DegreesOf(radians, 0), kDegrees), c.degrees);
  // The same angle in time: 15 arc-seconds to the second of time.
  const sky::Sexagesimal hours = sky::HoursOf(radians, 1, 24);
  const double timeSeconds = std::fmod(std::fmod(c.arcseconds / 15.0, 86400.0) + 86400.0, 86400.0);
  EXPECT_NEAR(static_cast<double>(hours.units * 3600 + hours.minutes * 60 + hours.seconds) + hours.fraction / 10.0,
              std::fmod(std::round(timeSeconds * 10.0) / 10.0, 86400.0), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, RadiansText,
                         ::testing::Values(RadiansCase{-0.3, "+00°00′00″"}, RadiansCase{-0.7, "-00°00′01″"},
                                           RadiansCase{-60178.0, "-16°42′58″"}, RadiansCase{324000.0, "+90°00′00″"},
                                           RadiansCase{187199.6, "+52°00′00″"}, RadiansCase{45.0, "+00°00′45″"}));

}  // namespace
