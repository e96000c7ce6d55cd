#pragma once
// The program's only contact with the parallel port: four operations, as the
// port I/O layer offers them, and the port table that ties the two supported
// ports to their register addresses.

#include <cstdint>
#include <optional>
#include <string>

namespace drive {

// One backend of the parallel port. All calls come from the window's thread.
class ParallelPort {
 public:
  virtual ~ParallelPort() = default;

  // Makes the registers reachable. false when the port cannot be used.
  virtual bool Open() = 0;
  // Gives the port back. Safe to call when not open, and more than once.
  virtual void Close() = 0;
  // Reads one byte at an I/O address; nullopt when the address is not one
  // this backend serves or the read failed.
  virtual std::optional<uint8_t> Read(uint16_t address) = 0;
  // Writes one byte at an I/O address; false when refused or failed. Returns
  // promptly: pulse timing is made between two writes.
  virtual bool Write(uint16_t address, uint8_t value) = 0;

  // What the status bar names as the live backend: "/dev/parport0", "symulacja".
  virtual std::string Name() const = 0;
  // The last failure in plain words, empty when the last call succeeded.
  virtual std::string LastError() const = 0;
};

// One row of the port table.
struct PortTableRow {
  int16_t portSelect;      // 0 = LPT1, 1 = LPT2
  uint16_t dataPort;       // I/O address of the data register (base)
  uint16_t statusPort;     // base + 1
  const char* portName;    // "LPT1", "LPT2": the text of Text13
  const char* devicePath;  // the Linux ppdev device of that port
};

// 0 gives LPT1 (888/889, /dev/parport0); any other selector gives LPT2
// (632/633, /dev/parport1).
const PortTableRow& PortRow(int16_t portSelect);

// The row whose data or status register lies at the address, if any.
std::optional<PortTableRow> PortRowForAddress(uint16_t address);

// Data byte layout.
inline constexpr uint8_t kDirDecAltBit = 0x01;   // pin 2
inline constexpr uint8_t kStepDecAltBit = 0x02;  // pin 3, active low
inline constexpr uint8_t kStepRaAzBit = 0x04;    // pin 4, active low
inline constexpr uint8_t kDirRaAzBit = 0x08;     // pin 5
// Written once whenever a port is opened, before any pass: both step lines
// high, both directions 0, so no driver sees an edge that is not a step.
inline constexpr uint8_t kIdleDataByte = kStepDecAltBit | kStepRaAzBit;
// Status byte: bit 3 is the drive-enable input on pin 15; set = drive off.
inline constexpr uint8_t kDriveDisabledBit = 0x08;

}  // namespace drive
