#include "remote/telescope_link.h"

#include <gtest/gtest.h>

#include <random>

#include "remote_fixture.h"
#include "sky/horizontal.h"
#include "sky/sidereal.h"

namespace remote {
namespace {

TEST(RoundTarget, NearestWholeSecondAndArcSecond) {
  const double arcSecond = sky::DmsToRadians(0, 0, 1);
  EXPECT_EQ(RoundTarget(67016.4, 38 * 3600 * arcSecond + 0.4 * arcSecond), (Target{67016, 136800}));
  EXPECT_EQ(RoundTarget(67016.6, -0.6 * arcSecond), (Target{67017, -1}));
  EXPECT_EQ(RoundTarget(86399.6, 0), (Target{0, 0}));
  EXPECT_EQ(RoundTarget(-1, 0), (Target{86399, 0}));
  // The poles are held an arc-second short: the degree boxes end at 89.
  EXPECT_EQ(RoundTarget(0, sky::kPi / 2), (Target{0, 323999}));
  EXPECT_EQ(RoundTarget(0, -2.0), (Target{0, -323999}));
}

TEST(ObjectTexts, NegativeDeclinationCarriesTheMinusOnEveryComponent) {
  struct Case {
    Target target;
    const char* texts;
  };
  const Case cases[] = {
      {{67016, 139621}, "18 36 56 38 47 1"},
      {{3723, -45296}, "1 2 3 -12 -34 -56"},
      {{0, -1800}, "0 0 0 0 -30 0"},
      {{86399, -323999}, "23 59 59 -89 -59 -59"},
      {{0, 18007}, "0 0 0 5 0 7"},
  };
  for (const auto& c : cases) {
    const ObjectTexts t = ObjectTextsOf(c.target);
    EXPECT_EQ(t.hours + " " + t.minutes + " " + t.seconds + " " + t.degrees + " " + t.arcMinutes + " " + t.arcSeconds,
              c.texts);
    // The boxes read back as the same angle.
    const double dec = sky::DmsToRadians(std::stod(t.degrees), std::stod(t.arcMinutes), std::stod(t.arcSeconds));
    EXPECT_DOUBLE_EQ(dec, TargetDeclination(c.target));
  }
}

// The horizon decision is the tick's own: the whole degrees of the altitude
// the sky section computes for the target, 0 or more.
TEST(AboveHorizon, DecidesAsTheTickDoes) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int32_t> ra(0, 86399), dec(-324000, 324000);
  std::uniform_real_distribution<double> lst(0, 86400);
  TelescopeSnapshot now = testing::WorkedSnapshot();
  int above = 0;
  for (int i = 0; i < 5000; ++i) {
    const Target t{ra(random), dec(random)};
    now.localSiderealTime = lst(random);
    const double hourAngle = sky::HourAngleRadians(
        sky::HourAngleSeconds(sky::Tagged::Float64(now.localSiderealTime), t.rightAscensionSeconds, 86400), 86400);
    const sky::HorizontalPosition p = sky::ComputeHorizontal(now.latitude, TargetDeclination(t), hourAngle);
    EXPECT_EQ(AboveHorizon(now, t), p.altitudeTriple.degrees >= 0);
    above += AboveHorizon(now, t);
  }
  EXPECT_GT(above, 1500);
  EXPECT_LT(above, 3500);
  // On the southern meridian a minute of arc above and below the horizon.
  now.localSiderealTime = 0;
  const int32_t horizon = (52 * 3600 + 14 * 60) - 90 * 3600;
  EXPECT_TRUE(AboveHorizon(now, Target{0, horizon + 60}));
  EXPECT_FALSE(AboveHorizon(now, Target{0, horizon - 60}));
}

}  // namespace
}  // namespace remote

namespace remote {
namespace {

// Universal time is the clock's own UTC when it keeps one (a machine kept in
// UTC, whatever the zone shift says), else the local reading less the zone,
// with the fraction of the second either way.
TEST(TelescopeSnapshot, UniversalTimeFromTheClocksUtcOrTheZone) {
  TelescopeSnapshot now = testing::WorkedSnapshot();
  now.clock.fraction = 0.75;
  const double local = static_cast<double>(sky::SecondsFromDayZero(now.clock));
  EXPECT_DOUBLE_EQ(now.UniversalSeconds(), local - 7200 + 0.75);
  EXPECT_EQ(now.UniversalSecondsFromDayZero(), static_cast<int64_t>(local) - 7200);
  now.clock.universalSeconds = local - 3600 + 0.25;
  EXPECT_DOUBLE_EQ(now.UniversalSeconds(), local - 3600 + 0.25);
  EXPECT_EQ(now.UniversalSecondsFromDayZero(), static_cast<int64_t>(local) - 3600);
}

}  // namespace
}  // namespace remote
