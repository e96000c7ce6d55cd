#pragma once
// Published apparent places of the Sun, the Moon and the planets, true
// equator and equinox of date, copied as printed (sexagesimal), for checking
// the solar-system places against ephemerides other than ERFA's series.
//
// USNO: the U.S. Naval Observatory's Multiyear Interactive Computer Almanac
// (MICA), tables "Apparent Topocentric Positions" and "Apparent Geocentric
// Positions", times in UT1, as kept in the test data of the PyEphem project
// (github.com/brandon-rhodes/pyephem, ephem/tests/usno/apptopo_moon.txt,
// apptopo_sun.txt, appgeo_moon.txt, appgeo_jupiter.txt). Their site is
// Atlanta, Georgia: W 84°24'36.0", N 33°45'36.0", 322 m.
//
// JPL: NASA/JPL Horizons observer tables, geocentric, quantity "R.A.
// (a-apparent) DEC" (airless apparent, true equator and equinox of date),
// DE405 with the planets' satellite-system ephemerides, times in UTC, as
// kept in the same project (ephem/tests/jpl/mars.txt, jupiter.txt,
// saturn.txt, uranus.txt, neptune.txt).

namespace sky::reference {

struct Sexagesimal {
  int sign;  // +1 or -1
  int whole;
  int minutes;
  double seconds;
};

enum class Centre { Atlanta, Geocentre };

struct PublishedPlace {
  const char* source;
  const char* body;  // the name in the catalogue list
  Centre centre;
  int year, month, day, hour, minute;
  Sexagesimal rightAscension;  // hours, minutes, seconds of time
  Sexagesimal declination;     // degrees, arc-minutes, arc-seconds
  double distance;             // km for the Moon, au otherwise; 0 where the table gives none
};

// W 84°24'36.0", N 33°45'36.0", 322 m.
inline constexpr Sexagesimal kAtlantaLongitudeWest{+1, 84, 24, 36.0};
inline constexpr Sexagesimal kAtlantaLatitude{+1, 33, 45, 36.0};
inline constexpr double kAtlantaHeightM = 322.0;

inline constexpr PublishedPlace kPublishedPlaces[] = {
    {"USNO", "KSIĘŻYC", Centre::Atlanta, 2008, 7, 1, 0, 0, {+1, 4, 27, 8.925}, {+1, 25, 59, 7.67}, 361552.827},
    {"USNO", "KSIĘŻYC", Centre::Atlanta, 2008, 7, 4, 0, 0, {+1, 7, 45, 38.027}, {+1, 22, 45, 12.14}, 361240.222},
    {"USNO", "KSIĘŻYC", Centre::Atlanta, 2008, 7, 8, 0, 0, {+1, 11, 19, 23.888}, {+1, 0, 41, 56.38}, 380432.478},
    {"USNO", "KSIĘŻYC", Centre::Atlanta, 2008, 7, 12, 0, 0, {+1, 14, 25, 0.987}, {-1, 20, 30, 18.58}, 399199.967},
    {"USNO", "KSIĘŻYC", Centre::Geocentre, 2008, 7, 25, 0, 0, {+1, 1, 15, 30.229}, {+1, 13, 5, 3.13}, 375597.661},
    {"USNO", "KSIĘŻYC", Centre::Geocentre, 2008, 8, 1, 0, 0, {+1, 8, 24, 12.052}, {+1, 20, 44, 11.41}, 366710.192},
    {"USNO", "SŁOŃCE", Centre::Atlanta, 2007, 9, 26, 0, 0, {+1, 12, 9, 17.739}, {-1, 1, 0, 33.71}, 1.002773878},
    {"USNO", "SŁOŃCE", Centre::Atlanta, 2007, 10, 1, 0, 0, {+1, 12, 27, 19.235}, {-1, 2, 57, 13.67}, 1.001362709},
    {"USNO", "SŁOŃCE", Centre::Atlanta, 2007, 10, 7, 0, 0, {+1, 12, 49, 6.859}, {-1, 5, 16, 13.17}, 0.999675330},
    {"USNO", "JOWISZ", Centre::Geocentre, 2008, 7, 25, 0, 0, {+1, 19, 7, 26.047}, {-1, 22, 45, 58.37}, 4.191907851},
    {"USNO", "JOWISZ", Centre::Geocentre, 2008, 8, 5, 0, 0, {+1, 19, 2, 16.742}, {-1, 22, 55, 15.18}, 4.254850341},
    {"JPL", "MARS", Centre::Geocentre, 2003, 12, 16, 0, 0, {+1, 23, 59, 24.03}, {-1, 0, 27, 54.2}, 0.0},
    {"JPL", "JOWISZ", Centre::Geocentre, 2008, 5, 6, 0, 0, {+1, 19, 36, 34.60}, {-1, 21, 37, 28.2}, 0.0},
    {"JPL", "SATURN", Centre::Geocentre, 2014, 12, 10, 0, 0, {+1, 15, 46, 43.15}, {-1, 17, 57, 4.6}, 0.0},
    {"JPL", "URAN", Centre::Geocentre, 2019, 1, 30, 0, 0, {+1, 1, 47, 56.17}, {+1, 10, 34, 27.6}, 0.0},
    {"JPL", "NEPTUN", Centre::Geocentre, 2009, 12, 25, 0, 0, {+1, 21, 47, 19.45}, {-1, 13, 47, 14.2}, 0.0},
};

// USNO, "1980 Phases of the Moon", Universal Time (the same project,
// ephem/tests/usno/moon_phases.txt). kind: 0 new, 1 first quarter, 2 full,
// 3 last quarter.
struct PublishedPhase {
  int kind;
  int month, day, hour, minute;
};
inline constexpr int kPhaseYear = 1980;
inline constexpr PublishedPhase kPublishedPhases[] = {
    {0, 1, 17, 21, 19}, {1, 1, 24, 13, 58}, {2, 2, 1, 2, 21},   {3, 2, 9, 7, 35},
    {0, 7, 12, 6, 46},  {1, 7, 20, 5, 51},  {2, 7, 27, 18, 54}, {3, 8, 3, 12, 0},
};

// USNO, "Rise and Set for the Sun for 2007", Atlanta, Georgia (W084 25,
// N33 46), Eastern Standard Time, to the minute (the same project,
// ephem/tests/usno/riset_sun.txt).
struct PublishedSunRiseSet {
  int month, day;
  int riseHour, riseMinute, setHour, setMinute;  // EST, UTC - 5 h
};
inline constexpr int kRiseSetYear = 2007;
inline constexpr Sexagesimal kRiseSetLongitudeWest{+1, 84, 25, 0.0};
inline constexpr Sexagesimal kRiseSetLatitude{+1, 33, 46, 0.0};
inline constexpr PublishedSunRiseSet kPublishedSunRiseSets[] = {
    {1, 1, 7, 43, 17, 40},
    {6, 1, 5, 28, 19, 43},
    {9, 1, 6, 11, 19, 4},
};

}  // namespace sky::reference
