#include "sky/numeric.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace sky {

double RoundHalfEven(double x) {
  // nearbyint rounds by the current mode, which this program never changes
  // from the default round-to-nearest-even.
  return std::nearbyint(x);
}

std::optional<int16_t> StoreInt16(double x) {
  if (std::isnan(x)) return std::nullopt;
  const double r = RoundHalfEven(x);
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<int16_t>(r);
}

int16_t StoreInt16Clamped(double x) {
  if (std::isnan(x)) return 0;
  const double r = RoundHalfEven(x);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  return static_cast<int16_t>(r);
}

std::optional<int32_t> StoreInt32(double x) {
  if (std::isnan(x)) return std::nullopt;
  const double r = RoundHalfEven(x);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

std::optional<int32_t> Remainder(double dividend, double divisor) {
  const auto a = StoreInt32(dividend);
  const auto b = StoreInt32(divisor);
  if (!a || !b || *b == 0) return std::nullopt;
  if (*b == -1) return 0;  // INT32_MIN % -1 would trap
  return *a % *b;          // C++ keeps the sign of the dividend
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<double> ReadNumber(std::string_view text, char decimalSeparator) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string_view t = text.substr(begin, end - begin);

  // The number rewritten with '.' as separator and without a '+' sign, the
  // form from_chars reads. from_chars ignores the C locale, which the window
  // toolkit sets from the user's environment (a Polish LC_NUMERIC would make
  // strtod stop at the '.').
  std::string plain;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false;
  bool separator = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      plain += c;
    } else if (c == decimalSeparator && !separator) {
      separator = true;
      plain += '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  double v = 0.0;
  const char* const last = plain.data() + plain.size();
  const auto [stop, error] = std::from_chars(plain.data(), last, v, std::chars_format::fixed);
  if (error != std::errc() || stop != last) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::string ShowInteger(int64_t value) { return std::to_string(value); }

namespace {

// Formats with the given number of significant digits, in the style of the
// window: plain digits while the exponent is modest, else "1.5E+20" or
// "1E-05". to_chars, unlike printf, writes '.' whatever the C locale says.
std::string ShowSignificant(double value, int digits, char decimalSeparator) {
  if (value == 0.0) return "0";  // also for -0
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";

  // Most values shown are whole and have no more digits than may be shown:
  // their digits are the answer, without the general formatting.
  const double limit = digits >= 15 ? 1e15 : 1e7;
  if (std::fabs(value) < limit && value == std::trunc(value)) {
    return ShowInteger(static_cast<int64_t>(value));
  }

  char buffer[400];
  // [-]d.ddddde[+-]xx, the exponent being the one after rounding to `digits`.
  const std::to_chars_result scientific =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
  std::string s(buffer, scientific.ptr);
  const std::size_t ePos = s.find('e');
  const int exponent = std::atoi(s.c_str() + ePos + 1);

  std::string out;
  if (exponent < -4 || exponent >= digits) {
    std::string mantissa = s.substr(0, ePos);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    const int magnitude = std::abs(exponent);
    out = mantissa + "E" + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
  } else {
    const int decimals = digits - 1 - exponent;
    const std::to_chars_result fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals > 0 ? decimals : 0);
    out.assign(buffer, fixed.ptr);
    if (out.find('.') != std::string::npos) {
      while (out.back() == '0') out.pop_back();
      if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
  }
  for (char& c : out) {
    if (c == '.') c = decimalSeparator;
  }
  return out;
}

}  // namespace

std::string ShowDouble(double value, char decimalSeparator) { return ShowSignificant(value, 15, decimalSeparator); }

std::string ShowFloat(float value, char decimalSeparator) {
  return ShowSignificant(static_cast<double>(value), 7, decimalSeparator);
}

Tagged Tagged::Whole(int64_t v) {
  if (v >= -32768 && v <= 32767) return Int16(static_cast<int16_t>(v));
  if (v >= INT32_MIN && v <= INT32_MAX) return Int32(static_cast<int32_t>(v));
  return Float64(static_cast<double>(v));
}

std::string Tagged::Show(char decimalSeparator) const {
  switch (kind_) {
    case NumberKind::Empty:
      return "";
    case NumberKind::Int16:
    case NumberKind::Int32:
      return ShowInteger(static_cast<int64_t>(value_));
    case NumberKind::Float32:
      return ShowFloat(static_cast<float>(value_), decimalSeparator);
    case NumberKind::Float64:
    case NumberKind::Date:
      return ShowDouble(value_, decimalSeparator);
  }
  return "";
}

namespace {

int Rank(NumberKind k) {
  switch (k) {
    case NumberKind::Empty:
    case NumberKind::Int16:
      return 0;
    case NumberKind::Int32:
      return 1;
    case NumberKind::Float32:
      return 2;
    case NumberKind::Float64:
    case NumberKind::Date:
      return 3;
  }
  return 3;
}

// Kind of a sum, difference or product before overflow is considered.
NumberKind WiderKind(NumberKind a, NumberKind b) {
  const int ra = Rank(a);
  const int rb = Rank(b);
  if ((ra == 1 && rb == 2) || (ra == 2 && rb == 1)) return NumberKind::Float64;
  const int r = ra > rb ? ra : rb;
  switch (r) {
    case 0:
      return NumberKind::Int16;
    case 1:
      return NumberKind::Int32;
    case 2:
      return NumberKind::Float32;
    default:
      return NumberKind::Float64;
  }
}

Tagged Make(NumberKind kind, double exact) {
  switch (kind) {
    case NumberKind::Int16:
      if (exact >= -32768.0 && exact <= 32767.0) return Tagged::Int16(static_cast<int16_t>(exact));
      [[fallthrough]];
    case NumberKind::Int32:
      if (exact >= -2147483648.0 && exact <= 2147483647.0) return Tagged::Int32(static_cast<int32_t>(exact));
      return Tagged::Float64(exact);
    case NumberKind::Float32:
      return Tagged::Float32(static_cast<float>(exact));
    default:
      return Tagged::Float64(exact);
  }
}

}  // namespace

Tagged operator+(Tagged a, Tagged b) {
  if (a.kind_ == NumberKind::Date && b.kind_ != NumberKind::Date) {
    return Tagged::Date(a.value_ + b.value_);
  }
  return Make(WiderKind(a.kind_, b.kind_), a.value_ + b.value_);
}

Tagged operator-(Tagged a, Tagged b) {
  if (a.kind_ == NumberKind::Date && b.kind_ == NumberKind::Date) {
    return Tagged::Float64(a.value_ - b.value_);
  }
  if (a.kind_ == NumberKind::Date) return Tagged::Date(a.value_ - b.value_);
  return Make(WiderKind(a.kind_, b.kind_), a.value_ - b.value_);
}

Tagged operator*(Tagged a, Tagged b) { return Make(WiderKind(a.kind_, b.kind_), a.value_ * b.value_); }

Tagged operator/(Tagged a, Tagged b) { return Tagged::Float64(a.value_ / b.value_); }

}  // namespace sky
