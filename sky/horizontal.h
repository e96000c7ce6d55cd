#pragma once
// Altitude and azimuth of the object from latitude, declination and hour
// angle, all in radians. Both are formed in double precision from the
// direction's components with atan2, which holds its full precision at the
// zenith and across the meridian. AltitudeSine and AzimuthCosine are the
// older forms through 32-bit floats guarded off +-1, whose price was an
// altitude held 72" below the zenith and an azimuth held 71" off due north
// or south; nothing in the sky section uses them any more.

#include <cstdint>
#include <string>

#include "sky/conversions.h"

namespace sky {

// x = sin(latitude) sin(declination) + cos(declination) cos(latitude) cos(H),
// held as a 32-bit float; beyond +-0.99999994 it is set to +-0.99999994.
float AltitudeSine(double latitude, double declination, double hourAngle);

// Altitude in radians, -pi/2..pi/2, positive above the horizon.
double AltitudeOf(double latitude, double declination, double hourAngle);

// c = (sin(declination) - sin(altitude) sin(latitude)) /
//     (cos(altitude) cos(latitude)), held as a 32-bit float; beyond
// +-0.99999994 it is set to +-0.99999994.
float AzimuthCosine(double declination, double latitude, double altitude);

// Azimuth in radians, 0 <= azimuth < 2 pi, north 0, east pi/2, south pi.
// `altitude` is not needed and is kept for the callers' sake; at the zenith
// and the nadir, where every azimuth is the same direction, any is right.
double AzimuthOf(double declination, double latitude, double altitude, double hourAngle);

// A horizontal angle as its boxes hold it: degrees (ShowDouble), minutes
// (ShowFloat), seconds as a 16-bit integer (ShowInteger).
struct HorizontalTriple {
  double degrees = 0.0;
  float minutes = 0.0f;
  int16_t seconds = 0;
};
HorizontalTriple HorizontalTripleOf(double radians);

struct HorizontalPosition {
  double targetAltitude = 0.0;  // radians
  double targetAzimuth = 0.0;   // radians
  HorizontalTriple altitudeTriple;
  HorizontalTriple azimuthTriple;
};

// Altitude, azimuth and their triples for the values the sky section left.
HorizontalPosition ComputeHorizontal(double latitude, double declination, double hourAngle);

struct HorizontalBoxTexts {
  std::string altitudeDegrees, altitudeMinutes, altitudeSeconds;  // AZ1, AZ2, AZ3
  std::string azimuthDegrees, azimuthMinutes, azimuthSeconds;     // WY1, WY2, WY3
};
HorizontalBoxTexts ShowHorizontalBoxes(const HorizontalPosition& position, char decimalSeparator);

}  // namespace sky
