/*
 * Pins down the conversions between clock times, sexagesimal triples, seconds and radians, largely
 * with exact equality, so that a change in rounding or number width shows. Triples going in are
 * summed with each component's own sign, while results going out are split from a floored leading
 * part with the rest counted upward. The text forms share one reader, which takes the decimal
 * separator and reports unreadable parts.
 */
#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sky {
namespace {

TEST(Pi, IsTheDoubleNearestTheFifteenDigitValue) {
  EXPECT_EQ(kPi, 3.14159265358979);
  // Seven units in the last place below the double nearest the true pi.
  double p = kPi;
  for (int i = 0; i < 7; ++i) p = std::nextafter(p, 4.0);
  EXPECT_EQ(p, M_PI);
}

struct ClockCase {
  int hour, minute, second;
  double seconds;
  NumberKind kind;
};

TEST(ClockSeconds, WholeSecondsOfTheDayWidenedPast32767) {
  // 9:06:07 is 32400 + 367 = 32767, the largest 16-bit value; one second later the kind must widen
  // to Int32.
  const ClockCase cases[] = {
      {0, 0, 0, 0, NumberKind::Int16},      {9, 6, 7, 32767, NumberKind::Int16},    {9, 6, 8, 32768, NumberKind::Int32},
      {22, 0, 0, 79200, NumberKind::Int32}, {23, 59, 59, 86399, NumberKind::Int32},
  };
  for (const auto& c : cases) {
    const Tagged s = ClockSeconds({2004, 7, 3, c.hour, c.minute, c.second});
    EXPECT_EQ(s.value(), c.seconds);
    EXPECT_EQ(s.kind(), c.kind) << c.seconds;
  }
}

struct DmsCase {
  double degrees, minutes, seconds;
  // The longitude test reuses this struct and keeps its expected seconds here.
  double radians;
};

TEST(DmsToRadians, EachComponentKeepsItsOwnSign) {
  const DmsCase cases[] = {
      {0, 0, 0, 0.0},
      {-12, 30, 0, -0.20071286397934768},  // -11.5 degrees
      {52, 14, 0, 0.9116436459583707},
      {38, 47, 1, 0.6769017097019446},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DmsToRadians(c.degrees, c.minutes, c.seconds), c.radians) << c.degrees << ' ' << c.minutes;
  }
  // With the minus on both components the minutes add to the size: -12.5 degrees, against -11.5
  // for -12 and +30 above.
  EXPECT_NEAR(DmsToRadians(-12, -30, 0), -12.5 / 180 * kPi, 1e-16);
  EXPECT_NEAR(DmsToRadians(0, 0, -36), -0.01 / 180 * kPi, 1e-18);
}

TEST(HmsToSeconds, HoursMinutesSecondsInOrder) {
  EXPECT_EQ(HmsToSeconds(5, 35, 17), 20117.0);
  EXPECT_EQ(HmsToSeconds(18, 36, 56), 67016.0);
  EXPECT_EQ(HmsToSeconds(-1, 30, 0), -1800.0);
}

TEST(LongitudeToSeconds, OneDegreeIs240Seconds) {
  // A degree is 240 s, an arc-minute 4 s and an arc-second 1/15 s: 16 55 30 gives 3840 + 220 + 2 =
  // 4062.
  const DmsCase cases[] = {
      {21, 0, 0, 5040.0}, {16, 55, 30, 4062.0}, {16, 55, 31, 4062.066666666667}, {359, 59, 59, 86399.93333333333},
      {0, 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongitudeToSeconds(c.degrees, c.minutes, c.seconds), c.radians) << c.degrees;
  }
}

TEST(TextForms, ReadByTheSeparatorAndNameTheUnreadableText) {
  EXPECT_EQ(DmsToRadians(TripleTexts{"52", "14", "0"}, '.'), 0.9116436459583707);
  EXPECT_EQ(HmsToSeconds(TripleTexts{" 5", "35", "17,5"}, ','), 20117.5);
  EXPECT_EQ(LongitudeToSeconds(TripleTexts{"12,5", "0", "0"}, ','), 3000.0);
  // A point is refused when the separator is a comma, and an empty part below is refused too, not
  // read as 0.
  EXPECT_EQ(LongitudeToSeconds(TripleTexts{"12.5", "0", "0"}, ','), std::nullopt);
  EXPECT_EQ(DmsToRadians(TripleTexts{"52", "", "0"}, '.'), std::nullopt);
  EXPECT_EQ(HmsToSeconds(TripleTexts{"x", "1", "2"}, '.'), std::nullopt);

  // One bad part does not stop the reading: each part has its own flag, and the 52 is still
  // delivered.
  const TripleRead read = ReadTriple({"52", "abc", ""}, '.');
  EXPECT_FALSE(read.ok());
  EXPECT_FALSE(read.unreadable[0]);
  EXPECT_TRUE(read.unreadable[1]);
  EXPECT_TRUE(read.unreadable[2]);
  EXPECT_EQ(read.value.degreesOrHours, 52.0);
  EXPECT_TRUE(ReadTriple({"-12", "+30", " 0 "}, '.').ok());
}

struct HmsCase {
  double t;
  double hours, minutes, seconds;
};

TEST(SecondsToHms, WholePartsFromTheTopDown) {
  // Hours are floored and the rest is positive: -100 s is -1 h plus 3500 s, or 58 min 20 s. A
  // fraction of a second is dropped, as in 45296.7.
  const HmsCase cases[] = {
      {45296.7, 12, 34, 56},
      {86400, 24, 0, 0},  // no wrap
      {-100, -1, 58, 20},
      {0, 0, 0, 0},
      {20117, 5, 35, 17},
      {86399, 23, 59, 59},
      {-1071805.1458856666, -298, 16, 34},
  };
  for (const auto& c : cases) {
    const HmsTriple hms = SecondsToHms(c.t);
    EXPECT_EQ(hms.hours, c.hours) << c.t;
    EXPECT_EQ(hms.minutes, c.minutes) << c.t;
    EXPECT_EQ(hms.seconds, c.seconds) << c.t;
  }
}

struct RadiansCase {
  double radians;
  double degrees;
  float minutes, seconds;
};

double FromDegrees(double d) { return d * 2 * kPi / 360; }

TEST(RadiansToDms, ThirtyTwoBitMinutesAndSeconds) {
  // 10.99999999 degrees leaves 59.9999994 minutes. Floats near 60 lie about 4e-6 apart, so this
  // rounds to 60 and no seconds remain. With one 9 fewer, 59.999994 stays below 60 and reads 59
  // 59.
  const RadiansCase cases[] = {
      {0.5, 28, 38, 52},
      {-0.1, -6, 16, 13},
      {0.0, 0, 0, 0},
      {FromDegrees(10.99999999), 10, 60, 0},  // minutes rounded up to 60
      {FromDegrees(10.9999999), 10, 59, 59},
      {FromDegrees(-0.5), -1, 30, 0},
      {0.9473456791115427, 54, 16, 44},
      {1.6139077087093627, 92, 28, 12},
  };
  for (const auto& c : cases) {
    const DmsTriple dms = RadiansToDms(c.radians);
    EXPECT_EQ(dms.degrees, c.degrees) << c.radians;
    EXPECT_EQ(dms.minutes, c.minutes) << c.radians;
    EXPECT_EQ(dms.seconds, c.seconds) << c.radians;
  }
}

}  // namespace
}  // namespace sky
