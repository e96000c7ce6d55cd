#include "align/mount_geometry.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace align {
namespace {

constexpr double kArcsec = kRadPerArcsec;
const double kLatitude = 52.2 * ERFA_DD2R;

const std::vector<SkyPlace> kPlaces = {{0.5, 0.3}, {2.0, -0.4}, {-1.2, 1.0}, {3.0, 0.8}, {4.4, 0.05}};

// The first-order offset of every term of the mount at `place` (observed
// minus axes), from the formulas in mount_terms.h; the Ra/Az offset is in
// hour angle or azimuth, not on the sky. Blows up at the pole and the
// zenith, as the formulas do.
SkyPlace FirstOrderOffset(const MountModel& mount, const SkyPlace& place) {
  const TermValues& t = mount.terms;
  const double r = place.raAzRad, d = place.decAltRad;
  const double sec = 1 / std::cos(d), tan = std::tan(d);
  if (mount.kind == MountKind::Equatorial) {
    const double cosPhi = std::cos(mount.latitudeRad), sinPhi = std::sin(mount.latitudeRad);
    const double dh = t[Term::IH] + t[Term::CH] * sec + t[Term::NP] * tan + t[Term::ME] * std::sin(r) * tan -
                      t[Term::MA] * std::cos(r) * tan + t[Term::TF] * cosPhi * std::sin(r) * sec;
    const double dd = t[Term::ID] + t[Term::ME] * std::cos(r) + t[Term::MA] * std::sin(r) +
                      t[Term::TF] * (cosPhi * std::cos(r) * std::sin(d) - sinPhi * std::cos(d)) +
                      t[Term::FO] * std::cos(r);
    return {dh, dd};
  }
  const double dA = -t[Term::IA] - t[Term::CA] * sec - t[Term::NPAE] * tan - t[Term::AN] * std::sin(r) * tan -
                    t[Term::AW] * std::cos(r) * tan;
  const double dE = t[Term::IE] - t[Term::AN] * std::cos(r) + t[Term::AW] * std::sin(r) - t[Term::TF] * std::cos(d);
  return {dA, dE};
}

MountModel With(MountKind kind, Term term, double valueRad) {
  MountModel m{kind, kLatitude, {}};
  m.terms[term] = valueRad;
  return m;
}

TEST(TruePointing, WithoutTermsIsTheIdealMountExactly) {
  for (MountKind kind : {MountKind::Equatorial, MountKind::AltAzimuth}) {
    const MountModel ideal{kind, kLatitude, {}};
    for (const SkyPlace& p : kPlaces) {
      const SkyPlace truth = TruePointing(ideal, {p.raAzRad, p.decAltRad});
      EXPECT_EQ(truth.raAzRad, p.raAzRad);
      EXPECT_EQ(truth.decAltRad, p.decAltRad);
      const std::optional<AxisAngles> axes = AxesPointingAt(ideal, p);
      ASSERT_TRUE(axes);
      EXPECT_EQ(axes->raAzRad, p.raAzRad);
      EXPECT_EQ(axes->decAltRad, p.decAltRad);
    }
  }
}

// Each term alone moves the tube by its first-order formula, within 1 % of
// the term, at places over the sky.
struct TermCase {
  const char* name;
  MountKind kind;
  Term term;
};
class SingleTerm : public ::testing::TestWithParam<TermCase> {};

TEST_P(SingleTerm, MatchesItsFirstOrderFormula) {
  const double term = 300 * kArcsec;
  const MountModel m = With(GetParam().kind, GetParam().term, term);
  for (const SkyPlace& p : kPlaces) {
    const SkyPlace truth = TruePointing(m, {p.raAzRad, p.decAltRad});
    const SkyPlace formula = FirstOrderOffset(m, p);
    const double dRaAz = std::remainder(truth.raAzRad - p.raAzRad, 2 * ERFA_DPI);
    EXPECT_NEAR(dRaAz * std::cos(p.decAltRad), formula.raAzRad * std::cos(p.decAltRad), 0.01 * term)
        << p.raAzRad << " " << p.decAltRad;
    EXPECT_NEAR(truth.decAltRad - p.decAltRad, formula.decAltRad, 0.01 * term) << p.raAzRad << " " << p.decAltRad;
    // The formula moves the tube: a check that cannot pass on zeros alone.
    EXPECT_GT(std::hypot(dRaAz * std::cos(p.decAltRad), truth.decAltRad - p.decAltRad), 0.02 * term);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terms, SingleTerm,
    ::testing::Values(TermCase{"IH", MountKind::Equatorial, Term::IH}, TermCase{"ID", MountKind::Equatorial, Term::ID},
                      TermCase{"CH", MountKind::Equatorial, Term::CH}, TermCase{"NP", MountKind::Equatorial, Term::NP},
                      TermCase{"MA", MountKind::Equatorial, Term::MA}, TermCase{"ME", MountKind::Equatorial, Term::ME},
                      TermCase{"TF", MountKind::Equatorial, Term::TF}, TermCase{"FO", MountKind::Equatorial, Term::FO},
                      TermCase{"IA", MountKind::AltAzimuth, Term::IA}, TermCase{"IE", MountKind::AltAzimuth, Term::IE},
                      TermCase{"CA", MountKind::AltAzimuth, Term::CA},
                      TermCase{"NPAE", MountKind::AltAzimuth, Term::NPAE},
                      TermCase{"AN", MountKind::AltAzimuth, Term::AN}, TermCase{"AW", MountKind::AltAzimuth, Term::AW},
                      TermCase{"TFaltaz", MountKind::AltAzimuth, Term::TF}),
    [](const ::testing::TestParamInfo<TermCase>& info) { return std::string(info.param.name); });

// Two degrees of polar error and an index error: exactly ERFA's rotations,
// r = Ry(ME) Rx(MA) Rz(h + IH) on the tube at (0, d + ID).
TEST(TruePointing, PolarErrorIsExactlyTheRotation) {
  MountModel m{MountKind::Equatorial, kLatitude, {}};
  m.terms[Term::MA] = 2 * ERFA_DD2R;
  m.terms[Term::ME] = -1.5 * ERFA_DD2R;
  m.terms[Term::IH] = 0.7 * ERFA_DD2R;
  m.terms[Term::ID] = -0.3 * ERFA_DD2R;
  for (const SkyPlace& p : kPlaces) {
    double r[3][3], tube[3], truth[3];
    eraIr(r);
    eraRz(p.raAzRad + m.terms[Term::IH], r);
    eraRx(m.terms[Term::MA], r);
    eraRy(m.terms[Term::ME], r);
    eraS2c(0, p.decAltRad + m.terms[Term::ID], tube);
    eraRxp(r, tube, truth);
    double longitude = 0, latitude = 0;
    eraC2s(truth, &longitude, &latitude);
    const SkyPlace expected{-longitude, latitude};
    EXPECT_LT(SeparationRad(TruePointing(m, {p.raAzRad, p.decAltRad}), expected), 1e-14);
  }
}

// The sense of each term, pinned where it is plain to see.
TEST(TruePointing, SignConventions) {
  const double pole = ERFA_DPI / 2, deg = ERFA_DD2R;
  // IH > 0: the tube points further west than the hour-angle axis reads.
  EXPECT_NEAR(TruePointing(With(MountKind::Equatorial, Term::IH, deg), {1.0, 0.2}).raAzRad, 1.0 + deg, 1e-15);
  // MA > 0: the polar axis stands east of the pole (hour angle -6 h).
  SkyPlace axis = TruePointing(With(MountKind::Equatorial, Term::MA, deg), {0, pole});
  EXPECT_NEAR(std::remainder(axis.raAzRad, 2 * ERFA_DPI), -pole, 1e-9);
  EXPECT_NEAR(axis.decAltRad, pole - deg, 1e-12);
  // ME > 0: the polar axis stands below the pole (towards hour angle 12 h).
  axis = TruePointing(With(MountKind::Equatorial, Term::ME, deg), {0, pole});
  EXPECT_NEAR(std::fabs(std::remainder(axis.raAzRad, 2 * ERFA_DPI)), ERFA_DPI, 1e-9);
  EXPECT_NEAR(axis.decAltRad, pole - deg, 1e-12);
  // AN > 0: the vertical axis leans north (azimuth 0); AW > 0: west (270).
  axis = TruePointing(With(MountKind::AltAzimuth, Term::AN, deg), {1.0, pole});
  EXPECT_NEAR(std::remainder(axis.raAzRad, 2 * ERFA_DPI), 0, 1e-9);
  EXPECT_NEAR(axis.decAltRad, pole - deg, 1e-12);
  axis = TruePointing(With(MountKind::AltAzimuth, Term::AW, deg), {1.0, pole});
  EXPECT_NEAR(std::remainder(axis.raAzRad, 2 * ERFA_DPI), -pole, 1e-9);
  // TF > 0: the tube sags; IA > 0: it points at a smaller azimuth.
  EXPECT_LT(TruePointing(With(MountKind::AltAzimuth, Term::TF, deg), {1.0, 0.3}).decAltRad, 0.3);
  EXPECT_LT(TruePointing(With(MountKind::AltAzimuth, Term::IA, deg), {1.0, 0.3}).raAzRad, 1.0);
}

TEST(AxesPointingAt, InvertsLargeErrorsOverTheSky) {
  MountModel eq{MountKind::Equatorial, kLatitude, {}};
  eq.terms[Term::MA] = 2 * ERFA_DD2R;
  eq.terms[Term::ME] = -ERFA_DD2R;
  eq.terms[Term::CH] = ERFA_DD2R;
  eq.terms[Term::NP] = 600 * kArcsec;
  eq.terms[Term::IH] = 3 * ERFA_DD2R;
  eq.terms[Term::TF] = 60 * kArcsec;
  eq.terms[Term::FO] = -60 * kArcsec;
  MountModel altaz{MountKind::AltAzimuth, kLatitude, {}};
  altaz.terms[Term::IA] = 3 * ERFA_DD2R;
  altaz.terms[Term::CA] = 1200 * kArcsec;
  altaz.terms[Term::NPAE] = 300 * kArcsec;
  altaz.terms[Term::AN] = 1800 * kArcsec;
  altaz.terms[Term::AW] = -1200 * kArcsec;
  altaz.terms[Term::TF] = 60 * kArcsec;
  for (const MountModel& m : {eq, altaz}) {
    for (double r = 0.1; r < 6.3; r += 0.4) {
      for (double d = -0.5; d < 1.5; d += 0.15) {
        const std::optional<AxisAngles> axes = AxesPointingAt(m, {r, d});
        ASSERT_TRUE(axes) << r << " " << d;
        EXPECT_LT(SeparationRad(TruePointing(m, *axes), {r, d}), 1e-11);
        EXPECT_LT(std::fabs(axes->raAzRad - r), ERFA_DPI);
      }
    }
  }
}

// The tube sweeps a cone about the polar axis: it cannot reach within
// CH + NP of it.
TEST(AxesPointingAt, RefusesPlacesInsideTheCollimationCone) {
  MountModel m{MountKind::Equatorial, kLatitude, {}};
  m.terms[Term::CH] = ERFA_DD2R;
  EXPECT_FALSE(AxesPointingAt(m, {0.3, ERFA_DPI / 2 - 0.5 * ERFA_DD2R}));
  EXPECT_TRUE(AxesPointingAt(m, {0.3, ERFA_DPI / 2 - 1.5 * ERFA_DD2R}));
}

TEST(HorizontalOf, AgreesWithErfa) {
  for (const SkyPlace& p : kPlaces) {
    double azimuth = 0, altitude = 0;
    eraHd2ae(p.raAzRad, p.decAltRad, kLatitude, &azimuth, &altitude);
    const SkyPlace h = HorizontalOf(kLatitude, p);
    EXPECT_NEAR(h.decAltRad, altitude, 1e-14);
    EXPECT_NEAR(std::remainder(h.raAzRad - azimuth, 2 * ERFA_DPI), 0, 1e-13);
    EXPECT_LT(SeparationRad(EquatorialOf(kLatitude, h), p), 1e-14);
  }
}

}  // namespace
}  // namespace align
