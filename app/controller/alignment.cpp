/*
 * Carries a target from its place on the sky to the mount's axis angles and back, with refraction
 * applied before the fitted model on the way out and removed after it on the way back. The model
 * comes from fitting the stored points again after they, their site or the air values change, so
 * the fit in use follows the state held here. Edits of the points go through a fit, then a save,
 * then Changed, which publishes the status board and calls the hook. Saving does nothing until
 * Load has run.
 */
#include "app/controller/alignment.h"
#include "app/program/polish_plural.h"

#include "sky/equatorial.h"
#include "sky/horizontal.h"
#include "sky/refraction.h"
#include "storage/config_file.h"
#include "storage/data_files.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr char kAlignmentFileName[] = "align.dat";
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// An hour angle brought within pi of a reference, so that it differs from
// the one the program computed by the correction only.
double Near(double angle, double reference) { return reference + std::remainder(angle - reference, kTwoPi); }

QString UnreachableText() {
  return QStringLiteral(
      "Model wyrównania: montaż nie może wskazać tego miejsca (zbyt blisko osi), "
      "cel bez poprawki modelu");
}

}  // namespace

QString Alignment::Path() const { return QDir(folder_).filePath(QString::fromLatin1(kAlignmentFileName)); }
QString Alignment::BackupPath() const { return Path() + QStringLiteral(".prev"); }

// ---- the target through refraction and the model ----

drive::PointingTarget Alignment::AlignedTarget(const drive::PointingTarget& target, double latitudeRad,
                                               int16_t mountType, std::optional<align::PierSide> germanSide) {
  // Both coordinate pairs are carried through, although a mount uses only one: altitude and
  // azimuth, or declination and hour angle. The pair the mount does not use comes out with
  // refraction at most.
  double altitude = target.targetAltitude.value(), azimuth = target.targetAzimuth.value();
  double declination = target.declination.value(), hourAngle = target.hourAngle.value();
  if (refraction_) {
    const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
    // Azimuth has no such line because refraction lifts a star along its vertical circle and
    // leaves the azimuth alone.
    altitude = sky::ApparentAltitude(k, altitude);
    const sky::EquatorialPlace apparent = sky::ApparentEquatorial(k, latitudeRad, {hourAngle, declination});
    // Without Near the result could jump a whole turn: with 3.2 given and -3.08 returned, the
    // difference of -6.28 reduces to about +0.003, so the hour angle becomes about 3.203.
    hourAngle = Near(apparent.hourAngleRad, hourAngle);
    declination = apparent.declinationRad;
  }
  // Cleared for each target, so the warning stands only while the latest one cannot be reached.
  status_.Clear(Cause::AlignTarget);
  const bool altAzimuth = drive::IsAltAzimuth(mountType);
  // A fit made for another kind of mount is ignored, since its terms belong to other axes.
  const bool fitted = !fit_.fitted.empty() && fit_.model.kind == align::MountKindOf(mountType);
  if (germanSide && !altAzimuth) {
    const align::SkyPlace place = align::InBranch({hourAngle, declination}, *germanSide);
    // Without a usable model, a default fit still goes through the same call, because a German
    // mount needs its mechanical axes for the given side in either case.
    const align::PointingFit identity;
    if (const std::optional<align::AxisAngles> axes =
            align::AxesForTarget(fitted ? fit_ : identity, place, *germanSide)) {
      hourAngle = axes->raAzRad;
      declination = axes->decAltRad;
    } else {
      // The model has no solution here, so the plain geometry of that side is used; the result
      // must still be mechanical axes, not a sky place.
      const align::AxisAngles ideal = align::GermanAxes(place, *germanSide);
      hourAngle = ideal.raAzRad;
      declination = ideal.decAltRad;
      status_.Set(Cause::AlignTarget, UnreachableText());
    }
  } else if (fitted) {
    // The azimuth or hour angle goes first and the altitude or declination second, the order in
    // which the results are read back below.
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
      // The coordinates are left as they were, with refraction but without the model.
      status_.Set(Cause::AlignTarget, UnreachableText());
    }
  }
  return {sky::Tagged::Float64(altitude), sky::Tagged::Float64(azimuth), sky::Tagged::Float64(declination),
          sky::Tagged::Float64(hourAngle)};
}

align::SkyPlace Alignment::PlaceOnSky(const align::SkyPlace& axes, double latitudeRad, int16_t mountType,
                                      bool german) const {
  // Undoes AlignedTarget in reverse order: the model first, then refraction. Swapping the two
  // would not lead back to the object's place.
  align::SkyPlace place = axes;
  const bool altAzimuth = drive::IsAltAzimuth(mountType);
  const bool fitted = !fit_.fitted.empty() && fit_.model.kind == align::MountKindOf(mountType);
  // Must come before the Active test, since German mechanical axes need turning into a sky place
  // even with no model and no refraction. With a matching fit, SkyForAxes takes the mechanical
  // axes itself.
  if (german && !altAzimuth && !fitted) place = align::PlaceOfGermanAxes({axes.raAzRad, axes.decAltRad});
  if (!Active()) return place;
  if (fitted) place = align::SkyForAxes(fit_, {place.raAzRad, place.decAltRad});
  if (refraction_) {
    const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
    if (altAzimuth) {
      place.decAltRad = sky::TrueAltitude(k, place.decAltRad);
    } else {
      const sky::EquatorialPlace airless = sky::TrueEquatorial(k, latitudeRad, {place.raAzRad, place.decAltRad});
      place = {Near(airless.hourAngleRad, place.raAzRad), airless.declinationRad};
    }
  }
  return place;
}

// ---- the points ----

namespace {

// One arc-minute, as a latitude and as a longitude in seconds of time.
constexpr double kSamePlaceRad = kTwoPi / (360.0 * 60.0);
// A turn is 86400 seconds of time and 21600 arc-minutes, so one arc-minute is 4 seconds.
constexpr double kSamePlaceTimeSeconds = 4.0;

// What differs between two sites, in the operator's words; empty when the
// fit would not notice.
QString SiteDifference(const storage::AlignmentSite& was, const storage::AlignmentSite& now) {
  QStringList what;
  if (std::fabs(was.latitudeRad - now.latitudeRad) >= kSamePlaceRad ||
      std::fabs(was.longitudeSeconds - now.longitudeSeconds) >= kSamePlaceTimeSeconds) {
    what << QStringLiteral("miejsca");
  }
  // A changed mount type is reported alone; the German flag is compared only when the type is the
  // same and not zero.
  if (was.mountType != now.mountType) {
    what << QStringLiteral("typu montażu");
  } else if (was.mountType != 0 && was.german != now.german) {
    what << QStringLiteral("rodzaju montażu (niemiecki)");
  }
  if (was.gearRatios != now.gearRatios) what << QStringLiteral("przełożeń");
  return what.join(QStringLiteral(", "));
}

}  // namespace

int Alignment::FollowSite(const storage::AlignmentSite& site) {
  // The points set aside come back only into an empty list and only when the site matches theirs
  // again within the tolerances of SiteDifference.
  if (!aside_.empty() && points_.empty() && SiteDifference(asideSite_, site).isEmpty()) {
    points_.swap(aside_);
    // Their own site is restored, not the nearly equal one passed in, so later comparisons still
    // start from where the points were taken.
    site_ = asideSite_;
    aside_.clear();
    status_.Set(Cause::Align, QStringLiteral("Przywrócono odłożone punkty wyrównania (%1)")
                                  .arg(PointsText(static_cast<long long>(points_.size()))));
    Refit();
    Changed();
    return 0;
  }
  if (points_.empty()) {
    site_ = site;
    return 0;
  }
  const QString difference = SiteDifference(site_, site);
  // site_ is left alone, so small shifts add up instead of passing one by one: after two moves of
  // 0.6 arc-minutes in latitude the second differs by 1.2 and sets the points aside.
  if (difference.isEmpty()) return 0;
  // align.dat keeps them with their site until a new point is added.
  const int moved = static_cast<int>(points_.size());
  // After the swap points_ holds whatever was set aside before, and the clear below discards it:
  // one set at most is kept. The count was taken first because the list is emptied here.
  aside_.swap(points_);
  asideSite_ = site_;
  points_.clear();
  site_ = site;
  status_.Set(Cause::Align, QStringLiteral("Wyrównanie: punkty odłożone: zmiana %1 (%2); powrót do poprzednich "
                                           "wartości je przywróci, nowy punkt je usunie")
                                .arg(difference, PointsText(moved)));
  Refit();
  Changed();
  return moved;
}

void Alignment::DropAside() { aside_.clear(); }

// Add does not test this limit, so a caller has to ask before adding.
bool Alignment::full() const { return static_cast<int>(points_.size()) >= storage::kAlignmentCapacity; }

void Alignment::Refit(const align::PointingFit* before) {
  // The kind and latitude come from the site of the points, not from the mount's current settings.
  const align::MountKind kind = align::MountKindOf(site_.mountType);
  const double latitude = site_.latitudeRad;
  const sky::RefractionConstants k = sky::RefractionConstantsFor(pressureHpa_, temperatureC_);
  std::vector<align::FitPoint> points;
  points.reserve(points_.size());
  for (const storage::StoredAlignmentPoint& p : points_) {
    align::SkyPlace star;
    // The star's place as the program targeted it at that moment.
    if (kind == align::MountKind::AltAzimuth) {
      const sky::HorizontalPosition h = sky::ComputeHorizontal(latitude, p.declinationRad, p.hourAngleRad);
      // The same refraction as in AlignedTarget, so that the model is left to describe the mount
      // and not the air.
      star = {h.targetAzimuth, refraction_ ? sky::ApparentAltitude(k, h.targetAltitude) : h.targetAltitude};
    } else if (refraction_) {
      const sky::EquatorialPlace apparent = sky::ApparentEquatorial(k, latitude, {p.hourAngleRad, p.declinationRad});
      star = {Near(apparent.hourAngleRad, p.hourAngleRad), apparent.declinationRad};
    } else {
      star = {p.hourAngleRad, p.declinationRad};
    }
    // One entry for each stored point, in the same order: Points matches residuals to points by
    // index.
    points.push_back({star, {p.axisRaAzRad, p.axisDecAltRad}});
  }
  // The fit is replaced even when it is refused; the refusal only adds its text to the board.
  fit_ = align::FitPointingModel(kind, latitude, points, before);
  if (fit_.refusal.empty()) {
    status_.Clear(Cause::AlignRefused);
  } else {
    status_.Set(Cause::AlignRefused, QStringLiteral("Wyrównanie: %1").arg(QString::fromStdString(fit_.refusal)));
  }
}

void Alignment::Changed() {
  status_.Publish();
  if (hook_) hook_();
}

void Alignment::Add(const storage::StoredAlignmentPoint& point, const storage::AlignmentSite& site) {
  DropAside();
  // The first point fixes the site for the whole list; the site passed with later points is not
  // used.
  if (points_.empty()) site_ = site;
  points_.push_back(point);
  status_.Clear(Cause::Align);
  // A copy, because Refit assigns fit_ while the earlier fit serves as its reference.
  const align::PointingFit before = fit_;
  Refit(&before);
  // Saved before Changed, so that the outcome Save puts on the board is published with the rest.
  Save();
  Changed();
}

void Alignment::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(points_.size())) return;
  points_.erase(points_.begin() + index);
  status_.Clear(Cause::Align);
  // No earlier fit is handed over: it was made with the point that has just gone.
  Refit();
  Save();
  Changed();
}

void Alignment::Clear() {
  DropAside();
  points_.clear();
  status_.Clear(Cause::Align);
  // An empty list is fitted and saved like any other, and Save first keeps the old points in the
  // backup.
  Refit();
  Save();
  Changed();
}

std::vector<Alignment::PointView> Alignment::Points() const {
  std::vector<PointView> views;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const storage::StoredAlignmentPoint& p = points_[i];
    PointView v{storage::DecodeText(p.name), p.rightAscensionSeconds, p.declinationRad, std::nullopt,
                p.side == storage::StoredPierSide::West};
    // A single sync fits its point exactly: there is nothing to tell.
    if (i < fit_.residuals.size() && fit_.rmsArcsec) v.residualArcsec = fit_.residuals[i].totalArcsec;
    views.push_back(v);
  }
  return views;
}

// ---- the air ----

void Alignment::SetAir(bool refraction, int pressureHpa, int temperatureC) {
  // Unlike the setters below, this neither fits nor notifies; the fit at the end of Load takes
  // these values in.
  refraction_ = refraction;
  pressureHpa_ = pressureHpa;
  temperatureC_ = temperatureC;
}

void Alignment::SetRefraction(bool on) {
  if (on == refraction_) return;
  refraction_ = on;
  Refit();
  Changed();
}

void Alignment::SetPressureHpa(int hpa) {
  // Clamped before the comparison, so a value beyond the range changes nothing when the limit is
  // already held.
  const int held = std::clamp(hpa, storage::kPressureHpa.minimum, storage::kPressureHpa.maximum);
  if (held == pressureHpa_) return;
  pressureHpa_ = held;
  Refit();
  Changed();
}

void Alignment::SetTemperatureC(int celsius) {
  const int held = std::clamp(celsius, storage::kTemperatureC.minimum, storage::kTemperatureC.maximum);
  if (held == temperatureC_) return;
  temperatureC_ = held;
  Refit();
  Changed();
}

// ---- align.dat ----

QString Alignment::Load(const QString& folder, const storage::AlignmentSite& site) {
  folder_ = folder;
  // Opens the way for Save, which until now would have replaced a file nobody had read.
  loaded_ = true;
  points_.clear();
  site_ = site;
  QString problem;
  if (folder_.isEmpty()) return problem;
  {
    const QString name = QString::fromLatin1(kAlignmentFileName);
    if (!writeBlocked_) storage::RemoveSaveLeftovers(folder_, {name});
    const storage::FileBytes file = storage::ReadWholeFile(Path(), storage::kAlignmentFileMaxBytes);
    if (file.status == storage::FileBytes::Status::Unreadable) {
      // The file may still hold good points, so it is not to be overwritten with an empty list.
      writeBlocked_ = true;
      problem = QStringLiteral("Nie można odczytać %1 (%2): bez punktów wyrównania, plik nie zostanie nadpisany")
                    .arg(name, file.error);
    } else if (file.status == storage::FileBytes::Status::Read) {
      storage::AlignmentFileRead read = storage::ParseAlignmentFile(file.bytes);
      if (file.truncated) {
        // A file cut at the size limit is rejected even if its beginning parsed, as points could
        // be lacking.
        read.file.reset();
        read.error = storage::TruncatedText(file).toStdString();
      }
      if (read.file) {
        // A file from before the German kind was recorded: its points are
        // of the kind the mount is now.
        if (!read.file->kindStated) read.file->site.german = site.german;
        // The file's site is taken over the current one, so that FollowSite can later tell whether
        // the points still apply.
        site_ = read.file->site;
        points_ = read.file->points;
      } else {
        problem = QStringLiteral("%1: %2; bez punktów wyrównania").arg(name, QString::fromStdString(read.error));
        if (const QString copy = writeBlocked_ ? QString() : storage::KeepBadCopy(Path(), file.bytes);
            !copy.isEmpty()) {
          problem += QStringLiteral(", plik zachowano jako %1").arg(copy);
        } else {
          // With no copy kept, the damaged file is the only one there is, so saving stays off.
          writeBlocked_ = true;
          problem += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
        }
      }
    }
  }
  // Changed is not called: the caller gets the problem as text instead.
  Refit();
  return problem;
}

void Alignment::Save() {
  if (!loaded_) return;
  const QString name = QString::fromLatin1(kAlignmentFileName);
  if (writeBlocked_) {
    status_.Set(Cause::AlignSave,
                QStringLiteral("Punkty wyrównania nie zostały zapisane: %1 nie jest nadpisywany").arg(name));
    return;
  }
  storage::AlignmentFile file{site_, points_};
  const std::string bytes = storage::FormatAlignmentFile(file);
  QString error;
  // The set it replaces stays as the one backup.
  const storage::FileBytes old = storage::ReadWholeFile(Path());
  // Saving the same bytes again must not push the older set out of the backup.
  if (old.status == storage::FileBytes::Status::Read && old.bytes != bytes) {
    const storage::AlignmentFileRead read = storage::ParseAlignmentFile(old.bytes);
    // An empty or unreadable file never becomes the backup. After Clear on three points the backup
    // holds those three, and the next Add leaves them there because the file it replaces is empty.
    if (read.file && !read.file->points.empty()) storage::ReplaceFile(BackupPath(), old.bytes, &error);
  }
  if (!storage::EnsureFolder(folder_, &error) || !storage::ReplaceFile(Path(), bytes, &error)) {
    status_.Set(Cause::AlignSave, storage::NotSavedText(name, QString(), error));
    // Set only when the disk refuses; a blocked save returns earlier and leaves the flag as it
    // was.
    saveRefused_ = true;
  } else {
    saveRefused_ = false;
    status_.Clear(Cause::AlignSave);
  }
}

}  // namespace app
