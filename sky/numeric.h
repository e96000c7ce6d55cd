#pragma once
// The shared numeric rules: how values are rounded when stored into narrower
// places, how box texts are read as numbers and how numbers are shown.
// Every rounding of the sky and drive computations goes through one of these
// functions, so each place that rounds is visible where it happens.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky {

// Whole part: the largest whole number not above x (toward minus infinity).
// Keeps the kind of its operand.
inline double WholePart(double x) { return std::floor(x); }
inline float WholePart(float x) { return std::floor(x); }

// Rounds to the nearest whole number, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x);

// Store into a 16-bit integer place: rounded halves to even; nullopt when the
// rounded value lies outside -32768..32767 ("does not fit"). NaN does not fit.
std::optional<int16_t> StoreInt16(double x);

// As StoreInt16, but a value outside the range is held at the nearer limit
// (NaN gives 0). For counters that must never fail, such as the nudges.
int16_t StoreInt16Clamped(double x);

// Store into a 32-bit integer place, halves to even; nullopt when it does not fit.
std::optional<int32_t> StoreInt32(double x);

// Store into a 32-bit float place: the nearest float, halves to even
// (a magnitude beyond the float range becomes an infinity).
inline float StoreFloat32(double x) { return static_cast<float>(x); }

// Remainder of two values after rounding both to whole 32-bit numbers
// (halves to even), with the sign of the dividend: 12.6 rem 5 = 3,
// 86400.5 rem 86400 = 0. nullopt when an operand does not fit in 32 bits or
// the rounded divisor is 0.
std::optional<int32_t> Remainder(double dividend, double divisor);

// Reads the text of a box as a decimal number: blanks around it ignored, an
// optional leading sign, digits and at most one decimal separator (the given
// character). At least one digit is needed; no exponent, no group
// separators. Anything else, the empty text included, gives nullopt. Reads
// the same whatever the C locale.
std::optional<double> ReadNumber(std::string_view text, char decimalSeparator);

// Shows a whole number as its decimal digits, a minus sign when negative.
std::string ShowInteger(int64_t value);

// Shows a 64-bit float rounded to at most 15 significant digits, a 32-bit
// float to at most 7; no trailing zeros, no separator when the value is whole,
// the given separator otherwise. Very large or small magnitudes take an
// exponent form ("1E-05", "1.5E+20").
std::string ShowDouble(double value, char decimalSeparator);
std::string ShowFloat(float value, char decimalSeparator);

// The kinds a tagged numeric value can hold.
enum class NumberKind { Empty, Int16, Int32, Float32, Float64, Date };

// A value that carries the mark of its kind, or is empty. Empty acts as the
// 16-bit integer 0 in arithmetic and comparisons and shows as the empty text.
// Every kind's value is held exactly in a double.
class Tagged {
 public:
  constexpr Tagged() = default;
  static Tagged Int16(int16_t v) { return Tagged(NumberKind::Int16, v); }
  static Tagged Int32(int32_t v) { return Tagged(NumberKind::Int32, v); }
  static Tagged Float32(float v) { return Tagged(NumberKind::Float32, v); }
  static Tagged Float64(double v) { return Tagged(NumberKind::Float64, v); }
  // A date as days from 1899-12-30 (day 0).
  static Tagged Date(double days) { return Tagged(NumberKind::Date, days); }
  // A whole number as the narrowest integer kind that holds it: a 16-bit
  // integer up to 32767, a 32-bit integer beyond (a 64-bit float past 32 bits).
  static Tagged Whole(int64_t v);

  NumberKind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == NumberKind::Empty; }
  // The numeric value; 0 when empty.
  double value() const { return value_; }

  // Shows the value by the showing rule of its kind; empty shows as "".
  std::string Show(char decimalSeparator) const;

  // Addition, subtraction and multiplication keep the wider kind
  // (16-bit < 32-bit integer < 32-bit float < 64-bit float; a 32-bit integer
  // with a 32-bit float gives a 64-bit float); a 16-bit result that does not
  // fit becomes a 32-bit integer, a 32-bit one a 64-bit float. A date minus a
  // date is a 64-bit float of days.
  friend Tagged operator+(Tagged a, Tagged b);
  friend Tagged operator-(Tagged a, Tagged b);
  friend Tagged operator*(Tagged a, Tagged b);
  // Division always gives a 64-bit float.
  friend Tagged operator/(Tagged a, Tagged b);

  friend bool operator==(Tagged a, Tagged b) { return a.value_ == b.value_; }
  friend auto operator<=>(Tagged a, Tagged b) { return a.value_ <=> b.value_; }

 private:
  constexpr Tagged(NumberKind k, double v) : kind_(k), value_(v) {}
  NumberKind kind_ = NumberKind::Empty;
  double value_ = 0.0;
};

}  // namespace sky
