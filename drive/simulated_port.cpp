/*
 * Keeps a port in memory: an accepted write stores the byte, hands it to both axes to count steps,
 * and then calls the listener. The low phase of each axis is plain data that only writes touch,
 * while the counts, the data byte and the switch are atomic for readers on other threads.
 * hasError_ and hasListener_ spare a write the mutexes when there is nothing to clear or to call.
 */
#include "drive/simulated_port.h"

#include <utility>

namespace drive {

SimulatedPort::SimulatedPort(const PortTableRow& row, std::string whyNotHardware)
    : row_(row), whyNotHardware_(std::move(whyNotHardware)) {}

bool SimulatedPort::Open() {
  open_ = true;
  ClearError();
  return true;
}

void SimulatedPort::ClearError() {
  if (!hasError_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(errorMutex_);
  lastError_.clear();
  hasError_.store(false, std::memory_order_release);
}

void SimulatedPort::SetChangeListener(std::function<void()> listener) {
  std::lock_guard lock(listenerMutex_);
  changeListener_ = std::move(listener);
  hasListener_.store(static_cast<bool>(changeListener_), std::memory_order_release);
}

// The data byte, the step counts and a half-finished low phase are kept, so a later Open carries
// on from them.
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
  ClearError();
  if (address == row_.dataPort) return DataByte();
  return DriveEnabled() ? uint8_t{0x00} : kDriveDisabledBit;
}

bool SimulatedPort::Write(uint16_t address, uint8_t value) {
  if (address != row_.dataPort) {
    return Refuse("bez zapisu pod adresem " + std::to_string(address) + ": zapisywany jest tylko rejestr danych " +
                  std::to_string(row_.dataPort));
  }
  if (!open_) return Refuse("port nie jest otwarty");
  ClearError();
  // The byte and both counts are stored before the listener runs, so it sees the state after this
  // write.
  data_.store(value, std::memory_order_release);
  raAz_.Take(value);
  decAlt_.Take(value);
  writeCount_.fetch_add(1, std::memory_order_acq_rel);
  if (hasListener_.load(std::memory_order_acquire)) {
    // The listener runs with the mutex held, so once SetChangeListener returns the old one is no
    // longer running. A listener must not call SetChangeListener itself, as the mutex is not
    // recursive.
    std::lock_guard lock(listenerMutex_);
    if (changeListener_) changeListener_();
  }
  return true;
}

std::string SimulatedPort::Name() const { return "symulacja"; }

std::string SimulatedPort::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void SimulatedPort::Axis::Take(uint8_t byte) {
  if ((byte & stepBit) == 0) {
    low = true;
    directionWhileLow = (byte & directionBit) != 0;
  } else if (low) {
    // Ending the low phase keeps further high bytes from counting. Direction 1 then 0 while low,
    // followed by a high byte with direction 1, gives -1: the rising byte's own direction is
    // ignored.
    low = false;
    steps.fetch_add(directionWhileLow ? 1 : -1, std::memory_order_acq_rel);
  }
}

// The result is false in every case, so Write can return it directly.
bool SimulatedPort::Refuse(const std::string& why) {
  std::lock_guard lock(errorMutex_);
  lastError_ = std::string(row_.portName) + " (symulacja): " + why;
  hasError_.store(true, std::memory_order_release);
  return false;
}

}  // namespace drive
