/*
 * Checks date serials, day-zero seconds and clocks against worked dates, the C library and the
 * zone database. FixedClock and AcceleratedClock are moved by the tests themselves, so their
 * readings can be stated to the second. SystemClock runs on the host's time, so its tests compare
 * it with std::time within a tolerance or check ranges. The zone tests change the process-wide TZ
 * variable through ZoneScope for the length of a block, so they must not run beside other threads
 * that read the zone.
 */
#include "sky/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sky {
namespace {

struct SerialCase {
  int year, month, day;
  int64_t serial;
};

TEST(DateSerial, CountsDaysFromDayZero) {
  // The rows straddle the leap rules: 1 January 1900 is 2, and 31 + 28 days later 1 March is 61,
  // so 1900 has no leap day. 2000 has one (36585), while in 2100 the serial steps straight from 28
  // February to 1 March.
  const SerialCase cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 29, -1},   {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {1993, 9, 23, 34235}, {1980, 1, 1, 29221},  {2000, 2, 29, 36585}, {2000, 3, 1, 36586},
      {2004, 7, 3, 38171},  {2100, 2, 28, 73109}, {2100, 3, 1, 73110},  {2100, 12, 31, 73415},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateSerial(c.year, c.month, c.day), c.serial) << c.year << '-' << c.month << '-' << c.day;
  }
  EXPECT_EQ(kEpochDateSerial, DateSerial(1993, 9, 23));
}

TEST(DayZeroSeconds, RoundTripAcrossDaysYearsAndDayZero) {
  const ClockReading readings[] = {
      {1899, 12, 30, 0, 0, 0},   {1899, 12, 29, 23, 59, 59}, {1980, 1, 1, 12, 0, 0},
      {2000, 2, 29, 23, 59, 59}, {2100, 12, 31, 0, 0, 1},    {1850, 6, 15, 7, 8, 9},
  };
  for (const auto& r : readings) {
    EXPECT_EQ(ReadingFromDayZero(SecondsFromDayZero(r)), r) << r.year << '-' << r.month << '-' << r.day;
  }
  // Before day zero the time of day still counts forward: -1 * 86400 + 86399 = -1.
  EXPECT_EQ(SecondsFromDayZero({1899, 12, 29, 23, 59, 59}), -1);
}

TEST(FixedClock, GivesItsReadingAndAdvancesAcrossMidnightAndYears) {
  FixedClock clock({2004, 7, 3, 23, 59, 59});
  EXPECT_EQ(clock.Now(), (ClockReading{2004, 7, 3, 23, 59, 59}));
  clock.Advance(1);
  EXPECT_EQ(clock.Now(), (ClockReading{2004, 7, 4, 0, 0, 0}));
  clock.Set({1999, 12, 31, 23, 0, 0});
  // 3661 s from 23:00:00 gives 00:01:01 in the new year; the -62 below then borrows back across
  // the year's end to 23:59:59.
  clock.Advance(3600 + 61);
  EXPECT_EQ(clock.Now(), (ClockReading{2000, 1, 1, 0, 1, 1}));
  clock.Advance(-62);
  EXPECT_EQ(clock.Now(), (ClockReading{1999, 12, 31, 23, 59, 59}));
}

// The reading without its fraction of the second and its universal time.
ClockReading Whole(ClockReading r) {
  // Cleared so that a comparison with a six-field literal rests on the date and time of day alone.
  r.fraction = 0.0;
  r.universalSeconds.reset();
  return r;
}

TEST(AcceleratedClock, RunsFasterThanItsTimeSourceWithTheFraction) {
  using namespace std::chrono;
  steady_clock::time_point now{};
  // The time source captures now by reference, so the test moves time by assigning to it, and now
  // must outlive the clock. At a rate of 600, one millisecond is 0.6 s of clock time.
  AcceleratedClock clock({2004, 7, 3, 22, 0, 0}, 600.0, [&now] { return now; });
  EXPECT_EQ(clock.Now(), (ClockReading{2004, 7, 3, 22, 0, 0}));
  now += milliseconds(1);  // 0.6 s of clock time: not yet a whole second
  EXPECT_EQ(Whole(clock.Now()), (ClockReading{2004, 7, 3, 22, 0, 0}));
  EXPECT_NEAR(clock.Now().fraction, 0.6, 1e-9);
  now += milliseconds(1);  // 1.2 s
  EXPECT_EQ(Whole(clock.Now()), (ClockReading{2004, 7, 3, 22, 0, 1}));
  EXPECT_NEAR(clock.Now().fraction, 0.2, 1e-9);
  // Counted from the starting time point, not added to the two milliseconds, so the elapsed time
  // is exactly 12 * 600 = 7200 s.
  now = steady_clock::time_point{} + seconds(12);  // two hours: past midnight
  EXPECT_EQ(Whole(clock.Now()), (ClockReading{2004, 7, 4, 0, 0, 0}));
  EXPECT_LT(clock.Now().fraction, 1e-6);
  EXPECT_FALSE(clock.Now().universalSeconds);
}

// The system clock's universal time is the system's UTC, whatever the zone,
// and its local reading lies the zone's offset ahead of it.
TEST(SystemClock, KeepsUniversalTimeWithTheFraction) {
  SystemClock clock;
  const ClockReading r = clock.Now();
  ASSERT_TRUE(r.universalSeconds);
  const double unixSeconds = static_cast<double>(std::time(nullptr));
  // 25569 days lie between day zero, 30 December 1899, and the Unix epoch: 1 January 1980 is
  // 29221, less 3652 days for ten years.
  const double fromDayZero = unixSeconds + 25569.0 * 86400.0;
  // std::time drops the fraction and is read after the clock, so the two may differ by a second or
  // so.
  EXPECT_NEAR(*r.universalSeconds, fromDayZero, 2.0);
  EXPECT_GE(r.fraction, 0.0);
  EXPECT_LT(r.fraction, 1.0);
  const std::optional<int> offset = clock.UtcOffsetSeconds();
  ASSERT_TRUE(offset);
  const double local = static_cast<double>(SecondsFromDayZero(r)) + r.fraction;
  // Day-zero seconds now exceed 2^31, where doubles lie about 5e-7 apart, so a millisecond leaves
  // ample room for rounding.
  EXPECT_NEAR(local - *r.universalSeconds, *offset, 1e-3);
}

TEST(FixedClock, AdvancesItsFractionAndUniversalTime) {
  ClockReading start{2004, 7, 3, 23, 59, 59, 0.75};
  start.universalSeconds = 1000.25;
  FixedClock clock(start);
  // 0.75 + 0.5 carries one second into the reading, here over midnight, and leaves 0.25. The
  // universal time moves by the same 0.5 on its own count, which need not match the local date.
  clock.AdvanceSeconds(0.5);
  EXPECT_EQ(Whole(clock.Now()), (ClockReading{2004, 7, 4, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(clock.Now().fraction, 0.25);
  EXPECT_DOUBLE_EQ(*clock.Now().universalSeconds, 1000.75);
  clock.Advance(2);
  EXPECT_DOUBLE_EQ(clock.Now().fraction, 0.25);
  EXPECT_DOUBLE_EQ(*clock.Now().universalSeconds, 1002.75);
}

// Runs with TZ set to a zone, and puts the old TZ back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // Copied into a string at once, since the setenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ; localtime_r need not reread it by itself.
    tzset();
  }
  ~ZoneScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would put the old zone back a second time, at the wrong moment.
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  // Empty when TZ was not set, so the destructor removes the variable instead of setting it to an
  // empty text.
  std::optional<std::string> old_;
};

TEST(SystemClock, SaysWhetherSummerTimeIsInForceWhereTheZoneKeepsIt) {
  SystemClock clock;
  {
    // The clock was made before the zone changed, so its answer must follow the zone in force at
    // the call.
    const ZoneScope zone("Europe/Warsaw");
    const std::optional<bool> inForce = clock.SummerTimeInForce();
    ASSERT_TRUE(inForce.has_value());
    // Polish summer time runs from the end of March to the end of October.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int month = utc.tm_mon + 1;
    // March and October are left unchecked, because the change falls inside them.
    if (month >= 4 && month <= 9) {
      EXPECT_TRUE(*inForce);
    } else if (month >= 11 || month <= 2) {
      EXPECT_FALSE(*inForce);
    }
  }
  {
    const ZoneScope zone("UTC");
    EXPECT_FALSE(clock.SummerTimeInForce().has_value()) << "a zone without summer time says nothing";
  }
}

TEST(SystemClock, GivesTheZonesOffsetFromUtNow) {
  SystemClock clock;
  {
    const ZoneScope zone("UTC");
    EXPECT_EQ(clock.UtcOffsetSeconds(), std::optional<int>(0));
  }
  {
    const ZoneScope zone("Asia/Kolkata");
    EXPECT_EQ(clock.UtcOffsetSeconds(), std::optional<int>(19800));
  }
  {
    const ZoneScope zone("Europe/Warsaw");
    const std::optional<bool> inForce = clock.SummerTimeInForce();
    ASSERT_TRUE(inForce.has_value());
    // Central European Time is one hour ahead, two in summer, so the expected offset follows the
    // season the test happens to run in.
    EXPECT_EQ(clock.UtcOffsetSeconds(), std::optional<int>(*inForce ? 7200 : 3600));
  }
}

TEST(FixedClock, SaysNothingAboutSummerTimeUntilTold) {
  FixedClock clock(ClockReading{2004, 7, 3, 22, 0, 0});
  // No value means not known, which differs from a definite false.
  EXPECT_FALSE(clock.SummerTimeInForce().has_value());
  clock.SetSummerTimeInForce(true);
  EXPECT_EQ(clock.SummerTimeInForce(), std::optional<bool>(true));
  EXPECT_FALSE(clock.UtcOffsetSeconds().has_value());
  clock.SetUtcOffsetSeconds(-18000);
  EXPECT_EQ(clock.UtcOffsetSeconds(), std::optional<int>(-18000));
}

TEST(SystemClock, GivesAReadingWithinRange) {
  SystemClock clock;
  const ClockReading r = clock.Now();
  EXPECT_GE(r.year, 2020);
  EXPECT_GE(r.month, 1);
  EXPECT_LE(r.month, 12);
  EXPECT_GE(r.day, 1);
  EXPECT_LE(r.day, 31);
  EXPECT_GE(r.hour, 0);
  EXPECT_LE(r.hour, 23);
  EXPECT_GE(r.minute, 0);
  EXPECT_LE(r.minute, 59);
  EXPECT_GE(r.second, 0);
  EXPECT_LE(r.second, 59);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// Polish time against the zone database's Europe/Warsaw, hour by hour over
// a few years around its changes.
TEST(PolishUtcOffset, AgreesWithTheZoneDatabase) {
  // Must stay alive through the loops, since localtime_r reads the zone it sets.
  const ZoneScope warsaw("Europe/Warsaw");
  int checked = 0;
  for (int year : {2000, 2024, 2026, 2031}) {
    const double start = static_cast<double>(SecondsFromDayZero(ClockReading{year, 1, 1}));
    // t is taken as universal time. In a common year 366 days run one day into the next year,
    // which does no harm.
    for (double t = start; t < start + 366 * 86400.0; t += 1800) {
      const std::time_t unix = static_cast<std::time_t>(t - 25569.0 * 86400.0);
      std::tm local{};
      ASSERT_NE(localtime_r(&unix, &local), nullptr);
      // Asserted, so the first mismatch ends the test instead of filling the log with thousands of
      // lines.
      ASSERT_EQ(PolishUtcOffsetSeconds(t), local.tm_gmtoff) << year << " " << t;
      ++checked;
    }
  }
  // Four years of 366 * 48 steps make 70272 checks; the bound shows that the loops really ran.
  EXPECT_GT(checked, 60000);
}

}  // namespace
}  // namespace sky
