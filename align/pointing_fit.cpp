#include "align/pointing_fit.h"

#include "align/pier_side.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace align {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsecPerRad = 1.0 / kRadPerArcsec;
// Central differences for the design matrix, radians.
constexpr double kTermStepRad = 1e-6;
// A column whose size per point is below this does nothing at these points.
constexpr double kDeadColumn = 1e-3;
// Smallest singular value of the column-normalised design matrix, relative
// to the largest, for the terms to count as separable.
constexpr double kSeparable = 0.005;
// No Gauss-Newton step moves a term by more than this, radians (3 degrees).
constexpr double kLargestStepRad = 3.0 * kPi / 180.0;
constexpr int kMostIterations = 50;
// How often a step that does not lower the squares is halved.
constexpr int kMostHalvings = 40;

using Eigen::MatrixXd;
using Eigen::VectorXd;

// Star minus model on the sky, radians, two rows per point.
VectorXd Residuals(const MountModel& model, const std::vector<FitPoint>& points) {
  VectorXd r(2 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SkyOffset o = OffsetOnSky(TruePointing(model, points[i].axes), points[i].star);
    r(2 * i) = o.raAzRad;
    r(2 * i + 1) = o.decAltRad;
  }
  return r;
}

// d(model pointing)/d(term), on the sky: minus the residuals' derivative.
MatrixXd DesignMatrix(const MountModel& model, const std::vector<Term>& terms, const std::vector<FitPoint>& points) {
  MatrixXd j(2 * points.size(), terms.size());
  for (std::size_t k = 0; k < terms.size(); ++k) {
    MountModel up = model, down = model;
    up.terms[terms[k]] += kTermStepRad;
    down.terms[terms[k]] -= kTermStepRad;
    j.col(k) = (Residuals(down, points) - Residuals(up, points)) / (2 * kTermStepRad);
  }
  return j;
}

std::string Joined(const std::vector<Term>& terms) {
  std::string text;
  for (Term t : terms) text += (text.empty() ? "" : ", ") + std::string(TermName(t));
  return text;
}

std::string WhyInseparable(MountKind kind, const std::vector<Term>& partners) {
  const std::string where = kind == MountKind::Equatorial
                                ? "gwiazdy zbyt blisko bieguna albo na jednym kole godzinnym"
                                : "gwiazdy zbyt blisko zenitu albo na jednym kole wierzchołkowym";
  return "nie do oddzielenia od " + Joined(partners) + " (" + where + "); dodaj gwiazdy w innych częściach nieba";
}

// Leaves out, one at a time, the terms the points cannot separate: a term
// that does nothing at these points, then the latest-staged term among
// those that make up the weakest combination.
std::vector<Term> SeparableTerms(const MountModel& start, std::vector<Term> terms, const std::vector<FitPoint>& points,
                                 std::vector<DroppedTerm>& dropped, MountKind kind) {
  while (!terms.empty()) {
    MatrixXd j = DesignMatrix(start, terms, points);
    const double perPoint = std::sqrt(static_cast<double>(points.size()));
    std::optional<std::size_t> dead;
    for (std::size_t k = 0; k < terms.size(); ++k) {
      const double size = j.col(k).norm();
      if (size / perPoint < kDeadColumn) {
        dead = k;
        break;
      }
      j.col(k) /= size;
    }
    if (dead) {
      const std::string where = kind == MountKind::Equatorial ? "biegunie" : "zenicie";
      dropped.push_back({terms[*dead], "nie działa w miejscach tych gwiazd (przy " + where + ")"});
      terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(*dead));
      continue;
    }
    const Eigen::JacobiSVD<MatrixXd> svd(j, Eigen::ComputeThinV);
    const VectorXd& s = svd.singularValues();
    if (s(s.size() - 1) >= kSeparable * s(0)) break;
    const VectorXd weakest = svd.matrixV().col(s.size() - 1);
    std::vector<Term> involved;
    std::size_t last = 0;
    for (std::size_t k = 0; k < terms.size(); ++k) {
      if (std::fabs(weakest(k)) > 0.2) {
        involved.push_back(terms[k]);
        last = k;
      }
    }
    const Term drop = terms[last];
    involved.erase(std::remove(involved.begin(), involved.end(), drop), involved.end());
    dropped.push_back({drop, WhyInseparable(kind, involved)});
    terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(last));
  }
  return terms;
}

// One point: the index terms straight from the difference, a sync.
void Sync(const FitPoint& point, PointingFit& fit) {
  const std::vector<Term>& own = TermsOf(fit.model.kind);
  // The ideal setting of the star on the point's side, less the axes.
  const PierSide side = fit.model.kind == MountKind::Equatorial ? SideOfAxes(point.axes) : PierSide::East;
  const AxisAngles ideal = *AxesPointingAt(MountModel{fit.model.kind, 0.0, {}}, point.star, side);
  const double raAz = std::remainder(ideal.raAzRad - point.axes.raAzRad, 2 * kPi);
  const double decAlt = ideal.decAltRad - point.axes.decAltRad;
  // IA counts the other way: dA = -IA.
  fit.model.terms[own[0]] = fit.model.kind == MountKind::Equatorial ? raAz : -raAz;
  fit.model.terms[own[1]] = decAlt;
  fit.fitted = {{own[0], fit.model.terms[own[0]], std::nullopt}, {own[1], decAlt, std::nullopt}};
}

// Gauss-Newton from the model's own values: each step bounded to
// kLargestStepRad and halved until it lowers the sum of squares, so the
// sum never grows; it ends when no step lowers it any more.
void GaussNewton(const std::vector<Term>& terms, const std::vector<FitPoint>& points, PointingFit& fit) {
  fit.converged = false;
  double squares = SquaredResiduals(fit.model, points);
  for (fit.iterations = 1; fit.iterations <= kMostIterations; ++fit.iterations) {
    const MatrixXd j = DesignMatrix(fit.model, terms, points);
    VectorXd step = j.colPivHouseholderQr().solve(Residuals(fit.model, points));
    if (!step.allFinite()) break;
    const double largest = step.cwiseAbs().maxCoeff();
    if (largest > kLargestStepRad) step *= kLargestStepRad / largest;
    bool lowered = false;
    for (int halving = 0; halving < kMostHalvings && !lowered; ++halving, step /= 2) {
      MountModel tried = fit.model;
      for (std::size_t k = 0; k < terms.size(); ++k) tried.terms[terms[k]] += step(k);
      const double triedSquares = SquaredResiduals(tried, points);
      if (triedSquares < squares) {
        fit.model = tried;
        squares = triedSquares;
        lowered = true;
      }
    }
    if (!lowered || step.cwiseAbs().maxCoeff() < 1e-12) {
      fit.converged = true;
      break;
    }
  }
  fit.iterations = std::min(fit.iterations, kMostIterations);
}

void Uncertainties(const std::vector<Term>& terms, const std::vector<FitPoint>& points, PointingFit& fit) {
  const VectorXd r = Residuals(fit.model, points);
  const int freedom = static_cast<int>(r.size()) - static_cast<int>(terms.size());
  std::optional<MatrixXd> covariance;
  const double variance = freedom > 0 ? r.squaredNorm() / freedom : 0.0;
  if (freedom > 0) fit.rmsArcsec = std::sqrt(variance) * kArcsecPerRad;
  if (freedom > 0 && !terms.empty()) {
    const MatrixXd j = DesignMatrix(fit.model, terms, points);
    const Eigen::JacobiSVD<MatrixXd> svd(j, Eigen::ComputeThinV);
    const VectorXd inverseSquares = svd.singularValues().cwiseAbs2().cwiseInverse();
    covariance = svd.matrixV() * inverseSquares.asDiagonal() * svd.matrixV().transpose() * variance;
  }
  fit.fitted.clear();
  for (std::size_t k = 0; k < terms.size(); ++k) {
    std::optional<double> sigma;
    if (covariance) sigma = std::sqrt((*covariance)(k, k));
    fit.fitted.push_back({terms[k], fit.model.terms[terms[k]], sigma});
  }
}

void PointResiduals(const std::vector<FitPoint>& points, PointingFit& fit) {
  fit.residuals.clear();
  for (const FitPoint& p : points) {
    const SkyOffset o = OffsetOnSky(TruePointing(fit.model, p.axes), p.star);
    const double total = SeparationRad(TruePointing(fit.model, p.axes), p.star);
    fit.residuals.push_back({o.raAzRad * kArcsecPerRad, o.decAltRad * kArcsecPerRad, total * kArcsecPerRad});
  }
}

}  // namespace

std::vector<Term> StagedTerms(MountKind kind, int points) {
  const std::vector<Term>& all = TermsOf(kind);
  std::size_t count = 0;
  if (points >= 5) {
    count = all.size();
  } else if (points >= 3) {
    count = 5;
  } else if (points == 2) {
    count = 4;
  } else if (points == 1) {
    count = 2;
  }
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

double SquaredResiduals(const MountModel& model, const std::vector<FitPoint>& points) {
  return Residuals(model, points).squaredNorm();
}

namespace {

// The terms of the model beyond kLargestFittedTermRad, or not numbers.
std::vector<Term> AbsurdTerms(const MountModel& model) {
  std::vector<Term> absurd;
  for (Term t : TermsOf(model.kind)) {
    if (!(std::fabs(model.terms[t]) <= kLargestFittedTermRad)) absurd.push_back(t);
  }
  return absurd;
}

std::string ArcsecText(double rad) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f\u2033", rad * kArcsecPerRad);
  return text;
}

// The fit of the points with the terms staged for them, from `start`.
PointingFit Fitted(MountKind kind, double latitudeRad, const std::vector<FitPoint>& points, const MountModel& start) {
  PointingFit fit;
  fit.model = start;
  fit.model.kind = kind;
  fit.model.latitudeRad = latitudeRad;
  const std::vector<Term> terms =
      SeparableTerms(fit.model, StagedTerms(kind, static_cast<int>(points.size())), points, fit.dropped, kind);
  // Terms not fitted now keep nothing of the model started from.
  for (Term t : TermsOf(kind)) {
    if (std::find(terms.begin(), terms.end(), t) == terms.end()) fit.model.terms[t] = 0.0;
  }
  GaussNewton(terms, points, fit);
  Uncertainties(terms, points, fit);
  PointResiduals(points, fit);
  return fit;
}

// The point that stands out most: the one without which the others fit
// best, 1-based, and how far that fit leaves it.
std::string WorstPoint(MountKind kind, double latitudeRad, const std::vector<FitPoint>& points,
                       const MountModel& start) {
  std::size_t worst = 0;
  double best = -1.0, off = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::vector<FitPoint> others = points;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
    MountModel model = start;
    if (others.size() == 1) {
      PointingFit sync;
      sync.model.kind = kind;
      sync.model.latitudeRad = latitudeRad;
      Sync(others.front(), sync);
      model = sync.model;
    } else {
      model = Fitted(kind, latitudeRad, others, start).model;
    }
    const double squares = SquaredResiduals(model, others);
    if (best < 0.0 || squares < best) {
      best = squares;
      worst = i;
      off = SeparationRad(TruePointing(model, points[i].axes), points[i].star);
    }
  }
  return "najbardziej odstaje punkt " + std::to_string(worst + 1) + " (" + ArcsecText(off) + ")";
}

// The model kept instead of a refused fit, told at the points it now has.
PointingFit Kept(const PointingFit& kept, const std::vector<FitPoint>& points, std::string why) {
  PointingFit fit = kept;
  std::vector<Term> terms;
  for (const FittedTerm& t : kept.fitted) terms.push_back(t.term);
  fit.rmsArcsec.reset();
  Uncertainties(terms, points, fit);
  PointResiduals(points, fit);
  fit.refusal = std::move(why);
  return fit;
}

}  // namespace

PointingFit FitPointingModel(MountKind kind, double latitudeRad, const std::vector<FitPoint>& points,
                             const PointingFit* before) {
  PointingFit fit;
  fit.model.kind = kind;
  fit.model.latitudeRad = latitudeRad;
  if (points.empty()) return fit;
  if (points.size() == 1) {
    Sync(points.front(), fit);
    PointResiduals(points, fit);
    return fit;
  }
  const bool withBefore = before != nullptr && before->model.kind == kind;
  const PointingFit identity = fit;
  // From the ideal mount, and from the model before: the lower of the two.
  // The second never ends above the model before; the first escapes a
  // valley the model before may sit in.
  fit = Fitted(kind, latitudeRad, points, identity.model);
  if (withBefore) {
    PointingFit fromBefore = Fitted(kind, latitudeRad, points, before->model);
    if (SquaredResiduals(fromBefore.model, points) < SquaredResiduals(fit.model, points)) fit = std::move(fromBefore);
  }
  const std::vector<Term> absurd = AbsurdTerms(fit.model);
  const bool contradictory = fit.rmsArcsec && *fit.rmsArcsec * kRadPerArcsec > kLargestFittedRmsRad;
  if (!absurd.empty() || contradictory) {
    const std::string what = !absurd.empty() ? std::string(TermName(absurd.front())) + " = " +
                                                   ArcsecText(fit.model.terms[absurd.front()]) + " to nie błąd montażu"
                                             : "RMS " + ArcsecText(*fit.rmsArcsec * kRadPerArcsec);
    const std::string why = "model odrzucony: " + what + "; punkty sobie przeczą, " +
                            WorstPoint(kind, latitudeRad, points, identity.model) +
                            " — usuń go i dodaj gwiazdę ponownie";
    return Kept(withBefore ? *before : identity, points, why);
  }
  if (withBefore) {
    const double was = SquaredResiduals(before->model, points);
    if (SquaredResiduals(fit.model, points) > was * (1 + 1e-9) + 1e-30) {
      return Kept(*before, points,
                  "model odrzucony: wskazywałby te punkty gorzej niż model dotychczasowy; " +
                      WorstPoint(kind, latitudeRad, points, identity.model));
    }
  }
  return fit;
}

std::optional<AxisAngles> AxesForTarget(const PointingFit& fit, const SkyPlace& target, PierSide side) {
  return AxesPointingAt(fit.model, target, side);
}

SkyPlace SkyForAxes(const PointingFit& fit, const AxisAngles& axes) { return TruePointing(fit.model, axes); }

}  // namespace align
