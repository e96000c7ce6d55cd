#pragma once
// The clock the sky computations read: one reading gives the local date and
// the local time of day to the whole second, so the two always belong to the
// same moment. The clock is injected: the system clock in the program, a
// fixed clock in tests, an accelerated one to run a night in seconds.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace sky {

// One reading of a clock: local civil date (proleptic Gregorian) and time of
// day. month 1..12, day 1..31, hour 0..23, minute 0..59, second 0..59,
// fraction of the second 0 <= fraction < 1.
struct ClockReading {
  ClockReading() = default;
  ClockReading(int yearOf, int monthOf, int dayOf, int hourOf = 0, int minuteOf = 0, int secondOf = 0,
               double fractionOf = 0.0)
      : year(yearOf),
        month(monthOf),
        day(dayOf),
        hour(hourOf),
        minute(minuteOf),
        second(secondOf),
        fraction(fractionOf) {}

  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  double fraction = 0.0;
  // Coordinated Universal Time of the same moment, seconds from 1899-12-30
  // 00:00:00 UTC with the fraction, when the clock keeps it (the system
  // clock does); without it universal time is the local time less the zone
  // the window is told.
  std::optional<double> universalSeconds;

  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Now() = 0;
  // Whether summer time is in force at this moment by the clock's own time
  // zone: nullopt when the clock cannot say, or its zone keeps no summer
  // time at all.
  virtual std::optional<bool> SummerTimeInForce() { return std::nullopt; }
  // Seconds by which the clock's local time is ahead of UT at this moment
  // (negative west of Greenwich); nullopt when the clock cannot say.
  virtual std::optional<int> UtcOffsetSeconds() { return std::nullopt; }
};

// The machine's local date and time (time zone and daylight saving as the
// system has them) and its UTC, to the microsecond.
class SystemClock final : public Clock {
 public:
  ClockReading Now() override;
  std::optional<bool> SummerTimeInForce() override;
  std::optional<int> UtcOffsetSeconds() override;
};

// Gives whatever reading it was last set to.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(const ClockReading& reading) : reading_(reading) {}
  ClockReading Now() override { return reading_; }
  void Set(const ClockReading& reading) { reading_ = reading; }
  std::optional<bool> SummerTimeInForce() override { return summerTime_; }
  void SetSummerTimeInForce(std::optional<bool> inForce) { summerTime_ = inForce; }
  std::optional<int> UtcOffsetSeconds() override { return utcOffset_; }
  void SetUtcOffsetSeconds(std::optional<int> seconds) { utcOffset_ = seconds; }
  // Moves the reading by a number of seconds, across days as needed; its
  // universal time, when it has one, moves with it.
  void Advance(int64_t seconds);
  void AdvanceSeconds(double seconds);

 private:
  ClockReading reading_;
  std::optional<bool> summerTime_;
  std::optional<int> utcOffset_;
};

// Starts at a given reading and runs `speedFactor` times as fast as a
// monotonic time source (the system's steady clock unless one is given).
// Readings carry the fraction of the second; they keep no universal time.
class AcceleratedClock final : public Clock {
 public:
  using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

  AcceleratedClock(const ClockReading& start, double speedFactor, TimeSource source = &std::chrono::steady_clock::now);
  ClockReading Now() override;

 private:
  TimeSource source_;
  std::chrono::steady_clock::time_point origin_;
  int64_t startSeconds_;  // the start reading as seconds from day 0, 00:00:00
  double speedFactor_;
};

// Days from 1899-12-30 (day 0) to the given proleptic Gregorian date;
// negative before it. month 1..12, day 1..31.
int64_t DateSerial(int year, int month, int day);

// Polish civil time's offset from UTC at a UTC moment (seconds from day 0):
// 3600, and 7200 in summer time, from 01:00 UTC on the last Sunday of
// March to 01:00 UTC on the last Sunday of October (the European rule).
int PolishUtcOffsetSeconds(double universalSeconds);

// The date serial of the reference date of the sidereal time, 1993-09-23.
inline constexpr int64_t kEpochDateSerial = 34235;

// The reading a whole number of seconds from day 0 (1899-12-30 00:00:00),
// and back. Negative counts lie before day 0. The fraction is left out.
int64_t SecondsFromDayZero(const ClockReading& reading);
ClockReading ReadingFromDayZero(int64_t seconds);

// The reading at seconds from day 0 with a fraction: the fraction of the
// second 0 <= fraction < 1 in the reading.
ClockReading ReadingAtSeconds(double seconds);

}  // namespace sky
