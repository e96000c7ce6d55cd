/*
 * Splits an angle or time into rounded sexagesimal fields and writes them as text. SplitSeconds
 * does the arithmetic for both units: it rounds once, to an integer count of the finest step, and
 * takes every field from that count, so no field can reach 60. Format only lays out fields that
 * are already rounded.
 */
#include "sky/sexagesimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sky {

namespace {

// The true pi: these are texts for people, not the window's arithmetic.
constexpr double kArcsecPerRadian = 648000.0 / 3.14159265358979323846;
constexpr double kTimeSecondsPerRadian = kArcsecPerRadian / 15.0;

int64_t PowerOfTen(int exponent) {
  int64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

}  // namespace

Sexagesimal SplitSeconds(double seconds, int resolution, int64_t periodUnits) {
  Sexagesimal parts;
  // The upper limit keeps 10^resolution, and the fraction with its dot, small enough for the
  // integers and for the text buffer in Format.
  parts.resolution = std::clamp(resolution, -2, 9);
  // Ticks of the finest field kept: 10^resolution of a second, or whole
  // seconds rounded to a step of 10 or 60 of them.
  const int64_t perSecond = PowerOfTen(std::max(parts.resolution, 0));
  const int64_t step = parts.resolution == -1 ? 10 : parts.resolution == -2 ? 60 : 1;
  // Rounding comes before the split so that carries reach every field: 3599 s at resolution -2 is
  // 59.98 steps, rounds to 60 steps or 3600 ticks, and gives 1 unit and 0 minutes.
  int64_t ticks = std::llround(std::fabs(seconds) * static_cast<double>(perSecond) / static_cast<double>(step)) * step;
  // The sign is judged after rounding, so -0.04 s to the tenth is plain zero.
  bool negative = seconds < 0.0 && ticks > 0;
  if (periodUnits > 0) {
    const int64_t period = periodUnits * 3600 * perSecond;
    // Taken after rounding too: 86399.96 s to the tenth rounds up to 864000 ticks, a full day, and
    // becomes 0.
    ticks %= period;
    // A negative value counts back from the end of the period, so -1 s in a day gives 23:59:59;
    // zero is left out because it would give the period itself.
    if (negative && ticks > 0) ticks = period - ticks;
    negative = false;
  }
  parts.negative = negative;
  parts.fraction = ticks % perSecond;
  const int64_t wholeSeconds = ticks / perSecond;
  parts.seconds = static_cast<int>(wholeSeconds % 60);
  parts.minutes = static_cast<int>((wholeSeconds / 60) % 60);
  parts.units = wholeSeconds / 3600;
  return parts;
}

Sexagesimal DegreesOf(double radians, int resolution) { return SplitSeconds(radians * kArcsecPerRadian, resolution); }

Sexagesimal HoursOf(double radians, int resolution, int64_t periodHours) {
  return SplitSeconds(radians * kTimeSecondsPerRadian, resolution, periodHours);
}

std::string Format(const Sexagesimal& parts, const SexagesimalStyle& style) {
  std::string text;
  if (parts.negative) {
    text += '-';
  } else if (style.sign == SexagesimalStyle::Sign::PlusOrMinus) {
    text += '+';
  }
  char field[32];
  std::snprintf(field, sizeof field, "%0*lld", style.unitDigits, static_cast<long long>(parts.units));
  text += field;
  text += style.afterUnits;
  std::snprintf(field, sizeof field, "%0*d", style.partDigits, parts.minutes);
  text += field;
  text += style.afterMinutes;
  if (parts.resolution < -1) return text;
  std::snprintf(field, sizeof field, "%0*d", style.partDigits, parts.seconds);
  text += field;
  if (parts.resolution > 0) {
    std::snprintf(field, sizeof field, ".%0*lld", parts.resolution, static_cast<long long>(parts.fraction));
    text += field;
  }
  text += style.afterSeconds;
  return text;
}

std::string TimeOfDayText(double seconds, int resolution) {
  static const SexagesimalStyle style{SexagesimalStyle::Sign::MinusOnly, 2, 2, ":", ":", ""};
  return Format(SplitSeconds(seconds, resolution, 24), style);
}

std::string SignedDegreesText(double radians, int resolution, const char* afterDegrees, const char* afterMinutes,
                              const char* afterSeconds) {
  // Built anew on each call because it holds the caller's pointers, which are needed only until
  // Format returns.
  const SexagesimalStyle style{SexagesimalStyle::Sign::PlusOrMinus, 2, 2, afterDegrees, afterMinutes, afterSeconds};
  return Format(DegreesOf(radians, resolution), style);
}

}  // namespace sky
