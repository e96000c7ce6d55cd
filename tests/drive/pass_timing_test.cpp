// The time a pass still takes: the pauses of the pulses left, counted as the
// pass itself counts them.

#include "drive/pass_timing.h"

#include "drive/drive_thread.h"

#include "pass_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace drive {
namespace {

// Every pulse's pause, one by one, as a pass pauses it.
int64_t PausesOneByOne(int64_t total, int64_t emitted, int16_t delay, int32_t ramp) {
  int64_t sum = 0;
  // done is the 1-based number of the pulse about to go, and the count of pulses left includes it.
  // With total 10 and emitted 3 the loop runs from done 4 with 7 left to done 10 with 1 left, so
  // seven pauses add up; with emitted equal to total it adds none.
  for (int64_t done = emitted + 1; done <= total; ++done) sum += PauseIterations(done, total - done + 1, delay, ramp);
  return sum;
}

struct LeftCase {
  int64_t total, emitted;
  int16_t delay;
  int32_t ramp;
};

TEST(PassTiming, ThePausesLeftAreThoseOfEveryPulseStillToGo) {
  // Totals 990 to 992 lie at or just under twice the ramp of 496, and 2505 out of 3000 leaves 495
  // pulses, one fewer than the ramp, so an off-by-one at a ramp's edge shows up.
  const LeftCase cases[] = {
      {0, 0, 1, 496},           {1, 0, 5000, 496},      {1, 1, 5000, 496},       {10, 3, 7, 496},
      {990, 0, 100, 496},       {991, 0, 100, 496},     {992, 495, 100, 496},    {3000, 0, 1, 496},
      {3000, 496, 1, 496},      {3000, 2505, 1, 496},   {3000, 2999, 5000, 496}, {200000, 70000, 1000, 496},
      {5000, 0, 13, 2000},      {5000, 1999, 13, 2000}, {5000, 3001, 13, 2000},  {45000, 100, 2, 20000},
      {45000, 44999, 2, 20000}, {100, 0, 5000, 20000},  {2500, 1250, 3, 100},  // a ramp below 496 is 496
  };
  for (const LeftCase& c : cases) {
    EXPECT_EQ(PauseIterationsLeft(c.total, c.emitted, c.delay, c.ramp),
              PausesOneByOne(c.total, c.emitted, c.delay, c.ramp))
        << c.total << " pulses, " << c.emitted << " out, Delta " << c.delay << ", ramp " << c.ramp;
  }
}

TEST(PassTiming, OneAxisAfterTheOtherAddsBothAndTogetherOnlyTheLeadCounts) {
  const std::array<int64_t, 2> total{3000, 1200}, emitted{3000, 200};
  // The first axis has all its 3000 pulses out and adds nothing; what remains is pulses 201 to
  // 1200 of the second.
  EXPECT_EQ(PassNanosecondsLeft(total, emitted, 100, kDefaultRampSteps, false),
            PausesOneByOne(1200, 200, 100, kDefaultRampSteps) * kNanosecondsPerIteration);
  const std::array<int64_t, 2> together{3000, 1200}, out{1000, 400};
  // The axis with more pulses sets the time with its 2000 left; the other's 800 go out alongside
  // and add nothing.
  EXPECT_EQ(PassNanosecondsLeft(together, out, 100, kDefaultRampSteps, true),
            PausesOneByOne(3000, 1000, 100, kDefaultRampSteps) * kNanosecondsPerIteration);
  const std::array<int64_t, 2> raLeads{10, 800}, raOut{4, 300};
  // The lead goes by the larger total, not by position: here index 1 leads with 800.
  EXPECT_EQ(PassNanosecondsLeft(raLeads, raOut, 100, kDefaultRampSteps, true),
            PausesOneByOne(800, 300, 100, kDefaultRampSteps) * kNanosecondsPerIteration);
  EXPECT_EQ(PassNanosecondsLeft({0, 0}, {0, 0}, 5000, kDefaultRampSteps, false), 0);
}

// What a real pass pauses, in all, is what the timing said it would before
// its first pulse; both modes, both ramps.
TEST(PassTiming, AWholePassPausesWhatTheTimingSaidBeforeIt) {
  struct Case {
    double decAlt, raAz;
    bool together;
    int32_t ramp;
  };
  for (const Case& c : {Case{1500.2, -700.7, false, 496}, Case{1500.2, -700.7, true, 496},
                        Case{-300.5, 4100.1, true, 1500}, Case{12.5, 0.5, false, 496}}) {
    PassRequest r = Request(c.decAlt, c.raAz);
    r.stepDelay = 3;
    r.axesTogether = c.together;
    r.rampSteps = c.ramp;
    StepState steps;
    // floor comes before abs, so a negative fraction rounds away from zero: -700.7 gives 701
    // pulses, 1500.2 gives 1500 and 0.5 gives none. Index 0 is Dec/Alt, index 1 Ra/Az.
    const std::array<int64_t, 2> total{static_cast<int64_t>(std::abs(std::floor(c.decAlt))),
                                       static_cast<int64_t>(std::abs(std::floor(c.raAz)))};
    TracePort port;
    RecordingHost host;
    CountingPauser pauser;
    DriveSteps(r, steps, port, host, pauser);
    // The int64_t start value makes the whole sum 64-bit; a plain 0 would add up in int.
    const int64_t paused = std::accumulate(pauser.pauses.begin(), pauser.pauses.end(), int64_t{0});
    EXPECT_EQ(PassNanosecondsLeft(total, {0, 0}, r.stepDelay, r.rampSteps, r.axesTogether),
              paused * kNanosecondsPerIteration)
        << c.decAlt << ", " << c.raAz << (c.together ? " together" : " one after the other");
  }
}

}  // namespace
}  // namespace drive
