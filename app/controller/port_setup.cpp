/*
 * Chooses the port backends from the settings file and holds the stepping options for a pass.
 */
#include "app/controller/port_setup.h"

#include "drive/port_settings.h"
#include "storage/config_file.h"

#include <algorithm>

namespace app {

void PortSetup::Configure(const QString& configPath, drive::PortLibrary& port, StatusBoard& board) {
  const std::map<std::string, std::string> group = storage::ReadConfigGroup(configPath, QStringLiteral("port"));
  // Cleared before the empty check, so a group since removed also drops its old warning.
  board.Clear(Cause::PortSetup);
  if (group.empty()) return;
  const drive::PortSettings settings = drive::ReadPortSettings(group);
  if (!settings.problem.empty()) {
    board.Set(Cause::PortSetup,
              QString::fromStdString(settings.problem) + QStringLiteral("; porty działają w symulacji"));
    board.Publish();
  }
  // Reached after a problem too.
  port.SetFactory(drive::ConfiguredPortFactory(settings, gpio_));
}

void PortSetup::SetStepping(bool axesTogether, int rampSteps) {
  axesTogether_ = axesTogether;
  // The default is also the lower bound: a smaller value is raised to it.
  rampSteps_ =
      std::clamp(rampSteps, static_cast<int>(drive::kDefaultRampSteps), static_cast<int>(drive::kMaxRampSteps));
}

}  // namespace app
