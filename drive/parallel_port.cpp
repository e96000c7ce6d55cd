/*
 * Holds the two rows of the port table and finds one by selector or register address.
 */
#include "drive/parallel_port.h"

namespace drive {

namespace {

constexpr PortTableRow kLpt1{0, 888, 889, "LPT1", "/dev/parport0"};
constexpr PortTableRow kLpt2{1, 632, 633, "LPT2", "/dev/parport1"};

}  // namespace

// The rows have static storage, so callers may keep the reference or compare its address.
const PortTableRow& PortRow(int16_t portSelect) { return portSelect == 0 ? kLpt1 : kLpt2; }

std::optional<PortTableRow> PortRowForAddress(uint16_t address) {
  for (const PortTableRow* row : {&kLpt1, &kLpt2}) {
    if (address == row->dataPort || address == row->statusPort) return *row;
  }
  return std::nullopt;
}

}  // namespace drive
