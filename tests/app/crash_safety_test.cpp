// Killing the program at any moment of a save leaves every file whole: a
// child process adds and deletes catalogue objects (each change saves
// dane.dat and tel.dat) until it is killed, many times over, and each time
// every file in the data folder reads whole.

#include "app/controller/controller.h"
#include "data_files_fixture.h"
#include "qt_app.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"
#include "storage/align_file.h"
#include "storage/catalogue_file.h"
#include "storage/config_file.h"
#include "storage/data_files.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <fcntl.h>
#include <cstdlib>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kChildFolderVariable[] = "ORBITRAK_CRASH_CHILD_FOLDER";
constexpr char kChildConfigVariable[] = "ORBITRAK_CRASH_CHILD_CONFIG";

std::string ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The program of a child process: the simulated port, a fixed clock, and
// the data folder and settings file the parent named, started up.
struct ChildProgram {
  explicit ChildProgram(const char* folder, const QString& config = qEnvironmentVariable(kChildConfigVariable),
                        const QString& starter = QString(), std::function<void(const QString&)> messages = {}) {
    controller.settings().SetDataFolder(QString::fromLocal8Bit(folder));
    controller.settings().SetConfigFile(config);
    controller.settings().SetStarterCatalogue(starter);
    if (messages) {
      controller.status().SetHook(std::move(messages));
      controller.settings().SetSaveDelayMs(200);
    }
    controller.StartUp();
  }
  drive::PortLibrary port{[](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row, "test");
    sim->Open();
    return sim;
  }};
  sky::FixedClock clock{sky::ClockReading{2004, 7, 3, 22, 0, 0}};
  app::Controller controller{port, clock, QLocale::c()};
};

// Run only as the child of the test below: edits the catalogue until killed.
TEST(CrashSafety, DISABLED_ChildEditsUntilKilled) {
  const char* folder = std::getenv(kChildFolderVariable);
  ASSERT_NE(folder, nullptr);
  ChildProgram program(folder);
  app::Controller& controller = program.controller;
  app::Controls& c = controller.controls();
  for (unsigned i = 0;; ++i) {
    if (c.Combo1.items().size() < 80 || i % 3 != 0) {
      // Names of this child's own: a name already listed would wait for a
      // second press of "Wpisz".
      c.Combo1.TypeText(QStringLiteral("obj %1 %2, próba").arg(::getpid()).arg(i % 1000));
      c.VScroll7.SetValue(static_cast<int>(i % 24));
      controller.AddObject();
    } else {
      c.Combo1.SetListIndex(static_cast<int>(i % c.Combo1.items().size()));
      controller.DeleteObject();
    }
  }
}

// Run only as the child of the settings test below: changes a gear ratio,
// the longitude and the reversal box, then waits (the window idle) until killed.
TEST(CrashSafety, DISABLED_ChildChangesSettingsUntilKilled) {
  const char* folder = std::getenv(kChildFolderVariable);
  ASSERT_NE(folder, nullptr);
  TestApplication();
  ChildProgram program(folder);
  app::Controller& controller = program.controller;
  app::Controls& c = controller.controls();
  c.VScroll13.SetValue(97);
  c.L1.TypeText("17");
  c.Check2.Click();
  for (;;) QTest::qWait(1000);
}

// Runs the test program itself as a child with the given test and kills it
// after the given time; false when it ended by itself.
bool RunChildAndKill(const std::string& test, const QString& folder, const QString& config,
                     std::chrono::milliseconds after) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return false;
  self.resize(static_cast<std::size_t>(length));
  std::vector<std::string> environment{std::string(kChildFolderVariable) + "=" + folder.toStdString(),
                                       std::string(kChildConfigVariable) + "=" + config.toStdString(),
                                       "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test;
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), alsoDisabled.data(), nullptr};
  pid_t child = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  std::this_thread::sleep_for(after);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

// A night's settings outlive a kill (a crash, a flat battery): each change
// reaches the files a moment after it, without a shut-down.
TEST(CrashSafety, SettingsChangedAMomentBeforeAKillAreKept) {
  QTemporaryDir dir, configDir;
  ASSERT_TRUE(dir.isValid() && configDir.isValid());
  const QString config = QDir(configDir.path()).filePath("orbitrak.conf");
  ASSERT_TRUE(storage::ReplaceFile(QDir(dir.path()).filePath("tel.dat"),
                                   storage::FormatSettings(storage::RecordOf(storage::DefaultSettings())), nullptr));
  // About 2 s for the change to settle, and the start-up before it.
  ASSERT_TRUE(RunChildAndKill("CrashSafety.DISABLED_ChildChangesSettingsUntilKilled", dir.path(), config,
                              std::chrono::milliseconds(4000)));
  const std::string bytes = ReadBytes(QDir(dir.path()).filePath("tel.dat"));
  const std::vector<std::string_view> lines = storage::SplitLines(bytes);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "17");
  EXPECT_EQ(lines[13], "97");
  EXPECT_NE(ReadBytes(config).find("reverseDecAlt=1"), std::string::npos);
}

TEST(CrashSafety, KillingTheProgramDuringSavesLeavesEveryFileWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  // Start from a catalogue of a hundred objects, so that each save takes a while.
  std::vector<std::string> texts;
  for (int e = 0; e < 100; ++e) {
    for (const std::string& t : {"OBJ " + std::to_string(1000 + e), std::string("5"), std::string("35"),
                                 std::string("17"), std::string("-5"), std::string("23"), std::string("28")}) {
      texts.push_back(t);
    }
  }
  storage::SettingsValues settings = storage::DefaultSettings();
  settings.objectCount = 100;
  ASSERT_TRUE(storage::ReplaceFile(QDir(folder).filePath("dane.dat"), storage::FormatCatalogue(texts), nullptr));
  ASSERT_TRUE(storage::ReplaceFile(QDir(folder).filePath("tel.dat"),
                                   storage::FormatSettings(storage::RecordOf(settings)), nullptr));

  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<std::size_t>(length));
  const std::string variable = std::string(kChildFolderVariable) + "=" + folder.toStdString();
  QTemporaryDir configDir;  // the child's orbitrak.conf, away from the user's config folder
  const std::string config =
      std::string(kChildConfigVariable) + "=" + QDir(configDir.path()).filePath("orbitrak.conf").toStdString();
  std::vector<std::string> environment{variable, config, "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=CrashSafety.DISABLED_ChildEditsUntilKilled";
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), alsoDisabled.data(), nullptr};

  std::mt19937 random(7);
  std::uniform_int_distribution<int> killAfterMs(60, 400);
  std::set<std::string> seenCatalogues;
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    pid_t child = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    ASSERT_EQ(spawned, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself in round " << round;

    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    int settingsCount = -1, catalogueObjects = -1, leftovers = 0;
    for (const QString& name : files) {
      const std::string bytes = ReadBytes(QDir(folder).filePath(name));
      if (storage::IsSaveLeftover(name, "tel.dat") || storage::IsSaveLeftover(name, "dane.dat")) {
        // The temporary file of the save the kill cut short; the next start
        // removes it, so they never pile up.
        ++leftovers;
      } else if (name.startsWith("tel.dat")) {
        const storage::SettingsRead read = storage::ParseSettings(bytes);
        EXPECT_TRUE(read.unusableLines.empty()) << name.toStdString() << " in round " << round;
        EXPECT_EQ(storage::SplitLines(bytes).size(), 23u) << name.toStdString();
        if (name == "tel.dat") settingsCount = read.values.objectCount;
      } else if (name.startsWith("dane.dat")) {
        const storage::CatalogueRead read = storage::ParseCatalogue(bytes, std::nullopt);
        EXPECT_EQ(read.linesInFile % 7, 0) << name.toStdString() << " in round " << round;
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << name.toStdString();
        if (name == "dane.dat") {
          catalogueObjects = read.objects;
          seenCatalogues.insert(bytes);
        }
      } else {
        ADD_FAILURE() << "unexpected file " << name.toStdString() << " in round " << round;
      }
    }
    EXPECT_LE(leftovers, 2) << "round " << round;
    ASSERT_GE(settingsCount, 0);
    ASSERT_GE(catalogueObjects, 0);
    // The two files are saved one after the other: a kill between them leaves
    // them one change apart, never more.
    EXPECT_LE(std::abs(settingsCount - catalogueObjects), 1) << "round " << round;
  }
  // The child got far enough each time to change the catalogue.
  EXPECT_GT(seenCatalogues.size(), static_cast<std::size_t>(kRounds / 2));
}

// A full disk: every change is refused by the disk, and the program keeps
// every file as it was, says so, and saves once there is room again; a
// first start on a full disk creates no empty files and says why. Run on a
// tiny file system of its own when one can be made (a size-limited tmpfs in
// a private mount namespace), and always through the write seam.
struct Disk {
  std::function<void()> fill;
  std::function<void()> free;
};

std::vector<CatalogueObject> Objects(int count) {
  std::vector<CatalogueObject> objects;
  for (int i = 0; i < count; ++i) objects.push_back({"OBJ " + std::to_string(1000 + i)});
  return objects;
}

void FullDiskKeepsEveryFileAndSavesLater(const QString& folder, const Disk& disk) {
  TestApplication();
  const QString data = QDir(folder).filePath("data");
  const QString config = QDir(folder).filePath("config/orbitrak.conf");
  ASSERT_TRUE(QDir().mkpath(data));
  storage::SettingsValues settings = storage::DefaultSettings();
  settings.objectCount = 150;
  ASSERT_TRUE(storage::ReplaceFile(QDir(data).filePath("dane.dat"), CatalogueFile(Objects(150)), nullptr));
  ASSERT_TRUE(storage::ReplaceFile(QDir(data).filePath("tel.dat"), storage::FormatSettings(storage::RecordOf(settings)),
                                   nullptr));
  const auto files = [&] {
    std::map<QString, std::string> held;
    for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden)) {
      held[name] = ReadBytes(QDir(data).filePath(name));
    }
    return held;
  };
  {
    QString message;
    ChildProgram program(data.toLocal8Bit().constData(), config, QString(),
                         [&message](const QString& m) { message = m; });
    app::Controls& c = program.controller.controls();
    const auto before = files();
    disk.fill();
    c.Combo1.TypeText(QStringLiteral("NOWY"));
    program.controller.AddObject();
    c.Check2.Click();  // orbitrak.conf as well
    EXPECT_TRUE(message.contains(QString::fromUtf8("brak miejsca na dysku"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromUtf8("Zapisano"))) << message.toStdString();
    EXPECT_EQ(files(), before) << "a file changed on the full disk";
    disk.free();
    // Saved again without another change, a moment after there is room.
    const auto saved = [&] {
      const storage::CatalogueRead read =
          storage::ParseCatalogue(ReadBytes(QDir(data).filePath("dane.dat")), std::nullopt);
      const storage::SettingsRead tel = storage::ParseSettings(ReadBytes(QDir(data).filePath("tel.dat")));
      return read.objects == 151 && tel.values.objectCount == 151 &&
             ReadBytes(config).find("reverseDecAlt=1") != std::string::npos;
    };
    for (int i = 0; i < 300 && !saved(); ++i) QTest::qWait(50);
    EXPECT_TRUE(saved()) << "not saved once there was room";
    EXPECT_FALSE(message.contains(QString::fromUtf8("brak miejsca na dysku"))) << message.toStdString();
  }
  // A first start in an empty folder of a full disk.
  const QString fresh = QDir(folder).filePath("fresh");
  ASSERT_TRUE(QDir().mkpath(fresh));
  disk.fill();
  {
    QString message;
    ChildProgram program(fresh.toLocal8Bit().constData(), QDir(folder).filePath("fresh-config/orbitrak.conf"),
                         QStringLiteral(":/catalogue/starter.dat"), [&message](const QString& m) { message = m; });
    EXPECT_FALSE(message.contains(QString::fromUtf8("Utworzono"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8("brak miejsca na dysku"))) << message.toStdString();
    for (const QFileInfo& file : QDir(fresh).entryInfoList(QDir::Files | QDir::Hidden)) {
      EXPECT_GT(file.size(), 0) << "an empty " << file.fileName().toStdString();
    }
  }
  disk.free();
}

constexpr char kTinyDiskVariable[] = "ORBITRAK_TINY_DISK";

// Run only as the child of the test below, on a tiny tmpfs of its own.
TEST(CrashSafety, DISABLED_ChildOnATinyDisk) {
  const char* folder = std::getenv(kTinyDiskVariable);
  ASSERT_NE(folder, nullptr);
  const QString filler = QDir(QString::fromLocal8Bit(folder)).filePath("filler");
  const Disk disk{[filler] {
                    QFile file(filler);
                    ASSERT_TRUE(file.open(QIODevice::Append));
                    const QByteArray block(4096, 'f');
                    while (file.write(block) == block.size() && file.flush()) {
                    }
                    // What the page cache took and the disk could not: gone with the close.
                    file.close();
                    ASSERT_LT(storage::FreeBytes(filler).value_or(0), 4096u);
                  },
                  [filler] { ASSERT_TRUE(QFile::remove(filler)); }};
  FullDiskKeepsEveryFileAndSavesLater(QString::fromLocal8Bit(folder), disk);
}

TEST(CrashSafety, AFullDiskKeepsEveryFileSaysSoAndSavesWhenThereIsRoom) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "write seam, the disk losing bytes silently" : "write seam, ENOSPC");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FullDiskKeepsEveryFileAndSavesLater(dir.path(),
                                        Disk{[silent] {
                                               storage::SimulateDiskSpace(storage::SimulatedDiskSpace{0, silent});
                                             },
                                             [] { storage::SimulateDiskSpace(std::nullopt); }});
  }
}

TEST(CrashSafety, AFullTinyFileSystemKeepsEveryFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<std::size_t>(length));
  const std::string output = QDir(dir.path()).filePath("child.txt").toStdString();
  const std::string tiny = QDir(dir.path()).filePath("tiny").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tiny)));
  // 97: no tmpfs could be mounted here (no privilege for a mount namespace).
  const std::string script = "mount -t tmpfs -o size=512k,mode=0700 tmpfs \"$0\" 2>/dev/null || exit 97; " +
                             std::string(kTinyDiskVariable) + "=\"$0\" exec \"$1\" " +
                             "--gtest_filter=CrashSafety.DISABLED_ChildOnATinyDisk --gtest_also_run_disabled_tests";
  const std::string command =
      "unshare -m --propagation private sh -c '" + script + "' '" + tiny + "' '" + self + "' >'" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  const bool noNamespace = ReadBytes(QString::fromStdString(output)).starts_with("unshare:");
  if (WEXITSTATUS(status) == 97 || noNamespace) {
    GTEST_SKIP() << "no tiny file system can be made here; the write seam test ran instead";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadBytes(QString::fromStdString(output));
  RecordProperty("tiny_tmpfs", "ran");
}

// A kill placed at each step of a save of each file: the file is the old
// one or the new one, whole, and all that may stay beside it is the save's
// own temporary file, which the next start removes.
constexpr char kSaveFileVariable[] = "ORBITRAK_SAVE_FILE";
constexpr char kSaveStepVariable[] = "ORBITRAK_SAVE_STEP";

struct FileVersions {
  const char* name;
  std::function<bool(const QString& path, bool second)> save;  // writes the first or the second version
  std::function<std::string(bool second)> bytes;               // what each version is on disk
};

storage::AlignmentFile Alignment(int points) {
  storage::AlignmentFile file;
  for (int i = 0; i < points; ++i) {
    file.points.push_back({"STAR " + std::to_string(i), 3600.0 * i, 0.1 * i, 0.2, 0.3 * i, 0.4});
  }
  return file;
}

std::vector<FileVersions> EveryFile() {
  const auto plain = [](const char* name, std::array<std::string, 2> versions) {
    return FileVersions{
        name, [versions](const QString& path, bool v) { return storage::ReplaceFile(path, versions[v], nullptr); },
        [versions](bool v) { return versions[v]; }};
  };
  storage::SettingsValues second = storage::DefaultSettings();
  second.objectCount = 101;
  std::vector<FileVersions> files{
      plain("tel.dat", {storage::FormatSettings(storage::RecordOf(storage::DefaultSettings())),
                        storage::FormatSettings(storage::RecordOf(second))}),
      plain("dane.dat", {CatalogueFile(Objects(100)), CatalogueFile(Objects(101))}),
      plain("align.dat", {storage::FormatAlignmentFile(Alignment(2)), storage::FormatAlignmentFile(Alignment(3))})};
  files.push_back({"orbitrak.conf",
                   [](const QString& path, bool v) {
                     storage::ConfigFile config;
                     config.SetPath(path);
                     config.Load(nullptr);
                     config.SetValue(storage::kReverseDecAlt, v ? 1 : 0);
                     return config.Save(nullptr);
                   },
                   [](bool v) { return std::string("[drive]\nreverseDecAlt=") + (v ? "1" : "0") + "\n"; }});
  return files;
}

int chosenStep = -1;

// Run only as the child of the test below: saves a file twice and dies
// inside the second save, at the step the parent chose.
TEST(CrashSafety, DISABLED_ChildDiesInsideASave) {
  const char* file = std::getenv(kSaveFileVariable);
  const char* step = std::getenv(kSaveStepVariable);
  ASSERT_TRUE(file != nullptr && step != nullptr);
  const QString path = QString::fromLocal8Bit(file);
  for (const FileVersions& f : EveryFile()) {
    if (QFileInfo(path).fileName() != QLatin1String(f.name)) continue;
    ASSERT_TRUE(f.save(path, false));
    chosenStep = std::atoi(step);
    storage::SetSaveStepHook([](storage::SaveStep s) {
      if (static_cast<int>(s) == chosenStep) ::raise(SIGKILL);
    });
    f.save(path, true);
  }
}

TEST(CrashSafety, AKillAtAnyStepOfASaveOfAnyFileLeavesItWhole) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<std::size_t>(length));
  const storage::SaveStep steps[] = {storage::SaveStep::TemporaryCreated, storage::SaveStep::Written,
                                     storage::SaveStep::Flushed, storage::SaveStep::ReadBack,
                                     storage::SaveStep::Renamed};
  for (const FileVersions& f : EveryFile()) {
    for (const storage::SaveStep step : steps) {
      const std::string where = std::string(f.name) + " at step " + std::to_string(static_cast<int>(step));
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath(QString::fromLatin1(f.name));
      std::vector<std::string> environment{
          std::string(kSaveFileVariable) + "=" + path.toStdString(),
          std::string(kSaveStepVariable) + "=" + std::to_string(static_cast<int>(step))};
      for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
      std::vector<char*> envp;
      for (std::string& e : environment) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::string filter = "--gtest_filter=CrashSafety.DISABLED_ChildDiesInsideASave";
      std::string alsoDisabled = "--gtest_also_run_disabled_tests";
      char* argv[] = {self.data(), filter.data(), alsoDisabled.data(), nullptr};
      pid_t child = 0;
      ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << ": the child did not die there";
      const bool renamed = step == storage::SaveStep::Renamed;
      EXPECT_EQ(ReadBytes(path), f.bytes(renamed)) << where;
      const QString name = QString::fromLatin1(f.name);
      for (const QString& entry : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
        EXPECT_TRUE(entry == name || storage::IsSaveLeftover(entry, name)) << where << ": " << entry.toStdString();
      }
      storage::RemoveSaveLeftovers(dir.path(), {name});
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name}) << where;
    }
  }
}

}  // namespace
