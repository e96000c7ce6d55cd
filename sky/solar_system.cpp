#include "sky/solar_system.h"

#include <erfa.h>
#include <erfam.h>

#include <array>
#include <cmath>

#include "sky/precession.h"

namespace sky {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Light time for one astronomical unit, days.
constexpr double kLightDaysPerAu = ERFA_AULT / kSecondsPerDay;
// Speed of light, astronomical units per day.
constexpr double kLightAuPerDay = 1.0 / kLightDaysPerAu;
constexpr double kRadToDeg = 180.0 / ERFA_DPI;

// Saturn's north pole (IAU, ICRF, J2000), for the tilt of its rings.
constexpr double kSaturnPoleRaRad = 40.589 / kRadToDeg;
constexpr double kSaturnPoleDecRad = 83.537 / kRadToDeg;

struct Vector {
  double v[3] = {0.0, 0.0, 0.0};
};

Vector Minus(double a[3], double b[3]) {
  Vector r;
  eraPmp(a, b, r.v);
  return r;
}

// The observer relative to the Earth's centre in the GCRS: position in au,
// velocity in au/day. The site is placed with the Greenwich apparent
// sidereal time in the true equator and equinox of date and turned back with
// the bias-precession-nutation matrix (polar motion neglected: under a tenth
// of an arc-second of the Moon's parallax).
void SiteInGcrs(const EphemerisMoment& m, const ObservingSite& site, double npb[3][3], double pos[3], double vel[3]) {
  const double gast = eraGst06(m.ut1Day, m.ut1Fraction, m.ttDay, m.ttFraction, npb);
  double pvOfDate[2][3];
  eraPvtob(site.longitudeRad, site.latitudeRad, site.heightM, 0.0, 0.0, 0.0, gast, pvOfDate);
  double p[3], v[3];
  eraTrxp(npb, pvOfDate[0], p);
  eraTrxp(npb, pvOfDate[1], v);
  for (int i = 0; i < 3; ++i) {
    pos[i] = p[i] / ERFA_DAU;
    vel[i] = v[i] * kSecondsPerDay / ERFA_DAU;
  }
}

// Geometric position of a body relative to the solar-system barycentre
// `lightDays` before a TT moment, au. `earthBarycentric` (position and
// velocity) and `sunBarycentric` are those of the moment itself: over the
// Moon's light time of about 1.3 s the Earth's path is straight to the
// millimetre, and the Sun moves some 13 m/s about the barycentre, 30 km in
// Neptune's light time, a hundredth of an arc-second.
Vector BarycentricPosition(SolarSystemBody body, double ttDay, double ttFraction, double lightDays,
                           double earthBarycentric[2][3], double sunBarycentric[3]) {
  Vector r;
  if (body == SolarSystemBody::Sun) {
    eraCp(sunBarycentric, r.v);
    return r;
  }
  if (body == SolarSystemBody::Moon) {
    double moon[2][3];
    eraMoon98(ttDay, ttFraction - lightDays, moon);
    for (int i = 0; i < 3; ++i) {
      r.v[i] = earthBarycentric[0][i] - earthBarycentric[1][i] * lightDays + moon[0][i];
    }
    return r;
  }
  const int planet = body == SolarSystemBody::Mercury   ? 1
                     : body == SolarSystemBody::Venus   ? 2
                     : body == SolarSystemBody::Mars    ? 4
                     : body == SolarSystemBody::Jupiter ? 5
                     : body == SolarSystemBody::Saturn  ? 6
                     : body == SolarSystemBody::Uranus  ? 7
                                                        : 8;
  double pv[2][3];
  eraPlan94(ttDay, ttFraction - lightDays, planet, pv);
  eraPpp(sunBarycentric, pv[0], r.v);
  return r;
}

std::optional<double> PlanetMagnitude(SolarSystemBody body, double sunDistanceAu, double observerDistanceAu,
                                      double phaseRad, double observerToBody[3]) {
  const double i = phaseRad * kRadToDeg;
  const double distance = 5.0 * std::log10(sunDistanceAu * observerDistanceAu);
  switch (body) {
    case SolarSystemBody::Mercury:
      return -0.42 + distance + 0.0380 * i - 0.000273 * i * i + 0.000002 * i * i * i;
    case SolarSystemBody::Venus:
      return -4.40 + distance + 0.0009 * i + 0.000239 * i * i - 0.00000065 * i * i * i;
    case SolarSystemBody::Mars:
      return -1.52 + distance + 0.016 * i;
    case SolarSystemBody::Jupiter:
      return -9.40 + distance + 0.005 * i;
    case SolarSystemBody::Saturn: {
      double pole[3];
      eraS2c(kSaturnPoleRaRad, kSaturnPoleDecRad, pole);
      double unit[3];
      double length = 0.0;
      eraPn(observerToBody, &length, unit);
      const double sinTilt = std::fabs(eraPdp(pole, unit));
      return -8.88 + distance + 0.044 * i - 2.60 * sinTilt + 1.25 * sinTilt * sinTilt;
    }
    case SolarSystemBody::Uranus:
      return -7.19 + distance;
    case SolarSystemBody::Neptune:
      return -6.87 + distance;
    default:
      return std::nullopt;
  }
}

constexpr std::array<std::string_view, kSolarSystemBodyCount> kNames = {"SŁOŃCE", "KSIĘŻYC", "MERKURY", "WENUS", "MARS",
                                                                        "JOWISZ", "SATURN",  "URAN",    "NEPTUN"};

}  // namespace

EphemerisMoment MomentOfUtc(int64_t utcSecondsFromDayZero, double secondFraction) {
  const JulianDate tt = TerrestrialTimeOf(utcSecondsFromDayZero);
  EphemerisMoment m;
  m.ttDay = tt.dayPart;
  m.ttFraction = tt.fraction + secondFraction / kSecondsPerDay;
  // TerrestrialTimeOf splits at the UTC day; its day part is the UTC date's
  // Julian date at 0 h, its fraction holds the seconds of the day plus TT-UTC.
  const double ttMinusUtcDays = [&] {
    const int64_t day =
        utcSecondsFromDayZero >= 0 ? utcSecondsFromDayZero / 86400 : -((-utcSecondsFromDayZero + 86399) / 86400);
    const double secondOfDay = static_cast<double>(utcSecondsFromDayZero - day * 86400);
    return tt.fraction - secondOfDay / kSecondsPerDay;
  }();
  m.ut1Day = tt.dayPart;
  m.ut1Fraction = m.ttFraction - ttMinusUtcDays;
  return m;
}

BodyPlace ApparentPlace(SolarSystemBody body, const EphemerisMoment& m, const ObservingSite& site) {
  double npb[3][3];
  eraPnm06a(m.ttDay, m.ttFraction, npb);

  double earthHelio[2][3], earthBary[2][3];
  eraEpv00(m.ttDay, m.ttFraction, earthHelio, earthBary);
  double sitePos[3], siteVel[3];
  SiteInGcrs(m, site, npb, sitePos, siteVel);

  double observer[3], observerVel[3], sunBary[3];
  eraPpp(earthBary[0], sitePos, observer);
  eraPpp(earthBary[1], siteVel, observerVel);
  eraPmp(earthBary[0], earthHelio[0], sunBary);

  // Light time: where the body was when the light now arriving left it.
  Vector toBody = Minus(BarycentricPosition(body, m.ttDay, m.ttFraction, 0.0, earthBary, sunBary).v, observer);
  for (int pass = 0; pass < 3 && body != SolarSystemBody::Sun; ++pass) {
    const double lightDays = eraPm(toBody.v) * kLightDaysPerAu;
    toBody = Minus(BarycentricPosition(body, m.ttDay, m.ttFraction, lightDays, earthBary, sunBary).v, observer);
  }

  double distance = 0.0, direction[3];
  eraPn(toBody.v, &distance, direction);

  // Light bent by the Sun's field (up to 1.75" at the limb), for every body
  // but the Sun itself.
  double sunToObserver[3], sunToObserverUnit[3], sunObserverDistance = 0.0;
  eraPmp(observer, sunBary, sunToObserver);
  eraPn(sunToObserver, &sunObserverDistance, sunToObserverUnit);
  double natural[3];
  eraCp(direction, natural);
  Vector sunToBody;
  eraPpp(toBody.v, sunToObserver, sunToBody.v);
  if (body != SolarSystemBody::Sun) {
    double sunToBodyUnit[3], sunBodyDistance = 0.0;
    eraPn(sunToBody.v, &sunBodyDistance, sunToBodyUnit);
    eraLd(1.0, direction, sunToBodyUnit, sunToObserverUnit, sunObserverDistance, 1e-9, natural);
  }

  // Aberration by the observer's barycentric velocity (the Earth's orbit and
  // its turning).
  double velocity[3];
  for (int i = 0; i < 3; ++i) velocity[i] = observerVel[i] / kLightAuPerDay;
  const double bm1 = std::sqrt(1.0 - eraPm(velocity) * eraPm(velocity));
  double proper[3];
  eraAb(natural, velocity, sunObserverDistance, bm1, proper);

  double ofDate[3];
  eraRxp(npb, proper, ofDate);
  BodyPlace place;
  double ra = 0.0, dec = 0.0;
  eraC2s(ofDate, &ra, &dec);
  place.rightAscensionRad = eraAnp(ra);
  place.declinationRad = dec;
  place.distanceAu = distance;

  if (body != SolarSystemBody::Sun) {
    // The angle at the body between the site and the Sun.
    const double phase = eraSepp(toBody.v, sunToBody.v);
    place.illuminatedFraction = 0.5 * (1.0 + std::cos(phase));
    place.magnitude = PlanetMagnitude(body, eraPm(sunToBody.v), distance, phase, toBody.v);
  }
  return place;
}

double AltitudeRad(double rightAscensionRad, double declinationRad, const EphemerisMoment& m,
                   const ObservingSite& site) {
  const double gast = eraGst06a(m.ut1Day, m.ut1Fraction, m.ttDay, m.ttFraction);
  double azimuth = 0.0, altitude = 0.0;
  eraHd2ae(gast + site.longitudeRad - rightAscensionRad, declinationRad, site.latitudeRad, &azimuth, &altitude);
  return altitude;
}

SunWatch WatchSun(const EphemerisMoment& moment, const ObservingSite& site) {
  const BodyPlace sun = ApparentPlace(SolarSystemBody::Sun, moment, site);
  SunWatch watch;
  watch.rightAscensionRad = sun.rightAscensionRad;
  watch.declinationRad = sun.declinationRad;
  watch.up = AltitudeRad(sun.rightAscensionRad, sun.declinationRad, moment, site) > kSunUpAltitudeRad;
  return watch;
}

bool NearRisenSun(const SunWatch& sun, double rightAscensionRad, double declinationRad) {
  return sun.up && AngularSeparationRad(sun.rightAscensionRad, sun.declinationRad, rightAscensionRad, declinationRad) <
                       kSunGuardRadiusRad;
}

double AngularSeparationRad(double ra1, double dec1, double ra2, double dec2) { return eraSeps(ra1, dec1, ra2, dec2); }

std::string_view SolarSystemBodyName(SolarSystemBody body) { return kNames[static_cast<int>(body)]; }

std::optional<SolarSystemBody> SolarSystemBodyNamed(std::string_view name) {
  for (int i = 0; i < kSolarSystemBodyCount; ++i) {
    if (kNames[i] == name) return kSolarSystemBodies[i];
  }
  return std::nullopt;
}

}  // namespace sky
