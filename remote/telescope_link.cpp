/*
 * Rounds places in the sky to a Target and judges that Target against a telescope snapshot.
 * AboveHorizon and NearGuardedSun both read it back through TargetRightAscension and
 * TargetDeclination, so their verdict is on the rounded place, not on the finer one it came from.
 * No state is kept between calls.
 */
#include "remote/telescope_link.h"

#include <algorithm>
#include <cmath>

#include "sky/conversions.h"
#include "sky/horizontal.h"
#include "sky/sidereal.h"
#include "sky/solar_system.h"

namespace remote {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;

}  // namespace

Target RoundTarget(double rightAscensionSeconds, double declinationRadians) {
  Target target;
  // Rounding comes before wrapping: 86399.7 becomes 86400 and then 0, where the other order would
  // leave 86400, outside the Target's range. A negative value such as -10 ends as 86390.
  double ra = std::fmod(std::nearbyint(rightAscensionSeconds), kSecondsPerDay);
  if (ra < 0) ra += kSecondsPerDay;
  target.rightAscensionSeconds = static_cast<int32_t>(ra) % kSecondsPerDay;
  const double arcSeconds = std::nearbyint(declinationRadians * kArcSecondsPerRadian);
  // The pole itself, 324000 arc-seconds, is held to 323999.
  const double limit = kMaxDeclinationArcSeconds;
  target.declinationArcSeconds = static_cast<int32_t>(std::clamp(arcSeconds, -limit, limit));
  return target;
}

double TargetRightAscension(const Target& target) { return target.rightAscensionSeconds; }

double TargetDeclination(const Target& target) {
  // Formed as the sky section forms an angle from its boxes.
  const int32_t a = target.declinationArcSeconds;
  // The magnitude is split and each part then signed, so -3661 gives -1, -1, -1.
  const int32_t sign = a < 0 ? -1 : 1;
  const int32_t magnitude = std::abs(a);
  return sky::DmsToRadians(sign * (magnitude / 3600), sign * ((magnitude / 60) % 60), sign * (magnitude % 60));
}

bool AboveHorizon(const TelescopeSnapshot& now, const Target& target) {
  const double hourAngleSeconds = sky::HourAngleSeconds(sky::Tagged::Float64(now.localSiderealTime),
                                                        TargetRightAscension(target), sky::kSecondsPerDay);
  const double hourAngle = sky::HourAngleRadians(hourAngleSeconds, sky::kSecondsPerDay);
  const double altitude = sky::AltitudeOf(now.latitude, TargetDeclination(target), hourAngle);
  return sky::HorizontalTripleOf(altitude).degrees >= 0.0;
}

bool NearGuardedSun(const TelescopeSnapshot& now, const Target& target) {
  if (!now.sunGuarded) return false;
  constexpr double kRadPerSecondOfTime = 2.0 * 3.14159265358979323846 / kSecondsPerDay;
  sky::SunWatch sun;
  // sunGuarded is set only while the Sun is up, so past the check above this holds.
  sun.up = true;
  sun.rightAscensionRad = now.sunRightAscension * kRadPerSecondOfTime;
  sun.declinationRad = now.sunDeclination;
  return sky::NearRisenSun(sun, TargetRightAscension(target) * kRadPerSecondOfTime, TargetDeclination(target));
}

ObjectTexts ObjectTextsOf(const Target& target) {
  const int32_t ra = target.rightAscensionSeconds;
  ObjectTexts texts;
  texts.hours = std::to_string(ra / 3600);
  texts.minutes = std::to_string((ra / 60) % 60);
  texts.seconds = std::to_string(ra % 60);
  const int32_t dec = target.declinationArcSeconds;
  const int32_t magnitude = std::abs(dec);
  // The sign goes on each component because the degrees may be 0 and cannot show it: -1805 gives
  // "0", "-30", "-5". Negating an integer 0 still prints "0".
  const auto signed_text = [dec](int32_t component) {
    return std::to_string(dec < 0 ? -component : component);
  };
  texts.degrees = signed_text(magnitude / 3600);
  texts.arcMinutes = signed_text((magnitude / 60) % 60);
  texts.arcSeconds = signed_text(magnitude % 60);
  return texts;
}

}  // namespace remote
