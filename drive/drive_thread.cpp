#include "drive/drive_thread.h"

#include "drive/status_port.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace drive {

namespace {

// A modest real-time priority: above every normal thread, below the
// kernel's own interrupt threads (50) and whatever an operator runs higher.
constexpr int kRealTimePriority = 10;

int AxisIndex(Axis axis) { return axis == Axis::DecAlt ? 0 : 1; }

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
  DriveThread& owner_;
  ParallelPort& port_;
  sky::Tagged statusPort_;
  PassHost* observer_;
};

DriveThread::DriveThread(bool realTime) : wantRealTime_(realTime), thread_([this] { Run(); }) {
  // The priority is known from the start: the status bar tells it at once.
  std::unique_lock lock(mutex_);
  ended_cv_.wait(lock, [this] { return priorityKnown_.load(std::memory_order_acquire); });
}

DriveThread::~DriveThread() {
  Stop(StopCause::ShutDown);
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool DriveThread::Start(const Pass& pass) {
  std::lock_guard lock(mutex_);
  if (busy_.load(std::memory_order_relaxed) || pass.port == nullptr) return false;
  stop_.store(static_cast<int>(StopCause::None), std::memory_order_release);
  ended_.store(false, std::memory_order_release);
  busy_.store(true, std::memory_order_release);
  Publish([](PassProgress& p) {
    p = PassProgress{};
    p.barLeft = {-1, -1};
  });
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
  std::lock_guard lock(progressMutex_);
  return progress_;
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
  // second one for the window, and bound to the last one the process may use.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int last = -1;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) last = cpu;
    }
  }
  if (!wantRealTime_) {
    note = "priorytet zwykły (bez czasu rzeczywistego)";
  } else if (last < 0 || CPU_COUNT(&allowed) < 2) {
    note = "napęd z priorytetem zwykłym: jeden procesor, okno musi odpowiadać w trakcie ruchu";
  } else {
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (error == 0) {
      granted = true;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(last, &one);
      if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0) bound = last;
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
    // The hold on the port ends before the outcome is told: whoever waits
    // for the end may close the port at once.
    pass.port.reset();
    {
      std::lock_guard lock(mutex_);
      outcome_ = std::move(outcome);
      ended_.store(true, std::memory_order_release);
    }
    ended_cv_.notify_all();
  }
}

}  // namespace drive
