#include "drive/slew_path.h"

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
constexpr int16_t kAltAz = 0;
constexpr int16_t kEquatorial = 1;
// 100,000 steps a turn on both axes: 12.96 arc-seconds a step.
constexpr double kRadPerStep = 2 * kPi / 100000.0;

// A forbidden circle of 10 degrees about azimuth 90, altitude 20 (as the
// Sun's neighbourhood would be), for alt-azimuth mounts.
std::optional<LimitBreach> AwayFromEastAt20(const SkyPoint& point) {
  const double az = point.axes.raAzRad, alt = point.axes.decAltRad;
  const double cosine =
      std::sin(alt) * std::sin(20 * kDeg) + std::cos(alt) * std::cos(20 * kDeg) * std::cos(az - 90 * kDeg);
  if (std::acos(std::min(1.0, cosine)) < 10 * kDeg)
    return LimitBreach{"Droga do obiektu przechodzi obok Słońca", "Słońce"};
  return std::nullopt;
}

struct PlanCase {
  const char* name;
  int16_t mountType;
  AxisPlace fromDeg;
  AxisPlace toDeg;
  SkyLimits limits;
  bool sunLimit;
  std::optional<AxisOrder> expectedOrder;  // nothing: refused
  const char* expectedMessage;             // of the refusal, or of the first order's breach
};

AxisPlace Rad(const AxisPlace& deg) { return {deg.raAzRad * kDeg, deg.decAltRad * kDeg}; }

SkyLimits HourAngleLimits(double eastHours, double westHours) {
  SkyLimits limits;
  limits.hourAngleEastRad = eastHours * 15 * kDeg;
  limits.hourAngleWestRad = westHours * 15 * kDeg;
  return limits;
}

SkyLimits LowestAltitude(double deg) {
  SkyLimits limits;
  limits.lowestAltitudeRad = deg * kDeg;
  return limits;
}

const PlanCase kCases[] = {
    // From the equatorial park (the pole, over the meridian) down the
    // meridian to a high star, then round.
    {"ParkToVega", kEquatorial, {0, 90}, {-30, 38.8}, {}, false, AxisOrder::DecAltFirst, nullptr},
    // Low in the north-west at declination 60: lowering the declination
    // there first sweeps the tube under the horizon; turning the Ra axis
    // first to the meridian keeps it high.
    {"DecFirstWouldDive", kEquatorial, {150, 60}, {15, -20}, {}, false, AxisOrder::RaAzFirst, nullptr},
    {"TheWayBackIsFine", kEquatorial, {15, -20}, {150, 60}, {}, false, AxisOrder::DecAltFirst, nullptr},
    // From low in the east to low in the west through the lower culmination
    // (the way the cable wrap left): both orders sweep under the pole.
    {"UnderThePoleBothWays",
     kEquatorial,
     {-140, 35},
     {-220, 35},
     {},
     false,
     std::nullopt,
     "Droga do obiektu przechodzi poniżej granicy wysokości"},
    {"TheOtherWayOverTheMeridian", kEquatorial, {-140, 35}, {140, 35}, {}, false, AxisOrder::DecAltFirst, nullptr},
    {"TargetBelowTheHorizon", kEquatorial, {0, 30}, {0, -45}, {}, false, std::nullopt, "granica wysokości"},
    {"TargetBelowARaisedLimit",
     kEquatorial,
     {0, 30},
     {0, -25},
     LowestAltitude(20),
     false,
     std::nullopt,
     "granica wysokości"},
    {"TargetPastTheWestLimit",
     kEquatorial,
     {-30, 20},
     {100, 20},
     HourAngleLimits(12, 6),
     false,
     std::nullopt,
     "zachodnia granica kąta godzinnego"},
    {"TargetInsideTheWestLimit",
     kEquatorial,
     {-30, 20},
     {80, 20},
     HourAngleLimits(12, 6),
     false,
     AxisOrder::DecAltFirst,
     nullptr},
    // Both ends inside the limits, the way between them round the back.
    {"PathRoundTheBackPastTheWestLimit",
     kEquatorial,
     {30, 70},
     {330, 70},
     HourAngleLimits(12, 6),
     false,
     std::nullopt,
     "Droga do obiektu przekracza zachodnią granicę kąta godzinnego"},
    {"PathPastTheEastLimit",
     kEquatorial,
     {-30, 70},
     {-330, 70},
     HourAngleLimits(4, 12),
     false,
     std::nullopt,
     "Droga do obiektu przekracza wschodnią granicę kąta godzinnego"},
    // Alt-azimuth: the altitude is an axis, so only the ends can be low.
    {"AltAzRoundTheHorizon", kAltAz, {0, 30}, {180, 60}, {}, false, AxisOrder::DecAltFirst, nullptr},
    {"AltAzTargetLow", kAltAz, {0, 30}, {180, -1}, {}, false, std::nullopt, "granica wysokości"},
    // Parked at altitude 0 under a raised limit: it may still rise out.
    {"AltAzLeavesALowPark", kAltAz, {0, 0}, {90, 30}, LowestAltitude(5), false, AxisOrder::DecAltFirst, nullptr},
    {"AltAzLowParkGoesNoLower", kAltAz, {0, 2}, {90, 30}, LowestAltitude(5), false, AxisOrder::DecAltFirst, nullptr},
    // An extra limit: lowering first would cross the forbidden circle.
    {"AltAzExtraLimitUpFirstIsFine", kAltAz, {60, 20}, {120, 40}, {}, true, AxisOrder::DecAltFirst, nullptr},
    {"AltAzExtraLimitTurnsFirst", kAltAz, {60, 40}, {120, 20}, {}, true, AxisOrder::RaAzFirst, nullptr},
};

class SlewPlanTest : public ::testing::TestWithParam<PlanCase> {};

const AxisOrder kOrders[] = {AxisOrder::DecAltFirst, AxisOrder::RaAzFirst};

TEST_P(SlewPlanTest, ChoosesTheOrderOrRefuses) {
  const PlanCase& c = GetParam();
  const std::vector<ExtraLimit> extra =
      c.sunLimit ? std::vector<ExtraLimit>{AwayFromEastAt20} : std::vector<ExtraLimit>{};
  const SlewPlan plan = PlanSlew(Rad(c.fromDeg), Rad(c.toDeg), kOrders, c.mountType, kLatitude, c.limits, extra);
  EXPECT_EQ(plan.order, c.expectedOrder);
  if (c.expectedMessage) {
    ASSERT_TRUE(plan.breach);
    const std::string& said = plan.targetOutside ? plan.breach->limitName : plan.breach->pathMessage;
    EXPECT_EQ(said, c.expectedMessage);
  }
  if (!plan.order) return;
  EXPECT_FALSE(plan.breach);
  // Every step of the pass on the chosen path keeps the limits, not only
  // the places the plan looked at: the axes walked a step at a time, the
  // first leg and then the second (or both in proportion).
  const AxisPlace from = Rad(c.fromDeg), to = Rad(c.toDeg);
  const double stepsRaAz = std::fabs(to.raAzRad - from.raAzRad) / kRadPerStep;
  const double stepsDecAlt = std::fabs(to.decAltRad - from.decAltRad) / kRadPerStep;
  const int64_t pulses = static_cast<int64_t>(std::ceil(stepsRaAz + stepsDecAlt));
  const double startAltitude = SkyPointOf(from, c.mountType, kLatitude).altitudeRad;
  bool leaving = BreachAt(SkyPointOf(from, c.mountType, kLatitude), c.limits, extra).has_value();
  for (int64_t k = 0; k <= pulses; ++k) {
    // The fraction of the path after k pulses: legs in the share of their
    // pulses of the whole.
    const double done = static_cast<double>(k);
    AxisPlace at;
    const bool decFirst = *plan.order == AxisOrder::DecAltFirst;
    const double firstLeg = decFirst ? stepsDecAlt : stepsRaAz;
    if (done <= firstLeg) {
      const double t = firstLeg > 0 ? done / firstLeg : 1.0;
      at = decFirst ? AxisPlace{from.raAzRad, from.decAltRad + (to.decAltRad - from.decAltRad) * t}
                    : AxisPlace{from.raAzRad + (to.raAzRad - from.raAzRad) * t, from.decAltRad};
    } else {
      const double secondLeg = decFirst ? stepsRaAz : stepsDecAlt;
      const double t = std::min(1.0, (done - firstLeg) / secondLeg);
      at = decFirst ? AxisPlace{from.raAzRad + (to.raAzRad - from.raAzRad) * t, to.decAltRad}
                    : AxisPlace{to.raAzRad, from.decAltRad + (to.decAltRad - from.decAltRad) * t};
    }
    const SkyPoint point = SkyPointOf(at, c.mountType, kLatitude);
    const auto breach = BreachAt(point, c.limits, extra);
    if (!breach) {
      leaving = false;
      continue;
    }
    ASSERT_TRUE(leaving && point.altitudeRad >= startAltitude - 1e-9)
        << "pulse " << k << " of " << pulses << " breaks " << breach->limitName;
  }
}

INSTANTIATE_TEST_SUITE_P(BothMountTypes, SlewPlanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lowest place of a path found by walking it in a million places.
double LowestAltitudeWalked(const AxisPlace& from, const AxisPlace& to, AxisOrder order, int16_t mountType) {
  double lowest = kPi;
  for (int i = 0; i <= 1000000; ++i) {
    lowest = std::min(lowest, SkyPointOf(PathPlace(from, to, order, i / 1e6), mountType, kLatitude).altitudeRad);
  }
  return lowest;
}

// The lowest place of a leg lies between two samples in general; the check
// finds it all the same, to a ten-thousandth of a degree: a limit just
// above it is broken, one just below it is not. Ra legs through the lower
// culmination, declination legs at a fixed hour angle, and both together.
TEST(CheckPath, FindsTheLowestPlaceBetweenTheSamples) {
  struct Leg {
    AxisPlace fromDeg, toDeg;
    AxisOrder order;
  };
  const Leg legs[] = {
      {{0.7, 40}, {180.5, 40}, AxisOrder::RaAzFirst},   {{0.7, 40}, {350.0, 40}, AxisOrder::RaAzFirst},
      {{-3, 10}, {-357.2, 10}, AxisOrder::DecAltFirst}, {{170, 80}, {170, -60}, AxisOrder::DecAltFirst},
      {{-120, 60}, {-120, -80}, AxisOrder::RaAzFirst},  {{-150, 30}, {-210, 32}, AxisOrder::Together},
      {{-100, 20}, {-260, 50}, AxisOrder::Together},
  };
  for (const Leg& leg : legs) {
    const AxisPlace from = Rad(leg.fromDeg), to = Rad(leg.toDeg);
    const double lowestDeg = LowestAltitudeWalked(from, to, leg.order, kEquatorial) / kDeg;
    EXPECT_TRUE(CheckPath(from, to, leg.order, kEquatorial, kLatitude, LowestAltitude(lowestDeg + 1e-4)).breach)
        << leg.fromDeg.raAzRad << " to " << leg.toDeg.raAzRad;
    EXPECT_FALSE(CheckPath(from, to, leg.order, kEquatorial, kLatitude, LowestAltitude(lowestDeg - 1e-4)).breach)
        << leg.fromDeg.raAzRad << " to " << leg.toDeg.raAzRad;
  }
}

// A limit that measures how far past it a place lies, as a German mount's
// counterweight does: the Ra axis's reading more than 15 degrees beyond
// the counterweight's horizontal positions (0 and 180 degrees) on either
// side of counterweight down (90 degrees).
std::optional<LimitBreach> CounterweightAbove15(const SkyPoint& point) {
  const double above = std::fabs(point.axes.raAzRad - kPi / 2) - kPi / 2;
  if (above <= 15 * kDeg) return std::nullopt;
  LimitBreach breach{"Droga do obiektu podnosi przeciwwagę ponad granicę", "przeciwwaga"};
  breach.beyondRad = above - 15 * kDeg;
  return breach;
}

// A mount that stands with its counterweight past the limit may come back
// down by any path that raises it no further, however low the tube points
// on the way; once inside, the limit holds again. The altitude rule of a
// leaving path is not what measures the way back from this limit.
TEST(CheckPath, LeavesAMeasuredLimitByGoingNoFurtherPastIt) {
  struct Leg {
    const char* name;
    AxisPlace fromDeg, toDeg;
    AxisOrder order;
    bool allowed;
  };
  const Leg legs[] = {
      // West side, 10 degrees past the limit: the Dec axis first swings the
      // tube down to the lower culmination with the Ra axis standing.
      {"DownUnderThePoleFirst", {205, 150}, {40, 40}, AxisOrder::DecAltFirst, true},
      {"RaAxisFirst", {205, 150}, {40, 40}, AxisOrder::RaAzFirst, true},
      {"Together", {205, 150}, {40, 40}, AxisOrder::Together, true},
      {"FurtherUp", {205, 150}, {210, 150}, AxisOrder::RaAzFirst, false},
      {"BackAndPastOnTheOtherSide", {205, 150}, {-20, 40}, AxisOrder::DecAltFirst, false},
      {"InsideOverTheTop", {100, 40}, {-200, 40}, AxisOrder::RaAzFirst, false},
      {"InsideToInside", {100, 40}, {20, 60}, AxisOrder::Together, true},
  };
  const ExtraLimit extra[] = {CounterweightAbove15};
  for (const Leg& leg : legs) {
    const PathCheck check =
        CheckPath(Rad(leg.fromDeg), Rad(leg.toDeg), leg.order, kEquatorial, kLatitude, LowestAltitude(-10), extra);
    EXPECT_EQ(!check.breach, leg.allowed) << leg.name;
    if (check.breach) {
      EXPECT_EQ(check.breach->limitName, "przeciwwaga") << leg.name;
    }
  }
}

// Both axes together walk a straight line in axis angles.
TEST(PathPlace, BothAxesTogetherFollowTheStraightLine) {
  const AxisPlace from{-150 * kDeg, 30 * kDeg}, to{-210 * kDeg, 32 * kDeg};
  for (double t : {0.25, 0.5, 0.9}) {
    const AxisPlace at = PathPlace(from, to, AxisOrder::Together, t);
    EXPECT_NEAR(at.raAzRad, from.raAzRad + t * (to.raAzRad - from.raAzRad), 1e-15);
    EXPECT_NEAR(at.decAltRad, from.decAltRad + t * (to.decAltRad - from.decAltRad), 1e-15);
  }
}

TEST(PathPlace, LegsMeetAtTheCorner) {
  const AxisPlace from{1.0, 0.2}, to{2.0, 0.6};
  const AxisPlace decCorner = PathPlace(from, to, AxisOrder::DecAltFirst, 0.5);
  EXPECT_EQ(decCorner.raAzRad, 1.0);
  EXPECT_EQ(decCorner.decAltRad, 0.6);
  const AxisPlace raCorner = PathPlace(from, to, AxisOrder::RaAzFirst, 0.5);
  EXPECT_EQ(raCorner.raAzRad, 2.0);
  EXPECT_EQ(raCorner.decAltRad, 0.2);
  for (AxisOrder order : {AxisOrder::DecAltFirst, AxisOrder::RaAzFirst, AxisOrder::Together}) {
    EXPECT_EQ(PathPlace(from, to, order, 0.0).raAzRad, from.raAzRad);
    EXPECT_EQ(PathPlace(from, to, order, 1.0).decAltRad, to.decAltRad);
  }
}

// Both settings of an equatorial mount pointing at one place of the sky (the
// Dec axis short of the pole, and past it with the Ra axis half a turn on,
// at any whole turn of the Ra axis) are the same place to the limits: the
// hour angle is the pointing's, the altitude the same.
TEST(SkyPointOf, EitherSideOfThePoleIsTheSamePlace) {
  const double hours[] = {-5.5, -1.0, -0.1, 0.4, 3.0, 11.5};
  const double declinations[] = {-30.0, 10.0, 45.0, 85.0};
  for (const double h : hours) {
    for (const double d : declinations) {
      const double hourAngle = h * 15 * kDeg;
      const SkyPoint direct = SkyPointOf({hourAngle, d * kDeg}, kEquatorial, kLatitude);
      ASSERT_TRUE(direct.hourAngleRad.has_value());
      EXPECT_NEAR(*direct.hourAngleRad, hourAngle, 1e-12) << h << " h, " << d << " deg";
      for (const int turns : {-1, 0, 1}) {
        const AxisPlace pastThePole{hourAngle + kPi + turns * 2 * kPi, kPi - d * kDeg};
        const SkyPoint other = SkyPointOf(pastThePole, kEquatorial, kLatitude);
        ASSERT_TRUE(other.hourAngleRad.has_value());
        EXPECT_NEAR(*other.hourAngleRad, hourAngle, 1e-9) << h << " h, " << d << " deg, " << turns << " turns";
        EXPECT_NEAR(other.altitudeRad, direct.altitudeRad, 1e-9) << h << " h, " << d << " deg";
        // An hour-angle limit just inside the place keeps it on both sides
        // alike, one just past it refuses it on both.
        SkyLimits keeps = HourAngleLimits(std::abs(h) + 0.01, std::abs(h) + 0.01);
        SkyLimits refuses = HourAngleLimits(std::abs(h) - 0.01, std::abs(h) - 0.01);
        keeps.lowestAltitudeRad = refuses.lowestAltitudeRad = -kPi / 2;
        EXPECT_FALSE(BreachAt(other, keeps).has_value());
        EXPECT_EQ(BreachAt(other, refuses).value_or(LimitBreach{}).limitName,
                  BreachAt(direct, refuses).value_or(LimitBreach{}).limitName);
      }
    }
  }
}

}  // namespace
}  // namespace drive
