/*
 * Turns the argument text of LX200 commands into numbers and numbers back into reply text. The
 * parsers walk a Scanner from left to right, check the fields as they come and end by demanding
 * that nothing is left over, so half-understood text gives nullopt instead of a partial value. The
 * angle replies go the other way: they round to the smallest unit shown before splitting it into
 * places, so a carry reaches the minutes and degrees. No state survives a call.
 */
#include "remote/lx200_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sky/clock.h"
#include "sky/conversions.h"

namespace remote::lx200 {

namespace {

// About 206265. Limits below are in arc-seconds: 324000 is 90 degrees and 1296000 a full circle.
constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;

// Reads numbers and separators off the front of an argument text.
class Scanner {
 public:
  // Only the ends are trimmed; a space inside the text must be matched as a separator or the parse
  // fails.
  explicit Scanner(std::string_view text) : text_(text) {
    while (!text_.empty() && text_.front() == ' ') text_.remove_prefix(1);
    while (!text_.empty() && text_.back() == ' ') text_.remove_suffix(1);
  }
  bool AtEnd() const { return text_.empty(); }

  // An optional '+' or '-'; true for '-'.
  bool Sign() {
    // A missing sign is no failure. Callers keep the flag apart from the digits, because the minus
    // of "-00*30" would be lost in the number 0.
    if (!text_.empty() && (text_.front() == '+' || text_.front() == '-')) {
      const bool negative = text_.front() == '-';
      text_.remove_prefix(1);
      return negative;
    }
    return false;
  }

  // One to `maxDigits` decimal digits.
  std::optional<int> Digits(int maxDigits) {
    int value = 0, count = 0;
    // Stops at maxDigits even when more digits follow; the surplus then fails the caller's next
    // separator or end check, so "123:00:00" is no right ascension. The small limits also keep the
    // value from overflowing.
    while (!text_.empty() && count < maxDigits && text_.front() >= '0' && text_.front() <= '9') {
      value = value * 10 + (text_.front() - '0');
      text_.remove_prefix(1);
      ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
  }

  // A '.' and one or more digits, as the fraction they form; 0 without '.'.
  std::optional<double> Fraction() {
    if (text_.empty() || text_.front() != '.') return 0.0;
    text_.remove_prefix(1);
    double value = 0.0, scale = 0.1;
    int count = 0;
    while (!text_.empty() && text_.front() >= '0' && text_.front() <= '9') {
      // Digits past the sixth add nothing but are still consumed, so a long fraction passes the
      // end check.
      if (count < 6) value += (text_.front() - '0') * scale;
      scale /= 10;
      text_.remove_prefix(1);
      ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
  }

  // Takes one character if it is in `allowed`; otherwise the text stays untouched and the caller
  // can try another form.
  bool Separator(std::string_view allowed) {
    if (!text_.empty() && allowed.find(text_.front()) != std::string_view::npos) {
      text_.remove_prefix(1);
      return true;
    }
    return false;
  }
  char Peek() const { return text_.empty() ? '\0' : text_.front(); }

 private:
  std::string_view text_;
};

// Includes the byte of kDegreeSign, so an angle as the replies show it, without its '#', can be
// parsed again.
constexpr std::string_view kDegreeSeparators = "*:\xDF ";
constexpr std::string_view kMinuteSeparators = ":'";

// sDD*MM[:SS[.s]] with at most `maxDegreeDigits` degree digits; signed
// arc-seconds (not yet range-checked beyond minutes and seconds below 60).
std::optional<double> ParseAngle(std::string_view text, int maxDegreeDigits) {
  Scanner s(text);
  const bool negative = s.Sign();
  const auto degrees = s.Digits(maxDegreeDigits);
  if (!degrees || !s.Separator(kDegreeSeparators)) return std::nullopt;
  const auto minutes = s.Digits(2);
  if (!minutes || *minutes > 59) return std::nullopt;
  double seconds = 0.0;
  // A separator after the minutes commits the text to seconds: "45*30" passes, "45*30:" is
  // refused.
  if (s.Separator(kMinuteSeparators)) {
    const auto whole = s.Digits(2);
    const auto fraction = s.Fraction();
    if (!whole || !fraction || *whole > 59) return std::nullopt;
    seconds = *whole + *fraction;
  }
  if (!s.AtEnd()) return std::nullopt;
  // "+12*34:56" gives 43200 + 2040 + 56 = 45296.
  const double total = *degrees * 3600.0 + *minutes * 60.0 + seconds;
  return negative ? -total : total;
}

std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Whole units of a magnitude split into three places: (a, b, c) with b, c in 0..59.
struct Split {
  int64_t first = 0;
  int second = 0, third = 0;
};
// Needs units >= 0, as a negative value would give negative places; callers drop the sign or wrap
// first. 45296 gives 12, 34, 56.
Split SplitSixty(int64_t units) {
  return {units / 3600, static_cast<int>((units / 60) % 60), static_cast<int>(units % 60)};
}

// sDD*MM'SS# or sDD*MM# of an angle of at most 90 degrees.
std::string ShowSignedAngle(double radians, bool high) {
  // The clamp keeps the degrees at two digits when the radians overshoot 90 degrees slightly.
  const double arcSeconds = std::clamp(radians * kArcSecondsPerRadian, -324000.0, 324000.0);
  // The sign of what is shown, so that nothing rounds to "-00".
  const double shown = high ? std::nearbyint(arcSeconds) : std::nearbyint(arcSeconds / 60);
  // In the low form -20 arc-seconds is -0.33 minutes and rounds to -0.0, which is not below 0, so
  // it gets '+'.
  const char sign = shown < 0 ? '-' : '+';
  const int64_t magnitude = static_cast<int64_t>(std::fabs(shown));
  if (high) {
    const Split p = SplitSixty(magnitude);
    return sign + Two(static_cast<int>(p.first)) + kDegreeSign + Two(p.second) + '\'' + Two(p.third) + '#';
  }
  return sign + Two(static_cast<int>(magnitude / 60)) + kDegreeSign + Two(static_cast<int>(magnitude % 60)) + '#';
}

}  // namespace

std::optional<int32_t> ParseRightAscension(std::string_view text) {
  Scanner s(text);
  const auto hours = s.Digits(2);
  if (!hours || *hours > 23 || !s.Separator(":")) return std::nullopt;
  const auto minutes = s.Digits(2);
  if (!minutes || *minutes > 59) return std::nullopt;
  double seconds = 0.0;
  // Peek leaves the '.' for Fraction to take. "12:34.5" adds 0.5 * 60 = 30 seconds and gives
  // 45270; a bare "12:34" fits neither branch and is refused.
  if (s.Peek() == '.') {
    const auto fraction = s.Fraction();  // tenths of a minute
    if (!fraction) return std::nullopt;
    seconds = *fraction * 60.0;
  } else if (s.Separator(":")) {
    const auto whole = s.Digits(2);
    const auto fraction = s.Fraction();
    if (!whole || !fraction || *whole > 59) return std::nullopt;
    seconds = *whole + *fraction;
  } else {
    return std::nullopt;
  }
  if (!s.AtEnd()) return std::nullopt;
  const double total = std::nearbyint(*hours * 3600.0 + *minutes * 60.0 + seconds);
  return static_cast<int32_t>(total) % 86400;
}

std::optional<int32_t> ParseDeclination(std::string_view text) {
  const auto arcSeconds = ParseAngle(text, 2);
  if (!arcSeconds) return std::nullopt;
  const double rounded = std::nearbyint(*arcSeconds);
  // Checked after rounding, so "90*00:00.4" still counts as the pole and becomes 323999.
  if (std::fabs(rounded) > 324000.0) return std::nullopt;
  return static_cast<int32_t>(std::clamp(rounded, -323999.0, 323999.0));
}

std::optional<int32_t> ParseLatitude(std::string_view text) {
  const auto arcSeconds = ParseAngle(text, 2);
  if (!arcSeconds) return std::nullopt;
  const double rounded = std::nearbyint(*arcSeconds);
  // "89*59:59.6" rounds to 324000 and is refused here, though ParseDeclination takes it.
  if (std::fabs(rounded) > 323999.0) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

std::optional<int32_t> ParseWestLongitude(std::string_view text) {
  const auto west = ParseAngle(text, 3);
  if (!west) return std::nullopt;
  const double rounded = std::nearbyint(*west);
  if (std::fabs(rounded) > 1296000.0) return std::nullopt;
  // East positive, into 0..360 degrees.
  double east = std::fmod(-rounded, 1296000.0);
  // fmod keeps the sign of its dividend, hence the added turn: "021*00" is -75600 and becomes
  // 1220400, 339 degrees east.
  if (east < 0.0) east += 1296000.0;
  return static_cast<int32_t>(east) % 1296000;
}

std::optional<int32_t> ParseUtcOffset(std::string_view text) {
  Scanner s(text);
  const bool negative = s.Sign();
  const auto hours = s.Digits(2);
  if (!hours) return std::nullopt;
  const auto fraction = s.Fraction();
  if (!fraction || !s.AtEnd()) return std::nullopt;
  const double value = *hours + *fraction;
  // Tests the magnitude, so one check covers both signs.
  if (value > 14.0) return std::nullopt;
  const int32_t seconds = static_cast<int32_t>(std::nearbyint(value * 3600.0));
  return negative ? -seconds : seconds;
}

std::optional<int32_t> ParseTimeOfDay(std::string_view text) {
  Scanner s(text);
  const auto hours = s.Digits(2);
  if (!hours || *hours > 23 || !s.Separator(":")) return std::nullopt;
  const auto minutes = s.Digits(2);
  if (!minutes || *minutes > 59 || !s.Separator(":")) return std::nullopt;
  const auto seconds = s.Digits(2);
  // The end check also refuses a fraction, which right ascension allows.
  if (!seconds || *seconds > 59 || !s.AtEnd()) return std::nullopt;
  return *hours * 3600 + *minutes * 60 + *seconds;
}

std::optional<Date> ParseDate(std::string_view text) {
  Scanner s(text);
  const auto month = s.Digits(2);
  if (!month || !s.Separator("/")) return std::nullopt;
  const auto day = s.Digits(2);
  if (!day || !s.Separator("/")) return std::nullopt;
  const auto year = s.Digits(2);
  if (!year || !s.AtEnd()) return std::nullopt;
  // One-digit fields pass too: "7/4/9" is 4 July 2009.
  Date date{*year > 50 ? 1900 + *year : 2000 + *year, *month, *day};
  if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
  // A day past the month's end comes back as another date.
  const sky::ClockReading back =
      sky::ReadingFromDayZero(sky::DateSerial(date.year, date.month, date.day) * 86400);
  // "02/30/24" runs over into March, so the month differs and the date is refused.
  if (back.month != date.month || back.day != date.day) return std::nullopt;
  return date;
}

std::string ShowRightAscension(double seconds, bool high) {
  double wrapped = std::fmod(seconds, 86400.0);
  if (wrapped < 0) wrapped += 86400.0;
  if (high) {
    // Rounding can reach a full day after the wrap: 86399.7 becomes 86400, and the remainder shows
    // 00:00:00 instead of 24:00:00.
    const Split p = SplitSixty(static_cast<int64_t>(std::nearbyint(wrapped)) % 86400);
    return Two(static_cast<int>(p.first)) + ':' + Two(p.second) + ':' + Two(p.third) + '#';
  }
  // 45296 / 6 rounds to 7549 tenths: 754 minutes and 9 tenths, shown as 12:34.9#.
  const int64_t tenths = static_cast<int64_t>(std::nearbyint(wrapped / 6.0)) % 14400;  // tenths of a minute
  const int64_t minutes = tenths / 10;
  return Two(static_cast<int>(minutes / 60)) + ':' + Two(static_cast<int>(minutes % 60)) + '.' +
         static_cast<char>('0' + tenths % 10) + '#';
}

std::string ShowDeclination(double radians, bool high) { return ShowSignedAngle(radians, high); }

std::string ShowAzimuth(double radians, bool high) {
  double arcSeconds = std::fmod(radians * kArcSecondsPerRadian, 1296000.0);
  if (arcSeconds < 0) arcSeconds += 1296000.0;
  char text[32];
  if (high) {
    const Split p = SplitSixty(static_cast<int64_t>(std::nearbyint(arcSeconds)) % 1296000);
    std::snprintf(text, sizeof text, "%03d%c%02d'%02d#", static_cast<int>(p.first), kDegreeSign, p.second, p.third);
  } else {
    // The remainder follows the rounding, so 359 degrees 59.7 minutes shows as 000 and not 360.
    const int64_t minutes = static_cast<int64_t>(std::nearbyint(arcSeconds / 60)) % 21600;
    std::snprintf(text, sizeof text, "%03d%c%02d#", static_cast<int>(minutes / 60), kDegreeSign,
                  static_cast<int>(minutes % 60));
  }
  return text;
}

// Stays in the low form whatever precision the session has chosen.
std::string ShowLatitude(double radians) { return ShowSignedAngle(radians, false); }

std::string ShowWestLongitude(double eastSeconds) {
  // 240 seconds of time per degree; west positive.
  const double westArcMinutes = std::nearbyint(-eastSeconds / 240.0 * 60.0);
  // The sign comes from the rounded value, so a place a few arc-seconds east shows +000. For -5040
  // seconds the result is 1260 minutes, +021 degrees 00.
  const char sign = westArcMinutes < 0 ? '-' : '+';
  const int64_t magnitude = static_cast<int64_t>(std::fabs(westArcMinutes));
  char text[32];
  std::snprintf(text, sizeof text, "%c%03d%c%02d#", sign, static_cast<int>(magnitude / 60), kDegreeSign,
                static_cast<int>(magnitude % 60));
  return text;
}

std::string ShowUtcOffset(int32_t offsetSeconds) {
  const char sign = offsetSeconds < 0 ? '-' : '+';
  // A tenth of an hour is 360 seconds: -19800 gives 55 tenths, shown as -05.5#. Dropping the sign
  // first keeps it out of both the quotient and the remainder.
  const int tenths = static_cast<int>(std::abs(offsetSeconds) / 360);
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d.%d#", sign, tenths / 10, tenths % 10);
  return text;
}

std::string ShowTimeOfDay(int hour, int minute, int second) {
  return Two(hour) + ':' + Two(minute) + ':' + Two(second) + '#';
}

std::string ShowDate(int year, int month, int day) {
  // The added 100 keeps the two digits free of a minus for a year below 0: -5 shows 95, while 2024
  // shows 24.
  return Two(month) + '/' + Two(day) + '/' + Two(((year % 100) + 100) % 100) + '#';
}

}  // namespace remote::lx200
