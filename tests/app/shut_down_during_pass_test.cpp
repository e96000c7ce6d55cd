// SIGTERM in the middle of a long slew: the pass stops between two pulses,
// the settings are saved whole, and the program exits with status 0 within
// a second. The child runs the window, the timer and the signal handling as
// the program does, on the simulated port with its switch on.

#include "app/controller/termination_signals.h"
#include "app/window/main_window.h"
#include "drive_fixture.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kChildFolderVariable[] = "ORBITRAK_SLEW_CHILD_FOLDER";

// Run only as the child of the test below: slews until a signal ends it.
TEST(ShutDownDuringPass, DISABLED_ChildSlewsUntilSignalled) {
  const char* folder = std::getenv(kChildFolderVariable);
  ASSERT_NE(folder, nullptr);
  app::CatchTerminationSignals();
  DriveFixture f;
  f.controller.settings().SetDataFolder(QString::fromLocal8Bit(folder));
  f.PassesRunInBackground();
  f.controller.StartUp();  // again, on the child's folder
  app::MainWindow window(f.controller);
  f.c.VScroll18.SetValue(5000);  // 0.8 ms a pulse at cruise: minutes for this slew
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + 200000.5 * f.radDecAlt());
  auto end = [&] {
    f.controller.ShutDown();
    QApplication::quit();
  };
  const auto notifier = app::OnTerminationSignal(&window, end);
  ASSERT_NE(notifier, nullptr);
  window.show();
  // Tells the parent once the slew is under way.
  QTimer marker;
  QObject::connect(&marker, &QTimer::timeout, [&] {
    if (!f.controller.drive().running() || f.sim->StepsDecAlt() > -100) return;
    QFile(QDir(QString::fromLocal8Bit(folder)).filePath("slewing")).open(QIODevice::WriteOnly);
    marker.stop();
  });
  marker.start(10);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(f.controller.drive().running());
  // Stopped part-way (the port, and its simulated mount, are closed now).
  EXPECT_GT(f.s.steps.doneDecAlt.value(), 100.0);
  EXPECT_LT(f.s.steps.doneDecAlt.value(), 200000.0);
}

TEST(ShutDownDuringPass, SigtermMidSlewExitsZeroWithinASecondWithWholeFiles) {
  QTemporaryDir dir, logDir;  // the child's report goes beside, not into, its data folder
  ASSERT_TRUE(dir.isValid() && logDir.isValid());
  const QString folder = dir.path();
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<std::size_t>(length));
  std::vector<std::string> environment{std::string(kChildFolderVariable) + "=" + folder.toStdString(),
                                       "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=ShutDownDuringPass.DISABLED_ChildSlewsUntilSignalled";
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), alsoDisabled.data(), nullptr};
  pid_t child = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  const std::string log = logDir.filePath("child.txt").toStdString();
  posix_spawn_file_actions_addopen(&quiet, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);

  const QString marker = QDir(folder).filePath("slewing");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!QFile::exists(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(QFile::exists(marker)) << "the child's slew never started";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // in the middle of it

  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - signalled < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "still running 5 s after SIGTERM";
  }
  EXPECT_LT(seconds, 1.0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << [&] {
    QFile report(logDir.filePath("child.txt"));
    return report.open(QIODevice::ReadOnly) ? report.readAll().toStdString() : std::string();
  }();

  QFile settings(QDir(folder).filePath("tel.dat"));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const std::string bytes = settings.readAll().toStdString();
  EXPECT_EQ(storage::SplitLines(bytes).size(), 23u);
  EXPECT_TRUE(storage::ParseSettings(bytes).unusableLines.empty());
  EXPECT_EQ(storage::ParseSettings(bytes).values.stepDelay, 5000);
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    EXPECT_TRUE(name == "tel.dat" || name == "dane.dat" || name == "slewing") << name.toStdString();
  }
}

}  // namespace
