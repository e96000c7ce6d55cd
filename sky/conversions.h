#pragma once
// Conversions between the window's sexagesimal triples (three boxes: degrees
// or hours, minutes, seconds, each with its own sign), seconds of time and
// radians. Each follows a fixed order of 64-bit operations, and the 32-bit
// roundings of RadiansToDms, so that results agree to the last bit wherever
// they are computed.

#include <array>
#include <optional>
#include <string_view>

#include "sky/clock.h"
#include "sky/numeric.h"

namespace sky {

// The one value of pi every angle is formed with: the double nearest
// 3.14159265358979, slightly below the true pi. 2 pi and pi / 2 are always
// formed from it.
inline constexpr double kPi = 3.14159265358979;

// Three read values: degrees or hours, minutes, seconds.
struct Triple {
  double degreesOrHours = 0.0;
  double minutes = 0.0;
  double seconds = 0.0;
};

// The three box texts of a triple, in the same order.
struct TripleTexts {
  std::string_view degreesOrHours;
  std::string_view minutes;
  std::string_view seconds;
};

// A triple read from its texts; `unreadable` marks each text that is not a
// number (its value is then 0).
struct TripleRead {
  Triple value;
  std::array<bool, 3> unreadable{};  // degreesOrHours, minutes, seconds
  bool ok() const { return !unreadable[0] && !unreadable[1] && !unreadable[2]; }
};
TripleRead ReadTriple(const TripleTexts& texts, char decimalSeparator);

// Time of day of a reading in whole seconds, 0..86399: a 16-bit integer up to
// 32767 (09:06:07), a 32-bit integer from 32768 on.
Tagged ClockSeconds(const ClockReading& reading);

// Angle in radians of degrees, minutes and seconds of arc; each component
// keeps its sign: (-12, 30, 0) is -11.5 degrees.
double DmsToRadians(double degrees, double minutes, double seconds);
std::optional<double> DmsToRadians(const TripleTexts& texts, char decimalSeparator);

// Seconds of hours, minutes and seconds of time: (5, 35, 17) is 20117.
double HmsToSeconds(double hours, double minutes, double seconds);
std::optional<double> HmsToSeconds(const TripleTexts& texts, char decimalSeparator);

// A longitude in degrees, minutes and seconds of arc (east positive) as
// seconds of time, 1 degree = 240 s: (21, 0, 0) is 5040.
double LongitudeToSeconds(double degrees, double minutes, double seconds);
std::optional<double> LongitudeToSeconds(const TripleTexts& texts, char decimalSeparator);

// Whole hours, minutes and seconds of a time in seconds, each the whole part
// (toward minus infinity) of what the previous ones leave: 86400 is
// (24, 0, 0), -100 is (-1, 58, 20). Shown with ShowDouble.
struct HmsTriple {
  double hours = 0.0;
  double minutes = 0.0;
  double seconds = 0.0;
};
HmsTriple SecondsToHms(double seconds);

// Whole degrees, minutes and seconds of an angle in radians; degrees is a
// 64-bit float (shown with ShowDouble), minutes and seconds 32-bit floats
// (ShowFloat). Negative angles count minutes and seconds upward from the
// degrees: -0.5 degree is (-1, 30, 0). Just below a whole degree the 32-bit
// minutes can reach 60: 10.99999999 degrees is (10, 60, 0).
struct DmsTriple {
  double degrees = 0.0;
  float minutes = 0.0f;
  float seconds = 0.0f;
};
DmsTriple RadiansToDms(double radians);

}  // namespace sky
