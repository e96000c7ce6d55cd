// The window's sky of date through the controller: universal time from a
// clock kept in UTC and the summer-time box following Polish time, the
// clock's fraction in tracking (no once-a-second jump), alt-azimuth
// tracking across the meridian, and refraction on by default.

#include "drive_fixture.h"
#include "window_fixture.h"

#include "sky/precession.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kSecondsPerRadian = 86400.0 / ERFA_D2PI;

double Utc(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<double>(sky::SecondsFromDayZero(sky::ClockReading{year, month, day, hour, minute, second}));
}

// ERFA's apparent sidereal time plus the longitude at a UTC moment (UT1 =
// UTC), seconds 0..86400.
double ErfaLocalSiderealTime(double utc, double longitudeDegrees) {
  const double days = std::floor(utc / 86400.0);
  const double fraction = (utc - days * 86400.0) / 86400.0;
  const sky::JulianDate tt = sky::TerrestrialTimeAt(utc);
  const double gast = eraGst06a(2415018.5 + days, fraction, tt.dayPart, tt.fraction) * kSecondsPerRadian;
  double lst = std::fmod(gast + longitudeDegrees * 240.0, 86400.0);
  if (lst < 0) lst += 86400.0;
  return lst;
}

struct UtcClockCase {
  const char* name;
  int year, month, day, hour, minute, second;  // UTC
  int offsetSeconds;                           // the system zone's, now
  std::optional<bool> zoneSummer;              // what the zone says of summer time
  int box;                                     // "Czas letni" after the tick
  bool warned;                                 // the zone is named in the status row
};

class UtcClock : public testing::TestWithParam<UtcClockCase> {};

// A machine's clock keeps UTC: the sidereal time is ERFA's at that UTC,
// whatever the zone and the box; the box follows Polish summer time; a
// zone that is not Poland's is named in the status row.
TEST_P(UtcClock, SiderealTimeFromTheSystemsUtc) {
  const UtcClockCase& c = GetParam();
  ControllerFixture f;
  const double utc = Utc(c.year, c.month, c.day, c.hour, c.minute, c.second);
  sky::ClockReading reading = sky::ReadingFromDayZero(static_cast<int64_t>(utc) + c.offsetSeconds);
  reading.universalSeconds = utc;
  f.clock.Set(reading);
  f.clock.SetUtcOffsetSeconds(c.offsetSeconds);
  f.clock.SetSummerTimeInForce(c.zoneSummer);
  f.controller.StartUp();
  // The box as the operator left it last time: the wrong way round.
  f.controller.controls().Check1.SetValue(1 - c.box);
  f.controller.ControlTick();
  app::Controls& k = f.controller.controls();
  EXPECT_EQ(k.Check1.value(), c.box);
  const double shown = k.Text1.text().toInt() * 3600 + k.Text2.text().toInt() * 60 + k.Text3.text().toInt();
  const double longitude = k.L1.text().toDouble() + k.L2.text().toDouble() / 60 + k.L3.text().toDouble() / 3600;
  const double expected = ErfaLocalSiderealTime(utc, longitude);
  // The boxes show the second that has begun.
  const double difference = std::remainder(shown - expected, 86400.0);
  EXPECT_LE(difference, 0.0) << c.name;
  EXPECT_GT(difference, -1.0) << c.name;
  bool named = false;
  for (const QString& m : f.controller.status().messages())
    named = named || m.contains(QString::fromUtf8("nie jest czasem polskim"));
  EXPECT_EQ(named, c.warned) << f.controller.status().messages().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Zones, UtcClock,
    testing::Values(UtcClockCase{"UtcMachineWinter", 2026, 12, 25, 22, 28, 16, 0, std::nullopt, 0, true},
                    UtcClockCase{"UtcMachineSummer", 2026, 7, 3, 20, 0, 0, 0, std::nullopt, 1, true},
                    UtcClockCase{"WarsawWinter", 2026, 12, 25, 22, 28, 16, 3600, false, 0, false},
                    UtcClockCase{"WarsawSummer", 2026, 7, 3, 20, 0, 0, 7200, true, 1, false},
                    UtcClockCase{"NewYorkWinter", 2026, 12, 25, 22, 28, 16, -18000, false, 0, true},
                    // The last Sunday of March, 01:00 UTC: summer time begins.
                    UtcClockCase{"WarsawSpringForward", 2026, 3, 29, 1, 0, 0, 7200, true, 1, false},
                    UtcClockCase{"WarsawJustBefore", 2026, 3, 29, 0, 59, 59, 3600, false, 0, false}),
    [](const testing::TestParamInfo<UtcClockCase>& info) { return std::string(info.param.name); });

struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

// One tick 50 ms of the clock later: the mount within a step of the object
// after it, and no axis moved by more than one step. Returns the steps the
// Ra/Az axis moved.
int64_t TickWithinAStep(DriveFixture& f, int tick) {
  const int64_t raAz = f.sim->StepsRaAz(), decAlt = f.sim->StepsDecAlt();
  f.clock.AdvanceSeconds(0.05);
  f.controller.ControlTick();
  const auto [offsetDecAlt, offsetRaAz] = f.OffsetSteps();
  EXPECT_LE(std::fabs(offsetRaAz), 1.0) << "tick " << tick;
  EXPECT_LE(std::fabs(offsetDecAlt), 1.0) << "tick " << tick;
  EXPECT_LE(std::llabs(f.sim->StepsRaAz() - raAz), 1) << "tick " << tick;
  EXPECT_LE(std::llabs(f.sim->StepsDecAlt() - decAlt), 1) << "tick " << tick;
  return std::llabs(f.sim->StepsRaAz() - raAz);
}

// Tracking at every 50 ms tick on both mount types: the mount within one
// step of the object after each tick, and no tick emitting more than one
// step on either axis (the sky moves 0.75" a tick, a step is 2.8").
class TrackingEveryTick : public testing::TestWithParam<int> {};

TEST_P(TrackingEveryTick, WithinAStepAndNoJumpAtTheTurnOfASecond) {
  DriveFixture f;
  NoPause pause;
  f.controller.drive().SetPauser(&pause);
  if (GetParam() == 0) {
    f.c.Option1.Click();
  } else {
    f.c.Option2.Click();
  }
  f.SetObject(5, 16, 41, 45, 59, 53);  // Capella, high in the east
  f.clock.AdvanceSeconds(0.3);
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  int64_t moved = 0;
  for (int tick = 0; tick < 200; ++tick) moved += TickWithinAStep(f, tick);
  EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(Mounts, TrackingEveryTick, testing::Values(0, 1), [](const testing::TestParamInfo<int>& info) {
  return std::string(info.param == 0 ? "AltAzimuth" : "Equatorial");
});

// An alt-azimuth mount tracking a star through the meridian, south of the
// zenith (azimuth 180) and below the pole (azimuth 0): every tick within a
// step, no tick of more than one step in azimuth, and the azimuth boxes
// moving on without a stretch where they stand still.
struct MeridianCase {
  const char* name;
  int declinationDegrees;
  bool below;  // lower culmination
};

class AltAzimuthMeridian : public testing::TestWithParam<MeridianCase> {};

TEST_P(AltAzimuthMeridian, NoStallAndNoJump) {
  const MeridianCase& c = GetParam();
  DriveFixture f;
  NoPause pause;
  f.controller.drive().SetPauser(&pause);
  f.c.Option1.Click();
  // The star 20 s of the sky before its transit, above or below the pole.
  f.controller.Recalculate();
  const int lst = f.c.Text1.text().toInt() * 3600 + f.c.Text2.text().toInt() * 60 + f.c.Text3.text().toInt();
  const int ra = ((c.below ? lst + 43200 : lst) + 20 + 86400) % 86400;
  f.SetObject(ra / 3600, ra / 60 % 60, ra % 60, c.declinationDegrees, 0, 0);
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  const auto boxArcsec = [&f] {
    return f.c.WY1.text().toDouble() * 3600 + f.c.WY2.text().toDouble() * 60 + f.c.WY3.text().toDouble();
  };
  double previousBox = boxArcsec();
  const double firstBox = previousBox;
  int standing = 0, longestStanding = 0;
  for (int tick = 0; tick < 800; ++tick) {  // 40 s
    TickWithinAStep(f, tick);
    const double box = boxArcsec();
    const double change = std::fabs(std::remainder(box - previousBox, 1296000.0));
    EXPECT_LE(change, 3.0) << "tick " << tick;
    standing = change == 0.0 ? standing + 1 : 0;
    longestStanding = std::max(longestStanding, standing);
    previousBox = box;
  }
  // 26"/s south of the zenith, 8"/s below the pole: never a second still.
  EXPECT_LT(longestStanding, 20);
  EXPECT_GT(std::fabs(std::remainder(previousBox - firstBox, 1296000.0)), 200.0);
}

INSTANTIATE_TEST_SUITE_P(Crossings, AltAzimuthMeridian,
                         testing::Values(MeridianCase{"South", 20, false}, MeridianCase{"North", 60, true}),
                         [](const testing::TestParamInfo<MeridianCase>& info) { return std::string(info.param.name); });

// Without a stored choice refraction is on; the drive's tests store it off.
TEST(Refraction, IsOnByDefault) {
  ControllerFixture f;
  f.controller.StartUp();
  EXPECT_TRUE(f.controller.alignment().refractionOn());
  ASSERT_TRUE(f.controller.SaveSettings());
  app::Controller again(f.port, f.clock, QLocale::c());
  again.settings().SetDataFolder(f.dataFolder.path());
  again.settings().SetConfigFile(f.controller.settings().ConfigPath());
  again.StartUp();
  EXPECT_TRUE(again.alignment().refractionOn());
  again.ShutDown();
}

}  // namespace
