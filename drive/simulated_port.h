#pragma once
// A parallel port without hardware, live whenever the ppdev device cannot be
// opened or claimed. It keeps the data register, offers the drive-enable
// switch that a real port reads on pin 15, and decodes the step and direction
// lines into a mount that counts steps per axis.

#include "drive/parallel_port.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace drive {

// The switch and the counts may be read and the switch set from any thread
// while a pass writes on the drive thread; reads, writes, Open and Close
// come from one thread at a time.
class SimulatedPort final : public ParallelPort {
 public:
  // whyNotHardware: why the real device could not be used, for the operator.
  explicit SimulatedPort(const PortTableRow& row, std::string whyNotHardware = {});

  bool Open() override;
  void Close() override;
  // The status register reads 0x08 while the drive is off, 0x00 while it is
  // on; the data register reads back the last byte written.
  std::optional<uint8_t> Read(uint16_t address) override;
  // Only the data register is written.
  bool Write(uint16_t address, uint8_t value) override;
  // "symulacja"
  std::string Name() const override;
  std::string LastError() const override;

  // The drive-enable switch; off at start.
  void SetDriveEnabled(bool on) { driveEnabled_.store(on, std::memory_order_release); }
  bool DriveEnabled() const { return driveEnabled_.load(std::memory_order_acquire); }

  // Steps counted per axis: one for each return of the step line from low to
  // high, +1 when the axis's direction bit was 1 in the last byte that held
  // the line low, -1 when it was 0. The register starts at 0, but the mount
  // is switched on with the port and takes its step inputs as idle until it
  // sees a line go low: only whole low phases count.
  int64_t StepsRaAz() const { return raAz_.steps.load(std::memory_order_acquire); }
  int64_t StepsDecAlt() const { return decAlt_.steps.load(std::memory_order_acquire); }
  uint8_t DataByte() const { return data_.load(std::memory_order_acquire); }
  // The mount moved by hand: both counters take the given values. Only
  // while no pass runs.
  void SetSteps(int64_t raAz, int64_t decAlt) {
    raAz_.steps.store(raAz, std::memory_order_release);
    decAlt_.steps.store(decAlt, std::memory_order_release);
  }
  // Writes accepted so far.
  int64_t WriteCount() const { return writeCount_.load(std::memory_order_acquire); }
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }
  const std::string& FallbackReason() const { return whyNotHardware_; }

  // Called after each accepted write, on the thread that wrote.
  void SetChangeListener(std::function<void()> listener);

 private:
  struct Axis {
    uint8_t stepBit;
    uint8_t directionBit;
    bool low = false;
    bool directionWhileLow = false;
    std::atomic<int64_t> steps{0};
    void Take(uint8_t byte);
  };

  bool Refuse(const std::string& why);

  PortTableRow row_;
  std::string whyNotHardware_;
  std::atomic<bool> open_{false};
  std::atomic<bool> driveEnabled_{false};
  std::atomic<uint8_t> data_{0};
  std::atomic<int64_t> writeCount_{0};
  Axis raAz_{kStepRaAzBit, kDirRaAzBit};
  Axis decAlt_{kStepDecAltBit, kDirDecAltBit};
  mutable std::mutex errorMutex_;
  std::string lastError_;
  std::atomic<bool> hasError_{false};
  std::mutex listenerMutex_;
  std::function<void()> changeListener_;
  std::atomic<bool> hasListener_{false};
  void ClearError();
};

}  // namespace drive
