// What the clients are told is a slew: a go-to from its acceptance to the
// end of its catch-up pass, never tracking, however fast the axes turn; and
// a sync sent with a go-to waits for that slew. The same answer for LX200's
// :D#, Stellarium's status field and the control channel's state stream.

#include "app/servers/control_server.h"
#include "app/servers/remote_server.h"
#include "gate_pauser.h"
#include "loopback_client.h"
#include "server_fixture.h"
#include "storage/align_file.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// ":SrHH:MM:SS#:Sd+DD*MM:SS#" for a target.
QByteArray TargetCommands(const remote::Target& t) {
  const int ra = t.rightAscensionSeconds, dec = std::abs(t.declinationArcSeconds);
  char text[64];
  std::snprintf(text, sizeof text, ":Sr%02d:%02d:%02d#:Sd%c%02d*%02d:%02d#", ra / 3600, ra / 60 % 60, ra % 60,
                t.declinationArcSeconds < 0 ? '-' : '+', dec / 3600, dec / 60 % 60, dec % 60);
  return text;
}

// Both planetarium servers and the control channel over a controller whose
// passes run on the drive thread as the program runs them, each pulse held
// by the gate until the test lets it go.
struct SlewingReport : BasicServerFixture<> {
  void SetUp() override {
    BasicServerFixture::SetUp();
    f.PassesRunInBackground();
    f.controller.drive().SetPauser(&gate);
    gate.Open();
    ASSERT_TRUE(folder.isValid());
    QString error;
    ASSERT_TRUE(control.ListenLocal(folder.filePath(QStringLiteral("control.sock")), &error)) << error.toStdString();
    lx = std::make_unique<LoopbackClient>(lx200.port());
    st = std::make_unique<LoopbackClient>(stellarium.port());
    watcher.connectToServer(folder.filePath(QStringLiteral("control.sock")));
    ASSERT_TRUE(watcher.waitForConnected(5000));
    ASSERT_TRUE(lx->connected() && st->connected());
  }

  // Each client's word on the slew, as it reads it now.
  bool Lx200Slewing() { return AskLine(*lx, ":D#") == "\x7F#"; }
  bool StellariumSlewing() {
    st->Drain();
    const QByteArray position = st->Receive(24, 3000);
    EXPECT_EQ(position.size(), 24);
    return position.size() == 24 && position[20] != 0;  // the status field
  }
  bool ControlSlewing() {
    watcher.readAll();
    watcher.write("STATE\n");
    Pump([&] { return watcher.canReadLine(); });
    const QByteArray line = watcher.readLine();
    EXPECT_TRUE(line.startsWith("STATE ")) << line.toStdString();
    return line.contains(" slewing=1");
  }
  // What every client is told, and that all are told the same.
  bool ClientsSeeASlew(const char* when) {
    const bool lxSays = Lx200Slewing();
    EXPECT_EQ(StellariumSlewing(), lxSays) << when;
    EXPECT_EQ(ControlSlewing(), lxSays) << when;
    return lxSays;
  }

  // The place `minutes` of time east of the meridian at the declination.
  remote::Target EastOfTheMeridian(int minutes, int arcSeconds) {
    f.controller.Recalculate();
    const int ra = (static_cast<int>(f.s.sky.localSiderealTime.value()) + minutes * 60) % 86400;
    return {ra, arcSeconds};
  }
  void GoTo(const remote::Target& t) { ASSERT_EQ(lx->Ask(TargetCommands(t) + ":MS#", 3), "110"); }
  // A tick whose pass is held on its way, at its pulse `pulses` + 1.
  void TickHoldingThePass(int64_t pulses) {
    const int64_t entered = gate.entered();
    gate.Allow(entered + pulses);
    f.controller.ControlTick();
    ASSERT_TRUE(gate.WaitUntilEntered(entered + pulses + 1));
    ASSERT_TRUE(f.controller.drive().running());
  }

  GatePauser gate;
  QTemporaryDir folder;
  app::ControlServer control{f.controller};
  std::unique_ptr<LoopbackClient> lx, st;
  QLocalSocket watcher;
};

constexpr int kLatitudeArcsec = 52 * 3600 + 14 * 60;  // the fixture's place

// Near the zenith of an alt-azimuth mount the azimuth axis turns hundreds of
// steps in a second of tracking. After a stop the mount tracks where it
// stopped: that is no slew, however many steps each pass makes.
TEST_F(SlewingReport, TrackingNearTheZenithAfterAStopIsNoSlew) {
  f.c.Option1.Click();                                                        // alt-azimuth
  const remote::Target start = EastOfTheMeridian(0, kLatitudeArcsec - 1800);  // half a degree from the zenith
  f.SetObject(start.rightAscensionSeconds / 3600, start.rightAscensionSeconds / 60 % 60,
              start.rightAscensionSeconds % 60, start.declinationArcSeconds / 3600,
              start.declinationArcSeconds / 60 % 60, start.declinationArcSeconds % 60);
  f.controller.ControlTick();  // holding: the mount stands there
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));

  // A go-to a degree away, stopped on its way by the client.
  GoTo(EastOfTheMeridian(4, kLatitudeArcsec - 3600));
  TickHoldingThePass(40);
  EXPECT_TRUE(ClientsSeeASlew("during the go-to"));
  AskLine(*lx, ":Q#:D#");  // answered once the stop is taken
  gate.Open();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  ASSERT_TRUE(f.message.contains(QStringLiteral("przez klienta"))) << f.message.toStdString();
  f.controller.ControlTick();  // the stop place's rounding closed
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));

  // Three seconds of tracking there, a tick a second, each pass held on its
  // way while the clients ask.
  for (int second = 1; second <= 3; ++second) {
    f.clock.Advance(1);
    const int64_t azimuthBefore = f.sim->StepsRaAz();
    const int64_t entered = gate.entered();
    gate.Allow(entered + 3);
    f.controller.ControlTick();
    ASSERT_TRUE(gate.WaitUntilEntered(entered + 4));
    ASSERT_TRUE(f.controller.drive().running());
    EXPECT_FALSE(ClientsSeeASlew("tracking")) << second << " s after the stop";
    gate.Open();
    ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
    // A pass of many steps: the rate is a slew's, the pass is tracking.
    EXPECT_GE(std::llabs(f.sim->StepsRaAz() - azimuthBefore), 20) << second;
  }
}

// From the go-to's acceptance, through the tick before its pass, its pass,
// the moment between its end and the catch-up pass, to the catch-up's end.
TEST_F(SlewingReport, AGoToIsASlewFromItsAcceptanceToTheEndOfItsCatchUp) {
  f.c.Option2.Click();  // equatorial
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  EXPECT_FALSE(ClientsSeeASlew("tracking before the go-to"));

  GoTo(EastOfTheMeridian(60, 40 * 3600));
  EXPECT_TRUE(ClientsSeeASlew("accepted, before the tick"));

  // The slew's pass, held on its way; the sky moves on a minute meanwhile.
  TickHoldingThePass(50);
  EXPECT_TRUE(ClientsSeeASlew("during the pass"));
  f.clock.Advance(60);
  gate.Open();
  // The pass has ended and the window has finished it; the next tick has
  // not come yet.
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  ASSERT_FALSE(f.controller.drive().running());
  EXPECT_TRUE(ClientsSeeASlew("between the pass and its catch-up"));

  // The catch-up: the minute of sky the slew took, some 300 steps.
  const int64_t hourAngleBefore = f.sim->StepsRaAz();
  TickHoldingThePass(10);
  EXPECT_TRUE(ClientsSeeASlew("during the catch-up"));
  gate.Open();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  EXPECT_GE(std::llabs(f.sim->StepsRaAz() - hourAngleBefore), 100);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LE(std::fabs(decAlt), 1.0);
  EXPECT_LE(std::fabs(raAz), 1.0);
  EXPECT_FALSE(ClientsSeeASlew("after the catch-up"));

  f.clock.Advance(1);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  EXPECT_FALSE(ClientsSeeASlew("tracking after the go-to"));
}

// A planetarium that sends the go-to and the sync at once (":MS#:CM#") means
// the new star: the sync waits until the mount stands on it, and the point
// pairs the star with the axes there.
TEST_F(SlewingReport, ASyncSentWithAGoToWaitsForItsSlew) {
  f.c.Option2.Click();  // equatorial
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  const remote::Target star = EastOfTheMeridian(-90, 30 * 3600);  // 6 h from the fixture's first object
  lx->Send(TargetCommands(star) + ":MS#:CM#");
  ASSERT_EQ(lx->Receive(20), "110Zsynchronizowano#");

  // The window's ticks until the slew and its catch-up are over; the sky
  // moves on half a second with each.
  for (int tick = 0; tick < 40 && (f.controller.drive().slewing() || f.controller.drive().running() || tick < 4); ++tick) {
    f.clock.AdvanceSeconds(0.5);
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  }
  ASSERT_FALSE(f.controller.drive().slewing());
  ASSERT_EQ(f.controller.alignment().Points().size(), 1u);

  QFile file(f.controller.alignment().Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const storage::AlignmentFileRead read = storage::ParseAlignmentFile(file.readAll().toStdString());
  ASSERT_TRUE(read.file) << read.error;
  ASSERT_EQ(read.file->points.size(), 1u);
  const storage::StoredAlignmentPoint& p = read.file->points[0];
  EXPECT_NEAR(p.rightAscensionSeconds, star.rightAscensionSeconds, 1e-6);
  EXPECT_NEAR(p.declinationRad * 206264.80624709636, star.declinationArcSeconds, 1e-3);
  // The axes stood on the star, within a step.
  EXPECT_LE(std::fabs(std::remainder(p.axisRaAzRad - p.hourAngleRad, 2 * M_PI)), f.radRaAz());
  EXPECT_LE(std::fabs(p.axisDecAltRad - p.declinationRad), f.radDecAlt());
  // And the mount stays there.
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LE(std::fabs(decAlt), 1.0);
  EXPECT_LE(std::fabs(raAz), 1.0);
}

}  // namespace

// A stop on the way leaves the mount short of the star: the sync that waited
// for the slew would pair the star with the wrong axes, and is dropped.
TEST_F(SlewingReport, AStopOnTheWayDropsTheSyncThatWaitedForTheSlew) {
  f.c.Option2.Click();  // equatorial
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  lx->Send(TargetCommands(EastOfTheMeridian(-90, 30 * 3600)) + ":MS#:CM#");
  ASSERT_EQ(lx->Receive(20), "110Zsynchronizowano#");
  TickHoldingThePass(30);
  AskLine(*lx, ":Q#:D#");
  gate.Open();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  for (int tick = 0; tick < 4; ++tick) {
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  }
  EXPECT_FALSE(ClientsSeeASlew("after the stop"));
  EXPECT_TRUE(f.controller.alignment().Points().empty());
  EXPECT_TRUE(f.message.contains(QStringLiteral("Synchronizacja klienta odrzucona"))) << f.message.toStdString();
}

// A park is a slew from the moment it is asked for until the mount stands
// parked.
TEST_F(SlewingReport, AParkIsASlewUntilTheMountIsParked) {
  f.c.Option2.Click();  // equatorial
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  ASSERT_TRUE(f.controller.mount().Park());
  EXPECT_TRUE(ClientsSeeASlew("park asked for"));
  TickHoldingThePass(20);
  EXPECT_TRUE(ClientsSeeASlew("on the way to the park position"));
  gate.Open();
  for (int tick = 0; tick < 10 && f.controller.mount().parkState() != app::MountMotion::ParkState::Parked; ++tick) {
    ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
    f.controller.ControlTick();
  }
  ASSERT_EQ(f.controller.mount().parkState(), app::MountMotion::ParkState::Parked);
  EXPECT_FALSE(ClientsSeeASlew("parked"));
}

// The switch went on, and a go-to came before the next tick read it: the
// first pass is the go-to's slew.
TEST_F(SlewingReport, AGoToJustAfterTheSwitchWentOnIsASlew) {
  f.c.Option2.Click();         // equatorial
  f.controller.ControlTick();  // holding
  f.Drive(true);
  GoTo(EastOfTheMeridian(60, 40 * 3600));
  TickHoldingThePass(50);
  EXPECT_TRUE(ClientsSeeASlew("the go-to's pass"));
  gate.Open();
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  f.controller.ControlTick();  // the catch-up
  ASSERT_TRUE(f.controller.WaitForPass(std::chrono::seconds(10)));
  EXPECT_FALSE(ClientsSeeASlew("on the target"));
}
