// The program: one window, one controller, the parallel port and the clock.
// Closing the window, SIGTERM, SIGINT, SIGHUP and the end of the desktop
// session all end the program through the same single shut-down.

#include "app/controller/controller.h"
#include "app/program/display_check.h"
#include "app/program/translations.h"
#include "app/program/window_raising.h"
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
#include <QMessageBox>
#include <QSessionManager>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

// One program per data folder: a second one would overwrite the first one's
// files. Taken before any file is read; held until the program ends. A lock
// no running program holds is taken over. nullopt when another running copy
// holds it: said on stderr and, for a copy started from the desktop's menu,
// in a dialog, and the running copy is asked to bring its window forward.
// A folder that cannot be locked at all (not writable, a full disk) gives
// a FolderLock without a lock, and the program runs without saving.
std::optional<storage::FolderLock> LockDataFolder(const QString& folder) {
  QString error;
  if (!storage::EnsureFolder(folder, &error)) {
    storage::FolderLock none;
    none.why = error;
    return none;
  }
  storage::FolderLock lock = storage::LockFolder(folder);
  if (!lock.heldElsewhere) return lock;
  const QString text =
      QStringLiteral("program już działa na folderze danych %1 (%2)").arg(QDir::toNativeSeparators(folder), lock.why);
  std::fprintf(stderr, "orbitrak: %s; ta kopia kończy pracę\n", text.toLocal8Bit().constData());
  const bool raised = app::AskToRaise(folder, 1000);
  // Nobody would see a dialog on a platform without a screen.
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
    QMessageBox::information(
        nullptr, QStringLiteral("ORBITRAK"),
        QStringLiteral("Ten program już działa na folderze danych %1 (%2).\n%3")
            .arg(QDir::toNativeSeparators(folder), lock.why,
                 raised ? QStringLiteral("Jego okno zostało przywołane.") : QStringLiteral("Ta kopia kończy pracę.")));
  }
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
  if (const std::string noDisplay = app::MissingDisplayNow(); !noDisplay.empty()) {
    std::fputs(noDisplay.c_str(), stderr);
    return app::kNoDisplayStatus;
  }
  app::CatchTerminationSignals();
  app::CatchDisplayFailure();
  QApplication application(argc, argv);
  app::DisplayOpened();
  QApplication::setApplicationName(QStringLiteral("orbitrak"));
  app::InstallPolishTranslations(application);

  const QString dataFolder = storage::DefaultDataFolder();
  const std::optional<storage::FolderLock> folderLock = LockDataFolder(dataFolder);
  if (!folderLock) return 1;

  drive::PortLibrary port;
  sky::SystemClock clock;
  app::Controller controller(port, clock);
  if (options.simulatedMount.given) controller.SetSimulatedMountErrors(options.simulatedMount.errors);
  // Two copies on one folder would overwrite each other's files.
  if (!folderLock->lock) controller.RunWithoutSaving(folderLock->why);
  if (!folderLock->takenOver.isEmpty()) controller.settings().AddFileProblem(folderLock->takenOver);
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
  app::RaiseRequests raiseRequests;
  raiseRequests.Listen(dataFolder, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  window.show();
  const int status = QApplication::exec();
  controller.ShutDown();
  return status == 0 ? 0 : status;
}
