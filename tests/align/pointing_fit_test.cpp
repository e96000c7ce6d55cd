#include "align/pointing_fit.h"

#include <gtest/gtest.h>

#include <cmath>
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
