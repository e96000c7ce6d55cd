// The drive thread and its pause: the clock-timed pause is never shorter
// than its deadline and sleeps through a long one; a pass on the thread
// tells why it stopped; a failed write keeps the nudges that did not go
// out; the thread runs whether or not real-time priority is granted.

#include "drive/drive_thread.h"

#include "pass_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace drive {
namespace {

int64_t Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

TEST(ClockPauser, NeverEndsBeforeItsDeadline) {
  // One iteration, the first step at "Delta" 1, either side of the sleeping
  // limit, and the first step at "Delta" 5000.
  for (int64_t iterations : {1LL, 93LL, 12'500LL, 12'600LL, 93LL * 5000}) {
    ClockPauser pauser;
    const int64_t start = Now(CLOCK_MONOTONIC);
    pauser.Pause(iterations);
    EXPECT_GE(Now(CLOCK_MONOTONIC) - start, iterations * kNanosecondsPerIteration) << iterations;
  }
}

TEST(ClockPauser, ALongPauseSleepsInsteadOfSpinning) {
  ClockPauser pauser;
  const int64_t wall = Now(CLOCK_MONOTONIC), cpu = Now(CLOCK_THREAD_CPUTIME_ID);
  for (int k = 0; k < 10; ++k) pauser.Pause(93 * 5000);  // 7.44 ms each
  const double wallNs = static_cast<double>(Now(CLOCK_MONOTONIC) - wall);
  const double cpuNs = static_cast<double>(Now(CLOCK_THREAD_CPUTIME_ID) - cpu);
  EXPECT_GE(wallNs, 10 * 93 * 5000 * 16.0);
  EXPECT_LT(cpuNs, 0.5 * wallNs) << "the pause spun instead of sleeping";
}

// A monotonic clock that moves only when read (by `readStep`) or slept on (to
// the deadline, plus `wakeLate`, as a kernel wakes late).
class SteppingClock final : public ClockPauser::Clock {
 public:
  int64_t NowNanoseconds() override {
    const int64_t now = now_;
    now_ += readStep;
    return now;
  }
  void SleepUntilNanoseconds(int64_t deadline) override {
    sleeps.push_back(deadline);
    now_ = std::max(now_, deadline + wakeLate);
  }
  int64_t now() const { return now_; }

  int64_t readStep = 40;
  int64_t wakeLate = 0;
  std::vector<int64_t> sleeps;

 private:
  int64_t now_ = 5'000'000'000;
};

// The length of every pause on a clock the test moves: it ends at its
// deadline, not one read later, and not earlier; a long one sleeps to
// shortly before the deadline (a late wake-up is then spun away), a short
// one only spins.
TEST(ClockPauser, EndsAtItsDeadlineAndSleepsOnlyThroughLongPauses) {
  struct Case {
    int64_t iterations;
    int64_t wakeLate;
    bool sleeps;
  };
  const Case cases[] = {
      {1, 0, false},
      {93, 0, false},
      {12'500, 0, false},  // 200 us: spun whole
      {12'501, 0, true},
      {93 * 5000, 0, true},       // "Delta" 5000 at a move's end
      {93 * 5000, 60'000, true},  // woken late, still before the deadline
  };
  for (const Case& c : cases) {
    SteppingClock clock;
    clock.wakeLate = c.wakeLate;
    ClockPauser pauser(clock);
    const int64_t start = clock.now();
    const int64_t length = c.iterations * kNanosecondsPerIteration;
    pauser.Pause(c.iterations);
    // The last read saw the deadline passed; the read before it did not.
    const int64_t lastRead = clock.now() - clock.readStep;
    EXPECT_GE(lastRead, start + length) << c.iterations;
    EXPECT_LT(lastRead - clock.readStep, start + length) << c.iterations;
    ASSERT_EQ(clock.sleeps.size(), c.sleeps ? 1u : 0u) << c.iterations;
    if (c.sleeps) {
      EXPECT_EQ(clock.sleeps[0], start + length - kSpinBeforeDeadlineNanoseconds) << c.iterations;
    }
  }
}

// A pulse held until the test lets it go.
class HeldPauser final : public Pauser {
 public:
  void Pause(int64_t) override {
    entered.fetch_add(1);
    while (!released.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  std::atomic<int> entered{0};
  std::atomic<bool> released{false};
};

TEST(DriveThread, TellsWhyThePassStopped) {
  struct Case {
    StopCause asked;
    StopCause told;
  };
  for (const Case c : {Case{StopCause::Operator, StopCause::Operator}, Case{StopCause::Client, StopCause::Client},
                       Case{StopCause::ShutDown, StopCause::ShutDown}}) {
    DriveThread thread(false);
    TracePort port;
    RecordingHost host;
    HeldPauser pauser;
    ASSERT_TRUE(thread.Start({Request(100.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));
    EXPECT_FALSE(
        thread.Start({Request(1.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));  // one at a time
    while (pauser.entered.load() < 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
    EXPECT_TRUE(thread.Busy());
    EXPECT_FALSE(thread.Ended());
    thread.Stop(c.asked);
    pauser.released = true;
    ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(5)));
    const DriveThread::Outcome o = *thread.TakeOutcome();
    EXPECT_EQ(o.cause, c.told);
    EXPECT_EQ(o.result.pulsesDecAlt, 1);  // the pulse under way ends whole, no other starts
    EXPECT_EQ(o.steps.doneDecAlt.value(), 1);
    EXPECT_EQ(port.bytes, (std::vector<int>{4, 6}));
    EXPECT_FALSE(thread.Busy());
  }
  // The switch and a failed write.
  DriveThread thread(false);
  TracePort port;
  RecordingHost host;
  CountingPauser pauser;
  host.enabledPulses = 3;
  ASSERT_TRUE(thread.Start({Request(10.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));
  ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(5)));
  DriveThread::Outcome o = *thread.TakeOutcome();
  EXPECT_EQ(o.cause, StopCause::DriveSwitch);
  EXPECT_EQ(o.driveDisabled, 1);
  EXPECT_EQ(o.result.pulsesDecAlt, 3);
  RecordingHost on;
  port.writesLeft = 3;
  ASSERT_TRUE(thread.Start({Request(10.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &on}));
  ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(5)));
  o = *thread.TakeOutcome();
  EXPECT_EQ(o.cause, StopCause::WriteFailed);
  EXPECT_TRUE(o.result.writeFailed);
  EXPECT_EQ(o.result.pulsesDecAlt, 1);
}

TEST(DriveThread, ProgressShowsThePulsesSoFar) {
  DriveThread thread(false);
  TracePort port;
  RecordingHost host;
  HeldPauser pauser;
  ASSERT_TRUE(thread.Start({Request(-30.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));
  while (pauser.entered.load() < 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
  PassProgress p = thread.Progress();
  EXPECT_EQ(p.total[0], 30);
  EXPECT_EQ(p.direction[0], 1);
  EXPECT_EQ(p.emitted[0], 0);
  EXPECT_EQ(p.shown[0], 30);
  EXPECT_EQ(p.barLeft[0], -1);  // no bar update yet
  pauser.released = true;
  ASSERT_TRUE(thread.WaitForEnd(std::chrono::seconds(5)));
  p = thread.Progress();
  EXPECT_EQ(p.emitted[0], 30);
  EXPECT_EQ(p.shown[0], 1);
  EXPECT_EQ(p.barLeft[0], 10);
  EXPECT_TRUE(thread.TakeOutcome().has_value());
  EXPECT_FALSE(thread.TakeOutcome().has_value());
}

// After a failed write, the nudge steps that did not go out wait for the
// next pass; the nudge rides on the end of its axis's move.
struct KeptCase {
  const char* name;
  double decAlt, raAz;  // fractional steps from the model
  int16_t nudgeDecAlt;
  int nudgeRaAz;
  int writesLeft;
  int16_t keptDecAlt;
  int keptRaAz;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptNudges : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptNudges, AFailedWriteKeepsWhatDidNotGoOut) {
  const KeptCase& c = GetParam();
  TracePort port;
  port.writesLeft = c.writesLeft;
  RecordingHost host;
  CountingPauser pauser;
  StepState steps;
  steps.nudgeDecAlt = c.nudgeDecAlt;
  steps.nudgeRaAz = sky::Tagged::Int16(static_cast<int16_t>(c.nudgeRaAz));
  const PassResult r = DriveSteps(Request(c.decAlt, c.raAz), steps, port, host, pauser);
  EXPECT_TRUE(r.writeFailed);
  EXPECT_EQ(steps.nudgeDecAlt, c.keptDecAlt);
  EXPECT_EQ(steps.nudgeRaAz.value(), c.keptRaAz);
}

INSTANTIATE_TEST_SUITE_P(Drive, KeptNudges,
                         testing::Values(
                             // 10 + 3 = 13 pulses; 5 whole, 8 left: the 3 nudge steps never went out.
                             KeptCase{"AlongTheMoveNoneOut", 10.0, 0.0, 3, 0, 11, 3, 0},
                             // 11 whole, 2 left: one of the three went out.
                             KeptCase{"AlongTheMovePartlyOut", 10.0, 0.0, 3, 0, 23, 2, 0},
                             // 10 - 3 = 7 pulses, stopped after 2: the next pass finishes the move
                             // from the model and would undo the nudge; it is kept whole.
                             KeptCase{"AgainstTheMove", 10.0, 0.0, -3, 0, 5, -3, 0},
                             // The Ra/Az axis: 5 + 2 = 7 pulses, 3 out.
                             KeptCase{"OnTheRaAzAxis", 0.0, 5.0, 0, 2, 7, 0, 2},
                             // The Dec/Alt move ran whole, the Ra/Az one failed: its nudge went.
                             KeptCase{"AFinishedAxisKeepsNothing", 4.0, 5.0, 2, 0, 14, 0, 0}),
                         [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A port whose third write hangs until released; what happens to it is
// kept apart from it, to be read after it is gone.
struct HangWatch {
  std::atomic<int> writes{0};
  std::atomic<bool> inside{false};
  std::atomic<bool> released{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> closedUnderWrite{false};
};

class HangingPort final : public ParallelPort {
 public:
  explicit HangingPort(std::shared_ptr<HangWatch> watch) : watch_(std::move(watch)) {}
  ~HangingPort() override { Close(); }
  bool Open() override { return true; }
  void Close() override {
    if (watch_->inside.load()) watch_->closedUnderWrite = true;
    watch_->closed = true;
  }
  std::optional<uint8_t> Read(uint16_t) override { return uint8_t{0}; }  // drive on
  bool Write(uint16_t, uint8_t) override {
    watch_->inside = true;
    if (++watch_->writes == 3) {
      while (!watch_->released.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    watch_->inside = false;
    return true;
  }
  std::string Name() const override { return "zawieszany"; }
  std::string LastError() const override { return ""; }

 private:
  std::shared_ptr<HangWatch> watch_;
};

TEST(DriveThread, EndsWithoutWaitingForAHangingWriteAndLeavesItThePort) {
  auto watch = std::make_shared<HangWatch>();
  {
    DriveThread thread(false);
    // The clock-timed pause: nothing of the test's is left to the thread.
    ASSERT_TRUE(thread.Start({Request(100.0, 0.0), StepState{}, std::make_shared<HangingPort>(watch), nullptr,
                              sky::Tagged::Int16(889), nullptr}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(watch->inside.load() && watch->writes.load() == 3) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(watch->writes.load(), 3);
  }  // ends the thread while the write hangs
  EXPECT_TRUE(watch->inside.load());
  EXPECT_FALSE(watch->closed.load());
  watch->released = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!watch->closed.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  EXPECT_TRUE(watch->closed.load());  // by the thread, once its pass let go
  EXPECT_FALSE(watch->closedUnderWrite.load());
  EXPECT_EQ(watch->writes.load(), 4);  // the pulse under way ended whole, no other started
}

TEST(DriveThread, RunsWithOrWithoutRealTimePriority) {
  DriveThread normal(false);
  EXPECT_FALSE(normal.RealTime());
  EXPECT_NE(normal.PriorityNote().find("zwykły"), std::string::npos) << normal.PriorityNote();
  DriveThread asked(true);
  // Granted or not, it says which, and it drives.
  EXPECT_EQ(asked.RealTime(), asked.PriorityNote().find("SCHED_FIFO") != std::string::npos) << asked.PriorityNote();
  TracePort port;
  RecordingHost host;
  CountingPauser pauser;
  ASSERT_TRUE(asked.Start({Request(3.0, 0.0), StepState{}, Unowned(port), &pauser, sky::Tagged(), &host}));
  ASSERT_TRUE(asked.WaitForEnd(std::chrono::seconds(5)));
  EXPECT_TRUE(asked.TakeOutcome()->result.completed);
  EXPECT_EQ(port.bytes.size(), 6u);
}

// A second program's drive thread (here a second thread of this one) starts
// and ends at once while the first one spins through a fast slew at real
// time: it neither waits for the first one's processor nor is stuck on it.
TEST(DriveThread, ASecondOneStartsAndEndsWhileTheFirstSpinsAtRealTime) {
  DriveThread first(true);
  if (!first.RealTime()) GTEST_SKIP() << "no real-time priority here: " << first.PriorityNote();
  TracePort port;
  RecordingHost host;
  // "Delta" 1 on the clock: every pause only spins; tens of seconds of pulses.
  ASSERT_TRUE(first.Start({Request(3e7, 0.0), StepState{}, Unowned(port), nullptr, sky::Tagged(), &host}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well into the slew
  ASSERT_FALSE(first.Ended());
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::future<void> second = std::async(std::launch::async, [] {
      DriveThread other(true);
      (void)other.PriorityNote();
    });
    const bool done = second.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(done) << "round " << round << ": the second drive thread hung";
    if (!done) break;
    RecordProperty("second_thread_start_and_end_ms", static_cast<int>(seconds * 1000));
  }
  EXPECT_FALSE(first.Ended()) << "the slew ran on meanwhile";
  first.Stop(StopCause::ShutDown);
  ASSERT_TRUE(first.WaitForEnd(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace drive
