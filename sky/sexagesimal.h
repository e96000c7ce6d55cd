#pragma once
// Angles and times as sign, degrees or hours, minutes, seconds and a
// fraction of the second, rounded to a chosen resolution with the carry
// taken through every field (59.99995 s to the tenth is a whole minute), the
// way ERFA's eraA2af and eraA2tf split them. One sign stands for the whole
// value, and only when the rounded value is not zero.

#include <cstdint>
#include <string>

namespace sky {

struct Sexagesimal {
  bool negative = false;  // the rounded value is below zero
  int64_t units = 0;      // degrees or hours
  int minutes = 0;
  int seconds = 0;
  int64_t fraction = 0;  // of the second, in `resolution` decimal digits
  // Decimal digits of the second, 0..9; -1 rounds to ten seconds, -2 to
  // whole minutes (the seconds are then not shown).
  int resolution = 0;
};

// Seconds (of arc or of time) split and rounded. With `periodUnits` above
// 0 the rounded value is taken into [0, periodUnits) (24 for a day, 360
// for a turn) and is never negative.
Sexagesimal SplitSeconds(double seconds, int resolution, int64_t periodUnits = 0);
// Radians as degrees, arc-minutes and arc-seconds.
Sexagesimal DegreesOf(double radians, int resolution);
// Radians as hours, minutes and seconds of time.
Sexagesimal HoursOf(double radians, int resolution, int64_t periodHours = 0);

struct SexagesimalStyle {
  enum class Sign { PlusOrMinus, MinusOnly };
  Sign sign = Sign::MinusOnly;
  int unitDigits = 2;  // zero-padded to at least this many digits
  int partDigits = 2;  // minutes and seconds, likewise
  const char* afterUnits = ":";
  const char* afterMinutes = ":";
  const char* afterSeconds = "";  // after the fraction when there is one
};

// The parts in UTF-8 text, e.g. "+52°03′07″" or "23:59:59.9".
std::string Format(const Sexagesimal& parts, const SexagesimalStyle& style);

// hh:mm:ss, with `resolution` decimals, of seconds of time taken into a day.
std::string TimeOfDayText(double seconds, int resolution);
// ±dd, minutes and seconds of radians, each followed by its mark.
std::string SignedDegreesText(double radians, int resolution, const char* afterDegrees, const char* afterMinutes,
                              const char* afterSeconds);

}  // namespace sky
