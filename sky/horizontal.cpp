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

// The object's direction in the horizon frame: x towards the south point
// of the horizon, y towards the west, z to the zenith.
struct HorizonDirection {
  double x, y, z;
};

HorizonDirection DirectionOf(double latitude, double declination, double hourAngle) {
  const double sinLatitude = std::sin(latitude), cosLatitude = std::cos(latitude);
  const double sinDeclination = std::sin(declination), cosDeclination = std::cos(declination);
  const double cosHourAngle = std::cos(hourAngle);
  return {
      cosDeclination * cosHourAngle * sinLatitude - sinDeclination * cosLatitude,
      cosDeclination * std::sin(hourAngle),
      sinLatitude * sinDeclination + cosDeclination * cosLatitude * cosHourAngle,
  };
}

double AltitudeOf(double latitude, double declination, double hourAngle) {
  const HorizonDirection d = DirectionOf(latitude, declination, hourAngle);
  return std::atan2(d.z, std::hypot(d.x, d.y));
}

float AzimuthCosine(double declination, double latitude, double altitude) {
  const double numerator = std::sin(declination) - std::sin(altitude) * std::sin(latitude);
  const double denominator = std::cos(altitude) * std::cos(latitude);
  return KeepOffUnity(StoreFloat32(numerator / denominator));
}

double AzimuthOf(double declination, double latitude, double /*altitude*/, double hourAngle) {
  const HorizonDirection d = DirectionOf(latitude, declination, hourAngle);
  // From the north point, eastward: north is -x, east is -y.
  double azimuth = std::atan2(-d.y, -d.x);
  if (azimuth < 0) azimuth += 2 * kPi;
  if (azimuth >= 2 * kPi) azimuth = 0.0;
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
