#include "drive/pass_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace drive {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kLatitude = 50.0 * kDeg;

struct GuardCase {
  const char* name;
  int16_t mountType;
  AxisPlace modelDeg, targetDeg;  // the target's Ra/Az angle: any turn
  bool slewing;
  PassAction action;
  double expectedRaAzDeg;  // the turn driven to (when driving)
  bool longerWay;
  const char* breach;  // the limit named, or the path's message
};

const GuardCase kCases[] = {
    {"TrackingInside", 1, {10, 40}, {10.001, 40}, false, PassAction::Drive, 10.001, false, nullptr},
    {"TrackingAcrossNorth", 0, {0.0005, 40}, {359.9995, 40}, false, PassAction::Drive, -0.0005, false, nullptr},
    {"TrackingToTheWrapsEnd",
     0,
     {269.999, 40},
     {270.001, 40},
     false,
     PassAction::StopTracking,
     0,
     false,
     "zakres owinięcia kabli"},
    {"TrackingBelowTheHorizon",
     0,
     {200, 0.001},
     {200, -0.001},
     false,
     PassAction::StopTracking,
     0,
     false,
     "granica wysokości"},
    {"SlewTheShortWay", 0, {10, 40}, {350, 30}, true, PassAction::Drive, -10, false, nullptr},
    {"SlewTheLongWayRound", 0, {260, 40}, {300, 30}, true, PassAction::Drive, -60, true, nullptr},
    // Under the pole is below the horizon; the other turn, over the
    // meridian, is fine though longer.
    {"SlewOverTheMeridianInstead", 1, {-140, 35}, {140, 35}, true, PassAction::Drive, 140, true, nullptr},
    {"SlewTurningRaFirst", 1, {150, 60}, {15, -20}, true, PassAction::RaAzAxisFirst, 15, false, nullptr},
    {"SlewToATargetBelow", 1, {0, 30}, {0, -45}, true, PassAction::RefuseSlew, 0, false, "granica wysokości"},
};

TEST(GuardPass, WrapLimitsAndOrder) {
  CableWrap wrap{0.0, 270 * kDeg};
  for (const GuardCase& c : kCases) {
    const AxisPlace model{c.modelDeg.raAzRad * kDeg, c.modelDeg.decAltRad * kDeg};
    const AxisPlace target{c.targetDeg.raAzRad * kDeg, c.targetDeg.decAltRad * kDeg};
    const PassGuard guard = GuardPass(model, target, c.slewing, c.mountType, kLatitude, SkyLimits{}, wrap);
    EXPECT_EQ(guard.action, c.action) << c.name;
    if (c.action == PassAction::Drive || c.action == PassAction::RaAzAxisFirst) {
      EXPECT_NEAR(guard.targetRaAzRad / kDeg, c.expectedRaAzDeg, 1e-9) << c.name;
      EXPECT_EQ(guard.longerWay, c.longerWay) << c.name;
      EXPECT_FALSE(guard.breach) << c.name;
    } else {
      ASSERT_TRUE(guard.breach) << c.name;
      EXPECT_EQ(guard.breach->limitName, c.breach) << c.name;
    }
  }
}

// Where neither turn of the target has a path inside the limits, the slew is
// refused with what the shorter way's path broke. From low in the east to
// low in the west: round the back the tube dips under the horizon (the
// shorter way), over the meridian it meets an obstruction there.
TEST(GuardPass, RefusesWhenNoTurnHasAPath) {
  const ExtraLimit meridianObstruction = [](const SkyPoint& point) -> std::optional<LimitBreach> {
    if (point.hourAngleRad && std::abs(*point.hourAngleRad) < 30 * kDeg) {
      return LimitBreach{"Droga do obiektu przechodzi przez przeszkodę", "przeszkoda"};
    }
    return std::nullopt;
  };
  const ExtraLimit extra[] = {meridianObstruction};
  const PassGuard guard = GuardPass({-100 * kDeg, 10 * kDeg}, {100 * kDeg, 10 * kDeg}, true, 1, kLatitude, SkyLimits{},
                                    CableWrap{0.0, 270 * kDeg}, extra);
  EXPECT_EQ(guard.action, PassAction::RefuseSlew);
  ASSERT_TRUE(guard.breach);
  EXPECT_EQ(guard.breach->pathMessage, "Droga do obiektu przechodzi poniżej granicy wysokości");
  // Without the obstruction, over the meridian is the way.
  const PassGuard free = GuardPass({-100 * kDeg, 10 * kDeg}, {100 * kDeg, 10 * kDeg}, true, 1, kLatitude, SkyLimits{},
                                   CableWrap{0.0, 270 * kDeg});
  EXPECT_EQ(free.action, PassAction::Drive);
  EXPECT_NEAR(free.targetRaAzRad / kDeg, 100, 1e-9);
  EXPECT_TRUE(free.longerWay);
}

// Both axes stepping together: the pass's own path is the diagonal, tried
// first; when it meets an obstruction the Dec/Alt axis turns alone first,
// then the Ra/Az axis. One axis after the other never takes the diagonal.
// Alt-azimuth, from (0, 20) to (40, 60) degrees.
struct TogetherCase {
  const char* name;
  bool together;
  bool blockMiddle;  // the diagonal's middle, (20, 40)
  bool blockCorner;  // the Dec/Alt axis first's corner, (0, 60)
  PassAction action;
};

const TogetherCase kTogetherCases[] = {
    {"DiagonalFree", true, false, false, PassAction::Drive},
    {"DiagonalBlocked", true, true, false, PassAction::DecAltAxisFirst},
    {"DiagonalAndCornerBlocked", true, true, true, PassAction::RaAzAxisFirst},
    {"OneAfterTheOtherPassesTheMiddle", false, true, false, PassAction::Drive},
    {"OneAfterTheOtherAroundTheCorner", false, false, true, PassAction::RaAzAxisFirst},
};

TEST(GuardPass, BothAxesTogetherTryTheDiagonalFirst) {
  for (const TogetherCase& c : kTogetherCases) {
    const auto box = [](double az, double alt) {
      return [az, alt](const SkyPoint& p) -> std::optional<LimitBreach> {
        if (std::abs(p.axes.raAzRad / kDeg - az) < 5 && std::abs(p.axes.decAltRad / kDeg - alt) < 5) {
          return LimitBreach{"Droga do obiektu przechodzi przez przeszkodę", "przeszkoda"};
        }
        return std::nullopt;
      };
    };
    std::vector<ExtraLimit> extra;
    if (c.blockMiddle) extra.push_back(box(20, 40));
    if (c.blockCorner) extra.push_back(box(0, 60));
    const PassGuard guard = GuardPass({0, 20 * kDeg}, {40 * kDeg, 60 * kDeg}, true, 0, kLatitude, SkyLimits{},
                                      CableWrap{0.0, 270 * kDeg}, extra, c.together);
    EXPECT_EQ(guard.action, c.action) << c.name;
    EXPECT_FALSE(guard.breach) << c.name;
    EXPECT_NEAR(guard.targetRaAzRad / kDeg, 40, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace drive
