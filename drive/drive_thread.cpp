#include "drive/drive_thread.h"

#include "drive/status_port.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The pass as the drive thread runs it: the emergency stop read before every
// pulse, the stop requests, and the progress for the window.
class DriveThread::Host final : public PassHost {
 public:
  Host(DriveThread& owner, ParallelPort& port, sky::Tagged statusPort, PassHost* observer)
      : owner_(owner), port_(port), statusPort_(statusPort), observer_(observer) {}

  bool DriveStillEnabled() override {
    if (owner_.stop_.load(std::memory_order_acquire) != static_cast<int>(StopCause::None)) return false;
    if (observer_ != nullptr) {
      driveDisabled = observer_->DriveStillEnabled() ? 0 : 1;
    } else {
      ReadStatusPort(port_, statusPort_, driveDisabled);
    }
    if (driveDisabled == 0) return true;
    int none = static_cast<int>(StopCause::None);
    owner_.stop_.compare_exchange_strong(none, static_cast<int>(StopCause::DriveSwitch));
    return false;
  }
  void Planned(Axis axis, int direction, int64_t pulses) override {
    if (observer_ != nullptr) observer_->Planned(axis, direction, pulses);
    const int i = AxisIndex(axis);
    owner_.direction_[i].store(direction, std::memory_order_relaxed);
    owner_.total_[i].store(pulses, std::memory_order_relaxed);
    owner_.emitted_[i].store(0, std::memory_order_relaxed);
    owner_.barLeft_[i].store(-1, std::memory_order_relaxed);
  }
  void ShowCount(Axis axis, int64_t count) override {
    if (observer_ != nullptr) observer_->ShowCount(axis, count);
    owner_.shown_[AxisIndex(axis)].store(count, std::memory_order_release);
  }
  void ShowProgress(Axis axis, int64_t left, int64_t total) override {
    if (observer_ != nullptr) observer_->ShowProgress(axis, left, total);
    owner_.barLeft_[AxisIndex(axis)].store(left, std::memory_order_release);
  }
  void PulsesEmitted(Axis axis, int64_t emitted) override {
    if (observer_ != nullptr) observer_->PulsesEmitted(axis, emitted);
    owner_.emitted_[AxisIndex(axis)].store(emitted, std::memory_order_release);
  }

  int16_t driveDisabled = 0;

 private:
  DriveThread& owner_;
  ParallelPort& port_;
  sky::Tagged statusPort_;
  PassHost* observer_;
};

DriveThread::DriveThread(bool realTime) : wantRealTime_(realTime), thread_([this] { Run(); }) {
  // The priority is known from the start: the status bar tells it at once.
  // A thread that got no time on the processor it chose (taken by another
  // real-time thread after all) is let run anywhere rather than waited for.
  const auto known = [this] { return priorityKnown_.load(std::memory_order_acquire); };
  std::unique_lock lock(mutex_);
  if (ended_cv_.wait_for(lock, std::chrono::milliseconds(500), known)) return;
  lock.unlock();
  ReleaseProcessor();
  lock.lock();
  ended_cv_.wait(lock, known);
}

DriveThread::~DriveThread() {
  Stop(StopCause::ShutDown);
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  // Its own processor may be held by another program's real-time thread:
  // the end is not left to wait for that one to let go.
  ReleaseProcessor();
  thread_.join();
}

void DriveThread::ReleaseProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    pthread_setaffinity_np(thread_.native_handle(), sizeof(allowed), &allowed);
  }
  sched_param normal{};
  pthread_setschedparam(thread_.native_handle(), SCHED_OTHER, &normal);
  std::lock_guard lock(mutex_);
  driveProcessor_ = -1;
}

bool DriveThread::Start(const Pass& pass) {
  std::lock_guard lock(mutex_);
  if (busy_.load(std::memory_order_relaxed) || pass.port == nullptr) return false;
  stop_.store(static_cast<int>(StopCause::None), std::memory_order_release);
  ended_.store(false, std::memory_order_release);
  busy_.store(true, std::memory_order_release);
  for (int i = 0; i < 2; ++i) {
    shown_[i].store(0), barLeft_[i].store(-1), total_[i].store(0), emitted_[i].store(0), direction_[i].store(0);
  }
  pending_ = pass;
  wake_.notify_all();
  return true;
}

bool DriveThread::WaitForEnd(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  return ended_cv_.wait_for(lock, timeout, [this] { return !busy_.load() || ended_.load(); });
}

std::optional<DriveThread::Outcome> DriveThread::TakeOutcome() {
  std::lock_guard lock(mutex_);
  if (!outcome_) return std::nullopt;
  std::optional<Outcome> out = std::move(outcome_);
  outcome_.reset();
  ended_.store(false, std::memory_order_release);
  busy_.store(false, std::memory_order_release);
  return out;
}

void DriveThread::Stop(StopCause cause) {
  if (!busy_.load(std::memory_order_acquire)) return;
  int none = static_cast<int>(StopCause::None);
  stop_.compare_exchange_strong(none, static_cast<int>(cause));
}

PassProgress DriveThread::Progress() const {
  PassProgress p;
  for (int i = 0; i < 2; ++i) {
    p.shown[i] = shown_[i].load(std::memory_order_acquire);
    p.barLeft[i] = barLeft_[i].load(std::memory_order_acquire);
    p.total[i] = total_[i].load(std::memory_order_acquire);
    p.emitted[i] = emitted_[i].load(std::memory_order_acquire);
    p.direction[i] = direction_[i].load(std::memory_order_acquire);
  }
  return p;
}

void DriveThread::KeepCallerOffDriveProcessor() const {
  int cpu = -1;
  {
    std::lock_guard lock(mutex_);
    cpu = driveProcessor_;
  }
  if (cpu < 0) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || !CPU_ISSET(cpu, &allowed)) return;
  CPU_CLR(cpu, &allowed);
  if (CPU_COUNT(&allowed) > 0) sched_setaffinity(0, sizeof(allowed), &allowed);
}

std::string DriveThread::PriorityNote() const {
  std::lock_guard lock(mutex_);
  return priorityNote_;
}

void DriveThread::TryRealTime() {
  std::string note;
  bool granted = false;
  int bound = -1;
  // A spinning real-time thread keeps its processor to itself: only with a
  // second one for the window, and bound to the least busy one the process
  // may use (not one where another program's drive thread spins).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const bool known = sched_getaffinity(0, sizeof(allowed), &allowed) == 0;
  if (!wantRealTime_) {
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
    std::lock_guard lock(mutex_);
    priorityNote_ = note;
    driveProcessor_ = bound;
    realTime_.store(granted, std::memory_order_release);
    priorityKnown_.store(true, std::memory_order_release);
  }
  ended_cv_.notify_all();
}

void DriveThread::Run() {
  TryRealTime();
  for (;;) {
    Pass pass;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
      if (quit_ && !pending_) return;
      pass = std::move(*pending_);
      pending_.reset();
    }
    Host host(*this, *pass.port, pass.statusPort, pass.observer);
    ClockPauser clockPauser;
    Pauser& pauser = pass.pauser != nullptr ? *pass.pauser : clockPauser;
    Outcome outcome;
    outcome.steps = pass.steps;
    outcome.result = DriveSteps(pass.request, outcome.steps, *pass.port, host, pauser);
    outcome.driveDisabled = host.driveDisabled;
    if (!outcome.result.completed) {
      const auto cause = static_cast<StopCause>(stop_.load(std::memory_order_acquire));
      outcome.cause = cause != StopCause::None ? cause : StopCause::WriteFailed;
      if (outcome.result.writeFailed) outcome.cause = StopCause::WriteFailed;
    }
    {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      ended_.store(true, std::memory_order_release);
    }
    ended_cv_.notify_all();
  }
}

}  // namespace drive
