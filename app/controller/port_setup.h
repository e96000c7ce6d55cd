#pragma once
// What the program's settings file says about the hardware: which backend
// serves each port (its [port] group: the ppdev device or GPIO lines), and
// how a pass steps (both axes together or one after the other, the ramp's
// length). The backends are chosen once, at start, before the port opens.

#include "app/controller/status_board.h"
#include "drive/gpio_chip.h"
#include "drive/port_library.h"
#include "drive/step_generator.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace app {

class PortSetup {
 public:
  // A test's chips instead of the system's.
  void SetGpioLibrary(std::shared_ptr<drive::GpioLibrary> library) { gpio_ = std::move(library); }

  // Reads the [port] group of the settings file at `configPath`. A group
  // that names anything gives the (closed) port library the backends it
  // asks for; one that cannot be used as written runs every port on the
  // simulation, and the board says why under Cause::PortSetup. No group:
  // the port library keeps the backends it was made with.
  void Configure(const QString& configPath, drive::PortLibrary& port, StatusBoard& board);

  // From the [drive] group, as the settings store read it.
  void SetStepping(bool axesTogether, int rampSteps);
  bool axesTogether() const { return axesTogether_; }
  int32_t rampSteps() const { return rampSteps_; }

 private:
  std::shared_ptr<drive::GpioLibrary> gpio_;
  bool axesTogether_ = false;
  int32_t rampSteps_ = drive::kDefaultRampSteps;
};

}  // namespace app
