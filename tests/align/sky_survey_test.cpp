// Pointing accuracy over the sky against the simulated mount: the table the
// README quotes, and the targets it must meet.

#include "align/sky_survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace align {
namespace {

constexpr double kArcsecPerRad = 1.0 / kRadPerArcsec;

struct Row {
  SurveyProfile profile;
  SurveyCase survey;
  SurveyResult result;
};

std::string FormatRow(const Row& row) {
  char line[200];
  std::snprintf(line, sizeof line, "| %-8s | %2d | %4.0f\" | %-3s | %8.1f\" | %8.1f\" | %8.1f\" | %8.1f\" | %s |",
                row.profile.name.c_str(), row.survey.stars, row.survey.noiseArcsec,
                row.survey.refraction ? "on" : "off", row.result.rmsArcsec, row.result.p95Arcsec,
                row.result.maxArcsec, row.result.meanAt10DegArcsec,
                row.result.fit.rmsArcsec ? (std::to_string(std::lround(*row.result.fit.rmsArcsec)) + "\"").c_str()
                                         : "-");
  return line;
}

// The injected value of each fitted term lies within 3 of its standard
// deviations.
void ExpectTermsWithinThreeSigma(const Row& row) {
  for (const FittedTerm& t : row.result.fit.fitted) {
    ASSERT_TRUE(t.sigmaRad.has_value()) << TermName(t.term);
    const double miss = std::fabs(t.valueRad - row.profile.terms[t.term]);
    EXPECT_LE(miss, 3 * *t.sigmaRad) << FormatRow(row) << " " << TermName(t.term) << " fitted "
                                     << t.valueRad * kArcsecPerRad << "\" +- " << *t.sigmaRad * kArcsecPerRad
                                     << "\", injected " << row.profile.terms[t.term] * kArcsecPerRad << "\"";
  }
}

class SkySurvey : public ::testing::Test {
 protected:
  static Row Run(const SurveyProfile& profile, int stars, double noiseArcsec, bool refraction = true) {
    SurveyCase survey;
    survey.stars = stars;
    survey.noiseArcsec = noiseArcsec;
    survey.refraction = refraction;
    survey.seed = 20240 + static_cast<uint64_t>(stars) * 7 + static_cast<uint64_t>(noiseArcsec);
    Row row{profile, survey, RunSurvey(profile, survey)};
    std::printf("%s\n", FormatRow(row).c_str());
    // Only a place within the rough profile's CH + NP (1.2 degrees) of the
    // polar axis is out of the tube's reach: a handful of the 500 at most.
    EXPECT_LE(row.result.unreachable, profile.name == "rough" ? 3 : 0) << FormatRow(row);
    return row;
  }
  static std::vector<SurveyProfile> Profiles() { return {TypicalProfile(), RoughProfile(), AltAzimuthProfile()}; }
};

TEST_F(SkySurvey, MeetsTheTargetsOnEveryProfile) {
  std::printf("| profile  | stars | noise | refr. | RMS | p95 | max | at 10 deg | fit RMS |\n");
  for (const SurveyProfile& profile : Profiles()) {
    const Row one = Run(profile, 1, 0);
    EXPECT_GT(one.result.rmsArcsec, 30.0) << "a single sync leaves the mount's errors";
    for (int stars : {6, 12}) {
      const Row row = Run(profile, stars, 0);
      EXPECT_LE(row.result.rmsArcsec, 3.0) << FormatRow(row);
      EXPECT_LE(row.result.maxArcsec, 8.0) << FormatRow(row);
    }
    const Row plateSolved = Run(profile, 12, 5);
    EXPECT_LE(plateSolved.result.rmsArcsec, 10.0) << FormatRow(plateSolved);
    EXPECT_LE(plateSolved.result.p95Arcsec, 18.0) << FormatRow(plateSolved);
    ExpectTermsWithinThreeSigma(plateSolved);
    const Row eyepiece = Run(profile, 6, 30);
    EXPECT_LE(eyepiece.result.rmsArcsec, 45.0) << FormatRow(eyepiece);
    ExpectTermsWithinThreeSigma(eyepiece);
    const Row threeStars = Run(profile, 3, 30);
    // Three stars fit IH ID MA ME CH; the rough profile's 10' of NP waits for
    // the fifth star, and CH and IH take up only part of it.
    EXPECT_LE(threeStars.result.rmsArcsec, profile.name == "rough" ? 150.0 : 90.0) << FormatRow(threeStars);
    Run(profile, 1, 30);
    Run(profile, 3, 0);
    Run(profile, 3, 5);
    Run(profile, 6, 5);
    Run(profile, 12, 30);
  }
}

// Without refraction on the program's side the simulated sky still refracts:
// an ideal mount without alignment misses by about 5' at 10 degrees; a fit
// takes up part of it (about 2') into its terms, but not the rest.
TEST_F(SkySurvey, WithoutRefractionMissesByAboutFiveArcminutesAtTenDegrees) {
  const SurveyProfile ideal{"ideal", MountKind::Equatorial, {}};
  const Row unaligned = Run(ideal, 0, 0, false);
  EXPECT_NEAR(unaligned.result.meanAt10DegArcsec, 5 * 60.0, 30.0) << FormatRow(unaligned);
  EXPECT_LE(Run(ideal, 0, 0, true).result.meanAt10DegArcsec, 4.0);
  for (const SurveyProfile& profile : Profiles()) {
    const Row off = Run(profile, 6, 0, false);
    EXPECT_GT(off.result.meanAt10DegArcsec, 2 * 60.0) << FormatRow(off);
    EXPECT_GT(off.result.rmsArcsec, 20.0) << FormatRow(off);
    const Row on = Run(profile, 6, 0, true);
    EXPECT_LT(on.result.meanAt10DegArcsec, 8.0) << FormatRow(on);
  }
}

// The centring error read the other way: sigma on each of the two
// directions, so the RMS on the sky is sqrt 2 times it (the rows' noise
// column shows that RMS: 7" for 5" a direction, 42" for 30").
TEST_F(SkySurvey, WithTheNoiseTakenPerCoordinate) {
  std::printf("per coordinate:\n| profile  | stars | noise | refr. | RMS | p95 | max | at 10 deg | fit RMS |\n");
  for (const SurveyProfile& profile : Profiles()) {
    const Row plateSolved = Run(profile, 12, 5 * std::sqrt(2.0));
    EXPECT_LE(plateSolved.result.rmsArcsec, 10.0) << FormatRow(plateSolved);
    EXPECT_LE(plateSolved.result.p95Arcsec, 18.0) << FormatRow(plateSolved);
    Run(profile, 6, 5 * std::sqrt(2.0));
    const Row eyepiece = Run(profile, 6, 30 * std::sqrt(2.0));
    EXPECT_LE(eyepiece.result.rmsArcsec, 45.0) << FormatRow(eyepiece);
    Run(profile, 12, 30 * std::sqrt(2.0));
    Run(profile, 3, 30 * std::sqrt(2.0));
  }
}

}  // namespace
}  // namespace align
