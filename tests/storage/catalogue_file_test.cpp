// dane.dat: seven lines per object, as many objects as asked or as the file holds.

#include "storage/catalogue_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Seven texts, the name first, so in a flat list the second object's name is at index 7.
std::vector<std::string> Object(const std::string& name) { return {name, "1", "2", "3", "-4", "5", "6"}; }

// FormatCatalogue takes the texts of all objects in one flat list, seven after seven, with no
// marks between objects.
std::string FileOf(const std::vector<std::string>& names) {
  std::vector<std::string> texts;
  for (const std::string& n : names) {
    for (const std::string& t : Object(n)) texts.push_back(t);
  }
  return storage::FormatCatalogue(texts);
}

TEST(CatalogueFile, NoObjectsIsAnEmptyFile) {
  EXPECT_EQ(storage::FormatCatalogue({}), "");
  const storage::CatalogueRead read = storage::ParseCatalogue("", 0);
  EXPECT_EQ(read.objects, 0);
  EXPECT_EQ(read.linesInFile, 0);
}

TEST(CatalogueFile, OneObjectIsSevenLines) { EXPECT_EQ(FileOf({"M31"}), "M31\r\n1\r\n2\r\n3\r\n-4\r\n5\r\n6\r\n"); }

TEST(CatalogueFile, ReadsTheCountFromTheTop) {
  const std::string bytes = FileOf({"M1", "M31", "M42", "NGC7000"});
  // A total of zero or less gives no objects, one above the four in the file gives four, and no
  // total at all gives every whole object there is.
  const struct {
    std::optional<int> total;
    int objects;
  } cases[] = {{0, 0}, {-3, 0}, {2, 2}, {4, 4}, {9, 4}, {std::nullopt, 4}};
  for (const auto& c : cases) {
    const storage::CatalogueRead read = storage::ParseCatalogue(bytes, c.total);
    EXPECT_EQ(read.objects, c.objects);
    ASSERT_EQ(read.texts.size(), static_cast<std::size_t>(7 * c.objects));
    if (c.objects >= 2) {
      EXPECT_EQ(read.texts[7], "M31");
    }
    // 4 objects of 7 lines: the count covers the whole file, whatever total was asked for.
    EXPECT_EQ(read.linesInFile, 28);
  }
}

TEST(CatalogueFile, AHalfObjectAtTheEndIsNotRead) {
  // 14 whole lines and 3 more make 17, and 17 / 7 leaves two whole objects.
  std::string bytes = FileOf({"M1", "M31"}) + "M42\r\n5\r\n35\r\n";
  const storage::CatalogueRead read = storage::ParseCatalogue(bytes, std::nullopt);
  EXPECT_EQ(read.objects, 2);
  EXPECT_EQ(read.linesInFile, 17);
  EXPECT_EQ(read.WholeObjectsInFile(), 2);
  EXPECT_EQ(storage::ParseCatalogue(bytes, 3).objects, 2);
}

TEST(CatalogueFile, BlankLinesAtTheEndAreNotText) {
  const std::string bytes = FileOf({"M1"});
  EXPECT_EQ(storage::ParseCatalogue(bytes + "\r\n  \r\n", 1).linesToLastText, 7);
  EXPECT_EQ(storage::ParseCatalogue(bytes + "\r\nM31\r\n", 1).linesToLastText, 9);
  // One name and six empty lines are still seven lines, hence a whole object.
  const storage::CatalogueRead read = storage::ParseCatalogue("M1\r\n\r\n\r\n\r\n\r\n\r\n\r\n", 1);
  EXPECT_EQ(read.objects, 1);  // empty coordinates are texts too
  EXPECT_EQ(read.linesToLastText, 1);
}

TEST(CatalogueFile, NeverMoreThanTheCapacity) {
  std::vector<std::string> names(storage::kCatalogueCapacity + 3, "X");
  const std::string bytes = FileOf(names);
  EXPECT_EQ(storage::ParseCatalogue(bytes, std::nullopt).objects, storage::kCatalogueCapacity);
  // The capacity also overrules a larger total asked for by the caller.
  EXPECT_EQ(storage::ParseCatalogue(bytes, 30000).objects, storage::kCatalogueCapacity);
}

TEST(CatalogueFile, ANameWithACommaReadsBackWhole) {
  const std::string bytes = FileOf({"NGC 7000, AMERYKA PŁN."});
  // Ł is two bytes in this source, so the name has 23 bytes and the two quotes make 25.
  EXPECT_EQ(bytes.substr(0, 25), "\"NGC 7000, AMERYKA PŁN.\"");
  EXPECT_EQ(storage::ParseCatalogue(bytes, 1).texts[0], "NGC 7000, AMERYKA PŁN.");
}

}  // namespace
