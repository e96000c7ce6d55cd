// tel.dat through the controller: start-up reads it into the window, shut-down
// writes it back; defaults, messages and .bad copies for what cannot be used.

#include "data_files_fixture.h"
#include "storage/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every box text, bar value, check box and option button, and the state the
// settings carry, by name.
std::map<std::string, std::string> Snapshot(app::Controller& controller) {
  // The map is keyed by control name, so two snapshots can be compared whole and a mismatch shows
  // which control differs. Each control matches the cast for its own kind, and one of any other
  // kind leaves no entry.
  std::map<std::string, std::string> out;
  for (app::Control* control : controller.controls().all()) {
    if (auto* box = dynamic_cast<app::TextBox*>(control)) out[box->name()] = box->text().toStdString();
    if (auto* bar = dynamic_cast<app::ScrollBar*>(control)) out[bar->name()] = std::to_string(bar->value());
    if (auto* check = dynamic_cast<app::CheckBox*>(control)) out[check->name()] = std::to_string(check->value());
    if (auto* option = dynamic_cast<app::OptionButton*>(control)) out[option->name()] = option->value() ? "on" : "off";
    if (auto* combo = dynamic_cast<app::ComboBox*>(control)) out[combo->name()] = combo->text().toStdString();
  }
  // These values sit in the state rather than in a control, so a restart that restored only the
  // window would still show up here as a difference.
  const app::ControllerState& s = controller.state();
  out["summerTime"] = std::to_string(s.sky.summerTime.value());
  out["portSelect"] = std::to_string(s.port.portSelect);
  out["statusPort"] = std::to_string(s.port.statusPort.value());
  out["dataPort"] = std::to_string(s.port.dataPort.value());
  out["stepDelay"] = std::to_string(s.steps.stepDelay);
  out["mountType"] = std::to_string(s.mountType);
  out["siderealGain"] = std::to_string(s.constants.siderealGain.value());
  out["objectCount"] = std::to_string(s.objectCount.value());
  out["radPerStepDecAlt"] = std::to_string(s.geometry.radPerStepDecAlt);
  out["modelAzimuth"] = std::to_string(s.model.modelAzimuth.value());
  return out;
}

// A second start on the first one's files.
struct Restart : ControllerFixture {
  // The folder and the config path have to be set before StartUp(), because that is where tel.dat
  // is read. DataFiles::None is passed because the files to read are the first fixture's.
  explicit Restart(const ControllerFixture& first) : ControllerFixture(QLocale::c(), DataFiles::None) {
    controller.settings().SetDataFolder(first.dataFolder.path());
    controller.settings().SetConfigFile(first.controller.settings().ConfigPath());
    controller.StartUp();
  }
};

// The hook is set before StartUp() so that the start-up message is caught. Each call overwrites
// the string, so the checks below look at the latest message only.
TEST(Settings, AFirstStartUsesDefaultsAnObserverCanUseAndSaysSo) {
  ControllerFixture f(QLocale::c(), DataFiles::None);
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& c = f.controller.controls();
  // Bars whose box shows their plain value. VScroll15 and VScroll19 are left out because their
  // boxes show something derived: Text13 a port name, Text18 the sidereal gain.
  const std::pair<app::TextBox*, app::ScrollBar*> pairs[] = {
      {&c.L1, &c.VScroll1},     {&c.L2, &c.VScroll2},     {&c.L3, &c.VScroll3},      {&c.W1, &c.VScroll4},
      {&c.W2, &c.VScroll5},     {&c.W3, &c.VScroll6},     {&c.RA1, &c.VScroll7},     {&c.RA2, &c.VScroll8},
      {&c.RA3, &c.VScroll9},    {&c.De1, &c.VScroll10},   {&c.De2, &c.VScroll11},    {&c.De3, &c.VScroll12},
      {&c.Text4, &c.VScroll13}, {&c.Text5, &c.VScroll14}, {&c.Text14, &c.VScroll16}, {&c.Text15, &c.VScroll17},
      {&c.Text19, &c.VScroll18}};
  for (auto [box, bar] : pairs) EXPECT_EQ(box->text(), QString::number(bar->value())) << box->name();
  EXPECT_EQ(c.VScroll1.value(), 21);
  EXPECT_EQ(c.VScroll4.value(), 52);
  EXPECT_EQ(c.VScroll5.value(), 14);
  EXPECT_EQ(c.VScroll10.value(), 0);
  EXPECT_EQ(c.VScroll13.value(), 144);
  EXPECT_EQ(c.VScroll14.value(), 3200);
  EXPECT_EQ(c.VScroll16.value(), 144);
  EXPECT_EQ(c.VScroll17.value(), 3200);
  EXPECT_EQ(c.VScroll18.value(), 5000);
  EXPECT_EQ(c.VScroll19.value(), 5000);
  EXPECT_EQ(c.Text13.text(), "LPT1");
  // 889 is the status register of LPT1, one above its data register at 888. For LPT2 the same pair
  // is 633 and 632.
  EXPECT_EQ(f.controller.state().port.statusPort.value(), 889);
  EXPECT_TRUE(c.Option1.value());
  EXPECT_EQ(c.Check1.value(), 0);
  EXPECT_EQ(c.Combo1.text(), "Obiekt");
  EXPECT_TRUE(c.Combo1.items().isEmpty());
  EXPECT_EQ(f.controller.state().objectCount.value(), 0);
  // The default trim of 5000 is the middle of its scale and multiplies the gain by exactly 1, so
  // the comparison can be exact.
  EXPECT_EQ(f.controller.state().constants.siderealGain.value(), 236.555368);
  EXPECT_FALSE(f.controller.inputsUnreadable());
  EXPECT_TRUE(message.contains(QString::fromUtf8("Brak pliku ustawień"))) << message.toStdString();
  EXPECT_TRUE(message.contains("tel.dat"));

  EXPECT_FALSE(f.Exists("tel.dat"));  // start-up writes nothing
  EXPECT_FALSE(f.Exists("dane.dat"));
  // Saving straight after a first start must give the same bytes as SettingsLines(), which ties
  // the defaults in the program to the lines the other tests start from.
  f.controller.ShutDown();
  EXPECT_EQ(f.ReadFile("tel.dat"), LinesFile(SettingsLines()));
}

TEST(Settings, WrittenAndReadBackEverythingIsTheSameButThePortBar) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  const std::pair<app::ScrollBar*, int> moves[] = {
      {&c.VScroll1, 359},  {&c.VScroll2, 7},   {&c.VScroll3, 59}, {&c.VScroll4, -33},    {&c.VScroll5, -59},
      {&c.VScroll6, 12},   {&c.VScroll7, 23},  {&c.VScroll8, 1},  {&c.VScroll9, 2},      {&c.VScroll10, -89},
      {&c.VScroll11, 3},   {&c.VScroll12, -4}, {&c.VScroll13, 1}, {&c.VScroll14, 32767}, {&c.VScroll16, 90},
      {&c.VScroll17, 400}, {&c.VScroll18, 17}, {&c.VScroll15, 1}};
  // SetValue() has to report success here. A refused value would leave the bar where it was, and
  // the comparison after the restart would then prove nothing about it.
  for (auto [bar, value] : moves) ASSERT_TRUE(bar->SetValue(value)) << bar->name();
  c.Option2.Click();
  c.Check1.Click();
  c.Combo1.TypeText("Wega");
  f.controller.ControlTick();
  // Taken before ShutDown(), so it holds the state that the file is written from.
  const auto before = Snapshot(f.controller);
  f.controller.ShutDown();

  Restart g(f);
  auto after = Snapshot(g.controller);
  EXPECT_EQ(after["VScroll15"], "0");  // the port bar stays where the design puts it
  // The one expected difference has just been checked by itself. Copying the old value over it
  // lets the rest of the map be compared in one go, so a control added later is covered without a
  // change here.
  after["VScroll15"] = before.at("VScroll15");
  EXPECT_EQ(after, before);
  // The second start is on LPT2 although its port bar reads 0: the port comes from the stored
  // line, not from the bar.
  EXPECT_EQ(g.port.Describe(), "LPT2: rejestrator");
}

TEST(Settings, PortTwoSelectsLpt2WhileThePortBarStaysAtZero) {
  ControllerFixture f;
  std::vector<std::string> lines = SettingsLines();
  lines[17] = " 1 ";
  f.WriteFile("tel.dat", LinesFile(lines));
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EXPECT_EQ(c.Text13.text(), "LPT2");
  EXPECT_EQ(c.VScroll15.value(), 0);
  EXPECT_EQ(f.controller.state().port.statusPort.value(), 633);
  EXPECT_EQ(f.controller.state().port.dataPort.value(), 632);
  EXPECT_EQ(f.port.Describe(), "LPT2: rejestrator");  // the stored port is live at once
  // Start-up may have left entries of its own. With the journal emptied, its front is the first
  // port access of the tick, which must go to the LPT2 status register.
  f.journal->clear();
  f.controller.ControlTick();
  EXPECT_EQ(f.journal->front(), "read 633");
  // The bar stands at 0 while the port is LPT2. Going to 1 agrees with the port already in use,
  // and only the step back to 0 is a change that selects LPT1.
  c.VScroll15.SetValue(1);
  EXPECT_EQ(c.Text13.text(), "LPT2");
  c.VScroll15.SetValue(0);
  EXPECT_EQ(c.Text13.text(), "LPT1");
  EXPECT_EQ(f.port.Describe(), "LPT1: rejestrator");
}

TEST(Settings, TheDecAltElectronicRatioShowsWithItsStepAngle) {
  ControllerFixture f;
  std::vector<std::string> lines = SettingsLines();
  lines[16] = "200";
  f.WriteFile("tel.dat", LinesFile(lines));
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EXPECT_EQ(c.VScroll17.value(), 200);
  EXPECT_EQ(c.Text15.text(), "200");
  EXPECT_EQ(c.Text17.text(), "45");  // 1296000 arc-seconds over 144 x 200 steps
}

TEST(Settings, TheMountTypeSwitchesItsOptionButton) {
  // Each type gets a fixture of its own, since the file is read at start-up. Both buttons are
  // checked, because exactly one of them may be on.
  for (int type : {0, 1}) {
    ControllerFixture f;
    std::vector<std::string> lines = SettingsLines();
    lines[21] = storage::FormatNumberItem(type);
    f.WriteFile("tel.dat", LinesFile(lines));
    f.controller.StartUp();
    EXPECT_EQ(f.controller.state().mountType, type);
    EXPECT_EQ(f.controller.controls().Option1.value(), type == 0);
    EXPECT_EQ(f.controller.controls().Option2.value(), type == 1);
  }
}

TEST(Settings, SummerTimeTwoLeavesTheBoxGrayedAndCountsAsOne) {
  ControllerFixture f;
  std::vector<std::string> lines = SettingsLines();
  lines[12] = " 2 ";
  f.WriteFile("tel.dat", LinesFile(lines));
  f.controller.StartUp();
  EXPECT_EQ(f.controller.controls().Check1.value(), 2);
  EXPECT_EQ(f.controller.state().sky.summerTime.value(), 1);
}

TEST(Settings, TheTrimGivesTheSiderealGain) {
  // The gain runs from 7/8 to 9/8 of its middle value: trim 0 gives 0.875 x 236.555368 =
  // 206.985947, and trim 10000 gives 1.125 x 236.555368 = 266.124789.
  const std::pair<int, double> cases[] = {{0, 0.875 * 236.555368}, {5000, 236.555368}, {10000, 1.125 * 236.555368}};
  for (auto [trim, gain] : cases) {
    ControllerFixture f;
    std::vector<std::string> lines = SettingsLines();
    lines[22] = storage::FormatNumberItem(trim);
    f.WriteFile("tel.dat", LinesFile(lines));
    f.controller.StartUp();
    EXPECT_DOUBLE_EQ(f.controller.state().constants.siderealGain.value(), gain) << trim;
    EXPECT_EQ(f.controller.controls().VScroll19.value(), trim);
    // The box holds the gain as text, so it is compared with a tolerance and not digit for digit.
    EXPECT_NEAR(f.controller.controls().Text18.text().toDouble(), gain, 1e-9);
  }
}

TEST(Settings, TheObjectTextComesBackWithoutSurroundingSpacesAndPolishLettersByteForByte) {
  const std::pair<QString, QString> cases[] = {
      {"  M 31  ", "M 31"},
      {"", ""},
      {QString::fromUtf8("Łódź, ąęść"), QString::fromUtf8("Łódź, ąęść")},
  };
  for (const auto& [typed, back] : cases) {
    ControllerFixture f;
    f.controller.StartUp();
    f.controller.controls().Combo1.TypeText(typed);
    f.controller.ShutDown();
    EXPECT_EQ(FileLines(f, "tel.dat")[19], storage::FormatTextItem(*storage::EncodeText(typed)));
    Restart g(f);
    EXPECT_EQ(g.controller.controls().Combo1.text(), back);
  }
  // The loop builds its expected line with the program's own encoder. This last case compares with
  // bytes written out by hand, so an error in the encoder cannot hide in both sides.
  ControllerFixture f;
  f.controller.StartUp();
  f.controller.controls().Combo1.TypeText(QString::fromUtf8("ŁÓDŹ"));
  f.controller.ShutDown();
  // The literal is in two pieces because a hex escape takes every hex digit that follows it:
  // written as one, the letter D would become part of \xD3.
  EXPECT_EQ(FileLines(f, "tel.dat")[19],
            "\xA3\xD3"
            "D\x8F");  // Windows-1250
}

TEST(Settings, ATypedCoordinateIsWrittenExactlyAsTyped) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  c.L1.TypeText("12.5");
  c.RA2.TypeText(" 7");
  c.De1.TypeText("-3,5");
  f.controller.ShutDown();
  // The items come from the box texts and not from the bars, whose whole numbers could give
  // neither 12.5 nor the leading space before 7.
  const std::vector<std::string> lines = FileLines(f, "tel.dat");
  EXPECT_EQ(lines[0], "12.5");
  EXPECT_EQ(lines[7], " 7");
  EXPECT_EQ(lines[9], "\"-3,5\"");  // quoted: the comma would end the item
  Restart g(f);
  EXPECT_EQ(g.controller.controls().L1.text(), "12");  // read as a whole number, halves to even
  // The comma counts as a decimal sign, so this is -3.5, which lies halfway between -3 and -4 and
  // goes to the even one.
  EXPECT_EQ(g.controller.controls().De1.text(), "-4");
}

// A damaged tel.dat: what is usable is used, the rest takes its default, the
// message names the lines and the file as found is kept.
struct BadFile {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores,
  // and must differ from case to case.
  const char* name;
  // The whole content of tel.dat, which may include NUL bytes, so it is a std::string with its own
  // length.
  std::string bytes;
  std::vector<int> lines;  // named in the message
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name, where it would
// otherwise dump the raw object.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class SettingsBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(SettingsBadFile, IsReadAsFarAsItCanBeAndKept) {
  const BadFile& bad = GetParam();
  ControllerFixture f;
  f.WriteFile("tel.dat", bad.bytes);
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  for (int line : bad.lines) EXPECT_TRUE(message.contains(QString::number(line))) << message.toStdString();
  EXPECT_TRUE(message.contains("tel.dat.bad")) << message.toStdString();
  EXPECT_EQ(f.ReadFile("tel.dat.bad"), bad.bytes);
  // The copy is made at start-up, but the damaged original stays in place. ShutDown() below then
  // replaces it with a file in which every line is usable, and the copy must survive that.
  EXPECT_EQ(f.ReadFile("tel.dat"), bad.bytes);  // untouched until the next save
  EXPECT_FALSE(f.controller.inputsUnreadable());
  f.controller.ShutDown();
  EXPECT_TRUE(storage::ParseSettings(f.ReadFile("tel.dat")).unusableLines.empty());
  EXPECT_EQ(f.ReadFile("tel.dat.bad"), bad.bytes);
}

// The line number counts from 1, as in the messages, hence the subtraction. It has to lie within
// the lines that SettingsLines() returns.
std::string WithLine(int line, const std::string& text) {
  std::vector<std::string> lines = SettingsLines();
  lines[line - 1] = text;
  return LinesFile(lines);
}

std::string FirstLines(int count) {
  std::vector<std::string> lines = SettingsLines();
  lines.resize(count);
  return LinesFile(lines);
}

// For a file with no usable line the message must name the first and the last, 1 and 23. The
// binary case passes its length of 10 explicitly, because a string built from the bare literal
// would end at the first of the two NUL bytes.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsBadFile,
                         testing::Values(BadFile{"LongitudeNotANumber", WithLine(1, "daleko"), {1}},
                                         BadFile{"DeltaNotANumber", WithLine(21, "szybko"), {21}},
                                         BadFile{"RatioZero", WithLine(16, "0"), {16}},
                                         BadFile{"CountPastCapacity", WithLine(19, " 5000 "), {19}},
                                         BadFile{"ShortFile", FirstLines(10), {11, 23}},
                                         BadFile{"EmptyFile", "", {1, 23}},
                                         BadFile{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {1, 23}}),
                         [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(Settings, AnUnusableLineTakesItsDefaultAndTheOthersAreKept) {
  ControllerFixture f;
  std::vector<std::string> lines = SettingsLines();
  lines[0] = "daleko";
  lines[3] = "-12";
  f.WriteFile("tel.dat", LinesFile(lines));
  f.controller.StartUp();
  EXPECT_EQ(f.controller.controls().L1.text(), "21");
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 21);
  EXPECT_EQ(f.controller.controls().W1.text(), "-12");
  EXPECT_EQ(f.controller.controls().VScroll4.value(), -12);
}

TEST(Settings, AFileThatCannotBeReadIsNeverOverwritten) {
  ControllerFixture f(QLocale::c(), DataFiles::None);
  // A folder of that name fails to open as a file even for root, whom file permissions would not
  // stop. DataFiles::None keeps the name free, so that mkdir can succeed.
  ASSERT_TRUE(QDir().mkdir(f.PathOf("tel.dat")));  // a folder: no read, no save
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  EXPECT_TRUE(message.contains("Nie można odczytać")) << message.toStdString();
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 21);
  // The refused save reports through the same hook, so from here on the string holds the message
  // about saving and not the one about reading.
  EXPECT_FALSE(f.controller.SaveSettings());
  EXPECT_TRUE(QFileInfo(f.PathOf("tel.dat")).isDir());
  EXPECT_TRUE(message.contains("nie zostały zapisane")) << message.toStdString();
}

TEST(Settings, AFolderThatCannotBeCreatedIsReportedAndTheProgramRunsOn) {
  ControllerFixture f(QLocale::c(), DataFiles::None);
  // An ordinary file is used as the parent of the data folder, so creating the folder must fail
  // whatever rights the test runs with.
  f.WriteFile("plik", "x");
  f.controller.settings().SetDataFolder(QDir(f.PathOf("plik")).filePath("orbitrak"));
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  EXPECT_TRUE(message.contains("Folder danych")) << message.toStdString();
  // A running timer and a default latitude of 52 show that start-up went through to its end
  // despite the missing folder.
  EXPECT_TRUE(f.controller.controls().Timer1.timerEnabled());
  EXPECT_EQ(f.controller.controls().VScroll4.value(), 52);
  EXPECT_FALSE(f.controller.SaveSettings());
  EXPECT_TRUE(message.contains("Nie można zapisać")) << message.toStdString();
}

TEST(Settings, ShutDownWritesTheSettingsAndLeavesTheCatalogueAlone) {
  ControllerFixture f;
  // The line ends are bare LF. Rewriting the catalogue in the program's own format could change
  // them, so comparing bytes would show even a save that kept every value.
  const std::string catalogue = "M31\n0\n42\n44\n41\n16\n9\n";  // as a Linux editor left it
  WriteCatalogue(f, {}, 1);
  // Written after WriteCatalogue(), so that these exact bytes are what start-up finds in dane.dat.
  f.WriteFile("dane.dat", catalogue);
  f.controller.StartUp();
  f.controller.controls().VScroll1.SetValue(100);
  f.controller.ShutDown();
  EXPECT_EQ(FileLines(f, "tel.dat")[0], "100");
  EXPECT_EQ(f.ReadFile("dane.dat"), catalogue);
}

// A port that reports what tel.dat holds at the moment it is closed.
class WatchingPort : public drive::ParallelPort {
 public:
  // The callback runs at each Close(), so whatever it refers to has to outlive the port.
  explicit WatchingPort(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
  bool Open() override { return true; }
  void Close() override { onClose_(); }
  std::optional<uint8_t> Read(uint16_t) override { return 0x08; }
  bool Write(uint16_t, uint8_t) override { return true; }
  std::string Name() const override { return "obserwator"; }
  std::string LastError() const override { return ""; }

 private:
  std::function<void()> onClose_;
};

TEST(Settings, ShutDownSavesTheSettingsBeforeClosingThePort) {
  QTemporaryDir folder;
  WriteUsualDataFiles(folder.path());
  // Declared before the port library, as is the folder, so both still exist whenever a port is
  // closed, even during destruction at the end of the test.
  std::string atClose;
  drive::PortLibrary port([&](const drive::PortTableRow&) {
    // Both lambdas capture by reference, and the inner one refers to the test's own locals, so it
    // stays valid after the factory has returned.
    return std::make_unique<WatchingPort>([&] {
      QFile file(QDir(folder.path()).filePath("tel.dat"));
      if (file.open(QIODevice::ReadOnly)) atClose = file.readAll().toStdString();
    });
  });
  sky::FixedClock clock(sky::ClockReading{2004, 7, 3, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  controller.settings().SetDataFolder(folder.path());
  controller.StartUp();
  controller.controls().VScroll1.SetValue(100);
  controller.ShutDown();
  // The file must already be complete, with all 23 lines, at the moment of closing. Were the port
  // closed first, the first line would still be the longitude from before the change to 100.
  EXPECT_EQ(storage::SplitLines(atClose).size(), 23u);
  EXPECT_EQ(std::string(storage::SplitLines(atClose).front()), "100");
}

TEST(Settings, NothingIsWrittenBeforeTheSettingsWereRead) {
  ControllerFixture f;
  const std::string before = f.ReadFile("tel.dat");
  // Before StartUp() the window holds nothing from the file, so a save would replace the
  // observer's settings with whatever the controls start with. Both the direct save and the one in
  // ShutDown() must hold back.
  EXPECT_FALSE(f.controller.SaveSettings());
  f.controller.ShutDown();
  EXPECT_EQ(f.ReadFile("tel.dat"), before);
}

TEST(Settings, TheFilesLiveInTheUsersDataFolderOfTheProgram) {
  // Comes first so that the application object exists before its name is read and changed.
  TestApplication();
  // The application name is shared by the whole process and forms part of the data path, so the
  // old one is kept here and put back at the end for the tests that follow.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("orbitrak");
  ControllerFixture f;
  // Takes back the fixture's temporary folder, so that start-up has to work out the folder from
  // XDG_DATA_HOME and the application name.
  f.controller.settings().SetDataFolder(QString());
  f.controller.StartUp();
  const QString expected = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("orbitrak");
  EXPECT_EQ(f.controller.settings().dataFolder(), expected);
  EXPECT_TRUE(QFileInfo(expected).isDir());
  // Guards the test run itself: ~/.local is where the data would go by default without
  // XDG_DATA_HOME, and that is the user's real folder.
  EXPECT_FALSE(expected.startsWith(QDir::homePath() + "/.local"));
  EXPECT_EQ(f.controller.settings().SettingsPath(), expected + "/tel.dat");
  EXPECT_EQ(f.controller.settings().CataloguePath(), expected + "/dane.dat");
  // Reached even when a check above fails, because the EXPECT macros carry on. An ASSERT would
  // return early and leave the changed name behind.
  QCoreApplication::setApplicationName(name);
}

}  // namespace
