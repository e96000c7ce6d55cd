// A pass on the drive thread while the window thread goes on: ticks during
// the pass show the sky and drive nothing, the pass ends on each of its stop
// sources within a pulse or two with mount and model agreeing, the clients
// see the mount on its way, and nothing but the drive thread touches the
// port while the pass runs.

#include "drive_fixture.h"
#include "app/window/alignment_dialog.h"
#include "app/window/main_window.h"
#include "gate_pauser.h"
#include "remote/lx200_session.h"
#include "remote/stellarium_session.h"
#include "storage/line_items.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

// The drive on and tracking Vega, passes in the background, each pulse
// held by the gate until the test lets it go.
struct BackgroundFixture {
  BackgroundFixture() {
    f.PassesRunInBackground();
    f.controller.drive().SetPauser(&gate);
    f.SetVega();
    f.controller.ControlTick();  // holding: the mount stands on Vega
    f.Drive(true);
    f.controller.ControlTick();  // a pass without pulses
    EXPECT_TRUE(f.controller.WaitForPass(std::chrono::seconds(5)));
  }
  // Puts the model the given steps off the target on the altitude axis and
  // starts the slew back with a tick.
  // The mount's count as the last write left it, kept apart from the
  // simulated port, which shut-down closes.
  void FollowMount() {
    drive::SimulatedPort* sim = f.sim;
    sim->SetChangeListener([this, sim] { mountSteps.store(sim->StepsDecAlt()); });
  }
  void StartSlew(double decAltSteps) {
    f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + decAltSteps * f.radDecAlt());
    modelStart = f.s.model.modelAltitude.value();
    simStart = f.sim->StepsDecAlt();
    mountSteps.store(simStart);
    FollowMount();
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.drive().running());
  }
  // Steps the model moved since the slew started, and steps the mount counted.
  double ModelMoved() const { return (f.s.model.modelAltitude.value() - modelStart) / f.radDecAlt(); }
  int64_t MountMoved() const { return mountSteps.load() - simStart; }
  bool Finish() {
    gate.Open();
    return f.controller.WaitForPass(std::chrono::seconds(10));
  }

  DriveFixture f;
  GatePauser gate;
  double modelStart = 0;
  int64_t simStart = 0;
  std::atomic<int64_t> mountSteps{0};
};

TEST(BackgroundPass, ATickDuringAPassShowsTheSkyAndDrivesNothing) {
  BackgroundFixture b;
  b.gate.Allow(5);
  b.StartSlew(-300.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(6));
  const int64_t writes = b.f.sim->WriteCount();
  const double model = b.f.s.model.modelAltitude.value();
  const QString sidereal = b.f.c.Text1.text() + ":" + b.f.c.Text2.text() + ":" + b.f.c.Text3.text();
  const QString azimuth = b.f.c.WY1.text() + ":" + b.f.c.WY2.text() + ":" + b.f.c.WY3.text();
  b.f.clock.Advance(600);
  b.f.controller.ControlTick();
  b.f.controller.ControlTick();
  EXPECT_NE(b.f.c.Text1.text() + ":" + b.f.c.Text2.text() + ":" + b.f.c.Text3.text(), sidereal);
  EXPECT_NE(b.f.c.WY1.text() + ":" + b.f.c.WY2.text() + ":" + b.f.c.WY3.text(), azimuth);
  EXPECT_EQ(b.f.sim->WriteCount(), writes);  // no pass of its own, no write
  EXPECT_EQ(b.f.s.model.modelAltitude.value(), model);
  EXPECT_TRUE(b.f.controller.drive().running());
  // The countdown follows the pass: five pulses out, the sixth under way.
  EXPECT_EQ(b.f.c.Text10.text(), "297");

  ASSERT_TRUE(b.Finish());
  // Exactly the pulses that went out, on the model and on the mount.
  EXPECT_EQ(b.f.s.steps.doneDecAlt.value(), -301);
  EXPECT_EQ(b.MountMoved(), 301);
  EXPECT_NEAR(b.ModelMoved(), 301.0, 1e-6);
  EXPECT_EQ(b.f.c.Text10.text(), "1");
}

TEST(BackgroundPass, ANudgeClickedDuringAPassCountsInTheNextOne) {
  BackgroundFixture b;
  b.f.c.Command4.Click();  // before the pass: rides on it
  b.gate.Allow(3);
  b.StartSlew(-20.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(4));
  b.f.c.Command4.Click();
  b.f.c.Command4.Click();
  b.f.c.Command5.Click();
  b.f.c.Command4.Click();
  ASSERT_TRUE(b.Finish());
  EXPECT_EQ(b.f.s.steps.doneDecAlt.value(), -20);  // -20.5 + 1
  EXPECT_EQ(b.f.s.steps.nudgeDecAlt, 2);           // the clicks made during it
  b.f.controller.ControlTick();                    // same second: only the nudge and the rounding
  ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(5)));
  // The model stood half a step short of the target (-0.5); with the two
  // nudges of the pass that ran, 1.5: one whole step goes out.
  EXPECT_EQ(b.f.s.steps.doneDecAlt.value(), 1);
  EXPECT_EQ(b.f.s.steps.nudgeDecAlt, 0);
}

enum class Stop { Switch, Escape, Client, ShutDown };

struct StopCase {
  const char* name;
  Stop stop;
  const char* says;  // in the status message
  bool holds;        // the object boxes take the place where the mount stopped
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopSources : public testing::TestWithParam<StopCase> {};

TEST_P(StopSources, ThePassEndsWithinAFewPulsesAndModelAndMountAgree) {
  const StopCase& sc = GetParam();
  BackgroundFixture b;
  b.gate.Allow(50);
  b.StartSlew(-1000.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(51));
  b.gate.Slow();
  switch (sc.stop) {
    case Stop::Switch:
      b.f.Drive(false);
      break;
    case Stop::Escape:
      b.f.controller.StopSlewFromWindow();
      break;
    case Stop::Client:
      b.f.controller.ApplyRemoteRequest(remote::StopRequest{});
      break;
    case Stop::ShutDown:
      b.f.controller.ShutDown();
      EXPECT_FALSE(b.f.controller.drive().running());
      break;
  }
  ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(5)));
  const int64_t emitted = b.MountMoved();
  EXPECT_GE(emitted, 51);
  EXPECT_LE(emitted, 54) << "the pass ran on after the stop";
  EXPECT_EQ(b.f.s.steps.doneDecAlt.value(), -emitted);
  EXPECT_NEAR(b.ModelMoved(), static_cast<double>(emitted), 1e-6);
  if (sc.says[0] != '\0') {
    EXPECT_TRUE(b.f.message.contains(QString::fromUtf8(sc.says))) << b.f.message.toStdString();
  }
  if (sc.stop == Stop::ShutDown) {
    QFile settings(b.f.controller.settings().SettingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(storage::SplitLines(settings.readAll().toStdString()).size(), 23u);
    return;
  }
  if (sc.holds) {
    // The boxes hold where the mount stands, to the rounding of the boxes:
    // the next ticks close that with a step or two, and no slew follows.
    const remote::TelescopeSnapshot now = b.f.controller.RemoteSnapshot();
    const remote::ObjectTexts t = remote::ObjectTextsOf(remote::RoundTarget(now.rightAscension, now.declination));
    EXPECT_EQ(b.f.c.RA1.text().toStdString(), t.hours);
    EXPECT_EQ(b.f.c.RA2.text().toStdString(), t.minutes);
    EXPECT_EQ(b.f.c.De1.text().toStdString(), t.degrees);
    EXPECT_EQ(b.f.c.De2.text().toStdString(), t.arcMinutes);
    b.f.sim->SetChangeListener({});
    const int64_t before = std::llabs(b.f.sim->StepsDecAlt()) + std::llabs(b.f.sim->StepsRaAz());
    for (int k = 0; k < 4; ++k) {
      b.f.controller.ControlTick();
      ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(5)));
    }
    const int64_t after = std::llabs(b.f.sim->StepsDecAlt()) + std::llabs(b.f.sim->StepsRaAz());
    EXPECT_LT(std::llabs(after - before), 60) << "the mount slewed on after the stop";
  } else {
    // The switch: the model follows the object while the drive is off, and
    // the stop is told until the drive is switched on again.
    const QString told = QStringLiteral(
                             "Zatrzymano po %1 z 1001 kroków: teleskop nie jest na obiekcie; ustaw go ręcznie na "
                             "obiekt przed włączeniem "
                             "napędu")
                             .arg(emitted);
    EXPECT_TRUE(b.f.message.contains(told)) << b.f.message.toStdString();
    for (int k = 0; k < 5; ++k) b.f.controller.ControlTick();
    EXPECT_TRUE(b.f.message.contains(told)) << b.f.message.toStdString();
    b.f.Drive(true);
    b.f.controller.ControlTick();
    EXPECT_FALSE(b.f.message.contains(QStringLiteral("Zatrzymano"))) << b.f.message.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Background, StopSources,
                         testing::Values(StopCase{"DriveSwitch", Stop::Switch, "Napęd wyłączony w trakcie ruchu",
                                                  false},
                                         StopCase{"Escape", Stop::Escape, "klawiszem Esc po", true},
                                         StopCase{"ClientStop", Stop::Client, "przez klienta (:Q#) po", true},
                                         StopCase{"ShutDown", Stop::ShutDown, "", false}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The stop's message tells of the slew it stopped: the next slew ends it as
// it starts, not when it is over.
TEST(BackgroundPass, ANewSlewEndsTheLastStopsMessageAsItStarts) {
  for (const bool byClient : {false, true}) {
    BackgroundFixture b;
    b.gate.Allow(20);
    b.StartSlew(-1000.5);
    ASSERT_TRUE(b.gate.WaitUntilEntered(21));
    if (byClient) {
      b.f.controller.ApplyRemoteRequest(remote::StopRequest{});
    } else {
      b.f.controller.StopSlewFromWindow();
    }
    b.gate.Open();
    ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(5)));
    ASSERT_TRUE(b.f.message.contains(QStringLiteral("Ruch zatrzymany"))) << b.f.message.toStdString();
    const int64_t entered = b.gate.entered();
    b.gate.Allow(entered + 5);
    b.StartSlew(-800.5);
    ASSERT_TRUE(b.gate.WaitUntilEntered(entered + 6));
    EXPECT_FALSE(b.f.message.contains(QStringLiteral("Ruch zatrzymany"))) << byClient << b.f.message.toStdString();
    ASSERT_TRUE(b.Finish());
  }
}

// Escape in the alignment dialog stops the slew and closes the dialog.
TEST(BackgroundPass, EscapeInTheAlignmentDialogStopsTheSlewAndClosesIt) {
  BackgroundFixture b;
  app::MainWindow window(b.f.controller);
  window.show();
  b.gate.Allow(20);
  b.StartSlew(-1000.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(21));
  app::AlignmentDialog* dialog = window.openAlignmentDialog();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  b.gate.Slow();
  ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(5)));
  EXPECT_LE(b.MountMoved(), 30) << "the slew went on";
  auto* message = window.findChild<QLabel*>(QStringLiteral("message"));
  ASSERT_NE(message, nullptr);
  const QString shown = message->text() + message->toolTip();
  EXPECT_TRUE(shown.contains(QStringLiteral("klawiszem Esc"))) << shown.toStdString();
}

TEST(BackgroundPass, ClientsSeeTheMountOnItsWayAndTheSlewingMark) {
  BackgroundFixture b;
  remote::Lx200Session lx200("ORBITRAK", "1.0");
  EXPECT_EQ(lx200.Feed(":D#", b.f.controller.RemoteSnapshot()).reply, "#");
  b.gate.Allow(100);
  b.StartSlew(-1000.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(101));
  const remote::TelescopeSnapshot at100 = b.f.controller.RemoteSnapshot();
  EXPECT_TRUE(at100.slewing);
  EXPECT_EQ(lx200.Feed(":D#", at100).reply, "\x7F#");
  EXPECT_EQ(static_cast<uint8_t>(remote::StellariumSession::PositionMessage(at100)[20]), 1);  // status
  b.gate.Allow(600);
  ASSERT_TRUE(b.gate.WaitUntilEntered(601));
  const remote::TelescopeSnapshot at600 = b.f.controller.RemoteSnapshot();
  // 500 steps of 1/460800 turn on the altitude axis between the two.
  EXPECT_NEAR((at600.altitude - at100.altitude) / b.f.radDecAlt(), 500.0, 1e-6);
  EXPECT_NE(lx200.Feed(":GD#", at600).reply, lx200.Feed(":GD#", at100).reply);
  ASSERT_TRUE(b.Finish());
  const remote::TelescopeSnapshot after = b.f.controller.RemoteSnapshot();
  EXPECT_FALSE(after.slewing);
  EXPECT_EQ(lx200.Feed(":D#", after).reply, "#");
  EXPECT_EQ(static_cast<uint8_t>(remote::StellariumSession::PositionMessage(after)[20]), 0);
  EXPECT_NEAR((after.altitude - at100.altitude) / b.f.radDecAlt(), 901.0, 1e-6);
}

TEST(BackgroundPass, AGoToDuringAPassIsTheNextTarget) {
  BackgroundFixture b;
  b.gate.Allow(10);
  b.StartSlew(-500.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(11));
  // Deneb, well up from 52° N on that evening.
  const remote::Target deneb{20 * 3600 + 42 * 60 + 15, 45 * 3600 + 22 * 60 + 19};
  b.f.controller.ApplyRemoteRequest(remote::GoToRequest{deneb});
  EXPECT_EQ(b.f.c.RA1.text(), "20");  // at once
  EXPECT_EQ(b.f.c.De1.text(), "45");
  ASSERT_TRUE(b.Finish());
  EXPECT_EQ(b.MountMoved(), 501);  // the running pass ran to its end unchanged
  b.f.controller.ControlTick();    // the first tick after the pass slews
  ASSERT_TRUE(b.f.controller.WaitForPass(std::chrono::seconds(30)));
  const auto [decAlt, raAz] = b.f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 1.0);
  EXPECT_LT(std::abs(raAz), 1.0);
}

TEST(BackgroundPass, ASyncDuringAPassWaitsForItsEnd) {
  BackgroundFixture b;
  b.gate.Allow(10);
  b.StartSlew(-500.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(11));
  const double model = b.f.s.model.modelAltitude.value();
  const remote::Target deneb{20 * 3600 + 42 * 60 + 15, 45 * 3600 + 22 * 60 + 19};
  b.f.controller.ApplyRemoteRequest(remote::SyncRequest{deneb});
  EXPECT_EQ(b.f.s.model.modelAltitude.value(), model);  // not under the running pass
  EXPECT_TRUE(b.f.controller.alignment().Points().empty());
  ASSERT_TRUE(b.Finish());
  EXPECT_EQ(b.f.c.RA1.text(), "20");
  // The drive is on: the sync is an alignment point of Deneb with the axes
  // where the pass left them, and the fit takes the mount to be on Deneb.
  ASSERT_EQ(b.f.controller.alignment().Points().size(), 1u);
  EXPECT_NEAR(b.ModelMoved(), 501.0, 1e-6);  // the whole slew (-500.5: 501 steps) went out, the model with it
  b.f.controller.ComputeOffsets();
  b.f.controller.OffsetsToSteps();
  EXPECT_NEAR(b.f.s.model.stepsDecAlt.value(), 0.0, 1e-6);
  EXPECT_NEAR(b.f.s.model.stepsRaAz.value(), 0.0, 1e-6);
}

TEST(BackgroundPass, ThePortBarStopsThePassBeforeItSwitches) {
  BackgroundFixture b;
  b.gate.Allow(20);
  b.StartSlew(-500.5);
  ASSERT_TRUE(b.gate.WaitUntilEntered(21));
  b.gate.Slow();
  b.f.c.VScroll15.SetValue(1);
  EXPECT_FALSE(b.f.controller.drive().running());
  EXPECT_EQ(b.f.c.Text13.text(), "LPT2");
  EXPECT_TRUE(b.f.message.contains(QStringLiteral("zmianą portu"))) << b.f.message.toStdString();
  // The old port's simulated mount went with it: the pass's own count.
  const int64_t emitted = -static_cast<int64_t>(b.f.s.steps.doneDecAlt.value());
  EXPECT_GE(emitted, 21);
  EXPECT_LE(emitted, 24);
  EXPECT_NEAR(b.ModelMoved(), static_cast<double>(emitted), 1e-6);
}

TEST(BackgroundPass, NudgesThatDidNotGoOutOnAFailedWriteWaitForTheNextPass) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  f.c.Command4.Click();
  f.c.Command4.Click();
  // The status register's address: the simulated port refuses the write.
  f.s.port.dataPort = sky::Tagged::Int16(889);
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() - 5.5 * f.radDecAlt());
  f.controller.ControlTick();
  EXPECT_EQ(f.s.steps.doneDecAlt.value(), 0);
  EXPECT_TRUE(f.message.contains(QStringLiteral("Zapis do portu nieudany"))) << f.message.toStdString();
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 2);  // kept
  f.c.Command4.Click();                 // and one more meanwhile
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 3);
  f.s.port.dataPort = sky::Tagged::Int16(888);
  f.controller.ControlTick();
  EXPECT_EQ(f.s.steps.doneDecAlt.value(), -3);  // -5.5 + 3 = -2.5
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 0);
  EXPECT_FALSE(f.message.contains(QStringLiteral("Zapis do portu nieudany"))) << f.message.toStdString();
}

}  // namespace
