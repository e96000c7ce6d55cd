// The mount as an observatory uses it, through the controller on the
// simulated port: the cable wrap across a night of go-tos, park and unpark
// across a restart, nothing moving while parked, tracking off and at other
// rates, guide pulses, and tracking stopped at a limit.

#include "drive_fixture.h"
#include "gate_pauser.h"

#include "align/pier_side.h"

#include "app/window/main_window.h"
#include "remote/telescope_link.h"
#include "storage/park_file.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QTimer>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 648000.0;

struct Star {
  int h, m, s, d, dm, ds;
};
constexpr Star kDubhe{11, 5, 2, 61, 37, 0};
constexpr Star kVega{18, 37, 41, 38, 48, 24};
constexpr Star kCapella{5, 18, 20, 46, 1, 0};

void Enter(DriveFixture& f, const Star& s) { f.SetObject(s.h, s.m, s.s, s.d, s.dm, s.ds); }

// Where the pointing model has the Ra/Az axis, in steps.
double ModelRaAzSteps(const DriveFixture& f) {
  const double rad = f.s.mountType == 0 ? f.s.model.modelAzimuth.value() : f.s.model.modelHourAngle;
  return rad / f.radRaAz();
}

// Hand-aimed at the object, then the drive on.
void StartOn(DriveFixture& f, const Star& s) {
  Enter(f, s);
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
}

void Ticks(DriveFixture& f, int n, int secondsEach = 1) {
  for (int i = 0; i < n; ++i) {
    f.clock.Advance(secondsEach);
    f.controller.ControlTick();
  }
}

class NightOfGoTos : public testing::TestWithParam<int16_t> {};

// DUBHE, VEGA, CAPELLA and round again, seven times over a night: each
// go-to takes the shorter way unless that would leave the cable wrap's
// range, and the Ra/Az axis stays within 270 degrees of where it started at
// every pulse the simulated mount counts.
TEST_P(NightOfGoTos, TheRaAzAxisStaysInsideTheCableWrap) {
  DriveFixture f({2026, 12, 22, 18, 0, 0});
  (GetParam() == 0 ? f.c.Option1 : f.c.Option2).Click();
  StartOn(f, kDubhe);
  const int64_t start = f.sim->StepsRaAz();
  const double modelAtStart = ModelRaAzSteps(f);
  const double rangeSteps = 270.0 * 3600 * kArcsec / f.radRaAz();
  std::atomic<int64_t> farthest{0};
  f.sim->SetChangeListener([&] {
    const int64_t away = std::llabs(f.sim->StepsRaAz() - start);
    if (away > farthest.load()) farthest.store(away);
  });
  const Star sequence[] = {kVega, kCapella, kDubhe};
  int64_t turned = 0;
  for (int i = 0; i < 21; ++i) {
    f.clock.Advance(900);  // a quarter of an hour between go-tos
    Enter(f, sequence[i % 3]);
    const int64_t before = f.sim->StepsRaAz();
    Ticks(f, 3);
    turned += std::llabs(f.sim->StepsRaAz() - before);
    const auto [decAlt, raAz] = f.OffsetSteps();
    ASSERT_LT(std::abs(decAlt), 2.0) << "go-to " << i;
    ASSERT_LT(std::abs(raAz), 2.0) << "go-to " << i;
    // The simulated mount counted what the model moved.
    ASSERT_NEAR(ModelRaAzSteps(f) - modelAtStart, static_cast<double>(f.sim->StepsRaAz() - start), 1.0);
  }
  f.sim->SetChangeListener({});
  EXPECT_LE(farthest.load(), rangeSteps + 1);
  EXPECT_GT(turned, 0);
}

INSTANTIATE_TEST_SUITE_P(BothMountTypes, NightOfGoTos, testing::Values(int16_t{0}, int16_t{1}),
                         [](const auto& info) { return info.param == 0 ? "AltAzimuth" : "Equatorial"; });

// Parks the mount and waits for it to stand parked.
void ParkNow(DriveFixture& f) {
  ASSERT_TRUE(f.controller.mount().Park());
  for (int i = 0; i < 10 && f.controller.mount().parkState() != app::ParkUnit::State::Parked; ++i) Ticks(f, 1);
  ASSERT_EQ(f.controller.mount().parkState(), app::ParkUnit::State::Parked);
}

struct ParkedAction {
  const char* name;
  std::function<void(DriveFixture&)> act;
};

const ParkedAction kParkedActions[] = {
    {"DriveSwitchOffAndOn",
     [](DriveFixture& f) {
       f.Drive(false);
       Ticks(f, 3);
       f.Drive(true);
       Ticks(f, 3);
     }},
    {"ClientGoTo",
     [](DriveFixture& f) {
       f.controller.ApplyRemoteRequest(remote::GoToRequest{remote::Target{5 * 3600 + 18 * 60, 46 * 3600}, "LX200"});
       Ticks(f, 3);
     }},
    {"WindowGoTo",
     [](DriveFixture& f) {
       Enter(f, kCapella);
       Ticks(f, 3);
     }},
    {"Nudge",
     [](DriveFixture& f) {
       f.c.Command4.Click();
       f.c.Command6.Click();
       Ticks(f, 3);
     }},
    {"GuidePulse",
     [](DriveFixture& f) {
       EXPECT_FALSE(f.controller.mount().GuidePulse(drive::GuideDirection::North, 2000));
       EXPECT_FALSE(f.controller.mount().GuidePulse(drive::GuideDirection::East, 2000));
       Ticks(f, 3);
     }},
    {"HeldButton",
     [](DriveFixture& f) {
       f.controller.StartCentring(app::Centring::Axis::RaAz, 1, app::Centring::Rate::Slew);
       Ticks(f, 5);
       f.controller.centring().Stop(app::Centring::Axis::RaAz);
     }},
    {"ClientSyncAndTracking",
     [](DriveFixture& f) {
       f.controller.ApplyRemoteRequest(remote::SyncRequest{remote::Target{3600, 0}, "LX200"});
       f.controller.ApplyRemoteRequest(remote::TrackingRequest{true});
       Ticks(f, 3);
     }},
};

class Parked : public testing::TestWithParam<ParkedAction> {};

// Parked, nothing moves, whatever is asked, until an unpark.
TEST_P(Parked, NothingMoves) {
  DriveFixture f;
  StartOn(f, kVega);
  ParkNow(f);
  const int64_t writes = f.sim->WriteCount();
  const double raAz = ModelRaAzSteps(f);
  const double decAlt = f.s.model.modelDeclination.value();
  GetParam().act(f);
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_EQ(ModelRaAzSteps(f), raAz);
  EXPECT_EQ(f.s.model.modelDeclination.value(), decAlt);
  EXPECT_EQ(f.controller.mount().parkState(), app::ParkUnit::State::Parked);
  EXPECT_NE(f.message.indexOf(QStringLiteral("Zaparkowany")), -1) << f.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Requests, Parked, testing::ValuesIn(kParkedActions),
                         [](const auto& info) { return std::string(info.param.name); });

// The park slew ends at the park position: on an equatorial mount the tube
// at the pole over the meridian, the simulated mount within a step of it.
TEST(Park, EndsAtTheParkPositionAndUnparksToTheObject) {
  DriveFixture f;
  (f.c.Option2).Click();
  StartOn(f, kVega);
  const int64_t countsAtStart = f.sim->StepsDecAlt();
  const double decAtStart = f.s.model.modelDeclination.value();
  ParkNow(f);
  EXPECT_NEAR(f.s.model.modelHourAngle, 0.0, f.radRaAz());
  EXPECT_NEAR(f.s.model.modelDeclination.value(), kPi / 2, f.radDecAlt());
  // The counter moved as the model did.
  EXPECT_NEAR(f.sim->StepsDecAlt() - countsAtStart, (f.s.model.modelDeclination.value() - decAtStart) / f.radDecAlt(),
              1.0);
  ASSERT_TRUE(f.controller.mount().Unpark());
  Ticks(f, 3);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 1.0);
  EXPECT_LT(std::abs(raAz), 1.0);
}

// "Ustaw pozycję parkowania" (or a client's "current") while tracking: the
// tracking pass under way, a few pulses, is waited for, not taken for a
// mount in motion.
TEST(Park, SettingThePositionWaitsForATrackingPass) {
  GatePauser gate;
  DriveFixture f;
  f.controller.drive().SetPauser(&gate);
  (f.c.Option2).Click();
  gate.Open();
  StartOn(f, kVega);
  f.PassesRunInBackground();
  gate.Allow(gate.entered());
  f.clock.Advance(1);
  f.controller.ControlTick();
  ASSERT_TRUE(gate.WaitUntilEntered(gate.entered() + 1));
  ASSERT_TRUE(f.controller.drive().running());
  ASSERT_FALSE(f.controller.drive().slewing()) << "a tracking pass, not a slew";
  gate.Slow();  // the pass goes on, a millisecond a pulse
  EXPECT_TRUE(f.controller.mount().SetParkPosition()) << f.message.toStdString();
  EXPECT_FALSE(f.controller.drive().running());
  EXPECT_NEAR(f.controller.mount().ParkPosition().raAzRad, f.s.model.modelHourAngle, kArcsec);
  EXPECT_NEAR(f.controller.mount().ParkPosition().decAltRad, f.s.model.modelDeclination.value(), kArcsec);
  f.WaitForEachPass();
}

// A park position given as axis angles: kept to the arc-second within the
// mount kind's range, refused outside it and while parked (the status bar
// says why), the park slew going there; the default back from the settings.
TEST(Park, TakesAGivenPositionWithinTheSettingsRange) {
  DriveFixture f;
  (f.c.Option2).Click();
  StartOn(f, kVega);
  struct Given {
    double raAzRad, decAltRad;
    bool taken;
  };
  const Given given[] = {
      {-0.3, 1.2, true},
      {0.25 + 0.4 * kArcsec, -0.5 - 0.4 * kArcsec, true},  // kept to the arc-second
      {0.1, kPi / 2 + 2 * kArcsec, false},                 // past the pole of a fork
      {3 * kPi + 0.01, 0.5, false},                        // more than one and a half turns
      {std::nan(""), 0.5, false},
  };
  app::ParkAxes kept = f.controller.mount().ParkPosition();
  for (const Given& g : given) {
    EXPECT_EQ(f.controller.mount().SetParkPosition({g.raAzRad, g.decAltRad}), g.taken) << g.raAzRad;
    if (g.taken) kept = {std::round(g.raAzRad / kArcsec) * kArcsec, std::round(g.decAltRad / kArcsec) * kArcsec};
    EXPECT_NEAR(f.controller.mount().ParkPosition().raAzRad, kept.raAzRad, 1e-12) << g.raAzRad;
    EXPECT_NEAR(f.controller.mount().ParkPosition().decAltRad, kept.decAltRad, 1e-12) << g.raAzRad;
    if (!g.taken) {
      EXPECT_TRUE(f.message.contains(QStringLiteral("poza zakresem osi"))) << f.message.toStdString();
    }
  }
  ASSERT_TRUE(f.controller.mount().SetParkPosition({-0.3, 1.2}));
  ParkNow(f);
  EXPECT_NEAR(f.s.model.modelHourAngle, f.controller.mount().ParkPosition().raAzRad, f.radRaAz());
  EXPECT_NEAR(f.s.model.modelDeclination.value(), f.controller.mount().ParkPosition().decAltRad, f.radDecAlt());
  EXPECT_FALSE(f.controller.mount().SetParkPosition({0.5, 0.5}));
  EXPECT_FALSE(f.controller.mount().SetParkPosition({}, true));
  EXPECT_TRUE(f.message.contains(QStringLiteral("zaparkowany"))) << f.message.toStdString();
  EXPECT_NEAR(f.controller.mount().ParkPosition().raAzRad, -0.3, kArcsec);
  ASSERT_TRUE(f.controller.mount().Unpark());
  ASSERT_TRUE(f.controller.mount().SetParkPosition({0.5, 0.5}, true));
  EXPECT_NEAR(f.controller.mount().ParkPosition().raAzRad, 0.0, 1e-12);
  EXPECT_NEAR(f.controller.mount().ParkPosition().decAltRad, kPi / 2, 1e-12);
}

}  // namespace

namespace {

// A program run on a data folder that outlives it: start, the drive's
// settings as the fixture sets them, and an exit (SIGTERM's path).
struct ProgramRun {
  explicit ProgramRun(const QString& folder, sky::ClockReading at = {2026, 12, 22, 22, 0, 0})
      : port([this](const drive::PortTableRow& row) {
          auto p = std::make_unique<drive::SimulatedPort>(row);
          p->Open();
          sim = p.get();
          return p;
        }),
        clock(at),
        controller(port, clock, QLocale::c()),
        c(controller.controls()),
        s(controller.state()) {
    TestApplication();
    controller.settings().SetDataFolder(folder);
    controller.settings().SetConfigFile(QDir(folder).filePath("config/orbitrak.conf"));
    QDir(folder).mkpath("config");
    if (!QFile::exists(QDir(folder).filePath("config/orbitrak.conf"))) {
      QFile config(QDir(folder).filePath("config/orbitrak.conf"));
      if (config.open(QIODevice::WriteOnly)) config.write("[align]\nrefraction=0\n");
    }
    controller.settings().SetStarterCatalogue(QString());
    controller.drive().SetPassStartedHook([this] {
      if (!controller.WaitForPass(std::chrono::seconds(60))) ADD_FAILURE() << "the pass did not end";
    });
    const bool firstStart = !QFile::exists(QDir(folder).filePath("tel.dat"));
    controller.StartUp();
    // LPT1 chosen at the first start; later starts take it from tel.dat (a
    // port chosen again would be a new simulated mount).
    if (firstStart) {
      c.VScroll15.SetValue(1);
      c.VScroll15.SetValue(0);
    }
    c.Option2.Click();
    c.VScroll13.SetValue(144), c.VScroll14.SetValue(3200), c.VScroll16.SetValue(144), c.VScroll17.SetValue(3200);
    c.VScroll18.SetValue(1);
    c.VScroll1.SetValue(21), c.VScroll4.SetValue(52), c.VScroll5.SetValue(14);
  }
  void Tick(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(1);
      controller.ControlTick();
    }
  }
  drive::SimulatedPort* sim = nullptr;
  drive::PortLibrary port;
  sky::FixedClock clock;
  app::Controller controller;
  app::Controls& c;
  app::ControllerState& s;
};

// Park, exit, start: the model stands at the park position and the
// simulated mount's counters where they were; unparked with the drive on,
// the mount slews from there to the object, no hand aiming, and the counts
// follow the model within a step.
TEST(ParkAcrossARestart, TheMountStartsWhereItWasParked) {
  QTemporaryDir folder;
  double parkedRaAz = 0, parkedDec = 0;
  int64_t countsRaAz = 0, countsDec = 0;
  {
    ProgramRun first(folder.path());
    first.c.VScroll7.SetValue(18), first.c.VScroll8.SetValue(37), first.c.VScroll10.SetValue(38);
    first.Tick(1);  // aimed by hand
    first.sim->SetDriveEnabled(true);
    first.Tick(2);
    ASSERT_TRUE(first.controller.mount().Park());
    first.Tick(5);
    ASSERT_EQ(first.controller.mount().parkState(), app::ParkUnit::State::Parked);
    parkedRaAz = first.s.model.modelHourAngle;
    parkedDec = first.s.model.modelDeclination.value();
    countsRaAz = first.sim->StepsRaAz();
    countsDec = first.sim->StepsDecAlt();
    first.sim->SetDriveEnabled(false);
    first.Tick(2);  // parked: the drive off is no hand aiming
    EXPECT_EQ(first.s.model.modelHourAngle, parkedRaAz);
    first.controller.ShutDown();
  }
  ProgramRun second(folder.path(), {2026, 12, 23, 21, 0, 0});
  EXPECT_EQ(second.controller.mount().parkState(), app::ParkUnit::State::Parked);
  EXPECT_EQ(second.s.model.modelHourAngle, parkedRaAz);
  EXPECT_EQ(second.s.model.modelDeclination.value(), parkedDec);
  EXPECT_EQ(second.sim->StepsRaAz(), countsRaAz);
  EXPECT_EQ(second.sim->StepsDecAlt(), countsDec);
  second.c.VScroll7.SetValue(5), second.c.VScroll8.SetValue(18), second.c.VScroll10.SetValue(46);  // Capella
  second.Tick(3);  // parked: the drive off changes nothing
  EXPECT_EQ(second.s.model.modelHourAngle, parkedRaAz);
  second.sim->SetDriveEnabled(true);
  second.Tick(2);
  EXPECT_EQ(second.sim->StepsRaAz(), countsRaAz);  // still parked
  ASSERT_TRUE(second.controller.mount().Unpark());
  second.Tick(3);
  const double decOffset =
      (second.s.model.modelDeclination.value() - second.s.sky.declination.value()) / second.s.geometry.radPerStepDecAlt;
  EXPECT_LT(std::abs(decOffset), 1.0);
  EXPECT_NEAR((second.s.model.modelHourAngle - parkedRaAz) / second.s.geometry.radPerStepRaAz,
              static_cast<double>(second.sim->StepsRaAz() - countsRaAz), 1.0);
  EXPECT_NEAR((second.s.model.modelDeclination.value() - parkedDec) / second.s.geometry.radPerStepDecAlt,
              static_cast<double>(second.sim->StepsDecAlt() - countsDec), 1.0);
  second.controller.ShutDown();
  // Unparked at exit: the next start aims by hand again.
  ProgramRun third(folder.path());
  EXPECT_EQ(third.controller.mount().parkState(), app::ParkUnit::State::Unparked);
}

// A German mount parks with the counterweight down and the tube at the pole;
// after a restart, unparked with the drive on, it slews from there to the
// object on the side the usual rule gives, the counts following the model.
TEST(ParkAcrossARestart, AGermanMountParksCounterweightDown) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath("config"));
  {
    QFile config(QDir(folder.path()).filePath("config/orbitrak.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[align]\nrefraction=0\n[mount]\ngerman=1\n");
  }
  int64_t countsRaAz = 0, countsDec = 0;
  {
    ProgramRun first(folder.path());
    first.c.VScroll7.SetValue(18), first.c.VScroll8.SetValue(37), first.c.VScroll10.SetValue(38);  // Vega
    first.Tick(1);
    first.sim->SetDriveEnabled(true);
    first.Tick(2);
    ASSERT_TRUE(first.controller.mount().Park());
    first.Tick(5);
    ASSERT_EQ(first.controller.mount().parkState(), app::ParkUnit::State::Parked);
    EXPECT_NEAR(first.s.model.modelHourAngle, align::kCounterweightDownRad, first.s.geometry.radPerStepRaAz);
    EXPECT_NEAR(first.s.model.modelDeclination.value(), kPi / 2, first.s.geometry.radPerStepDecAlt);
    EXPECT_LT(align::CounterweightAboveHorizontalRad(first.s.model.modelHourAngle), -kPi / 2 + 1e-3);
    countsRaAz = first.sim->StepsRaAz();
    countsDec = first.sim->StepsDecAlt();
    first.controller.ShutDown();
  }
  ProgramRun second(folder.path(), {2026, 12, 23, 21, 0, 0});
  ASSERT_EQ(second.controller.mount().parkState(), app::ParkUnit::State::Parked);
  const double parkedRaAz = second.s.model.modelHourAngle;
  const double parkedDec = second.s.model.modelDeclination.value();
  EXPECT_NEAR(parkedRaAz, align::kCounterweightDownRad, second.s.geometry.radPerStepRaAz);
  second.c.VScroll7.SetValue(5), second.c.VScroll8.SetValue(18), second.c.VScroll10.SetValue(46);  // Capella
  second.sim->SetDriveEnabled(true);
  second.Tick(2);
  ASSERT_TRUE(second.controller.mount().Unpark());
  second.Tick(6);
  const double h = second.s.sky.hourAngle.value();
  const align::PierSide side = align::SideForHourAngle(h);
  const align::AxisAngles star = align::GermanAxes({h, second.s.sky.declination.value()}, side);
  EXPECT_EQ(second.controller.PierSideNow(), side);
  EXPECT_LT(std::fabs(second.s.model.modelHourAngle - star.raAzRad), 1.5 * second.s.geometry.radPerStepRaAz);
  EXPECT_LT(std::fabs(second.s.model.modelDeclination.value() - star.decAltRad),
            1.5 * second.s.geometry.radPerStepDecAlt);
  EXPECT_NEAR((second.s.model.modelHourAngle - parkedRaAz) / second.s.geometry.radPerStepRaAz,
              static_cast<double>(second.sim->StepsRaAz() - countsRaAz), 1.0);
  EXPECT_NEAR((second.s.model.modelDeclination.value() - parkedDec) / second.s.geometry.radPerStepDecAlt,
              static_cast<double>(second.sim->StepsDecAlt() - countsDec), 1.0);
  second.controller.ShutDown();
}

// Tracking off for ten minutes: no step, and the place reported to clients
// drifts with the sky, 60.16 s of right ascension a minute; on again, one
// slew back, then tracking.
TEST(Tracking, OffHoldsTheAxesWhileTheSkyDrifts) {
  DriveFixture f;
  StartOn(f, kVega);
  const double ra = f.controller.RemoteSnapshot().rightAscension;
  f.controller.mount().SetTracking(false);
  const int64_t writes = f.sim->WriteCount();
  Ticks(f, 600);
  EXPECT_EQ(f.sim->WriteCount(), writes);
  const double drift = std::remainder(f.controller.RemoteSnapshot().rightAscension - ra, 86400.0);
  // Within the second the sidereal time is counted in.
  EXPECT_NEAR(drift, 600 * 86400.0 / 86164.0905, 1.0);
  EXPECT_NE(f.message.indexOf(QStringLiteral("Śledzenie wyłączone")), -1);
  const double drifted = std::abs(f.OffsetSteps().second);
  EXPECT_GT(drifted, 1000.0);
  f.controller.mount().SetTracking(true);
  const int64_t before = f.sim->StepsRaAz();
  Ticks(f, 1);
  EXPECT_NEAR(static_cast<double>(std::llabs(f.sim->StepsRaAz() - before)), drifted, 20.0);  // the ten minutes back
  const int64_t back = f.sim->StepsRaAz();
  Ticks(f, 1);
  EXPECT_LT(std::llabs(f.sim->StepsRaAz() - back), 10);  // then tracking
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(raAz), 1.0);
  EXPECT_LT(std::abs(decAlt), 1.0);
}

// Over a simulated hour the lunar rate moves the target east among the
// stars by the Moon's mean motion; a custom rate of +10"/s in declination
// by 36,000" within a step.
TEST(Tracking, OtherRatesMoveTheTarget) {
  struct Case {
    drive::TrackingRate rate;
    drive::CustomRate custom;
    double raArcsec, decArcsec, toleranceArcsec;
  };
  const Case cases[] = {
      {drive::TrackingRate::Lunar, {}, 1976.0, 0.0, 0.02 * 1976.0},
      {drive::TrackingRate::Custom, {0.0, 10.0}, 0.0, 36000.0, 3.0},
  };
  for (const Case& c : cases) {
    DriveFixture f;
    f.c.Option2.Click();
    StartOn(f, kCapella);
    f.controller.mount().SetCustomTrackingRate(c.custom);
    f.controller.mount().SetTrackingRate(c.rate);
    Ticks(f, 360, 10);  // an hour, a tick every ten seconds
    const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
    const double raMoved = std::remainder(now.rightAscension - f.s.sky.rightAscension.value(), 86400.0) * 15.0;
    const double decMoved = (now.declination - f.s.sky.declination.value()) / kArcsec;
    EXPECT_NEAR(raMoved, c.raArcsec, c.toleranceArcsec + 3.0);
    EXPECT_NEAR(decMoved, c.decArcsec, c.toleranceArcsec);
  }
}

// Guide pulses: 1,000 ms north at half the sidereal rate moves the target
// 7.52" north, the mount with it within a step; a hundred pulses of 50 ms
// move what one of 5,000 ms does.
TEST(Guiding, PulsesMoveTheTargetAndAddUp) {
  struct Pulses {
    int pulses, ms;
  };
  double moved[2] = {};
  for (int k = 0; k < 2; ++k) {
    const Pulses run = k == 0 ? Pulses{1, 5000} : Pulses{100, 50};
    DriveFixture f;
    f.c.Option2.Click();
    StartOn(f, kCapella);
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    f.controller.mount().SetGuideTimeSource([&] { return now; });
    const double decBefore = f.s.model.modelDeclination.value();
    for (int i = 0; i < run.pulses; ++i) {
      ASSERT_TRUE(f.controller.mount().GuidePulse(drive::GuideDirection::North, run.ms));
      now += std::chrono::milliseconds(run.ms + 20);
      f.controller.ControlTick();  // the clock stands: only the pulses move the target
    }
    now += std::chrono::seconds(1);
    f.controller.ControlTick();
    moved[k] = (f.s.model.modelDeclination.value() - decBefore) / f.radDecAlt();
    const double offset = f.controller.mount().guideOffset().declinationRad / kArcsec;
    EXPECT_NEAR(offset, 5 * 7.5205, 0.05);
    if (k == 0) {
      DriveFixture g;
      g.c.Option2.Click();
      StartOn(g, kCapella);
      auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
      g.controller.mount().SetGuideTimeSource([&] { return t; });
      ASSERT_TRUE(g.controller.mount().GuidePulse(drive::GuideDirection::North, 1000));
      t += std::chrono::milliseconds(1500);
      g.controller.ControlTick();
      EXPECT_NEAR(g.controller.mount().guideOffset().declinationRad / kArcsec, 7.52, 0.01);
      EXPECT_NEAR(g.controller.mount().guideOffset().rightAscensionRad, 0.0, 1e-15);
    }
  }
  EXPECT_NEAR(moved[0], moved[1], 1.0);
  EXPECT_GT(moved[0], 10.0);  // 37.6" is 13 steps of 2.8"
}

// Tracking a setting star with the lowest altitude just under it: when the
// star crosses the limit the mount stops (the drive kept on, tracking off),
// says why, and no step follows.
TEST(Limits, TrackingStopsAtTheLowestAltitude) {
  DriveFixture f;
  StartOn(f, kVega);
  drive::SkyLimits limits;
  limits.lowestAltitudeRad = f.s.sky.targetAltitude.value() - 0.05 * kPi / 180;
  f.controller.mount().SetLimits(limits);
  int64_t writes = 0;
  bool stopped = false;
  for (int i = 0; i < 600 && !stopped; ++i) {
    Ticks(f, 1, 5);
    stopped = !f.controller.mount().trackingOn();
    writes = f.sim->WriteCount();
  }
  ASSERT_TRUE(stopped);
  EXPECT_NE(f.message.indexOf(QStringLiteral("granica wysokości")), -1) << f.message.toStdString();
  Ticks(f, 20, 5);
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_GE(f.s.model.modelAltitude.value() + 0.0, -1.0);  // the model was not synced below
}

}  // namespace

namespace {

QAction* MenuAction(QToolButton* button, const QString& text) {
  for (QAction* action : button->menu()->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// The status row's mount entry: its actions park and unpark, and its text
// tells the state.
TEST(MountEntry, ParksAndUnparksFromTheStatusRow) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  StartOn(f, kVega);
  auto* button = window.findChild<QToolButton*>(QStringLiteral("mountState"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Montaż"));
  emit button->menu()->aboutToShow();
  QAction* unpark = MenuAction(button, QStringLiteral("Odparkuj"));
  ASSERT_NE(unpark, nullptr);
  EXPECT_FALSE(unpark->isEnabled());
  MenuAction(button, QStringLiteral("Parkuj"))->trigger();
  EXPECT_EQ(button->text(), QStringLiteral("Parkowanie…"));
  // The window follows the passes in the background: each is waited for.
  for (int i = 0; i < 10 && f.controller.mount().parkState() != app::ParkUnit::State::Parked; ++i) {
    Ticks(f, 1);
    ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(60)));
  }
  EXPECT_EQ(button->text(), QStringLiteral("Zaparkowany"));
  emit button->menu()->aboutToShow();
  EXPECT_TRUE(unpark->isEnabled());
  unpark->trigger();
  EXPECT_EQ(button->text(), QStringLiteral("Montaż"));
  emit button->menu()->aboutToShow();
  MenuAction(button, QStringLiteral("Śledzenie"))->trigger();
  EXPECT_FALSE(f.controller.mount().trackingOn());
  EXPECT_EQ(button->text(), QStringLiteral("Śledzenie wyłączone"));

  // "Granice…": the dialog's values become the limits.
  window.SetLimitsDialogHook([](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.findChild<QDoubleSpinBox*>(QStringLiteral("lowestAltitude"))->setValue(10.5);
      dialog.findChild<QDoubleSpinBox*>(QStringLiteral("hourAngleWest"))->setValue(4.25);
      dialog.accept();
    });
  });
  MenuAction(button, QStringLiteral("Granice…"))->trigger();
  EXPECT_NEAR(f.controller.mount().limits().lowestAltitudeRad, 10.5 * kPi / 180, 1e-12);
  EXPECT_NEAR(f.controller.mount().limits().hourAngleWestRad, 4.25 * kPi / 12, 1e-12);
  EXPECT_NEAR(f.controller.mount().limits().hourAngleEastRad, kPi, 1e-12);
}

}  // namespace
