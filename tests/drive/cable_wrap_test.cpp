#include "drive/cable_wrap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drive {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct WrapCase {
  double axisDeg, targetDeg, centreDeg, halfRangeDeg;
  double expectedDeg;  // the reading the axis is sent to
  bool longerWay;
  bool reachable;
};

TEST(ChooseWrap, TakesTheShorterWayInsideTheRangeElseTheLonger) {
  const WrapCase cases[] = {
      {0, 10, 0, 270, 10, false, true},
      {0, 350, 0, 270, -10, false, true},    // the shorter way back through zero
      {260, 300, 0, 270, -60, true, true},   // 300 would leave the range: round the other way
      {260, 269, 0, 270, 269, false, true},  // just inside
      {-260, -300, 0, 270, 60, true, true},
      {100, 100 + 720, 0, 270, 100, false, true},  // any turn of the target names the same place
      {400, 30, 360, 270, 390, false, true},       // around another centre
      {0, 180, 0, 90, 180, false, false},          // a narrow range that no turn of the target meets
      {80, 200, 0, 170, -160, true, true},
  };
  for (const WrapCase& c : cases) {
    const WrapChoice choice =
        ChooseWrap(c.axisDeg * kDeg, c.targetDeg * kDeg, c.centreDeg * kDeg, c.halfRangeDeg * kDeg);
    EXPECT_NEAR(choice.chosenRad / kDeg, c.expectedDeg, 1e-9) << c.axisDeg << " -> " << c.targetDeg;
    EXPECT_EQ(choice.longerWay(), c.longerWay) << c.axisDeg << " -> " << c.targetDeg;
    EXPECT_EQ(choice.reachable, c.reachable) << c.axisDeg << " -> " << c.targetDeg;
    // The shorter way is never more than half a turn, and names the same place.
    EXPECT_LE(std::fabs(choice.shorterWayRad - c.axisDeg * kDeg), kPi + 1e-12);
    EXPECT_NEAR(std::remainder(choice.chosenRad - c.targetDeg * kDeg, 2 * kPi), 0.0, 1e-9);
    if (c.reachable) {
      EXPECT_TRUE(InsideWrap(choice.chosenRad, c.centreDeg * kDeg, c.halfRangeDeg * kDeg));
    }
  }
}

// Whatever targets follow one another, the axis never leaves the range and
// never turns more than the range is wide.
TEST(ChooseWrap, ANightOfGoTosStaysInside) {
  const double centre = 0.0, halfRange = 270 * kDeg;
  double axis = 0.0;
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double target = (seed % 36000) / 100.0 * kDeg;
    const WrapChoice choice = ChooseWrap(axis, target, centre, halfRange);
    ASSERT_TRUE(choice.reachable);
    ASSERT_TRUE(InsideWrap(choice.chosenRad, centre, halfRange)) << i;
    ASSERT_LE(std::fabs(choice.chosenRad - axis), 2 * halfRange);
    axis = choice.chosenRad;
  }
}

}  // namespace
}  // namespace drive
