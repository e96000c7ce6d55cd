// The GPIO backend through the fake chip of the tests: what the backend
// itself costs per byte written, how steady the cruise is at each "Delta" when
// every byte goes through it, and what stepping both axes together gains.
// A real chip adds its own cost per write (some 2 us on a Raspberry Pi 4, as
// users report) on top of these.

#include "bench_rig.h"
#include "drive/drive_thread.h"
#include "drive/gpio_port.h"

#include "../tests/drive/fake_gpio_chip.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// LPT1 on lines 17, 27, 22, 23 of a fake gpiochip0, the switch on line 24
// (active low) held on.
struct FakeBoard {
  std::shared_ptr<drive::FakeGpioLibrary> library = std::make_shared<drive::FakeGpioLibrary>();
  std::shared_ptr<drive::FakeGpioState> chip = library->Add("/dev/gpiochip0");
  std::shared_ptr<drive::GpioPort> port;
  static drive::GpioPortConfig Config() {
    drive::GpioPortConfig c;
    c.data = {drive::GpioLine{17}, drive::GpioLine{27}, drive::GpioLine{22}, drive::GpioLine{23}};
    c.enable = drive::GpioLine{24, true};
    return c;
  }
  FakeBoard() : port(std::make_shared<drive::GpioPort>(drive::PortRow(0), Config(), library)) {
    port->Open();
    chip->inputLevel = false;
  }
  // The times at which a step line went low.
  std::vector<Clock::time_point> Falls(unsigned line) const {
    std::vector<Clock::time_point> falls;
    for (const auto& change : chip->changes) {
      if (change.offset == line && !change.level) falls.push_back(change.at);
    }
    return falls;
  }
};

// One write through the backend and the fake chip.
void BM_GpioWriteCost(benchmark::State& state) {
  FakeBoard board;
  uint8_t byte = drive::kIdleDataByte;
  int64_t writes = 0;
  for (auto _ : state) {
    byte ^= drive::kStepDecAltBit;
    benchmark::DoNotOptimize(board.port->Write(888, byte));
    if (++writes % 100'000 == 0) board.chip->changes.clear(), board.chip->calls.clear();
  }
  state.SetItemsProcessed(writes);
}
BENCHMARK(BM_GpioWriteCost);

// A 10,000-pulse Dec/Alt pass on the drive thread (real-time priority when
// granted) through the backend: the cruise period between falls of the step
// line, median and 99th percentile, against the deadline's 10 x "Delta" x 16 ns
// plus the writes.
void BM_GpioCruise(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  constexpr int kPulses = 10'000;
  drive::DriveThread thread(true);
  thread.KeepCallerOffDriveProcessor();
  std::vector<double> cruise;
  for (auto _ : state) {
    FakeBoard board;
    board.chip->changes.reserve(4 * kPulses);
    drive::PassRequest request;
    request.stepsDecAlt = kPulses + 0.5;
    request.stepDelay = static_cast<int16_t>(delay);
    request.dataPort = 888;
    thread.Start({request, drive::StepState{}, board.port, nullptr, sky::Tagged::Int16(889), nullptr});
    thread.WaitForEnd(std::chrono::seconds(120));
    thread.TakeOutcome();
    const std::vector<Clock::time_point> falls = board.Falls(27);
    for (int k = 496; k + 1 < kPulses - 494 && k < static_cast<int>(falls.size()); ++k) {
      cruise.push_back(std::chrono::duration<double, std::micro>(falls[k] - falls[k - 1]).count());
    }
  }
  state.counters["deadline_us"] = 10.0 * delay * drive::kNanosecondsPerIteration / 1000.0;
  state.counters["cruise_median_us"] = Percentile(cruise, 0.5);
  state.counters["cruise_p99_us"] = Percentile(cruise, 0.99);
  state.counters["real_time"] = thread.RealTime() ? 1 : 0;
}
BENCHMARK(BM_GpioCruise)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A move of both axes, one after the other (third argument 0) or together
// (1), through the backend: how long it takes and the combined step rate.
// 20,000 pulses each at "Delta" 1000; and a 6 h go-to with the benchmark
// rig's gear (144-tooth worm, 3200 steps a motor turn: 115,200 pulses in
// hour angle, 76,800 for 60 degrees in declination) at "Delta" 100.
void BM_TwoAxisMove(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  const bool together = state.range(1) != 0;
  const int64_t raAz = state.range(2), decAlt = state.range(3);
  drive::DriveThread thread(true);
  thread.KeepCallerOffDriveProcessor();
  double seconds = 0;
  int64_t pulses = 0;
  for (auto _ : state) {
    FakeBoard board;
    board.chip->changes.reserve(4 * static_cast<std::size_t>(raAz + decAlt));
    drive::PassRequest request;
    request.stepsRaAz = static_cast<double>(raAz) + 0.5;
    request.stepsDecAlt = static_cast<double>(decAlt) + 0.5;
    request.stepDelay = static_cast<int16_t>(delay);
    request.dataPort = 888;
    request.axesTogether = together;
    const auto start = Clock::now();
    thread.Start({request, drive::StepState{}, board.port, nullptr, sky::Tagged::Int16(889), nullptr});
    thread.WaitForEnd(std::chrono::seconds(300));
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    const drive::PassResult r = thread.TakeOutcome()->result;
    pulses += r.pulsesRaAz + r.pulsesDecAlt;
  }
  state.counters["move_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["steps_per_s"] = static_cast<double>(pulses) / seconds;
}
BENCHMARK(BM_TwoAxisMove)
    ->Args({1000, 0, 20'000, 20'000})
    ->Args({1000, 1, 20'000, 20'000})
    ->Args({100, 0, 115'200, 76'800})
    ->Args({100, 1, 115'200, 76'800})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
