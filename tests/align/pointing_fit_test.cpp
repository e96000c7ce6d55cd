#include "align/pointing_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace align {
namespace {

constexpr double kArcsec = kRadPerArcsec;
constexpr double kDeg = 3.14159265358979323846 / 180;
const double kLatitude = 52.2 * kDeg;

// Noise-free points of a mount with known terms, over the sky.
std::vector<FitPoint> PointsOf(const MountModel& truth, const std::vector<SkyPlace>& stars) {
  std::vector<FitPoint> points;
  for (const SkyPlace& s : stars) points.push_back({s, *AxesPointingAt(truth, s)});
  return points;
}

std::vector<SkyPlace> Spread(int n) {
  std::vector<SkyPlace> stars;
  for (int k = 0; k < n; ++k) stars.push_back({(k * 47 % 360) * kDeg - 1.5, (-10 + (k * 29) % 90) * kDeg});
  return stars;
}

TEST(FitPointingModel, WithoutPointsIsTheIdentity) {
  const PointingFit fit = FitPointingModel(MountKind::Equatorial, kLatitude, {});
  EXPECT_TRUE(fit.fitted.empty());
  for (double r : {0.0, 1.234567, 5.9}) {
    const std::optional<AxisAngles> axes = AxesForTarget(fit, {r, 0.4321});
    ASSERT_TRUE(axes);
    EXPECT_EQ(axes->raAzRad, r);
    EXPECT_EQ(axes->decAltRad, 0.4321);
    EXPECT_EQ(SkyForAxes(fit, {r, 0.4321}).raAzRad, r);
  }
}

TEST(FitPointingModel, OnePointIsASync) {
  for (MountKind kind : {MountKind::Equatorial, MountKind::AltAzimuth}) {
    const FitPoint point{{1.0, 0.5}, {1.02, 0.49}};
    const PointingFit fit = FitPointingModel(kind, kLatitude, {point});
    ASSERT_EQ(fit.fitted.size(), 2u);
    const std::optional<AxisAngles> axes = AxesForTarget(fit, point.star);
    EXPECT_NEAR(axes->raAzRad, 1.02, 1e-15);
    EXPECT_NEAR(axes->decAltRad, 0.49, 1e-15);
    // Elsewhere the same offset in both coordinates.
    const std::optional<AxisAngles> other = AxesForTarget(fit, {2.5, -0.2});
    EXPECT_NEAR(other->raAzRad, 2.52, 1e-15);
    EXPECT_NEAR(other->decAltRad, -0.21, 1e-15);
    EXPECT_FALSE(fit.rmsArcsec);
  }
}

TEST(StagedTerms, GrowWithThePoints) {
  const std::pair<int, std::vector<Term>> equatorial[] = {
      {0, {}},
      {1, {Term::IH, Term::ID}},
      {2, {Term::IH, Term::ID, Term::MA, Term::ME}},
      {4, {Term::IH, Term::ID, Term::MA, Term::ME, Term::CH}},
      {5, {Term::IH, Term::ID, Term::MA, Term::ME, Term::CH, Term::NP, Term::TF, Term::FO}},
  };
  for (const auto& [points, terms] : equatorial) EXPECT_EQ(StagedTerms(MountKind::Equatorial, points), terms) << points;
  EXPECT_EQ(StagedTerms(MountKind::AltAzimuth, 3),
            (std::vector<Term>{Term::IA, Term::IE, Term::AN, Term::AW, Term::CA}));
  EXPECT_EQ(StagedTerms(MountKind::AltAzimuth, 9).size(), 7u);
}

// Degrees of error, recovered to a micro-arc-second from exact points.
TEST(FitPointingModel, RecoversLargeTermsExactly) {
  MountModel truth{MountKind::Equatorial, kLatitude, {}};
  truth.terms[Term::IH] = 3 * kDeg;
  truth.terms[Term::ID] = -2 * kDeg;
  truth.terms[Term::MA] = 2 * kDeg;
  truth.terms[Term::ME] = -1 * kDeg;
  truth.terms[Term::CH] = 1 * kDeg;
  truth.terms[Term::NP] = 600 * kArcsec;
  truth.terms[Term::TF] = -42 * kArcsec;
  truth.terms[Term::FO] = 59 * kArcsec;
  const PointingFit fit = FitPointingModel(MountKind::Equatorial, kLatitude, PointsOf(truth, Spread(10)));
  EXPECT_TRUE(fit.converged);
  EXPECT_TRUE(fit.dropped.empty());
  ASSERT_EQ(fit.fitted.size(), 8u);
  for (const FittedTerm& t : fit.fitted) {
    EXPECT_NEAR(t.valueRad, truth.terms[t.term], 1e-6 * kArcsec) << TermName(t.term);
    ASSERT_TRUE(t.sigmaRad);
  }
  ASSERT_TRUE(fit.rmsArcsec);
  EXPECT_LT(*fit.rmsArcsec, 1e-6);
  ASSERT_EQ(fit.residuals.size(), 10u);
  for (const PointResidual& r : fit.residuals) EXPECT_LT(r.totalArcsec, 1e-6);
}

// The residuals, RMS and uncertainties follow the textbook formulas: one
// point off by 10" in declination among otherwise exact ones.
TEST(FitPointingModel, ReportsResidualsAndRmsOnTheSky) {
  MountModel truth{MountKind::AltAzimuth, kLatitude, {}};
  truth.terms[Term::IA] = 100 * kArcsec;
  std::vector<FitPoint> points = PointsOf(truth, Spread(3));
  points[1].axes.decAltRad += 10 * kArcsec;
  const PointingFit fit = FitPointingModel(MountKind::AltAzimuth, kLatitude, points);
  double squares = 0;
  for (const PointResidual& r : fit.residuals) {
    squares += r.raAzArcsec * r.raAzArcsec + r.decAltArcsec * r.decAltArcsec;
    EXPECT_NEAR(r.totalArcsec, std::hypot(r.raAzArcsec, r.decAltArcsec), 1e-6);
  }
  ASSERT_TRUE(fit.rmsArcsec);
  EXPECT_NEAR(*fit.rmsArcsec, std::sqrt(squares / (6 - 5)), 1e-9);
  EXPECT_GT(*fit.rmsArcsec, 0.1);
}

// All points within a few degrees of the pole: CH and NP act alike there.
TEST(FitPointingModel, DropsTermsThePointsCannotSeparate) {
  MountModel truth{MountKind::Equatorial, kLatitude, {}};
  truth.terms[Term::IH] = 100 * kArcsec;
  std::vector<SkyPlace> nearPole;
  for (int k = 0; k < 6; ++k) nearPole.push_back({k * 1.0, (86 + 0.5 * k) * kDeg});
  const PointingFit fit = FitPointingModel(MountKind::Equatorial, kLatitude, PointsOf(truth, nearPole));
  ASSERT_FALSE(fit.dropped.empty());
  for (const DroppedTerm& d : fit.dropped) EXPECT_NE(d.why.find("bieguna"), std::string::npos) << d.why;
  EXPECT_EQ(fit.fitted.size() + fit.dropped.size(), 8u);
  // What was fitted still points at the stars.
  for (const PointResidual& r : fit.residuals) EXPECT_LT(r.totalArcsec, 0.01);
}

TEST(FitPointingModel, SkyForAxesInvertsAxesForTarget) {
  MountModel truth{MountKind::AltAzimuth, kLatitude, {}};
  truth.terms[Term::AN] = 1800 * kArcsec;
  truth.terms[Term::CA] = 1200 * kArcsec;
  const PointingFit fit = FitPointingModel(MountKind::AltAzimuth, kLatitude, PointsOf(truth, Spread(6)));
  const SkyPlace target{4.0, 0.7};
  EXPECT_LT(SeparationRad(SkyForAxes(fit, *AxesForTarget(fit, target)), target), 1e-11);
}

}  // namespace
}  // namespace align

namespace align {
namespace {

// Random mounts, random stars, a little noise and now and then a point
// whose axes belong to another star: point by point, each fit starts from
// the one before and never points worse than it at the points it has, and
// never takes a term no mount has; and points that are all good are never
// refused.
TEST(FitPointingModel, NeverEndsWorseThanTheModelBefore) {
  const uint64_t seeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};
  int refused = 0, fits = 0, clean = 0;
  for (const uint64_t seed : seeds) {
    std::mt19937_64 random(seed);
    const MountKind kind = seed % 2 == 0 ? MountKind::Equatorial : MountKind::AltAzimuth;
    std::uniform_real_distribution<double> term(-1800 * kArcsec, 1800 * kArcsec);
    std::uniform_real_distribution<double> around(0.0, 2 * 3.14159265358979323846);
    std::uniform_real_distribution<double> height(10 * kDeg, 80 * kDeg);
    std::normal_distribution<double> noise(0.0, 3 * kArcsec);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    MountModel truth{kind, kLatitude, {}};
    for (Term t : TermsOf(kind)) truth.terms[t] = term(random);
    std::vector<FitPoint> points;
    bool outlierMet = false;
    PointingFit before = FitPointingModel(kind, kLatitude, {});
    for (int k = 0; k < 12; ++k) {
      const SkyPlace star{around(random), height(random)};
      std::optional<AxisAngles> axes = AxesPointingAt(truth, star);
      ASSERT_TRUE(axes);
      axes->raAzRad += noise(random);
      axes->decAltRad += noise(random);
      if (chance(random) < 0.15) {
        outlierMet = true;
        // Paired with the axes of a star 10 to 40 degrees away.
        axes->raAzRad += (chance(random) < 0.5 ? -1 : 1) * (10 + 30 * chance(random)) * kDeg;
      }
      points.push_back({star, *axes});
      const PointingFit fit = FitPointingModel(kind, kLatitude, points, &before);
      ++fits;
      if (points.size() >= 2) {
        EXPECT_LE(SquaredResiduals(fit.model, points), SquaredResiduals(before.model, points) * (1 + 1e-9) + 1e-30)
            << "seed " << seed << " point " << k + 1;
      }
      for (Term t : TermsOf(kind)) {
        EXPECT_LE(std::fabs(fit.model.terms[t]), kLargestFittedTermRad) << "seed " << seed << " " << TermName(t);
      }
      if (!fit.refusal.empty()) ++refused;
      if (!outlierMet) {
        EXPECT_TRUE(fit.refusal.empty()) << "seed " << seed << " point " << k + 1 << ": " << fit.refusal;
        ++clean;
      }
      before = fit;
    }
  }
  EXPECT_GT(refused, 0);  // the outliers were met
  EXPECT_GT(clean, fits / 5);
}

// A star paired with the axes of the star before: the fit that would follow
// it is refused, the model before stays, and the reason names the point.
TEST(FitPointingModel, RefusesAPointPairedWithAnotherStarsAxes) {
  for (MountKind kind : {MountKind::Equatorial, MountKind::AltAzimuth}) {
    const MountModel ideal{kind, kLatitude, {}};
    std::vector<FitPoint> points = PointsOf(ideal, Spread(4));
    // The first point 40" off, as a first sync on a star not centred.
    points[0].axes.raAzRad += 40 * kArcsec;
    PointingFit before = FitPointingModel(kind, kLatitude, {points[0]});
    for (std::size_t n = 2; n <= points.size(); ++n) {
      const std::vector<FitPoint> some(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
      before = FitPointingModel(kind, kLatitude, some, &before);
      EXPECT_TRUE(before.refusal.empty()) << before.refusal;
    }
    const std::vector<Term> kept = [&] {
      std::vector<Term> terms;
      for (const FittedTerm& t : before.fitted) terms.push_back(t.term);
      return terms;
    }();
    std::vector<FitPoint> wrong = points;
    wrong.push_back({{points[3].star.raAzRad + 1.5, 0.3}, points[3].axes});
    const PointingFit fit = FitPointingModel(kind, kLatitude, wrong, &before);
    EXPECT_NE(fit.refusal.find("punkt 5"), std::string::npos) << fit.refusal;
    for (Term t : TermsOf(kind)) EXPECT_EQ(fit.model.terms[t], before.model.terms[t]) << TermName(t);
    std::vector<Term> terms;
    for (const FittedTerm& t : fit.fitted) terms.push_back(t.term);
    EXPECT_EQ(terms, kept);
    ASSERT_EQ(fit.residuals.size(), wrong.size());
    EXPECT_GT(fit.residuals.back().totalArcsec, 3600.0);
    // The model before points at the good stars within the first point's error.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(fit.residuals[i].totalArcsec, 60.0);
  }
}

}  // namespace
}  // namespace align
