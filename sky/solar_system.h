#pragma once
// The Sun, the Moon and the planets as seen from a place on the Earth: apparent topocentric right ascension and
// declination of the true equator and equinox of date (the frame of the sky boxes), with light time, the Sun's light
// deflection, annual and diurnal aberration and the parallax of the site. No refraction: that stays with the caller, as
// for every target.
//
// Ephemerides from ERFA: the Earth from eraEpv00, the Moon from eraMoon98,
// the planets from eraPlan94. Their own accuracy bounds the result: a few
// arc-seconds for the Sun, the Moon and the inner planets, more for the
// outer planets (the README's accuracy table gives what was measured).

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky {

enum class SolarSystemBody { Sun, Moon, Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

inline constexpr int kSolarSystemBodyCount = 9;

// All bodies in the order of the list the operator sees: the Sun, the Moon,
// then the planets outwards.
inline constexpr SolarSystemBody kSolarSystemBodies[kSolarSystemBodyCount] = {
    SolarSystemBody::Sun,    SolarSystemBody::Moon,   SolarSystemBody::Mercury,
    SolarSystemBody::Venus,  SolarSystemBody::Mars,   SolarSystemBody::Jupiter,
    SolarSystemBody::Saturn, SolarSystemBody::Uranus, SolarSystemBody::Neptune};

// The observing site on the WGS84 ellipsoid.
struct ObservingSite {
  double longitudeRad = 0.0;  // east positive, -pi..pi
  double latitudeRad = 0.0;   // geodetic, north positive, -pi/2..pi/2
  double heightM = 0.0;       // above the ellipsoid, metres
};

// A moment as the ephemerides need it: Terrestrial Time for the bodies'
// motion, Universal Time for the Earth's rotation, each a two-part Julian
// date whose parts are summed.
struct EphemerisMoment {
  double ttDay = 0.0;
  double ttFraction = 0.0;
  double ut1Day = 0.0;
  double ut1Fraction = 0.0;
};

// The moment of a UTC time counted in seconds from 1899-12-30 00:00:00 (the
// day-0 count of clock.h), plus a fraction of a second 0 <= f < 1. UT1 is
// taken equal to UTC (they differ by less than 0.9 s, worth a quarter of an
// arc-second of the Moon's parallax).
EphemerisMoment MomentOfUtc(int64_t utcSecondsFromDayZero, double secondFraction = 0.0);

struct BodyPlace {
  double rightAscensionRad = 0.0;  // 0..2 pi, true equator and equinox of date
  double declinationRad = 0.0;     // -pi/2..pi/2
  double distanceAu = 0.0;         // from the site, at the moment the light left the body
  // Fraction of the disc lit by the Sun as seen from the site, 0..1; 1 for
  // the Sun itself.
  double illuminatedFraction = 1.0;
  // Visual magnitude of a planet from its distances and phase angle by the
  // Explanatory Supplement's formulas (Saturn with its rings' tilt); nullopt
  // for the Sun and the Moon.
  std::optional<double> magnitude;
};

BodyPlace ApparentPlace(SolarSystemBody body, const EphemerisMoment& moment, const ObservingSite& site);

// Altitude above the site's horizon (the plane square to the ellipsoid's
// normal, no refraction) of a place of date, radians, through the Greenwich
// apparent sidereal time of the moment.
double AltitudeRad(double rightAscensionRad, double declinationRad, const EphemerisMoment& moment,
                   const ObservingSite& site);

// The Sun is up from the moment its refracted upper limb clears the
// horizon: its centre 50' below it (34' of refraction, 16' of radius).
inline constexpr double kSunUpAltitudeRad = -50.0 / 60.0 * 3.14159265358979323846 / 180.0;
// A target this close to the Sun while it is up needs a solar filter.
inline constexpr double kSunGuardRadiusRad = 15.0 * 3.14159265358979323846 / 180.0;

struct SunWatch {
  bool up = false;
  double rightAscensionRad = 0.0;  // apparent, of date, from the site
  double declinationRad = 0.0;
};
SunWatch WatchSun(const EphemerisMoment& moment, const ObservingSite& site);

// Whether a place of date lies within kSunGuardRadiusRad of the Sun while it
// is up.
bool NearRisenSun(const SunWatch& sun, double rightAscensionRad, double declinationRad);

// The angle between two directions given as right ascension and declination,
// radians, 0..pi.
double AngularSeparationRad(double ra1, double dec1, double ra2, double dec2);

// The body's name as the operator sees it in the catalogue list ("SŁOŃCE",
// "KSIĘŻYC", "MERKURY", ...), UTF-8.
std::string_view SolarSystemBodyName(SolarSystemBody body);

// The body of a name exactly as SolarSystemBodyName gives it; nullopt for
// any other text.
std::optional<SolarSystemBody> SolarSystemBodyNamed(std::string_view name);

// Kilometres in one astronomical unit, for showing the Moon's distance.
inline constexpr double kKilometresPerAu = 149597870.7;

}  // namespace sky
