// The German mount's two settings per place, the side a go-to takes, the
// counterweight's height, how the error terms turn over with the tube, and
// the pointing accuracy of one model over both sides.

#include "align/pier_side.h"
#include "align/pointing_fit.h"
#include "align/simulated_mount.h"
#include "align/sky_survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace align {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;
constexpr double kHour = kPi / 12;
constexpr double kArcsecPerRad = 1.0 / kRadPerArcsec;
const double kLatitude = 52.2 * kDeg;

const char* NameOf(PierSide side) { return side == PierSide::East ? "East" : "West"; }

struct Place {
  double hourAngle;
  double declination;
};
const Place kPlaces[] = {{-3 * kHour, 20 * kDeg}, {-0.1 * kHour, 60 * kDeg}, {0.1 * kHour, -10 * kDeg},
                         {3 * kHour, 45 * kDeg},  {11.5 * kHour, 80 * kDeg}, {-11.5 * kHour, 85 * kDeg},
                         {6 * kHour, 0.0},        {-6 * kHour, -30 * kDeg}};

TEST(GermanAxes, EveryPlaceHasOneSettingPerSideAndItsSideReadsBack) {
  for (const Place& p : kPlaces) {
    for (PierSide side : {PierSide::East, PierSide::West}) {
      const SkyPlace place{p.hourAngle, p.declination};
      const AxisAngles axes = GermanAxes(place, side);
      SCOPED_TRACE(testing::Message() << "h " << p.hourAngle / kHour << " h, d " << p.declination / kDeg << ", "
                                      << NameOf(side));
      EXPECT_EQ(SideOfAxes(axes), side);
      // The Ra axis stays within half a turn of counterweight down.
      EXPECT_LE(std::fabs(axes.raAzRad - kCounterweightDownRad), kPi + 1e-12);
      const SkyPlace back = PlaceOfGermanAxes(axes);
      EXPECT_NEAR(std::remainder(back.raAzRad - p.hourAngle, 2 * kPi), 0.0, 1e-12);
      EXPECT_NEAR(back.decAltRad, p.declination, 1e-12);
      // The ideal mount's rigorous geometry points there from either setting.
      const MountModel ideal{MountKind::Equatorial, kLatitude, {}};
      MountModel indexed = ideal;
      indexed.terms[Term::IH] = 1e-12;  // takes TruePointing through its rotations
      indexed.terms[Term::CH] = 1e-12;
      EXPECT_LT(SeparationRad(TruePointing(indexed, axes), place), 1e-9);
      const std::optional<AxisAngles> solved = AxesPointingAt(ideal, InBranch(place, side), side);
      ASSERT_TRUE(solved);
      EXPECT_NEAR(solved->raAzRad, axes.raAzRad, 1e-12);
      EXPECT_NEAR(solved->decAltRad, axes.decAltRad, 1e-12);
    }
  }
}

TEST(GermanAxes, AGoToTakesTheSideThatFollowsTheObjectAcrossTheMeridian) {
  for (const Place& p : kPlaces) {
    const PierSide side = SideForHourAngle(p.hourAngle);
    const bool east = std::remainder(p.hourAngle, 2 * kPi) < 0;
    EXPECT_EQ(side, east ? PierSide::West : PierSide::East) << p.hourAngle / kHour;
    // The usual side leaves the counterweight at or below horizontal, and
    // following the object for an hour longer keeps it so on an eastern one.
    const double raAxis = GermanAxes({p.hourAngle, p.declination}, side).raAzRad;
    EXPECT_LE(CounterweightAboveHorizontalRad(raAxis), 1e-12) << p.hourAngle / kHour;
    if (east) {
      EXPECT_LE(CounterweightAboveHorizontalRad(raAxis + std::min(kHour, -p.hourAngle)), 1e-12);
    }
  }
}

TEST(Counterweight, HeightAlongThePathOfTheRaAxis) {
  struct Case {
    double fromRad, toRad, limitRad;
    double highestRad;  // expected highest above horizontal
    bool within;
  };
  const Case cases[] = {
      // down to horizontal, either way
      {kCounterweightDownRad, 0.0, 15 * kDeg, 0.0, true},
      {kCounterweightDownRad, kPi, 15 * kDeg, 0.0, true},
      // ten minutes past the meridian on the West side: 2.5 degrees up
      {kPi, kPi + 2.5 * kDeg, 15 * kDeg, 2.5 * kDeg, true},
      {kPi, kPi + 16 * kDeg, 15 * kDeg, 16 * kDeg, false},
      {-20 * kDeg, 60 * kDeg, 15 * kDeg, 20 * kDeg, true},    // brought back down
      {-10 * kDeg, -20 * kDeg, 15 * kDeg, 20 * kDeg, false},  // further up
      {10 * kDeg, -10 * kDeg, 0.0, 10 * kDeg, false},
      {170 * kDeg, 10 * kDeg, 0.0, -10 * kDeg, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromRad / kDeg << " -> " << c.toRad / kDeg);
    EXPECT_NEAR(HighestCounterweightOnPathRad(c.fromRad, c.toRad), c.highestRad, 1e-12);
    EXPECT_EQ(PathWithinCounterweightLimit(c.fromRad, c.toRad, c.limitRad), c.within);
    // Sampled along the path, never higher than the ends say.
    for (int k = 0; k <= 100; ++k) {
      const double along = c.fromRad + (c.toRad - c.fromRad) * k / 100.0;
      EXPECT_LE(CounterweightAboveHorizontalRad(along), HighestCounterweightOnPathRad(c.fromRad, c.toRad) + 1e-12);
    }
  }
}

TEST(Counterweight, AFlipIsDueOnTheWestSideOncePastTheMeridianBySetAmount) {
  const double tenMinutes = 10.0 / 60 * kHour;
  EXPECT_FALSE(FlipDue(-0.5 * kHour, PierSide::West, tenMinutes));
  EXPECT_FALSE(FlipDue(tenMinutes * 0.99, PierSide::West, tenMinutes));
  EXPECT_TRUE(FlipDue(tenMinutes, PierSide::West, tenMinutes));
  EXPECT_TRUE(FlipDue(1.01 * tenMinutes + 2 * kPi, PierSide::West, tenMinutes));
  EXPECT_FALSE(FlipDue(0.5 * kHour, PierSide::East, tenMinutes));
  EXPECT_TRUE(FlipDue(0.0, PierSide::West, 0.0));
}

// Each term alone, small, at a place on either side: the tube's offset on
// the sky against the first-order formula, signed as the side turns it.
TEST(GermanAxes, CollimationAndNonPerpendicularityTurnOverWithTheTubeThePolarAxisDoesNot) {
  struct Case {
    Term term;
    double westSign;
  };
  const Case cases[] = {{Term::IH, +1}, {Term::ID, -1}, {Term::CH, -1}, {Term::NP, -1},
                        {Term::MA, +1}, {Term::ME, +1}, {Term::TF, +1}};
  const double value = 20 * kRadPerArcsec;
  const double c = std::cos(kLatitude), s = std::sin(kLatitude);
  for (const Case& k : cases) {
    for (const Place& p : {Place{-2 * kHour, 35 * kDeg}, Place{1.5 * kHour, -15 * kDeg}, Place{0.2, 70 * kDeg}}) {
      const double h = p.hourAngle, d = p.declination;
      // mount_terms.h's first-order offsets, east side.
      double dh = 0, dd = 0;
      switch (k.term) {
        case Term::IH:
          dh = value;
          break;
        case Term::ID:
          dd = value;
          break;
        case Term::CH:
          dh = value / std::cos(d);
          break;
        case Term::NP:
          dh = value * std::tan(d);
          break;
        case Term::MA:
          dh = -value * std::cos(h) * std::tan(d), dd = value * std::sin(h);
          break;
        case Term::ME:
          dh = value * std::sin(h) * std::tan(d), dd = value * std::cos(h);
          break;
        case Term::TF:
          dh = value * c * std::sin(h) / std::cos(d), dd = value * (c * std::cos(h) * std::sin(d) - s * std::cos(d));
          break;
        default:
          break;
      }
      for (PierSide side : {PierSide::East, PierSide::West}) {
        const double sign = side == PierSide::East ? 1.0 : k.westSign;
        MountModel model{MountKind::Equatorial, kLatitude, {}};
        model.terms[k.term] = value;
        const SkyPlace seen = TruePointing(model, GermanAxes({h, d}, side));
        const SkyOffset o = OffsetOnSky({h, d}, seen);
        SCOPED_TRACE(testing::Message() << TermName(k.term) << " " << NameOf(side) << " h " << h / kHour);
        EXPECT_NEAR(o.raAzRad, sign * dh * std::cos(d), 1e-3 * value);
        EXPECT_NEAR(o.decAltRad, sign * dd, 1e-3 * value);
      }
    }
  }
}

TEST(SimulatedGermanMount, PointsWithinAStepOnBothSidesWithTheRoughErrors) {
  MountErrors errors;
  errors.terms = RoughProfile().terms;
  errors.zeroStepsRaAz = 1234;
  errors.zeroStepsDecAlt = -567;
  const double radPerStep = 2 * kPi / kSurveyStepsPerTurn;
  const SimulatedMount mount(MountKind::Equatorial, kLatitude, errors, radPerStep, radPerStep);
  for (const Place& p : kPlaces) {
    for (PierSide side : {PierSide::East, PierSide::West}) {
      const SkyPlace place = InBranch({p.hourAngle, p.declination}, side);
      const std::optional<StepCounts> counts = mount.CountsPointingAt(place, side);
      if (std::fabs(p.declination) > 80 * kDeg && !counts) continue;  // within CH + NP of the pole
      ASSERT_TRUE(counts) << p.hourAngle / kHour << " " << NameOf(side);
      EXPECT_EQ(SideOfAxes(mount.AxesAt(*counts)), side);
      EXPECT_LE(SeparationRad(mount.TruePointingAt(*counts), place), radPerStep) << NameOf(side);
    }
  }
}

struct GermanRow {
  const char* label;
  SurveyCase survey;
  SurveyResult result;
};

GermanRow RunGerman(const char* label, int stars, double noiseArcsec, bool eastOnly) {
  SurveyCase survey;
  survey.stars = stars;
  survey.noiseArcsec = noiseArcsec;
  survey.german = true;
  survey.eastSideOnly = eastOnly;
  survey.seed = 4711 + static_cast<uint64_t>(stars) * 13 + static_cast<uint64_t>(noiseArcsec);
  GermanRow row{label, survey, RunSurvey(RoughProfile(), survey)};
  std::printf("| %-22s | %2d | %3.0f\" | %8.1f\" | %8.1f\" | %8.1f\" | %8.1f\" | %8.1f\" |\n", label, stars,
              noiseArcsec, row.result.rmsArcsec, row.result.rmsEastArcsec, row.result.rmsWestArcsec,
              row.result.p95Arcsec, row.result.maxArcsec);
  EXPECT_LE(row.result.unreachable, 3) << label;
  return row;
}

TEST(GermanSurvey, OneModelFitsBothSidesAndOneSideAloneStillServesTheOther) {
  std::printf("| stars | n | noise | RMS | RMS East | RMS West | p95 | max |\n");
  const GermanRow both = RunGerman("6 each side", 12, 0, false);
  EXPECT_LE(both.result.rmsArcsec, 3.0);
  EXPECT_LE(both.result.rmsEastArcsec, 3.0);
  EXPECT_LE(both.result.rmsWestArcsec, 3.0);
  const GermanRow eastOnly = RunGerman("6 on the East side only", 6, 0, true);
  EXPECT_LE(eastOnly.result.rmsEastArcsec, 5.0);
  // Collimation and non-perpendicularity used with the West side's sign:
  // a model blind to the side would miss by twice them there (2 x 1.2 deg).
  const double twiceCollimation = 2 * (RoughProfile().terms[Term::CH] + RoughProfile().terms[Term::NP]);
  EXPECT_LT(eastOnly.result.rmsWestArcsec, 0.01 * twiceCollimation * kArcsecPerRad);
  RunGerman("6 each side", 12, 5, false);
  RunGerman("6 on the East side only", 6, 5, true);
  RunGerman("6 each side", 12, 30, false);
  RunGerman("6 on the East side only", 6, 30, true);
}

}  // namespace
}  // namespace align
