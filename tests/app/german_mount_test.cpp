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
  f.controller.ConfigureGermanMount(settings);
  const double limit = settings.counterweightLimitDeg * kDeg;
  const double flipPast = settings.flipMinutes / 60.0 * kPi / 12;
  f.controller.SetSimulatedMountErrors({});
  // The simulated sky refracts: so does the program, as at the telescope.
  f.controller.SetRefraction(true);
  // Three hours east of the meridian, at +30 degrees.
  f.controller.Recalculate();
  const int hours = (f.c.Text1.text().toInt() + 3) % 24;
  f.SetObject(hours, f.c.Text2.text().toInt(), f.c.Text3.text().toInt(), 30, 0, 0);
  f.controller.ControlTick();  // holding: the mount set on the star by hand
  ASSERT_EQ(f.controller.PierSideNow(), align::PierSide::West);

  const sky::RefractionConstants air =
      sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC);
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

}  // namespace
