// Planetarium clients during a slew, over the loopback interface: a second
// LX200 client is answered at once while a 20,000-pulse pass runs at "Delta"
// 100, the position it reads moves, and :D# shows the slewing mark until the
// go-to's pass and its catch-up have ended.

#include "app/servers/remote_server.h"
#include "percentile.h"
#include "drive_fixture.h"
#include "loopback_client.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SlewLoopback, ASecondClientIsAnsweredAtOnceAndSeesTheMountMove) {
  DriveFixture f;
  f.PassesRunInBackground();
  app::RemoteServer lx200(app::Protocol::Lx200, f.controller);
  ASSERT_TRUE(lx200.Listen(QHostAddress::LocalHost, 0, nullptr));
  f.c.VScroll18.SetValue(100);
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();  // tracking
  LoopbackClient first(lx200.port()), second(lx200.port());
  ASSERT_TRUE(first.connected() && second.connected());
  EXPECT_EQ(AskLine(second, ":D#"), "#");

  // The window's timer: a tick every 50 ms.
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { f.controller.ControlTick(); });
  // The first client's go-to to the object tracked: the long pass is its slew.
  ASSERT_EQ(first.Ask(":Sr18:37:41#:Sd+38*48:24#:MS#", 3), "110");
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + 20000.5 * f.radDecAlt());
  const int64_t mountBefore = f.sim->StepsDecAlt();
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.drive().slewing());
  ticks.start(50);

  std::vector<double> roundTripsMs;
  std::set<QByteArray> positions;
  bool marked = false;
  while (f.controller.drive().slewing()) {
    QElapsedTimer t;
    t.start();
    const QByteArray ra = AskLine(second, ":GR#");
    roundTripsMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    positions.insert(ra);
    if (f.controller.drive().slewing() && AskLine(second, ":D#") == "\x7F#") marked = true;
  }
  ticks.stop();
  Pump([&] { return !f.controller.drive().running(); });
  EXPECT_EQ(AskLine(second, ":D#"), "#");
  ASSERT_GE(roundTripsMs.size(), 10u) << "the pass was too short to ask during it";
  EXPECT_TRUE(marked);
  EXPECT_GE(positions.size(), 3u) << "the position did not move during the slew";
  EXPECT_LT(NearestRankPercentile(roundTripsMs, 0.99), 20.0);
  EXPECT_EQ(f.sim->StepsDecAlt() - mountBefore, -20000);
  EXPECT_TRUE(first.connected());
}

}  // namespace
