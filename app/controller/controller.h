#pragma once
// The main window's procedures: start-up, shut-down, the control tick and the
// handlers of the input controls. They work on ControllerState and on the
// controls as data; the Qt window only shows the controls and forwards the
// operator's actions.

#include "app/controller/alignment.h"
#include "app/controller/centring.h"
#include "app/controller/controller_state.h"
#include "app/controller/port_setup.h"
#include "app/controller/drive_session.h"
#include "app/controller/exact_target.h"
#include "app/controller/pier_side.h"
#include "app/controller/pointing_text.h"
#include "app/controller/park.h"
#include "app/controller/settings_store.h"
#include "app/controller/sky_inputs.h"
#include "app/controller/solar_target.h"
#include "app/controller/step_delay.h"
#include "app/controller/typed_object.h"
#include "app/controller/status_board.h"
#include "app/controller/tracking.h"
#include "align/mount_terms.h"
#include "align/pointing_fit.h"
#include "align/simulated_mount.h"
#include "app/controls/controls.h"
#include "drive/pass_guard.h"
#include "drive/target_motion.h"
#include "remote/telescope_link.h"
#include "sky/conversions.h"

#include "storage/align_file.h"
#include "storage/config_file.h"
#include "storage/settings_file.h"

#include <QLocale>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace drive {
class PortLibrary;
class Pauser;
struct PointingTarget;
}  // namespace drive

namespace sky {
class Clock;
}

namespace app {

class Controller {
 public:
  // The port library and the clock outlive the controller. The locale gives
  // the decimal separator for reading and showing numbers.
  Controller(drive::PortLibrary& port, sky::Clock& clock, QLocale locale = QLocale::system());
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  Controls& controls() { return controls_; }
  ControllerState& state() { return state_; }
  drive::PortLibrary& port() { return port_; }

  // Runs once, before the window is first shown; the timer runs from its end.
  void StartUp();
  // Runs once when the program ends, however it ends; later calls do nothing.
  void ShutDown();
  bool shutDownDone() const { return shutDownDone_; }

  // The handler of Timer1.
  void ControlTick();

  // Drive geometry from the ratio bars, then sidereal time and hour angle
  // from the place and object boxes and one clock reading. A box that does
  // not hold a number, or holds one outside its scroll bar's range, is
  // marked and named in the message; each computed group (sidereal time,
  // hour angle, altitude and azimuth) goes on while its own inputs are
  // good, and only the values of a group that cannot be computed stay.
  void Recalculate();
  // Altitude and azimuth of the object into the target and the boxes, when
  // the last recomputation left a fresh hour angle, latitude and declination.
  void UpdateHorizontal();

  // Sets selectedBase from Combo1's selected index and copies that object's
  // six coordinate texts into RA1..De3 and their scroll bars. false, and
  // nothing changes, when no entry is selected or it lies past the catalogue.
  bool LoadSelectedObject();
  // The drive: the pointing model and the step pass of a tracking tick.
  // Model := target (both mount types).
  void SyncModelToTarget();
  void ComputeOffsets();
  void OffsetsToSteps();
  // Starts the step pass of this tick on the drive thread and returns; the
  // pass stops between two pulses when the drive switch goes off or a stop
  // is asked for. When it has ended, the window thread advances the model by
  // the pulses that went out (PollPass, WaitForPass, or the next tick).
  void DriveSteps();
  void AdvanceModel();
  // Makes the below-horizon notice visible.
  void ShowBelowHorizon();
  // The pause of the pulses; the clock-timed pause unless a test gives
  // another. Called on the drive thread.
  void SetPauser(drive::Pauser* pauser) { drive_.SetPauser(pauser); }
  // Called when a pass starts on the drive thread: the window then follows
  // it with PollPass until it has ended.
  void SetPassStartedHook(std::function<void()> hook) { drive_.SetPassStartedHook(std::move(hook)); }

  // A pass was started and the window thread has not finished it yet.
  bool passRunning() const { return drive_.running(); }
  // A running pass that clients are told is a slew (drive_session.h).
  bool slewing() const { return drive_.slewing(); }
  static constexpr int64_t kSlewPulses = DriveSession::kSlewPulses;
  // Shows a running pass's countdowns and bars; when it has ended, advances
  // the model by the pulses that went out and says how it ended. The window
  // calls it about every 30 ms; every tick calls it first.
  void PollPass();
  // Waits for the running pass to end, then finishes it as PollPass does;
  // false when it is still running after the timeout.
  bool WaitForPass(std::chrono::milliseconds timeout);
  // Asks the running pass to stop before its next pulse. A stop by the
  // operator (Escape) or a client then holds the mount where it stopped.
  void StopPass(drive::StopCause cause) { drive_.Stop(cause); }
  // Escape in the window.
  void StopSlewFromWindow() {
    centring_.StopAll();
    StopPass(drive::StopCause::Operator);
  }
  // Where the pointing model stands now: during a pass, moved on by the
  // pulses that have gone out so far.
  drive::PointingModel ModelNow() const { return drive_.ModelNow(); }
  // The drive thread's priority, in plain words, for the port's tooltip.
  QString drivePriorityNote() const { return drive_.PriorityNote(); }

  // True while any value the pointing model needs (hour angle, declination,
  // latitude, altitude and azimuth) could not be computed from good inputs
  // by the last recomputation: one of the twelve place and object boxes is
  // not a number or out of range, or the sidereal time is out of range.
  // Some sky values are then stale and nothing may be driven from them.
  bool inputsUnreadable() const { return inputsUnreadable_; }

  // The decimal separator of the user's number format.
  char decimalSeparator() const { return decimalSeparator_; }

  // Location map (controller_map.cpp). Picture2's click opens the enlarged
  // map Picture1 over the middle of the window; a press of any mouse button on
  // it writes the longitude and latitude under the pointer into L1..L3,
  // W1..W3 and their scroll bars; Command8 "Zamknij" closes it. Nothing is
  // recomputed here: the next tick reads the boxes.
  void OpenMap();
  void EnlargeMap();
  // x, y: twips from the top-left corner of Picture1's drawing area, which
  // spans 6356 x 5600 while open. The button and shift state are not used.
  void PickPlace(int16_t button, int16_t shift, float x, float y);
  void CloseMap();

  // The status bar's messages (status_board.h).
  StatusBoard& status() { return status_; }
  StepDelayInput& stepDelayInput() { return stepDelay_; }
  const QStringList& messages() const { return status_.messages(); }
  void SetMessageHook(std::function<void(const QString&)> hook) { status_.SetHook(std::move(hook)); }
  void SetMessageTimeSource(std::function<std::chrono::steady_clock::time_point()> source) {
    sunTime_ = source;
    status_.SetTimeSource(std::move(source));
  }
  // The operator pressed a key or a mouse button in the window.
  void OperatorActed() { status_.OperatorActed(); }
  // The port's own report of a failed device (empty when it works again).
  void ReportPortError(const QString& error);

 private:
  void WireHandlers();
  void WireNudges();
  void Mirror(ScrollBar& bar, TextBox& box);
  void DeltaChanged();
  void TrimChanged();
  void PortChanged();
  void StopPassAndWait(drive::StopCause cause);
  void TickDuringPass();
  void RecalculateDrive();
  void RecalculateSky();

  QString ShowDouble(double value) const;
  void ReadDriveSwitch();
  // True while the operator is still typing into a place or object box,
  // whose half-typed number must not move the mount; the message names it.
  bool WaitingForEdit();
  // The place or object box the operator is typing into, if any.
  const TextBox* EditedSkyBox();
  // The target as the pointing model drives to it: the object's place,
  // raised by refraction when it is on, through the fitted alignment model.
  drive::PointingTarget Target();
  // The object's place now, moved by the tracking rate and the guide
  // pulses, before refraction, the model and the offsets.
  drive::PointingTarget TargetPlace();
  bool DeclinationReversed() const;

  drive::PortLibrary& port_;
  sky::Clock& clock_;
  char decimalSeparator_;
  Controls controls_;
  ControllerState state_;
  bool shutDownDone_ = false;
  bool inputsUnreadable_ = false;
  // A holding tick left the model unsynced because a box was being typed
  // into; the first tick after the box is finished syncs it, drive on or off.
  bool syncWaitsForEdit_ = false;
  // The fallback base a refusal loaded and found below the horizon as well;
  // forgotten by the next holding or tracking tick and by catalogue edits.
  std::optional<int16_t> fallbackBelowHorizon_;
  StatusBoard status_;
  PortSetup portSetup_;
  DriveSession drive_{state_, controls_, port_, status_};

  // The twelve place and object boxes (sky_inputs.h).
  SkyInputs inputs_{controls_, clock_, decimalSeparator_};
  StepDelayInput stepDelay_{controls_, state_, status_, decimalSeparator_};  // "Delta" (step_delay.h)
  // An object typed with the drive on waits for Enter (typed_object.h).
  TypedObject typed_{status_};
  void ObjectBoxEdited(bool byEnter);
  void ConfirmTypedObject();
  using SkyBox = SkyInputs::Box;
  std::array<SkyBox, 12> SkyBoxes() const { return inputs_.Boxes(); }
  void EnterBoxText(TextBox& box, ScrollBar& bar, const QString& text) { inputs_.Enter(box, bar, text); }
  bool horizontalReady_ = false;  // the last recomputation left fresh inputs for UpdateHorizontal

  // Planetarium servers (controller_servers.cpp): what the LX200 and
  // Stellarium clients see of the telescope and what their requests do.
 public:
  // Where the pointing model says the mount stands, as right ascension and
  // declination with the sidereal time of the last tick, and the place and
  // clock the protocols report.
  remote::TelescopeSnapshot RemoteSnapshot();
  // The status row's entries: where the mount points, a slew's time to go.
  MountPlaceTexts MountPlace();
  // Carries out one request of a client (go to, sync, stop, place, clock).
  // `client` names the client among all the servers' clients (0: none in
  // particular); what it alone caused ends with RemoteClientLeft.
  void ApplyRemoteRequest(const remote::Request& request, uint64_t client = 0);
  // A client has gone: its clock's difference is no longer reported.
  void RemoteClientLeft(uint64_t client);
  // The servers' own message (a port that cannot be taken); empty clears it.
  void ReportServerProblem(const QString& problem, Cause cause = Cause::Server);

 private:
  // Puts a target into RA1..De3 and their scroll bars as a catalogue object
  // is entered, and hides the below-horizon notice. The exact place, when
  // given, is the target while the boxes hold its rounding.
  void GoToObject(const remote::Target& target, const std::optional<remote::ExactPlace>& exact = std::nullopt);
  void CarryOutGoTo(const remote::GoToRequest& goTo);
  void SyncToObject(const remote::Target& target);
  void StopWhereTheMountStands();
  void SetPlaceLatitude(int32_t arcSeconds);
  void SetPlaceLongitude(int32_t arcSeconds);
  void ShowRemoteProblem(const QString& problem);
  std::map<uint64_t, QString> clientClockProblems_;  // per client still connected
  // A client's go-to that came after a sync waiting for its pass: carried
  // out after that sync.
  std::optional<remote::GoToRequest> goToAfterSync_;
  void ShowClientClocks();
  // ---- Settings and catalogue files (settings_store.h) ----
 public:
  // Set before StartUp (tests): the folder of tel.dat and dane.dat, the
  // path of orbitrak.conf, the delay after which a settled change is saved
  // (2 s), the starter catalogue (a path that does not exist means none).
  void SetDataFolder(const QString& folder) { store_.SetDataFolder(folder); }
  const QString& dataFolder() const { return store_.dataFolder(); }
  void SetConfigFile(const QString& path) { store_.SetConfigFile(path); }
  // The hardware as orbitrak.conf describes it (port_setup.h); a test's GPIO
  // chips before StartUp.
  const PortSetup& portSetup() const { return portSetup_; }
  void SetGpioLibrary(std::shared_ptr<drive::GpioLibrary> library) { portSetup_.SetGpioLibrary(std::move(library)); }
  QString ConfigPath() const;
  void SetSettingsSaveDelayMs(int ms) { store_.SetSaveDelayMs(ms); }
  QString SettingsPath() const;
  QString CataloguePath() const;
  void SetStarterCatalogue(const QString& path) { store_.SetStarterCatalogue(path); }
  // Before StartUp: no lock on the data folder could be made (a full disk, a
  // folder without the right to write), so another copy may be using it
  // unseen; nothing is written there, and the status bar says why.
  void RunWithoutSaving(const QString& why);
  // Before StartUp: what the folder's lock said when it was taken, for the
  // status bar ("" when nothing).
  void NoteFolderLock(const QString& text);

  // Start-up: the settings into the window and ControllerState, ending with
  // Recalculate, UpdateHorizontal and SyncModelToTarget. A missing, short or
  // unreadable file, or a value outside its control's range, leaves that
  // item at its default and the message says which line.
  void LoadSettings();
  // Writes tel.dat and orbitrak.conf from the window; false, with a
  // message, when either cannot be written. Runs at shut-down, after every
  // catalogue change and a moment after the settings change; writes nothing
  // before LoadSettings has run.
  bool SaveSettings();
  // Every whole object dane.dat holds, up to the capacity, into the
  // catalogue and Combo1's list, in the file's order; objectTotal becomes
  // the number read (a count that disagrees is written right at once).
  // Each value that is no number or outside its bar's range is named.
  void LoadCatalogue(sky::Tagged& objectTotal);
  bool SaveCatalogue(const sky::Tagged& objectTotal);
  // "Wpisz": Combo1's text, upper-cased, as a new object with the six
  // coordinate texts, placed by ordinal order before any equal name, and
  // selected. A name already listed (case aside) is only named in the
  // message at the first press; a second press right after adds it.
  void AddObject();
  // "Usuń": deletes the object selected in Combo1's list.
  void DeleteObject();
  // "Wprowadź do sterowania": the selected object into the coordinate boxes.
  void EnterObject();

  static constexpr int16_t kNoObjectBase = SettingsStore::kNoObjectBase;
  // The editor brings the catalogue to at most this many objects: an
  // insertion also moves the empty entry after the last object, which must
  // stay inside the array.
  static constexpr int kEditorCapacity = 1427;

 private:
  void ApplyConfig(const storage::ConfigFile& config);
  // The bytes of tel.dat and the values of orbitrak.conf as a save would
  // write them now.
  storage::SettingsRecord SettingsRecordNow() const;
  std::string SettingsSnapshot() const;
  void StartSettingsWatch();
  // Tries again, every few seconds, the saves the disk refused.
  void RetryRefusedSaves();
  // Names the catalogue's values that are no number or out of range.
  void CheckCatalogueValues();
  void FillCatalogue(const std::vector<std::string>& texts, int objects);
  void RefuseEdit(const QString& why);
  void SaveAfterEdit();
  void ShiftBasesAfterInsert(int object);
  void ShiftBasesAfterDelete(int object);

  SettingsStore store_{status_};
  // The listed name the last "Wpisz" asked about; a second press adds it.
  QString duplicateAsked_;
  // ---- end of settings and catalogue files ----

  // ---- Alignment and the simulated mount: controller_align.cpp ----
 public:
  // The simulated mount's mechanical errors (--sim-errors), set before
  // StartUp. Without them the simulated port only counts steps; with them,
  // while its drive switch is off, the mount is aimed by hand (its counters
  // set so that its tube truly points at the target), and its true pointing
  // is known (SimulatedSkyText).
  void SetSimulatedMountErrors(const align::MountErrors& errors);
  bool simulatedMountHasErrors() const { return simErrors_.has_value(); }
  // "niebo: RA hh:mm:ss.s Dec ±dd:mm:ss": the true place of date (as the
  // object boxes give it) of the star in the middle of the simulated
  // mount's field; empty without --sim-errors or the simulated port.
  QString SimulatedSkyText();

  using AlignmentPointView = Alignment::PointView;
  // A new alignment point: the object boxes' place (as the last tick read
  // it) with the axes where the pointing model has the mount now, the
  // operator having centred the star. name: the object's name; empty gives
  // "Punkt N". false, with the reason in the message, when the drive is off
  // (the axes are then not known), the boxes cannot be read, the object is
  // below the horizon or the list is full.
  bool AddAlignmentPoint(const QString& name);
  // With the drive on, the mount then holds where it stands, by the model
  // left, until the next go-to: the change is no jump.
  void DeleteAlignmentPoint(int index);
  void ClearAlignmentPoints();
  int AlignmentPointsAside() const { return alignment_.pointsAside(); }
  QString AlignmentBackupPath() const { return alignment_.BackupPath(); }
  std::vector<AlignmentPointView> AlignmentPoints() const { return alignment_.Points(); }
  const align::PointingFit& alignmentFit() const { return alignment_.fit(); }
  // The alignment's last word for the operator (a point refused, the points
  // cleared after a change of site); empty when there is none.
  const QString& alignmentMessage() const { return status_.Text(Cause::Align); }
  bool refractionOn() const { return alignment_.refractionOn(); }
  int pressureHpa() const { return alignment_.pressureHpa(); }
  int temperatureC() const { return alignment_.temperatureC(); }
  // Each is held to its range, saved a moment later with the settings, and
  // refits the points.
  void SetRefraction(bool on) { alignment_.SetRefraction(on); }
  void SetPressureHpa(int hpa) { alignment_.SetPressureHpa(hpa); }
  void SetTemperatureC(int celsius) { alignment_.SetTemperatureC(celsius); }
  // Called after every change of the points, the fit or the refraction.
  void SetAlignmentHook(std::function<void()> hook) { alignment_.SetHook(std::move(hook)); }
  QString AlignmentPath() const { return alignment_.Path(); }

 private:
  void LoadAlignment();
  storage::AlignmentSite SiteNow() const;
  void CheckAlignmentSite();
  // Changes the points; with the drive on the mount holds where it stands.
  void ChangeAlignmentPoints(const std::function<void()>& change);
  // Where the tube points by the model with the axes where the pointing
  // model has them, in the mount's pair, without refraction.
  align::SkyPlace ModelPlaceOnSky() const;
  void AimSimulatedMountByHand();
  std::optional<align::SimulatedMount> SimulatedMountNow() const;

  std::optional<align::MountErrors> simErrors_;
  Alignment alignment_{status_};
  // ---- end of alignment ----

  // ---- Centring at handset rates (centring.h) ----
 public:
  using CentringAxis = Centring::Axis;
  using CentringRate = Centring::Rate;
  // direction +1 or -1: the way a click of that axis's "+" or "-" nudges
  // it. A move of the axis already under way is replaced.
  void StartCentring(CentringAxis axis, int direction, CentringRate rate = CentringRate::Handset);
  void StopCentring(CentringAxis axis) { centring_.Stop(axis); }
  bool centringMoving(CentringAxis axis) const { return centring_.moving(axis); }
  double centringOffsetRad(CentringAxis axis) const { return centring_.offsetRad(axis); }
  void SetCentringTimeSource(std::function<std::chrono::steady_clock::time_point()> source) {
    centring_.SetTimeSource(std::move(source));
  }

 private:
  void WireCentring();
  Centring centring_{state_};
  QString syncPointName_;    // the name a client's sync gives its alignment point
  ExactTarget exactTarget_;  // a control client's target finer than the boxes

  // ---- The German mount's side of the pier (pier_side.h) ----
 public:
  const GermanMount& germanMount() const { return german_; }
  // The German mount's settings as orbitrak.conf gives them, or as the
  // operator changes them.
  void ConfigureGermanMount(const GermanMountSettings& settings) { german_.Configure(settings); }
  // The side the tube is on: a German mount's; any other mount's by the
  // usual rule from the hour angle the model has.
  align::PierSide PierSideNow() const;

 private:
  bool GermanNow() const { return german_.active() && !drive::IsAltAzimuth(state_.mountType); }
  // The target's axes through the German mount's side and limits.
  drive::PointingTarget GermanTarget(const drive::PointingTarget& target, bool limited);
  GermanMount german_{status_};

  // ---- The mount as an observatory uses it: controller_mount.cpp ----
  // Park and unpark, tracking, guide pulses and the limits. Every request is
  // refused, with the reason in the status bar, when it cannot be carried
  // out now; nothing here moves the mount itself: the next ticks do.
 public:
  using ParkState = ParkUnit::State;
  ParkState parkState() const { return park_.state(); }
  // "Ustaw pozycję parkowania": the park position of the mount type becomes
  // where the pointing model has the axes now (saved in orbitrak.conf).
  // Refused while parked, parking or with the drive off (the axes unknown).
  bool SetParkPosition();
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
  // the park position to the object.
  bool Unpark();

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
  // The cable wrap's range now: its centre is the Ra/Az axis's reading when
  // the drive went on (or the mount was unparked); nothing while the drive
  // is off.
  // The cable wrap's half range, radians; 0: none (slip rings). Not saved:
  // orbitrak.conf's limits/cableWrapDegrees (0, or 180..540) sets it at start.
  void SetCableWrapRange(double halfRangeRad);
  std::optional<drive::CableWrap> cableWrap() const {
    return wrapSet_ ? std::optional<drive::CableWrap>(wrap_) : std::nullopt;
  }
  // The mount's state for the status row: "Zaparkowany", "Parkowanie…",
  // "Śledzenie wyłączone", a rate other than sidereal; empty otherwise.
  QString MountStateText() const;
  // Called whenever MountStateText may have changed.
  void SetMountStateHook(std::function<void()> hook) { mountStateHook_ = std::move(hook); }
  QString ParkPath() const;

 private:
  drive::AxisPlace ModelAxes() const;
  void SetModelAxes(const drive::AxisPlace& axes);
  ParkUnit::MountNow MountNowForPark() const;
  // Start-up, after the model was synced: a parked mount stands at its
  // saved axes (the simulated mount's counters too).
  void RestoreParkState();
  void SaveParkState();
  double SkySeconds();
  double MonotonicSeconds();
  // The tracking rate's and the guide pulses' move of the object.
  drive::SkyShift TargetShift();
  void AdvanceGuiding();
  // Holding tick: true when the model must not follow the object (parked).
  bool HoldingKeepsTheModel();
  // Driving tick, before the object is looked at: true when the mount's
  // state has decided the tick (parked, parking, tracking off).
  bool TickDecidedByMountState();
  // After ComputeOffsets: the cable wrap's turn, the limits and the order;
  // false when nothing may go out (a refused slew, stopped tracking).
  bool GuardThePass(bool parking);
  // A pass has ended: a park slew cut short frees the mount.
  void PassEndedForMount(drive::StopCause cause);
  // The refusing tick: tracking the same object as last tick, it stops
  // there instead of reloading and syncing.
  bool StopTrackingAtTheHorizon();
  std::pair<double, double> TrackedObjectNow() const;
  void TrackingTickDone();
  void TrackingStopped(const QString& why);
  void MountStateChanged();
  void LoadMountSettings();
  void SaveMountSettings();
  void ObjectEntered();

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
  bool sunPathCheck_ = true;  // the Sun's neighbourhood is a path limit
  // The object (right ascension, declination) the last tracking tick followed.
  std::optional<std::pair<double, double>> trackedObject_;
  double trackedAtSeconds_ = 0.0;
  std::function<void()> mountStateHook_;
  std::function<std::chrono::steady_clock::time_point()> guideTime_ = &std::chrono::steady_clock::now;
  // ---- end of the mount ----

  // ---- The Sun, the Moon and the planets (solar_target.h): controller_solar.cpp ----
 public:
  // The body followed as the target, if any: its place is computed again at
  // every tick and written into the object boxes.
  std::optional<sky::SolarSystemBody> followedBody() const { return solar_.followed(); }
  // "KSIĘŻYC 381 234 km, 87%" and the tooltip with its place, distance and
  // phase; empty while none is followed.
  QString solarTargetSummary() const { return solar_.Summary(); }
  QString solarTargetNote() const { return solar_.Note(decimalSeparator_); }
  // "Filtr słoneczny założony?": open while a target near the risen Sun
  // waits for the operator; the hook is told when it opens (true) and closes.
  bool sunQuestionOpen() const { return sunWord_.asking(); }
  void SetSunQuestionHook(std::function<void(bool open)> hook) { sunQuestionHook_ = std::move(hook); }
  void AnswerSunQuestion(bool filterFitted);

 private:
  void ListSolarBodies();
  sky::ObservingSite ObservingSiteNow() const;
  int64_t UtcSecondNow();
  std::array<QString, 6> ObjectBoxTexts();
  void ShowSolarPlace();
  // "Wprowadź do sterowania" on a head entry of the list.
  void EnterSolarBody(sky::SolarSystemBody body);
  // Every tick, first: the followed body's place into the boxes, unless
  // something else wrote them; the question's time limit.
  void FollowSolarBody();
  // After the sky is computed: true while the target lies near the risen
  // Sun without the operator's word (asked for), or was refused there.
  bool SunHoldsTheMount();
  void AskForSunFilter(bool byClient);
  void RefuseNearSun(const QString& why);
  void CloseSunQuestion();
  void GuardTheSunInSnapshot(remote::TelescopeSnapshot& snapshot);
  // The path limit of the risen Sun's neighbourhood, while no filter is
  // confirmed and the settings check it.
  std::optional<drive::LimitBreach> NearTheSunOnThePath(const drive::SkyPoint& point);

  SolarTarget solar_;
  SunConfirmation sunWord_;
  std::function<std::chrono::steady_clock::time_point()> sunTime_ = &std::chrono::steady_clock::now;
  std::function<void(bool)> sunQuestionHook_;
  std::array<QString, 6> solarTexts_;       // what the boxes were given for the followed body
  std::array<QString, 6> sunRefusedTexts_;  // the target refused near the Sun, while it stays
  bool sunRefusal_ = false;
  bool sunAskedByClient_ = false;
};

}  // namespace app
