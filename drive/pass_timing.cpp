/*
 * Adds up the pause iterations of the pulses a pass has yet to emit and converts them to
 * nanoseconds.
 */
#include "drive/pass_timing.h"

#include <algorithm>

namespace drive {

int64_t PauseIterationsLeft(int64_t total, int64_t emitted, int16_t delay, int32_t rampSteps) {
  // From the ramp's length counted from both ends the factor is 0: those
  // pulses cruise at 10 x "Delta" and are counted together.
  const int64_t ramp = std::clamp<int64_t>(rampSteps, kDefaultRampSteps, kMaxRampSteps);
  const int64_t cruise = 10 * static_cast<int64_t>(delay);
  int64_t sum = 0;
  for (int64_t done = std::max<int64_t>(emitted, 0) + 1; done <= total; ++done) {
    const int64_t left = total - done + 1;
    if (done >= ramp && left >= ramp) {
      // With a ramp of 100 and 1000 pulses in all, pulses 100 to 901 cruise: 802 of them, added in
      // one go. The loop's own increment then moves on to pulse 902, the first to slow down.
      const int64_t lastCruising = total - ramp + 1;
      sum += (lastCruising - done + 1) * cruise;
      done = lastCruising;
      continue;
    }
    sum += PauseIterations(done, left, delay, rampSteps);
  }
  return sum;
}

int64_t PassNanosecondsLeft(const std::array<int64_t, 2>& total, const std::array<int64_t, 2>& emitted, int16_t delay,
                            int32_t rampSteps, bool axesTogether) {
  int64_t iterations = 0;
  if (axesTogether) {
    // The longer axis by its whole move, not by what is left; on a tie Dec/Alt leads.
    const std::size_t lead = total[0] >= total[1] ? 0 : 1;
    iterations = PauseIterationsLeft(total[lead], emitted[lead], delay, rampSteps);
  } else {
    for (std::size_t i = 0; i < 2; ++i) iterations += PauseIterationsLeft(total[i], emitted[i], delay, rampSteps);
  }
  return iterations * kNanosecondsPerIteration;
}

}  // namespace drive
