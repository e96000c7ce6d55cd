// What the files keep across runs and crashes, and what start-up does with
// files that are odd: the reversal box in orbitrak.conf, saves a moment
// after a change, out-of-range box texts, damaged catalogue values, numbered
// .bad copies, files that cannot be replaced or are no files at all, and
// the leftovers of interrupted saves.

#include "data_files_fixture.h"
#include "storage/config_file.h"
#include "storage/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

template <typename T>
T* Named(app::Controller& controller, const std::string& name) {
  for (app::Control* control : controller.controls().all()) {
    if (control->name() == name) return dynamic_cast<T*>(control);
  }
  return nullptr;
}

struct Started : ControllerFixture {
  Started() {
    controller.status().SetHook([this](const QString& m) { message = m; });
  }
  void Start() { controller.StartUp(); }
  QString message;
};

// A second start on the first one's files.
struct Again : ControllerFixture {
  explicit Again(const ControllerFixture& first) : ControllerFixture(QLocale::c(), DataFiles::None) {
    controller.settings().SetDataFolder(first.dataFolder.path());
    controller.settings().SetConfigFile(const_cast<ControllerFixture&>(first).controller.settings().ConfigPath());
    controller.status().SetHook([this](const QString& m) { message = m; });
    controller.StartUp();
  }
  QString message;
};

TEST(ReversalBox, SurvivesARestartInTheProgramsOwnFileWhileTelDatKeepsItsLines) {
  for (int state : {1, 0}) {
    ControllerFixture f;
    f.controller.StartUp();
    if (state == 1) f.controller.controls().Check2.Click();
    f.controller.ShutDown();
    EXPECT_EQ(f.ReadFile("tel.dat"), LinesFile(SettingsLines())) << "tel.dat: the same 23 lines either way";
    const std::string config = f.ReadFile("config/orbitrak.conf");
    EXPECT_NE(config.find("reverseDecAlt=" + std::to_string(state)), std::string::npos) << config;
    Again g(f);
    EXPECT_EQ(g.controller.controls().Check2.value(), state);
  }
}

TEST(ReversalBox, AnUnusableValueTakesItsDefaultAndTheFileIsKept) {
  ControllerFixture f;
  QDir().mkpath(f.PathOf("config"));
  const std::string bad = "[drive]\nreverseDecAlt=7\nlater=kept\n";
  f.WriteFile("config/orbitrak.conf", bad);
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  EXPECT_EQ(f.controller.controls().Check2.value(), 0);
  EXPECT_TRUE(message.contains("drive/reverseDecAlt")) << message.toStdString();
  EXPECT_EQ(f.ReadFile("config/orbitrak.conf.bad"), bad);
  f.controller.controls().Check2.Click();
  f.controller.ShutDown();
  const std::string config = f.ReadFile("config/orbitrak.conf");
  EXPECT_NE(config.find("reverseDecAlt=1"), std::string::npos) << config;
  EXPECT_NE(config.find("later=kept"), std::string::npos) << "keys of later versions stay";
}

TEST(SettingsSavedSoon, AChangeIsSavedAMomentAfterItWithoutAShutDown) {
  ControllerFixture f;
  f.controller.settings().SetSaveDelayMs(500);
  f.controller.StartUp();
  const std::string before = f.ReadFile("tel.dat");
  auto& c = f.controller.controls();
  c.VScroll13.SetValue(90);  // a gear ratio
  c.L1.TypeText("17");       // and the longitude
  c.Check2.Click();
  QTest::qWait(60);
  EXPECT_EQ(f.ReadFile("tel.dat"), before) << "not before the change has settled";
  QTest::qWait(1500);
  const std::vector<std::string> lines = FileLines(f, "tel.dat");
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "17");
  EXPECT_EQ(lines[13], "90");
  EXPECT_NE(f.ReadFile("config/orbitrak.conf").find("reverseDecAlt=1"), std::string::npos);
  // Nothing more is written while nothing changes.
  QFile::remove(f.PathOf("tel.dat"));
  QTest::qWait(400);
  EXPECT_FALSE(f.Exists("tel.dat"));
}

// A box text saved as typed, outside its bar's range, comes back as text the
// way a catalogue entry is entered: marked, the bar at its nearer end.
TEST(OutOfRangeBoxText, LoadsAsTextMarkedWithItsBarAtTheNearerEndAndNoBadCopy) {
  const struct {
    int line;
    const char* text;
    const char* box;
    const char* bar;
    int value;
  } cases[] = {{7, "-1", "RA1", "VScroll7", 0},
               {1, "400", "L1", "VScroll1", 359},
               {10, "99999", "De1", "VScroll10", 89},
               {6, "-60", "W3", "VScroll6", -59}};
  for (const auto& c : cases) {
    Started f;
    std::vector<std::string> lines = SettingsLines();
    lines[c.line - 1] = c.text;
    f.WriteFile("tel.dat", LinesFile(lines));
    f.Start();
    auto* box = Named<app::TextBox>(f.controller, c.box);
    auto* bar = Named<app::ScrollBar>(f.controller, c.bar);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(box->text(), c.text) << c.box;
    EXPECT_TRUE(box->marked()) << c.box;
    EXPECT_EQ(bar->value(), c.value) << c.box;
    EXPECT_TRUE(f.message.contains(QStringLiteral("(%1) = %2").arg(c.box, c.text))) << f.message.toStdString();
    EXPECT_FALSE(f.Exists("tel.dat.bad")) << c.box;
    f.controller.ShutDown();
    EXPECT_EQ(FileLines(f, "tel.dat")[c.line - 1], c.text);
  }
}

TEST(CatalogueValues, EachDamagedEntryAndFieldIsNamedAtLoad) {
  Started f;
  WriteCatalogue(f,
                 {{"DENEB", {"20", "41", "26", "45", "16", "49"}},
                  {"M31", {"xx", "42", "44", "41", "16", "9"}},
                  {"VEGA", {"18", "36", "56", "95", "47", ""}}},
                 3);
  f.Start();
  EXPECT_EQ(f.controller.controls().Combo1.items().size(), 3);
  for (const char* part :
       {"M31, rektascensja, godziny = „xx” nie jest liczbą", "VEGA, deklinacja, stopnie = „95” poza zakresem -89..89",
        "VEGA, deklinacja, sekundy = puste nie jest liczbą"}) {
    EXPECT_TRUE(f.message.contains(QString::fromUtf8(part))) << part << "\n" << f.message.toStdString();
  }
  EXPECT_FALSE(f.message.contains("DENEB")) << f.message.toStdString();
  // Deleting the damaged entries ends the message.
  f.controller.controls().Combo1.SetListIndex(2);
  f.controller.DeleteObject();
  EXPECT_FALSE(f.message.contains("VEGA")) << f.message.toStdString();
  f.controller.controls().Combo1.SetListIndex(1);
  f.controller.DeleteObject();
  EXPECT_FALSE(f.message.contains(QString::fromUtf8("nie do użycia"))) << f.message.toStdString();
}

TEST(BadCopies, AnEarlierCopyIsNeverOverwritten) {
  ControllerFixture f;
  std::vector<std::string> found;
  for (int run = 0; run < 7; ++run) {
    std::vector<std::string> lines = SettingsLines();
    lines[20] = "szybko " + std::to_string(run);  // "Delta" no number: a damaged file
    const std::string bad = LinesFile(lines);
    found.push_back(bad);
    f.WriteFile("tel.dat", bad);
    ControllerFixture g(QLocale::c(), DataFiles::None);
    g.controller.settings().SetDataFolder(f.dataFolder.path());
    g.controller.StartUp();
  }
  // The newest five copies, each as it was found.
  const char* names[] = {"tel.dat.bad.3", "tel.dat.bad.4", "tel.dat.bad.5", "tel.dat.bad.6", "tel.dat.bad.7"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.ReadFile(names[i]), found[static_cast<std::size_t>(i + 2)]) << names[i];
  EXPECT_FALSE(f.Exists("tel.dat.bad"));
  EXPECT_FALSE(f.Exists("tel.dat.bad.2"));
}

}  // namespace

namespace {

// A FIFO, a folder or a device where tel.dat or dane.dat should be: start-up
// does not wait on it, says it is no file, and never writes over it.
TEST(NotAFile, IsNeverReadNorOverwrittenAndStartUpGoesOn) {
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"tel.dat", "fifo"}, {"dane.dat", "fifo"}, {"tel.dat", "folder"}, {"tel.dat", "device"}};
  for (const auto& c : cases) {
    Started f;
    const QString path = f.PathOf(c.name);
    QFile::remove(path);
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (std::string(c.kind) == "folder") {
      ASSERT_TRUE(QDir().mkdir(path));
    } else {
      ASSERT_TRUE(QFile::link("/dev/zero", path));
    }
    f.Start();  // a FIFO with no writer would hold this up for ever
    EXPECT_TRUE(f.message.contains(QStringLiteral("%1 (nie jest plikiem").arg(c.name))) << f.message.toStdString();
    EXPECT_TRUE(f.controller.controls().Timer1.timerEnabled());
    f.controller.controls().Combo1.TypeText("M1");
    f.controller.AddObject();
    f.controller.ShutDown();
    const QFileInfo after(path);
    const std::string kind = c.kind;
    EXPECT_FALSE(after.isFile()) << c.name << " " << kind;
    EXPECT_EQ(after.isDir(), kind == "folder") << c.name;
    EXPECT_EQ(after.isSymLink(), kind == "device") << c.name;
  }
}

// Said at start, not when the first save fails at the end of the evening.
TEST(FilesCannotBeReplaced, IsSaidInTheStatusBarAtOnce) {
  Started f;
  // /proc/self: a folder that exists and takes no new file, not even root's.
  f.controller.settings().SetDataFolder(QStringLiteral("/proc/self"));
  f.Start();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("Nie można zapisywać w folderze danych /proc/self")))
      << f.message.toStdString();
  EXPECT_TRUE(f.message.contains("tel.dat")) << f.message.toStdString();
}

TEST(FilesCannotBeReplaced, AWritableFolderSaysNothingAndStartUpLeavesNothingBehind) {
  Started f;
  f.Start();
  EXPECT_FALSE(f.message.contains(QString::fromUtf8("Nie można zapisywać"))) << f.message.toStdString();
  EXPECT_EQ(QDir(f.dataFolder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"dane.dat", "tel.dat"}));
}

TEST(SaveLeftovers, TemporaryFilesOfInterruptedSavesAreRemovedAtStart) {
  Started f;
  const QStringList leftovers{"tel.dat.XflGVy", "dane.dat.a1B2c3", "dane.dat.000000"};
  const QStringList kept{"tel.dat.backup", "tel.dat.bad", "tel.dat.bad.2", "dane.dat.kopia", "inny.dat.XflGVy"};
  for (const QString& name : leftovers + kept) f.WriteFile(name, "x\r\n");
  QDir().mkpath(f.PathOf("config"));
  f.WriteFile("config/orbitrak.conf.Q1w2E3", "[drive");
  f.Start();
  for (const QString& name : leftovers) EXPECT_FALSE(f.Exists(name)) << name.toStdString();
  EXPECT_FALSE(f.Exists("config/orbitrak.conf.Q1w2E3"));
  for (const QString& name : kept) EXPECT_TRUE(f.Exists(name)) << name.toStdString();
}

// The program's lock on its data folder; the program itself is tested from
// outside (second_copy_test.sh).
struct AsThisProgram {
  // A lock names its program; only a lock of this very program's name, held
  // by a live process, is taken as held.
  AsThisProgram() : before(QCoreApplication::applicationName()) {
    TestApplication();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  }
  ~AsThisProgram() { QCoreApplication::setApplicationName(before); }
  QString before;
};

TEST(FolderLock, ASecondLockIsRefusedAndSaysWhoHoldsIt) {
  AsThisProgram self;
  QTemporaryDir folder;
  storage::FolderLock first = storage::LockFolder(folder.path());
  ASSERT_NE(first.lock, nullptr) << first.why.toStdString();
  const storage::FolderLock second = storage::LockFolder(folder.path());
  EXPECT_EQ(second.lock, nullptr);
  EXPECT_TRUE(second.heldElsewhere);
  EXPECT_TRUE(second.why.contains(QStringLiteral("PID %1").arg(QCoreApplication::applicationPid())))
      << second.why.toStdString();
  first.lock.reset();
  EXPECT_NE(storage::LockFolder(folder.path()).lock, nullptr);
}

TEST(FolderLock, TheLockOfAProcessThatIsGoneIsTakenOver) {
  AsThisProgram self;
  QTemporaryDir folder;
  // A PID past the kernel's limit, so no process has it.
  QFile lock(QDir(folder.path()).filePath("orbitrak.lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QStringLiteral("99999999\n%1\n%2\n")
                 .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                 .toUtf8());
  lock.close();
  const storage::FolderLock taken = storage::LockFolder(folder.path());
  EXPECT_NE(taken.lock, nullptr) << taken.why.toStdString();
  EXPECT_FALSE(taken.heldElsewhere);
}

// Whatever lies at the lock's path with no live program holding it is
// taken over at once, with a word of what it was; nothing there blocks.
TEST(FolderLock, WhatNoProgramHoldsIsTakenOverAtOnceAndSaid) {
  const struct {
    const char* kind;
    std::function<bool(const QString&)> make;
  } cases[] = {
      {"empty", [](const QString& p) { return QFile(p).open(QIODevice::WriteOnly); }},
      {"garbage",
       [](const QString& p) {
         QFile f(p);
         return f.open(QIODevice::WriteOnly) && f.write(QByteArray("\x01\xff\0zz", 5)) == 5;
       }},
      {"live PID, other host",
       [](const QString& p) {
         QFile f(p);
         return f.open(QIODevice::WriteOnly) && f.write("1\norbitrak\ninny-komputer\n") > 0;
       }},
      {"folder", [](const QString& p) { return QDir().mkdir(p); }},
      {"dangling link", [](const QString& p) { return QFile::link(p + ".nowhere", p); }},
      {"link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); }},
      {"fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
  };
  for (const auto& c : cases) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("orbitrak.lock");
    ASSERT_TRUE(c.make(path)) << c.kind;
    const storage::FolderLock taken = storage::LockFolder(folder.path());
    EXPECT_NE(taken.lock, nullptr) << c.kind << ": " << taken.why.toStdString();
    EXPECT_FALSE(taken.heldElsewhere) << c.kind;
    EXPECT_TRUE(taken.takenOver.contains(QString::fromUtf8("Przejęto nieaktualną blokadę"))) << c.kind;
    EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << c.kind;
    // Held now: the next one is refused and told whose it is.
    const storage::FolderLock second = storage::LockFolder(folder.path());
    EXPECT_TRUE(second.heldElsewhere) << c.kind;
    EXPECT_EQ(second.holderPid, QCoreApplication::applicationPid()) << c.kind;
  }
}

// Changes that keep coming (go-tos from a planetarium every second) never
// hold a save back for longer than the delay after the first of them.
TEST(SettingsSavedSoon, ChangesThatKeepComingAreSavedAtMostTheDelayAfterTheFirst) {
  ControllerFixture f;
  f.controller.settings().SetSaveDelayMs(300);
  f.controller.StartUp();
  const std::string before = f.ReadFile("tel.dat");
  auto& c = f.controller.controls();
  bool savedWhileChanging = false;
  // A change every 100 ms, for ten times the delay.
  for (int i = 0; i < 30 && !savedWhileChanging; ++i) {
    c.L1.TypeText(QString::number(10 + i % 2));
    QTest::qWait(100);
    savedWhileChanging = f.ReadFile("tel.dat") != before;
  }
  EXPECT_TRUE(savedWhileChanging) << "nothing saved while the changes kept coming";
}

// A lock file beside orbitrak.conf, left by a kill in an earlier version's
// save, is removed at start; no save waits for it, and a run with nothing
// changed writes nothing.
TEST(ConfigFile, AStaleLockIsRemovedNothingWaitsForItAndNothingUnchangedIsWritten) {
  Started f;
  QDir().mkpath(f.PathOf("config"));
  f.WriteFile("config/orbitrak.conf", "[drive]\nreverseDecAlt=0\n[user]\nown=1\n");
  f.WriteFile("config/orbitrak.conf.lock", "");
  f.Start();
  EXPECT_FALSE(f.Exists("config/orbitrak.conf.lock"));
  const QFileInfo before(f.PathOf("config/orbitrak.conf"));
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(before.filePath()).constData(), &was), 0);
  f.WriteFile("config/orbitrak.conf.lock", "");  // even one that appears meanwhile
  QElapsedTimer timer;
  timer.start();
  f.controller.controls().Check2.Click();
  f.controller.SaveSettings();
  EXPECT_LT(timer.elapsed(), 5000) << "the save waited for the lock";
  const std::string saved = f.ReadFile("config/orbitrak.conf");
  EXPECT_NE(saved.find("reverseDecAlt=1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("own=1"), std::string::npos) << "a key of the user's was lost: " << saved;
  Again g(f);
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(before.filePath()).constData(), &now), 0);
  const ino_t savedInode = now.st_ino;
  g.controller.ShutDown();
  ASSERT_EQ(::stat(QFile::encodeName(before.filePath()).constData(), &now), 0);
  EXPECT_EQ(now.st_ino, savedInode) << "rewritten with nothing changed";
}

// Binary bytes as orbitrak.conf are a damaged file: said, kept as a .bad
// copy, and none of them enters the new file.
TEST(ConfigFile, BinaryGarbageIsADamagedFileKeptAndNotMerged) {
  Started f;
  QDir().mkpath(f.PathOf("config"));
  const std::string garbage(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0reverseDecAlt=1\n\xff\xfe=\x01\n",
      32);
  f.WriteFile("config/orbitrak.conf", garbage);
  f.Start();
  EXPECT_TRUE(f.message.contains("orbitrak.conf")) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains("orbitrak.conf.bad")) << f.message.toStdString();
  EXPECT_EQ(f.ReadFile("config/orbitrak.conf.bad"), garbage);
  EXPECT_EQ(f.controller.controls().Check2.value(), 0) << "a value read out of garbage";
  f.controller.controls().Check2.Click();
  f.controller.ShutDown();
  const std::string saved = f.ReadFile("config/orbitrak.conf");
  EXPECT_NE(saved.find("reverseDecAlt=1"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ELF"), std::string::npos) << saved;
  EXPECT_TRUE(std::all_of(saved.begin(), saved.end(), [](char ch) { return ch == '\n' || ch >= 0x20; })) << saved;
}

// Whatever size a file has grown to, the start reads only what a file of
// its kind can hold, names the rest as damage with the file's size, and
// keeps a copy only of the head.
TEST(HugeFiles, AreReadOnlyAsFarAsTheirKindCanHoldAndSaid) {
  constexpr qint64 kGiB = qint64{1} << 30;
  const struct {
    const char* name;
    std::string head;
    qint64 size;  // the rest NUL bytes (a sparse file), or newlines when small enough
    bool newlines;
  } cases[] = {
      {"tel.dat", LinesFile(SettingsLines()), kGiB, false},
      {"tel.dat", "", 24 << 20, true},
      {"dane.dat", CatalogueFile({{"M 31"}, {"M 42"}}), kGiB, false},
      {"dane.dat", "", 24 << 20, true},
      {"align.dat", "ORBITRAK align 1\r\n", kGiB, false},
      {"config/orbitrak.conf", "[drive]\nreverseDecAlt=1\n", kGiB, false},
  };
  for (const auto& c : cases) {
    Started f;
    QDir().mkpath(f.PathOf("config"));
    {
      QFile file(f.PathOf(c.name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.head.data(), static_cast<qint64>(c.head.size()));
      if (c.newlines) {
        const QByteArray block(1 << 20, '\n');
        while (file.size() < c.size) file.write(block);
      } else {
        ASSERT_TRUE(file.resize(c.size));
      }
    }
    QElapsedTimer timer;
    timer.start();
    f.Start();
    const qint64 ms = timer.elapsed();
    const QString name = QFileInfo(QString::fromLatin1(c.name)).fileName();
    EXPECT_TRUE(f.message.contains(name)) << c.name << ": " << f.message.toStdString();
    EXPECT_TRUE(f.message.contains(storage::SizeText(static_cast<std::uint64_t>(c.size))))
        << c.name << ": " << f.message.toStdString();
    const QFileInfo copy(f.PathOf(QString::fromLatin1(c.name) + ".bad"));
    EXPECT_TRUE(copy.exists()) << c.name;
    EXPECT_LE(copy.size(), qint64{4} << 20) << c.name;
    EXPECT_EQ(QFileInfo(f.PathOf(c.name)).size(), c.size) << c.name << ": the damaged file was replaced";
    RecordProperty(std::string("start_ms_") + name.toStdString() + (c.newlines ? "_newlines" : "_nul"),
                   static_cast<int>(ms));
    EXPECT_LT(ms, 5000) << c.name;
  }
}

// No lock could be made on the data folder (a full disk, no right to
// write): another copy may be using it unseen, so this one writes nothing
// there and says so.
TEST(FolderLock, WithoutALockNothingIsWrittenAndTheStatusBarSaysSo) {
  const storage::FolderLock none = storage::LockFolder(QStringLiteral("/proc/self"));
  EXPECT_EQ(none.lock, nullptr);
  EXPECT_FALSE(none.heldElsewhere);
  EXPECT_FALSE(none.why.isEmpty());

  Started f;
  WriteCatalogue(f, {{"M 31"}, {"M 42"}}, 2);
  f.WriteFile("tel.dat.XflGVy", "another copy's save under way\r\n");
  const auto listing = [&f] {
    std::map<QString, std::string> files;
    QDirIterator it(f.dataFolder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files[it.next()] = f.ReadFile(QDir(f.dataFolder.path()).relativeFilePath(it.filePath()));
    return files;
  };
  const auto before = listing();
  f.controller.RunWithoutSaving(none.why);
  f.Start();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("Praca bez zapisu"))) << f.message.toStdString();
  auto& c = f.controller.controls();
  c.Check2.Click();
  c.L1.TypeText("17");
  c.Combo1.TypeText("NOWY");
  f.controller.AddObject();
  f.controller.ShutDown();
  EXPECT_EQ(listing(), before) << "a file was written without the lock";
}

}  // namespace
