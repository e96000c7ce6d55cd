// A German mount on the simulated port through a night on the accelerated
// clock: a star followed from three hours east of the meridian to three
// hours west, the tube going over to the other side of the pier once, ten
// minutes past the meridian, and the counterweight watched at every pulse.

#include "align/pier_side.h"
#include "align/simulated_mount.h"
#include "drive_fixture.h"
#include "sky/refraction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

// An object `hours` of hour angle east (negative) or west of the meridian
// now, to the second of right ascension, at a whole declination.
void EnterAtHourAngle(DriveFixture& f, double hours, int declinationDeg) {
  f.controller.Recalculate();
  const int lst = f.c.Text1.text().toInt() * 3600 + f.c.Text2.text().toInt() * 60 + f.c.Text3.text().toInt();
  const int ra = ((lst - static_cast<int>(std::lround(hours * 3600))) % 86400 + 86400) % 86400;
  f.SetObject(ra / 3600, ra / 60 % 60, ra % 60, declinationDeg, 0, 0);
}

struct NightCase {
  const char* name;
  bool noFlip;
};

void PrintTo(const NightCase& c, std::ostream* os) { *os << c.name; }

class GermanNight : public testing::TestWithParam<NightCase> {};

TEST_P(GermanNight, FollowsAStarFromThreeHoursEastToThreeHoursWest) {
  const NightCase& n = GetParam();
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  settings.noFlip = n.noFlip;
  f.controller.germanMount().Configure(settings);
  const double limit = settings.counterweightLimitDeg * kDeg;
  const double flipPast = settings.flipMinutes / 60.0 * kPi / 12;
  f.controller.SetSimulatedMountErrors({});
  // The simulated sky refracts: so does the program, as at the telescope.
  f.controller.alignment().SetRefraction(true);
  EnterAtHourAngle(f, -3, 30);
  f.controller.ControlTick();  // holding: the mount set on the star by hand
  ASSERT_EQ(f.controller.PierSideNow(), align::PierSide::West);

  const sky::RefractionConstants air = sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC);
  const double step = f.radRaAz();
  ASSERT_NEAR(f.radDecAlt(), step, 1e-12);
  const align::SimulatedMount mount(align::MountKind::Equatorial, f.s.sky.latitude.value(), {}, step, step);
  std::mutex highestMutex;
  double highest = -kPi;
  f.sim->SetChangeListener([&] {
    const double raAxis = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}).raAzRad;
    const std::lock_guard lock(highestMutex);
    highest = std::max(highest, align::CounterweightAboveHorizontalRad(raAxis));
  });
  f.Drive(true);

  int flips = 0, heldTicks = 0, tracked = 0;
  std::optional<double> flipHourAngle;
  align::PierSide sideBefore = align::PierSide::West;
  for (int second = 0; second < 6 * 3600; ++second) {
    f.controller.ControlTick();
    const double hourAngle = std::remainder(f.s.sky.hourAngle.value(), 2 * kPi);
    const align::AxisAngles axes = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()});
    const align::PierSide side = align::SideOfAxes(axes);
    if (f.controller.germanMount().flipping() && !flipHourAngle) flipHourAngle = hourAngle;
    if (side != sideBefore) ++flips;
    sideBefore = side;
    const bool held = f.message.contains(QStringLiteral("Przeciwwaga"));
    heldTicks += held ? 1 : 0;
    if (!f.controller.germanMount().flipping() && !held) {
      // The simulated truth within a step of the star, as seen, on each axis.
      const sky::EquatorialPlace seen = sky::ApparentEquatorial(
          air, f.s.sky.latitude.value(), {f.s.sky.hourAngle.value(), f.s.sky.declination.value()});
      const align::AxisAngles star = align::GermanAxes({seen.hourAngleRad, seen.declinationRad}, side);
      ASSERT_LT(std::fabs(axes.raAzRad - star.raAzRad), 1.5 * step) << "second " << second;
      ASSERT_LT(std::fabs(axes.decAltRad - star.decAltRad), 1.5 * step) << "second " << second;
      ++tracked;
    }
    {
      const std::lock_guard lock(highestMutex);
      ASSERT_LE(highest, limit + 1e-9) << "second " << second;
    }
    f.clock.Advance(1);
  }
  f.sim->SetChangeListener({});
  // Solar seconds for the star to reach the limit's hour angle from three
  // hours east.
  const double secondsToLimit = (3 * kPi / 12 + limit) / (2 * kPi) * 86164.0905;
  if (n.noFlip) {
    EXPECT_NEAR(tracked, secondsToLimit, 60);
    EXPECT_EQ(flips, 0);
    EXPECT_GT(heldTicks, 0) << "tracking should stop at the limit";
    EXPECT_NEAR(highest, limit, 2 * step);
  } else {
    EXPECT_EQ(flips, 1);
    EXPECT_EQ(heldTicks, 0);
    // Tracking resumes at once: only the flip's own passes are missing.
    EXPECT_GT(tracked, 6 * 3600 - 10);
    ASSERT_TRUE(flipHourAngle);
    EXPECT_NEAR(*flipHourAngle, flipPast, 2 * kPi / 86400 * 2) << "the flip starts ten minutes past the meridian";
    EXPECT_EQ(f.controller.PierSideNow(), align::PierSide::East);
  }
}

INSTANTIATE_TEST_SUITE_P(Flip, GermanNight,
                         testing::Values(NightCase{"FlipsOnceTenMinutesPast", false},
                                         NightCase{"WithoutFlipStopsAtTheLimit", true}),
                         [](const testing::TestParamInfo<NightCase>& info) { return std::string(info.param.name); });

// Go-tos from a start on either side to places east and west of the
// meridian: the side the usual rule gives, the counterweight within its
// limit at every pulse of the way.
struct GoToCase {
  double startHours;  // the start's hour angle; its side by the usual rule
  double hours;       // the target's hour angle
  int declinationDeg;
};

class GermanGoTo : public testing::TestWithParam<GoToCase> {};

TEST_P(GermanGoTo, TakesTheUsualSideWithinTheLimit) {
  const GoToCase& g = GetParam();
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.germanMount().Configure(settings);
  f.controller.SetSimulatedMountErrors({});
  f.controller.alignment().SetRefraction(true);
  const double limit = settings.counterweightLimitDeg * kDeg;
  EnterAtHourAngle(f, g.startHours, 40);
  f.controller.ControlTick();  // holding: set by hand
  const align::PierSide startSide = f.controller.PierSideNow();
  EXPECT_EQ(startSide, align::SideForHourAngle(g.startHours * kPi / 12));

  const double step = f.radRaAz();
  const align::SimulatedMount mount(align::MountKind::Equatorial, f.s.sky.latitude.value(), {}, step, step);
  std::mutex highestMutex;
  double highest = -kPi;
  f.sim->SetChangeListener([&] {
    const double raAxis = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}).raAzRad;
    const std::lock_guard lock(highestMutex);
    highest = std::max(highest, align::CounterweightAboveHorizontalRad(raAxis));
  });
  f.Drive(true);
  EnterAtHourAngle(f, g.hours, g.declinationDeg);
  // The go-to's passes, a quarter turn of the Ra axis at most each.
  for (int tick = 0; tick < 6; ++tick) f.controller.ControlTick();
  f.sim->SetChangeListener({});
  const align::AxisAngles axes = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()});
  const align::PierSide side = align::SideForHourAngle(g.hours * kPi / 12);
  EXPECT_EQ(align::SideOfAxes(axes), side);
  EXPECT_EQ(f.controller.PierSideNow(), side);
  EXPECT_LE(highest, limit + 1e-9);
  EXPECT_LE(highest, 1e-9) << "the usual sides keep the counterweight at or below horizontal";
  const sky::EquatorialPlace seen =
      sky::ApparentEquatorial(sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC),
                              f.s.sky.latitude.value(), {f.s.sky.hourAngle.value(), f.s.sky.declination.value()});
  const align::AxisAngles star = align::GermanAxes({seen.hourAngleRad, seen.declinationRad}, side);
  EXPECT_LT(std::fabs(axes.raAzRad - star.raAzRad), 1.5 * step);
  EXPECT_LT(std::fabs(axes.decAltRad - star.decAltRad), 1.5 * step);
}

void PrintTo(const GoToCase& c, std::ostream* os) {
  *os << "from " << c.startHours << " h to " << c.hours << " h, " << c.declinationDeg << " deg";
}

INSTANTIATE_TEST_SUITE_P(Table, GermanGoTo,
                         testing::Values(GoToCase{-3, 3, 20}, GoToCase{3, -3, 20}, GoToCase{-0.5, 0.5, 60},
                                         GoToCase{0.5, -0.5, -10}, GoToCase{-5, -1, 75}, GoToCase{4, 1, 0},
                                         GoToCase{-1, 5.5, 50}, GoToCase{2, -5.5, 45}));

struct HourAngleLimitCase {
  double hours;  // the target's hour angle; its side by the usual rule
  double eastLimitHours;
  double westLimitHours;
  const char* refusedBy;  // the limit named in the refusal; nullptr: the go-to is made
};

class GermanHourAngleLimit : public testing::TestWithParam<HourAngleLimitCase> {};

// The hour-angle limits hold for where the tube points on either side of the
// pier, not for the Ra axis's reading (half a turn on on the West side).
TEST_P(GermanHourAngleLimit, HoldsOnEitherSide) {
  const HourAngleLimitCase& g = GetParam();
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.germanMount().Configure(settings);
  f.controller.SetSimulatedMountErrors({});
  f.controller.alignment().SetRefraction(true);
  drive::SkyLimits limits = f.controller.mount().limits();
  limits.hourAngleEastRad = g.eastLimitHours * kPi / 12;
  limits.hourAngleWestRad = g.westLimitHours * kPi / 12;
  f.controller.mount().SetLimits(limits);
  // Set by hand a little way off the target, on its side and inside the limits.
  EnterAtHourAngle(f, g.hours > 0 ? 0.5 : -0.5, 40);
  f.controller.ControlTick();
  const int64_t countsRaAz = f.sim->StepsRaAz(), countsDec = f.sim->StepsDecAlt();
  f.Drive(true);
  EnterAtHourAngle(f, g.hours, 30);
  for (int tick = 0; tick < 6; ++tick) f.controller.ControlTick();
  if (g.refusedBy != nullptr) {
    EXPECT_TRUE(f.message.contains(QString::fromUtf8(g.refusedBy))) << f.message.toStdString();
    EXPECT_EQ(f.sim->StepsRaAz(), countsRaAz);
    EXPECT_EQ(f.sim->StepsDecAlt(), countsDec);
    return;
  }
  EXPECT_FALSE(f.message.contains(QStringLiteral("granic"))) << f.message.toStdString();
  const double step = f.radRaAz();
  const align::SimulatedMount mount(align::MountKind::Equatorial, f.s.sky.latitude.value(), {}, step, step);
  const align::AxisAngles axes = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()});
  const align::PierSide side = align::SideForHourAngle(g.hours * kPi / 12);
  EXPECT_EQ(align::SideOfAxes(axes), side);
  const sky::EquatorialPlace seen =
      sky::ApparentEquatorial(sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC),
                              f.s.sky.latitude.value(), {f.s.sky.hourAngle.value(), f.s.sky.declination.value()});
  const align::AxisAngles star = align::GermanAxes({seen.hourAngleRad, seen.declinationRad}, side);
  EXPECT_LT(std::fabs(axes.raAzRad - star.raAzRad), 1.5 * step);
  EXPECT_LT(std::fabs(axes.decAltRad - star.decAltRad), 1.5 * step);
}

void PrintTo(const HourAngleLimitCase& c, std::ostream* os) {
  *os << c.hours << " h within " << c.eastLimitHours << " h east, " << c.westLimitHours << " h west";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GermanHourAngleLimit,
    testing::Values(HourAngleLimitCase{-3, 12, 2, nullptr}, HourAngleLimitCase{-3, 2, 12, "wschodnia granica"},
                    HourAngleLimitCase{-1.5, 2, 2, nullptr}, HourAngleLimitCase{3, 12, 2, "zachodnia granica"},
                    HourAngleLimitCase{3, 2, 12, nullptr}, HourAngleLimitCase{1.5, 2, 2, nullptr}));

// :pS# on each kind of mount: the German mount's side as its axes stand, any
// other mount's by the usual rule from the object's hour angle.
TEST(PierSideToClients, OnEveryMountKind) {
  struct Case {
    int16_t mountType;
    bool german;
  };
  for (const Case k : {Case{0, false}, Case{1, false}, Case{1, true}}) {
    for (const int hours : {-2, 2}) {
      DriveFixture f({2026, 12, 22, 20, 0, 0});
      (k.mountType == 0 ? f.c.Option1 : f.c.Option2).Click();
      app::GermanMountSettings settings;
      settings.german = k.german;
      f.controller.germanMount().Configure(settings);
      EnterAtHourAngle(f, hours, 40);
      f.controller.ControlTick();
      const bool west = f.controller.RemoteSnapshot().tubeWestOfPier;
      EXPECT_EQ(west, hours < 0) << "mount type " << k.mountType << (k.german ? " German" : "") << ", " << hours;
    }
  }
}

}  // namespace

namespace {

// Held at the limit without a flip, the tube west of the pier an hour past
// the meridian, then sent to a star just past the meridian: the Ra axis has
// more than half a turn to go to the East side's setting, and goes round by
// counterweight down, never over the top.
TEST(GermanGoToFromTheLimit, GoesRoundByCounterweightDown) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  settings.noFlip = true;
  f.controller.germanMount().Configure(settings);
  f.controller.SetSimulatedMountErrors({});
  f.controller.alignment().SetRefraction(true);
  const double limit = settings.counterweightLimitDeg * kDeg;
  EnterAtHourAngle(f, -0.1, 30);
  f.controller.ControlTick();
  f.Drive(true);
  for (int second = 0; second < static_cast<int>(1.3 * 3600); ++second) {
    f.controller.ControlTick();
    f.clock.Advance(1);
  }
  ASSERT_TRUE(f.message.contains(QStringLiteral("Przeciwwaga"))) << f.message.toStdString();
  ASSERT_EQ(f.controller.PierSideNow(), align::PierSide::West);

  const double step = f.radRaAz();
  const align::SimulatedMount mount(align::MountKind::Equatorial, f.s.sky.latitude.value(), {}, step, step);
  const double startRaAxis = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}).raAzRad;
  std::mutex highestMutex;
  double highest = -kPi;
  f.sim->SetChangeListener([&] {
    const double raAxis = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}).raAzRad;
    const std::lock_guard lock(highestMutex);
    highest = std::max(highest, align::CounterweightAboveHorizontalRad(raAxis));
  });
  EnterAtHourAngle(f, 0.05, 30);
  for (int tick = 0; tick < 6; ++tick) f.controller.ControlTick();
  f.sim->SetChangeListener({});
  const align::AxisAngles axes = mount.AxesAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()});
  EXPECT_GT(startRaAxis - axes.raAzRad, kPi) << "more than half a turn to go";
  EXPECT_EQ(align::SideOfAxes(axes), align::PierSide::East);
  EXPECT_LE(highest, limit + 1e-9);
  EXPECT_FALSE(f.controller.germanMount().flipping());
}

}  // namespace

namespace {

// With the drive off the mount is taken to stand on the object: the side
// follows the sync, and no flip is said to be under way.
TEST(GermanHolding, NoFlipIsUnderWayWhileTheDriveIsOff) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.germanMount().Configure(settings);
  EnterAtHourAngle(f, -0.1, 30);
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.PierSideNow(), align::PierSide::West);
  f.clock.Advance(30 * 60);
  f.controller.ControlTick();
  EXPECT_FALSE(f.controller.germanMount().flipping());
  EXPECT_FALSE(f.message.contains(QStringLiteral("przerzut w toku"))) << f.message.toStdString();
}

}  // namespace
