/*
 * Reads box texts as numbers and converts between sexagesimal triples, seconds of time and
 * radians. Each text overload goes through FromTexts, which has ReadTriple read the three boxes
 * and calls the numeric overload of the same name only when all of them are readable. The ways
 * back peel off one whole part at a time with WholePart, each from what the larger units leave.
 */
#include "sky/conversions.h"

namespace sky {

TripleRead ReadTriple(const TripleTexts& texts, char decimalSeparator) {
  TripleRead read;
  const std::string_view parts[3] = {texts.degreesOrHours, texts.minutes, texts.seconds};
  double* const values[3] = {&read.value.degreesOrHours, &read.value.minutes, &read.value.seconds};
  for (int i = 0; i < 3; ++i) {
    const std::optional<double> v = ReadNumber(parts[i], decimalSeparator);
    // An unreadable box does not end the loop, so one pass marks every bad box.
    read.unreadable[i] = !v;
    *values[i] = v.value_or(0.0);
  }
  return read;
}

Tagged ClockSeconds(const ClockReading& reading) {
  return Tagged::Whole((static_cast<int64_t>(reading.hour) * 60 + reading.minute) * 60 + reading.second);
}

double DmsToRadians(double degrees, double minutes, double seconds) {
  const double a = seconds / 60;
  const double b = a + minutes;
  const double c = b / 60;
  const double e = c + degrees;
  // The angle as a fraction of a full turn: 90 degrees gives 0.25, then g = 0.5 and the result kPi
  // / 2. Merging the steps could change the last bit.
  const double f = e / 360;
  const double g = f * 2;
  return g * kPi;
}

double HmsToSeconds(double hours, double minutes, double seconds) { return ((hours * 60) + minutes) * 60 + seconds; }

double LongitudeToSeconds(double degrees, double minutes, double seconds) {
  const double a = seconds / 60;
  const double b = (minutes + a) / 60;
  const double c = (degrees + b) / 360;
  return c * 24 * 60 * 60;
}

namespace {

template <typename Conversion>
std::optional<double> FromTexts(const TripleTexts& texts, char decimalSeparator, Conversion convert) {
  const TripleRead read = ReadTriple(texts, decimalSeparator);
  if (!read.ok()) return std::nullopt;
  return convert(read.value.degreesOrHours, read.value.minutes, read.value.seconds);
}

}  // namespace

std::optional<double> DmsToRadians(const TripleTexts& texts, char decimalSeparator) {
  // The lambda picks the three-number overload; the bare overloaded name would leave Conversion
  // undeducible.
  return FromTexts(texts, decimalSeparator, [](double d, double m, double s) { return DmsToRadians(d, m, s); });
}

std::optional<double> HmsToSeconds(const TripleTexts& texts, char decimalSeparator) {
  return FromTexts(texts, decimalSeparator, [](double h, double m, double s) { return HmsToSeconds(h, m, s); });
}

std::optional<double> LongitudeToSeconds(const TripleTexts& texts, char decimalSeparator) {
  return FromTexts(texts, decimalSeparator, [](double d, double m, double s) { return LongitudeToSeconds(d, m, s); });
}

HmsTriple SecondsToHms(double t) {
  HmsTriple hms;
  // For t = -100 the floor gives hours -1, leaving 3500 s, so minutes are 58 and seconds 20.
  hms.hours = WholePart(t / 3600);
  hms.minutes = WholePart((t - hms.hours * 3600) / 60);
  hms.seconds = WholePart(t - (hms.hours * 60 + hms.minutes) * 60);
  return hms;
}

DmsTriple RadiansToDms(double radians) {
  DmsTriple dms;
  const double d = ((radians * 360) / 2) / kPi;
  dms.degrees = WholePart(d);
  // Seconds are taken from this rounded value, not from d: when m rounds up to 60, fraction is 0
  // and the seconds are 0, not 59.
  const float m = StoreFloat32(60 * (d - dms.degrees));
  dms.minutes = WholePart(m);
  // 32-bit arithmetic: each operation's exact result rounded to a float.
  const float fraction = StoreFloat32(static_cast<double>(m) - dms.minutes);
  const float seconds = StoreFloat32(static_cast<double>(fraction) * 60);
  dms.seconds = WholePart(seconds);
  return dms;
}

}  // namespace sky
