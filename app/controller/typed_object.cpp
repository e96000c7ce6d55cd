/*
 * Decides which object a reading of the boxes hands on. While nothing waits, Hold remembers each
 * readable object; while one waits, it writes the remembered object over the reading. Confirm only
 * lifts the wait, so the next Hold adopts the boxes, and Refuse goes back to the object Confirm
 * saved.
 */
#include "app/controller/typed_object.h"

namespace app {

namespace {

bool Same(const sky::Triple& a, const sky::Triple& b) {
  return a.degreesOrHours == b.degreesOrHours && a.minutes == b.minutes && a.seconds == b.seconds;
}

}  // namespace

void TypedObject::Hold(SkyInputs::Read& read, bool objectBeingTyped) {
  const bool readable = read.rightAscensionGood && read.declinationGood;
  if (waiting_ && inForce_ && readable && !refused() && Same(read.rightAscension, inForce_->rightAscension) &&
      Same(read.declination, inForce_->declination)) {
    waiting_ = false;
    Say();
  }
  if (!waiting_ && !objectBeingTyped) {
    if (readable) inForce_ = Object{read.rightAscension, read.declination};
    return;
  }
  // No object has been in force yet, so the reading passes through unchanged.
  if (!inForce_) return;
  read.rightAscension = inForce_->rightAscension;
  read.declination = inForce_->declination;
  // The held object was readable when it was stored, so the reading counts as good even if a box
  // holds half-typed text.
  read.rightAscensionGood = read.declinationGood = true;
}

void TypedObject::Typed() {
  waiting_ = true;
  refusal_.clear();
  Say();
}

void TypedObject::Confirm() {
  // Saved before the next Hold overwrites inForce_ with the confirmed boxes.
  beforeConfirm_ = inForce_;
  waiting_ = false;
  refusal_.clear();
  Say();
}

void TypedObject::Refuse(const QString& why) {
  waiting_ = true;
  inForce_ = beforeConfirm_;
  refusal_ = why;
  Say();
}

void TypedObject::Drop() {
  if (!waiting_) return;
  waiting_ = false;
  refusal_.clear();
  Say();
}

void TypedObject::Say() {
  if (!waiting_) {
    status_.Clear(Cause::TypedObject);
  } else if (refused()) {
    status_.Set(Cause::TypedObject,
                QStringLiteral("Wpisany obiekt odrzucony: %1; montaż prowadzi poprzedni cel").arg(refusal_));
  } else {
    status_.Set(Cause::TypedObject,
                QStringLiteral("Wpisany obiekt czeka: Enter w polu obiektu lub „Wprowadź do sterowania” "
                               "wprowadzi go do sterowania; montaż prowadzi poprzedni cel"));
  }
  status_.Publish();
}

}  // namespace app
