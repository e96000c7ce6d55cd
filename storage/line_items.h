#pragma once
// The line files' item forms, on plain bytes (Windows-1250 text; the
// characters that matter here are ASCII, so no decoding is needed).
//
// A file is lines ended by CR LF; one item per line, known by its position.
// A number item is a space (a minus sign when negative), the digits and one
// trailing space: " 1 ", "-5 ". A text item is the text itself.
// Reading a line: a text ends at a comma or the line's end, surrounding spaces
// dropped; a text that begins with a double quote runs to the next double
// quote, without the quotes. A number is the line's text as a number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

// The lines of a file. A line ends at CR LF, LF or a lone CR; a last line
// without an end counts; an empty file has no lines.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// The text item a line holds, by the reading rule above.
std::string ReadTextItem(std::string_view line);

// The number a line holds: the line without the spaces around it (and
// without double quotes around that) as a decimal number, with a point or a
// comma as separator, so a box text typed with either reads back the same
// whatever the user's number format.
std::optional<double> ReadNumberItem(std::string_view line);

// The number item of a whole number: " 1 ", "-5 ".
std::string FormatNumberItem(int64_t value);

// The line that holds a text: the text itself, in double quotes when it holds
// a comma (which the reading rule keeps inside quotes).
std::string FormatTextItem(std::string_view text);

// True when the line FormatTextItem makes reads back as the text (or as the
// text without the spaces around it): false for a text with a double quote
// that would begin or end a quoted item.
bool TextItemReadsBack(std::string_view text);

// The text without the spaces around it, as reading leaves it.
std::string_view TrimSpaces(std::string_view text);

// Word files (align.dat, park.dat): words split by one or more spaces.
// Takes the next word off the front of `rest`.
std::string_view NextWord(std::string_view& rest);
// A word that is a whole finite number in the C locale's form ("1.5e-3").
std::optional<double> NumberOfWord(std::string_view word);
// A number as few digits as read back exactly, with a point.
std::string ExactNumberText(double value);

// One line of a word file being read: the words left, the line's number,
// and the first fault found on it, in Polish.
struct WordLine {
  std::string_view rest;
  int lineNumber = 0;
  std::string error;
  // The next word as a number lowest..highest; nothing, and the fault
  // named after `what` when it is the line's first, when it is not one.
  std::optional<double> Number(const char* what, double lowest, double highest);
};

// The lines, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace storage
