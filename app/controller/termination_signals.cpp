/*
 * Turns termination signals into event-loop work through a socket pair: the handler writes a byte
 * to one end, and a notifier on the other end reads it and calls the given function. The pair is
 * shared by the whole process and must exist before a notifier is asked for.
 */
#include "app/controller/termination_signals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void CatchTerminationSignals() {
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

std::unique_ptr<QSocketNotifier> OnTerminationSignal(QObject* context, std::function<void()> end) {
  if (signalPipe[0] < 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, context, [end = std::move(end)] {
    char byte;
    // One byte is taken per activation; if more are queued, the notifier fires again for them.
    [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
    end();
  });
  return notifier;
}

}  // namespace app
