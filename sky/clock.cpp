/*
 * Turns calendar dates and times into one count of seconds from day 0, 1899-12-30, and back, and
 * builds the clocks on that count. Moving a clock means going to seconds, adding, and returning to
 * a reading, so carries across minutes, days and leap years need no code of their own. The count
 * has no zone: local and universal seconds use the same functions, and the caller must keep them
 * apart.
 */
#include "sky/clock.h"

#include <cmath>
#include <ctime>
#include <utility>

namespace sky {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  // March is month 0 here, so 1 January has month 10 and gives (153 * 10 + 2) / 5 = 306 days after
  // 1 March.
  const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365; otherwise the last days of a long span would
  // fall into the next year.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// This is -25569, so subtracting it moves a Unix day count to day 0.
constexpr int64_t kDayZeroFromUnix = DaysFromCivil(1899, 12, 30);

// Plain division rounds toward zero. Rounding down makes second -1 fall on day -1 at 23:59:59
// rather than give a negative time of day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

int64_t DateSerial(int year, int month, int day) { return DaysFromCivil(year, month, day) - kDayZeroFromUnix; }

int64_t SecondsFromDayZero(const ClockReading& r) {
  return DateSerial(r.year, r.month, r.day) * kSecondsPerDay + (r.hour * 60 + r.minute) * 60 + r.second;
}

ClockReading ReadingFromDayZero(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const int64_t timeOfDay = seconds - days * kSecondsPerDay;
  ClockReading r;
  CivilFromDays(days + kDayZeroFromUnix, r.year, r.month, r.day);
  r.hour = static_cast<int>(timeOfDay / 3600);
  r.minute = static_cast<int>(timeOfDay / 60 % 60);
  r.second = static_cast<int>(timeOfDay % 60);
  return r;
}

namespace {

// 01:00 UTC of the last Sunday of a month with 31 days, seconds from day 0.
double LastSundayOneOClock(int year, int month) {
  const int64_t last = DateSerial(year, month, 31);
  // Day 0 (1899-12-30) was a Saturday: serial % 7 == 1 is a Sunday.
  const int64_t weekday = ((last % 7) + 7) % 7;
  // Days to step back from the 31st to a Sunday. 31 March 2026 is a Tuesday, weekday 3, so back is
  // 2 and the result is the 29th.
  const int64_t back = (weekday - 1 + 7) % 7;
  return static_cast<double>((last - back) * kSecondsPerDay + 3600);
}

}  // namespace

int PolishUtcOffsetSeconds(double universalSeconds) {
  const ClockReading r = ReadingFromDayZero(static_cast<int64_t>(std::floor(universalSeconds)));
  const bool summer =
      universalSeconds >= LastSundayOneOClock(r.year, 3) && universalSeconds < LastSundayOneOClock(r.year, 10);
  return summer ? 7200 : 3600;
}

ClockReading ReadingAtSeconds(double seconds) {
  const double whole = std::floor(seconds);
  ClockReading r = ReadingFromDayZero(static_cast<int64_t>(whole));
  r.fraction = seconds - whole;
  // For a tiny negative input such as -1e-20 the subtraction rounds to exactly 1.0, which would
  // break fraction < 1.
  if (!(r.fraction < 1.0)) r.fraction = std::nextafter(1.0, 0.0);
  return r;
}

ClockReading SystemClock::Now() {
  timespec realtime{};
  clock_gettime(CLOCK_REALTIME, &realtime);
  const std::time_t now = realtime.tv_sec;
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr && gmtime_r(&now, &local) == nullptr) {
    return ClockReading{};
  }
  ClockReading r;
  r.fraction = static_cast<double>(realtime.tv_nsec) * 1e-9;
  // Uses the same instant as the local fields below, so the two cannot straddle a second.
  r.universalSeconds = static_cast<double>(static_cast<int64_t>(now) - kDayZeroFromUnix * kSecondsPerDay) + r.fraction;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  // A leap second shows as 60; the conversions take 0..59.
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return r;
}

std::optional<bool> SystemClock::SummerTimeInForce() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr || local.tm_isdst < 0) return std::nullopt;
  // A zone whose offset is the same in January and in July keeps no summer
  // time, whatever tm_isdst says.
  std::tm january{};
  january.tm_year = local.tm_year;
  january.tm_mday = 1;
  // Lets mktime decide whether summer time applies and fill in tm_gmtoff for that date.
  january.tm_isdst = -1;
  std::tm july = january;
  july.tm_mon = 6;
  if (std::mktime(&january) == -1 || std::mktime(&july) == -1) return std::nullopt;
  if (january.tm_gmtoff == july.tm_gmtoff) return std::nullopt;
  return local.tm_isdst > 0;
}

std::optional<int> SystemClock::UtcOffsetSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

void FixedClock::Advance(int64_t seconds) {
  const std::optional<double> universal = reading_.universalSeconds;
  const double fraction = reading_.fraction;
  // The new reading starts with no fraction and no universal time, hence the copies taken above.
  reading_ = ReadingFromDayZero(SecondsFromDayZero(reading_) + seconds);
  reading_.fraction = fraction;
  if (universal) reading_.universalSeconds = *universal + static_cast<double>(seconds);
}

void FixedClock::AdvanceSeconds(double seconds) {
  const std::optional<double> universal = reading_.universalSeconds;
  // The old fraction joins the sum so that it can carry: 59.75 s plus 0.5 s gives 0.25 s in the
  // next minute.
  reading_ = ReadingAtSeconds(static_cast<double>(SecondsFromDayZero(reading_)) + reading_.fraction + seconds);
  if (universal) reading_.universalSeconds = *universal + seconds;
}

AcceleratedClock::AcceleratedClock(const ClockReading& start, double speedFactor, TimeSource source)
    : source_(std::move(source)),
      origin_(source_()),
      startSeconds_(SecondsFromDayZero(start)),
      speedFactor_(speedFactor) {}

ClockReading AcceleratedClock::Now() {
  const std::chrono::duration<double> elapsed = source_() - origin_;
  // Scaled from the origin on each call, so rounding does not build up. At factor 60, 1.51 s
  // becomes 90.6: 90 whole seconds and a fraction of about 0.6.
  const double scaled = elapsed.count() * speedFactor_;
  const double whole = std::floor(scaled);
  ClockReading r = ReadingFromDayZero(startSeconds_ + static_cast<int64_t>(whole));
  r.fraction = scaled - whole;
  return r;
}

}  // namespace sky
