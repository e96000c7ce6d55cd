#pragma once
// The saves a disk refused (full, or failing): each file whose last save
// did not go through is tried again every few seconds until one does, so
// an evening's changes reach the disk once there is room again.

#include <QElapsedTimer>

namespace app {

struct RefusedSaves {
  static constexpr int kRetryMs = 2000;

  bool settings = false;   // tel.dat
  bool config = false;     // orbitrak.conf
  bool catalogue = false;  // dane.dat

  bool Any() const { return settings || config || catalogue; }
  // Time for another try; each call that says so starts the next interval.
  bool Due() {
    if (lastTry_.isValid() && !lastTry_.hasExpired(kRetryMs)) return false;
    lastTry_.start();
    return true;
  }
  // A refusal now: the next try waits the whole interval.
  void Refused(bool& file) {
    file = true;
    lastTry_.start();
  }

 private:
  QElapsedTimer lastTry_;
};

}  // namespace app
