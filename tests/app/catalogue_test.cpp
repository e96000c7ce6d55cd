// The object catalogue: dane.dat, Combo1's list and the editor's buttons.

#include "data_files_fixture.h"
#include "storage/data_files.h"

#include <gtest/gtest.h>

namespace {

// Six strings in the order RA1, RA2, RA3, De1, De2, De3, so the "-5" lands in De1. Tests that care
// only about names rely on this default.
const std::vector<std::string> kCoordinates{"5", "35", "17", "-5", "23", "28"};

// Types a name and six coordinates and presses "Wpisz".
void Add(ControllerFixture& f, const QString& name, const std::vector<std::string>& coordinates = kCoordinates) {
  auto& c = f.controller.controls();
  // The order of this array is also the order of the six lines that follow the name in dane.dat.
  // Swapping two boxes here would break the checks on file lines and catalogue slots. The loop
  // below indexes the strings unchecked, so a caller must pass at least six.
  app::TextBox* boxes[6] = {&c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3};
  for (int j = 0; j < 6; ++j) boxes[j]->TypeText(QString::fromStdString(coordinates[j]));
  c.Combo1.TypeText(name);
  c.Command1.Click();
}

QStringList Names(const ControllerFixture& f) {
  // The cast only lets a const fixture reach the controls; the list is read and not changed.
  return const_cast<ControllerFixture&>(f).controller.controls().Combo1.items();
}

// Reads the count back from tel.dat on disk and not from the controller's state, so a test sees
// what was really saved at that moment.
int SettingsCount(const ControllerFixture& f) {
  return storage::ParseSettings(f.ReadFile("tel.dat")).values.objectCount;
}

// A controller already started on a catalogue whose saved count agrees with its objects. Tests
// that need a wrong count, a damaged file or no file build a plain ControllerFixture and call
// StartUp themselves.
struct Started : ControllerFixture {
  explicit Started(const std::vector<CatalogueObject>& objects = {}) {
    WriteCatalogue(*this, objects, static_cast<int>(objects.size()));
    // The hook is set before StartUp so that messages given while loading are caught too. It
    // captures this object's address, so a copy would still report to the original.
    controller.status().SetHook([this](const QString& m) { message = m; });
    controller.StartUp();
  }
  // Holds only the latest status text, since each new message overwrites it. A check that some
  // words are absent therefore speaks of the last message alone.
  QString message;
};

TEST(Catalogue, AddingToAnEmptyCatalogueWritesSevenLinesAndTheCount) {
  Started f;
  Add(f, "M31", {"0", "42", "44", "41", "16", "9"});
  EXPECT_EQ(f.ReadFile("dane.dat"), "M31\r\n0\r\n42\r\n44\r\n41\r\n16\r\n9\r\n");
  EXPECT_EQ(Names(f), QStringList{"M31"});
  EXPECT_EQ(f.controller.state().objectCount.value(), 1);
  EXPECT_EQ(SettingsCount(f), 1);                            // at once, not only at shut-down
  // The catalogue is one flat array with seven slots to an object: object k has its name at 7k and
  // its coordinates at 7k+1 to 7k+6. With one object, slot 7 is where the next name would be.
  EXPECT_TRUE(f.controller.state().catalogue[7].isEmpty());  // the empty name after the last object
}

TEST(Catalogue, AnObjectGoesToItsPlaceByOrdinalOrder) {
  Started f({{"M1"}, {"M31"}, {"NGC7000"}});
  // M42 sorts after M31 ('4' after '3') and before NGC7000 ('M' before 'N'), so it becomes object
  // 2 at slot 14. NGC7000 moves from 14 to 21, and the empty name that ends the catalogue is then
  // at 28.
  Add(f, "M42", {"5", "35", "17", "-5", "23", "28"});
  const auto& cat = f.controller.state().catalogue;
  EXPECT_EQ(cat[14], "M42");
  EXPECT_EQ(cat[15], "5");
  EXPECT_EQ(cat[21], "NGC7000");
  EXPECT_TRUE(cat[28].isEmpty());
  // The file is checked apart from the state, because the insertion must reach both: four objects
  // of seven lines make 28.
  const std::vector<std::string> lines = FileLines(f, "dane.dat");
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "M1");
  EXPECT_EQ(lines[7], "M31");
  EXPECT_EQ(lines[14], "M42");
  EXPECT_EQ(lines[21], "NGC7000");
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31", "M42", "NGC7000"}));
  EXPECT_EQ(SettingsCount(f), 4);
}

TEST(Catalogue, ANameIsStoredInUpperCaseAndTheNewEntryIsSelected) {
  // Blanks at the ends are dropped and those inside are kept. The Polish letters check that
  // upper-casing reaches beyond ASCII.
  const std::pair<QString, QString> cases[] = {
      {"m 42", "M 42"},
      {QString::fromUtf8("  żuraw ą  "), QString::fromUtf8("ŻURAW Ą")},
      {QString::fromUtf8("łódź"), QString::fromUtf8("ŁÓDŹ")},
  };
  for (const auto& [typed, stored] : cases) {
    Started f({{"A"}});
    Add(f, typed);
    EXPECT_EQ(f.controller.state().catalogue[7], stored);
    EXPECT_EQ(Names(f), (QStringList{"A", stored}));
    EXPECT_EQ(f.controller.controls().Combo1.listIndex(), 1);
    EXPECT_EQ(f.controller.controls().Combo1.text(), stored);
    // The file holds the name in its own encoding, so the line is compared with the encoded bytes
    // and not with UTF-8 text.
    EXPECT_EQ(FileLines(f, "dane.dat")[7], *storage::EncodeText(stored));
  }
}

// The entry just added is the one "Wprowadź do sterowania" and "Usuń" act on.
TEST(Catalogue, TheEntryJustAddedCanBeEnteredAtOnce) {
  Started f({{"M1", {"5", "34", "32", "22", "0", "52"}}, {"M42"}});
  Add(f, "m31", {"0", "42", "44", "41", "16", "9"});
  auto& c = f.controller.controls();
  // Add left M31's values in the boxes, so they are overwritten with zeros first. The 42 and 41
  // found afterwards can then only have come from the catalogue entry at slot 7.
  for (auto* box : {&c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3}) box->TypeText("0");
  c.Command3.Click();
  EXPECT_EQ(f.controller.state().selectedBase, 7);
  EXPECT_EQ(c.RA2.text(), "42");
  EXPECT_EQ(c.De1.text(), "41");
}

// Typing the exact name of an entry, in any case, chooses it, as a choice
// from the list would.
struct TypedChoice {
  // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  const char* typed;
  void (*act)(app::Controls&);
  QStringList namesAfter;
  // What RA2 shows after the action: the entry's own minutes if it was entered for control, or the
  // "7" typed beforehand if the action leaves the boxes alone.
  const char* raMinutesAfter;
};

// GoogleTest finds this overload by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const TypedChoice& t, std::ostream* os) { *os << t.name; }

class TypedName : public testing::TestWithParam<TypedChoice> {};

TEST_P(TypedName, ChoosesTheEntryOfThatName) {
  const TypedChoice& t = GetParam();
  Started f({{"M1", {"5", "34", "32", "22", "0", "52"}}, {"M31", {"0", "42", "44", "41", "16", "9"}}, {"M42"}});
  auto& c = f.controller.controls();
  // A marker that matches neither M1's 34 nor M31's 42, so the final text tells whether the
  // coordinates were loaded.
  c.RA2.TypeText("7");
  c.Combo1.TypeText(QString::fromUtf8(t.typed));
  t.act(c);
  EXPECT_EQ(Names(f), t.namesAfter);
  EXPECT_EQ(c.RA2.text(), t.raMinutesAfter);
  // This is the refusal given when no entry is chosen; its absence shows that the typed name was
  // enough, with no SetListIndex call.
  EXPECT_FALSE(f.message.contains(QString::fromUtf8("wybierz obiekt"))) << f.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, TypedName,
    testing::Values(TypedChoice{"EnterLowerCase", "m31", [](app::Controls& c) { c.Command3.Click(); },
                                QStringList{"M1", "M31", "M42"}, "42"},
                    TypedChoice{"EnterWithBlanks", " M1 ", [](app::Controls& c) { c.Command3.Click(); },
                                QStringList{"M1", "M31", "M42"}, "34"},
                    TypedChoice{"DeleteMixedCase", "m31", [](app::Controls& c) { c.Command2.Click(); },
                                QStringList{"M1", "M42"}, "7"}),
    [](const testing::TestParamInfo<TypedChoice>& info) { return std::string(info.param.name); });

// A name already in the list is not added again silently: the first press
// says so and changes nothing; a second press of "Wpisz" adds the second
// object, before the first.
TEST(Catalogue, ADuplicateNameAsksForASecondPressAndGoesBeforeTheFirst) {
  Started f({{"M1"}, {"M31", {"0", "42", "44", "41", "16", "9"}}, {"M42"}});
  const std::string before = f.ReadFile("dane.dat");
  // The coordinates differ from those of the stored M31, so the two objects can be told apart once
  // both are in the list.
  Add(f, "m31", {"1", "2", "3", "4", "5", "6"});
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31", "M42"}));
  EXPECT_EQ(f.ReadFile("dane.dat"), before);
  EXPECT_TRUE(f.message.contains("M31")) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("jeszcze raz"))) << f.message.toStdString();

  // Nothing is typed again: the name and coordinates still in the boxes are what the second press
  // stores. The new object takes slot 7, with "1" at slot 8, and the older one moves to 14, with
  // its "0" at 15.
  f.controller.controls().Command1.Click();  // yes, a second one
  const auto& cat = f.controller.state().catalogue;
  EXPECT_EQ(cat[7], "M31");
  EXPECT_EQ(cat[8], "1");
  EXPECT_EQ(cat[14], "M31");
  EXPECT_EQ(cat[15], "0");
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31", "M31", "M42"}));
  EXPECT_EQ(f.controller.controls().Combo1.listIndex(), 1);  // the new one
  EXPECT_FALSE(f.message.contains(QString::fromUtf8("jeszcze raz"))) << f.message.toStdString();
}

// The second press confirms only the press just before it: another action
// in between, or another name, asks again.
TEST(Catalogue, ADuplicateIsConfirmedOnlyByTheNextPress) {
  Started f({{"M1"}, {"M31"}});
  auto& c = f.controller.controls();
  Add(f, "M31");
  c.Command3.Click();  // "Wprowadź do sterowania" in between
  // Entering for control dropped the pending question, so this press counts as a first one and
  // asks again.
  c.Command1.Click();
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31"}));
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("jeszcze raz"))) << f.message.toStdString();
  Add(f, "M1");  // another name
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31"}));
  // The question about M1 replaced the one about M31, so M31 has to be asked about once more.
  Add(f, "M31");
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31"}));
  // Typing alone does not cancel the question, and "m31" counts as the same name as "M31", so the
  // next press adds the duplicate.
  c.Combo1.TypeText("m31");  // the same name typed again still confirms
  c.Command1.Click();
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31", "M31"}));
}

TEST(Catalogue, DeletingTheOnlyObjectLeavesAnEmptyFile) {
  Started f({{"M31"}});
  auto& c = f.controller.controls();
  c.Combo1.SetListIndex(0);
  c.Command2.Click();
  EXPECT_TRUE(Names(f).isEmpty());
  EXPECT_EQ(f.controller.state().objectCount.value(), 0);
  EXPECT_TRUE(f.controller.state().catalogue[0].isEmpty());
  // An empty catalogue is an existing file of no bytes. A missing file is a different case, which
  // start-up reports to the operator.
  EXPECT_TRUE(f.Exists("dane.dat"));
  EXPECT_EQ(f.ReadFile("dane.dat"), "");
  EXPECT_EQ(SettingsCount(f), 0);
}

TEST(Catalogue, DeletingMovesTheLaterObjectsDown) {
  Started f({{"A"}, {"B"}, {"C"}, {"D"}});
  auto& c = f.controller.controls();
  // Index 1 is B at slot 7. Removing it moves C from 14 to 7 and D from 21 to 14, and slot 21 must
  // become the empty name that ends the catalogue.
  c.Combo1.SetListIndex(1);
  c.Command2.Click();
  EXPECT_EQ(Names(f), (QStringList{"A", "C", "D"}));
  const std::vector<std::string> lines = FileLines(f, "dane.dat");
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[7], "C");
  EXPECT_EQ(lines[14], "D");
  EXPECT_TRUE(f.controller.state().catalogue[21].isEmpty());
}

// A count behind the file (a run killed between the saves of dane.dat and
// tel.dat, or an older copy's count) loses no object.
TEST(Catalogue, ACountThatDisagreesWithTheFileLoadsEveryObjectAndIsWrittenRight) {
  const struct {
    int objects;
    // The count stored in tel.dat, which is tried both below and above the real number. The pair
    // 150 and 0 shows that a zero count does not mean an empty catalogue.
    int count;
  } cases[] = {{4, 2}, {4, 3}, {150, 0}, {2, 5}};
  for (const auto& c : cases) {
    ControllerFixture f;
    std::vector<CatalogueObject> objects;
    QStringList names;
    for (int e = 0; e < c.objects; ++e) {
      objects.push_back({"M" + std::to_string(100 + e)});
      names << QString::fromStdString(objects.back().name);
    }
    WriteCatalogue(f, objects, c.count);
    // Kept to show that start-up corrects tel.dat alone and leaves the catalogue's bytes as they
    // were.
    const std::string file = f.ReadFile("dane.dat");
    QString message;
    f.controller.status().SetHook([&](const QString& m) { message = m; });
    f.controller.StartUp();
    EXPECT_EQ(Names(f), names) << c.count;
    EXPECT_EQ(f.controller.state().objectCount.value(), c.objects);
    EXPECT_TRUE(f.controller.state().catalogue[7 * c.objects].isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("tel.dat podawał %1").arg(c.count))) << message.toStdString();
    EXPECT_EQ(SettingsCount(f), c.objects) << "written at once, not only at shut-down";
    EXPECT_EQ(f.ReadFile("dane.dat"), file);
    EXPECT_FALSE(f.Exists("dane.dat.bad"));  // nothing in dane.dat is damaged
  }
}

TEST(Catalogue, AFileShorterThanTheCountLoadsItsWholeObjects) {
  ControllerFixture f;
  WriteCatalogue(f, {{"M1"}, {"M31"}}, 5);
  // Two objects give 14 lines and the tail two more: 16 lines hold two whole objects, and the name
  // M42 must not reach the list.
  const std::string file = f.ReadFile("dane.dat") + "M42\r\n5\r\n";  // half an object
  f.WriteFile("dane.dat", file);
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31"}));
  EXPECT_EQ(f.controller.state().objectCount.value(), 2);
  EXPECT_TRUE(message.contains(QString::fromUtf8("5 obiektów"))) << message.toStdString();
  // The whole file is kept under this name, half object included, so the lines that were not
  // loaded are not lost.
  EXPECT_EQ(f.ReadFile("dane.dat.bad"), file);
  f.controller.ShutDown();
  EXPECT_EQ(SettingsCount(f), 2);
}

// The message counts in Polish: "0 obiektów z 1 wiersza", "1 obiekt z 9 wierszy".
TEST(Catalogue, TheMessageOfAFileCutShortCountsInPolish) {
  struct Case {
    std::string extra;
    const char* said;
  };
  // A lone "M42" line is one line and no whole object; seven lines before it make eight lines and
  // one object. The two cases also need different Polish forms for both nouns.
  for (const Case& c : {Case{"", "wczytano 0 obiektów z 1 wiersza pliku"},
                        Case{"M1\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", "wczytano 1 obiekt z 8 wierszy pliku"}}) {
    ControllerFixture f;
    f.WriteFile("dane.dat", c.extra + "M42\r\n");
    QString message;
    f.controller.status().SetHook([&](const QString& m) { message = m; });
    f.controller.StartUp();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
    f.controller.ShutDown();
  }
}

TEST(Catalogue, BlankLinesAfterTheLastObjectAreQuietlyLeftOut) {
  ControllerFixture f;
  WriteCatalogue(f, {{"M1"}, {"M31"}}, 2);
  // This adds two surplus lines, as many as the half object in the cut-short test, but blank ones
  // do not count as damage and no .bad copy is made.
  f.WriteFile("dane.dat", f.ReadFile("dane.dat") + "\r\n\r\n");
  f.controller.StartUp();
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31"}));
  EXPECT_FALSE(f.Exists("dane.dat.bad"));
}

TEST(Catalogue, WithoutACountEveryWholeObjectIsLoaded) {
  // The test writes dane.dat alone, so the number of objects has to come from its length: 21 lines
  // make three.
  ControllerFixture f(QLocale::c(), DataFiles::None);
  f.WriteFile("dane.dat", CatalogueFile({{"M1"}, {"M31"}, {"M42"}}));  // a catalogue copied alone
  f.controller.StartUp();
  EXPECT_EQ(Names(f), (QStringList{"M1", "M31", "M42"}));
  EXPECT_EQ(f.controller.state().objectCount.value(), 3);
  EXPECT_FALSE(f.Exists("dane.dat.bad"));
}

TEST(Catalogue, WithoutACatalogueFileTheCatalogueIsEmptyAndSaysSo) {
  ControllerFixture f;
  // Writes a count of 3 before the catalogue is removed, to show that a count without a file
  // creates no objects.
  WriteCatalogue(f, {}, 3);
  QFile::remove(f.PathOf("dane.dat"));
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  EXPECT_TRUE(Names(f).isEmpty());
  EXPECT_EQ(f.controller.state().objectCount.value(), 0);
  EXPECT_TRUE(message.contains("Nie znaleziono katalogu")) << message.toStdString();
}

TEST(Catalogue, AWindowsCatalogueReadsUnchangedAndKeepsTheListInTheFilesOrder) {
  ControllerFixture f(QLocale::c(), DataFiles::None);
  // Hand-edited: lower case, Polish letters and a hyphen, not in the list's order.
  const std::string file = CatalogueFile({{"\xAF"
                                           "URAW",
                                           {"1", "2", "3", "4", "5", "6"}},
                                          {"alfa-1", {"7", "8", "9", "10", "11", "12"}},
                                          {"ARKTUR", {"14", "15", "39", "19", "10", "23"}}});
  f.WriteFile("dane.dat", file);
  f.controller.StartUp();
  auto& c = f.controller.controls();
  // Ordinal order would put ARKTUR first and ŻURAW last. Loading does not sort, so a list index
  // still matches the object's place in the file.
  EXPECT_EQ(Names(f), (QStringList{QString::fromUtf8("ŻURAW"), "alfa-1", "ARKTUR"}));
  for (int i = 0; i < 3; ++i) {
    c.Combo1.SetListIndex(i);
    c.Command3.Click();
    EXPECT_EQ(c.RA1.text(), f.controller.state().catalogue[7 * i + 1]) << i;
    EXPECT_EQ(f.controller.state().selectedBase, 7 * i);
  }
  c.Combo1.SetListIndex(1);
  c.Command2.Click();
  EXPECT_EQ(Names(f), (QStringList{QString::fromUtf8("ŻURAW"), "ARKTUR"}));
  EXPECT_EQ(FileLines(f, "dane.dat")[0],
            "\xAF"
            "URAW");  // written back byte for byte
  EXPECT_EQ(FileLines(f, "dane.dat")[7], "ARKTUR");
}

TEST(Catalogue, ANameWithACommaIsQuotedAndReadsBackIntact) {
  Started f;
  Add(f, "ngc 7000, ameryka");
  EXPECT_EQ(FileLines(f, "dane.dat")[0], "\"NGC 7000, AMERYKA\"");
  f.controller.ShutDown();
  // A second controller on the same folder shares no state with the first, so the name it lists
  // must have been read from the file. The folder has to be set before StartUp.
  ControllerFixture g(QLocale::c(), DataFiles::None);
  g.controller.settings().SetDataFolder(f.dataFolder.path());
  g.controller.StartUp();
  EXPECT_EQ(Names(g), QStringList{"NGC 7000, AMERYKA"});
}

TEST(Catalogue, EnteringAnObjectSetsTheBoxesAndBarsAndHidesTheNotice) {
  // The second object holds values no bar can show (30, -120 and 61) and an "x" that is no number.
  Started f({{"M31", {"0", "42", "44", "41", "16", "9"}}, {"DZIWNY", {"30", "5", "x", "-120", "5", "61"}}});
  auto& c = f.controller.controls();
  // Made visible first, so that the check below proves that entering an object hides it.
  c.Text21.SetVisible(true);
  c.Combo1.SetListIndex(0);
  c.Command3.Click();
  EXPECT_FALSE(c.Text21.visible());
  EXPECT_EQ(c.RA2.text(), "42");
  EXPECT_EQ(c.VScroll8.value(), 42);
  EXPECT_EQ(c.De1.text(), "41");
  EXPECT_EQ(c.VScroll10.value(), 41);
  // Stored values outside the bars' ranges: the text as stored, the bar at its end.
  c.Combo1.SetListIndex(1);
  c.Command3.Click();
  // The text box keeps the stored text while the bar stops at its nearest end: 30 gives 23, -120
  // gives -89 and 61 gives 59. For the "x" only the text is checked.
  EXPECT_EQ(c.RA1.text(), "30");
  EXPECT_EQ(c.VScroll7.value(), 23);
  EXPECT_EQ(c.RA3.text(), "x");
  EXPECT_EQ(c.De1.text(), "-120");
  EXPECT_EQ(c.VScroll10.value(), -89);
  EXPECT_EQ(c.De3.text(), "61");
  EXPECT_EQ(c.VScroll12.value(), 59);
  EXPECT_EQ(f.controller.state().selectedBase, 7);
}

}  // namespace
