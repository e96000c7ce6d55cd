#include "sky/solar_system.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sky/clock.h"
#include "sky/solar_system_reference.h"

namespace sky {
namespace {

constexpr double kArcsecPerRadian = 180.0 * 3600.0 / ERFA_DPI;

// A site 6378137 m below the equator's surface is the Earth's centre: the
// geocentric tables are checked through the same entry point.
constexpr ObservingSite kGeocentre{0.0, 0.0, -6378137.0};

double Radians(const reference::Sexagesimal& s, double unitRad) {
  return s.sign * (s.whole + s.minutes / 60.0 + s.seconds / 3600.0) * unitRad;
}

ObservingSite SiteOf(reference::Centre centre) {
  if (centre == reference::Centre::Geocentre) return kGeocentre;
  const double deg = ERFA_DD2R;
  return {-Radians(reference::kAtlantaLongitudeWest, deg), Radians(reference::kAtlantaLatitude, deg),
          reference::kAtlantaHeightM};
}

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return SecondsFromDayZero(ClockReading{year, month, day, hour, minute, second});
}

SolarSystemBody BodyNamed(const char* name) {
  const auto body = SolarSystemBodyNamed(name);
  EXPECT_TRUE(body.has_value()) << name;
  return body.value_or(SolarSystemBody::Sun);
}

// The Moon within 30", the Sun and the planets within 10", of the published
// places (their times in UT1 are taken as UTC: under a second apart, a
// third of an arc-second of the Moon's motion). Jupiter and Saturn get 15":
// the planetary series' own error for them reaches 71" and 81" in
// heliocentric longitude over 1800-2050, and Saturn stands 13" off in 2014.
TEST(SolarSystem, AgreesWithPublishedApparentPlaces) {
  for (const auto& row : reference::kPublishedPlaces) {
    const SolarSystemBody body = BodyNamed(row.body);
    const BodyPlace place = ApparentPlace(body, MomentOfUtc(Utc(row.year, row.month, row.day, row.hour, row.minute, 0)),
                                          SiteOf(row.centre));
    const double ra = Radians(row.rightAscension, ERFA_DPI / 12.0);
    const double dec = Radians(row.declination, ERFA_DD2R);
    const double error =
        AngularSeparationRad(place.rightAscensionRad, place.declinationRad, ra, dec) * kArcsecPerRadian;
    const double tolerance = body == SolarSystemBody::Moon                                         ? 30.0
                             : body == SolarSystemBody::Jupiter || body == SolarSystemBody::Saturn ? 15.0
                                                                                                   : 10.0;
    EXPECT_LT(error, tolerance) << row.source << " " << row.body << " " << row.year << "-" << row.month << "-"
                                << row.day;
    if (row.distance > 0.0) {
      const double distance = body == SolarSystemBody::Moon ? place.distanceAu * kKilometresPerAu : place.distanceAu;
      // The Moon's distance within 50 km, the others' within 2e-4 of theirs
      // (the planetary series' radius is good to some 80000 km for Jupiter).
      const double distanceTolerance = body == SolarSystemBody::Moon ? 50.0 : 2e-4 * row.distance;
      EXPECT_NEAR(distance, row.distance, distanceTolerance) << row.body << " " << row.month << "-" << row.day;
    }
    RecordProperty(std::string(row.source) + " " + row.body + " " + std::to_string(row.year) + "-" +
                       std::to_string(row.month) + "-" + std::to_string(row.day) + " arcsec",
                   std::to_string(error));
  }
}

// The Moon's lit fraction at the published phases: nearly none at new Moon,
// all at full (short of 1 by the Moon's latitude, up to 5 degrees), half at
// the quarters (the Sun's finite distance moves it by about 0.001).
TEST(SolarSystem, MoonIsLitAsAtThePublishedPhases) {
  for (const auto& phase : reference::kPublishedPhases) {
    const BodyPlace moon = ApparentPlace(
        SolarSystemBody::Moon,
        MomentOfUtc(Utc(reference::kPhaseYear, phase.month, phase.day, phase.hour, phase.minute, 0)), kGeocentre);
    const double expected = phase.kind == 0 ? 0.0 : phase.kind == 2 ? 1.0 : 0.5;
    const double tolerance = phase.kind % 2 == 1 ? 0.005 : 0.003;
    EXPECT_NEAR(moon.illuminatedFraction, expected, tolerance)
        << "phase " << phase.kind << " " << phase.month << "-" << phase.day;
    EXPECT_FALSE(moon.magnitude.has_value());
  }
}

// The barycentric place of a body where the light that reaches `observer`
// (barycentric, au) at `tt` left it, from ERFA's series.
void LightTimePosition(SolarSystemBody body, double tt1, double tt2, double observer[3], double position[3]) {
  double lightDays = 0.0;
  for (int pass = 0; pass < 4; ++pass) {
    double earthHelio[2][3], earthBary[2][3];
    eraEpv00(tt1, tt2 - lightDays, earthHelio, earthBary);
    double sun[3];
    eraPmp(earthBary[0], earthHelio[0], sun);
    if (body == SolarSystemBody::Sun) {
      eraCp(sun, position);
    } else if (body == SolarSystemBody::Moon) {
      double moon[2][3];
      eraMoon98(tt1, tt2 - lightDays, moon);
      eraPpp(earthBary[0], moon[0], position);
    } else {
      const int number[] = {0, 0, 1, 2, 4, 5, 6, 7, 8};
      double pv[2][3];
      eraPlan94(tt1, tt2 - lightDays, number[static_cast<int>(body)], pv);
      eraPpp(sun, pv[0], position);
    }
    double toBody[3];
    eraPmp(position, observer, toBody);
    lightDays = eraPm(toBody) * ERFA_AULT / ERFA_DAYSEC;
  }
}

// The step from the ephemeris to the site's apparent place of date agrees
// within 1" with ERFA's own CIO-based chain (eraAtco13 given the body's
// barycentric direction and parallax, no air), which handles the site, the
// Earth's rotation, aberration and deflection its own way.
TEST(SolarSystem, TopocentricStepAgreesWithErfasChain) {
  struct Case {
    SolarSystemBody body;
    int year, month, day, hour, minute;
    double longitudeDeg, latitudeDeg, heightM;
  };
  const Case cases[] = {
      {SolarSystemBody::Moon, 2026, 12, 25, 21, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Moon, 2024, 3, 10, 3, 30, -70.7, -29.3, 2400.0},
      {SolarSystemBody::Moon, 2030, 6, 1, 12, 0, 139.7, 35.7, 40.0},
      {SolarSystemBody::Sun, 2026, 6, 21, 10, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Mercury, 2025, 4, 1, 18, 0, -3.7, 40.4, 650.0},
      {SolarSystemBody::Venus, 2026, 1, 15, 6, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Mars, 2027, 2, 19, 23, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Jupiter, 2026, 12, 25, 23, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Saturn, 2026, 9, 1, 1, 0, 151.2, -33.9, 20.0},
      {SolarSystemBody::Uranus, 2026, 11, 20, 22, 0, 21.0, 52.2, 100.0},
      {SolarSystemBody::Neptune, 2026, 9, 25, 22, 0, 21.0, 52.2, 100.0},
  };
  for (const auto& c : cases) {
    double utc1 = 0, utc2 = 0;
    ASSERT_GE(eraDtf2d("UTC", c.year, c.month, c.day, c.hour, c.minute, 0.0, &utc1, &utc2), 0);
    const double elong = c.longitudeDeg * ERFA_DD2R, phi = c.latitudeDeg * ERFA_DD2R;
    eraASTROM astrom;
    double eo = 0.0;
    ASSERT_GE(eraApco13(utc1, utc2, 0.0, elong, phi, c.heightM, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, &astrom, &eo), 0);
    double tai1 = 0, tai2 = 0, tt1 = 0, tt2 = 0;
    eraUtctai(utc1, utc2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);

    double position[3];
    LightTimePosition(c.body, tt1, tt2, astrom.eb, position);
    double distance = 0.0, direction[3];
    eraPn(position, &distance, direction);
    double rc = 0, dc = 0;
    eraC2s(direction, &rc, &dc);
    double aob, zob, hob, dob, rob, eoAtco = 0.0;
    ASSERT_GE(eraAtco13(rc, dc, 0.0, 0.0, ERFA_DR2AS / distance, 0.0, utc1, utc2, 0.0, elong, phi, c.heightM, 0.0, 0.0,
                        0.0, 0.0, 0.0, 0.55, &aob, &zob, &hob, &dob, &rob, &eoAtco),
              0);
    // Observed right ascension is CIO-based; the equinox lies eo west of it.
    const double raOfDate = eraAnp(rob - eoAtco);

    const BodyPlace place =
        ApparentPlace(c.body, MomentOfUtc(Utc(c.year, c.month, c.day, c.hour, c.minute, 0)), {elong, phi, c.heightM});
    const double error =
        AngularSeparationRad(place.rightAscensionRad, place.declinationRad, raOfDate, dob) * kArcsecPerRadian;
    EXPECT_LT(error, 1.0) << SolarSystemBodyName(c.body) << " " << c.year << "-" << c.month << "-" << c.day;
    RecordProperty(std::string(SolarSystemBodyName(c.body)) + " " + std::to_string(c.year) + " arcsec",
                   std::to_string(error));
  }
}

// The parallax of the site is there, and of the size it has: the Moon
// moves by up to a degree between the Earth's centre and the site, the Sun
// by under 9", and the shift grows with the zenith distance.
TEST(SolarSystem, SiteParallaxHasItsSize) {
  const ObservingSite warsaw{21.0 * ERFA_DD2R, 52.2 * ERFA_DD2R, 100.0};
  for (int hour = 0; hour < 24; hour += 3) {
    const EphemerisMoment m = MomentOfUtc(Utc(2026, 12, 25, hour, 0, 0));
    for (SolarSystemBody body : {SolarSystemBody::Moon, SolarSystemBody::Sun}) {
      const BodyPlace geo = ApparentPlace(body, m, kGeocentre);
      const BodyPlace topo = ApparentPlace(body, m, warsaw);
      const double shift =
          AngularSeparationRad(geo.rightAscensionRad, geo.declinationRad, topo.rightAscensionRad, topo.declinationRad);
      // Horizontal parallax: the Earth's radius seen from the body.
      const double horizontal = std::asin(6378137.0 / (geo.distanceAu * ERFA_DAU));
      EXPECT_LE(shift, horizontal * 1.0001) << SolarSystemBodyName(body) << " " << hour;
      // To first order the shift is rho sin p sin z: rho the site's distance
      // from the centre in equatorial radii, z its geocentric zenith distance.
      double xyz[3];
      ASSERT_EQ(eraGd2gc(1, warsaw.longitudeRad, warsaw.latitudeRad, warsaw.heightM, xyz), 0);
      const double rho = eraPm(xyz) / 6378137.0;
      const double geocentricLatitude = std::atan2(xyz[2], std::hypot(xyz[0], xyz[1]));
      const double gast = eraGst06a(m.ut1Day, m.ut1Fraction, m.ttDay, m.ttFraction);
      double az = 0.0, el = 0.0;
      eraHd2ae(gast + warsaw.longitudeRad - geo.rightAscensionRad, geo.declinationRad, geocentricLatitude, &az, &el);
      // Besides parallax the site's turning adds its diurnal aberration, up to
      // 0.3" at this latitude.
      constexpr double kDiurnalAberrationRad = 0.35 / kArcsecPerRadian;
      EXPECT_NEAR(shift, rho * horizontal * std::cos(el), horizontal * 0.01 + kDiurnalAberrationRad)
          << SolarSystemBodyName(body) << " " << hour;
    }
  }
}

// The Sun counts as up between the published sunrise and sunset (to the
// minute, from a site given to the arc-minute: 2 minutes either side).
TEST(SunWatch, UpBetweenThePublishedRiseAndSet) {
  const ObservingSite atlanta{-Radians(reference::kRiseSetLongitudeWest, ERFA_DD2R),
                              Radians(reference::kRiseSetLatitude, ERFA_DD2R), 0.0};
  constexpr int kZoneSeconds = -5 * 3600;
  for (const auto& day : reference::kPublishedSunRiseSets) {
    const int64_t midnight = Utc(reference::kRiseSetYear, day.month, day.day, 0, 0, 0) - kZoneSeconds;
    const int64_t rise = midnight + day.riseHour * 3600 + day.riseMinute * 60;
    const int64_t set = midnight + day.setHour * 3600 + day.setMinute * 60;
    struct Probe {
      int64_t utc;
      bool up;
    };
    const Probe probes[] = {{rise - 120, false}, {rise + 120, true}, {(rise + set) / 2, true},
                            {set - 120, true},   {set + 120, false}, {midnight, false}};
    for (const Probe& probe : probes) {
      EXPECT_EQ(WatchSun(MomentOfUtc(probe.utc), atlanta).up, probe.up)
          << day.month << "-" << day.day << " at " << (probe.utc - midnight) / 60 << " min";
    }
  }
}

// A place 10 degrees from the Sun is guarded while the Sun is up, one 20
// degrees away is not; at night nothing is.
TEST(SunWatch, GuardsFifteenDegreesAroundTheRisenSun) {
  const ObservingSite warsaw{21.0 * ERFA_DD2R, 52.2 * ERFA_DD2R, 100.0};
  struct Case {
    int hourUtc;
    double offsetDeg;  // from the Sun, along the declination circle
    bool guarded;
  };
  const Case cases[] = {{11, 0.0, true},   {11, 10.0, true}, {11, 14.9, true}, {11, 15.1, false},
                        {11, 20.0, false}, {23, 0.0, false}, {23, 10.0, false}};
  for (const Case& c : cases) {
    const SunWatch sun = WatchSun(MomentOfUtc(Utc(2026, 6, 21, c.hourUtc, 0, 0)), warsaw);
    const double dec = sun.declinationRad - c.offsetDeg * ERFA_DD2R;
    EXPECT_EQ(NearRisenSun(sun, sun.rightAscensionRad, dec), c.guarded) << c.hourUtc << " h, " << c.offsetDeg;
  }
}

TEST(SolarSystem, NamesRoundTripAndNothingElseIsABody) {
  for (SolarSystemBody body : kSolarSystemBodies) {
    EXPECT_EQ(SolarSystemBodyNamed(SolarSystemBodyName(body)), body);
  }
  for (const char* other : {"", "Słońce", "SLONCE", "KSIĘŻYC ", "M31", "JOWISZ2"}) {
    EXPECT_FALSE(SolarSystemBodyNamed(other).has_value()) << other;
  }
}

// A planet's magnitude from its phase law: Jupiter at its close opposition
// of 2022-09-26 shone at -2.9 (Sky & Telescope, "Jupiter's exceptionally
// close opposition", to a tenth).
TEST(SolarSystem, JupiterAsBrightAsAtItsPublishedOpposition) {
  const BodyPlace jupiter =
      ApparentPlace(SolarSystemBody::Jupiter, MomentOfUtc(Utc(2022, 9, 26, 20, 0, 0)), kGeocentre);
  ASSERT_TRUE(jupiter.magnitude.has_value());
  EXPECT_NEAR(*jupiter.magnitude, -2.9, 0.05);
  EXPECT_NEAR(jupiter.distanceAu, 3.953, 0.001);
  EXPECT_GT(jupiter.illuminatedFraction, 0.9999);
}

}  // namespace
}  // namespace sky
