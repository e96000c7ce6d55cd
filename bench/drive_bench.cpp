// The control tick and the step pulses: what a tick costs when it only
// computes, how fast the pulses go at each "Delta", how steady the cruise is,
// and how punctual the real 50 ms timer is with the window shown.

#include "app/window/main_window.h"
#include "bench_rig.h"
#include "drive/drive_thread.h"
#include "drive/simulated_port.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Calls back on every timer event of the object it watches, before the
// object handles it.
class TimerWatch : public QObject {
 public:
  explicit TimerWatch(std::function<void()> onTimer) : onTimer_(std::move(onTimer)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) onTimer_();
    return false;
  }

 private:
  std::function<void()> onTimer_;
};

// How late each of `ticks` events of the 50 ms timer comes against the
// ideal schedule, in milliseconds, measured from the earliest one so that a
// late first tick does not hide the others' lateness. The timer event is
// seen before the tick runs, so the tick's own work does not count.
std::vector<double> TimerLatenessMs(QTimer* timer, int ticks) {
  std::vector<double> lateMs;
  lateMs.reserve(static_cast<std::size_t>(ticks));
  Clock::time_point first;
  int seen = 0;
  QEventLoop loop;
  TimerWatch watch([&] {
    const auto now = Clock::now();
    if (seen == 0) first = now;
    lateMs.push_back(
        std::chrono::duration<double, std::milli>(now - (first + seen * std::chrono::milliseconds(50))).count());
    if (++seen == ticks) loop.quit();
  });
  timer->installEventFilter(&watch);
  loop.exec();
  timer->removeEventFilter(&watch);
  const double earliest = *std::min_element(lateMs.begin(), lateMs.end());
  for (double& late : lateMs) late -= earliest;
  return lateMs;
}

void BM_HoldingTick(benchmark::State& state) {
  BenchRig rig;
  for (auto _ : state) rig.controller.ControlTick();
  benchmark::DoNotOptimize(rig.controller.state().model.modelAltitude);
}
BENCHMARK(BM_HoldingTick)->Unit(benchmark::kMicrosecond);

// Drive on, the same second of the clock: the model is on the object, so the
// tick computes, finds no whole step and emits nothing.
void BM_TrackingTickWithoutPulses(benchmark::State& state) {
  BenchRig rig;
  rig.sim->SetDriveEnabled(true);
  rig.controller.ControlTick();
  const int64_t writes = rig.sim->WriteCount();
  for (auto _ : state) rig.controller.ControlTick();
  if (rig.sim->WriteCount() != writes) state.SkipWithError("the tick emitted pulses");
}
BENCHMARK(BM_TrackingTickWithoutPulses)->Unit(benchmark::kMicrosecond);

// A pass of 10,000 Dec/Alt pulses through the simulated port at each "Delta".
// Reports pulses per second and the cruise period (pulses 496 to 9505,
// whose pause is 10 x "Delta") as median and 99th percentile.
void BM_PulseTrain(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  constexpr int kPulses = 10000;
  BenchRig rig;
  app::Controller& controller = rig.controller;
  rig.controller.controls().VScroll18.SetValue(delay);
  rig.sim->SetDriveEnabled(true);
  controller.ControlTick();
  std::vector<Clock::time_point> falls;
  falls.reserve(kPulses);
  rig.sim->SetChangeListener([&] {
    if ((rig.sim->DataByte() & 0x02) == 0) falls.push_back(Clock::now());
  });
  std::vector<double> cruise;
  double seconds = 0;
  int64_t pulses = 0;
  for (auto _ : state) {
    falls.clear();
    auto& model = controller.state().model;
    model.modelAltitude = sky::Tagged::Float64(controller.state().sky.targetAltitude.value() +
                                               (kPulses + 0.5) * controller.state().geometry.radPerStepDecAlt);
    const auto start = Clock::now();
    controller.ControlTick();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    pulses += static_cast<int64_t>(falls.size());
    for (int k = 496; k + 1 < kPulses - 494 && k + 1 < static_cast<int>(falls.size()); ++k) {
      cruise.push_back(std::chrono::duration<double, std::micro>(falls[k] - falls[k - 1]).count());
    }
  }
  state.counters["pulses_per_s"] = static_cast<double>(pulses) / seconds;
  const double median = Percentile(cruise, 0.5);
  state.counters["cruise_median_us"] = median;
  state.counters["cruise_p99_us"] = Percentile(cruise, 0.99);
  state.counters["cruise_us_per_delta"] = median / delay;
}
BENCHMARK(BM_PulseTrain)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 ticks of the real 50 ms timer with the window shown, tracking Vega
// at the sidereal rate through the simulated port: how late each tick starts
// against the ideal schedule, and the share of one core the program takes.
// Takes 100 s.
// Arguments: "Delta", ticks.
void BM_TimerLateness(benchmark::State& state) {
  const int kTicks = static_cast<int>(state.range(1));
  for (auto _ : state) {
    sky::SystemClock systemClock;
    BenchRig rig(&systemClock);
    rig.controller.drive().SetPassStartedHook({});
    rig.controller.controls().VScroll18.SetValue(static_cast<int>(state.range(0)));
    app::MainWindow window(rig.controller);
    window.show();
    rig.sim->SetDriveEnabled(true);
    const int64_t writesBefore = rig.sim->WriteCount();
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = Clock::now();
    QTimer* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    if (timer == nullptr) {
      state.SkipWithError("no Timer1");
      return;
    }
    const std::vector<double> lateMs = TimerLatenessMs(timer, kTicks);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    state.counters["cpu_percent_of_core"] = 100.0 * cpuSeconds / wallSeconds;
    state.counters["pulses"] = static_cast<double>(rig.sim->WriteCount() - writesBefore) / 2;
    std::vector<double> periodLate;
    for (std::size_t k = 1; k < lateMs.size(); ++k) periodLate.push_back(lateMs[k] - lateMs[k - 1]);
    state.counters["late_median_ms"] = Percentile(lateMs, 0.5);
    state.counters["late_p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["period_jitter_p99_ms"] = Percentile(periodLate, 0.99);
  }
}
BENCHMARK(BM_TimerLateness)->Args({1, 2000})->Args({5000, 1200})->Iterations(1)->Unit(benchmark::kSecond);

// Pulse trains on the drive thread itself, through the simulated port, at
// each "Delta", with and without real-time priority (second argument):
// pulses per second, the cruise period (median, 99th percentile and their
// ratio), and how long the step line stayed low against the pause's
// deadline of (factor + 10) x "Delta" x 16 ns (median ratio, cruise pulses).
void BM_DriveThreadCruise(benchmark::State& state) {
  const int delay = static_cast<int>(state.range(0));
  const bool realTime = state.range(1) != 0;
  const int pulses = delay >= 5000 ? 2000 : 10000;
  drive::DriveThread thread(realTime);
  thread.KeepCallerOffDriveProcessor();
  drive::SimulatedPort port(drive::PortRow(0));
  port.Open();
  port.SetDriveEnabled(true);
  std::vector<Clock::time_point> falls, rises;
  falls.reserve(pulses), rises.reserve(pulses);
  port.SetChangeListener([&] {
    ((port.DataByte() & drive::kStepDecAltBit) == 0 ? falls : rises).push_back(Clock::now());
  });
  std::vector<double> cruise, lowShare;
  double seconds = 0;
  int64_t emitted = 0;
  for (auto _ : state) {
    falls.clear(), rises.clear();
    drive::PassRequest request;
    request.stepsDecAlt = pulses + 0.5;
    request.stepDelay = static_cast<int16_t>(delay);
    request.dataPort = 888;
    const auto start = Clock::now();
    thread.Start({request, drive::StepState{}, std::shared_ptr<drive::ParallelPort>(std::shared_ptr<void>(), &port),
                  nullptr, sky::Tagged::Int16(889), nullptr});
    thread.WaitForEnd(std::chrono::seconds(120));
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    emitted += thread.TakeOutcome()->result.pulsesDecAlt;
    const double deadlineUs = 10.0 * delay * drive::kNanosecondsPerIteration / 1000.0;
    for (int k = 496; k + 1 < pulses - 494 && k < static_cast<int>(falls.size()); ++k) {
      cruise.push_back(std::chrono::duration<double, std::micro>(falls[k] - falls[k - 1]).count());
      lowShare.push_back(std::chrono::duration<double, std::micro>(rises[k] - falls[k]).count() / deadlineUs);
    }
  }
  const double median = Percentile(cruise, 0.5);
  state.counters["pulses_per_s"] = static_cast<double>(emitted) / seconds;
  state.counters["cruise_median_us"] = median;
  state.counters["cruise_p99_us"] = Percentile(cruise, 0.99);
  state.counters["p99_over_median"] = Percentile(cruise, 0.99) / median;
  state.counters["low_over_deadline"] = Percentile(lowShare, 0.5);
  state.counters["real_time"] = thread.RealTime() ? 1 : 0;
}
BENCHMARK(BM_DriveThreadCruise)
    ->ArgsProduct({{1, 10, 100, 1000, 5000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The 50 ms timer while a slew runs on the drive thread (70,000 pulses at
// "Delta" 1000, some 11 s, window shown): how late 200 ticks start, and the
// share of a core the window thread takes meanwhile.
void BM_TickLatenessDuringSlew(benchmark::State& state) {
  constexpr int kTicks = 200;
  for (auto _ : state) {
    BenchRig rig;
    rig.controller.drive().SetPassStartedHook({});
    rig.controller.controls().VScroll18.SetValue(1000);
    app::MainWindow window(rig.controller);
    window.show();
    auto& s = rig.controller.state();
    rig.sim->SetDriveEnabled(true);
    rig.controller.ControlTick();
    s.model.modelAltitude = sky::Tagged::Float64(s.sky.targetAltitude.value() + 70000.5 * s.geometry.radPerStepDecAlt);
    rig.controller.ControlTick();
    QTimer* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    if (timer == nullptr || !rig.controller.drive().slewing()) {
      state.SkipWithError("no slew");
      return;
    }
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto wall0 = Clock::now();
    const std::vector<double> lateMs = TimerLatenessMs(timer, kTicks);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
    state.counters["slew_outlasted_ticks"] = rig.controller.drive().slewing() ? 1 : 0;
    state.counters["late_median_ms"] = Percentile(lateMs, 0.5);
    state.counters["late_p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["window_thread_cpu_percent"] = 100.0 * cpu / wall;
    rig.sim->SetDriveEnabled(false);
    rig.controller.WaitForPass(std::chrono::seconds(5));
  }
}
BENCHMARK(BM_TickLatenessDuringSlew)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
