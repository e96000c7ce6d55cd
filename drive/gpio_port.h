#pragma once
// A port of the table on a single-board computer's GPIO header: the four
// bits of the data byte drive four output lines, set together in one call
// for every byte written, and the drive-enable input is one line read as
// bit 3 of the status byte. Only the lines named in the configuration are
// ever requested or driven.

#include "drive/gpio_chip.h"
#include "drive/parallel_port.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace drive {

// One line: its offset on the chip and the level that means "1" (for the
// enable input: "drive on").
struct GpioLine {
  unsigned offset = 0;
  bool activeLow = false;
};

struct GpioPortConfig {
  std::string chipPath = "/dev/gpiochip0";
  // Data bits 0..3 in order: Dec/Alt direction, Dec/Alt step, Ra/Az step,
  // Ra/Az direction. Active high: the line's level is the bit, as on the
  // parallel port's pins.
  std::array<GpioLine, 4> data{};
  // Active low by default, as pin 15: a low level is "drive on". The line is
  // pulled towards its inactive level, so a cut wire reads "drive off".
  GpioLine enable{0, true};
};

// The configuration keys of the lines, in the order above, then the input.
inline constexpr std::array<const char*, 5> kGpioLineKeys = {"dir_dec_alt", "step_dec_alt", "step_ra_az", "dir_ra_az",
                                                             "enable"};

class GpioPort final : public ParallelPort {
 public:
  // A null library means the real one.
  GpioPort(const PortTableRow& row, GpioPortConfig config, std::shared_ptr<GpioLibrary> library = nullptr);
  ~GpioPort() override;
  GpioPort(const GpioPort&) = delete;
  GpioPort& operator=(const GpioPort&) = delete;

  // Opens the chip, checks that every line exists and is free, and requests
  // them, the outputs at the idle byte's levels. On failure nothing stays
  // requested and LastError says why (no chip, no permission: the gpio
  // group, a line out of range, a line another program holds).
  bool Open() override;
  void Close() override;
  // The status register: 0x08 while the enable input is inactive (drive
  // off), 0x00 while it is active; the data register: the last byte written.
  std::optional<uint8_t> Read(uint16_t address) override;
  // The data register only: the four lines at once.
  bool Write(uint16_t address, uint8_t value) override;
  // "GPIO gpiochip0"
  std::string Name() const override;
  std::string LastError() const override { return lastError_; }

  bool IsOpen() const { return chip_ != nullptr; }

 private:
  std::string Where() const;
  bool Fail(const std::string& why);
  bool CheckLines();

  PortTableRow row_;
  GpioPortConfig config_;
  std::shared_ptr<GpioLibrary> library_;
  std::unique_ptr<GpioChip> chip_;
  std::string chipName_;
  uint8_t data_ = kIdleDataByte;
  std::string lastError_;
};

}  // namespace drive
