#pragma once
// SIGTERM, SIGINT and SIGHUP end the program through its one shut-down, run
// by the event loop: the handler itself only writes a byte into a socket.

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace app {

// Installs the handlers; call before the application object is made.
void CatchTerminationSignals();

// In the event loop of `context`'s thread, each caught signal calls `end`.
// Null when the handlers could not be installed.
std::unique_ptr<QSocketNotifier> OnTerminationSignal(QObject* context, std::function<void()> end);

}  // namespace app
