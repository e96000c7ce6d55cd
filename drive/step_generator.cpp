#include "drive/step_generator.h"

#include "sky/numeric.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <sched.h>

namespace drive {

namespace {

int64_t MonotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void SleepUntil(int64_t nanoseconds) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
  t.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

inline void SpinHint() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

class MonotonicClock final : public ClockPauser::Clock {
 public:
  int64_t NowNanoseconds() override { return MonotonicNanoseconds(); }
  void SleepUntilNanoseconds(int64_t deadline) override { SleepUntil(deadline); }
};

MonotonicClock monotonicClock;

}  // namespace

ClockPauser::ClockPauser() : clock_(&monotonicClock) {}

void ClockPauser::Pause(int64_t iterations) {
  if (iterations <= 0) return;
  const int64_t start = clock_->NowNanoseconds();
  const int64_t length = iterations * kNanosecondsPerIteration;
  const int64_t deadline = start + length;
  if (length > kSleepAboveNanoseconds) {
    clock_->SleepUntilNanoseconds(deadline - kSpinBeforeDeadlineNanoseconds);
  } else {
    // A pause that only spins first lets any thread of the same real-time
    // priority waiting for this processor run (another program's drive
    // thread, this one's at its start or end): the deadline stands, so the
    // pause keeps its length when nobody waits.
    sched_yield();
  }
  while (clock_->NowNanoseconds() < deadline) SpinHint();
}

namespace {

float RampFactor(float m) { return sky::StoreFloat32(sky::WholePart(1.0 / (m / 5.0 + 1.0) * 100.0)); }

}  // namespace

int PauseFactor(int64_t stepsDone, int64_t stepsLeft, int32_t rampSteps) {
  const int64_t ramp = std::clamp<int64_t>(rampSteps, kDefaultRampSteps, kMaxRampSteps);
  const int64_t m = std::min(stepsDone, stepsLeft);
  if (ramp == kDefaultRampSteps || m < 1) {
    return static_cast<int>(RampFactor(stepsDone > 1000 && stepsLeft > 1000 ? 1000.0f : static_cast<float>(m)));
  }
  // 1..ramp onto 1..496; the mapped place grows by 0 or 1 a pulse.
  const int64_t place = m >= ramp ? kDefaultRampSteps : 1 + (m - 1) * (kDefaultRampSteps - 1) / (ramp - 1);
  return static_cast<int>(RampFactor(static_cast<float>(place)));
}

int64_t PauseIterations(int64_t stepsDone, int64_t stepsLeft, int16_t delay, int32_t rampSteps) {
  const int64_t factor = PauseFactor(stepsDone, stepsLeft, rampSteps);
  return factor * delay + 10 * static_cast<int64_t>(delay);
}

void StepPause(int64_t stepsDone, int64_t stepsLeft, int16_t delay, Pauser& pauser, int32_t rampSteps) {
  pauser.Pause(PauseIterations(stepsDone, stepsLeft, delay, rampSteps));
}

uint8_t RestByte(int dirRaAz, int dirDecAlt) {
  return static_cast<uint8_t>(8 * dirRaAz + 1 * dirDecAlt + kStepDecAltBit + kStepRaAzBit);
}

float ProgressWidth(float redWidth, int64_t left, int64_t total) {
  const double share = 1.0 - static_cast<double>(left) / static_cast<double>(total + 200);
  return sky::StoreFloat32(redWidth * std::fabs(share));
}

namespace {

// Direction and pulse count of a driven value: 1 and minus its whole part
// when negative, 0 and its whole part otherwise. A value that is not finite
// drives nothing.
struct AxisMove {
  int direction = 0;
  int64_t pulses = 0;
};

AxisMove MoveFor(double driven) {
  if (!std::isfinite(driven)) return {};
  const double whole = sky::WholePart(driven);
  if (driven < 0) return {1, static_cast<int64_t>(-whole)};
  return {0, static_cast<int64_t>(whole)};
}

double SignOf(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

// One axis of a pass: its pulses, its step bit, and how many have
// gone out whole.
struct Lane {
  Axis axis;
  int64_t total;
  uint8_t stepBit;
  int64_t emitted = 0;
};

// Reports a whole pulse of the lane as Pulses does: `left` is the countdown
// before it.
void Emitted(Lane& lane, PassHost& host) {
  const int64_t left = lane.total - lane.emitted;
  ++lane.emitted;
  host.PulsesEmitted(lane.axis, lane.emitted);
  if (left % 10 == 0) host.ShowProgress(lane.axis, left, lane.total);
  host.ShowCount(lane.axis, left);
}

// The pulses of the lead axis, and among them those of the follower (none
// when its total is 0): the follower's j-th pulse goes out in the same write
// as the lead's ceil(j x lead / follower)-th, so with a follower no longer
// than the lead both end in the last write. Pause and ramp are the lead's.
void Sweep(Lane& lead, Lane& follow, uint8_t rest, const PassRequest& request, ParallelPort& port, PassHost& host,
           Pauser& pauser, bool& stopped, bool& writeFailed) {
  int64_t error = 0;
  for (int64_t i = lead.total; i >= 1; --i) {
    if (!host.DriveStillEnabled()) {
      stopped = true;
      return;
    }
    const bool both = error + follow.total >= lead.total;
    const uint8_t low = static_cast<uint8_t>(rest - lead.stepBit - (both ? follow.stepBit : 0));
    if (!port.Write(request.dataPort, low)) {
      stopped = writeFailed = true;
      return;
    }
    StepPause(lead.emitted + 1, i, request.stepDelay, pauser, request.rampSteps);
    if (!port.Write(request.dataPort, rest)) {
      stopped = writeFailed = true;
      // The step lines are still low. Once more before the failure is told:
      // back at rest, the step their rise makes is one the model counts.
      if (!port.Write(request.dataPort, rest)) return;
      Emitted(lead, host);
      if (both) Emitted(follow, host);
      return;
    }
    error += follow.total - (both ? lead.total : 0);
    Emitted(lead, host);
    if (both) Emitted(follow, host);
  }
}

// The part of a nudge that did not go out when its axis stopped with
// `left` pulses of its move still to go. A nudge along the move is its last
// pulses; one against the move shortened it, and the next pass, which
// finishes the move from the model, would undo it: it is kept whole.
double KeptNudge(double nudge, double driven, int64_t left) {
  if (left <= 0 || nudge == 0) return 0;
  if (SignOf(nudge) != SignOf(driven)) return nudge;
  return SignOf(nudge) * std::min(std::fabs(nudge), static_cast<double>(left));
}

}  // namespace

int64_t PlannedPulses(const PassRequest& request, const StepState& steps) {
  double a = request.stepsDecAlt;
  if (request.mountType == 1 && request.declinationReversed) a = -a;
  a = a + steps.nudgeDecAlt;
  const double b = request.stepsRaAz + steps.nudgeRaAz.value();
  return MoveFor(a).pulses + MoveFor(b).pulses;
}

PassResult DriveSteps(const PassRequest& request, StepState& steps, ParallelPort& port, PassHost& host,
                      Pauser& pauser) {
  const double nudgeDecAlt = steps.nudgeDecAlt;
  const double nudgeRaAz = steps.nudgeRaAz.value();
  double a = request.stepsDecAlt;
  if (request.mountType == 1 && request.declinationReversed) a = -a;
  a = a + nudgeDecAlt;
  const double b = request.stepsRaAz + nudgeRaAz;

  const AxisMove decAlt = MoveFor(a);
  const AxisMove raAz = MoveFor(b);
  steps.dirDecAlt = sky::Tagged::Int16(static_cast<int16_t>(decAlt.direction));
  steps.dirRaAz = sky::Tagged::Int16(static_cast<int16_t>(raAz.direction));
  host.Planned(Axis::DecAlt, decAlt.direction, decAlt.pulses);
  host.Planned(Axis::RaAz, raAz.direction, raAz.pulses);
  host.ShowCount(Axis::RaAz, raAz.pulses);
  host.ShowCount(Axis::DecAlt, decAlt.pulses);

  const uint8_t rest = RestByte(raAz.direction, decAlt.direction);
  PassResult result;
  bool stopped = false, writeFailed = false;
  Lane dec{Axis::DecAlt, decAlt.pulses, kStepDecAltBit};
  Lane ra{Axis::RaAz, raAz.pulses, kStepRaAzBit};
  if (request.axesTogether) {
    const bool decLeads = dec.total >= ra.total;
    Sweep(decLeads ? dec : ra, decLeads ? ra : dec, rest, request, port, host, pauser, stopped, writeFailed);
  } else {
    Lane none{Axis::RaAz, 0, 0};
    Sweep(dec, none, rest, request, port, host, pauser, stopped, writeFailed);
    if (!stopped) Sweep(ra, none, rest, request, port, host, pauser, stopped, writeFailed);
  }
  result.pulsesDecAlt = dec.emitted;
  result.pulsesRaAz = ra.emitted;
  result.completed = !stopped;
  result.writeFailed = writeFailed;

  steps.doneDecAlt = sky::Tagged::Float64(SignOf(a) * static_cast<double>(result.pulsesDecAlt));
  steps.doneRaAz = sky::Tagged::Float64(SignOf(b) * static_cast<double>(result.pulsesRaAz));
  steps.nudgeDecAlt = 0;
  steps.nudgeRaAz = sky::Tagged::Int16(0);
  if (writeFailed) {
    const double keptDecAlt = KeptNudge(nudgeDecAlt, a, decAlt.pulses - result.pulsesDecAlt);
    const double keptRaAz = KeptNudge(nudgeRaAz, b, raAz.pulses - result.pulsesRaAz);
    steps.nudgeDecAlt = sky::StoreInt16Clamped(keptDecAlt);
    if (keptRaAz != 0) steps.nudgeRaAz = sky::Tagged::Whole(static_cast<int64_t>(keptRaAz));
  }
  return result;
}

}  // namespace drive
