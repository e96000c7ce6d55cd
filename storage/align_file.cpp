/*
 * Turns the bytes of align.dat into an AlignmentFile and back. Reading takes the header, then the
 * site line, then the star lines, and each line is eaten word by word through one WordLine, so the
 * calls that read fields must follow the order in which the writer puts them. The first bad line
 * ends the parse and drops everything read before it. The keywords and the header are constants
 * used by both directions, which keeps written files readable.
 */
#include "storage/align_file.h"

#include "storage/line_items.h"

#include <cmath>

namespace storage {

namespace {

constexpr std::string_view kHeader = "ORBITRAK align 1";
constexpr double kHalfPi = 1.57079632679489661923;
// Wide enough for almost 16 whole turns (100 / 2 pi), so hour angles and axis angles need not be
// brought into one turn before they are stored.
constexpr double kLargestAngleRad = 100.0;

AlignmentFileRead Damaged(std::string why) { return {std::nullopt, std::move(why)}; }

// Takes the fields up to the fourth gear ratio and leaves the rest of the line, where the kind may
// stand, to the caller. A number in range but not whole, such as 1.5, gives nullopt with no
// message set here, so the caller supplies one.
std::optional<AlignmentSite> ReadSite(WordLine& line) {
  AlignmentSite site;
  const auto longitude = line.Number("długość geograficzna", -86400, 86400);
  const auto latitude = line.Number("szerokość geograficzna", -kHalfPi, kHalfPi);
  const auto mountType = line.Number("typ montażu", -32768, 32767);
  if (!longitude || !latitude || !mountType || *mountType != std::floor(*mountType)) return std::nullopt;
  site.longitudeSeconds = *longitude;
  site.latitudeRad = *latitude;
  site.mountType = static_cast<int16_t>(*mountType);
  for (int16_t& ratio : site.gearRatios) {
    const auto value = line.Number("przekładnia", 1, 32767);
    if (!value || *value != std::floor(*value)) return std::nullopt;
    ratio = static_cast<int16_t>(*value);
  }
  return site;
}

constexpr std::string_view kGerman = "german";
constexpr std::string_view kFork = "fork";

constexpr std::string_view kEast = "east";
constexpr std::string_view kWest = "west";

std::optional<StoredAlignmentPoint> ReadPoint(WordLine& line) {
  StoredAlignmentPoint p;
  // The first word is looked at on a copy, and line.rest moves on only if it is a side. In "star
  // 3600 ..." the word 3600 is no side, so it is still there to be read as the right ascension and
  // the point stays on the east side.
  std::string_view ahead = line.rest;
  const std::string_view side = NextWord(ahead);
  if (side == kEast || side == kWest) {
    p.side = side == kWest ? StoredPierSide::West : StoredPierSide::East;
    line.rest = ahead;
  }
  const auto ra = line.Number("rektascensja", 0, 86400);
  const auto dec = line.Number("deklinacja", -kHalfPi, kHalfPi);
  const auto hourAngle = line.Number("kąt godzinny", -kLargestAngleRad, kLargestAngleRad);
  const auto axisRaAz = line.Number("oś Ra/Az", -kLargestAngleRad, kLargestAngleRad);
  const auto axisDecAlt = line.Number("oś Dec/Alt", -kLargestAngleRad, kLargestAngleRad);
  if (!ra || !dec || !hourAngle || !axisRaAz || !axisDecAlt) return std::nullopt;
  p.rightAscensionSeconds = *ra;
  p.declinationRad = *dec;
  p.hourAngleRad = *hourAngle;
  p.axisRaAzRad = *axisRaAz;
  p.axisDecAltRad = *axisDecAlt;
  // Just one character goes, the separator before the name; further spaces stay part of the name.
  // A line that ends after the numbers gives an empty name, and the test keeps remove_prefix off
  // an empty view.
  if (!line.rest.empty()) line.rest.remove_prefix(1);
  p.name = std::string(line.rest);
  return p;
}

}  // namespace

AlignmentFileRead ParseAlignmentFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitLines(bytes);
  if (lines.empty() || TrimSpaces(lines[0]) != kHeader) {
    return Damaged("wiersz 1: brak nagłówka \"" + std::string(kHeader) + "\"");
  }
  // Blank lines are forgiven only at the end of the file. One between two stars has an empty key
  // and is refused as an unknown entry.
  std::size_t count = lines.size();
  while (count > 1 && TrimSpaces(lines[count - 1]).empty()) --count;
  AlignmentFile file;
  for (std::size_t i = 1; i < count; ++i) {
    WordLine line{lines[i], static_cast<int>(i + 1), {}};
    const std::string_view key = NextWord(line.rest);
    if (i == 1) {
      if (key != "site") return Damaged("wiersz 2: brak wiersza \"site\" (miejsce, montaż, przekładnie)");
      const std::optional<AlignmentSite> site = ReadSite(line);
      if (!site) return Damaged(line.error.empty() ? "wiersz 2: zły typ montażu lub przekładnia" : line.error);
      file.site = *site;
      const std::string_view kind = NextWord(line.rest);
      const bool written = kind == kGerman || kind == kFork;
      if ((!written && !kind.empty()) || !TrimSpaces(line.rest).empty())
        return Damaged("wiersz 2: nadmiarowy tekst na końcu");
      // An alt-azimuth site (type 0) has no kind to state, so it counts as stated without the
      // word. Type 1 with no word gives false.
      file.kindStated = written || site->mountType == 0;
      file.site.german = kind == kGerman;
      continue;
    }
    if (key != "star")
      return Damaged("wiersz " + std::to_string(i + 1) + ": nieznany wpis \"" + std::string(key) + "\"");
    // Tested before the point is read: with 100 points held, the next star line is refused, not
    // silently dropped.
    if (file.points.size() >= static_cast<std::size_t>(kAlignmentCapacity)) {
      return Damaged("wiersz " + std::to_string(i + 1) + ": więcej niż " + std::to_string(kAlignmentCapacity) +
                     " gwiazd");
    }
    const std::optional<StoredAlignmentPoint> point = ReadPoint(line);
    if (!point) return Damaged(line.error);
    file.points.push_back(*point);
  }
  // A file with nothing after its header never enters the loop, so the missing site line has to be
  // caught here.
  if (count < 2) return Damaged("wiersz 2: brak wiersza \"site\" (miejsce, montaż, przekładnie)");
  return {file, {}};
}

std::string FormatAlignmentFile(const AlignmentFile& file) {
  std::vector<std::string> lines;
  lines.emplace_back(kHeader);
  const AlignmentSite& s = file.site;
  std::string site = "site " + ExactNumberText(s.longitudeSeconds) + " " + ExactNumberText(s.latitudeRad) + " " +
                     std::to_string(s.mountType);
  for (int16_t ratio : s.gearRatios) site += " " + std::to_string(ratio);
  // kindStated is not looked at: an equatorial site whose kind was left open is written as "fork",
  // and the next read takes it as stated.
  if (s.mountType != 0) site += " " + std::string(s.german ? kGerman : kFork);
  lines.push_back(site);
  for (const StoredAlignmentPoint& p : file.points) {
    std::string name = p.name;
    // A line break inside a name would split the star line in two, and the second half would make
    // the whole file unreadable.
    for (char& c : name) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    const std::string_view side = p.side == StoredPierSide::West ? kWest : kEast;
    lines.push_back("star " + std::string(side) + " " + ExactNumberText(p.rightAscensionSeconds) + " " +
                    ExactNumberText(p.declinationRad) + " " + ExactNumberText(p.hourAngleRad) + " " +
                    ExactNumberText(p.axisRaAzRad) + " " + ExactNumberText(p.axisDecAltRad) + " " + name);
  }
  return JoinLines(lines);
}

}  // namespace storage
