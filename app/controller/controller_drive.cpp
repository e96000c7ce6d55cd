// The drive section of the controller: the pointing model, the step pass of
// a tracking tick on the drive thread, its stops, and the four nudge buttons.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "drive/status_port.h"
#include "drive/step_generator.h"
#include "sky/numeric.h"

#include <chrono>

namespace app {

namespace {

// How often the countdowns and bars follow a running pass.
constexpr auto kPassRepaintInterval = std::chrono::milliseconds(30);
// How long a stop waits for the pass to reach its next pulse: far longer
// than the longest pause ("Delta" 5000 at the end of a move, 7.4 ms).
constexpr auto kStopWait = std::chrono::milliseconds(500);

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

drive::PointingTarget Controller::TargetPlace() const {
  const sky::SkyPosition& p = state_.sky;
  return {p.targetAltitude, p.targetAzimuth, p.declination, p.hourAngle};
}

drive::PointingTarget Controller::Target() {
  const drive::PointingTarget target = TargetPlace();
  CheckAlignmentSite();
  // No points and refraction off: the object's place itself. A centring
  // offset moves the result.
  if (GermanNow()) return GermanTarget(target, false);
  return centring_.WithOffset(
      alignment_.Active() ? alignment_.AlignedTarget(target, state_.sky.latitude.value(), state_.mountType) : target);
}

bool Controller::DeclinationReversed() const { return controls_.Check2.value() > 0; }

void Controller::SyncModelToTarget() {
  drive::SyncModelToTarget(state_.model, Target());
  AimSimulatedMountByHand();
}

void Controller::ComputeOffsets() {
  drive::ComputeOffsets(state_.model, GermanNow() ? GermanTarget(TargetPlace(), true) : Target(), state_.mountType,
                        state_.constants.pi.value());
}

void Controller::OffsetsToSteps() { drive::OffsetsToSteps(state_.model, state_.geometry); }

void Controller::AdvanceModel() {
  drive::AdvanceModel(state_.model, state_.geometry, state_.steps, state_.mountType, DeclinationReversed());
}

void Controller::DriveSteps() {
  if (passActive_) return;  // one pass at a time; the tick never starts a second
  drive::PassRequest request{
      .stepsDecAlt = state_.model.stepsDecAlt.value(),
      .stepsRaAz = state_.model.stepsRaAz.value(),
      .mountType = state_.mountType,
      .declinationReversed = DeclinationReversed(),
      .stepDelay = state_.steps.stepDelay,
      .dataPort = 0,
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
    controls_.Text9.SetText(QStringLiteral("0"));
    controls_.Text10.SetText(QStringLiteral("0"));
    AdvanceModel();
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
  pass_ = RunningPass{state_.geometry, state_.mountType, request.declinationReversed, planned};
  // The nudges ride on this pass; clicks from now on count in the next one.
  state_.steps.nudgeDecAlt = 0;
  state_.steps.nudgeRaAz = sky::Tagged::Int16(0);
  if (!driveThread_->Start(pass)) return;
  passActive_ = true;
  if (passStartedHook_) passStartedHook_();
}

void Controller::ShowPassProgress() {
  const drive::PassProgress p = driveThread_->Progress();
  controls_.Text9.SetText(QString::number(p.shown[1]));
  controls_.Text10.SetText(QString::number(p.shown[0]));
  // A bar is touched only once its axis has had a multiple of ten.
  if (p.barLeft[0] >= 0) {
    controls_.Shape12.SetExactWidth(drive::ProgressWidth(controls_.Shape15.exactWidth(), p.barLeft[0], p.total[0]));
  }
  if (p.barLeft[1] >= 0) {
    controls_.Shape14.SetExactWidth(drive::ProgressWidth(controls_.Shape13.exactWidth(), p.barLeft[1], p.total[1]));
  }
}

void Controller::PollPass() {
  if (!passActive_) return;
  ShowPassProgress();
  if (!driveThread_->Ended()) return;
  const std::optional<drive::DriveThread::Outcome> outcome = driveThread_->TakeOutcome();
  if (outcome) FinishPass(*outcome);
}

bool Controller::WaitForPass(std::chrono::milliseconds timeout) {
  if (!passActive_) return true;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!driveThread_->WaitForEnd(kPassRepaintInterval)) {
    ShowPassProgress();
    if (std::chrono::steady_clock::now() >= until) return false;
  }
  PollPass();
  return true;
}

void Controller::StopPass(drive::StopCause cause) {
  if (!passActive_) return;
  if (cause == drive::StopCause::Operator || cause == drive::StopCause::Client) holdWhenPassEnds_ = true;
  driveThread_->Stop(cause);
}

void Controller::StopPassAndWait(drive::StopCause cause) {
  StopPass(cause);
  WaitForPass(kStopWait);
}

bool Controller::slewing() const { return passActive_ && pass_.plannedPulses >= kSlewPulses; }

QString Controller::drivePriorityNote() const { return QString::fromStdString(driveThread_->PriorityNote()); }

drive::PointingModel Controller::ModelNow() const {
  if (!passActive_) return state_.model;
  const drive::PassProgress p = driveThread_->Progress();
  drive::PointingModel model = state_.model;
  drive::StepState sofar;
  sofar.doneDecAlt = sky::Tagged::Float64(SignOfDirection(p.direction[0]) * static_cast<double>(p.emitted[0]));
  sofar.doneRaAz = sky::Tagged::Float64(SignOfDirection(p.direction[1]) * static_cast<double>(p.emitted[1]));
  drive::AdvanceModel(model, pass_.geometry, sofar, pass_.mountType, pass_.declinationReversed);
  return model;
}

void Controller::FinishPass(const drive::DriveThread::Outcome& outcome) {
  passActive_ = false;
  ShowPassProgress();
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
      passMessage_ = PassMessage::Stopped;
      status_.Set(
          Cause::Step,
          QStringLiteral("Ruch zatrzymany klawiszem Esc %1; montaż trzyma miejsce, w którym stanął").arg(tally));
      break;
    case drive::StopCause::Client:
      passMessage_ = PassMessage::Stopped;
      status_.Set(
          Cause::Step,
          QStringLiteral("Ruch zatrzymany przez klienta (:Q#) %1; montaż trzyma miejsce, w którym stanął").arg(tally));
      break;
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
  // a go-to received after the stop wins.
  const bool hold = holdWhenPassEnds_;
  holdWhenPassEnds_ = false;
  if (hold) StopWhereTheMountStands();
  if (pendingSync_) {
    const remote::Target target = *pendingSync_;
    pendingSync_.reset();
    SyncToObject(target);
  }
}

void Controller::WireCentring() {
  Controls& c = controls_;
  c.Command4.SetPressHandler([this] { StartCentring(CentringAxis::DecAlt, 1); });
  c.Command5.SetPressHandler([this] { StartCentring(CentringAxis::DecAlt, -1); });
  c.Command6.SetPressHandler([this] { StartCentring(CentringAxis::RaAz, 1); });
  c.Command7.SetPressHandler([this] { StartCentring(CentringAxis::RaAz, -1); });
  c.Command4.SetReleaseHandler([this] { StopCentring(CentringAxis::DecAlt); });
  c.Command5.SetReleaseHandler([this] { StopCentring(CentringAxis::DecAlt); });
  c.Command6.SetReleaseHandler([this] { StopCentring(CentringAxis::RaAz); });
  c.Command7.SetReleaseHandler([this] { StopCentring(CentringAxis::RaAz); });
}

void Controller::StartCentring(CentringAxis axis, int direction, CentringRate rate) {
  // A nudge of +1 is a pulse that takes the model's coordinate one step
  // down; on a declination axis wired the other way ("Odwrotna"), up.
  const bool reversed = axis == CentringAxis::DecAlt && !drive::IsAltAzimuth(state_.mountType) && DeclinationReversed();
  centring_.Press(axis, (direction >= 0 ? -1.0 : 1.0) * (reversed ? -1.0 : 1.0), rate);
}

void Controller::WireNudges() {
  Controls& c = controls_;
  // Held down, the buttons centre (controller_centring.cpp); the click that
  // ends a hold which moved the axis is no nudge.
  WireCentring();
  // A count at its 16-bit limit stays there on a further press.
  c.Command4.SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(CentringAxis::DecAlt))
      state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt + 1.0);
  });
  c.Command5.SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(CentringAxis::DecAlt))
      state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt - 1.0);
  });
  // The Ra/Az count is a tagged value: past 16 bits it widens.
  c.Command6.SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(CentringAxis::RaAz))
      state_.steps.nudgeRaAz = state_.steps.nudgeRaAz + sky::Tagged::Int16(1);
  });
  c.Command7.SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(CentringAxis::RaAz))
      state_.steps.nudgeRaAz = state_.steps.nudgeRaAz - sky::Tagged::Int16(1);
  });
}

}  // namespace app
