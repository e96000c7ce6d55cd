#pragma once
// The drive session: the step pass of a tracking tick on the drive thread,
// what it was started with, its stops, the hold after a stop by the operator
// or a client, the sync a client asked for during it, the countdowns and
// bars that follow it, and the step message that tells how it ended. When a
// pass ends, the model advances by the pulses that went out, measured with
// the gear and mount of its start.

#include "app/controller/controller_state.h"
#include "app/controller/slew_state.h"
#include "app/controller/status_board.h"
#include "app/controls/controls.h"
#include "drive/drive_thread.h"
#include "remote/telescope_link.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace drive {
class PortLibrary;
class Pauser;
}  // namespace drive

namespace app {

class DriveSession {
 public:
  DriveSession(ControllerState& state, Controls& controls, drive::PortLibrary& port, StatusBoard& status);
  DriveSession(const DriveSession&) = delete;
  DriveSession& operator=(const DriveSession&) = delete;

  // The pause of the pulses; the clock-timed pause unless a test gives
  // another. Called on the drive thread.
  void SetPauser(drive::Pauser* pauser) { pauser_ = pauser; }
  // Called when a pass starts on the drive thread.
  void SetPassStartedHook(std::function<void()> hook) { passStartedHook_ = std::move(hook); }

  // The model moved on by the step state's pulses done.
  void AdvanceModel(bool declinationReversed);
  // Starts the pass of the model's steps on the drive thread and returns; a
  // tick with no whole step runs here, and the model advances at once. Never
  // a second pass while one runs. axesTogether and rampSteps: how the pass
  // steps (drive::PassRequest).
  void Drive(bool declinationReversed, bool axesTogether = false, int32_t rampSteps = drive::kDefaultRampSteps);

  bool running() const { return active_; }
  // What the clients are told is a slew (slew_state.h): a go-to from its
  // acceptance to the end of its catch-up pass, never tracking.
  bool slewing() const { return slew_.slewing(); }
  // A go-to was accepted: with the drive on, a slew from now on; with the
  // drive off as the last tick read it, the next tick decides (holding
  // takes the mount to stand there, driving slews).
  void GoToAccepted() { slew_.Accept(state_.port.driveDisabled == 0); }
  // The mount holds where it stands, or was synced there: no slew, and the
  // next pass only closes the rounding.
  void HoldsWhereItStands() { slew_.Hold(); }
  // The tick's next pass drives to a new target, flips or parks.
  void NextPassToNewTarget(bool newTarget) { nextPassNewTarget_ = newTarget; }
  // Every tick that found no pass running ends with this: a slew that
  // started no pass in it is over.
  void TickEnded();
  // A pass of this many pulses or more is long enough to end a stop's message.
  static constexpr int64_t kSlewPulses = 10;
  // How long a stop waits for the pass to reach its next pulse: far longer
  // than the longest pause ("Delta" 5000 at the end of a move, 7.4 ms).
  static constexpr std::chrono::milliseconds kStopWait{500};

  // What the controller must do once a pass has ended: hold the mount where
  // it stopped (a stop by the operator or a client), then the sync a client
  // asked for meanwhile.
  struct Ended {
    bool hold = false;
    std::optional<remote::Target> sync;
    drive::StopCause cause = drive::StopCause::None;  // why it ended before its last pulse
  };
  // Shows a running pass's countdowns and bars; when it has ended, advances
  // the model by the pulses that went out and says how it ended. With no
  // pass running, a sync whose slew is over is handed out.
  std::optional<Ended> Poll();
  // Waits for the running pass to end, showing its progress; false when it
  // is still running after the timeout. Poll then finishes it.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  // Asks the running pass to stop before its next pulse. A stop by the
  // operator or a client then holds the mount where it stopped.
  void Stop(drive::StopCause cause);
  // The model must not be set under a running pass, nor the star paired
  // with the axes before a slew to it has ended: the sync waits for the
  // pass's end, or the slew's.
  void SyncWhenPassEnds(const remote::Target& target) { pendingSync_ = target; }
  // A client's sync waits for the running pass or the slew to end.
  bool syncWaiting() const { return pendingSync_.has_value(); }
  // The sync waiting is not carried out (its slew was stopped short).
  void DropSync() { pendingSync_.reset(); }
  // A new target after a stop: the next tick drives to it, no hold.
  void DropHold() { holdWhenPassEnds_ = false; }
  // The drive switch is on: a stop by the switch is no longer told.
  void DriveSwitchedOn();

  // Where the pointing model stands now: during a pass, moved on by the
  // pulses that have gone out so far.
  drive::PointingModel ModelNow() const;
  // Seconds the running pass still takes, from its progress: the pulses left
  // on each axis and their pauses. Nothing while no pass runs.
  std::optional<double> SecondsLeft() const;
  // The drive thread's priority, in plain words.
  QString PriorityNote() const { return QString::fromStdString(thread_->PriorityNote()); }

 private:
  void ShowProgress();
  void PassStarts(bool running);
  // The count boxes, and the bars whose countdown is 0 or more (-1: untouched).
  void ShowCounts(const std::array<int64_t, 2>& shown, const std::array<int64_t, 2>& barLeft,
                  const std::array<int64_t, 2>& total);
  // The boxes and bars once a stop has ended the pass: what is left to go.
  void ShowAfterStop(drive::StopCause cause);
  Ended Finish(const drive::DriveThread::Outcome& outcome);

  ControllerState& state_;
  Controls& controls_;
  drive::PortLibrary& port_;
  StatusBoard& status_;
  drive::Pauser* pauser_ = nullptr;
  std::function<void()> passStartedHook_;
  std::unique_ptr<drive::DriveThread> thread_;
  // The pass on the drive thread, and what it was started with.
  struct RunningPass {
    drive::DriveGeometry geometry;
    int16_t mountType = 0;
    bool declinationReversed = false;
    int64_t plannedPulses = 0;  // both axes
    int16_t stepDelay = 1;
    int32_t rampSteps = drive::kDefaultRampSteps;
    bool axesTogether = false;
  };
  RunningPass pass_;
  bool active_ = false;
  bool holdWhenPassEnds_ = false;              // a stop from the window or a client
  std::optional<remote::Target> pendingSync_;  // a client's sync made during the pass or the slew
  SlewState slew_;
  bool nextPassNewTarget_ = false;
  bool passStartedInTick_ = false;
  // What the step message says, and so what ends it: a stop by the switch when
  // the drive goes on again; a stop by the operator, a client or a port
  // change at the end of the next slew; a failed write at the next pass.
  enum class PassMessage { None, SwitchStop, Stopped, WriteFailed };
  PassMessage passMessage_ = PassMessage::None;
};

}  // namespace app
