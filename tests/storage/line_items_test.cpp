// The line files' item forms: splitting lines, reading and writing items.

#include "storage/line_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storage::FormatNumberItem;
using storage::FormatTextItem;
using storage::ReadNumberItem;
using storage::ReadTextItem;
using storage::SplitLines;

TEST(SplitLines, EndsAtCrLfLfOrLoneCrAndKeepsALastLineWithoutEnd) {
  // No bytes give no lines, while a lone CR LF gives one empty line. CR LF is one end and not two,
  // or "a\r\nb" would gain an empty line. A zero byte is ordinary text, which is why the last case
  // is built with its length.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two ends
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    // The views point into c.bytes, so the string must outlive them; they are copied into strings
    // only to be compared.
    const std::vector<std::string_view> got = SplitLines(c.bytes);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.bytes;
  }
}

TEST(ReadTextItem, EndsAtACommaDropsSpacesAndReadsQuotedTextWhole) {
  // Outside quotes a comma ends the item and the spaces around it go; inside quotes both are kept.
  // Whatever follows the closing quote is dropped, so "a"b gives a.
  const std::pair<std::string, std::string> cases[] = {
      {"M31", "M31"},
      {"  M 31  ", "M 31"},
      {"M31, Andromeda", "M31"},
      {"\"M31, Andromeda\"", "M31, Andromeda"},
      {"  \" spaced, kept \"  ", " spaced, kept "},
      {"\"unterminated, to the end", "unterminated, to the end"},
      {"\"a\"b", "a"},
      {"a\"b", "a\"b"},  // a quote inside is only text
      {"", ""},
      {"   ", ""},
      {",", ""},
      {"Łódź", "Łódź"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(ReadTextItem(line), text) << line;
}

TEST(ReadNumberItem, ReadsTheLineAsADecimalWithAPointOrAComma) {
  EXPECT_EQ(ReadNumberItem(" 1 "), 1.0);
  EXPECT_EQ(ReadNumberItem("-5 "), -5.0);
  EXPECT_EQ(ReadNumberItem("12.5"), 12.5);
  // The comma is a decimal sign here, while ReadTextItem would stop at it and leave 12.
  EXPECT_EQ(ReadNumberItem("12,5"), 12.5);
  EXPECT_EQ(ReadNumberItem("\"-3,5\""), -3.5);
  EXPECT_EQ(ReadNumberItem(" \" 7 \" "), 7.0);
  // At most one sign and one decimal mark may occur, and neither exponents nor hex are numbers.
  // Bad text gives no value, not 0, so it cannot pass for a real zero.
  for (const char* bad : {"", "  ", "abc", "1 2", "--1", "1e3", "0x10", "1,2,3", "1.2,3", "\"\""}) {
    EXPECT_FALSE(ReadNumberItem(bad).has_value()) << bad;
  }
}

TEST(FormatNumberItem, SpaceOrMinusDigitsAndOneTrailingSpace) {
  EXPECT_EQ(FormatNumberItem(1), " 1 ");
  EXPECT_EQ(FormatNumberItem(0), " 0 ");
  EXPECT_EQ(FormatNumberItem(-5), "-5 ");
  EXPECT_EQ(FormatNumberItem(10000), " 10000 ");
  // The smallest value has no positive counterpart in 64 bits, so a writer that negated it first
  // would overflow.
  EXPECT_EQ(FormatNumberItem(INT64_MIN), "-9223372036854775808 ");
}

TEST(FormatTextItem, QuotesATextWithACommaSoThatItReadsBack) {
  EXPECT_EQ(FormatTextItem("M31"), "M31");
  EXPECT_EQ(FormatTextItem(""), "");
  EXPECT_EQ(FormatTextItem("12,5"), "\"12,5\"");
  for (const char* text : {"M31", "12,5", "NGC 7000, Ameryka Płn.", " 7 ", "a\"b", "", ","}) {
    EXPECT_TRUE(storage::TextItemReadsBack(text)) << text;
    const std::string read = ReadTextItem(FormatTextItem(text));
    // Text without a comma goes out without quotes, so " 7 " may come back as 7; losing the outer
    // spaces still counts as reading back.
    EXPECT_TRUE(read == text || read == storage::TrimSpaces(text)) << text;
  }
  // These cannot survive: an opening quote is taken for quoting, and a",b needs quotes for its
  // comma but would then end at its own quote, as a.
  for (const char* text : {"\"quoted\"", " \"x", "a\",b"}) EXPECT_FALSE(storage::TextItemReadsBack(text)) << text;
}

TEST(JoinLines, EndsEveryLineWithCrLf) {
  EXPECT_EQ(storage::JoinLines({}), "");
  // An empty text still gets its line, which keeps the later texts at their places.
  EXPECT_EQ(storage::JoinLines({"a", "", " 1 "}), "a\r\n\r\n 1 \r\n");
}

}  // namespace
