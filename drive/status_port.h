#pragma once
// The once-per-tick read of the drive-enable input.

#include "drive/parallel_port.h"
#include "sky/numeric.h"

#include <cstdint>

namespace drive {

// Reads the status register at statusPort (the tagged value stored into a
// 16-bit integer) and sets driveDisabled to bit 3 of the byte: 1 when set
// (motors not driven), 0 when clear. An address that is empty, 0, negative or
// does not fit in 16 bits is not read. Whenever no byte arrives, driveDisabled
// becomes 1: an unreadable switch never drives the motors. true when a byte
// was read.
bool ReadStatusPort(ParallelPort& port, sky::Tagged statusPort, int16_t& driveDisabled);

}  // namespace drive
