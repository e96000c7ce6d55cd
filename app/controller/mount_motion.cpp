// The mount as an observatory uses it: park, tracking, guide pulses, the
// limits and the cable wrap (mount_motion.h).

#include "app/controller/mount_motion.h"

#include "drive/cable_wrap.h"
#include "drive/pointing_model.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace app {

namespace {

constexpr double kRadPerArcsec = 3.14159265358979323846 / 648000.0;
constexpr double kRadPerArcmin = 60 * kRadPerArcsec;
// A minute of hour angle is 15 arc-minutes, so 4 minutes make one degree and 60 make 15 degrees.
constexpr double kRadPerTimeMinute = 15 * 60 * kRadPerArcsec;

// A cable wrap narrower than half a turn each way could not reach every
// target; 0 in the settings means none (slip rings).
constexpr int kNarrowestWrapDegrees = 180;
// A finite number keeps the wrap arithmetic ordinary; at some 159 million turns each way no axis
// reaches its end.
constexpr double kUnlimitedWrapRad = 1e9;
// Far longer than a tracking pass of a few pulses takes at the slowest pause.
constexpr std::chrono::milliseconds kTrackingPassWait{500};

int Arcsec(double rad) { return static_cast<int>(std::lround(rad / kRadPerArcsec)); }

}  // namespace

MountMotion::MountMotion(ControllerState& state, StatusBoard& status, sky::Clock& clock, Host host)
    : state_(state), status_(status), clock_(clock), host_(std::move(host)) {}

// The mount type picks the pair of model fields: azimuth and altitude, or hour angle and
// declination. SetModelAxes must pick the same pair, or a restored park place would land in fields
// that are not read back.
drive::AxisPlace MountMotion::ModelAxes() const {
  const drive::PointingModel& m = state_.model;
  if (drive::IsAltAzimuth(state_.mountType)) return {m.modelAzimuth.value(), m.modelAltitude.value()};
  return {m.modelHourAngle, m.modelDeclination.value()};
}

void MountMotion::SetModelAxes(const drive::AxisPlace& axes) {
  drive::PointingModel& m = state_.model;
  if (drive::IsAltAzimuth(state_.mountType)) {
    m.modelAzimuth = sky::Tagged::Float64(axes.raAzRad);
    m.modelAltitude = sky::Tagged::Float64(axes.decAltRad);
  } else {
    m.modelHourAngle = axes.raAzRad;
    m.modelDeclination = sky::Tagged::Float64(axes.decAltRad);
  }
}

// Alt-azimuth is tested first, so germanNow matters only for the other mounts. The pair is chosen
// afresh at each call, so a change of mount kind changes which saved position is read and written.
std::pair<const storage::ConfigKey*, const storage::ConfigKey*> MountMotion::ParkKeys() const {
  if (drive::IsAltAzimuth(state_.mountType)) return {&storage::kParkAltAzRaAz, &storage::kParkAltAzDecAlt};
  if (host_.germanNow()) return {&storage::kParkGermanRaAz, &storage::kParkGermanDecAlt};
  return {&storage::kParkEquatorialRaAz, &storage::kParkEquatorialDecAlt};
}

// The settings hold whole arc-seconds: 324000 becomes 90 degrees, about 1.5708 rad.
ParkAxes MountMotion::ParkPosition() const {
  const auto [raAz, decAlt] = ParkKeys();
  return {host_.configValue(*raAz) * kRadPerArcsec, host_.configValue(*decAlt) * kRadPerArcsec};
}

// Takes the axes from the model as they are at the call, so callers that stop a pass must do so
// first. The step counts are filled in only for a simulated port.
ParkUnit::MountNow MountMotion::MountNowForPark() const {
  ParkUnit::MountNow now;
  now.mountType = state_.mountType;
  now.german = host_.germanNow();
  now.gearRatios = host_.gearRatios();
  const drive::AxisPlace axes = ModelAxes();
  now.axes = {axes.raAzRad, axes.decAltRad};
  if (const drive::SimulatedPort* sim = host_.simulatedPort()) {
    now.simulated = storage::SimulatedCounts{sim->StepsRaAz(), sim->StepsDecAlt()};
  }
  return now;
}

// Converts the units of the settings to radians and to a fraction of the sidereal rate: a guide
// rate of 50 hundredths becomes 0.5. SaveSettings does the reverse for the limits and the guide
// rate.
void MountMotion::LoadSettings() {
  limits_.lowestAltitudeRad = host_.configValue(storage::kLowestAltitudeArcmin) * kRadPerArcmin;
  limits_.hourAngleEastRad = host_.configValue(storage::kHourAngleEastMinutes) * kRadPerTimeMinute;
  limits_.hourAngleWestRad = host_.configValue(storage::kHourAngleWestMinutes) * kRadPerTimeMinute;
  guide_.SetRate(host_.configValue(storage::kGuideRateHundredths) / 100.0);
  sunPathCheck_ = host_.configValue(storage::kSunPathCheck) != 0;
  const int wrapDegrees = host_.configValue(storage::kCableWrapDegrees);
  // Zero is passed on as it is and comes to mean no wrap; anything else is raised to at least half
  // a turn, so 90 degrees is taken as 180, or 3.1416 rad.
  SetCableWrapRange(wrapDegrees == 0 ? 0.0 : std::max(wrapDegrees, kNarrowestWrapDegrees) * 3600 * kRadPerArcsec);
}

// Only the width changes here. The centre is set apart from it, by Unpark or by the first driving
// tick, so a new range keeps counting from the old centre.
void MountMotion::SetCableWrapRange(double halfRangeRad) {
  wrap_.halfRangeRad = halfRangeRad > 0 ? halfRangeRad : kUnlimitedWrapRad;
}

// Rounds instead of truncating, because the conversions are not exact: a rate of 0.29 times 100 is
// a hair under 29 and would be stored as 28. The wrap range and the Sun check are not written
// back.
void MountMotion::SaveSettings() {
  host_.setConfigValue(storage::kLowestAltitudeArcmin,
                       static_cast<int>(std::lround(limits_.lowestAltitudeRad / kRadPerArcmin)));
  host_.setConfigValue(storage::kHourAngleEastMinutes,
                       static_cast<int>(std::lround(limits_.hourAngleEastRad / kRadPerTimeMinute)));
  host_.setConfigValue(storage::kHourAngleWestMinutes,
                       static_cast<int>(std::lround(limits_.hourAngleWestRad / kRadPerTimeMinute)));
  host_.setConfigValue(storage::kGuideRateHundredths, static_cast<int>(std::lround(guide_.rate() * 100)));
  host_.saveSettings();
}

void MountMotion::RestoreParkState(const QString& dataFolder) {
  park_.SetPath(QDir(dataFolder).filePath(QString::fromLatin1(storage::kParkFileName)));
  const storage::ParkAtStart start = park_.Restore(state_.mountType, host_.gearRatios(), host_.germanNow());
  status_.Set(Cause::ParkFile, QString::fromStdString(start.note));
  // Only a mount saved as parked has its axes put into the model; otherwise the model keeps what
  // it was given before. The simulated counters follow only when the port is simulated and the
  // counts were saved.
  if (start.parked) {
    SetModelAxes({start.axisRaAzRad, start.axisDecAltRad});
    if (drive::SimulatedPort* sim = host_.simulatedPort(); sim != nullptr && start.simulated) {
      sim->SetSteps(start.simulated->raAz, start.simulated->decAlt);
    }
  }
  // Comes last, so that the status text and the hook see the restored state and axes.
  StateChanged();
}

void MountMotion::SaveParkState() {
  // Without a path, before RestoreParkState has run, there is nowhere to write, and a copy that
  // does not own the data folder must leave the file alone.
  if (park_.path().isEmpty() || park_.writesBlocked()) return;
  // A mount never parked leaves no file behind.
  if (park_.state() == ParkState::Unparked && !QFile::exists(park_.path())) return;
  QString error;
  if (!park_.Save(MountNowForPark(), &error)) std::fprintf(stderr, "orbitrak: park.dat: %s\n", qPrintable(error));
}

double MountMotion::SkySeconds() { return static_cast<double>(sky::SecondsFromDayZero(clock_.Now())); }

// With the default steady clock, a change of the system time cannot lengthen or cut a guide pulse;
// the tracking rates go by SkySeconds instead.
double MountMotion::MonotonicSeconds() {
  return std::chrono::duration<double>(guideTime_().time_since_epoch()).count();
}

// Adds the tracking rate's move to the guide pulses' total. It does not advance a running pulse
// itself: AdvanceGuiding has to be called for the part since the last tick to count.
drive::SkyShift MountMotion::TargetShift() {
  const drive::SkyShift rate = tracking_.Shift(SkySeconds());
  return {rate.rightAscensionRad + guideOffset_.rightAscensionRad, rate.declinationRad + guideOffset_.declinationRad};
}

// Each result of Advance is added to the running total, so a call whose result is dropped loses
// that movement; ObjectEntered does so on purpose.
void MountMotion::AdvanceGuiding() {
  const drive::SkyShift moved = guide_.Advance(MonotonicSeconds());
  guideOffset_.rightAscensionRad += moved.rightAscensionRad;
  guideOffset_.declinationRad += moved.declinationRad;
}

void MountMotion::ObjectEntered() {
  tracking_.NewTarget(SkySeconds());
  guide_.Cancel(MonotonicSeconds());
  // The result is thrown away: what the cancelled pulse had moved but nobody had collected belongs
  // to the old object and must not shift the new one.
  guide_.Advance(MonotonicSeconds());
  guideOffset_ = {};
}

// The park state goes before tracking, so a parked mount reads as parked even with tracking off.
// Unparked at the sidereal rate is the ordinary case and gives an empty text.
QString MountMotion::MountStateText() const {
  switch (park_.state()) {
    case ParkState::Parked:
      return QStringLiteral("Zaparkowany");
    case ParkState::Parking:
      return QStringLiteral("Parkowanie…");
    case ParkState::Unparked:
      break;
  }
  if (!tracking_.on()) return QStringLiteral("Śledzenie wyłączone");
  switch (tracking_.rate()) {
    case drive::TrackingRate::Sidereal:
      return {};
    case drive::TrackingRate::Lunar:
      return QStringLiteral("Śledzenie: tempo Księżyca");
    case drive::TrackingRate::Solar:
      return QStringLiteral("Śledzenie: tempo Słońca");
    case drive::TrackingRate::Custom:
      return QStringLiteral("Śledzenie: tempo własne (%1″/s, %2″/s)")
          .arg(tracking_.customRate().rightAscensionArcsecPerSecond)
          .arg(tracking_.customRate().declinationArcsecPerSecond);
  }
  return {};
}

// Puts the reason into the request's %1 and publishes at once. It returns false so that a caller
// can refuse and leave in one statement.
bool MountMotion::Refused(const QString& request, const QString& why) {
  status_.Renew(Cause::Mount, request.arg(why));
  status_.Publish();
  return false;
}

// The hook runs after the board is published, so whatever it reads there is already the new text.
// Call this after the state has changed, not before.
void MountMotion::StateChanged() {
  status_.Set(Cause::MountState, MountStateText());
  status_.Publish();
  if (stateHook_) stateHook_();
}

bool MountMotion::SetParkPosition() {
  const auto refuse = [this](const QString& why) {
    return Refused(QStringLiteral("Pozycja parkowania nie ustawiona: %1"), why);
  };
  if (park_.state() != ParkState::Unparked) return refuse(QStringLiteral("montaż jest zaparkowany"));
  if (state_.port.driveDisabled != 0) return refuse(QStringLiteral("napęd wyłączony, położenie osi nieznane"));
  // A tracking pass (a pulse or two) is waited for; a slew is motion.
  if (host_.passRunning() && !host_.slewing()) host_.waitForPass(kTrackingPassWait);
  // A pass still running is either a slew, which was not waited for, or a tracking pass that
  // outlasted the 500 ms. The axes would be read while moving, so the request is refused.
  if (host_.passRunning()) return refuse(QStringLiteral("montaż jest w ruchu"));
  const drive::AxisPlace axes = ModelAxes();
  const auto [raAz, decAlt] = ParkKeys();
  host_.setConfigValue(*raAz, Arcsec(axes.raAzRad));
  host_.setConfigValue(*decAlt, Arcsec(axes.decAltRad));
  status_.Clear(Cause::Mount);
  // Writes the limits and the guide rate along with the two park values just set.
  SaveSettings();
  return true;
}

bool MountMotion::SetParkPosition(const ParkAxes& axes, bool toDefault) {
  const auto [raAzKey, decAltKey] = ParkKeys();
  const bool finite = std::isfinite(axes.raAzRad) && std::isfinite(axes.decAltRad);
  // The rounded values stay doubles until the range check is done, since converting a NaN or a
  // number too large for an int is undefined. The limits are thus applied to the value that will
  // be stored.
  const double raAz = toDefault ? raAzKey->defaultValue : std::nearbyint(axes.raAzRad / kRadPerArcsec);
  const double decAlt = toDefault ? decAltKey->defaultValue : std::nearbyint(axes.decAltRad / kRadPerArcsec);
  const auto refuse = [this](const QString& why) {
    return Refused(QStringLiteral("Pozycja parkowania nie ustawiona: %1"), why);
  };
  // The drive switch is not asked here: the angles are given by the caller, not read from the
  // model, so they hold with the drive off too.
  if (park_.state() != ParkState::Unparked) return refuse(QStringLiteral("montaż jest zaparkowany"));
  if (!toDefault && (!finite || raAz < raAzKey->minimum || raAz > raAzKey->maximum || decAlt < decAltKey->minimum ||
                     decAlt > decAltKey->maximum)) {
    return refuse(QStringLiteral("poza zakresem osi"));
  }
  host_.setConfigValue(*raAzKey, static_cast<int>(raAz));
  host_.setConfigValue(*decAltKey, static_cast<int>(decAlt));
  status_.Clear(Cause::Mount);
  SaveSettings();
  return true;
}

bool MountMotion::Park() {
  const auto refuse = [this](const QString& why) { return Refused(QStringLiteral("Parkowanie niemożliwe: %1"), why); };
  if (park_.state() != ParkState::Unparked) return true;  // parked or on its way
  if (state_.port.driveDisabled != 0) return refuse(QStringLiteral("włącz napęd"));
  // Centring, the running pass and the hold all end before the snapshot for BeginParking is taken;
  // otherwise park.dat would record axes still on the move.
  host_.stopCentring(true);
  host_.stopPassAndWait();
  host_.dropHold();
  QString error;
  // A failed save only warns, and the call still returns true. Unpark is stricter and refuses in
  // the same case.
  if (!park_.BeginParking(MountNowForPark(), &error)) {
    status_.Renew(
        Cause::Mount,
        QStringLiteral("Nie można zapisać park.dat (%1): parkowanie nie przetrwa ponownego startu").arg(error));
  } else {
    status_.Clear(Cause::Mount);
  }
  StateChanged();
  return true;
}

bool MountMotion::Unpark() {
  const auto refuse = [this](const QString& why) {
    return Refused(QStringLiteral("Odparkowanie niemożliwe: %1"), why);
  };
  if (park_.state() == ParkState::Unparked) return true;
  if (state_.port.driveDisabled != 0) return refuse(QStringLiteral("włącz napęd"));
  // A park slew under way is stopped and waited for, so that the axes saved and used as the wrap's
  // centre are those of a standing mount.
  if (park_.parking()) host_.stopPassAndWait();
  host_.dropHold();
  QString error;
  // On failure the function leaves before the wrap, the object's motion and tracking are touched.
  if (!park_.Unpark(MountNowForPark(), &error)) {
    return refuse(QStringLiteral("nie można zapisać park.dat (%1)").arg(error));
  }
  // The cable wrap counts from the park position.
  wrap_.centreRad = ModelAxes().raAzRad;
  // Marks the centre as set, so the next driving tick does not choose another one.
  wrapSet_ = true;
  ObjectEntered();
  // Tracking goes on whatever it was before parking; left off, the next tick would end there and
  // the mount would not slew to its object.
  tracking_.SetOn(true);
  status_.Clear(Cause::Mount);
  StateChanged();
  return true;
}

// Asking for the state already in force changes nothing: the remembered object stays, so tracking
// is not broken into a new slew.
void MountMotion::SetTracking(bool on) {
  if (on == tracking_.on()) return;
  tracking_.SetOn(on);
  trackedObject_.reset();  // on again: a slew back to the object
  if (!on) host_.stopCentring(false);
  status_.Clear(Cause::Mount);
  StateChanged();
}

void MountMotion::SetTrackingRate(drive::TrackingRate rate) {
  tracking_.SetRate(rate, SkySeconds());
  StateChanged();
}

void MountMotion::SetCustomTrackingRate(const drive::CustomRate& rate) {
  tracking_.SetCustomRate(rate, SkySeconds());
  StateChanged();
}

bool MountMotion::GuidePulse(drive::GuideDirection direction, int durationMs) {
  QString why;
  // The checks run in order and the first that applies gives the reason: a parked mount with its
  // drive off reports being parked. A length of 0 or 10000 ms is refused, not shortened.
  if (park_.state() == ParkState::Parked) {
    why = QStringLiteral("montaż zaparkowany");
  } else if (park_.parking()) {
    why = QStringLiteral("trwa parkowanie");
  } else if (state_.port.driveDisabled != 0) {
    why = QStringLiteral("napęd wyłączony");
  } else if (host_.slewing()) {
    why = QStringLiteral("trwa przestawianie");
  } else if (!tracking_.on()) {
    why = QStringLiteral("śledzenie wyłączone");
  } else if (durationMs < drive::GuidePulses::kShortestMs || durationMs > drive::GuidePulses::kLongestMs) {
    why = QStringLiteral("długość %1 ms poza zakresem 1–9999 ms").arg(durationMs);
  }
  if (!why.isEmpty()) return Refused(QStringLiteral("Impuls prowadzenia odrzucony: %1"), why);
  AdvanceGuiding();  // what the axis's last pulse moved up to now stays
  guide_.Start(direction, durationMs, MonotonicSeconds());
  return true;
}

// SaveSettings stores the rate the pulse unit holds after this call, not the argument.
void MountMotion::SetGuideRate(double timesSidereal) {
  guide_.SetRate(timesSidereal);
  SaveSettings();
}

void MountMotion::SetLimits(const drive::SkyLimits& limits) {
  // The bounds come from the setting's own key, so the altitude written by SaveSettings fits the
  // range that key allows.
  constexpr double kLowest = storage::kLowestAltitudeArcmin.minimum * kRadPerArcmin;
  constexpr double kHighest = storage::kLowestAltitudeArcmin.maximum * kRadPerArcmin;
  // 720 minutes are 12 hours, half a turn, the farthest an hour angle can lie from the meridian on
  // either side.
  constexpr double kWidest = 720 * kRadPerTimeMinute;
  limits_.lowestAltitudeRad = std::clamp(limits.lowestAltitudeRad, kLowest, kHighest);
  limits_.hourAngleEastRad = std::clamp(limits.hourAngleEastRad, 0.0, kWidest);
  limits_.hourAngleWestRad = std::clamp(limits.hourAngleWestRad, 0.0, kWidest);
  SaveSettings();
}

bool MountMotion::HoldingKeepsTheModel() {
  wrapSet_ = false;  // the next drive-on sets the range afresh
  trackedObject_.reset();
  if (park_.parking()) {
    // The switch went off under a park slew: the mount is free again, and
    // aimed by hand from now on.
    QString error;
    park_.AbandonParking(MountNowForPark(), &error);
    status_.Renew(Cause::Mount, QStringLiteral("Parkowanie przerwane wyłączeniem napędu"));
    StateChanged();
  }
  // Read after an interrupted park slew has been abandoned, so only a mount that finished parking
  // keeps its model; one stopped on the way is free to follow.
  return park_.parked();
}

bool MountMotion::TickDecidedByMountState() {
  if (!wrapSet_) {
    // The first driving tick centres the range on the axis as it stands: at 10 degrees with a half
    // range of 270, it runs from -260 to 280.
    wrap_.centreRad = ModelAxes().raAzRad;
    wrapSet_ = true;
  }
  if (park_.parked()) {
    // Nothing moves: nudges and held buttons are dropped.
    host_.stopCentring(true);
    // Left standing, these nudges would be carried out once the mount is unparked.
    state_.steps.nudgeDecAlt = 0;
    state_.steps.nudgeRaAz = sky::Tagged::Int16(0);
    guide_.Cancel(MonotonicSeconds());
    return true;
  }
  if (park_.parking()) {
    const ParkAxes at = ParkPosition();
    drive::PointingTarget park;
    // The same angles go into both coordinate pairs, so ComputeOffsets finds the park place
    // whichever pair the mount type makes it use.
    park.targetAzimuth = park.hourAngle = sky::Tagged::Float64(at.raAzRad);
    park.targetAltitude = park.declination = sky::Tagged::Float64(at.decAltRad);
    drive::ComputeOffsets(state_.model, park, state_.mountType, state_.constants.pi.value());
    // When the guard refuses, it has already abandoned the parking and told the operator, so the
    // tick has nothing more to do.
    if (!GuardThePass(true)) return true;
    if (!host_.driveTheOffsets()) {
      // Within a step of the park position on both axes: parked.
      QString error;
      if (!park_.FinishParking(MountNowForPark(), &error)) {
        status_.Renew(
            Cause::Mount,
            QStringLiteral("Nie można zapisać park.dat (%1): po ponownym starcie ustaw teleskop ręcznie").arg(error));
      }
      StateChanged();
      return true;
    }
    // A pass is on its way. Later ticks compute the offsets again from the model until no step is
    // left, and only then is the mount parked.
    return true;
  }
  if (!tracking_.on()) {
    host_.stopCentring(false);
    return true;
  }
  // Only an unparked mount with tracking on gets here, and the controller goes on to its object.
  return false;
}

bool MountMotion::GuardThePass(bool parking) {
  // Cleared first, so that a refused pass leaves no axis order behind for KeepThePathOrder.
  passStart_ = drive::PassAction::Drive;
  const drive::AxisPlace model = ModelAxes();
  const double raAzOffset = state_.model.offsetRaAz.value();
  // An offset is the model's axis minus the target, so the target comes back by subtraction: 1.0
  // rad with an offset of 0.2 gives 0.8.
  const drive::AxisPlace target{model.raAzRad - raAzOffset, model.decAltRad - state_.model.offsetDecAlt.value()};
  // Tracking is the same object as the last tick's, followed without a
  // break; anything else (a new object, tracking on again, the first tick
  // of the drive, a park) is a slew.
  // A German mount's flip is a slew to the object on the other side.
  const bool flipping = host_.flipping();
  const bool slew = parking || flipping || !trackedObject_ || *trackedObject_ != TrackedObjectNow();
  const drive::PassGuard guard = drive::GuardPass(model, target, slew, state_.mountType, state_.sky.latitude.value(),
                                                  limits_, wrap_, extraLimits_, host_.axesTogether());
  switch (guard.action) {
    case drive::PassAction::Drive:
    case drive::PassAction::RaAzAxisFirst:
    case drive::PassAction::DecAltAxisFirst:
      // The guard may choose the target a whole turn away to stay within the wrap. With the axis
      // at 350 degrees and a target of 10 given back as 370, the offset changes from 340 to -20
      // and the axis turns the other way.
      state_.model.offsetRaAz = sky::Tagged::Float64(model.raAzRad - guard.targetRaAzRad);
      passStart_ = guard.action;
      return true;
    case drive::PassAction::RefuseSlew: {
      const QString why = QString::fromStdString(guard.breach->pathMessage);
      if (flipping) {
        // The tube stays on its side, and tracking stops there.
        host_.flipRefused();
        TrackingStopped(QStringLiteral("przerzut niemożliwy: %1").arg(QString::fromStdString(guard.breach->limitName)));
        return false;
      }
      if (parking) {
        QString error;
        park_.AbandonParking(MountNowForPark(), &error);
        status_.Renew(Cause::Mount, QStringLiteral("Parkowanie niemożliwe: %1").arg(why));
      } else {
        status_.Renew(Cause::Mount, guard.targetOutside ? QStringLiteral("Obiekt poza granicą (%1): nie wprowadzono")
                                                              .arg(QString::fromStdString(guard.breach->limitName))
                                                        : why);
        // Makes the mount's own place the target; with the refused object kept, the next tick
        // would ask for the same slew again.
        host_.holdWhereItStands();
      }
      StateChanged();
      return false;
    }
    // Reached while following the same object: the limit ends tracking, and the mount stays where
    // it is instead of being sent elsewhere.
    case drive::PassAction::StopTracking:
      TrackingStopped(QString::fromStdString(guard.breach->limitName));
      return false;
  }
  return true;
}

// Switches the tracking unit off directly, because SetTracking would clear the mount's message,
// and here the reason has to stay in view.
void MountMotion::TrackingStopped(const QString& why) {
  tracking_.SetOn(false);
  host_.stopCentring(false);
  status_.Renew(Cause::Mount, QStringLiteral("Śledzenie zatrzymane: obiekt doszedł do granicy (%1)").arg(why));
  StateChanged();
}

// The pair is compared for exact equality, so the smallest change in either coordinate makes a new
// object and the next pass a slew.
std::pair<double, double> MountMotion::TrackedObjectNow() const {
  return {state_.sky.rightAscension.value(), state_.sky.declination.value()};
}

// Runs between the making of the steps and their sending: the axis that has to wait gets zero
// steps and its turn comes in a later pass. The order is used once and then reset.
void MountMotion::KeepThePathOrder() {
  if (passStart_ == drive::PassAction::RaAzAxisFirst) state_.model.stepsDecAlt = sky::Tagged::Float64(0.0);
  if (passStart_ == drive::PassAction::DecAltAxisFirst) state_.model.stepsRaAz = sky::Tagged::Float64(0.0);
  passStart_ = drive::PassAction::Drive;
}

// Keeps what GuardThePass needs to tell tracking from a slew, and the time by which
// StopTrackingAtTheHorizon judges a break.
void MountMotion::TrackingTickDone() {
  trackedObject_ = TrackedObjectNow();
  trackedAtSeconds_ = SkySeconds();
}

bool MountMotion::StopTrackingAtTheHorizon() {
  // Followed a moment ago: a clock that jumped (a machine woken from sleep)
  // is no crossing, and the fallback takes over.
  constexpr double kFollowedWithinSeconds = 2.0;
  if (!trackedObject_ || *trackedObject_ != TrackedObjectNow()) return false;
  // Last followed at 100 s, the object still counts as tracked at 102 s, but at 103 s the function
  // returns false and leaves tracking on.
  if (SkySeconds() - trackedAtSeconds_ > kFollowedWithinSeconds) return false;
  TrackingStopped(QStringLiteral("horyzont"));
  return true;
}

void MountMotion::PassEnded(drive::StopCause cause) {
  // A pass that ended with no stop cause is a normal step of parking, and the next tick carries
  // on. At shut-down the parking state is kept too, so that SaveParkState records it.
  if (!park_.parking() || cause == drive::StopCause::None || cause == drive::StopCause::ShutDown) return;
  QString error;
  park_.AbandonParking(MountNowForPark(), &error);
  status_.Renew(Cause::Mount, QStringLiteral("Parkowanie przerwane: montaż stoi tam, gdzie się zatrzymał"));
  StateChanged();
}

}  // namespace app
