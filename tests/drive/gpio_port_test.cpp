/*
 * Runs the GPIO port backend against a fake chip, from the settings map to the levels on the
 * lines. A Rig supplies the chip and a ppdev that refuses to open, and its Library method turns
 * settings into a PortLibrary; the tests then inspect the state they share with the fake chip.
 * Settings and the fallback to simulation come first, then the idle state and the switch, then
 * whole passes on the drive thread through GpioPass. The pass tests clear the record or set the
 * write limit after Open, because opening itself writes the idle byte.
 */
#include "drive/gpio_port.h"

#include "drive/drive_thread.h"
#include "drive/port_library.h"
#include "drive/port_settings.h"
#include "drive/simulated_port.h"

#include "fake_gpio_chip.h"
#include "fake_ppdev.h"
#include "pass_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>

namespace drive {
namespace {

using Group = std::map<std::string, std::string>;

// The wiring of the example: LPT1 on five lines of gpiochip0.
Group Wiring() {
  // The four outputs stand in the order of the data bits: 17 is bit 0, 27 bit 1, 22 bit 2 and 23
  // bit 3.
  return {{"lpt1", "gpio"},      {"gpio_chip", "/dev/gpiochip0"},
          {"dir_dec_alt", "17"}, {"step_dec_alt", "27"},
          {"step_ra_az", "22"},  {"dir_ra_az", "23"},
          {"enable", "24"},      {"enable_active", "low"}};
}

// The members depend on their order: chip is made by library, so library must be declared first.
// Both fakes are shared with the port, so a test can change or inspect them while the port is
// open.
struct Rig {
  std::shared_ptr<FakeGpioLibrary> library = std::make_shared<FakeGpioLibrary>();
  std::shared_ptr<FakeGpioState> chip = library->Add("/dev/gpiochip0");
  std::shared_ptr<FakePpdev> ppdev = std::make_shared<FakePpdev>();
  // With no ppdev device to open, a port left on that backend falls back to the simulation.
  Rig() { ppdev->openResult = -ENOENT; }
  PortLibrary Library(const Group& group) {
    return PortLibrary(ConfiguredPortFactory(ReadPortSettings(group), library, ppdev));
  }
};

TEST(PortSettings, ReadsTheWiringWithItsActiveLevels) {
  Group g = Wiring();
  g["step_ra_az_active"] = "low";
  g["dir_dec_alt_active"] = "high";
  const PortSettings s = ReadPortSettings(g);
  EXPECT_EQ(s.problem, "");
  EXPECT_EQ(s.backends[0], PortBackend::Gpio);
  EXPECT_EQ(s.backends[1], PortBackend::Ppdev);
  EXPECT_EQ(s.gpio.chipPath, "/dev/gpiochip0");
  const unsigned offsets[4] = {17, 27, 22, 23};
  const bool activeLow[4] = {false, false, true, false};
  for (int bit = 0; bit < 4; ++bit) {
    EXPECT_EQ(s.gpio.data[bit].offset, offsets[bit]) << bit;
    EXPECT_EQ(s.gpio.data[bit].activeLow, activeLow[bit]) << bit;
  }
  EXPECT_EQ(s.gpio.enable.offset, 24u);
  EXPECT_TRUE(s.gpio.enable.activeLow);
  // No group: both ports on their ppdev devices.
  const PortSettings none = ReadPortSettings({});
  EXPECT_EQ(none.problem, "");
  EXPECT_EQ(none.backends[0], PortBackend::Ppdev);
  // Wiring keys without a GPIO port are left alone.
  Group unused = Wiring();
  unused.erase("lpt1");
  // The enable key is required once a port uses GPIO; erasing it here shows that it is not missed
  // otherwise.
  unused.erase("enable");
  EXPECT_EQ(ReadPortSettings(unused).problem, "");
}

struct BadCase {
  const char* name;
  std::map<std::string, std::string> change;  // an empty value erases the key
  // Left null where the settings alone are at fault or the chip's path or size is enough to
  // refuse.
  std::function<void(FakeGpioState&)> chip;   // how the chip refuses, if it does
  const char* reason;                         // part of the message
};

class BadConfiguration : public testing::TestWithParam<BadCase> {};

// A bad configuration does not make Open fail: the port opens as a simulation and keeps the reason
// for the user.
TEST_P(BadConfiguration, GivesTheSimulationWithTheReasonAndDrivesNoLine) {
  const BadCase& c = GetParam();
  Rig rig;
  if (c.chip) c.chip(*rig.chip);
  Group g = Wiring();
  for (const auto& [key, value] : c.change) {
    if (value.empty()) {
      g.erase(key);
    } else {
      g[key] = value;
    }
  }
  PortLibrary port = rig.Library(g);
  ASSERT_TRUE(port.Open());
  ASSERT_NE(port.Simulation(), nullptr);
  EXPECT_EQ(port.Describe(), "LPT1: symulacja");
  EXPECT_NE(port.FallbackReason().find(c.reason), std::string::npos) << port.FallbackReason();
  EXPECT_TRUE(rig.chip->changes.empty());
  // The refusal must come before any line is requested. For the held enable line this matters
  // doubly, because the fake's Request looks at the outputs alone; the holder has to be found
  // through LineUser.
  EXPECT_EQ(rig.chip->requests, 0);
  // The simulation takes the pass; no line moves.
  port.Simulation()->SetDriveEnabled(true);
  RecordingHost host;
  CountingPauser pauser;
  StepState steps;
  DriveSteps(Request(5.0, -3.0), steps, port, host, pauser);
  // The simulation's counter has the opposite sign to the request: +5 on Dec/Alt ends at -5.
  EXPECT_EQ(port.Simulation()->StepsDecAlt(), -5);
  EXPECT_TRUE(rig.chip->changes.empty());
}

// The fake chip has 54 lines, numbered 0 to 53, so 54 is the first offset out of range.
INSTANTIATE_TEST_SUITE_P(
    Port, BadConfiguration,
    testing::Values(
        BadCase{"MissingChip", {{"gpio_chip", "/dev/gpiochip7"}}, nullptr, "nie ma układu /dev/gpiochip7"},
        BadCase{"NoPermission", {}, [](FakeGpioState& s) { s.openError = -EACCES; }, "grupy gpio"},
        BadCase{"LineOutOfRange", {{"step_ra_az", "54"}}, nullptr, "linia 54 (step_ra_az) poza zakresem"},
        BadCase{"LineHeldByAnotherProgram",
                {},
                [](FakeGpioState& s) { s.heldByOthers[24] = "pigpiod"; },
                "linia 24 (enable) jest zajęta przez program „pigpiod”"},
        BadCase{"SameLineTwice", {{"dir_ra_az", "17"}}, nullptr, "linia 17 podana dwa razy (dir_dec_alt i dir_ra_az)"},
        BadCase{"UnknownKey", {{"step_dec", "5"}}, nullptr, "nieznany klucz „step_dec”"},
        BadCase{"MissingLine", {{"enable", ""}}, nullptr, "brak klucza enable"},
        BadCase{"NotANumber", {{"dir_dec_alt", "GPIO17"}}, nullptr, "dir_dec_alt=GPIO17 nie jest numerem linii"},
        BadCase{"NegativeLine", {{"dir_dec_alt", "-1"}}, nullptr, "dir_dec_alt=-1 nie jest numerem linii"},
        BadCase{"UnknownActiveLevel", {{"enable_active", "0"}}, nullptr, "enable_active=0: dozwolone high i low"},
        BadCase{"UnknownBackend", {{"lpt1", "gpio0"}}, nullptr, "lpt1=gpio0: dozwolone ppdev i gpio"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(GpioPort, TheStatusRowNamesTheChipAndTheOtherPortKeepsItsDevice) {
  Rig rig;
  PortLibrary port = rig.Library(Wiring());
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.Describe(), "LPT1: GPIO gpiochip0");
  EXPECT_EQ(port.Simulation(), nullptr);
  // SelectPort closes the current port and opens the other without a further call to Open, which
  // is why the releases and requests below change.
  port.SelectPort(1);
  EXPECT_EQ(port.Describe(), "LPT2: symulacja");
  EXPECT_NE(port.FallbackReason().find("/dev/parport1"), std::string::npos);
  EXPECT_EQ(rig.chip->releases, 1);  // the lines were given back
  port.SelectPort(0);
  EXPECT_EQ(port.Describe(), "LPT1: GPIO gpiochip0");
  // One request from Open and one from coming back to this port.
  EXPECT_EQ(rig.chip->requests, 2);
}

TEST(GpioPort, OpensAtTheIdleByteAndReadsTheEnableLineAsTheSwitch) {
  struct Case {
    bool activeLow;
    bool level;
    int status;
  };
  // Status 0x08 means drive off. An active-low line at low level is active, so the drive is on and
  // the status is 0x00; the same level on an active-high line gives 0x08.
  for (const Case c :
       {Case{true, false, 0x00}, Case{true, true, 0x08}, Case{false, true, 0x00}, Case{false, false, 0x08}}) {
    Rig rig;
    Group g = Wiring();
    g["enable_active"] = c.activeLow ? "low" : "high";
    PortLibrary port = rig.Library(g);
    ASSERT_TRUE(port.Open());
    // Set after Open, since the level is read afresh at each status read.
    rig.chip->inputLevel = c.level;
    EXPECT_EQ(port.Read(889), std::optional<uint8_t>(c.status)) << c.activeLow << c.level;
    // Pulled towards "drive off", so a cut wire stops the motors.
    EXPECT_EQ(rig.chip->request->inputBias, c.activeLow ? GpioBias::PullUp : GpioBias::PullDown);
    EXPECT_EQ(rig.chip->request->input, 24u);
    const std::map<unsigned, bool> idle{{17, false}, {27, true}, {22, true}, {23, false}};
    // The whole map is compared, so the enable line must not turn up among the outputs. Both step
    // lines rest high and both direction lines low.
    EXPECT_EQ(rig.chip->levels, idle);
    EXPECT_EQ(port.Read(888), std::optional<uint8_t>(kIdleDataByte));
    EXPECT_FALSE(port.Write(889, 0));       // the status register is read only
    // Neither reading the data register back nor the refused status write reaches the chip.
    EXPECT_EQ(rig.chip->calls.size(), 1u);  // the idle byte written at open
  }
}

// A pass on the drive thread through the GPIO backend, the switch read from
// the enable line before every pulse.
struct GpioPass {
  // Must be declared before port, whose initializer calls rig.Library.
  Rig rig;
  PortLibrary port;
  explicit GpioPass(const Group& g) : port(rig.Library(g)) {}
  DriveThread::Outcome Run(const PassRequest& r, Pauser& pauser) {
    DriveThread thread(false);
    // The pass works on a lease of the port and a pointer to the pauser, so both must outlive the
    // wait below.
    if (!thread.Start({r, StepState{}, port.Lease(), &pauser, sky::Tagged::Int16(889), nullptr}) ||
        !thread.WaitForEnd(std::chrono::seconds(30))) {
      return {};
    }
    // Dereferenced only after WaitForEnd has reported the end of the pass.
    return *thread.TakeOutcome();
  }
};

struct TraceCase {
  const char* name;
  double decAlt, raAz;
  bool together;
  std::map<std::string, std::string> active;
};

class GpioTraces : public testing::TestWithParam<TraceCase> {};

// Runs one request twice, on the GPIO port and on a port that records bytes, and expects one
// SetOutputs call for each byte. Levels set together in one call keep a direction and its step
// from being seen apart.
TEST_P(GpioTraces, EveryByteIsOneCallWithTheSameFourLevelsInOrder) {
  const TraceCase& c = GetParam();
  Group g = Wiring();
  for (const auto& [key, value] : c.active) g[key] = value;
  GpioPass pass(g);
  ASSERT_TRUE(pass.port.Open());
  // The fake's enable line starts high, which is drive off for this active-low wiring, so the pass
  // would stop at once without this.
  pass.rig.chip->inputLevel = false;  // drive on
  pass.rig.chip->calls.clear();
  pass.rig.chip->changes.clear();
  PassRequest r = Request(c.decAlt, c.raAz);
  r.axesTogether = c.together;
  CountingPauser pauser;
  const DriveThread::Outcome o = pass.Run(r, pauser);
  EXPECT_EQ(o.cause, StopCause::None);

  // The same pass on a port that only keeps the bytes.
  TracePort trace;
  RecordingHost host;
  CountingPauser unused;
  StepState steps;
  DriveSteps(r, steps, trace, host, unused);
  ASSERT_FALSE(trace.bytes.empty());

  const auto& calls = pass.rig.chip->calls;
  ASSERT_EQ(calls.size(), trace.bytes.size());
  const std::array<GpioLine, 4> lines = ReadPortSettings(g).gpio.data;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    for (int bit = 0; bit < 4; ++bit) {
      // The inequality acts as an exclusive or: bit 1 on an active-low line gives true != true, so
      // the expected level is low; bit 0 on it gives high.
      const bool expected = (((trace.bytes[i] >> bit) & 1) != 0) != lines[bit].activeLow;
      ASSERT_EQ(calls[i].levels[bit], expected) << "write " << i << " bit " << bit;
    }
  }
  // Only the four named outputs ever change, in time order.
  const std::set<unsigned> named{17, 27, 22, 23};
  // Changes hold real level transitions, not calls: writing a level the line already has adds
  // nothing here.
  for (std::size_t i = 0; i < pass.rig.chip->changes.size(); ++i) {
    const auto& change = pass.rig.chip->changes[i];
    ASSERT_EQ(named.count(change.offset), 1u) << change.offset;
    if (i > 0) {
      ASSERT_GE(change.at, pass.rig.chip->changes[i - 1].at);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Port, GpioTraces,
    testing::Values(
        TraceCase{"OneAxisThenTheOther", 12.2, -7.5, false, {}}, TraceCase{"BothTogether", -30.0, 11.0, true, {}},
        TraceCase{"ActiveLowSteps", 9.0, 4.0, false, {{"step_dec_alt_active", "low"}, {"step_ra_az_active", "low"}}},
        TraceCase{
            "ActiveLowDirections", -3.0, -5.0, true, {{"dir_dec_alt_active", "low"}, {"dir_ra_az_active", "low"}}}),
    [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// Turns the enable line off (high, active low) at the pause of a pulse.
class SwitchOffPauser final : public Pauser {
 public:
  SwitchOffPauser(FakeGpioState& chip, int64_t at) : chip_(chip), at_(at) {}
  void Pause(int64_t) override {
    // Pause runs on the drive thread, so the level it sets is atomic. Counting first makes at_
    // one-based: 40 means during the fortieth pause.
    if (++paused_ == at_) chip_.inputLevel = true;
  }

 private:
  FakeGpioState& chip_;
  int64_t at_;
  int64_t paused_ = 0;
};

TEST(GpioPort, TheEnableLineAndAFailedWriteStopThePass) {
  {
    GpioPass pass(Wiring());
    ASSERT_TRUE(pass.port.Open());
    pass.rig.chip->inputLevel = false;
    SwitchOffPauser pauser(*pass.rig.chip, 40);
    const DriveThread::Outcome o = pass.Run(Request(100.0, 0.0), pauser);
    EXPECT_EQ(o.cause, StopCause::DriveSwitch);
    // The switch goes off during pulse 40, which has already passed its check; the check before
    // pulse 41 ends the pass.
    EXPECT_EQ(o.result.pulsesDecAlt, 40);  // the pulse under way ends whole
    EXPECT_EQ(o.steps.doneDecAlt.value(), 40);
  }
  {
    GpioPass pass(Wiring());
    ASSERT_TRUE(pass.port.Open());
    pass.rig.chip->inputLevel = false;
    // Each pulse takes two writes: pulses one and two use four, the third pulse's first write uses
    // the fifth, and the next returns -EIO. Set after Open so that the idle byte does not use one
    // up.
    pass.rig.chip->writesLeft = 5;  // the third pulse's second write fails
    CountingPauser pauser;
    const DriveThread::Outcome o = pass.Run(Request(10.0, 0.0), pauser);
    EXPECT_EQ(o.cause, StopCause::WriteFailed);
    EXPECT_TRUE(o.result.writeFailed);
    // The third pulse was begun but not finished, so it is not counted.
    EXPECT_EQ(o.result.pulsesDecAlt, 2);
    EXPECT_NE(pass.port.LastError().find("GPIO gpiochip0: zapis"), std::string::npos) << pass.port.LastError();
  }
}

}  // namespace
}  // namespace drive
