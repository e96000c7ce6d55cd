#include "storage/park_file.h"

#include <gtest/gtest.h>

#include <string>

namespace storage {
namespace {

ParkRecord Parked() {
  ParkRecord r;
  r.state = ParkState::Parked;
  r.mountType = 1;
  r.gearRatios = {144, 200, 180, 32767};
  r.axisRaAzRad = -6.283185307179586 * 1.25 + 1e-13;
  r.axisDecAltRad = 1.5707963267948966;
  r.simulated = SimulatedCounts{-1234567890123, 42};
  return r;
}

TEST(ParkFile, EveryStateReadsBackExactly) {
  for (ParkState state : {ParkState::Unparked, ParkState::Parking, ParkState::Parked}) {
    for (bool simulated : {true, false}) {
      ParkRecord r = Parked();
      r.state = state;
      if (!simulated) r.simulated.reset();
      const ParkFileRead read = ParseParkFile(FormatParkFile(r));
      ASSERT_TRUE(read.record) << read.error;
      EXPECT_EQ(*read.record, r);
    }
  }
  const std::string bytes = FormatParkFile(Parked());
  EXPECT_EQ(bytes.substr(0, 17), "ORBITRAK park 1\r\n");
  EXPECT_NE(bytes.find("state parked\r\n"), std::string::npos);
}

// A damaged file, in any line, gives no state (the mount is then aimed by
// hand) and says which line.
TEST(ParkFile, DamagedFilesAreRefusedWithTheLine) {
  const std::string good = FormatParkFile(Parked());
  struct Case {
    std::string bytes;
    const char* line;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const Case cases[] = {
      {"", "wiersz 1"},
      {"ORBITRAK park 2\r\n", "wiersz 1"},
      {good.substr(0, good.find("axes")), "wiersz 4"},  // cut off before the axes
      {replaced("state parked", "state parkd"), "wiersz 2"},
      {replaced("mount 1 ", "mount 1.5 "), "wiersz 3"},
      {replaced(" 32767", " 0"), "wiersz 3"},
      {replaced("axes -", "axes x"), "wiersz 4"},
      {replaced("axes -", "axes 1e300 -"), "wiersz 4"},
      {replaced(" 42", " 42.5"), "wiersz 5"},
      {replaced(" 42", " 42 7"), "wiersz 5"},
      {good + "sim 1 2\r\n", "wiersz 6"},
      {replaced("mount", "axes"), "wiersz 3"},
  };
  for (const Case& c : cases) {
    const ParkFileRead read = ParseParkFile(c.bytes);
    EXPECT_FALSE(read.record) << c.bytes;
    EXPECT_EQ(read.error.rfind(c.line, 0), 0u) << read.error;
  }
}

TEST(ParkFile, ToleratesTrailingEmptyLinesAndLoneLineFeeds) {
  std::string bytes = FormatParkFile(Parked());
  std::string lf;
  for (char c : bytes) {
    if (c != '\r') lf += c;
  }
  for (const std::string& variant : {bytes + "\r\n\r\n", lf}) {
    const ParkFileRead read = ParseParkFile(variant);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, Parked());
  }
}

// A start is parked only on a file that says parked, for the mount kind and
// gear of now; a park cut short, another gear or a damaged file start
// unparked (aimed by hand) and say why.
TEST(ParkStateAtStart, ParkedOnlyWhenTheFileSaysSoForThisMount) {
  const ParkRecord parked = Parked();
  ParkRecord parking = parked;
  parking.state = ParkState::Parking;
  ParkRecord unparked = parked;
  unparked.state = ParkState::Unparked;
  const ParkFileRead good{parked, {}}, cut{parking, {}}, free{unparked, {}}, damaged{std::nullopt, "wiersz 2: x"};
  struct Case {
    const ParkFileRead* read;
    int16_t mountType;
    std::array<int16_t, 4> gear;
    bool parked;
    bool note;
  };
  const std::array<int16_t, 4> gear = parked.gearRatios;
  const Case cases[] = {
      {&good, 1, gear, true, false},    {&good, 2, gear, true, false},  // every type but 0 is equatorial
      {&good, 0, gear, false, true},    {&good, 1, {144, 200, 180, 32766}, false, true},
      {&cut, 1, gear, false, true},     {&free, 1, gear, false, false},
      {&damaged, 1, gear, false, true}, {nullptr, 1, gear, false, false},
  };
  for (const Case& c : cases) {
    const ParkAtStart start = ParkStateAtStart(c.read, c.mountType, c.gear);
    EXPECT_EQ(start.parked, c.parked);
    EXPECT_EQ(!start.note.empty(), c.note) << start.note;
    if (!c.parked) continue;
    EXPECT_EQ(start.axisRaAzRad, parked.axisRaAzRad);
    EXPECT_EQ(start.axisDecAltRad, parked.axisDecAltRad);
    EXPECT_EQ(start.simulated, parked.simulated);
  }
}

// An equatorial mount's line names its kind, and reads back as written.
TEST(ParkFile, TheEquatorialKindIsWrittenAndReadBack) {
  for (bool german : {true, false}) {
    ParkRecord r = Parked();
    r.german = german;
    const std::string text = FormatParkFile(r);
    EXPECT_NE(text.find(german ? "mount 1 144 200 180 32767 german\r\n" : "mount 1 144 200 180 32767 fork\r\n"),
              std::string::npos)
        << text;
    const ParkFileRead read = ParseParkFile(text);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, r);
  }
  ParkRecord altAz = Parked();
  altAz.mountType = 0;
  EXPECT_NE(FormatParkFile(altAz).find("mount 0 144 200 180 32767\r\n"), std::string::npos);
  EXPECT_EQ(*ParseParkFile(FormatParkFile(altAz)).record, altAz);
  EXPECT_FALSE(ParseParkFile("ORBITRAK park 1\r\nstate parked\r\nmount 1 1 1 1 1 widelec\r\naxes 0 0\r\n").record);
}

// A position parked on a German mount is not used on a fork, nor the
// reverse. A file from before the kind was written is of the kind its axes
// fit, else of the kind now.
TEST(ParkStateAtStart, ParkedOnlyOnTheKindItWasParkedOn) {
  const auto older = [](double raAz, double decAlt) {
    return "ORBITRAK park 1\r\nstate parked\r\nmount 1 144 200 180 32767\r\naxes " + std::to_string(raAz) + " " +
           std::to_string(decAlt) + "\r\n";
  };
  ParkRecord german = Parked();
  german.german = true;
  ParkRecord fork = Parked();
  struct Case {
    const char* name;
    std::string file;
    bool germanNow;
    bool parked;
  };
  const Case cases[] = {
      {"GermanOnGerman", FormatParkFile(german), true, true},
      {"GermanOnFork", FormatParkFile(german), false, false},
      {"ForkOnFork", FormatParkFile(fork), false, true},
      {"ForkOnGerman", FormatParkFile(fork), true, false},
      // West of the pier: the Dec axis past the pole only a German mount has.
      {"OlderPastThePoleOnGerman", older(4.0, 2.5), true, true},
      {"OlderPastThePoleOnFork", older(4.0, 2.5), false, false},
      // The Ra axis turned past the half turn about counterweight down that
      // a German mount keeps: a fork's.
      {"OlderTurnedFarOnGerman", older(-7.0, 0.5), true, false},
      {"OlderTurnedFarOnFork", older(-7.0, 0.5), false, true},
      // Counterweight down at the pole fits both: the kind now.
      {"OlderEitherOnGerman", older(1.5707963, 1.5707963), true, true},
      {"OlderEitherOnFork", older(1.5707963, 1.5707963), false, true},
  };
  for (const Case& c : cases) {
    const ParkFileRead read = ParseParkFile(c.file);
    ASSERT_TRUE(read.record) << c.name << ": " << read.error;
    const ParkAtStart start = ParkStateAtStart(&read, 1, german.gearRatios, c.germanNow);
    EXPECT_EQ(start.parked, c.parked) << c.name;
    EXPECT_EQ(start.note.empty(), c.parked) << c.name << ": " << start.note;
  }
}

}  // namespace
}  // namespace storage
