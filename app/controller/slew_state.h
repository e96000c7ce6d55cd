#pragma once
// What the clients are told is a slew: a go-to (a change of target, a
// meridian flip, a park) from the moment it is accepted, through the tick
// before its pass, its pass, and the catch-up pass that closes what the sky
// moved meanwhile, to the end of that catch-up. Tracking is never a slew,
// however many steps its passes make (an alt-azimuth mount near the zenith
// turns hundreds a second). The drive session keeps one; it knows nothing
// of threads or the port.

namespace app {

class SlewState {
 public:
  // A go-to was accepted: with the drive on (driving), a slew from now on.
  // Either way the object is a new one: the next pass is no hold's.
  void Accept(bool driving) {
    if (driving) phase_ = Phase::Accepted;
    holdNext_ = false;
  }
  // The mount holds where it stands or was synced there (a stop, a sync, the
  // drive off): the next pass closes only the rounding of that place.
  void Hold() {
    phase_ = Phase::None;
    holdNext_ = true;
  }
  // A pass starts. newTarget: the tick drives to another target than the
  // last tick tracked (or flips, or parks). running: the pass runs on the
  // drive thread; false when it had no whole step and ended at once.
  void PassStarts(bool newTarget, bool running) {
    const bool slew = (newTarget && !holdNext_) || phase_ == Phase::Accepted;
    holdNext_ = false;
    if (slew) {
      phase_ = running ? Phase::Pass : Phase::None;
    } else if (phase_ == Phase::CatchUpDue) {
      phase_ = running ? Phase::CatchUp : Phase::None;
    }
  }
  // The running pass has ended; stopped: before its last pulse.
  void PassEnded(bool stopped) {
    if (phase_ == Phase::Accepted) return;  // a go-to came during the pass: the next pass is its slew
    phase_ = phase_ == Phase::Pass && !stopped ? Phase::CatchUpDue : Phase::None;
  }
  // A tick ends with no pass running: whatever it decided (a refusal, the
  // mount parked, tracking off, a target reached within a step), no slew
  // goes on.
  void TickEndedWithoutPass() { phase_ = Phase::None; }

  bool slewing() const { return phase_ != Phase::None; }

 private:
  enum class Phase { None, Accepted, Pass, CatchUpDue, CatchUp };
  Phase phase_ = Phase::None;
  bool holdNext_ = true;  // at start the mount stands where the model has it
};

}  // namespace app
