#pragma once
// The variables of the sky computation, as the controller keeps them between
// calls. Angles in radians, times in seconds of time.

#include "sky/numeric.h"

#include <array>

namespace sky {

// Set once at start-up; only siderealGain changes afterwards (the trim).
struct StartUpConstants {
  Tagged pi;             // 64-bit float 3.14159265358979
  Tagged epochDate;      // date serial 34235, 1993-09-23
  Tagged secondsPerDay;  // 64-bit float 86400
  Tagged siderealGain;   // seconds per day by which sidereal time gains on the clock
};

// Place, object and time as the last recomputation left them.
struct SkyPosition {
  Tagged clockSeconds;          // whole seconds since midnight: 16-bit up to 32767, else 32-bit
  Tagged summerTime;            // 16-bit 0 or 1
  Tagged longitudeSeconds;      // seconds of time, east positive
  Tagged localSiderealTime;     // seconds; a 32-bit whole number once wrapped past a day
  Tagged hourAngleSeconds;      // seconds
  Tagged latitude;              // radians
  Tagged rightAscension;        // seconds of time
  Tagged declination;           // radians
  Tagged hourAngle;             // radians
  std::array<Tagged, 3> dms{};  // scratch hours, minutes, seconds
  Tagged targetAltitude;        // radians, positive above the horizon
  Tagged targetAzimuth;         // radians, 0 north, pi/2 east
};

}  // namespace sky
