// The program: one window, one controller, the parallel port and the clock.
// Closing the window, SIGTERM, SIGINT, SIGHUP and the end of the desktop
// session all end the program through the same single shut-down.

#include "app/controller/controller.h"
#include "app/controller/sim_errors_option.h"
#include "app/window/main_window.h"
#include "app/servers/remote_servers.h"
#include "drive/port_library.h"
#include "sky/clock.h"
#include "storage/data_files.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void CatchTerminationSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

// One program per data folder: a second one would overwrite the first one's
// files. Taken before any file is read; held until the program ends. A lock
// whose program is gone is taken over. nullopt when another running copy
// holds it (said on stderr); a folder that cannot be locked at all (not
// writable) is left to start-up to report.
std::optional<storage::FolderLock> LockDataFolder() {
  const QString folder = storage::DefaultDataFolder();
  if (!storage::EnsureFolder(folder, nullptr)) return storage::FolderLock{};
  storage::FolderLock lock = storage::LockFolder(folder);
  if (!lock.heldElsewhere) return lock;
  std::fprintf(stderr, "orbitrak: program już działa na folderze danych %s (%s); ta kopia kończy pracę\n",
               QDir::toNativeSeparators(folder).toLocal8Bit().constData(), lock.why.toLocal8Bit().constData());
  return std::nullopt;
}

// The servers' options and help, with the simulated mount's option besides.
QString HelpWithSimulatedMount(const QString& serversHelp) { return serversHelp + app::SimErrorsHelp(); }

// --sim-errors, taken out of the arguments before the servers read theirs.
// nullopt, said on stderr, for a bad value.
std::optional<app::SimErrorsOption> TakeSimulatedMountOption(QStringList& arguments) {
  QString error;
  std::optional<app::SimErrorsOption> option = app::TakeSimErrorsOption(arguments, &error);
  if (!option) std::fprintf(stderr, "orbitrak: %s\n", error.toLocal8Bit().constData());
  return option;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Help needs no display: answered before the window system is reached.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument != "-h" && argument != "--help") continue;
    QCoreApplication core(argc, argv);
    QString error, helpText;
    app::ParseRemoteOptions({QCoreApplication::arguments().first(), QStringLiteral("--help")}, &error, &helpText);
    std::fputs(HelpWithSimulatedMount(helpText).toLocal8Bit().constData(), stdout);
    return 0;
  }
  CatchTerminationSignals();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orbitrak"));

  QStringList arguments = QApplication::arguments();
  const std::optional<app::SimErrorsOption> simErrors = TakeSimulatedMountOption(arguments);
  if (!simErrors) return 2;
  QString optionError, helpText;
  const std::optional<app::RemoteOptions> options = app::ParseRemoteOptions(arguments, &optionError, &helpText);
  if (!options) {
    if (!helpText.isEmpty()) {
      std::fputs(HelpWithSimulatedMount(helpText).toLocal8Bit().constData(), stdout);
      return 0;
    }
    std::fprintf(stderr, "orbitrak: %s\n", optionError.toLocal8Bit().constData());
    return 2;
  }

  const std::optional<storage::FolderLock> folderLock = LockDataFolder();
  if (!folderLock) return 1;

  drive::PortLibrary port;
  sky::SystemClock clock;
  app::Controller controller(port, clock);
  if (simErrors->given) controller.SetSimulatedMountErrors(simErrors->errors);
  app::MainWindow window(controller);

  auto endProgram = [&controller] {
    controller.ShutDown();
    QApplication::quit();
  };
  std::unique_ptr<QSocketNotifier> signalNotifier;
  if (signalPipe[0] >= 0) {
    signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &window, [&] {
      char byte;
      [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
      endProgram();
    });
  }
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &window, [&](QSessionManager&) { endProgram(); });
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, [&] { controller.ShutDown(); });

  controller.StartUp();
  app::RemoteServers servers(controller, *options);
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  servers.Start();
  window.show();
  const int status = QApplication::exec();
  controller.ShutDown();
  return status == 0 ? 0 : status;
}
