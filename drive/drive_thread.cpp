#include "drive/drive_thread.h"

#include "drive/status_port.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <thread>
#include <utility>
#include <vector>

namespace drive {

namespace {

// A modest real-time priority: above every normal thread, below the
// kernel's own interrupt threads (50) and whatever an operator runs higher.
constexpr int kRealTimePriority = 10;

// How long the end of the program waits for a pass to let go of the port.
constexpr auto kEndWait = std::chrono::seconds(2);

int AxisIndex(Axis axis) { return axis == Axis::DecAlt ? 0 : 1; }

// Busy and total time of each processor so far, from /proc/stat ("cpuN user
// nice system idle iowait irq softirq steal ..."), indexed by processor.
std::vector<std::pair<uint64_t, uint64_t>> ProcessorTimes() {
  std::vector<std::pair<uint64_t, uint64_t>> times;
  std::FILE* file = std::fopen("/proc/stat", "re");
  if (file == nullptr) return times;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned cpu = 0;
    unsigned long long v[8] = {};
    if (std::sscanf(line, "cpu%u %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7]) < 5 ||
        cpu >= CPU_SETSIZE) {
      continue;
    }
    uint64_t total = 0;
    for (unsigned long long x : v) total += x;
    if (times.size() <= cpu) times.resize(cpu + 1);
    times[cpu] = {total - v[3] - v[4], total};
  }
  std::fclose(file);
  return times;
}

// Of the allowed processors, the one least busy over a short look (another
// program's spinning drive thread keeps its own one fully busy); the last
// allowed one when nothing can be told apart or /proc is missing.
int LeastBusyProcessor(const cpu_set_t& allowed) {
  const auto before = ProcessorTimes();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto after = ProcessorTimes();
  int best = -1;
  double bestLoad = 2.0;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    const auto index = static_cast<std::size_t>(cpu);
    double load = 1.0;  // unknown: as busy as can be
    if (index < before.size() && index < after.size() && after[index].second > before[index].second) {
      load = static_cast<double>(after[index].first - before[index].first) /
             static_cast<double>(after[index].second - before[index].second);
    }
    if (best < 0 || load < bestLoad - 0.05) {  // the last one among equals
      best = cpu;
      bestLoad = load;
    }
  }
  return best;
}

}  // namespace

struct DriveThread::Core {
  class Host;
  explicit Core(bool realTime) : wantRealTime(realTime) {}
  void Run();
  void TryRealTime();
  // One writer at a time: the drive thread during a pass, Start between passes.
  template <typename Change>
  void Publish(Change change) {
    change(draft);
    const uint64_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < 2; ++i) {
      shown[i].store(draft.shown[i], std::memory_order_relaxed);
      barLeft[i].store(draft.barLeft[i], std::memory_order_relaxed);
      total[i].store(draft.total[i], std::memory_order_relaxed);
      emitted[i].store(draft.emitted[i], std::memory_order_relaxed);
      direction[i].store(draft.direction[i], std::memory_order_relaxed);
    }
    sequence.store(s + 2, std::memory_order_release);
  }
  // Any thread: a snapshot of one Publish, never a mix of two.
  PassProgress Snapshot() const {
    for (;;) {
      const uint64_t before = sequence.load(std::memory_order_acquire);
      if ((before & 1) == 0) {
        PassProgress p;
        for (int i = 0; i < 2; ++i) {
          p.shown[i] = shown[i].load(std::memory_order_relaxed);
          p.barLeft[i] = barLeft[i].load(std::memory_order_relaxed);
          p.total[i] = total[i].load(std::memory_order_relaxed);
          p.emitted[i] = emitted[i].load(std::memory_order_relaxed);
          p.direction[i] = direction[i].load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence.load(std::memory_order_relaxed) == before) return p;
      }
      std::this_thread::yield();
    }
  }

  const bool wantRealTime;
  mutable std::mutex mutex;
  std::condition_variable wake;  // a pass to run, or the end
  std::condition_variable endedCv;
  std::optional<Pass> pending;
  std::optional<Outcome> outcome;
  bool quit = false;
  bool finished = false;  // Run has returned; under mutex
  std::atomic<bool> busy{false};
  std::atomic<bool> ended{false};
  std::atomic<int> stop{static_cast<int>(StopCause::None)};
  std::atomic<bool> realTime{false};
  std::atomic<bool> priorityKnown{false};
  int driveProcessor = -1;   // the processor a real-time drive thread is bound to
  std::string priorityNote;  // under mutex

  // The progress, published as a sequence lock: odd while being written.
  PassProgress draft;  // the writer's
  std::atomic<uint64_t> sequence{0};
  std::array<std::atomic<int64_t>, 2> shown{}, barLeft{}, total{}, emitted{};
  std::array<std::atomic<int>, 2> direction{};
};

// The pass as the drive thread runs it: the emergency stop read before every
// pulse, the stop requests, and the progress for the window.
class DriveThread::Core::Host final : public PassHost {
 public:
  Host(Core& owner, ParallelPort& port, sky::Tagged statusPort, PassHost* observer)
      : owner_(owner), port_(port), statusPort_(statusPort), observer_(observer) {}

  bool DriveStillEnabled() override {
    if (owner_.stop.load(std::memory_order_acquire) != static_cast<int>(StopCause::None)) return false;
    if (observer_ != nullptr) {
      driveDisabled = observer_->DriveStillEnabled() ? 0 : 1;
    } else {
      ReadStatusPort(port_, statusPort_, driveDisabled);
    }
    if (driveDisabled == 0) return true;
    int none = static_cast<int>(StopCause::None);
    owner_.stop.compare_exchange_strong(none, static_cast<int>(StopCause::DriveSwitch));
    return false;
  }
  void Planned(Axis axis, int direction, int64_t pulses) override {
    if (observer_ != nullptr) observer_->Planned(axis, direction, pulses);
    const int i = AxisIndex(axis);
    owner_.Publish([&](PassProgress& p) {
      p.direction[i] = direction;
      p.total[i] = pulses;
      p.emitted[i] = 0;
      p.barLeft[i] = -1;
    });
  }
  void ShowCount(Axis axis, int64_t count) override {
    if (observer_ != nullptr) observer_->ShowCount(axis, count);
    owner_.Publish([&](PassProgress& p) { p.shown[AxisIndex(axis)] = count; });
  }
  void ShowProgress(Axis axis, int64_t left, int64_t total) override {
    if (observer_ != nullptr) observer_->ShowProgress(axis, left, total);
    owner_.Publish([&](PassProgress& p) { p.barLeft[AxisIndex(axis)] = left; });
  }
  void PulsesEmitted(Axis axis, int64_t emitted) override {
    if (observer_ != nullptr) observer_->PulsesEmitted(axis, emitted);
    owner_.Publish([&](PassProgress& p) { p.emitted[AxisIndex(axis)] = emitted; });
  }

  int16_t driveDisabled = 0;

 private:
  Core& owner_;
  ParallelPort& port_;
  sky::Tagged statusPort_;
  PassHost* observer_;
};

DriveThread::DriveThread(bool realTime)
    : core_(std::make_shared<Core>(realTime)), thread_([core = core_] {
        core->Run();
        {
          std::lock_guard lock(core->mutex);
          core->finished = true;
        }
        core->endedCv.notify_all();
      }) {
  // The priority is known from the start: the status bar tells it at once.
  // A thread that got no time on the processor it chose (taken by another
  // real-time thread after all) is let run anywhere rather than waited for.
  const auto known = [this] { return core_->priorityKnown.load(std::memory_order_acquire); };
  std::unique_lock lock(core_->mutex);
  if (core_->endedCv.wait_for(lock, std::chrono::milliseconds(500), known)) return;
  lock.unlock();
  ReleaseProcessor();
  lock.lock();
  core_->endedCv.wait(lock, known);
}

void DriveThread::ReleaseProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    pthread_setaffinity_np(thread_.native_handle(), sizeof(allowed), &allowed);
  }
  sched_param normal{};
  pthread_setschedparam(thread_.native_handle(), SCHED_OTHER, &normal);
  std::lock_guard lock(core_->mutex);
  core_->driveProcessor = -1;
}

DriveThread::~DriveThread() {
  Stop(StopCause::ShutDown);
  // Its own processor may be held by another program's real-time thread:
  // the end is not left to wait for that one to let go.
  ReleaseProcessor();
  bool finished = false;
  {
    std::unique_lock lock(core_->mutex);
    core_->quit = true;
    core_->wake.notify_all();
    // Far longer than a pulse at the slowest "Delta"; only a hanging write
    // takes longer.
    finished = core_->endedCv.wait_for(lock, kEndWait, [this] { return core_->finished; });
  }
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool DriveThread::Start(const Pass& pass) {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  if (c.busy.load(std::memory_order_relaxed) || pass.port == nullptr) return false;
  c.stop.store(static_cast<int>(StopCause::None), std::memory_order_release);
  c.ended.store(false, std::memory_order_release);
  c.busy.store(true, std::memory_order_release);
  c.Publish([](PassProgress& p) {
    p = PassProgress{};
    p.barLeft = {-1, -1};
  });
  c.pending = pass;
  c.wake.notify_all();
  return true;
}

bool DriveThread::Busy() const { return core_->busy.load(std::memory_order_acquire); }
bool DriveThread::Ended() const { return core_->ended.load(std::memory_order_acquire); }
bool DriveThread::RealTime() const { return core_->realTime.load(std::memory_order_acquire); }

bool DriveThread::WaitForEnd(std::chrono::nanoseconds timeout) {
  Core& c = *core_;
  std::unique_lock lock(c.mutex);
  return c.endedCv.wait_for(lock, timeout, [&c] { return !c.busy.load() || c.ended.load(); });
}

std::optional<DriveThread::Outcome> DriveThread::TakeOutcome() {
  Core& c = *core_;
  std::lock_guard lock(c.mutex);
  if (!c.outcome) return std::nullopt;
  std::optional<Outcome> out = std::move(c.outcome);
  c.outcome.reset();
  c.ended.store(false, std::memory_order_release);
  c.busy.store(false, std::memory_order_release);
  return out;
}

void DriveThread::Stop(StopCause cause) {
  if (!core_->busy.load(std::memory_order_acquire)) return;
  int none = static_cast<int>(StopCause::None);
  core_->stop.compare_exchange_strong(none, static_cast<int>(cause));
}

PassProgress DriveThread::Progress() const { return core_->Snapshot(); }

void DriveThread::KeepCallerOffDriveProcessor() const {
  int cpu = -1;
  {
    std::lock_guard lock(core_->mutex);
    cpu = core_->driveProcessor;
  }
  if (cpu < 0) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || !CPU_ISSET(cpu, &allowed)) return;
  CPU_CLR(cpu, &allowed);
  if (CPU_COUNT(&allowed) > 0) sched_setaffinity(0, sizeof(allowed), &allowed);
}

std::string DriveThread::PriorityNote() const {
  std::lock_guard lock(core_->mutex);
  return core_->priorityNote;
}

void DriveThread::Core::TryRealTime() {
  std::string note;
  bool granted = false;
  int bound = -1;
  // A spinning real-time thread keeps its processor to itself: only with a
  // second one for the window, and bound to the least busy one the process
  // may use (not one where another program's drive thread spins).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const bool known = sched_getaffinity(0, sizeof(allowed), &allowed) == 0;
  if (!wantRealTime) {
    note = "priorytet zwykły (bez czasu rzeczywistego)";
  } else if (!known || CPU_COUNT(&allowed) < 2) {
    note = "napęd z priorytetem zwykłym: jeden procesor, okno musi odpowiadać w trakcie ruchu";
  } else {
    const int chosen = LeastBusyProcessor(allowed);
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (error == 0) {
      granted = true;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(chosen, &one);
      if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0) bound = chosen;
      note = "napęd w czasie rzeczywistym (SCHED_FIFO, priorytet " + std::to_string(kRealTimePriority) + ")";
    } else {
      note = "napęd z priorytetem zwykłym: brak uprawnień do czasu rzeczywistego (" +
             std::string(std::strerror(error)) + "); zob. README, rtprio lub cap_sys_nice";
    }
  }
  // The pause sleeps to shortly before its deadline: as little slack on
  // the wake-up as the kernel allows.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  {
    std::lock_guard lock(mutex);
    priorityNote = note;
    driveProcessor = bound;
    realTime.store(granted, std::memory_order_release);
    priorityKnown.store(true, std::memory_order_release);
  }
  endedCv.notify_all();
}

void DriveThread::Core::Run() {
  TryRealTime();
  for (;;) {
    Pass pass;
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [this] { return quit || pending.has_value(); });
      if (quit && !pending) return;
      pass = std::move(*pending);
      pending.reset();
    }
    Host host(*this, *pass.port, pass.statusPort, pass.observer);
    ClockPauser clockPauser;
    Pauser& pauser = pass.pauser != nullptr ? *pass.pauser : clockPauser;
    Outcome done;
    done.steps = pass.steps;
    done.result = DriveSteps(pass.request, done.steps, *pass.port, host, pauser);
    done.driveDisabled = host.driveDisabled;
    if (!done.result.completed) {
      const auto cause = static_cast<StopCause>(stop.load(std::memory_order_acquire));
      done.cause = cause != StopCause::None ? cause : StopCause::WriteFailed;
      if (done.result.writeFailed) done.cause = StopCause::WriteFailed;
    }
    // The hold on the port ends before the outcome is told: whoever waits
    // for the end may close the port at once.
    pass.port.reset();
    {
      std::lock_guard lock(mutex);
      outcome = std::move(done);
      ended.store(true, std::memory_order_release);
    }
    endedCv.notify_all();
  }
}

}  // namespace drive
