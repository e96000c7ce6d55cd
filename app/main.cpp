// The program: one window, one controller, the parallel port and the clock.
// Closing the window, SIGTERM, SIGINT, SIGHUP and the end of the desktop
// session all end the program through the same single shut-down.

#include "app/controller/controller.h"
#include "app/controller/termination_signals.h"
#include "app/window/main_window.h"
#include "app/servers/remote_servers.h"
#include "drive/port_library.h"
#include "sky/clock.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <memory>
#include <string_view>

int main(int argc, char* argv[]) {
  // Help needs no display: answered before the window system is reached.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument != "-h" && argument != "--help") continue;
    QCoreApplication core(argc, argv);
    QString error, helpText;
    app::ParseRemoteOptions({QCoreApplication::arguments().first(), QStringLiteral("--help")}, &error, &helpText);
    std::fputs(helpText.toLocal8Bit().constData(), stdout);
    return 0;
  }
  app::CatchTerminationSignals();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("orbitrak"));

  QString optionError, helpText;
  const std::optional<app::RemoteOptions> options =
      app::ParseRemoteOptions(QApplication::arguments(), &optionError, &helpText);
  if (!options) {
    if (!helpText.isEmpty()) {
      std::fputs(helpText.toLocal8Bit().constData(), stdout);
      return 0;
    }
    std::fprintf(stderr, "orbitrak: %s\n", optionError.toLocal8Bit().constData());
    return 2;
  }

  drive::PortLibrary port;
  sky::SystemClock clock;
  app::Controller controller(port, clock);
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
  app::RemoteServers servers(controller, *options);
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  servers.Start();
  window.show();
  const int status = QApplication::exec();
  controller.ShutDown();
  return status == 0 ? 0 : status;
}
