// Park, unpark, tracking and guiding from an LX200 client over the loopback
// interface, as INDI's LX200 drivers send them.

#include "app/servers/remote_server.h"
#include "drive_fixture.h"
#include "loopback_client.h"

#include <gtest/gtest.h>

namespace {

QByteArray AskByte(LoopbackClient& client, const QByteArray& command) {
  client.Send(command);
  QByteArray reply;
  Pump([&] {
    reply += client.socket().readAll();
    return !reply.isEmpty();
  });
  return reply;
}

TEST(MountLoopback, ParkTrackAndGuideFromAnLx200Client) {
  DriveFixture f;
  app::RemoteServer lx200(app::Protocol::Lx200, f.controller);
  ASSERT_TRUE(lx200.Listen(QHostAddress::LocalHost, 0, nullptr));
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  LoopbackClient client(lx200.port());
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(AskLine(client, ":GU#"), "Np#");

  client.Send(":hP#");
  ASSERT_TRUE(Pump([&] { return f.controller.mount().parkState() != app::ParkUnit::State::Unparked; }));
  for (int i = 0; i < 10 && f.controller.mount().parkState() != app::ParkUnit::State::Parked; ++i) {
    f.clock.Advance(1);
    f.controller.ControlTick();
  }
  ASSERT_EQ(f.controller.mount().parkState(), app::ParkUnit::State::Parked);
  EXPECT_EQ(AskLine(client, ":GU#"), "nNP#");
  EXPECT_EQ(AskLine(client, ":GW#"), "AN1#");
  EXPECT_EQ(AskLine(client, ":D#"), "#");

  // Parked, a guide pulse is refused and nothing moves.
  const int64_t writes = f.sim->WriteCount();
  client.Send(":Mgn1000#");
  EXPECT_EQ(AskLine(client, ":GU#"), "nNP#");
  f.controller.ControlTick();
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_EQ(f.controller.mount().guideOffset().declinationRad, 0.0);

  EXPECT_EQ(AskByte(client, ":hR#"), "1");
  ASSERT_TRUE(Pump([&] { return f.controller.mount().parkState() == app::ParkUnit::State::Unparked; }));
  f.controller.ControlTick();  // the slew from the park position back to the object
  EXPECT_GT(f.sim->WriteCount(), writes + 100);

  EXPECT_EQ(AskByte(client, ":Td#"), "1");
  ASSERT_TRUE(Pump([&] { return !f.controller.mount().trackingOn(); }));
  EXPECT_EQ(AskLine(client, ":GW#"), "AN1#");
  EXPECT_EQ(AskByte(client, ":Te#"), "1");
  ASSERT_TRUE(Pump([&] { return f.controller.mount().trackingOn(); }));
  EXPECT_EQ(AskLine(client, ":GW#"), "AT1#");

  client.Send(":TL#");
  ASSERT_TRUE(Pump([&] { return f.controller.mount().trackingRate() == drive::TrackingRate::Lunar; }));
  client.Send(":TQ#");
  ASSERT_TRUE(Pump([&] { return f.controller.mount().trackingRate() == drive::TrackingRate::Sidereal; }));

  // A pulse of 200 ms north, then one east: the target moves north by
  // 200 ms at half the sidereal rate, and east.
  client.Send(":Mgn0200#:Mge0200#");
  // Each pulse ends by itself and adds exactly its length's worth.
  const double pulse = 0.2 * 0.5 * 2 * M_PI / 86164.0905;
  EXPECT_TRUE(Pump([&] {
    f.controller.ControlTick();
    return std::abs(f.controller.mount().guideOffset().declinationRad - pulse) < 1e-12 &&
           std::abs(f.controller.mount().guideOffset().rightAscensionRad - pulse) < 1e-12;
  }));
  EXPECT_TRUE(client.connected());
}

}  // namespace
