/*
 * Turns park.dat into a ParkRecord and back, and decides at start whether the recorded position
 * still applies. ParseParkFile gives up at the first fault and returns no record, so a half-read
 * one cannot reach ParkStateAtStart. That function compares the record with the mount type, kind
 * and gear in use, and hands the axes on only when all of them agree. Reader and writer share the
 * header, state names and kind words, but the line order is spelled out in both and must be
 * changed in both.
 */
#include "storage/park_file.h"

#include "storage/line_items.h"

#include <cmath>
#include <vector>

namespace storage {

namespace {

constexpr std::string_view kHeader = "ORBITRAK park 1";
constexpr std::string_view kGerman = "german";
constexpr std::string_view kFork = "fork";
constexpr double kPi = 3.14159265358979323846;
// About 16 turns either way, which leaves room for an Ra/Az angle that is not reduced to one turn.
constexpr double kLargestAngleRad = 100.0;
// Counters of a simulated axis: far more than any gear can turn in a night.
constexpr double kLargestCount = 1e15;

struct StateName {
  ParkState state;
  std::string_view name;
};
constexpr StateName kStateNames[] = {
    {ParkState::Unparked, "unparked"}, {ParkState::Parking, "parking"}, {ParkState::Parked, "parked"}};

ParkFileRead Damaged(std::string why) { return {std::nullopt, std::move(why)}; }

std::string LineFault(int line, const std::string& what) { return "wiersz " + std::to_string(line) + ": " + what; }

// False for a missing number too, so callers may dereference the value once this has passed.
bool Whole(const std::optional<double>& v) { return v && *v == std::floor(*v); }

// The rest of a line after its numbers must be empty.
bool Ended(WordLine& line) { return TrimSpaces(line.rest).empty(); }

}  // namespace

ParkFileRead ParseParkFile(std::string_view bytes) {
  std::vector<std::string_view> lines = SplitLines(bytes);
  while (!lines.empty() && TrimSpaces(lines.back()).empty()) lines.pop_back();
  // Blank lines at the end are already gone, so a file of nothing but blank lines fails here as a
  // missing header.
  if (lines.empty() || TrimSpaces(lines[0]) != kHeader) {
    return Damaged(LineFault(1, "brak nagłówka \"" + std::string(kHeader) + "\""));
  }
  static constexpr std::string_view kKeys[] = {"state", "mount", "axes", "sim"};
  if (lines.size() < 4) return Damaged(LineFault(static_cast<int>(lines.size()) + 1, "plik urwany"));
  // Four lines without the simulated counters, five with them.
  if (lines.size() > 5) return Damaged(LineFault(6, "nadmiarowy wiersz"));
  ParkRecord record;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    WordLine line{lines[i], number, {}};
    const std::string_view key = NextWord(line.rest);
    if (key != kKeys[i - 1])
      return Damaged(LineFault(number, "oczekiwano wpisu \"" + std::string(kKeys[i - 1]) + "\""));
    if (key == "state") {
      const std::string_view name = NextWord(line.rest);
      bool known = false;
      for (const StateName& s : kStateNames) {
        if (s.name == name) {
          record.state = s.state;
          known = true;
        }
      }
      if (!known) return Damaged(LineFault(number, "nieznany stan \"" + std::string(name) + "\""));
    } else if (key == "mount") {
      const auto type = line.Number("typ montażu", -32768, 32767);
      // A word such as "1.5" lies in range, so Number leaves no error and the fault is worded
      // here; otherwise Number's own message is passed on.
      if (!Whole(type)) return Damaged(line.error.empty() ? LineFault(number, "zły typ montażu") : line.error);
      record.mountType = static_cast<int16_t>(*type);
      for (int16_t& ratio : record.gearRatios) {
        const auto value = line.Number("przekładnia", 1, 32767);
        if (!Whole(value)) return Damaged(line.error.empty() ? LineFault(number, "zła przekładnia") : line.error);
        ratio = static_cast<int16_t>(*value);
      }
      const std::string_view kind = NextWord(line.rest);
      const bool written = kind == kGerman || kind == kFork;
      if (!written && !kind.empty()) return Damaged(LineFault(number, "nieznany rodzaj montażu"));
      // Type 0 has no kind to state. Any other type without the word is left open, for
      // RecordIsGerman to settle from the axes.
      record.kindStated = written || record.mountType == 0;
      record.german = kind == kGerman;
    } else if (key == "axes") {
      const auto raAz = line.Number("oś Ra/Az", -kLargestAngleRad, kLargestAngleRad);
      const auto decAlt = line.Number("oś Dec/Alt", -kLargestAngleRad, kLargestAngleRad);
      // Both words are read before the test; if both are bad, the message is about the first.
      if (!raAz || !decAlt) return Damaged(line.error);
      record.axisRaAzRad = *raAz;
      record.axisDecAltRad = *decAlt;
    } else {
      const auto raAz = line.Number("licznik osi Ra/Az", -kLargestCount, kLargestCount);
      const auto decAlt = line.Number("licznik osi Dec/Alt", -kLargestCount, kLargestCount);
      if (!Whole(raAz) || !Whole(decAlt)) {
        return Damaged(line.error.empty() ? LineFault(number, "licznik kroków nie jest liczbą całkowitą") : line.error);
      }
      // Whole counts up to 1e15 are below 2^53, so the double held them exactly and the cast loses
      // nothing.
      record.simulated = SimulatedCounts{static_cast<int64_t>(*raAz), static_cast<int64_t>(*decAlt)};
    }
    if (!Ended(line)) return Damaged(LineFault(number, "nadmiarowy tekst na końcu"));
  }
  return {record, {}};
}

// Writes the lines in the order ParseParkFile demands. Type 1 with ratios 144, 3200, 144, 3200 and
// the German kind gives "mount 1 144 3200 144 3200 german".
std::string FormatParkFile(const ParkRecord& record) {
  std::vector<std::string> lines;
  lines.emplace_back(kHeader);
  for (const StateName& s : kStateNames) {
    if (s.state == record.state) lines.push_back("state " + std::string(s.name));
  }
  std::string mount = "mount " + std::to_string(record.mountType);
  for (int16_t ratio : record.gearRatios) mount += " " + std::to_string(ratio);
  if (record.mountType != 0) mount += " " + std::string(record.german ? kGerman : kFork);
  lines.push_back(mount);
  lines.push_back("axes " + ExactNumberText(record.axisRaAzRad) + " " + ExactNumberText(record.axisDecAltRad));
  if (record.simulated) {
    lines.push_back("sim " + std::to_string(record.simulated->raAz) + " " + std::to_string(record.simulated->decAlt));
  }
  return JoinLines(lines);
}

namespace {

// The kind an equatorial record is of: as written, or for an older file the
// kind its axes fit, else the kind now.
bool RecordIsGerman(const ParkRecord& r, bool germanNow) {
  // Only an equatorial record gets here. The Dec test comes first, so a Dec of 1.6 (over 1.571)
  // means German whatever the Ra axis says.
  if (r.kindStated) return r.german;
  // A German mount's Dec axis stands past the pole on the West side; a
  // fork's never does. A German mount's Ra axis stays within half a turn of
  // counterweight down; a fork's may turn any amount.
  if (std::fabs(r.axisDecAltRad) > kPi / 2) return true;
  // The half turn is measured from pi/2: an Ra of 5.0 is 3.43 away, over 3.14, so a fork; 4.0 is
  // 2.43 away and decides nothing.
  if (std::fabs(r.axisRaAzRad - kPi / 2) > kPi) return false;
  return germanNow;
}

}  // namespace

ParkAtStart ParkStateAtStart(const ParkFileRead* read, int16_t mountType, const std::array<int16_t, 4>& gearRatios,
                             bool german) {
  ParkAtStart start;
  // Without a file the mount is simply unparked, and there is no note.
  if (read == nullptr) return start;
  if (!read->record) {
    start.note = "park.dat uszkodzony (" + read->error + "): montaż niezaparkowany, ustaw teleskop ręcznie";
    return start;
  }
  const ParkRecord& r = *read->record;
  switch (r.state) {
    case ParkState::Unparked:
      return start;
    case ParkState::Parking:
      start.note = "Parkowanie nie zostało ukończone: montaż niezaparkowany, ustaw teleskop ręcznie";
      return start;
    case ParkState::Parked:
      break;
  }
  // Mount type 0 is alt-azimuth, every other value equatorial.
  const bool altAzimuth = mountType == 0;
  // Types are compared only as zero or not zero, so two different equatorial types still match.
  // The kind counts only for equatorial mounts; passing the present kind as the fallback makes an
  // undecided older record match.
  const bool sameKind = (r.mountType == 0) == altAzimuth && (altAzimuth || RecordIsGerman(r, german) == german);
  if (!sameKind || r.gearRatios != gearRatios) {
    start.note =
        "Montaż zaparkowano przy innym typie montażu (lub rodzaju: niemiecki) lub przekładni: montaż "
        "niezaparkowany, ustaw teleskop ręcznie";
    return start;
  }
  // The one path that sets parked. The earlier returns leave the axes at zero, so a caller must
  // look at parked before using them.
  start.parked = true;
  start.axisRaAzRad = r.axisRaAzRad;
  start.axisDecAltRad = r.axisDecAltRad;
  start.simulated = r.simulated;
  return start;
}

}  // namespace storage
