#pragma once
// How long what is left of a pass takes: the pauses of the pulses still to
// go, at the pass's "Delta" and ramp. The port's own time (a microsecond or
// so a write) is left out: it matters only at the smallest "Delta".

#include "drive/step_generator.h"

#include <array>
#include <cstdint>

namespace drive {

// Iterations of the pauses of one axis's pulses emitted + 1 .. total of a
// move of `total` pulses; 0 when none is left.
int64_t PauseIterationsLeft(int64_t total, int64_t emitted, int16_t delay, int32_t rampSteps = kDefaultRampSteps);

// Nanoseconds of the pauses still to come in a pass, its axes indexed 0
// Dec/Alt and 1 Ra/Az as the pass's progress gives them: one axis after the
// other, or with both axes together only the leading (longer) axis's pauses,
// among which the other's pulses fall.
int64_t PassNanosecondsLeft(const std::array<int64_t, 2>& total, const std::array<int64_t, 2>& emitted, int16_t delay,
                            int32_t rampSteps, bool axesTogether);

}  // namespace drive
