/*
 * Reads one byte and reduces it to a flag, which the first assignment sets so that every early
 * return leaves it at 1.
 */
#include "drive/status_port.h"

#include <optional>

namespace drive {

bool ReadStatusPort(ParallelPort& port, sky::Tagged statusPort, int16_t& driveDisabled) {
  driveDisabled = 1;
  if (statusPort.isEmpty()) return false;
  const std::optional<int16_t> address = sky::StoreInt16(statusPort.value());
  // The cast would turn -1 into 65535.
  if (!address || *address <= 0) return false;
  const std::optional<uint8_t> status = port.Read(static_cast<uint16_t>(*address));
  if (!status) return false;
  driveDisabled = (*status & kDriveDisabledBit) != 0 ? 1 : 0;
  return true;
}

}  // namespace drive
