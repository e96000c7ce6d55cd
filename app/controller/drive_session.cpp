#include "app/controller/drive_session.h"

#include "drive/pass_timing.h"
#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "drive/step_generator.h"
#include "sky/numeric.h"

#include <algorithm>
#include <array>

namespace app {

namespace {

// How often the countdowns and bars follow a pass waited for.
constexpr auto kPassRepaintInterval = std::chrono::milliseconds(30);

// What a stop that loses the mount's place adds to its message.
const QString kNotOnTheObject =
    QStringLiteral(": teleskop nie jest na obiekcie; ustaw go ręcznie na obiekt przed włączeniem napędu");

double SignOfDirection(int direction) { return direction != 0 ? -1.0 : 1.0; }

// The host of a pass that emits nothing: its loops never run.
class NoPulseHost final : public drive::PassHost {
 public:
  bool DriveStillEnabled() override { return true; }
  void ShowCount(drive::Axis, int64_t) override {}
  void ShowProgress(drive::Axis, int64_t, int64_t) override {}
};

}  // namespace

DriveSession::DriveSession(ControllerState& state, Controls& controls, drive::PortLibrary& port, StatusBoard& status)
    : state_(state),
      controls_(controls),
      port_(port),
      status_(status),
      thread_(std::make_unique<drive::DriveThread>()) {
  thread_->KeepCallerOffDriveProcessor();
}

void DriveSession::AdvanceModel(bool declinationReversed) {
  drive::AdvanceModel(state_.model, state_.geometry, state_.steps, state_.mountType, declinationReversed);
}

void DriveSession::Drive(bool declinationReversed, bool axesTogether, int32_t rampSteps) {
  if (active_) return;  // one pass at a time; the tick never starts a second
  drive::PassRequest request{
      .stepsDecAlt = state_.model.stepsDecAlt.value(),
      .stepsRaAz = state_.model.stepsRaAz.value(),
      .mountType = state_.mountType,
      .declinationReversed = declinationReversed,
      .stepDelay = state_.steps.stepDelay,
      .dataPort = 0,
      .axesTogether = axesTogether,
      .rampSteps = rampSteps,
  };
  // An address that is no register gets no pulse: the pass then stops at its
  // first write, and the model moves by nothing.
  if (const std::optional<int16_t> address = sky::StoreInt16(state_.port.dataPort.value()); address && *address > 0) {
    request.dataPort = static_cast<uint16_t>(*address);
  }
  const int64_t planned = drive::PlannedPulses(request, state_.steps);
  if (planned == 0) {
    // Most tracking ticks: no whole step. Nothing is written, so the pass
    // runs here and the model advances at once.
    NoPulseHost host;
    drive::ClockPauser unused;
    drive::DriveSteps(request, state_.steps, port_, host, unused);
    controls_.countdownRaAz().SetText(QStringLiteral("0"));
    controls_.countdownDecAlt().SetText(QStringLiteral("0"));
    AdvanceModel(declinationReversed);
    PassStarts(false);
    if (passMessage_ == PassMessage::WriteFailed) {
      passMessage_ = PassMessage::None;
      status_.Clear(Cause::Step);
      status_.Publish();
    }
    return;
  }
  drive::DriveThread::Pass pass{request, state_.steps, port_.Lease(), pauser_, state_.port.statusPort};
  // What the model advances by when the pass ends is measured with the
  // gear and mount of its start, whatever the window changes meanwhile.
  pass_ = RunningPass{.geometry = state_.geometry,
                      .mountType = state_.mountType,
                      .declinationReversed = request.declinationReversed,
                      .plannedPulses = planned,
                      .stepDelay = request.stepDelay,
                      .rampSteps = request.rampSteps,
                      .axesTogether = request.axesTogether};
  // The nudges ride on this pass; clicks from now on count in the next one.
  state_.steps.nudgeDecAlt = 0;
  state_.steps.nudgeRaAz = sky::Tagged::Int16(0);
  if (!thread_->Start(pass)) {
    PassStarts(false);
    return;
  }
  active_ = true;
  PassStarts(true);
  // A stop's message tells of the slew it stopped: a new slew ends it.
  if (passMessage_ == PassMessage::Stopped && planned >= kSlewPulses) {
    passMessage_ = PassMessage::None;
    status_.Clear(Cause::Step);
    status_.Publish();
  }
  if (passStartedHook_) passStartedHook_();
}

void DriveSession::ShowProgress() {
  const drive::PassProgress p = thread_->Progress();
  ShowCounts(p.shown, p.barLeft, p.total);
}

void DriveSession::ShowCounts(const std::array<int64_t, 2>& shown, const std::array<int64_t, 2>& barLeft,
                              const std::array<int64_t, 2>& total) {
  controls_.countdownRaAz().SetText(QString::number(shown[1]));
  controls_.countdownDecAlt().SetText(QString::number(shown[0]));
  // A bar is touched only once its axis has had a multiple of ten.
  if (barLeft[0] >= 0) {
    controls_.progressDecAlt().SetExactWidth(
        drive::ProgressWidth(controls_.progressBackDecAlt().exactWidth(), barLeft[0], total[0]));
  }
  if (barLeft[1] >= 0) {
    controls_.progressRaAz().SetExactWidth(
        drive::ProgressWidth(controls_.progressBackRaAz().exactWidth(), barLeft[1], total[1]));
  }
}

void DriveSession::PassStarts(bool running) {
  slew_.PassStarts(nextPassNewTarget_, running);
  nextPassNewTarget_ = false;
  passStartedInTick_ = passStartedInTick_ || running;
}

void DriveSession::TickEnded() {
  nextPassNewTarget_ = false;
  // A pass started in this tick may have ended in it already (waited for).
  if (state_.port.driveDisabled != 0) {
    slew_.Hold();  // holding: the mount is taken to stand on the object
  } else if (!active_ && !passStartedInTick_) {
    slew_.TickEndedWithoutPass();
  }
  passStartedInTick_ = false;
}

std::optional<DriveSession::Ended> DriveSession::Poll() {
  if (!active_) {
    if (!pendingSync_ || slew_.slewing()) return std::nullopt;
    Ended ended{.sync = pendingSync_};
    pendingSync_.reset();
    return ended;
  }
  ShowProgress();
  if (!thread_->Ended()) return std::nullopt;
  const std::optional<drive::DriveThread::Outcome> outcome = thread_->TakeOutcome();
  if (!outcome) return std::nullopt;
  return Finish(*outcome);
}

bool DriveSession::WaitForEnd(std::chrono::milliseconds timeout) {
  if (!active_) return true;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!thread_->WaitForEnd(kPassRepaintInterval)) {
    ShowProgress();
    if (std::chrono::steady_clock::now() >= until) return false;
  }
  return true;
}

void DriveSession::Stop(drive::StopCause cause) {
  if (!active_) return;
  if (cause == drive::StopCause::Operator || cause == drive::StopCause::Client) holdWhenPassEnds_ = true;
  thread_->Stop(cause);
}

void DriveSession::DriveSwitchedOn() {
  if (passMessage_ != PassMessage::SwitchStop) return;
  passMessage_ = PassMessage::None;
  status_.Clear(Cause::Step);
  status_.Publish();
}

drive::PointingModel DriveSession::ModelNow() const {
  if (!active_) return state_.model;
  const drive::PassProgress p = thread_->Progress();
  drive::PointingModel model = state_.model;
  drive::StepState sofar;
  sofar.doneDecAlt = sky::Tagged::Float64(SignOfDirection(p.direction[0]) * static_cast<double>(p.emitted[0]));
  sofar.doneRaAz = sky::Tagged::Float64(SignOfDirection(p.direction[1]) * static_cast<double>(p.emitted[1]));
  drive::AdvanceModel(model, pass_.geometry, sofar, pass_.mountType, pass_.declinationReversed);
  return model;
}

std::optional<double> DriveSession::SecondsLeft() const {
  if (!active_) return std::nullopt;
  const drive::PassProgress p = thread_->Progress();
  const int64_t ns =
      drive::PassNanosecondsLeft(p.total, p.emitted, pass_.stepDelay, pass_.rampSteps, pass_.axesTogether);
  return static_cast<double>(ns) * 1e-9;
}

void DriveSession::ShowAfterStop(drive::StopCause cause) {
  // A stop by the operator or a client holds the mount where it stopped, and
  // one by the switch or a port change takes it to stand on the object: no
  // step is left to go. After a failed write the rest of the move is.
  const drive::PassProgress p = thread_->Progress();
  const bool moveLeft = cause == drive::StopCause::WriteFailed;
  std::array<int64_t, 2> left{}, barLeft{};
  for (std::size_t i = 0; i < 2; ++i) {
    left[i] = moveLeft ? std::max<int64_t>(p.total[i] - p.emitted[i], 0) : 0;
    // The bar of an axis that had fewer than ten pulses is never touched.
    barLeft[i] = p.total[i] >= 10 ? left[i] : -1;
  }
  ShowCounts(left, barLeft, p.total);
}

DriveSession::Ended DriveSession::Finish(const drive::DriveThread::Outcome& outcome) {
  active_ = false;
  ShowProgress();
  if (outcome.cause != drive::StopCause::None && outcome.cause != drive::StopCause::ShutDown) {
    ShowAfterStop(outcome.cause);
  }
  drive::StepState& steps = state_.steps;
  steps.dirDecAlt = outcome.steps.dirDecAlt;
  steps.dirRaAz = outcome.steps.dirRaAz;
  steps.doneDecAlt = outcome.steps.doneDecAlt;
  steps.doneRaAz = outcome.steps.doneRaAz;
  // Nudges that did not go out join those clicked during the pass.
  steps.nudgeDecAlt = sky::StoreInt16Clamped(steps.nudgeDecAlt + static_cast<double>(outcome.steps.nudgeDecAlt));
  if (outcome.steps.nudgeRaAz.value() != 0) steps.nudgeRaAz = steps.nudgeRaAz + outcome.steps.nudgeRaAz;
  drive::AdvanceModel(state_.model, pass_.geometry, steps, pass_.mountType, pass_.declinationReversed);

  const drive::PassResult& r = outcome.result;
  const int64_t emitted = r.pulsesDecAlt + r.pulsesRaAz;
  const int64_t planned = pass_.plannedPulses;
  const QString tally = QStringLiteral("po %1 z %2 kroków").arg(emitted).arg(planned);
  switch (outcome.cause) {
    case drive::StopCause::None:
      if (passMessage_ == PassMessage::WriteFailed ||
          (passMessage_ == PassMessage::Stopped && planned >= kSlewPulses)) {
        passMessage_ = PassMessage::None;
        status_.Clear(Cause::Step);
      }
      break;
    case drive::StopCause::DriveSwitch: {
      state_.port.driveDisabled = 1;
      const QString who = port_.Simulation() != nullptr
                              ? QStringLiteral("Napęd wyłączony w trakcie ruchu (przełącznik „Napęd”). ")
                              : QStringLiteral("Napęd wyłączony w trakcie ruchu. ");
      passMessage_ = PassMessage::SwitchStop;
      status_.Set(Cause::Step, who + QStringLiteral("Zatrzymano %1").arg(tally) + kNotOnTheObject);
      break;
    }
    case drive::StopCause::Operator:
    case drive::StopCause::Client: {
      const QString by = outcome.cause == drive::StopCause::Operator ? QStringLiteral("klawiszem Esc")
                                                                     : QStringLiteral("przez klienta (:Q#)");
      passMessage_ = PassMessage::Stopped;
      status_.Set(Cause::Step,
                  QStringLiteral("Ruch zatrzymany %1 %2; montaż trzyma miejsce, w którym stanął").arg(by, tally));
      break;
    }
    case drive::StopCause::PortChange:
      // The mount stands where the old port left it, and the new port's
      // switch says nothing of it: told as the switch's stop is.
      passMessage_ = PassMessage::SwitchStop;
      status_.Set(Cause::Step, QStringLiteral("Ruch zatrzymany zmianą portu %1").arg(tally) + kNotOnTheObject);
      break;
    case drive::StopCause::ShutDown:
      break;
    case drive::StopCause::WriteFailed:
      passMessage_ = PassMessage::WriteFailed;
      status_.Set(Cause::Step, QStringLiteral("Zapis do portu nieudany: ruch przerwany %1").arg(tally));
      break;
  }
  status_.Publish();
  // A stop from the window or a client holds the mount where it stopped;
  // a go-to received after the stop wins. A sync waits on while the slew
  // goes on (its catch-up is still to come).
  slew_.PassEnded(outcome.cause != drive::StopCause::None);
  Ended ended{.hold = holdWhenPassEnds_, .sync = std::nullopt, .cause = outcome.cause};
  holdWhenPassEnds_ = false;
  if (!slew_.slewing()) std::swap(ended.sync, pendingSync_);
  return ended;
}

}  // namespace app
