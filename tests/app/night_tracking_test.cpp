// A whole night on the simulated port: twelve hours of 50 ms ticks with the
// drive on, for both mount types, an object that rises, culminates and sets
// and one near the pole. After every tracking tick the mount, decoded from
// the port's bytes alone, stands where the model says, and the model lies
// within one step of the object.

#include "drive_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Coordinates {
  int h, m, s, d, dm, ds;
};

struct NightCase {
  const char* name;
  int16_t mountType;
  bool reversed;  // "Odwrotna"
  Coordinates object;
  Coordinates other;  // slewed to for an hour in the middle of the night
  bool sets;
  bool axesTogether = false;  // both axes in one sweep
};

// M42, and the pole star of today.
constexpr Coordinates kOrionNebula{5, 35, 17, -5, -23, 0};
constexpr Coordinates kNearPole{3, 1, 0, 89, 22, 0};

void PrintTo(const NightCase& c, std::ostream* os) { *os << c.name; }

class NightTracking : public testing::TestWithParam<NightCase> {};

std::pair<double, double> ModelAngles(const DriveFixture& f) {
  const auto& m = f.s.model;
  if (f.s.mountType == 0) return {m.modelAltitude.value(), m.modelAzimuth.value()};
  return {m.modelDeclination.value(), m.modelHourAngle};
}

TEST_P(NightTracking, TwelveHoursOfFiftyMillisecondTicks) {
  const NightCase& n = GetParam();
  // 17:15 local winter time on the shortest day: M42 rises at about 17:32
  // and sets at about 04:40.
  DriveFixture f(WithConfig{n.axesTogether ? "[drive]\naxesTogether=1\n" : ""}, {2026, 12, 22, 17, 15, 0});
  ASSERT_EQ(f.controller.portSetup().axesTogether(), n.axesTogether);
  (n.mountType == 0 ? f.c.Option1 : f.c.Option2).Click();
  f.c.Check2.SetValue(n.reversed ? 1 : 0);
  auto enter = [&](const Coordinates& o) { f.SetObject(o.h, o.m, o.s, o.d, o.dm, o.ds); };
  enter(n.object);
  f.controller.ControlTick();  // holding: the mount is aligned by hand
  f.Drive(true);

  constexpr int kTicksPerSecond = 20;
  constexpr int kSeconds = 12 * 3600;
  const int switchAt = 3 * 3600, switchBack = 4 * 3600;
  // Where model and mount stood when the model was last synced (a refusal).
  auto reference = ModelAngles(f);
  int64_t refDecAlt = f.sim->StepsDecAlt(), refRaAz = f.sim->StepsRaAz();
  const double decSense = n.mountType == 1 && n.reversed ? -1.0 : 1.0;

  int tracking = 0, refusingBefore = 0, refusingAfter = 0, slews = 0;
  double worstDecAlt = 0, worstRaAz = 0;
  bool slewPending = false;
  for (int second = 0; second < kSeconds; ++second) {
    if (second == switchAt || second == switchBack) {
      enter(second == switchAt ? n.other : n.object);
      slewPending = true;
    }
    for (int t = 0; t < kTicksPerSecond; ++t) {
      const int64_t writes = f.sim->WriteCount();
      f.controller.ControlTick();
      const bool tracked = std::stoi(f.c.AZ1.text().toStdString()) >= 0;
      if (!tracked) {
        ASSERT_EQ(f.sim->WriteCount(), writes) << "a refusal sent steps at second " << second;
        ASSERT_TRUE(f.c.Text21.visible());
        (tracking == 0 ? refusingBefore : refusingAfter)++;
        reference = ModelAngles(f);
        refDecAlt = f.sim->StepsDecAlt();
        refRaAz = f.sim->StepsRaAz();
        continue;
      }
      ++tracking;
      // The mount went exactly where the model moved, step for step.
      const auto model = ModelAngles(f);
      const double movedDecAlt = (model.first - reference.first) / f.radDecAlt();
      const double movedRaAz = (model.second - reference.second) / f.radRaAz();
      worstDecAlt = std::max(worstDecAlt, std::abs(movedDecAlt - decSense * (f.sim->StepsDecAlt() - refDecAlt)));
      worstRaAz = std::max(worstRaAz, std::abs(movedRaAz - (f.sim->StepsRaAz() - refRaAz)));
      // And it lies within one step of the object on each axis.
      const auto [decAlt, raAz] = f.OffsetSteps();
      ASSERT_LT(std::abs(decAlt), 1.0) << "second " << second;
      ASSERT_LT(std::abs(raAz), 1.0) << "second " << second;
      if (slewPending) {
        ++slews;
        slewPending = false;
      }
    }
    f.clock.Advance(1);
  }
  EXPECT_GT(tracking, 0);
  EXPECT_EQ(slews, 2);
  // 64-bit roundings over a night: far below a step.
  EXPECT_LT(worstDecAlt, 1e-4);
  EXPECT_LT(worstRaAz, 1e-4);
  if (n.sets) {
    EXPECT_GT(refusingBefore, 0) << "the object should rise during the night";
    EXPECT_GT(refusingAfter, 0) << "the object should set during the night";
  } else {
    EXPECT_EQ(refusingBefore + refusingAfter, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, NightTracking,
    testing::Values(NightCase{"AltAzRisingAndSetting", 0, false, kOrionNebula, kNearPole, true},
                    NightCase{"AltAzNearThePole", 0, false, kNearPole, kOrionNebula, false},
                    NightCase{"EquatorialRisingAndSetting", 1, false, kOrionNebula, kNearPole, true},
                    NightCase{"EquatorialReversedRisingAndSetting", 1, true, kOrionNebula, kNearPole, true},
                    NightCase{"EquatorialNearThePole", 1, false, kNearPole, kOrionNebula, false},
                    NightCase{"EquatorialReversedNearThePole", 1, true, kNearPole, kOrionNebula, false},
                    NightCase{"AltAzAxesTogether", 0, false, kOrionNebula, kNearPole, true, true},
                    NightCase{"EquatorialAxesTogether", 1, true, kNearPole, kOrionNebula, false, true}),
    [](const testing::TestParamInfo<NightCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Three days of tracking one object that never sets, the clock running a
// second per tick. The Ra/Az target wraps once a day (the hour angle at
// each upper transit, the azimuth at each passage through north), and the
// model, which only ever follows the mount, would otherwise end a whole
// turn away from it: no pass may drive more than half a turn.
struct WrapCase {
  const char* name;
  int16_t mountType;
  Coordinates object;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class ThreeDaysOfTracking : public testing::TestWithParam<WrapCase> {};

TEST_P(ThreeDaysOfTracking, NoPassTurnsTheRaAzAxisMoreThanHalfATurn) {
  const WrapCase& w = GetParam();
  DriveFixture f({2026, 12, 22, 18, 0, 0});
  // A mount on slip rings: no cable wrap stops three days of tracking.
  f.controller.mount().SetCableWrapRange(0.0);
  (w.mountType == 0 ? f.c.Option1 : f.c.Option2).Click();
  const Coordinates& o = w.object;
  f.SetObject(o.h, o.m, o.s, o.d, o.dm, o.ds);
  f.controller.ControlTick();  // aligned by hand
  f.Drive(true);

  const double turnSteps = 2 * M_PI / f.radRaAz();
  auto raAzTarget = [&] { return w.mountType == 0 ? f.s.sky.targetAzimuth.value() : f.s.sky.hourAngle.value(); };
  double lastTarget = raAzTarget();
  int wraps = 0;
  int64_t largestPass = 0;
  for (int second = 0; second < 3 * 86400; ++second) {
    f.clock.Advance(1);
    const int64_t before = f.sim->StepsRaAz();
    f.controller.ControlTick();
    ASSERT_GE(std::stoi(f.c.AZ1.text().toStdString()), 0) << "the object never sets here";
    const int64_t pass = std::abs(f.sim->StepsRaAz() - before);
    largestPass = std::max(largestPass, pass);
    ASSERT_LE(pass, turnSteps / 2) << "second " << second;
    const auto [decAlt, raAz] = f.OffsetSteps();
    // Within a step of the object, up to the roundings of the angles.
    ASSERT_LT(std::abs(decAlt), 1.0 + 1e-9) << "second " << second;
    ASSERT_LT(std::abs(raAz), 1.0 + 1e-9) << "second " << second;
    if (std::abs(raAzTarget() - lastTarget) > M_PI) ++wraps;
    lastTarget = raAzTarget();
  }
  EXPECT_EQ(wraps, 3);
  // A second of sky is a few steps; by the zenith, where the azimuth turns
  // fast and is least precise, a few hundred at most.
  EXPECT_LT(largestPass, 1000);
}

INSTANTIATE_TEST_SUITE_P(Wraps, ThreeDaysOfTracking,
                         testing::Values(WrapCase{"EquatorialDeclination80", 1, {18, 0, 0, 80, 0, 0}},
                                         WrapCase{"AltAzDeclination45", 0, {18, 0, 0, 45, 0, 0}}),
                         [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

}  // namespace
