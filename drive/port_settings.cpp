/*
 * Turns the key and value pairs of the settings group into a PortSettings, and that into a factory
 * that picks a backend for each port. Checking stops at the first problem, whose text lands in
 * settings.problem. The factory looks at that text before anything else and, when it is not empty,
 * gives the port a SimulatedPort that carries it. The GPIO values are read only when a port asks
 * for gpio; the names of the keys are checked in either case.
 */
#include "drive/port_settings.h"

#include "drive/simulated_port.h"

#include <charconv>
#include <optional>
#include <utility>

namespace drive {

namespace {

constexpr char kWhere[] = "orbitrak.conf [port]: ";
constexpr std::array<const char*, 2> kPortKeys = {"lpt1", "lpt2"};

bool KnownKey(const std::string& key) {
  if (key == "gpio_chip") return true;
  for (const char* k : kPortKeys) {
    if (key == k) return true;
  }
  for (const char* k : kGpioLineKeys) {
    if (key == k || key == std::string(k) + "_active") return true;
  }
  return false;
}

// The whole text must be one plain decimal number. from_chars takes no blanks and no sign here,
// and stopping before the end counts as failure: "17" gives 17, while "17a", "-1", " 17" and
// "70000" give nothing.
std::optional<unsigned> LineNumber(const std::string& text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty() || value > 65535) return std::nullopt;
  return value;
}

// Reads one line and its active level into `line`; the problem, if any.
std::string ReadLine(const std::map<std::string, std::string>& group, const std::string& key, GpioLine& line) {
  const auto number = group.find(key);
  if (number == group.end()) return std::string(kWhere) + "brak klucza " + key + " (numer linii GPIO)";
  const std::optional<unsigned> offset = LineNumber(number->second);
  if (!offset) return std::string(kWhere) + key + "=" + number->second + " nie jest numerem linii";
  line.offset = *offset;
  const auto active = group.find(key + "_active");
  // Without an "_active" key the line keeps the level it came with in the GpioPortConfig.
  if (active == group.end()) return {};
  if (active->second != "high" && active->second != "low") {
    return std::string(kWhere) + key + "_active=" + active->second + ": dozwolone high i low";
  }
  line.activeLow = active->second == "low";
  return {};
}

std::string ReadGpio(const std::map<std::string, std::string>& group, GpioPortConfig& gpio) {
  if (const auto chip = group.find("gpio_chip"); chip != group.end()) {
    if (chip->second.empty()) return std::string(kWhere) + "gpio_chip jest pusty";
    gpio.chipPath = chip->second;
  }
  // Indexes 0 to 3 of kGpioLineKeys go to the same index of gpio.data, and a later one goes to
  // gpio.enable, so the order of the keys must match the order of data.
  for (std::size_t k = 0; k < kGpioLineKeys.size(); ++k) {
    GpioLine& line = k < 4 ? gpio.data[k] : gpio.enable;
    if (std::string problem = ReadLine(group, kGpioLineKeys[k], line); !problem.empty()) return problem;
  }
  // One line cannot carry two signals. Starting b at a + 1 compares each pair once and never a key
  // with itself: step_ra_az=22 with enable=22 is refused, naming both keys.
  for (std::size_t a = 0; a < kGpioLineKeys.size(); ++a) {
    for (std::size_t b = a + 1; b < kGpioLineKeys.size(); ++b) {
      const unsigned first = a < 4 ? gpio.data[a].offset : gpio.enable.offset;
      const unsigned second = b < 4 ? gpio.data[b].offset : gpio.enable.offset;
      if (first == second) {
        return std::string(kWhere) + "linia " + std::to_string(first) + " podana dwa razy (" + kGpioLineKeys[a] +
               " i " + kGpioLineKeys[b] + ")";
      }
    }
  }
  return {};
}

}  // namespace

PortSettings ReadPortSettings(const std::map<std::string, std::string>& group) {
  PortSettings settings;
  // This runs before the ports are looked at, so a misspelt key is a problem even when both ports
  // stay on ppdev.
  for (const auto& [key, value] : group) {
    if (!KnownKey(key)) {
      settings.problem = std::string(kWhere) + "nieznany klucz „" + key + "”";
      return settings;
    }
  }
  bool anyGpio = false;
  for (std::size_t port = 0; port < kPortKeys.size(); ++port) {
    const auto it = group.find(kPortKeys[port]);
    // A missing key leaves the default backend, ppdev. The comparison is exact, so "GPIO" is
    // refused below.
    if (it == group.end() || it->second == "ppdev") continue;
    if (it->second != "gpio") {
      settings.problem = std::string(kWhere) + kPortKeys[port] + "=" + it->second + ": dozwolone ppdev i gpio";
      return settings;
    }
    settings.backends[port] = PortBackend::Gpio;
    anyGpio = true;
  }
  if (anyGpio) settings.problem = ReadGpio(group, settings.gpio);
  return settings;
}

PortFactory ConfiguredPortFactory(PortSettings settings, std::shared_ptr<GpioLibrary> gpio,
                                  std::shared_ptr<PpdevSystem> ppdev) {
  PortFactory device = DefaultPortFactory(std::move(ppdev));
  return [settings = std::move(settings), gpio = std::move(gpio),
          device = std::move(device)](const PortTableRow& row) -> std::unique_ptr<ParallelPort> {
    // A copy, because the factory may be called again. The problem must come before the backends:
    // lpt1=gpio with a bad lpt2 leaves backends[0] at Gpio although the GPIO values were never
    // read.
    std::string reason = settings.problem;
    if (reason.empty()) {
      if (settings.backends[row.portSelect == 0 ? 0 : 1] == PortBackend::Ppdev) return device(row);
      auto port = std::make_unique<GpioPort>(row, settings.gpio, gpio);
      if (port->Open()) return port;
      // The text is taken while the port still exists; it is destroyed at the end of this block,
      // before the simulation is made.
      reason = port->LastError();
    }
    auto simulation = std::make_unique<SimulatedPort>(row, std::move(reason));
    simulation->Open();
    return simulation;
  };
}

}  // namespace drive
