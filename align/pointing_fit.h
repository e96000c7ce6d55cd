#pragma once
// The fitted pointing model: from alignment points (where a star is, and
// where the mount's axes stood when it was centred) the mount's error terms
// by weighted least squares, so that a target on the sky can be turned into
// the axis angles that truly point at it, and back.
//
// The fit minimises the residuals on the sky (the Ra/Az residual times the
// cosine of the Dec/Alt coordinate), re-linearising the rigorous geometry of
// mount_geometry.h around each solution (Gauss-Newton), so errors of degrees
// fit as well as arc-seconds. The terms grow with the points:
//   1 point: the two index terms (IH, ID or IA, IE): a single sync;
//   2 points: + the polar axis (MA, ME) or the base tilt (AN, AW);
//   3 or 4: + collimation (CH or CA);
//   5 or more: + non-perpendicularity (NP or NPAE) and flexure (TF, FO).
// A term whose effect the points cannot tell apart from the others' (all
// points near the pole or the zenith, or along one hour or vertical circle)
// is left out and named with the reason.
//
// A fit never makes pointing worse: each Gauss-Newton step is bounded and
// taken only as far as it lowers the sum of squared residuals, starting
// from the model before (when one is given); and the result is refused,
// with the model before kept, when it points worse at these points than
// the model before, or when a term comes out beyond any mount's error
// (kLargestFittedTermRad) or the points stay degrees apart
// (kLargestFittedRmsRad): points that contradict each other so (a star
// paired with the axes of another) cannot be a mount.

#include "align/mount_geometry.h"
#include "align/mount_terms.h"

#include <optional>
#include <string>
#include <vector>

namespace align {

// One alignment point, in the mount's pair (mount_geometry.h): the star's
// place as the program targets it (refracted when refraction is on) and the
// axis angles at which the star stood in the middle of the field. A German
// mount's points carry their side in the axes (pier_side.h), so points from
// both sides fit one model: collimation and non-perpendicularity (and the
// Dec axis's index) turn over with the tube, the polar axis's terms do not.
struct FitPoint {
  SkyPlace star;
  AxisAngles axes;
};

struct FittedTerm {
  Term term;
  double valueRad = 0.0;
  // One standard deviation from the covariance, scaled by the residuals;
  // nothing when the points leave no degree of freedom over.
  std::optional<double> sigmaRad;
};

struct DroppedTerm {
  Term term;
  std::string why;  // Polish, for the alignment dialog
};

struct PointResidual {
  double raAzArcsec = 0.0;    // on the sky, star minus the model's pointing
  double decAltArcsec = 0.0;
  double totalArcsec = 0.0;
};

struct PointingFit {
  // The fitted terms, 0 for every other: a default PointingFit (no points)
  // is the ideal mount, the identity.
  MountModel model;
  std::vector<FittedTerm> fitted;    // in staging order
  std::vector<DroppedTerm> dropped;  // staged but left out
  std::vector<PointResidual> residuals;  // one per point, in order
  // sqrt(sum of squared residuals / (2 points - fitted terms)); nothing
  // without a degree of freedom.
  std::optional<double> rmsArcsec;
  int iterations = 0;
  bool converged = true;  // false: Gauss-Newton did not settle in 50 passes
  // Why the fit of these points was refused and the model before kept
  // (Polish, for the alignment dialog); empty when the fit was taken.
  std::string refusal;
};

// Larger than any term of a mount that can be pointed with a model: 30
// degrees (a fit of two or three stars on a mount far off takes index
// terms of 15 degrees and more in good faith).
inline constexpr double kLargestFittedTermRad = 30.0 * 3600.0 * kRadPerArcsec;
// A fit that leaves its points a degree apart on average: points that no
// mount explains.
inline constexpr double kLargestFittedRmsRad = 3600.0 * kRadPerArcsec;

// The terms staged for this many points, in order.
std::vector<Term> StagedTerms(MountKind kind, int points);

// The fit. latitudeRad: the site's, -pi/2..pi/2 (equatorial tube flexure).
// No points gives the identity model. `before`, when given and of the same
// kind, is the model the points were taken with: the fit starts from it
// and never ends worse than it at these points (see above); without it the
// fit starts from the ideal mount and is refused only for absurd terms, the
// identity then standing.
PointingFit FitPointingModel(MountKind kind, double latitudeRad, const std::vector<FitPoint>& points,
                             const PointingFit* before = nullptr);

// Sum over the points of the squared residuals on the sky, radians squared.
double SquaredResiduals(const MountModel& model, const std::vector<FitPoint>& points);

// The axis angles the pointing model should drive to so that the tube truly
// points at `target` (the mount's pair, radians). With no fitted term it is
// `target` itself, exactly. Nothing when the model says the tube cannot
// point there (within its collimation of the polar axis). side West: the
// German mount's setting over the pole, its Ra angle within pi of the
// target's plus pi.
std::optional<AxisAngles> AxesForTarget(const PointingFit& fit, const SkyPlace& target, PierSide side = PierSide::East);

// Where the tube points, by the model, with the axes at `axes`: the place to
// report to planetarium programs. With no fitted term, `axes` itself.
SkyPlace SkyForAxes(const PointingFit& fit, const AxisAngles& axes);

}  // namespace align
