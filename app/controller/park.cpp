/*
 * Turns each change of the park state into a rewrite of the park file, and reads that file back at
 * start. The changes and Save share one path: Write builds a whole record from the caller's
 * reading of the mount and replaces the file. Whether state_ moves before or after that write
 * decides what a failed save leaves in memory.
 */
#include "app/controller/park.h"

#include "storage/data_files.h"

namespace app {

storage::ParkAtStart ParkUnit::Restore(int16_t mountType, const std::array<int16_t, 4>& gearRatios, bool german) {
  const storage::FileBytes file = storage::ReadWholeFile(path_);
  // Set ahead of the early return. Restore ends in Unparked or Parked, never in Parking, because
  // only start.parked raises the state.
  state_ = State::Unparked;
  if (file.status == storage::FileBytes::Status::Missing)
    return storage::ParkStateAtStart(nullptr, mountType, gearRatios, german);
  storage::ParkFileRead read;
  // An unreadable file passes on its error alone: there are no bytes to parse or keep.
  if (file.status == storage::FileBytes::Status::Unreadable) {
    read.error = file.error.toStdString();
  } else {
    read = storage::ParseParkFile(file.bytes);
    if (!read.record) storage::KeepBadCopy(path_, file.bytes);
  }
  storage::ParkAtStart start = storage::ParkStateAtStart(&read, mountType, gearRatios, german);
  if (start.parked) state_ = State::Parked;
  return start;
}

bool ParkUnit::Write(State state, const MountNow& now, QString* error) {
  if (writesBlocked_) {
    if (error) *error = QStringLiteral("zapis plików wyłączony, folder danych zajęty");
    return false;
  }
  storage::ParkRecord record;
  record.state = state;
  record.mountType = now.mountType;
  record.german = now.german;
  record.gearRatios = now.gearRatios;
  record.axisRaAzRad = now.axes.raAzRad;
  record.axisDecAltRad = now.axes.decAltRad;
  record.simulated = now.simulated;
  return storage::ReplaceFile(path_, storage::FormatParkFile(record), error);
}

bool ParkUnit::BeginParking(const MountNow& now, QString* error) {
  state_ = State::Parking;
  return Write(State::Parking, now, error);
}

bool ParkUnit::FinishParking(const MountNow& now, QString* error) {
  state_ = State::Parked;
  return Write(State::Parked, now, error);
}

bool ParkUnit::Unpark(const MountNow& now, QString* error) {
  // On failure state_ is untouched, so holdsTheMount() still answers as before.
  if (!Write(State::Unparked, now, error)) return false;
  state_ = State::Unparked;
  return true;
}

bool ParkUnit::AbandonParking(const MountNow& now, QString* error) {
  state_ = State::Unparked;
  return Write(State::Unparked, now, error);
}

bool ParkUnit::Save(const MountNow& now, QString* error) { return Write(state_, now, error); }

}  // namespace app
