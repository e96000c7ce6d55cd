// The GPIO backend against the kernel's GPIO simulator (gpio-sim): a chip of
// eight lines made through configfs for the test, reached through libgpiod
// like a real board's. Needs the gpio-sim module and the right to write
// configfs (root, usually); skipped, with the reason, otherwise.

#include "drive/gpio_port.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace drive {
namespace {

namespace fs = std::filesystem;

const fs::path kConfigfs = "/sys/kernel/config/gpio-sim";

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text << '\n';
  out.flush();
  return static_cast<bool>(out);
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  return text;
}

// A live simulated chip, taken down at the end.
class SimulatedChip {
 public:
  // Empty when it could not be made; why() says why.
  SimulatedChip() {
    if (!fs::exists(kConfigfs)) {
      why_ = kConfigfs.string() + " does not exist (modprobe gpio-sim, configfs mounted)";
      return;
    }
    device_ = kConfigfs / ("orbitrak-test-" + std::to_string(::getpid()));
    std::error_code error;
    if (!fs::create_directory(device_, error) || !fs::create_directory(device_ / "bank0", error)) {
      why_ = "cannot create " + device_.string() + ": " + error.message();
      return;
    }
    if (!WriteText(device_ / "bank0" / "num_lines", "8") || !WriteText(device_ / "live", "1")) {
      why_ = "cannot bring " + device_.string() + " up";
      return;
    }
    const std::optional<std::string> dev = ReadText(device_ / "dev_name");
    const std::optional<std::string> chip = ReadText(device_ / "bank0" / "chip_name");
    if (!dev || !chip) {
      why_ = "the simulator names no chip";
      return;
    }
    chipName_ = *chip;
    lines_ = fs::path("/sys/devices/platform") / *dev / *chip;
  }
  ~SimulatedChip() {
    if (device_.empty()) return;
    WriteText(device_ / "live", "0");
    std::error_code ignored;
    fs::remove(device_ / "bank0", ignored);
    fs::remove(device_, ignored);
  }

  bool live() const { return !chipName_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& chipName() const { return chipName_; }
  std::string devicePath() const { return "/dev/" + chipName_; }
  // The level a line shows, as the simulator sees it.
  std::optional<bool> Level(unsigned line) const {
    const std::optional<std::string> v = ReadText(lines_ / ("sim_gpio" + std::to_string(line)) / "value");
    if (!v) return std::nullopt;
    return *v == "1";
  }
  // Drives an input line from outside, as a switch would.
  bool Pull(unsigned line, bool high) const {
    return WriteText(lines_ / ("sim_gpio" + std::to_string(line)) / "pull", high ? "pull-up" : "pull-down");
  }

 private:
  fs::path device_;
  fs::path lines_;
  std::string chipName_;
  std::string why_;
};

bool WaitForStatus(GpioPort& port, uint8_t status) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (port.Read(889) != std::optional<uint8_t>(status)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(GpioSimulator, DrivesTheNamedLinesAndReadsTheSwitch) {
  if (GpioLibrary::ApiName()[0] == '\0') GTEST_SKIP() << "built without libgpiod";
  SimulatedChip sim;
  if (!sim.live()) GTEST_SKIP() << "no kernel GPIO simulator: " << sim.why();

  GpioPortConfig config;
  config.chipPath = sim.devicePath();
  config.data = {GpioLine{1, false}, GpioLine{2, false}, GpioLine{3, true}, GpioLine{4, false}};
  config.enable = GpioLine{6, true};
  GpioPort port(PortRow(0), config);
  ASSERT_TRUE(port.Open()) << port.LastError();
  EXPECT_EQ(port.Name(), "GPIO " + sim.chipName());
  // Idle: both step bits 1 (line 3 active low, so low), directions 0.
  const bool idle[8] = {false, false, true, false, false, false, false, false};
  for (unsigned line : {1u, 2u, 3u, 4u}) EXPECT_EQ(sim.Level(line), std::optional<bool>(idle[line])) << line;

  struct Write {
    uint8_t byte;
    bool levels[4];  // lines 1..4
  };
  for (const Write w : {Write{0x0F, {true, true, false, true}}, Write{0x04, {false, false, false, false}},
                        Write{0x09, {true, false, true, true}}}) {
    ASSERT_TRUE(port.Write(888, w.byte)) << port.LastError();
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(sim.Level(k + 1), std::optional<bool>(w.levels[k])) << int(w.byte);
  }
  // Lines that were not named stay as the simulator made them.
  EXPECT_EQ(sim.Level(0), std::optional<bool>(false));
  EXPECT_EQ(sim.Level(7), std::optional<bool>(false));

  // The switch: low is "drive on" on an active-low enable line.
  ASSERT_TRUE(sim.Pull(6, false));
  EXPECT_TRUE(WaitForStatus(port, 0x00));
  ASSERT_TRUE(sim.Pull(6, true));
  EXPECT_TRUE(WaitForStatus(port, kDriveDisabledBit));

  // A second owner of the same lines is refused, and says who holds them.
  GpioPort second(PortRow(1), config);
  EXPECT_FALSE(second.Open());
  EXPECT_NE(second.LastError().find("zajęta przez program „orbitrak”"), std::string::npos) << second.LastError();
  port.Close();
  EXPECT_TRUE(second.Open()) << second.LastError();
}

}  // namespace
}  // namespace drive
