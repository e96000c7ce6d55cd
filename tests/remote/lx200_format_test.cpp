/*
 * Checks how LX200 dates, offsets, angles and times are read from and written to protocol text.
 * The parsers yield an empty result for bad text, which keeps it apart from a real zero, while the
 * formatters return a whole reply with its closing hash. The cases sit mainly where rounding,
 * wrapping or a sign decides the outcome.
 */
#include "remote/lx200_format.h"

#include <gtest/gtest.h>

#include "sky/conversions.h"

namespace remote::lx200 {
namespace {

TEST(Lx200Format, DatesOfTwoCenturies) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // Two-digit years split after 50: 50 reads as 2050 and 51 as 1951. A leading space is skipped.
  const Case good[] = {{"07/03/04", 2004, 7, 3}, {"12/31/50", 2050, 12, 31}, {"01/01/51", 1951, 1, 1},
                       {"02/29/24", 2024, 2, 29}, {" 02/28/00", 2000, 2, 28}};
  for (const auto& c : good) {
    const auto date = ParseDate(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_EQ(date->year, c.year) << c.text;
    EXPECT_EQ(date->month, c.month) << c.text;
    EXPECT_EQ(date->day, c.day) << c.text;
  }
  for (const char* bad : {"02/29/23", "04/31/24", "00/10/24", "10/00/24", "1/1", "10/10/2024", "aa/bb/cc"})
    EXPECT_FALSE(ParseDate(bad)) << bad;
  EXPECT_EQ(ShowDate(1999, 12, 31), "12/31/99#");
  EXPECT_EQ(ShowDate(2004, 7, 3), "07/03/04#");
}

TEST(Lx200Format, UtcOffsets) {
  EXPECT_EQ(ParseUtcOffset("-02.0"), -7200);
  EXPECT_EQ(ParseUtcOffset("+1.0"), 3600);  // as INDI writes it
  EXPECT_EQ(ParseUtcOffset("+05.5"), 19800);
  EXPECT_EQ(ParseUtcOffset("-14"), -50400);
  // The range ends at 14 hours, so -14 passes above and half an hour more fails.
  EXPECT_FALSE(ParseUtcOffset("+14.5"));
  EXPECT_FALSE(ParseUtcOffset("+1."));
  EXPECT_EQ(ShowUtcOffset(-3600), "-01.0#");
  EXPECT_EQ(ShowUtcOffset(19800), "+05.5#");
  EXPECT_EQ(ShowUtcOffset(0), "+00.0#");
}

TEST(Lx200Format, LongitudesCountWestward) {
  EXPECT_EQ(ShowWestLongitude(5040), "-021\xDF" "00#");   // 21 E
  EXPECT_EQ(ShowWestLongitude(-1200), "+005\xDF" "00#");  // 5 W
  EXPECT_EQ(ShowWestLongitude(0), "+000\xDF" "00#");
  EXPECT_EQ(ParseWestLongitude("005*00"), 355 * 3600);  // 5 W is 355 E
  EXPECT_EQ(ParseWestLongitude("-005*00:30"), 5 * 3600 + 30);
}

TEST(Lx200Format, AzimuthAndRightAscensionWrap) {
  EXPECT_EQ(ShowAzimuth(-sky::DmsToRadians(0, 0, 1), true), "359\xDF" "59'59#");
  // 0.4 arc-seconds short of a full turn rounds up to 360 degrees, which must show as 000.
  EXPECT_EQ(ShowAzimuth(2 * sky::kPi - sky::DmsToRadians(0, 0, 0.4), true), "000\xDF" "00'00#");
  EXPECT_EQ(ShowRightAscension(-1, true), "23:59:59#");
  EXPECT_EQ(ShowRightAscension(3.0, false), "00:00.0#");  // 3 s is half a tenth: to even
  // 9 s is 1.5 tenths of a minute, and the tie goes to the even 2.
  EXPECT_EQ(ShowRightAscension(9.0, false), "00:00.2#");
  EXPECT_EQ(ShowTimeOfDay(9, 5, 7), "09:05:07#");
}

TEST(Lx200Format, RightAscensionForms) {
  EXPECT_EQ(ParseRightAscension("23:59:59"), 86399);
  EXPECT_EQ(ParseRightAscension("23:59:59.6"), 0);  // rounds to 24 h
  EXPECT_EQ(ParseRightAscension("05:30.5"), 5 * 3600 + 30 * 60 + 30);
  for (const char* bad : {"5:30", "05-30-00", "05:30:00x", "05:30.", "05:30:", ":30:00", "05::00"})
    EXPECT_FALSE(ParseRightAscension(bad)) << bad;
}

}  // namespace
}  // namespace remote::lx200
