#include "drive/simulated_port.h"

#include <utility>

namespace drive {

SimulatedPort::SimulatedPort(const PortTableRow& row, std::string whyNotHardware)
    : row_(row), whyNotHardware_(std::move(whyNotHardware)) {}

bool SimulatedPort::Open() {
  open_ = true;
  lastError_.clear();
  return true;
}

void SimulatedPort::Close() { open_ = false; }

std::optional<uint8_t> SimulatedPort::Read(uint16_t address) {
  if (address != row_.dataPort && address != row_.statusPort) {
    Refuse("adres " + std::to_string(address) + " leży poza portem (" + std::to_string(row_.dataPort) + ", " +
           std::to_string(row_.statusPort) + ")");
    return std::nullopt;
  }
  if (!open_) {
    Refuse("port nie jest otwarty");
    return std::nullopt;
  }
  lastError_.clear();
  if (address == row_.dataPort) return data_;
  return driveEnabled_ ? uint8_t{0x00} : kDriveDisabledBit;
}

bool SimulatedPort::Write(uint16_t address, uint8_t value) {
  if (address != row_.dataPort) {
    return Refuse("bez zapisu pod adresem " + std::to_string(address) + ": zapisywany jest tylko rejestr danych " +
                  std::to_string(row_.dataPort));
  }
  if (!open_) return Refuse("port nie jest otwarty");
  lastError_.clear();
  data_ = value;
  ++writeCount_;
  raAz_.Take(value);
  decAlt_.Take(value);
  if (changeListener_) changeListener_();
  return true;
}

std::string SimulatedPort::Name() const { return "symulacja"; }

std::string SimulatedPort::LastError() const { return lastError_; }

void SimulatedPort::Axis::Take(uint8_t byte) {
  if ((byte & stepBit) == 0) {
    low = true;
    directionWhileLow = (byte & directionBit) != 0;
  } else if (low) {
    low = false;
    steps += directionWhileLow ? 1 : -1;
  }
}

bool SimulatedPort::Refuse(const std::string& why) {
  lastError_ = std::string(row_.portName) + " (symulacja): " + why;
  return false;
}

}  // namespace drive
