#include "drive/step_generator.h"

#include "drive/drive_thread.h"

#include "pass_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drive {
namespace {

// Each pass runs on the drive thread, as the program runs it, and the test
// waits for its end: the host sees every call, the port every byte.
struct Pass {
  TracePort port;
  RecordingHost host;
  CountingPauser pauser;
  StepState steps;
  PassResult Run(const PassRequest& r) {
    DriveThread thread(false);
    DriveThread::Pass pass{r, steps, Unowned(port), &pauser, sky::Tagged(), &host};
    if (!thread.Start(pass) || !thread.WaitForEnd(std::chrono::seconds(30))) return {false, false, -1, -1};
    const DriveThread::Outcome outcome = *thread.TakeOutcome();
    steps = outcome.steps;
    return outcome.result;
  }
};

// A failed write that should have ended a pulse leaves the step line low; the
// step its rise makes must be one a pass counts, whichever write raises it:
// the failing pass, then a pass on the Ra/Az axis alone, count every rise of
// both lines, and the lines are back at rest when the failure is told.
TEST(FailedWrite, EveryRiseOfTheStepLineIsACountedPulse) {
  struct Case {
    double decAlt, raAz;
    int failingWrite;  // 1, 2, ...: odd writes start a pulse, even ones end it
    int writesLeft;    // -1: every other write succeeds
  };
  const Case cases[] = {
      {5.0, 0.0, 2, -1},    // the first pulse's end fails once
      {5.0, 0.0, 6, -1},    // the third's
      {0.0, 5.0, 4, -1},    // on the Ra/Az axis
      {-5.0, 3.0, 11, -1},  // a pulse's start fails: nothing to count
      {5.0, 0.0, 0, 3},     // the port stays dead from the end of the second pulse on
  };
  for (const Case& c : cases) {
    Pass pass;
    pass.port.failingWrite = c.failingWrite;
    pass.port.writesLeft = c.writesLeft;
    const PassResult r = pass.Run(Request(c.decAlt, c.raAz));
    EXPECT_TRUE(r.writeFailed) << c.failingWrite;
    double counted = std::fabs(pass.steps.doneDecAlt.value()) + std::fabs(pass.steps.doneRaAz.value());
    if (c.writesLeft < 0) {
      const uint8_t last = static_cast<uint8_t>(pass.port.bytes.back());
      EXPECT_EQ(last & (kStepDecAltBit | kStepRaAzBit), kStepDecAltBit | kStepRaAzBit) << c.failingWrite;
      EXPECT_TRUE(pass.Run(Request(0.0, 2.0)).completed);
      counted += std::fabs(pass.steps.doneRaAz.value());
    }
    int64_t rises = 0;
    uint8_t line = kIdleDataByte;
    for (const int byte : pass.port.bytes) {
      for (const uint8_t bit : {kStepDecAltBit, kStepRaAzBit}) {
        if ((line & bit) == 0 && (byte & bit) != 0) ++rises;
      }
      line = static_cast<uint8_t>(byte);
    }
    EXPECT_EQ(counted, static_cast<double>(rises)) << c.failingWrite;
  }
}

TEST(PauseFactor, FollowsFiveHundredOverMPlusFive) {
  const std::pair<int, int> named[] = {{1, 83},  {2, 71},  {3, 62}, {4, 55},  {5, 50},  {10, 33},
                                       {20, 20}, {45, 10}, {95, 5}, {245, 2}, {495, 1}, {496, 0}};
  for (auto [m, factor] : named) EXPECT_EQ(PauseFactor(m, m), factor) << m;
  for (int m = 1; m <= 1000; ++m) {
    ASSERT_EQ(PauseFactor(m, 5000), static_cast<int>(std::floor(500.0 / (m + 5)))) << m;
    ASSERT_EQ(PauseFactor(5000, m), static_cast<int>(std::floor(500.0 / (m + 5)))) << m;
  }
  EXPECT_EQ(PauseFactor(1001, 1001), 0);  // both beyond 1000: m is 1000
}

TEST(StepPause, CountsFactorPlusTenTimesTheDelay) {
  // One pulse: 93 x delay; a 3000-pulse move ramps at both ends and cruises
  // at 10 x delay from the 496th pulse counted from either end.
  for (int16_t delay : {1, 7, 5000}) {
    Pass one;
    auto r = Request(1.0, 0.0);
    r.stepDelay = delay;
    one.Run(r);
    EXPECT_EQ(one.pauser.pauses, (std::vector<int64_t>{93 * delay}));

    Pass long_;
    r.stepsDecAlt = 3000.0;
    long_.Run(r);
    const auto& p = long_.pauser.pauses;
    ASSERT_EQ(p.size(), 3000u);
    EXPECT_EQ(p.front(), 93 * delay);
    EXPECT_EQ(p.back(), 93 * delay);
    EXPECT_EQ(p[494], 11 * delay);  // pulse 495: factor 1
    for (std::size_t k = 495; k <= 2504; ++k) ASSERT_EQ(p[k], 10 * delay) << k + 1;
    EXPECT_EQ(p[2505], 11 * delay);
  }
}

struct CountCase {
  const char* name;
  int16_t mountType;
  bool reversed;
  double stepsDecAlt, stepsRaAz;
  int dirDecAlt, dirRaAz;
  double doneDecAlt, doneRaAz;
};

class PassCounts : public testing::TestWithParam<CountCase> {};

TEST_P(PassCounts, DirectionsPulsesAndSignedCounts) {
  const CountCase& c = GetParam();
  Pass pass;
  auto r = Request(c.stepsDecAlt, c.stepsRaAz);
  r.mountType = c.mountType;
  r.declinationReversed = c.reversed;
  const PassResult result = pass.Run(r);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(pass.steps.dirDecAlt.value(), c.dirDecAlt);
  EXPECT_EQ(pass.steps.dirRaAz.value(), c.dirRaAz);
  EXPECT_EQ(pass.steps.doneDecAlt.value(), c.doneDecAlt);
  EXPECT_EQ(pass.steps.doneRaAz.value(), c.doneRaAz);
  EXPECT_EQ(result.pulsesDecAlt, static_cast<int64_t>(std::fabs(c.doneDecAlt)));
  EXPECT_EQ(pass.port.bytes.size(), 2 * static_cast<std::size_t>(std::fabs(c.doneDecAlt) + std::fabs(c.doneRaAz)));
}

INSTANTIATE_TEST_SUITE_P(Edges, PassCounts,
                         testing::Values(CountCase{"AltAzPlus2p7", 0, false, 2.7, 0, 0, 0, 2, 0},
                                         CountCase{"AltAzMinus2p7", 0, false, -2.7, 0, 1, 0, -3, 0},
                                         CountCase{"AltAzPlus2p5", 0, false, 2.5, 0, 0, 0, 2, 0},
                                         CountCase{"AltAzMinus2p5", 0, false, -2.5, 0, 1, 0, -3, 0},
                                         CountCase{"RaAzMinus0p3", 0, false, 0, -0.3, 0, 1, 0, -1},
                                         CountCase{"RaAzPlus0p3", 0, false, 0, 0.3, 0, 0, 0, 0},
                                         CountCase{"RaDecPlus2p5", 1, false, 2.5, 0, 0, 0, 2, 0},
                                         CountCase{"RaDecReversedPlus2p5", 1, true, 2.5, 0, 1, 0, -3, 0},
                                         CountCase{"RaDecReversedPlus2p7", 1, true, 2.7, 0, 1, 0, -3, 0},
                                         // Only mount type 1 reverses.
                                         CountCase{"AltAzIgnoresReversed", 0, true, 2.7, 0, 0, 0, 2, 0},
                                         CountCase{"NotFiniteDrivesNothing", 0, false, NAN, INFINITY, 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST(PassBytes, RestBytePulsesAndOrder) {
  // dirRaAz 1, dirDecAlt 0: rest 14; a Dec/Alt pulse 12 then 14, a Ra/Az
  // pulse 10 then 14; every Dec/Alt pulse before every Ra/Az one.
  Pass a;
  a.Run(Request(2.2, -1.5));
  EXPECT_EQ(a.port.bytes, (std::vector<int>{12, 14, 12, 14, 10, 14, 10, 14}));

  // dirDecAlt 1, dirRaAz 0: 5 then 7.
  Pass b;
  b.Run(Request(-0.5, 0.0));
  EXPECT_EQ(b.port.bytes, (std::vector<int>{5, 7}));

  EXPECT_EQ(RestByte(0, 0), 6);
  EXPECT_EQ(RestByte(1, 1), 15);
}

TEST(PassBytes, NothingWrittenWithoutWholeSteps) {
  Pass pass;
  pass.Run(Request(0.99, 0.0));
  EXPECT_TRUE(pass.port.bytes.empty());
  EXPECT_TRUE(pass.host.progress.empty());
  EXPECT_EQ(pass.host.counts, (std::vector<ShownCount>{{Axis::RaAz, 0}, {Axis::DecAlt, 0}}));
}

TEST(PassDisplay, CountdownAndBarsOfATwentyFivePulsePass) {
  Pass pass;
  pass.Run(Request(25.0, 0.0));
  std::vector<ShownCount> expected{{Axis::RaAz, 0}, {Axis::DecAlt, 25}};
  for (int i = 25; i >= 1; --i) expected.push_back({Axis::DecAlt, i});
  EXPECT_EQ(pass.host.counts, expected);
  EXPECT_EQ(pass.host.progress, (std::vector<ShownCount>{{Axis::DecAlt, 20}, {Axis::DecAlt, 10}}));
  EXPECT_EQ(pass.host.totals, (std::vector<int64_t>{25, 25}));
  // With the design width 1815 of the red bar.
  EXPECT_NEAR(ProgressWidth(1815.0f, 20, 25), 1653.67f, 0.01f);
  EXPECT_NEAR(ProgressWidth(1815.0f, 10, 25), 1734.33f, 0.01f);
}

TEST(Nudges, AddToTheDrivenValueAndAreCleared) {
  Pass pass;
  pass.steps.nudgeDecAlt = 1;
  pass.steps.nudgeRaAz = sky::Tagged::Int16(-2);
  pass.Run(Request(0.4, 0.5));
  EXPECT_EQ(pass.steps.doneDecAlt.value(), 1);
  EXPECT_EQ(pass.steps.dirDecAlt.value(), 0);
  EXPECT_EQ(pass.steps.doneRaAz.value(), -2);  // 0.5 - 2 = -1.5
  EXPECT_EQ(pass.steps.nudgeDecAlt, 0);
  EXPECT_EQ(pass.steps.nudgeRaAz.kind(), sky::NumberKind::Int16);
  EXPECT_EQ(pass.steps.nudgeRaAz.value(), 0);
}

TEST(EmergencyStop, SwitchOffEndsThePassAndCountsOnlyEmittedPulses) {
  Pass pass;
  pass.host.enabledPulses = 400;
  const PassResult r = pass.Run(Request(-1000.0, 50.0));
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.pulsesDecAlt, 400);
  EXPECT_EQ(r.pulsesRaAz, 0);
  EXPECT_EQ(pass.steps.doneDecAlt.value(), -400);
  EXPECT_EQ(pass.steps.doneRaAz.value(), 0);
  EXPECT_EQ(pass.port.bytes.size(), 800u);
  EXPECT_EQ(pass.port.bytes.back(), 7);  // the line is back high
}

TEST(EmergencyStop, AFailedWriteEndsThePassWithTheWholePulsesCounted) {
  Pass pass;
  pass.port.writesLeft = 5;  // the third pulse's second write fails
  const PassResult r = pass.Run(Request(10.0, 0.0));
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(pass.steps.doneDecAlt.value(), 2);
}

}  // namespace
}  // namespace drive
