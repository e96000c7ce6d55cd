// Any bytes as tel.dat, dane.dat and align.dat: the readers never crash, every value
// they give lies in its line's range, and what they give writes and reads
// back the same.

#include "storage/align_file.h"
#include "storage/catalogue_file.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Aborting ends the process, which libFuzzer reports as a crash and keeps the input for. Unlike
// assert, it also works in builds that define NDEBUG.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// A text as it comes back from its own item: whole, or without the spaces
// around it; texts that cannot come back are left out of the comparison.
bool SameText(const std::string& read, const std::string& again) {
  if (!storage::TextItemReadsBack(read)) return true;
  return again == read || again == storage::TrimSpaces(read);
}

// Parses the bytes, checks what came out, then writes those values and parses them again. Damaged
// input is no failure here: the parser still has to give usable values for it.
void FuzzSettings(std::string_view bytes) {
  const storage::SettingsRead read = storage::ParseSettings(bytes);
  const storage::SettingsValues& v = read.values;
  const int16_t numbers[] = {v.coordinates[0],
                             v.coordinates[1],
                             v.coordinates[2],
                             v.coordinates[3],
                             v.coordinates[4],
                             v.coordinates[5],
                             v.coordinates[6],
                             v.coordinates[7],
                             v.coordinates[8],
                             v.coordinates[9],
                             v.coordinates[10],
                             v.coordinates[11],
                             v.summerTime,
                             v.ratios[0],
                             v.ratios[1],
                             v.ratios[2],
                             v.ratios[3],
                             v.portSelect,
                             v.objectCount,
                             0,
                             v.stepDelay,
                             v.mountType,
                             v.trim};
  for (int line = 1; line <= storage::kSettingsLines; ++line) {
    if (line == 20) continue;
    const storage::LineRange range = storage::SettingsLineRange(line);
    Check(numbers[line - 1] >= range.minimum && numbers[line - 1] <= range.maximum, "value in its range");
  }
  // Strictly ascending, so a line reported twice fails as well; an empty or one-entry list passes.
  for (std::size_t i = 1; i < read.unusableLines.size(); ++i) {
    Check(read.unusableLines[i - 1] < read.unusableLines[i], "unusable lines ascending");
  }
  // A line end inside the text would split it when written and push the later settings down a
  // line.
  Check(v.objectText.find_first_of("\r\n") == std::string::npos, "a text holds no line end");

  const std::string written = storage::FormatSettings(storage::RecordOf(v));
  const storage::SettingsRead again = storage::ParseSettings(written);
  // The first read may have listed unusable lines, but the values it gave must all be writable, so
  // the second read may list none.
  Check(again.unusableLines.empty(), "what was read writes a whole file");
  Check(again.values.coordinates == v.coordinates && again.values.ratios == v.ratios &&
            again.values.summerTime == v.summerTime && again.values.portSelect == v.portSelect &&
            again.values.objectCount == v.objectCount && again.values.stepDelay == v.stepDelay &&
            again.values.mountType == v.mountType && again.values.trim == v.trim,
        "numbers read back");
  Check(SameText(v.objectText, again.values.objectText), "object text reads back");
}

// With a total, the count of objects is given from outside, as the settings would give it; without
// one, the parser has only the bytes to go by.
void FuzzCatalogue(std::string_view bytes, std::optional<int> total) {
  const storage::CatalogueRead read = storage::ParseCatalogue(bytes, total);
  Check(read.objects >= 0 && read.objects <= storage::kCatalogueCapacity, "objects within capacity");
  Check(read.objects <= read.WholeObjectsInFile(), "no more objects than the file holds");
  Check(read.linesToLastText >= 0 && read.linesToLastText <= read.linesInFile, "text lines within the file");
  // A negative total counts as 0: asked for -5, the parser must give no objects.
  if (total) Check(read.objects <= std::max(*total, 0), "no more than asked");
  Check(read.texts.size() == static_cast<std::size_t>(read.objects) * storage::kTextsPerObject, "seven texts each");

  const std::string written = storage::FormatCatalogue(read.texts);
  // The total is now exactly the number of objects written, so a shortfall in the second read
  // means that writing or parsing lost one.
  const storage::CatalogueRead again = storage::ParseCatalogue(written, read.objects);
  Check(again.objects == read.objects, "the same objects back");
  Check(again.linesInFile == read.objects * storage::kTextsPerObject, "seven lines each");
  for (std::size_t i = 0; i < read.texts.size(); ++i) Check(SameText(read.texts[i], again.texts[i]), "texts back");
}

}  // namespace

// align.dat: a file read whole writes and reads back the same; a damaged one
// always says why.
void FuzzAlignment(std::string_view bytes) {
  const storage::AlignmentFileRead read = storage::ParseAlignmentFile(bytes);
  // Refusing the bytes is a valid outcome, and then there is nothing to write back.
  if (!read.file) {
    Check(!read.error.empty(), "a damaged align.dat says why");
    return;
  }
  Check(read.file->points.size() <= static_cast<std::size_t>(storage::kAlignmentCapacity), "within capacity");
  const storage::AlignmentFileRead again = storage::ParseAlignmentFile(storage::FormatAlignmentFile(*read.file));
  // This check has to come before the lines below, which dereference again.file; likewise the
  // sizes are compared before the loop indexes both lists.
  Check(again.file.has_value(), "align.dat reads back");
  Check(again.file->site == read.file->site, "site reads back");
  Check(again.file->points.size() == read.file->points.size(), "as many stars");
  for (std::size_t i = 0; i < read.file->points.size(); ++i) {
    const storage::StoredAlignmentPoint& a = read.file->points[i];
    const storage::StoredAlignmentPoint& b = again.file->points[i];
    // Compared exactly, with no tolerance: a number that the writer rounded would fail here.
    Check(a.rightAscensionSeconds == b.rightAscensionSeconds && a.declinationRad == b.declinationRad &&
              a.hourAngleRad == b.hourAngleRad && a.axisRaAzRad == b.axisRaAzRad &&
              a.axisDecAltRad == b.axisDecAltRad,
          "star numbers read back");
    // A name holding a line end is left out of the comparison, as the first condition already
    // makes the check pass.
    Check(a.name.find_first_of("\r\n") != std::string::npos || a.name == b.name, "star name reads back");
  }
}

// Each input goes through all three parsers whatever its format, so one corpus serves them all.
// The view does not copy the data, which belongs to the fuzzer and is used only during the call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzSettings(bytes);
  FuzzCatalogue(bytes, std::nullopt);
  FuzzAlignment(bytes);
  // A count from the settings file, chosen by the first bytes.
  if (size >= 2) FuzzCatalogue(bytes.substr(2), static_cast<int16_t>(data[0] | (data[1] << 8)));
  return 0;
}
