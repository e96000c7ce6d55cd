#pragma once
// Alignment: the points the operator adds, the pointing model fitted to them
// and refraction, between the object's place and the axis angles the
// pointing model drives to; and align.dat, which keeps the points with the
// site they were taken on.

#include "align/pier_side.h"
#include "align/pointing_fit.h"
#include "app/controller/status_board.h"
#include "drive/pointing_model.h"
#include "storage/align_file.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace app {

class Alignment {
 public:
  struct PointView {
    QString name;
    double rightAscensionSeconds = 0.0;
    double declinationRad = 0.0;
    std::optional<double> residualArcsec;  // after the fit; none with one point
    bool westOfPier = false;               // the side the tube was on
  };

  // Says on the board what it found (Align, AlignTarget, AlignSave).
  explicit Alignment(StatusBoard& status) : status_(status) {}

  // align.dat of the folder into the points; a damaged file is kept as
  // align.dat.bad. `site` is the site now, which an empty list takes. What
  // the file gave cause to say comes back for the start-up's message.
  QString Load(const QString& folder, const storage::AlignmentSite& site);
  QString Path() const;

  // Clears the points when the site, mount type or gear changed since they
  // were taken; returns how many went.
  int ClearIfSiteChanged(const storage::AlignmentSite& site);
  bool full() const;
  // A new point, taken on `site` when it is the first.
  void Add(const storage::StoredAlignmentPoint& point, const storage::AlignmentSite& site);
  void Delete(int index);
  void Clear();
  std::vector<PointView> Points() const;
  const align::PointingFit& fit() const { return fit_; }

  bool refractionOn() const { return refraction_; }
  int pressureHpa() const { return pressureHpa_; }
  int temperatureC() const { return temperatureC_; }
  // As the settings hold them, before Load.
  void SetAir(bool refraction, int pressureHpa, int temperatureC);
  // Each is held to its range and refits the points.
  void SetRefraction(bool on);
  void SetPressureHpa(int hpa);
  void SetTemperatureC(int celsius);

  // Refraction or a fitted model stands between the object and the axes.
  bool Active() const { return refraction_ || !fit_.fitted.empty(); }
  // Refraction and the fitted model applied to the object's place. With
  // germanSide, a German mount's mechanical axes on that side
  // (align/pier_side.h), model or not.
  drive::PointingTarget AlignedTarget(const drive::PointingTarget& target, double latitudeRad, int16_t mountType,
                                      std::optional<align::PierSide> germanSide = std::nullopt);
  // Where the tube points by the model with the axes at `axes` (the mount's
  // pair), without refraction: the axes themselves when nothing is active
  // (german: a German mount's mechanical axes, read back to the sky).
  align::SkyPlace PlaceOnSky(const align::SkyPlace& axes, double latitudeRad, int16_t mountType,
                             bool german = false) const;

  // Called after every change of the points, the fit or the refraction.
  void SetHook(std::function<void()> hook) { hook_ = std::move(hook); }
  // Brings the board up to date and tells the hook.
  void Changed();

  // Nothing is written to align.dat from now on (the program runs without saving).
  void BlockWrites() { writeBlocked_ = true; }
  // The last save of align.dat was refused by the disk; SaveAgain tries again.
  bool saveRefused() const { return saveRefused_; }
  void SaveAgain() { Save(); }

 private:
  // Fits the points; from the fit before, which it must not end worse than,
  // when a point was just added.
  void Refit(const align::PointingFit* before = nullptr);
  void Save();

  StatusBoard& status_;
  QString folder_;
  std::vector<storage::StoredAlignmentPoint> points_;
  storage::AlignmentSite site_;
  bool writeBlocked_ = false;
  bool saveRefused_ = false;
  bool loaded_ = false;
  align::PointingFit fit_;
  bool refraction_ = true;
  int pressureHpa_ = 1010;
  int temperatureC_ = 10;
  std::function<void()> hook_;
};

}  // namespace app
