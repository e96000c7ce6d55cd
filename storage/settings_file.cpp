/*
 * Reads and writes the settings as 23 items known only by their line. ParseSettings starts from
 * DefaultSettings and overwrites a value only when its line passes, so one bad line does not cost
 * the others. RecordOf turns values into the record that FormatSettings writes. The range table,
 * the pointer table in ParseSettings and the order of writing in FormatSettings all follow the
 * same line numbers and must change together.
 */
#include "storage/settings_file.h"

#include "sky/numeric.h"
#include "storage/line_items.h"

#include <algorithm>
#include <optional>

namespace storage {

namespace {

constexpr int kObjectTextLine = 20;
constexpr int kLastBoxTextLine = 12;

// By line, 1 to 23; line 20, the object text, holds any text.
constexpr LineRange kRanges[kSettingsLines] = {
    {0, 359},
    {0, 59},
    {0, 59},
    {-89, 89},
    {-59, 59},
    {-59, 59},
    {0, 23},
    {0, 59},
    {0, 59},
    {-89, 89},
    {-59, 59},
    {-59, 59},
    {0, 2},
    {1, 32767},
    {1, 32767},
    {1, 32767},
    {1, 32767},
    {-32768, 32767},
    {0, kCatalogueCapacity},
    {0, 0},
    {1, 5000},
    {0, 1},
    {0, 10000},
};

// A whole number from a line, inside the line's range.
std::optional<int16_t> ReadLineNumber(std::string_view line, LineRange range) {
  const std::optional<double> number = ReadNumberItem(line);
  if (!number) return std::nullopt;
  // The range is tested after rounding: for a line that ends at 59, "59.4" becomes 59 and passes,
  // "59.6" becomes 60 and does not.
  const std::optional<int16_t> whole = sky::StoreInt16(*number);
  if (!whole || *whole < range.minimum || *whole > range.maximum) return std::nullopt;
  return whole;
}

}  // namespace

// A line number outside 1 to 23 gets the range of the nearest end instead of reading past the
// table.
LineRange SettingsLineRange(int line) { return kRanges[std::clamp(line, 1, kSettingsLines) - 1]; }

bool SettingsRead::LineUsable(int line) const {
  // The binary search needs the list ascending, which holds because ParseSettings adds lines in
  // rising order.
  return !std::binary_search(unusableLines.begin(), unusableLines.end(), line);
}

SettingsValues DefaultSettings() {
  SettingsValues v;
  // Each default must lie inside its line's range in kRanges, because a line that fails keeps it
  // unchecked.
  v.coordinates = {21, 0, 0, 52, 14, 0, 0, 0, 0, 0, 0, 0};
  v.summerTime = 0;
  v.ratios = {144, 3200, 144, 3200};
  v.portSelect = 0;
  v.objectCount = 0;
  v.objectText = "Obiekt";
  v.stepDelay = 5000;
  v.mountType = 0;
  v.trim = 5000;
  return v;
}

SettingsRecord RecordOf(const SettingsValues& values) {
  SettingsRecord r;
  for (std::size_t i = 0; i < r.coordinates.size(); ++i) r.coordinates[i] = std::to_string(values.coordinates[i]);
  r.summerTime = values.summerTime;
  for (std::size_t i = 0; i < r.ratios.size(); ++i) r.ratios[i] = std::to_string(values.ratios[i]);
  r.portSelect = values.portSelect;
  r.objectCount = values.objectCount;
  r.objectText = values.objectText;
  r.stepDelay = values.stepDelay;
  r.mountType = values.mountType;
  r.trim = values.trim;
  return r;
}

// The order of the pushes is the file format: 12 coordinates, 1 number, 4 ratios, then 6 single
// items make 23 lines.
std::string FormatSettings(const SettingsRecord& r) {
  std::vector<std::string> lines;
  lines.reserve(kSettingsLines);
  for (const std::string& text : r.coordinates) lines.push_back(FormatTextItem(text));
  lines.push_back(FormatNumberItem(r.summerTime));
  for (const std::string& text : r.ratios) lines.push_back(FormatTextItem(text));
  lines.push_back(FormatNumberItem(r.portSelect));
  lines.push_back(FormatNumberItem(r.objectCount));
  lines.push_back(FormatTextItem(r.objectText));
  lines.push_back(FormatNumberItem(r.stepDelay));
  lines.push_back(FormatNumberItem(r.mountType));
  lines.push_back(FormatNumberItem(r.trim));
  return JoinLines(lines);
}

SettingsRead ParseSettings(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitLines(bytes);
  SettingsRead read;
  read.values = DefaultSettings();
  // A reference, so the pointers below write straight into the result.
  SettingsValues& v = read.values;
  // The places of the number lines, in line order (line 20 is the text).
  int16_t* const numbers[kSettingsLines] = {
      &v.coordinates[0],  &v.coordinates[1],  &v.coordinates[2], &v.coordinates[3], &v.coordinates[4],
      &v.coordinates[5],  &v.coordinates[6],  &v.coordinates[7], &v.coordinates[8], &v.coordinates[9],
      &v.coordinates[10], &v.coordinates[11], &v.summerTime,     &v.ratios[0],      &v.ratios[1],
      &v.ratios[2],       &v.ratios[3],       &v.portSelect,     &v.objectCount,    nullptr,
      &v.stepDelay,       &v.mountType,       &v.trim,
  };
  for (int line = 1; line <= kSettingsLines; ++line) {
    if (static_cast<std::size_t>(line) > lines.size()) {
      read.unusableLines.push_back(line);
      continue;
    }
    const std::string_view text = lines[line - 1];
    if (line == kObjectTextLine) {
      v.objectText = ReadTextItem(text);
      continue;
    }
    const std::optional<int16_t> number = ReadLineNumber(text, kRanges[line - 1]);
    if (number) {
      *numbers[line - 1] = *number;
    } else if (line <= kLastBoxTextLine && ReadNumberItem(text)) {
      read.outOfRangeTexts[line] = ReadTextItem(text);
    } else {
      read.unusableLines.push_back(line);
    }
  }
  return read;
}

}  // namespace storage
