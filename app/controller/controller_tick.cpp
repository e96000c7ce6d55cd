// The control tick: every 50 ms the drive switch decides between holding
// (the model follows the object, nothing moves) and driving; while driving,
// an object at or above the horizon is tracked and one below it is refused.

#include "app/controller/controller.h"

#include "drive/port_library.h"
#include "drive/status_port.h"
#include "sky/numeric.h"
#include "sky/sexagesimal.h"

namespace app {

void Controller::ReadDriveSwitch() {
  const bool read = drive::ReadStatusPort(port_, state_.port.statusPort, state_.port.driveDisabled);
  stepDelay_.SwitchRead();
  if (read) {
    status_.Clear(Cause::Port);
  } else if (state_.port.statusPort.isEmpty()) {
    status_.Set(Cause::Port, QStringLiteral("Nie wybrano portu: napęd wyłączony"));
  } else {
    status_.Set(Cause::Port, QStringLiteral("Nie można odczytać portu: napęd wyłączony"));
  }
  status_.Publish();
}

void Controller::ControlTick() {
  Controls& c = controls_;
  PollPass();
  FollowSolarBody();       // a body's own motion: its place of this second into the boxes
  if (drive_.running()) {  // the drive waits for the pass to end
    TickDuringPass();
    return;
  }
  // However the tick ends, a slew that starts no pass in it is over.
  struct SlewTickEnd {
    DriveSession& drive;
    ~SlewTickEnd() { drive.TickEnded(); }
  } slewTickEnd{drive_};
  ReadDriveSwitch();
  // A stop by the switch is told until the drive is switched on again.
  if (state_.port.driveDisabled == 0) drive_.DriveSwitchedOn();

  if (state_.port.driveDisabled != 0) {  // holding
    typed_.Drop();                       // nothing waits: the boxes are where the mount stands
    // A parked mount stands where it was parked, drive or no drive.
    if (mount_.HoldingKeepsTheModel()) {
      Recalculate();
      UpdateHorizontal();
      return;
    }
    // The switch stops every move; the mount is taken to stand on the object.
    centring_.StopAll();
    centring_.ClearOffset();
    c.Text21.SetVisible(false);
    fallbackBelowHorizon_.reset();
    Recalculate();
    UpdateHorizontal();
    // A box that holds no number, or one still being typed into ("3" on the
    // way to "38"), leaves the model where it was: the target is stale or
    // half-typed, and the mount is not taken to stand there. A box being
    // typed into still gets its sync once finished, should the drive be
    // switched on meanwhile.
    if (EditedSkyBox() != nullptr) {
      syncWaitsForEdit_ = true;
    } else if (!inputsUnreadable_) {
      SyncModelToTarget();
      syncWaitsForEdit_ = false;
      // Nothing moves, but a choice near the Sun is asked about at once.
      if (const std::optional<double> up = sky::ReadNumber(c.AZ1.text().toStdString(), decimalSeparator_);
          up && *up >= 0.0) {
        sun_.SunHoldsTheMount();
      }
    }
    status_.Clear(Cause::Edit);  // nothing waits while the drive is off
    status_.Publish();
    return;
  }

  Recalculate();
  UpdateHorizontal();
  // A followed body's boxes changed by its own motion only: still the object
  // the centring offsets were made on.
  if (solar_.followed()) centring_.ObjectMovedOn();
  if (mount_.TickDecidedByMountState()) return;  // parked, parking or tracking off
  if (inputsUnreadable_) return;                 // neither track nor sync on stale values
  // "3" on the way to "38" is not a target: the mount waits, where it is,
  // for the operator to finish the box.
  if (WaitingForEdit()) return;
  // The box typed into while the drive was off is where the operator aimed.
  if (syncWaitsForEdit_) {
    SyncModelToTarget();
    syncWaitsForEdit_ = false;
    return;
  }

  // The altitude's whole degrees as just shown decide: 0 and above is
  // above the horizon.
  const std::optional<double> altitude = sky::ReadNumber(c.AZ1.text().toStdString(), decimalSeparator_);
  if (!altitude) return;

  // Near the risen Sun the mount waits for the operator's word on the filter.
  if (*altitude >= 0.0 && sun_.SunHoldsTheMount()) return;
  if (*altitude >= 0.0) {     // tracking
    centring_.Advance();      // a centring move's share of this tick
    mount_.AdvanceGuiding();  // and the guide pulses'
    ComputeOffsets();
    // The cable wrap's turn and the limits, on the way as at the end: a
    // slew refused or tracking stopped emits nothing.
    if (!mount_.GuardThePass()) return;
    OffsetsToSteps();
    DriveSteps();  // the model advances when the pass has ended
    mount_.TrackingTickDone();
    state_.lastGoodBase = state_.selectedBase;
    state_.lastGoodBaseSet = state_.selectedBaseSet;
    fallbackBelowHorizon_.reset();
    return;
  }

  // Refusing: back to the object last tracked above the horizon, if the
  // list still has it; without one the boxes stay as they are. A fallback
  // found below the horizon too is not loaded again: the list and the boxes
  // are left to the operator, as when there is none.
  // The object tracked until now has set: tracking stops where the mount
  // stands, the model with it.
  if (mount_.StopTrackingAtTheHorizon()) return;
  ShowBelowHorizon();
  const std::optional<int16_t> index = sky::StoreInt16(state_.lastGoodBase / 7.0);
  if (index && *index >= 0 && *index < c.Combo1.items().size() && fallbackBelowHorizon_ != state_.lastGoodBase) {
    c.Combo1.SetListIndex(*index);
    LoadSelectedObject();
    Recalculate();
    UpdateHorizontal();
    if (inputsUnreadable_) return;
    const std::optional<double> fallbackAltitude = sky::ReadNumber(c.AZ1.text().toStdString(), decimalSeparator_);
    if (fallbackAltitude && *fallbackAltitude < 0.0) fallbackBelowHorizon_ = state_.lastGoodBase;
  }
  SyncModelToTarget();
}

const TextBox* Controller::EditedSkyBox() {
  for (const SkyInputs::Box& b : inputs_.Boxes()) {
    if (b.box->editing()) return b.box;
  }
  return nullptr;
}

// The sky goes on while the mount moves: sidereal time, hour angle,
// altitude and azimuth, and the notice when the object is below the horizon.
// Neither the switch, nor the model, nor a new pass: the drive part waits.
void Controller::TickDuringPass() {
  Recalculate();
  UpdateHorizontal();
  if (solar_.followed()) centring_.ObjectMovedOn();
  if (inputsUnreadable_) return;
  const std::optional<double> altitude = sky::ReadNumber(controls_.AZ1.text().toStdString(), decimalSeparator_);
  if (altitude && *altitude < 0.0) ShowBelowHorizon();
}

// True while the operator is still typing into a place or object box,
// whose half-typed number must not move the mount; the message names it.
bool Controller::WaitingForEdit() {
  status_.Clear(Cause::Edit);
  for (const SkyInputs::Box& b : inputs_.Boxes()) {
    if (!b.box->editing()) continue;
    status_.Set(Cause::Edit, QStringLiteral("Edycja: %1 (%2); napęd czeka na zatwierdzenie (Enter lub Tab)")
                                 .arg(QString::fromUtf8(b.label), QString::fromStdString(b.box->name())));
    break;
  }
  status_.Publish();
  return !status_.Text(Cause::Edit).isEmpty();
}

void Controller::ObjectBoxEdited(bool byEnter) {
  if (state_.port.driveDisabled != 0) return;  // holding: the boxes are the object
  if (byEnter) {
    ConfirmTypedObject();
  } else {
    typed_.Typed();
  }
}

void Controller::ConfirmTypedObject() {
  typed_.Confirm();
  drive_.GoToAccepted();
  centring_.ClearOffset();  // the object entered is where the mount goes
  Recalculate();
  UpdateHorizontal();
  if (!inputsUnreadable_ && state_.sky.targetAltitude.value() < 0.0) {
    typed_.Refuse(
        QStringLiteral("pod horyzontem (wysokość %1), dozwolone od 0°")
            .arg(QString::fromStdString(sky::SignedDegreesText(state_.sky.targetAltitude.value(), 0, "°", "′", "″"))));
    Recalculate();
    UpdateHorizontal();
    ShowBelowHorizon();
  }
}

void Controller::ShowBelowHorizon() { controls_.Text21.SetVisible(true); }

// Sets selectedBase from Combo1's selected index and copies that object's
// six coordinate texts into RA1..De3 and their scroll bars. false, and
// nothing changes, when no entry is selected or it lies past the catalogue.
bool Controller::LoadSelectedObject() {
  Controls& c = controls_;
  const int index = c.Combo1.listIndex();
  if (index < 0 || index >= c.Combo1.items().size()) return false;
  const int base = 7 * index;
  if (base + 6 >= kCatalogueTexts) return false;
  typed_.Drop();
  state_.selectedBase = static_cast<int16_t>(base);  // at most 9996
  state_.selectedBaseSet = true;
  solar_.StopFollowing();  // a catalogue object is the target now
  // The six object boxes follow the six place boxes.
  const std::array<SkyInputs::Box, 12> boxes = inputs_.Boxes();
  for (int j = 1; j <= 6; ++j) inputs_.Enter(*boxes[5 + j].box, *boxes[5 + j].bar, state_.catalogue[base + j]);
  return true;
}

}  // namespace app
