#include "sky/horizontal.h"

#include <cmath>

namespace sky {

namespace {

// The largest float below 1. A 32-bit sine or cosine above it is 1 itself
// (or beyond), where the arcsine's square root would reach zero.
constexpr float kLargestBelowOne = 0.99999994f;

// Moves a 32-bit value that reached +-1 back inside; 0.99999997 lies halfway
// and rounds to 0.99999994.
float KeepOffUnity(float v) {
  if (std::fabs(v) > kLargestBelowOne) {
    const double sign = v < 0 ? -1.0 : 1.0;
    return StoreFloat32(sign * 0.99999997);
  }
  return v;
}

}  // namespace

float AltitudeSine(double latitude, double declination, double hourAngle) {
  const double first = std::sin(latitude) * std::sin(declination);
  const double second = (std::cos(declination) * std::cos(latitude)) * std::cos(hourAngle);
  return KeepOffUnity(StoreFloat32(first + second));
}

double AltitudeOf(double latitude, double declination, double hourAngle) {
  const double x = AltitudeSine(latitude, declination, hourAngle);
  return std::atan(x / std::sqrt(1 - x * x));
}

float AzimuthCosine(double declination, double latitude, double altitude) {
  const double numerator = std::sin(declination) - std::sin(altitude) * std::sin(latitude);
  const double denominator = std::cos(altitude) * std::cos(latitude);
  return KeepOffUnity(StoreFloat32(numerator / denominator));
}

double AzimuthOf(double declination, double latitude, double altitude, double hourAngle) {
  const double c = AzimuthCosine(declination, latitude, altitude);
  double azimuth = kPi / 2 - std::atan(c / std::sqrt(1 - c * c));
  if (std::sin(hourAngle) > 0) azimuth = 2 * kPi - azimuth;
  return azimuth;
}

HorizontalTriple HorizontalTripleOf(double radians) {
  const DmsTriple dms = RadiansToDms(radians);
  HorizontalTriple triple;
  triple.degrees = dms.degrees;
  triple.minutes = dms.minutes;
  // Whole seconds 0..59 always fit; the clamp only guards the store.
  triple.seconds = StoreInt16Clamped(dms.seconds);
  return triple;
}

HorizontalPosition ComputeHorizontal(double latitude, double declination, double hourAngle) {
  HorizontalPosition p;
  p.targetAltitude = AltitudeOf(latitude, declination, hourAngle);
  p.altitudeTriple = HorizontalTripleOf(p.targetAltitude);
  p.targetAzimuth = AzimuthOf(declination, latitude, p.targetAltitude, hourAngle);
  p.azimuthTriple = HorizontalTripleOf(p.targetAzimuth);
  return p;
}

HorizontalBoxTexts ShowHorizontalBoxes(const HorizontalPosition& position, char decimalSeparator) {
  HorizontalBoxTexts texts;
  texts.altitudeDegrees = ShowDouble(position.altitudeTriple.degrees, decimalSeparator);
  texts.altitudeMinutes = ShowFloat(position.altitudeTriple.minutes, decimalSeparator);
  texts.altitudeSeconds = ShowInteger(position.altitudeTriple.seconds);
  texts.azimuthDegrees = ShowDouble(position.azimuthTriple.degrees, decimalSeparator);
  texts.azimuthMinutes = ShowFloat(position.azimuthTriple.minutes, decimalSeparator);
  texts.azimuthSeconds = ShowInteger(position.azimuthTriple.seconds);
  return texts;
}

}  // namespace sky
