// tel.dat: the 23 lines written and read, defaults for what cannot be used.

#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storage::DefaultSettings;
using storage::FormatSettings;
using storage::ParseSettings;
using storage::RecordOf;

// Splits the formatted bytes at each CRLF, so index i holds line i + 1 of the file. Bytes after
// the last CRLF would be dropped, which keeps the closing CRLF from adding an empty entry.
std::vector<std::string> Lines(const storage::SettingsValues& values) {
  std::vector<std::string> lines;
  const std::string bytes = FormatSettings(RecordOf(values));
  std::size_t start = 0;
  // The search sits in the loop condition, so the body runs only for a terminated line; end + 2
  // steps over both bytes of the CRLF.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

// Undoes Lines: the last line gets its CRLF too, so an unedited list gives back the bytes
// FormatSettings wrote.
std::string Join(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

TEST(SettingsFile, TheFirstStartSettingsAsBytes) {
  // Coordinates, ratios and the object text stand bare, while the other numbers carry a space on
  // both sides.
  const std::string expected =
      "21\r\n0\r\n0\r\n52\r\n14\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
      " 0 \r\n144\r\n3200\r\n144\r\n3200\r\n 0 \r\n 0 \r\nObiekt\r\n 5000 \r\n 0 \r\n 5000 \r\n";
  EXPECT_EQ(FormatSettings(RecordOf(DefaultSettings())), expected);
}

TEST(SettingsFile, TextsAreWrittenAsHeldAndNumbersInTheirForm) {
  storage::SettingsRecord r = RecordOf(DefaultSettings());
  r.coordinates[6] = " 12.5";
  // A text with a comma is expected in double quotes, unlike " 12.5" above, which keeps its
  // leading space and gets none.
  r.coordinates[9] = "-3,5";
  r.objectText = "M 31";
  r.mountType = 1;
  // The minus sign takes the place of the leading space: -2 becomes "-2 ", where 1 becomes " 1 ".
  r.portSelect = -2;
  const std::string bytes = FormatSettings(r);
  EXPECT_NE(bytes.find("\r\n 12.5\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n\"-3,5\"\r\n"), std::string::npos);
  // Searching across three lines also pins their order: object text, step delay, mount type.
  EXPECT_NE(bytes.find("\r\nM 31\r\n 5000 \r\n 1 \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n-2 \r\n"), std::string::npos);
}

TEST(SettingsFile, ReadsBackEveryValue) {
  storage::SettingsValues v;
  // Many of these values sit at or near the ends of their ranges, with both signs, so a limit set
  // too tight would show up here.
  v.coordinates = {359, 59, 1, -89, -59, -1, 23, 58, 2, 89, 59, -59};
  v.summerTime = 2;
  v.ratios = {1, 32767, 100, 200};
  v.portSelect = 1;
  v.objectCount = 1428;
  v.objectText = "ALFA CENTAURI";
  v.stepDelay = 1;
  v.mountType = 1;
  v.trim = 10000;
  const storage::SettingsRead read = ParseSettings(FormatSettings(RecordOf(v)));
  EXPECT_TRUE(read.unusableLines.empty());
  EXPECT_EQ(read.values.coordinates, v.coordinates);
  EXPECT_EQ(read.values.summerTime, 2);
  EXPECT_EQ(read.values.ratios, v.ratios);
  EXPECT_EQ(read.values.portSelect, 1);
  EXPECT_EQ(read.values.objectCount, 1428);
  EXPECT_EQ(read.values.objectText, "ALFA CENTAURI");
  EXPECT_EQ(read.values.stepDelay, 1);
  EXPECT_EQ(read.values.mountType, 1);
  EXPECT_EQ(read.values.trim, 10000);
}

// One line replaced: whether it can be used, and the value it gives.
struct LineCase {
  const char* name;
  // Counted from 1, as in unusableLines.
  int line;
  std::string text;
  bool usable;
  int value;                   // what the line's place holds afterwards
  // Given without outer spaces or quotes: " -1" is kept as "-1". Null means that no line may have
  // a kept text.
  const char* kept = nullptr;  // a box text outside its range, kept as text
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in place of the raw
// bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SettingsLine : public testing::TestWithParam<LineCase> {};

int ValueOfLine(const storage::SettingsValues& v, int line) {
  if (line <= 12) return v.coordinates[line - 1];
  if (line == 13) return v.summerTime;
  if (line <= 17) return v.ratios[line - 14];
  switch (line) {
    case 18:
      return v.portSelect;
    case 19:
      return v.objectCount;
    case 21:
      return v.stepDelay;
    case 22:
      return v.mountType;
    default:
      return v.trim;
  }
}

TEST_P(SettingsLine, IsUsableOnlyInsideItsRange) {
  const LineCase& c = GetParam();
  std::vector<std::string> lines = Lines(DefaultSettings());
  // All other lines stay at their defaults, so whatever is reported comes from this one.
  lines[c.line - 1] = c.text;
  const storage::SettingsRead read = ParseSettings(Join(lines));
  EXPECT_EQ(read.LineUsable(c.line), c.usable);
  // The count shows that the changed line did not upset its neighbours.
  EXPECT_EQ(read.unusableLines.size(), c.usable ? 0u : 1u);
  EXPECT_EQ(ValueOfLine(read.values, c.line), c.value);
  if (c.kept) {
    // ASSERT ends the test here if the entry is absent, since at() below would throw.
    ASSERT_EQ(read.outOfRangeTexts.count(c.line), 1u);
    EXPECT_EQ(read.outOfRangeTexts.at(c.line), c.kept);
  } else {
    EXPECT_TRUE(read.outOfRangeTexts.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SettingsLine,
    testing::Values(
        LineCase{"LongitudeAtTop", 1, "359", true, 359}, LineCase{"LongitudePastTop", 1, "360", true, 21, "360"},
        LineCase{"LongitudeNegative", 1, " -1", true, 21, "-1"},
        LineCase{"LongitudeEmptyTakesDefault", 1, "", false, 21}, LineCase{"LongitudeWithSpaces", 1, "  15 ", true, 15},
        LineCase{"LatitudeAtBottom", 4, "-89", true, -89}, LineCase{"LatitudeWord", 4, "north", false, 52},
        LineCase{"RightAscensionHalfRoundsToEven", 7, "12.5", true, 12},
        LineCase{"RightAscensionPolishDecimal", 7, "12,7", true, 13},
        LineCase{"RightAscensionQuoted", 7, "\"12,5\"", true, 12},
        LineCase{"RightAscensionTooBigFor16Bits", 7, "99999", true, 0, "99999"},
        LineCase{"RightAscensionOutOfRangeQuoted", 7, "\"-1,5\"", true, 0, "-1,5"},
        LineCase{"DeclinationMinutesNegative", 11, "-59", true, -59}, LineCase{"SummerTimeGrayed", 13, " 2 ", true, 2},
        LineCase{"SummerTimeThree", 13, " 3 ", false, 0}, LineCase{"RatioZero", 14, "0", false, 144},
        LineCase{"RatioAtTop", 15, "32767", true, 32767}, LineCase{"RatioPastTop", 17, "32768", false, 3200},
        LineCase{"PortTwo", 18, " 2 ", true, 2}, LineCase{"PortNegative", 18, "-1 ", true, -1},
        LineCase{"CountAtCapacity", 19, " 1428 ", true, 1428}, LineCase{"CountPastCapacity", 19, " 1429 ", false, 0},
        LineCase{"CountNegative", 19, "-1 ", false, 0}, LineCase{"DeltaZero", 21, " 0 ", false, 5000},
        LineCase{"DeltaOne", 21, " 1 ", true, 1}, LineCase{"MountTwo", 22, " 2 ", false, 0},
        LineCase{"MountEquatorial", 22, " 1 ", true, 1}, LineCase{"TrimZero", 23, " 0 ", true, 0},
        LineCase{"TrimPastTop", 23, " 10001 ", false, 5000}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(SettingsFile, AShortFileKeepsWhatItHasAndNamesTheMissingLines) {
  std::vector<std::string> lines = Lines(DefaultSettings());
  // Differs from the default 21, so the check below proves that the line was read and not
  // replaced.
  lines[0] = "15";
  lines.resize(19);
  const storage::SettingsRead read = ParseSettings(Join(lines));
  EXPECT_EQ(read.values.coordinates[0], 15);
  EXPECT_EQ(read.values.objectText, "Obiekt");
  const std::vector<int> missing{20, 21, 22, 23};
  EXPECT_EQ(read.unusableLines, missing);
}

TEST(SettingsFile, AnEmptyOrForeignFileGivesTheDefaultsAndEveryLine) {
  // No bytes at all, the PNG signature with its own line breaks, and one long run without any.
  for (const std::string& bytes : {std::string(), std::string("\x89PNG\r\n\x1a\n"), std::string(5000, 'x')}) {
    const storage::SettingsRead read = ParseSettings(bytes);
    EXPECT_EQ(read.values.coordinates, DefaultSettings().coordinates);
    EXPECT_EQ(read.values.trim, 5000);
    EXPECT_GE(read.unusableLines.size(), 22u);  // line 20 reads any text
  }
}

TEST(SettingsFile, AWindowsFileWithAPolishObjectTextReadsUnchanged) {
  // Windows-1250: "£ÓDŹ" is A3 D3 44 8F.
  std::vector<std::string> lines = Lines(DefaultSettings());
  // The literal is split because a hex escape takes in every hex digit after it: "\xD3D" would be
  // read as one escape.
  lines[19] =
      "\xA3\xD3"
      "D\x8F";
  const storage::SettingsRead read = ParseSettings(Join(lines));
  EXPECT_TRUE(read.unusableLines.empty());
  // The same bytes must come back, with no conversion to another encoding.
  EXPECT_EQ(read.values.objectText,
            "\xA3\xD3"
            "D\x8F");
}

TEST(SettingsFile, LinesPastTheLastAreNotRead) {
  // The first 23 lines are complete, so an empty list shows that the two added lines are neither
  // reported nor shift the others.
  std::string bytes = FormatSettings(RecordOf(DefaultSettings())) + "extra\r\n 7 \r\n";
  EXPECT_TRUE(ParseSettings(bytes).unusableLines.empty());
}

}  // namespace
