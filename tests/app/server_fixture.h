#pragma once
// Both planetarium servers on ephemeral loopback ports, over a controller on
// the simulated port, holding on a first object.

#include "app/servers/remote_server.h"
#include "drive_fixture.h"

#include <gtest/gtest.h>

template <typename ClockType = sky::FixedClock>
struct BasicServerFixture : ::testing::Test {
  template <typename... ClockArguments>
  explicit BasicServerFixture(sky::ClockReading start = {2026, 12, 22, 22, 0, 0}, ClockArguments... arguments)
      : f(start, arguments...) {}

  void SetUp() override {
    ASSERT_TRUE(lx200.Listen(QHostAddress::LocalHost, 0, nullptr));
    ASSERT_TRUE(stellarium.Listen(QHostAddress::LocalHost, 0, nullptr));
    f.SetObject(5, 35, 17, 22, 0, 0);
    f.controller.ControlTick();  // holding: the mount stands on that object
  }

  BasicDriveFixture<ClockType> f;
  app::RemoteServer lx200{app::Protocol::Lx200, f.controller};
  app::RemoteServer stellarium{app::Protocol::Stellarium, f.controller};
};
