#pragma once
// The mount as an observatory uses it: park and unpark (with park.dat),
// tracking on, off and at other rates, guide pulses, and the limits and the
// cable wrap every pass is checked against. Every request returns at once
// and is refused, with the reason in the status bar (Cause::Mount), when it
// cannot be carried out now; nothing here moves the mount itself: the next
// ticks do. The controller owns it and asks it at each tick; what it needs
// of the rest of the window comes through Host, and nothing else.

#include "app/controller/controller_state.h"
#include "app/controller/park.h"
#include "app/controller/status_board.h"
#include "app/controller/tracking.h"
#include "drive/drive_thread.h"
#include "drive/pass_guard.h"
#include "drive/target_motion.h"
#include "storage/config_file.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace drive {
class SimulatedPort;
}

namespace sky {
class Clock;
}

namespace app {

class MountMotion {
 public:
  using ParkState = ParkUnit::State;

  // What the mount needs of the controller and its other units.
  struct Host {
    std::function<int(const storage::ConfigKey&)> configValue;  // orbitrak.conf's value now
    std::function<void(const storage::ConfigKey&, int)> setConfigValue;
    std::function<void()> saveSettings;                    // tel.dat and orbitrak.conf, now
    std::function<std::array<int16_t, 4>()> gearRatios;    // the four ratio bars
    std::function<drive::SimulatedPort*()> simulatedPort;  // nullptr unless the port is simulated
    std::function<bool()> germanNow;                       // a German mount's sides apply
    std::function<bool()> flipping;                        // ... and its flip is under way (a slew)
    std::function<void()> flipRefused;                     // ... its path broke a limit: the side stays
    std::function<bool()> axesTogether;                    // both axes step in one pass
    std::function<bool()> passRunning;                     // a pass is on the drive thread
    std::function<bool()> slewing;                         // ... and clients see it as a slew
    std::function<void()> stopPassAndWait;                 // the operator's stop, waited for
    std::function<void()> dropHold;                        // the hold after a stop ends
    std::function<void(bool clearOffset)> stopCentring;    // every centring move ends
    std::function<void()> holdWhereItStands;               // the target becomes the mount's place
    // The model's offsets into steps and their pass started; false, and
    // nothing started, when not a step is to be made.
    std::function<bool()> driveTheOffsets;
    // The running pass's end, waited for and finished as the window does.
    std::function<void(std::chrono::milliseconds)> waitForPass;
  };

  // The model and the board outlive the unit; so does the clock, whose
  // seconds time the tracking rates.
  MountMotion(ControllerState& state, StatusBoard& status, sky::Clock& clock, Host host);

  // ---- What the window, the LX200 server and the control channel call ----
  ParkState parkState() const { return park_.state(); }
  bool parked() const { return park_.parked(); }
  bool parking() const { return park_.parking(); }
  // "Ustaw pozycję parkowania": the park position of the mount type becomes
  // where the pointing model has the axes now (saved in orbitrak.conf).
  // Refused while parked, parking, with the drive off (the axes unknown) or
  // during a slew; a tracking pass under way is waited for.
  bool SetParkPosition();
  // The park position given as axis angles (kept to the arc-second), or the
  // settings' default; refused while parked or parking, or outside the
  // settings' range.
  bool SetParkPosition(const ParkAxes& axes, bool toDefault = false);
  // The park position of the mount type now, axis angles in radians.
  ParkAxes ParkPosition() const;
  // The settings that keep the park position of the mount kind now.
  std::pair<const storage::ConfigKey*, const storage::ConfigKey*> ParkKeys() const;
  // "Parkuj": with the drive on, slew to the park position by a path inside
  // the limits, then stand parked: nothing moves, whatever the switch or a
  // client asks, until Unpark. park.dat says "parking" before the first
  // step and "parked" after the last.
  bool Park();
  // "Odparkuj": with the drive on; park.dat says "unparked" before anything
  // moves (refused when that cannot be saved). The mount then slews from
  // the park position to the object; the cable wrap counts from there.
  bool Unpark();
  const QString& ParkPath() const { return park_.path(); }

  // Tracking off: the axes hold their steps while the sky drifts past; on,
  // the object is tracked again from where the mount stands.
  void SetTracking(bool on);
  bool trackingOn() const { return tracking_.on(); }
  // The rate the object moves at among the stars besides the sky's turning.
  void SetTrackingRate(drive::TrackingRate rate);
  drive::TrackingRate trackingRate() const { return tracking_.rate(); }
  // Arc-seconds per second on each axis, held to
  // +-drive::kLargestCustomArcsecPerSecond; used while the rate is Custom.
  void SetCustomTrackingRate(const drive::CustomRate& rate);
  const drive::CustomRate& customTrackingRate() const { return tracking_.customRate(); }

  // A guide pulse of 1..9999 ms at the guide rate. false, and the status bar
  // says why for a while, while parked, parking, slewing, tracking off or
  // with the drive off.
  bool GuidePulse(drive::GuideDirection direction, int durationMs);
  // Times sidereal, held to 0.1..1.0; saved in orbitrak.conf.
  void SetGuideRate(double timesSidereal);
  double guideRate() const { return guide_.rate(); }
  // The monotonic time the guide pulses are timed by; the steady clock
  // unless a test gives its own.
  void SetGuideTimeSource(std::function<std::chrono::steady_clock::time_point()> source) {
    guideTime_ = std::move(source);
  }
  // What the guide pulses have moved the object so far (since the last
  // go-to or object entered).
  const drive::SkyShift& guideOffset() const { return guideOffset_; }

  // The limits a pass must keep, on its way as at its end; saved in
  // orbitrak.conf (lowest altitude to the arc-minute, hour angles to the
  // minute).
  const drive::SkyLimits& limits() const { return limits_; }
  void SetLimits(const drive::SkyLimits& limits);
  // A further limit (a German mount's counterweight, the Sun's
  // neighbourhood), checked after the altitude and hour angles.
  void AddPathLimit(drive::ExtraLimit limit) { extraLimits_.push_back(std::move(limit)); }
  // The cable wrap's half range, radians; 0: none (slip rings). Not saved:
  // orbitrak.conf's limits/cableWrapDegrees (0, or 180..540) sets it at start.
  void SetCableWrapRange(double halfRangeRad);
  // The cable wrap's range now: its centre is the Ra/Az axis's reading when
  // the drive went on (or the mount was unparked); nothing while it is off.
  std::optional<drive::CableWrap> cableWrap() const {
    return wrapSet_ ? std::optional<drive::CableWrap>(wrap_) : std::nullopt;
  }
  // The mount's state for the status row: "Zaparkowany", "Parkowanie…",
  // "Śledzenie wyłączone", a rate other than sidereal; empty otherwise.
  QString MountStateText() const;
  // Called whenever MountStateText may have changed.
  void SetMountStateHook(std::function<void()> hook) { stateHook_ = std::move(hook); }

  // ---- What the controller calls ----
  // Start-up: the limits, the guide rate and the wrap from orbitrak.conf.
  void LoadSettings();
  // Start-up, after the model was synced: park.dat in the data folder; a
  // parked mount stands at its saved axes (the simulated mount's counters
  // too).
  void RestoreParkState(const QString& dataFolder);
  // Shut-down: park.dat as the mount stands.
  void SaveParkState();
  // Another copy owns the data folder: park.dat is never written.
  void BlockParkWrites() { park_.BlockWrites(); }
  // The Sun's neighbourhood is one of the path limits (orbitrak.conf).
  bool sunPathCheck() const { return sunPathCheck_; }
  // The tracking rate's and the guide pulses' move of the object.
  drive::SkyShift TargetShift();
  // A tracking tick's share of the guide pulses.
  void AdvanceGuiding();
  // A new object (a go-to, the catalogue's): its motion and the guide
  // pulses count afresh.
  void ObjectEntered();
  // Holding tick: true when the model must not follow the object (parked).
  bool HoldingKeepsTheModel();
  // Driving tick, before the object is looked at: true when the mount's
  // state has decided the tick (parked, parking, tracking off).
  bool TickDecidedByMountState();
  // After the offsets are computed: the cable wrap's turn, the limits and
  // the order; false when nothing may go out (a refused slew, stopped
  // tracking).
  bool GuardThePass(bool parking = false);
  // After the offsets became steps: a pass that turns one axis alone leaves
  // the other's steps out.
  void KeepThePathOrder();
  // A tracking pass went out: the object it followed, and when.
  void TrackingTickDone();
  // The refusing tick: tracking the same object as last tick, it stops
  // there instead of reloading and syncing.
  bool StopTrackingAtTheHorizon();
  // A pass has ended: a park slew cut short frees the mount.
  void PassEnded(drive::StopCause cause);

 private:
  drive::AxisPlace ModelAxes() const;
  void SetModelAxes(const drive::AxisPlace& axes);
  ParkUnit::MountNow MountNowForPark() const;
  double SkySeconds();
  double MonotonicSeconds();
  std::pair<double, double> TrackedObjectNow() const;
  void TrackingStopped(const QString& why);
  void StateChanged();
  // The request refused ("... niemożliwe: %1"), with the reason, for a while.
  bool Refused(const QString& request, const QString& why);
  void SaveSettings();

  ControllerState& state_;
  StatusBoard& status_;
  sky::Clock& clock_;
  Host host_;
  ParkUnit park_;
  TrackingUnit tracking_;
  drive::GuidePulses guide_;
  drive::SkyShift guideOffset_;
  drive::SkyLimits limits_;
  std::vector<drive::ExtraLimit> extraLimits_;
  drive::CableWrap wrap_;
  bool wrapSet_ = false;
  // How this pass starts the path's order: both axes, or one of them alone.
  drive::PassAction passStart_ = drive::PassAction::Drive;
  bool sunPathCheck_ = true;
  // The object (right ascension, declination) the last tracking tick followed.
  std::optional<std::pair<double, double>> trackedObject_;
  double trackedAtSeconds_ = 0.0;
  std::function<void()> stateHook_;
  std::function<std::chrono::steady_clock::time_point()> guideTime_ = &std::chrono::steady_clock::now;
};

}  // namespace app
