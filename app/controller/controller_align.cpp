// Alignment: the points the operator adds, the pointing model fitted to them
// and refraction, between the object's place and the axis angles the
// pointing model drives to; align.dat; and the simulated mount's mechanics.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/equatorial.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/refraction.h"
#include "storage/data_files.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr char kAlignmentFileName[] = "align.dat";
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kArcsecPerRad = 1.0 / align::kRadPerArcsec;
// A tracking pass is a few pulses: some 75 ms at most, at "Delta" 5000.
constexpr std::chrono::milliseconds kPointWaitsForPass{500};

// The simulated sky's air: the simulated mount always sees refracted stars,
// whatever the program assumes.
const sky::RefractionConstants& SimulatedAir() {
  static const sky::RefractionConstants k =
      sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC);
  return k;
}

// An hour angle brought within pi of a reference, so that it differs from
// the one the program computed by the correction only.
double Near(double angle, double reference) { return reference + std::remainder(angle - reference, kTwoPi); }

// hh:mm:ss.s, seconds of time 0..86400, rounded to the tenth with the carry.
QString HoursText(double seconds) {
  int64_t tenths = std::llround(seconds * 10.0) % 864000;
  if (tenths < 0) tenths += 864000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(tenths / 36000, 2, 10, QLatin1Char('0'))
      .arg((tenths / 600) % 60, 2, 10, QLatin1Char('0'))
      .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

// ±dd:mm:ss, rounded to the arc-second with the carry.
QString DegreesText(double rad) {
  const int64_t arcsec = std::llround(std::fabs(rad) * kArcsecPerRad);
  return QStringLiteral("%1%2:%3:%4")
      .arg(rad < 0 && arcsec > 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(arcsec / 3600, 2, 10, QLatin1Char('0'))
      .arg((arcsec / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(arcsec % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString Controller::AlignmentPath() const {
  return QDir(dataFolder_).filePath(QString::fromLatin1(kAlignmentFileName));
}

void Controller::SetSimulatedMountErrors(const align::MountErrors& errors) { simErrors_ = errors; }

// ---- the target through refraction and the model ----

drive::PointingTarget Controller::AlignedTarget(const drive::PointingTarget& target) {
  const double latitude = state_.sky.latitude.value();
  double altitude = target.targetAltitude.value(), azimuth = target.targetAzimuth.value();
  double declination = target.declination.value(), hourAngle = target.hourAngle.value();
  if (refraction_) {
    const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
    altitude = sky::ApparentAltitude(k, altitude);
    const sky::EquatorialPlace apparent = sky::ApparentEquatorial(k, latitude, {hourAngle, declination});
    hourAngle = Near(apparent.hourAngleRad, hourAngle);
    declination = apparent.declinationRad;
  }
  status_.Clear(Cause::AlignTarget);
  const bool altAzimuth = drive::IsAltAzimuth(state_.mountType);
  if (!fit_.fitted.empty() && fit_.model.kind == align::MountKindOf(state_.mountType)) {
    const align::SkyPlace place =
        altAzimuth ? align::SkyPlace{azimuth, altitude} : align::SkyPlace{hourAngle, declination};
    if (const std::optional<align::AxisAngles> axes = align::AxesForTarget(fit_, place)) {
      if (altAzimuth) {
        azimuth = axes->raAzRad;
        altitude = axes->decAltRad;
      } else {
        hourAngle = axes->raAzRad;
        declination = axes->decAltRad;
      }
    } else {
      status_.Set(Cause::AlignTarget,
                  QStringLiteral("Model wyrównania: montaż nie może wskazać tego miejsca (zbyt blisko osi), "
                                 "cel bez poprawki modelu"));
    }
  }
  return {sky::Tagged::Float64(altitude), sky::Tagged::Float64(azimuth), sky::Tagged::Float64(declination),
          sky::Tagged::Float64(hourAngle)};
}

align::SkyPlace Controller::ModelPlaceOnSky() const {
  // During a pass, the mount on its way.
  const drive::PointingModel m = ModelNow();
  const bool altAzimuth = drive::IsAltAzimuth(state_.mountType);
  align::SkyPlace place = altAzimuth ? align::SkyPlace{m.modelAzimuth.value(), m.modelAltitude.value()}
                                     : align::SkyPlace{m.modelHourAngle, m.modelDeclination.value()};
  if (!AlignmentActive()) return place;
  if (!fit_.fitted.empty() && fit_.model.kind == align::MountKindOf(state_.mountType)) {
    place = align::SkyForAxes(fit_, {place.raAzRad, place.decAltRad});
  }
  if (refraction_) {
    const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
    if (altAzimuth) {
      place.decAltRad = sky::TrueAltitude(k, place.decAltRad);
    } else {
      const sky::EquatorialPlace airless =
          sky::TrueEquatorial(k, state_.sky.latitude.value(), {place.raAzRad, place.decAltRad});
      place = {Near(airless.hourAngleRad, place.raAzRad), airless.declinationRad};
    }
  }
  return place;
}

// ---- alignment points ----

storage::AlignmentSite Controller::SiteNow() const {
  const Controls& c = controls_;
  storage::AlignmentSite site;
  site.longitudeSeconds = state_.sky.longitudeSeconds.value();
  site.latitudeRad = state_.sky.latitude.value();
  site.mountType = state_.mountType;
  // The bars hold 1..32767.
  site.gearRatios = {static_cast<int16_t>(c.VScroll13.value()), static_cast<int16_t>(c.VScroll14.value()),
                     static_cast<int16_t>(c.VScroll16.value()), static_cast<int16_t>(c.VScroll17.value())};
  return site;
}

void Controller::CheckAlignmentSite() {
  if (alignPoints_.empty() || inputsUnreadable_) return;
  // A half-typed latitude is no new site.
  for (const SkyBox& b : SkyBoxes()) {
    if (b.box->editing()) return;
  }
  if (SiteNow() == alignSite_) return;
  const int cleared = static_cast<int>(alignPoints_.size());
  alignPoints_.clear();
  alignSite_ = SiteNow();
  status_.Set(
      Cause::Align,
      QStringLiteral("Zmieniono miejsce, typ montażu lub przełożenia: usunięto punkty wyrównania (%1)").arg(cleared));
  Refit();
  SaveAlignment();
  AlignmentChanged();
}

void Controller::Refit() {
  const align::MountKind kind = align::MountKindOf(alignSite_.mountType);
  const double latitude = alignSite_.latitudeRad;
  const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
  std::vector<align::FitPoint> points;
  points.reserve(alignPoints_.size());
  for (const storage::StoredAlignmentPoint& p : alignPoints_) {
    align::SkyPlace star;
    // The star's place as the program targeted it at that moment.
    if (kind == align::MountKind::AltAzimuth) {
      const sky::HorizontalPosition h = sky::ComputeHorizontal(latitude, p.declinationRad, p.hourAngleRad);
      star = {h.targetAzimuth, refraction_ ? sky::ApparentAltitude(k, h.targetAltitude) : h.targetAltitude};
    } else if (refraction_) {
      const sky::EquatorialPlace apparent = sky::ApparentEquatorial(k, latitude, {p.hourAngleRad, p.declinationRad});
      star = {Near(apparent.hourAngleRad, p.hourAngleRad), apparent.declinationRad};
    } else {
      star = {p.hourAngleRad, p.declinationRad};
    }
    points.push_back({star, {p.axisRaAzRad, p.axisDecAltRad}});
  }
  fit_ = align::FitPointingModel(kind, latitude, points);
}

void Controller::AlignmentChanged() {
  status_.Publish();
  if (alignmentHook_) alignmentHook_();
}

bool Controller::AddAlignmentPoint(const QString& name) {
  auto refuse = [this](const QString& why) {
    status_.Set(Cause::Align, QStringLiteral("Dodaj gwiazdę: %1").arg(why));
    AlignmentChanged();
    return false;
  };
  // A point pairs the star with the axes standing still: a centring move
  // ends here, a tracking pass of a step or two is waited for, and a slew
  // (or a fast centring pass) under way refuses the point, the star being
  // no longer in the middle of the field.
  centring_.StopAll();
  if (passActive_ && (slewing() || !WaitForPass(kPointWaitsForPass))) {
    return refuse(QStringLiteral("montaż jest w ruchu; dodaj gwiazdę, gdy stanie z gwiazdą na środku pola"));
  }
  if (state_.port.driveDisabled != 0) {
    return refuse(QStringLiteral("napęd wyłączony, położenie osi nie jest znane; włącz napęd i wyśrodkuj gwiazdę"));
  }
  if (inputsUnreadable_ || !horizontalReady_) return refuse(QStringLiteral("popraw zaznaczone pola"));
  if (state_.sky.targetAltitude.value() < 0.0) return refuse(QStringLiteral("obiekt jest pod horyzontem"));
  CheckAlignmentSite();
  if (static_cast<int>(alignPoints_.size()) >= storage::kAlignmentCapacity) {
    return refuse(QStringLiteral("lista pełna (%1 punktów)").arg(storage::kAlignmentCapacity));
  }
  if (alignPoints_.empty()) alignSite_ = SiteNow();

  QString shown = name.simplified();
  if (shown.isEmpty()) shown = QStringLiteral("Punkt %1").arg(alignPoints_.size() + 1);
  const drive::PointingModel& m = state_.model;
  const bool altAzimuth = drive::IsAltAzimuth(state_.mountType);
  storage::StoredAlignmentPoint point;
  point.name = storage::EncodeTextReplacing(shown);
  point.rightAscensionSeconds = state_.sky.rightAscension.value();
  point.declinationRad = state_.sky.declination.value();
  point.hourAngleRad = state_.sky.hourAngle.value();
  point.axisRaAzRad = altAzimuth ? m.modelAzimuth.value() : m.modelHourAngle;
  point.axisDecAltRad = altAzimuth ? m.modelAltitude.value() : m.modelDeclination.value();
  alignPoints_.push_back(point);
  // The centring offset is in the point now: the fit takes the mount to be
  // on the star where it stands.
  centring_.ClearOffset();
  status_.Clear(Cause::Align);
  Refit();
  SaveAlignment();
  AlignmentChanged();
  return true;
}

void Controller::DeleteAlignmentPoint(int index) {
  if (index < 0 || index >= static_cast<int>(alignPoints_.size())) return;
  alignPoints_.erase(alignPoints_.begin() + index);
  status_.Clear(Cause::Align);
  Refit();
  SaveAlignment();
  AlignmentChanged();
}

void Controller::ClearAlignmentPoints() {
  alignPoints_.clear();
  status_.Clear(Cause::Align);
  Refit();
  SaveAlignment();
  AlignmentChanged();
}

std::vector<Controller::AlignmentPointView> Controller::AlignmentPoints() const {
  std::vector<AlignmentPointView> views;
  for (std::size_t i = 0; i < alignPoints_.size(); ++i) {
    const storage::StoredAlignmentPoint& p = alignPoints_[i];
    AlignmentPointView v{storage::DecodeText(p.name), p.rightAscensionSeconds, p.declinationRad, std::nullopt};
    // A single sync fits its point exactly: there is nothing to tell.
    if (i < fit_.residuals.size() && fit_.rmsArcsec) v.residualArcsec = fit_.residuals[i].totalArcsec;
    views.push_back(v);
  }
  return views;
}

void Controller::SetRefraction(bool on) {
  if (on == refraction_) return;
  refraction_ = on;
  Refit();
  AlignmentChanged();
}

void Controller::SetPressureHpa(int hpa) {
  const int held = std::clamp(hpa, storage::kPressureHpa.minimum, storage::kPressureHpa.maximum);
  if (held == pressureHpa_) return;
  pressureHpa_ = held;
  Refit();
  AlignmentChanged();
}

void Controller::SetTemperatureC(int celsius) {
  const int held = std::clamp(celsius, storage::kTemperatureC.minimum, storage::kTemperatureC.maximum);
  if (held == temperatureC_) return;
  temperatureC_ = held;
  Refit();
  AlignmentChanged();
}

// ---- align.dat ----

void Controller::LoadAlignment() {
  alignLoaded_ = true;
  alignPoints_.clear();
  alignSite_ = SiteNow();
  if (dataFolder_.isEmpty()) return;
  const QString name = QString::fromLatin1(kAlignmentFileName);
  storage::RemoveSaveLeftovers(dataFolder_, {name});
  const storage::FileBytes file = storage::ReadWholeFile(AlignmentPath());
  if (file.status == storage::FileBytes::Status::Unreadable) {
    alignWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): bez punktów wyrównania, plik nie zostanie nadpisany")
                       .arg(name, file.error));
  } else if (file.status == storage::FileBytes::Status::Read) {
    const storage::AlignmentFileRead read = storage::ParseAlignmentFile(file.bytes);
    if (read.file) {
      alignSite_ = read.file->site;
      alignPoints_ = read.file->points;
    } else {
      QString text = QStringLiteral("%1: %2; bez punktów wyrównania").arg(name, QString::fromStdString(read.error));
      if (const QString copy = KeepBadCopy(AlignmentPath(), file.bytes); !copy.isEmpty()) {
        text += QStringLiteral(", plik zachowano jako %1").arg(copy);
      } else {
        alignWriteBlocked_ = true;
        text += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
      }
      AddFileProblem(text);
    }
  }
  Refit();
  CheckAlignmentSite();
  AlignmentChanged();
}

void Controller::SaveAlignment() {
  if (!alignLoaded_) return;
  const QString name = QString::fromLatin1(kAlignmentFileName);
  if (alignWriteBlocked_) {
    status_.Set(Cause::AlignSave,
                QStringLiteral("Punkty wyrównania nie zostały zapisane: %1 nie jest nadpisywany").arg(name));
    return;
  }
  storage::AlignmentFile file{alignSite_, alignPoints_};
  QString error;
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(AlignmentPath(), storage::FormatAlignmentFile(file), &error)) {
    status_.Set(Cause::AlignSave, QStringLiteral("Nie można zapisać %1: %2").arg(name, error));
  } else {
    status_.Clear(Cause::AlignSave);
  }
}

// ---- the simulated mount ----

std::optional<align::SimulatedMount> Controller::SimulatedMountNow() const {
  if (!simErrors_ || port_.Simulation() == nullptr) return std::nullopt;
  const drive::DriveGeometry& g = state_.geometry;
  if (!(g.radPerStepRaAz > 0.0) || !(g.radPerStepDecAlt > 0.0)) return std::nullopt;
  return align::SimulatedMount(align::MountKindOf(state_.mountType), state_.sky.latitude.value(), *simErrors_,
                               g.radPerStepRaAz, g.radPerStepDecAlt);
}

void Controller::AimSimulatedMountByHand() {
  drive::SimulatedPort* sim = port_.Simulation();
  if (sim == nullptr || sim->DriveEnabled()) return;
  const std::optional<align::SimulatedMount> mount = SimulatedMountNow();
  if (!mount) return;
  const sky::SkyPosition& p = state_.sky;
  // The operator centres the star as seen, refracted.
  align::SkyPlace seen;
  if (drive::IsAltAzimuth(state_.mountType)) {
    seen = {p.targetAzimuth.value(), sky::ApparentAltitude(SimulatedAir(), p.targetAltitude.value())};
  } else {
    const sky::EquatorialPlace apparent =
        sky::ApparentEquatorial(SimulatedAir(), p.latitude.value(), {p.hourAngle.value(), p.declination.value()});
    seen = {apparent.hourAngleRad, apparent.declinationRad};
  }
  const std::optional<align::StepCounts> counts = mount->CountsPointingAt(seen);
  if (!counts) return;
  // With "Odwrotna" ticked the declination motor is wired the other way.
  const bool reversed = DeclinationReversed() && state_.mountType == 1;
  sim->SetSteps(counts->raAz, reversed ? -counts->decAlt : counts->decAlt);
}

QString Controller::SimulatedSkyText() {
  const std::optional<align::SimulatedMount> mount = SimulatedMountNow();
  if (!mount) return {};
  const drive::SimulatedPort* sim = port_.Simulation();
  const bool reversed = DeclinationReversed() && state_.mountType == 1;
  const align::StepCounts counts{sim->StepsRaAz(), reversed ? -sim->StepsDecAlt() : sim->StepsDecAlt()};
  const align::SkyPlace tube = mount->TruePointingAt(counts);
  const double latitude = state_.sky.latitude.value();
  double hourAngle = 0.0, declination = 0.0;
  if (drive::IsAltAzimuth(state_.mountType)) {
    const align::SkyPlace e =
        align::EquatorialOf(latitude, {tube.raAzRad, sky::TrueAltitude(SimulatedAir(), tube.decAltRad)});
    hourAngle = e.raAzRad;
    declination = e.decAltRad;
  } else {
    const sky::EquatorialPlace airless = sky::TrueEquatorial(SimulatedAir(), latitude, {tube.raAzRad, tube.decAltRad});
    hourAngle = airless.hourAngleRad;
    declination = airless.declinationRad;
  }
  const double ra = sky::RightAscensionOf(state_.sky.localSiderealTime.value(), hourAngle);
  return QStringLiteral("niebo: RA %1 Dec %2").arg(HoursText(ra), DegreesText(declination));
}

}  // namespace app
