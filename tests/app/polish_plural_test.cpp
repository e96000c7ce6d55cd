// The Polish forms of counted nouns the window, its status row and its dialogs use.

#include "app/program/polish_plural.h"

#include <gtest/gtest.h>

namespace {

// Checks which noun form a count takes, first through a table of counts with their full expected
// texts, then through the alignment point wrapper and the form chooser on its own.
struct CountCase {
  long long count;
  const char* text;
};

class PolishCountText : public ::testing::TestWithParam<CountCase> {};

TEST_P(PolishCountText, TakesTheNounsFormForTheCount) {
  const CountCase c = GetParam();
  // The nouns go in as singular, few and many; all three are strings, so a swapped pair would
  // still compile and only the table would show it.
  EXPECT_EQ(app::CountText(c.count, QStringLiteral("punkt"), QStringLiteral("punkty"), QStringLiteral("punktów")),
            QString::fromUtf8(c.text));
}

// The last two digits matter, not just the last: 22 and 102 take "punkty", but 12 and 112 take
// "punktów". -3 keeps its sign in the text and takes the form of 3.
INSTANTIATE_TEST_SUITE_P(Counts, PolishCountText,
                         ::testing::Values(CountCase{0, "0 punktów"}, CountCase{1, "1 punkt"}, CountCase{2, "2 punkty"},
                                           CountCase{3, "3 punkty"}, CountCase{4, "4 punkty"},
                                           CountCase{5, "5 punktów"}, CountCase{11, "11 punktów"},
                                           CountCase{12, "12 punktów"}, CountCase{14, "14 punktów"},
                                           CountCase{21, "21 punktów"}, CountCase{22, "22 punkty"},
                                           CountCase{25, "25 punktów"}, CountCase{101, "101 punktów"},
                                           CountCase{102, "102 punkty"}, CountCase{112, "112 punktów"},
                                           CountCase{1004, "1004 punkty"}, CountCase{-3, "-3 punkty"}));

TEST(PolishCountText, CountsAlignmentPoints) {
  EXPECT_EQ(app::PointsText(1), QStringLiteral("1 punkt"));
  EXPECT_EQ(app::PointsText(3), QStringLiteral("3 punkty"));
  EXPECT_EQ(app::PointsText(5), QString::fromUtf8("5 punktów"));
  EXPECT_EQ(app::PointsText(12), QString::fromUtf8("12 punktów"));
  EXPECT_EQ(app::PointsText(22), QStringLiteral("22 punkty"));
}

// -1 is singular like 1, while 21 and 31 are Many although they end in 1. 13 is Many but 23 is
// Few, since the teens are an exception.
TEST(PolishPluralForm, OnlyOneItselfTakesTheSingular) {
  EXPECT_EQ(app::PolishPluralForm(1), app::PluralForm::One);
  EXPECT_EQ(app::PolishPluralForm(-1), app::PluralForm::One);
  EXPECT_EQ(app::PolishPluralForm(21), app::PluralForm::Many);
  EXPECT_EQ(app::PolishPluralForm(31), app::PluralForm::Many);
  EXPECT_EQ(app::PolishPluralForm(13), app::PluralForm::Many);
  EXPECT_EQ(app::PolishPluralForm(23), app::PluralForm::Few);
}

}  // namespace
