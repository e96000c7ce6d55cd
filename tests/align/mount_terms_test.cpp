/*
 * Checks the parser that turns comma-separated NAME=value text into mount error terms and zero
 * counts, and the check for terms a mount kind lacks. Angles are written in arcseconds and stored
 * in radians, while the ZERO1 and ZERO2 counts stay whole steps. A failed parse leaves errors
 * unset and puts the reason in error, so the tests assert on errors before reading through it.
 */
#include "align/mount_terms.h"

#include <gtest/gtest.h>

namespace align {
namespace {

TEST(ParseMountErrors, ReadsTheOptionsExample) {
  const MountErrorsRead read = ParseMountErrors("MA=3600,ME=-1800,CH=600,NP=300,IH=120");
  ASSERT_TRUE(read.errors) << read.error;
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::MA], 3600 * kRadPerArcsec);
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::ME], -1800 * kRadPerArcsec);
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::CH], 600 * kRadPerArcsec);
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::NP], 300 * kRadPerArcsec);
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::IH], 120 * kRadPerArcsec);
  // A term the text doesn't name stays exactly zero.
  EXPECT_EQ(read.errors->terms[Term::ID], 0.0);
  EXPECT_EQ(read.errors->zeroStepsRaAz, 0);
}

TEST(ParseMountErrors, ReadsZeroCountsSpacesCaseAndFractions) {
  const MountErrorsRead read = ParseMountErrors(" npae = +12.5 , zero1=-4000,ZERO2=250 ");
  ASSERT_TRUE(read.errors) << read.error;
  EXPECT_DOUBLE_EQ(read.errors->terms[Term::NPAE], 12.5 * kRadPerArcsec);
  EXPECT_EQ(read.errors->zeroStepsRaAz, -4000);
  EXPECT_EQ(read.errors->zeroStepsDecAlt, 250);
  // Wholly empty text is valid and means no errors, unlike the empty entry in "MA=1,,ME=2", which
  // is refused.
  EXPECT_TRUE(ParseMountErrors("").errors->terms.AllZero());
}

TEST(ParseMountErrors, RefusesBadTextsWithAReason) {
  // Each reason is only a fragment of the expected message. 36001 is one past the limit, and
  // 99999999999 is refused like 1.5 although it is whole.
  const std::pair<const char*, const char*> cases[] = {
      {"XX=5", "Nieznany błąd montażu \"XX\""},
      {"MA3600", "Brak znaku \"=\""},
      {"MA=abc", "Zła wartość \"abc\" dla MA"},
      {"MA=", "Zła wartość \"\" dla MA"},
      {"MA=36001", "od -36000 do 36000"},
      {"MA=inf", "Zła wartość"},
      {"MA=1,,ME=2", "Pusty wpis"},
      {"MA=1,MA=2", "MA podano dwa razy"},
      {"ZERO1=1.5", "całkowitej liczby kroków"},
      {"ZERO2=99999999999", "całkowitej liczby kroków"},
  };
  for (auto [text, reason] : cases) {
    const MountErrorsRead read = ParseMountErrors(text);
    EXPECT_FALSE(read.errors) << text;
    EXPECT_NE(read.error.find(reason), std::string::npos) << text << " -> " << read.error;
  }
}

TEST(TermsForeignTo, NamesTermsTheMountKindDoesNotHave) {
  TermValues v;
  v[Term::MA] = 1e-3;
  // TF is expected in neither list below, since both mount kinds have it.
  v[Term::TF] = 1e-3;
  v[Term::AN] = 1e-3;
  EXPECT_EQ(TermsForeignTo(MountKind::Equatorial, v), std::vector<Term>{Term::AN});
  EXPECT_EQ(TermsForeignTo(MountKind::AltAzimuth, v), std::vector<Term>{Term::MA});
}

}  // namespace
}  // namespace align
