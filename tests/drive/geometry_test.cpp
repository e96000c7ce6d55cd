/*
 * Checks how gear ratios become total ratios, angles per motor step and the texts shown for them.
 * Each table row goes through ComputeDriveGeometry and then ShowDriveGeometry, with the same
 * ratios on both axes, so differences between the axes come from their number types: double on
 * Ra/Az, float on Dec/Alt. The separate tests after the table give the axes different ratios and
 * look at the decimal separator and the digit count.
 */
#include "drive/geometry.h"

#include <gtest/gtest.h>

#include <ostream>

#include "sky/conversions.h"

namespace drive {
namespace {

struct GeometryCase {
  const char* name;
  int16_t mechanical, electronic;  // the same on both axes
  double totalRaAz;
  sky::NumberKind totalKind;
  float totalDecAlt;
  // 0.0 here, or a null step text below, means that the row leaves that value unchecked.
  double radPerStepRaAz, radPerStepDecAlt;
  const char* totalRaAzText;
  const char* totalDecAltText;
  const char* stepRaAzText;
  const char* stepDecAltText;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GeometryCase; failures then print the row's name instead of its raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

// The total is mechanical times electronic, and a step is a full turn divided by it: 100 * 200 =
// 20000, and 1296000 arcseconds / 20000 = 64.8. The row 182 * 181 = 32942 lies just past 32767,
// the largest 16-bit value, so its kind is Int32.
const GeometryCase kCases[] = {
    // The Dec/Alt factor is the float nearest 0.0001, 9.999999747378752e-05.
    {"ratios_100_200", 100, 200, 20000, sky::NumberKind::Int16, 20000.0f, 0.000314159265358979, 0.0003141592574226484,
     "20000", "20000", "64.8", "64.8"},
    {"ratios_1_1", 1, 1, 1, sky::NumberKind::Int16, 1.0f, 2 * sky::kPi, 2 * sky::kPi, "1", "1", "1296000", "1296000"},
    {"ratios_1_3", 1, 3, 3, sky::NumberKind::Int16, 3.0f, 2.094395102393193, 2.0943951648110315, "3", "3", "432000",
     "432000"},
    // Past 16 bits the Ra/Az total widens; the Dec/Alt total loses its last
    // digits in the float (1073676289 held as 1073676288).
    {"ratios_32767", 32767, 32767, 1073676289, sky::NumberKind::Int32, 1073676288.0f, 0.0, 0.0, "1073676289",
     "1.073676E+09", nullptr, nullptr},
    {"ratios_182_181", 182, 181, 32942, sky::NumberKind::Int32, 32942.0f, 0.0, 0.0, "32942", "32942", nullptr, nullptr},
};

class DriveGeometryExample : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(DriveGeometryExample, TotalsAnglesAndStepBoxes) {
  const GeometryCase& c = GetParam();
  const GearRatios ratios{c.mechanical, c.electronic, c.mechanical, c.electronic};
  const DriveGeometry g = ComputeDriveGeometry(ratios);
  EXPECT_EQ(g.totalRatioRaAz.value(), c.totalRaAz);
  EXPECT_EQ(g.totalRatioRaAz.kind(), c.totalKind);
  EXPECT_EQ(g.totalRatioDecAlt, c.totalDecAlt);
  if (c.radPerStepRaAz != 0.0) {
    // Compared exactly, not within a tolerance, so a change in the order or precision of the
    // arithmetic can fail here.
    EXPECT_EQ(g.radPerStepRaAz, c.radPerStepRaAz);
    EXPECT_EQ(g.radPerStepDecAlt, c.radPerStepDecAlt);
  }
  const DriveGeometryTexts t = ShowDriveGeometry(g, '.');
  EXPECT_EQ(t.totalRatioRaAz, c.totalRaAzText);
  EXPECT_EQ(t.totalRatioDecAlt, c.totalDecAltText);
  if (c.stepRaAzText) {
    EXPECT_EQ(t.stepArcsecRaAz, c.stepRaAzText);
    EXPECT_EQ(t.stepArcsecDecAlt, c.stepDecAltText);
  }
  EXPECT_EQ(t.mechRatioRaAz, std::to_string(c.mechanical));
  EXPECT_EQ(t.elecRatioDecAlt, std::to_string(c.electronic));
}

// The row name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, DriveGeometryExample, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveGeometry, AxesAreComputedApartAndShowTheRegionalSeparator) {
  // The order is mechanical then electronic for Ra/Az, then the same pair for Dec/Alt.
  const DriveGeometry g = ComputeDriveGeometry({100, 200, 1, 3});
  EXPECT_EQ(g.radPerStepRaAz, 0.000314159265358979);
  EXPECT_EQ(g.radPerStepDecAlt, 2.0943951648110315);
  const DriveGeometryTexts t = ShowDriveGeometry(g, ',');
  EXPECT_EQ(t.stepArcsecRaAz, "64,8");
  EXPECT_EQ(t.stepArcsecDecAlt, "432000");
  EXPECT_EQ(t.mechRatioRaAz, "100");
  EXPECT_EQ(t.elecRatioRaAz, "200");
  EXPECT_EQ(t.mechRatioDecAlt, "1");
  EXPECT_EQ(t.elecRatioDecAlt, "3");
}

TEST(DriveGeometry, SevenDigitsForTheDecAltStep) {
  // 1296000 / 7 = 185142.857142857...: 15 digits on Ra/Az, 7 on Dec/Alt.
  const DriveGeometryTexts t = ShowDriveGeometry(ComputeDriveGeometry({1, 7, 1, 7}), '.');
  EXPECT_EQ(t.stepArcsecRaAz, "185142.857142857");
  EXPECT_EQ(t.stepArcsecDecAlt, "185142.9");
}

}  // namespace
}  // namespace drive
