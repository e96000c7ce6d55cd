/*
 * Pins the numeric rules down to exact values: how a double is rounded into a 16-bit or 32-bit
 * integer or a float, how text with a chosen separator is read and shown, and which kind a Tagged
 * result gets. Most tests walk a table of inputs and print the failing input beside the mismatch.
 * Input that does not fit or does not parse is expected as an empty optional, except where a test
 * asks for clamping. The tests are independent, but the locale test changes process-wide state and
 * puts it back.
 */
#include "sky/numeric.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace sky {
namespace {

TEST(WholePart, RoundsTowardMinusInfinityAndKeepsKind) {
  EXPECT_EQ(WholePart(2.7), 2.0);
  EXPECT_EQ(WholePart(-2.3), -3.0);
  EXPECT_EQ(WholePart(-3.0), -3.0);
  // The nearest float to 59.99999 is still below 60, so flooring gives 59; rounding to nearest
  // would have given 60.
  EXPECT_EQ(WholePart(59.99999f), 59.0f);
  static_assert(std::is_same_v<decltype(WholePart(1.5f)), float>);
  static_assert(std::is_same_v<decltype(WholePart(1.5)), double>);
}

struct Int16Case {
  double in;
  std::optional<int16_t> stored;
};

TEST(StoreInt16, HalvesGoToEvenAndOutOfRangeDoesNotFit) {
  // The range check applies to the rounded value, which makes the two limits look uneven. 32767.5
  // goes to the even 32768 and does not fit, while -32768.5 goes to the even -32768 and does. NaN
  // counts as not fitting.
  const Int16Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {0.5, 0},
      {1.5, 2},
      {2.7, 3},
      {-2.7, -3},
      {59.0, 59},
      {32767.0, 32767},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {32768.0, std::nullopt},
      {-32768.5, -32768},
      {-32768.6, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoreInt16(c.in), c.stored) << c.in;
  }
}

// Where StoreInt16 yields nothing, the clamped form must still yield a number: the nearer limit
// for values out of range and 0 for NaN. In range it rounds the same way, so -2.5 gives -2.
TEST(StoreInt16Clamped, HoldsAtTheLimits) {
  EXPECT_EQ(StoreInt16Clamped(32767.5), 32767);
  EXPECT_EQ(StoreInt16Clamped(1e9), 32767);
  EXPECT_EQ(StoreInt16Clamped(-1e9), -32768);
  EXPECT_EQ(StoreInt16Clamped(-2.5), -2);
  EXPECT_EQ(StoreInt16Clamped(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(StoreInt32, HalvesGoToEvenAndOutOfRangeDoesNotFit) {
  EXPECT_EQ(StoreInt32(86400.5), 86400);
  EXPECT_EQ(StoreInt32(86401.5), 86402);
  // The tie 2147483646.5 falls back to the even 2147483646 and fits. One higher, the even
  // neighbour is 2147483648, which is past the 32-bit limit.
  EXPECT_EQ(StoreInt32(2147483646.5), 2147483646);
  EXPECT_EQ(StoreInt32(2147483647.5), std::nullopt);
  EXPECT_EQ(StoreInt32(-2147483648.5), -2147483648);
}

TEST(StoreFloat32, RoundsToNearestFloat) {
  // Floats between 65536 and 131072 are 1/128 apart. 0.0666667 is about 8.53 of those steps, so
  // the stored fraction is 9/128 = 0.0703125.
  EXPECT_EQ(StoreFloat32(76062.06666666667), 76062.0703125f);
  EXPECT_EQ(static_cast<double>(StoreFloat32(0.1)), 0.100000001490116119384765625);
  // Halfway between 1 and the next float: to even, which is 1.
  EXPECT_EQ(StoreFloat32(1.0 + std::ldexp(1.0, -24)), 1.0f);
}

// An empty result stands for a divisor that rounds to 0 or an operand outside 32 bits.
struct RemainderCase {
  double dividend;
  double divisor;
  std::optional<int32_t> result;
};

// Both operands become whole numbers before the division. 1005789.987 becomes 1005790, and taking
// away 11 * 86400 = 950400 leaves 55390. The row with -2147483648 and -1 matters because the
// quotient does not fit in 32 bits, so a plain C++ % on int32_t would be undefined there; 0 is
// expected.
TEST(Remainder, RoundsOperandsFirstAndKeepsTheDividendsSign) {
  const RemainderCase cases[] = {
      {12.6, 5, 3},         // 12.6 becomes 13
      {86400.5, 86400, 0},  // 86400.5 becomes 86400
      {86401.5, 86400, 2},  // 86401.5 becomes 86402
      {1005789.9871618333, 86400, 55390},
      {-7, 3, -1},
      {7, -3, 1},
      {7, 0, std::nullopt},
      {7, 0.4, std::nullopt},      // the divisor rounds to 0
      {3e9, 86400, std::nullopt},  // does not fit in 32 bits
      {-2147483648.0, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Remainder(c.dividend, c.divisor), c.result) << c.dividend << " rem " << c.divisor;
  }
}

struct ReadCase {
  const char* text;
  char separator;
  std::optional<double> value;
};

TEST(ReadNumber, ReadsSignDigitsAndTheRegionalSeparator) {
  // Spaces and tabs are accepted only around the number, and at least one digit is needed on
  // either side of the separator. Exponents, hex, inf and nan are refused, although strtod would
  // take them.
  const ReadCase cases[] = {
      {"12", '.', 12.0},
      {" 12.5 ", '.', 12.5},
      {"12,5", ',', 12.5},
      {"\t-0,25\t", ',', -0.25},
      {"+7", '.', 7.0},
      {"-7", '.', -7.0},
      {".5", '.', 0.5},
      {"5.", '.', 5.0},
      {"007", '.', 7.0},
      {"236,555368", ',', 236.555368},
      {"12.5", ',', std::nullopt},  // the point is not the separator here
      {"12,5", '.', std::nullopt},
      {"", '.', std::nullopt},
      {"   ", '.', std::nullopt},
      {"-", '.', std::nullopt},
      {",", ',', std::nullopt},
      {"abc", '.', std::nullopt},
      {"12a", '.', std::nullopt},
      {"1 2", '.', std::nullopt},
      {"1.2.3", '.', std::nullopt},
      {"--1", '.', std::nullopt},
      {"1e5", '.', std::nullopt},
      {"0x10", '.', std::nullopt},
      {"inf", '.', std::nullopt},
      {"nan", '.', std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadNumber(c.text, c.separator), c.value) << '"' << c.text << "\" sep " << c.separator;
  }
}

TEST(ReadNumber, HugeDigitStringsReadWithoutFailingAndOverflowIsNotANumber) {
  // The nearest double to a number of 300 nines is 1e300 itself. 400 nines lie beyond the largest
  // double, about 1.8e308, and must give an empty result, not infinity.
  EXPECT_EQ(ReadNumber(std::string(300, '9'), '.'), 1e300);
  EXPECT_EQ(ReadNumber(std::string(400, '9'), '.'), std::nullopt);
}

struct ShowCase {
  double value;
  bool asFloat;
  char separator;
  const char* shown;
};

TEST(Show, FifteenOrSevenSignificantDigitsWithoutTrailingZeros) {
  // The exponent form starts when the whole part needs more digits than are shown. 999999999999999
  // has fifteen and stays plain, while 1e15 has sixteen and becomes 1E+15; for floats the change
  // comes after 9999999. On the small side 0.0001 is still plain and 0.00001 is not. Negative zero
  // loses its sign.
  const ShowCase cases[] = {
      {52.0, false, '.', "52"},
      {1.0 / 3.0, true, '.', "0.3333333"},
      {1.0 / 3.0, false, '.', "0.333333333333333"},
      {1.0 / 3.0, false, ',', "0,333333333333333"},
      {236.555368, false, ',', "236,555368"},
      {360.0 / 7.0, false, '.', "51.4285714285714"},
      {-0.5, false, ',', "-0,5"},
      {-0.0, false, '.', "0"},
      {64.8, false, '.', "64.8"},
      {64.8, true, '.', "64.8"},
      {6.28318530717958, false, '.', "6.28318530717958"},
      {0.000314159265358979, false, '.', "0.000314159265358979"},
      {123456789012345.0, false, '.', "123456789012345"},
      {1296000.0, true, '.', "1296000"},
      {1073676288.0, true, ',', "1,073676E+09"},
      {1e15, false, '.', "1E+15"},
      {999999999999999.0, false, '.', "999999999999999"},
      {9999999.0, true, '.', "9999999"},
      {16777216.0, true, '.', "1.677722E+07"},
      {-1296000.0, true, '.', "-1296000"},
      {0.0001, false, '.', "0.0001"},
      {0.00001, false, '.', "1E-05"},
      {-317.0, false, '.', "-317"},
      {0.99999999999999999, false, '.', "1"},
  };
  for (const auto& c : cases) {
    const std::string shown =
        c.asFloat ? ShowFloat(static_cast<float>(c.value), c.separator) : ShowDouble(c.value, c.separator);
    EXPECT_EQ(shown, c.shown) << c.value << (c.asFloat ? " as float" : " as double");
  }
  EXPECT_EQ(ShowInteger(-17), "-17");
  EXPECT_EQ(ShowInteger(60000), "60000");
}

TEST(ReadAndShow, IgnoreTheCLocale) {
  // The window toolkit sets the C locale from the environment; a comma
  // locale must not change what '.'-separated texts read or show as.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing when a locale is missing, so the skip leaves
  // nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    GTEST_SKIP() << "no comma-separator locale installed";
  }
  EXPECT_EQ(ReadNumber("12.5", '.'), 12.5);
  EXPECT_EQ(ShowDouble(12.5, '.'), "12.5");
  EXPECT_EQ(ShowFloat(1.0f / 3.0f, ','), "0,3333333");
  // The locale belongs to the whole process, so later tests would inherit the comma. The checks
  // above are EXPECTs, which carry on after a mismatch and still reach this line.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(Tagged, SixteenBitProductThatOverflowsWidensTo32Bits) {
  // 300 * 200 = 60000 is above 32767, so the result moves to Int32 with its value intact. 100 *
  // 200 = 20000 fits and stays Int16.
  const Tagged product = Tagged::Int16(300) * Tagged::Int16(200);
  EXPECT_EQ(product.kind(), NumberKind::Int32);
  EXPECT_EQ(product.value(), 60000.0);
  const Tagged fits = Tagged::Int16(100) * Tagged::Int16(200);
  EXPECT_EQ(fits.kind(), NumberKind::Int16);
  EXPECT_EQ((Tagged::Int16(32767) + Tagged::Int16(1)).kind(), NumberKind::Int32);
  EXPECT_EQ((Tagged::Int16(-32768) - Tagged::Int16(1)).value(), -32769.0);
}

TEST(Tagged, DivisionGivesA64BitFloat) {
  const Tagged q = Tagged::Int16(360) / Tagged::Int16(7);
  EXPECT_EQ(q.kind(), NumberKind::Float64);
  EXPECT_EQ(q.Show('.'), "51.4285714285714");
}

TEST(Tagged, WiderKindWins) {
  struct KindCase {
    Tagged a, b;
    NumberKind sum;
  };
  // Int32 with Float32 gives a kind that neither operand has: a float's 24 significant bits cannot
  // hold every 32-bit integer. An empty operand leaves the other one's kind.
  const KindCase cases[] = {
      {Tagged::Int16(1), Tagged::Int32(40000), NumberKind::Int32},
      {Tagged::Int16(1), Tagged::Float32(0.5f), NumberKind::Float32},
      {Tagged::Int32(40000), Tagged::Float32(0.5f), NumberKind::Float64},
      {Tagged::Float32(0.5f), Tagged::Float64(0.25), NumberKind::Float64},
      {Tagged(), Tagged::Int16(5), NumberKind::Int16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((c.a + c.b).kind(), c.sum);
  }
  // A 32-bit float result is rounded to a float.
  const Tagged third = Tagged::Float32(1.0f) * Tagged::Float32(1.0f / 3.0f);
  EXPECT_EQ(third.value(), static_cast<double>(1.0f / 3.0f));
  // 16777216 is 2^24, where floats are 2 apart from there upward. The exact sum 16777217 is a tie
  // and goes to the even 16777216, so the added 1 is lost.
  const Tagged sum = Tagged::Float32(16777216.0f) + Tagged::Int16(1);
  EXPECT_EQ(sum.value(), 16777216.0);
}

TEST(Tagged, EmptyCountsAsZeroAndShowsAsNothing) {
  const Tagged empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.Show('.'), "");
  EXPECT_EQ((empty + Tagged::Int16(5)).value(), 5.0);
  // Equality cannot tell an empty value from a zero; isEmpty or the shown text can.
  EXPECT_TRUE(empty == Tagged::Int16(0));
}

TEST(Tagged, DatesAndComparisons) {
  // Subtracting two dates gives a plain day count as Float64, not another date.
  const Tagged days = Tagged::Date(38171) - Tagged::Date(34235);
  EXPECT_EQ(days.kind(), NumberKind::Float64);
  EXPECT_EQ(days.value(), 3936.0);
  EXPECT_TRUE(Tagged::Int16(5) == Tagged::Float64(5.0));
  EXPECT_TRUE(Tagged::Int32(40000) > Tagged::Float32(39999.5f));
  // Whole picks the 16-bit kind while the value fits, so the change comes between 32767 and 32768.
  EXPECT_EQ(Tagged::Whole(32767).kind(), NumberKind::Int16);
  EXPECT_EQ(Tagged::Whole(32768).kind(), NumberKind::Int32);
  EXPECT_EQ(Tagged::Whole(60000).Show('.'), "60000");
}

}  // namespace
}  // namespace sky
