// Centring at handset rates: a nudge button held down moves its axis at 1,
// 10 and 100 steps a tick, a release stops it within the tick, a click stays
// the one-step nudge that the next pass drives back, and what was moved by
// holding stays as an offset of the target until the next alignment point,
// go-to or stop. The LX200 direction commands move the same way at their
// sidereal rates. An alignment point waits for a tracking pass and is
// refused during a slew.

#include "drive_fixture.h"
#include "gate_pauser.h"

#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

using Axis = app::Centring::Axis;
using Rate = app::Centring::Rate;
using namespace std::chrono_literals;

constexpr double kSiderealRadPerSecond = 2 * M_PI / 86164.0905;

struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

// Tracking Vega on the fixed clock (the sky stands still unless a test moves
// the clock), the moves timed by the test's own time.
struct Centring {
  explicit Centring(bool equatorial = false) {
    f.controller.drive().SetPauser(&pause);
    f.controller.centring().SetTimeSource([this] { return now; });
    if (equatorial) f.c.Option2.Click();
    f.SetVega();
    f.controller.ControlTick();
    f.Drive(true);
    f.controller.ControlTick();
    HalfStep(1);
  }
  // Puts the model half a step off the target on both axes (sign +1: above
  // it), so that no pass hangs on the edge of a whole step: each tick's
  // pulses are then exactly the steps the target moved.
  void HalfStep(double sign) {
    drive::PointingModel& m = f.s.model;
    if (f.s.mountType == 0) {
      m.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + sign * 0.5 * f.radDecAlt());
      m.modelAzimuth = sky::Tagged::Float64(f.s.sky.targetAzimuth.value() + sign * 0.5 * f.radRaAz());
    } else {
      m.modelDeclination = sky::Tagged::Float64(f.s.sky.declination.value() + sign * 0.5 * f.radDecAlt());
      m.modelHourAngle = f.s.sky.hourAngle.value() + sign * 0.5 * f.radRaAz();
    }
  }
  // A tick 50 ms after the last one: the pulses of its pass on the axis.
  double Tick(Axis axis) {
    now += 50ms;
    f.controller.ControlTick();
    return axis == Axis::DecAlt ? f.s.steps.doneDecAlt.value() : f.s.steps.doneRaAz.value();
  }
  // Model minus object on the axis, in steps.
  double Off(Axis axis) const {
    const auto [decAlt, raAz] = f.OffsetSteps();
    return axis == Axis::DecAlt ? decAlt : raAz;
  }
  NoPause pause;
  std::chrono::steady_clock::time_point now{};
  DriveFixture f;
};

struct ButtonCase {
  const char* name;
  std::function<app::CommandButton&(app::Controls&)> button;
  Axis axis;
  int direction;  // of a click's nudge
};

const ButtonCase kButtons[] = {
    {"DecAltPlus", [](app::Controls& c) -> app::CommandButton& { return c.Command4; }, Axis::DecAlt, 1},
    {"DecAltMinus", [](app::Controls& c) -> app::CommandButton& { return c.Command5; }, Axis::DecAlt, -1},
    {"RaAzPlus", [](app::Controls& c) -> app::CommandButton& { return c.Command6; }, Axis::RaAz, 1},
    {"RaAzMinus", [](app::Controls& c) -> app::CommandButton& { return c.Command7; }, Axis::RaAz, -1},
};

class HeldButton : public testing::TestWithParam<ButtonCase> {};

TEST_P(HeldButton, MovesAtOneTenAndAHundredStepsATickThenStopsAndTheOffsetStays) {
  const ButtonCase& b = GetParam();
  Centring t;
  const Axis other = b.axis == Axis::DecAlt ? Axis::RaAz : Axis::DecAlt;
  app::CommandButton& button = b.button(t.f.c);
  button.Press();
  double total = 0;
  for (int k = 1; k <= 80; ++k) {  // 4 s, a tick every 50 ms from the press
    const double done = t.Tick(b.axis);
    const int ms = 50 * k;
    const int expected = ms < 300 ? 0 : ms < 1000 ? 1 : ms < 3000 ? 10 : 100;
    ASSERT_EQ(done, b.direction * expected) << "tick " << k;
    total += done;
  }
  EXPECT_EQ(total, b.direction * (14 + 40 * 10 + 21 * 100));
  button.Release();
  button.Click();                  // the click that ends the hold is no nudge
  EXPECT_EQ(t.Tick(b.axis), 0.0);  // stopped within the tick
  EXPECT_FALSE(t.f.controller.centring().moving(b.axis));
  // Tracking goes on with the sky (a minute of it), and nothing is driven back.
  for (int k = 0; k < 6; ++k) {
    t.f.clock.Advance(10);
    t.Tick(b.axis);
  }
  EXPECT_NEAR(t.Off(b.axis), -total, 1.0);
  EXPECT_NEAR(t.Off(other), 0.0, 1.0);
  EXPECT_NE(t.f.controller.centring().offsetRad(b.axis), 0.0);
}

TEST_P(HeldButton, AClickIsTheOneStepNudgeThatTheNextPassDrivesBack) {
  const ButtonCase& b = GetParam();
  Centring t;
  app::CommandButton& button = b.button(t.f.c);
  button.Press();
  t.now += 250ms;  // released before the first repeat
  t.f.controller.ControlTick();
  EXPECT_EQ(b.axis == Axis::DecAlt ? t.f.s.steps.doneDecAlt.value() : t.f.s.steps.doneRaAz.value(), 0.0);
  button.Release();
  button.Click();
  EXPECT_EQ(t.Tick(b.axis), b.direction);
  EXPECT_EQ(t.Tick(b.axis), -b.direction);
  EXPECT_EQ(t.f.controller.centring().offsetRad(b.axis), 0.0);
  EXPECT_NEAR(t.Off(b.axis), 0.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeldButton, testing::ValuesIn(kButtons),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST(HeldButtonWithTheDriveOff, MovesNothingAndIsAClickWhenReleased) {
  Centring t;
  t.f.Drive(false);
  t.f.controller.ControlTick();
  t.f.c.Command4.Press();
  for (int k = 0; k < 30; ++k) t.Tick(Axis::DecAlt);
  EXPECT_EQ(t.f.controller.centring().offsetRad(Axis::DecAlt), 0.0);
  t.f.c.Command4.Release();
  t.f.c.Command4.Click();  // nothing moved: the nudge waits, as clicks do with the drive off
  EXPECT_EQ(t.f.s.steps.nudgeDecAlt, 1);
}

TEST(HeldButtonOnAReversedDeclination, MovesTheWayItsClickDoes) {
  Centring t(true);
  t.f.c.Check2.SetValue(1);  // "Odwrotna"
  t.f.controller.ControlTick();
  t.HalfStep(-1);  // below the target: the reversed axis drives the other way
  t.f.controller.ControlTick();
  t.f.c.Command4.Press();
  double total = 0;
  for (int k = 0; k < 10; ++k) total += t.Tick(Axis::DecAlt);
  t.f.c.Command4.Release();
  t.f.c.Command4.Click();
  // The pulses of a click of "+" (5 of them from 0.3 s to 0.5 s), which on
  // the reversed axis raise the model's declination.
  EXPECT_EQ(total, 5.0);
  EXPECT_EQ(t.Tick(Axis::DecAlt), 0.0);
  EXPECT_NEAR(t.Off(Axis::DecAlt), 4.5, 1e-6);  // the model followed the pulses, and stays
}

// ---- what ends the offset ----

struct EndCase {
  const char* name;
  std::function<void(Centring&)> end;
  bool offsetEnds;
  double nextSteps;  // the size of the next tick's pass, within the tolerance
  double tolerance;
};

const remote::Target kDeneb{20 * 3600 + 41 * 60 + 26, 45 * 3600 + 16 * 60 + 49};

const EndCase kEnds[] = {
    // The point pairs Vega with the axes where they stand: nothing is driven back.
    {"AlignmentPointTakesItIn", [](Centring& t) { ASSERT_TRUE(t.f.controller.AddAlignmentPoint("VEGA")); }, true, 0, 1},
    // The target becomes where the mount stands, to the whole second.
    {"ClientStop", [](Centring& t) { t.f.controller.ApplyRemoteRequest(remote::StopRequest{}); }, true, 0, 20},
    // A go-to, even to the object itself, drives back onto it.
    {"GoToTheSameObject",
     [](Centring& t) {
       t.f.controller.ApplyRemoteRequest(
           remote::GoToRequest{remote::RoundTarget(t.f.s.sky.rightAscension.value(), t.f.s.sky.declination.value())});
     },
     true, 124, 1},
    {"GoToElsewhere", [](Centring& t) { t.f.controller.ApplyRemoteRequest(remote::GoToRequest{kDeneb}); }, true, 1e6,
     1e6},
    {"ObjectBoxes", [](Centring& t) { t.f.c.VScroll11.SetValue(50); }, true, 1e6, 1e6},
    // The object in the boxes listed, then entered for control: the mount
    // goes back onto it, with no offset.
    {"EnterTheSameObjectForControl",
     [](Centring& t) {
       t.f.c.Combo1.SetText("VEGA");
       t.f.c.Command1.Click();
       t.f.c.Combo1.SetListIndex(0);
       t.f.c.Command3.Click();
     },
     true, 124, 1},
    // The switch: the mount is taken to stand on the object, and switching
    // the drive on again moves nothing.
    {"DriveSwitchedOff",
     [](Centring& t) {
       t.f.Drive(false);
       t.f.controller.ControlTick();
       t.f.Drive(true);
     },
     true, 0, 0},
    {"TrackingTicksKeepIt", [](Centring&) {}, false, 0, 0},
};

class CentringOffsetEnd : public testing::TestWithParam<EndCase> {};

TEST_P(CentringOffsetEnd, Ends) {
  const EndCase& e = GetParam();
  Centring t;
  t.f.c.Command6.Press();
  for (int k = 0; k < 30; ++k) t.Tick(Axis::RaAz);  // 1.5 s: 14 + 11 x 10 steps
  t.f.c.Command6.Release();
  t.Tick(Axis::RaAz);
  ASSERT_NEAR(t.Off(Axis::RaAz), -123.5, 1e-6);
  e.end(t);
  EXPECT_NEAR(std::fabs(t.Tick(Axis::RaAz)), e.nextSteps, e.tolerance);
  EXPECT_EQ(t.f.controller.centring().offsetRad(Axis::RaAz) == 0.0, e.offsetEnds);
}

INSTANTIATE_TEST_SUITE_P(Enders, CentringOffsetEnd, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(CentringOffsetEnd, AnAlignmentPointIsWhereTheAxesStoodWithTheStar) {
  Centring t;
  t.f.c.Command4.Press();
  for (int k = 0; k < 30; ++k) t.Tick(Axis::DecAlt);
  t.f.c.Command4.Release();
  t.Tick(Axis::DecAlt);
  const double centred = t.Off(Axis::DecAlt);
  ASSERT_NEAR(centred, -123.5, 1e-6);
  ASSERT_TRUE(t.f.controller.AddAlignmentPoint("VEGA"));
  EXPECT_EQ(t.f.controller.centring().offsetRad(Axis::DecAlt), 0.0);
  // The fit takes the mount to be on Vega where it stands: nothing moves,
  // now or as the sky turns.
  EXPECT_EQ(t.Tick(Axis::DecAlt), 0.0);
  for (int k = 0; k < 5; ++k) {
    t.f.clock.Advance(1);
    t.Tick(Axis::DecAlt);
    EXPECT_NEAR(t.Off(Axis::DecAlt), centred, 1.0);
  }
}

// ---- the LX200 direction commands ----

struct RateCase {
  const char* name;
  remote::MoveRate rate;
  double radPerTwoSeconds;  // what a move of 2 s, 39 ticks and the stop, makes
};

const RateCase kRates[] = {
    {"Guide", remote::MoveRate::Guide, 0.5 * kSiderealRadPerSecond * 2},
    {"Centre", remote::MoveRate::Centre, 8 * kSiderealRadPerSecond * 2},
    {"Find", remote::MoveRate::Find, 64 * kSiderealRadPerSecond * 2},
    // 100 steps in each of the 39 ticks; the stop adds nothing.
    {"Slew", remote::MoveRate::Slew, 39 * 100 * 2 * M_PI / (144 * 3200)},
};

class ClientMove : public testing::TestWithParam<RateCase> {};

TEST_P(ClientMove, MovesAtItsRateUntilItsStop) {
  const RateCase& r = GetParam();
  Centring t;
  t.f.controller.ApplyRemoteRequest(remote::MoveRequest{remote::Direction::North, r.rate}, 7);
  double total = 0;
  for (int k = 0; k < 39; ++k) total += t.Tick(Axis::DecAlt);
  t.now += 50ms;  // the stop comes 2 s after the start, between two ticks
  t.f.controller.ApplyRemoteRequest(remote::StopMoveRequest{remote::Direction::North}, 7);
  t.f.controller.ControlTick();
  total += t.f.s.steps.doneDecAlt.value();
  // The step of the gear as the drive computes it is 2 pi / 460800 to 1e-7.
  EXPECT_NEAR(t.f.controller.centring().offsetRad(Axis::DecAlt), r.radPerTwoSeconds, 1e-7 * r.radPerTwoSeconds);
  // Up: the model's altitude grows by the steps driven, within a step.
  EXPECT_NEAR(-total, r.radPerTwoSeconds / t.f.radDecAlt(), 1.0);
  EXPECT_EQ(t.Tick(Axis::DecAlt), 0.0);  // stopped
  for (int k = 0; k < 4; ++k) {
    t.f.clock.Advance(15);
    t.Tick(Axis::DecAlt);
  }
  EXPECT_NEAR(t.Off(Axis::DecAlt), r.radPerTwoSeconds / t.f.radDecAlt(), 1.0);  // and stays
}

INSTANTIATE_TEST_SUITE_P(Rates, ClientMove, testing::ValuesIn(kRates),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

struct DirectionCase {
  const char* name;
  bool equatorial;
  remote::Direction direction;
  Axis axis;
  double sign;  // of the target's coordinate: altitude or declination, azimuth or hour angle
};

const DirectionCase kDirections[] = {
    {"AltAzNorthIsUp", false, remote::Direction::North, Axis::DecAlt, 1},
    {"AltAzSouthIsDown", false, remote::Direction::South, Axis::DecAlt, -1},
    {"AltAzEastLowersTheAzimuth", false, remote::Direction::East, Axis::RaAz, -1},
    {"AltAzWestRaisesTheAzimuth", false, remote::Direction::West, Axis::RaAz, 1},
    {"EquatorialNorthRaisesTheDeclination", true, remote::Direction::North, Axis::DecAlt, 1},
    {"EquatorialSouthLowersTheDeclination", true, remote::Direction::South, Axis::DecAlt, -1},
    {"EquatorialEastLowersTheHourAngle", true, remote::Direction::East, Axis::RaAz, -1},
    {"EquatorialWestRaisesTheHourAngle", true, remote::Direction::West, Axis::RaAz, 1},
};

class ClientDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(ClientDirection, MovesItsAxisItsWay) {
  const DirectionCase& d = GetParam();
  Centring t(d.equatorial);
  t.f.c.Check2.SetValue(1);  // the wiring of the motor is no matter of the sky's directions
  t.f.controller.ControlTick();
  const Axis other = d.axis == Axis::DecAlt ? Axis::RaAz : Axis::DecAlt;
  t.f.controller.ApplyRemoteRequest(remote::MoveRequest{d.direction, remote::MoveRate::Find}, 3);
  for (int k = 0; k < 20; ++k) t.Tick(d.axis);
  t.f.controller.ApplyRemoteRequest(remote::StopMoveRequest{d.direction}, 3);
  t.Tick(d.axis);
  const double expected = 64 * kSiderealRadPerSecond * 1.0;
  EXPECT_NEAR(t.f.controller.centring().offsetRad(d.axis), d.sign * expected, 1e-12);
  EXPECT_EQ(t.f.controller.centring().offsetRad(other), 0.0);
  // The model went there: model minus object is the offset, in steps.
  EXPECT_NEAR(t.Off(d.axis), d.sign * expected / (d.axis == Axis::DecAlt ? t.f.radDecAlt() : t.f.radRaAz()), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Directions, ClientDirection, testing::ValuesIn(kDirections),
                         [](const testing::TestParamInfo<DirectionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ClientMoveStops, OnlyItsOwnDirectionTheFullStopAndTheClientLeaving) {
  Centring t;
  auto& c = t.f.controller;
  c.ApplyRemoteRequest(remote::MoveRequest{remote::Direction::North, remote::MoveRate::Centre}, 5);
  c.ApplyRemoteRequest(remote::StopMoveRequest{remote::Direction::South}, 5);
  EXPECT_TRUE(c.centring().moving(Axis::DecAlt));
  c.ApplyRemoteRequest(remote::MoveRequest{remote::Direction::East, remote::MoveRate::Centre}, 5);
  c.ApplyRemoteRequest(remote::MoveRequest{remote::Direction::South, remote::MoveRate::Centre}, 6);  // replaces north
  c.ApplyRemoteRequest(remote::StopMoveRequest{remote::Direction::North}, 5);
  EXPECT_TRUE(c.centring().moving(Axis::DecAlt));
  // A phone that left the Wi-Fi mid-move leaves nothing running.
  c.RemoteClientLeft(5);
  EXPECT_FALSE(c.centring().moving(Axis::RaAz));
  EXPECT_TRUE(c.centring().moving(Axis::DecAlt));
  c.ApplyRemoteRequest(remote::StopRequest{}, 1);
  EXPECT_FALSE(c.centring().moving(Axis::DecAlt));
  // Escape in the window stops a held button too.
  t.f.c.Command5.Press();
  c.StopSlewFromWindow();
  EXPECT_FALSE(c.centring().moving(Axis::DecAlt));
}

// ---- an alignment point while a pass runs ----

struct PassRunning {
  PassRunning() {
    f.PassesRunInBackground();
    f.controller.drive().SetPauser(&gate);
    f.SetVega();
    f.controller.ControlTick();
    f.Drive(true);
    f.controller.ControlTick();
    EXPECT_TRUE(f.controller.WaitForPass(std::chrono::seconds(5)));
  }
  void Start(double decAltSteps) {
    f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + decAltSteps * f.radDecAlt());
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.drive().running());
  }
  DriveFixture f;
  GatePauser gate;
};

TEST(AlignmentPointDuringAPass, ASlewRefusesIt) {
  PassRunning p;
  p.gate.Allow(10);
  p.Start(-500.5);
  ASSERT_TRUE(p.gate.WaitUntilEntered(11));
  EXPECT_FALSE(p.f.controller.AddAlignmentPoint("VEGA"));
  EXPECT_TRUE(p.f.controller.alignment().Points().empty());
  EXPECT_TRUE(p.f.message.contains(QStringLiteral("montaż jest w ruchu"))) << p.f.message.toStdString();
  p.gate.Open();
  ASSERT_TRUE(p.f.controller.WaitForPass(std::chrono::seconds(10)));
  // Once still, the point is taken.
  EXPECT_TRUE(p.f.controller.AddAlignmentPoint("VEGA"));
}

TEST(AlignmentPointDuringAPass, ATrackingPassIsWaitedFor) {
  PassRunning p;
  p.gate.Allow(0);
  p.Start(2.5);  // a pass of two pulses, held at its first
  ASSERT_TRUE(p.gate.WaitUntilEntered(1));
  std::thread release([&p] {
    std::this_thread::sleep_for(30ms);
    p.gate.Open();
  });
  const bool added = p.f.controller.AddAlignmentPoint("VEGA");
  release.join();
  ASSERT_TRUE(added) << p.f.message.toStdString();
  EXPECT_FALSE(p.f.controller.drive().running());
  // The point took the axes after the pass: the model on the target within a step.
  const auto [decAlt, raAz] = p.f.OffsetSteps();
  EXPECT_LT(std::fabs(decAlt), 1.0);
  EXPECT_LT(std::fabs(raAz), 1.0);
}

// ---- the window's buttons ----

TEST(CentringWindow, PressAndReleaseOfTheButtonsHoldTheMoveAndAClickStaysANudge) {
  Centring t;
  app::MainWindow window(t.f.controller);
  t.f.c.Timer1.SetTimerEnabled(false);  // the test runs the ticks itself
  t.f.WaitForEachPass();                // and each waits for its pass
  window.show();
  auto* plus = qobject_cast<QPushButton*>(window.widgetFor(QStringLiteral("Command6")));
  ASSERT_NE(plus, nullptr);
  QTest::mousePress(plus, Qt::LeftButton);
  EXPECT_TRUE(t.f.controller.centring().moving(Axis::RaAz));
  for (int k = 0; k < 10; ++k) t.Tick(Axis::RaAz);  // 0.5 s: 5 steps
  QTest::mouseRelease(plus, Qt::LeftButton);
  EXPECT_FALSE(t.f.controller.centring().moving(Axis::RaAz));
  EXPECT_EQ(t.f.s.steps.nudgeRaAz.value(), 0.0);  // the release's click is no nudge
  EXPECT_NEAR(t.Off(Axis::RaAz), -4.5, 1e-6);
  // A click, as the keyboard makes one, and the accessibility tree's press.
  plus->click();
  EXPECT_EQ(t.f.s.steps.nudgeRaAz.value(), 1.0);
  EXPECT_FALSE(t.f.controller.centring().moving(Axis::RaAz));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(plus);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([&t] { return t.f.s.steps.nudgeRaAz.value() == 2.0; }, 2000));
  EXPECT_FALSE(t.f.controller.centring().moving(Axis::RaAz));
}

}  // namespace
