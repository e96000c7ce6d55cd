// A German mount on the simulated port through a night on the accelerated
// clock: a star followed from three hours east of the meridian to three
// hours west, the tube going over to the other side of the pier once, ten
// minutes past the meridian, and the counterweight watched at every pulse.

#include "align/pier_side.h"
#include "align/simulated_mount.h"
#include "app/window/main_window.h"
#include "drive_fixture.h"
#include "sky/refraction.h"
#include "storage/data_files.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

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

namespace {

// The counterweight's height, pulse by pulse, as the simulated mount's
// counters give it.
class CounterweightWatch {
 public:
  CounterweightWatch(DriveFixture& f, double limitRad)
      : f_(f),
        mount_(align::MountKind::Equatorial, f.s.sky.latitude.value(), {}, f.radRaAz(), f.radDecAlt()),
        limitRad_(limitRad),
        startRad_(HeightNow()),
        highestRad_(startRad_),
        inside_(startRad_ <= limitRad) {
    f_.sim->SetChangeListener([this] {
      const double height = HeightNow();
      const std::lock_guard lock(mutex_);
      highestRad_ = std::max(highestRad_, height);
      if (height <= limitRad_) inside_ = true;
      if (inside_ && height > limitRad_ + 1e-9) backPastTheLimit_ = true;
      if (height > lastRad_ + 1e-9 && height > limitRad_) raisedBeyond_ = true;
      lastRad_ = height;
    });
  }
  ~CounterweightWatch() { f_.sim->SetChangeListener({}); }

  double HeightNow() const {
    return align::CounterweightAboveHorizontalRad(mount_.AxesAt({f_.sim->StepsRaAz(), f_.sim->StepsDecAlt()}).raAzRad);
  }
  align::AxisAngles AxesNow() const { return mount_.AxesAt({f_.sim->StepsRaAz(), f_.sim->StepsDecAlt()}); }
  double startRad() const { return startRad_; }
  double highestRad() {
    const std::lock_guard lock(mutex_);
    return highestRad_;
  }
  // Once within the limit, a pulse past it again.
  bool backPastTheLimit() {
    const std::lock_guard lock(mutex_);
    return backPastTheLimit_;
  }
  // A pulse that raised the counterweight while it stood past the limit.
  bool raisedBeyond() {
    const std::lock_guard lock(mutex_);
    return raisedBeyond_;
  }

 private:
  DriveFixture& f_;
  const align::SimulatedMount mount_;
  const double limitRad_;
  const double startRad_;
  std::mutex mutex_;
  double highestRad_;
  double lastRad_ = startRad_;
  bool inside_;
  bool backPastTheLimit_ = false;
  bool raisedBeyond_ = false;
};

// A German mount set by hand with the tube west of the pier `hoursPast` of
// hour angle past the meridian, the drive off: switched on, its
// counterweight stands above the limit. The star it was set on is the
// object.
void StandWestPastTheMeridian(DriveFixture& f, double hoursPast, int declinationDeg) {
  f.c.Option2.Click();
  app::GermanMountSettings hand;
  hand.german = true;
  hand.noFlip = true;  // the hand keeps the tube where it is
  f.controller.ConfigureGermanMount(hand);
  f.controller.SetSimulatedMountErrors({});
  f.controller.alignment().SetRefraction(true);
  EnterAtHourAngle(f, -0.05, declinationDeg);
  f.controller.ControlTick();
  for (int minute = 0; minute < static_cast<int>((hoursPast + 0.05) * 60); ++minute) {
    f.clock.Advance(60);
    f.controller.ControlTick();
  }
}

void ExpectOnTheStar(DriveFixture& f, const align::AxisAngles& axes, align::PierSide side) {
  const double step = f.radRaAz();
  const sky::EquatorialPlace seen =
      sky::ApparentEquatorial(sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC),
                              f.s.sky.latitude.value(), {f.s.sky.hourAngle.value(), f.s.sky.declination.value()});
  const align::AxisAngles star = align::GermanAxes({seen.hourAngleRad, seen.declinationRad}, side);
  EXPECT_LT(std::fabs(axes.raAzRad - star.raAzRad), 1.5 * step);
  EXPECT_LT(std::fabs(axes.decAltRad - star.decAltRad), 1.5 * step);
}

struct BeyondCase {
  const char* name;
  double pastHours;      // the start, west of the pier this far past the meridian
  bool sameObject;       // the star it stands on (a flip), else a go-to to:
  double hours;          // the target's hour angle
  int declinationDeg;    // the target's declination
  align::PierSide side;  // the side the go-to ends on
};

void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.name; }

class GermanGoToWithTheCounterweightUp : public testing::TestWithParam<BeyondCase> {};

// From a start with the counterweight past its limit, every go-to (and the
// flip on the star it stands on) brings it down: no pulse raises it while
// it is past the limit, none takes it past the limit again once within, and
// the go-to ends on the star on the side the usual rule gives, however low
// the tube points on the way.
TEST_P(GermanGoToWithTheCounterweightUp, ComesBackDownAndKeepsTheLimit) {
  const BeyondCase& g = GetParam();
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  StandWestPastTheMeridian(f, g.pastHours, 40);
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.ConfigureGermanMount(settings);
  const double limit = settings.counterweightLimitDeg * kDeg;
  ASSERT_EQ(f.controller.PierSideNow(), align::PierSide::West);
  CounterweightWatch watch(f, limit);
  ASSERT_GT(watch.startRad(), limit) << "the start stands past the limit";
  f.Drive(true);
  if (!g.sameObject) EnterAtHourAngle(f, g.hours, g.declinationDeg);
  for (int tick = 0; tick < 8; ++tick) f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains(QStringLiteral("granic"))) << f.message.toStdString();
  EXPECT_FALSE(watch.raisedBeyond());
  EXPECT_FALSE(watch.backPastTheLimit());
  EXPECT_LE(watch.highestRad(), watch.startRad() + 1e-9);
  const align::AxisAngles axes = watch.AxesNow();
  EXPECT_LE(watch.HeightNow(), limit);
  EXPECT_EQ(align::SideOfAxes(axes), g.side);
  EXPECT_EQ(f.controller.PierSideNow(), g.side);
  ExpectOnTheStar(f, axes, g.side);
}

INSTANTIATE_TEST_SUITE_P(Table, GermanGoToWithTheCounterweightUp,
                         testing::Values(BeyondCase{"FlipOnTheStarItStandsOn", 1.5, true, 0, 0, align::PierSide::East},
                                         BeyondCase{"ToAStarEast", 1.5, false, -2, 30, align::PierSide::West},
                                         BeyondCase{"ToAStarWest", 1.5, false, 3, 20, align::PierSide::East},
                                         BeyondCase{"ToAStarFurtherWest", 1.5, false, 1.7, 60, align::PierSide::East},
                                         BeyondCase{"ToAStarLowInTheNorth", 1.5, false, -10, 70, align::PierSide::West},
                                         BeyondCase{"HighUpFromFarPast", 2, false, -0.5, 50, align::PierSide::West}),
                         [](const testing::TestParamInfo<BeyondCase>& info) { return std::string(info.param.name); });

// A park position saved with the counterweight past the limit is no place
// to park at: the park slew is refused before a pulse goes out.
TEST(GermanPark, RefusedWhereTheCounterweightWouldPassTheLimit) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  StandWestPastTheMeridian(f, 1.5, 40);
  app::GermanMountSettings settings;
  settings.german = true;
  settings.noFlip = true;
  f.controller.ConfigureGermanMount(settings);
  f.Drive(true);
  f.controller.ControlTick();  // the drive on: tracking stays where the limit holds it
  ASSERT_TRUE(f.controller.mount().SetParkPosition()) << f.message.toStdString();
  EnterAtHourAngle(f, 3, 20);
  for (int tick = 0; tick < 8; ++tick) f.controller.ControlTick();
  const double limit = settings.counterweightLimitDeg * kDeg;
  CounterweightWatch watch(f, limit);
  ASSERT_LE(watch.startRad(), limit);
  const int64_t countsRaAz = f.sim->StepsRaAz(), countsDec = f.sim->StepsDecAlt();
  f.controller.mount().Park();
  for (int tick = 0; tick < 8; ++tick) f.controller.ControlTick();
  EXPECT_TRUE(f.message.contains(QStringLiteral("Parkowanie niemożliwe"))) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains(QStringLiteral("przeciwwag"))) << f.message.toStdString();
  EXPECT_EQ(f.controller.mount().parkState(), app::ParkUnit::State::Unparked);
  EXPECT_EQ(f.sim->StepsRaAz(), countsRaAz);
  EXPECT_EQ(f.sim->StepsDecAlt(), countsDec);
  EXPECT_LE(watch.highestRad(), limit);
}

// The flip is a slew to the star on the other side, and its path keeps the
// limits as a go-to's does: one its path would break stops tracking on the
// side the tube is on, with the reason.
TEST(GermanFlip, WhosePathBreaksALimitStopsTracking) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.ConfigureGermanMount(settings);
  f.controller.SetSimulatedMountErrors({});
  f.controller.alignment().SetRefraction(true);
  // Half way over, the tube stands at the pole with the Ra axis six hours
  // from the meridian: past limits of four hours either way.
  drive::SkyLimits limits = f.controller.mount().limits();
  limits.hourAngleEastRad = limits.hourAngleWestRad = 4 * kPi / 12;
  f.controller.mount().SetLimits(limits);
  EnterAtHourAngle(f, -0.1, 30);
  f.controller.ControlTick();
  f.Drive(true);
  CounterweightWatch watch(f, settings.counterweightLimitDeg * kDeg);
  for (int second = 0; second < 20 * 60 && f.controller.mount().trackingOn(); ++second) {
    f.controller.ControlTick();
    f.clock.Advance(1);
  }
  EXPECT_FALSE(f.controller.mount().trackingOn());
  EXPECT_TRUE(f.message.contains(QStringLiteral("przerzut niemożliwy"))) << f.message.toStdString();
  EXPECT_EQ(f.controller.PierSideNow(), align::PierSide::West);
  EXPECT_FALSE(f.controller.germanMount().flipping());
  EXPECT_EQ(align::SideOfAxes(watch.AxesNow()), align::PierSide::West);
}

}  // namespace

namespace {

// The "Granice" dialog holds the German mount's settings: the kind, the
// flip's delay, "bez przerzutu" and the counterweight limit, each a standard
// widget with its accessible name, within its range; OK sets them and
// saves them in orbitrak.conf, from where the next start reads them.
TEST(GermanSettingsDialog, SetsAndSavesTheGermanMount) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::MainWindow window(f.controller);
  auto* button = window.findChild<QToolButton*>(QStringLiteral("mountState"));
  ASSERT_NE(button, nullptr);
  QAction* limits = nullptr;
  for (QAction* action : button->menu()->actions()) {
    if (action->text() == QStringLiteral("Granice…")) limits = action;
  }
  ASSERT_NE(limits, nullptr);
  bool seen = false;
  window.SetLimitsDialogHook([&](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&] {
      seen = true;
      auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("germanMount"));
      auto* flip = dialog.findChild<QSpinBox*>(QStringLiteral("flipMinutes"));
      auto* noFlip = dialog.findChild<QCheckBox*>(QStringLiteral("noFlip"));
      auto* counterweight = dialog.findChild<QSpinBox*>(QStringLiteral("counterweightLimit"));
      if (!(group && flip && noFlip && counterweight)) {
        ADD_FAILURE() << "the German mount's boxes are missing";
        dialog.reject();
        return;
      }
      EXPECT_TRUE(group->isCheckable());
      EXPECT_FALSE(group->isChecked());
      EXPECT_EQ(flip->value(), 10);
      EXPECT_EQ(counterweight->value(), 15);
      EXPECT_EQ(flip->minimum(), 0);
      EXPECT_EQ(flip->maximum(), 60);
      EXPECT_EQ(counterweight->minimum(), 0);
      EXPECT_EQ(counterweight->maximum(), 30);
      for (QWidget* w : std::initializer_list<QWidget*>{group, flip, noFlip, counterweight}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        EXPECT_NE(a, nullptr) << w->objectName().toStdString();
        if (a != nullptr) {
          EXPECT_EQ(a->text(QAccessible::Name), w->accessibleName());
        }
      }
      // Off, the German boxes say nothing and cannot be changed.
      EXPECT_FALSE(counterweight->isEnabled());
      group->setChecked(true);
      EXPECT_TRUE(counterweight->isEnabled());
      flip->setValue(25);
      counterweight->setValue(20);
      noFlip->setChecked(true);
      EXPECT_FALSE(flip->isEnabled()) << "without a flip its delay says nothing";
      dialog.adjustSize();
      if (const QByteArray shot = qgetenv("ORBITRAK_DIALOG_SHOT"); !shot.isEmpty()) {
        dialog.grab().save(QString::fromLocal8Bit(shot));
      }
      dialog.accept();
    });
  });
  limits->trigger();
  ASSERT_TRUE(seen);
  const app::GermanMountSettings& now = f.controller.germanMount().settings();
  EXPECT_TRUE(now.german);
  EXPECT_EQ(now.flipMinutes, 25);
  EXPECT_TRUE(now.noFlip);
  EXPECT_EQ(now.counterweightLimitDeg, 20);
  const QString config = QString::fromUtf8(storage::ReadWholeFile(f.controller.settings().ConfigPath()).bytes);
  for (const char* line : {"german=1", "flipMinutes=25", "noFlip=1", "counterweightLimitDeg=20"}) {
    EXPECT_TRUE(config.contains(QString::fromLatin1(line))) << line << "\n" << config.toStdString();
  }

  drive::PortLibrary port;
  sky::FixedClock clock({2026, 12, 22, 20, 0, 0});
  app::Controller again(port, clock, QLocale::c());
  again.settings().SetDataFolder(f.dataFolder.path());
  again.settings().SetConfigFile(f.controller.settings().ConfigPath());
  again.StartUp();
  const app::GermanMountSettings& read = again.germanMount().settings();
  EXPECT_TRUE(read.german);
  EXPECT_EQ(read.flipMinutes, 25);
  EXPECT_TRUE(read.noFlip);
  EXPECT_EQ(read.counterweightLimitDeg, 20);
  again.ShutDown();
}

// A park position taken on a German mount is not used once the mount is no
// longer German: the start is unparked and says why.
TEST(GermanPark, AParkOnTheGermanMountIsNotUsedOnAFork) {
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.ConfigureGermanMount(settings);
  EnterAtHourAngle(f, -2, 40);
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.mount().Park());
  for (int tick = 0; tick < 12 && f.controller.mount().parkState() != app::ParkUnit::State::Parked; ++tick) {
    f.controller.ControlTick();
  }
  ASSERT_EQ(f.controller.mount().parkState(), app::ParkUnit::State::Parked);
  f.controller.ShutDown();
  const QString park = QDir(f.dataFolder.path()).filePath(QString::fromLatin1(storage::kParkFileName));
  EXPECT_NE(storage::ReadWholeFile(park).bytes.find(" german\r\n"), std::string::npos);

  // On the German mount it starts parked; once the kind is switched off
  // (saved in orbitrak.conf, as the dialog saves it), unparked.
  for (const bool german : {true, false}) {
    if (!german) {
      settings.german = false;
      f.controller.ConfigureGermanMount(settings);
    }
    drive::PortLibrary port;
    sky::FixedClock clock({2026, 12, 22, 21, 0, 0});
    app::Controller again(port, clock, QLocale::c());
    again.settings().SetDataFolder(f.dataFolder.path());
    again.settings().SetConfigFile(f.controller.settings().ConfigPath());
    again.StartUp();
    EXPECT_EQ(again.mount().parkState() == app::ParkUnit::State::Parked, german) << (german ? "German" : "fork");
    again.ShutDown();
  }
}

}  // namespace

namespace {

struct ModelSideCase {
  const char* name;
  double minutes;        // the target's hour angle, minutes of time
  align::PierSide side;  // the side the go-to ends on
};

void PrintTo(const ModelSideCase& c, std::ostream* os) { *os << c.name; }

class GermanGoToWithAModel : public testing::TestWithParam<ModelSideCase> {};

// With a pointing model whose index error turns the Ra axis 3 degrees back
// and a counterweight limit of 1 degree, a star just west of the meridian
// would end with the counterweight 2 degrees up on the usual side (tube
// east of the pier): the go-to takes the other side, where it ends 2
// degrees down, and stays there.
TEST_P(GermanGoToWithAModel, TakesTheOtherSideWhenTheUsualEndsPastTheLimit) {
  const ModelSideCase& g = GetParam();
  DriveFixture f({2026, 12, 22, 20, 0, 0});
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  settings.counterweightLimitDeg = 1;
  f.controller.ConfigureGermanMount(settings);
  f.controller.SetSimulatedMountErrors({});
  // One point: a star 12 minutes of hour angle west of where the axes
  // stand, so the axes read 3 degrees less than the sky.
  EnterAtHourAngle(f, -2, 40);
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  f.controller.mount().SetTracking(false);
  EnterAtHourAngle(f, -2 + 0.2, 40);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.AddAlignmentPoint(QStringLiteral("INDEKS"))) << f.message.toStdString();
  ASSERT_FALSE(f.controller.alignment().fit().fitted.empty());
  f.controller.mount().SetTracking(true);

  const double limit = settings.counterweightLimitDeg * kDeg;
  CounterweightWatch watch(f, limit);
  EnterAtHourAngle(f, g.minutes / 60, 40);
  for (int tick = 0; tick < 8; ++tick) f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains(QStringLiteral("Przeciwwaga"))) << f.message.toStdString();
  EXPECT_FALSE(f.message.contains(QStringLiteral("granic"))) << f.message.toStdString();
  EXPECT_LE(watch.highestRad(), std::max(limit, watch.startRad()) + 1e-9);
  const align::AxisAngles axes = watch.AxesNow();
  EXPECT_EQ(align::SideOfAxes(axes), g.side);
  EXPECT_EQ(f.controller.PierSideNow(), g.side);
  EXPECT_FALSE(f.controller.germanMount().flipping());
  // Where the model sends the axes: the star's setting on that side, the
  // Ra axis 3 degrees back (to an arc-minute: the fit is rigorous, the
  // point's star a rounded box, and its Dec axis's index is fitted too).
  const align::AxisAngles star = align::GermanAxes({f.s.sky.hourAngle.value(), f.s.sky.declination.value()}, g.side);
  constexpr double kArcMinute = kDeg / 60;
  EXPECT_NEAR(axes.raAzRad, star.raAzRad - 3 * kDeg, kArcMinute);
  EXPECT_NEAR(axes.decAltRad, star.decAltRad, kArcMinute);
  EXPECT_LE(watch.HeightNow(), limit);
}

INSTANTIATE_TEST_SUITE_P(Table, GermanGoToWithAModel,
                         testing::Values(ModelSideCase{"JustWestTakesTheOtherSide", 4, align::PierSide::West},
                                         ModelSideCase{"JustEastKeepsTheUsualSide", -4, align::PierSide::West},
                                         ModelSideCase{"FurtherWestKeepsTheUsualSide", 20, align::PierSide::East}),
                         [](const testing::TestParamInfo<ModelSideCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
