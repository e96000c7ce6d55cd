// The drive section of the controller: the target the pointing model drives
// to, the model's sync and offsets, the passes through the drive session
// (drive_session.h) and what follows their end, and the four nudge buttons.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "drive/status_port.h"
#include "drive/step_generator.h"
#include "sky/numeric.h"

#include <chrono>

namespace app {

// The object's place now, moved by the tracking rate and the guide
// pulses, before refraction, the model and the offsets.
drive::PointingTarget Controller::TargetPlace() {
  const sky::SkyPosition& p = state_.sky;
  // The tracking rate and the guide pulses move the object's place itself.
  return drive::ShiftedTarget({p.targetAltitude, p.targetAzimuth, p.declination, p.hourAngle}, mount_.TargetShift(),
                              p.latitude.value());
}

// The target as the pointing model drives to it: the object's place,
// raised by refraction when it is on, through the fitted alignment model.
drive::PointingTarget Controller::Target() {
  const drive::PointingTarget target = TargetPlace();
  CheckAlignmentSite();
  // No points and refraction off: the object's place itself. A centring
  // offset moves the result.
  if (GermanNow()) return GermanTarget(target, false);
  return centring_.WithOffset(
      alignment_.Active() ? alignment_.AlignedTarget(target, state_.sky.latitude.value(), state_.mountType) : target);
}

bool Controller::DeclinationReversed() const { return controls_.reverseDecAlt().value() > 0; }

void Controller::SyncModelToTarget() {
  drive::SyncModelToTarget(state_.model, Target());
  // Synced, a German mount stands on its side: no flip is under way.
  if (GermanNow()) german_.StandsAt({state_.model.modelHourAngle, state_.model.modelDeclination.value()});
  AimSimulatedMountByHand();
}

void Controller::ComputeOffsets() {
  drive::ComputeOffsets(state_.model, GermanNow() ? GermanTarget(TargetPlace(), true) : Target(), state_.mountType,
                        state_.constants.pi.value());
}

void Controller::OffsetsToSteps() {
  drive::OffsetsToSteps(state_.model, state_.geometry);
  // The path's order: this pass turns one axis alone.
  mount_.KeepThePathOrder();
}

void Controller::AdvanceModel() { drive_.AdvanceModel(DeclinationReversed()); }

// Starts the step pass of this tick on the drive thread and returns; the
// pass stops between two pulses when the drive switch goes off or a stop
// is asked for. When it has ended, the window thread advances the model by
// the pulses that went out (PollPass, WaitForPass, or the next tick).
void Controller::DriveSteps() {
  drive_.Drive(DeclinationReversed(), portSetup_.axesTogether(), portSetup_.rampSteps());
}

// Shows a running pass's countdowns and bars; when it has ended, advances
// the model by the pulses that went out and says how it ended. The window
// calls it about every 30 ms; every tick calls it first.
void Controller::PollPass() {
  const std::optional<DriveSession::Ended> ended = drive_.Poll();
  if (!ended) return;
  mount_.PassEnded(ended->cause);
  if (ended->hold) StopWhereTheMountStands();
  if (ended->sync) SyncToObject(*ended->sync);
  if (goToAfterSync_) {
    const remote::GoToRequest goTo = *goToAfterSync_;
    goToAfterSync_.reset();
    CarryOutGoTo(goTo);
  }
}

bool Controller::WaitForPass(std::chrono::milliseconds timeout) {
  if (!drive_.WaitForEnd(timeout)) return false;
  PollPass();
  return true;
}

// Escape in the window: the centring moves end, the pass stops and the
// mount then holds where it stopped.
void Controller::StopSlewFromWindow() {
  centring_.StopAll();
  drive_.Stop(drive::StopCause::Operator);
}

void Controller::StopPassAndWait(drive::StopCause cause) {
  drive_.Stop(cause);
  WaitForPass(DriveSession::kStopWait);
}

void Controller::WireCentring() {
  Controls& c = controls_;
  c.nudgePlusDecAlt().SetPressHandler([this] { StartCentring(Centring::Axis::DecAlt, 1); });
  c.nudgeMinusDecAlt().SetPressHandler([this] { StartCentring(Centring::Axis::DecAlt, -1); });
  c.nudgePlusRaAz().SetPressHandler([this] { StartCentring(Centring::Axis::RaAz, 1); });
  c.nudgeMinusRaAz().SetPressHandler([this] { StartCentring(Centring::Axis::RaAz, -1); });
  c.nudgePlusDecAlt().SetReleaseHandler([this] { centring_.Stop(Centring::Axis::DecAlt); });
  c.nudgeMinusDecAlt().SetReleaseHandler([this] { centring_.Stop(Centring::Axis::DecAlt); });
  c.nudgePlusRaAz().SetReleaseHandler([this] { centring_.Stop(Centring::Axis::RaAz); });
  c.nudgeMinusRaAz().SetReleaseHandler([this] { centring_.Stop(Centring::Axis::RaAz); });
}

// direction +1 or -1: the way a click of that axis's "+" or "-" nudges
// it. A move of the axis already under way is replaced.
void Controller::StartCentring(Centring::Axis axis, int direction, Centring::Rate rate) {
  // A nudge of +1 is a pulse that takes the model's coordinate one step
  // down; on a declination axis wired the other way ("Odwrotna"), up.
  const bool reversed = axis == Centring::Axis::DecAlt && !drive::IsAltAzimuth(state_.mountType) && DeclinationReversed();
  centring_.Press(axis, (direction >= 0 ? -1.0 : 1.0) * (reversed ? -1.0 : 1.0), rate);
}

void Controller::WireNudges() {
  Controls& c = controls_;
  // Held down, the buttons centre (controller_centring.cpp); the click that
  // ends a hold which moved the axis is no nudge.
  WireCentring();
  // A count at its 16-bit limit stays there on a further press.
  c.nudgePlusDecAlt().SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(Centring::Axis::DecAlt))
      state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt + 1.0);
  });
  c.nudgeMinusDecAlt().SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(Centring::Axis::DecAlt))
      state_.steps.nudgeDecAlt = sky::StoreInt16Clamped(state_.steps.nudgeDecAlt - 1.0);
  });
  // The Ra/Az count is a tagged value: past 16 bits it widens.
  c.nudgePlusRaAz().SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(Centring::Axis::RaAz))
      state_.steps.nudgeRaAz = state_.steps.nudgeRaAz + sky::Tagged::Int16(1);
  });
  c.nudgeMinusRaAz().SetClickHandler([this] {
    if (!centring_.TakeClickAfterHold(Centring::Axis::RaAz))
      state_.steps.nudgeRaAz = state_.steps.nudgeRaAz - sky::Tagged::Int16(1);
  });
}

}  // namespace app
