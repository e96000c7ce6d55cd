#pragma once
// The drive thread: runs one stepping pass at a time away from the window's
// thread, so that the window, the clock and the planetarium servers stay live
// while the mount slews. A pass works on a snapshot taken when it starts (the
// request, a copy of the nudges, a hold on the port); while it runs, only
// this thread writes to the port, and the port stays open for it until the
// pass lets go. What the pass shows (count boxes, bars, pulses so far) is
// published as one snapshot that any thread may read; the outcome is handed
// over once, after the pass has ended.

#include "drive/drive_state.h"
#include "drive/parallel_port.h"
#include "drive/step_generator.h"
#include "sky/numeric.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace drive {

// Why a pass ended before its last pulse.
enum class StopCause {
  None,         // it ran to its end
  DriveSwitch,  // the drive-enable input went off (or could not be read)
  Operator,     // Escape in the window
  Client,       // a planetarium client's stop
  PortChange,   // the operator chose another port
  ShutDown,     // the program ends
  WriteFailed,  // a write to the data register failed
};

// What the window shows of a running pass, per axis (index 0 Dec/Alt, 1 Ra/Az).
struct PassProgress {
  std::array<int64_t, 2> shown{};    // the count box: the pulse count, then the countdown
  std::array<int64_t, 2> barLeft{};  // the countdown of the last bar update; -1: no update yet
  std::array<int64_t, 2> total{};    // pulses of the axis in this pass
  std::array<int64_t, 2> emitted{};  // whole pulses out so far
  std::array<int, 2> direction{};    // the direction bit of the axis in this pass
};

class DriveThread {
 public:
  struct Pass {
    PassRequest request;
    StepState steps;  // nudges in; directions, signed counts, kept nudges out
    // Held by the drive thread until the pass ends, so whoever closes the
    // port meanwhile cannot close it under a write.
    std::shared_ptr<ParallelPort> port;
    // null: the clock-timed pause.
    Pauser* pauser = nullptr;
    sky::Tagged statusPort;  // read before every pulse: the emergency stop
    // Sees every call of the pass as well, on the drive thread; when given, it
    // answers for the switch instead of the status register. It and the
    // pauser must outlive the thread when a hanging write keeps it running
    // past its destruction.
    PassHost* observer = nullptr;
  };
  struct Outcome {
    PassResult result;
    StepState steps;
    StopCause cause = StopCause::None;
    int16_t driveDisabled = 0;  // as the last read before a pulse left it
  };

  // realTime: ask for SCHED_FIFO for the thread (granted or not, it runs).
  explicit DriveThread(bool realTime = true);
  // Stops a running pass between two pulses and ends the thread. A pass
  // that cannot stop (its write hangs) is left to finish on its own: the
  // thread keeps what it needs, the port included, and closes it at the end.
  ~DriveThread();
  DriveThread(const DriveThread&) = delete;
  DriveThread& operator=(const DriveThread&) = delete;

  // Starts a pass; false when one is still running or its outcome waits.
  bool Start(const Pass& pass);
  // A pass was started and its outcome has not been taken yet.
  bool Busy() const;
  // The started pass has ended; its outcome waits for TakeOutcome.
  bool Ended() const;
  // Waits until the pass has ended; false on timeout.
  bool WaitForEnd(std::chrono::nanoseconds timeout);
  // The outcome of the ended pass; nullopt when none has ended.
  std::optional<Outcome> TakeOutcome();
  // Asks the running pass to stop before its next pulse. The first cause wins.
  void Stop(StopCause cause);
  // What the running (or last) pass shows now.
  PassProgress Progress() const;

  // Whether the thread runs at real-time priority, and in plain words why
  // (or why not), once the thread has tried.
  bool RealTime() const;
  std::string PriorityNote() const;
  // A real-time drive thread has a processor of its own: the calling thread
  // (the window's) is kept off it, so a fast slew never starves the window.
  // Nothing when the drive thread runs at normal priority.
  void KeepCallerOffDriveProcessor() const;

 private:
  // Lets the thread run on any allowed processor at normal priority.
  void ReleaseProcessor();
  struct Core;  // everything the thread touches; shared with it
  std::shared_ptr<Core> core_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace drive
