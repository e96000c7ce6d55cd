// The hardware as orbitrak.conf describes it, read at start: the GPIO
// backend of a port on a fake chip, what a bad [port] group shows, and how a
// pass steps.

#include "app/controller/controller.h"
#include "drive/fake_gpio_chip.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "qt_app.h"
#include "sky/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

namespace {

constexpr char kWiring[] =
    "[port]\nlpt1=gpio\ngpio_chip=/dev/gpiochip0\ndir_dec_alt=17\nstep_dec_alt=27\nstep_ra_az=22\n"
    "dir_ra_az=23\nenable=24\nenable_active=low\n";

// A controller started on the given orbitrak.conf, its GPIO on a fake chip.
struct Started {
  explicit Started(const std::string& config) {
    TestApplication();
    const QString path = QDir(folder.path()).filePath("orbitrak.conf");
    if (QFile file(path); file.open(QIODevice::WriteOnly)) file.write(config.c_str());
    controller.settings().SetDataFolder(folder.path());
    controller.settings().SetConfigFile(path);
    controller.settings().SetStarterCatalogue(QString());
    controller.portSetup().SetGpioLibrary(library);
    chip->inputLevel = false;  // the switch on
    controller.drive().SetPassStartedHook([this] { EXPECT_TRUE(controller.WaitForPass(std::chrono::seconds(60))); });
    controller.StartUp();
  }
  ~Started() { controller.ShutDown(); }
  bool SaysSomewhere(const std::string& text) const {
    return controller.status().messages().join(QStringLiteral("; ")).toStdString().find(text) != std::string::npos;
  }

  QTemporaryDir folder;
  std::shared_ptr<drive::FakeGpioLibrary> library = std::make_shared<drive::FakeGpioLibrary>();
  std::shared_ptr<drive::FakeGpioState> chip = library->Add("/dev/gpiochip0");
  // Without a [port] group: the simulation, whatever this machine has.
  drive::PortLibrary port{[](const drive::PortTableRow& row) {
    auto p = std::make_unique<drive::SimulatedPort>(row, "test");
    p->Open();
    return p;
  }};
  sky::FixedClock clock{sky::ClockReading{2026, 12, 22, 22, 0, 0}};
  app::Controller controller{port, clock, QLocale::c()};
};

TEST(PortSetup, APortOnGpioLinesDrivesThemAndSaysSo) {
  // A go-to of 100 steps in altitude and 40 in azimuth: 140 pulses one axis
  // after the other, 100 with both together.
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together);
    Started s(std::string(kWiring) + "[align]\nrefraction=0\n[drive]\naxesTogether=" + (together ? "1" : "0") + "\n");
    EXPECT_EQ(s.port.Describe(), "LPT1: GPIO gpiochip0");
    EXPECT_EQ(s.port.Simulation(), nullptr);
    EXPECT_EQ(s.chip->requests, 1);
    app::ControllerState& state = s.controller.state();
    s.controller.ControlTick();
    const std::size_t before = s.chip->calls.size();
    state.model.modelAltitude =
        sky::Tagged::Float64(state.sky.targetAltitude.value() + 100.5 * state.geometry.radPerStepDecAlt);
    state.model.modelAzimuth =
        sky::Tagged::Float64(state.sky.targetAzimuth.value() + 40.5 * state.geometry.radPerStepRaAz);
    s.controller.ControlTick();
    EXPECT_EQ(s.chip->calls.size() - before, 2u * (together ? 100 : 140));
    // On the step lines, and on no line that was not named.
    int falls = 0;
    for (const auto& change : s.chip->changes) {
      ASSERT_EQ((std::set<unsigned>{17, 27, 22, 23}.count(change.offset)), 1u) << change.offset;
      falls += (change.offset == 27 || change.offset == 22) && !change.level;
    }
    EXPECT_EQ(falls, 140);
    EXPECT_FALSE(s.SaysSomewhere("[port]"));
  }
}

TEST(PortSetup, ABadPortGroupRunsTheSimulationAndSaysWhy) {
  Started s(std::string(kWiring) + "step_ra=22\n");
  EXPECT_EQ(s.port.Describe(), "LPT1: symulacja");
  EXPECT_TRUE(s.SaysSomewhere("orbitrak.conf [port]: nieznany klucz „step_ra”; porty działają w symulacji"))
      << s.controller.status().messages().join("; ").toStdString();
  EXPECT_EQ(s.chip->requests, 0);
  EXPECT_TRUE(s.chip->changes.empty());
}

TEST(PortSetup, HowAPassStepsComesFromTheDriveGroup) {
  struct Case {
    const char* config;
    bool together;
    int ramp;
    bool named;  // the status bar names an unusable key
  };
  for (const Case c :
       {Case{"", false, 496, false}, Case{"[drive]\naxesTogether=1\nrampSteps=5000\n", true, 5000, false},
        Case{"[drive]\nrampSteps=30000\n", false, 496, true}, Case{"[drive]\naxesTogether=2\n", false, 496, true}}) {
    Started s(c.config);
    EXPECT_EQ(s.controller.portSetup().axesTogether(), c.together) << c.config;
    EXPECT_EQ(s.controller.portSetup().rampSteps(), c.ramp) << c.config;
    EXPECT_EQ(s.SaysSomewhere("nie do użycia"), c.named) << c.config;
    // No [port] group: the backends the port library was made with.
    EXPECT_EQ(s.port.Describe(), "LPT1: symulacja");
  }
}

}  // namespace
