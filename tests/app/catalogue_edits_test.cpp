// The catalogue editor's refusals, the base indices after edits, the
// capacity, the starter catalogue and a save that fails.

#include "data_files_fixture.h"
#include "sky/numeric.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the catalogue editor through its controls against real files, then compares the list, the
// state in memory, the bytes on disk and the status message. An object takes seven consecutive
// slots, its name and six coordinates, so entry e starts at base 7 * e both in the catalogue array
// and in the file's lines. Editor writes its files and starts the controller at once, while
// Starter begins without files and leaves the start to the test. The parameterized suites cover
// refused edits and the two bases, which must follow their objects through insertions and
// deletions.
struct Editor : ControllerFixture {
  explicit Editor(const std::vector<CatalogueObject>& objects, int count = -1) {
    // Must come before StartUp, which loads what is on disk. A negative count stands for the
    // number of objects given.
    WriteCatalogue(*this, objects, count < 0 ? static_cast<int>(objects.size()) : count);
    // The hook keeps a pointer to this fixture, so an Editor has to stay where it was built. Set
    // before StartUp, it catches the messages of the start too.
    controller.status().SetHook([this](const QString& m) { message = m; });
    controller.StartUp();
  }
  app::Controls& c() { return controller.controls(); }
  // Adds under this name whatever the six coordinate boxes hold at the moment; a test that cares
  // about them fills them first.
  void Add(const QString& name) {
    c().Combo1.TypeText(name);
    c().Command1.Click();
  }
  QString message;
};

// A refused edit changes nothing, in memory or on disk, and says why.
struct Refusal {
  const char* name;
  std::function<void(Editor&)> act;
  // A fragment of the expected message, in UTF-8; the test looks for it anywhere in the text.
  const char* says;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedEdit : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedEdit, ChangesNothingAndSaysWhy) {
  Editor f({{"M1"}, {"M31"}});
  // auto makes a copy here, not a reference, so the comparison after the act is with the old
  // contents.
  const auto catalogue = f.controller.state().catalogue;
  const QStringList names = f.c().Combo1.items();
  const std::string settings = f.ReadFile("tel.dat");
  const std::string file = f.ReadFile("dane.dat");
  const QString ra1 = f.c().RA1.text();
  GetParam().act(f);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8(GetParam().says))) << f.message.toStdString();
  EXPECT_EQ(f.controller.state().catalogue, catalogue);
  EXPECT_EQ(f.c().Combo1.items(), names);
  EXPECT_EQ(f.controller.state().objectCount.value(), 2);
  EXPECT_EQ(f.ReadFile("tel.dat"), settings);
  EXPECT_EQ(f.ReadFile("dane.dat"), file);
  EXPECT_EQ(f.c().RA1.text(), ra1);
  // The next edit that goes through clears the message.
  for (app::TextBox* box : {&f.c().RA1, &f.c().RA2, &f.c().RA3, &f.c().De1, &f.c().De2, &f.c().De3}) {
    // Some cases leave a quote or a foreign character in a box, which would get this add refused
    // as well; plain digits in all six let it through.
    box->TypeText("5");
  }
  f.c().Combo1.TypeText("M42");
  f.c().Command1.Click();
  EXPECT_FALSE(f.message.contains(QString::fromUtf8(GetParam().says))) << f.message.toStdString();
  EXPECT_EQ(f.controller.state().objectCount.value(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, RefusedEdit,
    testing::Values(
        Refusal{"EnterWithNothingSelected", [](Editor& f) { f.c().Command3.Click(); }, "Wprowadź do sterowania"},
        Refusal{"EnterAfterTyping",
                [](Editor& f) {
                  f.c().Combo1.SetListIndex(1);
                  f.c().Combo1.TypeText("M3");  // typing leaves no item selected
                  f.c().Command3.Click();
                },
                "wybierz obiekt"},
        Refusal{"DeleteWithNothingSelected", [](Editor& f) { f.c().Command2.Click(); }, "Usuń"},
        Refusal{"AddWithAnEmptyName", [](Editor& f) { f.Add("   "); }, "wpisz nazwę"},
        Refusal{"AddWithAQuoteInTheName", [](Editor& f) { f.Add("M\"31"); }, "cudzysłowu"},
        Refusal{"AddWithANameOutsideTheCodePage", [](Editor& f) { f.Add(QString::fromUtf8("M31 ★")); }, "Windows-1250"},
        Refusal{"AddWithAQuoteInACoordinate",
                [](Editor& f) {
                  f.c().RA2.TypeText("\"5");
                  f.Add("M42");
                },
                "RA2"},
        Refusal{"AddWithACoordinateOutsideTheCodePage",
                [](Editor& f) {
                  f.c().De3.TypeText(QString::fromUtf8("5″"));
                  f.Add("M42");
                },
                "De3"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// With 1426 objects loaded, ZZZ becomes number 1427 and starts at slot 7 * 1426 = 9982; the next
// add is refused and the count stays. A file with 1428 objects still loads whole, but nothing can
// be added to it.
TEST(Catalogue, TheEditorStopsAt1427ObjectsAndAFileMayHold1428) {
  std::vector<CatalogueObject> objects;
  // The numbers run from 10000 to 11425, all five digits long, so the names sort as text in the
  // order they are made and ZZZ lands behind them.
  for (int e = 0; e < 1426; ++e) objects.push_back({"OBJ" + std::to_string(10000 + e)});
  Editor f(objects);
  f.Add("ZZZ");
  EXPECT_EQ(f.controller.state().objectCount.value(), 1427);
  EXPECT_EQ(f.controller.state().catalogue[7 * 1426], "ZZZ");
  EXPECT_EQ(FileLines(f, "dane.dat").size(), 7u * 1427);
  f.Add("AAA");
  EXPECT_EQ(f.controller.state().objectCount.value(), 1427);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("pełny"))) << f.message.toStdString();

  // The vector still holds the 1426 objects it started with, as the add went to the editor alone;
  // two more make 1428.
  objects.push_back({"ZZZ1"});
  objects.push_back({"ZZZ2"});
  Editor full(objects);
  EXPECT_EQ(full.controller.state().objectCount.value(), 1428);
  EXPECT_EQ(full.c().Combo1.items().size(), 1428);
  full.Add("AAA");
  EXPECT_EQ(full.controller.state().objectCount.value(), 1428);
  // Index 1427 is the last of 1428 entries, so there is no following entry to move down: its
  // slots, from 7 * 1427 = 9989 on, must simply end up blank.
  full.c().Combo1.SetListIndex(1427);
  full.c().Command2.Click();  // deleting the very last object stays inside the array
  EXPECT_EQ(full.controller.state().objectCount.value(), 1427);
  EXPECT_TRUE(full.controller.state().catalogue[7 * 1427].isEmpty());
}

// Where selectedBase and lastGoodBase stand after deleting an object of A, B, C, D.
struct BaseCase {
  const char* name;
  // Seven times the list index; -7 stands for no object.
  int16_t base;
  // A list index, not a base: 2 is C, whose base is 14.
  int deleted;
  int16_t after;
};

void PrintTo(const BaseCase& b, std::ostream* os) { *os << b.name; }

class BaseAfterDelete : public testing::TestWithParam<BaseCase> {};

// With base 14 (C), deleting entry 1 moves C down to 7, deleting entry 2 takes C itself away and
// leaves -7, and deleting entry 3 changes nothing. Both bases get the same start value and must
// come out alike.
TEST_P(BaseAfterDelete, NamesTheSameObjectOrNone) {
  const BaseCase& b = GetParam();
  Editor f({{"A"}, {"B"}, {"C"}, {"D"}});
  f.controller.state().selectedBase = b.base;
  f.controller.state().lastGoodBase = b.base;
  // As a tracking tick leaves them: naming an object, 0 included.
  f.controller.state().selectedBaseSet = true;
  // Without the flags a base of 0 would count as the start value and stay 0 when entry 0 is
  // deleted, as the StartBase cases show; with them it becomes -7.
  f.controller.state().lastGoodBaseSet = true;
  f.c().Combo1.SetListIndex(b.deleted);
  f.c().Command2.Click();
  EXPECT_EQ(f.controller.state().selectedBase, b.after);
  EXPECT_EQ(f.controller.state().lastGoodBase, b.after);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BaseAfterDelete,
                         testing::Values(BaseCase{"AfterTheDeletedShiftsDown", 14, 1, 7},
                                         BaseCase{"TheDeletedNamesNone", 14, 2, -7},
                                         BaseCase{"BeforeTheDeletedStays", 14, 3, 14},
                                         BaseCase{"FirstDeleted", 0, 0, -7}, BaseCase{"LastShiftsDown", 21, 0, 14},
                                         BaseCase{"NoneStaysNone", -7, 0, -7}),
                         [](const testing::TestParamInfo<BaseCase>& info) { return std::string(info.param.name); });

// BA takes entry 2, so C moves from slot 14 to 21 and its base goes with it, while B in front of
// the insertion keeps 7.
TEST(Catalogue, AnInsertionBeforeAnObjectMovesItsBaseWithIt) {
  Editor f({{"A"}, {"B"}, {"C"}});
  f.controller.state().selectedBase = 7;   // B
  f.controller.state().lastGoodBase = 14;  // C
  f.Add("BA");                             // between B and C
  EXPECT_EQ(f.controller.state().selectedBase, 7);
  EXPECT_EQ(f.controller.state().lastGoodBase, 21);
  EXPECT_EQ(f.controller.state().catalogue[21], "C");
}

// The deletion has to carry the last good base along: Vega stands at 14, drops to 7 when entry 0
// goes, and the refusal then selects list item 7 / 7 = 1. A base left at 14 would point past the
// two remaining objects.
TEST(Catalogue, ARefusalAfterADeletionFallsBackToTheObjectLastTracked) {
  // Vega and Arcturus stand high over Poland on 2004-07-03 at 22:00; an
  // object at -80 degrees never rises there.
  Editor f({{"ARKTUR", {"14", "15", "39", "19", "10", "57"}},
            {"POLUDNIE", {"12", "0", "0", "-80", "0", "0"}},
            {"WEGA", {"18", "36", "56", "38", "47", "1"}}});
  auto& c = f.c();
  c.Combo1.SetListIndex(2);
  c.Command3.Click();
  // This tick has to run before the drive goes on: it puts the model on Vega, so the next one
  // finds the mount on its object and records the base as good.
  f.controller.ControlTick();  // drive off: the model follows Vega
  f.lastPort->status = 0x00;   // drive on
  f.controller.ControlTick();  // tracking Vega
  ASSERT_EQ(f.controller.state().lastGoodBase, 14);
  c.Combo1.SetListIndex(0);
  c.Command2.Click();  // Arcturus goes; Vega is now list item 1
  c.Combo1.SetListIndex(0);
  c.Command3.Click();  // the object that never rises
  f.controller.ControlTick();
  EXPECT_TRUE(c.Text21.visible());
  EXPECT_EQ(c.Combo1.listIndex(), 1);
  EXPECT_EQ(c.RA1.text(), "18");
  EXPECT_EQ(c.De1.text(), "38");
}

// Before any tracking tick the bases hold their start value, which stands
// for the first entry of the list, whatever the editor adds or deletes.
struct StartBaseCase {
  const char* name;
  std::function<void(Editor&)> edit;
  // The name expected at the head of the list after the edit, which need not be the object added
  // first.
  const char* firstEntry;
};

void PrintTo(const StartBaseCase& b, std::ostream* os) { *os << b.name; }

class StartBase : public testing::TestWithParam<StartBaseCase> {};

// Sets hours, minutes and degrees through their scroll bars, then adds; the bars go first because
// the add stores the boxes as they stand. The other three coordinates keep what they held.
void AddWithCoordinates(Editor& f, const QString& name, int h, int m, int d) {
  auto& c = f.c();
  c.VScroll7.SetValue(h), c.VScroll8.SetValue(m), c.VScroll10.SetValue(d);
  f.Add(name);
}

// The catalogue starts empty and both bases stay 0 through the edits, since no tick has set them
// yet. The refusal must then select whatever is first by now: DENEB, put in front of VEGA, or
// ALTAIR, left alone after VEGA goes.
TEST_P(StartBase, TheFirstRefusalStillSelectsTheFirstEntry) {
  const StartBaseCase& b = GetParam();
  Editor f({});
  b.edit(f);
  auto& c = f.c();
  EXPECT_EQ(f.controller.state().selectedBase, 0);
  EXPECT_EQ(f.controller.state().lastGoodBase, 0);
  // Only the boxes change here, no entry does, so the fallback shows in De1 losing its -80 to the
  // first entry's degrees.
  c.VScroll10.SetValue(-80);  // never rises here
  f.lastPort->status = 0x00;  // drive on
  f.controller.ControlTick();
  EXPECT_TRUE(c.Text21.visible());
  EXPECT_EQ(c.Combo1.listIndex(), 0);
  EXPECT_EQ(c.Combo1.text(), b.firstEntry);
  // Slot 0 holds the name of entry 0 and slot 1 its hours.
  EXPECT_EQ(c.RA1.text(), f.controller.state().catalogue[1]);
  EXPECT_NE(c.De1.text(), "-80");
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StartBase,
                         testing::Values(StartBaseCase{"AddedBeforeTheFirst",
                                                       [](Editor& f) {
                                                         AddWithCoordinates(f, "VEGA", 18, 37, 38);
                                                         AddWithCoordinates(f, "DENEB", 20, 42, 45);
                                                       },
                                                       "DENEB"},
                                         StartBaseCase{"FirstDeleted",
                                                       [](Editor& f) {
                                                         AddWithCoordinates(f, "VEGA", 18, 37, 38);
                                                         AddWithCoordinates(f, "ALTAIR", 19, 50, 8);
                                                         // ALTAIR sorts in front, so VEGA, though added
                                                         // first, is item 1.
                                                         f.c().Combo1.SetListIndex(1);
                                                         f.c().Command2.Click();  // VEGA goes
                                                       },
                                                       "ALTAIR"}),
                         [](const testing::TestParamInfo<StartBaseCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Catalogue, AFailedCatalogueSaveKeepsTheCountOfTheFileOnDisk) {
  Editor f({{"M1"}});
  ASSERT_TRUE(QFile::remove(f.PathOf("dane.dat")));
  // A directory under the file's name makes the save fail whatever rights the test runs with.
  ASSERT_TRUE(QDir().mkdir(f.PathOf("dane.dat")));  // no save can replace it
  f.Add("M31");
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("Nie można zapisać"))) << f.message.toStdString();
  EXPECT_EQ(f.controller.state().objectCount.value(), 2);  // the window keeps the object
  // The settings keep 1, the count from before the failed save, although the window already shows
  // two objects.
  EXPECT_EQ(storage::ParseSettings(f.ReadFile("tel.dat")).values.objectCount, 1);
}

// Sets the starter up but doesn't call StartUp, so that a test can first put a catalogue in place.
// The starter's bytes are kept for an exact comparison with the file written.
struct Starter : ControllerFixture {
  Starter() : ControllerFixture(QLocale::c(), DataFiles::None) {
    // The literal after \xA3 is split on purpose: a hex escape takes in every hex digit that
    // follows, and A, B, E and D would all be read as part of it.
    starter = CatalogueFile({{"ALBIREO", {"19", "30", "43", "27", "57", "35"}},
                             {"\xA3"
                              "ABEDZ",
                              {"1", "2", "3", "4", "5", "6"}},  // "ŁABEDZ" in Windows-1250
                             {"M13"}});
    WriteFile("starter.dat", starter);
    controller.settings().SetStarterCatalogue(PathOf("starter.dat"));
    controller.status().SetHook([this](const QString& m) { message = m; });
  }
  std::string starter;
  QString message;
};

TEST(Catalogue, AFirstStartWritesTheStarterCatalogueAndItsCount) {
  Starter f;
  f.controller.StartUp();
  EXPECT_EQ(f.ReadFile("dane.dat"), f.starter);
  EXPECT_EQ(f.controller.state().objectCount.value(), 3);
  EXPECT_EQ(f.controller.controls().Combo1.items(), (QStringList{"ALBIREO", QString::fromUtf8("ŁABEDZ"), "M13"}));
  EXPECT_EQ(storage::ParseSettings(f.ReadFile("tel.dat")).values.objectCount, 3);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("Utworzono katalog startowy dane.dat (3 obiekty)")))
      << f.message.toStdString();
}

// The catalogue here exists but is empty. It is the file's presence that counts, not its contents,
// so it stays empty and no starter message appears.
TEST(Catalogue, AnExistingCatalogueIsNeverReplacedByTheStarter) {
  Starter f;
  WriteCatalogue(f, {}, 0);
  f.controller.StartUp();
  EXPECT_EQ(f.ReadFile("dane.dat"), "");
  EXPECT_TRUE(f.controller.controls().Combo1.items().isEmpty());
  EXPECT_FALSE(f.message.contains("startowy"));
}

}  // namespace

namespace {

TEST(Catalogue, TheProgramsOwnStarterCatalogueLoadsWhole) {
  WindowFixture f(QLocale::c(), DataFiles::None);  // the window registers the artwork's resources
  f.controller.settings().SetStarterCatalogue(QStringLiteral(":/catalogue/starter.dat"));
  // Opened only after the fixture is built, since the resource can't be found until the window has
  // registered it.
  QFile resource(QStringLiteral(":/catalogue/starter.dat"));
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
  const std::string bytes = resource.readAll().toStdString();
  const std::size_t lines = storage::SplitLines(bytes).size();
  ASSERT_GT(lines, 0u);
  // A remainder would mean an incomplete object at the end and shift the count taken from lines /
  // 7.
  EXPECT_EQ(lines % 7, 0u);
  f.controller.StartUp();
  EXPECT_EQ(f.ReadFile("dane.dat"), bytes);
  EXPECT_EQ(f.controller.state().objectCount.value(), static_cast<double>(lines / 7));
  EXPECT_EQ(f.controller.controls().Combo1.items().size(), static_cast<qsizetype>(lines / 7));
  EXPECT_FALSE(f.Exists("dane.dat.bad"));
  // Every entry reads as the Windows program would hold it: a name and six numbers.
  for (std::size_t e = 0; e < lines / 7; ++e) {
    EXPECT_FALSE(f.controller.state().catalogue[7 * e].isEmpty()) << e;
    // Slot 0 of each entry is the name checked above; slots 1 to 6 must read as numbers with a
    // point as the decimal sign.
    for (int j = 1; j <= 6; ++j) {
      EXPECT_TRUE(sky::ReadNumber(f.controller.state().catalogue[7 * e + j].toStdString(), '.').has_value()) << e;
    }
  }
}

}  // namespace
