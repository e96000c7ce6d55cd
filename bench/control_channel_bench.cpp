// The control channel while the window ticks every 50 ms: the round trip of
// a position request ("STATE") from a client on another thread over the
// Unix-domain socket, holding and during a slew on the drive thread.

#include "app/servers/control_server.h"
#include "bench_rig.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Times a text request on a client thread while the calling thread turns the Qt event loop, which
// must keep running for the ticks and the server to be served. The client fills a batch of
// microseconds, raises a flag that ends the loop, and is joined before the batch is read. The
// server refers to the rig's controller, so the rig is declared first and destroyed last.
struct ControlRig {
  BenchRig rig;
  app::ControlServer server{rig.controller};
  QTimer ticks;
  std::string path = QDir(rig.dataFolder.path()).filePath("control.sock").toStdString();

  ControlRig() {
    // The hook set by BenchRig waits inside the tick for the pass to end, which would stall this
    // event loop for the length of a slew.
    rig.controller.drive().SetPassStartedHook({});  // passes run on the drive thread, as in the program
    QString error;
    server.ListenLocal(QString::fromStdString(path), &error);
    ticks.setInterval(50);
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [this] { rig.controller.ControlTick(); });
    ticks.start();
  }

  // The window's event loop until `done` (looked at every 5 ms) or `limit`.
  void Turn(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // Returns the same way whether `done` held or the limit ran out, so a caller that cares has to
    // look again.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    check.start(5);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // 400 position requests 2.5 ms apart: the microseconds of each.
  std::vector<double> RoundTrips() {
    std::atomic<bool> finished{false};
    std::vector<double> batch;
    std::thread client([&] {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      // A reply that stays away for 2 s makes recv fail, so the client ends with a shorter batch
      // instead of blocking the join.
      timeval timeout{2, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char buffer[1024];
        for (int i = 0; i < 400; ++i) {
          const auto sent = std::chrono::steady_clock::now();
          if (::send(fd, "STATE\n", 6, MSG_NOSIGNAL) != 6) break;
          bool line = false;
          // A stream may deliver the reply in pieces, so reading goes on until a newline arrives;
          // an error or a closed connection leaves `line` false and ends the requests.
          while (!line) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            line = std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr;
          }
          if (!line) break;
          batch.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count());
          // The pause follows the reply, so 400 requests spread over at least 1 s, or some 20
          // ticks.
          std::this_thread::sleep_for(std::chrono::microseconds(2500));
        }
      }
      ::close(fd);
      finished = true;
    });
    Turn([&] { return finished.load(); }, std::chrono::seconds(30));
    client.join();
    return batch;
  }
};

// With 400 samples the 99th percentile is index 395 of the sorted times, the fifth largest.
// Without samples both percentiles are 0, which only the count tells from a real result.
void Report(benchmark::State& state, const std::vector<double>& samples) {
  state.counters["median_us"] = Percentile(samples, 0.5);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.counters["samples"] = static_cast<double>(samples.size());
}

void BM_ControlChannelRoundTripHolding(benchmark::State& state) {
  ControlRig control;
  std::vector<double> samples;
  for (auto _ : state) {
    const std::vector<double> batch = control.RoundTrips();
    samples.insert(samples.end(), batch.begin(), batch.end());
  }
  Report(state, samples);
}
BENCHMARK(BM_ControlChannelRoundTripHolding)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same while a slew of 60,000 pulses at "Delta" 1000 runs.
void BM_ControlChannelRoundTripDuringSlew(benchmark::State& state) {
  ControlRig control;
  app::Controller& controller = control.rig.controller;
  controller.controls().VScroll18.SetValue(1000);
  std::vector<double> samples;
  int duringSlew = 0;
  for (auto _ : state) {
    auto& s = controller.state();
    // The extra half step keeps rounding in the sum from tipping the distance below 60,000 whole
    // steps.
    s.model.modelAltitude = sky::Tagged::Float64(s.sky.targetAltitude.value() + 60000.5 * s.geometry.radPerStepDecAlt);
    control.rig.sim->SetDriveEnabled(true);
    control.Turn([&] { return controller.drive().slewing(); }, std::chrono::seconds(5));
    const std::vector<double> batch = control.RoundTrips();
    // Read right after the last reply: 1 means the slew was still running then.
    if (controller.drive().slewing()) duringSlew = 1;
    control.rig.sim->SetDriveEnabled(false);
    control.Turn([&] { return !controller.drive().running(); }, std::chrono::seconds(5));
    samples.insert(samples.end(), batch.begin(), batch.end());
  }
  Report(state, samples);
  state.counters["slew_outlasted_client"] = duringSlew;
}
BENCHMARK(BM_ControlChannelRoundTripDuringSlew)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
