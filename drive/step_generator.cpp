#include "drive/step_generator.h"

#include "sky/numeric.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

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
  if (length > kSleepAboveNanoseconds) clock_->SleepUntilNanoseconds(deadline - kSpinBeforeDeadlineNanoseconds);
  while (clock_->NowNanoseconds() < deadline) SpinHint();
}

int PauseFactor(int64_t stepsDone, int64_t stepsLeft) {
  const float m = stepsDone > 1000 && stepsLeft > 1000 ? 1000.0f : static_cast<float>(std::min(stepsDone, stepsLeft));
  const float factor = sky::StoreFloat32(sky::WholePart(1.0 / (m / 5.0 + 1.0) * 100.0));
  return static_cast<int>(factor);
}

int64_t PauseIterations(int64_t stepsDone, int64_t stepsLeft, int16_t delay) {
  const int64_t factor = PauseFactor(stepsDone, stepsLeft);
  return factor * delay + 10 * static_cast<int64_t>(delay);
}

void StepPause(int64_t stepsDone, int64_t stepsLeft, int16_t delay, Pauser& pauser) {
  pauser.Pause(PauseIterations(stepsDone, stepsLeft, delay));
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

// Emits the pulses of one axis; returns how many went out whole.
int64_t Pulses(Axis axis, int64_t n, uint8_t rest, uint8_t stepBit, const PassRequest& request, ParallelPort& port,
               PassHost& host, Pauser& pauser, bool& stopped, bool& writeFailed) {
  int64_t k = 0;
  for (int64_t i = n; i >= 1; --i) {
    if (!host.DriveStillEnabled()) {
      stopped = true;
      return k;
    }
    if (!port.Write(request.dataPort, static_cast<uint8_t>(rest - stepBit))) {
      stopped = writeFailed = true;
      return k;
    }
    StepPause(k + 1, i, request.stepDelay, pauser);
    if (!port.Write(request.dataPort, rest)) {
      stopped = writeFailed = true;
      // The step line is still low. Once more before the failure is told:
      // back at rest, the step its rise makes is one the model counts.
      if (!port.Write(request.dataPort, rest)) return k;
      ++k;
      host.PulsesEmitted(axis, k);
      host.ShowCount(axis, i);
      return k;
    }
    ++k;
    host.PulsesEmitted(axis, k);
    if (i % 10 == 0) host.ShowProgress(axis, i, n);
    host.ShowCount(axis, i);
  }
  return k;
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
  result.pulsesDecAlt =
      Pulses(Axis::DecAlt, decAlt.pulses, rest, kStepDecAltBit, request, port, host, pauser, stopped, writeFailed);
  if (!stopped) {
    result.pulsesRaAz =
        Pulses(Axis::RaAz, raAz.pulses, rest, kStepRaAzBit, request, port, host, pauser, stopped, writeFailed);
  }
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
