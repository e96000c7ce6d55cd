#pragma once
// The main window's procedures: start-up, shut-down, the control tick and the
// handlers of the input controls. They work on ControllerState and on the
// controls as data; the Qt window only shows the controls and forwards the
// operator's actions. Each concern's state lives in a unit of its own, which
// the controller owns and wires to the rest (README.md: who owns what, and
// who may call whom); callers reach a unit through its accessor.

#include "app/controller/alignment.h"
#include "app/controller/centring.h"
#include "app/controller/drive_session.h"
#include "app/controller/exact_target.h"
#include "app/controller/mount_motion.h"
#include "app/controller/pier_side.h"
#include "app/controller/port_setup.h"
#include "app/controller/settings_store.h"
#include "app/controller/sky_inputs.h"
#include "app/controller/solar_target.h"
#include "app/controller/step_delay.h"
#include "app/controller/sun_guard.h"
#include "app/controller/typed_object.h"
#include "align/mount_terms.h"
#include "align/simulated_mount.h"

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
}

namespace app {

class Controller {
 public:
  // The port and the clock outlive it; the locale gives the decimal separator.
  Controller(drive::PortLibrary& port, sky::Clock& clock, QLocale locale = QLocale::system());
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  Controls& controls() { return controls_; }
  ControllerState& state() { return state_; }
  drive::PortLibrary& port() { return port_; }
  char decimalSeparator() const { return decimalSeparator_; }  // the user's number format's

  // ---- The units (README.md) ----
  StatusBoard& status() { return status_; }  // the status bar's messages
  const StatusBoard& status() const { return status_; }
  DriveSession& drive() { return drive_; }      // the drive thread and its passes
  SettingsStore& settings() { return store_; }  // tel.dat, orbitrak.conf, dane.dat
  const SettingsStore& settings() const { return store_; }
  Alignment& alignment() { return alignment_; }  // the points, the fit, refraction
  const Alignment& alignment() const { return alignment_; }
  Centring& centring() { return centring_; }      // the held buttons' and clients' moves
  PortSetup& portSetup() { return portSetup_; }   // the hardware orbitrak.conf names
  GermanMount& germanMount() { return german_; }  // the side of the pier
  MountMotion& mount() { return mount_; }         // park, tracking, guiding, limits
  const MountMotion& mount() const { return mount_; }
  using ParkState = MountMotion::ParkState;
  const SolarTarget& solar() const { return solar_; }  // the followed Sun, Moon or planet
  SunGuard& sunGuard() { return sun_; }                // the operator's word on the solar filter
  const SkyInputs& inputs() const { return inputs_; }  // the twelve place and object boxes as read
  StepDelayInput& stepDelayInput() { return stepDelay_; }

  // ---- Start, end and the tick (controller.cpp, controller_tick.cpp) ----
  void StartUp();   // once, before the window is first shown; the timer runs from its end
  void ShutDown();  // once when the program ends, however it ends; later calls do nothing
  bool shutDownDone() const { return shutDownDone_; }
  void ControlTick();                         // the handler of Timer1
  void RunWithoutSaving(const QString& why);  // before StartUp: the data folder is not ours
  // The status bar's time and the Sun question's (tests give their own).
  void SetMessageTimeSource(std::function<std::chrono::steady_clock::time_point()> source);
  void ReportPortError(const QString& error);  // the port's own report; empty when it works again

  // ---- The sky from the boxes (controller_sky.cpp) ----
  void Recalculate();       // geometry, sidereal time and hour angle from the boxes and the clock
  void UpdateHorizontal();  // altitude and azimuth, from a fresh recomputation
  bool inputsUnreadable() const { return inputsUnreadable_; }  // stale inputs: nothing is driven
  bool LoadSelectedObject();  // Combo1's object into RA1..De3; false when none is selected

  // ---- The drive (controller_drive.cpp) ----
  void SyncModelToTarget();  // model := target (both mount types)
  void ComputeOffsets();
  void OffsetsToSteps();
  void DriveSteps();  // this tick's pass, on the drive thread; returns at once
  void AdvanceModel();
  void ShowBelowHorizon();
  void PollPass();  // a running pass's countdowns; its end finished (every ~30 ms and every tick)
  bool WaitForPass(std::chrono::milliseconds timeout);  // then as PollPass; false: still running
  // Escape in the window: the moves end, the mount holds where the pass stops.
  void StopSlewFromWindow();
  // A held nudge button: direction +1 or -1 as a click of "+" or "-".
  void StartCentring(Centring::Axis axis, int direction, Centring::Rate rate = Centring::Rate::Handset);

  // ---- The location map (controller_map.cpp) ----
  void OpenMap();
  void EnlargeMap();
  void PickPlace(int16_t button, int16_t shift, float x, float y);  // twips in Picture1
  void CloseMap();

  // ---- The planetarium and control clients (controller_servers.cpp) ----
  remote::TelescopeSnapshot RemoteSnapshot();  // the telescope as the clients see it
  // One request of a client; `client` among all the servers' (0: none).
  void ApplyRemoteRequest(const remote::Request& request, uint64_t client = 0);
  void RemoteClientLeft(uint64_t client);  // what it alone caused ends
  void ReportServerProblem(const QString& problem, Cause cause = Cause::Server);

  // ---- Settings and catalogue (controller_files.cpp, controller_catalogue.cpp) ----
  void LoadSettings();  // start-up: the settings into the window and ControllerState
  bool SaveSettings();  // tel.dat and orbitrak.conf now; false, with a message, when refused
  void LoadCatalogue(sky::Tagged& objectTotal);
  bool SaveCatalogue(const sky::Tagged& objectTotal);
  void AddObject();     // "Wpisz"
  void DeleteObject();  // "Usuń"
  void EnterObject();   // "Wprowadź do sterowania"

  // ---- Alignment and the simulated mount (controller_align.cpp) ----
  void SetSimulatedMountErrors(const align::MountErrors& errors);  // --sim-errors, before StartUp
  bool simulatedMountHasErrors() const { return simErrors_.has_value(); }
  // "niebo: RA ... Dec ...": where the simulated mount's tube truly points.
  QString SimulatedSkyText();
  bool AddAlignmentPoint(const QString& name);  // the boxes' place at the model's axes
  void DeleteAlignmentPoint(int index);
  void ClearAlignmentPoints();

  // ---- The German mount (controller_pier_side.cpp) ----
  align::PierSide PierSideNow() const;  // the side the tube is on
  void ConfigureGermanMount(const GermanMountSettings& settings);  // the operator's: saved, points aside

 private:
  // controller.cpp
  void WireHandlers();
  void WireNudges();
  void Mirror(ScrollBar& bar, TextBox& box);
  void DeltaChanged();
  void TrimChanged();
  void PortChanged();
  QString ShowDouble(double value) const;

  // controller_tick.cpp
  void ReadDriveSwitch();
  void TickDuringPass();
  bool WaitingForEdit();          // the operator is still typing into a sky box; named in the message
  const TextBox* EditedSkyBox();  // that box, if any
  void ObjectBoxEdited(bool byEnter);
  void ConfirmTypedObject();

  // controller_sky.cpp
  void RecalculateDrive();
  void RecalculateSky();

  // controller_drive.cpp
  drive::PointingTarget Target();       // through refraction, the fit and the offsets
  drive::PointingTarget TargetPlace();  // the object's place moved by tracking and guiding
  bool DeclinationReversed() const;
  void StopPassAndWait(drive::StopCause cause);
  void WireCentring();

  // controller_servers.cpp
  void GoToObject(const remote::Target& target, const std::optional<remote::ExactPlace>& exact = std::nullopt);
  void CarryOutGoTo(const remote::GoToRequest& goTo);
  void SyncToObject(const remote::Target& target);
  void StopWhereTheMountStands();
  void SetPlaceLatitude(int32_t arcSeconds);
  void SetPlaceLongitude(int32_t arcSeconds);
  void ShowRemoteProblem(const QString& problem);
  void ShowClientClocks();

  // controller_files.cpp, controller_catalogue.cpp
  void ApplyConfig(const storage::ConfigFile& config);
  storage::SettingsRecord SettingsRecordNow() const;  // as a save would write it now
  std::string SettingsSnapshot() const;
  void StartSettingsWatch();
  void RetryRefusedSaves();  // every few seconds, the saves the disk refused
  void CheckCatalogueValues();
  void FillCatalogue(const std::vector<std::string>& texts, int objects);
  void RefuseEdit(const QString& why);
  void SaveAfterEdit();
  void ShiftBasesAfterInsert(int object);
  void ShiftBasesAfterDelete(int object);

  // controller_align.cpp
  void LoadAlignment();
  storage::AlignmentSite SiteNow() const;
  void CheckAlignmentSite();
  void ChangeAlignmentPoints(const std::function<void()>& change);  // the mount holds meanwhile
  align::SkyPlace ModelPlaceOnSky() const;                          // by the model's axes, without refraction
  void AimSimulatedMountByHand();
  std::optional<align::SimulatedMount> SimulatedMountNow() const;

  // controller_pier_side.cpp
  bool GermanNow() const { return german_.active() && !drive::IsAltAzimuth(state_.mountType); }
  drive::PointingTarget GermanTarget(const drive::PointingTarget& target, bool limited);

  // controller_solar.cpp
  void ListSolarBodies();
  sky::ObservingSite ObservingSiteNow() const;
  int64_t UtcSecondNow();
  std::array<QString, 6> ObjectBoxTexts();
  void ShowSolarPlace();
  void EnterSolarBody(sky::SolarSystemBody body);  // a head entry of the list, entered
  void FollowSolarBody();                          // every tick, first: the followed body's place into the boxes

  // What the units are lent of the controller (controller_mount.cpp, controller_solar.cpp).
  MountMotion::Host MountHost();
  SunGuard::Host SunHost();

  drive::PortLibrary& port_;
  sky::Clock& clock_;
  char decimalSeparator_;
  Controls controls_;
  ControllerState state_;
  bool shutDownDone_ = false;
  bool inputsUnreadable_ = false;
  bool horizontalReady_ = false;                      // the last recomputation left fresh inputs for UpdateHorizontal
  bool syncWaitsForEdit_ = false;                     // a box typed into with the drive off syncs when finished
  std::optional<int16_t> fallbackBelowHorizon_;       // a fallback base found below the horizon too
  std::map<uint64_t, QString> clientClockProblems_;   // per client still connected
  std::optional<remote::GoToRequest> goToAfterSync_;  // after a sync waiting for its pass
  QString syncPointName_;                             // the name a client's sync gives its alignment point
  QString duplicateAsked_;                            // the listed name the last "Wpisz" asked about
  std::optional<align::MountErrors> simErrors_;
  std::array<QString, 6> solarTexts_;  // what the boxes were given for the followed body

  // The units.
  StatusBoard status_;
  PortSetup portSetup_;
  DriveSession drive_{state_, controls_, port_, status_};
  SkyInputs inputs_{controls_, clock_, decimalSeparator_};  // the twelve place and object boxes
  TypedObject typed_{status_};                              // an object typed with the drive on waits for Enter
  StepDelayInput stepDelay_{controls_, state_, status_, decimalSeparator_};  // "Delta" typed, and its question
  SettingsStore store_{status_};
  Alignment alignment_{status_};
  Centring centring_{state_};
  ExactTarget exactTarget_;  // a control client's target finer than the boxes
  GermanMount german_{status_};
  MountMotion mount_{state_, status_, clock_, MountHost()};
  SolarTarget solar_;
  SunGuard sun_{state_, status_, decimalSeparator_, SunHost()};
};

}  // namespace app
