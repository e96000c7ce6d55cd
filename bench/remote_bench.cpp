// The planetarium servers while the window ticks every 50 ms (holding ticks
// on the simulated port): the round trip of ":GR#" seen by a client on
// another thread, and the window thread's CPU time per tick period with
// clients connected against none; the same round trip, the tick's lateness
// and the window thread's CPU while Stellarium clients flood go-tos.

#include "app/controller/controller.h"
#include "bench_rig.h"
#include "app/servers/remote_server.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "remote/stellarium_session.h"
#include "sky/clock.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A controller on the simulated port with a place and an object, holding.
struct Window {
  QTemporaryDir dataFolder;
  drive::PortLibrary port{[](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row);
    sim->Open();
    return sim;
  }};
  sky::SystemClock clock;
  app::Controller controller{port, clock, QLocale::c()};
  app::RemoteServer lx200{app::Protocol::Lx200, controller};
  app::RemoteServer stellarium{app::Protocol::Stellarium, controller};
  QTimer timer;
  int ticks = 0;
  std::vector<std::chrono::steady_clock::time_point> tickTimes;

  Window() {
    BenchApplication();
    controller.settings().SetDataFolder(dataFolder.path());  // the settings files, away from the home folder
    controller.settings().SetConfigFile(QDir(dataFolder.path()).filePath("orbitrak.conf"));
    controller.settings().SetStarterCatalogue(QString());
    controller.StartUp();
    app::Controls& c = controller.controls();
    c.VScroll1.SetValue(21), c.VScroll4.SetValue(52), c.VScroll5.SetValue(14);
    c.VScroll7.SetValue(18), c.VScroll8.SetValue(36), c.VScroll10.SetValue(38);
    lx200.Listen(QHostAddress::LocalHost, 0, nullptr);
    stellarium.Listen(QHostAddress::LocalHost, 0, nullptr);
    timer.setInterval(50);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      tickTimes.push_back(std::chrono::steady_clock::now());
      controller.ControlTick();
      ++ticks;
    });
    timer.start();
  }
  ~Window() { controller.ShutDown(); }

  // Runs the window's event loop, asleep between events, until `done` (looked
  // at every 10 ms) or `limit`.
  void Run(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    check.start(10);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
  }
};

int Connect(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval timeout{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until `hashes` '#' have come; false on a time-out or a closed peer.
bool ReadReplies(int fd, int hashes) {
  char buffer[256];
  while (hashes > 0) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    hashes -= static_cast<int>(std::count(buffer, buffer + n, '#'));
  }
  return true;
}

// 400 round trips of ":GR#" from a client of its own, 2.5 ms apart so that
// they spread over several ticks, while the window's event loop runs: the
// microseconds of each.
std::vector<double> Lx200RoundTrips(Window& window, std::chrono::seconds patience) {
  std::atomic<bool> finished{false};
  std::vector<double> batch;
  std::thread client([&] {
    const int fd = Connect(window.lx200.port());
    for (int i = 0; fd >= 0 && i < 400; ++i) {
      const auto sent = std::chrono::steady_clock::now();
      if (::send(fd, ":GR#", 4, MSG_NOSIGNAL) != 4 || !ReadReplies(fd, 1)) break;
      batch.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count());
      std::this_thread::sleep_for(std::chrono::microseconds(2500));
    }
    if (fd >= 0) ::close(fd);
    finished = true;
  });
  window.Run([&] { return finished.load(); }, patience);
  client.join();
  return batch;
}

void BM_Lx200RoundTripWhileTicking(benchmark::State& state) {
  Window window;
  std::vector<double> samples;
  for (auto _ : state) {
    const std::vector<double> batch = Lx200RoundTrips(window, std::chrono::seconds(30));
    samples.insert(samples.end(), batch.begin(), batch.end());
  }
  state.counters["median_us"] = Percentile(samples, 0.5);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.counters["samples"] = static_cast<double>(samples.size());
  state.counters["ticks"] = window.ticks;
}
BENCHMARK(BM_Lx200RoundTripWhileTicking)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same while a slew of 60,000 pulses at "Delta" 1000 (some 10 s) runs
// on the drive thread.
void BM_Lx200RoundTripDuringSlew(benchmark::State& state) {
  Window window;
  app::Controls& c = window.controller.controls();
  c.VScroll18.SetValue(1000);
  window.controller.ControlTick();  // holding: the model on the object
  drive::SimulatedPort* sim = window.port.Simulation();
  if (sim == nullptr) {
    state.SkipWithError("no simulated port");
    return;
  }
  std::vector<double> samples;
  int duringSlew = 0;
  for (auto _ : state) {
    auto& s = window.controller.state();
    s.model.modelAltitude = sky::Tagged::Float64(s.sky.targetAltitude.value() + 60000.5 * s.geometry.radPerStepDecAlt);
    sim->SetDriveEnabled(true);
    window.Run([&] { return window.controller.drive().slewing(); }, std::chrono::seconds(5));
    const std::vector<double> batch = Lx200RoundTrips(window, std::chrono::seconds(30));
    if (window.controller.drive().slewing()) duringSlew = 1;
    sim->SetDriveEnabled(false);
    window.Run([&] { return !window.controller.drive().running(); }, std::chrono::seconds(5));
    samples.insert(samples.end(), batch.begin(), batch.end());
  }
  state.counters["median_us"] = Percentile(samples, 0.5);
  state.counters["p99_us"] = Percentile(samples, 0.99);
  state.counters["samples"] = static_cast<double>(samples.size());
  state.counters["slew_outlasted_client"] = duringSlew;
}
BENCHMARK(BM_Lx200RoundTripDuringSlew)->Iterations(1)->Unit(benchmark::kMillisecond);

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The window thread's CPU time per 50 ms tick period over three seconds, with
// range(0) LX200 clients each asking ":GR#:GD#" twice a second (as INDI and
// Stellarium's LX200 mode poll) and range(1) Stellarium clients taking the
// position twice a second. Compare with 0/0: the difference is the servers'.
void BM_WindowCpuPerTick(benchmark::State& state) {
  Window window;
  const int lx200Clients = static_cast<int>(state.range(0));
  const int stellariumClients = static_cast<int>(state.range(1));
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < lx200Clients; ++i) {
      clients.emplace_back([&] {
        const int fd = Connect(window.lx200.port());
        while (fd >= 0 && !stop) {
          if (::send(fd, ":GR#:GD#", 8, MSG_NOSIGNAL) != 8 || !ReadReplies(fd, 2)) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        if (fd >= 0) ::close(fd);
      });
    }
    for (int i = 0; i < stellariumClients; ++i) {
      clients.emplace_back([&] {
        const int fd = Connect(window.stellarium.port());
        char buffer[256];
        while (fd >= 0 && !stop) {
          if (::recv(fd, buffer, sizeof buffer, 0) == 0) break;
        }
        if (fd >= 0) ::close(fd);
      });
    }
    window.Run(
        [&] {
          return window.lx200.clientCount() + window.stellarium.clientCount() == lx200Clients + stellariumClients;
        },
        std::chrono::seconds(5));
    const int ticksBefore = window.ticks;
    const double cpuBefore = ThreadCpuMicroseconds();
    window.Run([] { return false; }, std::chrono::seconds(3));
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    const int ticks = window.ticks - ticksBefore;
    stop = true;
    window.Run([] { return false; }, std::chrono::milliseconds(600));  // let the clients see the stop
    for (auto& t : clients) t.join();
    state.counters["cpu_us_per_tick"] = ticks > 0 ? cpu / ticks : 0.0;
    state.counters["ticks"] = ticks;
  }
}
BENCHMARK(BM_WindowCpuPerTick)->Args({0, 0})->Args({8, 0})->Args({0, 8})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// range(0) Stellarium clients send go-tos as fast as their sockets take them
// (taking the positions they are sent), while one LX200 client measures the
// round trip of ":GR#" 400 times, spread over several ticks. Reported: that
// round trip, the tick's lateness (each tick period less 50 ms), the window
// thread's CPU per tick period, and the go-tos the flood sent per second.
void BM_Lx200RoundTripUnderGoToFlood(benchmark::State& state) {
  Window window;
  const int flooders = static_cast<int>(state.range(0));
  std::vector<double> roundTrips, lateness;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> goTos{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < flooders; ++i) {
      flood.emplace_back([&, i] {
        const int fd = Connect(window.stellarium.port());
        if (fd < 0) return;
        timeval patience{0, 200000};  // a blocked send looks at `stop` again
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        std::string burst;
        remote::stellarium::Coordinates c;
        c.declination = remote::stellarium::DeclinationField(0.9);
        for (int m = 0; m < 100; ++m) {
          c.rightAscension = static_cast<uint32_t>(i * 100 + m) * 4000000u;
          burst += remote::stellarium::EncodeGoTo(c);
        }
        char scratch[4096];
        while (!stop) {
          const ssize_t n = ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
          if (n < 0 && errno == EAGAIN) continue;
          if (n <= 0) break;
          goTos += n / remote::stellarium::kGoToLength;
          while (::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
          }
        }
        ::close(fd);
      });
    }
    window.Run([&] { return window.stellarium.clientCount() == flooders; }, std::chrono::seconds(5));
    window.Run([] { return false; }, std::chrono::milliseconds(300));  // the flood under way
    const int64_t goTosBefore = goTos;
    const auto start = std::chrono::steady_clock::now();
    const std::size_t firstTick = window.tickTimes.size();
    const double cpuBefore = ThreadCpuMicroseconds();
    const std::vector<double> batch = Lx200RoundTrips(window, std::chrono::seconds(60));
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t sentGoTos = goTos - goTosBefore;
    const std::size_t lastTick = window.tickTimes.size();
    stop = true;
    window.Run([] { return false; }, std::chrono::milliseconds(200));
    for (auto& t : flood) t.join();
    roundTrips.insert(roundTrips.end(), batch.begin(), batch.end());
    for (std::size_t i = firstTick + 1; i < lastTick; ++i) {
      lateness.push_back(
          std::chrono::duration<double, std::micro>(window.tickTimes[i] - window.tickTimes[i - 1]).count() - 50000.0);
    }
    state.counters["cpu_us_per_tick"] = lastTick > firstTick ? cpu / static_cast<double>(lastTick - firstTick) : 0.0;
    state.counters["flood_gotos_per_s"] = sentGoTos / seconds;
  }
  state.counters["rtt_p50_us"] = Percentile(roundTrips, 0.5);
  state.counters["rtt_p99_us"] = Percentile(roundTrips, 0.99);
  state.counters["samples"] = static_cast<double>(roundTrips.size());
  state.counters["tick_late_p50_us"] = Percentile(lateness, 0.5);
  state.counters["tick_late_p99_us"] = Percentile(lateness, 0.99);
}
BENCHMARK(BM_Lx200RoundTripUnderGoToFlood)->Arg(0)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
