#pragma once
// The park state and its file: whether the mount is parked, parking or free,
// where its park position is, and park.dat, written atomically at every
// change of the state (and at exit) so that a restart, a crash or a power
// cut never starts the motors at the wrong place. The order of the saves is
// what makes it safe (storage/park_file.h): "parking" before the park slew's
// first step, "parked" after its last, "unparked" before an unpark's first.
//
// The unit knows nothing of the drive: the controller asks it, and tells it
// where the axes stand.

#include "storage/park_file.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace app {

struct ParkAxes {
  double raAzRad = 0.0;  // the axis's reading, not reduced to one turn
  double decAltRad = 0.0;
};

class ParkUnit {
 public:
  using State = storage::ParkState;

  // The file's path; set before Restore.
  void SetPath(const QString& path) { path_ = path; }
  const QString& path() const { return path_; }

  // Reads park.dat at start: the state the mount starts in, parked only for
  // the mount kind (german: an equatorial mount of the German kind) and
  // gear set now. A damaged file is kept beside it (park.dat.bad) and the
  // start is unparked.
  storage::ParkAtStart Restore(int16_t mountType, const std::array<int16_t, 4>& gearRatios, bool german = false);

  State state() const { return state_; }
  bool parked() const { return state_ == State::Parked; }
  bool parking() const { return state_ == State::Parking; }
  // Nothing may move while parked.
  bool holdsTheMount() const { return state_ == State::Parked; }

  // What the controller knows of the mount at each save.
  struct MountNow {
    int16_t mountType = 1;
    bool german = false;
    std::array<int16_t, 4> gearRatios{1, 1, 1, 1};
    ParkAxes axes;
    std::optional<storage::SimulatedCounts> simulated;
  };
  // Each saves at once and returns false, with the reason, when the save
  // failed. A failed unpark leaves the mount parked: the file must never
  // say parked while the motors run. A failed save of the other two changes
  // the state all the same (the file then says less than the truth, which
  // a start takes as unparked: the safe side).
  bool BeginParking(const MountNow& now, QString* error);
  bool FinishParking(const MountNow& now, QString* error);
  bool Unpark(const MountNow& now, QString* error);
  // A park slew stopped before the park position (the switch, Escape, a
  // client's stop): the mount is free again.
  bool AbandonParking(const MountNow& now, QString* error);
  // At exit, and whenever the axes moved while parked (never, but a gear
  // change must not leave stale counts): the state as it is.
  bool Save(const MountNow& now, QString* error);
  // Another copy of the program owns the data folder: park.dat is never
  // written, so an unpark is refused and the other changes stay unsaved.
  void BlockWrites() { writesBlocked_ = true; }
  bool writesBlocked() const { return writesBlocked_; }

 private:
  bool Write(State state, const MountNow& now, QString* error);

  QString path_;
  State state_ = State::Unparked;
  bool writesBlocked_ = false;
};

}  // namespace app
