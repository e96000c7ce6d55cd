#pragma once
// The step generator: one pass per driving tick turns the model's fractional
// steps into whole step pulses on the data register, first every pulse of the
// Dec/Alt axis, then every pulse of the Ra/Az axis (or, as a setting, both
// axes in one sweep). Each pulse holds the axis's step line low for a counted
// pause that is long at both ends of a move and short in between: the
// motors' start and stop ramp.

#include "drive/drive_state.h"
#include "drive/parallel_port.h"

#include <cstdint>

namespace drive {

enum class Axis { DecAlt, RaAz };

// The pause of one pulse, given as a count of iterations: "Delta" times the
// ramp's factor plus ten.
class Pauser {
 public:
  virtual ~Pauser() = default;
  virtual void Pause(int64_t iterations) = 0;
};

// How long one iteration of the pause lasts, on every machine.
inline constexpr int64_t kNanosecondsPerIteration = 16;
// Pauses longer than this sleep first; shorter ones only spin.
inline constexpr int64_t kSleepAboveNanoseconds = 200'000;
// How long before its deadline a sleeping pause wakes to spin the rest:
// more than a wake-up takes at normal priority.
inline constexpr int64_t kSpinBeforeDeadlineNanoseconds = 100'000;

// The real pause: a deadline on the monotonic clock, iterations x 16 ns
// after the call, so that "Delta" means the same step rate on a desktop and
// on a small board. A long pause sleeps to shortly before its deadline and
// spins only the rest, so tracking leaves the core free.
class ClockPauser final : public Pauser {
 public:
  // The monotonic clock, in nanoseconds, as the pause reads and sleeps on it.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual int64_t NowNanoseconds() = 0;
    virtual void SleepUntilNanoseconds(int64_t deadline) = 0;
  };

  ClockPauser();  // on CLOCK_MONOTONIC
  explicit ClockPauser(Clock& clock) : clock_(&clock) {}
  void Pause(int64_t iterations) override;

 private:
  Clock* clock_;
};

// The ramp's length in pulses, counted from either end of a move to the
// first pulse at cruising speed: 496 unless set longer, for motors under a
// load that cannot follow so steep a start.
inline constexpr int32_t kDefaultRampSteps = 496;
inline constexpr int32_t kMaxRampSteps = 20'000;

// The ramp factor of a pulse: the whole part of 500 / (m + 5), where m is
// the smaller of the pulses done (this one included) and the pulses left
// (this one included), or 1000 when both exceed 1000. 83 at either end of a
// move, 0 from the 496th pulse from both ends on.
//
// A longer ramp (rampSteps 497..20,000; other values are held to 496..20,000)
// stretches the same curve: m is first mapped linearly from 1..rampSteps onto
// 1..496, so the factor is still 83 at either end, 1 on the pulse before the
// rampSteps-th and 0 from there on, passing every factor of the short ramp.
int PauseFactor(int64_t stepsDone, int64_t stepsLeft, int32_t rampSteps = kDefaultRampSteps);

// Iterations of the pause of one pulse: (factor + 10) x delay.
int64_t PauseIterations(int64_t stepsDone, int64_t stepsLeft, int16_t delay, int32_t rampSteps = kDefaultRampSteps);

// Pauses one pulse: PauseIterations counted on the pauser.
void StepPause(int64_t stepsDone, int64_t stepsLeft, int16_t delay, Pauser& pauser,
               int32_t rampSteps = kDefaultRampSteps);

// What a pass reports while it runs, and the emergency stop.
class PassHost {
 public:
  virtual ~PassHost() = default;
  // Read before every pulse: false stops the pass at once.
  virtual bool DriveStillEnabled() = 0;
  // The count box of the axis: the pulse count before the loops, then the
  // countdown after each pulse.
  virtual void ShowCount(Axis axis, int64_t count) = 0;
  // After every pulse whose countdown is a multiple of 10: the green bar
  // takes |1 - left / (total + 200)| of its red bar's width.
  virtual void ShowProgress(Axis axis, int64_t left, int64_t total) = 0;
  // Before the loops, per axis: the direction bit and the pulse count.
  virtual void Planned(Axis, int /*direction*/, int64_t /*pulses*/) {}
  // After every whole pulse: how many of the axis have gone out so far.
  virtual void PulsesEmitted(Axis, int64_t /*emitted*/) {}
};

// The green bar's width for a countdown of `left` in a move of `total`
// pulses: |1 - left / (total + 200)| of the red bar's, as a 32-bit float.
float ProgressWidth(float redWidth, int64_t left, int64_t total);

struct PassRequest {
  double stepsDecAlt = 0.0;  // from the model, signed, fractional
  double stepsRaAz = 0.0;
  int16_t mountType = 0;             // 1 = equatorial: "Odwrotna" reverses its declination
  bool declinationReversed = false;  // "Odwrotna" ticked
  int16_t stepDelay = 1;             // "Delta", 1..5000
  uint16_t dataPort = 0;             // the data register's address
  // Both axes in one sweep: the longer axis pulses as it would alone (its
  // ramp, its pauses), and the shorter one's pulses fall evenly among them
  // (Bresenham), its step bit going low in the same write as the longer
  // one's. A move then takes the longer axis's time, not the sum. Off: every
  // Dec/Alt pulse, then every Ra/Az pulse.
  bool axesTogether = false;
  int32_t rampSteps = kDefaultRampSteps;  // see PauseFactor
};

// The byte at rest: both step lines high, the direction bits of the pass.
uint8_t RestByte(int dirRaAz, int dirDecAlt);

struct PassResult {
  bool completed = true;     // false when the drive was switched off or a write failed
  bool writeFailed = false;  // a write to the data register failed
  int64_t pulsesDecAlt = 0;  // pulses emitted
  int64_t pulsesRaAz = 0;
};

// The pulses a pass will emit on both axes together, nudges included; 0 when
// both driven values lie in [0, 1).
int64_t PlannedPulses(const PassRequest& request, const StepState& steps);

// One pass. Adds the nudges to the driven values and clears them; leaves in
// `steps` the directions and the signed counts of the pulses actually
// emitted, which the model then advances by. A pass stopped by the drive
// switch or by a failed write ends at once and counts only whole pulses; when
// the write that ends a pulse fails, it is tried once more, and the pulse is
// whole (and counted) if that succeeds.
// After a failed write, the nudge steps that did not go out stay in
// `steps` for the next pass (the nudge rides on the end of its axis's move).
PassResult DriveSteps(const PassRequest& request, StepState& steps, ParallelPort& port, PassHost& host, Pauser& pauser);

}  // namespace drive
