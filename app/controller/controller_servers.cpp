// The planetarium servers' side of the controller: the telescope as the
// clients see it, and what their requests do through the window's own
// procedures. A go-to only fills the object boxes; the drive switch and the
// next tick decide whether the mount moves.

#include "app/controller/controller.h"

#include "sky/clock.h"
#include "sky/equatorial.h"
#include "sky/horizontal.h"
#include "sky/sexagesimal.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace app {

namespace {

// The control channel's ranges are the mount's own.
static_assert(remote::kLargestCustomRate == drive::kLargestCustomArcsecPerSecond);
static_assert(remote::kSlowestGuideRate == drive::GuidePulses::kSlowestRate);
static_assert(remote::kFastestGuideRate == drive::GuidePulses::kFastestRate);

// A tracking pass is a few pulses: some 75 ms at most, at "Delta" 5000.
constexpr std::chrono::milliseconds kSyncWaitsForPass{500};

QString SignedSeconds(int64_t seconds) {
  const int64_t magnitude = std::llabs(seconds);
  const QString sign = seconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
  if (magnitude < 3600) return sign + QStringLiteral("%1 s").arg(magnitude);
  return sign + QStringLiteral("%1 h %2 min %3 s").arg(magnitude / 3600).arg((magnitude / 60) % 60).arg(magnitude % 60);
}

// The place as a site name the LX200 replies carry (ASCII, 14 bytes):
// "N52 14 E021 00", whole arc-minutes, the longitude counted eastward.
std::string SiteName(double latitude, double longitudeSeconds) {
  static const sky::SexagesimalStyle style{sky::SexagesimalStyle::Sign::MinusOnly, 2, 2, " ", "", ""};
  const sky::Sexagesimal north = sky::DegreesOf(std::fabs(latitude), -2);
  // 15 arc-seconds to the second of time, taken into a turn eastward.
  const sky::Sexagesimal east = sky::SplitSeconds(longitudeSeconds * 15.0, -2, 360);
  const int64_t eastMinutes = east.units * 60 + east.minutes;
  const bool west = eastMinutes > 10800;
  const sky::Sexagesimal longitude =
      west ? sky::SplitSeconds(static_cast<double>(21600 - eastMinutes) * 60.0, -2) : east;
  sky::SexagesimalStyle longitudeStyle = style;
  longitudeStyle.unitDigits = 3;
  return (latitude < 0 ? "S" : "N") + sky::Format(north, style) + (west ? " W" : " E") +
         sky::Format(longitude, longitudeStyle);
}

// A target as a message names it: one sign for the whole declination.
QString TargetText(const remote::Target& target) {
  static const sky::SexagesimalStyle time{sky::SexagesimalStyle::Sign::MinusOnly, 1, 1, "h ", "m ", "s"};
  static const sky::SexagesimalStyle arc{sky::SexagesimalStyle::Sign::MinusOnly, 1, 1, "° ", "′ ", "″"};
  return QString::fromStdString(sky::Format(sky::SplitSeconds(target.rightAscensionSeconds, 0), time) + ", " +
                                sky::Format(sky::SplitSeconds(target.declinationArcSeconds, 0), arc));
}

}  // namespace

// Where the pointing model says the mount stands, as right ascension and
// declination with the sidereal time of the last tick, and the place and
// clock the protocols report.
remote::TelescopeSnapshot Controller::RemoteSnapshot() {
  const sky::SkyPosition& p = state_.sky;
  remote::TelescopeSnapshot s;
  s.slewing = drive_.slewing();
  s.latitude = p.latitude.value();
  s.longitudeSeconds = p.longitudeSeconds.value();
  s.localSiderealTime = p.localSiderealTime.value();
  s.altAzimuthMount = state_.mountType == 0;
  s.tubeWestOfPier = PierSideNow() == align::PierSide::West;
  s.clock = clock_.Now();
  // A clock that keeps UTC tells its zone's offset itself; otherwise the
  // box's Polish time is the zone.
  if (s.clock.universalSeconds) {
    const double local = static_cast<double>(sky::SecondsFromDayZero(s.clock)) + s.clock.fraction;
    s.zoneShiftSeconds = static_cast<int32_t>(std::lround(local - *s.clock.universalSeconds));
  } else {
    s.zoneShiftSeconds = p.summerTime.value() >= 1 ? 7200 : 3600;
  }
  // Tracking as it is: the drive on, tracking on, and neither parked nor
  // on the way there.
  s.parked = mount_.parked();
  s.parking = mount_.parking();
  s.tracking = state_.port.driveDisabled == 0 && mount_.trackingOn() && mount_.parkState() == ParkState::Unparked;
  s.siteName = SiteName(s.latitude, s.longitudeSeconds);
  s.targetRightAscension = p.rightAscension.value();
  s.targetDeclination = p.declination.value();
  sun_.GuardTheSunInSnapshot(s);
  // The settings a control client shows and may change.
  s.driveOn = state_.port.driveDisabled == 0;
  static constexpr remote::TrackingRateChoice kChoices[] = {
      remote::TrackingRateChoice::Sidereal, remote::TrackingRateChoice::Lunar, remote::TrackingRateChoice::Solar,
      remote::TrackingRateChoice::Custom};
  static_assert(static_cast<int>(drive::TrackingRate::Custom) == 3);
  s.trackingRate = kChoices[static_cast<int>(mount_.trackingRate())];
  s.customRightAscensionRate = mount_.customTrackingRate().rightAscensionArcsecPerSecond;
  s.customDeclinationRate = mount_.customTrackingRate().declinationArcsecPerSecond;
  s.guideRate = mount_.guideRate();
  const ParkAxes park = mount_.ParkPosition();
  s.parkPosition = {park.raAzRad, park.decAltRad};
  const auto [raAzKey, decAltKey] = mount_.ParkKeys();
  constexpr double kRadPerArcsec = 3.14159265358979323846 / 648000.0;
  s.parkLowest = {raAzKey->minimum * kRadPerArcsec, decAltKey->minimum * kRadPerArcsec};
  s.parkHighest = {raAzKey->maximum * kRadPerArcsec, decAltKey->maximum * kRadPerArcsec};

  // The model's axes back through the alignment model and refraction: the
  // model itself while neither is active.
  const align::SkyPlace place = ModelPlaceOnSky();
  double hourAngle = 0.0, declination = 0.0;
  if (s.altAzimuthMount) {
    s.altitude = place.decAltRad;
    s.azimuth = place.raAzRad;
    const sky::HourAngleDeclination e = sky::EquatorialOf(s.latitude, s.altitude, s.azimuth);
    hourAngle = e.hourAngle;
    declination = e.declination;
  } else {
    hourAngle = place.raAzRad;
    declination = place.decAltRad;
    s.altitude = sky::AltitudeOf(s.latitude, declination, hourAngle);
    s.azimuth = sky::AzimuthOf(declination, s.latitude, s.altitude, hourAngle);
  }
  s.rightAscension = sky::RightAscensionOf(s.localSiderealTime, hourAngle);
  s.declination = declination;
  return s;
}

// Carries out one request of a client (go to, sync, stop, place, clock).
// `client` names the client among all the servers' clients (0: none in
// particular); what it alone caused ends with RemoteClientLeft.
void Controller::ApplyRemoteRequest(const remote::Request& request, uint64_t client) {
  if (const auto* r = std::get_if<remote::GoToRequest>(&request)) {
    // Requests run in order: a go-to after a sync still waiting for its
    // pass waits too, or the sync would take the boxes back from it.
    if (drive_.syncWaiting()) {
      goToAfterSync_ = *r;
    } else {
      CarryOutGoTo(*r);
    }
  } else if (const auto* r = std::get_if<remote::BelowHorizonRequest>(&request)) {
    ShowRemoteProblem(
        QStringLiteral("Klient: obiekt %1 jest pod horyzontem, nie wprowadzono").arg(TargetText(r->target)));
  } else if (std::holds_alternative<remote::SunRefusedRequest>(request)) {
    ShowRemoteProblem(QStringLiteral("Klient: cel blisko Słońca odrzucony; potwierdź w oknie filtr słoneczny"));
    sun_.AskForClient();
  } else if (const auto* r = std::get_if<remote::SyncRequest>(&request)) {
    // The alignment point a sync makes with the drive on is named after the
    // object box while the client syncs on the object it holds.
    const bool onTheObject =
        horizontalReady_ && !inputsUnreadable_ &&
        remote::RoundTarget(state_.sky.rightAscension.value(), state_.sky.declination.value()) == r->target;
    syncPointName_ = onTheObject && !controls_.Combo1.text().trimmed().isEmpty() ? controls_.Combo1.text()
                                                                                 : QString::fromUtf8(r->objectName);
    // The model must not be set under a running pass, which advances it
    // when it ends, nor the star paired with the axes before the slew to it
    // is over: a tracking pass (a few steps) is waited for, a slew's end
    // (its catch-up's) is waited for by the sync.
    exactTarget_.HoldSync(r->target, r->exact);
    if (drive_.running() && !drive_.slewing()) WaitForPass(kSyncWaitsForPass);
    if (drive_.running() || drive_.slewing()) {
      drive_.SyncWhenPassEnds(r->target);
    } else {
      SyncToObject(r->target);
    }
    controls_.Combo1.SetText(QString::fromUtf8(r->objectName));
  } else if (std::holds_alternative<remote::StopRequest>(request)) {
    goToAfterSync_.reset();  // a stop replaces a go-to still waiting
    // A sync waiting for a slew meant the slew's star, which the mount
    // will not reach now: no point is made of it (said as a refused point,
    // which the hold after the stop leaves standing).
    if (drive_.slewing() && drive_.syncWaiting()) {
      drive_.DropSync();
      status_.Set(Cause::Align, QStringLiteral("Synchronizacja klienta odrzucona: ruch zatrzymany przed celem"));
      status_.Publish();
    }
    centring_.StopAll();
    if (drive_.running()) {
      drive_.Stop(drive::StopCause::Client);  // held where it stops, when the pass has ended
    } else {
      StopWhereTheMountStands();
    }
  } else if (const auto* r = std::get_if<remote::LatitudeRequest>(&request)) {
    SetPlaceLatitude(r->arcSeconds);
  } else if (const auto* r = std::get_if<remote::LongitudeRequest>(&request)) {
    SetPlaceLongitude(r->arcSeconds);
  } else if (const auto* r = std::get_if<remote::MoveRequest>(&request)) {
    centring_.MoveFromClient(*r, client);
  } else if (const auto* r = std::get_if<remote::StopMoveRequest>(&request)) {
    centring_.StopMoveFromClient(*r);
  } else if (std::holds_alternative<remote::ParkRequest>(request)) {
    mount_.Park();
  } else if (std::holds_alternative<remote::UnparkRequest>(request)) {
    mount_.Unpark();
  } else if (std::holds_alternative<remote::SetParkRequest>(request)) {
    mount_.SetParkPosition();
  } else if (const auto* r = std::get_if<remote::ParkPositionRequest>(&request)) {
    mount_.SetParkPosition({r->axes.raAzRad, r->axes.decAltRad});
  } else if (std::holds_alternative<remote::DefaultParkRequest>(request)) {
    mount_.SetParkPosition({}, true);
  } else if (const auto* r = std::get_if<remote::CustomRateRequest>(&request)) {
    mount_.SetCustomTrackingRate({r->rightAscensionArcsecPerSecond, r->declinationArcsecPerSecond});
  } else if (const auto* r = std::get_if<remote::GuideRateRequest>(&request)) {
    mount_.SetGuideRate(r->timesSidereal);
  } else if (const auto* r = std::get_if<remote::TrackingRequest>(&request)) {
    mount_.SetTracking(r->on);
  } else if (const auto* r = std::get_if<remote::TrackingRateRequest>(&request)) {
    static constexpr drive::TrackingRate kRates[] = {drive::TrackingRate::Sidereal, drive::TrackingRate::Lunar,
                                                     drive::TrackingRate::Solar, drive::TrackingRate::Custom};
    mount_.SetTrackingRate(kRates[static_cast<int>(r->rate)]);
  } else if (const auto* r = std::get_if<remote::GuidePulseRequest>(&request)) {
    static constexpr drive::GuideDirection kDirections[] = {drive::GuideDirection::North, drive::GuideDirection::South,
                                                            drive::GuideDirection::East, drive::GuideDirection::West};
    mount_.GuidePulse(kDirections[static_cast<int>(r->direction)], r->durationMs);
  } else if (const auto* r = std::get_if<remote::ClockDifferenceRequest>(&request)) {
    clientClockProblems_[client] =
        QStringLiteral("Zegar klienta różni się od zegara komputera o %1").arg(SignedSeconds(r->seconds));
    ShowClientClocks();
  }
}

void Controller::RemoteClientLeft(uint64_t client) {
  centring_.StopClientMoves(client);
  if (clientClockProblems_.erase(client) > 0) ShowClientClocks();
}

void Controller::ShowClientClocks() {
  QStringList texts;
  for (const auto& [client, text] : clientClockProblems_) {
    if (!texts.contains(text)) texts << text;
  }
  status_.Set(Cause::ClientClock, texts.join(QStringLiteral("; ")));
  status_.Publish();
}

void Controller::ReportServerProblem(const QString& problem, Cause cause) {
  status_.Set(cause, problem);
  status_.Publish();
}

void Controller::ShowRemoteProblem(const QString& problem) {
  status_.Renew(Cause::Remote, problem);
  status_.Publish();
}

void Controller::CarryOutGoTo(const remote::GoToRequest& goTo) {
  GoToObject(goTo.target, goTo.exact);
  if (mount_.parkState() == ParkState::Unparked) drive_.GoToAccepted();
  controls_.Combo1.SetText(QString::fromUtf8(goTo.objectName));
  ShowRemoteProblem({});
}

// Puts a target into RA1..De3 and their scroll bars as a catalogue object
// is entered, and hides the below-horizon notice. The exact place, when
// given, is the target while the boxes hold its rounding.
void Controller::GoToObject(const remote::Target& target, const std::optional<remote::ExactPlace>& exact) {
  Controls& c = controls_;
  drive_.DropHold();  // a new target after a stop: the next tick drives to it
  typed_.Drop();
  // A go-to, a sync or a stop ends every centring move and its offset, and
  // the guide pulses' and the tracking rate's; a go-to tracks again.
  centring_.StopAll();
  centring_.ClearOffset();
  mount_.ObjectEntered();
  if (mount_.parkState() == ParkState::Unparked && !mount_.trackingOn()) mount_.SetTracking(true);
  const remote::ObjectTexts t = remote::ObjectTextsOf(target);
  inputs_.Enter(c.RA1, c.VScroll7, QString::fromStdString(t.hours));
  inputs_.Enter(c.RA2, c.VScroll8, QString::fromStdString(t.minutes));
  inputs_.Enter(c.RA3, c.VScroll9, QString::fromStdString(t.seconds));
  inputs_.Enter(c.De1, c.VScroll10, QString::fromStdString(t.degrees));
  inputs_.Enter(c.De2, c.VScroll11, QString::fromStdString(t.arcMinutes));
  inputs_.Enter(c.De3, c.VScroll12, QString::fromStdString(t.arcSeconds));
  c.Text21.SetVisible(false);
  exactTarget_.Set(target, exact);
}

// With the drive off, the mount is taken to stand on the object at once;
// the next tracking tick then emits only the sky's motion. With the drive
// on, the axes are known: the object and where they stand (a centring
// offset included) become an alignment point, and the fitted model takes
// the mount to be on the object. A point refused (the list full, the object
// below the horizon) leaves the plain sync. Nothing is synced from stale
// boxes.
void Controller::SyncToObject(const remote::Target& target) {
  if (mount_.parkState() != ParkState::Unparked) {
    ShowRemoteProblem(QStringLiteral("Klient: synchronizacja odrzucona, montaż zaparkowany"));
    return;
  }
  GoToObject(target, exactTarget_.TakeSync(target));
  drive_.HoldsWhereItStands();  // the mount is on the object now
  Recalculate();
  UpdateHorizontal();
  if (inputsUnreadable_) {
    ShowRemoteProblem(QStringLiteral("Klient: synchronizacja niemożliwa, popraw zaznaczone pola"));
    return;
  }
  if (state_.port.driveDisabled == 0 && AddAlignmentPoint(syncPointName_)) {
    ShowRemoteProblem({});
    return;
  }
  SyncModelToTarget();
  ShowRemoteProblem({});
}

// The target becomes the place the model holds, to the whole second and
// arc-second of the boxes. The model is not synced to the rounded place: it
// stays where the mount really is, and the next tracking tick closes the
// rounding with a step or two before tracking on from there.
void Controller::StopWhereTheMountStands() {
  const remote::TelescopeSnapshot now = RemoteSnapshot();
  GoToObject(remote::RoundTarget(now.rightAscension, now.declination));
  drive_.HoldsWhereItStands();
  ShowRemoteProblem({});
}

// Each component carries the sign, as the map writes a place.
void Controller::SetPlaceLatitude(int32_t arcSeconds) {
  Controls& c = controls_;
  const int32_t magnitude = std::abs(arcSeconds);
  const int sign = arcSeconds < 0 ? -1 : 1;
  const int parts[3] = {sign * (magnitude / 3600), sign * ((magnitude / 60) % 60), sign * (magnitude % 60)};
  inputs_.Enter(c.W1, c.VScroll4, QString::number(parts[0]));
  inputs_.Enter(c.W2, c.VScroll5, QString::number(parts[1]));
  inputs_.Enter(c.W3, c.VScroll6, QString::number(parts[2]));
  Recalculate();  // the next query already tells the new place
  UpdateHorizontal();
}

void Controller::SetPlaceLongitude(int32_t arcSeconds) {
  Controls& c = controls_;
  inputs_.Enter(c.L1, c.VScroll1, QString::number(arcSeconds / 3600));
  inputs_.Enter(c.L2, c.VScroll2, QString::number((arcSeconds / 60) % 60));
  inputs_.Enter(c.L3, c.VScroll3, QString::number(arcSeconds % 60));
  Recalculate();
  UpdateHorizontal();
}

}  // namespace app
