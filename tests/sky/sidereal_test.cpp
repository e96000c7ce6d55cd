/*
 * Checks the path from typed coordinates to shown sidereal time and hour angle. ReadSkyTexts turns
 * texts into values, ComputeSky combines them with a clock reading and the summer-time box, and
 * ShowSkyBoxes turns the result into texts. Fixed examples pin each stage exactly, while ERFA's
 * mean sidereal time serves as an independent reference, compared modulo a day. LocalSiderealTime
 * is also called directly to see the value before WrapSiderealTime rounds it to whole seconds.
 */
#include "sky/sidereal.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <random>

namespace sky {
namespace {

constexpr double kSecondsPerRadian = 86400.0 / ERFA_D2PI;

// Greenwich mean sidereal time plus the longitude, by ERFA, seconds 0..86400.
// The clock is local civil time, 1 h (summer 2 h) ahead of UT; UT1 and TT are
// both taken as that UT.
double ErfaLocalSiderealTime(const ClockReading& r, int summerTime, double longitudeDegrees) {
  double jd0 = 0.0;
  double mjd = 0.0;
  eraCal2jd(r.year, r.month, r.day, &jd0, &mjd);
  // Early clock times make the day fraction negative, which simply reaches back into the previous
  // UT day. At 00:30 without summer time it is -1800 / 86400, so no calendar step is needed.
  const double ut = mjd + (((r.hour * 60 + r.minute) * 60 + r.second) - 3600.0 * (1 + summerTime)) / 86400.0;
  // A degree of longitude is 86400 / 360 = 240 seconds of time.
  const double lst = eraGmst06(jd0, ut, jd0, ut) * kSecondsPerRadian + longitudeDegrees * 240.0;
  return std::fmod(lst, 86400.0);
}

// a - b reduced to -43200..43200.
double DifferenceModDay(double a, double b) { return std::remainder(a - b, 86400.0); }

double Degrees(const Triple& t) { return t.degreesOrHours + t.minutes / 60 + t.seconds / 3600; }

// Latitude and declination are fixed because sidereal time and hour angle do not depend on them.
// The default right ascension, 67016 s, serves tests that look only at sidereal time.
SkyValues Place(const Triple& longitude, const Triple& rightAscension = {18, 36, 56}) {
  return SkyValues{longitude, {52, 14, 0}, rightAscension, {38, 47, 1}};
}

TEST(SiderealConstants, EpochSiderealTimeIsErfasAtZeroHoursUt) {
  double jd0 = 0.0;
  double mjd = 0.0;
  ASSERT_EQ(eraCal2jd(1993, 9, 23, &jd0, &mjd), 0);
  // The same UT is passed as UT1 and as TT, the convention ErfaLocalSiderealTime also follows, so
  // the constant and the reference agree at the epoch.
  EXPECT_NEAR(kSiderealTimeAtEpoch, eraGmst06(jd0, mjd, jd0, mjd) * kSecondsPerRadian, 1e-6);
}

// A trim of 5000 is neutral, and each unit away from it changes the gain by 1/40000 of the nominal
// value. The ends of the range are therefore an eighth away: 236.555368 / 8 = 29.569421, giving
// 206.985947 at 0 and 266.124789 at 10000.
TEST(SiderealConstants, NominalGainIsTheSolarDaysGain) {
  EXPECT_NEAR(kNominalSiderealGain, 86400 * 0.002737909350795, 5e-7);
  EXPECT_EQ(SiderealGainForTrim(5000), kNominalSiderealGain);
  EXPECT_EQ(ShowDouble(SiderealGainForTrim(5000), ','), "236,555368");
  EXPECT_EQ(ShowDouble(SiderealGainForTrim(0), '.'), "206.985947");
  EXPECT_EQ(ShowDouble(SiderealGainForTrim(10000), '.'), "266.124789");
  // One unit of trim: nominal / 40000.
  EXPECT_NEAR(SiderealGainForTrim(5001) - SiderealGainForTrim(5000), 0.0059138842, 1e-12);
}

// One input row with the expected result of each stage. localSiderealTime is the value after the
// wrap, and siderealKind tells whether the wrap acted: Int32 when it did, Float64 when the value
// passed through unrounded.
struct ExampleCase {
  const char* name;
  ClockReading reading;
  Triple longitude;
  Triple rightAscension;
  int16_t summerTimeBox;
  float localMeanTime;
  double daysSinceEpoch;
  double localSiderealTime;
  NumberKind siderealKind;
  double hourAngleSeconds;
  HmsTriple siderealTriple;
  HmsTriple hourAngleTriple;
};

// The examples of the sky section with standard mean sidereal time. Each is
// also checked against ERFA below.
// clang-format off
const ExampleCase kExamples[] = {
    // 22:00 summer time is 20:00 UT; ERFA: 16 h 12 m 42.98 s.
    {"worked", {2004, 7, 3, 22, 0, 0}, {21, 0, 0}, {18, 36, 56}, 1, 77040.0f, 3936, 58363, NumberKind::Int32,
     77747, {16, 12, 43}, {21, 35, 47}},
    // 76062.06666666667 held as 76062.0703125; ERFA: 57385.047 s.
    {"32-bit mean time", {2004, 7, 3, 22, 0, 0}, {16, 55, 31}, {18, 36, 56}, 1, 76062.0703125f, 3936, 57385,
     NumberKind::Int32, 76769, {15, 56, 25}, {21, 19, 29}},
    // 0 h UT of the epoch date at Greenwich: the epoch's own sidereal time.
    {"epoch", {1993, 9, 23, 1, 0, 0}, {0, 0, 0}, {5, 35, 17}, 0, 0.0f, 0, 443.925333, NumberKind::Float64,
     443.925333 - 20117 + 86400, {0, 7, 23}, {18, 32, 6}},
    {"epoch plus a day", {1993, 9, 24, 1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0.0f, 1, 443.925333 + 236.555368,
     NumberKind::Float64, 443.925333 + 236.555368, {0, 11, 20}, {0, 11, 20}},
    // Before the epoch: negative and not wrapped; the hour angle is raised
    // once and stays negative.
    {"1980", {1980, 1, 1, 12, 0, 0}, {21, 0, 0}, {5, 35, 17}, 0, 44640.0f, -5014, -1140896.2686086667,
     NumberKind::Float64, -1140896.2686086667 - 20117 + 86400, {-317, 5, 3}, {-299, 29, 46}},
    // Grayed counts as ticked.
    {"grayed", {2004, 7, 3, 22, 0, 0}, {21, 0, 0}, {18, 36, 56}, 2, 77040.0f, 3936, 58363, NumberKind::Int32,
     77747, {16, 12, 43}, {21, 35, 47}},
};
// clang-format on

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class SiderealExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(SiderealExample, MatchesTheRecomputedValuesAndErfa) {
  const ExampleCase& c = GetParam();
  // In the worked row 22:00 less two hours is 72000 s, and 21 degrees add 5040, giving a mean time
  // of 77040. Adding the epoch's 443.925 and a gain of 236.555368 for each of 3936 + 72000/86400
  // days makes about 1008762.98. That rounds to 1008763, and the remainder by 86400 is 58363. Less
  // the right ascension 67016 it is -8653, raised by a day to 77747.
  const std::optional<SkyOutputs> out =
      ComputeSky(Place(c.longitude, c.rightAscension), c.reading, c.summerTimeBox, SkyConstants{});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->summerTime, c.summerTimeBox >= 1 ? 1 : 0);
  EXPECT_EQ(out->localMeanTime, c.localMeanTime);
  EXPECT_EQ(out->daysSinceEpoch, c.daysSinceEpoch);
  EXPECT_EQ(out->localSiderealTime.value(), c.localSiderealTime);
  EXPECT_EQ(out->localSiderealTime.kind(), c.siderealKind);
  // The table builds some of these from sums, whose last bits may differ with the order of the
  // additions, so a few units in the last place are allowed.
  EXPECT_DOUBLE_EQ(out->hourAngleSeconds, c.hourAngleSeconds);
  EXPECT_EQ(out->hourAngle, HourAngleRadians(out->hourAngleSeconds, 86400));
  // Negative times are floored at the hour, and the minutes and seconds count upward from there.
  // In the 1980 row -1140896.27 s is -317 h, which is -1141200 s, plus 303.73 s, shown as 5 min 3
  // s.
  EXPECT_EQ(out->siderealTriple.hours, c.siderealTriple.hours);
  EXPECT_EQ(out->siderealTriple.minutes, c.siderealTriple.minutes);
  EXPECT_EQ(out->siderealTriple.seconds, c.siderealTriple.seconds);
  EXPECT_EQ(out->hourAngleTriple.hours, c.hourAngleTriple.hours);
  EXPECT_EQ(out->hourAngleTriple.minutes, c.hourAngleTriple.minutes);
  EXPECT_EQ(out->hourAngleTriple.seconds, c.hourAngleTriple.seconds);

  const double erfa = ErfaLocalSiderealTime(c.reading, out->summerTime, Degrees(c.longitude));
  EXPECT_LE(std::fabs(DifferenceModDay(out->localSiderealTime.value(), erfa)), 0.5);
}

// GoogleTest test names may hold only letters, digits and underscores, so other characters are
// replaced: "32-bit mean time" becomes 32_bit_mean_time. Example names must stay distinct after
// this replacement.
INSTANTIATE_TEST_SUITE_P(Examples, SiderealExample, ::testing::ValuesIn(kExamples), [](const auto& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
  return name;
});

TEST(ShowSkyBoxes, ShowsTheWholeTriples) {
  const auto out = ComputeSky(Place({21, 0, 0}), {2004, 7, 3, 22, 0, 0}, 1, SkyConstants{});
  ASSERT_TRUE(out);
  const SkyBoxTexts t = ShowSkyBoxes(*out, ',');
  EXPECT_EQ(t.siderealHours + ":" + t.siderealMinutes + ":" + t.siderealSeconds, "16:12:43");
  EXPECT_EQ(t.hourAngleHours + ":" + t.hourAngleMinutes + ":" + t.hourAngleSeconds, "21:35:47");
}

TEST(WrapSiderealTime, OnlyAboveADayAndToWholeSeconds) {
  struct WrapCase {
    double in;
    double out;
    NumberKind kind;
  };
  // Above a day the value is rounded first and reduced afterwards, so 86401.5 becomes 86402 and
  // then 2. Values of a day or less, including negative ones, keep their fraction and their kind.
  const WrapCase cases[] = {
      {86400.0, 86400.0, NumberKind::Float64},  // not wrapped: shows 24, 0, 0
      {86399.9, 86399.9, NumberKind::Float64},
      {86400.5, 0.0, NumberKind::Int32},  // 86400.5 rounds to 86400
      {86401.5, 2.0, NumberKind::Int32},
      {1005789.9871618333, 55390.0, NumberKind::Int32},
      {-1140896.2686086667, -1140896.2686086667, NumberKind::Float64},
  };
  for (const auto& c : cases) {
    const std::optional<Tagged> w = WrapSiderealTime(c.in, 86400);
    ASSERT_TRUE(w) << c.in;
    EXPECT_EQ(w->value(), c.out) << c.in;
    EXPECT_EQ(w->kind(), c.kind) << c.in;
  }
  const HmsTriple day = SecondsToHms(WrapSiderealTime(86400, 86400)->value());
  EXPECT_EQ(day.hours, 24);
  // 3e9 exceeds the 32-bit range that the remainder works in, so there is no wrapped value to
  // return.
  EXPECT_EQ(WrapSiderealTime(3e9, 86400), std::nullopt);
}

TEST(HourAngle, CorrectedAtMostOnceEachWay) {
  struct HourAngleCase {
    Tagged siderealTime;
    double rightAscension;
    double hourAngleSeconds;
  };
  // The difference gets one day added when negative, or one day taken off when above a day. 100 -
  // 200 = -100 becomes 86300, and 86399 + 10 = 86409 becomes 9.
  const HourAngleCase cases[] = {
      {Tagged::Int32(20117), 20117, 0},       {Tagged::Float64(86400), 0, 86400},  // stays 86400
      {Tagged::Int16(100), 200, 86300},       {Tagged::Int32(86399), -10, 9},
      {Tagged::Float64(-200000), 0, -113600},  // raised once, still negative
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HourAngleSeconds(c.siderealTime, c.rightAscension, 86400), c.hourAngleSeconds);
  }
  EXPECT_EQ(HourAngleRadians(0, 86400), 0.0);
  EXPECT_EQ(HourAngleRadians(43200, 86400), kPi);
  // A full day maps to a full turn and is not folded back to 0, matching the hour angle that stays
  // at 86400.
  EXPECT_EQ(HourAngleRadians(86400, 86400), 2 * kPi);
}

TEST(ZoneShift, OneHourOrTwoWithSummerTime) {
  EXPECT_EQ(ZoneShift(0), 3600.0f);
  EXPECT_EQ(ZoneShift(1), 7200.0f);
}

// Second by second across the clock's midnight and the UT midnight, the
// sidereal time before the wrap runs on by 1.0027379 s (modulo a day): the
// date and the fraction of the day never disagree.
TEST(SiderealContinuity, RunsEvenlyAcrossMidnights) {
  const Triple longitudes[] = {{0, 0, 0}, {21, 0, 0}, {359, 59, 59}};
  for (int summer = 0; summer <= 1; ++summer) {
    for (const Triple& lon : longitudes) {
      // Eight hours from 20:00 on New Year's Eve cross the clock's midnight, which also changes
      // the year, and then the UT midnight at 01:00, or at 02:00 with summer time.
      FixedClock clock({2004, 12, 31, 20, 0, 0});
      double previous = 0.0;
      double worst = 0.0;
      for (int i = 0; i <= 8 * 3600; ++i, clock.Advance(1)) {
        const auto out = ComputeSky(Place(lon), clock.Now(), static_cast<int16_t>(summer), SkyConstants{});
        ASSERT_TRUE(out);
        // The unwrapped value is computed again from the outputs because the wrapped one is in
        // whole seconds, and its steps would hide an error of a few hundredths.
        const double lst =
            LocalSiderealTime(out->localMeanTime, out->longitudeSeconds, out->daysSinceEpoch, SkyConstants{});
        // The first pass has no predecessor to compare with. Each step involves two rounded mean
        // times, so the noise stays within 2/128 = 0.0156 s, under the limit of 0.02.
        if (i > 0) worst = std::max(worst, std::fabs(DifferenceModDay(lst, previous) - 1.0027379093));
        previous = lst;
      }
      // The 32-bit mean time rounds by up to 1/128 s each time.
      EXPECT_LT(worst, 0.02) << "summer " << summer << " longitude " << lon.degreesOrHours;
    }
  }
}

// Local sidereal time against ERFA's mean sidereal time plus the longitude
// over 1980-2100 at the nominal gain: every clock time, both summer-time
// states, longitudes 0..359 59 59.
class SiderealAgainstErfa : public ::testing::Test {
 protected:
  // Compares one case with ERFA twice, after and before the wrap. The wrap's rounding adds up to
  // half a second to a model error of at most 0.1, which leaves room below the 1 s limit. The
  // worst values are updated before the EXPECTs, so the printed summary includes failing cases. A
  // failed ASSERT here leaves only this call, not the calling test.
  void Check(const ClockReading& reading, int16_t summer, const Triple& lon) {
    const auto out = ComputeSky(Place(lon), reading, summer, SkyConstants{});
    ASSERT_TRUE(out);
    const double erfa = ErfaLocalSiderealTime(reading, out->summerTime, Degrees(lon));
    const double unwrapped =
        LocalSiderealTime(out->localMeanTime, out->longitudeSeconds, out->daysSinceEpoch, SkyConstants{});
    const double error = std::fabs(DifferenceModDay(out->localSiderealTime.value(), erfa));
    const double modelError = std::fabs(DifferenceModDay(unwrapped, erfa));
    worst_ = std::max(worst_, error);
    worstModel_ = std::max(worstModel_, modelError);
    EXPECT_LE(error, 1.0) << reading.year << '-' << reading.month << '-' << reading.day << ' ' << reading.hour << ':'
                          << reading.minute << ':' << reading.second << " lon " << Degrees(lon);
    // Before the wrap's rounding to whole seconds the formula is much closer.
    EXPECT_LE(modelError, 0.1);
  }
  // GoogleTest builds a new fixture object for each test, so these maxima cover one test's cases
  // and start again from 0 in the next.
  double worst_ = 0.0;
  double worstModel_ = 0.0;
};

TEST_F(SiderealAgainstErfa, WithinOneSecondOnTheEdges) {
  const ClockReading dates[] = {{1980, 1, 1}, {1993, 9, 22}, {1993, 9, 23}, {2000, 2, 29}, {2100, 12, 31}};
  // 3599 and 3600 lie on either side of the UT midnight without summer time, 7199 and 7200 on
  // either side of it with summer time.
  const int times[] = {0, 3599, 3600, 7199, 7200, 43200, 86399};
  const Triple longitudes[] = {{0, 0, 0}, {0, 0, 1}, {180, 0, 0}, {359, 59, 59}};
  for (ClockReading r : dates) {
    for (const int t : times) {
      r.hour = t / 3600;
      r.minute = t / 60 % 60;
      r.second = t % 60;
      // 2 is the grayed state of the box, which must give the same result as 1.
      for (int16_t summer = 0; summer <= 2; ++summer) {
        for (const Triple& lon : longitudes) Check(r, summer, lon);
      }
    }
  }
  std::printf("edges: worst %.3f s, before the wrap %.3f s\n", worst_, worstModel_);
}

TEST_F(SiderealAgainstErfa, WithinOneSecondOnRandomCases) {
  // The fixed seed makes a failure repeatable with the same standard library. The distributions
  // are not specified bit for bit, so another library may draw other cases.
  std::mt19937_64 random(20040703);
  // Both ends are included, so the last day of 2100 can be drawn.
  std::uniform_int_distribution<int64_t> day(DateSerial(1980, 1, 1), DateSerial(2100, 12, 31));
  std::uniform_int_distribution<int> second(0, 86399);
  std::uniform_int_distribution<int> summer(0, 1);
  std::uniform_int_distribution<int> degrees(0, 359);
  std::uniform_int_distribution<int> sixty(0, 59);
  for (int i = 0; i < 5000; ++i) {
    const ClockReading reading = ReadingFromDayZero(day(random) * 86400 + second(random));
    const int16_t s = static_cast<int16_t>(summer(random));
    const Triple lon{static_cast<double>(degrees(random)), static_cast<double>(sixty(random)),
                     static_cast<double>(sixty(random))};
    Check(reading, s, lon);
  }
  std::printf("random: worst %.3f s, before the wrap %.3f s\n", worst_, worstModel_);
}

TEST(ReadSkyTexts, NamesEveryTextThatIsNotANumber) {
  // One empty text and one with letters, in different triples: both must be reported from a single
  // call, and no values are returned even though the other ten texts are readable.
  SkyTexts texts{{"21", "0", "0"}, {"52", "14", ""}, {"18", "abc", "56"}, {"38", "47", "1"}};
  const SkyTextsRead bad = ReadSkyTexts(texts, '.');
  EXPECT_FALSE(bad.values);
  EXPECT_EQ(bad.unreadable.count(), 2u);
  EXPECT_TRUE(bad.Unreadable(SkyField::LatitudeSeconds));
  EXPECT_TRUE(bad.Unreadable(SkyField::RightAscensionMinutes));

  texts.latitude.seconds = "0";
  texts.rightAscension.minutes = "36";
  // The separator changes to a comma for the second read, so this text also proves that the
  // argument is honoured; the texts without a separator read the same either way.
  texts.longitude.degreesOrHours = "21,0";
  const SkyTextsRead good = ReadSkyTexts(texts, ',');
  ASSERT_TRUE(good.values);
  EXPECT_TRUE(good.unreadable.none());
  const auto out = ComputeSky(*good.values, {2004, 7, 3, 22, 0, 0}, 1, SkyConstants{});
  ASSERT_TRUE(out);
  // 21 degrees * 240 s = 5040 s, and 18 h 36 min 56 s = 67016 s. Latitude and declination come out
  // in radians, 52 degrees 14 minutes being about 0.91164.
  EXPECT_EQ(out->longitudeSeconds, 5040.0);
  EXPECT_EQ(out->rightAscension, 67016.0);
  EXPECT_EQ(out->latitude, 0.9116436459583707);
  EXPECT_EQ(out->declination, 0.6769017097019446);
}

TEST(ComputeSky, ALongitudeFarOutOfRangeFailsCleanly) {
  // 99999999 degrees is about 2.4e10 seconds of time, far above the 2147483647 that a 32-bit
  // integer holds. The failure must arrive as an empty result for the caller to test.
  const auto out = ComputeSky(Place({99999999, 0, 0}), {2004, 7, 3, 22, 0, 0}, 0, SkyConstants{});
  EXPECT_FALSE(out);
}

}  // namespace
}  // namespace sky
