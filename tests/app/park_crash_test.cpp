// Killing the program at random moments while it parks and unparks never
// leaves a park.dat that would start the motors at the wrong place: when the
// file says parked, the axes it holds are where the mount stood, and no step
// had gone out since. A child process parks and unparks the simulated mount
// over and over, each start taking over what the last one left, and writes
// the mount's counters after every tick to a journal of its own; the parent
// kills it, many times over, and compares.

#include "app/controller/controller.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "qt_app.h"
#include "sky/clock.h"
#include "storage/data_files.h"
#include "storage/park_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kFolderVariable[] = "ORBITRAK_PARK_CHILD_FOLDER";

// Run only as the child of the test below.
TEST(ParkCrash, DISABLED_ChildParksAndUnparksUntilKilled) {
  const char* folder = std::getenv(kFolderVariable);
  ASSERT_NE(folder, nullptr);
  TestApplication();
  drive::SimulatedPort* sim = nullptr;
  drive::PortLibrary port{[&](const drive::PortTableRow& row) {
    auto p = std::make_unique<drive::SimulatedPort>(row, "test");
    p->Open();
    sim = p.get();
    return p;
  }};
  sky::FixedClock clock{sky::ClockReading{2026, 12, 22, 22, 0, 0}};
  app::Controller controller{port, clock, QLocale::c()};
  const QString data = QString::fromLocal8Bit(folder);
  controller.settings().SetDataFolder(data);
  controller.settings().SetConfigFile(QDir(data).filePath("orbitrak.conf"));
  controller.settings().SetStarterCatalogue(QString());
  controller.drive().SetPassStartedHook([&] { controller.WaitForPass(std::chrono::seconds(60)); });
  controller.StartUp();
  app::Controls& c = controller.controls();
  c.VScroll7.SetValue(18), c.VScroll8.SetValue(37), c.VScroll10.SetValue(38);  // Vega
  c.VScroll18.SetValue(1);  // "Delta" 1: the shortest pause, many parks a second
  const int journal =
      ::open(QDir(data).filePath("journal").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(journal, 0);
  const auto tick = [&] {
    clock.Advance(1);
    controller.ControlTick();
    // The counters as they stand after the tick, every pulse counted.
    const std::string line = std::to_string(sim->StepsRaAz()) + " " + std::to_string(sim->StepsDecAlt()) + "\n";
    if (::write(journal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
  };
  tick();  // aimed by hand, unless parked
  sim->SetDriveEnabled(true);
  for (unsigned i = 0;; ++i) {
    if (controller.mount().parkState() == app::ParkUnit::State::Parked) {
      // Parked about as long as a park and an unpark take, so that a kill
      // finds it parked as often as moving.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
      while (std::chrono::steady_clock::now() < until) tick();
      controller.mount().Unpark();
    } else {
      controller.mount().Park();
    }
    for (int k = 0; k < 4; ++k) tick();
    // Now and then a go-to elsewhere, so each park slew has its own way.
    if (i % 3 == 0) c.VScroll7.SetValue(static_cast<int>((i * 5) % 24));
  }
}

// The last whole line of the child's journal: its counters when it died.
std::optional<storage::SimulatedCounts> LastCounts(const QString& path) {
  const storage::FileBytes file = storage::ReadWholeFile(path);
  std::string text = file.bytes;
  const std::size_t end = text.rfind('\n');
  if (end == std::string::npos) return std::nullopt;
  const std::size_t start = text.rfind('\n', end - 1);
  std::istringstream line(text.substr(start == std::string::npos ? 0 : start + 1, end));
  storage::SimulatedCounts counts;
  if (!(line >> counts.raAz >> counts.decAlt)) return std::nullopt;
  return counts;
}

pid_t SpawnChild(const QString& folder) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return -1;
  self.resize(static_cast<std::size_t>(length));
  std::vector<std::string> environment{std::string(kFolderVariable) + "=" + folder.toStdString(),
                                       "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=ParkCrash.DISABLED_ChildParksAndUnparksUntilKilled";
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), alsoDisabled.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  return spawned == 0 ? child : -1;
}

TEST(ParkCrash, AKillAtAnyMomentNeverLeavesTheWrongParkedAxes) {
  QTemporaryDir folder;
  const QString journal = QDir(folder.path()).filePath("journal");
  const QString park = QDir(folder.path()).filePath(QString::fromLatin1(storage::kParkFileName));
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> moment(150, 600);
  int parkedSeen = 0, freeSeen = 0;
  for (int run = 0; run < 16; ++run) {
    QFile::remove(journal);
    const pid_t child = SpawnChild(folder.path());
    ASSERT_GT(child, 0);
    // The child's first ticks, then a moment of its parking and unparking.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!LastCounts(journal) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": the child ended by itself";
    const std::optional<storage::SimulatedCounts> truth = LastCounts(journal);
    ASSERT_TRUE(truth) << "run " << run;
    const storage::FileBytes bytes = storage::ReadWholeFile(park);
    if (bytes.status == storage::FileBytes::Status::Missing) {
      ++freeSeen;
      continue;
    }
    const storage::ParkFileRead read = storage::ParseParkFile(bytes.bytes);
    ASSERT_TRUE(read.record) << "run " << run << ": " << read.error;  // whole, never torn
    if (read.record->state != storage::ParkState::Parked) {
      ++freeSeen;
      continue;
    }
    ++parkedSeen;
    // Parked: the counters it holds are where the mount stood when it died.
    ASSERT_TRUE(read.record->simulated) << "run " << run;
    EXPECT_EQ(*read.record->simulated, *truth) << "run " << run;
  }
  EXPECT_GT(parkedSeen, 0);
  EXPECT_GT(freeSeen, 0);
}

}  // namespace
