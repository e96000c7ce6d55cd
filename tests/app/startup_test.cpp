// Start-up, shut-down and the control tick's reading of the drive-enable input.

#include "window_fixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(StartUp, OpensThePortFirstSetsTheConstantsAndStartsTheTimerLast) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  auto& s = f.controller.state();
  EXPECT_TRUE(s.constants.pi.isEmpty());
  EXPECT_TRUE(c.Timer1.timerEnabled());  // as designed, before start-up
  EXPECT_EQ(c.Timer1.intervalMs(), 100);

  // Record the timer's changes in the same journal as the port's calls.
  c.Timer1.SetViewHook([&] {
    f.journal->push_back("timer " + std::string(c.Timer1.timerEnabled() ? "on " : "off ") +
                         std::to_string(c.Timer1.intervalMs()));
  });
  f.controller.StartUp();

  ASSERT_GE(f.journal->size(), 4u);
  EXPECT_EQ(f.journal->front(), "open LPT1");
  EXPECT_EQ((*f.journal)[1], "write 888 6");  // both step lines high before any pass
  EXPECT_EQ((*f.journal)[2], "timer off 100");
  EXPECT_EQ((*f.journal)[3], "timer off 50");
  EXPECT_EQ(f.journal->back(), "timer on 50");
  EXPECT_FALSE(c.Text21.visible());
  EXPECT_FALSE(c.Command8.visible());

  EXPECT_EQ(s.constants.pi.kind(), sky::NumberKind::Float64);
  EXPECT_EQ(s.constants.pi.value(), 3.14159265358979);
  EXPECT_NE(s.constants.pi.value(), std::numbers::pi);
  EXPECT_EQ(s.constants.epochDate.kind(), sky::NumberKind::Date);
  EXPECT_EQ(s.constants.epochDate.value(), 34235);
  EXPECT_EQ(s.constants.secondsPerDay.value(), 86400.0);
  EXPECT_EQ(s.constants.siderealGain.value(), 236.555368);
}

TEST(ShutDown, ClosesThePortOnceHoweverOftenItIsAsked) {
  ControllerFixture f;
  f.controller.StartUp();
  f.journal->clear();
  f.controller.ShutDown();
  f.controller.ShutDown();
  EXPECT_TRUE(f.controller.shutDownDone());
  const std::vector<std::string> expected{"close LPT1"};
  EXPECT_EQ(*f.journal, expected);
}

TEST(ControlTick, ReadsBitThreeOfTheStatusRegister) {
  ControllerFixture f;
  f.controller.StartUp();
  // The port as the settings will choose it: LPT1.
  f.controller.controls().VScroll15.SetValue(1);
  f.controller.controls().VScroll15.SetValue(0);
  const std::pair<uint8_t, int16_t> cases[] = {{0x08, 1}, {0xFF, 1}, {0x00, 0}, {0xF7, 0}};
  for (auto [status, disabled] : cases) {
    f.lastPort->status = status;
    f.journal->clear();
    f.controller.ControlTick();
    EXPECT_EQ(f.controller.state().port.driveDisabled, disabled) << int(status);
    const std::vector<std::string> expected{"read 889"};
    EXPECT_EQ(*f.journal, expected);
  }
}

TEST(ControlTick, AnUnreadablePortCountsAsDriveOffAndSaysSo) {
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  f.lastPort->status = 0x00;  // would mean "drive on"
  // No port chosen (as before the settings choose one): the status address
  // is empty and nothing is read.
  f.controller.state().port.statusPort = sky::Tagged();
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.state().port.driveDisabled, 1);
  EXPECT_FALSE(message.isEmpty());

  f.controller.controls().VScroll15.SetValue(1);  // LPT2, served by a new backend
  f.lastPort->status = 0x00;
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.state().port.driveDisabled, 0);
  EXPECT_TRUE(message.isEmpty());
}

}  // namespace

namespace {

TEST(ControllerStateTest, EveryVariableStartsAtItsInitialValue) {
  app::ControllerState s;
  for (const sky::Tagged* t :
       {&s.port.statusPort, &s.port.dataPort, &s.sky.clockSeconds, &s.constants.epochDate, &s.constants.pi,
        &s.constants.siderealGain, &s.sky.summerTime, &s.geometry.mechRatioRaAz, &s.geometry.totalRatioRaAz,
        &s.sky.localSiderealTime, &s.sky.hourAngle, &s.model.modelAltitude, &s.model.stepsRaAz, &s.steps.doneDecAlt,
        &s.steps.dirRaAz, &s.steps.nudgeRaAz, &s.objectCount}) {
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->Show('.'), "");  // empty shows as the empty text
    EXPECT_EQ(t->value(), 0.0);   // and counts as 0
  }
  EXPECT_EQ(s.port.driveDisabled, 0);
  EXPECT_EQ(s.geometry.elecRatioDecAlt, 0);
  EXPECT_EQ(s.geometry.totalRatioDecAlt, 0.0f);
  EXPECT_EQ(s.model.modelHourAngle, 0.0);
  EXPECT_EQ(s.steps.stepDelay, 0);
  EXPECT_EQ(s.steps.nudgeDecAlt, 0);
  EXPECT_EQ(s.mountType, 0);
  EXPECT_EQ(s.lastGoodBase, 0);
  EXPECT_EQ(s.catalogue.size(), 10001u);
  for (const QString& text : s.catalogue) EXPECT_TRUE(text.isEmpty());
}

}  // namespace
