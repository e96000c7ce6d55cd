// The drive section of the controller: the pointing model and the step pass
// of a tracking tick, and the four nudge buttons.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/status_port.h"
#include "drive/step_generator.h"
#include "sky/numeric.h"

#include <chrono>

namespace app {

namespace {

// How often the window repaints the countdowns and bars during a pass.
constexpr auto kPassRepaintInterval = std::chrono::milliseconds(30);

// The pass as the window sees it: the count boxes and the green bars change
// in the controls on every pulse; the window is told at most every 30 ms.
class WindowPassHost final : public drive::PassHost {
 public:
  WindowPassHost(Controls& controls, drive::ParallelPort& port, const drive::PortState& portState,
                 int16_t& driveDisabled, const std::function<void(const Control&)>& repaint)
      : c_(controls),
        port_(port),
        statusPort_(portState.statusPort),
        driveDisabled_(driveDisabled),
        repaint_(repaint),
        lastRepaint_(std::chrono::steady_clock::now()) {}

  bool DriveStillEnabled() override {
    drive::ReadStatusPort(port_, statusPort_, driveDisabled_);
    return driveDisabled_ == 0;
  }

  void ShowCount(drive::Axis axis, int64_t count) override {
    TextBox& box = axis == drive::Axis::RaAz ? c_.Text9 : c_.Text10;
    box.SetText(QString::number(count));
    MaybeRepaint();
  }

  void ShowProgress(drive::Axis axis, int64_t left, int64_t total) override {
    Figure& green = axis == drive::Axis::RaAz ? c_.Shape14 : c_.Shape12;
    const Figure& red = axis == drive::Axis::RaAz ? c_.Shape13 : c_.Shape15;
    green.SetExactWidth(drive::ProgressWidth(red.exactWidth(), left, total));
  }

 private:
  void MaybeRepaint() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRepaint_ < kPassRepaintInterval) return;
    lastRepaint_ = now;
    c_.FlushViews(repaint_);
  }

  Controls& c_;
  drive::ParallelPort& port_;
  sky::Tagged statusPort_;
  int16_t& driveDisabled_;
  const std::function<void(const Control&)>& repaint_;
  std::chrono::steady_clock::time_point lastRepaint_;
};

}  // namespace

drive::PointingTarget Controller::Target() {
  const sky::SkyPosition& p = state_.sky;
  const drive::PointingTarget target{p.targetAltitude, p.targetAzimuth, p.declination, p.hourAngle};
  CheckAlignmentSite();
  // No points and refraction off: the object's place itself.
  return AlignmentActive() ? AlignedTarget(target) : target;
}

bool Controller::DeclinationReversed() const { return controls_.Check2.value() > 0; }

void Controller::SyncModelToTarget() {
  drive::SyncModelToTarget(state_.model, Target());
  AimSimulatedMountByHand();
}

void Controller::ComputeOffsets() {
  drive::ComputeOffsets(state_.model, Target(), state_.mountType, state_.constants.pi.value());
}

void Controller::OffsetsToSteps() { drive::OffsetsToSteps(state_.model, state_.geometry); }

void Controller::AdvanceModel() {
  drive::AdvanceModel(state_.model, state_.geometry, state_.steps, state_.mountType, DeclinationReversed());
}

void Controller::DriveSteps() {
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
  drive::BusyPauser busy;
  drive::Pauser& pauser = pauser_ != nullptr ? *pauser_ : busy;
  WindowPassHost host(controls_, port_, state_.port, state_.port.driveDisabled, passRepaintHook_);
  controls_.HoldViews();
  const drive::PassResult result = drive::DriveSteps(request, state_.steps, port_, host, pauser);
  // What changed since the last repaint is painted by the window's own
  // event loop, as soon as the tick returns.
  controls_.ReleaseViews();
  if (!result.completed) {
    stepProblem_ = state_.port.driveDisabled != 0
                       ? QStringLiteral("Napęd wyłączony w trakcie ruchu: zatrzymano po %1 + %2 krokach")
                             .arg(result.pulsesDecAlt)
                             .arg(result.pulsesRaAz)
                       : QStringLiteral("Zapis do portu nieudany: ruch przerwany");
  } else {
    stepProblem_.clear();
  }
  UpdateMessage();
}

void Controller::WireNudges() {
  Controls& c = controls_;
  // A count at its 16-bit limit stays there on a further press.
  c.Command4.SetClickHandler(
      [this] { state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt + 1.0); });
  c.Command5.SetClickHandler(
      [this] { state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt - 1.0); });
  // The Ra/Az count is a tagged value: past 16 bits it widens.
  c.Command6.SetClickHandler([this] { state_.steps.nudgeRaAz = state_.steps.nudgeRaAz + sky::Tagged::Int16(1); });
  c.Command7.SetClickHandler([this] { state_.steps.nudgeRaAz = state_.steps.nudgeRaAz - sky::Tagged::Int16(1); });
}

}  // namespace app
