// The program: one window, one controller, the parallel port and the clock.
// Closing the window, SIGTERM, SIGINT, SIGHUP and the end of the desktop
// session all end the program through the same single shut-down.

#include "app/controller/controller.h"
#include "app/program/translations.h"
#include "app/controller/sim_errors_option.h"
#include "app/controller/termination_signals.h"
#include "app/window/main_window.h"
#include "app/servers/control_server.h"
#include "app/servers/remote_servers.h"
#include "drive/port_library.h"
#include "sky/clock.h"
#include "storage/data_files.h"

#include <QApplication>
#include <QDir>
#include <QSessionManager>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

namespace {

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

// The command line, read before anything needs a display, so that help, the
// version and a bad option are answered on any terminal. Gives the options,
// or the status to exit with: 0 after help or the version, 2 after a bad
// option. --sim-errors is taken out first; the servers read the rest.
struct ProgramOptions {
  app::RemoteOptions remote;
  app::SimErrorsOption simulatedMount;
};
std::variant<ProgramOptions, int> ReadOptions(int argc, char* argv[]) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orbitrak"));
  app::InstallPolishTranslations(core);
  QStringList arguments = QCoreApplication::arguments();
  QString error, helpText, versionText;
  const std::optional<app::SimErrorsOption> simulatedMount = app::TakeSimErrorsOption(arguments, &error);
  std::optional<app::RemoteOptions> remote;
  if (simulatedMount) remote = app::ParseRemoteOptions(arguments, &error, &helpText, &versionText);
  if (remote) return ProgramOptions{*remote, *simulatedMount};
  if (!helpText.isEmpty() || !versionText.isEmpty()) {
    if (!helpText.isEmpty()) helpText += app::SimErrorsHelp();
    std::fputs((helpText + versionText).toLocal8Bit().constData(), stdout);
    return 0;
  }
  std::fprintf(stderr, "orbitrak: %s\nOpis opcji: orbitrak --help\n", error.toLocal8Bit().constData());
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::variant<ProgramOptions, int> read = ReadOptions(argc, argv);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const ProgramOptions options = std::get<ProgramOptions>(read);
  app::CatchTerminationSignals();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orbitrak"));
  app::InstallPolishTranslations(application);

  const std::optional<storage::FolderLock> folderLock = LockDataFolder();
  if (!folderLock) return 1;

  drive::PortLibrary port;
  sky::SystemClock clock;
  app::Controller controller(port, clock);
  if (options.simulatedMount.given) controller.SetSimulatedMountErrors(options.simulatedMount.errors);
  app::MainWindow window(controller);

  auto endProgram = [&controller] {
    controller.ShutDown();
    QApplication::quit();
  };
  // A slew under way stops between two pulses; the settings are saved.
  const std::unique_ptr<QSocketNotifier> signalNotifier = app::OnTerminationSignal(&window, endProgram);
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &window, [&](QSessionManager&) { endProgram(); });
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &window, [&] { controller.ShutDown(); });

  controller.StartUp();
  app::RemoteServers servers(controller, options.remote);
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  servers.Start();
  // The control channel: the INDI driver's way in. A socket that cannot be
  // taken leaves it off with a message; the program runs on.
  app::ControlServer control(controller);
  QString controlProblem;
  const QString controlSocket = options.remote.controlSocket.isEmpty()
                                    ? QString::fromStdString(remote::control::DefaultSocketPath())
                                    : options.remote.controlSocket;
  if (!control.ListenLocal(controlSocket, &controlProblem) ||
      (options.remote.controlPort != 0 &&
       !control.ListenTcp(QHostAddress::LocalHost, options.remote.controlPort, &controlProblem))) {
    controller.ReportServerProblem(controlProblem, app::Cause::ControlChannel);
  }
  window.show();
  const int status = QApplication::exec();
  controller.ShutDown();
  return status == 0 ? 0 : status;
}
