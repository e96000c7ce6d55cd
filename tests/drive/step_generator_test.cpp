#include "drive/step_generator.h"

#include "drive/drive_thread.h"
#include "drive/simulated_port.h"

#include "pass_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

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

// The default ramp, as the factors read: floor(500 / (m + 5)), m the nearer
// end of the move, 0 from the 496th pulse on.
int ShortRampFactor(int64_t m) { return m >= 496 ? 0 : static_cast<int>(500 / (m + 5)); }

TEST(PauseFactor, ALongerRampStretchesTheSameCurve) {
  for (int32_t ramp : {496, 497, 1000, 5000, 20000}) {
    SCOPED_TRACE(ramp);
    EXPECT_EQ(PauseFactor(1, 1'000'000, ramp), 83);
    EXPECT_EQ(PauseFactor(1'000'000, 1, ramp), 83);
    EXPECT_EQ(PauseFactor(ramp - 1, 1'000'000, ramp), 1);
    EXPECT_EQ(PauseFactor(ramp, 1'000'000, ramp), 0);
    EXPECT_EQ(PauseFactor(1'000'000, ramp, ramp), 0);
    EXPECT_EQ(PauseFactor(1'000'000, 1'000'000, ramp), 0);
    // Never rising towards the middle, each factor of the short ramp passed
    // in turn, and the same from either end.
    std::vector<int> seen;
    for (int64_t m = 1; m <= ramp; ++m) {
      const int f = PauseFactor(m, 2 * int64_t{ramp} + 7 - m, ramp);
      ASSERT_EQ(f, PauseFactor(2 * int64_t{ramp} + 7 - m, m, ramp)) << m;
      if (seen.empty() || seen.back() != f) seen.push_back(f);
    }
    std::vector<int> shortRamp;
    for (int64_t m = 1; m <= 496; ++m) {
      if (shortRamp.empty() || shortRamp.back() != ShortRampFactor(m)) shortRamp.push_back(ShortRampFactor(m));
    }
    EXPECT_EQ(seen, shortRamp);
  }
  // Lengths outside 496..20,000 are held to it.
  EXPECT_EQ(PauseFactor(300, 300, 10), ShortRampFactor(300));
  EXPECT_EQ(PauseFactor(19'999, 1'000'000, 50'000), 1);
}

// A pass's bytes and pauses as the rules give them, built apart from the
// generator: every Dec/Alt pulse, then every Ra/Az pulse, each a low byte,
// a pause of (factor + 10) x "Delta" and the rest byte.
struct Trace {
  std::vector<int> bytes;
  std::vector<int64_t> pauses;
};

Trace ExpectedSequentialTrace(int64_t decAlt, int64_t raAz, int16_t delay) {
  const int rest = 8 * (raAz < 0) + (decAlt < 0) + 6;
  Trace t;
  for (auto [n, bit] : {std::pair<int64_t, int>{decAlt < 0 ? -decAlt : decAlt, 2},
                        std::pair<int64_t, int>{raAz < 0 ? -raAz : raAz, 4}}) {
    for (int64_t k = 1; k <= n; ++k) {
      t.bytes.push_back(rest - bit);
      t.bytes.push_back(rest);
      t.pauses.push_back((ShortRampFactor(std::min(k, n - k + 1)) + 10) * int64_t{delay});
    }
  }
  return t;
}

TEST(PassBytes, TheDefaultTraceFollowsTheRulesByteForByte) {
  struct Case {
    double decAlt, raAz;
    int16_t delay;
  };
  for (const Case c : {Case{1200.0, -1300.0, 3}, Case{-991.0, 0.0, 1}, Case{0.0, 2.0, 5000}, Case{37.0, 37.0, 10}}) {
    const Trace expected =
        ExpectedSequentialTrace(static_cast<int64_t>(c.decAlt), static_cast<int64_t>(c.raAz), c.delay);
    // The ramp's length and the sweep left at their defaults, and given so.
    for (bool explicitDefaults : {false, true}) {
      Pass pass;
      auto r = Request(c.decAlt, c.raAz);
      r.stepDelay = c.delay;
      if (explicitDefaults) {
        r.axesTogether = false;
        r.rampSteps = 496;
      }
      pass.Run(r);
      EXPECT_EQ(pass.port.bytes, expected.bytes) << c.decAlt << " " << c.raAz;
      EXPECT_EQ(pass.pauser.pauses, expected.pauses) << c.decAlt << " " << c.raAz;
    }
  }
}

TEST(PassBytes, ALongRampPausesAsItsFactorsSay) {
  Pass pass;
  auto r = Request(45'000.0, 0.0);
  r.stepDelay = 2;
  r.rampSteps = 20'000;
  pass.Run(r);
  const auto& p = pass.pauser.pauses;
  ASSERT_EQ(p.size(), 45'000u);
  EXPECT_EQ(p.front(), 93 * 2);
  EXPECT_EQ(p.back(), 93 * 2);
  EXPECT_EQ(p[19'998], 11 * 2);           // pulse 19,999
  EXPECT_EQ(p[19'999], 10 * 2);           // pulse 20,000: cruising
  EXPECT_EQ(p[45'000 - 19'999], 11 * 2);  // 19,999 left
  EXPECT_TRUE(std::is_sorted(p.begin(), p.begin() + 20'000, std::greater<>()));
}

// Both axes in one sweep.
struct TogetherCase {
  const char* name;
  double decAlt, raAz;
  int64_t pulsesDecAlt, pulsesRaAz;
};

class Together : public testing::TestWithParam<TogetherCase> {};

TEST_P(Together, PulseCountsSpreadAndTheLastWrite) {
  const TogetherCase& c = GetParam();
  Pass pass;
  auto r = Request(c.decAlt, c.raAz);
  r.stepDelay = 4;
  r.axesTogether = true;
  const PassResult result = pass.Run(r);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.pulsesDecAlt, c.pulsesDecAlt);
  EXPECT_EQ(result.pulsesRaAz, c.pulsesRaAz);
  EXPECT_EQ(std::fabs(pass.steps.doneDecAlt.value()), static_cast<double>(c.pulsesDecAlt));
  EXPECT_EQ(std::fabs(pass.steps.doneRaAz.value()), static_cast<double>(c.pulsesRaAz));

  const int rest = 8 * (c.raAz < 0) + (c.decAlt < 0) + 6;
  const int64_t lead = std::max(c.pulsesDecAlt, c.pulsesRaAz);
  const int64_t follow = std::min(c.pulsesDecAlt, c.pulsesRaAz);
  const int followBit = c.pulsesDecAlt >= c.pulsesRaAz ? 4 : 2;
  const auto& bytes = pass.port.bytes;
  ASSERT_EQ(bytes.size(), 2 * static_cast<std::size_t>(lead));
  int64_t dec = 0, ra = 0;
  std::vector<int64_t> followAt;  // the lead pulse (1-based) of each follower pulse
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    ASSERT_EQ(bytes[i + 1], rest) << i;
    const int low = rest - bytes[i];
    ASSERT_TRUE(low == 2 || low == 4 || low == 6) << "pulse " << i / 2 + 1 << " low byte " << bytes[i];
    dec += (low & 2) != 0;
    ra += (low & 4) != 0;
    if (low == 6 || (follow > 0 && low == followBit)) followAt.push_back(static_cast<int64_t>(i / 2 + 1));
  }
  EXPECT_EQ(dec, c.pulsesDecAlt);
  EXPECT_EQ(ra, c.pulsesRaAz);
  if (follow > 0) {
    EXPECT_EQ(rest - bytes[bytes.size() - 2], 6) << "both axes end in the last write";
  }
  for (std::size_t j = 0; j < followAt.size(); ++j) {
    const double even = static_cast<double>(j + 1) * static_cast<double>(lead) / static_cast<double>(follow);
    ASSERT_LT(std::fabs(static_cast<double>(followAt[j]) - even), 1.0) << "follower pulse " << j + 1;
  }
  // Ramp and pauses as the longer axis's alone.
  Pass alone;
  auto single = Request(static_cast<double>(lead), 0.0);
  single.stepDelay = 4;
  alone.Run(single);
  EXPECT_EQ(pass.pauser.pauses, alone.pauser.pauses);
}

INSTANTIATE_TEST_SUITE_P(Moves, Together,
                         testing::Values(TogetherCase{"Equal", 50.5, -50.2, 50, 51},
                                         TogetherCase{"DecAltOnly", -37.0, 0.3, 37, 0},
                                         TogetherCase{"RaAzOnly", 0.0, 37.0, 0, 37},
                                         TogetherCase{"OneToSeven", 1.0, -7.0, 1, 7},
                                         TogetherCase{"SevenToOne", -7.0, 1.0, 7, 1},
                                         TogetherCase{"TenThousandToThree", 10'000.0, 3.0, 10'000, 3},
                                         TogetherCase{"ThreeToTenThousand", -3.0, -10'000.0, 3, 10'000}),
                         [](const testing::TestParamInfo<TogetherCase>& info) { return std::string(info.param.name); });

// A pause that asks the drive thread to stop once `at` pulses have paused.
class StoppingPauser final : public Pauser {
 public:
  void Pause(int64_t) override {
    if (++paused == at && thread != nullptr) thread->Stop(cause);
  }
  DriveThread* thread = nullptr;
  StopCause cause = StopCause::Operator;
  int64_t at = -1;
  int64_t paused = 0;
};

// A simulated mount behind a port whose writes can be made to fail.
class FailingSimulation final : public ParallelPort {
 public:
  FailingSimulation() { mount.Open(); }
  bool Open() override { return true; }
  void Close() override {}
  std::optional<uint8_t> Read(uint16_t a) override { return mount.Read(a); }
  bool Write(uint16_t a, uint8_t v) override {
    if (writesLeft == 0 || (dead && writesLeft < 0 && failed)) {
      writesLeft = -1;
      failed = true;
      return false;
    }
    if (writesLeft > 0) --writesLeft;
    return mount.Write(a, v);
  }
  std::string Name() const override { return mount.Name(); }
  std::string LastError() const override { return ""; }
  SimulatedPort mount{PortRow(0)};
  int64_t writesLeft = -1;  // writes before one fails; -1 none
  bool dead = false;        // every write from the failed one on fails
  bool failed = false;
};

TEST(Together, EveryStopLeavesMountAndModelAgreeing) {
  struct Case {
    const char* name;
    int enabledPulses;   // the switch goes off after these
    int64_t writesLeft;  // writes before one fails
    bool dead;           // the port fails from then on
    int64_t stopAt;      // the operator's stop during this pulse's pause
    StopCause cause;
    bool linesBackHigh;  // not when the port died with them low
  };
  for (const Case c : {Case{"switch", 1234, -1, false, -1, StopCause::DriveSwitch, true},
                       Case{"low write fails", -1, 2 * 777, false, -1, StopCause::WriteFailed, true},
                       Case{"high write fails once", -1, 2 * 777 + 1, false, -1, StopCause::WriteFailed, true},
                       Case{"port dies at a high write", -1, 2 * 777 + 1, true, -1, StopCause::WriteFailed, false},
                       Case{"operator", -1, -1, false, 2001, StopCause::Operator, true},
                       Case{"client", -1, -1, false, 3, StopCause::Client, true},
                       Case{"port change", -1, -1, false, 4999, StopCause::PortChange, true},
                       Case{"shut-down", -1, -1, false, 6999, StopCause::ShutDown, true}}) {
    SCOPED_TRACE(c.name);
    FailingSimulation port;
    port.writesLeft = c.writesLeft;
    port.dead = c.dead;
    RecordingHost host;
    host.enabledPulses = c.enabledPulses;
    DriveThread thread(false);
    StoppingPauser pauser;
    pauser.thread = &thread;
    pauser.at = c.stopAt;
    pauser.cause = c.cause;
    auto r = Request(-3000.0, 7000.0);
    r.axesTogether = true;
    ASSERT_TRUE(thread.Start({r, StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));
    ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(30)));
    const DriveThread::Outcome o = *thread.TakeOutcome();
    EXPECT_EQ(o.cause, c.cause);
    EXPECT_FALSE(o.result.completed);
    EXPECT_GT(o.result.pulsesRaAz, 0);
    EXPECT_LT(o.result.pulsesRaAz, 7000);
    // The shorter axis as far as its share of the longer one's pulses.
    EXPECT_EQ(o.result.pulsesDecAlt, o.result.pulsesRaAz * 3000 / 7000);
    EXPECT_EQ(port.mount.StepsDecAlt(), -o.steps.doneDecAlt.value());
    EXPECT_EQ(port.mount.StepsRaAz(), -o.steps.doneRaAz.value());
    EXPECT_EQ((port.mount.DataByte() & 6) == 6, c.linesBackHigh);
  }
}

}  // namespace
}  // namespace drive
