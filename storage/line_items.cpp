/*
 * Cuts file bytes into lines, turns a line into a text or a number and back, and reads lines of
 * space-separated words. SplitLines, TrimSpaces and NextWord hand out views into the caller's
 * bytes, which must outlive them. NextWord also moves the view it is given forward, and
 * WordLine::Number relies on that to read one bounded number after another.
 */
#include "storage/line_items.h"

#include "sky/numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace storage {

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(bytes.substr(start, i - start));
      // CR LF is stepped over as one end; taken as two it would add an empty line and shift each
      // item after it.
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string_view TrimSpaces(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}

std::string ReadTextItem(std::string_view line) {
  const std::string_view t = TrimSpaces(line);
  if (!t.empty() && t.front() == '"') {
    const std::string_view inside = t.substr(1);
    // With no closing quote find gives npos, and the text runs to the end of the line.
    return std::string(inside.substr(0, inside.find('"')));
  }
  return std::string(TrimSpaces(t.substr(0, t.find(','))));
}

std::optional<double> ReadNumberItem(std::string_view line) {
  std::string_view t = TrimSpaces(line);
  if (!t.empty() && t.front() == '"') {
    t = t.substr(1);
    t = TrimSpaces(t.substr(0, t.find('"')));
  }
  if (std::optional<double> number = sky::ReadNumber(t, '.')) return number;
  return sky::ReadNumber(t, ',');
}

std::string FormatNumberItem(int64_t value) {
  // The magnitude as unsigned, so that the most negative value keeps its digits.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return (value < 0 ? "-" : " ") + std::to_string(magnitude) + " ";
}

std::string FormatTextItem(std::string_view text) {
  if (text.find(',') != std::string_view::npos) return "\"" + std::string(text) + "\"";
  return std::string(text);
}

bool TextItemReadsBack(std::string_view text) {
  // A real round trip, since quotes inside a text are not escaped: a,"b is written as "a,"b" and
  // reads back as a, so the answer is false.
  const std::string read = ReadTextItem(FormatTextItem(text));
  return read == text || read == TrimSpaces(text);
}

std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

std::optional<double> NumberOfWord(std::string_view word) {
  double v = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars stops at the first character that does not fit, so "1.5x" is caught by the pointer
  // test; it also accepts "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string ExactNumberText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::optional<double> WordLine::Number(const char* what, double lowest, double highest) {
  const std::string_view word = NextWord(rest);
  const std::optional<double> v = NumberOfWord(word);
  if (!v || *v < lowest || *v > highest) {
    // The word is used up even when it is bad, so a caller may read on and test later; the first
    // fault stays.
    if (error.empty()) {
      error = "wiersz " + std::to_string(lineNumber) + ": " + what + " \"" + std::string(word) +
              "\" to nie liczba z dozwolonego zakresu";
    }
    return std::nullopt;
  }
  return v;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace storage
