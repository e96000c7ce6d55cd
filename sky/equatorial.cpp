#include "sky/equatorial.h"

#include <cmath>

#include "sky/conversions.h"
#include "sky/sidereal.h"

namespace sky {

HourAngleDeclination EquatorialOf(double latitude, double altitude, double azimuth) {
  // The unit vector of the direction in the horizon frame, turned about the
  // east-west axis by the colatitude into the frame of the hour circle.
  const double sinAzimuth = std::sin(azimuth), cosAzimuth = std::cos(azimuth);
  const double sinAltitude = std::sin(altitude), cosAltitude = std::cos(altitude);
  const double sinLatitude = std::sin(latitude), cosLatitude = std::cos(latitude);
  const double x = -cosAzimuth * cosAltitude * sinLatitude + sinAltitude * cosLatitude;
  const double y = -sinAzimuth * cosAltitude;
  const double z = cosAzimuth * cosAltitude * cosLatitude + sinAltitude * sinLatitude;
  const double r = std::hypot(x, y);
  HourAngleDeclination result;
  result.hourAngle = r == 0.0 ? 0.0 : std::atan2(y, x);
  if (result.hourAngle < 0.0) result.hourAngle += 2 * kPi;
  if (result.hourAngle >= 2 * kPi) result.hourAngle = 0.0;
  result.declination = std::atan2(z, r);
  return result;
}

double RightAscensionOf(double localSiderealTime, double hourAngle) {
  const double hourAngleSeconds = hourAngle / (2 * kPi) * kSecondsPerDay;
  double ra = std::fmod(localSiderealTime - hourAngleSeconds, kSecondsPerDay);
  if (ra < 0.0) ra += kSecondsPerDay;
  if (ra >= kSecondsPerDay) ra = 0.0;
  return ra;
}

}  // namespace sky
