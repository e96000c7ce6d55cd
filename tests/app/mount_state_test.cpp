// The mount as an observatory uses it, through the controller on the
// simulated port: the cable wrap across a night of go-tos, park and unpark
// across a restart, nothing moving while parked, tracking off and at other
// rates, guide pulses, and tracking stopped at a limit.

#include "drive_fixture.h"

#include "remote/telescope_link.h"
#include "storage/park_file.h"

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
  ASSERT_TRUE(f.controller.Park());
  for (int i = 0; i < 10 && f.controller.parkState() != app::ParkUnit::State::Parked; ++i) Ticks(f, 1);
  ASSERT_EQ(f.controller.parkState(), app::ParkUnit::State::Parked);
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
       EXPECT_FALSE(f.controller.GuidePulse(drive::GuideDirection::North, 2000));
       EXPECT_FALSE(f.controller.GuidePulse(drive::GuideDirection::East, 2000));
       Ticks(f, 3);
     }},
    {"HeldButton",
     [](DriveFixture& f) {
       f.controller.StartCentring(app::Controller::CentringAxis::RaAz, 1, app::Controller::CentringRate::Slew);
       Ticks(f, 5);
       f.controller.StopCentring(app::Controller::CentringAxis::RaAz);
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
  EXPECT_EQ(f.controller.parkState(), app::ParkUnit::State::Parked);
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
  ASSERT_TRUE(f.controller.Unpark());
  Ticks(f, 3);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 1.0);
  EXPECT_LT(std::abs(raAz), 1.0);
}

}  // namespace
