#include "drive/target_motion.h"

#include "sky/horizontal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drive {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 648000.0;

// Over an hour the target moves by the mean motion the rate stands for.
TEST(ShiftAfter, MovesTheTargetByTheMeanMotion) {
  struct Case {
    TrackingRate rate;
    CustomRate custom;
    double raArcsecPerHour, decArcsecPerHour;
  };
  const Case cases[] = {
      {TrackingRate::Sidereal, {}, 0.0, 0.0},
      {TrackingRate::Lunar, {}, 1296000.0 / (27.3217 * 24), 0.0},
      {TrackingRate::Solar, {}, 1296000.0 / (365.24219 * 24), 0.0},
      {TrackingRate::Custom, {0.0, 10.0}, 0.0, 36000.0},
      {TrackingRate::Custom, {-2.5, 0.25}, -9000.0, 900.0},
  };
  for (const Case& c : cases) {
    const SkyShift shift = ShiftAfter(c.rate, c.custom, 3600.0);
    EXPECT_NEAR(shift.rightAscensionRad / kArcsec, c.raArcsecPerHour, 1e-6) << static_cast<int>(c.rate);
    EXPECT_NEAR(shift.declinationRad / kArcsec, c.decArcsecPerHour, 1e-6) << static_cast<int>(c.rate);
  }
  // The Moon's mean motion is a little under 1,977 arc-seconds an hour.
  EXPECT_NEAR(ShiftAfter(TrackingRate::Lunar, {}, 3600.0).rightAscensionRad / kArcsec, 1976.0, 0.02 * 1976.0);
}

TEST(GuidePulses, APulseMovesItsLengthAtTheGuideRate) {
  GuidePulses pulses;
  ASSERT_TRUE(pulses.Start(GuideDirection::North, 1000, 100.0));
  double moved = 0.0;
  // Ticks at irregular times, the last one long after the pulse ended.
  for (double t : {100.013, 100.4, 100.41, 100.999, 103.0}) moved += pulses.Advance(t).declinationRad;
  // 1 s at half the sidereal rate: 7.52 arc-seconds.
  EXPECT_NEAR(moved / kArcsec, 0.5 * 1296000.0 / 86164.0905, 1e-9);
  EXPECT_NEAR(moved / kArcsec, 7.52, 0.01);
  EXPECT_FALSE(pulses.Pulsing());
  EXPECT_EQ(pulses.Advance(200.0).declinationRad, 0.0);
}

// A hundred pulses of 50 ms move what one of 5 s moves, however the ticks
// fall; the parts shorter than any tick are kept, not lost.
TEST(GuidePulses, ShortPulsesAddUpToALongOne) {
  GuidePulses many, one;
  double manyMoved = 0.0, t = 0.0;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(many.Start(GuideDirection::West, 50, t));
    manyMoved += many.Advance(t + 0.0071).rightAscensionRad;
    t += 0.5;
    manyMoved += many.Advance(t).rightAscensionRad;
  }
  ASSERT_TRUE(one.Start(GuideDirection::West, 5000, 0.0));
  const double oneMoved = one.Advance(10.0).rightAscensionRad;
  EXPECT_LT(oneMoved, 0.0);  // west lowers the right ascension
  EXPECT_NEAR(manyMoved, oneMoved, 1e-15);
}

TEST(GuidePulses, DirectionsAxesAndLengths) {
  struct Case {
    GuideDirection direction;
    double raSign, decSign;
  };
  const Case cases[] = {{GuideDirection::North, 0, 1},
                        {GuideDirection::South, 0, -1},
                        {GuideDirection::East, 1, 0},
                        {GuideDirection::West, -1, 0}};
  for (const Case& c : cases) {
    GuidePulses pulses;
    pulses.SetRate(1.0);
    ASSERT_TRUE(pulses.Start(c.direction, 2000, 0.0));
    const SkyShift shift = pulses.Advance(5.0);
    const double expected = 2.0 * 2 * kPi / 86164.0905;
    EXPECT_NEAR(shift.rightAscensionRad, c.raSign * expected, 1e-15);
    EXPECT_NEAR(shift.declinationRad, c.decSign * expected, 1e-15);
  }
  GuidePulses pulses;
  for (int ms : {0, -5, 10000}) EXPECT_FALSE(pulses.Start(GuideDirection::North, ms, 0.0)) << ms;
  EXPECT_FALSE(pulses.Pulsing());
  EXPECT_TRUE(pulses.Start(GuideDirection::North, 1, 0.0));
  EXPECT_TRUE(pulses.Start(GuideDirection::North, 9999, 0.0));
  pulses.SetRate(5.0);
  EXPECT_EQ(pulses.rate(), GuidePulses::kFastestRate);
  pulses.SetRate(0.0);
  EXPECT_EQ(pulses.rate(), GuidePulses::kSlowestRate);
}

// Pulses on the two axes overlap; a new pulse on a pulsing axis replaces
// the old one, which keeps what it moved.
TEST(GuidePulses, AxesOverlapAndAPulseReplacesItsAxissLast) {
  GuidePulses pulses;
  const double rad = 0.5 * 2 * kPi / 86164.0905;  // per second
  ASSERT_TRUE(pulses.Start(GuideDirection::North, 1000, 0.0));
  ASSERT_TRUE(pulses.Start(GuideDirection::East, 1000, 0.5));
  ASSERT_TRUE(pulses.Start(GuideDirection::South, 300, 0.8));  // replaces the north pulse at 0.8 s
  const SkyShift shift = pulses.Advance(3.0);
  EXPECT_NEAR(shift.declinationRad, (0.8 - 0.3) * rad, 1e-15);
  EXPECT_NEAR(shift.rightAscensionRad, 1.0 * rad, 1e-15);
  ASSERT_TRUE(pulses.Start(GuideDirection::North, 1000, 10.0));
  pulses.Cancel(10.25);
  EXPECT_FALSE(pulses.Pulsing());
  EXPECT_NEAR(pulses.Advance(20.0).declinationRad, 0.25 * rad, 1e-15);
}

// A shift east among the stars lowers the hour angle by as much, and the
// altitude and azimuth are those of the shifted place.
TEST(ShiftedTarget, MovesTheHourAngleAgainstTheRightAscension) {
  const double latitude = 50 * kPi / 180;
  const PointingTarget target{sky::Tagged::Float64(0.3), sky::Tagged::Float64(1.0), sky::Tagged::Float64(0.6),
                              sky::Tagged::Float64(-0.8)};
  const SkyShift shift{0.01, -0.02};
  const PointingTarget moved = ShiftedTarget(target, shift, latitude);
  EXPECT_DOUBLE_EQ(moved.hourAngle.value(), -0.81);
  EXPECT_DOUBLE_EQ(moved.declination.value(), 0.58);
  const sky::HorizontalPosition expected = sky::ComputeHorizontal(latitude, 0.58, -0.81);
  EXPECT_EQ(moved.targetAltitude.value(), expected.targetAltitude);
  EXPECT_EQ(moved.targetAzimuth.value(), expected.targetAzimuth);
  // No shift: the target itself, its horizontal place untouched.
  const PointingTarget same = ShiftedTarget(target, {}, latitude);
  EXPECT_EQ(same.targetAltitude.value(), 0.3);
}

}  // namespace
}  // namespace drive
