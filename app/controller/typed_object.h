#pragma once
// An object typed into the boxes while the drive is on: box by box it would
// be a mixture of the old object and the new one, so it becomes the target
// only when the operator confirms it (Enter in an object box, or "Wprowadź
// do sterowania"). Until then the mount follows the object in force; a
// confirmed object the mount cannot take leaves that one in force too, and
// the typed values stay in the boxes.

#include "app/controller/sky_inputs.h"
#include "app/controller/status_board.h"
#include "sky/conversions.h"

#include <QString>

#include <optional>

namespace app {

class TypedObject {
 public:
  // Says on the board what waits (TypedObject).
  explicit TypedObject(StatusBoard& status) : status_(status) {}

  // Every reading of the boxes: the object in force while nothing waits,
  // else the reading's object replaced by the one in force. A change that
  // was typed back to the object in force waits no more. An object box
  // being typed into holds the object in force as well.
  void Hold(SkyInputs::Read& read, bool objectBeingTyped);
  // An object box typed into and finished without Enter, with the drive on.
  void Typed();
  // The boxes become the target at the next reading.
  void Confirm();
  // The confirmed boxes cannot be the target: the object in force stays.
  void Refuse(const QString& why);
  // What the program itself puts into the boxes, and the drive off: the
  // boxes are the object again.
  void Drop();

  bool waiting() const { return waiting_; }
  bool refused() const { return !refusal_.isEmpty(); }

 private:
  struct Object {
    sky::Triple rightAscension, declination;
  };
  void Say();

  StatusBoard& status_;
  std::optional<Object> inForce_;
  std::optional<Object> beforeConfirm_;  // in force again when the confirmed one is refused
  bool waiting_ = false;
  QString refusal_;
};

}  // namespace app
