/*
 * Sends alignment files through FormatAlignmentFile and back through ParseAlignmentFile, and hands
 * the parser text written by hand where the writer would not make it. A file is a header line, one
 * site line and then a star line for each point, with the name last. The parser gives either a
 * whole file or an error text, so the tests assert read.file, printing read.error, before they
 * look inside. The tests that start from a well-formed file take it from Sample() and change their
 * own copy.
 */
#include "storage/align_file.h"

#include <gtest/gtest.h>

namespace storage {
namespace {

AlignmentFile Sample() {
  AlignmentFile file;
  file.site = {75600.123, 0.9110618695410401, 1, {144, 3200, 144, 3200}};
  file.points.push_back({
      "Wega",
      67320.5,
      0.6769025,
      1.0000000001,
      1.0123456789012345,
      0.6754321,
  });
  // The name is in pieces because a hex escape takes in the hex digits after it: in one piece, A3
  // would run on into the letters a and b. Its spaces, comma and digits show that the name is the
  // rest of the line, not one word.
  file.points.push_back(
      {"\xA3"
       "ab\xEA"
       " d\xB9"
       " 1, 2",
       100.25, -0.3, -0.25, -0.2512, -0.30001});
  return file;
}

TEST(AlignmentFile, RoundTripsExactlyWithCrLf) {
  const std::string bytes = FormatAlignmentFile(Sample());
  // Sixteen characters of header plus CR LF make the 18 bytes.
  EXPECT_EQ(bytes.substr(0, 18), "ORBITRAK align 1\r\n");
  // The first LF after the header must directly follow a CR, so the site line ends in CR LF as
  // well.
  EXPECT_EQ(bytes.find('\n', 18), bytes.find("\r\n", 18) + 1);
  const AlignmentFileRead read = ParseAlignmentFile(bytes);
  ASSERT_TRUE(read.file) << read.error;
  // The numbers go out as text and must come back as the same doubles: 0.9110618695410401 written
  // with fewer digits would fail here.
  EXPECT_EQ(read.file->site, Sample().site);
  EXPECT_EQ(read.file->points, Sample().points);
}

TEST(AlignmentFile, NoPointsAndNamesWithLineBreaks) {
  AlignmentFile file = Sample();
  file.points.clear();
  EXPECT_TRUE(ParseAlignmentFile(FormatAlignmentFile(file)).file->points.empty());
  // CR and LF each become a space, hence two spaces between a and b. Left as they are, they would
  // split the star line in two.
  file.points.push_back({"a\r\nb", 1, 0, 0, 0, 0});
  EXPECT_EQ(ParseAlignmentFile(FormatAlignmentFile(file)).file->points[0].name, "a  b");
}

TEST(AlignmentFile, DamagedFilesGiveNoPointsAndTheReason) {
  const std::string good = FormatAlignmentFile(Sample());
  const std::string site = "ORBITRAK align 1\r\nsite 0 0.5 1 144 3200 144 3200\r\n";
  const std::pair<std::string, const char*> cases[] = {
      {"", "wiersz 1"},
      {"ORBITRAK align 2\r\n", "wiersz 1"},
      {"ORBITRAK align 1\r\n", "wiersz 2"},
      {"ORBITRAK align 1\r\nstar 1 0 0 0 0 x\r\n", "wiersz 2"},
      {"ORBITRAK align 1\r\nsite 0 0.5 1 0 3200 144 3200\r\n", "przekładnia"},
      {"ORBITRAK align 1\r\nsite 0 2.5 1 144 3200 144 3200\r\n", "szerokość"},
      {site + "star 1 0 0 0\r\n", "wiersz 3"},
      {site + "star 1 nan 0 0 0 x\r\n", "deklinacja"},
      {site + "star 1 0 0 1e300 0 x\r\n", "oś Ra/Az"},
      {site + "star 1,5 0 0 0 0 x\r\n", "rektascensja"},
      {site + "planet 1 0 0 0 0 x\r\n", "nieznany wpis"},
      {good.substr(0, good.size() - 30), "wiersz 4"},
  };
  for (const auto& [bytes, reason] : cases) {
    const AlignmentFileRead read = ParseAlignmentFile(bytes);
    EXPECT_FALSE(read.file) << bytes;
    EXPECT_NE(read.error.find(reason), std::string::npos) << bytes << " -> " << read.error;
  }
}

TEST(AlignmentFile, PointsKeepTheirSideOfThePier) {
  AlignmentFile file = Sample();
  // A name that reads like a side word stays the name.
  file.points.push_back({"east 2", 2000, 0.1, -0.5, 2.6415926, 3.0415926, StoredPierSide::West});
  // Name and side contradict each other here: a parser that took the name for the side would give
  // West.
  file.points.push_back({"west", 2000, 0.1, -0.5, 2.6415926, 0.1, StoredPierSide::East});
  const AlignmentFileRead read = ParseAlignmentFile(FormatAlignmentFile(file));
  ASSERT_TRUE(read.file) << read.error;
  EXPECT_EQ(read.file->points, file.points);
  // Sample() fills places 0 and 1, so the two points added here are 2 and 3.
  EXPECT_EQ(read.file->points[2].side, StoredPierSide::West);
  EXPECT_EQ(read.file->points[3].side, StoredPierSide::East);
}

// A file as the program wrote it before the side of the pier: every point
// on the east side, names that begin like a side word kept whole.
TEST(AlignmentFile, AFileWithoutSidesLoadsUnchangedOnTheEastSide) {
  // The header says align 1 just as the present writer's does, so the parser cannot go by it and
  // has to tell the two forms apart from the lines themselves.
  const std::string older =
      "ORBITRAK align 1\r\n"
      "site 75600.123 0.9110618695410401 1 144 3200 144 3200\r\n"
      "star 67320.5 0.6769025 1.0000000001 1.0123456789012345 0.6754321 Wega\r\n"
      "star 100.25 -0.3 -0.25 -0.2512 -0.30001 west 1\r\n";
  const AlignmentFileRead read = ParseAlignmentFile(older);
  ASSERT_TRUE(read.file) << read.error;
  ASSERT_EQ(read.file->points.size(), 2u);
  const StoredAlignmentPoint expected[] = {{"Wega", 67320.5, 0.6769025, 1.0000000001, 1.0123456789012345, 0.6754321},
                                           {"west 1", 100.25, -0.3, -0.25, -0.2512, -0.30001}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.file->points[i], expected[i]) << i;
    EXPECT_EQ(read.file->points[i].side, StoredPierSide::East) << i;
  }
  EXPECT_EQ(read.file->site, Sample().site);
  // Written back, the same points with their side named.
  const AlignmentFileRead again = ParseAlignmentFile(FormatAlignmentFile(*read.file));
  ASSERT_TRUE(again.file) << again.error;
  EXPECT_EQ(again.file->points, read.file->points);
}

// An equatorial site names its kind; a site line from before leaves it to
// the reader, and an unknown word there is a damaged file.
TEST(AlignmentFile, TheSiteSaysWhetherTheMountIsGerman) {
  for (bool german : {true, false}) {
    AlignmentFile file = Sample();
    file.site.german = german;
    const std::string text = FormatAlignmentFile(file);
    // The line end is part of the searched text, so the kind must be the last word on the site
    // line.
    EXPECT_NE(text.find(german ? " 144 3200 144 3200 german\r\n" : " 144 3200 144 3200 fork\r\n"), std::string::npos)
        << text;
    const AlignmentFileRead read = ParseAlignmentFile(text);
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(read.file->site, file.site);
    EXPECT_TRUE(read.file->kindStated);
  }
  const AlignmentFileRead older = ParseAlignmentFile("ORBITRAK align 1\r\nsite 0 0.5 1 144 3200 144 3200\r\n");
  ASSERT_TRUE(older.file) << older.error;
  // The line still loads, but the flag lets a caller tell a kind read from the file from one
  // nobody wrote.
  EXPECT_FALSE(older.file->kindStated);
  // The third number is the mount type. With 0 in place of 1 there is no kind to ask for, so it
  // counts as stated though the line has no word for it.
  const AlignmentFileRead altAz = ParseAlignmentFile("ORBITRAK align 1\r\nsite 0 0.5 0 144 3200 144 3200\r\n");
  ASSERT_TRUE(altAz.file) << altAz.error;
  EXPECT_TRUE(altAz.file->kindStated);
  EXPECT_FALSE(ParseAlignmentFile("ORBITRAK align 1\r\nsite 0 0.5 1 144 3200 144 3200 widelec\r\n").file);
}

TEST(AlignmentFile, HoldsAtMostItsCapacity) {
  AlignmentFile file = Sample();
  file.points.assign(kAlignmentCapacity, file.points[0]);
  EXPECT_TRUE(ParseAlignmentFile(FormatAlignmentFile(file)).file);
  file.points.push_back(file.points[0]);
  // One point over the limit refuses the whole file; it is not cut down to the first
  // kAlignmentCapacity points.
  EXPECT_FALSE(ParseAlignmentFile(FormatAlignmentFile(file)).file);
}

}  // namespace
}  // namespace storage
