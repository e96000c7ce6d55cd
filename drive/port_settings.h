#pragma once
// Which backend serves each port of the table, as the [port] group of the
// program's settings file says: the ppdev device (the default) or GPIO lines
// through libgpiod, e.g.
//
//   [port]
//   lpt1=gpio
//   gpio_chip=/dev/gpiochip0
//   dir_dec_alt=17
//   step_dec_alt=27
//   step_ra_az=22
//   dir_ra_az=23
//   enable=24
//   enable_active=low
//
// Each line key may have a "<key>_active" of high or low beside it. A group
// that cannot be used as written runs every port on the simulation, with the
// reason: a misread wiring must not drive a line nobody named.

#include "drive/gpio_chip.h"
#include "drive/gpio_port.h"
#include "drive/port_library.h"
#include "drive/ppdev_port.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace drive {

enum class PortBackend { Ppdev, Gpio };

struct PortSettings {
  std::array<PortBackend, 2> backends{PortBackend::Ppdev, PortBackend::Ppdev};  // LPT1, LPT2
  GpioPortConfig gpio;                                                          // when a port is on GPIO
  // Empty when the group could be used; otherwise why not, for the operator.
  std::string problem;
};

// The keys and values of the [port] group, as written (no group: empty).
PortSettings ReadPortSettings(const std::map<std::string, std::string>& group);

// Per port: the simulation with the settings' problem when there is one;
// else the GPIO backend or the ppdev device, and the simulation with the
// reason when that cannot be opened. Null libraries mean the real ones.
PortFactory ConfiguredPortFactory(PortSettings settings, std::shared_ptr<GpioLibrary> gpio = nullptr,
                                  std::shared_ptr<PpdevSystem> ppdev = nullptr);

}  // namespace drive
